// Charts of documents and presentations: the chart part read into its
// record tree and built into the drawing's model.
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/reader/ChartTreeBuilder.h"

std::unique_ptr<xlsChartDrawing> xlsChartDrawing::createFromRecords(const char* bytes, size_t size,
                                                                  xlsPalette* palette) {
  return createFromRecords(bytes, size, palette, nullptr, false);
}

std::unique_ptr<xlsChartDrawing> xlsChartDrawing::createFromRecords(const char* bytes, size_t size,
                                                                  xlsPalette* palette, ChartSettingsRecord* chartData,
                                                                  bool fillRecord) {
  auto frame = std::make_unique<xlsChartDrawing>(palette);
  const bool ok = ChartTreeBuilder::buildFromXml(&frame->model_, bytes, size, chartData, fillRecord);
  if (!ok && frame->model_.getPlot()->getSeriesCount() == 0) return nullptr;
  frame->embedded = 1;
  return frame;
}
