/*
 * Turns attribute strings of the layout part into integer codes. The point type, axis and
 * algorithm readers look at a few letters or at the length, so a misspelt value can still yield a
 * code; constraint types and shape names are compared in full. Readers that take a current code
 * hand it back for empty text or an unlisted first letter, while the others fall back to a fixed
 * code. The functions share no state, so the order of calls doesn't matter, and null strings are
 * accepted.
 */
#include "officex/drawingml/diagram/DgmLayoutCodes.h"

#include <cstring>

#include "graphics/shape/KrPresetGeometry.h"

namespace {

size_t length(const char* s) { return s != nullptr ? std::strlen(s) : 0; }

}  // namespace

uint8_t DgmPointTypeCode(const char* v, uint8_t current) {
  const size_t n = length(v);
  if (n == 0) return current;
  switch (v[0]) {
    case 'a':
      return n > 1 && v[1] == 'l' ? 1 : 2;
    case 'd':
      return 3;
    case 'n':
      // The fourth letter tells the words in n apart: nonAsst has A, nonNorm has N, norm has m,
      // and node ends at the 0 below.
      if (n > 3 && v[3] == 'A') return 4;
      if (n > 3 && v[3] == 'N') return 5;
      if (n > 3 && v[3] == 'm') return 6;
      return 0;
    case 'p':
      return n > 3 && v[3] == 'T' ? 7 : 8;
    case 's':
      return 9;
    default:
      return current;
  }
}

uint8_t DgmAxisCode(const char* v, uint8_t current) {
  const size_t n = length(v);
  if (n == 0) return current;
  switch (v[0]) {
    case 'a':
      return n >= 6 ? 2 : 1;
    case 'c':
      return n >= 3 ? 4 : 3;
    case 'd':
      return n >= 4 ? 6 : 5;
    case 'f':
      return n >= 7 ? 8 : 7;
    case 'p':
      // Longest first: precedSib has nine letters and gives 11, preced has six and gives 14, par
      // has three and gives 9.
      if (n >= 7) return 11;
      if (n >= 6) return 14;
      if (n >= 4) return 10;
      return 9;
    case 'r':
      return 12;
    case 's':
      return 13;
    default:
      return current;
  }
}

int32_t DgmAlgorithmTypeCode(const char* v) {
  const size_t n = length(v);
  if (n == 0) return 0;
  switch (v[0]) {
    case 'c':
      // By the third letter: composite, conn, cycle.
      if (n > 2 && v[2] == 'm') return 1;
      if (n > 2 && v[2] == 'n') return 2;
      if (n > 2 && v[2] == 'c') return 3;
      return 0;
    case 'h':
      return n > 4 && v[4] == 'R' ? 5 : 4;
    case 'l':
      return 6;
    case 'p':
      return 7;
    case 's':
      return n > 1 && v[1] == 'p' ? 9 : 8;
    case 't':
      return 10;
    default:
      return 0;
  }
}

uint8_t DgmConstraintTypeCode(const char* v) {
  // The position in the table is the code, so entries can't be reordered or inserted: tOff sits at
  // 34, right below the 35 of userA.
  static const char* const kNames[] = {
      "none",     "alignOff", "b",       "begMarg",    "begPad",        "bendDist",  "bMarg",
      "bOff",     "connDist", "ctrX",    "ctrXOff",    "ctrY",          "ctrYOff",   "diam",
      "endMarg",  "endPad",   "h",       "hArH",       "hOff",          "l",         "lMarg",
      "lOff",     "primFontSz", "pyraAcctRatio", "r", "rMarg",        "rOff",      "secFontSz",
      "secSibSp", "sibSp",    "sp",      "stemThick",  "t",             "tMarg",     "tOff"};
  if (v == nullptr) return 0;
  for (size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
    if (std::strcmp(v, kNames[i]) == 0) return static_cast<uint8_t>(i);
  }
  // userA .. userZ: 35 .. 60.
  if (std::strncmp(v, "user", 4) == 0 && v[4] >= 'A' && v[4] <= 'Z' && v[5] == '\0')
    return static_cast<uint8_t>(v[4] - 'A' + 35);
  if (std::strcmp(v, "w") == 0) return 61;
  if (std::strcmp(v, "wArH") == 0) return 62;
  if (std::strcmp(v, "wOff") == 0) return 63;
  return 0;
}

int32_t DgmConnectionPoints(const char* v) {
  if (v == nullptr || v[0] == '\0') return 0;
  if (v[0] == 'a') return 0;
  if (v[0] == 'c') return 8;
  if (v[0] == 'r') return 64;
  // Tokens are merged with OR, so their order and repeats don't matter: "tCtr, bL" gives 128 | 2 =
  // 130.
  int32_t bits = 0;
  const char* p = v;
  while (*p != '\0') {
    while (*p == ' ' || *p == ',') ++p;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != ',') ++p;
    const size_t n = static_cast<size_t>(p - start);
    // A separator at the end of the list leaves an empty token here; the outer loop then stops at
    // the terminator.
    if (n == 0) continue;
    const char second = n > 1 ? start[1] : '\0';
    switch (start[0]) {
      case 'm':
        bits |= n > 3 && start[3] == 'L' ? 16 : 32;
        break;
      case 't':
        bits |= second == 'C' ? 128 : second == 'L' ? 256 : 512;
        break;
      case 'b':
        bits |= second == 'C' ? 1 : second == 'L' ? 2 : 4;
        break;
      default:
        break;
    }
  }
  return bits;
}

int32_t DgmCategoryCode(const std::vector<std::pair<int32_t, int16_t>>& categories, int32_t wanted) {
  for (const auto& c : categories) {
    // Integer division drops the remainder: value 400 with priority 1000 gives 500, while a
    // priority of 9 adds nothing.
    if (wanted == 0 || c.first == wanted) return c.first + c.second / 10;
  }
  return 0;
}

int32_t DgmPresetKind(const char* name) {
  if (name == nullptr) return 1;
  if (std::strcmp(name, "conn") == 0) return kDgmKindConn;
  const int32_t n = PresetNumberFromName(name);
  return n > 0 ? n : 1;
}

const char* DgmPresetName(int32_t kind) {
  switch (kind) {
    case 1:
      return "rect";
    case 5:
      return "triangle";
    case 8:
      return "trapezoid";
    case 13:
      return "rightArrow";
    case 19:
      return "arc";
    case 20:
      return "line";
    case 32:
      return "straightConnector1";
    case 34:
      return "bentConnector3";
    case 66:
      return "leftArrow";
    case 67:
      return "downArrow";
    case 69:
      return "leftRightArrow";
    case 70:
      return "upDownArrow";
    case 95:
      return "blockArc";
    case 99:
      return "circularArrow";
    default:
      return nullptr;
  }
}

int32_t DgmScanInt(const char* s) {
  if (s == nullptr) return 0;
  // Ends up as the character right before the first digit, so "-5" reads as -5 but "- 5" as 5.
  char before = '\0';
  while (*s != '\0' && (*s < '0' || *s > '9')) before = *s++;
  int64_t v = 0;
  while (*s >= '0' && *s <= '9') {
    // Past 32 bits the value stops growing while its digits are still consumed, so v stays within
    // 64 bits: 3000000000 ends as 2147483647.
    if (v <= INT32_MAX) v = v * 10 + (*s - '0');
    ++s;
  }
  if (before == '-') v = -v;
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
