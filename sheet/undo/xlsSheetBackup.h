// xlsSheetBackup: what an undo record keeps of one sheet: a band of whole
// rows (the row objects with their cells, formats and formulas), the row
// and column information lists, the merged areas, the comments and the
// hyperlinks, the drawing objects, each only when asked for. `restore` puts the kept parts back
// over the live sheet; the parts not kept stay as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class xlsCommentList;
class xlsHyperlinkList;
class xlsMergedCells;
class xlsObj;
class xlsRow;
class xlsSheet;
class xlsSheetObjList;

class xlsSheetBackup {
 public:
  enum Part : uint32_t {
    kRows = 1,       // the band row1..row2
    kWhole = 2,      // every row of the sheet (the band becomes all rows)
    kRowInfo = 4,
    kColInfo = 8,
    kMerges = 16,
    kComments = 32,
    kLinks = 64,
    kObjects = 128,  // the drawing objects in their order
  };

  xlsSheetBackup();
  ~xlsSheetBackup();
  xlsSheetBackup(const xlsSheetBackup&) = delete;
  xlsSheetBackup& operator=(const xlsSheetBackup&) = delete;

  // Copies the parts of `sheet`; the band is clamped to the rows the sheet
  // holds (a band over whole columns walks the existing rows only). Throws
  // std::bad_alloc when memory runs out (nothing of the sheet changes).
  void capture(xlsSheet* sheet, uint32_t parts, int32_t row1, int32_t row2);
  // The same parts and band taken again from the sheet as it stands now.
  void captureLike(const xlsSheetBackup& other, xlsSheet* sheet);
  void restore(xlsSheet* sheet) const;

  int32_t getSheetIndex() const { return sheetIndex_; }
  void setSheetIndex(int32_t i) { sheetIndex_ = i; }
  uint32_t getParts() const { return parts_; }
  int32_t getRow1() const { return row1_; }
  int32_t getRow2() const { return row2_; }
  // The cells kept (the memory rule counts them).
  int64_t getCellCount() const { return cells_; }

 private:
  void release();
  void restoreObjects(xlsSheet* sheet) const;

  int32_t sheetIndex_ = -1;
  uint32_t parts_ = 0;
  int32_t row1_ = 0, row2_ = -1;
  int32_t keptEnd_ = -1;  // the last row of the band the sheet held
  int32_t rowCount_ = 0;  // the sheet's row count when whole
  int64_t cells_ = 0;
  std::vector<xlsRow*> rows_;  // owned; null for a row the sheet did not have
  xlsObj* rowInfo_ = nullptr;  // owned
  xlsObj* colInfo_ = nullptr;  // owned
  std::unique_ptr<xlsMergedCells> merges_;
  std::unique_ptr<xlsCommentList> comments_;
  std::unique_ptr<xlsHyperlinkList> links_;
  std::unique_ptr<xlsSheetObjList> objects_;
};
