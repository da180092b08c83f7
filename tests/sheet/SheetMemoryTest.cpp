// Sheets loaded on demand and released when memory runs short: the state
// machine with a reader of our own, and a 20-sheet workbook read by the
// XLSX reader under a memory budget the test controls.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "XlsxFixture.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetMemory.h"

namespace {

constexpr int64_t kMiB = 1 << 20;

// The memory the hooks report: used bytes grow with the rows the book's
// sheets hold.
struct MemoryModel {
  const xlsBook* book = nullptr;
  int64_t available = 40 * kMiB;
  int64_t bytesPerRow = 16 * 1024;
  int32_t lowAboveRows = 1 << 30;
  bool loading = false;
  std::vector<std::pair<int32_t, int32_t>> notices;
  std::vector<const xlsSheet*> autoFilterResets;

  int32_t usedRows() const {
    int32_t n = 0;
    for (int32_t i = 0; book != nullptr && i < book->getCount(); ++i) {
      const xlsSheet* s = book->getSheet(i);
      if (s != nullptr) n += s->getCount();
    }
    return n;
  }
};
MemoryModel g_model;

struct HookScope {
  HookScope() {
    g_model = MemoryModel();
    xlsSheetMemoryHooks h;
    h.isMemoryLow = [] { return g_model.usedRows() > g_model.lowAboveRows; };
    h.largestFreeBlock = [] { return g_model.available - g_model.usedRows() * g_model.bytesPerRow; };
    h.availableMemory = [] { return g_model.available; };
    h.isDocumentLoading = [] { return g_model.loading; };
    h.sendResult = [](int32_t code, int32_t index) { g_model.notices.push_back({code, index}); };
    h.resetAutoFilter = [](xlsSheet* sheet) { g_model.autoFilterResets.push_back(sheet); };
    xlsSheetMemoryManager::setHooks(&h);
  }
  ~HookScope() { xlsSheetMemoryManager::setHooks(nullptr); }
};

// A reader of our own: `rows` rows of one cell each, value sheet * 1000 + row,
// asking the manager after each row and skipping rows while it is suspended.
int32_t ReadRows(xlsBook* book, int32_t index, int32_t rows) {
  xlsSheet* sheet = book->getSheet(index);
  xlsSheetMemoryManager* m = book->getMemoryManager();
  for (int32_t r = 0; r < rows; ++r) {
    m->checkMemory(sheet, r);
    if (m->isSuspended()) continue;
    sheet->getOrCreateCell(r, 0)->setNumber(index * 1000 + r);
  }
  sheet->loaded = 1;
  return 1;
}

std::unique_ptr<xlsBook> UnloadedBook(int32_t sheets) {
  auto book = std::make_unique<xlsBook>(nullptr, false, false);
  for (int32_t i = 0; i < sheets; ++i) {
    xlsSheet* s = book->addSheet(i);
    s->setName(KrString(("S" + std::to_string(i)).c_str()));
    s->loaded = 0;
  }
  return book;
}

TEST(SheetMemory, ThresholdFollowsTheHostsMemory) {
  static const struct {
    int64_t available, wanted;
  } cases[] = {
      {0, 8 * kMiB},           {32 * kMiB - 1, 8 * kMiB},  {32 * kMiB, 32 * kMiB},
      {32 * kMiB + 1, 16 * kMiB}, {40 * kMiB, 16 * kMiB},  {64 * kMiB - 1, 16 * kMiB},
      {64 * kMiB, 32 * kMiB},  {1024 * kMiB, 32 * kMiB},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xlsSheetMemoryManager::threshold(c.available), c.wanted) << c.available;
}

TEST(SheetMemory, EventsOfTheStateMachine) {
  HookScope hooks;
  auto book = UnloadedBook(4);
  g_model.book = book.get();
  xlsSheetMemoryManager* m = book->getMemoryManager();
  int32_t reads = 0;
  auto read = [&](int32_t i) {
    return [&, i] {
      ++reads;
      return ReadRows(book.get(), i, 100);
    };
  };
  ASSERT_EQ(m->loadSheet(0, read(0)), 1);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(m->getLastEvent(book->getSheet(0)), xlsSheetMemoryManager::kEventLoadComplete);
  // A loaded sheet that is not pending answers "already loaded" and reads nothing.
  EXPECT_EQ(m->release(xlsSheetMemoryManager::kEventLoadRequested, 0).code,
            xlsSheetMemoryManager::kAlreadyLoaded);
  ASSERT_EQ(m->loadSheet(0, read(0)), 1);
  EXPECT_EQ(reads, 1);
  // Activating a sheet that is not loaded does nothing.
  EXPECT_EQ(m->release(xlsSheetMemoryManager::kEventActivated, 3).code,
            xlsSheetMemoryManager::kNothingDone);
  EXPECT_EQ(m->release(xlsSheetMemoryManager::kEventActivated, 99).code,
            xlsSheetMemoryManager::kNothingDone);
  EXPECT_EQ(m->getState(), xlsSheetMemoryManager::kStateNormal);

  // Memory runs short while sheet 1 is read: the rows from there on are
  // skipped, the host hears code 6 once, the sheet stays pending.
  g_model.lowAboveRows = 140;
  int32_t stateAfterRead = 0;
  ASSERT_EQ(m->loadSheet(1,
                         [&] {
                           ReadRows(book.get(), 1, 100);
                           stateAfterRead = m->getState();
                           return 1;
                         }),
            1);
  EXPECT_EQ(stateAfterRead, xlsSheetMemoryManager::kStateSuspended);
  // Its completion collects (memory went short once), but the sheet itself
  // is current and stays; nothing else is released while the block suffices.
  EXPECT_EQ(m->getState(), xlsSheetMemoryManager::kStateCollected);
  EXPECT_EQ(book->getSheet(0)->loaded, 1);
  EXPECT_TRUE(m->isOnceSuspended());
  EXPECT_TRUE(m->isPending(1));
  EXPECT_EQ(book->getSheet(1)->getCount(), 50);  // rows 0-49 of 100 (the check at row 50)
  ASSERT_EQ(g_model.notices.size(), 1u);
  EXPECT_EQ(g_model.notices[0], std::make_pair(6, -1));

  // While the document is still loading nothing is collected.
  g_model.loading = true;
  g_model.available = 40 * kMiB;
  g_model.bytesPerRow = 4 * kMiB;  // every row held keeps the free block short
  EXPECT_EQ(m->release(xlsSheetMemoryManager::kEventLoadRequested, 2).code,
            xlsSheetMemoryManager::kNothingDone);
  EXPECT_EQ(m->getMode(), xlsSheetMemoryManager::kModeNoCollect);
  EXPECT_EQ(book->getSheet(0)->loaded, 1);

  // Once loaded, the next sheet's completion collects: the pending sheet
  // first, then the loaded ones, but never the sheet just read.
  g_model.loading = false;
  g_model.lowAboveRows = 1 << 30;
  const int32_t before = reads;
  ASSERT_EQ(m->loadSheet(2, read(2)), 1);
  EXPECT_EQ(reads, before + 1);
  EXPECT_EQ(book->getSheet(1)->loaded, 0);
  EXPECT_TRUE(m->isReleased(1));
  EXPECT_FALSE(m->isPending(1));
  EXPECT_EQ(book->getSheet(0)->loaded, 0);
  EXPECT_TRUE(m->isReleased(0));
  EXPECT_EQ(book->getSheet(2)->loaded, 1);
  EXPECT_EQ(book->getSheet(2)->getCount(), 100);
  EXPECT_FALSE(m->isQueued(0));
  EXPECT_TRUE(m->isQueued(2));
  // Released sheets keep their names and places.
  EXPECT_TRUE(KrString::compare(book->getSheet(0)->getName(), KrString("S0")) == 0);
  EXPECT_EQ(g_model.notices.size(), 1u);
}

TEST(SheetMemory, TwentySheetsReadUnderALowBudget) {
  HookScope hooks;
  XlsxFixture fx;
  fx.workbook.clear();
  fx.sheets.clear();
  const int32_t kSheets = 20, kRows = 200;
  for (int32_t i = 0; i < kSheets; ++i) {
    const std::string n = std::to_string(i + 1);
    fx.workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    std::string rows = "<sheetData>";
    for (int32_t r = 0; r < kRows; ++r)
      rows += "<row r=\"" + std::to_string(r + 1) + "\"><c><v>" + std::to_string(i * 1000 + r) +
              "</v></c></row>";
    fx.sheets.push_back(rows + "</sheetData>");
  }
  OpenBook b;
  ASSERT_TRUE(b.open(fx.build()));
  ASSERT_EQ(b.book->ReadWorkbook(), 1);
  ASSERT_EQ(b.book->getCount(), kSheets);
  g_model.book = b.book.get();
  g_model.available = 40 * kMiB;  // the collection wants a free block of 16 MiB
  g_model.bytesPerRow = 16 * 1024;
  g_model.lowAboveRows = 2000;
  xlsSheetMemoryManager* m = b.book->getMemoryManager();
  auto readSheet = [&](int32_t i) {
    return m->loadSheet(i, [&, i] { return b.book->ReadXlsxPage(i); });
  };
  auto holdsItsRows = [&](int32_t i) {
    const xlsSheet* s = b.book->getSheet(i);
    if (s->loaded == 0 || s->getCount() != kRows) return false;
    for (int32_t r = 0; r < kRows; r += 37) {
      const xlsCellRecord* c = s->getCell(r, 0);
      if (c == nullptr || c->getNumber() != i * 1000 + r) return false;
    }
    return true;
  };
  for (int32_t i = 0; i < kSheets; ++i) {
    ASSERT_EQ(readSheet(i), 1) << i;
    // The sheet just read is never the one released.
    EXPECT_EQ(b.book->getSheet(i)->loaded, 1) << i;
    EXPECT_LE(g_model.usedRows(), 2000 + kRows) << i;
  }
  int32_t released = 0;
  for (int32_t i = 0; i < kSheets; ++i) released += m->isReleased(i) ? 1 : 0;
  EXPECT_GE(released, 5);
  EXPECT_TRUE(m->isReleased(0));
  EXPECT_EQ(b.book->getSheet(0)->loaded, 0);
  // Code 6 once, with no sheet.
  int32_t sixes = 0;
  for (const auto& n : g_model.notices) sixes += n.first == 6 ? 1 : 0;
  EXPECT_EQ(sixes, 1);
  EXPECT_EQ(g_model.notices.front(), std::make_pair(6, -1));
  // Every loaded sheet that was not cut short holds all its rows.
  for (int32_t i = 0; i < kSheets; ++i) {
    const xlsSheet* s = b.book->getSheet(i);
    if (s->loaded != 0 && !m->isPending(i)) {
      EXPECT_TRUE(holdsItsRows(i)) << i;
    }
  }

  // The released first sheet is asked for again: 7, read, 8; shown: 9.
  g_model.notices.clear();
  ASSERT_EQ(readSheet(0), 1);
  EXPECT_TRUE(holdsItsRows(0));
  EXPECT_EQ(m->release(xlsSheetMemoryManager::kEventActivated, 0).mark,
            xlsSheetMemoryManager::kMarkRelease);
  EXPECT_FALSE(m->isReleased(0));
  std::vector<std::pair<int32_t, int32_t>> wanted = {{7, 0}, {8, 0}, {9, 0}};
  EXPECT_EQ(g_model.notices, wanted);
  EXPECT_EQ(b.book->getSheet(0)->loaded, 1);
}

}  // namespace

namespace {

// A released sheet with an autofilter has the frame reset the controls bound
// to it first; sheets without one are released silently.
TEST(SheetMemory, ReleasedSheetsResetTheirAutoFilter) {
  HookScope hooks;
  auto book = UnloadedBook(3);
  g_model.book = book.get();
  g_model.bytesPerRow = 200 * 1024;  // 150 rows leave less than the threshold free
  g_model.lowAboveRows = 140;
  xlsSheetMemoryManager* m = book->getMemoryManager();
  ASSERT_EQ(m->loadSheet(0, [&] { return ReadRows(book.get(), 0, 100); }), 1);
  ASSERT_NE(xlsAutoFilter::createAutoFilter(book->getSheet(0)), nullptr);
  // Sheet 1 runs out of memory half way; the collection that follows
  // releases the oldest sheet, 0, never the current one.
  m->loadSheet(1, [&] { return ReadRows(book.get(), 1, 100); });
  m->loadSheet(2, [&] { return ReadRows(book.get(), 2, 10); });
  EXPECT_EQ(book->getSheet(0)->loaded, 0);
  EXPECT_EQ(g_model.autoFilterResets, (std::vector<const xlsSheet*>{book->getSheet(0)}));
  EXPECT_EQ(book->getSheet(0)->getAutoFilter(), nullptr);
}

}  // namespace
