/*
 * Turns the parsed records of a chart part into an xlsChartModel. The records hold plain values,
 * which are copied with range checks, and raw XML fragments, which are replayed as element events
 * through small handlers that call the shared chart readers. build resets the model, then reads
 * title, 3-D view, plot area, legend and chart area in that order, because later steps read what
 * earlier ones stored. Within the plot area the chart types come before the axes: PlotState
 * records the axis ids in the order the types name them, and buildAxis finds its model axis by
 * that position. A second build overload lays given settings over the result and can fill them
 * back from the model, and buildFromXml puts the parsing in front.
 */
#include "sheet/chart/reader/ChartTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/BSettings.h"
#include "sheet/seams/ChartTagTable.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "sheet/chart/reader/ChartDataLabelsReader.h"
#include "sheet/chart/reader/ChartSettings.h"
#include "sheet/chart/reader/ChartTypeOptionsReader.h"
#include "sheet/chart/reader/XlsxChartHandler.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The user2 value with which the text replays start. ChartRunColour::enter and richStart are
// handed the same value, so the start binding and these calls have to change together.
constexpr uintptr_t kTextMode = 4;

// Reports only what stands inside the fragment: the root itself gives no event, so a handler sees
// the children as its outermost elements. Handlers that must see the root are run with f->replay
// instead. Every child starts from the same constant binding.
void replayChildren(const ChartXmlFragment* f, XmlHandler* handler, uintptr_t user1, uintptr_t user2) {
  if (f == nullptr) return;
  const XmlHandlerBinding binding = {handler, user1, user2};
  for (const auto& c : f->children) c->replay(binding);
}

// Rich text into a chart text, as the streaming reader reads c:rich.
class RichReplay : public XmlHandler {
 public:
  RichReplay(xlsChartModel* chart, bool eastAsianFace) : chart_(chart), eastAsianFace_(eastAsianFace) {}
  // While ChartRunColour owns the mode in user2, the element belongs to the colour reader and must
  // not reach richStart. CallbackEndElement makes the same test first, so that the colour reader
  // also gets the matching ends.
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    const char* local = ChartAttr::localName(frame->element->name);
    if (ChartRunColour::owns(frame->binding.user2)) {
      colour_.start(frame, local);
      return 1;
    }
    // user1 carries the target text as an integer; applyRichText puts the pointer there.
    // richStart's answer is turned into the callback's 1 or 0.
    return XlsxChartHandler::richStart(frame, local, reinterpret_cast<xlsChartText*>(frame->binding.user1), kTextMode,
                                       eastAsianFace_)
               ? 1
               : 0;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    const char* local = ChartAttr::localName(frame->element->name);
    if (ChartRunColour::owns(frame->binding.user2)) {
      colour_.end(frame, chart_);
      return 0;
    }
    XlsxChartHandler::richEnd(frame, local, reinterpret_cast<xlsChartText*>(frame->binding.user1));
    return 0;
  }

 private:
  xlsChartModel* chart_;
  bool eastAsianFace_;
  ChartRunColour colour_;
};

// Text properties: the run defaults (size, weight, colour) and the body's
// rotation, of a chart text or of an axis' labels.
class TextPropsReplay : public XmlHandler {
 public:
  // The callers set one target and leave the other null: applyTextProps gives a text,
  // applyAxisTextProps an axis. The handlers test both pointers, so neither may be used unchecked.
  TextPropsReplay(xlsChartModel* chart, xlsChartText* text, xlsChartAxis* axis) : chart_(chart), text_(text), axis_(axis) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    const char* local = ChartAttr::localName(frame->element->name);
    const char* const* attributes = frame->element->attributes;
    if (ChartRunColour::owns(frame->binding.user2)) {
      colour_.start(frame, local);
      return 1;
    }
    // Nothing is read from these two, but they must not be skipped, since the defRPr with the run
    // defaults stands inside them.
    if (is(local, "p") || is(local, "pPr")) return 1;
    if (is(local, "defRPr")) {
      if (text_ != nullptr) {
        XlsxChartHandler::runProps(attributes, text_);
        ChartRunColour::enter(frame, kTextMode, &text_->colorIndex, &text_->faceName);
        return 1;
      }
      if (axis_ != nullptr) {
        if (const char* sz = ChartAttr::find(attributes, "sz")) {
          const int32_t size = ChartAttr::atoiLoose(sz);
          // sz counts hundredths of a point and a twip is a twentieth of a point, so dividing by 5
          // converts: 1000 gives 200 twips, which is 10 points. A size outside 100 to 400000
          // leaves the axis' height as it was.
          if (size >= 100 && size <= 400000) axis_->fontHeightTwips = size / 5;
        }
        ChartRunColour::enter(frame, kTextMode, &axis_->colorIndex, &axis_->faceName);
        return 1;
      }
    } else if (is(local, "bodyPr")) {
      if (text_ != nullptr) XlsxChartHandler::bodyRotation(attributes, &text_->rotation, &text_->autoRotation);
      if (axis_ != nullptr) XlsxChartHandler::bodyRotation(attributes, &axis_->labelRotation, &axis_->autoRotation);
    }
    // Reached by bodyPr, whose attributes have been read by now, and by elements not handled here;
    // their content is skipped. A defRPr with a target has returned earlier, so that its children
    // still arrive for the colour reader.
    frame->flags |= kXmlSkip;
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    if (ChartRunColour::owns(frame->binding.user2)) colour_.end(frame, chart_);
    return 0;
  }

 private:
  xlsChartModel* chart_;
  xlsChartText* text_;
  xlsChartAxis* axis_;
  ChartRunColour colour_;
};

// The last paragraph's line feed of a rich text ends no line.
void trimTitle(xlsChartTitle* title) {
  if (title == nullptr) return;
  std::string text = title->getText();
  // Takes off one line feed only, so "a\nb\n" becomes "a\nb" and the inner break stays. A default
  // text is left alone, because setText would put a text of its own in its place.
  if (!title->isDefaultText() && !text.empty() && text.back() == '\n') {
    text.pop_back();
    title->setText(text);
  }
}

// One row per chart element: its local name, the model's type code and whether it makes the plot
// three-dimensional.
struct ChartTypeInfo {
  const char* name;
  int16_t code;
  uint8_t threeD;
};

// Several elements share a code: ofPieChart counts as a pie and stockChart as a line. Both bar
// elements start as 4, and buildChartType changes that to 0 when the bars stand upright.
const ChartTypeInfo kChartTypes[] = {
    {"barChart", 4, 0},        {"bar3DChart", 4, 1},  {"lineChart", 1, 0},    {"line3DChart", 1, 1},
    {"radarChart", 10, 0},     {"pieChart", 6, 0},    {"ofPieChart", 6, 0},   {"pie3DChart", 6, 1},
    {"areaChart", 2, 0},       {"area3DChart", 2, 1}, {"bubbleChart", 9, 0},  {"doughnutChart", 7, 0},
    {"scatterChart", 8, 0},    {"surface3DChart", 12, 1}, {"surfaceChart", 12, 0}, {"stockChart", 1, 0},
};

// Compares the whole name, case included. The result points into the constant table and needs no
// release; null makes buildChartType pass over the whole group, its series and axis ids included.
const ChartTypeInfo* chartTypeOf(const std::string& local) {
  for (const ChartTypeInfo& t : kChartTypes)
    if (local == t.name) return &t;
  return nullptr;
}

// The plot area's build state: the axis ids in the order the chart types
// name them (their position picks the model's axis) and the type last read.
struct PlotState {
  xlsChartModel* chart;
  xlsChart* plot;
  // Holds each id once, at most five, in the order met. The index is what counts: reordering or
  // removing an entry would bind the file's axes to other axes of the model.
  std::vector<uint32_t> axisIds;
  // Stays -1 until a group has been recognised, which is how buildChartType tells the first group
  // from a later one.
  int16_t plotChartType = -1;
  // Counts recognised groups only. A value above 1 makes new series store their own type, and a
  // series axis is created only while it is 1.
  int32_t chartTypeCount = 0;

  int32_t positionOfId(uint32_t id) const {
    for (size_t i = 0; i < axisIds.size(); ++i)
      if (axisIds[i] == id) return static_cast<int32_t>(i);
    return -1;
  }

  // One hop from an id to an axis of the model; an id no chart type named
  // gives none.
  xlsChartAxis* axisAtPosition(int32_t position) {
    // With the ids 10, 20, 30 and 40 bound in that order, 10 is the category axis, 20 the first
    // value axis, 30 the secondary category axis and 40 the second value axis. A fifth id is
    // remembered, but like -1 it gives no axis.
    switch (position) {
      case 0:
        return plot->getCategoryAxis();
      case 1:
        return plot->getValueAxis(0);
      case 2:
        // A series axis made by buildChartType takes the third position, otherwise the position
        // means the secondary category axis. Asking then changes the model, as it raises the plot
        // to two value axes.
        if (plot->getSeriesAxis() != nullptr) return plot->getSeriesAxis();
        plot->setValueAxisCount(2);
        return plot->getSecondaryCategoryAxis();
      case 3:
        plot->setValueAxisCount(2);
        return plot->getValueAxis(1);
      default:
        return nullptr;
    }
  }
};

// Serves both sources of a series; the flag picks whether the reference, format and points go to
// the categories or to the values. An empty formula or format code leaves the series' present one
// in place.
void applySource(const ChartDataSourceRecord& source, xlsChartSeries* series, bool categories) {
  if (source.hasFormula && !source.formula.empty()) (categories ? series->categoryRef : series->valueRef) = source.formula;
  if (source.hasFormatCode && !source.formatCode.empty())
    (categories ? series->categoryFormat : series->valueFormat) = source.formatCode;
  // The declared count bounds the points wherever it stands among them.
  int32_t limit = xlsChartSeries::kMaxPoints;
  // The count is compared while still unsigned, so that a huge one is cut to kMaxPoints and cannot
  // turn negative in the conversion. The series only grows here, since the categories may already
  // have given it more points than the values declare.
  if (source.hasPtCount) {
    limit = source.ptCount > static_cast<uint32_t>(xlsChartSeries::kMaxPoints) ? xlsChartSeries::kMaxPoints
                                                                                : static_cast<int32_t>(source.ptCount);
    if (limit > series->getPointCount()) series->setPointCount(limit);
  }
  for (const ChartPointRecord& p : source.points) {
    // With a declared count of 3, points 0 and 2 are taken and point 5 is dropped. Comparing
    // unsigned comes before the cast, so an index beyond the signed range is dropped too.
    if (p.idx >= static_cast<uint32_t>(limit)) continue;
    const int32_t index = static_cast<int32_t>(p.idx);
    // Without a declared count each point makes room for itself: points 0 and 5 alone leave a
    // series of six points.
    if (!source.hasPtCount && index >= series->getPointCount()) series->setPointCount(index + 1);
    // An empty point has already made its room above, but it changes neither the category nor the
    // value stored there.
    if (p.v.empty()) continue;
    if (categories) {
      series->setCategory(index, p.v);
    } else {
      double v = 0;
      // A value that does not parse as a number clears the point, so that an earlier value does
      // not remain in its place.
      if (ChartAttr::parseNumber(p.v.c_str(), &v)) {
        series->setValue(index, v);
      } else if (xlsChartDataPoint* point = series->pointAt(index)) {
        point->clearValue();
      }
    }
  }
}

// The type settings of a series, replayed as the streaming series reader
// reads them: smoothing, bubble 3-D, markers and trendlines (their spPr
// separately), error bars with their custom amounts, bubble sizes.
class SeriesOptionsReplay : public XmlHandler {
 public:
  // Shares user2 with the modes of ChartTypeOptionsReader, so it has to differ from each of them;
  // otherwise bubble sizes and that reader's elements would be taken for one another.
  static constexpr uintptr_t kBubbleSizes = 90;
  explicit SeriesOptionsReplay(xlsChartSeries* series) : series_(series) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    const char* local = ChartAttr::localName(frame->element->name);
    const uintptr_t mode = frame->binding.user2;
    // applyOptionFragment starts with user2 at 0, so the root of the fragment comes through here.
    // The mode set at this point decides which branch the elements inside it take.
    if (mode == 0) {
      if (is(local, "bubbleSize")) {
        frame->binding.user2 = kBubbleSizes;
        return 1;
      }
      if (!ChartTypeOptionsReader::readSeriesChild(frame, series_, local)) frame->flags |= kXmlSkip;
      return 1;
    }
    if (mode == kBubbleSizes || mode == ChartTypeOptionsReader::kErrorAmounts) {
      // The number is not known yet at a pt's start, since it is the text of the v inside. The
      // index is therefore kept in point_ until that v ends; a pt without idx sets -1, so it does
      // not inherit the index of the point before.
      if (is(local, "pt")) {
        const char* v = ChartAttr::find(frame->element->attributes, "idx");
        point_ = v != nullptr ? ChartAttr::atoiLoose(v) : -1;
      } else if (!is(local, "numRef") && !is(local, "numLit") && !is(local, "numCache") && !is(local, "v") &&
                 !(mode == kBubbleSizes && is(local, "f"))) {
        // Only the containers on the way to v, and the formula of bubble sizes, are let through. A
        // format code or point count is skipped here.
        frame->flags |= kXmlSkip;
      }
      return 1;
    }
    // applyShapeProps needs the chart model for this element and the handler holds only the
    // series, so applyOptionFragment reads the spPr from the fragment once the replay has ended.
    if ((mode == ChartTypeOptionsReader::kMarker || mode == ChartTypeOptionsReader::kTrendline) && is(local, "spPr")) {
      frame->flags |= kXmlSkip;  // the caller applies it
      return 1;
    }
    ChartTypeOptionsReader::readNested(frame, series_, local, mode);
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    const char* local = ChartAttr::localName(frame->element->name);
    const uintptr_t mode = frame->binding.user2;
    if (mode == kBubbleSizes && is(local, "f")) {
      // The cells the sizes come from.
      series_->bubbleRef.assign(frame->element->text, static_cast<size_t>(frame->element->textLength));
      return 0;
    }
    // Values are taken at the end of v, when its text is there. The text is copied by its given
    // length and so need not end in a null.
    if (!is(local, "v")) return 0;
    const std::string text(frame->element->text, static_cast<size_t>(frame->element->textLength));
    if (mode == ChartTypeOptionsReader::kErrorAmounts) {
      ChartTypeOptionsReader::customAmount(series_, frame->binding.user1, point_, text.c_str());
    } else if (mode == kBubbleSizes && point_ >= 0) {
      double v = 0;
      // A size that does not parse, or that belongs to a pt without a valid index, leaves the
      // series' sizes as they are.
      if (ChartAttr::parseNumber(text.c_str(), &v)) series_->options.setBubbleSize(point_, v);
    }
    return 0;
  }

 private:
  xlsChartSeries* series_;
  int32_t point_ = -1;
};

// Data labels, replayed through the streaming road's label reader: the
// fragment's root starts the reader on its target.
class LabelsReplay : public XmlHandler {
 public:
  LabelsReplay(ChartDataLabelsReader* reader, xlsChartDataLabel* target, xlsChartSeries* series)
      : reader_(reader), target_(target), series_(series) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    reader_->begin(frame, target_, series_);
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame*) override { return 0; }

 private:
  ChartDataLabelsReader* reader_;
  xlsChartDataLabel* target_;
  xlsChartSeries* series_;
};

void applyDataLabels(xlsChartModel* chart, const ChartXmlFragment* f, xlsChartDataLabel* target,
                     xlsChartSeries* series) {
  // The series may be null, as it is for the labels of a whole group; only the fragment and the
  // target are required.
  if (f == nullptr || target == nullptr) return;
  ChartDataLabelsReader reader(chart);
  LabelsReplay replay(&reader, target, series);
  f->replay(XmlHandlerBinding{&replay, 0, 0});
  // Must follow the replay: the reader is closed only after it has seen the whole fragment. Reader
  // and handler live just for this call.
  reader.finish();
}

void applyOptionFragment(xlsChartModel* chart, const ChartXmlFragment* f, xlsChartSeries* series);

void applySeriesOptions(xlsChartModel* chart, const ChartSeriesRecord& r, xlsChartSeries* series) {
  for (const auto& f : r.options) applyOptionFragment(chart, f.get(), series);
}

// A point's own marker element: read as the series' marker would be, over
// the marker the point shows so far.
void applyPointMarker(xlsChartModel* chart, const ChartXmlFragment* f, xlsChartSeries* series,
                      xlsChartDataPoint* point) {
  if (f == nullptr || point == nullptr) return;
  // The option reader writes into a series' marker only, so the series lends its own: its marker
  // is saved, the point's is put in its place, the fragment is read over it, and the result goes
  // back to the point.
  xlsChartMarker* own = point->createMarker(series->marker, series->dataIndex());
  xlsChartMarker seriesMarker;
  seriesMarker.copyMarker(series->marker);
  series->marker.copyMarker(*own);
  applyOptionFragment(chart, f, series);
  own->copyMarker(series->marker);
  // Without this last copy the whole series, and the points read after this one, would take on the
  // marker of a single point.
  series->marker.copyMarker(seriesMarker);
}

// Works in two passes over the same fragment: the replay reads the settings, then a trendline's
// name and the spPr are fetched from the tree directly. The order matters, since the second pass
// formats what the first has put into the series.
void applyOptionFragment(xlsChartModel* chart, const ChartXmlFragment* f, xlsChartSeries* series) {
  if (f == nullptr) return;
  SeriesOptionsReplay replay(series);
  f->replay(XmlHandlerBinding{&replay, 0, 0});
  const char* local = ChartAttr::localName(f->name.c_str());
  // The last trendline in the list is taken as the one just replayed, so this must run before
  // another fragment is read. The name is cut to 255 bytes.
  if (is(local, "trendline") && !series->options.trendlines.empty()) {
    if (const ChartXmlFragment* name = f->child("name")) series->options.trendlines.back().name = name->text.substr(0, 255);
  }
  if (is(local, "marker") || is(local, "trendline") || is(local, "errBars")) {
    const ChartXmlFragment* spPr = f->child("spPr");
    if (spPr == nullptr) return;
    xlsFillFormat fill;
    xlsLineFormat line;
    // Starting formats for the spPr to write over; whatever it leaves untouched reaches
    // applyFormats with these values.
    fill.set(-1, -1, -1, 1);
    line.set(0, -1, 0, 1);
    ChartTreeBuilder::applyShapeProps(chart, spPr, &fill, &line);
    // The bars just read: the second set once it is there.
    const int32_t which = series->options.errorBars[1].present ? 1 : 0;
    ChartTypeOptionsReader::applyFormats(series,
                                         is(local, "marker")      ? ChartTypeOptionsReader::kMarker
                                         : is(local, "trendline") ? ChartTypeOptionsReader::kTrendline
                                                                  : ChartTypeOptionsReader::kErrorBars,
                                         fill, line, which);
  }
}

// A surface chart's band formats: an entry per bandFmt on the first series,
// formatted by its spPr.
void readBandFormats(xlsChartModel* chart, xlsChart* plot, const ChartXmlFragment& bands) {
  // The bands go to the first series of the plot, not of the group, so buildChartType calls this
  // after it has added its series. With no series there is nowhere to keep them and they are
  // dropped.
  xlsChartSeries* first = plot->getSeriesCount() > 0 ? plot->getSeries(0) : nullptr;
  if (first == nullptr) return;
  for (const auto& c : bands.children) {
    if (c == nullptr || !is(ChartAttr::localName(c->name.c_str()), "bandFmt") || first->bandFormats.size() >= 1024)
      continue;
    xlsChartBandFormat band;
    if (const ChartXmlFragment* idx = c->child("idx")) {
      // Attributes lie in one flat list, name then value: {"val", "3"} gives index 3. Testing a +
      // 1 keeps a last name without a value from being read past the end.
      for (size_t a = 0; a + 1 < idx->attributes.size(); a += 2)
        if (idx->attributes[a] == "val") band.index = ChartAttr::atoiLoose(idx->attributes[a + 1].c_str());
    }
    if (const ChartXmlFragment* spPr = c->child("spPr")) {
      // Made only for a band with an spPr; another band is still added to the list, with its
      // format left as constructed.
      band.format = std::make_unique<xlsChartDataLabel>(chart, first, nullptr);
      band.flags = 2;
      ChartTreeBuilder::applyShapeProps(chart, spPr, &band.format->area.fill, &band.format->area.line);
    }
    first->bandFormats.push_back(std::move(band));
  }
}

// The group settings, replayed as the streaming plot-area reader reads them.
class GroupOptionsReplay : public XmlHandler {
 public:
  explicit GroupOptionsReplay(xlsChart* plot) : plot_(plot) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    const char* local = ChartAttr::localName(frame->element->name);
    // Comes first, because the elements inside custSplit must go to readCustomSplit and not be
    // read as settings of the group.
    if (frame->binding.user2 == ChartTypeOptionsReader::kCustomSplit) {
      ChartTypeOptionsReader::readCustomSplit(plot_, local, frame->element);
      frame->flags |= kXmlSkip;
      return 1;
    }
    // This is the one element whose content is let through; the others are read from their own
    // start and then skipped. The list is emptied first, so that the points of an earlier split do
    // not mix with the new ones.
    if (is(local, "custSplit")) {
      plot_->types.customSplit.clear();
      frame->binding.user2 = ChartTypeOptionsReader::kCustomSplit;
      return 1;
    }
    ChartTypeOptionsReader::readGroupChild(plot_, local, frame->element);
    frame->flags |= kXmlSkip;
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame*) override { return 0; }

 private:
  xlsChart* plot_;
};

// The name a series record gives: the plain text, else the cached one (the
// reference is never evaluated; a name over several cells is their texts
// one after the other). Empty without either.
std::string seriesName(const ChartSeriesRecord& r) {
  if (!r.tx.present) return std::string();
  if (r.tx.hasV && !r.tx.v.empty()) return r.tx.v;
  std::string name;
  for (const ChartPointRecord& p : r.tx.ref.points) {
    // A text that would bring the name to 32767 bytes or more is passed over, though a shorter one
    // after it may still fit. The joining space is added outside this test; "North" and "Sales"
    // give "North Sales".
    if (p.v.empty() || name.size() + p.v.size() >= 32767) continue;
    name += (name.empty() ? "" : " ") + p.v;
  }
  return name;
}

// Fills a series that is already in the plot, since it asks the owner for the other series. The
// order matters: area before the points that copy it, sources before single points, options before
// the points' markers.
void buildSeries(xlsChartModel* chart, const ChartSeriesRecord& r, xlsChartSeries* series) {
  xlsChart* plot = series->owner();
  if (r.hasIdx && r.idx < static_cast<uint32_t>(xlsChart::kMaxSeriesNumber)) {
    bool taken = false;
    for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
      if (plot->getSeries(i) != series && plot->getSeries(i)->dataIndex() == static_cast<int32_t>(r.idx)) taken = true;
    // Data indices stay unique in the plot: if another series already has this one, the series
    // keeps the index it got when it was added.
    if (!taken) series->setDataIndex(static_cast<int32_t>(r.idx));
    // Takes the file's index even when it was a duplicate above, up to kMaxSeries entries.
    if (plot->sourceIndices.size() < static_cast<size_t>(xlsChart::kMaxSeries))
      plot->sourceIndices.push_back(static_cast<int32_t>(r.idx));
  }
  // Cut to 1000000 before the conversion, so that a large unsigned order does not become negative.
  if (r.hasOrder) series->order = r.order > 1000000u ? 1000000 : static_cast<int32_t>(r.order);
  if (r.tx.present) {
    if (r.tx.ref.hasFormula && !r.tx.ref.formula.empty()) series->nameRef = r.tx.ref.formula;
    const std::string name = seriesName(r);
    if (!name.empty()) series->setName(name);
  }
  // Any spPr ends the automatic fill and line together, even if it describes only one of the two.
  if (r.spPr) {
    series->autoFill = 0;
    series->autoLine = 0;
    ChartTreeBuilder::applyShapeProps(chart, r.spPr.get(), &series->area.fill, &series->area.line);
  }
  if (r.hasInvertIfNegative) series->invertIfNegative = r.invertIfNegative;
  if (r.hasExplosion) series->explosion = r.explosion > 400 ? 400 : static_cast<int32_t>(r.explosion);
  if (r.shape >= 0) series->barShape = static_cast<int16_t>(r.shape);
  applySource(r.cat, series, true);
  applySource(r.val, series, false);
  // Single points take their formats once the series knows its points; as
  // many as a drawable series has points.
  int32_t taken = 0;
  for (const ChartDataPointRecord& d : r.dPts) {
    // Counts records, not formatted points, so entries passed over below use up the limit as well.
    if (taken++ >= xlsChartModel::kMaxValidPoints) break;
    // A format may name a point beyond the data: index 7 on a series of five points makes it eight
    // points long. A negative index finds no point, and the record is passed over.
    if (d.idx >= series->getPointCount() && d.idx < xlsChartModel::kMaxValidPoints) series->setPointCount(d.idx + 1);
    xlsChartDataPoint* point = d.idx >= 0 ? series->pointAt(d.idx) : nullptr;
    if (point == nullptr) continue;
    if (d.spPr) {
      // The point starts from a copy of the series' area, so an spPr that gives only a fill keeps
      // the series' line. The series' own spPr must have been applied before this.
      auto area = std::make_unique<xlsChartArea>();
      area->copyFrom(series->area);
      ChartTreeBuilder::applyShapeProps(chart, d.spPr.get(), &area->fill, &area->line);
      point->setArea(std::move(area));
    }
    point->explosion = d.hasExplosion ? (d.explosion > 400 ? 400 : static_cast<int32_t>(d.explosion)) : 0;
    // Keeps apart a point that writes an explosion of 0 and one that writes none, as both store 0
    // in the line above.
    point->ownExplosion = d.hasExplosion;
    // A slice of a pie or doughnut stands out at least as far as its series.
    const int16_t type = chart->getChartType();
    // With the series at 25, a slice that gives 10 ends at 25 and one that gives 40 keeps 40. A
    // slice without a value of its own stays at 0, with the flag above unset.
    if (d.hasExplosion && (type == xlsChartModel::kPie || type == xlsChartModel::kDoughnut))
      point->explosion = std::max(point->explosion, series->explosion);
    point->invertIfNegative = d.hasInvertIfNegative ? d.invertIfNegative : 0;
  }
  applySeriesOptions(chart, r, series);
  // Points' own markers, over the series' marker once it is known.
  taken = 0;
  for (const ChartDataPointRecord& d : r.dPts) {
    if (taken++ >= xlsChartModel::kMaxValidPoints) break;
    if (d.marker && d.idx >= 0) applyPointMarker(chart, d.marker.get(), series, series->pointAt(d.idx));
  }
  if (r.dLbls) applyDataLabels(chart, r.dLbls.get(), series->getOrCreateLabel(), series);
  if (!r.catFirstAttribute.empty()) ChartTypeOptionsReader::categoriesAttribute(series, r.catFirstAttribute.c_str());
}

// Adds one chart group to the plot. The plot has a single set of group fields that each call
// writes over, so what must stay with this group is copied to its series before the call ends.
void buildChartType(PlotState* st, const ChartTypeRecord& r) {
  const ChartTypeInfo* type = chartTypeOf(r.element);
  if (type == nullptr) return;
  xlsChartModel* chart = st->chart;
  xlsChart* plot = st->plot;
  // The first group gives the chart its type; a further one makes it a combination, even when it
  // is of the same kind. For columns followed by lines, the column series store 0 here, before
  // plotChartType is overwritten below, and the line series later store 1.
  if (st->plotChartType == -1) {
    chart->setChartType(type->code);
  } else {
    // The series read so far keep the type of their own group.
    for (int32_t i = 0; i < plot->getSeriesCount(); ++i) {
      xlsChartSeries* s = plot->getSeries(i);
      if (s->getOwnChartType() < 0) s->storeChartType(st->plotChartType);
    }
    chart->setChartType(xlsChartModel::kCombination);
  }
  st->plotChartType = type->code;
  if (type->threeD) plot->is3D = 1;
  // stockChart has the same type code as lineChart, so the sub type is set as an extra mark.
  if (r.element == "stockChart") chart->subType = 11;
  ++st->chartTypeCount;

  // Turns bar code 4 into column code 0 for this group. The chart's type follows only if it is
  // still 4: once it is a combination it must stay one.
  if (r.barDir == 1) {  // col
    st->plotChartType = 0;
    if (chart->getChartType() == 4) chart->setChartType(0);
  }
  if (r.grouping >= 0) {
    // clustered, percentStacked, stacked, standard
    if (r.grouping == 0) {
      plot->setGrouping(false, false);
    } else if (r.grouping == 1 || r.grouping == 2) {
      // The first flag asks for stacking, the second for stacking to 100 %, so a percent grouping
      // sets both.
      plot->setGrouping(true, r.grouping == 1);
    } else {
      plot->stacked = plot->percent = 0;
      // Only bars and columns have this step, which is why plotChartType must be final by now. The
      // model keeps overlap with the sign turned, so -100 is the file's 100, bars fully over each
      // other; an overlap in the file still replaces it below.
      if (st->plotChartType == 0 || st->plotChartType == 4) plot->clustered = 0, plot->overlap = -100;
    }
  }
  // A stock chart never varies its colours by point and a surface always
  // does; the pie family varies its slices unless the group says otherwise.
  const bool pieFamily = r.element == "pieChart" || r.element == "pie3DChart" || r.element == "ofPieChart" ||
                         r.element == "doughnutChart";
  if (r.element == "stockChart") {
    plot->varyColors = 0;
  } else if (r.element == "surfaceChart" || r.element == "surface3DChart") {
    plot->varyColors = 1;
  } else if (r.hasVaryColors) {
    plot->varyColors = r.varyColors;
  } else if (pieFamily) {
    plot->varyColors = 1;
  }
  // Remembers the series added by this call, because stacking, group labels and the axis group
  // below concern these and not the series of earlier groups.
  std::vector<xlsChartSeries*> groupSeries;
  for (const auto& s : r.series) {
    // When the plot gives no further series, the rest of the group's series are dropped, but its
    // settings and axis ids are still read.
    xlsChartSeries* series = plot->addSeries(-1);
    if (series == nullptr) break;
    // In a combination the chart's type no longer tells how a series is drawn, so each series
    // carries its own type.
    if (chart->getChartType() == xlsChartModel::kCombination || st->chartTypeCount > 1)
      series->storeChartType(st->plotChartType);
    groupSeries.push_back(series);
    buildSeries(chart, *s, series);
  }
  // Each series keeps its group's stacking (a combination chart stacks its
  // stacked groups only).
  for (xlsChartSeries* s : groupSeries) plot->copyStackingTo(s);
  if (r.hasGapWidth) {
    plot->gapWidth = r.gapWidth < 0 ? 0 : r.gapWidth > 500 ? 500 : r.gapWidth;
  } else if (r.element == "barChart" || r.element == "bar3DChart") {
    // A bar chart that writes no gap width has the format's 150.
    plot->gapWidth = 150;
  }
  if (r.hasGapDepth) plot->gapDepth = static_cast<int16_t>(r.gapDepth < 0 ? 0 : r.gapDepth > 500 ? 500 : r.gapDepth);
  // Cut to -100 to 100, then the sign is turned: the file's 100 is stored as -100 and -50 as 50.
  // It stands after the grouping so that a written overlap wins over the one set there.
  if (r.hasOverlap) plot->overlap = -(r.overlap < -100 ? -100 : r.overlap > 100 ? 100 : r.overlap);
  if (r.shape >= 0) plot->barShape = static_cast<int16_t>(r.shape);
  if (r.upDownBars) plot->upDownBars = 1;
  if (const ChartXmlFragment* f = r.upDownBarsXml.get()) {
    for (const auto& c : f->children) {
      const char* local = ChartAttr::localName(c->name.c_str());
      if (is(local, "gapWidth")) {
        // readUpDownGap expects a parser's element, so the strings are laid out as an array of
        // pointers, name then value, closed by nulls. The pointers borrow from the record and are
        // used only during the call.
        std::vector<const char*> attributes;
        for (const std::string& a : c->attributes) attributes.push_back(a.c_str());
        attributes.push_back(nullptr);
        attributes.push_back(nullptr);
        const XmlElementInfo info = {c->name.c_str(), attributes.data(), nullptr, 0};
        ChartTypeOptionsReader::readUpDownGap(plot, &info);
      } else if (is(local, "upBars") || is(local, "downBars")) {
        xlsChartArea& bars = is(local, "upBars") ? plot->upBars : plot->downBars;
        if (const ChartXmlFragment* spPr = c->child("spPr"))
          ChartTreeBuilder::applyShapeProps(chart, spPr, &bars.fill, &bars.line);
      }
    }
  }
  // The defaults of the element go in before the options, so that a setting written in the file
  // replaces them.
  ChartTypeOptionsReader::groupDefaults(plot, r.element.c_str());
  for (const auto& f : r.options) {
    if (f == nullptr) continue;
    GroupOptionsReplay replay(plot);
    f->replay(XmlHandlerBinding{&replay, 0, 0});
    const char* local = ChartAttr::localName(f->name.c_str());
    xlsLineFormat* lines = is(local, "serLines")    ? &plot->seriesLines
                           : is(local, "dropLines") ? &plot->dropLines
                           : is(local, "hiLowLines") ? &plot->highLowLines
                                                     : nullptr;
    const ChartXmlFragment* spPr = lines != nullptr ? f->child("spPr") : nullptr;
    if (spPr != nullptr) {
      // Only the line of these elements is kept; a fill in their spPr lands in this local and is
      // dropped.
      xlsFillFormat unused;
      ChartTreeBuilder::applyShapeProps(chart, spPr, &unused, lines);
    }
    if (is(local, "bandFmts")) readBandFormats(chart, plot, *f);
  }
  if (r.dLbls) {
    // The group's labels: the default of its series without labels of their own.
    xlsChartDataLabel groupLabel(chart, nullptr, nullptr);
    // Read into a temporary label that belongs to no series, and only after the series were built,
    // because a series with labels of its own must keep them. A label without content creates none
    // on the series.
    applyDataLabels(chart, r.dLbls.get(), &groupLabel, nullptr);
    if (groupLabel.hasContent())
      for (xlsChartSeries* s : groupSeries)
        if (!s->dataLabel) s->getOrCreateLabel()->copyFrom(groupLabel);
  }
  // Set when the group names the id at position 3, the second value axis.
  bool secondary = false;
  // An id of 0 is no axis where a third id names the series axis; as the
  // first or second id it binds the group's category or value axis (some
  // writers number their axes from 0).
  for (size_t k = 0; k < r.axIds.size(); ++k) {
    const uint32_t id = r.axIds[k];
    if (id == 0 && k >= 2) continue;
    // An id shared with an earlier group keeps its first position. Two groups naming 10, 20 and
    // then 30, 40 fill positions 0 to 3.
    if (st->positionOfId(id) < 0 && st->axisIds.size() < 5) {
      st->axisIds.push_back(id);
      // A third id in the very first group stands for the series axis and creates it, which makes
      // axisAtPosition(2) return that axis. In a combination, or with a later group, the third id
      // starts the secondary pair instead.
      if (st->axisIds.size() == 3 && chart->getChartType() != xlsChartModel::kCombination &&
          chart->getChartType() != xlsChartModel::kBar && st->chartTypeCount == 1) {
        plot->createSeriesAxis()->reset();
      }
    }
  }
  // A chart group on the secondary pair of axes plots against value axis 1.
  for (uint32_t id : r.axIds)
    if (id > 0 && st->positionOfId(id) == 3) secondary = true;
  // For the ids 10, 20, 30 and 40 a group on 30 and 40 gets here, as 40 holds position 3. The
  // second value axis has to exist before the series are moved to it.
  if (secondary) {
    plot->setValueAxisCount(2);
    for (xlsChartSeries* s : groupSeries) s->setAxisGroup(1);
  }
}

void buildAxisTitle(xlsChartModel* chart, const ChartTitleRecord& r, xlsChartTitle* title) {
  // Axis titles take the East Asian typeface of their runs as their face.
  if (r.tx.rich) ChartTreeBuilder::applyRichText(chart, r.tx.rich.get(), title, true);
  if (r.hasOverlay) title->overlay = r.overlay;
  if (const ChartManualLayoutRecord* m = r.layout.manual.get()) {
    // Each coordinate travels with a flag that it was written, so a missing x differs from 0. It
    // counts as measured from the edge only when its mode was written and is 0.
    XlsxChartHandler::TitleLayout layout;
    layout.hasX = m->hasX != 0, layout.x = m->x, layout.xEdge = m->hasXMode && m->xMode == 0;
    layout.hasY = m->hasY != 0, layout.y = m->y, layout.yEdge = m->hasYMode && m->yMode == 0;
    XlsxChartHandler::applyTitleLayout(layout, title);
  }
  if (r.spPr) ChartTreeBuilder::applyShapeProps(chart, r.spPr.get(), &title->area.fill, &title->area.line);
  // Last, because the rich text read above may end in a line feed.
  trimTitle(title);
}

void buildAxis(PlotState* st, const ChartAxisRecord& r) {
  if (!r.hasAxId) return;
  xlsChart* plot = st->plot;
  xlsChartModel* chart = st->chart;
  // Works only after the chart types have bound their ids. An axis that no chart type names finds
  // position -1 and is ignored, as is one without an id.
  xlsChartAxis* axis = st->axisAtPosition(st->positionOfId(r.axId));
  if (axis == nullptr) return;
  axis->axisId = r.axId;
  // The X axis of scatter and bubble charts is a value axis.
  axis->setScaleKind(r.kind == 1 ? (axis->getAxisType() == xlsChartAxis::kValue || chart->isXY() ? 1 : 0)
                                 : r.kind == 3 ? 3 : 0);
  if (r.hasDeleted) axis->deleted = r.deleted;
  if (r.axPos >= 0) axis->position = static_cast<int16_t>(r.axPos);
  // Major lines first, then minor, with the same steps; an axis without the element keeps its
  // gridlines as they are.
  for (int major = 1; major >= 0; --major) {
    if (!(major ? r.majorGridlines : r.minorGridlines)) continue;
    xlsChartGridline& g = major ? axis->majorGridlines : axis->minorGridlines;
    g.visible = 1;
    // Styles up to 39 use fixed colour indices, 23 for major and 22 for minor lines; higher styles
    // look up the index of a grey. The line is set before the spPr is read, so that the file's own
    // format goes over it.
    const int32_t colour = chart->styleNumber <= 39 ? (major ? 23 : 22) : chart->colorIndexOf(major ? 0x868686 : 0x575757);
    g.line.set(1, colour, 15, 0);
    const ChartXmlFragment* spPr = major ? r.majorGridlinesSpPr.get() : r.minorGridlinesSpPr.get();
    if (spPr != nullptr) ChartTreeBuilder::applyShapeProps(chart, spPr, nullptr, &g.line);
  }
  if (r.title) buildAxisTitle(chart, *r.title, axis->addTitle(false));
  if (r.hasFormatCode) {
    // A code that starts with "G/" is stored as an empty format. Comparing from position 0 also
    // works for a code shorter than two characters.
    axis->numberFormat = r.formatCode.compare(0, 2, "G/") == 0 ? std::string() : r.formatCode;
    // Korean documents show the month-first date code year first.
    if (axis->numberFormat == "m/d/yyyy" && BGetLocale() == 1) axis->numberFormat = "yyyy/mm/dd";
  }
  if (r.hasSourceLinked) axis->sourceLinked = r.sourceLinked == "1" ? 1 : 0;
  // cross, in, none, out
  static const int16_t kKinds[] = {3, 1, 0, 2};
  // The record's number picks the model's code from the table: 3, out, becomes 2. The range test
  // guards the table, and a value below 0 leaves the tick mark as it was. The label positions
  // below work alike.
  if (r.majorTickMark >= 0 && r.majorTickMark < 4) xlsChartTick::setKind(&axis->majorTick, kKinds[r.majorTickMark]);
  if (r.minorTickMark >= 0 && r.minorTickMark < 4) xlsChartTick::setKind(&axis->minorTick, kKinds[r.minorTickMark]);
  // high, low, nextTo, none
  static const int16_t kLabelCodes[] = {2, 1, 3, 0};
  if (r.tickLblPos >= 0 && r.tickLblPos < 4) axis->tickLabelPos = kLabelCodes[r.tickLblPos];
  if (r.spPr) ChartTreeBuilder::applyShapeProps(chart, r.spPr.get(), nullptr, &axis->line);
  if (r.txPr) ChartTreeBuilder::applyAxisTextProps(chart, r.txPr.get(), axis);
  // How an axis crosses is written at that axis but stored in the scale of the one it crosses, so
  // the steps below write to cross and not to axis.
  xlsChartAxis* cross = nullptr;
  if (r.hasCrossAx) {
    // One hop: an id no chart type named crosses the category axis.
    const int32_t p = st->positionOfId(r.crossAx);
    cross = p >= 0 ? st->axisAtPosition(p) : plot->getCategoryAxis();
  }
  if (cross != nullptr) {
    // The second value axis does not take part: its setting would otherwise overwrite what the
    // first one stored in the shared scale.
    if (r.crosses >= 0 && !(plot->getValueAxisCount() == 2 && axis == plot->getValueAxis(1)))
      cross->getScale()->crossesAtMaximum = r.crosses == 1 ? 1 : 0;
    if (r.hasCrossesAt) {
      // The same number means a value on a value scale and a category number on a category scale:
      // 3 becomes the crossing value 3.0 there, with automatic crossing off, or category 3 here.
      if (xlsChartValueScale* s = cross->valueScale()) {
        s->crossValue = r.crossesAt;
        s->autoCross = 0;
      } else if (xlsChartCategoryScale* c = cross->categoryScale()) {
        c->crossCategory = ChartAttr::toInt32(r.crossesAt);
      }
    }
    if (r.crossBetween >= 0)
      if (xlsChartCategoryScale* c = cross->categoryScale()) c->between = r.crossBetween == 0 ? 1 : 0;
  }
  if (r.hasLblOffset) axis->labelOffset = ChartAttr::atoiLoose(r.lblOffset.c_str());
  if (r.lblAlgn == "ctr") axis->labelAlign = 2;
  // The kind of scale splits the rest: a category axis finishes inside this block, and what
  // follows it applies to value axes only.
  if (xlsChartCategoryScale* c = axis->categoryScale()) {
    if (r.tickLblSkip >= 1) c->labelSkip = r.tickLblSkip;
    if (r.tickMarkSkip >= 1) c->markSkip = r.tickMarkSkip;
    // Giving a base unit also clears its automatic flag, so that the unit from the file counts as
    // fixed.
    if (r.baseTimeUnit >= 0) {
      c->baseUnit = static_cast<int16_t>(r.baseTimeUnit);
      c->autoFlags &= static_cast<uint16_t>(~xlsChartCategoryScale::kAutoBaseUnit);
    }
    if (c->dateAxis != 0) {
      // A date axis: whole steps in their time units, and the first and
      // last dates the file fixes.
      const auto fix = [&](uint16_t bit) { c->autoFlags &= static_cast<uint16_t>(~bit); };
      // Each value clears its own automatic bit, and an absent one stays automatic. Steps are cut
      // to whole numbers that fit 16 bits: 2.7 becomes 2 and 40000 becomes 32000; a step below 1
      // is ignored.
      if (r.hasMajorUnit && r.majorUnit >= 1) c->majorUnit = static_cast<int16_t>(std::min(r.majorUnit, 32000.0)), fix(xlsChartCategoryScale::kAutoMajorUnit);
      if (r.hasMinorUnit && r.minorUnit >= 1) c->minorUnit = static_cast<int16_t>(std::min(r.minorUnit, 32000.0)), fix(xlsChartCategoryScale::kAutoMinorUnit);
      if (r.majorTimeUnit >= 0) c->majorTimeUnit = static_cast<int16_t>(r.majorTimeUnit);
      if (r.minorTimeUnit >= 0) c->minorTimeUnit = static_cast<int16_t>(r.minorTimeUnit);
      if (r.hasMin) c->catMin = ChartAttr::toInt32(r.min), fix(xlsChartCategoryScale::kAutoMinimum);
      if (r.hasMax) c->catMax = ChartAttr::toInt32(r.max), fix(xlsChartCategoryScale::kAutoMaximum);
    }
    if (r.hasOrientation) c->reversed = r.orientation == 0 ? 1 : 0;
    return;
  }
  xlsChartValueScale* s = axis->valueScale();
  if (s == nullptr) return;
  // On a chart stacked to 100 % the file's limits and steps are fractions while the model counts
  // in percent, so a maximum of 0.5 becomes 50. The stacking must be known by now, another reason
  // why axes follow the chart types.
  const double factor = plot->isPercentStacked() ? 100.0 : 1.0;
  // A base outside 2 to 1000 is ignored altogether, and the scale is not made logarithmic.
  if (r.hasLogBase && r.logBase >= 2 && r.logBase <= 1000) {
    s->logarithmic = 1;
    s->setLogBase(r.logBase);
  }
  if (r.builtInUnit >= 0) {
    s->setDisplayUnit(r.builtInUnit);
    // A label is made only if a unit is in force after setDisplayUnit. The label's own text is put
    // in after its unit has been set, and the chain of child lookups ends in null when a level is
    // absent.
    if (r.hasUnitsLabel && s->displayUnit != 0) {
      xlsChartTitle* label = axis->addTitle(true);
      label->setDisplayUnit(s->displayUnit);
      // A label with rich text of its own shows its first run's text.
      const ChartXmlFragment* rich = r.unitsLabelTx ? r.unitsLabelTx->child("rich") : nullptr;
      const ChartXmlFragment* p = rich != nullptr ? rich->child("p") : nullptr;
      const ChartXmlFragment* run = p != nullptr ? p->child("r") : nullptr;
      const ChartXmlFragment* t = run != nullptr ? run->child("t") : nullptr;
      if (t != nullptr) label->setText(t->text);
    }
  }
  if (r.hasMin) s->setFixedMinimum(r.min * factor);
  if (r.hasMax) s->setFixedMaximum(r.max * factor);
  if (r.hasMajorUnit && r.majorUnit > 0) s->setFixedMajorUnit(r.majorUnit * factor);
  if (r.hasMinorUnit && r.minorUnit > 0) s->setFixedMinorUnit(r.minorUnit * factor);
  if (r.hasOrientation) s->reversed = r.orientation == 0 ? 1 : 0;
  // Comes after both limits have been fixed; one limit alone, or a scale that is not logarithmic,
  // leaves autoScale untouched.
  if (r.hasMin && r.hasMax && s->isLogarithmic()) s->autoScale = 0;
}

}  // namespace

// Adds a single series to a chart that is already built, without a reset and without touching
// chart types or axes. The plot keeps the series; the caller gets null when there is no chart or
// the plot gives no series.
xlsChartSeries* ChartTreeBuilder::addSeries(xlsChartModel* chart, const ChartSeriesRecord& record,
                                            ChartSeriesTexts* texts) {
  if (chart == nullptr) return nullptr;
  xlsChartSeries* series = chart->getPlot()->addSeries(-1);
  if (series == nullptr) return nullptr;
  buildSeries(chart, record, series);
  if (texts != nullptr) collectSeriesTexts(record, texts);
  chart->markDirty();
  return series;
}

// Appends to the lists and does not clear them, so repeated calls gather the texts of several
// series one after the other.
void ChartTreeBuilder::collectSeriesTexts(const ChartSeriesRecord& record, ChartSeriesTexts* texts) {
  if (texts == nullptr) return;
  // Bounded as the series' own points are: a hostile index never makes a
  // list of millions of zeros.
  const size_t most = static_cast<size_t>(xlsChartSeries::kMaxPoints);
  const std::string name = seriesName(record);
  if (!name.empty() && texts->names.size() < most) texts->names.push_back(name);
  const ChartDataSourceRecord& cat = record.cat;
  // Categories are taken only from a series with index 0, as the series share one list; literal
  // numbers are not taken as categories.
  if (record.idx == 0 && cat.kind != ChartDataSourceRecord::kNone && cat.kind != ChartDataSourceRecord::kNumLit) {
    for (const ChartPointRecord& p : cat.points) {
      if (texts->categories.size() >= most) break;
      texts->categories.push_back(p.v);
    }
    // The declared count wins over the points present, so pointCount may be larger than the list
    // of categories when empty cells were left out.
    const size_t count = cat.hasPtCount ? cat.ptCount : cat.points.size();
    texts->pointCount = static_cast<uint32_t>(std::min(count, most));
  }
  const ChartDataSourceRecord& val = record.val;
  if (val.kind != ChartDataSourceRecord::kNumRef && val.kind != ChartDataSourceRecord::kNumLit) return;
  bool first = true;
  uint32_t last = 0;
  for (const ChartPointRecord& p : val.points) {
    if (!first && p.idx > last) {
      // Points left out between two others become "0": indices 0 and 3 give the first value, "0",
      // "0", then the other. Points missing before the first one or after the last one are not
      // filled in.
      for (uint32_t gap = last + 1; gap < p.idx && texts->values.size() < most; ++gap) texts->values.push_back("0");
    }
    if (texts->values.size() >= most) break;
    texts->values.push_back(p.v);
    first = false;
    last = p.idx;
  }
}

void ChartTreeBuilder::applyShapeProps(xlsChartModel* chart, const ChartXmlFragment* spPr, xlsFillFormat* fill,
                                       xlsLineFormat* line) {
  if (spPr == nullptr) return;
  // Reads straight into the given formats, so callers set their defaults first. Callers that want
  // only a line pass a null fill.
  ChartShapeProps props(chart, fill, line);
  replayChildren(spPr, &props, 0, 0);
}

void ChartTreeBuilder::applyRichText(xlsChartModel* chart, const ChartXmlFragment* rich, xlsChartText* text,
                                     bool eastAsianFace) {
  if (rich == nullptr || text == nullptr) return;
  RichReplay replay(chart, eastAsianFace);
  // RichReplay takes its target from user1, so the pointer goes into the binding. The text
  // properties handler below gets its target through the constructor and leaves user1 at 0.
  replayChildren(rich, &replay, reinterpret_cast<uintptr_t>(text), kTextMode);
}

void ChartTreeBuilder::applyTextProps(xlsChartModel* chart, const ChartXmlFragment* txPr, xlsChartText* text) {
  if (txPr == nullptr || text == nullptr) return;
  TextPropsReplay replay(chart, text, nullptr);
  replayChildren(txPr, &replay, 0, kTextMode);
}

void ChartTreeBuilder::applyAxisTextProps(xlsChartModel* chart, const ChartXmlFragment* txPr, xlsChartAxis* axis) {
  if (txPr == nullptr || axis == nullptr) return;
  TextPropsReplay replay(chart, nullptr, axis);
  replayChildren(txPr, &replay, 0, kTextMode);
}

void ChartTreeBuilder::applyChartTitle(xlsChartModel* chart, const ChartTitleRecord& r) {
  xlsChartTitle* title = chart->getTitle();
  // A title element is enough to show the title; build hides it again afterwards when the part
  // marks the title as deleted.
  chart->showTitle = 1;
  // The cached text goes in first and rich text after it. Of several cached texts the last one
  // that is not empty stays, since setText replaces the text.
  if (r.tx.present) {
    // A title read from a cell shows the cached text.
    for (const ChartPointRecord& p : r.tx.ref.points)
      if (!p.v.empty()) title->setText(p.v);
    applyRichText(chart, r.tx.rich.get(), title);
  }
  if (r.hasOverlay) title->overlay = r.overlay;
  if (const ChartManualLayoutRecord* m = r.layout.manual.get()) {
    XlsxChartHandler::TitleLayout layout;
    layout.hasX = m->hasX != 0, layout.x = m->x, layout.xEdge = m->hasXMode && m->xMode == 0;
    layout.hasY = m->hasY != 0, layout.y = m->y, layout.yEdge = m->hasYMode && m->yMode == 0;
    XlsxChartHandler::applyTitleLayout(layout, title);
  }
  if (r.spPr) applyShapeProps(chart, r.spPr.get(), &title->area.fill, &title->area.line);
  // A title's own runs give its font; the text properties only format a
  // title without text of its own.
  if (r.txPr && !r.tx.rich) applyTextProps(chart, r.txPr.get(), title);
  trimTitle(title);
}

namespace {

// The entry number a chart part's legend entry idx stands for in the
// legend's list (series in plot order, then their trendlines). A legend
// that lists series counts its entries in the order it shows them: from
// the bottom up for horizontal bars, and for the stacks of a vertical
// value axis with the legend at a side, so that there entry k is the k-th
// series from the end. Point entries and the trendlines' keep their number.
int32_t legendEntryIndex(const xlsChartModel* chart, const xlsChartLegend& legend, int32_t idx) {
  const xlsChart* plot = chart->getPlot();
  const int16_t type = chart->getChartType();
  const int32_t count = plot->getSeriesCount();
  // Numbers from the series count upward are not series entries and pass unchanged, as do those of
  // surfaces and charts without axes.
  if (type == xlsChartModel::kSurface || !chart->hasAxes() || idx >= count) return idx;
  // Series entries as the legend lists them (one series with its points
  // coloured apart lists its points).
  const bool perSeries =
      count > 1 || (plot->varyColors == 0 && !(count == 1 && plot->hasPointFormatVariation()));
  if (!perSeries) return idx;
  const bool bars = type == xlsChartModel::kBar;
  const bool side = legend.position != xlsChartLegend::kBottom && legend.position != xlsChartLegend::kTop;
  // With three series side by side as horizontal bars, entry 0 stands for series 2. Stacked
  // columns with the legend at the right count backwards too, while stacked horizontal bars, or
  // stacked columns with the legend at the bottom, keep their order.
  const bool reversed = plot->isStacked() ? !bars && side : bars;
  return reversed ? count - 1 - idx : idx;
}

}  // namespace

void ChartTreeBuilder::applyLegend(xlsChartModel* chart, const ChartLegendRecord& r) {
  xlsChartLegend& legend = chart->legend();
  legend.visible = 1;
  // The position has to be stored before the entries are read, since legendEntryIndex asks at
  // which side the legend stands.
  if (r.hasLegendPos && r.legendPos >= 0 && r.legendPos <= 4) {
    legend.position = static_cast<int16_t>(r.legendPos);
    legend.vertical = legend.position == xlsChartLegend::kBottom || legend.position == xlsChartLegend::kTop ? 0 : 1;
  }
  if (r.hasOverlay) legend.overlay = r.overlay;
  // Its text, box and deleted entries, as the streaming reader takes them.
  applyTextProps(chart, r.txPr.get(), &legend);
  applyShapeProps(chart, r.spPr.get(), &legend.area.fill, &legend.area.line);
  for (const ChartLegendEntryRecord& e : r.entries) {
    if (e.idx < 0 || e.idx >= xlsChartSeries::kMaxPoints) continue;
    const int32_t index = legendEntryIndex(chart, legend, e.idx);
    if (e.deleted) legend.deleteEntry(index);
    // Of an entry's text properties only its colour is kept.
    if (e.txPr) {
      // A scratch text catches the properties. Its colour index starts at -1, so a value of 0 or
      // more afterwards shows that the entry gave a colour.
      xlsChartText text(chart);
      text.colorIndex = -1;
      applyTextProps(chart, e.txPr.get(), &text);
      if (text.colorIndex >= 0) legend.setEntryColour(index, text.colorIndex);
    }
  }
  if (const ChartManualLayoutRecord* m = r.layout.manual.get()) {
    // Rejects infinite values, values that are not numbers, and anything not between -10 and 10,
    // so that such input leaves the legend's own placement.
    auto fraction = [](double v) { return std::isfinite(v) && v > -10 && v < 10; };
    // Only a written x or y makes the legend manual. A width or height is stored as well if
    // positive, but does not change that flag.
    if (m->hasX && fraction(m->x)) legend.mx = m->x, legend.manual = 1;
    if (m->hasY && fraction(m->y)) legend.my = m->y, legend.manual = 1;
    if (m->hasW && fraction(m->w) && m->w > 0) legend.mw = m->w;
    if (m->hasH && fraction(m->h) && m->h > 0) legend.mh = m->h;
    if (m->hasXMode) legend.xEdge = m->xMode == 0 ? 1 : 0;
    if (m->hasYMode) legend.yEdge = m->yMode == 0 ? 1 : 0;
    if (m->hasWMode) legend.wEdge = m->wMode == 0 ? 1 : 0;
    if (m->hasHMode) legend.hEdge = m->hMode == 0 ? 1 : 0;
  }
}

void ChartTreeBuilder::buildPlotArea(xlsChartModel* chart, const ChartPlotAreaRecord& r) {
  PlotState st;
  st.chart = chart;
  st.plot = chart->getPlot();
  xlsChart* plot = st.plot;
  // The look of a plot area without an spPr; the spPr is applied further down, over these values.
  plot->plotArea.fill.set(1, 1, 4, 0);
  plot->plotArea.line.setStyle(kChartNoLine);
  plot->plotAreaPresent = 1;
  plot->plotAreaFormatted = 0;
  plot->getCategoryAxis()->line.set(1, 23, 15, 0);
  if (const ChartManualLayoutRecord* m = r.layout.manual.get()) {
    xlsChartLayoutRect& l = plot->layout;
    const bool any = m->hasLayoutTarget || m->hasXMode || m->hasYMode || m->hasX || m->hasY || m->hasW || m->hasH ||
                     m->hasWMode || m->hasHMode;
    // One written member is enough to leave the automatic layout, even if it is only a mode;
    // members not written keep the layout's present values.
    if (any) l.automatic = 0;
    auto clamp = [](double v) { return v < -1 ? -1.0 : v > 2 ? 2.0 : v; };
    if (m->hasX) l.x = clamp(m->x);
    if (m->hasY) l.y = clamp(m->y);
    if (m->hasW) l.w = clamp(m->w);
    if (m->hasH) l.h = clamp(m->h);
    // 2 stands for a position measured from the edge, 1 for any other mode. When no mode is
    // written the field is not touched.
    if (m->hasXMode) l.xMode = static_cast<uint8_t>(m->xMode == 0 ? 2 : 1);
    if (m->hasYMode) l.yMode = static_cast<uint8_t>(m->yMode == 0 ? 2 : 1);
    if (m->hasLayoutTarget) l.inner = m->layoutTarget == 0 ? 1 : 0;
  }
  // Chart types are taken from the last when the first holds no series of
  // plot order 0: the group that the plot's first series belongs to comes
  // first, and with it its type and axes.
  bool fromLast = r.chartTypes.size() >= 2;
  // Applies to charts with two or more groups. A single series of order 0 in the first group is
  // enough to keep the file's order.
  if (fromLast) {
    for (const auto& s : r.chartTypes.front()->series)
      if (s != nullptr && s->order == 0) fromLast = false;
  }
  if (fromLast) {
    // The order decides the main type and the axes, because the first group built binds its ids to
    // the primary pair. A line group without order 0, followed by columns that hold it, is built
    // columns first.
    for (auto t = r.chartTypes.rbegin(); t != r.chartTypes.rend(); ++t) buildChartType(&st, **t);
  } else {
    for (const auto& t : r.chartTypes) buildChartType(&st, *t);
  }
  // Has to follow the chart types, which bind the ids and set the stacking that buildAxis reads.
  for (const auto& a : r.axes) buildAxis(&st, *a);
  if (r.spPr) {
    plot->plotAreaFormatted = 1;
    // The handler is used directly here and not through applyShapeProps, because it is asked
    // afterwards whether the spPr held a fill.
    ChartShapeProps props(chart, &plot->plotArea.fill, &plot->plotArea.line);
    replayChildren(r.spPr.get(), &props, 0, 0);
    if (!props.sawFill()) XlsxChartHandler::unfilledPlotArea(chart, plot);
  }
  if (r.dTable) {
    xlsChartGroupOptions& o = plot->types;
    o.dataTable = 1;
    o.tableHorizontal = r.dTable->showHorzBorder;
    o.tableVertical = r.dTable->showVertBorder;
    o.tableOutline = r.dTable->showOutline;
    o.tableKeys = r.dTable->showKeys;
    // The grid's line as the table's shape properties give it, its texts'
    // font and colour as its text properties do.
    if (r.dTable->spPr)
      applyShapeProps(chart, r.dTable->spPr.get(), &plot->dataTableArea.fill, &plot->dataTableArea.line);
    if (r.dTable->txPr) {
      // Another scratch text: height 0 and colour -1 remain where the txPr sets nothing, and the
      // result is handed on as a whole.
      xlsChartText text(chart);
      text.heightTwips = 0;
      text.colorIndex = -1;
      applyTextProps(chart, r.dTable->txPr.get(), &text);
      ChartTypeOptionsReader::applyDataTableText(plot, text);
    }
  }
}

void ChartTreeBuilder::applyAutoTitle(xlsChartModel* chart, const ChartPlotAreaRecord& plotArea) {
  xlsChartTitle* title = chart->getTitle();
  // A title that already has text is kept. The first group is taken in the file's order, even if
  // buildPlotArea built the groups from the last.
  if (!title->isDefaultText() || plotArea.chartTypes.empty()) return;
  const ChartTypeRecord& type = *plotArea.chartTypes.front();
  if (type.series.empty()) return;
  const ChartSeriesRecord& first = *type.series.front();
  std::string text;
  // A name written as plain text serves however many series the group has; a cached one serves
  // only when the series is alone in its group. Only the text changes, so a title hidden as
  // deleted stays hidden.
  if (first.tx.hasV && !first.tx.v.empty()) {
    text = first.tx.v;
  } else if (type.series.size() == 1 && first.tx.ref.hasCache && !first.tx.ref.points.empty()) {
    text = first.tx.ref.points.front().v;
  }
  if (!text.empty()) title->setText(text);
}

bool ChartTreeBuilder::build(xlsChartModel* chart, const ChartSpaceRecord& space) {
  if (chart == nullptr) return false;
  // Everything from an earlier chart goes first, with the owner kept; the steps below write only
  // what the part gives and rely on the model's defaults for the rest.
  chart->resetState(chart->getOwner());
  // A chart part without a title element shows none.
  chart->showTitle = 0;
  // Paired with ChartFinishTextSizes near the end; the reading of titles, axes, legend and chart
  // area text must stay between the two calls.
  ChartBeginTextSizes(chart);
  if (space.hasDate1904) chart->date1904 = space.date1904;
  if (space.hasRoundedCorners) chart->roundedCorners = space.roundedCorners;
  if (space.hasStyle) chart->styleNumber = static_cast<int32_t>(space.style);
  const ChartRecord* c = space.chart.get();
  if (c != nullptr) {
    if (c->title) applyChartTitle(chart, *c->title);
    // Must follow applyChartTitle, which turns the title on.
    if (c->hasAutoTitleDeleted && c->autoTitleDeleted) chart->showTitle = 0;
    if (c->view3D) {
      // The elevation and perspective of a 3-D chart.
      chart->getPlot()->elevation = c->view3D->rotX;
      chart->getPlot()->perspective = c->view3D->perspective;
      // The whole view as given, for the 3-D projection.
      xlsChartGroupOptions& o = chart->getPlot()->types;
      const ChartView3DRecord& v = *c->view3D;
      // The mask tells which angles and percentages were written, and an absent one keeps the
      // option's default. The elevation and perspective above are copied without asking it.
      if (v.mask & 2) o.rotX = v.rotX;
      if (v.mask & 1) o.rotY = v.rotY;
      o.rotYGiven = v.rotYGiven;
      o.perspective = v.perspective;
      o.rightAngleAxes = v.rAngAx;
      if (v.mask & 8) o.heightPercent = ChartTypeOptionsReader::clampHeightPercent(v.hPercent);
      if (v.mask & 16) o.depthPercent = ChartTypeOptionsReader::clampDepthPercent(v.depthPercent);
    }
    // Floor, back wall and side wall of 3-D charts, each formatted by the
    // part from a start of its own: the floor edged by a thin grey line,
    // the walls unlined, all unfilled. The side wall has a format of its
    // own once the file gives it one.
    xlsChart* plot = chart->getPlot();
    // The element alone sets the flag, even without an spPr; its format below needs the spPr as
    // well.
    if (c->sideWall) plot->hasSideWall = 1;
    if (c->floor && c->floor->spPr) {
      plot->floor.line.set(1, 23, 0, 0);
      plot->floor.fill.set(0, 1, 0, 0);
      applyShapeProps(chart, c->floor->spPr.get(), &plot->floor.fill, &plot->floor.line);
    }
    if (c->backWall && c->backWall->spPr) {
      plot->walls.line.set(kChartNoLine, 23, 0, 0);
      plot->walls.fill.set(0, 1, 0, 1);
      applyShapeProps(chart, c->backWall->spPr.get(), &plot->walls.fill, &plot->walls.line);
    }
    if (c->sideWall && c->sideWall->spPr) {
      plot->sideWall.line.set(kChartNoLine, 23, 0, 0);
      plot->sideWall.fill.set(0, 1, 0, 0);
      applyShapeProps(chart, c->sideWall->spPr.get(), &plot->sideWall.fill, &plot->sideWall.line);
    }
    if (c->plotArea) buildPlotArea(chart, *c->plotArea);
    if (c->title && c->plotArea) applyAutoTitle(chart, *c->plotArea);
    // The legend follows the plot area, because the numbers of its entries depend on the chart's
    // type, series count and stacking.
    if (c->legend) applyLegend(chart, *c->legend);
    if (c->hasPlotVisOnly) chart->getPlot()->plotVisibleOnly = c->plotVisOnly;
    if (c->dispBlanksAs >= 0) chart->getPlot()->dispBlanksAs = static_cast<int16_t>(c->dispBlanksAs);
  }
  xlsChartText* area = chart->getChartAreaText();
  if (space.spPr) applyShapeProps(chart, space.spPr.get(), &area->area.fill, &area->area.line);
  chart->chartSpaceShaped = space.spPr ? 1 : 0;
  if (space.txPr) applyTextProps(chart, space.txPr.get(), area);
  ChartFinishTextSizes(chart);
  chart->markDirty();
  // False means the space held no chart. The model has been reset and the chart area formatted all
  // the same, so a failed build does not leave the former chart.
  return c != nullptr;
}

bool ChartTreeBuilder::build(xlsChartModel* chart, const ChartSpaceRecord& space, ChartSettingsRecord* settings,
                             bool fillSettings) {
  // The part is built in full first, and the settings then go over it. Without settings this is
  // the same as the plain build.
  const bool ok = build(chart, space);
  if (chart == nullptr || settings == nullptr) return ok;
  const ChartRecord* c = space.chart.get();
  const bool hasLegend = c != nullptr && c->legend != nullptr;
  // A title from the settings replaces the part's, and an empty one hides it. Neither happens when
  // the part has no title element.
  if ((settings->mask & ChartSettingsRecord::kTitle) != 0 && c != nullptr && c->title) {
    chart->getTitle()->setText(settings->title);
    chart->showTitle = settings->title.empty() ? 0 : 1;
  } else if (c != nullptr && c->title && !c->title->tx.rich && chart->getTitle()->isDefaultText() &&
             (fillSettings ? chart->getChartType() == xlsChartModel::kPie
                           : settings->typeIndex == ChartSettingsRecord::kPie) &&
             !settings->seriesNames.empty() && !settings->seriesNames.front().empty()) {
    // A pie's title without text of its own, and without a series name
    // the part gives, is the name of the editor's first series.
    chart->getTitle()->setText(settings->seriesNames.front());
    chart->showTitle = 1;
  }
  // A given legend place places the part's own legend too (its place
  // only), or shows one where the part has none.
  if ((settings->mask & ChartSettingsRecord::kLegend) != 0) {
    if (hasLegend) {
      ChartSettings::placeLegendByCode(chart, settings->legendCode);
    } else {
      ChartSettings::applyLegendPosition(chart, *settings);
    }
  }
  // Runs after the title and legend were changed above, so the settings get back the title as it
  // now stands. hasLegend still tells whether the part had a legend, not whether the settings
  // added one.
  if (fillSettings) fillSettingsFrom(chart, hasLegend, settings);
  chart->markDirty();
  return ok;
}

// Reads the finished model only and changes nothing in it. The type and stacking are written in
// every case, the title only when the model shows one with text.
void ChartTreeBuilder::fillSettingsFrom(const xlsChartModel* chart, bool hasLegend, ChartSettingsRecord* settings) {
  if (chart == nullptr || settings == nullptr) return;
  const xlsChart* plot = chart->getPlot();
  // Stacking from the groups: side by side, stacked, to 100 %; else kept.
  int16_t grouped = settings->stacking;
  // Percent is asked before plain stacking, since a percent grouping sets both flags and would
  // otherwise be reported as 1 and not 2. When none of the three holds, the caller's stacking is
  // carried over.
  if (plot->clustered != 0) {
    grouped = 0;
  } else if (plot->isPercentStacked()) {
    grouped = 2;
  } else if (plot->isStacked()) {
    grouped = 1;
  }
  // Types that do not take the grouping below report 3, whatever the plot's flags say.
  int16_t type = ChartSettingsRecord::kNone, stacking = 3;
  switch (chart->getChartType()) {
    case xlsChartModel::kColumn: type = ChartSettingsRecord::kColumn, stacking = grouped; break;
    case xlsChartModel::kLine:
      // Lines and stock charts share one type in the model; high-low lines are what makes the
      // settings report a stock chart.
      if (plot->types.hiLowLines != 0) {
        type = ChartSettingsRecord::kStock;
      } else {
        type = ChartSettingsRecord::kLine, stacking = grouped;
      }
      break;
    case xlsChartModel::kArea: type = ChartSettingsRecord::kArea, stacking = grouped; break;
    case xlsChartModel::kStepArea: type = ChartSettingsRecord::kStepArea; break;
    case xlsChartModel::kBar: type = ChartSettingsRecord::kBar, stacking = grouped; break;
    case xlsChartModel::kCombination: type = ChartSettingsRecord::kCombination; break;
    case xlsChartModel::kPie: type = ChartSettingsRecord::kPie; break;
    case xlsChartModel::kDoughnut: type = ChartSettingsRecord::kDoughnut; break;
    case xlsChartModel::kScatter: type = ChartSettingsRecord::kScatter; break;
    case xlsChartModel::kBubble: type = ChartSettingsRecord::kBubble; break;
    case xlsChartModel::kRadar: type = ChartSettingsRecord::kRadar; break;
    case xlsChartModel::kSurface: type = ChartSettingsRecord::kSurface; break;
    default: break;
  }
  settings->typeIndex = type;
  settings->stacking = stacking;
  if (chart->hasTitle() && !chart->getTitle()->getText().empty()) settings->title = chart->getTitle()->getText();
  if ((settings->mask & ChartSettingsRecord::kLegend) != 0) {
    // As a signed 16-bit number this is -1. A requested legend code is kept only when the part had
    // no legend; otherwise it has been used to place that legend and is withdrawn here.
    if (hasLegend) settings->legendCode = static_cast<int16_t>(0xFFFF);
    return;
  }
  // A part without a legend and a legend that is hidden give the same -1.
  if (!hasLegend || !chart->legend().isVisible()) {
    settings->legendCode = static_cast<int16_t>(0xFFFF);
    return;
  }
  // bottom 4, left 1, right 3, top 2, top right 5.
  switch (chart->legend().position) {
    case xlsChartLegend::kBottom: settings->legendCode = 4; break;
    case xlsChartLegend::kLeft: settings->legendCode = 1; break;
    case xlsChartLegend::kRight: settings->legendCode = 3; break;
    case xlsChartLegend::kTop: settings->legendCode = 2; break;
    case xlsChartLegend::kCorner: settings->legendCode = 5; break;
    default: settings->legendCode = static_cast<int16_t>(0xFFFF); break;
  }
}

bool ChartTreeBuilder::buildFromXml(xlsChartModel* chart, const char* bytes, size_t size) {
  return buildFromXml(chart, bytes, size, nullptr, false);
}

bool ChartTreeBuilder::buildFromXml(xlsChartModel* chart, const char* bytes, size_t size,
                                    ChartSettingsRecord* settings, bool fillSettings) {
  if (chart == nullptr) return false;
  bool ok = false;
  std::unique_ptr<ChartSpaceRecord> space;
  {
    // The block ends the reader's life before the model is built; the records are handed over to
    // space and outlive it. They are taken even if reading failed, so that what was read can still
    // be shown.
    ChartPartReader reader;
    ok = reader.readXml(bytes, size);
    space = reader.takeSpace();
  }
  // With no records at all the model is still reset and its title hidden, so the caller does not
  // go on showing the former chart.
  if (!space) {
    chart->resetState(chart->getOwner());
    chart->showTitle = 0;
    chart->markDirty();
    return false;
  }
  const bool built = build(chart, *space, settings, fillSettings);
  // Series numbered from above 0 follow their frame's ranges from 0.
  chart->getPlot()->rebaseSourceIndices();
  // A part that was read only in some measure may leave a filled model and still return false;
  // success needs both a complete read and a chart in it.
  return ok && built;
}
