#include "sheet/chart/reader/XlsChartReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "common/services/KrUnits.h"
#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/reader/ChartTypeOptionsReader.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

enum : uint16_t {
  kNumber = 0x0203,
  kLabel = 0x0204,
  kEof = 0x000A,
  kChartRecord = 0x1002,
  kSeriesRecord = 0x1003,
  kDataFormat = 0x1006,
  kLineFormat = 0x1007,
  kMarkerFormat = 0x1009,
  kAreaFormat = 0x100A,
  kPieFormat = 0x100B,
  kAttachedLabel = 0x100C,
  kSeriesText = 0x100D,
  kChartFormat = 0x1014,
  kLegend = 0x1015,
  kBar = 0x1017,
  kLine = 0x1018,
  kPie = 0x1019,
  kArea = 0x101A,
  kScatter = 0x101B,
  kCrtLine = 0x101C,
  kAxis = 0x101D,
  kTick = 0x101E,
  kValueRange = 0x101F,
  kCatSerRange = 0x1020,
  kAxisLine = 0x1021,
  kDefaultText = 0x1024,
  kText = 0x1025,
  kFontX = 0x1026,
  kObjectLink = 0x1027,
  kFrame = 0x1032,
  kBegin = 0x1033,
  kEnd = 0x1034,
  kPlotArea = 0x1035,
  kChart3d = 0x103A,
  kRadar = 0x103E,
  kSurf = 0x103F,
  kRadarArea = 0x1040,
  kAxisParent = 0x1041,
  kShtProps = 0x1044,
  kSerToCrt = 0x1045,
  kAxesUsed = 0x1046,
  kSerParent = 0x104A,
  kSerAuxTrend = 0x104B,
  kBrai = 0x1051,
  kAlRuns = 0x1050,
  kSerAuxErrBar = 0x105B,
  kSerFmt = 0x105D,
  kBopPop = 0x1061,
  kBopPopCustom = 0x1067,
  kAxcExt = 0x1062,
  kDat = 0x1063,
  kSIIndex = 0x1065,
  kDataLabExtContents = 0x086B,
  kShapePropsStream = 0x08A4,
  kCrtLayout12A = 0x08A7,
  kCrtLayout12 = 0x089D,
  kCrtMlFrt = 0x089E,
  kTextPropsStream = 0x08A5,
  kLegendException = 0x1043,
  kGelFrame = 0x1066,
};

std::string utf8Of(const KrString& s) {
  std::string out;
  if (s.length() > 0)
    KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  return out;
}

// The palette index of a BIFF8 colour field: values outside 8..63 give `fallback`.
int32_t icvOf(int32_t icv, int32_t fallback) { return icv >= 8 && icv <= 63 ? icv : fallback; }

}  // namespace

// One record's data read in order; reads past its end give zeros.
class xlsChartReader::Record {
 public:
  Record(const uint8_t* data, size_t size) : d_(data), n_(size) {}
  size_t size() const { return n_; }
  size_t left() const { return pos_ < n_ ? n_ - pos_ : 0; }
  const uint8_t* here() const { return d_ + (pos_ < n_ ? pos_ : n_); }
  void skip(size_t k) { pos_ = k > left() ? n_ : pos_ + k; }
  uint8_t u8() { return pos_ < n_ ? d_[pos_++] : (pos_ = n_, static_cast<uint8_t>(0)); }
  uint16_t u16() {
    const uint8_t a = u8();
    return static_cast<uint16_t>(a | (u8() << 8));
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    const uint32_t a = u16();
    return a | (static_cast<uint32_t>(u16()) << 16);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  double f64() {
    uint64_t bits = u32();
    bits |= static_cast<uint64_t>(u32()) << 32;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // A colour as red, green, blue and a spare byte: 0x00RRGGBB.
  uint32_t rgb() {
    const uint32_t r = u8(), g = u8(), b = u8();
    u8();
    return (r << 16) | (g << 8) | b;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t pos_ = 0;
};

// A series as its records give it, until the chart is complete.
struct xlsChartReader::Binding {
  xlsChartSeries* series = nullptr;  // null past the series bound
  int32_t chartGroup = 0;
  bool trendline = false;
  bool errorBar = false;
  bool named = false;     // a name text came
  bool fillApplied = false, lineApplied = false, markerApplied = false, explosionApplied = false;
  bool labelApplied = false;
  int32_t declared[2] = {0, 0};  // the point counts the series record gives: categories, values
  int32_t cached[2] = {0, 0};    // cached categories and values met
  int32_t declaredSizes = 0;     // the bubble sizes the series record gives
  int32_t cachedSizes = 0;
  std::string refs[4];           // name, values, categories, bubble sizes
  // A trendline or error-bar series: the series it belongs to (1-based, 0
  // none) and what its record says, handed to that series at the end.
  int32_t parent = 0;
  xlsChartTrendline trend;
  xlsChartErrorBars bars;
  int32_t barDirection = 0;  // the record's kind: 1, 2 X plus, minus; 3, 4 Y plus, minus
};

xlsChartReader::xlsChartReader(xlsChartModel* chart, const xlsChartStream* stream, bool chartAreaFrame)
    : chart_(chart),
      plot_(chart != nullptr ? chart->getPlot() : nullptr),
      stream_(stream),
      biff8_(stream == nullptr || stream->biff8 != 0),
      chartAreaFrame_(chartAreaFrame) {
  if (chart_ != nullptr) scratch_ = std::make_unique<xlsChartText>(chart_);
}

xlsChartReader::~xlsChartReader() = default;

bool xlsChartReader::read() {
  if (chart_ == nullptr || plot_ == nullptr || stream_ == nullptr) return false;
  chart_->showTitle = 0;
  chart_->legend().visible = 0;
  const std::vector<uint8_t>& bytes = stream_->records;
  size_t pos = 0;
  bool ended = false;
  while (!ended) {
    // A header or a length past the bytes ends the chart as at its EOF.
    if (bytes.size() - pos < 4) break;
    const uint16_t id = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    const size_t length = static_cast<size_t>(bytes[pos + 2] | (bytes[pos + 3] << 8));
    if (length > bytes.size() - pos - 4) break;
    Record r(bytes.data() + pos + 4, length);
    pos += 4 + length;
    ++records_;
    if (id == kEof) {
      ended = true;
      break;
    }
    if (skipMode_) continue;
    if (id == kBegin) {
      if (++depth_ > kMaxDepth) break;
      continue;
    }
    if (id == kEnd) {
      // An End without its Begin closes nothing more than the current objects.
      if (depth_ > 0) --depth_;
      endBlock();
      continue;
    }
    dispatch(id, r);
  }
  finish();
  chart_->markDirty();
  return ended || (stream_->complete != 0 && pos >= bytes.size() && depth_ <= kMaxDepth);
}

bool xlsChartReader::spendGroupWork(size_t visits) {
  // Formats and types of a whole chart group visit every series; a flood of
  // such records stops being applied past this many visits.
  constexpr size_t kMaxGroupWork = size_t{1} << 24;
  if (groupWork_ > kMaxGroupWork) return false;
  groupWork_ += (visits != 0 ? visits : bindings_.size()) + 1;
  return true;
}

void xlsChartReader::takePointArea() {
  if (pendingArea_ == nullptr) return;
  xlsChartArea* area = pendingArea_->ownArea() != nullptr ? pendingArea_->ownArea()
                                                           : pendingArea_->createArea(pendingAreaSeries_->area);
  pendingArea_ = nullptr;
  pendingAreaSeries_ = nullptr;
  line_ = &area->line;
  fill_ = &area->fill;
}

void xlsChartReader::clearTargets() {
  pendingArea_ = nullptr;
  pendingAreaSeries_ = nullptr;
  line_ = nullptr;
  fill_ = nullptr;
  marker_ = nullptr;
  groupLine_.reset();
  groupFill_.reset();
  groupMarker_.reset();
}

void xlsChartReader::endBlock() {
  clearTargets();
  if (textOpened_) text_ = nullptr;
  textOpened_ = false;
  dataTableMode_ = false;
  defaultTextPending_ = true;
  scope_ = kNoScope;
  point_ = nullptr;
  formatPoint_ = nullptr;
  linkedLabel_ = nullptr;
  unitsLabel_ = nullptr;
  legend_ = false;
  positionLegend_ = false;
  defaultTextTarget_ = false;
  // A block inside the axis' own (its units label) leaves the axis current:
  // its tick, font and line records follow.
  if (depth_ <= axisDepth_) axis_ = nullptr;
  if (seriesAttached_) {
    seriesAttached_ = false;
    series_ = nullptr;
  }
}

void xlsChartReader::setChartType(int16_t type) {
  // The series of the group keep its stacking, which the group's type
  // record has just set.
  for (auto& b : bindings_)
    if (b->series != nullptr && b->chartGroup == chartGroup_) plot_->copyStackingTo(b->series);
  bool set = false;
  if (type == firstChartType_) return;
  if (firstChartType_ == -1) {
    firstChartType_ = type;
    chart_->setChartType(type);
    set = true;
  } else if ((firstChartType_ == 0 && type == 1) || (firstChartType_ == 2 && type == 0)) {
    chart_->setChartType(xlsChartModel::kCombination);
    set = true;
  }
  if (!set) return;
  if (groupTypes_.size() < 256) groupTypes_.emplace_back(chartGroup_, type);
  if (!spendGroupWork()) return;
  for (auto& b : bindings_) {
    if (b->series == nullptr || b->chartGroup != chartGroup_) continue;
    b->series->setAxisGroup(axisGroup_);
  }
}

std::string xlsChartReader::readString(Record& r, bool wide) {
  // BIFF8: the character count (8- or 16-bit), an option byte, then bytes
  // or UTF-16 units; BIFF5: the count, then bytes of the file's code page.
  const uint32_t count = wide ? r.u16() : r.u8();
  if (!biff8_) {
    std::string bytes;
    for (uint32_t i = 0; i < count && r.left() > 0; ++i) {
      const char c = static_cast<char>(r.u8());
      if (c != 0) bytes.push_back(c);
    }
    return utf8Of(KrString::fromCodePage(stream_->codePage, bytes.c_str()));
  }
  const uint8_t options = r.u8();
  std::vector<uint16_t> units;
  for (uint32_t i = 0; i < count && r.left() > 0; ++i) units.push_back((options & 1) != 0 ? r.u16() : r.u8());
  std::string out;
  if (!units.empty()) KrAppendUtf16AsUtf8(&out, units.data(), units.size());
  return out;
}

int32_t xlsChartReader::colourIndex(uint32_t rgb, int32_t icv, bool haveIcv, int32_t fallback) const {
  if (biff8_ && haveIcv) return icvOf(icv, fallback);
  xlsPalette* palette = chart_->getPalette();
  return palette != nullptr ? palette->indexOf(rgb, true) : fallback;
}

void xlsChartReader::applyFontIndex(int32_t font) {
  if (font == 4) font = 0;
  const std::vector<int32_t>& heights = stream_->fontHeights;
  const bool known = font >= 0 && static_cast<size_t>(font) < heights.size();
  const int32_t height = known ? heights[static_cast<size_t>(font)] : 200;
  const uint8_t bold = known && static_cast<size_t>(font) < stream_->fontBold.size()
                           ? stream_->fontBold[static_cast<size_t>(font)]
                           : 0;
  const std::vector<std::string>& faces = stream_->fontFaces;
  const std::string face = known && static_cast<size_t>(font) < faces.size() ? faces[static_cast<size_t>(font)]
                                                                             : std::string();
  if (axis_ != nullptr && unitsLabel_ != nullptr) {
    // The display-unit label's own font, not the axis labels'.
    unitsLabel_->fontIndex = font;
    unitsLabel_->heightTwips = height;
    unitsLabel_->bold = bold;
    unitsLabel_->faceName = face;
    return;
  }
  if (axis_ != nullptr) {
    axis_->fontIndex = font;
    axis_->fontHeightTwips = height;
    axis_->faceName = face;
    return;
  }
  if (legend_) {
    // The legend's font, in its own block or its text's.
    xlsChartLegend& legend = chart_->legend();
    legend.fontIndex = font;
    legend.heightTwips = height;
    legend.bold = bold;
    legend.faceName = face;
    return;
  }
  xlsChartText* t = defaultTextTarget_ ? chart_->getChartAreaText() : text_;
  if (t == nullptr) return;
  t->fontIndex = font;
  t->heightTwips = height;
  t->bold = bold;
  t->faceName = face;
}

void xlsChartReader::dispatch(uint16_t id, Record& r) {
  switch (id) {
    case kChartRecord:
      if (stream_->chartSheet != 0 && firstChartType_ > 0) {
        skipMode_ = true;
        return;
      }
      {
        // The chart's rectangle in points (16.16), and its size in pixels
        // at the engine's resolution, less the 8 points of its frame.
        for (int32_t& v : chart_->chartRect) v = r.i32();
        const int64_t s = KrGetEngineSetting();
        chart_->pixelWidth = static_cast<int32_t>((int64_t{chart_->chartRect[2] >> 16} - 8) * s / 72);
        chart_->pixelHeight = static_cast<int32_t>((int64_t{chart_->chartRect[3] >> 16} - 8) * s / 72);
      }
      if (biff8_ || chartAreaFrame_) {
        frameOwner_ = &chart_->getChartAreaText()->area;
        line_ = &frameOwner_->line;
        fill_ = &frameOwner_->fill;
      }
      return;
    case kChartFormat: {
      r.skip(16);
      const uint16_t flags = r.u16();
      plot_->varyColors = (flags & 1) != 0 ? 1 : 0;
      chartGroup_ = r.u16();
      dropBars_ = 0;
      return;
    }
    case kBar: {
      const int16_t overlap = r.i16();
      const int16_t gap = r.i16();
      const uint16_t flags = r.u16();
      // The bar spacing as stored (-100: the bars of a category coincide).
      plot_->overlap = overlap < -100 ? -100 : overlap > 100 ? 100 : overlap;
      plot_->gapWidth = gap < 0 ? 0 : gap > 500 ? 500 : gap;
      if ((flags & 2) != 0) {
        plot_->setGrouping(true, (flags & 4) != 0);
      } else {
        plot_->stacked = 0;
        plot_->percent = 0;
        plot_->clustered = 1;
      }
      setChartType((flags & 1) != 0 ? xlsChartModel::kBar : xlsChartModel::kColumn);
      return;
    }
    case kLine:
    case kArea: {
      const uint16_t flags = r.u16();
      if ((flags & 1) != 0) {
        plot_->setGrouping(true, (flags & 2) != 0);
      } else {
        plot_->stacked = 0;
        plot_->percent = 0;
      }
      setChartType(id == kLine ? xlsChartModel::kLine : xlsChartModel::kArea);
      return;
    }
    case kPie: {
      const uint16_t start = r.u16();
      const uint16_t donut = r.u16();
      plot_->types.firstSliceAngle = start > 360 ? 360 : start;
      if (donut != 0) plot_->types.holeSize = donut > 90 ? 90 : donut;
      // fShowLdrLines: the slices' labels are joined to them by leader lines.
      if (biff8_ && r.left() >= 2) leaderLines_ = (r.u16() & 2) != 0 ? 1 : 0;
      setChartType(donut != 0 ? xlsChartModel::kDoughnut : xlsChartModel::kPie);
      return;
    }
    case kBopPop: {
      // Pie of pie (1) or bar of pie (2), the split and the second plot.
      const uint8_t kind = r.u8();
      const uint8_t autoSplit = r.u8();
      const uint16_t split = r.u16();
      const int16_t position = r.i16();
      const uint16_t percent = r.u16();
      const uint16_t secondSize = r.u16();
      const uint16_t gap = r.u16();
      const double value = r.f64();
      if (r.left() >= 2) leaderLines_ = (r.u16() & 1) != 0 ? 0 : 1;
      xlsChartGroupOptions& o = plot_->types;
      o.ofPieType = kind == 1 || kind == 2 ? kind : 0;
      o.splitType = static_cast<int16_t>(split <= 3 ? split : 0);
      o.splitPosGiven = 0;
      if (o.splitType == 0 && autoSplit == 0 && position >= 0) o.splitPos = position, o.splitPosGiven = 1;
      if (o.splitType == 1 && std::isfinite(value)) o.splitPos = value, o.splitPosGiven = 1;
      if (o.splitType == 2) o.splitPos = percent, o.splitPosGiven = 1;
      o.secondPieSize = std::max<int32_t>(5, std::min<int32_t>(200, secondSize));
      plot_->gapWidth = std::min<int32_t>(500, gap);
      setChartType(xlsChartModel::kPie);
      return;
    }
    case kBopPopCustom: {
      // The points a custom split puts in the second plot, one bit each.
      const uint16_t count = r.u16();
      plot_->types.customSplit.clear();
      for (uint16_t i = 0; i < count && r.left() > 0; i += 8) {
        const uint8_t bits = r.u8();
        for (int32_t b = 0; b < 8 && i + b < count; ++b)
          if ((bits >> b) & 1) plot_->types.customSplit.push_back(i + b);
      }
      return;
    }
    case kScatter: {
      // A binary scatter series joins its points unless its own line format
      // hides the line: an automatic line (no line record) is drawn.
      plot_->types.scatterStyle = 2;
      if (!biff8_) {
        setChartType(xlsChartModel::kScatter);
        return;
      }
      const uint16_t ratio = r.u16();
      const uint16_t represents = r.u16();
      const uint16_t flags = r.u16();
      if ((flags & 1) != 0) {
        plot_->bubbleFlag = (flags & 0x10) != 0 ? 1 : 0;
        plot_->types.bubbleScale = ratio > 300 ? 300 : ratio;
        if (represents == 1 || represents == 2) plot_->types.sizeRepresents = static_cast<int16_t>(represents);
        plot_->types.showNegBubbles = (flags & 2) != 0 ? 1 : 0;
      }
      setChartType((flags & 1) != 0 ? xlsChartModel::kBubble : xlsChartModel::kScatter);
      return;
    }
    case kRadar:
    case kRadarArea:
      // A radar area group is the filled radar.
      if (id == kRadarArea) {
        plot_->types.radarStyle = 4;
        if (r.left() >= 2) {
          const uint16_t flags = r.u16();
          plot_->radarAxisLabels = (flags & 1) != 0 ? 1 : 0;
          plot_->radarShadow = (flags & 2) != 0 ? 1 : 0;
        }
      }
      setChartType(xlsChartModel::kRadar);
      return;
    case kSurf:
      // Without fFillSurface the surface is its grid lines only.
      if (r.left() >= 2) {
        const uint16_t flags = r.u16();
        plot_->types.wireframe = (flags & 1) != 0 ? 0 : 1;
        plot_->phongShade = (flags & 2) != 0 ? 1 : 0;
      }
      setChartType(xlsChartModel::kSurface);
      return;
    case kChart3d: {
      const int16_t rotation = r.i16();
      const int16_t elevation = r.i16();
      const int16_t distance = r.i16();
      const uint16_t height = r.u16();
      const uint16_t depth = r.u16();
      const int16_t gap = r.i16();
      const uint16_t flags = r.u16();
      // The whole view, as the 3-D projection takes it.
      xlsChartGroupOptions& view = plot_->types;
      view.rotY = rotation;
      view.rotX = elevation;
      view.perspective = distance;
      // Files of the later versions (more than 14 function groups) draw a
      // scaled bar chart without right angles in perspective.
      const bool early = stream_->functionGroups <= 14;
      uint16_t viewFlags = flags;
      if (!early && chart_->getChartType() == xlsChartModel::kBar && (flags & 4) != 0 && (flags & 0x10) != 0 && (flags & 1) == 0)
        viewFlags |= 1;
      view.rightAngleAxes = (viewFlags & 1) != 0 ? 0 : 1;
      // Scaling to the chart's proportions is a flag of charts other than
      // pies: a pie's record clears it.
      plot_->scaled3D = (flags & 4) != 0 && (flags & 0x10) != 0 ? 1 : 0;
      view.heightPercent = ChartTypeOptionsReader::clampHeightPercent(height);
      view.depthPercent = ChartTypeOptionsReader::clampDepthPercent(depth);
      plot_->is3D = 1;
      plot_->viewFlags = static_cast<uint8_t>(4 + (rotation != 20 ? 1 : 0) + (elevation != 15 ? 2 : 0));
      plot_->topView = chart_->getChartType() == xlsChartModel::kSurface && rotation == 0 && elevation == 90 ? 1 : 0;
      plot_->elevation = elevation;
      plot_->perspective = (viewFlags & 1) != 0 ? distance : 0;
      plot_->gapDepth = gap;
      const int16_t type = chart_->getChartType();
      // An early file's stacked columns or bars are not clustered.
      const bool cluster = (flags & 2) != 0 && (type == 0 || type == 4) && !(early && plot_->isStacked());
      // fCluster writes the flag the bar record's fStacked left: columns
      // of a chart not clustered stand one series behind the other.
      plot_->clustered = cluster ? 1 : 0;
      if (!cluster && !plot_->isStacked()) plot_->overlap = -100;
      // A 3-D pie has no second pie or bar.
      if (type == 6) view.ofPieType = 0;
      return;
    }
    case kShtProps: {
      const uint16_t flags = r.u16();
      const uint8_t blanks = r.u8();
      plot_->plotVisibleOnly = (flags & 2) != 0 ? 1 : 0;
      plot_->autoPlotArea = (flags & (biff8_ ? 0x10 : 0x08)) != 0 ? 1 : 0;
      plot_->dispBlanksAs = blanks <= 2 ? blanks : 0;
      return;
    }
    case kAxesUsed:
      if (r.u16() >= 2) plot_->setValueAxisCount(2);
      return;
    case kAxisParent:
      axisGroup_ = r.u16() != 0 ? 1 : 0;
      positionPlot_ = axisGroup_ == 0;
      return;
    case kPlotArea:
      plot_->plotAreaPresent = 1;
      frameOwner_ = &plot_->plotArea;
      return;
    case kFrame: {
      if (frameOwner_ == nullptr) return;
      if (frameOwner_ == &plot_->plotArea) plot_->plotAreaFormatted = 1;
      const uint16_t kind = r.u16();
      const uint16_t flags = r.u16();
      clearTargets();
      line_ = &frameOwner_->line;
      fill_ = &frameOwner_->fill;
      if (kind == 4 && !frameOwner_->hasShadow()) frameOwner_->setShadow(true);
      frameOwner_->frameFlags = static_cast<int16_t>(flags);
      frameOwner_ = nullptr;
      return;
    }
    case kSeriesRecord:
      readSeries(r);
      return;
    case kSerToCrt:
      if (series_ != nullptr) {
        seriesAttached_ = true;
        series_->chartGroup = r.u16();
      }
      return;
    case kSerParent:
      if (series_ != nullptr) series_->parent = r.u16();
      return;
    case kSerAuxTrend:
    case kSerAuxErrBar:
      // Trendlines and error bars are series of their own in the records;
      // they are no series of the plot but belong to their parent series.
      if (series_ != nullptr) {
        (id == kSerAuxTrend ? series_->trendline : series_->errorBar) = true;
        entriesDirty_ = true;
        if (series_->series != nullptr) series_->series->excluded = 1;
        if (id == kSerAuxTrend) {
          seriesAttached_ = true;
          readTrendline(r, &series_->trend);
        } else {
          series_->barDirection = readErrorBars(r, &series_->bars);
        }
      }
      return;
    case kDataFormat:
      readDataFormat(r);
      return;
    case kLineFormat:
      readLineFormat(r);
      return;
    case kAreaFormat:
      readAreaFormat(r);
      return;
    case kMarkerFormat:
      readMarkerFormat(r);
      return;
    case kPieFormat: {
      const int16_t explode = r.i16();
      const int32_t percent = explode < 0 ? 0 : explode > 400 ? 400 : explode;
      if (scope_ == kPointScope && point_ != nullptr) {
        point_->explosion = percent;
        point_->ownExplosion = 1;
        point_ = nullptr;
      } else if (scope_ == kSeriesScope && series_ != nullptr && series_->series != nullptr &&
                 spendGroupWork(static_cast<size_t>(series_->series->getPointCount()))) {
        series_->series->explosion = percent;
        for (int32_t i = 0; i < series_->series->getPointCount() && i < xlsChartModel::kMaxValidPoints; ++i) {
          if (xlsChartDataPoint* p = series_->series->findPoint(i)) p->explosion = percent;
        }
        series_->explosionApplied = true;
      } else if (scope_ == kGroupScope && spendGroupWork()) {
        // The group's explosion reaches each of its series once, where the
        // series gave none of its own.
        for (auto& b : bindings_) {
          if (b->explosionApplied || b->chartGroup != chartGroup_ || b->series == nullptr) continue;
          b->series->explosion = percent;
          b->explosionApplied = true;
        }
      }
      return;
    }
    case kAttachedLabel:
      readAttachedLabel(r);
      return;
    case kDataLabExtContents: {
      // The items and separator of the label the text block linked, or
      // outside a text block the current series' label.
      r.skip(12);
      const uint16_t flags = r.u16();
      const std::string separator = readString(r, true);
      xlsChartDataLabel* label = linkedLabel_;
      if (label == nullptr && text_ == nullptr && series_ != nullptr && series_->series != nullptr)
        label = series_->series->dataLabel.get();
      if (label == nullptr) return;
      uint16_t items = 0;
      if ((flags & 0x01) != 0) items |= xlsChartDataLabel::kSeriesName;
      if ((flags & 0x02) != 0) items |= xlsChartDataLabel::kCategory;
      if ((flags & 0x04) != 0) items |= xlsChartDataLabel::kValue;
      if ((flags & 0x08) != 0) items |= xlsChartDataLabel::kPercent;
      if ((flags & 0x10) != 0) items |= xlsChartDataLabel::kBubbleSize;
      // The items add to those the label record gave; a label of items
      // joined without a separator of their own joins them with commas.
      label->flags = static_cast<uint16_t>(label->flags | items | xlsChartDataLabel::kSeveral);
      label->separator = separator.empty() ? std::string(",") : separator;
      return;
    }
    case kDat: {
      // The data table under the plot; the legend record in its block
      // gives the table's keys, not the chart's legend.
      const uint16_t flags = r.u16();
      xlsChartGroupOptions& o = plot_->types;
      o.dataTable = 1;
      o.tableHorizontal = (flags & 1) != 0 ? 1 : 0;
      o.tableVertical = (flags & 2) != 0 ? 1 : 0;
      o.tableOutline = (flags & 4) != 0 ? 1 : 0;
      o.tableKeys = (flags & 8) != 0 ? 1 : 0;
      dataTableMode_ = true;
      return;
    }
    case kSerFmt: {
      // The series' line kind: smoothed, 3-D bubbles or an area's shadow,
      // one of them (the last flag of the three wins).
      const uint16_t flags = r.u16();
      if (scope_ == kSeriesScope && series_ != nullptr && series_->series != nullptr && (flags & 7) != 0) {
        xlsChartSeriesOptions& o = series_->series->options;
        o.areaShadow = (flags & 4) != 0 ? 1 : 0;
        o.bubble3D = (flags & 6) == 2 ? 1 : 0;
        o.smooth = (flags & 7) == 1 ? 1 : 0;
      }
      return;
    }
    case 0x103D: {  // DropBar: the up and down bars of a line group
      // The group's first DropBar formats its up bars, the second its down
      // bars; the line and area formats of its block follow.
      const int16_t gap = r.i16();
      plot_->upDownBars = 1;
      plot_->upDownGap = static_cast<int16_t>(gap < 0 ? 0 : gap > 500 ? 500 : gap);
      clearTargets();
      if (dropBars_ < 2) {
        xlsChartArea& bars = dropBars_ == 0 ? static_cast<xlsChartArea&>(plot_->upBars) : plot_->downBars;
        line_ = &bars.line;
        fill_ = &bars.fill;
        scope_ = kNoScope;
      }
      ++dropBars_;
      return;
    }
    case 0x105F: {  // Chart3DBarShape
      const uint8_t riser = r.u8(), taper = r.u8();
      // A series' own shape in its format block, else the plot's.
      const bool ofSeries = scope_ == kSeriesScope && series_ != nullptr && series_->series != nullptr;
      int16_t& target = ofSeries ? series_->series->barShape : plot_->barShape;
      // Rectangles: box, pyramid (to the maximum where the taper says so);
      // ellipses: cylinder, cone, cone to the maximum.
      if (riser == 0) {
        target = taper == 0 ? 0 : taper == 2 ? 5 : 4;
      } else if (taper <= 2) {
        target = taper == 0 ? 3 : taper;
      }
      return;
    }
    case kBrai:
    case 0x1004:
      readReference(r);
      return;
    case kSIIndex:
      cachedKind_ = r.u16();
      return;
    case kNumber:
    case kLabel:
      readCachedValue(id, r);
      return;
    case kSeriesText: {
      r.u16();
      const std::string text = readString(r, false);
      if (series_ != nullptr) {
        if (series_->series != nullptr) series_->series->setName(text);
        series_->named = true;
      } else {
        pendingText_ = text;
        havePendingText_ = true;
      }
      return;
    }
    case kAxis: {
      unitsLabel_ = nullptr;
      axisDepth_ = depth_;
      const uint16_t type = r.u16();
      if (type == 0) {
        axis_ = axisGroup_ == 0 ? plot_->getCategoryAxis() : nullptr;
      } else if (type == 1) {
        axis_ = plot_->getValueAxis(axisGroup_);
      } else if (type == 2) {
        axis_ = axisGroup_ == 0 ? plot_->createSeriesAxis() : nullptr;
      }
      if (axis_ != nullptr) {
        axis_->line.set(1, 0, 1, 0);
        axis_->deleted = 0;
        // Its labels follow the data's number format until an IFmt gives one.
        axis_->sourceLinked = 1;
        textOpened_ = true;
      }
      return;
    }
    case 0x0857: {  // YMult: the value axis' display units and their label
      unitsLabel_ = nullptr;
      xlsChartValueScale* scale = axis_ != nullptr ? axis_->valueScale() : nullptr;
      if (scale == nullptr) return;
      r.skip(4);
      const int16_t unit = r.i16();
      r.f64();  // a custom unit's multiplier: the scale keeps the named units only
      const uint16_t flags = r.u16();
      if (unit < 1 || unit > 9) return;
      scale->setDisplayUnit(unit);
      if ((flags & 2) != 0) {
        unitsLabel_ = axis_->addTitle(true);
        if (unitsLabel_ != nullptr) unitsLabel_->setDisplayUnit(scale->displayUnit);
      }
      return;
    }
    case kTick: {
      unitsLabel_ = nullptr;  // the axis' own records follow its units
      if (axis_ == nullptr) return;
      const uint8_t major = r.u8(), minor = r.u8(), labels = r.u8();
      r.u8();
      const uint32_t rgb = r.rgb();
      r.skip(16);
      const uint16_t flags = r.u16();
      const uint16_t icv = r.u16();
      const uint16_t rotation = r.u16();
      axis_->majorTick.kind = major <= 3 ? major : 2;
      axis_->minorTick.kind = minor <= 3 ? minor : 0;
      axis_->tickLabelPos = labels <= 3 ? labels : 3;
      axis_->colorIndex = (flags & 1) != 0 ? -1 : colourIndex(rgb, icv, r.size() >= 28, 0);
      if (biff8_) {
        axis_->labelRotation = static_cast<int16_t>(rotation <= 180 || rotation == 255 ? rotation : 0);
        axis_->autoRotation = (flags & 0x20) != 0 ? 1 : 0;
      } else if (axis_ != plot_->getSeriesAxis()) {
        line_ = &axis_->line;
      }
      return;
    }
    case kValueRange:
      readValueRange(r);
      return;
    case kCatSerRange: {
      xlsChartCategoryScale* s = axis_ != nullptr ? axis_->categoryScale() : nullptr;
      if (s == nullptr) return;
      const int16_t cross = r.i16();
      const int16_t label = r.i16();
      const int16_t mark = r.i16();
      const uint16_t flags = r.u16();
      s->crossCategory = cross < 1 ? 1 : cross;
      s->labelSkip = label < 1 ? 1 : label;
      s->markSkip = mark < 1 ? 1 : mark;
      s->between = (flags & 1) != 0 ? 1 : 0;
      s->crossesAtMaximum = (flags & 2) != 0 ? 1 : 0;
      s->reversed = (flags & 4) != 0 ? 1 : 0;
      return;
    }
    case kAxcExt: {
      // The date settings of a category axis: its first and last dates,
      // major and minor steps with their units, base unit and crossing
      // date, which of them are automatic, and whether it is a date axis.
      xlsChartCategoryScale* s = axis_ != nullptr ? axis_->categoryScale() : nullptr;
      if (s == nullptr) return;
      const uint16_t catMin = r.u16(), catMax = r.u16();
      const uint16_t major = r.u16(), majorUnit = r.u16();
      const uint16_t minor = r.u16(), minorUnit = r.u16();
      const uint16_t base = r.u16();
      const uint16_t crossDate = r.u16();
      const uint8_t flags = r.u8();
      s->autoFlags = flags;
      s->dateAxis = (flags & 0x10) != 0 ? 1 : 0;
      s->catMin = catMin;
      s->catMax = catMax;
      s->crossDate = crossDate;
      if ((flags & 0x20) == 0 && base <= 2) s->baseUnit = static_cast<int16_t>(base);
      if (major >= 1) s->majorUnit = static_cast<int16_t>(std::min<int32_t>(major, 32000));
      if (minor >= 1) s->minorUnit = static_cast<int16_t>(std::min<int32_t>(minor, 32000));
      if (majorUnit <= 2) s->majorTimeUnit = static_cast<int16_t>(majorUnit);
      if (minorUnit <= 2) s->minorTimeUnit = static_cast<int16_t>(minorUnit);
      return;
    }
    case kAxisLine: {
      if (axis_ == nullptr) return;
      const uint16_t which = r.u16();
      clearTargets();
      if (which == 0) {
        line_ = &axis_->line;
      } else if (which == 1) {
        axis_->majorGridlines.visible = true;
        axis_->majorGridlines.line.set(1, 0, 1, 0);
        line_ = &axis_->majorGridlines.line;
      } else if (which == 2) {
        axis_->minorGridlines.visible = true;
        axis_->minorGridlines.line.set(1, 0, 1, 0);
        line_ = &axis_->minorGridlines.line;
      } else if (which == 3 && axis_->getAxisType() == xlsChartAxis::kCategory) {
        line_ = &plot_->walls.line;
        fill_ = &plot_->walls.fill;
      } else if (which == 3 && axis_->getAxisType() == xlsChartAxis::kValue) {
        // The value axis' area is the 3-D floor.
        line_ = &plot_->floor.line;
        fill_ = &plot_->floor.fill;
      }
      return;
    }
    case kCrtLine: {
      // The lines of a chart group: drop lines (0), high-low lines (1) and
      // series lines (2) are shown and take the line format that follows;
      // leader lines (3) take it too.
      const uint16_t which = r.u16();
      clearTargets();
      if (which == 3) {
        leaderLines_ = 1;
        line_ = &plot_->leaderLines;
        scope_ = kNoScope;
        return;
      }
      xlsLineFormat* lines = which == 0 ? &plot_->dropLines : which == 1 ? &plot_->highLowLines
                             : which == 2 ? &plot_->seriesLines : nullptr;
      if (lines != nullptr) {
        (which == 0 ? plot_->types.dropLines : which == 1 ? plot_->types.hiLowLines : plot_->types.seriesLines) = 1;
        lines->set(1, 8, 0, 0);
        line_ = lines;
        scope_ = kNoScope;
      }
      return;
    }
    case kLegend:
      readLegend(r);
      return;
    case kDefaultText:
      if (r.u16() == 2) defaultTextTarget_ = true;
      defaultTextPending_ = false;
      return;
    case kText:
      readText(r);
      return;
    case kFontX:
      applyFontIndex(r.u16());
      return;
    case kAlRuns:
      r.skip(4);
      applyFontIndex(r.u16());
      return;
    case kObjectLink:
      readObjectLink(r);
      return;
    case 0x104E: {
      // The axis' own number format (no longer the data's).
      const size_t index = formatIndex_++;
      if (axis_ != nullptr && index < stream_->formats.size() && !stream_->formats[index].empty()) {
        axis_->numberFormat = stream_->formats[index];
        axis_->sourceLinked = 0;
      }
      return;
    }
    case kShapePropsStream:
      readShapeProps(r);
      return;
    case kCrtLayout12A:
      readLayout(r);
      return;
    case kCrtLayout12:
      readLegendLayout(r);
      return;
    case kCrtMlFrt:
      readCrtMlFrt(r);
      return;
    case kTextPropsStream:
      // The text's DrawingML run properties: the text records before it
      // already gave what the chart keeps.
      return;
    case kLegendException:
      readLegendException(r);
      return;
    case kGelFrame:
      readGelFrame(r);
      return;
    case 0x104F: {  // Pos
      const int16_t topLeft = r.i16(), bottomRight = r.i16();
      const int32_t x1 = r.i32(), y1 = r.i32(), x2 = r.i32(), y2 = r.i32();
      if (positionLegend_) {
        // The legend's size as the file gives it and, when both are given,
        // its origin; the legend is still measured for its entries (a size
        // in another unit must not fix it).
        xlsChartLegend& legend = chart_->legend();
        if (x2 > 0 && y2 > 0) legend.widthPt = x2, legend.heightPt = y2;
        if (x1 != 0 && y1 != 0) {
          legend.rectX = x1, legend.rectY = y1;
          legend.autoPosition = 0;
        }
        legend.topLeftMode = topLeft, legend.bottomRightMode = bottomRight;
        legend.positionGiven = 1;
      } else if (positionPlot_) {
        if (x2 > 0 && y2 > 0) {
          plot_->layout.setBounds(x1, y1, x2, y2);
          plot_->layout.setPositionModes(topLeft, bottomRight);
        }
      } else if (xlsChartText* t = text_ != nullptr ? text_ : defaultTextTarget_ ? chart_->getChartAreaText() : nullptr) {
        // A text's own place, kept as the record gives it.
        if (x1 != 0 || y1 != 0 || x2 != 0 || y2 != 0) {
          t->place.setAutoPosition(false);
          t->place.setBounds(x1, y1, x2, y2);
        }
      }
      positionPlot_ = false;
      positionLegend_ = false;
      return;
    }
    default:
      // Every other record (drawing records, future records, units, links)
      // is passed over whole.
      return;
  }
}

void xlsChartReader::readSeries(Record& r) {
  seriesAttached_ = false;
  if (bindings_.size() >= static_cast<size_t>(xlsChart::kMaxSeries)) {
    series_ = nullptr;
    return;
  }
  auto b = std::make_unique<Binding>();
  r.u16();
  r.u16();
  b->declared[0] = r.u16();
  b->declared[1] = r.u16();
  r.u16();  // the data type of the bubble sizes
  b->declaredSizes = r.u16();
  b->series = plot_->addSeries(static_cast<int32_t>(bindings_.size()));
  series_ = b.get();
  bindings_.push_back(std::move(b));
  entriesDirty_ = true;
}

void xlsChartReader::readDataFormat(Record& r) {
  const uint16_t xi = r.u16();
  const uint16_t yi = r.u16();
  const uint16_t iss = r.u16();
  (void)yi;
  clearTargets();
  if (iss == 0xFFFD) {
    // A format of the whole chart group: applied to each of its series
    // that has none of its own yet.
    groupLine_ = std::make_unique<xlsLineFormat>();
    groupLine_->set(1, 0, 15, 1);
    groupFill_ = std::make_unique<xlsFillFormat>();
    groupMarker_ = std::make_unique<xlsChartMarker>();
    line_ = groupLine_.get();
    fill_ = groupFill_.get();
    marker_ = groupMarker_.get();
    scope_ = kGroupScope;
    return;
  }
  if (series_ == nullptr || series_->series == nullptr) {
    scope_ = kNoScope;
    return;
  }
  xlsChartSeries* s = series_->series;
  if (xi == 0xFFFF) {
    s->order = iss;
    line_ = &s->area.line;
    fill_ = &s->area.fill;
    marker_ = &s->marker;
    scope_ = kSeriesScope;
    return;
  }
  // A point's own format: the point is made when the series can hold it.
  if (static_cast<int32_t>(xi) >= s->getPointCount()) {
    // Within the count the series declares and close to the points its
    // records gave: a lying count makes no points.
    const int32_t bound = std::max(series_->declared[1], series_->declared[0]);
    const int32_t near = std::max(series_->cached[0], series_->cached[1]) + 4096;
    if (static_cast<int32_t>(xi) >= bound || static_cast<int32_t>(xi) > near) {
      scope_ = kNoScope;
      return;
    }
    s->setPointCount(xi + 1);
  }
  xlsChartDataPoint* p = s->pointAt(xi);
  if (p == nullptr) {
    scope_ = kNoScope;
    return;
  }
  // The point takes an area of its own with its first line or fill record:
  // a block that only labels the point leaves it drawn as its series.
  if (xlsChartArea* area = p->ownArea()) {
    line_ = &area->line;
    fill_ = &area->fill;
  } else {
    pendingArea_ = p;
    pendingAreaSeries_ = s;
  }
  marker_ = nullptr;
  point_ = p;
  formatPoint_ = p;
  scope_ = kPointScope;
  textOpened_ = true;
}

void xlsChartReader::readLineFormat(Record& r) {
  takePointArea();
  const uint32_t rgb = r.rgb();
  const uint16_t lns = r.u16();
  const int16_t we = r.i16();
  const uint16_t flags = r.u16();
  const uint16_t icv = r.u16();
  if (line_ == nullptr) return;
  static const int16_t kStyles[] = {1, 5, 6, 6, 11, 255, 15, 16, 17};
  const int16_t style = lns <= 8 ? kStyles[lns] : 1;
  const int32_t weight = we == -1 ? 0 : we == 0 ? 20 : we == 1 ? 40 : we == 2 ? 60 : we;
  const int32_t colour = colourIndex(rgb, icv, r.size() >= 12, 0);
  const bool automatic = (flags & 1) != 0;
  if (automatic) {
    line_->setAutomatic(1);
    line_->setAutoFlags(0);
  } else {
    line_->set(style, colour, weight, 0);
  }
  if (axis_ != nullptr && line_ == &axis_->line) {
    axis_->deleted = ((flags & 4) != 0 || style != kChartNoLine) ? 0 : axis_->deleted;
    return;
  }
  auto applyTo = [&](Binding* b) {
    if (b->series == nullptr) return;
    b->series->area.line.copyFrom(line_, nullptr);
    b->series->autoLine = automatic ? 1 : 0;
    b->lineApplied = true;
  };
  if (scope_ == kSeriesScope && series_ != nullptr && series_->series != nullptr) {
    series_->series->autoLine = automatic ? 1 : 0;
    series_->lineApplied = true;
  } else if (scope_ == kGroupScope && spendGroupWork()) {
    for (auto& b : bindings_)
      if (!b->lineApplied && b->chartGroup == chartGroup_) applyTo(b.get());
  }
}

void xlsChartReader::readAreaFormat(Record& r) {
  takePointArea();
  if (!biff8_ && axis_ != nullptr && line_ == &axis_->line) {
    // An older file formats the 3-D floor after the category axis' line and
    // the walls after the value or series axis' line, and hides the axis'
    // major gridlines.
    if (axis_ == plot_->getCategoryAxis())
      fill_ = &plot_->floor.fill;
    else if (axis_ == plot_->getValueAxis(0) || axis_->getAxisType() == xlsChartAxis::kSeries)
      fill_ = &plot_->walls.fill;
    axis_->majorGridlines.visible = false;
  }
  const uint32_t foreRgb = r.rgb();
  const uint32_t backRgb = r.rgb();
  const uint16_t pattern = r.u16();
  const uint16_t flags = r.u16();
  const uint16_t icvFore = r.u16();
  const uint16_t icvBack = r.u16();
  if (fill_ == nullptr) return;
  const bool haveIcv = r.size() >= 16;
  const int32_t fore = colourIndex(foreRgb, icvFore, haveIcv, 1);
  const int32_t back = colourIndex(backRgb, icvBack, haveIcv, 0);
  const bool automatic = (flags & 1) != 0;
  if (automatic) {
    fill_->set(1, 1, 0, 1);
    fill_->setAutoFlags(0);
  } else {
    fill_->set(pattern, fore, back, 0);
  }
  fill_->swapColorsForPattern();
  const bool invert = (flags & 2) != 0;
  auto applyTo = [&](Binding* b) {
    if (b->series == nullptr) return;
    b->series->area.fill.copyFrom(fill_, nullptr);
    b->series->autoFill = automatic ? 1 : 0;
    b->series->invertIfNegative = invert ? 1 : 0;
    b->fillApplied = true;
  };
  if (scope_ == kSeriesScope && series_ != nullptr && series_->series != nullptr) {
    series_->series->autoFill = automatic ? 1 : 0;
    series_->series->invertIfNegative = invert ? 1 : 0;
    series_->fillApplied = true;
  } else if (scope_ == kPointScope && point_ != nullptr) {
    point_->invertIfNegative = invert ? 1 : 0;
  } else if (scope_ == kGroupScope && spendGroupWork()) {
    for (auto& b : bindings_) {
      if (b->fillApplied || b->chartGroup != chartGroup_) continue;
      if (b->series != nullptr && b->series->getOwnChartType() == xlsChartModel::kPie) continue;
      applyTo(b.get());
    }
  }
}

void xlsChartReader::readMarkerFormat(Record& r) {
  const uint32_t foreRgb = r.rgb();
  const uint32_t backRgb = r.rgb();
  const uint16_t type = r.u16();
  const uint16_t flags = r.u16();
  const uint16_t icvFore = r.u16();
  const uint16_t icvBack = r.u16();
  const int32_t size = static_cast<int32_t>(r.u32());
  // A point's format block gives that point a marker of its own.
  if (marker_ == nullptr && scope_ == kPointScope && formatPoint_ != nullptr && series_ != nullptr &&
      series_->series != nullptr)
    marker_ = formatPoint_->createMarker(series_->series->marker, series_->series->dataIndex());
  if (marker_ == nullptr) return;
  const bool haveIcv = r.size() >= 20;
  marker_->markerType = static_cast<int16_t>(type <= 9 ? type : 1);
  marker_->lineColor = colourIndex(foreRgb, icvFore, haveIcv, 0);
  marker_->fillColor = colourIndex(backRgb, icvBack, haveIcv, 1);
  const int32_t twips = biff8_ && haveIcv ? size : 100;
  marker_->size = twips >= 40 && twips <= 1440 ? twips : 100;
  marker_->automatic = (flags & 1) != 0 ? 1 : 0;
  marker_->lineAutomatic = marker_->fillAutomatic = marker_->automatic;
  marker_->noLine = (flags & 0x20) != 0 ? 1 : 0;
  marker_->noFill = (flags & 0x10) != 0 ? 1 : 0;
  if (scope_ == kSeriesScope && series_ != nullptr) {
    series_->markerApplied = true;
  } else if (scope_ == kGroupScope && spendGroupWork()) {
    for (auto& b : bindings_) {
      if (b->markerApplied || b->chartGroup != chartGroup_ || b->series == nullptr) continue;
      xlsChartMarker& m = b->series->marker;
      m.markerType = marker_->markerType;
      m.size = marker_->size;
      m.fillColor = marker_->fillColor;
      m.lineColor = marker_->lineColor;
      m.automatic = marker_->automatic;
      m.lineAutomatic = m.fillAutomatic = marker_->automatic;
      m.noLine = marker_->noLine;
      m.noFill = marker_->noFill;
      b->markerApplied = true;
    }
  }
}

void xlsChartReader::readValueRange(Record& r) {
  // A value range on the category axis is the X axis of a scatter or bubble
  // chart, whose group record only follows the axes: its bounds are kept.
  if (axis_ != nullptr && axis_->getAxisType() == xlsChartAxis::kCategory && axis_->valueScale() == nullptr)
    axis_->setScaleKind(1);
  xlsChartValueScale* s = axis_ != nullptr ? axis_->valueScale() : nullptr;
  if (s == nullptr) return;
  const double lo = r.f64(), hi = r.f64(), major = r.f64(), minor = r.f64(), cross = r.f64();
  const uint16_t flags = r.u16();
  const bool log = (flags & 0x20) != 0;
  s->logarithmic = log ? 1 : 0;
  s->reversed = (flags & 0x40) != 0 ? 1 : 0;
  s->crossesAtMaximum = (flags & 0x80) != 0 ? 1 : 0;
  s->autoCross = (flags & 0x10) != 0 ? 1 : 0;
  if (std::isfinite(cross)) s->crossValue = cross;
  auto bound = [&](double v) { return log ? std::pow(10.0, v) : v; };
  if ((flags & 1) == 0 && std::isfinite(bound(lo))) s->setFixedMinimum(bound(lo));
  if ((flags & 2) == 0 && std::isfinite(bound(hi))) s->setFixedMaximum(bound(hi));
  if ((flags & 4) == 0 && std::isfinite(major) && major > 0) s->setFixedMajorUnit(major);
  if ((flags & 8) == 0 && std::isfinite(minor) && minor > 0) s->setFixedMinorUnit(minor);
}

void xlsChartReader::readLegend(Record& r) {
  positionPlot_ = false;
  if (dataTableMode_) return;
  const int32_t x = r.i32(), y = r.i32(), dx = r.i32(), dy = r.i32();
  const uint8_t type = r.u8();
  r.u8();  // spacing
  const uint16_t flags = r.u16();
  xlsChartLegend& legend = chart_->legend();
  legend.visible = 1;
  // Bottom, corner, top, right, left; a legend not docked shows on the right.
  static const int16_t kPositions[] = {0, 4, 3, 2, 1};
  legend.position = type <= 4 ? kPositions[type] : 2;
  legend.vertical = (flags & 0x10) != 0 ? 1 : 0;
  legend.rectX = x, legend.rectY = y, legend.rectW = dx, legend.rectH = dy;
  legend_ = true;
  legendLayout_ = true;
  positionLegend_ = true;
  // Its border and fill come in the Frame block after it.
  frameOwner_ = &legend.area;
}

void xlsChartReader::readLegendLayout(Record& r) {
  // The manual layout of the legend after its record, else of the current
  // text (kept as read).
  if (!legendLayout_) {
    if (text_ == nullptr || r.left() < 58) return;
    xlsChartLayoutRect& place = text_->place;
    place.rt = r.u16();
    place.grbitFrt = r.u16();
    r.skip(8);
    place.dwCheckSum = r.u32();
    place.layoutFlags = r.u16();
    place.wXMode = r.u16(), place.wYMode = r.u16(), place.wWidthMode = r.u16(), place.wHeightMode = r.u16();
    place.x = r.f64(), place.y = r.f64(), place.w = r.f64(), place.h = r.f64();
    return;
  }
  legendLayout_ = false;
  r.skip(12);
  r.u32();  // checksum
  const uint16_t flags = r.u16();
  const uint16_t xMode = r.u16(), yMode = r.u16(), wMode = r.u16(), hMode = r.u16();
  const double x = r.f64(), y = r.f64(), w = r.f64(), h = r.f64();
  xlsChartLegend& legend = chart_->legend();
  // The automatic place the layout starts from: bottom, corner, top, right, left.
  static const int16_t kPositions[] = {0, 4, 3, 2, 1};
  const uint16_t autoType = static_cast<uint16_t>(flags >> 1);
  // The place only: whether the entries stack is the legend record's own
  // vertical flag.
  if ((flags & ~0x1Eu) == 0 && autoType <= 4) legend.position = kPositions[autoType];
  if (xMode == 0 && yMode == 0) return;
  auto fraction = [](double v) { return std::isfinite(v) && v > -10 && v < 10; };
  if (fraction(x)) legend.mx = x, legend.manual = 1;
  if (fraction(y)) legend.my = y, legend.manual = 1;
  if (fraction(w) && w > 0) legend.mw = w;
  if (fraction(h) && h > 0) legend.mh = h;
  // Modes: 1 a factor of the automatic place, 2 an edge.
  legend.xEdge = xMode == 2 ? 1 : 0;
  legend.yEdge = yMode == 2 ? 1 : 0;
  legend.wEdge = wMode == 2 ? 1 : 0;
  legend.hEdge = hMode == 2 ? 1 : 0;
}

void xlsChartReader::readLegendException(Record& r) {
  // One legend entry of the current series: the series' own (0xFFFF) or
  // one point's, deleted or with a text format of its own.
  const uint16_t point = r.u16();
  const uint16_t flags = r.u16();
  if (bindings_.empty()) return;
  const int32_t index = point == 0xFFFF ? static_cast<int32_t>(bindings_.size()) - 1 : point;
  if ((flags & 1) != 0 && index < xlsChartSeries::kMaxPoints && spendGroupWork(1))
    chart_->legend().deleteEntry(index);
  if ((flags & 2) != 0) {
    // The entry's text block formats a label the model keeps no place for.
    text_ = nullptr;
    textOpened_ = true;
  }
}

namespace {

// The fill properties of an OfficeArt property table, at their defaults
// until the table gives them.
struct GelFill {
  int32_t type = 0;  // 0 solid, 4..8 the shaded kinds
  uint32_t fore = 0xFFFFFF, back = 0xFFFFFF;  // OfficeArt colours (red in bits 0-7, flags in 24-31)
  int32_t angle = 0;  // degrees x 65536
  int32_t focus = 0;
  int32_t to[4] = {0, 0, 0, 0};  // left, top, right, bottom, 65536 for the whole shape
  bool filled = true;
};

// Reads the primary and tertiary property tables of `data`; every length is
// bounded by the record.
void ReadGelFill(const uint8_t* d, size_t n, GelFill* g) {
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16); };
  for (size_t pos = 0; n - pos >= 8;) {
    const uint16_t instance = static_cast<uint16_t>(u16(pos) >> 4);
    const uint16_t type = u16(pos + 2);
    const uint32_t length = u32(pos + 4);
    const size_t body = pos + 8;
    const size_t end = length > n - body ? n : body + length;
    if (type == 0xF00B || type == 0xF122) {
      for (size_t i = 0; i < instance && end - body >= 6 * (i + 1); ++i) {
        const size_t e = body + 6 * i;
        const uint16_t id = static_cast<uint16_t>(u16(e) & 0x3FFF);
        if ((u16(e) & 0x8000) != 0) continue;  // complex data: stop lists, pictures
        const uint32_t v = u32(e + 2);
        switch (id) {
          case 0x180: g->type = static_cast<int32_t>(v); break;
          case 0x181: g->fore = v; break;
          case 0x183: g->back = v; break;
          case 0x18B: g->angle = static_cast<int32_t>(v); break;
          case 0x18C: g->focus = static_cast<int32_t>(v); break;
          case 0x18D: case 0x18E: case 0x18F: case 0x190: g->to[id - 0x18D] = static_cast<int32_t>(v); break;
          case 0x1BF:
            if ((v & 0x100000) != 0) g->filled = (v & 0x10) != 0;
            break;
          default: break;
        }
      }
    }
    pos = end;
  }
}

}  // namespace

void xlsChartReader::readGelFrame(Record& r) {
  takePointArea();
  xlsFillFormat* fill = fill_ != nullptr ? fill_ : text_ != nullptr ? &text_->area.fill : nullptr;
  GelFill g;
  ReadGelFill(r.here(), r.left(), &g);
  if (fill == nullptr) return;
  // A palette slot of an OfficeArt colour: direct colours by their RGB,
  // palette and scheme slots as they are, the shape's own fill colours
  // through the table; anything else the fallback.
  const std::function<int32_t(uint32_t, int32_t, int32_t)> slot = [&](uint32_t c, int32_t fallback,
                                                                      int32_t depth) -> int32_t {
    const uint32_t flags = c >> 24;
    const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    if (flags == 0 || (flags & 0x02) != 0 || (flags & 0x04) != 0) return chart_->colorIndexOf(rgb);
    if ((flags & 0x01) != 0) return static_cast<int32_t>(c & 0xFFFF);
    if ((flags & 0x08) != 0) {
      const uint32_t n = c & 0xFFFFFF;
      return n >= 8 && n <= 63 ? static_cast<int32_t>(n) : fallback;
    }
    if ((flags & 0x10) != 0 && depth == 0) {
      const uint32_t base = c & 0xFF;
      int32_t index;
      if (base == 0xF0 || base == 0xF4 || base == 0xFF)
        index = slot(g.fore, fallback, 1);
      else if (base == 0xF5)
        index = slot(g.back, fallback, 1);
      else
        return fallback;
      // "The fill colour, darker" (1) or "lighter" (2) by the parameter
      // in bits 16..23: a one-colour shade runs between the colour and
      // this one, so dropping it left the shade a flat fill.
      const uint32_t change = (c >> 8) & 0x0F;
      xlsPalette* palette = chart_->getPalette();
      if ((change != 1 && change != 2) || palette == nullptr || index < 0 || index >= palette->getCount())
        return index;
      const int32_t p = static_cast<int32_t>(((c >> 16) & 0xFF) / 255.0 * 100.0);
      const uint32_t colour = palette->getColor(index) & 0xFFFFFF;
      return chart_->colorIndexOf(ScaleColorBrightness(colour, change == 1 ? p : 200 - p) & 0xFFFFFF);
    }
    return fallback;
  };
  const int32_t fore = slot(g.fore, 1, 0), back = slot(g.back, 0, 0);
  // The chart keeps a shaded fill as its first colour, as a chart part's
  // gradient: the fill colour, or the back colour where the shade starts
  // from it (from the centre, and for some directions and focuses).
  bool swap = false;
  // A linear shade (scaled or title) of one of the four angles and focuses:
  // its direction as a chart part's gradient angle (a shade of angle 0 runs
  // down: 90 degrees there), and whether the shade runs out from the middle
  // to both sides (focus -50 and 50).
  bool linear = false, mirrored = false;
  int32_t direction = 90;
  if (g.type == 5 || g.type == 6) {
    const int32_t* t = g.to;
    swap = t[0] == 32768 && t[1] == 32768 && t[2] == 32768 && t[3] == 32768;
  } else if (g.type == 7 || g.type == 8) {
    // Angles -90, -135, -45 and 0 degrees by focus 0, -50, 50 and 100.
    static const int32_t kAngles[4] = {-90, -135, -45, 0};
    static const struct {
      int32_t focus;
      bool swap[4];
      int32_t direction[4];
    } kShades[] = {{0, {false, false, true, false}, {0, 45, 315, 90}},
                   {-50, {false, false, false, true}, {0, 45, 135, 90}},
                   {50, {false, false, false, true}, {0, 45, 135, 90}},
                   {100, {false, false, true, false}, {180, 225, 135, 270}}};
    for (const auto& shade : kShades) {
      for (int32_t k = 0; k < 4; ++k) {
        if (shade.focus != g.focus || g.angle != kAngles[k] * 65536) continue;
        swap = shade.swap[k];
        direction = shade.direction[k];
        linear = true;
        mirrored = shade.focus == 50 || shade.focus == -50;
      }
    }
  }
  if (!g.filled) {
    fill->set(0, fore, back, 0);
  } else if (linear && fore != back) {
    // Mirrored shades put their first colour at both ends: B F B for 50,
    // F B F for -50.
    int32_t first = swap ? back : fore, last = swap ? fore : back;
    if (mirrored) first = g.focus == 50 ? back : fore, last = g.focus == 50 ? fore : back;
    fill->set(kChartGradientPattern, first, last, 0);
    fill->extra[0] = direction;
    fill->param2 = mirrored ? kChartMirroredGradient : 0;
    fill->flag1 = 1;
  } else if ((g.type == 5 || g.type == 6) && fore != back) {
    // Shaded from a rectangle or the shape's middle out to its edges, as
    // a chart part's path gradient: its focus as insets from each edge.
    fill->set(kChartGradientPattern, swap ? back : fore, swap ? fore : back, 0);
    fill->extra[0] = 0;
    fill->param1 = g.type == 5 ? 5 : 8;
    const auto part = [](int32_t v) {
      return static_cast<int32_t>(std::max<int64_t>(-100000, std::min<int64_t>(100000, int64_t{v} * 100000 / 65536)));
    };
    fill->list1 = {part(g.to[0]), part(g.to[1]), 100000 - part(g.to[2]), 100000 - part(g.to[3])};
    fill->flag1 = 1;
  } else if (g.type == 0 || (g.type >= 4 && g.type <= 8)) {
    const int32_t first = swap ? back : fore;
    fill->set(1, first, first, 0);
  } else {
    // Patterns, textures and pictures keep the fill the area record gave.
    return;
  }
  fill->setAutoFlags(0);
  if (scope_ == kSeriesScope && series_ != nullptr && series_->series != nullptr && fill == fill_) {
    series_->series->autoFill = 0;
    series_->fillApplied = true;
  } else if (scope_ == kGroupScope && fill == fill_ && spendGroupWork()) {
    for (auto& b : bindings_) {
      if (b->fillApplied || b->series == nullptr || b->chartGroup != chartGroup_) continue;
      b->series->area.fill.copyFrom(fill, nullptr);
      b->series->autoFill = 0;
      b->fillApplied = true;
    }
  }
}

void xlsChartReader::readCrtMlFrt(Record& r) {
  r.skip(12);
  int64_t left = r.u32();
  r.u16();
  const uint16_t parent = r.u16();
  left -= 4;
  while (left > 3 && r.left() >= 4) {
    r.u16();
    const uint16_t tag = r.u16();
    if (tag == 0x00 || tag == 0x55 || tag == 0x56) {
      r.skip(4);
      const double v = r.f64();
      left -= 16;
      xlsChartValueScale* s = axis_ != nullptr ? axis_->valueScale() : nullptr;
      // The base of a logarithmic scale, as a chart part bounds it.
      if (tag == 0x00 && parent == 1 && s != nullptr && s->logarithmic != 0 && std::isfinite(v) && v >= 2 &&
          v <= 1000)
        s->setLogBase(v);
    } else if (tag == 0x03) {
      const uint32_t style = r.u32();
      left -= 8;
      if (style <= 48) chart_->styleNumber = style == 0 ? 1 : static_cast<int32_t>(style);
    } else if (tag == 0x22) {
      r.u16();
      const uint16_t value = r.u16();
      left -= 8;
      if (marker_ != nullptr) {
        marker_->tokenGiven = 1;
        marker_->tokenTag = 0x22;
        marker_->tokenParent = parent;
        marker_->tokenValue = value;
      }
    } else if (tag == 0x2E || tag == 0x2F || tag == 0x5B) {
      r.u16();
      left -= 6;
    } else if (tag == 0x33 || tag == 0x34 || tag == 0x51 || tag == 0x52) {
      r.u32();
      left -= 8;
    } else if (tag == 0x76) {
      const uint32_t count = r.u32();
      r.skip(2 * static_cast<size_t>(std::min<uint32_t>(count, 0x7FFFFFFF)));
      left -= 2 * static_cast<int64_t>(count) + 8;
    } else {
      return;
    }
  }
}

void xlsChartReader::readText(Record& r) {
  const uint8_t hAlign = r.u8();
  const uint8_t vAlign = r.u8();
  r.u16();
  const uint32_t rgb = r.rgb();
  r.skip(16);
  const uint16_t flags = r.u16();
  const uint16_t icv = r.u16();
  const uint16_t dlp = r.u16();
  const uint16_t rotation = r.u16();
  textPlacement_ = 0;
  textItems_ = 0;
  const int32_t colour = (flags & 1) != 0 ? -1 : colourIndex(rgb, icv, r.size() >= 28, 0);
  positionPlot_ = false;
  positionLegend_ = false;
  if ((flags & 0x40) != 0) titleDeleted_ = true;
  if (legend_) {
    // The legend's text: its colour here, its font in the block after.
    chart_->legend().colorIndex = colour;
    return;
  }
  if (defaultTextTarget_) {
    chart_->getChartAreaText()->colorIndex = colour;
    return;
  }
  if (!defaultTextPending_) return;
  if (text_ == nullptr) {
    scratch_->resetAsDefault();
    scratch_->fontIndex = -1;
    scratch_->colorIndex = -1;
    scratch_->rotation = 0;
    scratch_->autoRotation = 1;
    text_ = scratch_.get();
    havePendingText_ = false;
    pendingText_.clear();
  }
  text_->colorIndex = colour;
  // A data label's placement (its low four bits; past the last code the
  // chart type's own), kept for the label the text links to.
  textPlacement_ = biff8_ && (dlp & 0x0F) <= 9 ? static_cast<int16_t>(dlp & 0x0F) : 0;
  if (auto* label = dynamic_cast<xlsChartDataLabel*>(text_)) label->placement = textPlacement_;
  // What a label's text shows (unless its items were generated), and
  // whether the label was deleted, for the label the text links to.
  if ((flags & 0x20) == 0 && (flags & 0x40) == 0) {
    if ((flags & 0x0800) != 0) textItems_ |= xlsChartDataLabel::kCategoryPercent;
    if ((flags & 0x1000) != 0) textItems_ |= xlsChartDataLabel::kPercent;
    if ((flags & 0x0004) != 0) textItems_ |= xlsChartDataLabel::kValue;
    if (biff8_ ? (flags & 0x4000) != 0 : (flags & 0x0004) == 0) textItems_ |= xlsChartDataLabel::kCategory;
    if ((flags & 0x2000) != 0) textItems_ |= xlsChartDataLabel::kBubbleSize;
  }
  if ((flags & 0x40) != 0) textItems_ |= xlsChartDataLabel::kDeleted;
  text_->hAlign = hAlign >= 1 && hAlign <= 7 ? hAlign : 2;
  text_->vAlign = vAlign >= 1 && vAlign <= 7 ? vAlign : 2;
  if (biff8_) {
    text_->rotation = static_cast<int16_t>(rotation <= 180 || rotation == 255 ? rotation : 0);
    text_->autoRotation = 0;
  }
  textOpened_ = false;
}

void xlsChartReader::readObjectLink(Record& r) {
  const uint16_t kind = r.u16();
  xlsChartText* source = text_;
  auto copyProps = [&](xlsChartText* to) {
    if (source == nullptr || to == nullptr || source == to) return;
    to->fontIndex = source->fontIndex;
    to->colorIndex = source->colorIndex;
    to->heightTwips = source->heightTwips;
    to->bold = source->bold;
    to->rotation = source->rotation;
    to->autoRotation = source->autoRotation;
    to->hAlign = source->hAlign;
    to->vAlign = source->vAlign;
  };
  if (kind == 1) {
    xlsChartTitle* title = chart_->getTitle();
    copyProps(title);
    if (!titleDeleted_) {
      chart_->showTitle = 1;
      if (havePendingText_ && !pendingText_.empty()) {
        title->setText(pendingText_);
      } else if (bindings_.size() == 1 || chart_->getChartType() == xlsChartModel::kPie) {
        xlsChartSeries* first = bindings_.empty() ? nullptr : bindings_[0]->series;
        if (first != nullptr && first->hasName() && !first->displayName().empty()) title->setText(first->displayName());
      }
    }
    text_ = title;
    textOpened_ = true;
  } else if (kind == 4) {
    // A data label's text: of a whole series (point 0xFFFF) or of a point.
    const uint16_t seriesIndex = r.u16();
    const uint16_t pointIndex = r.u16();
    Binding* b = seriesIndex < bindings_.size() ? bindings_[seriesIndex].get() : nullptr;
    xlsChartSeries* s = b != nullptr && !b->trendline && !b->errorBar ? b->series : nullptr;
    xlsChartDataLabel* label = nullptr;
    if (s != nullptr && pointIndex == 0xFFFF) {
      label = s->getOrCreateLabel();
    } else if (s != nullptr) {
      // The values usually come later: the point is made within the count
      // the series declares, as a point's format makes it.
      const int32_t bound = std::max(b->declared[1], b->declared[0]);
      const int32_t near = std::max(b->cached[0], b->cached[1]) + 4096;
      if (pointIndex < bound && pointIndex <= near && pointIndex >= s->getPointCount()) s->setPointCount(pointIndex + 1);
      if (xlsChartDataPoint* p = pointIndex < s->getPointCount() ? s->pointAt(pointIndex) : nullptr) {
        if (!p->dataLabel) {
          // A point's label made for its text shows what the series' shows.
          p->dataLabel = std::make_unique<xlsChartDataLabel>(chart_, s, nullptr);
          if (s->dataLabel) p->dataLabel->copyLabel(*s->dataLabel);
        }
        label = p->dataLabel.get();
      }
    }
    linkedLabel_ = label;
    if (label != nullptr) {
      label->hasLabel = 1;
      label->placement = textPlacement_;
      // A deleted label (one point's, mostly) shows nothing; the text's
      // items add to those the label record gave.
      if (textItems_ != 0) {
        label->flags |= textItems_;
        const uint16_t items = label->flags & 0x3F;
        if ((items & (items - 1)) != 0) label->flags |= xlsChartDataLabel::kSeveral;
      }
      // A series' placement reaches the labels of its points that have none.
      if (pointIndex == 0xFFFF && s != nullptr && textPlacement_ != xlsChartDataLabel::kDefault) {
        for (int32_t i = 0; i < s->getPointCount() && i < xlsChartModel::kMaxValidPoints; ++i) {
          xlsChartDataPoint* p = s->findPoint(i);
          if (p != nullptr && p->dataLabel && p->dataLabel->placement == xlsChartDataLabel::kDefault)
            p->dataLabel->placement = textPlacement_;
        }
      }
      if (source != nullptr && source != label) {
        label->fontIndex = source->fontIndex;
        label->colorIndex = source->colorIndex;
        label->heightTwips = source->heightTwips;
        label->bold = source->bold;
        label->faceName = source->faceName;
      }
    }
    text_ = nullptr;
    textOpened_ = false;
  } else if (kind == 2 || kind == 3 || kind == 7) {
    xlsChartAxis* axis = kind == 2 ? plot_->getValueAxis(axisGroup_)
                         : kind == 3 ? plot_->getCategoryAxis()
                                     : plot_->getSeriesAxis();
    if (axis != nullptr) {
      xlsChartTitle* title = axis->addTitle(false);
      copyProps(title);
      if (havePendingText_ && !pendingText_.empty()) title->setText(pendingText_);
      text_ = title;
      textOpened_ = true;
    }
  }
  havePendingText_ = false;
  pendingText_.clear();
}

void xlsChartReader::readReference(Record& r) {
  const uint8_t which = r.u8();
  const uint8_t kind = r.u8();
  // Each reference record has its formula text at its place in the list.
  const size_t index = referenceIndex_++;
  if (series_ == nullptr || which > 3 || kind != 2) return;
  if (index >= stream_->references.size()) return;
  std::string& slot = series_->refs[which];
  if (slot.empty()) slot = stream_->references[index];
}

xlsChartReader::Binding* xlsChartReader::entryForColumn(int32_t col) {
  // The cached values name their series by its entry: the series that are
  // no trendlines, in order.
  // The list is made again only after a series record or a trendline
  // changed it, so a flood of values costs one look-up each.
  if (entriesDirty_) {
    entries_.clear();
    for (auto& b : bindings_)
      if (!b->trendline) entries_.push_back(b.get());
    entriesDirty_ = false;
  }
  return col >= 0 && static_cast<size_t>(col) < entries_.size() ? entries_[static_cast<size_t>(col)] : nullptr;
}

void xlsChartReader::readCachedValue(uint16_t id, Record& r) {
  const int32_t row = r.u16();
  const int32_t col = r.u16();
  r.u16();
  if (cachedKind_ < 1 || cachedKind_ > 3) return;
  if (id == kLabel && cachedKind_ != 2) return;
  Binding* b = entryForColumn(col);
  if (b == nullptr || b->series == nullptr) return;
  if (cachedKind_ == 3) {
    // Bubble sizes, bounded like the values.
    if (row >= b->declaredSizes || row > b->cachedSizes + 4096 || row >= xlsChartSeries::kMaxPoints) return;
    ++b->cachedSizes;
    b->series->options.setBubbleSize(row, r.f64());
    return;
  }
  const int k = cachedKind_ == 2 ? 0 : 1;
  // A point index must lie within the count the series declares and close
  // to the values met so far: a lying count makes no points.
  const int32_t declared = std::max(b->declared[k], b->declared[1]);
  if (row >= declared || row > b->cached[k] + 4096 || row >= xlsChartSeries::kMaxPoints) return;
  ++b->cached[k];
  xlsChartSeries* s = b->series;
  if (row >= s->getPointCount()) s->setPointCount(row + 1);
  if (id == kLabel) {
    s->setCategory(row, readString(r, true));
    return;
  }
  const double v = r.f64();
  if (k == 1) {
    s->setValue(row, v);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    s->setCategoryNumber(row, text, v);
  }
}

void xlsChartReader::readShapeProps(Record& r) {
  if (scope_ == kNoScope) return;
  takePointArea();
  r.skip(12);
  const uint16_t context = r.u16();
  r.skip(6);
  const int32_t cb = r.i32();
  // Context 0 formats the element, 1 its marker.
  xlsLineFormat* line = context == 0 ? line_ : nullptr;
  xlsFillFormat* fill = context == 0 ? fill_ : nullptr;
  if (context == 1 && marker_ != nullptr) {
    xlsLineFormat markerLine;
    xlsFillFormat markerFill;
    bool sawFill = false;
    const int32_t length = cb > 0 ? static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(cb), r.left())) : 0;
    markerLine.color = -1;
    markerFill.foreColor = -1;
    if (ParseDrawingMlLineProps(chart_, r.here(), length, &markerFill, &markerLine, &sawFill) == 0) return;
    if (markerLine.color >= 0) marker_->lineColor = markerLine.color;
    if (markerLine.style == kChartNoLine) marker_->noLine = 1;
    if (sawFill && markerFill.pattern == 0) marker_->noFill = 1;
    if (sawFill && markerFill.foreColor >= 0 && markerFill.pattern != 0) marker_->fillColor = markerFill.foreColor;
    return;
  }
  if (line == nullptr && fill == nullptr) return;
  if (cb <= 0) {
    if (line != nullptr) line->setAutoFlags(1);
    if (fill != nullptr) fill->setAutoFlags(1);
    return;
  }
  const int32_t length = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(cb), r.left()));
  xlsLineFormat newLine;
  xlsFillFormat newFill;
  if (line != nullptr) newLine.copyFrom(line, nullptr);
  if (fill != nullptr) newFill.copyFrom(fill, nullptr);
  bool sawFill = false, sawLineStyle = false;
  if (ParseDrawingMlLineProps(chart_, r.here(), length, &newFill, &newLine, &sawFill, &sawLineStyle) == 0) return;
  if (line != nullptr) {
    line->copyFrom(&newLine, nullptr);
    line->setAutoFlags(1);
    // A style the fragment names is no automatic one: a series whose
    // outline it removes draws no line, in its legend key neither.
    if (sawLineStyle) line->styleAuto = 0;
  }
  // The fragment's fill colours name the workbook's theme slots; the area
  // and gel records before it hold them resolved, and they stand. Only a
  // fragment that removes the fill is taken.
  const bool removesFill = sawFill && newFill.pattern == 0;
  if (fill != nullptr && removesFill) fill->copyFrom(&newFill, nullptr);
  Binding* b = scope_ == kSeriesScope ? series_ : nullptr;
  if (b != nullptr && b->series != nullptr) {
    if (line != nullptr && newLine.automatic == 0) b->series->autoLine = 0;
    if (removesFill) b->series->autoFill = 0;
  } else if (scope_ == kGroupScope && spendGroupWork()) {
    for (auto& g : bindings_) {
      if (g->series == nullptr || g->chartGroup != chartGroup_) continue;
      if (line != nullptr && !g->lineApplied) g->series->area.line.copyFrom(line, nullptr);
      if (fill != nullptr && removesFill && !g->fillApplied) {
        g->series->area.fill.copyFrom(fill, nullptr);
        g->series->autoFill = 0;
      }
    }
  }
}

void xlsChartReader::readLayout(Record& r) {
  xlsChartLayoutRect& layout = plot_->layout;
  layout.rt = r.u16();
  layout.grbitFrt = r.u16();
  r.skip(8);
  layout.dwCheckSum = r.u32();
  const uint16_t flags = r.u16();
  layout.layoutFlags = flags;
  layout.inner = (flags & 1) != 0 ? 1 : 0;
  layout.xTL = r.i16(), layout.yTL = r.i16(), layout.xBR = r.i16(), layout.yBR = r.i16();
  const uint16_t xMode = r.u16(), yMode = r.u16(), wMode = r.u16(), hMode = r.u16();
  layout.wXMode = xMode, layout.wYMode = yMode, layout.wWidthMode = wMode, layout.wHeightMode = hMode;
  const double x = r.f64(), y = r.f64(), w = r.f64(), h = r.f64();
  if (xMode == 0 && yMode == 0 && wMode == 0 && hMode == 0) return;
  layout.setAutoPosition(false);
  if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h))) return;
  if (w <= 0 || h <= 0 || w > 1 || h > 1 || x < -1 || x > 1 || y < -1 || y > 1) return;
  layout.automatic = 0;
  layout.x = x, layout.y = y, layout.w = w, layout.h = h;
  layout.xMode = static_cast<uint8_t>(xMode == 1 ? 1 : 2);
  layout.yMode = static_cast<uint8_t>(yMode == 1 ? 1 : 2);
}

void xlsChartReader::finish() {
  clearTargets();
  text_ = nullptr;
  const bool combination = chart_->getChartType() == xlsChartModel::kCombination;
  for (auto& b : bindings_) {
    xlsChartSeries* s = b->series;
    if (s == nullptr) continue;
    s->nameRef = b->refs[0];
    s->valueRef = b->refs[1];
    s->categoryRef = b->refs[2];
    s->bubbleRef = b->refs[3];
    if (combination) {
      for (const auto& g : groupTypes_) {
        if (g.first != b->chartGroup) continue;
        const int16_t t = g.second;
        s->storeChartType(t == 0 || t == 1 || t == 2 || t == 3 || t == 8 || t == 10 ? t : 0);
      }
    }
  }
  attachAuxiliarySeries();
  // The pie group's leader lines reach the labels of its series and points.
  if (leaderLines_ >= 0) {
    for (auto& b : bindings_) {
      xlsChartSeries* s = b->series;
      if (s == nullptr) continue;
      if (s->dataLabel) s->dataLabel->showLeaderLines = static_cast<uint8_t>(leaderLines_);
      for (int32_t i = 0; i < s->getPointCount() && i < xlsChartModel::kMaxValidPoints; ++i) {
        xlsChartDataPoint* p = s->findPoint(i);
        if (p != nullptr && p->dataLabel) p->dataLabel->showLeaderLines = static_cast<uint8_t>(leaderLines_);
      }
    }
  }
  // The chart's default text without a font record of its own takes the
  // workbook's first font (index 0), and so does every text inheriting from
  // it: they fell to the engine's default face (a serif) instead.
  xlsChartText* area = chart_->getChartAreaText();
  const std::vector<std::string>& faces = stream_->fontFaces;
  if (area != nullptr && area->fontIndex <= 0 && area->faceName.empty() && !faces.empty()) area->faceName = faces[0];
  plot_->updateRanges();
}

void xlsChartReader::readAttachedLabel(Record& r) {
  const uint16_t flags = r.u16();
  // The record's items: value, percentage, category and percentage,
  // category, bubble size, series name.
  uint16_t items = 0;
  if ((flags & 0x01) != 0) items |= xlsChartDataLabel::kValue;
  if ((flags & 0x02) != 0) items |= xlsChartDataLabel::kPercent;
  if ((flags & 0x04) != 0) items |= xlsChartDataLabel::kCategory | xlsChartDataLabel::kPercent;
  if ((flags & 0x10) != 0) items |= xlsChartDataLabel::kCategory;
  if ((flags & 0x20) != 0) items |= xlsChartDataLabel::kBubbleSize;
  if ((flags & 0x40) != 0) items |= xlsChartDataLabel::kSeriesName;
  auto apply = [items](xlsChartDataLabel* label) {
    label->hasLabel = 1;
    label->flags = static_cast<uint16_t>((label->flags & ~0x1F & ~xlsChartDataLabel::kSeveral) | items);
    if ((items & (items - 1)) != 0) label->flags |= xlsChartDataLabel::kSeveral;
  };
  if (scope_ == kGroupScope) {
    // The group's labels reach each of its series once, where the series
    // gave none of its own.
    if (!spendGroupWork()) return;
    for (auto& b : bindings_) {
      if (b->labelApplied || b->chartGroup != chartGroup_ || b->series == nullptr) continue;
      apply(b->series->getOrCreateLabel());
      b->labelApplied = true;
    }
    return;
  }
  if (series_ == nullptr || series_->series == nullptr) return;
  xlsChartSeries* s = series_->series;
  xlsChartDataLabel* label = nullptr;
  if (scope_ == kPointScope && formatPoint_ != nullptr) {
    if (!formatPoint_->dataLabel) formatPoint_->dataLabel = std::make_unique<xlsChartDataLabel>(chart_, s, nullptr);
    label = formatPoint_->dataLabel.get();
  } else if (scope_ == kSeriesScope) {
    label = s->getOrCreateLabel();
    series_->labelApplied = true;
  }
  if (label == nullptr) return;
  apply(label);
}

void xlsChartReader::readTrendline(Record& r, xlsChartTrendline* t) {
  const uint8_t kind = r.u8();
  const uint8_t order = r.u8();
  r.f64();  // the intercept
  t->showEquation = r.u8() != 0 ? 1 : 0;
  t->showRSquared = r.u8() != 0 ? 1 : 0;
  if (kind == 0) {
    // A polynomial of order 1 is the straight line.
    if (order <= 1) {
      t->trendType = xlsChartTrendline::kLinear;
    } else {
      t->trendType = xlsChartTrendline::kPolynomial;
      t->order = order;
    }
  } else if (kind == 4) {
    t->trendType = xlsChartTrendline::kMovingAverage;
    t->period = order;
  } else if (kind <= 3) {
    t->trendType = static_cast<int16_t>(kind);
  }
}

int32_t xlsChartReader::readErrorBars(Record& r, xlsChartErrorBars* e) {
  const uint8_t direction = r.u8();
  const uint8_t source = r.u8();
  const uint8_t caps = r.u8();
  r.u8();
  const double value = r.f64();
  // The record's sources: percentage, fixed, standard deviation, custom,
  // standard error.
  static const int16_t kTypes[] = {xlsChartErrorBars::kPercent, xlsChartErrorBars::kFixed,
                                   xlsChartErrorBars::kStdDev, xlsChartErrorBars::kCustom,
                                   xlsChartErrorBars::kStdErr};
  if (source >= 1 && source <= 5) e->valueType = kTypes[source - 1];
  e->noEndCap = caps != 0 ? 0 : 1;
  if (std::isfinite(value)) e->value = value;
  return direction >= 1 && direction <= 4 ? direction : 0;
}

void xlsChartReader::attachAuxiliarySeries() {
  // Each trendline and error-bar series goes to the series it names; the
  // two halves (plus, minus) of one direction make one set of bars, both
  // ways when both came.
  for (auto& b : bindings_) {
    if ((!b->trendline && !b->errorBar) || b->parent < 1 || static_cast<size_t>(b->parent) > bindings_.size()) continue;
    Binding* owner = bindings_[static_cast<size_t>(b->parent - 1)].get();
    if (owner == b.get() || owner->trendline || owner->errorBar || owner->series == nullptr) continue;
    xlsChartSeriesOptions& o = owner->series->options;
    if (b->trendline) {
      if (o.trendlines.size() >= 8) continue;
      xlsChartTrendline t = b->trend;
      if (b->series != nullptr) {
        const xlsLineFormat& line = b->series->area.line;
        if (line.style == kChartNoLine) {
          t.autoLine = 0, t.lineStyle = kChartNoLine;
        } else if (line.automatic == 0 && line.color >= 0) {
          t.autoLine = 0;
          t.lineColor = line.color;
          t.lineStyle = line.style;
          if (line.weight > 0) t.lineWeight = line.weight;
        }
      }
      o.trendlines.push_back(t);
    } else {
      if (b->barDirection == 0) continue;
      const bool vertical = b->barDirection >= 3;
      const bool plus = b->barDirection == 1 || b->barDirection == 3;
      // The direction's set: the one made before, else the next free one.
      xlsChartErrorBars* set = nullptr;
      for (xlsChartErrorBars& e : o.errorBars) {
        if (e.present && (e.vertical != 0) == vertical) set = &e;
      }
      if (set != nullptr) {
        if (set->barType != (plus ? 1 : 2)) set->barType = 0;
      } else {
        set = !o.errorBars[0].present ? &o.errorBars[0] : !o.errorBars[1].present ? &o.errorBars[1] : nullptr;
        if (set == nullptr) continue;
        *set = b->bars;
        set->present = 1;
        set->vertical = vertical ? 1 : 0;
        set->barType = plus ? 1 : 2;
        // The bars' line: the error-bar series' own line format.
        if (b->series != nullptr) {
          const xlsLineFormat& line = b->series->area.line;
          if (line.style == kChartNoLine) {
            set->autoLine = 0, set->lineStyle = kChartNoLine;
          } else if (line.automatic == 0 && line.color >= 0) {
            set->autoLine = 0;
            set->lineColor = line.color;
            set->lineStyle = line.style;
            if (line.weight > 0) set->lineWeight = line.weight;
          }
        }
      }
    }
    if (b->series != nullptr && plot_->removeSeries(b->series)) b->series = nullptr;
  }
  // The series left number from 0 without gaps.
  plot_->compactSeries();
}
