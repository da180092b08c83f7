// xlsValue: the typed scalar of the sheet model: empty, number, text,
// boolean or error. Booleans and error codes live in the number field (1.0 or
// 0.0; the error code as a whole number); the text is an owned buffer that
// only type 2 keeps.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "sheet/values/xlsTextBuffer.h"

class xlsNumFormat;
struct xlsValueKey;
class xlsNumFormatContext;

class xlsValue : public xlsObj {
 public:
  enum Type : int16_t { kEmpty = 0, kNumber = 1, kText = 2, kBoolean = 3, kError = 4 };
  enum Error : int32_t { kNull = 1, kDiv0 = 2, kValue = 3, kRef = 4, kName = 5, kNum = 6, kNA = 7, kFormula = 8 };

  xlsValue() = default;
  ~xlsValue() override;

  void clear() override;
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override { copyValue(static_cast<const xlsValue*>(source)); }
  int32_t compareTo(const xlsObj* other) const override;
  bool isEmpty() const override { return type_ == kEmpty; }

  virtual double getNumber() const { return number_; }
  virtual bool isBoolean() const { return type_ == kBoolean; }
  virtual bool isNumber() const { return type_ == kNumber; }
  virtual bool isString() const { return type_ == kText; }
  virtual void assign(const xlsValue* other) { copyValue(other); }
  virtual void copyValue(const xlsValue* other);
  virtual int32_t compareValues(const xlsValue* other, bool emptyLast, bool caseless) const;
  // The value read out for comparisons (its text borrowed).
  xlsValueKey key() const;
  virtual void setTypeCode(uint8_t code) { type_ = static_cast<int16_t>(code); }
  virtual const xlsNumFormat* getNumFormat() const { return nullptr; }
  virtual bool isError() const { return type_ == kError; }
  virtual bool isNA() const { return type_ == kError && number_ == kNA; }
  virtual bool isNegative() const { return number_ < 0; }
  virtual bool toBool() const;
  virtual bool isZero() const { return number_ == 0; }
  virtual void setEmpty() {
    number_ = 0;
    type_ = kEmpty;
  }
  virtual void setError(int32_t code) {
    type_ = kError;
    number_ = code;
  }
  virtual void setString(const KrString& text);
  virtual void setType(int16_t code) { type_ = code; }
  virtual void setInt(int32_t n) { setNumber(n); }
  virtual void setBool(bool b);
  virtual void setNumber(double d);
  virtual double asNumber(xlsNumFormatContext* context) const;
  virtual void setTextRange(const xlsTextBuffer* text, int32_t from, int32_t length);
  virtual void setBytes(const char* bytes, int32_t offset, int32_t count);
  virtual void setChar(uint16_t unit);
  virtual void setBytes(const char* bytes, int32_t count) { setBytes(bytes, 0, count); }
  virtual void setText(const xlsTextBuffer* text);

  int16_t getType() const { return type_; }
  const xlsTextBuffer* getText() const { return text_; }
  bool isChanged() const { return changed_ != 0; }
  void setChanged(bool c) { changed_ = c ? 1 : 0; }
  // Stores the number 0 with type 1 and touches nothing else.
  void setZeroNumber() {
    number_ = 0;
    type_ = kNumber;
  }
  bool hasSourceText() const { return sourceText_ != nullptr; }
  const KrString* getSourceText() const { return sourceText_; }
  void setSourceText(const KrString& text);
  void releaseSourceText();

  // In-place conversion to a number (see the text-to-number rules).
  bool toNumber(xlsNumFormatContext* context);
  // Appends the value's own text.
  void toText(xlsTextBuffer* out, xlsNumFormatContext* context, bool localSeparator) const;
  void convertToText(xlsTextBuffer* out, xlsNumFormatContext* context) const;
  // A text value's own buffer, or a new buffer the caller owns.
  xlsTextBuffer* textOf(xlsNumFormatContext* context, bool* owned) const;
  void formatValue(class xlsFormattedText* out, xlsNumFormatContext* context) const;
  bool isGreaterThan(const xlsValue* other) const { return compareTo(other) > 0; }
  bool isLessThan(const xlsValue* other) const { return compareTo(other) < 0; }
  bool incrementTrailingNumber();
  // Parses an error literal (codes 1 to 8); false when the text is none.
  bool parseErrorText(const xlsTextBuffer* text);

  // Error codes and their XLS file codes.
  static int32_t errorFromFileCode(int32_t fileCode);
  static int32_t fileCodeFromError(int32_t code);

  // The text-to-number parser: on success sets the value (number, boolean,
  // error or date serial) and reports the format kind (1, 2, 5, 6, 7, 21, 22
  // or the date pattern's kind; 0 when none).
  bool parseText(const xlsTextBuffer* text, xlsNumFormatContext* context, bool allowSimpleFraction, int32_t* kind);

 protected:
  double number_ = 0;
  int16_t type_ = kEmpty;
  uint8_t changed_ = 0;
  uint8_t carried1_ = 0;
  uint8_t carried2_ = 0;
  xlsTextBuffer* text_ = nullptr;
  KrString* sourceText_ = nullptr;

 private:
  void ensureText();
  // The same made with room for `units` units.
  void ensureText(int32_t units);
  void dropText();
};

// A value's type with its number or its text, read out of the value once:
// a sort compares these side by side without reaching the values again.
// compare() orders them as xlsValue::compareValues orders their values.
struct xlsValueKey {
  int16_t type = xlsValue::kEmpty;
  union {
    double number = 0;          // every type but text (the empty value's 0)
    const xlsTextBuffer* text;  // text (borrowed; may be null)
  };
  int32_t compare(const xlsValueKey& other, bool emptyLast, bool caseless) const;
};

// A value that compares as a criteria operand: texts match as wildcard
// patterns against the other value.
class xlsCriteriaValue : public xlsValue {
 public:
  int32_t compareTo(const xlsObj* other) const override;
  static int32_t wildcardCompare(const xlsTextBuffer* pattern, int32_t p, const xlsTextBuffer* text, int32_t t,
                                 int depth);
};

