// The 3-D body of a shape: the flattened outline placed about the box
// centre, mirrored and turned as the shape is, handed to the extrusion model
// with the lights, material and colours; and the shape's 3-D drawing, which
// paints the model and maps the flat shape onto its front face.
#include <algorithm>
#include <cmath>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeDraw.h"
#include "graphics/shape/KrShapeEffectRender.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeContourList.h"
#include "graphics/shape/ShapeExtrusionModel.h"
#include "graphics/shape/ShapeOutlineList.h"
#include "image/KrDib.h"

namespace {

// How far the flat picture mapped onto the front face reaches past the box:
// the line drawn on the outline.
int32_t pictureMargin(const KrShape& s) {
  int32_t w = s.m_line.isInvisible() ? 0 : std::max(0, std::min(s.m_line.m_nWidth, 20000));
  return w / 2 + 20;
}

}  // namespace

void KrShape::placeOutlines(const KrRect& box, ShapeOutlineList* polygons, KrRect* bounds,
                            int32_t* rotation, KrPoint* reference,
                            ShapeOutlineList* corners) const {
  int32_t turn = *rotation % 360;
  *rotation = turn;
  int32_t w = KrPoint::wrap(int64_t(box.right) - box.left);
  int32_t h = KrPoint::wrap(int64_t(box.bottom) - box.top);
  KrPoint c(w / 2, h / 2);
  auto both = [&](auto&& op) {
    op(polygons);
    if (corners != nullptr) op(corners);
  };
  // The points are in the box the geometry was built for; placed, they are
  // about the centre of that box.
  both([&](ShapeOutlineList* l) {
    l->offset(KrPoint::wrap(-int64_t(box.left)), KrPoint::wrap(-int64_t(box.top)));
    l->offset(-c.x, -c.y);
  });
  // The flat picture is drawn mirrored already: its corners stay.
  polygons->flip(m_bFlipH != 0, m_bFlipV != 0);
  int32_t camera = m_pExtrusionView != nullptr ? m_pExtrusionView->m_nCamera : 0;
  if (camera == 0) {
    if (turn != 0) both([&](ShapeOutlineList* l) { l->rotate(turn); });
    *bounds = polygons->bounds(nullptr);
    *reference = c;
    return;
  }
  KrPoint q[4];
  polygons->bounds(q);
  ShapeOutlineList quad;
  if (quad.startPolygon()) {
    for (const KrPoint& p : q) quad.append(p);
    quad.trimLast();
  }
  if (turn != 0) {
    both([&](ShapeOutlineList* l) { l->rotate(turn); });
    quad.rotate(turn);
  }
  both([&](ShapeOutlineList* l) { l->offset(c.x, c.y); });
  quad.offset(c.x, c.y);
  KrPoint k[4];
  for (int i = 0; i < 4; ++i)
    k[i] = quad.count() > 0 && quad.at(0).count() == 4 ? *quad.at(0).elementAt(uint32_t(i)) : c;
  KrPoint m(int32_t((int64_t(k[0].x) + k[2].x) / 2), int32_t((int64_t(k[0].y) + k[2].y) / 2));
  both([&](ShapeOutlineList* l) { l->offset(-m.x, -m.y); });
  int32_t l = k[0].x, t = k[0].y, r = k[0].x, b = k[0].y;
  for (const KrPoint& p : k) {
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  }
  *bounds = KrRect(KrPoint::wrap(int64_t(l) - m.x), KrPoint::wrap(int64_t(t) - m.y),
                   KrPoint::wrap(int64_t(r) - m.x), KrPoint::wrap(int64_t(b) - m.y));
  if (!ShapeExtrusionModel::isLegacyCamera(camera) && turn != 0) {
    both([&](ShapeOutlineList* ol) { ol->rotate(-turn); });
  }
  *reference = m;
}

void KrShape::fillExtrusionModel(const KrRect& box, ShapeOutlineList* polygons,
                                 const KrPoint& shift) {
  ShapeExtrusionModel* model = m_pExtrusionModel;
  if (model == nullptr || (m_nFlags & kShapeHas3D) == 0 || polygons == nullptr ||
      polygons->count() == 0) {
    return;
  }
  static const ShapeExtrusion kNoExtrusion;
  static const ShapeExtrusionView kNoView;
  const ShapeExtrusion& e = m_pExtrusion != nullptr ? *m_pExtrusion : kNoExtrusion;
  const ShapeExtrusionView& v = m_pExtrusionView != nullptr ? *m_pExtrusionView : kNoView;
  model->m_pExtrusion = m_pExtrusion;
  model->m_pExtrusionView = m_pExtrusionView;
  model->setLights(e.m_nFlags, float(v.m_nKeyLightX), float(v.m_nKeyLightY), 10000.0f,
                   float(v.m_nFillLightX), float(v.m_nFillLightY), 10000.0f, v.m_dAmbient);
  model->setMaterial(e.m_dSpecularity, e.m_dDiffusity);
  model->m_nRenderMode = v.m_nRenderMode;

  // The flat picture's corners go the way of the outline. The box the
  // geometry was built for is the shape's box grown on every side by
  // -shift (the outset geometry).
  int32_t g = pictureMargin(*this);
  ShapeOutlineList corners;
  if (corners.startPolygon()) {
    int32_t x0 = KrPoint::wrap(int64_t(box.left) - shift.x - g);
    int32_t y0 = KrPoint::wrap(int64_t(box.top) - shift.y - g);
    int32_t x1 = KrPoint::wrap(int64_t(box.right) + shift.x + g);
    int32_t y1 = KrPoint::wrap(int64_t(box.bottom) + shift.y + g);
    corners.append(KrPoint(x0, y0));
    corners.append(KrPoint(x1, y0));
    corners.append(KrPoint(x1, y1));
    corners.append(KrPoint(x0, y1));
    corners.trimLast();
  }
  int32_t rotation = m_nRotation;
  KrRect bounds;
  KrPoint reference;
  placeOutlines(box, polygons, &bounds, &rotation, &reference, &corners);
  model->clearFaces();
  // The projected points are placed relative to the shape's own box corner.
  KrPoint offset(KrPoint::wrap(int64_t(reference.x) + shift.x),
                 KrPoint::wrap(int64_t(reference.y) + shift.y));
  KrPoint anchor(KrPoint::wrap((int64_t(box.right) - box.left) / 2),
                 KrPoint::wrap((int64_t(box.bottom) - box.top) / 2));
  model->setup(bounds, static_cast<float>(rotation), anchor, offset);
  if (corners.count() > 0 && corners.at(0).count() == 4) {
    for (uint32_t i = 0; i < 4; ++i) {
      model->m_pictureCorners[i][0] = static_cast<float>(corners.at(0).elementAt(i)->x);
      model->m_pictureCorners[i][1] = static_cast<float>(corners.at(0).elementAt(i)->y);
    }
  }
  ShapeContourList* contours = buildContours(*polygons);
  if (contours == nullptr) return;
  struct ContoursDelete {
    ShapeContourList* c;
    ~ContoursDelete() { delete c; }
  } contoursDelete{contours};
  uint32_t face = m_fill.m_nType == kFillGradient ? m_fill.displayColor() : m_fill.m_crColor;
  face &= 0xFFFFFF;
  if (face == 0xFCFCFC && !isLineInvisible()) {
    face = (m_line.m_crColor & 0xFFFFFF) == 0 ? 0xFFFFFF : (m_line.m_crColor & 0xFFFFFF);
  }
  uint32_t edge = !isLineInvisible() ? (m_line.m_crColor & 0xFFFFFF) : face;
  if (!isOoxml()) edge = 0xFCFCFC;
  model->buildFaces(contours, model->extrusionDepth(), int32_t(face), int32_t(edge),
                    hasPictureSource());
}

void KrShape::updateExtrusionBounds() {
  if (m_pExtrusionModel == nullptr || (m_nFlags & kShapeHas3D) == 0) return;
  m_pExtrusionModel->computeBounds((m_fill.m_crColor & 0xFFFFFF) != 0xFCFCFC, m_line.m_nWidth);
}

void KrShape::buildExtrusion(const KrRect& box, int32_t widthPx, int32_t heightPx,
                             const KrPoint& shift) {
  if (m_pExtrusionModel == nullptr) return;
  ShapeOutlineList polygons;
  if (!flattenGeometry(&polygons, widthPx, heightPx)) {
    // An outline with more points or polygons than the caps allow (kept
    // so that a file cannot make the body take unbounded memory) gets no
    // body: its faces go and the shape draws flat.
    m_pExtrusionModel->clearFaces();
    return;
  }
  fillExtrusionModel(box, &polygons, shift);
  polygons.clear();
  updateExtrusionBounds();
}

bool KrShape::hasExtrusionFaces() const {
  const ShapeExtrusionModel* m = m_pExtrusionModel;
  return m != nullptr &&
         (!m->m_frontGroups.empty() || !m->m_sideFaces.empty() || !m->m_backGroups.empty());
}

int32_t KrShape::drawFlatOnModel(const ShapeDrawView* view, KrPainter* painter, const KrRect& box,
                                 const ExtrusionDrawContext& context) {
  ShapeInterruptionGuard interruption;
  if (m_pExtrusionModel == nullptr) return 0;
  if (!isOoxml() && !hasPictureSource()) return 1;
  int32_t g = pictureMargin(*this);
  KrRect local = drawBox(box);
  int32_t l = KrLogToPixel(KrPoint::wrap(int64_t(local.left) - g), view->resX, view->zoom);
  int32_t t = KrLogToPixelEx(KrPoint::wrap(int64_t(local.top) - g), view->resY, false, view->zoom);
  int32_t r = KrLogToPixel(KrPoint::wrap(int64_t(local.right) + g), view->resX, view->zoom);
  int32_t b =
      KrLogToPixelEx(KrPoint::wrap(int64_t(local.bottom) + g), view->resY, false, view->zoom);
  int64_t w = int64_t(r) - l, h = int64_t(b) - t;
  if (w < 1 || h < 1 || w > kShapeEffectMaxSide || h > kShapeEffectMaxSide ||
      w * h > kShapeEffectMaxPixels) {
    return 0;
  }
  KrDib* image = KrDibNew();
  if (image == nullptr) return 0;
  struct ImageDelete {
    KrDib* d;
    ~ImageDelete() { delete d; }
  } imageDelete{image};
  if (image->create(int32_t(w), int32_t(h), 16) != 1) return 0;
  {
    int32_t saved = m_nRotation;
    m_nRotation = 0;
    struct RotationRestore {
      KrShape* s;
      int32_t v;
      ~RotationRestore() { s->m_nRotation = v; }
    } rotationRestore{this, saved};
    KrPainter offscreen;
    if (!offscreen.begin(image) || !offscreen.setAlphaMode(true, false)) return 0;
    offscreen.m_nFlags = uint16_t(offscreen.m_nFlags | (painter->m_nFlags & kPainterSilhouette));
    draw2D(view, &offscreen, local.left, local.top, local.right, local.bottom, -l, -t,
           ShapeHoldsPicture(KrShapeFormat::m_pPicture), 1);
  }
  return m_pExtrusionModel->drawPicture(context, image) ? 1 : 0;
}

void KrShape::draw3D(const ShapeDrawView* view, KrPainter* painter, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, int32_t originX, int32_t originY,
                     bool pictureSwitch, int32_t passOn) {
  ShapeExtrusionModel* model = m_pExtrusionModel;
  if ((m_nFlags & kShapeHas3D) == 0 || model == nullptr || view == nullptr || painter == nullptr) {
    draw2D(view, painter, left, top, right, bottom, originX, originY, pictureSwitch, 1);
    return;
  }
  KrRect rect(left, top, right, bottom);
  // The faces are consumed by each paint; a paint that finds none builds
  // them again from the shape's geometry.
  if (!hasExtrusionFaces()) buildGeometry(rect, view->zoom, view->resX, view->resY);
  if (!hasExtrusionFaces()) {
    draw2D(view, painter, left, top, right, bottom, originX, originY, pictureSwitch, 1);
    return;
  }
  int32_t alpha = 255;
  int32_t color = -1;
  uint8_t noFaceFill = 0;
  if (m_fill.m_nType == kFillGradient) {
    alpha = m_fill.displayAlpha();
    color = int32_t(m_fill.displayColor() & 0xFFFFFF);
  } else {
    alpha = m_fill.effectiveAlpha();
    color = m_fill.m_nType == kFillNone ? -1 : int32_t(m_fill.m_crColor & 0xFFFFFF);
    if (hasPictureSource() && (color == 0xFCFCFC || color == -1)) color = 0xFFFFFF;
    noFaceFill = (m_fill.m_nType == kFillNone || m_fill.m_nType == kFillPicture ||
                  m_fill.m_nType == kFillViewPicture)
                     ? 1
                     : 0;
  }
  model->m_bNoFaceFill = noFaceFill;
  ExtrusionDrawContext context;
  context.resX = view->resX;
  context.resY = view->resY;
  context.zoom = view->zoom;
  context.painter = painter;
  context.box = rect;
  context.origin = KrPoint(originX, originY);
  context.alpha = alpha;
  // In silhouette mode the whole body is one solid black.
  bool silhouette = (painter->m_nFlags & kPainterSilhouette) != 0;
  if (silhouette) {
    for (auto& f : model->m_projFront) f.color = 0;
    for (auto& f : model->m_projBack) f.color = 0;
    for (auto& f : model->m_projSides) f.color = 0;
    model->m_bNoFaceFill = 0;
    if (color != -1) color = 0;
  }
  auto flat = [&]() {
    if (silhouette || drawFlatOnModel(view, painter, rect, context) == 0) {
      // Without a mapped picture the flat shape stands in for the face.
      if (!silhouette || color == -1) {
        draw2D(view, painter, left, top, right, bottom, originX, originY, pictureSwitch, 1);
      }
    }
  };
  switch (drawMode3D()) {
    case 2:
      model->draw(context, silhouette ? 0 : color, alpha);
      if (!silhouette) flat();
      break;
    case 0:
    case 1:
    case 3:
      flat();
      break;
    case 5:
      model->draw(context, color, alpha);
      // A bevelled face seen straight on keeps its outline round its edge;
      // with depth or a turned view the body's walls take the line colour.
      if (isOoxml() && !isLineInvisible() && isViewUnrotated() &&
          (m_pExtrusion == nullptr ||
           (m_pExtrusion->m_nBackDepth <= 0 && m_pExtrusion->m_nForeDepth <= 0))) {
        paintGeometry(view, painter, left, top, right, bottom, originX, originY, false, false);
      }
      break;
    default:
      break;
  }
  model->clearFaces();
}
