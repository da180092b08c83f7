#include "common/text/KrKscText.h"

#include <cstring>

#include "common/text/KrCodePage.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"

namespace {

constexpr int32_t kKsc = 949;
constexpr int32_t kDefaultCodePage = 0;

}  // namespace

int32_t KrUnicodeToKsc(uint16_t unit) {
  if (unit <= 0xA0) return unit;
  char bytes[3] = {};
  KrWideCharToMultiByte(kDefaultCodePage, &unit, 1, bytes, 3);
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  const uint8_t second = static_cast<uint8_t>(bytes[1]);
  // The converters put '?' for a unit they cannot map.
  if (first == 0 || (first == '?' && second == 0)) return kKrKscReplacement;
  if (second == 0) return first;
  return first * 256 + second;
}

uint16_t KrUnicodeToKsc16(uint16_t unit) { return static_cast<uint16_t>(KrUnicodeToKsc(unit)); }

uint16_t KrKscToUnicode(int32_t code) {
  if (code <= 0xA0) return static_cast<uint16_t>(code);
  const char bytes[3] = {static_cast<char>((code / 256) & 0xFF), static_cast<char>(code & 0xFF), 0};
  uint16_t units[4] = {};
  int32_t n =
      KrMultiByteToWideChar(kKsc, bytes, static_cast<int32_t>(std::strlen(bytes)), units, 4);
  // The converters put U+FFFD (or SUB) for bytes they cannot map.
  if (n < 1 || units[0] == 0xFFFD || units[0] == 0x1A) return kKrKscReplacement;
  return units[0];
}

char* KrStringToKsc(const KrString& text, int32_t* outLength) {
  if (outLength != nullptr) *outLength = 0;
  const int32_t n = text.length();
  if (n > (INT32_MAX - 1) / 2) return nullptr;
  const int32_t size = 2 * n + 1;
  char* block = static_cast<char*>(KrCalloc(size, 1));
  if (block == nullptr) return nullptr;
  int32_t written = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t code = KrUnicodeToKsc(text.at(i).ucs);
    // A character without a code (and a NUL) is the single byte 0xA1.
    if (code == 0 || code == kKrKscReplacement) {
      block[written++] = static_cast<char>(0xA1);
    } else if (code >= 256) {
      block[written++] = static_cast<char>((code >> 8) & 0xFF);
      block[written++] = static_cast<char>(code & 0xFF);
    } else {
      block[written++] = static_cast<char>(code);
    }
  }
  if (written < 2 * n) {
    if (char* smaller = static_cast<char*>(KrRealloc(block, written + 1))) block = smaller;
    block[written] = 0;
  }
  if (outLength != nullptr) *outLength = written + 1;
  return block;
}

char* KrStringToKscCopy(const KrString& text, int32_t* outLength) {
  return KrStringToKsc(text, outLength);
}

KrString& ConvertKscToUnicodeString(KrString& out, const char* bytes, int32_t count) {
  out = KrString();
  if (bytes == nullptr) return out;
  for (int32_t i = 0; i < count;) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    // The pair is read only within the count.
    if (i + 1 < count && bytes[i + 1] != 0 && b > 128) {
      uint16_t unit = KrKscToUnicode(b * 256 + static_cast<uint8_t>(bytes[i + 1]));
      out += KrChar(unit == 0 ? static_cast<uint16_t>(' ') : unit);
      i += 2;
    } else {
      out += KrChar(static_cast<uint16_t>(b));
      ++i;
    }
  }
  return out;
}

namespace {

int32_t convertEither(const char* text, uint16_t* out, int32_t capacity, int32_t first,
                      int32_t second) {
  if (text == nullptr || out == nullptr || capacity < 1) return 0;
  int32_t n = KrMultiByteToWideChar(first, text, -1, out, capacity);
  if (n > 0) return n;
  return KrMultiByteToWideChar(second, text, -1, out, capacity);
}

}  // namespace

int32_t ConvertUtf8ToUnicode(const char* text, uint16_t* out, int32_t capacity) {
  return convertEither(text, out, capacity, kKrCodePageUtf8, kDefaultCodePage);
}

int32_t ConvertLocalToUnicode(const char* text, uint16_t* out, int32_t capacity) {
  return convertEither(text, out, capacity, kDefaultCodePage, kKrCodePageUtf8);
}
