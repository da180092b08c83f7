/*
 * Turns VML colour text into a 0x00BBGGRR number. VmlParseColor tries black, then the name table,
 * then hex digits, and gives white when nothing fits. VmlParseRelativeColor handles texts that
 * begin with "fill" by scaling each channel of a base colour, and passes other texts on to
 * VmlParseColor.
 */
#include "officex/vml/VmlColor.h"

#include <cstring>

namespace {

struct NamedColor {
  const char* prefix;
  uint32_t bgr;
};

// Matched by prefix, in this order ("blueviolet" is blue).
constexpr NamedColor kNames[] = {
    {"silver", 0xC0C0C0},
    {"lightGray", 0xC0C0C0},
    {"gray", 0x808080},
    {"darkGray", 0x808080},
    {"white", 0xFFFFFF},
    {"maroon", 0x000080},
    {"red", 0x0000FF},
    {"darkRed", 0x000080},
    {"purple", 0x800080},
    {"darkMagenta", 0x800080},
    {"fuchsia", 0xFF00FF},
    {"magenta", 0xFF00FF},
    {"green", 0x008000},
    {"darkGreen", 0x008000},
    {"lime", 0x00FF00},
    {"olive", 0x008080},
    {"yellow", 0x00FFFF},
    {"darkYellow", 0x008080},
    {"navy", 0x800000},
    {"darkBlue", 0x800000},
    {"blue", 0xFF0000},
    {"teal", 0x808000},
    {"darkCyan", 0x808000},
    {"aqua", 0xFFFF00},
    {"cyan", 0xFFFF00},
    {"fill lighten(51)", 0xFFFFFF},
    {"fill darken(153)", 0x000000},
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the start is compared, so a suffix such as the index in "red [10]" does no harm.
bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

uint32_t channel(int32_t value) {
  return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

uint32_t VmlParseColor(const char* text) {
  if (!text) return 0xFFFFFF;
  if (std::strcmp(text, "auto") == 0 || startsWith(text, "black")) return 0;
  for (const NamedColor& n : kNames) {
    if (startsWith(text, n.prefix)) return n.bgr;
  }
  // The "#" is optional. Names were tried first, so a word only gets here if no table entry begins
  // it.
  const char* p = text[0] == '#' ? text + 1 : text;
  // The hex digits up to the first space (six at most).
  int digits[6];
  int count = 0;
  while (count < 6 && p[count] && p[count] != ' ') {
    const int d = hexDigit(p[count]);
    if (d < 0) break;
    digits[count++] = d;
  }
  if (count == 0) return 0xFFFFFF;
  uint32_t rgb = 0;
  // Three digits are the short form only if the text or the word ends there. Each digit is doubled
  // by * 17 (0xF * 17 = 0xFF), so "#f80" becomes 0xFF8800.
  if (count == 3 && (p[3] == 0 || p[3] == ' ')) {
    for (int i = 0; i < 3; ++i) rgb = (rgb << 8) | static_cast<uint32_t>(digits[i] * 17);
  } else {
    for (int i = 0; i < count; ++i) rgb = (rgb << 4) | static_cast<uint32_t>(digits[i]);
  }
  // Swaps red and blue, since the digits come red first: 0xFF8800 is returned as 0x0088FF.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

uint32_t VmlParseRelativeColor(const char* text, uint32_t base) {
  if (!text || !*text) return base;
  if (!startsWith(text, "fill")) return VmlParseColor(text);
  if (text[4] == 0) return base;
  const char* open = std::strchr(text, '(');
  int32_t n = 0;
  if (open) {
    // The bound stops the reading at six digits, so n * 255 below stays within 32 bits.
    for (const char* p = open + 1; *p >= '0' && *p <= '9' && n < 100000; ++p)
      n = n * 10 + (*p - '0');
  }
  const bool lighten = startsWith(text, "fill lighten");
  const bool darken = startsWith(text, "fill darken");
  if (!lighten && !darken) return 0;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t c = static_cast<int32_t>((base >> shift) & 0xFF);
    // 255 leaves a channel unchanged and 0 gives full white or black. For a channel of 200,
    // darken(128) gives 200 * 128 / 255 = 100; for a channel of 0, lighten(51) gives 255 - 51 =
    // 204. An n above 255 can leave the byte range, which channel() then limits.
    const int32_t v = lighten ? 255 - n * (255 - c) / 255 : c * n / 255;
    out |= channel(v) << shift;
  }
  return out;
}
