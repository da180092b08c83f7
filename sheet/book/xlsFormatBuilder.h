// xlsFormatBuilder: the format state of a range. Made for a range, it
// collects attribute by attribute the value of the range's first cell and
// whether every other cell agrees (a flag cleared means "mixed"); the
// requested changes are then written to every cell of a range.
//
// Writing goes through the builder's applier. The one it starts with
// changes the cells' own formats (fonts, fills, borders and formats are
// entered in the workbook); another applier may take the changes elsewhere,
// such as a display layer kept apart from what the workbook stores.
//
// Lines: the outline of the range (top, left, bottom, right) and the inner
// vertical and horizontal lines. A cell on the range's first row takes the
// outline top as its top edge, any other cell the inner horizontal line;
// likewise for the other three edges.
#pragma once

#include <cstdint>
#include <memory>

#include "common/text/KrString.h"
#include "sheet/ranges/xlsFormatChange.h"

class xlsBook;
class xlsCellBorder;
class xlsCellFormat;
class xlsCellRecord;
class xlsRange;
class xlsSheet;

class xlsFormatBuilder : public xlsFormatChange {
 public:
  // Attribute identifiers of this state (the font and fill ones are the
  // format-change record's).
  enum Attribute : int32_t {
    kHAlign = 9,
    kVAlign = 10,
    kWrap = 11,
    kNumberFormatId = 18,
    kNumberFormatText = 19,
    kTopStyle = 20,
    kLeftStyle = 21,
    kBottomStyle = 22,
    kRightStyle = 23,
    kInnerVStyle = 24,
    kInnerHStyle = 25,
    kTopColour = 26,
    kLeftColour = 27,
    kBottomColour = 28,
    kRightColour = 29,
    kInnerVColour = 30,
    kInnerHColour = 31,
    kLocked = 32,
    kHidden = 33,
  };
  // The six lines, in the order of the style and colour identifiers.
  enum Line : int32_t {
    kTop = 0,
    kLeft = 1,
    kBottom = 2,
    kRight = 3,
    kInnerV = 4,
    kInnerH = 5,
    kLines = 6
  };
  // Edges of a cell as its border record keeps them.
  enum Edge : int32_t { kEdgeLeft = 0, kEdgeTop = 1, kEdgeRight = 2, kEdgeBottom = 3 };
  // Clear modes: while neighbours of the outline are cleared, the edge that goes.
  enum ClearMode : uint8_t {
    kClearTopEdge = 1,
    kClearLeftEdge = 2,
    kClearBottomEdge = 4,
    kClearRightEdge = 8
  };

  // Writes the builder's changes to one cell (or, in a clear mode, clears
  // that one edge of it).
  class Applier {
   public:
    virtual ~Applier() = default;
    // Whether missing cells of the range are made before the walk.
    virtual bool makesCells() const { return false; }
    // Called once before each walk of applyToRange.
    virtual void begin(xlsFormatBuilder&) {}
    virtual void apply(xlsFormatBuilder& builder, xlsSheet* sheet, int32_t row, int32_t col) = 0;
  };

  // A state without a range: every attribute cleared (nothing requested).
  xlsFormatBuilder();
  // Collects over one range of the sheet (clamped to the grid); the first
  // cell is the active one.
  xlsFormatBuilder(xlsSheet* sheet, int32_t firstRow, int32_t firstCol, int32_t lastRow,
                   int32_t lastCol);
  // Collects over every range of the selection on every selected sheet;
  // the selection's active cell supplies the first values.
  explicit xlsFormatBuilder(class xlsSelectedSheets& sheets);
  ~xlsFormatBuilder() override;

  xlsPalette* getPalette() override;

  // True when the attribute differs across the collected range.
  bool isMixed(int32_t id) const;
  void setValid(int32_t id, bool valid);
  bool isValid(int32_t id) const;
  // Every identifier of this state and of the format-change record.
  void setAllValid(uint8_t flag);
  // Clears the requests of this state's identifiers, the border summary,
  // the six line colours, the clear mode and the font index; both inside
  // lines become available again.
  void resetChanges();
  // A later apply writes the number-format, alignment, border and
  // protection groups.
  void markApplyAll();

  // Requests (each marks its attribute valid and its group written).
  void setHAlign(uint16_t v);
  void setVAlign(uint16_t v);
  void setWrap(uint8_t v);
  void setLocked(uint8_t v);
  void setHidden(uint8_t v);
  void setNumberFormatId(int32_t id);
  // The code a later apply gives the cells (compiled and added to the
  // workbook when it has no equal format).
  void setNumberFormatCode(const KrString& code);
  // Fills the host's Format Cells record from the collected state (flags
  // 0: every part, else the number part only): 1, 0 without a record, -1
  // when the state has no number format code (xlsFormatDialog.cpp).
  int32_t fillDialogRecord(struct xlsFormatDialogRecord* record, int32_t flags) const;
  // style: a cell border style (0 none, 1 thin ... 13); colour: a colour
  // reference (palette slot, or a direct painter colour marked by
  // 0x03000000; the cells' own borders take the nearest palette slot).
  void setLine(int32_t line, uint8_t style, uint32_t colour);
  void setLineStyle(int32_t line, uint8_t style);
  void setLineColour(int32_t line, uint32_t colour);
  // The font and fill colours as references (no palette look-up).
  void setFontColourReference(int32_t reference);
  void setFillColourReference(int32_t reference);

  // The collected or requested values.
  uint16_t getHAlign() const { return hAlign_; }
  uint16_t getVAlign() const { return vAlign_; }
  uint8_t getWrap() const { return wrap_; }
  uint8_t getLocked() const { return locked_; }
  uint8_t getHidden() const { return hidden_; }
  int32_t getNumberFormatId() const { return numFormatId_; }
  const KrString& getNumberFormatCode() const { return numFormatText_; }
  uint8_t lineStyle(int32_t line) const { return line >= 0 && line < kLines ? styles_[line] : 0; }
  uint32_t lineColour(int32_t line) const {
    return line >= 0 && line < kLines ? colours_[line] : 0;
  }
  // The six line colours as painter colours (red in bits 0-7).
  uint32_t resolvedColour(int32_t line) const {
    return line >= 0 && line < kLines ? resolved_[line] : 0;
  }
  // Whether an inner line applies to the collected range (a single-row
  // range has no inner horizontal line, a single-column one no inner vertical).
  bool innerHAvailable() const { return innerHAvailable_ != 0; }
  bool innerVAvailable() const { return innerVAvailable_ != 0; }

  // Group flags: which groups a later apply writes (the font and fill
  // groups follow the format-change record's own flags).
  bool writesFont() const { return fontChanged != 0; }
  bool writesFill() const { return fillChanged != 0; }
  bool writesNumber() const { return numberGroup_ != 0; }
  bool writesAlignment() const { return alignmentGroup_ != 0; }
  bool writesBorder() const { return borderGroup_ != 0; }
  bool writesProtection() const { return protectionGroup_ != 0; }
  uint8_t clearMode() const { return clearMode_; }
  bool anyCellChange() const { return anyCellChange_ != 0; }

  // The line that lands on an edge of a cell of the range being applied:
  // the outline on the range's outer rows and columns, the inner line
  // elsewhere.
  int32_t lineAt(int32_t edge, int32_t row, int32_t col) const;

  // The applier used by applyToRange (borrowed; null: the cells' own formats).
  void setApplier(Applier* applier) { applier_ = applier; }
  // Writes the requested changes to every cell of the range; with the
  // border group, the touching edges of the neighbours are cleared so that
  // the outline is the only line drawn (above and to the left only with
  // fixNeighbours). False for a range outside the grid or without a workbook.
  bool applyToRange(xlsSheet* sheet, int32_t firstRow, int32_t firstCol, int32_t lastRow,
                    int32_t lastCol, bool fixNeighbours);

  // Writes the changes to every range of the selection on every selected
  // sheet; a range of whole rows, whole columns or the whole sheet changes
  // the row or column records and the cells there are (no cell is made for
  // them). Each sheet is told it changed. 1 when a sheet took the changes.
  int32_t applyToSelection(class xlsSelectedSheets& sheets);

  // The range of the last collect or apply.
  int32_t firstRow() const { return row1_; }
  int32_t firstCol() const { return col1_; }
  int32_t lastRow() const { return row2_; }
  int32_t lastCol() const { return col2_; }
  xlsSheet* sheet() const { return sheet_; }
  xlsBook* book() const { return book_; }
  int32_t fontIndex() const { return fontIndex_; }

  // The edge of a cell, taken from its neighbour when the cell has none:
  // style and colour reference (0, 0 when neither has a line).
  static void edgeOf(xlsSheet* sheet, int32_t row, int32_t col, int32_t edge, uint8_t* style,
                     uint32_t* colour);

 private:
  class CellFormats;  // the applier that writes the cells' own formats

  void collect();
  // The formats and edges of the current range merged into what was
  // collected before.
  void collectMore();
  // The row or column records and the present cells of a range of whole
  // lines take the changes.
  void applyToLines(xlsSheet* sheet, const xlsRange& range);
  void prepareApply(xlsSheet* sheet, int32_t r1, int32_t c1, int32_t r2, int32_t c2);
  void takeFirst(const xlsCellFormat* format);
  void merge(const xlsCellFormat* format);
  void compareEdges(int32_t row, int32_t col);
  void resolveLineColours();
  void walkRange(xlsSheet* sheet, int32_t r1, int32_t c1, int32_t r2, int32_t c2, Applier* applier);

  xlsSheet* sheet_ = nullptr;
  xlsBook* book_ = nullptr;
  int32_t row1_ = 0, col1_ = 0, row2_ = -1, col2_ = -1;
  int32_t activeRow_ = 0, activeCol_ = 0;
  KrString numFormatText_;
  int32_t numFormatId_ = -1;
  uint16_t hAlign_ = 0, vAlign_ = 0;
  uint8_t wrap_ = 0, locked_ = 0, hidden_ = 0;
  uint8_t styles_[kLines] = {};
  uint32_t colours_[kLines] = {};
  uint32_t resolved_[kLines] = {};
  uint8_t valid_[34] = {};
  uint8_t innerHAvailable_ = 1, innerVAvailable_ = 1;
  uint8_t numberGroup_ = 0, alignmentGroup_ = 0, borderGroup_ = 0, protectionGroup_ = 0;
  uint8_t clearMode_ = 0;
  uint8_t anyCellChange_ = 0;
  int32_t fontIndex_ = -1;
  Applier* applier_ = nullptr;
  std::unique_ptr<Applier> cellFormats_;
};
