// A range anchored in a frame's lines: the anchor found in its list, the room
// below the last line (with the reserve kept above the frame's bottom), the
// overrun of laid-out text, and frames following a change at their anchor.
#include <gtest/gtest.h>

#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/layout/DocRangeIterator.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpLineGeometry.h"

namespace {

class DocRangeIteratorTest : public KwpLayoutTest {};

TEST_F(DocRangeIteratorTest, RoomBelowTheTextAndOverrun) {
  KwpLine* first = paragraph("first line");
  paragraph("second line");
  layoutAll(body());
  DocRangeIterator it;
  EXPECT_EQ(it.rewind(), 0);
  EXPECT_EQ(it.spaceBelow(false, nullptr), 0);
  EXPECT_EQ(it.overflow(), -1);
  it.bind(first);
  ASSERT_EQ(it.m_pFrame, body());
  ASSERT_EQ(it.rewind(), 1);
  EXPECT_EQ(it.m_nItemIndex, 1);

  const int32_t lastBottom = KwpLayout::getLineBottom(body(), body()->linkedText()->last());
  // The frame's bottom 360, 361 and 1000 units below the last line.
  struct Case {
    int32_t below;
    int32_t space;
  } cases[] = {{360, 0}, {361, 1}, {1000, 640}};
  for (const Case& c : cases) {
    body()->m_rect.bottom = body()->m_rect.top + lastBottom + c.below;
    int32_t extra = -5;
    EXPECT_EQ(it.spaceBelow(false, &extra), c.space) << c.below;
    EXPECT_EQ(extra, c.space);
    EXPECT_EQ(it.overflow(), -1);
    int32_t value = 100;
    EXPECT_EQ(it.shrinkBelow(&value), -c.space);
    EXPECT_EQ(value, std::max(100 - c.space, 0));
  }
  // A frame shorter than its text overruns by the difference, no more than
  // the page has left below it.
  const int32_t content = KwpLayout::getFrameContentHeight(body());
  body()->m_rect.bottom = body()->m_rect.top + content - 50;
  EXPECT_EQ(it.overflow(), 50);
  body()->m_rect.bottom = page()->getHeight() - 20;
  body()->m_rect.top = body()->m_rect.bottom - (content - 50);
  EXPECT_EQ(it.overflow(), 20);
  body()->m_nFlags0 |= 0x04;  // wraps text: not limited by the page
  EXPECT_EQ(it.overflow(), 50);
}

TEST_F(DocRangeIteratorTest, FramesFollowAChangeAtTheirAnchor) {
  KwpLine* line = paragraph("anchor line");
  layoutAll(body());
  KwpFrame* atStart = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  KwpFrame* later = newFrame(kKwpFrameTextBox, KrRect(0, 200, 100, 300));
  for (KwpFrame* f : {atStart, later}) {
    page()->bodyRing()->unlink(f);
    doc()->m_floatFrames.prepend(f);
    f->m_pAnchorLine = line;
  }
  atStart->m_nAnchorIndex = 0;
  later->m_nAnchorIndex = 3;
  DocRangeIterator it;
  it.bind(line);
  // Nothing moved: nothing changes.
  it.advance(line, 0, 1, 0, 0, false);
  EXPECT_EQ(atStart->m_rect, KrRect(0, 0, 100, 100));
  // 30 units taken at the anchor: the start frame loses them at its bottom,
  // the other at its top.
  it.advance(line, 0, 0, 0, 30, false);
  EXPECT_EQ(atStart->m_rect.bottom, 70);
  EXPECT_EQ(later->m_rect.top, 170);
  EXPECT_EQ(it.m_atStart.size(), 1u);
  EXPECT_EQ(it.m_atEnd.size(), 1u);
  // A height change moves their bottoms.
  it.advance(line, 0, 40, 0, 0, false);
  EXPECT_EQ(atStart->m_rect.bottom, 110);
  EXPECT_EQ(later->m_rect.bottom, 340);
  for (KwpFrame* f : {atStart, later}) doc()->m_floatFrames.unlink(f);
  delete atStart;
  delete later;
}

// Frames anchored in the paragraph that changed grow with it; those of the
// paragraphs after it move down with their text.
TEST_F(DocRangeIteratorTest, FramesOfLaterParagraphsMoveWithTheirText) {
  KwpLine* changed = paragraph("changed");
  KwpLine* after = paragraph("after");
  layoutAll(body());
  KwpFrame* inRange = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  KwpFrame* below = newFrame(kKwpFrameTextBox, KrRect(0, 500, 100, 600));
  inRange->m_pAnchorLine = changed;
  below->m_pAnchorLine = after;
  for (KwpFrame* f : {inRange, below}) {
    page()->bodyRing()->unlink(f);
    doc()->m_floatFrames.prepend(f);
  }
  DocRangeIterator it;
  it.bind(changed);
  it.advance(changed, 0, 40, 0, 0, false);
  EXPECT_EQ(inRange->m_rect, KrRect(0, 0, 100, 140));
  EXPECT_EQ(below->m_rect, KrRect(0, 540, 100, 640));
  // A change in the later paragraph leaves the earlier one's frame alone.
  it.advance(after, 0, -20, 0, 0, false);
  EXPECT_EQ(inRange->m_rect, KrRect(0, 0, 100, 140));
  EXPECT_EQ(below->m_rect, KrRect(0, 540, 100, 620));
  for (KwpFrame* f : {inRange, below}) doc()->m_floatFrames.unlink(f);
  delete inRange;
  delete below;
}

// The room below a column is no more than the other columns crossing its
// bottom on the page leave; columns ending at the same bottom lower the
// reported room too.
TEST_F(DocRangeIteratorTest, RoomBelowIsWhatTheNeighbouringColumnsLeave) {
  body()->m_rect = KrRect(1440, 1701, 5000, 15398);
  KwpFrame* second = newFrame(kKwpFrameBody, KrRect(5500, 1701, 10466, 15398));
  KwpLine* first = paragraph("one");
  for (int i = 0; i < 6; ++i) paragraph(second, u"a longer column");
  layoutAll(body());
  layoutAll(second);
  ASSERT_EQ(KwpFrame::nextInFlow(body()), second);
  auto ownRoom = [](KwpFrame* f, int32_t bottom) {
    const int32_t height = bottom - f->m_rect.top;
    const int32_t last = KwpLayout::getLineBottom(f, f->linkedText()->last());
    const int32_t distance = height - last;
    if (distance <= DocRangeIterator::kBottomReserve) return 0;
    return std::max(0, std::min(height - KwpLayout::getFrameContentHeight(f),
                                distance - DocRangeIterator::kBottomReserve));
  };
  const int32_t lastBottom = KwpLayout::getLineBottom(body(), body()->linkedText()->last());
  const int32_t bottom = body()->m_rect.top + lastBottom + 8000;
  body()->m_rect.bottom = bottom;
  DocRangeIterator it;
  it.bind(first);

  struct Case {
    const char* name;
    int32_t top, bottom;  // of the second column
    bool lowersRoom, lowersExtra;
  } cases[] = {
      {"same bottom", bottom - 3000, bottom, true, true},
      {"reaching further", bottom - 3000, bottom + 2000, true, false},
      {"ending above", bottom - 3000, bottom - 1, false, false},
      {"starting at the bottom", bottom, bottom + 5000, false, false},
  };
  const int32_t own = ownRoom(body(), bottom);
  ASSERT_GT(own, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    second->m_rect.top = k.top;
    second->m_rect.bottom = k.bottom;
    const int32_t other = ownRoom(second, k.bottom);
    ASSERT_LT(other, own);
    int32_t extra = -1;
    const int32_t room = it.spaceBelow(false, &extra);
    EXPECT_EQ(room, k.lowersRoom ? other : own);
    EXPECT_EQ(extra, k.lowersExtra ? other : own);
  }
  // On another page the column is not a neighbour.
  second->m_rect = KrRect(5500, 1701, 10466, bottom);
  second->setPage(nullptr, 0);
  EXPECT_EQ(it.spaceBelow(false, nullptr), own);
  second->setPage(page(), 0);
}

}  // namespace
