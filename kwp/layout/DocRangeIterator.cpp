#include "kwp/layout/DocRangeIterator.h"

#include <algorithm>
#include <new>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

constexpr uint8_t kWrapBits = 0x0C;
// Lines walked in one list: a hostile ring must not hang the layout.
constexpr int32_t kMaxWalk = 1 << 22;

int32_t heightOf(const KwpFrame* f) { return f->m_rect.bottom - f->m_rect.top; }

// Frames of one flow looked at on either side of a frame.
constexpr int32_t kMaxFlowFrames = 4096;

// The free height below a frame's text: its height less the content and
// insets, and no more than leaves kBottomReserve below the last line that
// ends above the frame's bottom (none at all within the reserve).
int32_t roomBelow(KwpFrame* frame, KwpLinkedText* list) {
  const int32_t height = heightOf(frame);
  KwpLine* first = list != nullptr ? list->first() : nullptr;
  KwpLine* last = nullptr;
  int32_t lastBottom = 0;
  int32_t walked = 0;
  for (KwpLine* l = first; l != nullptr && walked < kMaxWalk; l = list->nextInList(l), ++walked) {
    if (KwpLineState::unplaced(l)) continue;
    const int32_t bottom = KwpLayout::getLineBottom(frame, l);
    if (bottom > height) break;
    if (l == first && bottom == height) continue;
    last = l;
    lastBottom = bottom;
  }
  const int32_t used = KwpLayout::getFrameContentHeight(frame);
  int32_t available = height - used;
  if (last != nullptr) {
    const int32_t distance = height - lastBottom;
    available = distance <= DocRangeIterator::kBottomReserve
                    ? 0
                    : std::min(available, distance - DocRangeIterator::kBottomReserve);
  }
  return std::max(available, 0);
}

}  // namespace

void DocRangeIterator::bind(KwpLine* anchor) {
  m_pAnchor = anchor;
  m_pFrame = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  m_pDoc = m_pFrame != nullptr ? m_pFrame->getDoc() : nullptr;
  m_pList = anchor != nullptr ? anchor->m_pOwner : nullptr;
  m_pFirst = m_pList != nullptr ? m_pList->first() : nullptr;
  m_nListIndex = m_nItemIndex = -1;
}

int32_t DocRangeIterator::rewind() {
  if (m_pFrame == nullptr || m_pAnchor == nullptr) return 0;
  KwpLinkedText* list = m_pFrame->linkedText();
  int32_t index = -1;
  if (list == nullptr || list->indexOf(m_pAnchor, &index) == 0 || index < 0) return 0;
  m_nListIndex = 0;  // a frame holds one line list
  m_nItemIndex = index;
  return 1;
}

int32_t DocRangeIterator::spaceBelow(bool /*limited*/, int32_t* extra) {
  if (extra != nullptr) *extra = 0;
  if (m_pDoc == nullptr || m_pList == nullptr || m_pAnchor == nullptr || m_pFrame == nullptr) {
    return 0;
  }
  int32_t available = roomBelow(m_pFrame, m_pList);
  int32_t lowest = available;
  // The room below is only what the other frames of the flow crossing the
  // frame's bottom edge on its page leave too; those ending at the same
  // bottom (columns side by side) lower the reported room as well.
  const int32_t bottom = m_pFrame->m_rect.bottom;
  KwpPage* page = m_pFrame->storedPage();
  for (int32_t dir = 0; dir < 2; ++dir) {
    KwpFrame* g = m_pFrame;
    for (int32_t n = 0; n < kMaxFlowFrames; ++n) {
      g = dir == 0 ? KwpFrame::prevInFlow(g) : KwpFrame::nextInFlow(g);
      if (g == nullptr || g == m_pFrame) break;
      if (g->storedPage() != page || g->m_rect.top >= bottom || g->m_rect.bottom < bottom) continue;
      const int32_t room = roomBelow(g, g->linkedText());
      available = std::min(available, room);
      if (g->m_rect.bottom == bottom) lowest = std::min(lowest, room);
    }
  }
  available = std::max(available, 0);
  if (extra != nullptr) *extra = std::max(lowest, 0);
  return available;
}

int32_t DocRangeIterator::overflow() {
  if (m_pFrame == nullptr) return -1;
  const int32_t excess = KwpLayout::getFrameContentHeight(m_pFrame) - heightOf(m_pFrame);
  if (excess <= 0) return -1;
  const bool wraps = (m_pFrame->m_nFlags0 & kWrapBits) != 0;
  KwpPage* page = m_pFrame->getPage();
  if (!wraps && m_pDoc != nullptr && m_pDoc->m_nViewKind != 3 && page != nullptr) {
    const int32_t room = std::max(page->getHeight() - m_pFrame->m_rect.bottom, 0);
    return std::min(excess, room);
  }
  return excess;
}

int32_t DocRangeIterator::shrinkBelow(int32_t* value) {
  const int32_t space = spaceBelow(true, nullptr);
  if (space <= 0) return 0;
  if (value != nullptr) *value = std::max(*value - space, 0);
  return -space;
}

void DocRangeIterator::advance(KwpLine* line, int32_t pagesMoved, int32_t linesMoved,
                               int32_t extra, int32_t count, bool /*flag*/) {
  if (pagesMoved == 0 && (linesMoved == 0 || linesMoved == 1) && count <= 0 && extra == 0) return;
  if (m_pDoc == nullptr || line == nullptr) return;
  KwpFrameList& frames = m_pDoc->m_floatFrames;
  m_atStart.clear();
  m_atEnd.clear();
  if (count > 0) {
    KwpCheckTimeSlice();
    try {
      for (KwpFrame* f = frames.first(); f != nullptr; f = frames.next(f)) {
        if (f->m_pAnchorLine != line) continue;
        (f->m_nAnchorIndex == 0 ? m_atStart : m_atEnd).push_back(f);
      }
    } catch (const std::bad_alloc&) {
      m_atStart.clear();
      m_atEnd.clear();
      return;
    }
  }
  if (pagesMoved != 0 || linesMoved != 0) {
    KwpCheckTimeSlice();
    KwpLinkedText* list = line->m_pOwner;
    // The range runs from the line to the end of its paragraph.
    int32_t from = -1, to = -1;
    if (list != nullptr && list->indexOf(line, &from) != 0) {
      to = from;
      int32_t walked = 0;
      for (KwpLine* l = line; l != nullptr && !l->isParaEnd() && walked < kMaxWalk;
           l = list->nextInList(l), ++walked) {
        if (list->nextInList(l) == nullptr) break;
        ++to;
      }
    }
    int32_t walked = 0;
    for (KwpFrame* f = frames.first(); f != nullptr && from >= 0; f = frames.next(f)) {
      if (++walked > kMaxWalk) break;
      KwpLine* a = f->m_pAnchorLine;
      int32_t at = -1;
      if (a == nullptr || a->m_pOwner != list || list->indexOf(a, &at) == 0 || at < from) continue;
      if (at <= to) {
        // Anchored in the range: the frame grows or shrinks with it, and
        // its own text is laid out again when it wraps.
        f->m_rect.bottom += linesMoved;
        if (f->m_rect.bottom < f->m_rect.top) f->m_rect.bottom = f->m_rect.top;
        if ((f->m_nFlags0 & kWrapBits) != 0 && f->linkedText() != nullptr)
          KwpLayout::relayoutLinkedFrames(m_pDoc, f, false);
        if (pagesMoved != 0) f->m_nAnchorOffsetY = heightOf(f) + extra;
      } else if (linesMoved != 0) {
        // Anchored in a later paragraph: the frame moves down with its text.
        f->m_rect.top += linesMoved;
        f->m_rect.bottom += linesMoved;
        KwpLayout::placeAnchoredFrame(m_pDoc, nullptr, f);
      }
    }
    // The anchor frame ends with its last line.
    if (m_pFrame != nullptr && m_pList != nullptr) {
      KwpLine* last = m_pList->last();
      while (last != nullptr && KwpLineState::unplaced(last)) last = m_pList->prevInList(last);
      if (last != nullptr) {
        m_pFrame->m_rect.bottom = m_pFrame->m_rect.top + KwpLayout::getLineBottom(m_pFrame, last);
      }
    }
  }
  if (count > 0) {
    for (KwpFrame* f : m_atStart) {
      KwpCheckTimeSlice();
      f->m_rect.bottom = std::max(f->m_rect.bottom - count, f->m_rect.top);
      KwpLayout::placeAnchoredFrame(m_pDoc, nullptr, f);
    }
    for (KwpFrame* f : m_atEnd) {
      KwpCheckTimeSlice();
      f->m_rect.top = std::min(f->m_rect.top - count, f->m_rect.bottom);
      KwpLayout::placeAnchoredFrame(m_pDoc, nullptr, f);
    }
  }
}
