/*
 * Keeps a private copy of a UTF-16 text and scans it with one cursor, position_. The init and set
 * methods load the text and reset the cursor; the match, skip and read methods then move it
 * forward over what they accept. The numeric reads answer only success or failure and, except for
 * hex, leave their value in lastInt_, lastInt16_ or lastNumber_ to be fetched afterwards. The
 * keyword matchers all end in matchUnitsIgnoringCase, the one place that sets mark_ to the start
 * of a match. Text leaves as new strings through slice, on which take, takeRest and restAsString
 * rest.
 */
#include "sheet/values/xlsNumFormatParser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sheet/values/xlsTextBuffer.h"

xlsNumFormatParser::~xlsNumFormatParser() { delete[] units_; }

// Keeps the buffer and its capacity for the next text, and leaves the last values read as they
// were.
void xlsNumFormatParser::clear() {
  length_ = 0;
  position_ = 0;
  mark_ = 0;
}

// Growing discards the old units instead of copying them, so a caller must write the whole text
// afterwards. The buffer never shrinks, which lets one parser be loaded many times with few
// allocations.
void xlsNumFormatParser::ensureCapacity(int32_t n) {
  if (n <= capacity_) return;
  delete[] units_;
  units_ = new uint16_t[static_cast<size_t>(n)];
  capacity_ = n;
}

void xlsNumFormatParser::init(const xlsTextBuffer* buffer) {
  if (buffer == nullptr) {
    clear();
    return;
  }
  init(buffer->units(), 0, buffer->getLength());
}

// Here length counts from the first unit of the text, not from position. Null units or a negative
// length load an empty text.
void xlsNumFormatParser::init(const uint16_t* units, int32_t position, int32_t length) {
  if (units == nullptr || length < 0) length = 0;
  ensureCapacity(length);
  if (length > 0) std::memcpy(units_, units, sizeof(uint16_t) * static_cast<size_t>(length));
  length_ = length;
  mark_ = 0;
  // Must follow the assignment of length_, because setPosition clamps against it; a position of 12
  // in a text of 5 units becomes 5.
  setPosition(position);
}

void xlsNumFormatParser::init(const KrString& text, int32_t position, int32_t length) {
  // Cuts length to what the string holds. With 10 units, position 4 and length 6, units 0 to 5 are
  // loaded and 2 remain to be read.
  int32_t n = text.length() < length ? text.length() : length;
  init(reinterpret_cast<const uint16_t*>(text.unicode()), position, n);
}

void xlsNumFormatParser::setText(const KrString& text) {
  init(reinterpret_cast<const uint16_t*>(text.unicode()), 0, text.length());
}

void xlsNumFormatParser::setAscii(const char* text) {
  int32_t n = text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
  ensureCapacity(n);
  // The cast to unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would widen to
  // 0xFFE9.
  for (int32_t i = 0; i < n; ++i) units_[i] = static_cast<unsigned char>(text[i]);
  length_ = n;
  position_ = 0;
  mark_ = 0;
}

// The source must really be an xlsNumFormatParser, since the cast is unchecked. Text and position
// are copied into this object's own buffer; the mark restarts at 0 and the last values read are
// not taken over.
void xlsNumFormatParser::copyFrom(const xlsObj* source, void*) {
  const xlsNumFormatParser* s = static_cast<const xlsNumFormatParser*>(source);
  if (s == nullptr || s == this) return;
  init(s->units_, s->position_, s->length_);
}

bool xlsNumFormatParser::matchChar(uint16_t c) {
  if (position_ < length_ && units_[position_] == c) {
    ++position_;
    return true;
  }
  return false;
}

// Answers an index from the start of the text, not a distance from the cursor, and does not move
// the cursor.
int32_t xlsNumFormatParser::findChar(uint16_t c) const {
  for (int32_t i = position_; i < length_; ++i) {
    if (units_[i] == c) return i;
  }
  return -1;
}

bool xlsNumFormatParser::matchUnitsIgnoringCase(const uint16_t* kw, int32_t n) {
  // An empty keyword never matches. matchWord depends on this, as it looks at the unit just before
  // the new position.
  if (n <= 0 || n > remaining()) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (xlsTextBuffer::upper(units_[position_ + i]) != xlsTextBuffer::upper(kw[i])) return false;
  }
  // Set only after the whole keyword has matched, so a failed attempt leaves the earlier mark in
  // place.
  mark_ = position_;
  position_ += n;
  return true;
}

// The keyword must not be null here, while the xlsTextBuffer overload answers false for null.
// Bytes are widened to units so that all overloads share one comparison.
bool xlsNumFormatParser::matchKeyword(const char* keyword) {
  uint16_t kw[64];
  int32_t n = 0;
  while (keyword[n] != 0 && n < 64) {
    kw[n] = static_cast<unsigned char>(keyword[n]);
    ++n;
  }
  return matchUnitsIgnoringCase(kw, n);
}

bool xlsNumFormatParser::matchKeyword(const KrString& keyword) {
  return matchUnitsIgnoringCase(reinterpret_cast<const uint16_t*>(keyword.unicode()), keyword.length());
}

bool xlsNumFormatParser::matchKeyword(const xlsTextBuffer* keyword) {
  return keyword != nullptr && matchUnitsIgnoringCase(keyword->units(), keyword->getLength());
}

bool xlsNumFormatParser::matchWord(const char* keyword) {
  int32_t start = position_;
  if (!matchKeyword(keyword)) return false;
  uint16_t last = units_[position_ - 1];
  // The boundary matters only if the keyword itself ends in a word unit: "AM" is refused on "AMX"
  // but accepted on "AM/PM", and "/" is accepted before a letter. What stands before the keyword
  // is not examined.
  if (isWordUnit(last) && isWordUnit(peek()) && !atEnd()) {
    position_ = start;
    return false;
  }
  return true;
}

bool xlsNumFormatParser::matchWordAtEnd(const char* keyword) {
  int32_t start = position_;
  if (!matchWord(keyword)) return false;
  if (!atEnd()) {
    position_ = start;
    return false;
  }
  return true;
}

// The offset is relative to the cursor and may be negative; the target is held within the text.
// After a match the cursor stands behind the word found there, not where it began.
bool xlsNumFormatParser::matchWordAtOffset(const char* keyword, int32_t offset) {
  int32_t start = position_;
  int32_t at = position_ + offset;
  setPosition(at < 0 ? 0 : at);
  if (matchWord(keyword)) return true;
  position_ = start;
  return false;
}

// Compares the unread parts without regard to case, so the two cursors may stand at different
// indexes. Two parsers that are both at the end are equal.
bool xlsNumFormatParser::equalRest(const xlsNumFormatParser* other) const {
  if (other == nullptr || other->remaining() != remaining()) return false;
  for (int32_t i = 0; i < remaining(); ++i) {
    if (xlsTextBuffer::upper(units_[position_ + i]) != xlsTextBuffer::upper(other->units_[other->position_ + i]))
      return false;
  }
  return true;
}

bool xlsNumFormatParser::skipDigits() {
  int32_t start = position_;
  while (position_ < length_ && isDigit(units_[position_])) ++position_;
  return position_ > start;
}

void xlsNumFormatParser::skipSpaces() {
  while (position_ < length_ && units_[position_] == ' ') ++position_;
}

void xlsNumFormatParser::skipWhiteSpace() {
  while (position_ < length_ && (units_[position_] == ' ' || units_[position_] == 9 || units_[position_] == 10 ||
                                 units_[position_] == 13))
    ++position_;
}

// Reads an optional sign and digits, and saturates instead of failing on large values. A sign
// without digits fails, puts the cursor back before the sign and leaves lastInt_ unchanged.
bool xlsNumFormatParser::readInt() {
  int32_t start = position_;
  bool negative = false;
  if (matchChar('-')) {
    negative = true;
  } else {
    matchChar('+');
  }
  int64_t v = 0;
  int32_t digits = 0;
  while (position_ < length_ && isDigit(units_[position_])) {
    // Stops adding digits once v reaches ten billion, which keeps the int64_t from overflowing
    // while the rest are still consumed. For "12345678901234", v stops at 12345678901 and is then
    // clamped to 2147483647.
    if (v < 10000000000LL) v = v * 10 + (units_[position_] - '0');
    ++position_;
    ++digits;
  }
  if (digits == 0) {
    position_ = start;
    return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  lastInt_ = static_cast<int32_t>(v);
  return true;
}

bool xlsNumFormatParser::readInt16() {
  int32_t start = position_;
  if (!readInt()) return false;
  // On "40000" this fails and restores the cursor, but lastInt_ already holds 40000; lastInt16_
  // keeps its earlier value.
  if (lastInt_ < -32768 || lastInt_ > 32767) {
    position_ = start;
    return false;
  }
  lastInt16_ = static_cast<int16_t>(lastInt_);
  return true;
}

bool xlsNumFormatParser::readIntInRange(int32_t min, int32_t max) {
  int32_t start = position_;
  if (!readInt()) return false;
  if (lastInt_ < min || lastInt_ > max) {
    position_ = start;
    return false;
  }
  return true;
}

// Takes bare hex digits in either case, with no sign or prefix. Values beyond 32 bits saturate:
// "1FFFFFFFF" consumes all nine digits and gives 0xFFFFFFFF. A null out just skips the digits.
bool xlsNumFormatParser::readHex(uint32_t* out) {
  int32_t start = position_;
  uint64_t v = 0;
  while (position_ < length_) {
    uint16_t u = units_[position_];
    int d = isDigit(u) ? u - '0' : (u >= 'A' && u <= 'F') ? u - 'A' + 10 : (u >= 'a' && u <= 'f') ? u - 'a' + 10 : -1;
    if (d < 0) break;
    if (v <= 0xFFFFFFFFULL) v = v * 16 + static_cast<uint64_t>(d);
    ++position_;
  }
  if (position_ == start) return false;
  if (out != nullptr) *out = v > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  return true;
}

bool xlsNumFormatParser::readHexInRange(uint32_t min, uint32_t max, uint32_t* out) {
  int32_t start = position_;
  uint32_t v = 0;
  // The local v keeps the caller's out untouched when the value is out of range.
  if (!readHex(&v) || v < min || v > max) {
    position_ = start;
    return false;
  }
  if (out != nullptr) *out = v;
  return true;
}

// Copies the number into buf in the form strtod reads, with '.' in place of decimalSeparator:
// "1,5" read with ',' becomes "1.5". Digits are needed on at least one side of the separator, so
// "5." and ".5" pass and "." fails.
bool xlsNumFormatParser::readNumber(uint16_t decimalSeparator) {
  int32_t start = position_;
  while (position_ < length_ && (units_[position_] == ' ' || units_[position_] == 9)) ++position_;
  char buf[80];
  int n = 0;
  if (position_ < length_ && (units_[position_] == '-' || units_[position_] == '+')) buf[n++] = static_cast<char>(units_[position_++]);
  int digits = 0;
  while (position_ < length_ && isDigit(units_[position_])) {
    // The limit of 70 leaves room in buf for 'e', a sign, exponent digits up to index 77 and the
    // final zero.
    if (n < 70) buf[n++] = static_cast<char>(units_[position_]);
    ++position_;
    ++digits;
  }
  if (position_ < length_ && units_[position_] == decimalSeparator) {
    ++position_;
    if (n < 70) buf[n++] = '.';
    while (position_ < length_ && isDigit(units_[position_])) {
      if (n < 70) buf[n++] = static_cast<char>(units_[position_]);
      ++position_;
      ++digits;
    }
  }
  if (digits == 0) {
    position_ = start;
    return false;
  }
  if (position_ < length_ && (units_[position_] == 'E' || units_[position_] == 'e')) {
    int32_t ePos = position_++;
    // The exponent is written past n and counts only once n is moved to en. For "1.5E+x" no
    // exponent digit follows, so the value is 1.5 and the cursor returns to the 'E'.
    int en = n;
    buf[en++] = 'e';
    if (position_ < length_ && (units_[position_] == '-' || units_[position_] == '+')) buf[en++] = static_cast<char>(units_[position_++]);
    int expDigits = 0;
    while (position_ < length_ && isDigit(units_[position_])) {
      if (en < 78) buf[en++] = static_cast<char>(units_[position_]);
      ++position_;
      ++expDigits;
    }
    if (expDigits == 0) {
      position_ = ePos;
    } else {
      n = en;
    }
  }
  buf[n] = 0;
  lastNumber_ = std::strtod(buf, nullptr);
  return true;
}

// Asks for at most what remains; a zero or negative n gives an empty string and leaves the cursor
// alone.
KrString xlsNumFormatParser::take(int32_t n) {
  if (n > remaining()) n = remaining();
  KrString s = slice(position_, n);
  position_ += n < 0 ? 0 : n;
  return s;
}

KrString xlsNumFormatParser::takeRest() { return take(remaining()); }

// Works on absolute indexes without touching the cursor. A start outside the text gives an empty
// string, and a count that runs past the end is cut.
KrString xlsNumFormatParser::slice(int32_t start, int32_t count) const {
  if (start < 0 || count <= 0 || start >= length_) return KrString();
  if (start + count > length_) count = length_ - start;
  return KrString(reinterpret_cast<const KrChar*>(units_ + start), static_cast<uint32_t>(count));
}

KrString xlsNumFormatParser::restAsString() const { return slice(position_, remaining()); }

bool xlsNumFormatParser::isLetter(uint16_t u) {
  // The test for ASCII comes first because std::isalpha is defined only for unsigned char values
  // and EOF.
  if (u < 0x80) return std::isalpha(u) != 0;
  // Beyond ASCII: the Latin-1 letters and every unit above 0xFF.
  if (u <= 0xFF) return u >= 0xC0 && u != 0xD7 && u != 0xF7;
  return true;
}
