#include "viewer/ViewerDocumentCharts.h"

#include "kwp/KwpChartFrame.h"
#include "officex/package/OoxmlChartPart.h"
#include "sheet/chart/draw/xlsHostChartBook.h"

namespace {

// Each chart is bound to a sheet of the host charts' data workbook that its
// part's cached values fill.
void* createChart(const char* bytes, size_t size) { return LoadHostChart(bytes, size); }

bool paintChart(void* chart, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  if (chart == nullptr || rect == nullptr) return false;
  return PaintHostChart(static_cast<xlsHostChart*>(chart), painter, *rect, dpi, zoom);
}

void releaseChart(void* chart) { ReleaseHostChart(static_cast<xlsHostChart*>(chart)); }

const KwpChartHooks kHooks = {&createChart, &paintChart, &releaseChart};

}  // namespace

void ViewerInstallDocumentCharts() {
  KwpChartFrame::setChartHooks(&kHooks);
  // Chart parts of packages become pictures through the chart drawing.
  OoxmlChartPart::setRenderer(&RenderOoxmlChartPart);
}
