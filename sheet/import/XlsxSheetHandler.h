// XlsxSheetHandler: reads one worksheet part into its sheet: rows and their
// heights, cells with their values and cell formats, column records and
// merged ranges. The binding's second word is the container the element lies
// in (12 cols, 13 sheetData, 18 mergeCells), the first the place inside a
// row or cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/import/XlsColumnUnits.h"
#include "xml_parser/XmlReader.h"

class xlsxBook;
class xlsxSheet;
class xlsCellRecord;
class XlsxTreeBuilder;

class XlsxSheetHandler : public XmlHandler {
 public:
  XlsxSheetHandler(xlsxBook* book, xlsxSheet* sheet);
  ~XlsxSheetHandler() override;
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // Completes the sheet after its part was read (merged-cell lookup, the
  // drawing objects and comments of the parts read after it).
  void finish();
  // True when the sheet's text passed the budget: the read was given up.
  bool overBudget() const { return overBudget_; }
  // Text a sheet may hold, in UTF-16 units (shared strings are copied into
  // each cell, so a few large items named by many cells multiply).
  static constexpr int64_t kMaxSheetTextUnits = 64 * 1024 * 1024;

 private:
  void startRow(XmlCallbackFrame* f, const char* const* a);
  void startCell(XmlCallbackFrame* f, const char* const* a);
  void endCell();
  // The cell's value from what was read of it.
  void storeValue(xlsCellRecord* cell);
  // The cell's formula element read: the cell (with its saved value)
  // becomes a formula cell; the cell as it stands afterwards.
  xlsCellRecord* storeFormula(xlsCellRecord* cell);
  void readColumn(const char* const* a);
  void readMergeCell(const char* const* a);
  // A child of autoFilter: filterColumn, filters, filter, customFilters,
  // customFilter, sortState, sortCondition.
  void readAutoFilterChild(const char* local, const char* const* a);
  void readSheetFormat(const char* const* a);
  void readSheetView(const char* const* a);
  void readPageSetup(const char* const* a);
  void readPrintOptions(const char* const* a);
  void readPageBreak(const char* const* a, bool rows);
  void readPageMargins(const char* const* a);
  void readPane(const char* const* a);
  // The settings of XlsxSheetSettings.cpp: the selection of the active
  // pane, the tab colour, protection, the odd-page header and footer.
  void readSelection(const char* const* a);
  void readTabColour(const char* const* a);
  void readProtection(const char* const* a);
  void readHeaderFooterText(bool header, const char* text, int32_t length);

  void finishDrawings();
  // A chart sheet's chart over its page's printed area.
  void placeChartSheetChart();
  // Reads the gathered conditionalFormatting element into the main set.
  void flushCondFormat();
  void finishCondFormats();
  void finishLinks();

  xlsxBook* book_;    // borrowed
  const XlsColumnUnits& columnUnits_;  // the workbook's character width
  xlsxSheet* sheet_;  // borrowed
  bool viewRead_ = false;
  bool chartSheet_ = false;  // the part is a chart sheet's
  std::string activePane_;  // of the last pane element ("" none)
  int32_t row_ = -1;               // the row being read; the last one between rows
  int32_t column_ = -1;            // the last cell's column in this row
  xlsCellRecord* cell_ = nullptr;  // borrowed: the sheet owns it
  int32_t kind_ = 0;
  bool hasValue_ = false;
  std::string value_;
  std::string inlineText_;
  // The inline string's rich-text runs (font index, start, 0) and the run
  // font being read.
  std::vector<uint32_t> inlineRuns_;
  std::unique_ptr<class xlsFont> runFont_;
  bool runStyled_ = false;  // the run being read has its own properties
  size_t runStart_ = 0;     // where its text starts in inlineText_
  // Appends a run of font `font` from byte `utf8Start` of the text.
  void pushInlineRun(int32_t font, size_t utf8Start);
  int64_t textUnits_ = 0;
  bool overBudget_ = false;
  // The cell's formula element: its kind (0 none, 1 normal, 2 shared, 3
  // array, 4 data table), text, "si" and "ref".
  int32_t formulaKind_ = 0;
  std::string formulaText_;
  int32_t sharedIndex_ = -1;
  std::string formulaRef_;
  // The formulas of the shared blocks by "si" (null: the master's text did
  // not compile), and the array blocks whose later cells are still to come
  // (each with the formula its cells share).
  std::vector<const class xlsFormula*> sharedMasters_;
  struct PendingArray {
    int32_t row1, col1, row2, col2;
    const class xlsFormula* formula;
  };
  std::vector<PendingArray> arrays_;
  // The relationship ids of the sheet's drawing parts, and the gathered
  // drawing and comments parts (in the order read).
  std::vector<std::string> drawingIds_;
  std::string legacyDrawingId_;
  // The cell hyperlinks as read (the relationship targets are looked up at the end).
  struct PendingLink {
    std::string ref, id, location, tooltip, display;
  };
  std::vector<PendingLink> links_;
  std::vector<std::unique_ptr<XlsxTreeBuilder>> drawings_;
  std::vector<std::unique_ptr<XlsxTreeBuilder>> comments_;
  // The oleObjects element (the embedded objects the legacy drawing shows).
  std::unique_ptr<XlsxTreeBuilder> oleObjects_;
  // The conditionalFormatting element being gathered (one at a time) and
  // the worksheet's extension list; their records until the sheet is read.
  std::unique_ptr<XlsxTreeBuilder> condFormat_;
  std::unique_ptr<XlsxTreeBuilder> extensions_;
  std::unique_ptr<struct xlsxCondFormatSet> condMain_;
  // The pivot table parts read after the sheet part.
  std::vector<std::unique_ptr<XlsxTreeBuilder>> pivots_;
};
