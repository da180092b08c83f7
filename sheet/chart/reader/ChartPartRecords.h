// The record tree of a chart part: c:chartSpace read into records that own
// everything they hold, for charts of word-processor documents and
// presentations. The tree is built by ChartPartReader, turned into a chart
// model by ChartTreeBuilder and destroyed right after; nothing of it lives
// on in the model.
//
// Values of the chart vocabulary are kept as read (codes of the chart value
// names, numbers, texts), each with a byte telling whether its element was
// there. The DrawingML subtrees a chart element carries (shape properties,
// text properties, rich text) are kept whole as ChartXmlFragment trees and
// converted by the builder with the same readers the streaming road uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xml_parser/XmlReader.h"

// An element kept whole: qualified name, attributes (name, value pairs),
// the text after its last child, and its children.
struct ChartXmlFragment {
  std::string name;
  std::vector<std::string> attributes;
  std::string text;
  std::vector<std::unique_ptr<ChartXmlFragment>> children;

  // The first child of that local name, or null.
  const ChartXmlFragment* child(const char* local) const;
  // Feeds the fragment to `binding` as the XML reader feeds a parsed
  // element: start and end callbacks, skip and always-end flags, bindings
  // handed from parent to child.
  void replay(const XmlHandlerBinding& binding) const;
};

// One cached point: its index, the text of its value and, in number caches,
// the format code of its own.
struct ChartPointRecord {
  uint32_t idx = 0;
  std::string v;
  std::string formatCode;
};

// numRef, strRef, numLit, strLit, multiLvlStrRef: the formula and the
// cache (or literal) with its declared count and points.
struct ChartDataSourceRecord {
  enum Kind : int32_t { kNone = 0, kNumRef, kStrRef, kNumLit, kStrLit, kMultiLevel };
  int32_t kind = kNone;
  std::string formula;
  uint8_t hasFormula = 0;
  std::string formatCode;
  uint8_t hasFormatCode = 0;
  uint32_t ptCount = 0;
  uint8_t hasPtCount = 0;
  // Points in reading order; those of the first level for multi-level
  // categories.
  std::vector<ChartPointRecord> points;
  // A cache (or literal) was there.
  uint8_t hasCache = 0;
};

// tx of series and titles: a reference with its cached text, a plain v
// text, or rich text.
struct ChartTextRecord {
  uint8_t present = 0;
  ChartDataSourceRecord ref;
  std::string v;
  uint8_t hasV = 0;
  std::unique_ptr<ChartXmlFragment> rich;
};

struct ChartManualLayoutRecord {
  int32_t layoutTarget = 1;  // 0 inner, 1 outer
  uint8_t hasLayoutTarget = 0;
  int32_t xMode = 1, yMode = 1, wMode = 1, hMode = 1;  // 0 edge, 1 factor
  uint8_t hasXMode = 0, hasYMode = 0, hasWMode = 0, hasHMode = 0;
  double x = 0, y = 0, w = 0, h = 0;
  uint8_t hasX = 0, hasY = 0, hasW = 0, hasH = 0;
};

struct ChartLayoutRecord {
  std::unique_ptr<ChartManualLayoutRecord> manual;
};

struct ChartTitleRecord {
  ChartTextRecord tx;
  ChartLayoutRecord layout;
  uint8_t overlay = 0;
  uint8_t hasOverlay = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
  std::unique_ptr<ChartXmlFragment> txPr;
};

struct ChartLegendEntryRecord {
  int32_t idx = 0;  // an entry that names none stands for the first
  uint8_t deleted = 0;
  std::unique_ptr<ChartXmlFragment> txPr;
};

struct ChartLegendRecord {
  int32_t legendPos = 2;  // code of the legend positions: b, l, r, t, tr
  uint8_t hasLegendPos = 0;
  std::vector<ChartLegendEntryRecord> entries;
  ChartLayoutRecord layout;
  uint8_t overlay = 0;
  uint8_t hasOverlay = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
  std::unique_ptr<ChartXmlFragment> txPr;
};

// rotX keeps its sign (-90 to 90) and rotY its full range (0 to 360).
struct ChartView3DRecord {
  int16_t rotX = 15;
  uint16_t rotY = 20;
  uint8_t perspective = 30;
  uint8_t rotYGiven = 0;
  uint32_t depthPercent = 100, hPercent = 100;
  // Axes at right angles only when the part says so: a 3-D view is in
  // perspective by default.
  uint8_t rAngAx = 0;
  // 1 rotY, 2 rotX, 4 rAngAx or perspective, 8 hPercent, 16 depthPercent.
  uint32_t mask = 0;
};

struct ChartWallRecord {
  uint32_t thickness = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
};

struct ChartDataTableRecord {
  // Borders and outline shown unless the file says otherwise (as the model).
  uint8_t showHorzBorder = 1, showVertBorder = 1, showOutline = 1, showKeys = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
  std::unique_ptr<ChartXmlFragment> txPr;
};

struct ChartDataPointRecord {
  int32_t idx = -1;
  uint8_t invertIfNegative = 0;
  uint8_t hasInvertIfNegative = 0;
  uint32_t explosion = 0;
  uint8_t hasExplosion = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
  std::unique_ptr<ChartXmlFragment> marker;  // the point's own marker
};

struct ChartSeriesRecord {
  uint32_t idx = 0;
  uint8_t hasIdx = 0;
  uint32_t order = 0;
  uint8_t hasOrder = 0;
  ChartTextRecord tx;
  std::unique_ptr<ChartXmlFragment> spPr;
  uint8_t invertIfNegative = 0;
  uint8_t hasInvertIfNegative = 0;
  uint32_t explosion = 0;
  uint8_t hasExplosion = 0;
  int32_t shape = -1;  // the series' own bar shape; -1 none
  std::vector<ChartDataPointRecord> dPts;
  // cat or xVal, val or yVal; the value of the categories' first
  // attribute as written.
  ChartDataSourceRecord cat;
  std::string catFirstAttribute;
  ChartDataSourceRecord val;
  // The type settings of the series (marker, smooth, bubble3D, bubbleSize,
  // trendline, errBars), read by the type-options reader when built.
  std::vector<std::unique_ptr<ChartXmlFragment>> options;
  // The series' data labels (c:dLbls), read by the data-label reader.
  std::unique_ptr<ChartXmlFragment> dLbls;
};

// One chart-type element of the plot area (barChart, lineChart, ...).
struct ChartTypeRecord {
  std::string element;  // its local name
  int32_t barDir = -1, grouping = -1, shape = -1;
  uint8_t varyColors = 0, hasVaryColors = 0;
  int32_t overlap = 0, gapWidth = 150;
  uint8_t hasOverlap = 0, hasGapWidth = 0;
  int32_t gapDepth = 150;  // 3-D charts: the gap between depth rows, per cent
  uint8_t hasGapDepth = 0;
  uint8_t upDownBars = 0;
  std::unique_ptr<ChartXmlFragment> upDownBarsXml;  // gap width and the two bars' formats
  std::vector<uint32_t> axIds;
  std::vector<std::unique_ptr<ChartSeriesRecord>> series;
  // The group's other settings (pie angles and holes, the of-pie split,
  // radar, scatter and bubble styles, markers), read by the type-options
  // reader when built.
  std::vector<std::unique_ptr<ChartXmlFragment>> options;
  // The group's data labels, the default of its series without their own.
  std::unique_ptr<ChartXmlFragment> dLbls;
};

struct ChartAxisRecord {
  int32_t kind = 0;  // 0 catAx, 1 valAx, 2 serAx, 3 dateAx
  uint32_t axId = 0;
  uint8_t hasAxId = 0;
  int32_t orientation = 1;  // 0 maxMin, 1 minMax
  uint8_t hasOrientation = 0;
  double logBase = 0, min = 0, max = 0;
  uint8_t hasLogBase = 0, hasMin = 0, hasMax = 0;
  uint8_t deleted = 0, hasDeleted = 0;
  int32_t axPos = -1, majorTickMark = -1, minorTickMark = -1, tickLblPos = -1;
  uint8_t majorGridlines = 0, minorGridlines = 0;
  std::unique_ptr<ChartXmlFragment> majorGridlinesSpPr, minorGridlinesSpPr;
  std::unique_ptr<ChartTitleRecord> title;
  std::string formatCode;
  uint8_t hasFormatCode = 0;
  std::string sourceLinked;
  uint8_t hasSourceLinked = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
  std::unique_ptr<ChartXmlFragment> txPr;
  uint32_t crossAx = 0;
  uint8_t hasCrossAx = 0;
  int32_t crosses = -1;
  double crossesAt = 0;
  uint8_t hasCrossesAt = 0;
  int32_t crossBetween = -1;
  double majorUnit = 0, minorUnit = 0;
  uint8_t hasMajorUnit = 0, hasMinorUnit = 0;
  int32_t builtInUnit = -1;
  uint8_t hasUnitsLabel = 0;
  double custUnit = 0;
  uint8_t hasCustUnit = 0;
  // The units label's own text (its tx), kept whole.
  std::unique_ptr<ChartXmlFragment> unitsLabelTx;
  uint8_t autoLabels = 1, noMultiLvlLbl = 1;
  std::string lblOffset;
  uint8_t hasLblOffset = 0;
  std::string lblAlgn;
  int32_t tickLblSkip = 0, tickMarkSkip = 0;
  int32_t baseTimeUnit = -1;
  int32_t majorTimeUnit = -1, minorTimeUnit = -1;
};

struct ChartPlotAreaRecord {
  ChartLayoutRecord layout;
  std::vector<std::unique_ptr<ChartTypeRecord>> chartTypes;
  std::vector<std::unique_ptr<ChartAxisRecord>> axes;  // in reading order
  std::unique_ptr<ChartDataTableRecord> dTable;
  std::unique_ptr<ChartXmlFragment> spPr;
};

struct ChartRecord {
  std::unique_ptr<ChartTitleRecord> title;
  uint8_t autoTitleDeleted = 0, hasAutoTitleDeleted = 0;
  std::unique_ptr<ChartView3DRecord> view3D;
  std::unique_ptr<ChartWallRecord> floor, sideWall, backWall;
  std::unique_ptr<ChartPlotAreaRecord> plotArea;
  std::unique_ptr<ChartLegendRecord> legend;
  uint8_t plotVisOnly = 1, hasPlotVisOnly = 0;
  int32_t dispBlanksAs = -1;  // 0 gap, 1 zero, 2 span
};

// externalData: the relationship to the chart's embedded workbook, as named
// by the part read (its source part name).
struct ChartExternalDataRecord {
  uint8_t autoUpdate = 1;
  std::string relationshipId;
  std::string sourcePart;
};

struct ChartSpaceRecord {
  std::unique_ptr<ChartExternalDataRecord> externalData;
  std::string lang;
  uint8_t date1904 = 0, roundedCorners = 0;
  uint8_t hasDate1904 = 0, hasRoundedCorners = 0;
  uint32_t style = 2;
  uint8_t hasStyle = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
  std::unique_ptr<ChartXmlFragment> txPr;
  std::unique_ptr<ChartRecord> chart;
};

class OoxmlPackage;

// Reads a chart part into the record tree. Counts are bounded: series per
// chart type, points per source, data points, legend entries and the
// elements kept in fragments; what lies past a bound is left out.
class ChartPartReader : public XmlHandler {
 public:
  static constexpr uint32_t kMaxPartSize = 64u << 20;
  static constexpr int32_t kMaxChartTypes = 64;
  static constexpr int32_t kMaxAxes = 16;
  static constexpr int32_t kMaxSeries = 4096;
  static constexpr int32_t kMaxPoints = 1048576;
  static constexpr int32_t kMaxEntries = 32000;
  static constexpr size_t kMaxOptions = 64;  // type settings kept per series or group
  static constexpr int32_t kMaxFragmentElements = 1 << 20;

  ChartPartReader();
  ~ChartPartReader() override;

  // False when the bytes are no well-formed XML or too large; the records
  // read before a fault stay.
  bool readXml(const char* bytes, size_t size);
  // The name of the part being read, kept with its external data.
  void setPartName(const std::string& name) { partName_ = name; }
  bool readPart(OoxmlPackage* package, const char* name);

  // The tree read (null before a c:chartSpace).
  ChartSpaceRecord* space() const { return space_.get(); }
  std::unique_ptr<ChartSpaceRecord> takeSpace() { return std::move(space_); }

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

 private:
  void startFragment(XmlCallbackFrame* frame, std::unique_ptr<ChartXmlFragment>* slot);
  void startText(XmlCallbackFrame* frame, std::string* target, uint8_t* has);
  bool startSource(XmlCallbackFrame* frame, const char* local, ChartDataSourceRecord* source);
  bool startTx(XmlCallbackFrame* frame, const char* local, ChartTextRecord* tx);
  bool startLayout(XmlCallbackFrame* frame, const char* local, ChartLayoutRecord* layout);
  void startSpace(XmlCallbackFrame* frame, const char* local);
  void startChart(XmlCallbackFrame* frame, const char* local);
  void startTitle(XmlCallbackFrame* frame, const char* local);
  void startLegend(XmlCallbackFrame* frame, const char* local);
  void startPlotArea(XmlCallbackFrame* frame, const char* local);
  void startChartType(XmlCallbackFrame* frame, const char* local);
  void startSeries(XmlCallbackFrame* frame, const char* local);
  void startAxis(XmlCallbackFrame* frame, const char* local);

  std::unique_ptr<ChartSpaceRecord> space_;
  int32_t fragmentElements_ = 0;
  std::string partName_;
};
