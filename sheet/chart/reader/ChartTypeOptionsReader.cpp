/*
 * Turns single XML settings of chart groups and series into fields of the chart model. Group
 * children, 3-D view, data table and custom split elements write straight to the plot. A series
 * child with content of its own instead puts a mode in the frame's binding; the nested reader
 * picks its branch by that mode, and the formats are applied by it once the element ends. Nested
 * elements find their trendline as the last in the series' list and their error bars by a slot
 * number in the binding, so the parent must be read first. No state is kept here between calls.
 */
#include "sheet/chart/reader/ChartTypeOptionsReader.h"

#include <cstring>

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "xml_parser/XmlReader.h"

namespace {

// Both strings must be non-null, as strcmp requires; callers test an attribute value that may be
// missing before it gets here.
bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The position of `v` in a list of names, -1 when absent.
int32_t indexOf(const char* v, const char* const* names, int32_t n) {
  // A missing value counts as an unknown name, so callers that store only for an index of 0 or
  // more keep the field's earlier value in both cases.
  if (v == nullptr) return -1;
  for (int32_t i = 0; i < n; ++i)
    if (is(v, names[i])) return i;
  return -1;
}

// An out-of-range number is clamped, not refused: a hole size of 95 is stored as 90. When no
// number can be read, `out` stays untouched, so the default set earlier survives.
bool readInteger(const XmlElementInfo* info, int32_t lo, int32_t hi, int32_t* out) {
  int32_t v = 0;
  if (!ChartAttr::readInt(info, &v)) return false;
  *out = clampInt(v, lo, hi);
  return true;
}

}  // namespace

// These values have to be in place before readGroupChild sees the group's children; run
// afterwards, they would overwrite what the file gave.
void ChartTypeOptionsReader::groupDefaults(xlsChart* plot, const char* group) {
  if (plot == nullptr || group == nullptr) return;
  xlsChartGroupOptions& o = plot->types;
  if (is(group, "doughnutChart")) o.holeSize = 10;
  if (is(group, "bubbleChart")) o.showNegBubbles = 1;
  if (is(group, "radarChart")) o.radarStyle = 0;
}

// The result tells whether the element name was recognised, not whether its value was usable: a
// known element with a bad value still returns true. `plot` must not be null here, unlike in
// groupDefaults.
bool ChartTypeOptionsReader::readGroupChild(xlsChart* plot, const char* local, const XmlElementInfo* info) {
  xlsChartGroupOptions& o = plot->types;
  const char* v = ChartAttr::val(info);
  if (is(local, "firstSliceAng") || is(local, "firstSliceAngle")) {
    readInteger(info, 0, 360, &o.firstSliceAngle);
  } else if (is(local, "holeSize")) {
    // The format allows 1..90 (10..90 for the file's own writer).
    readInteger(info, 1, 90, &o.holeSize);
  } else if (is(local, "radarStyle")) {
    static const char* const kNames[] = {"standard", "marker", "filled"};
    const int32_t i = indexOf(v, kNames, 3);
    // The model's codes are 0, 1 and 4, so "filled" at index 2 becomes 4, the code the binary
    // reader stores for a radar area group.
    if (i >= 0) o.radarStyle = static_cast<int16_t>(i == 2 ? 4 : i);
  } else if (is(local, "scatterStyle")) {
    static const char* const kNames[] = {"none", "line", "lineMarker", "marker", "smooth", "smoothMarker"};
    const int32_t i = indexOf(v, kNames, 6);
    // The position in the list is the stored code, so the order of the names matters: "lineMarker"
    // gives 2, the style the binary reader sets for its scatter groups.
    if (i >= 0) o.scatterStyle = static_cast<int16_t>(i);
  } else if (is(local, "bubbleScale")) {
    readInteger(info, 0, 300, &o.bubbleScale);
  } else if (is(local, "showNegBubbles")) {
    ChartAttr::readBoolLoose(info, &o.showNegBubbles);
  } else if (is(local, "sizeRepresents")) {
    static const char* const kNames[] = {"area", "w"};
    const int32_t i = indexOf(v, kNames, 2);
    // Codes start at 1: "area" is stored as 1 and "w" as 2.
    if (i >= 0) o.sizeRepresents = static_cast<int16_t>(i + 1);
  } else if (is(local, "ofPieType")) {
    // Without a value the element names the default, a pie of pie.
    static const char* const kNames[] = {"pie", "bar"};
    const int32_t i = v == nullptr ? 0 : indexOf(v, kNames, 2);
    if (i >= 0) o.ofPieType = static_cast<int16_t>(i + 1);
  } else if (is(local, "splitType")) {
    static const char* const kNames[] = {"pos", "val", "percent", "cust", "auto"};
    const int32_t i = indexOf(v, kNames, 5);
    // "auto" shares code 0 with "pos"; the two differ only by splitPosGiven, which a split
    // position sets. "cust" stays 3.
    if (i >= 0) o.splitType = static_cast<int16_t>(i == 4 ? 0 : i);
  } else if (is(local, "splitPos")) {
    double d = 0;
    // The flag is raised only with a readable number, so a position of 0 from the file can be told
    // from none at all.
    if (ChartAttr::readDouble(info, &d)) o.splitPos = d, o.splitPosGiven = 1;
  } else if (is(local, "secondPieSize")) {
    readInteger(info, 5, 200, &o.secondPieSize);
  } else if (is(local, "wireframe")) {
    ChartAttr::readBoolLoose(info, &o.wireframe);
  } else if (is(local, "hiLowLines")) {
    // Shown as a thin black line unless its shape properties say more.
    o.hiLowLines = 1;
    // The line is set up when the element opens, so shape properties read later can override it.
    // The binary reader uses the same starting values for its group lines.
    plot->highLowLines.set(1, 8, 0, 0);
  } else if (is(local, "dropLines")) {
    o.dropLines = 1;
    plot->dropLines.set(1, 8, 0, 0);
  } else if (is(local, "serLines")) {
    // Shown as a thin black line unless its shape properties say more.
    o.seriesLines = 1;
    plot->seriesLines.set(1, 8, 0, 0);
  } else {
    // The caller may offer the element to another handler, since nothing has been changed at this
    // point.
    return false;
  }
  return true;
}

bool ChartTypeOptionsReader::readSeriesChild(XmlCallbackFrame* frame, xlsChartSeries* series, const char* local) {
  xlsChartSeriesOptions& o = series->options;
  const XmlElementInfo* info = frame->element;
  if (is(local, "smooth")) {
    ChartAttr::readBoolLoose(info, &o.smooth);
    // The value sits in the element's own attribute and has been read by now, so nothing below it
    // is needed.
    frame->flags |= kXmlSkip;
  } else if (is(local, "bubble3D")) {
    ChartAttr::readBoolLoose(info, &o.bubble3D);
    frame->flags |= kXmlSkip;
  } else if (is(local, "marker")) {
    // readNested receives this mode for the children, and applyFormats needs it again when the
    // marker ends, which is why the end callback is requested even for an empty element.
    frame->binding.user2 = kMarker;
    frame->flags |= kXmlAlwaysEnd;
  } else if (is(local, "trendline")) {
    // A series carries a handful of trendlines at most.
    if (o.trendlines.size() >= 8) {
      frame->flags |= kXmlSkip;
      return true;
    }
    // The new entry is added before any child is read, because readNested and applyFormats both
    // work on the last trendline in the list.
    o.trendlines.emplace_back();
    frame->binding.user2 = kTrendline;
    frame->flags |= kXmlAlwaysEnd;
  } else if (is(local, "errBars")) {
    // Vertical until the direction says otherwise.
    xlsChartErrorBars& bars = o.errorBars[o.errorBars[0].present ? 1 : 0];
    // The slot is chosen before this reset: the first errBars element takes slot 0, the next finds
    // slot 0 present and takes slot 1. Clearing it drops values left from earlier use.
    bars = xlsChartErrorBars();
    bars.present = 1;
    // The second set starts out horizontal, so two sets without an errDir cover both directions;
    // an errDir child replaces this guess.
    bars.vertical = o.errorBars[0].present && &bars == &o.errorBars[1] ? 0 : 1;
    // Remembers the slot for the children, which would otherwise not know which of the two sets
    // they belong to.
    frame->binding.user1 = &bars == &o.errorBars[1] ? 1 : 0;
    frame->binding.user2 = kErrorBars;
    frame->flags |= kXmlAlwaysEnd;
  } else {
    return false;
  }
  return true;
}

void ChartTypeOptionsReader::readNested(XmlCallbackFrame* frame, xlsChartSeries* series, const char* local,
                                        uintptr_t mode) {
  const XmlElementInfo* info = frame->element;
  const char* v = ChartAttr::val(info);
  xlsChartSeriesOptions& o = series->options;
  // Children are skipped by default, as most carry just one attribute. The branches for a
  // trendline's name and for plus and minus amounts clear the flag again because their content is
  // needed.
  frame->flags |= kXmlSkip;
  if (mode == kMarker) {
    xlsChartMarker& m = series->marker;
    if (is(local, "symbol")) {
      static const char* const kNames[] = {"none", "square", "diamond", "triangle", "x", "star", "dot", "dash", "circle",
                                           "plus"};
      const int32_t i = indexOf(v, kNames, 10);
      // An unknown symbol other than "picture" changes nothing, so the marker stays automatic if
      // it was.
      if (i >= 0) {
        m.markerType = static_cast<int16_t>(i), m.automatic = 0;
      } else if (v != nullptr && is(v, "picture")) {
        // Picture markers are not drawn: the points show none.
        m.markerType = 0, m.automatic = 0;
      }
    } else if (is(local, "size")) {
      int32_t points = 0;
      // 2..72 points; the model keeps twips.
      if (readInteger(info, 2, 72, &points)) m.size = points * 20, m.automatic = 0;
    }
    return;
  }
  if (mode == kTrendline) {
    // back() on an empty vector is undefined, so a child arriving without its trendline is
    // dropped.
    if (o.trendlines.empty()) return;
    xlsChartTrendline& t = o.trendlines.back();
    if (is(local, "trendlineType")) {
      // The index is the stored type, from 0 for "poly" to 5 for "linear"; reordering the names
      // would change the meaning of stored values.
      static const char* const kNames[] = {"poly", "exp", "log", "pow", "movingAvg", "linear"};
      const int32_t i = indexOf(v, kNames, 6);
      if (i >= 0) t.trendType = static_cast<int16_t>(i);
    } else if (is(local, "order")) {
      // Kept as given (bounded to an int); the fit accepts 2..6 only.
      ChartAttr::readInt(info, &t.order);
    } else if (is(local, "period")) {
      ChartAttr::readInt(info, &t.period);
    } else if (is(local, "dispEq")) {
      ChartAttr::readBoolLoose(info, &t.showEquation);
    } else if (is(local, "dispRSqr")) {
      ChartAttr::readBoolLoose(info, &t.showRSquared);
    } else if (is(local, "name")) {
      // Its text, at the element's end.
      frame->flags &= static_cast<uint8_t>(~kXmlSkip);
      frame->flags |= kXmlAlwaysEnd;
    }
    return;
  }
  if (mode == kErrorBars) {
    xlsChartErrorBars& e = o.errorBars[frame->binding.user1 == 1 ? 1 : 0];
    if (is(local, "errDir")) {
      // Only "x" makes the bars horizontal; any other value, or none, makes them vertical.
      e.vertical = v != nullptr && is(v, "x") ? 0 : 1;
    } else if (is(local, "errBarType")) {
      // Codes 0, 1 and 2 are those attachAuxiliarySeries uses when it joins plus and minus halves
      // from binary records.
      static const char* const kNames[] = {"both", "plus", "minus"};
      const int32_t i = indexOf(v, kNames, 3);
      if (i >= 0) e.barType = static_cast<int16_t>(i);
    } else if (is(local, "errValType")) {
      static const char* const kNames[] = {"fixedVal", "percentage", "stdDev", "stdErr", "cust"};
      const int32_t i = indexOf(v, kNames, 5);
      if (i >= 0) e.valueType = static_cast<int16_t>(i);
    } else if (is(local, "val")) {
      double d = 0;
      if (ChartAttr::readDouble(info, &d)) e.value = d;
    } else if (is(local, "noEndCap")) {
      ChartAttr::readBoolLoose(info, &e.noEndCap);
    } else if (is(local, "plus") || is(local, "minus")) {
      frame->flags &= static_cast<uint8_t>(~kXmlSkip);
      // Packs slot and side into one number that customAmount unpacks: the minus list of slot 1
      // becomes 1 * 2 + 1 = 3, and there 3 / 2 gives slot 1 and the remainder 1 gives minus.
      frame->binding.user1 = frame->binding.user1 * 2 + (is(local, "minus") ? 1 : 0);
      frame->binding.user2 = kErrorAmounts;
    }
  }
}

void ChartTypeOptionsReader::applyFormats(xlsChartSeries* series, uintptr_t mode, const xlsFillFormat& fill,
                                          const xlsLineFormat& line, int32_t which) {
  if (mode == kErrorBars) {
    xlsChartErrorBars& e = series->options.errorBars[which == 1 ? 1 : 0];
    // Removing the line is tested first because it needs no colour. With neither a removed line
    // nor a colour, the bars keep their automatic line.
    if (line.style == kChartNoLine) {
      e.autoLine = 0, e.lineStyle = kChartNoLine;
    } else if (line.color >= 0) {
      e.autoLine = 0;
      e.lineColor = line.color;
      e.lineStyle = line.style;
      // A weight of 0 means none was given, so the earlier weight stays.
      if (line.weight > 0) e.lineWeight = line.weight;
    }
    return;
  }
  if (mode == kMarker) {
    xlsChartMarker& m = series->marker;
    // A fill or a line the shape properties give is the marker's own.
    if (fill.pattern >= 0) m.fillAutomatic = 0;
    // A removed line counts as the marker's own choice just as a colour does; otherwise automatic
    // formatting could bring the outline back.
    if (line.style == kChartNoLine || line.color >= 0) m.lineAutomatic = 0;
    if (fill.pattern == 0) m.noFill = 1;
    if (fill.pattern > 0) m.fillColor = fill.foreColor, m.noFill = 0;
    if (line.style == kChartNoLine) m.noLine = 1;
    if (line.style != kChartNoLine && line.color >= 0) m.lineColor = line.color, m.noLine = 0;
    // A marker without a line of its own is outlined in its fill.
    if (line.color < 0 && line.style != kChartNoLine && fill.pattern > 0) m.lineColor = fill.foreColor;
    m.automatic = 0;
    return;
  }
  if (mode == kTrendline && !series->options.trendlines.empty()) {
    xlsChartTrendline& t = series->options.trendlines.back();
    if (line.style == kChartNoLine) {
      t.autoLine = 0, t.lineStyle = kChartNoLine;
    } else if (line.color >= 0) {
      t.autoLine = 0;
      t.lineColor = line.color;
      t.lineStyle = line.style;
      if (line.weight > 0) t.lineWeight = line.weight;
    }
  }
}

void ChartTypeOptionsReader::customAmount(xlsChartSeries* series, uintptr_t list, int32_t point, const char* text) {
  // Amounts past the points a chart draws are never used.
  if (point < 0 || point >= xlsChartModel::kMaxValidPoints || list > 3) return;
  double v = 0;
  // Text that is no number leaves the list as it was, without growing it.
  if (!ChartAttr::parseNumber(text, &v)) return;
  xlsChartErrorBars& e = series->options.errorBars[list / 2];
  std::vector<double>& amounts = (list % 2) != 0 ? e.minus : e.plus;
  // Points may come with gaps or out of order. Point 3 in an empty list grows it to four entries,
  // with 0.0 for points 0 to 2 until their own amounts arrive.
  if (static_cast<size_t>(point) >= amounts.size()) amounts.resize(static_cast<size_t>(point) + 1, 0.0);
  amounts[static_cast<size_t>(point)] = v;
}

void ChartTypeOptionsReader::readView3D(xlsChart* plot, const char* local, const XmlElementInfo* info) {
  xlsChartGroupOptions& o = plot->types;
  // Kept as given (saturated to an int); the projection bounds them.
  if (is(local, "rotX")) {
    ChartAttr::readInt(info, &o.rotX);
  } else if (is(local, "rotY")) {
    ChartAttr::readInt(info, &o.rotY);
    o.rotYGiven = 1;
  } else if (is(local, "perspective")) {
    ChartAttr::readInt(info, &o.perspective);
  } else if (is(local, "rAngAx")) {
    ChartAttr::readBoolLoose(info, &o.rightAngleAxes);
  } else if (is(local, "depthPercent")) {
    int32_t v = 0;
    // Depth and height are bounded at once, unlike the angles: a depth of 10 is stored as 20.
    if (ChartAttr::readInt(info, &v)) o.depthPercent = clampDepthPercent(v);
  } else if (is(local, "hPercent")) {
    int32_t v = 0;
    if (ChartAttr::readInt(info, &v)) o.heightPercent = clampHeightPercent(v);
  }
}

void ChartTypeOptionsReader::readUpDownGap(xlsChart* plot, const XmlElementInfo* info) {
  int32_t g = 0;
  // Clamped to 0..500 before the cast, so a large number cannot wrap in 16 bits.
  if (ChartAttr::readInt(info, &g)) plot->upDownGap = static_cast<int16_t>(g < 0 ? 0 : g > 500 ? 500 : g);
}

void ChartTypeOptionsReader::readDataTable(xlsChart* plot, const char* local, const XmlElementInfo* info) {
  xlsChartGroupOptions& o = plot->types;
  if (is(local, "showHorzBorder")) {
    ChartAttr::readBoolLoose(info, &o.tableHorizontal);
  } else if (is(local, "showVertBorder")) {
    ChartAttr::readBoolLoose(info, &o.tableVertical);
  } else if (is(local, "showOutline")) {
    ChartAttr::readBoolLoose(info, &o.tableOutline);
  } else if (is(local, "showKeys")) {
    ChartAttr::readBoolLoose(info, &o.tableKeys);
  }
}

void ChartTypeOptionsReader::applyDataTableText(xlsChart* plot, const xlsChartText& text) {
  // The height decides for the whole font: bold or a face name without a size is not taken over.
  // The colour is judged on its own.
  if (text.heightTwips > 0) {
    plot->dataTableTextTwips = text.heightTwips;
    plot->dataTableBold = text.bold;
    plot->dataTableFace = text.faceName;
  }
  if (text.colorIndex >= 0) plot->dataTableTextColor = text.colorIndex;
}

// Points are appended in file order and repeats are kept. Index and list length are both limited
// to stay below 32000; other elements and unreadable values add nothing.
void ChartTypeOptionsReader::readCustomSplit(xlsChart* plot, const char* local, const XmlElementInfo* info) {
  uint32_t point = 0;
  std::vector<int32_t>& points = plot->types.customSplit;
  // A list no longer than the points a chart draws.
  if (is(local, "secondPiePt") && ChartAttr::readUInt(info, &point) && point < 32000u && points.size() < 32000u)
    points.push_back(static_cast<int32_t>(point));
}

void ChartTypeOptionsReader::categoriesAttribute(xlsChartSeries* series, const char* value) {
  if (series == nullptr || value == nullptr) return;
  // A series may lack an owner; the chart type is then unknown and "a:noFill" has no effect, while
  // "none" still works.
  const xlsChartModel* chart = series->owner() != nullptr ? series->owner()->model() : nullptr;
  if (std::strcmp(value, "a:noFill") == 0) {
    if (chart != nullptr && chart->getChartType() == xlsChartModel::kScatter) {
      series->area.line.setStyle(kChartNoLine);
      // Without this the series would still count as having an automatic line despite the style
      // just set.
      series->autoLine = 0;
    }
  } else if (std::strcmp(value, "none") == 0) {
    series->marker.markerType = xlsChartMarker::kNone;
    series->marker.automatic = 0;
  }
}
