/*
 * Continues a cell's text along the book's series lists, which are ordered items such as day
 * names. findMatch picks the list that accounts for the longest run of cells ending at the given
 * one and tells which item comes next; fill starts from that answer and writes the following items
 * into the cells beyond, going round the list and imitating the letter case of the source. The
 * remaining functions query and extend the same collection, where a list is known by its position.
 */
#include "sheet/import/xlsAutoFillLists.h"

#include <algorithm>
#include <cstdlib>

#include "common/text/KrChar.h"
#include "common/text/KrString.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

// The cast is unchecked and relies on the collection holding xlsTextFields, the type addList puts
// in. The result may be null, which findMatch tests for.
const xlsTextFields* ListAt(const xlsSeriesLists* lists, int32_t i) {
  return static_cast<const xlsTextFields*>(lists->getAt(i));
}

// The text of a cell that holds text; null for any other.
const xlsTextBuffer* TextOf(const xlsSheet* sheet, int32_t row, int32_t col) {
  // The walk in findMatch can step off the top or left edge, so negative positions are answered
  // with null here.
  if (row < 0 || col < 0) return nullptr;
  const xlsCellRecord* cell = sheet->getCell(row, col);
  if (cell == nullptr || !cell->isString()) return nullptr;
  const xlsTextBuffer* text = cell->getText();
  return text != nullptr && text->getLength() > 0 ? text : nullptr;
}

bool IsAsciiLetter(uint16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }

constexpr int32_t kUpperClass = 15;

}  // namespace

// The signs of `dRows` and `dCols` give the direction and their size the length of the source.
// With a list A, B, C, D and the cells A, B, C in rows 1 to 3, a call at row 3 with dRows 3
// matches C, walks up over B and A, and reports a run of 3 and next index 3. The outputs may be
// null and are reset first, so a failed call leaves -1, 0 and 0.
bool xlsAutoFillLists::findMatch(xlsSheet* sheet, int32_t row, int32_t col, int32_t* list,
                                 int32_t* nextIndex, int32_t* run, int32_t dRows,
                                 int32_t dCols) const {
  if (list != nullptr) *list = -1;
  if (nextIndex != nullptr) *nextIndex = 0;
  if (run != nullptr) *run = 0;
  if (sheet == nullptr || sheet->getBook() == nullptr) return false;
  const xlsTextBuffer* source = TextOf(sheet, row, col);
  if (source == nullptr) return false;
  const xlsSeriesLists* lists = sheet->getBook()->getSeriesLists();
  const bool forward = dRows >= 0 && dCols >= 0;
  const bool alongRows = dRows != 0;
  // The source's length in cells; one cell looks at no neighbour.
  const int64_t length = std::max(std::llabs(int64_t{dRows}), std::llabs(int64_t{dCols}));
  const int64_t span = length > 0 ? length - 1 : 0;
  int32_t best = 0;
  // Element 0 of the collection stays empty.
  for (int32_t l = 1; l < lists->getCount(); ++l) {
    const xlsTextFields* items = ListAt(lists, l);
    const int32_t n = items != nullptr ? items->fieldCount() : 0;
    if (n <= 0) continue;
    int32_t i = 0;
    while (i < n && !items->fieldEquals(source, i, false)) ++i;
    if (i == n) continue;
    // The source cell itself counts, so a single matching cell is already a run of 1.
    int32_t found = 1;
    if (n > 1 && span >= 1) {
      int32_t r = row, c = col, e = i;
      // The run stops at the source's length and at one full round of the list, so a repeating
      // source scores no higher than n.
      while (found < n && found < span + 1) {
        // Neighbours lie against the fill direction: filling down or right looks back up or left,
        // and filling up or left looks the other way.
        const int32_t step = forward ? -1 : 1;
        if (alongRows)
          r += step;
        else
          c += step;
        const xlsTextBuffer* text = TextOf(sheet, r, c);
        if (text == nullptr) break;
        // The expected item moves with the cell and wraps: before item 0 comes n - 1, after n - 1
        // comes 0.
        e = forward ? (e == 0 ? n - 1 : e - 1) : (e + 1) % n;
        if (!items->fieldEquals(text, e, false)) break;
        ++found;
      }
    }
    // Strictly longer, so on a tie the list that stands earlier in the collection wins.
    if (found > best) {
      best = found;
      if (list != nullptr) *list = l;
      if (nextIndex != nullptr) *nextIndex = forward ? (i + 1) % n : (i == 0 ? n - 1 : i - 1);
    }
  }
  if (run != nullptr) *run = best;
  return best > 0;
}

// Returns the number of cells written, 0 when no list matches or the run is shorter than `minRun`.
// `row` and `col` start on the source cell and move one step before each write, so the source is
// not overwritten.
int32_t xlsAutoFillLists::fill(xlsSheet* sheet, int32_t row, int32_t col, int32_t rowsToFill,
                               int32_t colsToFill, int32_t dRows, int32_t dCols,
                               int32_t minRun) const {
  int32_t list = -1, index = 0, run = 0;
  if (!findMatch(sheet, row, col, &list, &index, &run, dRows, dCols) || run < minRun) return 0;
  const xlsTextFields* items = ListAt(sheet->getBook()->getSeriesLists(), list);
  const int32_t n = items->fieldCount();
  const bool forward = dRows >= 0 && dCols >= 0;
  // The letter case of the source text.
  const xlsTextBuffer* source = TextOf(sheet, row, col);
  const KrString text = source->toString();
  // TextOf returns only non-empty text and findMatch has already succeeded on this cell, so there
  // is a first character.
  const uint16_t first = text.at(0).unicode();
  const int32_t c1 = KrCharClass(text.at(0));
  // A one-letter source uses its only letter twice, so "M" counts as all capitals.
  const int32_t c2 = text.length() > 1 ? KrCharClass(text.at(1)) : c1;
  rowsToFill = std::max(rowsToFill, 0);
  colsToFill = std::max(colsToFill, 0);
  int32_t written = 0;
  while (rowsToFill > 0 || colsToFill > 0) {
    KrString item = items->field(index);
    // The first two characters decide: "MON" continues as "TUE", "Mon" as "Tue" and "mon" as
    // "tue". A source that does not start with an ASCII letter leaves the items unchanged.
    if (!IsAsciiLetter(first)) {
      // kept as the list holds it
    } else if (c1 == kUpperClass && c2 == kUpperClass) {
      item = item.upper();
    } else if (c1 == kUpperClass) {
      item = item.lower();
      if (item.length() > 0) {
        KrString capital(KrChar::upper(item.at(0)));
        capital += item.mid(1);
        item = capital;
      }
    } else {
      item = item.lower();
    }
    // If both counts are positive, the rows are filled first and the columns go on from the last
    // row reached.
    if (rowsToFill > 0) {
      row += forward ? 1 : -1;
      --rowsToFill;
    } else {
      col += forward ? 1 : -1;
      --colsToFill;
    }
    index = forward ? (index + 1) % n : (index == 0 ? n - 1 : index - 1);
    // Leaving the grid ends the fill, and the item prepared for that step is not counted.
    if (row < 0 || col < 0 || row > xlsLastRow() || col > xlsLastColumn()) break;
    sheet->setCellString(row, col, item);
    ++written;
  }
  return written;
}

bool xlsAutoFillLists::contains(xlsBook* book, const KrString& text) {
  if (book == nullptr || text.length() == 0) return false;
  // The collection is searched with a text buffer, so the string is wrapped in a temporary one.
  xlsTextBuffer buffer;
  buffer.appendString(text);
  return book->getSeriesLists()->contains(&buffer);
}

// Returns the new list's position in the collection, or -1 when there is no book or no item is
// left. The text "a;;b;" is stored as "a;b".
int32_t xlsAutoFillLists::addList(xlsBook* book, const KrString& items) {
  if (book == nullptr) return -1;
  // Empty items are dropped: ";;" and a ";" at either end name nothing.
  KrString kept;
  int32_t count = 0, start = 0;
  // Runs one step past the end, so the last item is closed without a final ";". The length test
  // comes first in the condition below and keeps at() from being called there.
  for (int32_t i = 0; i <= items.length(); ++i) {
    if (i < items.length() && items.at(i).unicode() != ';') continue;
    if (i > start) {
      if (count > 0) kept += KrString(";");
      kept += items.mid(start, i - start);
      ++count;
    }
    start = i + 1;
  }
  if (count < 1) return -1;
  auto* fields = new xlsTextFields(';');
  fields->setText(kept);
  xlsSeriesLists* lists = book->getSeriesLists();
  lists->add(fields);
  return lists->getCount() - 1;
}
