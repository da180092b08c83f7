// The formula ranges of an in-cell formula edit: while a formula is typed,
// each cell or area reference it holds is outlined on the grid in its own
// colour, with a square handle at the outline's bottom right corner.
// Dragging a handle stretches the reference's area and rewrites the
// reference inside the formula text.
//
// xlsFormulaRangeState owns one xlsFormulaRangeInfoWindow per reference
// token, rebuilt from the editor's text (update); the windows answer the
// overlay messages of their handles; outlines() gives what a drawing pass
// draws and the rectangles the host is told of. The view is reached through
// xlsFormulaRangeView (cell rectangles, the cell under a point, merged
// areas), so the state knows no painter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/records/KrFormulaRangeRects.h"
#include "common/geometry/KrRect.h"
#include "sheet/filter/xlsOverlayWindow.h"

class KrString;
class xlsBook;
class xlsCellEditor;

// A cell editor's text as UTF-16 units, and back.
std::u16string xlsFormulaEditUnits(const KrString& text);
KrString xlsFormulaEditString(const std::u16string& units);
class xlsFormula;
class xlsFormulaRangeState;

// The seven outline colours, process-wide: reference i takes colour i mod 7.
// Stored in the graphics' form (red in the low byte, blue in the third).
class xlsFormulaRangeColors {
 public:
  static constexpr int32_t kCount = 7;
  // The stored colour i mod kCount (a negative i takes colour 0).
  static uint32_t get(int32_t i);
  // The colour as the graphics takes it (palette-relative form).
  static uint32_t forGraphics(int32_t i) { return get(i) | 0x02000000u; }
  // New colours from the host as red, green, blue words (0x00RRGGBB).
  static void setFromHost(const int32_t* rgb, int32_t count);
  static void reset();
};

// What the state asks of the sheet view.
class xlsFormulaRangeView {
 public:
  virtual ~xlsFormulaRangeView() = default;
  // The sheet shown (a workbook index).
  virtual int32_t shownSheet() const = 0;
  // The view-pixel rectangle of an area (corners in order).
  virtual KrRect areaRect(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const = 0;
  // The cell under a view point; false off the grid.
  virtual bool cellAt(int32_t x, int32_t y, int32_t* row, int32_t* col) const = 0;
  // The merged area holding a cell; false when it is in none.
  virtual bool mergedArea(int32_t row, int32_t col, int32_t* row1, int32_t* col1, int32_t* row2,
                          int32_t* col2) const {
    (void)row, (void)col, (void)row1, (void)col1, (void)row2, (void)col2;
    return false;
  }
  // The side of the handle square in pixels.
  virtual int32_t handleSide() const { return 9; }
  // The row header's width and the column header's height: a tap at x up
  // to the first, or y up to the second, picks a whole row or column (-1:
  // no header).
  virtual int32_t rowHeaderWidth() const { return -1; }
  virtual int32_t columnHeaderHeight() const { return -1; }
};

// A view given by functions (the frame's painter answers them); a function
// not set answers sheet 0, an empty rectangle, no cell.
class xlsFormulaRangeFunctionView : public xlsFormulaRangeView {
 public:
  std::function<int32_t()> sheetShown;
  std::function<KrRect(int32_t, int32_t, int32_t, int32_t)> rectOfArea;
  std::function<bool(int32_t, int32_t, int32_t*, int32_t*)> cellAtPoint;
  int32_t shownSheet() const override { return sheetShown ? sheetShown() : 0; }
  KrRect areaRect(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const override {
    return rectOfArea ? rectOfArea(row1, col1, row2, col2) : KrRect();
  }
  bool cellAt(int32_t x, int32_t y, int32_t* row, int32_t* col) const override {
    return cellAtPoint ? cellAtPoint(x, y, row, col) : false;
  }
};

class xlsFormulaRangeInfoWindow : public xlsOverlayWindow {
 public:
  static constexpr int32_t kIdle = 2, kPressed = 3;

  explicit xlsFormulaRangeInfoWindow(xlsFormulaRangeState* owner) : owner_(owner) {}

  // The press on the handle, kept (hitLock) until the release.
  int32_t hit(const xlsOverlayMessage& m) override;
  int32_t onMouseLButtonDown(const xlsOverlayMessage& m) override;
  int32_t onMouseLButtonUp(const xlsOverlayMessage& m) override;
  int32_t onMouseLButtonClick(const xlsOverlayMessage& m) override {
    onMouseLButtonUp(m);
    return 0;
  }
  int32_t onMouseDrag(const xlsOverlayMessage& m) override;
  // The list of all ranges draws the outlines; a window draws nothing.
  int32_t onPaint(const xlsOverlayMessage&) override { return 0; }
  int32_t getSheetIndex() const override { return sheetIndex; }

  // The handle square of the area's pixel rectangle.
  KrRect handleRect() const;

  int32_t anchorRow = -1, anchorCol = -1;  // the first corner
  int32_t cornerRow = -1, cornerCol = -1;  // the opposite corner
  // The reference's cell part in the edit text (UTF-16 units, "=" counted):
  // its first unit and the one after its last; -1 when unknown (ranges of
  // the stored formula).
  int32_t textStart = -1, textEnd = -1;
  int32_t state = kIdle;  // also the outline's width in pixels
  uint8_t hitLock = 0;
  int32_t dragX = 0, dragY = 0;  // from the area's bottom right corner to the press
  int32_t sheetIndex = -1;       // the sheet referred to; -1 the edited sheet

 private:
  xlsFormulaRangeState* owner_;  // borrowed: the owner deletes its windows
};

// The window under all the ranges: while a formula is typed it takes every
// message no handle takes, and a tap on a cell or a header puts that cell's,
// row's or column's reference into the formula.
class xlsFormulaRangeListWindow : public xlsOverlayWindow {
 public:
  explicit xlsFormulaRangeListWindow(xlsFormulaRangeState* owner) : owner_(owner) {}
  int32_t hit(const xlsOverlayMessage& m) override;
  // The press and the moves after it are the formula's: the grid's own
  // handling would end the edit.
  int32_t onMouseLButtonDown(const xlsOverlayMessage&) override;
  int32_t onMouseDrag(const xlsOverlayMessage&) override { return 1; }
  int32_t onMouseLButtonClick(const xlsOverlayMessage& m) override;
  int32_t getSheetIndex() const override { return -2; }

 private:
  xlsFormulaRangeState* owner_;  // borrowed: its owner
};

// One outline of a drawing pass: the area in view pixels, the outline's
// rectangle (inset by its width less one) and width, its handle, its colour
// in the graphics' form.
struct xlsFormulaRangeOutline {
  KrRect area;
  KrRect frame;
  int32_t width;
  int32_t widthTwips;
  KrRect handle;
  uint32_t color;
  int32_t window;  // the reference's index
};

class xlsFormulaRangeState {
 public:
  xlsFormulaRangeState() = default;
  xlsFormulaRangeState(const xlsFormulaRangeState&) = delete;
  xlsFormulaRangeState& operator=(const xlsFormulaRangeState&) = delete;

  // The edit the ranges follow: the editor (borrowed), the workbook, the
  // edited sheet and cell, the formula the cell holds (borrowed, may be
  // null), the view (borrowed). The large grid wraps relative references at
  // 1,048,576 rows and 16,384 columns, else at 65,536 and 256.
  void setEdit(xlsCellEditor* editor, xlsBook* book, int32_t sheet, int32_t row, int32_t col,
               const xlsFormula* stored, const xlsFormulaRangeView* view, bool largeGrid = true);
  // Rebuilds the windows from the editor's text: none unless it starts
  // with "="; one ")" added when the parentheses outside quotes do not
  // balance; the references of the text when it parses, else those of the
  // stored formula (without text places).
  void update();
  // No ranges any more (the edit ended): every window leaves the list,
  // which is forgotten, and the editor and formula are no longer borrowed.
  void close();
  // The overlay list of the sheet shown (borrowed; null: none): the list
  // window goes first, the windows of the references to that sheet are
  // added at each rebuild, and every window leaves it before it is deleted.
  void attach(xlsOverlayWindowList* list);
  ~xlsFormulaRangeState() { attach(nullptr); }

  int32_t getCount() const { return static_cast<int32_t>(windows_.size()); }
  xlsFormulaRangeInfoWindow* getWindow(int32_t i) const {
    return i >= 0 && i < getCount() ? windows_[static_cast<size_t>(i)].get() : nullptr;
  }
  bool isEditingFormula() const;
  // The outlines of a drawing pass over the windows of the sheet shown,
  // within clip; the pass's rectangles (area and handle of each) are kept
  // for the host. The switches leave out outlines or handles.
  std::vector<xlsFormulaRangeOutline> outlines(const KrRect& clip);
  // The record the host reads them from: the engine context's (a record of
  // the process without a context).
  static KrFormulaRangeRects& lastRects();
  const KrFormulaRangeRects& getLastRects() const { return lastRects(); }
  static void setDrawSwitches(bool frames, bool handles);
  static bool framesDrawn();
  static bool handlesDrawn();

  // The reference of the area (a whole row or column when it spans the
  // grid that way) put in place of the editor's selection, the caret after
  // it; a pick right after the last one, nothing typed in between, replaces
  // that one. When the sheet shown is not the edited one the reference
  // carries that sheet's name. The ranges are rebuilt. False without a
  // formula edit.
  bool insertReference(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  int32_t lastRow() const { return largeGrid_ ? 1048575 : 65535; }
  int32_t lastColumn() const { return largeGrid_ ? 16383 : 255; }
  int32_t editedRow() const { return row_; }
  int32_t editedColumn() const { return col_; }

  // A handle of window i dragged to the cell: the area runs from the anchor
  // to it, unless that covers the edited cell (nothing then); the formula
  // text takes the new reference in place of the old one, selected. True
  // when the text changed.
  bool dragCorner(int32_t i, int32_t row, int32_t col);

  const xlsFormulaRangeView* view() const { return view_; }
  int32_t editedSheet() const { return sheet_; }
  xlsCellEditor* editor() const { return editor_; }

  // What the touch items work on: one record per window, in the same
  // order, made again at each rebuild: the area (corners in order), where
  // the reference stands in the text, 2 idle or 3 dragged, the sheet it
  // points to (-1 the edited one).
  struct RangeRecord {
    int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    int32_t textStart = -1, textEnd = -1;
    int32_t state = xlsFormulaRangeInfoWindow::kIdle;
    int32_t sheetIndex = -1;
  };
  std::vector<RangeRecord> rangeRecords;
  // The handle item's drag: the corner that stays and the one that follows
  // the point, and the record dragged (-1 none).
  int32_t dragAnchorRow = -1, dragAnchorCol = -1;
  int32_t dragCornerRow = -1, dragCornerCol = -1;
  int32_t draggedRecord = -1;
  // The handle square of an area's pixel rectangle (see handleRect).
  KrRect handleOf(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const;

 private:
  xlsCellEditor* editor_ = nullptr;            // borrowed
  xlsBook* book_ = nullptr;                    // borrowed
  const xlsFormula* stored_ = nullptr;         // borrowed
  const xlsFormulaRangeView* view_ = nullptr;  // borrowed
  int32_t sheet_ = 0, row_ = 0, col_ = 0;
  bool largeGrid_ = true;
  xlsOverlayWindowList* list_ = nullptr;  // borrowed
  xlsFormulaRangeListWindow listWindow_{this};
  // The text after the last pick, and where that reference stands in it.
  std::u16string picked_;
  int32_t pickStart_ = -1, pickEnd_ = -1;
  void dropWindows();
  std::vector<std::unique_ptr<xlsFormulaRangeInfoWindow>> windows_;
};
