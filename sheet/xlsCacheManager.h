// xlsCacheManager: equal cells of a sheet kept once. While a sheet is read,
// each new plain cell (blank, number or text without runs) is offered; when
// an equal cell (same kind, value and format) was offered a short while
// before, the grid position takes that record (its reference count grows)
// and the new one is dropped. Candidates are kept per kind in two banks of
// 50: a full bank hands over to the other, which is emptied first, so
// lookups stay bounded. The cache holds a reference on every candidate, so
// a record dropped from the grid meanwhile is never left dangling.
//
// A shared record is never changed in place: the row gives a cell a
// private copy before a writer gets it (xlsRow::getOrCreateCell).
#pragma once

#include <cstdint>
#include <vector>

class xlsCellRecord;
class xlsSheet;

class xlsCacheManager {
 public:
  static constexpr int32_t kBankSize = 50;
  // Results of share.
  enum Result : int32_t { kFound = 1, kAdded = 2, kNotShared = 3, kRefused = 4 };

  explicit xlsCacheManager(xlsSheet* sheet) : sheet_(sheet) {}
  ~xlsCacheManager() { clear(); }
  xlsCacheManager(const xlsCacheManager&) = delete;
  xlsCacheManager& operator=(const xlsCacheManager&) = delete;

  // Offers `cell`: kFound with *out the equal record (the caller stores it
  // and releases its own), kAdded when the cell is now shared and cached,
  // kNotShared for other kinds, kRefused for a null cell or another sheet's.
  int32_t share(xlsCellRecord* cell, xlsCellRecord** out);
  // Offers the cell at (row, col) and stores the equal record there.
  void shareAt(int32_t row, int32_t col);
  // Drops every candidate (their references with them).
  void clear();

 private:
  struct Bank {
    std::vector<xlsCellRecord*> cells;
    std::vector<uint64_t> hashes;  // one a cell: compared before the cells
  };
  struct Kind {
    Bank banks[2];
    int32_t current = 0;
  };
  static bool equalCells(const xlsCellRecord* a, const xlsCellRecord* b);
  static uint64_t hashOf(const xlsCellRecord* cell);

  xlsSheet* sheet_;  // borrowed
  Kind kinds_[3];    // blank, number, text
};
