// What the conditional formats of the sheet ask a cell to show: the fill of
// the matching rule's format or a colour-scale shade, a data bar and an
// icon, drawn over the cell's own fill; the text colour of the matching
// rule's font is applied when the text is drawn.
#include <algorithm>
#include <cmath>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCondFormatEval.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Blends each of the three colour bytes on its own: weight 0 gives a, 256 gives b. The division
// drops fractions, so green 0x50B000 mixed with black at 64 turns byte 0x50 (80) into 60 and 0xB0
// (176) into 132. The weight must stay within 0 to 256, or a byte could leave its range and spill
// into its neighbours; whatever lies above the low 24 bits is lost.
uint32_t Mix(uint32_t a, uint32_t b, int32_t weight256) {
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const int32_t x = static_cast<int32_t>((a >> shift) & 0xFF), y = static_cast<int32_t>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(x + (y - x) * weight256 / 256) << shift;
  }
  return out;
}

// Red sits in the lowest byte and blue in the highest of the three, so 0x0000E0 is a red and
// 0xC07000 a blue.
constexpr uint32_t kGreen = 0x50B000, kYellow = 0x00C0FF, kRed = 0x0000E0, kGrey = 0x808080, kBlack = 0x000000,
                   kPink = 0x9999FF, kBlue = 0xC07000, kGold = 0x00B4F2;

enum Shape { kCircle, kArrow, kFlag, kCheck, kCross, kBang, kTriangleUp, kTriangleDown, kDash, kDiamond, kStar,
             kBars, kQuarters, kBoxes };

struct IconLook {
  Shape shape;
  uint32_t colour;
  // For circles a nonzero value asks for a black ring, and for the check, cross and bang it asks
  // for a filled disc behind a white mark.
  int32_t detail;  // arrow direction in eighths of a turn from up, fill level of bars/quarters/stars/boxes
};

// The look of icon number n (0..52).
IconLook LookOf(int32_t n) {
  switch (n) {
    case 0: return {kFlag, kGreen, 0};
    case 1: return {kFlag, kYellow, 0};
    case 2: return {kFlag, kRed, 0};
    case 3: return {kStar, kGold, 2};
    case 4: return {kStar, kGold, 1};
    case 5: return {kStar, kGold, 0};
    // The comparison gives the detail: 1 puts the mark on a disc for the first number, 0 leaves it
    // bare for the second. The next two pairs work alike.
    case 6: case 9: return {kCheck, kGreen, n == 6};
    case 7: case 10: return {kBang, kYellow, n == 7};
    case 8: case 11: return {kCross, kRed, n == 8};
    case 12: return {kCircle, kGreen, 1};
    case 13: return {kCircle, kYellow, 1};
    case 14: return {kCircle, kRed, 1};
    case 15: return {kTriangleUp, kGreen, 0};
    case 16: return {kDash, kYellow, 0};
    case 17: return {kTriangleDown, kRed, 0};
    case 18: return {kCircle, kRed, 0};
    case 19: return {kCircle, kPink, 0};
    case 20: return {kCircle, kGrey, 0};
    case 21: return {kCircle, kBlack, 0};
    // The level falls as the number rises: 22 has all four boxes filled, 26 none. The quarters
    // below count down in the same way, while the bars of 46 to 50 count up from 0 to 4.
    case 22: case 23: case 24: case 25: case 26: return {kBoxes, kBlue, 26 - n};
    case 27: case 28: case 29: case 30: case 31: return {kQuarters, kBlack, 31 - n};
    case 32: return {kArrow, kGreen, 0};
    case 33: return {kArrow, kYellow, 1};
    case 34: return {kArrow, kYellow, 2};
    case 35: return {kArrow, kYellow, 3};
    case 36: return {kArrow, kRed, 4};
    // Five directions in steps of an eighth turn, from up (37) through right (39) to down (41).
    case 37: case 38: case 39: case 40: case 41: return {kArrow, kGrey, n - 37};
    case 42: return {kCircle, kGreen, 0};
    case 43: return {kCircle, kYellow, 0};
    case 44: return {kCircle, kRed, 0};
    case 45: return {kCircle, kBlack, 0};
    case 46: case 47: case 48: case 49: case 50: return {kBars, kBlue, n - 46};
    case 51: return {kTriangleUp, kYellow, 1};
    case 52: return {kDiamond, kRed, 0};
    default: return {kCircle, kGrey, 0};
  }
}

// Fills and outlines in one colour, so the outline only widens the shape. The brush and pen are
// locals, so the previous ones must be selected again before the return, or the painter would be
// left with objects that no longer exist.
void Polygon(KrPainter* p, const KrPoint* points, uint32_t count, uint32_t colour) {
  KrBrush brush(colour);
  KrPen pen(0, 1, colour);
  KrBrush* oldBrush = p->selectBrush(&brush);
  KrPen* oldPen = p->selectPen(&pen);
  p->polygon(points, count);
  p->selectPen(oldPen);
  p->selectBrush(oldBrush);
}

void Disc(KrPainter* p, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t fill, uint32_t ring) {
  KrBrush brush(fill);
  KrPen pen(0, 1, ring);
  KrBrush* oldBrush = p->selectBrush(&brush);
  KrPen* oldPen = p->selectPen(&pen);
  p->ellipse(l, t, r, b);
  p->selectPen(oldPen);
  p->selectBrush(oldBrush);
}
}  // namespace

// Draws into the square of the given size from x, y. A negative number means no icon, and a square
// under 3 pixels draws nothing; a number past the table still draws, as the grey circle of the
// default look.
void xlsPainter::drawCondIcon(KrPainter* p, int32_t icon, int32_t x, int32_t y, int32_t size) {
  if (icon < 0 || size < 3) return;
  const IconLook look = LookOf(icon);
  const int32_t l = x, t = y, r = x + size, b = y + size;
  const int32_t cx = x + size / 2, cy = y + size / 2, h = size / 2;
  switch (look.shape) {
    case kCircle:
      // Without the black ring, the edge is the fill's own colour taken a quarter of the way to
      // black.
      Disc(p, l, t, r, b, look.colour, look.detail != 0 ? kBlack : Mix(look.colour, kBlack, 64));
      break;
    case kArrow: {
      // An arrow pointing up, turned by detail eighths clockwise.
      const double a = look.detail * 3.14159265358979 / 4;
      // Points are in units of the half size, with y growing downwards, which is why the rotation
      // below runs clockwise. With detail 2 the angle is a quarter turn and the tip (0, -1) goes
      // to (1, 0), pointing right; at size 16 that is lround(8 * 0.9) = 7 pixels from the centre.
      const double shape[7][2] = {{0, -1}, {0.8, -0.1}, {0.3, -0.1}, {0.3, 1}, {-0.3, 1}, {-0.3, -0.1}, {-0.8, -0.1}};
      KrPoint pts[7];
      for (int32_t i = 0; i < 7; ++i) {
        const double px = shape[i][0] * h * 0.9, py = shape[i][1] * h * 0.9;
        pts[i].x = cx + static_cast<int32_t>(std::lround(px * std::cos(a) - py * std::sin(a)));
        pts[i].y = cy + static_cast<int32_t>(std::lround(px * std::sin(a) + py * std::cos(a)));
      }
      Polygon(p, pts, 7, look.colour);
      break;
    }
    case kFlag: {
      p->fillSolidRect(l + size / 5, t + 1, l + size / 5 + std::max(1, size / 10), b, kBlack);
      const KrPoint pts[3] = {{l + size / 5, t + 1}, {r - 1, t + size / 4}, {l + size / 5, t + size / 2}};
      Polygon(p, pts, 3, look.colour);
      break;
    }
    case kCheck:
    case kCross:
    case kBang: {
      if (look.detail != 0) Disc(p, l, t, r, b, look.colour, look.colour);
      // On a disc of the icon's colour the mark has to be white to show; without the disc it
      // carries the colour itself.
      const uint32_t ink = look.detail != 0 ? 0xFFFFFF : look.colour;
      KrPen pen(0, std::max(1, size / 7), ink);
      KrPen* old = p->selectPen(&pen);
      if (look.shape == kCheck) {
        p->drawLine(l + size / 4, cy, cx - 1, b - size / 4);
        p->drawLine(cx - 1, b - size / 4, r - size / 4, t + size / 4);
      } else if (look.shape == kCross) {
        p->drawLine(l + size / 4, t + size / 4, r - size / 4, b - size / 4);
        p->drawLine(l + size / 4, b - size / 4, r - size / 4, t + size / 4);
      } else {
        p->drawLine(cx, t + size / 5, cx, b - size / 3);
        p->drawLine(cx, b - size / 5, cx, b - size / 5 + 1);
      }
      p->selectPen(old);
      break;
    }
    case kTriangleUp: {
      const KrPoint pts[3] = {{cx, t + 1}, {r - 1, b - 2}, {l + 1, b - 2}};
      Polygon(p, pts, 3, look.colour);
      break;
    }
    case kTriangleDown: {
      const KrPoint pts[3] = {{l + 1, t + 2}, {r - 1, t + 2}, {cx, b - 1}};
      Polygon(p, pts, 3, look.colour);
      break;
    }
    case kDash:
      p->fillSolidRect(l + 1, cy - std::max(1, size / 8), r - 1, cy + std::max(1, size / 8), look.colour);
      break;
    case kDiamond: {
      const KrPoint pts[4] = {{cx, t}, {r - 1, cy}, {cx, b - 1}, {l, cy}};
      Polygon(p, pts, 4, look.colour);
      break;
    }
    case kStar: {
      KrPoint pts[10];
      // Starts at the top and goes clockwise in steps of 36 degrees, even points on the outer
      // radius and odd ones on the inner, so point 0 is the top tip and point 5 the notch at the
      // bottom.
      for (int32_t i = 0; i < 10; ++i) {
        const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
        const double radius = (i % 2 == 0 ? 1.0 : 0.45) * h;
        pts[i].x = cx + static_cast<int32_t>(std::lround(radius * std::cos(a)));
        pts[i].y = cy + static_cast<int32_t>(std::lround(radius * std::sin(a)));
      }
      Polygon(p, pts, 10, look.detail == 0 ? 0xD8D8D8 : look.colour);
      if (look.detail == 1) {
        // Half a star: the right half pale again.
        const KrPoint half[3] = {{cx, pts[0].y}, {pts[3].x, pts[3].y}, {cx, pts[5].y}};
        Polygon(p, half, 3, 0xD8D8D8);
      }
      break;
    }
    case kBars: {
      // At size 16 each bar is 3 wide with a 1 pixel gap, starting at 0, 4, 8 and 12, and the
      // heights are 4, 8, 12 and 16. Bars from the detail level on are pale rather than left out.
      const int32_t w = std::max(1, size / 5);
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t bx = l + i * (w + 1), top = b - (i + 1) * size / 4;
        p->fillSolidRect(bx, top, bx + w, b, i < look.detail ? look.colour : 0xD8D8D8);
      }
      break;
    }
    case kQuarters: {
      Disc(p, l, t, r, b, 0xFFFFFF, kBlack);
      // A full level is drawn as a whole black disc, not as a pie.
      if (look.detail >= 4) {
        Disc(p, l, t, r, b, kBlack, kBlack);
      } else if (look.detail > 0) {
        KrBrush brush(kBlack);
        KrBrush* oldBrush = p->selectBrush(&brush);
        p->pie(l, t, r, b, 90.0f - 90.0f * look.detail, 90.0f);
        p->selectBrush(oldBrush);
      }
      break;
    }
    case kBoxes: {
      // Two boxes and the gap between them fit the square: at size 16 a box is 7 wide and the
      // second starts at 8. They fill row by row from the top left.
      const int32_t cell = std::max(1, size / 2 - 1);
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t bx = l + (i % 2) * (cell + 1), by = t + (i / 2) * (cell + 1);
        p->fillSolidRect(bx, by, bx + cell, by + cell, i < look.detail ? look.colour : 0xD8D8D8);
      }
      break;
    }
  }
}

// Returns false when the sheet has no conditional formats or none applies to the cell, and then
// paints and records nothing. Otherwise it paints fill, bar and icon in that order, each over the
// one before, and notes the cell for the later text drawing.
bool xlsPainter::paintCondFormat(KrPainter* painter, int32_t row, int32_t col, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom) {
  if (m_pSheet == nullptr || m_pSheet->peekCondFormatHolder() == nullptr) return false;
  // Built on first use and kept for the cells that follow, bound to the sheet the painter has at
  // that moment.
  if (m_condEvaluator == nullptr) m_condEvaluator = std::make_unique<xlsCondFormatEvaluator>(m_pSheet);
  xlsCondPaint paint;
  const int32_t margin = std::max(1, (right - left) / 40);
  // A bar's length is measured in the whole cell width.
  if (m_condEvaluator->evaluate(row, col, right - left, &paint) == 0) return false;
  // Patterns outside 2 to 18 take the plain branch below and are filled solid with the fill
  // colour.
  if (paint.hasFill && paint.fillPattern >= 2 && paint.fillPattern <= 18) {
    // A hatch, as a cell's own: its pattern colour on its background.
    xlsGraphics gfx(m_pBook, painter, m_nDpiX, m_nZoom);
    // Both colours are cut to 24 bits first, so that nothing in their high byte can alter the flag
    // bit set beside them.
    gfx.fillFormat()->set(
        paint.fillPattern, static_cast<int32_t>(0x2000000u | (paint.fillColour & 0xFFFFFFu)),
        static_cast<int32_t>(0x2000000u | (paint.fillHatchColour & 0xFFFFFFu)), 0);
    gfx.lineFormat()->set(255, 0, 0, 0);  // no frame
    gfx.fillRectFormat(left, top, right - left, bottom - top);
  } else if (paint.hasFill) {
    painter->fillSolidRect(left, top, right, bottom, paint.fillColour);
  }
  // The bar gives up a pixel at top and bottom, so a cell of 2 pixels or less would leave it no
  // height.
  if (paint.barLength > 0 && bottom - top > 2) {
    // From the cell's left edge, one pixel inside its top and bottom.
    const int32_t x0 = left, x1 = std::min(right, x0 + paint.barLength);
    const int32_t y0 = top + 1, y1 = bottom - 1;
    if (paint.barGradient) {
      // Shaded from the bar colour to white across its length.
      const int32_t n = x1 - x0;
      // Drawn as one-pixel columns with weights from 0 to 200 of 256, so the last column still
      // keeps some of the bar colour. A bar one pixel wide takes weight 0, which avoids dividing
      // by zero.
      for (int32_t i = 0; i < n; ++i)
        painter->fillSolidRect(x0 + i, y0, x0 + i + 1, y1, Mix(paint.barColour, 0xFFFFFF, n > 1 ? i * 200 / (n - 1) : 0));
    } else {
      painter->fillSolidRect(x0, y0, x1, y1, paint.barColour);
    }
  }
  if (paint.iconNumber >= 0) {
    // A sixth of an inch at the vertical resolution, at least 8 pixels, but never more than the
    // row height less 3. At 96 per inch that is 16; a row 15 pixels high cuts it to 12, and one
    // under 6 leaves less than 3, which draws no icon.
    const int32_t size = std::min(bottom - top - 3, std::max(8, static_cast<int32_t>(m_nResY / 6)));
    drawCondIcon(painter, paint.iconNumber, left + margin + 1, top + (bottom - top - size) / 2, size);
  }
  // The cell is noted whenever the rule gives a bar or icon, even if the row was too low for it to
  // be drawn. The key holds the row above the low 16 bits and the column in them, so a column must
  // fit 16 bits or two cells could share a key.
  if (paint.barLength > 0 || paint.iconNumber >= 0)
    m_condIconCells.insert((static_cast<int64_t>(row) << 16) | col);
  if (paint.dxf != nullptr && paint.dxf->getFont() != nullptr) {
    // Only the pointer to the rule's font is kept, under the same key, so the font must stay alive
    // as long as the entry is used.
    m_condFonts[(static_cast<int64_t>(row) << 16) | col] = paint.dxf->getFont();
  }
  return true;
}

// Answers from what paintCondFormat recorded, without evaluating any rule, so the cell must have
// gone through that method first. Null means no conditional font is recorded for the cell. The key
// must be built exactly as it is there.
const xlsFont* xlsPainter::condFontAt(int32_t row, int32_t col) const {
  auto it = m_condFonts.find((static_cast<int64_t>(row) << 16) | col);
  return it == m_condFonts.end() ? nullptr : it->second;
}
