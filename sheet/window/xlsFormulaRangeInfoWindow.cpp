/*
 * Finds the cell references in a formula being edited, keeps an overlay window for each, and turns
 * mouse actions on the grid back into formula text. The editor's text is the source: setEdit
 * supplies the editor, update parses its text and rebuilds the windows, and outlines works out
 * what to paint. A drag rewrites one reference in place, while a click on the grid inserts a new
 * one. Windows remember their place in the text, counted in 16-bit units with the "=" at 0. Since
 * update deletes them, no window pointer may be kept across it.
 */
#include "sheet/window/xlsFormulaRangeInfoWindow.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsViewItem.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Red, green, blue of the defaults, stored as the graphics takes them.
constexpr uint32_t Stored(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
// Red sits in the low byte: Stored(255, 102, 0) is 0x0066FF.
constexpr uint32_t kDefaultColors[xlsFormulaRangeColors::kCount] = {
    Stored(0, 0, 255),  Stored(0, 128, 0),   Stored(153, 0, 204), Stored(128, 0, 0),
    Stored(0, 205, 51), Stored(255, 102, 0), Stored(204, 0, 153)};
// The working copy, shared by all edits: the host's colours overwrite it and reset() restores it
// from the defaults.
uint32_t gColors[xlsFormulaRangeColors::kCount] = {
    kDefaultColors[0], kDefaultColors[1], kDefaultColors[2], kDefaultColors[3],
    kDefaultColors[4], kDefaultColors[5], kDefaultColors[6]};
// The two switches affect painting alone; hit tests and the recorded rectangles do not look at
// them.
bool gFramesDrawn = true;
bool gHandlesDrawn = true;

// The formula part of an edit text (after "=") as UTF-8, with the unit
// each byte starts in (one entry more: the end).
std::string Utf8Of(const std::u16string& units, size_t from, std::vector<int32_t>* unitOfByte) {
  std::string out;
  unitOfByte->clear();
  for (size_t i = from; i < units.size(); ++i) {
    const char16_t u = units[i];
    // A surrogate pair is encoded as one character, and all its bytes map to the pair's first
    // unit. Encoding the halves apart would not give valid UTF-8.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      const uint16_t pair[2] = {u, units[i + 1]};
      appendUtf8(out, pair, 2);
      // resize fills just the newly added entries, so bytes written earlier keep their own unit.
      unitOfByte->resize(out.size(), static_cast<int32_t>(i));
      ++i;
      continue;
    }
    const uint16_t one = u;
    appendUtf8(out, &one, 1);
    unitOfByte->resize(out.size(), static_cast<int32_t>(i));
  }
  // The extra entry lets an end position, one past the last byte, be looked up like the others.
  unitOfByte->push_back(static_cast<int32_t>(units.size()));
  return out;
}

}  // namespace

std::u16string xlsFormulaEditUnits(const KrString& text) {
  std::u16string out;
  out.reserve(static_cast<size_t>(std::max(0, text.length())));
  // One unit is made for each character of the string, so positions in the result can be used as
  // editor positions and back.
  for (int32_t i = 0; i < text.length(); ++i) out.push_back(static_cast<char16_t>(text.at(i).ucs));
  return out;
}

KrString xlsFormulaEditString(const std::u16string& units) {
  std::vector<KrChar> chars;
  chars.reserve(units.size());
  for (char16_t u : units) chars.push_back(KrChar(static_cast<uint16_t>(u)));
  return KrString(chars.data(), static_cast<uint32_t>(chars.size()));
}

// Colours repeat when there are more references than colours: index kCount takes colour 0 again,
// as does a negative index.
uint32_t xlsFormulaRangeColors::get(int32_t i) { return gColors[i < 0 ? 0 : i % kCount]; }

void xlsFormulaRangeColors::setFromHost(const int32_t* rgb, int32_t count) {
  if (rgb == nullptr) return;
  for (int32_t i = 0; i < count && i < kCount; ++i) {
    const uint32_t v = static_cast<uint32_t>(rgb[i]);
    // The host gives red in the high byte, so red and blue change places: 0xFF6600 is stored as
    // 0x0066FF. Colours beyond `count` keep their current value.
    gColors[i] = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
  }
}

KrFormulaRangeRects& xlsFormulaRangeState::lastRects() {
  static KrFormulaRangeRects gOwn;
  KrEngineContext* context = KrGetContext();
  // With an engine context the rectangles live there; the static copy serves when there is none.
  return context != nullptr ? context->m_formulaRangeRects : gOwn;
}

void xlsFormulaRangeColors::reset() { std::copy(kDefaultColors, kDefaultColors + kCount, gColors); }

void xlsFormulaRangeState::setDrawSwitches(bool frames, bool handles) {
  gFramesDrawn = frames;
  gHandlesDrawn = handles;
}
bool xlsFormulaRangeState::framesDrawn() { return gFramesDrawn; }
bool xlsFormulaRangeState::handlesDrawn() { return gHandlesDrawn; }

// ---- a range window ----

KrRect xlsFormulaRangeState::handleOf(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const {
  if (view_ == nullptr) return KrRect();
  // A drag can pull the corner above or left of the anchor, so the two are put in order before the
  // area is asked for.
  const KrRect r = view_->areaRect(std::min(row1, row2), std::min(col1, col2), std::max(row1, row2),
                                   std::max(col1, col2));
  const int32_t side = std::max(1, view_->handleSide());
  // The handle is centred on the bottom right corner and its edges are inclusive: a side of 5 at a
  // right edge of 100 covers 98 to 102.
  const int32_t left = r.right - side / 2, top = r.bottom - side / 2;
  return KrRect(left, top, left + side - 1, top + side - 1);
}

KrRect xlsFormulaRangeInfoWindow::handleRect() const {
  return owner_->handleOf(anchorRow, anchorCol, cornerRow, cornerCol);
}

int32_t xlsFormulaRangeInfoWindow::hit(const xlsOverlayMessage& m) {
  const xlsFormulaRangeView* view = owner_->view();
  if (view == nullptr) return 0;
  // A negative sheet index means the reference names no sheet and so belongs to the edited one.
  const int32_t sheet = sheetIndex < 0 ? owner_->editedSheet() : sheetIndex;
  if (sheet != view->shownSheet()) return 0;
  const KrRect h = handleRect();
  if (m.x >= h.left && m.x <= h.right && m.y >= h.top && m.y <= h.bottom) return 1;
  // Once pressed, the window claims the pointer wherever it goes on the shown sheet, so a drag
  // goes on after leaving the small handle.
  return hitLock;
}

int32_t xlsFormulaRangeInfoWindow::onMouseLButtonDown(const xlsOverlayMessage& m) {
  const xlsFormulaRangeView* view = owner_->view();
  if (view != nullptr) {
    const KrRect r = view->areaRect(std::min(anchorRow, cornerRow), std::min(anchorCol, cornerCol),
                                    std::max(anchorRow, cornerRow), std::max(anchorCol, cornerCol));
    // The distance from the range's corner to the pointer is kept and taken off again during the
    // drag. A press at 103 on a corner at 100 keeps 3, so a pointer at 153 looks up the cell at
    // 150.
    dragX = m.x - r.right;
    dragY = m.y - r.bottom;
  }
  hitLock = 1;
  state = kPressed;
  // The host's cell-reference selection for formulas is on.
  xlsPostControllerNotice(kControllerFormulaSelection, 1);
  return 1;
}

int32_t xlsFormulaRangeInfoWindow::onMouseDrag(const xlsOverlayMessage& m) {
  const xlsFormulaRangeView* view = owner_->view();
  int32_t row = 0, col = 0;
  // Where no cell is found the reference stays as it is, but the message still counts as handled.
  if (view == nullptr || !view->cellAt(m.x - dragX, m.y - dragY, &row, &col)) return 1;
  for (int32_t i = 0; i < owner_->getCount(); ++i) {
    if (owner_->getWindow(i) == this) {
      owner_->dragCorner(i, row, col);
      break;
    }
  }
  return 1;
}

int32_t xlsFormulaRangeInfoWindow::onMouseLButtonUp(const xlsOverlayMessage&) {
  hitLock = 0;
  state = kIdle;
  // Rebuilding deletes this window: nothing of it is touched afterwards.
  xlsFormulaRangeState* owner = owner_;
  // The windows are rebuilt on release and not during the drag, because a rebuild would delete the
  // window that is handling the mouse.
  if (owner->isEditingFormula()) owner->update();
  return 1;
}

// ---- the list window ----

int32_t xlsFormulaRangeListWindow::onMouseLButtonDown(const xlsOverlayMessage&) {
  xlsPostControllerNotice(kControllerFormulaSelection, 1);
  return 1;
}

int32_t xlsFormulaRangeListWindow::hit(const xlsOverlayMessage& m) {
  if (!owner_->isEditingFormula()) return 0;
  // A point that a range window claims is left to that window; the list window takes the rest
  // while a formula is edited.
  for (int32_t i = 0; i < owner_->getCount(); ++i)
    if (owner_->getWindow(i)->hit(m) != 0) return 0;
  return 1;
}

int32_t xlsFormulaRangeListWindow::onMouseLButtonClick(const xlsOverlayMessage& m) {
  const xlsFormulaRangeView* view = owner_->view();
  int32_t row = 0, col = 0;
  if (view == nullptr || !owner_->isEditingFormula() || !view->cellAt(m.x, m.y, &row, &col))
    return 0;
  // A click on the edited cell itself is not taken, so the formula gets no reference to its own
  // cell this way.
  if (view->shownSheet() == owner_->editedSheet() && row == owner_->editedRow() &&
      col == owner_->editedColumn())
    return 0;
  int32_t r1 = row, c1 = col, r2 = row, c2 = col;
  int32_t m1 = 0, n1 = 0, m2 = 0, n2 = 0;
  // A click in a merged area refers to its top left cell alone, not to the whole area.
  if (view->mergedArea(row, col, &m1, &n1, &m2, &n2)) r1 = r2 = m1, c1 = c2 = n1;
  // A click in the header strips picks a whole row or column. The row header is tested first, so a
  // point in both strips gives a row.
  if (m.x <= view->rowHeaderWidth()) {
    c1 = 0;
    c2 = owner_->lastColumn();
  } else if (m.y <= view->columnHeaderHeight()) {
    r1 = 0;
    r2 = owner_->lastRow();
  }
  return owner_->insertReference(r1, c1, r2, c2) ? 1 : 0;
}

// ---- the state ----

void xlsFormulaRangeState::setEdit(xlsCellEditor* editor, xlsBook* book, int32_t sheet, int32_t row,
                                   int32_t col, const xlsFormula* stored,
                                   const xlsFormulaRangeView* view, bool largeGrid) {
  // The pointers are kept as passed, and no windows are built here: update() has to follow.
  // `stored` is the formula to fall back on when the typed text does not parse.
  editor_ = editor;
  book_ = book;
  sheet_ = sheet;
  row_ = row;
  col_ = col;
  stored_ = stored;
  view_ = view;
  largeGrid_ = largeGrid;
  // The top left cell of a merged area stands for it.
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (view != nullptr && view->mergedArea(row, col, &r1, &c1, &r2, &c2)) {
    row_ = r1;
    col_ = c1;
  }
}

bool xlsFormulaRangeState::isEditingFormula() const {
  if (editor_ == nullptr) return false;
  // The text is read afresh on each call, so deleting the "=" ends formula editing at once.
  const KrString text = editor_->getText();
  return text.length() > 0 && text.at(0).ucs == '=';
}

void xlsFormulaRangeState::dropWindows() {
  if (list_ != nullptr)
    for (const auto& w : windows_) list_->remove(w.get());
  windows_.clear();
  rangeRecords.clear();
  draggedRecord = -1;
}

void xlsFormulaRangeState::close() {
  // The state leaves the list and empties the shared rectangles before the editor is forgotten.
  // With no editor, isEditingFormula() is false and later calls to update build nothing.
  dropWindows();
  attach(nullptr);
  lastRects().clear();
  editor_ = nullptr;
  stored_ = nullptr;
}

void xlsFormulaRangeState::attach(xlsOverlayWindowList* list) {
  if (list == list_) return;
  // This must run while list_ is still the old list, from which the windows are removed. They are
  // not rebuilt for the new one until update() runs.
  dropWindows();
  if (list_ != nullptr) list_->remove(&listWindow_);
  list_ = list;
  if (list_ != nullptr) list_->add(&listWindow_);
}

void xlsFormulaRangeState::update() {
  // The old windows go first, so a text that is no longer a formula is left with none.
  dropWindows();
  if (!isEditingFormula()) return;
  std::u16string units = xlsFormulaEditUnits(editor_->getText());
  // One ")" closes a formula still being typed ("=SUM(A1:B3").
  int32_t depth = 0;
  bool quoted = false;
  for (char16_t u : units) {
    if (u == '"') quoted = !quoted;
    // Brackets inside quotes do not count: `=LEFT("(",1` has a depth of 1. A doubled quote
    // switches the flag twice and so changes nothing.
    if (quoted) continue;
    if (u == '(') ++depth;
    if (u == ')') --depth;
  }
  // The bracket is added to the local copy for parsing; the editor's text stays as typed.
  if (depth != 0) units.push_back(u')');
  std::vector<int32_t> unitOfByte;
  const std::string text = Utf8Of(units, 1, &unitOfByte);
  xlsFormula parsed;
  std::vector<xlsReferenceSpan> spans;
  xlsFormulaContext* context = book_ != nullptr ? book_->getFormulaContext() : nullptr;
  const int16_t error = context != nullptr ? context->parseReferences(book_, sheet_, row_, col_,
                                                                      text, &parsed, &spans)
                                           : 4;
  // Half-typed text often fails to parse, and the stored formula's references are then shown
  // instead. Text places are looked up for parsed text alone, since the stored tokens need not
  // match what is typed.
  const xlsFormula* f = error == 0 ? &parsed : stored_;
  if (f == nullptr) return;
  // The last row and column are all ones in binary, so they serve as masks that wrap a moved
  // reference round the grid.
  const int32_t rowMask = largeGrid_ ? 1048575 : 65535;
  const int32_t colMask = largeGrid_ ? 16383 : 255;
  // Relative parts move by the distance from the formula's base cell to the edited one: base row 4
  // and edited row 6 turn a relative row 9 into 11.
  const int32_t dr = row_ - f->baseRow, dc = col_ - f->baseColumn;
  for (size_t k = 0; k < f->tokens.size(); ++k) {
    const xlsToken& t = f->tokens[k];
    if (t.code != kPtgRef && t.code != kPtgArea && t.code != kPtgRef3d && t.code != kPtgArea3d)
      continue;
    std::unique_ptr<xlsFormulaRangeInfoWindow> w(new xlsFormulaRangeInfoWindow(this));
    // The flag bits 1, 2, 4 and 8 mark the first row, first column, last row and last column as
    // relative. On the small grid, row 65535 moved by 2 wraps to 1.
    w->anchorRow = (t.row1 + ((t.relFlags & 1) ? dr : 0)) & rowMask;
    w->anchorCol = (t.col1 + ((t.relFlags & 2) ? dc : 0)) & colMask;
    w->cornerRow = (t.row2 + ((t.relFlags & 4) ? dr : 0)) & rowMask;
    w->cornerCol = (t.col2 + ((t.relFlags & 8) ? dc : 0)) & colMask;
    // A single-cell token has no second corner of its own, so the anchor serves as both.
    if (t.code == kPtgRef || t.code == kPtgRef3d) {
      w->cornerRow = w->anchorRow;
      w->cornerCol = w->anchorCol;
    }
    w->sheetIndex = (t.code == kPtgRef3d || t.code == kPtgArea3d) ? t.sheet1 : -1;
    if (f == &parsed) {
      for (const xlsReferenceSpan& s : spans) {
        if (s.token != static_cast<int32_t>(k)) continue;
        // Byte places of the formula part; the "=" comes first.
        const auto unitAt = [&unitOfByte](int32_t byte) {
          return byte >= 0 && static_cast<size_t>(byte) < unitOfByte.size()
                     ? unitOfByte[static_cast<size_t>(byte)]
                     : -1;
        };
        // In "=A1+B2" the second reference takes bytes 3 to 5 of the part after "=", which become
        // units 4 to 6. The end is exclusive.
        w->textStart = unitAt(s.start);
        w->textEnd = unitAt(s.end);
        break;
      }
    }
    RangeRecord record;
    // The record holds the corners in order, while the window keeps anchor and corner apart so
    // that a drag knows which one stays fixed.
    record.row1 = std::min(w->anchorRow, w->cornerRow), record.col1 = std::min(w->anchorCol, w->cornerCol);
    record.row2 = std::max(w->anchorRow, w->cornerRow), record.col2 = std::max(w->anchorCol, w->cornerCol);
    record.textStart = w->textStart, record.textEnd = w->textEnd;
    record.sheetIndex = w->sheetIndex;
    rangeRecords.push_back(record);
    windows_.push_back(std::move(w));
  }
  if (list_ != nullptr && view_ != nullptr) {
    // References to other sheets keep their windows but do not join the list, so they get no mouse
    // messages through it.
    for (const auto& w : windows_)
      if ((w->sheetIndex < 0 ? sheet_ : w->sheetIndex) == view_->shownSheet()) list_->add(w.get());
  }
}

std::vector<xlsFormulaRangeOutline> xlsFormulaRangeState::outlines(const KrRect& clip) {
  std::vector<xlsFormulaRangeOutline> out;
  KrFormulaRangeRects& rects = lastRects();
  // The rectangles are emptied before the early return, so none from an ended edit are left
  // behind.
  rects.clear();
  if (view_ == nullptr || !isEditingFormula()) return out;
  const int32_t shown = view_->shownSheet();
  for (int32_t i = 0; i < getCount(); ++i) {
    xlsFormulaRangeInfoWindow* w = windows_[static_cast<size_t>(i)].get();
    // Skipped windows still use up their index, so a reference keeps its colour whichever sheet is
    // shown.
    if ((w->sheetIndex < 0 ? sheet_ : w->sheetIndex) != shown) continue;
    int32_t r1 = std::min(w->anchorRow, w->cornerRow), c1 = std::min(w->anchorCol, w->cornerCol);
    int32_t r2 = std::max(w->anchorRow, w->cornerRow), c2 = std::max(w->anchorCol, w->cornerCol);
    // A single cell of a merged area outlines the area.
    int32_t m1 = 0, n1 = 0, m2 = 0, n2 = 0;
    if (r1 == r2 && c1 == c2 && view_->mergedArea(r1, c1, &m1, &n1, &m2, &n2)) {
      r1 = m1, c1 = n1, r2 = m2, c2 = n2;
      // The window's corner is widened to the merged area as well, because handleRect() below
      // reads it and would otherwise place the handle on the single cell.
      w->cornerRow = m2;
      w->cornerCol = n2;
    }
    xlsFormulaRangeOutline o;
    o.area = view_->areaRect(r1, c1, r2, c2);
    // The window's state doubles as the frame width in pixels, at least 1. The frame is drawn
    // inwards: a width of 3 insets it by 2 on each side.
    o.width = std::max(1, w->state);
    // A pixel is taken as 15 twips, which is 96 to the inch.
    o.widthTwips = o.width * 15;
    const int32_t inset = o.width - 1;
    o.frame = KrRect(o.area.left + inset, o.area.top + inset, o.area.right - inset,
                     o.area.bottom - inset);
    o.handle = w->handleRect();
    o.color = xlsFormulaRangeColors::forGraphics(i);
    o.window = i;
    // The rectangles are recorded before clipping and the switches are applied, so they also cover
    // ranges that are not painted this time.
    rects.append(o.area, o.handle, o.color);
    const bool frameShown = gFramesDrawn && o.area.intersects(clip);
    const bool handleShown = gHandlesDrawn && o.handle.intersects(clip);
    // A part that is not to be drawn is emptied; the outline is returned as long as the other part
    // shows.
    if (!frameShown) o.frame = KrRect();
    if (!handleShown) o.handle = KrRect();
    if (frameShown || handleShown) out.push_back(o);
  }
  return out;
}

bool xlsFormulaRangeState::insertReference(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  if (!isEditingFormula() || view_ == nullptr) return false;
  std::string text;
  const int32_t shown = view_->shownSheet();
  // The reference gets a sheet name when the sheet on view is not the one being edited.
  xlsSheet* sheet = shown != sheet_ && book_ != nullptr ? book_->getSheet(shown) : nullptr;
  if (sheet != nullptr) {
    std::string name;
    appendUtf8(name, sheet->getName());
    // A name goes unquoted if it is made of letters, digits, "_", "." or bytes from 0x80 up and
    // does not start with a digit. Otherwise it is quoted and its own quotes are doubled: Year's
    // gives 'Year''s'!.
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (!(u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            (c >= '0' && c <= '9') || c == '_' || c == '.'))
        plain = false;
    }
    if (plain) {
      text = name;
    } else {
      text.push_back('\'');
      for (char c : name) {
        if (c == '\'') text.push_back('\'');
        text.push_back(c);
      }
      text.push_back('\'');
    }
    text.push_back('!');
  }
  xlsRangeRef ref;
  ref.row1 = row1, ref.col1 = col1, ref.row2 = row2, ref.col2 = col2;
  ref.isArea = row1 != row2 || col1 != col2;
  // Columns running from first to last mean whole rows (2), rows running from first to last mean
  // whole columns (1). A pick of the entire grid counts as whole rows.
  if (ref.isArea && col1 == 0 && col2 == lastColumn())
    ref.whole = 2;
  else if (ref.isArea && row1 == 0 && row2 == lastRow())
    ref.whole = 1;
  appendA1AreaRef(text, ref);
  std::u16string units = xlsFormulaEditUnits(editor_->getText());
  int32_t start = std::min(editor_->getSelectionStart(), editor_->getSelectionEnd());
  int32_t end = std::max(editor_->getSelectionStart(), editor_->getSelectionEnd());
  // A pick right after the last one (nothing typed since) replaces it.
  if (units == picked_ && start == end && end == pickEnd_) start = pickStart_;
  const int32_t length = static_cast<int32_t>(units.size());
  // Both ends are brought inside the text, since replace() throws when the start lies past the
  // end.
  start = std::max(1, std::min(start, length));  // never before the "="
  end = std::max(start, std::min(end, length));
  units.replace(static_cast<size_t>(start), static_cast<size_t>(end - start),
                std::u16string(text.begin(), text.end()));
  // The place and the resulting text are kept for the next pick. Picking A1 in "=SUM(" stores 5 to
  // 7; a click on B2 straight after replaces those units and gives "=SUM(B2".
  pickStart_ = start;
  pickEnd_ = start + static_cast<int32_t>(text.size());
  picked_ = units;
  editor_->setText(xlsFormulaEditString(units), 0);
  editor_->setSelection(pickEnd_, pickEnd_);  // typing goes on after it
  // The rebuild reads the editor's text, so it has to come after setText.
  update();
  return true;
}

bool xlsFormulaRangeState::dragCorner(int32_t i, int32_t row, int32_t col) {
  xlsFormulaRangeInfoWindow* w = getWindow(i);
  if (w == nullptr || editor_ == nullptr || row < 0 || col < 0) return false;
  const int32_t r1 = std::min(w->anchorRow, row), r2 = std::max(w->anchorRow, row);
  const int32_t c1 = std::min(w->anchorCol, col), c2 = std::max(w->anchorCol, col);
  // The formula never comes to cover its own cell.
  const int32_t sheet = w->sheetIndex < 0 ? sheet_ : w->sheetIndex;
  if (sheet == sheet_ && r1 <= row_ && row_ <= r2 && c1 <= col_ && col_ <= c2) return false;
  // Moves within the same cell end here, so the text is not rewritten on every mouse message.
  if (w->cornerRow == row && w->cornerCol == col) return false;
  std::u16string units = xlsFormulaEditUnits(editor_->getText());
  // The text place is checked before anything changes: a reference without one, or one past the
  // end of the text, is refused with its corner untouched.
  if (w->textStart < 1 || w->textEnd < w->textStart ||
      static_cast<size_t>(w->textEnd) > units.size())
    return false;
  w->cornerRow = row;
  w->cornerCol = col;
  xlsRangeRef ref;
  ref.row1 = r1, ref.col1 = c1, ref.row2 = r2, ref.col2 = c2;
  ref.flags1 = ref.flags2 = 0;  // relative A1 form
  ref.isArea = r1 != r2 || c1 != c2;
  std::string text;
  appendA1AreaRef(text, ref);
  const std::u16string replacement(text.begin(), text.end());
  const int32_t oldLength = w->textEnd - w->textStart;
  units.replace(static_cast<size_t>(w->textStart), static_cast<size_t>(oldLength), replacement);
  // Dragging A1 to A1:A3 in "=A1+B2" replaces 2 units with 5, a shift of 3, so B2 moves from 4 to
  // 6 on to 7 to 9.
  const int32_t shift = static_cast<int32_t>(replacement.size()) - oldLength;
  // The old end is saved because textEnd is overwritten next, and the loop needs it to tell which
  // references lay behind this one.
  const int32_t oldEnd = w->textEnd;
  w->textEnd = w->textStart + static_cast<int32_t>(replacement.size());
  // References after this one move with the text.
  for (const auto& other : windows_) {
    if (other.get() != w && other->textStart >= oldEnd) {
      other->textStart += shift;
      other->textEnd += shift;
    }
  }
  editor_->setText(xlsFormulaEditString(units), 0);
  // The rewritten reference is left selected. update() is not called, so the dragged window stays
  // alive and the places adjusted above serve the next move.
  editor_->setSelection(w->textStart, w->textEnd);
  return true;
}
