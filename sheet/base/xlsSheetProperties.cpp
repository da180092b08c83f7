/*
 * Keeps two small stores: text properties, found by a linear search for the exact name, and
 * formulas, addressed by their position in a list that no method here shortens.
 */
#include "sheet/base/xlsSheetProperties.h"

#include "sheet/formula/xlsFormula.h"
#include "sheet/base/xlsSheetFormulaList.h"

void xlsSheetProperties::set(const std::string& name, const std::string& value) {
  for (auto& e : entries_) {
    if (e.first == name) {
      e.second = value;
      return;
    }
  }
  entries_.emplace_back(name, value);
}

// The pointer leads into entries_, so it holds only until set adds another name, which may move
// the strings.
const std::string* xlsSheetProperties::get(const std::string& name) const {
  for (const auto& e : entries_)
    if (e.first == name) return &e.second;
  return nullptr;
}

xlsSheetFormulaList::xlsSheetFormulaList() = default;
// Defaulted here because deleting the entries needs the complete xlsFormula, which the header only
// declares.
xlsSheetFormulaList::~xlsSheetFormulaList() = default;

int32_t xlsSheetFormulaList::add(std::unique_ptr<xlsFormula> formula) {
  entries_.push_back(std::move(formula));
  return count() - 1;
}

const xlsFormula* xlsSheetFormulaList::at(int32_t i) const {
  return i >= 0 && i < count() ? entries_[static_cast<size_t>(i)].get() : nullptr;
}

bool xlsSheetFormulaList::replace(int32_t i, std::unique_ptr<xlsFormula> formula) {
  if (i < 0 || i >= count()) return false;
  entries_[static_cast<size_t>(i)] = std::move(formula);
  return true;
}
