#include "sheet/chart/draw/ChartTypeRenderers.h"

#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartRadarSeries.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/model/xlsChartModel.h"

std::unique_ptr<ChartSeriesRenderer> createTypedRenderer(ChartAxesPlot* plot, int16_t chartType, int32_t index) {
  switch (chartType) {
    case xlsChartModel::kLine:
      return std::make_unique<ChartLineSeries>(plot, index);
    case xlsChartModel::kArea:
      return std::make_unique<ChartAreaSeries>(plot, index);
    case xlsChartModel::kStepArea:
      return std::make_unique<ChartStepAreaSeries>(plot, index);
    case xlsChartModel::kScatter:
      return std::make_unique<ChartScatterSeries>(plot, index);
    case xlsChartModel::kBubble:
      return std::make_unique<ChartBubbleSeries>(plot, index);
    case xlsChartModel::kRadar:
      return std::make_unique<ChartRadarSeries>(plot, index);
    default:
      return nullptr;
  }
}

std::unique_ptr<ChartSeriesRenderer> ChartLinePlot::createSeriesRenderer(xlsChartSeries*, int32_t index) {
  return std::make_unique<ChartLineSeries>(this, index);
}
