/*
 * Carries one edit to each selected sheet of a book, or to the active sheet alone when none is
 * selected, and decides what a drag of the fill handle writes. Edits pass through forEach, which
 * resets a cursor held in the object, steps it with next and stops at the first sheet that does
 * not answer 1. Edits that could be refused first run a checking walk, so that a refusal comes
 * before a sheet has changed. The fill handle classifies its source on the active sheet with the
 * help of the book's series lists, then hands the new cells to a paste, a list fill, a trend or a
 * series. As the cursor is shared state, an operation run by forEach must not start another walk
 * on the same object.
 */
#include "sheet/book/xlsSelectedSheets.h"

#include <algorithm>

#include "sheet/import/xlsAutoFillLists.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/values/xlsNumberFormatTable.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/values/xlsTextBuffer.h"

// ---- Series lists ----

namespace {

// Number format kinds that make classifyFillSource treat a numeric cell as a date; a time counts
// as a date too.
constexpr int32_t kCategoryDate = 4;
constexpr int32_t kCategoryTime = 5;

// The text is split at semicolons, so an item that itself held one would become two items.
void AddList(xlsSeriesLists* lists, const xlsTextBuffer& text) {
  auto* fields = new xlsTextFields(';');
  fields->setText(text.toString());
  lists->add(fields);
}

// A missing name appends nothing, but the caller has already written the separator, so the items
// after it keep their positions.
void AppendAscii(xlsTextBuffer* b, const char* s) {
  if (s != nullptr) b->appendAscii(s);
}

}  // namespace

// Fills the lists in a fixed order that matters to find, which answers the first match: a text
// found in two lists belongs to the earlier one. Without a format table only the empty element 0
// exists and find matches nothing.
xlsSeriesLists::xlsSeriesLists() {
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  add(new xlsTextFields(';'));  // element 0 stays empty
  if (table == nullptr) return;
  xlsTextBuffer b;
  // Builds one list of n items in the shared buffer. The separator goes before each item but the
  // first, so three items give "a;b;c" with no empty item at the end.
  auto list = [&](int32_t n, const std::function<void(int32_t)>& item) {
    b.clear();
    for (int32_t i = 0; i < n; ++i) {
      if (i > 0) b.appendUnit(';');
      item(i);
    }
    AddList(this, b);
  };
  list(7, [&](int32_t i) { AppendAscii(&b, table->shortWeekdayName(i)); });
  list(7, [&](int32_t i) { AppendAscii(&b, table->fullWeekdayName(i)); });
  // The month name calls count from 1 while the loop counts from 0, hence i + 1; the weekday calls
  // above take the index as it is.
  list(12, [&](int32_t i) { AppendAscii(&b, table->shortMonthName(i + 1)); });
  list(12, [&](int32_t i) { AppendAscii(&b, table->fullMonthName(i + 1)); });
  list(7, [&](int32_t i) { b.appendUnit(table->charTable(1, i)); });
  list(7, [&](int32_t i) {
    b.appendUnit(table->charTable(1, i));
    b.appendUnit(0xC694);
    b.appendUnit(0xC77C);
  });
  list(12, [&](int32_t i) { b.appendUnit(table->charTable(2, i)); });
  list(10, [&](int32_t i) { b.appendUnit(table->charTable(3, i)); });
  list(7, [&](int32_t i) { b.appendUnit(table->charTable(4, i)); });
  // The first ten items have an entry each in table 5. The last two are both built from entry 10
  // and differ only in the unit appended after it.
  list(12, [&](int32_t i) {
    if (i < 10) {
      b.appendUnit(table->charTable(5, i));
    } else {
      b.appendUnit(table->charTable(5, 10));
      b.appendUnit(i == 10 ? 0xC77C : 0xC774);
    }
    b.appendUnit(0xC6D4);
  });
  // Writes a month number digit by digit from table 6, indexed by the digit. Month 7 gives entry 7
  // alone; month 10 gives entries 1 and 0; month 12 gives entries 1 and 2.
  auto month = [&](int32_t i) {
    const int32_t m = i + 1;
    if (m >= 10) b.appendUnit(table->charTable(6, m / 10));
    b.appendUnit(table->charTable(6, m % 10));
  };
  list(12, [&](int32_t i) {
    month(i);
    b.appendUnit(0xC6D4);
  });
  list(12, [&](int32_t i) {
    month(i);
    b.appendUnit(0x6708);
  });
  list(4, [&](int32_t i) {
    b.appendUnit(table->charTable(6, i + 1));
    b.appendUnit(0xC0AC);
    b.appendUnit(0xBD84);
    b.appendUnit(0xAE30);
  });
  list(4, [&](int32_t i) {
    b.appendUnit(table->charTable(6, i + 1));
    b.appendUnit(0x56DB);
    b.appendUnit(0x5206);
    b.appendUnit(0x671F);
  });
}

xlsSeriesLists::~xlsSeriesLists() {
  for (int32_t i = 0; i < getCount(); ++i) deleteAt(i);
}

// Answers the first list, and the first item in it, that equals the text. The search starts at 1
// because element 0 is the empty placeholder. Either output may be null, and both are left
// untouched when nothing matches or the text is empty.
bool xlsSeriesLists::find(const xlsTextBuffer* text, int32_t* list, int32_t* item) const {
  if (text == nullptr || text->getLength() == 0) return false;
  for (int32_t l = 1; l < getCount(); ++l) {
    const auto* fields = static_cast<const xlsTextFields*>(getAt(l));
    if (fields == nullptr) continue;
    for (int32_t k = 0; k < fields->fieldCount(); ++k) {
      if (!fields->fieldEquals(text, k, false)) continue;
      if (list != nullptr) *list = l;
      if (item != nullptr) *item = k;
      return true;
    }
  }
  return false;
}

// A list number that yields no list counts as empty, so a loop over its items simply does not run.
int32_t xlsSeriesLists::itemCount(int32_t list) const {
  const auto* fields = static_cast<const xlsTextFields*>(getAt(list));
  return fields == nullptr ? 0 : fields->fieldCount();
}

KrString xlsSeriesLists::item(int32_t list, int32_t index) const {
  const auto* fields = static_cast<const xlsTextFields*>(getAt(list));
  return fields == nullptr ? KrString() : fields->field(index);
}

// The lists are built on first use and kept by the book, so later calls do not read the format
// table again.
xlsSeriesLists* xlsBook::getSeriesLists() {
  if (seriesLists_ == nullptr) seriesLists_ = new xlsSeriesLists();
  return seriesLists_;
}

// ---- The walk over the selected sheets ----

xlsSelectedSheets::xlsSelectedSheets(xlsSheetView* view) : view_(view) {
  // A null view leaves the book unset; the walk then visits no sheet and forEach answers 0.
  if (view != nullptr) {
    book_ = view->getBook();
    selection_ = view->getSelection();
    activeSheet_ = view->getSheetIndex();
  }
  reset();
}

xlsSelectedSheets::xlsSelectedSheets(xlsBook* book, xlsSelection* selection) : book_(book), selection_(selection) {
  // The active sheet is read once, here. A later switch of the active sheet is not noticed by the
  // walk or by the fill handle's classification.
  if (book != nullptr) activeSheet_ = book->window.getActiveSheet();
  reset();
}

// With a view, its own sheet selection decides; the book window's selection is asked only when
// there is no view.
bool xlsSelectedSheets::isSelected(int32_t i) const {
  if (view_ != nullptr) return view_->isSheetSelected(i);
  return book_ != nullptr && book_->window.isSelected(i);
}

// Puts the cursor before the first sheet and settles whether any sheet is selected. next relies on
// that answer for the whole walk, so it must be taken again before each new one.
void xlsSelectedSheets::reset() {
  index_ = -1;
  current_ = nullptr;
  anySelected_ = false;
  if (book_ == nullptr) return;
  for (int32_t i = 0; i < book_->getCount() && !anySelected_; ++i) anySelected_ = isSelected(i);
}

// Moves to the next sheet of the walk. With sheets 1 and 3 of four selected it stops at 1, then at
// 3, then answers 0.
int32_t xlsSelectedSheets::next() {
  if (book_ == nullptr) return 0;
  for (int32_t i = index_ + 1; i < book_->getCount(); ++i) {
    // With a selection, skips the sheets outside it; without one, skips all but the active sheet.
    if (anySelected_ ? !isSelected(i) : i != activeSheet_) continue;
    index_ = i;
    current_ = book_->getSheet(i);
    return 1;
  }
  // Parking the cursor at the end keeps further calls answering 0 until reset.
  index_ = book_->getCount();
  current_ = nullptr;
  return 0;
}

// Uses the same cursor as next, so calling it in the middle of a walk loses the position and
// starts over.
int32_t xlsSelectedSheets::count() {
  int32_t n = 0;
  reset();
  while (next() != 0) ++n;
  reset();
  return n;
}

// Runs op on each sheet of the walk while it answers 1; any other answer ends the walk and is
// returned. Sheets handled before that keep what op did to them. The result is 0 when no sheet was
// visited, so callers that test for 1 also stop on an empty walk, while lastResult_ stays 1 in
// that case.
int32_t xlsSelectedSheets::forEach(const std::function<int32_t(xlsSheet*)>& op) {
  lastResult_ = 1;
  int32_t result = 0;
  reset();
  while (next() != 0) {
    if (current_ == nullptr) continue;
    result = op(current_);
    if (result != 1) {
      lastResult_ = result;
      break;
    }
  }
  reset();
  return result;
}

int32_t xlsSelectedSheets::insertCells(const xlsRange& range, int32_t mode) {
  // Every sheet must take it before any changes.
  const int32_t checked = forEach([&](xlsSheet* s) { return s->canInsertCells(range, mode); });
  // A refusal by any sheet is returned as it came, before the second walk inserts anything.
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) { return s->insertCells(range, mode); });
}

int32_t xlsSelectedSheets::deleteCells(const xlsRange& range, int32_t mode) {
  const int32_t checked = forEach([&](xlsSheet* s) { return s->canDeleteCells(range, mode); });
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) { return s->deleteCells(range, mode); });
}

// Moves the block on each sheet, then tells the view once about all of them.
int32_t xlsSelectedSheets::shiftCells(const xlsRange& range, int32_t rowShift, int32_t colShift, bool insert) {
  int32_t firstSheet = -1, lastSheet = -1;
  const int32_t result = forEach([&](xlsSheet* s) {
    s->shiftCells(range.row1, range.col1, range.row2, range.col2, rowShift, colShift, insert);
    // next has set index_ to the sheet op is working on, so it can be read here.
    if (firstSheet < 0) firstSheet = index_;
    lastSheet = index_;
    return 1;
  });
  // A shift of nothing, a walk without a view or one that met no sheet needs no redraw.
  if ((rowShift == 0 && colShift == 0) || view_ == nullptr || firstSheet < 0) return result;
  // The moved area is where the block was and where it went, on every sheet
  // it moved on; the view draws it again at its next flush.
  const int32_t row1 = std::max(0, std::min(range.row1, range.row1 + rowShift));
  // Clamped to the sheet's edges. Columns 5 to 7 shifted by -2 give 3 to 7; shifted by -6 they
  // give 0 to 7. The notice names a span of sheets, so with sheets 1 and 3 selected it also covers
  // sheet 2.
  const int32_t col1 = std::max(0, std::min(range.col1, range.col1 + colShift));
  const int32_t row2 = std::min(xlsLastRow(), std::max(range.row2, range.row2 + rowShift));
  const int32_t col2 = std::min(xlsLastColumn(), std::max(range.col2, range.col2 + colShift));
  view_->notify(xlsSheetView::kWhatCells, 0, firstSheet, row1, col1, lastSheet, row2, col2);
  return result;
}

// Answers 1 only when the range is blank on all visited sheets; the first sheet with content ends
// the walk with 0. No sheet at all also gives 0.
int32_t xlsSelectedSheets::testRange(const xlsRange& range) {
  const int32_t found = forEach([&](xlsSheet* s) { return s->isRangeBlank(range.row1, range.col1, range.row2, range.col2) ? 1 : 0; });
  return found == 0 ? 0 : 1;
}

// Answers 1 when all sheets allow the edit and kEditProtected at the first that does not. Flags of
// 0 ask for no check and pass at once, even when there is no sheet to walk.
int32_t xlsSelectedSheets::checkProtection(const xlsRange& range, int32_t flags) {
  if (flags == 0) return 1;
  return forEach([&](xlsSheet* s) {
    return xlsCheckBlockProtection(s, range, flags) ? 1 : xlsSheet::kEditProtected;
  });
}

int32_t xlsSelectedSheets::pasteBlock(const xlsRange& destination, xlsSheet* sourceSheet, const xlsRange& source,
                                      uint16_t options, uint16_t mask, bool tile) {
  // A paste of values takes results rather than formulas, so the book is recalculated before they
  // are read.
  if ((mask & 3) == xlsSheet::kPasteValues && book_ != nullptr) book_->recalculate(true);
  // Locked cells on any sheet refuse the paste on all of them.
  const int32_t checked = checkProtection(destination, 3);
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) {
    // The sheet's paste takes the range by a pointer it can write through, so each sheet gets a
    // fresh copy of the destination.
    xlsRange d = destination;
    // Without a source sheet each sheet pastes from itself, which is what a copy by the fill
    // handle needs.
    return s->pasteBlock(&d, sourceSheet != nullptr ? sourceSheet : s, source, nullptr, options, false, false, mask,
                         tile);
  });
}

// The flags only steer the protection check and are not passed on to the clearing; with 0 the
// block is cleared without a check.
int32_t xlsSelectedSheets::clearBlock(const xlsRange& range, int32_t mode, uint16_t flags) {
  const int32_t checked = checkProtection(range, flags);
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) {
    return s->clearBlock(range.row1, range.col1, range.row2, range.col2, false, 0, mode, false, true);
  });
}

int32_t xlsSelectedSheets::enterText(int32_t row, int32_t col, const KrString& text) {
  const int32_t checked = checkProtection(xlsRange(row, col), 3);
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) { return s->enterText(row, col, text); });
}

int32_t xlsSelectedSheets::enterFormulaText(const xlsRange& block, const KrString& text) {
  const int32_t checked = checkProtection(block, 3);
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) { return s->enterFormulaText(block.row1, block.col1, block.row2, block.col2, text); });
}

int32_t xlsSelectedSheets::setCellString(int32_t row, int32_t col, const KrString& text) {
  const int32_t checked = checkProtection(xlsRange(row, col), 3);
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) {
    s->setCellString(row, col, text);
    return 1;
  });
}

int32_t xlsSelectedSheets::enterFormula(int32_t row, int32_t col, const std::string& text) {
  const int32_t checked = checkProtection(xlsRange(row, col), 3);
  if (checked != 1) return checked;
  return forEach([&](xlsSheet* s) { return s->enterFormula(-1, row, col, text); });
}

// The operation reports nothing back, so the lambda answers 1 to keep the walk going. The result
// is therefore 1 when a sheet was visited and 0 when none was; the setters below work the same
// way.
int32_t xlsSelectedSheets::setRowHeaderWidth(int16_t width) {
  return forEach([&](xlsSheet* s) {
    s->setRowHeaderWidth(width);
    return 1;
  });
}

int32_t xlsSelectedSheets::setColumnHeaderHeight(int16_t height) {
  return forEach([&](xlsSheet* s) {
    s->setColumnHeaderHeight(height);
    return 1;
  });
}

// Each sheet is its own source, so the series continues that sheet's values. This method and the
// three fills after it do not call checkProtection; fillByHandle does so before it gets here.
int32_t xlsSelectedSheets::fillSeriesForward(const xlsRange& destination, const xlsRange& source,
                                             bool incrementTexts) {
  return forEach([&](xlsSheet* s) {
    s->fillSeriesForward(s, destination, source, incrementTexts);
    return 1;
  });
}

int32_t xlsSelectedSheets::fillSeriesBackward(const xlsRange& destination, const xlsRange& source) {
  return forEach([&](xlsSheet* s) {
    s->fillSeriesBackward(s, destination, source);
    return 1;
  });
}

int32_t xlsSelectedSheets::fillTrendForward(const xlsRange& destination, const xlsRange& source) {
  return forEach([&](xlsSheet* s) {
    s->fillTrendForward(s, destination, source);
    return 1;
  });
}

int32_t xlsSelectedSheets::fillTrendBackward(const xlsRange& destination, const xlsRange& source) {
  return forEach([&](xlsSheet* s) {
    s->fillTrendBackward(s, destination, source);
    return 1;
  });
}

int32_t xlsSelectedSheets::setRowHeights(int32_t first, int32_t last, int32_t height) {
  return forEach([&](xlsSheet* s) {
    s->setRowHeights(first, last, height, 0);
    return 1;
  });
}

int32_t xlsSelectedSheets::setColumnWidths(int32_t first, int32_t last, int32_t width) {
  return forEach([&](xlsSheet* s) {
    s->setColumnWidths(first, last, width, 0);
    return 1;
  });
}

int32_t xlsSelectedSheets::setRowsHidden(int32_t first, int32_t last, bool hidden) {
  return forEach([&](xlsSheet* s) {
    s->setRowsHidden(first, last, hidden);
    return 1;
  });
}

int32_t xlsSelectedSheets::setColumnsHidden(int32_t first, int32_t last, bool hidden) {
  return forEach([&](xlsSheet* s) {
    s->setColumnsHidden(first, last, hidden);
    return 1;
  });
}

int32_t xlsSelectedSheets::setRowHeaderText(int32_t row, const KrString& text) {
  return forEach([&](xlsSheet* s) {
    s->setRowHeaderText(row, text);
    return 1;
  });
}

int32_t xlsSelectedSheets::setColumnHeaderText(int32_t col, const KrString& text) {
  return forEach([&](xlsSheet* s) {
    s->setColumnHeaderText(col, text);
    return 1;
  });
}

int32_t xlsSelectedSheets::setProtected(bool on) {
  return forEach([&](xlsSheet* s) {
    xlsSetSheetProtected(s, on, true);
    return 1;
  });
}

// Codes 1 to 4 pick the orders of the table below. Answers how many objects were moved, counting a
// group as one, and 0 for another code or without a selection.
int32_t xlsSelectedSheets::moveObjects(int32_t code) {
  if (code < 1 || code > 4 || selection_ == nullptr) return 0;
  static const xlsObjectOrder kOrders[4] = {xlsObjectOrder::kForward, xlsObjectOrder::kBackward,
                                            xlsObjectOrder::kToFront, xlsObjectOrder::kToBack};
  // Each object (and a group it belongs to) moves once, whatever it was
  // reached through.
  std::vector<const xlsSheetObj*> moved;
  int32_t count = 0;
  forEach([&](xlsSheet* s) {
    for (int32_t i = 0; i < selection_->getObjectCount(); ++i) {
      xlsSheetObj* o = selection_->objectAt(i);
      // The selection may hold objects of several sheets; each is handled when the walk reaches
      // its own sheet.
      if (o == nullptr || o->getSheet() != s) continue;
      const xlsSheetObj* group = o->getTopGroup();
      // An object inside a group moves its topmost group instead, so two selected members of one
      // group give one move and a count of 1.
      const xlsSheetObj* top = group != nullptr ? group : o;
      if (std::find(moved.begin(), moved.end(), top) != moved.end()) continue;
      moved.push_back(top);
      xlsReorderSheetObject(s, const_cast<xlsSheetObj*>(top), kOrders[code - 1]);
      ++count;
    }
    return 1;
  });
  return count;
}

// ---- The fill handle ----

int32_t xlsSelectedSheets::classifyFillSource(const xlsRange& block) {
  // Only the active sheet is looked at; the kind found there decides the fill on all selected
  // sheets.
  xlsSheet* sheet = book_ != nullptr ? book_->getSheet(activeSheet_) : nullptr;
  if (sheet == nullptr) return kOther;
  xlsRange S = block;
  S.normalise();
  xlsSeriesLists* lists = book_->getSeriesLists();
  // Sorts one cell into a kind. A string is list text when the book's series lists contain it; an
  // empty cell, or one that is neither number nor string, is kOther.
  auto kindOf = [&](const xlsCellRecord* cell, int32_t r, int32_t c) -> int32_t {
    if (cell == nullptr) return kOther;
    if (cell->isNumber()) {
      const int32_t category = sheet->getNumberFormatKind(r, c);
      return category == kCategoryDate || category == kCategoryTime ? kDate : kNumber;
    }
    if (cell->isString()) return lists->contains(cell->getText()) ? kListText : kText;
    return kOther;
  };
  const int32_t first = kindOf(sheet->getCell(S.row1, S.col1), S.row1, S.col1);
  const xlsCellRecord* anchor = sheet->getCell(S.row1, S.col1);
  // With no cell at the top left there is nothing to continue from, whatever the rest of the block
  // holds.
  if (anchor == nullptr) return kOther;
  for (int32_t r = S.row1; r <= S.row2; ++r) {
    for (int32_t c = S.col1; c <= S.col2; ++c) {
      const xlsCellRecord* cell = sheet->getCell(r, c);
      const xlsRange* area = sheet->getMergedRange(r, c);
      // Cells covered by a merged area hold no value of their own, so only the area's top-left
      // cell is judged.
      if (area != nullptr && (area->row1 != r || area->col1 != c)) continue;
      const int32_t k = kindOf(cell, r, c);
      bool agrees = false;
      // The first cell sets the kind and the others must fit it, and the test is not symmetric. A
      // number followed by a date stays kNumber, but a date followed by a number is kMixed; plain
      // text accepts list text after it, not the other way round. An empty cell after a number,
      // date or text also makes the block kMixed.
      switch (first) {
        case kText: agrees = k == kText || k == kListText; break;
        case kListText: agrees = k == kListText; break;
        case kNumber: agrees = k == kNumber || k == kDate; break;
        case kDate: agrees = k == kDate; break;
        default: agrees = cell != nullptr; break;
      }
      if (!agrees) return kMixed;
    }
  }
  return first;
}

// Chooses between copying and continuing. The target must share the source's columns or its rows,
// and differ from it; otherwise there is nothing to fill.
int32_t xlsSelectedSheets::chooseFillMode(const xlsRange& sourceIn, const xlsRange& targetIn, bool alternate) {
  xlsRange source = sourceIn, target = targetIn;
  source.normalise();
  target.normalise();
  const bool sameCols = source.col1 == target.col1 && source.col2 == target.col2;
  const bool sameRows = source.row1 == target.row1 && source.row2 == target.row2;
  if (!sameCols && !sameRows) return kNone;
  if (sameCols && sameRows) return kNone;  // the drag changed nothing
  const int32_t kind = classifyFillSource(source);
  // The alternate drag continues only a number that is a single cell deep in the drag direction,
  // the very case an ordinary drag copies. Everything else is copied.
  if (alternate) {
    if (sameCols) return source.getRowCount() < 2 && kind == kNumber ? kSeries : kCopy;
    return kind == kNumber && source.getColCount() == 1 ? kSeries : kCopy;
  }
  const int32_t n = sameCols ? source.getRowCount() : source.getColCount();
  // n counts the source cells along the drag. With two or more, the comparison depends on the
  // numeric order of the kind constants, so reordering them changes which sources continue.
  if (n > 1) return kind >= kListText ? kSeries : kCopy;
  // A single cell continues only if it is list text or a date: a lone 5 is copied, while a lone
  // weekday name goes on to the next.
  return kind == kListText || kind == kDate ? kSeries : kCopy;
}

// Fills the cells a drag added. Answers 0 when there are none, the refusal when a sheet's
// protection forbids it, else the result of the fill chosen.
int32_t xlsSelectedSheets::fillByHandle(const xlsRange& sourceIn, const xlsRange& targetIn, bool alternate) {
  xlsRange S = sourceIn, T = targetIn;
  S.normalise();
  T.normalise();
  const int32_t mode = chooseFillMode(S, T, alternate);
  if (mode == kNone) return 0;
  // The newly covered cells: the target minus the source.
  xlsRange D = T;
  const bool vertical = S.col1 == T.col1 && S.col2 == T.col2;
  if (vertical) {
    // With source rows 2 to 4, a target of 2 to 9 leaves 5 to 9 and a target of 0 to 4 leaves 0 to
    // 1.
    if (T.row1 < S.row1) D.row2 = S.row1 - 1; else D.row1 = S.row2 + 1;
  } else {
    if (T.col1 < S.col1) D.col2 = S.col1 - 1; else D.col1 = S.col2 + 1;
  }
  // A target drawn back inside the source ends here: source rows 2 to 5 and target rows 2 to 3
  // give 6 to 3, an empty range.
  if (D.row1 > D.row2 || D.col1 > D.col2) return 0;
  const int32_t checked = checkProtection(D, 3);
  if (checked != 1) return checked;
  if (mode == kCopy) return pasteBlock(D, nullptr, S, 0, xlsSheet::kPasteAll, true);
  const int32_t kind = classifyFillSource(S);
  // True when the new cells lie above or to the left of the source.
  const bool backward = D.row1 <= S.row1 && D.col1 <= S.col1 && !(D.row1 == S.row1 && D.col1 == S.col1);
  // Matters only for a forward series: numbers leave through the trend fills below, and the
  // backward series takes no such switch.
  const bool increment = kind == kText || kind == kNumber || kind == kMixed;
  if (kind == kListText) {
    // The items of a list go on through the list fill; a text of no list
    // it knows is copied.
    const xlsAutoFillLists lists;
    // The source's length along the drag, negative when filling up or left; the other direction
    // stays 0.
    const int32_t dRows = vertical ? (backward ? -S.getRowCount() : S.getRowCount()) : 0;
    const int32_t dCols = vertical ? 0 : (backward ? -S.getColCount() : S.getColCount());
    int32_t written = 0;
    forEach([&](xlsSheet* s) {
      // One fill per line of the source across the drag, starting from the source cell next to the
      // new ones. For rows 2 to 4 dragged down that is row 4, dragged up it is row 2.
      for (int32_t k = 0; k < (vertical ? S.getColCount() : S.getRowCount()); ++k) {
        const int32_t row = vertical ? (backward ? S.row1 : S.row2) : S.row1 + k;
        const int32_t col = vertical ? S.col1 + k : (backward ? S.col1 : S.col2);
        written += lists.fill(s, row, col, vertical ? D.getRowCount() : 0, vertical ? 0 : D.getColCount(), dRows,
                              dCols, vertical ? S.getRowCount() : S.getColCount());
      }
      return 1;
    });
    // The count covers all sheets and lines together, so a single written cell is enough to skip
    // the series fill below.
    if (written > 0) return 1;
  }
  if (kind == kNumber) return backward ? fillTrendBackward(D, S) : fillTrendForward(D, S);
  return backward ? fillSeriesBackward(D, S) : fillSeriesForward(D, S, increment);
}
