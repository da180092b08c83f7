// Chart styles 1-48 and the automatic colours they give: the colour
// arithmetic (sRGB transfer, lighten, darken, vary), the automatic fill and
// border colours of series and points, and the theme colours a style takes
// (the workbook's theme when it has one, else the Office defaults).
#pragma once

#include <cstdint>

class xlsChartModel;

class xlsChartStyle {
 public:
  // Theme colour numbers: 0 light 1, 1 dark 1, 4-9 accents 1-6.
  static constexpr int32_t kLight1 = 0;
  static constexpr int32_t kDark1 = 1;
  static constexpr int32_t kAccent1 = 4;

  // The sRGB transfer functions on 0..1 (inputs above 1 give 1).
  static double srgbToLinear(double x);
  static double linearToSrgb(double y);
  // Colours 0x00RRGGBB.
  static uint32_t lighten(uint32_t rgb, double t);
  static uint32_t darken(uint32_t rgb, double s);
  // Lighter or darker by the place of `i` among `n` (-70 % to +70 %).
  static uint32_t vary(uint32_t rgb, int32_t i, int32_t n);

  // A theme colour of the chart's workbook, or the default without a theme.
  static uint32_t themeColour(const xlsChartModel* chart, int32_t n);
  // The row (1-6) and the column (style % 8) of a style.
  static int32_t styleRow(int32_t style) { return (style + 7) / 8; }
  static int32_t styleColumn(int32_t style) { return style % 8; }

  // The automatic colour of series (or point) `index` of `count`, as RGB:
  // false (and no colour) when the default palette rule applies instead.
  static bool seriesRgb(const xlsChartModel* chart, int32_t index, int32_t count, int32_t style, bool useStyle,
                        uint32_t* rgb);
  // The same as a palette index of the chart's palette.
  static int32_t seriesColor(xlsChartModel* chart, int32_t index, int32_t count, int32_t style, bool useStyle);
  // The automatic border colour of a series in style rows 2 and 5; 0 for
  // other rows (and `has` false).
  static int32_t borderColor(xlsChartModel* chart, int32_t index, int32_t style, bool useStyle, bool* has = nullptr);
  // Dark 1 lightened by a quarter (index 23 without a host).
  static int32_t lineColor(xlsChartModel* chart);
  // The default palette index of series `index` (24-63, then 8-21).
  static int32_t defaultPaletteIndex(int32_t index);
  // The colour of a series without a style: the accents (brightened past
  // the sixth) in OOXML workbooks, the default palette otherwise.
  static int32_t defaultSeriesColor(xlsChartModel* chart, int32_t index);
  // The text colour a style gives (dark 1, or light 1 from style 41).
  static int32_t textColor(xlsChartModel* chart, int32_t style);

  // Gives a chart a style (0 is taken as 1): automatic formats for the
  // chart area, plot area, series, title and legend, then the style's
  // axes, chart area and legend. `plain` draws no chart-area box below
  // style 33.
  static void setChartStyle(xlsChartModel* chart, int32_t style, bool plain);
  // Axis texts, lines and gridlines, plot-area and wall fills of the style
  // (`keepColors`: axis texts keep a chart-area text colour of its own).
  static void applyAxesStyle(xlsChartModel* chart, bool keepColors);
  // The chart area's fill, border and text colours of the style.
  static void applyChartAreaStyle(xlsChartModel* chart, bool plain, bool noPlain);
  // The legend's text colour of the style.
  static void applyLegendStyle(xlsChartModel* chart);
};
