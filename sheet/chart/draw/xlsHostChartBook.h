// The chart-data workbook of host documents' charts. Every chart of a
// word-processor document or a presentation loaded here is bound to a sheet
// of one shared workbook: its part's cached values are written into that
// sheet and its series read their names, categories and values from those
// cells (formulas of the part are never evaluated). A copy gets a sheet of
// its own with the cells of its source's. The workbook is made with the
// first chart and goes with the last; sheets are not removed before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/KrRect.h"

class KrDib;
class KrPainter;
class xlsBook;
class xlsChartDrawing;
class xlsSheet;

class xlsHostChart {
 public:
  ~xlsHostChart();
  xlsHostChart(const xlsHostChart&) = delete;
  xlsHostChart& operator=(const xlsHostChart&) = delete;

  xlsChartDrawing* drawing() const { return drawing_.get(); }
  // The data sheet the chart is bound to (null when the workbook had no
  // room for one: the chart then draws from its cached values).
  xlsSheet* dataSheet() const;
  int32_t sheetIndex() const { return sheet_; }
  // The shared workbook while any host chart lives.
  static xlsBook* sharedBook();
  // The index of the sheet the next chart is bound to.
  static int32_t boundSheet();
  // Asks for the series to be read from the data sheet before the next
  // drawing (its cells changed). Until then the chart draws the values it
  // holds, which the sheet was filled with.
  void dataChanged() { refresh_ = 1; }

 private:
  friend xlsHostChart* LoadHostChart(const char*, size_t);
  friend xlsHostChart* CloneHostChart(const xlsHostChart*, const char*, size_t);
  xlsHostChart();
  friend bool PaintHostChart(xlsHostChart*, KrPainter*, const KrRect&, int32_t, int32_t);
  friend std::unique_ptr<KrDib> RenderHostChartImage(xlsHostChart*, const KrRect&);
  // Reads the series from the data sheet when asked to.
  void refreshSeries();
  std::unique_ptr<xlsChartDrawing> drawing_;
  int32_t sheet_ = -1;
  uint8_t refresh_ = 0;
};

// Most sheets the shared workbook takes; charts past them keep no data sheet.
constexpr int32_t kHostChartMaxSheets = 32767;

// A host document's chart of chart-part bytes, bound to a data sheet of the
// shared workbook that its cached values fill; null when the bytes hold no
// chart.
xlsHostChart* LoadHostChart(const char* bytes, size_t size);
// A copy of a chart (made again from its part's bytes) bound to a sheet of
// its own holding the cells of the source's data sheet; null when the bytes
// hold no chart.
xlsHostChart* CloneHostChart(const xlsHostChart* source, const char* bytes, size_t size);
void ReleaseHostChart(xlsHostChart* chart);

// Paints the chart into the device rectangle as it is (the document
// painter's road); false when only its box was drawn.
bool PaintHostChart(xlsHostChart* chart, KrPainter* painter, const KrRect& rect, int32_t dpi = 96,
                    int32_t zoom = 10000);
// Draws the chart into the device rectangle for a host. With `fullSize` the whole rectangle, otherwise the part on a
// screen of screenWidth x screenHeight; more than 5,000,000 pixels are
// scaled down (HostChartDrawSize). False when nothing could be drawn.
bool DrawHostChart(xlsHostChart* chart, KrPainter* painter, const KrRect& rect, bool fullSize, int32_t screenWidth,
                   int32_t screenHeight, int32_t dpi = 96, int32_t zoom = 10000);
// The chart on a new white 16-bit image of the rectangle's size (at least
// one pixel each way); null for sizes the images refuse.
std::unique_ptr<KrDib> RenderHostChartImage(xlsHostChart* chart, const KrRect& rect);
