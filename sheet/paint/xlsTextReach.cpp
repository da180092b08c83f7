#include "sheet/paint/xlsTextReach.h"

#include <algorithm>

#include "sheet/paint/xlsCellAlign.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/xlsBook.h"
#include "sheet/xlsCellFormat.h"
#include "sheet/xlsCellRecord.h"
#include "sheet/xlsRowColInfoList.h"
#include "sheet/xlsSheet.h"
#include "sheet/xlsTextBuffer.h"

int64_t xlsTextReach::reach(const xlsCellRecord* cell, int32_t row, int32_t col, int32_t through, bool halfEmFloor) {
  xlsBook* book = sheet_ != nullptr ? sheet_->getBook() : nullptr;
  if (book == nullptr || cell == nullptr || cell->isEmpty() || !cell->isString() || cell->getText() == nullptr ||
      sheet_->getMergedRange(row, col) != nullptr) {
    return 0;
  }
  const xlsCellFormat* format = sheet_->getFormatOf(cell, row, col, 0);
  if (format == nullptr || format->wrap != 0 || format->alignWord1 != 0) return 0;
  // A text runs on into the columns after its cell when it stands at the
  // cell's start, left or centred; by the general rule a text stands at
  // the start unless it starts with a right-to-left letter.
  bool forward = format->hAlign == kAlignCentre || format->hAlign == kAlignLeft;
  if (format->hAlign == kAlignGeneral) {
    const xlsTextBuffer* buffer = cell->getText();
    forward = !xlsPainter::FirstStrongIsRtl(buffer->units(), buffer->getLength());
  }
  if (!forward) return 0;
  const xlsFont* font = book->getFontOf(format);
  if (font == nullptr) font = book->getDefaultFont();
  // A text that stays within its cell even at a whole em a character is
  // not measured.
  const int64_t own = std::max(sheet_->getColumnWidth(col), 0);
  const int64_t em = font != nullptr && font->height > 0 ? font->height : 220;
  const int64_t length = cell->getText()->getLength();
  int64_t room = own;
  for (int32_t k = col + 1; k <= through && room < length * em + 60; ++k) room += std::max(sheet_->getColumnWidth(k), 0);
  if (length * em + 60 <= room) return 0;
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
