// What the workbook reader sees of the formula codec while a file is read:
// token streams decoded into formulas, and the link tables (referenced
// workbooks, their sheets and names, cached external values) handed over
// record by record before the cell formulas that use them. The bodies here
// do nothing; the codec implements them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class xlsFormula;
class XlsRecordReader;

// A BIFF5 EXTERNSHEET entry as the workbook reader hands it over.
struct xlsBiff5ExternSheet {
  int16_t kind = 0;      // 2 or 4 this workbook, 0x3A add-in, else another workbook
  std::string fileName;  // empty: this workbook
  std::string sheetName;
  int32_t book = -1;   // set by the codec: its book entry
  int32_t sheet = -1;  // set by the codec: the sheet index in that book
  std::vector<int16_t> nameIndices;
};

class xlsBiffFormulaReader {
 public:
  // Flags of decode: references written absolute; a shared formula without
  // a leading marker.
  static constexpr int32_t kDecodeAbsolute = 2;
  static constexpr int32_t kDecodeShared = 4;

  virtual ~xlsBiffFormulaReader() = default;
  virtual const xlsFormula* getNameFormula(int32_t i) {
    (void)i;
    return nullptr;
  }
  virtual void addExternName(const std::string& name, int32_t flags, const xlsFormula* formula) {
    (void)name, (void)flags, (void)formula;
  }
  virtual void addBiff5ExternSheet(int32_t id, int32_t sheet, const xlsBiff5ExternSheet& entry) {
    (void)id, (void)sheet, (void)entry;
  }
  virtual void addExternSheet(int32_t index, int32_t bookIndex, int32_t firstSheet,
                              int32_t lastSheet) {
    (void)index, (void)bookIndex, (void)firstSheet, (void)lastSheet;
  }
  // The token stream at [start, start + length) of bytes, its array-constant
  // data after it, decoded for the cell (baseRow, baseCol). Null when the
  // stream names an unknown function or a call outside its argument counts.
  virtual const xlsFormula* decode(const std::vector<uint8_t>& bytes, int32_t start, int32_t length,
                                   int32_t baseRow, int32_t baseCol, int32_t flags) {
    (void)bytes, (void)start, (void)length, (void)baseRow, (void)baseCol, (void)flags;
    return nullptr;
  }
  // The same, the token stream (length bytes) and its array-constant data
  // taken from the record reader.
  virtual const xlsFormula* decodeRecord(int32_t length, int32_t baseRow, int32_t baseCol,
                                         int32_t flags, XlsRecordReader* reader) {
    (void)length, (void)baseRow, (void)baseCol, (void)flags, (void)reader;
    return nullptr;
  }
  virtual void readNameFormulas(XlsRecordReader* reader) { (void)reader; }
  virtual void addSupBook(bool selfFlag, int32_t noBookFlag, const std::string& name,
                          const std::vector<std::string>& sheetNames) {
    (void)selfFlag, (void)noBookFlag, (void)name, (void)sheetNames;
  }
  virtual void setCachedSheet(int32_t count, int32_t sheet) { (void)count, (void)sheet; }
  virtual void readCachedValues(XlsRecordReader* reader) { (void)reader; }
};
