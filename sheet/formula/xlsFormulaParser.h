// Reads formula text (without the leading "=") into an xlsFormula: a
// tokenizer over the text and a precedence climber over the operator table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/functions/xlsFunctionInfo.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaBuilder.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/ranges/xlsA1Reference.h"

struct xlsOperatorInfo;

// Parse error codes; 0 is success.
enum xlsParseError : int16_t {
  kParseOk = 0,
  kParseUnexpected = 1,     // unexpected character or token
  kParseCloseExpected = 2,  // ")" expected, or too many arguments
  kParseOpenExpected = 3,   // "(" expected after a function name
  kParseIncomplete = 4,     // empty text or text left over
  kParseUnterminated = 5,   // string without its closing quote
  kParseStringTooLong = 6,  // string constant of more than 255 units
  kParseTooFewArgs = 7,
  kParseSelfReference = 8,  // a sheet-qualified reference to the formula's own cell
  kParseTooDeep = 9,        // nesting beyond kMaxNesting
};

// Where a cell or area reference of a parsed formula stands in its text:
// the reference token's position in the chain, and the text from the first
// character of its cell part (after any sheet prefix) to the one after it,
// as offsets into the text parsed.
struct xlsReferenceSpan {
  int32_t token;
  int32_t start, end;
};

class xlsFormulaParser {
 public:
  static constexpr int32_t kMaxNesting = 1024;
  static constexpr int32_t kMaxStringUnits = 255;
  static constexpr size_t kMaxArrayValues = 65535;

  // Parses text at the base cell into out (cleared first). Returns the first
  // error; on failure out holds no tokens.
  int16_t parse(const std::string& text, int32_t baseRow, int32_t baseColumn, xlsFormula* out);
  // The workbook whose sheets qualified references name (borrowed; null:
  // qualified references keep their sheet text only), the formula's own
  // sheet and cell (checked against qualified references when checkSelf).
  void setWorkbook(const xlsCellSource* source, int32_t ownSheet, bool checkSelf) {
    source_ = source;
    ownSheet_ = ownSheet;
    checkSelf_ = checkSelf;
  }
  // The separators of the text (the default ones unless set).
  void setSeparators(const xlsFormulaSeparators& separators) { separators_ = separators; }
  // The character position where the first error was found.
  size_t errorPosition() const { return errorPos_; }
  const xlsFormulaBuilder& getBuilder() const { return builder_; }
  // The references of the last parse in text order, one per reference
  // token; those read before a parse error stay (their tokens do not).
  const std::vector<xlsReferenceSpan>& getReferenceSpans() const { return references_; }
  // Frees the builder's work arrays (made again by the next parse).
  void releaseWork() { builder_.releaseWork(); }

 private:
  enum Kind : int16_t {
    kKindStr = 0x17,
    kKindArray = 0x20,
    kKindErr = 0x1C,
    kKindBool = 0x1D,
    kKindNum = 0x1F,
    kKindFunc = 0x42,
    kKindName = 0x43,
    kKindRef = 0x44,
    kKindArea = 0x45,
    kKindOpen = 0x101,
    kKindClose = 0x102,
    kKindSep = 0x103,
    kKindOp = 0x104,
    kKindEnd = 0x109,
  };

  bool next(int mode);
  bool nextOperand();
  bool readString();
  int readSheetQualified();
  bool readArray();
  size_t scanNumber(size_t i, double* value) const;
  bool readWord();
  void setError(int16_t code);
  bool parseExpr(int32_t maxLevel);
  bool parsePrimary();
  bool parseFunctionCall();
  void emit(const xlsToken& t, int32_t stackDelta);
  void emitOperator(const xlsOperatorInfo* op);

  const char* text_ = nullptr;
  size_t length_ = 0;
  size_t pos_ = 0;
  size_t errorPos_ = 0;
  int16_t error_ = 0;
  int16_t kind_ = 0;
  int16_t previousKind_ = 0;
  int32_t callDepth_ = 0;
  int32_t nesting_ = 0;
  const xlsOperatorInfo* operator_ = nullptr;
  const xlsFunctionInfo* function_ = nullptr;
  xlsToken value_;
  xlsRangeRef ref_;
  size_t refStart_ = 0;
  std::vector<xlsReferenceSpan> references_;
  xlsFormulaBuilder builder_;
  xlsFormulaSeparators separators_;
  const xlsCellSource* source_ = nullptr;  // borrowed
  int32_t ownSheet_ = -1;
  bool checkSelf_ = false;
  int32_t ownRow_ = -1, ownCol_ = -1;
  bool qualified_ = false;
  int16_t sheet1_ = -1, sheet2_ = -1;
  std::string sheetText_;
};
