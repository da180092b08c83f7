/*
 * Carries chart settings between an editor's flat record, the chart model and a data sheet.
 * Settings reach the chart either all at once for a new chart or group by group as a mask asks,
 * and both ways run through the same type, series and title helpers. The type is applied first,
 * because the style, the title directions and the per-series look depend on it. The other
 * direction reads a chart back into a record, which can be written to a sheet whose cells the
 * series then reference. Values travel as one flat list, series after series, and an empty text
 * marks a gap.
 */
#include "sheet/chart/reader/ChartSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/text/KrString.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Legend position codes (0 bottom, 1 top right, 2 top, 3 right, 4 left)
// as the chart keeps them (0 bottom, 1 left, 2 right, 3 top, 4 top right).
int16_t modelPosition(int32_t position) {
  // Code 3 (right) becomes 2 and code 1 (top right) becomes 4. Anything outside 0 to 4 gives -1,
  // which setLegendPosition takes as "keep the position there is".
  static const int16_t kModel[] = {0, 4, 3, 2, 1};
  return position >= 0 && position <= 4 ? kModel[position] : -1;
}

// The legend position of an editor legend code 1 to 5, else -1.
int32_t positionOfCode(int32_t code) {
  // Code 1 is left, 2 top, 3 right, 4 bottom and 5 top right. The result is still a position code
  // and has to pass through modelPosition before it is stored. Code 0 (no legend) gives -1 like
  // any unknown code, so callers that hide the legend test for it first.
  static const int32_t kPositions[] = {4, 2, 3, 0, 1};
  return code >= 1 && code <= 5 ? kPositions[code - 1] : -1;
}

void clearStacking(xlsChart* plot) {
  plot->stacked = 0;
  plot->percent = 0;
}

// Accepts a null title and does nothing then. Empty text blanks the title but leaves the object in
// place.
void setTitle(xlsChartTitle* title, const std::string& text, int16_t rotation) {
  if (title == nullptr) return;
  if (text.empty()) {
    title->setText(std::string());
  } else {
    title->setText(text);
  }
  title->rotation = rotation;
  // A rotation of 0 is stored as automatic, any other angle as a fixed one: 90 gives rotation 90
  // with autoRotation 0.
  title->autoRotation = rotation == 0 ? 1 : 0;
}

// The 3-D view of a new 3-D chart, with its series axis: the view the
// file gave (turned, tilted, deepened) gives way to the standard one.
void reset3D(xlsChart* plot, bool seriesAxis) {
  plot->is3D = 1;
  plot->elevation = 15;
  plot->perspective = 30;
  plot->gapDepth = 150;
  plot->types.rotX = 15;
  plot->types.rotY = 20;
  plot->types.perspective = 30;
  // The standard view is seen in perspective.
  plot->types.rightAngleAxes = 0;
  plot->types.depthPercent = 100;
  plot->types.heightPercent = 100;
  // An existing series axis is kept as it is; only a newly created one is reset.
  if (seriesAxis && plot->getSeriesAxis() == nullptr) plot->createSeriesAxis()->reset();
}

// Takes 1 as stacked and 2 as stacked to percent; every other value, such as the 3 of
// sampleRecord, means not stacked. The plot must have a category axis, but that axis may lack a
// category scale, in which case `between` is left out.
void applyStacking(xlsChart* plot, int16_t stacked, int8_t threeD) {
  if (stacked == 1 || stacked == 2) {
    plot->setGrouping(true, stacked == 2);
  } else {
    plot->setGrouping(false, false);
    plot->overlap = 0;
  }
  if (threeD) reset3D(plot, true);
  if (xlsChartCategoryScale* c = plot->getCategoryAxis()->categoryScale()) c->between = 1;
}

void setBetween(xlsChart* plot, uint8_t between) {
  if (xlsChartCategoryScale* c = plot->getCategoryAxis()->categoryScale()) c->between = between;
}

// Tells an empty text apart from a zero: "" clears `present`, so the caller can leave a gap, while
// "0" is a real value. Text that does not start with a number counts as present and reads as 0.
double valueOf(const std::string& text, bool* present) {
  *present = !text.empty();
  return *present ? std::strtod(text.c_str(), nullptr) : 0.0;
}

}  // namespace

// The result never exceeds the number of names, so setSeriesCount can index seriesNames without a
// check of its own: a record that says 5 series but holds 3 names gives 3. A negative count gives
// 0.
int32_t ChartSettings::usableSeries(const ChartSettingsRecord& s) {
  int32_t n = s.seriesCount < 0 ? 0 : s.seriesCount;
  // As many series as the record names and a chart can draw.
  if (n > static_cast<int32_t>(s.seriesNames.size())) n = static_cast<int32_t>(s.seriesNames.size());
  if (n > xlsChartModel::kMaxValidSeries) n = xlsChartModel::kMaxValidSeries;
  return n;
}

// The limit depends on the direction, since items run across columns when the series lie in rows
// and down rows otherwise. The number of points a chart can draw caps both. Unlike the series
// count, it is not cut to the number of item names, as names may be missing.
int32_t ChartSettings::usableItems(const ChartSettingsRecord& s) {
  int32_t n = s.itemCount;
  const int32_t limit = s.seriesInRows ? kMaxItemsInRows : kMaxItemsInColumns;
  if (n > limit) n = limit;
  if (n > xlsChartModel::kMaxValidPoints) n = xlsChartModel::kMaxValidPoints;
  return n;
}

// Builds three series of three items. The values are listed series by series, so "Series 1" gets
// 4.3, 2.5 and 3.5, and "Series 2" starts at the fourth text, 2.4.
ChartSettingsRecord ChartSettings::sampleRecord(int16_t typeIndex) {
  ChartSettingsRecord r;
  r.typeIndex = typeIndex;
  r.seriesCount = 3;
  r.itemCount = 3;
  r.legendCode = 3;
  const bool stacks = typeIndex == ChartSettingsRecord::kColumn || typeIndex == ChartSettingsRecord::kBar ||
                      typeIndex == ChartSettingsRecord::kLine;
  // Only the column, bar and line cases of applyChartType read the stacking, so the 3 given to the
  // other types changes nothing there.
  r.stacking = stacks ? 0 : 3;
  static const char* const kValues[9] = {"4.3", "2.5", "3.5", "2.4", "4.4", "1.8", "2", "2", "3"};
  for (int i = 0; i < 3; ++i) {
    r.seriesNames.push_back("Series " + std::to_string(i + 1));
    r.itemNames.push_back("Category " + std::to_string(i + 1));
  }
  for (const char* v : kValues) r.values.emplace_back(v);
  return r;
}

// Code 0 only hides the legend and leaves its position stored. A code outside 0 to 5 shows the
// legend without moving it if it was already visible.
void ChartSettings::applyLegendPosition(xlsChartModel* chart, const ChartSettingsRecord& settings) {
  xlsChartLegend& legend = chart->legend();
  if (settings.legendCode == 0) {
    legend.visible = 0;
    return;
  }
  // Has to run before `visible` is set, because it is how a legend that was hidden is recognised.
  // Such a legend starts on the right, which stands if the code names no position.
  if (!legend.visible) legend.position = modelPosition(3);
  legend.visible = 1;
  // A place chosen in the editor replaces where the file had put the legend.
  legend.manual = 0;
  legend.autoPosition = 1;
  legend.positionGiven = 0;
  legend.overlay = 0;
  const int32_t position = positionOfCode(settings.legendCode);
  if (position >= 0) {
    legend.position = modelPosition(position);
    // Left, right and top right stack the entries; top and bottom lay them in a row.
    legend.vertical = position == 2 || position == 0 ? 0 : 1;
  }
}

// Moves the legend without showing or hiding it. Codes without a position, 0 among them, put it on
// the right.
void ChartSettings::placeLegendByCode(xlsChartModel* chart, int32_t code) {
  const int32_t position = positionOfCode(code);
  const int16_t p = modelPosition(position >= 0 ? position : 3);
  if (p >= 0) chart->legend().position = p;
}

// Takes a position code from 0 to 4, not an editor legend code: callers convert with
// positionOfCode first. The legend always ends up visible; a position out of range leaves a
// visible legend where it was and a hidden one on the right.
void ChartSettings::setLegendPosition(xlsChartModel* chart, int32_t position) {
  xlsChartLegend& legend = chart->legend();
  if (!legend.visible) legend.position = modelPosition(3);
  legend.visible = 1;
  // A legend placed by the editor is plain: no box, its text in the
  // chart style's colour.
  legend.area.fill.setPattern(0);
  legend.area.line.setStyle(kChartNoLine);
  xlsChartStyle::applyLegendStyle(chart);
  const int16_t p = modelPosition(position);
  if (p >= 0) legend.position = p;
}

// Each case sets the model's type first and then the grouping, 3-D view and axis settings that go
// with it. A type index without a case keeps the chart's type, though the 3-D flag is still
// cleared. The look of the single series is left to applySeriesTypes, which callers run
// afterwards.
void ChartSettings::applyChartType(xlsChart* plot, int16_t typeIndex, int16_t stacked, int8_t threeD) {
  xlsChartModel* chart = plot->model();
  if (threeD == 0 && plot->getSeriesAxis() != nullptr) plot->releaseSeriesAxis();
  // Cleared for every type, so that no 3-D state survives a change of type; the cases that want it
  // set it again, directly or through reset3D.
  plot->is3D = 0;
  switch (typeIndex) {
    case ChartSettingsRecord::kColumn:
      chart->setChartType(xlsChartModel::kColumn);
      plot->is3D = threeD != 0 ? 1 : 0;
      applyStacking(plot, stacked, threeD);
      break;
    case ChartSettingsRecord::kBar:
      chart->setChartType(xlsChartModel::kBar);
      applyStacking(plot, stacked, threeD);
      break;
    case ChartSettingsRecord::kPie:
      chart->setChartType(xlsChartModel::kPie);
      clearStacking(plot);
      plot->clustered = 0;
      break;
    case ChartSettingsRecord::kLine:
      chart->setChartType(xlsChartModel::kLine);
      applyStacking(plot, stacked, threeD);
      break;
    case ChartSettingsRecord::kScatter:
      chart->setChartType(xlsChartModel::kScatter);
      plot->getCategoryAxis()->setScaleKind(1);
      for (int32_t i = 0; i < plot->getSeriesCount(); ++i) plot->getSeries(i)->marker.noLine = 0;
      break;
    case ChartSettingsRecord::kArea:
      chart->setChartType(xlsChartModel::kArea);
      plot->is3D = threeD != 0 ? 1 : 0;
      // The opposite of what applyStacking sets for columns, bars and lines, so a change between
      // area and those types flips the flag each way.
      setBetween(plot, 0);
      if (threeD) {
        reset3D(plot, false);
        // A 3-D area chart ends without a series axis, even when the type before it had one, while
        // 3-D columns, bars and lines get one from reset3D.
        plot->releaseSeriesAxis();
      }
      break;
    case ChartSettingsRecord::kDoughnut:
      chart->setChartType(xlsChartModel::kDoughnut);
      clearStacking(plot);
      break;
    case ChartSettingsRecord::kRadar:
      chart->setChartType(xlsChartModel::kRadar);
      setBetween(plot, 1);
      clearStacking(plot);
      break;
    case ChartSettingsRecord::kSurface:
      chart->setChartType(xlsChartModel::kSurface);
      // Runs whatever `threeD` says, so a surface is always 3-D and has a series axis. With
      // `threeD` 0 the old axis was released above and a fresh one is made here.
      reset3D(plot, true);
      plot->overlap = -100;
      setBetween(plot, 0);
      break;
    case ChartSettingsRecord::kBubble:
      chart->setChartType(xlsChartModel::kBubble);
      plot->getCategoryAxis()->setScaleKind(1);
      clearStacking(plot);
      break;
    case ChartSettingsRecord::kCombination:
      chart->setChartType(xlsChartModel::kCombination);
      clearStacking(plot);
      break;
    default:
      break;
  }
  chart->markDirty();
}

void ChartSettings::setCategoryAxisTitle(xlsChart* plot, const std::string& text) {
  xlsChartAxis* axis = plot->getCategoryAxis();
  // No text for an axis without a title: it stays without one.
  if (text.empty() && axis->getTitle() == nullptr) return;
  // The angle follows the direction the axis has now, so a change of chart type must be applied
  // before the title is set.
  setTitle(axis->addTitle(false), text, axis->isVertical() ? 90 : 0);
}

void ChartSettings::setValueAxisTitle(xlsChart* plot, const std::string& text) {
  xlsChartAxis* axis = plot->getValueAxis(0);
  if (text.empty() && axis->getTitle() == nullptr) return;
  setTitle(axis->addTitle(false), text, axis->isVertical() ? 90 : 0);
}

// Brings the series and axis titles in line with the type the model holds, so it must run after
// applyChartType, and after series are added if they are to get the same look. In a combination
// chart each series keeps its own stored type.
void ChartSettings::applySeriesTypes(xlsChart* plot) {
  const int16_t type = plot->model()->getChartType();
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    // The series of a chart of one type follow the chart's type.
    if (type != xlsChartModel::kCombination) s->storeChartType(-1);
    if (type == xlsChartModel::kScatter) {
      // A scatter chart chosen in the editor marks its points only: no
      // line joins them, and its markers are unedged.
      s->options.smooth = 0;
      s->autoLine = 1;
      s->marker.noLine = 1;
      s->marker.noFill = 0;
    }
    if (type == xlsChartModel::kRadar) {
      // Straight lines between the spokes, the markers edged and filled.
      s->options.smooth = 0;
      s->marker.noLine = 0;
      s->marker.noFill = 0;
    }
    if (type == xlsChartModel::kLine || type == xlsChartModel::kCombination) s->marker.noLine = 0;
    // A line chart shows the series' line even where the file had none.
    if (type == xlsChartModel::kLine && s->area.line.style == kChartNoLine) s->area.line.setStyle(1);
  }
  // Marker-only scatter points.
  if (type == xlsChartModel::kScatter) plot->types.scatterStyle = 3;
  // Vertical axes carry turned titles.
  const bool bar = type == xlsChartModel::kBar;
  // Sets both titles for the new type over any angle given before: in a bar chart the category
  // title is turned by 90 and the value title lies flat, in all others the reverse. The comma
  // keeps both assignments under the one `if`.
  if (xlsChartTitle* t = plot->getCategoryAxis()->getTitle()) t->rotation = bar ? 90 : 0, t->autoRotation = bar ? 0 : 1;
  if (xlsChartTitle* t = plot->getValueAxis(0)->getTitle()) t->rotation = bar ? 0 : 90, t->autoRotation = bar ? 1 : 0;
}

// Makes the series match the record in number, names, categories and values. Series are added or
// removed at the end, so the ones before keep their formatting. Every reference is cleared, so a
// later refresh from sheet cells has no range to overwrite these data with.
void ChartSettings::setSeriesCount(xlsChart* plot, const ChartSettingsRecord& settings) {
  const int32_t series = usableSeries(settings);
  const int32_t items = usableItems(settings);
  while (plot->getSeriesCount() < series) {
    // A refused addition ends the loop instead of repeating forever; the loop below then stops at
    // the series that exist.
    if (plot->addSeries(-1) == nullptr) break;
  }
  // A record of fewer series takes the last ones away (a record of none
  // leaves the chart as it is).
  while (series > 0 && plot->getSeriesCount() > series) {
    if (!plot->removeSeries(plot->getSeries(plot->getSeriesCount() - 1))) break;
  }
  const size_t names = settings.itemNames.size();
  for (int32_t i = 0; i < series && i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    s->setName(settings.seriesNames[static_cast<size_t>(i)]);
    // The data are the record's: no sheet range stands behind them.
    s->nameRef.clear();
    s->categoryRef.clear();
    s->valueRef.clear();
    // The loop below skips items without a name or a value and so would not overwrite an old
    // point's content. Going through a count of zero first makes the points start over.
    s->setPointCount(0);
    s->setPointCount(items);
    for (int32_t k = 0; k < items; ++k) {
      if (static_cast<size_t>(k) < names) s->setCategory(k, settings.itemNames[static_cast<size_t>(k)]);
      // The step from one series to the next is the record's full itemCount, not the limited
      // `items`, so items cut off at the end do not shift the following series. With an itemCount
      // of 3, item 2 of series 1 is at index 5. A list that ends early leaves the remaining points
      // without values.
      const size_t at = static_cast<size_t>(i) * settings.itemCount + static_cast<size_t>(k);
      if (at >= settings.values.size()) continue;
      bool present = false;
      const double v = valueOf(settings.values[at], &present);
      if (present) s->setValue(k, v);
    }
  }
  if (plot->getCategoryAxis()->categoryScale() != nullptr) plot->getCategoryAxis()->getScale()->scaleChanged();
  plot->model()->markDirty();
}

// The order matters: the style is set on the new type, and the series are brought to their final
// number before applySeriesTypes gives them their look. Empty titles in the record leave the
// chart's titles alone. Listeners are not told here; applyNew does that once at the end.
void ChartSettings::applyAll(xlsChart* plot, const ChartSettingsRecord& settings, int32_t flags) {
  (void)flags;
  xlsChartModel* chart = plot->model();
  plot->plotArea.fill.set(1, 1, 4, 0);
  applyChartType(plot, settings.typeIndex, settings.stacking, settings.threeD != 0 ? 1 : 0);
  // The chart's style is set again on the new type (its plot area, axes,
  // walls and chart area), unless a series axis or a data table is there.
  if (plot->getSeriesAxis() == nullptr && plot->types.dataTable == 0)
    xlsChartStyle::setChartStyle(chart, chart->styleNumber, false);
  if (!settings.title.empty()) {
    chart->getTitle()->setText(settings.title);
    chart->showTitle = 1;
  }
  const bool bar = settings.typeIndex == ChartSettingsRecord::kBar;
  if (!settings.axisTitleX.empty()) setTitle(plot->getCategoryAxis()->addTitle(false), settings.axisTitleX, bar ? 90 : 0);
  if (!settings.axisTitleY.empty()) setTitle(plot->getValueAxis(0)->addTitle(false), settings.axisTitleY, bar ? 0 : 90);
  setSeriesCount(plot, settings);
  applySeriesTypes(plot);
}

// Applies the whole record whatever its mask says. Legend code 0 leaves the legend as the chart
// has it, unlike in applyLegendPosition, where it hides the legend.
void ChartSettings::applyNew(xlsChartModel* chart, const ChartSettingsRecord& settings, int32_t flags) {
  if (chart == nullptr) return;
  xlsChart* plot = chart->getPlot();
  // A new chart starts from the plain treatment of its style's chart area.
  xlsChartStyle::applyChartAreaStyle(chart, true, false);
  applyAll(plot, settings, flags);
  const int32_t position = positionOfCode(settings.legendCode);
  // Left, right and top right stack the entries; top and bottom lay them in a row.
  if (position >= 0) chart->legend().vertical = position == 2 || position == 0 ? 0 : 1;
  // Asked only after applyAll, since the answer depends on the new type: a chart that colours by
  // point varies its colours only when it has no axes.
  if (chart->colorsByPoint()) plot->varyColors = chart->hasAxes() ? 0 : 1;
  if (position >= 0) setLegendPosition(chart, position);
  chart->markDirty();
  chart->notifyListeners();
}

// Touches only the groups named in the mask, then marks the chart changed and notifies listeners
// once, even for an empty mask. A null chart or record is ignored.
void ChartSettings::applyChanges(xlsChartModel* chart, const ChartSettingsRecord* settings) {
  if (chart == nullptr || settings == nullptr) return;
  xlsChart* plot = chart->getPlot();
  const uint16_t mask = settings->mask;
  if (mask & ChartSettingsRecord::kLegend) applyLegendPosition(chart, *settings);
  if (mask & ChartSettingsRecord::kTitle) {
    chart->getTitle()->setText(settings->title);
    // An empty title clears the text but leaves the show flag as it was.
    chart->showTitle = settings->title.empty() ? chart->showTitle : 1;
  }
  if (mask & ChartSettingsRecord::kType)
    applyChartType(plot, settings->typeIndex, settings->stacking, static_cast<int8_t>(settings->threeD & 0xFF));
  // A bar chart's horizontal axis is its value axis (the type as changed).
  const bool bar = chart->getChartType() == xlsChartModel::kBar;
  if (mask & ChartSettingsRecord::kAxisTitleX) {
    if (bar) {
      setValueAxisTitle(plot, settings->axisTitleX);
    } else {
      setCategoryAxisTitle(plot, settings->axisTitleX);
    }
  }
  if (mask & ChartSettingsRecord::kAxisTitleY) {
    if (bar) {
      setCategoryAxisTitle(plot, settings->axisTitleY);
    } else {
      setValueAxisTitle(plot, settings->axisTitleY);
    }
  }
  if (mask & ChartSettingsRecord::kType) {
    // Comes after the axis titles so that titles set just above also get the direction of the new
    // type.
    applySeriesTypes(plot);
    chart->markDirty();
    if (chart->colorsByPoint()) plot->varyColors = chart->hasAxes() ? 0 : 1;
  }
  // Either flag brings in the data; kDataNotDates also turns off the date treatment of the
  // category axis.
  if (mask & (ChartSettingsRecord::kData | ChartSettingsRecord::kDataNotDates)) {
    setSeriesCount(plot, *settings);
    if (mask & ChartSettingsRecord::kDataNotDates)
      if (xlsChartCategoryScale* c = plot->getCategoryAxis()->categoryScale()) c->dateAxis = 0;
  }
  chart->markDirty();
  chart->notifyListeners();
}

// ---- the chart-data sheet -----------------------------------------------------------

namespace {

// The first cell a reference text names ("Sheet1!$B$2:$B$5": row 1, column 1).
bool firstCellOf(const std::string& reference, int32_t* row, int32_t* col) {
  if (reference.empty()) return false;
  // Searches from the end because a quoted sheet name may itself contain '!'. The sheet name is
  // skipped without being compared, so the caller must already hold the sheet the reference means.
  const size_t bang = reference.rfind('!');
  const size_t at = bang == std::string::npos ? 0 : bang + 1;
  xlsRangeRef r;
  if (readA1Reference(reference.c_str() + at, reference.size() - at, &r) == 0) return false;
  *row = r.row1, *col = r.col1;
  return *row >= 0 && *col >= 0;
}

// 65001 is the Windows code page number of UTF-8.
KrString textOf(const std::string& utf8) { return KrString::fromCodePage(65001, utf8.c_str()); }

// Lets a list shorter than its count read as blanks. The result refers to the list's own element
// or to one shared empty string, so it must not be kept beyond the list's life or a change to it.
const std::string& entry(const std::vector<std::string>& list, size_t i) {
  static const std::string kNone;
  return i < list.size() ? list[i] : kNone;
}

double numberOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

// Works in one of two ways. When the series that have value references match the record in number
// and in longest point count, the cells they name are rewritten where they stand. Otherwise, or
// without a chart, the table is laid out from the top-left cell and existing cells outside it are
// removed. Three referenced series of up to 4 points take a 3 by 4 record in place, but a 3 by 5
// record causes a new layout.
void ChartSettings::writeDataSheet(xlsChartModel* chart, xlsSheet* sheet, const ChartSettingsRecord& settings) {
  if (sheet == nullptr) return;
  const int32_t series = settings.seriesCount > 0 ? settings.seriesCount : 0;
  const int32_t items = std::min<int32_t>(settings.itemCount, settings.seriesInRows ? kMaxItemsInRows : kMaxItemsInColumns);
  const bool inRows = settings.seriesInRows != 0;
  // The chart's series with cells behind them, and their longest count.
  std::vector<const xlsChartSeries*> sources;
  int32_t maxPoints = 0;
  const xlsChart* plot = chart != nullptr ? chart->getPlot() : nullptr;
  for (int32_t i = 0; plot != nullptr && i < plot->getSeriesCount(); ++i) {
    const xlsChartSeries* s = plot->getSeries(i);
    if (s->valueRef.empty()) continue;
    sources.push_back(s);
    maxPoints = std::max(maxPoints, s->getPointCount());
  }
  if (!sources.empty() && static_cast<int32_t>(sources.size()) == series && maxPoints == items) {
    bool categoriesWritten = false;
    for (size_t k = 0; k < sources.size(); ++k) {
      const xlsChartSeries* s = sources[k];
      int32_t r = 0, c = 0;
      if (firstCellOf(s->nameRef, &r, &c)) {
        xlsCellRecord* cell = sheet->getCell(r, c);
        if (cell == nullptr) continue;
        cell->setString(textOf(entry(settings.seriesNames, k)));
      }
      // The categories are written once, through the first series that has a usable category
      // reference.
      if (!categoriesWritten && firstCellOf(s->categoryRef, &r, &c)) {
        categoriesWritten = true;
        for (int32_t i = 0; i < items; ++i)
          if (xlsCellRecord* cell = inRows ? sheet->getCell(r, c + i) : sheet->getCell(r + i, c))
            cell->setString(textOf(entry(settings.itemNames, static_cast<size_t>(i))));
      }
      // Values in a hidden column keep what they hold; the series' name and the categories have
      // already been written by then.
      if (!firstCellOf(s->valueRef, &r, &c) || sheet->isColumnHidden(c)) continue;
      for (int32_t i = 0; i < items; ++i) {
        if (sheet->isRowHidden(i + 1)) continue;
        xlsCellRecord* cell = inRows ? sheet->getCell(r, c + i) : sheet->getCell(r + i, c);
        if (cell == nullptr) continue;
        const std::string& t = entry(settings.values, k * static_cast<size_t>(items) + static_cast<size_t>(i));
        if (t.empty()) {
          // A gap stays a gap here, while the new layout further down writes 0 for an empty text.
          cell->setEmpty();
        } else {
          cell->setNumber(numberOf(t));
        }
      }
    }
    return;
  }
  // Laid out anew.
  const int32_t rows = (inRows ? series : items) + 1;
  const int32_t cols = (inRows ? items : series) + 1;
  xlsRange used;
  sheet->getUsedRange(&used);
  if (used.row1 >= 0 && used.row2 >= used.row1) {
    for (int32_t r = used.row1; r <= used.row2; ++r)
      for (int32_t c = used.col1; c <= used.col2; ++c)
        if ((r >= rows || c >= cols) && sheet->getCell(r, c) != nullptr) sheet->removeCell(r, c);
  }
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      // The corner belongs to neither header and keeps whatever it holds.
      if (r == 0 && c == 0) continue;
      xlsCellRecord* cell = sheet->getOrCreateCell(r, c);
      if (cell == nullptr) continue;
      if (r == 0) {
        cell->setString(textOf(entry(inRows ? settings.itemNames : settings.seriesNames, static_cast<size_t>(c - 1))));
      } else if (c == 0) {
        cell->setString(textOf(entry(inRows ? settings.seriesNames : settings.itemNames, static_cast<size_t>(r - 1))));
      } else {
        // Turns the cell back into series and item. With series in columns and 4 items, cell C4
        // (row 3, column 2) is series 1, item 2, and takes values[6].
        const int32_t s = inRows ? r - 1 : c - 1, k = inRows ? c - 1 : r - 1;
        const std::string& t = entry(settings.values, static_cast<size_t>(s) * static_cast<size_t>(items) + static_cast<size_t>(k));
        cell->setNumber(t.empty() ? 0.0 : numberOf(t));
      }
    }
  }
}

// Reads the chart without changing it; a null chart gives a default record. Each series
// contributes exactly itemCount texts, empty ones for missing points, so that the position of a
// value can be computed from series and item alone.
ChartSettingsRecord ChartSettings::recordOfChart(const xlsChartModel* chart) {
  ChartSettingsRecord r;
  const xlsChart* plot = chart != nullptr ? chart->getPlot() : nullptr;
  if (plot == nullptr) return r;
  // One column is held back for the categories, which stand beside the series on a data sheet.
  const int32_t series = std::min(plot->getSeriesCount(), static_cast<int32_t>(xlsColumnCount()) - 1);
  int32_t items = 0;
  // The longest series sets the item count, and shorter ones are filled up with empty texts.
  for (int32_t i = 0; i < series; ++i) items = std::max(items, plot->getSeries(i)->getPointCount());
  items = std::min<int32_t>(items, std::min<int32_t>(kMaxItemsInColumns, 65535));
  r.seriesCount = static_cast<int16_t>(std::min(series, 32767));
  r.itemCount = static_cast<uint16_t>(items);
  // Category names come from the first series alone; points it lacks get an empty name.
  const xlsChartSeries* first = series > 0 ? plot->getSeries(0) : nullptr;
  for (int32_t k = 0; k < items; ++k) {
    const xlsChartDataPoint* p = first != nullptr ? first->findPoint(k) : nullptr;
    r.itemNames.push_back(p != nullptr ? p->category : std::string());
  }
  char text[64];
  for (int32_t i = 0; i < r.seriesCount; ++i) {
    const xlsChartSeries* s = plot->getSeries(i);
    r.seriesNames.push_back(s->hasName() ? s->displayName() : std::string());
    for (int32_t k = 0; k < items; ++k) {
      double v = 0;
      if (s->valueAt(k, &v)) {
        // The shortest text that reads back as the same value (8.2, not
        // 8.2000000000000011).
        for (int precision = 15; precision <= 17; ++precision) {
          // 8.2 passes at 15 digits, while 0.1 + 0.2 needs 17 and becomes 0.30000000000000004. 17
          // digits are enough for any finite double, so the last text stands without a further
          // test.
          std::snprintf(text, sizeof text, "%.*g", precision, v);
          if (std::strtod(text, nullptr) == v) break;
        }
        r.values.emplace_back(text);
      } else {
        r.values.emplace_back();
      }
    }
  }
  // The settings the editor shows: the kind (as the type list indexes it),
  // its grouping and 3-D flag, the titles (the horizontal axis first) and
  // the legend's code.
  switch (chart->getChartType()) {
    case xlsChartModel::kColumn: r.typeIndex = ChartSettingsRecord::kColumn; break;
    case xlsChartModel::kBar: r.typeIndex = ChartSettingsRecord::kBar; break;
    case xlsChartModel::kPie: r.typeIndex = ChartSettingsRecord::kPie; break;
    case xlsChartModel::kLine: r.typeIndex = ChartSettingsRecord::kLine; break;
    case xlsChartModel::kScatter: r.typeIndex = ChartSettingsRecord::kScatter; break;
    case xlsChartModel::kArea: r.typeIndex = ChartSettingsRecord::kArea; break;
    case xlsChartModel::kDoughnut: r.typeIndex = ChartSettingsRecord::kDoughnut; break;
    case xlsChartModel::kRadar: r.typeIndex = ChartSettingsRecord::kRadar; break;
    case xlsChartModel::kSurface: r.typeIndex = ChartSettingsRecord::kSurface; break;
    case xlsChartModel::kBubble: r.typeIndex = ChartSettingsRecord::kBubble; break;
    case xlsChartModel::kCombination: r.typeIndex = ChartSettingsRecord::kCombination; break;
    case xlsChartModel::kStepArea: r.typeIndex = ChartSettingsRecord::kStepArea; break;
    default: r.typeIndex = ChartSettingsRecord::kNone; break;
  }
  // Percent is asked first so that it wins over plain stacking; the numbers are the ones
  // applyStacking reads.
  r.stacking = plot->isPercentStacked() ? 2 : plot->isStacked() ? 1 : 0;
  r.threeD = plot->is3D != 0 ? 1 : 0;
  if (chart->hasTitle() && chart->getTitle() != nullptr) r.title = chart->getTitle()->getText();
  const bool bar = chart->getChartType() == xlsChartModel::kBar;
  const xlsChartTitle* category = plot->getCategoryAxis() != nullptr ? plot->getCategoryAxis()->getTitle() : nullptr;
  const xlsChartTitle* value = plot->getValueAxis(0) != nullptr ? plot->getValueAxis(0)->getTitle() : nullptr;
  const std::string categoryText = category != nullptr ? category->getText() : std::string();
  const std::string valueText = value != nullptr ? value->getText() : std::string();
  // The same exchange applyChanges makes for bar charts, so titles read here return to the same
  // axes when applied as changes.
  r.axisTitleX = bar ? valueText : categoryText;
  r.axisTitleY = bar ? categoryText : valueText;
  // The model's legend positions (0 to 4) as the editor's codes.
  static const int16_t kCodeOfModel[] = {4, 1, 3, 2, 5};
  const xlsChartLegend& legend = chart->legend();
  // The reverse of positionOfCode followed by modelPosition: model position 4 (top right) gives
  // code 5, which leads back to 4. An unknown position is reported as right, a hidden legend as 0.
  r.legendCode = legend.visible == 0 ? 0
                 : legend.position >= 0 && legend.position <= 4 ? kCodeOfModel[legend.position]
                                                                : 3;
  return r;
}

// Writes the chart's data to the sheet and points the series at the new cells. False, with nothing
// changed, without a chart, a sheet or any series. The references assume series in columns, and
// recordOfChart leaves seriesInRows at its default, so that default has to mean columns.
bool ChartSettings::fillDataSheet(xlsChartModel* chart, xlsSheet* sheet) {
  if (chart == nullptr || sheet == nullptr || chart->getPlot()->getSeriesCount() == 0) return false;
  const ChartSettingsRecord r = recordOfChart(chart);
  // Laid out anew: the chart's references do not name this sheet yet.
  xlsChart* plot = chart->getPlot();
  // With no value references left, writeDataSheet finds no cells to rewrite in place and must lay
  // the table out anew. The record was taken before this, so the data are not affected.
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) plot->getSeries(i)->valueRef.clear();
  writeDataSheet(chart, sheet, r);
  const int32_t items = r.itemCount;
  for (int32_t i = 0; i < r.seriesCount; ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    // Column 0 holds the categories and row 0 the names. With 4 items, series 1 gets its name from
    // C1, its categories from A2:A5 and its values from C2:C5.
    const int32_t col = i + 1;
    s->nameRef = ChartRangeReference(sheet, 0, col, 0, col);
    // Without items the range would end above its first row, so the reference stays empty.
    s->categoryRef = items > 0 ? ChartRangeReference(sheet, 1, 0, items, 0) : std::string();
    s->valueRef = items > 0 ? ChartRangeReference(sheet, 1, col, items, col) : std::string();
  }
  return true;
}
