// Operations on a sheet as a whole: change notices, protection, sorting by
// keys, reversal, the Ctrl+arrow movement and the loaded flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetMemory.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/ranges/xlsRefList.h"
#include "sheet/book/xlsSheetObjIterator.h"
#include "sheet/base/xlsSheetProperties.h"

namespace {

std::vector<xlsSheetChange> g_changes;
struct ObjectNotice {
  xlsSheetObj* object;
  int32_t a, b;
  int32_t listed;  // the object's place in the list when told (-1: not listed)
};
std::vector<ObjectNotice> g_objectNotices;
std::vector<int32_t> g_operations;

struct Fixture {
  std::unique_ptr<xlsBook> book = std::make_unique<xlsBook>(nullptr, false, false);
  xlsSheet* sheet = nullptr;
  Fixture() {
    xlsSetLargeGrid(false);
    sheet = book->addSheet(0);
    g_changes.clear();
    g_objectNotices.clear();
    g_operations.clear();
    xlsSetSheetChangeHook([](xlsBook*, const xlsSheetChange& c) { g_changes.push_back(c); });
    xlsSetObjectChangeHook([](xlsBook*, xlsSheetObj* o, int32_t a, int32_t b) {
      const int32_t at =
          o->getSheet()->peekObjects() ? o->getSheet()->peekObjects()->indexOf(o) : -1;
      g_objectNotices.push_back({o, a, b, at});
    });
    xlsSetSheetOperationHook([](xlsBook*, xlsSheet* s, int32_t a, int32_t b) {
      g_operations.push_back(s->getSheetIndex() * 100 + a * 10 + b);
    });
  }
  ~Fixture() {
    xlsSetSheetChangeHook(nullptr);
    xlsSetObjectChangeHook(nullptr);
    xlsSetSheetOperationHook(nullptr);
  }
  void number(int32_t row, int32_t col, double v) { sheet->getOrCreateCell(row, col)->setNumber(v); }
  void text(int32_t row, int32_t col, const char* t) {
    sheet->getOrCreateCell(row, col)->setString(KrString(t));
  }
};

// Widths, heights and hidden rows or columns change the whole sheet's
// picture: each tells the views; rows shown again mark the used rows to be
// brought up to date.
// A workbook takes sheets up to 32,768 and refuses one more, leaving its
// sheets as they were.
TEST(SheetOperations, AWorkbookRefusesASheetPastItsLimit) {
  Fixture f;
  const struct {
    int32_t count;
    bool taken;
  } kCases[] = {{32767, true}, {32768, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.count);
    // Empty places stand in for the other sheets.
    f.book->setCount(c.count);
    xlsSheet* added = f.book->addSheet(c.count);
    EXPECT_EQ(added != nullptr, c.taken);
    EXPECT_EQ(f.book->getCount(), c.taken ? c.count + 1 : c.count);
    EXPECT_EQ(f.book->getSheet(0), f.sheet);
    // Back to the one sheet (the added one deleted with the places).
    f.book->setCount(1, true);
  }
}

namespace {

// A sheet-scoped print area (scope = sheet index + 1) holding a formula.
xlsName* AddPrintArea(xlsBook* book, int32_t scope) {
  auto* name = new xlsName(book);
  name->setName(KrString("Print_Area"));
  name->setScope(scope);
  EXPECT_EQ(name->compileFormula(nullptr, 0, 0, "1"), 0);
  book->addName(name);
  return name;
}

// The scopes of the print areas left, in list order.
std::vector<int32_t> PrintAreaScopes(const xlsBook* book) {
  std::vector<int32_t> scopes;
  for (int32_t i = 0; i < book->getNameCount(); ++i) {
    const auto* n = static_cast<const xlsName*>(book->getNameAt(i));
    if (n != nullptr && KrString::compare(n->getName(), KrString("Print_Area")) == 0) scopes.push_back(n->getScope());
  }
  return scopes;
}

std::vector<std::string> SheetNames(const xlsBook* book) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < book->getCount(); ++i) {
    const KrString& n = book->getSheet(i)->getName();
    std::string s;
    for (int32_t k = 0; k < n.length(); ++k) s += static_cast<char>(n.at(k).unicode());
    names.push_back(s);
  }
  return names;
}

}  // namespace

// A workbook deletes sheets only inside its list and keeps one at least; a
// refusal changes nothing. The deleted sheet's print area goes with it and
// the print areas of the sheets behind it follow them, with or without a
// formula engine.
TEST(SheetOperations, AWorkbookDeletesSheetsInsideItsListAndTheirPrintAreasFollow) {
  for (const bool engine : {false, true}) {
    SCOPED_TRACE(engine);
    Fixture f;
    for (int32_t i = 1; i < 5; ++i) f.book->addSheet(i);
    for (int32_t i = 0; i < 5; ++i) f.book->getSheet(i)->setName(KrString(std::string(1, static_cast<char>('A' + i)).c_str()));
    if (engine) ASSERT_NE(f.book->getFormulaContext(), nullptr);
    const struct {
      int32_t first, count;
    } kRefused[] = {{-1, 1}, {0, 0}, {0, 5}, {4, 2}, {5, 1}, {32768, 1}};
    for (const auto& r : kRefused) {
      SCOPED_TRACE(r.first * 10 + r.count);
      EXPECT_EQ(f.book->deleteSheets(r.first, r.count), 0);
      EXPECT_EQ(SheetNames(f.book.get()), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    }
    // Sheet 2 of 5 goes; the print area of sheet 4 is sheet 3's afterwards.
    AddPrintArea(f.book.get(), 2);
    AddPrintArea(f.book.get(), 4);
    EXPECT_EQ(f.book->removeSheet(1), 1);
    EXPECT_EQ(SheetNames(f.book.get()), (std::vector<std::string>{"A", "C", "D", "E"}));
    EXPECT_EQ(PrintAreaScopes(f.book.get()), std::vector<int32_t>{3});
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(f.book->getSheet(i)->getSheetIndex(), i);
    EXPECT_EQ(f.book->deleteSheets(1, 2), 1);
    EXPECT_EQ(SheetNames(f.book.get()), (std::vector<std::string>{"A", "E"}));
  }
}

// Sheets are inserted in a run at a place from 0 to the sheet count, never
// past 32,768 in all; the print areas of the sheets behind make room.
TEST(SheetOperations, AWorkbookInsertsARunOfSheetsWithinItsLimits) {
  Fixture f;
  f.sheet->setName(KrString("A"));
  f.book->addSheet(1)->setName(KrString("B"));
  AddPrintArea(f.book.get(), 2);
  const struct {
    int32_t at, count, answer, sheets;
  } kCases[] = {
      {-1, 1, 0, 2}, {3, 1, 0, 2}, {0, 0, 0, 2}, {1, 32767, 0, 2},  // the total would pass 32,768
      {1, 2, 1, 4},  {4, 1, 1, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.at * 100000 + c.count);
    EXPECT_EQ(f.book->insertSheets(c.at, c.count), c.answer);
    EXPECT_EQ(f.book->getCount(), c.sheets);
  }
  EXPECT_EQ(SheetNames(f.book.get())[0], "A");
  EXPECT_EQ(SheetNames(f.book.get())[3], "B");
  EXPECT_EQ(PrintAreaScopes(f.book.get()), std::vector<int32_t>{4});
  f.book->setSheetCount(2);
  EXPECT_EQ(f.book->getCount(), 2);
  f.book->setSheetCount(3);
  ASSERT_EQ(f.book->getCount(), 3);
  EXPECT_NE(f.book->getSheet(2), nullptr);
}

// Names looked up by their exact text, in any scope or in one sheet's; a
// removed formula leaves the name, a name taken out leaves its slot empty
// so that the others keep their indexes.
TEST(SheetOperations, NamesAreFoundMadeAndTakenOutByIndex) {
  Fixture f;
  auto add = [&](const char* text, int32_t scope, bool formula) {
    auto* n = new xlsName(f.book.get());
    n->setName(KrString(text));
    n->setScope(scope);
    if (formula) EXPECT_EQ(n->compileFormula(nullptr, 0, 0, "2"), 0);
    return f.book->addName(n);
  };
  const int32_t plain = add("Rate", 0, false);
  const int32_t sheetRate = add("Rate", 1, true);
  const int32_t total = add("Total", 1, true);
  const struct {
    const char* text;
    int32_t sheet;  // -2: any scope
    int32_t index;
  } kFinds[] = {
      {"Rate", -2, plain}, {"rate", -2, -1}, {"Rate", 0, sheetRate}, {"Rate", -1, -1},  // no formula
      {"Total", 0, total}, {"Total", 1, -1}, {"Nothing", -2, -1},
  };
  for (const auto& c : kFinds) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.sheet));
    const int32_t got = c.sheet == -2 ? f.book->findNameIndex(KrString(c.text))
                                      : f.book->findNameIndexInSheet(KrString(c.text), c.sheet);
    EXPECT_EQ(got, c.index);
    if (c.sheet == -2)
      EXPECT_EQ(f.book->findName(KrString(c.text)), c.index < 0 ? nullptr : f.book->getNameAt(c.index));
  }
  f.book->removeName(total);
  ASSERT_NE(f.book->getNameAt(total), nullptr);
  EXPECT_EQ(static_cast<const xlsName*>(f.book->getNameAt(total))->getFormula(), nullptr);
  EXPECT_EQ(f.book->findNameIndexInSheet(KrString("Total"), 0), -1);
  EXPECT_TRUE(f.book->removeNameInSheet(KrString("Rate"), 0));
  EXPECT_FALSE(f.book->removeNameInSheet(KrString("Rate"), 0));
  EXPECT_EQ(f.book->getNameAt(sheetRate), nullptr);
  EXPECT_EQ(f.book->findNameIndex(KrString("Total")), total);
  // A slot past the list is made; an empty one is filled; a held one answered.
  xlsName* made = f.book->getOrCreateName(6);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(f.book->getNameCount(), 7);
  EXPECT_EQ(f.book->getNameAt(6), made);
  EXPECT_NE(f.book->getOrCreateName(sheetRate), nullptr);
  EXPECT_EQ(f.book->getOrCreateName(plain), f.book->getNameAt(plain));
  EXPECT_EQ(f.book->getOrCreateName(-1), nullptr);
}

// A cell format is found from the end of the list; a sheet by its exact name.
TEST(SheetOperations, CellFormatsFromTheEndAndSheetsByTheirExactName) {
  Fixture f;
  f.sheet->setName(KrString("Data"));
  xlsCellFormat probe;
  probe.fontIndex = 3;
  auto* first = new xlsCellFormat();
  first->fontIndex = 3;
  auto* second = new xlsCellFormat();
  second->fontIndex = 3;
  const int32_t before = f.book->getCellFormatCount();
  f.book->addCellFormat(first);
  const int32_t last = f.book->addCellFormat(second);
  EXPECT_EQ(last, before + 1);
  EXPECT_EQ(f.book->findCellFormat(&probe), last);
  probe.fontIndex = 77;
  EXPECT_EQ(f.book->findCellFormat(&probe), -1);
  EXPECT_EQ(f.book->findCellFormat(nullptr), -1);
  EXPECT_EQ(f.book->findSheetByName(KrString("Data")), f.sheet);
  EXPECT_EQ(f.book->findSheetByName(KrString("data")), nullptr);
  // A sheet not read answers 0 with the status 32; a read one 1.
  const struct {
    int32_t index;
    uint8_t loaded;
    int32_t answer, status;
  } kLoads[] = {{0, 1, 1, 7}, {0, 0, 0, 32}, {5, 1, 0, 32}};
  for (const auto& c : kLoads) {
    f.sheet->loaded = c.loaded;
    int32_t status = 7;
    EXPECT_EQ(f.book->loadSheet(c.index, &status), c.answer) << c.index << " " << int(c.loaded);
    EXPECT_EQ(status, c.status);
  }
  f.sheet->loaded = 1;
}

// A defined name takes a valid text and a formula that reads; a second
// definition replaces the first one's formula in the same name.
TEST(SheetOperations, NamesAreDefinedFromTheirFormulaText) {
  Fixture f;
  f.number(0, 0, 4);
  const struct {
    const char* text;
    const char* formula;
    int32_t answer;
  } kCases[] = {
      {"A1", "1", 0},  // a cell reference, not a name
      {"1st", "1", 0}, {"Rate", "(1", 0}, {"Rate", "$A$1*2", 1}, {"Rate", "$A$1*3", 1}, {"Rate", "(", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.formula);
    const int32_t stamp = f.book->modificationCounter;
    EXPECT_EQ(f.book->defineName(KrString(c.text), c.formula, 0), c.answer);
    EXPECT_EQ(f.book->modificationCounter, stamp + c.answer);
  }
  EXPECT_EQ(f.book->getNameCount(), 1);
  const int32_t at = f.book->findNameIndex(KrString("Rate"));
  ASSERT_EQ(at, 0);
  const auto* rate = static_cast<const xlsName*>(f.book->getNameAt(at));
  ASSERT_NE(rate->getFormula(), nullptr);
  EXPECT_EQ(rate->getFormula()->toText(0, 0), "$A$1*3");  // the failed one kept it
  EXPECT_EQ(rate->getScope(), 0);
}

// A font set for the defaults keeps nothing of what it held before.
TEST(SheetOperations, AFontSetForTheDefaultsClearsTheRest) {
  xlsFont font;
  font.colourIndex = 10, font.underline = 1, font.style[0] = 1, font.strikeout = 1, font.style3 = 1;
  font.extraWord = 0, font.script = 2;
  font.set(200, KrString("Arial"), 1, 0);
  EXPECT_EQ(font.height, 200);
  EXPECT_EQ(font.bold, 1);
  EXPECT_EQ(font.italic, 0);
  const struct {
    const char* field;
    int32_t value, wanted;
  } kFields[] = {{"colour", font.colourIndex, 0}, {"underline", font.underline, 0}, {"underline kind", font.style[0], 0},
                 {"strike", font.strikeout, 0},   {"outline", font.style3, 0},       {"shadow", font.extraWord, -1},
                 {"script", font.script, 0}};
  for (const auto& c : kFields) EXPECT_EQ(c.value, c.wanted) << c.field;
}

// Trimming drops the empty slots at the end of the sheet list and the tables.
TEST(SheetOperations, ATrimmedWorkbookDropsTheEmptyEnds) {
  Fixture f;
  f.book->getOrCreateName(0)->setName(KrString("Kept"));
  f.book->getOrCreateName(3);
  f.book->removeNameInSheet(KrString(""), -1);
  ASSERT_EQ(f.book->getNameAt(3), nullptr);
  ASSERT_EQ(f.book->getNameCount(), 4);
  f.book->setCount(3);  // two empty places behind the sheet
  f.book->trim();
  EXPECT_EQ(f.book->getNameCount(), 1);
  EXPECT_EQ(f.book->getCount(), 1);
  EXPECT_EQ(f.book->getSheet(0), f.sheet);
}

// An appended sheet goes last and its owner hears of it; a copy between
// sheets knows whether it stays in one sheet or one workbook.
TEST(SheetOperations, AppendedSheetsAndTheRecordOfACopyBetweenSheets) {
  static int32_t told = 0;
  told = 0;
  xlsSetSheetsChangedHook([](void*, xlsBook*) { ++told; });
  Fixture f;
  xlsSheet* added = f.book->appendSheet();
  xlsSetSheetsChangedHook(nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(f.book->getSheet(1), added);
  EXPECT_EQ(added->getSheetIndex(), 1);
  EXPECT_EQ(told, 1);
  xlsBook other(nullptr, false, false);
  xlsSheet* elsewhere = other.addSheet(0);
  const struct {
    xlsSheet* second;
    bool sameSheet, sameBook;
  } kCases[] = {{f.sheet, true, true}, {added, false, true}, {elsewhere, false, false}};
  for (const auto& c : kCases) {
    const std::unique_ptr<xlsSheetTransfer> t = f.book->prepareSheetCopy(f.sheet, c.second);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->first, f.sheet);
    EXPECT_EQ(t->second, c.second);
    EXPECT_EQ(t->firstBook, f.book.get());
    EXPECT_EQ(t->secondBook, c.second->getBook());
    EXPECT_EQ(t->sameSheet, c.sameSheet);
    EXPECT_EQ(t->sameBook, c.sameBook);
  }
}

namespace {

// A view's listener that writes down the notices it hears.
struct HeardNotices : xlsBookListener {
  explicit HeardNotices(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  int32_t bookEvent7(const xlsListenerArgs& x) override {
    log_->push_back(name_ + " " + std::to_string(x.a) + " " + std::to_string(x.b) + " " + std::to_string(x.c) + ":" +
                    std::to_string(x.d) + ":" + std::to_string(x.e) + "-" + std::to_string(x.f) + ":" +
                    std::to_string(x.g) + ":" + std::to_string(x.h));
    return 0;
  }
  int32_t bookEvent4(const xlsListenerArgs& x) override {
    log_->push_back(name_ + " cells " + std::to_string(x.a) + " " + std::to_string(x.b) + " " + std::to_string(x.c));
    return 0;
  }
  int32_t bookEvent12(const xlsListenerArgs& x) override { return x.e + add_; }
  int32_t bookEvent13(const xlsListenerArgs&) override {
    log_->push_back(name_ + " names");
    return 0;
  }
  std::vector<std::string>* log_;
  std::string name_;
  int32_t add_ = 0;
};

}  // namespace

// The workbook's notices reach its listeners in the order they came, only
// while notices are on; the flags add their bits to the code; a listener
// taken out hears nothing more and every registration of it counts.
TEST(SheetOperations, ListenersHearTheWorkbooksNoticesWhileTheyAreOn) {
  Fixture f;
  std::vector<std::string> log;
  HeardNotices first(&log, "first"), second(&log, "second");
  f.book->addListener(&first);
  f.book->addListener(&second);
  f.book->addListener(&first);
  EXPECT_EQ(f.book->getViewRefCount(), 3);
  f.book->notifyViews(4, 1, 0, 2, 3, 0, 4, 5);
  EXPECT_TRUE(log.empty());  // a new workbook sends none
  f.book->notificationsEnabled = 1;
  const struct {
    int32_t flags, code;
    const char* heard;
  } kCodes[] = {{4, 1, "4 1"}, {2, 1, "2 65"}, {8, 1, "8 129"}, {10, 4, "10 196"}};
  for (const auto& c : kCodes) {
    log.clear();
    f.book->notifyViews(c.flags, c.code, 0, 2, 3, 0, 4, 5);
    const std::string tail = std::string(" ") + c.heard + " 0:2:3-0:4:5";
    EXPECT_EQ(log, (std::vector<std::string>{"first" + tail, "second" + tail, "first" + tail})) << c.flags;
  }
  // Cells and names, and a query each listener adds its part to.
  log.clear();
  f.book->notifyViewsCellsChanged(0, 1, 0);
  f.book->notifyViewsNamesChanged();
  EXPECT_EQ(log, (std::vector<std::string>{"first cells 0 1 0", "second cells 0 1 0", "first cells 0 1 0",
                                           "first names", "second names", "first names"}));
  // Sheets inserted and deleted are told with their codes, 512 and 256.
  log.clear();
  ASSERT_EQ(f.book->insertSheets(1, 1), 1);
  ASSERT_EQ(f.book->deleteSheets(1, 1), 1);
  std::vector<std::string> sheetNotices;
  for (const std::string& line : log)
    if (line.rfind("first 4 ", 0) == 0) sheetNotices.push_back(line.substr(0, 11));
  EXPECT_EQ(sheetNotices, (std::vector<std::string>{"first 4 512", "first 4 512", "first 4 256", "first 4 256"}));
  first.add_ = 1, second.add_ = 10;
  EXPECT_EQ(f.book->queryViews(100), 112);
  f.book->notificationsEnabled = 0;
  EXPECT_EQ(f.book->queryViews(100), 100);
  f.book->notificationsEnabled = 1;
  f.book->removeListener(&first);
  EXPECT_EQ(f.book->getViewRefCount(), 1);
  EXPECT_EQ(f.book->getListenerCount(), 1);
  log.clear();
  f.book->notifyViewsAll(0);
  f.book->notifyViewsEverything();
  const std::string last = std::to_string(xlsRowCount() - 1) + ":" + std::to_string(xlsColumnCount() - 1);
  EXPECT_EQ(log, (std::vector<std::string>{"second 0 63 0:0:0-32767:" + last, "second -1 255 0:0:0-32767:" + last}));
  // Cleared, the workbook sends none until they are turned on again.
  f.book->clear();
  log.clear();
  f.book->notifyViewsAll(0);
  EXPECT_TRUE(log.empty());
  f.book->removeListener(&second);
  EXPECT_EQ(f.book->getViewRefCount(), 0);
  f.book->addListener(&second);
  f.book->releaseRef();
  f.book->releaseRef();
  EXPECT_EQ(f.book->getViewRefCount(), 0);  // the workbook stays, its count at 0
  EXPECT_EQ(f.book->getListenerCount(), 1);
}

// Switching the edit mode on from off turns automatic calculation on; on
// again, or off, it does not touch it.
TEST(SheetOperations, TheEditModeSwitchedOnCalculatesAutomatically) {
  Fixture f;
  const struct {
    uint8_t mode, automaticBefore, automaticAfter;
  } kSteps[] = {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}, {1, 0, 1}};
  for (const auto& c : kSteps) {
    f.book->automaticCalculation = c.automaticBefore;
    f.book->setEditMode(c.mode);
    EXPECT_EQ(f.book->automaticCalculation, c.automaticAfter) << int(c.mode);
    EXPECT_EQ(f.book->getEditMode(), c.mode);
  }
  f.book->setEditFlag(3);
  EXPECT_EQ(f.book->getEditFlag(), 3);
}

// Pending entries keep their order; one taken out goes everywhere it
// stood, and null empties the list.
TEST(SheetOperations, PendingEntriesAreTakenOutEverywhereTheyStand) {
  struct Entry : xlsBookPendingEntry {
    void reset() override {}
  } a, b, c;
  Fixture f;
  for (xlsBookPendingEntry* e : {static_cast<xlsBookPendingEntry*>(&a), static_cast<xlsBookPendingEntry*>(&b),
                                 static_cast<xlsBookPendingEntry*>(&a), static_cast<xlsBookPendingEntry*>(&c),
                                 static_cast<xlsBookPendingEntry*>(nullptr)})
    f.book->addPending(e);
  ASSERT_EQ(f.book->getPending().size(), 4u);
  f.book->removePending(&a);
  EXPECT_EQ(f.book->getPending(), (std::vector<xlsBookPendingEntry*>{&b, &c}));
  f.book->removePending(nullptr);
  EXPECT_TRUE(f.book->getPending().empty());
}

// A reset workbook is a new one again: one empty sheet, calculation off,
// an iteration delta of 0.001 and dates counted from 1900, whatever the
// workbook held before.
TEST(SheetOperations, AResetWorkbookCountsDatesFrom1900Again) {
  Fixture f;
  f.book->date1904 = 1;
  f.book->maxChange = 0.5;
  f.book->automaticCalculation = 1;
  f.book->iterationCount = 7;
  f.book->reset(false);
  EXPECT_EQ(f.book->date1904, 0);
  EXPECT_DOUBLE_EQ(f.book->maxChange, 0.001);
  EXPECT_EQ(f.book->automaticCalculation, 0);
  EXPECT_EQ(f.book->iterationCount, 0);
  EXPECT_EQ(f.book->getCount(), 1);
}

// The workbook's file name is its name without directories; a path names
// it by that file name, or by the whole text when both have directories and
// the caller keeps them.
TEST(SheetOperations, AWorkbookKnowsItsFileName) {
  Fixture f;
  const struct {
    const char* own;
    const char* file;
    const char* path;
    bool keep, same;
  } kCases[] = {
      {"Book1.xlsx", "Book1.xlsx", "Book1.xlsx", false, true},
      {"C:\\data\\Book1.xlsx", "Book1.xlsx", "Book1.xlsx", false, true},
      {"/home/a/Book1.xlsx", "Book1.xlsx", "D:\\other\\Book1.xlsx", false, true},
      {"/home/a/Book1.xlsx", "Book1.xlsx", "/home/b/Book1.xlsx", true, false},
      {"/home/a/Book1.xlsx", "Book1.xlsx", "/home/a/Book1.xlsx", true, true},
      {"/home/a/Book1.xlsx", "Book1.xlsx", "Book1.xlsx", true, true},  // no directory in the path
      {"Book1.xlsx", "Book1.xlsx", "Book2.xlsx", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.own) + " / " + c.path);
    f.book->name = KrString(c.own);
    EXPECT_EQ(KrString::compare(f.book->getFileName(), KrString(c.file)), 0);
    EXPECT_EQ(f.book->isSameWorkbook(KrString(c.path), c.keep), c.same);
  }
}

TEST(SheetOperations, SizesAndHidingTellTheViews) {
  Fixture f;
  f.number(4, 1, 1);
  f.number(9, 2, 2);
  const struct {
    void (*op)(xlsSheet*);
    bool usedRowsPending;
  } cases[] = {
      {[](xlsSheet* s) { s->setColumnWidths(1, 2, 2000, 0); }, false},
      {[](xlsSheet* s) { s->setRowHeights(3, 5, 600, 0); }, false},
      {[](xlsSheet* s) { s->setColumnsHidden(1, 1, true); }, false},
      {[](xlsSheet* s) { s->setRowsHidden(2, 3, true); }, false},
      {[](xlsSheet* s) { s->setRowsHidden(2, 3, false); }, true},
  };
  for (const auto& c : cases) {
    int32_t first = 0, last = 0;
    f.sheet->takePendingRowHeights(&first, &last);
    g_changes.clear();
    c.op(f.sheet);
    ASSERT_EQ(g_changes.size(), 1u);
    EXPECT_EQ(g_changes[0].code, 4);
    EXPECT_EQ(g_changes[0].subcode, 0);
    EXPECT_EQ(g_changes[0].row2, -2);
    EXPECT_EQ(f.sheet->takePendingRowHeights(&first, &last), c.usedRowsPending);
    if (c.usedRowsPending) {
      EXPECT_EQ(first, 4);
      EXPECT_EQ(last, 9);
    }
  }
}

// Header texts tell the views: a row's as a change of that row, a
// column's as a change of the whole sheet; a text set to what it was tells
// nothing. A sheet copied over another tells the views of the whole sheet.
TEST(SheetOperations, HeaderTextsAndCopiesTellTheViews) {
  Fixture f;
  const struct {
    bool row;
    int32_t index;
    const char* text;
    int32_t code, subcode, row1, row2;  // code 0: no notice
  } cases[] = {
      {true, 6, "Total", 32, 19, 6, 6},
      {true, 6, "Total", 0, 0, 0, 0},
      {true, 6, "", 32, 19, 6, 6},
      {false, 3, "Price", 4, 0, xlsLastRow(), -2},
      {false, 3, "Price", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    g_changes.clear();
    const int32_t counter = f.book->modificationCounter;
    if (c.row) {
      f.sheet->setRowHeaderText(c.index, KrString(c.text));
      EXPECT_TRUE(f.sheet->getRowHeaderText(c.index) == KrString(c.text)) << c.text;
    } else {
      f.sheet->setColumnHeaderText(c.index, KrString(c.text));
      EXPECT_TRUE(f.sheet->getColumnHeaderText(c.index) == KrString(c.text)) << c.text;
    }
    if (c.code == 0) {
      EXPECT_TRUE(g_changes.empty()) << c.index << " " << c.text;
      EXPECT_EQ(f.book->modificationCounter, counter);
      continue;
    }
    ASSERT_EQ(g_changes.size(), 1u) << c.index << " " << c.text;
    EXPECT_EQ(g_changes[0].code, c.code);
    EXPECT_EQ(g_changes[0].subcode, c.subcode);
    EXPECT_EQ(g_changes[0].row1, c.row1);
    EXPECT_EQ(g_changes[0].row2, c.row2);
    EXPECT_GT(f.book->modificationCounter, counter);
  }
  xlsSheet* copy = f.book->addSheet(1);
  f.sheet->cornerText = KrString("Q1");
  g_changes.clear();
  copy->copyFrom(f.sheet, nullptr);
  EXPECT_TRUE(copy->cornerText == KrString("Q1"));
  EXPECT_TRUE(copy->getColumnHeaderText(3) == KrString("Price"));
  ASSERT_FALSE(g_changes.empty());
  EXPECT_EQ(g_changes[0].code, 4);
  EXPECT_EQ(g_changes[0].sheet, copy->getSheetIndex());
}

TEST(SheetOperations, ChangeNoticesAndProtection) {
  Fixture f;
  const int32_t counter = f.book->modificationCounter;
  xlsNotifyRowsChanged(f.sheet, 3, 7, true, true);
  xlsNotifyRowsChanged(f.sheet, 1, 2, false, false);
  ASSERT_EQ(g_changes.size(), 2u);
  EXPECT_EQ(g_changes[0].code, 32);
  EXPECT_EQ(g_changes[0].subcode, 19);
  EXPECT_EQ(g_changes[0].row1, 3);
  EXPECT_EQ(g_changes[0].row2, 7);
  EXPECT_EQ(g_changes[0].col2, 255);
  EXPECT_EQ(g_changes[1].subcode, 3);
  EXPECT_EQ(f.sheet->dirtyFirstRow, 3);  // the second call did not remember
  EXPECT_EQ(f.sheet->dirtyLastRow, 7);
  EXPECT_EQ(f.book->modificationCounter, counter + 2);

  f.number(4, 1, 1);
  f.number(9, 2, 2);
  xlsNotifySheetChanged(f.sheet, true, true, false);
  xlsNotifySheetChanged(f.sheet, false, false, true);
  ASSERT_EQ(g_changes.size(), 4u);
  EXPECT_EQ(g_changes[2].code, 12);
  EXPECT_EQ(g_changes[2].subcode, 128);
  EXPECT_EQ(g_changes[2].row1, 65535);
  EXPECT_EQ(g_changes[2].row2, -2);
  EXPECT_EQ(g_changes[3].code, 4);
  EXPECT_EQ(g_changes[3].subcode, 0);
  EXPECT_EQ(f.sheet->dirtyFirstRow, 4);
  EXPECT_EQ(f.sheet->dirtyLastRow, 9);
  EXPECT_EQ(f.book->modificationCounter, counter + 3);

  // Without objects only the cells are protected; a visible picture
  // protects the objects and scenarios too, a hidden one does not.
  xlsSetSheetProtected(f.sheet, true, false);
  EXPECT_TRUE(f.sheet->isProtected());
  EXPECT_FALSE(f.sheet->isProtected(1));
  Fixture g;
  xlsSheetObj* hidden = new xlsSheetObj(g.sheet);
  hidden->visible = 0;
  g.sheet->getObjects()->add(hidden);
  xlsSetSheetProtected(g.sheet, true, true);
  EXPECT_FALSE(g.sheet->isProtected(1));
  EXPECT_EQ(g_changes.size(), 1u);  // the redraw
  g.sheet->getObjects()->add(new xlsSheetObj(g.sheet));
  xlsSetSheetProtected(g.sheet, true, false);
  EXPECT_TRUE(g.sheet->isProtected(1));
  EXPECT_TRUE(g.sheet->isProtected(2));
}

TEST(SheetOperations, SortingByKeys) {
  Fixture f;
  // Rows 0-5, keys in columns A (descending) and B (ascending).
  const struct {
    bool hasA;
    double a;
    const char* b;
  } rows[] = {{true, 2, "x"}, {false, 0, "a"}, {true, 5, "b"}, {true, 2, "a"}, {false, 0, "c"},
              {true, 2, "a"}};
  for (int32_t r = 0; r < 6; ++r) {
    if (rows[r].hasA) f.number(r, 0, rows[r].a);
    f.text(r, 1, rows[r].b);
  }
  xlsSortState state;
  state.range.set(0, 0, 5, 1);
  state.byColumns = true;
  state.keys = {-1, 2};
  std::vector<int32_t> lines = {0, 1, 2, 3, 4, 5};
  xlsSortIndexes(f.sheet, state, lines.data(), 0, 5);
  // 5 first (descending), then the 2s by B (rows 3 and 5 equal: in their
  // order), then the rows without A at the end by B.
  EXPECT_EQ(lines, (std::vector<int32_t>{2, 3, 5, 0, 1, 4}));
  EXPECT_EQ(xlsCompareLines(f.sheet, state, 3, 5), -1);
  EXPECT_EQ(xlsCompareLines(f.sheet, state, 5, 3), 1);
  EXPECT_EQ(xlsCompareLines(f.sheet, state, 3, 3), 0);
  // Ascending too, the empty cells stay last.
  state.keys = {1};
  lines = {0, 1, 2, 3, 4, 5};
  xlsSortIndexes(f.sheet, state, lines.data(), 0, 5);
  EXPECT_EQ(lines, (std::vector<int32_t>{0, 3, 5, 2, 1, 4}));
  // Columns sorted by a key row.
  Fixture g;
  g.number(2, 0, 3);
  g.number(2, 1, 1);
  g.number(2, 2, 2);
  xlsSortState across;
  across.range.set(2, 0, 2, 2);
  across.byColumns = false;
  across.keys = {1};
  std::vector<int32_t> cols = {0, 1, 2};
  xlsSortIndexes(g.sheet, across, cols.data(), 0, 2);
  EXPECT_EQ(cols, (std::vector<int32_t>{1, 2, 0}));
}

TEST(SheetOperations, ReversingNumbersAfterAStartCell) {
  Fixture f;
  for (int32_t r = 0; r < 6; ++r) f.number(r, 0, r);
  xlsReverseValues(f.sheet, xlsRange(0, 0, 5, 0), true, 0, 0);
  // After row 0: 1 2 3 4 5 -> 5 4 3 2 1 is two swaps ((5-0)/2 = 2): 5 4 3 2 1.
  const double want[] = {0, 5, 4, 3, 2, 1};
  for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(f.sheet->getCell(r, 0)->getNumber(), want[r]) << r;
  double v = -1;
  EXPECT_TRUE(xlsTakeNumberFromCell(f.sheet, 1, 0, &v));
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(xlsTakeNumberFromCell(f.sheet, 40, 3, &v));
  EXPECT_EQ(v, 0);
  f.text(7, 0, "t");
  v = 9;
  EXPECT_FALSE(xlsTakeNumberFromCell(f.sheet, 7, 0, &v));
  EXPECT_EQ(v, 9);
}

TEST(SheetOperations, CtrlArrowMovesToTheEdgeOfTheData) {
  Fixture f;
  // Column B (1): rows 2-4 filled, gap, row 8 filled. Row 10: C-E filled.
  for (int32_t r : {2, 3, 4, 8}) f.number(r, 1, r);
  for (int32_t c : {2, 3, 4}) f.number(10, c, c);
  static const struct {
    int32_t row, col, direction;
    int32_t wantRow, wantCol;
  } cases[] = {
      {2, 1, 3, 4, 1},       // down from a filled cell: the block's last cell
      {4, 1, 3, 8, 1},       // down from the block's end: over the gap
      {0, 1, 3, 2, 1},       // down from an empty cell: the first filled
      {8, 1, 3, 65535, 1},   // nothing below: the grid's last row
      {20, 1, 2, 8, 1},      // up from far below
      {2, 1, 2, 0, 1},       // up from the block's top: to row 0
      {0, 1, 2, 0, 1},       // up from row 0 stays
      {5, 0, 0, 5, 0},       // left from column 0 stays
      {10, 0, 1, 10, 2},     // right from empty: the first filled
      {10, 2, 1, 10, 4},     // right within the block
      {10, 4, 1, 10, 255},   // right past it: the last column
      {10, 255, 1, 10, 255}, // right at the last column stays
      {65535, 3, 3, 65535, 3},
  };
  for (const auto& c : cases) {
    int32_t row = c.row, col = c.col;
    xlsFindDataEdge(f.sheet, c.direction, &row, &col);
    EXPECT_EQ(row, c.wantRow) << c.row << "," << c.col << " dir " << c.direction;
    EXPECT_EQ(col, c.wantCol) << c.row << "," << c.col << " dir " << c.direction;
  }
}

TEST(SheetOperations, LoadedFlagCompletesTheLoad) {
  Fixture f;
  f.sheet->loaded = 0;
  xlsSetSheetLoaded(f.sheet, true);
  EXPECT_EQ(f.sheet->loaded, 1);
  EXPECT_EQ(f.book->getMemoryManager()->getLastEvent(f.sheet),
            xlsSheetMemoryManager::kEventLoadComplete);
  EXPECT_FALSE(xlsIsLoadingStateBusy(f.sheet));
  f.book->getMemoryManager()->postEvent(f.sheet, xlsSheetMemoryManager::kEventOutOfMemory);
  EXPECT_TRUE(xlsIsLoadingStateBusy(f.sheet));
}

TEST(SheetOperations, DrawingObjectsOfTheSheet) {
  Fixture f;
  const int32_t counter = f.book->modificationCounter;
  // Mode 0 adds with the next identifier, mode 1 only makes.
  xlsSheetObj* rect = xlsCreateSheetObject(f.sheet, 2, false, false, 0);
  ASSERT_NE(rect, nullptr);
  xlsSheetObj* chart = xlsCreateSheetObject(f.sheet, 5, false, false, 0);
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isChart());
  EXPECT_NE(rect->getId(), chart->getId());
  EXPECT_EQ(f.sheet->peekObjects()->count(), 2);
  std::unique_ptr<xlsSheetObj> loose(xlsCreateSheetObject(f.sheet, 8, false, true, 1));
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->pictureFlag, 1);
  EXPECT_EQ(f.sheet->peekObjects()->count(), 2);
  xlsSheetObj* check = xlsCreateSheetObject(f.sheet, xlsControlState::kCheckBox, true, false, 0);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->control.kind, xlsControlState::kCheckBox);
  EXPECT_EQ(xlsCreateSheetObject(f.sheet, 2, true, false, 0), nullptr);  // no control of kind 2
  EXPECT_EQ(xlsCreateSheetObject(f.sheet, 40, false, false, 0), nullptr);
  EXPECT_EQ(xlsGetSheetObjectById(f.sheet, chart->getId()), chart);
  EXPECT_EQ(xlsGetSheetObjectById(f.sheet, 999), nullptr);

  // The new object stands after its placeholder with its anchor.
  rect->anchor.row1 = 3, rect->anchor.row2 = 6, rect->anchor.col1 = 1, rect->anchor.col2 = 2;
  xlsSheetObj* replacement = new xlsSheetObj(f.sheet);
  ASSERT_TRUE(xlsAddObjectWithId(f.sheet, rect, replacement));
  EXPECT_EQ(f.sheet->peekObjects()->indexOf(replacement), 1);
  EXPECT_EQ(replacement->anchor.row2, 6);
  EXPECT_NE(replacement->getId(), rect->getId());

  // Removal is told before (still listed) and after (taken off); the caller owns the object.
  g_objectNotices.clear();
  g_changes.clear();
  std::unique_ptr<xlsSheetObj> removed = xlsRemoveSheetObject(f.sheet, rect);
  ASSERT_EQ(removed.get(), rect);
  ASSERT_EQ(g_objectNotices.size(), 2u);
  EXPECT_EQ(g_objectNotices[0].a * 10 + g_objectNotices[0].b, 11);
  EXPECT_EQ(g_objectNotices[0].listed, 0);
  EXPECT_EQ(g_objectNotices[1].a * 10 + g_objectNotices[1].b, 10);
  EXPECT_EQ(g_objectNotices[1].listed, -1);
  ASSERT_EQ(g_changes.size(), 2u);  // each notice redraws the sheet
  EXPECT_EQ(g_changes[0].code, 4);
  EXPECT_EQ(xlsRemoveSheetObject(f.sheet, rect), nullptr);  // no longer listed
  EXPECT_GT(f.book->modificationCounter, counter);

  // Order changes are told first (1, 0); the list is replacement, chart, check.
  g_objectNotices.clear();
  xlsReorderSheetObject(f.sheet, check, xlsObjectOrder::kToBack);
  xlsReorderSheetObject(f.sheet, replacement, xlsObjectOrder::kForward);
  ASSERT_EQ(g_objectNotices.size(), 2u);
  EXPECT_EQ(g_objectNotices[0].object, check);
  EXPECT_EQ(g_objectNotices[0].listed, 2);  // told before the move
  const xlsSheetObjList* list = f.sheet->peekObjects();
  EXPECT_EQ(list->at(0), check);
  EXPECT_EQ(list->at(1), chart);
  EXPECT_EQ(list->at(2), replacement);
  xlsReorderSheetObject(f.sheet, replacement, xlsObjectOrder::kToBack);
  xlsReorderSheetObject(f.sheet, replacement, xlsObjectOrder::kBackward);  // already at the bottom
  EXPECT_EQ(list->at(0), replacement);
  xlsReorderSheetObject(f.sheet, replacement, xlsObjectOrder::kToFront);
  EXPECT_EQ(list->at(2), replacement);

  // The first object not hidden.
  check->visible = 0;
  EXPECT_EQ(xlsFirstVisibleObject(f.sheet), chart);
  chart->visible = 0;
  EXPECT_EQ(xlsFirstVisibleObject(f.sheet), replacement);
  Fixture empty;
  EXPECT_EQ(xlsFirstVisibleObject(empty.sheet), nullptr);
}

TEST(SheetOperations, ChartsTouchingABlockReadTheirCellsAgain) {
  Fixture f;
  auto* near = static_cast<xlsChartFrame*>(xlsCreateSheetObject(f.sheet, 5, false, false, 0));
  auto* far = static_cast<xlsChartFrame*>(xlsCreateSheetObject(f.sheet, 5, false, false, 0));
  xlsSheetObj* shape = xlsCreateSheetObject(f.sheet, 2, false, false, 0);
  // Anchors B2:D6 (corners written the other way round), K20:L30, and
  // A1:Z99 for the shape.
  near->anchor.row1 = 5, near->anchor.col1 = 3, near->anchor.row2 = 1, near->anchor.col2 = 1;
  far->anchor.row1 = 19, far->anchor.col1 = 10, far->anchor.row2 = 29, far->anchor.col2 = 11;
  shape->anchor.row2 = 98, shape->anchor.col2 = 25;
  static const struct {
    xlsRange range;
    bool nearRefreshed, farRefreshed;
  } cases[] = {
      {xlsRange(3, 2, 3, 2), true, false},    // inside the first
      {xlsRange(6, 0, 18, 9), false, false},  // between both
      {xlsRange(0, 0, 65535, 255), true, true},
      {xlsRange(29, 11, 40, 40), false, true},  // the second's corner
  };
  for (const auto& c : cases) {
    near->dirty = far->dirty = 0;
    const int32_t n = xlsRefreshObjectsTouching(f.sheet, c.range);
    EXPECT_EQ(near->dirty != 0, c.nearRefreshed) << c.range.row1 << "," << c.range.col1;
    EXPECT_EQ(far->dirty != 0, c.farRefreshed) << c.range.row1 << "," << c.range.col1;
    EXPECT_EQ(n, int32_t{c.nearRefreshed} + int32_t{c.farRefreshed});
    EXPECT_EQ(xlsHasObjectTouching(f.sheet, c.range), c.nearRefreshed || c.farRefreshed);
  }
  near->dirty = far->dirty = 0;
  EXPECT_EQ(xlsRefreshObjects(f.sheet), 2);
  EXPECT_TRUE(near->dirty && far->dirty);
}

TEST(SheetOperations, ProtectionOfABlock) {
  Fixture f;
  f.book->reset(true);
  xlsSheet* sheet = f.book->getSheet(0);
  // An unlocked format for B2:C3, every other cell keeps the locked default.
  auto* open = static_cast<xlsCellFormat*>(f.book->getCellFormatAt(15)->clone(nullptr));
  open->locked = 0;
  const auto unlocked = static_cast<uint16_t>(f.book->addCellFormat(open));
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 2; ++c) sheet->getOrCreateCell(r, c)->setFormatIndex(unlocked);
  sheet->getOrCreateCell(5, 0)->setNumber(1);
  // An array formula over E1:E3.
  for (int32_t r = 0; r <= 2; ++r) {
    sheet->ensureCells(r, 4, r, 4, xlsCellRecord::kDefaultFormat);
    xlsCellRecord* old = sheet->getCell(r, 4);
    auto* cell = new xlsFormulaCell(sheet, r, 4);
    cell->setFormatIndex(unlocked);
    cell->setArrayRange(0, 4, 2, 4);
    sheet->setCellAt(r, 4, cell);
    old->release();
  }
  static const struct {
    bool protect;
    xlsRange block;
    int32_t mode;
    bool allowed;
  } cases[] = {
      {false, xlsRange(0, 0, 9, 9), 1, true},   // an open sheet locks nothing
      {true, xlsRange(1, 1, 2, 2), 1, true},    // unlocked cells only
      {true, xlsRange(1, 1, 2, 3), 1, false},   // D2:D3 have no cells: the locked default
      {true, xlsRange(5, 0, 5, 0), 1, false},   // a locked cell
      {true, xlsRange(5, 0, 5, 0), 2, true},    // no array there
      {true, xlsRange(0, 4, 2, 4), 3, true},    // the whole array, unlocked
      {false, xlsRange(1, 4, 2, 4), 2, false},  // part of the array
      {false, xlsRange(1, 4, 2, 4), 0, true},
  };
  for (const auto& c : cases) {
    sheet->setProtected(c.protect);
    EXPECT_EQ(xlsCheckBlockProtection(sheet, c.block, c.mode), c.allowed)
        << c.block.row1 << "," << c.block.col1 << ":" << c.block.row2 << "," << c.block.col2
        << " mode " << c.mode;
  }
  // Unlocked column records make the empty positions editable.
  sheet->setProtected(true);
  sheet->getColumnInfoList()->setFormat(3, 3, unlocked);
  EXPECT_TRUE(xlsCheckBlockProtection(sheet, xlsRange(1, 1, 2, 3), 1));
  EXPECT_FALSE(xlsCheckBlockProtection(sheet, xlsRange(1, 1, 2, 5), 1));
}

TEST(SheetOperations, CommentsAreSteppedThroughRoundTheSheet) {
  xlsCommentList list;
  EXPECT_EQ(list.stepForward(0, 0), nullptr);
  EXPECT_EQ(list.stepBack(0, 0), nullptr);
  for (const auto& cell : {std::pair<int32_t, int32_t>{1, 1}, {4, 0}, {9, 3}}) list.set(xlsComment(cell.first, cell.second));
  struct Case {
    int32_t row, col;
    int32_t nextRow, nextCol, backRow, backCol;
  };
  const Case kCases[] = {
      {1, 1, 4, 0, 9, 3},  // the first: on to the second, back round to the last
      {4, 0, 9, 3, 1, 1},
      {9, 3, 1, 1, 4, 0},  // the last: on round to the first
      {5, 5, 1, 1, 9, 3},  // a cell without a comment: the first, or the last
      {0, 0, 1, 1, 9, 3},
  };
  for (const Case& c : kCases) {
    const xlsComment* next = list.stepForward(c.row, c.col);
    const xlsComment* back = list.stepBack(c.row, c.col);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::make_pair(next->row, next->col), std::make_pair(c.nextRow, c.nextCol)) << c.row << "," << c.col;
    EXPECT_EQ(std::make_pair(back->row, back->col), std::make_pair(c.backRow, c.backCol)) << c.row << "," << c.col;
  }
}

TEST(SheetOperations, NewCommentsTakeTheFirstAuthor) {
  const auto text = [](const KrString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  };
  xlsCommentList none;
  EXPECT_EQ(text(none.defaultAuthor()), u"Corvane Corporation");
  ASSERT_EQ(none.authors().size(), 1u);  // listed from then on
  EXPECT_EQ(text(none.defaultAuthor()), u"Corvane Corporation");
  EXPECT_EQ(none.authors().size(), 1u);
  xlsCommentList read;
  read.setAuthors({KrString::fromCodePage(65001, "Kim"), KrString::fromCodePage(65001, "Lee")});
  EXPECT_EQ(text(read.defaultAuthor()), u"Kim");
}

TEST(SheetOperations, CommentsCopiedShiftedAndRemoved) {
  Fixture f;
  xlsCommentList source;
  for (auto rc : {std::pair<int32_t, int32_t>{1, 1}, {4, 2}, {9, 0}}) {
    xlsComment c(rc.first, rc.second);
    c.text = KrString("note");
    source.set(c);
  }
  EXPECT_FALSE(xlsSetComments(f.sheet, nullptr, nullptr));
  const xlsRange none(20, 0, 30, 5);
  EXPECT_FALSE(xlsSetComments(f.sheet, &source, &none));
  EXPECT_EQ(f.sheet->peekComments(), nullptr);  // no holder made
  const xlsRange some(4, 2, 4, 2);
  ASSERT_TRUE(xlsSetComments(f.sheet, &source, &some));
  EXPECT_EQ(f.sheet->peekComments()->count(), 3);  // the whole list comes over

  auto cells = [&] {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < f.sheet->peekComments()->count(); ++i)
      out.push_back({f.sheet->peekComments()->at(i)->row, f.sheet->peekComments()->at(i)->col});
    return out;
  };
  using Cells = std::vector<std::pair<int32_t, int32_t>>;
  static const struct {
    int32_t row1, col1, row2, col2, rows, cols;
    bool insert, byRows;
    Cells want;
  } cases[] = {
      // Two rows inserted at row 4: rows 4 on move down, in every column.
      {4, 0, 65535, 255, 2, 0, true, true, {{1, 1}, {6, 2}, {11, 0}}},
      // A column inserted at B: columns B on move right.
      {0, 1, 65535, 255, 0, 1, true, false, {{1, 2}, {6, 3}, {11, 0}}},
      // Columns B:C deleted (the block from D on moves back two): C2 goes, D7 becomes B7.
      {0, 3, 65535, 255, 0, -2, false, false, {{6, 1}, {11, 0}}},
      // Rows 8:11 deleted (the block from row 12 on, columns A:F): A12 goes.
      {12, 0, 65535, 5, -4, 0, false, true, {{6, 1}}},
      // Rows inserted near the grid's end push a comment off it.
      {0, 0, 65535, 255, 65530, 0, true, true, {}},
  };
  for (const auto& c : cases) {
    xlsShiftComments(f.sheet, c.row1, c.col1, c.row2, c.col2, c.rows, c.cols, c.insert, c.byRows);
    EXPECT_EQ(cells(), c.want) << c.row1 << "," << c.col1 << " by " << c.rows << "," << c.cols;
  }

  ASSERT_TRUE(xlsSetComments(f.sheet, &source, nullptr));
  EXPECT_EQ(xlsRemoveCommentsIn(f.sheet, xlsRange(0, 0, 4, 2)), 2);
  EXPECT_EQ(cells(), (Cells{{9, 0}}));
  EXPECT_EQ(xlsRemoveCommentsIn(f.sheet, xlsRange(0, 0, 4, 2)), 0);
}

TEST(SheetOperations, ConditionalFormatsCopiedIn) {
  Fixture f;
  Fixture g;
  xlsCondFormatHolder* from = xlsCondFormatHolder::getHolder(g.sheet);
  for (const xlsRange& r : {xlsRange(0, 0, 4, 0), xlsRange(10, 2, 12, 3)}) {
    auto* format = new xlsCondFormat(g.book.get());
    format->addRange(r);
    from->getList()->appendFormat(format);
  }
  const xlsRange block(11, 0, 11, 9);
  xlsSetConditionalFormats(f.sheet, from->getList(), &block);
  ASSERT_NE(xlsCondFormatHolder::peekHolder(f.sheet), nullptr);
  EXPECT_EQ(xlsCondFormatHolder::peekHolder(f.sheet)->getList()->getCount(), 1);
  xlsSetConditionalFormats(f.sheet, from->getList(), nullptr);
  EXPECT_EQ(xlsCondFormatHolder::peekHolder(f.sheet)->getList()->getCount(), 2);
}

TEST(SheetOperations, DirtyRowsAndSheetOperationNotice) {
  Fixture f;
  xlsSetDirtyRows(f.sheet, 4, 9);
  EXPECT_EQ(f.sheet->dirtyFirstRow, 4);
  EXPECT_EQ(f.sheet->dirtyLastRow, 9);
  xlsNotifySheetOperation(f.sheet);
  EXPECT_EQ(g_operations, (std::vector<int32_t>{10}));
  EXPECT_TRUE(g_changes.empty());
}

// The frame's reference items as a table: the texts it watches, the items
// it was told to update and the shifts it was handed.
struct RefItems : xlsRefList {
  std::vector<const char*> texts;
  std::vector<int32_t> marked;
  std::vector<std::vector<int32_t>> shifts;
  int32_t count() const override { return static_cast<int32_t>(texts.size()); }
  const char* textAt(int32_t i) const override { return texts[static_cast<size_t>(i)]; }
  void markForUpdate(int32_t i) override { marked.push_back(i); }
  void shift(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rows, int32_t cols,
             bool insert, bool byRows) override {
    shifts.push_back({row1, col1, row2, col2, rows, cols, insert, byRows});
  }
};

TEST(SheetOperations, ReferenceItemsTouchingABlockAreMarked) {
  Fixture f;
  // Nothing to do (and nothing to trip over) before the frame gives a list.
  EXPECT_EQ(xlsRefreshReferencesTouching(f.sheet, xlsRange(0, 0, 10, 10)), 0);
  xlsShiftReferences(f.sheet, 0, 0, 5, 5, 1, 0, true, true);

  RefItems items;
  items.texts = {"B2",       "Sheet1!$C$3:$D$8", "'It''s!here'!E5", "", nullptr,
                 "no block", "D8:C3",            "B2+1"};
  f.sheet->setRefList(&items);
  struct Case {
    xlsRange range;
    std::vector<int32_t> want;
  };
  const Case cases[] = {
      {xlsRange(3, 2, 3, 2), {1, 6}},            // C4: inside both spellings of C3:D8
      {xlsRange(0, 0, 4, 4), {0, 1, 2, 6}},      // A1:E5
      {xlsRange(4, 4, 0, 0), {0, 1, 2, 6}},      // the same block given backwards
      {xlsRange(9, 0, 20, 20), {}},              // below every item
      {xlsRange(1, 1, 1, 1), {0}},               // exactly B2; "B2+1" names no block
  };
  for (const Case& c : cases) {
    items.marked.clear();
    EXPECT_EQ(xlsRefreshReferencesTouching(f.sheet, c.range), static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(items.marked, c.want) << c.range.row1 << "," << c.range.col1;
  }

  xlsShiftReferences(f.sheet, 4, 0, 9, 255, -2, 0, false, true);
  EXPECT_EQ(items.shifts, (std::vector<std::vector<int32_t>>{{4, 0, 9, 255, -2, 0, 0, 1}}));
  f.sheet->setRefList(nullptr);
}

TEST(SheetOperations, ObjectCursorWalksTheBoundSheet) {
  Fixture f;
  xlsSheet* other = f.book->addSheet(1);
  xlsSheetObj* mine = xlsCreateSheetObject(f.sheet, 2, false, false, 0);
  xlsSheetObj* theirs = xlsCreateSheetObject(other, 2, false, false, 0);
  xlsSheetObj* theirsToo = xlsCreateSheetObject(other, 3, false, false, 0);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirsToo, nullptr);

  xlsSheetObjIterator* cursor = xlsBindObjectList(f.sheet);
  ASSERT_EQ(cursor, &f.book->objectCursor);
  ASSERT_EQ(cursor->first(), 1);
  EXPECT_EQ(cursor->current(), mine);
  EXPECT_EQ(cursor->next(), 0);

  ASSERT_EQ(xlsBindObjectList(other), cursor);
  std::vector<xlsSheetObj*> walked;
  for (int32_t more = cursor->first(); more != 0; more = cursor->next())
    walked.push_back(cursor->current());
  EXPECT_EQ(walked, (std::vector<xlsSheetObj*>{theirs, theirsToo}));

  // The bound sheet goes: the cursor walks nothing rather than freed objects.
  f.book->deleteAt(1);
  EXPECT_EQ(cursor->list(), nullptr);
  EXPECT_EQ(cursor->first(), 0);
  EXPECT_EQ(xlsBindObjectList(nullptr), nullptr);
}

TEST(SheetOperations, DimensionIsANamedProperty) {
  Fixture f;
  EXPECT_EQ(f.sheet->peekProperties(), nullptr);
  xlsSetDimension(f.sheet, "A1:D20");
  xlsSetDimension(f.sheet, "B2:C3");
  f.sheet->getProperties()->set("Other", "x");
  ASSERT_NE(f.sheet->peekProperties()->get("Dimension"), nullptr);
  EXPECT_EQ(*f.sheet->peekProperties()->get("Dimension"), "B2:C3");
  EXPECT_EQ(*f.sheet->peekProperties()->get("Other"), "x");
  EXPECT_EQ(f.sheet->peekProperties()->get("dimension"), nullptr);
  EXPECT_EQ(f.sheet->peekProperties()->count(), 2u);
  xlsSetDimension(f.sheet, nullptr);
  EXPECT_EQ(*f.sheet->peekProperties()->get("Dimension"), "");
}

TEST(SheetOperations, LayoutCopiedFromAnotherSheet) {
  Fixture f;
  Fixture g;
  xlsSheetWindow* source = g.sheet->getWindow();
  source->setZoom(15000);
  source->setFrozenRows(2);
  source->setShowGrid(false);
  source->getSelection()->select(3, 1, 5, 2, 4, 1);

  EXPECT_EQ(f.sheet->peekWindow(), nullptr);
  xlsSheetWindow* window = xlsCopyLayout(f.sheet, source);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(f.sheet->peekWindow(), window);
  EXPECT_EQ(window->getSheet(), f.sheet);  // still this sheet's window
  EXPECT_EQ(window->getZoom(), 15000);
  EXPECT_EQ(window->getFrozenRows(), 2);
  EXPECT_FALSE(window->isShowGrid());
  ASSERT_EQ(window->peekSelection()->getRangeCount(), 1);
  EXPECT_EQ(window->peekSelection()->getActiveCell(), (xlsCellPosition{4, 1}));

  // The copied selection is the sheet's own: changing it leaves the source's.
  window->getSelection()->selectCell(9, 9);
  EXPECT_EQ(source->peekSelection()->getActiveCell(), (xlsCellPosition{4, 1}));
  // No source: the window is there and keeps what it has.
  EXPECT_EQ(xlsCopyLayout(f.sheet, nullptr), window);
  EXPECT_EQ(window->getZoom(), 15000);
  EXPECT_EQ(xlsCopyLayout(nullptr, source), nullptr);
}

}  // namespace
