// Frames: initial values, contents by type, identity, copies and clones
// (one owner for every content), pages and the frame queries.
#include <gtest/gtest.h>

#include "equation/OmmlEquation.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

using KwpFrameTest = KwpModelTest;

// An unlinked frame is a ring of one: both links point back to the frame, not to null, so a null
// test on m_pNext doesn't tell whether it is in a list. m_pOwner is the field that is null here.
TEST_F(KwpFrameTest, NewFrameIsUnlinkedWithItsInitialValues) {
  KwpFrame* f = new KwpFrame();
  EXPECT_EQ(f->m_pNext, f);
  EXPECT_EQ(f->m_pPrev, f);
  EXPECT_EQ(f->m_pOwner, nullptr);
  EXPECT_EQ(f->m_nOrderKey, kKwpOrderAppend);
  for (int32_t c : f->m_savedColours) EXPECT_EQ(c, -1);
  EXPECT_EQ(f->m_connectorStart.frameId, -1);
  EXPECT_EQ(f->m_connectorStart.site, -1);
  EXPECT_EQ(f->m_connectorEnd.frameId, -1);
  EXPECT_EQ(f->m_connectorEnd.site, -1);
  EXPECT_EQ(f->m_fRenderScale, 1.0f);
  EXPECT_EQ(f->m_nVisible, 1);
  EXPECT_EQ(f->m_nFlags4, 16);
  EXPECT_EQ(f->m_nFlags5, 48);
  EXPECT_EQ(f->m_rect, KrRect(0, 0, 0, 0));
  EXPECT_TRUE(f->m_rect2.isEmpty());
  EXPECT_EQ(f->m_layoutFlags[2], 1);
  EXPECT_EQ(f->content(), nullptr);
  delete f;
}

TEST_F(KwpFrameTest, ContentByType) {
  KwpFrame f;
  // The type passed in picks the content, since f keeps its initial type throughout. An unknown
  // value such as 200 gives null like the types without content, so callers must be ready for
  // null.
  for (int type : {0, 5, 11, 12, 13, 14, 17, 21, 22, 24, 26, 28, 30, 200}) {
    EXPECT_EQ(f.createContent(static_cast<uint8_t>(type)), nullptr) << type;
  }
  // The text content points back to its frame through ownerFrame(), and memberList() answers null
  // for it, so a caller can tell text frames from groups by which accessor gives a pointer.
  for (int type : {2, 3, 16, 18, 19, 20, 23}) {
    KwpFrame* frame = makeFrame(static_cast<uint8_t>(type));
    ASSERT_NE(frame->linkedText(), nullptr) << type;
    EXPECT_EQ(frame->linkedText()->ownerFrame(), frame);
    EXPECT_EQ(frame->memberList(), nullptr);
    delete frame;
  }
  for (int type : {1, 25}) {
    KwpFrame* frame = makeFrame(static_cast<uint8_t>(type));
    EXPECT_NE(frame->memberList(), nullptr) << type;
    EXPECT_TRUE(frame->isGroup());
    delete frame;
  }
}

TEST_F(KwpFrameTest, CloneBorrowsTheContentAndNeverFreesIt) {
  // Under ASan a double free or a use after free fails this test.
  KwpFrameList list;
  KwpFrame* source = makeFrame(kKwpFrameTextBox, {makeLine("abc")});
  source->m_nId = 7;
  source->m_nStamp = 5;
  // Each value joins a bit that clone() drops with one that it keeps: 0x81 is 0x80 | 0x01 and 0x41
  // is 0x40 | 0x01, so both copies end up as 0x01.
  source->m_nFlags3 = 0x81;
  source->m_nFlags1 = 0x41;
  source->m_name = KrString("box");
  list.insertByOrder(source, kKwpOrderAppend);

  KwpFrame* copy = source->clone(nullptr);
  EXPECT_EQ(copy->content(), source->content());
  EXPECT_TRUE(copy->contentBorrowed());
  EXPECT_FALSE(source->contentBorrowed());
  // The stamp starts again from 0 but the id is carried over, so a clone shares its id with the
  // source until setId() gives it another.
  EXPECT_EQ(copy->m_nStamp, 0);
  EXPECT_EQ(copy->m_nId, 7);
  EXPECT_EQ(copy->m_nFlags3, 0x01);  // relayout marks cleared
  EXPECT_EQ(copy->m_nFlags1, 0x01);
  EXPECT_TRUE(copy->m_name == "box");
  // The copy is in no ring: unlinking or deleting it leaves the source's ring alone.
  EXPECT_EQ(copy->m_pNext, copy);
  EXPECT_EQ(copy->m_pOwner, nullptr);
  delete copy;
  EXPECT_EQ(list.getCount(), 1);
  EXPECT_EQ(source->linkedText()->getCount(), 1);

  // A copy given its own content owns that one only.
  KwpFrame* second = source->clone(nullptr);
  // setContent() has to let go of the borrowed pointer without freeing it and clear the borrowed
  // mark. Freeing it would leave source with a dangling content; keeping the mark would leak the
  // new one.
  second->setContent(second->createContent(kKwpFrameTextBox));
  EXPECT_FALSE(second->contentBorrowed());
  EXPECT_NE(second->content(), source->content());
  list.insertByOrder(second, kKwpOrderAppend);
  list.clear();  // each frame frees its own content once
}

TEST_F(KwpFrameTest, CloneIntoALinkedTargetKeepsTheTargetsRing) {
  KwpFrameList list;
  KwpFrame* a = makeFrame(kKwpFrameTextBox);
  KwpFrame* b = makeFrame(kKwpFrameTextBox);
  list.insertByOrder(a, kKwpOrderAppend);
  list.insertByOrder(b, kKwpOrderAppend);
  // Given a target, clone() fills that frame. The ring links and owner must stay b's own: taking
  // a's would break the list, which still has to count 2 and lead from a to b.
  a->clone(b);  // b's own content is freed, a's is borrowed
  EXPECT_EQ(b->content(), a->content());
  EXPECT_EQ(list.getCount(), 2);
  EXPECT_EQ(list.next(a), b);
  // b still borrows from a when both go in the same clear(). The content is a's to free, and
  // deleting b must not touch it, as it may already be gone.
  list.clear();
}

TEST_F(KwpFrameTest, AnEquationFrameOwnsItsEquationThroughItsContent) {
  // The factory gives an equation frame a content without an equation.
  KwpFrame* f = makeFrame(kKwpFrameEquation);
  EquationFrameContent* content = EquationFrameContent::ofFrame(f);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->equation(), nullptr);
  // A null from equationOf() can mean a content without an equation, so use ofFrame() to find out
  // whether a frame has an equation content.
  EXPECT_EQ(EquationFrameContent::equationOf(f), nullptr);
  content->draw(nullptr, MathDevice(), KrRect(0, 0, 10, 10));  // nothing to draw
  // Unlike clone(), duplicate() gives the new frame a content of its own, so it can be deleted
  // while f stays in use.
  KwpFrame* empty = f->duplicate();
  ASSERT_NE(EquationFrameContent::ofFrame(empty), nullptr);
  EXPECT_NE(EquationFrameContent::ofFrame(empty), content);
  EXPECT_EQ(EquationFrameContent::equationOf(empty), nullptr);
  delete empty;

  // It takes the equation it is given, replaces it by the next one, and
  // frees the one it holds with the frame (the heap check sees a leak).
  OmmlEquation* first = new OmmlEquation(15);
  content->setEquation(first);
  // Freeing the held equation before storing the new pointer would go wrong here, as both are the
  // same object: the content would keep a freed pointer and free it again at the next replacement.
  content->setEquation(first);  // the same one again: kept
  EXPECT_EQ(EquationFrameContent::equationOf(f), first);
  // From here on first is dangling, because the content has freed it.
  content->setEquation(new OmmlEquation(15));
  EXPECT_NE(EquationFrameContent::equationOf(f), nullptr);
  delete f;

  // Other frames have no equation content.
  KwpFrame* text = makeFrame(kKwpFrameTextBox);
  EXPECT_EQ(EquationFrameContent::ofFrame(text), nullptr);
  EXPECT_EQ(EquationFrameContent::ofFrame(nullptr), nullptr);
  delete text;
}

TEST_F(KwpFrameTest, DuplicateAndChartClone) {
  KwpFrame* rect = new KwpFrame();
  rect->m_nType = kKwpFrameRect;
  KwpFrame* dup = rect->duplicate();
  EXPECT_EQ(dup->m_nType, kKwpFrameRect);
  EXPECT_FALSE(dup->contentBorrowed());
  delete dup;
  delete rect;

  KwpChartFrame* chart = new KwpChartFrame();
  chart->m_chartPart = KrString("chart1.xml");
  chart->m_nChartId = 12;
  // The static_cast isn't checked at run time: it relies on clone() building a KwpChartFrame even
  // when called without a target.
  KwpChartFrame* copy = static_cast<KwpChartFrame*>(chart->clone(nullptr));
  EXPECT_EQ(copy->m_nType, kKwpFrameChart);
  EXPECT_EQ(copy->m_nChartId, 12);
  EXPECT_TRUE(copy->m_chartPart == "chart1.xml");
  KwpFrameList list;
  list.insertByOrder(copy, kKwpOrderAppend);
  list.insertByOrder(chart, kKwpOrderAppend);
}

TEST_F(KwpFrameTest, TakeContentMovesOwnership) {
  KwpFrame* empty = new KwpFrame();
  empty->m_nType = kKwpFrameBody;
  KwpFrame* full = makeFrame(kKwpFrameBody, {makeLine("a"), makeLine("b")});
  // A frame without content takes over the whole content object, which leaves full with null. The
  // back pointer must move too, or ownerFrame() would still name full.
  empty->takeContent(full);
  EXPECT_EQ(full->content(), nullptr);
  ASSERT_NE(empty->linkedText(), nullptr);
  EXPECT_EQ(empty->linkedText()->ownerFrame(), empty);
  KwpFrame* more = makeFrame(kKwpFrameBody, {makeLine("c")});
  // Here the target already has a text, so the lines move and not the object: 2 + 1 = 3 lines,
  // while more keeps its own, now empty, text. Each moved line needs its m_pOwner set to the new
  // text.
  empty->takeContent(more);  // lines appended to the existing text
  EXPECT_EQ(empty->linkedText()->getCount(), 3);
  EXPECT_EQ(more->linkedText()->getCount(), 0);
  EXPECT_EQ(textOf(empty->linkedText()->last()), "c");
  EXPECT_EQ(empty->linkedText()->last()->m_pOwner, empty->linkedText());
  empty->takeContent(nullptr);
  delete more;
  delete full;
  delete empty;
}

TEST_F(KwpFrameTest, GroupIdsComeFromTheDocumentCounterDepthFirst) {
  doc()->m_nLastFrameId = 40;
  KwpFrame* group = makeFrame(kKwpFrameGroup);
  KwpFrame* a = new KwpFrame();
  KwpFrame* inner = makeFrame(kKwpFrameGroup2);
  KwpFrame* innerMember = new KwpFrame();
  KwpFrame* b = new KwpFrame();
  inner->memberList()->insertByOrder(innerMember, kKwpOrderAppend);
  for (KwpFrame* f : {a, inner, b}) group->memberList()->insertByOrder(f, kKwpOrderAppend);

  group->setId(doc()->issueFrameId(), 0);  // mode without bit 2: members untouched
  EXPECT_EQ(group->m_nId, 41);
  EXPECT_EQ(a->m_nId, 0);
  // Mode 4 has bit 2 set, so the members are numbered too. The group keeps the 41 passed in and
  // the members draw from the counter: a 42, inner 43, its member 44, then b 45.
  group->setId(group->m_nId, 4);
  EXPECT_EQ(a->m_nId, 42);
  EXPECT_EQ(inner->m_nId, 43);
  EXPECT_EQ(innerMember->m_nId, 44);
  EXPECT_EQ(b->m_nId, 45);
  EXPECT_EQ(doc()->lastFrameId(), 45);
  delete group;
}

TEST_F(KwpFrameTest, PagesAndStamps) {
  KwpPage* page = new KwpPage(nullptr);
  KwpFrame* f = makeFrame(kKwpFrameGroup);
  KwpFrame* member = new KwpFrame();
  f->memberList()->insertByOrder(member, kKwpOrderAppend);
  f->setPage(page, 7);
  EXPECT_EQ(f->storedPage(), page);
  EXPECT_EQ(member->storedPage(), page);
  f->setPage(page, 0);  // same page: nothing happens, whatever the mode
  EXPECT_EQ(member->storedPage(), page);
  EXPECT_EQ(f->getPage(), page);

  // storedPage() gives the pointer as it was set, while getPage() also needs a document from the
  // current context and answers null without one, even though the frame still has its page.
  KrSetContext(nullptr);
  EXPECT_EQ(f->getPage(), nullptr) << "no document, no page";
  KrSetContext(context());
  // The group and its member hold pointers to the page, so they are deleted before it.
  delete f;
  delete page;
}

TEST_F(KwpFrameTest, ZIndexCountsEachLayerApart) {
  KwpFrameList list;
  KwpFrame* frames[5];
  const bool behind[5] = {true, false, true, false, true};
  for (int i = 0; i < 5; ++i) {
    frames[i] = new KwpFrame();
    if (behind[i]) frames[i]->m_nFlags0 |= 0x02;
    list.insertByOrder(frames[i], kKwpOrderAppend);
  }
  // Bit 0x02 of m_nFlags0 puts a frame behind. Those count down from the end of the list: frame 4
  // gets -1, frame 2 gets -2, frame 0 gets -3. The others count up from 0 in list order, so frame
  // 1 gets 0 and frame 3 gets 1.
  EXPECT_EQ(frames[4]->getZIndex(), -1);
  EXPECT_EQ(frames[2]->getZIndex(), -2);
  EXPECT_EQ(frames[0]->getZIndex(), -3);
  EXPECT_EQ(frames[1]->getZIndex(), 0);
  EXPECT_EQ(frames[3]->getZIndex(), 1);
}

TEST_F(KwpFrameTest, Predicates) {
  KwpFrame* group = makeFrame(kKwpFrameGroup);
  KwpFrame* box = makeFrame(kKwpFrameTextBox);
  group->memberList()->insertByOrder(box, kKwpOrderAppend);
  EXPECT_TRUE(group->isRotatable());
  KwpFrame* header = makeFrame(kKwpFrameHeader);
  group->memberList()->insertByOrder(header, kKwpOrderAppend);
  EXPECT_FALSE(group->isRotatable()) << "one member that cannot rotate";

  EXPECT_TRUE(box->isMovable());
  // The next steps build on each other: the lock stops movement, wrap word 3 allows it again with
  // the lock still set, and the inline bit then overrules both.
  box->m_nAnchorLock = 1;
  EXPECT_FALSE(box->isMovable());
  box->m_nWrapWord = 3;
  EXPECT_TRUE(box->isMovable());
  box->m_nFlags1 |= 0x01;  // inline
  EXPECT_FALSE(box->isMovable());

  KwpFrame picture;
  picture.m_nFlags1 = 0x80;
  EXPECT_TRUE(picture.acceptsPicture());
  picture.m_nAnchorLock = 1;
  EXPECT_FALSE(picture.acceptsPicture());
  KwpFrame placeholder;
  placeholder.m_nPlaceholderKind = 6;
  EXPECT_FALSE(placeholder.acceptsPicture());
  // Kind 6 alone isn't enough. m_nFlags5 starts at 48, which is 0x30, so bit 0x08 is clear until
  // it is set here.
  placeholder.m_nFlags5 |= 0x08;
  EXPECT_TRUE(placeholder.acceptsPicture());
  EXPECT_EQ(placeholder.getTableId(), -1);
  EXPECT_EQ(placeholder.getHyperlink(), 0);
  delete group;
}

TEST_F(KwpFrameTest, InlineInMainText) {
  KwpFrame* body = makeFrame(kKwpFrameBody, {makeLine("body")});
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {makeLine("box")});
  KwpFrame* picture = new KwpFrame();
  picture->m_nType = kKwpFramePicture;
  // The anchors form a chain: picture sits on a line of box, and box on a line of body. The
  // picture counts as inline in the main text when each link is inline, by bit 0x01 for the
  // picture and 0x02 for the box.
  picture->m_pAnchorLine = box->linkedText()->first();
  picture->m_nFlags1 |= 0x01;
  box->m_pAnchorLine = body->linkedText()->first();
  EXPECT_FALSE(picture->isInlineInMainText()) << "the text box is not inline";
  box->m_nFlags1 |= 0x02;
  EXPECT_TRUE(picture->isInlineInMainText());
  EXPECT_TRUE(picture->isInlineWithin(box));
  EXPECT_TRUE(picture->isInlineWithin(body));
  picture->m_pAnchorLine = nullptr;
  EXPECT_FALSE(picture->isInlineInMainText());
  // Deleted from the inside out, since each anchor points to a line owned by the next frame.
  delete picture;
  delete box;
  delete body;
}

TEST_F(KwpFrameTest, BlankFollowsTheFlowIntoTheNextColumn) {
  KwpFrameList page;
  KwpFrame* first = makeFrame(kKwpFrameBody, {makeLine(" \t")});
  KwpFrame* second = makeFrame(kKwpFrameBody, {makeLine("text")});
  page.insertByOrder(first, kKwpOrderAppend);
  EXPECT_TRUE(first->isBlank());
  EXPECT_TRUE(page.isBlank());
  page.insertByOrder(second, kKwpOrderAppend);
  // first still holds just a space and a tab, but its flow now goes on into second, which has
  // text. Adding a frame to the list can thus change the answer for an earlier one.
  EXPECT_FALSE(first->isBlank());
  KwpFrame* box = makeFrame(kKwpFrameTextBox);
  EXPECT_FALSE(box->isBlank()) << "a text box is never blank";
  KwpFrame bare;
  EXPECT_TRUE(bare.isBlank());
  delete box;
}

}  // namespace

namespace {

TEST_F(KwpFrameTest, LocalAndPageCoordinatesAreInverse) {
  KwpFrame f;
  f.m_rect = KrRect(100, 200, 400, 500);
  KrRect r(150, 260, 170, 300);
  f.rectToLocal(r);
  // The frame's left and top are subtracted from both corners: 150 - 100 = 50, 260 - 200 = 60, 170
  // - 100 = 70, 300 - 200 = 100. The rectangle is changed in place.
  EXPECT_EQ(r, KrRect(50, 60, 70, 100));
  f.rectToPage(r);
  EXPECT_EQ(r, KrRect(150, 260, 170, 300));

  // A point outside the frame isn't clamped: x = 90 lies left of 100 and becomes -10, so the way
  // back gives 90 again.
  int32_t x = 90, y = 210;
  f.pointToLocal(x, y);
  EXPECT_EQ(x, -10);
  EXPECT_EQ(y, 10);
  KrPoint p(x, y);
  f.pointToPage(p);
  EXPECT_EQ(p.x, 90);
  EXPECT_EQ(p.y, 210);
  f.pointToLocal(p);
  EXPECT_EQ(p.x, -10);
  EXPECT_EQ(p.y, 10);
}

}  // namespace
