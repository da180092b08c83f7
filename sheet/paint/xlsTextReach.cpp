#include "sheet/paint/xlsTextReach.h"

#include <algorithm>

#include "sheet/paint/xlsCellAlign.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

const xlsCellFormat* xlsTextReach::formatRunning(const xlsCellRecord* cell, int32_t row, int32_t col) {
  xlsBook* book = sheet_ != nullptr ? sheet_->getBook() : nullptr;
  if (book == nullptr || cell == nullptr || cell->isEmpty() || !cell->isString() || cell->getText() == nullptr ||
      sheet_->getMergedRange(row, col) != nullptr) {
    return nullptr;
  }
  const xlsCellFormat* format = sheet_->getFormatOf(cell, row, col, 0);
  if (format == nullptr || format->wrap != 0 || format->alignWord1 % 360 != 0) return nullptr;
  return format;
}

bool xlsTextReach::rightToLeft() const {
  const xlsSheetWindow* window = sheet_ != nullptr ? sheet_->peekWindow() : nullptr;
  return window != nullptr && window->isRightToLeft();
}

int64_t xlsTextReach::emOf(const xlsCellFormat* format) const {
  const xlsFont* font = sheet_->getBook()->getFontOf(format);
  if (font == nullptr) font = sheet_->getBook()->getDefaultFont();
  return font != nullptr && font->height > 0 ? font->height : 220;
}

int64_t xlsTextReach::reach(const xlsCellRecord* cell, int32_t row, int32_t col, int32_t through, bool halfEmFloor) {
  const xlsCellFormat* format = formatRunning(cell, row, col);
  if (format == nullptr) return 0;
  // A text runs on into the columns after its cell as it stands in it.
  const xlsTextBuffer* buffer = cell->getText();
  const bool rtlText = xlsPainter::FirstStrongIsRtl(buffer->units(), buffer->getLength());
  if (!xlsTextRunOf(format->hAlign, rtlText, rightToLeft()).forward)
    return 0;
  // A text that stays within its cell even at a whole em a character is
  // not measured.
  const int64_t own = std::max(sheet_->getColumnWidth(col), 0);
  const int64_t em = emOf(format);
  const int64_t length = cell->getText()->getLength();
  int64_t room = own;
  for (int32_t k = col + 1; k <= through && room < length * em + 60; ++k) room += std::max(sheet_->getColumnWidth(k), 0);
  if (length * em + 60 <= room) return 0;
  const xlsFont* font = sheet_->getBook()->getFontOf(format);
  if (font == nullptr) font = sheet_->getBook()->getDefaultFont();
  if (font != measured_) {
    measured_ = font;
    const int32_t twips = font != nullptr && font->height > 0 ? std::min(font->height, 8000) : 220;
    if (font != nullptr && font->faceName.length() > 0)
      measure_.setFaceName(reinterpret_cast<const uint16_t*>(font->faceName.unicode()),
                           static_cast<int32_t>(font->faceName.length()));
    // In twips, as printed pages set it: the font's own advances at its
    // height, not cut to whole pixels.
    measure_.setDeviceScale(2, 10000, 96, 96);
    measure_.setFont(twips, font != nullptr && font->bold ? 1 : 0, 0, 0, font != nullptr && font->italic ? 1 : 0, -1, 0,
                     0);
  }
  const KrString text = cell->getText()->toString();
  // The text and the cell's margins, two pixels each side.
  int64_t need = int64_t{measure_.textWidth(&text)} + 4 * 15;
  if (halfEmFloor) need = std::max(need, length * em / 2);
  if (need <= own) return 0;
  // A centred text runs on by half its excess each way.
  return format->hAlign == kAlignCentre ? own + (need - own + 1) / 2 : need;
}

int32_t xlsTextReach::sourceOf(int32_t row, int32_t col) {
  const xlsRow* cells = sheet_ != nullptr ? sheet_->getRow(row) : nullptr;
  const xlsRowColInfoList* cols = sheet_ != nullptr ? sheet_->getColumnInfoList() : nullptr;
  if (cells == nullptr || cols == nullptr) return col;
  for (int32_t c = std::min(col, cells->getCount()) - 1; c >= 0; --c) {
    const xlsCellRecord* cell = cells->cellAt(c);
    if (cell == nullptr || cell->isEmpty()) continue;
    // The text's own end, without the margin after it, passes the edge by
    // more than two pixels (a sliver of a glyph is no text on a page).
    const int64_t end = reach(cell, row, c);
    return end > 0 && cols->positionOf(c) + end - 4 * 15 > cols->positionOf(col) ? c : col;
  }
  return col;
}

int32_t xlsTextReach::mayRunFrom(int32_t row, int32_t col, bool back) {
  const xlsRow* cells = sheet_ != nullptr ? sheet_->getRow(row) : nullptr;
  const xlsRowColInfoList* cols = sheet_ != nullptr ? sheet_->getColumnInfoList() : nullptr;
  if (cells == nullptr || cols == nullptr) return col;
  const int32_t step = back ? 1 : -1;
  for (int32_t c = back ? col + 1 : std::min(col, cells->getCount()) - 1; c >= 0 && c < cells->getCount(); c += step) {
    const xlsCellRecord* cell = cells->cellAt(c);
    if (cell == nullptr || cell->isEmpty()) continue;
    // The nearest text: at a whole em a character (and its margins) at
    // most, from its cell's near edge.
    const xlsCellFormat* format = formatRunning(cell, row, c);
    const uint16_t h = format != nullptr ? format->hAlign : 0;
    // A text runs as it stands in its cell (the general rule read as for a
    // text that starts with no right-to-left letter).
    const xlsTextRun run = xlsTextRunOf(h, false, rightToLeft());
    const bool runs = format != nullptr && (back ? run.backward : run.forward);
    if (!runs) return col;
    const int64_t bound = cell->getText()->getLength() * emOf(format) + 60;
    if (back) return cols->positionOf(c + 1) - bound < cols->positionOf(col + 1) ? c : col;
    return cols->positionOf(c) + bound > cols->positionOf(col) ? c : col;
  }
  return col;
}

void xlsTextReach::widen(int32_t row0, int32_t row1, int32_t low, int32_t* first, int32_t* last) {
  if (sheet_ == nullptr) return;
  const int32_t col0 = *first, col1 = *last;
  for (int32_t r = std::max(row0, 0); r <= row1 && r < sheet_->getCount(); ++r) {
    if (sheet_->getRow(r) == nullptr) continue;
    if (col0 > low) *first = std::min(*first, std::max(mayRunFrom(r, col0, false), low));
    *last = std::max(*last, mayRunFrom(r, col1, true));
  }
}
