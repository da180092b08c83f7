// Rows and columns inserted and deleted before, inside and after the used
// range of corpus workbooks: every formula's text afterwards is its text
// before with each reference to the edited sheet renumbered by a plain
// textual rule (written here independently of the engine's adjuster), and
// after an insertion that moves every cell or none the workbook computes the
// values it computed before.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/XlsxFixture.h"

namespace {

// One edit: rows (or columns) inserted or deleted at a 0-based line.
struct Edit {
  bool rows;
  bool insert;
  int32_t at;
};

// The letters act as digits from 1 to 26 with no zero, so A is 1, Z is 26 and AB is 1 * 26 + 2 =
// 28. Only capitals give a meaningful number, which the patterns in Renumber guarantee.
int32_t ColumnNumber(const std::string& letters) {
  int32_t n = 0;
  for (char c : letters) n = n * 26 + (c - 'A' + 1);
  return n;
}

// Inverse of ColumnNumber. Taking 1 off before each step makes up for the missing zero digit: 28
// gives 27 % 26 = 1, so B, then 27 / 26 = 1, so A, for AB. Zero gives an empty string.
std::string ColumnLetters(int32_t n) {
  std::string s;
  while (n > 0) {
    s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The text of a formula with the references to `sheet` renumbered for the
// edit. `ownSheet`: unqualified references lie on the edited sheet. `free`:
// a defined name's formula, whose relative parts never move.
std::string Renumber(const std::string& text, const Edit& e, bool ownSheet, const std::string& sheet,
                     int32_t maxRow, int32_t maxCol, bool free) {
  // A sheet prefix, then a cell or area, whole columns or whole rows.
  static const std::regex kPrefix(R"(('(?:[^']|'')+'|[A-Za-z_][A-Za-z0-9_.]*)(:[A-Za-z_][A-Za-z0-9_.]*)?!)");
  // Groups 1 to 4 are the first corner: column dollar, letters, row dollar, digits. Groups 5 to 8
  // repeat this for the second corner and stay unmatched for a single cell, so group 6 tells an
  // area from a cell.
  static const std::regex kCells(R"((\$?)([A-Z]{1,3})(\$?)([0-9]+)(?::(\$?)([A-Z]{1,3})(\$?)([0-9]+))?)");
  static const std::regex kColumns(R"((\$?)([A-Z]{1,3}):(\$?)([A-Z]{1,3}))");
  static const std::regex kRows(R"((\$?)([0-9]+):(\$?)([0-9]+))");
  const auto flags = std::regex_constants::match_continuous;
  const int32_t max = e.rows ? maxRow : maxCol;
  const int32_t line = e.at + 1;  // 1-based
  // One pair of line numbers renumbered; false when the reference is cut.
  auto renumber = [&](int32_t* a, int32_t* b, bool absA, bool absB) {
    if (free && (!absA || !absB)) return true;  // a relative part of a name never moves
    // Without this, deleting a row would turn 1:65536 into 1:65535, and inserting at the first
    // line would cut the reference.
    if (*a == 1 && *b == max) return true;      // a span over the whole grid stays whole
    if (e.insert) {
      // Has to be read before *a moves. With 65536 rows and an insertion at row 5, A2:A65536
      // starts above it and keeps its end, while A10:A65536 is pushed past the grid and is cut.
      const bool across = *a < line;
      if (*a >= line) *a += 1;
      if (*b >= line) *b += 1;
      if (*a > max) return false;
      if (*b > max) {
        if (!across) return false;
        *b -= 1;  // an area across the insertion keeps its end at the grid
      }
      return true;
    }
    // A span is cut only when it lies wholly on the deleted line. Otherwise a start on that line
    // stays, as the next line moves up into it, and an end on it steps back: deleting row 5 turns
    // A5:A9 into A5:A8 and A4:A5 into A4:A4.
    if (*a == line && *b == line) return false;
    if (*a > line) *a -= 1;
    if (*b >= line) *b -= 1;
    return true;
  };
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      // A doubled quote needs no case of its own: its first half closes one literal and its second
      // opens the next at once, so both pieces are copied untouched. An unclosed quote takes the
      // rest of the text.
      const size_t close = text.find('"', i + 1);
      const size_t end = close == std::string::npos ? text.size() : close + 1;
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    // A reference may begin only where no name, number or dollar part is under way, so the A1
    // inside DATA1 is not taken for a cell.
    const bool startsWord = i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_' ||
                                        text[i - 1] == '.' || text[i - 1] == '$' || text[i - 1] == '\'');
    if (!startsWord) {
      out.push_back(text[i++]);
      continue;
    }
    std::string prefix;
    bool onSheet = ownSheet;
    size_t at = i;
    std::smatch pm;
    const std::string tail = text.substr(i);
    if (std::regex_search(tail, pm, kPrefix, flags)) {
      prefix = pm.str(0);
      at = i + static_cast<size_t>(pm.length(0));
      std::string name = pm[1].str();
      if (name.size() >= 2 && name[0] == '\'') name = name.substr(1, name.size() - 2);
      // A span of sheets such as Sheet1:Sheet3! never counts as the edited sheet, so its
      // references stay as they are.
      onSheet = pm[2].str().empty() && Upper(name) == Upper(sheet);
    }
    const std::string rest = text.substr(at);
    std::smatch m;
    int kind = 0;
    if (std::regex_search(rest, m, kCells, flags)) kind = 1;
    else if (std::regex_search(rest, m, kColumns, flags)) kind = 2;
    else if (std::regex_search(rest, m, kRows, flags)) kind = 3;
    const size_t length = kind == 0 ? 0 : static_cast<size_t>(m.length(0));
    const char after = at + length < text.size() ? text[at + length] : 0;
    // What follows the match can still show that it is no reference: LOG10 reads as column LOG,
    // row 10 until the bracket after it. The prefix and the match are then copied as they stand.
    // With no match, the prefix and one more character are copied, so the loop moves on either
    // way.
    if (kind == 0 || after == '(' || std::isalnum(static_cast<unsigned char>(after)) || after == '_') {
      out.append(text, i, at - i + (kind == 0 ? 1 : 0));
      i = at + (kind == 0 ? 1 : 0);
      if (kind != 0) {
        out.append(text, at, length);
        i = at + length;
      }
      continue;
    }
    std::string ref = m.str(0);
    if (onSheet) {
      bool ok = true;
      if (kind == 1) {
        const bool area = m[6].matched;
        int32_t c1 = ColumnNumber(m[2].str()), r1 = std::stoi(m[4].str());
        int32_t c2 = area ? ColumnNumber(m[6].str()) : c1, r2 = area ? std::stoi(m[8].str()) : r1;
        // Only the dollar on the edited axis counts: $A5 is relative for a row edit and absolute
        // for a column edit. A single cell goes through renumber as an area whose two ends
        // coincide.
        const bool absA = !(e.rows ? m[3].str() : m[1].str()).empty();
        const bool absB = area ? !(e.rows ? m[7].str() : m[5].str()).empty() : absA;
        ok = e.rows ? renumber(&r1, &r2, absA, absB) : renumber(&c1, &c2, absA, absB);
        ref = m[1].str() + ColumnLetters(c1) + m[3].str() + std::to_string(r1);
        if (area) ref += ":" + m[5].str() + ColumnLetters(c2) + m[7].str() + std::to_string(r2);
      } else if ((kind == 2) != e.rows) {
        // Reached only when the span runs along the edited axis: B:D changes with column edits and
        // 3:7 with row edits. For the other axis ref keeps the matched text.
        int32_t a = kind == 2 ? ColumnNumber(m[2].str()) : std::stoi(m[2].str());
        int32_t b = kind == 2 ? ColumnNumber(m[4].str()) : std::stoi(m[4].str());
        ok = renumber(&a, &b, !m[1].str().empty(), !m[3].str().empty());
        ref = kind == 2 ? m[1].str() + ColumnLetters(a) + ":" + m[3].str() + ColumnLetters(b)
                        : m[1].str() + std::to_string(a) + ":" + m[3].str() + std::to_string(b);
      }
      if (!ok) {
        // A cut reference shows "#REF!" in its place, its sheets with it.
        ref = "#REF!";
        prefix.clear();
      }
    }
    out += prefix + ref;
    i = at + length;
  }
  return out;
}

struct Snap {
  int32_t sheet, row, col;
  std::string text;
  int16_t type;
  double number;
  std::string shown;
  // Set when the value may change with the cell's place or from one calculation to the next; Check
  // then compares the text but not the value.
  bool positional;
};

// The words are looked for anywhere in the capitalised text, so LOOKUP also catches VLOOKUP and
// ROW catches ROWS. A needless hit costs one value comparison, while a missed word could report a
// change that the edit rightly causes.
bool Positional(const std::string& text) {
  static const char* const kWords[] = {"ROW",   "COLUMN", "ADDRESS", "CELL",  "INDIRECT", "OFFSET", "INFO",
                                       "FORMULATEXT", "NOW(", "TODAY(", "RAND", "#REF!", "INDEX", "MATCH",
                                       "LOOKUP", "ISREF", "AREAS", "SHEET"};
  const std::string u = Upper(text);
  for (const char* w : kWords)
    if (u.find(w) != std::string::npos) return true;
  return false;
}

class Workbook {
 public:
  virtual ~Workbook() = default;
  virtual xlsBook* book() = 0;
};

class XlsxWorkbook : public Workbook {
 public:
  bool open(const std::string& path) {
    if (!b_.open(KrReadFile(path)) || b_.book->ReadWorkbook() != 1) return false;
    for (int32_t i = 0; i < b_.book->getCount(); ++i) b_.book->ReadXlsxPage(i);
    return true;
  }
  xlsBook* book() override { return b_.book.get(); }

 private:
  OpenBook b_;
};

class XlsWorkbook : public Workbook {
 public:
  bool open(const std::string& path) {
    int32_t status = 0;
    if (book_.open(KrString(path.c_str()), &status) != 1) return false;
    for (int32_t i = 0; i < book_.getCount(); ++i) book_.readSheet(i, &status);
    return true;
  }
  xlsBook* book() override { return &book_; }

 private:
  xlsBiffBook book_{nullptr};
};

// Returns null when the file does not open. The grid is set through a call that names no book, so
// Check reads the row and column counts after its own open.
std::unique_ptr<Workbook> OpenWorkbook(const std::string& path) {
  std::unique_ptr<Workbook> out;
  if (path.size() > 5 && path.compare(path.size() - 5, 5, ".xlsx") == 0) {
    auto w = std::make_unique<XlsxWorkbook>();
    if (w->open(path)) out = std::move(w);
  } else {
    auto w = std::make_unique<XlsWorkbook>();
    if (w->open(path)) out = std::move(w);
  }
  // The grid the workbook lives on.
  if (out != nullptr) xlsSetLargeGrid(out->book()->isLargeGrid());
  return out;
}

void Recalculate(xlsBook* book) {
  auto* manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  // Marking the whole book first makes the recalculation replace results that were read from the
  // file or left from an earlier pass.
  manager->markBookDirty(book);
  manager->recalcGroup(book, true);
}

std::vector<Snap> Snapshot(xlsBook* book) {
  std::vector<Snap> out;
  for (int32_t s = 0; s < book->getCount(); ++s) {
    xlsSheet* sheet = book->getSheet(s);
    for (int32_t r = 0; sheet != nullptr && r < sheet->getCount(); ++r) {
      const xlsRow* row = sheet->getRow(r);
      for (int32_t c = 0; row != nullptr && c < row->getCount(); ++c) {
        const xlsCellRecord* cell = row->cellAt(c);
        if (cell == nullptr || !cell->isFormula()) continue;
        const auto* fc = static_cast<const xlsFormulaCell*>(cell);
        if (fc->formula() == nullptr || fc->isArrayCell()) continue;
        Snap snap{s, r, c, fc->formula()->toText(r, c), cell->getType(), cell->getNumber(), "", false};
        if (cell->getText() != nullptr) snap.shown = SheetUtf8(*cell->getText());
        snap.positional = fc->formula()->isVolatile() || Positional(snap.text);
        out.push_back(snap);
      }
    }
  }
  return out;
}

struct Totals {
  int64_t texts = 0, values = 0;
  std::vector<std::string> wrongText, wrongValue;
};

// Applies one edit to a fresh copy of the workbook and checks its formulas.
void Check(const std::string& path, int32_t target, const Edit& e, bool compareValues, Totals* totals) {
  std::unique_ptr<Workbook> w = OpenWorkbook(path);
  if (w == nullptr) return;
  xlsBook* book = w->book();
  xlsSheet* sheet = book->getSheet(target);
  if (sheet == nullptr) return;
  // The snapshot must hold this engine's own results, or a stale value saved in the file would
  // later look like damage done by the edit.
  Recalculate(book);
  const std::vector<Snap> before = Snapshot(book);
  std::vector<std::pair<xlsName*, std::string>> names;
  for (int32_t i = 0; i < book->getNameCount(); ++i) {
    auto* n = static_cast<xlsName*>(book->getNameAt(i));
    if (n != nullptr && n->getFormula() != nullptr) names.push_back({n, n->getFormula()->toText()});
  }
  const std::string sheetName = SheetUtf8(xlsTextBuffer(sheet->getName()));
  const int32_t maxRow = xlsRowCount(), maxCol = xlsColumnCount();
  const xlsRange line = e.rows ? xlsRange(e.at, 0, e.at, 0) : xlsRange(0, e.at, 0, e.at);
  const int32_t mode = e.rows ? xlsSheet::kWholeRows : xlsSheet::kWholeColumns;
  const int32_t result = e.insert ? sheet->insertCells(line, mode) : sheet->deleteCells(line, mode);
  if (result != 1) return;  // content at the grid's end
  const std::string where = std::filesystem::path(path).filename().string() + " " + (e.insert ? "insert " : "delete ") +
                            (e.rows ? "row " : "col ") + std::to_string(e.at) + ": ";
  for (const Snap& s : before) {
    int32_t row = s.row, col = s.col;
    if (s.sheet == target) {
      int32_t& moved = e.rows ? row : col;
      if (!e.insert && moved == e.at) continue;  // the cell went
      if (e.insert && moved >= e.at) ++moved;
      if (!e.insert && moved > e.at) --moved;
    }
    const xlsCellRecord* cell = book->getSheet(s.sheet)->getCell(row, col);
    // Built from the old text alone. For a cell on another sheet, references without a prefix lie
    // on that sheet and stay.
    const std::string want = Renumber(s.text, e, s.sheet == target, sheetName, maxRow, maxCol, false);
    ++totals->texts;
    if (cell == nullptr || !cell->isFormula()) {
      totals->wrongText.push_back(where + s.text + " lost");
      continue;
    }
    const std::string got = static_cast<const xlsFormulaCell*>(cell)->formula()->toText(row, col);
    if (got != want) totals->wrongText.push_back(where + s.text + " -> " + got + " (want " + want + ")");
  }
  for (const auto& n : names) {
    // The scope is compared with the sheet's index plus one, so unprefixed references in a name
    // scoped to the target count as lying on it.
    const std::string want = Renumber(n.second, e, n.first->getScope() == target + 1, sheetName, maxRow, maxCol, true);
    ++totals->texts;
    const std::string got = n.first->getFormula() != nullptr ? n.first->getFormula()->toText() : "<none>";
    if (got != want) totals->wrongText.push_back(where + "name " + n.second + " -> " + got + " (want " + want + ")");
  }
  if (!compareValues) return;
  Recalculate(book);
  for (const Snap& s : before) {
    if (s.positional) continue;
    int32_t row = s.row, col = s.col;
    // Adding one line fits insertions only. Deletions get here only with a line past the used
    // range, where no cell of the target sheet qualifies.
    if (s.sheet == target && (e.rows ? row : col) >= e.at) (e.rows ? row : col) += 1;
    const xlsCellRecord* cell = book->getSheet(s.sheet)->getCell(row, col);
    if (cell == nullptr) continue;
    ++totals->values;
    // Types must agree first. Anything but text is then compared through getNumber with a relative
    // tolerance: 1000 passes up to about 0.000001 away. For 0 the tolerance is 0, so the value
    // must be exact.
    const bool same = cell->getType() == s.type &&
                      (s.type == xlsValue::kText
                           ? (cell->getText() != nullptr ? SheetUtf8(*cell->getText()) : "") == s.shown
                           : (cell->getNumber() == s.number ||
                              std::fabs(cell->getNumber() - s.number) <= 1e-9 * std::fabs(s.number)));
    if (!same) totals->wrongValue.push_back(where + s.text);
  }
}

// The edits of a sheet: a line before the used range (or its first), one
// inside and one after it, of rows and of columns, each inserted and deleted.
void CheckWorkbook(const std::string& path, Totals* totals) {
  // Opened only to pick the first sheet that has a used range, then released before the edits, as
  // Check opens its own copy for each one.
  std::unique_ptr<Workbook> w = OpenWorkbook(path);
  if (w == nullptr) return;
  xlsBook* book = w->book();
  int32_t target = -1;
  xlsRange used;
  for (int32_t s = 0; s < book->getCount() && target < 0; ++s) {
    xlsSheet* sheet = book->getSheet(s);
    if (sheet == nullptr || sheet->getCount() == 0) continue;
    sheet->getUsedRange(&used);
    if (used.row1 >= 0) target = s;
  }
  w.reset();
  if (target < 0) return;
  for (bool rows : {true, false}) {
    const int32_t first = rows ? used.row1 : used.col1, last = rows ? used.row2 : used.col2;
    for (int32_t at : {first, (first + last) / 2 + 1, last + 2}) {
      // Every cell moves (inserted at the start) or none does (after the end).
      const bool everyOrNone = at == 0 || at > last;
      Check(path, target, Edit{rows, true, at}, everyOrNone, totals);
      // A deletion inside the range can take away inputs, so values are compared only when the
      // line lies beyond it.
      Check(path, target, Edit{rows, false, at}, at > last, totals);
    }
  }
}

}  // namespace

TEST(ReferenceCorpus, TextRuleAgreesWithTheHandCases) {
  const Edit insert{true, true, 4}, remove{true, false, 4};
  EXPECT_EQ(Renumber("SUM(A1:A10)+A6+\"A6\"+LOG10(2)+Sheet2!A6", insert, true, "Sheet1", 65536, 256, false),
            "SUM(A1:A11)+A7+\"A6\"+LOG10(2)+Sheet2!A6");
  EXPECT_EQ(Renumber("'My Sheet'!$A$5*A5", remove, false, "My Sheet", 65536, 256, false), "#REF!*A5");
  // A bracket breaks the area, so D8, E7, E9 and F8 are renumbered as four single cells.
  EXPECT_EQ(Renumber("D8:(E7) (E9):F8", insert, true, "S", 65536, 256, false), "D9:(E8) (E10):F9");
  EXPECT_EQ(Renumber("A4:A5+A5:A9", remove, true, "S", 65536, 256, false), "A4:A4+A5:A8");
  EXPECT_EQ(Renumber("$A$6+A6", insert, true, "S", 65536, 256, true), "$A$7+A6");
}

TEST(ReferenceCorpus, FormulasFollowInsertedAndDeletedLines) {
  const std::string root = KrCorpusDir();
  std::vector<std::string> files;
  for (const char* f : {"xls/FormulaEvalTestData.xls", "xls/3dFormulas.xls", "xls/testNames.xls",
                        "xls/shared_formulas.xls", "xlsx/shared_formulas.xlsx"})
    if (std::filesystem::exists(root + "/" + f)) files.push_back(root + "/" + f);
  std::error_code error;
  std::vector<std::string> formulas;
  for (const auto& e : std::filesystem::directory_iterator(root + "/xlsx/formulas", error))
    if (e.path().extension() == ".xlsx") formulas.push_back(e.path().string());
  // Directory order is not specified, so sorting keeps the choice of every fourth file the same
  // from run to run.
  std::sort(formulas.begin(), formulas.end());
  for (size_t i = 0; i < formulas.size(); i += 4) files.push_back(formulas[i]);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  Totals totals;
  for (const std::string& f : files) CheckWorkbook(f, &totals);
  std::printf("%zu workbooks: %lld texts and %lld values compared\n", files.size(),
              static_cast<long long>(totals.texts), static_cast<long long>(totals.values));
  // Check and CheckWorkbook return without a word when a file does not open, and Check also when
  // an edit is refused, so these floors keep the test from passing with little compared.
  EXPECT_GT(totals.texts, 10000);
  EXPECT_GT(totals.values, 1000);
  for (size_t i = 0; i < std::min<size_t>(totals.wrongText.size(), 20); ++i) ADD_FAILURE() << totals.wrongText[i];
  EXPECT_EQ(totals.wrongText.size(), 0u);
  for (size_t i = 0; i < std::min<size_t>(totals.wrongValue.size(), 20); ++i) ADD_FAILURE() << totals.wrongValue[i];
  EXPECT_EQ(totals.wrongValue.size(), 0u);
}
