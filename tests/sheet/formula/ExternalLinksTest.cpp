// Workbooks that formulas reach from outside: link entries with their sheet
// names, external names and cached values; sheet spans of 3-D references
// through them, following moved and deleted sheets and relinked workbooks;
// and the calculation groups of workbooks that reach each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/biff/xlsBiffFormulaReader.h"
#include "sheet/formula/functions/xlsFunctionInfo.h"
#include "sheet/formula/xlsExternalFunctionName.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSheetRange.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"

namespace {

std::unique_ptr<xlsBook> makeBook(const char* name, std::vector<const char*> sheets) {
  xlsSetLargeGrid(false);
  auto book = std::make_unique<xlsBook>(nullptr, false, false);
  book->reset(true);
  while (book->getCount() < static_cast<int32_t>(sheets.size())) book->addSheet(book->getCount());
  for (size_t i = 0; i < sheets.size(); ++i)
    book->getSheet(static_cast<int32_t>(i))->setName(KrString(sheets[i]));
  book->name = KrString(name);
  return book;
}

// Stores a formula cell whose formula the manager compiles.
void putFormula(xlsFormulaManager* m, xlsBook* book, int32_t row, int32_t col, const char* text) {
  xlsSheet* sheet = book->getSheet(0);
  sheet->ensureCells(row, col, row, col, xlsCellRecord::kDefaultFormat);
  xlsCellRecord* old = sheet->getCell(row, col);
  auto* cell = static_cast<xlsFormulaCell*>(m->createFormulaCell(sheet, row, col));
  int16_t error = 0;
  cell->swapFormula(m->compileFormula(book, 0, row, col, text, &error));
  sheet->setCellAt(row, col, cell);
  if (old != nullptr) old->release();
}

xlsOperand number(double x) {
  xlsOperand v;
  v.setNumber(x);
  return v;
}

TEST(ExternalLinks, SupBookNamesSheetsAndCachedValues) {
  auto open = makeBook("Open.xlsx", {"S"});
  xlsSupBook a(nullptr), b(nullptr), c(nullptr), bound(nullptr);
  a.setName("Prices.xlsx");
  b.setName("Prices.xlsx");
  c.setName("Prices.xlsx");
  c.setKind(1);  // an add-in book of the same name
  bound.setBook(open.get());
  EXPECT_EQ(a.compareTo(&b), 0);
  EXPECT_EQ(a.compareTo(&c), 1);
  EXPECT_EQ(a.compareTo(&bound), 1);

  struct Match {
    const xlsSupBook* entry;
    const xlsBook* book;
    int32_t kind;
    const char* name;
    bool expected;
  };
  const Match matches[] = {
      {&a, nullptr, 0, "Prices.xlsx", true},
      {&a, nullptr, 1, "Prices.xlsx", false},
      {&a, nullptr, 0, "", false},
      {&a, nullptr, 0, "prices.xlsx", false},  // names compare exactly
      {&bound, open.get(), 5, "", true},       // the bound workbook, whatever the rest
      {&bound, nullptr, 0, "Open.xlsx", false},
      {&a, open.get(), 0, "Prices.xlsx", true},  // no workbook bound: kind and name decide
  };
  for (const Match& m : matches) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.entry->matches(m.book, m.kind, m.name), m.expected);
  }
  EXPECT_EQ(bound.getDisplayName(), "Open.xlsx");
  EXPECT_EQ(a.getDisplayName(), "Prices.xlsx");

  // Sheets: searched from the last; added once.
  EXPECT_EQ(a.findOrAddSheet("Q1"), 0);
  EXPECT_EQ(a.findOrAddSheet("Q2"), 1);
  EXPECT_EQ(a.findOrAddSheet("Q1"), 0);
  EXPECT_EQ(a.indexOfSheet("q1"), -1);
  EXPECT_EQ(a.getSheetName(5), nullptr);
  // External names: the same entry for the same name.
  xlsSupBook::ExternName* rate = a.findOrAddExternName("Rate");
  EXPECT_EQ(a.findOrAddExternName("Rate"), rate);
  EXPECT_EQ(a.getExternNameCount(), 1);
  // Referrers once each.
  a.addReferrer(open.get());
  a.addReferrer(open.get());
  EXPECT_EQ(a.getReferrerCount(), 1);

  // Cached values: a sheet announced twice keeps the second; rows after a
  // header with no rows are dropped; a reversed row holds nothing.
  a.beginCachedSheet(1, 0);
  a.addCachedRow(2, 1, 4, {number(1), number(2)});
  a.beginCachedSheet(2, 0);
  a.addCachedRow(3, 2, 4, {number(10), number(20)});
  a.addCachedRow(1, 3, 5, {number(99)});
  a.beginCachedSheet(0, 1);
  a.addCachedRow(0, 0, 0, {number(7)});
  xlsOperand v;
  EXPECT_FALSE(a.findCachedValue(0, 4, 1, &v));  // the first header's row is gone
  ASSERT_TRUE(a.findCachedValue(0, 4, 3, &v));
  EXPECT_EQ(v.number, 20);
  EXPECT_FALSE(a.findCachedValue(0, 5, 2, &v));
  EXPECT_FALSE(a.findCachedValue(1, 0, 0, &v));
  EXPECT_EQ(a.getCachedSheet(0), nullptr);  // its place stays, empty

  // A clone is a deep copy of the cached values; reset empties the names.
  std::unique_ptr<xlsSupBook> copy(static_cast<xlsSupBook*>(a.clone(nullptr)));
  a.reset();
  a.beginCachedSheet(1, 0);
  EXPECT_EQ(a.getSheetCount(), 0);
  EXPECT_EQ(a.getExternNameCount(), 0);
  EXPECT_EQ(copy->getSheetCount(), 2);
  EXPECT_EQ(copy->getReferrer(0), open.get());
  ASSERT_TRUE(copy->findCachedValue(0, 4, 2, &v));
  EXPECT_EQ(v.number, 10);
}

TEST(ExternalLinks, ExternalNamesResolveAsNamesOrAddIns) {
  auto prices = makeBook("Prices.xlsx", {"Data"});
  xlsName* rate = new xlsName(prices.get());
  rate->setName(KrString("Rate"));
  prices->addName(rate);
  // Mode 0: the bound workbook's defined names (caseless, as names are).
  xlsSupBook bound(nullptr);
  bound.setBook(prices.get());
  EXPECT_EQ(bound.findOrAddExternName("rate")->getDefinedName(), rate);
  EXPECT_EQ(bound.findOrAddExternName("Missing")->getDefinedName(), nullptr);
  xlsSupBook closed(nullptr);
  EXPECT_EQ(closed.findOrAddExternName("Rate")->getDefinedName(), nullptr);
  // Otherwise add-in functions by name, in any case; a miss is retried once.
  xlsSupBook addIns(nullptr);
  addIns.resolutionMode = 1;
  for (const char* name : {"xirr", "XIRR", "Xirr"}) {
    SCOPED_TRACE(name);
    const xlsExternalFunctionName* e = addIns.findOrAddExternName(name);
    ASSERT_NE(e->getAddIn(), nullptr);
    EXPECT_EQ(e->getAddIn()->getName(), "Xirr");
  }
  EXPECT_EQ(addIns.lookupFlag, 0);
  EXPECT_EQ(addIns.findOrAddExternName("NoSuchFunction")->getAddIn(), nullptr);
  EXPECT_EQ(addIns.lookupFlag, 1);
  // Equal names with other flags differ; a copy forgets what it resolved to.
  xlsExternalFunctionName a, b;
  a.setName("Total", 0, &bound);
  b.setName("Total", 1, &bound);
  EXPECT_NE(a.compareTo(&b), 0);
  b.setName("Total", 0, nullptr);
  EXPECT_EQ(a.compareTo(&b), 0);
  a.setName("Rate", 0, &bound);
  a.reserved.reset(new xlsSheetRange(nullptr, 1, 2));
  std::unique_ptr<xlsExternalFunctionName> copy(static_cast<xlsExternalFunctionName*>(a.clone(nullptr)));
  EXPECT_EQ(copy->getName(), "Rate");
  EXPECT_EQ(copy->getDefinedName(), nullptr);
  ASSERT_NE(copy->reserved, nullptr);
  EXPECT_NE(copy->reserved.get(), a.reserved.get());
  EXPECT_EQ(copy->reserved->compareTo(a.reserved.get()), 0);
}

TEST(ExternalLinks, SheetRangeComparesClonesAndMarks) {
  xlsSupBook link(nullptr);
  for (const char* s : {"A", "B", "C"}) link.findOrAddSheet(s);
  xlsSheetRange span(&link, 0, 2), same(&link, 0, 2), other(&link, 0, 1);
  EXPECT_EQ(span.compareTo(&same), 0);
  EXPECT_EQ(span.compareTo(&other), 1);
  std::unique_ptr<xlsSheetRange> clone(static_cast<xlsSheetRange*>(span.clone(nullptr)));
  EXPECT_EQ(clone->getLink(), &link);
  EXPECT_EQ(clone->compareTo(&span), 0);
  // The first and the last sheet are marked, not those between.
  span.markUsed();
  EXPECT_EQ(span.mark, -2);
  EXPECT_TRUE(link.getSheetItem(0)->used);
  EXPECT_FALSE(link.getSheetItem(1)->used);
  EXPECT_TRUE(link.getSheetItem(2)->used);
  EXPECT_EQ(link.mark, -1);
  xlsSheetRange bookLevel(&link, -2, -2), lost(&link, -1, -1);
  bookLevel.markUsed();
  EXPECT_EQ(link.mark, -2);
  EXPECT_FALSE(link.missingSheet);
  lost.markUsed();
  EXPECT_TRUE(link.missingSheet);
}

class LinkManagerTest : public ::testing::Test {
 protected:
  LinkManagerTest()
      : book(makeBook("Main.xlsx", {"One", "Two", "Three", "Four", "Five", "Six"})),
        manager(static_cast<xlsFormulaManager*>(book->getFormulaContext())) {}
  std::unique_ptr<xlsBook> book;
  xlsFormulaManager* manager;
};

TEST_F(LinkManagerTest, FormulasIntoOtherWorkbooksGetTheirLinks) {
  struct Case {
    const char* text;
    const char* rendered;
    const char* sheets;  // the link's sheet names after the formula
  };
  const Case cases[] = {
      {"[Prices.xlsx]Data!B2+1", "[Prices.xlsx]Data!B2+1", "Data"},
      {"SUM('[Prices.xlsx]Q 1:Q 2'!$A$1:B3)", "SUM('[Prices.xlsx]Q 1:Q 2'!$A$1:B3)", "Data,Q 1,Q 2"},
      {"'[My Book.xlsx]Sheet1'!A1", "'[My Book.xlsx]Sheet1'!A1", "Sheet1"},
      {"[prices.xlsx]Data!C1", "[prices.xlsx]Data!C1", "Data"},  // another name: another link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int16_t error = -1;
    const xlsFormula* f = manager->compileFormula(book.get(), 0, 0, 0, c.text, &error);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(f->toText(), c.rendered);
    // Not open: #REF!.
    xlsOperand r;
    ASSERT_TRUE(manager->evaluate(f, book.get(), 0, 0, 0, &r));
    EXPECT_EQ(r.type, xlsOperand::kError);
    EXPECT_EQ(r.number, 4);
    xlsSupBook* link = manager->getLink(manager->getLinkCount() - 1);
    std::string names;
    for (int32_t i = 0; i < link->getSheetCount(); ++i)
      names += (i ? "," : "") + *link->getSheetName(i);
    EXPECT_EQ(names, c.sheets);
    EXPECT_EQ(link->getReferrer(0), book.get());
  }
  EXPECT_EQ(manager->getLinkCount(), 3);
  // Spans Data, Q 1..Q 2 of Prices, Sheet1 of My Book, Data of prices.
  EXPECT_EQ(manager->getSheetSpanCount(), 4);
  EXPECT_EQ(manager->getSheetSpan(1)->getFirstSheet(), 1);
  EXPECT_EQ(manager->getSheetSpan(1)->getLastSheet(), 2);
  EXPECT_TRUE(manager->areLinksDirty());
  // Badly formed workbook parts are parse errors.
  for (const char* bad : {"[]Data!A1", "[Prices.xlsx!A1", "[Prices.xlsx]!A1", "[a]b]c!A1"}) {
    SCOPED_TRACE(bad);
    int16_t error = 0;
    EXPECT_EQ(manager->compileFormula(book.get(), 0, 0, 0, bad, &error), nullptr);
    EXPECT_NE(error, 0);
  }
}

TEST_F(LinkManagerTest, SpansFollowMovedAndDeletedSheets) {
  struct Case {
    int32_t first, last;     // the deleted sheets
    int16_t spanA, spanB;    // the span 2..4 afterwards (before relinking)
    bool told;
  };
  const Case cases[] = {
      {3, 5, 2, 2, true},     // the end cut
      {1, 3, 4, 4, true},     // the start cut
      {2, 4, -1, -1, true},   // all of it: no sheet (65535)
      {3, 3, 2, 4, false},    // inside the span: unchanged
      {0, 0, 2, 4, false},    // elsewhere
  };
  struct Listener : xlsFormulaManager::LinkListener {
    int32_t calls = 0;
    void spanCut(xlsSupBook*, xlsSheetRange*) override { ++calls; }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    xlsFormulaManager m;
    xlsSheetRange* span = m.findOrCreateBookSpan(book.get(), 2, 4, book.get());
    EXPECT_EQ(m.findOrCreateBookSpan(book.get(), 2, 4, book.get()), span);
    Listener listener;
    m.deleteSheetSpans(book.get(), c.first, c.last, 0, &listener);  // a preview changes nothing
    EXPECT_EQ(span->getLastSheet(), 4);
    m.deleteSheetSpans(book.get(), c.first, c.last, -1, &listener);
    EXPECT_EQ(span->getFirstSheet(), c.spanA);
    EXPECT_EQ(span->getLastSheet(), c.spanB);
    EXPECT_EQ(listener.calls, c.told ? 1 : 0);
    EXPECT_TRUE(m.areLinksDirty());
  }
  // Moving sheets: the moved index goes along, those between shift by one;
  // spans into other workbooks stay.
  xlsFormulaManager m;
  xlsSheetRange* span = m.findOrCreateBookSpan(book.get(), 1, 3, book.get());
  xlsSheetRange* elsewhere =
      m.findOrCreateSheetSpan(m.findOrCreateLink(nullptr, 0, "Other.xlsx", book.get()), 1, 3);
  m.moveSheetSpans(book.get(), 3, 0);  // sheet 3 to the front: 1..3 -> 2..0 -> 0..2
  EXPECT_EQ(span->getFirstSheet(), 0);
  EXPECT_EQ(span->getLastSheet(), 2);
  m.moveSheetSpans(book.get(), 0, 5);  // 0 to the back: 0..2 -> 5..1 -> 1..5
  EXPECT_EQ(span->getFirstSheet(), 1);
  EXPECT_EQ(span->getLastSheet(), 5);
  EXPECT_EQ(elsewhere->getFirstSheet(), 1);
  EXPECT_EQ(elsewhere->getLastSheet(), 3);
}

// A circle in one workbook of a group that calculates together: the
// group's iteration settings are the largest of its workbooks'.
TEST(ExternalLinks, AGroupIteratesAsFarAsItsMostPatientWorkbookAllows) {
  struct Case {
    const char* label;
    uint8_t otherIterates;
    double a1;
  } cases[] = {{"the other workbook iterates", 1, 2}, {"neither iterates", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto book = makeBook("Main.xlsx", {"One"});
    auto prices = makeBook("Prices.xlsx", {"Data"});
    prices->iterationEnabled = c.otherIterates;
    prices->iterationCount = 100;
    prices->maxChange = 0.001;
    xlsFormulaManager m;
    putFormula(&m, book.get(), 0, 0, "B1/2+1");
    putFormula(&m, book.get(), 0, 1, "A1");
    putFormula(&m, book.get(), 0, 2, "[Prices.xlsx]Data!A1");
    xlsBookSet set(nullptr);
    set.add(book.get());
    set.add(prices.get());
    m.setLinksDirty();
    m.validateLinks(&set);
    ASSERT_EQ(m.getCalcGroup(book.get()).size(), 2u);
    m.markBookDirty(book.get());
    m.recalcAll(&set);
    EXPECT_NEAR(book->getSheet(0)->getCell(0, 0)->getNumber(), c.a1, 0.002);
  }
}

// Each way into a recalculation binds the links made since the last
// binding before it computes: a formula just entered that reaches an open
// workbook puts the two in one group at once, with that group's iteration
// settings (the circle A1 <-> B1 iterates only through the other
// workbook's).
TEST(ExternalLinks, EveryRecalculationBindsTheNewLinksFirst) {
  enum Entry { kAll, kGroup, kCell };
  struct Case {
    const char* label;
    Entry entry;
    double a1;  // the circle's A1 afterwards
  } cases[] = {{"recalcAll", kAll, 2}, {"recalcGroup", kGroup, 2}, {"recalcCell", kCell, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto book = makeBook("Main.xlsx", {"One"});
    auto* m = static_cast<xlsFormulaManager*>(book->getFormulaContext());
    xlsBookSet* set = book->getBookSet();
    ASSERT_NE(set, nullptr);
    auto prices = makeBook("Prices.xlsx", {"Data"});
    prices->iterationEnabled = 1;
    prices->iterationCount = 100;
    prices->maxChange = 0.001;
    prices->getSheet(0)->getOrCreateCell(0, 0)->setNumber(5);
    const int32_t at = set->add(prices.get());
    putFormula(m, book.get(), 0, 0, "B1/2+1");
    putFormula(m, book.get(), 0, 1, "A1");
    putFormula(m, book.get(), 0, 2, "[Prices.xlsx]Data!A1*2");
    ASSERT_TRUE(m->areLinksDirty());
    ASSERT_EQ(m->getCalcGroup(book.get()).size(), 1u);
    m->markBookDirty(book.get());
    switch (c.entry) {
      case kAll: m->recalcAll(set); break;
      case kGroup: m->recalcGroup(book.get(), true); break;
      case kCell: m->recalcCell(book.get(), 0, 0, 2); break;
    }
    EXPECT_FALSE(m->areLinksDirty());
    EXPECT_EQ(m->getCalcGroup(book.get()).size(), 2u);
    EXPECT_EQ(m->getCalcGroup(prices.get()).size(), 2u);
    EXPECT_NEAR(book->getSheet(0)->getCell(0, 0)->getNumber(), c.a1, 0.002);
    EXPECT_EQ(book->getSheet(0)->getCell(0, 2)->getNumber(), 10);
    set->setAt(at, nullptr);  // Prices.xlsx leaves Main's set before it goes
  }
}

// Workbooks that calculate together compute as one chain: a changed
// cell of Prices.xlsx reaches Main.xlsx, which reads it, in the same
// recalculation, although the set holds Main.xlsx first.
TEST(ExternalLinks, AGroupComputesTheWorkbooksReadBeforeTheirReaders) {
  auto main = makeBook("Main.xlsx", {"One"});
  auto prices = makeBook("Prices.xlsx", {"Data"});
  auto* m = static_cast<xlsFormulaManager*>(main->getFormulaContext());
  xlsBookSet* set = main->getBookSet();
  ASSERT_NE(set, nullptr);
  const int32_t at = set->add(prices.get());
  ASSERT_LT(set->indexOf(main.get()), at);
  putFormula(m, main.get(), 0, 0, "[Prices.xlsx]Data!A1*2");
  putFormula(m, prices.get(), 0, 0, "B1+1");
  struct Step {
    double b1, pricesA1, mainA1;
  } steps[] = {{10, 11, 22}, {20, 21, 42}, {-1, 0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.b1);
    prices->getSheet(0)->getOrCreateCell(0, 1)->setNumber(s.b1);
    if (s.b1 == 10) {
      m->markBookDirty(main.get());
      m->markBookDirty(prices.get());
    } else {
      m->cellChanged(prices.get(), 0, 0, 1);
    }
    m->recalcAll(set);
    EXPECT_EQ(prices->getSheet(0)->getCell(0, 0)->getNumber(), s.pricesA1);
    EXPECT_EQ(main->getSheet(0)->getCell(0, 0)->getNumber(), s.mainA1);
    EXPECT_FALSE(m->isGroupDirty(main.get()));
    EXPECT_FALSE(m->isGroupDirty(prices.get()));
  }
  set->setAt(at, nullptr);  // Prices.xlsx leaves Main's set before it goes
}

TEST_F(LinkManagerTest, RelinkRenumbersByNameAndGroupsReachingBooks) {
  // A link read for a closed workbook: sheets Data, Notes, Gone.
  xlsFormulaManager m;
  xlsSupBook* link = m.findOrCreateLink(nullptr, 0, "Prices.xlsx", book.get());
  for (const char* s : {"Data", "Notes", "Gone"}) link->findOrAddSheet(s);
  xlsSheetRange* data = m.findOrCreateSheetSpan(link, 0, 0);
  xlsSheetRange* notes = m.findOrCreateSheetSpan(link, 1, 1);
  xlsSheetRange* gone = m.findOrCreateSheetSpan(link, 2, 2);
  xlsSheetRange* both = m.findOrCreateSheetSpan(link, 0, 1);
  xlsSheetRange* past = m.findOrCreateSheetSpan(link, 1, 7);  // past the names: kept inside
  // A formula cell uses the link, so the cleanup after a full
  // recalculation keeps it.
  putFormula(&m, book.get(), 0, 0, "[Prices.xlsx]Data!A1");

  xlsBookSet set(nullptr);
  set.add(book.get());
  m.rebuildLinks(&set);  // not open yet
  EXPECT_EQ(link->getBook(), nullptr);
  EXPECT_EQ(past->getFirstSheet(), 1);
  EXPECT_EQ(past->getLastSheet(), 2);
  EXPECT_FALSE(m.areLinksDirty());
  EXPECT_EQ(m.getCalcGroup(book.get()).size(), 1u);

  // The workbook opens with its sheets reordered and one renamed.
  auto prices = makeBook("Prices.xlsx", {"Summary", "Notes", "Data", "Extra"});
  set.add(prices.get());
  m.setLinksDirty();
  m.validateLinks(&set);
  EXPECT_EQ(link->getBook(), prices.get());
  EXPECT_EQ(link->getSheetCount(), 4);
  struct Span {
    const xlsSheetRange* span;
    int16_t first, last;
  };
  const Span spans[] = {{data, 2, 2}, {notes, 1, 1}, {gone, -1, -1}, {both, 1, 2}, {past, -1, -1}};
  for (const Span& s : spans) {
    EXPECT_EQ(s.span->getFirstSheet(), s.first);
    EXPECT_EQ(s.span->getLastSheet(), s.last);
  }
  // The user and the workbook it reaches recalculate together.
  EXPECT_EQ(m.getCalcGroup(book.get()).size(), 2u);
  EXPECT_EQ(m.getCalcGroup(prices.get()).size(), 2u);
  EXPECT_TRUE(m.isGroupDirty(prices.get()));
  m.recalcAll(&set);
  EXPECT_FALSE(m.isGroupDirty(book.get()));
  m.markGroupDirty(prices.get());
  EXPECT_TRUE(m.isGroupDirty(book.get()));

  // The workbook closes: the link keeps its name and sheets, the group splits.
  set.setAt(set.indexOf(prices.get()), nullptr);
  m.rebuildLinks(&set);
  EXPECT_EQ(link->getBook(), nullptr);
  EXPECT_EQ(link->getName(), "Prices.xlsx");
  EXPECT_EQ(m.getCalcGroup(book.get()).size(), 1u);
  // A user that left the set is forgotten.
  set.setAt(set.indexOf(book.get()), nullptr);
  m.rebuildLinks(&set);
  EXPECT_EQ(link->getReferrerCount(), 0);
}

}  // namespace

TEST_F(LinkManagerTest, ReferencesReadOpenWorkbooksOrTheirCachedValues) {
  // Prices.xlsx is open beside Main.xlsx; Rates.xls is closed, but the
  // file cached two of its cells.
  auto prices = makeBook("Prices.xlsx", {"Data", "Q 1"});
  xlsSheet* data = prices->getSheet(0);
  for (int32_t r = 0; r < 3; ++r) data->getOrCreateCell(r, 1)->setNumber(10.0 * (r + 1));
  prices->getSheet(1)->getOrCreateCell(0, 0)->setNumber(7);
  xlsBookSet* set = book->getBookSet();
  ASSERT_NE(set, nullptr);
  const int32_t at = set->add(prices.get());
  xlsSupBook* rates = manager->findOrCreateLink(nullptr, 0, "Rates.xls", book.get());
  rates->findOrAddSheet("Base");
  rates->beginCachedSheet(1, 0);
  rates->addCachedRow(1, 0, 4, {number(0.25), number(0.5)});  // A5:B5

  struct Case {
    const char* text;
    const char* value;  // a number's digits, or an error's text
  };
  const Case cases[] = {
      {"[Prices.xlsx]Data!B2*2", "40"},
      {"SUM([Prices.xlsx]Data!B1:B3)", "60"},
      {"'[Prices.xlsx]Q 1'!A1+1", "8"},
      {"COUNT([prices.xlsx]DATA!B1:B9)", "3"},  // names found without case
      {"[Prices.xlsx]Data!Z99", "0"},             // an empty cell of an open workbook
      {"[Prices.xlsx]Nowhere!A1", "#REF!"},
      {"SUM('[Prices.xlsx]Data:Q 1'!A1)", "#REF!"},  // several sheets of another workbook
      {"[Rates.xls]Base!B5*4", "2"},
      {"SUM([Rates.xls]Base!A5:B5)", "0.75"},
      {"[Rates.xls]Base!C9", "0"},  // a cell the cached sheet leaves out
      {"[Rates.xls]Other!A1", "#REF!"},
      {"[Closed.xlsx]Data!A1", "#REF!"},  // neither open nor cached
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int16_t error = -1;
    const xlsFormula* f = manager->compileFormula(book.get(), 0, 0, 0, c.text, &error);
    ASSERT_NE(f, nullptr);
    xlsOperand r;
    ASSERT_TRUE(manager->evaluate(f, book.get(), 0, 0, 0, &r));
    if (r.type == xlsOperand::kError) {
      EXPECT_STREQ(errorText(static_cast<int32_t>(r.number)), c.value);
    } else {
      ASSERT_EQ(r.type, xlsOperand::kNumber);
      EXPECT_EQ(numberText(r.number), c.value);
    }
  }
  // A changed cell of the open workbook is read as it now stands.
  data->getOrCreateCell(1, 1)->setNumber(1);
  int16_t error = -1;
  const xlsFormula* f = manager->compileFormula(book.get(), 0, 0, 0, "[Prices.xlsx]Data!B2", &error);
  ASSERT_NE(f, nullptr);
  xlsOperand r;
  ASSERT_TRUE(manager->evaluate(f, book.get(), 0, 0, 0, &r));
  EXPECT_EQ(r.number, 1);
  // Once the links are bound, the two workbooks form one calculation
  // group: a change in Prices.xlsx makes Main.xlsx compute again.
  EXPECT_EQ(manager->findCalcGroup(book.get()), nullptr);
  manager->validateLinks(set);
  const xlsCalcGroup* group = manager->findCalcGroup(book.get());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group, manager->findCalcGroup(prices.get()));
  EXPECT_EQ(group->getCount(), 2);
  EXPECT_TRUE(group->contains(book.get()) && group->contains(prices.get()));
  // A recalculation binds the links made since the last binding first and
  // may make the groups again: the group is looked up after each.
  manager->recalcAll(set);
  EXPECT_FALSE(manager->isGroupDirty(book.get()));
  group = manager->findCalcGroup(book.get());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->dirty, 0);
  manager->cellChanged(prices.get(), 0, 1, 1);
  EXPECT_TRUE(manager->isGroupDirty(book.get()));
  EXPECT_EQ(group->dirty, 1);
  // The recalculation computes the group again (its cleanup may then drop
  // the link no cell holds, and the group with it).
  manager->recalcAll(set);
  EXPECT_FALSE(manager->isGroupDirty(book.get()));
  set->setAt(at, nullptr);  // Prices.xlsx leaves Main's set before it goes
}

TEST_F(LinkManagerTest, CellsCopiedIntoAnotherWorkbookNameTheirSource) {
  // A formula cell of Main.xlsx copied into Copy.xlsx (a workbook with a
  // formula engine of its own): the copy's formula belongs to Copy.xlsx and
  // names Main.xlsx where the source named Main's own sheets.
  xlsSheet* one = book->getSheet(0);
  book->getSheet(1)->getOrCreateCell(0, 1)->setNumber(5);
  int16_t error = -1;
  const xlsFormula* source = manager->compileFormula(
      book.get(), 0, 0, 0, "Two!B1+A2+SUM('Three:Four'!C1)+[Prices.xlsx]Data!A1", &error);
  ASSERT_NE(source, nullptr);
  auto* cell = static_cast<xlsFormulaCell*>(manager->createFormulaCell(one, 0, 0));
  cell->swapFormula(source);
  one->ensureCells(0, 0, 0, 0, xlsCellRecord::kDefaultFormat);
  xlsCellRecord* old = one->getCell(0, 0);
  one->setCellAt(0, 0, cell);
  old->release();

  auto copy = makeBook("Copy.xlsx", {"Target"});
  auto* target = static_cast<xlsFormulaManager*>(copy->getFormulaContext());
  ASSERT_NE(target, nullptr);
  ASSERT_NE(target, manager);
  xlsCopyContext context;
  context.sourceBook = book.get();
  context.destinationBook = copy.get();
  xlsRow* row = copy->getSheet(0)->getOrCreateRow(0);
  row->copyFrom(one->getRow(0), &context);
  ASSERT_NE(row->cellAt(0), nullptr);
  ASSERT_TRUE(row->cellAt(0)->isFormula());
  const xlsFormula* copied = static_cast<const xlsFormulaCell*>(row->cellAt(0))->formula();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, source);
  EXPECT_EQ(copied->toText(),
            "[Main.xlsx]Two!B1+A2+SUM([Main.xlsx]Three:Four!C1)+[Prices.xlsx]Data!A1");
  EXPECT_EQ(target->getFormulaCount(), 1u);
  EXPECT_GE(target->getLinkCount(), 2);  // Main.xlsx and Prices.xlsx
  // The formula's own answers: within one workbook (or without a copy
  // context) the formula itself; a bare copy names the source's workbook
  // but is kept by no manager.
  xlsCopyContext same;
  same.sourceBook = same.destinationBook = book.get();
  EXPECT_EQ(source->cloneFor(&same), source);
  EXPECT_EQ(source->cloneFor(nullptr), source);
  const xlsFormulaHandle* handle = source;
  EXPECT_FALSE(handle->isVolatile());
  EXPECT_FALSE(handle->isArrayReference());
  auto bare = xlsFormula::createCopy(*source, book.get());
  EXPECT_EQ(bare->toText(), copied->toText());
  EXPECT_TRUE(bare->typed.empty());
  EXPECT_EQ(target->getFormulaCount(), 1u);

  // Main.xlsx goes: the copy keeps a formula of its own, and its references
  // into the closed workbook are #REF!.
  manager = nullptr;
  book.reset();
  EXPECT_EQ(copied->toText(),
            "[Main.xlsx]Two!B1+A2+SUM([Main.xlsx]Three:Four!C1)+[Prices.xlsx]Data!A1");
  xlsOperand r;
  ASSERT_TRUE(target->evaluate(copied, copy.get(), 0, 0, 0, &r));
  EXPECT_EQ(r.type, xlsOperand::kError);
  EXPECT_EQ(r.number, 4);
}

// A formula marked in use marks the defined names it reaches (through the
// names' own formulas too, each name seen from the formula's sheet) and the
// sheet spans its 3-D references cover, and nothing else.
TEST(ExternalLinks, MarkedFormulaMarksItsNamesAndSpans) {
  auto book = makeBook("Main", {"Alpha", "Beta", "Gamma"});
  xlsFormulaManager manager;
  auto compiled = [&](int32_t sheet, const char* text) {
    int16_t error = -1;
    const xlsFormula* f = manager.compileFormula(book.get(), sheet, 9, 9, text, &error);
    EXPECT_EQ(error, 0) << text;
    return f;
  };
  auto addName = [&](const char* text, int32_t scope, const char* formula) {
    xlsName* n = new xlsName(book.get());
    n->setName(KrString(text));
    n->setScope(scope);
    book->addName(n);
    if (formula != nullptr) n->setFormula(new xlsFormula(*compiled(0, formula)));
    return n;
  };
  xlsName* factor = addName("Factor", 0, "2");
  xlsName* rate = addName("Rate", 0, "Alpha!$A$1*Factor");
  xlsName* bookLocal = addName("Local", 0, "3");
  xlsName* sheetLocal = addName("Local", 2, "4");  // Beta's own
  xlsName* unused = addName("Unused", 0, "5");
  xlsName* viaUnused = addName("Deeper", 0, "Unused");
  xlsSheetRange* used = manager.findOrCreateBookSpan(book.get(), 0, 2, book.get());
  xlsSheetRange* single = manager.findOrCreateBookSpan(book.get(), 1, 1, book.get());
  xlsSheetRange* other = manager.findOrCreateBookSpan(book.get(), 0, 1, book.get());
  xlsSheetRange* first = manager.findOrCreateBookSpan(book.get(), 0, 0, book.get());
  // The spans' mark words hold the manager's numbers until a walk unmarks
  // them.
  for (int32_t i = 0; i < manager.getSheetSpanCount(); ++i) manager.getSheetSpan(i)->mark = -1;

  xlsFormula* f = const_cast<xlsFormula*>(compiled(1, "Rate+Local+SUM(Alpha:Gamma!A1)+Beta!B1"));
  ASSERT_NE(f, nullptr);
  f->markUsed(book.get(), 1, &manager);
  EXPECT_EQ(f->getState(), -2);
  EXPECT_EQ(rate->getMark(), -2);
  EXPECT_EQ(factor->getMark(), -2);  // through Rate's formula
  EXPECT_EQ(sheetLocal->getMark(), -2);
  EXPECT_EQ(bookLocal->getMark(), -1);  // hidden by Beta's own name
  EXPECT_EQ(unused->getMark(), -1);
  EXPECT_EQ(viaUnused->getMark(), -1);
  EXPECT_EQ(used->mark, -2);
  EXPECT_EQ(single->mark, -2);
  EXPECT_EQ(other->mark, -1);
  // Rate's own Alpha!$A$1 is a 3-D reference to sheet 0 alone.
  EXPECT_EQ(first->mark, -2);

  // Marked once: a second walk after the names alone were cleared finds
  // the formula marked and goes no further.
  rate->clearMark();
  factor->clearMark();
  f->markUsed(book.get(), 1, &manager);
  EXPECT_EQ(rate->getMark(), -1);
  f->clearMark();
  f->markUsed(book.get(), 1, &manager);
  EXPECT_EQ(rate->getMark(), -2);
  EXPECT_EQ(factor->getMark(), -2);

  // From another sheet the workbook's name answers; no book marks no names.
  xlsFormula* g = const_cast<xlsFormula*>(compiled(0, "Local*Deeper"));
  ASSERT_NE(g, nullptr);
  g->markUsed(nullptr, 0, &manager);
  EXPECT_EQ(bookLocal->getMark(), -1);
  g->clearMark();
  g->markUsed(book.get(), 0, &manager);
  EXPECT_EQ(bookLocal->getMark(), -2);
  EXPECT_EQ(viaUnused->getMark(), -2);
  EXPECT_EQ(unused->getMark(), -2);
}

namespace {

const xlsSupBook* findLink(const xlsFormulaManager& m, const char* name) {
  for (int32_t i = 0; i < m.getLinkCount(); ++i) {
    if (m.getLink(i)->getName() == name) return m.getLink(i);
  }
  return nullptr;
}

int32_t spansThrough(const xlsFormulaManager& m, const xlsSupBook* link) {
  int32_t n = 0;
  for (int32_t i = 0; i < m.getSheetSpanCount(); ++i) n += m.getSheetSpan(i)->getLink() == link;
  return n;
}

}  // namespace

// The cleanup after a full recalculation keeps the links something still
// holds (a formula cell, a defined name compiled or not, a BIFF codec
// reading a file) with their spans and cached values, and drops the rest.
TEST_F(LinkManagerTest, CleanupDropsTheLinksNothingHolds) {
  xlsBookSet* set = book->getBookSet();
  ASSERT_NE(set, nullptr);
  // A closed workbook whose cached cells a formula cell reads.
  xlsSupBook* rates = manager->findOrCreateLink(nullptr, 0, "Rates.xls", book.get());
  rates->findOrAddSheet("Base");
  rates->beginCachedSheet(1, 0);
  rates->addCachedRow(1, 0, 4, {number(0.25), number(0.5)});  // A5:B5
  putFormula(manager, book.get(), 0, 0, "[Rates.xls]Base!B5*4");
  putFormula(manager, book.get(), 1, 0, "SUM([rates.xls]BASE!A5:B5)");  // found without case
  // A name compiled, another still as text; neither is reached by a cell.
  int16_t error = 0;
  const xlsFormula* named = manager->compileFormula(book.get(), 0, 0, 0, "[Named.xlsx]S!$A$1", &error);
  ASSERT_NE(named, nullptr);
  auto* compiled = new xlsName(book.get());
  compiled->setName(KrString("Compiled"));
  compiled->setFormula(new xlsFormula(*named));
  book->addName(compiled);
  auto* pending = new xlsName(book.get());
  pending->setName(KrString("Pending"));
  pending->setPendingText("'[Pending Book.xlsx]Q 1'!$B$2");
  book->addName(pending);
  manager->findOrCreateLink(nullptr, 0, "Pending Book.xlsx", book.get())->findOrAddSheet("Q 1");
  // A codec reading a file holds the link of its table.
  std::unique_ptr<xlsBiffFormulaReader> codec = manager->createBiffFormulaReader(book.get(), 2);
  ASSERT_NE(codec, nullptr);
  codec->addSupBook(false, 0, "Coded.xls", {"S1", "S2"});
  codec->addExternSheet(0, 0, 0, 1);
  // A cell edited away and a link only the file listed.
  putFormula(manager, book.get(), 2, 0, "[Old.xlsx]Data!A1+[Old.xlsx]Data:More!A1");
  putFormula(manager, book.get(), 2, 0, "1");
  manager->findOrCreateSheetSpan(manager->findOrCreateLink(nullptr, 0, "Orphan.xlsx", book.get()),
                                 0, 0);
  // A span of a kept link that nothing uses goes alone.
  manager->findOrCreateSheetSpan(rates, 0, 3);
  ASSERT_NE(findLink(*manager, "Old.xlsx"), nullptr);
  EXPECT_EQ(spansThrough(*manager, findLink(*manager, "Old.xlsx")), 2);

  EXPECT_EQ(manager->recalcAll(set), 1);
  struct Case {
    const char* link;
    bool kept;
    int32_t spans;  // spans through it afterwards
  };
  const Case cases[] = {
      {"Rates.xls", true, 1},   {"rates.xls", true, 1}, {"Named.xlsx", true, 1},
      {"Pending Book.xlsx", true, 0}, {"Coded.xls", true, 1}, {"Old.xlsx", false, 0},
      {"Orphan.xlsx", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const xlsSupBook* link = findLink(*manager, c.link);
    EXPECT_EQ(link != nullptr, c.kept);
    if (link != nullptr) EXPECT_EQ(spansThrough(*manager, link), c.spans);
  }
  EXPECT_EQ(manager->getLinkCount(), 5);
  // The cells still read the cached values; nothing more goes.
  auto value = [&](int32_t row) {
    xlsOperand r;
    EXPECT_TRUE(manager->evaluate(
        static_cast<xlsFormulaCell*>(book->getSheet(0)->getCell(row, 0))->formula(), book.get(), 0,
        row, 0, &r));
    return r.number;
  };
  EXPECT_EQ(value(0), 2);
  EXPECT_EQ(value(1), 0.75);
  EXPECT_EQ(manager->recalcAll(set), 0);
  // The codec closed: its link goes at the next cleanup.
  codec.reset();
  EXPECT_EQ(manager->recalcAll(set), 1);
  EXPECT_EQ(findLink(*manager, "Coded.xls"), nullptr);
  EXPECT_EQ(manager->getLinkCount(), 4);
}

// A workbook kept open through many edits into ever other workbooks: the
// recalculation after each edit drops the links no cell holds any more, so
// their number stays bounded.
// A relink can move an unused span onto the sheets of a used one of its
// link (here one clamped inside the names a closed workbook has); the
// cleanup keeps one span for those sheets, not the twin.
TEST_F(LinkManagerTest, TheCleanupKeepsOneSpanForTheSameSheets) {
  xlsBookSet* set = book->getBookSet();
  ASSERT_NE(set, nullptr);
  xlsSupBook* rates = manager->findOrCreateLink(nullptr, 0, "Rates.xls", book.get());
  rates->findOrAddSheet("Base");
  putFormula(manager, book.get(), 0, 0, "[Rates.xls]Base!B5*4");
  xlsSheetRange* wide = manager->findOrCreateSheetSpan(rates, 0, 3);
  manager->setLinksDirty();
  manager->validateLinks(set);
  EXPECT_EQ(wide->getFirstSheet(), 0);
  EXPECT_EQ(wide->getLastSheet(), 0);
  EXPECT_EQ(spansThrough(*manager, rates), 2);
  manager->recalcAll(set);
  EXPECT_EQ(spansThrough(*manager, rates), 1);
  ASSERT_EQ(manager->getSheetSpanCount(), 1);
  const xlsSheetRange* kept = manager->getSheetSpan(0);
  EXPECT_EQ(kept->getLink(), rates);
  EXPECT_EQ(kept->getFirstSheet(), 0);
  EXPECT_EQ(kept->getLastSheet(), 0);
  // The kept span still serves the formula, and the next look-up finds it.
  EXPECT_EQ(manager->findOrCreateSheetSpan(rates, 0, 0), kept);
  EXPECT_EQ(manager->recalcAll(set), 0);
}

TEST_F(LinkManagerTest, LinksDoNotPileUpThroughEdits) {
  book->getSheet(0)->getOrCreateCell(0, 1)->setNumber(1);
  size_t most = 0;
  for (int32_t i = 0; i < 300; ++i) {
    const std::string text = "[Book" + std::to_string(i) + ".xlsx]S!A1+B1";
    putFormula(manager, book.get(), 0, 0, text.c_str());
    manager->workbookChanged(book.get());
    manager->recalculate(book.get());
    most = std::max(most, static_cast<size_t>(manager->getLinkCount()));
  }
  EXPECT_LE(most, 40u);
  // The link of the cell's formula stays.
  EXPECT_NE(findLink(*manager, "Book299.xlsx"), nullptr);
  EXPECT_LE(manager->getSheetSpanCount(), 40);
}
