// The chart records of a binary workbook read into the chart model. A chart
// substream is a flat run of records in which Begin and End mark nesting;
// the reader keeps a few "current" objects (axis, series, text, format
// targets, frame owner) that records set and later records use, and End
// lets go of them. Records it does not know are passed over whole.
//
// Every field is read within its record: a short record gives zeros for
// what is missing. The records end at the substream's EOF, at a record whose
// header or length cannot be read, or past the nesting bound; what was read
// by then stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/model/xlsChartModel.h"

struct xlsChartStream;
class xlsChartSeries;
class xlsChartDataLabel;

// Reads a DrawingML shape-properties fragment of a chart record (an a:spPr
// element) with the chart-part reader's shape properties: its line into
// `line` and its fill into `fill` (either may be null); `sawFill` tells
// whether the fragment gave the shape a fill, `sawLineStyle` whether it
// named the outline's dash or no outline. 1 when parsed (whatever the
// XML held; what came before a fault stays), 0 when nothing was done (no
// bytes, no memory).
int32_t ParseDrawingMlLineProps(xlsChartModel* chart, const uint8_t* bytes, int32_t length, xlsFillFormat* fill,
                                xlsLineFormat* line, bool* sawFill, bool* sawLineStyle = nullptr);

class xlsChartReader {
 public:
  // Begin blocks nest at most this deep; a deeper one ends the chart.
  static constexpr int32_t kMaxDepth = 64;

  // `chart` (borrowed) receives the records of `stream` (borrowed). The
  // chart area takes the chart's Frame when `chartAreaFrame` is set (chart
  // sheets) or the records are BIFF8.
  xlsChartReader(xlsChartModel* chart, const xlsChartStream* stream, bool chartAreaFrame);
  ~xlsChartReader();

  // Reads the records; false when they ended before the EOF (cut short,
  // unreadable or nested too deep).
  bool read();
  int32_t recordsRead() const { return records_; }

 private:
  struct Binding;
  class Record;
  enum Scope { kNoScope = 0, kSeriesScope, kPointScope, kGroupScope };

  void dispatch(uint16_t id, Record& r);
  void endBlock();
  void setChartType(int16_t type);
  void readSeries(Record& r);
  void readDataFormat(Record& r);
  void readLineFormat(Record& r);
  void readAreaFormat(Record& r);
  void readMarkerFormat(Record& r);
  void readText(Record& r);
  void readObjectLink(Record& r);
  void readValueRange(Record& r);
  void readLegend(Record& r);
  void readLegendLayout(Record& r);
  void readLegendException(Record& r);
  void readCrtMlFrt(Record& r);
  // A fill given as OfficeArt properties: solids and gradients.
  void readGelFrame(Record& r);
  void readReference(Record& r);
  void readCachedValue(uint16_t id, Record& r);
  void readShapeProps(Record& r);
  void readLayout(Record& r);
  std::string readString(Record& r, bool wide);
  int32_t colourIndex(uint32_t rgb, int32_t icv, bool haveIcv, int32_t fallback) const;
  void applyFontIndex(int32_t font);
  void clearTargets();
  // Gives the point of the point scope its own area when it has none yet
  // and makes its line and fill the targets.
  void takePointArea();
  // Counts `visits` (0: one per series) against the work bound of records
  // that reach many series or points; false past it.
  bool spendGroupWork(size_t visits = 0);
  void finish();
  void readAttachedLabel(Record& r);
  void readTrendline(Record& r, xlsChartTrendline* t);
  // The record's kind (1..4), 0 when unknown.
  int32_t readErrorBars(Record& r, xlsChartErrorBars* e);
  void attachAuxiliarySeries();
  Binding* entryForColumn(int32_t col);

  xlsChartModel* chart_;           // borrowed
  xlsChart* plot_;                 // borrowed: the chart's plot
  const xlsChartStream* stream_;   // borrowed
  bool biff8_;
  bool chartAreaFrame_;
  int32_t records_ = 0;
  int16_t firstChartType_ = -1;
  bool skipMode_ = false;
  int32_t depth_ = 0;
  size_t referenceIndex_ = 0;
  size_t formatIndex_ = 0;

  std::vector<std::unique_ptr<Binding>> bindings_;
  // The series that cached values name by entry: those that are no trendlines.
  std::vector<Binding*> entries_;
  bool entriesDirty_ = true;
  size_t groupWork_ = 0;
  Binding* series_ = nullptr;       // the current series
  xlsChartAxis* axis_ = nullptr;    // the current axis
  xlsChartText* text_ = nullptr;    // the current text
  std::unique_ptr<xlsChartText> scratch_;  // the text being read before its object is known
  xlsLineFormat* line_ = nullptr;   // format targets
  xlsFillFormat* fill_ = nullptr;
  xlsChartMarker* marker_ = nullptr;
  std::unique_ptr<xlsLineFormat> groupLine_;  // the chart group's own formats
  std::unique_ptr<xlsFillFormat> groupFill_;
  std::unique_ptr<xlsChartMarker> groupMarker_;
  xlsChartArea* frameOwner_ = nullptr;
  xlsChartDataPoint* point_ = nullptr;  // the point of the point scope
  xlsChartDataPoint* pendingArea_ = nullptr;  // a point whose area the next format record makes
  xlsChartSeries* pendingAreaSeries_ = nullptr;
  xlsChartDataPoint* formatPoint_ = nullptr;  // the same, kept for the whole format block
  xlsChartDataLabel* linkedLabel_ = nullptr;  // the label the current text block is linked to
  xlsChartTitle* unitsLabel_ = nullptr;        // the display-unit label while its text block is open
  int32_t axisDepth_ = -1;                     // the block depth of the current axis record
  Scope scope_ = kNoScope;
  int32_t axisGroup_ = 0;
  int32_t chartGroup_ = 0;
  bool legend_ = false;
  bool legendLayout_ = false;
  bool defaultTextTarget_ = false;
  bool positionPlot_ = false;
  bool positionLegend_ = false;  // the next position record places the legend
  bool textOpened_ = false;
  bool seriesAttached_ = false;
  bool defaultTextPending_ = true;
  bool dataTableMode_ = false;
  bool titleDeleted_ = false;
  std::string pendingText_;
  bool havePendingText_ = false;
  int16_t textPlacement_ = 0;  // the label placement of the last Text record
  uint16_t textItems_ = 0;     // the label items and deleted flag of the last Text record
  // DropBar records met in the current chart group (up bars, then down).
  int32_t dropBars_ = 0;
  int8_t leaderLines_ = -1;    // the pie group's leader lines (-1: not said)
  int32_t cachedKind_ = 0;
  // The chart-group type codes by chart-group number.
  std::vector<std::pair<int32_t, int16_t>> groupTypes_;
};
