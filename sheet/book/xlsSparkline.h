// A sparkline: a small line, column or win/loss chart drawn inside one cell
// from the values of a data range. The sheet keeps them in its sparkline
// list; the painter gives each the pixel rectangle of its cell (see
// xlsPainter::paintSparklines) and lets it draw itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "sheet/ranges/xlsRange.h"

class xlsGraphics;
class xlsSheet;

class xlsSparkline {
 public:
  enum Type : int32_t { kLine = 0, kColumn = 1, kWinLoss = 2 };
  enum Empty : int32_t { kSpan = 0, kGap = 1, kZero = 2 };
  enum Axis : int32_t { kIndividual = 0, kGroup = 1, kCustom = 2 };
  // Point flags of the collected values.
  enum Flag : uint8_t { kEmptyPoint = 1, kFirst = 2, kLast = 4, kHigh = 8, kLow = 16, kNegative = 32 };
  // Colour slots, in the order the file and the host give them.
  enum Colour { kSeries = 0, kNegativeColour, kAxisColour, kMarkers, kFirstColour, kLastColour, kHighColour, kLowColour };
  // Points collected beyond this many pixel columns are reduced to one per column.
  static constexpr int32_t kMaxColumns = 16384;

  explicit xlsSparkline(xlsSheet* sheet = nullptr) : sheet_(sheet) {}
  virtual ~xlsSparkline() = default;

  xlsSheet* getSheet() const { return sheet_; }
  // A copy with every setting, for `sheet` (a copy of the sheet).
  std::unique_ptr<xlsSparkline> cloneFor(xlsSheet* sheet) const;
  // Stores the data range text ("Sheet1!A2:D2", "'My data'!$A$1:$A$9",
  // "A1:A9" for the sparkline's own sheet). False when the text names no
  // area (a single cell, a part that does not parse): the sparkline then
  // has no points.
  bool setDataRange(const std::string& text);
  // Location and data range, and the default colours in the workbook's
  // palette. False when either text does not name a cell or an area.
  bool setUp(const std::string& dataRangeText, const std::string& locationText);
  // The location's cell (0-based), -1 when the text names none.
  int32_t getRow() const;
  int32_t getColumn() const;
  // The data range as parsed: its sheet name as written ("" = the
  // sparkline's own sheet) and its cells; false without one.
  bool dataArea(std::string* sheetName, xlsRange* area) const;
  void markDirty() { valuesDirty = layoutDirty = 1; }
  void setRect(const KrRect& r) { rect = r; }

  // One collected point: its value and flags.
  struct Point {
    double value = 0;
    uint8_t flags = 0;
  };
  // The points drawn across `columns` pixel columns (more points than
  // columns are reduced to the last value met in each column), with the
  // axis extremes; false when nothing is to be drawn.
  bool collect(int32_t columns, std::vector<Point>* points, double* maximum, double* minimum);

  // Draws into `rect` (pixels from the drawing context's origin); false
  // when nothing was drawn.
  virtual bool draw(xlsGraphics* graphics, const KrRect& rect);

  // Moves the location and the data range for rows or columns inserted
  // (count > 0) or deleted (count < 0) at `at` among the lines from
  // `first` to `last` across (columns for rows moved, rows for columns).
  // `onSheet`: the sheet the lines belong to is the sparkline's; `named`:
  // its name, for data ranges on other sheets. Answers false when the
  // sparkline's own cell was deleted.
  bool shift(bool rows, int32_t at, int32_t count, int32_t first, int32_t last, bool onSheet, const std::string& named);

  // The cell it lies in, as reference text ("B5").
  std::string location;
  // The data range as written.
  std::string dataRange;
  KrRect rect;
  double manualMax = 0, manualMin = 0;
  double lineWeight = 0.75;  // points
  int32_t type = kLine;
  int32_t displayEmptyCellsAs = kZero;
  uint8_t markers = 0, high = 0, low = 0, first = 0, last = 0, negative = 0, displayXAxis = 0, displayHidden = 0;
  int32_t minAxisType = kIndividual, maxAxisType = kIndividual;
  uint8_t rightToLeft = 0;
  int32_t colours[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t dateAxis = 0, manualMaxSet = 0, manualMinSet = 0;
  uint8_t valuesDirty = 1, layoutDirty = 1;

 private:
  xlsSheet* sheet_;  // borrowed
  // The parsed data range (valid when hasArea_).
  bool hasArea_ = false;
  std::string areaSheet_;
  xlsRange area_;
};

// The sparklines of one sheet, in the order they were added (owned).
class xlsSparklineList {
 public:
  using Items = std::vector<std::unique_ptr<xlsSparkline>>;
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  Items::iterator begin() { return items_.begin(); }
  Items::iterator end() { return items_.end(); }
  Items::const_iterator begin() const { return items_.begin(); }
  Items::const_iterator end() const { return items_.end(); }
  xlsSparkline* at(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
  void push_back(std::unique_ptr<xlsSparkline> s) { add(std::move(s)); }
  // Sparklines a sheet keeps at most; past it add refuses.
  static constexpr size_t kMaxSparklines = 1u << 20;
  xlsSparkline* add(std::unique_ptr<xlsSparkline> s);
  // Removes and deletes it; false when it is not in the list.
  bool remove(const xlsSparkline* s);
  // Removes and deletes the first sparkline located at the cell.
  bool removeAt(int32_t row, int32_t col);
  // Removes and deletes every sparkline located in the range: how many.
  int32_t removeIn(const xlsRange& range);
  xlsSparkline* find(int32_t row, int32_t col) const;
  void markAllDirty();
  void clear() { items_.clear(); }
  // This list becomes a copy of `source`, its sparklines belonging to `sheet`.
  void copyFrom(const xlsSparklineList& source, xlsSheet* sheet);
  // Rows (rows) or columns inserted (count > 0) or deleted (count < 0) at
  // `at` over the lines first..last across, on the sheet named `named`
  // (onSheet: the list's own sheet).
  void onRowsColumnsChanged(bool rows, int32_t at, int32_t count, int32_t first, int32_t last, bool onSheet,
                            const std::string& named);

 private:
  Items items_;
};
