// KwpRangeRecord: one page range of the document's page-number sections,
// with the numbering and the look of the numbers printed on its pages.
// Lists copy records as raw blocks.
#pragma once

#include <cstdint>

struct KwpRangeRecord {
  static constexpr uint32_t kPrintNumbers = 0x01;  // flags bit 0
  static constexpr uint8_t kBottom = 2;            // position value
  enum Alignment : uint8_t { kLeft = 0, kCentre = 1, kRight = 2, kOutside = 3, kInside = 4 };

  int32_t firstPage;    // 1-based
  int32_t pageCount;    // 0: up to the end
  int32_t firstNumber;  // shown on the first page
  uint8_t position;     // 2 bottom margin, else top margin
  uint8_t alignment;
  uint8_t numberFormat;  // format code of FormatNumberText
  uint8_t reserved0;
  uint16_t charProps;  // index into the character pool
  uint8_t reserved1[2];
  int32_t distance;  // twips from the margin line
  uint32_t flags;
  int32_t size;  // twips; <= 0 means 200
  uint32_t backgroundColour;
  uint32_t textColour;  // 0x00BBGGRR
  uint16_t decoration;  // '-' frames the number with dashes
  uint16_t faceName[32];
  uint8_t reserved2[2];

  void setDefaults();
  // Writes the number in the record's format into out (capacity units,
  // terminated when room is left), "- " before it and " -" after it when asked
  // and the record has a decoration. Answers the characters written; 0 for
  // number <= 0 or no buffer.
  int32_t formatNumber(uint16_t* out, int32_t capacity, int32_t number, bool withPrefix,
                       bool withSuffix) const;
};

static_assert(sizeof(KwpRangeRecord) == 108, "range record size");
