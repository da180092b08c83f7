#include "sheet/formula/xlsFormulaManager.h"

#include <functional>
#include <utility>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsSheet.h"

namespace {
// A hash that agrees with xlsFormula::equals: relative coordinates enter as
// their distance from the base cell.
size_t hashFormula(const xlsFormula& f) {
  size_t h = f.tokens.size() * 31u + f.flags;
  auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  for (const xlsToken& t : f.tokens) {
    mix(t.code);
    mix(static_cast<size_t>(t.function) * 257u + t.argCount);
    mix(t.relFlags);
    const bool reference =
        t.code == kPtgRef || t.code == kPtgArea || t.code == kPtgRef3d || t.code == kPtgArea3d;
    if (reference) {
      mix(static_cast<size_t>(t.row1 - ((t.relFlags & 1) ? f.baseRow : 0)));
      mix(static_cast<size_t>(t.col1 - ((t.relFlags & 2) ? f.baseColumn : 0)));
      mix(static_cast<size_t>(t.row2 - ((t.relFlags & 4) ? f.baseRow : 0)));
      mix(static_cast<size_t>(t.col2 - ((t.relFlags & 8) ? f.baseColumn : 0)));
    }
    if (!t.text.empty()) mix(std::hash<std::string>()(t.text));
    if (t.code == kPtgNum) mix(std::hash<double>()(t.number));
  }
  return h;
}
}  // namespace

xlsFormulaManager::~xlsFormulaManager() = default;

xlsCellRecord* xlsFormulaManager::createValueCell(xlsSheet* sheet, int32_t, int32_t) {
  return new xlsCellRecord(sheet);
}

xlsCellRecord* xlsFormulaManager::createFormulaCell(xlsSheet* sheet, int32_t row, int32_t col) {
  return new xlsFormulaCell(sheet, row, col);
}

const xlsFormula* xlsFormulaManager::intern(std::unique_ptr<xlsFormula> formula) {
  const size_t h = hashFormula(*formula);
  auto range = index_.equal_range(h);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->equals(*formula)) return it->second;
  }
  const xlsFormula* kept = formula.get();
  formulas_.push_back(std::move(formula));
  index_.emplace(h, kept);
  return kept;
}

const xlsFormula* xlsFormulaManager::compileFormula(xlsBook* book, int32_t sheet, int32_t row,
                                                    int32_t col, const std::string& text,
                                                    int16_t* error) {
  if (error != nullptr) *error = 0;
  if (text.empty()) {
    if (error != nullptr) *error = kParseIncomplete;
    return nullptr;
  }
  xlsSheetCellSource source(book, sheet);
  parser_.setWorkbook(book != nullptr ? &source : nullptr, sheet, true);
  std::unique_ptr<xlsFormula> f(new xlsFormula());
  const int16_t e = parser_.parse(text, row, col, f.get());
  parser_.setWorkbook(nullptr, -1, false);
  if (e != 0) {
    if (error != nullptr) *error = e;
    return nullptr;
  }
  return intern(std::move(f));
}

std::string xlsFormulaManager::formulaToText(const xlsFormula* formula, int32_t row, int32_t col,
                                             bool localeSeparators) {
  if (formula == nullptr || formula->tokens.empty()) return std::string();
  return formula->toText(
      row, col, localeSeparators ? xlsFormulaSeparators::locale() : xlsFormulaSeparators());
}

bool xlsFormulaManager::evaluate(const xlsFormula* formula, xlsBook* book, int32_t sheet,
                                 int32_t row, int32_t col, xlsOperand* result) {
  if (formula == nullptr || result == nullptr) return false;
  xlsSheetCellSource source(book, sheet);
  xlsCalculator calc(&source);
  calc.setDate1904(book != nullptr && book->date1904 != 0);
  calc.evaluate(*formula, row, col, result);
  return true;
}
