// The running autofilter of a sheet: finding its range, building the column
// menus ("All", "Ascending", "Descending", then the column's distinct shown
// values in the order the values sort), the menu commands, and hiding the
// rows that the conditions read with the file reject.
//
// The distinct values of a column are found with one sort of the data
// rows' cells and one pass over the sorted run (not by inserting each into
// a sorted array), and each distinct value is formatted once; the menu is
// sized once before its items go in. So a column of a million distinct
// values builds in n log n.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/text/KrUtf8.h"
#include "storage/KrContainerTimeCheck.h"
#include "sheet/filter/FilterIndexComboControl.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/filter/xlsFilterRanges.h"
#include "sheet/filter/xlsOverlayWindow.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsValue.h"

namespace {

constexpr const char* kAll = "All";
constexpr const char* kAscending = "Ascending";
constexpr const char* kDescending = "Descending";

int32_t LastRowOf(const xlsSheet* sheet) {
  return sheet->getBook() != nullptr && sheet->getBook()->isLargeGrid() ? 1048575 : 65535;
}
int32_t LastColOf(const xlsSheet* sheet) {
  return sheet->getBook() != nullptr && sheet->getBook()->isLargeGrid() ? 16383 : 255;
}

// The one blank value rows without a cell compare as.
const xlsValue* Blank() {
  static const xlsValue blank;
  return &blank;
}

const xlsValue* ValueAt(const xlsSheet* sheet, int32_t row, int32_t col) {
  const xlsCellRecord* cell = sheet->getCell(row, col);
  return cell != nullptr ? static_cast<const xlsValue*>(cell) : Blank();
}

std::string Folded(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The display texts of cells for a pass over many rows. A number cell's
// text follows from its number format and its number alone, so each pair
// is formatted once a pass (at most 64K pairs are kept); formula cells and
// other values are formatted every time.
class ShownTexts {
 public:
  explicit ShownTexts(xlsSheet* sheet) : m_sheet(sheet) {}
  const std::string& of(int32_t row, int32_t col) {
    const xlsCellRecord* cell = m_sheet->getCell(row, col);
    const xlsBook* book = m_sheet->getBook();
    if (cell == nullptr || book == nullptr || cell->isFormula() || cell->getType() != xlsValue::kNumber) {
      m_text = xlsAutoFilter::cellText(m_sheet, row, col);
      return m_text;
    }
    const double number = cell->getNumber();
    Key key{book->getNumberFormatOfCell(cell), 0};
    std::memcpy(&key.bits, &number, sizeof key.bits);
    auto found = m_numbers.find(key);
    if (found != m_numbers.end()) return found->second;
    m_text = xlsAutoFilter::cellText(m_sheet, row, col);
    if (m_numbers.size() < kKept) return m_numbers.emplace(key, m_text).first->second;
    return m_text;
  }

 private:
  static constexpr size_t kKept = 65536;
  struct Key {
    const xlsNumFormat* format;
    uint64_t bits;
    bool operator==(const Key& o) const { return format == o.format && bits == o.bits; }
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()(k.bits) ^ (std::hash<const void*>()(k.format) * 31);
    }
  };
  xlsSheet* m_sheet;
  std::unordered_map<Key, std::string, Hash> m_numbers;
  std::string m_text;
};

// A text against a pattern with * (any run) and ? (any one byte of a
// character); ~ takes the next character as it is. Letters match in either
// case. Linear in the text for each pattern position.
bool WildcardMatch(const std::string& pattern, const std::string& text) {
  const std::string p = Folded(pattern), t = Folded(text);
  size_t pi = 0, ti = 0, star = std::string::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
      continue;
    }
    if (pi < p.size()) {
      const bool escaped = p[pi] == '~' && pi + 1 < p.size();
      const char want = escaped ? p[pi + 1] : p[pi];
      if ((!escaped && want == '?') || want == t[ti]) {
        pi += escaped ? 2 : 1;
        ++ti;
        continue;
      }
    }
    if (star == std::string::npos) return false;
    pi = star + 1;
    ti = ++mark;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// One condition against a cell: operators 1 =, 2 <>, 3 >, 4 >=, 5 <, 6 <=.
bool Holds(int32_t op, int32_t order) {
  switch (op) {
    case 2:
      return order != 0;
    case 3:
      return order > 0;
    case 4:
      return order >= 0;
    case 5:
      return order < 0;
    case 6:
      return order <= 0;
    default:
      return order == 0;
  }
}

bool ConditionHolds(xlsSheet* sheet, int32_t row, int32_t col, const xlsxFilterCondition& c) {
  const xlsCellRecord* cell = sheet->getCell(row, col);
  const bool empty = cell == nullptr || cell->getType() == xlsValue::kEmpty;
  if (c.isNumber) {
    if (empty || cell->getType() != xlsValue::kNumber) return c.op == 2;
    const double v = cell->getNumber();
    return Holds(c.op, v < c.number ? -1 : (v > c.number ? 1 : 0));
  }
  std::string pattern;
  KrAppendUtf16AsUtf8(&pattern, reinterpret_cast<const uint16_t*>(c.pattern.unicode()),
                      static_cast<size_t>(c.pattern.length()));
  const std::string text = xlsAutoFilter::cellText(sheet, row, col);
  if (c.op == 1 || c.op == 2) return WildcardMatch(pattern, text) == (c.op == 1);
  if (empty) return false;
  const int32_t order = Folded(text).compare(Folded(pattern));
  return Holds(c.op, order < 0 ? -1 : (order > 0 ? 1 : 0));
}

// A binary file's condition in the same terms (its comparisons: 1 <, 2 =,
// 3 <=, 4 >, 5 <>, 6 >=).
bool XlsConditionHolds(xlsSheet* sheet, int32_t row, int32_t col, const xlsAutoFilterCondition& c) {
  static const int32_t kOps[7] = {1, 5, 1, 6, 3, 2, 4};
  const int32_t op = kOps[c.comparison <= 6 ? c.comparison : 0];
  const xlsCellRecord* cell = sheet->getCell(row, col);
  const bool empty = cell == nullptr || cell->getType() == xlsValue::kEmpty;
  xlsxFilterCondition x;
  x.op = op;
  switch (c.type) {
    case xlsAutoFilterCondition::kRk:
    case xlsAutoFilterCondition::kDouble:
      x.isNumber = true;
      x.number = c.number;
      return ConditionHolds(sheet, row, col, x);
    case xlsAutoFilterCondition::kString:
      x.pattern = c.text;
      return ConditionHolds(sheet, row, col, x);
    case xlsAutoFilterCondition::kBoolError:
      if (empty || (c.errorFlag != 0 ? !cell->isError() : !cell->isBoolean())) return op == 2;
      {
        const int32_t v = static_cast<int32_t>(cell->getNumber());
        return Holds(op, v < c.value ? -1 : (v > c.value ? 1 : 0));
      }
    case 12:
      return empty;
    case 14:
      return !empty;
    default:
      return true;
  }
}

// Rows first.. hidden where `hide` says so, in runs.
void HideRuns(xlsSheet* sheet, int32_t first, const std::vector<uint8_t>& hide) {
  size_t i = 0;
  while (i < hide.size()) {
    size_t j = i;
    while (j + 1 < hide.size() && hide[j + 1] == hide[i]) ++j;
    sheet->setRowsHidden(first + static_cast<int32_t>(i), first + static_cast<int32_t>(j),
                         hide[i] != 0);
    i = j + 1;
  }
}

class FilterAllCommand : public FilterMenuCommand {
 public:
  FilterAllCommand(xlsAutoFilter* filter, int32_t list) : m_filter(filter), m_list(list) {}
  int32_t execute(xlsFrame*) override {
    if (m_filter->dataRange.row1 < 0) return 0;
    FilterItemList* items = m_filter->popup->column(m_list);
    for (int32_t i = 0; items != nullptr && i < items->count(); ++i) {
      FilterItem* item = items->at(i);
      if (item->kind == 0 || item->text.equals(kAll)) item->mark = 1;
    }
    m_filter->showRows(m_filter->dataRange, false);
    return 1;
  }

 private:
  xlsAutoFilter* m_filter;
  int32_t m_list;
};

// The format of the cell at (row, col): -1 without a cell.
int32_t FormatAt(xlsSheet* sheet, int32_t row, int32_t col) {
  const xlsCellRecord* cell = sheet->getCell(row, col);
  return cell != nullptr ? cell->getFormatIndex() : -1;
}

// The cell now at (row, col) takes the border of `placeFormat`, the format
// of the cell that stood there (-1: no cell stood there, the cell keeps its
// own), in a format of its own; an equal format of the workbook is reused.
void KeepBorder(xlsBook* book, xlsSheet* sheet, int32_t row, int32_t col, int32_t placeFormat) {
  if (placeFormat < 0) return;
  xlsCellRecord* cell = sheet->getCell(row, col);
  const xlsCellFormat* format = cell != nullptr ? book->getCellFormatOf(cell) : nullptr;
  const xlsCellFormat* place = book->getCellFormatAt(placeFormat);
  if (format == nullptr || place == nullptr || format->borderIndex == place->borderIndex) return;
  auto* copy = static_cast<xlsCellFormat*>(format->clone(nullptr));
  if (copy == nullptr) return;
  copy->borderIndex = place->borderIndex;
  copy->borderUsed = place->borderUsed;
  const int32_t index = book->registerCellFormat(copy);
  if (index >= 0 && index <= 0xFFFF) cell->setFormatIndex(static_cast<uint16_t>(index));
}

class FilterSortCommand : public FilterMenuCommand {
 public:
  FilterSortCommand(xlsAutoFilter* filter, int32_t list, int32_t column, int32_t direction)
      : m_filter(filter), m_list(list), m_column(column), m_direction(direction) {}
  bool isSort() const override { return true; }
  int32_t execute(xlsFrame* frame) override {
    xlsRange data = m_filter->dataRange;
    if (data.row1 < 0 || m_filter->sheet == nullptr || frame == nullptr) return 0;
    data.normalise();
    // The cell borders stay with the grid: each place keeps the border its
    // cell had, whatever value and other formatting move into it.
    xlsSheet* sheet = m_filter->sheet;
    xlsBook* book = frame->getBook();
    const int32_t lastRow = std::min(data.row2, sheet->getCount() - 1);
    const int32_t width = data.col2 - data.col1 + 1;
    std::vector<int32_t> borders;
    if (book != nullptr && lastRow >= data.row1 && int64_t{lastRow - data.row1 + 1} * width <= (int64_t{4} << 20)) {
      borders.resize(static_cast<size_t>(lastRow - data.row1 + 1) * static_cast<size_t>(width), -1);
      for (int32_t r = data.row1; r <= lastRow; ++r)
        for (int32_t c = data.col1; c <= data.col2; ++c)
          borders[static_cast<size_t>(r - data.row1) * width + (c - data.col1)] = FormatAt(sheet, r, c);
    }
    if (frame->sortRows(data, m_column, m_direction == 1) != 1) return 0;
    for (int32_t r = data.row1; !borders.empty() && r <= lastRow; ++r)
      for (int32_t c = data.col1; c <= data.col2; ++c)
        KeepBorder(book, sheet, r, c, borders[static_cast<size_t>(r - data.row1) * width + (c - data.col1)]);
    FilterItemList* items = m_filter->popup->column(m_list);
    const int32_t mine =
        FilterPopupRecord::findCommand(items, m_direction == 1 ? kDescending : kAscending, true);
    const int32_t other =
        FilterPopupRecord::findCommand(items, m_direction == 1 ? kAscending : kDescending, true);
    if (mine >= 0) items->at(mine)->mark = 1;
    if (other >= 0) items->at(other)->mark = 0;
    return 1;
  }

 private:
  xlsAutoFilter* m_filter;
  int32_t m_list, m_column, m_direction;
};

// One value of a column's menu, with the data range, column and menu
// position it was built for. Mode 0 shows the rows of this value alone:
// every value of every column unticked, "All" ticked in the other columns
// and unticked in this one, then each data row hidden unless its cell in
// the column shows this value (letters in either case).
class FilterValueCommand : public FilterMenuCommand {
 public:
  FilterValueCommand(xlsAutoFilter* filter, const xlsRange& data, int32_t column, int32_t list,
                     int32_t menuIndex, int32_t mode)
      : m_filter(filter),
        m_data(data),
        m_column(column),
        m_list(list),
        m_menuIndex(menuIndex),
        m_mode(mode) {}
  int32_t execute(xlsFrame*) override {
    xlsSheet* sheet = m_filter->sheet;
    if (m_mode != 0 || m_data.row1 < 0 || sheet == nullptr) return 0;
    FilterItemList* list = m_filter->popup->column(m_list);
    if (list == nullptr || m_menuIndex < 0 || m_menuIndex >= list->count()) return 0;
    for (size_t c = 0; c < m_filter->combos.size(); ++c) {
      FilterItemList* other = m_filter->popup->column(static_cast<int32_t>(c));
      for (int32_t i = 0; other != nullptr && i < other->count(); ++i) {
        FilterItem* item = other->at(i);
        if (item->kind == 0)
          item->mark = 0;
        else if (item->text.equals(kAll) && other->count() >= 2)
          item->mark = 1;
      }
    }
    FilterItem* chosen = list->at(m_menuIndex);
    chosen->mark = 1;
    const int32_t all = FilterPopupRecord::findCommand(list, kAll, true);
    if (all >= 0 && list->count() > 1) list->at(all)->mark = 0;
    const std::string wanted = Folded(chosen->text.c_str() != nullptr ? chosen->text.c_str() : "");
    xlsRange data = m_data;
    data.normalise();
    std::vector<uint8_t> hide;
    ShownTexts shown(sheet);
    for (int32_t r = data.row1; r <= data.row2; ++r) {
      const bool same = r < sheet->getCount() ? Folded(shown.of(r, m_column)) == wanted : wanted.empty();
      hide.push_back(same ? 0 : 1);
    }
    HideRuns(sheet, data.row1, hide);
    return 1;
  }

 private:
  xlsAutoFilter* m_filter;
  xlsRange m_data;
  int32_t m_column, m_list, m_menuIndex, m_mode;
};

xlsAutoFilter::ResultNotice g_resultNotice = nullptr;

}  // namespace

void xlsAutoFilter::setResultNotice(ResultNotice notice) { g_resultNotice = notice; }

void xlsAutoFilter::sendResult(int32_t code) const {
  if (g_resultNotice != nullptr) g_resultNotice(code, this);
}

void xlsAutoFilter::rangeMessage(int32_t out[16]) const {
  const xlsRange* ranges[4] = {&filterRange, &headerRange, &dataRange, &requestedRange};
  for (int32_t i = 0; i < 4; ++i) {
    out[i * 4] = ranges[i]->col1, out[i * 4 + 1] = ranges[i]->col2;
    out[i * 4 + 2] = ranges[i]->row1, out[i * 4 + 3] = ranges[i]->row2;
  }
}

std::string xlsAutoFilter::cellText(xlsSheet* sheet, int32_t row, int32_t col) {
  xlsFormattedText formatted;
  if (sheet == nullptr || sheet->getFormattedText(row, col, &formatted) == 0) return std::string();
  xlsTextBuffer shown;
  formatted.toDisplayText(&shown);
  std::string out;
  KrAppendUtf16AsUtf8(&out, shown.units(), static_cast<size_t>(shown.getLength()));
  return out;
}

void xlsAutoFilter::showRows(const xlsRange& r, bool hidden) {
  if (sheet == nullptr || r.row1 < 0) return;
  xlsRange n = r;
  n.normalise();
  sheet->setRowsHidden(n.row1, n.row2, hidden);
}

bool xlsAutoFilter::detectRange(int32_t mode, const xlsRange& selection) {
  xlsRange result(-1, -1, -1, -1);
  bool ok = false;
  auto clamp = [this](xlsRange r) {
    r.normalise();
    if (sheet->getCount() <= 0) return xlsRange(-1, -1, -1, -1);
    xlsRange used;
    sheet->getUsedRange(&used);
    if (r.col2 >= LastColOf(sheet) && used.col1 >= 0)
      r.col1 = std::max(r.col1, used.col1), r.col2 = used.col2;
    if (r.row2 >= LastRowOf(sheet) && used.row1 >= 0)
      r.row1 = std::max(r.row1, used.row1), r.row2 = used.row2;
    if (r.row2 >= sheet->getCount()) r.row2 = sheet->getCount() - 1;
    if (r.row2 < r.row1) r.row1 = r.row2;
    if (r.col2 < r.col1) r.col1 = r.col2;
    return r;
  };
  if (mode == 0) {
    requestedRange = xlsRange(selection.row1, selection.col1, selection.row1, selection.col1);
    ok = xlsFilterCurrentRegion(sheet, selection.row1, selection.col1, &result);
  } else if (mode == 1) {
    requestedRange = selection;
    requestedRange.normalise();
    result = clamp(requestedRange);
    ok = result.row1 >= 0 && result.col1 >= 0;
  } else if (mode == 2) {
    requestedRange = filterRange;
    result = clamp(filterRange);
    ok = result.row1 >= 0 && result.col1 >= 0;
  } else {
    // The range last asked for stays as it is. The filter range follows
    // the result in both cases, so the ranges agree with each other.
    xlsRange asked = requestedRange;
    asked.normalise();
    if (asked.row1 < 0 || asked.col1 < 0) {
      ok = false;
    } else if (asked.row1 == asked.row2 && asked.col1 == asked.col2) {
      ok = xlsFilterCurrentRegion(sheet, asked.row1, asked.col1, &result);
    } else {
      result = clamp(asked);
      ok = result.row1 >= 0 && result.col1 >= 0;
    }
  }
  if (!ok) {
    filterRange = headerRange = dataRange = requestedRange = xlsRange(-1, -1, -1, -1);
    return false;
  }
  filterRange = result;
  headerRange = xlsRange(result.row1, result.col1, result.row1, result.col2);
  dataRange = result.row2 > result.row1
                  ? xlsRange(result.row1 + 1, result.col1, result.row2, result.col2)
                  : xlsRange(-1, -1, -1, -1);
  return true;
}

void xlsAutoFilter::finalizeCombos() {
  for (size_t i = 0; i < combos.size(); ++i) {
    overlays->remove(combos[i].get());
    if (FilterItemList* list = popup->column(static_cast<int32_t>(i))) list->clear();
  }
  combos.clear();
  popup->columnCount = 0;
  popup->openColumn = -1;
}

void xlsAutoFilter::buildFixed(FilterIndexComboControl* combo, int32_t index) {
  FilterItemList* list = popup->column(index);
  FilterPopupRecord::append(list, kAll, true, true);
  FilterPopupRecord::append(list, kAscending, false, true);
  FilterPopupRecord::append(list, kDescending, false, true);
  combo->addEntry(kAll, std::make_unique<FilterAllCommand>(this, index));
  combo->addEntry(kAscending,
                  std::make_unique<FilterSortCommand>(this, index, combo->headerCol, 0));
  combo->addEntry(kDescending,
                  std::make_unique<FilterSortCommand>(this, index, combo->headerCol, 1));
}

void xlsAutoFilter::buildValues(FilterIndexComboControl* combo, int32_t index) {
  if (dataRange.row1 < 0 || sheet->getCount() <= 0) return;
  FilterItemList* list = popup->column(index);
  const int32_t col = combo->headerCol;
  // Rows past the sheet's last row hold nothing: one blank stands for them.
  const int32_t last = std::min(dataRange.row2, sheet->getCount() - 1);
  // Each row's value read out once, beside its row, then one stable sort in
  // the values' order (xlsValue::compareTo's): the first row of each run of
  // equal values stands for it.
  std::vector<int32_t> distinct;
  auto pick = [&distinct](auto& rows, auto less, auto same) {
    std::stable_sort(rows.begin(), rows.end(), less);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i > 0 && same(rows[i - 1], rows[i])) continue;
      distinct.push_back(rows[i].second);
    }
  };
  std::vector<std::pair<xlsValueKey, int32_t>> rows;
  rows.reserve(static_cast<size_t>(std::max(0, last - dataRange.row1 + 1)) + 1);
  bool numbers = true;
  for (int32_t r = dataRange.row1; r <= last; ++r) {
    // A long column gives the engine's turn back now and then; a job
    // cancelled meanwhile unwinds from here.
    if (r % 100 == 0) KrContainerTimeCheck();
    rows.emplace_back(ValueAt(sheet, r, col)->key(), r);
    numbers = numbers && rows.back().first.type == xlsValue::kNumber;
  }
  if (dataRange.row2 > last) rows.emplace_back(Blank()->key(), dataRange.row2);
  if (numbers && dataRange.row2 <= last) {
    // Numbers alone, the common case: sorted as numbers.
    std::vector<std::pair<double, int32_t>> byNumber(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) byNumber[i] = {rows[i].first.number, rows[i].second};
    rows.clear();
    rows.shrink_to_fit();
    pick(
        byNumber, [](const auto& a, const auto& b) { return CompareNumbers(a.first, b.first) < 0; },
        [](const auto& a, const auto& b) { return CompareNumbers(a.first, b.first) == 0; });
  } else {
    pick(
        rows, [](const auto& a, const auto& b) { return a.first.compare(b.first, false, true) < 0; },
        [](const auto& a, const auto& b) { return a.first.compare(b.first, false, true) == 0; });
  }
  const int32_t room =
      std::min<int32_t>(list->count() + static_cast<int32_t>(distinct.size()) + kFilterGrowthStep,
                        kFilterMaxIndex + kFilterGrowthStep);
  if (room > list->capacity()) list->resize(room, list->defaultItem());
  // The texts are made in the rows' order, where the cells lie in memory as
  // they were made (the values' order visits them at random), then listed
  // in the values' order.
  std::vector<int32_t> at(static_cast<size_t>(std::max(0, last - dataRange.row1 + 1)), -1);
  for (size_t i = 0; i < distinct.size(); ++i) {
    if (distinct[i] <= last) at[static_cast<size_t>(distinct[i] - dataRange.row1)] = static_cast<int32_t>(i);
  }
  std::vector<std::string> texts(distinct.size());
  for (size_t r = 0; r < at.size(); ++r) {
    if (at[r] >= 0) texts[static_cast<size_t>(at[r])] = cellText(sheet, dataRange.row1 + static_cast<int32_t>(r), col);
  }
  at.clear();
  at.shrink_to_fit();
  for (const std::string& text : texts) {
    if (FilterPopupRecord::append(list, text.c_str(), true, false) == nullptr) break;
    combo->addEntry(text, std::make_unique<FilterValueCommand>(this, dataRange, col, index,
                                                               list->count() - 1, 0));
  }
}

void xlsAutoFilter::build(bool withValues) {
  finalizeCombos();
  if (headerRange.row1 < 0) return;
  const int32_t n = headerRange.col2 - headerRange.col1 + 1;
  combos.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto combo = std::make_unique<FilterIndexComboControl>();
    combo->headerRow = headerRange.row1;
    combo->headerCol = headerRange.col1 + i;
    combo->listIndex = i;
    combo->popup = popup.get();
    combo->filter = this;
    buildFixed(combo.get(), i);
    if (withValues) buildValues(combo.get(), i);
    // Listed only once built: a build unwound halfway keeps the columns
    // before it and leaves no window behind for the one it was making.
    overlays->add(combo.get());
    combos.push_back(std::move(combo));
  }
  popup->columnCount = n;
}

bool xlsAutoFilter::turnOn(xlsFrame*, const xlsRange& selection, bool withValues) {
  if (sheet == nullptr) return false;
  int32_t mode = 0;
  if (filterRange.row1 >= 0)
    mode = 2;
  else if (selection.row1 != selection.row2 || selection.col1 != selection.col2)
    mode = 1;
  const bool ok = detectRange(mode, selection);
  if (ok)
    build(withValues);
  else
    finalizeCombos();
  // A failure is told too, so the host clears its menus.
  sendResult(kResultMenus);
  sendResult(kResultRanges);
  return ok && !combos.empty();
}

void xlsAutoFilter::turnOff() {
  finalizeCombos();
  showRows(dataRange, false);
  filterRange = headerRange = dataRange = requestedRange = xlsRange(-1, -1, -1, -1);
  dropImportedConditions();
  sendResult(kResultMenus);
  sendResult(kResultRanges);
}

void xlsAutoFilter::resetControls() {
  finalizeCombos();
  popup->releaseRecords();
  filterRange = headerRange = dataRange = requestedRange = xlsRange(-1, -1, -1, -1);
}

void xlsAutoFilter::adoptImportedRange() {
  if (sheet == nullptr || isRunning() || filterRange.row1 >= 0 || adopted) return;
  adopted = true;
  xlsRange read = range;
  if (read.row1 < 0 && sheet->getBook() != nullptr)
    xlsFilterDatabaseRange(sheet->getBook(), sheet->getSheetIndex(), &read);
  if (read.row1 >= 0 && read.col1 >= 0) filterRange = read;
}

bool xlsAutoFilter::turnOffIfHeaderInside(xlsFrame* frame, const xlsRange& in) {
  xlsRange r = in;
  r.normalise();
  if (headerRange.row1 < 0 || r.row1 > headerRange.row1 || r.row2 < headerRange.row2 ||
      r.col1 > headerRange.col1 || r.col2 < headerRange.col2)
    return false;
  turnOff();
  if (frame != nullptr && frame->getActiveAutoFilter() == this) frame->takeActiveAutoFilter();
  return true;
}

bool xlsAutoFilter::rebuild(xlsFrame*) {
  if (sheet == nullptr) return false;
  const bool ok = detectRange(3, requestedRange);
  if (ok)
    build(true);
  else
    finalizeCombos();
  return ok && !combos.empty();
}

void xlsAutoFilter::refresh(xlsFrame* frame) {
  if (sheet == nullptr) return;
  const xlsRange asked = requestedRange;
  const xlsSelection* selection = frame != nullptr ? frame->getSelection() : nullptr;
  const xlsRange* current = selection != nullptr ? selection->getActiveRange() : nullptr;
  if (current != nullptr && turnOffIfHeaderInside(frame, *current)) return;
  turnOff();
  if (frame != nullptr && frame->getActiveAutoFilter() == this) frame->takeActiveAutoFilter();
  requestedRange = asked;
  const bool built = rebuild(frame);
  // Rows inserted above moved hidden rows past the old data range: every
  // row of the new one shows, as its menus say.
  showRows(dataRange, false);
  if (built && frame != nullptr) {
    frame->takeActiveAutoFilter();
    frame->setActiveAutoFilter(this);
  }
}

void xlsAutoFilter::onRangeCleared(xlsFrame* frame, int32_t kind, const xlsRange& range) {
  if (kind == 1 || kind == 2)
    turnOffIfHeaderInside(frame, range);
  else if ((kind == 3 || kind == 4) && isRunning())
    refresh(frame);
}

void xlsAutoFilter::rebuildFromSheet(xlsFrame* frame, const xlsAutoFilter* source,
                                     xlsSheet* target) {
  if (source == nullptr || target == nullptr || !source->isRunning()) return;
  xlsAutoFilter* filter = target->getAutoFilter();
  if (filter == nullptr) filter = createAutoFilter(target);
  if (filter == nullptr) return;
  filter->requestedRange = source->requestedRange;
  if (frame != nullptr) frame->takeActiveAutoFilter();
  if (filter->rebuild(frame) && frame != nullptr) frame->setActiveAutoFilter(filter);
}

bool xlsAutoFilter::restore(xlsFrame* frame) {
  if (filterRange.row1 < 0 || isRunning()) return isRunning();
  if (!turnOn(frame, filterRange, false)) return false;
  applyImported();
  return true;
}

int32_t xlsAutoFilter::applyImported() {
  if (sheet == nullptr || dataRange.row1 < 0 || !hasImportedConditions()) return 0;
  struct Column {
    int32_t col;
    const xlsxFilterColumn* xlsx;
    const xlsAutoFilterColumn* xls;
    std::unordered_set<std::string> shown;
  };
  std::vector<Column> rules;
  for (const auto& c : xlsxColumns) {
    const int32_t col = filterRange.col1 + c->colId;
    if (c->colId < 0 || col > filterRange.col2) continue;
    Column rule{col, c.get(), nullptr, {}};
    for (const KrString& s : c->shown) {
      std::string text;
      KrAppendUtf16AsUtf8(&text, reinterpret_cast<const uint16_t*>(s.unicode()),
                          static_cast<size_t>(s.length()));
      rule.shown.insert(Folded(text));
    }
    rules.push_back(std::move(rule));
  }
  for (const auto& c : columns) {
    const int32_t col = filterRange.col1 + c->column;
    if (col > filterRange.col2 || c->topN() || c->conditions.empty()) continue;
    rules.push_back(Column{col, nullptr, c.get(), {}});
  }
  if (rules.empty()) return 0;
  const int32_t last = std::min(dataRange.row2, sheet->getCount() - 1);
  int32_t hidden = 0;
  std::vector<uint8_t> hide;
  ShownTexts shown(sheet);
  for (int32_t r = dataRange.row1; r <= last; ++r) {
    bool keep = true;
    for (const Column& rule : rules) {
      if (rule.xlsx != nullptr && !rule.xlsx->custom) {
        const xlsCellRecord* cell = sheet->getCell(r, rule.col);
        const bool empty = cell == nullptr || cell->getType() == xlsValue::kEmpty;
        keep = empty ? rule.xlsx->showBlank : rule.shown.count(Folded(shown.of(r, rule.col))) != 0;
      } else if (rule.xlsx != nullptr) {
        const auto& cs = rule.xlsx->conditions;
        if (cs.empty()) continue;
        bool all = true, any = false;
        for (const xlsxFilterCondition& c : cs) {
          const bool h = ConditionHolds(sheet, r, rule.col, c);
          all = all && h;
          any = any || h;
        }
        keep = rule.xlsx->customAnd ? all : any;
      } else {
        const auto& cs = rule.xls->conditions;
        bool all = true, any = false;
        for (const xlsAutoFilterCondition& c : cs) {
          const bool h = XlsConditionHolds(sheet, r, rule.col, c);
          all = all && h;
          any = any || h;
        }
        keep = (rule.xls->join() & 1) != 0 ? any : all;
      }
      if (!keep) break;
    }
    hide.push_back(keep ? 0 : 1);
    hidden += keep ? 0 : 1;
  }
  HideRuns(sheet, dataRange.row1, hide);
  return hidden;
}

bool xlsAutoFilter::openMenu(xlsFrame*, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= combos.size()) return false;
  FilterItemList* list = popup->column(index);
  // The marks of the items there were, by text and command flag.
  std::unordered_set<std::string> unticked, known;
  for (int32_t i = 0; i < list->count(); ++i) {
    const FilterItem* item = list->at(i);
    const std::string key = std::string(item->kind != 0 ? "1" : "0") +
                            (item->text.c_str() != nullptr ? item->text.c_str() : "");
    known.insert(key);
    if (item->mark == 0) unticked.insert(key);
  }
  const bool fresh = list->count() <= 3;  // built without values
  list->clear();
  FilterIndexComboControl* combo = combos[static_cast<size_t>(index)].get();
  combo->clearMenu();
  buildFixed(combo, index);
  buildValues(combo, index);
  for (int32_t i = 0; i < list->count(); ++i) {
    FilterItem* item = list->at(i);
    const std::string key = std::string(item->kind != 0 ? "1" : "0") +
                            (item->text.c_str() != nullptr ? item->text.c_str() : "");
    if (known.count(key) != 0)
      item->mark = unticked.count(key) != 0 ? 0 : 1;
    else if (!fresh)
      item->mark = 0;
  }
  // A column the file filtered: its values whose rows are all hidden show
  // unticked, and "All" with them.
  if (fresh && dataRange.row1 >= 0) {
    std::unordered_set<std::string> visible;
    ShownTexts shown(sheet);
    const int32_t last = std::min(dataRange.row2, sheet->getCount() - 1);
    bool anyHidden = false;
    for (int32_t r = dataRange.row1; r <= last; ++r) {
      if (sheet->isRowHidden(r)) {
        anyHidden = true;
        continue;
      }
      visible.insert(shown.of(r, combo->headerCol));
    }
    if (anyHidden) {
      bool allShown = true;
      for (int32_t i = 0; i < list->count(); ++i) {
        FilterItem* item = list->at(i);
        if (item->kind != 0) continue;
        item->mark = visible.count(item->text.c_str()) != 0 ? 1 : 0;
        allShown = allShown && item->mark != 0;
      }
      const int32_t all = FilterPopupRecord::findCommand(list, kAll, true);
      if (all >= 0) list->at(all)->mark = allShown ? 1 : 0;
    }
  }
  combo->expanded = 1;
  popup->openColumn = index;
  sendResult(kResultMenuOpened);
  return true;
}

int32_t xlsAutoFilter::runCommand(xlsFrame* frame, int32_t index, bool fixed, const char* utf8,
                                  bool* wasSort) {
  if (wasSort != nullptr) *wasSort = false;
  if (utf8 == nullptr || index < 0 || static_cast<size_t>(index) >= combos.size()) return 0;
  FilterIndexComboControl* combo = combos[static_cast<size_t>(index)].get();
  FilterItemList* list = popup->column(index);
  if (fixed) {
    // The sort names in either case.
    std::string name = utf8;
    if (name == "ascending") name = kAscending;
    if (name == "descending") name = kDescending;
    for (FilterMenuEntry& e : combo->menuEntries) {
      if (e.text != name) continue;
      if (wasSort != nullptr) *wasSort = e.command->isSort();
      return e.command->execute(frame);
    }
    return 0;
  }
  // A value: its menu holds the values once the menu was opened. The
  // first item showing the text runs its entry's command.
  if (list->count() <= 3) openMenu(frame, index);
  const int32_t at = FilterPopupRecord::findCommand(list, utf8, false);
  if (at < 0 || static_cast<size_t>(at) >= combo->menuEntries.size()) return 0;
  return combo->menuEntries[static_cast<size_t>(at)].command->execute(frame);
}
