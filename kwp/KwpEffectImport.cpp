#include "kwp/KwpEffectImport.h"

#include <cstdint>

#include "common/KrMath.h"
#include "graphics/shape/KrFillFormat.h"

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

int32_t GradientStyleOf(const KwpGradientDesc& g) {
  auto set = [](int32_t edge) { return edge != -100; };
  switch (g.pathKind) {
    case 2:
      if (set(g.fillLeft) && set(g.fillRight)) {
        if (set(g.fillTop) && set(g.fillBottom)) return 24;
        return !set(g.fillBottom) && set(g.fillTop) ? 23 : 22;
      }
      return set(g.fillBottom) ? 20 : 21;
    case 3:
      return 80;
    case 1:
      if (!set(g.fillLeft)) return set(g.fillTop) ? 51 : 50;
      if (set(g.fillTop) && set(g.fillBottom)) return 54;
      return set(g.fillTop) ? 52 : 53;
    default:
      break;
  }
  if (!g.scaled) return 60;
  switch (g.angle) {
    case 0: return 0;
    case 45: return 8;
    case 90: return 2;
    case 135: return 11;
    case 180: return 1;
    case 225: return 9;
    case 270: return 3;
    case 315: return 10;
    default: return 60;
  }
}

bool ImportGradient(KrFillFormat* fill, const KwpGradientDesc* g, KwpColourContext* context) {
  if (fill == nullptr || g == nullptr || g->stopCount < 0 ||
      (g->stopCount > 0 && g->stops == nullptr)) {
    return false;
  }
  bool ok = true;
  for (int32_t i = 0; i < g->stopCount; ++i) {
    const KwpGradientStopDesc& s = g->stops[i];
    const int32_t lightness = s.lightness >= 0 ? s.lightness / 1000 : 100;
    const int32_t factor = s.factor >= 0 ? s.factor / 1000 : 100;
    int32_t transparency = s.alpha >= 0 ? 100 - s.alpha / 1000 : 0;
    transparency = transparency < 0 ? 0 : transparency > 100 ? 100 : transparency;
    int32_t brightness = factor != 100 ? factor : lightness - 100;
    brightness = brightness < -100 ? -100 : brightness > 100 ? 100 : brightness;
    // The stop's colour without its transforms.
    uint32_t rgb = 0;
    uint8_t alpha = 0;
    KwpEffectColour base = s.colour;
    base.alphaTransform = -1;
    ResolveEffectColour(base, context, &rgb, &alpha);
    const int32_t position = s.position < 0 ? 0 : s.position > 100 ? 100 : s.position;
    if (fill->addGradientStop(static_cast<uint8_t>(position), rgb,
                              static_cast<uint8_t>(transparency),
                              static_cast<int8_t>(brightness)) == nullptr) {
      ok = false;
      break;
    }
  }
  fill->m_nType = kFillGradient;
  fill->m_nGradientStyle = GradientStyleOf(*g);
  if (g->pathKind == 0) fill->m_nAngle = g->angle;
  fill->m_bRotateWithShape = g->rotateWithShape ? 1 : 0;
  return ok;
}
