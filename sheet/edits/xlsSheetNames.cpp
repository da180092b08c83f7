// Sheet names and the set-up of a new sheet.
#include <string>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/paint/xlsSheetWindow.h"

namespace {
constexpr int32_t kMaxDefaultSheetNumber = 32768;

}  // namespace

// Only the letters a to z are matched without regard to case; any other character must be
// identical, so names differing in an accented letter's case count as different.
bool xlsSheet::sameName(const KrString& a, const KrString& b) {
  if (a.length() != b.length()) return false;
  for (int32_t i = 0; i < a.length(); ++i) {
    uint16_t x = a.at(i).ucs, y = b.at(i).ucs;
    if (x >= 'a' && x <= 'z') x = static_cast<uint16_t>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<uint16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Returns 1 for a change and 0 for the same name. The comparison is exact, so a change of case is
// a change. Whether another sheet has the name is not checked here but in renameSheet.
int32_t xlsSheet::setName(const KrString& name, bool notify, bool notifyOwner) {
  if ((name.length() == 0 && name_.length() == 0) || KrString::compare(name, name_) == 0) return 0;
  name_ = name;
  if (notify && book_ != nullptr) {
    ++book_->modificationCounter;
    xlsSendSheetChange(this, xlsSheetChange::kSheetChanged, xlsSheetChange::kSubcodeRenamed,
                       xlsLastRow(), xlsLastColumn(), -2, -2);
  }
  if (notifyOwner) {
    notifyOwnerOfSheets();
    announceToWorkbook();
  }
  return 1;
}

int32_t xlsSheet::renameSheet(const KrString& name) {
  if (book_ != nullptr) {
    for (int32_t i = book_->getCount() - 1; i >= 0; --i) {
      const xlsSheet* other = book_->getSheet(i);
      // The sheet itself is passed over, so "data" can become "DATA".
      if (other == nullptr || other == this || other->getName().length() == 0) continue;
      if (sameName(other->getName(), name)) return -1;
    }
  }
  return setName(name, true, true);
}

// The sheet's index must be set beforehand, as the default name starts from it. The notify flag
// governs only the default style; the name change is announced either way.
void xlsSheet::setupNewSheet(bool notify) {
  initRowColInfo();
  protection_[0] = 0;
  passwordHash = 0;
  defaultStyle[0] = defaultStyle[1] = defaultStyle[2] = -1;
  // The window settings (selection, panes, zoom) are a new sheet's again.
  if (window_ != nullptr) window_->reset();
  int32_t n = sheetIndex_ + 1;
  KrString candidate;
  // The sheet at index 2 tries Sheet3, then Sheet4 and so on, going from 32768 back to 1. The
  // count of tries ends the loop even if every number is taken.
  for (int32_t tries = 0; tries <= kMaxDefaultSheetNumber; ++tries) {
    candidate = KrString(("Sheet" + std::to_string(n)).c_str());
    bool taken = false;
    for (int32_t i = 0; book_ != nullptr && i < book_->getCount() && !taken; ++i) {
      const xlsSheet* other = book_->getSheet(i);
      taken = other != nullptr && other != this && sameName(other->getName(), candidate);
    }
    if (!taken) break;
    n = n >= kMaxDefaultSheetNumber ? 1 : n + 1;
  }
  // The mark only rises; a lower number found after wrapping leaves it alone.
  if (book_ != nullptr && n > book_->highestDefaultSheet) book_->highestDefaultSheet = n;
  setName(candidate, true, false);
  // A selection without ranges gets the first cell; an existing one is kept.
  if (xlsSelection* selection = getWindow()->getSelection(); selection != nullptr && selection->getRangeCount() == 0)
    selection->selectCell(0, 0);
  if (notify) ensureDefaultStyle();
}

// A temporary sheet says nothing; others count a modification of the
// workbook and have it tell its owner that its sheets changed.
void xlsSheet::notifyOwnerOfSheets() {
  if (temporary_ || book_ == nullptr) return;
  ++book_->modificationCounter;
  book_->notifySheetsChanged();
}
