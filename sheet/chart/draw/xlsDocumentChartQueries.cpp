#include "sheet/chart/draw/xlsDocumentChartQueries.h"

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartLegend.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/objects/xlsChartCommands.h"

namespace doc_chart {

namespace {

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

int32_t typeInfo(const xlsChartModel& chart, int32_t* hostType, uint8_t* direction, int32_t* grouping) {
  const xlsChart* plot = chart.getPlot();
  if (hostType != nullptr) *hostType = hostTypeOf(chart.getChartType());
  if (direction != nullptr) *direction = plot->is3D;
  if (grouping != nullptr) {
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

int32_t titleShown(const xlsChartModel& chart) { return chart.hasTitle() && !title(chart).empty() ? 1 : 0; }

std::string categoryAxisTitle(const xlsChartModel& chart) { return axisTitle(chart.getPlot()->getCategoryAxis()); }

std::string valueAxisTitle(const xlsChartModel& chart) { return axisTitle(chart.getPlot()->getValueAxis(0)); }

int32_t seriesCount(const xlsChartModel& chart) { return chart.getPlot()->getSeriesCount(); }

int32_t categoryCount(const xlsChartModel& chart) {
  const xlsChart* plot = chart.getPlot();
  const int32_t n = plot->getSeriesCount();
  return n > 0 ? plot->getSeries(n - 1)->getPointCount() : 0;
}

std::string seriesName(const xlsChartModel& chart, int32_t index) {
  const xlsChart* plot = chart.getPlot();
  if (index < 0 || index >= plot->getSeriesCount()) return std::string();
  return plot->getSeries(index)->displayName();
}

int32_t seriesLineShown(const xlsChartModel& chart, int32_t index) {
  const xlsChart* plot = chart.getPlot();
  if (index < 0 || index >= plot->getSeriesCount()) return 0;
  return plot->getSeries(index)->area.line.style != kChartNoLine ? 1 : 0;
}

int32_t plotLineShown(const xlsChartModel& chart) { return chart.getPlot()->plotArea.line.style != kChartNoLine ? 1 : 0; }

int32_t dataTableFlag(const xlsChartModel& chart) { return chart.getPlot()->types.dataTable; }

int32_t applyNumberFormat(xlsChartModel& chart, int32_t position, bool force, int32_t decimals,
                          int32_t negativeStyle) {
  xlsChart* plot = chart.getPlot();
  const std::string format = SheetChartLabelNumberFormat(decimals, negativeStyle);
  if (!force) {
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
    if (!s->dataLabel) continue;
    give(s->dataLabel.get());
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (xlsChartDataPoint* point = s->findPoint(k))
        if (point->dataLabel) give(point->dataLabel.get());
  }
  if (changed) chart.markDirty();
  return changed ? 1 : 0;
}

}  // namespace doc_chart
