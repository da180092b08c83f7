// Redraw regions after edits and the line moves that keep caret positions
// valid.
#include <gtest/gtest.h>

#include <string>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRedrawRegions.h"

namespace {

// Checks which screen area is marked dirty after lines, frames or objects change, and how lines
// and the caret move when lines are removed, split off or handed to another frame. The tests lay
// text out, clear the dirty state, call one KwpLayout operation and compare the document's dirty
// rectangle with an expected page rectangle passed through toScreen. Layout has to come first,
// since redraw areas are computed from line positions. Pending marks on lines serve as probes: a
// line that has lost its mark was laid out. Flags and anchors set on shared objects are put back
// at the end.
class KwpRedrawRegionsTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;
    KwpView* v = &doc()->m_view;
    v->setResolution(96, 96);  // 15 twips a pixel
    v->zoom = 10000;
    v->layoutFlags = 0;  // page twips map straight to the screen
    v->setSurfaceSize(4000, 4000);
  }
  // Both the rectangle and its state bit have to go, or isDirtyValid() would still report the area
  // of an earlier step.
  void clearDirty() {
    doc()->m_dirty = KrRect();
    doc()->m_state[2] &= static_cast<uint8_t>(~0x02);
  }
  static std::string str(const KrRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  }
  // Takes the rectangle by value, so the caller keeps its page coordinates for further sums.
  KrRect toScreen(KrRect r) {
    doc()->m_view.docToScreenRect(page(), &r);
    return r;
  }
};

TEST_F(KwpRedrawRegionsTest, EditingOneLineRedrawsItsBandWithA200TwipMargin) {
  paragraph("first");
  KwpLine* l = paragraph("second");
  paragraph("third");
  layoutAll(body());
  KrRect r;
  ASSERT_EQ(KwpLayout::getLineRedrawRect(doc(), body(), l, &r, false), 1);
  const KrRect& f = body()->m_rect;
  int32_t spacing = KwpLayout::getLineSpacing(doc(), l, false, true);
  // The line's extents are measured up and down from m_nTop. The area spans the frame's width plus
  // 400 on either side, and its lower edge also takes in the line spacing.
  EXPECT_EQ(str(r), str(KrRect(f.left - 400, f.top + l->m_nTop - l->m_nExtentA - 200, f.right + 400,
                               f.top + l->m_nTop + l->m_nExtentB + spacing + 200)));
  clearDirty();
  KwpLayout::invalidateLines(doc(), l, l, false);
  ASSERT_TRUE(doc()->isDirtyValid());
  EXPECT_EQ(str(doc()->m_dirty), str(toScreen(r)));

  clearDirty();
  KwpLayoutEnv::current().busy = 1;
  KwpLayout::invalidateLines(doc(), l, l, false);
  KwpLayout::invalidateLineRange(doc(), l, l, 0);
  KwpLayout::invalidateFrame(doc(), body());
  // The busy mark lives in the current layout environment, not in the document, so it is put back
  // before anything else runs.
  KwpLayoutEnv::current().busy = 0;
  EXPECT_FALSE(doc()->isDirtyValid()) << "nothing while the engine itself edits";
}

// A range running on into the next frame of the flow: a frame closer than
// 120 twips to what was redrawn (a column a narrow gap away) also gets the
// area around it; a frame further away does not.
TEST_F(KwpRedrawRegionsTest, ARangeRunningIntoANearbyColumnRedrawsTheGap) {
  const struct {
    const char* what;
    int32_t secondLeft;
    bool grown;
  } kCases[] = {
      {"a column 100 twips away", 5100, true},
      {"a column 2000 twips away", 7000, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    body()->m_rect = KrRect(1440, 1701, 5000, 15398);
    KwpFrame* second = newFrame(kKwpFrameBody, KrRect(c.secondLeft, 1701, 10466, 15398));
    KwpLine* a = paragraph(body(), u"left");
    KwpLine* b = paragraph(second, u"right");
    layoutAll(body());
    layoutAll(second);
    // The lines sit in different frames but must follow each other in the flow, or the range from
    // a to b would not cross from one column to the other.
    ASSERT_EQ(a->nextInFlow(), b);
    KrRect ra;
    ASSERT_EQ(KwpLayout::getLineRedrawRect(doc(), body(), a, &ra, false), 1);
    clearDirty();
    KwpLayout::invalidateLineRange(doc(), a, b, 0);
    ASSERT_TRUE(doc()->isDirtyValid());
    KrRect grown = ra;
    grown.inflate(120, 120);
    // Compares the left edge, where the second column cannot hide the result. The line's area
    // starts at 1440 - 400 = 1040; growing it by 120 moves that to 920, which is 8 pixels.
    EXPECT_EQ(doc()->m_dirty.left, toScreen(c.grown ? grown : ra).left) << str(doc()->m_dirty);
    clearFrame(second);
    // The next case adds its own second column, so this one must be out of the page's flow by
    // then.
    page()->bodyRing()->remove(second);
  }
}

TEST_F(KwpRedrawRegionsTest, BordersAndParagraphSpacingWidenTheLineArea) {
  KwpParaProps p;
  p.spaceBefore = 120;
  p.spaceAfter = 80;
  p.borderSides = 0x03;  // top and bottom
  p.borderWidth = 100;
  uint16_t para = paraProps(p);
  KwpLine* a = paragraph(body(), u"boxed", 0, para);
  paragraph("after");
  layoutAll(body());
  KrRect plain, boxed;
  KwpParaProps none;
  // Swapping the property index without a new layout keeps the line's position and extents, so
  // differences between the two rectangles come from the properties alone.
  a->m_nParaIndex = paraProps(none);
  ASSERT_EQ(KwpLayout::getLineRedrawRect(doc(), body(), a, &plain, false), 1);
  int32_t plainSpacing = KwpLayout::getLineSpacing(doc(), a, false, true);
  a->m_nParaIndex = para;
  ASSERT_EQ(KwpLayout::getLineRedrawRect(doc(), body(), a, &boxed, false), 1);
  int32_t boxedSpacing = KwpLayout::getLineSpacing(doc(), a, false, true);
  // Top: space before and half the border + 20 above; below: space after and
  // half the border + 20.
  EXPECT_EQ(boxed.top, plain.top - 120 - 70);
  // The line spacing is part of the lower edge and may differ between the two property sets, so it
  // is taken off both sides before the 80 + 50 + 20 are compared.
  EXPECT_EQ(boxed.bottom - boxedSpacing, plain.bottom - plainSpacing + 80 + 70);
  EXPECT_EQ(boxed.left, plain.left);
}

TEST_F(KwpRedrawRegionsTest, ARemovedEmptyLineMovesTheCaretOff) {
  struct Case {
    bool next, prev;
    const char* want;
  } cases[] = {{true, true, "next start"}, {false, true, "previous end"}, {false, false, "reset"}};
  // The order of preference for the caret: the start of the next line, even when there is a
  // previous one, then the end of the previous line, then no line.
  for (const Case& c : cases) {
    clearFrame(body());
    KwpLine* prev = c.prev ? paragraph("abc") : nullptr;
    KwpLine* empty = paragraph(body(), u"", 0, 0, false);
    KwpLine* next = c.next ? paragraph("xyz") : nullptr;
    KwpCaret& caret = doc()->m_caret;
    caret.setLine(empty, 0, kKwpCaretInsert, false, false);
    ASSERT_EQ(KwpLayout::removeEmptyLine(empty, &caret, false), 1) << c.want;
    if (c.next) {
      EXPECT_EQ(caret.caretLine, next) << c.want;
      EXPECT_EQ(caret.caretOffset, 0) << c.want;
    } else if (c.prev) {
      EXPECT_EQ(caret.caretLine, prev) << c.want;
      EXPECT_EQ(caret.caretOffset, prev->getCount() - 1) << c.want;
    } else {
      EXPECT_EQ(caret.caretLine, nullptr) << c.want;
    }
  }
  KwpLine* full = paragraph("not empty");
  EXPECT_EQ(KwpLayout::removeEmptyLine(full, nullptr, false), 0) << "only empty lines go";
}

TEST_F(KwpRedrawRegionsTest, RemovingARunOfEmptyLinesMarksTheLineAboveForRepaint) {
  KwpLine* above = paragraph("above");
  paragraph(body(), u"", 0, 0, false);
  paragraph(body(), u"", 0, 0, false);
  KwpLine* below = paragraph("below");
  // Index 1 is the first of the two empty lines. One call takes the whole run, leaving 2 of 4
  // lines.
  KwpLine* first = body()->linkedText()->getAtIndex(1);
  EXPECT_EQ(KwpLayout::removeEmptyLines(first, &doc()->m_caret, false), 1);
  EXPECT_EQ(body()->linkedText()->getCount(), 2);
  EXPECT_EQ(above->nextInFlow(), below);
  EXPECT_NE(above->m_nAuxByte, 0);
}

TEST_F(KwpRedrawRegionsTest, UnionsGrowBy200BeyondTheirMargins) {
  struct Case {
    KrRect start, other, margins, want;
  } cases[] = {
      {KrRect(), KrRect(100, 100, 200, 200), KrRect(0, 0, 0, 0), KrRect(-100, -100, 400, 400)},
      {KrRect(0, 0, 50, 50), KrRect(100, 100, 200, 200), KrRect(10, 20, 30, 40),
       KrRect(-210, -220, 430, 440)},
  };
  for (Case& c : cases) {
    KrRect r = c.start;
    KwpLayout::growUnion(&r, c.other, c.margins);
    EXPECT_EQ(str(r), str(c.want));
  }
}

TEST_F(KwpRedrawRegionsTest, SplittingAListMovesTheTailInOrder) {
  paragraph("one");
  KwpLine* two = paragraph("two");
  KwpLine* three = paragraph("three");
  KwpLinkedText target;
  // The split takes the given line and those after it; the line before stays in the body.
  ASSERT_TRUE(KwpLayout::splitLineList(two, &target));
  EXPECT_EQ(body()->linkedText()->getCount(), 1);
  EXPECT_EQ(target.first(), two);
  EXPECT_EQ(target.last(), three);
  EXPECT_FALSE(KwpLayout::splitLineList(nullptr, &target));
  target.clear();
}

// Lines flowing on into a text frame that has no line list yet: the frame
// is given one and takes them, placed at 0 and waiting for layout.
TEST_F(KwpRedrawRegionsTest, LinesMovedIntoAFrameWithoutALineListAreKept) {
  paragraph("one");
  KwpLine* two = paragraph("two");
  KwpLine* three = paragraph("three");
  // A position and a cleared pending mark are set on purpose, so that the 0 and the mark found
  // afterwards must come from the move.
  two->m_nTop = 500;
  KwpLineState::setPending(two, false);
  auto* target = new KwpFrame();
  target->m_nType = kKwpFrameBody;
  ASSERT_EQ(target->linkedText(), nullptr);
  ASSERT_TRUE(KwpLayout::moveLinesToFrame(two, target));
  ASSERT_NE(target->linkedText(), nullptr);
  EXPECT_EQ(target->linkedText()->first(), two);
  EXPECT_EQ(target->linkedText()->last(), three);
  EXPECT_EQ(two->ownerFrame(), target);
  EXPECT_EQ(two->m_nTop, 0);
  EXPECT_TRUE(KwpLineState::pending(two));
  EXPECT_EQ(body()->linkedText()->getCount(), 1);
  // A frame that holds no text takes none.
  auto* shape = new KwpFrame();
  shape->m_nType = kKwpFrameRect;
  EXPECT_FALSE(KwpLayout::moveLinesToFrame(two, shape));
  // A refused move must leave the lines where they were, not detach them first.
  EXPECT_EQ(target->linkedText()->first(), two);
  delete shape;
  delete target;
}

TEST_F(KwpRedrawRegionsTest, TheLastLineToRedrawInsideAFrameIsItsLastPlacedLine) {
  KwpLine* a = paragraph("a");
  paragraph("b");
  KwpLine* c = paragraph("c");
  KwpLine* d = paragraph("d");
  layoutAll(body());
  // Positions are set by hand here: first d has none, then it is given one 200 twips below c and
  // counts as placed.
  d->m_nTop = kKwpLineUnplaced;
  EXPECT_EQ(KwpLayout::lastLineToRedraw(doc(), body(), a, c), c);
  d->m_nTop = c->m_nTop + 200;
  EXPECT_EQ(KwpLayout::lastLineToRedraw(doc(), body(), a, d), d);
}

}  // namespace

#include "graphics/shape/KrShapeFormat.h"
#include "image/KrDib.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/document/KwpLayoutDocState.h"

namespace {

TEST_F(KwpRedrawRegionsTest, EditingAnAnchoredTextBoxRelaysTheTextAroundItsAnchor) {
  paragraph("before");
  KwpLine* anchor = paragraph("anchor line");
  paragraph("after");
  layoutAll(body());
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 6000, 5000));
  KwpLine* inBox = paragraph(box, u"box text");
  layoutAll(box);
  KwpLineState::setPending(inBox, true);

  int64_t before = KwpLayout::formatAttempts();
  EXPECT_EQ(KwpLayout::relayoutEdit(doc(), inBox, inBox, 0, 0, 0), 0)
      << "a free text box only relays itself";
  // The cost of relaying the box alone, taken as a difference of a running counter. The anchored
  // run below must exceed it.
  int64_t own = KwpLayout::formatAttempts() - before;
  EXPECT_FALSE(KwpLineState::pending(inBox));

  box->m_pAnchorLine = anchor;
  // The first run cleared the mark, so it is set again to give the second run the same work.
  KwpLineState::setPending(inBox, true);
  before = KwpLayout::formatAttempts();
  EXPECT_EQ(KwpLayout::relayoutEdit(doc(), inBox, inBox, 0, 0, 0), 1);
  EXPECT_GT(KwpLayout::formatAttempts() - before, own) << "the anchor line is laid out too";
  EXPECT_FALSE(KwpLineState::pending(anchor));
  box->m_pAnchorLine = nullptr;
}

// A turned or upside-down box is drawn from a picture of its text: an edit
// redraws the whole box, an upright box only its edited lines.
// Relaid towards a target page, the text round an anchor in the body is
// left to that run when the anchor's page reaches the target; otherwise
// the text of its page is relaid from the page's top, where an ordinary
// relayout starts at the anchor's paragraph.
// A slide's edited range redraws where its last paragraph starts once the
// pass has run to the end of the text, the start lying above the range;
// other documents redraw only the range.
TEST_F(KwpRedrawRegionsTest, ASlidesEditedRangeRedrawsWhereItsParagraphStarts) {
  std::u16string longText;
  // 40 times 15 characters make 600, enough to wrap the paragraph so that its start lies above the
  // edited range.
  for (int i = 0; i < 40; ++i) longText += u"words and more ";
  for (const bool slide : {false, true}) {
    SCOPED_TRACE(slide ? "slide" : "text document");
    clearFrame(body());
    KwpLine* start = paragraph(body(), longText);
    layoutAll(body());
    KwpLine* second = body()->linkedText()->nextInList(start);
    ASSERT_NE(second, nullptr) << "the paragraph takes several lines";
    KwpLine* last = body()->linkedText()->last();
    ASSERT_NE(last, second);
    KrRect startRect;
    ASSERT_EQ(KwpLayout::getLineRedrawRect(doc(), body(), start, &startRect, false), 1);
    const int32_t startTop = toScreen(startRect).top;
    if (slide) {
      // This bit makes the document a slide. It stays set between cases, so both branches write
      // it.
      doc()->m_flags[2] = static_cast<uint8_t>(doc()->m_flags[2] | 0x08);
    } else {
      doc()->m_flags[2] = static_cast<uint8_t>(doc()->m_flags[2] & ~0x08);
    }
    // The paragraph's first line is left out, so a redraw that reaches it cannot be explained by
    // its own pending mark.
    for (KwpLine* l = second; l != nullptr; l = body()->linkedText()->nextInList(l)) {
      KwpLineState::setPending(l, true);
    }
    clearDirty();
    KwpLayout::relayoutRange(doc(), second, last, KwpLayout::kRedrawBelow, true);
    ASSERT_TRUE(doc()->isDirtyValid());
    if (slide) {
      EXPECT_LE(doc()->m_dirty.top, startTop);
    } else {
      EXPECT_GT(doc()->m_dirty.top, startTop);
    }
  }
  doc()->m_flags[2] = static_cast<uint8_t>(doc()->m_flags[2] & ~0x08);
}

TEST_F(KwpRedrawRegionsTest, AnAnchorRelaidTowardsATargetPageStartsAtItsPagesTop) {
  KwpLine* top = paragraph("top");
  paragraph("before");
  KwpLine* anchor = paragraph("anchor line");
  layoutAll(body());
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 6000, 5000));
  paragraph(box, u"box text");
  layoutAll(box);
  box->m_pAnchorLine = anchor;
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc());
  ASSERT_NE(st, nullptr);
  const struct {
    bool respect;
    int32_t target;
    bool relaid, fromTop;
  } kCases[] = {
      {false, 0, true, false}, {false, 1, true, false}, {true, 0, true, true},
      {true, 1, false, false}, {true, 2, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "respect " << c.respect << " target " << c.target);
    KwpLineState::setPending(top, true);
    KwpLineState::setPending(anchor, true);
    st->pageTarget = c.target;
    KwpLayout::relayoutAnchor(doc(), box, c.respect);
    EXPECT_EQ(!KwpLineState::pending(anchor), c.relaid);
    EXPECT_EQ(!KwpLineState::pending(top), c.fromTop);
  }
  st->pageTarget = 0;
  box->m_pAnchorLine = nullptr;
}

TEST_F(KwpRedrawRegionsTest, AnEditedTurnedOrFlippedTextBoxIsRedrawnWhole) {
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(2000, 3000, 6000, 9000));
  box->setShapeFormat(new KrShapeFormat());
  KwpLine* inBox = paragraph(box, u"box text");
  // Nine short paragraphs in all, so that the area of the first one stays smaller than the box and
  // the upright case can be told from a full redraw.
  for (int i = 0; i < 8; ++i) paragraph(box, u"more");
  layoutAll(box);
  const KrRect whole = toScreen(box->m_rect);
  const struct {
    const char* what;
    int32_t angle;
    bool flipped;
    bool wholeBox;
  } kCases[] = {
      {"upright", 0, false, false},
      {"turned", 90, false, true},
      {"upside down", 0, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    box->setRotation(c.angle);
    box->setFlipV(c.flipped);
    ASSERT_EQ(box->isFlippedV(), c.flipped);
    KwpLineState::setPending(inBox, true);
    // The image the box was last drawn from: a turned box's goes with the
    // edit (it shows the old text), an upright box has none to lose.
    if (box->m_pRenderCache == nullptr) {
      box->m_pRenderCache = new KrDib();
      ASSERT_NE(box->m_pRenderCache->create(8, 8, 16), 0);
    }
    clearDirty();
    KwpLayout::relayoutEdit(doc(), inBox, inBox, 0, 0, 0);
    const KrRect& d = doc()->m_dirty;
    // Containment rather than equality, since a redraw area may extend past the box by its
    // margins.
    const bool covers = d.left <= whole.left && d.top <= whole.top && d.right >= whole.right && d.bottom >= whole.bottom;
    EXPECT_EQ(covers, c.wholeBox) << str(d) << " against " << str(whole);
    EXPECT_EQ(box->m_pRenderCache == nullptr, c.wholeBox);
  }
}

TEST_F(KwpRedrawRegionsTest, MovedObjectsRelayTheirAnchorTextAndRedrawByWrapMode) {
  KwpLine* anchor = paragraph("anchor line");
  paragraph("after");
  layoutAll(body());
  KwpFrame* pic = newFrame(4, KrRect(2000, 3000, 3000, 4000));
  pic->m_pAnchorLine = anchor;
  KwpObjRing ring;
  ring.append(pic);
  clearDirty();
  EXPECT_EQ(KwpLayout::relayoutForObjects(doc(), &ring), 1);
  ASSERT_TRUE(doc()->isDirtyValid());
  // Read before the relayout calls as the measure of a full redraw: the wrapping picture must mark
  // something else, the one in front of the text exactly this.
  KrRect visible = doc()->getVisibleRect();
  EXPECT_NE(str(doc()->m_dirty), str(visible)) << "only the objects' and lines' areas";

  pic->m_nWrapWord = 2;  // in front of the text: no wrap
  clearDirty();
  EXPECT_EQ(KwpLayout::relayoutForObjects(doc(), &ring), 1);
  EXPECT_EQ(str(doc()->m_dirty), str(visible)) << "the whole document is redrawn";

  KwpObjRing empty;
  EXPECT_EQ(KwpLayout::relayoutForObjects(doc(), &empty), 0);
  // The ring merely lists the picture; clearing it with false leaves the frame alive, and the next
  // line still uses it.
  ring.clear(false);
  pic->m_pAnchorLine = nullptr;
}

}  // namespace
