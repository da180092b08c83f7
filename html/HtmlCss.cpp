/*
 * Turns CSS text into typed values and finds the rules that apply to an element. Lengths become
 * twips or thousandths of a base, colours become packed numbers, and a declaration block becomes
 * fields plus a bit in `set` for the properties it gives. A style sheet is cut into rules, which
 * are indexed by the last part of their selector; match() looks an element up in those indexes,
 * tests the whole selector and returns the rules from weakest to strongest. Merging their
 * declarations in that order gives the cascade, so the sheets have to be parsed before elements
 * are matched.
 */
#include "html/HtmlCss.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "html/HtmlElement.h"
#include "html/HtmlValues.h"
#include "html/RcString.h"

namespace {

// Seven values of this size still add up within an int32_t, which leaves callers room to sum a few
// clamped lengths.
constexpr int64_t kSaturate = 1 << 28;  // twips; far beyond any page

// The casts to unsigned matter: bytes of 0x80 and above, as in UTF-8 text, would be negative in a
// signed char and be cut off as blanks. A string of blanks gives an empty one.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

std::string Lower(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = HtmlLowerAscii(c);
  return out;
}

// The size test comes first because `s.size() - n` would wrap around for a string shorter than the
// tail.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The part a border longhand names (border-style, border-top-width, ...),
// 0 for any other property.
uint8_t BorderLonghandPart(const std::string& name) {
  // Twelve is the length of "border-style", the shortest name accepted, and the three tails are
  // six characters long. HtmlDeclarations::parse relies on both when it cuts out the side between
  // "border" and the tail.
  if (name.size() < 12 || name.compare(0, 6, "border") != 0) return 0;
  if (EndsWith(name, "-style")) return HtmlCssBorder::kStylePart;
  if (EndsWith(name, "-width")) return HtmlCssBorder::kWidthPart;
  if (EndsWith(name, "-color")) return HtmlCssBorder::kColourPart;
  return 0;
}

// Splits a value at blanks outside parentheses and quotes.

std::vector<std::string> Words(const std::string& s) {
  // Quotes and parentheses stay in the words: `12pt "Times New Roman"` gives two words, the second
  // still quoted. A quote or parenthesis that is not closed takes the rest of the value into one
  // word.
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  char quote = 0;
  for (char c : s) {
    if (quote != 0) {
      cur.push_back(c);
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (depth == 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      // Sixteen words are the most a value gives; what follows is dropped, which bounds the work
      // on very long values.
      if (out.size() >= 16) return out;
      continue;
    }
    cur.push_back(c);
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Swaps red and blue: colours are kept with red in the lowest byte. 0xFF8000 becomes 0x0080FF.
uint32_t FromRgb(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

// Gives -1 for a character that is no hex digit. ParseHex tests the whole string for that first,
// so its conversions see digits alone.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = HtmlLowerAscii(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Takes the digits without their '#', three or six of them. `out` is written on success only,
// which lets HtmlParseColourAttribute try another reading afterwards.
bool ParseHex(const std::string& h, uint32_t* out) {
  for (char c : h) {
    if (Hex(c) < 0) return false;
  }
  if (h.size() == 3) {
    // A single digit stands for itself doubled, and times 17 does that: 8 gives 136, which is
    // 0x88, and F gives 255.
    uint32_t r = Hex(h[0]), g = Hex(h[1]), b = Hex(h[2]);
    *out = FromRgb((r * 17) << 16 | (g * 17) << 8 | (b * 17));
    return true;
  }
  if (h.size() == 6) {
    uint32_t v = 0;
    for (char c : h) v = v << 4 | static_cast<uint32_t>(Hex(c));
    *out = FromRgb(v);
    return true;
  }
  return false;
}

// A bounded decimal number at s[*at]: sign, up to 9 integer digits (more
// saturate) and up to 4 fraction digits, as thousandths.
bool Number(const std::string& s, size_t* at, int64_t* milli) {
  // `at` and `milli` change only on success. "-1.25em" gives -1250 and leaves `at` on the 'e', so
  // the caller can read the unit from there.
  size_t i = *at;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int64_t whole = 0;
  int digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // The cap keeps the value small enough for the multiplications of the callers, while the loop
    // goes on reading digits so that the position still ends up behind the number.
    if (whole < 999999999) whole = whole * 10 + (s[i] - '0');
    if (whole > 999999999) whole = 999999999;
    ++i, ++digits;
  }
  int64_t frac = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    // The scale runs 100, 10, 1 and then 0, so digits past the third are read over but add
    // nothing: 0.1234 gives 123.
    int64_t scale = 100;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      frac += (s[i] - '0') * scale;
      scale /= 10;
      ++i, ++digits;
    }
  }
  // A lone sign or dot is no number, while ".5" and "5." both are, since digits on either side of
  // the dot count.
  if (digits == 0) return false;
  *milli = (whole * 1000 + frac) * (neg ? -1 : 1);
  *at = i;
  return true;
}

// Takes 64 bits so that callers can multiply first and narrow afterwards; the limit is the same on
// both sides of zero.
int32_t Clamp(int64_t v) {
  if (v > kSaturate) return static_cast<int32_t>(kSaturate);
  if (v < -kSaturate) return static_cast<int32_t>(-kSaturate);
  return static_cast<int32_t>(v);
}

// The kind returned for an unknown word is a filler; the caller has to look at `ok` before using
// it. The words are expected in lower case.
uint8_t ListKind(const std::string& w, bool* ok) {
  static const struct {
    const char* name;
    uint8_t kind;
  } kKinds[] = {{"disc", kCssListDisc},          {"circle", kCssListCircle},
                {"square", kCssListSquare},      {"decimal", kCssListDecimal},
                {"decimal-leading-zero", kCssListDecimalZero},
                {"lower-alpha", kCssListLowerAlpha}, {"lower-latin", kCssListLowerAlpha},
                {"upper-alpha", kCssListUpperAlpha}, {"upper-latin", kCssListUpperAlpha},
                {"lower-roman", kCssListLowerRoman}, {"upper-roman", kCssListUpperRoman},
                {"none", kCssListNone}};
  for (const auto& k : kKinds) {
    if (w == k.name) {
      *ok = true;
      return k.kind;
    }
  }
  *ok = false;
  return kCssListDisc;
}

// Tried before HtmlCssParseLength, which knows none of these words. The named sizes are fixed
// twips, so "medium" is 270, or 13.5 points. `out` is left alone when the word is no keyword.
bool FontSizeKeyword(const std::string& w, HtmlCssLength* out) {
  static const struct {
    const char* name;
    int32_t twips;
  } kSizes[] = {{"xx-small", 150}, {"x-small", 200}, {"small", 240}, {"medium", 270},
                {"large", 360},    {"x-large", 480}, {"xx-large", 720}};
  for (const auto& k : kSizes) {
    if (w == k.name) {
      out->unit = kCssTwips;
      out->value = k.twips;
      return true;
    }
  }
  // The relative words become percentages in thousandths, to be taken of a font size later. With
  // 240 twips "larger" gives 288, and "smaller" of that gives 239, the division dropping the
  // remainder.
  if (w == "larger" || w == "smaller") {
    out->unit = kCssPercent;
    out->value = w == "larger" ? 1200 : 833;
    return true;
  }
  return false;
}

// The declarations of a block, "name: value" at each ';' outside quotes
// and parentheses: each name in lower case, each value trimmed; a
// declaration without a colon is passed over.
std::vector<std::pair<std::string, std::string>> Declarations(const std::string& block) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = 0;
  while (at < block.size()) {
    size_t end = at;
    char quote = 0;
    int depth = 0;
    while (end < block.size()) {
      const char c = block[end];
      // Inside quotes nothing but the closing quote counts, and inside parentheses a ';' does not
      // end the declaration, so a url() holding semicolons stays in one piece. If either is left
      // open, the rest of the block becomes one declaration.
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && depth > 0) {
        --depth;
      } else if (c == ';' && depth == 0) {
        break;
      }
      ++end;
    }
    const std::string decl = block.substr(at, end - at);
    at = end + 1;
    // The first colon parts name from value, so colons within the value are kept.
    const size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    out.emplace_back(Lower(Trim(decl.substr(0, colon))), Trim(decl.substr(colon + 1)));
  }
  return out;
}


}  // namespace

// The unit tells how to read the value: twips as they are, em and percent as thousandths, auto
// with a value of 0. The unit has to follow the number directly, so "12 pt" is refused. On false
// `out` is untouched.
bool HtmlCssParseLength(const std::string& text, HtmlCssLength* out) {
  const std::string s = Lower(Trim(text));
  if (s == "auto") {
    out->unit = kCssAuto;
    out->value = 0;
    return true;
  }
  size_t at = 0;
  int64_t milli = 0;
  if (!Number(s, &at, &milli)) return false;
  const std::string unit = s.substr(at);
  int64_t twips = 0;
  // An ex counts as half an em: "2ex" gives 1000, the same as "1em".
  if (unit == "em" || unit == "ex") {
    out->unit = kCssEm;
    out->value = Clamp(unit == "ex" ? milli / 2 : milli);
    return true;
  }
  // Percentages share the scale of em, so HtmlCssResolve needs one formula for both: "50%" is
  // 50000 thousandths here and is stored as 500.
  if (unit == "%") {
    out->unit = kCssPercent;
    out->value = Clamp(milli / 100);  // thousandths of the whole
    return true;
  }
  // Each factor is the twips in one unit, and the division by 1000 undoes the thousandths of
  // Number: "10px" is 10000 * 15 / 1000 = 150. A number without a unit counts as pixels. The
  // largest number, about 10^12 thousandths, times 1440 still fits 64 bits.
  if (unit == "pt") {
    twips = milli * 20 / 1000;
  } else if (unit == "px" || unit.empty()) {
    twips = milli * 15 / 1000;
  } else if (unit == "pc") {
    twips = milli * 240 / 1000;
  } else if (unit == "in") {
    twips = milli * 1440 / 1000;
  } else if (unit == "cm") {
    // 567 is 1440 / 2.54 rounded; a millimetre divides by ten times as much, so "10mm" and "1cm"
    // both give 567.
    twips = milli * 567 / 1000;
  } else if (unit == "mm") {
    twips = milli * 567 / 10000;
  } else {
    return false;
  }
  out->unit = kCssTwips;
  out->value = Clamp(twips);
  return true;
}

// Em and percent are both taken of `fontSize`: 1500 thousandths at 240 twips give 360. Auto comes
// out as 0, the same as a true zero, so a caller to whom the difference matters has to test the
// unit first.
int32_t HtmlCssResolve(const HtmlCssLength& l, int32_t fontSize) {
  switch (l.unit) {
    case kCssTwips:
      return l.value;
    case kCssEm:
    case kCssPercent:
      return Clamp(static_cast<int64_t>(l.value) * fontSize / 1000);
    default:
      return 0;
  }
}

// "transparent" succeeds with kCssNoColour, so a caller that needs a real colour has to test for
// that value as well as the result.
bool HtmlCssParseColour(const std::string& text, uint32_t* out) {
  const std::string s = Lower(Trim(text));
  if (s.empty()) return false;
  if (s == "transparent") {
    *out = kCssNoColour;
    return true;
  }
  if (s[0] == '#') return ParseHex(s.substr(1), out);
  if (s.compare(0, 4, "rgb(") == 0 || s.compare(0, 5, "rgba(") == 0) {
    // Blanks and commas are skipped alike, so "rgb(1 2 3)" reads as "rgb(1, 2, 3)". Reading stops
    // after the third number; the alpha of rgba() is not looked at.
    size_t at = s.find('(') + 1;
    int32_t v[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      while (at < s.size() && (s[at] == ' ' || s[at] == ',')) ++at;
      int64_t milli = 0;
      if (!Number(s, &at, &milli)) return false;
      int64_t c = milli / 1000;
      if (at < s.size() && s[at] == '%') {
        // A percentage is scaled to 255: "50%" is 50000 * 255 / 100000 = 127.
        c = milli * 255 / 100000;
        ++at;
      }
      // Without the clamp a number above 255 would spill into the next colour's byte, and a
      // negative one into all higher bits. 300 becomes 255 and -5 becomes 0.
      v[k] = static_cast<int32_t>(std::min<int64_t>(255, std::max<int64_t>(0, c)));
    }
    *out = static_cast<uint32_t>(v[0] | v[1] << 8 | v[2] << 16);
    return true;
  }
  // The colour keywords of CSS, and the system colour word processors write.
  if (s == "windowtext") {
    *out = 0;
    return true;
  }
  // The lookup gives an index into HtmlColorTable, negative when the name is unknown.
  const int32_t named = HtmlNameLookup(s.c_str(), 1);
  if (named < 0) return false;
  *out = HtmlColorTable[named].colour;
  return true;
}

bool HtmlParseColourAttribute(const std::string& text, uint32_t* out) {
  const std::string s = Trim(text);
  // Attributes may give six hex digits without a '#', so that reading comes first. A six-letter
  // name such as "yellow" fails it on its first letter and goes on to the colour parser.
  if (s.size() == 6 && ParseHex(s, out)) return true;
  return HtmlCssParseColour(s, out);
}

// Adds to what the object already holds, so a later declaration of a property replaces an earlier
// one. A length or colour that cannot be read leaves the earlier value and its bit alone, while
// plain flags such as font-style, visibility and direction are marked for any value and take an
// unknown one as off.
void HtmlDeclarations::parse(const std::string& block) {
  for (const auto& [name, given] : Declarations(block)) {
    std::string value = given;
    bool important = false;
    const size_t bang = value.find('!');
    // The value ends at the '!' whatever follows it, and blanks around the '!' do no harm: "red !
    // important" is read as red.
    if (bang != std::string::npos) {
      important = Lower(Trim(value.substr(bang + 1))) == "important";
      value = Trim(value.substr(0, bang));
    }
    const std::string lv = Lower(value);
    const uint64_t before = set;
    auto mark = [&](HtmlCssProperty p) { set |= uint64_t{1} << p; };
    HtmlCssLength len;
    if (name == "font-family") {
      // The first family of the list is the one used; there is no fallback to the others.
      std::string first = value.substr(0, value.find(','));
      first = Trim(first);
      if (first.size() >= 2 && (first[0] == '"' || first[0] == '\'')) first = first.substr(1, first.size() - 2);
      const std::string lf = Lower(first);
      // The generic families become real font names. An empty name, or one of 64 bytes or more,
      // sets nothing.
      if (lf == "serif") first = "Times New Roman";
      if (lf == "sans-serif") first = "Arial";
      if (lf == "monospace") first = "Courier New";
      if (!first.empty() && first.size() < 64) {
        fontFamily = first;
        mark(kCssFontFamily);
      }
    } else if (name == "width" || name == "height") {
      // Sizes are accepted in twips or as percentages above zero. Auto, em, zero and negative
      // sizes count as not given, which leaves an earlier size in force.
      if (HtmlCssParseLength(lv, &len) && len.unit != kCssAuto && len.unit != kCssEm && len.value > 0) {
        (name == "width" ? width : height) = len;
        mark(name == "width" ? kCssWidth : kCssHeight);
      }
    } else if (name == "border" || name == "border-left" || name == "border-top" || name == "border-right" ||
               name == "border-bottom") {
      HtmlCssBorder b;
      if (HtmlCssParseBorder(value, &b)) {
        static const char* const kSides[4] = {"border-left", "border-top", "border-right", "border-bottom"};
        // The sides run left, top, right, bottom, in step with the property numbers from
        // kCssBorderLeft on. merge() finds a side by the same offset, so the two orders have to
        // stay equal.
        for (int k = 0; k < 4; ++k) {
          if (name == "border" || name == kSides[k]) {
            borders[k] = b;
            mark(static_cast<HtmlCssProperty>(kCssBorderLeft + k));
          }
        }
      }
    } else if (const uint8_t part = BorderLonghandPart(name)) {
      // The longhands: border-style, border-top-width, border-bottom-color, ...
      static const char* const kSideNames[4] = {"-left", "-top", "-right", "-bottom"};
      // "border-top-width" has 16 characters, so this takes 4 from position 6: "-top". A middle
      // that is neither empty nor a side, such as the "-image" of "border-image-width", leaves
      // `only` at -1 and the declaration is passed over.
      const std::string middle = name.substr(6, name.size() - 12);  // "" or "-top" ...
      int only = -1;
      for (int k = 0; k < 4; ++k) {
        if (middle == kSideNames[k]) only = k;
      }
      HtmlCssBorder v[4];
      if ((middle.empty() || only >= 0) && HtmlCssParseBorderPart(value, part, only >= 0 ? 1 : 4, v)) {
        for (int k = 0; k < 4; ++k) {
          if (only >= 0 && k != only) continue;
          const HtmlCssProperty prop = static_cast<HtmlCssProperty>(kCssBorderLeft + k);
          // A side this block has not set yet starts from a fresh border, and the overlay then
          // records just the given part. After a shorthand in the same block the side is kept and
          // the longhand changes one part of it.
          if (!has(prop)) borders[k] = HtmlCssBorder();
          borders[k].overlay(v[only >= 0 ? 0 : k]);
          mark(prop);
        }
      }
    } else if (name == "font-size") {
      if (FontSizeKeyword(lv, &len) || HtmlCssParseLength(lv, &len)) {
        // Zero, negative and auto sizes are dropped, so a font size taken from here is above zero
        // in its own unit.
        if (len.unit != kCssAuto && len.value > 0) {
          fontSize = len;
          mark(kCssFontSize);
        }
      }
    } else if (name == "font-weight") {
      int64_t milli = 0;
      size_t p = 0;
      if (lv == "bold" || lv == "bolder") {
        bold = true, mark(kCssFontWeight);
      } else if (lv == "normal" || lv == "lighter") {
        bold = false, mark(kCssFontWeight);
      } else if (Number(lv, &p, &milli)) {
        // The number is in thousandths, so the limit is a weight of 600: 500 is normal and 700 is
        // bold.
        bold = milli >= 600000, mark(kCssFontWeight);
      }
    } else if (name == "font-style") {
      italic = lv == "italic" || lv == "oblique";
      mark(kCssFontStyle);
    } else if (name == "font-variant") {
      smallCaps = lv == "small-caps";
      mark(kCssFontVariant);
    } else if (name == "text-decoration" || name == "text-decoration-line") {
      // One value decides both lines, so "none" turns off underline and strike together. They have
      // a bit each because merge() copies them separately.
      underline = lv.find("underline") != std::string::npos;
      strike = lv.find("line-through") != std::string::npos;
      mark(kCssUnderline);
      mark(kCssStrike);
    } else if (name == "color") {
      uint32_t c = 0;
      // "inherit" is stored as a marker value for whoever applies the declarations, since the
      // parent's colour is not known here. "transparent" is refused for text, which leaves an
      // earlier colour standing.
      if (lv == "inherit") {
        color = kCssInheritColour, mark(kCssColor);
      } else if (HtmlCssParseColour(lv, &c) && c != kCssNoColour) {
        color = c, mark(kCssColor);
      }
    } else if (name == "background-color" || name == "background") {
      // The shorthand may hold an image, a position and more; the first word that reads as a
      // colour is taken and the others are ignored. "transparent" counts, and sets the background
      // to kCssNoColour.
      for (const std::string& w : Words(lv)) {
        uint32_t c = 0;
        if (HtmlCssParseColour(w, &c)) {
          background = c, mark(kCssBackground);
          break;
        }
      }
    } else if (name == "text-align") {
      if (lv == "left" || lv == "start") textAlign = kCssAlignLeft, mark(kCssTextAlign);
      if (lv == "right" || lv == "end") textAlign = kCssAlignRight, mark(kCssTextAlign);
      if (lv == "center") textAlign = kCssAlignCenter, mark(kCssTextAlign);
      if (lv == "justify") textAlign = kCssAlignJustify, mark(kCssTextAlign);
    } else if (name == "margin" || name == "padding") {
      const std::vector<std::string> w = Words(lv);
      HtmlCssLength v[4];
      size_t n = 0;
      for (; n < w.size() && n < 4; ++n) {
        if (!HtmlCssParseLength(w[n], &v[n])) break;
      }
      // One unreadable word among the first four drops the whole shorthand, so no side is set from
      // half a value.
      if (n > 0 && n == std::min<size_t>(w.size(), 4)) {
        // Missing sides follow their opposite: "10px 20px" gives 150 twips at top and bottom and
        // 300 at right and left. With three words the left takes the right's.
        const HtmlCssLength top = v[0], right = n > 1 ? v[1] : v[0], bottom = n > 2 ? v[2] : v[0],
                            left = n > 3 ? v[3] : right;
        if (name == "margin") {
          marginTop = top, marginRight = right, marginBottom = bottom, marginLeft = left;
          mark(kCssMarginTop), mark(kCssMarginRight), mark(kCssMarginBottom), mark(kCssMarginLeft);
        } else {
          paddingLeft = left, paddingRight = right, paddingTop = top, paddingBottom = bottom;
          mark(kCssPaddingLeft), mark(kCssPaddingRight), mark(kCssPaddingTop), mark(kCssPaddingBottom);
        }
      }
    } else if (name == "margin-top") {
      if (HtmlCssParseLength(lv, &len)) marginTop = len, mark(kCssMarginTop);
    } else if (name == "margin-bottom") {
      if (HtmlCssParseLength(lv, &len)) marginBottom = len, mark(kCssMarginBottom);
    } else if (name == "margin-left") {
      if (HtmlCssParseLength(lv, &len)) marginLeft = len, mark(kCssMarginLeft);
    } else if (name == "margin-right") {
      if (HtmlCssParseLength(lv, &len)) marginRight = len, mark(kCssMarginRight);
    } else if (name == "padding-left") {
      if (HtmlCssParseLength(lv, &len)) paddingLeft = len, mark(kCssPaddingLeft);
    } else if (name == "padding-right") {
      if (HtmlCssParseLength(lv, &len)) paddingRight = len, mark(kCssPaddingRight);
    } else if (name == "padding-top") {
      if (HtmlCssParseLength(lv, &len)) paddingTop = len, mark(kCssPaddingTop);
    } else if (name == "padding-bottom") {
      if (HtmlCssParseLength(lv, &len)) paddingBottom = len, mark(kCssPaddingBottom);
    } else if (name == "text-indent") {
      if (HtmlCssParseLength(lv, &len)) textIndent = len, mark(kCssTextIndent);
    } else if (name == "line-height") {
      size_t p = 0;
      int64_t milli = 0;
      // A bare number has to be caught before the length parser, which would read it as pixels:
      // "1.5" is a factor of the font size, stored as 1500 thousandths of an em. "normal" is kept
      // as the auto unit.
      if (lv == "normal") {
        lineHeight = HtmlCssLength(), lineHeight.unit = kCssAuto, mark(kCssLineHeight);
      } else if (Number(lv, &p, &milli) && p == lv.size()) {
        lineHeight.unit = kCssEm, lineHeight.value = Clamp(milli), mark(kCssLineHeight);
      } else if (HtmlCssParseLength(lv, &len)) {
        lineHeight = len, mark(kCssLineHeight);
      }
    } else if (name == "display") {
      // Tables, table rows and flex boxes are treated as blocks; a value not listed here leaves
      // the display as it was.
      if (lv == "none") display = kCssDisplayNone, mark(kCssDisplay);
      if (lv == "block" || lv == "table" || lv == "flex" || lv == "table-row")
        display = kCssDisplayBlock, mark(kCssDisplay);
      if (lv == "inline" || lv == "inline-block") display = kCssDisplayInline, mark(kCssDisplay);
      // The flag is rewritten for the known values alone. A later "block" thus clears the mark of
      // an earlier "inline-block", while an unknown value changes neither field.
      if (lv == "none" || lv == "block" || lv == "table" || lv == "flex" || lv == "table-row" || lv == "inline" ||
          lv == "inline-block" || lv == "list-item")
        inlineBlock = lv == "inline-block";
      if (lv == "list-item") display = kCssDisplayListItem, mark(kCssDisplay);
    } else if (name == "visibility") {
      hidden = lv == "hidden";
      mark(kCssVisibility);
    } else if (name == "direction") {
      rtl = lv == "rtl";
      mark(kCssDirection);
    } else if (name == "list-style-type" || name == "list-style") {
      // The shorthand may also name a position or an image, so the words are tried until one is a
      // known kind: "inside square" gives square.
      for (const std::string& w : Words(lv)) {
        bool ok = false;
        const uint8_t kind = ListKind(w, &ok);
        if (ok) {
          listStyle = kind, mark(kCssListStyle);
          break;
        }
      }
    } else if (name == "vertical-align") {
      if (lv == "super") verticalAlign = kCssVAlignSuper, mark(kCssVerticalAlign);
      if (lv == "sub") verticalAlign = kCssVAlignSub, mark(kCssVerticalAlign);
      if (lv == "baseline") verticalAlign = kCssVAlignBaseline, mark(kCssVerticalAlign);
    } else if (name == "float") {
      if (lv == "left") floatSide = kCssFloatLeft, mark(kCssFloat);
      if (lv == "right") floatSide = kCssFloatRight, mark(kCssFloat);
      if (lv == "none") floatSide = kCssFloatNone, mark(kCssFloat);
    } else if (name == "text-transform") {
      upperCase = lv == "uppercase";
      mark(kCssTextTransform);
    } else if (name == "white-space") {
      preserveSpace = lv == "pre" || lv == "pre-wrap" || lv == "break-spaces";
      mark(kCssWhiteSpace);
    } else if (name == "letter-spacing") {
      // "normal" is stored as the auto unit, which HtmlCssResolve turns into 0; it is still
      // marked, so it can override a spacing set by a weaker rule.
      if (lv == "normal") {
        letterSpacing = HtmlCssLength(), letterSpacing.unit = kCssAuto, mark(kCssLetterSpacing);
      } else if (HtmlCssParseLength(lv, &len) && len.unit != kCssAuto && len.unit != kCssPercent) {
        letterSpacing = len, mark(kCssLetterSpacing);
      }
    } else if (name == "word-spacing") {
      // A number and its unit ("ex" counts a whole font size, as "em"); a
      // percentage adds nothing.
      std::string v = lv;
      if (v.size() > 2 && v.compare(v.size() - 2, 2, "ex") == 0) v.replace(v.size() - 2, 2, "em");
      if (HtmlCssParseLength(v, &len) && len.unit != kCssAuto) {
        if (len.unit == kCssPercent) len.value = 0, len.unit = kCssTwips;
        wordSpacing = len, mark(kCssWordSpacing);
      }
    } else if (name == "page") {
      // The page name has no bit in `set` and merge() does not carry it; HtmlStyleSheet::parseRule
      // reads it straight from the block. It is in lower case, as are the names of the @page rules
      // it is looked up among.
      if (lv != "auto" && lv.size() < 64) pageName = lv;
    } else if (name == "page-break-before" || name == "break-before") {
      pageBreak = lv == "always" || lv == "page";
      mark(kCssPageBreakBefore);
    } else if (name == "font") {
      // [style] [variant] [weight] size[/line-height] family; a value that
      // is no font value (a theme font name, "inherit") sets nothing.
      HtmlFontShorthand f;
      // The split also succeeds on a value of leading words alone, such as "bold", so the size has
      // to be tested too: without one the shorthand sets nothing.
      if (HtmlCssSplitFontShorthand(value, &f) && !f.size.empty()) {
        if (!f.style.empty()) italic = true, mark(kCssFontStyle);
        if (!f.variant.empty()) smallCaps = true, mark(kCssFontVariant);
        if (!f.weight.empty()) {
          const std::string lw = Lower(f.weight);
          bold = lw == "bold" || lw == "bolder" || lw == "600" || lw == "700" || lw == "800" || lw == "900";
          if (bold || lw != "normal") mark(kCssFontWeight);
        }
        const std::string sizePart = Lower(f.size);
        if (FontSizeKeyword(sizePart, &len) || HtmlCssParseLength(sizePart, &len)) {
          if (len.unit != kCssAuto && len.value > 0) fontSize = len, mark(kCssFontSize);
        }
        // Line height and family go through parse() again as longhands, so both spellings follow
        // the same rules, and the result is copied only if it was valid. Neither name leads back
        // to this branch, so the recursion ends after one level.
        HtmlDeclarations rest;
        if (!f.lineHeight.empty()) {
          rest.parse("line-height:" + f.lineHeight);
          if (rest.has(kCssLineHeight)) lineHeight = rest.lineHeight, mark(kCssLineHeight);
        }
        if (!f.family.empty()) {
          rest.parse("font-family:" + f.family);
          if (rest.has(kCssFontFamily)) fontFamily = rest.fontFamily, mark(kCssFontFamily);
        }
      }
    }
    if (important) important = true;
    if (important) this->important |= set & ~before;
  }
}

bool HtmlCssSplitFontShorthand(const std::string& value, HtmlFontShorthand* out) {
  *out = HtmlFontShorthand();
  // Reads the words left to right: style, variant and weight in any order, then the size, then an
  // optional line height, and the rest as the family. The pieces keep their spelling. False means
  // the value is no font value, and `out` may then be partly filled.
  const std::vector<std::string> w = Words(value);
  size_t k = 0;
  for (; k < w.size(); ++k) {
    const std::string lw = Lower(w[k]);
    if (lw == "italic" || lw == "oblique") {
      out->style = w[k];
    } else if (lw == "small-caps") {
      out->variant = w[k];
    } else if (lw == "normal" || lw == "bold" || lw == "bolder" || lw == "lighter" ||
               (lw.size() == 3 && lw[0] >= '1' && lw[0] <= '9' && lw[1] == '0' && lw[2] == '0')) {
      out->weight = w[k];
    } else {
      break;
    }
  }
  // With nothing but leading words, or an empty value, the size stays empty and the caller has to
  // check it.
  if (k == w.size()) return true;
  const std::string size = w[k];
  const std::string lsize = Lower(size);
  static const char* const kKeywords[] = {"xx-small", "x-small", "small",  "medium", "large",
                                          "x-large",  "xx-large", "larger", "smaller"};
  // This is a loose test: a word holding '/' passes, and a keyword needs to match just the start
  // of the word, so that "small/1.2" is accepted. HtmlDeclarations::parse reads the size itself
  // again and sets nothing if it cannot.
  bool accepted = size.find('/') != std::string::npos;
  for (const char* kw : kKeywords) accepted = accepted || lsize.compare(0, std::strlen(kw), kw) == 0;
  HtmlCssLength len;
  if (!accepted) accepted = HtmlCssParseLength(lsize, &len) && len.unit != kCssAuto && len.value > 0;
  if (!accepted) return false;
  const size_t slash = size.find('/');
  if (slash == 0) return false;
  // "12pt/1.5" gives the size "12pt" and the line height "1.5".
  if (slash != std::string::npos) {
    out->size = size.substr(0, slash);
    out->lineHeight = size.substr(slash + 1);
  } else {
    out->size = size;
  }
  // Covers the spaced forms: in "12pt / 1.5 Arial" the lone slash makes the next word the line
  // height, and in "12pt /1.5 Arial" the word brings its own slash.
  bool heightNext = false;
  for (++k; k < w.size(); ++k) {
    const std::string& word = w[k];
    if (!out->family.empty()) {
      // The family's own words keep their blanks ("Times New Roman").
      out->family += " " + word;
    } else if (heightNext) {
      out->lineHeight = word;
      heightNext = false;
    } else if (word == "/") {
      heightNext = true;
    } else if (word[0] == '/') {
      out->lineHeight = word.substr(1);
    } else if (word.find('/') != std::string::npos && word[0] != '"' && word[0] != '\'') {
      // A slash inside an unquoted first family word fits none of the forms, so the value is
      // refused.
      return false;
    } else {
      out->family = word;
    }
  }
  return true;
}

// Lays `o` over this object, property by property as its bits say, so callers merge from the
// weakest source to the strongest. Properties `o` does not set keep their value.
void HtmlDeclarations::merge(const HtmlDeclarations& o) {
  for (uint32_t p = 0; p < kCssPropertyCount; ++p) {
    const uint64_t bit = uint64_t{1} << p;
    if ((o.set & bit) == 0) continue;
    // An important value gives way only to another important one, even if the newcomer comes from
    // a stronger rule.
    if ((important & bit) != 0 && (o.important & bit) == 0) continue;
    set |= bit;
    // The important bit follows the value that won, so it has to be renewed with it; otherwise the
    // next merge would judge by the wrong source.
    important = (important & ~bit) | (o.important & bit);
    switch (static_cast<HtmlCssProperty>(p)) {
      case kCssFontFamily: fontFamily = o.fontFamily; break;
      case kCssFontSize: fontSize = o.fontSize; break;
      case kCssFontWeight: bold = o.bold; break;
      case kCssFontStyle: italic = o.italic; break;
      case kCssUnderline: underline = o.underline; break;
      case kCssStrike: strike = o.strike; break;
      case kCssColor: color = o.color; break;
      case kCssBackground: background = o.background; break;
      case kCssTextAlign: textAlign = o.textAlign; break;
      case kCssMarginTop: marginTop = o.marginTop; break;
      case kCssMarginBottom: marginBottom = o.marginBottom; break;
      case kCssMarginLeft: marginLeft = o.marginLeft; break;
      case kCssMarginRight: marginRight = o.marginRight; break;
      case kCssPaddingLeft: paddingLeft = o.paddingLeft; break;
      case kCssPaddingRight: paddingRight = o.paddingRight; break;
      case kCssTextIndent: textIndent = o.textIndent; break;
      case kCssLineHeight: lineHeight = o.lineHeight; break;
      // `inlineBlock` has no bit of its own and travels with the display; copying one without the
      // other would mix two declarations.
      case kCssDisplay: display = o.display, inlineBlock = o.inlineBlock; break;
      case kCssDirection: rtl = o.rtl; break;
      case kCssListStyle: listStyle = o.listStyle; break;
      case kCssVerticalAlign: verticalAlign = o.verticalAlign; break;
      case kCssFloat: floatSide = o.floatSide; break;
      case kCssTextTransform: upperCase = o.upperCase; break;
      case kCssFontVariant: smallCaps = o.smallCaps; break;
      case kCssVisibility: hidden = o.hidden; break;
      case kCssPageBreakBefore: pageBreak = o.pageBreak; break;
      case kCssWhiteSpace: preserveSpace = o.preserveSpace; break;
      case kCssWidth: width = o.width; break;
      case kCssHeight: height = o.height; break;
      case kCssLetterSpacing: letterSpacing = o.letterSpacing; break;
      case kCssWordSpacing:
        wordSpacing = o.wordSpacing;
        break;
      case kCssBorderLeft:
      case kCssBorderTop:
      case kCssBorderRight:
      case kCssBorderBottom: {
        // A shorthand replaces the side; a longhand changes its part of it.
        HtmlCssBorder& side = borders[p - kCssBorderLeft];
        const HtmlCssBorder& from = o.borders[p - kCssBorderLeft];
        // HtmlCssParseBorder marks all parts even if the value named one, so a shorthand also
        // wipes the style, width and colour that a weaker rule gave.
        if (from.parts == HtmlCssBorder::kAllParts) {
          side = from;
        } else {
          side.overlay(from);
        }
        break;
      }
      case kCssPaddingTop: paddingTop = o.paddingTop; break;
      case kCssPaddingBottom: paddingBottom = o.paddingBottom; break;
      default: break;
    }
  }
}

namespace {

// One word of a border value into its part of `side`: the part it gave, or 0
// when the word is none of them.
uint8_t BorderWord(const std::string& w, HtmlCssBorder* side) {
  // Expects lower case, which BorderWords provides. Keywords are tested before lengths and
  // colours, and the return value tells the caller which part was written, so it can stop at a
  // word of the wrong kind.
  HtmlCssLength len;
  uint32_t colour = 0;
  if (w == "none" || w == "hidden") {
    side->styled = false;
    return HtmlCssBorder::kStylePart;
  }
  if (w == "solid") {
    side->type = 0x0101, side->styled = true;
    return HtmlCssBorder::kStylePart;
  }
  // The word processor has no sunken or raised lines: they become double.
  if (w == "groove" || w == "ridge" || w == "inset" || w == "outset") {
    side->type = 0x0201, side->styled = true;
    return HtmlCssBorder::kStylePart;
  }
  if (w == "dot-dot-dash") {
    side->type = 0x010A, side->styled = true;
    return HtmlCssBorder::kStylePart;
  }
  if (w == "dotted") {
    side->type = 0x0102, side->styled = true;
    return HtmlCssBorder::kStylePart;
  }
  if (w == "dashed") {
    side->type = 0x0105, side->styled = true;
    return HtmlCssBorder::kStylePart;
  }
  if (w == "double") {
    side->type = 0x0201, side->styled = true;
    return HtmlCssBorder::kStylePart;
  }
  // The named widths are 15, 20 and 40 twips. They clear `zero`, which an earlier "0" in the same
  // value may have set.
  if (w == "thin" || w == "medium" || w == "thick") {
    side->width = w == "thin" ? 15 : w == "medium" ? 20 : 40;
    side->zero = false;
    return HtmlCssBorder::kWidthPart;
  }
  if (w == "windowtext" || w == "auto") {
    side->colour = 0;
    return HtmlCssBorder::kColourPart;
  }
  // The word has to begin with a digit or a dot, so a negative width is not taken and colour names
  // go on to the colour parser.
  if (!w.empty() && ((w[0] >= '0' && w[0] <= '9') || w[0] == '.') && HtmlCssParseLength(w, &len)) {
    // An em is 240 twips here (an ex half that): the border is set before
    // any font size is known.
    side->width = len.unit == kCssTwips ? len.value
                  : len.unit == kCssEm  ? static_cast<int32_t>(int64_t{len.value} * 240 / 1000)
                                        : 15;
    // Has to be noted before the clamp, which lifts 0 to 2 twips: without the flag "border: 0
    // solid" would draw a thin line.
    side->zero = side->width <= 0;
    // Widths are held between 2 and 96 twips, 0.1 to 4.8 points, so "1em", 240 twips, ends up as
    // 96.
    side->width = std::max(2, std::min(side->width, 96));
    return HtmlCssBorder::kWidthPart;
  }
  if (!w.empty() && HtmlCssParseColour(w, &colour)) {
    side->colour = colour;
    return HtmlCssBorder::kColourPart;
  }
  return 0;
}

// The words of a border value; a colour function keeps its blanks.
std::vector<std::string> BorderWords(const std::string& value) {
  // Blanks inside parentheses do not split, so "1px solid rgb(1, 2, 3)" gives three words. The
  // words come out in lower case, and reading stops at sixteen.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < value.size() && out.size() < 16) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    size_t e = i;
    int depth = 0;
    while (e < value.size() && (depth > 0 || (value[e] != ' ' && value[e] != '\t'))) {
      if (value[e] == '(') ++depth;
      if (value[e] == ')' && depth > 0) --depth;
      ++e;
    }
    if (e == i) break;
    out.push_back(Lower(value.substr(i, e - i)));
    i = e;
  }
  return out;
}

}  // namespace

void HtmlCssBorder::overlay(const HtmlCssBorder& from) {
  // Copies the parts `from` holds and leaves the others. `none` is worked out last, from the
  // combined result, so a style laid over a side that so far had a width and a colour makes it
  // visible.
  if ((from.parts & kStylePart) != 0) type = from.type, styled = from.styled;
  if ((from.parts & kWidthPart) != 0) width = from.width, zero = from.zero;
  if ((from.parts & kColourPart) != 0) colour = from.colour;
  parts |= from.parts;
  set = true;
  // Without a style a border draws nothing.
  none = !styled || zero;
}

bool HtmlCssParseBorder(const std::string& value, HtmlCssBorder* side) {
  *side = HtmlCssBorder();
  side->set = true;
  side->parts = HtmlCssBorder::kAllParts;
  // Once "none" or "hidden" has been read, a later style word does not bring the border back:
  // "none solid" stays without a line.
  bool hidden = false;
  bool any = false;
  // The words are read up to the first that is none of the parts.
  for (const std::string& w : BorderWords(value)) {
    const uint8_t part = BorderWord(w, side);
    if (part == 0) break;
    any = true;
    if (part == HtmlCssBorder::kStylePart && !side->styled) hidden = true;
  }
  // A value whose first word is unknown fails, but `side` has been reset by then; callers should
  // parse into a border of their own and copy it on success, as HtmlDeclarations::parse does.
  if (!any) return false;
  if (hidden) side->styled = false;
  side->none = !side->styled || side->zero;
  return true;
}

// A longhand's values (border-style, border-bottom-width, ...) into the
// sides it names, left, top, right, bottom: one to four words spread over
// the sides as margins are; each word must be of the longhand's part.
bool HtmlCssParseBorderPart(const std::string& value, uint8_t part, int sideCount, HtmlCssBorder out[4]) {
  const std::vector<std::string> words = BorderWords(value);
  // Words are read while they are of the longhand's part, as many as it
  // has sides.
  HtmlCssBorder v[4];
  size_t n = 0;
  while (n < words.size() && n < static_cast<size_t>(sideCount)) {
    // Marks the value as holding just this part, so that overlay() leaves the other two parts of a
    // side alone.
    v[n].parts = part;
    // `n` counts the good words, and a word of another part ends the reading: for border-style,
    // "solid red" gives just solid. The entry that failed lies beyond `n` and is not used.
    if (BorderWord(words[n], &v[n]) != part) break;
    ++n;
  }
  if (n == 0) return false;
  if (sideCount == 1) {
    out[0] = v[0];
    return true;
  }
  // The words come as top, right, bottom, left, but `out` is filled as left, top, right, bottom.
  // For border-width, "1px 2px" gives 15 twips at top and bottom and 30 at the sides.
  const HtmlCssBorder& top = v[0];
  const HtmlCssBorder& right = n > 1 ? v[1] : v[0];
  const HtmlCssBorder& bottom = n > 2 ? v[2] : v[0];
  const HtmlCssBorder& left = n > 3 ? v[3] : right;
  out[0] = left, out[1] = top, out[2] = right, out[3] = bottom;
  return true;
}

// ---- style sheets ----

namespace {

// Drops comments, and the "<!--" / "-->" that hide a sheet from old readers.
std::string StripComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      // A comment that is not closed swallows the rest of the sheet. A closed one leaves a blank
      // behind, so the words on either side of it do not run together.
      if (end == std::string::npos) break;
      i = end + 2;
      out.push_back(' ');
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      i += 4;
      continue;
    }
    if (text.compare(i, 3, "-->") == 0) {
      i += 3;
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

// The matching "}" of the "{" at `open`, or npos.
size_t BlockEnd(const std::string& s, size_t open) {
  // Counts nested braces, which an @media block needs because it holds whole rules. Expects
  // s[open] to be the "{" itself.
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '{') ++depth;
    if (s[i] == '}' && --depth == 0) return i;
  }
  return std::string::npos;
}

bool ParseCompound(const std::string& text, HtmlSelectorPart* part, uint32_t* specificity) {
  // Reads one element's worth of a selector, such as "p.note#top". The weights are 1 for a tag,
  // 100 for a class and 10000 for an id, so this example adds 10101. They are added to what
  // earlier parts of the same selector gave; false means the text cannot be read.
  size_t i = 0;
  auto ident = [&](size_t* at) {
    size_t from = *at;
    while (*at < text.size() && (std::isalnum(static_cast<unsigned char>(text[*at])) || text[*at] == '-' ||
                                 text[*at] == '_' || static_cast<unsigned char>(text[*at]) >= 0x80 ||
                                 text[*at] == '\\'))
      ++*at;
    return text.substr(from, *at - from);
  };
  if (i < text.size() && text[i] == '*') {
    ++i;
  } else if (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])))) {
    // Tags are put in lower case and MatchesPart compares them exactly, so element names have to
    // be in lower case too.
    part->tag = Lower(ident(&i));
    *specificity += 1;
  }
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '.') {
      const std::string cls = ident(&i);
      if (cls.empty()) return false;
      part->classes.push_back(cls);
      *specificity += 100;
    } else if (c == '#') {
      part->id = ident(&i);
      *specificity += 10000;
    } else if (c == ':') {
      if (i < text.size() && text[i] == ':') ++i;
      ident(&i);
      // The argument of a pseudo-class, as in ":nth-child(2)", is skipped as a whole; a missing
      // ")" ends the part.
      if (i < text.size() && text[i] == '(') {
        const size_t close = text.find(')', i);
        i = close == std::string::npos ? text.size() : close + 1;
      }
      *specificity += 100;
      // No pseudo-class is followed, not even :link or :visited: a rule for
      // visited or hovered links would colour or underline every link, and
      // the named anchors with them.
      part->never = true;
    } else if (c == '[') {
      // Attribute selectors are read over and not evaluated; the part is marked so that it matches
      // no element instead of matching too many.
      const size_t close = text.find(']', i);
      i = close == std::string::npos ? text.size() : close + 1;
      *specificity += 100;
      part->never = true;
    } else {
      return false;
    }
  }
  return true;
}

bool MatchesPart(const HtmlSelectorPart& part, const HtmlElement* e) {
  // A part with no tag, id or class, which is what "*" gives, passes the tests below and fits any
  // element that is not text.
  if (part.never || e->isText()) return false;
  if (!part.tag.empty() && part.tag != e->name) return false;
  if (!part.id.empty()) {
    // Ids are compared exactly, unlike the class names below.
    const std::u16string* id = e->attribute("id");
    if (id == nullptr || HtmlToUtf8(*id) != part.id) return false;
  }
  if (!part.classes.empty()) {
    const std::u16string* cls = e->attribute("class");
    if (cls == nullptr) return false;
    const std::string value = HtmlToUtf8(*cls);
    // The classes wanted must all be there, in any order, each as a whole word: "note" does not
    // match an element whose class is "notes".
    for (const std::string& want : part.classes) {
      bool found = false;
      size_t at = 0;
      while (!found && at < value.size()) {
        while (at < value.size() && value[at] == ' ') ++at;
        size_t end = value.find(' ', at);
        if (end == std::string::npos) end = value.size();
        // Class names compare without letter case, as the pages of old
        // office programs expect.
        found = end - at == want.size() && HtmlEqualsNoCase(value.substr(at, end - at).c_str(), want.c_str());
        at = end;
      }
      if (!found) return false;
    }
  }
  return true;
}

}  // namespace

void HtmlStyleSheet::parse(const std::string& raw, std::vector<std::string>* imports) {
  // Adds to the rules already held, and the order numbers run on, so of two equally specific rules
  // the one from the sheet parsed later wins. Import targets are handed back as written; loading
  // them is left to the caller.
  const std::string text = StripComments(raw);
  size_t at = 0;
  while (at < text.size() && m_rules.size() < kMaxRules) {
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
    if (at >= text.size()) break;
    if (text[at] == '@') {
      const size_t semi = text.find(';', at);
      const size_t brace = text.find('{', at);
      // A ';' before the next '{', or no '{' at all, means the at-rule has no block, as with
      // @import and @charset. It ends at the ';', and the brace found belongs to a later rule.
      if (brace == std::string::npos || (semi != std::string::npos && semi < brace)) {
        const std::string rule = Trim(text.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
        if (imports != nullptr && Lower(rule).compare(0, 7, "@import") == 0) {
          std::string target = Trim(rule.substr(7));
          // Cuts out what stands between the parentheses: in "url(a.css)" the ')' is at 9, so 5
          // characters are taken. Without a ')' the rest of the text is the target.
          if (Lower(target).compare(0, 4, "url(") == 0) target = target.substr(4, target.find(')') - 4);
          target = Trim(target);
          if (target.size() >= 2 && (target[0] == '"' || target[0] == '\'')) {
            // Ends at the matching quote, which drops a media list behind the name: `"a.css"
            // screen` gives a.css.
            target = target.substr(1, target.find(target[0], 1) - 1);
          }
          if (!target.empty() && imports->size() < 64) imports->push_back(target);
        }
        if (semi == std::string::npos) break;
        at = semi + 1;
        continue;
      }
      // Needs the matching brace and not the next one, since the first '}' inside an @media block
      // just closes its first rule.
      const size_t end = BlockEnd(text, brace);
      const std::string head = Lower(Trim(text.substr(at, brace - at)));
      if (head.compare(0, 5, "@page") == 0 && end != std::string::npos) {
        parsePage(head.substr(5), text.substr(brace + 1, end - brace - 1));
      }
      // Rules for the screen (or for every medium) apply; print-only ones do not.
      const bool screen = head.find("print") == std::string::npos ||
                          head.find("screen") != std::string::npos || head.find("all") != std::string::npos;
      // The block goes through parse() as a small sheet of its own, so its rules take their place
      // in the order where they stand. The depth counter ends the recursion: a block inside four
      // others is skipped.
      if (head.compare(0, 6, "@media") == 0 && screen && end != std::string::npos && m_depth < 4) {
        ++m_depth;
        parse(text.substr(brace + 1, end == std::string::npos ? std::string::npos : end - brace - 1), imports);
        --m_depth;
      }
      if (end == std::string::npos) break;
      at = end + 1;
      continue;
    }
    const size_t brace = text.find('{', at);
    if (brace == std::string::npos) break;
    // A rule left open at the end of the sheet is still applied with what there is, and the loop
    // then ends.
    const size_t end = text.find('}', brace);
    parseRule(text.substr(at, brace - at),
              text.substr(brace + 1, end == std::string::npos ? std::string::npos : end - brace - 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

void HtmlStyleSheet::parsePage(const std::string& head, const std::string& block) {
  // Bounds the number of different pages; once it is reached, further @page rules are ignored,
  // also for names already held.
  if (m_pages.size() >= 256) return;
  // "@page NAME:first", "@page :first", "@page": the name alone (a
  // pseudo-page's rule is not the page's).
  std::string name = Trim(head);
  if (name.find(':') != std::string::npos) return;
  // A second rule for the same name finds the entry of the first and changes just what it gives.
  // The plain "@page" is held under the empty name.
  HtmlPageBox& page = m_pages[name];
  page.set = true;
  for (const auto& [key, value] : Declarations(block)) {
    const std::vector<std::string> w = Words(Lower(value));
    // Takes absolute lengths of zero or more. Em, percent and auto are refused, and `out` then
    // keeps its value.
    auto length = [](const std::string& s, int32_t* out) {
      HtmlCssLength l;
      if (!HtmlCssParseLength(s, &l) || l.unit != kCssTwips || l.value < 0) return false;
      *out = l.value;
      return true;
    };
    // Needs a width and a height: "8.5in 11in" gives 12240 by 15840 twips. Both are checked before
    // either is stored, and a paper name such as "a4" sets nothing.
    if (key == "size" && w.size() >= 2) {
      int32_t width = 0, height = 0;
      if (length(w[0], &width) && length(w[1], &height) && width > 0 && height > 0) {
        page.width = width;
        page.height = height;
      }
    } else if (key == "margin" && !w.empty() && w.size() <= 4) {
      int32_t v[4] = {0, 0, 0, 0};
      size_t n = 0;
      while (n < w.size() && length(w[n], &v[n])) ++n;
      // As with element margins, one bad word drops the shorthand.
      if (n != w.size()) continue;
      const int32_t top = v[0], right = n > 1 ? v[1] : v[0], bottom = n > 2 ? v[2] : v[0],
                    left = n > 3 ? v[3] : right;
      page.margins[0] = left, page.margins[1] = top, page.margins[2] = right, page.margins[3] = bottom;
    } else if (w.size() == 1) {
      static const char* const kSides[4] = {"margin-left", "margin-top", "margin-right", "margin-bottom"};
      for (int k = 0; k < 4; ++k) {
        int32_t v = 0;
        if (key == kSides[k] && length(w[0], &v)) page.margins[k] = v;
      }
    }
  }
}

const HtmlPageBox* HtmlStyleSheet::documentPage() const {
  // The page named by the first rule that has a "page" property comes first. If there is no such
  // name, or no @page rule for it, the unnamed page is taken, and null if that is missing too.
  auto named = m_firstPageName.empty() ? m_pages.end() : m_pages.find(m_firstPageName);
  if (named != m_pages.end()) return &named->second;
  auto unnamed = m_pages.find("");
  return unnamed != m_pages.end() ? &unnamed->second : nullptr;
}

void HtmlStyleSheet::parseRule(const std::string& selectors, const std::string& block) {
  // The block is parsed once and shared by the rules of its selector list: "h1, h2" makes two
  // rules that point to the same declarations.
  auto decls = std::make_shared<HtmlDeclarations>();
  decls->parse(block);
  // The named page the rule's elements are set on.
  if (m_firstPageName.empty() && !decls->pageName.empty()) m_firstPageName = decls->pageName;
  // Comes after the page name is taken, since a block with nothing but "page" sets no bit and
  // would be left here too early.
  if (decls->set == 0) return;
  size_t at = 0;
  while (at <= selectors.size() && m_rules.size() < kMaxRules) {
    size_t comma = selectors.find(',', at);
    if (comma == std::string::npos) comma = selectors.size();
    const std::string one = selectors.substr(at, comma - at);
    at = comma + 1;
    HtmlRule rule;
    bool ok = true, child = false;
    std::string word;
    // Closes the word read so far as one part. A '>' belongs to the part on its right: "ul > li"
    // gives ul, then li with `child` set. Blanks around the '>' call this with an empty word,
    // which has to leave `child` as it is.
    auto finish = [&]() {
      if (word.empty()) return;
      HtmlSelectorPart part;
      part.child = child && !rule.parts.empty();
      child = false;
      if (!ParseCompound(word, &part, &rule.specificity) || rule.parts.size() >= kMaxSelectorParts) ok = false;
      rule.parts.push_back(std::move(part));
      word.clear();
    };
    for (char c : one) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        finish();
      } else if (c == '>') {
        finish();
        child = true;
      } else if (c == '+' || c == '~') {
        finish();
        ok = false;  // sibling combinators are not followed
      } else {
        word.push_back(c);
      }
    }
    finish();
    // Drops just this selector; the others in the list still become rules. An empty piece, as
    // after a trailing comma, ends here as well.
    if (!ok || rule.parts.empty()) continue;
    rule.order = m_order++;
    rule.declarations = decls;
    // The last part describes the element itself, so it decides the index. A rule is filed once,
    // under its id, else its first class, else its tag, and the rest of the selector is left to
    // matches().
    const HtmlSelectorPart& key = rule.parts.back();
    // The index is the place the rule takes in the push_back below. Rules that cannot match are
    // stored too, though no index leads to them.
    const uint32_t index = static_cast<uint32_t>(m_rules.size());
    if (key.never) {
      // never matches: not indexed
    } else if (!key.id.empty()) {
      m_byId[key.id].push_back(index);
    } else if (!key.classes.empty()) {
      // Classes are filed in lower case because match() looks them up that way; ids keep their
      // case in both places.
      m_byClass[Lower(key.classes[0])].push_back(index);
    } else if (!key.tag.empty()) {
      m_byTag[key.tag].push_back(index);
    } else {
      m_universal.push_back(index);
    }
    m_rules.push_back(std::move(rule));
  }
}

bool HtmlStyleSheet::matches(const HtmlRule& r, const HtmlElement* e) {
  if (!MatchesPart(r.parts.back(), e)) return false;
  // The remaining parts right to left, against the ancestors; a descendant
  // part takes the nearest ancestor that matches.
  const HtmlElement* at = e->parent();
  // Starts at the part before the last, as the last has been tested, and counts down to 0. A
  // selector of one part skips the loop and matches.
  for (size_t k = r.parts.size() - 1; k-- > 0;) {
    // The flag sits on the right-hand part and says that the part tested now must be the direct
    // parent. Without it the search climbs until an ancestor fits or the tree ends.
    if (r.parts[k + 1].child) {
      if (at == nullptr || !MatchesPart(r.parts[k], at)) return false;
      at = at->parent();
      continue;
    }
    while (at != nullptr && !MatchesPart(r.parts[k], at)) at = at->parent();
    if (at == nullptr) return false;
    at = at->parent();
  }
  return true;
}

void HtmlStyleSheet::match(const HtmlElement* e, std::vector<const HtmlRule*>* out) const {
  if (e->isText() || m_rules.empty()) return;
  // Collects every rule whose key could fit this element, so the full test runs on those few and
  // not on the whole sheet. `out` should come in empty, because the sort at the end orders its
  // whole content.
  std::vector<uint32_t> candidates(m_universal);
  auto add = [&](const std::unordered_map<std::string, std::vector<uint32_t>>& map, const std::string& key) {
    const auto it = map.find(key);
    if (it != map.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  };
  add(m_byTag, e->name);
  const std::u16string* id = e->attribute("id");
  if (id != nullptr) add(m_byId, HtmlToUtf8(*id));
  const std::u16string* cls = e->attribute("class");
  if (cls != nullptr) {
    const std::string value = Lower(HtmlToUtf8(*cls));
    size_t at = 0, words = 0;
    // The first sixteen words of the class attribute are looked up.
    while (at < value.size() && words++ < 16) {
      while (at < value.size() && value[at] == ' ') ++at;
      size_t end = value.find(' ', at);
      if (end == std::string::npos) end = value.size();
      if (end > at) add(m_byClass, value.substr(at, end - at));
      at = end;
    }
  }
  // A class written twice in the attribute brings the same rules in twice; sorting puts equal
  // indexes side by side so that they can be removed.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (uint32_t index : candidates) {
    if (matches(m_rules[index], e)) out->push_back(&m_rules[index]);
  }
  // Weakest first, so that merging in this order lets the strongest rule write last: "p" with
  // weight 1 comes before ".note" with 100, wherever they stand in the sheet. Equal weights keep
  // the order of the source.
  std::stable_sort(out->begin(), out->end(), [](const HtmlRule* a, const HtmlRule* b) {
    return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
  });
}
