/*
 * Answers the calculator's questions about cells, names and formats from the live sheets of a
 * workbook, or from one sheet that no workbook lists. Cell queries go through sheetAt, so an index
 * without a sheet reads as empty or false instead of failing. Used areas are remembered in a table
 * lent through shareUsedAreas, if there is one. readExternalCell reaches beyond the own workbook:
 * first to another open one, then to the values cached in links.
 */
#include "sheet/formula/xlsSheetCellSource.h"

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSheet.h"

// Looks up the sheet's index in its book, so that it is served like the workbook's other sheets
// and its formulas can reach them. A null sheet leaves both pointers null, and reads then give
// empty cells.
xlsSheetCellSource::xlsSheetCellSource(xlsSheet* sheet) : single_(sheet) {
  book_ = sheet != nullptr ? sheet->getBook() : nullptr;
  if (book_ != nullptr) {
    single_ = nullptr;
    current_ = -1;
    for (int32_t i = 0; i < book_->getCount(); ++i) {
      if (book_->getSheet(i) == sheet) current_ = i;
    }
    if (current_ < 0) {  // a sheet its book does not list
      book_ = nullptr;
      single_ = sheet;
      current_ = 0;
    }
  }
}

// Without a book the one sheet answers to index 0 alone.
xlsSheet* xlsSheetCellSource::sheetAt(int32_t sheet) const {
  if (book_ == nullptr) return sheet == 0 ? single_ : nullptr;
  return sheet >= 0 && sheet < book_->getCount() ? book_->getSheet(sheet) : nullptr;
}

int32_t xlsSheetCellSource::getSheetCount() const {
  return book_ != nullptr ? book_->getCount() : 1;
}

bool xlsSheetCellSource::isAutomaticCalculation() const {
  return book_ == nullptr || book_->automaticCalculation != 0;
}

// Returns the first sheet whose name matches unit by unit after upper-casing, or -1. A source
// without a book gives -1 for any name, even though its sheet 0 can be read.
int32_t xlsSheetCellSource::findSheet(const char* name, size_t length) const {
  if (book_ == nullptr) return -1;
  const KrString wanted = utf8ToKrString(name, length);
  for (int32_t i = 0; i < book_->getCount(); ++i) {
    const xlsSheet* s = book_->getSheet(i);
    if (s == nullptr || s->getName().length() != wanted.length()) continue;
    bool same = true;
    for (int32_t k = 0; k < wanted.length() && same; ++k)
      same = xlsTextBuffer::upper(s->getName().at(k).unicode()) ==
             xlsTextBuffer::upper(wanted.at(k).unicode());
    if (same) return i;
  }
  return -1;
}

const xlsFormula* xlsSheetCellSource::findName(const char* name, size_t length,
                                               int32_t sheet) const {
  if (book_ == nullptr) return nullptr;
  xlsName* n = book_->findName(utf8ToKrString(name, length), sheet);
  if (n == nullptr) return nullptr;
  // Once compiled, the name in the workbook has its formula and later lookups skip this step; a
  // name whose formula is still null is tried again at the next lookup.
  if (n->getFormula() == nullptr) n->compilePending(this);
  return n->getFormula();
}

void xlsSheetCellSource::readCell(int32_t sheet, int32_t row, int32_t col, xlsOperand* out) const {
  const xlsSheet* s = sheetAt(sheet);
  const xlsCellRecord* cell = s != nullptr ? s->getCell(row, col) : nullptr;
  if (cell == nullptr) {
    out->setEmpty();
    return;
  }
  switch (cell->getType()) {
    case xlsValue::kNumber:
      out->setNumber(cell->getNumber());
      break;
    case xlsValue::kBoolean:
      out->setBool(cell->getNumber() != 0);
      break;
    case xlsValue::kError:
      // The error code is held in the cell's number.
      out->setError(static_cast<int32_t>(cell->getNumber()));
      break;
    case xlsValue::kText: {
      std::string s;
      const xlsTextBuffer* t = cell->getText();
      // A text cell without a buffer still gives an empty text, not an empty cell.
      if (t != nullptr) appendUtf8(s, t->units(), t->getLength());
      out->setText(std::move(s));
      break;
    }
    default:
      out->setEmpty();
      break;
  }
}

void xlsSheetCellSource::getUsedArea(int32_t sheet, int32_t* lastRow, int32_t* lastCol) const {
  *lastRow = -1;
  *lastCol = -1;
  xlsSheet* s = sheetAt(sheet);
  if (s == nullptr) return;
  if (usedAreas_ != nullptr && sheet >= 0) {
    auto& known = usedAreas_->bySheet;
    // The table grows up to the sheet asked for: asking for sheet 3 first makes four entries, and
    // 0 to 2 stay at -2, not read yet.
    if (known.size() <= static_cast<size_t>(sheet)) known.resize(static_cast<size_t>(sheet) + 1, {-2, -2});
    if (known[static_cast<size_t>(sheet)].first != -2) {
      *lastRow = known[static_cast<size_t>(sheet)].first;
      *lastCol = known[static_cast<size_t>(sheet)].second;
      return;
    }
  }
  xlsRange used;
  s->getUsedRange(&used);
  *lastRow = used.row2;
  *lastCol = used.col2;
  // The slot exists, as the lookup above grew the table under the same condition.
  if (usedAreas_ != nullptr && sheet >= 0) usedAreas_->bySheet[static_cast<size_t>(sheet)] = {*lastRow, *lastCol};
}

bool xlsSheetCellSource::isRowHidden(int32_t sheet, int32_t row) const {
  const xlsSheet* s = sheetAt(sheet);
  return s != nullptr && s->isRowHidden(row);
}

bool xlsSheetCellSource::isSubtotalCell(int32_t sheet, int32_t row, int32_t col) const {
  const xlsSheet* s = sheetAt(sheet);
  const xlsCellRecord* cell = s != nullptr ? s->getCell(row, col) : nullptr;
  const xlsObj* f = cell != nullptr ? cell->getFormula() : nullptr;
  // The cast relies on cells holding their formula as an xlsFormula.
  return f != nullptr && static_cast<const xlsFormula*>(f)->containsSubtotal();
}

bool xlsSheetCellSource::isFormulaCell(int32_t sheet, int32_t row, int32_t col) const {
  const xlsSheet* s = sheetAt(sheet);
  const xlsCellRecord* cell = s != nullptr ? s->getCell(row, col) : nullptr;
  return cell != nullptr && cell->isFormula();
}

std::string xlsSheetCellSource::getSheetName(int32_t sheet) const {
  const xlsSheet* s = sheetAt(sheet);
  std::string out;
  if (s != nullptr) appendUtf8(out, s->getName());
  return out;
}

std::string xlsSheetCellSource::getBookName() const {
  // A sheet its book does not list leaves book_ null, yet its own getBook still leads to the name.
  const xlsBook* book = book_ != nullptr ? book_ : (single_ != nullptr ? single_->getBook() : nullptr);
  std::string path;
  if (book != nullptr) appendUtf8(path, book->name);
  // Keeps what follows the last separator: C:\data\plan.xls gives plan.xls.
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool xlsSheetCellSource::getCellStyle(int32_t sheet, int32_t row, int32_t col,
                                      xlsCellStyleFacts* out) const {
  const xlsSheet* s = sheetAt(sheet);
  xlsBook* book = s != nullptr ? s->getBook() : book_;
  // Failing here leaves *out as it was. Past this point it is reset, so a cell without a format
  // reports the defaults plus its row height and column width.
  if (s == nullptr || book == nullptr || out == nullptr) return false;
  *out = xlsCellStyleFacts();
  const xlsCellFormat* format = book->getCellFormatOf(s->getCell(row, col));
  if (format != nullptr) {
    out->hAlign = format->hAlign;
    out->vAlign = format->vAlign;
    out->wrap = format->wrap;
    if (const xlsCellFill* fill = book->getFillAt(format->fillIndex)) {
      out->hasFill = fill->pattern != 0;
      if (out->hasFill) {
        out->pattern = fill->pattern;
        out->patternColour = fill->foreColour;
        out->backgroundColour = fill->backColour;
      }
    }
    if (const xlsCellBorder* border = book->getBorderAt(format->borderIndex)) {
      out->hasBorder = border->hasBorder();
      for (int32_t i = 0; i < 4 && out->hasBorder; ++i) {
        out->borderStyles[i] = border->styles[i];
        out->borderColours[i] = border->colours[i];
      }
    }
    if (const xlsFont* font = book->getFontOf(format)) {
      out->fontColour = font->colourIndex;
      out->bold = font->bold;
      out->italic = font->italic;
      out->underline = font->underline;
      appendUtf8(out->fontFace, font->faceName);
      out->fontHeight = font->height;
    }
  }
  out->rowHeight = s->getRowHeight(row);
  // Characters of the default font's digit (7 pixels) after the 5 pixels
  // of padding a column keeps.
  const int32_t pixels = s->getColumnWidth(col) / 15;
  // Both divisions drop the remainder: a width of 960 is 64 pixels, and (64 - 5) / 7 gives 8.
  out->columnWidth = pixels > 5 ? (pixels - 5) / 7 : 0;
  return true;
}

namespace {
// Folds only the letters a to z, byte by byte. Other UTF-8 bytes have to match exactly, so é and É
// count as different.
bool SameCaseless(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}
}  // namespace

// Returns true when *out was filled. An open workbook takes precedence: if it lacks the sheet the
// answer is false, and the links are not searched.
bool xlsSheetCellSource::readExternalCell(const std::string& book, const std::string& sheet,
                                          int32_t row, int32_t col, xlsOperand* out) const {
  if (book_ == nullptr || book.empty()) return false;
  // The open workbook of that name: its cell as it stands.
  xlsBookSet* set = book_->getBookSet();
  xlsBook* other = set != nullptr ? set->findBook(utf8ToKrString(book.data(), book.size())) : nullptr;
  if (other != nullptr) {
    const xlsSheetCellSource source(other, 0);
    const int32_t index = source.findSheet(sheet.data(), sheet.size());
    if (index < 0) return false;
    source.readCell(index, row, col, out);
    return true;
  }
  // A closed one: what the file cached through the link of that name.
  const auto* manager = dynamic_cast<const xlsFormulaManager*>(book_->getFormulaContext());
  if (manager == nullptr) return false;
  for (int32_t i = 0; i < manager->getLinkCount(); ++i) {
    const xlsSupBook* link = manager->getLink(i);
    // Links with a book attached are passed over; only the others serve their cached values.
    if (link == nullptr || link->getBook() != nullptr) continue;
    // Formulas write a link's name without its control units (the path
    // markers of binary files).
    std::string written;
    for (char c : link->getName())
      if (static_cast<unsigned char>(c) >= 0x20) written.push_back(c);
    if (!SameCaseless(written, book)) continue;
    int32_t index = link->indexOfSheet(sheet);
    // The link's own lookup comes first; the caseless pass runs only if that fails, and stops at
    // the first match.
    for (int32_t k = 0; index < 0 && k < link->getSheetCount(); ++k) {
      const std::string* name = link->getSheetName(k);
      if (name != nullptr && SameCaseless(*name, sheet)) index = k;
    }
    // Another link of the same name may still list the sheet, so the search goes on.
    if (index < 0) continue;
    if (link->findCachedValue(index, row, col, out)) return true;
    // A sheet the file cached answers empty for the cells it left out.
    for (int32_t k = 0; k < link->getCachedSheetCount(); ++k) {
      const xlsSupBook::CachedSheet* cached = link->getCachedSheet(k);
      if (cached != nullptr && cached->sheetIndex == index) {
        out->setEmpty();
        return true;
      }
    }
  }
  return false;
}
