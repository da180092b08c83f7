// What frames, layout and the sheet drawing layer ask a shape besides
// drawing it: its text rectangle, how far its painting reaches beyond its
// box, whether its outline is closed, whether its 3-D settings matter, and
// the state of its pictures.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "common/geometry/KrGeometry.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetTextRect.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/ShapeExtrusionModel.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeGeometryContext.h"
#include "image/KrDib.h"

namespace {

bool lineLike(int32_t preset) {
  return preset == 20 || (preset >= 32 && preset <= 40) || (preset >= 41 && preset <= 52) ||
         (preset >= 61 && preset <= 63) || preset == 106 || (preset >= 179 && preset <= 181);
}

KrRect pointsBounds(const KrTypedArray<KrPoint>& points) {
  const KrPoint* p0 = points.elementAt(0);
  KrRect r(p0->x, p0->y, p0->x, p0->y);
  for (uint32_t i = 1; i < points.count(); ++i) {
    const KrPoint* p = points.elementAt(i);
    r.left = std::min(r.left, p->x);
    r.top = std::min(r.top, p->y);
    r.right = std::max(r.right, p->x);
    r.bottom = std::max(r.bottom, p->y);
  }
  return r;
}

KrRect unite(const KrRect& a, const KrRect& b) {
  return KrRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

void grow(KrRect* r, int64_t dx, int64_t dy) {
  r->left = KrPoint::wrap(r->left - dx);
  r->top = KrPoint::wrap(r->top - dy);
  r->right = KrPoint::wrap(r->right + dx);
  r->bottom = KrPoint::wrap(r->bottom + dy);
}

KrRectF toFloat(const KrRect& r) {
  return KrRectF{float(r.left), float(r.top), float(r.right), float(r.bottom)};
}

bool isMetafileKind(int32_t kind) {
  switch (kind) {
    case 10:
    case 11:
    case 15:
    case 16:
    case 18:
    case 19:
    case 534:
    case 980:
      return true;
    default:
      return false;
  }
}

const ShapeDrawView kDocumentView{96, 96, 10000, 1};

}  // namespace

int32_t ShapeDirectionCode(int32_t dx, int32_t dy) {
  if (dx > 0) return dy > 0 ? 1 : dy == 0 ? 5 : 3;
  if (dx < 0) return dy > 0 ? 2 : dy == 0 ? 6 : 4;
  return dy > 0 ? 8 : dy < 0 ? 7 : 0;
}

bool KrShape::pictureOn3D() const {
  if (!ShapeHoldsPicture(KrShapeFormat::m_pPicture)) return false;
  if (has3D()) return true;
  return m_pExtrusion != nullptr &&
         (m_pExtrusion->m_nBackDepth > 0 || m_pExtrusion->m_nForeDepth > 0);
}

void KrShape::computeTextRect(const KrRect& box) {
  ShapeGeometryContext context(this, box);
  ShapeAdjustValues values;
  getAdjustValues(&values);
  for (int i = 0; i < 10; ++i) {
    context.adjust[i] = values.value[i];
    context.given[i] = static_cast<int8_t>(values.given[i]);
  }
  ComputePresetTextRect(context);
}

// Adjust values from files can push a directly stored text rectangle out of
// the box or make its edges cross; text is laid out in the part that lies
// inside the box.
KrRect KrShape::textRectInBox(const KrRect& box) const {
  auto clampPm = [](int32_t v) { return std::clamp(v, 0, 1000); };
  int32_t l = clampPm(m_rectWindow.left), r = clampPm(m_rectWindow.right);
  int32_t t = clampPm(m_rectWindow.top), b = clampPm(m_rectWindow.bottom);
  if (r < l) r = l;
  if (b < t) b = t;
  int64_t w = int64_t(box.right) - box.left, h = int64_t(box.bottom) - box.top;
  return KrRect(KrPoint::wrap(box.left + w * l / 1000), KrPoint::wrap(box.top + h * t / 1000),
                KrPoint::wrap(box.left + w * r / 1000), KrPoint::wrap(box.top + h * b / 1000));
}

KrRect KrShape::arrowheadExtents() const {
  if (m_line.m_pEnds == nullptr || (m_line.startKind() == 0 && m_line.endKind() == 0)) {
    return KrRect(0, 0, 0, 0);
  }
  KrPen pen;
  const_cast<KrShape*>(this)->setupPen(&kDocumentView, &pen, false, false, false);
  KrPoint start(0, 0), end(0, 0);
  if (m_points.count() > 0) {
    start = *m_points.elementAt(0);
    end = *m_points.elementAt(m_points.count() - 1);
  }
  KrRect out(start.x, start.y, start.x, start.y);
  bool any = false;
  for (int32_t selector : {0, 1}) {
    if ((selector == 0 ? m_line.startKind() : m_line.endKind()) == 0) continue;
    double size[4];
    arrowheadSize(size, &pen, &kDocumentView, selector);
    int32_t reach = static_cast<int32_t>(std::ceil(std::max(size[1], size[2]) / 2));
    const KrPoint& at = selector == 0 ? start : end;
    KrRect head(at.x - reach, at.y - reach, at.x + reach, at.y + reach);
    out = any ? unite(out, head) : head;
    any = true;
  }
  return out;
}

KrRect KrShape::computeVisualBounds(const KrRect& box, bool picture) const {
  KrRect r = box;
  int32_t n = m_nPreset;
  bool outlineSensitive = lineLike(n) || n == 318 || (n == 99 && !isOoxml());
  bool skipLine = false;
  if (outlineSensitive) {
    bool wide = (n >= 41 && n <= 52) || (n >= 61 && n <= 63) || n == 106 || (n >= 179 && n <= 181);
    if (effectsDisabled() && wide) {
      grow(&r, 1440, 1440);
      skipLine = true;
    } else {
      std::unique_ptr<KrShape> probe(KrShape::create(n, box));
      if (probe != nullptr) {
        probe->m_bOoxmlSource = m_bOoxmlSource;
        probe->m_adjust = m_adjust;
        probe->buildGeometry(box, 0, 0, 0);
        const KrTypedArray<KrPoint>& pts = probe->m_points;
        if (pts.count() > 0) {
          KrRect pb = pointsBounds(pts);
          if (n == 106) {
            if (pts.count() > 117) {
              const KrPoint* p = pts.elementAt(117);
              r = unite(r, KrRect(p->x, p->y, p->x, p->y));
            }
            grow(&r, 300, 300);
          } else if (n == 318) {
            int64_t dx = (int64_t(pb.right) - pb.left) - (int64_t(box.right) - box.left);
            int64_t dy = (int64_t(pb.bottom) - pb.top) - (int64_t(box.bottom) - box.top);
            r.top = KrPoint::wrap(r.top - dy);
            r.right = KrPoint::wrap(r.right + dx);
            if (effectsDisabled()) {
              r.left = KrPoint::wrap(r.left - dx);
              r.bottom = KrPoint::wrap(r.bottom + dy);
            }
          } else {
            r = unite(r, pb);
          }
        }
      }
    }
  }
  if (!skipLine && (n == 901 || n == 902) && m_points.count() > 0)
    r = unite(r, pointsBounds(m_points));
  if (!skipLine) {
    KrRect heads = arrowheadExtents();
    int32_t hw = heads.right - heads.left, hh = heads.bottom - heads.top;
    if (hw > 0 && hh > 0) {
      grow(&r, hw / 2, hh / 2);
    } else {
      bool visible = !isLineInvisible();
      int32_t m = visible ? (picture ? m_line.m_nWidth + 5 : m_line.m_nWidth / 2 + 3) : 45;
      if (m < 21) m = 45;
      if (m_line.m_nCompound == 0 || m_line.effectiveAlpha() == 0) m = 0;
      grow(&r, m, m);
    }
  }
  int32_t turn = effectiveRotation();
  if (turn != 0) {
    if (lineLike(n)) {
      // The corners turn about the box's centre.
      double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
      double a = turn * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
      double xs[2] = {double(r.left), double(r.right)}, ys[2] = {double(r.top), double(r.bottom)};
      double l = 1e300, t = 1e300, rr = -1e300, b = -1e300;
      for (double x : xs) {
        for (double y : ys) {
          double px = cx + (x - cx) * c - (y - cy) * s, py = cy + (x - cx) * s + (y - cy) * c;
          l = std::min(l, px);
          t = std::min(t, py);
          rr = std::max(rr, px);
          b = std::max(b, py);
        }
      }
      r = KrRect(KrPoint::wrap(int64_t(std::floor(l))), KrPoint::wrap(int64_t(std::floor(t))),
                 KrPoint::wrap(int64_t(std::ceil(rr))), KrPoint::wrap(int64_t(std::ceil(b))));
      if (n == 20 || (n >= 32 && n <= 40)) {
        KrRect heads = arrowheadExtents();
        grow(&r, (heads.right - heads.left) / 2, (heads.bottom - heads.top) / 2);
      }
    } else {
      r = KrGeometry::rotate(r, turn);
    }
  }
  return r;
}

KrRectF KrShape::visualBoundsF(const KrRect& box) const {
  return toFloat(computeVisualBounds(box, ShapeHoldsPicture(KrShapeFormat::m_pPicture)));
}

int32_t KrShape::visualBounds(const ShapeDrawView* view, KrPoint* size, KrPoint* offset,
                              const KrRect& box, int32_t flag) const {
  if (view == nullptr) return 2;
  if (flag == 0) return extrusionVisualBounds(view, size, offset, box);
  KrRectF vb = visualBoundsF(box);
  auto fine = [](float v) {
    double d = std::round(double(v) * 1000);
    return KrPoint::wrap(static_cast<int64_t>(std::clamp(d, -2147483648.0, 2147483647.0)));
  };
  KrRect f(fine(vb.left), fine(vb.top), fine(vb.right), fine(vb.bottom));
  if (f.right <= f.left || f.bottom <= f.top) return 2;
  KrPoint s = ShapeFineToDeviceCeil(
      KrPoint(KrPoint::wrap(int64_t(f.right) - f.left), KrPoint::wrap(int64_t(f.bottom) - f.top)),
      view);
  if (s.x < 1 || s.y < 1) return 0;
  if (size != nullptr) *size = s;
  if (offset != nullptr) {
    *offset = KrPoint(KrPoint::wrap(int64_t(f.left) - int64_t(box.left) * 1000),
                      KrPoint::wrap(int64_t(f.top) - int64_t(box.top) * 1000));
  }
  return 1;
}

int32_t KrShape::extrusionVisualBounds(const ShapeDrawView* view, KrPoint* size, KrPoint* offset,
                                       const KrRect& box) const {
  if (view == nullptr || !isVisible()) return 2;
  if (m_pExtrusionModel == nullptr) return 0;
  const KrRect r = m_pExtrusionModel->bounds();
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  auto fine = [](int64_t v) { return KrPoint::wrap(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  KrPoint s = ShapeFineToDeviceCeil(KrPoint(fine((int64_t(r.right) - r.left) * 1000),
                                            fine((int64_t(r.bottom) - r.top) * 1000)),
                                    view);
  if (size != nullptr) *size = s;
  if (offset != nullptr) {
    *offset = KrPoint(fine((int64_t(r.left) + box.left) * 1000),
                      fine((int64_t(r.top) + box.top) * 1000));
  }
  return 1;
}

KrRect KrShape::extrusionBounds(const KrRect& box) const {
  const KrRect atOrigin(0, 0, KrPoint::wrap(int64_t(box.right) - box.left),
                        KrPoint::wrap(int64_t(box.bottom) - box.top));
  std::unique_ptr<KrShape> body;
  KrRect b;
  try {
    body.reset(KrShape::create(1, box));
    if (body == nullptr) return atOrigin;
    body->m_fill.setColor(0xFFFEFF);
    body->m_nRotation = effectiveRotation();
    body->m_pExtrusionView = new ShapeExtrusionView;
    if (m_pExtrusionView != nullptr) body->m_pExtrusionView->assign(*m_pExtrusionView);
    body->m_pExtrusion = new ShapeExtrusion;
    ShapeExtrusion& e = *body->m_pExtrusion;
    if (m_pExtrusion != nullptr) e.assign(*m_pExtrusion);
    // The bevels count as depth: the body is the box pushed back by both.
    e.m_nBevelTopPreset = 0;
    e.m_nBevelBottomPreset = 0;
    e.m_nBackDepth = KrPoint::wrap(int64_t(e.m_nBackDepth) + std::max(e.m_nBevelTopHeight, 0) +
                                   std::max(e.m_nBevelBottomHeight, 0));
    body->ensureExtrusion();
    if (body->m_pExtrusionModel == nullptr) return atOrigin;
    body->buildGeometry(box, 10000, 96, 96);
    b = body->m_pExtrusionModel->bounds();
    if (b.right <= b.left || b.bottom <= b.top) return atOrigin;
    int32_t m = 0;
    const bool visible = !isLineInvisible();
    const int32_t w = m_line.m_nWidth;
    if (body->m_pExtrusionModel->extrusionDepth() == 0) {
      m = visible && w > 19 ? w : 20;
    } else {
      m = !visible || w < 40 ? 20 : w / 2;
    }
    if (m_line.m_nCompound == 0 || m_line.effectiveAlpha() == 0) m = 0;
    grow(&b, m, m);
  } catch (const std::bad_alloc&) {
    return atOrigin;
  }
  return b;
}

KrRectF KrShape::outerBounds(const KrRect& box, int32_t flag) const {
  auto at = [](const KrRect& r, double x, double y) {
    return KrRectF{float(r.left + x), float(r.top + y), float(r.right + x), float(r.bottom + y)};
  };
  const bool effects = m_bEffectsEnabled && hasEffects();
  if (has3D() && m_pExtrusionModel != nullptr) {
    if (flag != 0) return at(extrusionBounds(box), box.left, box.top);
    if (!effects) {
      // The body as last built; before the first build, the body of the box.
      KrRect b = m_pExtrusionModel->bounds();
      if (b.right <= b.left || b.bottom <= b.top) b = extrusionBounds(box);
      return at(b, box.left, box.top);
    }
    // The effects of the flat shape, with the body placed at their corner
    // (and its mirror image when the shape reflects).
    KrShape* self = const_cast<KrShape*>(this);
    const uint32_t saved = m_nFlags;
    self->m_nFlags &= ~kShapeHas3D;
    KrRectF e = effectBounds(box);
    self->m_nFlags = saved;
    if (e.left == 0 && e.top == 0 && e.right == 0 && e.bottom == 0) return toFloat(box);
    KrRectF out = e;
    KrRectF body = at(extrusionBounds(box), e.left, e.top);
    RectFUnion(&out, out, body);
    if (m_pReflection != nullptr) {
      const float h = body.bottom - body.top;
      KrRectF mirrored{body.left, body.bottom, body.right, body.bottom + h +
                                                               float(std::max(m_pReflection->distance, 0)) / 1000};
      RectFUnion(&out, out, mirrored);
    }
    return out;
  }
  // The visual bounds with the reach of the classic shadow's copies and of
  // the DrawingML effects added.
  KrRectF v = visualBoundsF(box);
  if (v.left == 0 && v.top == 0 && v.right == 0 && v.bottom == 0) return v;
  if (m_bEffectsEnabled && hasShadow()) {
    KrRect u = unite(computeVisualBounds(box, ShapeHoldsPicture(KrShapeFormat::m_pPicture)),
                     shadowBounds(box));
    int32_t kind = shadowKind();
    if (kind == 2 || kind == 6) u = unite(u, shadowCopyBounds(box, false, true));
    KrRectF f = toFloat(u);
    RectFUnion(&v, v, f);
  }
  if (effects) {
    KrRectF e = effectBounds(box);
    RectFUnion(&v, v, e);
  }
  return v;
}

bool KrShape::isExtrusionFlat() const {
  if (m_pExtrusion == nullptr || m_pExtrusionView == nullptr || m_pExtrusionModel == nullptr) {
    return false;
  }
  const ShapeExtrusion& e = *m_pExtrusion;
  return e.m_nBevelBottomPreset == 0 && e.m_nBevelTopPreset == 0 && e.m_nBackDepth == 0 &&
         e.m_nForeDepth == 0 && m_pExtrusionView->m_nCamera == 47;
}

bool KrShape::isClosedOutline() const {
  uint32_t count = m_geometry.segments.count();
  if (count == 0) return m_nPreset != 20;
  for (uint32_t i = count; i-- > 0;) {
    if (m_geometry.segments.elementAt(i)->command == kSegClose) return true;
  }
  return false;
}

bool KrShape::hasPicture(bool* drawable) const {
  if (drawable != nullptr) *drawable = false;
  if (!ShapeHoldsPicture(KrShapeFormat::m_pPicture) && !ShapeHoldsPicture(m_fill.m_pPicture)) {
    return false;
  }
  CachedPicture* p = m_pPictureCache != nullptr ? m_pPictureCache : m_pFillPicture;
  const KrShapePictureHooks& hooks = KrShapePictures();
  if (drawable != nullptr && p != nullptr && hooks.decodedImage != nullptr) {
    KrDib* image = hooks.decodedImage(p, nullptr);
    *drawable = image != nullptr && image->dib() != nullptr;
  }
  return true;
}

bool KrShape::pictureIsMetafile() const {
  if (!hasPicture(nullptr)) return false;
  CachedPicture* p = m_pPictureCache != nullptr ? m_pPictureCache : m_pFillPicture;
  if (p == nullptr) return true;
  const KrShapePictureHooks& hooks = KrShapePictures();
  if (hooks.decodedImage != nullptr) hooks.decodedImage(p, nullptr);
  return hooks.pictureKind != nullptr && isMetafileKind(hooks.pictureKind(p));
}
