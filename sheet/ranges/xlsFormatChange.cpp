/*
 * Collects formatting changes as values, a set flag for each property, and group marks for font,
 * number format and fill. A property setter stores the value and raises both its flag and its
 * group's mark, while flagOf lets the generic functions reach the flags by id. Colours are kept in
 * pairs: the setters write the first field, indexColours derives the second from it, and
 * resolveColours goes the other way. The number format is a heap object this class owns and
 * replaces only after a successful parse.
 */
#include "sheet/ranges/xlsFormatChange.h"

#include <cstring>
#include <string>

#include "sheet/base/xlsPalette.h"

xlsFormatChange::~xlsFormatChange() { delete numberFormat; }

uint8_t* xlsFormatChange::flagOf(int32_t id) {
  switch (id) {
    case kFontName: return &fontNameSet;
    case kFontHeight: return &fontHeightSet;
    case kBold: return &boldSet;
    case kItalic: return &italicSet;
    case kUnderline: return &underlineSet[0];
    case kStrikeout: return &strikeoutSet;
    case kFontColour: return &fontColourSet;
    case kStyle3: return &style3Set;
    case kFontExtra: return &fontExtraSet;
    case kFillPattern: return &fillPatternSet;
    case kFillColour: return &fillColourSet;
    case kFillColour2: return &fillColour2Set;
    case kNumberFormatCode: return &numberFormatCodeSet;
    case kNumberFormatKind: return &numberFormatKindSet;
    // The ids don't follow the side numbers, but the array does: side n is at index n - 1.
    case kBorderSide3: return &borderSideSet[2];
    case kBorderSide2: return &borderSideSet[1];
    case kBorderSide4: return &borderSideSet[3];
    case kBorderSide1: return &borderSideSet[0];
    case kBorderColourGroup: return &borderColourGroupSet;
    case kDoubleUnderline: return &underlineSet[1];
    case kAccountingUnderline: return &underlineSet[2];
    case kDoubleAccountingUnderline: return &underlineSet[3];
    case kSuperscript: return &superscriptSet;
    case kSubscript: return &subscriptSet;
    default: return nullptr;
  }
}

bool xlsFormatChange::isUnset(int32_t id) const {
  // The cast only lets a const method share the lookup; nothing is written. An unknown id counts
  // as unset.
  uint8_t* f = const_cast<xlsFormatChange*>(this)->flagOf(id);
  return f == nullptr || *f == 0;
}

void xlsFormatChange::setUnset(int32_t id, bool unset) {
  uint8_t* f = flagOf(id);
  // Only the flag changes: the value and the group marks stay, and an unknown id is ignored.
  if (f != nullptr) *f = unset ? 0 : 1;
}

void xlsFormatChange::setAllFlags(uint8_t value) {
  static const int32_t kIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
  // The result of flagOf is used without a null test, so each id listed here needs a case there. A
  // new property has to be added in both places.
  for (int32_t id : kIds) *flagOf(id) = value;
}

void xlsFormatChange::clearAll() {
  // Only flags and marks are cleared; the values and the number format object stay.
  setAllFlags(0);
  fontChanged = numberFormatChanged = fillChanged = 0;
  fontPartWord = 0;
}

// Marks the groups without touching the property flags, so isUnset can still report a property as
// unset afterwards.
void xlsFormatChange::markAll() {
  fontPartWord = 1;
  fontChanged = numberFormatChanged = fillChanged = 1;
}

void xlsFormatChange::setUnderline(int32_t which, uint8_t v) {
  if (which < 0 || which > 3) return;
  underline[which] = v;
  underlineSet[which] = 1;
  fontChanged = 1;
}

void xlsFormatChange::setFontColour(int32_t colour) {
  fontColour = colour;
  fontColourSet = 1;
  // Tells indexColours to refresh fontColour2 from the new value.
  indexForm[0] = 1;
  fontChanged = 1;
}

void xlsFormatChange::setFontName(const KrString& name) {
  fontName = name;
  fontNameSet = 1;
  fontChanged = 1;
}

void xlsFormatChange::setFontHeight(int32_t twips) {
  // A negative height is ignored and raises no flag.
  if (twips < 0) return;
  fontHeight = twips;
  fontHeightSet = 1;
  fontChanged = 1;
}

void xlsFormatChange::setFontHeightPoints(double points) {
  // Twentieths of a point, rounded by adding a half and truncating: 10.53 points give 210.6 + 0.5,
  // stored as 211.
  int32_t twips = static_cast<int32_t>(points * 20 + 0.5);
  if (twips < 0) return;
  setFontHeight(twips);
}

void xlsFormatChange::setFillPattern(int32_t pattern) {
  // Patterns 0 to 60 are accepted; any other leaves value and flags alone.
  if (pattern >= 61 || pattern < 0) return;
  fillPattern = static_cast<int16_t>(pattern);
  fillPatternSet = 1;
  fillChanged = 1;
}

void xlsFormatChange::setFillColour(int32_t colour) {
  fillColour = colour;
  fillColourSet = 1;
  // Slot 3 is the fill colour and slot 2 the second fill colour, the reverse of what their names
  // suggest; indexColours relies on the same numbering.
  indexForm[3] = 1;
  fillChanged = 1;
}

void xlsFormatChange::setFillColour2(int32_t colour) {
  fillColour2 = colour;
  fillColour2Set = 1;
  indexForm[2] = 1;
  fillChanged = 1;
}

KrString xlsFormatChange::getNumberFormatText() const {
  if (numberFormat == nullptr) return KrString();
  xlsTextBuffer text;
  numberFormat->writeCode(nullptr, &text, 0);
  return text.toString();
}

int32_t xlsFormatChange::setNumberFormat(const KrString& code, int32_t flags) {
  xlsNumFormat* fresh = new xlsNumFormat();
  xlsNumFormatContext* context = getNumFormatContext();
  xlsNumFormatContext local;
  // A `flags` of 1, which the one-argument overload passes, reaches the parser as 0; other values
  // go through unchanged.
  if (!fresh->parse(context != nullptr ? context : &local, code, nullptr, flags == 1 ? 0 : flags)) {
    // A failed change leaves the previous format and every flag as it was.
    delete fresh;
    return 0;
  }
  delete numberFormat;
  numberFormat = fresh;
  numberFormatChanged = 1;
  numberFormatCodeSet = numberFormatKindSet = 1;
  return 1;
}

// Overwrites the first field of each pair from the second. After a colour setter, indexColours has
// to run before this, or the second field's older colour can replace the new one.
void xlsFormatChange::resolveColours() {
  xlsPalette* palette = getPalette();
  auto resolve = [palette](int32_t& value, int32_t second) {
    // A direct colour is taken as it is; an index needs the palette, and without one the first
    // field keeps its value.
    if ((static_cast<uint32_t>(second) & kXlsDirectColourMask) != 0) {
      value = second;
    } else if (palette != nullptr) {
      value = static_cast<int32_t>(palette->getColor(second));
    }
  };
  resolve(fontColour, fontColour2);
  resolve(extraColour, extraColour2);
  resolve(fillColour2, fillColour2Second);
  resolve(fillColour, fillColourSecond);
}

void xlsFormatChange::indexColours() {
  xlsPalette* palette = getPalette();
  if (palette == nullptr) return;
  // Pairs whose slot is 0 keep their second field, so an index that no setter has touched
  // survives.
  if (indexForm[0]) fontColour2 = palette->findIndex(static_cast<uint32_t>(fontColour), 0, false);
  if (indexForm[1]) extraColour2 = palette->findIndex(static_cast<uint32_t>(extraColour), 0, false);
  if (indexForm[2]) fillColour2Second = palette->findIndex(static_cast<uint32_t>(fillColour2), 0, false);
  if (indexForm[3]) fillColourSecond = palette->findIndex(static_cast<uint32_t>(fillColour), 1, false);
}

void xlsFormatChange::exportFontName(const KrString& name, char out[31]) {
  // The zero fill also ends the text, since at most 30 of the 31 bytes are written.
  std::memset(out, 0, 31);
  std::string utf8;
  int32_t units = 0;
  // Both limits apply, but the bytes often run out first: of eleven characters of three bytes
  // each, ten fill the 30 bytes and the last is dropped.
  for (int32_t i = 0; i < name.length() && units < 31; ++i) {
    uint32_t c = name.at(i).unicode();
    if (c == 0) continue;
    ++units;
    std::string piece;
    if (c < 0x80) {
      piece += static_cast<char>(c);
    } else if (c < 0x800) {
      piece += static_cast<char>(0xC0 | (c >> 6));
      piece += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      piece += static_cast<char>(0xE0 | (c >> 12));
      piece += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      piece += static_cast<char>(0x80 | (c & 0x3F));
    }
    // A character that does not fit whole is left out, with what follows.
    if (utf8.size() + piece.size() > 30) break;
    utf8 += piece;
  }
  std::memcpy(out, utf8.data(), utf8.size());
}
