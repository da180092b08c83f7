/*
 * Draws a shape into a new picture and keeps only the part that was drawn. take() asks the shape
 * for its size and offset, render() draws with them and records the drawn rectangle, and take()
 * then crops to it. The picture stays owned here until releasePicture() hands it over.
 */
#include "graphics/shape/ShapeSnapshot.h"

#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffectRender.h"
#include "graphics/shape/KrShapePaint.h"
#include "image/KrDib.h"

namespace {

// The smallest rectangle holding every pixel the picture's mask covers;
// false when it covers none.
bool coveredRect(const KrDib& picture, KrRect* covered) {
  // The mask is read as one byte per pixel in rows of exactly w bytes. r stays -1 until a covered
  // pixel is found, which tells an empty mask from one covered only at (0, 0).
  int32_t w = 0, h = 0;
  picture.size(&w, &h);
  const uint8_t* m = picture.maskBits();
  if (m == nullptr) return false;
  int32_t l = w, t = h, r = -1, b = -1;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = m + size_t(y) * w;
    for (int32_t x = 0; x < w; ++x) {
      if (row[x] == 0) continue;
      if (x < l) l = x;
      if (x > r) r = x;
      if (y < t) t = y;
      // Rows are visited downwards, so the latest covered row is the lowest and needs no
      // comparison.
      b = y;
    }
  }
  if (r < 0) return false;
  *covered = KrRect(l, t, r + 1, b + 1);
  return true;
}

}  // namespace

ShapeSnapshot::ShapeSnapshot(KrShape* shape, const KrRect& box, const ShapeDrawView* view,
                             uint8_t flag)
    : m_pShape(shape), m_pView(view), m_box(box), m_nFlag(flag) {}

ShapeSnapshot::~ShapeSnapshot() { delete m_pPicture; }

// Needs m_size and m_offset from visualBounds(). The caller owns the result; null means the size
// was out of range, something failed or nothing was drawn.
KrDib* ShapeSnapshot::render(int32_t mode) {
  // The product is taken in 64 bits, and the limits are tested before any picture is allocated.
  if (!(m_size.x >= 1 && m_size.y >= 1 && m_size.x <= kShapeEffectMaxSide &&
        m_size.y <= kShapeEffectMaxSide && int64_t{m_size.x} * m_size.y <= kShapeEffectMaxPixels)) {
    return nullptr;
  }
  KrDib* image = KrDibNew();
  if (image == nullptr) return nullptr;
  if (image->create(m_size.x, m_size.y, 16) != 1) {
    delete image;
    return nullptr;
  }
  KrRect drawn(0, 0, 0, 0);
  bool any = false;
  {
    KrPainter painter;
    if (!painter.begin(image) || !painter.setAlphaMode(true, false)) {
      delete image;
      return nullptr;
    }
    painter.clear();
    // The borrowed view is const, so the silhouette painter is named in a copy.
    ShapeDrawView view = *m_pView;
    if (m_bSilhouette) {
      painter.m_nFlags |= kPainterSilhouette;
      view.pPainter = &painter;
    }
    // Tracking must be on before the shape draws, or updatedRect() has nothing to report for it.
    painter.setBoundsTracking(true, true);
    const KrPoint origin = ShapeFineToDevice(
        KrPoint(KrPoint::wrap(-int64_t{m_offset.x}), KrPoint::wrap(-int64_t{m_offset.y})), m_pView);
    m_origin = origin;
    if (mode != 0) {
      m_pShape->draw2D(&view, &painter, m_box.left, m_box.top, m_box.right, m_box.bottom,
                       origin.x, origin.y, m_nFlag != 0, 1);
    } else {
      m_pShape->draw3D(&view, &painter, m_box.left, m_box.top, m_box.right, m_box.bottom,
                       origin.x, origin.y, m_nFlag != 0, 1);
    }
    painter.setBoundsTracking(false, true);
    any = m_bKeepCoverage ? coveredRect(*image, &drawn) : painter.updatedRect(&drawn);
  }
  // What was drawn, within the picture.
  if (any) {
    // Drawing may reach past the edges: (-3, 2, 50, 40) in a 40 by 40 picture becomes (0, 2, 40,
    // 40).
    drawn.left = drawn.left < 0 ? 0 : drawn.left;
    drawn.top = drawn.top < 0 ? 0 : drawn.top;
    drawn.right = drawn.right > m_size.x ? m_size.x : drawn.right;
    drawn.bottom = drawn.bottom > m_size.y ? m_size.y : drawn.bottom;
  }
  if (!any || drawn.right <= drawn.left || drawn.bottom <= drawn.top) {
    delete image;
    return nullptr;
  }
  m_rectDrawn = drawn;
  // A drawn part of (10, 5, 40, 25) gives (0, 0, 29, 19) here, its place in the cropped picture;
  // m_rectDrawn stays in the coordinates of the uncropped one.
  m_rectDrawnIncl = KrRect(0, 0, drawn.right - drawn.left - 1, drawn.bottom - drawn.top - 1);
  return image;
}

int32_t ShapeSnapshot::take(int32_t mode) {
  if (m_pShape == nullptr || m_pView == nullptr) return 0;
  const int32_t answer = m_pShape->visualBounds(m_pView, &m_size, &m_offset, m_box, mode);
  if (answer != 1) return answer;
  KrDib* rendered = render(mode);
  if (rendered == nullptr) return 0;
  // Only the drawn part is kept.
  if (m_rectDrawn.left != 0 || m_rectDrawn.top != 0 || m_rectDrawn.right != m_size.x ||
      m_rectDrawn.bottom != m_size.y) {
    if (rendered->crop(m_rectDrawn.left, m_rectDrawn.top, m_rectDrawn.right, m_rectDrawn.bottom) !=
        1) {
      delete rendered;
      return 0;
    }
  }
  // The earlier picture is deleted only once the new one is complete, so a failed take() leaves it
  // in place, though the size and offset may already have changed.
  delete m_pPicture;
  m_pPicture = rendered;
  return answer;
}

KrDib* ShapeSnapshot::loadPicture() const {
  if (m_pPicture == nullptr || m_pPicture->dib() == nullptr) return nullptr;
  KrDib* copy = KrDibNew();
  if (copy != nullptr && copy->copy(m_pPicture, 1, 1) != 1) {
    delete copy;
    return nullptr;
  }
  return copy;
}

KrDib* ShapeSnapshot::releasePicture() {
  // The member is cleared so that the destructor does not delete what the caller now owns; a
  // second call returns null.
  KrDib* picture = m_pPicture;
  m_pPicture = nullptr;
  return picture;
}
