// Text functions: LEN, LEFT, RIGHT, MID, UPPER, LOWER, PROPER, TRIM, CLEAN,
// REPLACE, SUBSTITUTE, REPT, EXACT, FIND, SEARCH, CONCATENATE, CHAR, CODE,
// VALUE, T, N, TEXT, FIXED, DOLLAR (and its local-currency twin), HYPERLINK and
// ROMAN. Text is measured in UTF-16 units as
// Excel counts characters; results are cut at 32,767 units.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsCriteria.h"
#include "sheet/formula/xlsNumericHelpers.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/values/xlsNumberFormatTable.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/values/xlsValue.h"

namespace {

constexpr size_t kMaxText = 32767;

std::u16string wide(const std::string& s) {
  if (s.empty()) return std::u16string();
  const int32_t length = static_cast<int32_t>(s.size());
  const int32_t need = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(s.data()), length, nullptr, 0);
  if (need <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(need) + 1, u'\0');
  const int32_t got = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(s.data()), length,
                                   reinterpret_cast<uint16_t*>(&out[0]), need + 1);
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return out;
}

std::string narrow(const std::u16string& s) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.data()), s.size());
  return out;
}

char16_t upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F)) {
    return static_cast<char16_t>(c - 32);
  }
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && (c & 1) != 0 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F)
    return static_cast<char16_t>(c - 1);
  return c;
}

char16_t lower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F)) {
    return static_cast<char16_t>(c + 32);
  }
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && (c & 1) == 0 && c != 0x130 && c != 0x138)
    return static_cast<char16_t>(c + 1);
  return c;
}

bool isLetter(char16_t c) { return upper(c) != c || lower(c) != c; }

// The byte functions count a unit of U+0000..U+00FF as one byte and any
// other unit as two, as double-byte code pages store them.
int32_t byteWidth(char16_t c) { return c <= 0xFF ? 1 : 2; }

int64_t byteLength(const std::u16string& w) {
  int64_t bytes = 0;
  for (char16_t c : w) bytes += byteWidth(c);
  return bytes;
}

// Windows-1252 characters 128-159 (0: unused positions).
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Roman numerals appended to text: the classic form 0 and the more concise
// forms 1 to 4, each adding subtractive pairs (value and the largest
// remainder it serves).
void EvalRomanFunction(int32_t value, int32_t form, std::string* text) {
  struct Pair {
    const char* text;
    int32_t value, upper;
  };
  static const Pair kForm0[] = {{"IV", 4, 4},   {"IX", 9, 9},     {"XL", 40, 49},
                                {"XC", 90, 99}, {"CD", 400, 499}, {"CM", 900, 999}};
  static const Pair kForm1[] = {{"VL", 45, 49}, {"VC", 95, 99}, {"LD", 450, 499}, {"LM", 950, 999}};
  static const Pair kForm2[] = {{"IL", 49, 49}, {"IC", 99, 99}, {"XD", 490, 499}, {"XM", 990, 999}};
  static const Pair kForm3[] = {{"VD", 495, 499}, {"VM", 995, 999}};
  static const Pair kForm4[] = {{"ID", 499, 499}, {"IM", 999, 999}};
  struct Form {
    const Pair* pairs;
    size_t count;
  };
  static const Form kForms[5] = {{kForm0, 6}, {kForm1, 4}, {kForm2, 4}, {kForm3, 2}, {kForm4, 2}};
  static const char kLetters[] = "MDCLXVI";
  static const int32_t kValues[] = {1000, 500, 100, 50, 10, 5, 1};
  std::string& out = *text;
  int32_t r = value;
  for (int32_t l = 0; l < 7 && r >= 1; ++l) {
    const int32_t v = kValues[l];
    if (v > r) continue;
    bool next = false;
    for (int32_t f = form; f >= 0 && !next; --f) {
      for (size_t k = 0; k < kForms[f].count; ++k) {
        const Pair& p = kForms[f].pairs[k];
        if (p.value > r) break;
        if (r <= p.upper) {
          out += p.text;
          r -= p.value;
          next = r < v;
          break;
        }
      }
    }
    if (next) continue;
    while (r >= v) {
      out += kLetters[l];
      r -= v;
    }
  }
}

// Significant digits of a number's text (the digits from the first that
// is not 0, trailing zeros of a fraction left out).
int32_t significantDigits(const std::string& s) {
  std::string mantissa = s.substr(0, s.find('E'));
  int32_t count = 0, pending = 0;
  bool started = false;
  for (char c : mantissa) {
    if (c < '0' || c > '9') continue;
    if (c != '0') started = true;
    if (!started) continue;
    if (c == '0') {
      ++pending;
    } else {
      count += pending + 1;
      pending = 0;
    }
  }
  return count;
}

// The General text of a number in at most eleven characters (the sign
// aside): the plain form when it keeps as many significant digits as the
// scientific one, else the scientific form.
std::string generalText(double x) {
  const double a = std::fabs(x);
  if (a == 0) return "0";
  char buffer[64];
  std::string plain;
  const int32_t exponent = static_cast<int32_t>(std::floor(std::log10(a)));
  const int32_t intDigits = exponent >= 0 ? exponent + 1 : 1;
  if (intDigits <= 11) {
    int32_t decimals = 11 - intDigits - 1;
    if (decimals < 0) decimals = 0;
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, a);
    plain = buffer;
    if (plain.find('.') != std::string::npos) {
      while (!plain.empty() && plain.back() == '0') plain.pop_back();
      if (!plain.empty() && plain.back() == '.') plain.pop_back();
    }
    if (plain.size() > 11 || plain == "0") plain.clear();
  }
  // Scientific: mantissa digits as room allows ("E+nn" takes four).
  std::string sci;
  for (int32_t digits = 5; digits >= 0; --digits) {
    std::snprintf(buffer, sizeof buffer, "%.*E", digits, a);
    std::string s = buffer;
    const size_t e = s.find('E');
    std::string m = s.substr(0, e), ex = s.substr(e + 1);
    if (m.find('.') != std::string::npos) {
      while (m.back() == '0') m.pop_back();
      if (m.back() == '.') m.pop_back();
    }
    // Two exponent digits at least, as Excel writes them.
    const char sign = ex[0];
    std::string ed = ex.substr(1);
    while (ed.size() > 2 && ed[0] == '0') ed.erase(0, 1);
    sci = m + "E" + sign + ed;
    if (sci.size() <= 11) break;
  }
  const std::string chosen =
      !plain.empty() && significantDigits(plain) >= significantDigits(sci) ? plain : sci;
  return (x < 0 ? "-" : "") + chosen;
}

// A number with `decimals` places and, unless plain, thousands separators.
std::string fixedText(double x, int32_t decimals, bool plain) {
  const double r = RoundToDigits(x, decimals);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals > 0 ? decimals : 0, std::fabs(r));
  std::string digits(buffer);
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot),
              fraction = dot == std::string::npos ? "" : digits.substr(dot);
  if (!plain) {
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
      grouped += whole[i];
    }
    whole = grouped;
  }
  return (r < 0 ? "-" : "") + whole + fraction;
}

}  // namespace

bool xlsCalculator::evalTextFunction(int32_t index, xlsOperand* args, size_t n,
                                     xlsOperand* result) {
  auto number = [&](size_t i, double* x) { return numberArgument(args, n, i, x, result); };
  auto text = [&](size_t i, std::string* s) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    if (!toText(a)) {
      *result = std::move(a);
      return false;
    }
    *s = std::move(a.text);
    return true;
  };
  auto given = [&](size_t i) { return i < n && args[i].type != xlsOperand::kEmpty; };
  // The start of the search functions: argument 3, 1 when missing.
  auto startArgument = [&](double* start) {
    xlsOperand a = n > 2 ? args[2] : xlsOperand();
    if (!toFiniteNumberOrDefault(a, 1)) {
      *result = std::move(a);
      return false;
    }
    *start = a.number;
    return true;
  };
  // T and N read an area by its first cell.
  auto firstCellOf = [&](const xlsOperand& arg) {
    xlsOperand a = arg;
    if (a.type == xlsOperand::kArea && a.sheet1 == a.sheet2) {
      readCell(a.sheet1, a.row1, a.col1, &a);
    } else {
      resolve(a);
    }
    return a;
  };
  auto setWide = [&](const std::u16string& w) {
    if (w.size() > kMaxText)
      result->setError(3);
    else
      result->setText(narrow(w));
  };
  std::string s, t, u;
  double x = 0, y = 0;
  switch (index) {
    case 32:  // LEN
      if (!text(0, &s)) return true;
      result->setNumber(static_cast<double>(wide(s).size()));
      return true;
    case 115:    // LEFT
    case 116: {  // RIGHT
      if (!text(0, &s)) return true;
      x = 1;
      if (given(1) && !number(1, &x)) return true;
      if (x < 0) {
        result->setError(3);
        return true;
      }
      const std::u16string w = wide(s);
      const size_t k = x >= static_cast<double>(w.size()) ? w.size() : static_cast<size_t>(x);
      setWide(index == 115 ? w.substr(0, k) : w.substr(w.size() - k));
      return true;
    }
    case 31: {  // MID
      if (!text(0, &s) || !number(1, &x) || !number(2, &y)) return true;
      if (x < 1 || y < 0) {
        result->setError(3);
        return true;
      }
      const std::u16string w = wide(s);
      const double start = std::trunc(x) - 1;
      if (start >= static_cast<double>(w.size())) {
        result->setText(std::string());
        return true;
      }
      const size_t k = y > 1e9 ? w.size() : static_cast<size_t>(y);
      setWide(w.substr(static_cast<size_t>(start), k));
      return true;
    }
    case 112:    // LOWER
    case 113:    // UPPER
    case 114: {  // PROPER
      if (!text(0, &s)) return true;
      std::u16string w = wide(s);
      bool afterLetter = false;
      for (char16_t& c : w) {
        if (index == 112) {
          c = lower(c);
        } else if (index == 113) {
          c = upper(c);
        } else {
          const bool letter = isLetter(c);
          c = letter && !afterLetter ? upper(c) : lower(c);
          afterLetter = letter;
        }
      }
      setWide(w);
      return true;
    }
    case 118: {  // TRIM: no spaces at the ends, single spaces between words
      if (!text(0, &s)) return true;
      std::string out;
      bool space = false;
      for (char c : s) {
        if (c == ' ') {
          space = !out.empty();
          continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
      }
      result->setText(out);
      return true;
    }
    case 162: {  // CLEAN: the control characters go (0-31, DEL and the C1 codes Windows-1252 leaves unused)
      if (!text(0, &s)) return true;
      std::u16string out;
      for (char16_t c : wide(s)) {
        const bool control = c < 32 || c == 127 || c == 129 || c == 141 || c == 143 ||
                             c == 144 || c == 157;
        if (!control) out += c;
      }
      setWide(out);
      return true;
    }
    case 119: {  // REPLACE(old, start, count, new)
      if (!text(0, &s) || !number(1, &x) || !number(2, &y) || !text(3, &t)) return true;
      if (x < 1 || y < 0) {
        result->setError(3);
        return true;
      }
      std::u16string w = wide(s);
      const size_t start = std::min(static_cast<size_t>(std::min(x - 1, 1e9)), w.size());
      const size_t count = std::min(static_cast<size_t>(std::min(y, 1e9)), w.size() - start);
      w.replace(start, count, wide(t));
      setWide(w);
      return true;
    }
    case 120: {  // SUBSTITUTE(text, old, new, instance)
      if (!text(0, &s) || !text(1, &t) || !text(2, &u)) return true;
      double which = 0;
      if (n >= 4 && !number(3, &which)) return true;
      if (n >= 4 && which < 1) {
        result->setError(3);
        return true;
      }
      if (t.empty()) {
        result->setText(s);
        return true;
      }
      const int64_t wanted = n >= 4 ? static_cast<int64_t>(std::min(which, 1e15)) : 0;
      std::string out;
      size_t at = 0;
      int64_t seen = 0;
      for (;;) {
        const size_t found = s.find(t, at);
        if (found == std::string::npos) break;
        ++seen;
        out.append(s, at, found - at);
        out += (wanted == 0 || seen == wanted) ? u : t;
        at = found + t.size();
        if (out.size() > kMaxText * 4) break;
      }
      out.append(s, at, std::string::npos);
      setWide(wide(out));
      return true;
    }
    case 30: {  // REPT
      if (!text(0, &s) || !number(1, &x)) return true;
      if (x < 0) {
        result->setError(3);
        return true;
      }
      const std::u16string w = wide(s);
      const double count = std::trunc(x);
      if (count * static_cast<double>(w.size()) > static_cast<double>(kMaxText)) {
        result->setError(3);
        return true;
      }
      std::u16string out;
      for (double i = 0; i < count; ++i) out += w;
      setWide(out);
      return true;
    }
    case 117:  // EXACT
      if (!text(0, &s) || !text(1, &t)) return true;
      result->setBool(s == t);
      return true;
    case 124:   // FIND (with case, no wildcards)
    case 82: {  // SEARCH (without case, with wildcards)
      if (!text(0, &s) || !text(1, &t) || !startArgument(&x)) return true;
      const std::u16string needle = wide(s), hay = wide(t);
      // The start lies inside the text (an empty text has no place to start).
      if (x < 1 || x > static_cast<double>(hay.size())) {
        result->setError(3);
        return true;
      }
      const size_t start = static_cast<size_t>(x) - 1;
      if (index == 124) {
        const size_t found = hay.find(needle, start);
        if (found == std::u16string::npos)
          result->setError(3);
        else
          result->setNumber(static_cast<double>(found + 1));
        return true;
      }
      // The pattern tried at each position, with a trailing "*" so that
      // the rest of the text may follow.
      std::string pattern = s;
      size_t tildes = 0;
      while (tildes < pattern.size() && pattern[pattern.size() - 1 - tildes] == '~') ++tildes;
      if (tildes % 2 != 0) pattern.pop_back();  // a lone tilde at the end stands for nothing
      pattern += "*";
      for (size_t i = start; i <= hay.size(); ++i) {
        if (xlsWildcardMatch(pattern, narrow(hay.substr(i)))) {
          result->setNumber(static_cast<double>(i + 1));
          return true;
        }
      }
      result->setError(3);
      return true;
    }
    case 336: {  // CONCATENATE
      std::string out;
      for (size_t i = 0; i < n; ++i) {
        if (!text(i, &s)) return true;
        out += s;
        if (out.size() > kMaxText * 4) break;
      }
      setWide(wide(out));
      return true;
    }
    case 111: {  // CHAR: a Windows-1252 character
      if (!number(0, &x)) return true;
      const double k = std::trunc(x);
      if (k < 1 || k > 255) {
        result->setError(3);
        return true;
      }
      const int32_t c = static_cast<int32_t>(k);
      char16_t w = static_cast<char16_t>(c);
      if (c >= 128 && c < 160 && kCp1252High[c - 128] != 0) w = kCp1252High[c - 128];
      setWide(std::u16string(1, w));
      return true;
    }
    case 121: {  // CODE: the first character's Windows-1252 code
      if (!text(0, &s)) return true;
      const std::u16string w = wide(s);
      if (w.empty()) {
        result->setError(3);
        return true;
      }
      int32_t code = w[0];
      if (code >= 128 && code < 160) {
        code = 63;
      } else if (code > 255) {
        code = 63;
        for (int32_t i = 0; i < 32; ++i) {
          if (kCp1252High[i] == w[0]) code = 128 + i;
        }
      }
      result->setNumber(code);
      return true;
    }
    case 33: {  // VALUE
      xlsOperand a = args[0];
      resolve(a);
      if (a.isError()) {
        *result = a;
      } else if (a.type == xlsOperand::kNumber) {
        *result = a;
      } else if (a.type == xlsOperand::kEmpty) {
        result->setNumber(0);
      } else if (a.type == xlsOperand::kText && textToNumber(a.text, date1904_, &x)) {
        result->setNumber(x);
      } else {
        result->setError(3);
      }
      return true;
    }
    case 130: {  // T
      xlsOperand a = firstCellOf(args[0]);
      if (a.isError())
        *result = a;
      else if (a.type == xlsOperand::kText)
        *result = a;
      else
        result->setText(std::string());
      return true;
    }
    case 131: {  // N
      xlsOperand a = firstCellOf(args[0]);
      if (a.isError())
        *result = a;
      else if (a.type == xlsOperand::kNumber || a.type == xlsOperand::kBoolean)
        result->setNumber(a.number);
      else
        result->setNumber(0);
      return true;
    }
    case 48: {  // TEXT(value, format): the value shown through a number format
      xlsOperand a = n > 0 ? args[0] : xlsOperand();
      resolve(a);
      if (a.isError()) {
        *result = a;
        return true;
      }
      if (!text(1, &t)) return true;
      // Text that reads as a number is that number; other text and logical
      // values go through the format as they are (its text section, or
      // their own text).
      xlsValue value;
      if (a.type == xlsOperand::kText && !textToNumber(a.text, date1904_, &x)) {
        const std::u16string s = wide(a.text);
        KrString k;
        k.setUnicodeCodes(reinterpret_cast<const uint16_t*>(s.data()), static_cast<int32_t>(s.size()));
        value.setString(k);
      } else if (a.type == xlsOperand::kBoolean) {
        value.setBool(a.number != 0);
      } else {
        if (a.type == xlsOperand::kEmpty) x = 0;
        else if (a.type != xlsOperand::kText) x = a.number;
        value.setNumber(x);
      }
      const std::u16string w = wide(t);
      KrString code;
      code.setUnicodeCodes(reinterpret_cast<const uint16_t*>(w.data()),
                           static_cast<int32_t>(w.size()));
      xlsNumFormatContext context;
      context.date1904 = date1904_;
      xlsNumFormat format;
      if (w.empty()) {
        result->setText(std::string());
        return true;
      }
      if (format.parse(&context, code, nullptr, 0) != 1) {
        result->setError(3);
        return true;
      }
      xlsFormattedText out;
      if (format.formatValue(&context, &value, &out) == 0 && format.hasDateOrTime()) {
        result->setError(3);  // a date or time outside the calendar
        return true;
      }
      // Padding marks become spaces; a repeated fill character is left out.
      xlsTextBuffer plain;
      out.toDisplayText(&plain);
      std::u16string shown;
      for (int32_t i = 0; i < plain.getLength(); ++i)
        shown += static_cast<char16_t>(plain.charAt(i));
      if (value.isNumber() && out.isGeneralNumber && out.numberEnd > out.numberStart &&
          out.numberEnd <= static_cast<int32_t>(shown.size())) {
        // General shows a number in eleven characters, as a cell of the
        // standard width does.
        const std::u16string number = wide(generalText(x));
        shown.replace(static_cast<size_t>(out.numberStart),
                      static_cast<size_t>(out.numberEnd - out.numberStart), number);
      }
      setWide(shown);
      return true;
    }
    case 14: {  // FIXED
      if (!number(0, &x)) return true;
      y = 2;
      if (given(1) && !number(1, &y)) return true;
      bool plain = false;
      if (n > 2) {
        xlsOperand a = args[2];
        if (!toBooleanOrDefault(a, false, false)) {
          *result = std::move(a);
          return true;
        }
        plain = a.number != 0;
      }
      const double d = std::trunc(y);
      if (d > 127) {
        result->setError(3);
        return true;
      }
      const int32_t decimals = static_cast<int32_t>(std::max(-127.0, d));
      result->setText(fixedText(x, decimals, plain));
      return true;
    }
    case 13:     // WON: the amount in the locale's currency form
    case 204: {  // DOLLAR
      if (!number(0, &x)) return true;
      const xlsNumberFormatTable* locale = xlsNumberFormatTable::instance();
      // Without a count WON shows whole amounts; an empty count is the
      // locale's currency digits.
      y = index == 204 ? 2 : n >= 2 ? locale->currencyDigits() : 0;
      if (given(1) && !number(1, &y)) return true;
      const double d = std::trunc(y);
      if (d > 127) {
        result->setError(3);
        return true;
      }
      // A negative count rounds to tens, hundreds ... and shows no decimals.
      if (d < 0) x = RoundToDigits(x, static_cast<int32_t>(std::max(-127.0, d)));
      const std::string zeros = d > 0 ? "." + std::string(static_cast<size_t>(d), '0') : std::string();
      xlsTextBuffer code;
      if (index == 204) {
        code.appendAscii(("_($#,##0" + zeros + "_);\\($#,##0" + zeros + "\\)").c_str());
      } else {
        locale->appendCurrencyPiece(&code, 0, false, true);
        code.appendAscii(("#,##0" + zeros).c_str());
        locale->appendCurrencyPiece(&code, 1, false, true);
        code.appendUnit(';');
        locale->appendCurrencyPiece(&code, 2, false, true);
        code.appendAscii(("#,##0" + zeros).c_str());
        locale->appendCurrencyPiece(&code, 3, false, true);
      }
      // The amount goes through the format: its sign picks the section, so
      // that an amount rounding to nothing keeps its parentheses.
      xlsNumFormatContext context;
      context.date1904 = date1904_;
      xlsNumFormat format;
      xlsValue value;
      value.setNumber(x);
      xlsFormattedText out;
      if (format.parse(&context, code.toString(), nullptr, 0x300) != 1 ||
          format.formatValue(&context, &value, &out) == 0) {
        result->setError(3);
        return true;
      }
      std::u16string shown;
      for (int32_t i = 0; i < out.getLength(); ++i) shown += static_cast<char16_t>(out.charAt(i));
      setWide(shown);
      return true;
    }
    case 359: {  // HYPERLINK(target, friendly name): the name shown, else the target
      xlsOperand shown = n >= 2 && args[1].type != xlsOperand::kEmpty ? args[1] : args[0];
      resolve(shown);
      if (shown.type == xlsOperand::kEmpty) shown.setNumber(0);
      *result = std::move(shown);
      return true;
    }
    case 354: {  // ROMAN
      if (!number(0, &x)) return true;
      y = 0;
      if (given(1)) {
        xlsOperand a = args[1];
        resolve(a);
        if (a.type == xlsOperand::kBoolean) {
          y = a.number != 0 ? 0 : 4;
        } else if (!number(1, &y)) {
          return true;
        }
      }
      const double v = std::trunc(x), form = std::trunc(y);
      if (v < 0 || v > 3999 || form < 0 || form > 4) {
        result->setError(3);
        return true;
      }
      std::string numeral;
      EvalRomanFunction(static_cast<int32_t>(v), static_cast<int32_t>(form), &numeral);
      result->setText(numeral);
      return true;
    }
    case 211:  // LENB
      if (!text(0, &s)) return true;
      result->setNumber(static_cast<double>(byteLength(wide(s))));
      return true;
    case 214:    // ASC
    case 215: {  // JUNJA: no width conversion here, the text as it is
      if (!text(0, &s)) return true;
      result->setText(s);
      return true;
    }
    case 208:    // LEFTB
    case 209: {  // RIGHTB
      if (!text(0, &s)) return true;
      x = 1;
      if (given(1) && !number(1, &x)) return true;
      if (x < 0) {
        result->setError(3);
        return true;
      }
      const std::u16string w = wide(s);
      const int64_t limit = static_cast<int64_t>(std::min(x, 1e9));
      int64_t bytes = 0;
      size_t kept = 0;  // units kept from the text's start (LEFTB) or end (RIGHTB)
      // A double-byte unit that would cross the limit goes whole.
      while (kept < w.size()) {
        const char16_t c = index == 208 ? w[kept] : w[w.size() - 1 - kept];
        if (bytes + byteWidth(c) > limit) break;
        bytes += byteWidth(c);
        ++kept;
      }
      setWide(index == 208 ? w.substr(0, kept) : w.substr(w.size() - kept));
      return true;
    }
    case 210: {  // MIDB(text, start, count) in bytes
      if (!text(0, &s) || !number(1, &x) || !number(2, &y)) return true;
      if (x < 1 || y < 0) {
        result->setError(3);
        return true;
      }
      const std::u16string w = wide(s);
      const int64_t start = static_cast<int64_t>(std::min(x, 1e9));
      const int64_t count = static_cast<int64_t>(std::min(y, 1e9));
      // The first unit that begins at the start byte or after it (a
      // double-byte unit whose second byte is the start byte is left out),
      // then the units whose bytes fit in the count.
      size_t first = 0;
      int64_t at = 1;  // the first byte of unit `first`
      while (first < w.size() && at < start) at += byteWidth(w[first++]);
      size_t last = first;
      int64_t bytes = 0;
      while (last < w.size() && bytes + byteWidth(w[last]) <= count) bytes += byteWidth(w[last++]);
      setWide(w.substr(first, last - first));
      return true;
    }
    case 207: {  // REPLACEB(old, start, count, new) in bytes
      if (!text(0, &s) || !number(1, &x) || !number(2, &y) || !text(3, &t)) return true;
      if (x < 1 || y < 0) {
        result->setError(3);
        return true;
      }
      std::u16string w = wide(s);
      const int64_t start = static_cast<int64_t>(std::min(x, 1e9));
      const int64_t count = static_cast<int64_t>(std::min(y, 1e9));
      // The replaced run starts at the unit holding the start byte (a
      // double-byte unit entered at its second byte counts one byte in the
      // run) and ends with the unit at which the run reaches the count.
      size_t first = 0;
      int64_t end = 0;  // the last byte of the units before `first`
      while (first < w.size() && end + byteWidth(w[first]) < start) end += byteWidth(w[first++]);
      size_t last = first;
      if (first < w.size() && count > 0) {
        int64_t bytes = (byteWidth(w[first]) == 2 && end + 1 == start) ? 2 : 1;
        last = first + 1;
        while (last < w.size() && bytes < count) bytes += byteWidth(w[last++]);
      }
      w.replace(first, last - first, wide(t));
      setWide(w);
      return true;
    }
    case 205:    // FINDB
    case 206: {  // SEARCHB: both an exact search, positions in bytes
      if (!text(0, &s) || !text(1, &t) || !startArgument(&x)) return true;
      const std::u16string needle = wide(s), hay = wide(t);
      const double start = std::trunc(x);
      if (hay.empty() || start > static_cast<double>(byteLength(hay))) {
        result->setError(3);
        return true;
      }
      // The search begins at the unit where the running byte count first
      // reaches the start.
      size_t from = 0;
      int64_t bytes = 0;
      while (from < hay.size() && static_cast<double>(bytes + byteWidth(hay[from])) < start)
        bytes += byteWidth(hay[from++]);
      const size_t found = hay.find(needle, from);
      if (found == std::u16string::npos) {
        result->setError(3);
        return true;
      }
      result->setNumber(static_cast<double>(byteLength(hay.substr(0, found)) + 1));
      return true;
    }
    default:
      return false;
  }
}
