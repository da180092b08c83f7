// DmlEffects: the DrawingML effects of a shape (a:effectLst, or the theme's
// effect style a style reference names) that the shape renderer draws:
// outer, inner and preset shadows, glow, soft edge and reflection, kept in
// the shape format's units (thousandths of a twip, 1/60000 degree,
// 1/100000 scales, alpha bytes). An outer or preset shadow also gives the
// classic shadow record the renderer draws it with.
#pragma once

#include <cstdint>

#include "graphics/shape/KrShapeEffects.h"

struct DocxDrawingNode;
class DmlTheme;
class KrShape;

struct DmlEffects {
  bool hasGlow = false, hasOuter = false, hasInner = false, hasReflection = false,
       hasSoftEdge = false;
  KrGlowEffect glow{};
  KrOuterShadowEffect outer{};
  KrInnerShadowEffect inner{};
  KrReflectionEffect reflection{};
  KrSoftEdgeEffect softEdge{};
  // The classic shadow: type -1 none, 6 outer, 0 preset; offsets in EMU;
  // opacity 16.16; scales and skews 16.16; origin in halves of the shape.
  struct Shadow {
    int32_t type = -1;
    uint32_t colour = 0x808080;
    int32_t opacity = 0x10000;
    int32_t offsetX = 0, offsetY = 0;
    int32_t scaleXToX = 0x10000, scaleYToX = 0, scaleXToY = 0, scaleYToY = 0x10000;
    int32_t originX = 0, originY = 0;
  } shadow;

  bool any() const {
    return hasGlow || hasOuter || hasInner || hasReflection || hasSoftEdge || shadow.type >= 0;
  }
};

// Reads the effects of an a:effectLst (or a:effectDag) over `out`; `picture`
// when they are a picture's (its outer shadow is opaque by default).
void DmlReadEffects(const DocxDrawingNode* list, const DmlTheme* theme, bool picture,
                    DmlEffects* out);
// The effects the theme's effect style `index` (1-based) gives with the
// reference's colour as its placeholder colour; false without one.
bool DmlReadEffectStyle(const DmlTheme* theme, int64_t index, uint32_t placeholder,
                        DmlEffects* out);
// Puts the effects into the shape format.
void DmlApplyEffects(const DmlEffects& effects, KrShape* shape);
