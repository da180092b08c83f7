#include "sheet/chart/draw/xlsHostChartBook.h"

#include <mutex>
#include <string>

#include "common/KrString.h"
#include "graphics/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsHostCharts.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/ChartSettings.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsSheet.h"

namespace {

// The shared workbook, the charts bound to it and the next sheet index.
// Document pages may be painted off the engine thread: every use of the
// workbook holds the lock.
struct SharedBook {
  std::mutex lock;
  std::unique_ptr<xlsBook> book;
  int32_t charts = 0;
  int32_t bound = 0;
};
// Kept for the process's life: charts released during exit still find it.
SharedBook& shared() {
  static SharedBook* s = new SharedBook();
  return *s;
}

xlsBook* acquireBook() {
  SharedBook& s = shared();
  if (!s.book) {
    // A new workbook of one sheet, as a new document has.
    s.book = std::make_unique<xlsBook>(nullptr, false, false);
    s.book->reset(true);
    s.bound = 0;
  }
  ++s.charts;
  return s.book.get();
}

void releaseBook() {
  SharedBook& s = shared();
  if (s.charts > 0 && --s.charts == 0) {
    s.book.reset();
    s.bound = 0;
  }
}

// One more sheet for the chart, then the sheet at the bound index (which
// advances): -1 when the workbook is full.
int32_t bindSheet(xlsBook* book) {
  SharedBook& s = shared();
  if (book->getCount() >= kHostChartMaxSheets) return -1;
  xlsSheet* added = book->addSheet(-1);
  if (added == nullptr) return -1;
  for (int32_t i = 0; i < book->getCount(); ++i) {
    xlsSheet* sheet = book->getSheet(i);
    if (sheet != nullptr && sheet->getName().length() == 0)
      sheet->setName(KrString(("Sheet" + std::to_string(i + 1)).c_str()));
  }
  if (s.bound < 0 || s.bound >= book->getCount()) return -1;
  return s.bound++;
}

}  // namespace

xlsHostChart::xlsHostChart() = default;

xlsHostChart::~xlsHostChart() {
  drawing_.reset();
  const std::lock_guard<std::mutex> hold(shared().lock);
  releaseBook();
}

xlsSheet* xlsHostChart::dataSheet() const {
  xlsBook* book = sharedBook();
  return book != nullptr && sheet_ >= 0 && sheet_ < book->getCount() ? book->getSheet(sheet_) : nullptr;
}

xlsBook* xlsHostChart::sharedBook() { return shared().book.get(); }

int32_t xlsHostChart::boundSheet() { return shared().bound; }

xlsHostChart* LoadHostChart(const char* bytes, size_t size) {
  std::unique_ptr<xlsChartDrawing> drawing = xlsChartDrawing::createFromRecords(bytes, size);
  if (!drawing) return nullptr;
  xlsHostChart* chart = new xlsHostChart();
  const std::lock_guard<std::mutex> hold(shared().lock);
  xlsBook* book = acquireBook();
  chart->drawing_ = std::move(drawing);
  chart->sheet_ = bindSheet(book);
  if (xlsSheet* sheet = chart->dataSheet()) ChartSettings::fillDataSheet(chart->drawing_->model(), sheet);
  return chart;
}

xlsHostChart* CloneHostChart(const xlsHostChart* source, const char* bytes, size_t size) {
  if (source == nullptr) return nullptr;
  std::unique_ptr<xlsChartDrawing> drawing = xlsChartDrawing::createFromRecords(bytes, size);
  if (!drawing) return nullptr;
  xlsHostChart* chart = new xlsHostChart();
  const std::lock_guard<std::mutex> hold(shared().lock);
  xlsBook* book = acquireBook();
  chart->drawing_ = std::move(drawing);
  chart->sheet_ = bindSheet(book);
  xlsSheet* sheet = chart->dataSheet();
  if (sheet != nullptr) {
    // Bound to the new sheet, which then takes the source sheet's cells (the
    // data as the source has them now, edits included).
    ChartSettings::fillDataSheet(chart->drawing_->model(), sheet);
    if (const xlsSheet* from = source->dataSheet()) {
      // The copy keeps its own name: the series name it.
      const KrString name = sheet->getName();
      sheet->copyFrom(from, nullptr);
      sheet->setName(name);
      ChartRefreshSeries(chart->drawing_->model(), book);
    }
  }
  return chart;
}

void ReleaseHostChart(xlsHostChart* chart) { delete chart; }

void xlsHostChart::refreshSeries() {
  if (refresh_ == 0) return;
  const std::lock_guard<std::mutex> hold(shared().lock);
  xlsBook* book = sharedBook();
  if (refresh_ == 0 || book == nullptr || dataSheet() == nullptr) return;
  refresh_ = 0;
  ChartRefreshSeries(drawing_->model(), book);
  drawing_->model()->markDirty();
}

bool PaintHostChart(xlsHostChart* chart, KrPainter* painter, const KrRect& rect, int32_t dpi, int32_t zoom) {
  if (chart == nullptr || chart->drawing() == nullptr) return false;
  chart->refreshSeries();
  return chart->drawing()->paint(painter, rect, dpi, zoom);
}

bool DrawHostChart(xlsHostChart* chart, KrPainter* painter, const KrRect& rect, bool fullSize, int32_t screenWidth,
                   int32_t screenHeight, int32_t dpi, int32_t zoom) {
  if (chart == nullptr || chart->drawing() == nullptr || painter == nullptr) return false;
  if (rect.right == rect.left && rect.bottom == rect.top) return false;
  int32_t w = 0, h = 0, layoutW = 0, layoutH = 0;
  HostChartDrawSize(rect, fullSize, screenWidth, screenHeight, &w, &h, &layoutW, &layoutH);
  if (w <= 0 || h <= 0) return false;
  return PaintHostChart(chart, painter, KrRect(rect.left, rect.top, rect.left + layoutW, rect.top + layoutH), dpi,
                        zoom);
}

std::unique_ptr<KrDib> RenderHostChartImage(xlsHostChart* chart, const KrRect& rect) {
  if (chart == nullptr || chart->drawing() == nullptr) return nullptr;
  const int64_t w = static_cast<int64_t>(rect.right) - rect.left, h = static_cast<int64_t>(rect.bottom) - rect.top;
  const int32_t width = w < 1 ? 1 : w > 32767 ? 32768 : static_cast<int32_t>(w);
  const int32_t height = h < 1 ? 1 : h > 32767 ? 32768 : static_cast<int32_t>(h);
  // The image render refuses what the screen limit does not allow.
  chart->refreshSeries();
  return RenderChartImage(chart->drawing(), width, height, true);
}
