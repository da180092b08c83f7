#include "sheet/formula/xlsCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/xlsA1Reference.h"

void xlsOperand::setArea(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  type = kArea;
  row1 = std::min(r1, r2);
  row2 = std::max(r1, r2);
  col1 = std::min(c1, c2);
  col2 = std::max(c1, c2);
}

namespace {
constexpr double kLargest = 1.7976931348623157e308;

bool inGrid(int32_t row, int32_t col) {
  return row >= 0 && row < kA1MaxRows && col >= 0 && col < kA1MaxColumns;
}

// Text read as a number the way typed input is: surrounding spaces allowed,
// an optional trailing percent sign.
bool textToNumber(const std::string& s, double* out) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  bool percent = false;
  if (e > b && s[e - 1] == '%') {
    percent = true;
    --e;
  }
  if (b == e) return false;
  std::string t = s.substr(b, e - b);
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return false;
  }
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  *out = percent ? v / 100.0 : v;
  return true;
}

int32_t compareCaseless(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Rounds to the given decimals after bringing the scaled value to 15
// significant digits, so that ROUND(1.005,2) is 1.01 as displayed.
double roundDecimals(double x, int32_t digits) {
  if (digits > 308 || digits < -308) return digits > 0 ? x : 0;
  double p = std::pow(10.0, std::abs(digits));
  double y = digits >= 0 ? x * p : x / p;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", y);
  double r = std::round(std::strtod(buf, nullptr));
  return digits >= 0 ? r / p : r * p;
}
}  // namespace

bool xlsCalculator::readCell(int32_t row, int32_t col, xlsOperand* out) {
  if (!inGrid(row, col)) {
    out->setError(4);
    return false;
  }
  xlsOperand v;
  if (cells_ != nullptr) cells_->readCell(row, col, &v);
  *out = std::move(v);
  return true;
}

void xlsCalculator::resolve(xlsOperand& op) {
  switch (op.type) {
    case xlsOperand::kNumber:
      if (!(op.number > -kLargest && op.number < kLargest)) op.setError(6);
      break;
    case xlsOperand::kCellRef:
      readCell(op.row1, op.col1, &op);
      break;
    case xlsOperand::kArea: {
      // Implicit intersection with the cell being computed.
      int32_t row = op.row1 == op.row2 ? op.row1 : row_;
      int32_t col = op.col1 == op.col2 ? op.col1 : col_;
      if (row < op.row1 || row > op.row2 || col < op.col1 || col > op.col2) {
        op.setError(3);
        break;
      }
      readCell(row, col, &op);
      break;
    }
    default:
      break;
  }
  if (op.type == xlsOperand::kNumber && !(op.number > -kLargest && op.number < kLargest))
    op.setError(6);
}

bool xlsCalculator::toNumber(xlsOperand& op) {
  resolve(op);
  switch (op.type) {
    case xlsOperand::kNumber:
      return true;
    case xlsOperand::kBoolean:
      op.type = xlsOperand::kNumber;
      return true;
    case xlsOperand::kEmpty:
      op.setNumber(0);
      return true;
    case xlsOperand::kText: {
      double v = 0;
      if (alternate_) {
        op.setNumber(0);
        return true;
      }
      if (textToNumber(op.text, &v)) {
        op.setNumber(v);
        return true;
      }
      op.setError(3);
      return false;
    }
    case xlsOperand::kError:
      return false;
    default:
      op.setError(3);
      return false;
  }
}

bool xlsCalculator::toText(xlsOperand& op) {
  resolve(op);
  if (op.type == xlsOperand::kText) return true;
  if (alternate_) {
    op.setError(3);
    return false;
  }
  switch (op.type) {
    case xlsOperand::kError:
      return false;
    case xlsOperand::kNumber:
      op.setText(numberText(op.number));
      return true;
    case xlsOperand::kBoolean:
      op.setText(op.number != 0 ? "TRUE" : "FALSE");
      return true;
    case xlsOperand::kEmpty:
      op.setText(std::string());
      return true;
    default:
      op.setError(3);
      return false;
  }
}

bool xlsCalculator::toBoolean(xlsOperand& op) {
  resolve(op);
  switch (op.type) {
    case xlsOperand::kNumber:
    case xlsOperand::kBoolean:
      op.setBool(op.number != 0);
      return true;
    case xlsOperand::kEmpty:
      op.setBool(false);
      return true;
    case xlsOperand::kText:
      if (compareCaseless(op.text, "TRUE") == 0 || compareCaseless(op.text, "FALSE") == 0) {
        op.setBool(compareCaseless(op.text, "TRUE") == 0);
        return true;
      }
      op.setError(3);
      return false;
    case xlsOperand::kError:
      return false;
    default:
      op.setError(3);
      return false;
  }
}

int32_t xlsCalculator::compare(const xlsOperand& left, const xlsOperand& right) const {
  if (left.type == right.type) {
    switch (left.type) {
      case xlsOperand::kNumber:
        return CompareNumbers(left.number, right.number);
      case xlsOperand::kText:
        return compareCaseless(left.text, right.text);
      case xlsOperand::kBoolean:
      case xlsOperand::kError:
        return left.number < right.number ? -1 : (left.number > right.number ? 1 : 0);
      default:
        return 0;
    }
  }
  auto numberOf = [](const xlsOperand& o, double* v) {
    if (o.type == xlsOperand::kNumber || o.type == xlsOperand::kBoolean)
      *v = o.number;
    else if (o.type == xlsOperand::kText || o.type == xlsOperand::kEmpty)
      *v = 0;
    else
      return false;
    return true;
  };
  double a = 0, b = 0;
  if (alternate_ && numberOf(left, &a) && numberOf(right, &b)) return CompareNumbers(a, b);
  if (!alternate_) {
    if (right.type == xlsOperand::kEmpty) {
      if (left.type == xlsOperand::kNumber) return CompareNumbers(left.number, 0.0);
      if (left.type == xlsOperand::kText && left.text.empty()) return 0;
      if (left.type == xlsOperand::kBoolean) return left.number != 0 ? 1 : 0;
    }
    if (left.type == xlsOperand::kEmpty) {
      if (right.type == xlsOperand::kNumber) return CompareNumbers(0.0, right.number);
      if (right.type == xlsOperand::kText && right.text.empty()) return 0;
      if (right.type == xlsOperand::kBoolean) return right.number != 0 ? -1 : 0;
    }
  }
  return left.type < right.type ? -1 : 1;
}

// Both operands of a binary operator: an error operand is the result (the
// left one when both are errors); then each is coerced. The result slot is
// the left operand, now the top.
bool xlsCalculator::popTwo(bool text, xlsOperand* right) {
  *right = std::move(stack_.back());
  stack_.pop_back();
  xlsOperand& left = stack_.back();
  resolve(*right);
  resolve(left);
  if (left.isError()) return false;
  if (right->isError()) {
    left = std::move(*right);
    return false;
  }
  const bool rightOk = text ? toText(*right) : toNumber(*right);
  const bool leftOk = text ? toText(left) : toNumber(left);
  if (!leftOk) return false;
  if (!rightOk) {
    left = std::move(*right);
    return false;
  }
  return true;
}

void xlsCalculator::pushReference(const xlsToken& t) {
  int32_t r1 = t.row1 + ((t.relFlags & 1) ? shiftRow_ : 0);
  int32_t c1 = t.col1 + ((t.relFlags & 2) ? shiftCol_ : 0);
  int32_t r2 = t.row2 + ((t.relFlags & 4) ? shiftRow_ : 0);
  int32_t c2 = t.col2 + ((t.relFlags & 8) ? shiftCol_ : 0);
  xlsOperand op;
  if (!inGrid(r1, c1) || !inGrid(r2, c2))
    op.setError(4);
  else if (t.code == kPtgRef)
    op.setCellReference(r1, c1);
  else
    op.setArea(r1, c1, r2, c2);
  stack_.push_back(std::move(op));
}

void xlsCalculator::evalOperator(uint8_t code) {
  if (code == kPtgMissArg) {
    stack_.emplace_back();
    return;
  }
  if (stack_.empty()) return;
  if (code == kPtgUplus) return;
  if (code == kPtgUminus || code == kPtgPercent) {
    xlsOperand& top = stack_.back();
    if (toNumber(top)) top.number = code == kPtgUminus ? -top.number : top.number / 100.0;
    return;
  }
  if (stack_.size() < 2 || code < kPtgAdd || code > kPtgRange) return;
  if (code <= kPtgPower) {
    xlsOperand right;
    if (!popTwo(false, &right)) return;
    xlsOperand& left = stack_.back();
    const double a = left.number, b = right.number;
    switch (code) {
      case kPtgAdd:
        left.number = a + b;
        break;
      case kPtgSub:
        left.number = a - b;
        break;
      case kPtgMul:
        left.number = a * b;
        break;
      case kPtgDiv:
        if (b == 0)
          left.setError(2);
        else
          left.number = a / b;
        break;
      default:  // power
        if (a == 0 && b == 0) {
          left.setError(6);
        } else if (a < 0 && b > 0 && b < 1.0) {
          // A negative base has a real root only for an odd root: (-8)^(1/3).
          double n = 1.0 / b;
          double k = std::trunc(n);
          if (std::fabs(n - k) < k * 1e-15 && std::fmod(k, 2.0) != 0)
            left.number = -std::pow(-a, b);
          else
            left.setError(6);
        } else {
          left.number = std::pow(a, b);
        }
        break;
    }
    // Overflow and not-a-number are no value a cell can hold.
    if (left.type == xlsOperand::kNumber && !std::isfinite(left.number)) left.setError(6);
    return;
  }
  if (code == kPtgConcat) {
    xlsOperand right;
    if (popTwo(true, &right)) stack_.back().text += right.text;
    return;
  }
  xlsOperand right = std::move(stack_.back());
  stack_.pop_back();
  xlsOperand& left = stack_.back();
  if (code >= kPtgLt && code <= kPtgNe) {
    resolve(right);
    resolve(left);
    if (left.isError()) return;
    if (right.isError()) {
      left = std::move(right);
      return;
    }
    const int32_t c = compare(left, right);
    bool r = false;
    switch (code) {
      case kPtgLt:
        r = c < 0;
        break;
      case kPtgLe:
        r = c <= 0;
        break;
      case kPtgEq:
        r = c == 0;
        break;
      case kPtgGe:
        r = c >= 0;
        break;
      case kPtgGt:
        r = c > 0;
        break;
      default:
        r = c != 0;
        break;
    }
    left.setBool(r);
    return;
  }
  // Reference operators: both sides must be references on this sheet.
  if (!left.isReference() || !right.isReference()) {
    if (left.isError()) return;
    if (right.isError())
      left = std::move(right);
    else
      left.setError(3);
    return;
  }
  if (code == kPtgUnion) {
    left.setError(3);  // lists of areas are not held yet
    return;
  }
  if (code == kPtgRange) {
    left.setArea(std::min(left.row1, right.row1), std::min(left.col1, right.col1),
                 std::max(left.row2, right.row2), std::max(left.col2, right.col2));
    return;
  }
  const int32_t r1 = std::max(left.row1, right.row1), r2 = std::min(left.row2, right.row2);
  const int32_t c1 = std::max(left.col1, right.col1), c2 = std::min(left.col2, right.col2);
  if (r1 > r2 || c1 > c2)
    left.setError(1);
  else if (r1 == r2 && c1 == c2)
    left.setCellReference(r1, c1);
  else
    left.setArea(r1, c1, r2, c2);
}

void xlsCalculator::evalFunction(const xlsToken& t) {
  const size_t n = std::min<size_t>(t.argCount, stack_.size());
  xlsOperand* args = stack_.data() + (stack_.size() - n);
  xlsOperand result;
  const xlsFunctionInfo* info = findFunctionByIndex(t.function);
  if (info != nullptr && n < info->minArgs) {
    stack_.resize(stack_.size() - n);
    stack_.emplace_back();
    stack_.back().setError(3);
    return;
  }
  auto firstError = [&](xlsOperand& o) {
    result = o;
    return false;
  };
  switch (t.function) {
    case 4:     // SUM
    case 36:    // AND
    case 37: {  // OR
      // References add their numbers (and booleans for AND/OR) and skip
      // text; a value given directly is coerced.
      double sum = 0;
      bool any = false, all = true, some = false, failed = false;
      auto take = [&](double v) {
        sum += v;
        any = true;
        all = all && v != 0;
        some = some || v != 0;
      };
      for (size_t i = 0; i < n && !failed; ++i) {
        xlsOperand& a = args[i];
        if (a.isReference()) {
          int32_t lastRow = kA1MaxRows - 1, lastCol = kA1MaxColumns - 1;
          if (cells_ != nullptr) cells_->getUsedArea(&lastRow, &lastCol);
          const int32_t r2 = std::min(a.row2, lastRow), c2 = std::min(a.col2, lastCol);
          xlsOperand cell;
          for (int32_t r = a.row1; r <= r2 && !failed; ++r) {
            for (int32_t c = a.col1; c <= c2; ++c) {
              readCell(r, c, &cell);
              if (cell.type == xlsOperand::kNumber ||
                  (t.function != 4 && cell.type == xlsOperand::kBoolean)) {
                take(cell.number);
              } else if (cell.isError()) {
                failed = !firstError(cell);
                break;
              }
            }
          }
        } else if (a.type == xlsOperand::kEmpty && t.function == 4) {
          take(0);
        } else if (t.function == 4 ? !toNumber(a) : !toBoolean(a)) {
          failed = !firstError(a);
        } else {
          take(a.number);
        }
      }
      if (failed) break;
      if (t.function == 4)
        result.setNumber(sum);
      else if (!any)
        result.setError(3);
      else
        result.setBool(t.function == 36 ? all : some);
      break;
    }
    case 1: {  // IF: the chosen argument as it is (a reference stays one)
      xlsOperand cond = args[0];
      if (!toBoolean(cond)) {
        result = cond;
        break;
      }
      if (cond.number != 0)
        result = args[1];
      else if (n >= 3)
        result = args[2];
      else
        result.setBool(false);
      if (result.type == xlsOperand::kEmpty) result.setNumber(0);
      break;
    }
    case 19:
      result.setNumber(3.14159265358979);
      break;
    case 34:
    case 35:
      result.setBool(t.function == 34);
      break;
    case 38: {
      result = args[0];
      if (toBoolean(result)) result.setBool(result.number == 0);
      break;
    }
    case 20:
    case 24:
    case 25: {
      result = args[0];
      if (!toNumber(result)) break;
      if (t.function == 20) {
        if (result.number < 0)
          result.setError(6);
        else
          result.number = std::sqrt(result.number);
      } else {
        result.number = t.function == 24 ? std::fabs(result.number) : std::floor(result.number);
      }
      break;
    }
    case 27:
    case 39: {
      xlsOperand a = args[0], b = args[1];
      if (!toNumber(a)) {
        result = a;
        break;
      }
      if (!toNumber(b)) {
        result = b;
        break;
      }
      if (t.function == 27) {
        result.setNumber(roundDecimals(
            a.number, static_cast<int32_t>(std::trunc(std::max(-1e4, std::min(1e4, b.number))))));
      } else if (b.number == 0) {
        result.setError(2);
      } else {
        result.setNumber(a.number - b.number * std::floor(a.number / b.number));
      }
      break;
    }
    default:
      result.setError(5);  // a function this engine does not know
      break;
  }
  stack_.resize(stack_.size() - n);
  stack_.push_back(std::move(result));
}

void xlsCalculator::evaluate(const xlsFormula& formula, int32_t row, int32_t col,
                             xlsOperand* result) {
  row_ = row;
  col_ = col;
  shiftRow_ = row - formula.baseRow;
  shiftCol_ = col - formula.baseColumn;
  stack_.clear();
  // The parser recorded the deepest the stack gets; the vector still grows
  // past it should a hand-built chain need more.
  stack_.reserve(static_cast<size_t>(formula.peakDepth) + 1);
  for (const xlsToken& t : formula.tokens) {
    switch (t.code) {
      case kPtgNum:
        stack_.emplace_back();
        stack_.back().setNumber(t.number);
        break;
      case kPtgStr:
        stack_.emplace_back();
        stack_.back().setText(t.text);
        break;
      case kPtgBool:
        stack_.emplace_back();
        stack_.back().setBool(t.number != 0);
        break;
      case kPtgErr:
        stack_.emplace_back();
        stack_.back().setError(static_cast<int32_t>(t.number));
        break;
      case kPtgName:  // defined names are not resolved yet
        stack_.emplace_back();
        stack_.back().setError(5);
        break;
      case kPtgRef:
      case kPtgArea:
        pushReference(t);
        break;
      case kPtgFuncVar:
        evalFunction(t);
        break;
      default:
        evalOperator(t.code);
        break;
    }
  }
  if (stack_.empty()) {
    result->setError(8);
    return;
  }
  *result = std::move(stack_.back());
  stack_.clear();
  resolve(*result);
  if (result->type == xlsOperand::kEmpty) result->setNumber(0);
}
