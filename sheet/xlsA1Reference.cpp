/*
 * Converts between A1-style text and zero-based row and column numbers. Reading takes one cell or
 * an area from the front of the text and returns how many characters it used, leaving what follows
 * to the caller; writing does the reverse. Both directions share the flag bits: 1 for a "$" before
 * the column, 2 for one before the row.
 */
#include "sheet/xlsA1Reference.h"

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
    // The limits on letters and digits also keep the 32-bit sums from overflowing.
    if (++letters > 3) return 0;
    // Setting bit 0x20 folds case. Letters count from 1, so "AB" is 1 * 26 + 2 = 28, stored as
    // column 27.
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
}  // namespace

size_t readA1Reference(const char* text, size_t length, xlsRangeRef* out) {
  xlsRangeRef ref;
  size_t n = readCell(text, length, &ref.row1, &ref.col1, &ref.flags1);
  if (n == 0) return 0;
  ref.row2 = ref.row1;
  ref.col2 = ref.col1;
  ref.flags2 = ref.flags1;
  if (n < length && text[n] == ':') {
    size_t m = readCell(text + n + 1, length - n - 1, &ref.row2, &ref.col2, &ref.flags2);
    // A failed second cell writes nothing, so "A1:x" yields the single cell A1 and the length 2,
    // with the colon unread.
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
    // There is no zero digit, hence the c - 1. Column 27 starts as c = 28, gives "B", then c = 1
    // gives "A"; the buffer is emptied backwards as "AB".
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
  appendA1CellRef(out, ref.row1, ref.col1, (ref.flags1 & 2) != 0, (ref.flags1 & 1) != 0);
  if (!ref.isArea) return;
  out.push_back(':');
  appendA1CellRef(out, ref.row2, ref.col2, (ref.flags2 & 2) != 0, (ref.flags2 & 1) != 0);
}
