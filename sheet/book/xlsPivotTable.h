// Pivot tables of a sheet as they are shown: the definitions the reader
// gives (location, header rows, row-label columns, row and column items,
// style name), a display record per pivot table of a loaded sheet, the
// built-in pivot styles, and the look a style gives each cell of the table.
//
// A pivot table's cells hold ordinary values; its style is painted, element
// by element through format builders, into a display layer that the painter
// lays over the cells (the cells' own formats stay as read). Style
// elements, by number: 0 the whole table, 1 and 2 page-field labels and
// values, 3 and 4 column stripes, 5 and 6 row stripes, 7 the row-label
// columns, 8 the header rows, 9 the header corner, 10-12 subtotal columns,
// 14-16 subtotal rows, 17-19 row subheadings and 20-22 column subheadings
// of levels 0-2, 23 the grand-total row, 24 the grand-total column. Later
// elements lie over earlier ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/ranges/xlsRange.h"

class xlsSheet;

// A row or column item of a pivot table.
struct xlsPivotItem {
  enum : int32_t { kSubtotal = 1, kBlank = 2, kData = 6, kGrandTotal = 15 };
  int32_t type = kData;
  int32_t depth = 0;  // the field level the item starts at
  // As the file states it: the item type by name (15 when unnamed or
  // unknown, see xlsPivotItemTypeOf), the data field it shows ("i", -1),
  // the last x index ("v" of the last x child) and the count of x children.
  int32_t fileType = 15;
  int32_t dataFieldIndex = -1;
  int32_t lastIndex = 0;
  int32_t indexCount = 0;
};

// The item type of a pivot item or item line by name: "default" 0, "avg" 1,
// "blank" 2, "count" 3, "countA" 4, "data" 5, "grand" 6, "max" 7, "min" 8,
// "product" 9, "stdDev" 10, "stdDevP" 11, "sum" 12, "var" 13, "varP" 14;
// `unknown` for any other name.
int32_t xlsPivotItemTypeOf(const char* name, int32_t unknown);

struct xlsPivotTableDef {
  std::string name;
  std::string styleName;
  xlsRange location{0, 0, 0, 0};
  int32_t firstHeaderRow = 0;  // offsets inside the location
  int32_t firstDataRow = 0;
  int32_t firstDataCol = 0;
  int32_t pageFields = 0;
  bool showRowHeaders = true, showColHeaders = true, showRowStripes = false, showColStripes = false;
  bool showLastColumn = false;
  int32_t rowPageCount = 0, colPageCount = 0;
  std::string dataCaption;
  // The file's versions (255 when not given) and option bytes (0 when not
  // given); nothing the table shows depends on them.
  uint8_t updatedVersion = 255, minRefreshableVersion = 255, createdVersion = 255;
  struct Options {
    uint8_t compactData = 0, gridDropZones = 0, compact = 0, dataOnRows = 0, applyNumberFormats = 0,
            applyAlignmentFormats = 0, applyBorderFormats = 0, applyFontFormats = 0, applyPatternFormats = 0,
            applyWidthHeightFormats = 0, showCalcMbrs = 0, useAutoFormatting = 0, itemPrintTitles = 0, indent = 0,
            outline = 0, outlineData = 0, multipleFieldFilters = 0;
  } options;
  std::vector<xlsPivotItem> rowItems, colItems;
  // The pivot cache the table shows (the workbook's cache id), -1 none.
  int32_t cacheId = -1;
  // One per field of the cache: the axis it lies on and whether it is summed.
  enum Axis : int32_t { kNoAxis = 0, kRowAxis = 1, kColumnAxis = 2, kPageAxis = 3, kValuesAxis = 4 };
  // An item of a pivot field: its flags, name, type (0 for an unknown
  // name) and the index of the cache field's shared item it shows.
  struct FieldItem {
    uint8_t c = 0, d = 0, e = 0, f = 0, h = 0, m = 0, s = 0, sd = 0;
    std::string name;
    int32_t type = 15;
    int32_t x = 0;
  };
  struct Field {
    int32_t axis = kNoAxis;
    bool dataField = false;
    int32_t items = 0;  // the field's item elements
    std::string axisName;  // "axis" as written
    // 0 manual, 1 ascending, 2 ascendingAlpha, 3 ascendingNatural,
    // 4 descending, 5 descendingAlpha, 6 descendingNatural.
    int32_t sortType = 0;
    uint8_t compact = 1, outline = 1, subtotalTop = 0, showAll = 0, includeNewItemsInFilter = 0;
    std::vector<FieldItem> itemList;
  };
  std::vector<Field> fields;
  // The fields on rows, columns and pages, in order, by field index
  // (kValuesField: the data values as one field).
  static constexpr int32_t kValuesField = -2;
  std::vector<int32_t> rowFields, colFields, pageFieldIndexes;
  // The page fields as written (fld, hier and item -1 when not given).
  struct PageField {
    int32_t field = -1, hierarchy = -1, item = -1;
    std::string caption, name;
  };
  std::vector<PageField> pageFieldList;
  // How a data field sums its values.
  enum Function : int32_t {
    kSum = 0, kCount, kAverage, kMax, kMin, kProduct, kCountNums, kStdDev, kStdDevP, kVar, kVarP
  };
  struct DataField {
    std::string name;
    int32_t field = -1;  // -1: an index outside the fields
    int32_t function = kSum;
    int32_t baseField = -1, baseItem = -1, numFmtId = -1;
  };
  std::vector<DataField> dataFields;
};

// One element of a style: its format description.
struct PivotStyleElement {
  // The six borders, in the order of the description: bottom, right, inner
  // horizontal, left, top, inner vertical.
  enum Border : int32_t {
    kBottom = 0,
    kRight = 1,
    kInnerH = 2,
    kLeft = 3,
    kTop = 4,
    kInnerV = 5,
    kBorders = 6
  };
  // The font code that means the automatic text colour.
  static constexpr int32_t kAutomaticFont = 17;
  // Fill patterns: none, solid in the fill colour, the 50 % pattern of it on white.
  enum Fill : int32_t { kNoFill = 0, kSolidFill = 1, kHalfFill = 2 };

  int32_t index = 0;
  struct Line {
    bool set = false;
    uint32_t colour = 0;    // 0x00RRGGBB
    int32_t lineStyle = 0;  // 0..13 (13 the thin line)
  } borders[kBorders];
  bool fontColourSet = false;
  uint32_t fontColour = 0;  // 0x00RRGGBB
  int32_t fontCode = 0;     // kAutomaticFont: the automatic colour
  bool boldSet = false;
  int32_t weight = 400;  // 700 and above: bold
  bool fillSet = false;
  int32_t fillPattern = kNoFill;
  uint32_t fill = 0;  // 0x00RRGGBB
  bool furtherSet = false;
  int32_t further = 0;  // the font's extra word
  int32_t areaWidth = 1;
  int32_t stripeSize = 1;
  bool isAutomaticColour() const { return fontCode == kAutomaticFont; }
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
  int32_t fillPattern = 0;
  bool fontColourSet = false;
  uint32_t fontColour = 0;
  bool bold = false;
  bool furtherSet = false;
  int32_t further = 0;
  bool lineSet[4] = {false, false, false, false};  // top, bottom, left, right
  uint32_t line[4] = {0, 0, 0, 0};
  uint8_t lineStyle[4] = {0, 0, 0, 0};  // cell border styles
};

struct PivotDisplayRecord {
  xlsRange location{0, 0, 0, 0};
  std::string styleName;
  // Display switches; the third turns the column stripes on, the ninth the row stripes.
  uint8_t switches[10] = {1, 1, 0, 1, 1, 1, 1, 1, 0, 1};
  const xlsPivotTableDef* definition = nullptr;  // borrowed from the sheet's list
};

// The pivot tables of a sheet (owned by the sheet). Their styles are
// painted into a display layer of their own when the sheet is loaded: the
// cells' stored formats stay as read, so a save writes them unchanged.
class xlsPivotTables {
 public:
  static constexpr size_t kMaxTables = 4096;
  static constexpr size_t kMaxItems = 1 << 20;
  // Cells the display layer of a sheet holds at most; a table larger than
  // that is shown in the cells' own formats.
  static constexpr size_t kMaxLayerCells = 1 << 20;
  // Takes the definition; false when the sheet holds the most tables.
  bool add(std::unique_ptr<xlsPivotTableDef> definition);
  size_t count() const { return definitions_.size(); }
  const xlsPivotTableDef* at(size_t i) const { return i < definitions_.size() ? definitions_[i].get() : nullptr; }
  // The display records (made when the sheet is loaded, dropped when it is unloaded).
  std::vector<std::unique_ptr<PivotDisplayRecord>>& records() { return records_; }
  const std::vector<std::unique_ptr<PivotDisplayRecord>>& records() const { return records_; }
  // The display layer: the look painted for a cell (null when none); the
  // entry of a cell, made when missing (null when the layer is full).
  const PivotCellLook* layerAt(int32_t row, int32_t col) const;
  PivotCellLook* layerEntry(int32_t row, int32_t col);
  PivotCellLook* findLayerEntry(int32_t row, int32_t col);
  size_t layerSize() const { return layer_.size(); }
  void clearLayer() { layer_.clear(); }

 private:
  static uint64_t key(int32_t row, int32_t col) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(col);
  }
  std::unordered_map<uint64_t, PivotCellLook> layer_;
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
  // Raised by the frame: before a sheet delete (also one then refused),
  // and after a protection switch on a sheet that notifies its pivots.
  uint8_t sheetDeleted = 0;
  uint8_t protectionChanged = 0;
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
  // The sink every state made by init starts with (the host's poster,
  // installed once at start-up; empty: the host is not told).
  static void setDefaultNotify(std::function<void(const PivotSheetNotice&)> notify);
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
  // The style of that name, else the document's default style (when the
  // table has it), else the engine's default.
  static const PivotStyle* findStyle(const std::string& name, const std::string& documentDefault = std::string());
  // A display record per pivot table of the sheet, each painted in its
  // style; answers their count. The host is told (notice code 4) when a
  // sink is installed.
  static int32_t onSheetLoad(xlsSheet* sheet);
  // Paints one record's style into the sheet's display layer.
  static void paintStyle(xlsSheet* sheet, const PivotDisplayRecord& record);
  // Drops the sheet's records. A record left afterwards is a broken
  // invariant: it is traced once and dropped, the host goes on.
  static void onSheetUnload(xlsSheet* sheet);
  // The look the sheet's pivot tables give a cell; false outside them.
  static bool lookAt(const xlsSheet* sheet, int32_t row, int32_t col, PivotCellLook* out);
};
