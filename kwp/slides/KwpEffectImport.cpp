/*
 * Turns slide descriptions of glow, shadows, reflection, gradients, picture effects and 3-D bodies
 * into the graphics engine's records. Colours pass through ResolveEffectColour, which asks the
 * colour context only for scheme colours. An outer shadow takes two steps: ImportOuterShadow makes
 * the effect record, and BuildShadowRecord derives the shadow format from such a record.
 * ImportExtrusion fills a KwpShape3D holder, creating its parts as needed and letting a camera
 * preset table supply what the scene left open. Values that mean "not given" (-1, 0 or -100,
 * depending on the field) decide throughout whether a default stays.
 */
#include "kwp/slides/KwpEffectImport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "common/geometry/KrMath.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeRecords.h"

namespace {

// EMU to thousandths of a twip: 12700 EMU, one point, gives 20000.
int32_t length(int32_t emu) { return KrMulDiv(emu, 14400, 9144); }

// Degrees as 1/60000 degree, saturating.
int32_t angle(int32_t degrees) {
  // The product is formed in 64 bits, as anything beyond 35791 degrees exceeds 32 bits; 45 degrees
  // gives 2700000.
  const int64_t v = static_cast<int64_t>(degrees) * 60000;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

void ResolveEffectColour(const KwpEffectColour& c, KwpColourContext* context, uint32_t* rgb,
                         uint8_t* alpha) {
  // A direct colour is masked to its 24 colour bits and comes out opaque; the context is not
  // consulted, so it may be null.
  if (!c.scheme) {
    *rgb = c.rgb & 0x00FFFFFFu;
    *alpha = 255;
    return;
  }
  *rgb = context != nullptr ? context->resolveScheme(c.schemeIndex) & 0x00FFFFFFu : 0;
  // A negative transform means none was given. Otherwise it counts in 1/100000 of full opacity.
  if (c.alphaTransform < 0) {
    *alpha = 255;
  } else {
    // 50000 gives 127, the half being cut off. Values above 100000 are capped at 255 before the
    // cast, which would otherwise wrap them.
    const int64_t a = static_cast<int64_t>(c.alphaTransform) * 255 / 100000;
    *alpha = static_cast<uint8_t>(a > 255 ? 255 : a);
  }
}

// Without a description the result is the default record with radius 0 and alpha 0, so callers get
// a complete record either way.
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
  // The description holds whole degrees, the record 1/60000 degree.
  e.direction = angle(desc->direction);
  e.distance = length(desc->distance);
  ResolveEffectColour(desc->colour, context, &e.color, &e.alpha);
  return e;
}

KrOuterShadowEffect ImportOuterShadow(const KwpOuterShadowDesc* desc, KwpColourContext* context) {
  KrOuterShadowEffect e{kEffectOuterShadow, 0, 0, 0, 0, 0, 0, 0, 100000, 100000, 0x00FFFFFFu, 0};
  if (desc == nullptr) return e;
  // Only anchors 1 to 8 are taken over; anything else becomes 0, which keeps the value usable as
  // an index into the anchor tables of BuildShadowRecord.
  e.alignment = desc->alignment >= 1 && desc->alignment <= 8 ? desc->alignment : 0;
  e.blurRadius = length(desc->blur);
  e.direction = angle(desc->direction);
  e.distance = length(desc->distance);
  e.skewX = desc->skewX;
  e.skewY = desc->skewY;
  // Scales are in 1/100000, so the default of 100000 is full size.
  e.scaleX = desc->scaleX;
  e.scaleY = desc->scaleY;
  ResolveEffectColour(desc->colour, context, &e.color, &e.alpha);
  return e;
}

KrReflectionEffect ImportReflection(const KwpReflectionDesc* desc) {
  KrReflectionEffect e{kEffectReflection, 0, 0, 0, 0, 0, 100000, 0, 0, 100000, 5400000, 0, 0,
                       100000, 100000};
  if (desc == nullptr) return e;
  // Here 0 is accepted as given and an alignment outside 0 to 8 becomes 1, unlike the outer
  // shadow, which falls back to 0.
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

// Picks the style number from the path kind and from which fill edges are given; an edge of -100
// counts as not given, while 0 is a real position.
int32_t GradientStyleOf(const KwpGradientDesc& g) {
  auto set = [](int32_t edge) { return edge != -100; };
  switch (g.pathKind) {
    case 2:
      // With left and right both given, top and bottom decide: both give 24, top alone 23, bottom
      // alone or neither 22.
      if (set(g.fillLeft) && set(g.fillRight)) {
        if (set(g.fillTop) && set(g.fillBottom)) return 24;
        return !set(g.fillBottom) && set(g.fillTop) ? 23 : 22;
      }
      // Reached when left or right is missing, even if the other one is given; then only the
      // bottom edge counts.
      return set(g.fillBottom) ? 20 : 21;
    case 3:
      return 80;
    case 1:
      // The right edge plays no part for this kind. Without left the top edge chooses 51 or 50;
      // with left, top and bottom give 54, top alone 52, the rest 53.
      if (!set(g.fillLeft)) return set(g.fillTop) ? 51 : 50;
      if (set(g.fillTop) && set(g.fillBottom)) return 54;
      return set(g.fillTop) ? 52 : 53;
    default:
      break;
  }
  // An unscaled linear gradient gets the general style 60 whatever its angle.
  if (!g.scaled) return 60;
  // Only exact multiples of 45 from 0 to 315 have a style of their own; 30 or 360 gives 60.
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
  // Arguments are checked before the fill is touched, so this failure leaves it unchanged. A count
  // of 0 needs no stop array.
  if (fill == nullptr || g == nullptr || g->stopCount < 0 ||
      (g->stopCount > 0 && g->stops == nullptr)) {
    return false;
  }
  bool ok = true;
  for (int32_t i = 0; i < g->stopCount; ++i) {
    const KwpGradientStopDesc& s = g->stops[i];
    // Stop values are in thousandths of a percent and a negative one means not given, which counts
    // as 100 percent.
    const int32_t lightness = s.lightness >= 0 ? s.lightness / 1000 : 100;
    const int32_t factor = s.factor >= 0 ? s.factor / 1000 : 100;
    int32_t transparency = s.alpha >= 0 ? 100 - s.alpha / 1000 : 0;
    // Alpha 30000 becomes transparency 70; alpha 120000 would give -20 and is held at 0, since the
    // value is passed as an unsigned byte.
    transparency = transparency < 0 ? 0 : transparency > 100 ? 100 : transparency;
    // A factor other than 100 wins and is used directly; otherwise lightness counts as its
    // distance from 100, so 75000 gives 75 and then -25.
    int32_t brightness = factor != 100 ? factor : lightness - 100;
    brightness = brightness < -100 ? -100 : brightness > 100 ? 100 : brightness;
    // The stop's colour without its transforms.
    uint32_t rgb = 0;
    uint8_t alpha = 0;
    // The transform is removed from a copy because opacity already travels as the stop's
    // transparency; the alpha resolved here is dropped.
    KwpEffectColour base = s.colour;
    base.alphaTransform = -1;
    ResolveEffectColour(base, context, &rgb, &alpha);
    const int32_t position = s.position < 0 ? 0 : s.position > 100 ? 100 : s.position;
    if (fill->addGradientStop(static_cast<uint8_t>(position), rgb,
                              static_cast<uint8_t>(transparency),
                              static_cast<int8_t>(brightness)) == nullptr) {
      // A refused stop ends the loop, but the stops already added stay and the fill still becomes
      // a gradient; the caller learns of it from the false result.
      ok = false;
      break;
    }
  }
  fill->m_nType = kFillGradient;
  fill->m_nGradientStyle = GradientStyleOf(*g);
  // Path gradients leave the fill's angle as it was.
  if (g->pathKind == 0) fill->m_nAngle = g->angle;
  fill->m_bRotateWithShape = g->rotateWithShape ? 1 : 0;
  return ok;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// The shadow model's units per fine twip of the effect records.
constexpr double kShadowUnit = 1440.0 / 575.0;

int32_t saturate(double v) {
  // Only NaN differs from itself. It and out-of-range values are caught first because converting
  // them to an integer is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t scaleFactor(int32_t scale) {
  // A scale of 0 is read as not given and treated like 100000: both give 65536 * 1440 / 575, cut
  // to 164124.
  if (scale == 0) return saturate(65536.0 * kShadowUnit);
  return saturate(static_cast<double>(scale) * 65536.0 / 100000.0 * kShadowUnit);
}

int32_t skewFactor(int32_t skew) {
  if (skew == 0) return 0;
  // The skew is an angle in 1/60000 degree and the record wants its tangent; near 90 degrees that
  // grows without bound, so the result relies on saturate.
  return saturate(std::tan(skew / 60000.0 * kPi / 180.0) * 65536.0 * kShadowUnit);
}

// 0 for "black", 1 for "white", -1 for any other name.
int32_t blackOrWhite(const char* name) {
  // The match is exact, including case; a null name counts as any other name.
  if (name == nullptr) return -1;
  if (std::strcmp(name, "black") == 0) return 0;
  if (std::strcmp(name, "white") == 0) return 1;
  return -1;
}

uint32_t resolvePictureColour(const KwpPictureEffectColour& c, KwpColourContext* context) {
  uint32_t rgb = 0;
  uint8_t alpha = 0;
  KwpEffectColour plain = c.colour;
  // The kind alone decides whether this is a scheme colour, overriding the flag inside the copied
  // colour.
  plain.scheme = c.kind == 5;
  ResolveEffectColour(plain, context, &rgb, &alpha);
  return rgb;
}

// A colour change from or to a named colour: the named black or white is
// replaced by the other colour, a plain one taken by the name, a scheme one
// when the name resolves to pure black or white.
void importColourChange(const KwpPictureEffectDesc& e, KrPictureFormat* f,
                        KwpColourContext* context) {
  // The source is tried first. If both sides are named, the other side is of kind 2 as well and
  // the next test drops the change.
  const KwpPictureEffectColour* named = e.from.kind == 2 ? &e.from : e.to.kind == 2 ? &e.to : nullptr;
  if (named == nullptr) return;
  const KwpPictureEffectColour* other = named == &e.from ? &e.to : &e.from;
  if (other->kind != 3 && other->kind != 5) return;
  // A named colour other than black or white resolves to neither, so both
  // kinds of the other colour go by the name.
  const int32_t target = blackOrWhite(named->name);
  if (target < 0) return;
  const uint32_t colour = resolvePictureColour(*other, context);
  // A named black stores the other colour in the second extra colour, a named white in the third;
  // the first receives it in both cases.
  if (target == 0) {
    f->setExtraColor2(colour);
  } else {
    f->setExtraColor3(colour);
  }
  f->setExtraColor1(colour);
}

}  // namespace

void BuildShadowRecord(const KrOuterShadowEffect* part, KrShadowFormat* record) {
  if (part == nullptr || record == nullptr) return;
  // Indexed by alignment 0 to 8 in rows of three: x runs 0, -0.5, 0.5 within a row and y falls
  // from 0.5 to -0.5 across rows. Alignment 1 is (-0.5, 0.5).
  static const double kAnchorX[9] = {0.0, -0.5, 0.5, 0.0, -0.5, 0.5, 0.0, -0.5, 0.5};
  static const double kAnchorY[9] = {0.5, 0.5, 0.5, 0.0, 0.0, 0.0, -0.5, -0.5, -0.5};
  record->m_nShadowType = 6;
  const double d = static_cast<double>(part->distance) * 14400.0 / 9144.0;
  // 1/60000 degree to radians; direction 0 shifts along x only, 5400000 (90 degrees) along y only.
  const double a = part->direction / 60000.0 * kPi / 180.0;
  record->m_nOffsetX = saturate(d * std::cos(a) / 575.0);
  record->m_nOffsetY = saturate(d * std::sin(a) / 575.0);
  record->m_crColor = part->color & 0x00FFFFFFu;
  record->m_nAlpha = part->alpha;
  record->m_nScaleXToX = scaleFactor(part->scaleX);
  record->m_nScaleYToY = scaleFactor(part->scaleY);
  // The skews fill the cross terms of the matrix: horizontal skew is the share of y added to x,
  // vertical skew the reverse.
  record->m_nScaleYToX = skewFactor(part->skewX);
  record->m_nScaleXToY = skewFactor(part->skewY);
  // Checked again because the record need not come from ImportOuterShadow and the value indexes
  // nine-entry tables.
  const int32_t align = part->alignment >= 0 && part->alignment <= 8 ? part->alignment : 0;
  // An anchor of -0.5 gives -82062.
  record->m_nOriginX = saturate(kAnchorX[align] * 65536.0 * kShadowUnit);
  record->m_nOriginY = saturate(kAnchorY[align] * 65536.0 * kShadowUnit);
  record->m_nType = kFillSolid;
}

bool ImportPictureEffects(const KwpPictureDesc* desc, KrPictureFormat* format,
                          KwpColourContext* context) {
  if (desc == nullptr || format == nullptr) return false;
  // With all four edges 0 setCrop is not called, so a crop already in the format stays.
  if (desc->cropLeft != 0 || desc->cropTop != 0 || desc->cropRight != 0 || desc->cropBottom != 0) {
    KrCropRect crop{1, desc->cropLeft, desc->cropRight, desc->cropTop, desc->cropBottom};
    format->setCrop(&crop);
  }
  if (desc->gray) format->setGrayscale(1);
  // A count without a list is treated as no effects; crop and grayscale have been applied by then,
  // hence true.
  if (desc->effectCount > 0 && desc->effects == nullptr) return true;
  for (int32_t i = 0; i < desc->effectCount; ++i) {
    const KwpPictureEffectDesc& e = desc->effects[i];
    switch (e.kind) {
      case 1:
      case 9: {
        // The threshold comes in thousandths: 50000 gives 50. It is clamped to 0 to 255 before the
        // narrowing cast.
        int32_t t = e.value / 1000;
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
      default:
        break;
    }
  }
  return true;
}

// The holder owns its three parts; those never created are null, which delete ignores.
KwpShape3D::~KwpShape3D() {
  delete style;
  delete extrusion;
  delete view;
}

namespace {

// A slot of the camera presets' table left as it is.
constexpr double kKeep = 1e300;
// The integer counterpart of kKeep; 0 cannot serve, as some presets really set a viewpoint or skew
// amount of 0.
constexpr int32_t kKeepWord = INT32_MIN;

// How a camera preset sets up the view. Rotations (degrees) apply only when
// the camera gave none; the origin values are fractions and the skew angle
// degrees (the first presets state them as 16.16 values).
struct CameraPreset {
  int32_t preset;
  double rotation[3];
  int32_t viewpoint[2];
  // Origin x, origin y and skew angle, in this order.
  double plane[3];
  int32_t skewAmount;
  uint32_t styleFlags;  // 0: unchanged
  bool perspective;     // needs the style part
  int32_t fieldOfView;  // replaces a camera's -1; 0 none
};

constexpr double K = kKeep;
constexpr int32_t W = kKeepWord;
// Turns 16.16 values into plain ones: 2949120 / 65536 is 45, -32768 / 65536 is -0.5.
constexpr double kFixed = 65536.0;

// Presets 1 to 20 set only rotations, 22 to 46 viewpoint, origin and skew, 48 to 62 perspective
// with a field of view. The search stops at the first match, so a second row with the same number
// would have no effect.
const CameraPreset kCameraPresets[] = {
    {1, {-35.4, -45.3, 60.2}, {W, W}, {K, K, K}, W, 0, false, 0},
    {3, {-35.0, 45.0, K}, {W, W}, {K, K, K}, W, 0, false, 0},
    {5, {-18.0, 64.0, K}, {W, W}, {K, K, K}, W, 0, false, 0},
    {6, {-18.0, -26.0, K}, {W, W}, {K, K, K}, W, 0, false, 0},
    {7, {58.7, -53.5, -57.6}, {W, W}, {K, K, K}, W, 0, false, 0},
    {8, {-18.0, 26.0, K}, {W, W}, {K, K, K}, W, 0, false, 0},
    {9, {-18.0, -64.0, K}, {W, W}, {K, K, K}, W, 0, false, 0},
    {10, {58.7, 53.5, 57.6}, {W, W}, {K, K, K}, W, 0, false, 0},
    {18, {-35.0, -45.0, K}, {W, W}, {K, K, K}, W, 0, false, 0},
    {20, {35.4, -45.3, -60.2}, {W, W}, {K, K, K}, W, 0, false, 0},
    {22, {K, K, K}, {-1250000, 1250000}, {-32768 / kFixed, 32768 / kFixed, 2949120 / kFixed}, W, 0,
     false, 0},
    {28, {K, K, K}, {-1250000, W}, {-32768 / kFixed, K, -2949120 / kFixed}, W, 0, false, 0},
    {30, {K, K, K}, {0, 1250000}, {0, 32768 / kFixed, 5898240 / kFixed}, W, 0x40000, false, 0},
    {31, {K, K, K}, {-1250000, 1250000}, {-32768 / kFixed, 32768 / kFixed, 2949120 / kFixed}, W,
     0x40000, false, 0},
    {33, {K, K, K}, {0, 0}, {0, 0, 0}, 0, 0, false, 0},
    {36, {K, K, K}, {0, -1250000}, {0, K, -5898240 / kFixed}, W, 0x40000, false, 0},
    {38, {K, K, K}, {1250000, -1250000}, {K, K, -5898240 / kFixed}, W, 0x40000, false, 0},
    {40, {K, K, K}, {-1250000, 1250000}, {K, K, 45}, 50, 0, false, 0},
    {41, {K, K, K}, {1250000, 1250000}, {K, K, 135}, 50, 0, false, 0},
    {45, {K, K, K}, {-1250000, -1250000}, {K, K, -45}, 50, 0, false, 0},
    {46, {K, K, K}, {1250000, -1250000}, {K, K, -135}, 50, 0, false, 0},
    {48, {20.0, K, K}, {W, W}, {K, K, K}, W, 0, true, 45},
    {51, {-20.0, K, K}, {W, W}, {K, K, K}, W, 0, true, 45},
    {52, {-10.4, 43.9, 3.6}, {W, W}, {K, K, K}, W, 0, true, 45},
    {53, {-10.4, -43.9, -3.6}, {W, W}, {K, K, K}, W, 0, true, 45},
    {54, {K, K, K}, {W, W}, {K, K, K}, W, 0, true, 45},
    {55, {-8.1, 34.5, 2.9}, {W, W}, {K, K, K}, W, 0, true, 80},
    {56, {-8.1, -34.5, -2.9}, {W, W}, {K, K, K}, W, 0, true, 80},
    {59, {K, 20.0, K}, {W, W}, {K, K, K}, W, 0, true, 45},
    {60, {50.4, K, K}, {W, W}, {K, K, K}, W, 0, true, 45},
    {61, {35.2, K, K}, {W, W}, {K, K, K}, W, 0, true, 45},
    {62, {K, -20.0, K}, {W, W}, {K, K, K}, W, 0, true, 45},
};

// The camera preset that shows the body's material as wire lines.
constexpr int32_t kWirePreset = 29;
// The wire look needs this body material together with the wire preset; that preset has no row in
// the table.
constexpr int32_t kWireMaterial = 7;

// The overloads let the pointer type pick the matching marker. Exact comparison works because the
// table holds the very same constant.
void keepOr(double* slot, double v) {
  if (v != kKeep) *slot = v;
}
void keepOr(int32_t* slot, int32_t v) {
  if (v != kKeepWord) *slot = v;
}

// A scene rotation as the view keeps it: (-latitude, longitude, -revolution)
// in degrees.
void rotationOf(const KwpSceneRotation& r, double* x, double* y, double* z) {
  *x = -r.latitude / 60000.0;
  *y = r.longitude / 60000.0;
  *z = -r.revolution / 60000.0;
}

uint32_t resolved(const KwpEffectColour& c, KwpColourContext* context) {
  uint32_t rgb = 0;
  uint8_t alpha = 0;
  ResolveEffectColour(c, context, &rgb, &alpha);
  return rgb;
}

}  // namespace

// Fills the holder's extrusion and view, reusing parts that exist. With neither body nor scene it
// succeeds and creates nothing. After a failed allocation it returns false, and parts made so far
// stay with the holder.
bool ImportExtrusion(KwpShape3D* holder, const KwpExtrusionDesc* body, const KwpSceneDesc* scene,
                     KwpColourContext* context) {
  if (holder == nullptr) return false;
  if (body == nullptr && scene == nullptr) return true;
  if (holder->extrusion == nullptr) holder->extrusion = new (std::nothrow) ShapeExtrusion();
  if (holder->extrusion == nullptr) return false;
  ShapeExtrusion& e = *holder->extrusion;
  e.m_nFlags |= kExtrusionOn;
  if (body != nullptr) {
    // A depth of -1 means not given and is stored as 0, whereas a contour width of -1 leaves the
    // field alone.
    e.m_nBackDepth = body->depth == -1 ? 0 : body->depth;
    if (body->contourWidth != -1) e.m_nContourWidth = body->contourWidth;
    if (body->hasExtrusionColour)
      e.m_nExtrusionColor = static_cast<int32_t>(resolved(body->extrusionColour, context));
    if (body->hasContourColour)
      e.m_nContourColor = static_cast<int32_t>(resolved(body->contourColour, context));
    // For z and material, 0 means not given and keeps the present value.
    if (body->z != 0) e.m_nZ = body->z;
    if (body->material != 0) e.m_nMaterial = body->material;
    if (body->top.present) {
      e.m_nBevelTopWidth = body->top.width;
      e.m_nBevelTopHeight = body->top.height;
      e.m_nBevelTopPreset = body->top.preset;
    }
    if (body->bottom.present) {
      e.m_nBevelBottomWidth = body->bottom.width;
      e.m_nBevelBottomHeight = body->bottom.height;
      e.m_nBevelBottomPreset = body->bottom.preset;
    }
  } else {
    e.m_nBackDepth = 0;
  }

  if (holder->view == nullptr) holder->view = new (std::nothrow) ShapeExtrusionView();
  if (holder->view == nullptr) return false;
  holder->flags |= KwpShape3D::kHasView;
  ShapeExtrusionView& v = *holder->view;
  // Set afresh on each import; a preset below may replace it.
  v.m_nStyleFlags = 0x40004;
  bool cameraRotation = false;
  int32_t preset = 0;
  int32_t fieldOfView = -1;
  if (scene != nullptr) {
    if (scene->lightRig != 0) v.m_nLightRig = scene->lightRig;
    if (scene->lightDirection != 0) v.m_nLightDirection = scene->lightDirection;
    if (scene->lightRotation.present)
      rotationOf(scene->lightRotation, &v.m_dLightRotX, &v.m_dLightRotY, &v.m_dLightRotZ);
    if (scene->cameraRotation.present) {
      rotationOf(scene->cameraRotation, &v.m_dRotationX, &v.m_dRotationY, &v.m_dRotationZ);
      cameraRotation = true;
    }
    preset = scene->cameraPreset;
    v.m_nCamera = preset;
    fieldOfView = scene->fieldOfView;
    // The camera gives 1/60000 degree and the view keeps whole degrees: 2700000 becomes 45,
    // fractions are cut off.
    if (fieldOfView != -1) v.m_nFieldOfView = fieldOfView / 60000;
  }
  // Cleared before the table is applied, because a preset writes only the slots it states and a
  // reused view could still hold values of an earlier camera.
  v.m_nViewpointX = 0;
  v.m_nViewpointY = 0;
  v.m_dSkewAngle = 0;
  v.m_nSkewAmount = 0;

  if (preset == kWirePreset && body != nullptr && body->material == kWireMaterial)
    v.m_nRenderMode = 1;
  for (const CameraPreset& p : kCameraPresets) {
    if (p.preset != preset) continue;
    // A rotation given by the camera outranks the preset's.
    if (!cameraRotation) {
      keepOr(&v.m_dRotationX, p.rotation[0]);
      keepOr(&v.m_dRotationY, p.rotation[1]);
      keepOr(&v.m_dRotationZ, p.rotation[2]);
    }
    // Preset 40, for example, sets the viewpoint to (-1250000, 1250000), skew angle 45 and amount
    // 50, and leaves the origin alone.
    keepOr(&v.m_nViewpointX, p.viewpoint[0]);
    keepOr(&v.m_nViewpointY, p.viewpoint[1]);
    keepOr(&v.m_dOriginX, p.plane[0]);
    keepOr(&v.m_dOriginY, p.plane[1]);
    keepOr(&v.m_dSkewAngle, p.plane[2]);
    keepOr(&v.m_nSkewAmount, p.skewAmount);
    if (p.styleFlags != 0) v.m_nStyleFlags = p.styleFlags;
    // Perspective presets need the style part; making it also turns off parallel projection and
    // replaces the style flags.
    if (p.perspective && holder->style == nullptr) {
      holder->style = new (std::nothrow) ShapePerspective();
      if (holder->style == nullptr) return false;
      holder->flags |= KwpShape3D::kHasStyle;
      v.m_bParallel = 0;
      v.m_nStyleFlags = 0x40000;
    }
    // Preset 55 gives 80 when the camera stated no field of view; a stated one, converted above,
    // stays.
    if (p.fieldOfView != 0 && fieldOfView == -1) v.m_nFieldOfView = p.fieldOfView;
    break;
  }
  return true;
}
