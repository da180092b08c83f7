/*
 * Gives formula tokens typed counterparts that evaluate, compare, hash, print and write themselves
 * without a switch over every generic token. Formulas are in postfix order: evaluate works on the
 * calculator's operand stack and returns the index of the next token to run. A fusion stands for
 * two neighbouring tokens and so returns at + 2. Several classes hand work back to the generic
 * tokens of the formula, so the index passed in must be the position of the token they were made
 * from. xlsMakeTypedToken picks the class for a position, and returns null where no typed form
 * fits.
 */
#include "sheet/formula/xlsTypedToken.h"

#include <cmath>

#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/ranges/xlsA1Reference.h"

namespace {

constexpr uint8_t kPtgFunc = 0x21;
constexpr int32_t kSqrt = 20;
constexpr int32_t kNormsDist = 294;

// 32-bit arithmetic that wraps instead of overflowing.
int32_t mix(int32_t h, int32_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(h) * 31u + static_cast<uint32_t>(v));
}
// Starts the hash with the tag above the low seven bits, which hold the code: tag 2 with code 3
// gives 259.
int32_t head(uint8_t code, int16_t tag) {
  return static_cast<int32_t>(static_cast<uint32_t>(tag) * 128u + code);
}

// Operator code (3-20) to class id.
int32_t operatorClassId(uint8_t code) {
  static const int32_t kIds[] = {71, 74, 73, 72, 75, 78, 69, 68, 66,
                                 65, 67, 70, 82, 77, 76, 80, 79, 81};
  return code >= kPtgAdd && code <= kPtgPercent ? kIds[code - kPtgAdd] : 0;
}

// A result of 0 means the function has no typed class, and xlsTypedFunctionToken::make then
// refuses it. A new case here also needs its id covered by the range in baseClassId.
int32_t functionClassId(int32_t index) {
  switch (index) {
    case 22:
      return 90;  // LN
    case 24:
      return 91;  // ABS
    case 21:
      return 92;  // EXP
    case 63:
      return 93;  // RAND
    case 26:
      return 94;  // SIGN
    case kSqrt:
      return 95;
    case kNormsDist:
      return 96;
    default:
      return 0;
  }
}

// The general reference fusion of an operation (an operator code, or
// kPtgFunc with the function index).
int32_t fusionClassId(uint8_t operation, int32_t function) {
  switch (operation) {
    case kPtgAdd:
      return 108;
    case kPtgSub:
      return 110;
    case kPtgMul:
      return 109;
    case kPtgDiv:
      return 112;
    case kPtgUminus:
      return 111;
    case kPtgFunc:
      return function == kSqrt ? 113 : 115;
    default:
      return 0;
  }
}

// Maps a general fusion to its form for a reference relative in both row and column. The default
// serves 115, the one general id without a case of its own.
int32_t relativeFusionClassId(int32_t general) {
  switch (general) {
    case 108:
      return 116;
    case 110:
      return 118;
    case 109:
      return 117;
    case 112:
      return 122;
    case 111:
      return 119;
    case 113:
      return 120;
    default:
      return 121;
  }
}

// An unknown code adds nothing to the text.
void appendOperatorText(std::string* out, uint8_t code) {
  const xlsOperatorInfo* info = findOperator(code);
  if (info != nullptr) *out += info->m_text;
}

// Writes a ptgFunc call of a fixed-argument function.
void emitFunctionCall(xlsBiffFormula& writer, const xlsFunctionInfo* function, uint8_t cls) {
  writer.writeByte(0x01 | cls);
  writer.writeUInt16(function->getIndex());
}

}  // namespace

// Gives the parent of a class id, or 0 above the root. The ids form a tree apart from the C++ one:
// 116 leads to 108, then 107, then the plain reference, the token and the object.
int32_t xlsTypedToken::baseClassId(int32_t id) {
  if ((id >= 65 && id <= 87) || id == 101 || id == xlsRefToken::kClassId) return kTokenClassId;
  if (id >= 90 && id <= 96) return xlsFunctionToken::kClassId;
  if (id >= 102 && id <= 105) return 101;
  if (id == 107) return xlsRefToken::kClassId;
  if (id == 17 || (id >= 108 && id <= 115)) return 107;
  switch (id) {
    case 116:
      return 108;
    case 118:
      return 110;
    case 117:
      return 109;
    case 122:
      return 112;
    case 119:
      return 111;
    case 120:
      return 113;
    case 121:
      return 115;
    case kTokenClassId:
      return kObjClassId;
    default:
      return 0;
  }
}

// Climbs from the token's own id, so a token is also a kind of each of its ancestors. The walk
// ends because baseClassId gives 0 at the root and for ids it does not know.
bool xlsTypedToken::isKindOf(int32_t classId) const {
  for (int32_t id = getClassId(); id != 0; id = baseClassId(id)) {
    if (id == classId) return true;
  }
  return false;
}

bool xlsTypedToken::isEqual(const xlsTypedToken& other) const { return sameHead(other); }

int32_t xlsTypedToken::hashCode() const { return head(code_, tag_); }

// --- constants ---------------------------------------------------------------

std::unique_ptr<xlsConstantToken> xlsConstantToken::makeText(const std::string& utf8, int16_t tag) {
  std::unique_ptr<xlsConstantToken> t(new xlsConstantToken(kPtgStr, tag));
  t->units_ = utf8ToUnits(utf8);
  t->text_ = utf8;
  return t;
}

std::unique_ptr<xlsConstantToken> xlsConstantToken::makeError(int32_t code, int16_t tag) {
  std::unique_ptr<xlsConstantToken> t(new xlsConstantToken(kPtgErr, tag));
  // Only the low 16 bits of the code are kept, held as a number like the other constant values.
  t->number_ = static_cast<uint16_t>(code);
  return t;
}

std::unique_ptr<xlsConstantToken> xlsConstantToken::makeBoolean(bool value, int16_t tag) {
  std::unique_ptr<xlsConstantToken> t(new xlsConstantToken(kPtgBool, tag));
  t->number_ = value ? 1 : 0;
  return t;
}

std::unique_ptr<xlsConstantToken> xlsConstantToken::makeNumber(double value, int16_t tag) {
  std::unique_ptr<xlsConstantToken> t(new xlsConstantToken(kPtgNum, tag));
  t->number_ = value;
  return t;
}

std::unique_ptr<xlsConstantToken> xlsConstantToken::makeMissing(int16_t tag) {
  return std::unique_ptr<xlsConstantToken>(new xlsConstantToken(kPtgMissArg, tag));
}

// The default is the missing argument, the one constant without a case.
int32_t xlsConstantToken::getClassId() const {
  switch (code_) {
    case kPtgStr:
      return 85;
    case kPtgErr:
      return 86;
    case kPtgBool:
      return 84;
    case kPtgNum:
      return 101;
    default:
      return 83;
  }
}

// Pushes one operand in every case. A missing argument leaves it empty, so that the operator or
// function after it still finds its place on the stack filled.
size_t xlsConstantToken::evaluate(xlsCalculator& calc, const xlsFormula&, size_t at) const {
  xlsOperand& top = calc.pushEmpty();
  switch (code_) {
    case kPtgStr:
      top.setText(text_);
      break;
    case kPtgErr:
      top.setError(static_cast<int32_t>(number_));
      break;
    case kPtgBool:
      top.setBool(number_ != 0);
      break;
    case kPtgNum:
      top.setNumber(number_);
      break;
    default:  // the missing argument stays empty
      break;
  }
  return at + 1;
}

std::unique_ptr<xlsTypedToken> xlsConstantToken::clone() const {
  return std::unique_ptr<xlsTypedToken>(new xlsConstantToken(*this));
}

// NaN counts as equal to NaN here, through the test of each value against itself. Otherwise a
// token holding NaN would not equal its own clone.
bool xlsConstantToken::isEqual(const xlsTypedToken& other) const {
  if (!sameHead(other)) return false;
  const xlsConstantToken& o = static_cast<const xlsConstantToken&>(other);
  return units_ == o.units_ &&
         (number_ == o.number_ || (number_ != number_ && o.number_ != o.number_));
}

int32_t xlsConstantToken::hashCode() const {
  int32_t h = head(code_, tag_);
  if (code_ == kPtgStr) {
    // Units run from last to first, and those from 0x100 up count as 0. Texts that differ only in
    // such characters share a hash, and isEqual separates them.
    for (size_t i = units_.size(); i-- > 0;) h = mix(h, units_[i] < 0x100 ? units_[i] : 0);
    return h;
  }
  if (code_ == kPtgMissArg) return h;
  // Only the whole part is hashed, so 2.25 and 2.75 collide. Values outside the 32-bit range,
  // infinities and NaN use 0, because casting them to an integer is undefined.
  const double whole = std::trunc(number_);
  const int32_t v = whole > -2147483648.0 && whole < 2147483648.0 ? static_cast<int32_t>(whole) : 0;
  return mix(h, v);
}

void xlsConstantToken::toText(std::string* out, int32_t, int32_t) const {
  switch (code_) {
    case kPtgStr:
      *out += '"';
      for (char c : text_) {
        *out += c;
        // A quote inside the text is doubled, so a"b prints as "a""b".
        if (c == '"') *out += '"';
      }
      *out += '"';
      break;
    case kPtgErr:
      *out += errorText(static_cast<int32_t>(number_));
      break;
    case kPtgBool:
      *out += number_ != 0 ? "TRUE" : "FALSE";
      break;
    case kPtgNum:
      *out += numberText(number_);
      break;
    default:
      break;
  }
}

// Only text can fail, when the writer refuses the string; the code byte has already been written
// by then.
bool xlsConstantToken::emit(xlsBiffFormula& writer, const xlsFormula&, size_t,
                            const uint8_t*) const {
  switch (code_) {
    case kPtgStr:
      writer.writeByte(kPtgStr);
      return writer.writeString(units_.data(), static_cast<int32_t>(units_.size()), false);
    case kPtgErr:
      writer.writeByte(kPtgErr);
      writer.writeByte(xlsFormulaStream::toBiffError(static_cast<int32_t>(number_)));
      return true;
    case kPtgBool:
      writer.writeByte(kPtgBool);
      writer.writeByte(number_ != 0 ? 1 : 0);
      return true;
    case kPtgNum:
      // A whole number up to 65535 takes the short integer form, as the
      // generic constant does.
      if (number_ >= 0 && number_ <= 65535 && number_ == std::floor(number_)) {
        // 3 and 65535 take the short form; -1, 2.5, 65536 and NaN fail the test and are written as
        // doubles.
        writer.writeByte(0x1E);
        writer.writeUInt16(static_cast<int32_t>(number_));
      } else {
        writer.writeByte(kPtgNum);
        writer.writeDouble(number_);
      }
      return true;
    default:
      writer.writeByte(kPtgMissArg);
      return true;
  }
}

// --- number fusions ----------------------------------------------------------

xlsNumberFusionToken::xlsNumberFusionToken(uint8_t operatorCode, double value, int16_t tag)
    : xlsConstantToken(kPtgNum, tag), operator_(operatorCode) {
  number_ = value;
}

int32_t xlsNumberFusionToken::getClassId() const {
  switch (operator_) {
    case kPtgAdd:
      return 104;
    case kPtgSub:
      return 105;
    case kPtgMul:
      return 103;
    // Any operator other than add, subtract and multiply is treated as division, here and in
    // evaluate.
    default:
      return 102;
  }
}

// The left operand is on top of the stack and is replaced by the result, so the constant itself is
// never pushed. With 10 on top, a fused "/4" leaves 2.5.
size_t xlsNumberFusionToken::evaluate(xlsCalculator& calc, const xlsFormula&, size_t at) const {
  xlsOperand* top = calc.topOperand();
  // Without an operand that converts to a number nothing is calculated, but both tokens are still
  // stepped over.
  if (top == nullptr || !calc.toNumber(*top)) return at + 2;
  switch (operator_) {
    case kPtgAdd:
      top->number += number_;
      break;
    case kPtgSub:
      top->number -= number_;
      break;
    case kPtgMul:
      top->number *= number_;
      break;
    default:
      if (number_ == 0)
        top->setError(2);
      else
        top->number /= number_;
      break;
  }
  // Catches overflow: 1e308 times 10 is infinite and becomes error 6. The type test limits this to
  // an operand that still holds a number.
  if (top->type == xlsOperand::kNumber && !std::isfinite(top->number)) top->setError(6);
  return at + 2;
}

std::unique_ptr<xlsTypedToken> xlsNumberFusionToken::clone() const {
  return std::unique_ptr<xlsTypedToken>(new xlsNumberFusionToken(*this));
}

// The base comparison must come first, since the cast is made only after it has accepted the other
// token.
bool xlsNumberFusionToken::isEqual(const xlsTypedToken& other) const {
  return xlsConstantToken::isEqual(other) &&
         operator_ == static_cast<const xlsNumberFusionToken&>(other).operator_;
}

int32_t xlsNumberFusionToken::hashCode() const {
  return mix(xlsConstantToken::hashCode(), operator_);
}

// The text is the right half of the infix form, operator first, such as "+5".
void xlsNumberFusionToken::toText(std::string* out, int32_t rowShift, int32_t colShift) const {
  appendOperatorText(out, operator_);
  xlsConstantToken::toText(out, rowShift, colShift);
}

// In the written stream the constant comes before its operator, the reverse of the text.
bool xlsNumberFusionToken::emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
                                const uint8_t* classes) const {
  if (!xlsConstantToken::emit(writer, formula, at, classes)) return false;
  writer.writeByte(operator_);
  return true;
}

// --- operators ---------------------------------------------------------------

std::unique_ptr<xlsOperatorToken> xlsOperatorToken::make(uint8_t code, int16_t tag) {
  if (operatorClassId(code) == 0) return nullptr;
  return std::unique_ptr<xlsOperatorToken>(new xlsOperatorToken(code, tag));
}

int32_t xlsOperatorToken::getClassId() const { return operatorClassId(code_); }

// The operands are already on the stack, and the calculator applies the operator by its code.
size_t xlsOperatorToken::evaluate(xlsCalculator& calc, const xlsFormula&, size_t at) const {
  calc.runOperator(code_);
  return at + 1;
}

std::unique_ptr<xlsTypedToken> xlsOperatorToken::clone() const {
  return std::unique_ptr<xlsTypedToken>(new xlsOperatorToken(*this));
}

void xlsOperatorToken::toText(std::string* out, int32_t, int32_t) const {
  appendOperatorText(out, code_);
}

bool xlsOperatorToken::emit(xlsBiffFormula& writer, const xlsFormula&, size_t,
                            const uint8_t*) const {
  writer.writeByte(code_);
  return true;
}

// --- functions ---------------------------------------------------------------

xlsFunctionToken::xlsFunctionToken(const xlsFunctionInfo* function, int16_t tag)
    : xlsTypedToken(kPtgFunc, tag), function_(function) {}

// function_ must not be null, as this and the methods that call it read through the pointer.
int32_t xlsFunctionToken::getIndex() const { return function_->getIndex(); }

// The call runs from the formula's own token at this position, not from function_, so both must
// name the same function.
size_t xlsFunctionToken::evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const {
  calc.runCall(formula.tokens[at]);
  return at + 1;
}

std::unique_ptr<xlsTypedToken> xlsFunctionToken::clone() const {
  return std::unique_ptr<xlsTypedToken>(new xlsFunctionToken(*this));
}

// Functions are compared by table entry, that is by pointer. The hash uses the index, which is the
// same for the same entry.
bool xlsFunctionToken::isEqual(const xlsTypedToken& other) const {
  return sameHead(other) && function_ == static_cast<const xlsFunctionToken&>(other).function_;
}

int32_t xlsFunctionToken::hashCode() const { return mix(head(code_, tag_), getIndex()); }

void xlsFunctionToken::toText(std::string* out, int32_t, int32_t) const {
  *out += function_->getName();
}

// classes points at the entry for this token, so classes[0] is the class of the call.
bool xlsFunctionToken::emit(xlsBiffFormula& writer, const xlsFormula&, size_t,
                            const uint8_t* classes) const {
  emitFunctionCall(writer, function_, classes[0]);
  return true;
}

// Returns null if the function has no typed class, is not in the table or takes a variable number
// of arguments. The last rule matters for emit, which writes a form with no argument count.
std::unique_ptr<xlsTypedFunctionToken> xlsTypedFunctionToken::make(int32_t functionIndex,
                                                                   int16_t tag) {
  if (functionClassId(functionIndex) == 0) return nullptr;
  const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(functionIndex);
  if (info == nullptr || info->isVariable()) return nullptr;
  return std::unique_ptr<xlsTypedFunctionToken>(new xlsTypedFunctionToken(info, tag));
}

int32_t xlsTypedFunctionToken::getClassId() const { return functionClassId(getIndex()); }

// Keeps the exact type in the result; clone gives the same copy as a plain token, because a
// unique_ptr return type cannot vary in an override.
std::unique_ptr<xlsTypedFunctionToken> xlsTypedFunctionToken::cloneTyped() const {
  return std::unique_ptr<xlsTypedFunctionToken>(new xlsTypedFunctionToken(*this));
}

std::unique_ptr<xlsTypedToken> xlsTypedFunctionToken::clone() const { return cloneTyped(); }

// --- references --------------------------------------------------------------

size_t xlsRefToken::evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const {
  calc.runToken(formula.tokens[at]);
  return at + 1;
}

std::unique_ptr<xlsTypedToken> xlsRefToken::clone() const {
  return std::unique_ptr<xlsTypedToken>(new xlsRefToken(*this));
}

bool xlsRefToken::isEqual(const xlsTypedToken& other) const {
  if (!sameHead(other)) return false;
  const xlsRefToken& o = static_cast<const xlsRefToken&>(other);
  return row_ == o.row_ && column_ == o.column_ && rowRelative_ == o.rowRelative_ &&
         columnRelative_ == o.columnRelative_ && valueClass_ == o.valueClass_;
}

// The relative flags are left out, so references to one cell that differ only in them collide.
// Equal tokens still hash alike.
int32_t xlsRefToken::hashCode() const { return mix(mix(head(code_, tag_), row_), column_); }

// The shift moves only the relative parts. With row 4 relative, an absolute column 2 and shifts of
// 3 and 5, the text names row 7 and column 2. The last two arguments say which parts are absolute.
void xlsRefToken::toText(std::string* out, int32_t rowShift, int32_t colShift) const {
  const int32_t row = row_ + (rowRelative_ ? rowShift : 0);
  const int32_t col = column_ + (columnRelative_ ? colShift : 0);
  appendA1CellRef(*out, row, col, !rowRelative_, !columnRelative_);
}

bool xlsRefToken::emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
                       const uint8_t* classes) const {
  return writer.emitChainToken(formula, at, classes[0]);
}

xlsValueRefToken::xlsValueRefToken(int32_t row, int32_t column, bool rowRelative,
                                   bool columnRelative, int16_t tag)
    : xlsRefToken(kPtgRefV, tag) {
  set(row, column, rowRelative, columnRelative, true);
}

// 17 is the fully relative form and has 107 as its parent, so isKindOf(107) holds for both.
int32_t xlsValueRefToken::getClassId() const { return isFullyRelative() ? 17 : 107; }

// The grid test comes first because the two direct pushes below are meant for cells that exist.
// The fully relative case has a call of its own that needs no flags.
size_t xlsValueRefToken::evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const {
  // A cell off the grid is the generic reference's #REF!.
  if (!calc.cellInGrid(row_, rowRelative_, column_, columnRelative_)) {
    calc.runToken(formula.tokens[at]);
  } else if (isFullyRelative()) {
    calc.pushCellValueRel(row_, column_);
  } else {
    calc.pushCellValue(row_, rowRelative_, column_, columnRelative_);
  }
  return at + 1;
}

std::unique_ptr<xlsTypedToken> xlsValueRefToken::clone() const {
  return std::unique_ptr<xlsTypedToken>(new xlsValueRefToken(*this));
}

// --- reference fusions -------------------------------------------------------

xlsFusedRefToken::xlsFusedRefToken(uint8_t operation, const xlsFunctionInfo* function, int16_t tag)
    : xlsRefToken(xlsValueRefToken::kPtgRefV, tag), operation_(operation), function_(function) {}

// Joins a reference to the token right after it. In postfix order A1+B1 is A1, B1, +, so the
// reference joined to a binary operator is its right operand. Returns null when the pair cannot be
// joined.
std::unique_ptr<xlsFusedRefToken> xlsFusedRefToken::make(const xlsToken& reference,
                                                         const xlsToken& next, int16_t tag) {
  if (reference.code != kPtgRef) return nullptr;
  // Bit 1 marks a relative row and bit 2 a relative column, so 3 means both.
  const bool rowRelative = (reference.relFlags & 1) != 0;
  const bool colRelative = (reference.relFlags & 2) != 0;
  uint8_t operation = 0;
  const xlsFunctionInfo* function = nullptr;
  switch (next.code) {
    case kPtgAdd:
    case kPtgSub:
    case kPtgMul:
    case kPtgDiv:
    case kPtgUminus:
      operation = next.code;
      break;
    case kPtgFuncVar:
      // A function takes only a fully relative reference.
      if ((next.function != kSqrt && next.function != kNormsDist) || next.argCount != 1 ||
          !rowRelative || !colRelative)
        return nullptr;
      // Variable-argument functions are refused because emit writes the fixed-argument call.
      function = xlsFunctionTable::instance().getByIndex(next.function);
      if (function == nullptr || function->isVariable()) return nullptr;
      operation = kPtgFunc;
      break;
    default:
      return nullptr;
  }
  std::unique_ptr<xlsFusedRefToken> t(new xlsFusedRefToken(operation, function, tag));
  // The reference is stored as one whose value is taken, like xlsValueRefToken's.
  t->set(reference.row1, reference.col1, rowRelative, colRelative, true);
  return t;
}

// A fully relative reference under kPtgMul goes from 109 to 117; with an absolute row or column it
// stays 109.
int32_t xlsFusedRefToken::getClassId() const {
  const int32_t general = fusionClassId(operation_, function_ ? function_->getIndex() : 0);
  return isFullyRelative() ? relativeFusionClassId(general) : general;
}

// Tries the direct way on the cell's number, and otherwise runs the two generic tokens. This
// method must push nothing before it is sure of the direct way, or the generic run would find an
// extra operand.
size_t xlsFusedRefToken::evaluate(xlsCalculator& calc, const xlsFormula& formula, size_t at) const {
  double cell = 0;
  const bool number = isFullyRelative() ? calc.readOperandCell(row_, column_, &cell)
                                        : calc.readOperandCellAt(row_, rowRelative_, column_,
                                                                 columnRelative_, &cell);
  if (number) {
    if (operation_ == kPtgFunc) {
      // The function's own routine on the cell's number.
      calc.pushEmpty().setNumber(cell);
      calc.runCall(formula.tokens[at + 1]);
      return at + 2;
    }
    // Negation and the function calls need no left operand, so they are settled before the top of
    // the stack is looked at.
    if (operation_ == kPtgUminus) {
      calc.pushEmpty().setNumber(-cell);
      return at + 2;
    }
    // When the left operand is not a usable number, control falls through to the generic tokens
    // below.
    if (xlsOperand* top = calc.numberTop()) {
      switch (operation_) {
        case kPtgAdd:
          top->number += cell;
          break;
        case kPtgSub:
          top->number -= cell;
          break;
        case kPtgMul:
          top->number *= cell;
          break;
        default:
          if (cell == 0)
            top->setError(2);
          else
            top->number /= cell;
          break;
      }
      if (top->type == xlsOperand::kNumber && !std::isfinite(top->number)) top->setError(6);
      return at + 2;
    }
  }
  // Anything but two finite numbers takes the generic tokens' way, with
  // their coercion and error rules.
  calc.runToken(formula.tokens[at]);
  calc.runToken(formula.tokens[at + 1]);
  return at + 2;
}

std::unique_ptr<xlsTypedToken> xlsFusedRefToken::clone() const {
  return std::unique_ptr<xlsTypedToken>(new xlsFusedRefToken(*this));
}

// Both fields are compared because the two functions share one operation code and differ only in
// function_.
bool xlsFusedRefToken::isEqual(const xlsTypedToken& other) const {
  return xlsRefToken::isEqual(other) &&
         operation_ == static_cast<const xlsFusedRefToken&>(other).operation_ &&
         function_ == static_cast<const xlsFusedRefToken&>(other).function_;
}

int32_t xlsFusedRefToken::hashCode() const {
  return mix(xlsRefToken::hashCode(), function_ ? function_->getIndex() : operation_);
}

// A function prints as a whole call around the reference. An operator prints before it, such as
// "+B2", which leaves the left operand to be printed by its own token.
void xlsFusedRefToken::toText(std::string* out, int32_t rowShift, int32_t colShift) const {
  if (function_ != nullptr) {
    *out += function_->getName();
    *out += '(';
    xlsRefToken::toText(out, rowShift, colShift);
    *out += ')';
    return;
  }
  appendOperatorText(out, operation_);
  xlsRefToken::toText(out, rowShift, colShift);
}

// Writes the two tokens that were joined, reference first. With a function, classes must reach one
// entry further, since classes[1] is the class of the call.
bool xlsFusedRefToken::emit(xlsBiffFormula& writer, const xlsFormula& formula, size_t at,
                            const uint8_t* classes) const {
  if (!xlsRefToken::emit(writer, formula, at, classes)) return false;
  if (function_ != nullptr)
    emitFunctionCall(writer, function_, classes[1]);
  else
    writer.writeByte(operation_);
  return true;
}

// --- the choice of the optimizing manager ------------------------------------

std::unique_ptr<xlsTypedToken> xlsMakeTypedToken(const xlsFormula& formula, size_t i,
                                                 const std::vector<uint8_t>& classes,
                                                 bool mayFuse) {
  const xlsToken& t = formula.tokens[i];
  const int16_t tag = formula.tag;
  switch (t.code) {
    case kPtgNum:
      return xlsConstantToken::makeNumber(t.number, tag);
    case kPtgStr:
      return xlsConstantToken::makeText(t.text, tag);
    case kPtgBool:
      return xlsConstantToken::makeBoolean(t.number != 0, tag);
    case kPtgErr:
      return xlsConstantToken::makeError(static_cast<int32_t>(t.number), tag);
    case kPtgMissArg:
      return xlsConstantToken::makeMissing(tag);
    case kPtgRef: {
      // Only a reference whose value is taken; one written in parentheses
      // keeps them between itself and the operator, so it is not fused.
      if (i >= classes.size() || classes[i] != 0x40) return nullptr;
      // If the next token cannot be joined, the reference becomes a plain value reference below.
      if (mayFuse && t.parens == 0 && i + 1 < formula.tokens.size()) {
        if (auto fused = xlsFusedRefToken::make(t, formula.tokens[i + 1], tag)) return fused;
      }
      return std::unique_ptr<xlsTypedToken>(
          new xlsValueRefToken(t.row1, t.col1, (t.relFlags & 1) != 0, (t.relFlags & 2) != 0, tag));
    }
    case kPtgFuncVar: {
      const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
      // A call is typed only if its argument count is the fixed one, as the written form cannot
      // record another.
      if (info == nullptr || info->isVariable() || t.argCount != info->getMinArgs()) return nullptr;
      return xlsTypedFunctionToken::make(t.function, tag);
    }
    // Everything else is tried as an operator; make returns null for codes outside 3 to 20.
    default:
      return xlsOperatorToken::make(t.code, tag);
  }
}
