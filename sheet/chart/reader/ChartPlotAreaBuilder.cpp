// The plot area of a streamed chart part: chart types and chart groups,
// axes with their scales and titles.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/BSettings.h"
#include "sheet/seams/ChartTagTable.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/ChartTypeOptionsReader.h"
#include "sheet/chart/reader/ChartDataLabelsReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"

namespace {

// Exact, case-sensitive match. Both pointers must be non-null, as strcmp reads them at once.
bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Element modes of the plot area (the binding's second word).
enum PlotMode : uintptr_t {
  // These values share one switch with the modes of ChartTypeOptionsReader, and
  // ChartRunColour::owns() is asked before that switch, so a new mode must differ from the values
  // of both. Zero is also what a ser element's binding holds once chartTypeChild has cleared it,
  // which is how the end callback meets a closing ser in this mode.
  kPlotArea = 0,
  // Serves the chart-type elements and also the plot area's own layout element, whose manualLayout
  // child is picked up by chartTypeChild.
  kChartType = 24,
  kManualLayout = 25,
  kAxis = 30,
  kScaling = 31,
  kDisplayUnits = 32,
  kGridlines = 33,
  kAxisTextProps = 42,
  kAxisTitle = 46,
  kAxisTitleLayout = 47,
  kRich = 48,
  kAxisTitleManual = 49,
  // The five units modes must stay consecutive and in this order: the start callback goes one
  // level down by adding 1 to the mode and finds the expected child name by subtracting
  // kUnitsLabel.
  kUnitsLabel = 50,  // dispUnitsLbl, then its tx, rich, first p and first r
  kUnitsText = 51,
  kUnitsRich = 52,
  kUnitsParagraph = 53,
  kUnitsRun = 54,
  kDataTableText = 55,  // the data table's txPr
  kBandFormats = 56,    // a surface chart's bandFmts
};

// Maps the local name of a chart-type element to the model's type code and tells whether the
// element is a 3-D form.
struct ChartTypeElement {
  const char* name;
  int16_t code;
  uint8_t threeD;
};

// Several elements share a code and are told apart elsewhere: stockChart has the 1 of lineChart
// and is marked by subType 11 in chartTypeStart. Bar charts start as 4 and may become 0 when
// barDir is read.
const ChartTypeElement kChartTypes[] = {
    {"barChart", 4, 0},        {"bar3DChart", 4, 1},  {"lineChart", 1, 0},    {"line3DChart", 1, 1},
    {"radarChart", 10, 0},     {"pieChart", 6, 0},    {"ofPieChart", 6, 0},   {"pie3DChart", 6, 1},
    {"areaChart", 2, 0},       {"area3DChart", 2, 1}, {"bubbleChart", 9, 0},  {"doughnutChart", 7, 0},
    {"scatterChart", 8, 0},    {"surface3DChart", 12, 1}, {"surfaceChart", 12, 0}, {"stockChart", 1, 0},
};

// Serves both as the test for a chart-type element and as the lookup of its entry; null means the
// name is not in the table.
const ChartTypeElement* chartTypeOf(const char* local) {
  for (const ChartTypeElement& t : kChartTypes)
    if (is(t.name, local)) return &t;
  return nullptr;
}

// Any result of readDouble other than 1 counts as no number, so callers can use the return value
// directly as their "has" flag.
bool parseDouble(const XmlElementInfo* info, double* out) { return ChartAttr::readDouble(info, out) == 1; }

}  // namespace

// The model is held by plain pointer and the plot is taken from it, so the model has to outlive
// the builder.
ChartPlotAreaBuilder::ChartPlotAreaBuilder(ChartReaderModel* model) : model_(model), plot_(model->getPlot()) {}

ChartPlotAreaBuilder::~ChartPlotAreaBuilder() = default;

// Puts the defaults in place before any child is read: a set fill, no border line, and the
// category axis line. An spPr read later writes over the same fill and line and sets
// plotAreaFormatted.
void ChartPlotAreaBuilder::beginPlotArea() {
  plot_ = model_->getPlot();
  plot_->plotArea.fill.set(1, 1, 4, 0);
  plot_->plotArea.line.setStyle(kChartNoLine);
  plot_->plotAreaPresent = 1;
  plot_->plotAreaFormatted = 0;
  plot_->getCategoryAxis()->line.set(1, 23, 15, 0);
}

// The position is the order in which the chart groups first named the id, and it decides which
// axis the id stands for in axisAtPosition. Returns -1 for an id no group has named.
int32_t ChartPlotAreaBuilder::positionOfId(uint32_t id) const {
  for (size_t i = 0; i < axisIds_.size(); ++i)
    if (axisIds_[i] == id) return static_cast<int32_t>(i);
  return -1;
}

// Turns a position into an axis of the plot. With a bar group naming 10 and 20 and a line group
// naming 30 and 40, 10 is the category axis, 20 value axis 0, 30 the secondary category axis and
// 40 value axis 1. Asking for position 2 or 3 can raise the value axis count to 2, so this is more
// than a lookup. Position -1 gives null.
xlsChartAxis* ChartPlotAreaBuilder::axisAtPosition(int32_t position) {
  switch (position) {
    case 0:
      return plot_->getCategoryAxis();
    case 1:
      return plot_->getValueAxis(0);
    case 2:
      // The third id is the series axis of a 3-D chart, else the category
      // axis of the secondary group.
      if (plot_->getSeriesAxis() != nullptr) return plot_->getSeriesAxis();
      // Reached only without a series axis, so the answer for position 2 depends on chartTypeChild
      // having created that axis while the group's ids were read.
      plot_->setValueAxisCount(2);
      return plot_->getSecondaryCategoryAxis();
    case 3:
      plot_->setValueAxisCount(2);
      return plot_->getValueAxis(1);
    default:
      return nullptr;
  }
}

// The second word of the binding says which element the new one lies in. A case that wants the
// children sets the mode they will be read in and returns without the skip flag; a leaf is read
// from its attributes and then skipped. The first word carries a pointer to the format object
// being filled, where a mode serves more than one.
int32_t ChartPlotAreaBuilder::CallbackStartElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const XmlElementInfo* info = frame->element;
  const uintptr_t mode = frame->binding.user2;
  // Modes lent to the run colour reader are not in the switch below and would end in its default
  // branch, which skips the element.
  if (ChartRunColour::owns(mode)) {
    runColour_.start(frame, local);
    return 1;
  }
  switch (mode) {
    case kPlotArea:
      if (chartTypeOf(local) != nullptr) {
        chartTypeStart(frame, local);
      } else if (is(local, "valAx") || is(local, "catAx") || is(local, "dateAx") || is(local, "serAx")) {
        frame->binding.user2 = kAxis;
        // The scaling, units and label text are only collected while the axis is open; axisEnd
        // applies them, so the end callback has to come even for an axis without children.
        frame->flags |= kXmlAlwaysEnd;
        // Kinds are 0 for catAx, 1 for valAx, 2 for serAx and 3 for dateAx; axisChild chooses the
        // scale kind from them.
        axisKind_ = is(local, "valAx") ? 1 : is(local, "catAx") ? 0 : is(local, "serAx") ? 2 : 3;
        // One set of members serves one axis after another, so everything collected is cleared
        // here; otherwise a bound, unit or label text of the previous axis would carry over to
        // this one.
        axis_ = nullptr;
        crossAxis_ = nullptr;
        scaling_ = Scaling();
        hasMajorUnit_ = hasMinorUnit_ = false;
        displayUnit_ = -1;
        unitsLabel_ = false;
        unitsText_.clear();
        hasUnitsText_ = false;
        // The first flag is for the paragraph of the units label, the second for its run.
        unitsStepTaken_[0] = unitsStepTaken_[1] = false;
      } else if (is(local, "dTable")) {
        plot_->types.dataTable = 1;
        frame->binding.user2 = ChartTypeOptionsReader::kDataTable;
      } else if (is(local, "layout")) {
        // The layout borrows the chart-type mode to reach the manualLayout branch of
        // chartTypeChild. Its end does not run chartTypeEnd, because that also asks for a
        // chart-type name.
        frame->binding.user2 = kChartType;
      } else if (is(local, "spPr")) {
        plot_->plotAreaFormatted = 1;
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &plot_->plotArea.fill, &plot_->plotArea.line);
        // The end callback must see this spPr close, as only then is it known whether a fill was
        // given.
        frame->flags |= kXmlAlwaysEnd;
      } else {
        frame->flags |= kXmlSkip;
        return 0;
      }
      return 1;
    case kChartType:
      chartTypeChild(frame, local);
      return 1;
    case ChartTypeOptionsReader::kCustomSplit:
      ChartTypeOptionsReader::readCustomSplit(plot_, local, info);
      frame->flags |= kXmlSkip;
      return 1;
    case ChartTypeOptionsReader::kUpDownBars:
      // The gap width is a leaf and falls through to the skip below, while the two bar elements
      // return first so that their spPr is still read.
      if (is(local, "gapWidth")) {
        ChartTypeOptionsReader::readUpDownGap(plot_, info);
      } else if (is(local, "upBars") || is(local, "downBars")) {
        frame->binding.user2 = ChartTypeOptionsReader::kUpDownBar;
        // Both bars use one mode, and the pointer in the first word tells which area to fill. The
        // kUpDownBar case casts it back, so the type stored here and the type read there must stay
        // the same.
        frame->binding.user1 = reinterpret_cast<uintptr_t>(is(local, "upBars") ? &plot_->upBars : &plot_->downBars);
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case ChartTypeOptionsReader::kUpDownBar:
      if (is(local, "spPr")) {
        auto* bars = reinterpret_cast<xlsChartArea*>(frame->binding.user1);
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &bars->fill, &bars->line);
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case ChartTypeOptionsReader::kSeriesLines:
      if (is(local, "spPr")) {
        // The null fill leaves only the line to be set. The pointer was put in the binding by
        // chartTypeChild and is the series, drop or high-low line.
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, nullptr,
                                          reinterpret_cast<xlsLineFormat*>(frame->binding.user1));
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case ChartTypeOptionsReader::kDataTable:
      if (is(local, "spPr")) {
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &plot_->dataTableArea.fill,
                                          &plot_->dataTableArea.line);
        return 1;
      }
      if (is(local, "txPr")) {
        // The text settings gather in a scratch object with height 0 and colour -1 to start from.
        // They reach the plot when txPr closes, hence the always-end flag.
        tableText_ = std::make_unique<xlsChartText>(model_);
        tableText_->heightTwips = 0;
        tableText_->colorIndex = -1;
        frame->binding.user2 = kDataTableText;
        frame->flags |= kXmlAlwaysEnd;
        return 1;
      }
      ChartTypeOptionsReader::readDataTable(plot_, local, info);
      frame->flags |= kXmlSkip;
      return 1;
    case kBandFormats: {
      // Each band's entry goes on the first series; its spPr formats it.
      xlsChartSeries* first = plot_->getSeriesCount() > 0 ? plot_->getSeries(0) : nullptr;
      // bandFmt only wraps its idx and spPr, so the mode stays and both are handled by this same
      // case.
      if (is(local, "bandFmt")) return 1;
      // The idx opens a new entry and a following spPr formats the last one, so the order idx,
      // then spPr matters. An idx without a value counts as band 0, and the list stops at 1024
      // entries.
      if (is(local, "idx") && first != nullptr && first->bandFormats.size() < 1024) {
        const char* v = ChartAttr::val(info);
        xlsChartBandFormat band;
        band.index = v != nullptr ? ChartAttr::atoiLoose(v) : 0;
        first->bandFormats.push_back(std::move(band));
        // Drops the shape reader of the band before, so that it does not reach into this band.
        shape_.reset();
      } else if (is(local, "spPr") && first != nullptr && !first->bandFormats.empty()) {
        xlsChartBandFormat& band = first->bandFormats.back();
        // The format object is made only for a band that has shape properties; other bands keep a
        // null format.
        if (!band.format) band.format = std::make_unique<xlsChartDataLabel>(model_, first, nullptr);
        band.flags = 2;
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &band.format->area.fill, &band.format->area.line);
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    }
    case kDataTableText:
      // Paragraph and paragraph properties are passed through in the same mode to reach defRPr
      // below them.
      if (is(local, "p") || is(local, "pPr")) return 1;
      if (is(local, "defRPr") && tableText_ != nullptr) {
        XlsxChartHandler::runProps(info->attributes, tableText_.get());
        ChartRunColour::enter(frame, kDataTableText, &tableText_->colorIndex, &tableText_->faceName);
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kManualLayout: {
      xlsChartLayoutRect& r = plot_->layout;
      double v = 0;
      // Any child of manualLayout turns automatic placement off, even one that is not read
      // further.
      r.automatic = 0;
      if ((is(local, "x") || is(local, "y") || is(local, "w") || is(local, "h")) && parseDouble(info, &v)) {
        // Fractions of the chart are held between -1 and 2, so a written 3.5 is stored as 2.
        if (v < -1) v = -1;
        if (v > 2) v = 2;
        (is(local, "x") ? r.x : is(local, "y") ? r.y : is(local, "w") ? r.w : r.h) = v;
      } else if (is(local, "xMode") || is(local, "yMode")) {
        int32_t m = 0;
        // The layout codes are 0 for edge and 1 for factor, while the model stores 2 for edge and
        // 1 for factor. An unknown value leaves the mode as it was.
        if (ChartAttr::readEnum(info, ChartValueNames::kLayoutModes, &m))
          (is(local, "xMode") ? r.xMode : r.yMode) = static_cast<uint8_t>(m == 0 ? 2 : 1);
      } else if (is(local, "layoutTarget")) {
        int32_t t = 1;
        // Target code 0 is the inner plot area, so the flag is the reverse of the code.
        if (ChartAttr::readEnum(info, ChartValueNames::kLayoutTargets, &t)) r.inner = t == 0 ? 1 : 0;
      }
      frame->flags |= kXmlSkip;
      return 1;
    }
    case kAxis:
      axisChild(frame, local);
      return 1;
    case kScaling:
      // The scaling values are only noted here. Which scale they belong to, and whether they need
      // the per cent factor, is settled in axisEnd.
      if (is(local, "orientation")) {
        int32_t o = 1;
        if (ChartAttr::readEnum(info, ChartValueNames::kOrientations, &o)) {
          scaling_.hasOrientation = true;
          scaling_.reversed = o == 0;
        }
      } else if (is(local, "logBase")) {
        double b = 0;
        // A base outside 2 to 1000 is ignored and the axis stays linear, as hasLog is not set.
        if (parseDouble(info, &b) && b >= 2 && b <= 1000) scaling_.hasLog = true, scaling_.logBase = b;
      } else if (is(local, "max")) {
        scaling_.hasMax = parseDouble(info, &scaling_.max);
      } else if (is(local, "min")) {
        scaling_.hasMin = parseDouble(info, &scaling_.min);
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kDisplayUnits:
      if (is(local, "builtInUnit")) {
        int32_t unit = 0;
        // displayUnit_ stays at -1 for an unknown name, and axisEnd then sets neither unit nor
        // label.
        if (ChartAttr::readEnum(info, ChartValueNames::kDisplayUnits, &unit)) displayUnit_ = unit;
      } else if (is(local, "dispUnitsLbl")) {
        // The mere presence of the label is noted, as a label without text of its own is still
        // shown.
        unitsLabel_ = true;
        frame->binding.user2 = kUnitsLabel;
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kUnitsLabel:
    case kUnitsText:
    case kUnitsRich:
    case kUnitsParagraph: {
      // Down to the first run of the first paragraph of the label's text.
      static const char* const kNext[] = {"tx", "rich", "p", "r"};
      // For example kUnitsParagraph is 53, which gives step 3 and the expected child "r"; the mode
      // then becomes 54, kUnitsRun.
      const uintptr_t step = mode - kUnitsLabel;
      // Steps 0 and 1 (tx and rich) are not limited. For p and r the flag at step - 2 lets only
      // the first one through, so later paragraphs and runs of the label are skipped.
      const bool first = step < 2 || !unitsStepTaken_[step - 2];
      if (is(local, kNext[step]) && first) {
        if (step >= 2) unitsStepTaken_[step - 2] = true;
        frame->binding.user2 = mode + 1;
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    }
    case kUnitsRun:
      if (is(local, "t")) {
        // The characters of t are known only when it closes, so the text is taken in the end
        // callback.
        frame->flags |= kXmlAlwaysEnd;
        return 1;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kGridlines:
      if (is(local, "spPr")) {
        xlsLineFormat* line = reinterpret_cast<xlsLineFormat*>(frame->binding.user1);
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, nullptr, line);
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kAxisTextProps:
      if (is(local, "p") || is(local, "pPr")) return 1;
      if (axis_ != nullptr && is(local, "defRPr")) {
        const char* sz = ChartAttr::find(info->attributes, "sz");
        if (sz != nullptr) {
          const int32_t size = ChartAttr::atoiLoose(sz);
          // The size is in hundredths of a point and a twip is a twentieth of a point, so 1200 (12
          // points) becomes 240. Sizes outside 1 to 4000 points are ignored.
          if (size >= 100 && size <= 400000) axis_->fontHeightTwips = size / 5;
        }
        ChartRunColour::enter(frame, kAxisTextProps, &axis_->colorIndex, &axis_->faceName);
        return 1;
      } else if (axis_ != nullptr && is(local, "bodyPr")) {
        const char* rot = ChartAttr::find(info->attributes, "rot");
        if (rot != nullptr) {
          // The angle is in 60000ths of a degree, positive clockwise; the division drops parts of
          // a degree.
          const int32_t r = ChartAttr::atoiLoose(rot) / 60000;
          if (r >= -90 && r <= 90) {
            // The model counts 0 to 90 for text turned upwards and 91 to 180 for text turned
            // downwards: -2700000 is -45 degrees and is stored as 45, while 2700000 is stored as
            // 135. A rotation given by the file also ends the automatic one.
            axis_->labelRotation = static_cast<int16_t>(r <= 0 ? -r : r + 90);
            axis_->autoRotation = 0;
          }
        }
        const char* vert = ChartAttr::find(info->attributes, "vert");
        // Any vertical mode is stored as 255. It is read after rot and so replaces an angle given
        // on the same element.
        if (vert != nullptr && !is(vert, "horz")) axis_->labelRotation = 255, axis_->autoRotation = 0;
      }
      frame->flags |= kXmlSkip;
      return 1;
    case kAxisTitle: {
      xlsChartTitle* title = axis_ != nullptr ? axis_->getTitle() : nullptr;
      // Without a title object there is nothing to write to, and the whole subtree is left out.
      if (title == nullptr) {
        frame->flags |= kXmlSkip;
        return 0;
      }
      if (is(local, "tx")) {
      } else if (is(local, "rich")) {
        frame->binding.user2 = kRich;
        frame->binding.user1 = reinterpret_cast<uintptr_t>(title);
      } else if (is(local, "overlay")) {
        ChartAttr::readBool(info, &title->overlay);
      } else if (is(local, "spPr")) {
        XlsxChartHandler::beginShapeProps(frame, &shape_, model_, &title->area.fill, &title->area.line);
      } else if (is(local, "layout")) {
        frame->binding.user2 = kAxisTitleLayout;
      } else {
        frame->flags |= kXmlSkip;
        return 0;
      }
      return 1;
    }
    case kAxisTitleLayout:
      if (is(local, "manualLayout")) {
        frame->binding.user2 = kAxisTitleManual;
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kAxisTitleManual:
      // The layout values collect in titleLayout_ and are applied when the title closes.
      XlsxChartHandler::readTitleLayout(local, info, &titleLayout_);
      frame->flags |= kXmlSkip;
      return 1;
    case kRich:
      // Axis titles take the East Asian typeface of their runs as their face.
      return XlsxChartHandler::richStart(frame, local, reinterpret_cast<xlsChartText*>(frame->binding.user1), kRich,
                                         true)
                 ? 1
                 : 0;
    default:
      frame->flags |= kXmlSkip;
      return 0;
  }
}

void ChartPlotAreaBuilder::chartTypeStart(XmlCallbackFrame* frame, const char* local) {
  const ChartTypeElement* type = chartTypeOf(local);
  // -1 means no group has been read yet, so this group's code becomes the type of the whole chart.
  // Any later group makes the chart a combination, even one of the same type.
  if (model_->plotChartType == -1) {
    model_->setChartType(type->code);
  } else {
    // The series read so far keep the type of their own group.
    for (int32_t i = 0; i < plot_->getSeriesCount(); ++i) {
      xlsChartSeries* s = plot_->getSeries(i);
      // This must run before plotChartType is overwritten below, as it still holds the code of the
      // previous group. For bars followed by a line group, the bar series are stamped with their
      // bar code here. Series that have a type already are left alone.
      if (s->getOwnChartType() < 0) s->storeChartType(model_->plotChartType);
    }
    model_->setChartType(xlsChartModel::kCombination);
  }
  model_->plotChartType = type->code;
  if (type->threeD) plot_->is3D = 1;
  if (is(local, "stockChart")) model_->subType = 11;
  // A bar chart that writes no gap width has the format's 150.
  if (is(local, "barChart") || is(local, "bar3DChart")) plot_->gapWidth = 150;
  // A stock chart never varies its colours by point and a surface always
  // does; the pie family varies its slices unless the group says otherwise.
  fixedVary_ = is(local, "stockChart") ? 0 : is(local, "surfaceChart") || is(local, "surface3DChart") ? 1 : -1;
  // A value of 0 or 1 fixes the setting and makes chartTypeChild ignore a varyColors element; -1
  // leaves it to the file.
  if (fixedVary_ >= 0) {
    plot_->varyColors = static_cast<uint8_t>(fixedVary_);
  } else if (is(local, "pieChart") || is(local, "pie3DChart") || is(local, "ofPieChart") ||
             is(local, "doughnutChart")) {
    plot_->varyColors = 1;
  }
  ChartTypeOptionsReader::groupDefaults(plot_, local);
  frame->binding.user2 = kChartType;
  // chartTypeEnd must run for the group even when it has no children, since it also clears the
  // group's state.
  frame->flags |= kXmlAlwaysEnd;
  groupSeries_.clear();
  groupIds_.clear();
  ++chartTypeCount_;
}

// Reads one child of a chart group, or of the plot area's layout. Branches whose element has
// children of interest return early; the rest reach the skip at the end.
void ChartPlotAreaBuilder::chartTypeChild(XmlCallbackFrame* frame, const char* local) {
  const XmlElementInfo* info = frame->element;
  const char* v = ChartAttr::val(info);
  if (is(local, "ser")) {
    xlsChartSeries* series = plot_->addSeries(-1);
    // When the plot gives no further series, the element is skipped and does not join the group.
    if (series == nullptr) {
      frame->flags |= kXmlSkip;
      return;
    }
    // In a combination the chart's own type no longer says how a series is drawn, so the series
    // carries its group's code.
    if (model_->getChartType() == xlsChartModel::kCombination || chartTypeCount_ > 1)
      series->storeChartType(model_->plotChartType);
    // True for the first series of the first group only.
    const bool first = chartTypeCount_ == 1 && groupSeries_.empty();
    groupSeries_.push_back(series);
    // One series builder is made on first need and used again for later series, so begin() has to
    // come before the element's children are handed to it.
    if (!series_) series_ = std::make_unique<ChartSeriesBuilder>(model_);
    series_->begin(series, first);
    frame->binding.handler = series_.get();
    frame->binding.user1 = 0;
    // Zero equals kPlotArea, the mode in which the end callback looks for a closing ser before
    // calling finish().
    frame->binding.user2 = 0;
    frame->flags |= kXmlAlwaysEnd;
    return;
  }
  if (is(local, "dLbls")) {
    // The group's labels: the default of its series without labels of their own.
    groupLabel_ = std::make_unique<xlsChartDataLabel>(model_, nullptr, nullptr);
    if (!labels_) labels_ = std::make_unique<ChartDataLabelsReader>(model_);
    // The labels are read into a detached label object and handed out in chartTypeEnd, when the
    // group's series and their own labels are known.
    labels_->begin(frame, groupLabel_.get(), nullptr);
    return;
  }
  if (is(local, "varyColors")) {
    uint8_t on = plot_->varyColors;
    ChartAttr::readBoolLoose(info, &on);
    // A stock or surface group keeps its fixed setting whatever the file says.
    if (fixedVary_ < 0) plot_->varyColors = on;
  } else if (is(local, "grouping")) {
    int32_t g = -1;
    if (ChartAttr::readEnum(info, ChartValueNames::kGroupings, &g)) {
      // clustered, percentStacked, stacked, standard
      if (g == 0) {
        plot_->setGrouping(false, false);
      } else if (g == 1 || g == 2) {
        // Both codes stack; only percentStacked (1) also turns on the per cent scale.
        plot_->setGrouping(true, g == 1);
      } else {
        plot_->stacked = plot_->percent = 0;
        // Standard grouping on bars puts the series on top of one another: the model's overlap has
        // the opposite sign of the file's, so -100 is a full overlap.
        if (model_->plotChartType == 0 || model_->plotChartType == 4) plot_->clustered = 0, plot_->overlap = -100;
      }
    }
  } else if (is(local, "barDir")) {
    int32_t d = -1;
    // Direction code 1 turns the bar code 4 into 0. The chart's type follows only if it is still
    // 4, so a combination stays one, and series read before this element are corrected as well.
    if (ChartAttr::readEnum(info, ChartValueNames::kBarDirections, &d) && d == 1) {
      model_->plotChartType = 0;
      if (model_->getChartType() == 4) model_->setChartType(0);
      for (xlsChartSeries* s : groupSeries_)
        if (s->getOwnChartType() == 4) s->storeChartType(0);
    }
  } else if (is(local, "overlap")) {
    if (v != nullptr) {
      int32_t o = ChartAttr::atoiLoose(v);
      // Clamped to -100 to 100 and then stored with its sign turned: a written 30 becomes -30, and
      // 150 becomes -100.
      if (o < -100) o = -100;
      if (o > 100) o = 100;
      plot_->overlap = -o;
    }
  } else if (is(local, "gapWidth")) {
    if (v != nullptr) {
      int32_t g = ChartAttr::atoiLoose(v);
      // Held within 0 to 500 per cent, so 700 is stored as 500. An element without a value leaves
      // the default.
      if (g < 0) g = 0;
      if (g > 500) g = 500;
      plot_->gapWidth = g;
    }
  } else if (is(local, "gapDepth")) {
    if (v != nullptr) plot_->gapDepth = static_cast<int16_t>(std::max(0, std::min(500, ChartAttr::atoiLoose(v))));
  } else if (is(local, "shape")) {
    int32_t s = 0;
    if (ChartAttr::readEnum(info, ChartValueNames::kBarShapes, &s)) plot_->barShape = static_cast<int16_t>(s);
  } else if (is(local, "upDownBars")) {
    // The element itself switches the bars on; gap width and formats are optional children.
    plot_->upDownBars = 1;
    frame->binding.user2 = ChartTypeOptionsReader::kUpDownBars;
    return;
  } else if (is(local, "serLines") || is(local, "hiLowLines") || is(local, "dropLines")) {
    ChartTypeOptionsReader::readGroupChild(plot_, local, info);
    frame->binding.user2 = ChartTypeOptionsReader::kSeriesLines;
    // The three line elements share one mode, and this pointer says which of the plot's lines an
    // spPr below will set.
    frame->binding.user1 = reinterpret_cast<uintptr_t>(is(local, "serLines")     ? &plot_->seriesLines
                                                       : is(local, "dropLines") ? &plot_->dropLines
                                                                                : &plot_->highLowLines);
    return;
  } else if (ChartTypeOptionsReader::readGroupChild(plot_, local, info)) {
  } else if (is(local, "bandFmts")) {
    frame->binding.user2 = kBandFormats;
    return;
  } else if (is(local, "custSplit")) {
    // Emptied first, so that the list holds the points of this element only.
    plot_->types.customSplit.clear();
    frame->binding.user2 = ChartTypeOptionsReader::kCustomSplit;
    return;
  } else if (is(local, "axId")) {
    uint32_t id = 0;
    // An id of 0 is no axis where a third id names the series axis; as the
    // first or second id it binds the group's category or value axis (some
    // writers number their axes from 0).
    const bool read = ChartAttr::readAxisId(info, &id) != 0;
    // With ids 0, 1, 0 the first two count and the last does not. The counter below goes up for
    // every id that could be read, including those that do not count.
    const bool counts = read && (id != 0 || groupAxisIds_ < 2);
    if (read) ++groupAxisIds_;
    // An id named by an earlier group keeps its position, which is how two groups share axes. At
    // most five distinct ids are remembered.
    if (counts && positionOfId(id) < 0 && axisIds_.size() < 5) {
      axisIds_.push_back(id);
      // A third id within the only group read so far names the series axis. It is created here,
      // before the axis elements are read, so that axisAtPosition finds it at position 2.
      if (axisIds_.size() == 3 && model_->getChartType() != xlsChartModel::kCombination &&
          model_->getChartType() != xlsChartModel::kBar && chartTypeCount_ == 1) {
        plot_->createSeriesAxis()->reset();
      }
    }
    // Ids already known from another group are recorded too, as chartTypeEnd needs all the axes
    // this group uses.
    if (counts) groupIds_.push_back(id);
  } else if (is(local, "manualLayout")) {
    frame->binding.user2 = kManualLayout;
    return;
  }
  frame->flags |= kXmlSkip;
}

// Settles what can be known only after the whole group has been read, then clears the group's
// state for the next one.
void ChartPlotAreaBuilder::chartTypeEnd() {
  // Taken at the end of the first group only; later groups leave the number alone.
  if (chartTypeCount_ == 1) model_->firstGroupSeries = static_cast<int32_t>(groupSeries_.size());
  // Each series keeps its group's stacking (a combination chart stacks its
  // stacked groups only).
  for (xlsChartSeries* s : groupSeries_) plot_->copyStackingTo(s);
  // A chart group on the secondary pair of axes plots against value axis 1.
  bool secondary = false;
  // After a first group with ids 10 and 20, a second with 30 and 40 has 40 at position 3 and is
  // secondary; a second group that names 10 and 20 again stays on the primary axes.
  for (uint32_t id : groupIds_)
    if (positionOfId(id) == 3) secondary = true;
  if (secondary) {
    plot_->setValueAxisCount(2);
    for (xlsChartSeries* s : groupSeries_) s->setAxisGroup(1);
  }
  if (groupLabel_) {
    // An empty label element gives the series nothing. Otherwise only series without a label
    // object get a copy, so a series' own labels win.
    if (groupLabel_->hasContent()) {
      for (xlsChartSeries* s : groupSeries_)
        if (!s->dataLabel) s->getOrCreateLabel()->copyFrom(*groupLabel_);
    }
    groupLabel_.reset();
  }
  groupSeries_.clear();
  groupIds_.clear();
  // The count of ids starts again for the next group, whose first two may again be 0.
  groupAxisIds_ = 0;
}

// axId must come before the other children: it binds axis_, and until then they are skipped. In
// the same way crossAx must come before crosses, crossesAt and crossBetween, which write to the
// axis it names. The axis elements rely on the chart groups having been read first, as these fill
// the list of ids.
void ChartPlotAreaBuilder::axisChild(XmlCallbackFrame* frame, const char* local) {
  const XmlElementInfo* info = frame->element;
  const char* v = ChartAttr::val(info);
  if (is(local, "axId")) {
    uint32_t id = 0;
    if (ChartAttr::readAxisId(info, &id)) {
      xlsChartAxis* axis = axisAtPosition(positionOfId(id));
      // An id that no group named binds no axis, so the rest of that element is ignored.
      if (axis != nullptr) {
        axis_ = axis;
        axis_->axisId = id;
        // The X axis of scatter and bubble charts is a value axis.
        const bool xy = model_->isXY();
        // A valAx gets a value scale (1) only on a value axis of the model or in an XY chart, else
        // 0. A dateAx gets 3, and category and series axes get 0.
        axis_->setScaleKind(axisKind_ == 1 ? (axis_->getAxisType() == xlsChartAxis::kValue || xy ? 1 : 0)
                                           : axisKind_ == 3 ? 3 : 0);
      }
    }
    frame->flags |= kXmlSkip;
    return;
  }
  if (axis_ == nullptr) {
    frame->flags |= kXmlSkip;
    return;
  }
  if (is(local, "crossAx")) {
    uint32_t id = 0;
    if (ChartAttr::readAxisId(info, &id)) {
      const int32_t p = positionOfId(id);
      // An unknown crossing id falls back to the primary category axis.
      crossAxis_ = p >= 0 ? axisAtPosition(p) : plot_->getCategoryAxis();
    }
  } else if (is(local, "crosses") && crossAxis_ != nullptr) {
    int32_t c = -1;
    if (ChartAttr::readEnum(info, ChartValueNames::kCrossings, &c)) {
      // The crossing point lies on the other axis, so it is stored in that axis' scale and not in
      // axis_. The second value axis is left out, and its setting changes nothing.
      if (!(plot_->getValueAxisCount() == 2 && axis_ == plot_->getValueAxis(1)))
        crossAxis_->getScale()->crossesAtMaximum = c == 1 ? 1 : 0;
    }
  } else if (is(local, "crossesAt") && crossAxis_ != nullptr) {
    double at = 0;
    if (parseDouble(info, &at)) {
      // A value scale keeps the exact number and stops choosing the crossing itself; a category
      // scale takes it as a whole category number.
      if (xlsChartValueScale* s = crossAxis_->valueScale()) {
        s->crossValue = at;
        s->autoCross = 0;
      } else if (xlsChartCategoryScale* c = crossAxis_->categoryScale()) {
        c->crossCategory = ChartAttr::toInt32(at);
      }
    }
  } else if (is(local, "crossBetween") && crossAxis_ != nullptr) {
    int32_t b = -1;
    if (ChartAttr::readEnum(info, ChartValueNames::kCrossModes, &b)) {
      if (xlsChartCategoryScale* c = crossAxis_->categoryScale()) {
        // Only a category scale has this setting, so it is dropped when the crossing axis has a
        // value scale.
        c->between = b == 0 ? 1 : 0;
      }
    }
  } else if (is(local, "tickLblPos")) {
    int32_t p = -1;
    // high, low, nextTo, none
    static const int16_t kCodes[] = {2, 1, 3, 0};
    // Translates the file's codes to the model's: high 2, low 1, nextTo 3, none 0. An unknown name
    // leaves the position unchanged.
    if (ChartAttr::readEnum(info, ChartValueNames::kTickLabelPositions, &p)) axis_->tickLabelPos = kCodes[p];
  } else if (is(local, "numFmt")) {
    const char* code = ChartAttr::find(info->attributes, "formatCode");
    if (code != nullptr) {
      // A code that begins with "G/" is kept as an empty number format.
      axis_->numberFormat = std::strncmp(code, "G/", 2) == 0 ? std::string() : code;
      // Korean workbooks show the month-first date code year first.
      if (axis_->numberFormat == "m/d/yyyy" && BGetLocale() == 1) axis_->numberFormat = "yyyy/mm/dd";
    }
    const char* linked = ChartAttr::find(info->attributes, "sourceLinked");
    if (linked != nullptr) axis_->sourceLinked = std::strcmp(linked, "1") == 0 ? 1 : 0;
  } else if (is(local, "title")) {
    // The title must exist before its children are read, because the kAxisTitle case fetches it
    // from the axis and skips everything when there is none.
    axis_->addTitle(false);
    titleLayout_ = XlsxChartHandler::TitleLayout();
    frame->binding.user2 = kAxisTitle;
    // The collected layout is applied, and a trailing line break removed, when the title closes.
    frame->flags |= kXmlAlwaysEnd;
    return;
  } else if (is(local, "axPos")) {
    int32_t p = -1;
    if (ChartAttr::readEnum(info, ChartValueNames::kAxisPositions, &p)) axis_->position = static_cast<int16_t>(p);
  } else if (is(local, "majorTickMark") || is(local, "minorTickMark")) {
    int32_t k = -1;
    // cross, in, none, out
    static const int16_t kKinds[] = {3, 1, 0, 2};
    // Translates to the model's tick kinds: cross 3, in 1, none 0, out 2.
    if (ChartAttr::readEnum(info, ChartValueNames::kTickMarks, &k))
      xlsChartTick::setKind(is(local, "majorTickMark") ? &axis_->majorTick : &axis_->minorTick, kKinds[k]);
  } else if (is(local, "majorGridlines") || is(local, "minorGridlines")) {
    xlsChartGridline& g = is(local, "majorGridlines") ? axis_->majorGridlines : axis_->minorGridlines;
    g.visible = 1;
    const bool major = &g == &axis_->majorGridlines;
    // The default colour depends on the chart style: up to 39 the palette entries 23 (major) and
    // 22 (minor), above that the entries found for two fixed greys.
    const int32_t colour = model_->styleNumber <= 39 ? (major ? 23 : 22)
                                                     : model_->colorIndexOf(major ? 0x868686 : 0x575757);
    // Set before the children are read, so that an spPr of the gridlines replaces the default.
    g.line.set(1, colour, 15, 0);
    frame->binding.user2 = kGridlines;
    frame->binding.user1 = reinterpret_cast<uintptr_t>(&g.line);
    return;
  } else if (is(local, "txPr")) {
    frame->binding.user2 = kAxisTextProps;
    return;
  } else if (is(local, "delete")) {
    ChartAttr::readBool(info, &axis_->deleted);
  } else if (is(local, "lblOffset")) {
    if (v != nullptr) axis_->labelOffset = ChartAttr::atoiLoose(v);
  } else if (is(local, "lblAlgn")) {
    if (v != nullptr && std::strcmp(v, "ctr") == 0) axis_->labelAlign = 2;
  } else if (is(local, "tickLblSkip") || is(local, "tickMarkSkip")) {
    int32_t n = 0;
    // Skips below 1 are ignored and leave the scale as it was.
    if (ChartAttr::readInt(info, &n) && n >= 1) {
      if (xlsChartCategoryScale* c = axis_->categoryScale()) (is(local, "tickLblSkip") ? c->labelSkip : c->markSkip) = n;
      // A label skip of the file's own keeps the labels unturned.
      if (is(local, "tickLblSkip")) axis_->autoRotation = 0;
    }
  } else if (is(local, "spPr")) {
    XlsxChartHandler::beginShapeProps(frame, &shape_, model_, nullptr, &axis_->line);
    return;
  } else if (is(local, "scaling")) {
    frame->binding.user2 = kScaling;
    return;
  } else if ((is(local, "majorUnit") || is(local, "minorUnit")) && axis_->categoryScale() != nullptr &&
             axis_->categoryScale()->dateAxis != 0) {
    // A date axis steps by whole time units.
    xlsChartCategoryScale* c = axis_->categoryScale();
    // atoi drops the fraction, so 0.5 gives 0 and is ignored. Larger steps are cut to 32000 to fit
    // the 16-bit field.
    const int32_t n = v != nullptr ? std::atoi(v) : 0;
    if (n >= 1) {
      const bool major = is(local, "majorUnit");
      (major ? c->majorUnit : c->minorUnit) = static_cast<int16_t>(std::min(n, 32000));
      // Clears the automatic flag of this unit alone; the other keeps its state.
      c->autoFlags &= static_cast<uint16_t>(~(major ? xlsChartCategoryScale::kAutoMajorUnit : xlsChartCategoryScale::kAutoMinorUnit));
    }
  } else if (is(local, "majorUnit") || is(local, "minorUnit")) {
    double u = 0;
    // Zero and negative units are ignored. A good one waits for axisEnd, where the per cent factor
    // is applied.
    if (parseDouble(info, &u) && u > 0) {
      if (is(local, "majorUnit")) {
        majorUnit_ = u, hasMajorUnit_ = true;
      } else {
        minorUnit_ = u, hasMinorUnit_ = true;
      }
    }
  } else if (is(local, "baseTimeUnit") || is(local, "majorTimeUnit") || is(local, "minorTimeUnit")) {
    int32_t unit = -1;
    xlsChartCategoryScale* c = axis_->categoryScale();
    if (c != nullptr && ChartAttr::readEnum(info, ChartValueNames::kTimeUnits, &unit)) {
      if (is(local, "baseTimeUnit")) {
        c->baseUnit = static_cast<int16_t>(unit);
        // Only the base unit has its automatic flag cleared here; the major and minor time units
        // are just stored.
        c->autoFlags &= static_cast<uint16_t>(~xlsChartCategoryScale::kAutoBaseUnit);
      } else if (is(local, "majorTimeUnit")) {
        c->majorTimeUnit = static_cast<int16_t>(unit);
      } else {
        c->minorTimeUnit = static_cast<int16_t>(unit);
      }
    }
  } else if (is(local, "dispUnits")) {
    frame->binding.user2 = kDisplayUnits;
    return;
  }
  frame->flags |= kXmlSkip;
}

// Applies what was collected while the axis was open. A category scale takes only the orientation
// and, on a date axis, the bounds, then returns; log base, display unit, bounds and steps of the
// rest go to the value scale.
void ChartPlotAreaBuilder::axisEnd() {
  xlsChartAxis* axis = axis_;
  axis_ = nullptr;
  // Null when no usable axId was read; the collected values are then dropped.
  if (axis == nullptr) return;
  if (xlsChartCategoryScale* c = axis->categoryScale()) {
    if (c->dateAxis != 0) {
      // A date axis keeps the first and last dates the file fixes.
      if (scaling_.hasMin) {
        c->catMin = ChartAttr::toInt32(scaling_.min);
        c->autoFlags &= static_cast<uint16_t>(~xlsChartCategoryScale::kAutoMinimum);
      }
      if (scaling_.hasMax) {
        c->catMax = ChartAttr::toInt32(scaling_.max);
        c->autoFlags &= static_cast<uint16_t>(~xlsChartCategoryScale::kAutoMaximum);
      }
    }
    if (scaling_.hasOrientation) c->reversed = scaling_.reversed ? 1 : 0;
    return;
  }
  xlsChartValueScale* s = axis->valueScale();
  if (s == nullptr) return;
  // The file writes a per cent axis in fractions and the model counts in hundreds: a maximum of 1
  // becomes 100 and a major unit of 0.25 becomes 25.
  const double factor = plot_->isPercentStacked() ? 100.0 : 1.0;
  if (scaling_.hasLog) {
    s->logarithmic = 1;
    s->setLogBase(scaling_.logBase);
  }
  if (displayUnit_ >= 0) {
    s->setDisplayUnit(displayUnit_);
    // The unit is read back from the scale, and a label is made only when it is not 0.
    if (unitsLabel_ && s->displayUnit != 0) {
      xlsChartTitle* label = axis->addTitle(true);
      label->setDisplayUnit(s->displayUnit);
      // A label with rich text of its own shows its first run's text.
      if (hasUnitsText_) label->setText(unitsText_);
    }
  }
  if (scaling_.hasMin) s->setFixedMinimum(scaling_.min * factor);
  if (scaling_.hasMax) s->setFixedMaximum(scaling_.max * factor);
  if (hasMajorUnit_) s->setFixedMajorUnit(majorUnit_ * factor);
  if (hasMinorUnit_) s->setFixedMinorUnit(minorUnit_ * factor);
  if (scaling_.hasOrientation) s->reversed = scaling_.reversed ? 1 : 0;
  // Fixed bounds on both ends without an automatic unit: the scale is laid
  // out from them, not searched.
  if (scaling_.hasMin && scaling_.hasMax && s->isLogarithmic()) s->autoScale = 0;
}

// Finishes what the start callback began, testing the mode the element's binding was left with.
// Modes shared by several elements are also checked by name, so that only the element that opened
// the work closes it.
int32_t ChartPlotAreaBuilder::CallbackEndElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const uintptr_t mode = frame->binding.user2;
  if (ChartRunColour::owns(mode)) {
    runColour_.end(frame, model_);
    return 0;
  }
  if (mode == kDataTableText && is(local, "txPr")) {
    if (tableText_ != nullptr) ChartTypeOptionsReader::applyDataTableText(plot_, *tableText_);
    tableText_.reset();
  } else if (mode == kPlotArea && is(local, "ser")) {
    if (series_) series_->finish();
  } else if (mode == kPlotArea && is(local, "spPr")) {
    // Without a fill in the shape properties, the plot area's fill is decided by the handler's own
    // rule for that case. The shape reader has to be asked before it is released.
    if (shape_ && !shape_->sawFill()) XlsxChartHandler::unfilledPlotArea(model_, plot_);
    shape_.reset();
  } else if (mode == kUnitsRun && is(local, "t")) {
    // The text comes with its length and is copied by it. A later t does not replace the first,
    // even if the first was empty.
    if (!hasUnitsText_) unitsText_.assign(frame->element->text, static_cast<size_t>(frame->element->textLength));
    hasUnitsText_ = true;
  } else if (mode == kAxis) {
    axisEnd();
  } else if (mode == kChartType && chartTypeOf(local) != nullptr) {
    // The name check keeps the plot area's layout, which closes in the same mode, from ending a
    // group.
    chartTypeEnd();
  } else if (mode == kRich) {
    XlsxChartHandler::richEnd(frame, local, reinterpret_cast<xlsChartText*>(frame->binding.user1));
  } else if (mode == kAxisTitle && is(local, "title") && axis_ != nullptr) {
    xlsChartTitle* title = axis_->getTitle();
    if (title != nullptr) XlsxChartHandler::applyTitleLayout(titleLayout_, title);
    // Cleared so that the next title starts without this one's position.
    titleLayout_ = XlsxChartHandler::TitleLayout();
    std::string text = title != nullptr ? title->getText() : std::string();
    // Takes one line break off the end of a title the file wrote itself: "Sales" followed by a
    // break becomes "Sales". A default text is left as it is.
    if (title != nullptr && !title->isDefaultText() && !text.empty() && text.back() == '\n') {
      text.pop_back();
      title->setText(text);
    }
  }
  return 0;
}
