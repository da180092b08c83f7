// The pieces the calculator is built from: the evaluator of the
// variable-argument built-ins (its slots, the indices it leaves alone, the
// passing on of argument errors, its status), the library and add-in
// objects computing their own calls, the operand's base with its neutral
// answers, the value views, the 3-D reference token and the pointer array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/functions/xlsCalendarFunctions.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xls3DRefToken.h"
#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsCalcGroup.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsFuncVarEvaluator.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/formula/xlsOperandBase.h"
#include "sheet/formula/xlsPointerArray.h"
#include "sheet/formula/xlsSheetRange.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/formula/xlsValueInterface.h"
#include "common/context/KrEngineContext.h"
#include "sheet/edits/xlsAdvancedFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {

// A1:C4 of one sheet: a header row (Name, Size, Flag) and three records.
class SmallTable : public xlsCellSource {
 public:
  SmallTable() {
    const char* heads[] = {"Name", "Size", "Flag"};
    for (int32_t c = 0; c < 3; ++c) cells_[0][c].setText(heads[c]);
    const char* names[] = {"a", "b", "a"};
    for (int32_t r = 0; r < 3; ++r) cells_[r + 1][0].setText(names[r]);
    cells_[1][1].setNumber(4);
    cells_[2][1].setText("n/a");
    cells_[3][1].setBool(true);
    cells_[1][2].setBool(true);
    cells_[2][2].setNumber(7);
    cells_[3][2].setBool(false);
    cells_[5][0].setText("Name");
    cells_[6][0].setText("a");
  }
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    if (row >= 0 && row < 7 && col >= 0 && col < 3)
      *out = cells_[row][col];
    else
      out->setEmpty();
  }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = 6, *lastCol = 2;
  }

 private:
  xlsOperand cells_[7][3];
};

xlsOperand Number(double x) {
  xlsOperand v;
  v.setNumber(x);
  return v;
}

xlsOperand Text(const char* s) {
  xlsOperand v;
  v.setText(s);
  return v;
}

xlsOperand Error(int32_t code) {
  xlsOperand v;
  v.setError(code);
  return v;
}

xlsToken Call(int16_t index, uint16_t argCount) {
  xlsToken t;
  t.code = kPtgFuncVar;
  t.function = index;
  t.argCount = argCount;
  return t;
}

std::unique_ptr<xlsBook> MakeBook(const char* name, std::vector<const char*> sheets) {
  xlsSetLargeGrid(false);
  auto book = std::make_unique<xlsBook>(nullptr, false, false);
  book->reset(true);
  while (book->getCount() < static_cast<int32_t>(sheets.size())) book->addSheet(book->getCount());
  for (size_t i = 0; i < sheets.size(); ++i)
    book->getSheet(static_cast<int32_t>(i))->setName(KrString(sheets[i]));
  book->name = KrString(name);
  return book;
}

xlsOperand EvaluateText(const xlsCellSource& cells, const std::string& text, bool alternate,
                        int16_t* status = nullptr) {
  xlsFormula f;
  xlsFormulaParser parser;
  xlsOperand r;
  if (parser.parse(text, 10, 5, &f) != 0) return Text("parse error");
  xlsCalculator calc(&cells);
  calc.setAlternateEvaluation(alternate);
  calc.evaluate(f, 10, 5, &r);
  if (status != nullptr) *status = calc.getFuncVarEvaluator().getStatus();
  return r;
}

}  // namespace

TEST(FuncVarEvaluator, FamiliesOfTheIndices) {
  using E = xlsFuncVarEvaluator;
  const struct {
    int32_t index;
    E::Family family;
  } rows[] = {
      {0, E::kAggregate},     {1, E::kAggregate},       {100, E::kAggregate},
      {372, E::kAggregate},   {8, E::kLookup},          {255, E::kLookup},
      {150, E::kLookup},      {13, E::kText},           {336, E::kText},
      {70, E::kText},         {11, E::kFinancial},      {247, E::kFinancial},
      {4, E::kNotComputed},  // SUM has its own token
      {227, E::kNotComputed}, {41, E::kNotComputed},    {373, E::kNotComputed},
      {-1, E::kNotComputed},  {32767, E::kNotComputed},
  };
  for (const auto& r : rows) EXPECT_EQ(E::familyOf(r.index), r.family) << r.index;
}

TEST(FuncVarEvaluator, ResultTakesTheFirstArgumentsSlot) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  // Something below the call stays where it is.
  calc.push(Text("below"));
  calc.push(Number(1));
  calc.push(Text("x"));
  calc.push(Number(3));
  calc.evaluateCall(Call(0, 3));  // COUNT(1,"x",3)
  ASSERT_EQ(calc.getDepth(), 2u);
  EXPECT_EQ(calc.top()->type, xlsOperand::kNumber);
  EXPECT_EQ(calc.top()->number, 2);
  calc.pop();
  EXPECT_EQ(calc.top()->text, "below");
  calc.pop();

  // Indices it does not compute leave slot first as the first argument left it.
  for (int16_t index : {227, 400, -3}) {
    calc.push(Text("first"));
    calc.push(Number(5));
    calc.evaluateCall(Call(index, 2));
    ASSERT_EQ(calc.getDepth(), 1u) << index;
    EXPECT_EQ(calc.top()->text, "first") << index;
    calc.pop();
  }
  // Without arguments the result slot is a new, empty one.
  calc.evaluateCall(Call(400, 0));
  ASSERT_EQ(calc.getDepth(), 1u);
  EXPECT_EQ(calc.top()->type, xlsOperand::kEmpty);
  calc.pop();
  // An empty stack and a short call are refused with an error, not a crash.
  calc.evaluateCall(Call(1, 3));
  ASSERT_EQ(calc.getDepth(), 1u);
  EXPECT_TRUE(calc.top()->isError());
}

TEST(FuncVarEvaluator, ArgumentErrorsPassOnTheLeftmost) {
  struct Case {
    std::vector<xlsOperand> args;
    int32_t first;  // the first slot's error after the walk, 0 none
  };
  const Case cases[] = {
      {{Number(1), Error(2), Number(3), Error(7)}, 2},
      {{Error(7), Error(2)}, 7},
      {{Number(1), Text("a")}, 0},
      {{Number(1), Number(2), Error(6)}, 6},
  };
  for (const Case& c : cases) {
    std::vector<xlsOperand> args = c.args;
    xlsFuncVarEvaluator::propagateArgumentErrors(args.data(), args.size());
    if (c.first == 0) {
      EXPECT_FALSE(args[0].isError());
      continue;
    }
    ASSERT_TRUE(args[0].isError());
    EXPECT_EQ(args[0].number, c.first);
  }
  // Conversions stop at the first failure and pass the errors on.
  const SmallTable cells;
  xlsCalculator calc(&cells);
  std::vector<xlsOperand> args = {Number(1), Error(2), Number(3), Error(7)};
  EXPECT_FALSE(xlsFuncVarEvaluator::requireNumbers(calc, args.data(), args.size()));
  EXPECT_EQ(args[0].number, 2);
  args = {Text("12"), Text(" 3 ")};
  EXPECT_TRUE(xlsFuncVarEvaluator::requireNumbers(calc, args.data(), args.size()));
  EXPECT_EQ(args[0].number, 12);
  EXPECT_EQ(args[1].number, 3);
  args = {Text("text"), Number(2)};
  EXPECT_FALSE(xlsFuncVarEvaluator::requireNumbers(calc, args.data(), args.size()));
  EXPECT_EQ(args[0].number, 3);  // #VALUE!
  args = {Number(2), Error(4)};
  EXPECT_FALSE(xlsFuncVarEvaluator::requireTexts(calc, args.data(), args.size()));
  EXPECT_EQ(args[0].number, 4);
}

TEST(FuncVarEvaluator, IfTellsAConditionThatIsNoBoolean) {
  const SmallTable cells;
  struct Case {
    const char* formula;
    int16_t status;
  };
  const Case cases[] = {
      {"IF(TRUE,1,2)", 0}, {"IF(NA(),1,2)", 4}, {"IF(\"maybe\",1,2)", 4},
      {"IF(1,NA(),2)", 0}, {"COUNT(NA())", 0},
  };
  for (const Case& c : cases) {
    int16_t status = -1;
    EvaluateText(cells, c.formula, false, &status);
    EXPECT_EQ(status, c.status) << c.formula;
  }
}

TEST(FuncVarEvaluator, AlternateEvaluationCountsReferencedBooleansExceptForTheStatistics) {
  // C2:C4 hold TRUE, 7 and FALSE.
  const SmallTable cells;
  struct Case {
    const char* formula;
    double plain, alternate;
  };
  const Case cases[] = {
      {"SUMSQ(C2:C4)", 49, 50}, {"COUNT(C2:C4)", 1, 3}, {"AVERAGE(C2:C4)", 7, 7},
      {"MAX(C2:C4)", 7, 7},     {"MIN(C2:C4)", 7, 7},   {"PRODUCT(C2:C4)", 7, 7},
      {"COUNTA(C2:C4)", 3, 3},
  };
  for (const Case& c : cases) {
    for (bool alternate : {false, true}) {
      const xlsOperand r = EvaluateText(cells, c.formula, alternate);
      ASSERT_EQ(r.type, xlsOperand::kNumber) << c.formula;
      EXPECT_EQ(r.number, alternate ? c.alternate : c.plain)
          << c.formula << (alternate ? " (alternate)" : "");
    }
  }
}

TEST(LibraryObjects, ComputeTheirOwnCalls) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  // DCOUNT(A1:C4,"Size",A6:A7) through the database library's object.
  const xlsFunctionInfo* dcount = table.getByIndex(40);
  ASSERT_NE(dcount, nullptr);
  ASSERT_FALSE(dcount->isBuiltIn());
  xlsOperand args[3];
  args[0].setArea(0, 0, 3, 2);
  args[0].setSheets(0, 0);
  args[1] = Text("Size");
  args[2].setArea(5, 0, 6, 0);
  args[2].setSheets(0, 0);
  xlsOperand result;
  const xlsToken call = Call(40, 3);
  ASSERT_TRUE(dcount->evaluate(calc, call, args, 3, &result));
  EXPECT_EQ(result.type, xlsOperand::kNumber);
  EXPECT_EQ(result.number, 1);  // rows 2 and 4 match; only row 2 holds a number
  // An entry of the built-in evaluators leaves the call to them.
  EXPECT_FALSE(table.getByIndex(4)->evaluate(calc, Call(4, 3), args, 3, &result));
  // An add-in function computes a call of its name.
  const xlsFunctionInfo* gcd = table.findAddIn("GCD", 3);
  ASSERT_NE(gcd, nullptr);
  xlsToken byName = Call(xlsFunctionInfo::kCallByName, 2);
  byName.text = "GCD";
  xlsOperand pair[2] = {Number(12), Number(18)};
  ASSERT_TRUE(gcd->evaluate(calc, byName, pair, 2, &result));
  EXPECT_EQ(result.number, 6);
}

TEST(LibraryObjects, DatabaseCountFollowsTheAlternateEvaluation) {
  const SmallTable cells;
  struct Case {
    const char* formula;
    bool alternate;
    double value;
  };
  // The "Size" cells of the records named "a": 4 and TRUE; the "Flag"
  // cells: TRUE and FALSE.
  const Case cases[] = {
      {"DCOUNT(A1:C4,\"Size\",A6:A7)", false, 1},
      {"DCOUNT(A1:C4,\"Size\",A6:A7)", true, 2},
      {"DCOUNTA(A1:C4,\"Size\",A6:A7)", false, 2},
      {"DCOUNT(A1:C4,,A6:A7)", false, 2},
      // Booleans are values only: no maximum, sum or product comes of them.
      {"DMAX(A1:C4,\"Flag\",A6:A7)", false, 0},
      {"DSUM(A1:C4,\"Size\",A6:A7)", false, 4},
      {"DPRODUCT(A1:C4,\"Flag\",A6:A7)", false, 0},
  };
  for (const Case& c : cases) {
    const xlsOperand r = EvaluateText(cells, c.formula, c.alternate);
    ASSERT_EQ(r.type, xlsOperand::kNumber) << c.formula;
    EXPECT_EQ(r.number, c.value) << c.formula << (c.alternate ? " (alternate)" : "");
  }
}

TEST(AdvancedFilterAggregate, BooleansCountAsNumbersUnlessTold) {
  for (bool asNumbers : {true, false}) {
    xlsAdvancedFilter::Aggregate a;
    a.booleansAsNumbers = asNumbers;
    xlsOperand result;
    xlsOperand t;
    t.setBool(true);
    a.add(Number(5), false, &result);
    a.add(t, false, &result);
    a.add(Text("x"), true, &result);
    a.add(Error(7), false, &result);
    a.add(Error(2), false, &result);
    EXPECT_EQ(a.rows, 5);
    EXPECT_EQ(a.numbers, 1);
    EXPECT_EQ(a.nonEmpty, 5);
    EXPECT_EQ(a.counted, 2);  // the number, and the text under the alternate evaluation
    EXPECT_EQ(a.first.number, 5);
    EXPECT_EQ(a.sum, asNumbers ? 6 : 5);
    EXPECT_EQ(a.secondSum, 5);
    EXPECT_EQ(a.product, 5);
    EXPECT_EQ(a.maximum, 5);
    EXPECT_EQ(a.minimum, asNumbers ? 1 : 5);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.number, 7);  // the first error stays
  }
}

TEST(OperandBase, APlainValueAnswersNoReferenceQuery) {
  const xlsOperandBase plain;
  EXPECT_EQ(plain.getNumber(), -1.0);
  EXPECT_FALSE(plain.isArray() || plain.isCellReference() || plain.isArea() || plain.isAreaList());
  const xlsOperand number = Number(42);
  const xlsOperand text = Text("t");
  for (const xlsOperandBase* v :
       {static_cast<const xlsOperandBase*>(&number), static_cast<const xlsOperandBase*>(&text)}) {
    EXPECT_FALSE(v->isArray() || v->isCellReference() || v->isArea() || v->isAreaList());
    EXPECT_FALSE(v->isSingleCell());
    EXPECT_EQ(v->getFirstRow(), -1);
    EXPECT_EQ(v->getLastRow(), -1);
    EXPECT_EQ(v->getFirstColumn(), -1);
    EXPECT_EQ(v->getLastColumn(), -1);
    EXPECT_EQ(v->getRowCount(), -1);
    EXPECT_EQ(v->getColumnCount(), -1);
    EXPECT_EQ(v->getSheetIndex(), -1);
    EXPECT_EQ(v->getSize(), -1);
    EXPECT_EQ(v->getMatrix(), nullptr);
    EXPECT_EQ(v->getElement(0), nullptr);
  }
  EXPECT_EQ(static_cast<const xlsOperandBase&>(number).getNumber(), 42);
  // The base's reference setters change nothing.
  xlsOperandBase base;
  base.setArea(1, 1, 2, 2);
  base.setMatrixSize(2, 2);
  EXPECT_EQ(base.type, xlsOperandBase::kEmpty);
}

TEST(OperandBase, ReferencesAndArraysAnswerWithTheirShape) {
  xlsOperand area;
  area.setArea(9, 4, 2, 1);  // corners stored ordered
  area.setSheets(1, 1);
  const xlsOperandBase& a = area;
  EXPECT_TRUE(a.isArea());
  EXPECT_FALSE(a.isSingleCell());
  EXPECT_EQ(a.getFirstRow(), 2);
  EXPECT_EQ(a.getLastRow(), 9);
  EXPECT_EQ(a.getFirstColumn(), 1);
  EXPECT_EQ(a.getLastColumn(), 4);
  EXPECT_EQ(a.getRowCount(), 8);
  EXPECT_EQ(a.getColumnCount(), 4);
  EXPECT_EQ(a.getSize(), 32);
  EXPECT_EQ(a.getSheetIndex(), 1);
  xlsOperand whole;
  whole.setArea(0, 0, 1048575, 16383);
  EXPECT_EQ(whole.getSize(), INT32_MAX);  // 2^34 cells: the count stops at the largest

  xlsOperand cell;
  cell.setCellReference(3, 3);
  EXPECT_TRUE(cell.isCellReference());
  EXPECT_TRUE(cell.isSingleCell());
  EXPECT_EQ(cell.getSize(), 1);

  xlsOperand matrix;
  matrix.setMatrixSize(2, 3);
  EXPECT_TRUE(matrix.isArray());
  EXPECT_EQ(matrix.getRowCount(), 2);
  EXPECT_EQ(matrix.getColumnCount(), 3);
  EXPECT_EQ(matrix.getSize(), 6);
  ASSERT_NE(matrix.getMatrix(), nullptr);
  EXPECT_NE(matrix.getElement(5), nullptr);
  EXPECT_EQ(matrix.getElement(6), nullptr);
  EXPECT_EQ(matrix.getElement(-1), nullptr);
  // A matrix too large (or of no size) is refused: the operand stays as it was.
  for (auto size : {std::pair<int32_t, int32_t>{100000, 100000}, {0, 4}, {-1, 2}}) {
    xlsOperand m = Number(1);
    m.setMatrixSize(size.first, size.second);
    EXPECT_EQ(m.type, xlsOperand::kNumber);
    EXPECT_TRUE(m.items.empty());
  }
}

// Areas over sheets, unions of references and the conversions to an area.
TEST(OperandBase, AreasOverSheetsUnionsAndConversions) {
  xlsOperand span;
  span.setArea3D(3, 7, 2, 1, 0, 0);  // each pair stored ordered
  EXPECT_TRUE(span.is3DArea());
  EXPECT_EQ(span.sheet1, 1);
  EXPECT_EQ(span.sheet2, 3);
  int32_t r1 = -9, c1 = -9, r2 = -9, c2 = -9;
  ASSERT_TRUE(span.getCorners(&r1, &c1, &r2, &c2));
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(c1, 0);
  EXPECT_EQ(r2, 7);
  EXPECT_EQ(c2, 2);
  xlsOperand one;
  one.setArea(0, 0, 1, 1);
  one.setSheets(2, 2);
  EXPECT_FALSE(one.is3DArea());

  // A union grows by references and by other unions, in order.
  xlsOperand list;
  list.setCellReference(4, 4);
  list.appendAreas(std::move(one));
  xlsOperand more;
  more.setCellReference(9, 9);
  xlsOperand other;
  other.setArea(5, 5, 6, 6);
  more.appendAreas(std::move(other));
  list.appendAreas(std::move(more));
  EXPECT_TRUE(list.isAreaList());
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[0].row1, 4);
  EXPECT_EQ(list.items[1].row2, 1);
  EXPECT_EQ(list.items[2].row1, 9);
  EXPECT_EQ(list.items[3].col2, 6);
  EXPECT_FALSE(list.getCorners(&r1, &c1, &r2, &c2));
  xlsOperand bad;
  bad.setCellReference(0, 0);
  bad.appendAreas(Number(2));
  EXPECT_TRUE(bad.isError());
  EXPECT_EQ(bad.number, 3);
  EXPECT_TRUE(bad.items.empty());

  struct Case {
    const char* name;
    xlsOperand value;
    bool converted;
    int16_t type;
    double number;
  };
  xlsOperand cell;
  cell.setCellReference(2, 3);
  xlsOperand area;
  area.setArea(1, 1, 4, 4);
  xlsOperand error;
  error.setError(2);
  const Case cases[] = {
      {"a cell becomes a one-cell area", cell, true, xlsOperand::kArea, 0},
      {"an area stays", area, true, xlsOperand::kArea, 0},
      {"an error stays", error, false, xlsOperand::kError, 2},
      {"a number becomes #N/A", Number(5), false, xlsOperand::kError, 7},
      {"a union becomes #N/A", list, false, xlsOperand::kError, 7},
  };
  for (const Case& c : cases) {
    xlsOperand v = c.value;
    EXPECT_EQ(v.toArea(), c.converted) << c.name;
    EXPECT_EQ(v.type, c.type) << c.name;
    if (c.type == xlsOperand::kError) {
      EXPECT_EQ(v.number, c.number) << c.name;
    }
  }
  xlsOperand reference = cell;
  reference.toArea();
  EXPECT_EQ(reference.row1, 2);
  EXPECT_EQ(reference.row2, 2);
  EXPECT_EQ(reference.col2, 3);
}

TEST(ValueViews, DefaultsForValuesAndAFormulaCellsSheet) {
  xlsValue number;
  number.setNumber(2.5);
  const xlsValueView v(&number);
  EXPECT_TRUE(v.isNumber());
  EXPECT_FALSE(v.isEmpty() || v.isString() || v.isBoolean() || v.isArea() || v.isSingleCell());
  EXPECT_EQ(v.getNumber(), 2.5);
  EXPECT_EQ(v.getFirstRow(), -1);
  EXPECT_EQ(v.getLastColumn(), -1);
  EXPECT_EQ(v.getRowCount(), -1);
  EXPECT_EQ(v.getSheet(), nullptr);
  EXPECT_EQ(v.getText(), "");
  EXPECT_FALSE(v.getBool());
  xlsValueView writable(&number);
  EXPECT_FALSE(writable.toBool() || writable.toNumberInPlace() || writable.toTextInPlace());

  auto book = MakeBook("Book.xlsx", {"One"});
  xlsFormulaCell cell(book->getSheet(0), 4, 2);
  const xlsFormulaCellView cv(&cell);
  EXPECT_EQ(cv.getSheet(), book->getSheet(0));
  EXPECT_EQ(cv.getFirstRow(), -1);
}

// A formula cell: made with the formula bit and no formula or chain link,
// its previous formula handed back on a swap, and the results a
// recalculation stores (a number into a number cell keeps the format and
// the formula bit, any other result replaces the value, an empty one is 0).
TEST(FormulaCells, ConstructionSwapAndStoredResults) {
  auto book = MakeBook("Book.xlsx", {"One"});
  xlsFormulaCell cell(book->getSheet(0), 7, 3);
  EXPECT_TRUE(cell.isFormula());
  EXPECT_EQ(cell.getRow(), 7);
  EXPECT_EQ(cell.getColumn(), 3);
  EXPECT_EQ(cell.formula(), nullptr);
  EXPECT_EQ(cell.nextInChain(), nullptr);
  EXPECT_EQ(cell.swapFormula(nullptr), nullptr);
  xlsFormulaCell bare(book->getSheet(0));
  EXPECT_TRUE(bare.isFormula());
  EXPECT_EQ(bare.getRow(), 0);
  EXPECT_EQ(bare.getColumn(), 0);

  cell.setFormatIndex(9);
  cell.storeResult(Number(4.5));
  ASSERT_TRUE(cell.isNumber());
  EXPECT_EQ(cell.getNumber(), 4.5);
  cell.storeResult(Number(-2));
  EXPECT_EQ(cell.getNumber(), -2);
  EXPECT_EQ(cell.getFormatIndex(), 9);
  EXPECT_TRUE(cell.isFormula());
  cell.storeResult(Text("abc"));
  EXPECT_TRUE(cell.isString());
  xlsOperand error;
  error.setError(7);
  cell.storeResult(error);
  EXPECT_TRUE(cell.isError());
  EXPECT_EQ(cell.getNumber(), 7);
  cell.storeResult(xlsOperand());
  ASSERT_TRUE(cell.isNumber());
  EXPECT_EQ(cell.getNumber(), 0);
  EXPECT_EQ(cell.getFormatIndex(), 9);
  EXPECT_TRUE(cell.isFormula());
}

// What a library reads and writes through the calculator: the operands
// around the top as values (an empty value outside the stack), and the top
// operand set as a boolean, a number, an error or a text.
TEST(ValueViews, TheCalculatorsArgumentsAndTopSetters) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  EXPECT_EQ(calc.getExtra(), 0);
  EXPECT_TRUE(calc.getArgument(0).isEmpty());  // nothing on the stack yet
  calc.setTopNumber(3.5);                        // an empty stack takes the operand
  ASSERT_EQ(calc.getDepth(), 1u);
  EXPECT_EQ(calc.getArgument(0).getNumber(), 3.5);
  calc.push(Text("abc"));
  calc.push(Number(7));
  EXPECT_EQ(calc.getArgument(0).getNumber(), 7);
  EXPECT_EQ(calc.getArgument(-1).getText(), "abc");
  EXPECT_EQ(calc.getArgument(-2).getNumber(), 3.5);
  EXPECT_TRUE(calc.getArgument(-3).isEmpty());
  EXPECT_TRUE(calc.getArgument(1).isEmpty());
  EXPECT_EQ(calc.getArgument(-3).getFirstRow(), -1);
  // The top is set in place; the operands below it stay.
  calc.setTopBoolean(true);
  EXPECT_TRUE(calc.getArgument(0).isBoolean());
  calc.setTopError(7);
  EXPECT_TRUE(calc.top()->isError());
  EXPECT_EQ(calc.top()->number, 7);
  calc.setTopText("x,y");
  EXPECT_EQ(calc.getArgument(0).getText(), "x,y");
  calc.setTopTextUnits(u"\uD55Cz");
  EXPECT_EQ(calc.top()->text, "\xED\x95\x9Cz");
  EXPECT_EQ(calc.getDepth(), 3u);
  EXPECT_EQ(calc.getArgument(-1).getText(), "abc");
}

TEST(ValueViews, AnOperandConvertsWithItsCalculator) {
  xlsOperand op = Text("12");
  xlsOperandView alone(&op, nullptr);
  EXPECT_FALSE(alone.toNumberInPlace());  // no calculator: no conversion
  EXPECT_TRUE(alone.isString());
  EXPECT_EQ(alone.getText(), "12");

  const SmallTable cells;
  xlsCalculator calc(&cells);
  xlsOperandView view(&op, &calc);
  EXPECT_TRUE(view.toNumberInPlace());
  EXPECT_TRUE(view.isNumber());
  EXPECT_EQ(view.getNumber(), 12);
  EXPECT_TRUE(view.getBool());
  EXPECT_TRUE(view.toTextInPlace());
  EXPECT_EQ(op.text, "12");
  op = Text("word");
  EXPECT_FALSE(view.toBool());
  EXPECT_TRUE(op.isError());
  EXPECT_EQ(view.getText(), "#VALUE!");

  xlsOperand area;
  area.setArea(1, 2, 3, 5);
  area.setSheets(0, 0);
  const xlsOperandView av(&area, &calc);
  EXPECT_TRUE(av.isArea());
  EXPECT_EQ(av.getFirstRow(), 1);
  EXPECT_EQ(av.getLastColumn(), 5);
  EXPECT_EQ(av.getRowCount(), 3);
  EXPECT_EQ(av.getColumnCount(), 4);

  // assign takes another value's plain value.
  xlsValue source;
  source.setBool(true);
  xlsOperand target = Number(1);
  xlsOperandView tv(&target, &calc);
  tv.assign(xlsValueView(&source));
  EXPECT_EQ(target.type, xlsOperand::kBoolean);
  EXPECT_EQ(target.number, 1);
  tv.assign(xlsOperandView(&op, nullptr));
  EXPECT_TRUE(target.isError());
  EXPECT_EQ(target.number, 3);
}

TEST(ThreeDReference, PrefixTextAndLostSheets) {
  struct Case {
    int16_t sheet1;
    const char* sheetText;
    const char* prefix;
  };
  const Case cases[] = {
      {1, "Sheet2", "Sheet2!"},
      {1, "My sheet", "'My sheet'!"},
      {0, "Jan:Mar", "Jan:Mar!"},
      {-1, "[Other.xlsx]Mar", "[Other.xlsx]Mar!"},  // a closed external workbook
      {-1, "[My Book.xlsx]Mar", "'[My Book.xlsx]Mar'!"},
      {-1, "", "#REF!"},  // its sheets were deleted
  };
  for (const Case& c : cases) {
    xlsToken t;
    t.code = kPtgRef3d;
    t.sheet1 = t.sheet2 = c.sheet1;
    t.sheetText = c.sheetText;
    std::string s;
    xls3DRefToken(&t).appendSheetPrefix(&s);
    EXPECT_EQ(s, c.prefix) << c.sheetText;
  }
  // A span whose sheets are gone reads as #REF! whatever the token says.
  xlsToken t;
  t.code = kPtgArea3d;
  t.sheet1 = t.sheet2 = 0;
  t.sheetText = "Data";
  xlsSheetRange gone(nullptr, -1, -1);
  std::string s;
  xls3DRefToken(&t, &gone).appendSheetPrefix(&s);
  EXPECT_EQ(s, "#REF!");
  EXPECT_TRUE(xls3DRefToken(&t, &gone).isDeleted());
  EXPECT_FALSE(xls3DRefToken(&t).isDeleted());
  EXPECT_EQ(xls3DRefToken(&t).getClassId(), 59);
}

TEST(ThreeDReference, EqualityHashAndSpansOfOtherWorkbooks) {
  xlsToken a;
  a.code = kPtgRef3d;
  a.sheet1 = a.sheet2 = -1;
  a.sheetText = "[Prices.xlsx]Q1";
  xlsToken b = a;
  EXPECT_TRUE(xls3DRefToken(&a).isEqual(xls3DRefToken(&b)));
  EXPECT_EQ(xls3DRefToken(&a).hashCode(), xls3DRefToken(&b).hashCode());
  b.sheetText = "[Prices.xlsx]Q2";
  EXPECT_FALSE(xls3DRefToken(&a).isEqual(xls3DRefToken(&b)));
  xlsToken area = a;
  area.code = kPtgArea3d;
  EXPECT_FALSE(xls3DRefToken(&a).isEqual(xls3DRefToken(&area)));
  EXPECT_EQ(xls3DRefToken(&a).getBookName(), "Prices.xlsx");

  auto book = MakeBook("Book.xlsx", {"S"});
  xlsFormulaManager manager;
  xls3DRefToken ra(&a);
  xlsSheetRange* span = ra.getSheetSpanFor(&manager, book.get());
  ASSERT_NE(span, nullptr);
  ASSERT_NE(span->getLink(), nullptr);
  EXPECT_EQ(span->getLink()->getDisplayName(), "Prices.xlsx");
  xlsToken same = a;
  EXPECT_EQ(xls3DRefToken(&same).getSheetSpanFor(&manager, book.get()), span);
  // With their spans the tokens compare by span too.
  xls3DRefToken withSpan(&same, span);
  EXPECT_TRUE(ra.isEqual(withSpan));
  EXPECT_FALSE(xls3DRefToken(&a).isEqual(withSpan));
  // A reference into the formula's own workbook has no link to make.
  xlsToken own;
  own.code = kPtgRef3d;
  own.sheet1 = own.sheet2 = 0;
  own.sheetText = "S";
  EXPECT_EQ(xls3DRefToken(&own).getSheetSpanFor(&manager, book.get()), nullptr);
  EXPECT_EQ(xls3DRefToken(&own).getSheetSpanFor(nullptr, book.get()), nullptr);
}

TEST(ThreeDReference, RenamedForAnotherWorkbook) {
  auto source = MakeBook("Source.xlsx", {"Data", "Calc"});
  struct Case {
    int16_t sheet1, sheet2;
    const char* sheetText;
    const char* expected;  // the sheet text afterwards
  };
  const Case cases[] = {
      {0, 0, "Data", "[Source.xlsx]Data"},
      {0, 1, "Data:Calc", "[Source.xlsx]Data:Calc"},
      {5, 5, "Gone", ""},                          // a sheet the source no longer has
      {-1, -1, "[Third.xlsx]X", "[Third.xlsx]X"},  // another workbook already
  };
  for (const Case& c : cases) {
    xlsToken t;
    t.code = kPtgRef3d;
    t.sheet1 = c.sheet1, t.sheet2 = c.sheet2;
    t.sheetText = c.sheetText;
    xls3DRefToken(&t).renameForOtherBook(source.get());
    EXPECT_EQ(t.sheetText, c.expected) << c.sheetText;
  }
  // A token only read is left alone.
  xlsToken t;
  t.code = kPtgRef3d;
  t.sheet1 = t.sheet2 = 0;
  t.sheetText = "Data";
  const xlsToken& readOnly = t;
  xls3DRefToken(&readOnly).renameForOtherBook(source.get());
  EXPECT_EQ(t.sheetText, "Data");
}

TEST(PointerArray, CopiesOwnTheirEntries) {
  int x = 0, y = 0, z = 0;
  xlsPointerArray<int> a;
  EXPECT_EQ(a.getCount(), 0);
  EXPECT_EQ(a.begin(), a.end());
  EXPECT_EQ(a.get(0), nullptr);
  ASSERT_TRUE(a.add(&x));
  ASSERT_TRUE(a.add(&y));
  xlsPointerArray<int> copy(a);
  ASSERT_TRUE(copy.add(&z));
  EXPECT_EQ(a.getCount(), 2);
  EXPECT_EQ(copy.getCount(), 3);
  EXPECT_FALSE(a.contains(&z));
  EXPECT_EQ(copy.indexOf(&z), 2);
  EXPECT_EQ(a.get(1), &y);
  EXPECT_EQ(a.get(2), nullptr);
  EXPECT_EQ(a.get(-1), nullptr);
  a = copy;
  EXPECT_EQ(a.getCount(), 3);
  const xlsPointerArray<int>& self = a;
  a = self;  // self-assignment keeps the entries
  EXPECT_EQ(a.getCount(), 3);
  std::vector<int*> walked(a.begin(), a.end());
  EXPECT_EQ(walked, (std::vector<int*>{&x, &y, &z}));

  // A calculation group keeps its workbooks in one; merging takes each once.
  auto one = MakeBook("One.xlsx", {"S"});
  auto two = MakeBook("Two.xlsx", {"S"});
  xlsCalcGroup g1(one.get()), g2(two.get());
  g2.merge(g1);
  g2.merge(g1);
  g2.merge(g2);
  EXPECT_EQ(g2.getCount(), 2);
  EXPECT_TRUE(g2.contains(one.get()));
  EXPECT_EQ(g1.getCount(), 1);
}

TEST(AggregateAccumulators, FoldTheirNumbers) {
  struct Case {
    const char* name;
    xlsNumberAccumulator* acc;
    std::vector<double> numbers;
    double expected;  // a number, or -error for an error code
  };
  xlsMaxAccumulator max;
  xlsMinAccumulator min;
  xlsProductAccumulator product;
  xlsSquareSumAccumulator squares;
  xlsDivisorAccumulator gcd(true), lcm(false);
  xlsPairSumAccumulator diff(xlsPairSumAccumulator::kDifferenceSquares);
  const Case cases[] = {
      {"MAX", &max, {-3, -1, -2}, -1},
      {"MAX of nothing", &max, {}, 0},
      {"MIN", &min, {4, 2, 9}, 2},
      {"MIN of nothing", &min, {}, 0},
      {"PRODUCT", &product, {2, -3, 0.5}, -3},
      {"PRODUCT of nothing", &product, {}, 0},
      {"SUMSQ", &squares, {1, 2, 3}, 14},
      {"GCD", &gcd, {12, 18, 30.7}, 6},
      {"GCD with 0", &gcd, {0, 5}, 5},
      {"LCM", &lcm, {4, 6}, 12},
      {"LCM with 0", &lcm, {4, 0, 6}, 0},
      {"LCM past 2^53", &lcm, {4294967291.0, 4294967279.0}, -6},
      {"GCD of a negative", &gcd, {4, -2}, -6},
      {"GCD of nothing", &gcd, {}, 0},
      {"single numbers as pairs with 0", &diff, {3, 4}, 25},
  };
  for (const Case& c : cases) {
    c.acc->reset();
    for (double x : c.numbers) c.acc->addNumber(x);
    xlsOperand r;
    c.acc->finish(&r);
    if (c.expected < 0 && r.isError()) {
      EXPECT_EQ(r.number, -c.expected) << c.name;
      continue;
    }
    ASSERT_EQ(r.type, xlsOperand::kNumber) << c.name;
    EXPECT_DOUBLE_EQ(r.number, c.expected) << c.name;
  }
  // Pair sums keep an error already in the result.
  xlsPairSumAccumulator sum(xlsPairSumAccumulator::kSquaresSum);
  sum.reset();
  sum.addPair(1, 2);
  xlsOperand r;
  sum.finish(&r);
  EXPECT_EQ(r.number, 5);
  r.setError(7);
  sum.finish(&r);
  EXPECT_TRUE(r.isError());
}

TEST(AggregateAccumulators, CountsTellArgumentsFromCells) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  xlsCountAccumulator count;
  xlsCountValuesAccumulator values;
  count.reset();
  values.reset();
  xlsOperand t;
  t.setBool(true);
  // Direct arguments: COUNT takes what converts to a number, COUNTA all.
  for (xlsOperand direct : {Text("3"), Text("x"), t, Error(2), xlsOperand()}) {
    xlsOperand copy = direct;
    count.addValue(calc, direct);
    values.addValue(calc, copy);
  }
  // Cells: COUNT takes numbers only, COUNTA everything but empty cells.
  for (const xlsOperand& cell : {Number(1), Text("3"), t, Error(2), xlsOperand()}) {
    count.addCell(cell);
    values.addCell(cell);
  }
  xlsOperand r;
  count.finish(&r);
  EXPECT_EQ(r.number, 3 + 1);  // "3", TRUE and the missing argument; the number cell
  values.finish(&r);
  EXPECT_EQ(r.number, 5 + 4);
}

TEST(AggregateAccumulators, StatisticsInOneOrMorePasses) {
  struct Case {
    const char* name;
    xlsNumberAccumulator* acc;
    bool multiPass;
    std::vector<double> numbers;
    double expected;  // a number, or -error for an error code
  };
  xlsAverageAccumulator average;
  xlsVarianceAccumulator var(true, true), varp(false, true), stdev(true, false);
  xlsDeviationAccumulator devsq(false), avedev(true);
  xlsMomentAccumulator kurt(true), skew(false);
  xlsHarmeanAccumulator harmean;
  const Case cases[] = {
      {"AVERAGE", &average, false, {1, 2, 6}, 3},
      {"AVERAGE of nothing", &average, false, {}, -2},
      {"VAR", &var, false, {2, 4, 6}, 4},
      {"VARP", &varp, false, {2, 4, 6}, 8.0 / 3},
      {"STDEV of one value", &stdev, false, {5}, -2},
      // Large close values keep their digits: the deviations, not the sums, are squared.
      {"VAR of large close values", &var, false, {123456789.1, 123456789.1, 123456789.1}, 0},
      {"DEVSQ", &devsq, true, {1, 2, 3, 6}, 14},
      // Excel's stored answer (FormulaEvalTestData.xls H408), not #DIV/0!.
      {"DEVSQ of nothing", &devsq, true, {}, -6},
      {"AVEDEV of nothing", &avedev, true, {}, -6},
      {"AVEDEV", &avedev, true, {1, 2, 3, 6}, 1.5},
      {"SKEW of too few", &skew, true, {1, 2}, -2},
      {"SKEW of equal values", &skew, true, {3, 3, 3}, -2},
      {"KURT of too few", &kurt, true, {1, 2, 3}, -2},
      {"HARMEAN", &harmean, false, {1, 2, 4}, 3 / 1.75},
      {"HARMEAN of a negative", &harmean, false, {1, -2}, -6},
      {"HARMEAN of nothing", &harmean, false, {}, -6},
  };
  for (const Case& c : cases) {
    xlsOperand r;
    if (c.multiPass)
      xlsAggregateDriver::runTwoPass(static_cast<xlsMultiPassAccumulator*>(c.acc), c.numbers, &r);
    else
      xlsAggregateDriver::runNumbers(c.acc, c.numbers, &r);
    if (c.expected < 0) {
      ASSERT_TRUE(r.isError()) << c.name;
      EXPECT_EQ(r.number, -c.expected) << c.name;
      continue;
    }
    ASSERT_EQ(r.type, xlsOperand::kNumber) << c.name;
    EXPECT_NEAR(r.number, c.expected, 1e-12) << c.name;
  }
  // SKEW and KURT of a known series (the sample forms), and a reused
  // accumulator starts afresh.
  const std::vector<double> series = {3, 4, 5, 2, 3, 4, 5, 6, 4, 7};
  for (int run = 0; run < 2; ++run) {
    xlsOperand r;
    xlsAggregateDriver::runTwoPass(&skew, series, &r);
    EXPECT_NEAR(r.number, 0.359543071, 1e-9);
    xlsAggregateDriver::runTwoPass(&kurt, series, &r);
    EXPECT_NEAR(r.number, -0.151799637, 1e-9);
  }
}

TEST(AggregateDriver, SortsAndPicksTheKthValue) {
  std::vector<double> v;
  for (int i = 0; i < 1000; ++i) v.push_back(static_cast<double>((i * 7919) % 1000) - 500);
  std::vector<double> expected = v;
  std::sort(expected.begin(), expected.end());
  xlsAggregateDriver::shellSort(&v);
  EXPECT_EQ(v, expected);
  std::vector<double> none;
  xlsAggregateDriver::shellSort(&none);
  EXPECT_TRUE(none.empty());

  struct Case {
    double k;
    bool largest;
    double expected;  // -1 for #NUM!
  };
  const Case cases[] = {
      {1, true, 9},  {1, false, 1},  {2.9, true, 5},           {3, false, 9},
      {0, true, -1}, {4, false, -1}, {2147483648.0, true, -1},
  };
  for (const Case& c : cases) {
    std::vector<double> values = {5, 9, 1};
    xlsOperand r;
    xlsAggregateDriver::kthValue(&values, c.k, c.largest, &r);
    if (c.expected < 0) {
      EXPECT_TRUE(r.isError()) << c.k;
      EXPECT_EQ(r.number, 6) << c.k;
    } else {
      EXPECT_EQ(r.number, c.expected) << c.k << (c.largest ? " largest" : " smallest");
    }
  }
}

TEST(AggregateAccumulators, ScheduleGrowsThePrincipal) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  xlsOperand t;
  t.setBool(true);
  struct Case {
    const char* name;
    std::vector<xlsOperand> rates;
    double expected;  // -code for an error
  };
  const Case cases[] = {
      {"numbers", {Number(0.1), Number(0.2)}, 100 * 1.1 * 1.2},
      {"empty places are passed over", {Number(0.1), xlsOperand()}, 110},
      {"numeric text is no rate", {Text("10%")}, -3},
      {"an error value is no rate", {Number(0.1), Error(7), Text("x")}, -3},
      {"text that is no number", {Text("x"), Error(7)}, -3},
      {"a boolean", {t}, -3},
      {"growth past the largest double", {Number(1e308), Number(1e308)}, -6},
  };
  for (const Case& c : cases) {
    xlsScheduleAccumulator s;
    s.setPrincipal(100);
    s.reset();
    for (const xlsOperand& r : c.rates) s.addCell(r);
    xlsOperand result;
    s.finish(&result);
    if (c.expected < 0) {
      ASSERT_TRUE(result.isError()) << c.name;
      EXPECT_EQ(result.number, -c.expected) << c.name;
    } else {
      ASSERT_EQ(result.type, xlsOperand::kNumber) << c.name;
      EXPECT_DOUBLE_EQ(result.number, c.expected) << c.name;
    }
  }
  // A direct argument is read first (a reference gives its cell).
  xlsScheduleAccumulator s;
  s.setPrincipal(10);
  s.reset();
  xlsOperand seven;
  seven.setCellReference(2, 2);
  seven.setSheets(0, 0);
  s.addValue(calc, seven);
  xlsOperand result;
  s.finish(&result);
  EXPECT_EQ(result.number, 80);
  // Through the function: a text among the rates, even a numeric one, and an
  // error value are #VALUE!.
  for (const char* text : {"FVSCHEDULE(1,{0.1,\"0.2\"})", "FVSCHEDULE(1,{0.1,#N/A})", "FVSCHEDULE(1,\"0.1\")"}) {
    const xlsOperand r = EvaluateText(cells, text, false);
    ASSERT_TRUE(r.isError()) << text;
    EXPECT_EQ(r.number, 3) << text;
  }
  EXPECT_NEAR(EvaluateText(cells, "FVSCHEDULE(1,{0.1,0.2})", false).number, 1.32, 1e-12);
}

TEST(AggregateAccumulators, LogicalFoldsBooleans) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  xlsOperand t, f;
  t.setBool(true);
  f.setBool(false);
  struct Case {
    std::vector<xlsOperand> direct, cells;
    int and_, or_;  // 1 TRUE, 0 FALSE, -code an error
  };
  const Case cases[] = {
      {{t, Number(2)}, {}, 1, 1},
      {{t}, {f}, 0, 1},
      {{Text("true"), Text("7")}, {}, 1, 1},     // a text read as a truth value or number
      {{Text("0"), t}, {}, 0, 1},
      {{Text("true"), Text("maybe")}, {}, -3, -3},  // any other text is the wrong kind
      {{Text(""), t}, {}, -3, -3},
      {{Text("maybe")}, {Text("x"), xlsOperand()}, -3, -3},  // nothing to test
      {{t}, {Error(7), f}, -3, -3},  // an error among the values
      {{Error(2), t}, {}, -3, -3},
      {{}, {Number(0)}, 0, 0},
  };
  for (const Case& c : cases) {
    for (bool isAnd : {true, false}) {
      xlsLogicalAccumulator logic(isAnd);
      logic.reset();
      for (xlsOperand d : c.direct) logic.addValue(calc, d);
      for (const xlsOperand& cell : c.cells) logic.addCell(cell);
      xlsOperand r;
      logic.finish(&r);
      const int expected = isAnd ? c.and_ : c.or_;
      if (expected < 0) {
        ASSERT_TRUE(r.isError());
        EXPECT_EQ(r.number, -expected);
      } else {
        ASSERT_EQ(r.type, xlsOperand::kBoolean);
        EXPECT_EQ(r.number, expected);
      }
    }
  }
}

// The ranged, strict and defaulting coercions: their results, and the
// error each failure leaves in the operand.
TEST(Coercions, RangedStrictAndDefaultingForms) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  auto shown = [](const xlsOperand& v) -> std::string {
    switch (v.type) {
      case xlsOperand::kNumber: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", v.number);
        return buffer;
      }
      case xlsOperand::kBoolean:
        return v.number != 0 ? "TRUE" : "FALSE";
      case xlsOperand::kText:
        return "'" + v.text + "'";
      case xlsOperand::kError:
        return "#" + std::to_string(static_cast<int32_t>(v.number));
      default:
        return "other";
    }
  };
  auto ref = [](int32_t row, int32_t col) {
    xlsOperand v;
    v.setCellReference(row, col);
    v.setSheets(0, 0);
    return v;
  };
  enum Kind {
    kFinite,
    kFiniteOr5,
    kU16,
    kU16Or1,
    kI16,
    kStrict,
    kLoose,
    kBoolOrTrue,
    kValue,
    kTextOr
  };
  struct Case {
    Kind kind;
    xlsOperand in;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {kFinite, Text("12"), true, "12"},
      {kFinite, Text("abc"), false, "#3"},
      {kFinite, Number(-1e308), true, "-1e+308"},
      {kFinite, Error(7), false, "#7"},
      {kFiniteOr5, xlsOperand(), true, "5"},
      {kFiniteOr5, ref(1, 1), true, "4"},
      {kU16, Number(65535), true, "65535"},
      {kU16, Number(65536), false, "#3"},
      {kU16, Number(-1), false, "#3"},
      {kU16Or1, xlsOperand(), true, "1"},
      {kU16Or1, Number(-0.5), false, "#3"},
      {kI16, Number(-32768), true, "-32768"},
      {kI16, Number(32768), false, "#3"},
      {kI16, Number(-32769), false, "#3"},
      // Strict: a number given directly is a boolean, a referenced one is not.
      {kStrict, Number(2), true, "TRUE"},
      {kStrict, ref(2, 2), false, "#3"},
      {kStrict, ref(1, 2), true, "TRUE"},
      {kStrict, Text("TRUE"), false, "#3"},
      {kStrict, Error(2), false, "#2"},
      {kLoose, ref(2, 2), true, "TRUE"},
      {kLoose, Number(0), true, "FALSE"},
      {kBoolOrTrue, xlsOperand(), true, "TRUE"},
      {kBoolOrTrue, Number(0), true, "FALSE"},
      {kValue, Number(-3), true, "TRUE"},
      {kValue, Text("x"), false, "#3"},
      {kTextOr, xlsOperand(), true, "'dflt'"},
      {kTextOr, Number(1.5), true, "'1.5'"},
      {kTextOr, ref(1, 2), true, "'TRUE'"},
  };
  for (const Case& c : cases) {
    xlsOperand v = c.in;
    bool ok = false;
    switch (c.kind) {
      case kFinite:
        ok = calc.toFiniteNumber(v);
        break;
      case kFiniteOr5:
        ok = calc.toFiniteNumberOrDefault(v, 5);
        break;
      case kU16:
        ok = calc.toUInt16(v);
        break;
      case kU16Or1:
        ok = calc.toUInt16OrDefault(v, 1);
        break;
      case kI16:
        ok = calc.toInt16(v);
        break;
      case kStrict:
        ok = calc.toBoolean(v, true);
        break;
      case kLoose:
        ok = calc.toBoolean(v, false);
        break;
      case kBoolOrTrue:
        ok = calc.toBooleanOrDefault(v, true, true);
        break;
      case kValue:
        ok = calc.toBooleanValue(v);
        break;
      case kTextOr:
        ok = calc.toTextOrDefault(v, "dflt");
        break;
    }
    EXPECT_EQ(ok, c.ok) << c.kind << " " << shown(c.in);
    EXPECT_EQ(shown(v), c.out) << c.kind << " " << shown(c.in);
  }
  xlsOperand truth = Number(0.25), lie = Text("no");
  EXPECT_TRUE(calc.getBool(truth));
  EXPECT_FALSE(calc.getBool(lie));
}

TEST(AggregateDriver, PairsReadInParallel) {
  const double none = std::nan("");
  struct Case {
    const char* name;
    std::vector<double> first, second;
    const char* sumOfDifferences;  // SUMXMY2's result
  };
  const Case cases[] = {
      {"three pairs", {1, 2, 3}, {3, 2, 1}, "8"},
      {"a place without a number is passed over", {1, none, 3}, {3, 2, 1}, "8"},
      {"no pair of numbers", {none, 1}, {2, none}, "#2"},
      {"counts differ", {1, 2, 3, 4}, {1, 2, 3}, "#7"},
  };
  for (const Case& c : cases) {
    xlsPairSumAccumulator sums(xlsPairSumAccumulator::kDifferenceSquares);
    xlsOperand result;
    xlsAggregateDriver::runPairs(&sums, c.first, c.second, &result);
    const std::string got = result.isError()
                                ? "#" + std::to_string(static_cast<int32_t>(result.number))
                                : std::to_string(static_cast<int64_t>(result.number));
    EXPECT_EQ(got, c.sumOfDifferences) << c.name;
  }
  // The chi-square sum, and a zero expected value as its error code.
  xlsChiSquareAccumulator chi;
  xlsOperand result;
  EXPECT_EQ(xlsAggregateDriver::runPairs(&chi, {10, 20}, {12.5, 17.5}, &result), 2);
  EXPECT_NEAR(chi.sum, 2.5 * 2.5 / 12.5 + 2.5 * 2.5 / 17.5, 1e-15);
  EXPECT_EQ(chi.errorCode, 0);
  xlsAggregateDriver::runPairs(&chi, {10, 20}, {0, 5}, &result);
  EXPECT_EQ(chi.errorCode, 2);
  // Through CHITEST: a zero expected value, and a single pair (no degree of freedom).
  const SmallTable cells;
  const xlsOperand zero = EvaluateText(cells, "CHITEST({1,2},{0,2})", false);
  EXPECT_TRUE(zero.isError());
  EXPECT_EQ(zero.number, 2);
  const xlsOperand single = EvaluateText(cells, "CHITEST({1},{2})", false);
  EXPECT_TRUE(single.isError());
  EXPECT_EQ(single.number, 7);
  EXPECT_NEAR(EvaluateText(cells, "CHITEST({10,20},{12.5,17.5})", false).number,
              std::erfc(std::sqrt((2.5 * 2.5 / 12.5 + 2.5 * 2.5 / 17.5) / 2)), 1e-12);
}

TEST(AggregateAccumulators, ComplexSumsAndProducts) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  struct Case {
    bool product;
    std::vector<xlsOperand> values;
    const char* text;  // the result's text, or "#n" for an error
  };
  const Case cases[] = {
      {false, {Text("3+4i"), Text("1-2i"), Number(2)}, "6+2i"},
      {true, {Text("1+i"), Text("1-i")}, "2"},
      {true, {Text("2j"), Text("3j")}, "-6"},
      {false, {Text("1+i"), Text("1+j")}, "#6"},  // mixed suffixes
      {false, {Text("abc")}, "#6"},
      {true, {Number(2), Error(7), Error(3)}, "#7"},  // the first error
      {false, {xlsOperand()}, "0"},
  };
  for (const Case& c : cases) {
    xlsComplexSumAccumulator sum;
    xlsComplexProductAccumulator product;
    xlsComplexAccumulator* acc = c.product ? static_cast<xlsComplexAccumulator*>(&product) : &sum;
    acc->reset();
    for (const xlsOperand& v : c.values) {
      xlsOperand direct = v;
      acc->addValue(calc, direct);
    }
    xlsOperand result;
    acc->finish(&result);
    const std::string got =
        result.isError() ? "#" + std::to_string(static_cast<int32_t>(result.number)) : result.text;
    EXPECT_EQ(got, c.text) << (c.product ? "IMPRODUCT " : "IMSUM ") << c.values.size();
  }
  // Through the functions, over cells and direct values.
  EXPECT_EQ(EvaluateText(cells, "IMSUM({\"1+i\",\"2\"},\"3i\")", false).text, "3+4i");
  EXPECT_EQ(EvaluateText(cells, "IMPRODUCT(\"1+2i\",\"3-i\")", false).text, "5+5i");
}

TEST(CalendarHelpers, HolidaysAreDistinctWeekdays) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  // 1 January 2024 (serial 45292) was a Monday; 6 January a Saturday.
  std::vector<xlsOperand> list = {Number(45292), Number(45293.7), xlsOperand(),    Number(45292),
                                  Number(45297), Text("45294"),   Number(45293.01)};
  std::vector<int64_t> days;
  EXPECT_EQ(PrepareHolidays(calc, &list, false, &days), 0);
  EXPECT_EQ(days, (std::vector<int64_t>{45292, 45293, 45294}));
  struct Case {
    xlsOperand value;
    int32_t code;
  };
  const Case failures[] = {
      {Error(7), 7},
      {Text("x"), 3},
      {Number(-1), 6},
      {Number(2958466), 6},
  };
  for (const Case& c : failures) {
    std::vector<xlsOperand> one = {Number(45292), c.value};
    EXPECT_EQ(PrepareHolidays(calc, &one, false, &days), c.code) << c.code;
  }
  // In the 1904 system the same serials are 1,462 days later: 45292 is a
  // Sunday there, 45297 a Friday.
  std::vector<xlsOperand> late = {Number(45292), Number(45297)};
  EXPECT_EQ(PrepareHolidays(calc, &late, true, &days), 0);
  EXPECT_EQ(days, (std::vector<int64_t>{45297}));
}

TEST(AggregateDriver, DiscountedSeriesAndValueWalks) {
  xlsDiscountAccumulator discount;
  EXPECT_TRUE(xlsAggregateDriver::runDiscount(&discount, 0.1, {-100, 55, 60.5}));
  EXPECT_NEAR(discount.sum, -100 + 55 / 1.1 + 60.5 / 1.21, 1e-12);  // 0 at the rate solving it
  EXPECT_FALSE(xlsAggregateDriver::runDiscount(&discount, 0.1, {-100}));
  EXPECT_EQ(discount.sum, -100);  // reset before the walk
  EXPECT_FALSE(xlsAggregateDriver::runDiscount(&discount, 0.1, {}));

  const SmallTable cells;
  xlsCalculator calc(&cells);
  xlsOperand args[2];
  args[0].setBool(true);
  args[1].setArea(1, 2, 3, 2);  // C2:C4: TRUE, 7, FALSE
  args[1].setSheets(0, 0);
  xlsLogicalAccumulator all(true), any(false);
  xlsOperand result;
  EXPECT_TRUE(xlsAggregateDriver::runValues(&all, calc, args, 2, &result));
  EXPECT_EQ(result.type, xlsOperand::kBoolean);
  EXPECT_EQ(result.number, 0);
  EXPECT_TRUE(xlsAggregateDriver::runValues(&any, calc, args, 2, &result));
  EXPECT_EQ(result.number, 1);
  // The logical fold reports an error among its values itself: the wrong
  // kind of argument, whatever the error.
  args[0].setError(7);
  EXPECT_TRUE(xlsAggregateDriver::runValues(&all, calc, args, 2, &result));
  EXPECT_TRUE(result.isError());
  EXPECT_EQ(result.number, 3);
}

TEST(CellAccess, ImplicitIntersectionPicksTheFormulasRowOrColumn) {
  const SmallTable cells;
  struct Case {
    const char* text;
    int32_t row, col;
    int32_t type;
    double number;
    const char* textValue;
  } cases[] = {
      {"B1:B4", 1, 5, xlsOperand::kNumber, 4, ""},      // a column at the formula's row
      {"B1:B4", 2, 5, xlsOperand::kText, 0, "n/a"},
      {"B1:B4", 6, 5, xlsOperand::kError, 3, ""},       // past the column's rows
      {"A2:C2", 4, 1, xlsOperand::kNumber, 4, ""},      // a row at the formula's column
      {"A2:C2", 4, 7, xlsOperand::kError, 3, ""},
      {"B2:B2", 9, 9, xlsOperand::kNumber, 4, ""},      // one cell anywhere
      {"A1:C4", 2, 1, xlsOperand::kError, 3, ""},       // neither a row nor a column
      {"B1:B4+1", 1, 5, xlsOperand::kNumber, 5, ""},    // as an operator's operand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at row " + std::to_string(c.row));
    xlsFormula f;
    xlsFormulaParser parser;
    ASSERT_EQ(parser.parse(c.text, c.row, c.col, &f), 0);
    xlsCalculator calc(&cells);
    xlsOperand r;
    calc.evaluate(f, c.row, c.col, &r);
    ASSERT_EQ(r.type, c.type);
    if (c.type == xlsOperand::kText)
      EXPECT_EQ(r.text, c.textValue);
    else
      EXPECT_EQ(r.number, c.number);
  }
}

TEST(CellAccess, PushedCellsKeepTheirKindAndMissingOnesAreEmpty) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  calc.pushCellValue(3, false, 1, false);  // TRUE
  ASSERT_EQ(calc.top()->type, xlsOperand::kBoolean);
  EXPECT_EQ(calc.top()->number, 1);
  calc.pushCellValue(2, false, 1, false);  // text
  ASSERT_EQ(calc.top()->type, xlsOperand::kText);
  EXPECT_EQ(calc.top()->text, "n/a");
  calc.pushCellValue(0, false, 9, false);  // past the row's last cell
  EXPECT_EQ(calc.top()->type, xlsOperand::kEmpty);
  EXPECT_EQ(calc.getDepth(), 3u);
  xlsOperand out = Number(5);
  EXPECT_FALSE(calc.readCachedCell(-1, 0, &out));
  EXPECT_EQ(out.type, xlsOperand::kEmpty);
  EXPECT_TRUE(calc.readCachedCell(1, 1, &out));
  EXPECT_EQ(out.number, 4);
}

TEST(CellAccess, FusedReadsFallBackForCellsThatHoldNoNumber) {
  const SmallTable cells;
  struct Case {
    const char* text;
    int32_t type;
    double number;
  } cases[] = {
      {"B2*2", xlsOperand::kNumber, 8},   // fused: a number cell
      {"B4*2", xlsOperand::kNumber, 2},   // a boolean takes the plain way
      {"B3*2", xlsOperand::kError, 3},    // text that is no number
      {"-B2", xlsOperand::kNumber, -4},
      {"1/A7", xlsOperand::kError, 3},
      {"ABS(-B2)", xlsOperand::kNumber, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const xlsOperand r = EvaluateText(cells, c.text, false);
    ASSERT_EQ(r.type, c.type);
    EXPECT_EQ(r.number, c.number);
  }
}

TEST(CellAccess, RandomNumbersFollowTheMinimalStandardGenerator) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  xlsCalculator::seedRandom(0);  // a seed of 0 becomes 1
  calc.pushRandom();
  EXPECT_DOUBLE_EQ(calc.top()->number, 16807 / 2147483647.0);
  calc.pushRandom();
  EXPECT_DOUBLE_EQ(calc.top()->number, 282475249 / 2147483647.0);
  xlsCalculator::seedRandom(59);
  calc.pushRandom();
  EXPECT_DOUBLE_EQ(calc.top()->number, (16807.0 * 59000) / 2147483647.0);
  // Any second given stays within the generator's range.
  for (int32_t second : {-1, 2147483647, -2147483647 - 1}) {
    xlsCalculator::seedRandom(second);
    calc.pushRandom();
    EXPECT_GT(calc.top()->number, 0) << second;
    EXPECT_LT(calc.top()->number, 1) << second;
  }
  const xlsOperand r = EvaluateText(cells, "RAND()", false);
  ASSERT_EQ(r.type, xlsOperand::kNumber);
  EXPECT_GT(r.number, 0);
  EXPECT_LT(r.number, 1);
}

TEST(AggregateDriver, ForecastFromTheRegressionOfItsArrays) {
  const double none = std::nan("");
  struct Case {
    const char* name;
    double x;
    std::vector<double> ys, xs;
    double expected;  // NaN: the error code below
    int32_t error;
  };
  const Case cases[] = {
      {"a line", 4, {2, 4, 6}, {1, 2, 3}, 8, 0},
      {"a place without a number is passed over", 4, {2, none, 6, 9}, {1, 2, 3, none}, 8, 0},
      {"x values that do not vary", 4, {2, 4}, {1, 1}, none, 2},
      {"no pair", 4, {none}, {1}, none, 2},
      {"counts differ", 4, {1, 2}, {1, 2, 3}, none, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xlsRegressionAccumulator regression;
    xlsOperand result;
    xlsAggregateDriver::forecast(&regression, c.x, c.ys, c.xs, &result);
    if (c.error != 0) {
      ASSERT_TRUE(result.isError());
      EXPECT_EQ(result.number, c.error);
    } else {
      ASSERT_EQ(result.type, xlsOperand::kNumber);
      EXPECT_DOUBLE_EQ(result.number, c.expected);
    }
  }
  // Through FORECAST: arrays, an error inside one, and x that is no number.
  const SmallTable cells;
  struct Formula {
    const char* text;
    int32_t type;
    double number;
  } formulas[] = {
      {"FORECAST(4,{2,4,6},{1,2,3})", xlsOperand::kNumber, 8},
      {"FORECAST(4,{2,4,6},{1,2})", xlsOperand::kError, 7},
      {"FORECAST(4,{2,#REF!,6},{1,2,3})", xlsOperand::kError, 4},
      {"FORECAST(\"x\",{2,4,6},{1,2,3})", xlsOperand::kError, 3},
      {"FORECAST(1,B1:B3,C1:C3)", xlsOperand::kError, 2},  // no pair of numbers
  };
  for (const Formula& f : formulas) {
    SCOPED_TRACE(f.text);
    const xlsOperand r = EvaluateText(cells, f.text, false);
    ASSERT_EQ(r.type, f.type);
    EXPECT_DOUBLE_EQ(r.number, f.number);
  }
}

TEST(OperatorTable, BuiltOnceWithItsFlagsAndLongerTextsFirst) {
  EXPECT_EQ(buildOperatorTable(), 18u);
  const xlsOperatorInfo* first = findOperator(3);
  EXPECT_EQ(buildOperatorTable(), 18u);
  EXPECT_EQ(findOperator(3), first);  // the same entries after a second build
  struct Case {
    int32_t code;
    const char* text;
    int32_t precedence, operands;
    bool reference;
  } cases[] = {
      {17, ":", 0, 2, true},  {15, " ", 1, 2, true},  {16, ",", 2, 2, true},
      {20, "%", 4, 1, false}, {19, "-", 3, 1, false}, {18, "+", 3, 1, false},
      {14, "<>", 9, 2, false}, {7, "^", 5, 2, false}, {3, "+", 7, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const xlsOperatorInfo* op = findOperator(c.code);
    ASSERT_NE(op, nullptr);
    EXPECT_STREQ(op->m_text, c.text);
    EXPECT_EQ(op->m_precedence, c.precedence);
    EXPECT_EQ(getOperandCount(op), c.operands);
    EXPECT_EQ(op->m_isReferenceOperator != 0, c.reference);
  }
  EXPECT_EQ(findOperator(21), nullptr);
  EXPECT_EQ(findOperatorText("<=1", 3, false)->m_code, 10);
  EXPECT_EQ(findOperatorText("<>1", 3, false)->m_code, 14);
  EXPECT_EQ(findOperatorText("<1", 2, false)->m_code, 9);
  EXPECT_EQ(findOperatorText("-1", 2, true)->m_code, 19);
  EXPECT_EQ(findOperatorText("-1", 2, false)->m_code, 4);
}

TEST(LargestDouble, WrittenIntoTheEngineContextAtStartUp) {
  KrEngineContext* saved = KrGetContext();
  auto ctx = std::make_unique<KrEngineContext>();
  KrSetContext(ctx.get());
  EXPECT_EQ(ctx->m_dLargestDouble, 0);
  EXPECT_EQ(largestDouble(), 1.7976931348623157e308);  // before the start-up
  initLargestDouble();
  EXPECT_EQ(ctx->m_dLargestDouble, 1.7976931348623157e308);
  // The ranged coercion reads it.
  ctx->m_dLargestDouble = 100;
  const SmallTable cells;
  xlsCalculator calc(&cells);
  xlsOperand v = Number(150);
  EXPECT_FALSE(calc.toFiniteNumber(v));
  v = Number(50);
  EXPECT_TRUE(calc.toFiniteNumber(v));
  // RAND's state is the context's too.
  xlsCalculator::seedRandom(2);
  EXPECT_EQ(ctx->m_nRandSeed, 2000);
  KrSetContext(saved);
}

TEST(LibraryObjects, EntryPointsReadTheirArgumentsFromTheBase) {
  const SmallTable cells;
  xlsCalculator calc(&cells);
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  // DCOUNT is fixed-count: evaluateFixed reads its three arguments from base 1.
  const xlsFunctionInfo* dcount = table.getByIndex(40);
  ASSERT_NE(dcount, nullptr);
  xlsOperand slots[4];
  slots[0] = Number(99);
  slots[1].setArea(0, 0, 3, 2);
  slots[1].setSheets(0, 0);
  slots[2] = Text("Size");
  slots[3].setArea(5, 0, 6, 0);
  slots[3].setSheets(0, 0);
  xlsOperand result;
  ASSERT_TRUE(dcount->evaluateFixed(calc, Call(40, 3), slots, 1, &result));
  EXPECT_EQ(result.number, 1);
  // A built-in entry leaves both kinds of call.
  EXPECT_FALSE(table.getByIndex(4)->evaluateVariable(calc, Call(4, 2), slots, 0, 2, &result));
  EXPECT_FALSE(table.getByIndex(4)->evaluateFixed(calc, Call(4, 2), slots, 0, &result));
  // callVariable on the calculator's stack: the two arguments of GCD give
  // way to its result; the operand below them stays.
  const xlsFunctionInfo* gcd = table.findAddIn("GCD", 3);
  ASSERT_NE(gcd, nullptr);
  xlsToken byName = Call(xlsFunctionInfo::kCallByName, 2);
  byName.text = "GCD";
  calc.push(Text("below"));
  calc.push(Number(12));
  calc.push(Number(18));
  ASSERT_TRUE(gcd->callVariable(calc, byName, 2));
  ASSERT_EQ(calc.getDepth(), 2u);
  EXPECT_EQ(calc.top()->number, 6);
  calc.pop();
  EXPECT_EQ(calc.top()->text, "below");
  // More arguments than the stack holds: refused, the stack untouched.
  EXPECT_FALSE(gcd->callVariable(calc, byName, 5));
  EXPECT_EQ(calc.getDepth(), 1u);
  // A name the library's routines do not know leaves the stack as it was.
  byName.text = "Nosuch";
  calc.push(Number(1));
  EXPECT_FALSE(gcd->callVariable(calc, byName, 1));
  EXPECT_EQ(calc.getDepth(), 2u);
  // Each library's functions compute through their own class.
  struct Case {
    const char* call;
    double expected;
  } cases[] = {
      {"EFFECT(0.1,4)", std::pow(1.025, 4) - 1},   // financial
      {"IMREAL(\"3+4i\")", 3},                     // engineering
      {"QUOTIENT(7,2)", 3},                        // analysis
      {"DCOUNT(A1:C4,\"Size\",A6:A7)", 1},         // a library of the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const xlsOperand r = EvaluateText(cells, c.call, false);
    ASSERT_EQ(r.type, xlsOperand::kNumber);
    EXPECT_NEAR(r.number, c.expected, 1e-12);
  }
}

// A defined name's relative references move with the cell using it and wrap
// around the grid's edges: "the cell above", written at A2, read from row 1
// is the last row's cell; an area shifted past the last column comes back at
// column A, its corners then spanning the whole row.
TEST(NamedReferences, RelativePartsWrapAroundTheGrid) {
  class Named : public xlsCellSource {
   public:
    Named() {
      xlsFormulaParser parser;
      EXPECT_EQ(parser.parse("A1", 1, 0, &above_), 0);        // written at A2
      EXPECT_EQ(parser.parse("SUM(B1:C1)", 0, 0, &right_), 0);  // written at A1
    }
    void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
      if (row == 1048575 && col == 0)
        out->setNumber(7);
      else if (row == 0 && col == 0)
        out->setNumber(5);
      else if (row == 0 && col == 16383)
        out->setNumber(11);
      else
        out->setEmpty();
    }
    void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
      *lastRow = 1048575, *lastCol = 16383;
    }
    const xlsFormula* findName(const char* name, size_t length, int32_t) const override {
      const std::string n(name, length);
      return n == "Above" ? &above_ : (n == "Right" ? &right_ : nullptr);
    }

   private:
    xlsFormula above_, right_;
  };
  const Named cells;
  struct Case {
    const char* text;
    int32_t row, col;
    double value;
  } cases[] = {
      {"Above", 0, 0, 7},     // row 1: the last row
      {"Above", 1, 0, 5},     // row 2: A1, no wrap
      {"Right", 0, 16382, 16},  // at XFC1: XFD1:A1, the whole row
      {"Above*2", 0, 0, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.row) + "," + std::to_string(c.col));
    xlsFormula f;
    xlsFormulaParser parser;
    ASSERT_EQ(parser.parse(c.text, c.row, c.col, &f), 0);
    xlsCalculator calc(&cells);
    xlsOperand r;
    calc.evaluate(f, c.row, c.col, &r);
    ASSERT_EQ(r.type, xlsOperand::kNumber);
    EXPECT_EQ(r.number, c.value);
  }
}
