/*
 * Turns glyph names into Unicode values and common font spellings into the standard names they
 * stand for. PdfParseCharName peels a name in a fixed order, variant suffix first and then
 * ligature parts, each time calling itself with that option switched off, and tries what is left
 * against the name table and then the numeric forms. Neither entry point keeps state, and a name
 * that can't be placed gives 0 or null.
 */
#include "pdf/font/PdfCharNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pdf/font/PdfSettings.h"

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads two or more digits that stand bare or after one or two other characters: "A65" gives 65
// and "ab12" gives 12. The bare form needs hex off, because with hex on "41" belongs to HexForms.
// atoi stops at the first non-digit, so "c10a" gives 10.
int32_t Decimal(const char* name, int32_t len, bool hex, uint32_t* out) {
  if (!hex && len >= 2 && len <= 4 && IsDigit(name[0]) && IsDigit(name[1])) {
    out[0] = uint32_t(std::atoi(name));
    return 1;
  }
  if (len >= 3 && len <= 5 && IsDigit(name[1]) && IsDigit(name[2])) {
    out[0] = uint32_t(std::atoi(name + 1));
    return 1;
  }
  if (len >= 4 && len <= 6 && IsDigit(name[2]) && IsDigit(name[3])) {
    out[0] = uint32_t(std::atoi(name + 2));
    return 1;
  }
  return 0;
}

// The hex readings go first, so "A41" is 0x41 = 65 with hex on and decimal 41 with it off. A name
// that fits neither hex shape still reaches Decimal: "A065" gives 65 either way.
int32_t HexForms(const char* name, int32_t len, bool hex, uint32_t* out) {
  if (hex) {
    if (len == 3 && IsLetter(name[0]) && IsHex(name[1]) && IsHex(name[2])) {
      out[0] = uint32_t(std::strtoul(name + 1, nullptr, 16));
      return 1;
    }
    if (len == 2 && IsHex(name[0]) && IsHex(name[1])) {
      out[0] = uint32_t(std::strtoul(name, nullptr, 16));
      return 1;
    }
  }
  return Decimal(name, len, hex, out);
}

}  // namespace

int32_t PdfParseCharName(const char* name, uint32_t* out, int32_t n, bool names, bool ligatures,
                         bool numeric, bool hex, bool variants) {
  if (n < 1 || name == nullptr) return 0;
  if (variants) {
    const char* dot = std::strchr(name, '.');
    // A leading dot leaves no base name, so ".notdef" gives nothing.
    if (dot == name) return 0;
    if (dot != nullptr) {
      char part[256];
      size_t len = size_t(dot - name);
      if (len >= sizeof(part)) return 0;
      std::memcpy(part, name, len);
      part[len] = 0;
      // The base is looked up in the table even if the caller had names off: "a.sc" is read as
      // "a".
      return PdfParseCharName(part, out, n, true, ligatures, numeric, hex, false);
    }
  }
  if (ligatures && std::strchr(name, '_') != nullptr) {
    int32_t written = 0;
    const char* p = name;
    while (*p != 0 && written < n) {
      const char* e = std::strchr(p, '_');
      size_t len = e != nullptr ? size_t(e - p) : std::strlen(p);
      // Empty parts, as in "f__i", and parts too long for the buffer are skipped without ending
      // the loop.
      if (len > 0 && len < 256) {
        char part[256];
        std::memcpy(part, p, len);
        part[len] = 0;
        // One part may give several values, so each call gets just the room that is left and
        // written can't pass n.
        written +=
            PdfParseCharName(part, out + written, n - written, true, false, numeric, hex, variants);
      }
      if (e == nullptr) break;
      p = e + 1;
    }
    return written;
  }
  if (names) {
    uint32_t u = PdfSettings::nameToUnicode(name);
    if (u != 0) {
      out[0] = u;
      return 1;
    }
  }
  if (!numeric) return 0;
  int32_t len = int32_t(std::strlen(name));
  // Groups of four after "uni" make the length 3 modulo 4: "uni00410042" has 11 characters and
  // gives 0x41 and 0x42. A name of this shape is settled here, so "unicorn" fails at its first
  // group and gives 0.
  if (len >= 7 && len % 4 == 3 && std::strncmp(name, "uni", 3) == 0) {
    int32_t written = 0;
    for (int32_t i = 3; i + 4 <= len && written < n; i += 4) {
      if (!IsHex(name[i]) || !IsHex(name[i + 1]) || !IsHex(name[i + 2]) || !IsHex(name[i + 3]))
        break;
      // The group is copied out because strtoul would otherwise run on into the digits of the next
      // one.
      char group[5] = {name[i], name[i + 1], name[i + 2], name[i + 3], 0};
      uint32_t v = uint32_t(std::strtoul(group, nullptr, 16));
      // Surrogates (0xD800 to 0xDFFF) are no characters of their own; such a group is dropped and
      // the loop goes on.
      if (v < 0xD800 || (v >= 0xE000 && v <= 0xFFFF)) out[written++] = v;
    }
    return written;
  }
  // Four to six hex digits after "u" are one value, so "u1F600" gives 0x1F600.
  if (len >= 5 && len <= 7 && name[0] == 'u' && IsHex(name[1]) && IsHex(name[2]) &&
      IsHex(name[3]) && IsHex(name[4])) {
    bool c5 = len < 6 || IsHex(name[5]);
    bool c6 = len < 7 || IsHex(name[6]);
    if (c5 && c6) {
      uint32_t v = uint32_t(std::strtoul(name + 1, nullptr, 16));
      if (v < 0xD800 || (v >= 0xE000 && v <= 0x10FFFF)) {
        out[0] = v;
        return 1;
      }
    } else if (c5 && !c6) {
      return Decimal(name, len, hex, out);
    }
  }
  return HexForms(name, len, hex, out);
}

namespace {

// Keys must stay in strcmp order, where ',' comes before '-' and both before letters; a misplaced
// row can be missed by the binary search.
struct Alias {
  const char* key;
  const char* target;
};

// Sorted by key bytes.
const Alias kAliases[] = {
    {"Arial", "Arial"},
    {"Arial,Bold", "Arial-Bold"},
    {"Arial,BoldItalic", "Arial-BoldOblique"},
    {"Arial,Italic", "Arial-Oblique"},
    {"Arial-Bold", "Arial-Bold"},
    {"Arial-BoldItalic", "Arial-BoldOblique"},
    {"Arial-BoldItalicMT", "Arial-BoldOblique"},
    {"Arial-BoldMT", "Arial-Bold"},
    {"Arial-Italic", "Arial-Oblique"},
    {"Arial-ItalicMT", "Arial-Oblique"},
    {"ArialMT", "Arial"},
    {"Courier,Bold", "Courier-Bold"},
    {"Courier,BoldItalic", "Courier-BoldOblique"},
    {"Courier,Italic", "Courier-Oblique"},
    {"CourierNew", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNewPSMT", "Courier"},
    {"Helvetica,Bold", "Arial-Bold"},
    {"Helvetica,BoldItalic", "Arial-BoldOblique"},
    {"Helvetica,Italic", "Arial-Oblique"},
    {"Helvetica-BoldItalic", "Arial-BoldOblique"},
    {"Helvetica-Italic", "Arial-Oblique"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
    {"Symbol,Italic", "Symbol"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman-Bold", "Times-Bold"},
    {"TimesNewRoman-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman-Italic", "Times-Italic"},
    {"TimesNewRomanPS", "Times-Roman"},
    {"TimesNewRomanPS-Bold", "Times-Bold"},
    {"TimesNewRomanPS-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPS-Italic", "Times-Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"TimesNewRomanPSMT,Bold", "Times-Bold"},
    {"TimesNewRomanPSMT,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPSMT,Italic", "Times-Italic"},
};

}  // namespace

// "Times New Roman,Bold" loses its spaces, matches "TimesNewRoman,Bold" and gives "Times-Bold".
// Case counts. The result points into the static table, so the caller must not free it.
const char* PdfLookupFontAlias(const char* baseName) {
  if (baseName == nullptr) return nullptr;
  char key[128];
  size_t k = 0;
  for (const char* p = baseName; *p != 0; ++p) {
    if (*p == ' ') continue;
    if (k + 1 >= sizeof(key)) return nullptr;
    key[k++] = *p;
  }
  key[k] = 0;
  int32_t lo = 0, hi = int32_t(sizeof(kAliases) / sizeof(kAliases[0])) - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    int c = std::strcmp(kAliases[mid].key, key);
    if (c == 0) return kAliases[mid].target;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}
