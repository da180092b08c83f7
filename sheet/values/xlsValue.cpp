/*
 * Holds one typed scalar and does its conversions, comparisons and text parsing. The type code
 * decides which field counts: text reads the owned buffer, and number, boolean and error read the
 * number field. The number and boolean setters free the buffer, while the text setters reuse it.
 * Text becomes a number through toNumber(), which runs parseText() on a separate value and stores
 * the result. Ordering goes through key() and its compare(); the criteria class below replaces
 * only the comparison, matching text as a wildcard pattern.
 */
#include "sheet/values/xlsValue.h"

#include <cmath>
#include <cstdlib>

#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/values/xlsNumberFormatTable.h"
#include "sheet/values/xlsSheetUtilities.h"

xlsValue::~xlsValue() {
  delete text_;
  delete sourceText_;
}

// The pointer must go back to null, because ensureText() and the destructor both go by it.
void xlsValue::dropText() {
  delete text_;
  text_ = nullptr;
}

void xlsValue::ensureText() {
  if (text_ == nullptr) text_ = new xlsTextBuffer();
}

// The size counts only when no buffer exists yet; an existing buffer is kept and left to grow by
// itself.
void xlsValue::ensureText(int32_t units) {
  if (text_ == nullptr) text_ = xlsTextBuffer::withCapacity(units);
}

// The source text and the two carried bytes survive a clear.
void xlsValue::clear() {
  dropText();
  number_ = 0;
  type_ = kEmpty;
  changed_ = 1;
}

// The caller owns the copy, which is a plain xlsValue even when the source is of a derived class.
xlsObj* xlsValue::clone(void*) const {
  xlsValue* copy = new xlsValue();
  copy->copyValue(this);
  return copy;
}

int32_t xlsValue::compareTo(const xlsObj* other) const {
  return compareValues(static_cast<const xlsValue*>(other), false, true);
}

void xlsValue::setString(const KrString& text) {
  ensureText(text.isNull() ? 0 : text.length());
  text_->assign(text);
  type_ = kText;
  changed_ = 1;
}

void xlsValue::setBool(bool b) {
  dropText();
  type_ = kBoolean;
  number_ = b ? 1.0 : 0.0;
  changed_ = 1;
}

void xlsValue::setNumber(double d) {
  dropText();
  type_ = kNumber;
  number_ = d;
  changed_ = 1;
}

// A range that does not fit leaves an empty value, not a shortened text: with 5 units, from 3 and
// length 2 is taken (3 + 2 <= 5), length 3 is not. The own buffer is cleared before the range is
// checked, so the source must be a different buffer.
void xlsValue::setTextRange(const xlsTextBuffer* text, int32_t from, int32_t length) {
  ensureText();
  text_->clear();
  if (text != nullptr && from >= 0 && length > 0 && from + length <= text->getLength())
    text_->appendUnits(text->units(), from, length);
  type_ = text_->getLength() > 0 ? kText : kEmpty;
  changed_ = 1;
}

void xlsValue::setBytes(const char* bytes, int32_t offset, int32_t count) {
  ensureText(count > 0 ? count : 0);
  text_->setBytes(bytes, offset, count);
  type_ = kText;
  changed_ = 1;
}

void xlsValue::setChar(uint16_t unit) {
  ensureText();
  text_->setUnit(unit);
  type_ = kText;
  changed_ = 1;
}

void xlsValue::setText(const xlsTextBuffer* text) {
  ensureText();
  text_->assign(text);
  type_ = kText;
  changed_ = 1;
}

// The string is a separate copy owned by the value. Setters and clear() leave it alone; it lives
// until releaseSourceText() or the destructor.
void xlsValue::setSourceText(const KrString& text) {
  if (sourceText_ == nullptr) sourceText_ = new KrString();
  *sourceText_ = text;
}

void xlsValue::releaseSourceText() {
  delete sourceText_;
  sourceText_ = nullptr;
}

// Copying from null or from itself changes nothing. A source without source text leaves this
// value's own source text in place.
void xlsValue::copyValue(const xlsValue* o) {
  if (o == nullptr || o == this) return;
  if (o->sourceText_ != nullptr) setSourceText(*o->sourceText_);
  type_ = o->type_;
  if (type_ == kText) {
    ensureText();
    text_->assign(o->text_);
    changed_ = 1;
  } else {
    number_ = o->number_;
    // Type 5 lies outside the Type enum and keeps the buffer it finds. For the other non-text
    // types a leftover buffer is dropped, and only that raises the changed mark here.
    if (type_ != 5 && text_ != nullptr) {
      dropText();
      changed_ = 1;
    }
  }
  carried1_ = o->carried1_;
  carried2_ = o->carried2_;
}

namespace {
// Reduces the collation result to -1, 0 or 1, whatever its size.
int32_t compareTexts(const xlsTextBuffer* a, const xlsTextBuffer* b, bool caseless) {
  int32_t r = xlsCollate(a, b, caseless ? 1 : 0);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int32_t sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
}  // namespace

int32_t xlsValue::compareValues(const xlsValue* o, bool emptyLast, bool caseless) const {
  if (o == nullptr) return 1;
  return key().compare(o->key(), emptyLast, caseless);
}

// The text is borrowed, so a key is good only until the value changes its text or is destroyed.
// Number and text share storage, and the type tells which one may be read.
xlsValueKey xlsValue::key() const {
  xlsValueKey k;
  k.type = type_;
  if (type_ == kText) {
    k.text = text_;
  } else {
    k.number = number_;
  }
  return k;
}

// An empty operand counts as 0 against a number and as "" against a text, unless emptyLast puts it
// behind everything. Other mixed pairs order by type code: number 5 against text "a" gives -1,
// since 1 < 2.
int32_t xlsValueKey::compare(const xlsValueKey& o, bool emptyLast, bool caseless) const {
  using V = xlsValue;
  const int16_t t = type, u = o.type;
  if (t == V::kNumber) {
    if (u == V::kNumber) return CompareNumbers(number, o.number);
    if (u == V::kEmpty) return emptyLast ? -1 : CompareNumbers(number, 0);
  }
  if (u == V::kNumber && t == V::kEmpty) return emptyLast ? 1 : CompareNumbers(0, o.number);
  if (t == V::kText) {
    if (u == V::kText) return text == nullptr ? 0 : compareTexts(text, o.text, caseless);
    if (u == V::kEmpty) return emptyLast ? -1 : ((text != nullptr && text->getLength() > 0) ? 1 : 0);
  }
  if (u == V::kText && t == V::kEmpty) return emptyLast ? 1 : ((o.text != nullptr && o.text->getLength() > 0) ? -1 : 0);
  if ((t == V::kBoolean && u == V::kBoolean) || (t == V::kError && u == V::kError)) return sign(number, o.number);
  // Reached with an empty operand when the other is boolean, error or also empty; without the
  // flag, type code 0 would sort the empty one first.
  if (emptyLast) {
    if (t == V::kEmpty) return u == V::kEmpty ? 0 : 1;
    if (u == V::kEmpty) return -1;
  }
  return t < u ? -1 : (t > u ? 1 : 0);
}

// Text is true only when it spells TRUE in any case, so "1" as text gives false. The upper-casing
// works on a copy to leave the value's own text as it is.
bool xlsValue::toBool() const {
  switch (type_) {
    case kNumber:
    case kBoolean: return number_ != 0;
    case kText: {
      xlsTextBuffer upper;
      upper.assign(text_);
      upper.toUpper();
      return upper.equalsAscii("TRUE");
    }
    default: return false;
  }
}

// Converts a copy held in the context's scratch value, so this value keeps its type and text. The
// scratch content is overwritten by each such call; a failed conversion yields 0.
double xlsValue::asNumber(xlsNumFormatContext* context) const {
  if (type_ == kNumber) return number_;
  xlsNumFormatContext local;
  if (context == nullptr) context = &local;
  xlsValue* scratch = context->scratchValue();
  scratch->copyValue(this);
  return scratch->toNumber(context) ? scratch->number_ : 0;
}

// Failure changes the value too: text that does not parse becomes the kValue error, while an
// existing error keeps its code.
bool xlsValue::toNumber(xlsNumFormatContext* context) {
  switch (type_) {
    case kNumber: return true;
    case kBoolean: setNumber(number_); return true;
    case kEmpty: setNumber(0); return true;
    case kText: {
      xlsTextBuffer copy(text_ == nullptr ? xlsTextBuffer() : *text_);
      int32_t kind = 0;
      xlsValue parsed;
      // The type check matters because parseText() also accepts booleans and error literals: the
      // text "TRUE" parses, yet ends as kValue here.
      if (parsed.parseText(&copy, context, false, &kind) && parsed.type_ == kNumber) {
        setNumber(parsed.number_);
        return true;
      }
      setError(kValue);
      return false;
    }
    case kError: return false;
    default: setError(kValue); return false;
  }
}

// Appends without clearing, so a caller can build up a longer text; convertToText() is the variant
// that starts afresh. An empty value adds nothing.
void xlsValue::toText(xlsTextBuffer* out, xlsNumFormatContext* context, bool localSeparator) const {
  if (out == nullptr) return;
  switch (type_) {
    case kNumber: {
      xlsNumFormatContext local;
      xlsWritePlainNumber(context != nullptr ? context : &local, number_, localSeparator, out);
      break;
    }
    case kText: out->append(text_); break;
    case kBoolean: out->appendBool(number_ != 0); break;
    case kError: out->appendAscii(xlsNumberFormatTable::errorText(static_cast<int32_t>(number_))); break;
    default: break;
  }
}

void xlsValue::convertToText(xlsTextBuffer* out, xlsNumFormatContext* context) const {
  if (out == nullptr) return;
  out->clear();
  toText(out, context, true);
}

// When owned comes back false the result is the value's live buffer: it must not be deleted, and
// writing to it changes the value. When true, the caller deletes it.
xlsTextBuffer* xlsValue::textOf(xlsNumFormatContext* context, bool* owned) const {
  if (type_ == kText && text_ != nullptr) {
    if (owned != nullptr) *owned = false;
    return text_;
  }
  xlsTextBuffer* out = new xlsTextBuffer();
  convertToText(out, context);
  if (owned != nullptr) *owned = true;
  return out;
}

// This class has no number format of its own, so the plain text is written unless a derived class
// supplies one.
void xlsValue::formatValue(xlsFormattedText* out, xlsNumFormatContext* context) const {
  const xlsNumFormat* f = getNumFormat();
  if (f != nullptr) {
    const_cast<xlsNumFormat*>(f)->formatValue(context, this, out);
  } else {
    convertToText(out, context);
  }
}

// Works on the digits at the end or, failing that, the last digit run: "Q7" becomes "Q8", "a9b"
// becomes "a10b". Leading zeros stay, as in "A007" to "A008". Without a digit it returns false and
// changes nothing.
bool xlsValue::incrementTrailingNumber() {
  if (type_ != kText || text_ == nullptr) return false;
  int32_t end = text_->getLength();
  int32_t i = end;
  while (i > 0 && xlsNumFormatParser::isDigit(text_->charAt(i - 1))) --i;
  if (i == end) {
    // The last run of digits anywhere in the text.
    int32_t j = end;
    while (j > 0 && !xlsNumFormatParser::isDigit(text_->charAt(j - 1))) --j;
    if (j == 0) return false;
    end = j;
    i = j;
    while (i > 0 && xlsNumFormatParser::isDigit(text_->charAt(i - 1))) --i;
  }
  // Add one to the digit run in place, carrying.
  int32_t k = end - 1;
  for (; k >= i; --k) {
    uint16_t u = text_->charAt(k);
    if (u == '9') {
      text_->setCharAt(k, '0');
    } else {
      text_->setCharAt(k, static_cast<uint16_t>(u + 1));
      break;
    }
  }
  // Only a run made up of nines carries past its start: "a99" is "a00" by now and the inserted 1
  // makes it "a100".
  if (k < i) text_->insertUnit('1', i);
  changed_ = 1;
  return true;
}

bool xlsValue::parseErrorText(const xlsTextBuffer* text) {
  if (text == nullptr) return false;
  for (int32_t code = 1; code <= 8; ++code) {
    if (text->equalsAscii(xlsNumberFormatTable::errorText(code))) {
      setError(code);
      return true;
    }
  }
  return false;
}

// Unlisted codes, 0x2A among them, become 7 (kNA).
int32_t xlsValue::errorFromFileCode(int32_t fileCode) {
  switch (fileCode) {
    case 0x00: return 1;
    case 0x07: return 2;
    case 0x0F: return 3;
    case 0x17: return 4;
    case 0x1D: return 5;
    case 0x24: return 6;
    default: return 7;
  }
}

// Codes outside 1 to 6 all map to 0x2A, so kFormula (8) written and read back returns as 7.
int32_t xlsValue::fileCodeFromError(int32_t code) {
  static const int32_t kCodes[7] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
  return (code >= 1 && code <= 6) ? kCodes[code - 1] : 0x2A;
}

// Tries plain number, boolean or error literal, fraction, then date, and the first form that fits
// wins. The value is set only on success. The reader is borrowed from the context and returned at
// the end, so no path may return in between.
bool xlsValue::parseText(const xlsTextBuffer* text, xlsNumFormatContext* context, bool allowSimpleFraction,
                         int32_t* kind) {
  if (kind != nullptr) *kind = 0;
  if (text == nullptr) return false;
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  xlsNumFormatContext local;
  if (context == nullptr) context = &local;
  xlsNumFormatParser* r = context->takeReader();
  r->init(text);
  bool ok = false;
  int32_t k = 0;
  // Plain numbers with an optional currency mark, sign, percent or parentheses.
  {
    int32_t mark = 0;  // 1 backslash or won sign, 22 dollar
    bool negative = false, paren = false, signSeen = false;
    // At most one sign is taken, before the mark, after it or behind the number; "(" counts as a
    // minus that still needs its ")". With "," and "." as separators, "($1,234.50)" gives -1234.5
    // with kind 22.
    auto takeSign = [&]() {
      if (signSeen) return;
      if (r->matchChar('+')) signSeen = true;
      else if (r->matchChar('-')) signSeen = negative = true;
      else if (r->matchChar('(')) signSeen = negative = paren = true;
    };
    takeSign();
    if (r->matchChar('\\') || r->matchChar(0x20A9)) mark = 1;
    else if (r->matchChar('$')) mark = 22;
    takeSign();
    char buf[400];
    int32_t n = 0, digits = 0;
    bool decimalSeen = false, exponent = false, bad = false;
    while (!r->atEnd() && n < 390) {
      uint16_t u = r->peek();
      if (xlsNumFormatParser::isDigit(u)) {
        buf[n++] = static_cast<char>(u);
        ++digits;
        r->skip();
      } else if (u == table->thousandsSeparator() && digits > 0 && !decimalSeen &&
                 xlsNumFormatParser::isDigit(r->charAtOffset(1)) && xlsNumFormatParser::isDigit(r->charAtOffset(2)) &&
                 xlsNumFormatParser::isDigit(r->charAtOffset(3)) && !xlsNumFormatParser::isDigit(r->charAtOffset(4))) {
        // A separator is skipped only after a digit, before the decimal part, and with exactly
        // three digits following: "1,234" passes, "1,23" and "1,2345" stop here.
        r->skip();
      } else if (u == table->decimalSeparator() && !decimalSeen) {
        decimalSeen = true;
        // Stored as a point whatever separator the table uses, since the buffer goes to strtod.
        buf[n++] = '.';
        r->skip();
      } else {
        break;
      }
    }
    if (digits > 0 && (r->peek() == 'E' || r->peek() == 'e')) {
      int32_t save = r->position();
      r->skip();
      char eb[16];
      int32_t en = 0;
      if (r->peek() == '+' || r->peek() == '-') eb[en++] = static_cast<char>(r->next());
      int32_t ed = 0;
      while (xlsNumFormatParser::isDigit(r->peek()) && en < 12) eb[en++] = static_cast<char>(r->next()), ++ed;
      if (ed == 0) {
        // An E without digits is no exponent; stepping back leaves it unread, so the end check
        // below rejects the number.
        r->setPosition(save);
      } else if (mark != 0) {
        bad = true;
      } else {
        exponent = true;
        buf[n++] = 'e';
        for (int32_t i = 0; i < en; ++i) buf[n++] = eb[i];
      }
    }
    buf[n] = 0;
    if (digits > 0 && !bad) {
      double v = std::strtod(buf, nullptr);
      int32_t kk = exponent ? 7 : mark;
      bool percent = false;
      if (r->matchChar('%')) {
        if (mark != 0) bad = true;
        percent = true;
        v /= 100;
        // "12.5%" gives 0.125 with kind 21, "12%" gives 0.12 with kind 5.
        kk = decimalSeen ? 21 : 5;
      } else if (mark == 0 && r->matchChar('$')) {
        kk = 1;
      }
      if (!signSeen) takeSign();
      if (paren && !r->matchChar(')')) bad = true;
      // The whole text must be used up; any remainder sends it on to the later forms.
      if (!bad && r->atEnd()) {
        // Kind 1 turns into 2 when decimals were given; a leading dollar keeps 22 either way.
        if (kk == 1 && decimalSeen && !percent) kk = 2;
        if (negative) v = -v;
        setNumber(v);
        k = kk;
        ok = true;
      }
    }
  }
  if (!ok) {
    xlsTextBuffer upper;
    upper.assign(text);
    upper.toUpper();
    if (upper.equalsAscii("TRUE") || upper.equalsAscii("FALSE")) {
      setBool(upper.equalsAscii("TRUE"));
      ok = true;
    } else if (text->charAt(0) == '#') {
      for (int32_t code = 1; code <= 7 && !ok; ++code) {
        if (text->equalsAscii(xlsNumberFormatTable::errorText(code))) {
          setError(code);
          ok = true;
        }
      }
    }
  }
  if (!ok) {
    // Fractions: "i n/d" (kind 6) or, when asked for, "n/d".
    r->reset();
    bool negative = r->matchChar('-');
    if (r->readInt() && r->lastInt() >= 0) {
      int32_t i = r->lastInt();
      if (r->matchChar(' ')) {
        if (r->readInt() && r->lastInt() >= 0) {
          // Saved now because the next readInt() replaces lastInt().
          int32_t num = r->lastInt();
          if (r->matchChar('/') && r->readInt() && r->lastInt() > 0 && r->atEnd()) {
            // The sign covers the whole sum: "-1 3/4" is -(1 + 0.75) = -1.75. The test for a
            // denominator above 0 rules out division by zero.
            double v = i + static_cast<double>(num) / r->lastInt();
            setNumber(negative ? -v : v);
            k = 6;
            ok = true;
          }
        }
      } else if (allowSimpleFraction && r->matchChar('/') && r->readInt() && r->lastInt() > 0 && r->atEnd()) {
        double v = static_cast<double>(i) / r->lastInt();
        setNumber(negative ? -v : v);
        ok = true;
      }
    }
  }
  if (!ok) {
    r->reset();
    xlsDateTime rec;
    // The date system must be set before the serial is computed from the date.
    rec.date1904 = context->date1904;
    int32_t dk = 0;
    if (rec.parseDateTime(r, &dk) && rec.dateTimeToSerial()) {
      setNumber(rec.serial);
      k = dk;
      ok = true;
    }
  }
  context->giveBack(r);
  if (ok && kind != nullptr) *kind = k;
  return ok;
}

// Returns 0 for a match, otherwise the order of pattern against text at the first difference. Case
// is ignored for a to z, and a null buffer counts as empty.
int32_t xlsCriteriaValue::wildcardCompare(const xlsTextBuffer* P, int32_t p, const xlsTextBuffer* T, int32_t t,
                                          int depth) {
  int32_t pn = P == nullptr ? 0 : P->getLength(), tn = T == nullptr ? 0 : T->getLength();
  // Each "*" that is not last costs one level of recursion; past 64 levels the pattern counts as
  // not matching.
  if (depth > 64) return 1;
  while (p < pn) {
    uint16_t pc = xlsTextBuffer::upper(P->charAt(p));
    if (pc == '*') {
      if (p + 1 == pn) return 0;
      uint16_t nextUnit = xlsTextBuffer::upper(P->charAt(p + 1));
      // Tries each place where the unit after "*" could start. For "a*c" on "abcbc", the c at
      // index 2 leaves text over and fails, and the one at index 4 matches.
      for (int32_t s = t; s < tn; ++s) {
        if (nextUnit == '?' || xlsTextBuffer::upper(T->charAt(s)) == nextUnit) {
          if (wildcardCompare(P, p + 1, T, s, depth + 1) == 0) return 0;
        }
      }
      return 1;
    }
    if (t >= tn) return 1;
    uint16_t tc = xlsTextBuffer::upper(T->charAt(t));
    if (pc != '?' && pc != tc) {
      // High byte first, then low byte, gives the same order as comparing the whole units.
      if ((pc >> 8) != (tc >> 8)) return (pc >> 8) > (tc >> 8) ? 1 : -1;
      return (pc & 0xFF) > (tc & 0xFF) ? 1 : -1;
    }
    ++p;
    ++t;
  }
  // The pattern is used up, so leftover text means it is the shorter side and sorts first.
  return t == tn ? 0 : -1;
}

// This value is the pattern and the other one the plain text, so swapping the operands can change
// the result. Apart from text pairs, the order follows that of xlsValueKey::compare() without
// emptyLast.
int32_t xlsCriteriaValue::compareTo(const xlsObj* other) const {
  const xlsValue* o = static_cast<const xlsValue*>(other);
  if (o == nullptr) return 1;
  int16_t t = getType(), u = o->getType();
  if (t == kNumber) {
    if (u == kNumber) return CompareNumbers(number_, o->getNumber());
    if (u == kEmpty) return CompareNumbers(number_, 0);
  }
  if (u == kNumber && t == kEmpty) return CompareNumbers(0, o->getNumber());
  if (t == kText) {
    if (u == kText) return wildcardCompare(text_, 0, o->getText(), 0, 0);
    if (u == kEmpty) return (text_ != nullptr && text_->getLength() > 0) ? 1 : 0;
  }
  if (u == kText && t == kEmpty) return (o->getText() != nullptr && o->getText()->getLength() > 0) ? -1 : 0;
  if ((t == kBoolean && u == kBoolean) || (t == kError && u == kError))
    return number_ < o->getNumber() ? -1 : (number_ > o->getNumber() ? 1 : 0);
  return t < u ? -1 : (t > u ? 1 : 0);
}
