// The control words the RTF reader knows, by id. The id of a word is its
// index in the table; names carry their leading backslash except the
// shape-property names and the field word (ids 205 to 216).
#pragma once

#include <cstdint>

constexpr int32_t kRtfKeywordCount = 226;

// Ids the reader acts on by name.
enum RtfKeywordId : int32_t {
  kRtfAnsiCpg = 9,
  kRtfLoneBackslash = 11,
  kRtfBkmkEnd = 26,
  kRtfBkmkStart = 27,
  kRtfColorTbl = 51,
  kRtfStar = 61,
  kRtfFont = 65,
  kRtfFCharset = 67,
  kRtfFonttbl = 73,
  kRtfFooter = 74,
  kRtfFooterR = 77,
  kRtfFootnote = 79,
  kRtfHeader = 95,
  kRtfHeaderR = 98,
  kRtfInfo = 103,
  kRtfLine = 106,
  kRtfLdblQuote = 109,
  kRtfLQuote = 111,
  kRtfObject = 118,
  kRtfPage = 120,
  kRtfPar = 123,
  kRtfPict = 125,
  kRtfPnText = 137,
  kRtfRdblQuote = 145,
  kRtfRQuote = 149,
  kRtfRtf = 150,
  kRtfShp = 162,
  kRtfStylesheet = 168,
  kRtfTab = 171,
  kRtfUnicode = 183,
  kRtfUc = 184,
  kRtfGroupClose = 197,
  kRtfGroupOpen = 198,
  kRtfShpPict = 220,
  kRtfNonShpPict = 221,
};

// The name of an id, or null outside the table.
const char* RtfKeywordName(int32_t id);
// The id of a control-word name (the token up to its parameter), or -1.
int32_t RtfFindKeyword(const char* name);
