// Hit tests of the view on frames and the text in them: which frame a
// point of a page falls on, and the text position under it.
#include <cstdint>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewHit_p.h"

namespace {

// A line whose m_nTop holds this value is skipped by the text hit test.
constexpr int32_t kUnplaced = -9999;
constexpr int32_t kMaxLines = 1 << 20;

}  // namespace

// All four edges count as inside, so a point on an edge shared by two frames hits both.
bool KwpView::hitTestFrame(const KwpFrame* frame, int32_t x, int32_t y) const {
  if (frame == nullptr) return false;
  const KrRect& r = frame->m_rect;
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// A result of 1 doesn't mean the point is inside the frame: the nearest line and character
// boundary are taken, however far off. On 0, out is left cleared.
int32_t KwpView::hitTestFrameText(KwpFrame* frame, int32_t x, int32_t y, KwpTextPos* out) const {
  if (out != nullptr) out->clear();
  if (frame == nullptr || !kwpview::bearsText(frame)) return 0;
  KwpLinkedText* text = frame->linkedText();
  if (text == nullptr) return 0;
  KwpDoc* d = m_pDoc != nullptr ? m_pDoc : frame->getDoc();
  // The line whose box holds y, else the nearest placed one.
  KwpLine* best = nullptr;
  int64_t bestDistance = INT64_MAX;
  int32_t budget = kMaxLines;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    // Tops are measured from this frame's rect, so lines owned by another frame can't be compared
    // here.
    if (l->m_nTop == kUnplaced || l->ownerFrame() != frame) continue;
    const int64_t top = static_cast<int64_t>(frame->m_rect.top) + l->m_nTop - l->m_nExtentA;
    const int64_t bottom =
        static_cast<int64_t>(frame->m_rect.top) + KwpLayout::getLineBottom(frame, l);
    // With a box from 100 to 120, y 90 and y 130 both give 10; on a tie the earlier line stays.
    const int64_t distance = y < top ? top - y : y > bottom ? y - bottom : 0;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = l;
      if (distance == 0) break;
    }
  }
  if (best == nullptr) return 0;
  int32_t offset = 0;
  if (d != nullptr) {
    const int64_t want = static_cast<int64_t>(x) - frame->m_rect.left;
    int64_t nearest = INT64_MAX;
    // Runs to the count itself, so the position behind the last character can win. Offsets 0, 10,
    // 20 with want 14 give distances 14, 4, 6, hence offset 1.
    for (int32_t i = 0; i <= best->getCount(); ++i) {
      int64_t dx = KwpLayout::getCharOffset(d, best, i) - want;
      if (dx < 0) dx = -dx;
      if (dx < nearest) {
        nearest = dx;
        offset = i;
      }
    }
  }
  if (out != nullptr) out->set(best, offset);
  return 1;
}
