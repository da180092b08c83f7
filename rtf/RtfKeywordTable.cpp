/*
 * Translates control words to ids and back, and sorts ids into character and paragraph properties
 * for the reader. A word's id is its place in kNames; a second array of ids in name order, built
 * on the first lookup, serves the search. The reader passes a name without its parameter to
 * RtfFindKeyword(), then asks RtfIsCharProperty() and RtfIsParaProperty() in that order before its
 * own switch handles the id.
 */
#include "rtf/RtfKeywordTable.h"

#include <algorithm>
#include <cstring>

namespace {

// The order is fixed: the header's ids and the range tests below count on it, as with \ansicpg at
// 9. A new word goes at the end and raises kRtfKeywordCount; a count above the number of names
// would leave null pointers for strcmp to read.
const char* const kNames[kRtfKeywordCount] = {
    "\\af", "\\aftnnalc", "\\aftnnar", "\\aftnnauc", "\\aftnnchi", "\\aftnnrlc", "\\aftnnruc",
    "\\aftnstart", "\\ansi", "\\ansicpg", "\\b", "\\", "\\bgbdiag", "\\bgcross", "\\bgdcross",
    "\\bgdkbdiag", "\\bgdkcross", "\\bgdkdcross", "\\bgdkfdiag", "\\bgdkhoriz", "\\bgdkvert",
    "\\bgfdiag", "\\bghoriz", "\\bgvert", "\\bkmkcolf", "\\bkmkcoll", "\\bkmkend", "\\bkmkstart",
    "\\blue", "\\box", "\\brdrb", "\\brdrcf", "\\brdrdash", "\\brdrdashsm", "\\brdrdb", "\\brdrdot",
    "\\brdrhair", "\\brdrl", "\\brdrr", "\\brdrs", "\\brdrsh", "\\brdrt", "\\brdrth", "\\brdrw",
    "\\caps", "\\cbpat", "\\cf", "\\cfhun", "\\cfpat", "\\chftn", "\\colno", "\\colortbl", "\\cols",
    "\\colsr", "\\colsx", "\\column", "\\colw", "\\cpg", "\\cs", "\\dbch", "\\deftab", "\\*",
    "\\dn", "\\do", "\\ds", "\\f", "\\fbidi", "\\fcharset", "\\fdecor", "\\fi", "\\field",
    "\\fmodern", "\\fnil", "\\fonttbl", "\\footer", "\\footerf", "\\footerl", "\\footerr",
    "\\footery", "\\footnote", "\\fprq", "\\froman", "\\fs", "\\fscript", "\\fswiss", "\\ftech",
    "\\ftnalt", "\\ftnnalc", "\\ftnnar", "\\ftnnauc", "\\ftnnchi", "\\ftnnrlc", "\\ftnnruc",
    "\\ftnstart", "\\green", "\\header", "\\headerf", "\\headerl", "\\headerr", "\\headery",
    "\\high", "\\hun", "\\i", "\\info", "\\intbl", "\\li", "\\line", "\\lang", "\\langfe",
    "\\ldblquote", "\\loch", "\\lquote", "\\margb", "\\margl", "\\margr", "\\margt", "\\nosupersub",
    "\\nowwrap", "\\object", "\\outl", "\\page", "\\paperh", "\\paperw", "\\par", "\\pard",
    "\\pict", "\\plain", "\\pn", "\\pncard", "\\pndec", "\\pnf", "\\pnlcltr", "\\pnlcrm",
    "\\pnlvlblt", "\\pnord", "\\pnordt", "\\pnseclvl", "\\pntext", "\\pnucltr", "\\pnucrm", "\\qc",
    "\\qd", "\\qj", "\\ql", "\\qr", "\\rdblquote", "\\red", "\\ri", "\\row", "\\rquote", "\\rtf",
    "\\s", "\\sa", "\\sb", "\\sbasedon", "\\sbknone", "\\sbkpage", "\\scaps", "\\sect", "\\sectd",
    "\\shad", "\\shading", "\\shp", "\\shpfblwtxt", "\\shpwr", "\\sl", "\\snext", "\\strike",
    "\\stylesheet", "\\sub", "\\super", "\\tab", "\\tb", "\\tldot", "\\tleq", "\\tlhyph", "\\tlth",
    "\\tlul", "\\tqc", "\\tqdec", "\\tqr", "\\trowd", "\\tx", "\\u", "\\uc", "\\ul", "\\uld",
    "\\uldb", "\\uldashed", "\\uldachedd", "\\ulnone", "\\ulth", "\\ulw", "\\ulwave", "\\up", "\\v",
    "\\xe", "\\}", "\\{", "\\ltrpar", "\\rtlpar", "\\ltrch", "\\rtlch", "\\sv", "\\sn", "fillColor",
    "lineColor", "pVerticies", "pSegmentInfo", "pConnectionSites", "shapeType", "rotation",
    "fFlipH", "fFlipV", "lineEndArrowhead", "lineStartArrowhead", "PAGE", "\\shpgrp", "\\shprslt",
    "\\shpinst", "\\shppict", "\\nonshppict", "\\shpleft", "\\shpright", "\\shptop", "\\shpbottom",
};

// Ids in name order, built once: a lookup is a binary search.
struct SortedIds {
  int16_t ids[kRtfKeywordCount];
  SortedIds() {
    for (int32_t i = 0; i < kRtfKeywordCount; ++i) ids[i] = static_cast<int16_t>(i);
    // Must stay the same strcmp order that RtfFindKeyword() searches by.
    std::sort(ids, ids + kRtfKeywordCount,
              [](int16_t a, int16_t b) { return std::strcmp(kNames[a], kNames[b]) < 0; });
  }
};

const SortedIds& sortedIds() {
  static const SortedIds sorted;
  return sorted;
}

}  // namespace

const char* RtfKeywordName(int32_t id) {
  return id >= 0 && id < kRtfKeywordCount ? kNames[id] : nullptr;
}

int32_t RtfFindKeyword(const char* name) {
  if (name == nullptr) return -1;
  const SortedIds& s = sortedIds();
  const int16_t* end = s.ids + kRtfKeywordCount;
  // lower_bound gives the first name not below the one sought, so the match has to be checked:
  // \bold lands on \box and yields -1.
  const int16_t* it = std::lower_bound(
      s.ids, end, name, [](int16_t id, const char* n) { return std::strcmp(kNames[id], n) < 0; });
  return it != end && std::strcmp(kNames[*it], name) == 0 ? *it : -1;
}

bool RtfIsCharProperty(int32_t id) {
  // An id listed here goes to applyCharProperty() and no further, so a word the reader's own
  // switch handles, such as \plain (126), must stay out.
  switch (id) {
    case 0: case 10: case 44: case 46: case 47: case 59: case 62: case 65: case 82: case 100:
    case 102: case 107: case 108: case 110: case 116: case 119: case 157: case 160: case 167:
    case 169: case 170: case 185: case 186: case 187: case 188: case 190: case 191: case 192:
    case 193: case 194: case 195: case 201: case 202:
      return true;
    default:
      return false;
  }
}

bool RtfIsParaProperty(int32_t id) {
  // Covers shading patterns 12 to 23, box and borders 29 to 43, and alignments 140 to 144 as runs
  // of neighbouring ids. Words such as \tx and \intbl also concern the paragraph, but dispatch()
  // handles them itself and would not reach them if they were listed.
  return (id >= 12 && id <= 23) || (id >= 29 && id <= 43) || id == 69 || id == 105 ||
         (id >= 140 && id <= 144) || id == 147 || id == 152 || id == 153 || id == 161 ||
         id == 165 || id == 199 || id == 200;
}
