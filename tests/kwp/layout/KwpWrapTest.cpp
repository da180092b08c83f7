// Text wrap around floating frames: band segments from the workspace
// rectangles, the page wrap list, the segment lookups and the room before a
// top-and-bottom frame; and the frame services beside them (placeholder
// rectangles, the upright punctuation class).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/document/KwpWrapRectList.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineShift.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpPlaceholders.h"
#include "kwp/layout/KwpUprightPunct.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpWrap.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/layout/KwpTypesetter.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

using Segs = std::vector<std::pair<int32_t, int32_t>>;

Segs readSegments(int32_t count) {
  Segs out;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0;
    int32_t width = 0;
    EXPECT_EQ(KwpLayout::getSegment(i, &start, &width), 1);
    out.emplace_back(start, start + width);
  }
  return out;
}

class KwpWrapTest : public KwpLayoutTest {
 protected:
  // A floating frame in the page's second ring with a wrap mode.
  KwpFrame* floating(const KrRect& rect, int32_t mode, bool inDocList = false) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = kKwpFrameRect;
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = rect;
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (mode << 4));
    if (inDocList) {
      doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    } else {
      page()->secondRing()->insertByOrder(f, kKwpOrderAppend);
    }
    f->setPage(page(), 0);
    return f;
  }
  static void setRects(const std::vector<KrRect>& rects) {
    KwpLayoutEnv& env = KwpLayoutEnv::current();
    for (size_t i = 0; i < rects.size(); ++i) env.wrapRects[i] = rects[i];
  }
};

struct SegCase {
  const char* name;
  std::vector<KrRect> rects;
  Segs expected;
};

TEST_F(KwpWrapTest, FreeSegmentsRemoveRectanglesFromTheBand) {
  // Band 1000..9000; rectangles only use left/right here.
  const SegCase cases[] = {
      {"middle picture leaves two", {KrRect(4000, 0, 5000, 1)}, {{1000, 4000}, {5000, 9000}}},
      {"left part 380 wide is dropped", {KrRect(1380, 0, 5000, 1)}, {{5000, 9000}}},
      {"left part 381 wide stays", {KrRect(1381, 0, 5000, 1)}, {{1000, 1381}, {5000, 9000}}},
      {"cover whole band", {KrRect(500, 0, 9500, 1)}, {}},
      {"over the left edge", {KrRect(0, 0, 3000, 1)}, {{3000, 9000}}},
      {"over the right edge", {KrRect(6000, 0, 9900, 1)}, {{1000, 6000}}},
      {"outside the band", {KrRect(9500, 0, 9900, 1)}, {{1000, 9000}}},
      {"two pictures",
       {KrRect(3000, 0, 4000, 1), KrRect(6000, 0, 7000, 1)},
       {{1000, 3000}, {4000, 6000}, {7000, 9000}}},
      {"second covers a split part",
       {KrRect(3000, 0, 4000, 1), KrRect(3500, 0, 9500, 1)},
       {{1000, 3000}}},
  };
  for (const SegCase& c : cases) {
    SCOPED_TRACE(c.name);
    setRects(c.rects);
    int32_t n = KwpLayout::freeSegments(static_cast<int32_t>(c.rects.size()), 1000, 9000);
    EXPECT_EQ(readSegments(n), c.expected);
  }
}

TEST_F(KwpWrapTest, FiftyRectanglesNeverOverrunTheSegmentSlots) {
  std::vector<KrRect> rects;
  for (int32_t i = 0; i < KwpLayoutEnv::kMaxWrapRects; ++i) {
    rects.emplace_back(1000 + i * 1000 + 500, 0, 1000 + i * 1000 + 600, 1);
  }
  setRects(rects);
  int32_t n = KwpLayout::freeSegments(KwpLayoutEnv::kMaxWrapRects, 1000, 60000);
  // 50 splits give 51 pieces; only those wider than 380 twips remain.
  Segs segs = readSegments(n);
  ASSERT_EQ(n, 51);
  EXPECT_EQ(segs.front(), std::make_pair(1000, 1500));
  EXPECT_EQ(segs.back(), std::make_pair(50600, 60000));
}

TEST_F(KwpWrapTest, SegmentLookupBounds) {
  KwpLayout::setBandSegment(100, 900);
  EXPECT_EQ(KwpLayout::nextSegment(1, 0), 0);
  EXPECT_EQ(KwpLayout::nextSegment(1, 1), -1);
  EXPECT_EQ(KwpLayout::nextSegment(51, 50), -1);  // above 49
  int32_t s = 0;
  int32_t w = 0;
  EXPECT_EQ(KwpLayout::getSegment(50, &s, &w), 1);
  EXPECT_EQ(KwpLayout::getSegment(51, &s, &w), 0);
  EXPECT_EQ(KwpLayout::getSegment(-1, &s, &w), 0);
}

TEST_F(KwpWrapTest, WrapListRecordsAreRefreshedAndRebuilt) {
  KwpFrame* a = floating(KrRect(2000, 3000, 4000, 5000), 1);
  a->m_outerMargins[0] = 100;
  a->m_outerMargins[1] = 50;
  a->m_outerMargins[2] = 200;
  a->m_outerMargins[3] = 150;
  floating(KrRect(0, 0, 10, 10), 0);  // no wrap: not listed
  KwpLayout::rebuildWrapList(page());
  KwpWrapRectList* list = page()->wrapRects();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 1u);
  EXPECT_EQ(list->elementAt(0)->frameId, a->m_nId);
  EXPECT_EQ(list->elementAt(0)->rect, KrRect(1900, 2950, 4200, 5150));
  EXPECT_EQ(list->elementAt(0)->mode, 1);

  a->m_rect = KrRect(6000, 3000, 7000, 5000);
  a->m_nFlags0 = static_cast<uint8_t>((a->m_nFlags0 & ~0x30) | 0x20);
  ASSERT_TRUE(KwpLayout::addWrapRecord(page(), a));
  ASSERT_EQ(list->count(), 1u);  // same id: refreshed, not added
  EXPECT_EQ(list->elementAt(0)->rect.left, 5900);
  EXPECT_EQ(list->elementAt(0)->mode, 2);
  EXPECT_FALSE(KwpLayout::addWrapRecord(nullptr, a));
  EXPECT_FALSE(KwpLayout::addWrapRecord(page(), nullptr));
}

TEST_F(KwpWrapTest, BodyBandSegmentsFromThePageWrapList) {
  floating(KrRect(4000, 2000, 5000, 3000), 1);
  floating(KrRect(7000, 2000, 7500, 9000), 3);  // mode 3 never wraps
  KwpLayout::rebuildWrapList(page());
  KwpLine* line = paragraph("abc");
  const KrRect band(1440, 2500, 10466, 2700);
  int32_t n = KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 0);
  EXPECT_EQ(readSegments(n), (Segs{{1440, 4000}, {5000, 10466}}));

  // A band above the picture (touching only) keeps the whole width.
  const KrRect above(1440, 1800, 10466, 2000);
  n = KwpLayout::computeWrapSegments(doc(), page(), body(), line, above, 0);
  EXPECT_EQ(readSegments(n), (Segs{{1440, 10466}}));
}

TEST_F(KwpWrapTest, TopAndBottomFrameBlocksTheWholeBand) {
  floating(KrRect(1500, 2000, 2500, 3000), 2);  // only over the left part
  floating(KrRect(5000, 2000, 6000, 3000), 1);
  KwpLayout::rebuildWrapList(page());
  KwpLine* line = paragraph("abc");
  const KrRect band(1440, 2500, 10466, 2700);
  EXPECT_EQ(KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 0), 0);
  // Outside the body frame the page's wrap list is not consulted.
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(1440, 2000, 10466, 4000));
  KwpLine* boxLine = paragraph(box, u"x");
  EXPECT_EQ(KwpLayout::computeWrapSegments(doc(), page(), box, boxLine, band, 0), 1);
}

TEST_F(KwpWrapTest, TheFiftyFirstRectangleIsIgnored) {
  for (int32_t i = 0; i < 51; ++i) floating(KrRect(2000 + i * 10, 0, 2005 + i * 10, 9000), 1);
  KwpLayout::rebuildWrapList(page());
  EXPECT_EQ(KwpLayout::collectPageWrapRects(page(), KrRect(0, 100, 20000, 300)), 50);
  EXPECT_EQ(KwpLayout::collectPageWrapRects(nullptr, KrRect(0, 100, 20000, 300)), 0);
}

TEST_F(KwpWrapTest, AnchoredFramesWrapTheirLines) {
  KwpFrame* pic = floating(KrRect(4000, 1500, 5000, 2500), 1, true);
  KwpLine* line = paragraph("abc");
  line->getAt(0)->propIndex = charProps(200, kKwpCharObject);
  line->getAt(0)->code = static_cast<uint16_t>(pic->m_nId);
  line->setFlag(kKwpLineHasObjects, 1);
  const KrRect band(1440, 1701, 10466, 1901);
  int32_t n = KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 0);
  EXPECT_EQ(readSegments(n), (Segs{{1440, 4000}, {5000, 10466}}));
  // Mode 1 treats wrap-around frames as top-and-bottom ones.
  EXPECT_EQ(KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 1), 0);
  // Mode 2 ignores them.
  n = KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 2);
  EXPECT_EQ(readSegments(n), (Segs{{1440, 10466}}));
  // An inline frame sits in the line and does not push text aside.
  pic->m_nFlags1 |= 0x01;
  n = KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 0);
  EXPECT_EQ(readSegments(n), (Segs{{1440, 10466}}));
}

// Word flows the body around the floating objects anchored in the page's
// header as well: a header logo reaching down into the body pushes the
// body's lines aside or below it.
TEST_F(KwpWrapTest, TheBodyFlowsAroundObjectsAnchoredInThePagesHeader) {
  struct Case {
    const char* name;
    bool wordLayout;
    int32_t mode;  // the logo's wrap mode
    Segs expected;
  };
  const Case cases[] = {
      {"beside a wrap-around logo", true, 1, {{1440, 6000}, {8000, 10466}}},
      {"below a top-and-bottom logo", true, 2, {}},
      {"not in other layouts", false, 2, {{1440, 10466}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setWordLayout(doc(), c.wordLayout);
    KwpFrame* header = new KwpFrame();
    header->m_nType = kKwpFrameHeader;
    header->setContent(header->createContent(kKwpFrameHeader));
    header->setId(doc()->issueFrameId(), 0);
    header->m_rect = KrRect(1440, 720, 10466, 1000);
    page()->secondRing()->insertByOrder(header, kKwpOrderAppend);
    header->setPage(page(), 0);
    KwpFrame* logo = floating(KrRect(6000, 500, 8000, 2500), c.mode, true);
    anchoringParagraph(header, logo, 5);
    KwpLine* line = paragraph("abc");
    KwpSection* section = new KwpSection();
    section->frames[KwpSection::kHeader] = header;
    line->setSectionRecord(section);
    doc()->addSectionLine(line);
    const KrRect band(1440, 1701, 10466, 1901);
    const int32_t n = KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 0);
    EXPECT_EQ(readSegments(n), c.expected);
    doc()->removeSectionLine(line);
    clearFrame(body());
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpWrapTest, LaidOutLinesFlowAroundAnAnchoredPicture) {
  // Body text area 1440..10466 (90 letters of 100 twips); a picture over
  // the first lines on the right leaves 1440..6000.
  KwpFrame* pic = floating(KrRect(6000, 1701, 11000, 2500), 1, true);
  anchoringParagraph(body(), pic, 200);
  layoutAll(body());
  std::vector<LineDump> lines = dump(body());
  SCOPED_TRACE(dumpText(lines));
  ASSERT_GE(lines.size(), 3u);
  // Lines beside the picture end before its left edge; below it they use
  // the whole width.
  bool sawBeside = false;
  bool sawBelow = false;
  KwpLinkedText* list = body()->linkedText();
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    uint32_t n = l->m_cellX.count();
    if (n == 0) continue;
    int32_t endX = l->m_cellX.at(n - 1) + body()->m_rect.left;
    if (l->m_nTop + body()->m_rect.top < 2500) {
      EXPECT_LE(endX, 6000);
      sawBeside = true;
    } else if (endX > 6000) {
      sawBelow = true;
    }
  }
  EXPECT_TRUE(sawBeside);
  EXPECT_TRUE(sawBelow);
}

// A picture whose anchor comes after lines it reaches lays the frame out
// again from its first line. A line left short above pulls the pass's own
// start line up into it: the keep rules after the pass started from that
// freed line (a read of freed memory the sanitizers report).
TEST_F(KwpWrapTest, AFrameLaidOutAgainFromItsTopMayTakeThePassesStartLine) {
  KwpLayoutDocState::setWordLayout(doc(), true);
  // One paragraph of 63 characters; the picture on the right of its first
  // line leaves 45 letters there.
  KwpFrame* pic = floating(KrRect(6000, 1701, 11000, 1950), 1, true);
  std::u16string text;
  for (int32_t i = 0; i < 6; ++i) text += u"aaaaaaaaa ";
  text += u"bbb";
  paragraph(body(), text);
  KwpLine* anchor = paragraph(body(), u"\x01" u"c");
  anchor->getAt(0)->propIndex = charProps(200, kKwpCharObject);
  anchor->getAt(0)->code = static_cast<uint16_t>(pic->m_nId);
  anchor->setFlag(kKwpLineHasObjects, 1);
  layoutAll(body());
  KwpLinkedText* list = body()->linkedText();
  KwpLine* first = list->first();
  KwpLine* start = first != nullptr ? list->nextInList(first) : nullptr;
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(first->getCount(), 40) << dumpText(dump(body()));
  ASSERT_NE(start, anchor);
  // The first line loses 30 characters without being laid out again; the
  // pass starts at the line after it, and the picture's line sends it back
  // to the frame's top.
  KwpItemList* shorter = new KwpItemList(10);
  for (int32_t i = 0; i < 10; ++i) *shorter->cellAt(i) = *first->getAt(i);
  first->setCells(shorter);
  pic->m_bWrapsFromFrameTop = 0;
  KwpLineState::setPending(start, true);
  KwpLineState::setPending(anchor, true);
  KwpLayout::layoutText(doc(), start, nullptr, false, 0, false, false);
  std::vector<LineDump> lines = dump(body());
  SCOPED_TRACE(dumpText(lines));
  // The short line took the whole line after it.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].count, 10 + 23 + 1);
  EXPECT_EQ(list->nextInList(list->first()), anchor);
}

// A picture placed against its paragraph (its offset below where the
// paragraph begins) that the paragraph's first line goes below: it was
// measured from that line once the line had moved, and landed its own
// height too low, lower again at each layout.
TEST_F(KwpWrapTest, AnObjectAgainstItsParagraphStaysAtTheParagraphsTop) {
  paragraph("first");
  KwpFrame* pic = floating(KrRect(3000, 0, 4440, 1440), 2, true);
  pic->m_nFlags3 = static_cast<uint8_t>(pic->m_nFlags3 | 0x60);
  pic->m_nParagraphOffsetY = 0;
  KwpLine* line = paragraph(body(), u"\x01" u"below");
  line->getAt(0)->propIndex = charProps(200, kKwpCharObject);
  line->getAt(0)->code = static_cast<uint16_t>(pic->m_nId);
  line->setFlag(kKwpLineHasObjects, 1);  // as readers mark the lines they fill
  KwpLine* first = body()->linkedText()->first();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (KwpLine* l = first; l != nullptr; l = l->nextInFlow()) KwpLineState::setPending(l, true);
    layoutAll(body());
    const int32_t paragraphTop = body()->m_rect.top + KwpLayout::lineTopBelow(doc(), first, KwpParaProps());
    EXPECT_EQ(pic->m_rect.top, paragraphTop);
    EXPECT_EQ(pic->m_rect.bottom - pic->m_rect.top, 1440);
    EXPECT_GE(body()->m_rect.top + line->m_nTop - line->m_nExtentA, pic->m_rect.bottom);
  }
}

// Two pictures placed against their paragraphs, wrapped square and nearly
// as wide as the column: the text between them runs in the strips beside
// the first, so the second's paragraph begins beside it too. By Word's
// rules the second goes down below the first; it was drawn over it.
TEST_F(KwpWrapTest, APictureAgainstItsParagraphGoesBelowTheOneBeforeIt) {
  for (bool word : {true, false}) {
    SCOPED_TRACE(word ? "Word layout" : "plain layout");
    KwpLayoutDocState::setWordLayout(doc(), word);
    clearFrame(body());
    auto picture = [&](int32_t height) {
      KwpFrame* pic = floating(KrRect(2200, 0, 9700, height), 1, true);
      pic->m_nFlags3 = static_cast<uint8_t>(pic->m_nFlags3 | 0x60);
      pic->m_nParagraphOffsetY = 0;
      return pic;
    };
    auto anchorOf = [&](KwpFrame* pic) {
      KwpLine* line = paragraph(body(), u"\x01");
      line->getAt(0)->propIndex = charProps(200, kKwpCharObject);
      line->getAt(0)->code = static_cast<uint16_t>(pic->m_nId);
      line->setFlag(kKwpLineHasObjects, 1);
    };
    KwpFrame* first = picture(3000);
    KwpFrame* second = picture(2000);
    anchorOf(first);
    paragraph(body(), u"aaaa bbbb");
    anchorOf(second);
    paragraph(body(), u"after");
    layoutAll(body());
    SCOPED_TRACE(dumpText(dump(body())));
    if (word) {
      EXPECT_GE(second->m_rect.top, first->m_rect.bottom);
      EXPECT_EQ(second->m_rect.bottom - second->m_rect.top, 2000);
    } else {
      // Other documents keep the object at its paragraph.
      EXPECT_LT(second->m_rect.top, first->m_rect.bottom);
    }
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpWrapTest, ATurnedPictureWithNothingBeforeItKeepsItsTop) {
  // The wrap rectangle of a turned picture is its turned bounding box with
  // its margins; the rule that moves it below earlier objects must not move
  // it by the difference when there is nothing to clear.
  int32_t tops[2] = {0, 0};
  for (bool word : {false, true}) {
    SCOPED_TRACE(word ? "Word layout" : "plain layout");
    KwpLayoutDocState::setWordLayout(doc(), word);
    clearFrame(body());
    paragraph(body(), u"aaaa bbbb");
    KwpFrame* pic = floating(KrRect(3000, 0, 6000, 2000), 1, true);
    pic->m_nType = kKwpFramePicture;
    pic->m_nFlags3 = static_cast<uint8_t>(pic->m_nFlags3 | 0x60);
    pic->m_nParagraphOffsetY = 300;
    pic->m_outerMargins[1] = 120;
    pic->setShapeFormat(KwpLinkCreateShapeFormat(&pic->m_rect));
    pic->setRotation(30);
    ASSERT_EQ(pic->getRotation(), 30);
    KwpLine* line = paragraph(body(), u"\x01 cccc");
    line->getAt(0)->propIndex = charProps(200, kKwpCharObject);
    line->getAt(0)->code = static_cast<uint16_t>(pic->m_nId);
    line->setFlag(kKwpLineHasObjects, 1);
    layoutAll(body());
    SCOPED_TRACE(dumpText(dump(body())));
    tops[word ? 1 : 0] = pic->m_rect.top;
    EXPECT_EQ(pic->m_rect.bottom - pic->m_rect.top, 2000);
  }
  EXPECT_EQ(tops[1], tops[0]);
  KwpLayoutDocState::setWordLayout(doc(), false);
}

TEST_F(KwpWrapTest, RoomBeforeBlockingFrame) {
  // Body 1701..15398.
  floating(KrRect(1000, 9000, 2000, 10000), 2);
  floating(KrRect(1000, 6000, 2000, 7000), 1);  // wrap around: not blocking
  floating(KrRect(1000, 1000, 2000, 1500), 2);  // above: ignored
  KwpLayout::rebuildWrapList(page());
  EXPECT_EQ(KwpLayout::roomBeforeBlockingFrame(doc(), page(), body(), 299), 9000 - 2000);
  EXPECT_EQ(KwpLayout::roomBeforeBlockingFrame(doc(), page(), body(), 8000), 15398 - 9701);
  EXPECT_EQ(KwpLayout::roomBeforeBlockingFrame(doc(), page(), nullptr, 0), 0);
}

TEST_F(KwpWrapTest, PushPastCollectedRectangles) {
  setRects({KrRect(1000, 0, 3000, 500), KrRect(5000, 1000, 6000, 2000)});
  KrRect r(2000, 100, 2500, 400);  // vertically over the first only
  // The first one's right edge (3000) is not inside 2000..2500.
  EXPECT_EQ(KwpLayout::pushPastRects(&r, 2), 0);
  KrRect wide(2000, 100, 4000, 400);
  EXPECT_EQ(KwpLayout::pushPastRects(&wide, 2), 1);
  EXPECT_EQ(wide, KrRect(3000, 100, 5000, 400));
  EXPECT_EQ(KwpLayout::pushPastRects(nullptr, 2), 0);
}

TEST_F(KwpWrapTest, FrameSearchFollowsAnchorsIntoNestedText) {
  // Body text anchors a text box whose text anchors another text box.
  auto anchoredBox = [&](KwpLine* anchorLine) {
    KwpFrame* box = new KwpFrame();
    box->m_nType = kKwpFrameTextBox;
    box->setContent(box->createContent(kKwpFrameTextBox));
    box->setId(doc()->issueFrameId(), 0);
    doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
    anchorLine->getAt(0)->propIndex = charProps(200, kKwpCharObject);
    anchorLine->getAt(0)->code = static_cast<uint16_t>(box->m_nId);
    anchorLine->setFlag(kKwpLineHasObjects, 1);
    return box;
  };
  KwpLine* bodyLine = paragraph("xab");
  KwpFrame* outer = anchoredBox(bodyLine);
  KwpLine* outerLine = paragraph(outer, u"xcd");
  KwpFrame* inner = anchoredBox(outerLine);
  KwpLine* innerLine = paragraph(inner, u"ef");
  KwpFrame* other = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  KwpLine* otherLine = paragraph(other, u"gh");

  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), body(), bodyLine), 1);
  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), body(), innerLine), 1);
  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), outer, innerLine), 1);
  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), inner, outerLine), 0);
  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), body(), otherLine), 0);
  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), body(), nullptr), 0);

  // A text box anchoring itself must not loop.
  innerLine->getAt(0)->propIndex = charProps(200, kKwpCharObject);
  innerLine->getAt(0)->code = static_cast<uint16_t>(inner->m_nId);
  innerLine->setFlag(kKwpLineHasObjects, 1);
  EXPECT_EQ(KwpLayout::frameContainsLine(doc(), body(), otherLine), 0);
}

TEST_F(KwpWrapTest, RingNeighboursFlowAndOffsets) {
  KwpFrame* second = newFrame(kKwpFrameBody, KrRect(0, 0, 100, 100));
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  EXPECT_EQ(KwpLayout::nextFrameInRing(body()), second);
  EXPECT_EQ(KwpLayout::prevFrameInRing(second), body());
  EXPECT_EQ(KwpLayout::prevFrameInRing(body()), nullptr);
  EXPECT_EQ(KwpLayout::nextLinkedFrame(body()), second);
  EXPECT_EQ(KwpLayout::nextLinkedFrame(box), nullptr);
  EXPECT_EQ(KwpLayout::nextLinkedFrame(nullptr), nullptr);

  EXPECT_EQ(KwpLayout::frameHasWrap(box), 0);
  box->m_nFlags0 = static_cast<uint8_t>(box->m_nFlags0 | 0x10);
  EXPECT_EQ(KwpLayout::frameHasWrap(box), 1);

  KwpLayout::offsetFrames(page()->bodyRing(), 10, -20);
  EXPECT_EQ(second->m_rect, KrRect(10, -20, 110, 80));
  EXPECT_EQ(body()->m_rect, KrRect(1450, 1681, 10476, 15378));
}

TEST(KwpPlaceholderTest, RectanglesAndTextSizes) {
  KrRect r;
  int32_t size = 0;
  ASSERT_EQ(KwpLayout::placeholderRectForSize(10800, 8100, 1, &r, &size), 1);
  EXPECT_EQ(size, 659);               // 8.136 % of the height
  EXPECT_EQ(r.right - r.left, 9720);  // 90 % of the width
  EXPECT_EQ(r, KrRect(540, 324, 10260, 1674));
  ASSERT_EQ(KwpLayout::placeholderRectForSize(10800, 8100, 22, &r, &size), 1);
  EXPECT_EQ(r, KrRect(5400 - 3283, 4050 + 2289, 5400 + 3196, 4050 + 3240));
  EXPECT_EQ(size, 210);
  // Offsets truncate towards the centre on each side separately.
  ASSERT_EQ(KwpLayout::placeholderRectForSize(1001, 751, 10, &r, &size), 1);
  EXPECT_EQ(r, KrRect(500 - 450, 375 - 207, 500 - 8, 375 - 137));
  r = KrRect(1, 2, 3, 4);
  EXPECT_EQ(KwpLayout::placeholderRectForSize(10800, 8100, 0, &r, &size), 0);
  EXPECT_EQ(KwpLayout::placeholderRectForSize(10800, 8100, 23, &r, &size), 0);
  EXPECT_EQ(r, KrRect(1, 2, 3, 4));
  EXPECT_EQ(KwpLayout::placeholderKind(20), 11);
  EXPECT_EQ(KwpLayout::placeholderKind(23), 0);
}

TEST(KwpUprightPunctTest, Classes) {
  struct Case {
    uint32_t code;
    uint32_t bits;
    int32_t mode;
    int32_t expected;
  };
  const Case cases[] = {
      {0x2026, 0, 1, 1},    {0x3008, 0, 1, 1},  {0x3011, 0, 1, 1},    {0x3012, 0, 1, 0},
      {41680, 0, 1, 1},     {41681, 0, 1, 1},   {41682, 0, 1, 0},     {0x00B7, 0x80, 0, 0},
      {0x3001, 0x80, 0, 0}, {0x28, 0, 0, 1},    {0x28, 0x80, 1, 0},   {0x7E, 0, 0, 1},
      {0x41, 0x80, 0, 1},   {0x41, 0x7F, 0, 0}, {0x4E00, 0x80, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KwpLayout::isUprightPunctuation(c.code, c.bits, c.mode), c.expected);
  }
}

}  // namespace

// Whether a line must look for wrap segments at all: an object floating
// with the text wrapped round it counts by its turned box. A wide, low
// picture turned on its side reaches far below its unturned bottom, and the
// lines beside it go round it.
TEST_F(KwpWrapTest, ATurnedObjectOverlapsTheLinesItsTurnedBoxReaches) {
  // 4000 wide and 400 high at the frame's top (1701): turned a quarter, it
  // stands 400 wide and 4000 high about the same centre, down to 3901;
  // turned 30 degrees, down to 3074.
  struct Case {
    int32_t angle;
    int32_t top;  // the line's top in the frame
    bool overlaps;
  } cases[] = {
      {0, 300, true},   {0, 1000, false}, {30, 1300, true},  {30, 1450, false},
      {90, 1000, true}, {90, 2100, true}, {90, 2300, false}, {270, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " at " << c.top);
    KwpFrame* pic = floating(KrRect(6000, 1701, 10000, 2101), 1, true);
    pic->m_nType = kKwpFramePicture;
    pic->setShapeFormat(KwpLinkCreateShapeFormat(&pic->m_rect));
    pic->setRotation(c.angle);
    ASSERT_EQ(NormalizeAngle360(pic), c.angle);
    anchoringParagraph(body(), pic, 5);
    KwpLine* line = paragraph("abc");
    KwpTypesetter ts;
    ASSERT_TRUE(ts.bind(doc(), page(), body(), line));
    ts.top = c.top;
    ts.checkFloatingOverlap();
    EXPECT_EQ((ts.overlap & 1) != 0, c.overlaps);
    clearFrame(body());
    doc()->m_floatFrames.unlink(pic);
    delete pic;
  }
}

// A picture anchored in the page's first column may reach across into the
// second: the second column's lines go round it as the first column's do,
// and in Word layout the second column's line learns that it must look for
// segments at all.
TEST_F(KwpWrapTest, ASecondColumnGoesRoundAnObjectOfTheFirst) {
  struct Case {
    const char* name;
    bool wordLayout;
    int32_t top;  // the second column's line, in the column
    bool overlaps;
    Segs expected;
  } cases[] = {
      {"beside it, Word", true, 300, true, {{8000, 10466}}},
      {"beside it, other layouts", false, 300, false, {{8000, 10466}}},
      {"below it, Word", true, 2500, false, {{6200, 10466}}},
  };
  body()->m_rect = KrRect(1440, 1701, 5700, 15398);
  KwpFrame* second = newFrame(kKwpFrameBody, KrRect(6200, 1701, 10466, 15398));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setWordLayout(doc(), c.wordLayout);
    KwpFrame* pic = floating(KrRect(4000, 1701, 8000, 4000), 1, true);
    anchoringParagraph(body(), pic, 5);
    KwpLine* line = paragraph(second, u"abc");
    KwpTypesetter ts;
    ASSERT_TRUE(ts.bind(doc(), page(), second, line));
    ts.top = c.top;
    ts.checkFloatingOverlap();
    EXPECT_EQ((ts.overlap & 1) != 0, c.overlaps);
    const KrRect band(6200, 1701 + c.top, 10466, 1701 + c.top + 200);
    const int32_t n = KwpLayout::computeWrapSegments(doc(), page(), second, line, band, 0);
    EXPECT_EQ(readSegments(n), c.expected);
    clearFrame(body());
    clearFrame(second);
    doc()->m_floatFrames.unlink(pic);
    delete pic;
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

// An inline object taller than its line that keeps text from its sides
// holds the text of the lines beside it off, while its line reaches down
// past their band; without a side it sits in its line only.
TEST_F(KwpWrapTest, AnInlineObjectWithWrapSidesHoldsOffTheLinesBesideIt) {
  struct Case {
    const char* name;
    uint8_t side;      // bits 6 and 7 of the object's flags byte
    int32_t bandTop;   // in the page; the first line reaches down to 3701
    Segs expected;
  } cases[] = {
      {"beside it", 1, 2501, {{1440, 4000}, {6200, 10466}}},
      {"no wrap side", 0, 2501, {{1440, 10466}}},
      {"below its line", 1, 3801, {{1440, 10466}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame* pic = floating(KrRect(4100, 1701, 6000, 4000), 0, true);
    pic->m_nFlags1 = static_cast<uint8_t>(pic->m_nFlags1 | 0x01);
    pic->m_nFlags0 = static_cast<uint8_t>(pic->m_nFlags0 | (c.side << 6));
    pic->m_outerMargins[0] = 100;
    pic->m_outerMargins[2] = 200;
    KwpLine* first = anchoringParagraph(body(), pic, 5);
    first->m_nTop = 1800;
    first->m_nExtentB = 200;
    KwpLine* line = paragraph("abc");
    const KrRect band(1440, c.bandTop, 10466, c.bandTop + 200);
    const int32_t n = KwpLayout::computeWrapSegments(doc(), page(), body(), line, band, 0);
    EXPECT_EQ(readSegments(n), c.expected);
    clearFrame(body());
    doc()->m_floatFrames.unlink(pic);
    delete pic;
  }
}

// In HWP layout a table anchored in the line that begins at most 34 above
// the line's foot stands under the line: the line need not look for
// segments for it. A table further up, a picture, a table of an earlier
// line or another layout count as ever.
TEST_F(KwpWrapTest, AnHwpTableJustBelowItsAnchorLineLeavesTheLineWhole) {
  struct Case {
    const char* name;
    bool hwp;
    uint8_t type;
    int32_t tableTop;  // in the frame; the line's foot is at 200
    bool ownLine;      // anchored in the line being set
    bool overlaps;
  } cases[] = {
      {"30 above the foot", true, kKwpFrameTable, 170, true, false},
      {"below the foot", true, kKwpFrameTable, 400, true, false},
      {"40 above the foot", true, kKwpFrameTable, 160, true, true},
      {"a picture", true, kKwpFramePicture, 170, true, true},
      {"an earlier line's table", true, kKwpFrameTable, 170, false, true},
      {"other layouts", false, kKwpFrameTable, 170, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setHwpLayout(doc(), c.hwp);
    KwpFrame* table = floating(KrRect(3000, 1701 + c.tableTop, 8000, 1701 + 2000), 2, true);
    table->m_nType = c.type;
    KwpLine* anchorLine = anchoringParagraph(body(), table, 5);
    KwpLine* line = c.ownLine ? anchorLine : paragraph("abc");
    KwpTypesetter ts;
    ASSERT_TRUE(ts.bind(doc(), page(), body(), line));
    ts.top = 0;
    ts.lineHeight = 200;
    ts.extraHeight = 0;
    ts.checkFloatingOverlap();
    EXPECT_EQ((ts.overlap & 1) != 0, c.overlaps);
    clearFrame(body());
    doc()->m_floatFrames.unlink(table);
    delete table;
  }
  KwpLayoutDocState::setHwpLayout(doc(), false);
}

// In HWP layout a table set top and bottom (wrap mode 2) that is its line's
// first character, followed only by the paragraph mark, leaves the line
// whole even where it reaches up beside it; with text after it, another
// wrap mode or another layout it counts.
TEST_F(KwpWrapTest, AnHwpTopAndBottomTableAloneOnItsLineLeavesItWhole) {
  struct Case {
    const char* name;
    bool hwp;
    int32_t mode;
    int32_t letters;  // after the anchor, before the paragraph mark
    bool overlaps;
  } cases[] = {
      {"alone, top and bottom", true, 2, 0, false},
      {"with text after it", true, 2, 5, true},
      {"wrapping round", true, 1, 0, true},
      {"other layouts", false, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setHwpLayout(doc(), c.hwp);
    // Its top 40 above the line's foot: beside the line by the 34 rule.
    KwpFrame* table = floating(KrRect(3000, 1701 + 160, 8000, 1701 + 2000), c.mode, true);
    table->m_nType = kKwpFrameTable;
    KwpLine* line = anchoringParagraph(body(), table, c.letters);
    KwpTypesetter ts;
    ASSERT_TRUE(ts.bind(doc(), page(), body(), line));
    ts.top = 0;
    ts.lineHeight = 200;
    ts.extraHeight = 0;
    ts.checkFloatingOverlap();
    EXPECT_EQ((ts.overlap & 1) != 0, c.overlaps);
    clearFrame(body());
    doc()->m_floatFrames.unlink(table);
    delete table;
  }
  KwpLayoutDocState::setHwpLayout(doc(), false);
}

// In Word layout a line of objects that fits near the foot of its column
// goes on (5) when its first character floats more than 4,000 twips past
// the page's right edge and a later body frame of the page sits higher;
// nearer the page, higher up the column, or without that frame it stays (1).
TEST_F(KwpWrapTest, AWordLineOfAnObjectFarOffThePageMovesOnNearTheFoot) {
  struct Case {
    const char* name;
    int32_t objectRight;  // past the page's width
    int32_t roomBelow;    // between the line's foot and the frame's foot
    bool higherFrame;
    int32_t expected;
  } cases[] = {
      {"far off, near the foot", 4500, 200, true, 5},
      {"near the page", 3000, 200, true, 1},
      {"higher up the column", 4500, 2000, true, 1},
      {"no frame above", 4500, 200, false, 1},
  };
  KwpLayoutDocState::setWordLayout(doc(), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    body()->m_rect = KrRect(1440, 8000, 10466, 15398);
    KwpFrame* above = c.higherFrame ? newFrame(kKwpFrameBody, KrRect(1440, 1701, 10466, 7000)) : nullptr;
    const int32_t w = page()->getWidth();
    KwpFrame* pic = floating(KrRect(w + c.objectRight - 2000, 9000, w + c.objectRight, 10000), 1, true);
    KwpLine* line = anchoringParagraph(body(), pic, 0);
    KwpTypesetter ts;
    ASSERT_TRUE(ts.bind(doc(), page(), body(), line));
    ASSERT_TRUE(ts.prepare());
    ts.lineHeight = 200;
    ts.extraHeight = 0;
    ASSERT_GT(ts.availHeight, 3000);
    ts.top = ts.availHeight - 200 - c.roomBelow;
    EXPECT_EQ(ts.placeVertically(), c.expected);
    clearFrame(body());
    doc()->m_floatFrames.unlink(pic);
    delete pic;
    if (above != nullptr) page()->bodyRing()->remove(above);
  }
  KwpLayoutDocState::setWordLayout(doc(), false);
}

// A page that keeps wrap records tells the line whether every record has a
// frame of its second ring behind it (4: nothing more to look for) or not
// (2: the band is looked at); a floating object meeting the band adds bit 0.
TEST_F(KwpWrapTest, ThePagesWrapRecordsSetTheOverlapState) {
  struct Case {
    const char* name;
    bool record;  // the page keeps a record of the frame
    bool inRing;  // the frame stands in the page's second ring
    uint8_t expected;
  } cases[] = {
      {"no records", false, true, 0},
      {"a record without its frame", true, false, 2},
      {"every record with its frame", true, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame* f = floating(KrRect(6000, 9000, 8000, 9500), 1, !c.inRing);
    if (c.record) ASSERT_TRUE(KwpLayout::addWrapRecord(page(), f));
    KwpLine* line = paragraph("abc");
    KwpTypesetter ts;
    ASSERT_TRUE(ts.bind(doc(), page(), body(), line));
    ts.top = 0;
    ts.checkFloatingOverlap();
    EXPECT_EQ(ts.overlap, c.expected);
    clearFrame(body());
    if (page()->wrapRects() != nullptr) page()->wrapRects()->resize(0);
    if (c.inRing) {
      page()->secondRing()->unlink(f);
    } else {
      doc()->m_floatFrames.unlink(f);
    }
    delete f;
  }
}

// In a document laid out the HWP way, a line that starts with the anchor of
// a top-and-bottom object standing between the frame's top and the line
// before reserves the object's height when the two do not fit together.
TEST_F(KwpWrapTest, AnHwpLineReservesTheHeightOfATopAndBottomObjectAboveIt) {
  constexpr int32_t kPrevTop = 3000, kHeight = 2000;
  struct Case {
    const char* name;
    bool hwp;
    int32_t mode;     // the object's wrap mode
    bool inlined;     // the object stands in the text
    int32_t top;      // the object's top below the frame's text top
    int32_t height;   // the object's height
    int32_t avail;    // the available height
    int32_t expected;
  } cases[] = {
      {"does not fit with the line before", true, 2, false, 100, kHeight, 4000, kHeight},
      {"fits with the line before", true, 2, false, 100, kHeight, 6000, 0},
      {"another wrap", true, 1, false, 100, kHeight, 4000, 0},
      {"an inline object", true, 2, true, 100, kHeight, 4000, 0},
      {"at the frame's top", true, 2, false, 0, kHeight, 4000, 0},
      {"reaching below the line before", true, 2, false, 100, kPrevTop, 4000, 0},
      {"not laid out the HWP way", false, 2, false, 100, kHeight, 4000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpLayoutDocState::setHwpLayout(doc(), c.hwp);
    KwpLine* before = paragraph("abc");
    before->m_nTop = kPrevTop;
    KwpTypesetter probe;
    ASSERT_TRUE(probe.bind(doc(), page(), body(), before));
    const int32_t textTop = probe.textRect.top;
    KwpFrame* f =
        floating(KrRect(2000, textTop + c.top, 4000, textTop + c.top + c.height), c.mode, true);
    if (c.inlined) f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
    KwpLine* line = anchoringParagraph(body(), f, 3);
    KwpTypesetter ts;
    ASSERT_TRUE(ts.bind(doc(), page(), body(), line));
    ts.availHeight = c.avail;
    EXPECT_EQ(ts.hwpObjectReserve(), c.expected);
    clearFrame(body());
    doc()->m_floatFrames.unlink(f);
    delete f;
  }
  KwpLayoutDocState::setHwpLayout(doc(), false);
}

namespace {

// A grown auto-size text box sends the body text round its page-tall
// rectangle; once it is fitted to its text the body flows back below it.
// A box without wrap leaves the body as it is.
TEST_F(KwpWrapTest, FittingAGrownBoxLetsTheBodyFlowBackBelowIt) {
  // The body's widest line end, in page units.
  auto widest = [this]() {
    int32_t most = 0;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      const uint32_t n = l->m_cellX.count();
      if (n > 0 && l->m_cellX.at(n - 1) + body()->m_rect.left > most) {
        most = l->m_cellX.at(n - 1) + body()->m_rect.left;
      }
    }
    return most;
  };
  struct Case {
    const char* name;
    int32_t wrapMode;
    bool movesBack;
  } cases[] = {{"wrapping box", 1, true}, {"box without wrap", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFrame(body());
    KwpFrame* box = new KwpFrame();
    box->m_nType = kKwpFrameTextBox;
    box->setContent(box->createContent(kKwpFrameTextBox));
    box->setId(doc()->issueFrameId(), 0);
    box->m_rect = KrRect(6000, 1701, 11000, page()->getHeight());
    box->m_nFlags0 = static_cast<uint8_t>((box->m_nFlags0 & ~0x30) | (c.wrapMode << 4));
    doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
    box->setPage(page(), 0);
    paragraph(box, u"box");
    layoutAll(box);
    ASSERT_NE(box->linkedText()->first()->m_nTop, kKwpLineUnplaced);
    box->m_bGrown = 1;
    KwpLayout::rebuildWrapList(page());

    anchoringParagraph(body(), box, 400);
    layoutAll(body());
    const int32_t grown = widest();
    if (c.movesBack) {
      EXPECT_LE(grown, 6000);
    }

    ASSERT_EQ(KwpLayout::fitTextBox(page(), box), 1);
    EXPECT_LT(box->m_rect.bottom, 3000);
    SCOPED_TRACE(dumpText(dump(body())));
    if (c.movesBack) {
      EXPECT_GT(widest(), 6000);
    } else {
      EXPECT_EQ(widest(), grown);
    }
    clearFrame(body());
    doc()->m_floatFrames.remove(box);
  }
}

}  // namespace

namespace {

// Moving wrapping objects asks their anchor's text to flow again: every
// line of the anchoring body frame becomes pending; an object that does
// not wrap leaves the text as it is.
TEST_F(KwpWrapTest, MovedWrappingObjectsMarkTheirAnchorTextPending) {
  for (int i = 0; i < 3; ++i) paragraph("line of text");
  layoutAll(body());
  KwpLinkedText* list = body()->linkedText();
  struct Case {
    const char* name;
    int32_t mode;
    bool pending;
  } cases[] = {{"wraps around", 1, true}, {"top and bottom", 2, true}, {"no wrap", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      KwpLineState::setPending(l, false);
    }
    KwpFrame* pic = floating(KrRect(3000, 2000, 4000, 3000), c.mode, true);
    pic->m_pAnchorLine = list->last();
    KwpObjRing ring;
    ring.append(pic);
    KwpLayout::markAnchorTextPending(doc(), &ring);
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      EXPECT_EQ(KwpLineState::pending(l), c.pending);
    }
    ring.clear(false);
    pic->m_pAnchorLine = nullptr;
  }
}

}  // namespace
