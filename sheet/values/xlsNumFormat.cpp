/*
 * Compiles number format codes into at most four sections of 16-bit token streams and renders
 * values through them. parse runs a Compiler over the text between semicolons, then fills in the
 * conditions the code left out; formatValue picks the section whose condition or kind suits the
 * value, and render splits the number into digit parts and walks the tokens. Code that walks a
 * stream must agree with the compiler on how many units follow each token. The digit record and
 * calendar of the context are working space shared by these steps. A General number leaves its
 * span and value in the text, so that it can later be refitted to a column width.
 */
#include "sheet/values/xlsNumFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sheet/values/xlsNumberFormatTable.h"
#include "sheet/values/xlsValue.h"

namespace {
// What formatValue shows for a code kept by setUnparsed.
constexpr uint16_t kFmtError[] = {'#', 'F', 'M', 'T', '!'};

// The position in this list is the colour number the compiler stores. The first eight line up with
// the values below; the ninth, "Color", takes a number in the code instead.
const char* const kColourNames[9] = {"Black", "Blue", "Cyan", "Green", "Magenta", "Red", "White", "Yellow", "Color"};
const uint32_t kColourValues[8] = {0x02000000, 0x02FF0000, 0x02FFFF00, 0x0200FF00,
                                   0x02FF00FF, 0x020000FF, 0x02FFFFFF, 0x0200FFFF};

// Units that follow a token's code in the stream.
int32_t tokenTail(const xlsTextBuffer* s, int32_t k) {
  // Loops over a stream step by 1 plus this count, so a token that gets operands in the compiler
  // needs a case here, or its operands would be read as tokens. A quoted text of three units has a
  // tail of 4: its length and the three units.
  uint16_t t = s->charAt(k);
  switch (t) {
    case kTokZero:
    case kTokHash:
    case kTokQuestion:
    case kTokExponent:
    case kTokHour2:
    case kTokHour2 + 1:
    case kTokLiteral:
    case kTokFill:
    case kTokSkip: return 1;
    case kTokAmPm:
    case kTokAP:
    case kTokDesignator:
    case kTokQuoted: return 1 + s->charAt(k + 1);
    // The text length, the text itself and the locale code after it.
    case kTokLocale: return 2 + s->charAt(k + 1);
    default: return 0;
  }
}

// The width in characters a token writes where a fraction region is blank.
int32_t tokenWidth(const xlsTextBuffer* s, int32_t k) {
  // A token that falls to the default leaves no blank when its region is hidden.
  uint16_t t = s->charAt(k);
  switch (t) {
    case kTokZero:
    case kTokHash:
    case kTokQuestion:
    case kTokLiteral:
    case kTokSkip:
    case kTokFraction:
    case kTokDecimal: return 1;
    case kTokQuoted: return s->charAt(k + 1);
    default: return 0;
  }
}

// Categories as the compiler sets them: 0 General, 1 plain digits, 2 with a currency sign, 3
// currency or digits with a fill, 4 date, 5 time, 6 percent, 7 fraction, 8 exponent, 9 text, 10
// nothing decided yet. Those listed here may hold digit placeholders.
bool takesDigits(int16_t c) { return c == 1 || c == 2 || c == 3 || c == 6 || c == 7 || c == 8; }

void rawSignificantDigits(double v, int32_t s, xlsDigitRecord* d);

// Digits of |v| rounded half up to s significant digits (1..17). Below 15
// digits the value is first taken to its 15 significant digits, so that a
// stored decimal such as 1234567890.5 or 0.15 rounds as it reads.
void significantDigits(double v, int32_t s, xlsDigitRecord* d) {
  if (s < 1) s = 1;
  if (s >= 15) {
    rawSignificantDigits(v, s, d);
    return;
  }
  xlsDigitRecord f;
  // The value has to be finite, because the digits of this record are read without looking at its
  // count.
  rawSignificantDigits(v, 15, &f);
  // With s below 15 this is the first digit cut off, and it alone decides the rounding.
  bool up = f.digits[s] >= '5';
  std::memcpy(d->digits, f.digits, static_cast<size_t>(s));
  d->count = s;
  d->point = f.point;
  if (up) {
    int32_t i = s - 1;
    while (i >= 0 && d->digits[i] == '9') d->digits[i--] = '0';
    if (i >= 0) {
      ++d->digits[i];
    } else {
      // The digits were all nines: 9.99 to two digits is "99" with point 1, and the carry makes it
      // "10" with point 2, which is 10.
      d->digits[0] = '1';
      for (int32_t k = 1; k < s; ++k) d->digits[k] = '0';
      ++d->point;
    }
  }
}

// A record stands for 0.digits times ten to the power of point: 1234.5 has the digits 12345
// followed by zeros, and point 4.
void rawSignificantDigits(double v, int32_t s, xlsDigitRecord* d) {
  if (s < 1) s = 1;
  if (s > 17) s = 17;
  const double a = std::fabs(v);
  if (a < 1e15 && a == std::floor(a)) {
    // A whole number of at most s digits is its own digits, zeros after.
    char digits[20];
    const int32_t n = static_cast<int32_t>(std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(a)).ptr - digits);
    // 1200 with s = 15 gives "1200" and eleven zeros, point 4. Zero gets point 1, so it counts as
    // one integer digit. A number longer than s falls through to the rounding conversion.
    if (n <= s) {
      for (int32_t i = 0; i < s; ++i) d->digits[i] = i < n ? digits[i] : '0';
      d->count = s;
      d->point = a == 0 ? 1 : n;
      return;
    }
  }
  // The digits printf's "%.*e" writes, without its format parsing: every
  // number shown takes this.
  char buf[64];
  // s - 1 decimals after the leading digit make s digits in all.
  const std::to_chars_result written =
      std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, s - 1);
  *(written.ec == std::errc() ? written.ptr : buf) = 0;
  int32_t n = 0;
  const char* p = buf;
  for (; *p != 0 && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d->digits[n++] = *p;
  }
  int32_t e = *p == 'e' ? std::atoi(p + 1) : 0;
  d->count = n;
  // The exponent counts from the first digit, the point from before it: 1.2345e+03 has point 4.
  d->point = e + 1;
}

// Digits of |v| rounded half up to dec decimals, through its 15 significant
// digits (so 2.675 shows 2.68 with two decimals, as the stored decimal says).
void fixedDigits(double v, int32_t dec, xlsDigitRecord* d) {
  v = std::fabs(v);
  d->count = 0;
  d->point = 0;
  // A count of 0 stands for zero. render relies on it to leave off the minus sign.
  if (v == 0 || !std::isfinite(v)) return;
  xlsDigitRecord s;
  rawSignificantDigits(v, 15, &s);
  // How many digits stand up to the last wanted decimal: 2.675 has point 1, so two decimals keep 3
  // digits, and the next digit, 5, rounds 267 up to 268.
  int32_t keep = s.point + dec;
  // The value is too small to reach even the digit that decides the rounding: 0.0004 with two
  // decimals has keep = -1. With keep = 0, as for 0.006, the first digit can still round up to
  // 0.01.
  if (keep < 0) return;
  if (keep >= s.count) {
    std::memcpy(d->digits, s.digits, static_cast<size_t>(s.count));
    d->count = s.count;
    d->point = s.point;
    return;
  }
  bool up = s.digits[keep] >= '5';
  int32_t n = keep;
  // Copied one place to the right so that a carry has a free slot in front: 99.6 without decimals
  // becomes "099", then "100" with the point moved from 2 to 3.
  std::memcpy(d->digits + 1, s.digits, static_cast<size_t>(n));
  d->digits[0] = '0';
  if (up) {
    int32_t i = n;
    while (i >= 1) {
      if (d->digits[i] == '9') {
        d->digits[i] = '0';
        --i;
      } else {
        ++d->digits[i];
        break;
      }
    }
    if (i == 0) d->digits[0] = '1';
  }
  if (d->digits[0] == '1') {
    d->count = n + 1;
    d->point = s.point + 1;
  } else {
    // No carry reached the front, so the spare slot is taken out again.
    std::memmove(d->digits, d->digits + 1, static_cast<size_t>(n));
    d->count = n;
    d->point = s.point;
  }
  // All zeros: the value rounds to zero.
  bool any = false;
  // Because of this, -0.001 in "0.00" shows 0.00 and not -0.00.
  for (int32_t i = 0; i < d->count; ++i) any = any || d->digits[i] != '0';
  if (!any) d->count = 0, d->point = 0;
}

void appendDigits(xlsTextBuffer* out, const char* digits, int32_t n) { out->appendBytes(digits, 0, n); }

// Zeros pad the number on the left, so 7 with two digits is "07"; a longer number is written in
// full.
void appendNumber(xlsTextBuffer* out, int64_t v, int32_t minDigits) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%0*lld", minDigits, static_cast<long long>(v));
  out->appendBytes(buf, 0, n);
}

// Positional or exponent text of a digit record (trailing fraction zeros dropped).
void writeDigitsText(const xlsDigitRecord& d, bool exponent, uint16_t decimal, xlsTextBuffer* out) {
  int32_t n = d.count;
  while (n > 1 && d.digits[n - 1] == '0') --n;
  // A record without digits is zero.
  if (n == 0) {
    out->appendUnit('0');
    return;
  }
  if (exponent) {
    out->appendUnit(static_cast<uint8_t>(d.digits[0]));
    if (n > 1) {
      out->appendUnit(decimal);
      appendDigits(out, d.digits + 1, n - 1);
    }
    // One digit stands before the decimal separator, so the exponent is one less than the point:
    // digits 15 with point 22 are 1.5E+21.
    int32_t e = d.point - 1;
    out->appendUnit('E');
    out->appendUnit(e < 0 ? '-' : '+');
    appendNumber(out, e < 0 ? -e : e, 2);
    return;
  }
  // Digits 123 with point -2 are 0.00123: two zeros come between the separator and the digits.
  if (d.point <= 0) {
    out->appendUnit('0');
    out->appendUnit(decimal);
    out->appendRepeated('0', -d.point);
    appendDigits(out, d.digits, n);
    return;
  }
  // No fraction is left, so zeros fill up to the point: digits 12 with point 4 are 1200.
  if (n <= d.point) {
    appendDigits(out, d.digits, n);
    out->appendRepeated('0', d.point - n);
    return;
  }
  appendDigits(out, d.digits, d.point);
  out->appendUnit(decimal);
  appendDigits(out, d.digits + d.point, n - d.point);
}
}  // namespace

// ---- formatted text ----

// The skip marks' arrays are made with the first mark: most texts (every
// number a sheet page shows) have none.
xlsFormattedText::xlsFormattedText() = default;

xlsFormattedText::~xlsFormattedText() {
  delete[] skipPositions_;
  delete[] skipChars_;
}

// The arrays of skip marks are kept for the next text and just their count is reset.
// fourDigitYears is not reset here, so a caller's choice outlives the clear at the start of
// formatValue.
void xlsFormattedText::clear() {
  xlsTextBuffer::clear();
  colourGiven = false;
  colour = 0;
  fillChar = 0;
  fillPosition = -1;
  isGeneralNumber = false;
  numberStart = numberEnd = 0;
  numberValue = 0;
  numberDigits = 10;
  skipCount_ = 0;
}

void xlsFormattedText::addSkipMark(int32_t position, uint16_t unit) {
  if (skipCount_ >= kMaxSkipMarks) return;  // the text stays right; only the blank width is lost
  // Both arrays are made to the full limit at once, so no later mark has to grow them.
  if (skipPositions_ == nullptr) skipPositions_ = new int32_t[kMaxSkipMarks];
  if (skipChars_ == nullptr) skipChars_ = new uint16_t[kMaxSkipMarks];
  skipPositions_[skipCount_] = position;
  skipChars_[skipCount_] = unit;
  ++skipCount_;
}

void xlsFormattedText::toDisplayText(xlsTextBuffer* out) const {
  out->clear();
  int32_t mark = 0;
  // Runs one step past the last character so that marks at the very end also become spaces. Just
  // the next mark is compared, which needs the marks in rising order of position; render adds them
  // at the current end of the text and so keeps that order.
  for (int32_t i = 0; i <= getLength(); ++i) {
    while (mark < skipCount_ && skipPositions_[mark] == i) {
      out->appendUnit(' ');
      ++mark;
    }
    if (i < getLength()) out->appendUnit(charAt(i));
  }
}

// ---- context ----

// Readers are made on first use and kept in the pool afterwards, so a
// context costs nothing until it compiles or parses.
xlsNumFormatContext::xlsNumFormatContext() = default;

xlsNumFormatContext::~xlsNumFormatContext() {
  for (xlsNumFormatParser*& r : pool_) delete r;
  delete scratch_;
}

// The caller holds the reader until it hands it to giveBack. Slots below free_ hold idle readers.
xlsNumFormatParser* xlsNumFormatContext::takeReader() {
  if (free_ > 0) {
    xlsNumFormatParser* r = pool_[--free_];
    // The destructor deletes whatever the slots hold, so a reader that is lent out must not stay
    // in one.
    pool_[free_] = nullptr;
    return r;
  }
  return new xlsNumFormatParser();
}

void xlsNumFormatContext::giveBack(xlsNumFormatParser* reader) {
  if (reader == nullptr) return;
  if (free_ < kPoolSize) {
    pool_[free_++] = reader;
  } else {
    // The pool is full, so this reader is not kept.
    delete reader;
  }
}

// One value owned by the context and handed out again on each call, so a caller must be done with
// it before the next one asks.
xlsValue* xlsNumFormatContext::scratchValue() {
  if (scratch_ == nullptr) scratch_ = new xlsValue();
  return scratch_;
}

// ---- section ----

void xlsNumFormatSection::clearSection() {
  xlsTextBuffer::clear();
  // 10 means nothing decided. A section that was not compiled is recognised by this category
  // together with a length of 0, because a compiled one holds at least its end token.
  category = 10;
  elapsed = 0;
  // Like 6, this code falls to the default of conditionHolds and accepts any number.
  op = 7;
  conditionValue = 0;
  fillGiven = colourGiven = hasDate = hasTime = conditionGiven = false;
  colour = 9;
  colourNumber = 0;
  scale = 0;
  fixedDenominator = 0;
  for (int i = 0; i < 3; ++i) partCount[i] = 0, partAlign[i] = partGroup[i] = false;
  eraMode = 0;
  literalOnly = false;
  fractionPads = 0;
  fracIntEnd = fracNumStart = fracDenEnd = 0;
}

// A field added to the section has to be copied here too, or clones of a format would render
// differently.
void xlsNumFormatSection::copySection(const xlsNumFormatSection* o) {
  assign(o);
  category = o->category;
  elapsed = o->elapsed;
  op = o->op;
  conditionValue = o->conditionValue;
  literalOnly = o->literalOnly;
  fractionPads = o->fractionPads;
  fracIntEnd = o->fracIntEnd, fracNumStart = o->fracNumStart, fracDenEnd = o->fracDenEnd;
  fillGiven = o->fillGiven, colourGiven = o->colourGiven, hasDate = o->hasDate, hasTime = o->hasTime;
  conditionGiven = o->conditionGiven;
  colour = o->colour;
  colourNumber = o->colourNumber;
  scale = o->scale;
  fixedDenominator = o->fixedDenominator;
  for (int i = 0; i < 3; ++i) partCount[i] = o->partCount[i], partAlign[i] = o->partAlign[i], partGroup[i] = o->partGroup[i];
  eraMode = o->eraMode;
}

// The fraction offsets and pad bits are not compared: they are worked out from the token stream
// and the fixed denominator, which are.
bool xlsNumFormatSection::sameAs(const xlsNumFormatSection* o) const {
  if (category != o->category || elapsed != o->elapsed || op != o->op || conditionValue != o->conditionValue) return false;
  if (fillGiven != o->fillGiven || colourGiven != o->colourGiven || hasDate != o->hasDate || hasTime != o->hasTime ||
      conditionGiven != o->conditionGiven || colour != o->colour || colourNumber != o->colourNumber)
    return false;
  if (scale != o->scale || fixedDenominator != o->fixedDenominator || eraMode != o->eraMode) return false;
  for (int i = 0; i < 3; ++i) {
    if (partCount[i] != o->partCount[i] || partAlign[i] != o->partAlign[i] || partGroup[i] != o->partGroup[i]) return false;
  }
  return equals(static_cast<const xlsTextBuffer*>(o));
}

bool xlsNumFormatSection::conditionHolds(double v) const {
  // Codes 0 to 5 are the positions in the operator list of compileBracket, so the two must keep
  // the same order. 6 is set by applyDefaultConditions for a section that takes whatever is left.
  switch (op) {
    case 0: return v <= conditionValue;
    case 1: return v >= conditionValue;
    case 2: return v != conditionValue;
    case 3: return v < conditionValue;
    case 4: return v == conditionValue;
    case 5: return v > conditionValue;
    default: return true;
  }
}

// ---- compiler ----

namespace {
// One compiler serves all sections of a code: compileSection resets the state of the section,
// while the reader and the separators carry over.
struct Compiler {
  xlsNumFormat* format;
  xlsNumFormatParser* r;
  const xlsNumberFormatTable* table;
  // The code uses the fixed separators instead of those of the locale table.
  bool invariant;
  uint16_t escape, dateSep, timeSep, decimal, thousands;

  // The token stream position of each part-0 placeholder run, for fractions.
  // The last run of consecutive placeholder tokens: its offset and length.
  int32_t runStart;
  int32_t runCount;
  // Set by the first decimal separator, the exponent or the fraction bar. After that a decimal
  // separator no longer starts the decimals and a "/" no longer makes a fraction.
  bool partSwitched;
  // The part new placeholders belong to: 0 integer digits, 1 decimals, 2 exponent or denominator.
  // The numerator is moved to part 1 when its bar is met.
  int32_t part;
  // A fill with a space came before any digit; whether that makes an accounting format is settled
  // at the end of the section.
  bool deferredAccounting;
  // The last token itself, not its operands; 0xFFFF before the first one.
  uint16_t lastToken;
  int32_t lastHourUnit;  // index of the 12-hour unit of the last hour token, or -1
  // Lets "General" follow although it is not the first thing in the section.
  bool afterDBNum;
  bool japaneseEras;  // a [$-411] date block makes the era keywords available

  bool fail(int32_t* errorPosition) {
    // The reader is already past the character at fault, hence the step back.
    if (errorPosition != nullptr) *errorPosition = r->position() - 1;
    return false;
  }

  // Operands are appended directly to the section, not through here, so lastToken stays a token.
  void token(xlsNumFormatSection* s, uint16_t t) {
    s->appendUnit(t);
    lastToken = t;
  }

  // Date, time and weekday keywords at the reader.
  int32_t matchDateKeyword(xlsNumFormatSection* s, bool* isTime) {
    // Longer forms stand before shorter ones of the same letter, because the first match wins:
    // with "mm" in front, "mmmm" would be read as two months.
    static const char* const kDate[] = {"mmmmm", "mmmm", "mmm", "mm", "m", "dddd", "ddd", "dd", "d",
                                        "yyyy",  "yyy",  "yy",  "y",  "aaaa", "aaa"};
    static const uint16_t kTok[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 18, 19, 19, 14, 15};
    *isTime = false;
    for (int i = 0; i < 15; ++i) {
      int32_t start = r->position();
      if (!r->matchKeyword(kDate[i])) continue;
      if (i == 3 || i == 4) {
        // "mm" and "m" are minutes after an hour or before the time separator.
        uint16_t prev = 0;
        // Looks back for the token that gives "m" its meaning, passing over literals and
        // separators. In "h:mm" the time separator is skipped and the hour token found, so "mm" is
        // minutes.
        for (int32_t k = s->getLength() - 1; k >= 0; --k) {
          uint16_t t = s->charAt(k);
          if (k >= 1 && (s->charAt(k - 1) == kTokLiteral)) {
            --k;
            continue;
          }
          if (t == kTokTimeSep || t == kTokDateSep) continue;
          // The 12-hour unit after an hour token.
          if (k >= 1 && (s->charAt(k - 1) == kTokHour2 || s->charAt(k - 1) == kTokHour2 + 1)) {
            prev = kTokHour2;
            break;
          }
          // Seconds before "m" count like an hour.
          if (t == 24 || t == 25) {
            prev = kTokHour2;
            break;
          }
          prev = t;
          break;
        }
        r->skipSpaces();
        // Looks ahead past spaces: "mm:ss" has no hour, but the time separator after "mm" makes it
        // minutes.
        bool beforeSeconds = r->peek() == timeSep || r->peek() == ':' ||
                             xlsTextBuffer::upper(r->peek()) == 'S';
        // Undoes the look ahead, so the spaces skipped are still read as part of the code.
        r->setPosition(start + (i == 3 ? 2 : 1));
        if (prev == kTokHour2 || beforeSeconds) {
          *isTime = true;
          // The same codes matchTimeKeyword gives for "mm" and "m".
          return i == 3 ? 22 : 23;
        }
      }
      // Longer runs of the letter read as the longest keyword ("ddddd" is
      // "dddd", "yyyyy" is "yyyy").
      if (i == 0 || i == 5 || i == 9 || i == 13) {
        const uint16_t letter = static_cast<uint16_t>(kDate[i][0]);
        while (xlsTextBuffer::upper(r->peek()) == xlsTextBuffer::upper(letter)) r->next();
      }
      return kTok[i];
    }
    return -1;
  }

  // Compiles up to the next ";" or the end and leaves the ";" for parse. The category starts
  // undecided and narrows as tokens come; a token that does not suit the category reached so far
  // fails the whole code.
  bool compileSection(xlsNumFormatSection* s, int32_t* errorPosition) {
    s->clearSection();
    runStart = 0;
    runCount = 0;
    partSwitched = false;
    part = 0;
    deferredAccounting = false;
    lastToken = 0xFFFF;
    lastHourUnit = -1;
    afterDBNum = false;
    japaneseEras = false;
    bool denominatorPadded = false;
    bool anyFill = false;
    for (;;) {
      if (r->atEnd()) break;
      uint16_t c = r->peek();
      if (c == ';') break;
      // The section ends here as if it were complete; parse then finds no ";" at this place and
      // refuses the code.
      if (c >= 0x100 && c < 0x2000) break;
      r->skip();
      bool isPlaceholder = c == '0' || c == '#' || c == '?';
      if (isPlaceholder) {
        if (s->category == 10) s->category = 1;
        else if (!takesDigits(s->category)) return fail(errorPosition);
        if (part == 2 && s->category == 7) {
          // A denominator written as a number is complete, so no placeholder may follow it.
          if (s->fixedDenominator != 0) return fail(errorPosition);
          // A padded denominator pads from its first "?" on: a digit or
          // optional digit after it has no place to go.
          if (c != '?' && denominatorPadded) return fail(errorPosition);
          if (s->partCount[2] == 0 && c == '?') s->partAlign[2] = true;
          if (c == '?') denominatorPadded = true;
        }
        // A run is made of placeholders with no other token between them. Each takes two units, so
        // the i-th one sits at runStart + 2 * i, which the fraction bar uses.
        if (lastToken >= kTokZero && lastToken <= kTokQuestion) {
          ++runCount;
        } else {
          runStart = s->getLength();
          runCount = 1;
        }
        token(s, c == '0' ? kTokZero : c == '#' ? kTokHash : kTokQuestion);
        // The part is stored with the placeholder, and render picks the digits to write by it.
        s->appendUnit(static_cast<uint16_t>(part));
        s->partCount[part]++;
        continue;
      }
      if (c == decimal && (s->category == 10 || takesDigits(s->category) || s->category == 0)) {
        token(s, kTokDecimal);
        // A later decimal separator is still shown but does not switch the part again.
        if (part == 0 && !partSwitched) {
          part = 1;
          partSwitched = true;
          s->partAlign[1] = true;
        }
        continue;
      }
      if (c == thousands && s->category != 4 && s->category != 5) {
        // The separator has already been consumed, so the character before it is two back from the
        // reader.
        uint16_t before = r->charAtOffset(-2);
        uint16_t after = r->peek();
        bool digitBefore = before == '0' || before == '#' || before == '?';
        bool digitAfter = after == '0' || after == '#' || after == '?';
        // In "#,##0" the separator switches grouping on and leaves no token; render places the
        // separators itself.
        if (digitBefore && digitAfter) {
          if (part == 0) s->partGroup[0] = true;
          continue;
        }
        if (digitBefore) {
          // After the last digit each separator divides by a thousand: "0,," has scale 6, so
          // 1234567 shows as 1.
          s->scale += 3;
          while (r->matchChar(thousands)) s->scale += 3;
          continue;
        }
        // With no digit before it the separator is plain text.
        token(s, kTokLiteral);
        s->appendUnit(c);
        continue;
      }
      if (c == '%') {
        if (s->category == 1 || s->category == 10) s->category = 6;
        else if (!takesDigits(s->category)) return fail(errorPosition);
        // The value is divided by ten to the scale, so -2 multiplies by 100: 0.25 shows as 25%.
        s->scale -= 2;
        token(s, kTokPercent);
        continue;
      }
      if (c == 'E' || c == 'e') {
        // An exponent needs digits to scale: in a date, time, text or General
        // section it is an error, not a letter to show (escape or quote it).
        if (s->category != 10 && !takesDigits(s->category)) return fail(errorPosition);
        if (r->peek() != '+' && r->peek() != '-') return fail(errorPosition);
        s->category = 8;
        uint16_t sign = r->next();
        token(s, kTokExponent);
        // Bit 1 keeps the small "e", bit 2 asks for a plus sign on exponents that are not
        // negative.
        s->appendUnit(static_cast<uint16_t>((c == 'e' ? 1 : 0) | (sign == '+' ? 2 : 0)));
        part = 2;
        partSwitched = true;
        continue;
      }
      if (c == '/') {
        if (!partSwitched && s->category == 1) {
          // The last run of placeholders before the bar (literals may stand
          // between them and the bar) becomes the numerator.
          int32_t moved = 0;
          for (int32_t i = 0; i < runCount; ++i) {
            int32_t k = runStart + 2 * i;
            uint16_t t = s->charAt(k);
            // Units that are not placeholders of part 0 are left alone.
            if (t < kTokZero || t > kTokQuestion || s->charAt(k + 1) != 0) continue;
            s->setCharAt(k + 1, 1);
            ++moved;
          }
          s->partCount[0] -= moved;
          s->partCount[1] += moved;
          token(s, kTokFraction);
          s->category = 7;
          part = 2;
          partSwitched = true;
          runCount = 0;
          // In "# ?/16" the number is the denominator. Each of its digits becomes a "?" of part 2,
          // so it is rendered as two left-aligned digits.
          if (r->peek() >= '1' && r->peek() <= '9') {
            int32_t start = r->position();
            if (!r->readIntInRange(1, 99999999)) return fail(errorPosition);
            s->fixedDenominator = r->lastInt();
            s->partAlign[2] = true;
            for (int32_t k = start; k < r->position(); ++k) {
              token(s, kTokQuestion);
              s->appendUnit(2);
              s->partCount[2]++;
            }
          }
          continue;
        }
        // Outside a fraction the bar is the date separator of the locale once a date token has
        // come, else a plain "/".
        if (s->hasDate) {
          token(s, kTokDateSep);
        } else {
          token(s, kTokLiteral);
          s->appendUnit(c);
        }
        continue;
      }
      if (c == '@') {
        if (s->category == 10) s->category = 9;
        else if (s->category != 9) return fail(errorPosition);
        // A text section cannot carry a condition.
        if (s->conditionGiven) return fail(errorPosition);
        token(s, kTokText);
        continue;
      }
      if (c == '*') {
        // A section takes one fill, and a character to repeat must follow it.
        if (anyFill || r->atEnd()) return fail(errorPosition);
        anyFill = true;
        s->fillGiven = true;
        uint16_t f = r->next();
        token(s, kTokFill);
        s->appendUnit(f);
        // A fill turns a currency format into an accounting one. With plain digits just a space
        // does so.
        if (s->category == 2) s->category = 3;
        else if (f == ' ' && s->category == 1) s->category = 3;
        else if (f == ' ' && s->category == 10) deferredAccounting = true;
        continue;
      }
      if (c == '_') {
        if (r->atEnd()) return fail(errorPosition);
        token(s, kTokSkip);
        s->appendUnit(r->next());
        continue;
      }
      if (c == '"') {
        // The text runs to the next quote mark; there is no way to write a quote mark inside it.
        int32_t end = r->findChar('"');
        if (end < 0) return fail(errorPosition);
        int32_t n = end - r->position();
        const uint16_t* text = r->text() + r->position();
        // A lone "$" or backslash in quotes counts as the currency sign, and the table's symbol is
        // shown in its place, unless the format is marked as accounting.
        bool currency = !format->accountingOverride && n == 1 && (text[0] == '$' || text[0] == 0x5C) &&
                        (s->category == 10 || s->category == 1 || s->category == 2 || s->category == 3);
        if (currency) {
          token(s, kTokCurrency);
          if (s->category != 3) s->category = 2;
        } else {
          token(s, kTokQuoted);
          s->appendUnit(static_cast<uint16_t>(n));
          s->appendUnits(text, 0, n);
        }
        r->setPosition(end + 1);
        continue;
      }
      if (c == '[') {
        if (!compileBracket(s, errorPosition)) return false;
        continue;
      }
      // The next character is shown as it is, whatever it would mean otherwise.
      if (c == escape) {
        if (r->atEnd()) return fail(errorPosition);
        token(s, kTokLiteral);
        s->appendUnit(r->next());
        continue;
      }
      // Before any date token this character falls through to the literals below; the time
      // separator works the same way.
      if (c == dateSep && s->hasDate) {
        token(s, kTokDateSep);
        continue;
      }
      if (c == timeSep && s->hasTime) {
        token(s, kTokTimeSep);
        continue;
      }
      if (c == '$' && s->category != 4 && s->category != 5) {
        token(s, kTokCurrency);
        if (s->category == 10 || s->category == 1) s->category = 2;
        continue;
      }
      // The won, full-width won, full-width dollar, pound, yen and euro signs are shown as
      // written, unlike "$", but they make the section a currency format all the same.
      if (c == 0x20A9 || c == 0xFFE6 || c == 0xFF04 || c == 0xA3 || c == 0xA5 || c == 0x20AC) {
        token(s, kTokLiteral);
        s->appendUnit(c);
        if (s->category == 10 || s->category == 1) s->category = 2;
        continue;
      }
      // Gives the character back so that the keywords can be matched from their first letter.
      r->back();
      if (r->matchKeyword("General")) {
        // "General" has to open the section; a locale block or a DBNum block may stand before it.
        if (s->getLength() != 0 && !afterDBNum && lastToken != kTokLocale) {
          if (errorPosition != nullptr) *errorPosition = r->mark();
          return false;
        }
        // A currency section stays one; an undecided section becomes General.
        if (s->category == 10 || s->category == 2) s->category = s->category == 2 ? 2 : 0;
        token(s, kTokGeneral);
        continue;
      }
      bool isTime = false;
      if (japaneseEras) {
        // Era years: "gggee" .. "g"; the number of "g" picks the era name
        // form, "ee" (four-digit years) or "e" the year token.
        static const char* const kEras[] = {"gggee", "ggee", "gee", "ggge", "gge", "ge", "ggg", "gg", "g"};
        static const int32_t kModes[] = {4, 3, 2, 4, 3, 2, 4, 3, 2};
        int32_t era = -1;
        for (int32_t i = 0; i < 9 && era < 0; ++i) {
          if (r->matchKeyword(kEras[i])) era = i;
        }
        if (era >= 0) {
          if (s->category == 2 || s->category == 10) s->category = 4;
          else if (s->category != 4 && s->category != 5) return fail(errorPosition);
          s->eraMode = kModes[era];
          // The first three forms have "ee". The forms with no "e" at all also show the short
          // year.
          token(s, era < 3 ? kTokYear4 : kTokYear2);
          s->hasDate = true;
          continue;
        }
      }
      // An "m" or "mm" that turned out to be minutes comes back with isTime set and is handled as
      // a time token below.
      int32_t dt = matchDateKeyword(s, &isTime);
      if (dt >= 0 && !isTime) {
        if (s->category == 2 || s->category == 10) s->category = 4;
        else if (s->category != 4 && s->category != 5) return fail(errorPosition);
        token(s, static_cast<uint16_t>(dt));
        s->hasDate = true;
        continue;
      }
      int32_t tt = isTime ? dt : matchTimeKeyword(s);
      if (tt >= 0) {
        if (!addTimeToken(s, static_cast<uint16_t>(tt), errorPosition)) return false;
        continue;
      }
      // Nothing matched: the character is consumed again and shown as a literal.
      r->skip();
      token(s, kTokLiteral);
      s->appendUnit(c);
    }
    // End of the section.
    if (s->category == 7 && s->partCount[2] == 0) return fail(errorPosition);
    // The digits that came after the leading space fill make it an accounting format.
    if (deferredAccounting && (s->category == 1 || s->category == 2)) s->category = 3;
    // A section of just a colour or a condition, such as "[Red]", shows the value as General.
    if (s->getLength() == 0 && (s->colourGiven || s->conditionGiven)) {
      s->appendUnit(kTokGeneral);
      s->category = 0;
    }
    // An empty section holds no literals: a text keeps its own.
    s->literalOnly = s->category == 10 && s->getLength() > 0;
    // This token also makes sure that a compiled section is not empty, which sectionCount relies
    // on.
    s->appendUnit(kTokEnd);
    if (s->category == 7) describeFraction(s);
    // Separators and percent signs do not rescale a fraction or an exponent format. The percent
    // sign itself is still shown.
    if (s->category == 7 || s->category == 8) s->scale = 0;
    return true;
  }

  // Records where the regions of a fraction lie, so that render can hide them. For "# ?/?" the
  // units are # 0, literal and space, ? 1, the bar, ? 2: the whole part ends at 2, the numerator
  // starts at 4 and the denominator ends at 9.
  static void describeFraction(xlsNumFormatSection* s) {
    bool seenNumerator = false;
    for (int32_t k = 0; k < s->getLength();) {
      uint16_t t = s->charAt(k);
      int32_t tail = tokenTail(s, k);
      if (t >= kTokZero && t <= kTokQuestion) {
        int32_t part = s->charAt(k + 1);
        if (part == 0) {
          s->fracIntEnd = k + 2;
          // Pad bits: 1 a "0" in the numerator, 2 a "?" in the numerator or in a free denominator,
          // 4 a "0" in the whole part, 8 a "?" in the whole part or the numerator, 16 a "?" in the
          // whole part.
          if (t == kTokZero) s->fractionPads |= 4;
          if (t == kTokQuestion) s->fractionPads |= 8 | 16;
        } else if (part == 1) {
          if (!seenNumerator) s->fracNumStart = k;
          seenNumerator = true;
          if (t == kTokZero) s->fractionPads |= 1;
          if (t == kTokQuestion) s->fractionPads |= 2 | 8;
        } else {
          s->fracDenEnd = k + 2;
          if (t == kTokQuestion && s->fixedDenominator == 0) s->fractionPads |= 2;
        }
      }
      if (t == kTokEnd) break;
      k += 1 + tail;
    }
  }

  int32_t matchTimeKeyword(xlsNumFormatSection*) {
    // The position in the list gives the token code. The "m" entries serve the brackets: elsewhere
    // matchDateKeyword has already taken any "m".
    static const char* const kTime[] = {"hh", "h", "mm", "m", "ss", "s", "AM/PM", "A/P"};
    for (int i = 0; i < 8; ++i) {
      if (r->matchKeyword(kTime[i])) return 20 + i;
    }
    return -1;
  }

  bool addTimeToken(xlsNumFormatSection* s, uint16_t t, int32_t* errorPosition) {
    // A date section that gets a time becomes a time section and keeps hasDate.
    if (s->category == 4 || s->category == 10) s->category = 5;
    else if (s->category != 5) return fail(errorPosition);
    s->hasTime = true;
    if (t == kTokAmPm || t == kTokAP || t == kTokDesignator) {
      // The designator is stored with its length and its own letters, and render later shows one
      // side of the slash.
      int32_t n = r->position() - r->mark();
      token(s, t);
      s->appendUnit(static_cast<uint16_t>(n));
      for (int32_t i = 0; i < n; ++i) {
        uint16_t u = r->text()[r->mark() + i];
        // "am/pm" shows as "AM"/"PM"; "a/p" keeps the case it was written in.
        s->appendUnit(t == kTokAmPm ? xlsTextBuffer::upper(u) : u);
      }
      // Switches the hour before it to the 12-hour clock: in "h:mm AM/PM" the hour token was
      // stored with 0, and that unit becomes 1 here.
      if (lastHourUnit >= 0) s->setCharAt(lastHourUnit, 1);
      return true;
    }
    token(s, t);
    if (t == kTokHour2 || t == kTokHour2 + 1) {
      lastHourUnit = s->getLength();
      s->appendUnit(0);
    }
    if (t == 24 || t == 25) readSecondFractions(s);
    return true;
  }

  // A seconds token followed by the decimal separator and up to three "0":
  // the number of fraction-of-second digits.
  void readSecondFractions(xlsNumFormatSection* s) {
    // For "ss.00" the separator and the zeros are consumed here and leave no tokens; the seconds
    // token writes the fraction itself. Without a "0" the separator is left for compileSection.
    if (r->peek() != decimal) return;
    int32_t zeros = 0;
    while (zeros < 3 && r->charAtOffset(1 + zeros) == '0') ++zeros;
    if (zeros > 0) {
      r->skip(1 + zeros);
      // In a time section the scale is this digit count, not a power of ten to divide by.
      s->scale = zeros;
    }
  }

  // Tries in turn a "$" block, a condition, a colour, an elapsed time and DBNum; anything else
  // fails. The "[" is already consumed, and on success the reader stands after the "]", or after
  // the fraction digits that follow an elapsed time.
  bool compileBracket(xlsNumFormatSection* s, int32_t* errorPosition) {
    int32_t close = r->findChar(']');
    if (close < 0) return fail(errorPosition);
    if (r->matchChar('$')) {
      // The text to show runs up to the first "-", and a hexadecimal locale follows it: "[$€-407]"
      // gives the text "€" and the code 0x407. Either may be missing.
      int32_t start = r->position();
      int32_t end = start;
      while (end < close && r->charAtIndex(end) != '-') ++end;
      uint32_t code = 0;
      int32_t n = end - start;
      if (end < close) {
        r->setPosition(end + 1);
        uint32_t v = 0;
        if (r->readHex(&v)) {
          // A locale ID has at most 8 hex digits.
          if (r->position() - (end + 1) > 8) return fail(errorPosition);
          if (v == 0x50000) v = 0x5000;
          // Above the locale number the code names the digit shapes and
          // calendar ("[$-3000401]" Arabic-Indic digits); digits are drawn
          // Western, so only the locale is kept.
          code = v & 0xFFFF;
        }
      }
      // Taken before the locale token is appended, which would make the section look started.
      bool atStart = s->getLength() == 0;
      token(s, kTokLocale);
      s->appendUnit(static_cast<uint16_t>(n));
      s->appendUnits(r->text(), start, n);
      s->appendUnit(static_cast<uint16_t>(code));
      r->setPosition(close + 1);
      if (atStart) {
        bool dateFollows = false;
        // Looks ahead to the end of the section to tell a date format from a currency one, since
        // nothing after the block is compiled yet.
        for (int32_t k = close + 1; k < r->length() && r->charAtIndex(k) != ';'; ++k) {
          uint16_t u = xlsTextBuffer::upper(r->charAtIndex(k));
          // Era keywords also make a Japanese block a date block.
          if (u == 'M' || u == 'D' || (code == 0x411 && (u == 'G' || u == 'E'))) dateFollows = true;
        }
        if (dateFollows) {
          if (code == 0x5000) s->eraMode = 1;
          if (code == 0x411) japaneseEras = true;
          if (code == 0xAAAA) s->eraMode = 10;
        } else if (n > 0) {
          // A reader of its own, so that the look ahead leaves the compiler's reader and its mark
          // alone.
          xlsNumFormatParser probe;
          probe.init(r->text(), r->position(), r->length());
          if (!probe.matchKeyword("General") && (s->category == 10 || s->category == 1)) s->category = 2;
        }
      } else if (n > 0) {
        // Text in a block further on is a currency symbol, which a date, time, text or General
        // section cannot take.
        if (s->category == 10 || s->category == 1) s->category = 2;
        else if (!takesDigits(s->category) && s->category != 2) return fail(errorPosition);
      }
      return true;
    }
    // "<=" and "<>" stand before "<", and ">=" before ">", because the first match wins. The
    // position is stored as the code conditionHolds reads.
    static const char* const kOps[] = {"<=", ">=", "<>", "<", "=", ">"};
    for (int i = 0; i < 6; ++i) {
      if (r->matchKeyword(kOps[i])) {
        if (s->conditionGiven) return fail(errorPosition);
        s->conditionGiven = true;
        s->op = static_cast<int16_t>(i);
        // A condition without a number compares with 0.
        s->conditionValue = r->readNumber(decimal) ? r->lastNumber() : 0.0;
        r->setPosition(close + 1);
        return true;
      }
    }
    for (int i = 0; i < 9; ++i) {
      int32_t start = r->position();
      if (!r->matchKeyword(kColourNames[i])) continue;
      if (i == 8) {
        if (s->colourGiven) return fail(errorPosition);
        int32_t number = 0;
        if (r->position() < close) {
          // The number runs from 1 to 56 and is stored one less; render adds 8 to it, so
          // "[Color3]" ends up as 10. A bare "[Color]" is stored as 0.
          if (!r->readIntInRange(1, 56) || r->position() != close) return fail(errorPosition);
          number = r->lastInt() - 1;
        }
        s->colourGiven = true;
        s->colour = 8;
        s->colourNumber = number;
        r->setPosition(close + 1);
        return true;
      }
      // The name is followed by something else, so the other names are tried from the same place.
      if (r->position() != close) {
        r->setPosition(start);
        continue;
      }
      if (s->colourGiven) return fail(errorPosition);
      s->colourGiven = true;
      s->colour = static_cast<int16_t>(i);
      r->setPosition(close + 1);
      return true;
    }
    int32_t start = r->position();
    int32_t tt = matchTimeKeyword(s);
    if (tt >= 20 && tt <= 25 && r->position() == close) {
      if (s->category != 4 && s->category != 10 && s->category != 5) return fail(errorPosition);
      // Inside brackets "m" and "mm" are always minutes.
      if (!addTimeToken(s, static_cast<uint16_t>(tt), errorPosition)) return false;
      // 1 counts whole hours, 2 minutes and 3 seconds.
      s->elapsed = static_cast<int16_t>(tt <= 21 ? 1 : tt <= 23 ? 2 : 3);
      r->setPosition(close + 1);
      // addTimeToken looked for fraction digits while the reader still stood before the "]", so
      // "[ss].00" needs this second look after it.
      if (tt == 24 || tt == 25) readSecondFractions(s);
      return true;
    }
    r->setPosition(start);
    // The block leaves no token, and what stands between the keyword and the "]" is skipped.
    if (r->matchKeyword("DBNum")) {
      afterDBNum = true;
      r->setPosition(close + 1);
      return true;
    }
    return fail(errorPosition);
  }
};

// Gives each section the test the code left out, so that chooseSection can take the first one that
// holds. It may add a section and raise the count; the sections array has room for four.
void applyDefaultConditions(xlsNumFormatSection* s, int32_t& count) {
  if (count == 1) {
    if (!s[0].conditionGiven) {
      s[0].op = 6;
    } else {
      // A single section with a condition gets a General one behind it for the numbers it does not
      // take.
      s[1].clearSection();
      s[1].appendUnit(kTokGeneral);
      s[1].appendUnit(kTokEnd);
      s[1].category = 0;
      s[1].op = 6;
      count = 2;
    }
    return;
  }
  // A third section for text takes no part in the split of the numbers, so such a code counts as
  // one of two sections.
  bool twoLike = count == 2 || (count == 3 && s[2].category == 9);
  if (twoLike) {
    if (!s[0].conditionGiven && !s[1].conditionGiven) {
      // Numbers from 0 up go to the first section and negative ones to the second. With "less than
      // 0" as its test the second section shows no minus sign: -5 in "0;(0)" is (5).
      s[0].op = 1;
      s[0].conditionValue = 0;
      s[1].op = 3;
      s[1].conditionValue = 0;
    } else if (!s[0].conditionGiven) {
      // Just the second section has a condition, so the first takes the numbers above 0.
      s[0].op = 5;
      s[0].conditionValue = 0;
    } else if (!s[1].conditionGiven) {
      // An explicit ">=0" leaves exactly the negative numbers, so the second section gets that
      // test and thereby drops the sign. After any other condition it takes all that is left and
      // keeps it.
      if (s[0].op == 1 && s[0].conditionValue == 0.0) {
        s[1].op = 3;
        s[1].conditionValue = 0;
      } else {
        s[1].op = 6;
      }
    } else if (count == 2) {
      // Both sections have conditions, so a General section takes the numbers that meet neither.
      s[2].clearSection();
      s[2].appendUnit(kTokGeneral);
      s[2].appendUnit(kTokEnd);
      s[2].category = 0;
      s[2].op = 6;
      count = 3;
    }
    return;
  }
  // Three number sections: above 0, below 0, and the rest, which is zero when neither of the first
  // two has its own condition.
  if (!s[0].conditionGiven) {
    s[0].op = 5;
    s[0].conditionValue = 0;
  }
  if (!s[1].conditionGiven) {
    s[1].op = 3;
    s[1].conditionValue = 0;
  }
  s[2].op = 6;
  if (count == 4) s[3].op = 6;
}
}  // namespace

xlsNumFormat::xlsNumFormat(uint8_t t, int32_t v) : tag(t), value(v) {}

xlsNumFormat::~xlsNumFormat() { delete unparsed_; }

void xlsNumFormat::clear() {
  for (xlsNumFormatSection& s : sections_) s.clearSection();
  delete unparsed_;
  unparsed_ = nullptr;
}

xlsObj* xlsNumFormat::clone(void* context) const {
  xlsNumFormat* copy = new xlsNumFormat(tag, value);
  copy->copyFrom(this, context);
  return copy;
}

void xlsNumFormat::copyFrom(const xlsObj* source, void*) {
  const xlsNumFormat* o = static_cast<const xlsNumFormat*>(source);
  // Copying a format onto itself would delete the unparsed code and then read it.
  if (o == nullptr || o == this) return;
  tag = o->tag;
  groupedOverride = o->groupedOverride;
  accountingOverride = o->accountingOverride;
  flag = o->flag;
  value = o->value;
  for (int i = 0; i < 4; ++i) sections_[i].copySection(&o->sections_[i]);
  delete unparsed_;
  unparsed_ = o->unparsed_ == nullptr ? nullptr : new KrString(*o->unparsed_);
  lastCode_ = o->lastCode_;
}

// Tells equal from different and nothing more: 1 does not mean "greater", so it cannot serve for
// sorting. The compiled sections are compared, not the code text, so two spellings with the same
// tokens are equal.
int32_t xlsNumFormat::compareTo(const xlsObj* other) const {
  const xlsNumFormat* o = static_cast<const xlsNumFormat*>(other);
  if (o == nullptr || o->tag != tag) return 1;
  if ((unparsed_ == nullptr) != (o->unparsed_ == nullptr)) return 1;
  if (unparsed_ != nullptr) return KrString::compare(*unparsed_, *o->unparsed_) == 0 ? 0 : 1;
  for (int i = 0; i < 4; ++i) {
    if (!sections_[i].sameAs(&o->sections_[i])) return 1;
  }
  return 0;
}

int32_t xlsNumFormat::parse(xlsNumFormatContext* context, const char* code, int32_t* errorPosition, int32_t flags) {
  return parse(context, KrString(code), errorPosition, flags);
}

// Returns 1 when the whole code compiled, else 0 with errorPosition at the place that failed; it
// is -1 after a success. The code is remembered in both cases, and writeCode gives it back.
int32_t xlsNumFormat::parse(xlsNumFormatContext* context, const KrString& code, int32_t* errorPosition,
                            int32_t flags) {
  clear();
  lastCode_ = code;
  if (errorPosition != nullptr) *errorPosition = -1;
  if (code.length() > kMaxCodeLength) {
    if (errorPosition != nullptr) *errorPosition = kMaxCodeLength - 1;
    return 0;
  }
  // Stands in when the caller has no context. Its readers are freed when parse returns.
  xlsNumFormatContext local;
  if (context == nullptr) context = &local;
  xlsNumFormatParser* reader = context->takeReader();
  reader->setText(code);
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  Compiler c{};
  c.format = this;
  c.r = reader;
  c.table = table;
  // Any bit of the second byte of the flags selects the fixed separators.
  c.invariant = (flags & 0xFF00) != 0;
  c.escape = c.invariant ? '\\' : table->escapeChar();
  c.dateSep = c.invariant ? '/' : table->dateSeparator();
  c.timeSep = c.invariant ? ':' : table->timeSeparator();
  c.decimal = c.invariant ? '.' : table->decimalSeparator();
  c.thousands = c.invariant ? ',' : table->thousandsSeparator();
  int32_t count = 0;
  bool ok = true;
  for (;;) {
    // A fourth ";" would open a fifth section.
    if (count == 4) {
      if (errorPosition != nullptr) *errorPosition = reader->position() - 1;
      ok = false;
      break;
    }
    if (!c.compileSection(&sections_[count], errorPosition)) {
      ok = false;
      break;
    }
    ++count;
    if (reader->atEnd()) break;
    if (!reader->matchChar(';')) {
      if (errorPosition != nullptr) *errorPosition = reader->position();
      ok = false;
      break;
    }
    // A section with "@" must be the last, so a ";" after it is an error.
    if (sections_[count - 1].category == 9) {
      if (errorPosition != nullptr) *errorPosition = reader->position() - 1;
      ok = false;
      break;
    }
  }
  // Conditions may stand in the first two sections, not in the later ones.
  if (ok && count >= 3 && (sections_[2].conditionGiven || (count == 4 && sections_[3].conditionGiven))) {
    if (errorPosition != nullptr) *errorPosition = reader->position() - 1;
    ok = false;
  }
  if (ok && count == 4) {
    // The fourth section is for text: one made of literals counts as text, and apart from that
    // just "@" or General may stand there.
    if (sections_[3].category == 10) sections_[3].category = 9;
    if (sections_[3].category != 9 && sections_[3].category != 0) {
      if (errorPosition != nullptr) *errorPosition = reader->position() - 1;
      ok = false;
    }
  }
  // Done before the result is looked at, so the reader goes back to the pool after a failure too.
  context->giveBack(reader);
  if (!ok) return 0;
  applyDefaultConditions(sections_, count);
  for (int i = 0; i < count; ++i) {
    // A section of literals renders as a number format from now on; literalOnly still tells it
    // apart.
    if (sections_[i].category == 10) sections_[i].category = 1;
  }
  delete unparsed_;
  unparsed_ = nullptr;
  return 1;
}

// Keeps a code without compiling it. writeCode returns it as given, while formatValue shows the
// error text in place of a value.
void xlsNumFormat::setUnparsed(const KrString& code) {
  clear();
  unparsed_ = new KrString(code);
  lastCode_ = code;
}

int32_t xlsNumFormat::sectionCount() const {
  // Compiled sections fill the array from the front, and each has a length above 0.
  int32_t n = 0;
  while (n < 4 && sections_[n].getLength() > 0) ++n;
  return n;
}

int32_t xlsNumFormat::getKind() const {
  if (unparsed_ != nullptr) return 0;
  if (groupedOverride) return 2;
  if (accountingOverride) return 3;
  return sections_[0].category;
}

const xlsNumFormatSection* xlsNumFormat::chooseSection(const xlsValue* v) const {
  int32_t n = sectionCount();
  // Numbers take the first section whose condition holds, and the search ends at the text section.
  // No match gives null, and formatValue then writes the value without a format.
  if (v->isNumber() && sections_[0].category != 9) {
    for (int32_t i = 0; i < n; ++i) {
      if (sections_[i].category == 9) break;
      if (sections_[i].conditionHolds(v->getNumber())) return &sections_[i];
    }
    return nullptr;
  }
  // Other values take the text section when there is one.
  for (int32_t i = 0; i < n; ++i) {
    if (sections_[i].category == 9) return &sections_[i];
  }
  // A code of one section made only of literals shows them for any value.
  if (n >= 1 && sections_[0].literalOnly && (n == 1 || sections_[1].category == 0)) return &sections_[0];
  for (int32_t i = 0; i < n; ++i) {
    // Without a text section a closing General section shows the value: in "0.00;General" a text
    // goes to the second section, because the third was not compiled.
    if (sections_[i].category == 0 && (i == 3 || (i + 1 < 4 && sections_[i + 1].category == 10 &&
                                                  sections_[i + 1].getLength() == 0)))
      return &sections_[i];
  }
  return nullptr;
}

int32_t xlsNumFormat::formatValue(xlsNumFormatContext* context, const xlsValue* v, xlsFormattedText* out) {
  if (out == nullptr) return 0;
  out->clear();
  if (unparsed_ != nullptr) {
    out->appendUnits(kFmtError, 0, 5);
    return 1;
  }
  if (v == nullptr) return 0;
  xlsNumFormatContext local;
  if (context == nullptr) context = &local;
  const xlsNumFormatSection* s = chooseSection(v);
  if (s != nullptr) return s->render(context, v, this, out);
  // A date format has no section for this negative number, so the cell is filled with "#" and 0
  // returned. Other values without a section are written as plain text.
  if (v->isNumber() && hasDateOrTime() && v->getNumber() < 0) {
    out->appendRepeated('#', 255);
    return 0;
  }
  v->toText(out, context, true);
  return 1;
}

int32_t xlsNumFormat::formatNumber(xlsNumFormatContext* context, double number, xlsFormattedText* out) {
  xlsValue v;
  v.setNumber(number);
  return formatValue(context, &v, out);
}

void xlsNumFormat::writeCode(xlsNumFormatContext*, xlsTextBuffer* out, int32_t) const {
  // The code is written back as it was given to the last parse (or kept
  // unparsed), which reproduces the stored code exactly.
  if (out == nullptr) return;
  out->appendString(unparsed_ != nullptr ? *unparsed_ : lastCode_);
}

// Changes the value in place to what its section shows. Values that are not numbers, uncompiled
// codes and numbers without a section stay as they are.
void xlsNumFormat::roundAsDisplayed(xlsNumFormatContext* context, xlsValue* v) const {
  if (v == nullptr || !v->isNumber() || unparsed_ != nullptr) return;
  const xlsNumFormatSection* s = chooseSection(v);
  if (s == nullptr) return;
  v->setNumber(s->roundAsDisplayed(context, v->getNumber()));
}

// ---- rendering ----

double xlsNumFormatSection::roundAsDisplayed(xlsNumFormatContext*, double value) const {
  if (value == 0 || !std::isfinite(value)) return value;
  // The place of the first digit: 3 for 1234.5, -2 for 0.012.
  int32_t e = static_cast<int32_t>(std::floor(std::log10(std::fabs(value))));
  int32_t n;
  switch (category) {
    case 0: n = 15 - e; break;
    case 1:
    case 2:
    // The decimals shown, shifted by the scale: "0.0%" has 1 + 2 = 3, so 0.12345 becomes 0.123.
    // "0," has -3, so 1234 becomes 1000.
    case 6: n = partCount[1] - scale; break;
    // Scientific: as many significant digits as the section shows.
    case 8: n = (partCount[0] < 1 ? 1 : partCount[0]) + partCount[1] - 1 - e; break;
    default: return value;
  }
  // Keeps the power of ten within the range of a double: beyond 300 decimals the value stays as it
  // is, and below -300 it rounds to 0.
  if (n > 300) return value;
  if (n < -300) return 0;
  double p = std::pow(10.0, n);
  if (!std::isfinite(p) || p == 0) return value;
  // Rounded on the magnitude, so halves go away from zero for both signs.
  double r = std::floor(std::fabs(value) * p + 0.5) / p;
  return value < 0 ? -r : r;
}

void xlsWritePlainNumber(xlsNumFormatContext* context, double v, bool localSeparator, xlsTextBuffer* out) {
  xlsDigitRecord& d = context->digits;
  if (v == 0 || !std::isfinite(v)) {
    out->appendUnit('0');
    return;
  }
  significantDigits(v, 15, &d);
  if (v < 0) out->appendUnit('-');
  // Written in full up to 21 integer digits: 1E+20 has point 21 and is spelled out, 1E+21 takes
  // the exponent form.
  bool exponent = !(d.point > -19 && d.point <= 21);
  writeDigitsText(d, exponent, localSeparator ? xlsNumberFormatTable::instance()->decimalSeparator() : '.', out);
}

void xlsWriteGeneralNumber(xlsNumFormatContext* context, double v, bool showSign, xlsFormattedText* out) {
  xlsDigitRecord& d = context->digits;
  if (std::isnan(v)) v = 0;
  // An infinite value is shown as the largest double, since it has no digits of its own.
  if (std::isinf(v)) v = v < 0 ? -1.7976931348623157e308 : 1.7976931348623157e308;
  int32_t start = out->getLength();
  if (v == 0) {
    out->appendUnit('0');
  } else {
    // Whole numbers get 11 digits and others 10. 123456789012 has 12 integer digits, so it takes
    // the exponent form 1.2345678901E+11.
    bool whole = std::fabs(v) < 1e15 && v == std::floor(v);
    significantDigits(v, whole ? 11 : 10, &d);
    // A non-zero number never shows as "0": tiny values take the exponent form.
    if (v < 0 && showSign) out->appendUnit('-');
    bool exponent = !(d.point >= -8 && d.point <= 11);
    writeDigitsText(d, exponent, xlsNumberFormatTable::instance()->decimalSeparator(), out);
  }
  if (out != nullptr) {
    out->isGeneralNumber = true;
    // The span starts at the minus sign, if there is one. xlsShortenGeneral and xlsWidenGeneral
    // replace the digits inside it and work from the value, not from the text.
    out->numberStart = start;
    out->numberEnd = out->getLength();
    out->numberValue = v;
    out->numberDigits = 10;
  }
}

void xlsNumFormatSection::shorten(xlsNumFormatContext* context, xlsFormattedText* text, int32_t width) {
  xlsShortenGeneral(context, text, width);
}

// Rewrites the span of a General number to fit `width` characters, the minus sign not counted. It
// tries the positional form first and the exponent form after it. Text without such a span is left
// alone.
void xlsShortenGeneral(xlsNumFormatContext* context, xlsFormattedText* text, int32_t width) {
  if (text == nullptr || !text->isGeneralNumber || width <= 0) return;
  int32_t start = text->numberStart, end = text->numberEnd;
  if (start < 0 || end > text->getLength() || start > end) return;
  double v = text->numberValue;
  int32_t signLen = (end > start && text->charAt(start) == '-') ? 1 : 0;
  if (end - start - signLen <= width || v == 0) return;
  double a = std::fabs(v);
  xlsDigitRecord& d = context->digits;
  uint16_t decimal = xlsNumberFormatTable::instance()->decimalSeparator();
  // The candidate text is built in a small local buffer of units.
  uint16_t buf[64];
  int32_t n = 0;
  auto put = [&](uint16_t u) {
    if (n < 64) buf[n++] = u;
  };
  // Writes the magnitude at `sig` digits into the buffer and returns its length. Zeros at the end
  // go when they stand after the decimal separator, but integer digits are kept.
  auto positional = [&](int32_t sig) -> int32_t {
    significantDigits(a, sig, &d);
    n = 0;
    int32_t c = d.count;
    while (c > 1 && d.digits[c - 1] == '0' && c > d.point) --c;
    if (d.point <= 0) {
      put('0');
      put(decimal);
      for (int32_t i = 0; i < -d.point; ++i) put('0');
      for (int32_t i = 0; i < c; ++i) put(static_cast<uint8_t>(d.digits[i]));
    } else {
      for (int32_t i = 0; i < d.point; ++i) put(i < c ? static_cast<uint8_t>(d.digits[i]) : '0');
      if (c > d.point) {
        put(decimal);
        for (int32_t i = d.point; i < c; ++i) put(static_cast<uint8_t>(d.digits[i]));
      }
    }
    return n;
  };
  // This first pass just finds the exponent of the value.
  significantDigits(a, 15, &d);
  int32_t e = d.point - 1;
  bool done = false;
  // The integer digits fit. 1234.5678 in 6 characters has e = 3 and gets 5 digits, 1234.6. For
  // 0.012345 the leading "0.0" costs room too, so 3 digits remain: 0.0123.
  if (e >= -4 && e <= width - 2) {
    // Positional: as many digits as the column holds, at most the ten of General.
    int32_t sig = e >= 0 ? (e + 1 >= width - 1 ? e + 1 : width - 1) : width - 1 + e;
    // At most the ten digits of General, but never fewer than the integer
    // digits: a whole number is not shown with its last digits zeroed.
    if (sig > 10 && e < width - 2) sig = std::max(10, std::min(e + 1, 15));
    // With one free place or none, a separator would have no decimal after it, so just the integer
    // digits are shown: 123.456 in 4 characters is 123.
    if (e == width - 2 || e == width - 1) sig = e + 1;
    if (sig >= 1) {
      positional(sig);
      // Rounding can add a digit, so the length is checked after writing.
      if (n <= width) done = true;
    }
  } else if (e < -4 && e >= -9) {
    // Small numbers stay positional while all their digits fit.
    positional(10);
    if (n <= width) done = true;
  }
  // The integer digits fill the width exactly: 12345.6 in 5 characters is 12346.
  if (!done && e == width - 1) {
    positional(e + 1);
    if (n <= width) done = true;
  }
  if (!done) {
    int32_t expDigits = std::abs(e) >= 100 ? 3 : 2;
    // What is left after "E", the sign and the exponent digits. From 3 places on, one of them goes
    // to the separator: 123456789 in 7 characters has 3, so 2 digits, 1.2E+08. At least one digit
    // is written, so a very small width can still be exceeded.
    int32_t mantissa = width - 2 - expDigits;
    int32_t sig = mantissa >= 3 ? mantissa - 1 : 1;
    significantDigits(a, sig, &d);
    int32_t ex = d.point - 1;
    n = 0;
    int32_t c = d.count;
    while (c > 1 && d.digits[c - 1] == '0') --c;
    put(static_cast<uint8_t>(d.digits[0]));
    if (c > 1) {
      put(decimal);
      for (int32_t i = 1; i < c; ++i) put(static_cast<uint8_t>(d.digits[i]));
    }
    put('E');
    put(ex < 0 ? '-' : '+');
    char eb[8];
    int en = std::snprintf(eb, sizeof eb, "%02d", ex < 0 ? -ex : ex);
    for (int i = 0; i < en; ++i) put(static_cast<uint8_t>(eb[i]));
  }
  // Replace the digits of the span (the sign stays).
  int32_t digitsStart = start + signLen;
  int32_t oldLen = end - digitsStart;
  text->deleteRange(digitsStart, oldLen);
  text->insertUnits(buf, 0, digitsStart, n);
  // The span stays correct, and numberValue was not rounded, so the text can be shortened again
  // without adding up rounding errors.
  text->numberEnd = digitsStart + n;
}

// The opposite of shortening: writes a long whole number in full when the column has room, and
// returns true just when it changed the text. 123456789012 needs a width of 12.
bool xlsWidenGeneral(xlsNumFormatContext* context, xlsFormattedText* text, int32_t width) {
  if (text == nullptr || !text->isGeneralNumber) return false;
  const int32_t start = text->numberStart, end = text->numberEnd;
  if (start < 0 || end > text->getLength() || start > end) return false;
  const double a = std::fabs(text->numberValue);
  // Whole numbers of 12 to 15 digits: General writes them in exponent form.
  if (!(a >= 1e11 && a < 1e15) || a != std::floor(a)) return false;
  const int32_t signLen = (end > start && text->charAt(start) == '-') ? 1 : 0;
  xlsDigitRecord& d = context->digits;
  // 15 digits hold each of these numbers exactly.
  significantDigits(a, 15, &d);
  if (d.point > width || d.point > 15) return false;
  uint16_t buf[16];
  for (int32_t i = 0; i < d.point; ++i)
    buf[i] = i < d.count ? static_cast<uint8_t>(d.digits[i]) : static_cast<uint16_t>('0');
  const int32_t digitsStart = start + signLen;
  text->deleteRange(digitsStart, end - digitsStart);
  text->insertUnits(buf, 0, digitsStart, d.point);
  text->numberEnd = digitsStart + d.point;
  return true;
}

namespace {
// The digits a part hands out during rendering.
struct PartDigits {
  // The largest double has 309 integer digits, so whole parts fit; setPart cuts anything beyond
  // 399.
  char digits[400];
  int32_t count = 0;
  int32_t next = 0;
  // Placeholders of the part still to come, the current one included.
  int32_t placeholdersLeft = 0;
  int32_t emitTotal = 0;  // digits and "0" pads the integer part writes in all
  int32_t emitted = 0;
  // Digits fill the placeholders from the left, as decimals do; otherwise they line up at the
  // right end.
  bool align = false;
  bool group = false;
  bool blank = false;  // the part is left blank (vanished numerator)
  int32_t remaining() const { return count - next; }
};

// Also resets emitTotal, so the integer part needs its total worked out after this call, not
// before.
void setPart(PartDigits* p, const char* digits, int32_t n, int32_t placeholders, bool align, bool group) {
  if (n > 399) n = 399;
  if (n > 0) std::memcpy(p->digits, digits, static_cast<size_t>(n));
  p->count = n;
  p->next = 0;
  p->placeholdersLeft = placeholders;
  p->align = align;
  p->group = group;
  p->blank = false;
  p->emitted = 0;
  p->emitTotal = 0;
}

void setPartNumber(PartDigits* p, int64_t v, int32_t placeholders, bool align, bool group, bool emptyForZero) {
  char buf[32];
  int n = 0;
  // No digits at all for a zero that is to stay hidden: "#" then writes nothing and "0" still
  // pads.
  if (!(v == 0 && emptyForZero)) n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  setPart(p, buf, n, placeholders, align, group);
}

struct RenderState {
  const xlsNumFormatSection* s;
  xlsFormattedText* out;
  PartDigits parts[3];
  bool fractionBarBlank = false;
  int32_t hideSeparator = 0;  // 0 shown, 1 blanks, 2 left out
  int32_t hideFraction = 0;
};

void writePartDigit(RenderState& st, PartDigits& p, int32_t partIndex) {
  st.out->appendUnit(static_cast<uint8_t>(p.digits[p.next++]));
  ++p.emitted;
  if (partIndex == 0 && p.group) {
    // Grouping counts the digits still to come: with seven in all, six follow the first, so
    // 1234567 gets its separator after the 1.
    int32_t toCome = p.emitTotal - p.emitted;
    if (toCome > 0 && toCome % 3 == 0) st.out->appendUnit(xlsNumberFormatTable::instance()->thousandsSeparator());
  }
}

void renderPlaceholder(RenderState& st, uint16_t kind, int32_t partIndex) {
  PartDigits& p = st.parts[partIndex];
  xlsFormattedText* out = st.out;
  // A blank part keeps its width: each placeholder leaves a mark as wide as a digit.
  if (p.blank) {
    out->addSkipMark(out->getLength(), '0');
    if (p.placeholdersLeft > 0) --p.placeholdersLeft;
    return;
  }
  // With the digits used up, "0" still writes a zero and "?" a blank, while "#" writes nothing.
  if (p.align) {
    // Left to right: digits first, padding after.
    if (p.remaining() > 0) {
      writePartDigit(st, p, partIndex);
    } else if (kind == kTokZero) {
      out->appendUnit('0');
    } else if (kind == kTokQuestion) {
      out->addSkipMark(out->getLength(), '0');
    }
    if (p.placeholdersLeft > 0) --p.placeholdersLeft;
    // The last placeholder of a part takes any digits left over.
    if (p.placeholdersLeft == 0) {
      while (p.remaining() > 0) writePartDigit(st, p, partIndex);
    }
    return;
  }
  while (p.remaining() > p.placeholdersLeft) writePartDigit(st, p, partIndex);
  // Right-aligned digits wait until as many are left as placeholders: 5 in "000" writes two zeros
  // and then the 5. When there are too many digits, the loop above has put the surplus out at the
  // first placeholder: 1234 in "00" writes 1, 2 and 3 there.
  if (p.remaining() == p.placeholdersLeft && p.remaining() > 0) {
    writePartDigit(st, p, partIndex);
  } else if (kind == kTokZero) {
    out->appendUnit('0');
    // Padding counts as written, so "0,000" shows 5 as 0,005 with the separator in place.
    ++p.emitted;
    if (partIndex == 0 && p.group) {
      int32_t toCome = p.emitTotal - p.emitted;
      if (toCome > 0 && toCome % 3 == 0) out->appendUnit(xlsNumberFormatTable::instance()->thousandsSeparator());
    }
  } else if (kind == kTokQuestion) {
    out->addSkipMark(out->getLength(), '0');
    ++p.emitted;
    if (partIndex == 0 && p.group) {
      // A separator among blank digits is blank too.
      int32_t toCome = p.emitTotal - p.emitted;
      if (toCome > 0 && toCome % 3 == 0) out->addSkipMark(out->getLength(), ',');
    }
  }
  if (p.placeholdersLeft > 0) --p.placeholdersLeft;
}

// How many characters the integer part writes: its digits, or the run of
// "0" placeholders from the first "0" on when that is longer.
int32_t integerEmitTotal(const xlsNumFormatSection* s, int32_t digitCount) {
  int32_t idx = 0, firstZeroFromRight = 0;
  int32_t total = s->partCount[0];
  // Steps over operands with its own counts, which must match those of tokenTail.
  for (int32_t k = 0; k + 1 < s->getLength();) {
    uint16_t t = s->charAt(k);
    if (t == kTokEnd) break;
    if (t >= kTokZero && t <= kTokQuestion) {
      if (s->charAt(k + 1) == 0) {
        // The places from the first "0" or "?" to the end of the integer part: 1 for "#,##0" and 4
        // for "0,000".
        if ((t == kTokZero || t == kTokQuestion) && firstZeroFromRight == 0) firstZeroFromRight = total - idx;
        ++idx;
      }
      k += 2;
      continue;
    }
    if (t == kTokExponent || t == kTokFill || t == kTokSkip || t == kTokLiteral || t == kTokHour2 || t == kTokHour2 + 1) {
      k += 2;
      continue;
    }
    if (t == kTokQuoted || t == kTokAmPm || t == kTokAP || t == kTokDesignator) {
      k += 2 + s->charAt(k + 1);
      continue;
    }
    if (t == kTokLocale) {
      k += 3 + s->charAt(k + 1);
      continue;
    }
    ++k;
  }
  return digitCount > firstZeroFromRight ? digitCount : firstZeroFromRight;
}
}  // namespace

// Writes the value into `out` and returns 1, or 0 when it filled the text with "#" or stopped at
// the year of a system long date. It also sets fields of `format`, so rendering changes the format
// object.
int32_t xlsNumFormatSection::render(xlsNumFormatContext* context, const xlsValue* value, xlsNumFormat* format,
                                    xlsFormattedText* out) const {
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  if (colourGiven) {
    out->colourGiven = true;
    // The eight named colours come from the table above; a numbered one is passed on as its stored
    // number plus 8.
    out->colour = colour < 8 ? kColourValues[colour] : static_cast<uint32_t>(colourNumber + 8);
  }
  bool isNumber = value->isNumber();
  double v = value->getNumber();
  // The section for numbers below 0 shows the magnitude; its own text, such as brackets, marks the
  // sign.
  bool signedSection = op == 3 && conditionValue == 0;
  RenderState st;
  st.s = this;
  st.out = out;
  xlsDateTime& cal = context->calendar;
  int64_t totalMs = 0;
  bool hasDesignator = false;
  uint16_t localeCode = 0;
  // A first pass, because an AM/PM further on changes how an earlier hour is shown. The first
  // locale code that is not 0 counts.
  for (int32_t k = 0; k < getLength();) {
    uint16_t t = charAt(k);
    if (t == kTokAmPm || t == kTokAP || t == kTokDesignator) hasDesignator = true;
    if (t == kTokLocale && localeCode == 0) localeCode = charAt(k + 2 + charAt(k + 1));
    if (t == kTokEnd) break;
    k += 1 + tokenTail(this, k);
  }
  // The Korean designators of the host locale's system-time and Korean forms.
  static const uint16_t kMorning[2] = {0xC624, 0xC804};
  static const uint16_t kAfternoon[2] = {0xC624, 0xD6C4};
  bool koreanAtStart = table->hostLocaleCode() == 1 && localeCode == 0xF400;
  bool koreanDesignator = table->hostLocaleCode() == 1 && localeCode == 0x412;
  bool sideRecord = localeCode == 0xF400 || localeCode == 0xF800;
  if (sideRecord) {
    format->systemTime = localeCode == 0xF400;
    format->systemLongDate = localeCode == 0xF800;
  }
  if (isNumber && (category == 4 || category == 5)) {
    if (elapsed != 0 && v < 0) {
      // An elapsed time below zero shows its magnitude after a minus sign.
      xlsValue magnitude;
      magnitude.setNumber(-v);
      out->appendUnit('-');
      // The magnitude is above 0, so this calls itself just once.
      return render(context, &magnitude, format, out);
    }
    cal.date1904 = context->date1904;
    // In a time section the scale is the number of second decimals.
    int32_t precision = category == 5 ? scale : 0;
    // A section with neither date nor time tokens still gets its date fields filled.
    bool wantDate = hasDate || !hasTime;
    bool wantTime = hasTime;
    if (!cal.serialToDateTime(v, wantDate, wantTime || elapsed != 0, precision)) {
      if (elapsed == 0 || v < 0 || !std::isfinite(v) || v > 1e12) {
        // Serials the calendar cannot show fill the cell with "#"; just elapsed times go on.
        out->clear();
        out->appendRepeated('#', 255);
        return 0;
      }
      // Elapsed times may run past the calendar.
      cal.serial = v;
    }
    int32_t divisor = precision == 1 ? 100 : precision == 2 ? 10 : precision == 3 ? 1 : 1000;
    // Rounded to the same unit as serialToDateTime, so elapsed totals agree with the calendar
    // fields. 1.5 in "[h]" is 129,600,000 ms, which is 36 hours.
    double ms = std::floor(v * 86400000.0 / divisor + 0.5) * divisor;
    totalMs = static_cast<int64_t>(ms);
    if (!cal.isValidSerial(v)) {
      // Past the calendar the time fields are taken from the milliseconds. hour12 is not set here,
      // so the hour token works it out itself.
      int64_t rest = totalMs % 86400000;
      cal.hour = static_cast<int16_t>(rest / 3600000);
      cal.minute = static_cast<int16_t>((rest / 60000) % 60);
      cal.second = static_cast<int16_t>((rest / 1000) % 60);
      cal.fraction = static_cast<int16_t>((rest % 1000) / divisor);
    }
  } else if (isNumber && category != 0 && category != 9) {
    double x = v;
    if (scale != 0 && category != 7 && category != 8) x = x / std::pow(10.0, scale);
    xlsDigitRecord& d = context->digits;
    bool nonZero = false;
    if (category == 8) {
      int32_t intCount = partCount[0] < 1 ? 1 : partCount[0];
      bool engineering = false;
      for (int32_t k = 0; k + 1 < getLength(); k += 1) {
        uint16_t tk = charAt(k);
        // With several integer placeholders and a "#" or "?" among them, the exponent moves in
        // steps of their number: "##0.0E+0" uses multiples of three, "000.0E+0" does not.
        if ((tk == kTokHash || tk == kTokQuestion) && charAt(k + 1) == 0) engineering = partCount[0] > 1;
        if (tk == kTokExponent) break;
      }
      int32_t sig = intCount + partCount[1];
      if (sig < 1) sig = 1;
      if (x == 0) {
        setPart(&st.parts[0], "0", 1, partCount[0], false, partGroup[0]);
        setPart(&st.parts[1], "", 0, partCount[1], true, false);
        setPartNumber(&st.parts[2], 0, partCount[2], false, false, false);
      } else {
        // Taken at 15 digits first, because the exponent decides how many digits are to be shown.
        significantDigits(x, 15, &d);
        int32_t e = d.point - 1;
        int32_t intDigits = intCount;
        int32_t shown = e;
        if (engineering) {
          // Rounds the exponent down to a multiple, also below zero. For 0.12345 in "##0.0E+0" e
          // is -1, so the exponent shown is -3 with 3 integer digits: 123.5E-3.
          shown = (e >= 0 ? e / intCount : -((-e + intCount - 1) / intCount)) * intCount;
          intDigits = e - shown + 1;
          sig = intDigits + partCount[1];
        } else {
          shown = e - intCount + 1;
        }
        significantDigits(x, sig, &d);
        // 999 at two digits becomes 1.0E+3: the first digit moved up one place, so the exponent
        // has to follow. In the stepped form the number of integer digits may change too, and the
        // digits are taken again.
        if (d.point - 1 != e) {
          // Rounding carried into a new digit.
          e = d.point - 1;
          if (engineering) {
            shown = (e >= 0 ? e / intCount : -((-e + intCount - 1) / intCount)) * intCount;
            intDigits = e - shown + 1;
            significantDigits(x, intDigits + partCount[1], &d);
          } else {
            shown = e - intCount + 1;
          }
        }
        int32_t n = d.count;
        int32_t fracN = n - intDigits;
        while (fracN > 0 && d.digits[intDigits + fracN - 1] == '0') --fracN;
        setPart(&st.parts[0], d.digits, intDigits, partCount[0], false, partGroup[0]);
        setPart(&st.parts[1], d.digits + intDigits, fracN < 0 ? 0 : fracN, partCount[1], true, false);
        st.parts[2].emitTotal = 0;
        setPartNumber(&st.parts[2], shown < 0 ? -shown : shown, partCount[2], false, false, false);
        // The exponent sign is taken from the part-2 value's own sign.
        st.parts[2].blank = false;
        // Kept in the digit record until the exponent token writes the sign; the digits in part 2
        // are the magnitude.
        d.negative = shown < 0;
        nonZero = true;
      }
      st.parts[0].emitTotal = integerEmitTotal(this, st.parts[0].count);
    } else if (category == 7) {
      double ax = std::fabs(x);
      bool intPlaceholders = partCount[0] > 0;
      // Too large to have a fraction: the whole part is shown, and the bar and both fraction parts
      // become blanks.
      if (ax > 1e15) {
        fixedDigits(ax, 0, &d);
        int32_t n = d.count;
        for (int32_t i = n; i < d.point && i < 399; ++i) d.digits[i] = '0';
        setPart(&st.parts[0], d.digits, d.point > 0 ? d.point : 0, partCount[0], false, partGroup[0]);
        setPart(&st.parts[1], "", 0, partCount[1], true, false);
        setPart(&st.parts[2], "", 0, partCount[2], partAlign[2], false);
        st.parts[1].blank = st.parts[2].blank = true;
        st.fractionBarBlank = true;
        nonZero = true;
      } else {
        double D = fixedDenominator != 0 ? fixedDenominator : std::pow(10.0, partCount[2]);
        // A value just under a whole number counts as that number: with one denominator digit the
        // tolerance is 0.25 / 9, so 2.98 is 3 with no rest.
        double whole = std::floor(ax + (D > 1 ? 0.25 / (D - 1) : 0));
        double rest = ax - whole;
        if (rest < 0) rest = 0;
        // Without placeholders for a whole part, the fraction carries the full value.
        double base = intPlaceholders ? rest : ax;
        if (!intPlaceholders) whole = 0;
        double num = 0, den = 1;
        if (fixedDenominator != 0) {
          den = fixedDenominator;
          // A fixed denominator is not reduced: 0.4 in "?/16" is 6/16.
          num = std::floor(0.5 + base * den);
        } else if (base != 0) {
          // Continued fractions: convergents h/k until the denominator bound.
          double h0 = 1, h1 = std::floor(base), k0 = 0, k1 = 1;
          double x2 = base - std::floor(base);
          int guard = 0;
          // Stops when the rest is down to rounding noise, and after 64 steps at the latest.
          while (x2 >= 1e-14 && guard++ < 64) {
            double rcp = 1.0 / x2;
            double a = std::floor(rcp);
            double h2 = a * h1 + h0, k2 = a * k1 + k0;
            // The convergent whose denominator reaches the bound is dropped:
            // the one before it is what shows.
            if (k2 >= D) break;
            h0 = h1, h1 = h2, k0 = k1, k1 = k2;
            x2 = rcp - a;
          }
          den = k1;
          num = std::floor(0.5 + base * den);
        }
        if (num == 0) den = 1;
        // The fraction rounded up to 1: 2.98 with 16 as the denominator gives 16/16, so it shows
        // as 3.
        if (intPlaceholders && num != 0 && num == den) {
          whole += 1;
          num = 0;
        }
        // What shows: the fraction when its numerator is not 0 (or a "0"
        // placeholder asks for it, or there is no whole part); the whole
        // part when it is not 0, when the fraction is hidden, or when a "0"
        // placeholder asks for it. A hidden region becomes blanks when one of
        // its placeholders is "?", else it is left out.
        bool fractionShown = num != 0 || !intPlaceholders || (fractionPads & 1) != 0;
        bool wholeShown = whole != 0 || !fractionShown || (fractionPads & 4) != 0 || (num == 0 && (fractionPads & 16) != 0);
        nonZero = whole != 0 || num != 0;
        setPartNumber(&st.parts[0], static_cast<int64_t>(whole), partCount[0], false, partGroup[0], !wholeShown);
        setPartNumber(&st.parts[1], static_cast<int64_t>(num), partCount[1], false, false, false);
        setPartNumber(&st.parts[2], static_cast<int64_t>(den), partCount[2], partAlign[2], false, false);
        if (!fractionShown) {
          // 3 in "# ?/?" hides its fraction; the "?" in it makes the region blank, so the space,
          // numerator, bar and denominator leave four blanks.
          st.hideFraction = (fractionPads & (2 | 16)) != 0 ? 1 : 2;
        } else if (!wholeShown && intPlaceholders) {
          st.hideSeparator = (fractionPads & 8) != 0 ? 1 : 2;
        }
        // Has to follow setPartNumber, which resets the total.
        st.parts[0].emitTotal = integerEmitTotal(this, st.parts[0].count);
      }
    } else {
      fixedDigits(x, partCount[1], &d);
      nonZero = d.count > 0;
      char intBuf[400];
      int32_t intN = 0;
      // The record holds at most 15 digits, so zeros fill the integer part up to the point.
      for (int32_t i = 0; i < d.point && intN < 399; ++i) intBuf[intN++] = i < d.count ? d.digits[i] : '0';
      char fracBuf[400];
      int32_t fracN = 0;
      // Zeros between the point and the first digit: 0.001 with three decimals has the digit 1 and
      // point -2, which gives "001".
      for (int32_t i = d.point < 0 ? d.point : 0; i < 0 && fracN < partCount[1]; ++i) fracBuf[fracN++] = '0';
      for (int32_t i = d.point > 0 ? d.point : 0; i < d.count && fracN < 399; ++i) fracBuf[fracN++] = d.digits[i];
      while (fracN > 0 && fracBuf[fracN - 1] == '0') --fracN;
      setPart(&st.parts[0], intBuf, intN, partCount[0], false, partGroup[0]);
      // Zeros at the end were cut off, so that "#" leaves them out; a "0" placeholder writes them
      // again.
      setPart(&st.parts[1], fracBuf, fracN, partCount[1], true, false);
      st.parts[0].emitTotal = integerEmitTotal(this, intN);
    }
    // The sign comes before any token, so -5 in "$0" is -$5. A number that rounds to zero gets
    // none.
    if (v < 0 && nonZero && !signedSection) out->appendUnit('-');
  }
  // In this form the designator stands in front of everything, and its own token later writes
  // nothing.
  if (koreanAtStart && isNumber && hasDesignator) {
    out->appendUnits(cal.hour < 12 ? kMorning : kAfternoon, 0, 2);
    out->appendUnit(' ');
  }
  if (sideRecord && isNumber) {
    format->sideYear = cal.year, format->sideMonth = cal.month, format->sideDay = cal.day;
    format->sideHour = cal.hour, format->sideMinute = cal.minute;
    format->sideSeconds = cal.second + cal.fraction / 1000.0;
    format->sideFractionDigits = category == 5 ? scale : 0;
  }
  // Tokens.
  int32_t k = 0;
  int32_t n = getLength();
  const xlsTextBuffer* designatorKeyword = nullptr;
  (void)designatorKeyword;
  while (k < n) {
    if (st.hideSeparator != 0 || st.hideFraction != 0) {
      int32_t mode = 0;
      // The units between the whole part and the numerator go when either side is hidden; those
      // from the numerator to the end of the denominator go with the fraction.
      if (k >= fracIntEnd && k < fracNumStart) mode = st.hideFraction != 0 ? st.hideFraction : st.hideSeparator;
      if (k >= fracNumStart && k < fracDenEnd) mode = st.hideFraction;
      if (mode != 0 && charAt(k) != kTokEnd) {
        if (mode == 1) {
          for (int32_t w = tokenWidth(this, k); w > 0; --w) out->addSkipMark(out->getLength(), '0');
        }
        k += 1 + tokenTail(this, k);
        continue;
      }
    }
    // k now points at the operands, and each case has to step over exactly those that belong to
    // its token.
    uint16_t t = charAt(k++);
    switch (t) {
      case kTokGeneral:
      case kTokText:
        // Both tokens write a number as General, which also records its span for refitting.
        if (isNumber) {
          xlsWriteGeneralNumber(context, v, !signedSection, out);
        } else {
          value->toText(out, context, true);
        }
        break;
      case kTokZero:
      case kTokHash:
      case kTokQuestion: {
        int32_t part = charAt(k++);
        if (part > 2) part = 2;
        // Digit placeholders write nothing for a value that is not a number.
        if (!isNumber) break;
        if (part == 2 && category == 8) {
          renderPlaceholder(st, t, 2);
        } else {
          renderPlaceholder(st, t, part);
        }
        break;
      }
      case kTokDecimal:
        if (isNumber) {
          // Integer digits without a placeholder of their own come out here: 12.5 in ".00" is
          // 12.50.
          PartDigits& p0 = st.parts[0];
          while (p0.remaining() > 0) writePartDigit(st, p0, 0);
        }
        out->appendUnit(table->decimalSeparator());
        break;
      case kTokCurrency: out->appendAscii(table->currencySymbol()); break;
      case kTokExponent: {
        uint16_t flags = charAt(k++);
        PartDigits& p0 = st.parts[0];
        while (p0.remaining() > 0) writePartDigit(st, p0, 0);
        out->appendUnit((flags & 1) ? 'e' : 'E');
        // The stored sign is ignored for zero, because the zero case does not set it and it may be
        // left from an earlier number.
        if (context->digits.negative && category == 8 && isNumber && v != 0) out->appendUnit('-');
        else if (flags & 2) out->appendUnit('+');
        break;
      }
      case kTokPercent: out->appendUnit('%'); break;
      case kTokFraction:
        if (st.fractionBarBlank) {
          out->addSkipMark(out->getLength(), '/');
        } else {
          out->appendUnit('/');
        }
        break;
      // Just the first letter of the month name.
      case 9: out->appendUnit(static_cast<uint8_t>(table->fullMonthName(cal.month)[0])); break;
      case 10: out->appendAscii(table->fullMonthName(cal.month)); break;
      case 11: out->appendAscii(table->shortMonthName(cal.month)); break;
      case 12: appendNumber(out, cal.month, 2); break;
      case 13: appendNumber(out, cal.month, 1); break;
      // Weekdays count from 1 and the names from 0.
      case 14: out->appendAscii(table->fullWeekdayName(cal.weekday - 1)); break;
      case 15: out->appendAscii(table->shortWeekdayName(cal.weekday - 1)); break;
      case 16: appendNumber(out, cal.day, 2); break;
      case 17: appendNumber(out, cal.day, 1); break;
      case kTokYear4:
        if (eraMode != 0) table->eraYear(out, cal.year, 4, eraMode, cal.month, cal.day);
        else appendNumber(out, cal.year, 4);
        // The system long date leaves its parts in the side record for the host.
        if (localeCode == 0xF800) return 0;
        break;
      case kTokYear2:
        // An era year comes first, then the text's wish for four digits, else the last two digits:
        // 2024 is 24.
        if (eraMode != 0) table->eraYear(out, cal.year, 2, eraMode, cal.month, cal.day);
        else if (out->fourDigitYears) appendNumber(out, cal.year, 4);
        else appendNumber(out, cal.year % 100, 2);
        if (localeCode == 0xF800) return 0;
        break;
      case kTokHour2:
      case kTokHour2 + 1: {
        uint16_t twelve = charAt(k++);
        int64_t h = (hasDesignator || twelve == 1) ? cal.hour12 : cal.hour;
        // Worked out from the hour again, since hour12 is not set for times past the calendar.
        if (hasDesignator || twelve == 1) h = cal.hour == 0 ? 12 : (cal.hour > 12 ? cal.hour - 12 : cal.hour);
        // The total replaces the hour of the day: 1.5 days show 36.
        if (elapsed == 1) h = totalMs / 3600000;
        appendNumber(out, h, t == kTokHour2 ? 2 : 1);
        break;
      }
      case 22:
      case 23: {
        // 0.0625 of a day in "[mm]:ss" is 90 whole minutes, shown as 90:00.
        int64_t m = elapsed == 2 ? totalMs / 60000 : cal.minute;
        appendNumber(out, m, t == 22 ? 2 : 1);
        break;
      }
      case 24:
      case 25: {
        int64_t sec = elapsed == 3 ? totalMs / 1000 : cal.second;
        appendNumber(out, sec, t == 24 ? 2 : 1);
        if (category == 5 && scale > 0) {
          out->appendUnit(table->decimalSeparator());
          // totalMs was already rounded to the shown unit, so this division cuts nothing off: 340
          // ms with two decimals is 34.
          int64_t frac = totalMs % 1000;
          int32_t digitsWanted = scale;
          int64_t shown = frac / (scale == 1 ? 100 : scale == 2 ? 10 : 1);
          appendNumber(out, shown, digitsWanted);
        }
        break;
      }
      case kTokAmPm:
      case kTokAP:
      case kTokDesignator: {
        int32_t len = charAt(k++);
        if (koreanAtStart) {
          k += len;
          break;
        }
        if (koreanDesignator) {
          out->appendUnits(cal.hour < 12 ? kMorning : kAfternoon, 0, 2);
          k += len;
          break;
        }
        int32_t slash = -1;
        for (int32_t i = 0; i < len; ++i) {
          if (charAt(k + i) == '/') {
            slash = i;
            break;
          }
        }
        // Before noon the text in front of the slash is shown, from noon on the text after it.
        // Without a slash nothing is written.
        if (slash >= 0) {
          if (cal.hour < 12) {
            for (int32_t i = 0; i < slash; ++i) out->appendUnit(charAt(k + i));
          } else {
            for (int32_t i = slash + 1; i < len; ++i) out->appendUnit(charAt(k + i));
          }
        }
        k += len;
        break;
      }
      case kTokLiteral: out->appendUnit(charAt(k++)); break;
      case kTokQuoted: {
        int32_t len = charAt(k++);
        for (int32_t i = 0; i < len && k + i < n; ++i) out->appendUnit(charAt(k + i));
        k += len;
        break;
      }
      case kTokFill:
        // Just the character and its place are recorded; the repeated characters are not written
        // here.
        out->fillChar = charAt(k++);
        out->fillPosition = out->getLength();
        break;
      // Leaves a blank as wide as the given character; the character itself is not written.
      case kTokSkip: out->addSkipMark(out->getLength(), charAt(k++)); break;
      case kTokDateSep: out->appendUnit(table->dateSeparator()); break;
      case kTokTimeSep: out->appendUnit(table->timeSeparator()); break;
      case kTokLocale: {
        int32_t len = charAt(k++);
        // Shows the text of the block, such as a currency symbol; the locale code after it is not
        // shown.
        for (int32_t i = 0; i < len && k + i < n; ++i) out->appendUnit(charAt(k + i));
        k += len;
        uint16_t code = charAt(k++);
        if (code == 0xF800) format->systemLongDate = true;
        if (code == 0xF400) format->systemTime = true;
        break;
      }
      // The end token, and any unit that is no known token, finishes the text.
      case kTokEnd:
      default: return 1;
    }
  }
  return 1;
}
