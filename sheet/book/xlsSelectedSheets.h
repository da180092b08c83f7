// xlsSelectedSheets: one editing command on every grouped sheet. The walk
// stops at each sheet whose tab is selected (the current sheet alone when
// none is) and hands it to the sheet operation; an operation that a sheet
// refuses is checked on every sheet first, so that grouped sheets change
// together or not at all.
//
// Beside it the fill handle's choice between copying the selection and
// continuing it as a series, and the workbook's series lists (weekday and
// month names and their local forms) that make a text a list item.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsCollection.h"
#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsSelection;
class xlsSheet;
class xlsSheetView;
class xlsTextBuffer;

// The series lists of a workbook: element 0 empty, then the built-in lists,
// each a text of ";"-separated items.
class xlsSeriesLists : public xlsCollection {
 public:
  xlsSeriesLists();
  ~xlsSeriesLists() override;
  // The list and item a text equals (false when none).
  bool find(const xlsTextBuffer* text, int32_t* list, int32_t* item) const;
  bool contains(const xlsTextBuffer* text) const { return find(text, nullptr, nullptr); }
  int32_t itemCount(int32_t list) const;
  KrString item(int32_t list, int32_t index) const;
};

class xlsSelectedSheets {
 public:
  // Fill kinds of a source block.
  enum FillKind : int32_t { kOther = 0, kText = 1, kListText = 2, kNumber = 3, kDate = 4, kMixed = 5 };
  // Fill modes.
  enum FillMode : int32_t { kNone = 0, kCopy = 1, kSeries = 2 };

  // Over a view: its workbook, its current selection and selected tabs.
  explicit xlsSelectedSheets(xlsSheetView* view);
  // Over a workbook alone: the selection given (may be null) and the tabs
  // the workbook's window record selects, its active sheet when none is.
  xlsSelectedSheets(xlsBook* book, xlsSelection* selection);

  void reset();
  // 1 when another selected sheet was reached (current() gives it), 0 when
  // none is left.
  int32_t next();
  xlsSheet* current() const { return current_; }
  int32_t index() const { return index_; }
  xlsBook* book() const { return book_; }
  xlsSelection* selection() const { return selection_; }
  // The refusal kept from the last operation that failed (1 when none did).
  int32_t lastResult() const { return lastResult_; }
  // The number of sheets an operation would run on.
  int32_t count();

  // Runs op on every selected sheet; stops at the first answer other than
  // 1 (kept as lastResult). The answer of the last sheet run.
  int32_t forEach(const std::function<int32_t(xlsSheet*)>& op);

  // The operations. Each answers 1 when every sheet took it, else the first
  // refusal (checked on every sheet before any of them changed).
  int32_t insertCells(const xlsRange& range, int32_t mode);
  int32_t deleteCells(const xlsRange& range, int32_t mode);
  // Moves the block by the shift on every sheet; with a shift, the view (when
  // the walk has one) is asked to draw the area the block left and reached.
  int32_t shiftCells(const xlsRange& range, int32_t rowShift, int32_t colShift, bool insert);
  // 0 as soon as a sheet has content in the range, else 1.
  int32_t testRange(const xlsRange& range);
  int32_t checkProtection(const xlsRange& range, int32_t flags);
  // The source block (of sourceSheet; null: each sheet's own) pasted onto
  // the destination of every sheet; a values-only paste computes the
  // workbook first.
  int32_t pasteBlock(const xlsRange& destination, xlsSheet* sourceSheet, const xlsRange& source,
                     uint16_t options, uint16_t mask, bool tile);
  int32_t clearBlock(const xlsRange& range, int32_t mode, uint16_t flags);
  int32_t enterText(int32_t row, int32_t col, const KrString& text);
  // A formula ("=" first) over a block, and a plain string, on every sheet.
  int32_t enterFormulaText(const xlsRange& block, const KrString& text);
  int32_t setCellString(int32_t row, int32_t col, const KrString& text);
  // Formula text (UTF-8, without "=") stored at a cell of every sheet;
  // stops at the first sheet where it does not parse (0, kept as
  // lastResult).
  int32_t enterFormula(int32_t row, int32_t col, const std::string& text);
  int32_t fillSeriesForward(const xlsRange& destination, const xlsRange& source, bool incrementTexts);
  int32_t fillSeriesBackward(const xlsRange& destination, const xlsRange& source);
  int32_t fillTrendForward(const xlsRange& destination, const xlsRange& source);
  int32_t fillTrendBackward(const xlsRange& destination, const xlsRange& source);
  int32_t setRowHeights(int32_t first, int32_t last, int32_t height);
  int32_t setColumnWidths(int32_t first, int32_t last, int32_t width);
  int32_t setRowsHidden(int32_t first, int32_t last, bool hidden);
  int32_t setColumnsHidden(int32_t first, int32_t last, bool hidden);
  int32_t setRowHeaderText(int32_t row, const KrString& text);
  int32_t setColumnHeaderText(int32_t col, const KrString& text);
  int32_t setRowHeaderWidth(int16_t width);
  int32_t setColumnHeaderHeight(int16_t height);
  int32_t setProtected(bool on);
  // The selected drawing objects one place up or down, or to the top or
  // bottom of the drawing order (codes 1-4), each object once; the number
  // moved.
  int32_t moveObjects(int32_t code);

  // The fill handle: the kind of a source block on the current sheet and
  // the mode the drag of source to target asks for (alternate: the drag's
  // second form).
  int32_t classifyFillSource(const xlsRange& source);
  int32_t chooseFillMode(const xlsRange& source, const xlsRange& target, bool alternate);
  // The fill the handle's drag does: the copy or the series, on every
  // selected sheet. 1 done, 0 nothing to do, or a refusal.
  int32_t fillByHandle(const xlsRange& source, const xlsRange& target, bool alternate);

 private:
  bool isSelected(int32_t i) const;

  xlsSheetView* view_ = nullptr;    // borrowed
  xlsBook* book_ = nullptr;         // borrowed
  xlsSelection* selection_ = nullptr;  // borrowed
  xlsSheet* current_ = nullptr;
  int32_t index_ = -1;
  int32_t lastResult_ = 1;
  int32_t activeSheet_ = 0;
  bool anySelected_ = false;
};
