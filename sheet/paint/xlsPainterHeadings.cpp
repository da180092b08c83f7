// The heading bands of the sheet painter: column letters, row numbers and
// the corner box where the bands meet.
#include <algorithm>
#include <string>

#include "common/geometry/KrRect.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {
KrString RowLabel(const xlsSheet* sheet, int32_t row) {
  const KrString custom = sheet->getRowHeaderText(row);
  if (custom.length() > 0) return custom;
  return KrString::number(row + 1);
}
KrString ColumnLabel(const xlsSheet* sheet, int32_t col) {
  const KrString custom = sheet->getColumnHeaderText(col);
  if (custom.length() > 0) return custom;
  xlsTextBuffer letters;
  xlsSheet::appendColumnLetters(col, &letters);
  return letters.toString();
}
}  // namespace

bool xlsPainter::isIndexSelected(int32_t index, bool isRow) const {
  const xlsSheetWindow* w = m_pSheet != nullptr ? windowOf() : nullptr;
  const xlsSelection* sel = w != nullptr ? w->peekSelection() : nullptr;
  for (int32_t i = 0; sel != nullptr && i < sel->getRangeCount(); ++i) {
    const xlsRange* r = sel->getRangeAt(i);
    if (isRow ? (index >= r->row1 && index <= r->row2) : (index >= r->col1 && index <= r->col2)) return true;
  }
  return false;
}

int32_t xlsPainter::headingBandHeightTwips(const xlsSheet* sheet) {
  // The rows' standard size (320 twips when a sheet is made).
  const int32_t h = sheet != nullptr ? sheet->getColumnHeaderHeight() : 0;
  return h > 0 ? h : 320;
}

int32_t xlsPainter::headingBandWidthTwips(const xlsSheet* sheet, const xlsRange& area) {
  (void)area;
  // The columns' standard size (340 twips when a sheet is made); long row
  // numbers take a smaller font instead of a wider band.
  const int32_t w = sheet != nullptr ? sheet->getRowHeaderWidth() : 0;
  return w > 0 ? w : 340;
}

int32_t xlsPainter::printBandHeightTwips(const xlsSheet* sheet) {
  const int32_t h = sheet != nullptr ? sheet->getDefaultRowHeight() : 0;
  return std::max(255, std::min(h, 600));
}

int32_t xlsPainter::printBandWidthTwips(const xlsSheet* sheet, const xlsRange& area) {
  (void)sheet;
  // Seven pixels a digit of the band's font at 96 dpi, five of padding.
  const int32_t digits = static_cast<int32_t>(std::to_string(std::max(area.row2, 0) + 1).size());
  return (std::max(digits, 2) * 7 + 10) * 15;
}

void xlsPainter::paintHeadings(KrPainter* painter, int32_t bandLeft, int32_t bandTop,
                               int32_t bandRight, int32_t bandBottom) {
  const int32_t point = std::max(1, m_nResX / 96);
  KrFontContext font;
  const xlsFont* base = m_pBook != nullptr ? m_pBook->getDefaultFont() : nullptr;
  applyFont(&font, base);
  // A symbol face has no letters or figures of its own: headings show in
  // Arial instead.
  if (base != nullptr && base->faceName == KrString("Symbol")) {
    static const uint16_t kArial[] = {'A', 'r', 'i', 'a', 'l'};
    font.setFaceName(kArial, 5);
  }
  // The text fits the column band: at most the band's height less a point
  // and two pixels of air. Row numbers alone (no column band) keep the
  // font's own size.
  const int32_t bandH = bandBottom - bandTop;
  const int32_t ownPx =
      static_cast<int32_t>(rclist::twipsToPx(base != nullptr && base->height > 0 ? base->height : 200, m_nResY));
  int32_t fontPx = std::max(1, m_bColHeadings ? std::min(ownPx, std::max(1, bandH - point - 2)) : ownPx);
  font.setFont(fontPx, 0, 0, 0, 0, -1, 0, 0);
  // The row numbers fit their band: the font is lowered in steps of 10
  // twips (while above 10) until the last row's number is no wider than
  // the band less a point.
  const int32_t bandWidth = bandRight - bandLeft;
  if (m_bRowHeadings && bandWidth > 0 && m_rows.count() > 0) {
    int32_t last = 0;
    for (int32_t i = 0; i < m_rows.count(); ++i) last = std::max(last, m_rows.at(i).index);
    const KrString label = RowLabel(m_pSheet, last);
    int32_t twips = static_cast<int32_t>(int64_t{fontPx} * 1440 / std::max(1, m_nResY));
    while (twips > 10 && font.textWidth(&label) > bandWidth - point) {
      twips -= 10;
      fontPx = std::max(1, static_cast<int32_t>(rclist::twipsToPx(twips, m_nResY)));
      font.setFont(fontPx, 0, 0, 0, 0, -1, 0, 0);
    }
  }
  font.setColor(kHeadingTextColour);
  KrFontContext* previous = painter->selectFont(&font);
  auto centred = [&](const KrString& text, int32_t l, int32_t t, int32_t r, int32_t b, bool selected = false) {
    font.setColor(selected ? 0xFFFFFFu : kHeadingTextColour);
    if (text.length() == 0 || r <= l || b <= t) return;
    const int32_t w = font.textWidth(&text);
    // The label's box, within what the caller lets the paint reach.
    const KrRect saved = painter->getClipRect();
    KrRect clip(l, t, r - 1, b - 1);
    if (!saved.isNull()) {
      clip = KrRect(std::max(clip.left, saved.left), std::max(clip.top, saved.top), std::min(clip.right, saved.right),
                    std::min(clip.bottom, saved.bottom));
      if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    }
    painter->setClipRect(&clip);
    // The figures and capitals are centred, not the glyph cell: their ink
    // fills the lower part of the cell, down to a baseline a little below
    // its size, so the cell stands a quarter of the size higher.
    font.drawString(painter, l + (r - l - w) / 2, t + (b - t - fontPx - fontPx / 2) / 2, &text,
                    static_cast<int32_t>(text.length()), nullptr);
    painter->setClipRect(saved.isNull() ? nullptr : &saved);
  };
  if (m_bColHeadings && bandH > 0) {
    if (m_bHeadingFills) painter->fillSolidRect(m_cols.getStartPx(), bandTop, m_cols.getEndPx(), bandBottom, kColumnBandColour);
    int32_t previousIndex = -2;
    bool scrollShown = false;
    for (int32_t i = 0; i < m_cols.count(); ++i) {
      const rcitem& c = m_cols.at(i);
      int32_t l = std::min(c.startPx, c.endPx), r = std::max(c.startPx, c.endPx);
      // A scrolling column partly under the frozen ones shows its visible part.
      const bool scrolling = m_cols.hasFrozen() && i >= m_cols.getFrozenRecords();
      if (scrolling && m_cols.isMirrored()) {
        r = std::min(r, m_cols.getStartPx() + m_cols.getEndPx() - m_cols.getFrozenEndPx());
      } else if (scrolling) {
        l = std::max(l, m_cols.getFrozenEndPx());
      }
      if (r <= l) continue;
      // The frozen columns and the scrolling ones meet without a gap mark.
      if (scrolling && !scrollShown) previousIndex = c.index - 1;
      scrollShown = scrollShown || scrolling;
      const bool selected = m_bHighlightSelection && isIndexSelected(c.index, false);
      if (selected) {
        // Light to deeper blue down the heading.
        const int32_t span = std::max(1, bandBottom - bandTop - 1);
        for (int32_t y = bandTop; y < bandBottom; ++y) {
          const int32_t k = y - bandTop;
          auto mix = [&](int32_t shift) {
            const int32_t a = (kSelectedColumnTop >> shift) & 0xFF, b = (kSelectedColumnBottom >> shift) & 0xFF;
            return static_cast<uint32_t>(a + (b - a) * k / span) << shift;
          };
          painter->fillSolidRect(l, y, r, y + 1, mix(0) | mix(8) | mix(16));
        }
      }
      centred(ColumnLabel(m_pSheet, c.index), l, bandTop, r, bandBottom - point, selected);
      const uint32_t edge = selected ? kSelectedEdgeColour : kHeadingLineColour;
      painter->fillSolidRect(r - point, bandTop, r, bandBottom, edge);
      if (selected) {
        painter->fillSolidRect(l, bandTop, l + point, bandBottom, edge);
        painter->fillSolidRect(l, bandBottom - point, r, bandBottom, edge);
      }
      // A hidden column before this one: a doubled separator.
      if (previousIndex >= -1 && c.index != previousIndex + 1)
        painter->fillSolidRect(l, bandTop, l + point + 1, bandBottom, edge);
      previousIndex = c.index;
    }
    painter->fillSolidRect(m_cols.getStartPx(), bandBottom - point, m_cols.getEndPx(), bandBottom,
                           kHeadingLineColour);
  }
  const int32_t bandW = bandRight - bandLeft;
  if (m_bRowHeadings && bandW > 0) {
    if (m_bHeadingFills) painter->fillSolidRect(bandLeft, m_rows.getStartPx(), bandRight, m_rows.getEndPx(), kRowBandColour);
    int32_t previousIndex = -2;
    bool scrollShown = false;
    for (int32_t i = 0; i < m_rows.count(); ++i) {
      rcitem r = m_rows.at(i);
      // A scrolling row partly under the frozen ones shows its visible part.
      if (m_rows.hasFrozen() && i >= m_rows.getFrozenRecords()) {
        r.startPx = std::max(r.startPx, m_rows.getFrozenEndPx());
        if (r.endPx <= r.startPx) continue;
        if (!scrollShown) previousIndex = r.index - 1;
        scrollShown = true;
      }
      const bool selected = m_bHighlightSelection && isIndexSelected(r.index, true);
      if (selected) painter->fillSolidRect(bandLeft, r.startPx, bandRight, r.endPx, kSelectedRowColour);
      centred(RowLabel(m_pSheet, r.index), bandLeft, r.startPx, bandRight - point, r.endPx, selected);
      const uint32_t edge = selected ? kSelectedEdgeColour : kHeadingLineColour;
      painter->fillSolidRect(bandLeft, r.endPx - point, bandRight, r.endPx, edge);
      if (selected) {
        painter->fillSolidRect(bandLeft, r.startPx, bandRight, r.startPx + point, edge);
        painter->fillSolidRect(bandRight - point, r.startPx, bandRight, r.endPx, edge);
      }
      if (previousIndex >= -1 && r.index != previousIndex + 1)
        painter->fillSolidRect(bandLeft, r.startPx, bandRight, r.startPx + point + 1, edge);
      previousIndex = r.index;
    }
    painter->fillSolidRect(bandRight - point, m_rows.getStartPx(), bandRight, m_rows.getEndPx(),
                           kHeadingLineColour);
  }
  if (m_bRowHeadings && m_bColHeadings && bandW > 0 && bandH > 0) {
    if (m_bHeadingFills) painter->fillSolidRect(bandLeft, bandTop, bandRight, bandBottom, kCornerColour);
    if (m_pSheet->cornerText.length() > 0) centred(m_pSheet->cornerText, bandLeft, bandTop, bandRight, bandBottom);
    painter->fillSolidRect(bandLeft, bandBottom - point, bandRight, bandBottom, kHeadingLineColour);
    painter->fillSolidRect(bandRight - point, bandTop, bandRight, bandBottom, kHeadingLineColour);
  }
  painter->selectFont(previous);
}
