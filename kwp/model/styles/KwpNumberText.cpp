/*
 * Turns a number into the text of a list label or page number. FormatNumberText builds the text in
 * a local buffer through one helper per family of formats, then copies it with a terminating zero
 * to the caller. FormatDecimalVariant starts from its plain decimal result and edits that in
 * place. The circled format depends on the current document, so the same number can give different
 * text in a presentation.
 */
#include "kwp/model/styles/KwpNumberText.h"

#include <cstdio>

#include "kwp/model/document/KwpDoc.h"

namespace {

constexpr int32_t kMaxChars = 128;

const uint16_t kHangulSyllables[14] = {0xAC00, 0xB098, 0xB2E4, 0xB77C, 0xB9C8, 0xBC14, 0xC0AC,
                                       0xC544, 0xC790, 0xCC28, 0xCE74, 0xD0C0, 0xD30C, 0xD558};
const uint16_t kHangulConsonants[14] = {0x3131, 0x3134, 0x3137, 0x3139, 0x3141, 0x3142, 0x3145,
                                        0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

// Adds no terminator; FormatNumberText writes it at the end.
int32_t appendAscii(uint16_t* buf, int32_t len, const char* text) {
  for (; *text != 0 && len < kMaxChars; ++text) buf[len++] = static_cast<uint8_t>(*text);
  return len;
}

int32_t decimal(int32_t n, uint16_t* buf) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(n));
  return appendAscii(buf, 0, digits);
}

// Works digit by digit through the tables: 1994 becomes M, CM, XC, IV. The thousands loop adds at
// most three M because n is capped first.
int32_t roman(int32_t n, uint16_t* buf) {
  static const char* const kHundreds[10] = {"",  "C",  "CC",  "CCC",  "CD",
                                            "D", "DC", "DCC", "DCCC", "CM"};
  static const char* const kTens[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static const char* const kUnits[10] = {"",  "I",  "II",  "III",  "IV",
                                         "V", "VI", "VII", "VIII", "IX"};
  if (n <= 0) return appendAscii(buf, 0, "0");
  // Larger numbers have no numeral of their own: the largest one written.
  if (n >= 4000) n = 3999;
  int32_t len = 0;
  for (int32_t m = n / 1000; m > 0; --m) len = appendAscii(buf, len, "M");
  len = appendAscii(buf, len, kHundreds[(n / 100) % 10]);
  len = appendAscii(buf, len, kTens[(n / 10) % 10]);
  return appendAscii(buf, len, kUnits[n % 10]);
}

// One character of a list: entry (n - 1) mod count.
int32_t listChar(int32_t n, uint16_t* buf, uint16_t firstCode, const uint16_t* table,
                 int32_t count) {
  // Keeps the index from going negative. With 26 letters, n = 26 gives Z and n = 27 wraps to index
  // 0, A again.
  if (n < 1) return 0;
  int32_t i = (n - 1) % count;
  buf[0] = table != nullptr ? table[i] : static_cast<uint16_t>(firstCode + i);
  return 1;
}

bool isPresentation() {
  KwpDoc* doc = KwpDoc::current();
  // Without a current document the wider circled range up to 15 applies.
  return doc != nullptr && doc->isPresentation();
}

}  // namespace

int32_t FormatNumberText(int32_t n, uint16_t* out, int32_t format) {
  uint16_t buf[kMaxChars + 1] = {};
  int32_t len = 0;
  switch (format) {
    case 0:
      len = decimal(n, buf);
      break;
    case 1:
    case 2:
      len = roman(n, buf);
      if (format == 2) {
        for (int32_t i = 0; i < len; ++i) {
          // The range check leaves the "0" written for numbers below 1 unchanged.
          if (buf[i] >= 'A' && buf[i] <= 'Z') buf[i] = static_cast<uint16_t>(buf[i] + 32);
        }
      }
      break;
    case 3:
      len = listChar(n, buf, 0x41, nullptr, 26);
      break;
    case 4:
      len = listChar(n, buf, 0x61, nullptr, 26);
      break;
    case 5:
      len = listChar(n, buf, 0, kHangulSyllables, 14);
      break;
    case 6:
      // The list holds the digits 1 to 9 and an empty tenth slot. Indexed by
      // n mod 10 it would write the digit one above the number's last digit
      // (1 gives "2"); taken like every other list, by (n - 1) mod 10, 1 to 9
      // give their own digit and every tenth number the empty text.
      if (n >= 1 && (n - 1) % 10 < 9) {
        buf[0] = static_cast<uint16_t>('1' + (n - 1) % 10);
        len = 1;
      }
      break;
    case 7: {
      // Numbers below 1 also count as circled here, and listChar then gives the empty text for
      // them. 16 is written as "16", and in a presentation 11 already as "11".
      bool circled = isPresentation() ? n < 11 : n < 16;
      len = circled ? listChar(n, buf, 0x2460, nullptr, 15) : decimal(n, buf);
      break;
    }
    case 8:
      len = listChar(n, buf, 0, kHangulConsonants, 14);
      break;
    default:
      break;
  }
  if (out == nullptr) return 0;
  int32_t copied = 0;
  while (copied < len && copied < kMaxChars && buf[copied] != 0) {
    out[copied] = buf[copied];
    ++copied;
  }
  out[copied] = 0;
  return copied;
}

int32_t FormatDecimalVariant(int32_t n, uint16_t* out, int32_t variant) {
  int32_t len = FormatNumberText(n, out, 0);
  // The length test also covers a null out, for which FormatNumberText answers 0, so the edits
  // below have a buffer to write to.
  if (n < 0 || len <= 0) return len;
  if (variant == kKwpDecimalZero && n < 10) {
    // The digit must move before its slot is overwritten: "7" becomes "07". Zero becomes "00",
    // while 10 and above stay as they are.
    out[1] = out[0];
    out[0] = '0';
    out[2] = 0;
    return 2;
  }
  if (variant == kKwpDecimalOrdinal) {
    // Holds the last two digits, since 11 to 13 take "th" in every hundred: 112 gives "112th", but
    // 121 gives "121st".
    const int32_t tens = n % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
      if (n % 10 == 1) suffix = "st";
      if (n % 10 == 2) suffix = "nd";
      if (n % 10 == 3) suffix = "rd";
    }
    out[len++] = static_cast<uint16_t>(suffix[0]);
    out[len++] = static_cast<uint16_t>(suffix[1]);
    out[len] = 0;
  }
  return len;
}
