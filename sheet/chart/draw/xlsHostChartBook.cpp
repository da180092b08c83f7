#include "sheet/chart/draw/xlsHostChartBook.h"

#include <cstring>
#include <mutex>
#include <string>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"
#include "officex/package/OoxmlChartPart.h"
#include "platform/BTrace.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "officex/docx/DmlChartTheme.h"
#include "officex/docx/DmlTheme.h"
#include "sheet/chart/draw/xlsHostCharts.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/chart/reader/ChartPartRecords.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/chart/reader/ChartSettings.h"
#include "sheet/chart/reader/ChartTreeBuilder.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Document pages may be painted off the engine thread: every use of the
// chart-data workbook holds the lock.
std::mutex& bookLock() {
  // Kept for the process's life: charts released during exit still find it.
  static std::mutex* lock = new std::mutex();
  return *lock;
}

// The chart-data workbook: the sheet frame's, the frame made when there is
// none. Null when no frame can be had.
xlsBook* chartDataBook() {
  xlsFrame* frame = SheetFrameOnDemand();
  return frame != nullptr ? frame->getBook() : nullptr;
}

// Sheets without a name are named after their place.
void nameSheets(xlsBook* book) {
  for (int32_t i = 0; i < book->getCount(); ++i) {
    xlsSheet* sheet = book->getSheet(i);
    if (sheet != nullptr && sheet->getName().length() == 0)
      sheet->setName(KrString(("Sheet" + std::to_string(i + 1)).c_str()));
  }
}

// One more sheet at the workbook's end for the charts: false when the
// workbook is full.
bool appendChartSheet(xlsBook* book) {
  if (book->getCount() >= kHostChartMaxSheets || book->addSheet(-1) == nullptr) return false;
  book->embeddedChartMode = 1;
  nameSheets(book);
  return true;
}

// The sheet at the bound index, which records it and advances: -1 when
// there is none.
int32_t bindBoundSheet(xlsBook* book) {
  if (book->mBoundSheet < 0 || book->mBoundSheet >= book->getCount()) return -1;
  if (xlsSheet* bound = book->getSheet(book->mBoundSheet)) bound->boundChartIndex = book->mBoundSheet;
  return book->mBoundSheet++;
}

// One more sheet for the chart, then the sheet at the bound index (which
// advances): -1 when the workbook is full.
int32_t bindSheet(xlsBook* book) { return appendChartSheet(book) ? bindBoundSheet(book) : -1; }

// The clone's references follow its own sheet where the source's named the
// source's sheet; the others stay as the source has them.
void repointSeries(const xlsChartModel* source, const xlsSheet* from, xlsChartModel* clone, const xlsSheet* to) {
  const xlsChart* sourcePlot = source->getPlot();
  xlsChart* plot = clone->getPlot();
  for (int32_t i = 0; i < plot->getSeriesCount() && i < sourcePlot->getSeriesCount(); ++i) {
    const xlsChartSeries* s = sourcePlot->getSeries(i);
    xlsChartSeries* c = plot->getSeries(i);
    if (s == nullptr || c == nullptr) continue;
    c->nameRef = ChartRepointReference(s->nameRef, from, to);
    c->categoryRef = ChartRepointReference(s->categoryRef, from, to);
    c->valueRef = ChartRepointReference(s->valueRef, from, to);
    c->bubbleRef = ChartRepointReference(s->bubbleRef, from, to);
  }
}

// The twelve colours of a theme (0x00RRGGBB), in the order the chart styles
// number them, after the indexed colours of a new palette; null when the
// theme has no colour.
std::unique_ptr<xlsPalette> themePalette(const DmlChartTheme& theme) {
  if (!theme.hasColours()) return nullptr;
  auto palette = std::make_unique<xlsPalette>(false);
  while (palette->getCount() < kXlsxThemeBase) palette->append(0);
  for (int32_t i = 0; i < DmlChartTheme::kColours; ++i) {
    const uint32_t rgb = theme.set[i] ? theme.colours[i] : 0;
    if (kXlsxThemeBase + i < palette->getCount())
      palette->setColor(kXlsxThemeBase + i, rgb);
    else
      palette->append(rgb);
  }
  palette->setThemed(true);
  return palette;
}

// A slide's chart whose part gives no shape properties for its chart space
// has neither fill nor outline, as titles and legends without them: the
// slide shows through. A document's chart keeps the chart area's automatic
// fill and outline, as a sheet's does.
void clearUnshapedChartSpace(xlsChartModel* chart, bool onSlide) {
  if (chart == nullptr || chart->chartSpaceShaped != 0) return;
  // The dark styles paint an unshaped chart space in the theme's first
  // dark colour, with light text, axes and legend over it.
  if (chart->styleNumber >= 41 && chart->styleNumber <= 48) {
    xlsChartStyle::applyChartAreaStyle(chart, false, false);
    xlsChartStyle::applyAxesStyle(chart, false);
    xlsChartStyle::applyLegendStyle(chart);
    return;
  }
  if (!onSlide) return;
  xlsChartText* area = chart->getChartAreaText();
  area->area.fill.setPattern(0);
  area->area.line.setStyle(kChartNoLine);
}

// Whether a package's host part is a presentation's (its slides hold the
// chart).
bool presentationPart(const char* path) {
  if (path == nullptr) return false;
  if (*path == '/') ++path;
  return std::strncmp(path, "ppt/", 4) == 0;
}

}  // namespace

xlsHostChart::xlsHostChart() = default;

xlsHostChart::~xlsHostChart() = default;

xlsSheet* xlsHostChart::dataSheet() const {
  // The frame may have been closed, or another workbook opened, since the
  // chart was bound: the index then names nothing of the chart's.
  xlsBook* book = sharedBook();
  if (book == nullptr || book->getSerial() != book_) return nullptr;
  return sheet_ >= 0 && sheet_ < book->getCount() ? book->getSheet(sheet_) : nullptr;
}

xlsBook* xlsHostChart::sharedBook() {
  const xlsFrame* frame = GetSheetFrame();
  return frame != nullptr ? frame->getBook() : nullptr;
}

int32_t xlsHostChart::boundSheet() {
  const xlsBook* book = sharedBook();
  return book != nullptr ? book->mBoundSheet : 0;
}

xlsHostChart* LoadHostChart(const char* bytes, size_t size, bool onSlide) {
  const std::lock_guard<std::mutex> hold(bookLock());
  xlsBook* book = chartDataBook();
  if (book == nullptr) return nullptr;
  // A slide's chart carries its presentation's theme in its bytes.
  DmlChartTheme theme;
  DmlReadChartTheme(bytes, size, &theme);
  std::unique_ptr<xlsPalette> palette = themePalette(theme);
  std::unique_ptr<xlsChartDrawing> drawing = xlsChartDrawing::createFromRecords(bytes, size, palette.get());
  if (!drawing) return nullptr;
  drawing->setThemeFonts(theme.minor, theme.major);
  clearUnshapedChartSpace(drawing->model(), onSlide);
  xlsHostChart* chart = new xlsHostChart();
  chart->palette_ = std::move(palette);
  chart->drawing_ = std::move(drawing);
  chart->book_ = book->getSerial();
  chart->sheet_ = bindSheet(book);
  if (xlsSheet* sheet = chart->dataSheet()) ChartSettings::fillDataSheet(chart->drawing_->model(), sheet);
  return chart;
}

namespace {

// The bytes of a package part (engine heap), or null.
uint8_t* PartBytes(OoxmlPackage* package, const KrString& path, uint32_t* size);

// The sheets of the embedded workbook `name` copied into the shared
// workbook from the bound index on (appended where the workbook ends), each
// keeping its own name there and marked loaded; the bound index advances
// past them. The embedded workbook stays in `embedded` (its sheets name the
// chart's references). The number of sheets brought.
int32_t bringEmbeddedSheets(xlsBook* book, OoxmlPackage* package, const KrString& name,
                            std::unique_ptr<xlsxBook>* embedded, uint8_t** bytes) {
  uint32_t size = 0;
  *bytes = PartBytes(package, name, &size);
  if (*bytes == nullptr) return 0;
  embedded->reset(new xlsxBook(nullptr));
  xlsxBook* from = embedded->get();
  if (!from->package().openFromMemory(*bytes, size) || from->ReadWorkbook() != 1) return 0;
  xlsCopyContext context;
  context.sourceBook = from;
  context.destinationBook = book;
  int32_t brought = 0;
  for (int32_t i = 0; i < from->getCount(); ++i) {
    if (book->mBoundSheet < 0 || book->mBoundSheet >= kHostChartMaxSheets) break;
    xlsSheet* source = from->getSheet(i);
    if (source == nullptr) break;
    // A sheet whose part does not read comes without its cells.
    from->ReadXlsxPage(i);
    while (book->getCount() <= book->mBoundSheet)
      if (book->addSheet(-1) == nullptr) return brought;
    nameSheets(book);
    xlsSheet* sheet = book->getSheet(book->mBoundSheet);
    if (sheet == nullptr) break;
    const KrString own = sheet->getName();
    sheet->copyFrom(source, &context);
    sheet->setName(own);
    sheet->setLoadState(1);
    sheet->boundChartIndex = book->mBoundSheet;
    ++book->mBoundSheet;
    ++brought;
  }
  return brought;
}

}  // namespace

bool HostChartSheetName(const std::string& formula, std::string* name) {
  const size_t bang = formula.find('!');
  if (bang == std::string::npos || bang == 0) return false;
  const std::string prefix = formula.substr(0, bang);
  if (prefix.size() > 2 && prefix.front() == '\'' && prefix.back() == '\'')
    *name = prefix.substr(1, prefix.size() - 2);
  else
    *name = prefix;
  return true;
}

xlsHostChart* LoadHostChart(OoxmlPackage* package, const char* hostPartPath, const char* relationshipId,
                            ChartSettingsRecord* chartData, const DmlTheme* theme, int32_t hostValue) {
  if (package == nullptr || hostPartPath == nullptr || relationshipId == nullptr) return nullptr;
  const std::lock_guard<std::mutex> hold(bookLock());
  xlsBook* book = chartDataBook();
  if (book == nullptr) return nullptr;
  KrString chartPath;
  package->getTargetPathById(&chartPath, hostPartPath, relationshipId);
  uint32_t size = 0;
  uint8_t* part = PartBytes(package, chartPath, &size);
  if (part == nullptr) return nullptr;
  // The chart's theme: its part's override, else the host's.
  DmlTheme override;
  bool overridden = false;
  try {
    XmlHandlerBinding binding = {&override, 0, 0};
    overridden = package->readChartThemeOverride(binding, hostPartPath, relationshipId);
  } catch (...) {
    overridden = false;
  }
  DmlChartTheme used = DmlChartTheme::fromTheme(overridden ? &override : theme);
  if (overridden && !used.hasColours()) used = DmlChartTheme::fromTheme(theme);
  std::unique_ptr<xlsPalette> palette = themePalette(used);
  std::unique_ptr<xlsChartDrawing> drawing = xlsChartDrawing::createFromRecords(
      reinterpret_cast<const char*>(part), size, palette.get(), chartData, chartData != nullptr);
  KrFree(part);
  if (!drawing) return nullptr;
  drawing->setThemeFonts(used.minor, used.major);
  clearUnshapedChartSpace(drawing->model(), presentationPart(hostPartPath));
  drawing->model()->hostValue = hostValue;
  xlsHostChart* chart = new xlsHostChart();
  chart->palette_ = std::move(palette);
  chart->drawing_ = std::move(drawing);
  chart->book_ = book->getSerial();
  KrString workbookName;
  const bool embedded = package->chartHasEmbeddedWorkbook(hostPartPath, relationshipId, &workbookName) == 1;
  int32_t brought = 0;
  std::unique_ptr<xlsxBook> from;
  uint8_t* workbook = nullptr;
  const int32_t first = book->mBoundSheet;
  if (!embedded) {
    chart->sheet_ = bindSheet(book);
  } else if (appendChartSheet(book)) {
    brought = bringEmbeddedSheets(book, package, workbookName, &from, &workbook);
    // A workbook that gives no sheet leaves the chart its cached values, on
    // the sheet at the bound index (as without a workbook).
    chart->sheet_ = brought > 0 ? first : bindBoundSheet(book);
  }
  xlsChart* plot = chart->drawing_->model()->getPlot();
  if (brought == 0) {
    if (xlsSheet* sheet = chart->dataSheet()) ChartSettings::fillDataSheet(chart->drawing_->model(), sheet);
  } else {
    // The sheet the first series' name comes from, else the first brought.
    std::string name;
    if (brought >= 2 && plot->getSeriesCount() > 0 && HostChartSheetName(plot->getSeries(0)->nameRef, &name)) {
      const KrString wanted = KrString::fromCodePage(65001, name.c_str());
      for (int32_t i = 0; i < brought; ++i) {
        const xlsSheet* s = from->getSheet(i);
        if (s != nullptr && s->getName() == wanted) {
          chart->sheet_ = first + i;
          break;
        }
      }
    }
    // The references follow the sheets as the shared workbook names them.
    const auto follow = [&](const std::string& ref) {
      for (int32_t i = 0; i < brought; ++i) {
        const std::string moved = ChartRepointReference(ref, from->getSheet(i), book->getSheet(first + i));
        if (moved != ref) return moved;
      }
      return ref;
    };
    for (int32_t k = 0; k < plot->getSeriesCount(); ++k) {
      xlsChartSeries* series = plot->getSeries(k);
      if (series == nullptr) continue;
      series->nameRef = follow(series->nameRef);
      series->categoryRef = follow(series->categoryRef);
      series->valueRef = follow(series->valueRef);
    }
  }
  from.reset();
  KrFree(workbook);
  return chart;
}

xlsHostChart* CloneHostChart(const xlsHostChart* source) {
  if (source == nullptr || source->drawing_ == nullptr) return nullptr;
  const std::lock_guard<std::mutex> hold(bookLock());
  xlsBook* book = xlsHostChart::sharedBook();
  if (book == nullptr) return nullptr;
  BTrace("pBook->getSheetCount() = %d || mBoundSheet = %d ", book->getCount(), book->mBoundSheet);
  // The copy is drawn with its source's theme colours.
  std::unique_ptr<xlsPalette> palette;
  if (source->palette_ != nullptr) {
    palette = std::make_unique<xlsPalette>(false);
    for (int32_t i = 0; i < source->palette_->getCount(); ++i) {
      if (i < palette->getCount())
        palette->setColor(i, source->palette_->getColor(i));
      else
        palette->append(source->palette_->getColor(i));
    }
    palette->setThemed(source->palette_->isThemed());
  }
  // The copy's chart is its source's as it is now, series added since the
  // load included.
  auto drawing = std::make_unique<xlsChartDrawing>(palette.get());
  drawing->model()->copyReader(*source->drawing_->model());
  drawing->setThemeFonts(source->drawing_->getThemeFont(false), source->drawing_->getThemeFont(true));
  drawing->embedded = source->drawing_->embedded;
  xlsHostChart* chart = new xlsHostChart();
  chart->palette_ = std::move(palette);
  chart->drawing_ = std::move(drawing);
  chart->book_ = book->getSerial();
  chart->sheet_ = bindSheet(book);
  xlsSheet* sheet = chart->dataSheet();
  if (sheet == nullptr) return chart;
  const xlsSheet* from = source->dataSheet();
  if (from == nullptr) {
    // The source's sheet is gone with its workbook: the copy lays its own
    // out from the values it holds.
    ChartSettings::fillDataSheet(chart->drawing_->model(), sheet);
    sheet->setLoadState(1);
    return chart;
  }
  // The new sheet takes the source sheet's cells as they are now (edits
  // included), copied within the workbook; it keeps its own name, which its
  // series then name.
  xlsCopyContext context;
  context.sourceBook = book;
  context.destinationBook = book;
  const KrString name = sheet->getName();
  sheet->copyFrom(from, &context);
  sheet->setName(name);
  sheet->setLoadState(1);
  repointSeries(source->drawing_->model(), from, chart->drawing_->model(), sheet);
  ChartRefreshSeries(chart->drawing_->model(), book);
  return chart;
}

void ReleaseHostChart(xlsHostChart* chart) { delete chart; }

bool AddHostChartSeries(xlsHostChart* chart, const ChartSeriesRecord& record) {
  if (chart == nullptr || chart->drawing() == nullptr) return false;
  // Edits of the data sheet reach the series first: the sheet is laid out
  // again from them.
  chart->refreshSeries();
  ChartReaderModel* model = chart->drawing()->model();
  if (ChartTreeBuilder::addSeries(model, record) == nullptr) return false;
  const std::lock_guard<std::mutex> hold(bookLock());
  if (xlsSheet* sheet = chart->dataSheet()) ChartSettings::fillDataSheet(model, sheet);
  model->markDirty();
  return true;
}

bool HostChartRecord(xlsHostChart* chart, ChartSettingsRecord* out) {
  if (chart == nullptr || chart->drawing() == nullptr || out == nullptr) return false;
  chart->refreshSeries();
  *out = ChartSettings::recordOfChart(chart->drawing()->model());
  return true;
}

bool ApplyHostChartRecord(xlsHostChart* chart, const ChartSettingsRecord& record) {
  if (chart == nullptr || chart->drawing() == nullptr) return false;
  chart->refreshSeries();
  ChartReaderModel* model = chart->drawing()->model();
  ChartSettings::applyChanges(model, &record);
  const std::lock_guard<std::mutex> hold(bookLock());
  if ((record.mask & ChartSettingsRecord::kData) != 0) {
    if (xlsSheet* sheet = chart->dataSheet()) ChartSettings::fillDataSheet(model, sheet);
  }
  chart->refresh_ = 0;
  model->markDirty();
  return true;
}

void xlsHostChart::refreshSeries() {
  if (refresh_ == 0) return;
  const std::lock_guard<std::mutex> hold(bookLock());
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
  return RenderChartImage(chart->drawing(), width, height, true, 96, true);
}

int32_t RenderChartPartImage(KrDib* image, const ChartPartImageRequest& request) {
  if (image == nullptr || request.chart == nullptr || request.chartSize == 0) return 0;
  const std::lock_guard<std::mutex> hold(bookLock());
  const bool made = GetSheetFrame() == nullptr;
  xlsFrame* frame = SheetFrameOnDemand();
  if (frame == nullptr) return 0;
  if (made && request.workbook != nullptr && request.workbookSize > 0) {
    // A frame made here reads the embedded workbook; one that was there
    // keeps its own. The workbook must open; its cells are not read (the
    // part's cached values are drawn).
    xlsxBook* embedded = frame->getXlsxBook();
    if (embedded == nullptr || request.workbookSize > 0xFFFFFFFFu ||
        !embedded->package().openFromMemory(request.workbook,
                                            static_cast<uint32_t>(request.workbookSize)) ||
        embedded->ReadWorkbook() != 1)
      return 0;
  }
  xlsBook* book = frame->getBook();
  if (book->getCount() <= 0 || book->getSheet(0) == nullptr) return 0;
  book->chartImageMode = 1;
  std::unique_ptr<xlsChartDrawing> drawing =
      xlsChartDrawing::createFromRecords(request.chart, request.chartSize);
  if (!drawing) return 0;
  BTrace("ChartStyle = %d \n", drawing->model()->styleNumber);
  int32_t width = 0, height = 0;
  ChartPartImageSize(request.rect, &width, &height);
  std::unique_ptr<KrDib> drawn = RenderChartImage(drawing.get(), width, height, true);
  if (!drawn) {
    image->release();
    return 0;
  }
  if (image->copy(drawn.get(), 0, 1) == 0) {
    image->release();
    return 0;
  }
  return 1;
}

namespace {

// The relationship id of a chart's embedded workbook (its external data),
// or empty: only a chart whose plot area holds a chart type has one to open.
std::string ExternalDataId(const char* bytes, size_t size) {
  ChartPartReader reader;
  reader.readXml(bytes, size);
  const ChartSpaceRecord* space = reader.space();
  if (space == nullptr || !space->externalData || !space->chart || !space->chart->plotArea ||
      space->chart->plotArea->chartTypes.empty())
    return std::string();
  const std::string& id = space->externalData->relationshipId;
  return id.size() <= 255 ? id : std::string();
}

// The bytes of a package part (engine heap), or null.
uint8_t* PartBytes(OoxmlPackage* package, const KrString& path, uint32_t* size) {
  const char* name = path.latin1();
  if (name == nullptr || *name == '\0') return nullptr;
  if (*name == '/') ++name;
  return package->loadPart(name, size);
}

}  // namespace

bool RenderOoxmlChartPart(OoxmlChartPart* part, KrPictureTarget* target, KrDib* image) {
  if (part == nullptr || part->m_pPackage == nullptr || image == nullptr) return false;
  OoxmlPackage* package = part->m_pPackage;
  const char* source = part->m_strSourcePartName.latin1();
  const char* rid = part->m_strRelationshipId.latin1();
  if (source == nullptr || rid == nullptr) return false;
  KrString chartPath;
  package->getTargetPathById(&chartPath, source, rid);
  uint32_t chartSize = 0;
  uint8_t* chart = PartBytes(package, chartPath, &chartSize);
  if (chart == nullptr) return false;
  ChartPartImageRequest request;
  request.chart = reinterpret_cast<const char*>(chart);
  request.chartSize = chartSize;
  if (target != nullptr) {
    request.rect = KrRect(0, 0, target->rectWidth(), target->rectHeight());
  } else {
    request.rect = KrRect(0, 0, KrLogToPixel(part->m_box[2] - part->m_box[0], 96, 10000),
                          KrLogToPixel(part->m_box[3] - part->m_box[1], 96, 10000));
  }
  uint8_t* workbook = nullptr;
  uint32_t workbookSize = 0;
  const std::string dataId = ExternalDataId(request.chart, chartSize);
  if (!dataId.empty()) {
    const char* chartName = chartPath.latin1();
    if (chartName != nullptr && *chartName == '/') ++chartName;
    KrString workbookPath;
    package->getEmbeddedPackageName(&workbookPath, chartName, dataId.c_str());
    workbook = PartBytes(package, workbookPath, &workbookSize);
  }
  request.workbook = workbook;
  request.workbookSize = workbook != nullptr ? workbookSize : 0;
  const int32_t drawn = RenderChartPartImage(image, request);
  KrFree(workbook);
  KrFree(chart);
  return drawn == 1;
}
