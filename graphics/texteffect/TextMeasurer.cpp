/*
 * Turns the text of a text effect into a warped outline, fits it to a box and draws it through the
 * DrawTarget it holds. measure() runs the chain: the target keeps the text, a KrTextRunList splits
 * it into lines, the glyph methods deliver contours, KrTextWarpApply bends them, and the target
 * takes the result with its shadow blocks. Drawing depends on a measure() that succeeded, recorded
 * in m_bLaidOut. The glyph methods here deliver nothing, so a working measurer is a subclass that
 * comes from the installed factory.
 */
#include "graphics/texteffect/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"

namespace {

// Null until a factory is installed; KrCreateTextMeasurer then falls back to the plain class,
// whose measure() answers 0.
TextMeasurer* (*g_factory)() = nullptr;

// Units of one text effect and points of its outline, past which nothing is
// laid out.
constexpr int32_t kMaxUnits = 32767;
// Stays far below INT32_MAX, so measure() can pass point counts on as int32_t.
constexpr size_t kMaxOutlinePoints = 4000000;

// a * b / c through KrMulDivF, with each argument clamped to 32 bits first, since the warp works
// in 64 bits and a plain cast would wrap. Most warps use it to scale a distance: F(y - T, k, H)
// maps the height H onto k.
int32_t F(int64_t a, int64_t b, int64_t c) {
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
  };
  return KrMulDivF(clamp(a), clamp(b), clamp(c));
}

// Truncates toward zero. NaN, which fails to equal itself, gives 0, and the clamp comes before the
// cast because casting a double outside the int32_t range is undefined.
int32_t t(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::max(-2147483648.0, std::min(2147483647.0, v)));
}

// The constant is pi in single precision; another value could shift coordinates that are truncated
// afterwards.
double rad(double degrees) { return degrees * 3.1415927410125732 / 180.0; }

}  // namespace

// Stores the text with 0 as the line break and answers the number of units, or -1 for null or
// empty input. A carriage return is only remembered until the next unit, so CR LF makes one break,
// CR CR before a letter also makes one, and a CR at the very end makes none: "a\r\nb" becomes a,
// 0, b and answers 3.
int32_t KrTextRunList::setText(const uint16_t* text, int32_t length) {
  units.clear();
  if (text == nullptr || length < 1) return -1;
  bool cr = false;
  for (int32_t i = 0; i < length; ++i) {
    uint16_t u = text[i];
    if (u == 13) {
      cr = true;
      continue;
    }
    if (u == 10) {
      units.push_back(0);
      cr = false;
      continue;
    }
    if (cr) units.push_back(0);
    cr = false;
    units.push_back(u);
  }
  return static_cast<int32_t>(units.size());
}

// Empty lines are dropped, so the units A B 0 0 C give the lines AB and C. Vertical text puts each
// unit on a line of its own: A, B, C.
void KrTextRunList::lines(KrHeapVector<KrHeapVector<uint16_t>>* out, bool vertical) const {
  out->clear();
  KrHeapVector<uint16_t> line;
  for (uint16_t u : units) {
    if (u == 0 || (vertical && !line.empty())) {
      if (!line.empty()) out->push_back(std::move(line));
      // A moved-from vector has no promised content, so it is cleared before it collects the next
      // line.
      line.clear();
      if (u == 0) continue;
    }
    line.push_back(u);
  }
  if (!line.empty()) out->push_back(std::move(line));
}

// Sets each cell's x from the line widths and advances, which must be filled in before. Alignment
// 0 is left, 1 right, 3 justified, and other values centre. The widest line has no spare width and
// so starts at 0 in all of them.
void KrTextPlaceCells(KrHeapVector<KrTextLine>* lines, uint16_t alignment) {
  int64_t widest = 0;
  for (const KrTextLine& line : *lines) widest = std::max<int64_t>(widest, line.width);
  for (KrTextLine& line : *lines) {
    const int64_t spare = widest - line.width;
    const int64_t cells = static_cast<int64_t>(line.cells.size());
    int64_t x = 0, gap = 0;
    switch (alignment) {
      case 0:
        break;
      case 1:
        x = spare;
        break;
      case 3:
        // Justified: the spare width goes between the cells; a single cell
        // is centred.
        if (cells == 1) {
          x = spare / 2;
          gap = spare;
        } else if (cells > 1) {
          // With the widest line at 100, a line of width 70 with four cells has 30 to spare and
          // gets 10 between cells. The division drops a remainder, which stays at the right end.
          gap = spare / (cells - 1);
        }
        break;
      default:
        x = spare / 2;
        break;
    }
    for (KrTextCell& cell : line.cells) {
      // The running x is 64 bits wide and is clamped only when stored, so a long line stops at the
      // int32_t limit instead of wrapping.
      cell.x = t(static_cast<double>(x));
      x += cell.advance + gap;
    }
  }
}

// Bends the points in place. The box is taken from all points before the first one is changed, so
// the result does not depend on their order. False means null, no points or a box under 2 units in
// either direction; true also covers the kinds that leave the points as they are.
bool KrTextWarpApply(TextOutlinePoint* p, int32_t count, int32_t kind) {
  if (p == nullptr || count <= 0) return false;
  int32_t l = p[0].x, tp = p[0].y, r = p[0].x, b = p[0].y;
  for (int32_t i = 1; i < count; ++i) {
    l = std::min(l, p[i].x), r = std::max(r, p[i].x);
    tp = std::min(tp, p[i].y), b = std::max(b, p[i].y);
  }
  // Sums in 64 bits: the box of a hostile outline spans the whole range.
  const int64_t L = l, T = tp, R = r, B = b;
  int64_t W = int64_t(R) - L, H = int64_t(B) - T;
  // Also keeps hw and hh at 1 or more, and they are divisors below.
  if (W < 2 || H < 2) return false;
  if (kind < 1 || kind > 39 || kind == 6 || kind == 7) return true;
  int64_t hw = W / 2, hh = H / 2, cx = L + hw;
  for (int32_t i = 0; i < count; ++i) {
    int64_t x = p[i].x, y = p[i].y, dx = x - cx;
    int64_t nx = x, ny = y;
    switch (kind) {
      case 1: {
        // k is the height left at this x, scaled about the middle line. It is H over the middle
        // half and falls to hh at both ends: with L = T = 0, W = 400 and H = 100, the top point at
        // x = 0 has k = 50 and moves from y = 0 to 25.
        int64_t k = H;
        if (x < L + W / 4) {
          k = hh + 2 * ((H * (x - L)) / W);
        } else if (x > L + 3 * W / 4) {
          k = hh + 2 * ((H * (R - x)) / W);
        }
        ny = F(y - T - hh, k, H) + T + hh;
        break;
      }
      case 2: {
        // k is how far the top edge sinks: hh at both ends and 0 in the middle. The bottom edge
        // stays put, because y - T = H gives (H - k) + k + T.
        int64_t k = x - L < hw ? F(L - x + hw, hh, hw) : hh - F(L - x + W, hh, hw);
        ny = F(y - T, H - k, H) + k + T;
        break;
      }
      case 3: {
        int64_t f;
        if (x - L < hw) {
          int64_t k = F(L - x + hw, hh, hw);
          f = H - k;
        } else {
          int64_t k = F(L - x + R, hh, hw);
          f = H - (hh - k);
        }
        ny = F(y - T, f, H) + T;
        break;
      }
      case 4:
        // A chevron of unchanged height: with W = 400 and H = 100 both ends move down by 50 * 200
        // / 400 = 25 while the middle stays. Kind 5 moves them up instead.
        ny = y + F(hh, std::llabs(cx - x), W);
        break;
      case 5:
        ny = y - F(hh, std::llabs(cx - x), W);
        break;
      case 8: {
        // The angle follows the distance from the middle, from -30 degrees at the left edge to 30
        // at the right; e is 0 on the bottom edge and negative above it.
        double th = rad(double(dx) * 30 / hw), e = double(y - T - H);
        nx = x + t(0.5 * dx * std::cos(th) - 0.5 * e * std::sin(th) + L);
        ny = t(0.5 * dx * std::sin(th) + 0.5 * e * std::cos(th) + T);
        break;
      }
      case 9:
      case 13: {
        double th = rad(180 - double(dx) * 80 / hw), e = double(y - T);
        nx = x - t(dx * std::cos(th) - e * std::sin(th) + L);
        ny = B - t(dx * std::sin(th) + e * std::cos(th) + T);
        break;
      }
      case 10:
      case 11:
      case 14:
      case 15: {
        int64_t y1 = int64_t(F(B, W, H)) - F(y, W, H);
        double r = double(y1 + W + hw - T), th = rad(double(dx) * 40 / hw + 180);
        nx = t(dx * std::cos(th) - r * std::sin(th) + L);
        ny = t(r * std::cos(th) + dx * std::sin(th) + T);
        break;
      }
      case 12: {
        int64_t k = F(hw, H - y, H);
        double th = rad(double(dx) * 30 / hw);
        nx = x + F(dx, t(double(k + hw)), W) + cx;
        ny = y + F(t(dx * std::sin(th)), H, hw);
        break;
      }
      case 16:
      case 17: {
        int64_t d = x - hw;
        double th = rad(double(d) * 10 / hw + (kind == 16 ? 30 : -30));
        int64_t m = kind == 16 ? x + hw : W - x + hw;
        ny = F(y - F(t(d * std::sin(th)), H, hw), m, W);
        break;
      }
      case 18:
      case 19: {
        double th = rad(double(dx) * 30 / hw);
        // dx and the sine change sign together, so both ends move the same way, by half the
        // height: for hw = 200 and H = 100, 200 * sin 30 = 100 and 100 * 100 / 200 = 50.
        int64_t v = F(t(dx * std::sin(th)), H, hw);
        ny = kind == 18 ? y + v : y - v;
        break;
      }
      case 20:
      case 21: {
        double th = rad(double(dx) * 90 / hw);
        // Here the cosine is even and dx is not, so the halves move in opposite directions. The
        // shift is zero in the middle and fades out again at the edges, where the angle reaches 90
        // degrees.
        int64_t v = F(t(dx * std::cos(th)), H, hw);
        ny = kind == 20 ? y + v : y - v;
        break;
      }
      case 22:
      case 23: {
        // Two full waves across the width, starting at 60 degrees. The swing is about a twelfth of
        // the height: H = 120 gives 30 * 0.5 = 15, and two thirds of that is 10.
        double th = rad(double(x - L) * 720 / W + 60);
        double w = kind == 22 ? std::sin(th) : std::cos(th);
        ny = y + F(t(double(H / 4) * w * 0.5), 2, 3);
        break;
      }
      case 24: {
        // The angle runs from 45 to 135 degrees, so the height is full in the middle and about 71
        // % at the ends.
        double th = rad(double(x - L) * 90 / W + 45);
        ny = F(y - T - hh, t(H * std::sin(th)), H) + T + hh;
        break;
      }
      case 25: {
        double th = rad(double(x - L) * 90 / W + 45);
        // The reverse, a pinch: with H = 200 the factor over hh is 61 / 100 in the middle and 91 /
        // 100 at the ends.
        ny = F(y - T - hh, t(H - hh * std::sin(th) - hh * std::sin(rad(22.5))), hh) + T + hh;
        break;
      }
      case 26: {
        int64_t d = cx - x;
        double th = rad(double(d) * 20 / hw + 180);
        ny = F(y - T, int64_t(F(t(d * std::sin(th)) + T, H, hw)) + H, H);
        break;
      }
      case 27:
      case 30:
      case 31: {
        double th = rad(double(dx) * 30 / hw);
        ny = F(y - T, int64_t(F(t(dx * std::sin(th)) + T, H, hw)) + H, H);
        break;
      }
      case 28: {
        int64_t d = cx - x;
        double th = rad(double(d) * 20 / hw + 180);
        int64_t k = F(t(d * std::sin(th)) + T, H, hw);
        ny = F(y - T - H, k + H, H) + H;
        break;
      }
      case 29: {
        double th = rad(double(dx) * 30 / hw);
        int64_t k = int64_t(F(t(dx * std::sin(th)) + T, H, hw)) + hh;
        ny = F(y - T - H, k, H) + H;
        break;
      }
      case 32:
      case 33: {
        int64_t k = kind == 32 ? F(hh, W - x, W) : F(hh, x, W);
        ny = F(y - T - hh, k + hh, H) + T + hh;
        break;
      }
      case 34:
      case 35: {
        int64_t k = kind == 34 ? F(hw, y, H) : F(hw, H - y, H);
        nx = F(x - cx, k + hw, W) + cx;
        break;
      }
      case 36:
        // A slant: the left end moves down by about a quarter of the height and the right end up
        // by as much; kind 37 slants the other way.
        ny = y + F(hh, cx - x, W);
        break;
      case 37:
        ny = y - F(hh, cx - x, W);
        break;
      case 38: {
        int64_t k = F(R - x, hh, W);
        ny = F(y, H - (hh - k), H);
        break;
      }
      case 39: {
        int64_t k = F(R - x, hh, W);
        ny = F(y, H - k, H);
        break;
      }
      default:
        break;
    }
    p[i].x = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, nx)));
    p[i].y = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, ny)));
  }
  return true;
}

// A w by h box turned by a needs w * cos + h * sin across and w * sin + h * cos down. k is the
// largest scale at which the text's proportions tw : th still fit both ways, and the result shares
// the centre of the bounds. For 200 by 100 at 45 degrees in a 300 by 300 box, k is 1.414 and the
// box runs from (9, 79) to (291, 221). Quarter turns and empty sizes give the bounds back
// unchanged.
KrRect KrTextBoxInTurnedBounds(const KrRect& bounds, int64_t tw, int64_t th, int32_t degrees) {
  const int64_t W = int64_t(bounds.right) - bounds.left, H = int64_t(bounds.bottom) - bounds.top;
  if (degrees % 90 == 0 || tw <= 0 || th <= 0 || W <= 0 || H <= 0) return bounds;
  const double a = rad(degrees), c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  const double k = std::min(double(W) / (tw * c + th * s), double(H) / (tw * s + th * c));
  if (!(k > 0) || !std::isfinite(k)) return bounds;
  const double w = k * tw, h = k * th;
  const double cx = bounds.left + W / 2.0, cy = bounds.top + H / 2.0;
  return KrRect(t(std::round(cx - w / 2)), t(std::round(cy - h / 2)), t(std::round(cx + w / 2)),
                t(std::round(cy + h / 2)));
}

// Because this answers false, measure() stops before it asks for advances or outlines and does not
// call endGlyphs(). A subclass has to override the glyph methods together.
bool TextMeasurer::beginGlyphs(const ShapeTextRunRecord&) { return false; }
int32_t TextMeasurer::glyphAdvance(uint16_t) { return 0; }
bool TextMeasurer::glyphOutline(uint16_t, int32_t, int32_t, KrHeapVector<TextOutlinePoint>*,
                                KrHeapVector<uint32_t>*) {
  return false;
}
int32_t TextMeasurer::lineHeight() { return 0; }
void TextMeasurer::endGlyphs() {}

// Takes device pixels in either edge order and keeps document units. It converts with m_nResX,
// m_nResY and m_nZoom, so those must be set first; null leaves the old rectangle.
void TextMeasurer::setRect(const KrRect* rect) {
  if (rect == nullptr) return;
  int32_t l = rect->left, r = rect->right, t = rect->top, b = rect->bottom;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  m_rect = KrRect(KrPixelToLog(l, m_nResX, m_nZoom), KrPixelToLog(t, m_nResY, m_nZoom),
                  KrPixelToLog(r, m_nResX, m_nZoom), KrPixelToLog(b, m_nResY, m_nZoom));
}

// The zoom goes over in hundredths of a percent, whereas pushState() is given whole percent, hence
// the m_nZoom / 100 at its calls.
DrawTargetScale TextMeasurer::scale() const {
  DrawTargetScale s;
  s.resX = m_nResX, s.resY = m_nResY, s.zoom = m_nZoom;
  s.offsetX = m_nOffsetX, s.offsetY = m_nOffsetY;
  return s;
}

int32_t TextMeasurer::measure(KrPainter* painter, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, const ShapeTextRunRecord& run,
                              const TextEffectShadow& shadow, int32_t resX, int32_t resY,
                              int32_t zoom) {
  m_shadow = shadow;
  m_nResX = resX;
  m_nResY = resY;
  m_nZoom = zoom;
  // Cleared before any early return, so that a failed measure() cannot leave the previous layout
  // drawable.
  m_bLaidOut = false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return 0;
  const KrRect device(left, top, right, bottom);
  setRect(&device);
  int32_t n = std::min(static_cast<int32_t>(run.text.count()), kMaxUnits);
  if (n < 1) return 0;
  KrTextRunList list;
  KrHeapVector<TextOutlinePoint> points;
  KrHeapVector<uint32_t> counts;
  KrHeapVector<size_t> glyphEnds;  // contours so far after each glyph
  bool began = false;
  bool ok = false;
  try {
    if (!m_target.setText(run.text.elementAt(0), n, run.size, run.bold, run.italic)) return 0;
    // The layout takes the target's text: right-to-left runs in display
    // order.
    const KrHeapVector<uint16_t>& kept = m_target.text();
    // The last unit the target keeps is not laid out. With nothing to lay out the length is 0, and
    // list.setText() answers -1 below.
    const int32_t keptLength = kept.empty() ? 0 : static_cast<int32_t>(kept.size()) - 1;
    // Text effects are laid out centred, without extra spacing.
    const KrTextEffectParams params;
    // params ends with this block while the list lives on, so the list must not be laid out after
    // it.
    list.params = &params;
    // began is set only once there is text, and it outlives the try block so that endGlyphs() is
    // also called after an allocation failure.
    if (list.setText(kept.data(), keptLength) > 0 && (began = beginGlyphs(run))) {
      KrHeapVector<KrTextLine> laid;
      if (!list.layoutLines([this](uint16_t u) { return glyphAdvance(u); }, &laid,
                            run.vertical != 0)) {
        // Sends a failed layout down the same path as running out of memory.
        throw std::bad_alloc();
      }
      int64_t y = 0;
      // At least 1, so lines still advance when the line height is zero or the spacing negative.
      const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(lineHeight()) + params.lineSpacing);
      for (size_t i = 0; i < laid.size() && points.size() < kMaxOutlinePoints; ++i) {
        for (const KrTextCell& cell : laid[i].cells) {
          auto clamp32 = [](int64_t v) {
            return static_cast<int32_t>(
                std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, v)));
          };
          const size_t before = counts.size();
          glyphOutline(cell.unit, cell.x, clamp32(y), &points, &counts);
          // A glyph without contours, such as a space, gets no entry. One contour followed by a
          // glyph of two gives 1, 3.
          if (counts.size() > before) glyphEnds.push_back(counts.size());
          if (points.size() >= kMaxOutlinePoints) break;
        }
        y += step;
      }
      // Reaching the point limit fails the whole text rather than drawing a part of it.
      ok = !points.empty() && points.size() < kMaxOutlinePoints;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (began) endGlyphs();
  if (!ok) return 0;
  if (run.turnedBounds != 0 && run.rotation % 90 != 0) {
    // The box holds the turned text: lay it out in its own box inside.
    int64_t l = points[0].x, r = l, tp = points[0].y, b = tp;
    for (const TextOutlinePoint& q : points) {
      l = std::min<int64_t>(l, q.x), r = std::max<int64_t>(r, q.x);
      tp = std::min<int64_t>(tp, q.y), b = std::max<int64_t>(b, q.y);
    }
    const KrRect inner = KrTextBoxInTurnedBounds(device, r - l, b - tp, run.rotation);
    // inner is in device pixels like the box it came from. If it is thinner than a pixel, the
    // rectangle set at the start stays.
    if (inner.right - inner.left >= 1 && inner.bottom - inner.top >= 1) setRect(&inner);
  }
  // Runs after the proportions were measured, on the flat outline. The answer is ignored: an
  // outline too flat to warp goes on unwarped. The warp need not keep the size, since
  // setViewRect() fits the outline to the box afterwards.
  KrTextWarpApply(points.data(), static_cast<int32_t>(points.size()), run.effect);
  // The outline with its commands: a move at the start of every contour,
  // lines after it, the last point of every glyph marked.
  KrHeapVector<KrPoint> outline;
  KrHeapVector<uint8_t> commands;
  try {
    outline.reserve(points.size());
    commands.reserve(points.size());
    size_t at = 0, glyph = 0;
    for (size_t c = 0; c < counts.size(); ++c) {
      // The check on at stops the loop when the counts add up to more points than there are.
      for (uint32_t k = 0; k < counts[c] && at < points.size(); ++k, ++at) {
        outline.push_back(KrPoint(points[at].x, points[at].y));
        commands.push_back(k == 0 ? kDrawTargetMoveTo : kDrawTargetLineTo);
      }
      while (glyph < glyphEnds.size() && glyphEnds[glyph] < c + 1) ++glyph;
      // With three contours and glyphEnds 1, 3, the marks go on the last points of the first and
      // third contours; the second ends no glyph.
      if (glyph < glyphEnds.size() && glyphEnds[glyph] == c + 1 && !commands.empty()) {
        commands.back() |= kDrawTargetGlyphEnd;
      }
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (outline.empty()) return 0;
  if (!m_target.setOutline(outline.data(), commands.data(), static_cast<int32_t>(outline.size()),
                           false)) {
    return 0;
  }
  // The outline fills the box.
  m_target.setViewRect(m_rect, 0);
  // The style is not an argument of measure(), so m_nStyle must already hold the right value here.
  if (!m_target.prepareEffectBlocks(painter, m_nStyle, shadow)) return 0;
  m_bLaidOut = true;
  return 1;
}

// Builds the polygons on first use, without a painter. The reference is to the target's own cache,
// so its content changes with a later rebuild.
const KrHeapVector<KrPoint>& TextMeasurer::devicePoints() {
  if (m_bLaidOut && m_target.needsRebuild()) {
    m_target.pushState(m_nResX, m_nResY, m_nZoom / 100);
    try {
      m_target.buildDevicePolygons(nullptr, scale(), m_rect.left, m_rect.top);
    } catch (const std::bad_alloc&) {
    }
    // Reached after an allocation failure too, because the handler above swallows it; each
    // pushState() needs its popState().
    m_target.popState();
  }
  return m_target.devicePolygons().points;
}

const KrHeapVector<uint16_t>& TextMeasurer::deviceCounts() {
  // Called only to have the cache built; points and counts come from the same build.
  devicePoints();
  return m_target.devicePolygons().counts;
}

// Paints either the shadow alone or the fill and stroke, so a text with a shadow takes two calls.
// Answers 0 without a painter, a finished layout or, for the shadow, effect blocks.
int32_t TextMeasurer::draw(KrPainter* painter, int32_t shadow) {
  if (painter == nullptr || !m_bLaidOut) return 0;
  if (shadow != 0 && !m_target.hasEffectBlocks()) return 0;
  // scale() reads these, so the drawing starts from a zero device offset.
  m_nOffsetX = m_nOffsetY = 0;
  const KrRect view = m_rect;
  m_target.setViewRect(view, 0);
  m_target.setSecondZoom(m_nZoom);
  // The shape lays the shadow pass out at the shadow's first offset.
  if (shadow != 0) {
    m_target.setShadowPlace(m_shadow.offsetX, m_shadow.offsetY);
  } else {
    // The target remembers the place between calls; without this a plain pass after a shadow pass
    // would keep the shadow's offset.
    m_target.setShadowPlace(0, 0);
  }
  m_target.pushState(m_nResX, m_nResY, m_nZoom / 100);
  const bool drawn = m_target.draw(painter, m_rect.left, m_rect.top, scale(), shadow);
  m_target.popState();
  return drawn ? 1 : 0;
}

// Nothing here keeps the pointer, so it is the caller's to release. The fallback gives null when
// memory runs out.
TextMeasurer* KrCreateTextMeasurer() {
  if (g_factory != nullptr) return g_factory();
  return new (std::nothrow) TextMeasurer();
}

// Replaces the earlier factory, and null brings back the plain class. Measurers already created
// are not affected.
void KrInstallTextMeasurerFactory(TextMeasurer* (*factory)()) { g_factory = factory; }
