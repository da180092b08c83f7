// The frame's autofilter commands: switching the current sheet's filter on
// and off, running the items of its column menus, and sorting the rows of
// a range with undo.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "sheet/filter/FilterIndexComboControl.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/filter/xlsFilterRanges.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/xlsAutoFilter.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsSelection.h"
#include "sheet/xlsSheet.h"

xlsAutoFilter* xlsFrame::getCurrentAutoFilter() const {
  xlsSheet* sheet = getCurrentSheet();
  return sheet != nullptr ? sheet->getAutoFilter() : nullptr;
}

int32_t xlsFrame::isAutoFilterRunning() const {
  const xlsAutoFilter* filter = getCurrentAutoFilter();
  return filter != nullptr && filter->isRunning() ? 1 : 0;
}

int32_t xlsFrame::toggleAutoFilter(int32_t* done) {
  int32_t none = 0;
  if (done == nullptr) done = &none;
  *done = 0;
  xlsSheet* sheet = getCurrentSheet();
  if (sheet == nullptr) return 0;
  xlsAutoFilter* filter = sheet->getAutoFilter();
  if (filter != nullptr && filter->isRunning()) {
    filter->turnOff();
    if (m_pActiveFilter == filter) m_pActiveFilter = nullptr;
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
  bool sort = false;
  const int32_t r = filter->runCommand(this, column, fixed != 0, command, &sort);
  if (r == 1 && !sort) {
    m_nFilterColumn = column;
    m_bFilterAll = fixed != 0 ? 1 : 0;
    m_sFilterItem = command;
  }
  markViewDirty();
  redraw(true);
  return r;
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
  xlsRange result;
  bool ok = false;
  if (base.row1 == base.row2 && base.col1 == base.col2) {
    ok = xlsFilterCurrentRegion(sheet, base.row1, base.col1, &result);
  } else {
    ok = DataBounds(sheet, base, &result);
    xlsRange grown;
    if (ok && extend && xlsFilterCurrentRegion(sheet, result.row1, result.col1, &grown) &&
        grown.row1 <= result.row1 && grown.col1 <= result.col1 && grown.row2 >= result.row2 &&
        grown.col2 >= result.col2)
      result = grown;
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
