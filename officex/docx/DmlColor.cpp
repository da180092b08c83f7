/*
 * Reads a DrawingML colour element into a base value or scheme name plus a list of transforms, and
 * computes the final colour only when asked. readColour starts a colour and drops the old list,
 * readTransform then appends one child at a time, and resolve replays the list in that order on
 * the base. Colour values hold red in the low byte, except in the preset tables, which hold it in
 * the high one. The HSL functions applyLumMod, applyLumOff, applyTint and applyShade stand apart:
 * resolve goes through applyTransform, which uses the shared colour helpers for those names.
 */
#include "officex/docx/DmlColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/text/KrCString.h"
#include "common/geometry/KrHsl.h"
#include "graphics/shape/KrColorTransform.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxXml.h"

namespace {

// Clamps to 0..1 and rounds to the nearest byte, halves upward: 0.5 gives 127.5 and so 128.
uint32_t channel(double v) {
  if (v < 0) v = 0;
  if (v > 1) v = 1;
  return static_cast<uint32_t>(std::floor(v * 255.0 + 0.5));
}

uint32_t rgb(double r, double g, double b) {
  return channel(r) | (channel(g) << 8) | (channel(b) << 16);
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The value is in the order colours are usually written, so both lookups swap red and blue before
// returning it.
struct Preset {
  const char* name;
  uint32_t rgb;  // 0xRRGGBB
};

// Some names mean another colour here than in the drawing table: "green" is 0x00FF00 here and
// 0x008000 there. The order in which the tables are searched therefore matters.
const Preset kPresets[] = {
    {"black", 0x000000},     {"white", 0xFFFFFF},      {"red", 0xFF0000},
    {"green", 0x00FF00},     {"blue", 0x0000FF},       {"yellow", 0xFFFF00},
    {"cyan", 0x00FFFF},      {"magenta", 0xFF00FF},    {"darkBlue", 0x000080},
    {"darkCyan", 0x008080},  {"darkGreen", 0x008000},  {"darkMagenta", 0x800080},
    {"darkRed", 0x800000},   {"darkYellow", 0x808000}, {"darkGray", 0x808080},
    {"lightGray", 0xC0C0C0}, {"gray", 0x808080},       {"orange", 0xFFA500},
    {"navy", 0x000080},      {"purple", 0x800080},     {"silver", 0xC0C0C0},
    {"teal", 0x008080},      {"maroon", 0x800000},     {"olive", 0x808000},
    {"lime", 0x00FF00},      {"aqua", 0x00FFFF},       {"fuchsia", 0xFF00FF},
    {"brown", 0xA52A2A},     {"pink", 0xFFC0CB},       {"gold", 0xFFD700},
};

// The DrawingML preset colours (prstClr), by their names in the drawing
// markup (dk, lt and med for dark, light and medium; "Gray" spellings).
// Light goldenrod yellow and dark sea green keep the values the format
// gives them.
const Preset kDrawingPresets[] = {
    {"aliceBlue", 0xF0F8FF}, {"antiqueWhite", 0xFAEBD7}, {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4}, {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4}, {"black", 0x000000}, {"blanchedAlmond", 0xFFEBCD},
    {"blue", 0x0000FF}, {"blueViolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlyWood", 0xDEB887}, {"cadetBlue", 0x5F9EA0}, {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E}, {"coral", 0xFF7F50}, {"cornflowerBlue", 0x6495ED},
    {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C}, {"cyan", 0x00FFFF},
    {"deepPink", 0xFF1493}, {"deepSkyBlue", 0x00BFFF}, {"dimGray", 0x696969},
    {"dkBlue", 0x00008B}, {"dkCyan", 0x008B8B}, {"dkGoldenrod", 0xB8860B},
    {"dkGray", 0xA9A9A9}, {"dkGreen", 0x006400}, {"dkKhaki", 0xBDB76B},
    {"dkMagenta", 0x8B008B}, {"dkOliveGreen", 0x556B2F}, {"dkOrange", 0xFF8C00},
    {"dkOrchid", 0x9932CC}, {"dkRed", 0x8B0000}, {"dkSalmon", 0xE9967A},
    {"dkSeaGreen", 0x8FBC8B}, {"dkSlateBlue", 0x483D8B}, {"dkSlateGray", 0x2F4F4F},
    {"dkTurquoise", 0x00CED1}, {"dkViolet", 0x9400D3}, {"dodgerBlue", 0x1E90FF},
    {"firebrick", 0xB22222}, {"floralWhite", 0xFFFAF0}, {"forestGreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostWhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenYellow", 0xADFF2F}, {"honeydew", 0xF0FFF0},
    {"hotPink", 0xFF69B4}, {"indianRed", 0xCD5C5C}, {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA},
    {"lavenderBlush", 0xFFF0F5}, {"lawnGreen", 0x7CFC00}, {"lemonChiffon", 0xFFFACD},
    {"lime", 0x00FF00}, {"limeGreen", 0x32CD32}, {"linen", 0xFAF0E6},
    {"ltBlue", 0xADD8E6}, {"ltCoral", 0xF08080}, {"ltCyan", 0xE0FFFF},
    {"ltGoldenrodYellow", 0xFAFA78}, {"ltGray", 0xD3D3D3}, {"ltGreen", 0x90EE90},
    {"ltPink", 0xFFB6C1}, {"ltSalmon", 0xFFA07A}, {"ltSeaGreen", 0x20B2AA},
    {"ltSkyBlue", 0x87CEFA}, {"ltSlateGray", 0x778899}, {"ltSteelBlue", 0xB0C4DE},
    {"ltYellow", 0xFFFFE0}, {"magenta", 0xFF00FF}, {"maroon", 0x800000},
    {"medAquamarine", 0x66CDAA}, {"medBlue", 0x0000CD}, {"medOrchid", 0xBA55D3},
    {"medPurple", 0x9370DB}, {"medSeaGreen", 0x3CB371}, {"medSlateBlue", 0x7B68EE},
    {"medSpringGreen", 0x00FA9A}, {"medTurquoise", 0x48D1CC}, {"medVioletRed", 0xC71585},
    {"midnightBlue", 0x191970}, {"mintCream", 0xF5FFFA}, {"mistyRose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajoWhite", 0xFFDEAD}, {"navy", 0x000080},
    {"oldLace", 0xFDF5E6}, {"olive", 0x808000}, {"oliveDrab", 0x6B8E23},
    {"orange", 0xFFA500}, {"orangeRed", 0xFF4500}, {"orchid", 0xDA70D6},
    {"paleGoldenrod", 0xEEE8AA}, {"paleGreen", 0x98FB98}, {"paleTurquoise", 0xAFEEEE},
    {"paleVioletRed", 0xDB7093}, {"papayaWhip", 0xFFEFD5}, {"peachPuff", 0xFFDAB9},
    {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD},
    {"powderBlue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"rosyBrown", 0xBC8F8F}, {"royalBlue", 0x4169E1}, {"saddleBrown", 0x8B4513},
    {"salmon", 0xFA8072}, {"sandyBrown", 0xF4A460}, {"seaGreen", 0x2E8B57},
    {"seaShell", 0xFFF5EE}, {"sienna", 0xA0522D}, {"silver", 0xC0C0C0},
    {"skyBlue", 0x87CEEB}, {"slateBlue", 0x6A5ACD}, {"slateGray", 0x708090},
    {"snow", 0xFFFAFA}, {"springGreen", 0x00FF7F}, {"steelBlue", 0x4682B4},
    {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whiteSmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00}, {"yellowGreen", 0x9ACD32},
};

}  // namespace

// The drawing table wins over the word-processing one, so "green" gives 0x008000, while "darkRed"
// is found only in the second table. Names must match exactly, including case. On failure *out is
// left alone, which readColour relies on for its black default.
bool DmlColor::drawingPresetColour(const char* name, uint32_t* out) {
  if (name == nullptr) return false;
  for (const Preset& p : kDrawingPresets) {
    if (std::strcmp(p.name, name) == 0) {
      *out = ((p.rgb >> 16) & 0xFF) | (p.rgb & 0xFF00) | ((p.rgb & 0xFF) << 16);
      return true;
    }
  }
  // The word-processing names some writers use there as well.
  return presetColour(name, out);
}

// "orange", 0xFFA500 in the table, comes out as 0x0000A5FF.
bool DmlColor::presetColour(const char* name, uint32_t* out) {
  if (name == nullptr) return false;
  for (const Preset& p : kPresets) {
    if (std::strcmp(p.name, name) == 0) {
      *out = ((p.rgb >> 16) & 0xFF) | (p.rgb & 0xFF00) | ((p.rgb & 0xFF) << 16);
      return true;
    }
  }
  return false;
}

// The hue is in degrees, saturation and luminance are fractions where 1 is full.
uint32_t DmlColor::fromHsl(double hue, double saturation, double luminance) {
  return KrHslToRgb(KrHsl{hue, saturation, luminance});
}

uint32_t DmlColor::fromScRgb(double r, double g, double b) {
  auto gamma = [](double v) {
    v = clamp01(v);
    // Near zero the curve is a straight line, since the power formula would go negative there
    // (-0.055 at 0). A linear 0.5 becomes about 0.735, which is byte 188.
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  };
  return rgb(gamma(r), gamma(g), gamma(b));
}

// Scales the HSL luminance: 75000 takes a luminance of 0.4 to 0.3.
uint32_t DmlColor::applyLumMod(uint32_t colour, int32_t amount) {
  KrHsl c = KrRgbToHsl(colour);
  return fromHsl(c.h, c.s, c.l * amount / 100000.0);
}

// Adds to the HSL luminance: 40000 takes 0.5 to 0.9.
uint32_t DmlColor::applyLumOff(uint32_t colour, int32_t amount) {
  KrHsl c = KrRgbToHsl(colour);
  return fromHsl(c.h, c.s, c.l + amount / 100000.0);
}

// The amount is the share of the colour that is kept, the rest goes to white. With 40000 a
// luminance of 0.5 becomes 0.5 * 0.4 + 0.6 = 0.8; 100000 changes nothing.
uint32_t DmlColor::applyTint(uint32_t colour, int32_t amount) {
  KrHsl c = KrRgbToHsl(colour);
  double t = clamp01(amount / 100000.0);
  return fromHsl(c.h, c.s, c.l * t + (1.0 - t));
}

// Here too the amount is the share that is kept, but the rest goes to black: 50000 takes a
// luminance of 0.5 to 0.25.
uint32_t DmlColor::applyShade(uint32_t colour, int32_t amount) {
  KrHsl c = KrRgbToHsl(colour);
  return fromHsl(c.h, c.s, c.l * clamp01(amount / 100000.0));
}

bool DmlColor::readColour(const XmlElementInfo* e) {
  const char* name = e->name;
  // Cleared first, so that an object used for a second colour does not apply the transforms of the
  // first.
  m_transforms.clear();
  m_name.clear();
  if (std::strcmp(name, "a:srgbClr") == 0) {
    uint32_t v = 0;
    // A missing or unreadable value counts as black.
    if (!DocxParseHexColour(DocxAttr(e, "val"), &v)) v = 0;
    m_kind = kRgb;
    m_value = v;
  } else if (std::strcmp(name, "a:sysClr") == 0) {
    uint32_t v = 0;
    // The colour recorded by the writer comes first. Without it "window" counts as white and every
    // other system colour as black.
    if (!DocxParseHexColour(DocxAttr(e, "lastClr"), &v)) {
      const char* val = DocxAttr(e, "val");
      v = val != nullptr && std::strcmp(val, "window") == 0 ? 0xFFFFFF : 0;
    }
    m_kind = kSystem;
    m_value = v;
  } else if (std::strcmp(name, "a:schemeClr") == 0) {
    const char* val = DocxAttr(e, "val");
    m_kind = kScheme;
    // Only the name is kept. It is looked up in resolve, so the same object can give different
    // colours under different themes.
    m_name = val != nullptr ? val : "";
  } else if (std::strcmp(name, "a:prstClr") == 0) {
    uint32_t v = 0;
    // The result can be ignored because v keeps its 0 when the name is unknown.
    drawingPresetColour(DocxAttr(e, "val"), &v);
    m_kind = kPreset;
    m_value = v;
  } else if (std::strcmp(name, "a:scrgbClr") == 0) {
    m_kind = kRgb;
    m_value = fromScRgb(DocxAttrPercent(e, "r", 0) / 100000.0, DocxAttrPercent(e, "g", 0) / 100000.0,
                        DocxAttrPercent(e, "b", 0) / 100000.0);
  } else if (std::strcmp(name, "a:hslClr") == 0) {
    m_kind = kRgb;
    // The hue comes in 60,000ths of a degree, so 7200000 is 120 degrees.
    m_value = fromHsl(DocxAttrInt(e, "hue", 0) / 60000.0, DocxAttrPercent(e, "sat", 0) / 100000.0,
                      DocxAttrPercent(e, "lum", 0) / 100000.0);
  } else {
    return false;
  }
  return true;
}

void DmlColor::readTransform(const XmlElementInfo* e) {
  // The prefix is dropped because applyTransform compares bare names such as "lumMod".
  const char* local = DocxLocalName(e->name);
  // Strict files write the percentages with their sign.
  m_transforms.push_back(Transform{local, DocxAttrPercent(e, "val", 0)});
}

// The stored value is never changed, so a colour can be resolved repeatedly. *out is written only
// on success.
bool DmlColor::resolve(const DmlTheme* theme, uint32_t* out) const {
  uint32_t c = m_value;
  if (m_kind == kNone) return false;
  // For a scheme colour the lookup overwrites c, which until then holds m_value.
  if (m_kind == kScheme && (theme == nullptr || !theme->schemeColour(m_name.c_str(), &c))) {
    return false;
  }
  for (const Transform& t : m_transforms) c = applyTransform(c, t.name, t.value);
  *out = c & 0xFFFFFF;
  return true;
}

namespace {

int32_t channelOf(uint32_t colour, int shift) { return static_cast<int32_t>((colour >> shift) & 0xFF); }

// Replaces one byte and leaves the others. The value arrives in 64 bits and is clamped before it
// is narrowed, so 300 gives 255 rather than spilling into the next channel.
uint32_t withChannel(uint32_t colour, int shift, int64_t v) {
  const uint32_t b = static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  return (colour & ~(0xFFu << shift)) | (b << shift);
}

// The byte shift of a channel transform's colour (red, green, blue with
// their Off and Mod forms), -1 for another name.
int channelShift(const std::string& name, std::string* form) {
  static const struct {
    const char* channel;
    int shift;
  } kChannels[] = {{"red", 0}, {"green", 8}, {"blue", 16}};
  for (const auto& k : kChannels) {
    const size_t n = std::strlen(k.channel);
    // A prefix match: "redOff" leaves "Off" as the form. With an unknown remainder the search goes
    // on and ends at -1, so the form means something only when the shift is not negative.
    if (name.compare(0, n, k.channel) != 0) continue;
    *form = name.substr(n);
    if (form->empty() || *form == "Off" || *form == "Mod") return k.shift;
  }
  return -1;
}

}  // namespace

uint32_t DmlColor::applyTransform(uint32_t c, const std::string& name, int32_t amount) {
  std::string form;
  const int shift = channelShift(name, &form);
  if (shift >= 0) {
    // The amount as a share of 255, cut toward zero: 50000 gives 127. The product is made in 64
    // bits because a large amount times 255 would overflow an int32_t.
    const int64_t part = static_cast<int64_t>(amount) * 255 / 100000;
    const int32_t now = channelOf(c, shift);
    if (form.empty()) return withChannel(c, shift, part);
    if (form == "Off") return withChannel(c, shift, now + part);
    // The scaled form works on the channel's present value: redMod 50000 takes 200 to 100.
    return withChannel(c, shift, static_cast<int64_t>(now) * amount / 100000);
  }
  // DrawingML tints and shades blend in linear light (a black text tinted
  // by 75 % is the grey 0x898989), unlike the HSL ones of word themes.
  if (name == "lumMod") return ColorApplyLumMod(c, amount, 0);
  if (name == "lumOff") return ColorApplyLumMod(c, 0, amount);
  if (name == "tint") return ColorApplyTintShade(c, amount, 0);
  if (name == "shade") return ColorApplyTintShade(c, 0, amount);
  if (name == "hue") return applyHue(c, amount);
  // Hue offsets and scales (60,000ths of a degree, the hue turning round),
  // saturation and luminance set or offset (100,000ths), in HSL.
  if (name == "hueOff" || name == "hueMod" || name == "sat" || name == "satOff" || name == "lum") {
    // A zero offset returns early, which spares the colour a trip through HSL and back and any
    // rounding that brings.
    if (name == "hueOff" && amount == 0) return c & 0xFFFFFF;
    if (name == "satOff" && amount == 0) return c & 0xFFFFFF;
    KrHsl hsl = KrRgbToHsl(c & 0xFFFFFF);
    const double part = amount / 100000.0;
    if (name == "hueOff") hsl.h += amount / 60000.0;
    if (name == "hueMod") hsl.h *= part;
    // fmod keeps the sign, so a negative hue needs one more turn: 30 degrees with a hueOff of
    // -5400000 is -60, which becomes 300.
    hsl.h = std::fmod(hsl.h, 360.0);
    if (hsl.h < 0) hsl.h += 360.0;
    if (name == "sat") hsl.s = part;
    if (name == "satOff") hsl.s += part;
    if (name == "lum") hsl.l = part;
    // Set or offset values may leave the range: a sat of 150000 is 1.5 and counts as 1.
    hsl.s = std::min(1.0, std::max(0.0, hsl.s));
    hsl.l = std::min(1.0, std::max(0.0, hsl.l));
    return KrHslToRgb(hsl);
  }
  if (name == "satMod") return ColorApplySatMod(c, amount);
  // The mask keeps the unused top byte zero after the complement, so 0x0000FF becomes 0xFFFF00.
  if (name == "inv") return (~c) & 0xFFFFFF;
  if (name == "gray") {
    // The weights add up to 100, so white stays white. Pure red gives 255 * 30 / 100 = 76, the
    // grey 0x4C4C4C.
    uint32_t y = ((c & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + ((c >> 16) & 0xFF) * 11) / 100;
    return y | (y << 8) | (y << 16);
  }
  return c;
}

// Works in integer HSV: the largest channel is the brightness and S the saturation in 0..255. The
// three channels are rebuilt from these two and the new hue. Pure red with 5400000 (90 degrees)
// falls in sector 1 with f = 30 and gives red 128, green 255, blue 0.
uint32_t DmlColor::applyHue(uint32_t c, int32_t amount) {
  const int32_t r = channelOf(c, 0), g = channelOf(c, 8), b = channelOf(c, 16);
  const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // A grey has no hue to set. Leaving here also keeps black away from the division by mx below.
  if (mx == mn) return static_cast<uint32_t>(mx) * 0x010101u;
  const int32_t S = (mx - mn) * 255 / mx;
  // The new hue in whole degrees, 0..359.
  int64_t H = (static_cast<int64_t>(amount) / 60000) % 360;
  // The remainder of a negative amount is negative: -30 degrees becomes 330.
  if (H < 0) H += 360;
  const int32_t sector = static_cast<int32_t>(H / 60), f = static_cast<int32_t>(H % 60);
  // Divides a product of two bytes by 255 with rounding, using divisions by 256 only: 255 * 255
  // gives 255 again.
  auto R = [](int32_t x) { return static_cast<int32_t>(((x + x / 256 + 128) / 256) & 0xFF); };
  // p is the lowest channel. Within a sector t climbs from p towards mx as f grows, and q falls
  // from mx towards p.
  const int32_t p = R((255 - S) * mx);
  const int32_t t = R((255 - S * (60 - f) / 60) * mx);
  const int32_t q = R((255 - S * f / 60) * mx);
  int32_t out[3];
  // Each sector covers 60 degrees and decides which channel holds mx, which holds p, and which one
  // moves between them.
  switch (sector) {
    case 0: out[0] = mx, out[1] = t, out[2] = p; break;
    case 1: out[0] = q, out[1] = mx, out[2] = p; break;
    case 2: out[0] = p, out[1] = mx, out[2] = t; break;
    case 3: out[0] = p, out[1] = q, out[2] = mx; break;
    case 4: out[0] = t, out[1] = p, out[2] = mx; break;
    default: out[0] = mx, out[1] = p, out[2] = q; break;
  }
  return static_cast<uint32_t>(out[0]) | (static_cast<uint32_t>(out[1]) << 8) | (static_cast<uint32_t>(out[2]) << 16);
}
