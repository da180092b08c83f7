// The function libraries the function table loads on first use: which
// objects replace which entries, what they copy and what they set, that a
// library is built once even when many threads ask at the same time, and
// that formulas calling their functions still compute.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sheet/formula/functions/xlsFunctionLibraries.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/ranges/xlsA1Reference.h"

namespace {

// One sheet: a small database (a header row and four records) and a
// criteria block.
class DatabaseCells : public xlsCellSource {
 public:
  DatabaseCells() {
    const char* heads[] = {"Tree", "Height", "Yield"};
    for (int32_t c = 0; c < 3; ++c) cells_[0][c].setText(heads[c]);
    const char* trees[] = {"Apple", "Pear", "Apple", "Cherry"};
    const double heights[] = {18, 12, 9, 13}, yields[] = {14, 10, 8, 9};
    for (int32_t r = 0; r < 4; ++r) {
      cells_[r + 1][0].setText(trees[r]);
      cells_[r + 1][1].setNumber(heights[r]);
      cells_[r + 1][2].setNumber(yields[r]);
    }
    cells_[6][0].setText("Tree");
    cells_[7][0].setText("Apple");
  }
  void readCell(int32_t, int32_t row, int32_t col, xlsOperand* out) const override {
    if (row >= 0 && row < 8 && col >= 0 && col < 3)
      *out = cells_[row][col];
    else
      out->setEmpty();
  }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override {
    *lastRow = 7, *lastCol = 2;
  }

 private:
  xlsOperand cells_[8][3];
};

xlsOperand Evaluate(const xlsCellSource& cells, const std::string& text) {
  xlsFormula f;
  xlsFormulaParser parser;
  xlsOperand r;
  if (parser.parse(text, 20, 5, &f) != 0) {
    r.setText("parse error");
    return r;
  }
  xlsCalculator calc(&cells);
  calc.evaluate(f, 20, 5, &r);
  return r;
}

const xlsLibraryFunction* AsLibrary(const xlsFunctionInfo* f) {
  return dynamic_cast<const xlsLibraryFunction*>(f);
}

}  // namespace

TEST(FunctionLibraries, FirstLookUpReplacesTheGroupsEntries) {
  xlsFunctionTable& table = xlsFunctionTable::instance();
  // Each test runs in a process of its own under ctest; run together, an
  // earlier test may have loaded the group already.
  const bool fresh = !table.isLibraryLoaded(xlsLibraryFunction::kDatabase);
  xlsFunctionInfo* entry = table.getSlot(41);  // DSUM
  ASSERT_NE(entry, nullptr);
  if (fresh) {
    EXPECT_TRUE(entry->isBuiltIn());
    EXPECT_EQ(entry->getLibrary(), 1);
    EXPECT_EQ(AsLibrary(entry), nullptr);
  }
  const xlsFunctionInfo* dsum = table.getByIndex(41);
  ASSERT_NE(dsum, nullptr);
  EXPECT_TRUE(table.isLibraryLoaded(xlsLibraryFunction::kDatabase));
  EXPECT_EQ(table.getSlot(41), dsum);
  const xlsLibraryFunction* lib = AsLibrary(dsum);
  ASSERT_NE(lib, nullptr);
  EXPECT_FALSE(lib->isBuiltIn());
  EXPECT_EQ(lib->getLibrary(), 0);
  EXPECT_EQ(lib->getGroup(), 1);
  EXPECT_EQ(lib->getLocalId(), 9);
  // The description is the entry's: name, counts, argument classes.
  EXPECT_EQ(lib->getName(), "DSUM");
  EXPECT_EQ(lib->getMinArgs(), 3);
  EXPECT_EQ(lib->getMaxArgs(), 3);
  EXPECT_FALSE(lib->isVariable());
  EXPECT_EQ(lib->getArgClass(1), 0x20);
  EXPECT_EQ(lib->getArgClass(2), 0);
  EXPECT_EQ(lib->getArgClass(3), 0x20);
  EXPECT_EQ(lib->getFormatMask(), 0x1020u);
  // The whole group was replaced at once; a second look-up builds nothing.
  const xlsFunctionInfo* daverage = table.getSlot(42);
  ASSERT_NE(AsLibrary(daverage), nullptr);
  EXPECT_EQ(table.getByIndex(42), daverage);
  EXPECT_EQ(table.getByIndex(41), dsum);
  // The parser's name look-up finds the library object, which comes first.
  EXPECT_EQ(table.findBuiltIn("dsum", 4), dsum);
  // A holder of the old entry is sent to the library's object.
  if (fresh) {
    EXPECT_EQ(entry->ensureLoaded(nullptr, 0), 1);
    EXPECT_EQ(table.getSlot(41), dsum);
  }
  // Other groups stay as they were until they are asked for.
  if (!table.isLibraryLoaded(xlsLibraryFunction::kDistributions)) {
    EXPECT_TRUE(table.getSlot(294)->isBuiltIn());
  }
}

TEST(FunctionLibraries, MembersCarryTheirLocalNumbersAndMasks) {
  struct Row {
    int32_t index;
    const char* name;
    int32_t group, localId;
    uint32_t mask, extraMask;
    bool variable;
  };
  const Row rows[] = {
      {42, "DAVERAGE", 1, 0, 0x1020, 0, false},
      {196, "DVARP", 1, 11, 0x1020, 0, false},
      {49, "LINEST", 2, 0, 0x1020, 0, true},
      {311, "INTERCEPT", 2, 0, 0x1020, 0, false},
      {329, "PERCENTRANK", 2, 21, 0x1020, 0, true},
      {362, "MAXA", 2, 12, 0x1030, 16, true},
      {305, "SUMX2PY2", 2, 18, 0x1020, 0, false},
      {273, "BINOMDIST", 3, 0, 0x1020, 0, false},
      {292, "NEGBINOMDIST", 3, 30, 0x1020, 0, false},
      {270, "BETADIST", 3, 0, 0x1020, 0, true},
      {324, "ZTEST", 3, 2, 0x1020, 0, true},
      {337, "POWER", 4, 0, 0x1020, 0, false},
      {358, "GETPIVOTDATA", 4, 6, 0x1030, 16, false},
      {228, "SUMPRODUCT", 4, 3, 0x1020, 0, true},
      {125, "CELL", 4, 5, 0x1020, 0, true},
      {351, "DATEDIF", 4, 7, 0x1020, 0, false},
  };
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  for (const Row& r : rows) {
    const xlsLibraryFunction* f = AsLibrary(table.getByIndex(r.index));
    ASSERT_NE(f, nullptr) << r.name;
    EXPECT_EQ(f->getName(), r.name);
    EXPECT_EQ(f->getIndex(), r.index);
    EXPECT_EQ(f->getGroup(), r.group) << r.name;
    EXPECT_EQ(f->getLocalId(), r.localId) << r.name;
    EXPECT_EQ(f->getFormatMask(), r.mask) << r.name;
    EXPECT_EQ(f->getFormatExtraMask(), r.extraMask) << r.name;
    EXPECT_EQ(f->isVariable(), r.variable) << r.name;
  }
  // Flags and return classes come along: SUBTOTAL's flag word, LINEST's array result.
  EXPECT_EQ(table.getByIndex(344)->getFlags(), 4);
  EXPECT_EQ(table.getByIndex(49)->getReturnClass(), 0x60);
  EXPECT_EQ(table.getByIndex(228)->getArgClass(2), 0x60);
  // Functions outside the four groups are never replaced.
  EXPECT_TRUE(table.getByIndex(4)->isBuiltIn());
  EXPECT_EQ(AsLibrary(table.getByIndex(102)), nullptr);
}

TEST(FunctionLibraries, FormulasCallingThemStillCompute) {
  const DatabaseCells cells;
  struct Case {
    const char* formula;
    double value;
  };
  const Case cases[] = {
      {"DSUM(A1:C5,\"Yield\",A7:A8)", 22},     {"DCOUNT(A1:C5,2,A7:A8)", 2},
      {"DMAX(A1:C5,\"Height\",A7:A8)", 18},    {"SUMPRODUCT(B2:B5,C2:C5)", 18 * 14 + 12 * 10 + 9 * 8 + 13 * 9},
      {"POWER(2,10)", 1024},                   {"ROUND(NORMSDIST(0),6)", 0.5},
      {"LARGE(B2:B5,2)", 13},                  {"MEDIAN(C2:C5)", 9.5},
  };
  for (const Case& c : cases) {
    const xlsOperand r = Evaluate(cells, c.formula);
    ASSERT_EQ(r.type, xlsOperand::kNumber) << c.formula << " gave type " << r.type;
    EXPECT_DOUBLE_EQ(r.number, c.value) << c.formula;
  }
}

TEST(FunctionLibraries, AnEntryNoLibrarySuppliesGivesTheFormulaError) {
  // Slot 53 holds no function: a made-up entry there names a group that
  // loads nothing, so the first evaluation forgets the group and answers
  // #FORMULA! in the result entry.
  xlsFunctionTable& table = xlsFunctionTable::instance();
  ASSERT_EQ(table.getSlot(53), nullptr);
  auto* orphan = new xlsFunctionInfo("ORPHAN", 53, 1);  // kept by the table, like every entry
  orphan->setLibrary(9);
  ASSERT_EQ(table.getSlot(53), orphan);
  xlsOperand stack[2];
  stack[1].setNumber(5);
  EXPECT_EQ(orphan->ensureLoaded(stack, 1), 0);
  EXPECT_EQ(stack[1].type, xlsOperand::kError);
  EXPECT_EQ(stack[1].number, 8);
  EXPECT_EQ(orphan->getLibrary(), 0);
  // Without a stack nothing is written.
  orphan->setLibrary(9);
  EXPECT_EQ(orphan->ensureLoaded(nullptr, 0), 0);
  EXPECT_EQ(table.getByIndex(53), orphan);
}

TEST(FunctionLibraries, ThreadsLoadingAtOnceShareOneLibrary) {
  // Eight threads ask for functions of the distribution group (and parse
  // formulas that call them) at the same time: each sees the same objects,
  // and walks of the name list never meet a half-linked entry.
  xlsFunctionTable& table = xlsFunctionTable::instance();
  const int32_t indices[] = {294, 296, 273, 270, 324, 271, 277};
  constexpr int32_t kThreads = 8;
  std::vector<std::vector<const xlsFunctionInfo*>> seen(kThreads);
  std::atomic<int32_t> ready{0};
  std::atomic<int32_t> parsed{0};
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int32_t index : indices) seen[t].push_back(table.getByIndex(index));
      xlsFormula f;
      xlsFormulaParser parser;
      if (parser.parse("NORMSINV(0.5)+GAMMALN(3)+STDEVA(1,2)", 0, 0, &f) == 0) parsed.fetch_add(1);
      EXPECT_NE(table.findBuiltIn("normsdist", 9), nullptr);
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(parsed.load(), kThreads);
  for (int32_t t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), seen[0].size());
    for (size_t k = 0; k < seen[t].size(); ++k) {
      EXPECT_EQ(seen[t][k], seen[0][k]);
      EXPECT_NE(AsLibrary(seen[t][k]), nullptr);
    }
  }
  // One object per function: the name list holds each library name once
  // besides its replaced entry.
  int32_t normsdist = 0;
  for (const xlsFunctionInfo* f = table.builtInList(); f != nullptr; f = f->getNext())
    normsdist += f->getName() == "NORMSDIST" ? 1 : 0;
  EXPECT_EQ(normsdist, 2);
}
