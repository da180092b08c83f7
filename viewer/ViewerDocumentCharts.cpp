#include "viewer/ViewerDocumentCharts.h"

#include <memory>

#include "kwp/KwpChartFrame.h"
#include "sheet/chart/draw/xlsChartDrawing.h"

namespace {

void* createChart(const char* bytes, size_t size) {
  std::unique_ptr<xlsChartDrawing> chart = xlsChartDrawing::createFromRecords(bytes, size);
  return chart.release();
}

bool paintChart(void* chart, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  if (chart == nullptr || rect == nullptr) return false;
  return static_cast<xlsChartDrawing*>(chart)->paint(painter, *rect, dpi, zoom);
}

void releaseChart(void* chart) { delete static_cast<xlsChartDrawing*>(chart); }

const KwpChartHooks kHooks = {&createChart, &paintChart, &releaseChart};

}  // namespace

void ViewerInstallDocumentCharts() { KwpChartFrame::setChartHooks(&kHooks); }
