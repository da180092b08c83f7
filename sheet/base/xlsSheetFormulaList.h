// The formulas a sheet keeps outside its cells, one formula an entry. When
// cells are inserted, deleted or moved, the reference adjustment walks them
// as it walks the formulas of names (references without a sheet lie on the
// owning sheet) and stores a changed formula back into its entry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class xlsFormula;

class xlsSheetFormulaList {
 public:
  xlsSheetFormulaList();
  ~xlsSheetFormulaList();
  xlsSheetFormulaList(const xlsSheetFormulaList&) = delete;
  xlsSheetFormulaList& operator=(const xlsSheetFormulaList&) = delete;

  // Appends the formula (owned from here on; null keeps an empty entry);
  // its index.
  int32_t add(std::unique_ptr<xlsFormula> formula);
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  // The formula of entry i, or null (also for an index outside the list).
  const xlsFormula* at(int32_t i) const;
  // Entry i holds the formula from here on (the old one is deleted); false,
  // and the formula deleted, for an index outside the list.
  bool replace(int32_t i, std::unique_ptr<xlsFormula> formula);

 private:
  std::vector<std::unique_ptr<xlsFormula>> entries_;
};
