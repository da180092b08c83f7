// The frame's autofilter commands: switching the current sheet's filter on
// and off, running the items of its column menus, and sorting the rows of
// a range with undo.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sheet/filter/FilterIndexComboControl.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/filter/xlsFilterRanges.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

xlsAutoFilter* xlsFrame::getCurrentAutoFilter() const {
  xlsSheet* sheet = getCurrentSheet();
  return sheet != nullptr ? sheet->getAutoFilter() : nullptr;
}

int32_t xlsFrame::isAutoFilterRunning() const {
  const xlsAutoFilter* filter = getCurrentAutoFilter();
  return filter != nullptr && filter->isRunning() ? 1 : 0;
}

// What an autofilter command changes: whether the filter runs and over
// which range, the last column command, and which rows of the sheet are
// hidden (as runs, so a sheet of a million rows with a few hidden keeps
// little). Undo and redo put one of these back whole: the rows come back
// exactly, rows the file's own conditions hid included.
struct xlsFrame::FilterUndoState {
  bool running = false;
  xlsRange range{-1, -1, -1, -1};
  int32_t column = 0;
  uint8_t all = 1;
  std::string item;
  int32_t rowCount = 0;
  std::vector<std::pair<int32_t, int32_t>> hidden;  // first and last row of each run
};

void xlsFrame::takeFilterState(xlsSheet* sheet, FilterUndoState* out) const {
  *out = FilterUndoState();
  if (sheet == nullptr) return;
  const xlsAutoFilter* filter = sheet->getAutoFilter();
  out->running = filter != nullptr && filter->isRunning();
  if (out->running) out->range = filter->filterRange;
  out->column = m_nFilterColumn;
  out->all = m_bFilterAll;
  out->item = m_sFilterItem;
  out->rowCount = sheet->getCount();
  for (int32_t r = 0; r < out->rowCount; ++r) {
    if (!sheet->isRowHidden(r)) continue;
    if (!out->hidden.empty() && out->hidden.back().second == r - 1)
      out->hidden.back().second = r;
    else
      out->hidden.emplace_back(r, r);
  }
}

void xlsFrame::putFilterState(int32_t sheetIndex, const FilterUndoState& state) {
  xlsBook* book = getBook();
  xlsSheet* sheet = book != nullptr && sheetIndex >= 0 && sheetIndex < book->getCount()
                        ? book->getSheet(sheetIndex)
                        : nullptr;
  if (sheet == nullptr) return;
  xlsAutoFilter* filter = sheet->getAutoFilter();
  if (filter == nullptr && state.running) filter = xlsAutoFilter::createAutoFilter(sheet);
  if (filter != nullptr) {
    // A running filter's menus are built again (their marks then follow the
    // last command alone); the rows are put back below either way.
    if (filter->isRunning()) {
      if (state.running)
        filter->resetControls();
      else
        filter->turnOff();
      if (m_pActiveFilter == filter) m_pActiveFilter = nullptr;
    }
    if (state.running) {
      filter->filterRange = xlsRange(-1, -1, -1, -1);
      if (filter->turnOn(this, state.range, true) && sheetIndex == getCurrentSheetIndex())
        m_pActiveFilter = filter;
    }
    // The marks of the menus follow the last column command again (never a
    // sort: those are not kept as the last command).
    if (filter->isRunning() && !state.item.empty() && state.item != "Ascending" &&
        state.item != "Descending")
      filter->runCommand(this, state.column, state.all != 0, state.item.c_str(), nullptr);
  }
  m_nFilterColumn = state.column;
  m_bFilterAll = state.all;
  m_sFilterItem = state.item;
  // The rows as they were, changing only those that differ.
  const int32_t n = std::max(state.rowCount, sheet->getCount());
  std::vector<uint8_t> want(static_cast<size_t>(std::max(0, n)), 0);
  for (const auto& run : state.hidden)
    for (int32_t r = run.first; r <= run.second && r < n; ++r) want[static_cast<size_t>(r)] = 1;
  for (int32_t r = 0; r < n;) {
    const bool hide = want[static_cast<size_t>(r)] != 0;
    if (sheet->isRowHidden(r) == hide) {
      ++r;
      continue;
    }
    int32_t last = r;
    while (last + 1 < n && (want[static_cast<size_t>(last + 1)] != 0) == hide &&
           sheet->isRowHidden(last + 1) != hide)
      ++last;
    sheet->setRowsHidden(r, last, hide);
    r = last + 1;
  }
  if (sheetIndex == getCurrentSheetIndex()) setRowOverlays(isAutoFilterRunning() != 0);
  markViewDirty();
}

void xlsFrame::recordFilterEdit(uint32_t action, int32_t sheetIndex,
                                const FilterUndoState& before) {
  xlsBook* book = getBook();
  if (!hasUndoManager() || book == nullptr || sheetIndex < 0 || sheetIndex >= book->getCount())
    return;
  auto after = std::make_shared<FilterUndoState>();
  takeFilterState(book->getSheet(sheetIndex), after.get());
  auto was = std::make_shared<FilterUndoState>(before);
  xlsSSUndoableEdit* edit = nullptr;
  if (action == 1035)
    edit = recordEditWithArea(0x480002, action, before.range.row1, before.range.col1,
                              before.range.row2, before.range.col2, 0);
  else if (action == 1037)
    edit = recordEditWithFilter(0x480002, action, static_cast<uint8_t>(before.all),
                                static_cast<uint8_t>(after->all), before.item,
                                static_cast<uint8_t>(before.column & 0xff),
                                static_cast<uint8_t>(after->column & 0xff), after->item);
  else
    edit = recordEdit(0x480002, action);
  // The history belongs to this frame, so the frame outlives the record.
  if (edit != nullptr)
    edit->setReplay([this, sheetIndex, was, after](bool undoing) {
      putFilterState(sheetIndex, undoing ? *was : *after);
    });
}

int32_t xlsFrame::toggleAutoFilter(int32_t* done) {
  int32_t none = 0;
  if (done == nullptr) done = &none;
  *done = 0;
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr) return 0;
  FilterUndoState before;
  if (hasUndoManager()) takeFilterState(sheet, &before);
  xlsAutoFilter* filter = sheet->getAutoFilter();
  if (filter != nullptr && filter->isRunning()) {
    filter->turnOff();
    if (m_pActiveFilter == filter) m_pActiveFilter = nullptr;
    recordFilterEdit(1035, getCurrentSheetIndex(), before);
  } else {
    if (filter == nullptr) filter = xlsAutoFilter::createAutoFilter(sheet);
    if (filter == nullptr) return 0;
    // The range the sheet was read with comes first, then the selection.
    filter->adoptImportedRange();
    xlsRange selection(getActiveRow(), getActiveCol(), getActiveRow(), getActiveCol());
    if (const xlsSelection* s = getSelection()) {
      const xlsCellPosition anchor = s->getAnchor(), active = s->getActiveCell();
      const xlsRange* range = s->getActiveRange();
      if (range != nullptr && (range->row1 != range->row2 || range->col1 != range->col2))
        selection = *range;
      else
        selection = xlsRange(anchor.row, anchor.col, active.row, active.col);
    }
    if (filter->turnOn(this, selection, true)) {
      filter->applyImported();
      m_pActiveFilter = filter;
      m_bFilterAll = 1;
      m_nFilterColumn = 0;
      m_sFilterItem = "All";
      *done = 1;
      // A filter that could not be switched on leaves no record.
      recordFilterEdit(1034, getCurrentSheetIndex(), before);
    }
  }
  // The buttons are row overlays: objects painted over them are noted.
  setRowOverlays(isAutoFilterRunning() != 0);
  markViewDirty();
  redraw(true);
  return 1;
}

int32_t xlsFrame::filterCommand(int32_t column, int32_t fixed, const char* command) {
  if (command == nullptr) return 0;
  if (column == -1) return std::strcmp(command, "clear") == 0 ? clearFilters() : 0;
  xlsAutoFilter* filter = getCurrentAutoFilter();
  if (filter == nullptr || !filter->isRunning()) return 0;
  FilterUndoState before;
  if (hasUndoManager()) takeFilterState(getCurrentSheet(), &before);
  bool sort = false;
  const int32_t r = filter->runCommand(this, column, fixed != 0, command, &sort);
  // An entry of the menu was chosen: the popup is gone.
  if (r == 1) setFilterPopup(0);
  if (r == 1 && !sort) {
    m_nFilterColumn = column;
    m_bFilterAll = fixed != 0 ? 1 : 0;
    m_sFilterItem = command;
    // A sort leaves its own record; a command that did nothing leaves none.
    recordFilterEdit(1037, getCurrentSheetIndex(), before);
  }
  markViewDirty();
  redraw(true);
  return r;
}

void xlsFrame::refreshAutoFilters(int32_t kind, const xlsRange& range) {
  xlsBook* book = getBook();
  if (book == nullptr) return;
  for (int32_t index : groupSheets()) {
    xlsSheet* sheet = index >= 0 && index < book->getCount() ? book->getSheet(index) : nullptr;
    xlsAutoFilter* filter = sheet != nullptr ? sheet->getAutoFilter() : nullptr;
    if (filter == nullptr) continue;
    if (kind < 0) {
      if (filter->isRunning()) filter->refresh(this);
    } else {
      filter->onRangeCleared(this, kind, range);
    }
  }
  setRowOverlays(isAutoFilterRunning() != 0);
}

int32_t xlsFrame::clearFilters() {
  xlsAutoFilter* filter = getCurrentAutoFilter();
  if (filter == nullptr || !filter->isRunning()) return 0;
  return filterCommand(0, 1, "All");
}

int32_t xlsFrame::openFilterMenu(int32_t column) {
  xlsAutoFilter* filter = getCurrentAutoFilter();
  return filter != nullptr && filter->isRunning() && filter->openMenu(this, column) ? 1 : 0;
}

int32_t xlsFrame::sortRows(const xlsRange& in, int32_t keyColumn, bool descending) {
  if (isGroupProtected()) return kProtected;
  xlsRange range = in;
  range.normalise();
  if (m_pDocWindow == nullptr || range.row1 < 0 || range.col1 < 0 || keyColumn < range.col1 ||
      keyColumn > range.col2 || range.row2 > xlsLastRow() || range.col2 > xlsLastColumn())
    return 0;
  if (isCellEditing()) leaveEditing(false);
  const int32_t offset = keyColumn - range.col1 + 1;
  if (offset > INT16_MAX) return 0;
  const int16_t key = static_cast<int16_t>(descending ? -offset : offset);
  // The document window selects the range first, so the undo record it
  // leaves keeps the rows of the range.
  const int32_t r =
      m_pDocWindow->sortRange(range.row1, range.col1, range.row2, range.col2, 1, key, 0, 0);
  if (r != 1) return 0;
  afterChange();
  return 1;
}

int32_t xlsFrame::setSortRange(const int32_t* rect) {
  if (rect == nullptr) return 0;
  const xlsRange r(rect[0], rect[1], rect[2], rect[3]);
  if (r.row1 < 0 || r.col1 < 0 || r.row2 > xlsLastRow() || r.col2 > xlsLastColumn() ||
      r.row1 > r.row2 || r.col1 > r.col2)
    return 0;
  m_pSortRange = std::make_unique<xlsRange>(r);
  return 1;
}

int32_t xlsFrame::getSortRange(int32_t* out) const {
  if (out == nullptr || m_pSortRange == nullptr) return 0;
  out[0] = m_pSortRange->row1, out[1] = m_pSortRange->col1;
  out[2] = m_pSortRange->row2, out[3] = m_pSortRange->col2;
  return 1;
}

int32_t xlsFrame::sortSelection(int32_t option, int32_t key1, int32_t key2, int32_t key3) {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getCurrentSheet();
  if (m_pSortRange == nullptr || sheet == nullptr || m_pDocWindow == nullptr) return 0;
  const xlsRange range = *m_pSortRange;
  for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
    const xlsRange* merged = sheet->getMergedRangeAt(i);
    if (merged != nullptr && merged->row1 <= range.row2 && merged->row2 >= range.row1 &&
        merged->col1 <= range.col2 && merged->col2 >= range.col1)
      return -3;
  }
  auto key = [](int32_t k) { return static_cast<int16_t>(std::max(-32767, std::min(32767, k))); };
  if (isCellEditing()) leaveEditing(false);
  const int32_t r = m_pDocWindow->sortRange(range.row1, range.col1, range.row2, range.col2, option,
                                            key(key1), key(key2), key(key3));
  if (r != 1) return 0;
  afterChange();
  return 1;
}

namespace {
// The filled rows and columns of a range: false when it holds no value.
bool DataBounds(xlsSheet* sheet, const xlsRange& in, xlsRange* out) {
  xlsRange used;
  sheet->getUsedRange(&used);
  if (used.row1 < 0) return false;
  const int32_t r1 = std::max(in.row1, used.row1), r2 = std::min(in.row2, used.row2);
  const int32_t c1 = std::max(in.col1, used.col1), c2 = std::min(in.col2, used.col2);
  xlsRange found(-1, -1, -1, -1);
  for (int32_t r = r1; r <= r2; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    for (int32_t c = c1; c <= std::min(c2, row->getCount() - 1); ++c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr || cell->getType() == xlsValue::kEmpty) continue;
      if (found.row1 < 0) found = xlsRange(r, c, r, c);
      found.row2 = r;
      found.col1 = std::min(found.col1, c);
      found.col2 = std::max(found.col2, c);
    }
  }
  if (found.row1 < 0) return false;
  *out = found;
  return true;
}
}  // namespace

namespace {

bool Filled(xlsSheet* sheet, int32_t row, int32_t col) {
  const xlsCellRecord* cell = sheet->getCell(row, col);
  return cell != nullptr && cell->getType() != xlsValue::kEmpty;
}

bool SameRange(const xlsRange& a, const xlsRange& b) {
  return a.row1 == b.row1 && a.col1 == b.col1 && a.row2 == b.row2 && a.col2 == b.col2;
}

// The block of filled cells reached from (row, col), neighbours on the
// diagonals included, united with `range` (an empty range: row1 or row2
// below 0). A cell strictly inside `range` adds nothing. An empty start
// cell on the block's edge leaves its empty border row or column out. 1
// when `range` became something larger than one cell and other than it
// was; with `oneStep`, after the first widening.
int32_t GrowRegion(xlsSheet* sheet, xlsRange* range, int32_t row, int32_t col, bool oneStep) {
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  if (row < 0 || col < 0 || row > lastRow || col > lastCol) return 0;
  const xlsRange given = *range;
  const bool hasRange = given.row1 >= 0 && given.row2 >= 0 && given.col1 >= 0 && given.col2 >= 0;
  if (hasRange && row > given.row1 && row < given.row2 && col > given.col1 && col < given.col2)
    return 0;
  xlsRange region(row, col, row, col);
  for (;;) {
    const xlsRange before = region;
    int32_t top = region.row1, bottom = region.row2, left = region.col1, right = region.col2;
    for (int32_t c = std::max(0, region.col1 - 1); c <= std::min(lastCol, region.col2 + 1); ++c) {
      int32_t t = region.row1;
      while (t > 0 && Filled(sheet, t - 1, c)) --t;
      top = std::min(top, t);
      int32_t b = region.row2;
      while (b < lastRow && Filled(sheet, b + 1, c)) {
        ++b;
        const xlsRange* merged = sheet->getMergedRange(b, c);
        if (merged != nullptr && merged->row2 >= lastRow) break;
      }
      bottom = std::max(bottom, b);
    }
    for (int32_t r = std::max(0, region.row1 - 1); r <= std::min(lastRow, region.row2 + 1); ++r) {
      int32_t l = region.col1;
      while (l > 0 && Filled(sheet, r, l - 1)) --l;
      left = std::min(left, l);
      int32_t e = region.col2;
      while (e < lastCol && Filled(sheet, r, e + 1)) {
        ++e;
        const xlsRange* merged = sheet->getMergedRange(r, e);
        if (merged != nullptr && merged->col2 >= lastCol) break;
      }
      right = std::max(right, e);
    }
    region = xlsRange(top, left, bottom, right);
    if (hasRange)
      region = xlsRange(std::min(region.row1, given.row1), std::min(region.col1, given.col1),
                        std::max(region.row2, given.row2), std::max(region.col2, given.col2));
    if (SameRange(region, before)) break;
    if (oneStep) {
      *range = region;
      return 1;
    }
  }
  // An empty start cell on an edge: that edge's empty row or column goes.
  if (!Filled(sheet, row, col)) {
    auto rowEmpty = [&](int32_t r) {
      for (int32_t c = region.col1; c <= region.col2; ++c)
        if (Filled(sheet, r, c)) return false;
      return true;
    };
    auto colEmpty = [&](int32_t c) {
      for (int32_t r = region.row1; r <= region.row2; ++r)
        if (Filled(sheet, r, c)) return false;
      return true;
    };
    if (region.row1 < region.row2 && (row == region.row1 || row == region.row2) && rowEmpty(row))
      row == region.row1 ? ++region.row1 : --region.row2;
    if (region.col1 < region.col2 && (col == region.col1 || col == region.col2) && colEmpty(col))
      col == region.col1 ? ++region.col1 : --region.col2;
  }
  if ((region.row1 == region.row2 && region.col1 == region.col2) || SameRange(region, given))
    return 0;
  *range = region;
  return 1;
}

}  // namespace

int32_t xlsFrame::deriveSortRange(int32_t* out, bool extend) {
  xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  if (out == nullptr || sheet == nullptr || selection == nullptr) return 0;
  xlsRange base(getActiveRow(), getActiveCol(), getActiveRow(), getActiveCol());
  if (selection->getRangeCount() > 0 && selection->getRangeAt(0) != nullptr)
    base = *selection->getRangeAt(0);
  base.normalise();
  if (base.row1 < 0) base.row1 = 0;
  if (base.col1 < 0) base.col1 = 0;
  if (base.row2 > xlsLastRow()) base.row2 = xlsLastRow();
  if (base.col2 > xlsLastColumn()) base.col2 = xlsLastColumn();
  xlsRange used;
  sheet->getUsedRange(&used);
  if (used.col1 > base.col1 && used.col1 <= base.col2) base.col1 = used.col1;
  const xlsRange* merged = sheet->getMergedRange(base.row1, base.col1);
  const bool single = (base.row1 == base.row2 && base.col1 == base.col2) ||
                      (merged != nullptr && SameRange(*merged, base));
  xlsRange result(-1, -1, -1, -1);
  bool ok = false;
  if (single) {
    ok = GrowRegion(sheet, &result, base.row1, base.col1, false) == 1;
  } else {
    ok = DataBounds(sheet, base, &result);
    if (ok && extend) {
      // From the data found (the selection's empty cells would only add
      // themselves): after its first step the growth goes on from the
      // whole range, so one growth reaches every block it touches.
      xlsRange grown = result;
      if (GrowRegion(sheet, &grown, result.row1, result.col1, false) == 1) result = grown;
    }
  }
  if (!ok) {
    m_pSortRange.reset();
    return 0;
  }
  m_pSortRange = std::make_unique<xlsRange>(result);
  return getSortRange(out);
}

int32_t xlsFrame::canExtendSortRange() const {
  xlsSheet* sheet = getCurrentSheet();
  const xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr || selection->getRangeCount() == 0) return 0;
  xlsRange base = *selection->getRangeAt(0);
  base.normalise();
  if (base.row1 < 0 || base.col1 < 0 || (base.row1 == base.row2 && base.col1 == base.col2))
    return 0;
  // What the selection holds, against the block of filled cells around it.
  if (!DataBounds(sheet, base, &base)) return 0;
  xlsRange grown;
  if (!xlsFilterCurrentRegion(sheet, base.row1, base.col1, &grown)) return 0;
  const bool inside = grown.row1 <= base.row1 && grown.col1 <= base.col1 &&
                      grown.row2 >= base.row2 && grown.col2 >= base.col2;
  return inside && !(grown.row1 == base.row1 && grown.col1 == base.col1 &&
                     grown.row2 == base.row2 && grown.col2 == base.col2)
             ? 1
             : 0;
}

int32_t xlsFrame::getSortKeyInfo(int16_t* key1, int16_t* key2, int16_t* key3) const {
  const xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr || !sheet->hasSortState()) return 0;
  const xlsSortState& state = sheet->getSortState();
  const int32_t row = getActiveRow(), col = getActiveCol();
  if (row < state.range.row1 || row > state.range.row2 || col < state.range.col1 ||
      col > state.range.col2)
    return 0;
  int16_t* keys[3] = {key1, key2, key3};
  for (size_t i = 0; i < 3; ++i)
    if (keys[i] != nullptr) *keys[i] = i < state.keys.size() ? state.keys[i] : 0;
  return 1;
}

int32_t xlsFrame::getSortByInfo() const {
  const xlsSheet* sheet = getCurrentSheet();
  return sheet != nullptr && sheet->hasSortState() && sheet->getSortState().byColumns ? 1 : 0;
}

void xlsFrame::restoreAutoFilterOf(int32_t index) {
  xlsBook* book = getBook();
  xlsSheet* sheet =
      book != nullptr && index >= 0 && index < book->getCount() ? book->getSheet(index) : nullptr;
  xlsAutoFilter* filter = sheet != nullptr ? sheet->getAutoFilter() : nullptr;
  if (filter == nullptr || filter->isRunning()) return;
  filter->adoptImportedRange();
  if (filter->restore(this) && index == getCurrentSheetIndex()) {
    m_pActiveFilter = filter;
    setRowOverlays(true);
  }
}

void xlsFrame::resetAutoFilterOf(xlsSheet* sheet) {
  xlsAutoFilter* filter = sheet != nullptr ? sheet->getAutoFilter() : nullptr;
  if (filter == nullptr) return;
  if (xlsFrame* frame = GetSheetFrame())
    if (frame->m_pActiveFilter == filter) frame->m_pActiveFilter = nullptr;
  filter->resetControls();
}
