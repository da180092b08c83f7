// The headers and footers of a binary presentation: which of the date,
// slide-number and footer placeholders of a master show on its slides and
// what they say, and the date formats of date fields.
#pragma once

#include <cstdint>
#include <string>

#include "ppt/binary/PptRecord.h"

struct PptHeadersFooters {
  // The headers-and-footers atom as one word: the date format in the low 16
  // bits; bit 16 has date, 17 today's date, 18 user date, 19 slide number,
  // 20 header, 21 footer.
  uint32_t flags = 0;
  std::u16string texts[4];  // user date, header, footer, (unused)
  bool given[4] = {};       // which texts the container holds

  // Whether the placeholder of the type (7 date, 8 slide number, 9 footer,
  // 10 header) shows.
  bool shows(int32_t placeholderType) const;
};

// Reads a headers-and-footers container; false when it is none.
bool PptReadHeadersFooters(const PptBytes& bytes, const PptRecordHeader& container, PptHeadersFooters* out);

// The date and time (month 1-12, hour 0-23) written in one of the thirteen
// date formats; an index of 12 or more uses format 12.
std::u16string PptFormatDate(int32_t format, int year, int month, int day, int hour, int minute, int second);
