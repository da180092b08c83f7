/*
 * Finds and replaces text and cell formats by walking the cells of a sheet from the active cell
 * until the walk comes round to it again. The walk's position, its list of ranges and its start
 * cell are members, so find and replace continue from wherever the last call stopped. setup takes
 * the start from the frame's selection, move goes to the next stored cell, loadCell reads its
 * shown text and matchText tests it. Format blocks are handed over through setFormats before a
 * search or replace that uses them. Replacing first plans a cell's new text without touching it,
 * then records the rows for the recorder, then writes.
 */
#include "sheet/frame/xlsFindReplace.h"

#include <algorithm>
#include <utility>

#include "common/text/KrString.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/edits/xlsFormatDialog.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"
#include "sheet/values/xlsValue.h"
#include "sheet/values/xlsWildcard.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

bool SameRange(const xlsRange& a, const xlsRange& b) {
  return a.row1 == b.row1 && a.row2 == b.row2 && a.col1 == b.col1 && a.col2 == b.col2;
}

// Both edges of a range are inclusive.
bool Contains(const xlsRange& r, int32_t row, int32_t col) {
  return row >= r.row1 && row <= r.row2 && col >= r.col1 && col <= r.col2;
}

// A text ending in a sign and digits whose value lies outside -308..308
// (an exponent a number cannot carry, as in "1E+999").
bool EndsInHugeExponent(const std::vector<uint16_t>& t) {
  // For "1E+999" i steps back over three digits to 3, t[2] is the plus sign, and 999 gives true;
  // "12+5" gives false.
  size_t i = t.size();
  while (i > 0 && t[i - 1] >= '0' && t[i - 1] <= '9') --i;
  // No trailing digits, digits only, or digits without a sign before them are not taken as an
  // exponent.
  if (i == t.size() || i == 0 || (t[i - 1] != '+' && t[i - 1] != '-')) return false;
  int64_t value = 0;
  // Stopping once the value passes 1000 keeps a long run of digits from overflowing; by then the
  // answer is settled.
  for (size_t k = i; k < t.size() && value <= 1000; ++k) value = value * 10 + (t[k] - '0');
  return value > 308;
}

// Reads low byte first, one byte at a time, so the block needs no alignment; at + 1 must still lie
// inside it.
uint16_t U16(const uint8_t* b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened to unsigned before its shift, so a high top byte never reaches the sign bit
// of an int.
uint32_t U32(const uint8_t* b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The number sub-fields each category uses (offsets in the block).
bool SameNumberFields(int32_t category, const uint8_t* have, const uint8_t* want) {
  using R = xlsFormatDialogRecord;
  auto same16 = [&](size_t at) { return U16(have, at) == U16(want, at); };
  // Only the fields of the asked category count: two percentage formats match on their decimals
  // even if their currency fields differ.
  switch (category) {
    case 1:  // number
      // The thousands byte is compared as a yes or no, so 1 and 0xFF are equal.
      return same16(R::kDecimals) && (have[R::kThousands] != 0) == (want[R::kThousands] != 0) &&
             same16(R::kNegative);
    case 2:  // currency
      return same16(R::kDecimals) && same16(R::kCurrency) && same16(R::kNegative);
    case 3:  // accounting
      return same16(R::kDecimals) && same16(R::kAccounting);
    case 4:
      return same16(R::kDate);
    case 5:
      return same16(R::kTime);
    case 6:  // percentage
    case 8:  // scientific
      return same16(R::kDecimals);
    case 7:
      return same16(R::kFraction);
    default:
      // Any other category has no sub-field to compare and matches by its number alone.
      return true;
  }
}

}  // namespace

// Tells whether a format block asks for anything. Null, an all-zero block and the blank form built
// below count as no request, and setFormats and applyFormatBlock rely on this to ignore them.
bool xlsFindReplace::asksFormat(const uint8_t* block) {
  if (block == nullptr) return false;
  uint8_t empty[kFormatBlockSize] = {};
  if (std::equal(block, block + kFormatBlockSize, empty)) return false;
  // The blank form has 0xFFFF in its first word and 0xFFFFFFFF in both colours, the value
  // formatMatches reads as no colour asked; everything else is zero.
  empty[0] = empty[1] = 0xFF;
  for (size_t at : {xlsFormatDialogRecord::kFontColour, xlsFormatDialogRecord::kFillColour})
    for (size_t i = 0; i < 4; ++i) empty[at + i] = 0xFF;
  return !std::equal(block, block + kFormatBlockSize, empty);
}

// Turns the cell's own format into a dialog record and compares it field by field with the wanted
// one. A field the block does not ask for is passed over, and the first asked field that differs
// ends the test with false.
bool xlsFindReplace::formatMatches(xlsSheet* sheet, int32_t row, int32_t col,
                                   const FormatBlock& block) {
  using R = xlsFormatDialogRecord;
  if (sheet == nullptr || row < 0 || col < 0) return false;
  xlsFormatBuilder state(sheet, row, col, row, col);
  // A cell without a number format code is compared as General, so a search for that category can
  // find it.
  if (state.getNumberFormatCode().length() == 0) state.setNumberFormatCode(KrString("General"));
  R record;
  if (state.fillDialogRecord(&record, 0) != 1) return false;
  const uint8_t* have = record.bytes;
  const uint8_t* want = block.data();
  // The cast to a signed 16-bit value turns 0xFFFF into -1, which means that no number format is
  // asked; without it the value would be 65535 and no cell would match.
  const int32_t category = static_cast<int16_t>(U16(want, R::kCategory));
  if (category != -1) {
    if (static_cast<int16_t>(U16(have, R::kCategory)) != category) return false;
    if (!SameNumberFields(category, have, want)) return false;
  }
  // An alignment of 0 accepts any alignment.
  for (size_t at : {R::kHAlign, R::kVAlign})
    if (U16(want, at) != 0 && U16(want, at) != U16(have, at)) return false;
  // Bits of the mask say which font fields were set: 2 for the size, 5 for bold, 6 for italic and
  // 14 for the font colour. applyFormatBlock uses the same bits.
  const uint32_t mask = U32(want, R::kMask);
  if ((mask & (1u << 2)) != 0 && U32(want, R::kFontSize) != 0 &&
      U32(want, R::kFontSize) != U32(have, R::kFontSize))
    return false;
  if ((mask & (1u << 5)) != 0 && (want[R::kAttributes] != 0) != (have[R::kAttributes] != 0))
    return false;
  if ((mask & (1u << 6)) != 0 && (want[R::kAttributes + 1] != 0) != (have[R::kAttributes + 1] != 0))
    return false;
  if ((mask & (1u << 14)) != 0 && U32(want, R::kFontColour) != 0xFFFFFFFFu &&
      U32(want, R::kFontColour) != U32(have, R::kFontColour))
    return false;
  // The fill colour has no mask bit; 0xFFFFFFFF alone marks it as not asked.
  if (U32(want, R::kFillColour) != 0xFFFFFFFFu &&
      U32(want, R::kFillColour) != U32(have, R::kFillColour))
    return false;
  const uint32_t styles = U32(want, R::kBorderStyles);
  // A style word of 0 is ignored only while all six colours are 0 too. With any colour set, it
  // asks for a cell without lines on its four edges.
  bool untouched = styles == 0;
  for (size_t i = 0; i < 6 && untouched; ++i) untouched = U32(want, R::kBorderColours + 4 * i) == 0;
  if (styles != 0xFFFFFFFFu && styles != 0xFFFFFFFEu && !untouched) {
    // Left, top, right, bottom: one cell has no inner lines.
    static const int32_t kShift[4] = {20, 16, 12, 8};
    const uint32_t haveStyles = U32(have, R::kBorderStyles);
    for (size_t i = 0; i < 4; ++i) {
      // Each edge has a nibble of its own: styles 0x00100000 gives 1 for the left edge and 0 for
      // the rest, so the cell needs style 1 on the left and no line elsewhere.
      const uint32_t w = (styles >> kShift[i]) & 0xFu, h = (haveStyles >> kShift[i]) & 0xFu;
      if (w != h) return false;
      const uint32_t colour = U32(want, R::kBorderColours + 4 * i);
      // Colour matters only on an edge that has a line, and 0xFFFFFFFF accepts any colour.
      if (w != 0 && colour != 0xFFFFFFFFu && colour != U32(have, R::kBorderColours + 4 * i))
        return false;
    }
  }
  return true;
}

// Gathers the asked fields in a builder and applies them to the one cell in a single change.
// Returns false when the block asks for nothing usable or the change is refused.
bool xlsFindReplace::applyFormatBlock(xlsSheet* sheet, int32_t row, int32_t col, const uint8_t* block) {
  using R = xlsFormatDialogRecord;
  if (sheet == nullptr || row < 0 || col < 0 || !asksFormat(block)) return false;
  xlsFormatBuilder change;
  bool asked = false;
  const int32_t category = static_cast<int16_t>(U16(block, R::kCategory));
  // A negative category, such as 0xFFFF read as -1, leaves the cell's number format alone.
  if (category >= 0) {
    xlsNumberFormatChoices c;
    c.category = category;
    c.decimals = static_cast<int16_t>(U16(block, R::kDecimals));
    c.thousands = block[R::kThousands] != 0;
    c.currencySymbol = U16(block, R::kCurrency);
    c.negativeStyle = U16(block, R::kNegative);
    c.accountingSymbol = U16(block, R::kAccounting);
    c.dateType = U16(block, R::kDate);
    c.timeType = U16(block, R::kTime);
    c.fractionType = U16(block, R::kFraction);
    xlsTextBuffer code;
    BuildNumberFormatCode(nullptr, &code, c);
    // If no code comes out of the choices, the number format stays and does not count as asked.
    if (code.getLength() > 0) {
      change.setNumberFormatCode(code.toString());
      asked = true;
    }
  }
  // The dialog's alignment codes: left 265, centre 266, right 267, justify
  // 268; top 269, centre 270, bottom 271.
  static const uint16_t kHorizontal[4] = {1, 2, 3, 5};
  const uint32_t h = U16(block, R::kHAlign), v = U16(block, R::kVAlign);
  // Code 268 picks index 3 of the table and sets 5; vertical code 270 sets 1. Codes outside the
  // two ranges change nothing.
  if (h >= 265 && h <= 268) change.setHAlign(kHorizontal[h - 265]), asked = true;
  if (v >= 269 && v <= 271) change.setVAlign(static_cast<uint16_t>(v - 269)), asked = true;
  const uint32_t mask = U32(block, R::kMask);
  const uint32_t points = U32(block, R::kFontSize);
  // A size outside 1 to 409 points is skipped, not clamped.
  if ((mask & (1u << 2)) != 0 && points > 0 && points <= 409) {
    change.setFontHeightPoints(points);
    asked = true;
  }
  if ((mask & (1u << 5)) != 0) change.setBold(block[R::kAttributes] != 0 ? 1 : 0), asked = true;
  if ((mask & (1u << 6)) != 0) change.setItalic(block[R::kAttributes + 1] != 0 ? 1 : 0), asked = true;
  // Drops the top byte, passes the other 24 bits through SwapDialogColour and adds the direct
  // colour mask. Font, fill and border colours all go through it, so they reach the builder in one
  // form.
  auto painter = [](uint32_t dialog) {
    return static_cast<int32_t>(kXlsDirectColourMask | SwapDialogColour(dialog & 0xFFFFFF));
  };
  const uint32_t fontColour = U32(block, R::kFontColour);
  if ((mask & (1u << 14)) != 0 && fontColour != 0xFFFFFFFFu) {
    change.setFontColourReference(painter(fontColour));
    asked = true;
  }
  const uint32_t fill = U32(block, R::kFillColour);
  if (fill != 0xFFFFFFFFu) {
    // Pattern 1 is the solid fill; the fill colour needs a pattern to show.
    change.setFillPattern(1);
    change.setFillColourReference(painter(fill));
    asked = true;
  }
  // The cell's four edges as the record's style nibbles give them (a mixed
  // nibble, 0xE, leaves its edge), each line in its colour (black where
  // the record names none); the format find reads them by the same rule.
  const uint32_t styles = U32(block, R::kBorderStyles);
  bool untouched = styles == 0;
  for (size_t i = 0; i < 6 && untouched; ++i) untouched = U32(block, R::kBorderColours + 4 * i) == 0;
  if (styles != 0xFFFFFFFFu && styles != 0xFFFFFFFEu && !untouched) {
    static const int32_t kLine[4] = {xlsFormatBuilder::kLeft, xlsFormatBuilder::kTop, xlsFormatBuilder::kRight,
                                     xlsFormatBuilder::kBottom};
    static const int32_t kShift[4] = {20, 16, 12, 8};
    for (size_t i = 0; i < 4; ++i) {
      const uint32_t style = (styles >> kShift[i]) & 0xFu;
      // Styles 14 and 15 are skipped, but 0 is not: once the borders count as touched, a 0 nibble
      // is written too and takes that edge's line away.
      if (style == 0xEu || style > 13) continue;
      const uint32_t colour = U32(block, R::kBorderColours + 4 * i);
      change.setLine(kLine[i], static_cast<uint8_t>(style),
                     static_cast<uint32_t>(colour == 0xFFFFFFFFu ? painter(0) : painter(colour)));
      asked = true;
    }
  }
  // With nothing asked the builder is never applied, so the cell is not touched by an empty
  // change.
  return asked && change.applyToRange(sheet, row, col, row, col, false);
}

// Keeps copies of the two blocks, so the caller's buffers need not outlive the call. A block that
// asks for nothing is stored as zeros with its flag off, and null is accepted for either.
void xlsFindReplace::setFormats(const uint8_t* findBlock, const uint8_t* replaceBlock) {
  m_bFindFormat = asksFormat(findBlock);
  m_bReplaceFormat = asksFormat(replaceBlock);
  m_findFormat.fill(0);
  m_replaceFormat.fill(0);
  if (m_bFindFormat) std::copy(findBlock, findBlock + kFormatBlockSize, m_findFormat.begin());
  if (m_bReplaceFormat)
    std::copy(replaceBlock, replaceBlock + kFormatBlockSize, m_replaceFormat.begin());
}

bool xlsFindReplace::matchFormat() {
  return m_bFindFormat && formatMatches(m_pSheet, m_nRow, m_nCol, m_findFormat);
}

// Takes the sheet pointers from the book once, in the book's order; selectSheet picks from this
// list by index. Without a frame or book the list stays empty.
xlsFindReplace::xlsFindReplace(xlsFrame* frame, Recorder record) : m_pFrame(frame), m_record(std::move(record)) {
  xlsBook* book = frame != nullptr ? frame->getBook() : nullptr;
  m_pBook = book;
  if (book != nullptr)
    for (int32_t i = 0; i < book->getCount(); ++i) m_Sheets.push_back(book->getSheet(i));
}

// An index outside the list still becomes the current one but with a null sheet, on which move and
// loadCell return false.
void xlsFindReplace::selectSheet(int32_t index) {
  m_nSheet = index;
  m_pSheet = index >= 0 && index < static_cast<int32_t>(m_Sheets.size()) ? m_Sheets[static_cast<size_t>(index)]
                                                                         : nullptr;
}

// Makes the sheet's used area the only range. On the start sheet it reads the start cell, so the
// start members must be set before it is called.
void xlsFindReplace::useWholeArea() {
  m_ranges.clear();
  xlsRange used(0, 0, 0, 0);
  if (m_pSheet != nullptr) {
    xlsRange u;
    m_pSheet->getUsedRange(&u);
    // The area begins at the first cell of the grid, not at the first used one: a used block of
    // rows 5 to 20 and columns 2 to 4 gives rows 0 to 20 and columns 0 to 4. An empty sheet gives
    // one cell.
    if (u.row1 >= 0 && u.col1 >= 0) used = xlsRange(0, 0, u.row2, u.col2);
  }
  // The start sheet's area reaches the start cell, so a walk round it comes
  // back there.
  if (m_nSheet == m_nStartSheet) {
    used.row2 = std::max(used.row2, m_nStartRow);
    used.col2 = std::max(used.col2, m_nStartCol);
  }
  m_ranges.push_back(used);
  m_nRange = 0;
}

// Clears the counters of one run and, on a restart, takes the start cell and the ranges from the
// frame's selection. Without a restart the position and ranges stay, so the walk can go on.
void xlsFindReplace::setup(bool restart) {
  m_nHits = 0;
  m_nReplaced = 0;
  m_bRefused = false;
  // The running count of found cells survives from call to call and starts again only after the
  // walk has come round.
  if (m_bWrapped) {
    m_bWrapped = false;
    m_nFound = 0;
  }
  if (!restart || m_pFrame == nullptr) return;
  const int32_t current = m_pFrame->getCurrentSheetIndex();
  selectSheet(current);
  const xlsSelection* selection = m_pFrame->getSelection();
  m_nRow = selection != nullptr ? selection->getActiveCell().row : 0;
  m_nCol = selection != nullptr ? selection->getActiveCell().col : 0;
  if (m_pSheet != nullptr) {
    // The start moves to the top left of a merged area, since that is the only cell of the area
    // that loads() accepts.
    if (const xlsRange* merged = m_pSheet->getMergedRange(m_nRow, m_nCol)) {
      m_nRow = merged->row1;
      m_nCol = merged->col1;
    }
  }
  m_nRow = std::max(m_nRow, 0);
  m_nCol = std::max(m_nCol, 0);
  // The start is set before the ranges because useWholeArea stretches its area to reach it.
  m_nStartSheet = current;
  m_nStartRow = m_nRow;
  m_nStartCol = m_nCol;
  m_ranges.clear();
  const int32_t count = selection != nullptr ? selection->getRangeCount() : 0;
  if (count > 1) {
    for (int32_t i = 0; i < count; ++i)
      m_ranges.push_back(xlsRangeHeldToGrid(*selection->getRangeAt(i)));
  } else if (count == 1) {
    const xlsRange r = xlsRangeHeldToGrid(*selection->getRangeAt(0));
    const xlsRange* merged = m_pSheet != nullptr ? m_pSheet->getMergedRange(r.row1, r.col1) : nullptr;
    const bool oneCell = r.row1 == r.row2 && r.col1 == r.col2;
    // One selected cell, or one merged area, does not limit the search and leads to the whole
    // sheet; a selected block of several cells does limit it.
    if (!oneCell && (merged == nullptr || !SameRange(*merged, r))) m_ranges.push_back(r);
  }
  if (m_ranges.empty()) {
    useWholeArea();
  }
  m_nRange = 0;
  // The walk begins in the first range that holds the active cell, or in range 0 when none does.
  for (size_t i = 0; i < m_ranges.size(); ++i) {
    if (Contains(m_ranges[i], m_nRow, m_nCol)) {
      m_nRange = static_cast<int32_t>(i);
      break;
    }
  }
  m_nStartRange = m_nRange;
}

// An index outside the list gives the single cell (0, 0) instead of reading past the end.
xlsRange xlsFindReplace::rangeAt(int32_t i) const {
  if (i < 0 || i >= static_cast<int32_t>(m_ranges.size())) return xlsRange(0, 0, 0, 0);
  return xlsRangeHeldToGrid(m_ranges[static_cast<size_t>(i)]);
}

// Folds a position into one number that grows in the forward order of the walk, so two positions
// compare with a single test. Row 2, column 3 gives (3 << 16) + 4 = 196612 by rows, and (4 << 22)
// + 3 = 16777219 by columns.
int64_t xlsFindReplace::keyOf(int32_t row, int32_t col) const {
  // Positions one before a range's first cell or after its last stay
  // ordered: each part is offset by one.
  const int64_t r = static_cast<int64_t>(row) + 1, c = static_cast<int64_t>(col) + 1;
  return byColumns() ? (c << 22) + r : (r << 16) + c;
}

// Tells whether the walk may stop on a cell: it must have a stored record and not be hidden under
// a merged area. Negative positions are refused first, since move can park one before the first
// row or column.
bool xlsFindReplace::loads(int32_t row, int32_t col) {
  if (m_pSheet == nullptr || row < 0 || col < 0 || m_pSheet->getCell(row, col) == nullptr) return false;
  // A cell covered by a merged area shows nothing of its own.
  const xlsRange* merged = m_pSheet->getMergedRange(row, col);
  return merged == nullptr || (merged->row1 == row && merged->col1 == col);
}

// Finds the nearest cell that loads, strictly after the given position, or before it when going
// backward, within the range. The outputs are written only when it returns true.
bool xlsFindReplace::nextInRange(const xlsRange& r, int32_t row, int32_t col, int32_t* outRow, int32_t* outCol) {
  if (m_pSheet == nullptr) return false;
  const int32_t rows = m_pSheet->getCount();
  // Rows past the last stored one are not visited, so a range over a whole column stays cheap; a
  // sheet without rows gives -1 and the loops do not run.
  const int32_t lastRow = std::min(r.row2, rows - 1);
  if (!byColumns()) {
    if (forward()) {
      for (int32_t rr = std::max(row, r.row1); rr <= lastRow; ++rr) {
        const xlsRow* w = m_pSheet->getRow(rr);
        if (w == nullptr) continue;
        const int32_t last = std::min(r.col2, w->getCount() - 1);
        // Only the current row starts behind the position. With columns 1 to 4 and the position at
        // column 4, its row starts at 5 and yields nothing, and the next row starts at 1.
        for (int32_t c = rr == row ? std::max(col + 1, r.col1) : r.col1; c <= last; ++c) {
          if (w->cellAt(c) != nullptr && loads(rr, c)) {
            *outRow = rr, *outCol = c;
            return true;
          }
        }
      }
    } else {
      // If the position lies below the last stored row, that last row is not the current one and
      // is scanned over its full width.
      for (int32_t rr = std::min(row, lastRow); rr >= r.row1; --rr) {
        const xlsRow* w = m_pSheet->getRow(rr);
        if (w == nullptr) continue;
        // The result may be less than the range's first column, even -1; the row is then passed
        // over.
        const int32_t first = std::min({rr == row ? col - 1 : r.col2, r.col2, w->getCount() - 1});
        for (int32_t c = first; c >= r.col1; --c) {
          if (w->cellAt(c) != nullptr && loads(rr, c)) {
            *outRow = rr, *outCol = c;
            return true;
          }
        }
      }
    }
    return false;
  }
  // By columns: down each column of the range.
  if (forward()) {
    for (int32_t c = std::max(col, r.col1); c <= r.col2; ++c) {
      for (int32_t rr = c == col ? std::max(row + 1, r.row1) : r.row1; rr <= lastRow; ++rr) {
        if (loads(rr, c)) {
          *outRow = rr, *outCol = c;
          return true;
        }
      }
    }
  } else {
    for (int32_t c = std::min(col, r.col2); c >= r.col1; --c) {
      for (int32_t rr = std::min(c == col ? row - 1 : lastRow, lastRow); rr >= r.row1; --rr) {
        if (loads(rr, c)) {
          *outRow = rr, *outCol = c;
          return true;
        }
      }
    }
  }
  return false;
}

// One step along the walk. Coming to (or past) the start cell of the start
// sheet ends every walk there: the walk wrapped. Past the last range a walk
// with kStopAtEnd stops (a replace-all goes round its sheet), and a walk on
// any sheet but the start sheet stops too, so every walk ends within one
// round.
bool xlsFindReplace::move() {
  const int32_t n = static_cast<int32_t>(m_ranges.size());
  if (n == 0 || m_pSheet == nullptr) return false;
  const bool fwd = forward();
  const bool onStart = m_nSheet == m_nStartSheet;
  // The bound gives every range a turn and lets the walk come back to its first one, yet ends it
  // when no range holds a cell.
  for (int32_t guard = 0; guard <= n + 1; ++guard) {
    const xlsRange r = rangeAt(m_nRange);
    int32_t nr = 0, nc = 0;
    const bool found = nextInRange(r, m_nRow, m_nCol, &nr, &nc);
    // This comes before the found cell is accepted, because the start cell may have no record, in
    // which case nextInRange would step over it unnoticed.
    if (onStart && m_nRange == m_nStartRange && Contains(r, m_nStartRow, m_nStartCol)) {
      const int64_t s = keyOf(m_nStartRow, m_nStartCol), at = keyOf(m_nRow, m_nCol);
      // Strictly ahead: when the walk stands on the start cell itself this is false, so it can
      // leave it.
      const bool ahead = fwd ? s > at : s < at;
      // Going forward in one row from column 2 with the start at column 5 and the next cell at 7,
      // the start lies between them and the walk has come round.
      const bool notBeyond = !found || (fwd ? s <= keyOf(nr, nc) : s >= keyOf(nr, nc));
      if (ahead && notBeyond) {
        m_nRow = m_nStartRow;
        m_nCol = m_nStartCol;
        m_bWrapped = true;
        // A replace-all ends here whatever the start cell holds; a find reports the start cell if
        // it matches.
        if ((m_nFlags & kReplaceAll) != 0) return false;
        return loadCell() && matchText(0);
      }
    }
    if (found) {
      m_nRow = nr;
      m_nCol = nc;
      return true;
    }
    const bool lastRange = fwd ? m_nRange == n - 1 : m_nRange == 0;
    if (lastRange && (!onStart || ((m_nFlags & kStopAtEnd) != 0 && (m_nFlags & kReplaceAll) == 0))) {
      // The sheet's walk is over; the next one starts from its first range.
      m_nRange = fwd ? 0 : n - 1;
      // The position is parked one step outside the range on the side the walk enters from, since
      // nextInRange looks strictly beyond it. Parking on the first cell would skip that cell.
      const xlsRange first = rangeAt(m_nRange);
      m_nRow = fwd ? first.row1 : first.row2;
      m_nCol = fwd ? first.col1 - 1 : first.col2 + 1;
      if (byColumns()) {
        m_nRow = fwd ? first.row1 - 1 : first.row2 + 1;
        m_nCol = fwd ? first.col1 : first.col2;
      }
      return false;
    }
    // Goes round the list either way: with three ranges, going backward from 0 leads to 2.
    m_nRange = fwd ? (m_nRange + 1) % n : (m_nRange + n - 1) % n;
    const xlsRange next = rangeAt(m_nRange);
    if (byColumns()) {
      m_nRow = fwd ? next.row1 - 1 : next.row2 + 1;
      m_nCol = fwd ? next.col1 : next.col2;
    } else {
      m_nRow = fwd ? next.row1 : next.row2;
      m_nCol = fwd ? next.col1 - 1 : next.col2 + 1;
    }
  }
  return false;
}

// Fills m_cellText with the text as the cell shows it, so a number is searched in its formatted
// form. On a cell that does not load, the buffer is left empty and false is returned.
bool xlsFindReplace::loadCell() {
  m_cellText.clear();
  if (!loads(m_nRow, m_nCol)) return false;
  xlsFormattedText formatted;
  m_pSheet->getFormattedText(m_nRow, m_nCol, &formatted);
  xlsTextBuffer shown;
  formatted.toDisplayText(&shown);
  const KrString s = shown.toString();
  m_cellText.reserve(static_cast<size_t>(s.length()));
  for (int32_t i = 0; i < s.length(); ++i) m_cellText.push_back(s.unicode()[i].unicode());
  return true;
}

// Tests the loaded text from the given unit on, so loadCell must have run for this cell. The match
// position and length change only on success, and plan starts its edit from them.
bool xlsFindReplace::matchText(int32_t from) {
  const bool byFormat = (m_nFlags & kMatchFormat) != 0 && m_bFindFormat;
  // Nothing to look for finds nothing, but for a format: then every cell
  // so formatted, at its start.
  if (m_find.empty()) {
    if (!byFormat || !matchFormat()) return false;
    m_nMatchPos = 0;
    m_nMatchLen = 0;
    return true;
  }
  int32_t length = 0;
  const int32_t at = xlsWildcardFind(m_cellText.data(), static_cast<int32_t>(m_cellText.size()), from, m_find.data(),
                                     static_cast<int32_t>(m_find.size()), (m_nFlags & kMatchCase) == 0,
                                     (m_nFlags & kWholeCell) != 0, &length);
  if (at < 0) return false;
  // The format is read only after the text has matched, which spares building a format record for
  // each cell passed.
  if (byFormat && !matchFormat()) return false;
  m_nMatchPos = at;
  m_nMatchLen = length;
  return true;
}

// Tests the cell it stands on before moving. A caller that must leave the current cell calls move
// first.
bool xlsFindReplace::advanceToMatch() {
  for (;;) {
    if (loadCell() && matchText(0)) {
      ++m_nHits;
      m_nFound += m_nHits;
      return true;
    }
    if (!move()) return false;
  }
}

// Tells whether this search asks for the same as the last one, and remembers it for the next call,
// so asking twice in a row gives true the second time. Flags outside the kept set do not count as
// a difference.
bool xlsFindReplace::continues(const std::vector<uint16_t>& text, uint32_t flags) {
  const uint32_t kept = flags & (kMatchCase | kWholeCell | kBackward | kByColumns | kMatchFormat);
  const bool format = (flags & kMatchFormat) != 0 && m_bFindFormat;
  const bool same = kept == m_lastFlags && text == m_lastText && format == m_bLastFormat &&
                    (!format || m_findFormat == m_lastFormat);
  m_lastText = text;
  m_lastFlags = kept;
  m_bLastFormat = format;
  m_lastFormat = m_findFormat;
  return same;
}

int32_t xlsFindReplace::find(const std::vector<uint16_t>& text, uint32_t flags, bool restart, bool checkCurrent) {
  m_find = text;
  m_nFlags = flags;
  const int32_t current = m_pFrame != nullptr ? m_pFrame->getCurrentSheetIndex() : -1;
  // A walk standing on its start cell (on the sheet on view) came round.
  if (m_bSkipWrapTest) {
    // Works once: a single replace sets it from its restart argument, so that the next find may
    // leave the start cell instead of taking it for the end of the round.
    m_bSkipWrapTest = false;
  } else if (!restart && m_pSheet != nullptr && m_nSheet == current && m_nSheet == m_nStartSheet &&
             m_nRow == m_nStartRow && m_nCol == m_nStartCol) {
    m_bWrapped = true;
    if (loadCell() && matchText(0)) {
      // m_nHits carries the marker kBackAtStart here in place of a count.
      m_nHits = kBackAtStart;
      ++m_nFound;
      return 1;
    }
    return 0;
  }
  bool hit = false;
  if (m_nSheet != current) {
    // Another sheet: its whole used area from its first (last) cell.
    selectSheet(current);
    // selectSheet comes first because useWholeArea measures the sheet now selected.
    useWholeArea();
    const xlsRange r = rangeAt(0);
    if (byColumns()) {
      m_nRow = forward() ? r.row1 - 1 : r.row2 + 1;
      m_nCol = forward() ? r.col1 : r.col2;
    } else {
      m_nRow = forward() ? r.row1 : r.row2;
      m_nCol = forward() ? r.col1 - 1 : r.col2 + 1;
    }
    // The position stands just outside the range, so the first move enters it.
    hit = move() && advanceToMatch();
  } else if (checkCurrent && loads(m_nRow, m_nCol)) {
    // With checkCurrent the cell stood on may itself be the hit; otherwise the walk leaves it
    // first.
    hit = advanceToMatch();
  } else {
    hit = move() && advanceToMatch();
  }
  return hit ? 1 : 0;
}

// Works out the cell's new text without writing it: 1 with the text and the number of
// replacements, 0 when the cell does not match, -1 when the change is refused. The dry walk in
// replace and the real write both use it, so they agree on what will change.
int32_t xlsFindReplace::plan(std::vector<uint16_t>* out, int32_t* count) {
  *count = 0;
  if (!loadCell() || !matchText(0)) return 0;
  // A formula cell shows its result: writing a changed result in its place
  // would lose the formula, so it refuses.
  const xlsCellRecord* cell = m_pSheet->getCell(m_nRow, m_nCol);
  if (cell != nullptr && cell->isFormula()) return -1;
  const bool quoted = !m_cellText.empty() && (m_cellText[0] == '\'' || m_cellText[0] == '=');
  // The refusal needs a replacement longer than the search text, counted as typed, and a shown
  // text that does not begin with an apostrophe or an equals sign.
  if (!quoted && EndsInHugeExponent(m_cellText) && m_find.size() < m_replace.size()) return -1;
  std::vector<uint16_t> t = m_cellText;
  int32_t pos = m_nMatchPos, len = m_nMatchLen;
  const bool whole = (m_nFlags & kWholeCell) != 0;
  while (*count < kMaxPerCell) {
    t.erase(t.begin() + pos, t.begin() + pos + len);
    t.insert(t.begin() + pos, m_replace.begin(), m_replace.end());
    ++*count;
    // The next search starts behind the inserted text, so replacing "a" by "aa" ends. With "aXbX",
    // X and "YY", the first step gives "aYYbX", the search goes on at 3, finds 4, and the result
    // is "aYYbYY" with a count of 2.
    const int32_t after = pos + static_cast<int32_t>(m_replace.size());
    // An empty match is replaced once; a text past the longest a cell takes
    // goes no further.
    if (len == 0 || static_cast<int32_t>(t.size()) > kMaxCellUnits) break;
    int32_t nextLen = 0;
    const int32_t next = xlsWildcardFind(t.data(), static_cast<int32_t>(t.size()), after, m_find.data(),
                                         static_cast<int32_t>(m_find.size()), (m_nFlags & kMatchCase) == 0, whole,
                                         &nextLen);
    if (next < 0) break;
    pos = next;
    len = nextLen;
  }
  // Never cut: a cell that would grow past the limit keeps its text.
  if (static_cast<int32_t>(t.size()) > kMaxCellUnits) return -1;
  *out = std::move(t);
  return 1;
}

// Writes the planned text into the current cell, then the replacement format if one is asked. A
// refusal only sets m_bRefused, so a replace-all can go on with the next cell.
void xlsFindReplace::replaceInCell() {
  std::vector<uint16_t> text;
  int32_t count = 0;
  const int32_t what = plan(&text, &count);
  if (what < 0) m_bRefused = true;
  if (what <= 0) return;
  // A single replace records its row here, before the write; for a replace-all the whole batch has
  // been recorded already.
  if ((m_nFlags & kReplaceAll) == 0 && m_record) m_record(m_nRow, m_nRow, 1024);
  const KrString value(reinterpret_cast<const KrChar*>(text.data()), static_cast<uint32_t>(text.size()));
  const xlsCellRecord* cell = m_pSheet->getCell(m_nRow, m_nCol);
  const bool formatting = (m_nFlags & kReplaceFormat) != 0 && m_bReplaceFormat;
  // A replace by format alone leaves the text as it is (an empty cell
  // stays without a value).
  bool written = formatting && text == m_cellText;
  if (!written) {
    // A text cell "12a" that loses its "a" stays the text "12". Other cells go through the
    // document window, and only its result 1 counts as written.
    if (cell != nullptr && !cell->isFormula() && cell->getType() == xlsValue::kText) {
      // A text stays a text whatever it reads like now.
      m_pSheet->setCellString(m_nRow, m_nCol, value);
      written = true;
    } else if (xlsDocWindow* window = m_pFrame->getDocWindow()) {
      written = window->setCellText(m_nSheet, m_nRow, m_nCol, value) == 1;
    }
  }
  if (!written) {
    m_bRefused = true;
    return;
  }
  // The format follows only after the text step has succeeded, so a refused cell keeps its look as
  // well.
  if (formatting) applyFormatBlock(m_pSheet, m_nRow, m_nCol, m_replaceFormat.data());
  m_nReplaced += count;
  // Keeps the loaded text in step with what the cell now holds.
  m_cellText = std::move(text);
}

// Without kReplaceAll it changes the match stood on and returns 0 if there is none. With it, one
// call handles a batch on the given sheet, and m_nReplaced is not cleared here, so setup has to
// run between batches.
int32_t xlsFindReplace::replace(const std::vector<uint16_t>& findText, const std::vector<uint16_t>& replaceText,
                                uint32_t flags, bool restart, int32_t sheet) {
  m_find = findText;
  m_replace = replaceText;
  // A replace-all goes forward by rows whatever the caller asked.
  if ((flags & kReplaceAll) != 0) flags &= ~(kByColumns | kBackward);
  flags |= kKeep;
  m_nFlags = flags;
  const bool current = m_pSheet != nullptr && loadCell() && matchText(0);
  if ((flags & kReplaceAll) == 0) {
    if (!current) return 0;
    m_bSkipWrapTest = restart;
    replaceInCell();
    m_nFound += m_nHits;
    return 1;
  }
  if (m_nSheet != sheet) selectSheet(sheet);
  if (find(findText, flags, true, current) == 0) return 0;
  // The rows this batch will change: a dry walk over the hits it takes,
  // then back to the first one.
  const int32_t savedRange = m_nRange, savedRow = m_nRow, savedCol = m_nCol, savedHits = m_nHits,
                savedFound = m_nFound;
  // The wrapped flag is saved as well, because the dry walk may come round to the start cell and
  // set it.
  const bool savedWrapped = m_bWrapped;
  int32_t row1 = m_nRow, row2 = m_nRow, planned = 0;
  for (;;) {
    std::vector<uint16_t> scratch;
    int32_t count = 0;
    if (plan(&scratch, &count) > 0) {
      planned += count;
      row1 = std::min(row1, m_nRow);
      row2 = std::max(row2, m_nRow);
    }
    // Cells that plan refuses neither count towards the batch nor widen the rows: planned hits in
    // rows 4 and 9 give 4 to 9.
    if (planned >= kBatch || !(move() && advanceToMatch())) break;
  }
  // The loaded text and match position need no saving, since plan loads and matches the cell again
  // before each write.
  m_nRange = savedRange, m_nRow = savedRow, m_nCol = savedCol, m_nHits = savedHits, m_nFound = savedFound;
  m_bWrapped = savedWrapped;
  // One record covers the batch and is made before the first write; when nothing is planned there
  // is none.
  if (planned > 0 && m_record) m_record(row1, row2, 1033);
  // The engine's time check at calls 3, 6, 12 ..., at most 100 apart.
  int32_t calls = 0, nextCheck = 3, interval = 3;
  // The limit is tested between cells, so the last cell may carry the count past it. When the
  // batch fills, the walk already stands on the next hit, from which another call can go on.
  while (m_nReplaced < kBatch) {
    // The checks fall on calls 3, 6, 12, 24, 48, 96, 192 and 292, then every 100.
    if (++calls == nextCheck) {
      KrContainerTimeCheck();
      nextCheck += interval;
      interval = std::min(interval * 2, 100);
    }
    if (m_nSheet != m_nProgressSheet) {
      m_nProgressSheet = m_nSheet;
      if (m_progress) m_progress(m_nSheet);
    }
    replaceInCell();
    // The walk leaves the cell after one replacement, even if the new text would match again.
    if (!(move() && advanceToMatch())) break;
  }
  // 1 says that a hit was found, not that a cell changed; m_nReplaced and m_bRefused tell how it
  // went.
  return 1;
}
