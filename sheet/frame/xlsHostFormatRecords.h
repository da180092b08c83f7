// The host's records of the cell-format commands (borders, fonts, number
// formats) in the byte layouts the host builds and reads.
//
// Border side bits (both records): 0 left, 1 top, 2 right, 3 bottom,
// 4 inner vertical, 5 inner horizontal.
#pragma once

#include <cstddef>
#include <cstdint>

// A border request: which sides, the line style (1-12; anything else is
// no line), the colour as 0xRRGGBB (0xFFFFFFFF: none) and, for requests
// of type 340, whether the command is recorded for undo.
struct xlsBorderRequest {
  uint16_t recordType = 340;
  uint32_t sideMask = 0;
  int32_t style = 0;
  uint32_t colour = 0xFFFFFFFFu;
  uint8_t recordUndo = 1;
};

// The border state of the selection for the host's border dialog
// (60 bytes): +0 type 326, +2 0, +4 the sides that have a line, +8 the
// style of the first of them, +12 width 0, +16 six colours (left, top,
// right, bottom, inner vertical, inner horizontal; 0xRRGGBB), +40 two
// reserved words, +48 the cell's fill colour, +52 and +56 whether the
// inner vertical and inner horizontal lines apply to the selection.
struct KrBorderPropertyRecord {
  uint16_t nType;
  uint16_t nReserved2;
  uint32_t nBorderMask;
  int32_t nBorderStyle;
  int32_t nBorderWidth;
  uint32_t nBorderLeftColor;
  uint32_t nBorderTopColor;
  uint32_t nBorderRightColor;
  uint32_t nBorderBottomColor;
  uint32_t nBorderVerticalColor;
  uint32_t nBorderHorizantalColor;
  uint32_t nReserved40[2];
  uint32_t nCellColor;
  int32_t bBorderVerticalEnabled;
  int32_t bBorderHorizantalEnabled;
};
static_assert(sizeof(KrBorderPropertyRecord) == 60, "the border record is 60 bytes");
static_assert(offsetof(KrBorderPropertyRecord, nBorderLeftColor) == 16, "+16 the first colour");
static_assert(offsetof(KrBorderPropertyRecord, nCellColor) == 48, "+48 the fill colour");

// The host's font record (76 bytes, little-endian): +0 the event type
// (32 bits), +12 the size in points (16 bits), +14 the underline type (1
// single, 3 double, 21 single accounting, 22 double accounting), +16 the
// style word, +20 the mask of the attributes given, +24 the face name
// (8-bit text, NUL-terminated, 32 bytes), +56 the colour 0xRRGGBB
// (0xFFFFFFFF none), +72 the record-undo flag.
struct xlsHostFontRecord {
  static constexpr size_t kSize = 76;
  static constexpr size_t kEventType = 0, kSize16 = 12, kUnderline = 14, kStyle = 16, kMask = 20, kFace = 24,
                          kFaceSize = 32, kColour = 56, kRecordUndo = 72;
  // Style word bits.
  static constexpr uint32_t kBold = 0x400, kItalic = 0x200, kUnderlined = 0x100, kStrikeout = 0x80,
                            kSuperscript = 1, kSubscript = 2;
  // Mask bits: the attributes the record gives.
  static constexpr uint32_t kMaskName = 0x3, kMaskSize = 1u << 2, kMaskBold = 1u << 5, kMaskItalic = 1u << 6,
                            kMaskUnderline = 1u << 7, kMaskStrikeout = 1u << 8, kMaskSubscript = 1u << 12,
                            kMaskSuperscript = 1u << 13, kMaskColour = 1u << 14;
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
static_assert(sizeof(xlsHostFontRecord) == xlsHostFontRecord::kSize, "the host's font record size");

// The host's number-format request (event 806, 24 bytes): +0 the event
// type (16 bits), then 16-bit fields: +2 the category (0 General .. 9
// Text), +4 decimals, +6 thousands separator (0/1), +8 currency symbol,
// +10 negative style, +12 accounting symbol, +14 date type, +16 time
// type, +18 fraction type; +20 the record-undo byte.
struct xlsHostNumberFormatRecord {
  static constexpr size_t kSize = 24;
  static constexpr size_t kCategory = 2, kDecimals = 4, kThousands = 6, kCurrency = 8, kNegative = 10,
                          kAccounting = 12, kDate = 14, kTime = 16, kFraction = 18, kRecordUndo = 20;
};
