/*
 * Implements a growable buffer of 16-bit text units and a splitter that finds separated fields in
 * its own copy of a text. Appending and inserting go through reserveMore, which may replace the
 * array, so a pointer into the units is good only until then. The assign methods drop the old text
 * first and then, when given a text, size the array to fit exactly. Cutting and cleaning methods
 * work in place and leave the capacity alone. The length is kept apart from the capacity, and the
 * text has no terminator. Number-format readers serve as a source for copying and as both sides of
 * the wildcard match.
 */
#include "sheet/values/xlsTextBuffer.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sheet/values/xlsNumFormatParser.h"
#include "sheet/values/xlsWildcard.h"

namespace {
constexpr int32_t kSlack = 25;

// Latin-1 letters are left out although every unit above U+00FF is let in, so needsQuoting answers
// true for a name with "é" (0xE9).
bool isWordUnit(uint16_t u) {
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
         u > 0xFF;
}
}  // namespace

xlsTextBuffer::xlsTextBuffer() { initCapacity(kSlack); }
xlsTextBuffer::xlsTextBuffer(int32_t sizeHint) { initCapacity((sizeHint < 0 ? 0 : sizeHint) + kSlack); }
xlsTextBuffer::xlsTextBuffer(KrChar unit) {
  initCapacity(kSlack);
  units_[0] = unit.unicode();
  length_ = 1;
}
xlsTextBuffer::xlsTextBuffer(const char* bytes, int32_t n) : xlsTextBuffer(bytes, 0, n) {}
xlsTextBuffer::xlsTextBuffer(const char* bytes, int32_t offset, int32_t n) {
  if (n < 0) n = 0;
  initCapacity(n + kSlack);
  appendBytes(bytes, offset, n);
}
xlsTextBuffer::xlsTextBuffer(const KrString& text) {
  if (text.isNull()) return;
  initCapacity(text.length() + kSlack);
  appendString(text);
}
xlsTextBuffer::xlsTextBuffer(const xlsTextBuffer& other) : xlsObj() {
  initCapacity(other.length_ + kSlack);
  append(&other);
}
xlsTextBuffer::xlsTextBuffer(const uint16_t* units, int32_t first, int32_t n) {
  if (n < 0) n = 0;
  initCapacity(n + kSlack);
  appendUnits(units, first, n);
}

xlsTextBuffer::xlsTextBuffer(Exact, int32_t n) {
  if (n > 0) initCapacity(n);
}

xlsTextBuffer* xlsTextBuffer::withCapacity(int32_t n) { return new xlsTextBuffer(Exact{}, n); }

xlsTextBuffer::~xlsTextBuffer() { delete[] units_; }

void xlsTextBuffer::initCapacity(int32_t n) {
  units_ = new uint16_t[static_cast<size_t>(n)];
  capacity_ = n;
}

// Also shrinks, cutting the text to fit: with length 10, n = 4 keeps the first 4 units. Callers
// that replace the text set length_ to 0 beforehand, which saves copying units about to be
// overwritten.
void xlsTextBuffer::setExactCapacity(int32_t n) {
  if (n == capacity_) return;
  uint16_t* fresh = n > 0 ? new uint16_t[static_cast<size_t>(n)] : nullptr;
  int32_t keep = length_ < n ? length_ : n;
  if (keep > 0) std::memcpy(fresh, units_, sizeof(uint16_t) * static_cast<size_t>(keep));
  delete[] units_;
  units_ = fresh;
  capacity_ = n;
  length_ = keep;
}

void xlsTextBuffer::reserveMore(int32_t n) {
  if (n <= 0) return;
  // The sum is taken in 64 bits so that it cannot overflow. Growth by half plus the slack keeps
  // repeated appends cheap: a full buffer of 100 units asked for 1 more gets 100 + 50 + 25 = 175,
  // while a request for 200 more gets exactly 300.
  int64_t need = static_cast<int64_t>(length_) + n;
  if (need <= capacity_) return;
  int64_t grown = static_cast<int64_t>(length_) + length_ / 2 + kSlack;
  int64_t size = need > grown ? need : grown;
  if (size > INT32_MAX / 2) size = need;
  uint16_t* fresh = new uint16_t[static_cast<size_t>(size)];
  if (length_ > 0) std::memcpy(fresh, units_, sizeof(uint16_t) * static_cast<size_t>(length_));
  delete[] units_;
  units_ = fresh;
  capacity_ = static_cast<int32_t>(size);
}

xlsObj* xlsTextBuffer::clone(void*) const { return new xlsTextBuffer(*this); }

void xlsTextBuffer::copyFrom(const xlsObj* source, void*) {
  // A null source leaves the text as it is, whereas assign with null empties it.
  if (source != nullptr) assign(static_cast<const xlsTextBuffer*>(source));
}

// Orders by unit code, with no regard to case or language, and puts a text before any longer one
// that starts with it.
int32_t xlsTextBuffer::compareTo(const xlsObj* other) const {
  const xlsTextBuffer* o = static_cast<const xlsTextBuffer*>(other);
  if (o == nullptr) return 1;
  int32_t n = length_ < o->length_ ? length_ : o->length_;
  for (int32_t i = 0; i < n; ++i) {
    if (units_[i] != o->units_[i]) return units_[i] < o->units_[i] ? -1 : 1;
  }
  return length_ == o->length_ ? 0 : (length_ < o->length_ ? -1 : 1);
}

int8_t xlsTextBuffer::lastAsciiChar() const {
  if (length_ == 0) return 0;
  uint16_t u = units_[length_ - 1];
  // Lets all of U+0000 to U+00FF through, and the signed result turns the upper half negative:
  // 0xE9 comes out as -23. An empty text and higher units give 0.
  return (u >> 8) == 0 ? static_cast<int8_t>(u & 0xFF) : 0;
}

KrString xlsTextBuffer::toString() const {
  if (length_ == 0) return KrString();
  return KrString(reinterpret_cast<const KrChar*>(units_), static_cast<uint32_t>(length_));
}

KrString* xlsTextBuffer::newString() const { return new KrString(toString()); }

void xlsTextBuffer::copyUnitsTo(uint16_t* array) const {
  if (array != nullptr && length_ > 0) std::memcpy(array, units_, sizeof(uint16_t) * static_cast<size_t>(length_));
}

bool xlsTextBuffer::equals(const xlsTextBuffer* other) const {
  if (other == nullptr || other->length_ != length_) return false;
  return length_ == 0 || std::memcmp(units_, other->units_, sizeof(uint16_t) * static_cast<size_t>(length_)) == 0;
}

bool xlsTextBuffer::equals(const KrString& text) const {
  if (text.length() != length_) return false;
  const KrChar* u = text.unicode();
  for (int32_t i = 0; i < length_; ++i) {
    if (u[i].unicode() != units_[i]) return false;
  }
  return true;
}

bool xlsTextBuffer::equalsAscii(const char* text) const {
  int32_t n = static_cast<int32_t>(std::strlen(text));
  if (n != length_) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (units_[i] != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

bool xlsTextBuffer::equalsIgnoreCase(const xlsTextBuffer* other) const {
  if (other == nullptr || other->length_ != length_) return false;
  for (int32_t i = 0; i < length_; ++i) {
    if (upper(units_[i]) != upper(other->units_[i])) return false;
  }
  return true;
}

int32_t xlsTextBuffer::indexOf(const xlsTextBuffer* other, int32_t from) const {
  if (other == nullptr) return -1;
  if (from < 0) from = 0;
  // An empty text is found at from itself, even past the end, so a search loop must rule out an
  // empty pattern, as replaceAll does.
  if (other->length_ == 0) return from;
  for (int32_t i = from; i + other->length_ <= length_; ++i) {
    if (std::memcmp(units_ + i, other->units_, sizeof(uint16_t) * static_cast<size_t>(other->length_)) == 0) return i;
  }
  return -1;
}

int32_t xlsTextBuffer::indexOf(uint16_t unit, int32_t from) const {
  for (int32_t i = from < 0 ? 0 : from; i < length_; ++i) {
    if (units_[i] == unit) return i;
  }
  return -1;
}

void xlsTextBuffer::appendUnit(uint16_t unit) {
  reserveMore(1);
  units_[length_++] = unit;
}

void xlsTextBuffer::appendRepeated(uint16_t unit, int32_t n) {
  if (n <= 0) return;
  reserveMore(n);
  for (int32_t i = 0; i < n; ++i) units_[length_++] = unit;
}

void xlsTextBuffer::appendBytes(const char* bytes, int32_t offset, int32_t n) {
  if (bytes == nullptr || n <= 0) return;
  // Must come before the target pointer is taken, as it may replace the array. Each byte becomes
  // the unit of the same code, so the input is read as Latin-1.
  reserveMore(n);
  // Through locals, so that the widening runs in vector steps.
  uint16_t* to = units_ + length_;
  const auto* from = reinterpret_cast<const unsigned char*>(bytes + offset);
  for (int32_t i = 0; i < n; ++i) to[i] = from[i];
  length_ += n;
}

void xlsTextBuffer::appendAscii(const char* text) {
  if (text != nullptr) appendBytes(text, 0, static_cast<int32_t>(std::strlen(text)));
}

void xlsTextBuffer::appendString(const KrString& text) {
  if (text.isNull() || text.length() == 0) return;
  appendUnits(reinterpret_cast<const uint16_t*>(text.unicode()), 0, text.length());
}

void xlsTextBuffer::append(const xlsTextBuffer* other) {
  if (other == nullptr || other->length_ == 0) return;
  // appendUnits would be handed units_ and could then free that array in reserveMore before
  // copying from it; appendSelfRange works with offsets instead.
  if (other == this) {
    appendSelfRange(0, length_);
    return;
  }
  appendUnits(other->units_, 0, other->length_);
}

// array must not point into this buffer, because reserveMore may delete the old units before the
// copy.
void xlsTextBuffer::appendUnits(const uint16_t* array, int32_t first, int32_t n) {
  if (array == nullptr || n <= 0) return;
  reserveMore(n);
  std::memcpy(units_ + length_, array + first, sizeof(uint16_t) * static_cast<size_t>(n));
  length_ += n;
}

void xlsTextBuffer::appendSelfRange(int32_t first, int32_t n) {
  if (first < 0 || n <= 0 || first + n > length_) return;
  reserveMore(n);  // may move the units, so copy from the new array
  std::memmove(units_ + length_, units_ + first, sizeof(uint16_t) * static_cast<size_t>(n));
  length_ += n;
}

void xlsTextBuffer::appendFromReader(xlsNumFormatParser* reader, int32_t n) {
  if (reader == nullptr) return;
  if (n > reader->remaining()) n = reader->remaining();
  if (n <= 0) return;
  appendUnits(reader->text(), reader->position(), n);
  reader->skip(n);
}

void xlsTextBuffer::setBytes(const char* bytes, int32_t offset, int32_t n) {
  length_ = 0;
  if (n < 0) n = 0;
  setExactCapacity(n);
  appendBytes(bytes, offset, n);
}

void xlsTextBuffer::assign(const KrString& text) {
  length_ = 0;
  if (text.isNull()) return;
  setExactCapacity(text.length());
  appendString(text);
}

void xlsTextBuffer::assign(const xlsTextBuffer* other) {
  if (other == this) return;
  length_ = 0;
  if (other == nullptr) return;
  setExactCapacity(other->length_);
  append(other);
}

void xlsTextBuffer::assignUnits(const uint16_t* array, int32_t first, int32_t n) {
  length_ = 0;
  if (n < 0) n = 0;
  setExactCapacity(n);
  appendUnits(array, first, n);
}

void xlsTextBuffer::setUnit(uint16_t unit) {
  length_ = 0;
  setExactCapacity(1);
  appendUnit(unit);
}

void xlsTextBuffer::setLengthExact(int32_t n) {
  if (n < 0) n = 0;
  setExactCapacity(n);
  // Units gained are zeros.
  for (int32_t i = length_; i < n; ++i) units_[i] = 0;
  length_ = n;
}

void xlsTextBuffer::keepRight(int32_t n) {
  if (n < 0) n = 0;
  if (n >= length_) return;
  std::memmove(units_, units_ + (length_ - n), sizeof(uint16_t) * static_cast<size_t>(n));
  length_ = n;
}

void xlsTextBuffer::mid(int32_t first, int32_t n) {
  if (first < 0) first = 0;
  if (first >= length_ || n <= 0) {
    length_ = 0;
    return;
  }
  // For "abcdef", mid(4, 5) cuts n to 6 - 4 = 2 and leaves "ef".
  if (first + n > length_) n = length_ - first;
  std::memmove(units_, units_ + first, sizeof(uint16_t) * static_cast<size_t>(n));
  length_ = n;
}

void xlsTextBuffer::deleteRange(int32_t first, int32_t n) {
  if (first < 0 || first >= length_ || n <= 0) return;
  if (first + n > length_) n = length_ - first;
  // Deleting 3 units at 2 from a text of 6 moves the single unit at 5 down to 2.
  std::memmove(units_ + first, units_ + first + n, sizeof(uint16_t) * static_cast<size_t>(length_ - first - n));
  length_ -= n;
}

void xlsTextBuffer::insertRepeated(uint16_t unit, int32_t at, int32_t n) {
  if (n <= 0) return;
  if (at < 0) at = 0;
  if (at > length_) at = length_;
  reserveMore(n);
  // The tail moves right before the gap is filled; the other way round would overwrite it.
  std::memmove(units_ + at + n, units_ + at, sizeof(uint16_t) * static_cast<size_t>(length_ - at));
  for (int32_t i = 0; i < n; ++i) units_[at + i] = unit;
  length_ += n;
}

// first is where reading starts in array, and at is where the units go here, held to 0..length_.
// array must not lie in this buffer, since reserveMore and the shift would disturb it.
void xlsTextBuffer::insertUnits(const uint16_t* array, int32_t first, int32_t at, int32_t n) {
  if (array == nullptr || n <= 0) return;
  if (at < 0) at = 0;
  if (at > length_) at = length_;
  reserveMore(n);
  std::memmove(units_ + at + n, units_ + at, sizeof(uint16_t) * static_cast<size_t>(length_ - at));
  std::memcpy(units_ + at, array + first, sizeof(uint16_t) * static_cast<size_t>(n));
  length_ += n;
}

void xlsTextBuffer::replace(int32_t first, int32_t n, const xlsTextBuffer* with) {
  if (first < 0 || first > length_) return;
  if (n < 0) n = 0;
  if (first + n > length_) n = length_ - first;
  // Copied first because with may be this very buffer, which deleteRange is about to change. A
  // first equal to the length is allowed and appends.
  xlsTextBuffer copy(with == nullptr ? xlsTextBuffer() : *with);
  deleteRange(first, n);
  insertUnits(copy.units_, 0, first, copy.length_);
}

void xlsTextBuffer::moveFrom(xlsTextBuffer* other, int32_t first, int32_t at, int32_t n) {
  if (other == nullptr || other == this || first < 0 || n <= 0 || first + n > other->length_) return;
  // Copies before deleting, since the delete closes the gap in the source. A source equal to this
  // buffer was refused above because insertUnits may replace the array it reads from.
  insertUnits(other->units_, first, at, n);
  other->deleteRange(first, n);
}

int32_t xlsTextBuffer::replaceAll(const xlsTextBuffer* pattern, const xlsTextBuffer* replacement, int32_t limit) {
  if (pattern == nullptr || pattern->length_ == 0) return 0;
  // Both are copied because either may be this buffer, whose text changes in the loop.
  xlsTextBuffer pat(*pattern);
  xlsTextBuffer rep(replacement == nullptr ? xlsTextBuffer() : *replacement);
  int32_t count = 0;
  int32_t from = 0;
  for (;;) {
    int32_t at = indexOf(&pat, from);
    if (at < 0) break;
    replace(at, pat.length_, &rep);
    ++count;
    // Going on behind the inserted text keeps it from being searched again: replacing "a" by "aa"
    // in "aa" gives "aaaa" and a count of 2, where searching again from the same place would never
    // end.
    from = at + rep.length_;
    if (limit == 1) break;
  }
  return count;
}

void xlsTextBuffer::reverse(int32_t first, int32_t n) {
  if (first < 0 || n <= 1 || first + n > length_) return;
  for (int32_t i = first, j = first + n - 1; i < j; ++i, --j) {
    uint16_t t = units_[i];
    units_[i] = units_[j];
    units_[j] = t;
  }
}

void xlsTextBuffer::toLower() {
  for (int32_t i = 0; i < length_; ++i) units_[i] = KrChar::lower(KrChar(units_[i])).unicode();
}

void xlsTextBuffer::toUpper() {
  for (int32_t i = 0; i < length_; ++i) units_[i] = KrChar::upper(KrChar(units_[i])).unicode();
}

// inWord carries the state from unit to unit: the first letter after a break is raised and the
// letters that follow are lowered, so "hELLO" becomes "Hello".
void xlsTextBuffer::properCase() {
  bool inWord = false;
  for (int32_t i = 0; i < length_; ++i) {
    uint16_t u = units_[i];
    bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u > 0xFF;
    if (letter) {
      units_[i] = inWord ? KrChar::lower(KrChar(u)).unicode() : KrChar::upper(KrChar(u)).unicode();
      inWord = true;
    } else if (KrCharClass(KrChar(u)) < 15 || KrCharClass(KrChar(u)) > 19) {
      // Latin-1 letters and the other word classes keep their case and
      // do not start a new word ("résumé" stays one word).
      inWord = false;
    }
  }
}

void xlsTextBuffer::trimSpaces() {
  int32_t out = 0;
  bool pendingSpace = false;
  for (int32_t i = 0; i < length_; ++i) {
    uint16_t u = units_[i];
    if (u == 0x20) {
      // Spaces are only noted here and written when another unit follows, so runs shrink to one
      // and none is left at either end: "  a  b " becomes "a b". out cannot overtake i, which
      // makes writing in place possible.
      pendingSpace = out > 0;
      continue;
    }
    if (pendingSpace) units_[out++] = 0x20;
    pendingSpace = false;
    units_[out++] = u;
  }
  length_ = out;
}

void xlsTextBuffer::removeNonPrintable() {
  int32_t out = 0;
  for (int32_t i = 0; i < length_; ++i) {
    uint16_t u = units_[i];
    if ((u >> 8) == 0 && (u < 32 || u == 127 || u == 129 || u == 141 || u == 143 || u == 144 || u == 157)) continue;
    units_[out++] = u;
  }
  length_ = out;
}

void xlsTextBuffer::appendInt(int32_t n) {
  char digits[16];
  // The longest result, "-2147483648", has 11 characters and fits.
  int len = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(n));
  appendBytes(digits, 0, len);
}

void xlsTextBuffer::appendWholeNumber(double d) {
  // Every magnitude up to the largest double is written in full: the digits
  // of a double above 2^53 are its exact decimal value.
  if (std::isnan(d)) d = 0;
  if (std::isinf(d)) d = d < 0 ? -DBL_MAX : DBL_MAX;
  d = std::trunc(d);
  // The integer path also removes a negative zero: -0.5 truncates to -0.0 and is written as "0",
  // where "%.0f" would give "-0".
  if (d >= -2147483648.0 && d <= 2147483647.0) {
    appendInt(static_cast<int32_t>(d));
    return;
  }
  // The largest double has 309 digits, so 400 leaves room for the sign and the terminator.
  char digits[400];
  int len = std::snprintf(digits, sizeof digits, "%.0f", d);
  if (len < 0 || len >= static_cast<int>(sizeof digits)) len = std::snprintf(digits, sizeof digits, "%.15E", d);
  appendBytes(digits, 0, len);
}

void xlsTextBuffer::appendHex(uint32_t n) {
  char digits[12];
  int len = std::snprintf(digits, sizeof digits, "%X", n);
  appendBytes(digits, 0, len);
}

// Doubles each apostrophe inside the name, so "it's" is appended as "it''s"; the enclosing quotes
// are not added here.
void xlsTextBuffer::appendQuoted(const KrString& name) {
  for (int32_t i = 0; i < name.length(); ++i) {
    uint16_t u = name.at(i).unicode();
    appendUnit(u);
    if (u == '\'') appendUnit(u);
  }
}

bool xlsTextBuffer::needsQuoting(const KrString& name) {
  for (int32_t i = 0; i < name.length(); ++i) {
    uint16_t u = name.at(i).unicode();
    if (!(isWordUnit(u) || u == '.' || u == ':' || u == '[' || u == ']')) return true;
  }
  return false;
}

// Matches the whole rest of the text against the rest of the pattern, case aside, through local
// indexes. Success moves both readers to their ends; on failure the text reader has not moved and
// the pattern is set back to where it was.
bool xlsTextBuffer::matchWildcard(xlsNumFormatParser* pattern, xlsNumFormatParser* text) {
  if (pattern == nullptr || text == nullptr) return false;
  // Iterative match with one back-tracking point per "*".
  int32_t saved = pattern->position();
  const uint16_t* p = pattern->text();
  const uint16_t* t = text->text();
  int32_t pi = pattern->position(), pn = pattern->length();
  int32_t ti = text->position(), tn = text->length();
  int32_t starP = -1, starT = -1;
  while (ti < tn) {
    if (pi < pn && p[pi] == '*') {
      // A later star replaces the earlier one as the retry point, since it can itself take up
      // whatever the earlier one would have been stretched over.
      starP = ++pi;
      starT = ti;
    } else if (pi < pn && (p[pi] == '?' || upper(p[pi]) == upper(t[ti]))) {
      ++pi;
      ++ti;
    } else if (starP >= 0) {
      // Lets the last star swallow one more unit and tries again behind it. With "a*c" and "abcc",
      // starT goes from 1 to 2 and then to 3, where the final "c" meets the end of both.
      pi = starP;
      ti = ++starT;
    } else {
      pattern->setPosition(saved);
      return false;
    }
  }
  while (pi < pn && p[pi] == '*') ++pi;
  if (pi != pn) {
    pattern->setPosition(saved);
    return false;
  }
  pattern->setPosition(pn);
  text->setPosition(tn);
  return true;
}

int32_t xlsTextBuffer::find(const xlsTextBuffer* text, int32_t from, const xlsTextBuffer* pattern,
                            int32_t patternFrom, bool caseless, int16_t* matchLength) {
  if (text == nullptr || pattern == nullptr) return -1;
  if (from < 0) from = 0;
  if (patternFrom < 0) patternFrom = 0;
  const int32_t m = patternFrom < pattern->length_ ? pattern->length_ - patternFrom : 0;
  int32_t length = 0;
  const int32_t at = xlsWildcardFind(text->units_, text->length_, from, m > 0 ? pattern->units_ + patternFrom : nullptr,
                                     m, caseless, false, &length);
  if (matchLength != nullptr) matchLength[0] = static_cast<int16_t>(length);
  return at;
}

// ---- field splitter ----

xlsTextFields::~xlsTextFields() { delete[] units_; }

void xlsTextFields::clear() {
  delete[] units_;
  units_ = nullptr;
  length_ = 0;
}

void xlsTextFields::setText(const KrString& text) {
  clear();
  // An empty text leaves units_ null, so it has no fields at all instead of one empty field.
  if (text.isNull() || text.length() == 0) return;
  length_ = text.length();
  units_ = new uint16_t[static_cast<size_t>(length_)];
  std::memcpy(units_, text.unicode(), sizeof(uint16_t) * static_cast<size_t>(length_));
}

int32_t xlsTextFields::fieldCount() const {
  if (units_ == nullptr) return 0;
  int32_t n = 1;
  // One more than the separators: with ';' as the separator, "a;;b" has 3 fields, the second
  // empty.
  for (int32_t i = 0; i < length_; ++i) n += units_[i] == separator_;
  return n;
}

int32_t xlsTextFields::fieldStart(int32_t n) const {
  if (units_ == nullptr || n < 0) return -1;
  if (n == 0) return 0;
  for (int32_t i = 0; i < length_; ++i) {
    // n drops only at a separator, so for n = 2 the result is the position after the second one.
    // After a trailing separator that is length_, the start of an empty field.
    if (units_[i] == separator_ && --n == 0) return i + 1;
  }
  return -1;
}

int32_t xlsTextFields::fieldLength(int32_t start) const {
  if (start < 0) return 0;
  int32_t i = start;
  while (i < length_ && units_[i] != separator_) ++i;
  return i - start;
}

KrString xlsTextFields::field(int32_t n) const {
  int32_t start = fieldStart(n);
  int32_t len = fieldLength(start);
  if (start < 0 || len == 0) return KrString();
  return KrString(reinterpret_cast<const KrChar*>(units_ + start), static_cast<uint32_t>(len));
}

bool xlsTextFields::fieldEquals(const xlsTextBuffer* buffer, int32_t n, bool exact) const {
  int32_t start = fieldStart(n);
  if (start < 0 || buffer == nullptr) return false;
  int32_t len = fieldLength(start);
  // The equal length bounds both reads below; an empty field equals an empty buffer, while a
  // missing field has already answered false.
  if (len != buffer->getLength()) return false;
  for (int32_t i = 0; i < len; ++i) {
    uint16_t a = units_[start + i], b = buffer->charAt(i);
    if (!exact) {
      a = xlsTextBuffer::lower(a);
      b = xlsTextBuffer::lower(b);
    }
    if (a != b) return false;
  }
  return true;
}
