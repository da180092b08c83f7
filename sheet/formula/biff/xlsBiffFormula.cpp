/*
 * Fills and searches the link tables that formulas refer to. addSupBook and addBiff5ExternSheet
 * make a book current in currentBook_, and the external names and cached values that follow go to
 * that book, so calls must keep the order of the records. addExternSheet needs its book listed
 * first, because it translates sheet numbers through that book's sheetMap. ownSheetRemoved
 * renumbers the stored entries and logs the index, which sheetRangeBiff5 replays on sheet numbers
 * taken straight from a token.
 */
#include "sheet/formula/biff/xlsBiffFormula.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/import/XlsRecordReader.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsName.h"
#include "sheet/ranges/xlsRange.h"

namespace {
// The most XTI entries a BIFF8 EXTERNSHEET record can hold.
constexpr int32_t kMaxXti = 0xFFFF;

// Folds only ASCII letters: "Sheet1" equals "SHEET1", while all other bytes of a name must match
// exactly.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Reads exactly n bytes of record data; false when the record is shorter.
bool readExact(XlsRecordReader* reader, uint8_t* buffer, int32_t n) {
  return n <= 0 || reader->read(buffer, n) == n;
}
}  // namespace

xlsBiffFormula::xlsBiffFormula(xlsFormulaManager* manager, xlsBook* owner, int32_t m)
    : manager_(manager), owner_(owner) {
  // The BIFF layouts keep the grid of their format; the wide one the engine's.
  setMode(m, m == 3 ? xlsIsLargeGrid() : false);
  xlsToken na;
  na.code = kPtgErr;
  na.number = 7;
  fallback_.tokens.push_back(na);
  fallback_.peakDepth = 1;
  if (manager_ != nullptr) {
    // The list is held weakly, so the codec does not keep it alive, and the destructor skips its
    // removal when the list has gone first.
    codecs_ = manager_->codecList();
    if (std::shared_ptr<xlsFormulaManager::CodecList> list = codecs_.lock()) list->push_back(this);
  }
}

xlsBiffFormula::~xlsBiffFormula() {
  if (std::shared_ptr<xlsFormulaManager::CodecList> list = codecs_.lock())
    list->erase(std::remove(list->begin(), list->end(), this), list->end());
}

// ---------------------------------------------------------------------------
// Link tables.

int32_t xlsBiffFormula::findSelfBook() {
  // A new self entry has an empty sheetMap, which addExternSheet takes as sheet numbers that need
  // no translation. The append can move the table, so references into supBooks_ do not survive
  // this call.
  for (size_t i = 0; i < supBooks_.size(); ++i) {
    if (supBooks_[i].self) return static_cast<int32_t>(i);
  }
  xlsBiffSupBook sb;
  sb.self = true;
  sb.book = owner_;
  sb.entry = static_cast<int32_t>(supBooks_.size());
  supBooks_.push_back(sb);
  return sb.entry;
}

void xlsBiffFormula::addSupBook(bool selfFlag, int32_t noBookFlag, const std::string& name,
                                const std::vector<std::string>& sheetNames) {
  xlsBiffSupBook sb;
  sb.self = selfFlag && noBookFlag == 0;
  sb.kind = noBookFlag;
  sb.name = name;
  if (noBookFlag == 0) {
    if (sb.self) {
      sb.book = owner_;
    } else if (owner_ != nullptr && owner_->getBookSet() != nullptr) {
      sb.book = owner_->getBookSet()->findBook(utf8ToKrString(name.data(), name.size()));
    }
  }
  sb.sheetNames = sheetNames;
  const int32_t at = static_cast<int32_t>(supBooks_.size());
  sb.entry = at;
  for (size_t i = 0; i < supBooks_.size(); ++i) {
    const xlsBiffSupBook& known = supBooks_[i];
    // Only a book whose entry is its own index is a candidate, so entry leads straight to the
    // first of equal books. Names do not count between self entries. After books A and B, a book
    // named a gets entry 0.
    if (known.entry != static_cast<int32_t>(i) || known.self != sb.self || known.kind != sb.kind ||
        (!sb.self && !sameText(known.name, sb.name)))
      continue;
    sb.entry = static_cast<int32_t>(i);
    break;
  }
  // Sheets numbered as the first entry of the same book numbers them.
  const std::vector<std::string>& names = supBooks_.empty() || sb.entry == at
                                              ? sb.sheetNames
                                              : supBooks_[static_cast<size_t>(sb.entry)].sheetNames;
  // A sheet the first entry does not list stays at -1. If that entry lists Jan, Feb and this one
  // Feb, Mar, the map becomes 1, -1.
  sb.sheetMap.assign(sb.sheetNames.size(), -1);
  for (size_t s = 0; s < sb.sheetNames.size(); ++s) {
    if (sb.entry == at) {
      sb.sheetMap[s] = static_cast<int32_t>(s);
      continue;
    }
    for (size_t k = names.size(); k-- > 0;) {
      if (sameText(names[k], sb.sheetNames[s])) {
        sb.sheetMap[s] = static_cast<int32_t>(k);
        break;
      }
    }
  }
  // Another workbook by name: the manager keeps its link, with this
  // workbook among its users.
  if (manager_ != nullptr && !sb.self && sb.kind == 0 && !sb.name.empty()) {
    // A book listed again shares the first entry's link.
    sb.link = sb.entry != at && supBooks_[static_cast<size_t>(sb.entry)].link != nullptr
                  ? supBooks_[static_cast<size_t>(sb.entry)].link
                  : manager_->findOrCreateLink(nullptr, 0, sb.name, owner_);
    for (const std::string& sheet : sb.sheetNames) sb.link->findOrAddSheet(sheet);
  }
  supBooks_.push_back(std::move(sb));
  // This is the book's own index, not its entry: names and cached values that follow stay with the
  // record they came after, even for a repeated book.
  currentBook_ = at;
}

void xlsBiffFormula::addExternSheet(int32_t index, int32_t bookIndex, int32_t firstSheet,
                                    int32_t lastSheet) {
  if (index < 0 || index >= kMaxXti) return;
  // The slot is made before the book is checked, so an entry with a bad book still holds its
  // index, as a blank with book -1.
  if (externSheets_.size() <= static_cast<size_t>(index))
    externSheets_.resize(static_cast<size_t>(index) + 1);
  if (bookIndex < 0 || static_cast<size_t>(bookIndex) >= supBooks_.size()) return;
  const xlsBiffSupBook& sb = supBooks_[static_cast<size_t>(bookIndex)];
  auto mapped = [&sb](int32_t s) {
    // Negative numbers are markers and pass unchanged, as do all numbers when the book has no map.
    // A sheet beyond the map becomes -1. With the map 1, -1, the span 0..0 is stored as 1..1.
    if (s < 0 || sb.sheetMap.empty()) return s;
    return static_cast<size_t>(s) < sb.sheetMap.size() ? sb.sheetMap[static_cast<size_t>(s)] : -1;
  };
  xlsBiffXti& x = externSheets_[static_cast<size_t>(index)];
  x.book = bookIndex;
  x.first = static_cast<int16_t>(mapped(firstSheet));
  x.last = static_cast<int16_t>(mapped(lastSheet));
  // The span through the link, its sheets numbered by the link's names.
  if (sb.link != nullptr && firstSheet >= 0 && lastSheet >= 0 &&
      static_cast<size_t>(std::max(firstSheet, lastSheet)) < sb.sheetNames.size()) {
    const int32_t a = sb.link->indexOfSheet(sb.sheetNames[static_cast<size_t>(firstSheet)]);
    const int32_t b = sb.link->indexOfSheet(sb.sheetNames[static_cast<size_t>(lastSheet)]);
    if (a >= 0 && b >= 0)
      manager_->findOrCreateSheetSpan(sb.link, static_cast<int16_t>(std::min(a, b)),
                                      static_cast<int16_t>(std::max(a, b)));
  }
}

void xlsBiffFormula::addBiff5ExternSheet(int32_t id, int32_t sheet,
                                         const xlsBiff5ExternSheet& entry) {
  // A different id starts a new set of entries, which sheetRangeBiff5 counts from 1 again; the
  // books gathered so far stay.
  if (id != lastBiff5Id_) biff5ExternSheets_.clear();
  lastBiff5Id_ = id;
  xlsBiff5ExternSheet e = entry;
  if (sheet < 0) sheet = -2;
  // Kinds 2 and 4, and other entries without a file name unless of kind 0x3A, mean this workbook.
  // Kind 0x3A shares one add-in book, created on first need.
  if (e.kind == 2 || e.kind == 4 || (e.kind != 0x3A && e.fileName.empty())) {
    e.book = findSelfBook();
    e.sheet = sheet;
  } else if (e.kind == 0x3A) {
    int32_t addIn = -1;
    for (size_t i = 0; i < supBooks_.size(); ++i) {
      if (supBooks_[i].kind == 1 && supBooks_[i].entry == static_cast<int32_t>(i))
        addIn = static_cast<int32_t>(i);
    }
    if (addIn < 0) {
      addSupBook(false, 1, std::string(), std::vector<std::string>());
      addIn = static_cast<int32_t>(supBooks_.size()) - 1;
    }
    e.book = addIn;
    e.sheet = sheet;
  } else {
    int32_t book = -1;
    for (size_t i = 0; i < supBooks_.size(); ++i) {
      if (!supBooks_[i].self && supBooks_[i].kind == 0 && sameText(supBooks_[i].name, e.fileName))
        book = static_cast<int32_t>(i);
    }
    if (book < 0) {
      addSupBook(false, 0, e.fileName, std::vector<std::string>());
      book = static_cast<int32_t>(supBooks_.size()) - 1;
    }
    std::vector<std::string>& names = supBooks_[static_cast<size_t>(book)].sheetNames;
    // The sheet comes by name, so the book's list grows as new names turn up: with only Jan
    // listed, an entry for Feb appends it and gets sheet 1. An empty name without a match keeps
    // -1.
    e.sheet = -1;
    for (size_t k = names.size(); k-- > 0;) {
      if (sameText(names[k], e.sheetName)) e.sheet = static_cast<int32_t>(k);
      if (e.sheet >= 0) break;
    }
    if (e.sheet < 0 && !e.sheetName.empty()) {
      names.push_back(e.sheetName);
      supBooks_[static_cast<size_t>(book)].sheetMap.push_back(static_cast<int32_t>(names.size()) -
                                                              1);
      e.sheet = static_cast<int32_t>(names.size()) - 1;
    }
    e.book = book;
  }
  // addSupBook sets this too, but it runs only for a new book; an entry for a known book must
  // become current as well.
  currentBook_ = e.book;
  biff5ExternSheets_.push_back(std::move(e));
  currentBiff5Sheet_ = static_cast<int32_t>(biff5ExternSheets_.size()) - 1;
}

void xlsBiffFormula::addExternName(const std::string& name, int32_t nameFlags,
                                   const xlsFormula* formula) {
  if (currentBook_ < 0 || static_cast<size_t>(currentBook_) >= supBooks_.size()) return;
  xlsBiffSupBook& sb = supBooks_[static_cast<size_t>(currentBook_)];
  xlsBiffSupBook::ExternName n;
  n.flags = nameFlags;
  n.name = name;
  n.formula = formula;
  sb.names.push_back(std::move(n));
  // Several entries may share one book, so in mode 1 each also notes which of the book's names
  // came after it. Two entries of a new book with one name each get nameIndices 0 and 1.
  if (mode == 1 && currentBiff5Sheet_ >= 0 &&
      static_cast<size_t>(currentBiff5Sheet_) < biff5ExternSheets_.size())
    biff5ExternSheets_[static_cast<size_t>(currentBiff5Sheet_)].nameIndices.push_back(
        static_cast<int16_t>(sb.names.size() - 1));
}

namespace {
// The span lo..hi of sheets once sheet `removed` has gone; false when it
// held that sheet alone. Negative numbers are markers, not sheets.
bool SpanWithout(int32_t removed, int32_t* lo, int32_t* hi) {
  if (*lo < 0 || *hi < 0) return true;
  if (*lo > *hi) std::swap(*lo, *hi);
  // The lower end moves only for a sheet before it, the upper end also for the sheet it stands on.
  // Removing 3 turns 2..4 into 2..3; removing 3 from 3..3 leaves the upper end below the lower, an
  // empty span.
  if (*lo > removed) --*lo;
  if (*hi >= removed) --*hi;
  if (*hi >= *lo) return true;
  *lo = *hi = -1;
  return false;
}
}  // namespace

void xlsBiffFormula::ownSheetRemoved(int32_t index) {
  if (index < 0) return;
  // Logged besides the updates below, because a BIFF5 token can carry sheet numbers itself, still
  // in the file's numbering. After sheets 4 and then 1 go, a token's sheet 5 becomes 4, then 3.
  removedOwnSheets_.push_back(index);
  auto own = [this](int32_t book) {
    return book >= 0 && static_cast<size_t>(book) < supBooks_.size() && supBooks_[static_cast<size_t>(book)].self;
  };
  for (xlsBiffXti& x : externSheets_) {
    if (!own(x.book)) continue;
    int32_t lo = x.first, hi = x.last;
    SpanWithout(index, &lo, &hi);
    x.first = static_cast<int16_t>(lo);
    x.last = static_cast<int16_t>(hi);
  }
  for (xlsBiff5ExternSheet& e : biff5ExternSheets_) {
    if (!own(e.book) || e.sheet < 0) continue;
    if (e.sheet == index)
      e.sheet = -2;
    else if (e.sheet > index)
      --e.sheet;
  }
}

bool xlsBiffFormula::sheetRangeBiff5(int32_t ixals, int32_t first, int32_t last, int32_t* book,
                                     int32_t* sheet1, int32_t* sheet2) {
  if (ixals < 0) {
    // The token numbers the sheets as the file did.
    *book = findSelfBook();
    *sheet1 = std::min(first, last);
    *sheet2 = std::max(first, last);
    for (int32_t removed : removedOwnSheets_) {
      // A vanished span is -1, -1, which further removals would not change; the call still answers
      // true.
      if (!SpanWithout(removed, sheet1, sheet2)) break;
    }
    return true;
  }
  const size_t n = biff5ExternSheets_.size();
  // Here ixals and last are 1-based indexes into the entries, so 0 is refused. If entry 1 is on
  // sheet 4 and entry 3 on sheet 2, ixals 1 with last 3 gives the span 2..4.
  if (ixals < 1 || static_cast<size_t>(ixals) > n || last < 1 || static_cast<size_t>(last) > n)
    return false;
  const xlsBiff5ExternSheet& e = biff5ExternSheets_[static_cast<size_t>(ixals - 1)];
  const int32_t other = biff5ExternSheets_[static_cast<size_t>(last - 1)].sheet;
  *book = e.book;
  *sheet1 = std::min(e.sheet, other);
  *sheet2 = std::max(e.sheet, other);
  return true;
}

void xlsBiffFormula::setCachedSheet(int32_t count, int32_t sheet) {
  if (currentBook_ < 0 || static_cast<size_t>(currentBook_) >= supBooks_.size()) return;
  xlsBiffSupBook& sb = supBooks_[static_cast<size_t>(currentBook_)];
  sb.cachedSheet = sheet;
  // The manager's link keeps the values, under its own number of the sheet
  // (a link shared with other files may list its sheets in another order).
  if (sb.link != nullptr && sheet >= 0 && static_cast<size_t>(sheet) < sb.sheetNames.size()) {
    const int32_t at = sb.link->indexOfSheet(sb.sheetNames[static_cast<size_t>(sheet)]);
    if (at >= 0) sb.link->beginCachedSheet(count, at);
  }
}

// CRN: last and first column, row, then one value per column; a record
// shorter than its count gives the values it holds.
void xlsBiffFormula::readCachedValues(XlsRecordReader* reader) {
  uint8_t head[4];
  if (reader == nullptr || !readExact(reader, head, 4)) return;
  const int32_t lastCol = head[0], firstCol = head[1], row = head[2] | (head[3] << 8);
  const int32_t n = lastCol - firstCol + 1;
  if (n < 1) return;
  xlsBiffSupBook::CachedRow cached;
  cached.row = row;
  cached.firstCol = firstCol;
  cached.lastCol = lastCol;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t b[9];
    if (!readExact(reader, b, 1)) break;
    xlsOperand v;
    if (b[0] == 2) {
      uint8_t len[3];
      if (!readExact(reader, len, 3)) break;
      const int32_t count = len[0] | (len[1] << 8);
      const bool wide = (len[2] & 1) != 0;
      std::vector<uint8_t> chars(static_cast<size_t>(count) * (wide ? 2 : 1));
      if (!readExact(reader, chars.data(), static_cast<int32_t>(chars.size()))) break;
      std::vector<uint16_t> units(static_cast<size_t>(count));
      for (size_t k = 0; k < units.size(); ++k)
        units[k] = wide ? static_cast<uint16_t>(chars[2 * k] | (chars[2 * k + 1] << 8)) : chars[k];
      std::string text;
      appendUtf8(text, units.data(), count);
      v.setText(std::move(text));
    } else {
      // A value other than text fills eight bytes, even a boolean that uses just the first, so the
      // next value starts at the right place.
      if (!readExact(reader, b + 1, 8)) break;
      if (b[0] == 4) {
        v.setBool(b[1] != 0);
      } else if (b[0] == 1) {
        uint64_t bits = 0;
        // b[1] is the lowest byte; going down from b[8] builds the same bits whatever the byte
        // order of the machine.
        for (int32_t k = 8; k >= 1; --k) bits = (bits << 8) | b[k];
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        v.setNumber(d);
      } else {
        v.setError(fromBiffError(b[1]));
      }
    }
    cached.values.push_back(std::move(v));
  }
  if (currentBook_ < 0 || static_cast<size_t>(currentBook_) >= supBooks_.size()) return;
  xlsBiffSupBook& sb = supBooks_[static_cast<size_t>(currentBook_)];
  cached.sheet = sb.cachedSheet;
  // The link gets the row only if setCachedSheet could choose this sheet in it. This must come
  // before the push_back, which moves the values out of cached.
  if (sb.link != nullptr && sb.cachedSheet >= 0 &&
      static_cast<size_t>(sb.cachedSheet) < sb.sheetNames.size() &&
      sb.link->indexOfSheet(sb.sheetNames[static_cast<size_t>(sb.cachedSheet)]) >= 0)
    sb.link->addCachedRow(lastCol, firstCol, row, cached.values);
  sb.cached.push_back(std::move(cached));
}

// The engine's block of name formulas: a count, then per name the token
// size, the byte size and the bytes, decoded relative to A1.
void xlsBiffFormula::readNameFormulas(XlsRecordReader* reader) {
  uint8_t head[4];
  if (reader == nullptr || !readExact(reader, head, 4)) return;
  const int32_t count =
      static_cast<int32_t>(static_cast<uint32_t>(head[0]) | (head[1] << 8) | (head[2] << 16) |
                           (static_cast<uint32_t>(head[3]) << 24));
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t sizes[4];
    if (!readExact(reader, sizes, 4)) break;
    const int32_t cce = sizes[0] | (sizes[1] << 8), cb = sizes[2] | (sizes[3] << 8);
    bytes.assign(static_cast<size_t>(cb), 0);
    if (!readExact(reader, bytes.data(), cb)) break;
    // The token size is capped at the bytes present. The result is stored even when decode gives
    // null, so getNameFormula's index stays the position in the block.
    nameFormulas_.push_back(decode(bytes, 0, std::min(cce, cb), 0, 0, 0));
  }
}

const xlsFormula* xlsBiffFormula::getNameFormula(int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= nameFormulas_.size()) return nullptr;
  return nameFormulas_[static_cast<size_t>(i)];
}

int32_t xlsBiffFormula::findOrAddXti(int32_t book, int32_t first, int32_t last) {
  for (size_t i = 0; i < externSheets_.size(); ++i) {
    const xlsBiffXti& x = externSheets_[i];
    // Books are compared by entry: with books 0 and 2 equal, a request for book 2 can reuse an XTI
    // of book 0. So first and last must be in the entry's numbering, as addExternSheet stores
    // them. The book index itself is not checked.
    if (x.book >= 0 &&
        supBooks_[static_cast<size_t>(x.book)].entry ==
            supBooks_[static_cast<size_t>(book)].entry &&
        x.first == first && x.last == last)
      return static_cast<int32_t>(i);
  }
  // The table stops at 65535 entries, so the highest index is 65534, as in addExternSheet; when it
  // is full the caller gets -1.
  if (externSheets_.size() >= static_cast<size_t>(kMaxXti)) return -1;
  xlsBiffXti x;
  x.book = book;
  x.first = static_cast<int16_t>(first);
  x.last = static_cast<int16_t>(last);
  externSheets_.push_back(x);
  return static_cast<int32_t>(externSheets_.size()) - 1;
}
