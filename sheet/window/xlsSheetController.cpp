/*
 * Turns pointer, key and character input on a sheet view into selection moves, cell edits and
 * sheet commands. A press picks one handler, which then receives the moves and the release; keys
 * either steer a reference inside a formula or commit the open edit before they move the active
 * cell. While a cell is edited, active_ points at state_ and the text lives in editor_, so a null
 * active_ means that no edit is open. Commands that change the sheet mostly run through
 * undoable(), which brackets them as one compound edit and treats a result of 1 as success. The
 * rest copies pictures and objects between sheets and workbooks and builds the text of references.
 */
#include "sheet/window/xlsSheetController.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "common/context/KrHeap.h"
#include "common/text/KrUtf8.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/window/xlsTouchItems.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

// These are the Windows mouse message numbers, so the host's messages can be passed through
// unchanged.
constexpr int32_t kMessageDown = 513, kMessageMove = 512, kMessageUp = 514, kMessageDouble = 515;
constexpr int32_t kPageRows = 20;  // rows a page key moves when the view has no laid-out page
constexpr int32_t kPointerHandlers = 10;

KrString Kr(const std::string& utf8) { return utf8ToKrString(utf8.data(), utf8.size()); }

// The conversion works on UTF-16 units: length() is taken as the count of units, not of
// characters.
std::string Utf8(const KrString& text) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(text.unicode()), static_cast<size_t>(text.length()));
  return out;
}

// The characters after which a formula expects an operand. The opening parenthesis and the comma
// belong here; ")" is left out because it closes an operand, and mayInsertReference() handles it
// by itself.
bool IsOperator(uint16_t u) {
  static const char kOperators[] = "!%&(*+,-./:<=>^";
  for (const char* p = kOperators; *p != 0; ++p)
    if (u == static_cast<uint8_t>(*p)) return true;
  return false;
}

}  // namespace

// ---- Capture ----

xlsCaptureController::xlsCaptureController(xlsSheetView* view) : xlsViewController(view) {
  defaultHandler_ = std::make_unique<xlsPointerHandler>(this, 1);
}

// Returns 1 when an item took the message. The item found on the press stays the receiver until
// the release, even when the pointer has left its area.
int32_t xlsCaptureController::onPointer(int32_t x, int32_t y, int32_t message, int32_t) {
  switch (message) {
    case kMessageDown:
      // Cleared first, so that a press that hits nothing leaves no earlier item to receive the
      // following moves.
      captured_ = nullptr;
      // The default handler is asked before the routed ones, so it wins where both would take the
      // point.
      if (defaultHandler_ != nullptr && defaultHandler_->hitTest(x, y)) {
        captured_ = defaultHandler_.get();
      } else {
        captured_ = routePress(x, y);
      }
      if (captured_ == nullptr) return 0;
      setCurrentItem(captured_);
      captured_->press(x, y);
      captured_->begin(x, y);
      return 1;
    case kMessageMove:
      return captured_ != nullptr && captured_->move(x, y) ? 1 : 0;
    case kMessageUp: {
      xlsViewItem* item = captured_;
      // The capture is dropped before end() runs, so code reached from end() already finds no
      // captured item.
      captured_ = nullptr;
      setCurrentItem(nullptr);
      return item != nullptr && item->end(x, y) ? 1 : 0;
    }
    case kMessageDouble: {
      // Without a capture the point is looked up again, but the item found is not captured: it
      // gets this one action and no moves.
      xlsViewItem* item = captured_ != nullptr ? captured_ : routePress(x, y);
      return item != nullptr && item->action(x, y) ? 1 : 0;
    }
    default:
      return 0;
  }
}

// ---- The sheet controller ----

template <typename F>
int32_t xlsSheetController::undoable(uint32_t kind, uint32_t number, F command) {
  // Runs a command as one compound edit. The edit is opened and recorded before the command, so
  // the changes fall inside it, and it is closed with whether the command succeeded. Without a
  // frame the command still runs, just unrecorded. Listeners hear of it after the edit is closed
  // and only for a result of 1; other results go back to the caller unchanged.
  xlsFrame* frame = GetSheetFrame();
  if (frame != nullptr) {
    frame->beginCompoundEdit();
    frame->recordEdit(kind, number);
  }
  const int32_t result = command();
  if (frame != nullptr) frame->endCompoundEdit(result == 1);
  if (result == 1)
    for (xlsEditListener* l : listeners_) l->commandDone(kind);
  return result;
}

xlsSheetController::xlsSheetController(xlsSheetView* view) : xlsCaptureController(view) {
  // The touch items of the headers, then the window's own handlers (the
  // last of them serves a find session).
  handlers_.push_back(std::make_unique<ColumnWidthItem>(this));
  // The order of handlers_ is their priority, because routePress() stops at the first hit: the
  // column width item comes before the header text item, and both come before the numbered
  // handlers 20 to 29.
  handlers_.push_back(std::make_unique<HeaderTextItem>(this));
  for (int32_t i = 0; i < kPointerHandlers; ++i)
    handlers_.push_back(std::make_unique<xlsPointerHandler>(this, static_cast<int16_t>(20 + i)));
  // A borrowed pointer to the last handler; handlers_ keeps the ownership.
  findHandler_ = handlers_.back().get();
  if (window_ != nullptr) window_->setController(this);
}

xlsSheetController::~xlsSheetController() {
  // The window is released only while it still points here, so a controller installed there later
  // is not removed by this one's end.
  if (window_ != nullptr && window_->getController() == this) window_->setController(nullptr);
}

xlsSheet* xlsSheetController::activeSheet() const { return view_ != nullptr ? view_->getSheet() : nullptr; }

xlsSelection* xlsSheetController::selection() const {
  return view_ != nullptr ? view_->getSelection() : nullptr;
}

// Without a window every state counts as off.
bool xlsSheetController::stateQuery(int32_t which) const {
  return window_ != nullptr && window_->queryState(which);
}

void xlsSheetController::addListener(xlsEditListener* listener) {
  if (listener != nullptr) listeners_.push_back(listener);
}

xlsViewItem* xlsSheetController::routePress(int32_t x, int32_t y) {
  for (auto& h : handlers_)
    if (h->hitTest(x, y)) return h.get();
  return nullptr;
}

int32_t xlsSheetController::onKeyDown(int32_t key, int32_t keyFlags) {
  return onKey(key, (keyFlags & kShift) != 0) ? 1 : 0;
}

// Returns 1 when the character was used. Outside an edit it opens one with the character as the
// whole starting text; inside an edit it is typed at the editor's selection.
int32_t xlsSheetController::onChar(int32_t unitIn) {
  // The cast turns negative input into a large value, so the one comparison below refuses it along
  // with everything above 16 bits.
  const uint32_t unit = static_cast<uint32_t>(unitIn);
  if (unit > 0xFFFF) return 0;
  if (!isEditing()) {
    // Control characters and the range 127 to 159 start no edit. Backspace (8) does, and
    // beginEdit() then starts with empty text.
    const bool printable = (unit >= 32 && unit <= 126) || unit >= 160 || unit == 8;
    if (!printable) return 0;
    const bool letterOrDigit = (unit >= '0' && unit <= '9') || (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z');
    // When exactly one of the two states is on, a letter or digit starts no edit; with both on or
    // both off it does.
    if (stateQuery(0) != stateQuery(1) && letterOrDigit) return 0;
    if (!beginEdit(0, 0, 0, static_cast<uint16_t>(unit), nullptr)) return 0;
    // The character is already in the text set by beginEdit(), so it is not typed again; the caret
    // just goes behind it.
    editor_.setSelection(editor_.length(), editor_.length());
    return 1;
  }
  // Typing ends the reference being pointed at.
  referenceRow_ = referenceCol_ = -1;
  if (active_ != nullptr) active_->referenceStart = active_->referenceEnd = 0;
  editor_.type(static_cast<uint16_t>(unit));
  return 1;
}

// Protection is looked for on all selected sheets, since an entry may go to each of them, while
// the locked flag is read from the format of the shown sheet's cell. One protected sheet in the
// selection is enough to make a locked cell refuse the edit.
bool xlsSheetController::isActiveCellLocked() {
  xlsSheet* sheet = activeSheet();
  xlsSelection* sel = selection();
  if (sheet == nullptr || sel == nullptr || sheet->getBook() == nullptr) return false;
  const xlsCellPosition a = sel->getActiveCell();
  bool protectedTab = false;
  xlsSelectedSheets tabs(view_);
  tabs.reset();
  while (tabs.next() != 0) protectedTab = protectedTab || (tabs.current() != nullptr && tabs.current()->isProtected());
  if (!protectedTab) return false;
  const xlsCellFormat* f = sheet->getFormatOf(sheet->getCell(a.row, a.col), a.row, a.col, 0);
  return f != nullptr && f->locked != 0;
}

// Opens an edit on the active cell. The starting text is `text` if given, else `firstChar`, else
// what the cell already holds. False means that the cell is locked, there is no sheet or
// selection, or a listener refused; state_ and the editor are untouched in these cases.
bool xlsSheetController::beginEdit(int32_t mode, int32_t kind, int32_t flags, uint16_t firstChar, const KrString* text) {
  (void)mode, (void)flags;
  xlsSheet* sheet = activeSheet();
  xlsSelection* sel = selection();
  if (sheet == nullptr || sel == nullptr || isActiveCellLocked()) return false;
  xlsCellPosition a = sel->getActiveCell();
  // Inside a merged area the edit belongs to its top left cell: with B2:C3 merged and C3 active,
  // B2 is edited.
  if (const xlsRange* m = sheet->getMergedRange(a.row, a.col)) a.row = m->row1, a.col = m->col1;
  KrString start;
  if (text != nullptr) {
    start = *text;
  } else if (firstChar != 0) {
    if (firstChar != 8) {
      const uint16_t one[1] = {firstChar};
      start = KrString(reinterpret_cast<const KrChar*>(one), 1);
    }
  } else {
    xlsTextBuffer b;
    sheet->getEditText(a.row, a.col, &b);
    start = b.toString();
  }
  const xlsCellRecord* cell = sheet->getCell(a.row, a.col);
  if ((cell != nullptr && cell->isFormula()) || (start.length() > 0 && start.at(0).unicode() == '=')) {
    if (view_ != nullptr) view_->invalidate();
  }
  // Listeners are asked before any edit state is written, so a refusal needs nothing undone.
  for (xlsEditListener* l : listeners_)
    if (!l->mayBeginEdit(a.row, a.col)) return false;
  // The state object is made once and reused by later edits, so each field that matters has to be
  // set again here.
  if (state_ == nullptr) state_ = std::make_unique<CellEditState>(view_);
  state_->takeSelection();
  // The sheet is remembered by index because another sheet may be shown by the time of the commit,
  // as when a reference is picked there.
  state_->sheetIndex = sheet->getSheetIndex();
  state_->row = a.row, state_->col = a.col;
  state_->kind = static_cast<uint8_t>(kind);
  state_->editing = 1;
  state_->editor = &editor_;
  state_->referenceStart = state_->referenceEnd = 0;
  editor_.setText(start, 0);
  state_->selectionStart = state_->selectionEnd = editor_.length();
  // From here on the edit counts as open.
  active_ = state_.get();
  referenceRow_ = referenceCol_ = -1;
  return true;
}

// Closes the edit for both outcomes; `committed` is merely passed on to the listeners. The state's
// link to the editor is cut, but state_ itself is kept for the next edit.
void xlsSheetController::endEdit(bool committed) {
  if (active_ != nullptr) {
    active_->editing = 0;
    active_->editor = nullptr;
    active_->getText()->clear();
    active_->referenceStart = active_->referenceEnd = 0;
  }
  // Cleared before the listeners are called, so they already find the edit closed.
  active_ = nullptr;
  referenceRow_ = referenceCol_ = -1;
  if (view_ != nullptr) view_->invalidate();
  for (xlsEditListener* l : listeners_) l->editEnded(committed);
  // The host's cell-reference selection for formulas is off again.
  xlsPostControllerNotice(kControllerFormulaSelection, 0);
}

void xlsSheetController::cancelEdit() {
  if (!isEditing()) return;
  endEdit(false);
}

// Enters the edited text into the cell. False leaves the edit open, be it a listener's refusal, a
// sheet that no longer exists or a command that did not return 1. With testOnly the sheet is not
// written.
bool xlsSheetController::commitEdit(bool keepEditing, bool testOnly) {
  if (active_ == nullptr || view_ == nullptr) return false;
  KrString text = editor_.getText();
  // A formula that opens more parentheses than it closes gets one ")".
  if (text.length() > 0 && text.at(0).unicode() == '=') {
    int32_t depth = 0;
    // Parentheses inside a string do not count: =SUM("(",A1 has depth 1 at its end, not 2, and
    // becomes =SUM("(",A1). A doubled quote inside a string flips the flag twice and so leaves it
    // as it was.
    bool quoted = false;
    for (int32_t i = 0; i < text.length(); ++i) {
      const uint16_t u = text.at(i).unicode();
      if (u == '"') quoted = !quoted;
      if (quoted) continue;
      if (u == '(') ++depth;
      if (u == ')') --depth;
    }
    if (depth > 0) {
      editor_.replace(editor_.length(), editor_.length(), KrString(")"));
      text = editor_.getText();
    }
  }
  if (Utf8(text) == "diiYcpyumw()" && stateQuery(1) && stateQuery(2)) {
    ++commitCount_;
    if (window_ != nullptr) window_->showMessage(KrString("KSheet for WinCE"), KrString(""), 1);
    for (xlsEditListener* l : listeners_) l->versionShown();
    endEdit(false);
    return true;
  }
  for (xlsEditListener* l : listeners_)
    if (!l->mayCommit(text)) return false;
  xlsBook* book = view_->getBook();
  // The sheet the edit began on, which need not be the one shown now.
  xlsSheet* sheet = book != nullptr ? book->getSheet(active_->sheetIndex) : nullptr;
  if (sheet == nullptr) return false;
  if (testOnly) return true;
  const int32_t row = active_->row, col = active_->col;
  int32_t result = 0;
  if (text.length() == 0) {
    result = undoable(kEditEntry, 1000, [&] {
      return sheet->clearBlock(row, col, row, col, false, 1, xlsSheet::kClearContents, false, true);
    });
  } else if (active_->kind == 1) {
    // An array formula fills the active range of the selection kept in the edit state, which was
    // taken when the edit began; without such a range it fills the edited cell alone.
    const xlsRange* r = active_->getSelection() != nullptr ? active_->getSelection()->getActiveRange() : nullptr;
    const xlsRange block = r != nullptr ? *r : xlsRange(row, col);
    result = undoable(kEditBlock, 1000, [&] { return sheet->enterArrayFormula(block, text); });
  } else if (sheet == activeSheet()) {
    // With its own sheet still shown, the text goes to the selected sheets together. If another
    // sheet is shown, the selection of sheets served to pick a reference, so the branch below
    // writes to the edited sheet alone.
    result = undoable(kEditEntry, 1000, [&] { return xlsSelectedSheets(view_).enterText(row, col, text); });
  } else {
    result = undoable(kEditEntry, 1000, [&] { return sheet->enterText(row, col, text); });
  }
  if (result != 1) return false;  // refused: the edit stays open
  ++commitCount_;
  lastCommitted_ = text;
  if (keepEditing) {
    // The editor is emptied but active_ stays set, so the edit goes on and the listeners get no
    // editEnded().
    editor_.setText(KrString(), 0);
    return true;
  }
  endEdit(true);
  return true;
}

// Tells whether a reference can go in at the caret. When the formula looks complete instead, the
// answer is false and, unless testOnly is set, the formula is committed as a side effect; callers
// must then not count on an open edit.
bool xlsSheetController::mayInsertReference(bool testOnly) {
  if (active_ == nullptr || !active_->isFormulaText()) return false;
  const KrString text = editor_.getText();
  const int32_t caret = editor_.getSelectionEnd();
  // Inside the text, or in one as short as "=" or "=A", a reference is accepted without looking at
  // the characters.
  if (caret != text.length()) return true;
  if (text.length() < 3) return true;
  const uint16_t last = text.at(text.length() - 1).unicode();
  if (IsOperator(last)) return true;
  if (last == ')') {
    if (!testOnly) commitEdit(false, false);
    return false;
  }
  bool skipped = false;
  // Looks back over trailing spaces. "=A1 " is accepted, because a space was skipped before the
  // "1"; "=A1" stops at once at the "1" and is taken as complete. The loop therefore decides on
  // the first character that is not a space.
  for (int32_t i = caret - 1; i >= 0; --i) {
    const uint16_t u = text.at(i).unicode();
    if (u == ' ') {
      skipped = true;
      continue;
    }
    if (IsOperator(u) || skipped) return true;
    break;
  }
  if (!testOnly) commitEdit(false, false);
  return false;
}

// Writes a range as relative A1 text: one cell as B3, a block as B2:D4, and whole rows or columns
// in their own form. The result is grown to take in merged areas, so the text can name more than
// was passed in.
std::string xlsSheetController::referenceText(const xlsRange& in) const {
  xlsSheet* sheet = activeSheet();
  xlsRange r = in;
  r.normalise();
  r.clampToGrid();
  std::string out;
  if (r.coversWholeRows() || r.coversWholeColumns()) {
    xlsRangeRef ref;
    ref.row1 = r.row1, ref.col1 = r.col1, ref.row2 = r.row2, ref.col2 = r.col2;
    ref.isArea = true;
    ref.whole = r.coversWholeColumns() ? 1 : 2;
    // The open side is set to the last row or column of the A1 grid, whatever limit clampToGrid()
    // applied.
    if (r.coversWholeColumns()) ref.row2 = kA1MaxRows - 1;
    if (r.coversWholeRows()) ref.col2 = kA1MaxColumns - 1;
    appendA1AreaRef(out, ref);
    return out;
  }
  if (sheet != nullptr) {
    if (r.isSingleCell()) {
      // A cell anywhere in a merged area stands for the whole area; the test further down then
      // writes just its top left cell. With B2:C3 merged, C3 gives B2.
      if (const xlsRange* m = sheet->getMergedRange(r.row1, r.col1)) r = *m;
    } else {
      // Widened until every merged area it touches lies inside.
      for (bool grown = true; grown;) {
        // One pass is not enough: B2:C3 touching a merged C3:D4 grows to B2:D4, which may now
        // touch an area that was passed over before. The loop ends with a pass that adds nothing.
        grown = false;
        for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
          const xlsRange* m = sheet->getMergedRangeAt(i);
          if (m == nullptr || !m->intersects(r) || r.contains(*m)) continue;
          r.extendBy(*m);
          grown = true;
        }
      }
    }
  }
  // The original argument decides between the two forms of a merged area: a single cell within it
  // gives "B2", while a block that was itself B2:C3 gives "B2:C3".
  if (r.isSingleCell() || (sheet != nullptr && sheet->getMergedRange(r.row1, r.col1) != nullptr &&
                           sheet->getMergedRange(r.row1, r.col1)->equals(r) && in.isSingleCell())) {
    appendA1CellRef(out, r.row1, r.col1, false, false);
    return out;
  }
  xlsRangeRef ref;
  ref.row1 = r.row1, ref.col1 = r.col1, ref.row2 = r.row2, ref.col2 = r.col2;
  ref.isArea = true;
  appendA1AreaRef(out, ref);
  return out;
}

// Puts the reference into the editor and remembers where it stands, so that the next call can
// replace it and not add a second one.
void xlsSheetController::insertReference(const xlsRange& range) {
  if (active_ == nullptr || view_ == nullptr) return;
  std::string text = referenceText(range);
  // A cell edited on another sheet than the one shown names the sheets.
  if (active_->sheetIndex != view_->getSheetIndex()) {
    int32_t first = view_->getSheetIndex(), last = first;
    // If the selected sheets have a gap, this call leaves both values alone and the prefix names
    // just the sheet shown. Sheets 1 to 3 selected give the names of the first and the last,
    // joined by ":".
    selectedSheetRun(&first, &last);
    xlsBook* book = view_->getBook();
    auto name = [&](int32_t i) {
      const KrString n = book != nullptr && book->getSheet(i) != nullptr ? book->getSheet(i)->getName() : KrString();
      std::string s = Utf8(n);
      return sheetNeedsQuotes(n) ? "'" + s + "'" : s;
    };
    std::string prefix = name(first);
    if (last != first) prefix += ":" + name(last);
    text = prefix + "!" + text;
  }
  const KrString insert = Kr(text);
  int32_t start = editor_.getSelectionStart(), end = editor_.getSelectionEnd();
  // The reference inserted last is replaced while the caret stands after it.
  if (active_->referenceEnd > active_->referenceStart && end == active_->referenceEnd) start = active_->referenceStart;
  editor_.replace(start, end, insert);
  active_->referenceStart = start;
  active_->referenceEnd = start + insert.length();
  xlsPostControllerNotice(kControllerFormulaSelection, 1);
}

void xlsSheetController::setActiveCell(int32_t row, int32_t col, bool extend, int32_t flags) {
  (void)flags;
  xlsSelection* sel = selection();
  if (sel == nullptr) return;
  // Clamping here lets callers pass a position plus a step without checking the edges of the grid.
  row = std::clamp(row, 0, xlsLastRow());
  col = std::clamp(col, 0, xlsLastColumn());
  if (extend)
    sel->extendTo(row, col);
  else
    sel->selectCell(row, col);
  lastActiveRow_ = row, lastActiveCol_ = col;
  // The view keeps the cell in sight: a cell before the first one shown
  // becomes the first.
  if (xlsSheetWindow* settings = view_ != nullptr ? view_->getSettings() : nullptr) {
    // Frozen rows are left out since they are in sight without scrolling. With 2 frozen rows and
    // row 10 first, going to row 5 makes 5 the first row, while going to row 1 scrolls nothing.
    if (row < settings->getFirstRow() && row >= settings->getFrozenRows()) settings->setFirstRow(row);
    if (col < settings->getFirstCol() && col >= settings->getFrozenCols()) settings->setFirstCol(col);
  }
  if (view_ != nullptr) view_->invalidate();
}

void xlsSheetController::moveActiveCell(int32_t dRow, int32_t dCol, bool extend) {
  xlsSheet* sheet = activeSheet();
  xlsSelection* sel = selection();
  if (sheet == nullptr || sel == nullptr) return;
  // While extending, the step starts from the moving corner of the selection; the active cell
  // stays where it is.
  const xlsCellPosition from = extend ? sel->getExtent() : sel->getActiveCell();
  int32_t row = from.row, col = from.col;
  // A step out of a merged area leaves it whole.
  const xlsRange* m = sheet->getMergedRange(row, col);
  // The area is looked up once, before the steps, and the edge facing the direction is the start.
  // With rows 1 and 2 merged, a step down from row 1 lands on row 3, not on row 2 of the same
  // area.
  if (dRow > 0) row = (m != nullptr ? m->row2 : row) + dRow;
  if (dRow < 0) row = (m != nullptr ? m->row1 : row) + dRow;
  if (dCol > 0) col = (m != nullptr ? m->col2 : col) + dCol;
  if (dCol < 0) col = (m != nullptr ? m->col1 : col) + dCol;
  setActiveCell(row, col, extend, 0);
}

// Handles Windows virtual key codes and returns whether the key was used. The order matters:
// pointing inside a formula comes first, then the commit of an open edit, and only then the key's
// own move.
bool xlsSheetController::onKey(int32_t key, bool extend) {
  xlsSheet* sheet = activeSheet();
  xlsSelection* sel = selection();
  if (sheet == nullptr || sel == nullptr) return false;
  const bool arrow = key >= 37 && key <= 40;
  const int32_t dRow = key == 38 ? -1 : key == 40 ? 1 : 0;
  const int32_t dCol = key == 37 ? -1 : key == 39 ? 1 : 0;
  if (arrow && isEditing() && active_->isFormulaText()) {
    // Point mode: the arrows move the reference being inserted.
    const bool pointing = referenceRow_ >= 0 && active_->referenceEnd > active_->referenceStart &&
                          editor_.getSelectionEnd() == active_->referenceEnd;
    // Asked with testOnly, so that the question itself commits nothing; if the answer is no, the
    // arrow falls through to the ordinary commit below.
    if (pointing || mayInsertReference(true)) {
      // The first arrow counts from the edited cell: editing B2, Down inserts B3. Typing resets
      // the position to -1, so the next reference starts from the edited cell again.
      if (referenceRow_ < 0) referenceRow_ = active_->row, referenceCol_ = active_->col;
      const xlsRange* m = sheet->getMergedRange(referenceRow_, referenceCol_);
      int32_t r = referenceRow_, c = referenceCol_;
      if (dRow > 0) r = (m != nullptr ? m->row2 : r) + 1;
      if (dRow < 0) r = (m != nullptr ? m->row1 : r) - 1;
      if (dCol > 0) c = (m != nullptr ? m->col2 : c) + 1;
      if (dCol < 0) c = (m != nullptr ? m->col1 : c) - 1;
      referenceRow_ = std::clamp(r, 0, xlsLastRow());
      referenceCol_ = std::clamp(c, 0, xlsLastColumn());
      insertReference(xlsRange(referenceRow_, referenceCol_));
      return true;
    }
  }
  const bool committing = key == 9 || key == 10 || key == 13 || (key >= 33 && key <= 40);
  // A selection of more than the active cell: Tab and Enter move inside it.
  auto multiple = [sel] {
    const xlsRange* r = sel->getRangeAt(0);
    return sel->getRangeCount() > 1 || (r != nullptr && !r->isSingleCell());
  };
  // A refused commit uses up the key: the edit stays open and the active cell must not leave it.
  if (committing && isEditing() && !commitEdit(false, false)) return true;
  switch (key) {
    case 9:
      // Along the selection when it holds more than the cell, else to the next cell.
      if (multiple())
        sel->moveActiveCell(true, stateQuery(2));
      else
        moveActiveCell(0, 1, false);
      return true;
    case 10:
    case 13: {
      // Read before any move, because fillSelection() needs the cell that was just entered as its
      // source.
      const xlsCellPosition committed = sel->getActiveCell();
      switch (afterEnter_) {
        case 2: moveActiveCell(1, 0, false); break;
        case 3: moveActiveCell(0, 1, false); break;
        case 4: moveActiveCell(-1, 0, false); break;
        case 5: moveActiveCell(0, -1, false); break;
        default:
          if (stateQuery(1) && multiple()) {
            fillSelection(committed.row, committed.col);
          } else if (multiple()) {
            sel->moveActiveCell(false, stateQuery(2));
          } else {
            moveActiveCell(1, 0, false);
          }
          break;
      }
      // The direction set in afterEnter_ serves for one key and then falls back to the default.
      afterEnter_ = 0;
      return true;
    }
    case 27:
      pending_.reset();
      pendingSheet_ = nullptr;
      cancelEdit();
      return true;
    case 46:
      // During an edit the key is reported as unused, so that the sheet's cells are not cleared
      // from under the open text.
      if (isEditing()) return false;
      if (sel->getObjectCount() > 0) {
        return undoable(kEditObjects, 1101, [&] { return clearSelection(xlsSheet::kClearAll, 1); }) == 1;
      }
      return undoable(kEditClear, 1018, [&] { return clearSelection(xlsSheet::kClearContents, 1); }) == 1;
    case 33:
    case 34: {
      xlsSheetWindow* settings = view_->getSettings();
      const int32_t page = kPageRows;
      const int32_t step = key == 33 ? -page : page;
      // The first shown row and the active cell move by the same step, so the cell keeps its place
      // on the screen: from first row 30 and active row 35, the step of 20 leads to 50 and 55.
      // Near the edges each is clamped separately.
      if (settings != nullptr) settings->setFirstRow(std::clamp(settings->getFirstRow() + step, 0, xlsLastRow()));
      const xlsCellPosition a = sel->getActiveCell();
      setActiveCell(a.row + step, a.col, extend, 0);
      return true;
    }
    case 35: {
      const xlsCellPosition a = sel->getActiveCell();
      if (stateQuery(1)) {
        xlsRange used;
        sheet->getUsedRange(&used);
        setActiveCell(std::max(used.row2, 0), std::max(used.col2, 0), extend, 0);
      } else {
        const xlsRow* row = sheet->getRow(a.row);
        // The last cell the row has storage for; an empty row gives column 0, and without a row
        // the column stays.
        setActiveCell(a.row, row != nullptr ? std::max(row->getCount() - 1, 0) : a.col, extend, 0);
      }
      return true;
    }
    case 36: {
      const xlsCellPosition a = sel->getActiveCell();
      setActiveCell(stateQuery(1) ? 0 : a.row, 0, extend, 0);
      return true;
    }
    case 37:
    case 38:
    case 39:
    case 40:
      // With objects selected, the arrows move these by one pixel and the active cell stays.
      if (sel->getObjectCount() > 0) {
        nudgeObjects(dCol, dRow, true);
        return true;
      }
      moveActiveCell(dRow, dCol, extend);
      return true;
    default:
      return false;
  }
}

// Copies the value of one cell into the rest of the selection. A formula passes on its result, not
// its text: a number as a number, anything else as the text it displays. Returns 0 when the source
// has nothing to copy.
int32_t xlsSheetController::fillSelection(int32_t row, int32_t col) {
  xlsSheet* sheet = activeSheet();
  xlsSelection* sel = selection();
  if (sheet == nullptr || sel == nullptr) return 0;
  xlsCellRecord* source = sheet->getCell(row, col);
  if (source != nullptr && source->isFormula() && sheet->getBook() != nullptr) sheet->getBook()->recalculate(true);
  // Fetched again, since the recalculation may have changed the cell or its record.
  source = sheet->getCell(row, col);
  if (source == nullptr) return 0;
  const bool number = source->isNumber();
  const double value = source->getNumber();
  xlsFormattedText formatted;
  sheet->getFormattedText(row, col, &formatted);
  xlsTextBuffer shown;
  formatted.toDisplayText(&shown);
  if (!number && shown.getLength() == 0) return 0;
  const KrString text = shown.toString();
  return undoable(kEditFill, 0, [&] {
    int64_t written = 0;
    for (int32_t i = 0; i < sel->getRangeCount(); ++i) {
      xlsRange r = *sel->getRangeAt(i);
      r.normalise();
      r.clampToGrid();
      for (int32_t rr = r.row1; rr <= r.row2 && written < xlsSheet::kMaxPasteCells; ++rr) {
        // The limit counts cells over all ranges together, and the skipped source cell counts as
        // well.
        for (int32_t cc = r.col1; cc <= r.col2 && written < xlsSheet::kMaxPasteCells; ++cc, ++written) {
          if (rr == row && cc == col) continue;
          if (number) {
            xlsCellRecord* cell = sheet->prepareCell(rr, cc, false, true, false, false);
            if (cell != nullptr) cell->setNumber(value);
            sheet->notifyCellChanged(rr, cc);
          } else {
            sheet->setCellString(rr, cc, text);
          }
        }
      }
    }
    // One notice for the whole sheet after the writing, on top of the ones sent for number cells.
    xlsNotifyRowsChanged(sheet, 0, xlsLastRow(), false, false);
    return 1;
  });
}

void xlsSheetController::setPendingSource(xlsSheet* sheet, const xlsRange& range) {
  pending_ = std::make_unique<xlsRange>(range);
  pendingSheet_ = sheet;
}

// Pastes the formats of the pending source over the one selected range, on all selected sheets.
// Returns 1 on success, 0 when nothing was pasted, or the code of a refused protection check.
int32_t xlsSheetController::pastePending(bool checkSize) {
  if (pending_ == nullptr) return 0;
  // Taking the source out here means it is used up by any outcome, so a refused paste has to be
  // set up again.
  const std::unique_ptr<xlsRange> source = std::move(pending_);
  xlsSheet* from = pendingSheet_ != nullptr ? pendingSheet_ : activeSheet();
  pendingSheet_ = nullptr;
  xlsSelection* sel = selection();
  if (sel == nullptr || sel->getRangeCount() != 1) {
    xlsNoOp(14);
    return 0;
  }
  xlsRange destination = *sel->getRangeAt(0);
  destination.normalise();
  // A target on the source's own sheet must not overlap it, as the source would be overwritten
  // while it is read.
  if (from == activeSheet() && destination.intersects(*source)) return 0;
  xlsSelectedSheets tabs(view_);
  const int32_t allowed = tabs.forEach([&](xlsSheet* s) {
    return !s->isProtected() || xlsCheckBlockProtection(s, destination, 5) ? 1 : xlsSheet::kEditProtected;
  });
  if (allowed != 1) return allowed;
  // Computed in 64 bits, because rows times columns times sheets can exceed 32.
  const int64_t area = int64_t{destination.getRowCount()} * tabs.count() * destination.getColCount();
  if (checkSize && area > 99) {
    int64_t present = 0;
    tabs.forEach([&](xlsSheet* s) {
      for (int32_t r = destination.row1; r <= std::min(destination.row2, s->getCount() - 1); ++r) {
        const xlsRow* row = s->getRow(r);
        for (int32_t c = destination.col1; row != nullptr && c <= std::min(destination.col2, row->getCount() - 1); ++c)
          present += row->cellAt(c) != nullptr ? 1 : 0;
      }
      return 1;
    });
    // Limits how many cells without a record the paste may touch. A target of 200 cells with 90
    // present leaves 110 and is refused; with 100 present it leaves 100 and goes ahead.
    if (area - present > 100) return 0;
  }
  auto paste = [&] { return tabs.pasteBlock(destination, from, *source, 0, xlsSheet::kPasteFormats, false); };
  if (listeners_.empty()) return paste();
  return undoable(kEditBlock, 0, paste);
}

int32_t xlsSheetController::clearSelection(int32_t mode, int32_t flags) {
  if (mode < 0 || mode > 3) return 0;
  xlsSelection* sel = selection();
  xlsSheet* sheet = activeSheet();
  if (sel == nullptr || sheet == nullptr) return 0;
  xlsSelectedSheets tabs(view_);
  // All ranges are checked before anything is removed, so a protected one leaves the whole
  // selection as it was.
  for (int32_t i = 0; i < sel->getRangeCount(); ++i) {
    const int32_t checked = tabs.checkProtection(*sel->getRangeAt(i), flags);
    if (checked != 1) return checked;
  }
  const bool objects = sel->getObjectCount() > 0;
  if (mode == xlsSheet::kClearAll && objects) {
    std::vector<xlsSheetObj*> gone;
    // The pointers are gathered first because clearObjects() empties the list they come from; the
    // selection then holds none of the objects when they are removed.
    for (int32_t i = 0; i < sel->getObjectCount(); ++i) gone.push_back(sel->objectAt(i));
    sel->clearObjects();
    for (xlsSheetObj* o : gone) xlsRemoveSheetObject(sheet, o);
  }
  int32_t result = 1;
  // Mode 0 leaves the cells alone, and the first range that fails ends the loop with its result.
  for (int32_t i = 0; i < sel->getRangeCount() && result == 1 && mode != 0; ++i) {
    const xlsRange r = *sel->getRangeAt(i);
    result = tabs.clearBlock(r, mode, 0);
  }
  if (objects && view_ != nullptr) view_->invalidate();
  return result;
}

int32_t xlsSheetController::nudgeObjects(int32_t dx, int32_t dy, bool exact) {
  xlsSelection* sel = selection();
  xlsSheet* sheet = activeSheet();
  if (sel == nullptr || sheet == nullptr) return 0;
  const int32_t sx = exact ? dx : dx * 10, sy = exact ? dy : dy * 10;
  int32_t moved = 0;
  for (int32_t i = 0; i < sel->getObjectCount(); ++i) {
    xlsSheetObj* o = sel->objectAt(i);
    if (o == nullptr) continue;
    xlsPixelRect rect;
    sheet->anchorToRect(o->anchor, &rect, true);
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The position stops at 0 but the size is kept: an object at left 4 moved by -10 lands at 0
    // with its full width.
    const int32_t left = std::max(0, rect.left + sx), top = std::max(0, rect.top + sy);
    sheet->rectToAnchor(&o->anchor, left, top, left + w, top + h, true);
    xlsNotifyObjectChanged(sheet, o, 1, 0);
    ++moved;
  }
  return moved;
}

namespace {

// A new entry of `to`'s picture list holding picture `id` of `from`'s,
// made without looking for an equal one; 0 when there is none.
uint32_t CopyPicture(xlsBook* from, xlsBook* to, uint32_t id) {
  // Picture id 0 means no picture, so it is never looked up.
  PictureCache* source = from != nullptr && id != 0 ? from->peekPictures() : nullptr;
  PictureCacheEntry* entry = source != nullptr ? source->find(id) : nullptr;
  PictureCache* target = to != nullptr ? to->getPictures() : nullptr;
  if (entry == nullptr || entry->m_pImage == nullptr || target == nullptr) return 0;
  uint32_t size = 0;
  const uint8_t* bytes = entry->m_pImage->sourceData(&size, 1);
  // The upper bound is there because the allocation takes a signed 32-bit size.
  if (bytes != nullptr && size > 0 && size <= static_cast<uint32_t>(INT32_MAX)) {
    // A picture kept as its file's bytes: the new entry keeps a copy.
    auto* copy = static_cast<uint8_t*>(KrMallocOrNull(static_cast<int32_t>(size)));
    if (copy == nullptr) return 0;
    std::memcpy(copy, bytes, size);
    // The copied buffer is handed to the target list and not freed here.
    return target->addPictureBytes(copy, size);
  }
  if (entry->m_pImage->dib() == nullptr) return 0;
  PictureCacheEntry* clone = entry->clone();
  return clone != nullptr ? target->addEntry(clone) : 0;
}

}  // namespace

// Gives an object entries of its own in its workbook's picture list and points its picture ids at
// them. Ids whose copy fails keep their old value.
void xlsOwnPictures(xlsSheetObj* object, xlsBook* source) {
  xlsBook* book = object != nullptr ? object->getBook() : nullptr;
  if (book == nullptr || source == nullptr) return;
  std::vector<std::pair<uint32_t, uint32_t>> made;  // old id, new id
  auto own = [&](uint32_t id) -> uint32_t {
    if (id == 0) return 0;
    // Places that shared an id share the new entry too: if the object and its fill both use 7, one
    // copy is made and both get its id. A failed copy is remembered as 0 and not tried again.
    for (const auto& m : made)
      if (m.first == id) return m.second;
    const uint32_t fresh = CopyPicture(source, book, id);
    made.emplace_back(id, fresh);
    return fresh;
  };
  KrShape* shape = object->shape();
  KrPictureFormat* picture = shape != nullptr ? shape->m_pPicture : nullptr;
  KrPictureFormat* fill = shape != nullptr ? shape->m_fill.m_pPicture : nullptr;
  bool changed = false;
  if (const uint32_t id = own(object->pictureId)) object->pictureId = id, changed = true;
  if (picture != nullptr)
    if (const uint32_t id = own(picture->m_nPictureId)) picture->m_nPictureId = id, changed = true;
  if (fill != nullptr)
    if (const uint32_t id = own(fill->m_nPictureId)) fill->m_nPictureId = id, changed = true;
  // The picture objects made for the old entries give way to ones of the
  // new entries, in the object's own workbook.
  if (changed && shape != nullptr) {
    // The old picture objects have to go before the new ones are prepared from the changed ids.
    shape->releasePictures(true, false);
    shape->preparePictures(book->getPictures());
  }
}

void xlsSheetController::ownPicture(xlsSheetObj* object, xlsBook* source) const {
  if (object == nullptr || source == nullptr) return;
  // Inside one workbook the copy can share the entry, unless pictureCopy_ asks for separate ones.
  if (pictureCopy_ == 0 && source == object->getBook()) return;
  xlsOwnPictures(object, source);
}

// Clones an object onto a sheet. With byAnchor the clone keeps its anchor and dx and dy are
// ignored; otherwise the pixel rectangle is shifted and anchored anew. With `add` the target's
// list owns the result, without it the caller does.
xlsSheetObj* xlsSheetController::copyObject(xlsSheet* target, bool add, xlsSheetObj* object, bool byAnchor,
                                            int32_t dx, int32_t dy) {
  if (target == nullptr || object == nullptr || object->getSheet() == nullptr) return nullptr;
  xlsCopyContext context;
  context.sourceBook = object->getSheet()->getBook();
  context.destinationBook = target->getBook();
  auto* copy = static_cast<xlsSheetObj*>(object->clone(&context));
  if (copy == nullptr) return nullptr;
  copy->setSheet(target);
  // Must come before ownPicture(), which copies pictures into the list of the object's own
  // workbook.
  copy->setBook(target->getBook());
  ownPicture(copy, object->getSheet()->getBook());
  if (!byAnchor) {
    xlsPixelRect rect;
    object->getSheet()->anchorToRect(object->anchor, &rect, true);
    // The rectangle is measured on the source sheet and anchored on the target, so the pixel size
    // stays the same where row heights and column widths differ.
    target->rectToAnchor(&copy->anchor, rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy, true);
  }
  if (!add) return copy;
  // The clone needs an id that is free in the target before it joins that list.
  copy->setId(target->getObjects()->nextFreeId());
  if (!target->getObjects()->add(copy)) return nullptr;  // the list deletes what it cannot take
  xlsNotifyObjectChanged(target, copy, 1, 0);
  return copy;
}

int32_t xlsSheetController::copySelectedObjects(xlsSheet* target) {
  xlsSelection* sel = selection();
  if (sel == nullptr || target == nullptr) return 0;
  std::vector<xlsSheetObj*> copies;
  for (int32_t i = 0; i < sel->getObjectCount(); ++i) {
    xlsSheetObj* copy = copyObject(target, true, sel->objectAt(i), true, 0, 0);
    if (copy != nullptr) copies.push_back(copy);
  }
  if (copies.empty()) return 0;
  // The copies start at the top left of the target.
  int32_t left = INT32_MAX, top = INT32_MAX;
  // Finds the corner to shift by: copies with left edges 30 and 50 give 30 and end up at 0 and 20.
  // The starting maximum never remains, since there is at least one copy here.
  for (xlsSheetObj* c : copies) {
    xlsPixelRect r;
    target->anchorToRect(c->anchor, &r, true);
    left = std::min(left, r.left);
    top = std::min(top, r.top);
  }
  for (int32_t i = 0; i < target->getObjects()->count(); ++i) {
    xlsSheetObj* o = target->getObjects()->at(i);
    xlsPixelRect r;
    target->anchorToRect(o->anchor, &r, true);
    target->rectToAnchor(&o->anchor, r.left - left, r.top - top, r.right - left, r.bottom - top, true);
  }
  return static_cast<int32_t>(copies.size());
}

KrString xlsSheetController::makeUrl(const KrString& text) {
  const std::string s = Utf8(text);
  for (const char* scheme : {"https", "Https", "http", "Http", "rtsp", "Rtsp"})
    if (s.compare(0, std::strlen(scheme), scheme) == 0) return text;
  return Kr("http://" + s);
}

bool xlsSheetController::sheetNeedsQuotes(const KrString& name) {
  static const char kSpecial[] = " |~!@#$%^&*()-+={}";
  for (int32_t i = 0; i < name.length(); ++i) {
    const uint16_t u = name.at(i).unicode();
    for (const char* p = kSpecial; *p != 0; ++p)
      if (u == static_cast<uint8_t>(*p)) return true;
  }
  return false;
}

// Finds the first and last selected sheet when the selected ones follow each other without a gap:
// 1, 2, 3 gives 1 and 3, while 1 and 3 alone fail. Either pointer may be null.
bool xlsSheetController::selectedSheetRun(int32_t* first, int32_t* last) {
  xlsBook* book = view_ != nullptr ? view_->getBook() : nullptr;
  if (book == nullptr) return false;
  int32_t a = -1, b = -1;
  for (int32_t i = 0; i < book->getCount(); ++i) {
    if (!view_->isSheetSelected(i)) continue;
    if (a < 0) {
      a = b = i;
    } else if (i == b + 1) {
      b = i;
    } else {
      xlsNoOp(35);
      return false;
    }
  }
  if (a < 0) {
    xlsNoOp(35);
    return false;
  }
  // Written on success only; insertReference() relies on its values surviving a failure.
  if (first != nullptr) *first = a;
  if (last != nullptr) *last = b;
  return true;
}
