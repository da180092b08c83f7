/*
 * Builds charts from a package part, chart XML, a stream of binary records or blocks of cells,
 * completes their series from workbook cells and paints them. For a sheet frame, the chart is made
 * on the first lookup, kept in the frame as an untyped pointer and reused by later lookups. The
 * hook table lets the sheet code create, paint, copy and release charts through such pointers
 * without knowing the class. Painting a frame refreshes the series from their cells first, then
 * lays the chart out and draws it.
 */
#include "sheet/chart/draw/xlsChartDrawing.h"

#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrUtf8.h"
#include "officex/docx/DmlTheme.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/XlsChartReader.h"


xlsChartDrawing::xlsChartDrawing(xlsPalette* palette) : palette_(palette), drawable_(&model_) { model_.setHost(this); }

// The members outlive this body, so the model is cut off from its host before it is itself
// destroyed.
xlsChartDrawing::~xlsChartDrawing() { model_.setHost(nullptr); }

void xlsChartDrawing::setDataSheet(std::unique_ptr<xlsSheet> sheet) { dataSheet_ = std::move(sheet); }

xlsPalette* xlsChartDrawing::getPalette() { return palette_; }

void xlsChartDrawing::setPalette(xlsPalette* palette) {
  // SheetChartDrawingOfFrame calls this on each lookup; without the early return every lookup
  // would mark the model dirty.
  if (palette == palette_) return;
  palette_ = palette;
  model_.markDirty();
}

// Takes n from 0 to 11 and gives the colour's low 24 bits; on false, rgb keeps its old value. The
// count must reach the base plus 12 because the last slot read is the base plus 11.
bool xlsChartDrawing::getThemeColour(int32_t n, uint32_t* rgb) const {
  // The workbook reader keeps the twelve theme colours from this slot on; in
  // a workbook without a theme the slots hold the colours added since.
  constexpr int32_t kThemeBase = kXlsxThemeBase;
  if (palette_ == nullptr || !palette_->isThemed() || n < 0 || n >= 12 || palette_->getCount() < kThemeBase + 12)
    return false;
  *rgb = palette_->getColor(kThemeBase + n) & 0xFFFFFF;
  return true;
}

// A part read without error gives a chart even if it has no series, and one that fails after some
// series were read keeps those.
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

// Fills what the series lack from their source ranges; cached values, categories and names are
// kept. Returns the number of series for which some source was read, not the number of ranges: one
// that gets values, categories and a name counts once.
int32_t xlsChartDrawing::resolveSources(xlsBook* book) {
  if (book == nullptr) return 0;
  xlsChart* plot = model_.getPlot();
  // A drawable series has at most this many points; one more marks it too long.
  const int32_t limit = xlsChartModel::kMaxValidPoints + 1;
  int32_t filled = 0;
  for (int32_t i = 0; i < plot->getSeriesCount() && i < xlsChartModel::kMaxValidSeries; ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    bool any = false;
    std::vector<ChartSourceCell> cells;
    // The range is read even when the values are cached, since hidden flags and the number format
    // come from the cells.
    if (!s->valueRef.empty() && ChartReadSourceRange(book, s->valueRef, limit, &cells, false)) {
      // Every cell gets a point, but only numbers set a value: cells 5, "x", 7 make three points,
      // with values set at 0 and 2, so positions still match the categories.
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
      // Labels that follow the source show the numbers as their cells do.
      if (s->valueFormat.empty())
        for (const ChartSourceCell& cell : cells)
          if (!cell.format.empty()) s->valueFormat = cell.format;
      any = true;
    }
    // The same vector serves both reads; value cells must not be left to pass for categories.
    cells.clear();
    const xlsChartDataPoint* first = s->findPoint(0);
    // The first point decides for the whole series: if it has a category text, none of the
    // categories are replaced.
    const bool cached = first != nullptr && !first->category.empty();
    // Cached categories without a format still need this read; the loop below is then skipped and
    // just the format is taken.
    if ((!cached || s->categoryFormat.empty()) && !s->categoryRef.empty() &&
        ChartReadSourceRange(book, s->categoryRef, limit, &cells, !cached)) {
      // Categories never add points: five category cells for three points fill the first three.
      for (size_t k = 0; !cached && k < cells.size() && static_cast<int32_t>(k) < s->getPointCount(); ++k) {
        if (cells[k].number) {
          s->setCategoryNumber(static_cast<int32_t>(k), cells[k].text, cells[k].value);
        } else {
          s->setCategory(static_cast<int32_t>(k), cells[k].text);
        }
      }
      if (s->categoryFormat.empty())
        for (const ChartSourceCell& cell : cells)
          if (!cell.format.empty()) s->categoryFormat = cell.format;
      any = true;
    }
    cells.clear();
    std::string name;
    if (!s->hasName() && !s->nameRef.empty() && ChartReadSeriesName(book, s->nameRef, &name)) {
      s->setName(name);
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
  // The box takes a width and height, not edges: left 10, top 20, right 110, bottom 70 becomes 10,
  // 20, 100, 50.
  const xlsRect box(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  const bool laidOut = drawable_.layout(&g, box);
  // Painted even when layout fails, because the box has then still been laid out; the result tells
  // the caller which case it was.
  drawable_.paint(&g);
  return laidOut;
}

namespace {

// The caller owns the returned chart and gives it back through releaseHook; null means the part
// gave no chart.
void* createHook(OoxmlPackage* package, const char* partName, xlsBook* book, xlsPalette* palette) {
  std::unique_ptr<xlsChartDrawing> frame = xlsChartDrawing::createFromChartPart(package, partName, palette);
  if (frame && book != nullptr) frame->resolveSources(book);
  // The cast gives null for a null book as well as for other workbook kinds, so theme fonts are
  // set only where a drawing theme can exist.
  if (auto* workbook = dynamic_cast<xlsxBook*>(book))
    if (const DmlTheme* theme = frame ? workbook->drawingTheme() : nullptr)
      frame->setThemeFonts(theme->minor().latin, theme->major().latin);
  return frame.release();
}

bool paintHook(void* frame, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  if (frame == nullptr || rect == nullptr) return false;
  return static_cast<xlsChartDrawing*>(frame)->paint(painter, *rect, dpi, zoom);
}

void releaseHook(void* frame) { delete static_cast<xlsChartDrawing*>(frame); }

// The copy starts without a palette, so getThemeColour answers false until
// SheetChartDrawingOfFrame sets the one of the workbook holding the copy.
void* copyHook(const void* frame) {
  const auto* source = static_cast<const xlsChartDrawing*>(frame);
  auto copy = std::make_unique<xlsChartDrawing>(nullptr);
  copy->model()->copyReader(*source->model());
  copy->setThemeFonts(source->getThemeFont(false), source->getThemeFont(true));
  copy->setOoxmlWorkbook(source->isOoxmlWorkbook());
  copy->embedded = source->embedded;
  return copy.release();
}

// The entries are matched to the fields by position, and the table is static because its address
// is handed to the sheet code.
const SheetChartHooks kHooks = {&createHook, &paintHook, &releaseHook, &copyHook};

}  // namespace

void xlsChartDrawing::installSheetHooks() {
  SheetSetChartHooks(&kHooks);
  SheetInstallChartWorkbookOpener();
}

// The sheet painter's chart seam: the chart frame's part read from the
// workbook's package (its uncached ranges from the workbook) and painted in
// the frame's rectangle. Charts of binary workbooks have no part.
xlsChartDrawing* SheetChartDrawingOfFrame(xlsChartFrame* frame) {
  if (frame == nullptr) return nullptr;
  xlsSheet* sheet = frame->getSheet();
  xlsBook* book = sheet != nullptr ? sheet->getBook() : nullptr;
  if (book == nullptr) return nullptr;
  if (frame->drawing == nullptr) {
    // The frame gives the chart back through the hooks when it goes.
    xlsChartDrawing::installSheetHooks();
    // Held here until complete: an early return frees it and leaves the frame without a chart, so
    // the next lookup tries again.
    std::unique_ptr<xlsChartDrawing> chart;
    if (frame->chartStream || frame->hasSourceRange != 0) {
      // A chart of a binary workbook (its records) or one made from a block
      // of cells.
      chart = std::make_unique<xlsChartDrawing>(book->getPalette());
      chart->setOoxmlWorkbook(dynamic_cast<xlsxBook*>(book) != nullptr);
      // Records win over a source range when the frame has both.
      if (frame->chartStream) {
        xlsChartReader reader(chart->model(), frame->chartStream.get(), frame->chartStream->chartSheet != 0);
        reader.read();
      } else {
        bool byRows = frame->byRows != 0;
        std::vector<xlsRange> blocks{frame->sourceRange};
        blocks.insert(blocks.end(), frame->moreRanges.begin(), frame->moreRanges.end());
        ChartBuildSeriesFromRanges(chart->model(), sheet, blocks, false, &byRows);
      }
    } else {
      if (frame->chartPart.empty()) return nullptr;
      auto* workbook = dynamic_cast<xlsxBook*>(book);
      if (workbook == nullptr) return nullptr;
      chart = xlsChartDrawing::createFromChartPart(&workbook->package(), frame->chartPart.c_str(),
                                                   book->getPalette());
      if (!chart) return nullptr;
      if (const DmlTheme* theme = workbook->drawingTheme()) chart->setThemeFonts(theme->minor().latin, theme->major().latin);
      chart->resolveSources(book);
    }
    // Applied after reading so that it overrides the type the source gave; a negative kind keeps
    // that type.
    if (frame->sourceKind >= 0) chart->model()->setChartType(frame->sourceKind);
    // From here the frame owns the chart.
    frame->drawing = chart.release();
  }
  // A copied chart takes the palette of the workbook its frame stands in.
  auto* drawing = static_cast<xlsChartDrawing*>(frame->drawing);
  drawing->setPalette(book->getPalette());
  return drawing;
}

// Returns the number of references changed, not of series: one series whose values and categories
// both pointed at the old sheet counts two. The chart is made first if the frame has none yet.
int32_t SheetRepointChartFrame(xlsChartFrame* frame, const xlsSheet* from, const xlsSheet* to) {
  xlsChartDrawing* chart = SheetChartDrawingOfFrame(frame);
  if (chart == nullptr || from == nullptr || to == nullptr) return 0;
  xlsChart* plot = chart->model()->getPlot();
  int32_t moved = 0;
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    if (s == nullptr) continue;
    for (std::string* ref : {&s->nameRef, &s->categoryRef, &s->valueRef, &s->bubbleRef}) {
      const std::string repointed = ChartRepointReference(*ref, from, to);
      if (repointed == *ref) continue;
      *ref = repointed;
      ++moved;
    }
  }
  frame->refresh();
  return moved;
}

// The result is a bit set: 1 when the chart was laid out, 2 when its area is opaque, 3 for both.
// The bits are independent, so a chart that cannot be drawn may still give 2.
int32_t SheetPaintChartFrame(KrPainter* painter, xlsChartFrame* frame, const KrRect& deviceRect, int32_t resX,
                             int32_t resY) {
  (void)resY;
  if (painter == nullptr || frame == nullptr) return 0;
  xlsChartDrawing* chart = SheetChartDrawingOfFrame(frame);
  // A chart here also proves that the frame has a sheet and a book, which the refresh below uses
  // unchecked.
  if (chart == nullptr) return 0;
  // The series follow their cells where the workbook has them (the part's
  // cached values stay for ranges it does not have).
  ChartRefreshSeries(chart->model(), frame->getSheet()->getBook());
  frame->dirty = 0;
  const bool drawn = chart->paint(painter, deviceRect, resX, 10000);
  const ChartReaderModel* model = chart->model();
  // Rounded corners leave parts of the rectangle uncovered, so even a filled area does not count
  // as opaque then.
  const bool opaque = model->getChartAreaText()->area.fill.pattern != 0 && model->roundedCorners == 0;
  return (drawn ? 1 : 0) | (opaque ? 2 : 0);
}
