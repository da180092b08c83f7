// Runs a formula's tokens on an operand stack at one cell, with Excel's
// coercion, comparison and error rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsDatabaseQuery.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFuncVarEvaluator.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/formula/xlsValueInterface.h"
#include "sheet/ranges/xlsA1Reference.h"

class xlsFunctionInfo;
class xlsRangeTotals;

class xlsCalculator {
 public:
  // Names nest at most this deep (a name whose formula uses a name ...).
  static constexpr int32_t kMaxNameDepth = 64;

  explicit xlsCalculator(const xlsCellSource* cells) : cells_(cells) {}

  // The sheet's alternate expression evaluation: text counts as 0 in
  // arithmetic and comparison, and concatenation refuses non-text.
  void setAlternateEvaluation(bool on) { alternate_ = on; }
  bool isAlternateEvaluation() const { return alternate_; }
  // The workbook's 1904 date system.
  void setDate1904(bool on) { date1904_ = on; }
  bool isDate1904() const { return date1904_; }

  // Evaluates the formula at (row, col) of the source's current sheet:
  // relative references move by the distance from the formula's base cell.
  // The result is a plain value (a reference result is read by implicit
  // intersection; an empty cell is 0).
  void evaluate(const xlsFormula& formula, int32_t row, int32_t col, xlsOperand* result);
  // The same for an array formula: areas given to operators, to IF and to
  // arguments that take single values are read as matrices and computed
  // place by place; a matrix result stays a matrix (its empty places 0), any
  // other result is read as evaluate reads it.
  void evaluateArray(const xlsFormula& formula, int32_t row, int32_t col, xlsOperand* result);

  // Totals shared by the SUMs of one recalculation pass (borrowed; null:
  // every area is walked). Only the areas the formula computed names in
  // its own references use them (see xlsRangeTotals).
  void shareRangeTotals(xlsRangeTotals* totals) { totals_ = totals; }
  // The total of an area argument of SUM from the shared totals: -1 when
  // they cannot give it (the caller walks the area), 0 with the sum in
  // *sum, 1 with the area's first error in *result.
  int32_t sharedAreaTotal(const xlsOperand& area, double* sum, xlsOperand* result);

  // Coercions in place; false when the operand is (or became) an error.
  void resolve(xlsOperand& op);
  bool toNumber(xlsOperand& op);
  // Argument i of n as a number in `*x`; false with the failing value (an
  // error, or #VALUE! for text that is no number) in `*result`. A missing
  // argument counts as empty.
  bool numberArgument(xlsOperand* args, size_t n, size_t i, double* x, xlsOperand* result);
  // The values of arguments from..to-1 of n appended to `out`: references
  // and arrays give their numbers (with `all`, the A forms, text as 0 and
  // booleans as 0 or 1), other direct values are coerced (empty ones passed
  // over with `skipEmpty`). False with the first error (or #VALUE! for a
  // reference that cannot be walked) in `*result`.
  bool collectNumbers(xlsOperand* args, size_t n, size_t from, size_t to, bool all, bool skipEmpty,
                      std::vector<double>* out, xlsOperand* result);
  bool toText(xlsOperand& op);
  bool toBoolean(xlsOperand& op);
  // The ranged forms: #VALUE! for a number beyond the largest double, a
  // negative one or one above 65535 (toUInt16), or one outside -32768..32767
  // (toInt16). The OrDefault forms give an empty operand (a missing
  // argument) the default first.
  bool toFiniteNumber(xlsOperand& op);
  bool toFiniteNumberOrDefault(xlsOperand& op, int32_t fallback);
  bool toUInt16(xlsOperand& op);
  bool toUInt16OrDefault(xlsOperand& op, int32_t fallback);
  bool toInt16(xlsOperand& op);
  // Strict: only a boolean, or a number given directly, is a boolean; a
  // number read from a cell, text or an empty value is #VALUE!. Not strict:
  // as toBoolean.
  bool toBoolean(xlsOperand& op, bool strict);
  bool toBooleanOrDefault(xlsOperand& op, bool fallback, bool strict);
  // A boolean holding exactly 0 or 1; getBool its truth (false on failure).
  bool toBooleanValue(xlsOperand& op);
  bool getBool(xlsOperand& op);
  bool toTextOrDefault(xlsOperand& op, const std::string& fallback);
  // -1, 0 or 1 between two resolved operands that are not errors.
  int32_t compare(const xlsOperand& left, const xlsOperand& right) const;

  // A cell's value; #REF! outside the grid or on an unknown sheet.
  bool readCell(int32_t sheet, int32_t row, int32_t col, xlsOperand* out);
  // A cell of the current sheet read into out (text and error cells whole,
  // booleans as booleans holding 1 or 0); no cell, or a place outside the
  // grid, clears out to empty (false for outside).
  bool readCachedCell(int32_t row, int32_t col, xlsOperand* out);
  // Pushes the value of a cell of the current sheet; a relative coordinate
  // is the base cell's, moved to the cell being computed (wrapping at the
  // grid's edges).
  void pushCellValue(int32_t row, bool rowIsRelative, int32_t col, bool colIsRelative);
  // Implicit intersection: the cell of the rectangle that a single value
  // stands for at the cell being computed (a single column at its row, a
  // single row at its column, a single cell itself) read into out; #VALUE!
  // (false) when there is none.
  bool intersectArea(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                     xlsOperand* out);
  // Pushes the next number of the engine's random generator (0 < x < 1).
  void pushRandom();
  // Seeds the generator from the clock's second at the sheet engine's
  // start (second x 1000; a seed of 0 becomes 1).
  static void seedRandom(int32_t second);
  // The generator's next number (pushRandom pushes it).
  static double nextRandom();
  // Calls visit(cell) for every cell of a reference that may hold a value
  // (rows first, clipped to each sheet's used area) over every sheet of a
  // span, every reference of a union, or every value of an array; stops when
  // visit answers false. False for a reference on no sheet.
  template <typename Visit>
  bool forEachCell(const xlsOperand& ref, Visit&& visit);
  // Whether a reference among the arguments names a cell that holds
  // nothing: a single cell that is empty, or an empty cell of an area
  // inside the sheet's used area.
  bool referencesMissingCell(const xlsOperand* args, size_t n);

  // Text read as a number as typed input is (spaces, percent, currency,
  // dates and times); false when it is no number.
  static bool textToNumber(const std::string& text, bool date1904, double* out);
  // Texts compared as formulas compare them (by letters and accents, case
  // aside; see CompareTextCollated): -1, 0 or 1.
  static int32_t compareText(const std::string& a, const std::string& b);
  // True when the calculator computes the function of that index itself.
  static bool isImplemented(int32_t index);
  // The same for a call token: a call by name is computed when the name is
  // one of the add-in functions this engine knows.
  static bool isImplemented(const xlsToken& call);
  static bool isAddInImplemented(const std::string& name);
  static bool isBondFunction(const std::string& name);
  static bool isEngineeringFunction(const std::string& name);
  static bool isCalendarFunction(const std::string& name);
  static bool isBesselFunction(const std::string& name);
  static bool isConvertFunction(const std::string& name);
  int32_t getRow() const { return row_; }
  int32_t getColumn() const { return col_; }

  // The evaluator of the variable-argument built-ins (its status tells of
  // the last call it computed).
  const xlsFuncVarEvaluator& getFuncVarEvaluator() const { return funcVar_; }
  // The operand stack between evaluations: a caller that runs a single
  // call pushes its arguments, lets the evaluator compute it and reads the top.
  void push(const xlsOperand& op) { stack_.push_back(op); }
  void pushError(int32_t code) {
    stack_.emplace_back();
    stack_.back().setError(code);
  }
  // Removes the top operand (nothing on an empty stack).
  void pop() {
    if (!stack_.empty()) stack_.pop_back();
  }
  size_t getDepth() const { return stack_.size(); }
  // The top operand; null on an empty stack.
  const xlsOperand* top() const { return stack_.empty() ? nullptr : &stack_.back(); }
  // The top argc operands give way to what info's evaluateVariable makes of
  // them; false, the stack untouched, when it leaves the call.
  bool callOnStack(const xlsFunctionInfo& info, const xlsToken& call, int32_t argc);
  // Computes a call of the variable-argument evaluator on the stack.
  void evaluateCall(const xlsToken& call) { funcVar_.evaluate(*this, call); }

  // What typed tokens run on the stack.
  // One token of a chain in the generic way (an attribute token does nothing).
  void runToken(const xlsToken& t, int32_t depth = 0);
  // An operator's routine (token codes 3-20 and the missing argument).
  void runOperator(uint8_t code) { evalOperator(code); }
  // A function call's routine, on its arguments at the top of the stack.
  void runCall(const xlsToken& call) { evalFunction(call); }
  // Pushes an empty operand and gives it for filling in.
  xlsOperand& pushEmpty() {
    stack_.emplace_back();
    return stack_.back();
  }
  // The top operand for change; null on an empty stack.
  xlsOperand* topOperand() { return stack_.empty() ? nullptr : &stack_.back(); }
  // What a library evaluates through: the operand i places above the top
  // (negative: below it) seen as a value (outside the stack: an empty
  // value), and the setters of the top operand (an empty stack first takes
  // the operand they fill). getExtra answers the extra word nothing sets.
  xlsOperandView getArgument(int32_t i);
  int32_t getExtra() const { return 0; }
  void setTopBoolean(bool b) { topForSetting().setBool(b); }
  void setTopNumber(double x) { topForSetting().setNumber(x); }
  void setTopError(int32_t code) { topForSetting().setError(code); }
  void setTopText(const std::string& text) { topForSetting().setText(text); }
  void setTopTextUnits(const std::u16string& units);
  // The top operand as a finite number, a single-cell reference read first;
  // null (the operand as it was, or read) when it is no finite number.
  xlsOperand* numberTop();
  // The cell at (row, col), relative coordinates moved to the cell being
  // computed, lies on the grid.
  bool cellInGrid(int32_t row, bool rowIsRelative, int32_t col, bool colIsRelative) const;
  // pushCellValue with both coordinates relative.
  void pushCellValueRel(int32_t row, int32_t col) { pushCellValue(row, true, col, true); }
  // A cell of the current sheet read as a finite number into *out (relative
  // coordinates moved as for pushCellValue); false, nothing pushed, when it
  // is off the grid or holds anything else. readOperandCell takes both
  // coordinates relative.
  bool readOperandCellAt(int32_t row, bool rowIsRelative, int32_t col, bool colIsRelative,
                         double* out);
  bool readOperandCell(int32_t row, int32_t col, double* out) {
    return readOperandCellAt(row, true, col, true, out);
  }

 private:
  friend class xlsFuncVarEvaluator;
  friend class xlsDatabaseFunction;
  friend class xlsDatabaseQuery;
  friend class xlsArrayStatFunction;
  friend class xlsDistributionFunction;
  friend class xlsInfoFunction;
  friend class xlsAddInFunction;
  friend class xlsFinancialFunction;
  friend class xlsEngineeringFunctionLibrary;
  friend class xlsAnalysisFunction;
  friend class xlsAggregateDriver;

  template <typename Take>
  bool walkArgument(const xlsOperand& a, xlsOperand* result, Take&& take);
  template <typename Visit>
  bool walkReference(const xlsOperand& ref, Visit& visit, bool* going);
  // One rectangle of one sheet, clipped to the sheet's used area, rows
  // first; clears *going when visit answers false.
  template <typename Visit>
  void walkArea(Visit& visit, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                int32_t col2, bool* going);
  void evaluateKeeping(const xlsFormula& formula, int32_t row, int32_t col, xlsOperand* result,
                       bool keepArray);
  void run(const xlsFormula& formula, int32_t depth);
  void runRange(const xlsFormula& formula, size_t from, size_t to, int32_t depth);
  // Array formulas: an area becomes the matrix of its values (false, with
  // #VALUE!, past the size limit); operators apply place by place; IF with
  // a matrix condition chooses place by place.
  bool toMatrix(xlsOperand& op);
  bool elementwiseOperator(uint8_t code);
  // A function given a matrix for an argument that takes single values
  // runs once per place; false when no such argument (or it returns arrays).
  bool liftOverArrays(const xlsToken& t);
  size_t arrayIf(const xlsFormula& formula, const xlsToken& t, size_t at, int32_t depth);
  size_t runAttribute(const xlsToken& t, size_t at, size_t count);
  // A reference into another workbook, read at once: its cell's value, or
  // its area's values as an array (#REF! when the workbook is unknown).
  void pushExternal(const xlsToken& t, int32_t r1, int32_t c1, int32_t r2, int32_t c2);
  void pushReference(const xlsToken& t);
  void pushName(const xlsToken& t, int32_t depth);
  bool popTwo(bool text, xlsOperand* right);
  void evalOperator(uint8_t code);
  // A call: the variable-argument built-ins through their evaluator, the
  // functions of the libraries through their objects, the rest here.
  void evalFunction(const xlsToken& t);
  // Computes a call of n arguments into result (the stack is not touched).
  void computeCall(const xlsToken& t, xlsOperand* args, size_t n, xlsOperand* result);
  // The top n operands give way to the call's result (#NUM! for a number
  // that is not finite).
  void storeCall(size_t n, xlsOperand&& result);
  // The arguments given to a value accumulator: direct ones with addValue,
  // the values of references and arrays with addCell. False when the walk
  // ended with the result set (an error of a cell or of a direct argument
  // the accumulator took, or #REF! for a reference on no sheet); then
  // finish has not run. True: the caller finishes.
  bool aggregateValues(xlsOperand* args, size_t n, xlsValueAccumulator* acc, xlsOperand* result);
  static bool isPairIndex(int32_t index);
  static bool isCollectingIndex(int32_t index);
  void evalPairFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  // The function families of their own files; each answers false for an
  // index it does not compute.
  bool evalLookupFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalDateFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalTextFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalDatabaseFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  // The database query of the database functions, made on the first call.
  xlsDatabaseQuery& databaseQuery();
  // The areas of a reference argument appended to out (a union gives each of
  // its references); false for an argument that is no reference.
  static bool collectAreas(const xlsOperand& arg, std::vector<xlsOperand>* out);
  bool evalFinancialFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalStatisticalFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalAddInFunction(const std::string& name, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalBondFunction(const std::string& name, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalEngineeringFunction(const std::string& name, xlsOperand* args, size_t n,
                               xlsOperand* result);
  bool evalCalendarFunction(const std::string& name, xlsOperand* args, size_t n,
                            xlsOperand* result);
  bool evalBesselFunction(const std::string& name, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalConvertFunction(const std::string& name, xlsOperand* args, size_t n, xlsOperand* result);
  // The array statistics (MODE, PERCENTILE, RANK, PROB, the matrix
  // functions ...), SUBTOTAL, and the distributions with their tests.
  bool evalArrayStatisticsFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  bool evalDistributionFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  // INFO and CELL.
  bool evalInformationFunction(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  void subtotal(xlsOperand* args, size_t n, xlsOperand* result);
  // SUBTOTAL's walk over one rectangle of a reference (other SUBTOTAL
  // cells, and from 101 hidden rows, passed over): false when it stopped
  // with an error in result. Each value present goes to addSubtotalValue;
  // finishSubtotal writes the function's result.
  bool walkSubtotalArea(int32_t functionNumber, const xlsOperand& ref, xlsOperand* result);
  void addSubtotalValue(const xlsOperand& value);
  void finishSubtotal(int32_t functionNumber, xlsOperand* result);
  std::vector<double> subtotalNumbers_;
  int64_t subtotalPresent_ = 0;
  void fvSchedule(xlsOperand* args, size_t n, xlsOperand* result);
  // Lookup helpers: a value of a table argument (an array or one area of one
  // sheet), the used length of a run of cells, the position along a table's
  // row or column that matches (-1 none), the conditional aggregates and
  // INDIRECT.
  void tableCell(const void* table, int32_t i, int32_t j, xlsOperand* out);
  int32_t usedLength(int32_t sheet, int32_t row, int32_t col, int32_t length, bool alongRows) const;
  int32_t searchVector(const xlsOperand& value, const void* table, bool alongRows, int32_t fixed,
                       int32_t length, int32_t matchType);
  void conditionalAggregate(int32_t index, xlsOperand* args, size_t n, xlsOperand* result);
  // The conditional aggregates by name: AVERAGEIF(range, criteria[,
  // average range]), COUNTIFS(range1, criteria1, ...), and SUMIFS (average
  // false) or AVERAGEIFS (average true) (sum range, range1, criteria1, ...).
  void averageIf(xlsOperand* args, size_t n, xlsOperand* result) {
    conditionalAggregate(371, args, n, result);
  }
  void countIfs(xlsOperand* args, size_t n, xlsOperand* result) {
    conditionalAggregate(369, args, n, result);
  }
  void sumOrAverageIfs(xlsOperand* args, size_t n, xlsOperand* result, bool average) {
    conditionalAggregate(average ? 372 : 370, args, n, result);
  }
  // Two areas of as many rows and as many columns (the criteria ranges of
  // the multi-criteria functions must share the first one's shape).
  static bool sameShape(const xlsOperand& a, const xlsOperand& b);
  void indirect(xlsOperand* args, size_t n, xlsOperand* result);

  const xlsCellSource* cells_;  // borrowed
  bool alternate_ = false;
  bool date1904_ = false;
  int32_t sheet_ = 0;
  int32_t sheetCount_ = 1;  // of the source, taken when an evaluation starts
  int32_t row_ = 0, col_ = 0;
  int32_t shiftRow_ = 0, shiftCol_ = 0;
  // The formula evaluate runs and its shift (names run their own tokens).
  const xlsFormula* formula_ = nullptr;
  int32_t formulaShiftRow_ = 0, formulaShiftCol_ = 0;
  xlsRangeTotals* totals_ = nullptr;  // borrowed
  bool arrayMode_ = false;  // an array formula is being computed
  // While set, the aggregation walks pass over booleans of referenced cells
  // even under the alternate evaluation (AVERAGE, MIN, MAX, the variances,
  // PRODUCT); without it the alternate evaluation counts them as numbers.
  bool skipNonNumeric_ = false;
  std::vector<xlsOperand> stack_;
  // The value getArgument shows for a place outside the stack.
  xlsOperand outside_;
  xlsOperand& topForSetting() {
    if (stack_.empty()) stack_.emplace_back();
    return stack_.back();
  }
  xlsFuncVarEvaluator funcVar_;
  std::unique_ptr<xlsDatabaseQuery> databaseQuery_;
  // The area lists of the database and criteria arguments of the last call.
  std::vector<xlsOperand> databaseAreas_, criteriaAreas_;
};

template <typename Visit>
bool xlsCalculator::forEachCell(const xlsOperand& ref, Visit&& visit) {
  if (ref.type == xlsOperand::kArray) {
    for (const xlsOperand& item : ref.items) {
      if (!visit(item)) break;
    }
    return true;
  }
  bool going = true;
  if (ref.type != xlsOperand::kUnion) return walkReference(ref, visit, &going);
  for (const xlsOperand& item : ref.items) {
    if (!walkReference(item, visit, &going)) return false;
    if (!going) break;
  }
  return true;
}

template <typename Visit>
bool xlsCalculator::walkReference(const xlsOperand& ref, Visit& visit, bool* going) {
  if (ref.sheet1 < 0 || ref.sheet2 >= sheetCount_ || ref.sheet1 > ref.sheet2) return false;
  for (int32_t s = ref.sheet1; s <= ref.sheet2 && *going; ++s)
    walkArea(visit, s, ref.row1, ref.col1, ref.row2, ref.col2, going);
  return true;
}

template <typename Visit>
void xlsCalculator::walkArea(Visit& visit, int32_t sheet, int32_t row1, int32_t col1,
                             int32_t row2, int32_t col2, bool* going) {
  int32_t lastRow = kA1MaxRows - 1, lastCol = kA1MaxColumns - 1;
  if (cells_ != nullptr) cells_->getUsedArea(sheet, &lastRow, &lastCol);
  const int32_t r2 = std::min(std::min(row2, lastRow), kA1MaxRows - 1);
  const int32_t c2 = std::min(std::min(col2, lastCol), kA1MaxColumns - 1);
  xlsOperand cell;
  for (int32_t r = std::max(row1, 0); r <= r2; ++r) {
    for (int32_t c = std::max(col1, 0); c <= c2; ++c) {
      // Inside the grid and on a known sheet: the source is read directly.
      if (cells_ != nullptr)
        cells_->readCell(sheet, r, c, &cell);
      else
        cell.setEmpty();
      if (!visit(cell)) {
        *going = false;
        return;
      }
    }
  }
}
