// xlsRangeFormatter: applies one format change to an area of a sheet. Each
// format the area uses is copied once per run, the copy changed by the
// subclass's `change` and entered in the workbook (an equal format already
// there is reused), and the cells, rows and columns of the area take the
// converted index.
#pragma once

#include <cstdint>
#include <map>

class xlsBook;
class xlsCellFormat;
class xlsSheet;

class xlsRangeFormatter {
 public:
  xlsRangeFormatter() = default;
  virtual ~xlsRangeFormatter() = default;
  xlsRangeFormatter(const xlsRangeFormatter&) = delete;
  xlsRangeFormatter& operator=(const xlsRangeFormatter&) = delete;

  // The change made to each copied format.
  virtual void change(xlsCellFormat* format) = 0;

  // Every index maps to `index` (negative: conversion again).
  void setDirectIndex(int32_t index) { m_nDirect = index; }
  // The converted index of a format of the workbook (the index itself when
  // it names no format or the workbook's table is full).
  int32_t mapFormat(int32_t index);
  // Converts the area: whole rows and whole columns also convert their row
  // or column formats; then every existing cell of the area. False for an
  // area outside the grid or without a workbook.
  bool applyToRange(xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // The converted index of one format (-1 without a workbook).
  int32_t applyToFormat(xlsSheet* sheet, int32_t index);

 private:
  xlsSheet* m_pSheet = nullptr;
  xlsBook* m_pBook = nullptr;
  int32_t m_nDirect = -1;
  std::map<int32_t, int32_t> m_converted;  // this run's conversions
};
