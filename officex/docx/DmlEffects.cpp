/*
 * Turns a parsed effect list into a DmlEffects record and puts that record on a shape.
 * DmlReadEffects does the reading, and DmlReadEffectStyle reaches it through a theme's effect
 * style, with a placeholder colour in force. DmlApplyEffects then hands over only what was found:
 * a shadow type of 0 or more, and the effects whose flag is set. An outer shadow is kept twice, as
 * a plain offset shadow with a matrix and as an effect with its angle, distance and blur.
 */
#include "officex/docx/DmlEffects.h"

#include <cmath>
#include <cstring>

#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/docx/DocxXml.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const char* localOf(const DocxDrawingNode& n) { return DocxLocalName(n.node.name.c_str()); }

// Compares in 64 bits and narrows afterwards, so both limits have to fit an int32_t.
int32_t clampInt(int64_t v, int64_t lo, int64_t hi) {
  return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// A length: a non-negative coordinate (a longer text or a negative value
// counts 0), as thousandths of a twip.
int32_t fine(const DocxDrawingNode& e, const char* name) {
  const char* text = e.attr(name);
  if (text == nullptr || std::strlen(text) > 14) return 0;
  const int64_t v = e.attrInt(name, 0);
  return KrEmuToFineTwips(clampInt(v, 0, 51206400));
}

// Brings the angle into one turn, 0 to 21599999. The addition is needed because a negative
// remainder stays negative: -5400000 becomes 16200000.
int32_t angle(const DocxDrawingNode& e, const char* name) {
  return static_cast<int32_t>(((e.attrInt(name, 0) % 21600000) + 21600000) % 21600000);
}

int32_t scale(const DocxDrawingNode& e, const char* name, int32_t fallback) {
  return clampInt(e.attrInt(name, fallback), -10000000, 10000000);
}

// The position in the list is the code, so the order must not change. A null or unknown name gives
// 3, the code of "ctr".
int32_t alignmentCode(const char* algn) {
  static const char* const kNames[9] = {"b", "bl", "br", "ctr", "l", "r", "t", "tl", "tr"};
  for (int32_t i = 0; i < 9; ++i) {
    if (algn != nullptr && std::strcmp(algn, kNames[i]) == 0) return i;
  }
  return 3;
}

// Half the size is 32768 on a scale where 65536 is one: "br" gives 32768 for both. A null, unknown
// or "ctr" alignment leaves the origin at 0, 0.
void shadowOrigin(const char* algn, int32_t* x, int32_t* y) {
  static const struct {
    const char* name;
    int32_t x, y;
  } kOrigins[] = {{"b", 0, 1},  {"bl", -1, 1}, {"br", 1, 1},   {"l", -1, 0},
                  {"r", 1, 0},  {"t", 0, -1},  {"tl", -1, -1}, {"tr", 1, -1}};
  *x = *y = 0;
  for (const auto& o : kOrigins) {
    if (algn != nullptr && std::strcmp(algn, o.name) == 0) {
      *x = o.x * 32768;
      *y = o.y * 32768;
    }
  }
}

// The tangent of the angle with 65536 as one, so 45 degrees gives about 65536. At 90 degrees the
// tangent is far too large for an int32_t, and the range test turns it into 0.
int32_t skew(int64_t v) {
  const double t = std::tan(static_cast<double>(v) / 60000.0 * kPi / 180.0) * 65536.0;
  return v == 0 || !(t > -2.0e9 && t < 2.0e9) ? 0 : static_cast<int32_t>(t);
}

}  // namespace

void DmlReadEffects(const DocxDrawingNode* list, const DmlTheme* theme, bool picture,
                    DmlEffects* out) {
  if (list == nullptr) return;
  for (const auto& node : list->children) {
    const DocxDrawingNode& e = *node;
    const char* name = localOf(e);
    uint32_t c = 0;
    // -1 stands for no alpha, which must differ from a real 0: the plain shadow and the effects
    // fill it in differently.
    int32_t alpha = -1;
    const bool coloured = DmlReadColour(&e, theme, &c, &alpha);
    const uint8_t alphaByte = static_cast<uint8_t>(alpha >= 0 ? alpha : 255);
    if (std::strcmp(name, "outerShdw") == 0 || std::strcmp(name, "prstShdw") == 0) {
      const bool outer = name[0] == 'o';
      const double dir = static_cast<double>(angle(e, "dir")) / 60000.0 * kPi / 180.0;
      const double dist = static_cast<double>(clampInt(e.attrInt("dist", 0), 0, 51206400));
      DmlEffects::Shadow& q = out->shadow;
      // Starts from defaults, so nothing of an earlier shadow in the list remains in this record.
      q = DmlEffects::Shadow();
      q.type = outer ? 6 : 0;
      // Direction and distance become an x and y offset, still in EMU: 45 degrees and 38100 give
      // 26940 each way.
      q.offsetX = static_cast<int32_t>(dist * std::cos(dir));
      q.offsetY = static_cast<int32_t>(dist * std::sin(dir));
      q.colour = coloured ? c : 0;
      // A shadow without an alpha is opaque for pictures, 60 % for shapes.
      q.opacity = alpha >= 0 ? alpha * 65536 / 255 : picture ? 65536 : 39321;
      // A preset shadow ends here, with its matrix and origin at their defaults and no outer
      // effect.
      if (!outer) continue;
      const int64_t sx = e.attrInt("sx", 0), sy = e.attrInt("sy", 0);
      // A missing or zero scale counts as full size. Otherwise 100000 maps to 65536, so 50000
      // gives 32768.
      q.scaleXToX = sx == 0 ? 0x10000 : clampInt(sx * 65536 / 100000, -0x7FFF0000LL, 0x7FFF0000LL);
      q.scaleYToY = sy == 0 ? 0x10000 : clampInt(sy * 65536 / 100000, -0x7FFF0000LL, 0x7FFF0000LL);
      // kx moves points sideways in proportion to their height, so it belongs in the y to x term,
      // and ky in the x to y term.
      q.scaleYToX = skew(clampInt(e.attrInt("kx", 0), -5400000, 5400000));
      q.scaleXToY = skew(clampInt(e.attrInt("ky", 0), -5400000, 5400000));
      shadowOrigin(e.attr("algn"), &q.originX, &q.originY);
      KrOuterShadowEffect& o = out->outer;
      o = KrOuterShadowEffect{};
      o.kind = kEffectOuterShadow;
      const char* rot = e.attr("rotWithShape");
      o.rotateWithShape = rot == nullptr || std::strcmp(rot, "0") != 0 ? 1 : 0;
      // A missing alignment counts as "b", code 0, whereas an unknown one gets the centre code.
      o.alignment = alignmentCode(e.attr("algn") != nullptr ? e.attr("algn") : "b");
      o.blurRadius = fine(e, "blurRad");
      o.direction = angle(e, "dir");
      o.distance = fine(e, "dist");
      o.skewX = scale(e, "kx", 0);
      o.skewY = scale(e, "ky", 0);
      o.scaleX = scale(e, "sx", 100000);
      o.scaleY = scale(e, "sy", 100000);
      o.color = coloured ? c : 0;
      o.alpha = alphaByte;
      out->hasOuter = true;
    } else if (std::strcmp(name, "innerShdw") == 0) {
      KrInnerShadowEffect& i = out->inner;
      i.kind = kEffectInnerShadow;
      i.blurRadius = fine(e, "blurRad");
      i.direction = angle(e, "dir");
      i.distance = fine(e, "dist");
      i.color = coloured ? c : 0;
      i.alpha = alphaByte;
      out->hasInner = true;
    } else if (std::strcmp(name, "glow") == 0) {
      out->glow.kind = kEffectGlow;
      out->glow.radius = fine(e, "rad");
      out->glow.color = coloured ? c : 0;
      out->glow.alpha = alphaByte;
      out->hasGlow = true;
    } else if (std::strcmp(name, "reflection") == 0) {
      KrReflectionEffect& r = out->reflection;
      r = KrReflectionEffect{};
      r.kind = kEffectReflection;
      r.alignment = alignmentCode(e.attr("algn") != nullptr ? e.attr("algn") : "b");
      r.blurRadius = fine(e, "blurRad");
      r.direction = angle(e, "dir");
      r.distance = fine(e, "dist");
      // With no attributes the reflection fades from full alpha at position 0 to none at 100000,
      // along 90 degrees.
      r.startAlpha = scale(e, "stA", 100000);
      r.endAlpha = scale(e, "endA", 0);
      r.startPosition = scale(e, "stPos", 0);
      r.endPosition = scale(e, "endPos", 100000);
      r.fadeDirection = scale(e, "fadeDir", 5400000);
      r.skewX = scale(e, "kx", 0);
      r.skewY = scale(e, "ky", 0);
      r.scaleX = scale(e, "sx", 100000);
      r.scaleY = scale(e, "sy", 100000);
      out->hasReflection = true;
    } else if (std::strcmp(name, "softEdge") == 0) {
      out->softEdge.kind = kEffectSoftEdge;
      out->softEdge.radius = fine(e, "rad");
      out->hasSoftEdge = true;
    }
  }
}

bool DmlReadEffectStyle(const DmlTheme* theme, int64_t index, uint32_t placeholder,
                        DmlEffects* out) {
  const DocxDrawingNode* style =
      theme != nullptr ? theme->formatStyle(DmlTheme::kEffectStyles, index) : nullptr;
  if (style == nullptr) return false;
  // Has to be a named local: a temporary would be gone before the loop reads the colours that
  // depend on the placeholder.
  const DmlTheme::Placeholder scope(theme, placeholder);
  for (const auto& c : style->children) {
    const char* name = localOf(*c);
    if (std::strcmp(name, "effectLst") == 0 || std::strcmp(name, "effectDag") == 0) {
      // Only the first list is read. Its shadows follow the rule for shapes, as picture is false.
      DmlReadEffects(c.get(), theme, false, out);
      return true;
    }
  }
  // A style without an effect list still counts as found, and *out keeps what it had.
  return true;
}

void DmlApplyEffects(const DmlEffects& e, KrShape* shape) {
  if (shape == nullptr) return;
  const DmlEffects::Shadow& q = e.shadow;
  if (q.type >= 0) {
    KrShadowFormat shadow;
    shadow.m_nShadowType = q.type;
    shadow.m_crColor = q.colour & 0x00FFFFFFu;
    // Brings the opacity from 65536 as one to 0..255 with rounding: 39321 gives 153. An alpha byte
    // of 128, stored as 32896, comes back as 128.
    shadow.m_nAlpha = clampInt((static_cast<int64_t>(q.opacity) * 255 + 0x8000) >> 16, 0, 255);
    // One twip is 635 EMU, so an offset of 26940 becomes 42.
    auto twips = [](int32_t emu) {
      return static_cast<int32_t>(std::lround(static_cast<double>(emu) * 1440.0 / 914400.0));
    };
    shadow.m_nOffsetX = twips(q.offsetX);
    shadow.m_nOffsetY = twips(q.offsetY);
    shadow.m_nScaleXToX = q.scaleXToX;
    shadow.m_nScaleYToX = q.scaleYToX;
    shadow.m_nScaleXToY = q.scaleXToY;
    shadow.m_nScaleYToY = q.scaleYToY;
    shadow.m_nOriginX = q.originX;
    shadow.m_nOriginY = q.originY;
    shape->setShadow(shadow);
  }
  // An effect that was not read is not set, so the shape keeps whatever it had for it.
  if (e.hasGlow) shape->setGlow(e.glow);
  if (e.hasOuter) shape->setOuterShadow(e.outer);
  if (e.hasInner) shape->setInnerShadow(e.inner);
  if (e.hasReflection) shape->setReflection(e.reflection);
  if (e.hasSoftEdge) shape->setSoftEdge(e.softEdge);
}
