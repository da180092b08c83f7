/*
 * Implements the workbook: a collection of sheets plus the tables that cells point into by index
 * (fonts, cell formats, number formats, fills, borders, validations) and the defined names. A book
 * registers in a book set, which can lend it a formula context made on demand; edits to sheets and
 * names are reported to that context and to the listeners of the book. Since the parts refer to
 * one another by index, code that moves an entry must also rewrite the indexes held elsewhere, as
 * completeDefaults and compactFormats do. Loading looks at the first bytes of a file, then refills
 * the book from a compound file or from delimited text.
 */
#include "sheet/book/xlsBook.h"

#include "sheet/book/xlsSelectedSheets.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "common/streams/FileStream.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsOptimizedFormulaManager.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsImport.h"
#include "sheet/import/XlsOleFile.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/notes/xlsName.h"
#include "sheet/values/xlsNumberFormatTable.h"
#include "sheet/book/xlsSheetMemory.h"

// ---- book set ----

xlsBookSet::~xlsBookSet() { delete context_; }

// Makes the context on first use; the set owns it until its destructor runs. Code that just
// reports a change goes through peekFormulaContext and skips a null answer, so reporting does not
// create an engine.
xlsFormulaContext* xlsBookSet::getFormulaContext() {
  if (context_ == nullptr) context_ = new xlsOptimizedFormulaManager();
  return context_;
}

// The first pass asks matchName for the strict comparison, the second for the caseless one, so a
// strict match late in the set beats a caseless match at its front. Slots can be null because a
// departing book leaves its slot empty.
xlsBook* xlsBookSet::findBook(const KrString& name) const {
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < getCount(); ++i) {
      xlsBook* b = static_cast<xlsBook*>(getAt(i));
      if (b == nullptr || b->isAuxiliary()) continue;
      if (b->matchName(name, pass == 0)) return b;
    }
  }
  return nullptr;
}

xlsCellRecord* xlsBookSet::createCellRecord(xlsSheet* sheet) const { return new xlsCellRecord(sheet, 15); }

// ---- window ----

void xlsBookWindow::reset() {
  for (int32_t& r : rect) r = 0;
  uint8_t defaults[6] = {0, 1, 0, 1, 1, 0};
  for (int i = 0; i < 6; ++i) flags[i] = defaults[i];
  activeSheet_ = 0;
  tabRatio = 600;
  // One entry, selected: it has to agree with active sheet 0 and the selectedTabCount of 1. The
  // listener is not told of a reset.
  selected_.assign(1, 1);
  firstVisibleTab = 0;
  selectedTabCount = 1;
  windowHidden = 0;
  tabsShown = 1;
}

// A tab beyond the end of the list counts as unselected, so clearing one there changes nothing,
// while setting one grows the list. With one entry, setSelected(3, true) makes four, and entries 1
// and 2 stay 0. The listener hears of real changes only.
void xlsBookWindow::setSelected(int32_t i, bool flag) {
  if (i < 0) return;
  if (i >= static_cast<int32_t>(selected_.size())) {
    if (!flag) return;
    selected_.resize(static_cast<size_t>(i) + 1, 0);
  }
  const uint8_t value = flag ? 1 : 0;
  if (selected_[static_cast<size_t>(i)] == value) return;
  selected_[static_cast<size_t>(i)] = value;
  tellListener();
}

// Makes tab i the sole selection with at most one notification. With two entries and i = 4, both
// are cleared, the list grows to five and the last is set. A negative i matches no entry and so
// clears the selection.
void xlsBookWindow::selectOnly(int32_t i) {
  bool changed = false;
  for (size_t k = 0; k < selected_.size(); ++k) {
    const uint8_t value = static_cast<int32_t>(k) == i ? 1 : 0;
    if (selected_[k] != value) changed = true;
    selected_[k] = value;
  }
  if (i >= static_cast<int32_t>(selected_.size())) {
    selected_.resize(static_cast<size_t>(i) + 1, 0);
    selected_[static_cast<size_t>(i)] = 1;
    changed = true;
  }
  if (changed) tellListener();
}

int32_t xlsBookWindow::selectedCount() const {
  int32_t n = 0;
  for (uint8_t s : selected_) n += s != 0;
  return n;
}

// This shrinks the list and does not grow it: a larger n needs no new entries, as missing ones
// count as unselected.
void xlsBookWindow::setTabCount(int32_t n) {
  if (n >= 0 && n < static_cast<int32_t>(selected_.size())) selected_.resize(static_cast<size_t>(n));
}

// Takes the count after the removal. The list is cut first, then an active sheet past the end
// moves to the last one: with sheet 4 active and three sheets left, sheet 2 becomes active and
// selected. A count of 0 leaves the active sheet at -1 with nothing selected.
void xlsBookWindow::onSheetRemoved(int32_t sheetCount) {
  setTabCount(sheetCount);
  if (activeSheet_ >= sheetCount) {
    activeSheet_ = sheetCount - 1;
    tellListener();
    if (activeSheet_ >= 0) setSelected(activeSheet_, true);
  }
}

// ---- book ----

namespace {
// Incremented before use, so the first book gets serial 1; being atomic, it gives different values
// to books made at once on different threads.
std::atomic<uint32_t> g_bookSerial{0};
}  // namespace

xlsBook::xlsBook(void* owner, bool auxiliary, bool largeGrid)
    : serial_(++g_bookSerial), auxiliary_(auxiliary), largeGrid_(largeGrid) {
  name = KrString("Workbook");
  xlsSetLargeGrid(largeGrid);
  // Makes the book set and registers the book in it, which the rest of the class relies on for
  // reaching a formula context.
  setOwner(owner);
  window = xlsBookWindow();
}

xlsBook::~xlsBook() {
  // The sheets' shapes hold pictures of the cache: they go first.
  for (int32_t i = 0; i < getCount(); ++i) deleteAt(i);
  delete pictures_;
  delete memory_;
  delete seriesLists_;
  delete palette_;
  delete dxfs_;
  if (bookSet_ != nullptr) {
    // The slot is emptied before the set may be deleted, so the set keeps no pointer to the dying
    // book. Emptying rather than removing it leaves the other books at their positions.
    int32_t at = bookSet_->indexOf(this);
    if (at >= 0) bookSet_->setAt(at, nullptr);
    if (ownsBookSet_) delete bookSet_;
  }
}

xlsSheetMemoryManager* xlsBook::getMemoryManager() {
  if (memory_ == nullptr) memory_ = new xlsSheetMemoryManager(this);
  return memory_;
}

// Returns 0 for a null picture or when there is no cache yet: unlike addPicture, a lookup does not
// create one.
uint32_t xlsBook::findPicture(KrDib* picture, int32_t kind) {
  if (picture == nullptr || pictures_ == nullptr) return 0;
  return pictures_->findEqual(picture, kind, nullptr);
}

uint32_t xlsBook::addPicture(KrDib* picture) {
  if (picture == nullptr) return 0;
  const int32_t reported = picture->sourceKind();
  // A picture reporting source kind 0 is filed under kind 12, so the cache is not given a kind of
  // 0.
  return getPictures()->get(picture, reported != 0 ? reported : 12, 0, 0, nullptr);
}

PictureCache* xlsBook::getPictures() {
  if (pictures_ == nullptr) pictures_ = new PictureCache();
  return pictures_;
}

namespace {
xlsSheetsChangedHook g_sheetsChanged = nullptr;
}  // namespace

// There is one hook for the whole process: a second call replaces the first, and null switches it
// off.
void xlsSetSheetsChangedHook(xlsSheetsChangedHook hook) { g_sheetsChanged = hook; }

void xlsBook::notifySheetsChanged() {
  if (!auxiliary_ && g_sheetsChanged != nullptr) g_sheetsChanged(owner_, this);
}

// Duplicates are accepted: a listener added twice is told twice and counts twice in viewRefs_.
void xlsBook::addListener(xlsBookListener* listener) {
  if (listener == nullptr) return;
  listeners_.push_back(listener);
  ++viewRefs_;
}

void xlsBook::removeListener(xlsBookListener* listener) {
  // std::remove moves the kept entries forward, so the tail from end on is as long as the number
  // removed. A listener added twice loses both entries and viewRefs_ drops by 2, but not below 0.
  const auto end = std::remove(listeners_.begin(), listeners_.end(), listener);
  viewRefs_ = std::max(0, viewRefs_ - static_cast<int32_t>(listeners_.end() - end));
  listeners_.erase(end, listeners_.end());
}

// A null entry means the whole list, not a search for null.
void xlsBook::removePending(xlsBookPendingEntry* entry) {
  if (entry == nullptr) {
    pending_.clear();
    return;
  }
  pending_.erase(std::remove(pending_.begin(), pending_.end(), entry), pending_.end());
}

void xlsBook::notifyViews(int32_t flags, int32_t code, int32_t sheet1, int32_t row1, int32_t col1, int32_t sheet2,
                          int32_t row2, int32_t col2) {
  // This stands before the notificationsEnabled test, so with bit 0x80 the sheets are asked for
  // their used ranges even while notifications are off. The ranges themselves are not passed to
  // the listeners.
  if ((flags & 0x80) != 0) {
    xlsRange used;
    for (int32_t i = 0; i < getCount(); ++i)
      if (xlsSheet* sheet = getSheet(i)) sheet->getUsedRange(&used);
  }
  // Two flag bits are repeated in the code. notifyViewsAll(-1) arrives with code 63 (0x3F) and
  // leaves with 0x3F | 0x40 | 0x80 = 255, the code that notifyViewsEverything passes outright.
  if ((flags & 0x02) != 0) code |= 0x40;
  if ((flags & 0x08) != 0) code |= 0x80;
  if (notificationsEnabled == 0) return;
  xlsListenerArgs args;
  args.a = flags, args.b = code, args.c = sheet1, args.d = row1, args.e = static_cast<int16_t>(col1);
  args.f = sheet2, args.g = row2, args.h = col2;
  // A listener may leave while it is told: the list is walked as it was.
  const std::vector<xlsBookListener*> listeners = listeners_;
  for (xlsBookListener* l : listeners) l->bookEvent7(args);
}

void xlsBook::notifyViewsCellsChanged(int32_t sheet, int32_t a, int32_t b) {
  if (notificationsEnabled == 0) return;
  xlsListenerArgs args;
  args.a = sheet, args.b = a, args.c = b;
  const std::vector<xlsBookListener*> listeners = listeners_;
  for (xlsBookListener* l : listeners) l->bookEvent4(args);
}

void xlsBook::notifyViewsNamesChanged() {
  if (notificationsEnabled == 0) return;
  const std::vector<xlsBookListener*> listeners = listeners_;
  for (xlsBookListener* l : listeners) l->bookEvent13(xlsListenerArgs());
}

// The answer runs through the listeners as a chain: each gets the previous answer in args.e and
// its return value replaces it, so the last one added decides. With no listeners, or with
// notifications off, start comes back unchanged.
int16_t xlsBook::queryViews(int16_t start) {
  int16_t answer = start;
  if (notificationsEnabled == 0) return answer;
  const std::vector<xlsBookListener*> listeners = listeners_;
  for (xlsBookListener* l : listeners) {
    xlsListenerArgs args;
    args.e = answer;
    answer = static_cast<int16_t>(l->bookEvent12(args));
  }
  return answer;
}

void xlsBook::notifyViewsAll(int32_t flags) {
  // The range covers the whole grid of the whole book: 32767 is the last index among the 32,768
  // sheets that addSheet allows.
  notifyViews(flags, 63, 0, 0, 0, 32767, xlsRowCount() - 1, xlsColumnCount() - 1);
}

void xlsBook::notifyViewsEverything() {
  notifyViews(-1, 255, 0, 0, 0, 32767, xlsRowCount() - 1, xlsColumnCount() - 1);
}

void xlsBook::setOwner(void* owner) {
  // The bookSet_ test lets the first call from the constructor through even if owner_ already
  // equals owner; without it such a book would get no set.
  if (bookSet_ != nullptr && owner == owner_) return;
  if (bookSet_ != nullptr) {
    int32_t at = bookSet_->indexOf(this);
    if (at >= 0) bookSet_->setAt(at, nullptr);
    // Deleting the set deletes its formula context as well, so a context pointer taken before a
    // change of owner must not be used after it.
    if (ownsBookSet_) delete bookSet_;
  }
  owner_ = owner;
  // A new owner means a new workbook set: the workbook leaves (and
  // deletes) the one it had and registers with one made for the owner.
  bookSet_ = new xlsBookSet(owner);
  ownsBookSet_ = true;
  bookSet_->add(this);
}

int32_t xlsBook::addName(xlsName* name) { return names_.add(name); }

// Searches from the back, so the last of several equal formats is found; registerCellFormat
// searches from the front and finds the first.
int32_t xlsBook::findCellFormat(const xlsCellFormat* format) const {
  if (format == nullptr) return -1;
  for (int32_t i = cellFormats_.getCount() - 1; i >= 0; --i) {
    const xlsObj* f = cellFormats_.getAt(i);
    if (f != nullptr && (f == format || f->compareTo(format) == 0)) return i;
  }
  return -1;
}

namespace {

// The list stores plain xlsObj pointers and may have empty slots, so the class name is checked
// before the cast. Callers treat null as "no name here".
xlsName* AsName(xlsObj* o) {
  return o != nullptr && std::strcmp(o->getClassName(), "xlsName") == 0 ? static_cast<xlsName*>(o) : nullptr;
}

// Folds one UTF-16 unit at a time with the same upper function as the walk in findName, so that
// the index and the walk agree on which names are equal.
std::u16string CaselessKey(const KrString& text) {
  std::u16string key(static_cast<size_t>(std::max(0, text.length())), u'\0');
  for (int32_t k = 0; k < text.length(); ++k) key[static_cast<size_t>(k)] = xlsTextBuffer::upper(text.at(k).unicode());
  return key;
}

}  // namespace

// Scopes are counted and may nest; the outermost one drops the index when it ends. findName builds
// the index on its first call inside a scope. Names must keep their text while a scope is open:
// the index notices a changed count or a count of -1, not a rename.
xlsBook::NameIndexScope::NameIndexScope(xlsBook* book) : book_(book) {
  if (book_ != nullptr) ++book_->nameScopes_;
}

xlsBook::NameIndexScope::~NameIndexScope() {
  if (book_ == nullptr || --book_->nameScopes_ > 0) return;
  // Names may be renamed once the scope ends: the index goes with it.
  book_->nameIndex_.clear();
  book_->nameIndexCount_ = -1;
}

// Returns the name at index, making one if the slot has none. With two names and index 5, the list
// grows to six, slots 2 to 5 are emptied and the new name goes into 5. The caller gets a pointer
// but the list holds the object.
xlsName* xlsBook::getOrCreateName(int32_t index) {
  if (index < 0) return nullptr;
  if (xlsName* name = AsName(names_.getAt(index))) return name;
  const int32_t had = names_.getCount();
  if (had <= index) {
    names_.setCount(index + 1);
    // The new slots start empty whatever the storage held beyond the count.
    for (int32_t i = had; i <= index; ++i) names_.replaceAt(i, nullptr, true);
  }
  xlsName* name = new xlsName(this);
  names_.replaceAt(index, name, false);
  // Filling an empty slot leaves the count as it was, so the count test in findName would miss the
  // change; -1 forces a rebuild.
  nameIndexCount_ = -1;
  return name;
}

// Scope is ignored: the first name with this text is returned, whichever sheet it belongs to. Use
// findName with a sheet number where scope matters.
int32_t xlsBook::findNameIndex(const KrString& text) const {
  for (int32_t i = 0; i < names_.getCount(); ++i) {
    const xlsName* n = AsName(names_.getAt(i));
    if (n != nullptr && KrString::compare(n->getName(), text) == 0) return i;
  }
  return -1;
}

xlsName* xlsBook::findName(const KrString& text) const {
  const int32_t at = findNameIndex(text);
  return at < 0 ? nullptr : AsName(names_.getAt(at));
}

// A scope is the sheet index plus one, and 0 stands for the whole workbook: sheet 2 matches scope
// 3. Names without a formula are passed over, since removeName leaves such names in the list.
int32_t xlsBook::findNameIndexInSheet(const KrString& text, int32_t sheet) const {
  for (int32_t i = 0; i < names_.getCount(); ++i) {
    const xlsName* n = AsName(names_.getAt(i));
    if (n != nullptr && n->getFormula() != nullptr && n->getScope() == sheet + 1 &&
        KrString::compare(n->getName(), text) == 0)
      return i;
  }
  return -1;
}

// Returns 1 on success, 0 for an invalid name or a formula that does not compile. A workbook-wide
// name with the same text gets the new formula in place and keeps its index; a name of the same
// text scoped to a sheet is left alone.
int32_t xlsBook::defineName(const KrString& text, const std::string& formulaText, int32_t sheet) {
  if (!xlsName::isValidNameText(text)) return 0;
  int32_t index = -1;
  for (int32_t i = 0; i < names_.getCount() && index < 0; ++i) {
    const xlsName* n = AsName(names_.getAt(i));
    if (n != nullptr && n->getScope() == 0 && KrString::compare(n->getName(), text) == 0) index = i;
  }
  // A new name belongs to made until its formula compiles, so a failure frees it and adds nothing
  // to the list. release() then hands it over to names_.
  auto made = index < 0 ? std::make_unique<xlsName>(this) : nullptr;
  xlsName* name = made != nullptr ? made.get() : AsName(names_.getAt(index));
  if (made != nullptr) made->setName(text);
  // The sheet number is used to compile the formula and not as the scope of the name; a number out
  // of range falls back to sheet 0.
  const xlsSheetCellSource source(this, sheet >= 0 && sheet < getCount() ? sheet : 0);
  if (name->compileFormula(&source, 0, 0, formulaText) != 0) return 0;
  if (made != nullptr) addName(made.release());
  nameIndexCount_ = -1;
  ++modificationCounter;
  if (bookSet_ != nullptr && bookSet_->peekFormulaContext() != nullptr)
    bookSet_->peekFormulaContext()->workbookChanged(this);
  notifyViewsAll(0);
  return 1;
}

// Takes the formula away but leaves the name object in its slot, so the other names keep their
// indexes. A second call finds no formula and does nothing.
void xlsBook::removeName(int32_t index) {
  xlsName* n = AsName(names_.getAt(index));
  if (n == nullptr || n->getFormula() == nullptr) return;
  delete n->setFormula(nullptr);
  ++modificationCounter;
  if (bookSet_ != nullptr && bookSet_->peekFormulaContext() != nullptr)
    bookSet_->peekFormulaContext()->workbookChanged(this);
  notifyViewsAll(0);
}

bool xlsBook::removeNameInSheet(const KrString& text, int32_t sheet) {
  for (int32_t i = 0; i < names_.getCount(); ++i) {
    const xlsName* n = AsName(names_.getAt(i));
    if (n == nullptr || n->getScope() != sheet + 1 || KrString::compare(n->getName(), text) != 0) continue;
    // The slot is emptied, not closed up, so later names keep their indexes. The count stays the
    // same, which is why the name index must be invalidated by hand.
    names_.replaceAt(i, nullptr, false);
    nameIndexCount_ = -1;
    ++modificationCounter;
    notifyViewsNamesChanged();
    notifyViews(4, 4, 0, 0, 0, 32767, xlsRowCount() - 1, xlsColumnCount() - 1);
    return true;
  }
  return false;
}

// Moves the print areas of the sheets at or behind index sheet by one. As scopes are one higher
// than indexes, an insertion at 2 turns scope 3 into 4 and leaves scope 2 alone. On deletion, the
// print area of the deleted sheet must already be gone: its scope 3 would become 2 and land on the
// sheet before.
void xlsBook::shiftPrintAreaNames(int32_t sheet, bool inserted) {
  const KrString printArea("Print_Area");
  for (int32_t i = 0; i < names_.getCount(); ++i) {
    xlsName* n = AsName(names_.getAt(i));
    if (n == nullptr || n->getFormula() == nullptr || n->getScope() <= sheet ||
        KrString::compare(n->getName(), printArea) != 0)
      continue;
    n->setScope(n->getScope() + (inserted ? 1 : -1));
  }
  nameIndexCount_ = -1;
  notifyViewsNamesChanged();
}

// A name scoped to the sheet wins wherever it stands in the list; otherwise the first
// workbook-wide name of that text is returned. A negative sheet looks at workbook-wide names
// alone. Text is compared caselessly here.
xlsName* xlsBook::findName(const KrString& text, int32_t sheet) const {
  xlsName* global = nullptr;
  if (nameScopes_ > 0) {
    // Built when the count differs from the one last indexed, with -1 as the forced case.
    // Positions are pushed in list order, so the first workbook-wide name found is the same one
    // the plain walk would find.
    if (nameIndexCount_ != names_.getCount()) {
      nameIndex_.clear();
      for (int32_t i = 0; i < names_.getCount(); ++i) {
        if (xlsName* n = AsName(names_.getAt(i))) nameIndex_[CaselessKey(n->getName())].push_back(i);
      }
      nameIndexCount_ = names_.getCount();
    }
    const auto it = nameIndex_.find(CaselessKey(text));
    if (it == nameIndex_.end()) return nullptr;
    // The same choice as the walk below, over the names of that text only.
    for (int32_t i : it->second) {
      xlsName* n = AsName(names_.getAt(i));
      if (n == nullptr) continue;
      if (sheet >= 0 && n->getScope() == sheet + 1) return n;
      if (n->getScope() == 0 && global == nullptr) global = n;
    }
    return global;
  }
  for (int32_t i = 0; i < names_.getCount(); ++i) {
    xlsObj* o = names_.getAt(i);
    xlsName* n = o != nullptr && std::strcmp(o->getClassName(), "xlsName") == 0 ? static_cast<xlsName*>(o) : nullptr;
    if (n == nullptr) continue;
    const KrString shown = n->getName();
    if (shown.length() != text.length()) continue;
    bool same = true;
    for (int32_t k = 0; k < text.length() && same; ++k)
      same = xlsTextBuffer::upper(shown.at(k).unicode()) == xlsTextBuffer::upper(text.at(k).unicode());
    if (!same) continue;
    if (sheet >= 0 && n->getScope() == sheet + 1) return n;
    if (n->getScope() == 0 && global == nullptr) global = n;
  }
  return global;
}

bool xlsBook::matchName(const KrString& other, bool strict) const {
  if (strict) return KrString::compare(name, other) == 0;
  if (name.length() != other.length()) return false;
  for (int32_t i = 0; i < name.length(); ++i) {
    if (xlsTextBuffer::upper(name.at(i).unicode()) != xlsTextBuffer::upper(other.at(i).unicode())) return false;
  }
  return true;
}

namespace {
// Where the file name of a path starts: after its last / or \ (0 without).
int32_t FileNameStart(const KrString& path) {
  // i is one past the character tested, so it is already the start of the name: for C:\a\b.xls the
  // last backslash is at 4 and the result is 5.
  for (int32_t i = path.length(); i > 0; --i) {
    const uint16_t c = path.at(i - 1).unicode();
    if (c == '/' || c == '\\') return i;
  }
  return 0;
}
}  // namespace

KrString xlsBook::getFileName() const {
  const int32_t start = FileNameStart(name);
  return start == 0 ? name : KrString(name.unicode() + start, static_cast<uint32_t>(name.length() - start));
}

// Full paths are compared only if keepDirectories is set and both sides have a directory. So
// C:\a\x.xls matches a bare x.xls either way, but matches D:\b\x.xls only with keepDirectories
// off.
bool xlsBook::isSameWorkbook(const KrString& path, bool keepDirectories) const {
  const int32_t own = FileNameStart(name), other = FileNameStart(path);
  if (keepDirectories && own > 0 && other > 0) return KrString::compare(name, path) == 0;
  const KrString theirs = other == 0 ? path : KrString(path.unicode() + other, static_cast<uint32_t>(path.length() - other));
  return KrString::compare(getFileName(), theirs) == 0;
}

void xlsBook::clear() {
  // Switched off first and left off by this method, so listeners are not called on a half-emptied
  // book.
  notificationsEnabled = 0;
  // Sheets go before the tables, so no sheet outlives the entries its format indexes point to.
  for (int32_t i = 0; i < getCount(); ++i) deleteAt(i);
  xlsCollection::clear();
  xlsOwningList* tables[] = {&fonts_, &cellFormats_, &numberFormats_, &validations_, &names_, &fills_, &borders_};
  for (xlsOwningList* t : tables) {
    t->deleteRange(0, t->getCount());
    t->clear();
  }
  if (palette_ != nullptr) palette_->clear();
  window.reset();
  delete dxfs_;
  // Null lets createDxfList make a fresh list when one is next needed.
  dxfs_ = nullptr;
  notifyViewsAll(-1);
}

void xlsBook::trim() {
  for (int32_t i = 0; i < getCount(); ++i)
    if (xlsSheet* sheet = getSheet(i)) sheet->trim();
  xlsOwningList* tables[] = {&names_, &fonts_, &numberFormats_, &cellFormats_};
  for (xlsOwningList* t : tables) t->trim();
  nameIndexCount_ = -1;
  xlsCollection::trim();
}

xlsSheet* xlsBook::createSheet(int32_t index) { return new xlsSheet(this, index, auxiliary_, largeGrid_); }

xlsSheet* xlsBook::addSheet(int32_t position) {
  // A workbook holds at most 32,768 sheets (the files keep sheet indexes in
  // 16 bits): one more is refused.
  constexpr int32_t kMaxSheets = 32768;
  if (getCount() >= kMaxSheets) return nullptr;
  xlsSheet* sheet = createSheet(getCount());
  // A position outside the list means append.
  if (position < 0 || position > getCount()) position = getCount();
  insertSpace(position, 1);
  // Raises the count if insertSpace at the very end has not done so, so that the slot exists
  // before it is filled.
  if (position >= getCount()) setCount(position + 1);
  setAt(position, sheet);
  // Indexes are put right before the context hears of the change. An insertion is reported to it
  // as a move from the last place: a sheet put at 1 in a book of three is told as a move from 3 to
  // 1.
  renumberSheets();
  // A sheet put before others moves them: their 3-D references follow.
  if (position < getCount() - 1 && bookSet_ != nullptr && bookSet_->peekFormulaContext() != nullptr)
    bookSet_->peekFormulaContext()->sheetMoved(this, getCount() - 1, position);
  return sheet;
}

// Returns 1 when the sheets are gone, 0 when the request is refused, with nothing changed. The
// sums are taken in 64 bits, so a huge count cannot wrap round and pass the test.
int32_t xlsBook::deleteSheets(int32_t first, int32_t count) {
  constexpr int32_t kMaxSheets = 32768;
  // A workbook keeps at least one sheet; a range past the list deletes nothing.
  if (first < 0 || count < 1 || int64_t{first} + count - 1 >= kMaxSheets || count >= getCount() ||
      int64_t{first} + count > getCount())
    return 0;
  // The deleted sheets' print areas have no sheet left to print.
  for (int32_t k = 0; k < count; ++k) removeNameInSheet(KrString("Print_Area"), first + k);
  // The print areas had to go while scopes still matched the old indexes. Renumbering comes next,
  // then the window gets the new count to correct its active tab, and only then are references
  // moved.
  removeRange(first, count);
  renumberSheets();
  window.onSheetRemoved(getCount());
  xlsFormulaContext* context = bookSet_ != nullptr ? bookSet_->peekFormulaContext() : nullptr;
  if (context != nullptr) {
    // Every name and reference follows its sheet there.
    context->sheetsDeleted(this, first, first + count - 1);
  } else {
    // Each round lowers the scopes behind by one, so the same first is right throughout. After
    // deleting two sheets from index 1, scope 4 goes to 3 and then 2, which is sheet index 1.
    for (int32_t k = 0; k < count; ++k) shiftPrintAreaNames(first, false);
  }
  renumberSheets(256);
  return 1;
}

// Works all or nothing: 1 when count sheets were added, 0 with the book put back otherwise. The
// new sheets go in at at, at + 1 and so on. A print area on old sheet 1 moves from scope 2 to 3 to
// 4 when two sheets are inserted at 1.
int32_t xlsBook::insertSheets(int32_t at, int32_t count) {
  constexpr int32_t kMaxSheets = 32768;
  if (at < 0 || at > getCount() || count < 1 || int64_t{at} + count - 1 >= kMaxSheets ||
      int64_t{getCount()} + count > kMaxSheets)
    return 0;
  for (int32_t k = 0; k < count; ++k) {
    if (addSheet(at + k) != nullptr) {
      // Without a formula engine nothing else moves the print areas behind.
      if (bookSet_ == nullptr || bookSet_->peekFormulaContext() == nullptr) shiftPrintAreaNames(at + k, true);
      continue;
    }
    // The sheets made so far go again: the workbook is as it was.
    if (k > 0) {
      // Renumbering comes before the context or the print areas are told, in the same order as in
      // deleteSheets.
      removeRange(at, k);
      renumberSheets();
      if (bookSet_ != nullptr && bookSet_->peekFormulaContext() != nullptr)
        bookSet_->peekFormulaContext()->sheetsDeleted(this, at, at + k - 1);
      else
        for (int32_t j = 0; j < k; ++j) shiftPrintAreaNames(at, false);
    }
    return 0;
  }
  renumberSheets(512);
  return 1;
}

// Reads nothing: it reports whether the sheet is already marked loaded. A bad index, an empty slot
// and an unloaded sheet all give 0 with status 32; on success status is not touched.
int32_t xlsBook::loadSheet(int32_t index, int32_t* status) const {
  const xlsSheet* sheet = index >= 0 && index < getCount() ? getSheet(index) : nullptr;
  if (sheet != nullptr && sheet->loaded != 0) return 1;
  if (status != nullptr) *status = 32;
  return 0;
}

// Differs from addSheet in calling the sheets-changed hook, and returns null once the sheet limit
// is reached.
xlsSheet* xlsBook::appendSheet() {
  xlsSheet* sheet = addSheet(getCount());
  if (sheet != nullptr) notifySheetsChanged();
  return sheet;
}

// Copies no cells; it gathers the sheets, their books and whether they coincide. Null sheets are
// accepted and give null books, so two nulls count as the same sheet and the same book.
std::unique_ptr<xlsSheetTransfer> xlsBook::prepareSheetCopy(xlsSheet* first, xlsSheet* second) const {
  auto transfer = std::make_unique<xlsSheetTransfer>();
  transfer->first = first;
  transfer->second = second;
  transfer->firstBook = first != nullptr ? first->getBook() : nullptr;
  transfer->secondBook = second != nullptr ? second->getBook() : nullptr;
  transfer->sameSheet = first == second;
  transfer->sameBook = transfer->firstBook == transfer->secondBook;
  return transfer;
}

// A negative count is taken as 0, and unlike deleteSheets this can empty the book. Growing stops
// at the first sheet addSheet refuses, so the book may end up with fewer than n.
void xlsBook::setSheetCount(int32_t n) {
  if (n < 0) n = 0;
  if (n < getCount()) {
    removeRange(n, getCount() - n);
    renumberSheets();
    return;
  }
  while (getCount() < n)
    if (addSheet(getCount()) == nullptr) return;
}

void xlsBook::deleteAllSheets() {
  for (int32_t i = 0; i < getCount(); ++i) deleteAt(i);
  setCount(0);
}

xlsSheet* xlsBook::findSheetByName(const KrString& name) const {
  for (int32_t i = 0; i < getCount(); ++i) {
    xlsSheet* sheet = getSheet(i);
    if (sheet != nullptr && KrString::compare(sheet->getName(), name) == 0) return sheet;
  }
  return nullptr;
}

// The code goes to the views with a range covering the whole book. Use the overload without an
// argument in the middle of an edit, when listeners must not be told yet.
void xlsBook::renumberSheets(int32_t code) {
  renumberSheets();
  notifyViews(4, code, 0, 0, 0, 32767, xlsRowCount() - 1, xlsColumnCount() - 1);
  ++modificationCounter;
}

void xlsBook::renumberSheets() {
  for (int32_t i = 0; i < getCount(); ++i) {
    if (getSheet(i) != nullptr) getSheet(i)->setSheetIndex(i);
  }
}

int32_t xlsBook::addFont(xlsFont* font) {
  // Font index 4 does not exist in the file formats: the fifth font goes to 5.
  if (fonts_.getCount() == 4) {
    // Six slots make room for index 5 while 4 stays null; findOrAddFont skips that empty slot.
    fonts_.setCount(6);
    fonts_.setAt(4, nullptr);
    fonts_.setAt(5, font);
    return 5;
  }
  return fonts_.add(font);
}

// Returns the index to use, or -1 for null. With deleteDuplicate, a font equal to a stored one is
// deleted, so the caller must go on with the index and not the pointer; the stored object itself
// is spared. Without it, the caller still owns an unused duplicate.
int32_t xlsBook::findOrAddFont(xlsFont* font, bool deleteDuplicate) {
  if (font == nullptr) return -1;
  for (int32_t i = 0; i < fonts_.getCount(); ++i) {
    xlsObj* f = fonts_.getAt(i);
    if (f != nullptr && f->equals(font)) {
      if (deleteDuplicate && f != font) delete font;
      return i;
    }
  }
  return addFont(font);
}

void xlsBook::setNumberFormatAt(int32_t i, xlsNumFormat* format) {
  if (i < 0) return;
  numberFormats_.ensureCount(i + 1);
  numberFormats_.replaceAt(i, format, false);
}

// The range is clamped to the list, so bounds beyond it are accepted; if first ends up after last,
// nothing happens.
void xlsBook::clearUsedFromFonts(int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, getCellFormatCount() - 1);
  for (int32_t i = first; i <= last; ++i)
    if (xlsCellFormat* f = getCellFormatAt(i)) f->usedFromFonts = 0;
}

void xlsBook::clearUsedFromFormats(int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, getCellFormatCount() - 1);
  for (int32_t i = first; i <= last; ++i)
    if (xlsCellFormat* f = getCellFormatAt(i)) f->usedFromFormats = 0;
}

// Formats are compared by the code they write out, not by the text they were parsed from.
int32_t xlsBook::findNumberFormat(const KrString& code) const {
  for (int32_t i = 0; i < numberFormats_.getCount(); ++i) {
    const xlsNumFormat* f = getNumberFormatAt(i);
    if (f == nullptr) continue;
    xlsTextBuffer text;
    f->writeCode(nullptr, &text, 0);
    if (text.equals(code)) return i;
  }
  return -1;
}

int32_t xlsBook::findOrAddNumberFormat(const KrString& code) {
  int32_t index = findNumberFormat(code);
  if (index >= 0) return index;
  // Additions start at 164, leaving the lower indexes to the built-in formats: a table of 50 gives
  // 164, a table of 200 gives 200. The upper limit is there because cell formats keep this index
  // in 16 bits.
  index = getNumberFormatCount() < 164 ? 164 : getNumberFormatCount();
  if (index > 0xFFFF) return -1;
  auto* format = new xlsNumFormat(0, index);
  // Parsed before the table grows, so a code that fails leaves neither an entry nor empty slots
  // behind.
  if (!format->parse(getNumFormatContext(), code, nullptr, 0x300)) {
    delete format;
    return -1;
  }
  ensureNumberFormatCount(index + 1);
  setNumberFormatAt(index, format);
  return index;
}

// Takes over the format: it is stored, or deleted if an equal one exists. After the call use the
// returned index, as the pointer may be gone.
int32_t xlsBook::registerCellFormat(xlsCellFormat* format) {
  if (format == nullptr) return -1;
  for (int32_t i = 0; i < cellFormats_.getCount(); ++i) {
    xlsObj* f = cellFormats_.getAt(i);
    if (f != nullptr && f->equals(format)) {
      if (f != format) delete format;
      return i;
    }
  }
  return cellFormats_.add(format);
}

// Adds without looking for an equal border, so repeated calls with the same values give new
// indexes.
int32_t xlsBook::addBorder(uint8_t s1, uint8_t s2, uint8_t s3, uint8_t s4, uint8_t diagonalStyle, uint16_t c1,
                           uint16_t c2, uint16_t c3, uint16_t c4, uint16_t diagonalColour, uint8_t diagonalKind) {
  xlsCellBorder* b = new xlsCellBorder();
  b->set(s1, s2, s3, s4, diagonalStyle, c1, c2, c3, c4, diagonalColour, diagonalKind);
  return borders_.add(b);
}

bool xlsBook::rebuildVisibleList(bool loadAll) {
  std::vector<int32_t> visible;
  for (int32_t i = 0; i < getCount(); ++i) {
    xlsSheet* sheet = getSheet(i);
    if (sheet == nullptr) continue;
    // Set before the hidden test, so hidden sheets are marked as loaded too and loadSheet then
    // answers 1 for them.
    if (loadAll) sheet->loaded = 1;
    if (sheet->hidden == 0) visible.push_back(i);
  }
  if (loadAll) allSheetsLoaded = 1;
  if (visible.size() == visible_.size()) return false;
  visible_.swap(visible);
  return true;
}

int32_t xlsBook::getDigitWidth(int32_t formatIndex) const {
  (void)formatIndex;
  return 0;
}

xlsDxfList* xlsBook::createDxfList() {
  if (dxfs_ == nullptr) dxfs_ = new xlsDxfList();
  return dxfs_;
}

xlsPalette* xlsBook::getPalette() {
  if (palette_ == nullptr) palette_ = new xlsPalette(largeGrid_);
  return palette_;
}

// Fills in what a book needs to be usable and keeps the cell formats and fonts already there, so
// it suits both an empty book and a partly filled one. Cell formats come before number formats
// because the number-format step may have to redirect them. ready stays 0 until the tables are
// complete.
void xlsBook::completeDefaults() {
  ready = 0;
  cellFormats_.ensureCount(21);
  for (int32_t i = 0; i <= 20; ++i) {
    if (cellFormats_.getAt(i) != nullptr) continue;
    xlsCellFormat* f = new xlsCellFormat();
    f->locked = 1;
    f->isStyle = 1;
    // 4095 means no parent; compactFormats skips that value when it follows parents.
    f->parent = 4095;
    f->numberUsed = i < 16 ? 1 : 0;
    f->fontUsed = i >= 16 ? 1 : 0;
    f->alignmentUsed = f->borderUsed = f->patternUsed = f->protectionUsed = 1;
    if (i == 0 || i == 15) {
      f->numberUsed = f->fontUsed = f->alignmentUsed = f->borderUsed = f->patternUsed = f->protectionUsed = 0;
      // Slot 15 is the one cell format among these 21 styles: it is based on format 0, and
      // compactFormats falls back to it for an index with no usable format.
      if (i == 15) f->isStyle = 0, f->parent = 0;
    }
    if (i == 1 || i == 2) f->fontIndex = 1;
    if (i == 3 || i == 4) f->fontIndex = 2;
    static const uint16_t kFormats[5] = {43, 41, 44, 42, 9};
    // Slots 16 to 20 take the five formats in turn: slot 18 reads kFormats[2] and gets 44.
    if (i >= 16) f->formatIndex = kFormats[i - 16];
    f->fillIndex = addFill(0, 1, 0);
    f->borderIndex = addBorder(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    cellFormats_.setAt(i, f);
  }
  // With at least six slots here, the special case in addFont for a count of 4 no longer arises.
  fonts_.ensureCount(6);
  for (int32_t i = 0; i <= 5; ++i) {
    if (fonts_.getAt(i) != nullptr) continue;
    xlsFont* font = new xlsFont();
    font->set(i == 4 ? 154 : 220, KrString::fromCodePage(65001, "Arial"), defaultFontBold, defaultFontItalic);
    fonts_.setAt(i, font);
  }
  // Built-in number formats: an empty slot takes the built-in one; a
  // different format in a built-in slot moves to the end of the list and the
  // cell formats that used it follow it.
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  int32_t builtIns = table->builtInCount();
  numberFormats_.ensureCount(builtIns);
  for (int32_t id = 0; id < builtIns; ++id) {
    xlsNumFormat* fresh = new xlsNumFormat(static_cast<uint8_t>(table->isLocalCurrencyCode(id)), id);
    fresh->groupedOverride = xlsNumberFormatTable::isGroupedNumberId(id) ? 1 : 0;
    fresh->accountingOverride = xlsNumberFormatTable::isAccountingId(id) ? 1 : 0;
    if (!fresh->parse(&numFormatContext_, table->localizedCode(id)->toString(), nullptr, 0)) {
      // A built-in code that does not parse is still kept as text, so its slot is not left empty.
      fresh->setUnparsed(table->localizedCode(id)->toString());
    }
    xlsNumFormat* existing = getNumberFormatAt(id);
    if (existing == nullptr) {
      numberFormats_.setAt(id, fresh);
      continue;
    }
    // When both are equal the stored object stays, so pointers to it remain good.
    if (existing->equals(fresh)) {
      delete fresh;
      continue;
    }
    bool used = false;
    for (int32_t i = 0; i < cellFormats_.getCount(); ++i) {
      xlsCellFormat* cf = getCellFormatAt(i);
      if (cf != nullptr && cf->formatIndex == id) used = true;
    }
    numberFormats_.setAt(id, fresh);
    if (!used) {
      delete existing;
      continue;
    }
    // For example, a differing format in slot 5 of a table of 200 moves to 200, and cell formats
    // with index 5 now say 200. Their numbers keep their look while slot 5 holds the built-in
    // format.
    int32_t moved = numberFormats_.add(existing);
    for (int32_t i = 0; i < cellFormats_.getCount(); ++i) {
      xlsCellFormat* cf = getCellFormatAt(i);
      if (cf != nullptr && cf->formatIndex == id) cf->formatIndex = static_cast<uint16_t>(moved);
    }
  }
  if (getCount() == 0) addSheet(0);
  for (int32_t i = 0; i < getCount(); ++i) {
    if (getSheet(i) != nullptr) getSheet(i)->ensureDefaultStyle();
  }
  if (validations_.getCount() == 0) validations_.add(new xlsValidation());
  ready = 1;
  finishTables(false, true);
}

namespace {
// Hands every cell-format index the sheets hold (cells, row and column
// records, the sheet defaults) to remap and stores its answer back.
template <typename F>
void remapFormatUsers(xlsBook* book, F remap) {
  // Kept across the sheets of one run. A second visit to a shared record would treat its new index
  // as an old one: after 30 became 25, the 25 might be turned into something else again.
  std::unordered_set<const xlsCellRecord*> sharedSeen;
  for (int32_t s = 0; s < book->getCount(); ++s) {
    xlsSheet* sheet = book->getSheet(s);
    if (sheet == nullptr) continue;
    for (int32_t r = 0; r < sheet->getCount(); ++r) {
      xlsRow* row = sheet->getRow(r);
      if (row == nullptr) continue;
      for (int32_t c = 0; c < row->getCount(); ++c) {
        xlsCellRecord* cell = row->cellAt(c);
        if (cell == nullptr) continue;
        // A record standing at several positions is remapped once.
        if (cell->isShared() && !sharedSeen.insert(cell).second) continue;
        cell->setFormatIndex(static_cast<uint16_t>(remap(cell->getFormatIndex())));
      }
    }
    sheet->getRowInfoList()->remapFormats(remap);
    sheet->getColumnInfoList()->remapFormats(remap);
    for (int32_t& d : sheet->defaultStyle) {
      // A negative default means no format is set and is left alone.
      if (d >= 0) d = remap(d);
    }
  }
}
}  // namespace

// Drops the cell formats nobody uses in a mark-and-sweep run, with an entry's position as its
// mark. The first 21 are kept regardless. The others count as detached until a parent link, a
// cell, a row or column record or a sheet default reaches them.
void xlsBook::compactFormats() {
  compactValidations();
  cellFormats_.placeFirst(21);
  // Returns the index unchanged because remapFormatUsers stores the answer back; marking must not
  // alter the cells.
  auto mark = [this](int32_t index) {
    xlsCellFormat* f = getCellFormatAt(index);
    if (f != nullptr && f->isDetached()) f->setPosition(0);  // marked: renumbered below
    return index;
  };
  // Parents are marked for the whole list, including formats about to be dropped, so the parent of
  // a dropped format survives this run.
  for (int32_t i = 0; i < cellFormats_.getCount(); ++i) {
    xlsCellFormat* f = getCellFormatAt(i);
    if (f != nullptr && f->parent != 4095) mark(f->parent);
  }
  remapFormatUsers(this, mark);
  // This call has to stay between marking and newIndex: mark sets position 0 alone, while newIndex
  // relies on final positions. With nothing to drop, no index needs rewriting.
  if (!cellFormats_.hasDetached(21)) {
    cellFormats_.placeAll();
    return;
  }
  // Maps an old index to the new one. If 22 is unused, users of 23 are sent to 22; an index
  // without a kept format becomes 15.
  auto newIndex = [this](int32_t old) -> int32_t {
    xlsCellFormat* f = getCellFormatAt(old);
    return (f == nullptr || f->getPosition() < 0) ? 15 : f->getPosition();
  };
  for (int32_t i = 0; i < cellFormats_.getCount(); ++i) {
    xlsCellFormat* f = getCellFormatAt(i);
    if (f != nullptr && f->parent != 4095) f->parent = static_cast<uint16_t>(newIndex(f->parent));
  }
  // Every index is rewritten before any format is deleted, since newIndex looks formats up in
  // their old slots.
  remapFormatUsers(this, newIndex);
  // Unmarked formats are deleted with the list's entries.
  for (int32_t i = 21; i < cellFormats_.getCount(); ++i) {
    xlsCellFormat* f = getCellFormatAt(i);
    if (f != nullptr && f->isDetached()) cellFormats_.deleteAt(i);
  }
  cellFormats_.compactFrom(21);
  cellFormats_.placeAll();
}

// Works like compactFormats, but no entry is kept unconditionally. It runs while unused cell
// formats are still listed, so an entry used by one of those stays for this run.
void xlsBook::compactValidations() {
  // Entries no cell format refers to are dropped; the formats follow the
  // entries' new positions.
  validations_.placeFirst(0);
  for (int32_t i = 0; i < cellFormats_.getCount(); ++i) {
    xlsCellFormat* f = getCellFormatAt(i);
    xlsCellValue* v = f == nullptr ? nullptr : static_cast<xlsCellValue*>(validations_.getAt(f->validationIndex));
    if (v != nullptr && v->isDetached()) v->setPosition(0);
  }
  if (!validations_.hasDetached(0)) {
    validations_.placeAll();
    return;
  }
  for (int32_t i = 0; i < cellFormats_.getCount(); ++i) {
    xlsCellFormat* f = getCellFormatAt(i);
    xlsCellValue* v = f == nullptr ? nullptr : static_cast<xlsCellValue*>(validations_.getAt(f->validationIndex));
    // Done before the deletion below, because the entry is found through the old index.
    if (v != nullptr) f->validationIndex = v->getPosition();
  }
  for (int32_t i = 0; i < validations_.getCount(); ++i) {
    xlsCellValue* v = static_cast<xlsCellValue*>(validations_.getAt(i));
    if (v != nullptr && v->isDetached()) validations_.deleteAt(i);
  }
  validations_.compactFrom(0);
  validations_.placeAll();
}

// The second parameter is ignored; completeDefaults passes false for the first and so skips
// compaction.
void xlsBook::finishTables(bool compact, bool) {
  if (compact) compactFormats();
}

void xlsBook::resetSettings() {
  ready = 0;
  maxChange = 0.001;
  calcFlags[0] = 0, calcFlags[1] = 1, calcFlags[2] = 1;
  iterationCount = 0, iterationEnabled = 0, automaticCalculation = 0, precisionAsDisplayed = 0;
  recalcBeforeSave = 1;
  // Dates count from 1900 again (a clipboard workbook is reset and reused).
  date1904 = 0;
  recalcRequested_ = false;
  if (palette_ != nullptr) palette_->reset();
  window.reset();
  // After clear() this makes sheet 0; called on a book that has sheets, it would append one more.
  addSheet(getCount());
}

// The book must be emptied before resetSettings adds its first sheet. Without defaults the format
// tables stay empty and ready stays 0, and filling them is left to the caller.
void xlsBook::reset(bool withDefaults) {
  clear();
  resetSettings();
  if (withDefaults) completeDefaults();
  notifyViewsEverything();
}

// Does nothing if no formula context has been made yet. With onlyWhenAutomatic, a book set to
// manual calculation is skipped.
void xlsBook::recalculate(bool onlyWhenAutomatic) {
  if (onlyWhenAutomatic && automaticCalculation == 0) return;
  if (bookSet_ != nullptr && bookSet_->peekFormulaContext() != nullptr) bookSet_->peekFormulaContext()->recalculate(this);
}

void xlsBook::notifyChange(bool onlyWhenAutomatic) {
  if (onlyWhenAutomatic && automaticCalculation == 0) return;
  notifyNamesChanged();
}

void xlsBook::notifyNamesChanged() {
  if (!auxiliary_ && bookSet_ != nullptr && bookSet_->peekFormulaContext() != nullptr)
    bookSet_->peekFormulaContext()->workbookChanged(this);
}

void xlsBook::setAutomaticCalculation(uint8_t on) {
  automaticCalculation = on;
  ++modificationCounter;
  // The test inside reads the value just stored: switching on recalculates at once, switching off
  // only records the setting.
  recalculate(true);
}

// Returns -1 on failure, the version given by the workbook globals for a compound file, or 3 for
// text. Status -4 stands for a file that cannot be opened or is not recognised, -2 for an old
// worksheet file outside a compound file. A null status is replaced by a local one, so the code
// below can write to it freely.
int32_t xlsBook::load(const KrString& path, int32_t* status) {
  int32_t dummy = 0;
  if (status == nullptr) status = &dummy;
  *status = 0;
  FileStream file;
  if (!file.open(path, 0)) {
    *status = -4;
    return -1;
  }
  loading = 1;
  int32_t result = -1;
  uint8_t head[10] = {0};
  // Five bytes are the least the signature test works with; a shorter file is refused with -4,
  // even if it is text.
  int32_t got = file.read(head, 5);
  if (got < 5) {
    *status = -4;
  } else if (XlsOleFile::hasSignature(head, 5)) {
    // A compound file: its workbook stream is read whole, every sheet at once.
    file.close();
    // The order of source, cfb and stream matters: they are destroyed in reverse, so the stream
    // goes before the file it came from, and that before its source.
    XlsFileSource source;
    std::unique_ptr<XlsCfbFile> cfb;
    if (source.open(path)) cfb.reset(new XlsCfbFile(&source));
    std::unique_ptr<XlsCfbStream> stream;
    bool biff8 = true;
    if (cfb != nullptr && cfb->isValid()) {
      // The stream name gives a first guess at the version, which the BOF below can overrule.
      stream.reset(cfb->openStream("Workbook"));
      if (stream == nullptr) {
        stream.reset(cfb->openStream("Book"));
        biff8 = false;
      }
    }
    if (stream == nullptr) {
      *status = -4;
    } else {
      // The stream must open with the BOF of a workbook's globals: a short
      // BOF is read as BIFF8; a full one gives version 0x0600 (BIFF8) or
      // 0x0500 (BIFF5) and the globals' type 5. A BIFF8 globals BOF in a
      // stream named "Book" is read as BIFF8, as its version says.
      uint8_t bof[8] = {0};
      const int32_t n = stream->read(bof, 8);
      // The length is stored low byte first. The bytes 09 08 10 00 00 06 05 00 give length 16,
      // version 0x0600 and type 5, and so are accepted as BIFF8.
      const int32_t length = bof[2] | (bof[3] << 8);
      bool accepted = n >= 5 && bof[0] == 0x09 && bof[1] == 0x08 && bof[4] == 0;
      if (accepted && length == 4) {
        biff8 = true;
      } else if (accepted && (length == 16 || length == 8) && n >= 8 && (bof[5] == 0x06 || bof[5] == 0x05) &&
                 bof[6] == 0x05 && bof[7] == 0x00) {
        biff8 = bof[5] == 0x06;
      } else {
        accepted = false;
      }
      // The reader must meet the BOF itself, so the stream goes back to its start.
      stream->seek(0);
      if (!accepted) {
        *status = -4;
        file.close();
        // This way out skips the end of the method, so the loading mark has to be taken back here.
        loading = 0;
        return -1;
      }
      // Emptied only after the stream has been accepted: a file refused before this point leaves
      // the book as it was.
      clear();
      XlsImport reader(this, stream.get(), biff8);
      // Must come before the loop: the book has just been emptied, so the sheets to read are the
      // ones the globals bring.
      const int16_t version = reader.readWorkbookGlobals(status);
      if (version > 0) {
        for (int32_t i = 0; i < getCount(); ++i) {
          int32_t sheetStatus = 0;
          // The status of a sheet is kept apart from that of the load, so a sheet that fails does
          // not stop the others or change the result.
          reader.readSheet(i, &sheetStatus);
        }
        result = version;
      } else if (*status == 0) {
        *status = -4;
      }
    }
  } else {
    // Brings head up to ten bytes; a shorter file leaves got between 5 and 9, which the tests
    // below allow for.
    got += file.read(head + 5, 5);
    bool oldBof = got >= 5 && ((head[0] == 0x09 && head[1] == 0x00 && head[2] == 0x04 && head[3] == 0x00) ||
                               (head[0] == 0x09 && head[1] == 0x02 && head[2] == 0x06 && head[3] == 0x00) ||
                               (head[0] == 0x09 && head[1] == 0x04 && head[2] == 0x06 && head[3] == 0x00));
    // The byte at 6 is the low byte of the BOF type, 0x10 for a worksheet; a file too short to
    // have it is taken for one. An old BOF of another type falls through to the text test, where
    // its zero byte refuses it.
    bool worksheet = oldBof && (got < 7 || head[6] == 0x10);
    // A BIFF5/8 BOF outside a compound file has no workbook stream to read.
    bool biff58 = got >= 5 && head[0] == 0x09 && head[1] == 0x08 && (head[2] == 0x04 || head[2] == 0x08 || head[2] == 0x10) &&
                  head[3] == 0x00;
    if (worksheet) {
      *status = -2;
    } else if (biff58) {
      *status = -4;
    } else {
      bool text = true;
      for (int32_t i = 0; i + 1 < got; ++i) {
        uint8_t b = head[i];
        // Tab, line feed, carriage return and values from 32 up pass as text. UTF-16 text starting
        // FF FE 41 00 is refused because of its zero byte.
        if (!(b == 9 || b == 10 || b == 13 || b >= 32)) text = false;
      }
      if (!text) {
        *status = -4;
      } else {
        // Run only once the bytes have passed as text, so a refused file leaves the book alone. It
        // also makes the sheet 0 that the text goes into.
        reset(true);
        file.close();
        // The text is read again from its first byte, one character at a time.
        XlsFileSource source;
        if (source.open(path) && getSheet(0) != nullptr) {
          XlsCharSource chars(&source);
          chars.rewind();
          getSheet(0)->importDelimitedText(&chars);
        }
        result = 3;
      }
    }
  }
  file.close();
  loading = 0;
  return result;
}
