// The DrawingML effects of a shape rendered into render items: the content
// item (the shape drawn offscreen with a coverage mask), then per effect kind
// the glow, soft edge, inner shadow, outer shadow and reflection derived
// from it. Pictures are 16-bit colour with an 8-bit mask; every blur is the
// image's stack blur on the mask alone unless said otherwise.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapeMath.h"

class KrDib;
class KrShape;
class KrShapeFormat;
struct ShapeDrawView;
struct ShapeRenderItem;
class ShapeRenderItemList;

// Offscreen effect pictures larger than this (pixels, or per side) are
// refused: the item is not made and the shape still draws.
constexpr int64_t kShapeEffectMaxPixels = int64_t{1} << 24;
constexpr int32_t kShapeEffectMaxSide = 16384;
// The stack blur's largest radius.
constexpr int32_t kShapeBlurMaxRadius = 254;

// What every effect renderer carries: the format, the view and the
// shape's rotation in whole degrees.
struct ShapeEffectBase {
  KrShape* shape;
  const ShapeDrawView* view;
  double rotation;
};

class ShapeGlowRenderer {
 public:
  ShapeGlowRenderer(const ShapeEffectBase& base, const KrGlowEffect& glow)
      : m_base(base), m_glow(glow) {}
  ~ShapeGlowRenderer();
  ShapeGlowRenderer(const ShapeGlowRenderer&) = delete;
  ShapeGlowRenderer& operator=(const ShapeGlowRenderer&) = delete;
  ShapeRenderItem* render(const ShapeRenderItem* item, const KrRect& box);

 private:
  ShapeEffectBase m_base;
  KrGlowEffect m_glow;
  KrDib* m_pPicture = nullptr;  // owned until an item takes it
};

struct ShapeSoftEdgeRenderer {
  ShapeEffectBase base;
  KrSoftEdgeEffect edge;
  ShapeRenderItem* render(ShapeRenderItem* item) const;
};

struct ShapeInnerShadowRenderer {
  ShapeEffectBase base;
  KrInnerShadowEffect shadow;
  ShapeRenderItem* render(ShapeRenderItem* item) const;
};

struct ShapeOuterShadowRenderer {
  ShapeEffectBase base;
  KrOuterShadowEffect shadow;
  ShapeRenderItem* render(const ShapeRenderItem* content, const ShapeRenderItemList* list) const;
};

struct ShapeReflectionRenderer {
  ShapeEffectBase base;
  const KrReflectionEffect* reflection;  // borrowed from the format
  // The reflection items (kinds 4 and 5) appended to out.
  void render(const ShapeRenderItem* content, const ShapeRenderItemList* list,
              ShapeRenderItemList* out) const;
};

// The anchor factors (halves of the rectangle) of an alignment code 0..8;
// other codes answer the centre.
void RectAlignmentFactors(int32_t code, int32_t* ax, int32_t* ay);
// Row 0 times sx, row 1 times sy.
void MatrixPreScale(KrMatrixF* m, float sx, float sy);
// Row 0 += tx row 1, then row 1 += ty (new) row 0.
void MatrixPreSkew(KrMatrixF* m, float tx, float ty);
// The bounding box size of the square (0, 0)-(s, s) turned by the degrees.
KrPoint RotatedSquareExtent(int32_t size, int32_t degrees);
// The effect matrix of an alignment, skews (1/60000 degree) and scales
// (1/100000) about the anchor of the rectangle.
KrMatrixF ShapeEffectMatrix(int32_t alignment, int32_t kx, int32_t ky, int32_t sx, int32_t sy,
                            const KrRectF& r);
