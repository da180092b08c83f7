#include "sheet/chart/reader/ChartSeriesSource.h"

#include <algorithm>

#include "common/text/KrUtf8.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/notes/xlsName.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellIterator.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

std::string utf8Of(const KrString& s) {
  std::string out;
  if (s.length() > 0)
    KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  return out;
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A sheet name as a reference writes it, without its quotes ('' stands for ').
std::string unquotedSheetName(const std::string& sheetName) {
  if (sheetName.size() < 2 || sheetName.front() != '\'' || sheetName.back() != '\'') return sheetName;
  std::string unquoted;
  for (size_t i = 1; i + 1 < sheetName.size(); ++i) {
    unquoted += sheetName[i];
    if (sheetName[i] == '\'' && sheetName[i + 1] == '\'') ++i;
  }
  return unquoted;
}

}  // namespace

namespace {

// The areas of a reference text: one, or each of a parenthesised list
// ("(Sheet1!$A$1:$A$3,Sheet1!$A$5)"), split at the commas outside quotes.
std::vector<std::string> referenceAreas(const std::string& reference) {
  std::string ref = reference;
  if (!ref.empty() && ref[0] == '=') ref.erase(0, 1);
  if (ref.empty() || ref[0] != '(') return {ref};
  const size_t close = ref.rfind(')');
  ref = ref.substr(1, close == std::string::npos || close == 0 ? std::string::npos : close - 1);
  std::vector<std::string> areas;
  std::string part;
  bool quoted = false;
  for (const char ch : ref) {
    if (ch == '\'') quoted = !quoted;
    if (ch == ',' && !quoted) {
      areas.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  areas.push_back(part);
  return areas;
}

bool readReference(xlsBook* book, const std::string& reference, int32_t limit, std::vector<ChartSourceCell>* out,
                   bool texts, int32_t depth);

// What a defined name refers to ("Sales", "[0]!Sales", "Book1.xlsx!Sales",
// a sheet's own "Sheet1!Sales"): its formula's text, "" for no such name.
std::string nameReference(xlsBook* book, const std::string& ref) {
  const size_t bang = ref.rfind('!');
  const std::string text = bang == std::string::npos ? ref : ref.substr(bang + 1);
  if (text.empty()) return std::string();
  int32_t scope = -1;
  if (bang != std::string::npos) {
    const std::string sheetName = unquotedSheetName(ref.substr(0, bang));
    for (int32_t i = 0; i < book->getCount() && scope < 0; ++i) {
      xlsSheet* s = book->getSheet(i);
      if (s != nullptr && sameName(utf8Of(s->getName()), sheetName)) scope = i;
    }
  }
  const xlsName* name = book->findName(utf8ToKrString(text.data(), text.size()), scope);
  if (name == nullptr) return std::string();
  return name->getFormula() != nullptr ? name->getFormula()->toText() : name->getPendingText();
}

// The cells of one area of a sheet ("Sheet1!$B$2:$B$9", or a defined name
// of such areas) appended to `out`.
bool readSourceArea(xlsBook* book, const std::string& ref, int32_t limit, std::vector<ChartSourceCell>* out,
                    bool texts, int32_t depth) {
  const size_t bang = ref.rfind('!');
  xlsRangeRef range;
  const std::string area = bang == std::string::npos ? std::string() : ref.substr(bang + 1);
  const size_t read = bang == std::string::npos ? 0 : readA1Reference(area.c_str(), area.size(), &range);
  // A name stands for the areas it refers to (a name of names a few deep).
  std::string refers = read < area.size() || read == 0 ? (depth < 4 ? nameReference(book, ref) : std::string()) : "";
  if (!refers.empty() && refers[0] == '=') refers.erase(0, 1);
  if (read == 0 || !refers.empty()) {
    if (refers.empty()) return false;
    if (refers[0] != '(' && refers.find(',') != std::string::npos) refers = "(" + refers + ")";
    return readReference(book, refers, limit, out, texts, depth + 1);
  }
  std::string sheetName = ref.substr(0, bang);
  sheetName = unquotedSheetName(sheetName);
  xlsSheet* sheet = nullptr;
  for (int32_t i = 0; i < book->getCount() && sheet == nullptr; ++i) {
    xlsSheet* s = book->getSheet(i);
    if (s != nullptr && sameName(utf8Of(s->getName()), sheetName)) sheet = s;
  }
  // A sheet whose cells are not read yet has nothing to give: the chart
  // keeps what it holds.
  if (sheet == nullptr || sheet->loaded == 0) return false;
  if (!range.isArea) range.row2 = range.row1, range.col2 = range.col1;
  if (range.row2 < range.row1 || range.col2 < range.col1) return false;
  if (range.whole != 0) {
    // Whole columns or rows end at the last cell the sheet holds in them.
    int32_t lastRow = -1, lastCol = -1;
    xlsCellIterator it(sheet, xlsRange(range.row1, range.col1, range.row2, range.col2));
    for (int32_t found = it.first(); found == 1; found = it.next()) {
      if (it.row() > lastRow) lastRow = it.row();
      if (it.column() > lastCol) lastCol = it.column();
    }
    if (lastRow < 0) return true;
    if (range.whole == 1) range.row2 = lastRow;
    if (range.whole == 2) range.col2 = lastCol;
  }
  bool formatGiven = false;
  for (const ChartSourceCell& c : *out) formatGiven = formatGiven || !c.format.empty();
  for (int32_t r = range.row1; r <= range.row2; ++r) {
    for (int32_t c = range.col1; c <= range.col2; ++c) {
      if (static_cast<int32_t>(out->size()) >= limit) return true;
      ChartSourceCell cell;
      cell.hidden = sheet->isRowHidden(r) || sheet->isColumnHidden(c);
      const xlsCellRecord* record = sheet->getCell(r, c);
      if (record != nullptr && record->isNumber()) {
        cell.number = true;
        cell.value = record->getNumber();
      }
      if (texts && record != nullptr && !record->isEmpty()) {
        xlsFormattedText formatted;
        sheet->getFormattedText(r, c, &formatted);
        xlsTextBuffer display;
        formatted.toDisplayText(&display);
        cell.text = utf8Of(display.toString());
      }
      if (cell.number && !formatGiven) {
        // The first number's format: what a chart that follows its source
        // shows the numbers in.
        formatGiven = true;
        if (const xlsNumFormat* nf = book->getNumberFormatOfCell(record)) {
          xlsTextBuffer code;
          nf->writeCode(nullptr, &code, 0);
          cell.format = utf8Of(code.toString());
        }
      }
      out->push_back(std::move(cell));
    }
  }
  return true;
}

// Every area in turn: an area that cannot be read leaves the whole
// reference to what the chart holds.
bool readReference(xlsBook* book, const std::string& reference, int32_t limit, std::vector<ChartSourceCell>* out,
                   bool texts, int32_t depth) {
  std::vector<ChartSourceCell> cells(out->begin(), out->end());
  for (const std::string& area : referenceAreas(reference))
    if (!readSourceArea(book, area, limit, &cells, texts, depth)) return false;
  *out = std::move(cells);
  return true;
}

}  // namespace

bool ChartReadSourceRange(xlsBook* book, const std::string& reference, int32_t limit,
                          std::vector<ChartSourceCell>* out, bool texts) {
  if (book == nullptr || out == nullptr || limit <= 0) return false;
  return readReference(book, reference, limit, out, texts, 0);
}

bool ChartReadSeriesName(xlsBook* book, const std::string& reference, std::string* name, bool texts) {
  std::vector<ChartSourceCell> cells;
  if (name == nullptr || !ChartReadSourceRange(book, reference, 64, &cells, texts) || cells.empty()) return false;
  name->clear();
  for (const ChartSourceCell& cell : cells) {
    if (cell.text.empty()) continue;
    if (!name->empty()) *name += ' ';
    *name += cell.text;
  }
  return true;
}

int32_t ChartRefreshSeries(xlsChartModel* chart, xlsBook* book) {
  if (chart == nullptr || book == nullptr) return 0;
  xlsChart* plot = chart->getPlot();
  const int32_t limit = xlsChartModel::kMaxValidPoints + 1;
  int32_t read = 0;
  for (int32_t i = 0; i < plot->getSeriesCount() && i < xlsChartModel::kMaxValidSeries; ++i) {
    xlsChartSeries* s = plot->getSeries(i);
    if (s == nullptr) continue;
    bool any = false;
    std::vector<ChartSourceCell> cells;
    size_t valueCells = static_cast<size_t>(s->getPointCount());
    if (!s->valueRef.empty() && ChartReadSourceRange(book, s->valueRef, limit, &cells, false)) {
      valueCells = cells.size();
      s->setPointCount(static_cast<int32_t>(cells.size()));
      for (size_t k = 0; k < cells.size(); ++k) {
        xlsChartDataPoint* p = s->pointAt(static_cast<int32_t>(k));
        if (p == nullptr) continue;
        if (cells[k].number) {
          p->setValue(cells[k].value);
        } else {
          p->clearValue();
        }
        // Cells of hidden rows and columns are left out of charts that plot
        // visible cells only.
        p->hidden = plot->plotVisibleOnly != 0 && cells[k].hidden ? 1 : 0;
      }
      // A series whose values all stand in hidden cells is not plotted.
      s->hidden = plot->plotVisibleOnly != 0 && !cells.empty() &&
                          std::all_of(cells.begin(), cells.end(), [](const ChartSourceCell& c) { return c.hidden; })
                      ? 1
                      : 0;
      // Labels that follow the source show the numbers as their cells do
      // (a cached format, when the chart has one, stays).
      if (s->valueFormat.empty())
        for (const ChartSourceCell& cell : cells)
          if (!cell.format.empty()) s->valueFormat = cell.format;
      any = true;
    }
    cells.clear();
    const bool categories = !s->categoryRef.empty() && ChartReadSourceRange(book, s->categoryRef, limit, &cells);
    if (categories && cells.size() != valueCells && cells.size() <= 3) {
      // Categories that do not run along the values, of three cells or
      // fewer, leave the points numbered.
      for (int32_t k = 0; k < s->getPointCount(); ++k) {
        const double number = chart->getDefaultCategory(k);
        s->setCategoryNumber(k, std::to_string(static_cast<int64_t>(number)), number);
      }
      s->categoryFormat.clear();
      any = true;
    } else if (categories) {
      for (size_t k = 0; k < cells.size() && static_cast<int32_t>(k) < s->getPointCount(); ++k) {
        if (cells[k].number) {
          s->setCategoryNumber(static_cast<int32_t>(k), cells[k].text, cells[k].value);
        } else {
          s->setCategory(static_cast<int32_t>(k), cells[k].text);
        }
      }
      if (s->categoryFormat.empty())
        for (const ChartSourceCell& cell : cells)
          if (!cell.format.empty()) s->categoryFormat = cell.format;
      any = true;
    }
    cells.clear();
    // The bubble sizes follow their cells as the values do.
    if (!s->bubbleRef.empty() && ChartReadSourceRange(book, s->bubbleRef, limit, &cells, false)) {
      xlsChartSeriesOptions& o = s->options;
      for (size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].number) {
          o.setBubbleSize(static_cast<int32_t>(k), cells[k].value);
        } else if (k < o.hasSize.size()) {
          o.hasSize[k] = 0;
        }
      }
      any = true;
    }
    cells.clear();
    std::string name;
    if (chart->pivotChart != 0 && s->hasName()) {
      // The pivot table's cells are not the series' names.
    } else if (!s->nameRef.empty() && ChartReadSeriesName(book, s->nameRef, &name)) {
      // A name taken from its cell loses its backslashes (a title's text
      // treats them as escapes).
      name.erase(std::remove(name.begin(), name.end(), '\\'), name.end());
      s->setName(name);
      any = true;
    } else if (s->nameRef.find("#REF!") != std::string::npos && !s->valueRef.empty()) {
      // A name whose cell is gone: the cell before the values (left of
      // values along a row, above values along a column) names the series.
      const size_t bang = s->valueRef.rfind('!');
      xlsRangeRef v;
      if (bang != std::string::npos &&
          readA1Reference(s->valueRef.c_str() + bang + 1, s->valueRef.size() - bang - 1, &v) != 0) {
        if (!v.isArea) v.row2 = v.row1, v.col2 = v.col1;
        const bool alongRow = v.col2 - v.col1 > v.row2 - v.row1;
        const int32_t r = alongRow ? v.row1 : v.row1 - 1, c = alongRow ? v.col1 - 1 : v.col1;
        cells.clear();
        if (r >= 0 && c >= 0) {
          std::string before = s->valueRef.substr(0, bang + 1);
          appendA1CellRef(before, r, c, true, true);
          if (ChartReadSourceRange(book, before, 1, &cells) && !cells.empty()) {
            s->setName(cells[0].text);
            any = true;
          }
        }
      }
    }
    if (any) ++read;
  }
  if (read > 0) chart->markDirty();
  return read;
}

namespace {

// A sheet's name as a reference writes it (quoted when it needs to be).
std::string sheetPrefix(const xlsSheet* sheet) {
  std::string name = sheet != nullptr ? utf8Of(sheet->getName()) : std::string();
  bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '.'))
      plain = false;
  }
  if (plain) return name;
  std::string out = "'";
  for (char c : name) {
    out += c;
    if (c == '\'') out += c;
  }
  out += "'";
  return out;
}

// The sheet name a reference's text starts with (unquoted), and where its
// area starts; false without a sheet part.
bool referenceSheet(const std::string& reference, std::string* name, size_t* areaAt) {
  const size_t bang = reference.rfind('!');
  if (bang == std::string::npos || bang == 0) return false;
  size_t from = reference[0] == '=' ? 1 : 0;
  std::string sheetName = reference.substr(from, bang - from);
  sheetName = unquotedSheetName(sheetName);
  *name = sheetName;
  *areaAt = bang + 1;
  return true;
}

}  // namespace

xlsSheet* ChartSourceSheet(const xlsChartModel* chart, xlsBook* book, xlsSheet* own) {
  if (chart == nullptr || book == nullptr || chart->getPlot()->getSeriesCount() == 0) return nullptr;
  const xlsChartSeries* first = chart->getPlot()->getSeries(0);
  std::string name;
  size_t areaAt = 0;
  // The first area of the first series' values names the sheet.
  const std::string values = referenceAreas(first->valueRef).front();
  if (!referenceSheet(values, &name, &areaAt)) return nullptr;
  if (own != nullptr && sameName(utf8Of(own->getName()), name)) return own;
  for (int32_t i = 0; i < book->getCount(); ++i) {
    xlsSheet* s = book->getSheet(i);
    if (s != nullptr && sameName(utf8Of(s->getName()), name)) return s;
  }
  return nullptr;
}

std::string ChartRepointReference(const std::string& reference, const xlsSheet* from, const xlsSheet* to) {
  if (from == nullptr || to == nullptr) return reference;
  std::string name;
  size_t areaAt = 0;
  if (!referenceSheet(reference, &name, &areaAt) || !sameName(name, utf8Of(from->getName()))) return reference;
  return (reference[0] == '=' ? "=" : "") + sheetPrefix(to) + "!" + reference.substr(areaAt);
}

std::string ChartRangeReference(const xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  std::string out = sheetPrefix(sheet);
  out += '!';
  appendA1CellRef(out, row1, col1, true, true);
  if (row2 != row1 || col2 != col1) {
    out += ':';
    appendA1CellRef(out, row2, col2, true, true);
  }
  return out;
}

namespace {

// The references of one series a block of cells gives.
struct SeriesSourceEntry {
  std::string name, values, categories;
};

// The series a block of cells gives: a first row and a first column without
// numbers (the top-left cell aside) are headers. False when the block holds
// no cells or nothing but headers.
bool seriesEntriesOfRange(xlsSheet* sheet, const xlsRange& range, bool detectDirection, bool* byRows,
                          std::vector<SeriesSourceEntry>* entries) {
  int32_t r1 = range.row1, c1 = range.col1, r2 = range.row2, c2 = range.col2;
  if (r1 < 0 || c1 < 0 || r2 < r1 || c2 < c1) return false;
  // Only the cells the sheet holds count: a whole column ends at its last
  // used row (and a whole row at its last used column).
  int32_t lastRow = -1, lastCol = -1;
  {
    xlsCellIterator it(sheet, xlsRange(r1, c1, r2, c2));
    for (int32_t found = it.first(); found == 1; found = it.next()) {
      if (it.cell() == nullptr || it.cell()->isEmpty()) continue;
      if (it.row() > lastRow) lastRow = it.row();
      if (it.column() > lastCol) lastCol = it.column();
    }
  }
  if (lastRow < 0) return false;
  r2 = std::min(r2, lastRow);
  c2 = std::min(c2, lastCol);
  const bool rows = detectDirection ? (r2 - r1) < (c2 - c1) : *byRows;
  auto isNumber = [&](int32_t r, int32_t c) {
    const xlsCellRecord* cell = sheet->getCell(r, c);
    return cell != nullptr && cell->isNumber();
  };
  auto isFilled = [&](int32_t r, int32_t c) {
    const xlsCellRecord* cell = sheet->getCell(r, c);
    return cell != nullptr && !cell->isEmpty();
  };
  // A header row: no numbers right of the top-left cell and some text.
  bool headerRow = false, headerCol = false;
  if (r2 > r1) {
    bool numbers = false, text = false;
    for (int32_t c = c1 + (c2 > c1 ? 1 : 0); c <= c2 && !numbers; ++c) {
      numbers = isNumber(r1, c);
      text = text || isFilled(r1, c);
    }
    headerRow = !numbers && text;
  }
  if (c2 > c1) {
    bool numbers = false, text = false;
    for (int32_t r = r1 + (r2 > r1 ? 1 : 0); r <= r2 && !numbers; ++r) {
      numbers = isNumber(r, c1);
      text = text || isFilled(r, c1);
    }
    headerCol = !numbers && text;
  }
  // An empty top-left cell over a block of both directions marks both headers.
  if (r2 > r1 && c2 > c1 && !isFilled(r1, c1) && (headerRow || headerCol)) headerRow = headerCol = true;
  const int32_t dr1 = r1 + (headerRow ? 1 : 0), dc1 = c1 + (headerCol ? 1 : 0);
  if (dr1 > r2 || dc1 > c2) return false;
  *byRows = rows;
  const int32_t count = rows ? r2 - dr1 + 1 : c2 - dc1 + 1;
  entries->clear();
  for (int32_t k = 0; k < count && k < xlsChartModel::kMaxValidSeries; ++k) {
    SeriesSourceEntry e;
    if (rows) {
      const int32_t r = dr1 + k;
      e.values = ChartRangeReference(sheet, r, dc1, r, c2);
      if (headerCol) e.name = ChartRangeReference(sheet, r, c1, r, c1);
      if (headerRow) e.categories = ChartRangeReference(sheet, r1, dc1, r1, c2);
    } else {
      const int32_t c = dc1 + k;
      e.values = ChartRangeReference(sheet, dr1, c, r2, c);
      if (headerRow) e.name = ChartRangeReference(sheet, r1, c, r1, c);
      if (headerCol) e.categories = ChartRangeReference(sheet, dr1, c1, r2, c1);
    }
    entries->push_back(std::move(e));
  }
  return true;
}

}  // namespace

bool ChartBuildSeriesFromRange(xlsChartModel* chart, xlsSheet* sheet, const xlsRange& range, bool detectDirection,
                               bool* byRows) {
  return ChartBuildSeriesFromRanges(chart, sheet, std::vector<xlsRange>{range}, detectDirection, byRows);
}

bool ChartBuildSeriesFromRanges(xlsChartModel* chart, xlsSheet* sheet, const std::vector<xlsRange>& ranges,
                                bool detectDirection, bool* byRows) {
  if (chart == nullptr || sheet == nullptr || byRows == nullptr || ranges.empty()) return false;
  // The direction is the first block's; each block then gives its own
  // series with its own headers.
  bool rows = *byRows;
  std::vector<SeriesSourceEntry> entries;
  for (size_t i = 0; i < ranges.size(); ++i) {
    std::vector<SeriesSourceEntry> more;
    bool direction = rows;
    if (!seriesEntriesOfRange(sheet, ranges[i], detectDirection && i == 0, &direction, &more)) {
      if (i == 0) return false;
      continue;
    }
    if (i == 0) rows = direction;
    entries.insert(entries.end(), more.begin(), more.end());
  }
  *byRows = rows;
  chart->initChildren();
  chart->markDirty();
  xlsChart* plot = chart->getPlot();
  for (size_t k = 0; k < entries.size() && static_cast<int32_t>(k) < xlsChartModel::kMaxValidSeries; ++k) {
    xlsChartSeries* s = plot->addSeries(static_cast<int32_t>(k));
    if (s == nullptr) break;
    s->valueRef = entries[k].values;
    s->nameRef = entries[k].name;
    s->categoryRef = entries[k].categories;
  }
  ChartRefreshSeries(chart, sheet->getBook());
  return true;
}

bool ChartSetSeriesRangeText(xlsChartModel* chart, xlsSheet* sheet, const std::string& text, bool byRows) {
  if (chart == nullptr || sheet == nullptr || text.empty()) return false;
  // Every area must name cells of the source sheet (its name may be left
  // out); a text that does not read changes nothing.
  std::vector<xlsRange> ranges;
  std::string list = text;
  if (list[0] == '=') list.erase(0, 1);
  if (!list.empty() && list[0] != '(' && list.find(',') != std::string::npos) list = "(" + list + ")";
  for (const std::string& part : referenceAreas(list)) {
    const size_t bang = part.rfind('!');
    if (bang != std::string::npos && !sameName(utf8Of(sheet->getName()), unquotedSheetName(part.substr(0, bang))))
      return false;
    const std::string area = bang == std::string::npos ? part : part.substr(bang + 1);
    xlsRangeRef r;
    if (area.empty() || readA1Reference(area.c_str(), area.size(), &r) != area.size()) return false;
    if (!r.isArea) r.row2 = r.row1, r.col2 = r.col1;
    if (r.whole == 1) r.row1 = 0, r.row2 = xlsLastRow();
    if (r.whole == 2) r.col1 = 0, r.col2 = xlsLastColumn();
    ranges.emplace_back(r.row1, r.col1, r.row2, r.col2);
  }
  bool rows = byRows;
  return ChartBuildSeriesFromRanges(chart, sheet, ranges, false, &rows);
}

bool ChartReconcileSeriesWithRange(xlsChartModel* chart, xlsSheet* sheet, const xlsRange& range, bool byRows,
                                   bool orientationChanged, std::vector<xlsChartSeries*>* added) {
  if (added != nullptr) added->clear();
  if (chart == nullptr || sheet == nullptr) return false;
  std::vector<SeriesSourceEntry> entries;
  bool rows = byRows;
  if (!seriesEntriesOfRange(sheet, range, false, &rows, &entries)) return false;
  xlsChart* plot = chart->getPlot();
  std::vector<xlsChartSeries*> had;
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i) had.push_back(plot->getSeries(i));
  const size_t n = std::max(had.size(), entries.size());
  int32_t previous = -1;
  for (size_t i = 0; i < n; ++i) {
    xlsChartSeries* s = i < had.size() ? had[i] : nullptr;
    if (i >= entries.size()) {
      // No cells for it any more.
      plot->removeSeries(s);
      continue;
    }
    const SeriesSourceEntry& e = entries[i];
    if (s == nullptr) {
      // A new series with the default formats, numbered after the one
      // before it.
      s = plot->addSeries(previous + 1);
      if (s == nullptr) break;
      if (added != nullptr) added->push_back(s);
    } else {
      // A name read from cells that are no longer its own goes; across a
      // change of direction every name does.
      if (orientationChanged || (!s->nameRef.empty() && s->nameRef != e.name)) s->clearName();
      if (s->categoryRef != e.categories) {
        for (int32_t k = 0; k < s->getPointCount(); ++k) {
          if (xlsChartDataPoint* p = s->findPoint(k)) {
            p->category.clear();
            p->hasCategoryNumber = 0;
            p->categoryNumber = 0;
          }
        }
        s->categoryFormat.clear();
      }
      if (s->valueRef != e.values) s->valueFormat.clear();
    }
    s->valueRef = e.values;
    s->nameRef = e.name;
    s->categoryRef = e.categories;
    previous = s->dataIndex();
  }
  chart->markDirty();
  ChartRefreshSeries(chart, sheet->getBook());
  return true;
}

namespace {

// A reference text split into its sheet part (as written) and its area.
bool splitReference(const std::string& text, std::string* sheet, xlsRangeRef* area) {
  const size_t bang = text.rfind('!');
  if (bang == std::string::npos || bang == 0) return false;
  *sheet = text.substr(0, bang);
  const std::string a = text.substr(bang + 1);
  if (readA1Reference(a.c_str(), a.size(), area) != a.size()) return false;
  if (!area->isArea) area->row2 = area->row1, area->col2 = area->col1;
  return true;
}

}  // namespace

std::string ChartSeriesRangeText(const xlsChartModel* chart, bool* byRows) {
  if (chart == nullptr) return std::string();
  const xlsChart* plot = chart->getPlot();
  const int32_t n = plot->getSeriesCount();
  if (n == 0) return std::string();
  std::string sheet;
  xlsRangeRef first, block;
  int32_t direction = -1;  // 1 along rows, 0 along columns
  for (int32_t i = 0; i < n; ++i) {
    const xlsChartSeries* s = plot->getSeries(i);
    std::string name;
    xlsRangeRef v;
    if (s == nullptr || !splitReference(s->valueRef, &name, &v)) return std::string();
    if (i == 0) {
      sheet = name, first = v, block = v;
      continue;
    }
    if (name != sheet) return std::string();
    xlsRangeRef prev;
    std::string prevName;
    splitReference(plot->getSeries(i - 1)->valueRef, &prevName, &prev);
    const bool nextRow = v.col1 == prev.col1 && v.col2 == prev.col2 && v.row1 == prev.row2 + 1 && v.row2 == v.row1;
    const bool nextCol = v.row1 == prev.row1 && v.row2 == prev.row2 && v.col1 == prev.col2 + 1 && v.col2 == v.col1;
    const int32_t d = nextRow ? 1 : nextCol ? 0 : -1;
    if (d < 0 || (direction >= 0 && d != direction)) return std::string();
    direction = d;
    block.row2 = std::max(block.row2, v.row2);
    block.col2 = std::max(block.col2, v.col2);
  }
  if (direction < 0) direction = first.row1 == first.row2 && first.col2 > first.col1 ? 1 : 0;
  const bool rows = direction == 1;
  // Names just before the values and categories just before the first
  // series widen the block by one.
  const xlsChartSeries* s0 = plot->getSeries(0);
  std::string part;
  xlsRangeRef r;
  if (!s0->nameRef.empty() && splitReference(s0->nameRef, &part, &r) && part == sheet) {
    if (rows && r.col1 == block.col1 - 1 && r.row1 == first.row1) block.col1 -= 1;
    if (!rows && r.row1 == block.row1 - 1 && r.col1 == first.col1) block.row1 -= 1;
  }
  if (!s0->categoryRef.empty() && splitReference(s0->categoryRef, &part, &r) && part == sheet) {
    if (rows && r.row1 == first.row1 - 1 && r.col1 == first.col1) block.row1 -= 1;
    if (!rows && r.col1 == first.col1 - 1 && r.row1 == first.row1) block.col1 -= 1;
  }
  if (byRows != nullptr) *byRows = rows;
  std::string out = sheet + "!";
  appendA1CellRef(out, block.row1, block.col1, true, true);
  out += ':';
  appendA1CellRef(out, block.row2, block.col2, true, true);
  return out;
}
