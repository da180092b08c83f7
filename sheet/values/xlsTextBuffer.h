// xlsTextBuffer: the growable UTF-16 text of the sheet model. Cell texts,
// formula texts, number-format output and parser buffers are built in it.
// Units beyond the length are not part of the text; no terminator is kept.
// Case is changed or ignored only for units whose high byte is 0.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class xlsNumFormatParser;

class xlsTextBuffer : public xlsObj {
 public:
  xlsTextBuffer();
  explicit xlsTextBuffer(int32_t sizeHint);
  explicit xlsTextBuffer(KrChar unit);
  xlsTextBuffer(const char* bytes, int32_t n);
  xlsTextBuffer(const char* bytes, int32_t offset, int32_t n);
  explicit xlsTextBuffer(const KrString& text);
  explicit xlsTextBuffer(const xlsTextBuffer& other);
  xlsTextBuffer(const uint16_t* units, int32_t first, int32_t n);
  ~xlsTextBuffer() override;

  void clear() override { length_ = 0; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t compareTo(const xlsObj* other) const override;
  bool isEmpty() const override { return length_ == 0; }

  // Reading.
  int32_t getLength() const { return length_; }
  int32_t capacity() const { return capacity_; }
  uint16_t charAt(int32_t i) const { return (i < 0 || i >= length_) ? 0 : units_[i]; }
  const uint16_t* units() const { return units_; }
  int8_t lastAsciiChar() const;
  KrString toString() const;
  KrString* newString() const;
  void copyUnitsTo(uint16_t* array) const;

  // Comparison and search.
  bool equals(const xlsTextBuffer* other) const;
  bool equals(const KrString& text) const;
  bool equalsAscii(const char* text) const;
  bool equalsIgnoreCase(const xlsTextBuffer* other) const;
  int32_t indexOf(const xlsTextBuffer* other, int32_t from) const;
  int32_t indexOf(uint16_t unit, int32_t from) const;

  // Changing.
  void appendUnit(uint16_t unit);
  void appendByte(uint8_t b) { appendUnit(b); }
  void appendRepeated(uint16_t unit, int32_t n);
  void appendBytes(const char* bytes, int32_t offset, int32_t n);
  void appendAscii(const char* text);
  void appendString(const KrString& text);
  void append(const xlsTextBuffer* other);
  void appendUnits(const uint16_t* array, int32_t first, int32_t n);
  void appendSelfRange(int32_t first, int32_t n);
  void appendFromReader(xlsNumFormatParser* reader, int32_t n);
  void appendBool(bool b) { appendAscii(b ? "TRUE" : "FALSE"); }
  void setBytes(const char* bytes, int32_t n) { setBytes(bytes, 0, n); }
  void setBytes(const char* bytes, int32_t offset, int32_t n);
  void assign(const KrString& text);
  void assign(const xlsTextBuffer* other);
  void assignUnits(const uint16_t* array, int32_t first, int32_t n);
  void setUnit(uint16_t unit);
  void truncate(int32_t n) {
    if (n >= 0 && n < length_) length_ = n;
  }
  void setLengthExact(int32_t n);
  void removeLast() {
    if (length_ > 0) --length_;
  }
  void keepRight(int32_t n);
  void mid(int32_t first, int32_t n);
  void deleteRange(int32_t first, int32_t n);
  void insertUnit(uint16_t unit, int32_t at) { insertRepeated(unit, at, 1); }
  void insertRepeated(uint16_t unit, int32_t at, int32_t n);
  void insertUnits(const uint16_t* array, int32_t first, int32_t at, int32_t n);
  void replace(int32_t first, int32_t n, const xlsTextBuffer* with);
  void moveFrom(xlsTextBuffer* other, int32_t first, int32_t at, int32_t n);
  int32_t replaceAll(const xlsTextBuffer* pattern, const xlsTextBuffer* replacement, int32_t limit);
  void reverse(int32_t first, int32_t n);
  void toLower();
  void toUpper();
  void properCase();
  void trimSpaces();
  void removeNonPrintable();
  // Sets a unit inside the text (no change outside it).
  void setCharAt(int32_t i, uint16_t unit) {
    if (i >= 0 && i < length_) units_[i] = unit;
  }

  // Number output.
  void appendInt(int32_t n);
  void appendWholeNumber(double d);
  void appendHex(uint32_t n);
  void appendQuoted(const KrString& name);
  static bool needsQuoting(const KrString& name);

  // Unit classes.
  static bool isSpace(uint16_t u) { return u == 0x20 || u == 9 || u == 10 || u == 13 || u == 0x3000; }
  static bool isBlank(uint16_t u) { return u == 0x20 || u == 9 || u == 10 || u == 13; }
  static bool isPathSeparator(uint16_t u) { return u == '\\' || u == '/' || u == ':'; }
  static uint16_t upper(uint16_t u) { return (u >= 'a' && u <= 'z') ? static_cast<uint16_t>(u - 32) : u; }
  static uint16_t lower(uint16_t u) { return (u >= 'A' && u <= 'Z') ? static_cast<uint16_t>(u + 32) : u; }

  // Whole-text wildcard match ("?" one unit, "*" any run), caseless.
  static bool matchWildcard(xlsNumFormatParser* pattern, xlsNumFormatParser* text);
  // Wildcard search with "~" escapes; returns the start index or -1 and the
  // match length in matchLength[0].
  static int32_t find(const xlsTextBuffer* text, int32_t from, const xlsTextBuffer* pattern,
                      int32_t patternFrom, bool caseless, int16_t* matchLength);

  // Makes room for n more units.
  void reserveMore(int32_t n);
  // An empty buffer with room for exactly n units: a text about to be set
  // fills it without a second allocation.
  static xlsTextBuffer* withCapacity(int32_t n);

 private:
  struct Exact {};
  xlsTextBuffer(Exact, int32_t n);
  void initCapacity(int32_t n);
  void setExactCapacity(int32_t n);

  uint16_t* units_ = nullptr;
  int32_t capacity_ = 0;
  int32_t length_ = 0;
};

// The field splitter: fields of a text separated by one unit.
class xlsTextFields : public xlsObj {
 public:
  explicit xlsTextFields(uint16_t separator) : separator_(separator) {}
  ~xlsTextFields() override;
  void clear() override;
  void setText(const KrString& text);
  int32_t fieldCount() const;
  int32_t fieldStart(int32_t n) const;
  int32_t fieldLength(int32_t start) const;
  KrString field(int32_t n) const;
  bool fieldEquals(const xlsTextBuffer* buffer, int32_t n, bool exact) const;

 private:
  uint16_t separator_;
  uint16_t* units_ = nullptr;
  int32_t length_ = 0;
};
