// The cell sharing cache: equal cells kept once, bounded banks, the pause
// when every kind is full, keys forgotten with their records, unsharing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/BTime.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

uint32_t g_ticks = 0;  // microseconds
uint32_t fakeTicks() { return g_ticks; }
const BClock kClock = {fakeTicks, nullptr};

class CellSharing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ticks = 1000000;
    BSetClock(&kClock);
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    sheet = book->getSheet(0);
    cache = sheet->getCacheManager();
  }
  void TearDown() override {
    delete book;
    BSetClock(nullptr);
  }

  xlsCellRecord* put(int32_t row, int32_t col, int type, double number, const char* text, uint16_t format) {
    xlsCellRecord* c = sheet->getOrCreateCell(row, col);
    if (type == xlsValue::kNumber) c->setNumber(number);
    if (type == xlsValue::kText) c->setString(KrString(text));
    if (type == xlsValue::kBoolean) c->setBool(number != 0);
    if (type == xlsValue::kError) c->setError(static_cast<int32_t>(number));
    c->setFormatIndex(format);
    return c;
  }
  // Offers the cell at (row, col) as the readers do: a found record takes
  // the position and the offered one is released.
  int32_t offer(int32_t row, int32_t col) {
    xlsRow* r = sheet->getRow(row);
    xlsCellRecord* cell = r->cellAt(col);
    xlsCellRecord* equal = nullptr;
    const int32_t result = cache->share(cell, &equal, false);
    if (result == xlsCacheManager::kFound) {
      r->setAt(col, equal);
      cell->release();
    }
    return result;
  }
  int32_t putNumber(int32_t row, int32_t col, double v, uint16_t format = 0) {
    put(row, col, xlsValue::kNumber, v, nullptr, format);
    return offer(row, col);
  }

  xlsBook* book = nullptr;
  xlsSheet* sheet = nullptr;
  xlsCacheManager* cache = nullptr;
};

TEST_F(CellSharing, OffersByKindValueAndFormat) {
  struct Case {
    const char* what;
    int type;
    double number;
    const char* text;
    uint16_t format;
    int32_t expected;
  };
  // Offered in order, each at its own row; the first number 5 is cached.
  const Case cases[] = {
      {"first number 5", xlsValue::kNumber, 5, nullptr, 0, xlsCacheManager::kAdded},
      {"equal number 5", xlsValue::kNumber, 5, nullptr, 0, xlsCacheManager::kFound},
      {"5 in another format", xlsValue::kNumber, 5, nullptr, 3, xlsCacheManager::kAdded},
      {"the text \"5\"", xlsValue::kText, 0, "5", 0, xlsCacheManager::kAdded},
      {"equal text", xlsValue::kText, 0, "5", 0, xlsCacheManager::kFound},
      {"number 0", xlsValue::kNumber, 0, nullptr, 0, xlsCacheManager::kAdded},
      {"boolean", xlsValue::kBoolean, 1, nullptr, 0, xlsCacheManager::kNotShared},
      {"error", xlsValue::kError, 7, nullptr, 0, xlsCacheManager::kNotShared},
      {"blank", xlsValue::kEmpty, 0, nullptr, 0, xlsCacheManager::kAdded},
      {"equal blank", xlsValue::kEmpty, 0, nullptr, 0, xlsCacheManager::kFound},
  };
  int32_t row = 0;
  for (const Case& c : cases) {
    put(row, 0, c.type, c.number, c.text, c.format);
    EXPECT_EQ(offer(row, 0), c.expected) << c.what;
    ++row;
  }
  put(row, 0, xlsValue::kNumber, -0.0, nullptr, 0);
  EXPECT_EQ(offer(row, 0), xlsCacheManager::kAdded) << "-0 is not 0";
  // The two 5s are one record with two holders.
  EXPECT_EQ(sheet->getCell(0, 0), sheet->getCell(1, 0));
  EXPECT_EQ(sheet->getCell(0, 0)->refCount(), 2);
  EXPECT_TRUE(sheet->getCell(0, 0)->isShared());
  EXPECT_FALSE(sheet->getCell(6, 0)->isShared()) << "a boolean stays private";
}

TEST_F(CellSharing, NullOtherSheetAndNoAddRef) {
  EXPECT_EQ(cache->share(nullptr, nullptr, false), xlsCacheManager::kRefused);
  xlsSheet* other = book->addSheet(1);
  xlsCellRecord* foreign = other->getOrCreateCell(0, 0);
  foreign->setNumber(5);
  EXPECT_EQ(cache->share(foreign, nullptr, false), xlsCacheManager::kRefused);
  EXPECT_FALSE(foreign->isShared());

  ASSERT_EQ(putNumber(0, 0, 5), xlsCacheManager::kAdded);
  xlsCellRecord* second = put(1, 0, xlsValue::kNumber, 5, nullptr, 0);
  xlsCellRecord* out = nullptr;
  EXPECT_EQ(cache->share(second, &out, true), xlsCacheManager::kFound);
  EXPECT_EQ(out, sheet->getCell(0, 0));
  EXPECT_EQ(out->refCount(), 1) << "noAddRef leaves the count";
}

TEST_F(CellSharing, RichRunsTakePartInEquality) {
  const std::vector<uint32_t> bold = {0, 1, 0}, italic = {0, 2, 0}, boldOther = {0, 1, 9};
  struct Case {
    const char* what;
    const std::vector<uint32_t>* runs;
    int32_t expected;
  };
  const Case cases[] = {
      {"runs", &bold, xlsCacheManager::kAdded},
      {"same runs", &bold, xlsCacheManager::kFound},
      {"same first two words", &boldOther, xlsCacheManager::kFound},
      {"other runs", &italic, xlsCacheManager::kAdded},
      {"no runs", nullptr, xlsCacheManager::kAdded},
  };
  int32_t row = 0;
  for (const Case& c : cases) {
    xlsCellRecord* cell = put(row, 0, xlsValue::kText, 0, "ab", 0);
    if (c.runs != nullptr) cell->setRuns(*c.runs);
    EXPECT_EQ(offer(row, 0), c.expected) << c.what;
    ++row;
  }
}

TEST_F(CellSharing, BanksSwitchWhenFullAndOnAFindInTheOther) {
  xlsKindCache* numbers = cache->getCellCache()->findKindCache(4);
  ASSERT_NE(numbers, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(putNumber(i, 0, i), xlsCacheManager::kAdded);
  EXPECT_EQ(numbers->current(), xlsKindCache::kBankA);
  EXPECT_EQ(putNumber(50, 0, 50), xlsCacheManager::kAdded);
  EXPECT_EQ(numbers->current(), xlsKindCache::kBankB);
  EXPECT_EQ(numbers->bankSize(xlsKindCache::kBankA), 50);
  EXPECT_EQ(numbers->bankSize(xlsKindCache::kBankB), 1);
  // 7 stands in bank A: finding it there makes A current again.
  EXPECT_EQ(putNumber(51, 0, 7), xlsCacheManager::kFound);
  EXPECT_EQ(numbers->current(), xlsKindCache::kBankA);
  EXPECT_EQ(sheet->getCell(51, 0), sheet->getCell(7, 0));
}

TEST_F(CellSharing, FiftyMissesEmptyOnlyTheFullKind) {
  xlsKindCache* numbers = cache->getCellCache()->findKindCache(4);
  xlsKindCache* texts = cache->getCellCache()->findKindCache(5);
  put(0, 1, xlsValue::kText, 0, "kept", 0);
  ASSERT_EQ(offer(0, 1), xlsCacheManager::kAdded);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(putNumber(i, 0, i), xlsCacheManager::kAdded);
  ASSERT_TRUE(numbers->isFull());
  // Misses against the full kind: the 50th empties it.
  for (int i = 0; i < 49; ++i) putNumber(100 + i, 0, 1000 + i);
  EXPECT_EQ(numbers->misses(), 49);
  EXPECT_TRUE(numbers->isFull());
  putNumber(149, 0, 2000);
  EXPECT_FALSE(numbers->isFull());
  // Emptied, then the offer that missed is stored afresh.
  EXPECT_EQ(numbers->bankSize(xlsKindCache::kBankA) + numbers->bankSize(xlsKindCache::kBankB), 1);
  EXPECT_EQ(numbers->misses(), 0);
  EXPECT_EQ(texts->bankSize(xlsKindCache::kBankA), 1) << "the text kind keeps its key";
  // Emptied keys leave their records shared where they stand.
  EXPECT_TRUE(sheet->getCell(0, 0)->isShared());
  EXPECT_EQ(putNumber(150, 0, 3000), xlsCacheManager::kAdded);
}

TEST_F(CellSharing, AllKindsFullPauseSharingForMoreThanHalfASecond) {
  // Fill every kind: 100 blanks (by format), 100 numbers, 100 texts, then
  // one more of each so that each kind reports itself full.
  int32_t row = 0;
  for (int i = 0; i < 101; ++i) {
    put(row, 0, xlsValue::kEmpty, 0, nullptr, static_cast<uint16_t>(i + 100));
    offer(row++, 0);
    putNumber(row++, 0, i);
    put(row, 0, xlsValue::kText, 0, std::to_string(i).c_str(), 0);
    offer(row++, 0);
  }
  EXPECT_EQ(cache->getCellCache()->fullFlags(), 7u);
  EXPECT_EQ(cache->getState()->getState(), xlsCacheState::kWaiting);
  EXPECT_TRUE(cache->getPolicy()->isSuspended());
  // A miss is not shared; a cached value is still found.
  EXPECT_EQ(putNumber(row++, 0, 5000), xlsCacheManager::kNotShared);
  EXPECT_FALSE(sheet->getCell(row - 1, 0)->isShared());
  EXPECT_EQ(putNumber(row++, 0, 3), xlsCacheManager::kFound);
  // Exactly 500 ms later nothing changes; past it the caches start over.
  g_ticks += 500000;
  EXPECT_EQ(putNumber(row++, 0, 5001), xlsCacheManager::kNotShared);
  g_ticks += 1000;
  EXPECT_EQ(putNumber(row++, 0, 5002), xlsCacheManager::kAdded);
  EXPECT_EQ(cache->getState()->getState(), xlsCacheState::kReleased);
  EXPECT_FALSE(cache->getPolicy()->isSuspended());
  EXPECT_EQ(cache->getCellCache()->fullFlags(), 0u);
  EXPECT_EQ(putNumber(row++, 0, 3), xlsCacheManager::kAdded) << "old keys are gone";
  // markFull pauses again at once.
  cache->markFull();
  EXPECT_EQ(cache->getState()->getState(), xlsCacheState::kWaiting);
  EXPECT_EQ(putNumber(row++, 0, 6000), xlsCacheManager::kNotShared);
}

TEST_F(CellSharing, ReleasingTheLastHolderForgetsTheKey) {
  ASSERT_EQ(putNumber(0, 0, 5), xlsCacheManager::kAdded);
  ASSERT_EQ(putNumber(1, 0, 5), xlsCacheManager::kFound);
  sheet->removeCell(0, 0);
  EXPECT_EQ(sheet->getCell(1, 0)->refCount(), 1);
  EXPECT_EQ(putNumber(2, 0, 5), xlsCacheManager::kFound) << "one holder left: still cached";
  sheet->removeCell(1, 0);
  sheet->removeCell(2, 0);
  // The record is gone with its key: an equal offer is added afresh (a key
  // left behind would hand out the freed record).
  EXPECT_EQ(putNumber(3, 0, 5), xlsCacheManager::kAdded);
  EXPECT_EQ(sheet->getCell(3, 0)->refCount(), 1);
}

TEST_F(CellSharing, UnshareRangeGivesSharedRecordsPrivateCopies) {
  putNumber(0, 0, 5);
  putNumber(1, 0, 5);
  put(2, 0, xlsValue::kBoolean, 1, nullptr, 0);
  xlsCellRecord* privateCell = sheet->getCell(2, 0);
  xlsCellRecord* shared = sheet->getCell(0, 0);
  // A reversed range changes nothing.
  cache->unshareRange(xlsRange(1, 0, 0, 0));
  EXPECT_EQ(sheet->getCell(1, 0), shared);
  cache->unshareRange(xlsRange(1, 0, 2, 5));
  EXPECT_NE(sheet->getCell(1, 0), shared);
  EXPECT_FALSE(sheet->getCell(1, 0)->isShared());
  EXPECT_DOUBLE_EQ(sheet->getCell(1, 0)->getNumber(), 5);
  EXPECT_EQ(sheet->getCell(2, 0), privateCell) << "a private record stays";
  EXPECT_EQ(shared->refCount(), 1);
  // A whole-column range costs only the cells there are.
  cache->unshareRange(xlsRange(0, 0, 1048575, 0));
  EXPECT_FALSE(sheet->getCell(0, 0)->isShared());
  // Both records left the cache with their last holder.
  EXPECT_EQ(putNumber(3, 0, 5), xlsCacheManager::kAdded);
}

TEST_F(CellSharing, TypingIntoASharedCellLeavesItsTwins) {
  putNumber(0, 0, 5);
  putNumber(1, 0, 5);
  ASSERT_EQ(sheet->getCell(0, 0), sheet->getCell(1, 0));
  sheet->setCellString(1, 0, KrString("changed"));
  EXPECT_DOUBLE_EQ(sheet->getCell(0, 0)->getNumber(), 5);
  EXPECT_EQ(sheet->getCell(0, 0)->getType(), xlsValue::kNumber);
  EXPECT_EQ(sheet->getCell(1, 0)->getType(), xlsValue::kText);
}

TEST_F(CellSharing, DimensionNoticeSetsTheCellCount) {
  struct Case {
    const char* name;
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"Dimension", "A1:D20", 80},
      {"Dimension", "B2", 1},
      {"Dimension", "A1:XFD99999999999", INT32_MAX},
      {"dimension", "A1:B2", -1},
  };
  for (const Case& c : cases) {
    cache->getTimer()->cellCount = -1;
    cache->onElement(c.name, c.text);
    EXPECT_EQ(cache->getTimer()->cellCount, c.expected) << c.name << " " << c.text;
  }
}

TEST_F(CellSharing, KindsAndClassNames) {
  EXPECT_TRUE(cache->isKind(0));
  EXPECT_TRUE(cache->getPolicy()->isKind(1));
  EXPECT_TRUE(cache->getCellCache()->isKind(2));
  for (int n = 3; n <= 5; ++n) EXPECT_TRUE(cache->getCellCache()->findKindCache(n)->isKind(n));
  EXPECT_TRUE(cache->getState()->isClass("xlsCacheState"));
  EXPECT_TRUE(cache->getController()->isClass("xlsCacheController"));
  EXPECT_EQ(cache->getState()->getState(), xlsCacheState::kSharing);
  EXPECT_EQ(cache->getSheet(), sheet);
}

}  // namespace

namespace {

TEST_F(CellSharing, AWriterOfTheOnlyHolderTakesTheRecordOutOfTheCache) {
  ASSERT_EQ(putNumber(0, 0, 5), xlsCacheManager::kAdded);
  xlsCellRecord* cell = sheet->getOrCreateCell(0, 0);
  EXPECT_FALSE(cell->isShared());
  cell->setNumber(6);
  // Neither its old value nor its new one finds it.
  EXPECT_EQ(putNumber(1, 0, 5), xlsCacheManager::kAdded);
  EXPECT_EQ(putNumber(2, 0, 6), xlsCacheManager::kAdded);
  EXPECT_NE(sheet->getCell(2, 0), sheet->getCell(0, 0));
  // A writer of a record several positions hold gets a copy of its own.
  ASSERT_EQ(putNumber(3, 0, 6), xlsCacheManager::kFound);
  xlsCellRecord* mine = sheet->getOrCreateCell(3, 0);
  EXPECT_NE(mine, sheet->getCell(2, 0));
  EXPECT_EQ(sheet->getCell(2, 0)->refCount(), 1);
}

}  // namespace
