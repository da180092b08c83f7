#include "kwp/KwpEffectImport.h"

#include <cstdint>

#include "common/KrMath.h"

namespace {

int32_t length(int32_t emu) { return KrMulDiv(emu, 14400, 9144); }

// Degrees as 1/60000 degree, saturating.
int32_t angle(int32_t degrees) {
  const int64_t v = static_cast<int64_t>(degrees) * 60000;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

void ResolveEffectColour(const KwpEffectColour& c, KwpColourContext* context, uint32_t* rgb,
                         uint8_t* alpha) {
  if (!c.scheme) {
    *rgb = c.rgb & 0x00FFFFFFu;
    *alpha = 255;
    return;
  }
  *rgb = context != nullptr ? context->resolveScheme(c.schemeIndex) & 0x00FFFFFFu : 0;
  if (c.alphaTransform < 0) {
    *alpha = 255;
  } else {
    const int64_t a = static_cast<int64_t>(c.alphaTransform) * 255 / 100000;
    *alpha = static_cast<uint8_t>(a > 255 ? 255 : a);
  }
}

KrGlowEffect ImportGlow(const KwpGlowDesc* desc, KwpColourContext* context) {
  KrGlowEffect e{kEffectGlow, 0, 0x00FFFFFFu, 0};
  if (desc == nullptr) return e;
  e.radius = length(desc->radius);
  ResolveEffectColour(desc->colour, context, &e.color, &e.alpha);
  return e;
}

KrInnerShadowEffect ImportInnerShadow(const KwpInnerShadowDesc* desc, KwpColourContext* context) {
  KrInnerShadowEffect e{kEffectInnerShadow, 0, 0, 0, 0x00FFFFFFu, 0};
  if (desc == nullptr) return e;
  e.blurRadius = length(desc->blur);
  e.direction = angle(desc->direction);
  e.distance = length(desc->distance);
  ResolveEffectColour(desc->colour, context, &e.color, &e.alpha);
  return e;
}

KrOuterShadowEffect ImportOuterShadow(const KwpOuterShadowDesc* desc, KwpColourContext* context) {
  KrOuterShadowEffect e{kEffectOuterShadow, 0, 0, 0, 0, 0, 0, 0, 100000, 100000, 0x00FFFFFFu, 0};
  if (desc == nullptr) return e;
  e.alignment = desc->alignment >= 1 && desc->alignment <= 8 ? desc->alignment : 0;
  e.blurRadius = length(desc->blur);
  e.direction = angle(desc->direction);
  e.distance = length(desc->distance);
  e.skewX = desc->skewX;
  e.skewY = desc->skewY;
  e.scaleX = desc->scaleX;
  e.scaleY = desc->scaleY;
  ResolveEffectColour(desc->colour, context, &e.color, &e.alpha);
  return e;
}

KrReflectionEffect ImportReflection(const KwpReflectionDesc* desc) {
  KrReflectionEffect e{kEffectReflection, 0, 0, 0, 0, 0, 100000, 0, 0, 100000, 5400000, 0, 0,
                       100000, 100000};
  if (desc == nullptr) return e;
  e.alignment = desc->alignment >= 0 && desc->alignment <= 8 ? desc->alignment : 1;
  e.blurRadius = length(desc->blur);
  e.direction = desc->direction;
  e.distance = length(desc->distance);
  e.startAlpha = desc->startAlpha;
  e.endAlpha = desc->endAlpha;
  e.startPosition = desc->startPosition;
  e.endPosition = desc->endPosition;
  e.fadeDirection = desc->fadeDirection;
  e.skewX = desc->skewX;
  e.skewY = desc->skewY;
  e.scaleX = desc->scaleX;
  e.scaleY = desc->scaleY;
  return e;
}
