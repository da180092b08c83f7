// Painting the projected body: faces filled (or outlined in wire-frame
// mode) in the order the recessed faces ask for, and the flat picture of the
// shape mapped onto the 3-D front face.
#include <algorithm>
#include <cmath>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/ShapeExtrusionModel.h"
#include "image/KrDib.h"

namespace {

// The painter keeps no pointer to a pen or brush of this file after it
// returns (selecting null does nothing, so a null one is put back here).
void RestorePen(KrPainter* painter, KrPen* pen) {
  if (pen != nullptr) {
    painter->selectPen(pen);
  } else {
    painter->m_pPen = nullptr;
  }
}

void RestoreBrush(KrPainter* painter, KrBrush* brush) {
  if (brush != nullptr) {
    painter->selectBrush(brush);
  } else {
    painter->m_pBrush = nullptr;
  }
}

// Puts the painter's constant alpha, pen, brush and anti-alias bit back.
struct PainterRestore {
  // Declared as a local before painting starts, so the destructor puts the state back on every
  // return path.
  KrPainter* painter;
  uint8_t alpha;
  KrPen* pen;
  KrBrush* brush;
  uint16_t flags;
  explicit PainterRestore(KrPainter* p)
      : painter(p),
        alpha(p->m_nConstAlpha),
        pen(p->m_pPen),
        brush(p->m_pBrush),
        flags(p->m_nFlags) {}
  ~PainterRestore() {
    RestorePen(painter, pen);
    RestoreBrush(painter, brush);
    painter->m_nConstAlpha = alpha;
    // Only the anti-alias bit is taken from the saved word. All other flag bits keep whatever
    // value painting left in them.
    painter->m_nFlags = uint16_t((painter->m_nFlags & ~KrPainter::kFlagNoAntiAlias) |
                                 (flags & KrPainter::kFlagNoAntiAlias));
  }
};

// Clamps to the 32-bit range where a plain cast would wrap: 2147483000 + 1000 becomes 2147483647,
// so a far-off point stays on its own side of the picture.
int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

}  // namespace

// Works only while m_pContext is set, which draw and mapPicture do for their own duration. The box
// position is added in twips before the conversion to pixels and the device origin after it, with
// both sums formed in 64 bits and then clamped.
KrPoint ShapeExtrusionModel::toDevice(const KrPoint& p) const {
  const ExtrusionDrawContext& c = *m_pContext;
  int32_t x = saturate(int64_t(p.x) + c.box.left), y = saturate(int64_t(p.y) + c.box.top);
  return KrPoint(saturate(int64_t(KrLogToPixel(x, c.resX, c.zoom)) + c.origin.x),
                 saturate(int64_t(KrLogToPixelEx(y, c.resY, false, c.zoom)) + c.origin.y));
}

// Each entry is one face with its holes, so its polygons go to the painter in a single call.
// Painted one by one, the holes would be filled as well.
void ShapeExtrusionModel::paintGroups(const ShapeHeapVector<ExtrusionPolyPolygon>& list) {
  KrPainter* painter = m_pContext->painter;
  ShapeHeapVector<KrPoint> buffer;
  for (const ExtrusionPolyPolygon& r : list) {
    if (r.points.empty()) continue;
    KrPen pen(1, 1, uint32_t(r.color));
    KrBrush brush(uint32_t(r.color));
    // Without face fill the shapes are still sent to the painter, but with a fully transparent pen
    // and no brush. Otherwise the pen's alpha comes from the context, apart from the constant
    // alpha that draw sets on the painter.
    if (m_bNoFaceFill) {
      pen.m_nAlpha = 0;
      brush.m_nKind = KrBrush::kNone;
    } else {
      pen.m_nAlpha = uint8_t(m_pContext->alpha & 0xFF);
    }
    KrPen* oldPen = painter->selectPen(&pen);
    KrBrush* oldBrush = painter->selectBrush(&brush);
    buffer.clear();
    for (const KrPoint& p : r.points) buffer.push_back(toDevice(p));
    // The counts are stored in 32 bits but polyPolygon takes 16-bit ones, so each is tested before
    // narrowing. A polygon of 65,536 points would otherwise arrive with a count of 0.
    bool small =
        std::all_of(r.counts.begin(), r.counts.end(), [](uint32_t n) { return n <= 0xFFFF; });
    if (r.counts.size() == 1) {
      painter->polygon(buffer.data(), static_cast<uint32_t>(buffer.size()));
    } else if (small && r.counts.size() <= 0x7FFFFFFF) {
      ShapeHeapVector<uint16_t> counts(r.counts.begin(), r.counts.end());
      painter->polyPolygon(buffer.data(), counts.data(), static_cast<int32_t>(counts.size()));
    } else {
      // Polygons past 65,535 points go through a recorded path.
      painter->beginPath(true);
      // Index of the current polygon's first point in the shared buffer. The counts must not add
      // up to more than the number of points, since nothing else limits the reads below.
      size_t at = 0;
      for (uint32_t n : r.counts) {
        for (uint32_t k = 0; k < n; ++k) {
          const KrPoint& p = buffer[at + k];
          if (k == 0) {
            painter->moveTo(p.x, p.y);
          } else {
            painter->lineTo(p.x, p.y);
          }
        }
        at += n;
      }
      painter->endPath();
      painter->fillPath();
    }
    // The pen and brush are locals of this iteration, so the painter has to let go of them before
    // they are destroyed.
    RestorePen(painter, oldPen);
    RestoreBrush(painter, oldBrush);
  }
}

void ShapeExtrusionModel::paintSides() {
  if (m_projSides.empty()) return;
  // A flat body without bevels has no walls to show. The rule needs an extrusion record: without
  // one the depth is also 0, yet any side faces present are painted.
  if (extrusionDepth() == 0 && m_pExtrusion != nullptr && m_pExtrusion->m_nBevelTopHeight == 0 &&
      m_pExtrusion->m_nBevelBottomHeight == 0) {
    return;
  }
  KrPainter* painter = m_pContext->painter;
  size_t n = m_projSides.size();
  // Every face keeps an outline of its own colour: the thin faces of a
  // curved wall would otherwise leave seams and pixels that no face covers
  // (with or without anti-aliasing), so many faces get a two-pixel one and
  // are drawn without anti-aliasing.
  KrPen pen(1u, n < 21 ? 1 : 2, uint32_t(m_projSides.front().color));
  KrBrush brush(uint32_t(m_projSides.front().color));
  // The same limit as for the pen width: 20 faces are drawn with anti-aliasing and a one-pixel
  // outline, 21 without it and with a two-pixel one. The changed flag is put back by the
  // PainterRestore in draw.
  if (n < 21) {
    painter->m_nFlags &= uint16_t(~KrPainter::kFlagNoAntiAlias);
  } else {
    painter->m_nFlags |= KrPainter::kFlagNoAntiAlias;
  }
  KrPen* oldPen = painter->selectPen(&pen);
  KrBrush* oldBrush = painter->selectBrush(&brush);
  ShapeHeapVector<KrPoint> buffer;
  // The faces are painted in list order, which computeBounds has made far to near, so nearer walls
  // cover farther ones. One pen and brush serve them all and are recoloured per face; the first
  // face's colour was set when they were made.
  for (size_t i = 0; i < n; ++i) {
    const ExtrusionProjectedFace& f = m_projSides[i];
    if (i > 0) {
      pen.applyColorRef(uint32_t(f.color));
      brush.setColorRef(uint32_t(f.color));
    }
    buffer.clear();
    for (const KrPoint& p : f.points) buffer.push_back(toDevice(p));
    if (!buffer.empty()) painter->polygon(buffer.data(), static_cast<uint32_t>(buffer.size()));
  }
  RestorePen(painter, oldPen);
  RestoreBrush(painter, oldBrush);
}

// Draws closed rings in one fixed pen colour, ignoring the colours of the faces. The argument
// selects the set: false takes the side faces, true takes every polygon of the front faces, holes
// included.
void ShapeExtrusionModel::outlineSides(bool front) {
  KrPainter* painter = m_pContext->painter;
  KrPen pen(1, 1, 0x000000u);
  KrPen* oldPen = painter->selectPen(&pen);
  auto ring = [&](const KrPoint* pts, size_t count) {
    if (count == 0) return;
    KrPoint first = toDevice(pts[0]);
    painter->moveTo(first.x, first.y);
    for (size_t k = 1; k < count; ++k) {
      KrPoint p = toDevice(pts[k]);
      painter->lineTo(p.x, p.y);
    }
    // The stored points do not have to repeat the first one, so the ring is closed here.
    painter->lineTo(first.x, first.y);
  };
  if (!front) {
    for (const ExtrusionProjectedFace& f : m_projSides) ring(f.points.data(), f.points.size());
  } else {
    for (const ExtrusionPolyPolygon& r : m_projFront) {
      size_t at = 0;
      for (uint32_t n : r.counts) {
        ring(r.points.data() + at, n);
        at += n;
      }
    }
  }
  RestorePen(painter, oldPen);
}

// Paints what computeBounds has projected, so that must have run since the last build. The face
// colour matters only through the value -1; any other value is not used as a colour, because each
// projected face carries its own.
int32_t ShapeExtrusionModel::draw(const ExtrusionDrawContext& context, int32_t faceColor,
                                  int32_t alpha) {
  if (context.painter == nullptr) return 1;
  PainterRestore restore(context.painter);
  context.painter->m_nConstAlpha = uint8_t(std::max(0, std::min(alpha, 255)));
  m_pContext = &context;
  // The context belongs to the caller, so the pointer to it is cleared on every return and cannot
  // dangle after the paint.
  struct ContextReset {
    ShapeExtrusionModel* m;
    ~ContextReset() { m->m_pContext = nullptr; }
  } reset{this};
  // Wire frame draws the side rings, and the front rings as well when the face colour is -1. The
  // other render modes all go through the filled painting below.
  if (m_nRenderMode == 1) {
    outlineSides(false);
    if (faceColor == -1) outlineSides(true);
    return 1;
  }
  if (faceColor == -1) {
    paintSides();
    return 1;
  }
  // What is painted later covers what came before. A face that is not recessed goes on after the
  // sides, except that a recessed back precedes them; a recessed front also goes on before the
  // sides so that the walls around it can overlap it.
  if (!m_bFrontRecessed && !m_bBackRecessed) {
    paintSides();
    paintGroups(m_projBack);
    paintGroups(m_projFront);
  } else if (!m_bFrontRecessed && m_bBackRecessed) {
    paintGroups(m_projBack);
    paintSides();
    paintGroups(m_projFront);
  } else if (m_bFrontRecessed && m_bBackRecessed) {
    paintGroups(m_projBack);
    paintGroups(m_projFront);
    paintSides();
  } else {
    paintGroups(m_projFront);
    paintSides();
    paintGroups(m_projBack);
  }
  return 1;
}

bool ShapeExtrusionModel::drawPicture(const ExtrusionDrawContext& context, KrDib* image) {
  float z =
      m_pExtrusion != nullptr ? static_cast<float>(m_pExtrusion->m_nZ * 1440.0 / 914400.0) : 0;
  // The visibility flags are those left by computeBounds. The back plane lies at the shape's Z
  // plus the depth, which is negative for a back depth: Z 0 with a back depth of 720 twips places
  // the picture at -720.
  if (m_bBackVisible) {
    return mapPicture(context, image, static_cast<float>(extrusionDepth()) + z, !m_bFrontVisible);
  }
  if (m_bFrontVisible) return mapPicture(context, image, z, false);
  return false;
}

bool ShapeExtrusionModel::drawPictureAtFront(const ExtrusionDrawContext& context, KrDib* image) {
  float z =
      m_pExtrusion != nullptr ? static_cast<float>(m_pExtrusion->m_nZ * 1440.0 / 914400.0) : 0;
  return mapPicture(context, image, z, false);
}

namespace {

// The projective map of the unit square onto a quad (corners in the order
// (0,0) (1,0) (1,1) (0,1)), inverted: device point to (u, v).
struct Homography {
  // The inverse in row order, left unscaled by the determinant: map divides by w, so a common
  // factor cancels out. For the quad (0,0) (200,0) (200,100) (0,100) the non-zero entries are 100,
  // 200 and 20000, and the point (50, 50) maps to u = 5000 / 20000 = 0.25 and v = 10000 / 20000 =
  // 0.5.
  double m[9];
  bool fromQuad(const double q[4][2]) {
    double x0 = q[0][0], y0 = q[0][1], x1 = q[1][0], y1 = q[1][1];
    double x2 = q[2][0], y2 = q[2][1], x3 = q[3][0], y3 = q[3][1];
    double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    double g = 0, h = 0;
    double den = dx1 * dy2 - dx2 * dy1;
    // Both sums are 0 for a parallelogram, where the map is affine and g and h stay 0. Any other
    // quad needs the perspective terms, which cannot be solved when the two edges meeting at the
    // third corner are parallel.
    if (sx != 0 || sy != 0) {
      if (std::fabs(den) < 1e-12) return false;
      g = (sx * dy2 - dx2 * sy) / den;
      h = (dx1 * sy - sx * dy1) / den;
    }
    double a = x1 - x0 + g * x1, b = x3 - x0 + h * x3, c = x0;
    double d = y1 - y0 + g * y1, e = y3 - y0 + h * y3, f = y0;
    // Inverse of [[a b c] [d e f] [g h 1]].
    double A = e - f * h, B = c * h - b, C = b * f - c * e;
    double D = f * g - d, E = a - c * g, F = c * d - a * f;
    double G = d * h - e * g, H = b * g - a * h, I = a * e - b * d;
    double det = a * A + b * D + c * G;
    // A quad squeezed to a line or a point, such as a face seen edge-on, has no inverse.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    m[0] = A, m[1] = B, m[2] = C, m[3] = D, m[4] = E, m[5] = F, m[6] = G, m[7] = H, m[8] = I;
    return true;
  }
  bool map(double x, double y, double* u, double* v) const {
    double w = m[6] * x + m[7] * y + m[8];
    // Points on the line where w is 0 have no finite place in the picture.
    if (std::fabs(w) < 1e-12) return false;
    *u = (m[0] * x + m[1] * y + m[2]) / w;
    *v = (m[3] * x + m[4] * y + m[5]) / w;
    return true;
  }
};

// Offscreen pictures of the mapped face are held to the effect cap.
constexpr int64_t kMaxMappedPixels = 16 * 1024 * 1024;

}  // namespace

// Walks the target pixels and looks up the source pixel for each, so a stretched picture gets no
// gaps. The result is assembled offscreen and then blitted. True means that at least one visible
// pixel was found.
bool ShapeExtrusionModel::mapPicture(const ExtrusionDrawContext& context, KrDib* image, float depth,
                                     bool darken) {
  if (context.painter == nullptr || image == nullptr || image->bits() == nullptr) return false;
  int32_t iw = 0, ih = 0;
  image->size(&iw, &ih);
  // The pixels are read below as 16-bit values, so no other depth is accepted.
  if (iw <= 0 || ih <= 0 || image->bitCount() != 16) return false;
  m_pContext = &context;
  // The bounds are saved with the context because project is not const, and placing the picture
  // must leave the result of computeBounds as it was.
  struct ContextReset {
    ShapeExtrusionModel* m;
    KrRect bounds;
    ~ContextReset() {
      m->m_pContext = nullptr;
      m->m_rectBounds = bounds;
    }
  } reset{this, m_rectBounds};
  double quad[4][2];
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  // The corners run top-left, top-right, bottom-right, bottom-left, the order fromQuad expects.
  // Each goes through the same rotation, projection and device mapping as the body, which keeps
  // the picture aligned with it.
  for (int i = 0; i < 4; ++i) {
    ExtrusionPoint p{m_pictureCorners[i][0], m_pictureCorners[i][1], depth};
    // Source and target are the same point, so this relies on rotatePoint reading all its input
    // before it writes.
    rotatePoint(&p, p, m_camera.m_fRotX, m_camera.m_fRotY, m_camera.m_fRotZ);
    KrPoint d = toDevice(project(p));
    quad[i][0] = d.x, quad[i][1] = d.y;
    l = std::min(l, quad[i][0]), t = std::min(t, quad[i][1]);
    r = std::max(r, quad[i][0]), b = std::max(b, quad[i][1]);
  }
  Homography hg;
  if (!hg.fromQuad(quad)) return false;
  KrRect clip = context.painter->getClipRect();
  // An empty clip rectangle sets no limit here; the painter's own size still applies below when it
  // is known.
  if (clip.right > clip.left && clip.bottom > clip.top) {
    l = std::max(l, double(clip.left)), t = std::max(t, double(clip.top));
    r = std::min(r, double(clip.right)), b = std::min(b, double(clip.bottom));
  }
  l = std::max(l, 0.0), t = std::max(t, 0.0);
  if (context.painter->m_nWidth > 0) r = std::min(r, double(context.painter->m_nWidth));
  if (context.painter->m_nHeight > 0) b = std::min(b, double(context.painter->m_nHeight));
  int32_t x0 = static_cast<int32_t>(std::floor(l)), y0 = static_cast<int32_t>(std::floor(t));
  int32_t w = static_cast<int32_t>(std::ceil(r)) - x0, h = static_cast<int32_t>(std::ceil(b)) - y0;
  // A face wholly outside the target leaves no width or height. The area is computed in 64 bits,
  // and 4096 by 4096 pixels is the largest square that still passes.
  if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxMappedPixels) return false;
  KrDib* face = KrDibNew();
  if (face == nullptr) return false;
  // Frees the offscreen picture on every return from here on, including a failed allocation of its
  // pixels.
  struct FaceDelete {
    KrDib* d;
    ~FaceDelete() { delete d; }
  } faceDelete{face};
  if (face->allocate(w, h, 16, 1, 0) != 1 || face->maskBits() == nullptr) return false;
  const uint16_t* src = reinterpret_cast<const uint16_t*>(image->bits());
  const uint8_t* srcMask = image->maskBits();
  uint16_t* dst = reinterpret_cast<uint16_t*>(face->bits());
  uint8_t* dstMask = face->maskBits();
  bool any = false;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      double u = 0, v = 0;
      size_t at = size_t(y) * size_t(w) + size_t(x);
      // Every mask entry starts at 0, so a pixel skipped by any test below stays transparent in
      // the blit.
      dstMask[at] = 0;
      // The centre of the pixel is mapped rather than its corner.
      if (!hg.map(x0 + x + 0.5, y0 + y + 0.5, &u, &v)) continue;
      // The upper ends are excluded so that neighbouring pixels do not repeat the last row or
      // column. Written as a negated test, it also rejects values that are not numbers.
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
      // With u = 0.25 and an image 200 pixels wide this picks column 50. The upper limit guards
      // against rounding up to the width itself.
      int32_t sx = std::min(iw - 1, static_cast<int32_t>(u * iw));
      int32_t sy = std::min(ih - 1, static_cast<int32_t>(v * ih));
      size_t s = size_t(sy) * size_t(iw) + size_t(sx);
      // An image without a mask counts as fully opaque.
      uint8_t alpha = srcMask != nullptr ? srcMask[s] : 255;
      if (alpha == 0) continue;
      dst[at] = src[s];
      dstMask[at] = alpha;
      any = true;
    }
  }
  if (!any) return false;
  // Darkening changes only the offscreen copy, so the caller's image can be used again.
  if (darken) face->adjust(0, -50, 0);
  // Source and target have the same size, as all scaling was done in the loop above.
  context.painter->blitImage(x0, y0, w, h, face->dib(), 0, 0, w, h, 0, 0xFFFFFFFFu, 0xCC0020,
                             nullptr, reinterpret_cast<const uint8_t*>(face->maskDib()));
  return true;
}
