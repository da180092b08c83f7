/*
 * Turns 16-bit HWP 3.0 codes into UTF-16 units, one unit for one code. HwpCharToUnicode is the
 * centre: it tests the code ranges from low to high, computes or looks up the unit, hands shapes,
 * symbols and Johab codes to the helpers above it, and leaves scattered single codes to a last
 * switch. The readers below it differ in byte order: HwpReadChar and HwpReadString take the low
 * byte first, HwpDecodeString the high byte of a pair.
 */
#include "hwp/Hwp30Char.h"

#include <algorithm>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"

namespace {

#include "hwp/Hwp30CharTables.inc"

// Stands for a Johab code inside a syllable block whose medial or final part is no letter; a code
// without any entry gives kHwp30NoChar instead.
constexpr uint16_t kBox = 0x25A1;

// Scans the ranges in turn; a code in a gap between them, such as 0x2F09, ends as kHwp30NoChar.
uint16_t GeometricShape(uint16_t code) {
  struct Range {
    uint16_t first, last, unicode;
  };
  static const Range kShapes[] = {
      {0x2F00, 0x2F01, 0x25A1}, {0x2F02, 0x2F02, 0x25AB}, {0x2F03, 0x2F04, 0x25A1},
      {0x2F05, 0x2F05, 0x25AB}, {0x2F06, 0x2F07, 0x25A0}, {0x2F08, 0x2F08, 0x25AA},
      {0x2F10, 0x2F11, 0x25CB}, {0x2F12, 0x2F12, 0x2218}, {0x2F13, 0x2F14, 0x25CB},
      {0x2F15, 0x2F15, 0x2218}, {0x2F16, 0x2F16, 0x25CF}, {0x2F17, 0x2F17, 0x2022},
      {0x2F18, 0x2F18, 0x2219}, {0x2F20, 0x2F25, 0x25C7}, {0x2F26, 0x2F28, 0x25C6},
      {0x2F30, 0x2F35, 0x25B3}, {0x2F36, 0x2F38, 0x25B2}, {0x2F40, 0x2F45, 0x25BD},
      {0x2F46, 0x2F48, 0x25BC}, {0x2F50, 0x2F55, 0x25C1}, {0x2F56, 0x2F58, 0x25C0},
      {0x2F60, 0x2F65, 0x25B7}, {0x2F66, 0x2F68, 0x25B6},
  };
  for (const Range& r : kShapes) {
    if (code >= r.first && code <= r.last) return r.unicode;
  }
  return kHwp30NoChar;
}

// The switch comes first so that its codes override the table: 0x34A6 gives 0x20AC whatever the
// row holds. The index is checked against the table's real length, so a code past its end gives
// kHwp30NoChar.
uint16_t SymbolRow(uint16_t code) {
  switch (code) {
    case 0x3400: return 0x3000;
    case 0x345F: case 0x3460: case 0x36A5: case 0x36A7: return 0x0020;
    case 0x34A7: return kHwp30NoChar;
    case 0x34FC: return 0xFF3C;
    case 0x351E: return 0xFF5E;
    case 0x3554: return 0x3164;
    case 0x34A6: return 0x20AC;
    default: break;
  }
  const uint32_t i = code - 0x3400u;
  return i < sizeof kHwp30SymbolRows / sizeof kHwp30SymbolRows[0] ? kHwp30SymbolRows[i]
                                                                   : kHwp30NoChar;
}

// A code is the top bit, then five bits each for initial, medial and final. Syllables are computed
// and the rest is looked up. Example: 0xD065 has initial 20, so base is 0xD061 and k is 4, which
// gives medial 0 and final 4; 0xAC00 + (18 * 21 + 0) * 28 + 4 is 0xD55C.
uint16_t Johab(uint16_t code) {
  static const int8_t kMedial[29] = {0,  1,  2,  3,  4,  -1, -1, 5,  6,  7,
                                     8,  9,  10, -1, -1, 11, 12, 13, 14, 15,
                                     16, -1, -1, 17, 18, 19, 20, -1, -1};
  static const int8_t kFinal[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                    11, 12, 13, 14, 15, 16, -1, 17, 18, 19, 20,
                                    21, 22, 23, 24, 25, 26, 27, -1, -1, -1};
  const uint32_t initial = (code >> 10) & 0x1F;
  if (initial >= 2 && initial <= 20) {
    const uint32_t base = 0x8000u | initial << 10 | 0x61u;
    // The code just before the block is its first medial without a final
    // part, which is no syllable either.
    if (code == base - 1) return kBox;
    // 860 is 26 * 32 + 28, the last medial with the last final, so k >> 5 stays inside kMedial.
    // Codes outside the block go on to the table below.
    if (code >= base && code <= base + 860u) {
      const uint32_t k = code - base;
      const int32_t medial = kMedial[k >> 5];
      const int32_t final = kFinal[k & 31];
      if (medial < 0 || final < 0) return kBox;
      return static_cast<uint16_t>(0xAC00u + ((initial - 2) * 21 + static_cast<uint32_t>(medial)) * 28 +
                                   static_cast<uint32_t>(final));
    }
  }
  const size_t n = sizeof kHwp30JohabOther / sizeof kHwp30JohabOther[0];
  const auto* end = kHwp30JohabOther + n;
  // The binary search needs kHwp30JohabOther sorted by its first column; an entry out of order
  // would not be found.
  const auto* at = std::lower_bound(kHwp30JohabOther, end, code,
                                    [](const uint16_t(&e)[2], uint16_t c) { return e[0] < c; });
  return at != end && (*at)[0] == code ? (*at)[1] : kHwp30NoChar;
}

}  // namespace

// Code 0 gives 0, which callers use as "nothing here". Different codes can share a unit (0x2E01
// and 0x2E41 both give 0x2460), so the mapping cannot be inverted.
uint16_t HwpCharToUnicode(uint16_t code) {
  if (code <= 0x7E) return code;
  if (code <= 0x9F) {
    switch (code) {
      case 0x81: case 0x87: return 0x201C;
      case 0x82: return 0x201D;
      case 0x83: return 0x2018;
      case 0x84: return 0x2019;
      case 0x85: return 0x00B7;
      case 0x86: return 0x201E;
      default: return kHwp30NoChar;
    }
  }
  if (code <= 0x01FF) return code;
  if (code >= 0x1F01 && code <= 0x1F53) return static_cast<uint16_t>(code - 0x1F01 + 0x3041);
  if (code >= 0x1F61 && code <= 0x1FB6) return static_cast<uint16_t>(code - 0x1F61 + 0x30A1);
  if (code >= 0x1FC0 && code <= 0x1FC2) return static_cast<uint16_t>(code - 0x1FC0 + 0x3001);
  if (code >= 0x2000 && code <= 0x2046) return code;
  if (code >= 0x2190 && code <= 0x21EA) return code;
  if (code >= 0x2E01 && code <= 0x2E09) return static_cast<uint16_t>(code - 0x2E01 + 0x2460);
  if (code >= 0x2E41 && code <= 0x2E49) return static_cast<uint16_t>(code - 0x2E41 + 0x2460);
  if (code >= 0x2F00 && code <= 0x2F68) return GeometricShape(code);
  if (code >= 0x3400 && code <= 0x37BF) return SymbolRow(code);
  if (code >= 0x37C0 && code <= 0x37C8) {
    static const uint16_t k[9] = {0xD55C, 0xAE00, 0xACFC, 0xCEF4, 0xD4E8,
                                  0xD130, 0xD55C, 0xD55C, 0xD55C};
    return k[code - 0x37C0];
  }
  if (code >= 0x3C17 && code <= 0x3C20) {
    static const uint16_t k[10] = {0xD55C, 0xAE00, kHwp30NoChar, 0x321C, 0xD55C,
                                   0xAE00, 0xACFC, 0xCEF4,       0xD4E8, 0xD130};
    return k[code - 0x3C17];
  }
  // The table must hold 4888 entries (0x5318 - 0x4000) to cover this range.
  if (code >= 0x4000 && code <= 0x5317) return kHwp30Hanja[code - 0x4000];
  if (code >= 0x8000 && code <= 0xD3FF) return Johab(code);
  // Single codes that no range above takes. Those from 0xD441 on have an initial part above 20,
  // where Johab has no syllables.
  switch (code) {
    case 0x205A: return 0x25CB;
    case 0x21F7: return 0x2191;
    case 0x21F9: return 0x2193;
    case 0x2585: return 0x261E;
    case 0x25C8: return 0x25CF;
    case 0x301C: return 0x002D;
    case 0x3027: return 0x2013;
    case 0x303D: return 0x003D;
    case 0x3062: return 0x201C;
    case 0x3063: return 0x201D;
    case 0x3064: return 0x20A9;
    case 0x3065: return 0x203B;
    case 0x3066: return 0x2027;
    case 0x3067: return 0x2018;
    case 0x3068: return 0x2019;
    case 0x30BB: return 0x300E;
    case 0x30BD: return 0x300F;
    case 0x3146: return 0x21D1;
    case 0x3147: return 0x21D3;
    case 0xD441: return 0x3173;
    case 0xD841: return 0x3144;
    case 0xDC41: return 0x3176;
    case 0xE041: return 0x3178;
    case 0xE441: return 0x317A;
    case 0xE841: return 0x317C;
    case 0xEC41: return 0x317D;
    case 0xF041: return 0x317E;
    case 0xF441: return 0x317F;
    case 0xF841: return 0x3181;
    case 0xFC41: return 0x3185;
    default: return kHwp30NoChar;
  }
}

uint16_t HwpReadChar(const uint8_t* buf, size_t off) {
  return HwpCharToUnicode(static_cast<uint16_t>(buf[off] | buf[off + 1] << 8));
}

uint16_t* HwpReadString(const uint8_t* buf, size_t off, int32_t n) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  auto* out = static_cast<uint16_t*>(KrCalloc(count + 1, sizeof(uint16_t)));
  if (out == nullptr) return nullptr;
  // A zero code does not end the loop; it becomes a zero unit and the count goes on.
  for (size_t i = 0; i < count; ++i) out[i] = HwpReadChar(buf, off + 2 * i);
  return out;
}

std::u16string HwpDecodeString(const uint8_t* buf, size_t size, size_t off, size_t maxBytes) {
  std::u16string out;
  if (buf == nullptr) return out;
  // Looks at the second byte of the whole buffer, not of the field at off.
  const bool wide = size > 1 && buf[1] != 0;
  size_t p = off;
  while (p < size && buf[p] != 0 && p - off < maxBytes && out.size() < 256) {
    const uint8_t b = buf[p];
    // The high byte comes first here. A byte that does not start a pair is copied as it is,
    // without the code tables.
    if (b > 0x80 && wide && p + 1 < size && buf[p + 1] != 0) {
      out.push_back(static_cast<char16_t>(HwpCharToUnicode(static_cast<uint16_t>(b << 8 | buf[p + 1]))));
      p += 2;
    } else {
      out.push_back(static_cast<char16_t>(b));
      p += 1;
    }
  }
  return out;
}

void HwpDecodeString(KrString* out, const uint8_t* buf, size_t size, size_t off, size_t maxBytes) {
  // The cast below needs KrChar to be as wide as char16_t.
  const std::u16string s = HwpDecodeString(buf, size, off, maxBytes);
  *out = KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
}
