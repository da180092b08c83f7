#include "sheet/undo/xlsSSUndoableEdit.h"

#include <algorithm>
#include <new>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

xlsSSUndoableEdit::xlsSSUndoableEdit(void* controller, uint32_t kind, uint32_t command, const Values& values)
    : m_pController(controller), m_nFlags(kind), m_nAction(command), m_values(values) {}

xlsSSUndoableEdit::~xlsSSUndoableEdit() = default;

void xlsSSUndoableEdit::discard() {
  m_bAlive = false;
  alive_ = 0;
  m_values = Values();
  m_before.clear();
  m_after.clear();
  m_replay = nullptr;
}

xlsSheet* xlsSSUndoableEdit::sheetAt(int32_t index) const {
  xlsBook* book = m_scope.book;
  if (book == nullptr || index < 0 || index >= book->getCount()) return nullptr;
  return book->getSheet(index);
}

void xlsSSUndoableEdit::capture(const Scope& scope, int32_t extraRow1, int32_t extraRow2) {
  m_scope = scope;
  m_selectionAfter = scope.selection;
  m_activeRowAfter = scope.activeRow;
  m_activeColAfter = scope.activeCol;
  uint32_t parts = 0;
  int32_t row1 = INT32_MAX, row2 = -1;
  const uint32_t a = m_nAction;
  if (a >= 1001 && a <= 1010) {
    parts = (a & 1) != 0 ? xlsSheetBackup::kColInfo : xlsSheetBackup::kRowInfo;
  } else if (a == 1027 || a == 1028) {
    // setStructure keeps what the shift needs.
  } else if (a == 1034 || a == 1035 || a == 1037) {
    // The autofilter switched or applied: its replay holds the state.
  } else if (m_nFlags & kWholeSheets) {
    parts = xlsSheetBackup::kWhole;
  } else if (m_nFlags & kSelectedRanges) {
    parts = xlsSheetBackup::kRows | xlsSheetBackup::kMerges | xlsSheetBackup::kComments | xlsSheetBackup::kLinks;
    for (const xlsRange& r : scope.selection) {
      // A range from row -1 (the whole sheet) or over whole columns walks
      // the rows the sheet holds only (the backup clamps the band).
      row1 = std::min(row1, std::max(r.row1, 0));
      row2 = std::max(row2, r.row2 < 0 ? INT32_MAX - 1 : r.row2);
    }
  } else if (m_nFlags & kActiveCellOnly) {
    parts = xlsSheetBackup::kRows | xlsSheetBackup::kLinks;
    // A comment set or deleted at the active cell comes back with the
    // sheet's comments.
    if (a == 1039 || a == 1040) parts |= xlsSheetBackup::kComments;
    row1 = row2 = scope.activeRow;
  }
  if (extraRow1 >= 0 && extraRow2 >= extraRow1) {
    parts |= xlsSheetBackup::kRows;
    row1 = std::min(row1, extraRow1);
    row2 = std::max(row2, extraRow2);
  }
  // Commands on drawing objects keep the objects of their sheets.
  if (m_nFlags & kWithObjects) parts |= xlsSheetBackup::kObjects;
  if (parts == 0) return;
  for (int32_t index : scope.sheets) {
    xlsSheet* sheet = sheetAt(index);
    if (sheet == nullptr) continue;
    int32_t r1 = row1, r2 = row2;
    // The active cell's merged area brings its rows.
    if ((m_nFlags & kActiveCellOnly) && !(m_nFlags & kSelectedRanges)) {
      if (const xlsRange* merged = sheet->getMergedRange(scope.activeRow, scope.activeCol)) {
        r1 = std::min(r1, merged->row1);
        r2 = std::max(r2, merged->row2);
      }
    }
    auto backup = std::make_unique<xlsSheetBackup>();
    backup->capture(sheet, parts, r1, r2);
    m_before.push_back(std::move(backup));
  }
}

void xlsSSUndoableEdit::setStructure(const xlsRange& range, int32_t mode, bool insert) {
  m_bStructure = true;
  m_bInsert = insert;
  m_nShiftMode = mode;
  m_structRange = range;
  m_structRange.normalise();
  // Inserted whole lines come out again as they went in. Cells inserted
  // beside others do not: a formula's area the shift passed over would
  // shrink when they are deleted again, so the sheet as it was comes back
  // from a copy, as it does after a deletion.
  if (insert && (mode == xlsSheet::kWholeRows || mode == xlsSheet::kWholeColumns)) return;
  // What the deletion removes comes back from these copies.
  m_before.clear();
  for (int32_t index : m_scope.sheets) {
    xlsSheet* sheet = sheetAt(index);
    if (sheet == nullptr) continue;
    auto backup = std::make_unique<xlsSheetBackup>();
    if (mode == xlsSheet::kWholeRows)
      backup->capture(sheet,
                      xlsSheetBackup::kRows | xlsSheetBackup::kRowInfo | xlsSheetBackup::kMerges |
                          xlsSheetBackup::kComments | xlsSheetBackup::kLinks,
                      m_structRange.row1, m_structRange.row2);
    else
      backup->capture(sheet, xlsSheetBackup::kWhole, 0, 0);
    m_before.push_back(std::move(backup));
  }
}

int64_t xlsSSUndoableEdit::getKeptCells() const {
  int64_t n = 0;
  for (const auto& b : m_before) n += b->getCellCount();
  for (const auto& b : m_after) n += b->getCellCount();
  return n;
}

bool xlsSSUndoableEdit::hasWholeSheetBackups() const {
  for (const auto& b : m_before)
    if (b->getParts() & xlsSheetBackup::kWhole) return true;
  return false;
}

bool xlsSSUndoableEdit::concernsSheet(int32_t index) const {
  return std::find(m_scope.sheets.begin(), m_scope.sheets.end(), index) != m_scope.sheets.end();
}

bool xlsSSUndoableEdit::dropSheet(int32_t index) {
  const bool concerned = concernsSheet(index);
  if (concerned && m_scope.sheets.size() == 1) return false;
  auto gone = [index](const std::unique_ptr<xlsSheetBackup>& b) { return b->getSheetIndex() == index; };
  m_before.erase(std::remove_if(m_before.begin(), m_before.end(), gone), m_before.end());
  m_after.erase(std::remove_if(m_after.begin(), m_after.end(), gone), m_after.end());
  m_scope.sheets.erase(std::remove(m_scope.sheets.begin(), m_scope.sheets.end(), index), m_scope.sheets.end());
  for (int32_t& i : m_scope.sheets)
    if (i > index) --i;
  for (auto& b : m_before)
    if (b->getSheetIndex() > index) b->setSheetIndex(b->getSheetIndex() - 1);
  for (auto& b : m_after)
    if (b->getSheetIndex() > index) b->setSheetIndex(b->getSheetIndex() - 1);
  if (m_scope.currentSheet > index) --m_scope.currentSheet;
  return true;
}

void xlsSSUndoableEdit::renumberSheets(const std::vector<int32_t>& map) {
  auto moved = [&map](int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(map.size()) ? map[static_cast<size_t>(i)] : i;
  };
  for (int32_t& i : m_scope.sheets) i = moved(i);
  for (auto& b : m_before) b->setSheetIndex(moved(b->getSheetIndex()));
  for (auto& b : m_after) b->setSheetIndex(moved(b->getSheetIndex()));
  m_scope.currentSheet = moved(m_scope.currentSheet);
}

bool xlsSSUndoableEdit::run(bool undoing) {
  if (!m_bAlive || m_bUndone == undoing) return false;
  bool dieAfter = false;
  if (m_bStructure) {
    // Sheets in the opposite order for undo, as one command walked them.
    std::vector<int32_t> order = m_scope.sheets;
    if (undoing) std::reverse(order.begin(), order.end());
    const bool inserting = undoing ? !m_bInsert : m_bInsert;
    for (int32_t index : order) {
      xlsSheet* sheet = sheetAt(index);
      if (sheet == nullptr) continue;
      if (inserting)
        sheet->insertCells(m_structRange, m_nShiftMode);
      else
        sheet->deleteCells(m_structRange, m_nShiftMode);
    }
    if (undoing)
      for (const auto& b : m_before) b->restore(sheetAt(b->getSheetIndex()));
  } else if (undoing) {
    if (!m_bAfterTaken) {
      try {
        for (const auto& b : m_before) {
          auto after = std::make_unique<xlsSheetBackup>();
          after->captureLike(*b, sheetAt(b->getSheetIndex()));
          m_after.push_back(std::move(after));
        }
        m_bAfterTaken = true;
      } catch (const std::bad_alloc&) {
        // The command's state cannot be kept: this undo is the last step
        // of the record (no redo).
        m_after.clear();
        dieAfter = true;
      }
    }
    for (const auto& b : m_before) b->restore(sheetAt(b->getSheetIndex()));
  } else {
    for (const auto& b : m_after) b->restore(sheetAt(b->getSheetIndex()));
  }
  if (m_replay) m_replay(undoing);
  m_bUndone = undoing;
  done_ = undoing ? 0 : 1;
  if (m_scope.book != nullptr) ++m_scope.book->modificationCounter;
  if (dieAfter) discard();
  return true;
}
