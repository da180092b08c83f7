// The host's chart requests on a sheet, for the chart command tests: the
// little-endian fields of the request records, the insert (790) and
// insert-all (808) records as the host builds them, and a workbook whose
// first sheet holds a small table at B2:D6 (a header row, categories in B,
// two series of four values).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "common/text/KrString.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameChartState.h"

namespace chart_requests {

inline void put16(std::vector<uint8_t>& r, size_t at, int32_t v) {
  r[at] = static_cast<uint8_t>(v & 0xFF);
  r[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline void put32(std::vector<uint8_t>& r, size_t at, int32_t v) {
  put16(r, at, v & 0xFFFF);
  put16(r, at + 2, (v >> 16) & 0xFFFF);
}
inline int32_t get16(const std::vector<uint8_t>& r, size_t at) { return static_cast<int16_t>(r[at] | (r[at + 1] << 8)); }
inline int32_t get32(const std::vector<uint8_t>& r, size_t at) {
  return static_cast<int32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) | (static_cast<uint32_t>(r[at + 3]) << 24));
}
inline void putText(std::vector<uint8_t>& r, size_t at, const std::string& s) { std::memcpy(&r[at], s.data(), s.size()); }
inline std::string getText(const std::vector<uint8_t>& r, size_t at) {
  return std::string(reinterpret_cast<const char*>(&r[at]));
}

// The insert event's record (790).
inline std::vector<uint8_t> insertRecord(int32_t type, const xlsRange& range, int32_t seriesIn,
                                         const std::string& title, int32_t legend) {
  std::vector<uint8_t> r(kSheetChartInfoRecordSize, 0);
  put16(r, 0, 790);
  put16(r, 2, type);
  put32(r, 4, range.row1);
  put32(r, 8, range.col1);
  put32(r, 12, range.row2);
  put32(r, 16, range.col2);
  put16(r, 36, seriesIn);
  putText(r, 38, title);
  put16(r, 320, legend);
  put16(r, 328, 2);
  r[331] = 1;
  return r;
}

// The insert-all event's record (808); legend 0 hides the legend.
inline std::vector<uint8_t> typeRecord(int32_t type, int32_t subtype, const xlsRange& range, int32_t legend = 0) {
  std::vector<uint8_t> r(kSheetChartTypeRecordSize, 0);
  put16(r, 0, 808);
  put16(r, 2, type);
  put16(r, 4, subtype);
  put32(r, 8, range.row1);
  put32(r, 12, range.col1);
  put32(r, 16, range.row2);
  put32(r, 20, range.col2);
  put16(r, 40, 1);
  put16(r, 324, legend);
  put16(r, 326, 2);
  r[329] = 1;
  return r;
}

// A workbook of one sheet with the table at B2:D6, and the frame's chart
// state the requests go to.
class ChartRequestFixture : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    owned = std::make_unique<xlsBook>(nullptr, false, false);
    owned->reset(true);
    sheet = owned->getSheet(0);
    sheet->setName(KrString("Sheet1"));
    sheet->getOrCreateCell(1, 2)->setString(KrString("Rain"));
    sheet->getOrCreateCell(1, 3)->setString(KrString("Snow"));
    for (int32_t r = 2; r <= 5; ++r) {
      sheet->getOrCreateCell(r, 1)->setString(KrString(std::string(1, static_cast<char>('a' + r)).c_str()));
      sheet->getOrCreateCell(r, 2)->setNumber(r);
      sheet->getOrCreateCell(r, 3)->setNumber(10 * r);
    }
  }
  void TearDown() override {
    CloseSheetFrame();
    state.reset();
    owned.reset();
    KrTestHeap::TearDown();
  }

  std::unique_ptr<xlsBook> owned;
  xlsSheet* sheet = nullptr;
  xlsFrameChartState state;
};

}  // namespace chart_requests
