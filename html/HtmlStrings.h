// Small string helpers the HTML reader shares with other parts of the
// engine: zero-terminated 16-bit strings, comparisons between 8-bit and
// 16-bit text (letter case folds ASCII A-Z only), fields of a separated
// list, and the tokens of one tag's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "html/RcString.h"

// Zero-terminated 16-bit strings.
int32_t WideStrLen(const uint16_t* s);
void WideStrCpy(uint16_t* destination, const uint16_t* source);
// Copies exactly `count` units (a 0 unit among them is copied like any
// other) and writes a 0 unit after them.
void WideStrNCpy(uint16_t* destination, const uint16_t* source, int32_t count);
// -1, 0 or 1 by the first differing unit (unsigned).
int32_t WideStrCmp(const uint16_t* a, const uint16_t* b);
int32_t WideStrICmp(const uint16_t* a, const uint16_t* b);
// The first occurrence of `pattern`, or null; an empty pattern gives `s`,
// an empty `s` null.
const uint16_t* WideStrStr(const uint16_t* s, const uint16_t* pattern);
// Compares `count` positions, each byte taken as a signed 8-bit value: 1 when
// the 16-bit unit is the greater at the first difference, else -1; 0 when
// all are equal; -1 for a count below 1.
int32_t WideAsciiStrNCmp(const uint16_t* wide, const char* ascii, int32_t count);
// -1, 0 or 1 without letter case, up to the 0 unit of the 16-bit side.
int32_t WideAsciiStrICmp(const uint16_t* wide, const char* ascii);
// The difference of the first differing folded values (byte minus unit).
int32_t AsciiWideStrICmp(const char* ascii, const uint16_t* wide);
int32_t AsciiStrICmp(const char* a, const char* b);
// A byte above 128 followed by a non-zero byte starts a double-byte
// character (EUC-KR).
inline bool IsDbcsLeadPair(uint8_t byte, uint8_t next) { return byte > 128 && next != 0; }
// Whether zero-terminated text holds a double-byte character anywhere
// (false for null or empty text).
bool HtmlHasDbcsPair(const char* text);
// Lower-cases the ASCII letters in place, stepping over double-byte
// characters whole; returns `s`.
char* AsciiStrLowerDbcs(char* s);
// UTF-16 to UTF-8 with the terminator (each surrogate unit on its own, as
// three bytes). A null destination measures. Answers the bytes without the
// terminator; 0 when the destination is too small.
int32_t WideToUtf8(char* destination, const uint16_t* source, int32_t destinationBytes);
// The UTF-8 length of one UTF-16 unit (surrogate units are written one at a
// time, as the page writers always did); its bytes go to `out` when given.
inline int32_t HtmlUtf8Unit(uint16_t c, char* out) {
  const int32_t size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  if (out == nullptr) return size;
  if (size == 1) {
    out[0] = static_cast<char>(c);
  } else if (size == 2) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
  }
  return size;
}

// Field `n` (from 0) of a text whose fields `separator` divides: 1 and the
// field in `out`; 0 when the text has fewer than n separators (`out` is then
// emptied) or when it is null or empty (`out` is then left alone).
int32_t HtmlExtractField(RcString* out, const char* text, int32_t n, char separator);

// The tokens of one tag's text ("<meta http-equiv=x content='a b'>"): the
// name, then attribute names, "=" signs and values (without their quotes).
class HtmlTagTokens {
 public:
  // Tags longer than this are cut before they are split.
  static constexpr int32_t kMaxText = 64 * 1024;
  static constexpr size_t kMaxTokens = 4096;

  explicit HtmlTagTokens(const char* text);
  int32_t count() const { return static_cast<int32_t>(m_tokens.size()); }
  const RcString& at(int32_t i) const { return m_tokens[static_cast<size_t>(i)]; }
  // The value after `name` and "=" (letter case ignored), or empty.
  RcString attributeValue(const char* name) const;

 private:
  void add(const char* begin, const char* end);
  std::vector<RcString> m_tokens;
};
