// KrPainter: the slots and helpers that hand over to the raster back end
// (brush fill driver, pen paint driver, glyph output, clip rectangles and
// clip regions) and the small device-side pixel helpers.
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/geometry/GfxObjList.h"
#include "graphics/painter/KrBrushFillDriver.h"
#include "graphics/geometry/KrClipRects.h"
#include "graphics/raster/KrGlyphOutput.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPainter_p.h"
#include "graphics/painter/KrPenPaintDriver.h"
#include "graphics/fills/KrRegion.h"
#include "image/KrDib.h"

namespace {

// The two rectangle types hold the same four edges, so these conversions copy them unchanged; no
// clamping or reordering happens here.
KrClipRects::Rect toClip(const KrRect& r) { return {r.left, r.top, r.right, r.bottom}; }
KrRect fromClip(const KrClipRects::Rect& r) { return KrRect(r.left, r.top, r.right, r.bottom); }

// Builds a KrClipRects snapshot from the painter's three stored rectangles and the bitmap size. It
// is returned by value, so changes to it do not reach the painter unless they are copied back, as
// trimSecondaryRects does.
KrClipRects clipsOf(const KrPainter* p) {
  KrClipRects clips;
  KrClipRects::Rect c = toClip(p->m_clip), a = toClip(p->m_clipA), b = toClip(p->m_clipB);
  clips.setClipRect(&c, p->m_nWidth, p->m_nHeight);
  clips.setSecondaryClipRectA(&a, p->m_nWidth, p->m_nHeight);
  clips.setSecondaryClipRectB(&b, p->m_nWidth, p->m_nHeight);
  return clips;
}

}  // namespace

// --- slots 74 and 75 ------------------------------------------------------------------------

void KrPainter::fillOutline(agg::scanline_p8* sl, double x1, double y1, double x2, double y2,
                            bool roundShape) {
  if (!hasTarget() || sl == nullptr) {
    // Dropping the collected outline even when nothing is painted keeps it from leaking into the
    // next fill.
    m_raster.m_rasterizer.reset();
    return;
  }
  KrPainterImpl::guardVoid(this, [&] {
    syncRaster();
    KrBrushFillDriver::Brush brush;
    // Without a brush the driver is still called, with the Brush struct's own defaults.
    if (m_pBrush != nullptr) {
      brush.kind = m_pBrush->m_nKind;
      brush.red = m_pBrush->m_nRed;
      brush.green = m_pBrush->m_nGreen;
      brush.blue = m_pBrush->m_nBlue;
      brush.source = m_pBrush;
      brush.rotation = m_nRotation;
      brush.mirror = m_nMirror;
      if (brush.kind == KrBrush::kGradient && m_bDraft) {
        // A gradient drawn in draft quality stands as its representative colour.
        uint8_t a;
        // Only the three colour bytes are overwritten; the alpha that comes back is dropped.
        m_pBrush->gradientColor(&brush.red, &brush.green, &brush.blue, &a);
      }
    }
    // The fill paints under the painter's mix mode (xor, no-op) on the copy
    // path; the driver's raster-operation preparation leaves the mix mode
    // alone and puts it back to copy when done.
    if (m_nRasterOp == 0x00CC0020) m_raster.m_writer.setMixMode(static_cast<uint8_t>(m_nMixMode));
    KrBrushFillDriver::fillOutline(m_raster, brush, *sl, x1, y1, x2, y2, roundShape);
  });
}

// Pen counterpart of fillOutline: it copies the pen's state into a plain struct for the driver. A
// missing pen counts as nothing to paint, and the outline is discarded.
void KrPainter::fillOutlineWith(agg::scanline_p8* sl, double x1, double y1, double x2, double y2) {
  if (!hasTarget() || sl == nullptr || m_pPen == nullptr) {
    m_raster.m_rasterizer.reset();
    return;
  }
  KrPainterImpl::guardVoid(this, [&] {
    syncRaster();
    KrPenPaintDriver::Pen pen;
    pen.red = m_pPen->m_nRed;
    pen.green = m_pPen->m_nGreen;
    pen.blue = m_pPen->m_nBlue;
    pen.alpha = m_pPen->m_nAlpha;
    pen.imageKind = static_cast<uint8_t>(m_pPen->m_nImageKind);
    pen.hasPatternView = m_pPen->patternView() != nullptr;
    pen.collectsPath = m_pPen->collectsPath();
    pen.source = m_pPen;
    pen.rotation = m_nRotation;
    pen.mirror = m_nMirror;
    pen.currentX = m_dCurX;
    pen.currentY = m_dCurY;
    // Passed by address, so the driver works on the painter's own list and not on a copy.
    pen.collected = &m_collected;
    KrPenPaintDriver::fillOutlineWith(m_raster, pen, *sl, x1, y1, x2, y2);
  });
}

// --- clip rectangles -------------------------------------------------------------------------

void KrPainter::storeClampedRect(KrRect* slot, const KrRect* rect) {
  // The result is built in a local and written to the slot last, so rect may point at the slot
  // itself. A null rect is passed on as null.
  KrClipRects::Rect out;
  KrClipRects::Rect in;
  if (rect != nullptr) in = toClip(*rect);
  KrClipRects::storeClampedRect(out, rect ? &in : nullptr, m_nWidth, m_nHeight);
  *slot = fromClip(out);
}

// Setting one secondary rectangle may change the other too, because the trim works on both. A null
// rect skips the trim.
void KrPainter::setSecondaryClipRectA(const KrRect* rect) {
  storeClampedRect(&m_clipA, rect);
  if (rect != nullptr) trimSecondaryRects();
}

void KrPainter::setSecondaryClipRectB(const KrRect* rect) {
  storeClampedRect(&m_clipB, rect);
  if (rect != nullptr) trimSecondaryRects();
}

// Trims a snapshot, then copies back A and B only; m_clip is left as it was.
void KrPainter::trimSecondaryRects() {
  KrClipRects clips = clipsOf(this);
  clips.trimSecondaryRects();
  m_clipA = fromClip(clips.secondaryA());
  m_clipB = fromClip(clips.secondaryB());
}

// A right or bottom edge of 0 means no clip is set, so every point passes. Otherwise left and top
// are inside and right and bottom outside: with edges 10 to 20, x = 10 and x = 19 pass and x = 20
// fails.
bool KrPainter::ptInClipRect(int32_t x, int32_t y) const {
  if (m_clip.right == 0 || m_clip.bottom == 0) return true;
  return m_clip.left <= x && x < m_clip.right && m_clip.top <= y && y < m_clip.bottom;
}

void KrPainter::setPixel(int32_t x, int32_t y, uint32_t color) {
  // Set before the checks, so it is raised even when the pixel is then rejected.
  m_bDirectPixels = 1;
  // The bounds test must come before the row address is formed, since the clip tests let every
  // point through when no clip is set.
  if (!hasTarget() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  if (!ptInClipRect(x, y) || !ptInClipRegion(x, y)) return;
  uint16_t* px = m_raster.m_view.row16(y) + x;
  // Red sits in the low byte: 0x00FF8000 gives r = 0, g = 128, b = 255.
  uint8_t r = color & 255, g = (color >> 8) & 255, b = (color >> 16) & 255;
  // Constant alpha takes precedence over the mix mode, so a translucent pixel is blended even in
  // mode 7. In mode 7 an opaque pixel is XORed, and drawing it twice restores the old value.
  if (m_nConstAlpha < 255) {
    blendPixelAlpha(px, r, g, b);
  } else if (m_nMixMode == 7) {
    *px ^= KrPixelWriter565::pack(r, g, b);
  } else {
    *px = KrPixelWriter565::pack(r, g, b);
  }
}

int32_t KrPainter::setColorRef(uint32_t color) {
  if (m_pPen == nullptr) return -1;
  return static_cast<int32_t>(m_pPen->applyColorRef(color));
}

int32_t KrPainter::setPenColorRGB(uint8_t r, uint8_t g, uint8_t b) {
  if (m_pPen == nullptr) return -1;
  return static_cast<int32_t>(m_pPen->setRGB(r, g, b));
}

// Fills a rectangle whose corners are both inclusive, so equal corners paint one pixel. It writes
// straight to the target and consults neither the clip rectangles nor the clip region.
void KrPainter::fillTargetRectRGB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t r,
                                  uint8_t g, uint8_t b) {
  m_bDirectPixels = 1;
  if (!hasTarget() || m_pTarget == nullptr) return;
  int32_t w = m_nWidth, h = m_nHeight;
  if (x1 < 1 && y1 < 1 && x2 >= w && y2 >= h) {
    m_pTarget->fill(r | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16), 255);
    return;
  }
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // This rejection must precede the clamping. With w = 100 and x from 120 to 130, clamping alone
  // would leave x2 = 99 below x1, and the negative width would turn into a huge memcpy size.
  if (x2 < 0 || y2 < 0 || x1 >= w || y1 >= h) return;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > w - 1) x2 = w - 1;
  if (y2 > h - 1) y2 = h - 1;
  uint16_t c = KrPixelWriter565::pack(r, g, b);
  if (m_nMixMode == 7) {
    for (int32_t y = y1; y <= y2; ++y) {
      uint16_t* row = m_raster.m_view.row16(y);
      for (int32_t x = x1; x <= x2; ++x) row[x] ^= c;
    }
    return;
  }
  // One row is written pixel by pixel and the rest are copied from it, two bytes per pixel. Each
  // row address comes from row16, so no assumption is made about row spacing.
  uint16_t* first = m_raster.m_view.row16(y1);
  for (int32_t x = x1; x <= x2; ++x) first[x] = c;
  size_t bytes = static_cast<size_t>(x2 - x1 + 1) * 2;
  for (int32_t y = y1 + 1; y <= y2; ++y)
    std::memcpy(m_raster.m_view.row16(y) + x1, first + x1, bytes);
}

// The arguments to atan2 are swapped, so the angle is measured from the positive y axis and then
// negated: (0,0) to (0,1) gives zero, (0,0) to (1,0) about -90.
double KrAngleOfVector(double x1, double y1, double x2, double y2) {
  return -std::atan2(x2 - x1, y2 - y1) * 180.0 / 3.14159;
}

// --- glyph output ---------------------------------------------------------------------------

void KrPainter::drawGlyph(int32_t x, int32_t y, int32_t bottomInset, const KrGlyphBitmap* glyph,
                          uint32_t color, const uint16_t* color565) {
  m_bDirectPixels = 1;
  if (!hasTarget() || glyph == nullptr) return;
  syncRaster();
  KrGlyphOutput::drawGlyph(m_raster, clipsOf(this), x, y, bottomInset, glyph, color, color565);
}

// The caller's rectangle takes the place of the painter's own clip rectangles, which are not
// passed on. A null clip reaches the output code as null.
void KrPainter::drawGlyphClipped(const KrRect* clip, int32_t x, int32_t y, int32_t bottomInset,
                                 const KrGlyphBitmap* glyph, uint32_t color,
                                 const uint16_t* color565) {
  m_bDirectPixels = 1;
  if (!hasTarget() || glyph == nullptr) return;
  syncRaster();
  KrClipRects::Rect c;
  if (clip) c = toClip(*clip);
  KrGlyphOutput::drawGlyphClipped(m_raster, clip ? &c : nullptr, x, y, bottomInset, glyph, color,
                                  color565);
}

void KrPainter::fillTextCell(int32_t x, int32_t y, const KrGlyphBitmap* cell, uint32_t textColor,
                             uint32_t cellColor, int32_t advance, int32_t height) {
  m_bDirectPixels = 1;
  if (!hasTarget()) return;
  syncRaster();
  // Unlike the glyph in drawGlyph, a null cell is not turned away here but passed on.
  KrGlyphOutput::fillTextCell(m_raster, clipsOf(this), x, y, cell, textColor, cellColor, advance,
                              height);
}

void KrPainter::fillTextCellClipped(const KrRect* clip, int32_t x, int32_t y,
                                    const KrGlyphBitmap* cell, uint32_t textColor,
                                    uint32_t cellColor, int32_t advance, int32_t height) {
  m_bDirectPixels = 1;
  if (!hasTarget()) return;
  syncRaster();
  KrClipRects::Rect c;
  if (clip) c = toClip(*clip);
  KrGlyphOutput::fillTextCellClipped(m_raster, clip ? &c : nullptr, x, y, cell, textColor,
                                     cellColor, advance, height);
}

// --- clip regions ---------------------------------------------------------------------------

bool KrPainter::ptInClipRegion(int32_t x, int32_t y) {
  if (m_pClipRegion == nullptr) return true;
  return KrPainterImpl::guard(this, true, [&] { return m_pClipRegion->contains(x, y); });
}

// Swaps the region and returns the old one. Neither is freed here, and the painter keeps only the
// raw pointer, so the new region must outlive its use.
KrRegion* KrPainter::setClipRegion(KrRegion* region) {
  KrRegion* previous = m_pClipRegion;
  m_pClipRegion = region;
  applyClipMask(region);
  return previous;
}

// Needed after the attached region's contents change, because the renderer's mask is only updated
// through applyClipMask.
void KrPainter::refreshClipMask() { applyClipMask(m_pClipRegion); }

void KrPainter::applyClipMask(KrRegion* region) {
  if (!hasTarget()) return;
  KrPainterImpl::guardVoid(this, [&] {
    // The mask is handed over with the painter's dimensions, so the region must match them
    // exactly; a 50 by 50 region on a 100 by 100 bitmap gives no mask. buildMask has to run before
    // mask() is read. Null, empty or failed regions all end with masking switched off.
    if (region != nullptr && region->width() == m_nWidth && region->height() == m_nHeight &&
        !region->isEmpty() && region->buildMask() && region->mask() != nullptr) {
      m_raster.m_renderer.setMask(region->mask(), m_nWidth, m_nHeight);
    } else {
      m_raster.m_renderer.setMask(nullptr, 0, 0);
    }
  });
}

// The renderer lets go of the mask before the region is cleared. The region stays attached and can
// be filled again.
void KrPainter::resetClipRegion() {
  if (hasTarget()) m_raster.m_renderer.setMask(nullptr, 0, 0);
  if (m_pClipRegion != nullptr) m_pClipRegion->clear();
}

int32_t KrPainter::combineClipRegion(KrRegion* region, int32_t mode) {
  if (region == nullptr || m_pClipRegion == nullptr) return 0;
  KrPainterImpl::guardVoid(this, [&] {
    bool hadClip = m_clip.right != 0 && m_clip.bottom != 0;
    // An empty region is first seeded with the active clip rectangle, so the combination starts
    // from the area in force. Copy mode skips this.
    if (hadClip && mode != KrRegion::kCopy && m_pClipRegion->isEmpty()) {
      m_pClipRegion->addRect(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom, 0);
    }
    // The clip rectangle is given up only when the combine succeeds. The function itself returns 0
    // on every path, so callers cannot detect a failure from it.
    if (m_pClipRegion->combine(*region, mode) && hadClip) setClipRect(nullptr);
    refreshClipMask();
  });
  return 0;
}

// Needs a closed, non-empty path, a target and an attached region; otherwise it returns false and
// changes nothing.
bool KrPainter::selectClipPath(int32_t mode) {
  if (m_path.count() == 0 || m_bPathOpen || !hasTarget() || m_pClipRegion == nullptr) return false;
  return KrPainterImpl::guard(this, false, [&] {
    if (!m_pClipRegion->addPath(&m_path, static_cast<uint8_t>(mode))) return false;
    // The fill rule is set before the refresh so that the mask is built with it.
    m_pClipRegion->setWinding(m_nFillMode == 1);
    refreshClipMask();
    return true;
  });
}
