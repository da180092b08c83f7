/*
 * A byte string whose copies share one counted block and part only when one of them changes.
 * Copying raises the count; a change first goes through makePrivate or append, which give the
 * string a block of its own. A null m_data stands for the empty string, though an empty string may
 * also own a block. Each block keeps a terminator after its length, which the C string calls here
 * rely on. Direct writes run through getBuffer and must end with releaseBuffer, which sets the
 * length again.
 */
#include "html/RcString.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Two null pointers are equal; a null and an empty string are not.
bool HtmlEqualsNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (HtmlLowerAscii(*a) != HtmlLowerAscii(*b)) return false;
  }
  // The loop ends when either string does, so this holds only if both ended together.
  return *a == *b;
}

// Returns a block with one reference, owned by the caller, and throws instead of returning null.
// Callers put the terminator at chars[capacity] when the block is full, so Data itself has to
// provide that extra byte.
RcString::Data* RcString::allocate(int32_t capacity) {
  Data* d = static_cast<Data*>(std::malloc(sizeof(Data) + static_cast<size_t>(capacity)));
  if (d == nullptr) throw std::bad_alloc();
  d->refs = 1;
  d->length = 0;
  d->capacity = capacity;
  d->chars[0] = 0;
  return d;
}

RcString::RcString(const char* text) : RcString(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0) {}

// The length is taken as given, so the text needs no terminator and may hold zero bytes.
RcString::RcString(const char* text, int32_t length) {
  if (text != nullptr && length > 0) append(text, length);
}

RcString::RcString(const RcString& other) : m_data(other.m_data) {
  if (m_data != nullptr) ++m_data->refs;
}

RcString& RcString::operator=(const RcString& other) {
  if (other.m_data != nullptr) ++other.m_data->refs;
  release();
  m_data = other.m_data;
  return *this;
}

RcString::~RcString() { release(); }

// Gives up this string's reference and frees the block only when it was the last. Clearing the
// pointer makes a second call harmless.
void RcString::release() {
  if (m_data != nullptr && --m_data->refs == 0) std::free(m_data);
  m_data = nullptr;
}

void RcString::clear() { release(); }

// `text` must not point into this string's own block unless another reference keeps that block
// alive, because growing releases it before `text` is copied. appendString takes such a reference.
void RcString::append(const char* text, int32_t n) {
  if (text == nullptr || n <= 0) return;
  const int32_t old = length();
  const int64_t need = static_cast<int64_t>(old) + n;
  // The limit also keeps the doubling below within int32_t: a block that has to grow holds less
  // than this.
  if (need > 0x3FFFFFF0) throw std::bad_alloc();
  // A new block is needed when there is none, when others share it, or when it is too small.
  if (m_data == nullptr || m_data->refs > 1 || need > m_data->capacity) {
    // Doubling keeps repeated small appends cheap: a full block of 15 that needs 16 grows to 30. A
    // shared block is copied at the needed size, at least 15, without doubling.
    int64_t capacity = m_data != nullptr && m_data->refs == 1 ? m_data->capacity * 2 : 0;
    if (capacity < need) capacity = need;
    if (capacity < 15) capacity = 15;
    Data* d = allocate(static_cast<int32_t>(capacity));
    if (old > 0) std::memcpy(d->chars, m_data->chars, static_cast<size_t>(old));
    d->length = old;
    release();
    m_data = d;
  }
  std::memcpy(m_data->chars + old, text, static_cast<size_t>(n));
  m_data->length = static_cast<int32_t>(need);
  m_data->chars[need] = 0;
}

// strcmp stops at the first zero byte, so anything beyond one inside the string is not compared.
// Null counts as empty.
bool RcString::equals(const char* text) const { return std::strcmp(c_str(), text != nullptr ? text : "") == 0; }

bool RcString::equalsNoCase(const char* text) const { return HtmlEqualsNoCase(c_str(), text != nullptr ? text : ""); }

// Afterwards m_data is non-null, unshared and has room for `capacity` characters, with the text
// kept. The callers below write through m_data->chars on the strength of this, even for a string
// that was empty.
void RcString::makePrivate(int32_t capacity) {
  const int32_t n = length();
  if (m_data != nullptr && m_data->refs == 1 && m_data->capacity >= capacity) return;
  Data* d = allocate(capacity > n ? capacity : (n > 15 ? n : 15));
  if (n > 0) std::memcpy(d->chars, m_data->chars, static_cast<size_t>(n));
  d->length = n;
  d->chars[n] = 0;
  release();
  m_data = d;
}

int32_t RcString::compare(const char* text) const { return std::strcmp(c_str(), text != nullptr ? text : ""); }

int32_t RcString::compareNoCase(const char* text) const {
  const char* a = c_str();
  const char* b = text != nullptr ? text : "";
  for (;; ++a, ++b) {
    // Bytes are compared unsigned, so those above 127 sort after ASCII. Reaching the end of both
    // strings gives x == y == 0 and returns 0.
    const int32_t x = static_cast<unsigned char>(HtmlLowerAscii(*a)), y = static_cast<unsigned char>(HtmlLowerAscii(*b));
    if (x != y || x == 0) return x - y;
  }
}

int32_t RcString::findChar(char c, int32_t start) const {
  if (start < 0) start = 0;
  for (int32_t i = start; i < length(); ++i) {
    if (m_data->chars[i] == c) return i;
  }
  return -1;
}

int32_t RcString::reverseFind(char c) const {
  for (int32_t i = length() - 1; i >= 0; --i) {
    if (m_data->chars[i] == c) return i;
  }
  return -1;
}

int32_t RcString::findOneOf(const char* set) const {
  if (set == nullptr || *set == 0) return -1;
  for (int32_t i = 0; i < length(); ++i) {
    // Zero bytes are excluded because strchr would find the set's own terminator and report a
    // match.
    if (m_data->chars[i] != 0 && std::strchr(set, m_data->chars[i]) != nullptr) return i;
  }
  return -1;
}

int32_t RcString::find(const char* text, int32_t start) const {
  if (text == nullptr || start < 0 || start > length()) return -1;
  const size_t n = std::strlen(text);
  // Empty text is found at `start`, which may equal the length.
  if (n == 0) return start;
  for (int32_t i = start; i + static_cast<int64_t>(n) <= length(); ++i) {
    if (std::memcmp(m_data->chars + i, text, n) == 0) return i;
  }
  return -1;
}

RcString RcString::left(int32_t count) const {
  // Asking for the whole string returns a sharing copy, with no new block; right and mid do the
  // same.
  if (count >= length()) return *this;
  return RcString(c_str(), count > 0 ? count : 0);
}

RcString RcString::right(int32_t count) const {
  if (count >= length()) return *this;
  if (count <= 0) return RcString();
  return RcString(c_str() + length() - count, count);
}

RcString RcString::mid(int32_t first, int32_t count) const {
  // A negative start is moved to 0 without shortening the count: on "abcdef", mid(-2, 3) gives
  // "abc" and mid(4, 10) gives "ef".
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= length()) return RcString();
  if (count > length() - first) count = length() - first;
  if (first == 0 && count == length()) return *this;
  return RcString(c_str() + first, count);
}

void RcString::assign(const char* text) {
  const int32_t n = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
  // The block is reused only when `text` lies outside it, since memcpy must not overlap. Text from
  // inside takes the path below, which copies it before the old block is let go.
  if (m_data != nullptr && m_data->refs == 1 && m_data->capacity >= n && (text < m_data->chars || text > m_data->chars + m_data->capacity)) {
    if (n > 0) std::memcpy(m_data->chars, text, static_cast<size_t>(n));
    m_data->length = n;
    m_data->chars[n] = 0;
    return;
  }
  RcString copy(text, n);
  *this = copy;
}

void RcString::appendString(const RcString& other) {
  const RcString keep(other);  // the argument may be this string
  // If the argument is this string, `keep` raises the count to at least 2. append then has to
  // build a new block, and the source stays alive until `keep` goes.
  append(keep.c_str(), keep.length());
}

void RcString::setAt(int32_t i, char c) {
  if (i < 0 || i >= length()) return;
  // Strings sharing the block must not see the change.
  makePrivate(length());
  m_data->chars[i] = c;
}

// Lowers ASCII letters in place. The string must be private first, since the loop writes straight
// into the block.
void RcString::convertCase() {
  if (empty()) return;
  makePrivate(length());
  char* p = m_data->chars;
  for (int32_t i = 0; i < m_data->length; ++i) {
    // A byte above 128 followed by a non-zero byte is taken as a two-byte character and both are
    // passed over. The second byte may look like a capital letter: in 0xB0 0x41 the 0x41 must stay
    // as it is.
    if (static_cast<unsigned char>(p[i]) > 128 && i + 1 < m_data->length && p[i + 1] != 0) {
      ++i;
      continue;
    }
    p[i] = HtmlLowerAscii(p[i]);
  }
}

int32_t RcString::insertChar(int32_t index, char c) {
  const int32_t n = length();
  if (index < 0) index = 0;
  if (index > n) index = n;
  makePrivate(n + 1);
  // The extra byte moves the terminator along, so none has to be written afterwards.
  std::memmove(m_data->chars + index + 1, m_data->chars + index, static_cast<size_t>(n - index) + 1);
  m_data->chars[index] = c;
  m_data->length = n + 1;
  return n + 1;
}

void RcString::remove(int32_t index, int32_t count) {
  const int32_t n = length();
  if (index < 0) index = 0;
  if (index >= n || count < 1) return;
  if (count > n - index) count = n - index;
  makePrivate(n);
  // Moves the tail and its terminator down. On "abcdef", remove(1, 2) moves "def" and the zero
  // byte, leaving "adef".
  std::memmove(m_data->chars + index, m_data->chars + index + count, static_cast<size_t>(n - index - count) + 1);
  m_data->length = n - count;
}

int32_t RcString::replaceChar(char from, char to) {
  if (from == to) return 0;
  int32_t count = 0;
  // Counting first means that a string without a match keeps sharing its block.
  for (int32_t i = 0; i < length(); ++i) count += m_data->chars[i] == from ? 1 : 0;
  if (count == 0) return 0;
  makePrivate(length());
  for (int32_t i = 0; i < m_data->length; ++i) {
    if (m_data->chars[i] == from) m_data->chars[i] = to;
  }
  return count;
}

// Matches are taken from the left and do not overlap: "aa" to "b" turns "aaa" into "ba" and
// returns 1. The result is built aside, so `from` and `to` may point into this string.
int32_t RcString::replace(const char* from, const char* to) {
  if (from == nullptr || *from == 0) return 0;
  const int32_t n = static_cast<int32_t>(std::strlen(from));
  const int32_t m = to != nullptr ? static_cast<int32_t>(std::strlen(to)) : 0;
  int32_t count = 0;
  for (int32_t i = 0; i + n <= length();) {
    if (std::memcmp(m_data->chars + i, from, static_cast<size_t>(n)) == 0) {
      ++count;
      i += n;
    } else {
      ++i;
    }
  }
  if (count == 0) return 0;
  RcString out;
  const int64_t size = static_cast<int64_t>(length()) + static_cast<int64_t>(count) * (m - n);
  if (size > 0x3FFFFFF0) throw std::bad_alloc();
  // Reserves the final size, so the appends below do not reallocate.
  out.makePrivate(static_cast<int32_t>(size));
  for (int32_t i = 0; i < length();) {
    if (i + n <= length() && std::memcmp(m_data->chars + i, from, static_cast<size_t>(n)) == 0) {
      // A null `to` has length 0 and append ignores it, which deletes the matches.
      out.append(to, m);
      i += n;
    } else {
      out.append(m_data->chars + i, 1);
      ++i;
    }
  }
  *this = out;
  return count;
}

// Despite its name, `keep` returns true for the characters to be trimmed. The removal is done in
// one step, and a string with nothing to trim is left shared.
template <typename Keep>
void RcString::trimLeftWhile(Keep keep) {
  int32_t k = 0;
  while (k < length() && keep(m_data->chars[k])) ++k;
  if (k > 0) remove(0, k);
}

template <typename Keep>
void RcString::trimRightWhile(Keep keep) {
  int32_t end = length();
  while (end > 0 && keep(m_data->chars[end - 1])) --end;
  if (end < length()) remove(end, length() - end);
}

namespace {

// Space, and 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
bool IsTrimBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

void RcString::trimLeft() { trimLeftWhile(IsTrimBlank); }
void RcString::trimRight() { trimRightWhile(IsTrimBlank); }
void RcString::trimLeftChar(char c) {
  trimLeftWhile([c](char x) { return x == c; });
}
void RcString::trimRightChar(char c) {
  trimRightWhile([c](char x) { return x == c; });
}
void RcString::trimLeftSet(const char* set) {
  if (set == nullptr || *set == 0) return;
  // The zero test is needed for the same reason as in findOneOf.
  trimLeftWhile([set](char x) { return x != 0 && std::strchr(set, x) != nullptr; });
}
void RcString::trimRightSet(const char* set) {
  if (set == nullptr || *set == 0) return;
  trimRightWhile([set](char x) { return x != 0 && std::strchr(set, x) != nullptr; });
}

RcString operator+(const RcString& a, const RcString& b) {
  RcString out;
  // Room for both parts at once; two empty strings give a result with no block.
  if (a.length() + static_cast<int64_t>(b.length()) > 0) out.makePrivate(a.length() + b.length());
  out.append(a.c_str(), a.length());
  out.append(b.c_str(), b.length());
  return out;
}
RcString operator+(const RcString& a, const char* b) { return a + RcString(b); }
RcString operator+(const char* a, const RcString& b) { return RcString(a) + b; }
// The length is passed because a single char has no terminator after it.
RcString operator+(const RcString& a, char b) { return a + RcString(&b, 1); }
RcString operator+(char a, const RcString& b) { return RcString(&a, 1) + b; }

// The caller may write up to `capacity` characters and must then call releaseBuffer, as the stored
// length is still the old one. The pointer lasts until the block is replaced or released.
char* RcString::getBuffer(int32_t capacity) {
  if (capacity < 0 || capacity > 0x3FFFFFF0) return nullptr;
  makePrivate(capacity > length() ? capacity : length());
  return m_data->chars;
}

void RcString::releaseBuffer(int32_t n) {
  if (m_data == nullptr) return;
  // A negative length means measuring up to the first zero byte, without searching past the
  // block's capacity.
  if (n < 0) n = static_cast<int32_t>(strnlen(m_data->chars, static_cast<size_t>(m_data->capacity)));
  if (n > m_data->capacity) n = m_data->capacity;
  m_data->length = n;
  m_data->chars[n] = 0;
}

char* RcString::getBufferSetLength(int32_t n) {
  char* p = getBuffer(n);
  // releaseBuffer does not reallocate, so p stays valid. Characters past the old text hold no
  // defined value until the caller fills them.
  if (p != nullptr) releaseBuffer(n);
  return p;
}

namespace {

// The UTF-8 form of UTF-16 text, unit by unit (a surrogate takes three
// bytes of its own, as the component's converter writes it).
void Utf8Of(const char16_t* text, RcString* out) {
  out->clear();
  if (text == nullptr) return;
  char bytes[3];
  for (const char16_t* p = text; *p != 0; ++p) {
    const uint32_t u = *p;
    int32_t n = 0;
    // One, two or three bytes by size of the unit: 0xE9 gives C3 A9, and 0xAC00 gives EA B0 80.
    if (u < 0x80) {
      bytes[n++] = static_cast<char>(u);
    } else if (u < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | (u >> 6));
      bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      bytes[n++] = static_cast<char>(0xE0 | (u >> 12));
      bytes[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
    }
    out->append(bytes, n);
  }
}

}  // namespace

RcString::RcString(const char16_t* text) { Utf8Of(text, this); }

void RcString::assignWideUtf8(const char16_t* text) { Utf8Of(text, this); }
