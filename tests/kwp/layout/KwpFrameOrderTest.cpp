// The reading order of frames: pages, top-level rings, group members and
// table cells, and the text frames found along it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KwpFrameFixture.h"
#include "kwp/layout/KwpFrameOrder.h"

namespace {

// Checks the step functions of KwpFrameOrder against one small two-page document. The set-up
// builds the frames in reading order and pairs each with a label, so a test can compare a whole
// walk with a list of strings. A walk starts at a given frame and applies one step function until
// it returns null. Later tests probe single steps, the descent to a first line and the links
// between flowing frames.
class KwpFrameOrderTest : public KwpFrameTest {
 protected:
  // Page 1: body, group {A, B}, table 2x1, text box C. Page 2: its body.
  void SetUp() override {
    KwpFrameTest::SetUp();
    line(body(), {text('b'), text(10)});
    group = onPage(page(), kKwpFrameGroup, KrRect(0, 0, 100, 100));
    a = member(group, kKwpFrameTextBox, KrRect(0, 0, 50, 50));
    line(a, {text('a')});
    b = member(group, kKwpFrameTextBox, KrRect(50, 0, 100, 50));  // no lines
    table = onPage(page(), kKwpFrameTable, KrRect(0, 200, 1000, 200));
    // Two rows of one column. No line is added to the cells here, yet both count as text frames
    // with lines below, so they get their lines from this call.
    tables().addTable(table, 2, 1, 300, 7);
    c = onPage(page(), kKwpFrameTextBox, KrRect(0, 900, 100, 1000));
    line(c, {text('c')});
    body2 = addPage();
    line(body2, {text('d'), text(10)});
    // Filled last, because the labels are keyed by frame address and the cells exist only once the
    // table is added.
    names = {{body(), "body"},
             {group, "group"},
             {a, "A"},
             {b, "B"},
             {table, "table"},
             {tables().cell(table, 0, 0), "cell0"},
             {tables().cell(table, 1, 0), "cell1"},
             {c, "C"},
             {body2, "body2"}};
  }

  std::string name(KwpFrame* f) {
    for (auto& n : names) {
      if (n.first == f) return n.second;
    }
    // A frame missing from the list gives "?", so a stray result shows up as a readable mismatch.
    return f == nullptr ? "none" : "?";
  }
  template <typename Step>
  std::vector<std::string> walk(KwpFrame* from, Step step) {
    std::vector<std::string> out;
    // The starting frame is part of the result. The cap of 20 lies above the longest expected walk
    // of 9 frames, so an order that runs in a circle fails the comparison instead of hanging.
    for (KwpFrame* f = from; f != nullptr && out.size() < 20; f = step(f)) out.push_back(name(f));
    return out;
  }

  KwpFrame *group, *a, *b, *table, *c, *body2;
  std::vector<std::pair<KwpFrame*, std::string>> names;
};

TEST_F(KwpFrameOrderTest, NextEntersGroupsAndTablesAndContinuesOnLaterPages) {
  std::vector<std::string> want = {"body",  "group", "A", "B",    "table",
                                   "cell0", "cell1", "C", "body2"};
  EXPECT_EQ(walk(body(), KwpFrameOrder::next), want);
}

TEST_F(KwpFrameOrderTest, PrevEntersTablesAndGroupsFromTheEnd) {
  // Not the forward list reversed: a container comes before its contents in both directions, and
  // only the contents are turned round.
  std::vector<std::string> want = {"body2", "C", "table", "cell1", "cell0",
                                   "group", "B", "A",     "body"};
  EXPECT_EQ(walk(body2, KwpFrameOrder::prev), want);
}

TEST_F(KwpFrameOrderTest, LastCellOfATableContinuesAfterTheTable) {
  EXPECT_EQ(name(KwpFrameOrder::next(tables().cell(table, 1, 0))), "C");
  // Going back from the first cell skips the table itself, since a backward walk has already
  // visited it before its cells.
  EXPECT_EQ(name(KwpFrameOrder::prev(tables().cell(table, 0, 0))), "group");
}

TEST_F(KwpFrameOrderTest, TextFramesAlongTheOrder) {
  auto nextWithLines = [](KwpFrame* f) { return KwpFrameOrder::nextTextFrame(f, true); };
  auto nextAny = [](KwpFrame* f) { return KwpFrameOrder::nextTextFrame(f, false); };
  std::vector<std::string> withLines = {"body", "A", "cell0", "cell1", "C", "body2"};
  // Differs from the list above only by B, which has no lines. The group and the table appear in
  // neither, as they are only passed through.
  std::vector<std::string> any = {"body", "A", "B", "cell0", "cell1", "C", "body2"};
  EXPECT_EQ(walk(body(), nextWithLines), withLines);
  EXPECT_EQ(walk(body(), nextAny), any);
  auto prevWithLines = [](KwpFrame* f) { return KwpFrameOrder::prevTextFrame(f, true); };
  std::vector<std::string> back = {"body2", "C", "cell1", "cell0", "A", "body"};
  EXPECT_EQ(walk(body2, prevWithLines), back);
}

TEST_F(KwpFrameOrderTest, LaterPageStepsTakeOnlyFreeStandingTopLevelFrames) {
  KwpFrame* anchored = floating(kKwpFrameTextBox, KrRect(0, 0, 10, 10));
  EXPECT_EQ(KwpFrameOrder::nextOnLaterPage(anchored), nullptr);
  EXPECT_EQ(KwpFrameOrder::nextOnLaterPage(a), nullptr);  // a group member
  c->m_nFlags1 |= 0x01;                                   // now inline: skipped
  // C was the last frame on page 1, so with it skipped the step has to cross to page 2.
  EXPECT_EQ(name(KwpFrameOrder::nextOnLaterPage(table)), "body2");
  EXPECT_EQ(name(KwpFrameOrder::prevOnEarlierPage(body2)), "table");
  EXPECT_EQ(KwpFrameOrder::prevOnEarlierPage(body()), nullptr);
}

TEST_F(KwpFrameOrderTest, FirstLineInsideDescends) {
  EXPECT_EQ(KwpFrameOrder::firstLineInside(group, true), KwpFrame::firstLine(a));
  EXPECT_EQ(KwpFrameOrder::firstLineInside(table, true),
            KwpFrame::firstLine(tables().cell(table, 0, 0)));
  KwpFrame* picture = onPage(page(), kKwpFramePicture, KrRect(0, 0, 5, 5));
  EXPECT_EQ(KwpFrameOrder::firstLineInside(picture, true), nullptr);
}

TEST_F(KwpFrameOrderTest, FirstAndLastTextFrameOfTheDocument) {
  EXPECT_EQ(name(KwpFrameOrder::firstTextFrame(doc())), "body");
  EXPECT_EQ(name(KwpFrameOrder::lastTextFrame(doc())), "body2");
}

TEST_F(KwpFrameOrderTest, PrevLinkedFrameFollowsTheFlow) {
  EXPECT_EQ(KwpFrameOrder::prevLinkedFrame(body2), body());
  EXPECT_EQ(KwpFrameOrder::prevLinkedFrame(body()), nullptr);
  // Cells are linked too: the second row's cell follows the first row's.
  EXPECT_EQ(KwpFrameOrder::prevLinkedFrame(tables().cell(table, 1, 0)), tables().cell(table, 0, 0));
  EXPECT_EQ(KwpFrameOrder::prevLinkedFrame(c), nullptr);  // text boxes have no flow
}

// A first page with only a picture: the text starts on page 2.
class KwpFrameOrderPictureTest : public KwpFrameTest {};

TEST_F(KwpFrameOrderPictureTest, FirstTextFrameSkipsAPictureOnlyPage) {
  // The picture comes first; the page's body frame holds no line.
  KwpFrame* picture = onPage(page(), kKwpFramePicture, KrRect(0, 0, 500, 500));
  // A new frame lands behind the body in the ring, so the picture is taken out and put back at the
  // front.
  page()->bodyRing()->unlink(picture);
  page()->bodyRing()->prepend(picture);
  KwpFrame* second = addPage();
  line(second, {text('x'), text(10)});
  EXPECT_EQ(KwpFrameOrder::firstTextFrame(doc()), second);
  // The walk passes page 1's body because it asks for frames with lines.
  EXPECT_EQ(KwpFrameOrder::nextTextFrame(picture, true), second);
  // Stepping past the last page without progressive loading ends the walk.
  EXPECT_EQ(KwpFrameOrder::nextOnLaterPage(second), nullptr);
}

}  // namespace
