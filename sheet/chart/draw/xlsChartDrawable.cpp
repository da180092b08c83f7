/*
 * Lays out, paints and hit-tests a whole chart, and settles the colours, lines and fills its
 * series are drawn with. The layout method places the title first, then the legend, and gives the
 * plot what is left; paint and hitTest work from the boxes and drawables it stored, so it has to
 * run before them and again after the model changes. The plot object is kept between layouts while
 * the chart type stays the same. Budgets for data labels and bevel faces are shared by all series
 * and limit how much one chart may draw.
 */
#include "sheet/chart/draw/xlsChartDrawable.h"

#include <algorithm>
#include <utility>

#include "sheet/chart/draw/ChartBevel.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartStockLines.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/ChartTypeRenderers.h"
#include "sheet/chart/draw/ChartLineSeries.h"
#include "sheet/chart/draw/ChartPieSeries.h"
#include "sheet/chart/draw/ChartRadarSeries.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartSurfacePlot.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/model/xlsChartStyle.h"
#include "sheet/base/xlsPalette.h"

xlsChartDrawable::xlsChartDrawable(xlsChartModel* model) : model_(model) {}

xlsChartDrawable::~xlsChartDrawable() = default;

// Codes without a plot class give null, which layout takes as a sign to leave its present plot in
// place.
std::unique_ptr<ChartPlotBase> xlsChartDrawable::createPlot(xlsChartDrawable* chart, int16_t chartType) {
  switch (chartType) {
    case xlsChartModel::kColumn:
      return std::make_unique<ChartColumnPlot>(chart);
    case xlsChartModel::kBar:
      return std::make_unique<ChartBarPlot>(chart);
    case xlsChartModel::kLine:
      return std::make_unique<ChartLinePlot>(chart);
    case xlsChartModel::kCombination:
      return std::make_unique<ChartComboPlot>(chart);
    case xlsChartModel::kArea:
      return std::make_unique<ChartAreaPlot>(chart);
    case xlsChartModel::kStepArea:
      return std::make_unique<ChartStepAreaPlot>(chart);
    case xlsChartModel::kScatter:
      return std::make_unique<ChartScatterPlot>(chart);
    case xlsChartModel::kBubble:
      return std::make_unique<ChartBubblePlot>(chart);
    case xlsChartModel::kRadar:
      return std::make_unique<ChartRadarPlot>(chart);
    case xlsChartModel::kSurface:
      return std::make_unique<ChartSurfacePlot>(chart);
    case xlsChartModel::kDoughnut:
      return std::make_unique<ChartDoughnutPlot>(chart);
    case xlsChartModel::kPie:
      return std::make_unique<ChartPiePlot>(chart);
    default:
      return nullptr;
  }
}

// Picks an index and a count, and the style turns the pair into a colour. By point the count is
// the series' points; by series it is the number of series. A null series is coloured as index 0.
int32_t xlsChartDrawable::automaticColour(const xlsChartSeries* series, int32_t point) const {
  const xlsChart* container = model_->getPlot();
  int32_t index = series != nullptr ? series->dataIndex() : 0;
  int32_t count = 0;
  // Varied colours go by point in pies and doughnuts (whatever their
  // number of series: a pie shows its first) and in charts of one series;
  // without them every point takes its series' colour.
  const bool byPoint = container != nullptr && point >= 0 && container->varyColors != 0 &&
                       (!model_->hasAxes() || container->getSeriesCount() == 1);
  if (byPoint) {
    index = point;
    count = series != nullptr ? series->getPointCount() : 0;
  } else if (container != nullptr) {
    // Data indices may have gaps: two series with indices 0 and 4 give a count of 5, so that the
    // index stays below the count.
    count = container->getSeriesCount();
    for (int32_t i = 0; i < container->getSeriesCount(); ++i)
      count = std::max(count, container->getSeries(i)->dataIndex() + 1);
  }
  // Charts of binary workbooks colour their series from the palette (the
  // BIFF default colours), the others from the chart style's accents.
  const xlsChartHost* host = model_->getOwner();
  // A chart without a host is coloured like one from an OOXML workbook.
  return xlsChartStyle::seriesColor(model_, index, count, model_->styleNumber, host == nullptr || host->isOoxmlWorkbook());
}

// Without a host the answer is false, in line with automaticColour, which then uses the style's
// accents.
bool xlsChartDrawable::hairlineOutlines() const {
  const xlsChartHost* host = model_->getOwner();
  return host != nullptr && !host->isOoxmlWorkbook();
}

// Settles a series' line in three steps: the line stored for the point or series, else a coloured
// line for types that consist of lines, else the outline of a filled shape. On a null series or
// output it does nothing.
void xlsChartDrawable::seriesLine(const xlsChartSeries* series, int32_t point, int32_t dpi, xlsLineFormat* out) const {
  if (series == nullptr || out == nullptr) return;
  const xlsChart* container = model_->getPlot();
  const int16_t own = series->effectiveChartType();
  // A line chart with depth is drawn as solid bands, so it takes the outline rules instead.
  const bool lineType = own == xlsChartModel::kScatter || (own == xlsChartModel::kLine && container->is3D == 0) ||
                        own == xlsChartModel::kRadar;
  const int32_t style = model_->styleNumber;
  const int32_t row = xlsChartStyle::styleRow(style);
  const int32_t rowWeight = row == 1 ? 45 : row == 4 ? 105 : 75;
  const xlsChartArea& area = pointArea(series, point);
  const xlsLineFormat& line = area.line;
  const int32_t colour = automaticColour(series, point);
  // Both the series and the stored line must be non-automatic. Style, colour and weight can each
  // still be automatic and are then filled in one by one: a line type gets a solid line of the
  // style's weight, a filled shape no line.
  if (!series->autoLine && line.automatic == 0) {
    out->set(line.styleAuto ? static_cast<int16_t>(lineType ? 1 : kChartNoLine) : line.style,
             line.colorAuto ? colour : line.color, line.weightAuto ? (lineType ? rowWeight : 1) : line.weight, 0);
    return;
  }
  if (lineType) {
    out->set(1, colour, rowWeight, 0);
    return;
  }
  bool has = false;
  xlsChartModel* chart = model_;
  // `has` tells whether the chart style gives its shapes a border. If not, the result is no line,
  // yet with the width of one pixel in twips: at 96 dpi (1440 + 48) / 96 gives 15.
  const int32_t border = xlsChartStyle::borderColor(chart, series->dataIndex(), style, true, &has);
  // Comes before the style's border, so charts of binary workbooks get a hairline whatever their
  // style number says.
  if (hairlineOutlines()) {
    out->set(1, 8, 0, 0);
  } else if (has) {
    out->set(1, border, 15, 0);
  } else {
    // One screen pixel, drawn nowhere.
    out->set(kChartNoLine, 0, dpi > 0 ? (1440 + dpi / 2) / dpi : 15, 0);
  }
}

// Moves a box inside the chart less a margin of gx and gy; its size never changes. Each direction
// is corrected once, so the box must fit between the margins to end up wholly inside. In a chart
// from 0 to 200 with margin 5, a box 40 wide at 180 moves to 155.
void xlsChartDrawable::keepInside(xlsRect* box, int32_t gx, int32_t gy) const {
  int32_t bx = box->x, by = box->y;
  if (by < y + gy) {
    by = y + gy;
  } else if (by + box->height > y + height - gy) {
    by = y + height - gy - box->height;
  }
  if (bx < x + gx) {
    bx = x + gx;
  } else if (bx + box->width > x + width - gx) {
    bx = x + width - gx - box->width;
  }
  box->setBounds(bx, by, box->width, box->height);
}

// A point's own formatting replaces the series' as a whole; the two are not merged. The series
// must not be null, and the reference points into it or its point.
const xlsChartArea& xlsChartDrawable::pointArea(const xlsChartSeries* series, int32_t point) const {
  const xlsChartDataPoint* p = series->findPoint(point);
  if (p != nullptr && p->ownArea() != nullptr) return *p->ownArea();
  return series->area;
}

// Either flag is enough, so a point can add inversion but not switch off its series'. `p` may be
// null for a point without settings of its own.
bool xlsChartDrawable::invertsNegative(const xlsChartSeries* series, const xlsChartDataPoint* p) {
  // Only columns and bars show their negative values inverted.
  const int16_t type = series->effectiveChartType();
  if (type != xlsChartModel::kColumn && type != xlsChartModel::kBar) return false;
  return (p != nullptr && p->invertIfNegative) || series->invertIfNegative;
}

// Returns false when the shape has no fill, and then leaves the colour untouched.
bool xlsChartDrawable::fillColour(const xlsChartSeries* series, int32_t point, int32_t* colour) const {
  const xlsChartDataPoint* p = series->findPoint(point);
  const xlsChartArea& area = pointArea(series, point);
  const bool own = p != nullptr && p->ownArea() != nullptr;
  // A point's own area counts even while the series is automatic; without one, the stored fill is
  // used only when the series is not automatic.
  if ((own || !series->autoFill) && area.fill.automatic == 0) {
    if (area.fill.pattern == 0) return false;
    *colour = area.fill.foreColor;
  } else {
    *colour = automaticColour(series, point);
  }
  // Negative values of a series that inverts them are filled white.
  double v = 0;
  // Comes last, so white replaces stored and automatic colours alike. An unfilled shape has
  // already returned and stays unfilled.
  const bool invert = invertsNegative(series, p);
  if (invert && series->valueAt(point, &v) && v < 0) *colour = model_->colorIndexOf(0xFFFFFF);
  return true;
}

// Returns true with the gradient set when the point is to be filled with one: either the stored
// gradient or one derived from the chart style. False sends the caller on to the other fills.
bool xlsChartDrawable::gradientFill(const ChartGraphics* g, const xlsChartSeries* series, int32_t point,
                                    ChartGradient* out) const {
  if (series == nullptr || out == nullptr) return false;
  const xlsChartDataPoint* p = series->findPoint(point);
  const xlsChartArea& area = pointArea(series, point);
  const bool own = p != nullptr && p->ownArea() != nullptr;
  // Swaps the red and blue bytes, since the palette gives RGB and the painter takes BGR: 0x112233
  // becomes 0x332211.
  const auto bgrOf = [](uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  const xlsPalette* palette = model_->getPalette();
  // The file's own gradient, at its angle or from its path's focus.
  if ((own || !series->autoFill) && ChartShapes::gradientOf(g, area.fill, out)) return true;
  // Styles 17 to 24 are the ones that shade an automatic fill; with any other style it stays flat.
  if (model_->styleNumber < 17 || model_->styleNumber > 24) return false;
  // A fill stored as a plain colour must not be shaded by the style.
  if ((own || !series->autoFill) && area.fill.automatic == 0) return false;
  double v = 0;
  const bool invert = invertsNegative(series, p);
  // Leaves the style's shading off inverted negative values, so that the white from fillColour
  // shows.
  if (invert && series->valueAt(point, &v) && v < 0) return false;
  const int32_t index = automaticColour(series, point);
  if (palette == nullptr || index < 0) return false;
  const uint32_t rgb = palette->getColor(static_cast<uint32_t>(index)) & 0xFFFFFF;
  *out = ChartGradient();
  // Both ends come from the point's automatic colour, so the shading follows varied colours as
  // well.
  out->first = bgrOf(xlsChartStyle::darken(rgb, 0.8));
  out->last = bgrOf(xlsChartStyle::darken(rgb, 0.5));
  return true;
}

// Hatching comes from a stored fill alone, never from an automatic one. Inverted negative values
// are refused, which leaves them to the plain white fill.
bool xlsChartDrawable::hatchFill(const ChartGraphics* g, const xlsChartSeries* series,
                                 int32_t point, ChartHatch* out) const {
  if (series == nullptr || out == nullptr) return false;
  const xlsChartDataPoint* p = series->findPoint(point);
  const xlsChartArea& area = pointArea(series, point);
  const bool own = p != nullptr && p->ownArea() != nullptr;
  if (!own && series->autoFill) return false;
  double v = 0;
  const bool invert = invertsNegative(series, p);
  if (invert && series->valueAt(point, &v) && v < 0) return false;
  return ChartShapes::hatchOf(g, area.fill, out);
}

// Tries gradient, hatch, bevel and plain fill in that order, and the first that applies wins. With
// `fill` false just the outline is drawn. `bgr` is the colour for the bevelled and plain cases.
void xlsChartDrawable::fillPointShape(ChartGraphics* g, const xlsChartSeries* series, int32_t point,
                                      const std::vector<KrPoint>& pts, bool fill, uint32_t bgr, const ChartPen& pen) const {
  ChartGradient gradient;
  ChartHatch hatch;
  if (fill && gradientFill(g, series, point, &gradient)) {
    ChartShapes::gradientPolygon(g, pts, gradient, pen);
  } else if (fill && hatchFill(g, series, point, &hatch)) {
    ChartShapes::hatchPolygon(g, pts, hatch, pen);
  } else if (fill && ChartBevel::styleBevels(model_) &&
             bevelFacesLeft_ >= static_cast<int64_t>(pts.size()) * 19) {
    // Each corner of the shape is charged as 19 faces, so a polygon of 100 points costs 1900. Once
    // the rest is too small for a shape it is filled flat, though a smaller one later may still be
    // bevelled. The bevel has no outline, so the polygon after it adds one without a fill.
    bevelFacesLeft_ -= static_cast<int64_t>(pts.size()) * 19;
    ChartBevel::drawBevelledPolygon(g, pts, bgr, ChartBevel::Settings());
    ChartShapes::polygon(g, pts, false, 0, pen);
  } else {
    ChartShapes::polygon(g, pts, fill, bgr, pen);
  }
}

// Places everything in `box`. False means the model is not ready and there is no plot; true does
// not promise one, as a chart whose type has never had a plot also returns true.
bool xlsChartDrawable::layout(ChartGraphics* g, const xlsRect& box) {
  setBoundsFrom(box);
  if (g != nullptr) {
    // Set before anything is measured, because title, legend and labels take their widths from
    // these fonts.
    g->setDefaultFace(model_->getChartAreaText()->faceName);
    g->setDefaultItalic(model_->getChartAreaText()->italic != 0);
    g->setDefaultLines(model_->getChartAreaText()->underline != 0, model_->getChartAreaText()->strikeout != 0);
    if (const xlsChartHost* host = model_->getOwner()) g->setThemeFonts(host->getThemeFont(false), host->getThemeFont(true));
  }
  // The label budget is refilled here and the bevel budget here and in paint.
  labelsLeft_ = kMaxDataLabels;
  bevelFacesLeft_ = kMaxBevelFaces;
  drawable_ = model_->isReady();
  title_.setBounds(0, 0, 0, 0);
  if (!drawable_) {
    // Dropping the plot makes the next layout with a ready model build a new one, even for the
    // same type.
    plot_.reset();
    plotType_ = -2;
    return false;
  }
  const int16_t type = model_->getChartType();
  if (type != plotType_ || !plot_) {
    // A type without a plot of its own (11 and unknown codes) keeps the
    // plot the chart had.
    if (std::unique_ptr<ChartPlotBase> made = createPlot(this, type)) {
      // The type is recorded together with its plot, so a code that has none is tried again at
      // every layout and never counts as current.
      plot_ = std::move(made);
      plotType_ = type;
    }
  }
  const int32_t pad = g->px(120, 3);
  // A pie keeps twice the chart's outer margin (a tenth of an inch) from
  // every edge of the chart and a whole margin from its legend, so that its
  // labels and an exploded slice have room; the other plots keep one pad.
  // Every plot stands a margin below the title.
  const bool pie = type == xlsChartModel::kPie;
  const int32_t margin = g->px(144, 2);
  const int32_t inset = pie ? 2 * margin : pad;
  int32_t top = box.y + inset;
  if (model_->hasTitle() && !model_->getTitle()->shownText().empty()) {
    const xlsChartTitle* title = model_->getTitle();
    if (!titleDrawable_) titleDrawable_ = std::make_unique<ChartTitleDrawable>(this);
    // An automatic pie title is the name of the first series shown.
    std::string automatic;
    const bool pieTitle = title->isDefaultText() && type == xlsChartModel::kPie;
    if (pieTitle) {
      // Hidden series are passed over. If none is visible the name stays empty, and the title
      // keeps its own text.
      for (const xlsChartSeries* s : model_->getPlot()->plotOrder()) {
        if (!s->isVisible()) continue;
        automatic = s->displayName();
        break;
      }
    }
    titleDrawable_->layout(g, title, box.width, box.height, margin, pieTitle && !automatic.empty() ? &automatic : nullptr);
    // These bounds serve twice: they push the plot down below and they are what hitTest checks for
    // the title.
    titleDrawable_->rotatedBounds(&title_);
    // An overlaid title lies on the plot and takes no room. Otherwise a title from 8 to 28 with a
    // margin of 9 moves the top from 10 to 37.
    if (!title->overlay) top = std::max(top, title_.y + title_.height + margin);
  } else {
    titleDrawable_.reset();
  }
  // Without a plot the title is still laid out and painted, but the legend is not laid out.
  if (!plot_) return true;
  const xlsChartLayoutRect& manual = model_->getPlot()->layout;
  xlsRect plotBox(box.x + inset, top, std::max(1, box.width - 2 * inset),
                  std::max(1, box.y + box.height - inset - top));
  // A surface chart's legend lists the value bands its plot finds: a first
  // layout in the whole plot box finds them.
  const bool surface = type == xlsChartModel::kSurface && model_->legend().isVisible();
  // The legend reads its entries from this plot, so the order is plot, legend, then the plot again
  // in the room that remains.
  if (surface) plot_->layout(g, plotBox, false);
  layoutLegend(g, box, &plotBox);
  bool inner = false;
  // Stored fractions of the chart replace the automatic box, including the room just taken for the
  // legend. It has to come after layoutLegend, which places the legend by the automatic box. In a
  // chart at 100 and 400 wide, x = 0.25 gives 200.
  if (!manual.automatic && manual.w > 0 && manual.h > 0) {
    const auto at = [](double f, int32_t length) { return static_cast<int32_t>(f * length); };
    plotBox.setBounds(box.x + at(manual.x, box.width), box.y + at(manual.y, box.height),
                      std::max(1, at(manual.w, box.width)), std::max(1, at(manual.h, box.height)));
    inner = manual.inner != 0;
  }
  plot_->layout(g, plotBox, inner);
  return true;
}

// Measures the legend, places it and takes its room out of `plotBox`, which comes in as the whole
// room below the title. A hidden legend drops its drawable and leaves the box alone.
void xlsChartDrawable::layoutLegend(ChartGraphics* g, const xlsRect& box, xlsRect* plotBox) {
  xlsChartLegend& legend = model_->legend();
  if (!legend.isVisible()) {
    legend_.reset();
    return;
  }
  if (!legend_) legend_ = std::make_unique<ChartLegendDrawable>(this);
  // The cast rests on layout having made the plot for the current type before it calls this
  // method.
  legend_->setSurfacePlot(model_->getChartType() == xlsChartModel::kSurface
                              ? static_cast<const ChartSurfacePlot*>(plot_.get())
                              : nullptr);
  marginX_ = g->px(144, 2);
  marginY_ = g->px(144, 2);
  // Bar charts keep at most a twentieth of their width as side margin: 160 pixels allow 8.
  if (model_->getChartType() == xlsChartModel::kBar) marginX_ = std::min(marginX_, std::max(1, box.width / 20));
  legend_->markDirty();
  // A width set before the layout bounds it, as the relayout step further down uses, so the size
  // left from an earlier layout has to be cleared.
  legend_->setBounds(0, 0, 0, 0);
  legend_->layout(g, box.width, box.height, marginX_, marginY_);
  const int32_t w = std::min(legend_->width, box.width), h = std::min(legend_->height, box.height);
  // A legend without entries takes no room from the plot.
  if (w <= 0 || h <= 0) return;
  const bool overlay = legend.overlay != 0;
  // A pie's plot gives up the legend's size and a margin from its own
  // (inset) edge; the other plots end half a margin before the legend.
  const bool pie = model_->getChartType() == xlsChartModel::kPie;
  xlsRect& p = *plotBox;
  int32_t lx = 0, ly = 0;
  switch (legend.position) {
    case xlsChartLegend::kBottom:
      lx = box.x + (box.width - w) / 2;
      ly = box.y + box.height - marginY_ - h;
      // With a chart 300 high, a margin of 10 and a legend of 20, the legend starts at 270. A plot
      // from 40 with height 250 shrinks to 225 and ends at 265; a pie shrinks by 30 to 220. The
      // minimum of 1 keeps a crowded plot from a zero or negative size.
      if (!overlay) p.height = std::max(1, pie ? p.height - h - marginY_ : std::min(p.height, ly - marginY_ / 2 - p.y));
      break;
    case xlsChartLegend::kCorner:
      lx = box.x + box.width - marginX_ - w;
      ly = p.y;
      if (!overlay) p.width = std::max(1, pie ? p.width - w - marginX_ : std::min(p.width, lx - marginX_ / 2 - p.x));
      break;
    case xlsChartLegend::kTop:
      lx = box.x + (box.width - w) / 2;
      ly = p.y;
      if (!overlay) {
        // The top edge moves down and the height shrinks by the same amount, so the plot's bottom
        // edge stays where it was.
        const int32_t moved = h + (pie ? marginY_ : marginY_ / 2);
        p.y += moved;
        p.height = std::max(1, p.height - moved);
      }
      break;
    case xlsChartLegend::kLeft:
      lx = box.x + marginX_;
      ly = box.y + (box.height - h) / 2;
      if (!overlay) {
        // The right edge is noted before x moves, so that the width can be worked out again from
        // it.
        const int32_t right = p.x + p.width;
        p.x = pie ? p.x + w + marginX_ : std::max(p.x, lx + w + marginX_ / 2);
        p.width = std::max(1, right - p.x);
      }
      break;
    default:  // right
      lx = box.x + box.width - marginX_ - w;
      // Centred on the plot's room below the title, not on the whole chart.
      ly = p.y + (p.height - h) / 2;
      if (!overlay) p.width = std::max(1, pie ? p.width - w - marginX_ : std::min(p.width, lx - marginX_ / 2 - p.x));
      break;
  }
  // A surface's band legend at a side stands in the middle of the chart's
  // height.
  if (model_->getChartType() == xlsChartModel::kSurface && legend.position != xlsChartLegend::kBottom &&
      legend.position != xlsChartLegend::kTop)
    ly = box.y + (box.height - h) / 2;
  // The plot has already given up its room for the automatic place, and a stored position does not
  // give it back.
  if (legend.manual) {
    // Placed by the file: edges from the chart's corner, factors from the
    // automatic place; a stored size lays the entries out in it.
    const int32_t mx = ChartToInt(legend.mx * box.width), my = ChartToInt(legend.my * box.height);
    // With a chart 400 wide, mx = 0.1 is 40 pixels: counted from the chart's left edge, or added
    // to the automatic place.
    lx = legend.xEdge ? box.x + mx : lx + mx;
    ly = legend.yEdge ? box.y + my : ly + my;
    // A size, or the right (bottom) edge from the chart's corner.
    const int32_t mw = legend.wEdge ? box.x + ChartToInt(legend.mw * box.width) - lx : ChartToInt(legend.mw * box.width);
    const int32_t mh = legend.hEdge ? box.y + ChartToInt(legend.mh * box.height) - ly : ChartToInt(legend.mh * box.height);
    // An edge that lies before the legend's own position gives a negative size, which counts as no
    // stored size.
    const bool sized = legend.mw > 0 && legend.mh > 0 && mw > 0 && mh > 0;
    if (sized && g->embeddedChart != 0) {
      // In a document or a presentation the entries are laid out in the
      // stored size.
      legend_->setBounds(0, 0, 0, 0);
      legend_->layoutInRect(g, std::min(box.width, mw), std::min(box.height, mh));
      // A sized legend reaching the chart's right edge ends two pixels
      // before it.
      if (lx + legend_->width >= box.x + box.width) lx = box.x + box.width - 2 - legend_->width;
    } else {
      // Elsewhere the stored width bounds an automatic layout, the entries
      // taking their own height; placed too low for them, a stacked
      // legend is cut to end at the chart's bottom margin.
      const int32_t preset = sized ? std::min(box.width, mw) : 0;
      const bool stacked = legend.position != xlsChartLegend::kBottom && legend.position != xlsChartLegend::kTop;
      // The earlier layout left its result in the bounds, so each pass must mark the legend dirty
      // and set the width again. Height 0 leaves the height to the entries.
      const auto relayout = [&](int32_t room) {
        legend_->markDirty();
        legend_->setBounds(0, 0, preset, 0);
        legend_->layout(g, box.width, box.height, marginX_, marginY_, room);
      };
      if (sized) relayout(0);
      // With a chart 300 high, a margin of 10 and the legend at 250, 40 pixels remain. A legend 70
      // high would end at 320, past 290, and is laid out again in those 40.
      const int32_t room = box.y + box.height - marginY_ - ly;
      if (stacked && ly >= box.y && room > 0 && ly + legend_->height > box.y + box.height - marginY_) relayout(room);
    }
    // The left and top limits are applied last, so a legend larger than the chart shows its
    // beginning.
    lx = std::max(box.x, std::min(lx, box.x + box.width - legend_->width));
    ly = std::max(box.y, std::min(ly, box.y + box.height - legend_->height));
  }
  // Automatic places have not been through the limits above: a legend as tall as the chart placed
  // at the bottom would start a margin above it.
  legend_->moveTo(lx, std::max(box.y, ly));
}

// Paints back to front: background, plot, data labels, title, legend. The text defaults are set
// again, so painting does not depend on layout having used the same graphics object.
void xlsChartDrawable::paint(ChartGraphics* g) {
  if (g == nullptr) return;
  g->setDefaultFace(model_->getChartAreaText()->faceName);
  g->setDefaultItalic(model_->getChartAreaText()->italic != 0);
  g->setDefaultLines(model_->getChartAreaText()->underline != 0, model_->getChartAreaText()->strikeout != 0);
  if (const xlsChartHost* host = model_->getOwner()) g->setThemeFonts(host->getThemeFont(false), host->getThemeFont(true));
  // Refilled for each paint, so painting twice after one layout bevels the same shapes.
  bevelFacesLeft_ = kMaxBevelFaces;
  // The background is drawn even when the model was not ready, in which case nothing else is.
  drawBox(g, model_->getChartAreaText()->area);
  if (!drawable_) return;
  if (plot_) {
    plot_->draw(g);
    plot_->drawDataLabels(g);
  }
  if (titleDrawable_ && model_->hasTitle()) titleDrawable_->paint(g, model_->getTitle());
  if (legend_ && model_->legend().isVisible()) legend_->paint(g);
}

// Tests from the front backwards, title and legend before the series, as they are painted later.
// Returns -1 outside the chart. `series` and `point` may be null, and are set to something other
// than -1 just for a point hit.
int32_t xlsChartDrawable::hitTest(int32_t px, int32_t py, int32_t* series, int32_t* point) const {
  if (series) *series = -1;
  if (point) *point = -1;
  if (!contains(px, py)) return -1;
  if (model_->hasTitle() && title_.contains(px, py)) return kChartKindTitle;
  // The width check passes over a legend that was laid out without entries.
  if (legend_ && legend_->width > 0 && legend_->contains(px, py)) return kChartKindLegend;
  // Axis titles and units labels where they were last drawn.
  if (const auto* axes = dynamic_cast<const ChartAxesPlot*>(plot_.get())) {
    for (int32_t i = 0; drawable_ && i < axes->getPlotAreaCount(); ++i)
      if (axes->getPlotArea(i)->titleAt(px, py) != nullptr) return kChartKindTitle;
  }
  if (drawable_ && plot_) {
    // Front to back: the last series drawn lies on top.
    for (int32_t r = plot_->getRendererCount() - 1; r >= 0; --r) {
      const ChartSeriesRenderer* renderer = plot_->getRendererAt(r);
      const int32_t hit = ChartTypeHits::pointAt(renderer, px, py);
      if (hit >= 0) {
        // Reports the series' data index, not its drawing position, which can differ; the position
        // stands in when a renderer has no series.
        if (series) *series = renderer->series() != nullptr ? renderer->series()->dataIndex() : r;
        if (point) *point = hit;
        return kChartKindPoint;
      }
      // Type 0 marks the bar renderers, which pointAt does not handle, and the static cast below
      // depends on this check.
      if (renderer->getChartType() != 0) continue;
      const auto* bars = static_cast<const ChartBarSeries*>(renderer);
      for (int32_t i = 0; i < bars->getBarCount(); ++i) {
        const xlsRect& b = bars->getBarRect(i);
        // Bars without width or height, such as those of zero values, cannot be hit.
        if (b.width > 0 && b.height > 0 && b.contains(px, py)) {
          if (series) *series = renderer->series() != nullptr ? renderer->series()->dataIndex() : r;
          if (point) *point = i;
          return kChartKindPoint;
        }
      }
    }
    // Drop and high-low lines and up/down bars behind the series.
    if (auto* axes = dynamic_cast<ChartAxesPlot*>(plot_.get()))
      if (const int32_t kind = ChartStockLines::hitAll(axes, px, py)) return kind;
    // Asked after every shape in the plot, so it answers for the empty area between them; what is
    // left over belongs to the chart itself.
    if (plot_->dataBox().contains(px, py)) return kChartKindPlot;
  }

  return kChartKindChart;
}
