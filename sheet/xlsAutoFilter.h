// The autofilter of a sheet as the binary reader finds it: the filter
// area and, per filtered column, its join and top-n settings with up to two
// conditions (AUTOFILTER records).
//
//   AUTOFILTER  column (2), flags (2: join 0-1, simple 2-3, top n 4, top 5,
//               percent 6, count 7-15), two conditions of 10 bytes, then the
//               strings of the string conditions (a flag byte, then the
//               characters: 16-bit when bit 0 is set)
//   condition   value type (1), comparison (1), then by type: 2 an RK number
//               (4, then 4 unused), 4 a double (8), 6 a string (4 unused,
//               character count (1), 3 unused), 8 a boolean or error (value,
//               error flag, 6 unused); 0, 12 (all blanks) and 14 (all
//               non-blanks) hold nothing
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/KrString.h"
#include "sheet/xlsRange.h"

class xlsSheet;

struct xlsAutoFilterCondition {
  enum : int32_t { kUndefined = 0, kRk = 2, kDouble = 4, kString = 6, kBoolError = 8 };
  int32_t type = kUndefined;
  uint8_t comparison = 0;
  uint32_t rk = 0;
  double number = 0;  // the RK value or the double
  uint8_t length = 0;  // characters of a string condition
  KrString text;
  uint8_t value = 0;
  uint8_t errorFlag = 0;
};

class xlsAutoFilterColumn {
 public:
  // Reads both conditions and their strings from a record body that starts
  // with the column and flag words; false (and no conditions) when a value
  // type is unknown or the record is short.
  bool readConditions(const uint8_t* data, size_t size);

  int32_t column = 0;
  uint16_t flags = 0;
  uint8_t join() const { return static_cast<uint8_t>(flags & 3); }
  bool topN() const { return (flags & 0x10) != 0; }
  uint16_t topCount() const { return static_cast<uint16_t>(flags >> 7); }
  std::vector<xlsAutoFilterCondition> conditions;  // at most two
};

class xlsAutoFilter {
 public:
  // The most filtered columns a sheet keeps.
  static constexpr size_t kMaxColumns = 16384;

  // A new state stored in the sheet (the sheet owns it); null without a sheet.
  static xlsAutoFilter* createAutoFilter(xlsSheet* sheet);

  xlsRange range{-1, -1, -1, -1};
  std::vector<xlsRange> ranges{xlsRange(-1, -1, -1, -1)};
  xlsSheet* sheet = nullptr;  // borrowed
  int32_t buttonCount = 0;    // AUTOFILTERINFO
  std::vector<std::unique_ptr<xlsAutoFilterColumn>> columns;

  // An AUTOFILTER record: the column is kept when its conditions read;
  // false when they do not (the filter column is dropped, the sheet stays).
  bool readColumn(const uint8_t* data, size_t size);
};
