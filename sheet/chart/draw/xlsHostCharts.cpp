/*
 * Builds the gallery's sample charts, paints charts into 16-bit images, works out bounded drawing
 * sizes and renders a run of style previews. A sample goes from a small value table through a text
 * record into a chart model, whose final state is then written to a data sheet that the drawing
 * owns. Single images and previews share one rendering function, which checks a size before it
 * makes the pixels and answers null when nothing was laid out. The size functions are plain
 * arithmetic and keep no state. A model changed here is marked dirty before it is handed on or
 * painted.
 */
#include "sheet/chart/draw/xlsHostCharts.h"

#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "common/context/KrSetErrorCode.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/xlsChartDrawing.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/chart/draw/xlsChartTypeView.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/reader/ChartSettings.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/book/xlsBook.h"
#include "sheet/objects/xlsChartCommands.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The pointer borrows one of the static tables of sampleOf, so a Sample can be copied and kept
// without owning anything. A table holds series * categories numbers.
struct Sample {
  int32_t series, categories;
  const int32_t* values;  // series by series
};

// The gallery's sample data by request type.
Sample sampleOf(int32_t type) {
  static const int32_t kPie[] = {35, 45, 20};
  static const int32_t kLine[] = {20, 10, 25, 13, 40, 20, 35, 20};
  static const int32_t kScatter[] = {10, 45, 35, 10, 50, 25, 18, 40};
  static const int32_t kArea[] = {45, 35, 50, 35, 40, 20, 35, 10};
  static const int32_t kRadar[] = {32, 32, 28, 12, 12, 12, 12, 28};
  static const int32_t kSurface[] = {10, 40, 30, 25, 70, 20, 25, 60, 35};
  static const int32_t kOther[] = {35, 45, 50, 30};
  switch (type) {
    case 2: return {1, 3, kPie};
    case 3: return {2, 4, kLine};
    case 4: return {2, 4, kScatter};
    case 5: return {2, 4, kArea};
    case 7: return {2, 4, kRadar};
    case 8: return {3, 3, kSurface};
    default: return {2, 2, kOther};
  }
}

// With two points per series, the values {35, 45, 50, 30} give series 0 the pair 35, 45 and series
// 1 the pair 50, 30. A null `names` gives empty categories. When the plot takes no further series
// the loop stops, and the series already added stay.
void fill(xlsChartModel* chart, int32_t seriesCount, int32_t points, const int32_t* values, const char* const* names) {
  xlsChart* plot = chart->getPlot();
  for (int32_t s = 0; s < seriesCount; ++s) {
    xlsChartSeries* series = plot->addSeries(s);
    if (series == nullptr) return;
    series->setName("");
    series->setPointCount(points);
    for (int32_t k = 0; k < points; ++k) {
      series->setValue(k, values[s * points + k]);
      series->setCategory(k, names != nullptr ? names[k] : "");
    }
  }
}

}  // namespace

// The counts, the name lists and the values come from one sample, so their lengths agree: type 2
// gives one series, three items and the texts "35", "45" and "20".
ChartSettingsRecord SampleChartRecord(int32_t type, int32_t variant, int32_t extra) {
  ChartSettingsRecord record;
  record.typeIndex = static_cast<int16_t>(type);
  record.legendCode = 0;
  record.threeD = static_cast<int16_t>(variant);
  record.stacking = static_cast<int16_t>(extra);
  const Sample sample = sampleOf(type);
  record.seriesCount = static_cast<int16_t>(sample.series);
  record.itemCount = static_cast<uint16_t>(sample.categories);
  record.seriesNames.assign(static_cast<size_t>(sample.series), std::string());
  record.itemNames.assign(static_cast<size_t>(sample.categories), std::string());
  for (int32_t i = 0; i < sample.series * sample.categories; ++i) record.values.push_back(std::to_string(sample.values[i]));
  return record;
}

// The order of steps matters: applyNew creates the series, the loop and the resets after it strip
// formats and names, and only then is the data sheet filled, so the sheet is written from the
// chart's final state.
std::unique_ptr<xlsChartDrawing> CreateSampleChart(int32_t type, int32_t variant, int32_t extra, int32_t hostValue,
                                                   xlsPalette* palette) {
  // The sample is a chart of the sheet frame's workbook (the frame made
  // when there is none) over a data sheet of its own.
  xlsFrame* frame = SheetFrameOnDemand();
  xlsBook* book = frame != nullptr ? frame->getBook() : nullptr;
  if (book == nullptr) return nullptr;
  std::unique_ptr<xlsSheet> sheet(new (std::nothrow) xlsSheet(book, -1, true, true));
  if (sheet == nullptr) return nullptr;
  auto chart = std::make_unique<xlsChartDrawing>(palette);
  xlsChartModel* model = chart->model();
  model->hostValue = hostValue;
  ChartSettings::applyNew(model, SampleChartRecord(type, variant, extra), 1);
  // The sample shows the gallery's style alone: every series takes the
  // automatic formats of the style set on it, and nothing is named.
  xlsChart* plot = model->getPlot();
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
    xlsChartSeries* series = plot->getSeries(i);
    series->area.makeAutomatic(false);
    series->autoFill = 1;
    series->autoLine = 1;
  }
  model->showTitle = 0;
  model->getTitle()->setText("");
  if (xlsChartSeries* first = plot->getSeries(0)) first->setName("");
  model->legend().visible = 0;
  // A pie's variant is seen from a steeper angle.
  if (type == 2 && variant != 0) plot->elevation = 30;
  ChartSettings::fillDataSheet(model, sheet.get());
  // The drawing takes ownership here and `sheet` is null afterwards, so it has to be filled before
  // this line.
  chart->setDataSheet(std::move(sheet));
  model->markDirty();
  return chart;
}

// A failure gives null instead of a half-drawn image. Only an image that cannot be made sets the
// error code here; a painter that does not begin or a chart that does not paint returns null
// without it.
std::unique_ptr<KrDib> RenderChartImage(xlsChartDrawing* chart, int32_t width, int32_t height, bool white,
                                        int32_t dpi, bool statusOnNoImage) {
  if (chart == nullptr) return nullptr;
  const int32_t w = width < 1 ? 1 : width, h = height < 1 ? 1 : height;
  size_t bytes = 0;
  std::unique_ptr<KrDib> image(new KrDib());
  // The size check comes first, so create is not asked for pixels of a refused size.
  if (!SheetChartImageBytes(w, h, &bytes) || image == nullptr || image->create(w, h, 16) != 1 ||
      image->bits() == nullptr) {
    if (statusOnNoImage) KrSetErrorCode(-1);
    return nullptr;
  }
  if (white) image->fill(0xFFFFFF, 255);
  // Declared after the image, the painter is destroyed before it on the early returns, while the
  // pixels it is bound to still exist.
  KrPainter painter;
  if (!painter.begin(image.get())) return nullptr;
  if (!chart->paint(&painter, KrRect(0, 0, w, h), dpi > 0 ? dpi : 96, 10000)) return nullptr;
  return image;
}

// Clipping to the screen changes the drawn size but not the layout size: a rectangle from left
// -100 to right 500 on a screen 400 wide is drawn 400 pixels wide and laid out 600 wide.
void HostChartDrawSize(const KrRect& rect, bool fullSize, int32_t screenWidth, int32_t screenHeight,
                       int32_t* width, int32_t* height, int32_t* layoutWidth, int32_t* layoutHeight) {
  int64_t w = static_cast<int64_t>(rect.right) - rect.left;
  int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
  const int64_t fullW = w, fullH = h;
  if (!fullSize) {
    // The part on the screen.
    w = (rect.right < screenWidth ? rect.right : screenWidth) - (rect.left > 0 ? rect.left : 0);
    h = (rect.bottom < screenHeight ? rect.bottom : screenHeight) - (rect.top > 0 ? rect.top : 0);
    if (w > screenWidth) w = screenWidth;
    if (h > screenHeight) h = screenHeight;
  }
  // A rectangle wholly off the screen comes out negative and is drawn with a zero side.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  constexpr int64_t kMaxPixels = 5000000;
  int64_t lw = fullW, lh = fullH;
  if (w * h > kMaxPixels) {
    const double scale = static_cast<double>(kMaxPixels) / static_cast<double>(w * h);
    w = static_cast<int64_t>(static_cast<double>(w) * scale);
    h = static_cast<int64_t>(static_cast<double>(h) * scale);
    lw = w, lh = h;
  }
  *width = static_cast<int32_t>(w), *height = static_cast<int32_t>(h);
  *layoutWidth = static_cast<int32_t>(lw), *layoutHeight = static_cast<int32_t>(lh);
}

void ChartPartImageSize(const KrRect& rect, int32_t* width, int32_t* height) {
  int64_t w = static_cast<int64_t>(rect.right) - rect.left;
  int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
  // Zeroing each side before the product matters: two negative sides would multiply to a positive
  // area and could pass for a large image.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  constexpr int64_t kMaxPixels = 1000000;
  if (w * h > kMaxPixels) {
    const double scale = static_cast<double>(kMaxPixels) / static_cast<double>(w * h);
    w = static_cast<int64_t>(static_cast<double>(w) * scale);
    h = static_cast<int64_t>(static_cast<double>(h) * scale);
  }
  *width = static_cast<int32_t>(w), *height = static_cast<int32_t>(h);
}

// The result 0 is returned only before the first call of `sink`. Once the loop runs the result is
// 1, and a style whose picture failed reaches the sink as a null image.
int32_t SheetChartRenderStylePreviews(const xlsFrameChartState& state, int32_t count, int32_t width,
                                      int32_t height, ChartPreviewSink sink, void* context) {
  int32_t styles[kSheetChartStylePreviews];
  if (sink == nullptr || SheetChartStylePreviews(count, styles) != count) return 0;
  size_t bytes = 0;
  if (!SheetChartImageBytes(width, height, &bytes)) return 0;
  xlsChartFrame* frame = state.singleSelectedChart();
  xlsChartDrawing* source = SheetChartDrawingOfFrame(frame);
  if (source == nullptr) return 0;
  const xlsChartModel* from = source->model();
  const xlsChart* fromPlot = from->getPlot();
  // The scratch chart: the selected chart's type and options over two
  // series of two sample points, without texts, legend or plot border.
  xlsChartDrawing scratch(source->getPalette());
  xlsChartModel* model = scratch.model();
  model->setChartType(from->getChartType());
  xlsChart* plot = model->getPlot();
  plot->stacked = fromPlot->stacked;
  plot->percent = fromPlot->percent;
  plot->clustered = fromPlot->clustered;
  plot->is3D = fromPlot->is3D;
  plot->overlap = fromPlot->overlap;
  plot->barShape = fromPlot->barShape;
  plot->varyColors = fromPlot->varyColors;
  static const int32_t kValues[] = {35, 45, 50, 30};
  static const char* const kCategories[] = {"5", "6"};
  fill(model, 2, 2, kValues, kCategories);
  // The sample takes the chart's type and subtype as a new chart would:
  // its lines and markers, explosions, styles and 3-D view.
  int16_t mainType = -1, subtype = -1;
  // When no main type is filled in, it stays -1 and the scratch chart keeps the type and options
  // copied above.
  SheetChartTypeOfChart(frame, &mainType, &subtype);
  if (mainType >= 0) SheetChartApplyType(model, mainType, subtype, false);
  // These come after SheetChartApplyType, so nothing the type brings along can put a title, a
  // legend or a plot border back.
  model->showTitle = 0;
  model->legend().visible = 0;
  plot->plotArea.setNoLine();
  // One scratch chart serves the whole run. Only its style number changes, and it is marked dirty
  // each time so that the next painting takes up the new style.
  for (int32_t i = 0; i < count; ++i) {
    model->styleNumber = styles[i];
    model->markDirty();
    sink(context, i, styles[i], RenderChartImage(&scratch, width, height, true));
  }
  return 1;
}
