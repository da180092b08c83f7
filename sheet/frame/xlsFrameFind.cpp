// The frame's find and replace: one search engine (xlsFindReplace) per
// workbook, made on first use and made again when the workbook's sheets
// changed in number, which also starts the search over.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "sheet/frame/xlsFindReplace.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Copies the text position by position into 16-bit units, the form the engine takes. An empty
// string gives an empty vector.
std::vector<uint16_t> Units(const KrString& s) {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(s.length()));
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(s.at(i).unicode());
  return out;
}

}  // namespace

int32_t xlsFrame::findReplace(const KrString& findText, const KrString& replaceText, uint32_t flags, bool restart,
                              bool checkCurrent) {
  return findReplace(findText, replaceText, nullptr, nullptr, flags, restart, checkCurrent);
}

// Returns the hit or replacement count when positive. 0 means nothing was found or replaced,
// kProtected a refused replace, and -1 either no book, window or sheet, or a search that wrapped
// without finding anything.
int32_t xlsFrame::findReplace(const KrString& findText, const KrString& replaceText,
                              const uint8_t* findFormat, const uint8_t* replaceFormat,
                              uint32_t flags, bool restart, bool checkCurrent) {
  // A search starts from the cells: selected drawing objects are let go.
  selectFirstVisibleCell();
  xlsBook* book = getBook();
  xlsDocWindow* window = getDocWindow();
  xlsSheet* sheet = getCurrentSheet();
  if (book == nullptr || window == nullptr || sheet == nullptr || getCurrentSheetIndex() < 0) return -1;
  if (isCellEditing()) leaveEditing(true);
  if ((flags & xlsFindReplace::kStopAtEnd) != 0) {
    const int32_t row = getActiveRow(), col = getActiveCol();
    // Shrinks the selection to the active cell. Negative positions are raised to 0, so an active
    // cell of (-1, 4) selects (0, 4).
    window->selectRange(std::max(row, 0), std::max(col, 0), std::max(row, 0), std::max(col, 0));
  }
  if ((flags & xlsFindReplace::kFromFirstCell) != 0) {
    window->selectRange(0, 0, 0, 0);
    restart = true;
  }
  // A new engine has no earlier walk to continue, so restart is forced with it.
  if (m_pFind == nullptr || m_pFind->getBook() != book || m_pFind->getBuiltSheetCount() != book->getCount()) {
    makeFindEngine();
    restart = true;
  }
  xlsFindReplace* engine = m_pFind.get();
  engine->setFormats(findFormat, replaceFormat);
  engine->setProgress(m_findProgress);
  // Must follow setFormats: a format flag stays on only if the engine now holds that format.
  if (!engine->hasFindFormat()) flags &= ~xlsFindReplace::kMatchFormat;
  if (!engine->hasReplaceFormat()) flags &= ~xlsFindReplace::kReplaceFormat;
  const std::vector<uint16_t> find = Units(findText);
  const bool replacing = (flags & (xlsFindReplace::kReplaceAll | xlsFindReplace::kReplaceOne)) != 0;
  int32_t result = 0;
  if (replacing) {
    // Replace all wins when both replace flags are set.
    if ((flags & xlsFindReplace::kReplaceAll) != 0) flags &= ~xlsFindReplace::kReplaceOne;
    engine->setup(restart);
    // Only replacing is refused here; a plain find still runs on a protected sheet.
    if (sheet->isProtected()) return kProtected;
    if (engine->replace(find, Units(replaceText), flags, restart, getCurrentSheetIndex()) == 0) return 0;
    result = engine->getReplaced();
  } else {
    // Another text, direction or option makes a new search: the walk's
    // start cell holds for one request's round only.
    if (!engine->continues(find, flags)) restart = true;
    engine->setup(restart);
    result = engine->find(find, flags, restart, checkCurrent) != 0 ? engine->getHits() : 0;
    if (engine->isWrapped()) {
      if (engine->getFound() == 0) return -1;
      // Back at the start after hits: a new round from the start cell (the
      // start sheet's cells past it come first).
      if ((result == xlsFindReplace::kBackAtStart || result == 0) &&
          engine->getSheetIndex() == getCurrentSheetIndex()) {
        // The selection moves before setup so that the new round begins at this cell. The round is
        // run once and its wrap is not tested again, so this cannot loop.
        window->selectRange(engine->getRow(), engine->getCol(), engine->getRow(), engine->getCol());
        engine->setup(true);
        result = engine->find(find, flags, true, false) != 0 ? engine->getHits() : 0;
      }
    }
  }
  if (result < 1) return result;
  // A hit on another sheet leaves the selection alone, because its row and column do not belong to
  // the current sheet.
  if (engine->getSheetIndex() == getCurrentSheetIndex())
    window->selectRange(std::max(engine->getRow(), 0), std::max(engine->getCol(), 0), std::max(engine->getRow(), 0),
                        std::max(engine->getCol(), 0));
  if (replacing) afterChange();
  markViewDirty();
  return result;
}

void xlsFrame::makeFindEngine() {
  // The callback captures this frame, which owns the engine. It also reorders arguments: rows 3 to
  // 7 with action a become recordEditOverRows(0, a, 3, 7).
  m_pFind = std::make_unique<xlsFindReplace>(this, [this](int32_t row1, int32_t row2, uint32_t action) {
    recordEditOverRows(0, action, row1, row2);
  });
}

// The next findReplace builds a new engine and starts over; m_findProgress is kept.
void xlsFrame::endFind() { m_pFind.reset(); }

int32_t xlsFrame::setFindModeChange() {
  if (getBook() == nullptr) return 0;
  // An existing engine is kept even if the sheet count changed, since findReplace checks that
  // itself.
  if (m_pFind == nullptr) makeFindEngine();
  markViewDirty();
  return m_pFind != nullptr ? 1 : 0;
}

void xlsFrame::endFindMode() {
  endFind();
  markViewDirty();
}

void xlsFrame::setFindProgress(std::function<void(int32_t sheet)> progress) {
  // Held by the frame, so it survives engine rebuilds; findReplace passes it on at each call.
  m_findProgress = std::move(progress);
}

// Without selected objects it returns 0 and leaves the cell selection as it was.
int32_t xlsFrame::selectFirstVisibleCell() {
  xlsSelection* selection = getSelection();
  xlsDocWindow* window = getDocWindow();
  if (selection == nullptr || window == nullptr || selection->getObjectCount() == 0) return 0;
  selection->clearObjects();
  uint8_t record[12] = {};
  getTopRowLeftCol(record);
  int32_t row = 0, col = 0;
  // The row is read from bytes 4 to 7 and the column from bytes 8 to 11.
  std::memcpy(&row, record + 4, 4);
  std::memcpy(&col, record + 8, 4);
  row = std::max(row, 0);
  col = std::max(col, 0);
  window->selectRange(row, col, row, col);
  markViewDirty();
  return 1;
}
