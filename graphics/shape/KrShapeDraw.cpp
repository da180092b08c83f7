// The shape drawing driver: which steps run for one paint, in which order,
// and the guards around them.
#include "graphics/shape/KrShapeDraw.h"

#include <algorithm>
#include <cstdlib>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/geometry/KrGeometry.h"
#include "common/records/KrThreadState.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "graphics/shape/KrShapeRenderItems.h"
#include "graphics/shape/ShapePainterGuard.h"
#include "image/KrDib.h"

namespace {

// The painter's clip narrowed to the shape's clip record for one step.
struct ShapeClipScope {
  // The set comes before the guard because members are built in declaration order: clipOf fills it
  // while the guard's constructor arguments are worked out. It also outlives the guard, since
  // destruction runs the other way.
  ShapeClipSet set{};
  ShapePainterGuard guard;
  ShapeClipScope(KrPainter* painter, const ShapeClipRecord* record)
      : guard(painter, clipOf(record, &set).clip, set.second, set.third, set.m_bValid != 0) {}
  static const ShapeClipSet& clipOf(const ShapeClipRecord* record, ShapeClipSet* s) {
    ShapeClipSet::set(s, s, record);
    return *s;
  }
};

}  // namespace

// Switches time slicing off for the thread while a shape is drawn. With no context, no thread
// state or kModeKeepInterrupts set, nothing is changed and m_pState is not assigned, which the
// destructor takes as nothing to put back.
ShapeInterruptionGuard::ShapeInterruptionGuard() {
  KrEngineContext* context = KrGetContext();
  if (context == nullptr || (context->m_nModeFlags & kModeKeepInterrupts) != 0) return;
  m_pState = KrFindThreadState(context);
  if (m_pState == nullptr) return;
  m_nSaved = m_pState->m_bTimeSliced;
  m_pState->m_bTimeSliced = 0;
}

ShapeInterruptionGuard::~ShapeInterruptionGuard() {
  // The flag is only ever switched back on, and only if it was on before. Nested guards therefore
  // work: an inner one saves 0 and leaves the flag off, and the outermost one restores it.
  if (m_pState != nullptr && m_nSaved) m_pState->m_bTimeSliced = 1;
}

// Adds mode bits to the context for one scope. The whole flag word is saved, not just the added
// bits, so any other mode bit changed inside the scope is undone with them: 0x0004 with 0x0010
// added becomes 0x0014 and ends as 0x0004 again.
ShapeModeFlagGuard::ShapeModeFlagGuard(uint16_t bits) {
  KrEngineContext* context = KrGetContext();
  if (context == nullptr) return;
  m_bHave = true;
  m_nSaved = context->m_nModeFlags;
  context->m_nModeFlags = static_cast<uint16_t>(context->m_nModeFlags | bits);
}

ShapeModeFlagGuard::~ShapeModeFlagGuard() {
  KrEngineContext* context = KrGetContext();
  if (m_bHave && context != nullptr) context->m_nModeFlags = m_nSaved;
}

// A flat shape is current when both its frame and the draw box worked out from that frame match
// the stored ones. A 3D shape does not compare the rectangle at all: it needs an extrusion model
// and render items that include item 1.
bool KrShape::isGeometryCurrent(const KrRect& rect) const {
  if (!has3D()) return m_rectFrame == rect && m_rectDraw == drawBox(rect);
  return m_pExtrusionModel != nullptr && m_pRenderItems != nullptr && !m_pRenderItems->isEmpty() &&
         m_pRenderItems->contains(1);
}

// The zero result means nothing was painted. draw2D then goes on to paintGeometry, and the probe's
// draw goes on to drawPicture.
int32_t KrShape::drawPictureFill(const ShapeDrawView*, KrPainter*, const KrRect&, int32_t, int32_t,
                                 int32_t) {
  // Picture fills are painted by the shape painter through a picture brush
  // (the picture format keeps no clip switch that would ask for a clipped
  // blit instead).
  return 0;
}

void KrShape::draw2D(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, int32_t originX, int32_t originY,
                     bool pictureSwitch, int32_t passOn) {
  // Such a picture belongs to the 3D body, so the picture steps are skipped and the shape is
  // painted as geometry alone.
  if (pictureSwitch && isOoxml() && pictureOn3D()) pictureSwitch = false;
  if (pictureSwitch) {
    // The picture is prepared before drawing starts. The result is handed on, but drawPicture
    // leaves that parameter unnamed and does not act on it; drawPictureClipped looks the image up
    // in the cache for itself.
    int32_t decoded = preparePictureImage(view, left, top, right, bottom, originX, originY, 0);
    drawPicture(view, painter, left, top, right, bottom, originX, originY, passOn, decoded);
    return;
  }
  if (drawPictureFill(view, painter, KrRect(left, top, right, bottom), originX, originY, passOn) !=
      0) {
    return;
  }
  paintGeometry(view, painter, left, top, right, bottom, originX, originY, false, true);
}

void KrShape::drawPicture(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
                          int32_t right, int32_t bottom, int32_t originX, int32_t originY,
                          int32_t passOn, int32_t) {
  if (view == nullptr || painter == nullptr) return;
  // The first geometry paint goes under the picture, so the fill shows wherever the picture leaves
  // it uncovered.
  paintGeometry(view, painter, left, top, right, bottom, originX, originY, false, true);
  bool throughGeometry = pictureThroughGeometry();
  // The blit is used only when the painter is not drawing a silhouette and the picture does not go
  // through the geometry. In either of those cases the geometry is painted a second time below,
  // with throughGeometry telling it which case applies.
  if ((painter->m_nFlags & kPainterSilhouette) == 0 && !throughGeometry) {
    drawPictureClipped(view, painter, KrRect(left, top, right, bottom), originX, originY,
                       KrShapeFormat::m_pPicture, 0, passOn);
    return;
  }
  paintGeometry(view, painter, left, top, right, bottom, originX, originY, throughGeometry, true);
}

bool KrShape::playsMetafileInto(KrPainter* painter, int32_t turn,
                                const KrPictureFormat* format) const {
  // Only a device that takes text as text (the export devices in their
  // text modes) gains from the drawing calls: the picture's text stays
  // text there, where its rendering was one image. A turned, mirrored,
  // recoloured, faded or cropped picture keeps the image, which shows
  // those (the device's text is not clipped to a crop).
  const int32_t mode = painter != nullptr ? painter->slot70() : 0;
  // A null painter was read as mode 0 and leaves here, so the painter can be dereferenced further
  // down without another check.
  if (mode != 1 && mode != 2) return false;
  if (KrShapePictures().playMetafile == nullptr || m_pPictureCache == nullptr) return false;
  if (turn != 0 || m_bFlipH != 0 || m_bFlipV != 0 || painter->m_nConstAlpha != 255) return false;
  if (m_fill.effectiveAlpha() != 255) return false;
  // No format means no crop, tiling or recolouring to lose, so the metafile may be played. With a
  // format, one setting away from its neutral value is enough to keep the image.
  return format == nullptr ||
         (format->m_bTiled == 0 && format->cropRect().set == 0 && format->m_bGrayscale == 0 &&
          format->m_bBilevel == 0 && format->m_nBrightness == 0 && format->m_nContrast == 0 &&
          format->m_crTransparent == KrPictureFormat::kNoColor &&
          format->m_crExtra1 == KrPictureFormat::kNoColor &&
          format->m_crExtra2 == KrPictureFormat::kNoColor &&
          format->m_crExtra3 == KrPictureFormat::kNoColor);
}

// Call this only after playsMetafileInto has said yes: the painter, the picture cache and the
// playMetafile hook are used here unchecked. A zero result means the hook played nothing, and both
// callers then fall back to drawing the decoded image.
int32_t KrShape::playMetafileInto(KrPainter* painter, const KrRect& device,
                                  KrPictureFormat* format) {
  const KrShapePictureHooks& hooks = KrShapePictures();
  if (hooks.setOrientation != nullptr) {
    hooks.setOrientation(m_pPictureCache, format, 255, false, false, false);
  }
  KrRect savedClip;
  painter->clipRect(&savedClip);
  if (m_pClipRects != nullptr) {
    // Starts from the whole picture box and is cut by each clip rectangle in turn, skipping null
    // entries. A box spanning 0 to 100 with clips 10 to 80 and 50 to 120 ends as 50 to 80.
    KrRect visible = device;
    for (const KrRect* r : m_pClipRects->rects) {
      if (r != nullptr) visible = visible & *r;
    }
    painter->intersectClipRect(visible.left, visible.top, visible.right, visible.bottom);
  }
  int32_t played = 0;
  // The clip has to be put back on this way out too, or everything painted later would stay cut to
  // this picture. The exception is then passed on unchanged.
  try {
    played = hooks.playMetafile(m_pPictureCache, painter, device);
  } catch (...) {
    painter->setClipRect(&savedClip);
    throw;
  }
  painter->setClipRect(&savedClip);
  return played;
}

// Draws the cached picture into the rectangle and returns 1, or returns 0 when there is no usable
// image. A non-zero fast skips metafile playing and the shape's clip rectangles, and draws with
// the painter's constant alpha at 255.
int32_t KrShape::drawPictureClipped(const ShapeDrawView* view, KrPainter* painter,
                                    const KrRect& rect, int32_t originX, int32_t originY,
                                    KrPictureFormat* format, uint8_t fast, int32_t) {
  if (view == nullptr || painter == nullptr || m_pPictureCache == nullptr) return 0;
  const KrShapePictureHooks& hooks = KrShapePictures();
  if (hooks.decodedImage == nullptr) return 0;
  // The logical rectangle is scaled to pixels first and the origin added afterwards, so the origin
  // is already in pixels and must not be zoomed.
  KrRect device(KrLogToPixel(rect.left, view->resX, view->zoom) + originX,
                KrLogToPixelEx(rect.top, view->resY, false, view->zoom) + originY,
                KrLogToPixel(rect.right, view->resX, view->zoom) + originX,
                KrLogToPixelEx(rect.bottom, view->resY, false, view->zoom) + originY);
  // A placed picture thinner than a pixel (a rule drawn as a picture a few
  // twips tall) still leaves one row or column of ink.
  if (rect.bottom > rect.top && device.bottom <= device.top) device.bottom = device.top + 1;
  if (rect.right > rect.left && device.right <= device.left) device.right = device.left + 1;
  // The picture is decoded for the box it covers once turned, and drawn
  // turned about the box's centre by the painter.
  const int32_t turn = effectiveRotation() % 360;
  // Both boxes are needed from here on: device may grow to the bounds of the turned picture and
  // sets the decode size, while unturned is what the painter stretches into and turns.
  const KrRect unturned = device;
  if (turn != 0) device = KrGeometry::rotate(device, turn);
  bool tiled = format != nullptr && format->m_bTiled != 0;
  // playsMetafileInto refuses any turn, so device still equals the unturned box when the metafile
  // is played. If playing yields 0, the code carries on with the decoded image.
  if (!fast && playsMetafileInto(painter, turn, format) &&
      playMetafileInto(painter, device, format) != 0) {
    return 1;
  }
  KrDib* image = hooks.decodedImage(m_pPictureCache, nullptr);
  // A metafile rendered for a smaller box is rendered again: widened, its
  // one-pixel strokes and small glyphs blurred into grey.
  int32_t dw = 0, dh = 0;
  // Without an image or its bits both sizes stay 0, which keeps grown false; the missing image is
  // caught by its own test below.
  if (image != nullptr && image->bits() != nullptr) image->size(&dw, &dh);
  // One pixel of growth is tolerated so that rounding does not cause a new rendering on each
  // paint. An image 100 pixels wide is kept for a box of 101 and rendered again for one of 102.
  // Only metafiles are checked.
  const bool grown = dw > 0 && dh > 0 && pictureIsMetafile() &&
                     (device.right - device.left > dw + 1 || device.bottom - device.top > dh + 1);
  if (image == nullptr || image->bits() == nullptr || (tiled && pictureNeedsRedecode(rect)) || grown) {
    // An existing image object, even one without bits, is tied to the cache and decoded for the
    // device box. With no object at all the full preparation runs, starting from the logical
    // rectangle.
    if (image != nullptr) {
      if (hooks.setImageOwner != nullptr) hooks.setImageOwner(image, m_pPictureCache);
      decodePicture(view, image, device, format, 2);
    } else {
      preparePictureImage(view, rect.left, rect.top, rect.right, rect.bottom, originX, originY, 0);
    }
    // Looked up again because the decoding above may have changed what the cache holds; the
    // earlier pointer must not be relied on.
    image = hooks.decodedImage(m_pPictureCache, nullptr);
  }
  if (image == nullptr || image->bits() == nullptr) return 0;
  int32_t iw = 0, ih = 0;
  image->size(&iw, &ih);
  if (iw <= 0 || ih <= 0) return 0;
  // The painter's clip narrowed to the shape's clip record, put back after.
  KrRect savedClip;
  // Saved whether or not the clip is narrowed below, because the ClipRestore destructor writes it
  // back on every way out, including an exception from the painter.
  painter->clipRect(&savedClip);
  if (!fast && m_pClipRects != nullptr) {
    KrRect visible = device;
    for (const KrRect* r : m_pClipRects->rects) {
      if (r != nullptr) visible = visible & *r;
    }
    painter->intersectClipRect(visible.left, visible.top, visible.right, visible.bottom);
  }
  struct ClipRestore {
    KrPainter* p;
    KrRect r;
    ~ClipRestore() { p->setClipRect(&r); }
  } restore{painter, savedClip};
  uint8_t alpha = painter->m_nConstAlpha;
  if (fast) painter->m_nConstAlpha = 255;
  const int16_t rotation = painter->m_nRotation;
  // Set only around the stretch: the painter does the turning, so it is given the unturned box
  // together with the angle. Both rotation and alpha are put back straight afterwards.
  painter->m_nRotation = static_cast<int16_t>(turn);
  painter->stretchImage(unturned.left, unturned.top, unturned.right - unturned.left,
                        unturned.bottom - unturned.top, image, 0, 0, iw, ih, 0xCC0020, nullptr);
  painter->m_nRotation = rotation;
  painter->m_nConstAlpha = alpha;
  return 1;
}

void KrShape::paintSilhouette(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                              int32_t originX, int32_t originY, int32_t lineWidth, int32_t alpha,
                              uint32_t color, bool keepLineStyle) {
  // The fill and line are swapped for solid ones in the colour for one
  // draw, and put back on every exit.
  struct Swap {
    // The copies are taken when the object is built, before the shape's formats are touched, and
    // the destructor assigns them back. The line copy is also read below to learn whether the line
    // was visible.
    KrShape* shape;
    KrFillFormat fill;
    KrLineFormat line;
    explicit Swap(KrShape* s) : shape(s), fill(s->m_fill), line(s->m_line) {}
    ~Swap() {
      shape->m_fill.assign(fill);
      shape->m_line.assign(line);
    }
  } swap(this);
  // Asked before reset overwrites the fill. An unfilled shape stays unfilled, so its silhouette is
  // the outline alone.
  bool fillVisible = !isFillInvisible();
  m_fill.reset(fillVisible ? kFillSolid : kFillNone);
  if (fillVisible) m_fill.setColor(color);
  m_fill.m_nAlpha = alpha;
  m_fill.m_bAlphaToggle = 0;
  bool lineVisible = !swap.line.isInvisible();
  m_line.m_crColor = color;
  m_line.m_nWidth = lineWidth;
  m_line.m_nAlpha = alpha;
  m_line.m_bAlphaToggle = 0;
  // The line keeps its own style in one case only: keepLineStyle is set and the line was
  // invisible. drawSilhouette passes false, so there even a shape without a line gets one of
  // lineWidth.
  if (!keepLineStyle || lineVisible) {
    m_line.m_nStyle = 1;
    m_line.m_nCompound = 1;
    m_line.m_nCap = 2;
  }
  // Only the layer bit is remembered and put back. Other painter flags changed during the draw
  // keep their new values.
  uint16_t layer = painter->m_nFlags & KrPainter::kFlagLayer;
  painter->m_nFlags |= KrPainter::kFlagLayer;
  struct LayerRestore {
    KrPainter* p;
    uint16_t bit;
    ~LayerRestore() { p->m_nFlags = uint16_t((p->m_nFlags & ~KrPainter::kFlagLayer) | bit); }
  } layerRestore{painter, layer};
  // The picture switch is off, so a shape holding a picture is painted as plain geometry in the
  // silhouette colour.
  draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY, false, 1);
}

void KrShape::drawSilhouette(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                             int32_t originX, int32_t originY, int32_t lineWidth, int32_t alpha,
                             uint32_t color) {
  if (view == nullptr || painter == nullptr) return;
  paintSilhouette(view, painter, rect, originX, originY, lineWidth, alpha, color, false);
}

void KrShape::drawBody(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                       int32_t originX, int32_t originY, int32_t flag) {
  if (has3D()) {
    draw3D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
           ShapeHoldsPicture(KrShapeFormat::m_pPicture), flag);
    return;
  }
  draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
         ShapeHoldsPicture(KrShapeFormat::m_pPicture), flag);
}

// Picks one route, and the order of the tests matters: a text effect is taken before the printing
// mode is looked at, and printing before the effects route. What is left is painted directly,
// shadow first and body second.
void KrShape::draw(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                   int32_t originX, int32_t originY, int32_t flag) {
  if (view == nullptr || painter == nullptr) return;
  KrEngineContext* context = KrGetContext();
  if (isTextEffect()) {
    // The view is const and belongs to the caller, so the painter is set in a local copy.
    ShapeDrawView v = *view;
    v.pPainter = painter;
    drawTextEffect(&v, nullptr, rect, originX, originY, flag);
    return;
  }
  if (context != nullptr && (context->m_nModeFlags & kModePrinting) != 0) {
    drawForPrint(view, painter, rect, originX, originY, flag);
    return;
  }
  if (usesEffectsRoute()) {
    // Visibility is tested here on the effects route only; the routes around it do not ask in this
    // method.
    if (!isVisible()) return;
    if (prepareEffectItems(view, painter, rect, flag) == 1) {
      ShapeInterruptionGuard interruption;
      ShapeClipScope clip(painter, m_pClipRects);
      drawRenderItems(view, painter, rect, originX, originY, 8);
      return;
    }
    ShapeInterruptionGuard interruption;
    ShapeClipScope clip(painter, m_pClipRects);
    // Reached when no effect items could be prepared. The held body is released before the shape
    // is drawn directly in its place.
    releaseHeldBody();
    drawBody(view, painter, rect, originX, originY, flag);
    return;
  }
  ShapeInterruptionGuard interruption;
  ShapeClipScope clip(painter, m_pClipRects);
  // The shadow has to be painted first so that the body covers it.
  if (m_bEffectsEnabled && hasShadow()) drawFormatShadow(view, painter, rect, originX, originY, 0);
  drawBody(view, painter, rect, originX, originY, flag);
}

namespace {

// Scales to pixels without adding any origin. Callers either add the origin themselves or use the
// box only for sizes and offsets.
KrRect toDevice(const KrRect& r, const ShapeDrawView* view) {
  return KrRect(KrLogToPixel(r.left, view->resX, view->zoom),
                KrLogToPixelEx(r.top, view->resY, false, view->zoom),
                KrLogToPixel(r.right, view->resX, view->zoom),
                KrLogToPixelEx(r.bottom, view->resY, false, view->zoom));
}

// The difference is taken in 64 bits because opposite extremes overflow 32: from -2,000,000,000 to
// 2,000,000,000 is 4,000,000,000. wrap then brings it back to the range of a point.
KrPoint sizeOf(const KrRect& r) {
  return KrPoint(KrPoint::wrap(int64_t(r.right) - r.left),
                 KrPoint::wrap(int64_t(r.bottom) - r.top));
}

// Gives the offset that moves the box's top left corner to the zero point: a corner at (-12, 5)
// yields (12, -5). Widening first also covers the lowest 32-bit value, whose negation does not
// fit.
KrPoint minusCorner(const KrRect& r) {
  return KrPoint(KrPoint::wrap(-int64_t(r.left)), KrPoint::wrap(-int64_t(r.top)));
}

// Sets the painter's drawing mode for a scope and puts the old one back.
struct DrawingModeScope {
  KrPainter* painter;
  uint8_t saved;
  explicit DrawingModeScope(KrPainter* p) : painter(p), saved(p->m_nDrawingMode) {}
  ~DrawingModeScope() { painter->m_nDrawingMode = saved; }
};

// Switches the painter's layer bit on for a scope.
struct LayerScope {
  KrPainter* painter;
  uint16_t saved;
  explicit LayerScope(KrPainter* p) : painter(p), saved(p->m_nFlags & KrPainter::kFlagLayer) {
    p->m_nFlags |= KrPainter::kFlagLayer;
  }
  ~LayerScope() {
    painter->m_nFlags = uint16_t((painter->m_nFlags & ~KrPainter::kFlagLayer) | saved);
  }
};

}  // namespace

// Returns the number of passes and fills a size and an offset for each. Mode 2 measures the shadow
// alone and mode 1 the body alone; any other mode decides between one joint pass and two. With a
// null view or out it returns 0 and writes nothing.
int32_t KrShape::layoutPrintPasses(const ShapeDrawView* view, const KrRect& rect, int32_t mode,
                                   bool picture, ShapePrintPasses* out) const {
  if (view == nullptr || out == nullptr) return 0;
  *out = ShapePrintPasses();
  bool shadow = m_bEffectsEnabled && hasShadow();
  if (mode == 2 || mode == 1) {
    KrRect b = toDevice(mode == 2 ? shadowBounds(rect) : computeVisualBounds(rect, picture), view);
    out->count = 1;
    out->size[0] = sizeOf(b);
    out->offset[0] = minusCorner(b);
    return 1;
  }
  KrRect b = toDevice(computeVisualBounds(rect, picture), view);
  if (shadow) {
    KrRect sb = toDevice(shadowBounds(rect), view);
    int64_t bw = int64_t(b.right) - b.left, bh = int64_t(b.bottom) - b.top;
    // The boxes count as apart when their left edges differ by more than half the body's width:
    // for a width of 100, 51 splits and 50 does not. Vertically the shadow must also end at least
    // 51 pixels below the body, so a body 20 high with a shadow 15 lower stays in one pass.
    bool apart =
        std::llabs(int64_t(b.left) - sb.left) > bw / 2 ||
        (std::llabs(int64_t(b.top) - sb.top) > bh / 2 && int64_t(sb.bottom) - b.bottom >= 51);
    if (apart) {
      // Entry 0 is the shadow and entry 1 the body, the same order in which drawForPrint paints
      // them.
      out->count = 2;
      out->size[0] = sizeOf(sb);
      out->offset[0] = minusCorner(sb);
      out->size[1] = sizeOf(b);
      out->offset[1] = minusCorner(b);
      return 2;
    }
    // One pass has to hold both, so the box becomes the union of body and shadow.
    b = KrRect(std::min(b.left, sb.left), std::min(b.top, sb.top), std::max(b.right, sb.right),
               std::max(b.bottom, sb.bottom));
  }
  out->count = 1;
  out->size[0] = sizeOf(b);
  out->offset[0] = minusCorner(b);
  return 1;
}

// Paints one print pass. Mode 2 is the shadow alone, mode 1 the body alone, 0 and 8 both; other
// modes paint nothing, except that 7 still paints a text effect. A picture without shadow or 3D
// leaves early by its own route, whatever the mode.
void KrShape::drawPass(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                       int32_t originX, int32_t originY, bool picture, int32_t mode) {
  if (view == nullptr || painter == nullptr) return;
  ShapeInterruptionGuard interruption;
  bool shadow = m_bEffectsEnabled && hasShadow();
  if (picture && ShapeHoldsPicture(KrShapeFormat::m_pPicture) && !shadow && !has3D()) {
    DrawingModeScope modeScope(painter);
    // Only preset 1 with an invisible line can have its picture stretched straight into the
    // rectangle. Any other shape needs its outline drawn or followed, so it goes through draw2D.
    if (!isLineInvisible() || m_nPreset != 1) {
      painter->m_nDrawingMode = 3;
      LayerScope layer(painter);
      draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY, true,
             1);
      return;
    }
    KrRect d = toDevice(rect, view);
    // A metafile the device can take as drawing calls is played over the
    // fill; any other picture is decoded and drawn as an image.
    bool filled = false;
    if (playsMetafileInto(painter, effectiveRotation() % 360, KrShapeFormat::m_pPicture)) {
      painter->m_nDrawingMode = 2;
      if (!isFillInvisible()) {
        paintGeometry(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
                      false, true);
      }
      // Remembers that the fill step is done. If playing yields 0, the image route below runs as
      // well and must not paint the fill twice.
      filled = true;
      const KrRect device(d.left + originX, d.top + originY, d.right + originX, d.bottom + originY);
      if (playMetafileInto(painter, device, KrShapeFormat::m_pPicture) != 0) return;
    }
    preparePictureImage(view, rect.left, rect.top, rect.right, rect.bottom, originX, originY, 1);
    const KrShapePictureHooks& hooks = KrShapePictures();
    KrDib* image = m_pPictureCache != nullptr && hooks.decodedImage != nullptr
                       ? hooks.decodedImage(m_pPictureCache, nullptr)
                       : nullptr;
    // Tested before the fill is painted, so without an image this route adds nothing to the page.
    if (image == nullptr || image->bits() == nullptr) return;
    painter->m_nDrawingMode = 2;
    if (!filled && !isFillInvisible()) {
      paintGeometry(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
                    false, true);
    }
    int32_t iw = 0, ih = 0;
    image->size(&iw, &ih);
    painter->stretchImage(d.left + originX, d.top + originY, d.right - d.left, d.bottom - d.top,
                          image, 0, 0, iw, ih, 0xCC0020, nullptr);
    return;
  }
  LayerScope layer(painter);
  bool textEffect = isTextEffect();
  // In modes 1 and 2 a text effect goes on to the switch, where its body is skipped and only a
  // format shadow can be painted.
  if (textEffect && (mode == 0 || mode == 8 || mode == 7)) {
    // The text effect draws its own shadow copy.
    ShapeDrawView v = *view;
    v.pPainter = painter;
    paintTextEffect(&v, nullptr, rect, originX, originY);
    return;
  }
  switch (mode) {
    case 0:
    case 8:
      if (shadow) drawFormatShadow(view, painter, rect, originX, originY, 0);
      if (!textEffect) drawBody(view, painter, rect, originX, originY, 1);
      break;
    case 1:
      if (!textEffect) drawBody(view, painter, rect, originX, originY, 1);
      break;
    case 2:
      if (shadow) drawFormatShadow(view, painter, rect, originX, originY, 0);
      break;
    default:
      break;
  }
}

void KrShape::drawShadows(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                          int32_t originX, int32_t originY, int32_t flag) {
  if (view == nullptr || painter == nullptr) return;
  // The order of the conditions matters: prepareEffectItems has to run before the render items are
  // looked at. If any condition fails, the plain format shadow is tried instead.
  if ((m_pOuterShadow != nullptr || m_pInnerShadow != nullptr) && usesEffectsRoute() &&
      isVisible() && prepareEffectItems(view, painter, rect, flag) == 1 &&
      m_pRenderItems != nullptr && !m_pRenderItems->isEmpty()) {
    ShapeInterruptionGuard interruption;
    drawRenderItems(view, painter, rect, originX, originY, 2);
    return;
  }
  if (m_bEffectsEnabled && hasShadow()) {
    ShapeInterruptionGuard interruption;
    drawFormatShadow(view, painter, rect, originX, originY, 0);
  }
}

void KrShape::drawForPrint(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                           int32_t originX, int32_t originY, int32_t flag) {
  if (view == nullptr || painter == nullptr) return;
  DrawingModeScope modeScope(painter);
  if (usesEffectsRoute() && isVisible()) {
    // Printed from render items made for the print view, then released so
    // the next screen paint renders its own.
    LayerScope layer(painter);
    ShapeInterruptionGuard interruption;
    ShapeClipScope clip(painter, m_pClipRects);
    if (prepareEffectItems(view, painter, rect, flag) == 1) {
      drawRenderItems(view, painter, rect, originX, originY, 8);
      freeRenderItems();
      return;
    }
    // The layer, interruption and clip scopes of this block end here; the passes below set up
    // their own. The drawing mode scope lasts until the method returns.
    releaseHeldBody();
  }
  bool picture = ShapeHoldsPicture(KrShapeFormat::m_pPicture);
  // Holds only for the simplest shapes: preset 1 without segments of its own, or preset 20, with
  // no picture, shadow, effects, turn, compound line or line ends.
  bool fast =
      !picture && ((m_nPreset == 1 && m_geometry.segments.count() == 0) || m_nPreset == 20) &&
      !(m_bEffectsEnabled && hasShadow()) && !hasEffects() && effectiveRotation() % 360 == 0 &&
      m_line.m_nCompound <= 1 && m_line.startKind() == 0 && m_line.endKind() == 0;
  if (fast) {
    bool solidOrNone = m_fill.m_nType == kFillNone || m_fill.m_nType == kFillSolid;
    if (m_line.m_nStyle == 0) {
      // With neither line nor fill there is nothing to print. The next test also drops a lineless
      // white fill when m_bSkipWhiteFill is set; the mask ignores the top byte of the colour, so
      // 0x02FFFFFF counts as white too.
      if (m_fill.m_nType == kFillNone) return;
      if (m_fill.m_nType == kFillSolid && m_bSkipWhiteFill &&
          (m_fill.m_crColor & 0xFFFFFF) == 0xFFFFFF) {
        return;
      }
    }
    if ((m_line.m_nStyle == 0 && m_fill.m_nType == kFillSolid) ||
        (m_line.m_nStyle == 1 && solidOrNone)) {
      painter->m_nDrawingMode = 2;
    }
  }
  // The passes draw straight onto the painter's target at the origin: the
  // target is the page, so no pass target is grown or moved.
  ShapePrintPasses passes;
  // Only the count is used from the layout. Mode 8 is neither of the single modes, so the method
  // is free to choose one pass or two.
  int32_t count = layoutPrintPasses(view, rect, 8, picture, &passes);
  ShapeClipScope clip(painter, m_pClipRects);
  if (count == 2) {
    // The shadow pass comes first so that the body lands on top of it.
    drawPass(view, painter, rect, originX, originY, picture, 2);
    drawPass(view, painter, rect, originX, originY, picture, 1);
  } else {
    drawPass(view, painter, rect, originX, originY, picture, 8);
  }
}

// Ties the probe to a shape and clears old results. collect has to run next, because draw does
// nothing while nNeeds is 0.
void KrShapeRenderProbe::init(KrShape* shape) {
  pShape = shape;
  pDrawable = shape;
  nState = 1;
  nNeeds = 0;
  nFrameNeeds = 0;
}

// Builds the bit set that draw later chooses its route by. Bits 16 and 128 are only asked for when
// there is a picture: a gradient shape holding a drawable metafile gives 2 + 8 + 16 + 128 = 154.
uint32_t KrShapeRenderProbe::collect() {
  nNeeds = 0;
  if (pShape == nullptr) return 0;
  if (pDrawable->hasGradientFill()) nNeeds |= 2;
  if (pDrawable->hasVisibleShadow()) nNeeds |= 4;
  if (pShape->has3D()) nNeeds |= 64;
  if (pDrawable->hasEffectsEnabled()) nNeeds |= 32;
  bool drawable = false;
  if (pShape->hasPicture(&drawable)) {
    nNeeds |= 8;
    if (drawable) nNeeds |= 16;
    if (pShape->pictureIsMetafile()) nNeeds |= 128;
  }
  if (pDrawable->importFlag1()) nNeeds |= 256;
  return nNeeds;
}

uint32_t KrShapeRenderProbe::collectFrame(KrPainter* painter, const KrRect& rect, int32_t originX,
                                          int32_t originY) {
  // Relies on the result of an earlier collect; before that call this bit stays clear.
  nFrameNeeds = nNeeds != 0 ? 2 : 0;
  if (pShape == nullptr) return nFrameNeeds;
  KrRect at(rect.left + originX, rect.top + originY, rect.right + originX, rect.bottom + originY);
  if (pShape->placementQuery(painter, at)) nFrameNeeds |= 4;
  if (pShape->needsRebuild(painter, at, 0)) nFrameNeeds |= 8;
  return nFrameNeeds;
}

// Draws by the needs collected earlier, not by asking the shape afresh, so a shape changed since
// then needs a new collect. The probe mode bit is set in the context for the whole draw.
void KrShapeRenderProbe::draw(const ShapeDrawView* view, KrPainter* painter, const KrRect& rect,
                              int32_t originX, int32_t originY, int32_t flag) {
  if (nNeeds == 0 || pShape == nullptr || view == nullptr || painter == nullptr) return;
  ShapeModeFlagGuard probing(kModeProbeDrawing);
  if ((nNeeds & (32 | 64)) != 0) {
    // Layered: render items first; without them the shape is drawn
    // directly with its effects off.
    if (pShape->prepareEffectItems(view, painter, rect, flag) == 1 &&
        pShape->m_pRenderItems != nullptr && !pShape->m_pRenderItems->isEmpty()) {
      ShapeInterruptionGuard interruption;
      ShapeClipScope clip(painter, pShape->m_pClipRects);
      pShape->drawRenderItems(view, painter, rect, originX, originY, 8);
      return;
    }
    if (pShape->has3D()) {
      // The extruded body draws directly.
      ShapeInterruptionGuard interruption;
      ShapeClipScope clip(painter, pShape->m_pClipRects);
      pShape->releaseHeldBody();
      // The geometry is rebuilt for this rectangle and zoom after the held body is released and
      // before the body is drawn from it.
      pShape->buildGeometry(rect, view->zoom, view->resX, view->resY);
      pShape->drawBody(view, painter, rect, originX, originY, flag);
      return;
    }
    uint8_t saved = pShape->m_bEffectsEnabled;
    // Switched off before the geometry is built and drawn, so neither step takes the effects into
    // account. The Restore object puts the old value back even if drawing throws.
    pShape->m_bEffectsEnabled = 0;
    struct Restore {
      KrShape* s;
      uint8_t v;
      ~Restore() { s->m_bEffectsEnabled = v; }
    } restore{pShape, saved};
    pShape->buildGeometry(rect, view->zoom, view->resX, view->resY);
    ShapeInterruptionGuard interruption;
    pShape->draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
                   false, flag);
    return;
  }
  ShapeInterruptionGuard interruption;
  if ((nNeeds & 8) == 0) {
    pShape->draw2D(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX, originY,
                   false, flag);
  } else if ((nNeeds & 16) != 0) {
    // A picture fill that painted something would return non-zero and end the work; on zero the
    // picture is drawn over the geometry.
    if (pShape->drawPictureFill(view, painter, rect, originX, originY, 1) == 0) {
      pShape->drawPicture(view, painter, rect.left, rect.top, rect.right, rect.bottom, originX,
                          originY, 0, 0);
    }
  }
  // With a picture that is not decoded yet nothing is drawn.
}
