/*
 * Keeps a byte string in its inline buffer or in a heap block. Edits that change the length go
 * through resize, which moves the bytes between the two and sets the length and terminator. If
 * resize fails the string stays as it was, and the editing calls still answer this, so a caller
 * sees the failure only in the length or the error word. The formatter at the end parses a format
 * text, turns numbers into digits in a stack buffer and adds them through append.
 */
#include "pdf/base/PdfString.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfMem.h"

namespace {

// Block size for n bytes plus the terminator: 24 for the inline buffer, then steps of 8, then of
// 256. So 24 bytes take 32, 255 take 256 and 256 take 512. resize works out the current block size
// from the length alone, so the result may depend on nothing but n.
int32_t StorageSize(int32_t n) {
  if (n <= 23) return 24;
  if (n <= 255) return (n + 1 + 7) & ~7;
  return (n + 1 + 255) & ~255;
}

bool IsHeap(const char* buf, const char* inlineBuf) { return buf != inlineBuf; }

}  // namespace

PdfString::PdfString() : length(0), buf(inlineBuf) { inlineBuf[0] = 0; }

PdfString::PdfString(const char* text) : PdfString() { append(text, -1); }

PdfString::PdfString(const char* bytes, int32_t n) : PdfString() { append(bytes, n); }

// The caller keeps start and n inside other; a negative n runs up to the next 0 byte.
PdfString::PdfString(const PdfString& other, int32_t start, int32_t n) : PdfString() {
  append(other.buf + start, n);
}

PdfString::PdfString(const PdfString& other) : PdfString() { append(other.buf, other.length); }

PdfString::~PdfString() {
  if (IsHeap(buf, inlineBuf)) PdfMem::free(buf);
}

PdfString* PdfString::copy() const {
  PdfString* s = new PdfString(*this);
  // The constructor cannot report a failed append, but the failure leaves the new length at 0, so
  // a mismatch reveals it.
  if (s != nullptr && s->length != length) {
    delete s;
    return nullptr;
  }
  return s;
}

bool PdfString::resize(int32_t n) {
  if (n < 0) return false;
  int32_t oldSize = StorageSize(length);
  int32_t newSize = StorageSize(n);
  bool onHeap = IsHeap(buf, inlineBuf);
  // Nothing moves while the block size stays the same: a heap string growing from 24 to 31 bytes
  // keeps its 32-byte block.
  if (!(newSize == oldSize && (onHeap || n <= 23))) {
    if (n <= 23) {
      if (onHeap) {
        std::memcpy(inlineBuf, buf, static_cast<size_t>(n < length ? n : length));
        PdfMem::free(buf);
        buf = inlineBuf;
      }
    } else if (!onHeap) {
      char* p = static_cast<char*>(PdfMem::alloc(newSize));
      if (p == nullptr) {
        PdfSetError(-1);
        return false;
      }
      std::memcpy(p, inlineBuf, static_cast<size_t>(n < length ? n : length));
      buf = p;
    } else {
      char* p = static_cast<char*>(PdfMem::realloc(buf, newSize));
      if (p == nullptr) {
        PdfSetError(-1);
        return false;
      }
      buf = p;
    }
  }
  // Bytes between the old length and n are not set here, so a caller that grows the string must
  // fill them.
  length = n;
  buf[n] = 0;
  return true;
}

PdfString* PdfString::clear() {
  resize(0);
  return this;
}

PdfString* PdfString::append(const char* bytes, int32_t n) {
  if (bytes == nullptr) return this;
  if (n < 0) n = static_cast<int32_t>(std::strlen(bytes));
  if (n == 0 || n > 0x7FFFFFF0 - length) return this;
  int32_t old = length;
  // `bytes` may point into this string.
  if (bytes >= buf && bytes <= buf + length) {
    // resize may move or free the block that bytes points into, so the source is copied out first.
    PdfString tmp(bytes, n);
    if (resize(old + n)) std::memcpy(buf + old, tmp.buf, static_cast<size_t>(n));
    return this;
  }
  if (resize(old + n)) std::memcpy(buf + old, bytes, static_cast<size_t>(n));
  return this;
}

PdfString* PdfString::appendString(const PdfString* other) { return append(other->buf, other->length); }

PdfString* PdfString::appendChar(char c) { return append(&c, 1); }

PdfString* PdfString::insert(int32_t pos, const char* bytes, int32_t n) {
  if (bytes == nullptr) return this;
  if (n < 0) n = static_cast<int32_t>(std::strlen(bytes));
  if (pos < 0) pos = 0;
  if (pos > length) pos = length;
  PdfString tmp(bytes, n);
  int32_t old = length;
  if (n > 0 && resize(old + n)) {
    // Opens a gap of n bytes and then fills it: "XY" at 1 in "abc" moves "bc" to 3 and gives
    // "aXYbc". The ranges can overlap, hence memmove.
    std::memmove(buf + pos + n, buf + pos, static_cast<size_t>(old - pos));
    std::memcpy(buf + pos, tmp.buf, static_cast<size_t>(n));
  }
  return this;
}

PdfString* PdfString::insertChar(int32_t pos, char c) { return insert(pos, &c, 1); }

PdfString* PdfString::del(int32_t pos, int32_t n) {
  if (pos < 0 || pos >= length || n <= 0) return this;
  if (n > length - pos) n = length - pos;
  // The tail must close up before resize, which keeps only the first bytes when it changes blocks.
  // Deleting 2 bytes at 1 from "abcdef" moves "def" down and leaves "adef".
  std::memmove(buf + pos, buf + pos + n, static_cast<size_t>(length - pos - n));
  resize(length - n);
  return this;
}

PdfString* PdfString::lowerCase() {
  for (int32_t i = 0; i < length; ++i) {
    if (buf[i] >= 'A' && buf[i] <= 'Z') buf[i] = static_cast<char>(buf[i] + 32);
  }
  return this;
}

int32_t PdfString::cmpString(const PdfString* other) const {
  int32_t n = length < other->length ? length : other->length;
  for (int32_t i = 0; i < n; ++i) {
    // Bytes compare as signed, so 0x80 and above sort before ASCII. When one string is a prefix of
    // the other, the shorter one sorts first.
    int d = static_cast<signed char>(buf[i]) - static_cast<signed char>(other->buf[i]);
    if (d != 0) return d;
  }
  return length - other->length;
}

int32_t PdfString::cmp(const char* text) const {
  if (text == nullptr) return -1;
  for (int32_t i = 0; i < length; ++i) {
    // text ends at its first 0, so a string with a 0 byte inside never compares equal to it.
    if (text[i] == 0) return 1;
    int d = static_cast<signed char>(buf[i]) - static_cast<signed char>(text[i]);
    if (d != 0) return d;
  }
  return text[length] != 0 ? -1 : 0;
}

bool PdfString::hasUnicodeMarker() const {
  return length >= 2 && static_cast<uint8_t>(buf[0]) == 0xFE && static_cast<uint8_t>(buf[1]) == 0xFF;
}

PdfString* PdfString::escapeName(bool digitPrefix) const {
  PdfString* out = new PdfString();
  if (out == nullptr) return nullptr;
  if (digitPrefix && length > 0 && buf[0] >= '0' && buf[0] <= '9') out->appendChar('f');
  static const char kHex[] = "0123456789abcdef";
  for (int32_t i = 0; i < length; ++i) {
    uint8_t c = static_cast<uint8_t>(buf[i]);
    // Bytes outside visible ASCII and the PDF delimiters become # and two hex digits, so "A B"
    // turns into "A#20B". # itself is escaped too, or it would read as the start of an escape.
    if (c < '!' || c > '~' || std::strchr("()<>[]{}/%#", c) != nullptr) {
      char e[3] = {'#', kHex[c >> 4], kHex[c & 15]};
      out->append(e, 3);
    } else {
      out->appendChar(static_cast<char>(c));
    }
  }
  return out;
}

// ---- formatter ----------------------------------------------------------------------------

namespace {

enum ArgKind { kArgInt, kArgUInt, kArgDouble, kArgChar, kArgText, kArgString, kArgSpaces };

struct FormatArg {
  ArgKind kind;
  union {
    int32_t i;
    uint32_t u;
    double f;
    const char* s;
    const PdfString* t;
  };
};

// Digits of `x` in `base`, right to left into `end`; answers the start.
char* UnsignedDigits(uint32_t x, int base, char* end) {
  char* p = end;
  if (x == 0) *--p = '0';
  while (x != 0) {
    *--p = "0123456789abcdef"[x % static_cast<uint32_t>(base)];
    x /= static_cast<uint32_t>(base);
  }
  return p;
}

// Formats an integer into buf (65 bytes); answers the text start and length.
const char* FormatInt(int64_t value, bool isSigned, int base, bool zeroFill, int width, char* buf,
                      int* len) {
  char* end = buf + 64;
  *end = 0;
  bool neg = isSigned && value < 0;
  // The value arrives as int64_t, so negating the smallest int32_t gives 2147483648, which still
  // fits uint32_t.
  uint32_t mag = neg ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value);
  char* p = UnsignedDigits(mag, base, end);
  if (zeroFill) {
    // The sign takes one column of the width: -5 at width 4 is filled to "005" and then becomes
    // "-005".
    int want = width - (neg ? 1 : 0);
    if (want > 63) want = 63;
    while (end - p < want && p > buf + 1) *--p = '0';
  }
  if (neg) *--p = '-';
  *len = static_cast<int>(end - p);
  return p;
}

// Scales x by 10^prec, rounds it to a whole number and takes its digits from the right: 1.25 with
// prec 2 becomes 125 and yields 5, 2, the point, then 1. With trim, trailing zeros are left out,
// and the point as well if no fraction remains: 1.50 gives "1.5" and 2.00 gives "2".
const char* FormatDouble(double x, int prec, bool trim, char* buf, int* len) {
  char* end = buf + 64;
  *end = 0;
  char* p = end;
  bool neg = x < 0;
  if (neg) x = -x;
  if (prec > 30) prec = 30;
  x = std::floor(x * std::pow(10.0, prec) + 0.5);
  bool started = !trim;
  for (int i = 0; i < prec && p > buf + 2; ++i) {
    // A division by ten; the added 0.5 keeps a product just under a whole number from being
    // floored one too low.
    double x2 = std::floor(0.1 * (x + 0.5));
    int d = static_cast<int>(x - 10 * x2 + 0.5);
    if (started || d != 0) {
      *--p = static_cast<char>('0' + d);
      started = true;
    }
    x = x2;
  }
  if (p != end || !trim) *--p = '.';
  do {
    double x2 = std::floor(0.1 * (x + 0.5));
    int d = static_cast<int>(x - 10 * x2 + 0.5);
    *--p = static_cast<char>('0' + d);
    x = x2;
  } while (x > 0 && p > buf + 1);
  if (neg) *--p = '-';
  *len = static_cast<int>(end - p);
  return p;
}

// Accepts a type only when the closing brace follows at once, and leaves p on that brace. On a
// mismatch p is unchanged, so the caller can try the next type.
bool Match(const char*& p, const char* word) {
  size_t n = std::strlen(word);
  if (std::strncmp(p, word, n) == 0 && p[n] == '}') {
    p += n;
    return true;
  }
  return false;
}

}  // namespace

// Walks fmt, copying literal runs and expanding conversions. Arguments are fetched once, in order,
// and kept, so "{0:d} {0:x}" prints one argument twice. A malformed conversion ends the loop: the
// rest of the format is dropped, the text added so far stays.
void PdfString::appendFormatted(const char* fmt, void* argList) {
  va_list& args = *static_cast<va_list*>(argList);
  FormatArg small[8];
  FormatArg* taken = small;
  int32_t nTaken = 0, capTaken = 8;
  const char* p = fmt;
  while (*p != 0) {
    if (*p == '{') {
      ++p;
      if (*p == '{') {
        appendChar('{');
        ++p;
        continue;
      }
      if (*p < '0' || *p > '9') break;
      int idx = 0;
      while (*p >= '0' && *p <= '9' && idx < 100000) idx = idx * 10 + (*p++ - '0');
      if (*p != ':') break;
      ++p;
      bool reverse = false, zeroFill = false;
      if (*p == '-') {
        reverse = true;
        ++p;
      }
      // The 0 is not skipped but read again as the first digit of the width, so "04" means zero
      // fill and width 4.
      if (*p == '0') zeroFill = true;
      int width = 0, prec = 0;
      while (*p >= '0' && *p <= '9' && width < 100000) width = width * 10 + (*p++ - '0');
      if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9' && prec < 100000) prec = prec * 10 + (*p++ - '0');
      }
      ArgKind kind;
      int base = 10;
      // The l forms fetch the same 32-bit argument as the plain ones, so a caller must not pass a
      // 64-bit value for them.
      if (Match(p, "d") || Match(p, "ld")) kind = kArgInt;
      else if (Match(p, "x") || Match(p, "lx")) kind = kArgInt, base = 16;
      else if (Match(p, "o") || Match(p, "lo")) kind = kArgInt, base = 8;
      else if (Match(p, "b") || Match(p, "lb")) kind = kArgInt, base = 2;
      else if (Match(p, "ud") || Match(p, "uld")) kind = kArgUInt;
      else if (Match(p, "ux") || Match(p, "ulx")) kind = kArgUInt, base = 16;
      else if (Match(p, "uo") || Match(p, "ulo")) kind = kArgUInt, base = 8;
      else if (Match(p, "ub") || Match(p, "ulb")) kind = kArgUInt, base = 2;
      else if (Match(p, "f")) kind = kArgDouble;
      else if (Match(p, "g")) kind = kArgDouble, base = 0;
      else if (Match(p, "c")) kind = kArgChar;
      else if (Match(p, "s")) kind = kArgText;
      else if (Match(p, "t")) kind = kArgString;
      else if (Match(p, "w")) kind = kArgSpaces;
      else break;
      ++p;  // the closing brace
      // va_arg only steps forward and must know each type, so argument 1 cannot be used before
      // argument 0 has been.
      if (idx > nTaken) break;
      if (idx == nTaken) {
        if (nTaken == capTaken) {
          FormatArg* grown =
              static_cast<FormatArg*>(PdfMem::allocArray(2 * capTaken, sizeof(FormatArg)));
          if (grown == nullptr) {
            PdfSetError(-1);
            break;
          }
          std::memcpy(grown, taken, sizeof(FormatArg) * static_cast<size_t>(nTaken));
          if (taken != small) PdfMem::free(taken);
          taken = grown;
          capTaken *= 2;
        }
        FormatArg& a = taken[nTaken++];
        a.kind = kind;
        switch (kind) {
          case kArgInt: case kArgChar: case kArgSpaces: a.i = va_arg(args, int32_t); break;
          case kArgUInt: a.u = va_arg(args, uint32_t); break;
          case kArgDouble: a.f = va_arg(args, double); break;
          case kArgText: a.s = va_arg(args, const char*); break;
          case kArgString: a.t = va_arg(args, const PdfString*); break;
        }
      }
      // A repeated argument is read from the union by the current conversion's kind, which must
      // therefore agree with the kind it was fetched by.
      const FormatArg& a = taken[idx];
      char num[65];
      const char* text = "";
      int len = 0;
      bool number = true;
      switch (kind) {
        case kArgInt:
          text = FormatInt(a.i, true, base, zeroFill, width, num, &len);
          break;
        case kArgUInt:
          text = FormatInt(a.u, false, base, zeroFill, width, num, &len);
          break;
        case kArgDouble:
          text = FormatDouble(a.f, prec, base == 0, num, &len);
          break;
        case kArgChar:
          num[0] = static_cast<char>(a.i);
          text = num, len = 1, number = false;
          break;
        case kArgText:
          text = a.s != nullptr ? a.s : "";
          len = static_cast<int>(std::strlen(text)), number = false;
          break;
        case kArgString:
          if (a.t != nullptr) text = a.t->getCString(), len = a.t->getLength();
          number = false;
          break;
        case kArgSpaces:
          for (int32_t i = 0; i < a.i && i < 1 << 20; ++i) appendChar(' ');
          continue;
      }
      // Numbers align right and text left unless - reverses it: at width 5, 42 gets three spaces
      // before it and "ab" three after it.
      bool rightAlign = number ? !reverse : reverse;
      int pad = width > len ? width - len : 0;
      if (rightAlign) for (int i = 0; i < pad; ++i) appendChar(' ');
      append(text, len);
      if (!rightAlign) for (int i = 0; i < pad; ++i) appendChar(' ');
    } else if (*p == '}') {
      appendChar('}');
      ++p;
      if (*p == '}') ++p;
    } else {
      const char* q = p;
      while (*q != 0 && *q != '{' && *q != '}') ++q;
      append(p, static_cast<int32_t>(q - p));
      p = q;
    }
  }
  if (taken != small) PdfMem::free(taken);
}

PdfString* PdfString::appendf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  appendFormatted(fmt, &args);
  va_end(args);
  return this;
}

PdfString* PdfString::format(const char* fmt, ...) {
  PdfString* s = new PdfString();
  if (s == nullptr) return nullptr;
  va_list args;
  va_start(args, fmt);
  s->appendFormatted(fmt, &args);
  va_end(args);
  return s;
}

PdfString* PdfString::fromInt(int32_t x) { return format("{0:d}", x); }
