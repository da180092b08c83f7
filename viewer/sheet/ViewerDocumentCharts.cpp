/*
 * Gives chart frames a table of plain functions through which they load, paint, read, edit, copy
 * and free a chart without knowing its class. The void* handles come in two kinds: createChart and
 * copyChart hand out an xlsHostChart, createPreview an xlsChartDrawing, and each must go back only
 * to the functions that cast to its kind. Chart data crosses as a fixed-size KrChartData, which
 * getData fills from a ChartSettingsRecord and setData turns back into one.
 */
#include "viewer/sheet/ViewerDocumentCharts.h"

#include "viewer/sheet/KrDocumentCharts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/KrDib.h"
#include "kwp/records/KrChartData.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "officex/package/OoxmlChartPart.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsHostChartBook.h"
#include "sheet/chart/draw/xlsHostCharts.h"
#include "sheet/chart/reader/ChartSettings.h"

namespace {

// Each chart is bound to a sheet of the host charts' data workbook that its
// part's cached values fill.
void* createChart(const char* bytes, size_t size, bool onSlide) { return LoadHostChart(bytes, size, onSlide); }

bool paintChart(void* chart, KrPainter* painter, const KrRect* rect, int32_t dpi, int32_t zoom) {
  if (chart == nullptr || rect == nullptr) return false;
  return PaintHostChart(static_cast<xlsHostChart*>(chart), painter, *rect, dpi, zoom);
}

void releaseChart(void* chart) { ReleaseHostChart(static_cast<xlsHostChart*>(chart)); }

// A UTF-8 text into a field of `capacity` bytes, cut on a character and
// terminated.
void copyText(char* field, size_t capacity, const std::string& text) {
  // One byte is kept for the terminator, so capacity must be at least 1. If the first byte left
  // out is a UTF-8 continuation byte, the cut moves back to the start of that character: "aéé" is
  // 5 bytes, and a field of 5 first gives n = 4, which would split the second é, so n drops to 3
  // and "aé" is stored.
  size_t n = std::min(text.size(), capacity - 1);
  while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// Stops at the capacity when the field holds no terminator, so a completely filled field is not
// read past its end.
std::string textOf(const char* field, size_t capacity) {
  size_t n = 0;
  while (n < capacity && field[n] != 0) ++n;
  return std::string(field, n);
}

// Copies the chart's present settings into the host's structure, with series and items capped at
// kKrChartDataMaxCount.
bool getData(void* chart, KrChartData* out) {
  auto* host = static_cast<xlsHostChart*>(chart);
  ChartSettingsRecord record;
  if (out == nullptr || !HostChartRecord(host, &record)) return false;
  // Names and cells that the record has no entry for are skipped below, so this clearing is what
  // makes them read as empty texts.
  std::memset(out, 0, sizeof *out);
  const int32_t series = std::min<int32_t>(std::max<int32_t>(record.seriesCount, 0), kKrChartDataMaxCount);
  const int32_t items = std::min<int32_t>(record.itemCount, kKrChartDataMaxCount);
  out->nChartType = static_cast<uint16_t>(record.typeIndex);
  for (int32_t j = 0; j < series; ++j) {
    if (static_cast<size_t>(j) < record.seriesNames.size())
      copyText(out->seriesNames[j], kKrChartDataNameSize, record.seriesNames[static_cast<size_t>(j)]);
    for (int32_t i = 0; i < items; ++i) {
      // The values lie series after series, so the stride is the record's full itemCount and not
      // the capped count: with 300 items, series 1 starts at index 300 however few items are
      // copied.
      const size_t at = static_cast<size_t>(j) * record.itemCount + static_cast<size_t>(i);
      if (at < record.values.size()) copyText(KrChartDataCell(out, j, i), kKrChartDataCellSize, record.values[at]);
    }
  }
  for (int32_t i = 0; i < items; ++i)
    if (static_cast<size_t>(i) < record.itemNames.size())
      copyText(out->itemNames[i], kKrChartDataNameSize, record.itemNames[static_cast<size_t>(i)]);
  out->nItemCnt = static_cast<uint16_t>(items);
  out->nSerialCnt = static_cast<uint16_t>(series);
  // Both fields carry the same flag, and setData takes either one as set; a caller that turns the
  // series back to columns has to clear both.
  out->nSeriesIn = record.seriesInRows;
  out->bSeriesInRows = record.seriesInRows;
  copyText(out->szTitle, kKrChartDataTitleSize, record.title);
  copyText(out->szXAxis, kKrChartDataTitleSize, record.axisTitleX);
  copyText(out->szYAxis, kKrChartDataTitleSize, record.axisTitleY);
  out->nLegend = static_cast<uint16_t>(record.legendCode);
  out->nDimension = static_cast<uint16_t>(record.threeD);
  out->nBarType = static_cast<uint16_t>(record.stacking);
  if (const xlsChartDrawing* drawing = host->drawing()) out->nStyleID = static_cast<uint16_t>(drawing->model()->styleNumber);
  return true;
}

// Starts from the chart's present record and overwrites it from the data, so whatever the data
// does not carry keeps its value. The mask goes along in the record; a mask with none of the parts
// in kParts returns false before anything is applied.
bool setData(void* chart, const KrChartData* data, int32_t mask) {
  auto* host = static_cast<xlsHostChart*>(chart);
  if (data == nullptr || host == nullptr) return false;
  // The parts the host's mask names that the chart's editor applies.
  constexpr int32_t kParts = ChartSettingsRecord::kType | ChartSettingsRecord::kTitle |
                             ChartSettingsRecord::kAxisTitleX | ChartSettingsRecord::kAxisTitleY |
                             ChartSettingsRecord::kLegend | ChartSettingsRecord::kData |
                             ChartSettingsRecord::kDataNotDates;
  ChartSettingsRecord record;
  if (!HostChartRecord(host, &record)) return false;
  record.mask = static_cast<uint16_t>(mask & kParts);
  if (record.mask == 0) return false;
  record.typeIndex = static_cast<int16_t>(data->nChartType);
  record.legendCode = static_cast<int16_t>(data->nLegend);
  record.threeD = static_cast<int16_t>(data->nDimension);
  record.stacking = static_cast<int16_t>(data->nBarType);
  record.title = textOf(data->szTitle, kKrChartDataTitleSize);
  record.axisTitleX = textOf(data->szXAxis, kKrChartDataTitleSize);
  record.axisTitleY = textOf(data->szYAxis, kKrChartDataTitleSize);
  // Series, names and values are replaced only with the kData bit; otherwise the record keeps the
  // ones just read from the chart.
  if ((record.mask & ChartSettingsRecord::kData) != 0) {
    const int32_t series = std::min<int32_t>(data->nSerialCnt, kKrChartDataMaxCount);
    const int32_t items = std::min<int32_t>(data->nItemCnt, kKrChartDataMaxCount);
    record.seriesCount = static_cast<int16_t>(series);
    record.itemCount = static_cast<uint16_t>(items);
    record.seriesInRows = data->bSeriesInRows != 0 || data->nSeriesIn != 0 ? 1 : 0;
    record.seriesNames.clear();
    record.itemNames.clear();
    record.values.clear();
    for (int32_t j = 0; j < series; ++j) record.seriesNames.push_back(textOf(data->seriesNames[j], kKrChartDataNameSize));
    for (int32_t i = 0; i < items; ++i) record.itemNames.push_back(textOf(data->itemNames[i], kKrChartDataNameSize));
    // Filled in the order getData reads: with 3 items, item 2 of series 1 lands at index 1 * 3 + 2
    // = 5.
    for (int32_t j = 0; j < series; ++j)
      for (int32_t i = 0; i < items; ++i) record.values.push_back(textOf(KrChartDataCell(data, j, i), kKrChartDataCellSize));
  }
  return ApplyHostChartRecord(host, record);
}

// -1 stands for a missing chart or drawing; effect relies on this being below 1.
int32_t styleNumber(void* chart) {
  const auto* host = static_cast<xlsHostChart*>(chart);
  return host != nullptr && host->drawing() != nullptr ? host->drawing()->model()->styleNumber : -1;
}

// The effect word as the style's row gives it (rows 4 and 6 of the style
// table have their own effects).
int32_t effect(void* chart) {
  const int32_t style = styleNumber(chart);
  if (style < 1) return 0;
  // Styles are grouped in rows of eight, counted from 1: 25 to 32 give row 4 and so 2, 41 to 48
  // give row 6 and so 4.
  const int32_t row = (style + 7) / 8;
  return row == 4 ? 2 : row == 6 ? 4 : 0;
}

// The style previews draw a sample chart of the chart's type, 3-D choice
// and stacking in the chart's own colours.
void* createPreview(void* chart) {
  // The sample is a separate drawing that the caller owns after release(), and it has to be freed
  // with releasePreview, not releaseChart.
  auto* host = static_cast<xlsHostChart*>(chart);
  ChartSettingsRecord record;
  if (host == nullptr || host->drawing() == nullptr || !HostChartRecord(host, &record)) return nullptr;
  xlsChartDrawing* drawing = host->drawing();
  return CreateSampleChart(record.typeIndex, record.threeD, record.stacking, drawing->model()->hostValue,
                           drawing->getPalette())
      .release();
}

KrDib* previewImage(void* preview, int32_t style, int32_t width, int32_t height, int32_t dpi) {
  auto* chart = static_cast<xlsChartDrawing*>(preview);
  if (chart == nullptr) return nullptr;
  // One preview serves for many styles: each call changes the style on the same model, and the
  // model is marked dirty before rendering so that the image follows the new number. The returned
  // image belongs to the caller.
  chart->model()->styleNumber = style;
  chart->model()->markDirty();
  return RenderChartImage(chart, width, height, false, dpi, true).release();
}

void releasePreview(void* preview) { delete static_cast<xlsChartDrawing*>(preview); }

void* copyChart(void* chart) { return CloneHostChart(static_cast<const xlsHostChart*>(chart)); }

int32_t axesInfo(void* chart, uint8_t* record) {
  auto* host = static_cast<xlsHostChart*>(chart);
  // A missing chart or drawing is passed on as a null model, which leaves the answer for that case
  // to KrChartModelAxesInfo.
  xlsChartDrawing* drawing = host != nullptr ? host->drawing() : nullptr;
  return KrChartModelAxesInfo(drawing != nullptr ? drawing->model() : nullptr, true, record);
}

// The entries are matched by position, so their order must follow the members of KwpChartHooks.
// Some share a signature, such as releaseChart and releasePreview, and swapping those would still
// compile. The table is static because its address is handed out at installation.
const KwpChartHooks kHooks = {&createChart,  &paintChart,    &releaseChart,  &getData,       &setData,
                              &styleNumber,  &effect,        &createPreview, &previewImage, &releasePreview,
                              &copyChart,    &axesInfo};

}  // namespace

void ViewerInstallDocumentCharts() {
  KwpChartFrame::setChartHooks(&kHooks);
  // Chart parts of packages become pictures through the chart drawing.
  OoxmlChartPart::setRenderer(&RenderOoxmlChartPart);
}
