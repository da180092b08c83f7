// KrPainter: construction, attribute state, clipping, the path bracket and
// the slot dispatch. Shapes: KrPainterShapes.cpp; surface: KrPainterSurface.cpp;
// transforms: KrPainterTransform.cpp.
#include "graphics/painter/KrPainter.h"

#include <agg_bounding_rect.h>

#include <cmath>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/geometry/KrOutlineBuilder.h"
#include "graphics/painter/KrDefaultFont.h"
#include "graphics/painter/KrPainter_p.h"
#include "graphics/fills/KrRegion.h"
#include "image/KrDib.h"
#include "image/KrImageAttributes.h"

namespace {
// Shared by every painter in the process and read without a lock. Null means that no hook is
// installed, so each call tests it first.
KrFontSelectionHook g_fontSelectionHook = nullptr;
// The table is kept by pointer. The constructor uses its make and the destructor its destroy, so
// the table in place when a painter ends must suit the font made when it began.
const KrDefaultFontHooks* g_defaultFontHooks = nullptr;
}  // namespace

void KrSetFontSelectionHook(KrFontSelectionHook hook) { g_fontSelectionHook = hook; }

void KrSetDefaultFontHooks(const KrDefaultFontHooks* hooks) { g_defaultFontHooks = hooks; }

// fontEnded clears the selection only if it is this very font. The default context then steps in,
// unless it is the one that is ending, which would leave a dangling pointer. A painter that had no
// font selected also gets its default here.
void KrPainterFontEnded(KrPainterAbstract* painter, const KrFontContext* font) {
  if (painter == nullptr || font == nullptr) return;
  painter->fontEnded(font);
  if (painter->m_pFont == nullptr && painter->m_pDefaultFont != font) {
    painter->m_pFont = painter->m_pDefaultFont;
  }
}

KrPainterAbstract::KrPainterAbstract() = default;

// Reports the painter's end for a font the caller selected. KrPainter's destructor has run by now
// and has already cleared m_pFont if it was the default context.
KrPainterAbstract::~KrPainterAbstract() {
  if (g_fontSelectionHook != nullptr && m_pFont != nullptr) {
    g_fontSelectionHook(this, m_pFont, nullptr);
  }
}

int32_t KrPainterAbstract::setSurfaceOption(int32_t, int32_t) { return 0; }

int32_t KrPainterAbstract::setMixMode(int32_t mode) {
  int32_t previous = m_nMixMode;
  m_nMixMode = mode;
  return previous;
}

// The raster layer sits below the font code, so text goes through the font
// side's entry; until that is linked in, nothing can draw text.
__attribute__((weak)) int32_t KrFontContextDrawText(KrFontContext*, KrPainter*, int32_t, int32_t,
                                                    const KrString*, int32_t) {
  return 0;
}

int32_t KrPainterAbstract::drawText(const KrString* text, int32_t x, int32_t y, int32_t flags) {
  if (m_pFont == nullptr) return 0;
  // The cast is valid only because the object is a KrPainter; another subclass of the base would
  // have to override drawText.
  return KrFontContextDrawText(m_pFont, static_cast<KrPainter*>(this), x, y, text, flags);
}

namespace {

// Only right and bottom are tested, so a rectangle with either of them at 0 counts as no clip,
// whatever its left and top are.
bool clipCountsAsNone(const KrRect& r) { return r.right == 0 || r.bottom == 0; }

}  // namespace

void KrPainterAbstract::intersectClipRect(int32_t left, int32_t top, int32_t right,
                                          int32_t bottom) {
  // The abstract base only stores; KrPainter also moves the scan converter.
  if (left == right || top == bottom) {
    // An argument without width or height removes the clip instead of hiding everything: (10, 0,
    // 10, 50) leaves no clip.
    m_clip = KrRect(0, 0, 0, 0);
    return;
  }
  // A stored clip with width and height is intersected edge by edge; otherwise the arguments stand
  // alone. Disjoint rectangles give an inverted result: 0 to 40 with 60 to 100 leaves left 60 and
  // right 40, which resetRasterToClip takes as nothing visible.
  if (m_clip.left != m_clip.right && m_clip.top != m_clip.bottom) {
    left = left > m_clip.left ? left : m_clip.left;
    top = top > m_clip.top ? top : m_clip.top;
    right = right < m_clip.right ? right : m_clip.right;
    bottom = bottom < m_clip.bottom ? bottom : m_clip.bottom;
  }
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > m_nWidth) right = m_nWidth;
  // A result that covers the whole surface is stored as no clip. The test is >= so that a bottom
  // edge exactly at the height gets here too.
  if (bottom >= m_nHeight) {
    if (right == m_nWidth && left == 0 && top == 0) {
      m_clip = KrRect(0, 0, 0, 0);
      return;
    }
    bottom = m_nHeight;
  }
  m_clip = KrRect(left, top, right, bottom);
}

void KrPainterAbstract::setClipRect(const KrRect* rect) {
  // A right or bottom of -32767 acts like a null rectangle and removes the clip. Any other
  // rectangle replaces the stored clip, clamped to the surface, and is not intersected with it.
  if (rect == nullptr || rect->right == -32767 || rect->bottom == -32767) {
    m_clip = KrRect(0, 0, 0, 0);
    return;
  }
  m_clip = KrRect(rect->left < 0 ? 0 : rect->left, rect->top < 0 ? 0 : rect->top,
                  rect->right > m_nWidth ? m_nWidth : rect->right,
                  rect->bottom > m_nHeight ? m_nHeight : rect->bottom);
}

// ---------------------------------------------------------------------------

void* KrPainter::operator new(size_t size) {
  // KrMalloc takes a 32-bit size, so a larger request is refused before the cast could change it.
  // Failure must throw, because a new expression does not test the result of a throwing operator
  // new for null.
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void KrPainter::operator delete(void* p) { KrFree(p); }

KrPainter::KrPainter() {
  // The defaults are selected from the start, and selectPen and selectBrush refuse null, so
  // drawing code can read m_pPen and m_pBrush without a test.
  m_pDefaultBrush = new KrBrush();
  m_pDefaultPen = new KrPen();
  m_pBrush = m_pDefaultBrush;
  m_pPen = m_pDefaultPen;
  m_pDefaultClipRegion = new KrRegion();
  m_pClipRegion = m_pDefaultClipRegion;
  // Text drawn before any font is selected uses the default context.
  if (g_defaultFontHooks != nullptr && g_defaultFontHooks->make != nullptr) {
    // make may return null; m_pFont then stays null and drawText returns 0 until a font is
    // selected.
    m_pDefaultFont = g_defaultFontHooks->make();
    m_pFont = m_pDefaultFont;
  }
  m_raster.resetUpdatedArea();
  m_nCoverageMode = 1;
}

KrPainter::~KrPainter() {
  if (m_pDefaultFont != nullptr) {
    KrFontContext* font = m_pDefaultFont;
    // Cleared first, or the base destructor would hand the hook a font that has been destroyed.
    // For the same reason the hook hears of the default font before destroy is called.
    if (m_pFont == font) m_pFont = nullptr;
    if (g_fontSelectionHook != nullptr) g_fontSelectionHook(this, font, nullptr);
    m_pDefaultFont = nullptr;
    if (g_defaultFontHooks != nullptr && g_defaultFontHooks->destroy != nullptr) {
      g_defaultFontHooks->destroy(font);
    }
  }
  detachTarget();
  delete m_pOffscreen;
  m_pOffscreen = nullptr;
  delete m_pDefaultClipRegion;
  m_pClipRegion = m_pDefaultClipRegion = nullptr;
  delete m_pDefaultPen;
  delete m_pDefaultBrush;
  m_pPen = m_pDefaultPen = nullptr;
  m_pBrush = m_pDefaultBrush = nullptr;
  freeBrushRects();
  KrFree(m_pImageAttributes);
  m_pImageAttributes = nullptr;
}

// setMixMode, setRasterOp and setAntiAlias change only the painter's own fields; the raster side
// sees the new values after this copy.
void KrPainter::syncRaster() {
  m_raster.m_nConstantAlpha = m_nConstAlpha;
  m_raster.m_nMixMode = m_nMixMode;
  m_raster.m_nPolygonFillMode = m_nFillMode;
  m_raster.m_nRasterOp = m_nRasterOp;
  m_raster.m_nCoverageMapMode = m_nCoverageMode;
  m_raster.m_bDraftQuality = m_bDraft;
  m_raster.m_nFlags = m_nFlags;
}

// Drops half-built edges and collected outlines so that they cannot join the next shape. The
// writer goes back to the values a new painter starts with for mix mode and raster operation,
// while the painter's own attributes stay as they were set.
void KrPainter::recover() {
  m_raster.m_rasterizer.reset();
  m_raster.m_rasterizer.setMoveToIgnored(false);
  if (hasTarget()) {
    m_raster.m_writer.setMixMode(13);
    m_raster.m_writer.setRasterOp(0x00CC0020);
    m_raster.m_writer.setAlphaMode(0);
  }
  m_collected.remove_all();
}

// --- attribute selection ---------------------------------------------------

KrPen* KrPainter::selectPen(KrPen* pen) {
  // Null is refused and the current pen stays. The pen is borrowed, so it must outlive its
  // selection; callers restore the old one by selecting the returned pointer.
  if (pen == nullptr) return nullptr;
  KrPen* previous = m_pPen;
  m_pPen = pen;
  return previous;
}

KrBrush* KrPainter::selectBrush(KrBrush* brush) {
  if (brush == nullptr) return nullptr;
  KrBrush* previous = m_pBrush;
  m_pBrush = brush;
  return previous;
}

KrFontContext* KrPainter::selectFont(KrFontContext* font) {
  // A null result means either that null was refused or that no font was selected before. In the
  // second case the old state cannot be restored through this method.
  if (font == nullptr) return nullptr;
  KrFontContext* previous = m_pFont;
  m_pFont = font;
  // Called after m_pFont has changed, with both fonts, so the hook can release the old one's tie
  // to this painter and record the new one.
  if (g_fontSelectionHook != nullptr) g_fontSelectionHook(this, previous, font);
  return previous;
}

uint32_t KrPainter::setRasterOp(uint32_t code) {
  uint32_t previous = m_nRasterOp;
  m_nRasterOp = code;
  return previous;
}

bool KrPainter::setAntiAlias(bool on) {
  // The flag is stored negated: a clear bit means that anti-aliasing is on, so flags of 0 draw
  // smooth edges.
  bool was = (m_nFlags & kFlagNoAntiAlias) == 0;
  if (on) {
    m_nFlags &= ~kFlagNoAntiAlias;
  } else {
    m_nFlags |= kFlagNoAntiAlias;
  }
  return was;
}

bool KrPainter::setAlphaKeep(bool on) {
  bool was = (m_nFlags & kFlagAlphaKeep) != 0;
  // Outside alpha mode the request is ignored and only the present state is reported.
  if (m_nFlags & kFlagAlphaMode) {
    if (on) {
      m_nFlags |= kFlagAlphaKeep;
    } else {
      m_nFlags &= ~kFlagAlphaKeep;
    }
  }
  return was;
}

// --- clipping ----------------------------------------------------------------

void KrPainter::resetRasterToClip() {
  if (!hasTarget()) return;
  KrCellRasterizer& ras = m_raster.m_rasterizer;
  if (clipCountsAsNone(m_clip)) {
    // The scan converter needs a real box, so no clip becomes the whole surface.
    ras.resetClip(0, 0, m_nWidth, m_nHeight);
  } else if (m_clip.left > m_clip.right || m_clip.top > m_clip.bottom) {
    // Two disjoint clip rectangles intersected: nothing is visible until the
    // clip rectangle is replaced.
    ras.resetClip(0, 0, 0, 0);
  } else {
    ras.resetClip(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
  }
}

void KrPainter::clearClipRect() {
  m_clip = KrRect(0, 0, 0, 0);
  if (hasTarget()) {
    resetRasterToClip();
    m_raster.resetUpdatedArea();
  }
}

void KrPainter::intersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Tested on the arguments and not on m_clip, since the base also stores zeros when the result
  // covers the whole surface. Only an empty argument goes through clearClipRect, which resets the
  // updated area as well.
  bool clears = left == right || top == bottom;
  KrPainterAbstract::intersectClipRect(left, top, right, bottom);
  if (clears) {
    clearClipRect();
    return;
  }
  resetRasterToClip();
}

void KrPainter::setClipRect(const KrRect* rect) {
  KrPainterAbstract::setClipRect(rect);
  if (hasTarget()) {
    resetRasterToClip();
    m_raster.resetUpdatedArea();
  }
}

bool KrPainter::setCoverageMask(const uint8_t* mask, int32_t width, int32_t height) {
  if (!hasTarget()) return false;
  if (mask == nullptr) {
    m_raster.m_renderer.setMask(nullptr, 0, 0);
    return true;
  }
  // The mask has to match the surface size exactly; with another size the call is refused and the
  // mask set before stays in place.
  if (width != m_nWidth || height != m_nHeight) return false;
  return m_raster.m_renderer.setMask(mask, width, height);
}

// --- brush rectangles, image attributes, updated area ---------------------------

void KrPainter::setBrushRects(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Each rectangle is allocated on first use and overwritten by later calls until freeBrushRects
  // releases it.
  if (m_pBrushOverride == nullptr) {
    m_pBrushOverride = static_cast<KrRect*>(KrMalloc(sizeof(KrRect)));
    if (m_pBrushOverride == nullptr) return;
  }
  *m_pBrushOverride = KrRect(l, t, r, b);
  if (m_pFillBounds == nullptr) {
    m_pFillBounds = static_cast<KrRect*>(KrMalloc(sizeof(KrRect)));
    if (m_pFillBounds == nullptr) return;
  }
  *m_pFillBounds = KrRect(l, t, r, b);
}

void KrPainter::setBrushRectsFrom(const KrRect* override, const KrRect* fill) {
  if (override != nullptr) {
    if (m_pBrushOverride == nullptr) {
      m_pBrushOverride = static_cast<KrRect*>(KrMalloc(sizeof(KrRect)));
      if (m_pBrushOverride == nullptr) return;
    }
    *m_pBrushOverride = *override;
  }
  // The fill bounds fall back to the override when no fill is given. With only a fill the override
  // is left as it was, and with two nulls nothing changes.
  if (override != nullptr || fill != nullptr) {
    if (m_pFillBounds == nullptr) {
      m_pFillBounds = static_cast<KrRect*>(KrMalloc(sizeof(KrRect)));
      if (m_pFillBounds == nullptr) return;
    }
    *m_pFillBounds = fill != nullptr ? *fill : *override;
  }
}

void KrPainter::freeBrushRects() {
  KrFree(m_pBrushOverride);
  KrFree(m_pFillBounds);
  // Null marks a rectangle as not allocated, so the setters can allocate again and a second call
  // here frees nothing twice.
  m_pBrushOverride = nullptr;
  m_pFillBounds = nullptr;
}

// The picture's display attributes (crop and colour adjustments) that the
// next image draws take.
void KrPainter::setImageAttributes(const KrImageAttributes* attributes) {
  // A copy of the caller's record, or none; without memory the painter keeps
  // none rather than a stale one.
  KrFree(m_pImageAttributes);
  // Cleared before the early returns; otherwise a null argument or a failed allocation would leave
  // a pointer to the freed block, and the destructor would free it again.
  m_pImageAttributes = nullptr;
  if (attributes == nullptr) return;
  void* block = KrMalloc(static_cast<int32_t>(sizeof(KrImageAttributes)));
  if (block == nullptr) return;
  std::memcpy(block, attributes, sizeof(KrImageAttributes));
  m_pImageAttributes = static_cast<KrImageAttributes*>(block);
}

void KrPainter::fillRectWithDib(KrDib* image, const KrRect* rect, int32_t zoom) {
  if (image == nullptr) return;
  fillRectWithImage(image->dib(), rect, zoom);
}

bool KrPainter::updatedRect(KrRect* out) const {
  // Left and top are truncated while right and bottom are rounded up, so partly covered pixels lie
  // inside: 10.4 to 20.2 becomes 10 to 21.
  float f[4];
  if (!m_raster.updatedArea(f)) {
    *out = KrRect(0, 0, 0, 0);
    return false;
  }
  *out = KrRect(KrPoint::truncate(f[0]), KrPoint::truncate(f[1]),
                KrPoint::truncate(std::ceil(f[2])), KrPoint::truncate(std::ceil(f[3])));
  return true;
}

bool KrPainter::setBoundsTracking(bool on, bool draw) {
  // The two modes exclude each other, so both bits go before one is set. Measuring without drawing
  // also empties the scan converter, so that edges already waiting are not measured.
  m_nFlags &= ~(kFlagMergeBounds | kFlagMeasureOnly);
  if (on) {
    m_raster.resetUpdatedArea();
    if (!draw) {
      m_nFlags |= kFlagMeasureOnly;
      m_raster.m_rasterizer.reset();
    } else {
      m_nFlags |= kFlagMergeBounds;
    }
  } else {
    m_raster.m_rasterizer.reset();
    if (hasTarget()) m_raster.m_rasterizer.resetClip(0, 0, m_nWidth, m_nHeight);
  }
  // The raster context works from its own copy of the flags, so the change is passed on at once.
  syncRaster();
  return true;
}

void KrPainter::mergeBounds() { m_raster.mergeBounds(); }

void KrPainter::resetUpdatedArea() { m_raster.resetUpdatedArea(); }

// --- path bracket ----------------------------------------------------------------

void KrPainter::beginPath(bool clear) {
  // Without clear, new geometry is appended to what the path already holds. endPath keeps the
  // recorded path for later use, while abortPath discards it.
  if (clear) {
    m_path.clear();
    m_raster.m_rasterizer.reset();
  }
  m_bPathOpen = 1;
}

void KrPainter::endPath() { m_bPathOpen = 0; }

void KrPainter::abortPath() {
  m_bPathOpen = 0;
  m_path.clear();
  m_raster.m_rasterizer.reset();
}

void KrPainter::closeFigure() {
  if (m_bPathOpen) m_path.addCloseFigure(1, 1);
}

namespace {

// An arc is open unless its variant is 1, the case isClosedEntry takes. Kinds in neither function,
// such as a close-figure entry, decide nothing, and the searches in findLineEnds pass over them.
bool isOpenEntry(const GfxObjList* list, int32_t i) {
  switch (list->kind(i)) {
    case kGfxLineTo:
    case kGfxPolyline:
    case kGfxPolylineTo:
    case kGfxPolyBezier:
    case kGfxPolyBezierTo:
      return true;
    case kGfxArc:
      return static_cast<const GfxArcEntry*>(list->entry(i))->variant != 1;
    default:
      return false;
  }
}

bool isClosedEntry(const GfxObjList* list, int32_t i) {
  // Kinds 8 and 13 count as closed too; the recorded path has no operation
  // that makes them, so no list holds them.
  switch (static_cast<int>(list->kind(i))) {
    case kGfxRectangle:
    case kGfxRoundRect:
    case kGfxEllipse:
    case kGfxPolygon:
    case kGfxPolyPolygon:
    case 8:
    case 13:
      return true;
    case kGfxArc:
      return static_cast<const GfxArcEntry*>(list->entry(i))->variant == 1;
    default:
      return false;
  }
}

}  // namespace

// Finds the entries where line ends may sit: the first open entry from the front and the last one
// from the back. A closed entry met earlier ends that search with -1. For a polyline followed by a
// rectangle, firstIndex is 0 and lastIndex is -1. Either pointer may be null.
void KrPainter::findLineEnds(const GfxObjList* path, int32_t* lastIndex,
                             int32_t* firstIndex) const {
  if (path == nullptr || path->count() == 0) {
    if (lastIndex) *lastIndex = -1;
    if (firstIndex) *firstIndex = -1;
    return;
  }
  int32_t stop = 0;
  if (firstIndex) {
    *firstIndex = -1;
    int32_t i = 0;
    for (; i < path->count(); ++i) {
      if (isOpenEntry(path, i)) {
        *firstIndex = i;
        break;
      }
      if (isClosedEntry(path, i)) break;
    }
    // The loop ran out without meeting an open or closed entry, so there is no line to decorate at
    // either end.
    if (i == path->count()) {
      if (lastIndex) *lastIndex = -1;
      return;
    }
    // The backward search need not pass the entry where the forward one stopped, as nothing before
    // it is open.
    stop = i;
  }
  if (lastIndex) {
    *lastIndex = -1;
    for (int32_t i = path->count() - 1; i >= stop; --i) {
      if (isOpenEntry(path, i)) {
        *lastIndex = i;
        break;
      }
      if (isClosedEntry(path, i)) break;
      // A close entry with both values at 1 joins the last figure's ends, so there is no free end
      // to report.
      if (path->kind(i) == kGfxCloseFigure) {
        auto* c = static_cast<const GfxCloseEntry*>(path->entry(i));
        if (c->closeFlag == 1 && c->closeMode == 1) break;
      }
    }
  }
}

// --- current point and lines ---------------------------------------------------

void KrPainter::moveTo(double x, double y) {
  // While a bracket is open the point goes only to the recorded path; the current point keeps its
  // value from before the bracket. lineTo does the same.
  if (m_bPathOpen) {
    m_path.addPoint(x, y, 1);
    return;
  }
  m_dCurX = x;
  m_dCurY = y;
}

void KrPainter::lineTo(double x, double y) {
  if (!hasTarget()) return;
  if (m_bPathOpen) {
    m_path.addPoint(x, y, 0);
    return;
  }
  if (x == m_dCurX && y == m_dCurY) return;
  if (!KrPenVisible(m_pPen)) return;
  KrPainterImpl::guardVoid(this, [&] {
    double start[2] = {m_dCurX, m_dCurY};
    double end[2] = {x, y};
    // A line end the pen does not set is passed as null.
    const KrLineEnd* first = m_pPen->m_startEnd.isSet() ? &m_pPen->m_startEnd : nullptr;
    const KrLineEnd* second = m_pPen->m_endEnd.isSet() ? &m_pPen->m_endEnd : nullptr;
    drawLineSegment(start, end, first, second);
  });
  m_dCurX = x;
  m_dCurY = y;
}

void KrPainter::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!hasTarget()) return;
  // Built on moveTo and lineTo, so an open bracket records the line instead of drawing it.
  moveTo(x1, y1);
  lineTo(x2, y2);
}

// --- rectangles dispatch -------------------------------------------------------------

bool KrPainter::rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem16a(l, t, r, b);
  }
  // With a visible pen, drawRectOutline does both jobs and its last argument says whether to fill
  // first. Without one only the fill is left, and false means that neither pen nor brush is
  // visible.
  if (KrPenVisible(m_pPen)) {
    drawRectOutline(l, t, r, b, KrBrushVisible(m_pBrush) ? 1 : 0);
    return true;
  }
  if (KrBrushVisible(m_pBrush)) return fillRect(l, t, r, b);
  return false;
}

bool KrPainter::frameRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    // This is the same entry that rectangle records; the path does not keep that only a frame was
    // asked for.
    return m_path.addItem16a(l, t, r, b);
  }
  if (!KrPenVisible(m_pPen)) return false;
  drawRectOutline(l, t, r, b, 0);
  return true;
}

void KrPainter::fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) {
  if (!hasTarget()) return;
  // Red is in the low byte: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is
  // ignored.
  fillSolidRectRGB(l, t, r, b, color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

// The image operations (slots 57 to 62 and 76) are in KrPainterImage.cpp.
