/*
 * Works out the short text that describes the current selection and hands it to the host through a
 * callback. computeText tries its sources in a fixed order and the first that applies wins: a
 * defined name, the function a typed formula starts with, a drawing object, the size of a range
 * being extended, the active cell. The static refresh compares the result with the last text and
 * sends it on; the member refresh first brings the visibility up to date and does nothing while
 * hidden.
 */
#include "sheet/window/xlsNameBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsName.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// One callback for the whole process; while it is null, refresh sends nothing.
xlsNameBox::Sender gSender = nullptr;

constexpr int32_t kMaxCharacters = 128;

std::string Utf8(const KrString& s) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()),
                      static_cast<size_t>(s.length()));
  return out;
}

// The sheet part of a reference text ("'My sheet'!" or "Sheet1!"), quotes
// taken off; empty when there is none.
std::string SheetPart(const std::string& text, std::string* rest) {
  // The last "!" is the separator, since a quoted sheet name may hold one itself: 'a!b'!A1 splits
  // into a!b and A1.
  const size_t bang = text.rfind('!');
  if (bang == std::string::npos) {
    *rest = text;
    return std::string();
  }
  *rest = text.substr(bang + 1);
  std::string sheet = text.substr(0, bang);
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    std::string plain;
    for (size_t i = 1; i + 1 < sheet.size(); ++i) {
      plain += sheet[i];
      // A doubled quote stands for one: 'It''s' becomes It's. The bound on i + 2 keeps the closing
      // quote from being taken as the second of a pair.
      if (sheet[i] == '\'' && i + 2 < sheet.size() && sheet[i + 1] == '\'') ++i;
    }
    sheet = plain;
  }
  return sheet;
}

}  // namespace

void xlsNameBox::setSender(Sender sender) { gSender = sender; }

std::string xlsNameBox::selectionReference(xlsSheetView* view) {
  const xlsSelection* selection = view != nullptr ? view->getSelection() : nullptr;
  if (selection == nullptr) return std::string();
  std::string text;
  for (int32_t i = 0; i < selection->getRangeCount(); ++i) {
    // A copy, so putting the corners in order leaves the selection itself alone.
    xlsRange r = *selection->getRangeAt(i);
    r.normalise();
    if (i > 0) text += ',';
    appendA1CellRef(text, r.row1, r.col1, true, true);
    if (!r.isSingleCell()) {
      text += ':';
      appendA1CellRef(text, r.row2, r.col2, true, true);
    }
  }
  return text;
}

KrString xlsNameBox::computeText(xlsSheetView* view, bool extending, const KrString* editText) {
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  const xlsSelection* selection = view != nullptr ? view->getSelection() : nullptr;
  // Without a sheet or a selection the text is empty; a missing workbook only skips the search for
  // names.
  if (sheet == nullptr || selection == nullptr) return KrString();
  xlsBook* book = sheet->getBook();
  // A defined name of the workbook, or of this sheet, that names exactly
  // the selection.
  const std::string reference = selectionReference(view);
  const std::string sheetName = Utf8(sheet->getName());
  if (book != nullptr && !reference.empty()) {
    for (int32_t i = 0; i < book->getNameCount(); ++i) {
      const auto* name = static_cast<const xlsName*>(book->getNameAt(i));
      if (name == nullptr || name->getFormula() == nullptr) continue;
      // Scope 0 is the whole workbook and scope n the sheet with index n - 1: on sheet index 2,
      // scopes 0 and 3 pass.
      if (name->getScope() != 0 && name->getScope() != sheet->getSheetIndex() + 1) continue;
      const KrString shown = name->getName();
      if (shown.length() == 0 || shown.at(0).unicode() == '_')
        continue;  // hidden names (_FilterDatabase)
      std::string rest;
      const std::string part = SheetPart(name->getFormula()->toText(), &rest);
      // A reference without a sheet part is accepted on whatever sheet is shown.
      if (!part.empty() && part != sheetName) continue;
      if (rest == reference) return shown;
    }
  }
  // A formula being started: the function its text starts with.
  if (editText != nullptr && editText->length() > 0 && editText->at(0).unicode() == '=') {
    static const char* const kFunctions[] = {"SUM", "MAX", "MIN", "AVERAGE", "COUNT"};
    for (const char* f : kFunctions) {
      const int32_t n = static_cast<int32_t>(std::strlen(f));
      // The "=" takes one unit, so the text must be longer than the name. For "=sum(A1" n is 3,
      // and the units at 1 to 3, raised to capitals, match SUM.
      bool starts = editText->length() > n;
      for (int32_t i = 0; starts && i < n; ++i) {
        const uint16_t u = editText->at(i + 1).unicode();
        starts = (u >= 'a' && u <= 'z' ? u - 32 : u) == static_cast<unsigned char>(f[i]);
      }
      if (starts) return KrString(f);
    }
    // Any other formula start gives an empty text, not the cell's reference.
    return KrString();
  }
  // A selected drawing object: its own name, else its kind and identifier.
  if (const xlsSheetObj* object = selection->objectAt(0)) {
    const int32_t type = object->getShapeType();
    // Types outside this range fall through to the cell text below. An unnamed object of type 3
    // with identifier 7 gives "Oval 7".
    if (type >= 1 && type <= 902) {
      if (object->name.length() > 0) return object->name;
      const char* kind = type == 3                    ? "Oval "
                         : type == 32                 ? "Line "
                         : type == 1                  ? "Rectangle "
                         : type == 75                 ? "Picture "
                         : type >= 136 && type <= 175 ? "WordArt "
                                                      : "AutoShape ";
      return KrString((std::string(kind) + std::to_string(object->getId())).c_str());
    }
  }
  // The active cell, or the size of the range being extended.
  xlsRange range =
      selection->getActiveRange() != nullptr ? *selection->getActiveRange() : xlsRange();
  range.normalise();
  xlsCellPosition active = selection->getActiveCell();
  if (selection->getActiveRange() == nullptr)
    range = xlsRange(active.row, active.col, active.row, active.col);
  // For whole rows or columns the active cell is shown as it is, without the merged area's corner
  // or a size.
  const bool whole = range.coversWholeRows() || range.coversWholeColumns();
  if (!whole) {
    if (const xlsRange* merged = sheet->getMergedRange(active.row, active.col)) {
      active.row = merged->row1;
      active.col = merged->col1;
    }
  }
  if (extending && !whole && !range.isSingleCell()) {
    // Merged areas the range meets widen it.
    for (bool grew = true; grew;) {
      grew = false;
      for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
        const xlsRange* m = sheet->getMergedRangeAt(i);
        // Areas already inside are skipped; otherwise grew would be set on every pass and the loop
        // would not end.
        if (m == nullptr || !range.intersects(*m) || range.contains(*m)) continue;
        range = xlsRange(std::min(range.row1, m->row1), std::min(range.col1, m->col1),
                         std::max(range.row2, m->row2), std::max(range.col2, m->col2));
        grew = true;
      }
    }
    char size[48];
    std::snprintf(size, sizeof size, "%dRx%dC", range.getRowCount(), range.getColCount());
    return KrString(size);
  }
  std::string cell;
  appendA1CellRef(cell, active.row, active.col, false, false);
  return KrString(cell.c_str());
}

std::string xlsNameBox::toHostText(const KrString& text) {
  std::string out;
  int32_t taken = 0;
  for (int32_t i = 0; i < text.length() && taken < kMaxCharacters; ++i) {
    const uint16_t u = text.at(i).unicode();
    // The host gets a C string, which a zero unit would cut short. Skipped units do not count
    // towards the limit.
    if (u == 0) continue;
    // A surrogate pair is one character: both halves or neither.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.length()) {
      const uint16_t pair[2] = {u, text.at(i + 1).unicode()};
      KrAppendUtf16AsUtf8(&out, pair, 2);
      ++i;
    } else {
      KrAppendUtf16AsUtf8(&out, &u, 1);
    }
    // Counts characters, not units: 128 surrogate pairs, 256 units, still fit.
    ++taken;
  }
  return out;
}

int32_t xlsNameBox::refresh(xlsSheetView* view, bool extending, KrString* last, const KrString* editText) {
  const KrString text = computeText(view, extending, editText);
  // With a null last there is nothing to compare, and the text is sent on each call.
  if (last != nullptr && KrString::compare(text, *last) == 0) return 0;
  if (last != nullptr) *last = text;
  if (gSender == nullptr) return 0;
  const std::string utf8 = toHostText(text);
  // The pointer is good only during the call, as the string is local; a sender that needs the text
  // later must copy it.
  gSender(utf8.c_str());
  return 1;
}

bool xlsNameBox::update() {
  const bool visible = view_ != nullptr && view_->isBookWindowVisible();
  // True reports a change of visibility, not visibility itself. A null view counts as hidden.
  if (visible == shown_) return false;
  shown_ = visible;
  return true;
}

void xlsNameBox::place(const KrRect& viewBounds) {
  // The view's rectangle runs from its origin by its size.
  const int32_t height = std::max(0, std::min(fieldHeight_, viewBounds.bottom - viewBounds.top));
  bounds_ = KrRect(viewBounds.left, viewBounds.bottom - height, viewBounds.right, viewBounds.bottom);
}

int32_t xlsNameBox::refresh(bool extending, const KrString* editText) {
  // Must come first, as the test below reads the flag it sets. While hidden, text_ keeps the last
  // text, so an unchanged one is not sent again when the field reappears.
  update();
  if (!shown_) return 0;
  return refresh(view_, extending, &text_, editText);
}
