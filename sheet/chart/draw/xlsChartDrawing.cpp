#include "sheet/chart/draw/xlsChartDrawing.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/KrRect.h"
#include "common/KrUtf8.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/xlsA1Reference.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsNumFormat.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsSheetObj.h"
#include "sheet/xlsTextBuffer.h"
#include "sheet/SheetPainterSeam.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/XlsChartReader.h"

namespace {

// One cell of a source range: its number, or its shown text.
struct SourceCell {
  bool hidden = false;  // in a hidden row or column
  bool number = false;
  double value = 0;
  std::string text;
};

std::string utf8Of(const KrString& s) {
  std::string out;
  if (s.length() > 0) KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  return out;
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The cells of a one-area reference "Sheet!$A$1:$A$9" ('quoted' sheet
// names, a bracketed list takes its first area), row by row, at most
// `limit` of them. False when the sheet or the range is not there.
bool readRange(xlsBook* book, const std::string& formula, int32_t limit, std::vector<SourceCell>* out) {
  std::string ref = formula;
  if (!ref.empty() && ref[0] == '(') ref = ref.substr(1, ref.find_first_of(",)") - 1);
  const size_t bang = ref.rfind('!');
  if (bang == std::string::npos) return false;
  std::string sheetName = ref.substr(0, bang);
  if (sheetName.size() >= 2 && sheetName.front() == '\'' && sheetName.back() == '\'') {
    std::string unquoted;
    for (size_t i = 1; i + 1 < sheetName.size(); ++i) {
      unquoted += sheetName[i];
      if (sheetName[i] == '\'' && sheetName[i + 1] == '\'') ++i;
    }
    sheetName = unquoted;
  }
  xlsSheet* sheet = nullptr;
  for (int32_t i = 0; i < book->getCount() && sheet == nullptr; ++i) {
    xlsSheet* s = book->getSheet(i);
    if (s != nullptr && sameName(utf8Of(s->getName()), sheetName)) sheet = s;
  }
  if (sheet == nullptr) return false;
  const std::string area = ref.substr(bang + 1);
  xlsRangeRef range;
  if (readA1Reference(area.c_str(), area.size(), &range) == 0) return false;
  if (!range.isArea) range.row2 = range.row1, range.col2 = range.col1;
  for (int32_t r = range.row1; r <= range.row2; ++r) {
    for (int32_t c = range.col1; c <= range.col2; ++c) {
      if (static_cast<int32_t>(out->size()) >= limit) return true;
      SourceCell cell;
      cell.hidden = sheet->isRowHidden(r) || sheet->isColumnHidden(c);
      const xlsCellRecord* record = sheet->getCell(r, c);
      if (record != nullptr && record->isNumber()) {
        cell.number = true;
        cell.value = record->getNumber();
      }
      if (record != nullptr && !record->isEmpty()) {
        xlsFormattedText formatted;
        sheet->getFormattedText(r, c, &formatted);
        xlsTextBuffer display;
        formatted.toDisplayText(&display);
        cell.text = utf8Of(display.toString());
      }
      out->push_back(std::move(cell));
    }
  }
  return true;
}

}  // namespace

xlsChartDrawing::xlsChartDrawing(xlsPalette* palette) : palette_(palette), drawable_(&model_) { model_.setHost(this); }

xlsChartDrawing::~xlsChartDrawing() { model_.setHost(nullptr); }

xlsPalette* xlsChartDrawing::getPalette() { return palette_; }

bool xlsChartDrawing::getThemeColour(int32_t n, uint32_t* rgb) const {
  // The workbook reader keeps the twelve theme colours from this slot on;
  // a workbook without a theme leaves them all black.
  constexpr int32_t kThemeBase = kXlsxThemeBase;
  if (palette_ == nullptr || n < 0 || n >= 12 || palette_->getCount() < kThemeBase + 12) return false;
  bool any = false;
  for (int32_t i = 0; i < 12 && !any; ++i) any = palette_->getColor(kThemeBase + i) != 0;
  if (!any) return false;
  *rgb = palette_->getColor(kThemeBase + n) & 0xFFFFFF;
  return true;
}

std::unique_ptr<xlsChartDrawing> xlsChartDrawing::createFromChartPart(OoxmlPackage* package, const char* partName,
                                                                  xlsPalette* palette) {
  auto frame = std::make_unique<xlsChartDrawing>(palette);
  const bool ok = frame->model_.readPart(package, partName);
  // A part that failed before its chart started holds nothing to show.
  if (!ok && frame->model_.getPlot()->getSeriesCount() == 0) return nullptr;
  return frame;
}

std::unique_ptr<xlsChartDrawing> xlsChartDrawing::createFromXml(const char* bytes, size_t size, xlsPalette* palette) {
  auto frame = std::make_unique<xlsChartDrawing>(palette);
  const bool ok = frame->model_.readXml(bytes, size);
  if (!ok && frame->model_.getPlot()->getSeriesCount() == 0) return nullptr;
  return frame;
}

int32_t xlsChartDrawing::resolveSources(xlsBook* book) {
  if (book == nullptr) return 0;
  xlsChart* plot = model_.getPlot();
  // A drawable series has at most this many points; one more marks it too long.
  const int32_t limit = xlsChartModel::kMaxValidPoints + 1;
  int32_t filled = 0;
  for (int32_t i = 0; i < plot->getSeriesCount() && i < xlsChartModel::kMaxValidSeries; ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    bool any = false;
    std::vector<SourceCell> cells;
    if (!s->valueRef.empty() && readRange(book, s->valueRef, limit, &cells)) {
      if (s->getPointCount() == 0) {
        s->setPointCount(static_cast<int32_t>(cells.size()));
        for (size_t k = 0; k < cells.size(); ++k)
          if (cells[k].number) s->setValue(static_cast<int32_t>(k), cells[k].value);
      }
      // Cells of hidden rows and columns are left out of charts that plot
      // visible cells only.
      if (plot->plotVisibleOnly) {
        for (size_t k = 0; k < cells.size(); ++k)
          if (cells[k].hidden)
            if (xlsChartDataPoint* p = s->pointAt(static_cast<int32_t>(k))) p->hidden = 1;
      }
      any = true;
    }
    cells.clear();
    const xlsChartDataPoint* first = s->findPoint(0);
    if ((first == nullptr || first->category.empty()) && !s->categoryRef.empty() &&
        readRange(book, s->categoryRef, limit, &cells)) {
      for (size_t k = 0; k < cells.size() && static_cast<int32_t>(k) < s->getPointCount(); ++k)
        s->setCategory(static_cast<int32_t>(k), cells[k].text);
      any = true;
    }
    cells.clear();
    if (!s->hasName() && !s->nameRef.empty() && readRange(book, s->nameRef, 1, &cells) && !cells.empty()) {
      s->setName(cells[0].text);
      any = true;
    }
    if (any) ++filled;
  }
  if (filled > 0) model_.markDirty();
  return filled;
}

bool xlsChartDrawing::paint(KrPainter* painter, const KrRect& rect, int32_t dpi, int32_t zoom) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  ChartGraphics g(painter, model_.getPalette(), dpi, zoom);
  g.embeddedChart = embedded;
  const xlsRect box(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  const bool laidOut = drawable_.layout(&g, box);
  drawable_.paint(&g);
  return laidOut;
}

namespace {

void* createHook(OoxmlPackage* package, const char* partName, xlsBook* book, xlsPalette* palette) {
  std::unique_ptr<xlsChartDrawing> frame = xlsChartDrawing::createFromChartPart(package, partName, palette);
  if (frame && book != nullptr) frame->resolveSources(book);
  return frame.release();
}

bool paintHook(void* frame, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  if (frame == nullptr || rect == nullptr) return false;
  return static_cast<xlsChartDrawing*>(frame)->paint(painter, *rect, dpi, zoom);
}

void releaseHook(void* frame) { delete static_cast<xlsChartDrawing*>(frame); }

const SheetChartHooks kHooks = {&createHook, &paintHook, &releaseHook};

}  // namespace

void xlsChartDrawing::installSheetHooks() { SheetSetChartHooks(&kHooks); }

// The sheet painter's chart seam: the chart frame's part read from the
// workbook's package (its uncached ranges from the workbook) and painted in
// the frame's rectangle. Charts of binary workbooks have no part.
int32_t SheetPaintChartFrame(KrPainter* painter, xlsChartFrame* frame, const KrRect& deviceRect, int32_t resX,
                             int32_t resY) {
  (void)resY;
  if (painter == nullptr || frame == nullptr) return 0;
  xlsSheet* sheet = frame->getSheet();
  xlsBook* book = sheet != nullptr ? sheet->getBook() : nullptr;
  if ((frame->chartStream || frame->hasSourceRange != 0) && book != nullptr) {
    // A chart of a binary workbook (its records) or one made from a block
    // of cells: made on the first paint, its series read from their cells
    // on every paint.
    if (frame->drawing == nullptr) {
      xlsChartDrawing::installSheetHooks();
      auto chart = std::make_unique<xlsChartDrawing>(book->getPalette());
      if (frame->chartStream) {
        xlsChartReader reader(chart->model(), frame->chartStream.get(), frame->chartStream->chartSheet != 0);
        reader.read();
      } else {
        bool byRows = frame->byRows != 0;
        ChartBuildSeriesFromRange(chart->model(), sheet, frame->sourceRange, false, &byRows);
      }
      if (frame->sourceKind >= 0) chart->model()->setChartType(frame->sourceKind);
      frame->drawing = chart.release();
    }
    auto* chart = static_cast<xlsChartDrawing*>(frame->drawing);
    ChartRefreshSeries(chart->model(), book);
    frame->dirty = 0;
    return chart->paint(painter, deviceRect, resX, 10000) ? 1 : 0;
  }
  if (frame->chartPart.empty()) return 0;
  auto* workbook = dynamic_cast<xlsxBook*>(book);
  if (workbook == nullptr) return 0;
  // The part is read on the first paint and the chart kept with its frame.
  if (frame->drawing == nullptr) {
    // The frame gives the chart back through the hooks when it goes.
    xlsChartDrawing::installSheetHooks();
    std::unique_ptr<xlsChartDrawing> chart = xlsChartDrawing::createFromChartPart(
        &workbook->package(), frame->chartPart.c_str(), book->getPalette());
    if (!chart) return 0;
    chart->resolveSources(book);
    if (frame->sourceKind >= 0) chart->model()->setChartType(frame->sourceKind);
    frame->drawing = chart.release();
  }
  // The series follow their cells where the workbook has them (the part's
  // cached values stay for ranges it does not have).
  auto* chart = static_cast<xlsChartDrawing*>(frame->drawing);
  ChartRefreshSeries(chart->model(), book);
  frame->dirty = 0;
  return chart->paint(painter, deviceRect, resX, 10000) ? 1 : 0;
}
