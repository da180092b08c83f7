// Formulas of Excel-saved workbooks evaluated against Excel's cached results.
// The tables come from tools/extract_formula_cases.py, run into the build tree
// before this test. Each formula is evaluated alone, the other formula cells
// holding their cached values; a shared formula's master text is parsed at
// the master cell and evaluated at the dependent cell.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "SheetTestHelpers.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"

namespace {
// One pass from left to right, so an escaped backslash followed by a t gives a backslash and a t,
// not a tab. An unknown escape yields the character itself, and a lone backslash at the end of the
// text is kept.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Returns at least one field, even for an empty line, so callers may read the first without a
// check. Empty fields are kept: "a", tab, tab, "b" gives three. Lines are split before unescape
// runs, or a tab inside a formula or value would shift the fields after it.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

// Looks the text up among the names errorText gives for codes 1 to 7. 0 means no match, which
// callers must handle, as it is not an error code.
int32_t errorCode(const std::string& text) {
  for (int32_t code = 1; code <= 7; ++code) {
    if (text == errorText(code)) return code;
  }
  return 0;
}

// One cell line of a table. The row and column are read from the address. A dependent of a shared
// formula has an empty formula and finds its master by sheet and si; ref is the range an array
// formula fills.
struct Cell {
  int32_t sheet = 0, row = 0, col = 0;
  std::string a1, type, value, kind, formula, si, ref;
};

// Spaces outside strings removed and letters upper-cased outside strings:
// the stored text and the rendered text compare in this form.
std::string normalise(const std::string& text) {
  std::string out;
  bool inString = false, inQuote = false;
  for (char c : text) {
    // A doubled quote inside a string flips the flag twice, so the string goes on. Each kind of
    // quote is ignored inside the other: an apostrophe in a string opens no sheet name.
    if (c == '"' && !inQuote) inString = !inString;
    if (c == '\'' && !inString) inQuote = !inQuote;
    if (!inString && !inQuote && (c == ' ' || c == '\n' || c == '\r' || c == '\t')) continue;
    // Quoted sheet names lose their case too but keep their spaces: 'My Sheet'!a1 becomes 'MY
    // SHEET'!A1. Bytes of non-ASCII letters fall outside a to z and pass unchanged.
    if (!inString && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    out.push_back(c);
  }
  return out;
}

// Expects text that went through normalise; a lower-case function name would not be found.
bool isVolatileText(const std::string& upper) {
  return upper.find("NOW(") != std::string::npos || upper.find("TODAY(") != std::string::npos ||
         upper.find("RAND(") != std::string::npos ||
         upper.find("RANDBETWEEN(") != std::string::npos;
}

// The environment variable wins over the directory compiled in, unless it is unset or empty.
std::string casesDir() {
  const char* env = std::getenv("KR_FORMULA_CASES_DIR");
  if (env != nullptr && *env != 0) return env;
  return KR_FORMULA_CASES_DIR;
}

// The first five count formulas evaluated alone, the last two the recalculation of the whole
// workbook. A formula whose round trip fails is still evaluated, so it may count as matched as
// well. An array formula adds one to unsupported, but one per compared cell to the other results.
struct Counts {
  int32_t matched = 0, unsupported = 0, listed = 0, failed = 0, roundTripFailed = 0;
  int32_t fullMatched = 0, fullFailed = 0;
};

// A computed value against Excel's cached one (type and value; volatile
// functions by type only).
bool matchesCached(const Cell& c, const xlsOperand& r, bool isVolatile) {
  if (isVolatile) return c.type == "n" && r.type == xlsOperand::kNumber;
  if (c.type == "n" && r.type == xlsOperand::kNumber) {
    const double want = std::strtod(c.value.c_str(), nullptr);
    const double diff = std::fabs(want - r.number);
    // The tolerance is relative: for a cached 1000 a difference of about 1e-6 passes. A cached 0
    // needs its own absolute limit, since a relative one would shrink with the result and accept
    // nothing but an exact 0.
    return want == 0 ? std::fabs(r.number) <= 1e-15
                     : diff <= 1e-9 * std::max(std::fabs(want), std::fabs(r.number));
  }
  if (c.type == "s") return r.type == xlsOperand::kText && r.text == c.value;
  if (c.type == "b") return r.type == xlsOperand::kBoolean && (r.number != 0) == (c.value == "1");
  if (c.type == "e") {
    // "#FORMULA!" is written to files as "#N/A".
    const int32_t code = r.type == xlsOperand::kError ? static_cast<int32_t>(r.number) : 0;
    // The test against 0 matters: a result that is no error and an error text that errorCode does
    // not know both give 0 and would otherwise match.
    return code != 0 && (code == errorCode(c.value) || (code == 8 && c.value == "#N/A"));
  }
  return false;
}

// Evaluates the formula once at its own cell, then compares each cell of its range that the table
// holds. These cells do not join the later recalculation; they keep their cached values there.
void runArrayFormula(const Cell& c, const std::string& file, const std::set<std::string>& listed,
                     xlsBook* book, bool date1904,
                     const std::map<std::tuple<int32_t, int32_t, int32_t>, const Cell*>& byPosition,
                     Counts* counts, std::vector<std::string>* failures) {
  const std::string upper = normalise(c.formula);
  // A bracket anywhere in the text, even inside a string, sets the formula aside as unsupported,
  // as do the two prefixes.
  if (c.formula.empty() || upper.find("_XLFN.") != std::string::npos ||
      upper.find("_XLWS.") != std::string::npos || upper.find('[') != std::string::npos) {
    ++counts->unsupported;
    return;
  }
  xlsSheetCellSource source(book, c.sheet);
  xlsFormulaParser parser;
  parser.setWorkbook(&source, c.sheet, false);
  xlsFormula formula;
  // Unlike in runWorkbook, a formula that does not parse counts as unsupported here, not as
  // failed.
  if (parser.parse(c.formula, c.row, c.col, &formula) != 0) {
    ++counts->unsupported;
    return;
  }
  xlsRangeRef range;
  range.row1 = range.row2 = c.row;
  range.col1 = range.col2 = c.col;
  // With no ref, or one that cannot be read, the range is the formula's own cell. It is set again
  // after a failed read, so nothing written by that read remains.
  if (!c.ref.empty() && readA1Reference(c.ref.data(), c.ref.size(), &range) == 0) {
    range.row1 = range.row2 = c.row;
    range.col1 = range.col2 = c.col;
  }
  for (const xlsToken& t : formula.tokens) {
    if (t.code == kPtgFuncVar && !xlsCalculator::isImplemented(t)) {
      ++counts->unsupported;
      return;
    }
  }
  xlsCalculator calc(&source);
  calc.setDate1904(date1904);
  xlsOperand r;
  calc.evaluateArray(formula, c.row, c.col, &r);
  for (int32_t row = range.row1; row <= range.row2; ++row) {
    for (int32_t col = range.col1; col <= range.col2; ++col) {
      auto it = byPosition.find({c.sheet, row, col});
      // Cells of the range without a line in the table have no cached value to compare.
      if (it == byPosition.end()) continue;
      const Cell& want = *it->second;
      // A place past the matrix is #N/A; a plain result fills the range.
      xlsOperand element;
      if (r.type == xlsOperand::kArray) {
        const int32_t i = row - range.row1, j = col - range.col1;
        // Items lie row by row. With a result of 2 rows by 3 columns over A1:C3, B2 has i = 1 and
        // j = 1 and takes item 1 * 3 + 1 = 4, while row 3 has i = 2 and is past the matrix.
        if (i < r.arrayRows && j < r.arrayColumns)
          element = r.items[static_cast<size_t>(i) * r.arrayColumns + j];
        else
          element.setError(7);
      } else {
        element = r;
      }
      std::string a1;
      appendA1CellRef(a1, row, col, false, false);
      // The same key as runWorkbook builds, and the form the list of deviations must use: file,
      // tab, address, then "@" and the sheet index for any sheet but the first. B2 on the second
      // sheet ends in "B2@1".
      const std::string key = file + "\t" + a1 + (c.sheet != 0 ? "@" + std::to_string(c.sheet) : "");
      if (matchesCached(want, element, false)) {
        ++counts->matched;
      } else if (listed.count(key) != 0) {
        ++counts->listed;
      } else {
        ++counts->failed;
        failures->push_back(key + "\tarray " + c.formula + "\twant " + want.type + ":" + want.value +
                            " got " + SheetResultText(element));
      }
    }
  }
}

// Works in two passes over one book. The first evaluates each formula alone against the cached
// values; the second replaces those values with formula cells and recalculates them all. The order
// is fixed, as the first pass needs the cached values still in the cells.
Counts runWorkbook(const std::string& path, const std::set<std::string>& listed,
                   std::vector<std::string>* failures) {
  Counts counts;
  std::ifstream in(path);
  std::string line, file;
  bool date1904 = false;
  std::vector<std::string> sheetNames;
  std::vector<std::vector<std::string>> names;
  std::vector<Cell> cells;
  while (std::getline(in, line)) {
    auto f = splitTabs(line);
    if (f[0] == "#file" && f.size() >= 2) {
      file = unescape(f[1]);
    } else if (f[0] == "#date1904" && f.size() >= 2) {
      date1904 = f[1] == "1";
    } else if (f[0] == "#sheet" && f.size() >= 3) {
      // The order of these lines gives the sheet index that cell lines refer to; the field f[1] is
      // not read.
      sheetNames.push_back(unescape(f[2]));
    } else if (f[0] == "#name" && f.size() >= 4) {
      names.push_back({unescape(f[1]), f[2], unescape(f[3])});
    } else if (f.size() >= 9) {
      Cell c;
      c.sheet = std::atoi(f[0].c_str());
      c.a1 = f[1];
      xlsRangeRef r;
      // A line whose address cannot be read is dropped and appears in no count.
      if (readA1Reference(c.a1.data(), c.a1.size(), &r) == 0) continue;
      c.row = r.row1;
      c.col = r.col1;
      c.type = f[2];
      c.value = unescape(f[3]);
      c.kind = f[5];
      c.formula = unescape(f[6]);
      c.si = f[7];
      c.ref = f[8];
      cells.push_back(std::move(c));
    }
  }
  xlsBook* book = new xlsBook(nullptr, false, true);
  book->reset(true);
  // The whole recalculation counts dates as the workbook does.
  book->date1904 = date1904 ? 1 : 0;
  book->getNumFormatContext()->date1904 = date1904;
  // Adds only the sheets still lacking, whatever number the book has after its reset.
  while (book->getCount() < static_cast<int32_t>(sheetNames.size()))
    book->addSheet(book->getCount());
  for (size_t i = 0; i < sheetNames.size(); ++i)
    book->getSheet(static_cast<int32_t>(i))
        ->setName(utf8ToKrString(sheetNames[i].data(), sheetNames[i].size()));
  for (const Cell& c : cells) {
    xlsSheet* sheet = book->getSheet(c.sheet);
    // Cells of type "z" get no value in the book, but stay in the list, so a formula in one is
    // still evaluated.
    if (sheet == nullptr || c.type == "z") continue;
    xlsCellRecord* cell = sheet->getOrCreateCell(c.row, c.col);
    if (cell == nullptr) continue;
    if (c.type == "n")
      cell->setNumber(std::strtod(c.value.c_str(), nullptr));
    else if (c.type == "s")
      cell->setString(utf8ToKrString(c.value.data(), c.value.size()));
    else if (c.type == "b")
      cell->setBool(c.value == "1");
    else if (c.type == "e")
      cell->setError(errorCode(c.value) != 0 ? errorCode(c.value) : 7);
  }
  for (const auto& n : names) {
    xlsName* name = new xlsName(book);
    std::string text = n[0];
    // Built-in names carry this prefix in files: "_xlnm.Print_Area" is stored as "Print_Area".
    if (text.compare(0, 6, "_xlnm.") == 0) text = text.substr(6);
    name->setName(utf8ToKrString(text.data(), text.size()));
    // Scope 0 is kept for a name without a sheet, so sheet indexes move up by one: "0" becomes 1.
    name->setScope(n[1].empty() ? 0 : std::atoi(n[1].c_str()) + 1);
    name->setPendingText(n[2]);
    book->addName(name);
  }
  std::map<std::tuple<int32_t, int32_t, int32_t>, const Cell*> byPosition;
  // The maps and toRecalc point into cells, which must not grow or be reordered from here on. If
  // an address occurs twice, the later line wins.
  for (const Cell& c : cells) byPosition[{c.sheet, c.row, c.col}] = &c;
  // Shared formula masters by sheet and si.
  std::map<std::pair<int32_t, std::string>, const Cell*> masters;
  // The sheet is part of the key, so equal si values on two sheets stay apart.
  for (const Cell& c : cells) {
    if (c.kind == "shared" && !c.formula.empty()) masters[{c.sheet, c.si}] = &c;
  }
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  (void)table;
  // A formula kept for the second pass. The master is the cell itself unless the cell depends on a
  // shared formula.
  struct Supported {
    const Cell* cell;
    const Cell* master;
    bool isVolatile;
  };
  std::vector<Supported> toRecalc;
  for (const Cell& c : cells) {
    if (c.kind.empty()) continue;
    const Cell* master = &c;
    if (c.kind == "shared" && c.formula.empty()) {
      auto it = masters.find({c.sheet, c.si});
      // A dependent whose master is not in the table has no text to evaluate and is not counted.
      if (it == masters.end()) continue;
      master = it->second;
    }
    const std::string& text = master->formula;
    const std::string key =
        file + "\t" + c.a1 + (c.sheet != 0 ? "@" + std::to_string(c.sheet) : "");
    const bool isListed = listed.count(key) != 0;
    const std::string upper = normalise(text);
    if (c.kind != "normal" && c.kind != "shared") {
      // Array formulas and dynamic-array spills are computed as arrays, and
      // every cell of their range compared with its place of the result.
      runArrayFormula(c, file, listed, book, date1904, byPosition, &counts, failures);
      continue;
    }
    if (upper.find("_XLFN.") != std::string::npos || upper.find("_XLWS.") != std::string::npos ||
        upper.find('[') != std::string::npos) {
      ++counts.unsupported;
      continue;
    }
    xlsSheetCellSource source(book, c.sheet);
    xlsFormulaParser parser;
    parser.setWorkbook(&source, c.sheet, false);
    xlsFormula formula;
    // Relative references are taken from the master's position and move with the cell evaluated:
    // "A1*2" parsed at C1 and evaluated at C3 reads A3.
    const int16_t error = parser.parse(text, master->row, master->col, &formula);
    bool supported = error == 0;
    for (const xlsToken& t : formula.tokens) {
      if (t.code == kPtgFuncVar && !xlsCalculator::isImplemented(t)) supported = false;
    }
    // Only a cell with its own text is rendered back, so a shared formula is checked once, at its
    // master. A listed cell is excused without being counted here.
    if (error == 0 && master == &c && normalise(formula.toText()) != upper) {
      if (!isListed) {
        ++counts.roundTripFailed;
        failures->push_back(key + "\tround trip: " + text + " -> " + formula.toText());
      }
    }
    if (!supported && error == 0) {
      ++counts.unsupported;
      continue;
    }
    if (error != 0) {
      if (isListed) {
        ++counts.listed;
      } else {
        ++counts.failed;
        failures->push_back(key + "\tparse error " + std::to_string(error) + ": " + text);
      }
      continue;
    }
    xlsCalculator calc(&source);
    calc.setDate1904(date1904);
    xlsOperand r;
    calc.evaluate(formula, c.row, c.col, &r);
    const std::string got = SheetResultText(r);
    const bool ok = matchesCached(c, r, isVolatileText(upper));
    // Recorded before the result is judged, so formulas that failed alone are recalculated with
    // the workbook too.
    toRecalc.push_back(Supported{&c, master, isVolatileText(upper)});
    if (ok) {
      ++counts.matched;
    } else if (isListed) {
      ++counts.listed;
    } else {
      ++counts.failed;
      failures->push_back(key + "\t" + text + "\twant " + c.type + ":" + c.value + " got " + got);
    }
  }
  // The whole workbook recalculated: the supported formulas become formula
  // cells (stored last to first, so the order of filling cannot matter),
  // their results cleared, and every cell computed in dependency order.
  auto* manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
  // The index is unsigned: it is tested before the decrement, so the body sees size - 1 down to 0
  // and does not run for an empty list.
  for (size_t k = toRecalc.size(); k-- > 0;) {
    const Cell& c = *toRecalc[k].cell;
    const Cell& m = *toRecalc[k].master;
    xlsSheet* sheet = book->getSheet(c.sheet);
    int16_t error = 0;
    // Compiled at the master's position, as in the first pass, though the cell is created at the
    // dependent's.
    const xlsFormula* f = manager->compileFormula(book, c.sheet, m.row, m.col, m.formula, &error);
    xlsCellRecord* old = sheet->getCell(c.row, c.col);
    // Without a compiled formula or a record to replace, the cell keeps what it holds.
    if (f == nullptr || old == nullptr) continue;
    xlsFormulaCell* cell =
        static_cast<xlsFormulaCell*>(manager->createFormulaCell(sheet, c.row, c.col));
    cell->setFormatIndex(old->getFormatIndex());
    cell->swapFormula(f);
    // Clears the cached result: a cell the recalculation missed would otherwise pass with Excel's
    // own value.
    cell->setNumber(0);
    sheet->setCellAt(c.row, c.col, cell);
    // Released last, since its format index is read above and the sheet must hold the new cell
    // first.
    old->release();
  }
  // Marked once all the formula cells are in place, so that the recalculation covers every one of
  // them.
  manager->markBookDirty(book);
  manager->recalcGroup(book, true);
  for (const Supported& s : toRecalc) {
    const Cell& c = *s.cell;
    const std::string key =
        file + "\t" + c.a1 + (c.sheet != 0 ? "@" + std::to_string(c.sheet) : "");
    xlsSheetCellSource source(book, c.sheet);
    xlsOperand r;
    // Reads what the recalculation left in the cell; nothing is evaluated again here.
    source.readCell(c.sheet, c.row, c.col, &r);
    // A listed cell counts as matched here, with no separate count, so this number includes known
    // deviations.
    if (matchesCached(c, r, s.isVolatile) || listed.count(key) != 0) {
      ++counts.fullMatched;
    } else {
      ++counts.fullFailed;
      failures->push_back(key + "\tfull recalculation: " + s.master->formula + "\twant " + c.type +
                          ":" + c.value + " got " + SheetResultText(r));
    }
  }
  // The failures hold finished strings, so they outlive the book and the cells.
  delete book;
  return counts;
}
}  // namespace

TEST(FormulaCorpus, CachedResultsMatch) {
  const std::string dir = casesDir();
  DIR* d = opendir(dir.c_str());
  // A missing directory skips the test, while one that exists without any table fails it below.
  if (d == nullptr) GTEST_SKIP() << "no formula case tables in " << dir;
  std::vector<std::string> files;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tsv") == 0) files.push_back(dir + "/" + n);
  }
  closedir(d);
  // readdir promises no order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const std::set<std::string> listed = SheetKnownDeviations(KR_FORMULA_DEVIATIONS);
  Counts total;
  std::vector<std::string> failures;
  for (const std::string& f : files) {
    const Counts c = runWorkbook(f, listed, &failures);
    std::printf(
        "%-48s matched %5d  unsupported %5d  listed %4d  failed %4d  round trip %3d  "
        "full recalculation %5d (failed %d)\n",
        f.substr(f.find_last_of('/') + 1).c_str(), c.matched, c.unsupported, c.listed, c.failed,
        c.roundTripFailed, c.fullMatched, c.fullFailed);
    total.fullMatched += c.fullMatched;
    total.fullFailed += c.fullFailed;
    total.matched += c.matched;
    total.unsupported += c.unsupported;
    total.listed += c.listed;
    total.failed += c.failed;
    total.roundTripFailed += c.roundTripFailed;
  }
  std::printf("total: matched %d, unsupported %d, listed %d, failed %d, round trip failed %d\n",
              total.matched, total.unsupported, total.listed, total.failed, total.roundTripFailed);
  // Only the printed list stops at 200 lines; the totals checked below count every failure.
  for (size_t i = 0; i < failures.size() && i < 200; ++i)
    std::printf("FAIL %s\n", failures[i].c_str());
  // Unsupported and listed formulas are reported but do not fail the test. EXPECT lets the
  // remaining totals be checked after a failure.
  EXPECT_EQ(total.failed, 0);
  EXPECT_EQ(total.roundTripFailed, 0);
  std::printf("full recalculation: matched %d, failed %d\n", total.fullMatched, total.fullFailed);
  EXPECT_EQ(total.fullFailed, 0);
}
