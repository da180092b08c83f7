// The shape painter with its fill and line set-up: a shape's fill becomes a
// brush, its line a pen, and its built geometry the painter's path, figure
// by figure.
#include "graphics/shape/KrShapePaint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrColorTransform.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeMath.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"

namespace {

void setSolid(KrBrush* brush, uint32_t color) {
  // The lowest byte is red, so 0x0000FF is pure red; bits above the low 24 are dropped.
  brush->setRGB(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

void setNoFill(KrBrush* brush) {
  brush->setRGB(0, 0, 0);  // lets go of what the brush held
  brush->m_nKind = KrBrush::kNone;
}

uint32_t inverted(uint32_t c) { return (~c) & 0x00FFFFFF; }

// The gradient of a fill with given stops (the fill's own kind, variant,
// angle and focus).
void setFillGradient(KrBrush* brush, const KrFillFormat& fill, const KrGradientStop* stops,
                     int32_t count) {
  int32_t kind = fill.gradientKind();
  uint8_t variant = static_cast<uint8_t>(fill.gradientVariant());
  // Kind 9 is steered by the angle without a focus point; the other kinds receive the focus point
  // and the angle together.
  if (kind == 9) {
    brush->setAngledGradient(static_cast<int16_t>(fill.m_nAngle), variant, stops, count, nullptr,
                             nullptr);
  } else {
    brush->setGradient(static_cast<uint8_t>(kind), variant, stops, count, fill.m_ptGradientX,
                       fill.m_ptGradientY, fill.m_nAngle, nullptr, nullptr);
  }
}

}  // namespace

bool ShapeHoldsPicture(const KrPictureFormat* p) {
  return p != nullptr && (p->m_nPictureId != 0 || p->m_nHandle != 0);
}

// Takes the painter's pen, brush, alpha, mirror, rotation and arc direction on construction and
// puts them back on destruction, so a paint may change them and leave at any return. The painter
// must not be null and must outlive the guard, as must the saved pen and brush.
ShapePaintStateGuard::ShapePaintStateGuard(KrPainter* painter)
    : m_pPainter(painter),
      m_pPen(painter->m_pPen),
      m_pBrush(painter->m_pBrush),
      m_nAlpha(painter->m_nConstAlpha),
      m_nMirror(painter->m_nMirror),
      m_nRotation(painter->m_nRotation),
      m_nArcDirection(painter->m_nArcDirection) {}

ShapePaintStateGuard::~ShapePaintStateGuard() {
  m_pPainter->freeBrushRects();
  m_pPainter->selectBrush(m_pBrush);
  m_pPainter->selectPen(m_pPen);
  m_pPainter->m_nConstAlpha = m_nAlpha;
  m_pPainter->m_nMirror = m_nMirror;
  // The remainder keeps the angle between -359 and 359 before it is narrowed to 16 bits.
  m_pPainter->m_nRotation = static_cast<int16_t>(m_nRotation % 360);
  m_pPainter->m_nArcDirection = m_nArcDirection;
}

KrPoint ShapeToDevicePoint(const KrPoint& p, const ShapeDrawView& view) {
  return KrPoint(KrLogToPixel(p.x, view.resX, view.zoom), KrLogToPixel(p.y, view.resY, view.zoom));
}

KrPoint ShapeDeviceToFine(const KrPoint& p, const ShapeDrawView& view) {
  // Scaling by 1000 before the conversion keeps fractions of a document unit that would otherwise
  // be rounded away. The product has to fit 32 bits, which limits coordinates to about 2.1 million
  // pixels.
  return KrPoint(KrPixelToLog(1000 * p.x, view.resX, view.zoom),
                 KrPixelToLog(1000 * p.y, view.resY, view.zoom));
}

KrPoint ShapeFineToDevice(const KrPoint& p, const ShapeDrawView* view) {
  if (view == nullptr) return KrPoint(0, 0);
  // The division drops the fraction towards zero, so 1999 thousandths of a pixel become 1. Without
  // a view the result is the origin, whereas ShapeFineToDeviceCeil hands the point back unchanged.
  return KrPoint(KrLogToPixel(p.x, view->resX, view->zoom) / 1000,
                 KrLogToPixel(p.y, view->resY, view->zoom) / 1000);
}

KrPoint ShapeFineToDeviceCeil(const KrPoint& p, const ShapeDrawView* view) {
  if (view == nullptr) return p;
  // Rounds away from zero on both sides by working on the magnitude: 1001 thousandths give 2 and
  // -1001 give -2. The sum is 64-bit because adding 999 could pass the 32-bit limit.
  auto axis = [](int32_t v, int32_t res, int32_t zoom) {
    int32_t m = KrLogToPixel(std::abs(v), res, zoom);
    int32_t c = static_cast<int32_t>((static_cast<int64_t>(m) + 999) / 1000);
    return v < 0 ? -c : c;
  };
  return KrPoint(axis(p.x, view->resX, view->zoom), axis(p.y, view->resY, view->zoom));
}

ShapeFillImage::~ShapeFillImage() {
  // The owner table is keyed by the image's address. An entry left behind would outlive the image,
  // and a later image at the same address would be taken for the old picture's.
  if (KrShapePictures().setImageOwner != nullptr) KrShapePictures().setImageOwner(&dib, nullptr);
}

// The tests run in order of precedence: shadow colour, then no fill for lines and invisible fills,
// then the black silhouette, and only then the fill's own kind. An invisible fill therefore gives
// no silhouette. In shadow mode, a shape with neither fill nor picture falls through to the
// ordinary tests.
void KrShape::applyFill(const ShapeDrawView* view, KrDib* image, KrBrush* brush,
                        const KrRect& fillRect, KrDib* fallback, bool shadowMode, bool ownPicture,
                        bool silhouette) {
  if (brush == nullptr) return;
  if (shadowMode) {
    if (m_fill.m_nType != kFillNone || ShapeHoldsPicture(KrShapeFormat::m_pPicture) ||
        ShapeHoldsPicture(m_fill.m_pPicture)) {
      setSolid(brush, m_pShadow != nullptr ? m_pShadow->m_crColor : 0xC0C0C0);
      return;
    }
  }
  if (isLineOrConnector() || isFillInvisible()) {
    setNoFill(brush);
    return;
  }
  // Only these document kinds may paint with pixels the image already holds; for others, and
  // without a view, the picture case below decodes each time.
  bool mayReuse = view != nullptr && (view->docKind == 1 || view->docKind == 3);
  int32_t kind = ownPicture ? kFillPicture : m_fill.m_nType;
  if (silhouette) {
    setSolid(brush, 0x000000);
    return;
  }
  switch (kind) {
    case kFillSolid:
      setSolid(brush, m_fill.m_crColor);
      break;
    case kFillPattern: {
      // This changes the shape's own fill, not just the brush: a missing pattern number stays 1
      // after the paint.
      if (m_fill.m_nPattern <= 0) m_fill.setPattern(1);
      if (m_fill.m_crColor == m_fill.m_crBackColor) {
        setSolid(brush, m_fill.m_crColor);
        break;
      }
      // Numbers past the table fall back to the first pattern.
      KrSetHatchBrush(brush, m_fill.m_nPattern, m_fill.m_crColor, m_fill.m_crBackColor);
      break;
    }
    case kFillGradient: {
      uint32_t n = m_fill.m_aStops.count();
      if (n > 0) {
        // The brush calls take one contiguous array, so the stops are copied out of the typed
        // array and the block is freed straight after. If the allocation fails, the brush keeps
        // its earlier colours.
        KrGradientStop* stops = static_cast<KrGradientStop*>(KrMalloc(n * sizeof(KrGradientStop)));
        if (stops != nullptr) {
          for (uint32_t i = 0; i < n; ++i) stops[i] = *m_fill.m_aStops.elementAt(i);
          setFillGradient(brush, m_fill, stops, static_cast<int32_t>(n));
          KrFree(stops);
        }
      } else if (m_fill.gradientKind() == 9) {
        brush->setAngledTwoColorGradient(static_cast<int16_t>(m_fill.m_nAngle),
                                         static_cast<uint8_t>(m_fill.gradientVariant()),
                                         m_fill.m_crColor, m_fill.m_crBackColor, nullptr, nullptr);
      } else {
        brush->setTwoColorGradient(static_cast<uint8_t>(m_fill.gradientKind()),
                                   static_cast<uint8_t>(m_fill.gradientVariant()), m_fill.m_crColor,
                                   m_fill.m_crBackColor, nullptr, nullptr);
      }
      brush->setRotateWithShape(m_fill.m_bRotateWithShape);
      break;
    }
    case kFillPicture:
    case kFillViewPicture: {
      KrPictureFormat* format = ownPicture ? picture() : m_fill.picture();
      KrDib* target = image != nullptr ? image : fallback;
      const KrShapePictureHooks& hooks = KrShapePictures();
      // The image must have been attached to its picture object before this call; without an owner
      // there is nothing to decode from, and the shape is painted unfilled.
      CachedPicture* owner =
          target != nullptr && hooks.imageOwner != nullptr ? hooks.imageOwner(target) : nullptr;
      if (format == nullptr || owner == nullptr) {
        setNoFill(brush);
        break;
      }
      // May fill the target with pixels the picture object already keeps, so it has to come before
      // the dib() test that decides whether to decode.
      if (hooks.decodedImage != nullptr) hooks.decodedImage(owner, target);
      // A tiled picture repeats at its own size (scaled as the fill says),
      // so it decodes at that size.
      KrRect decodeRect = fillRect;
      int32_t tileW = 0, tileH = 0;
      if (view != nullptr && format->m_bTiled && hooks.naturalSize != nullptr &&
          hooks.naturalSize(owner, &tileW, &tileH)) {
        // The natural size is in twips and the scale in percent: 1440 twips at 50 give 720, or 48
        // pixels at 96 dpi and zoom 10000. The product is 64-bit and capped before narrowing; if
        // either side comes to 0 pixels, the fill rectangle stays in use.
        const int64_t scaledW = int64_t{tileW} * m_fill.m_nTileScaleX / 100;
        const int64_t scaledH = int64_t{tileH} * m_fill.m_nTileScaleY / 100;
        const int32_t w = KrLogToPixel(static_cast<int32_t>(std::min<int64_t>(scaledW, INT32_MAX)),
                                       view->resX, view->zoom);
        const int32_t h = KrLogToPixel(static_cast<int32_t>(std::min<int64_t>(scaledH, INT32_MAX)),
                                       view->resY, view->zoom);
        if (w > 0 && h > 0) decodeRect = KrRect(0, 0, w, h);
      }
      if (!(target->dib() != nullptr && mayReuse)) {
        attachPicture(target, 1);
        if (decodePicture(view, target, decodeRect, format, 1) == 0) {
          setNoFill(brush);
          break;
        }
      }
      if (format->m_bTiled) {
        brush->setTiledImage(target, 0xFFFFFFFFu, 100, 100, 0, 0, 0, 0);
      } else {
        brush->setStretchedImage(target, 0, 0xFFFFFFFFu, 0xCC0020);
      }
      brush->setRotateWithShape(m_fill.m_bRotateWithShape);
      break;
    }
    default:
      setNoFill(brush);
      break;
  }
}

void KrShape::applyShadeFill(KrBrush* brush, int32_t code) {
  if (brush == nullptr) return;
  uint32_t f = m_fill.m_crColor & 0x00FFFFFF;
  bool gradient = m_fill.m_nType == kFillGradient;
  static const int32_t kOwn[5] = {0, 107, 113, 80, 60};
  static const int32_t kWhite[5] = {0, 80, 60, 107, 113};
  // Doubles as the mark for "no shade": with a code outside 1 to 4, a fill that is not a gradient
  // leaves the brush as it was.
  uint32_t s = 0xFCFCFC;
  if (code >= 1 && code <= 4) {
    // A black fill, and codes 3 and 4 on a gradient, do not use the fill's colour but the inverse
    // of a scaled white. The two tables swap their pairs because inverting turns lighter into
    // darker.
    bool own = f != 0 && (code <= 2 || !gradient);
    s = own ? ColorScaleBrightness(f, kOwn[code])
            : inverted(ColorScaleBrightness(0xFFFFFF, kWhite[code]));
  }
  if (!gradient) {
    if (s != 0xFCFCFC) setSolid(brush, s);
    return;
  }
  uint32_t color = s;
  uint8_t transparency = 70;
  int8_t shift = 0;
  // Must stay ahead of the next test, whose range 189 to 200 includes 192. With any code but 1,
  // preset 192 gets black like its neighbours.
  if (m_nPreset == 192 && code == 1) {
    color = 0xFFFFFF;
    transparency = 50;
    shift = 55;
  } else if (m_nPreset >= 189 && m_nPreset <= 200) {
    color = 0x000000;
  } else if (m_nPreset >= 102 && m_nPreset <= 105) {
    color = m_fill.displayColor();
    transparency = 30;
    shift = 10;
  }
  KrGradientStop stops[2];
  stops[0] = {color, 0, transparency, shift, 0};
  stops[1] = {ColorTintOrShade(color, 0, 0), 100, transparency, shift, 0};
  setFillGradient(brush, m_fill, stops, 2);
}

// Returns 1 when the brush was set for a known code, and the opacity to paint it with; a null
// brush or unknown code gives 0 with opacity 255. A fill of 0x0000FF with code 3 yields 0xFFFF00
// at opacity 80. Code 5 counts as handled although it paints nothing.
int32_t KrShape::applyShadeOverlay(KrBrush* brush, int32_t code, uint8_t* opacity) {
  if (opacity != nullptr) *opacity = 255;
  if (brush == nullptr) return 0;
  uint32_t f = m_fill.m_crColor & 0x00FFFFFF;
  uint8_t out = 255;
  switch (code) {
    case 1:
      setSolid(brush, f);
      out = 107;
      break;
    case 2:
      setSolid(brush, f);
      out = 113;
      break;
    case 3:
      setSolid(brush, inverted(f));
      out = 80;
      break;
    case 4:
      setSolid(brush, inverted(f));
      out = 60;
      break;
    case 5:
      setNoFill(brush);
      break;
    default:
      return 0;
  }
  if (opacity != nullptr) *opacity = out;
  return 1;
}

void KrShape::setupPen(const ShapeDrawView* view, KrPen* pen, bool shadowMode, bool noOutline,
                       bool noOutline2) {
  if (pen == nullptr) return;
  bool pictureShape = ShapeHoldsPicture(KrShapeFormat::m_pPicture);
  if (noOutline) {
    pen->setPenRGB(255, 0, 0, 0, 0);
    return;
  }
  int32_t factor = 1;
  // Thin frames of pictures are widened, except for a DrawingML picture
  // painted on a 3-D body.
  if (pictureShape && !(isOoxml() && pictureOn3D())) {
    // Widths of 1 to 19 are brought to about 40 twips and larger ones doubled: 10 gets factor 4
    // and becomes 40, 25 becomes 50. A width of 0 keeps factor 1 and stays 0.
    factor =
        m_line.m_nWidth > 19 ? 2 : (m_line.m_nWidth > 0 ? KrDivRoundF(40, m_line.m_nWidth) : 1);
  }
  if (noOutline2 || isLineInvisible()) {
    pen->setPenRGB(255, 0, 0, 0, 0);
    return;
  }
  int32_t zoom = view != nullptr ? view->zoom : 10000;
  int32_t resX = view != nullptr ? view->resX : 96;
  int32_t twips = KrPoint::wrap(static_cast<int64_t>(m_line.m_nWidth) * factor);
  int32_t device = KrLogToPixel(twips, resX, zoom);
  if (shadowMode) {
    // A filled shape already casts its shadow through applyFill, so its outline is dropped; lines
    // and unfilled shapes have only the outline to cast it with.
    if (m_fill.m_nType != kFillNone && !isLineOrConnector()) {
      pen->setPenRGB(255, 0, 0, 0, 0);
      return;
    }
    pen->setPenEx(m_line.m_nStyle, twips, device,
                  m_pShadow != nullptr ? m_pShadow->m_crColor : 0xC0C0C0);
  } else {
    pen->setPenEx(m_line.m_nStyle, twips, device, m_line.m_crColor);
  }
  pen->setAlpha(static_cast<uint8_t>(m_line.effectiveAlpha()));
  pen->setCompoundKind(m_line.m_nCompound);
  // The pen decorates a figure's first point with its end line end and its
  // last point with its start line end; the line's start is where its
  // outline begins.
  if (m_line.startKind() != 0) {
    pen->m_endEnd.kind = static_cast<uint8_t>(m_line.startKind());
    pen->m_endEnd.size = static_cast<uint8_t>(m_line.startSize());
  }
  if (m_line.endKind() != 0) {
    pen->m_startEnd.kind = static_cast<uint8_t>(m_line.endKind());
    pen->m_startEnd.size = static_cast<uint8_t>(m_line.endSize());
  }
  pen->setZoom(zoom);
  applyCapJoin(pen, m_line.m_nCap, m_line.m_nJoin);
}

void KrShape::applyCapJoin(KrPen* pen, int32_t cap, int32_t join) {
  if (pen == nullptr) return;
  int32_t c = cap;
  // A cap above 2 becomes 2 before the line style is looked at, so the style cannot change it.
  // Otherwise styles 2 and 3 replace the given cap for shapes not from OOXML.
  if (cap > 2) {
    c = 2;
  } else if (m_bOoxmlSource == 0) {
    if (m_line.m_nStyle == 2) c = 2;
    if (m_line.m_nStyle == 3) c = 1;
  } else if (m_line.m_nStyle == 1) {
    const KrTypedArray<GeometrySegment>& segs = m_geometry.segments;
    for (uint32_t i = 0; i < segs.count(); ++i) {
      uint16_t cmd = segs.elementAt(i)->command;
      // One curved segment anywhere in the geometry is enough to switch the whole outline to cap
      // 2, hence the early break.
      if (cmd == kSegCurveTo || cmd == kSegQuadTo || (cmd >= 6 && cmd <= 15)) {
        c = 2;
        break;
      }
    }
  }
  pen->m_nCap = static_cast<uint8_t>(c < 0 ? 0 : c);
  // A join outside 1 to 5 falls back to 3, and a negative cap to 0 above.
  pen->m_nJoin = static_cast<uint8_t>(join >= 1 && join <= 5 ? join : 3);
}

// Gives base, length, width and inset in document units, or four zeros without a pen or view. The
// pen must have been through setupPen, which stores the line ends read here. A pixel size of 10 at
// 96 dpi and zoom 10000 is 150 twips, so as a length it ends as 190 and as a width as 225.
void KrShape::arrowheadSize(double out[4], const KrPen* pen, const ShapeDrawView* view,
                            int32_t selector) const {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  if (pen == nullptr || view == nullptr) return;
  double length = 0, width = 0, inset = 0;
  // The line's start arrowhead is the pen's end line end (setupPen).
  double base = pen->lineEndSize(selector != 0, &length, &width, &inset);
  double v[4] = {base, length, width, inset};
  for (int i = 0; i < 4; ++i) {
    out[i] = KrPixelToLog(static_cast<int32_t>(v[i]), view->resX, view->zoom);
  }
  out[1] += 40;
  out[2] *= 1.5;
  out[3] += 40;
}

void KrShape::fillBounds(KrRect* out, const KrRect& rect, const ShapeDrawView* view,
                         int32_t originX, int32_t originY) const {
  *out = rect;
  if (view == nullptr || m_points.count() == 0) return;
  // Only these four presets are measured by their points; other shapes, and those without points,
  // keep the rectangle passed in.
  if (m_nPreset != 61 && m_nPreset != 62 && m_nPreset != 63 && m_nPreset != 318) return;
  const KrPoint* p0 = m_points.elementAt(0);
  // Starting from the first point rather than 0 keeps the origin out of the box when all points
  // lie away from it. The points are in document units, so the pixel origin is added only after
  // conversion.
  int32_t l = p0->x, t = p0->y, r = p0->x, b = p0->y;
  for (uint32_t i = 1; i < m_points.count(); ++i) {
    const KrPoint* p = m_points.elementAt(i);
    if (p->x < l) l = p->x;
    if (p->x > r) r = p->x;
    if (p->y < t) t = p->y;
    if (p->y > b) b = p->y;
  }
  *out = KrRect(KrLogToPixel(l, view->resX, view->zoom) + originX,
                KrLogToPixel(t, view->resY, view->zoom) + originY,
                KrLogToPixel(r, view->resX, view->zoom) + originX,
                KrLogToPixel(b, view->resY, view->zoom) + originY);
}
