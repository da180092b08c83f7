#include "sheet/xlsCacheManager.h"

#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsTextBuffer.h"

bool xlsCacheManager::equalCells(const xlsCellRecord* a, const xlsCellRecord* b) {
  if (a->getType() != b->getType() || a->getFormatIndex() != b->getFormatIndex()) return false;
  switch (a->getType()) {
    case xlsValue::kEmpty:
      return true;
    case xlsValue::kNumber: {
      // Bit-equal numbers only: 0 and -0 stay apart.
      const double x = a->getNumber(), y = b->getNumber();
      return x == y && (x != 0 || (1 / x) == (1 / y));
    }
    case xlsValue::kText:
      return a->getText() != nullptr && b->getText() != nullptr &&
             a->getText()->compareTo(b->getText()) == 0;
    default:
      return false;
  }
}

int32_t xlsCacheManager::share(xlsCellRecord* cell, xlsCellRecord** out) {
  if (out != nullptr) *out = nullptr;
  if (cell == nullptr || cell->getSheet() != sheet_) return kRefused;
  const int16_t type = cell->getType();
  if (cell->isFormula() || type < 0 || type > 2 || (cell->runs() != nullptr && !cell->runs()->empty()))
    return kNotShared;
  Kind& kind = kinds_[type];
  for (Bank& bank : kind.banks) {
    for (xlsCellRecord* candidate : bank.cells) {
      if (candidate != cell && equalCells(candidate, cell)) {
        candidate->addRef();
        if (out != nullptr) *out = candidate;
        return kFound;
      }
    }
  }
  if (cell->isShared()) return kNotShared;
  Bank* bank = &kind.banks[kind.current];
  if (static_cast<int32_t>(bank->cells.size()) >= kBankSize) {
    // The other bank takes over, emptied first.
    kind.current ^= 1;
    bank = &kind.banks[kind.current];
    for (xlsCellRecord* c : bank->cells) c->release();
    bank->cells.clear();
  }
  // One reference for the grid, one for the cache.
  cell->markShared();
  cell->addRef();
  bank->cells.push_back(cell);
  return kAdded;
}

void xlsCacheManager::shareAt(int32_t row, int32_t col) {
  xlsRow* r = sheet_ != nullptr ? sheet_->getRow(row) : nullptr;
  xlsCellRecord* cell = r != nullptr ? r->cellAt(col) : nullptr;
  xlsCellRecord* equal = nullptr;
  if (share(cell, &equal) != kFound || equal == nullptr) return;
  r->setAt(col, equal);
  cell->release();
}

void xlsCacheManager::clear() {
  for (Kind& kind : kinds_) {
    for (Bank& bank : kind.banks) {
      for (xlsCellRecord* c : bank.cells) c->release();
      bank.cells.clear();
    }
    kind.current = 0;
  }
}
