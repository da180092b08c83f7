/*
 * Computes where pages, tiles and sheet cells fall on the screen: centring, fit zoom, size
 * tracking, clipping, rotation and the mapping between sheet cells and pixels. The functions keep
 * no state of their own, though centring and fit zoom also read the shared viewer properties. Sums
 * that could overflow are mostly made in 64 bits and brought back through Saturate, so extreme
 * coordinates clamp instead of wrapping. ViewerThumbnailPageRect chains centring and rotation, and
 * ViewerSheetPixelToCell runs WalkAxis once for each axis.
 */
#include "viewer/screen/zoom/ViewerViewGeometry.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/ViewerGeometry.h"

namespace {

int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The remainder keeps the sign of the angle, so -90 needs the added turn to become 270.
int32_t NormaliseAngle(int32_t angle) {
  int32_t a = angle % 360;
  return a < 0 ? a + 360 : a;
}

// A page that fills or exceeds the screen starts at 0 without the adjustment. A 600 page on a 1000
// screen with adjustment -2 starts at 198.
int32_t CentreAxis(int32_t page, int32_t screen, int32_t adjustment) {
  if (page >= screen) return 0;
  return Saturate((static_cast<int64_t>(screen) - page) / 2 + adjustment);
}

int32_t RoundUpEven(int32_t v) { return (v & 1) ? Saturate(static_cast<int64_t>(v) + 1) : v; }

// One axis of the pixel-to-cell walk (kind 0 columns, 1 rows), in logical
// units. Answers the index and writes the cell's origin.
int32_t WalkAxis(const ViewerSheetGrid* sheet, int32_t kind, int32_t startIndex, int64_t origin,
                 int64_t point, int64_t* cellOrigin) {
  // At least 1, because this size is a divisor past the last index and the step that moves the
  // walk over cells without a record.
  const int64_t def =
      std::max(kind == 0 ? sheet->defaultColumnWidth() : sheet->defaultRowHeight(), 1);
  const int32_t count = kind == 0 ? sheet->columnCount() : sheet->rowCount();
  int64_t index = std::max(startIndex, 0);
  // The walk only goes forward. A point before the starting origin ends it at once with the start
  // cell, so the start must lie at or before the point.
  while (point >= origin) {
    if (index >= count) {
      // Past the last index the sheet continues in default-sized cells, so the answer can exceed
      // the count: with count 10, origin 1000 and default 50, point 1120 gives index 12 and origin
      // 1100.
      const int64_t n = (point - origin) / def;
      index += n;
      origin += n * def;
      break;
    }
    int32_t last = 0, size = 0;
    bool hidden = false;
    if (sheet->lookup(kind, static_cast<int32_t>(index), &last, &hidden, &size)) {
      // A record ending before its own index covers that index alone.
      const int64_t end = std::max<int64_t>(last, index);
      const int64_t n = end - index + 1;
      // Hidden or sizeless runs take no room: the index passes them while the origin stays.
      if (hidden || size <= 0) {
        index = end + 1;
        continue;
      }
      if (point >= origin + n * size) {
        origin += n * size;
        index = end + 1;
        continue;
      }
      // The point is inside a run of equal cells, so a division replaces stepping. For index 2,
      // last 5, size 30 and origin 100 the run ends at 220; point 170 gives index 4 and origin
      // 160.
      const int64_t k = (point - origin) / size;
      index += k;
      origin += k * size;
      break;
    }
    if (point < origin + def) break;
    origin += def;
    ++index;
  }
  *cellOrigin = origin;
  return Saturate(index);
}

}  // namespace

KrPoint ViewerPageCentringOffset(const KrEngineContext* ctx, int32_t pageW, int32_t pageH,
                                 int32_t screenW, int32_t screenH) {
  const int32_t format = ctx ? ctx->m_docOptions.nFileFormat : 0;
  if (format == 10 || format == 19) return KrPoint(0, 0);
  const KrDocView* view = ctx ? ctx->m_pDocument : nullptr;
  if (view && (view->m_wFlags & kDocViewAltMode)) return KrPoint(0, 0);
  const ViewerProperties* s = ViewerGetProperties();
  const int32_t half = s->byPageEdgeWidth / 2;
  const int32_t p = s->byPageEdgePosition;
  // Positions up to 1 shift the page back by half the edge width, 2 and 3 shift it forward, and
  // others leave it centred. Both axes get the same shift.
  const int32_t adjustment = p <= 1 ? -half : p <= 3 ? half : 0;
  return KrPoint(CentreAxis(pageW, screenW, adjustment), CentreAxis(pageH, screenH, adjustment));
}

int32_t ViewerLayoutFitZoom(const ViewerPageSizeInfo& info, const KrDocView* view,
                            const KrRect& screen) {
  const int64_t w = info.nMaxWPx, h = info.nMaxHPx;
  if (w == 0 && h == 0) return 0;
  if (view && (view->m_wFlags & kDocViewAltMode)) return view->m_nDefaultZoom;
  const int64_t m = ViewerGetProperties()->nPageMargin;
  const int64_t r = (view && (view->m_wFlags & kDocViewRestricted)) ? 23 : 0;
  const int64_t sw = static_cast<int64_t>(screen.right) - screen.left;
  const int64_t sh = static_cast<int64_t>(screen.bottom) - screen.top;
  // The smaller zoom wins so that both sides fit: 800 pixels less two margins of 10, over a page
  // width of 600, gives 130. The lower bound of 1 avoids dividing by zero when only one side has
  // been measured.
  const int64_t zh = 100 * (sh - r - 2 * m) / std::max<int64_t>(h, 1);
  const int64_t zw = 100 * (sw - r - 2 * m) / std::max<int64_t>(w, 1);
  return Saturate(std::min(zh, zw));
}

bool ViewerTrackPageExtent(ViewerPageSizeInfo* info, int32_t width, int32_t height, int32_t resX,
                           int32_t resY) {
  if (info == nullptr) return false;
  bool grew = false;
  // The two sides grow independently, so the maximum may match no single page: 1200 by 800
  // followed by 900 by 1000 leaves 1200 by 1000.
  if (width > info->nMaxW) {
    info->nMaxW = width;
    info->nMaxWPx = RoundUpEven(KrLogToPixel(width, resX, 100));
    grew = true;
  }
  if (height > info->nMaxH) {
    info->nMaxH = height;
    info->nMaxHPx = RoundUpEven(KrLogToPixelEx(height, resY, false, 100));
    grew = true;
  }
  return grew;
}

KrRect ViewerVisiblePart(const KrRect& page, const KrRect& rect) {
  const int32_t l = std::max(page.left, rect.left);
  const int32_t t = std::max(page.top, rect.top);
  const int32_t r = std::min(page.right, rect.right);
  const int32_t b = std::min(page.bottom, rect.bottom);
  // Rectangles that merely touch pass this test and give a result of zero width or height.
  if (page.isEmpty() || rect.isEmpty() || r < l || b < t) return KrRect();
  return KrRect(
      Saturate(static_cast<int64_t>(l) - page.left), Saturate(static_cast<int64_t>(t) - page.top),
      Saturate(static_cast<int64_t>(r) - page.left), Saturate(static_cast<int64_t>(b) - page.top));
}

KrPoint ViewerScrolledOut(const KrRect& rect) {
  // Negated in 64 bits, since the lowest int32_t has no positive counterpart.
  return KrPoint(rect.left < 0 ? Saturate(-static_cast<int64_t>(rect.left)) : 0,
                 rect.top < 0 ? Saturate(-static_cast<int64_t>(rect.top)) : 0);
}

KrPoint ViewerRotatePoint(const KrPoint& point, int32_t angle, int32_t w, int32_t h) {
  const int32_t a = NormaliseAngle(angle);
  KrPoint p = RotatePointDegInt(KrPoint(0, 0), point, -a);
  // Turning about the origin moves the point out of the frame, and the offset brings it back. At
  // 180 in a 100 by 200 frame, (30, 40) turns to (-30, -40) and ends at (70, 160).
  if (a == 180) {
    p.offset(w, h);
  } else if (a == 270) {
    p.offset(w, 0);
  } else if (a == 90) {
    p.offset(0, h);
  }
  return p;
}

KrRect ViewerRotateRect(const KrRect& rect, int32_t angle, int32_t width, int32_t height) {
  const int32_t a = NormaliseAngle(angle);
  const int64_t w = width, h = height;
  // Two opposite corners are enough for quarter turns. They are turned with y pointing up, and
  // each case then shifts and flips them back to y pointing down. Width and height are those of
  // the unturned frame: at 180 in 100 by 200, (10, 20, 30, 50) becomes (70, 150, 90, 180).
  KrPoint c[2] = {KrPoint(rect.left, Saturate(h - rect.top)),
                  KrPoint(rect.right, Saturate(h - rect.bottom))};
  for (KrPoint& p : c) {
    p = RotatePointDegInt(KrPoint(0, 0), p, -a);
    switch (a) {
      case 0:
        p.y = Saturate(h - p.y);
        break;
      case 90:
        p.y = Saturate(-static_cast<int64_t>(p.y));
        break;
      case 180:
        p.x = Saturate(p.x + w);
        p.y = Saturate(-static_cast<int64_t>(p.y));
        break;
      case 270:
        p.x = Saturate(p.x + h);
        p.y = Saturate(w - p.y);
        break;
      default:
        break;
    }
  }
  // A turn can change which corner is top left, so the edges are sorted again.
  return KrRect(std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x),
                std::max(c[0].y, c[1].y));
}

bool ViewerTileDrawMapping(const KrPoint& tileOrigin, int32_t tileW, int32_t tileH,
                           const KrRect& screen, const KrPoint& scroll, KrRect* source,
                           KrRect* dest) {
  if (tileW <= 0 || tileH <= 0) return false;
  // The tile on the screen, half-open.
  const int64_t l = static_cast<int64_t>(tileOrigin.x) - scroll.x;
  const int64_t t = static_cast<int64_t>(tileOrigin.y) - scroll.y;
  const int64_t dl = std::max<int64_t>(l, screen.left);
  const int64_t dt = std::max<int64_t>(t, screen.top);
  const int64_t dr = std::min<int64_t>(l + tileW, screen.right);
  const int64_t db = std::min<int64_t>(t + tileH, screen.bottom);
  // No overlap: both outputs stay untouched, and the caller has nothing to draw.
  if (dr <= dl || db <= dt) return false;
  // Source and destination have the same size, so nothing is scaled. A 256-pixel tile at x 512
  // scrolled by 600 starts at -88: columns 88 to 256 of the tile land on 0 to 168 of the screen.
  if (dest) *dest = KrRect(Saturate(dl), Saturate(dt), Saturate(dr), Saturate(db));
  if (source) {
    *source = KrRect(Saturate(dl - l), Saturate(dt - t), Saturate(dr - l), Saturate(db - t));
  }
  return true;
}

KrRect ViewerThumbnailPageRect(const KrEngineContext* ctx, int32_t pageW, int32_t pageH,
                               int32_t screenW, int32_t screenH, int32_t angle) {
  const int32_t a = NormaliseAngle(angle);
  const bool quarter = a == 90 || a == 270;
  // The page is centred in the unturned screen, then turned into the real one.
  const int32_t frameW = quarter ? screenH : screenW;
  const int32_t frameH = quarter ? screenW : screenH;
  const KrPoint off = ViewerPageCentringOffset(ctx, pageW, pageH, frameW, frameH);
  KrRect r(off.x, off.y, Saturate(static_cast<int64_t>(off.x) + pageW),
           Saturate(static_cast<int64_t>(off.y) + pageH));
  r = ViewerRotateRect(r, a, frameW, frameH);
  // The edge shift in the centring, or a page larger than the screen, can put sides outside it, so
  // the result is clipped.
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, screenW);
  r.bottom = std::min(r.bottom, screenH);
  return r;
}

KrPoint ViewerSheetCellToPixel(const ViewerSheetGrid* sheet, const KrPoint& cell,
                               const KrPoint& inCellOffset, int32_t resX, int32_t resY,
                               int32_t zoom) {
  if (sheet == nullptr) return KrPoint(0, 0);
  if (cell.x < 0 || cell.y < 0 || cell.x >= sheet->columnCount() || cell.y >= sheet->rowCount()) {
    return KrPoint(0, 0);
  }
  int64_t sums[2] = {0, 0};
  for (int32_t kind = 0; kind < 2; ++kind) {
    const int32_t target = kind == 0 ? cell.x : cell.y;
    // Sizes are rounded to pixels cell by cell before they are summed, whereas
    // ViewerSheetPixelToCell walks in logical units; a round trip need not be exact.
    const auto toPx = [&](int32_t v) {
      return kind == 0 ? KrLogToPixel(v, resX, zoom) : KrLogToPixelEx(v, resY, false, zoom);
    };
    const int64_t def = toPx(kind == 0 ? sheet->defaultColumnWidth() : sheet->defaultRowHeight());
    int64_t i = 0;
    while (i < target) {
      int32_t last = 0, size = 0;
      bool hidden = false;
      if (sheet->lookup(kind, static_cast<int32_t>(i), &last, &hidden, &size)) {
        // Only cells before the target count, so a run reaching past it is cut: at index 2 with
        // last 7 and target 4, two cells are added. The inner maximum guarantees that the loop
        // advances.
        const int64_t end = std::min<int64_t>(std::max<int64_t>(last, i), target - 1);
        if (!hidden) sums[kind] += (end - i + 1) * static_cast<int64_t>(toPx(size));
        i = end + 1;
      } else {
        sums[kind] += def;
        ++i;
      }
    }
  }
  return KrPoint(Saturate(sums[0] + inCellOffset.x), Saturate(sums[1] + inCellOffset.y));
}

// The start's index and origin must belong to the same cell, as the walk resumes from them.
// Origins and the offset left within the cell are in logical units, not pixels.
SheetCellAnchor ViewerSheetPixelToCell(const ViewerSheetGrid* sheet, const SheetCellAnchor& start,
                                       const KrPoint& pixel, int32_t resX, int32_t resY,
                                       int32_t zoom) {
  SheetCellAnchor out(start.cellIndex, start.cellOrigin, KrPoint(0, 0));
  if (sheet == nullptr) return out;
  const int64_t px = KrPixelToLog(pixel.x, resX, zoom);
  const int64_t py = KrPixelToLog(pixel.y, resY, zoom);
  int64_t ox = 0, oy = 0;
  const int32_t col = WalkAxis(sheet, 0, start.cellIndex.x, start.cellOrigin.x, px, &ox);
  const int32_t row = WalkAxis(sheet, 1, start.cellIndex.y, start.cellOrigin.y, py, &oy);
  out.cellIndex = KrPoint(col, row);
  out.cellOrigin = KrPoint(Saturate(ox), Saturate(oy));
  out.cellOffset = KrPoint(Saturate(px - ox), Saturate(py - oy));
  return out;
}

int ViewerCompareByRowColumn(const void* a, const void* b) {
  const int32_t* wa = static_cast<const int32_t*>(a);
  const int32_t* wb = static_cast<const int32_t*>(b);
  // Word 4 decides and word 3 counts only when it is equal, so each element needs at least five
  // 32-bit words. Comparing avoids the overflow a subtraction could cause.
  if (wa[4] != wb[4]) return wa[4] > wb[4] ? 1 : -1;
  return wa[3] > wb[3] ? 1 : -1;
}

void ViewerNoOp(void*) {}

void ViewerNoOpArray(void* const* items, int32_t count) {
  // A null array or a count of zero or less ends the loop before any item is read.
  for (int32_t i = 0; items != nullptr && i < count; ++i) (void)items[i];
}
