/*
 * Keeps what formulas need of a referenced workbook and answers look-ups in it by position, name
 * or cell. Sheets and external names are appended on first use, so the positions handed out
 * earlier stay valid until reset, copyFrom or a relink that replaces the sheet list. Cached values
 * arrive as a stream: beginCachedSheet opens a sheet, and the addCachedRow calls after it fill
 * that sheet until the next one opens. relink ties the entry to an open workbook, and it changes
 * the binding before the external names resolve, because they resolve against this entry.
 */
#include "sheet/formula/xlsSupBook.h"

#include <algorithm>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/book/xlsBook.h"

namespace {

std::string BookName(const xlsBook* book) {
  std::string s;
  appendUtf8(s, book->name);
  return s;
}

// A missing sheet gives an empty name, so relink still gets one name for each index.
std::string SheetName(const xlsBook* book, int32_t i) {
  std::string s;
  const xlsSheet* sheet = book->getSheet(i);
  if (sheet != nullptr) appendUtf8(s, sheet->getName());
  return s;
}

}  // namespace

xlsObj* xlsSupBook::clone(void* context) const {
  xlsSupBook* copy = new xlsSupBook(owner_);
  copy->copyFrom(this, context);
  return copy;
}

// The target keeps its own owner_. External names are rebuilt as separate objects, while the
// workbook and referrer pointers are shared with the source. Copying from null or from itself
// changes nothing; without that test, clearing externNames_ would empty the source too.
void xlsSupBook::copyFrom(const xlsObj* source, void*) {
  const xlsSupBook* o = static_cast<const xlsSupBook*>(source);
  if (o == nullptr || o == this) return;
  sheets_ = o->sheets_;
  externNames_.clear();
  for (const std::unique_ptr<ExternName>& e : o->externNames_) {
    externNames_.push_back(std::make_unique<ExternName>());
    externNames_.back()->copyFrom(e.get(), nullptr);
  }
  resolutionMode = o->resolutionMode;
  referrers_ = o->referrers_;
  name_ = o->name_;
  kind_ = o->kind_;
  book_ = o->book_;
  cachedSheets_.clear();
  // Empty places are copied as empty places, so currentCachedSheet_ still points at the same sheet
  // in the copy.
  for (const std::unique_ptr<CachedSheet>& s : o->cachedSheets_)
    cachedSheets_.push_back(s == nullptr ? nullptr : std::make_unique<CachedSheet>(*s));
  currentCachedSheet_ = o->currentCachedSheet_;
}

// This tests equality only: 1 means different and gives no order to sort by. If just one side has
// a workbook, the pointers differ and the result is 1, even when the names agree.
int32_t xlsSupBook::compareTo(const xlsObj* other) const {
  const xlsSupBook* o = static_cast<const xlsSupBook*>(other);
  if (o == nullptr || o->kind_ != kind_) return 1;
  if (book_ != nullptr || o->book_ != nullptr) return book_ == o->book_ ? 0 : 1;
  return name_ == o->name_ ? 0 : 1;
}

// The binding, name, kind, referrers and cached values stay.
void xlsSupBook::reset() {
  sheets_.clear();
  externNames_.clear();
}

// A match on the bound workbook ignores kind and name. An unbound entry can still match a query
// that carries a workbook, through kind and name.
bool xlsSupBook::matches(const xlsBook* book, int32_t kind, const std::string& name) const {
  if (book != nullptr && book == book_) return true;
  if (book_ != nullptr) return false;
  return kind == kind_ && !name.empty() && name == name_;
}

std::string xlsSupBook::getDisplayName() const { return book_ != nullptr ? BookName(book_) : name_; }

// Each name is held through its own pointer, so the returned one survives later additions; reset
// and copyFrom destroy it.
xlsSupBook::ExternName* xlsSupBook::findOrAddExternName(const std::string& name) {
  for (const std::unique_ptr<ExternName>& e : externNames_) {
    if (e->getName() == name) return e.get();
  }
  externNames_.push_back(std::make_unique<ExternName>());
  externNames_.back()->setName(name, 0, this);
  return externNames_.back().get();
}

const xlsSupBook::ExternName* xlsSupBook::getExternName(int32_t i) const {
  return i >= 0 && i < getExternNameCount() ? externNames_[static_cast<size_t>(i)].get() : nullptr;
}

const std::string* xlsSupBook::getSheetName(int32_t i) const {
  return i >= 0 && i < getSheetCount() ? &sheets_[static_cast<size_t>(i)].name : nullptr;
}

// The pointer goes straight into the vector, so do not keep it across findOrAddSheet, reset or
// relink.
xlsSupBook::SheetItem* xlsSupBook::getSheetItem(int32_t i) {
  return i >= 0 && i < getSheetCount() ? &sheets_[static_cast<size_t>(i)] : nullptr;
}

// With duplicate names at 1 and 4 the result is 4.
int32_t xlsSupBook::indexOfSheet(const std::string& name) const {
  for (int32_t i = getSheetCount() - 1; i >= 0; --i) {
    if (sheets_[static_cast<size_t>(i)].name == name) return i;
  }
  return -1;
}

int32_t xlsSupBook::findOrAddSheet(const std::string& name) {
  const int32_t at = indexOfSheet(name);
  if (at >= 0) return at;
  SheetItem item;
  item.name = name;
  sheets_.push_back(item);
  return getSheetCount() - 1;
}

xlsBook* xlsSupBook::getReferrer(int32_t i) const {
  return i >= 0 && i < getReferrerCount() ? referrers_[static_cast<size_t>(i)] : nullptr;
}

// Null and repeated workbooks are ignored, so a single removeReferrer undoes any number of adds of
// one workbook.
void xlsSupBook::addReferrer(xlsBook* book) {
  if (book != nullptr && std::find(referrers_.begin(), referrers_.end(), book) == referrers_.end())
    referrers_.push_back(book);
}

void xlsSupBook::removeReferrer(const xlsBook* book) {
  referrers_.erase(std::remove(referrers_.begin(), referrers_.end(), book), referrers_.end());
}

// The new sheet goes to the end and becomes the target of addCachedRow. An earlier sheet of the
// same index is emptied in place rather than erased, which keeps the other positions unchanged.
void xlsSupBook::beginCachedSheet(int32_t rowCount, int32_t sheetIndex) {
  for (std::unique_ptr<CachedSheet>& s : cachedSheets_) {
    if (s != nullptr && s->sheetIndex == sheetIndex) s.reset();
  }
  auto sheet = std::make_unique<CachedSheet>();
  sheet->rowCount = static_cast<int16_t>(rowCount);
  sheet->sheetIndex = static_cast<int16_t>(sheetIndex);
  sheet->hasRows = rowCount != 0;
  cachedSheets_.push_back(std::move(sheet));
  currentCachedSheet_ = getCachedSheetCount() - 1;
}

// Rows are dropped silently when no sheet is open or when the open one was announced with no rows.
void xlsSupBook::addCachedRow(int32_t lastColumn, int32_t firstColumn, int32_t row,
                              std::vector<xlsOperand> values) {
  if (currentCachedSheet_ < 0 || currentCachedSheet_ >= getCachedSheetCount()) return;
  CachedSheet* sheet = cachedSheets_[static_cast<size_t>(currentCachedSheet_)].get();
  if (sheet == nullptr || !sheet->hasRows) return;
  // A row reads its columns in order; a reversed span holds nothing.
  if (lastColumn < firstColumn) values.clear();
  CachedRow r;
  r.firstColumn = static_cast<uint8_t>(firstColumn);
  r.lastColumn = static_cast<uint8_t>(lastColumn);
  r.row = static_cast<int16_t>(row);
  r.values = std::move(values);
  sheet->rows.push_back(std::move(r));
}

const xlsSupBook::CachedSheet* xlsSupBook::getCachedSheet(int32_t i) const {
  return i >= 0 && i < getCachedSheetCount() ? cachedSheets_[static_cast<size_t>(i)].get() : nullptr;
}

// The first row entry that covers the cell and holds a value for it wins. On false, out is left
// untouched.
bool xlsSupBook::findCachedValue(int32_t sheetIndex, int32_t row, int32_t col, xlsOperand* out) const {
  for (const std::unique_ptr<CachedSheet>& s : cachedSheets_) {
    if (s == nullptr || s->sheetIndex != sheetIndex) continue;
    // Row 40000 is stored as -25536, and the cast back to unsigned gives 40000 again.
    for (const CachedRow& r : s->rows) {
      // Rows are kept in 16 bits: rows past 32,767 are stored negative.
      if (static_cast<uint16_t>(r.row) != row || col < r.firstColumn || col > r.lastColumn) continue;
      const size_t k = static_cast<size_t>(col - r.firstColumn);
      // A row may hold fewer values than its span promises; the search then goes on to later
      // entries.
      if (k >= r.values.size()) continue;
      *out = r.values[k];
      return true;
    }
  }
  return false;
}

// A bound workbook must still exist when this runs, since its name is read before the set is
// consulted. Taking the name first lets the entry look for an open workbook of that name once the
// old one has left the set.
void xlsSupBook::relink(const xlsBookSet* set) {
  if (book_ != nullptr) name_ = BookName(book_);
  xlsBook* found = nullptr;
  if (book_ != nullptr && set != nullptr && set->indexOf(book_) >= 0) {
    found = book_;
  } else if (set != nullptr && !name_.empty()) {
    found = set->findBook(utf8ToKrString(name_.data(), name_.size()));
  }
  if (found == nullptr) {
    // No open workbook of that name: its names resolve again (to none, or
    // to add-in functions).
    book_ = nullptr;
    for (const std::unique_ptr<ExternName>& e : externNames_) e->resolve(this);
    return;
  }
  const int32_t count = found->getCount();
  if (count != getSheetCount()) {
    std::vector<SheetItem> fresh(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      fresh[static_cast<size_t>(i)].name = SheetName(found, i);
      fresh[static_cast<size_t>(i)].index = i;
    }
    // Each old sheet's place among the new ones, by name.
    std::vector<int32_t> newIndexOfOld(sheets_.size(), -1);
    // With old sheets A, B, C and new sheets C, A the map becomes 1, -1, 0. The first new sheet of
    // an equal name is taken, and -1 marks a sheet that is gone.
    for (size_t k = 0; k < sheets_.size(); ++k) {
      for (int32_t i = 0; i < count; ++i) {
        if (fresh[static_cast<size_t>(i)].name == sheets_[k].name) {
          newIndexOfOld[k] = i;
          break;
        }
      }
      sheets_[k].index = newIndexOfOld[k];
    }
    // The spans are renumbered while sheets_ still holds the old list, which is the numbering the
    // map starts from.
    if (owner_ != nullptr) owner_->renumberSheetSpans(this, newIndexOfOld);
    sheets_ = std::move(fresh);
  } else {
    // With equal counts the items are refreshed by position and the spans keep their numbers.
    for (int32_t i = 0; i < count; ++i) {
      sheets_[static_cast<size_t>(i)].name = SheetName(found, i);
      sheets_[static_cast<size_t>(i)].index = i;
    }
  }
  book_ = found;
  for (const std::unique_ptr<ExternName>& e : externNames_) e->resolve(this);
}
