// xlsNumFormatParser: a cursor over a UTF-16 text with the reading
// operations the number-format compiler and renderer need (and that other
// scanners of the sheet model share). Reads past the end answer 0 (or -1 for
// find) and never move the position beyond the length; every read that fails
// restores the position it started from.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class xlsTextBuffer;

// Holds 0 <= position_ <= length_ between calls; methods that index units_ directly rely on it.
class xlsNumFormatParser : public xlsObj {
 public:
  xlsNumFormatParser() = default;
  ~xlsNumFormatParser() override;

  void clear() override;
  void init(const xlsTextBuffer* buffer);
  void init(const uint16_t* units, int32_t position, int32_t length);
  void init(const KrString& text, int32_t position, int32_t length);
  void setText(const KrString& text);
  void setAscii(const char* text);
  void copyFrom(const xlsObj* source, void* context) override;

  // The units are not zero-terminated, so use them with length(). The pointer is null until a
  // non-empty text is loaded, and loading a longer text can replace the buffer.
  const uint16_t* text() const { return units_; }
  int32_t length() const { return length_; }
  int32_t position() const { return position_; }
  void setPosition(int32_t p) { position_ = p < 0 ? 0 : (p > length_ ? length_ : p); }
  int32_t mark() const { return mark_; }
  // The last values survive a failed read and a new text, so fetch them only after the matching
  // read has answered true.
  int32_t lastInt() const { return lastInt_; }
  int16_t lastInt16() const { return lastInt16_; }
  double lastNumber() const { return lastNumber_; }

  // The 0 given at the end looks like a zero unit in the text; atEnd() tells them apart.
  uint16_t next() { return position_ < length_ ? units_[position_++] : 0; }
  uint16_t peek() const { return position_ < length_ ? units_[position_] : 0; }
  uint16_t charAtOffset(int32_t offset) const {
    // Adds in 64 bits so that a large offset cannot overflow before the range check.
    int64_t i = static_cast<int64_t>(position_) + offset;
    return (i < 0 || i >= length_) ? 0 : units_[i];
  }
  uint16_t charAtIndex(int32_t i) const { return (i < 0 || i >= length_) ? 0 : units_[i]; }
  void skip() { setPosition(position_ + 1); }
  // A negative n moves back; either way the cursor stops at the ends of the text.
  void skip(int32_t n) { setPosition(position_ + n); }
  void back() { setPosition(position_ - 1); }
  void reset() { position_ = 0; }
  // Returns to the start of the last keyword matched, or to 0 if none has matched since the text
  // was loaded.
  void backToMark() { setPosition(mark_); }
  bool atEnd() const { return position_ >= length_; }
  int32_t remaining() const { return length_ - position_; }

  bool matchChar(uint16_t c);
  // Without the atEnd test, asking for unit 0 would succeed at the end, where peek() also gives 0.
  bool isChar(uint16_t c) const { return peek() == c && !atEnd(); }
  int32_t findChar(uint16_t c) const;
  bool matchKeyword(const char* keyword);
  bool matchKeyword(const KrString& keyword);
  bool matchKeyword(const xlsTextBuffer* keyword);
  bool matchWord(const char* keyword);
  bool matchWordAtEnd(const char* keyword);
  bool matchWordAtOffset(const char* keyword, int32_t offset);
  bool equalRest(const xlsNumFormatParser* other) const;
  bool skipDigits();
  void skipSpaces();
  void skipWhiteSpace();
  bool readInt();
  bool readInt16();
  bool readIntInRange(int32_t min, int32_t max);
  bool readHex(uint32_t* out);
  bool readHexInRange(uint32_t min, uint32_t max, uint32_t* out);
  bool readNumber(uint16_t decimalSeparator);
  KrString take(int32_t n);
  KrString takeRest();
  KrString slice(int32_t start, int32_t count) const;
  KrString restAsString() const;

  static bool isDigit(uint16_t u) { return u >= '0' && u <= '9'; }
  static bool isLetter(uint16_t u);
  static bool isWordUnit(uint16_t u) { return isDigit(u) || isLetter(u) || u == '_'; }
  // Leaves out the control ranges 0 to 31 and 127 to 159.
  static bool isVisible(uint16_t u) { return u > 0xFF || (u >= 32 && u <= 126) || (u >= 160 && u <= 255); }

 private:
  bool matchUnitsIgnoringCase(const uint16_t* kw, int32_t n);
  void ensureCapacity(int32_t n);

  // Owned by this object and freed in the destructor; only the first length_ units have meaning.
  uint16_t* units_ = nullptr;
  // Units allocated, which may exceed length_ after a shorter text is loaded.
  int32_t capacity_ = 0;
  int32_t mark_ = 0;
  int32_t lastInt_ = 0;
  int16_t lastInt16_ = 0;
  double lastNumber_ = 0;
  int32_t length_ = 0;
  int32_t position_ = 0;
};
