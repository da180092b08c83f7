// The theme a chart is drawn with, for chart parts that travel apart from
// their package (the charts of slides keep only their part's bytes). The
// part's bytes then carry one more element, right after the chart space's
// start tag: <krChartTheme minor="..." major="..." lt1="RRGGBB" .../>, the
// theme's minor and major latin faces and its twelve scheme colours. Chart
// readers skip it as an element they do not know; the chart code reads it
// before the chart (DmlReadChartTheme) to resolve scheme colours and theme
// fonts ("+mn-lt") the way the document does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class DmlTheme;

struct DmlChartTheme {
  static constexpr int32_t kColours = 12;
  // The colour slot names in the element's and the chart palette's order.
  static const char* const kSlotNames[kColours];
  // 0x00RRGGBB per slot, and which slots the theme gives.
  uint32_t colours[kColours] = {};
  bool set[kColours] = {};
  std::string minor, major;  // latin faces, empty when the theme names none

  bool hasColours() const;
  // From a theme's scheme (through its colour mapping) and font scheme.
  static DmlChartTheme fromTheme(const DmlTheme* theme);
};

// The element's name.
extern const char kDmlChartThemeElement[];

// The chart part's bytes with the theme element after the chart space's
// start tag; the bytes unchanged without a theme, without anything to
// carry or without a chart space element.
std::string DmlInsertChartTheme(const char* bytes, size_t size, const DmlChartTheme& theme);
// The theme element of chart part bytes (read with the XML reader, which
// stops at the chart space's first child): false when there is none.
bool DmlReadChartTheme(const char* bytes, size_t size, DmlChartTheme* out);
