// Where the drawing objects of a sheet stand on a view with frozen panes and
// what they are cut at, the shadows of chart frames, and the bounds of
// turned objects that their selection frames follow.
//
// An object belongs to the pane its anchor starts in: per axis, the frozen
// part when its first row (column) lies before the first scrolling one, and
// it is placed in that pane's frame. One that stays inside its pane is cut
// at the pane. One that reaches past the frozen end keeps its size and is
// drawn once, over every pane it reaches: what it is cut at is the rows
// band and the columns band of the cell area. On a full paint both bands
// are the whole cell area (kept to the object's own side of a boundary it
// does not cross); when only the parts a scroll exposed are painted, the
// rows band keeps to the frozen columns (a shift across) and the columns
// band to the frozen rows (a shift down), and the object is cut at their
// union.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/fills/KrRegion.h"
#include "sheet/paint/xlsFillDrawing.h"
#include "sheet/paint/xlsFrameObjectB.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

bool IsEmpty(const KrRect& r) { return r.right <= r.left || r.bottom <= r.top; }

KrRect Intersect(const KrRect& a, const KrRect& b) {
  return KrRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
}

// A shadow offset (twips, either way) in pixels.
int32_t SignedTwipsToPx(int32_t twips, int32_t resolution) {
  const int64_t px = rclist::twipsToPx(twips < 0 ? -int64_t{twips} : int64_t{twips}, resolution);
  return static_cast<int32_t>(twips < 0 ? -px : px);
}

}  // namespace

KrRect xlsPainter::ObjectPlacement::box() const {
  KrRect out(0, 0, 0, 0);
  bool any = false;
  for (int32_t i = 0; i < std::min(bandCount, 2); ++i) {
    const KrRect& b = bands[i];
    if (IsEmpty(b)) continue;
    if (!any) {
      out = b;
      any = true;
      continue;
    }
    out = KrRect(std::min(out.left, b.left), std::min(out.top, b.top), std::max(out.right, b.right),
                 std::max(out.bottom, b.bottom));
  }
  return out;
}

bool xlsPainter::placeObject(const xlsSheetObj* object, const KrRect& clip, int32_t shiftX, int32_t shiftY,
                             ObjectPlacement* out) {
  if (object == nullptr || out == nullptr || !m_bPanes || m_pSheet == nullptr) return false;
  // The object's item when the items belong to this layout.
  if (const xlsObjectItem* item = itemsCurrent() ? findItemByObject(object) : nullptr) {
    return placeObject(item->rect, item->rowsFrozen, item->colsFrozen, clip, shiftX, shiftY, out);
  }
  const bool rowsFrozen = m_rows.hasFrozen() && object->anchor.row1 < m_rows.getFirstScrollIndex();
  const bool colsFrozen = m_cols.hasFrozen() && object->anchor.col1 < m_cols.getFirstScrollIndex();
  PaneRecords records;
  if (!paneRecords((rowsFrozen ? 0 : 2) + (colsFrozen ? 0 : 1), &records)) return false;
  const PaneRecords kept = m_pane;
  m_pane = records;
  KrRect rect;
  const bool placed = objectRect(object, &rect);
  m_pane = kept;
  // objectRect answers the rectangle as the sheet shows it.
  return placed && placeObject(mirroredForSheet(rect), rowsFrozen, colsFrozen, clip, shiftX, shiftY, out);
}

KrRect xlsPainter::mirroredForSheet(const KrRect& r) const {
  if (!m_cols.isMirrored()) return r;
  const int32_t both = m_cols.getStartPx() + m_cols.getEndPx();
  return KrRect(both - r.right, r.top, both - r.left, r.bottom);
}

bool xlsPainter::placeObject(const KrRect& placed, bool rowsFrozen, bool colsFrozen, const KrRect& clip,
                             int32_t shiftX, int32_t shiftY, ObjectPlacement* out) {
  if (out == nullptr || !m_bPanes) return false;
  ObjectPlacement place;
  place.pane = (rowsFrozen ? 0 : 2) + (colsFrozen ? 0 : 1);
  KrRect pane;
  if (!getPaneRect(place.pane, &pane)) return false;
  place.rect = mirroredForSheet(placed);
  const KrRect& r = place.rect;
  place.crossesRows = rowsFrozen && r.bottom > pane.bottom;
  place.crossesCols = colsFrozen && (m_cols.isMirrored() ? r.left < pane.left : r.right > pane.right);

  const int32_t cellLeft = m_cols.getStartPx(), cellRight = m_cols.getEndPx();
  const int32_t cellTop = m_rows.getStartPx(), cellBottom = m_rows.getEndPx();
  // The object's own side of each boundary it does not cross.
  const KrRect own(place.crossesCols ? cellLeft : pane.left, place.crossesRows ? cellTop : pane.top,
                   place.crossesCols ? cellRight : pane.right, place.crossesRows ? cellBottom : pane.bottom);
  if (!place.crossesRows && !place.crossesCols) {
    place.bandCount = 1;
    place.bands[0] = Intersect(own, clip);
    *out = place;
    return true;
  }
  KrRect rowsBand = own, colsBand = own;
  if (shiftX != 0) {
    // The frozen columns, left to right or at the right edge when mirrored.
    const int32_t frozenEnd = m_cols.getFrozenEndPx();
    const KrRect frozen = m_cols.isMirrored() ? KrRect(cellLeft + cellRight - frozenEnd, cellTop, cellRight, cellBottom)
                                              : KrRect(cellLeft, cellTop, frozenEnd, cellBottom);
    rowsBand = Intersect(rowsBand, frozen);
  }
  if (shiftY != 0) colsBand = Intersect(colsBand, KrRect(cellLeft, cellTop, cellRight, m_rows.getFrozenEndPx()));
  rowsBand = Intersect(rowsBand, clip);
  colsBand = Intersect(colsBand, clip);
  // One band holding the other (a single shift, or none) is the clip alone.
  auto holds = [](const KrRect& a, const KrRect& b) {
    return IsEmpty(b) || (a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom);
  };
  if (holds(rowsBand, colsBand) || holds(colsBand, rowsBand)) {
    place.bandCount = 1;
    place.bands[0] = holds(rowsBand, colsBand) ? rowsBand : colsBand;
  } else {
    place.bandCount = 2;
    place.bands[0] = rowsBand;
    place.bands[1] = colsBand;
  }
  *out = place;
  return true;
}

void xlsPainter::withObjectClip(KrPainter* painter, const ObjectPlacement& place, const std::function<void()>& draw) {
  const KrRect box = place.box();
  if (painter == nullptr || IsEmpty(box)) return;
  const KrRect kept = painter->getClipRect();
  painter->setClipRect(&box);
  if (place.bandCount < 2) {
    draw();
  } else {
    KrRegion region(painter->m_nWidth, painter->m_nHeight);
    for (int32_t i = 0; i < 2; ++i) {
      const KrRect& b = place.bands[i];
      region.addRect(b.left, b.top, b.right, b.bottom, KrRegion::kUnion);
    }
    KrRegion* previous = painter->setClipRegion(&region);
    draw();
    painter->setClipRegion(previous);
    if (previous == nullptr) painter->resetClipRegion();
  }
  painter->setClipRect(kept.isNull() ? nullptr : &kept);
}

void xlsPainter::ShadowSpread(int32_t widthPx, int32_t zoom, int32_t* across, int32_t* down) {
  // By the line's width in pixels, the last for 8 pixels or more.
  static const int32_t kSpread[9][2] = {{3, 3}, {3, 5}, {3, 10}, {5, 3}, {5, 5}, {5, 10}, {10, 3}, {10, 5}, {10, 10}};
  const int32_t i = std::max(0, std::min(widthPx, 8));
  auto scaled = [zoom](int32_t v) {
    const int64_t product = static_cast<int64_t>(v) * std::max(zoom, 0);
    return product > 9999 ? static_cast<int32_t>(product / 10000) : 1;
  };
  if (across != nullptr) *across = scaled(kSpread[i][0]);
  if (down != nullptr) *down = scaled(kSpread[i][1]);
}

bool xlsPainter::shadowRect(const xlsSheetObj* object, const KrRect& rect, KrRect* out) const {
  if (object == nullptr || out == nullptr || !object->isChart()) return false;
  const auto* frame = static_cast<const xlsChartFrame*>(object);
  if (frame->hasShadow == 0) return false;
  const xlsLineFormat* line = frame->peekLineFormat();
  const int32_t widthPx = line->style == 255 ? 0 : KrLogToPixel(std::max(0, line->weight), m_nDpiX, m_nZoom);
  int32_t across = 0, down = 0;
  ShadowSpread(widthPx, m_nZoom, &across, &down);
  const int32_t dx = SignedTwipsToPx(frame->shadowDx, m_nResX), dy = SignedTwipsToPx(frame->shadowDy, m_nResY);
  const KrRect grown(rect.left + dx - across, rect.top + dy - down, rect.right + dx + across,
                     rect.bottom + dy + down);
  // Never over the heading bands.
  const KrRect cells(m_cols.getStartPx(), m_rows.getStartPx(), m_cols.getEndPx(), m_rows.getEndPx());
  const KrRect kept = Intersect(grown, cells);
  if (IsEmpty(kept)) return false;
  *out = kept;
  return true;
}

void xlsPainter::paintObjectShadow(KrPainter* painter, const xlsSheetObj* object, const KrRect& rect,
                                   const KrRect& clip) {
  KrRect shadow;
  if (painter == nullptr || !shadowRect(object, rect, &shadow)) return;
  const KrRect cut = Intersect(shadow, clip);
  if (IsEmpty(cut)) return;
  const auto* frame = static_cast<const xlsChartFrame*>(object);
  const int32_t dx = SignedTwipsToPx(frame->shadowDx, m_nResX), dy = SignedTwipsToPx(frame->shadowDy, m_nResY);
  const int32_t l = rect.left + dx, t = rect.top + dy, r = rect.right + dx, b = rect.bottom + dy;
  // The frame's outline once more in the shadow's colour: filled when the
  // frame has a fill (then without a line), else as a one-pixel line.
  const int32_t colour = static_cast<int32_t>(0x2000000u | (frame->shadowColour & 0xFFFFFF));
  xlsFillFormat fill;
  xlsLineFormat line;
  const int32_t res = std::max(1, m_nResX);
  line.set(0, colour, (1440 + res / 2) / res, 0);
  if (xlsFrameObjectB::hasFill(frame->peekFillFormat())) {
    fill.set(1, colour, colour, 0);
    line.setStyle(255);
  } else {
    fill.set(0, colour, colour, 0);
  }
  const KrRect kept = painter->getClipRect();
  painter->setClipRect(&cut);
  auto colourOfRef = [this](int32_t c) { return colourOf(static_cast<uint32_t>(c)); };
  if (xlsFrameObjectB::hasFill(&fill)) FillShape(&fill, painter, l, t, r, b, 0, colourOfRef);
  xlsShapePathItem outline;
  outline.closed = true;
  // One unit inside, as a frame strokes its own outline.
  outline.points = {KrPoint(l + 1, t + 1), KrPoint(r - 1, t + 1), KrPoint(r - 1, b - 1), KrPoint(l + 1, b - 1)};
  StrokeShapeOutline(&line, painter, {outline}, m_nResX, colourOfRef);
  painter->setClipRect(kept.isNull() ? nullptr : &kept);
}

KrRect xlsPainter::RotatedBounds(const KrRect& rect, int32_t degrees) {
  const int32_t d = ((degrees % 360) + 360) % 360;
  if (d == 0 || d == 180) return rect;
  const int64_t w = int64_t{rect.right} - rect.left, h = int64_t{rect.bottom} - rect.top;
  double bw, bh;
  if (d == 90 || d == 270) {
    bw = static_cast<double>(h);
    bh = static_cast<double>(w);
  } else {
    const double a = d * 3.14159265358979323846 / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    bw = w * c + h * s;
    bh = w * s + h * c;
  }
  const double cx = (static_cast<double>(rect.left) + rect.right) / 2.0;
  const double cy = (static_cast<double>(rect.top) + rect.bottom) / 2.0;
  auto px = [](double v) {
    return static_cast<int32_t>(std::max(-1073741824.0, std::min(std::floor(v + 0.5), 1073741824.0)));
  };
  return KrRect(px(cx - bw / 2), px(cy - bh / 2), px(cx + bw / 2), px(cy + bh / 2));
}

KrRect xlsPainter::SelectionBounds(const xlsSheetObj* object, const KrRect& rect) {
  if (object == nullptr || object->getRotation() == 0) return rect;
  return RotatedBounds(rect, object->getRotation());
}
