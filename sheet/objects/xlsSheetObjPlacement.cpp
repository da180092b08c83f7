// A new drawing object gets its first place and size in a sheet view: it is
// anchored at a point and then dragged at its bottom-right handle, by the
// default size of its kind or as far as the user drew it. The drag's last
// step (the interactive edit's commit) turns the view rectangle back into
// the cell anchor.
#include <cmath>

#include "common/services/KrUnits.h"
#include "graphics/shape/KrShape.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "sheet/book/xlsSheetOperations.h"

namespace {

xlsPainter* PainterOf(xlsSheetView* item) { return item != nullptr ? item->getPainter() : nullptr; }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// The pixels of the whole grid in the painter's layout (rows and columns
// the sheet keeps).
bool GridRect(xlsPainter* painter, xlsSheet* sheet, KrRect* out) {
  const xlsRowColInfoList* rows = sheet->getRowInfoList();
  const xlsRowColInfoList* cols = sheet->getColumnInfoList();
  if (rows == nullptr || cols == nullptr) return false;
  return painter->getAnchorRect(0, 0, 0, 0, rows->maxIndex, 256, cols->maxIndex, 1024, out, false, false, false) != 0;
}

}  // namespace

KrRect xlsSheetObj::resizeRotated(const KrRect& rect, int32_t rotation, int32_t handle,
                                  int32_t width, int32_t height) {
  // Where the fixed point (opposite the handle) sits in the box, as a
  // fraction of its width and height.
  static const double kFixed[8][2] = {{1, 1},   {0, 1},   {1, 0},   {0, 0},
                                      {0.5, 1}, {1, 0.5}, {0, 0.5}, {0.5, 0}};
  if (handle < 0 || handle > 7) return rect;
  const double fx = kFixed[handle][0], fy = kFixed[handle][1];
  const double a = (rotation % 360) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double w0 = static_cast<double>(rect.right) - rect.left,
               h0 = static_cast<double>(rect.bottom) - rect.top;
  // The fixed point on the screen: the start box's centre plus the turned
  // offset from it.
  const double ox0 = fx * w0 - w0 / 2, oy0 = fy * h0 - h0 / 2;
  const double px = rect.left + w0 / 2 + ox0 * c - oy0 * s;
  const double py = rect.top + h0 / 2 + ox0 * s + oy0 * c;
  // The new box's centre that puts its own fixed point there.
  const double ox = fx * width - width / 2.0, oy = fy * height - height / 2.0;
  const double cx = px - (ox * c - oy * s), cy = py - (ox * s + oy * c);
  const int64_t left = std::llround(cx - width / 2.0), top = std::llround(cy - height / 2.0);
  return KrRect(Clamp32(left), Clamp32(top), Clamp32(left + width), Clamp32(top + height));
}

int32_t xlsSheetObj::placeNew(xlsSheetView* item, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w == 0 && h == 0) {
    int32_t twipsW = 1400, twipsH = 1400;
    if (isChart()) {
      twipsW = kNewChartWidth;
      twipsH = kNewChartHeight;
      x = KrGetScreenWidthPx() / 4;
      y = KrGetScreenHeightPx() / 4;
    } else {
      xlsGetDefaultShapeSize(getShapeType(), &twipsW, &twipsH);
    }
    const xlsPainter* painter = PainterOf(item);
    const int32_t zoom = painter != nullptr ? painter->getZoom() : 10000;
    w = KrLogToPixel(twipsW, painter != nullptr ? painter->getDpiX() : 96, zoom);
    h = KrLogToPixel(twipsH, painter != nullptr ? painter->getDpiY() : 96, zoom);
  }
  startPlacement(item, x, y);
  moveBy(item, w, h);
  geometryChanged = 1;
  return 1;
}

int32_t xlsSheetObj::startPlacement(xlsSheetView* item, int32_t x, int32_t y) {
  track.placing = 1;
  const int32_t kind = getObjectType();
  if ((kind == kKindButton || kind == kKindCheckBox) && name.isEmpty()) {
    KrString text(kind == kKindButton ? "Button " : "CheckBox ");
    text += KrString::number(static_cast<int32_t>(getId()));
    setName(text);
  }
  // Both corners at the point.
  if (xlsPainter* painter = PainterOf(item)) {
    xlsAnchor at;
    if (painter->anchorFromRect(KrRect(x, y, x, y), ooxmlOffsets, &at)) {
      anchor = at;
      anchorKind = 2;
    }
  }
  track.start = KrRect(x, y, x, y);
  track.rect = track.start;
  track.pointer = KrPoint(x, y);
  track.tracking = 0;
  track.handle = 3;
  return 0;
}

int32_t xlsSheetObj::placeByDrag(xlsSheetView* item, int32_t x, int32_t y) {
  KrRect bounds = track.start;
  if (xlsPainter* painter = PainterOf(item)) painter->objectRect(this, &bounds);
  const KrRect r = resizeRotated(bounds, getRotation(), 3, x, y);
  startPlacement(item, r.left, r.top);
  const int32_t dx = r.right - r.left, dy = r.bottom - r.top;
  endTracking(item, r.left + dx, r.top + dy, 0, 0, 1);
  if (dx == 0 && dy == 0) afterInsert(item);
  return 1;
}

int32_t xlsSheetObj::moveBy(xlsSheetView* item, int32_t dx, int32_t dy) {
  const bool placing = track.placing != 0;
  endTracking(item, Clamp32(int64_t{track.pointer.x} + dx), Clamp32(int64_t{track.pointer.y} + dy),
              0, 0, 1);
  if (dx == 0 && dy == 0) {
    // A new object without extent gets its kind's size.
    if (placing) afterInsert(item);
    return 1;
  }
  // An ink drawing does not take the selection.
  if (!isInk() && item != nullptr) {
    if (xlsSelection* selection = item->getSelection()) selection->selectObject(this);
  }
  return 1;
}

void xlsSheetObj::afterInsert(xlsSheetView* item) {
  xlsPainter* painter = PainterOf(item);
  if (painter == nullptr) return;
  KrRect at;
  if (!painter->objectRect(this, &at)) return;
  if (at.right - at.left < 1 && at.bottom - at.top < 1) {
    int32_t twipsW = 1400, twipsH = 1400;
    if (isChart()) {
      twipsW = kNewChartWidth;
      twipsH = kNewChartHeight;
    } else {
      xlsGetDefaultShapeSize(getShapeType(), &twipsW, &twipsH);
    }
    const int32_t w = std::max(1, KrLogToPixel(twipsW, painter->getDpiX(), painter->getZoom()));
    const int32_t h = std::max(1, KrLogToPixel(twipsH, painter->getDpiY(), painter->getZoom()));
    applyTrackedRectWith(painter, KrRect(at.left, at.top, Clamp32(int64_t{at.left} + w), Clamp32(int64_t{at.top} + h)), 1);
    track.start = track.rect = KrRect(at.left, at.top, Clamp32(int64_t{at.left} + w), Clamp32(int64_t{at.top} + h));
    geometryChanged = 1;
  }
  if (!isInk()) {
    if (xlsSelection* selection = item->getSelection()) selection->selectObject(this);
  }
}

void xlsSheetObj::applyTrackedRect(xlsSheetView* item, const KrRect& rect, int32_t repaint) {
  applyTrackedRectWith(PainterOf(item), rect, repaint);
}

void xlsSheetObj::applyTrackedRectWith(xlsPainter* painter, const KrRect& rect, int32_t repaint) {
  if (painter == nullptr || m_pSheet == nullptr) return;
  // A sheet whose objects are protected keeps them where they are (ink
  // drawings excepted).
  if (m_pSheet->isProtected(1) && !isInk()) return;
  const bool turnedH = rect.right < rect.left, turnedV = rect.bottom < rect.top;
  // At least a pixel each way.
  const int32_t l = std::min(rect.left, rect.right), t = std::min(rect.top, rect.bottom);
  KrRect box(l, t, std::max(std::max(rect.left, rect.right), Clamp32(int64_t{l} + 1)),
             std::max(std::max(rect.top, rect.bottom), Clamp32(int64_t{t} + 1)));
  // On the grid: pushed back inside the last column and row (the size
  // kept), its left and top edges not before the first ones.
  KrRect grid;
  if (GridRect(painter, m_pSheet, &grid)) {
    auto hold = [](int32_t* lo, int32_t* hi, int32_t first, int32_t last) {
      if (*hi > last) {
        *lo = Clamp32(int64_t{*lo} - (int64_t{*hi} - last));
        *hi = last;
      }
      if (*lo < first) {
        *lo = first;
        if (*hi <= *lo) *hi = Clamp32(int64_t{*lo} + 1);
      }
    };
    hold(&box.left, &box.right, grid.left, grid.right);
    hold(&box.top, &box.bottom, grid.top, grid.bottom);
  }
  xlsAnchor at;
  if (!painter->anchorFromRect(box, ooxmlOffsets, &at)) return;
  anchor = at;
  anchorKind = 2;
  // The size in twips at the painter's resolution.
  const int32_t zoom = painter->getZoom();
  extWidth = KrPixelToLog(Clamp32(int64_t{box.right} - box.left), painter->getDpiX(), zoom);
  extHeight = KrPixelToLog(Clamp32(int64_t{box.bottom} - box.top), painter->getDpiY(), zoom);
  setLogicalWidth(Clamp32(int64_t{box.right} - box.left), painter->getResX());
  setLogicalHeight(Clamp32(int64_t{box.bottom} - box.top), painter->getResY());
  // Dragged inside out: the flip on that axis turns over.
  if (turnedH || turnedV) {
    setFlips(isFlippedH() != turnedH, isFlippedV() != turnedV);
    if (m_pShape != nullptr) {
      m_pShape->m_bFlipH = isFlippedH() ? 1 : 0;
      m_pShape->m_bFlipV = isFlippedV() ? 1 : 0;
    }
  }
  imageCached = 0;
  if (repaint != 0) xlsNotifyObjectChanged(m_pSheet, this, 1, 0);
}

int32_t xlsChartFrame::startPlacement(xlsSheetView* item, int32_t x, int32_t y) {
  const int32_t answer = xlsSheetObj::startPlacement(item, x, y);
  // The new chart shows the cells selected in the view: every block of the
  // selection, one after the other.
  xlsSelection* selection = item != nullptr ? item->getSelection() : nullptr;
  const xlsRange* cells = selection != nullptr ? selection->getRangeAt(0) : nullptr;
  if (cells != nullptr) {
    sourceRange = *cells;
    moreRanges.clear();
    for (int32_t i = 1; i < selection->getRangeCount(); ++i) moreRanges.push_back(*selection->getRangeAt(i));
    hasSourceRange = 1;
    refresh();
  }
  return answer;
}
