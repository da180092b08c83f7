/*
 * Works out which cells a pixel rectangle covers and places the inner view again when the
 * rectangle or those cells change. Construction and later moves both go through setRect, so the
 * inner view has to be bound before the first call. The stored rectangle is never mirrored;
 * viewRect does that on request.
 */
#include "sheet/window/xlsEmbeddedView.h"

#include <algorithm>

#include "sheet/window/xlsSheetView.h"
#include "sheet/objects/xlsObjectAnchor.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The row (isRow) or column holding pixel `pos` from the sheet's origin:
// sizes summed from index 0 (hidden ones add nothing) until the next one
// would pass the position; at most `last`.
int32_t IndexAt(const xlsSheet* sheet, int64_t pos, bool isRow, int32_t last) {
  if (sheet == nullptr || pos <= 0) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < last; ++i) {
    sum += GetRowColSize(sheet, i, isRow, false);
    // A position on a boundary belongs to the next index with a size: with sizes 20, 0, 20,
    // position 20 gives index 2.
    if (sum > pos) return i;
  }
  return last;
}

}  // namespace

xlsEmbeddedView::xlsEmbeddedView(xlsSheetView* view, xlsSheetObj* object, const KrRect& rect)
    : m_pObject(object), m_pView(view), m_rect(0, 0, 0, 0), m_prevRect(0, 0, 0, 0), m_work1(0, 0, 0, 0),
      m_work2(0, 0, 0, 0) {
  if (m_pObject != nullptr) m_pInner = m_pObject->bindCompanion(view, nullptr);
  setRect(rect.left, rect.top, rect.right, rect.bottom);
  if (m_pObject != nullptr) m_pObject->attachItem(this);
}

xlsEmbeddedView::~xlsEmbeddedView() {
  // The object lets go of this record before the inner view is deleted.
  if (m_pObject != nullptr) m_pObject->detachItem(this);
  delete m_pInner;
}

void xlsEmbeddedView::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const KrRect r(left, top, right, bottom);
  const xlsSheet* sheet = m_pView != nullptr ? m_pView->getSheet() : nullptr;
  if (sheet == nullptr && m_pObject != nullptr) sheet = m_pObject->getSheet();
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  const int32_t c1 = IndexAt(sheet, std::min(left, right), false, lastCol);
  const int32_t c2 = IndexAt(sheet, std::max(left, right), false, lastCol);
  const int32_t r1 = IndexAt(sheet, std::min(top, bottom), true, lastRow);
  const int32_t r2 = IndexAt(sheet, std::max(top, bottom), true, lastRow);
  // The cells are compared too, because an equal rectangle can cover others after a row or column
  // is resized.
  const bool changed = m_nCount == 0 || !(r == m_rect) || c1 != m_nFirstCol || r1 != m_nFirstRow ||
                       c2 != m_nLastCol || r2 != m_nLastRow;
  if (!changed) return;
  m_prevRect = m_rect;
  m_rect = r;
  m_nFirstCol = c1;
  m_nFirstRow = r1;
  m_nLastCol = c2;
  m_nLastRow = r2;
  ++m_nCount;
  if (m_pInner != nullptr) m_pInner->place(m_rect, c1, r1, c2, r2);
}

KrRect xlsEmbeddedView::viewRect(bool rightToLeft, int32_t totalWidth) const {
  if (!rightToLeft) return m_rect;
  // Left and right change places to stay in order: with a width of 500, 100 to 180 becomes 320 to
  // 400.
  return KrRect(totalWidth - m_rect.right, m_rect.top, totalWidth - m_rect.left, m_rect.bottom);
}
