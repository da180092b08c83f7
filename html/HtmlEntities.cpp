/*
 * Translates between HTML character references and UTF-16 text. The decoder is handed text that
 * starts at an "&", reads either a number or a name, appends the character and reports how many
 * units it used. Names are looked up by binary search in the sorted table, then in a short list of
 * upper-case spellings. A further test decides which names may stand without their ";". The
 * reverse lookup, from code to name, scans the same table.
 */
#include "html/HtmlEntities.h"

#include <cstring>

namespace {

// 16 bits are enough because each code listed lies below 0x10000. This is what lets the decoder
// append a named character as a single UTF-16 unit.
struct EntityRow {
  const char* name;
  uint16_t code;
};

// The named character references of HTML 4, sorted by name (byte order; the
// names are case-sensitive).
const EntityRow kEntities[] = {
    {"AElig", 0x00C6}, {"Aacute", 0x00C1}, {"Acirc", 0x00C2}, {"Agrave", 0x00C0},
    {"Alpha", 0x0391}, {"Aring", 0x00C5}, {"Atilde", 0x00C3}, {"Auml", 0x00C4}, {"Beta", 0x0392},
    {"Ccedil", 0x00C7}, {"Chi", 0x03A7}, {"Dagger", 0x2021}, {"Delta", 0x0394}, {"ETH", 0x00D0},
    {"Eacute", 0x00C9}, {"Ecirc", 0x00CA}, {"Egrave", 0x00C8}, {"Epsilon", 0x0395},
    {"Eta", 0x0397}, {"Euml", 0x00CB}, {"Gamma", 0x0393}, {"Iacute", 0x00CD}, {"Icirc", 0x00CE},
    {"Igrave", 0x00CC}, {"Iota", 0x0399}, {"Iuml", 0x00CF}, {"Kappa", 0x039A}, {"Lambda", 0x039B},
    {"Mu", 0x039C}, {"Ntilde", 0x00D1}, {"Nu", 0x039D}, {"OElig", 0x0152}, {"Oacute", 0x00D3},
    {"Ocirc", 0x00D4}, {"Ograve", 0x00D2}, {"Omega", 0x03A9}, {"Omicron", 0x039F},
    {"Oslash", 0x00D8}, {"Otilde", 0x00D5}, {"Ouml", 0x00D6}, {"Phi", 0x03A6}, {"Pi", 0x03A0},
    {"Prime", 0x2033}, {"Psi", 0x03A8}, {"Rho", 0x03A1}, {"Scaron", 0x0160}, {"Sigma", 0x03A3},
    {"THORN", 0x00DE}, {"Tau", 0x03A4}, {"Theta", 0x0398}, {"Uacute", 0x00DA}, {"Ucirc", 0x00DB},
    {"Ugrave", 0x00D9}, {"Upsilon", 0x03A5}, {"Uuml", 0x00DC}, {"Xi", 0x039E}, {"Yacute", 0x00DD},
    {"Yuml", 0x0178}, {"Zeta", 0x0396}, {"aacute", 0x00E1}, {"acirc", 0x00E2}, {"acute", 0x00B4},
    {"aelig", 0x00E6}, {"agrave", 0x00E0}, {"alefsym", 0x2135}, {"alpha", 0x03B1}, {"amp", 0x0026},
    {"and", 0x2227}, {"ang", 0x2220}, {"apos", 0x0027}, {"aring", 0x00E5}, {"asymp", 0x2248}, {"atilde", 0x00E3},
    {"auml", 0x00E4}, {"bdquo", 0x201E}, {"beta", 0x03B2}, {"brvbar", 0x00A6}, {"bull", 0x2022},
    {"cap", 0x2229}, {"ccedil", 0x00E7}, {"cedil", 0x00B8}, {"cent", 0x00A2}, {"chi", 0x03C7},
    {"circ", 0x02C6}, {"clubs", 0x2663}, {"cong", 0x2245}, {"copy", 0x00A9}, {"crarr", 0x21B5},
    {"cup", 0x222A}, {"curren", 0x00A4}, {"dArr", 0x21D3}, {"dagger", 0x2020}, {"darr", 0x2193},
    {"deg", 0x00B0}, {"delta", 0x03B4}, {"diams", 0x2666}, {"divide", 0x00F7}, {"eacute", 0x00E9},
    {"ecirc", 0x00EA}, {"egrave", 0x00E8}, {"empty", 0x2205}, {"emsp", 0x2003}, {"ensp", 0x2002},
    {"epsilon", 0x03B5}, {"equiv", 0x2261}, {"eta", 0x03B7}, {"eth", 0x00F0}, {"euml", 0x00EB},
    {"euro", 0x20AC}, {"exist", 0x2203}, {"fnof", 0x0192}, {"forall", 0x2200}, {"frac12", 0x00BD},
    {"frac14", 0x00BC}, {"frac34", 0x00BE}, {"frasl", 0x2044}, {"gamma", 0x03B3}, {"ge", 0x2265},
    {"gt", 0x003E}, {"hArr", 0x21D4}, {"harr", 0x2194}, {"hearts", 0x2665}, {"hellip", 0x2026},
    {"iacute", 0x00ED}, {"icirc", 0x00EE}, {"iexcl", 0x00A1}, {"igrave", 0x00EC},
    {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B}, {"iota", 0x03B9}, {"iquest", 0x00BF},
    {"isin", 0x2208}, {"iuml", 0x00EF}, {"kappa", 0x03BA}, {"lArr", 0x21D0}, {"lambda", 0x03BB},
    {"lang", 0x2329}, {"laquo", 0x00AB}, {"larr", 0x2190}, {"lceil", 0x2308}, {"ldquo", 0x201C},
    {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217}, {"loz", 0x25CA}, {"lrm", 0x200E},
    {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x003C}, {"macr", 0x00AF}, {"mdash", 0x2014},
    {"micro", 0x00B5}, {"middot", 0x00B7}, {"minus", 0x2212}, {"mu", 0x03BC}, {"nabla", 0x2207},
    {"nbsp", 0x00A0}, {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220B}, {"not", 0x00AC},
    {"notin", 0x2209}, {"nsub", 0x2284}, {"ntilde", 0x00F1}, {"nu", 0x03BD}, {"oacute", 0x00F3},
    {"ocirc", 0x00F4}, {"oelig", 0x0153}, {"ograve", 0x00F2}, {"oline", 0x203E}, {"omega", 0x03C9},
    {"omicron", 0x03BF}, {"oplus", 0x2295}, {"or", 0x2228}, {"ordf", 0x00AA}, {"ordm", 0x00BA},
    {"oslash", 0x00F8}, {"otilde", 0x00F5}, {"otimes", 0x2297}, {"ouml", 0x00F6}, {"para", 0x00B6},
    {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5}, {"phi", 0x03C6}, {"pi", 0x03C0},
    {"piv", 0x03D6}, {"plusmn", 0x00B1}, {"pound", 0x00A3}, {"prime", 0x2032}, {"prod", 0x220F},
    {"prop", 0x221D}, {"psi", 0x03C8}, {"quot", 0x0022}, {"rArr", 0x21D2}, {"radic", 0x221A},
    {"rang", 0x232A}, {"raquo", 0x00BB}, {"rarr", 0x2192}, {"rceil", 0x2309}, {"rdquo", 0x201D},
    {"real", 0x211C}, {"reg", 0x00AE}, {"rfloor", 0x230B}, {"rho", 0x03C1}, {"rlm", 0x200F},
    {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"scaron", 0x0161}, {"sdot", 0x22C5},
    {"sect", 0x00A7}, {"shy", 0x00AD}, {"sigma", 0x03C3}, {"sigmaf", 0x03C2}, {"sim", 0x223C},
    {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286}, {"sum", 0x2211}, {"sup", 0x2283},
    {"sup1", 0x00B9}, {"sup2", 0x00B2}, {"sup3", 0x00B3}, {"supe", 0x2287}, {"szlig", 0x00DF},
    {"tau", 0x03C4}, {"there4", 0x2234}, {"theta", 0x03B8}, {"thetasym", 0x03D1},
    {"thinsp", 0x2009}, {"thorn", 0x00FE}, {"tilde", 0x02DC}, {"times", 0x00D7}, {"trade", 0x2122},
    {"uArr", 0x21D1}, {"uacute", 0x00FA}, {"uarr", 0x2191}, {"ucirc", 0x00FB}, {"ugrave", 0x00F9},
    {"uml", 0x00A8}, {"upsih", 0x03D2}, {"upsilon", 0x03C5}, {"uuml", 0x00FC}, {"weierp", 0x2118},
    {"xi", 0x03BE}, {"yacute", 0x00FD}, {"yen", 0x00A5}, {"yuml", 0x00FF}, {"zeta", 0x03B6},
    {"zwj", 0x200D}, {"zwnj", 0x200C},
};

// Taken from the array, so a new row needs no count changed, only its right place in byte order,
// where capitals come before small letters.
constexpr size_t kEntityCount = sizeof(kEntities) / sizeof(kEntities[0]);

}  // namespace

// Returns the code, or -1 for an unknown name. Letters are not folded, because case tells names
// apart: "Dagger" is 0x2021 and "dagger" 0x2020.
int32_t HtmlEntityCode(const char16_t* name, int32_t length) {
  // The longest name in the table, "thetasym", has 8 letters; a longer one needs this limit and
  // the size of `key` raised together.
  if (name == nullptr || length <= 0 || length > 8) return -1;
  char key[9];
  for (int32_t i = 0; i < length; ++i) {
    if (name[i] > 0x7F) return -1;
    key[i] = static_cast<char>(name[i]);
  }
  key[length] = 0;
  size_t lo = 0, hi = kEntityCount;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = std::strcmp(kEntities[mid].name, key);
    if (c == 0) return kEntities[mid].code;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return -1;
}

// A linear scan, since the rows are sorted by name and not by code. Null means the character has
// no name here, and the caller must write it another way.
const char* HtmlEntityName(uint32_t code) {
  for (const EntityRow& row : kEntities) {
    if (row.code == code) return row.name;
  }
  return nullptr;
}

void HtmlAppendCodePoint(uint32_t v, std::u16string* out) {
  // Zero, surrogate halves and values past the last code point cannot stand as characters, so
  // U+FFFD takes their place and something is always appended.
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
  if (v >= 0x10000) {
    // Characters above 0xFFFF take two units. For 0x1F600 the rest is 0xF600; its upper bits,
    // 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    v -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(v));
  }
}

namespace {

// Upper-case spellings a reader takes besides the table's names.
const EntityRow kExtraEntities[] = {{"AMP", 0x0026}, {"COPY", 0x00A9}, {"GT", 0x003E},
                                    {"LT", 0x003C},  {"QUOT", 0x0022}, {"REG", 0x00AE},
                                    {"TRADE", 0x2122}};

// The main table goes first, and the extra spellings are tried only when it has no match. "COPY"
// is found only in the second list, as the table has just "copy".
int32_t AnyEntityCode(const char16_t* name, int32_t length) {
  const int32_t code = HtmlEntityCode(name, length);
  if (code >= 0) return code;
  for (const EntityRow& row : kExtraEntities) {
    const int32_t k = static_cast<int32_t>(std::strlen(row.name));
    // The lengths must agree before any letters are compared: `name` has no terminator, so this
    // also keeps the loop below within it.
    if (k != length) continue;
    int32_t i = 0;
    while (i < k && name[i] == static_cast<char16_t>(row.name[i])) ++i;
    if (i == k) return row.code;
  }
  return -1;
}

// The names a reader decodes without their ";": the Latin-1 letters and
// signs, the four markup characters, "notin" and the upper-case spellings
// (not TRADE). Any other name needs its ";".
bool DecodesWithoutSemicolon(const char16_t* name, int32_t length, int32_t code) {
  // `code` must be the one found for `name`. The range covers names such as "nbsp", "copy" and
  // "eacute" without listing them, while "euro" (0x20AC) falls outside and is not in the list
  // either.
  if (code >= 0xA0 && code <= 0xFF) return true;
  static const char* const kNames[] = {"amp", "lt", "gt", "quot", "notin",
                                       "AMP", "COPY", "GT", "LT", "QUOT", "REG"};
  for (const char* k : kNames) {
    const int32_t len = static_cast<int32_t>(std::strlen(k));
    if (len != length) continue;
    int32_t i = 0;
    while (i < len && name[i] == static_cast<char16_t>(k[i])) ++i;
    if (i == len) return true;
  }
  return false;
}

}  // namespace

// Returns the number of units used, counted from the "&", or 0 when this is no reference. With 0
// nothing has been appended, so the caller can keep the "&" as plain text.
int32_t HtmlDecodeReference(const char16_t* s, int32_t n, std::u16string* out) {
  if (n < 2 || s[0] != u'&') return 0;
  if (s[1] == u'#') {
    int32_t i = 2;
    bool hex = false;
    if (i < n && (s[i] == u'x' || s[i] == u'X')) {
      hex = true;
      ++i;
    }
    // Kept to tell "no digits at all" from a number: "&#;" and "&#x" leave `i` here and are not
    // references.
    const int32_t digitsFrom = i;
    uint32_t v = 0;
    bool big = false;
    for (; i < n; ++i) {
      const char16_t c = s[i];
      int d = -1;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
      if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
      // The first unit that is no digit in the current base ends the number; a letter such as "a"
      // ends a decimal one.
      if (d < 0) break;
      // Saturate: any value beyond the code space is replaced anyway.
      if (!big) v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      // Digits go on being consumed after this, so an overlong number is replaced as a whole and
      // leaves no tail in the text. Before each step `v` is at most 0x10FFFF, so multiplying by 16
      // still fits in 32 bits.
      if (v > 0x10FFFF) big = true;
    }
    if (i == digitsFrom) return 0;
    // A decimal number may do without the ";": "&#65;" gives "A" and uses 5 units, while "&#65 "
    // gives "A" and uses 4, leaving the space.
    const bool closed = i < n && s[i] == u';';
    // A hexadecimal reference counts only with its ";", and a reference to
    // 0 is no character: both stay as written.
    if ((hex && !closed) || v == 0) return 0;
    // 65529 is 0xFFF9, so 0xFFFA to 0xFFFF are refused along with surrogates and values out of
    // range. These are caught here so that they become "?" and not the U+FFFD of
    // HtmlAppendCodePoint.
    if (big || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || (v > 65529 && v <= 0xFFFF)) {
      // Nothing a text can hold.
      out->push_back(u'?');
    } else {
      HtmlAppendCodePoint(v, out);
    }
    return closed ? i + 1 : i;
  }
  // `end` stops one past the last letter or digit, after at most 11 of them, which is longer than
  // any name in the tables. In "&nbsp;" it is 5, the name has 4 letters and 6 units are used.
  int32_t end = 1;
  while (end < n && end <= 11 &&
         ((s[end] >= u'a' && s[end] <= u'z') || (s[end] >= u'A' && s[end] <= u'Z') ||
          (s[end] >= u'0' && s[end] <= u'9')))
    ++end;
  // A whole name closed by ";" ("&notin;" is U+2209, not "&not" and "in;").
  if (end < n && s[end] == u';' && end > 1) {
    const int32_t code = AnyEntityCode(s + 1, end - 1);
    if (code >= 0) {
      out->push_back(static_cast<char16_t>(code));
      return end + 1;
    }
  }
  // Else the first name that decodes without ";" as soon as it is complete
  // ("&notit;" is a not sign and "it;"; "&amp x" is "& x"), a ";" right
  // after it dropped. Other names without their ";" stay text.
  for (int32_t len = 2; len < end; ++len) {
    const int32_t code = AnyEntityCode(s + 1, len);
    // A known name that needs its ";" does not end the search, as a longer one may still qualify.
    // In "&sup2x" the name "sup" is passed over, and "sup2" then gives 0xB2.
    if (code < 0 || !DecodesWithoutSemicolon(s + 1, len, code)) continue;
    int32_t used = 1 + len;
    if (used < n && s[used] == u';') ++used;
    out->push_back(static_cast<char16_t>(code));
    return used;
  }
  // No name fits, as in "&alphabet": "alpha" is known but not allowed without its ";", so the text
  // stays as written.
  return 0;
}
