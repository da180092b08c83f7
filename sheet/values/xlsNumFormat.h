// Number formats: a format code ("#,##0.00_);[Red](#,##0.00)",
// "yyyy-mm-dd h:mm AM/PM") compiled into up to four sections of 16-bit
// tokens, the choice of the section for a value, and the rendering of a
// value through a section into display text (xlsFormattedText).
//
// Rendering allocates nothing per value: the context keeps the digit and
// calendar records and a small pool of readers, the output buffer is reused
// and the token stream is read in place.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/values/xlsNumFormatParser.h"
#include "sheet/values/xlsTextBuffer.h"

class xlsValue;
class xlsNumFormat;

// Token codes of a compiled section.
enum xlsNumToken : uint16_t {
  kTokGeneral = 0,
  kTokZero = 1,
  kTokHash = 2,
  kTokQuestion = 3,
  kTokDecimal = 4,
  kTokCurrency = 5,
  kTokExponent = 6,
  kTokPercent = 7,
  kTokFraction = 8,
  kTokMonthLetter = 9,  // 9..19 dates: mmmmm mmmm mmm mm m dddd ddd dd d yyyy yy
  kTokYear4 = 18,
  kTokYear2 = 19,
  kTokHour2 = 20,  // 20..25 times: hh h mm m ss s
  kTokSecond1 = 25,
  kTokAmPm = 26,
  kTokAP = 27,
  kTokDesignator = 28,
  kTokLiteral = 29,
  kTokQuoted = 30,
  kTokText = 31,
  kTokFill = 32,
  kTokSkip = 33,
  kTokDateSep = 34,
  kTokTimeSep = 35,
  kTokLocale = 36,
  kTokEnd = 37,
};

// The display text of a value plus what the painter needs beside it.
class xlsFormattedText : public xlsTextBuffer {
 public:
  static constexpr int32_t kMaxSkipMarks = 256;

  xlsFormattedText();
  ~xlsFormattedText() override;
  void clear() override;

  bool fourDigitYears = false;
  bool colourGiven = false;
  uint32_t colour = 0;  // palette index, or 0x02BBGGRR for a named colour
  uint16_t fillChar = 0;
  int32_t fillPosition = -1;
  // The General number: its span, value and digit count.
  bool isGeneralNumber = false;
  int32_t numberStart = 0;
  int32_t numberEnd = 0;
  double numberValue = 0;
  int32_t numberDigits = 10;

  void addSkipMark(int32_t position, uint16_t unit);
  int32_t skipMarkCount() const { return skipCount_; }
  int32_t skipMarkPosition(int32_t i) const { return skipPositions_[i]; }
  uint16_t skipMarkChar(int32_t i) const { return skipChars_[i]; }
  // The text as a plain string: a space at each skip mark, the fill left out.
  void toDisplayText(xlsTextBuffer* out) const;

 private:
  int32_t* skipPositions_ = nullptr;
  uint16_t* skipChars_ = nullptr;
  int32_t skipCount_ = 0;
};

// The digit record of the digit generator.
struct xlsDigitRecord {
  char digits[400];
  int32_t count = 0;  // digits in use
  int32_t point = 0;  // decimal point position: number of integer digits (may be <= 0)
  bool negative = false;
};

// Work context of formatting: records reused by every rendering and the
// pool of readers lent to compile, write and render operations.
class xlsNumFormatContext : public xlsObj {
 public:
  static constexpr int32_t kPoolSize = 4;
  xlsNumFormatContext();
  ~xlsNumFormatContext() override;

  xlsNumFormatParser* takeReader();
  void giveBack(xlsNumFormatParser* reader);

  bool date1904 = false;
  // The country codes a file gives (its own and the system's when it was
  // saved); 0 when it gives none.
  int16_t countryDefault = 0;
  int16_t countryWinIni = 0;
  xlsDigitRecord digits;
  xlsDateTime calendar;
  // Scratch value for conversions (xlsValue::asNumber).
  xlsValue* scratchValue();

 private:
  xlsNumFormatParser* pool_[kPoolSize] = {};
  int32_t free_ = 0;
  xlsValue* scratch_ = nullptr;
};

class xlsNumFormatSection : public xlsTextBuffer {
 public:
  xlsNumFormatSection() { clearSection(); }
  void clearSection();
  void clear() override { clearSection(); }
  void copySection(const xlsNumFormatSection* other);
  bool sameAs(const xlsNumFormatSection* other) const;

  // Renders the value through this section; 1 when the text is complete.
  int32_t render(xlsNumFormatContext* context, const xlsValue* value, xlsNumFormat* format,
                 xlsFormattedText* out) const;
  double roundAsDisplayed(xlsNumFormatContext* context, double value) const;
  bool conditionHolds(double v) const;
  // Shortens the General number of a rendered text to a column of width
  // characters (see xlsShortenGeneral).
  static void shorten(xlsNumFormatContext* context, xlsFormattedText* text, int32_t width);

  int16_t category = 10;
  int16_t elapsed = 0;
  int16_t op = 7;
  double conditionValue = 0;
  bool fillGiven = false, colourGiven = false, hasDate = false, hasTime = false, conditionGiven = false;
  int16_t colour = 9;
  int32_t colourNumber = 0;
  int32_t scale = 0;  // power of ten; fraction-of-second digits in a Time section
  int32_t fixedDenominator = 0;
  int32_t partCount[3] = {0, 0, 0};
  bool partAlign[3] = {false, false, false};
  bool partGroup[3] = {false, false, false};
  int32_t eraMode = 0;
  bool literalOnly = false;  // compiled from literals only
  // Fractions: bit 0 the numerator has a "0", bit 1 the numerator or the
  // denominator has a "?", bit 2 the whole part has a "0", bit 3 the whole
  // part or the numerator has a "?", bit 4 the whole part has a "?"; and the token offsets after the last
  // whole-part placeholder, of the first numerator placeholder and after the
  // last denominator placeholder.
  int32_t fractionPads = 0;
  int32_t fracIntEnd = 0, fracNumStart = 0, fracDenEnd = 0;
};

class xlsNumFormat : public xlsObj {
 public:
  // Longest code accepted; longer codes fail to compile at this position.
  static constexpr int32_t kMaxCodeLength = 4096;

  explicit xlsNumFormat(uint8_t tag = 0, int32_t value = 0);
  ~xlsNumFormat() override;

  void clear() override;
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other) const override;

  // Compiles a code; 1, or 0 with the offending position minus one. Flags
  // with any bit of 0xFF00 read the code in invariant form.
  int32_t parse(xlsNumFormatContext* context, const KrString& code, int32_t* errorPosition, int32_t flags);
  int32_t parse(xlsNumFormatContext* context, const char* code, int32_t* errorPosition, int32_t flags);
  // Keeps a code that failed to compile: every value then renders "#FMT!".
  void setUnparsed(const KrString& code);
  int32_t formatValue(xlsNumFormatContext* context, const xlsValue* value, xlsFormattedText* out);
  int32_t formatNumber(xlsNumFormatContext* context, double number, xlsFormattedText* out);
  void writeCode(xlsNumFormatContext* context, xlsTextBuffer* out, int32_t flags) const;
  void roundAsDisplayed(xlsNumFormatContext* context, xlsValue* value) const;
  int32_t getKind() const;
  bool hasDate() const { return unparsed_ == nullptr && sections_[0].hasDate; }
  bool hasTime() const { return unparsed_ == nullptr && sections_[0].hasTime; }
  bool hasDateOrTime() const { return hasDate() || hasTime(); }
  bool isUnparsed() const { return unparsed_ != nullptr; }
  const xlsNumFormatSection* section(int32_t i) const { return (i >= 0 && i < 4) ? &sections_[i] : nullptr; }
  const KrString& lastCode() const { return lastCode_; }

  uint8_t tag = 0;
  uint8_t groupedOverride = 0;     // category query answers 2
  uint8_t accountingOverride = 0;  // category query answers 3; no quoted-currency recognition
  uint8_t flag = 0;
  int32_t value = 0;
  // Side record of the system date and time forms.
  bool systemTime = false, systemLongDate = false;
  int32_t sideHour = 0, sideMinute = 0, sideYear = 0, sideMonth = 0, sideDay = 0, sideFractionDigits = 0;
  double sideSeconds = 0;

 private:
  const xlsNumFormatSection* chooseSection(const xlsValue* value) const;
  int32_t sectionCount() const;

  xlsNumFormatSection sections_[4];
  KrString* unparsed_ = nullptr;
  KrString lastCode_;
};

// The General form of a number: 11 significant digits for whole numbers and
// 10 otherwise, positional while -8 <= p <= 11. Writes the span into out.
void xlsWriteGeneralNumber(xlsNumFormatContext* context, double v, bool showSign, xlsFormattedText* out);
// Shortens a General number in the text to at most width characters (the
// sign not counted): fewer significant digits, then exponent form with a
// sign and at least two exponent digits. Other texts are left as they are.
void xlsShortenGeneral(xlsNumFormatContext* context, xlsFormattedText* text, int32_t width);
// Writes a General whole number of 12 to 15 digits, which General puts in
// exponent form, with all its digits when they fit width characters (the
// sign not counted): a column wide enough shows the whole integer. True
// when it wrote them.
bool xlsWidenGeneral(xlsNumFormatContext* context, xlsFormattedText* text, int32_t width);
// The plain number text of the value classes: 15 significant digits.
void xlsWritePlainNumber(xlsNumFormatContext* context, double v, bool localSeparator, xlsTextBuffer* out);
