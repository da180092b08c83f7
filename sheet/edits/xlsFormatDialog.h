// The host's Format Cells dialog edits a few choices (category, decimals,
// thousands, negative style, currency symbol, date, time and fraction
// type), not format codes: the choices become a number-format code here,
// and a selection's format state is read back into the dialog's record,
// recognising the codes written here and the common variants of files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text/KrString.h"

class xlsFormatBuilder;
class xlsSelectedSheets;
class xlsTextBuffer;

// The dialog record the host reads, little-endian:
//   0 u16 category (0 General .. 9 Text; 0xFFFF mixed)   2 u16 decimals
//   4 u8  thousands            6 u16 currency symbol      8 u16 negative style
//  10 u16 accounting symbol   12 u16 date type           14 u16 time type
//  16 u16 fraction type       18 u16 horizontal alignment code
//  20 u16 vertical alignment code                        22 u16 style value
//  24 32 bytes font name, UTF-8, zero-filled              56 u32 size in points
//  60 u32 font colour (red in bits 16-23)                 64 9 x u8 font attributes
//  76 u32 mask of the attributes the selection agrees on  80 u32 border style nibbles
//  84 6 x i32 border colours (-1 mixed or none)          108 i32 fill colour
// 116 u8  wrap
struct xlsFormatDialogRecord {
  static constexpr size_t kSize = 120;
  static constexpr size_t kCategory = 0, kDecimals = 2, kThousands = 4, kCurrency = 6, kNegative = 8,
                          kAccounting = 10, kDate = 12, kTime = 14, kFraction = 16, kHAlign = 18,
                          kVAlign = 20, kStyle = 22, kFontName = 24, kFontSize = 56, kFontColour = 60,
                          kAttributes = 64, kMask = 76, kBorderStyles = 80, kBorderColours = 84,
                          kFillColour = 108, kWrap = 116;
  uint8_t bytes[kSize] = {};

  uint16_t u16(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
  uint32_t u32(size_t at) const {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
  }
  void put16(size_t at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};
static_assert(sizeof(xlsFormatDialogRecord) == xlsFormatDialogRecord::kSize, "the host's record size");

// The choices of the dialog.
struct xlsNumberFormatChoices {
  int32_t category = 0;
  int32_t decimals = 0;
  bool thousands = false;
  int32_t currencySymbol = 0;    // 0 none, 1 won, 2 dollar, 3 pound, 4 euro, 5 yen, 6 yuan, 7 baht, 8 shekel
  int32_t accountingSymbol = 0;  // the same
  int32_t negativeStyle = 3;     // 0 red in parentheses, 1 parentheses, 2 red, 3 plain, 4 red with minus
  int32_t dateType = 0;          // 0-9
  int32_t timeType = 0;          // 0-4
  int32_t fractionType = 0;      // 0-8
};

// The currency tag of a symbol ("[$", the symbol, "-", the locale number,
// "]", a space after the euro and the shekel): replacing the text, or
// appended to it. Nothing for symbol 0 or one out of range.
void BuildCurrencyTag(xlsTextBuffer* out, int32_t symbol);
void AppendCurrencyTag(xlsTextBuffer* out, int32_t symbol);
// The code of the choices; empty for a category or sub-type out of range.
void BuildNumberFormatCode(const xlsFormatBuilder* state, xlsTextBuffer* out, const xlsNumberFormatChoices& c);
// Reads a format code back into the choices (the number part of the
// dialog record); false for an empty code.
bool ReadNumberFormatChoices(const KrString& code, int32_t category, xlsNumberFormatChoices* out);
// The Format Cells command: the choices' code is stored in the state when
// it differs from the state's code and applied to the selection on every
// selected sheet. 1, or -3 for choices that build no code.
int32_t ApplyNumberFormatChoices(xlsFormatBuilder* state, xlsSelectedSheets& sheets,
                                 const xlsNumberFormatChoices& choices);
// The record's colours hold red in bits 16-23, painter colours in bits 0-7:
// the one swap turns either into the other.
uint32_t SwapDialogColour(uint32_t colour);
