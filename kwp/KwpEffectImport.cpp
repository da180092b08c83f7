/*
 * Turns plain descriptions of glow, shadow, reflection, gradient and picture effects into the
 * engine's effect records and formats. The importers share the same helpers for lengths, angles
 * and colours, and a null effect description yields a record with neutral defaults. Outer shadows
 * can take a second step, in which BuildShadowRecord turns the effect record into the fixed-point
 * offsets, matrix and origin of a shadow format. Gradients and picture effects are instead written
 * straight into a format the caller owns, and their result tells whether the input could be used.
 */
#include "kwp/KwpEffectImport.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/KrMath.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"

namespace {

// An inch of 914400 EMU becomes 1440000 units, a thousandth of a twip each: one point, 12700,
// gives 20000.
int32_t length(int32_t emu) { return KrMulDiv(emu, 14400, 9144); }

// Degrees as 1/60000 degree, saturating.
int32_t angle(int32_t degrees) {
  // The product is formed in 64 bits because anything above 35791 degrees would overflow 32 bits
  // before it could be limited.
  const int64_t v = static_cast<int64_t>(degrees) * 60000;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

// A plain colour comes out opaque whatever its alphaTransform says; the transform counts only for
// scheme colours. A scheme colour without a context becomes black.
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
    // The transform is in 1/100000, so 50000 gives 127; larger values than 100000 stop at 255.
    const int64_t a = static_cast<int64_t>(c.alphaTransform) * 255 / 100000;
    *alpha = static_cast<uint8_t>(a > 255 ? 255 : a);
  }
}

KrGlowEffect ImportGlow(const KwpGlowDesc* desc, KwpColourContext* context) {
  // These defaults, also the answer for a null description, have no radius and alpha 0, so nothing
  // of the white colour shows.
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
  // Here 0 is accepted as it stands and a value outside 0 to 8 becomes 1, whereas the outer shadow
  // turns such values into 0.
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
  // An edge of -100 means the edge was not given; 0 and other negative values count as given.
  auto set = [](int32_t edge) { return edge != -100; };
  switch (g.pathKind) {
    case 2:
      // With left and right given, all four edges make 24, top alone 23, and bottom alone or
      // neither 22. Otherwise only the bottom edge decides.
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
  // Only these exact angles have a style of their own. Nothing is wrapped or rounded, so 360, -45
  // or 30 ends as 60, the same as an unscaled gradient.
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
    // Negative lightness or factor means not given and counts as 100 percent, which leaves the
    // colour unchanged.
    const int32_t lightness = s.lightness >= 0 ? s.lightness / 1000 : 100;
    const int32_t factor = s.factor >= 0 ? s.factor / 1000 : 100;
    // Opacity becomes its complement: an alpha of 75000 gives a transparency of 25.
    int32_t transparency = s.alpha >= 0 ? 100 - s.alpha / 1000 : 0;
    transparency = transparency < 0 ? 0 : transparency > 100 ? 100 : transparency;
    // A factor other than 100 wins over lightness. A factor of 40000 gives brightness 40; with no
    // factor, a lightness of 60000 gives -40.
    int32_t brightness = factor != 100 ? factor : lightness - 100;
    brightness = brightness < -100 ? -100 : brightness > 100 ? 100 : brightness;
    // The stop's colour without its transforms.
    uint32_t rgb = 0;
    uint8_t alpha = 0;
    KwpEffectColour base = s.colour;
    // The stop carries transparency and brightness separately, so the base colour is resolved
    // without its alpha transform and the resulting alpha is dropped.
    base.alphaTransform = -1;
    ResolveEffectColour(base, context, &rgb, &alpha);
    const int32_t position = s.position < 0 ? 0 : s.position > 100 ? 100 : s.position;
    if (fill->addGradientStop(static_cast<uint8_t>(position), rgb,
                              static_cast<uint8_t>(transparency),
                              static_cast<int8_t>(brightness)) == nullptr) {
      // Stops added so far stay and the fill still becomes a gradient below; only the false result
      // tells the caller that it is incomplete.
      ok = false;
      break;
    }
  }
  fill->m_nType = kFillGradient;
  fill->m_nGradientStyle = GradientStyleOf(*g);
  // For the path kinds the fill keeps the angle it had.
  if (g->pathKind == 0) fill->m_nAngle = g->angle;
  fill->m_bRotateWithShape = g->rotateWithShape ? 1 : 0;
  return ok;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// The shadow model's units per fine twip of the effect records.
constexpr double kShadowUnit = 1440.0 / 575.0;

int32_t saturate(double v) {
  // Only NaN differs from itself. It and the range limits must be caught before the cast, which is
  // undefined for values that int32_t cannot hold.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t scaleFactor(int32_t scale) {
  // Zero stands for full size, not for a collapsed shadow: 0 and 100000 both give 164124, and
  // 50000 gives 82062.
  if (scale == 0) return saturate(65536.0 * kShadowUnit);
  return saturate(static_cast<double>(scale) * 65536.0 / 100000.0 * kShadowUnit);
}

int32_t skewFactor(int32_t skew) {
  if (skew == 0) return 0;
  // The skew is in 1/60000 degree; near 90 degrees the tangent grows huge, and saturate keeps the
  // result in range.
  return saturate(std::tan(skew / 60000.0 * kPi / 180.0) * 65536.0 * kShadowUnit);
}

// 0 for "black", 1 for "white", -1 for any other name.
int32_t blackOrWhite(const char* name) {
  if (name == nullptr) return -1;
  if (std::strcmp(name, "black") == 0) return 0;
  if (std::strcmp(name, "white") == 0) return 1;
  return -1;
}

uint32_t resolvePictureColour(const KwpPictureEffectColour& c, KwpColourContext* context) {
  uint32_t rgb = 0;
  uint8_t alpha = 0;
  KwpEffectColour plain = c.colour;
  // The kind alone decides between scheme and plain colour here, overriding the scheme flag
  // carried in the description.
  plain.scheme = c.kind == 5;
  ResolveEffectColour(plain, context, &rgb, &alpha);
  return rgb;
}

// A colour change from or to a named colour: the named black or white is
// replaced by the other colour, a plain one taken by the name, a scheme one
// when the name resolves to pure black or white.
void importColourChange(const KwpPictureEffectDesc& e, KrPictureFormat* f,
                        KwpColourContext* context) {
  // If both ends are named, from is taken and the check of the other end's kind then rejects the
  // pair, so nothing changes.
  const KwpPictureEffectColour* named = e.from.kind == 2 ? &e.from : e.to.kind == 2 ? &e.to : nullptr;
  if (named == nullptr) return;
  const KwpPictureEffectColour* other = named == &e.from ? &e.to : &e.from;
  if (other->kind != 3 && other->kind != 5) return;
  // A named colour other than black or white resolves to neither, so both
  // kinds of the other colour go by the name.
  const int32_t target = blackOrWhite(named->name);
  if (target < 0) return;
  const uint32_t colour = resolvePictureColour(*other, context);
  if (target == 0) {
    f->setExtraColor2(colour);
  } else {
    f->setExtraColor3(colour);
  }
  // The replacement colour is stored here in both cases, besides the slot chosen for black or
  // white.
  f->setExtraColor1(colour);
}

}  // namespace

void BuildShadowRecord(const KrOuterShadowEffect* part, KrShadowFormat* record) {
  if (part == nullptr || record == nullptr) return;
  // Indexed by alignment, these give the origin as a fraction from the centre: alignment 4 is -0.5
  // across and 0 down, so m_nOriginX becomes -82062.
  static const double kAnchorX[9] = {0.0, -0.5, 0.5, 0.0, -0.5, 0.5, 0.0, -0.5, 0.5};
  static const double kAnchorY[9] = {0.5, 0.5, 0.5, 0.0, 0.0, 0.0, -0.5, -0.5, -0.5};
  record->m_nShadowType = 6;
  const double d = static_cast<double>(part->distance) * 14400.0 / 9144.0;
  const double a = part->direction / 60000.0 * kPi / 180.0;
  record->m_nOffsetX = saturate(d * std::cos(a) / 575.0);
  record->m_nOffsetY = saturate(d * std::sin(a) / 575.0);
  record->m_crColor = part->color & 0x00FFFFFFu;
  record->m_nAlpha = part->alpha;
  record->m_nScaleXToX = scaleFactor(part->scaleX);
  record->m_nScaleYToY = scaleFactor(part->scaleY);
  // The names cross because a horizontal skew shifts x in proportion to y, and a vertical one
  // shifts y in proportion to x.
  record->m_nScaleYToX = skewFactor(part->skewX);
  record->m_nScaleXToY = skewFactor(part->skewY);
  // BuildShadowRecord may get a record not made by ImportOuterShadow, so the index is checked
  // again before it reads the nine-entry tables.
  const int32_t align = part->alignment >= 0 && part->alignment <= 8 ? part->alignment : 0;
  record->m_nOriginX = saturate(kAnchorX[align] * 65536.0 * kShadowUnit);
  record->m_nOriginY = saturate(kAnchorY[align] * 65536.0 * kShadowUnit);
  record->m_nType = kFillSolid;
}

bool ImportPictureEffects(const KwpPictureDesc* desc, KrPictureFormat* format,
                          KwpColourContext* context) {
  if (desc == nullptr || format == nullptr) return false;
  // With four zero sides setCrop is not called, so a crop already in the format stays. Negative
  // sides count as a crop too.
  if (desc->cropLeft != 0 || desc->cropTop != 0 || desc->cropRight != 0 || desc->cropBottom != 0) {
    KrCropRect crop{1, desc->cropLeft, desc->cropRight, desc->cropTop, desc->cropBottom};
    format->setCrop(&crop);
  }
  if (desc->gray) format->setGrayscale(1);
  // Crop and grayscale are already applied, so a missing effect array still counts as success.
  if (desc->effectCount > 0 && desc->effects == nullptr) return true;
  for (int32_t i = 0; i < desc->effectCount; ++i) {
    const KwpPictureEffectDesc& e = desc->effects[i];
    switch (e.kind) {
      case 1:
      case 9: {
        int32_t t = e.value / 1000;
        // Limited before the cast so that a large value cannot wrap round in the byte: 50000 gives
        // 50, and 300000 gives 255.
        t = t < 0 ? 0 : t > 255 ? 255 : t;
        format->setBilevel(1, static_cast<uint8_t>(t));
        break;
      }
      case 20:
        format->setEffectSwitch1(static_cast<uint8_t>(e.value));
        break;
      case 22:
        format->setBrightness(e.brightness, 1);
        format->setContrast(e.contrast, 1);
        break;
      case 15:
        importColourChange(e, format, context);
        break;
      // Other kinds are passed over without changing the result, so true does not mean that each
      // effect was applied.
      default:
        break;
    }
  }
  return true;
}
