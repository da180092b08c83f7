// The selection overlay of the screen painted last and the selection
// record the host reads from it: the drawn selection, its kind and size,
// and the handle points.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostSelectionInfo.h"
#include "sheet/frame/xlsSelectionOverlay.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

using O = xlsSelectionOverlay;
using S = KrSheetSelectionRecord;

// A range widened to every merged area it meets (until none is left out).
xlsRange WithMergedAreas(const xlsSheet* sheet, xlsRange r) {
  for (bool grown = true; grown;) {
    grown = false;
    for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
      const xlsRange* m = sheet->getMergedRangeAt(i);
      if (m == nullptr || m->row2 < r.row1 || m->row1 > r.row2 || m->col2 < r.col1 || m->col1 > r.col2) continue;
      if (r.contains(*m)) continue;
      r = xlsRange(std::min(r.row1, m->row1), std::min(r.col1, m->col1), std::max(r.row2, m->row2),
                   std::max(r.col2, m->col2));
      grown = true;
    }
  }
  return r;
}

KrRect Square(int32_t cx, int32_t cy, int32_t side) {
  return KrRect(cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side);
}

KrRect Intersect(const KrRect& a, const KrRect& b) {
  return KrRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
}

bool NonEmpty(const KrRect& r) { return r.right > r.left && r.bottom > r.top; }

KrRect BoxOf(const std::vector<KrRect>& parts) {
  KrRect box = parts.front();
  for (const KrRect& r : parts)
    box = KrRect(std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                 std::max(box.bottom, r.bottom));
  return box;
}

// The rows (columns) one band of a pane layout shows: the frozen ones, or
// those from the first scrolling index on; everything on an axis without a
// frozen part (its frozen band is empty).
bool BandOf(const rclist& list, bool frozen, int32_t* first, int32_t* last) {
  if (!list.hasFrozen()) {
    *first = 0, *last = INT32_MAX;
    return !frozen;
  }
  const int32_t scroll = list.getFirstScrollIndex();
  if (frozen) {
    *first = scroll - list.getFrozenCount(), *last = scroll - 1;
  } else {
    *first = scroll, *last = INT32_MAX;
  }
  return true;
}

// Where a range shows on the screen, cut to `clip`: one rectangle without
// frozen panes; with them one per pane that shows some of it, its frozen
// rows (columns) in the frozen pane and the rest in the scrolling one, each
// cut at its pane (what scrolled under the frozen part does not show). A
// pane's edge on the cells' edge reaches to the clip's (whole lines take
// their headings). The panes that show parts go to `panes` when asked.
std::vector<KrRect> ShownParts(xlsPainter* painter, const xlsRange& r, const KrRect& clip, const KrRect& cells,
                               std::vector<KrRect>* panes = nullptr) {
  std::vector<KrRect> parts;
  const rclist* rows = painter->layoutOf(true);
  const rclist* cols = painter->layoutOf(false);
  if (!painter->hasPaneLayout() || rows == nullptr || cols == nullptr || (!rows->hasFrozen() && !cols->hasFrozen())) {
    KrRect place;
    painter->getRangeRect(r.row1, r.col1, r.row2, r.col2, &place, true, true);
    // As the screen shows it (a right-to-left sheet mirrored).
    place = Intersect(painter->mirroredForSheet(place), clip);
    if (NonEmpty(place)) {
      parts.push_back(place);
      if (panes != nullptr) panes->push_back(clip);
    }
    return parts;
  }
  for (int32_t pane = 0; pane < 4; ++pane) {
    const bool frozenRows = pane < 2, frozenCols = pane == 0 || pane == 2;
    int32_t r1, r2, c1, c2;
    KrRect rect;
    if (!BandOf(*rows, frozenRows, &r1, &r2) || !BandOf(*cols, frozenCols, &c1, &c2) ||
        !painter->getPaneRect(pane, &rect))
      continue;
    const xlsRange part(std::max(r.row1, r1), std::max(r.col1, c1), std::min(r.row2, r2), std::min(r.col2, c2));
    if (part.row1 > part.row2 || part.col1 > part.col2) continue;
    if (rect.left <= cells.left) rect.left = std::min(rect.left, clip.left);
    if (rect.top <= cells.top) rect.top = std::min(rect.top, clip.top);
    if (rect.right >= cells.right) rect.right = std::max(rect.right, clip.right);
    if (rect.bottom >= cells.bottom) rect.bottom = std::max(rect.bottom, clip.bottom);
    rect = Intersect(rect, clip);
    KrRect place;
    painter->getRangeRect(part.row1, part.col1, part.row2, part.col2, &place, true, true);
    place = Intersect(painter->mirroredForSheet(place), rect);
    if (!NonEmpty(place)) continue;
    parts.push_back(place);
    if (panes != nullptr) panes->push_back(rect);
  }
  return parts;
}

// The pixels of the scrolling part a pane layout scrolled under the frozen
// part on one axis: the indexes from the first scrolling one to the first
// laid one, and what of that one hides (left to right).
int64_t HiddenUnderFrozen(const rclist& list) {
  const int32_t fr = list.getFrozenRecords();
  if (fr <= 0 || fr >= list.count()) return 0;
  const rcitem& first = list.at(fr);
  const int32_t start = list.isMirrored() ? list.getStartPx() + list.getEndPx() - first.endPx : first.startPx;
  int64_t before = 0;
  if (first.index > list.getFirstScrollIndex()) {
    int32_t span[2];
    list.getSpan(list.getFirstScrollIndex(), first.index - 1, span, false, true);
    before = int64_t{span[1]} - span[0];
  }
  return std::max<int64_t>(0, before + list.getFrozenEndPx() - start);
}

// What of an object the screen shows. On a layout with frozen panes an
// object that reaches from the frozen rows (columns) into the scrolling
// ones loses the span scrolled under the frozen part, and one in the
// scrolling part loses what hides under the frozen part; one wholly in the
// frozen part keeps its rectangle. False when the object has no place.
bool VisibleObjectRect(xlsPainter* painter, const xlsSheetObj* object, KrRect* out) {
  const rclist* rows = painter->layoutOf(true);
  const rclist* cols = painter->layoutOf(false);
  if (!painter->hasPaneLayout() || rows == nullptr || cols == nullptr || (!rows->hasFrozen() && !cols->hasFrozen()))
    return painter->objectRect(object, out);
  const int32_t far = 1 << 29;
  xlsPainter::ObjectPlacement place;
  if (!painter->placeObject(object, KrRect(-far, -far, far, far), 0, 0, &place)) return false;
  const bool rowsFrozen = place.pane < 2, colsFrozen = place.pane == 0 || place.pane == 2;
  // Left to right while the columns are cut.
  KrRect r = painter->mirroredForSheet(place.rect);
  auto cut = [](int32_t* lo, int32_t* hi, bool frozen, bool crosses, const rclist& list) {
    const int32_t end = list.getFrozenEndPx();
    if (frozen) {
      if (crosses) *hi = static_cast<int32_t>(std::max<int64_t>(end, *hi - HiddenUnderFrozen(list)));
    } else if (list.hasFrozen()) {
      *lo = std::max(*lo, end);
      *hi = std::max(*hi, *lo);
    }
  };
  cut(&r.top, &r.bottom, rowsFrozen, place.crossesRows, *rows);
  cut(&r.left, &r.right, colsFrozen, place.crossesCols, *cols);
  *out = painter->mirroredForSheet(r);
  return true;
}

// The box of a rectangle turned by `degrees` about its centre.
KrRect TurnedBox(const KrRect& r, int32_t degrees) {
  if (degrees % 360 == 0) return r;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), sn = std::sin(a);
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  const double xs[] = {double(r.left), double(r.right)}, ys[] = {double(r.top), double(r.bottom)};
  for (double x : xs) {
    for (double y : ys) {
      const double tx = cx + (x - cx) * c - (y - cy) * sn, ty = cy + (x - cx) * sn + (y - cy) * c;
      minX = std::min(minX, tx), maxX = std::max(maxX, tx);
      minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    }
  }
  return KrRect(static_cast<int32_t>(std::lround(minX)), static_cast<int32_t>(std::lround(minY)),
                static_cast<int32_t>(std::lround(maxX)), static_cast<int32_t>(std::lround(maxY)));
}

// Connector-like shapes (a straight connector and the elbow and curved
// ones) whose ordered rectangle is reported as turned.
bool TurnsItsBox(int32_t shapeType) { return shapeType == 20 || (shapeType >= 32 && shapeType <= 40); }

// The reference pointed at last stands just before the caret.
bool HoldsReference(xlsSheetController* controller, const CellEditState* edit) {
  const int32_t caret = controller->editor()->getSelectionEnd();
  return edit->referenceEnd > edit->referenceStart && caret == edit->referenceEnd &&
         controller->editor()->getSelectionStart() == caret;
}

// The controller's edit state while a formula takes references.
CellEditState* CapturingEdit(const xlsDocWindow* window) {
  xlsSheetController* controller = window != nullptr ? window->getController() : nullptr;
  if (controller == nullptr || !controller->isEditing()) return nullptr;
  CellEditState* edit = controller->editState();
  if (edit == nullptr || !edit->isFormulaText()) return nullptr;
  // Pointing again replaces the reference the caret stands after.
  if (HoldsReference(controller, edit)) return edit;
  return controller->mayInsertReference(true) ? edit : nullptr;
}

}  // namespace

int64_t xlsFrame::hostUnits(int32_t pixels, bool vertical) const {
  // Pixels as twips at the painter's resolution and zoom, then x 254 / 14,400.
  const int64_t dpi = vertical ? m_painter.getDpiY() : m_painter.getDpiX();
  const int64_t zoom = m_painter.getZoom();
  if (dpi <= 0 || zoom <= 0) return 0;
  const int64_t twips = int64_t{pixels} * 1440 * 10000 / (dpi * zoom);
  return twips * 254 / 14400;
}

void xlsSelectionOverlay::subtract(std::vector<KrRect>* region, const KrRect& cut) {
  if (!NonEmpty(cut)) return;
  std::vector<KrRect> out;
  out.reserve(region->size());
  for (const KrRect& r : *region) {
    if (!meets(r, cut)) {
      out.push_back(r);
      continue;
    }
    // Above, below, then left and right within the cut's band.
    if (r.top < cut.top) out.emplace_back(r.left, r.top, r.right, cut.top);
    if (cut.bottom < r.bottom) out.emplace_back(r.left, cut.bottom, r.right, r.bottom);
    const int32_t top = std::max(r.top, cut.top), bottom = std::min(r.bottom, cut.bottom);
    if (r.left < cut.left) out.emplace_back(r.left, top, cut.left, bottom);
    if (cut.right < r.right) out.emplace_back(cut.right, top, r.right, bottom);
  }
  region->swap(out);
}

void xlsSelectionOverlay::clipTo(std::vector<KrRect>* region, const KrRect& to) {
  std::vector<KrRect> out;
  for (const KrRect& r : *region) {
    const KrRect c = Intersect(r, to);
    if (NonEmpty(c)) out.push_back(c);
  }
  region->swap(out);
}

const xlsSelectionOverlay& xlsFrame::rebuildOverlay() {
  layOutOverlay();
  buildOverlayRegions();
  return *m_pOverlay;
}

void xlsFrame::buildOverlayRegions() {
  O& o = *m_pOverlay;
  xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  const rclist* rows = m_painter.layoutOf(true);
  const rclist* cols = m_painter.layoutOf(false);
  if (!o.laidOut || sheet == nullptr || selection == nullptr) return;
  // The selected drawing objects give their outlines.
  for (int32_t i = 0; i < selection->getObjectCount(); ++i) {
    KrRect at;
    if (selection->objectAt(i) != nullptr && VisibleObjectRect(&m_painter, selection->objectAt(i), &at))
      o.objects.push_back(at);
  }
  // Where each shown range lies (whole lines reach over their headings).
  KrRect reach = o.cells;
  std::vector<KrRect> places;
  // The panes that show the first shown range: its frames and fill are
  // cut to them.
  std::vector<KrRect> primaryPanes;
  for (int32_t i = 0; i < selection->getRangeCount(); ++i) {
    xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(i));
    const bool wholeRows = r.coversWholeRows(), wholeCols = r.coversWholeColumns();
    if (!wholeRows && !wholeCols) r = WithMergedAreas(sheet, r);
    KrRect clip = o.cells;
    if (wholeRows && o.rowHeadingRight > 0) clip.left = cols->getStartPx();
    if (wholeCols && o.columnHeadingBottom > 0) clip.top = rows->getStartPx();
    std::vector<KrRect> panes;
    const std::vector<KrRect> parts = ShownParts(&m_painter, r, clip, o.cells, &panes);
    if (parts.empty()) continue;
    if (primaryPanes.empty()) primaryPanes = panes;
    reach = KrRect(std::min(reach.left, clip.left), std::min(reach.top, clip.top), reach.right, reach.bottom);
    for (const KrRect& place : parts) {
      places.push_back(place);
      // The headings of the selected lines are marked.
      if (o.rowHeadingRight > 0 && !wholeCols)
        o.headerMarks.emplace_back(o.rowHeadingLeft, place.top, o.rowHeadingRight, place.bottom);
      if (o.columnHeadingBottom > 0 && !wholeRows)
        o.headerMarks.emplace_back(place.left, o.columnHeadingTop, place.right, o.columnHeadingBottom);
    }
  }
  if (places.empty()) return;
  // Bands around a rectangle: from `out` pixels before each edge to `in`
  // pixels after it.
  auto bands = [](std::vector<KrRect>* region, const KrRect& r, int32_t out, int32_t in) {
    region->emplace_back(r.left - out, r.top - out, r.right + out, r.top + in);
    region->emplace_back(r.left - out, r.bottom - out, r.right + out, r.bottom + in);
    region->emplace_back(r.left - out, r.top - out, r.left + in, r.bottom + out);
    region->emplace_back(r.right - out, r.top - out, r.right + in, r.bottom + out);
  };
  if (o.handles) {
    const KrRect& s = o.selection;
    bands(&o.outerFrame, s, 3, 2);
    bands(&o.innerFrame, s, 2, 1);
    if (o.activeVisible) {
      bands(&o.activeOuter, o.active, 3, 2);
      bands(&o.activeInner, o.active, 2, 1);
    }
    o.selectionFill.emplace_back(s.left + 1, s.top + 1, s.right - 1, s.bottom - 1);
  } else {
    // Several ranges: only their fill.
    o.selectionFill = places;
  }
  for (std::vector<KrRect>* region : {&o.outerFrame, &o.innerFrame, &o.activeOuter, &o.activeInner, &o.selectionFill}) {
    if (!o.handles || !m_painter.hasPaneLayout() || primaryPanes.empty()) {
      O::clipTo(region, reach);
      continue;
    }
    // Split between the frozen and the scrolling panes: each pane keeps
    // what of the region lies in it.
    std::vector<KrRect> split;
    for (const KrRect& pane : primaryPanes) {
      std::vector<KrRect> piece = *region;
      O::clipTo(&piece, Intersect(pane, reach));
      split.insert(split.end(), piece.begin(), piece.end());
    }
    *region = split;
  }
  // The fill handle of whole rows or columns, at the end of the lines in
  // their headings (following the row-height guide while it shows).
  const bool capturing = isCapturingReference();
  if (o.handles && (o.wholeRows || o.wholeColumns) && !sheet->isProtected() && !capturing) {
    const int32_t back = O::kFillHandleHalf - O::kFrameGap / 2;
    if (o.wholeColumns && o.columnHeadingBottom > 0) {
      o.fillHandle = Square(o.selection.right - back, (o.columnHeadingTop + o.columnHeadingBottom) / 2, O::kFillHandleSize);
      o.hasFillHandle = true;
    } else if (o.wholeRows && o.rowHeadingRight > 0) {
      const int32_t edge = m_nResizeMode == 2 ? m_nResizeGuide : o.selection.bottom;
      o.fillHandle = Square((o.rowHeadingLeft + o.rowHeadingRight) / 2, edge - back, O::kFillHandleSize);
      o.hasFillHandle = true;
    }
  }
  // The active cell stays unshaded: one pixel in on the sides it shares
  // with the selection's edge.
  if (o.activeVisible) {
    KrRect a = o.active;
    if (a.left == o.selection.left) ++a.left;
    if (a.top == o.selection.top) ++a.top;
    if (a.right == o.selection.right) --a.right;
    if (a.bottom == o.selection.bottom) --a.bottom;
    O::subtract(&o.selectionFill, a);
    O::subtract(&o.innerFrame, a);
  }
  // Drawing objects lie over the overlay.
  if (const xlsSheetObjList* list = sheet->peekObjects()) {
    for (int32_t i = 0; i < list->count(); ++i) {
      const xlsSheetObj* object = list->at(i);
      KrRect at;
      if (object == nullptr || object->visible == 0 || !VisibleObjectRect(&m_painter, object, &at) ||
          !O::meets(at, o.cells))
        continue;
      for (std::vector<KrRect>* region :
           {&o.outerFrame, &o.innerFrame, &o.activeOuter, &o.activeInner, &o.selectionFill})
        O::subtract(region, at);
    }
  }
}

void xlsFrame::layOutOverlay() {
  O& o = *m_pOverlay;
  o = O();
  xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  const rclist* rows = m_painter.layoutOf(true);
  const rclist* cols = m_painter.layoutOf(false);
  if (sheet == nullptr || selection == nullptr || rows == nullptr || cols == nullptr || rows->count() == 0 ||
      cols->count() == 0 || m_pPaintedSheet != sheet)
    return;
  o.laidOut = true;
  KrRect heading;
  if (m_painter.getRowHeadingRect(&heading) && NonEmpty(heading))
    o.rowHeadingLeft = heading.left, o.rowHeadingRight = heading.right;
  if (m_painter.getColumnHeadingRect(&heading) && NonEmpty(heading))
    o.columnHeadingTop = heading.top, o.columnHeadingBottom = heading.bottom;
  o.cells = KrRect(std::max(cols->getStartPx(), o.rowHeadingRight), std::max(rows->getStartPx(), o.columnHeadingBottom),
                   cols->getEndPx(), rows->getEndPx());
  // The active cell (its merged area).
  const xlsCellPosition a = selection->getActiveCell();
  xlsRange active(a.row, a.col, a.row, a.col);
  if (const xlsRange* merged = sheet->getMergedRange(a.row, a.col)) active = *merged;
  const std::vector<KrRect> activeParts = ShownParts(&m_painter, active, o.cells, o.cells);
  o.activeVisible = !activeParts.empty();
  if (o.activeVisible) o.active = BoxOf(activeParts);
  // The ranges: each widened over its merged areas and placed.
  bool first = true;
  for (int32_t i = 0; i < selection->getRangeCount(); ++i) {
    xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(i));
    if (!r.coversWholeRows() && !r.coversWholeColumns()) r = WithMergedAreas(sheet, r);
    // Whole rows start at the row headings, whole columns at the column
    // headings; other ranges keep to the cell area.
    KrRect clip = o.cells;
    if (r.coversWholeRows() && o.rowHeadingRight > 0) clip.left = cols->getStartPx();
    if (r.coversWholeColumns() && o.columnHeadingBottom > 0) clip.top = rows->getStartPx();
    const std::vector<KrRect> parts = ShownParts(&m_painter, r, clip, o.cells);
    if (parts.empty()) continue;
    const KrRect place = BoxOf(parts);
    if (first) {
      o.selection = place;
      o.selectionUnion = r;
      first = false;
    } else {
      o.selection = KrRect(std::min(o.selection.left, place.left), std::min(o.selection.top, place.top),
                           std::max(o.selection.right, place.right), std::max(o.selection.bottom, place.bottom));
      o.selectionUnion = xlsRange(std::min(o.selectionUnion.row1, r.row1), std::min(o.selectionUnion.col1, r.col1),
                                  std::max(o.selectionUnion.row2, r.row2), std::max(o.selectionUnion.col2, r.col2));
    }
  }
  o.hasSelection = !first;
  if (selection->getRangeCount() != 1 || !o.hasSelection) return;
  o.handles = true;
  const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(0));
  o.wholeRows = r.coversWholeRows() && !r.coversWholeColumns();
  o.wholeColumns = r.coversWholeColumns() && !r.coversWholeRows();
  if (sheet->isProtected() || r.coversWholeRows() || r.coversWholeColumns()) return;
  // The corner handles: outside the selection at its end and start
  // corners, each only while its corner cell shows.
  const std::vector<KrRect> endParts = ShownParts(
      &m_painter, xlsRange(o.selectionUnion.row2, o.selectionUnion.col2, o.selectionUnion.row2, o.selectionUnion.col2),
      o.cells, o.cells);
  const std::vector<KrRect> startParts = ShownParts(
      &m_painter, xlsRange(o.selectionUnion.row1, o.selectionUnion.col1, o.selectionUnion.row1, o.selectionUnion.col1),
      o.cells, o.cells);
  const KrRect endCell = endParts.empty() ? KrRect(0, 0, 0, 0) : BoxOf(endParts);
  const KrRect startCell = startParts.empty() ? KrRect(0, 0, 0, 0) : BoxOf(startParts);
  const bool mirrored = cols->isMirrored();
  const int32_t endX = mirrored ? o.selection.left : o.selection.right;
  const int32_t startX = mirrored ? o.selection.right : o.selection.left;
  const int32_t out = mirrored ? -O::kCornerHandleHalf : O::kCornerHandleHalf;
  if (NonEmpty(endCell) && O::meets(Square(endX, o.selection.bottom, O::kCornerProbe), endCell)) {
    o.hasEndHandle = true;
    o.endHandle = Square(endX + out, o.selection.bottom + O::kCornerHandleHalf, O::kCornerHandleSize);
  }
  if ((o.selectionUnion.row1 != 0 || o.selectionUnion.col1 != 0) && NonEmpty(startCell) &&
      O::meets(Square(startX, o.selection.top, O::kCornerProbe), startCell)) {
    o.hasStartHandle = true;
    o.startHandle = Square(startX - out, o.selection.top - O::kCornerHandleHalf, O::kCornerHandleSize);
  }
}

void xlsFrame::objectInfo(const xlsSheetObj* object, bool append) {
  using R = KrSheetObjectRecord;
  R r;
  std::memset(&r, 0, sizeof r);
  const xlsSheet* sheet = getCurrentSheet();
  KrRect place;
  if (object != nullptr && sheet != nullptr && m_painter.objectRect(object, &place)) {
    const int32_t rotation = ((object->getRotation() % 360) + 360) % 360;
    const bool line = object->isLineShape();
    const bool member = object->getParent() != nullptr;
    if (member)
      r.kind = R::kGroupMember;
    else if (object->isChart())
      r.kind = R::kChart;
    else if (line)
      r.kind = R::kLine;
    else if (object->control.kind != 0)
      r.kind = R::kControl;
    else if (object->getShapeType() == 206)
      r.kind = object->hasText != 0 ? R::kType206Text : R::kType206Empty;
    else
      r.kind = R::kShape;
    if (line) {
      // The end points, turned about the centre and swapped by the flips.
      double x1 = place.left, y1 = place.top, x2 = place.right, y2 = place.bottom;
      if (object->isFlippedH()) std::swap(x1, x2);
      if (object->isFlippedV()) std::swap(y1, y2);
      if (rotation != 0) {
        const double cx = (place.left + place.right) / 2.0, cy = (place.top + place.bottom) / 2.0;
        const double a = rotation * 3.14159265358979323846 / 180.0, c = std::cos(a), sn = std::sin(a);
        auto turn = [&](double* x, double* y) {
          const double dx = *x - cx, dy = *y - cy;
          *x = cx + dx * c - dy * sn;
          *y = cy + dx * sn + dy * c;
        };
        turn(&x1, &y1);
        turn(&x2, &y2);
      }
      r.left = static_cast<int32_t>(std::lround(x1)), r.top = static_cast<int32_t>(std::lround(y1));
      r.right = static_cast<int32_t>(std::lround(x2)), r.bottom = static_cast<int32_t>(std::lround(y2));
    } else {
      KrRect shown = place;
      if (!VisibleObjectRect(&m_painter, object, &shown)) shown = place;
      r.left = shown.left, r.top = shown.top, r.right = shown.right, r.bottom = shown.bottom;
    }
    r.rotation = rotation;
    r.totalRotation = rotation;
    r.flip = (object->isFlippedH() ? 1 : 0) | (object->isFlippedV() ? 2 : 0);
    KrRect ordered(std::min(place.left, place.right), std::min(place.top, place.bottom),
                   std::max(place.left, place.right), std::max(place.top, place.bottom));
    if (TurnsItsBox(object->getShapeType())) ordered = TurnedBox(ordered, rotation);
    r.minX = ordered.left, r.minY = ordered.top, r.maxX = ordered.right, r.maxY = ordered.bottom;
    r.width = static_cast<int32_t>(hostUnits(place.right - place.left, false));
    r.height = static_cast<int32_t>(hostUnits(place.bottom - place.top, true));
    KrRect cell;
    m_painter.getRangeRect(object->anchor.row1, object->anchor.col1, object->anchor.row1, object->anchor.col1, &cell,
                           true, true);
    r.offsetX = static_cast<int32_t>(hostUnits(place.left - cell.left, false));
    r.offsetY = static_cast<int32_t>(hostUnits(place.top - cell.top, true));
    r.editable = object->isChart() || member || sheet->isProtected() ? 0 : 1;
    r.valid = 1;
    // The anchor cells of a single object not being dragged, where they
    // start on the screen (those out of sight are left out).
    if (!append && !member && object->shape() != nullptr && m_pObjectGesture == nullptr) {
      const xlsSelectionOverlay& o = *m_pOverlay;
      m_anchorPoints.clear();
      auto add = [&](int32_t row, int32_t col) {
        KrRect at;
        m_painter.getRangeRect(row, col, row, col, &at, true, true);
        const int32_t x = m_painter.layoutOf(false)->isMirrored() ? at.right : at.left;
        // A cell's corner is the grid line before it, a pixel before the
        // cell area for the first one in sight.
        if (x >= o.cells.left - 1 && x <= o.cells.right && at.top >= o.cells.top - 1 && at.top <= o.cells.bottom)
          m_anchorPoints.push_back(KrPoint{x, at.top});
      };
      add(object->anchor.row1, object->anchor.col1);
      if (object->anchorKind == 2 && (object->anchor.row2 != object->anchor.row1 || object->anchor.col2 != object->anchor.col1))
        add(object->anchor.row2, object->anchor.col2);
      m_nAnchorPoints = static_cast<int32_t>(m_anchorPoints.size());
    }
  }
  if (!append) {
    m_objectRecord = r;
    m_nObjectRecords = 1;
    return;
  }
  if (static_cast<int32_t>(m_objectRecords.size()) >= R::kMaxObjects) return;
  m_objectRecords.push_back(r);
  m_nObjectRecords = static_cast<int32_t>(m_objectRecords.size());
}

void xlsFrame::placementInfo(const xlsSheetObj* object, const KrRect& box) {
  using R = KrSheetObjectRecord;
  R& r = m_objectRecord;
  std::memset(&r, 0, sizeof r);
  m_nObjectRecords = 1;
  if (object == nullptr) return;
  r.left = std::min(box.left, box.right), r.right = std::max(box.left, box.right);
  r.top = std::min(box.top, box.bottom), r.bottom = std::max(box.top, box.bottom);
  r.minX = r.left, r.minY = r.top, r.maxX = r.right, r.maxY = r.bottom;
  r.rotation = r.totalRotation = ((object->getRotation() % 360) + 360) % 360;
  r.flip = (object->isFlippedH() ? 1 : 0) | (object->isFlippedV() ? 2 : 0);
  r.width = static_cast<int32_t>(hostUnits(r.right - r.left, false));
  r.height = static_cast<int32_t>(hostUnits(r.bottom - r.top, true));
  r.kind = R::kGroupMember;
  const xlsSheet* sheet = getCurrentSheet();
  r.editable = sheet != nullptr && sheet->isProtected() ? 0 : 1;
  r.valid = 1;
}

bool xlsFrame::isCapturingReference() const { return CapturingEdit(m_pDocWindow.get()) != nullptr; }

bool xlsFrame::hasActiveReference() const {
  const CellEditState* edit = CapturingEdit(m_pDocWindow.get());
  return edit != nullptr && HoldsReference(m_pDocWindow->getController(), edit);
}

const KrSheetSelectionRecord& xlsFrame::publishSelection() {
  S& s = *m_pSelectionRecord;
  std::memset(&s, 0, sizeof s);
  std::memset(&m_objectRecord, 0, sizeof m_objectRecord);
  m_objectRecords.clear();
  m_nObjectRecords = 0;
  m_anchorPoints.clear();
  m_nAnchorPoints = -1;
  const O& o = rebuildOverlay();
  CellEditState* capture = CapturingEdit(m_pDocWindow.get());
  // The cell edit's state byte in bits 24-27 (and its one-shot mark, spent
  // once published).
  auto editBits = [](CellEditState* edit) {
    if (edit == nullptr) return 0;
    int32_t bits = (int32_t{edit->flagA} << S::kEditStateShift) & S::kEditStateMask;
    if (edit->flagB != 0) bits |= S::kEditOneShot;
    edit->flagB = 0;
    return bits;
  };
  int32_t flags = 0;
  if (capture == nullptr) {
    // The first publish after the formula stopped taking references says so.
    if (m_bWasCapturing != 0) {
      xlsSheetController* controller = m_pDocWindow != nullptr ? m_pDocWindow->getController() : nullptr;
      flags = S::kLeftCapture | editBits(controller != nullptr ? controller->editState() : nullptr);
    }
    m_bWasCapturing = 0;
  } else {
    m_bWasCapturing = 1;
  }
  // Selected drawing objects: their records, and no cell handles.
  const xlsSelection* picked = getSelection();
  if (o.laidOut && picked != nullptr && picked->getObjectCount() > 0) {
    // New objects being placed are published as their box.
    KrRect placing;
    bool anyPlacing = false;
    for (int32_t i = 0; i < picked->getObjectCount(); ++i) {
      const xlsSheetObj* each = picked->objectAt(i);
      KrRect at;
      if (each == nullptr || each->track.placing == 0 || !m_painter.objectRect(each, &at)) continue;
      if (each->track.tracking != 0) at = each->track.rect;
      placing = anyPlacing ? KrRect(std::min(placing.left, at.left), std::min(placing.top, at.top),
                                    std::max(placing.right, at.right), std::max(placing.bottom, at.bottom))
                           : at;
      anyPlacing = true;
    }
    if (anyPlacing) {
      placementInfo(picked->objectAt(0), placing);
    } else if (picked->getObjectCount() == 1) {
      objectInfo(picked->objectAt(0), false);
    } else {
      for (int32_t i = 0; i < picked->getObjectCount(); ++i) objectInfo(picked->objectAt(i), true);
    }
    s.kind = S::kNothing | flags;
    s.pointCount = 0;
    int32_t* p = s.points[s.pointCount++];
    p[0] = o.rowHeadingRight + 1, p[1] = o.columnHeadingBottom + 1, p[2] = S::kCorner;
    return s;
  }
  auto addPoint = [&s](int32_t x, int32_t y, int32_t type) {
    if (s.pointCount >= S::kMaxPoints) return;
    int32_t* p = s.points[s.pointCount++];
    p[0] = x, p[1] = y, p[2] = type;
  };
  const xlsSelection* selection = getSelection();
  const xlsSheet* sheet = getCurrentSheet();
  if (capture != nullptr && o.laidOut && !o.hasSelection && selection != nullptr && selection->getRangeCount() > 0) {
    // A reference pointed at off the screen still shows where it lies.
    const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(0));
    KrRect place;
    m_painter.getRangeRect(r.row1, r.col1, r.row2, r.col2, &place, true, true);
    place = m_painter.mirroredForSheet(place);
    s.kind = S::kCells;
    s.left = place.left, s.top = place.top, s.right = place.right, s.bottom = place.bottom;
    s.width = static_cast<int32_t>(hostUnits(s.right - s.left, false));
    s.height = static_cast<int32_t>(hostUnits(s.bottom - s.top, true));
  } else if (o.laidOut && o.hasSelection && selection != nullptr && sheet != nullptr) {
    const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(0));
    const bool single = selection->getRangeCount() == 1;
    if (single && r.coversWholeRows() && r.coversWholeColumns()) {
      s.kind = S::kNothing;
    } else if (single && (o.wholeRows || o.wholeColumns)) {
      s.kind = o.wholeRows ? S::kWholeRows : S::kWholeColumns;
      s.left = o.selection.left, s.top = o.selection.top, s.right = o.selection.right, s.bottom = o.selection.bottom;
      // One handle in the headings, at the far edge of the lines.
      bool allHidden = true;
      if (o.wholeColumns) {
        for (int32_t c = r.col1; c <= r.col2 && allHidden; ++c) allHidden = sheet->isColumnHidden(c);
        if (o.selection.bottom > o.selection.top)
          addPoint(o.selection.right - O::kFillHandleHalf + O::kFrameGap / 2, (o.columnHeadingTop + o.columnHeadingBottom) / 2,
                   allHidden ? S::kHeaderHandleHidden : S::kHeaderHandle);
      } else {
        for (int32_t row = r.row1; row <= r.row2 && allHidden; ++row) allHidden = sheet->isRowHidden(row);
        if (o.selection.right > o.selection.left)
          addPoint((o.rowHeadingLeft + o.rowHeadingRight) / 2, o.selection.bottom - O::kFillHandleHalf + O::kFrameGap / 2,
                   allHidden ? S::kHeaderHandleHidden : S::kHeaderHandle);
      }
      // The guide of a line being resized: a column edge (mode 1) at its x
      // in place of the selection's right, a row edge (mode 2) at its y in
      // place of the bottom. The host hears either as mode 2.
      if (o.wholeColumns && m_nResizeMode == 1) {
        s.resizeMode = 2;
        s.guide[0] = o.selection.left, s.guide[1] = o.selection.top, s.guide[2] = m_nResizeGuide;
        s.guide[3] = o.selection.bottom;
      } else if (o.wholeRows && m_nResizeMode == 2) {
        s.resizeMode = 2;
        s.guide[0] = o.selection.left, s.guide[1] = o.selection.top, s.guide[2] = o.selection.right;
        s.guide[3] = m_nResizeGuide;
      }
    } else {
      s.kind = S::kCells;
      s.left = o.selection.left, s.top = o.selection.top, s.right = o.selection.right, s.bottom = o.selection.bottom;
      auto centre = [](const KrRect& h, int32_t* x, int32_t* y) {
        *x = (h.left + h.right) / 2;
        *y = (h.top + h.bottom) / 2;
      };
      int32_t x = 0, y = 0;
      if (o.hasEndHandle) {
        centre(o.endHandle, &x, &y);
        addPoint(x, y, m_bFillMode != 0 ? S::kEndHandleFill : S::kEndHandle);
      }
      // While a formula takes references only the end handle shows.
      if (o.hasStartHandle && m_bFillMode == 0 && capture == nullptr) {
        centre(o.startHandle, &x, &y);
        addPoint(x, y, S::kStartHandle);
      }
    }
    if (s.kind != S::kNothing) {
      s.width = static_cast<int32_t>(hostUnits(s.right - s.left, false));
      s.height = static_cast<int32_t>(hostUnits(s.bottom - s.top, true));
    }
  }
  if (capture != nullptr && s.kind == S::kCells && hasActiveReference())
    flags |= S::kActiveReference | editBits(capture);
  s.kind |= flags;
  if (o.laidOut) addPoint(o.rowHeadingRight + 1, o.columnHeadingBottom + 1, S::kCorner);
  return s;
}
