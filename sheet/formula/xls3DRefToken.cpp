/*
 * Writes the sheet part of a 3-D reference as formula text and resolves such text to a sheet span.
 * The token's text holds the sheet names, led by [book] for another workbook, and its two numbers
 * hold sheet indexes; a span, once attached, answers in place of those numbers. renameForOtherBook
 * swaps the numbers for names when a formula leaves its workbook, and getSheetSpanFor can then
 * turn those names into a span through a link of the receiving manager.
 */
#include "sheet/formula/xls3DRefToken.h"

#include <algorithm>

#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSheetRange.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

bool xlsSheetNameNeedsQuotes(const std::string& name) {
  if (name.empty()) return true;
  for (char c : name) {
    // Bytes of multi-byte UTF-8 characters pass without quotes. Where char is signed they would be
    // negative, so the test against 0x80 needs the unsigned value.
    const unsigned char u = static_cast<unsigned char>(c);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '.' || u >= 0x80))
      return true;
  }
  if (name[0] >= '0' && name[0] <= '9') return true;
  // Names that read as a cell of the 256-column grid: Excel writes LOG10!A1
  // without quotes but 'A1'!A1 with them.
  xlsRangeRef ref;
  // The match must take in the whole name, and the limits hold it to 256 columns by 65536 rows.
  // LOG10 has the shape of a cell, but LOG is the 8509th column, so it stays unquoted.
  return readA1Reference(name.data(), name.size(), &ref) == name.size() && !ref.isArea &&
         ref.col1 < 256 && ref.row1 < 65536;
}

namespace {

void appendPrefixText(std::string* out, const std::string& sheets) {
  std::string& s = *out;
  // Another workbook's sheets: "[book]sheet", quoted as a whole when the
  // book's name or a sheet's needs it.
  size_t from = 0;
  bool quote = false;
  if (!sheets.empty() && sheets[0] == '[') {
    const size_t close = sheets.find(']');
    if (close != std::string::npos) {
      const std::string book = sheets.substr(1, close - 1);
      // A book name has a looser test than a sheet name: 2024.xlsx needs no quotes, while a sheet
      // called 2024 does.
      quote = book.empty() || book.find_first_of(" '!()[],;+-&=<>") != std::string::npos;
      from = close + 1;
    }
  }
  const std::string rest = sheets.substr(from);
  const size_t colon = rest.find(':');
  quote = quote || (colon == std::string::npos ? xlsSheetNameNeedsQuotes(rest)
                                               : xlsSheetNameNeedsQuotes(rest.substr(0, colon)) ||
                                                     xlsSheetNameNeedsQuotes(rest.substr(colon + 1)));
  if (!quote) {
    s += sheets;
  } else {
    s.push_back('\'');
    for (char c : sheets) {
      // An apostrophe inside the quotes is doubled, so It's is written as 'It''s'!.
      if (c == '\'') s.push_back('\'');
      s.push_back(c);
    }
    s.push_back('\'');
  }
  s.push_back('!');
}

}  // namespace

int32_t xls3DRefToken::getFirstSheet() const {
  return span_ != nullptr ? span_->getFirstSheet() : token_->sheet1;
}

int32_t xls3DRefToken::getLastSheet() const {
  return span_ != nullptr ? span_->getLastSheet() : token_->sheet2;
}

bool xls3DRefToken::isExternal() const {
  const std::string& t = token_->sheetText;
  return t.size() >= 2 && t[0] == '[' && t.find(']') != std::string::npos;
}

std::string xls3DRefToken::getBookName() const {
  if (!isExternal()) return std::string();
  const std::string& t = token_->sheetText;
  // isExternal has made sure of the closing bracket. In [Book.xlsx]Mar it sits at index 10, so
  // nine characters from index 1 give Book.xlsx.
  return t.substr(1, t.find(']') - 1);
}

bool xls3DRefToken::isDeleted() const {
  if (span_ != nullptr) return span_->getFirstSheet() == -1 || span_->getLastSheet() < 0;
  // Without a span: the sheets were numbered and are gone, and no text names them.
  return token_->sheet1 < 0 && token_->sheetText.empty();
}

void xls3DRefToken::appendSheetPrefix(std::string* out) const {
  if (isDeleted()) {
    *out += "#REF!";
    return;
  }
  appendPrefixText(out, token_->sheetText);
}

void xls3DRefToken::appendPrefixBeforeLostCell(std::string* out) const {
  appendPrefixText(out, token_->sheetText);
}

bool xls3DRefToken::isEqual(const xls3DRefToken& other) const {
  const xlsToken& a = *token_;
  const xlsToken& b = *other.token_;
  // Spans are compared by address, so a token with a span differs from one that has the same text
  // but no span.
  return a.code == b.code && a.sheet1 == b.sheet1 && a.sheet2 == b.sheet2 &&
         a.sheetText == b.sheetText && span_ == other.span_;
}

void xls3DRefToken::renameForOtherBook(const xlsBook* source) {
  xlsToken* t = writable_;
  if (t == nullptr || isExternal()) return;  // another workbook already
  std::string book;
  if (source != nullptr) appendUtf8(book, source->name);
  // Sheets deleted from the source stay #REF!; so do all of them without a
  // named source.
  const xlsSheet* first = source != nullptr && t->sheet1 >= 0 && t->sheet1 < source->getCount()
                              ? source->getSheet(t->sheet1)
                              : nullptr;
  const xlsSheet* last = source != nullptr && t->sheet2 >= 0 && t->sheet2 < source->getCount()
                             ? source->getSheet(t->sheet2)
                             : nullptr;
  // Both sheets are looked up before this, because their numbers are lost here. Clearing first
  // means that the early return below leaves -1 and no text, the state isDeleted reports as gone
  // when there is no span.
  t->sheet1 = t->sheet2 = -1;
  t->sheetText.clear();
  if (first == nullptr || last == nullptr || book.empty()) return;
  t->sheetText = "[" + book + "]";
  appendUtf8(t->sheetText, first->getName());
  if (last != first) {
    t->sheetText.push_back(':');
    appendUtf8(t->sheetText, last->getName());
  }
}

xlsSheetRange* xls3DRefToken::getSheetSpanFor(xlsFormulaManager* manager, xlsBook* user) {
  const xlsToken& t = *token_;
  if (manager == nullptr || t.sheet1 >= 0 || t.sheetText.size() < 3 || !isExternal()) return nullptr;
  const size_t close = t.sheetText.find(']');
  xlsSupBook* link = manager->findOrCreateLink(nullptr, 0, t.sheetText.substr(1, close - 1), user);
  const std::string sheets = t.sheetText.substr(close + 1);
  const size_t colon = sheets.find(':');
  const int32_t first = link->findOrAddSheet(sheets.substr(0, colon));
  const int32_t last =
      colon == std::string::npos ? first : link->findOrAddSheet(sheets.substr(colon + 1));
  // The two names may resolve in either order: Mar at 4 and Apr at 2 still give the span 2 to 4.
  // Keeping the span here also makes getFirstSheet, getLastSheet and isDeleted answer from it from
  // now on.
  span_ = manager->findOrCreateSheetSpan(link, static_cast<int16_t>(std::min(first, last)),
                                         static_cast<int16_t>(std::max(first, last)));
  return span_;
}
