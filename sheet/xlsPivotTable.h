// Pivot tables of a sheet as they are shown: the definitions the reader
// gives (location, header rows, row-label columns, row and column items,
// style name), a display record per pivot table of a loaded sheet, the
// built-in pivot styles, and the look a style gives each cell of the table.
//
// A pivot table's cells hold ordinary values; its style is laid over them
// when the sheet is painted (the cells' own formats stay as read). Style
// elements, by number: 0 the whole table, 1 and 2 page-field labels and
// values, 3 and 4 column stripes, 5 and 6 row stripes, 7 the row-label
// columns, 8 the header rows, 9 the header corner, 10-12 subtotal columns,
// 14-16 subtotal rows, 17-19 row subheadings and 20-22 column subheadings
// of levels 0-2, 23 the grand-total row, 24 the grand-total column. Later
// elements lie over earlier ones.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "sheet/xlsRange.h"

class xlsSheet;

// A row or column item of a pivot table.
struct xlsPivotItem {
  enum : int32_t { kSubtotal = 1, kBlank = 2, kData = 6, kGrandTotal = 15 };
  int32_t type = kData;
  int32_t depth = 0;  // the field level the item starts at
};

struct xlsPivotTableDef {
  std::string name;
  std::string styleName;
  xlsRange location{0, 0, 0, 0};
  int32_t firstHeaderRow = 0;  // offsets inside the location
  int32_t firstDataRow = 0;
  int32_t firstDataCol = 0;
  int32_t pageFields = 0;
  bool showRowHeaders = true, showColHeaders = true, showRowStripes = false, showColStripes = false;
  std::vector<xlsPivotItem> rowItems, colItems;
};

// One element of a style: a fill, a text colour and weight, border lines.
struct PivotStyleElement {
  int32_t index = 0;
  bool fillSet = false;
  uint32_t fill = 0;  // 0x00RRGGBB
  bool fontColourSet = false;
  uint32_t fontColour = 0;
  bool boldSet = false;
  bool bold = false;
  // Top, bottom, left, right lines (0x00RRGGBB; set flags).
  bool lineSet[4] = {false, false, false, false};
  uint32_t line[4] = {0, 0, 0, 0};
  int32_t stripeSize = 1;
};

struct PivotStyle {
  static constexpr int32_t kElements = 26;
  std::string name;
  uint8_t enabled[kElements] = {};
  std::vector<PivotStyleElement> elements;
  const PivotStyleElement* element(int32_t i) const;
};

// What the style of the pivot tables covering a cell gives it.
struct PivotCellLook {
  bool fillSet = false;
  uint32_t fill = 0;  // painter colours (0x00BBGGRR)
  bool fontColourSet = false;
  uint32_t fontColour = 0;
  bool bold = false;
  bool lineSet[4] = {false, false, false, false};  // top, bottom, left, right
  uint32_t line[4] = {0, 0, 0, 0};
};

struct PivotDisplayRecord {
  xlsRange location{0, 0, 0, 0};
  std::string styleName;
  // Display switches; the third turns the column stripes on, the ninth the row stripes.
  uint8_t switches[10] = {1, 1, 0, 1, 1, 1, 1, 1, 0, 1};
  const xlsPivotTableDef* definition = nullptr;  // borrowed from the sheet's list
};

// The pivot tables of a sheet (owned by the sheet).
class xlsPivotTables {
 public:
  static constexpr size_t kMaxTables = 4096;
  static constexpr size_t kMaxItems = 1 << 20;
  // Takes the definition; false when the sheet holds the most tables.
  bool add(std::unique_ptr<xlsPivotTableDef> definition);
  size_t count() const { return definitions_.size(); }
  const xlsPivotTableDef* at(size_t i) const { return i < definitions_.size() ? definitions_[i].get() : nullptr; }
  // The display records (made when the sheet is loaded, dropped when it is unloaded).
  std::vector<std::unique_ptr<PivotDisplayRecord>>& records() { return records_; }
  const std::vector<std::unique_ptr<PivotDisplayRecord>>& records() const { return records_; }

 private:
  std::vector<std::unique_ptr<xlsPivotTableDef>> definitions_;
  std::vector<std::unique_ptr<PivotDisplayRecord>> records_;
};

class xlsBook;

// What the host is told when a sheet's pivot tables have been laid out
// (notice code 4): the sheet, its index, and whether it has any.
struct PivotSheetNotice {
  static constexpr int32_t kCode = 4;
  const xlsSheet* sheet = nullptr;
  int32_t sheetIndex = -1;
  int32_t records = 0;
  bool hasPivotTables() const { return records > 0; }
};

// The processor's state of one open document, made by init and deleted by
// destroy: six flag bytes (reset when a document is opened or imported),
// the first word the import reset consults, pairs of strings, and the sink
// that carries notices to the host.
struct PivotProcessorState {
  uint32_t firstWord = 0;
  uint8_t flags[6] = {};
  std::vector<std::pair<std::string, std::string>> stringPairs;
  std::function<void(const PivotSheetNotice&)> notify;
};

class shPivotTableEventProcessor {
 public:
  // Sets the processor up for a document (the built-in styles are made);
  // answers the state, owned by the processor until destroy. A second
  // init keeps the state it has.
  static PivotProcessorState* init();
  // Deletes the state (its string pairs and its sink); the built-in styles
  // stay for the process.
  static void destroy();
  // The state while the processor is set up, else null.
  static PivotProcessorState* state();
  // A document is opened: the six flags are cleared and the second set.
  static void resetOnOpen();
  // A workbook is imported: the flags are cleared, the second set only
  // when the state's first word is 0.
  static void resetOnImport();
  // Every sheet of the workbook unloads its records.
  static void onBookUnload(xlsBook* book);

  // The style a pivot table gets when its own is not in the table.
  static constexpr const char* kDefaultStyle = "PivotStyleLight16";
  // The built-in styles, made once.
  static const std::vector<std::unique_ptr<PivotStyle>>& styleTable();
  // The style of that name, else the default style.
  static const PivotStyle* findStyle(const std::string& name);
  // A display record per pivot table of the sheet; answers their count.
  // The host is told (notice code 4) when a sink is installed.
  static int32_t onSheetLoad(xlsSheet* sheet);
  // Drops the sheet's records. A record left afterwards is a broken
  // invariant: it is traced once and dropped, the host goes on.
  static void onSheetUnload(xlsSheet* sheet);
  // The look the sheet's pivot tables give a cell; false outside them.
  static bool lookAt(const xlsSheet* sheet, int32_t row, int32_t col, PivotCellLook* out);
};
