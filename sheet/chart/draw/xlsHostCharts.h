// Charts outside a sheet's own cells: sample charts of the chart-style
// gallery, chart images at a host's size (bounded), the drawn size of a
// host document's chart, and the style previews of the selected chart.
#pragma once

#include <cstdint>
#include <memory>

#include "common/geometry/KrRect.h"
#include "sheet/chart/reader/ChartSettings.h"

class KrDib;
class xlsChartDrawing;
class xlsFrameChartState;
class xlsPalette;

// The chart data record of a sample chart: the gallery's sample data for a
// chart-type list index (0 columns, 1 bars, 2 pie, 3 line, 4 scatter, 5
// area, 6 doughnut, 7 radar, 8 surface, 9 bubble; other types the
// two-by-two sample), `variant` as its 3-D choice and `extra` as its
// stacking choice, no legend, empty titles and names, the values as
// decimal texts series by series.
ChartSettingsRecord SampleChartRecord(int32_t type, int32_t variant, int32_t extra);
// A chart built from that record (types without a chart kind of their own
// stay columns). Its series take the automatic formats of the chart style
// set on it afterwards; its names and title are empty; a pie with a
// non-zero variant has an elevation of 30 degrees. The chart holds
// `hostValue` for its host. The sample belongs to the sheet frame's
// workbook (the frame is made when the slot is empty and kept) and holds
// its values in a data sheet of its own (`xlsChartDrawing::dataSheet`);
// null when no frame with a workbook can be had.
std::unique_ptr<xlsChartDrawing> CreateSampleChart(int32_t type, int32_t variant, int32_t extra, int32_t hostValue,
                                                   xlsPalette* palette);

// The chart drawn at 100 % and `dpi` into a new 16-bit image of width x
// height pixels (at least one each way; white first when `white`). Null for
// sizes beyond the screen limit (32,767) or when the chart did not lay out;
// with `statusOnNoImage`, an image that cannot be made also sets the engine
// status word to -1.
std::unique_ptr<KrDib> RenderChartImage(xlsChartDrawing* chart, int32_t width, int32_t height, bool white,
                                        int32_t dpi = 96, bool statusOnNoImage = false);

// The size a host document's chart is drawn at: its rectangle when
// `fullSize`, else the part of it on a screen of screenWidth x screenHeight;
// more than 5,000,000 pixels are scaled down to that area (truncated), and
// the layout size then follows the drawn size, else it is the full
// rectangle.
void HostChartDrawSize(const KrRect& rect, bool fullSize, int32_t screenWidth, int32_t screenHeight,
                       int32_t* width, int32_t* height, int32_t* layoutWidth, int32_t* layoutHeight);
// The size of a chart part's image: the rectangle's, scaled down to at most
// 1,000,000 pixels (truncated).
void ChartPartImageSize(const KrRect& rect, int32_t* width, int32_t* height);

// The style previews of the selected chart: a copy of its type and options
// with two series of two sample points and no texts, drawn once per chart
// style of the preview table into width x height images handed to `sink`
// (index, style number, image; the sink may keep the image). 1 when the
// previews were made, 0 without a single selected chart, for a count
// outside 1..24 or sizes the images refuse.
using ChartPreviewSink = void (*)(void* context, int32_t index, int32_t style, std::unique_ptr<KrDib> image);
int32_t SheetChartRenderStylePreviews(const xlsFrameChartState& state, int32_t count, int32_t width,
                                      int32_t height, ChartPreviewSink sink, void* context);
