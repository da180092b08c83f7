// The XLSX streaming chart reader: a chart part (c:chartSpace) is read
// straight into the chart model while it is parsed. The chart-space level
// (chart area, title, legend) is handled by XlsxChartHandler, the plot area
// by ChartPlotAreaBuilder (chart types, groups, axes) and each series by
// ChartSeriesBuilder. Shape properties (fills and lines) are read by
// ChartShapeProps. Elements that none of them knows are skipped whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/model/xlsChartModel.h"
#include "xml_parser/XmlReader.h"

class OoxmlPackage;
class ChartPlotAreaBuilder;
class ChartSeriesBuilder;
class ChartDataLabelsReader;
class xlsChartDataLabel;
class ChartShapeProps;

// A chart read from a chart part.
// The text sizes a chart part leaves open: the chart title and the chart
// text read as "not given" (0) while the part is read, and afterwards a
// chart text without a size has 10 points and a title without one 18
// points, or 1.2 times the chart text's size when the part gives that.
void ChartBeginTextSizes(xlsChartModel* chart);
void ChartFinishTextSizes(xlsChartModel* chart);

class ChartReaderModel : public xlsChartModel {
 public:
  // Largest chart part read (bytes).
  static constexpr uint32_t kMaxPartSize = 64u << 20;

  ChartReaderModel();
  ~ChartReaderModel() override;

  // Reads the chart part `name` of an open package; false when the part is
  // missing or not well-formed XML (what was read before the fault stays).
  bool readPart(OoxmlPackage* package, const char* name);
  // Reads chart-part XML from memory.
  bool readXml(const char* bytes, size_t size);
  // Called when c:chartSpace starts: the model back to its defaults.
  void beginChart();
  // A deep copy of another read chart: its chart tree and what was read
  // of its title and first series.
  void copyReader(const ChartReaderModel& source) {
    copyChart(source);
    plotChartType = source.plotChartType;
    titleElement = source.titleElement;
    hasFirstSeriesCache = source.hasFirstSeriesCache;
    firstSeriesText = source.firstSeriesText;
    firstSeriesCache = source.firstSeriesCache;
    firstGroupSeries = source.firstGroupSeries;
  }
  // The plot type of the last chart-type element (-1 before one).
  int16_t plotChartType = -1;
  // For a title without text of its own: whether the part has a title, the
  // plain name text and the first cached name of the first series of the
  // first chart type, and that chart type's number of series.
  uint8_t titleElement = 0;
  uint8_t hasFirstSeriesCache = 0;
  std::string firstSeriesText, firstSeriesCache;
  int32_t firstGroupSeries = 0;
};

// Reads a DrawingML colour (srgbClr, schemeClr, sysClr, prstClr with
// lumMod, lumOff, shade and tint) as 0x00RRGGBB.
class ChartColourReader {
 public:
  // Starts a colour element; false for elements that are no colour.
  bool start(const char* local, const char* const* attributes);
  // A modifier child of the colour element (applied in document order).
  void modifier(const char* local, const char* const* attributes);
  bool has() const { return has_; }
  // The colour (0x00RRGGBB) with its modifiers. A scheme colour is the
  // chart host's theme colour when `chart` has a host with a theme, else
  // the standard Office theme's.
  uint32_t rgb(const xlsChartModel* chart = nullptr) const;
  void clear() { has_ = false, scheme_ = -1, count_ = 0; }
  // The colour of a scheme name in the standard Office theme.
  static bool schemeColour(const char* name, uint32_t* rgb);
  // The theme slot of a scheme name (0 lt1/bg1, 1 dk1/tx1, 2 lt2/bg2,
  // 3 dk2/tx2, 4-9 accents, 10 hlink, 11 folHlink); -1 for others.
  static int32_t schemeSlot(const char* name);

 private:
  enum ModKind : uint8_t { kLumMod, kLumOff, kShade, kTint, kSatMod };
  static constexpr int32_t kMaxMods = 8;
  bool has_ = false;
  uint32_t rgb_ = 0;
  int32_t scheme_ = -1;
  struct Mod {
    ModKind kind;
    int32_t value;
  } mods_[kMaxMods] = {};
  int32_t count_ = 0;
};

// The handler of an spPr element: writes its fill and outline into the
// fill and line formats it is given (either may be null).
class ChartShapeProps : public XmlHandler {
 public:
  ChartShapeProps(xlsChartModel* chart, xlsFillFormat* fill, xlsLineFormat* line)
      : chart_(chart), fill_(fill), line_(line) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  bool sawFill() const { return sawFill_; }
  // The outline named its dash or no line at all.
  bool sawLineStyle() const { return sawLineStyle_; }
  // The fragments of binary chart records name their dashes by the binary
  // format's table (a system dash is the short dash there).
  void useBinaryDashes() { binaryDashes_ = true; }

 private:
  bool binaryDashes_ = false;
  void applyColour();
  void applyGradient();
  void applyPattern();
  // The end stops of a gradient fill (0x00RRGGBB, positions in 1/1000 %).
  struct Gradient {
    uint32_t first = 0, last = 0;
    int32_t firstPosition = 0, lastPosition = 0;
    int32_t stops = 0;
    int32_t angle = 0;  // degrees
    bool linear = false;
    // A path gradient: 1 rect, 2 circle or shape; its focus (fillToRect,
    // 1/1000 % of the box from each edge).
    int32_t path = 0;
    int32_t focus[4] = {50000, 50000, 50000, 50000};
  };
  // A pattern fill: its preset's code and the palette indexes of its
  // foreground and background colours (-1 until given).
  struct Pattern {
    int32_t code = 0;
    int32_t fg = -1, bg = -1;
  };
  xlsChartModel* chart_;   // borrowed
  xlsFillFormat* fill_;    // borrowed
  xlsLineFormat* line_;    // borrowed
  ChartColourReader colour_;
  Gradient gradient_;
  Pattern pattern_;
  int32_t stopPosition_ = 0;
  int32_t target_ = 0;     // 1 fill colour, 2 line colour
  bool sawFill_ = false;
  bool sawLineStyle_ = false;
  // The a:ln gave its width; without one the line keeps an automatic
  // weight (the chart style's for series lines).
  bool sawLineWidth_ = false;
};

// The colour of text runs: the a:solidFill of run properties (defRPr, rPr).
// Elements inside run properties carry one of the three bits in their mode;
// the first binding word points at the colour index written.
class ChartRunColour {
 public:
  static constexpr uintptr_t kRun = 0x100, kFill = 0x200, kColour = 0x400;
  static bool owns(uintptr_t mode) { return (mode & (kRun | kFill | kColour)) != 0; }
  // Makes the run properties starting in `frame` (mode `mode`) lead here:
  // their colour into `colorIndex`, their latin typeface into `face` (with
  // `eastAsianFace`, an East Asian typeface given after it replaces it).
  static void enter(XmlCallbackFrame* frame, uintptr_t mode, int32_t* colorIndex, std::string* face = nullptr,
                    bool eastAsianFace = false);
  void start(XmlCallbackFrame* frame, const char* local);
  void end(XmlCallbackFrame* frame, xlsChartModel* chart);

 private:
  ChartColourReader colour_;
};

class XlsxChartHandler : public XmlHandler {
 public:
  explicit XlsxChartHandler(ChartReaderModel* model);
  ~XlsxChartHandler() override;
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // A plot area whose shape properties give no fill: solid and automatic,
  // except under a pie, which stands on the chart area unfilled.
  static void unfilledPlotArea(const xlsChartModel* chart, xlsChart* plot);
  // Hands the subtree of the element starting in `frame` to a new shape
  // properties handler writing `fill` and `line`.
  static void beginShapeProps(XmlCallbackFrame* frame, std::unique_ptr<ChartShapeProps>* slot, xlsChartModel* chart,
                              xlsFillFormat* fill, xlsLineFormat* line);
  // Rich text of titles: texts of a:t runs appended, paragraphs separated
  // by line feeds, the first run's size and weight taken (and with
  // `eastAsianFace` the runs' East Asian typeface as the text's face).
  static bool richStart(XmlCallbackFrame* frame, const char* local, xlsChartText* text, int32_t textMode,
                        bool eastAsianFace = false);
  static void richEnd(XmlCallbackFrame* frame, const char* local, xlsChartText* text);
  // A title's manual layout: its place when given against the chart's edges.
  struct TitleLayout {
    bool hasX = false, hasY = false, xEdge = false, yEdge = false;
    double x = 0, y = 0;
  };
  static void applyTitleLayout(const TitleLayout& layout, xlsChartTitle* title);
  // One element of a title's manualLayout (x, y, xMode, yMode) into the layout.
  static void readTitleLayout(const char* local, const XmlElementInfo* info, TitleLayout* layout);
  // The size and weight of run properties; the rotation of body properties.
  static void runProps(const char* const* attributes, xlsChartText* text);
  static void bodyRotation(const char* const* attributes, int16_t* rotation, uint8_t* autoRotation);

 private:
  ChartReaderModel* model_;  // borrowed
  std::unique_ptr<ChartPlotAreaBuilder> plotArea_;
  std::unique_ptr<ChartShapeProps> shape_;
  ChartRunColour runColour_;
  TitleLayout titleLayout_;
  int32_t legendEntry_ = -1;  // the c:idx of the legend entry being read
  int32_t entryColour_ = -1;  // its text colour (palette index), -1 none
};

// Reads c:plotArea: chart types and groups, axes and their titles.
class ChartPlotAreaBuilder : public XmlHandler {
 public:
  explicit ChartPlotAreaBuilder(ChartReaderModel* model);
  ~ChartPlotAreaBuilder() override;
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // Called when c:plotArea starts: the plot area's default formats.
  void beginPlotArea();

 private:
  void chartTypeStart(XmlCallbackFrame* frame, const char* local);
  void chartTypeChild(XmlCallbackFrame* frame, const char* local);
  void chartTypeEnd();
  void axisChild(XmlCallbackFrame* frame, const char* local);
  void axisEnd();
  xlsChartAxis* axisAtPosition(int32_t position);
  int32_t positionOfId(uint32_t id) const;

  ChartReaderModel* model_;  // borrowed
  xlsChart* plot_;           // borrowed
  ChartRunColour runColour_;
  std::unique_ptr<ChartSeriesBuilder> series_;
  std::unique_ptr<ChartDataLabelsReader> labels_;
  // The labels of the chart group being read (applied to its series).
  std::unique_ptr<xlsChartDataLabel> groupLabel_;
  std::unique_ptr<ChartShapeProps> shape_;
  // The axis ids named by the chart-type elements, in reading order.
  std::vector<uint32_t> axisIds_;
  // The series and axis ids of the chart-type element being read.
  std::vector<xlsChartSeries*> groupSeries_;
  std::vector<uint32_t> groupIds_;
  int32_t groupAxisIds_ = 0;  // the axId elements of the chart-type element so far
  int32_t chartTypeCount_ = 0;
  // The chart-type element's own colour rule: -1 its varyColors decides, 0
  // never by point (stock), 1 always (surface).
  int8_t fixedVary_ = -1;
  xlsChartAxis* axis_ = nullptr;       // borrowed: the axis being read
  xlsChartAxis* crossAxis_ = nullptr;  // borrowed
  int32_t axisKind_ = 0;               // 0 catAx, 1 valAx, 2 serAx, 3 dateAx
  // The scaling of the axis being read, applied at its end.
  struct Scaling {
    bool reversed = false, hasOrientation = false;
    bool hasLog = false;
    double logBase = 10;
    bool hasMin = false, hasMax = false;
    double min = 0, max = 0;
  } scaling_;
  double majorUnit_ = 0, minorUnit_ = 0;
  bool hasMajorUnit_ = false, hasMinorUnit_ = false;
  int32_t displayUnit_ = -1;
  bool unitsLabel_ = false;
  // The text of the axis's display-units label, when it has its own.
  std::string unitsText_;
  bool hasUnitsText_ = false;
  bool unitsStepTaken_[2] = {false, false};  // its first p, its first r
  // The manual place of the axis title being read.
  XlsxChartHandler::TitleLayout titleLayout_;
  // The text properties of the data table being read.
  std::unique_ptr<xlsChartText> tableText_;
};

// Reads one c:ser element into a series: name, categories, values, formats.
class ChartSeriesBuilder : public XmlHandler {
 public:
  explicit ChartSeriesBuilder(ChartReaderModel* model);
  ~ChartSeriesBuilder() override;
  // Binds the builder to the series of the c:ser element starting now;
  // `first` for the first series of the first chart type.
  void begin(xlsChartSeries* series, bool first = false);
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // At the end of c:ser: the formats of single points, read before the
  // series knew its points, go to the points that exist.
  void finish();

 private:
  struct PendingPoint {
    int32_t index = -1;
    std::unique_ptr<xlsChartArea> area;
    int32_t explosion = -1;  // -1: the series'
    uint8_t invertIfNegative = 0;
    std::unique_ptr<xlsChartMarker> marker;  // the point's own
  };
  ChartReaderModel* model_;          // borrowed
  xlsChartSeries* series_ = nullptr;  // borrowed
  std::vector<PendingPoint> pending_;
  std::unique_ptr<ChartShapeProps> shape_;
  int32_t point_ = -1;       // the c:pt being read, -1 for none or ignored
  int32_t pointLimit_ = 0;   // the cache's declared count (bounded)
  bool countSeen_ = false;
  int32_t dataPoint_ = -1;   // the c:dPt being read
  int32_t nameParts_ = 0;    // the cached name's texts read
  bool first_ = false;
  std::unique_ptr<ChartDataLabelsReader> labels_;
  std::string name_;
  // The formats of a marker or a trendline being read (c:spPr below them).
  xlsFillFormat nestedFill_;
  xlsLineFormat nestedLine_;
  bool nestedSeen_ = false;
  // While a point's marker is read into the series' marker: the series'
  // own, put back at its end.
  xlsChartMarker savedMarker_;
  bool pointMarker_ = false;
};
