/*
 * Turns a page's drawing calls into the glyphs, rules and pictures of a text page, all in page
 * units. Glyphs gather in m_glyphs and go to m_page as one string when a text string begins or
 * ends or the font changes; m_font must therefore describe the waiting glyphs until they are
 * flushed. Shapes and images are reduced to bounding boxes and go to m_page at once, without
 * passing through the glyph buffer. Images are then also given to the base class. When memory runs
 * out while glyphs are stored or flushed, error -1 is set and the exception goes no further.
 */
#include "pdf/viewer/PdfTextDevice.h"

#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfFont.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfPath.h"

namespace {

// The state's fill or stroke colour as 0xFF, blue, green, red (black when
// the colour space cannot tell).
uint32_t ColorOf(PdfGfxState* state, bool fill) {
  PdfColorSpace* cs = fill ? state->m_fillColorSpace : state->m_strokeColorSpace;
  if (cs == nullptr) return 0xFF000000u;
  PdfRGB rgb = {0, 0, 0};
  cs->getRGB(fill ? &state->m_fillColor : &state->m_strokeColor, &rgb);
  // Clamped before packing, so that a component out of range cannot spill into its neighbours.
  rgb.r = PdfClampColor(rgb.r), rgb.g = PdfClampColor(rgb.g), rgb.b = PdfClampColor(rgb.b);
  return PdfPackRGB(rgb);
}

}  // namespace

// Glyphs still waiting from before must not join the new string.
void PdfTextDevice::beginTextString(PdfGfxState* state, PdfString* s) { flush(); }

void PdfTextDevice::endTextString(PdfGfxState* state) { flush(); }

// The glyph vector stores its elements in blocks, while addString takes one run of memory, so they
// are copied into a flat array first. If that allocation fails the waiting glyphs are dropped;
// keeping them would mix them into the next string.
void PdfTextDevice::flush() {
  if (m_glyphs.size() == 0) return;
  agg::pod_array<PdfTextGlyph> flat;
  try {
    flat.resize(m_glyphs.size());
    m_glyphs.serialize(reinterpret_cast<agg::int8u*>(&flat[0]));
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    m_glyphs.remove_all();
    return;
  }
  m_page->addString(&flat[0], int32_t(m_glyphs.size()), m_font);
  m_glyphs.remove_all();
}

void PdfTextDevice::drawGlyph(PdfGfxState* state, float x, float y, float dx, float dy,
                              float originX, float originY, uint32_t code, int32_t nBytes,
                              const uint32_t* unicode, int32_t unicodeLen) {
  addGlyph(state, x, y, dx, dy, originX, originY, unicode, unicodeLen);
}

void PdfTextDevice::drawType3Glyph(PdfGfxState* state, float x, float y, float dx, float dy,
                                   float originX, float originY, uint32_t code, int32_t nBytes,
                                   const uint32_t* unicode, const float* glyphMatrix) {
  // No length comes with this call, so one unit is taken; a null pointer gives length 0 and
  // addGlyph refuses it.
  addGlyph(state, x, y, dx, dy, originX, originY, unicode, unicode != nullptr ? 1 : 0);
}

// Places one glyph on the page and adds a record for each of its Unicode units, up to eight. A
// glyph without Unicode is left out, as are those with non-finite positions or a size outside the
// accepted range.
void PdfTextDevice::addGlyph(PdfGfxState* state, float x, float y, float dx, float dy,
                             float originX, float originY, const uint32_t* unicode,
                             int32_t unicodeLen) {
  if (state == nullptr || unicode == nullptr || unicodeLen <= 0) return;
  // The font's address serves only to tell fonts apart. The flush must precede the assignment, or
  // the old glyphs would be filed under the new font.
  const uintptr_t font = reinterpret_cast<uintptr_t>(state->m_font);
  if (font != m_font) {
    flush();
    m_font = font;
  }
  const uint32_t color = ColorOf(state, true);
  const float* c = state->m_ctm;
  const float* tm = state->m_textMat;
  const double fs = state->m_fontSize;
  // The glyph's up vector (text space (0, fontSize)) and its advance, in
  // page units.
  const double ux = fs * (tm[2] * c[0] + tm[3] * c[2]), uy = fs * (tm[2] * c[1] + tm[3] * c[3]);
  const double ax = double(dx) * c[0] + double(dy) * c[2];
  const double ay = double(dx) * c[1] + double(dy) * c[3];
  // The glyph's origin offset is taken off before the CTM is applied; the vertical branch below
  // starts from x, y without it.
  const double px = x - originX, py = y - originY;
  const double gx = px * c[0] + py * c[2] + c[4], gy = px * c[1] + py * c[3] + c[5];
  const double size = std::hypot(ux, uy);
  // Written as !(size > 0.01) so that a NaN size is refused too.
  if (!std::isfinite(gx) || !std::isfinite(gy) || !std::isfinite(ax) || !std::isfinite(ay) ||
      !(size > 0.01) || size > 1e6) {
    return;
  }
  // Vertical writing (a font of writing mode 1): glyphs hang below their
  // pen position, centred on it across the column, one advance tall.
  if (state->m_font != nullptr && state->m_font->getWMode() == 1) {
    const double vx = x * c[0] + y * c[2] + c[4], vy = x * c[1] + y * c[3] + c[5];
    // The text-space vector (fontSize, 0) in page units; the column is this wide, half on each
    // side of the pen.
    const double wx = fs * (tm[0] * c[0] + tm[1] * c[2]), wy = fs * (tm[0] * c[1] + tm[1] * c[3]);
    if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(wx) || !std::isfinite(wy)) return;
    const int32_t n = unicodeLen > 8 ? 8 : unicodeLen;
    for (int32_t i = 0; i < n; ++i) {
      // The units share the advance: with two units and ay = 24, the first covers 0 to 12 below
      // the pen and the second 12 to 24.
      const double y0 = vy + ay * i / n, y1 = vy + ay * (i + 1) / n;
      const double x0 = vx + ax * i / n, x1 = vx + ax * (i + 1) / n;
      // All four corners are needed because a rotated page can tilt both the advance and the
      // width.
      const double xs[4] = {x0 - wx / 2, x0 + wx / 2, x1 - wx / 2, x1 + wx / 2};
      const double ys[4] = {y0 - wy / 2, y0 + wy / 2, y1 - wy / 2, y1 + wy / 2};
      double l = xs[0], r = xs[0], t = ys[0], b = ys[0];
      for (int k = 1; k < 4; ++k) {
        l = std::fmin(l, xs[k]), r = std::fmax(r, xs[k]);
        t = std::fmin(t, ys[k]), b = std::fmax(b, ys[k]);
      }
      PdfTextGlyph g;
      g.unicode = unicode[i];
      g.fontSize = float(size);
      g.left = float(l), g.right = float(r), g.top = float(t), g.bottom = float(b);
      g.baseline = float(b);
      g.mode = 14;
      g.color = color;
      try {
        m_glyphs.add(g);
      } catch (const std::bad_alloc&) {
        PdfSetError(-1);
        return;
      }
    }
    return;
  }
  // Upright text runs to the right with its up vector pointing up the page.
  const bool upright = ax >= 0 && std::fabs(ay) <= 0.1 * std::fabs(ax) + 0.01 &&
                       std::fabs(ux) <= 0.1 * size && uy < 0;
  // Ligatures (several units for one glyph) share its advance.
  const int32_t n = unicodeLen > 8 ? 8 : unicodeLen;
  for (int32_t i = 0; i < n; ++i) {
    PdfTextGlyph g;
    g.unicode = unicode[i];
    g.fontSize = float(size);
    g.color = color;
    // Upright allows a slope of about a tenth: an ax of 10 accepts an ay up to 1.01. The added
    // 0.01 still lets through a glyph with no advance at all.
    if (upright) {
      // A three-unit ligature with an advance of 18 starting at 100 gives boxes 100 to 106, 106 to
      // 112 and 112 to 118.
      const double w = ax / n;
      g.left = float(gx + w * i), g.right = float(gx + w * (i + 1));
      g.baseline = float(gy);
      // The box is estimated from the font size and not from the outline: a baseline at 200 and
      // size 12 give 188 to 204.
      g.top = float(gy - size), g.bottom = float(gy + size / 3);
      g.mode = 0;
    } else {
      const double x0 = gx + ax * i / n, y0 = gy + ay * i / n;
      const double x1 = gx + ax * (i + 1) / n, y1 = gy + ay * (i + 1) / n;
      // The corners are the two ends of this unit's share of the advance, each also moved by the
      // up vector; their bounding box covers the slanted glyph.
      const double xs[4] = {x0, x1, x0 + ux, x1 + ux}, ys[4] = {y0, y1, y0 + uy, y1 + uy};
      double l = xs[0], r = xs[0], t = ys[0], b = ys[0];
      for (int k = 1; k < 4; ++k) {
        l = std::fmin(l, xs[k]), r = std::fmax(r, xs[k]);
        t = std::fmin(t, ys[k]), b = std::fmax(b, ys[k]);
      }
      g.left = float(l), g.right = float(r), g.top = float(t), g.bottom = float(b);
      g.baseline = float(b);
      // Set for every direction that is not upright, so it is not a measured angle.
      g.mode = 90;
    }
    try {
      m_glyphs.add(g);
    } catch (const std::bad_alloc&) {
      // Units added before the failure stay in the buffer for the next flush.
      PdfSetError(-1);
      return;
    }
  }
}

// A filled path becomes a single rule around all its subpaths; a stroked one gives rules for each
// subpath by itself. A non-finite point ends the call, though rules already added for earlier
// stroked subpaths remain.
void PdfTextDevice::addShape(PdfGfxState* state, bool filled) {
  if (state == nullptr || state->m_path == nullptr) return;
  const PdfPath* path = state->m_path;
  const uint32_t color = ColorOf(state, filled);
  double l = 0, t = 0, r = 0, b = 0;
  bool any = false;
  for (int32_t i = 0; i < path->getNumSubpaths(); ++i) {
    const PdfSubpath* sp = path->getSubpath(i);
    if (sp == nullptr) continue;
    double sl = 0, st = 0, sr = 0, sb = 0;
    bool some = false;
    float xs[5], ys[5];
    for (int32_t k = 0; k < sp->m_count; ++k) {
      float x = 0, y = 0;
      state->transform(sp->m_x[k], sp->m_y[k], &x, &y);
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      // Five points are enough for the rectangle test below, which reads them only when the
      // subpath has four or five.
      if (k < 5) xs[k] = x, ys[k] = y;
      if (!some) {
        sl = sr = x, st = sb = y, some = true;
      } else {
        sl = std::fmin(sl, x), sr = std::fmax(sr, x), st = std::fmin(st, y), sb = std::fmax(sb, y);
      }
    }
    if (!some) continue;
    if (!filled) {
      // A stroked rectangle: its four sides, each a line.
      const int32_t n = sp->m_count;
      const bool closedBox = (n == 4 || (n == 5 && xs[4] == xs[0] && ys[4] == ys[0]));
      bool axisAligned = closedBox;
      for (int32_t k = 0; axisAligned && k < 4; ++k) {
        const int32_t m = (k + 1) % 4;
        // Each side must be exactly horizontal or vertical; the modulo pairs the last corner with
        // the first.
        axisAligned = xs[k] == xs[m] || ys[k] == ys[m];
      }
      // A 200 x 100 box becomes two horizontal rules 200 long and two vertical ones 100 long. At
      // 200 x 10 it stays one rule with the box's full size.
      if (axisAligned && sr - sl > 30 && sb - st > 30) {
        m_page->addRule(float(sl), float(st), float(sr - sl), 0, false, color);
        m_page->addRule(float(sl), float(sb), float(sr - sl), 0, false, color);
        m_page->addRule(float(sl), float(st), 0, float(sb - st), false, color);
        m_page->addRule(float(sr), float(st), 0, float(sb - st), false, color);
      } else {
        m_page->addRule(float(sl), float(st), float(sr - sl), float(sb - st), false, color);
      }
      continue;
    }
    // The first subpath sets the box outright; merging it with the initial zeros would stretch the
    // box to the page's origin.
    if (!any) {
      l = sl, t = st, r = sr, b = sb, any = true;
    } else {
      l = std::fmin(l, sl), r = std::fmax(r, sr), t = std::fmin(t, st), b = std::fmax(b, sb);
    }
  }
  if (any) m_page->addRule(float(l), float(t), float(r - l), float(b - t), true, color);
}

void PdfTextDevice::addPicture(PdfGfxState* state, PdfObject* ref) {
  if (state == nullptr) return;
  // The image fills the unit square of its user space.
  double l = 0, t = 0, r = 0, b = 0;
  // The bits of k give the corners (0,0), (1,0), (0,1) and (1,1). All four are transformed, as two
  // would not bound a rotated or skewed image.
  for (int k = 0; k < 4; ++k) {
    float x = 0, y = 0;
    state->transform(float(k & 1), float(k >> 1), &x, &y);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (k == 0) {
      l = r = x, t = b = y;
    } else {
      l = std::fmin(l, x), r = std::fmax(r, x), t = std::fmin(t, y), b = std::fmax(b, y);
    }
  }
  // Object number 0 marks an image that did not come through an indirect reference.
  const int32_t object = ref != nullptr && ref->isRef() ? ref->ref.num : 0;
  m_page->addImage(float(l), float(t), float(r), float(b), object);
}

void PdfTextDevice::drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                    int32_t width, int32_t height, bool invert, bool inlineImg) {
  // Only the place on the page is recorded here; the stream and its parameters go on to the base
  // class unchanged.
  addPicture(state, ref);
  PdfOutputDevice::drawStencilMask(state, ref, str, width, height, invert, inlineImg);
}

void PdfTextDevice::drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                              int32_t height, PdfImageColorMap* colorMap,
                              const int32_t* maskColors, bool inlineImg) {
  addPicture(state, ref);
  PdfOutputDevice::drawImage(state, ref, str, width, height, colorMap, maskColors, inlineImg);
}
