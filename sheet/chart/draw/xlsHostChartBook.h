// The chart-data workbook of host documents' charts. Every chart of a
// word-processor document or a presentation loaded here is bound to a sheet
// of one shared workbook, the sheet frame's (a frame with a new workbook is
// made when there is none): its part's cached values are written into that
// sheet and its series read their names, categories and values from those
// cells (formulas of the part are never evaluated). A copy gets a sheet of
// its own with the cells of its source's. The workbook lives as long as the
// frame; sheets are not removed before. A chart whose frame went draws the
// values it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/geometry/KrRect.h"

class DmlTheme;
class KrDib;
class KrPainter;
class KrPictureTarget;
class OoxmlChartPart;
class OoxmlPackage;
class xlsBook;
class xlsChartDrawing;
class xlsPalette;
class xlsSheet;
struct ChartSeriesRecord;
struct ChartSettingsRecord;

class xlsHostChart {
 public:
  ~xlsHostChart();
  xlsHostChart(const xlsHostChart&) = delete;
  xlsHostChart& operator=(const xlsHostChart&) = delete;

  xlsChartDrawing* drawing() const { return drawing_.get(); }
  // The data sheet the chart is bound to (null when the workbook had no
  // room for one, or when the frame's workbook is no longer the one it was
  // bound to: the chart then draws from its cached values).
  xlsSheet* dataSheet() const;
  int32_t sheetIndex() const { return sheet_; }
  // The chart-data workbook: the sheet frame's, or null without a frame.
  static xlsBook* sharedBook();
  // The index of the sheet the next chart is bound to.
  static int32_t boundSheet();
  // Asks for the series to be read from the data sheet before the next
  // drawing (its cells changed). Until then the chart draws the values it
  // holds, which the sheet was filled with.
  void dataChanged() { refresh_ = 1; }

 private:
  friend xlsHostChart* LoadHostChart(const char*, size_t, bool);
  friend xlsHostChart* LoadHostChart(OoxmlPackage*, const char*, const char*, ChartSettingsRecord*, const DmlTheme*,
                                     int32_t);
  friend xlsHostChart* CloneHostChart(const xlsHostChart*);
  xlsHostChart();
  friend bool PaintHostChart(xlsHostChart*, KrPainter*, const KrRect&, int32_t, int32_t);
  friend std::unique_ptr<KrDib> RenderHostChartImage(xlsHostChart*, const KrRect&);
  friend bool AddHostChartSeries(xlsHostChart*, const ChartSeriesRecord&);
  friend bool ApplyHostChartRecord(xlsHostChart*, const ChartSettingsRecord&);
  friend bool HostChartRecord(xlsHostChart*, ChartSettingsRecord*);
  // Reads the series from the data sheet when asked to.
  void refreshSeries();
  // The chart's theme colours (null: the standard ones); before the
  // drawing, which borrows it.
  std::unique_ptr<xlsPalette> palette_;
  std::unique_ptr<xlsChartDrawing> drawing_;
  uint32_t book_ = 0;  // the serial of the workbook bound to
  int32_t sheet_ = -1;
  uint8_t refresh_ = 0;
};

// Most sheets the shared workbook takes; charts past them keep no data sheet.
constexpr int32_t kHostChartMaxSheets = 32767;

// A host document's chart of chart-part bytes, bound to a data sheet of the
// shared workbook that its cached values fill; null when the bytes hold no
// chart or no frame can be had (the frame is made first in any case).
// A slide's chart whose part gives its chart space no shape properties
// shows the slide through it (no fill, no outline); a document's keeps the
// chart area's automatic box.
xlsHostChart* LoadHostChart(const char* bytes, size_t size, bool onSlide);
// A host document's chart read from its package: the chart part that the
// chart relationship `relationshipId` of the host part `hostPartPath` names.
// The chart's theme is its part's theme override, else `theme` (may be
// null: the standard colours). A chart whose part names an embedded
// workbook gets that workbook's sheets in the shared workbook, from the
// bound index on (its series then name them): the sheet its first series'
// name comes from, else the first of them, is its data sheet. Otherwise,
// or when the embedded workbook gives no sheet, it is bound to a sheet
// filled with its cached values. Null when the part is missing or holds no
// chart, or no frame can be had (the frame is made first in any case).
// `chartData` (may be null) is the host's chart data record: a title and a
// legend place it gives apply to the chart, and the chart's type,
// stacking, title and legend are written back into it. The chart holds
// `hostValue` for the host. A host part of a presentation (under "ppt/")
// holds a slide's chart, any other a document's (see above).
xlsHostChart* LoadHostChart(OoxmlPackage* package, const char* hostPartPath, const char* relationshipId,
                            ChartSettingsRecord* chartData, const DmlTheme* theme, int32_t hostValue);
// The sheet name a series reference's formula names: the text before its
// first "!" (between single quotes when it is longer than two characters
// and starts and ends with one). False when it has no "!" or starts with it.
bool HostChartSheetName(const std::string& formula, std::string* name);
// A copy of a chart (a deep copy of its chart: every series, added ones
// included, with its formats, axes and texts) bound to a sheet of its own
// holding the cells of the source's data sheet; null without a source or a
// sheet frame.
xlsHostChart* CloneHostChart(const xlsHostChart* source);
void ReleaseHostChart(xlsHostChart* chart);
// One more series of a host's chart, built from a chart-part series record
// (its cached values); the data sheet is laid out again with it, edits of
// its cells taken first. False without a chart or when the chart holds the
// most series.
bool AddHostChartSeries(xlsHostChart* chart, const ChartSeriesRecord& record);

// The chart's own data as an editor record (ChartSettings::recordOfChart),
// its data sheet's edits taken first; false without a chart.
bool HostChartRecord(xlsHostChart* chart, ChartSettingsRecord* out);
// Applies the parts of an editor record its mask names to the chart; the
// data sheet is laid out again from the chart's new data (the chart's own
// copy, never a released workbook). False without a chart.
bool ApplyHostChartRecord(xlsHostChart* chart, const ChartSettingsRecord& record);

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

// A chart part drawn into an image for a host: the part's bytes, the bytes
// of the workbook embedded with it (an XLSX package; none: null) and the
// rectangle whose size the image takes (scaled down to 1,000,000 pixels,
// ChartPartImageSize).
struct ChartPartImageRequest {
  KrRect rect;
  const char* chart = nullptr;
  size_t chartSize = 0;
  const uint8_t* workbook = nullptr;
  size_t workbookSize = 0;
};
// Draws the chart on white into `image` (made anew, 16 bits per pixel):
// 1 when drawn, else 0 (no chart in the part, an embedded workbook that
// cannot be read or has no sheet, an image the size refuses, or nothing
// laid out; the image then holds no pixels). The series show the part's
// cached values; formulas are never evaluated.
int32_t RenderChartPartImage(KrDib* image, const ChartPartImageRequest& request);
// The picture of a package's chart part (the renderer of OoxmlChartPart):
// the part named by the source part's relationship, with the workbook its
// external data names, drawn at the target's size (without a target, at
// the part's box at 96 dpi).
bool RenderOoxmlChartPart(OoxmlChartPart* part, KrPictureTarget* target, KrDib* image);
