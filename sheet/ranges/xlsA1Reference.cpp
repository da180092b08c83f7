/*
 * Reads A1 text into 0-based bounds with "$" flags and writes such bounds back as text. Reading
 * tries a cell first, then a second cell after a colon; only when no cell starts the text does it
 * try whole columns, then whole rows. The readers return the characters consumed, or 0 for no
 * match, and the callers add these up to find where to read on.
 */
#include "sheet/ranges/xlsA1Reference.h"

namespace {
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One cell "$A$1"; 0 when none.
size_t readCell(const char* text, size_t length, int32_t* row, int32_t* col, uint8_t* flags) {
  size_t i = 0;
  uint8_t f = 0;
  if (i < length && text[i] == '$') {
    f |= 1;
    ++i;
  }
  int32_t c = 0;
  size_t letters = 0;
  while (i < length && isLetter(text[i])) {
    // Three letters hold c to 18278 at most, so it cannot overflow before the grid check.
    if (++letters > 3) return 0;
    // Setting bit 0x20 folds case, and letters count from 1 to 26: "AB" gives 1 * 26 + 2 = 28,
    // stored as column 27.
    c = c * 26 + ((text[i] | 0x20) - 'a' + 1);
    ++i;
  }
  if (letters == 0 || c > kA1MaxColumns) return 0;
  if (i < length && text[i] == '$') {
    f |= 2;
    ++i;
  }
  int32_t r = 0;
  size_t digits = 0;
  while (i < length && isDigit(text[i])) {
    if (++digits > 7) return 0;
    r = r * 10 + (text[i] - '0');
    ++i;
  }
  if (digits == 0 || r < 1 || r > kA1MaxRows) return 0;
  *row = r - 1;
  *col = c - 1;
  *flags = f;
  return i;
}
// Column letters ("$AB", whole = 1) or a row number ("$12", whole = 2) of a
// whole-column or whole-row area; 0 when none.
size_t readLine(const char* text, size_t length, uint8_t whole, int32_t* index, uint8_t* absolute) {
  size_t i = 0;
  *absolute = 0;
  if (i < length && text[i] == '$') {
    *absolute = 1;
    ++i;
  }
  int32_t v = 0;
  size_t count = 0;
  while (i < length && (whole == 1 ? isLetter(text[i]) : isDigit(text[i]))) {
    if (++count > (whole == 1 ? 3u : 7u)) return 0;
    v = whole == 1 ? v * 26 + ((text[i] | 0x20) - 'a' + 1) : v * 10 + (text[i] - '0');
    ++i;
  }
  if (count == 0 || v < 1 || v > (whole == 1 ? kA1MaxColumns : kA1MaxRows)) return 0;
  *index = v - 1;
  return i;
}

size_t readWholeArea(const char* text, size_t length, uint8_t whole, xlsRangeRef* out) {
  int32_t a = 0, b = 0;
  uint8_t absA = 0, absB = 0;
  size_t n = readLine(text, length, whole, &a, &absA);
  // The colon is required, so a lone "A" or "12" is no reference.
  if (n == 0 || n >= length || text[n] != ':') return 0;
  size_t m = readLine(text + n + 1, length - n - 1, whole, &b, &absB);
  if (m == 0) return 0;
  xlsRangeRef ref;
  ref.isArea = true;
  ref.whole = whole;
  if (whole == 1) {
    // The rows span the grid and never move.
    ref.col1 = a, ref.col2 = b, ref.row1 = 0, ref.row2 = kA1MaxRows - 1;
    ref.flags1 = static_cast<uint8_t>(2 | absA);
    ref.flags2 = static_cast<uint8_t>(2 | absB);
  } else {
    ref.row1 = a, ref.row2 = b, ref.col1 = 0, ref.col2 = kA1MaxColumns - 1;
    // The columns are the fixed side here, so bit 0 is set and the row's "$" moves to bit 1:
    // "$1:2" gives flags 3 and 1.
    ref.flags1 = static_cast<uint8_t>(1 | (absA << 1));
    ref.flags2 = static_cast<uint8_t>(1 | (absB << 1));
  }
  *out = ref;
  return n + 1 + m;
}
}  // namespace

size_t readA1Reference(const char* text, size_t length, xlsRangeRef* out) {
  xlsRangeRef ref;
  size_t n = readCell(text, length, &ref.row1, &ref.col1, &ref.flags1);
  if (n == 0) {
    n = readWholeArea(text, length, 1, out);
    return n != 0 ? n : readWholeArea(text, length, 2, out);
  }
  ref.row2 = ref.row1;
  ref.col2 = ref.col1;
  ref.flags2 = ref.flags1;
  if (n < length && text[n] == ':') {
    size_t m = readCell(text + n + 1, length - n - 1, &ref.row2, &ref.col2, &ref.flags2);
    // A failed readCell writes nothing, so the second corner stays a copy of the first and the
    // colon stays unread: "A1:B" returns 2. Corners are kept as written, not sorted.
    if (m != 0) {
      ref.isArea = true;
      n += 1 + m;
    }
  }
  *out = ref;
  return n;
}

void appendColumnLetters(std::string& out, int32_t column) {
  char buf[8];
  int32_t n = 0;
  int32_t c = column + 1;
  while (c > 0 && n < 8) {
    // There is no zero digit, hence the c - 1: column 27 starts as 28, gives B, then 1 gives A,
    // and the reversed buffer reads "AB". A column of -1 appends nothing.
    int32_t d = (c - 1) % 26;
    buf[n++] = static_cast<char>('A' + d);
    c = (c - 1) / 26;
  }
  while (n > 0) out.push_back(buf[--n]);
}

void appendA1CellRef(std::string& out, int32_t row, int32_t column, bool absRow, bool absColumn) {
  if (absColumn) out.push_back('$');
  appendColumnLetters(out, column);
  if (absRow) out.push_back('$');
  out += std::to_string(row + 1);
}

void appendA1AreaRef(std::string& out, const xlsRangeRef& ref) {
  if (ref.whole != 0) {
    for (int32_t end = 0; end < 2; ++end) {
      // Just the side that was read is written; the fixed side's bounds and its always-set flag do
      // not show in the text.
      const uint8_t flags = end == 0 ? ref.flags1 : ref.flags2;
      if (end == 1) out.push_back(':');
      if (ref.whole == 1) {
        if (flags & 1) out.push_back('$');
        appendColumnLetters(out, end == 0 ? ref.col1 : ref.col2);
      } else {
        if (flags & 2) out.push_back('$');
        out += std::to_string((end == 0 ? ref.row1 : ref.row2) + 1);
      }
    }
    return;
  }
  appendA1CellRef(out, ref.row1, ref.col1, (ref.flags1 & 2) != 0, (ref.flags1 & 1) != 0);
  if (!ref.isArea) return;
  out.push_back(':');
  appendA1CellRef(out, ref.row2, ref.col2, (ref.flags2 & 2) != 0, (ref.flags2 & 1) != 0);
}
