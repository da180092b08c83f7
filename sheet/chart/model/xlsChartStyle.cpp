/*
 * Turns a chart style number from 1 to 48 into colours and writes them into the chart's parts. The
 * colour helpers work on 0x00RRGGBB values. A result is turned into a palette index through the
 * chart just before it is stored or returned, and charts without a host get fixed indexes instead.
 * setChartStyle stores the number first and resets the formats. It then runs the axes, chart-area
 * and legend passes, which read the number back from the chart and overwrite part of what the
 * reset set.
 */
#include "sheet/chart/model/xlsChartStyle.h"

#include <cmath>

#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/base/xlsPalette.h"

namespace {

// The accents of the standard Office theme, for workbooks without a theme.
const uint32_t kAccents[6] = {0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646};

// Rounds to the nearest of 0..255. The negated test also sends NaN to 0, so the cast only sees
// values in range.
int32_t channel(double v) {
  const double scaled = v * 255.0 + 0.5;
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<int32_t>(scaled);
}

// Runs f on red, green and blue in turn as fractions of 1. The top byte of the input is dropped
// and comes back as 0.
template <typename F>
uint32_t perChannel(uint32_t rgb, F f) {
  uint32_t out = 0;
  for (int32_t shift = 16; shift >= 0; shift -= 8) {
    const double c = static_cast<double>((rgb >> shift) & 0xFF) / 255.0;
    out |= static_cast<uint32_t>(channel(f(c))) << shift;
  }
  return out;
}

bool ooxml(const xlsChartModel* chart) {
  const xlsChartHost* host = chart != nullptr ? chart->getOwner() : nullptr;
  return host != nullptr && host->isOoxmlWorkbook();
}

// Does not test the chart for null, so callers must do that first.
int32_t indexOf(xlsChartModel* chart, uint32_t rgb) { return chart->colorIndexOf(rgb & 0xFFFFFF); }

}  // namespace

// Inverse of linearToSrgb. Clamping both ends first keeps negative numbers and NaN out of pow.
double xlsChartStyle::srgbToLinear(double x) {
  if (!(x > 0)) return 0;
  if (x >= 1) return 1;
  if (x <= 0.04045) return x / 12.92;
  return std::pow((x + 0.055) / 1.055, 2.4);
}

double xlsChartStyle::linearToSrgb(double y) {
  if (!(y > 0)) return 0;
  if (y >= 1) return 1;
  if (y <= 0.0031308) return y * 12.92;
  return 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
}

// Mixes towards white in linear light: t = 0 keeps the colour and t = 1 gives white. Black with t
// = 0.25 becomes 0x898989, not the 0x404040 a mix of the raw bytes would give.
uint32_t xlsChartStyle::lighten(uint32_t rgb, double t) {
  return perChannel(rgb, [t](double c) { return linearToSrgb(t + (1 - t) * srgbToLinear(c)); });
}

// Here s is the share of linear light that remains, not the amount removed: 1 keeps the colour and
// 0 gives black. White with 0.5 becomes 0xBCBCBC.
uint32_t xlsChartStyle::darken(uint32_t rgb, double s) {
  return perChannel(rgb, [s](double c) { return linearToSrgb(s * srgbToLinear(c)); });
}

uint32_t xlsChartStyle::vary(uint32_t rgb, int32_t i, int32_t n) {
  if (n < 0) n = 0;
  // Spreads the places evenly, leaving out both extremes. With n = 1, place 0 gives p = 0 and the
  // colour stays as it is. With n = 2, places 0 and 1 give about -23.3 and +23.3.
  const double p = ((static_cast<double>(i) + 1) / (static_cast<double>(n) + 1) * 200 - 100) * 0.7;
  if (p >= 0) return lighten(rgb, std::trunc(p) / 100.0);
  // The 0.67 moves a negative p on to the next whole per cent once its fraction passes about a
  // third: -23.33 becomes -24, a factor of 0.76. The positive side simply drops the fraction, so
  // +23.33 lightens by 0.23.
  return darken(rgb, (std::trunc(p - 0.67) + 100) / 100.0);
}

uint32_t xlsChartStyle::themeColour(const xlsChartModel* chart, int32_t n) {
  const xlsChartHost* host = chart != nullptr ? chart->getOwner() : nullptr;
  uint32_t rgb = 0;
  if (host != nullptr && host->getThemeColour(n, &rgb)) return rgb & 0xFFFFFF;
  if (n == kLight1) return 0xFFFFFF;
  if (n >= kAccent1 && n < kAccent1 + 6) return kAccents[n - kAccent1];
  // Dark 1 ends here as black, as does a number that is neither light 1 nor an accent.
  return 0;
}

int32_t xlsChartStyle::defaultPaletteIndex(int32_t index) {
  // The second modulo brings negative indexes into 0..53, so -1 counts as 53 and gives 21. Index
  // 39 gives 63, 40 gives 8, and 54 starts again at 24.
  const int32_t k = ((index % 54) + 54) % 54;
  return k < 40 ? 24 + k : 8 + (k - 40);
}

bool xlsChartStyle::seriesRgb(const xlsChartModel* chart, int32_t index, int32_t count, int32_t style, bool useStyle,
                              uint32_t* rgb) {
  if (chart == nullptr || chart->getOwner() == nullptr) return false;
  if (!ooxml(chart) && !useStyle) return false;
  // A negative index would make index % 6 negative and read before the start of kAmounts.
  if (index < 0) index = 0;
  if (count < 0) count = 0;
  if (style < 1 || style > 48) style = 2;
  const int32_t column = styleColumn(style);
  // Column 1 (styles 1, 9, 17, 25, 33 and 41) shades dark 1 by six amounts. After six series the
  // amounts repeat, and vary tells the rounds apart through index / 6.
  if (column == 1) {
    static const double kAmounts[6] = {0.115, 0.45, 0.22, 0.075, 0.3, 0.7};
    double amount = kAmounts[index % 6];
    // Style 41 fills the chart area with dark 1 itself, and places 0 and 3 hold the two smallest
    // amounts, which lie closest to that background. They are replaced by strong ones here.
    if (style == 41 && index % 6 == 0) amount = 0.95;
    if (style == 41 && index % 6 == 3) amount = 0.85;
    *rgb = vary(lighten(themeColour(chart, kDark1), amount), index / 6, count / 6 + 1);
  } else if (column == 2) {
    *rgb = vary(themeColour(chart, kAccent1 + index % 6), index / 6, count / 6 + 1);
  } else {
    // Columns 3-7 take accents 1-5, column 0 accent 6.
    const int32_t accent = column == 0 ? 5 : column - 3;
    *rgb = vary(themeColour(chart, kAccent1 + accent), index, count);
  }
  return true;
}

int32_t xlsChartStyle::seriesColor(xlsChartModel* chart, int32_t index, int32_t count, int32_t style, bool useStyle) {
  uint32_t rgb = 0;
  // The index is passed on unclamped, so a negative one wraps round the default palette instead of
  // counting as series 0.
  if (!seriesRgb(chart, index, count, style, useStyle, &rgb)) return defaultPaletteIndex(index);
  return indexOf(chart, rgb);
}

// A return of 0 alone does not tell "no border" from a palette index of 0; pass `has` to know.
// Unlike seriesRgb, an out-of-range style is not replaced by 2, it just matches no row.
int32_t xlsChartStyle::borderColor(xlsChartModel* chart, int32_t index, int32_t style, bool useStyle, bool* has) {
  if (has) *has = false;
  if (chart == nullptr || chart->getOwner() == nullptr) return 0;
  if (!ooxml(chart) && !useStyle) return 0;
  if (index < 0) index = 0;
  uint32_t rgb = 0;
  const int32_t row = styleRow(style);
  if (row == 2) {
    rgb = themeColour(chart, kLight1);
  } else if (row == 5) {
    // Row 5 is styles 33 to 40. Style 34 takes its accent from the series index, so series 0 and 6
    // share a border colour; styles 35 to 40 give all series one accent, 1 to 6.
    if (style == 33) {
      rgb = lighten(themeColour(chart, kDark1), 0.08);
    } else if (style == 34) {
      rgb = darken(themeColour(chart, kAccent1 + index % 6), 0.5);
    } else {
      rgb = darken(themeColour(chart, kAccent1 + (style - 35)), 0.5);
    }
  } else {
    return 0;
  }
  if (has) *has = true;
  return indexOf(chart, rgb);
}

int32_t xlsChartStyle::lineColor(xlsChartModel* chart) {
  if (chart == nullptr || chart->getOwner() == nullptr) return 23;
  return indexOf(chart, lighten(themeColour(chart, kDark1), 0.25));
}

int32_t xlsChartStyle::defaultSeriesColor(xlsChartModel* chart, int32_t index) {
  if (index < 0) index = 0;
  if (chart == nullptr || !ooxml(chart)) return defaultPaletteIndex(index);
  uint32_t rgb = kAccents[index % 6];
  // The scale is a whole per cent: series 6 gets 120, series 7 gets 123 and series 12 gets 140.
  if (index > 5) rgb = ScaleColorBrightness(rgb, 100 + index * 20 / 6);
  return indexOf(chart, rgb);
}

int32_t xlsChartStyle::textColor(xlsChartModel* chart, int32_t style) {
  const bool dark = style >= 41 && style <= 48;
  if (chart == nullptr || chart->getOwner() == nullptr) return dark ? 9 : 8;
  return indexOf(chart, themeColour(chart, dark ? kLight1 : kDark1));
}

void xlsChartStyle::setChartStyle(xlsChartModel* chart, int32_t style, bool plain) {
  if (chart == nullptr || chart->getPlot() == nullptr) return;
  if (style < 1) style = 1;
  if (style > 48) style = 48;
  // Must be stored before the passes at the end, which take the style from the chart and not as a
  // parameter.
  chart->styleNumber = style;
  xlsChart* plot = chart->getPlot();
  xlsChartText* area = chart->getChartAreaText();
  area->area.makeAutomatic(false);
  area->area.line.set(1, 23, 1, 0);
  area->area.fill.setAutomatic(1);
  for (xlsChartAxis* axis : {plot->getCategoryAxis(), plot->getValueAxis(0)})
    if (axis != nullptr) axis->colorIndex = 8;
  // Read before the reset and put back after it, so the plot area keeps its line style through a
  // style change.
  const int16_t plotLine = plot->plotArea.line.style;
  plot->plotArea.makeAutomatic(false);
  plot->plotArea.line.setStyle(plotLine);
  plot->plotArea.fill.setPattern(0);
  if (plain) {
    area->area.line.set(kChartNoLine, 23, area->area.line.weight, 0);
    area->area.fill.set(0, 1, 0, 0);
    plot->plotArea.line.set(plotLine, 23, plot->plotArea.line.weight, 0);
    plot->plotArea.fill.set(0, plot->plotArea.fill.foreColor, plot->plotArea.fill.backColor, 0);
  }
  if (plot->is3D) plot->walls.makeAutomatic(true), plot->sideWall.makeAutomatic(true);
  for (xlsChartSeries* series : plot->plotOrder()) {
    // Tests the series' own type, which is -1 when it follows the chart. Only a series stored as
    // scatter, with line style 0, keeps its format and those of its points.
    if (series->getOwnChartType() == xlsChartModel::kScatter && series->area.line.style == 0) continue;
    series->area.makeAutomatic(false);
    series->autoFill = 1;
    series->autoLine = 1;
    // findPoint makes no points, so the loop only touches existing ones, and only those with a
    // format of their own.
    for (int32_t i = 0; i < series->getPointCount() && i < xlsChartModel::kMaxValidPoints; ++i) {
      xlsChartDataPoint* p = series->findPoint(i);
      if (p != nullptr && p->ownArea() != nullptr) p->ownArea()->makeAutomatic(false);
    }
  }
  xlsChartTitle* title = chart->getTitle();
  if (title != nullptr && !title->isDefaultText()) {
    title->area.makeAutomatic(true);
    title->colorIndex = 8;
  }
  xlsChartLegend& legend = chart->legend();
  if (legend.isVisible()) {
    legend.area.makeAutomatic(true);
    legend.colorIndex = 8;
  }
  // These passes replace the index 8 given above to axes, title and legend. From style 33 on,
  // applyChartAreaStyle also brings back the chart-area fill that `plain` cleared.
  applyAxesStyle(chart, false);
  applyChartAreaStyle(chart, plain, false);
  applyLegendStyle(chart);
}

void xlsChartStyle::applyAxesStyle(xlsChartModel* chart, bool keepColors) {
  if (chart == nullptr || chart->getPlot() == nullptr) return;
  xlsChart* plot = chart->getPlot();
  const int32_t style = chart->styleNumber;
  const int16_t type = chart->getChartType();
  const bool pie = type == xlsChartModel::kPie;
  // Walls: none in 2-D and pie charts; automatic ones otherwise.
  if (!plot->is3D || pie) {
    plot->walls.makeAutomatic(true);
    plot->sideWall.makeAutomatic(true);
    plot->floor.makeAutomatic(true);
  }
  const uint32_t dark = themeColour(chart, kDark1), light = themeColour(chart, kLight1);
  const int32_t text = indexOf(chart, style <= 40 ? dark : light);
  const int32_t axisLine = indexOf(chart, lighten(dark, 0.25));
  const int32_t minorGrid = indexOf(chart, lighten(dark, style <= 40 ? 0.5 : 0.1));
  const xlsChartText* areaText = chart->getChartAreaText();
  // applyChartAreaStyle overwrites the colour tested here, so a caller that passes keepColors has
  // to run this method first.
  const bool keep = keepColors && areaText != nullptr && areaText->colorIndex >= 0;
  for (xlsChartAxis* axis : {plot->getCategoryAxis(), plot->getValueAxis(0), plot->getSeriesAxis()}) {
    if (axis == nullptr) continue;
    if (!keep) {
      axis->colorIndex = text;
      if (xlsChartTitle* t = axis->getTitle())
        if (!t->isDefaultText()) t->colorIndex = text;
    }
    // Style, colour and weight are replaced, but the automatic flag is handed back unchanged.
    axis->line.set(1, axisLine, 0, axis->line.automatic);
    if (axis->majorGridlines.visible) axis->majorGridlines.line.set(1, axisLine, 0, axis->majorGridlines.line.automatic);
    if (axis->minorGridlines.visible) axis->minorGridlines.line.set(1, minorGrid, 0, axis->minorGridlines.line.automatic);
  }
  xlsChartArea& area = plot->plotArea;
  if (style >= 33 && style <= 40) {
    uint32_t accent = dark;
    if (style == 40) accent = themeColour(chart, kAccent1 + 5);
    // Styles 35 to 39 give 3 to 7 modulo 8, hence accents 1 to 5. Style 40 gives 0, which would
    // fall below the first accent, so it has its own line above.
    if (style >= 35 && style <= 39) accent = themeColour(chart, kAccent1 + (style % 8 - 3));
    const int32_t fill = indexOf(chart, lighten(accent, 0.8));
    if (!plot->is3D) {
      const bool none = pie || type == xlsChartModel::kDoughnut || type == xlsChartModel::kSurface;
      area.fill.set(none ? 0 : 1, fill, area.fill.backColor, 0);
    } else if (!pie) {
      // Only sides with fill pattern 0 are filled; a wall or floor that already has a pattern
      // keeps it.
      for (xlsChartArea* side : {&plot->walls, &plot->sideWall, &plot->floor})
        if (side->fill.pattern == 0) side->fill.set(1, fill, side->fill.backColor, 0);
    }
  } else if (style >= 41) {
    const int32_t fill = indexOf(chart, lighten(dark, 0.05));
    const int32_t darkIndex = indexOf(chart, dark);
    if (!plot->is3D) {
      if (pie || type == xlsChartModel::kDoughnut) {
        area.fill.set(0, darkIndex, area.fill.backColor, 0);
      } else {
        area.fill.set(1, fill, area.fill.backColor, 0);
      }
    } else {
      area.fill.set(1, darkIndex, area.fill.backColor, 0);
      if (!pie) {
        for (xlsChartArea* side : {&plot->walls, &plot->sideWall, &plot->floor})
          if (side->fill.pattern == 0) side->fill.set(1, fill, side->fill.backColor, 0);
      }
    }
  } else if (ooxml(chart)) {
    // Below style 33 only OOXML workbooks lose the plot-area fill; other charts keep what they
    // had.
    area.fill.setPattern(0);
    if (plot->is3D && !pie) {
      for (xlsChartArea* side : {&plot->walls, &plot->sideWall, &plot->floor})
        if (side->fill.patternAuto) side->fill.setPattern(0);
    }
  }
}

void xlsChartStyle::applyChartAreaStyle(xlsChartModel* chart, bool plain, bool noPlain) {
  if (chart == nullptr || chart->getChartAreaText() == nullptr) return;
  const int32_t style = chart->styleNumber;
  const bool plainTreatment = plain && !noPlain;
  xlsChartText* areaText = chart->getChartAreaText();
  xlsChartArea& area = areaText->area;
  const bool hosted = chart->getOwner() != nullptr;
  int32_t text = 0;
  if (style >= 41) {
    area.setSolidFill(hosted ? indexOf(chart, themeColour(chart, kDark1)) : 0);
    area.line.set(kChartNoLine, area.line.color, area.line.weight, 0);
    text = hosted ? indexOf(chart, themeColour(chart, kLight1)) : 9;
  } else {
    const int32_t fill = hosted ? indexOf(chart, themeColour(chart, kLight1)) : 1;
    const int32_t line = hosted ? lineColor(chart) : 23;
    text = hosted ? indexOf(chart, themeColour(chart, kDark1)) : 8;
    // From style 33 on the box is drawn even when plain. Without it the colours are still stored,
    // only the pattern and line style switch off.
    const bool box = !plainTreatment || style >= 33;
    area.fill.set(box ? 1 : 0, fill, area.fill.backColor, 0);
    area.fill.setAutoFlags(0);
    area.line.set(box ? 1 : kChartNoLine, line, area.line.weight, 0);
  }
  areaText->colorIndex = text;
  // Reaches titles with default text too, which setChartStyle leaves out of its own title reset.
  if (xlsChartTitle* title = chart->getTitle()) title->colorIndex = text;
}

void xlsChartStyle::applyLegendStyle(xlsChartModel* chart) {
  if (chart == nullptr) return;
  chart->legend().colorIndex = textColor(chart, chart->styleNumber);
}
