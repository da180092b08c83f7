// xlsNumberFormatTable: the locale conventions for numbers and dates (fixed
// to English, United States) and the code of every built-in number format.
// One instance serves the process; localised codes are cached per id.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class xlsTextBuffer;

class xlsNumberFormatTable : public xlsObj {
 public:
  static constexpr int32_t kBuiltInCount = 64;

  static const xlsNumberFormatTable* instance();

  const char* fullWeekdayName(int32_t i) const;  // 0 Sunday
  const char* shortWeekdayName(int32_t i) const;
  int32_t builtInCount() const { return kBuiltInCount; }
  // The raw code (with placeholders 0x01..0x1C) of an id, or null.
  const char* builtInCode(int32_t id) const;
  int32_t isLocalCurrencyCode(int32_t id) const;
  int32_t mapBuiltInId(int32_t id) const;
  static bool isGroupedNumberId(int32_t id);
  static bool isAccountingId(int32_t id) { return id >= 41 && id <= 44; }
  static const int32_t* currencyIdList(int32_t* count);
  static const char* errorText(int32_t code);
  // 1..8 for an error literal, -1 for "#GETTING_DATA", 0 otherwise.
  static int32_t errorCode(const char* text);
  const char* fullMonthName(int32_t m) const;  // 1..12
  const char* shortMonthName(int32_t m) const;
  uint16_t charTable(int32_t table, int32_t index) const;
  // The era-year text of a year (modes 1 Korean, 2-4 Japanese, 10 test).
  void eraYear(xlsTextBuffer* out, int32_t year, int32_t digits, int32_t mode, int32_t month, int32_t day) const;

  // The localised code of a built-in id (placeholders replaced); empty for
  // an id without one. The text stays valid while the table lives.
  const xlsTextBuffer* localizedCode(int32_t id) const;

  // Locale settings.
  uint16_t decimalSeparator() const { return '.'; }
  uint16_t thousandsSeparator() const { return ','; }
  uint16_t listSeparator() const { return ','; }
  uint16_t dateSeparator() const { return '/'; }
  uint16_t timeSeparator() const { return ':'; }
  const char* currencySymbol() const { return "$"; }
  // The digits a currency amount shows after its decimal separator.
  int32_t currencyDigits() const;
  // A piece of the currency format codes: 0 the positive prefix, 1 the
  // positive suffix, 2 the negative prefix, 3 the negative suffix, of the
  // accounting or the currency form, with or without the symbol.
  void appendCurrencyPiece(xlsTextBuffer* out, int32_t piece, bool accounting, bool withSymbol) const;
  const char* designator() const { return "AM/PM"; }
  int32_t dateOrder() const { return 0; }  // month-day-year
  int32_t dateStyle() const { return 0; }
  bool twelveHourClock() const { return true; }
  int32_t languageCode() const { return 0; }
  // The numeric code of the host locale ("en" "US" is 1).
  int32_t hostLocaleCode() const { return 1; }
  static int32_t hostLocaleCodeFor(const char* locale);
  uint16_t escapeChar() const { return '\\'; }

  ~xlsNumberFormatTable() override;

 private:
  xlsNumberFormatTable();
  mutable xlsTextBuffer* cache_[kBuiltInCount] = {};
};

// The built-in number-format id of a format style code 1..22 (number,
// currency, percent, date and time styles); 0 for any other code.
int32_t xlsBuiltinFormatForStyle(int32_t code);
