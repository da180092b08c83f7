// xlsSheetWindow: the settings of the window that shows a sheet, as the
// readers find them: zoom, frozen panes, first visible row and column, and
// the show flags (formulas, grid lines, headings, zeros, outline symbols,
// right to left). The painter reads the show flags.
#pragma once

#include <cstdint>

#include <memory>

#include "sheet/paint/rcmetrics.h"
#include "sheet/book/xlsSelection.h"

class xlsSheet;

// What a window's owner hears of it: a changed setting (code 8) and a
// changed selection (code 256).
class xlsWindowListener {
 public:
  virtual ~xlsWindowListener() = default;
  virtual void windowChanged(int32_t code, void* data) = 0;
};

class xlsSheetWindow : public xlsSelectionLayout, public xlsHeadingTest {
 public:
  // The change a notifying setter tells the listener.
  static constexpr int32_t kChangeSettings = 8;
  explicit xlsSheetWindow(xlsSheet* sheet, xlsWindowListener* listener = nullptr);
  // A copy's selection belongs to the copy; the copy has no listener.
  xlsSheetWindow(const xlsSheetWindow& other) : xlsSheetWindow(other.m_pSheet) { copyFrom(&other); }
  xlsSheetWindow& operator=(const xlsSheetWindow& other) = default;
  // Every setting back to its default (the listener stays).
  void reset();
  // Copies every setting except the sheet and the listener (nothing for
  // null).
  void copyFrom(const xlsSheetWindow* other);
  // The object told about changes (borrowed; null: none).
  void setListener(xlsWindowListener* listener) { m_pListener = listener; }
  xlsWindowListener* getListener() const { return m_pListener; }
  // The selection's changes reach the listener.
  void notifyChange(int32_t code, void* data) override {
    if (m_pListener != nullptr) m_pListener->windowChanged(code, data);
  }

  int32_t getZoom() const { return m_nZoom; }
  // A zoom of 0 or below is stored as 100 %. The notifying setters tell
  // the listener even when the value stays the same.
  void setZoom(int32_t zoom) {
    m_nZoom = zoom > 0 ? zoom : 10000;
    notify();
  }
  bool isShowFormulas() const { return m_bShowFormulas != 0; }
  bool isShowGrid() const { return m_bShowGrid != 0; }
  bool isShowColHeadings() const { return m_bShowColHeadings != 0; }
  bool isShowRowHeadings() const { return m_bShowRowHeadings != 0; }
  bool isShowZeros() const { return m_bShowZeros != 0; }
  bool isRightToLeft() const { return m_bRightToLeft != 0; }
  // The switches as the layout asks them.
  bool showRowHeadings() const override { return isShowRowHeadings(); }
  bool showColHeadings() const override { return isShowColHeadings(); }
  bool showGridlines(const xlsGraphics*) const override { return isShowGrid(); }
  void setShowFormulas(bool on) {
    m_bShowFormulas = on ? 1 : 0;
    notify();
  }
  void setShowGrid(bool on) {
    m_bShowGrid = on ? 1 : 0;
    notify();
  }
  void setShowColHeadings(bool on) {
    m_bShowColHeadings = on ? 1 : 0;
    notify();
  }
  void setShowRowHeadings(bool on) {
    m_bShowRowHeadings = on ? 1 : 0;
    notify();
  }
  void setShowZeros(bool on) { m_bShowZeros = on ? 1 : 0; }
  void setRightToLeft(bool on) { m_bRightToLeft = on ? 1 : 0; }
  int32_t getFrozenFirstCol() const { return m_nFrozenFirstCol; }
  int32_t getFrozenCols() const { return m_nFrozenCols; }
  int32_t getFrozenFirstRow() const { return m_nFrozenFirstRow; }
  int32_t getFrozenRows() const { return m_nFrozenRows; }
  void setFrozenFirstCol(int32_t v) {
    m_nFrozenFirstCol = v;
    notify();
  }
  void setFrozenCols(int32_t v) {
    m_nFrozenCols = v;
    notify();
  }
  void setFrozenFirstRow(int32_t v) {
    m_nFrozenFirstRow = v;
    notify();
  }
  void setFrozenRows(int32_t v) {
    m_nFrozenRows = v;
    notify();
  }
  int32_t getFirstRow() const { return m_nFirstRow; }
  int32_t getFirstCol() const { return m_nFirstCol; }
  void setFirstRow(int32_t v) { m_nFirstRow = v; }
  void setFirstCol(int32_t v) { m_nFirstCol = v; }
  int32_t getMaxRow() const { return m_nMaxRow; }
  int32_t getMaxCol() const { return m_nMaxCol; }
  // The last row (column) the window shows; the grid's last by default.
  void setMaxRow(int32_t v) { m_nMaxRow = v; }
  void setMaxCol(int32_t v) { m_nMaxCol = v; }
  // The smallest first row (column) of the scrolling area; 0 by default.
  int32_t getMinRow() const { return m_nMinRow; }
  int32_t getMinCol() const { return m_nMinCol; }
  void setMinRow(int32_t v) { m_nMinRow = v; }
  void setMinCol(int32_t v) { m_nMinCol = v; }
  xlsSheet* getSheet() const override { return m_pSheet; }
  // The selection the file gives (cells or objects); it hears this
  // window as its layout.
  xlsSelection* getSelection() { return m_selection.get(); }
  const xlsSelection* peekSelection() const { return m_selection.get(); }
  // Clicking a cell selects its whole row.
  bool isRowSelect() const { return m_bRowSelect != 0; }
  bool isRowSelectionMode() const override { return m_bRowSelect != 0; }
  void setRowSelect(bool on) { m_bRowSelect = on ? 1 : 0; }
  // Three three-state options: 0 off, 1 on, 2 the window's owner decides.
  // The second one shows or hides the selection handles.
  static constexpr uint8_t kOptionOff = 0, kOptionOn = 1, kOptionAskOwner = 2;
  uint8_t getOptionA() const { return m_nOptionA; }
  uint8_t getOptionB() const { return m_nOptionB; }
  uint8_t getOptionC() const { return m_nOptionC; }
  // A value other than 0, 1 and 2 is stored as 2.
  void setOptionA(uint8_t v) { m_nOptionA = ThreeState(v); }
  // The outline symbols shown; the gridlines in the automatic colour.
  bool isShowOutline() const { return m_bShowOutline != 0; }
  void setShowOutline(bool on) { m_bShowOutline = on ? 1 : 0; }
  bool isAutoGridColor() const { return m_bAutoGridColor != 0; }
  void setAutoGridColor(bool on) { m_bAutoGridColor = on ? 1 : 0; }
  // The palette entry of the screen beyond the last row and column.
  int32_t getOutsideColor() const { return m_nOutsideColor; }
  void setOptionB(uint8_t v) { m_nOptionB = ThreeState(v); }
  void setOptionC(uint8_t v) { m_nOptionC = ThreeState(v); }

 private:
  static uint8_t ThreeState(uint8_t v) { return v <= kOptionAskOwner ? v : kOptionAskOwner; }
  // With a listener: the workbook counts a modification and the listener
  // hears kChangeSettings.
  void notify();
  uint8_t m_bShowFormulas = 0;
  int32_t m_nZoom = 10000;
  uint8_t m_bRightToLeft = 0;
  uint8_t m_bShowColHeadings = 1;
  uint8_t m_bShowGrid = 1;
  uint8_t m_bShowOutline = 0;
  uint8_t m_bShowRowHeadings = 1;
  uint8_t m_bShowZeros = 1;
  uint8_t m_bAutoGridColor = 1;
  int32_t m_nCellColor = 1;
  int32_t m_nOutsideColor = 2;
  int32_t m_nFrozenFirstCol = 0;
  int32_t m_nFrozenCols = 0;
  int32_t m_nFrozenFirstRow = 0;
  int32_t m_nFrozenRows = 0;
  int32_t m_nMaxCol = 255;
  int32_t m_nMaxRow = 65535;
  int32_t m_nMinCol = 0;
  int32_t m_nMinRow = 0;
  int32_t m_nFirstCol = 0;
  int32_t m_nFirstRow = 0;
  uint8_t m_bRowSelect = 0;
  uint8_t m_nOptionA = kOptionAskOwner;
  uint8_t m_nOptionB = kOptionAskOwner;
  uint8_t m_nOptionC = kOptionAskOwner;
  xlsSheet* m_pSheet;  // borrowed: the sheet owns its window
  xlsWindowListener* m_pListener = nullptr;  // borrowed
  // Copies of a window copy the selection into their own.
  struct Owned {
    std::unique_ptr<xlsSelection> p;
    explicit Owned(xlsSelectionLayout* layout) : p(std::make_unique<xlsSelection>(layout)) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned& o) {
      if (this != &o) p->copyFrom(*o.p);
      return *this;
    }
    xlsSelection* get() const { return p.get(); }
  };
  Owned m_selection{this};
};
