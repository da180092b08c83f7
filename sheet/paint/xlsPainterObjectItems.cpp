// The painter's items of the drawing objects on its screen: which objects
// show on the last layout, where their anchors place them, and the anchor
// geometry both ways (anchor to pixels, pixels to anchor).
//
// Items are made again when the layout, the zoom or the sheet's object list
// changed, when the view says the objects changed, and when the painter is
// bound again. Between those paints reuse them; an item whose object no
// longer shows is released, and its object told, only while that object is
// still on the sheet (an object deleted since is never touched).
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/context/KrEngineContext.h"
#include "sheet/frame/xlsAnchorExtent.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/edits/xlsRangeEx.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
constexpr int64_t kFarPx = int64_t{1} << 29;

int32_t ClampToPx(int64_t v) {
  return static_cast<int32_t>(std::max(-kFarPx, std::min(v, kFarPx)));
}

bool Meets(const KrRect& a, const KrRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

uint64_t Mix(uint64_t h, int64_t v) {
  h ^= static_cast<uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// The last row and column of an object's anchor range: the second corner
// of a two-cell anchor, else where the object's own size reaches.
void RangeEnd(const xlsSheet* sheet, const xlsSheetObj* o, int32_t* lastRow, int32_t* lastCol) {
  if (o->anchorKind == 2) {
    *lastRow = std::max(o->anchor.row1, o->anchor.row2);
    *lastCol = std::max(o->anchor.col1, o->anchor.col2);
    return;
  }
  GetObjectCoveredEnd(sheet, o, lastRow, lastCol);
  *lastRow = std::max(*lastRow, o->anchor.row1);
  *lastCol = std::max(*lastCol, o->anchor.col1);
}
}  // namespace

xlsPainter::~xlsPainter() { dropItems(); }

void xlsPainter::dropItems() {
  for (xlsObjectItem* item = m_pItems; item != nullptr;) {
    xlsObjectItem* next = item->next;
    delete item;
    item = next;
  }
  m_pItems = nullptr;
}

const xlsObjectItem* xlsPainter::findItemByObject(const xlsSheetObj* object) const {
  for (const xlsObjectItem* item = m_pItems; item != nullptr; item = item->next) {
    if (item->object == object) return item;
  }
  return nullptr;
}

xlsSheetObj* xlsPainter::findObjectByKey(uint32_t key) const {
  const xlsSheetObjList* list = m_pSheet != nullptr ? m_pSheet->peekObjects() : nullptr;
  // Items older than the list may name objects that are gone.
  if (list == nullptr || list != m_pItemsList || list->stamp() != m_nItemsObjects) return nullptr;
  for (const xlsObjectItem* item = m_pItems; item != nullptr; item = item->next) {
    if (item->key == key) return item->object;
  }
  return nullptr;
}

void xlsPainter::releaseItems(xlsObjectItem* items) {
  if (items == nullptr) return;
  // Only objects still on the sheet hear of it.
  std::unordered_set<const xlsSheetObj*> present;
  if (const xlsSheetObjList* list = m_pSheet != nullptr ? m_pSheet->peekObjects() : nullptr) {
    for (int32_t i = 0; i < list->count(); ++i) present.insert(list->at(i));
  }
  for (xlsObjectItem* item = items; item != nullptr;) {
    xlsObjectItem* next = item->next;
    item->next = nullptr;
    if (item->object != nullptr && present.count(item->object) != 0)
      item->object->itemReleased(item);
    delete item;
    item = next;
  }
}

void xlsPainter::objectsChanged() {
  m_bObjectsDirty = true;
  if (m_rows.count() > 0 && m_cols.count() > 0 && !m_bZoomChanged) buildObjectItems();
}

uint64_t xlsPainter::layoutStamp() const {
  uint64_t h = 0;
  for (const rclist* l : {&m_rows, &m_cols}) {
    h = Mix(h, l->count());
    if (l->count() > 0) {
      h = Mix(h, l->at(0).index);
      h = Mix(h, l->at(l->count() - 1).index);
      if (l->getFrozenRecords() < l->count()) {
        h = Mix(h, l->at(l->getFrozenRecords()).index);
        h = Mix(h, l->at(l->getFrozenRecords()).startPx);
      }
    }
    h = Mix(h, l->getStartPx());
    h = Mix(h, l->getEndPx());
    h = Mix(h, l->getFrozenEndPx());
    h = Mix(h, l->getFrozenCount());
    h = Mix(h, l->isMirrored() ? 1 : 0);
  }
  h = Mix(h, m_nResX);
  h = Mix(h, m_nResY);
  h = Mix(h, m_bPanes ? 1 : 0);
  // An export leaves out objects the screen shows.
  h = Mix(h, KrIsExportDrawing() != 0 ? 1 : 0);
  return h;
}

bool xlsPainter::isRangeVisible(const xlsRange& range) const {
  if (m_rows.count() == 0 || m_cols.count() == 0) return false;
  // Frozen records come first, so the first and the last record bound
  // every laid index.
  const int64_t r0 = m_rows.at(0).index, r1 = m_rows.at(m_rows.count() - 1).index;
  const int64_t c0 = m_cols.at(0).index, c1 = m_cols.at(m_cols.count() - 1).index;
  const int64_t rowA = std::min(range.row1, range.row2), rowB = std::max(range.row1, range.row2);
  const int64_t colA = std::min(range.col1, range.col2), colB = std::max(range.col1, range.col2);
  return rowA - 1 <= std::max(r0, r1) && rowB + 1 >= std::min(r0, r1) &&
         colA - 1 <= std::max(c0, c1) && colB + 1 >= std::min(c0, c1);
}

bool xlsPainter::anyVisible(bool rows, int32_t first, int32_t last) const {
  const xlsRowColInfoList* info = m_pSheet == nullptr ? nullptr
                                  : rows              ? m_pSheet->getRowInfoList()
                                                      : m_pSheet->getColumnInfoList();
  if (info == nullptr) return false;
  first = std::max(first, 0);
  if (info->maxIndex > 0) last = std::min(last, info->maxIndex);
  if (last < first) return false;
  return info->positionOf(last + 1) > info->positionOf(first);
}

bool xlsPainter::isCollapsed(const xlsSheetObj* o, const KrRect& rect) const {
  if (o == nullptr || m_pSheet == nullptr || (rect.right > rect.left && rect.bottom > rect.top))
    return false;
  int32_t lastRow = 0, lastCol = 0;
  RangeEnd(m_pSheet, o, &lastRow, &lastCol);
  return (rect.right <= rect.left && !anyVisible(false, o->anchor.col1, lastCol)) ||
         (rect.bottom <= rect.top && !anyVisible(true, o->anchor.row1, lastRow));
}

bool xlsPainter::isObjectSelected(const xlsSheetObj* object) const {
  const xlsSheetWindow* w = windowOf();
  const xlsSelection* sel = w != nullptr ? w->peekSelection() : nullptr;
  return sel != nullptr && sel->getObjectCount() > 0 && sel->containsObject(object);
}

bool xlsPainter::showsOnLayout(const xlsSheetObj* o) const {
  if (o == nullptr || o->visible == 0) return false;
  // Objects kept out of prints are left out of printed pages and exports.
  if (o->printsWithSheet == 0 && (m_bPrintedPage || KrIsExportDrawing() != 0)) return false;
  int32_t lastRow = 0, lastCol = 0;
  RangeEnd(m_pSheet, o, &lastRow, &lastCol);
  const xlsRange range(std::min(o->anchor.row1, lastRow), std::min(o->anchor.col1, lastCol),
                       lastRow, lastCol);
  return isRangeVisible(range) || isObjectSelected(o);
}

bool xlsPainter::getAnchorRect(const xlsAnchor& a, KrRect* out, bool twips, bool rowsFrozen,
                               bool colsFrozen) {
  if (out == nullptr || m_pSheet == nullptr || m_pSheet->getRowInfoList() == nullptr ||
      m_pSheet->getColumnInfoList() == nullptr) {
    return false;
  }
  const PaneRecords kept = m_pane;
  if (m_bPanes) {
    // Indexes past the frozen part lie unscrolled after it in the frozen
    // frame, so an object reaching across keeps its size.
    m_pane.scrollingRows = !rowsFrozen;
    m_pane.scrollingCols = !colsFrozen;
  }
  const bool fraction = !twips;
  const int64_t left = columnPx(a.col1, a.dx1, fraction), top = rowPx(a.row1, a.dy1, fraction);
  const int64_t right = columnPx(a.col2, a.dx2, fraction), bottom = rowPx(a.row2, a.dy2, fraction);
  m_pane = kept;
  *out = KrRect(ClampToPx(left), ClampToPx(top), ClampToPx(right), ClampToPx(bottom));
  return true;
}

int32_t xlsPainter::getAnchorRect(int32_t row1, int16_t rowOff1, int32_t col1, int16_t colOff1, int32_t row2,
                                  int16_t rowOff2, int32_t col2, int16_t colOff2, KrRect* out, bool twips,
                                  bool rowsFrozen, bool colsFrozen) {
  if (out == nullptr) return 0;
  KrRect range;
  const int32_t answer = getRangeRect(row1, col1, row2, col2, &range, rowsFrozen, colsFrozen);
  xlsAnchor a;
  a.row1 = row1;
  a.dy1 = rowOff1;
  a.col1 = col1;
  a.dx1 = colOff1;
  a.row2 = row2;
  a.dy2 = rowOff2;
  a.col2 = col2;
  a.dx2 = colOff2;
  return getAnchorRect(a, out, twips, rowsFrozen, colsFrozen) ? answer : 0;
}

int32_t xlsPainter::getRangeExRect(const xlsRangeEx& r, KrRect* out, bool twips, bool rowsFrozen,
                                   bool colsFrozen) {
  return getAnchorRect(r.row1, r.dyTop, r.col1, r.dxLeft, r.row2, r.dyBottom, r.col2, r.dxRight, out, twips,
                       rowsFrozen, colsFrozen);
}

bool xlsPainter::hitTestAnchorRect(const KrRect& rect, xlsAnchor* out, bool twips, bool rowsFrozen,
                                   bool colsFrozen) {
  if (out == nullptr || m_pSheet == nullptr || m_pSheet->getRowInfoList() == nullptr ||
      m_pSheet->getColumnInfoList() == nullptr) {
    return false;
  }
  // The rectangle is left to right; the hit test takes the pixels a
  // right-to-left sheet shows.
  auto shown = [this](int32_t x) {
    return m_cols.isMirrored() ? ClampToPx(int64_t{m_cols.getStartPx()} + m_cols.getEndPx() - 1 - x) : x;
  };
  xlsRangeEx hit;
  if (!hitTestAnchor(&hit, shown(rect.left), rect.top, shown(rect.right), rect.bottom, twips,
                     m_bPanes && rowsFrozen, m_bPanes && colsFrozen)) {
    return false;
  }
  *out = hit.toAnchor();
  return true;
}

bool xlsPainter::fitRectToRange(KrRect* rect, const xlsRange& range) {
  if (rect == nullptr || m_rows.hasFrozen() || m_cols.hasFrozen()) return false;
  KrRect r;
  getRangeRect(range.row1, range.col1, range.row2, range.col2, &r, false, false);
  const KrRect before = *rect;
  rect->bottom = std::min(rect->bottom, r.bottom);
  rect->right = std::min(rect->right, r.right);
  const int32_t row1 = std::min(range.row1, range.row2), col1 = std::min(range.col1, range.col2);
  if (range.col2 != range.col1) {
    const int64_t end = int64_t{r.left} + (columnPx(col1 + 1, 0, false) - columnPx(col1, 0, false));
    if (end < rect->left) rect->left = ClampToPx(end);
  }
  if (range.row2 != range.row1) {
    const int64_t end = int64_t{r.top} + (rowPx(row1 + 1, 0, false) - rowPx(row1, 0, false));
    if (end < rect->top) rect->top = ClampToPx(end);
  }
  return rect->left != before.left || rect->top != before.top || rect->right != before.right ||
         rect->bottom != before.bottom;
}

bool xlsPainter::objectItemRect(xlsSheetObj* o, KrRect* out, bool* rowsFrozen, bool* colsFrozen) {
  const bool twips = o->ooxmlOffsets;
  const bool rf = m_bPanes && m_rows.hasFrozen() && o->anchor.row1 < m_rows.getFirstScrollIndex();
  const bool cf = m_bPanes && m_cols.hasFrozen() && o->anchor.col1 < m_cols.getFirstScrollIndex();
  *rowsFrozen = rf;
  *colsFrozen = cf;
  const xlsAnchor& a = o->anchor;
  if (o->anchorKind == 2 &&
      ((a.row1 == a.row2 && a.dy2 < a.dy1) || (a.col1 == a.col2 && a.dx2 < a.dx1))) {
    // Corners in one cell with their offsets the wrong way round: the
    // rectangle they span, put in order, gives the anchor back.
    KrRect raw;
    xlsAnchor fixed;
    if (getAnchorRect(a, &raw, twips, rf, cf)) {
      const KrRect ordered(std::min(raw.left, raw.right), std::min(raw.top, raw.bottom),
                           std::max(raw.left, raw.right), std::max(raw.top, raw.bottom));
      if (hitTestAnchorRect(ordered, &fixed, twips, rf, cf) &&
          (fixed.row1 != a.row1 || fixed.col1 != a.col1 || fixed.row2 != a.row2 ||
           fixed.col2 != a.col2 || fixed.dx1 != a.dx1 || fixed.dy1 != a.dy1 || fixed.dx2 != a.dx2 ||
           fixed.dy2 != a.dy2)) {
        o->anchor = fixed;
      }
    }
  }
  KrRect r;
  if (!getAnchorRect(o->anchor, &r, twips, rf, cf)) return false;
  if (o->anchorKind == 2) {
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    fitRectToRange(&r, xlsRange(o->anchor.row1, o->anchor.col1, o->anchor.row2, o->anchor.col2));
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
  } else {
    r.right = ClampToPx(int64_t{r.left} + rclist::twipsToPx(o->extWidth, m_nResX));
    r.bottom = ClampToPx(int64_t{r.top} + rclist::twipsToPx(o->extHeight, m_nResY));
  }
  // Lines (and objects kept out of prints) keep at least a pixel across,
  // picture frames excepted.
  if ((o->isLineShape() || o->printsWithSheet == 0) &&
      o->getShapeType() != xlsSheetObj::kPictureFrame) {
    if (r.right == r.left) r.right = r.left + 1;
    if (r.bottom == r.top) r.bottom = r.top + 1;
  }
  // A sliver whose rows (columns) are all hidden shows nothing.
  int32_t lastRow = 0, lastCol = 0;
  RangeEnd(m_pSheet, o, &lastRow, &lastCol);
  if (r.right - r.left < 2 && !anyVisible(false, o->anchor.col1, lastCol)) r.right = r.left;
  if (r.bottom - r.top < 2 && !anyVisible(true, o->anchor.row1, lastRow)) r.bottom = r.top;
  *out = r;
  return true;
}

void xlsPainter::buildObjectItems() {
  if (m_pSheet == nullptr || m_rows.count() == 0 || m_cols.count() == 0) return;
  // The old items by their objects (compared, never followed: an object
  // may be gone since).
  std::unordered_map<const xlsSheetObj*, xlsObjectItem*> oldItems;
  for (xlsObjectItem* item = m_pItems; item != nullptr;) {
    xlsObjectItem* next = item->next;
    item->next = nullptr;
    if (!oldItems.emplace(item->object, item).second) delete item;
    item = next;
  }
  m_pItems = nullptr;
  const xlsSheetObjList* list = m_pSheet->peekObjects();
  const bool anyObjects = list != nullptr && list->count() > 0;
  // The used extent starts from the cells (the view's, else the sheet's);
  // without objects there is nothing to add to them.
  int32_t usedRow = -1, usedCol = -1;
  if (!anyObjects) {
    usedRow = m_nUsedLastRow;
    usedCol = m_nUsedLastCol;
  } else if (m_pView != nullptr && m_pView->getSheet() == m_pSheet) {
    usedRow = m_pView->getUsedLastRow();
    usedCol = m_pView->getUsedLastCol();
  } else {
    xlsRange used;
    m_pSheet->getUsedRange(&used);
    usedRow = used.row2;
    usedCol = used.col2;
  }
  const KrRect area(m_cols.getStartPx(), m_rows.getStartPx(), m_cols.getEndPx(), m_rows.getEndPx());
  // Whether the scrolling part has been scrolled (its first record is not
  // the first index after the frozen part, or starts under it).
  auto scrolled = [](const rclist& l) {
    const int32_t f = l.getFrozenRecords();
    return l.hasFrozen() && f < l.count() &&
           (l.at(f).index > l.getFirstScrollIndex() || l.at(f).startPx < l.getFrozenEndPx());
  };
  const bool rowsScrolled = scrolled(m_rows), colsScrolled = scrolled(m_cols);
  for (int32_t i = list != nullptr ? list->count() - 1 : -1; i >= 0; --i) {
    xlsSheetObj* o = list->at(i);
    if (o == nullptr) continue;
    int32_t lastRow = 0, lastCol = 0;
    RangeEnd(m_pSheet, o, &lastRow, &lastCol);
    usedRow = std::max(usedRow, lastRow);
    usedCol = std::max(usedCol, lastCol);
    if (!showsOnLayout(o)) continue;
    KrRect rect;
    bool rf = false, cf = false;
    if (!objectItemRect(o, &rect, &rf, &cf)) continue;
    const KrRect bounds = o->getDecoratedBounds(rect);
    if (!Meets(bounds, area) && !isObjectSelected(o) && !m_bZoomChanged) continue;
    // The object's item from the old list, else a new one of its own.
    xlsObjectItem* item = nullptr;
    const auto kept = oldItems.find(o);
    if (kept != oldItems.end()) {
      item = kept->second;
      oldItems.erase(kept);
    }
    if (item == nullptr) item = o->createItem(rect);
    if (item == nullptr) continue;
    item->object = o;
    item->key = o->getId();
    item->rect = rect;
    item->rowsFrozen = rf;
    item->colsFrozen = cf;
    KrRect v(std::max(bounds.left, area.left), std::max(bounds.top, area.top),
             std::min(bounds.right, area.right), std::min(bounds.bottom, area.bottom));
    if (rowsScrolled) {
      if (rf) {
        v.bottom = std::min(v.bottom, m_rows.getFrozenEndPx());
      } else {
        v.top = std::max(v.top, m_rows.getFrozenEndPx());
      }
    }
    if (colsScrolled) {
      // The frozen end of the columns is kept left to right.
      if (cf) {
        v.right = std::min(v.right, m_cols.getFrozenEndPx());
      } else {
        v.left = std::max(v.left, m_cols.getFrozenEndPx());
      }
    }
    v.right = std::max(v.left, v.right);
    v.bottom = std::max(v.top, v.bottom);
    item->visible = v;
    item->next = m_pItems;
    m_pItems = item;
  }
  xlsObjectItem* left = nullptr;
  for (auto& entry : oldItems) {
    entry.second->next = left;
    left = entry.second;
  }
  releaseItems(left);
  // The used extent with the objects, within the lists' last indexes.
  if (const xlsRowColInfoList* rows = m_pSheet->getRowInfoList()) {
    if (rows->maxIndex > 0) usedRow = std::min(usedRow, rows->maxIndex);
  }
  if (const xlsRowColInfoList* cols = m_pSheet->getColumnInfoList()) {
    if (cols->maxIndex > 0) usedCol = std::min(usedCol, cols->maxIndex);
  }
  if (usedRow != m_nUsedLastRow || usedCol != m_nUsedLastCol) {
    m_nUsedLastRow = usedRow;
    m_nUsedLastCol = usedCol;
    if (m_pView != nullptr && m_pView->getSheet() == m_pSheet)
      m_pView->setUsedExtent(usedRow, usedCol);
  }
  // Items made outside a paint (the objects or the layout changed) ask the
  // view to paint again; a paint's own object pass draws them anyway.
  if (!m_bInObjectPass && m_pView != nullptr && m_pView->getSheet() == m_pSheet)
    m_pView->invalidate();
  m_nItemsLayout = layoutStamp();
  m_pItemsList = list;
  m_nItemsObjects = list != nullptr ? list->stamp() : 0;
  m_bItemsBuilt = true;
  if (!m_bZoomChanged) m_bObjectsDirty = false;
}

bool xlsPainter::itemsCurrent() const {
  return m_bItemsBuilt && !m_bZoomChanged && layoutStamp() == m_nItemsLayout;
}

void xlsPainter::prepareObjectItems() {
  const xlsSheetObjList* list = m_pSheet != nullptr ? m_pSheet->peekObjects() : nullptr;
  if (list != m_pItemsList || (list != nullptr ? list->stamp() : 0) != m_nItemsObjects ||
      layoutStamp() != m_nItemsLayout) {
    m_bObjectsDirty = true;
  }
  // After a zoom change the pass draws from the sheet's list and the items
  // are made once it is done.
  if (m_bZoomChanged) return;
  if (m_bObjectsDirty) {
    m_bInObjectPass = true;
    buildObjectItems();
    m_bInObjectPass = false;
  }
}

void xlsPainter::finishObjectPass() {
  if (!m_bZoomChanged) return;
  m_bZoomChanged = false;
  m_bObjectsDirty = true;
  m_bInObjectPass = true;
  buildObjectItems();
  m_bInObjectPass = false;
}
