// DmlColor: a DrawingML colour (a:srgbClr, a:scrgbClr, a:hslClr, a:sysClr,
// a:schemeClr, a:prstClr) with its transforms (lumMod, lumOff, tint, shade,
// satMod, ...), read from XML and resolved to 0x00BBGGRR. Scheme colours
// resolve through a theme's colour scheme.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xml_parser/XmlReader.h"

class DmlTheme;

class DmlColor {
 public:
  enum Kind : uint8_t { kNone, kRgb, kScheme, kSystem, kPreset };

  // The colour element's start: true when the element is a colour.
  bool readColour(const XmlElementInfo* element);
  // A transform child of the colour element (a:lumMod, a:tint, ...).
  void readTransform(const XmlElementInfo* element);
  bool isSet() const { return m_kind != kNone; }
  // The colour with its transforms; false when it cannot be resolved
  // (no colour, an unknown scheme name or no theme).
  bool resolve(const DmlTheme* theme, uint32_t* out) const;

  // Transforms on a colour value; amounts are thousandths of a percent.
  static uint32_t applyLumMod(uint32_t colour, int32_t amount);
  static uint32_t applyLumOff(uint32_t colour, int32_t amount);
  static uint32_t applyTint(uint32_t colour, int32_t amount);
  static uint32_t applyShade(uint32_t colour, int32_t amount);
  // One transform by its local name ("lumMod", "redOff", "hue", ...); an
  // unknown one (and alpha, which is the holder's) leaves the colour.
  static uint32_t applyTransform(uint32_t colour, const std::string& name, int32_t amount);
  // The colour with the hue set (60,000ths of a degree), its saturation
  // and brightness kept.
  static uint32_t applyHue(uint32_t colour, int32_t amount);
  static uint32_t fromHsl(double hue, double saturation, double luminance);
  // scRGB components (linear, 0..1) through the sRGB gamma.
  static uint32_t fromScRgb(double r, double g, double b);
  // A preset colour name ("red", "darkBlue", ...) as 0x00BBGGRR.
  static bool presetColour(const char* name, uint32_t* out);
  // A prstClr name: the 140 DrawingML preset colours, then the names above.
  static bool drawingPresetColour(const char* name, uint32_t* out);

 private:
  struct Transform {
    std::string name;
    int32_t value;
  };
  Kind m_kind = kNone;
  uint32_t m_value = 0;
  std::string m_name;  // the scheme colour's name
  std::vector<Transform> m_transforms;
};
