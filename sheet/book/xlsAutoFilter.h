// The autofilter of a sheet: as the readers find it (the filter area and,
// per filtered column, a binary file's join and top-n settings with up to
// two conditions, AUTOFILTER records, or an XLSX file's shown values or
// custom conditions and its sort state), and, while it runs, its ranges,
// one menu control per header column and the menu record the host reads.
//
//   AUTOFILTER  column (2), flags (2: join 0-1, simple 2-3, top n 4, top 5,
//               percent 6, count 7-15), two conditions of 10 bytes, then the
//               strings of the string conditions (a flag byte, then the
//               characters: 16-bit when bit 0 is set)
//   condition   value type (1), comparison (1), then by type: 2 an RK number
//               (4, then 4 unused), 4 a double (8), 6 a string (4 unused,
//               character count (1), 3 unused), 8 a boolean or error (value,
//               error flag, 6 unused); 0, 12 (all blanks) and 14 (all
//               non-blanks) hold nothing
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/ranges/xlsRange.h"

class xlsSheet;

struct xlsAutoFilterCondition {
  enum : int32_t { kUndefined = 0, kRk = 2, kDouble = 4, kString = 6, kBoolError = 8 };
  int32_t type = kUndefined;
  uint8_t comparison = 0;
  uint32_t rk = 0;
  double number = 0;  // the RK value or the double
  uint8_t length = 0;  // characters of a string condition
  KrString text;
  uint8_t value = 0;
  uint8_t errorFlag = 0;
};

class xlsAutoFilterColumn {
 public:
  // Reads both conditions and their strings from a record body that starts
  // with the column and flag words; false (and no conditions) when a value
  // type is unknown or the record is short.
  bool readConditions(const uint8_t* data, size_t size);

  int32_t column = 0;
  uint16_t flags = 0;
  uint8_t join() const { return static_cast<uint8_t>(flags & 3); }
  bool topN() const { return (flags & 0x10) != 0; }
  uint16_t topCount() const { return static_cast<uint16_t>(flags >> 7); }
  std::vector<xlsAutoFilterCondition> conditions;  // at most two
};

// A filtered column of an XLSX autoFilter: its column (counted from the
// filter range's first column) and either the texts it shows (`filters`)
// or its custom conditions (`customFilters`).
struct xlsxFilterCondition {
  // Operators: 1 equal, 2 notEqual, 3 greaterThan, 4 greaterThanOrEqual,
  // 5 lessThan, 6 lessThanOrEqual.
  int32_t op = 1;
  bool isNumber = false;  // `val` read as a whole number ("10.5" is 10.5)
  double number = 0;
  KrString pattern;       // else a text, with the wildcards * and ?
};

class xlsxFilterColumn {
 public:
  // The most shown values or conditions a column keeps.
  static constexpr size_t kMaxValues = 1048576;
  int32_t colId = 0;
  std::vector<KrString> shown;
  bool showBlank = false;  // `filters blank`
  bool custom = false;     // custom conditions rather than shown values
  bool customAnd = false;  // both conditions must hold
  std::vector<xlsxFilterCondition> conditions;
};

// The sort state an XLSX autoFilter keeps: its range and one condition.
struct xlsxSortState {
  xlsRange range{-1, -1, -1, -1};
  xlsRange conditionRange{-1, -1, -1, -1};
  int32_t descending = 0;
};

class FilterIndexComboControl;
class xlsFrame;
class xlsOverlayWindowList;
struct FilterPopupRecord;

class xlsAutoFilter {
 public:
  xlsAutoFilter();
  ~xlsAutoFilter();
  xlsAutoFilter(const xlsAutoFilter&) = delete;
  xlsAutoFilter& operator=(const xlsAutoFilter&) = delete;

  // The most filtered columns a sheet keeps.
  static constexpr size_t kMaxColumns = 16384;

  // A new state stored in the sheet (the sheet owns it); null without a sheet.
  static xlsAutoFilter* createAutoFilter(xlsSheet* sheet);

  xlsRange range{-1, -1, -1, -1};
  std::vector<xlsRange> ranges{xlsRange(-1, -1, -1, -1)};
  xlsSheet* sheet = nullptr;  // borrowed
  int32_t buttonCount = 0;    // AUTOFILTERINFO
  std::vector<std::unique_ptr<xlsAutoFilterColumn>> columns;

  // An AUTOFILTER record: the column is kept when its conditions read;
  // false when they do not (the filter column is dropped, the sheet stays).
  bool readColumn(const uint8_t* data, size_t size);

  // What an XLSX file states: its filter columns and sort state.
  std::vector<std::unique_ptr<xlsxFilterColumn>> xlsxColumns;
  xlsxSortState sortState;
  // The conditions read with the file (binary or XLSX) are gone: the
  // filter was switched off or rebuilt over another range.
  void dropImportedConditions();
  bool hasImportedConditions() const { return !columns.empty() || !xlsxColumns.empty(); }

  // The running filter (sheet/filter/xlsAutoFilterControls.cpp): the
  // filter range with its header row and data rows, the range it was last
  // asked for, one combo per header column and the menu record the host
  // reads.
  xlsRange filterRange{-1, -1, -1, -1};
  xlsRange headerRange{-1, -1, -1, -1};
  xlsRange dataRange{-1, -1, -1, -1};
  xlsRange requestedRange{-1, -1, -1, -1};
  std::vector<std::unique_ptr<FilterIndexComboControl>> combos;
  std::unique_ptr<FilterPopupRecord> popup;
  // The overlay windows over the sheet's grid: the combos while it runs.
  std::unique_ptr<xlsOverlayWindowList> overlays;
  bool isRunning() const { return !combos.empty(); }
  bool adopted = false;  // the range read with the file was taken up
  bool filterMode = false;  // the file says rows of the sheet are filtered out

  // Switches the filter on over the range detected from the selection
  // (anchor and end cell; the range already set when there is one): the
  // menus are built, with the column's values when `withValues`. False
  // (all ranges -1, no menus) when no range is found.
  bool turnOn(xlsFrame* frame, const xlsRange& selection, bool withValues);
  // Menus gone, every data row shown, the ranges -1 and the conditions
  // read with the file forgotten.
  void turnOff();
  // The controls go without touching the rows (the sheet is released).
  void resetControls();
  // The range read with the file becomes the filter range when no filter
  // runs; then the filter is switched on without values and the
  // conditions read with the file hide the rows they reject. True when
  // the filter runs afterwards.
  void adoptImportedRange();
  bool restore(xlsFrame* frame);
  // Switched off when `range` holds the whole header row: true then.
  bool turnOffIfHeaderInside(xlsFrame* frame, const xlsRange& range);
  // The menus built again, with values, over the range last asked for (the
  // block around it when that is one cell); nothing is sent. False (all
  // ranges -1, no menus) when no range is found.
  bool rebuild(xlsFrame* frame);
  // After rows or columns were inserted or deleted, or cells cleared: off
  // when the selection's current range holds the header row, else off and
  // built again over the range last asked for.
  void refresh(xlsFrame* frame);
  // A range was cleared (kinds as the frame's clear modes): formats (1) or
  // contents (2) switch the filter off when the range holds the header
  // row; everything (3, 4) refreshes a running filter.
  void onRangeCleared(xlsFrame* frame, int32_t kind, const xlsRange& range);
  // A sheet copied from `source`: the copy's filter runs over the range the
  // source's was asked for.
  static void rebuildFromSheet(xlsFrame* frame, const xlsAutoFilter* source, xlsSheet* target);
  // Hides the data rows the conditions read with the file reject and shows
  // the others; the number of rows hidden.
  int32_t applyImported();
  // The menu of list `index` built again with the column's current values,
  // the marks of the values that stay kept (a menu opened by the host).
  bool openMenu(xlsFrame* frame, int32_t index);
  // The command of the item named `utf8` (a command item when `fixed`) of
  // list `index`: 1 when it ran, 0 when the list has no such item or it
  // did nothing.
  int32_t runCommand(xlsFrame* frame, int32_t index, bool fixed, const char* utf8, bool* wasSort);
  // Every row of the range hidden or shown.
  void showRows(const xlsRange& range, bool hidden);
  // What the host is told, through the notice the viewer installs: 0 the
  // menus were built or torn down, 1 a column's menu was built for opening
  // (the record's openColumn set), 2 a filter button's rectangle changed,
  // 3 the ranges changed (after switching on, also when that failed, and
  // off). The host reads the record and the ranges through its queries.
  enum : int32_t { kResultMenus = 0, kResultMenuOpened = 1, kResultButtons = 2, kResultRanges = 3 };
  using ResultNotice = void (*)(int32_t code, const xlsAutoFilter* filter);
  static void setResultNotice(ResultNotice notice);
  void sendResult(int32_t code) const;
  // The ranges as code 3 reports them: filter, header, data and requested
  // range, each as first column, last column, first row, last row.
  void rangeMessage(int32_t out[16]) const;

  // The display text of a cell as UTF-8 (a missing cell shows "").
  static std::string cellText(xlsSheet* sheet, int32_t row, int32_t col);

 private:
  bool detectRange(int32_t mode, const xlsRange& selection);
  void build(bool withValues);
  void buildFixed(FilterIndexComboControl* combo, int32_t index);
  void buildValues(FilterIndexComboControl* combo, int32_t index);
  void finalizeCombos();
};
