/*
 * Reads the link part of an external workbook and rewrites formulas that refer to such books by
 * number. XlsxExternalBook::read takes the book's file name from the package, then lets LinkReader
 * collect the sheet names and cached cell values. The cells are sorted and handed row by row to
 * the workbook's formula manager as the link's cache. XlsxNameExternalBooks works on text alone:
 * it replaces "[n]" with the file name of the nth book, so the books must have been read first for
 * their names to be there.
 */
#include "sheet/import/XlsxExternalLinks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <utility>

#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsBook.h"
#include "sheet/values/xlsValue.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

// The link's cache keeps rows and columns of the binary grid.
constexpr int32_t kCacheRows = 65536, kCacheColumns = 256;

// How deep the reader is in the cached data. The value travels in the binding's user1, and user2
// carries the sheet index from sheetData down to the values.
enum Place : uintptr_t { kTop = 0, kSheet = 1, kRow = 2, kCell = 3 };

int32_t ErrorCode(const std::string& text) {
  static const std::pair<const char*, int32_t> kErrors[] = {
      {"#NULL!", xlsValue::kNull}, {"#DIV/0!", xlsValue::kDiv0}, {"#VALUE!", xlsValue::kValue},
      {"#REF!", xlsValue::kRef},   {"#NAME?", xlsValue::kName},  {"#NUM!", xlsValue::kNum},
      {"#N/A", xlsValue::kNA}};
  for (const auto& e : kErrors)
    if (text == e.first) return e.second;
  // An error text outside the table is kept as an error, not as text.
  return xlsValue::kNA;
}

// One cached value; sheet is the position of its name among the sheetName elements, row and col
// count from 0.
struct Cell {
  int32_t sheet, row, col;
  xlsOperand value;
};

class LinkReader : public XmlHandler {
 public:
  explicit LinkReader(XlsxExternalBook* book) : book_(book) {}
  std::vector<Cell> cells;
  std::vector<bool> sheetHasData;

  int32_t CallbackStartElement(XmlCallbackFrame* f) override {
    const char* local = XlsxLocalName(f->element->name);
    const char* const* a = f->element->attributes;
    const uintptr_t place = f->binding.user1;
    if (place == kTop && std::strcmp(local, "sheetName") == 0) {
      // Past the bound, names are dropped, and a later sheetData with such an index is skipped by
      // the range check below. Both lists grow together, so one index serves both.
      if (book_->sheets.size() < XlsxExternalBook::kMaxSheets) {
        const char* v = XlsxFindAttr(a, "val");
        book_->sheets.emplace_back(v != nullptr ? v : "");
        sheetHasData.push_back(false);
      }
      f->flags |= kXmlSkip;
      return 1;
    }
    if (place == kTop && std::strcmp(local, "sheetData") == 0) {
      const char* id = XlsxFindAttr(a, "sheetId");
      const int32_t sheet = id != nullptr ? XlsxReadInt(id) : -1;
      // A sheet id that names no sheet leaves its values out.
      if (sheet < 0 || static_cast<size_t>(sheet) >= book_->sheets.size()) {
        f->flags |= kXmlSkip;
        return 1;
      }
      // Set even when no cell follows, so that read() still begins a cached sheet for it.
      sheetHasData[static_cast<size_t>(sheet)] = true;
      f->binding.user1 = kSheet;
      f->binding.user2 = static_cast<uintptr_t>(sheet);
      return 1;
    }
    if (place == kSheet && std::strcmp(local, "row") == 0) {
      // Rows are numbered from 1 in the part and from 0 here: "1" becomes 0, and "65536" becomes
      // 65535, the last row accepted.
      row_ = XlsxReadInt(XlsxFindAttr(a, "r")) - 1;
      if (row_ < 0 || row_ >= kCacheRows) {
        f->flags |= kXmlSkip;
        return 1;
      }
      f->binding.user1 = kRow;
      return 1;
    }
    if (place == kRow && std::strcmp(local, "cell") == 0) {
      const char* r = XlsxFindAttr(a, "r");
      col_ = r != nullptr ? ParseColumnLetters(r) : -1;
      // A cell's own row, when it names one, is the one that counts.
      const int32_t ownRow = r != nullptr ? ParseRowNumber(r) - 1 : -1;
      cellRow_ = ownRow >= 0 ? ownRow : row_;
      const char* t = XlsxFindAttr(a, "t");
      // A missing type means a number; any type other than "b", "e" and "n" is kept as text.
      type_ = t == nullptr ? 'n' : std::strcmp(t, "b") == 0 ? 'b' : std::strcmp(t, "e") == 0 ? 'e'
                                 : std::strcmp(t, "n") == 0 ? 'n' : 's';
      // The row is tested again because the cell's own row may differ from the one that passed the
      // test at the row element.
      if (col_ < 0 || col_ >= kCacheColumns || cellRow_ < 0 || cellRow_ >= kCacheRows) {
        f->flags |= kXmlSkip;
        return 1;
      }
      f->binding.user1 = kCell;
      return 1;
    }
    // The value element keeps the kCell binding, by which the end callback knows it.
    if (place == kCell && std::strcmp(local, "v") == 0) return 1;
    // At the top, unknown elements are entered, since the names and data may be nested in them;
    // inside the data they are skipped.
    if (place != kTop) f->flags |= kXmlSkip;
    return 1;
  }

  int32_t CallbackEndElement(XmlCallbackFrame* f) override {
    if (f->binding.user1 != kCell || std::strcmp(XlsxLocalName(f->element->name), "v") != 0) return 1;
    // Past the bound further values are dropped, but reading goes on and does not fail.
    if (cells.size() >= XlsxExternalBook::kMaxCells) return 1;
    const std::string text(f->element->text != nullptr ? f->element->text : "",
                           f->element->text != nullptr ? static_cast<size_t>(f->element->textLength) : 0);
    Cell c{static_cast<int32_t>(f->binding.user2), cellRow_, col_, xlsOperand()};
    switch (type_) {
      case 'b':
        c.value.setBool(text == "1" || text == "true");
        break;
      case 'e':
        c.value.setError(ErrorCode(text));
        break;
      case 's':
        c.value.setText(text);
        break;
      default: {
        double d = 0;
        // Text that does not read as a number is cached as 0.
        c.value.setNumber(XlsxReadDouble(text.c_str(), &d) ? d : 0);
      }
    }
    cells.push_back(std::move(c));
    return 1;
  }

 private:
  XlsxExternalBook* book_;
  int32_t row_ = -1, col_ = -1, cellRow_ = -1;
  char type_ = 'n';
};

// A relationship target's file name with its %XX escapes decoded.
std::string Unescaped(const std::string& s) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs two hex digits after the sign, so "My%20Book" gives "My Book" while "100%"
    // stays as it is. Decoded bytes are not scanned again: "%2541" gives "%41".
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Letters, digits, "_", "." and bytes from 0x80 up need no quotes: "Book1.xlsx" does not, "My
// Book.xlsx" does.
bool NeedsQuotes(const std::string& s) {
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_' && c != '.' &&
        static_cast<unsigned char>(c) < 0x80)
      return true;
  return false;
}

}  // namespace

bool XlsxExternalBook::read(OoxmlPackage& package, xlsBook* book) {
  KrString path;
  if (package.getExternalLinkPath(relationshipId.c_str(), &path)) {
    fileName.clear();
    KrAppendUtf16AsUtf8(&fileName, reinterpret_cast<const uint16_t*>(path.unicode()), static_cast<size_t>(path.length()));
    // Decoding comes before the brackets are removed, so that escaped brackets go too.
    fileName = Unescaped(fileName);
    // A book's name never holds the brackets that close it in a formula.
    fileName.erase(std::remove_if(fileName.begin(), fileName.end(), [](char c) { return c == '[' || c == ']'; }),
                   fileName.end());
  }
  LinkReader reader(this);
  const XmlHandlerBinding binding = {&reader, 0, 0};
  const bool ok = package.readExternalLink(binding, relationshipId.c_str());
  auto* manager = book != nullptr ? dynamic_cast<xlsFormulaManager*>(book->getFormulaContext()) : nullptr;
  // Without a formula manager or a file name there is no link to fill; the sheet names read so far
  // stay in this object.
  if (manager == nullptr || fileName.empty()) return ok;
  xlsSupBook* link = manager->findOrCreateLink(nullptr, 0, fileName, book);
  if (link == nullptr) return ok;
  std::vector<int32_t> at(sheets.size(), -1);
  for (size_t i = 0; i < sheets.size(); ++i) at[i] = link->findOrAddSheet(sheets[i]);
  // The loops below walk the cells once in runs of equal sheet and row, whatever order the part
  // gave them in. The sort is stable so that, of two cells at one place, the earlier one in the
  // part comes first and is kept.
  std::stable_sort(reader.cells.begin(), reader.cells.end(), [](const Cell& a, const Cell& b) {
    return a.sheet != b.sheet ? a.sheet < b.sheet : a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  size_t i = 0;
  for (size_t s = 0; s < sheets.size(); ++s) {
    if (!reader.sheetHasData[s] || at[s] < 0) continue;
    const size_t from = i;
    std::map<int32_t, int32_t> rows;
    for (size_t k = i; k < reader.cells.size() && reader.cells[k].sheet == static_cast<int32_t>(s); ++k)
      rows[reader.cells[k].row] += 1;
    // The count passed is that of distinct rows, held between 1 and 32767; a sheet with no cells
    // passes 1.
    link->beginCachedSheet(std::max<int32_t>(1, static_cast<int32_t>(std::min<size_t>(rows.size(), 32767))), at[s]);
    for (i = from; i < reader.cells.size() && reader.cells[i].sheet == static_cast<int32_t>(s);) {
      const int32_t row = reader.cells[i].row;
      const int32_t first = reader.cells[i].col;
      std::vector<xlsOperand> values;
      int32_t last = first;
      for (; i < reader.cells.size() && reader.cells[i].sheet == static_cast<int32_t>(s) && reader.cells[i].row == row;
           ++i) {
        const int32_t col = reader.cells[i].col;
        if (col < last && !values.empty()) continue;  // a column given twice keeps the first
        while (last < col) values.emplace_back(), ++last;
        values.push_back(reader.cells[i].value);
        last = col + 1;
      }
      // Counts the gap fillers too, and must come before the values are moved away.
      cachedCells += static_cast<int64_t>(values.size());
      link->addCachedRow(last - 1, first, row, std::move(values));
    }
  }
  // Cells of sheets that come after every named one were dropped on reading.
  return ok;
}

std::string XlsxNameExternalBooks(const std::string& formula, const std::vector<XlsxExternalBook>& books) {
  if (books.empty() || formula.find('[') == std::string::npos) return formula;
  std::string out;
  out.reserve(formula.size() + 32);
  bool inString = false;
  for (size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (c == '"') {
      // A doubled quote inside a string flips this twice, so the scan is still inside the string
      // afterwards.
      inString = !inString;
      out.push_back(c);
      continue;
    }
    const bool quoted = c == '\'' && i + 1 < formula.size() && formula[i + 1] == '[';
    const size_t open = quoted ? i + 1 : i;
    // A bracket right after a name character, "." or "]" belongs to what precedes it, as in
    // "Table1[Col]", and is copied.
    if (inString || formula[open] != '[' ||
        (!quoted && i > 0 && (std::isalnum(static_cast<unsigned char>(formula[i - 1])) != 0 || formula[i - 1] == '_' ||
                              formula[i - 1] == ']' || formula[i - 1] == '.'))) {
      out.push_back(c);
      continue;
    }
    size_t close = open + 1;
    int64_t n = 0;
    // The limit on n stops the loop after at most a few digits, so a long run cannot overflow.
    while (close < formula.size() && std::isdigit(static_cast<unsigned char>(formula[close])) != 0 && n < 100000)
      n = n * 10 + (formula[close++] - '0');
    // Books are numbered from 1. With three books, "[0]", "[4]" and "[Col]" are left unchanged, as
    // is the number of a book without a name.
    if (close == open + 1 || close >= formula.size() || formula[close] != ']' || n < 1 ||
        static_cast<size_t>(n) > books.size() || books[static_cast<size_t>(n - 1)].fileName.empty()) {
      out.push_back(c);
      continue;
    }
    const std::string& name = books[static_cast<size_t>(n - 1)].fileName;
    // With "Bob's.xlsx" as book 1, "'[1]My Sheet'!A1" becomes "'[Bob''s.xlsx]My Sheet'!A1":
    // apostrophes are doubled, and the sheet name and closing quote are copied by the following
    // passes.
    if (quoted) {
      out += "'[";
      for (char k : name) {
        out.push_back(k);
        if (k == '\'') out.push_back('\'');
      }
      out.push_back(']');
      i = close;
      continue;
    }
    // Unquoted: the sheet name runs to the "!"; the whole prefix is quoted
    // when the book's name needs it.
    size_t bang = close + 1;
    while (bang < formula.size() && formula[bang] != '!' &&
           (std::isalnum(static_cast<unsigned char>(formula[bang])) != 0 || formula[bang] == '_' ||
            formula[bang] == '.' || static_cast<unsigned char>(formula[bang]) >= 0x80))
      ++bang;
    const std::string sheet = formula.substr(close + 1, bang - close - 1);
    // With "My Book.xlsx" as book 1, "[1]Sheet1!A1" becomes "'[My Book.xlsx]Sheet1'!A1".
    if (bang < formula.size() && formula[bang] == '!' && NeedsQuotes(name) && !sheet.empty()) {
      out += "'[";
      for (char k : name) {
        out.push_back(k);
        if (k == '\'') out.push_back('\'');
      }
      out += "]" + sheet + "'";
      // Stops one short of the "!", which the next pass copies.
      i = bang - 1;
      continue;
    }
    out += "[" + name + "]";
    i = close;
  }
  return out;
}
