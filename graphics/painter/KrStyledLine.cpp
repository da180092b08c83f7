#include "graphics/painter/KrStyledLine.h"

#include <algorithm>
#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"

namespace {

int32_t sat(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// The painter centres a stroke on its path: pixel centres lie half a pixel
// in, so an odd-width horizontal line on y covers row y (and not half of
// the row above).
void strokeWith(KrPainter* painter, KrPen* pen, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  KrPen* previous = painter->selectPen(pen);
  const double shift = (pen->m_nWidth & 1) != 0 ? 0.5 : 0.0;
  const double ax = double(sat(x1)), ay = double(sat(y1)), bx = double(sat(x2)),
               by = double(sat(y2));
  // Horizontal lines move down and vertical ones right; slanted ones both.
  painter->moveTo(ax + (ax == bx || ay != by ? shift : 0), ay + (ay == by || ax != bx ? shift : 0));
  painter->lineTo(bx + (ax == bx || ay != by ? shift : 0), by + (ay == by || ax != bx ? shift : 0));
  painter->selectPen(previous);
}

}  // namespace

void drawLineWithPen(KrPainter* painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t width, uint32_t color, uint8_t compound, uint32_t penStyle) {
  if (painter == nullptr) return;
  KrPen pen(penStyle, width < 1 ? 1 : width, color & 0xFFFFFFu);
  pen.setCompoundKind(compound);
  strokeWith(painter, &pen, x1, y1, x2, y2);
}

KrStyledLinePen KrStyledLinePenFor(uint16_t kind, int32_t width, bool horizontal) {
  (void)horizontal;
  int64_t w = std::max(width, 1);
  if (kind >= 9 && kind <= 17) w *= 2;
  KrStyledLinePen p{1, 1, sat(w), 0, false, 0};
  switch (kind) {
    case 3:
      p.compound = 2;
      p.width = sat(3 * w);
      p.offset = sat(w);
      break;
    case 4:
    case 12:
      p.style = 2;
      break;
    case 5:
    case 13:
      p.style = 5;
      break;
    case 6:
    case 17:
      p.style = 8;
      break;
    case 7:
    case 14:
      p.style = 6;
      break;
    case 8:
    case 15:
      p.style = 11;
      break;
    case 9:
    case 16:
    case 10: {
      p.wave = true;
      p.style = 0;
      if (kind == 10) p.width = sat(3 * w);
      int64_t size = kind == 10 ? w : 2 * w;
      // Word documents draw their waves at least 6 pixels long.
      const int32_t format = KrGetFileFormat();
      if (kind != 10 && (format == 3 || format == 15)) size = std::max<int64_t>(w * 7 / 10, 6);
      p.waveSize = sat(size);
      break;
    }
    default:
      break;
  }
  return p;
}

void drawStyledLine(KrPainter* painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t width, uint32_t color, uint16_t kind, bool shadow) {
  if (painter == nullptr) return;
  const KrStyledLinePen s = KrStyledLinePenFor(kind, width, x1 != x2);
  KrPen pen(s.style == 0 ? 1 : s.style, s.width, color & 0xFFFFFFu);
  pen.setCompoundKind(s.compound);
  // A wave pen that cannot be had draws the line solid.
  if (s.wave) pen.setMarkerTexture(kind, color & 0xFFFFFFu, s.waveSize, s.width, x1 != x2);
  const int64_t o = s.offset;
  if (shadow) {
    KrPen grey(pen);
    grey.applyColorRef(0xC0C0C0);
    // The line itself moved 5 right and 5 down, so it runs parallel to it.
    strokeWith(painter, &grey, int64_t(x1) + 5, int64_t(y1) + 5 + o, int64_t(x2) + 5,
               int64_t(y2) + 5 + o);
  }
  strokeWith(painter, &pen, x1, int64_t(y1) + o, x2, int64_t(y2) + o);
}
