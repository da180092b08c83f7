/*
 * Lets equal cells of one sheet share a single record. For each value type, share looks through
 * the banks for an equal cell and otherwise adds the given one; shareAt applies the result to the
 * grid. The cache holds a reference to every cell in its banks and gives it up when a bank is
 * emptied or the cache is cleared.
 */
#include "sheet/xlsCacheManager.h"

#include <cstring>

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
      // NaN differs from itself, so NaN cells never match.
      return x == y && (x != 0 || (1 / x) == (1 / y));
    }
    case xlsValue::kText:
      return a->getText() != nullptr && b->getText() != nullptr &&
             a->getText()->compareTo(b->getText()) == 0;
    default:
      return false;
  }
}

// Must agree with equalCells: whatever that treats as equal has to hash alike, or duplicates are
// missed. A cell's hash is stored once on adding, so changing the content of a banked cell would
// leave it stale.
uint64_t xlsCacheManager::hashOf(const xlsCellRecord* cell) {
  uint64_t h = 1469598103934665603ull ^ (static_cast<uint64_t>(cell->getFormatIndex()) << 8) ^
               static_cast<uint64_t>(cell->getType());
  if (cell->getType() == xlsValue::kNumber) {
    const double v = cell->getNumber();
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  } else if (cell->getType() == xlsValue::kText && cell->getText() != nullptr) {
    const xlsTextBuffer* t = cell->getText();
    for (int32_t i = 0; i < t->getLength(); ++i) h = (h ^ t->charAt(i)) * 1099511628211ull;
  }
  return h;
}

int32_t xlsCacheManager::share(xlsCellRecord* cell, xlsCellRecord** out) {
  if (out != nullptr) *out = nullptr;
  if (cell == nullptr || cell->getSheet() != sheet_) return kRefused;
  // The type is the index into kinds_, so it must be checked before use. Formulas and text with
  // formatting runs are left out because equalCells doesn't compare those parts.
  const int16_t type = cell->getType();
  if (cell->isFormula() || type < 0 || type > 2 || (cell->runs() != nullptr && !cell->runs()->empty()))
    return kNotShared;
  Kind& kind = kinds_[type];
  const uint64_t hash = hashOf(cell);
  for (Bank& bank : kind.banks) {
    for (size_t i = 0; i < bank.cells.size(); ++i) {
      xlsCellRecord* candidate = bank.cells[i];
      if (bank.hashes[i] == hash && candidate != cell && equalCells(candidate, cell)) {
        // This reference is for the caller, who must store or release the record.
        candidate->addRef();
        if (out != nullptr) *out = candidate;
        return kFound;
      }
    }
  }
  // A cell already marked as shared isn't entered a second time; the search above skips the cell
  // itself.
  if (cell->isShared()) return kNotShared;
  Bank* bank = &kind.banks[kind.current];
  if (static_cast<int32_t>(bank->cells.size()) >= kBankSize) {
    // The other bank takes over, emptied first.
    kind.current ^= 1;
    bank = &kind.banks[kind.current];
    // The bank that just filled up stays searchable, so only the older entries are lost. Cells
    // still held elsewhere survive the release.
    for (xlsCellRecord* c : bank->cells) c->release();
    bank->cells.clear();
    bank->hashes.clear();
  }
  // One reference for the grid, one for the cache.
  cell->markShared();
  cell->addRef();
  bank->cells.push_back(cell);
  bank->hashes.push_back(hash);
  return kAdded;
}

void xlsCacheManager::shareAt(int32_t row, int32_t col) {
  xlsRow* r = sheet_ != nullptr ? sheet_->getRow(row) : nullptr;
  xlsCellRecord* cell = r != nullptr ? r->cellAt(col) : nullptr;
  xlsCellRecord* equal = nullptr;
  // A missing row or cell reaches share as null and is refused, so r is valid beyond this point.
  if (share(cell, &equal) != kFound || equal == nullptr) return;
  r->setAt(col, equal);
  // Released only after the grid points to the equal record, so the slot never refers to a freed
  // cell.
  cell->release();
}

void xlsCacheManager::clear() {
  for (Kind& kind : kinds_) {
    for (Bank& bank : kind.banks) {
      // Gives up only the cache's own references; cells still in the grid live on through theirs.
      for (xlsCellRecord* c : bank.cells) c->release();
      bank.cells.clear();
      bank.hashes.clear();
    }
    kind.current = 0;
  }
}
