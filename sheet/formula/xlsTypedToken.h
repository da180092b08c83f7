// Typed tokens: the evaluation objects the optimizing formula manager lays
// over a formula's token chain. Each one stands for one token of the chain
// (a fused token for two: a value reference and the operator or function
// taking it) and runs one fixed operation on the calculator's operand stack
// instead of the generic dispatch. A typed token renders and stores exactly
// as the tokens it stands for, so a formula reads and saves alike with or
// without them.
//
// Class ids and their bases: constants 83-86 and 101, operators 65-82 and
// the function token 87 derive from the token (11); typed functions 90-96
// from 87; the reference token 15 from 11, the value reference 107 from 15,
// the fully relative value reference 17 and the reference fusions 108-115
// from 107, their fully relative forms 116-122 from the general ones; the
// number fusions 102-105 from the number constant 101. Every class is also
// of kind 47 (an engine object).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class xlsBiffFormula;
class xlsCalculator;
class xlsFormula;
class xlsFunctionInfo;
struct xlsToken;

class xlsTypedToken {
 public:
  static constexpr int32_t kTokenClassId = 11;
  static constexpr int32_t kObjClassId = 47;

  xlsTypedToken(uint8_t code, int16_t tag) : code_(code), tag_(tag) {}
  virtual ~xlsTypedToken() = default;

  virtual int32_t getClassId() const = 0;
  // True for the token's own class id, every base on its path, 11 and 47.
  bool isKindOf(int32_t classId) const;
  // The base class id of a class id (0 past the token).
  static int32_t baseClassId(int32_t classId);

  uint8_t getCode() const { return code_; }
  int16_t getTag() const { return tag_; }
  // How many tokens of the chain it stands for.
  virtual size_t getSpan() const { return 1; }

  // Runs the token, which stands at position at of the formula's chain, on
  // calc's stack; the position of the next token to run.
  virtual size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const = 0;
  virtual std::unique_ptr<xlsTypedToken> clone() const = 0;
  // Same class id, token byte, tag and payload.
  virtual bool isEqual(const xlsTypedToken& other) const;
  virtual int32_t hashCode() const;
  // The token's own text appended; relative references shown moved by
  // (rowShift, colShift).
  virtual void toText(std::string* out, int32_t rowShift, int32_t colShift) const = 0;
  // Writes the stored form of the chain tokens at..at + span - 1, whose
  // token classes are classes[0..span-1]; false when the format cannot hold it.
  virtual bool emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
                    const uint8_t* classes) const = 0;

 protected:
  bool sameHead(const xlsTypedToken& other) const {
    return getClassId() == other.getClassId() && code_ == other.code_ && tag_ == other.tag_;
  }

  uint8_t code_;
  int16_t tag_;
};

// Constants: text (85), error (86), boolean (84), number (101) and the
// missing argument (83).
class xlsConstantToken : public xlsTypedToken {
 public:
  static std::unique_ptr<xlsConstantToken> makeText(const std::string& utf8, int16_t tag);
  static std::unique_ptr<xlsConstantToken> makeError(int32_t code, int16_t tag);
  static std::unique_ptr<xlsConstantToken> makeBoolean(bool value, int16_t tag);
  static std::unique_ptr<xlsConstantToken> makeNumber(double value, int16_t tag);
  static std::unique_ptr<xlsConstantToken> makeMissing(int16_t tag);

  int32_t getClassId() const override;
  size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const override;
  std::unique_ptr<xlsTypedToken> clone() const override;
  bool isEqual(const xlsTypedToken& other) const override;
  int32_t hashCode() const override;
  void toText(std::string* out, int32_t rowShift, int32_t colShift) const override;
  bool emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
            const uint8_t* classes) const override;

  const std::vector<uint16_t>& getUnits() const { return units_; }
  double getNumber() const { return number_; }

 protected:
  xlsConstantToken(uint8_t code, int16_t tag) : xlsTypedToken(code, tag) {}

  std::vector<uint16_t> units_;  // text
  std::string text_;             // the same text as UTF-8, as the stack holds it
  double number_ = 0;            // number, boolean (0/1) or error code
};

// A number constant applied to the operand below it: add (104), subtract
// (105), multiply (103), divide (102). The optimizing manager does not make
// them; where one is used it stands for the constant and the operator.
class xlsNumberFusionToken : public xlsConstantToken {
 public:
  xlsNumberFusionToken(uint8_t operatorCode, double value, int16_t tag);
  int32_t getClassId() const override;
  size_t getSpan() const override { return 2; }
  size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const override;
  std::unique_ptr<xlsTypedToken> clone() const override;
  bool isEqual(const xlsTypedToken& other) const override;
  int32_t hashCode() const override;
  void toText(std::string* out, int32_t rowShift, int32_t colShift) const override;
  bool emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
            const uint8_t* classes) const override;

 private:
  uint8_t operator_;
};

// An operator (token bytes 3-20): its routine of the calculator.
class xlsOperatorToken : public xlsTypedToken {
 public:
  // Null for a code that is no operator.
  static std::unique_ptr<xlsOperatorToken> make(uint8_t code, int16_t tag);
  int32_t getClassId() const override;
  size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const override;
  std::unique_ptr<xlsTypedToken> clone() const override;
  void toText(std::string* out, int32_t rowShift, int32_t colShift) const override;
  bool emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
            const uint8_t* classes) const override;

 private:
  xlsOperatorToken(uint8_t code, int16_t tag) : xlsTypedToken(code, tag) {}
};

// A call of a built-in function with its fixed number of arguments.
class xlsFunctionToken : public xlsTypedToken {
 public:
  static constexpr int32_t kClassId = 87;
  xlsFunctionToken(const xlsFunctionInfo* function, int16_t tag);
  int32_t getClassId() const override { return kClassId; }
  const xlsFunctionInfo* getFunction() const { return function_; }
  int32_t getIndex() const;
  size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const override;
  std::unique_ptr<xlsTypedToken> clone() const override;
  bool isEqual(const xlsTypedToken& other) const override;
  int32_t hashCode() const override;
  void toText(std::string* out, int32_t rowShift, int32_t colShift) const override;
  bool emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
            const uint8_t* classes) const override;

 protected:
  const xlsFunctionInfo* function_;  // the function table's entry
};

// SQRT (95), EXP (92), LN (90), ABS (91), SIGN (94), RAND (93) and
// NORMSDIST (96).
class xlsTypedFunctionToken : public xlsFunctionToken {
 public:
  // Null for another function, or one unknown to the table.
  static std::unique_ptr<xlsTypedFunctionToken> make(int32_t functionIndex, int16_t tag);
  int32_t getClassId() const override;
  std::unique_ptr<xlsTypedFunctionToken> cloneTyped() const;
  std::unique_ptr<xlsTypedToken> clone() const override;

 private:
  using xlsFunctionToken::xlsFunctionToken;
};

// A reference to one cell: its row and column (a relative coordinate is
// the formula's base cell's, moved with the cell being computed), the
// relative flags and whether a value is taken from it (value class).
class xlsRefToken : public xlsTypedToken {
 public:
  static constexpr int32_t kClassId = 15;
  xlsRefToken(uint8_t code, int16_t tag) : xlsTypedToken(code, tag) {}
  void set(int32_t row, int32_t column, bool rowRelative, bool columnRelative, bool valueClass) {
    row_ = row, column_ = column, rowRelative_ = rowRelative, columnRelative_ = columnRelative;
    valueClass_ = valueClass;
  }
  int32_t getClassId() const override { return kClassId; }
  int32_t getRow() const { return row_; }
  int32_t getColumn() const { return column_; }
  bool isRowRelative() const { return rowRelative_; }
  bool isColumnRelative() const { return columnRelative_; }
  bool isValueClass() const { return valueClass_; }
  bool isFullyRelative() const { return rowRelative_ && columnRelative_; }

  // The generic reference: pushes the reference itself.
  size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const override;
  std::unique_ptr<xlsTypedToken> clone() const override;
  bool isEqual(const xlsTypedToken& other) const override;
  int32_t hashCode() const override;
  void toText(std::string* out, int32_t rowShift, int32_t colShift) const override;
  bool emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
            const uint8_t* classes) const override;

 protected:
  int32_t row_ = 0, column_ = 0;
  bool rowRelative_ = false, columnRelative_ = false, valueClass_ = false;
};

// A value reference (token byte 0x44): pushes the cell's value; the fully
// relative form (17) reads it at its offsets from the cell being computed,
// the general one (107) with each coordinate's own flag.
class xlsValueRefToken : public xlsRefToken {
 public:
  static constexpr uint8_t kPtgRefV = 0x44;
  xlsValueRefToken(int32_t row, int32_t column, bool rowRelative, bool columnRelative, int16_t tag);
  int32_t getClassId() const override;
  size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const override;
  std::unique_ptr<xlsTypedToken> clone() const override;
};

// A value reference fused with the operator or function taking it: add
// (108), subtract (110), multiply (109), divide (112), unary minus (111),
// SQRT (113), NORMSDIST (115), and their fully relative forms (116, 118,
// 117, 122, 119, 120, 121). It stands for the reference and the token after it.
class xlsFusedRefToken : public xlsRefToken {
 public:
  // Fuses the reference with an operator code (3-6 or 19) or, for a
  // function call, with SQRT (20) or NORMSDIST (294); null for anything else.
  static std::unique_ptr<xlsFusedRefToken> make(const xlsToken& reference, const xlsToken& next,
                                                int16_t tag);
  int32_t getClassId() const override;
  size_t getSpan() const override { return 2; }
  // The operator code, or 0x21 (a function call).
  uint8_t getOperation() const { return operation_; }
  size_t evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const override;
  std::unique_ptr<xlsTypedToken> clone() const override;
  bool isEqual(const xlsTypedToken& other) const override;
  int32_t hashCode() const override;
  // The operator's text and the reference ("+B1", "-B1"), or the call
  // around the reference ("SQRT(B1)").
  void toText(std::string* out, int32_t rowShift, int32_t colShift) const override;
  bool emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
            const uint8_t* classes) const override;

 private:
  xlsFusedRefToken(uint8_t operation, const xlsFunctionInfo* function, int16_t tag);
  uint8_t operation_;
  const xlsFunctionInfo* function_;  // the call's function, or null
};

// The typed token for position i of a formula's chain, given the chain's
// token classes (xlsTokenClasses): null where the generic token stays.
// With a reference and a token after it that can be fused (and no jump
// lands between them), the fused token.
std::unique_ptr<xlsTypedToken> xlsMakeTypedToken(const xlsFormula& formula, size_t i,
                                                 const std::vector<uint8_t>& classes, bool mayFuse);
