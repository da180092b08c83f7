// KrPainter: the drawing surface (attach and detach, alpha mode, the
// transparency layer, off-screen drawing, clearing, writer preparation and
// the single-pixel blends of glyph output).
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPainter_p.h"
#include "graphics/fills/KrRegion.h"
#include "image/KrDib.h"

namespace {

// Chooses the image the painter draws into and keeps the raster's view of it in step as modes
// change. A new target goes through detachTarget, then m_pTarget and the ownership flag are set,
// then attachTarget binds the raster and takes over its size. Alpha mode and the transparency
// layer exclude each other, so entering one ends the other. An off-screen pass exchanges m_pTarget
// and m_pOffscreen and parks the active mode in m_nSuspended until the pass ends.
constexpr uint32_t kKeyColor = 0xF7F7F7;

// A 16-bit image of the size, or null.
KrDib* newSurface(int32_t width, int32_t height, bool withAlpha) {
  KrDib* dib;
  try {
    dib = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The mask is tried only after the image itself was created, and a half-made image is deleted
  // here. On success the caller owns the result.
  if (!dib->create(width, height, 16) || (withAlpha && !dib->createMask(nullptr, 0))) {
    delete dib;
    return nullptr;
  }
  return dib;
}

}  // namespace

// The caller keeps ownership of the image, so it must outlive its use as the target. A refused
// argument leaves the previous target attached, but a failure in attachTarget leaves the painter
// with none.
bool KrPainter::begin(KrDib* image) {
  if (image == nullptr || image->dib() == nullptr) return false;
  // Only 16-bit targets can be drawn: refused before the current target goes.
  if (image->bitCount() != 16) return false;
  detachTarget();
  m_pTarget = image;
  m_bTargetOwned = 0;
  return attachTarget();
}

// The painter owns the KrDib it wraps around the header and deletes it on detach. Unlike begin, it
// drops the old target before the header is examined, so a header that is refused leaves no
// target.
bool KrPainter::beginPacked(KrBitmapInfoHeader** packed) {
  if (packed == nullptr || *packed == nullptr) return false;
  detachTarget();
  KrDib* dib;
  try {
    dib = new KrDib();
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!dib->attach(*packed, 1) || dib->bitCount() != 16) {
    delete dib;
    return false;
  }
  m_pTarget = dib;
  m_bTargetOwned = 1;
  return attachTarget();
}

bool KrPainter::attachTarget() {
  syncRaster();
  if (!m_raster.attach(m_pTarget)) {
    // An owned image is deleted on failure because no later detach would find it once m_pTarget is
    // null.
    if (m_bTargetOwned) delete m_pTarget;
    m_pTarget = nullptr;
    m_bTargetOwned = 0;
    m_nWidth = m_nHeight = 0;
    return false;
  }
  m_nWidth = m_raster.width();
  m_nHeight = m_raster.height();
  if (m_pClipRegion != nullptr) m_pClipRegion->setSize(m_nWidth, m_nHeight);
  m_raster.resetUpdatedArea();
  return true;
}

void KrPainter::detachTarget() {
  if (m_nFlags & kFlagOffscreen) {
    // Detaching during an off-screen pass: the real target comes back first
    // so that it is never mistaken for the painter's own surface.
    KrDib* surface = m_pTarget;
    // m_bTargetOwned describes the real target, so the exchange must come before the delete below;
    // otherwise the flag would be applied to the off-screen surface.
    m_pTarget = m_pOffscreen;
    m_pOffscreen = surface;
    m_nSuspended = 0;
  }
  if (m_pTarget != nullptr && m_bTargetOwned) delete m_pTarget;
  m_bTargetOwned = 0;
  m_pTarget = nullptr;
  m_nWidth = m_nHeight = 0;
  m_raster.detach();
  delete m_pLayerBackground;
  delete m_pLayerSurface;
  m_pLayerBackground = m_pLayerSurface = nullptr;
  KrFree(m_pLayerPlanes);
  m_pLayerPlanes = nullptr;
  // Every flag except kFlagLayerOverWhite is dropped, so alpha mode, the layer and
  // kFlagKeepOffscreen have to be set again for the next target.
  m_nFlags &= kFlagLayerOverWhite;
  syncRaster();
}

// Rebinds the raster after m_pTarget was exchanged, carrying the layer planes pointer across the
// attach. On failure m_pTarget stays set and only the size becomes zero, which lets beginOffscreen
// exchange the images back.
bool KrPainter::reattachTarget() {
  if (m_pTarget == nullptr) return false;
  KrLayerPlanes* planes = m_raster.m_view.layerPlanes;
  if (!m_raster.attach(m_pTarget)) {
    m_nWidth = m_nHeight = 0;
    return false;
  }
  m_raster.m_view.layerPlanes = planes;
  m_nWidth = m_raster.width();
  m_nHeight = m_raster.height();
  refreshClipMask();
  return true;
}

// The result says whether the option is known: 1 for options 0 and 1, and 0 for others. It does
// not report whether the layer could be opened.
int32_t KrPainter::setSurfaceOption(int32_t option, int32_t value) {
  if (option == 0) {
    setTransparencyLayer(value != 0);
    return 1;
  }
  if (option == 1) {
    if (value != 0) {
      m_nFlags |= kFlagKeepOffscreen;
    } else {
      m_nFlags &= ~kFlagKeepOffscreen;
      delete m_pOffscreen;
      m_pOffscreen = nullptr;
    }
    return 1;
  }
  return 0;
}

bool KrPainter::setAlphaMode(bool on, bool dropPlane) {
  m_bDirectPixels = 1;
  if (!hasTarget()) return false;
  if (on) {
    if (m_nFlags & kFlagLayer) setTransparencyLayer(false);
    if (!m_pTarget->createMask(nullptr, 0)) return false;
    m_nFlags |= kFlagAlphaMode;
    m_pTarget->fill(kKeyColor, 255);
    // The plane is fetched after createMask, and its stride is the width itself: one byte per
    // pixel without row padding, as clear also assumes.
    m_raster.m_view.alphaPlane = m_pTarget->maskBits();
    m_raster.m_view.alphaStride = m_raster.m_view.alphaPlane ? m_nWidth : 0;
  } else {
    m_raster.m_view.alphaPlane = nullptr;
    m_raster.m_view.alphaStride = 0;
    m_nFlags &= ~(kFlagAlphaMode | kFlagAlphaKeep);
    // With dropPlane false the raster stops using the plane but the image keeps its mask.
    if (dropPlane && m_pTarget) m_pTarget->dropMask();
  }
  syncRaster();
  return true;
}

bool KrPainter::setTransparencyLayer(bool on) {
  m_bDirectPixels = 1;
  if (!hasTarget()) return false;
  // Shared exit for switching off and for each allocation failure, so a layer that could not be
  // completed leaves no flag or buffer behind. The raster's pointer is cleared before the planes
  // it refers to are freed.
  auto end = [&](bool orderly) {
    m_nFlags &= ~(kFlagLayer | kFlagLayerSwapped);
    m_bHighlightLayer = false;
    delete m_pLayerBackground;
    delete m_pLayerSurface;
    m_pLayerBackground = m_pLayerSurface = nullptr;
    m_raster.m_view.layerPlanes = nullptr;
    KrFree(m_pLayerPlanes);
    m_pLayerPlanes = nullptr;
    syncRaster();
    return orderly;
  };
  if (!on) return end(true);
  if (m_nFlags & kFlagAlphaMode) setAlphaMode(false, true);
  // The layer over white (raster device) draws like the plain layer here.
  if (m_pLayerBackground == nullptr) m_pLayerBackground = newSurface(m_nWidth, m_nHeight, false);
  if (m_pLayerBackground == nullptr) return end(false);
  size_t bytes = static_cast<size_t>(m_pTarget->bytesPerLine(8)) * m_nHeight;
  std::memcpy(m_pLayerBackground->bits(), m_pTarget->bits(), bytes);
  if (m_pLayerSurface == nullptr) m_pLayerSurface = newSurface(m_nWidth, m_nHeight, true);
  if (m_pLayerSurface == nullptr) return end(false);
  m_pLayerSurface->fill(kKeyColor, 255);
  if (m_pLayerPlanes == nullptr) {
    m_pLayerPlanes = static_cast<KrLayerPlanes*>(KrMalloc(sizeof(KrLayerPlanes)));
    if (m_pLayerPlanes == nullptr) return end(false);
  }
  m_pLayerPlanes->background = reinterpret_cast<uint16_t*>(m_pLayerBackground->bits());
  m_pLayerPlanes->layer = reinterpret_cast<uint16_t*>(m_pLayerSurface->bits());
  m_pLayerPlanes->layerAlpha = m_pLayerSurface->maskBits();
  // The raster gets the planes only after all three pointers are filled in.
  m_raster.m_view.layerPlanes = m_pLayerPlanes;
  m_nFlags |= kFlagLayer;
  syncRaster();
  return true;
}

// Opening twice is harmless, but a plain layer that is already open makes this fail, so
// flushHighlightLayer never closes a layer opened for another purpose.
bool KrPainter::beginHighlightLayer() {
  if (highlightLayerOpen()) return true;
  if ((m_nFlags & kFlagLayer) != 0 || !setTransparencyLayer(true)) return false;
  m_bHighlightLayer = true;
  m_nMixMode = KrPixelWriter565::kMixDarker;
  syncRaster();
  return true;
}

void KrPainter::flushHighlightLayer() {
  if (!highlightLayerOpen()) return;
  m_bHighlightLayer = false;
  setTransparencyLayer(false);
  // The mix mode becomes copy whatever it was before the highlight layer was opened.
  m_nMixMode = KrPixelWriter565::kMixCopy;
  syncRaster();
}

void KrPainter::clear() {
  m_bDirectPixels = 1;
  if (!hasTarget()) return;
  if (m_nFlags & kFlagAlphaMode) {
    if (uint8_t* plane = m_pTarget->maskBits()) {
      std::memset(plane, 0, static_cast<size_t>(m_nWidth) * m_nHeight);
    }
    m_pTarget->fill(kKeyColor, 255);
    return;
  }
  // An open layer is closed by clearing, while alpha mode above stays on and is filled with the
  // key colour instead of m_nBkColor.
  if (m_nFlags & kFlagLayer) setTransparencyLayer(false);
  m_pTarget->fill(m_nBkColor, 255);
}

void KrPainter::fillTarget(uint32_t color) {
  m_bDirectPixels = 1;
  if (!hasTarget() || m_pTarget == nullptr) return;
  m_pTarget->fill(color, 255);
}

void KrPainter::fillTargetRGB(uint8_t r, uint8_t g, uint8_t b) {
  // Red goes in the lowest byte: r 0x12, g 0x34, b 0x56 give 0x563412.
  fillTarget(r | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16));
}

bool KrPainter::beginOffscreen(bool on, int32_t width, int32_t height, KrRect* outOverride,
                               KrRect* outFill) {
  m_bDirectPixels = 1;
  if (!hasTarget()) return false;
  if (on) {
    // Passes do not nest: a second start would hand the real target out as
    // the surface.
    if (m_nFlags & kFlagOffscreen) return false;
    if (width < 1 || height < 1) return false;
    bool fits = false;
    if (m_pOffscreen != nullptr) {
      int32_t w = 0, h = 0;
      m_pOffscreen->size(&w, &h);
      // A kept surface is reused only at exactly the same size and depth; otherwise it is created
      // anew in the same object.
      fits = w == width && h == height && m_pOffscreen->bitCount() == 16;
      if (!fits && !m_pOffscreen->create(width, height, 16)) {
        delete m_pOffscreen;
        m_pOffscreen = nullptr;
        return false;
      }
    } else {
      m_pOffscreen = newSurface(width, height, false);
      if (m_pOffscreen == nullptr) return false;
    }
    m_pOffscreen->fill(m_nBkColor, 255);
    // -32767 marks a rectangle the painter does not have. At the end of the pass, a rectangle
    // whose top or bottom still holds it is not written back.
    KrRect none(-32767, -32767, -32767, -32767);
    if (outOverride) *outOverride = m_pBrushOverride ? *m_pBrushOverride : none;
    if (outFill) *outFill = m_pFillBounds ? *m_pFillBounds : none;
    if (!(m_nFlags & kFlagOffscreen)) {
      // The alpha and layer planes belong to the real target, so their mode is switched off while
      // another surface is drawn into.
      if (m_nFlags & kFlagAlphaMode) {
        m_nSuspended = 1;
        m_nFlags &= ~kFlagAlphaMode;
      } else if (m_nFlags & kFlagLayer) {
        m_nSuspended = 2;
        m_nFlags &= ~kFlagLayer;
      }
      m_nFlags |= kFlagOffscreen;
    }
    KrDib* previous = m_pTarget;
    m_pTarget = m_pOffscreen;
    m_pOffscreen = previous;
    if (!reattachTarget()) {
      // The surface cannot be drawn into: go back to the real target.
      m_pOffscreen = m_pTarget;
      m_pTarget = previous;
      reattachTarget();
      return false;
    }
    syncRaster();
    return true;
  }
  if (m_nFlags & kFlagOffscreen) {
    KrDib* previous = m_pTarget;
    m_pTarget = m_pOffscreen;
    m_pOffscreen = previous;
    // This must precede the restoring of the alpha stride, since m_nWidth is the off-screen width
    // until the real target is attached again.
    reattachTarget();
    if (m_nSuspended == 1) {
      m_nFlags |= kFlagAlphaMode;
      m_raster.m_view.alphaPlane = m_pTarget->maskBits();
      m_raster.m_view.alphaStride = m_raster.m_view.alphaPlane ? m_nWidth : 0;
    } else if (m_nSuspended == 2 && m_pLayerPlanes != nullptr) {
      m_nFlags |= kFlagLayer;
      m_raster.m_view.layerPlanes = m_pLayerPlanes;
    }
    m_nSuspended = 0;
    m_nFlags &= ~kFlagOffscreen;
  }
  if (outOverride && m_pBrushOverride && outOverride->top != -32767 &&
      outOverride->bottom != -32767) {
    *m_pBrushOverride = *outOverride;
  }
  if (outFill && m_pFillBounds && outFill->top != -32767 && outFill->bottom != -32767) {
    *m_pFillBounds = *outFill;
  }
  // After the exchange above m_pOffscreen is the temporary surface again, so this delete does not
  // touch the real target.
  if (!(m_nFlags & kFlagKeepOffscreen)) {
    delete m_pOffscreen;
    m_pOffscreen = nullptr;
  }
  syncRaster();
  return true;
}

void KrPainter::prepareWriter(bool ropPath, const KrImageView* source) {
  syncRaster();
  m_raster.prepareWriter(ropPath, source);
}

void KrPainter::resetShapeState(bool ropPath) {
  syncRaster();
  m_raster.resetShapeState(ropPath);
}

void KrPainter::blendPixel(uint16_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
  uint32_t p = *pixel;
  uint32_t B = (p & 0x1F) * 8, G = ((p >> 5) & 0x3F) * 4, R = ((p >> 11) & 0x1F) * 8;
  // Widening by shifts gives at most 248 or 252, so full channels are raised to 255. Without this,
  // alpha 0 over a full red would give 255 * 248 = 63240, whose top five bits are 30 instead of
  // 31.
  if (B == 248) B = 255;
  if (G == 252) G = 255;
  if (R == 248) R = 255;
  // Each weighted sum is at most 255 * 255 = 65025 and fits 16 bits, so its top five or six bits
  // are the new channel; the masks and shifts only move them into place.
  uint32_t inv = 255 - alpha;
  *pixel = static_cast<uint16_t>(((inv * R + alpha * r) & 0xF800) |
                                 (((inv * G + alpha * g) >> 5) & 0x07E0) |
                                 (((inv * B + alpha * b) >> 11) & 0x001F));
}
