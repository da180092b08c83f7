// Fitting column widths to their content: each column becomes as wide as
// the widest text its cells show, measured in the cells' fonts with the
// painter's drawing context and turned into the unit of the column records.
#include <algorithm>

#include "sheet/paint/xlsGraphics.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {
constexpr int32_t kMaxWidth = 65280;  // 255 characters of 256 units

// Pixels of the drawing context in twips.
int64_t ToTwips(const xlsGraphics* graphics, int64_t pixels) {
  // The product is held at 1 or more so that a zero zoom or resolution cannot divide by zero. With
  // a product of 960000 one pixel is 14400000 / 960000 = 15 twips; the division drops any
  // fraction.
  const int64_t scale = std::max<int64_t>(1, int64_t{graphics->getZoom()} * graphics->getResolution());
  return pixels * 14400000 / scale;
}

// Measures the units from up to but not including to. The font stays set on the graphics
// afterwards, which is why fitColumnWidths puts the caller's font back at its end.
int64_t TextTwips(xlsGraphics* graphics, const xlsFont* font, const xlsTextBuffer& text, int32_t from,
                  int32_t to) {
  if (to <= from) return 0;
  graphics->setFont(font);
  const KrString whole = text.toString();
  return ToTwips(graphics, graphics->substringWidth(whole.unicode(), from, to - from));
}
}  // namespace

// Takes the largest toWidth result over a column's cells and stores it as the column's width.
// Returns how many columns were set, 0 also when the sheet has no book or column records or there
// is no graphics; those early exits send no notice, even with forceNotify.
int32_t xlsSheet::fitColumnWidths(xlsGraphics* graphics, bool showZeros, int32_t firstRow, int32_t firstCol,
                                  int32_t lastRow, int32_t lastCol, bool forceNotify, bool keepCustomWidths) {
  if (book_ == nullptr || colInfo_ == nullptr) return 0;
  // Formula results must be current before their texts are measured. This runs even for a call
  // without graphics.
  book_->recalculate(true);
  if (graphics == nullptr) return 0;
  firstRow = std::max(firstRow, 0);
  firstCol = std::max(firstCol, 0);
  lastRow = std::min(lastRow, xlsLastRow());
  lastCol = std::min(lastCol, xlsLastColumn());
  const xlsFont* before = graphics->currentFont();
  const xlsFont* normal = book_->getFontAt(0);
  xlsTextBuffer digit;
  digit.appendUnit('0');
  // At least 1, since toWidth divides by it.
  const int64_t digitWidth = std::max<int64_t>(1, TextTwips(graphics, normal, digit, 0, 1));
  const int64_t margin = (digitWidth + 60) / 2;
  const bool twips = book_->hasTwipsWidths();
  const bool wholeColumn = firstRow == 0 && lastRow == xlsLastRow();
  // Turns a text width in twips into the unit of the column records, or -1 for no width. With a
  // digit of 100 twips, a text of 1000 becomes 1000 * 256 / 100 + 256 = 2816 in character units,
  // one character more than the text. In twips, 1000 over 10 characters gains 100 * 3 * 0.25 = 75
  // and the margin of 80, giving 1155.
  auto toWidth = [&](int64_t w, int64_t length) -> int64_t {
    if (w <= 0) return -1;
    if (twips) {
      if (length >= 4)
        w = w + static_cast<int64_t>((w / length) * (length / 3) * 0.25);
      else if (length >= 1)
        w = w + static_cast<int64_t>((w / length) * 0.25);
      const int64_t average = length > 0 ? w / length : 0;
      // Wide characters get extra room, growing with their average width: 16000 twips over 10
      // characters average 1600, so k is 2 and 3200 / 8 = 400 is added.
      if (average >= 800) {
        const int64_t k = average / 800;
        w += ((k * w) / length) / (k + 6);
      }
      w += margin;
    } else {
      w = w * 256 / digitWidth + 256;
    }
    return std::min<int64_t>(w, kMaxWidth);
  };
  int32_t fitted = 0;
  xlsFormattedText formatted;
  xlsTextBuffer shown;
  for (int32_t c = firstCol; c <= lastCol; ++c) {
    // Stays -1 while nothing measurable is found, and such a column keeps its width.
    int64_t best = -1;
    // The header text counts only when the call covers the full height of the grid.
    if (wholeColumn) {
      const KrString header = getColumnHeaderText(c);
      if (header.length() > 0) {
        // A header text shows in the font of the sheet's default style.
        ensureDefaultStyle();
        const xlsFont* styleFont = book_->getFontOf(book_->getCellFormatAt(defaultStyle[0]));
        const xlsTextBuffer text(header);
        best = std::max(best, toWidth(TextTwips(graphics, styleFont != nullptr ? styleFont : normal, text, 0,
                                                text.getLength()),
                                      text.getLength()));
      }
    }
    const int32_t rowEnd = std::min(lastRow, getCount() - 1);
    for (int32_t r = firstRow; r <= rowEnd; ++r) {
      const xlsRow* row = getRow(r);
      const xlsCellRecord* cell = row != nullptr ? row->cellAt(c) : nullptr;
      if (cell == nullptr) continue;
      const xlsRange* area = getMergedRange(r, c);
      // A merged area reaching into other columns has more than this column's width for its text,
      // so it does not count. One that lies within this column is measured like a single cell.
      if (area != nullptr && (area->col1 != c || area->col2 != c)) continue;
      if (!showZeros && cell->isNumber() && cell->getNumber() == 0) continue;
      getFormattedText(r, c, &formatted);
      formatted.toDisplayText(&shown);
      const int32_t length = shown.getLength();
      if (length == 0) continue;
      const xlsCellFormat* format = book_->getCellFormatOf(cell);
      const xlsFont* font = book_->getFontOf(format);
      int64_t w = 0;
      if (format != nullptr && format->wrap != 0) {
        // The widest of the text's lines.
        int32_t start = 0;
        // The walk goes one step past the text and reads a line feed there, which closes the last
        // line. Only breaks in the text count, not those made by wrapping at the column's edge.
        for (int32_t i = 0; i <= length; ++i) {
          const uint16_t u = i < length ? shown.charAt(i) : 10;
          if (u != 10 && u != 13) continue;
          w = std::max(w, TextTwips(graphics, font, shown, start, i));
          if (u == 13 && i + 1 < length && shown.charAt(i + 1) == 10) ++i;
          start = i + 1;
        }
      } else if (cell->runs() != nullptr && cell->isString()) {
        // Runs of their own fonts: measured run by run.
        const std::vector<uint32_t>& runs = *cell->runs();
        int32_t start = 0;
        const xlsFont* runFont = font;
        // Each run takes three entries, of which the font index and the start position are read.
        // For 8 characters and runs of font 3 at 2 and font 5 at 6, the cell's font measures 0 to
        // 2, font 3 measures 2 to 6, and the line after the loop measures 6 to 8 in font 5.
        for (size_t k = 0; k + 1 < runs.size(); k += 3) {
          const int32_t at = std::min(static_cast<int32_t>(runs[k + 1]), length);
          w += TextTwips(graphics, runFont, shown, start, at);
          start = at;
          runFont = book_->getFontAt(static_cast<int32_t>(runs[k]));
          if (runFont == nullptr) runFont = font;
        }
        w += TextTwips(graphics, runFont, shown, start, length);
      } else {
        w = TextTwips(graphics, font, shown, 0, length);
      }
      // Converted cell by cell, because in twips the added room depends on the text's length, so
      // the widest raw text need not give the widest column.
      best = std::max(best, toWidth(w, length));
    }
    if (best < 0) continue;
    const xlsRowColInfo* info = colInfo_->lookup(c);
    if (keepCustomWidths) {
      // In this mode a column is only ever widened, and only if it has a record with one of the
      // two default marks set.
      if (info == nullptr || (info->defaultSizeFlag == 0 && info->defaultByte == 0) || best <= info->size) continue;
    }
    setColumnWidths(c, c, static_cast<int32_t>(best), 0);
    ++fitted;
  }
  graphics->setFont(before);
  if (fitted > 0 || forceNotify) xlsNotifySheetChanged(this, false, false, true);
  return fitted;
}
