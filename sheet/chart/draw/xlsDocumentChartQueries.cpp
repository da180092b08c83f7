/*
 * Answers questions about a chart (type, titles, counts, labels, source cells, line visibility)
 * and applies a few edits to it: label number formats, axis settings and area fills. The functions
 * keep no state of their own; each starts from the xlsChartModel it is given and mostly goes
 * through its plot, with a neutral answer such as 0 or an empty string where there is no plot. The
 * edits change the model in place and then mark it dirty. The fill functions at the end share one
 * pair of converters, so that capturing and swapping work on the same record form.
 */
#include "sheet/chart/draw/xlsDocumentChartQueries.h"

#include <cstring>
#include <vector>

#include "sheet/chart/draw/ChartAxisLabels.h"
#include "sheet/chart/model/ChartAxisScale.h"

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartLegend.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/values/xlsNumFormat.h"
#include "common/text/KrUtf8.h"
#include "sheet/values/xlsTextBuffer.h"

namespace doc_chart {

namespace {

// The model's kind is the index into the table, so its order must follow the model's numbering:
// kind 4 gives 1, kind 6 gives 2. A kind outside 0 to 12 gives -1.
int32_t hostTypeOf(int32_t kind) {
  static const int32_t kCodes[13] = {0, 3, 5, 11, 1, 10, 2, 6, 4, 9, 7, 12, 8};
  return kind >= 0 && kind <= 12 ? kCodes[kind] : -1;
}

std::string axisTitle(const xlsChartAxis* axis) {
  const xlsChartTitle* t = axis != nullptr ? axis->getTitle() : nullptr;
  return t != nullptr ? t->getText() : std::string();
}

const xlsChartSeries* firstLabelled(const xlsChart* plot) {
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
    if (plot->getSeries(i)->dataLabel) return plot->getSeries(i);
  return nullptr;
}

}  // namespace

// The result is 1 even without a plot, and then no output is written. Each output pointer may be
// null.
int32_t typeInfo(const xlsChartModel& chart, int32_t* hostType, uint8_t* direction, int32_t* grouping) {
  const xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return 1;
  if (hostType != nullptr) *hostType = hostTypeOf(chart.getChartType());
  if (direction != nullptr) *direction = plot->is3D;
  if (grouping != nullptr) {
    // Percent is tested before stacked because a percent chart can carry both flags. With none of
    // the three flags set the grouping keeps the caller's value, so the caller should initialise
    // it.
    if (plot->percent != 0) {
      *grouping = 2;
    } else if (plot->stacked != 0) {
      *grouping = 1;
    } else if (plot->clustered != 0) {
      *grouping = 0;
    }
  }
  return 1;
}

// -1 means there is no chart, while 0 means a hidden legend or a position outside the five listed.
int32_t legendPosition(const xlsChartModel* chart) {
  if (chart == nullptr) return -1;
  const xlsChartLegend& legend = chart->legend();
  if (!legend.isVisible()) return 0;
  switch (legend.position) {
    case xlsChartLegend::kBottom: return 4;
    case xlsChartLegend::kCorner: return 5;
    case xlsChartLegend::kTop: return 2;
    case xlsChartLegend::kRight: return 3;
    case xlsChartLegend::kLeft: return 1;
    default: return 0;
  }
}

std::string title(const xlsChartModel& chart) {
  const xlsChartTitle* t = chart.getTitle();
  return t != nullptr ? t->getText() : std::string();
}

// A title object with empty text counts as not shown.
int32_t titleShown(const xlsChartModel& chart) { return chart.hasTitle() && !title(chart).empty() ? 1 : 0; }

std::string categoryAxisTitle(const xlsChartModel& chart) {
  return chart.getPlot() != nullptr ? axisTitle(chart.getPlot()->getCategoryAxis()) : std::string();
}

std::string valueAxisTitle(const xlsChartModel& chart) {
  return chart.getPlot() != nullptr ? axisTitle(chart.getPlot()->getValueAxis(0)) : std::string();
}

int32_t seriesCount(const xlsChartModel& chart) { return chart.getPlot() != nullptr ? chart.getPlot()->getSeriesCount() : 0; }

// The last series decides the count, not the longest one: series of 5 and 3 points, in that order,
// give 3.
int32_t categoryCount(const xlsChartModel& chart) {
  const xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return 0;
  const int32_t n = plot->getSeriesCount();
  return n > 0 ? plot->getSeries(n - 1)->getPointCount() : 0;
}

std::string seriesName(const xlsChartModel& chart, int32_t index) {
  const xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return std::string();
  if (index < 0 || index >= plot->getSeriesCount()) return std::string();
  return plot->getSeries(index)->displayName();
}

// The chart is not const here because the ranges are brought up to date before the label texts are
// built. An index past the end gives an empty string.
std::string categoryLabel(xlsChartModel& chart, int32_t index) {
  xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return std::string();
  if (index < 0) return std::string();
  // Scatter labels come from the first series' own points and bypass the category axis; an index
  // without a point gives an empty string.
  if (chart.getChartType() == xlsChartModel::kScatter) {
    const xlsChartSeries* first = plot->getSeriesCount() > 0 ? plot->getSeries(0) : nullptr;
    if (first == nullptr || index >= first->getPointCount()) return std::string();
    const xlsChartDataPoint* p = first->findPoint(index);
    return p != nullptr ? p->category : std::string();
  }
  plot->updateRanges();
  const std::vector<std::string> texts = ChartCategoryLabelTexts(&chart, 0, plot->getCategoryAxis());
  return index < static_cast<int32_t>(texts.size()) ? texts[static_cast<size_t>(index)] : std::string();
}

// Finds the cell behind one value of a series. True means the place was worked out from the
// series' value reference; false means it is the default grid place. Both outputs are written
// either way and must not be null. The category is not checked against the length of the range.
bool dataCell(const xlsChartModel& chart, int32_t series, int32_t category, int32_t* row, int32_t* col) {
  const xlsChart* plot = chart.getPlot();
  const xlsChartSeries* s =
      plot != nullptr && series >= 0 && series < plot->getSeriesCount() ? plot->getSeries(series) : nullptr;
  xlsRangeRef r;
  if (s != nullptr && !s->valueRef.empty()) {
    // The last '!' ends the sheet name, so a '!' inside the name itself does not cut the reference
    // short.
    const size_t bang = s->valueRef.rfind('!');
    const size_t at = bang == std::string::npos ? 0 : bang + 1;
    if (readA1Reference(s->valueRef.c_str() + at, s->valueRef.size() - at, &r) != 0 && r.row1 >= 0 && r.col1 >= 0) {
      // A range one row high and several columns wide runs along the row; anything else, a single
      // cell included, is followed downwards. With row1 = row2 = 4, col1 = 1 and col2 = 5,
      // category 2 is row 4, column 3.
      const bool alongRow = r.isArea && r.row1 == r.row2 && r.col2 > r.col1;
      *row = alongRow ? r.row1 : r.row1 + category;
      *col = alongRow ? r.col1 + category : r.col1;
      return true;
    }
  }
  *row = category + 1;
  *col = series + 1;
  return false;
}

// Gives the text as displayed, number format applied, in UTF-8. A null sheet, a negative position
// or a cell without formatted text gives an empty string.
std::string sheetCellText(xlsSheet* sheet, int32_t row, int32_t col) {
  xlsFormattedText formatted;
  if (sheet == nullptr || row < 0 || col < 0 || sheet->getFormattedText(row, col, &formatted) == 0) return std::string();
  xlsTextBuffer shown;
  formatted.toDisplayText(&shown);
  std::string out;
  KrAppendUtf16AsUtf8(&out, shown.units(), static_cast<size_t>(shown.getLength()));
  return out;
}

int32_t seriesLineShown(const xlsChartModel& chart, int32_t index) {
  const xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return 0;
  if (index < 0 || index >= plot->getSeriesCount()) return 0;
  return plot->getSeries(index)->area.line.style != kChartNoLine ? 1 : 0;
}

int32_t plotLineShown(const xlsChartModel& chart) {
  return chart.getPlot() != nullptr && chart.getPlot()->plotArea.line.style != kChartNoLine ? 1 : 0;
}

int32_t dataTableFlag(const xlsChartModel& chart) { return chart.getPlot() != nullptr ? chart.getPlot()->types.dataTable : 0; }

// Returns 1 when at least one label was given the format, 0 when nothing was done. The position
// serves the comparison below and is not written to the labels.
int32_t applyNumberFormat(xlsChartModel& chart, int32_t position, bool force, int32_t decimals,
                          int32_t negativeStyle) {
  xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return 0;
  const std::string format = SheetChartLabelNumberFormat(decimals, negativeStyle);
  if (!force) {
    // Without force, the first labelled series stands for the whole chart: when it already has
    // this position and an unlinked, equal format, the other series are not looked at. A stored
    // placement of 0 is replaced by the effective one before comparing.
    if (const xlsChartSeries* first = firstLabelled(plot)) {
      const xlsChartDataLabel& label = *first->dataLabel;
      int32_t present = label.placement;
      if (present == 0) present = label.getPlacement();
      if (present == position && label.linked == 0 && label.formatCode == format) return 0;
    }
  }
  bool changed = false;
  auto give = [&](xlsChartDataLabel* label) {
    label->formatCode = format;
    label->linked = 0;
    changed = true;
  };
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    // A series without a label of its own is passed over together with its points.
    if (!s->dataLabel) continue;
    give(s->dataLabel.get());
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (xlsChartDataPoint* point = s->findPoint(k))
        if (point->dataLabel) give(point->dataLabel.get());
  }
  if (changed) chart.markDirty();
  return changed ? 1 : 0;
}

// Reads a packed record with one slot per axis: 0 horizontal, 1 vertical, 2 depth. No length is
// passed, so the caller must supply at least 100 bytes, the last display unit ending at byte 99.
// Numbers in it may be unaligned, hence the memcpy calls.
int32_t applyAxesInfo(xlsChartModel& chart, const uint8_t* p) {
  if (p == nullptr) return 0;
  xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return 0;
  const int16_t hostType = static_cast<int16_t>(p[2] | (p[3] << 8));
  // For host type 1 the first two slots trade axes: slot 0 addresses the value axis and slot 1 the
  // category axis.
  const bool swapped = hostType == 1;
  static const int16_t kAngles[5] = {90, 45, 0, 135, 180};
  for (int32_t k = 0; k < 3; ++k) {
    // A slot whose byte is not 1 leaves its axis untouched.
    if (p[4 + k] != 1) continue;
    xlsChartAxis* axis = nullptr;
    switch (k) {
      case 0: axis = swapped ? plot->getValueAxis(0) : plot->getCategoryAxis(); break;
      case 1: axis = swapped ? plot->getCategoryAxis() : plot->getValueAxis(0); break;
      default: axis = plot->getSeriesAxis(); break;
    }
    if (axis == nullptr) continue;
    const uint8_t flags = p[9 + k];
    // The axis line.
    if ((flags & 1) == 0) {
      axis->line.style = kChartNoLine;
    } else if (axis->line.style == kChartNoLine) {
      // A line that already has a style keeps it; the default is given just where there was none.
      // Tick marks and labels below follow the same rule.
      axis->line.style = 0;
    }
    // The major tick marks.
    if ((flags & 2) == 0) {
      axis->majorTick.kind = 0;
    } else if (axis->majorTick.kind == 0) {
      axis->majorTick.kind = 3;
    }
    // The title: an empty one made (upright along the value axis), or gone.
    if ((flags & 4) == 0) {
      axis->removeTitle();
    } else if (axis->getTitle() == nullptr) {
      if (xlsChartTitle* t = axis->addTitle(false)) {
        // The rotation goes by slot, so with swapped axes it is the category axis title that
        // stands upright.
        if (k == 1) t->rotation = 90;
      }
    }
    axis->majorGridlines.visible = (flags & 8) != 0;
    // The labels: shown next to the axis, or none.
    if ((flags & 16) == 0) {
      axis->tickLabelPos = 0;
    } else if (axis->tickLabelPos == 0) {
      axis->tickLabelPos = 3;
    }
    int32_t code = 0;
    std::memcpy(&code, p + 16 + 4 * k, 4);
    // Code 1 turns the labels to 45 and ends automatic rotation; a code outside 0 to 4 leaves both
    // settings alone.
    if (code >= 0 && code <= 4) {
      axis->labelRotation = kAngles[code];
      axis->autoRotation = 0;
    }
    const uint8_t scale = p[36 + k];
    xlsChartValueScale* value = axis->valueScale();
    // Bit 1 says that scale settings are given; an axis without a value scale skips them.
    if ((scale & 1) != 0 && value != nullptr) {
      if ((scale & 2) != 0) {
        value->autoFlags = 15;
        value->logarithmic = 1;
      } else {
        value->logarithmic = 0;
      }
      double base = 10.0;
      std::memcpy(&base, p + 48 + 8 * k, 8);
      // The record's base counts for a logarithmic scale alone; a linear one goes back to 10.
      value->setLogBase(value->logarithmic != 0 ? base : 10.0);
      int32_t unit = 0;
      std::memcpy(&unit, p + 88 + 4 * k, 4);
      value->setDisplayUnit(unit);
      if ((scale & 4) == 0) {
        axis->removeUnitsLabel();
      } else if (axis->getUnitsLabel() == nullptr) {
        axis->addTitle(true);
      }
      // Called after the scale's fields are all set, so that it sees the finished state.
      value->scaleChanged();
    }
    axis->notifyChanged();
  }
  chart.markDirty();
  return 1;
}

namespace {

// The automatic byte is stored unsigned in the record and cast back to signed in applyFill, so -1
// travels as 255 and returns as -1.
AreaFill fillOf(const xlsFillFormat& f) {
  AreaFill a;
  a.visible = static_cast<uint8_t>(f.automatic);
  a.pattern = f.pattern;
  a.fore = f.foreColor;
  a.back = f.backColor;
  a.word1 = f.param1;
  a.word2 = f.param2;
  a.last = f.styleIndex;
  return a;
}

void applyFill(xlsFillFormat* f, const AreaFill& a) {
  f->set(a.pattern, a.fore, a.back, static_cast<int8_t>(a.visible));
  f->param1 = a.word1;
  f->param2 = a.word2;
}

}  // namespace

// An area the chart lacks leaves its part of the record as it was.
void getAreaFormats(const xlsChartModel& chart, AreaFormats* out) {
  if (out == nullptr) return;
  if (const xlsChartText* area = chart.getChartAreaText()) out->chartArea = fillOf(area->area.fill);
  if (chart.getPlot() != nullptr) out->plotArea = fillOf(chart.getPlot()->plotArea.fill);
}

// The present fills are captured before being overwritten and then handed back in the record, so
// one record can serve for both undo and redo.
void swapAreaFormats(xlsChartModel& chart, AreaFormats* record) {
  if (record == nullptr) return;
  AreaFormats present;
  getAreaFormats(chart, &present);
  if (xlsChartText* area = chart.getChartAreaText()) applyFill(&area->area.fill, record->chartArea);
  if (chart.getPlot() != nullptr) applyFill(&chart.getPlot()->plotArea.fill, record->plotArea);
  *record = present;
  chart.markDirty();
}

// The series fills are stored in series order, one entry each, after the old list is emptied;
// without a plot the list stays empty.
void captureStyleUndo(const xlsChartModel& chart, StyleUndo* out) {
  if (out == nullptr) return;
  out->style = static_cast<int16_t>(chart.styleNumber);
  getAreaFormats(chart, &out->areas);
  out->seriesFills.clear();
  const xlsChart* plot = chart.getPlot();
  if (plot == nullptr) return;
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) out->seriesFills.push_back(fillOf(plot->getSeries(i)->area.fill));
}

}  // namespace doc_chart
