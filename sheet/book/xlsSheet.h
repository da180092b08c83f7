// xlsSheet: a worksheet. The cells are a sparse two-level table: the sheet's
// elements are its rows (element r is row r or null) and each row's elements
// are its cells by column. The row array and each row's cell array reach
// only to the last used index, so a lone cell far down and right costs one
// pointer per row position and one per column position of its row, never a
// dense grid. The sheet also owns its row and column records and the
// merged-cell table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/base/xlsFrameData.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSparkline.h"
#include "sheet/book/xlsSheetOperations.h"

class xlsBook;
class xlsCacheManager;
class xlsValueMatrix;
class XlsCharInput;

// A drawing-object anchor: the cells of the two corners and the offsets in
// them (1/256 of the row height and 1/1024 of the column width in XLS
// sheets; lengths in twips for OOXML anchors).
struct xlsAnchor {
  int32_t col1 = 0, col2 = 0, row1 = 0, row2 = 0;
  int16_t dy1 = 0, dx1 = 0, dy2 = 0, dx2 = 0;
};

struct xlsPixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What the host shows of a formula error at a cell: the error code of its
// value (1 #NULL! .. 7 #N/A; 0 none) and the box of the error mark, to the
// right of the cell's top-right corner, in view pixels.
struct xlsFormulaErrorInfo {
  int16_t type = 0;
  xlsPixelRect indicatorRect;
};

// The merged areas of a sheet, looked up through a grid over their bounding
// box once built, or by searching the sorted list.
class xlsMergedCells {
 public:
  xlsMergedCells() = default;
  ~xlsMergedCells();
  void reset();
  void copyFrom(const xlsMergedCells& other);
  const xlsRange* find(int32_t row, int32_t col);
  void rebuild();
  int32_t count() const { return ranges_ == nullptr ? 0 : ranges_->getCount(); }
  const xlsRange* at(int32_t i) const {
    return ranges_ == nullptr ? nullptr : static_cast<const xlsRange*>(ranges_->getAt(i));
  }
  // An area to change in place; invalidate() before the next lookup.
  xlsRange* mutableAt(int32_t i) {
    return ranges_ == nullptr ? nullptr : static_cast<xlsRange*>(ranges_->getAt(i));
  }
  void invalidate() { built_ = 0; }
  // Takes ownership of the range; answers the new count.
  int32_t add(xlsRange* range);
  int32_t remove(const xlsRange* range);
  bool isListMode() const { return listMode_ != 0; }
  bool isBuilt() const { return built_ != 0; }
  const xlsRange& bounds() const { return bounds_; }
  // The largest grid (in cells) the table builds; beyond it lookups search the list.
  static constexpr int64_t kMaxGridCells = 4 * 1024 * 1024;

  // Batches of ranges as the readers add them.
  void pushCount(int32_t n) { history_.push_back(static_cast<uint16_t>(n)); }
  int32_t countAt(int32_t i) const {
    return (i >= 0 && i < static_cast<int32_t>(history_.size())) ? history_[static_cast<size_t>(i)] : 0;
  }
  void setCountTotal(int32_t total);
  // Removes count entries of the history at index (the later ones move
  // down); takes one from the first entry that is not 0, removing the entry
  // when it reaches 0.
  void removeMergeCounts(int32_t index, int32_t count);
  void decrementMergeCount();
  int32_t historySize() const { return static_cast<int32_t>(history_.size()); }

 private:
  xlsOwningList* ranges_ = nullptr;
  xlsRange bounds_;
  int32_t listMode_ = 1;
  const xlsRange** grid_ = nullptr;
  int32_t built_ = 0;
  std::vector<uint16_t> history_;
};

class xlsSheet : public xlsCollection {
 public:
  xlsSheet(xlsBook* book, int32_t index, bool temporary, bool isOoxml);
  ~xlsSheet() override;

  void clear() override { reset(false); }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  void trim() override;
  void setAt(int32_t index, xlsObj* row) override;
  void prune() override;
  void setStorage(xlsSlotArray* array) override;
  virtual xlsRow* getOrCreateRow(int32_t row);

  // Cell store.
  xlsCellRecord* getCell(int32_t row, int32_t col) const;
  // The kind of the cell at (row, col), or of the first cell of the merged
  // area that holds it: 0 no cell (or another value type), 1 number, 2 text,
  // 3 truth value, 4 error; negated when the cell holds a formula (the kind
  // of its result).
  int32_t getCellKind(int32_t row, int32_t col);
  // Equal cells of the sheet kept once (owned; lives as long as the sheet).
  xlsCacheManager* getCacheManager() const { return cacheManager_; }
  xlsRow* getRow(int32_t row) const {
    return (row < 0 || row >= getCount()) ? nullptr : static_cast<xlsRow*>(rowStorage_[row]);
  }
  // The cell to write a value into (made when missing); the position is
  // reported changed, so the formulas reading it are computed again.
  xlsCellRecord* getOrCreateCell(int32_t row, int32_t col);
  // Store a row or a cell at a position inside the current counts; a
  // position outside is refused (false) and nothing is written. A stored
  // cell is reported changed.
  bool setRowAt(int32_t row, xlsRow* rowObject);
  bool setCellAt(int32_t row, int32_t col, xlsCellRecord* cell);
  // Removes a cell, or every cell of a row; the positions are reported changed.
  void removeCell(int32_t row, int32_t col);
  void deleteRow(int32_t row);
  void ensureCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, uint16_t formatIndex);
  void removeEmptyRows(int32_t first, int32_t last);
  void getUsedRange(xlsRange* out);
  xlsRange* getUsedRangeCopy();
  int32_t getLastUsedRow();
  int32_t getLastUsedColumn();
  void visitCell(int32_t row, int32_t col, xlsValue* value) const;
  // The values of a block, row by row, empty for missing cells; false (the
  // matrix untouched) for a block outside the grid or of more than
  // kMaxMatrixCells cells.
  static constexpr int64_t kMaxMatrixCells = int64_t{1} << 22;
  bool copyRangeToMatrix(int32_t row1, int32_t col1, int32_t row2, int32_t col2, xlsValueMatrix* matrix) const;
  void reset(bool clearName);

  // Header texts.
  KrString getRowHeaderText(int32_t row) const;
  KrString getColumnHeaderText(int32_t col) const;
  void setRowHeaderText(int32_t row, const KrString& text);
  void setColumnHeaderText(int32_t col, const KrString& text);
  void announceToWorkbook();
  // Tells the formula context that rows row1..row2 were put back whole.
  void announceRowsReplaced(int32_t row1, int32_t row2);
  void notifyCellPrepared(int32_t row, int32_t col);
  // Tells the book set's formula context that a cell's value or formula
  // changed (nothing for a temporary sheet or an auxiliary workbook).
  void notifyCellChanged(int32_t row, int32_t col);

  // The sparklines drawn in the sheet's cells (owned).
  xlsSparklineList& sparklines() { return sparklines_; }
  const xlsSparklineList& sparklines() const { return sparklines_; }
  // Lines inserted (count > 0) or deleted at `at`, over first..last across.
  void shiftSparklines(bool rows, int32_t at, int32_t count, int32_t first, int32_t last);

  // The block rangeToText walks (whole rows, columns or the sheet cut to
  // what is used); false when nothing is left.
  bool textBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, xlsRange* block);
  // The positions of a text block row by row (cell), each row ended
  // (endRow): a merged area is visited once, at its first position in the
  // row, and the rows an area at a row's end spans are left out as far as
  // they show nothing of their own.
  void walkTextBlock(const xlsRange& block, const std::function<void(int32_t, int32_t)>& cell,
                     const std::function<void()>& endRow);
  // Merged cells.
  const xlsRange* getMergedRange(int32_t row, int32_t col) { return merged_.find(row, col); }
  const xlsRange* getMergedRangeAt(int32_t i) const { return merged_.at(i); }
  int32_t getMergedRangeCount() const { return merged_.count(); }
  void addMergedRanges(const xlsRange& range);
  int32_t removeMergedRange(const xlsRange* range);
  void unmergeIntersecting(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // The same; with spreadFormat each area's cells first take general
  // horizontal and centred vertical alignment.
  void unmergeIntersecting(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool spreadFormat);
  void unmergeIntersectingRange(const xlsRange& range, bool spreadFormat) {
    unmergeIntersecting(range.row1, range.col1, range.row2, range.col2, spreadFormat);
  }
  void rebuildMergedCells() { merged_.rebuild(); }
  void pushMergeCount(int32_t n) { merged_.pushCount(n); }
  int32_t getMergeCountAt(int32_t i) const { return merged_.countAt(i); }
  void setMergeCountTotal(int32_t total) { merged_.setCountTotal(total); }
  xlsMergedCells& mergedCells() { return merged_; }

  // Row and column records.
  void initRowColInfo();
  xlsRowColInfoList* getRowInfoList() const { return rowInfo_; }
  xlsRowColInfoList* getColumnInfoList() const { return colInfo_; }
  const xlsRowColInfo* getRowInfo(int32_t row) const { return rowInfo_ == nullptr ? nullptr : rowInfo_->lookup(row); }
  const xlsRowColInfo* getColumnInfo(int32_t col) const {
    return colInfo_ == nullptr ? nullptr : colInfo_->lookup(col);
  }
  int32_t getRowHeight(int32_t row) const;
  int32_t getColumnWidth(int32_t col) const;
  bool isRowHidden(int32_t row) const;
  bool isColumnHidden(int32_t col) const;
  int16_t getDefaultRowHeight() const { return static_cast<int16_t>(rowInfo_ == nullptr ? 0 : rowInfo_->defaultSize); }
  int16_t getDefaultColumnWidth() const {
    return static_cast<int16_t>(colInfo_ == nullptr ? 0 : colInfo_->defaultSize);
  }
  int16_t getColumnHeaderHeight() const {
    return static_cast<int16_t>(rowInfo_ == nullptr ? 0 : rowInfo_->headerExtent);
  }
  int16_t getRowHeaderWidth() const { return static_cast<int16_t>(colInfo_ == nullptr ? 0 : colInfo_->headerExtent); }
  void setColumnHeaderHeight(int16_t v) {
    if (rowInfo_ != nullptr) rowInfo_->headerExtent = v;
  }
  void setRowHeaderWidth(int16_t v) {
    if (colInfo_ != nullptr) colInfo_->headerExtent = v;
  }
  void setRowRecords(int32_t first, int32_t last, uint8_t defaultSizeFlag, uint8_t defaultByte, int32_t size,
                     int32_t formatIndex, uint8_t outlineLevel, uint8_t collapsed, uint8_t hidden);
  void setColumnRecords(int32_t first, int32_t last, uint8_t defaultSizeFlag, int32_t size, int32_t formatIndex,
                        uint8_t outlineLevel, uint8_t collapsed, uint8_t hidden);
  void setColumnWidths(int32_t first, int32_t last, int32_t width, uint8_t flag);
  void setRowHeights(int32_t first, int32_t last, int32_t height, uint8_t flag);
  void setColumnsHidden(int32_t first, int32_t last, bool hidden);
  void setRowsHidden(int32_t first, int32_t last, bool hidden);
  // The format of a position without a cell: row and column records combined.
  const xlsCellFormat* getEffectiveFormat(int32_t row, int32_t col, int32_t cacheSlot);
  const xlsCellFormat* getFormatOf(const xlsCellRecord* cell, int32_t row, int32_t col, int32_t cacheSlot);
  int32_t getNumberFormatKind(int32_t row, int32_t col);
  void ensureDefaultStyle();
  // Twips to 1/256 of the default font's digit width (0 without a measuring device).
  int32_t toCharacterWidthUnits(int32_t twips) const;
  static int32_t toCharacterWidthUnits(int32_t twips, int32_t digitWidth);
  static int32_t getDefaultDigitWidth() { return 8; }
  // A cell format of this workbook for a cell of another workbook's sheet.
  void importCellFormat(xlsSheet* sourceSheet, xlsCellRecord* destination, const xlsCellRecord* source);

  // Anchors and pixel rectangles at dpi dots per inch (100 % zoom).
  static int64_t getColumnPosition(const xlsRowColInfoList* list, int32_t index) {
    return list == nullptr ? 0 : list->positionOf(index);
  }
  void anchorToRect(const xlsAnchor& anchor, xlsPixelRect* out, bool ooxmlOffsets, int32_t dpi = 96) const;
  static void positionToIndex(const xlsRowColInfoList* list, int64_t position, int32_t scale, int32_t* index,
                              int32_t* offset, bool raw);
  void rectToAnchor(xlsAnchor* anchor, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raw,
                    int32_t dpi = 96) const;

  // Cell texts.
  static void appendColumnLetters(int32_t col, xlsTextBuffer* out);
  static void buildTrendFormula(const xlsRange& range, xlsTextBuffer* out, bool vertical, bool forward, int32_t col,
                                int32_t row);
  static bool isArrayFormulaText(const KrString& text);
  static void importMultibyteText(const char* bytes, int32_t length, KrString* out);
  int32_t getFormattedText(int32_t row, int32_t col, xlsFormattedText* out);
  void getPlainText(int32_t row, int32_t col, xlsTextBuffer* out);
  KrString getPlainTextString(int32_t row, int32_t col);
  // The text a cell is opened for editing with: its kept source or its
  // formula after "=" (inside braces for an array formula when asked), a
  // percentage as its percent value, a date and time in the short forms,
  // else its plain text; empty for a hidden formula on a protected sheet.
  void getEditText(int32_t row, int32_t col, xlsTextBuffer* out, bool withArrayBraces = false);
  KrString getEditTextString(int32_t row, int32_t col);
  // The cell's formula as the workbook's formula context writes it (flag 1:
  // with the locale's separators), appended; false without a formula or a
  // formula engine. The string form is empty then.
  bool getFormulaText(const xlsCellRecord* cell, int32_t row, int32_t col, int32_t flag, xlsTextBuffer* out);
  KrString getFormulaTextString(int32_t row, int32_t col, int32_t flag);
  int32_t getCellTypeCode(int32_t row, int32_t col);
  bool isRangeBlank(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  bool hasContent(int32_t row, int32_t col) const;
  void rangeToText(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool raw, xlsTextBuffer* out);
  // The same block as 8-bit text for a byte stream: each cell text a byte a
  // unit ("?" for a unit past Latin-1), a tab between cells, a carriage
  // return and a line feed after each row; appended to out.
  void rangeToTextBytes(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool raw,
                        std::vector<uint8_t>* out);
  // The formula error of a single-cell range whose cell shows it in
  // cellRect; type 0 for a block, an absent cell, a value cell or a value
  // that is no error.
  void getFormulaErrorInfo(const xlsRange& range, const xlsPixelRect& cellRect,
                           xlsFormulaErrorInfo* out);
  static bool isWebAddress(const KrString& text);
  static bool isPhoneNumber(const KrString& text, bool requireSeparator);
  // Cell entry: what a user typed into a cell becomes a formula ("=..."; an
  // array formula "{=...}" as the formula inside), a number or date the
  // recogniser reads, or text ("'" first: always text), checked against the
  // cell's validation rule. 1 entered or handled, 0 refused (text over
  // 32,767 units, a formula into a cell with a rule, a formula that does not
  // parse). A refused value puts the previous cell object back.
  int32_t enterText(int32_t row, int32_t col, const KrString& text, int32_t sheetIndex = -1,
                    bool editFlag = false);
  // The cell at a position made a value cell or a formula cell (the old one
  // kept aside in savedCell when keepForRollback and it carries a rule).
  xlsCellRecord* prepareCell(int32_t row, int32_t col, bool keepForRollback, bool copyDefaultFormat,
                             bool notify, bool formula);
  void setCellString(int32_t row, int32_t col, const KrString& text);
  // Formula text (UTF-8, without "=") stored at a cell of the sheet of that
  // index (-1: this one); 1 stored, 0 when it does not parse (the cell is
  // then an empty value cell).
  int32_t enterFormula(int32_t sheetIndex, int32_t row, int32_t col, const std::string& text);
  int32_t enterFormulaFromImport(int32_t row, int32_t col, const std::string& text) {
    return enterFormula(-1, row, col, text);
  }
  // A formula cell without a number format of its own takes one suited to
  // its result: a date or time format for DATE, TODAY, TIME and NOW, else
  // the format of the most telling cell it reads.
  void applyFormulaFormatGuess(int32_t row, int32_t col);
  // The text of the last refused validation.
  const KrString& getLastEntryMessage() const { return entryMessage_; }
  // What the frame decides about a typed value its rule refused (the cell
  // is back as it was): 1 refuse, 2 accept the value anyway, 3 try again
  // with the text, which the decider may have corrected (an unchanged text
  // stays refused). Without a decider (null) every refused value stays
  // refused.
  using ValidationDecider = int32_t (*)(xlsSheet* sheet, int32_t row, int32_t col, int32_t decision,
                                        KrString* text, const KrString& message);
  static void setValidationDecider(ValidationDecider decider);
  // The format index a new cell at the position takes from its row and
  // column records (15 counts as none; the column's format wins, a row
  // format other than the column's gives a registered copy of the column's).
  uint16_t getDefaultFormatIndex(int32_t row, int32_t col);
  // A formula (UTF-8, without "=") over a block: stored at (row, col), then
  // copied over the rest of the block with its format as a paste of the
  // cell would (relative references move with each cell). 1 stored, 0 when
  // it does not parse (nothing copied).
  int32_t enterFormulaBlock(int32_t row, int32_t col, int32_t lastRow, int32_t lastCol,
                            const std::string& text);
  // Text that begins with "=" goes over the block as a formula (0 when it
  // fails); any other text stores nothing (1).
  int32_t enterFormulaText(int32_t row, int32_t col, int32_t lastRow, int32_t lastCol,
                           const KrString& text);
  // An array formula ("=" first, braces allowed) over a block: each cell of
  // the block holds it and takes its place of the result. 1, 0 when it does
  // not parse (nothing stored), kEditProtected.
  int32_t enterArrayFormula(const xlsRange& block, const KrString& text);
  // Every formula of the range is parsed again from its text at the cell's
  // present position (after its cell moved); array formulas, cells under a
  // Text format and cells with a validation rule stay as they are.
  void reenterFormulas(const xlsRange& range);
  // Sorts the rows of a block by key columns (byColumns) or its columns by
  // key rows: a key is the 1-based line offset inside the block, negative
  // for descending. Cells move whole (formats and formulas with them), the
  // formulas are entered again where they landed. 0 when a key is outside
  // the block or there is none; the keys stay as the sheet's sort state.
  int32_t sortBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool byColumns,
                    const int16_t* keys, int32_t keyCount);
  const xlsSortState& getSortState() const { return sortState_; }
  bool hasSortState() const { return !sortState_.keys.empty(); }
  void releaseSortState() { sortState_ = xlsSortState(); }

  // ---- Block edits. Every one checks the whole block (protection, merged
  // areas) before it writes anything; a refused edit changes nothing.
  // Results of the block edits.
  static constexpr int32_t kEditDone = 1;
  static constexpr int32_t kEditMerged = -2;     // a merged area stands in the way
  static constexpr int32_t kEditProtected = -3;  // a locked cell, or part of an array formula
  static constexpr int32_t kEditPushedOut = -4;  // cells with content would leave the grid
  // Paste mask: formulas (and with them their values), values (a formula's
  // last result alone), cell formats, merged areas.
  static constexpr uint16_t kPasteFormulas = 1;
  static constexpr uint16_t kPasteValues = 2;
  static constexpr uint16_t kPasteFormats = 4;
  static constexpr uint16_t kPasteMerged = 8;
  static constexpr uint16_t kPasteAll = 15;
  // Paste option: copy the whole block, also where it runs past the used
  // rows and columns of both sheets.
  static constexpr uint16_t kPasteWholeBlock = 8;
  // The most cells one paste writes: a larger destination is cut to whole
  // repetitions of the source's rows.
  static constexpr int64_t kMaxPasteCells = int64_t{1} << 20;
  // Clear modes.
  static constexpr int32_t kClearFormats = 1;
  static constexpr int32_t kClearContents = 2;
  static constexpr int32_t kClearAll = 3;
  // Insert and delete modes: shift right (left), shift down (up), whole
  // rows, whole columns.
  static constexpr int32_t kShiftColumns = 1;
  static constexpr int32_t kShiftRows = 2;
  static constexpr int32_t kWholeRows = 3;
  static constexpr int32_t kWholeColumns = 4;

  // The blocks of the last paste, fill or line-format copy.
  const xlsRange& getLastDestination() const { return lastDestination_; }
  const xlsRange& getLastSource() const { return lastSource_; }
  void setLastBlocks(const xlsRange& destination, const xlsRange& source) {
    lastDestination_ = destination;
    lastSource_ = source;
  }
  // Copies the source block of a sheet (of this or another workbook) onto
  // the destination block of this one, as the mask says. A smaller source
  // repeats over the destination; with extendToSource a smaller destination
  // grows to the source's size; with tile (the fill handle's copy) texts
  // keep counting up. moveFrom: the sheet the block was cut from (the
  // workbook's formulas that pointed at the source then point at the
  // destination). Merged areas of the destination that stand in the way
  // are removed with replaceMerged, else the paste is refused (kEditMerged).
  // The destination may come back changed (extended or cut).
  int32_t pasteBlock(xlsRange* destination, xlsSheet* sourceSheet, const xlsRange& source,
                     xlsSheet* moveFrom, uint16_t options, bool extendToSource, bool replaceMerged,
                     uint16_t mask, bool tile);
  // pasteBlock without marking the rows' heights pending.
  int32_t pasteBlockCells(xlsRange* destination, xlsSheet* sourceSheet, const xlsRange& source,
                          xlsSheet* moveFrom, uint16_t options, bool extendToSource, bool replaceMerged,
                          uint16_t mask, bool tile);
  // Every formula of the workbook set that pointed at the source block of
  // `from` points at the destination block of this sheet (a cut block
  // pasted).
  void moveReferences(xlsSheet* from, const xlsRange& source, const xlsRange& destination);
  int32_t pasteBlockAt(int32_t dstRow1, int32_t dstCol1, int32_t dstRow2, int32_t dstCol2,
                       xlsSheet* sourceSheet, int32_t srcRow1, int32_t srcCol1, int32_t srcRow2,
                       int32_t srcCol2, uint16_t mask, bool replaceMerged);
  // Empties a block: its formats (mode 1), its contents (2, formats kept) or
  // both (3). protectionFlags go to the block protection check first (0:
  // none); deleteRows drops whole row objects; resetFormats keeps row and
  // column formats from showing through; pruneRows drops rows left empty.
  int32_t clearBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool deleteRows,
                     uint16_t protectionFlags, int32_t mode, bool resetFormats, bool pruneRows);
  // Moves the cells of a block by rows or columns (one shift is 0) with
  // their row and column records, header texts, merged areas, hyperlinks,
  // comments and reference items; inserted cells take the formats of the
  // line before them. Cells and areas pushed past the grid are deleted.
  // The formulas are the caller's (insertCells, deleteCells).
  void shiftCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rowShift,
                  int32_t colShift, bool insert);
  void shiftMergedAreas(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rowShift,
                        int32_t colShift, bool insert);
  // Gives the cells of the target block the format indexes of the source
  // line (repeated); 1 when any cell was visited.
  int32_t copyLineFormats(const xlsRange& target, const xlsRange& source, bool wholeRows,
                          bool wholeColumns);
  // Inserts (deletes) the cells of a range, shifting the cells behind them
  // as the mode says; every formula of the workbook set follows its cells
  // and a reference to deleted cells becomes #REF!. kEditDone, or a refusal
  // (kEditPushedOut, kEditProtected) that changed nothing.
  int32_t insertCells(const xlsRange& range, int32_t mode);
  int32_t deleteCells(const xlsRange& range, int32_t mode);
  // The checks of the two alone (nothing changes): kEditDone or the refusal.
  int32_t canInsertCells(const xlsRange& range, int32_t mode);
  int32_t canDeleteCells(const xlsRange& range, int32_t mode);
  // The fill handle's series (the destination is the newly covered block
  // beside the source): forward (down, right) and backward, stepping every
  // kind of content, or extrapolating numbers with TREND. 1, or 0 when the
  // destination is the source.
  int32_t fillSeriesForward(xlsSheet* sourceSheet, const xlsRange& destination,
                            const xlsRange& source, bool incrementTexts);
  int32_t fillSeriesBackward(xlsSheet* sourceSheet, const xlsRange& destination,
                             const xlsRange& source);
  int32_t fillTrendForward(xlsSheet* sourceSheet, const xlsRange& destination,
                           const xlsRange& source);
  int32_t fillTrendBackward(xlsSheet* sourceSheet, const xlsRange& destination,
                            const xlsRange& source);
  // Lines of tab-separated fields into cells from the block's first row and
  // column, each field read as typing would read it; the block's last row
  // and column are set. With plainCells 0 the cells are made new with the
  // default format of their position, with 1 through prepareCell. A field
  // longer than a cell holds is cut. kEditDone; 0 when the text would end
  // past the grid (nothing written); kEditProtected.
  int32_t importDelimitedText(xlsRange* block, XlsCharInput* device, bool plainCells,
                              bool recordUndo);
  // The workbook's text import (plain cells from A1).
  int32_t importDelimitedText(XlsCharInput* input);
  // Widens (or narrows) each column of the block to its widest shown text,
  // measured with the painter's drawing context (null: nothing happens).
  // The number of columns given a width.
  int32_t fitColumnWidths(class xlsGraphics* graphics, bool showZeros, int32_t firstRow,
                          int32_t firstCol, int32_t lastRow, int32_t lastCol, bool forceNotify,
                          bool keepCustomWidths);

  xlsBook* getBook() const { return book_; }
  int32_t getSheetIndex() const { return sheetIndex_; }
  void setSheetIndex(int32_t i) { sheetIndex_ = i; }
  const KrString& getName() const { return name_; }
  void setName(const KrString& name) { name_ = name; }
  // Sheet names: a change of name (1 when it changed; with notify the
  // workbook counts a modification, with notifyOwner the owner hears that
  // its sheets changed), a rename refused (-1) when another sheet has the
  // name (letter case aside), and a new sheet's set-up with the first
  // default name "Sheet<n>" from its own position on that no sheet uses.
  int32_t setName(const KrString& name, bool notify, bool notifyOwner);
  // Names compared as sheet and defined names are: ASCII letters folded.
  static bool sameName(const KrString& a, const KrString& b);
  int32_t renameSheet(const KrString& name);
  void setupNewSheet(bool notify);
  void notifyOwnerOfSheets();
  bool isTemporary() const { return temporary_; }
  bool isProtected() const { return protection_[0] != 0; }
  void setProtected(bool p) { protection_[0] = p ? 1 : 0; }
  // Protection of the cells (0), the objects (1) and the scenarios (2).
  bool isProtected(int32_t part) const { return part >= 0 && part < 3 && protection_[part] != 0; }
  void setProtected(int32_t part, bool p) {
    if (part >= 0 && part < 3) protection_[part] = p ? 1 : 0;
  }
  uint8_t selectLockedCells = 0;
  // The sheet tab's colour as a palette index (-1: the automatic colour).
  int32_t tabColour = -1;
  int32_t passwordHash = 0;
  int32_t defaultStyle[3] = {0, 0, 0};
  // The rows whose automatic heights wait to be measured again after
  // edits: empty while first > last, every row while first is -1. A
  // workbook being read marks none (its file gives the heights).
  int32_t dirtyFirstRow = kNoPendingRow;
  int32_t dirtyLastRow = 0;
  static constexpr int32_t kNoPendingRow = 1048575;
  // Widens the block by first..last (first -1: every row); `set` makes it
  // first..last instead.
  void markRowHeightsPending(int32_t first, int32_t last);
  void setPendingRowHeights(int32_t first, int32_t last);
  // The pending block (every row: the used range's, else the whole grid),
  // emptied; false when it was empty.
  bool takePendingRowHeights(int32_t* first, int32_t* last);
  uint8_t hidden = 0;
  uint8_t loaded = 1;
  void setLoadState(uint8_t state) { loaded = state; }
  // The index under which a host document's chart was bound to this sheet
  // (-1: none).
  int32_t boundChartIndex = -1;
  KrString cornerText;
  // Set when the frame starts drawing by hand on the sheet.
  uint8_t drawingFlags[2] = {0, 0};

  // The settings of the window showing the sheet (made on first use; owned).
  class xlsSheetWindow* getWindow();
  const class xlsSheetWindow* peekWindow() const { return window_; }
  // The heading bands at half their size, where a view keeps them one size
  // at every zoom.
  bool isHeadingHalved() const { return headingHalved_ != 0; }
  void setHeadingHalved(bool on) { headingHalved_ = on ? 1 : 0; }
  // The sheet's alternate expression evaluation (an XLS sheet's setting):
  // its formulas count text as 0 in arithmetic and comparison.
  bool isAlternateEvaluation() const { return alternateEvaluation_ != 0; }
  void setAlternateEvaluation(bool on) { alternateEvaluation_ = on ? 1 : 0; }
  // How the sheet is printed (made on first use; owned).
  class xlsPageSetup* getPageSetup();
  const class xlsPageSetup* peekPageSetup() const { return pageSetup_; }
  // The drawing objects in drawing order and the cell comments (made on
  // first use; owned).
  class xlsSheetObjList* getObjects();
  const class xlsSheetObjList* peekObjects() const { return objects_; }
  class xlsCommentList* getComments();
  const class xlsCommentList* peekComments() const { return comments_; }
  // The objects registered with the sheet, by the index registration gave
  // each (a removed one leaves its index empty: later ones keep theirs).
  int32_t registerObject(class xlsSheetObj* object);
  class xlsSheetObj* registryEntry(int32_t index) const;
  void unregisterObject(int32_t index);
  // The sheet-side data of the frame's objects.
  xlsFrameDataList frameData;
  // The reference items of the sheet's frame (the frame keeps the list and
  // takes it away before it goes; null: none).
  class xlsRefList* getRefList() const { return refList_; }
  void setRefList(class xlsRefList* list) { refList_ = list; }
  // Named properties of the sheet ("Dimension": the area a reader declared)
  // (made on first use; owned).
  class xlsSheetProperties* getProperties();
  const class xlsSheetProperties* peekProperties() const { return properties_; }
  // Formulas the sheet keeps outside its cells; they follow moved cells as
  // cell formulas do (made on first use; owned).
  class xlsSheetFormulaList* getFormulaList();
  class xlsSheetFormulaList* peekFormulaList() const { return formulaList_; }
  // The hyperlinks of cells (made on first use; owned).
  class xlsHyperlinkList* getHyperlinks();
  const class xlsHyperlinkList* peekHyperlinks() const { return hyperlinks_; }
  // The workbook's document properties as this sheet shows them (made on
  // first use; owned).
  class KrDocProperties* summaryProperties();
  const class KrDocProperties* peekSummaryProperties() const { return summary_; }
  // Hands the properties (null: none) over to the caller, and takes them
  // from another sheet (its own, if any, go).
  class KrDocProperties* takeSummaryProperties() {
    class KrDocProperties* taken = summary_;
    summary_ = nullptr;
    return taken;
  }
  void adoptSummaryProperties(class KrDocProperties* properties);
  // The conditional formats a binary workbook's reader kept (made on first
  // use; owned).
  class xlsCondFormatBlocks* getCondFormatBlocks();
  const class xlsCondFormatBlocks* peekCondFormatBlocks() const { return condFormats_; }
  void dropCondFormatBlocks();
  // The conditional formats the painter evaluates (made on first use; owned).
  class xlsCondFormatHolder* getCondFormatHolder();
  class xlsCondFormatHolder* peekCondFormatHolder() const { return condHolder_; }
  // The autofilter of the sheet (null until a reader makes one; owned).
  class xlsAutoFilter* getAutoFilter() const { return autoFilter_; }
  void setAutoFilter(class xlsAutoFilter* filter);
  // The pivot tables the reader found and their display records (made on first use; owned).
  class xlsPivotTables* getPivotTables();
  const class xlsPivotTables* peekPivotTables() const { return pivots_; }

 private:
  xlsObj** rowStorage_ = nullptr;  // the storage's slots, cached
  xlsBook* book_;                  // borrowed: the workbook owns the sheet
  int32_t sheetIndex_;
  bool temporary_;
  bool isOoxml_;
  xlsSparklineList sparklines_;
  uint8_t protection_[3] = {0, 0, 0};
  uint8_t editFlag_ = 1;
  uint8_t headingHalved_ = 0;
  uint8_t alternateEvaluation_ = 0;
  xlsRange usedRange_;
  xlsSortState sortState_;
  xlsRange lastDestination_;
  xlsRange lastSource_;
  xlsFormattedText textBuffer_;
  KrString name_;
  xlsRowColInfoList* rowInfo_ = nullptr;
  xlsRowColInfoList* colInfo_ = nullptr;
  class xlsSheetWindow* window_ = nullptr;  // owned
  class xlsPageSetup* pageSetup_ = nullptr;  // owned
  class xlsSheetObjList* objects_ = nullptr;  // owned
  std::vector<class xlsSheetObj*> registry_;  // borrowed
  class xlsCommentList* comments_ = nullptr;  // owned
  class xlsHyperlinkList* hyperlinks_ = nullptr;  // owned
  class KrDocProperties* summary_ = nullptr;  // owned
  class xlsCondFormatBlocks* condFormats_ = nullptr;  // owned
  class xlsCondFormatHolder* condHolder_ = nullptr;   // owned
  class xlsAutoFilter* autoFilter_ = nullptr;         // owned
  class xlsPivotTables* pivots_ = nullptr;            // owned
  class xlsRefList* refList_ = nullptr;               // borrowed from the frame
  class xlsSheetProperties* properties_ = nullptr;    // owned
  class xlsSheetFormulaList* formulaList_ = nullptr;  // owned
  xlsOwningList* rowHeaderTexts_ = nullptr;
  xlsOwningList* colHeaderTexts_ = nullptr;
  xlsMergedCells merged_;
  xlsCellFormat mergedFormats_[3];
  const xlsCellFormat* mergedRowKeys_[3] = {nullptr, nullptr, nullptr};
  const xlsCellFormat* mergedColKeys_[3] = {nullptr, nullptr, nullptr};

  xlsCacheManager* cacheManager_ = nullptr;  // owned
  xlsCellRecord* savedCell_ = nullptr;  // the cell a validated entry may restore (owned meanwhile)
  KrString entryMessage_;
  bool checkValidation(int32_t row, int32_t col, const class xlsValidation* entry);
  void setCellNumberFormat(xlsCellRecord* cell, const KrString& code, int32_t formatIndex);
  // A number typed in a recognised pattern (the text parser's kind) gives a
  // General cell the pattern's built-in format.
  void applyDetectedFormat(xlsCellRecord* cell, int32_t pattern);

  // clearBlock, keeping the merged areas when unmerge is false (a deletion
  // shrinks them instead); without announce the formula context is not told
  // (a deletion tells it when it adjusts the references).
  int32_t clearCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool deleteRows,
                     uint16_t protectionFlags, int32_t mode, bool resetFormats, bool pruneRows, bool unmerge,
                     bool announce = true);
  // Drops a row without change notices (clearing or copying the whole sheet).
  void dropRow(int32_t row);

  friend class xlsCellRecord;
  uint8_t editFlag() const { return editFlag_; }
};
