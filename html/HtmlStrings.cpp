/*
 * Works on zero-terminated 8-bit and 16-bit text by walking it unit by unit to the terminator, and
 * cuts a tag's text into tokens. The comparisons fold both sides through the same two small
 * helpers, so letters outside A-Z match only themselves. Null input is answered rather than read,
 * though the answer differs: some functions treat it as empty text, others order it before or
 * after real text. The tokenizer does its whole scan in the constructor, and lookups afterwards
 * rely only on the order of the stored tokens.
 */
#include "html/HtmlStrings.h"

#include <cstring>

namespace {

uint16_t Fold(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c; }
// The cast through unsigned char makes bytes above 127 compare as 128 to 255, whether or not plain
// char is signed.
int32_t Fold8(char c) { return static_cast<unsigned char>(HtmlLowerAscii(c)); }

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

}  // namespace

int32_t WideStrLen(const uint16_t* s) {
  if (s == nullptr) return 0;
  int32_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

void WideStrCpy(uint16_t* destination, const uint16_t* source) {
  if (destination == nullptr) return;
  int32_t i = 0;
  if (source != nullptr) {
    for (; source[i] != 0; ++i) destination[i] = source[i];
  }
  destination[i] = 0;
}

// `destination` needs room for `count` + 1 units, and a non-null `source` must have `count`
// readable ones, since a 0 unit does not stop the copy. The ranges may overlap. With a null
// `source` the first `count` units stay as they were and only the terminator is written.
void WideStrNCpy(uint16_t* destination, const uint16_t* source, int32_t count) {
  if (destination == nullptr) return;
  if (count < 0) count = 0;
  if (source != nullptr) std::memmove(destination, source, static_cast<size_t>(count) * sizeof(uint16_t));
  destination[count] = 0;
}

int32_t WideStrCmp(const uint16_t* a, const uint16_t* b) {
  // A null argument is pointed at this local 0 unit, so it equals an empty string and sorts before
  // any other text.
  const uint16_t empty = 0;
  if (a == nullptr) a = &empty;
  if (b == nullptr) b = &empty;
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

int32_t WideStrICmp(const uint16_t* a, const uint16_t* b) {
  const uint16_t empty = 0;
  if (a == nullptr) a = &empty;
  if (b == nullptr) b = &empty;
  for (;; ++a, ++b) {
    const uint16_t x = Fold(*a), y = Fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

const uint16_t* WideStrStr(const uint16_t* s, const uint16_t* pattern) {
  if (s == nullptr) return nullptr;
  if (pattern == nullptr || *pattern == 0) return s;
  for (; *s != 0; ++s) {
    // The match stops at the end of `s` by itself: its 0 unit cannot equal a non-zero pattern
    // unit.
    int32_t i = 0;
    while (pattern[i] != 0 && s[i] == pattern[i]) ++i;
    if (pattern[i] == 0) return s;
  }
  return nullptr;
}

int32_t WideAsciiStrNCmp(const uint16_t* wide, const char* ascii, int32_t count) {
  if (count < 1 || wide == nullptr || ascii == nullptr) return -1;
  for (int32_t i = 0; i < count; ++i) {
    // Sign extension turns byte 0xE9 into 0xFFE9, so it does not match the unit 0x00E9; bytes
    // below 128 keep their value.
    const uint16_t b = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(ascii[i])));
    if (wide[i] != b) return wide[i] > b ? 1 : -1;
    // Both ended together: nothing further can be read safely.
    if (wide[i] == 0) return 0;
  }
  return 0;
}

int32_t WideAsciiStrICmp(const uint16_t* wide, const char* ascii) {
  if (wide == nullptr || ascii == nullptr) return wide == nullptr ? (ascii == nullptr ? 0 : -1) : 1;
  for (;; ++wide, ++ascii) {
    const int32_t x = Fold(*wide), y = Fold8(*ascii);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int32_t AsciiWideStrICmp(const char* ascii, const uint16_t* wide) {
  // Null sorts after text here, the reverse of WideAsciiStrICmp: a null `ascii` gives -1, a null
  // `wide` 1, two nulls 0.
  if (wide == nullptr || ascii == nullptr) return wide == nullptr ? (ascii == nullptr ? 0 : 1) : -1;
  for (;; ++wide, ++ascii) {
    const int32_t x = Fold8(*ascii), y = Fold(*wide);
    if (x != y || x == 0) return x - y;
  }
}

int32_t AsciiStrICmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == nullptr ? (b == nullptr ? 0 : -1) : 1;
  for (;; ++a, ++b) {
    const int32_t x = Fold8(*a), y = Fold8(*b);
    if (x != y || x == 0) return x - y;
  }
}

char* AsciiStrLowerDbcs(char* s) {
  if (s == nullptr) return s;
  for (char* p = s; *p != 0; ++p) {
    // The second byte of a pair can lie in the A-Z range, and lowering it would change the
    // character. A lead byte right before the terminator is no pair, so the skip cannot step over
    // the end.
    if (IsDbcsLeadPair(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]))) {
      ++p;  // the pair's second byte is never a letter of its own
      continue;
    }
    *p = HtmlLowerAscii(*p);
  }
  return s;
}

int32_t WideToUtf8(char* destination, const uint16_t* source, int32_t destinationBytes) {
  if (source == nullptr) return 0;
  int64_t n = 0;
  for (const uint16_t* p = source;; ++p) {
    const uint16_t c = *p;
    const int32_t size = HtmlUtf8Unit(c, nullptr);
    if (destination != nullptr) {
      // The terminator passes this check too, as one byte: "A" followed by U+AC00 takes 1 + 3
      // bytes and needs a destination of 5, while the result is 4.
      if (n + size > destinationBytes) return 0;
      HtmlUtf8Unit(c, destination + n);
    }
    if (c == 0) break;
    n += size;
    if (n > 0x7FFFFFF0) return 0;
  }
  return static_cast<int32_t>(n);
}

// Field 1 of "a;b;c" is "b": `n` separators are stepped over, then the field runs to the next one
// or to the end of the text.
int32_t HtmlExtractField(RcString* out, const char* text, int32_t n, char separator) {
  if (out == nullptr || text == nullptr || *text == 0) return 0;
  const char* p = text;
  for (int32_t i = 0; i < n; ++i) {
    p = std::strchr(p, separator);
    // strchr finds the terminator when asked for 0, and stepping past that would leave the text,
    // so a 0 separator only allows field 0, the whole text.
    if (p == nullptr || separator == 0) {
      out->clear();
      return 0;
    }
    ++p;
  }
  const char* end = separator != 0 ? std::strchr(p, separator) : nullptr;
  if (end == nullptr) end = p + std::strlen(p);
  RcString field(p, static_cast<int32_t>(end - p));
  *out = field;
  return 1;
}

HtmlTagTokens::HtmlTagTokens(const char* text) {
  if (text == nullptr) return;
  const char* begin = text;
  const char* end = text + strnlen(text, kMaxText);
  // The brackets come off only as a pair.
  if (end - begin >= 2 && *begin == '<' && end[-1] == '>') ++begin, --end;
  const char* p = begin;
  while (p < end && !IsBlank(*p)) ++p;
  add(begin, p);
  // Set right after an "=" so that the unquoted value may hold further ones: `href=a?b=c` gives
  // "href", "=" and "a?b=c".
  bool afterEquals = false;
  while (p < end && m_tokens.size() < kMaxTokens) {
    const char* d = p;
    while (d < end) {
      const char c = *d;
      if (c == '<' || c == '>' || IsBlank(c) || c == '"' || c == '\'' || (c == '=' && !afterEquals)) break;
      ++d;
    }
    afterEquals = false;
    if (d == end) {
      add(p, end);
      break;
    }
    const char c = *d;
    if (IsBlank(c)) {
      add(p, d);
      p = d;
      while (p < end && IsBlank(*p)) ++p;
    } else if (c == '=') {
      add(p, d);
      add(d, d + 1);
      p = d + 1;
      afterEquals = true;
    } else if (c == '"' || c == '\'') {
      add(p, d);
      const char* close = static_cast<const char*>(std::memchr(d + 1, c, static_cast<size_t>(end - d - 1)));
      // A quote that is never closed ends the scan; the tokens found before it are kept.
      if (close == nullptr) break;
      // A quoted value is a token even when it is empty.
      m_tokens.emplace_back(d + 1, static_cast<int32_t>(close - d - 1));
      p = close + 1;
    } else if (c == '<') {
      add(p, d);
      p = d;
      while (p < end && *p == '<') ++p;
    } else {
      add(p, d);
      p = d;
      while (p < end && *p == '>') ++p;
    }
  }
}

void HtmlTagTokens::add(const char* begin, const char* end) {
  // Empty ranges arise where delimiters adjoin, as between "=" and an opening quote; dropping them
  // keeps name, "=" and value in neighbouring places.
  if (end > begin && m_tokens.size() < kMaxTokens) m_tokens.emplace_back(begin, static_cast<int32_t>(end - begin));
}

RcString HtmlTagTokens::attributeValue(const char* name) const {
  // Starts at 1 to pass the tag's name. The first match wins, and an attribute without "=" and a
  // value gives the same empty result as a missing one.
  for (size_t i = 1; i + 2 < m_tokens.size(); ++i) {
    if (m_tokens[i].equalsNoCase(name) && m_tokens[i + 1].equals("=")) return m_tokens[i + 2];
  }
  return RcString();
}

bool HtmlHasDbcsPair(const char* text) {
  if (text == nullptr) return false;
  for (const char* p = text; *p != 0; ++p) {
    if (IsDbcsLeadPair(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]))) return true;
  }
  return false;
}
