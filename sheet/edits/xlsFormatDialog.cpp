/*
 * Translates between number format codes and the numbered choices of a format dialog, and carries
 * a selection's format into and out of the dialog. On the way in, fillDialogRecord has
 * ReadNumberFormatChoices take the code apart and writes the choices, alignment, font, borders and
 * fill into a byte record. On the way out, ApplyNumberFormatChoices has BuildNumberFormatCode
 * compose a code, stores it in the builder and applies the builder to the selected sheets. Both
 * directions share the same currency, date, time and fraction tables, so a table's order is part
 * of the dialog's numbering.
 */
#include "sheet/edits/xlsFormatDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

constexpr int32_t kGeneral = 0, kNumber = 1, kCurrency = 2, kAccounting = 3, kDate = 4, kTime = 5,
                  kPercentage = 6, kFraction = 7, kScientific = 8, kText = 9;
constexpr int32_t kMaxDecimals = 30;

// With space set, a blank follows the closing bracket: symbol 2 gives "[$$-409]", while symbol 8
// gives its tag "[$...-40D]" and then a blank.
struct CurrencyTag {
  uint16_t symbol;
  const char* locale;
  bool space;
};
// By symbol index 1-8.
constexpr CurrencyTag kTags[9] = {{0, "", false},        {0x20A9, "412", false}, {0x0024, "409", false},
                                  {0x00A3, "809", false}, {0x20AC, "2", true},    {0x00A5, "411", false},
                                  {0x00A5, "804", false}, {0x0E3F, "41E", false}, {0x20AA, "40D", true}};

// Codes of the date, time and fraction types; a backslash before a quote in
// these texts stands for the quote.
const char* const kDateCodes[10] = {
    "yyyy\"/\"m\"/\"d;@",    "m/d/yyyy;@",      "m\"/\"d;@",       "d\"-\"mmm\"-\"yy;@",
    "d\"-\"mmm;@",           "mmm\"-\"yy;@",    "mmmm\"-\"yy;@",   "mmmm dd, yyyy;@",
    "dd mmmm yyyy;@",        "[$-F800]dddd, mmmm dd, yyyy;@"};
const char* const kTimeCodes[5] = {"h:mm;@", "h:mm:ss;@", "h:mm AM/PM;@", "h:mm:ss AM/PM;@",
                                   "[$-F400]h:mm:ss AM/PM;@"};
// The backslash splits two question marks standing before a slash, which older C++ would otherwise
// read as the trigraph for a backslash. The string itself holds plain question marks.
const char* const kFractionCodes[9] = {"# ?/?", "# ?\?/??", "# ??\?/???", "# ?/2", "# ?/4",
                                       "# ?/8", "# ?\?/16", "# ?/10",   "# ?\?/100"};

using Units = std::u16string;

Units Ascii(const char* s) {
  Units out;
  for (; *s != 0; ++s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return out;
}

// Index 0 and any index outside the table give an empty text, so callers can join the result
// without testing for "no symbol".
Units Tag(int32_t symbol) {
  if (symbol < 1 || symbol > 8) return Units();
  const CurrencyTag& t = kTags[symbol];
  Units out = u"[$";
  out.push_back(static_cast<char16_t>(t.symbol));
  out.push_back(u'-');
  out += Ascii(t.locale);
  out.push_back(u']');
  if (t.space) out.push_back(u' ');
  return out;
}

void Put(xlsTextBuffer* out, const Units& u) {
  out->clear();
  for (char16_t c : u) out->appendUnit(static_cast<uint16_t>(c));
}

Units UnitsOf(const KrString& s) {
  Units out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(static_cast<char16_t>(s.at(i).unicode()));
  return out;
}

// The code without its trailing ";@", the date and time tables compare.
Units Stem(const char* code) {
  Units u = Ascii(code);
  if (u.size() >= 2 && u.compare(u.size() - 2, 2, u";@") == 0) u.erase(u.size() - 2);
  return u;
}

bool StartsWith(const Units& s, size_t at, const char* p) {
  const Units q = Ascii(p);
  return s.compare(at, q.size(), q) == 0;
}

// The section of a code that "[" opens is a colour when one of these names follows.
bool IsColourBracket(const Units& s, size_t at) {
  static const char* const kColours[] = {"Red", "Green", "Blue", "Yellow", "Black", "White", "Cyan", "Magenta", "Color"};
  for (const char* c : kColours)
    if (StartsWith(s, at + 1, c)) return true;
  return false;
}

// The currency symbol a section names: by a locale tag "[$x-tag]" first,
// else by the first symbol character found. 0 when none.
int32_t CurrencyOf(const Units& section) {
  for (size_t i = section.find(u'['); i != Units::npos; i = section.find(u'[', i + 1)) {
    if (IsColourBracket(section, i)) continue;
    if (i + 1 >= section.size() || section[i + 1] != u'$') continue;
    const size_t dash = section.find(u'-', i);
    const size_t close = section.find(u']', i);
    if (dash == Units::npos || close == Units::npos || dash > close) continue;
    const Units tag = section.substr(dash + 1, close - dash - 1);
    // Some locales are listed in hexadecimal and in decimal, since 0x41E is 1054 and 0x40D is
    // 1037. Symbols 5 and 6 share one character, so only the tag can tell them apart.
    static const struct {
      const char* tag;
      int32_t symbol;
    } kByTag[] = {{"2", 4}, {"411", 5}, {"804", 6}, {"809", 3}, {"412", 1}, {"1054", 7}, {"41E", 7}, {"1037", 8}, {"40D", 8}};
    for (const auto& t : kByTag)
      if (tag == Ascii(t.tag)) return t.symbol;
  }
  // Reached only when no bracket gave a known tag. The first symbol character in the section
  // decides, and the yen sign without a tag counts as symbol 6.
  for (char16_t c : section) {
    switch (c) {
      case 0x00A5: return 6;
      case 0x20AC: return 4;
      case 0x00A3: case 0xFFE1: return 3;
      case u'$': case 0xFF04: return 2;
      case u'\\': case 0x20A9: case 0xFFE6: return 1;
      case 0x0E3F: return 7;
      case 0x20AA: return 8;
      default: break;
    }
  }
  return 0;
}

// Splits a code at its semicolons into one to four sections; the result is never empty, so callers
// may take element 0 unchecked. Quoted and backslash-escaped semicolons do not split: 0\;0;@ gives
// 0\;0 and @. After three splits, further semicolons stay in the last section.
std::vector<Units> Sections(const Units& code) {
  std::vector<Units> out;
  Units cur;
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char16_t c = code[i];
    if (c == u'"') quoted = !quoted;
    if (c == u'\\' && i + 1 < code.size()) {
      cur.push_back(c);
      cur.push_back(code[++i]);
      continue;
    }
    if (c == u';' && !quoted && out.size() < 3) {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur.push_back(c);
  }
  out.push_back(cur);
  return out;
}

// The section with a leading bracketed part removed.
Units WithoutLeadingBracket(const Units& s) {
  // A bracket that is never closed leaves the section as it is.
  if (!s.empty() && s[0] == u'[') {
    const size_t close = s.find(u']');
    if (close != Units::npos) return s.substr(close + 1);
  }
  return s;
}

}  // namespace

// Exchanges the lowest and third bytes, so 0x112233 becomes 0x332211 and a second call restores
// it. The top byte is dropped, so a result never exceeds 0xFFFFFF.
uint32_t SwapDialogColour(uint32_t colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void BuildCurrencyTag(xlsTextBuffer* out, int32_t symbol) {
  if (out == nullptr) return;
  Put(out, Tag(symbol));
}

void AppendCurrencyTag(xlsTextBuffer* out, int32_t symbol) {
  if (out == nullptr) return;
  for (char16_t c : Tag(symbol)) out->appendUnit(static_cast<uint16_t>(c));
}

// Clears the output first and writes it only at the end. An unknown category or an index out of
// range therefore returns with an empty text, which ApplyNumberFormatChoices takes as failure.
void BuildNumberFormatCode(const xlsFormatBuilder*, xlsTextBuffer* out, const xlsNumberFormatChoices& c) {
  if (out == nullptr) return;
  out->clear();
  // Decimals are clamped to 0 to 30 rather than refused, unlike the indexes checked below.
  const int32_t d = std::max(0, std::min(c.decimals, kMaxDecimals));
  const Units zeros(static_cast<size_t>(d), u'0');
  Units p;
  switch (c.category) {
    case kGeneral: p = u"General"; break;
    case kNumber:
      p = c.thousands ? u"#,##0" : u"0";
      if (d > 0) p += u"." + zeros;
      break;
    case kCurrency:
      if (c.currencySymbol < 0 || c.currencySymbol > 8) return;
      p = Tag(c.currencySymbol) + u"#,##0";
      if (d > 0) p += u"." + zeros;
      break;
    case kAccounting: {
      if (c.accountingSymbol < 0 || c.accountingSymbol > 8) return;
      const Units t = Tag(c.accountingSymbol);
      const Units decimals = d > 0 ? u"." + zeros : Units();
      const Units q(static_cast<size_t>(d), u'?');
      p = u"_-" + t + u"* #,##0" + decimals + u"_-;-" + t + u"* #,##0" + decimals + u"_-;_-" + t +
          u"* \"-\"" + q + u"_-;_-@_-";
      Put(out, p);
      return;
    }
    case kDate:
      if (c.dateType < 0 || c.dateType > 9) return;
      p = Ascii(kDateCodes[c.dateType]);
      break;
    case kTime:
      if (c.timeType < 0 || c.timeType > 4) return;
      p = Ascii(kTimeCodes[c.timeType]);
      break;
    case kFraction:
      if (c.fractionType < 0 || c.fractionType > 8) return;
      p = Ascii(kFractionCodes[c.fractionType]);
      break;
    case kPercentage:
      p = u"0";
      if (d > 0) p += u"." + zeros;
      p += u"%";
      break;
    case kScientific: p = u"0." + zeros + u"E+00"; break;
    case kText: p = u"@"; break;
    default: return;
  }
  if (c.category == kNumber || c.category == kCurrency) {
    if (c.negativeStyle < 0 || c.negativeStyle > 4) return;
    // For the pattern 0.00 the styles give: 0, 0.00_);[Red](0.00); 1, the same without the colour;
    // 2, 0.00;[Red]0.00; 3, a single section; 4, 0.00_ ;[Red]-0.00 and a blank. The "_)" and "_ "
    // parts pad positive numbers so that their digits line up with negative ones.
    switch (c.negativeStyle) {
      case 0: p = p + u"_);[Red](" + p + u")"; break;
      case 1: p = p + u"_);(" + p + u")"; break;
      case 2: p = p + u";[Red]" + p; break;
      case 3:
        if (c.category == kNumber) p += u"_ ";
        break;
      case 4:
        if (c.category == kNumber) {
          p = p + u"_ ;[Red]-" + p + u" ";
        } else {
          Units n = p;
          // The minus goes in front of the currency tag, except for symbol 6, where it goes
          // between the tag and the digits, just before the first "#".
          const size_t hash = c.currencySymbol == 6 ? n.find(u'#') : 0;
          n.insert(hash == Units::npos ? 0 : hash, 1, u'-');
          p = p + u";[Red]" + n;
        }
        break;
      default: break;
    }
  }
  Put(out, p);
}

// Works the choices out of a code. An empty code returns false and leaves the output untouched;
// otherwise it is overwritten whole, with the given category unless a currency symbol changes it.
bool ReadNumberFormatChoices(const KrString& codeText, int32_t category, xlsNumberFormatChoices* out) {
  if (out == nullptr || codeText.length() == 0) return false;
  const Units code = UnitsOf(codeText);
  const std::vector<Units> sections = Sections(code);
  const Units& positive = sections[0];
  xlsNumberFormatChoices c;
  c.category = category;
  c.negativeStyle = 3;
  // Decimals: the digits after the first point of the positive section.
  const size_t point = positive.find(u'.');
  if (point != Units::npos) {
    int32_t digits = 0;
    for (size_t i = point + 1; i < positive.size(); ++i) {
      const char16_t u = positive[i];
      // The "E" test matters when no digit follows the point: in 0.E+00 the scan would otherwise
      // run on and count the exponent's two zeros as decimals.
      if (u == u';' || (u == u'E' && category == kScientific)) break;
      if (u == u'0' || u == u'#') {
        ++digits;
      } else if (digits > 0) {
        break;
      }
    }
    c.decimals = digits;
  }
  c.thousands = positive.find(u',') != Units::npos;
  // A code of one section also serves as its own negative section in the currency and style tests.
  const Units& negative = sections.size() > 1 ? sections[1] : positive;
  if (category >= kGeneral && category <= kCurrency) {
    c.currencySymbol = CurrencyOf(negative);
    // A general or plain number code that shows a currency symbol is reported as currency.
    if (c.currencySymbol != 0) c.category = kCurrency;
  }
  // The negative style.
  bool red = false, parentheses = false, minus = false;
  for (size_t i = 0; i < negative.size(); ++i) {
    const char16_t u = negative[i];
    if (u == u'[') {
      if (StartsWith(negative, i, "[Red]") || StartsWith(negative, i, "[red]")) red = true;
      // Any bracket but a colour is skipped whole, so the hyphen inside [$$-409] is not taken for
      // a minus sign.
      if (!IsColourBracket(negative, i)) {
        const size_t close = negative.find(u']', i);
        if (close == Units::npos) break;
        i = close;
      }
      continue;
    }
    // After an underscore the hyphen is only padding of that width, as in "_-", not a minus.
    if (u == u'-' && (i == 0 || negative[i - 1] != u'_')) minus = true;
    if (u == u'(' && negative.find(u')', i) != Units::npos) parentheses = true;
  }
  // A single section, or a second one with neither red nor parentheses, keeps style 3. For
  // example, 0.00_ ;[Red]-0.00 has red and a minus and gives style 4.
  if (sections.size() > 1) {
    if (red && parentheses) c.negativeStyle = 0;
    else if (red && minus) c.negativeStyle = 4;
    else if (red) c.negativeStyle = 2;
    else if (parentheses) c.negativeStyle = 1;
  }
  if (category == kAccounting) c.accountingSymbol = CurrencyOf(negative);
  // Date and time types by their codes.
  c.dateType = 0xFFFF;
  const Units stem = WithoutLeadingBracket(positive);
  for (int32_t t = 0; t < 10; ++t) {
    const Units want = Stem(kDateCodes[t]);
    // A leading locale bracket is ignored for types 0 to 8, so [$-409]m/d/yyyy;@ is type 1. Type 9
    // carries a bracket of its own and must match with it. No match leaves 0xFFFF.
    if ((t < 9 && stem == want) || (t == 9 && positive == want)) c.dateType = t;
  }
  c.timeType = -1;
  for (int32_t t = 0; t < 5; ++t) {
    const Units want = Stem(kTimeCodes[t]);
    // The loop must run on after a match: [$-F400]h:mm:ss AM/PM without its bracket equals type 3,
    // and type 4 then replaces that.
    if (t < 4 ? (stem == want || positive == want) : positive == want) c.timeType = t;
  }
  // Fractions: "#" first and a "/" after it.
  c.fractionType = 0;
  const size_t slash = positive.find(u'/');
  if (!positive.empty() && positive[0] == u'#' && slash != Units::npos && slash > 0) {
    const Units after = positive.substr(slash + 1);
    if (!after.empty() && after.find_first_not_of(u'?') == Units::npos) {
      // One, two or three question marks give types 0, 1 and 2; longer denominators also count as
      // 2.
      c.fractionType = static_cast<int32_t>(std::min<size_t>(after.size(), 3)) - 1;
    } else {
      static const struct {
        const char* digits;
        int32_t type;
      } kDenominators[] = {{"2", 3}, {"4", 4}, {"8", 5}, {"16", 6}, {"10", 7}, {"100", 8}};
      for (const auto& d : kDenominators)
        if (after == Ascii(d.digits)) c.fractionType = d.type;
    }
  }
  *out = c;
  return true;
}

// Returns 0 without a record, -1 when there is no format code and the format is not mixed, else 1.
// Nonzero flags stop after the number format, leaving the rest of the record as the caller had it.
int32_t xlsFormatBuilder::fillDialogRecord(xlsFormatDialogRecord* record, int32_t flags) const {
  if (record == nullptr) return 0;
  if (numFormatText_.length() == 0 && !isMixed(kNumberFormatId)) return -1;
  xlsFormatDialogRecord& r = *record;
  if (isMixed(kNumberFormatId) && isMixed(kNumberFormatText)) {
    r.put16(xlsFormatDialogRecord::kCategory, 0xFFFF);
    for (size_t at : {xlsFormatDialogRecord::kDecimals, xlsFormatDialogRecord::kCurrency, xlsFormatDialogRecord::kNegative,
                      xlsFormatDialogRecord::kDate, xlsFormatDialogRecord::kTime, xlsFormatDialogRecord::kFraction})
      r.put16(at, 0);
    r.bytes[xlsFormatDialogRecord::kThousands] = 0;
  } else {
    int32_t category = kGeneral;
    xlsNumFormat parsed;
    xlsNumFormatContext context;
    // A code that does not parse is shown as General, though the currency test in
    // ReadNumberFormatChoices may still change that.
    if (parsed.parse(&context, numFormatText_, nullptr, 0x300)) category = parsed.getKind();
    xlsNumberFormatChoices c;
    ReadNumberFormatChoices(numFormatText_, category, &c);
    r.put16(xlsFormatDialogRecord::kCategory, static_cast<uint32_t>(c.category));
    r.put16(xlsFormatDialogRecord::kDecimals, static_cast<uint32_t>(c.decimals));
    r.bytes[xlsFormatDialogRecord::kThousands] = c.thousands ? 1 : 0;
    r.put16(xlsFormatDialogRecord::kCurrency, static_cast<uint32_t>(c.currencySymbol));
    r.put16(xlsFormatDialogRecord::kNegative, static_cast<uint32_t>(c.negativeStyle));
    r.put16(xlsFormatDialogRecord::kAccounting, static_cast<uint32_t>(c.accountingSymbol));
    r.put16(xlsFormatDialogRecord::kDate, static_cast<uint32_t>(c.dateType));
    r.put16(xlsFormatDialogRecord::kTime, static_cast<uint32_t>(c.timeType));
    r.put16(xlsFormatDialogRecord::kFraction, static_cast<uint32_t>(c.fractionType));
  }
  if (flags != 0) return 1;
  // Alignment: left 265, centre 266, right 267, justify 268, distributed 266;
  // top 269, centre 270, bottom 271.
  static const int32_t kHorizontal[8] = {-1, 265, 266, 267, -1, 268, -1, 266};
  // Alignments without an entry here leave the caller's value in the record.
  if (getHAlign() < 8 && kHorizontal[getHAlign()] >= 0)
    r.put16(xlsFormatDialogRecord::kHAlign, static_cast<uint32_t>(kHorizontal[getHAlign()]));
  if (getVAlign() <= 2) r.put16(xlsFormatDialogRecord::kVAlign, static_cast<uint32_t>(269 + getVAlign()));
  r.put16(xlsFormatDialogRecord::kStyle, 0);
  // The font: its UTF-8 name cut on a character boundary within 31 bytes
  // (NUL units dropped first).
  std::string name;
  for (int32_t i = 0; i < fontName.length(); ++i) {
    const uint32_t u = fontName.at(i).unicode();
    if (u == 0) continue;
    std::string ch;
    if (u < 0x80) {
      ch.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      ch.push_back(static_cast<char>(0xC0 | (u >> 6)));
      ch.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      ch.push_back(static_cast<char>(0xE0 | (u >> 12)));
      ch.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      ch.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    // The limit of 31 keeps a zero byte at the end of the 32-byte field. Ten three-byte characters
    // fit with 30 bytes; an eleventh ends the name.
    if (name.size() + ch.size() > 31) break;
    name += ch;
  }
  std::fill(r.bytes + xlsFormatDialogRecord::kFontName, r.bytes + xlsFormatDialogRecord::kFontName + 32, 0);
  std::copy(name.begin(), name.end(), r.bytes + xlsFormatDialogRecord::kFontName);
  // Heights are in twentieths of a point, so 220 gives 11; the division drops fractions.
  r.put32(xlsFormatDialogRecord::kFontSize, static_cast<uint32_t>(std::max(0, fontHeight) / 20));
  const xlsPalette* palette = book() != nullptr ? book()->getPalette() : nullptr;
  // A reference with a direct-colour bit carries its colour in the low 24 bits; any other is
  // looked up in the palette, or gives 0 without one.
  auto colourOf = [palette](int32_t reference) -> uint32_t {
    if ((static_cast<uint32_t>(reference) & kXlsDirectColourMask) != 0) return SwapDialogColour(reference & 0xFFFFFF);
    return palette != nullptr ? SwapDialogColour(palette->getColorRef(reference) & 0xFFFFFF) : 0;
  };
  r.put32(xlsFormatDialogRecord::kFontColour, colourOf(fontColour2));
  const uint8_t attributes[9] = {bold, italic, underline[0], underline[1], underline[2], underline[3],
                                 strikeout, superscript, subscript};
  const uint8_t set[9] = {boldSet, italicSet, underlineSet[0], underlineSet[1], underlineSet[2], underlineSet[3],
                          strikeoutSet, superscriptSet, subscriptSet};
  // The three arrays run in parallel: entry i gives a value byte, its "set" flag and the mask bit
  // for that flag. With only bold and italic set, bits 5 and 6 plus the size's bit 2 make 0x64.
  static const int32_t kBits[9] = {5, 6, 7, 18, 19, 20, 8, 13, 12};
  uint32_t mask = 0;
  for (int32_t i = 0; i < 9; ++i) {
    r.bytes[xlsFormatDialogRecord::kAttributes + i] = attributes[i] != 0 ? 1 : 0;
    if (set[i] != 0) mask |= 1u << kBits[i];
  }
  if (fontNameSet != 0) mask |= 3u;
  mask |= 1u << 2;  // the size is never mixed
  if (fontColourSet != 0) mask |= 1u << 14;
  r.put32(xlsFormatDialogRecord::kMask, mask);
  // Borders: left, top, right, bottom, inner vertical, inner horizontal.
  static const int32_t kOrder[6] = {kLeft, kTop, kRight, kBottom, kInnerV, kInnerH};
  static const int32_t kShift[6] = {20, 16, 12, 8, 4, 0};
  uint32_t styles = 0;
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t line = kOrder[i];
    const bool mixed = isMixed(kTopStyle + line);
    // Each line takes four bits, with 0xE for a mixed style. A mixed left border, a top border of
    // style 1 and no others give 0xE10000.
    styles |= (mixed ? 0xEu : (lineStyle(line) & 0xFu)) << kShift[i];
    // 0xFFFFFFFF stands for no single colour and cannot clash with a real one, which has at most
    // 24 bits.
    const bool noColour = mixed || isMixed(kTopColour + line) || lineStyle(line) == 0;
    r.put32(xlsFormatDialogRecord::kBorderColours + 4 * static_cast<size_t>(i),
            noColour ? 0xFFFFFFFFu : SwapDialogColour(resolvedColour(line)));
  }
  r.put32(xlsFormatDialogRecord::kBorderStyles, styles);
  const bool noFill = fillColourSet == 0 || fillPatternSet == 0 || fillPattern == 0;
  r.put32(xlsFormatDialogRecord::kFillColour, noFill ? 0xFFFFFFFFu : colourOf(fillColourSecond));
  r.bytes[xlsFormatDialogRecord::kWrap] = getWrap() != 0 && isValid(kWrap) ? 1 : 0;
  return 1;
}

// Returns 1 when applied, or -3 without a builder or when the choices give no code, in which case
// nothing is changed.
int32_t ApplyNumberFormatChoices(xlsFormatBuilder* state, xlsSelectedSheets& sheets,
                                 const xlsNumberFormatChoices& choices) {
  if (state == nullptr) return -3;
  xlsTextBuffer code;
  BuildNumberFormatCode(state, &code, choices);
  if (code.getLength() == 0) return -3;
  const KrString text = code.toString();
  // An equal code is still stored when the selection is mixed, because the cells then do not all
  // share it. The builder is applied in either case, so its other settings also reach the sheets.
  if (!(text == state->getNumberFormatCode()) || state->isMixed(xlsFormatBuilder::kNumberFormatText))
    state->setNumberFormatCode(text);
  state->applyToSelection(sheets);
  return 1;
}
