#include "sheet/paint/xlsPainter.h"

#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/book/xlsAutoFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrCodePage.h"
#include "common/text/KrKscText.h"
#include "common/text/KrString.h"
#include "common/text/KrSurrogates.h"
#include "font/KrArabicShaping.h"
#include "font/KrBidi.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "storage/KrContainerTimeCheck.h"
#include "sheet/paint/xlsBorderDrawing.h"
#include "sheet/paint/xlsCellAlign.h"
#include "sheet/paint/xlsExactAdvances.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/paint/xlsTextReach.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The screen a paint covers: the target's rectangle, cut by the clip.
KrRect screenRect(KrPainter* painter, const KrRect* clip) {
  KrRect r(0, 0, 0, 0);
  if (painter->m_pTarget != nullptr) {
    int32_t w = 0, h = 0;
    painter->m_pTarget->size(&w, &h);
    r = KrRect(0, 0, w, h);
  }
  if (clip != nullptr) {
    r = r.isNull() ? *clip
                   : KrRect(std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
                            std::min(r.bottom, clip->bottom));
  }
  return r;
}

// Puts a string slot back to what it held when the scope ends.
struct TextSlotRestore {
  KrString** slot;
  KrString* kept;
  ~TextSlotRestore() { *slot = kept; }
};

// A screen's text smaller than this many pixels is placed by the widths
// of its font 16 times as large (xlsPainter::FineText).
constexpr int32_t kFineTextPx = 12;
constexpr int32_t kFineScale = 16;

// Lines of a cell are capped: a cell holds at most 32,767 characters.
constexpr int32_t kMaxCellLines = 512;
// The text margin inside a cell at 100 % (pixels at 96 dpi).
constexpr int32_t kTextMarginPx = 2;

uint32_t Blend(uint32_t a, uint32_t b, int32_t weightA256) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF);
    const int32_t cb = static_cast<int32_t>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>((ca * weightA256 + cb * (256 - weightA256)) / 256) << shift;
  }
  return out;
}


bool IsLineEnd(uint16_t c) { return c == '\n' || c == '\r'; }

// A character of a cell's own text, or the form without the descender a
// Thai consonant takes over a lower vowel.
bool SameOrThaiForm(uint16_t own, uint16_t drawn) {
  return own == drawn || (own == 0x0E0D && drawn == 0xF70F) || (own == 0x0E10 && drawn == 0xF700);
}

// The first index of records lo..hi (every record when lo < 0) within a..b;
// -1 when none.
int32_t firstLaidIn(const rclist& list, int32_t lo, int32_t hi, int32_t a, int32_t b) {
  if (lo < 0) lo = 0, hi = list.count() - 1;
  for (int32_t i = lo; i <= hi; ++i) {
    const int32_t index = list.at(i).index;
    if (index > b) break;
    if (index >= a) return index;
  }
  return -1;
}

// Unit i is the second of a surrogate pair: drawn and measured with the first.
bool SecondOfPair(const uint16_t* u, int32_t i) {
  return i > 0 && KrIsLowSurrogate(u[i]) && KrIsHighSurrogate(u[i - 1]);
}

// The units of the character starting at unit i of n: 2 for a surrogate pair.
int32_t CharUnits(const uint16_t* u, int32_t i, int32_t n) {
  return i + 1 < n && KrIsHighSurrogate(u[i]) && KrIsLowSurrogate(u[i + 1]) ? 2 : 1;
}

}  // namespace

// The runs of a cell's rich text: where each starts and its font (the text
// before the first run in the cell's), with a font context selected for
// each, at the size its lines are measured at.
struct xlsPainter::RichSegments {
  std::vector<int32_t> start;
  std::vector<const xlsFont*> font;
  std::vector<std::unique_ptr<KrFontContext>> context;
  // On a printed page each run's exact advances (see xlsExactAdvances).
  std::vector<std::unique_ptr<xlsExactAdvances>> exact;
  int32_t length = 0;
  // The width of units [from, from + count) of run k at its line size.
  int32_t runWidth(size_t k, const uint16_t* units, int32_t from, int32_t count) const {
    return k < exact.size() ? exact[k]->width(units, from, count) : context[k]->rangeWidth(units, from, count);
  }
  // The text measured changed.
  void resetExact() {
    for (auto& e : exact) e->reset();
  }
  // The width of units [from, from + count) of the text, each run in its
  // font (a raised or lowered one at half its advance).
  int32_t width(const uint16_t* units, int32_t from, int32_t count) const {
    int32_t w = 0;
    const int32_t to = std::min(length, from + count);
    for (size_t k = 0; k < start.size(); ++k) {
      const int32_t a = std::max(from, start[k]);
      const int32_t b = std::min(to, k + 1 < start.size() ? start[k + 1] : length);
      if (b <= a) continue;
      const int32_t part = runWidth(k, units, a, b - a);
      w += font[k] != nullptr && font[k]->script != 0 ? part / 2 : part;
    }
    return w;
  }
  // The tallest font (pixels) of the runs in units [from, from + count).
  int32_t tallest(int32_t from, int32_t count) const {
    int32_t px = 0;
    const int32_t to = std::min(length, from + std::max(count, 1));
    for (size_t k = 0; k < start.size(); ++k) {
      const int32_t end = k + 1 < start.size() ? start[k + 1] : length;
      if (std::max(from, start[k]) < std::min(to, end)) px = std::max(px, context[k]->height());
    }
    return px;
  }
};

int32_t xlsPainter::FineText::span(const uint16_t* u, int32_t n, int32_t start, int32_t count) {
  if (large == nullptr || u == nullptr || count <= 0 || start < 0 || start + count > n) return 0;
  if (u != units || n != length) {
    units = u;
    length = n;
    prefix.assign(static_cast<size_t>(n) + 1, 0);
    for (int32_t i = 0; i < n; ++i) prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] + large->charWidth(u[i]);
  }
  // Each end rounded from the sum since the text's start: the glyphs
  // between keep their places whichever part is measured.
  auto at = [this](int32_t i) { return (prefix[static_cast<size_t>(i)] + kFineScale / 2) / kFineScale; };
  return static_cast<int32_t>(at(start + count) - at(start));
}

int32_t xlsPainter::FineText::width(const KrString& text) {
  if (large == nullptr) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(text.length()); ++i) sum += large->charWidth(text.unicode()[i].unicode());
  return static_cast<int32_t>((sum + kFineScale / 2) / kFineScale);
}

const xlsSheetWindow* xlsPainter::windowOf() const {
  if (m_pWindow != nullptr) return m_pWindow;
  return m_pSheet != nullptr ? m_pSheet->peekWindow() : nullptr;
}

void xlsPainter::attach(xlsBook* book, xlsSheet* sheet) {
  if (book != m_pBook || sheet != m_pSheet) {
    // The old sheet's objects may be gone: their items go untold.
    dropItems();
    m_bItemsBuilt = false;
    m_bZoomChanged = false;
    m_pItemsList = nullptr;
    m_nUsedLastRow = m_nUsedLastCol = -1;
  }
  // Bound again: the objects are placed afresh on the next paint.
  m_bObjectsDirty = true;
  m_pBook = book;
  m_pSheet = sheet;
  m_pWindow = nullptr;
  m_condEvaluator.reset();
  m_layouts.clear();
  m_nCachedGlyphs = 0;
  syncMetrics();
}

void xlsPainter::setDevice(int32_t dpiX, int32_t dpiY, int32_t zoom) {
  const int32_t newZoom = zoom > 0 ? zoom : 10000;
  // Items made at another zoom wait for the next object pass.
  if (m_bItemsBuilt && newZoom != m_nZoom) m_bZoomChanged = true;
  m_nDpiX = dpiX > 0 ? dpiX : 96;
  m_nDpiY = dpiY > 0 ? dpiY : 96;
  m_nZoom = newZoom;
  m_nResX = static_cast<int32_t>((static_cast<int64_t>(m_nDpiX) * m_nZoom + 5000) / 10000);
  m_nResY = static_cast<int32_t>((static_cast<int64_t>(m_nDpiY) * m_nZoom + 5000) / 10000);
  if (m_nResX < 1) m_nResX = 1;
  if (m_nResY < 1) m_nResY = 1;
  m_layouts.clear();
  m_nCachedGlyphs = 0;
  updateLineWidths();
  syncMetrics();
}

const std::vector<int32_t>* xlsPainter::cachedGlyphPositions(int32_t row, int32_t col, int32_t line) const {
  const auto hit = m_layouts.find((static_cast<int64_t>(row) << 16) | col);
  if (hit == m_layouts.end() || line < 0 || line >= static_cast<int32_t>(hit->second.glyphX.size())) return nullptr;
  return &hit->second.glyphX[static_cast<size_t>(line)];
}

namespace {

// A cell a print page shows: a value, or a format drawing a fill or a border.
bool ShowsOnPaper(xlsBook* book, xlsSheet* sheet, const xlsCellRecord* cell, int32_t r, int32_t c) {
  if (!cell->isEmpty()) return true;
  const xlsCellFormat* f = sheet->getFormatOf(cell, r, c, 0);
  if (f == nullptr) return false;
  const xlsCellBorder* border = book->getBorderAt(f->borderIndex);
  const xlsCellFill* fill = book->getFillAt(f->fillIndex);
  return (border != nullptr && border->hasBorder()) || (fill != nullptr && fill->pattern > 0);
}

// Whether each column is visible, looked up once a pass.
class ShownColumns {
 public:
  explicit ShownColumns(xlsSheet* sheet) : sheet_(sheet) {}
  bool operator()(int32_t c) {
    if (static_cast<size_t>(c) >= shown_.size()) shown_.resize(static_cast<size_t>(c) + 1, -1);
    int8_t& v = shown_[static_cast<size_t>(c)];
    if (v < 0) v = sheet_->isColumnHidden(c) ? 0 : 1;
    return v == 1;
  }

 private:
  xlsSheet* sheet_;
  std::vector<int8_t> shown_;
};

}  // namespace

int32_t xlsPainter::lastContentRow(xlsSheet* sheet, int32_t from) {
  xlsBook* book = sheet != nullptr ? sheet->getBook() : nullptr;
  if (book == nullptr) return -1;
  ShownColumns shown(sheet);
  for (int32_t r = std::min(from, sheet->getCount() - 1); r >= 0; --r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr || row->getCount() <= 0 || sheet->isRowHidden(r)) continue;
    for (int32_t c = row->getCount() - 1; c >= 0; --c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell != nullptr && shown(c) && ShowsOnPaper(book, sheet, cell, r, c)) return r;
    }
  }
  return -1;
}

int32_t xlsPainter::lastContentColumn(xlsSheet* sheet, int32_t lastRow, int32_t lastCol) {
  xlsBook* book = sheet != nullptr ? sheet->getBook() : nullptr;
  if (book == nullptr) return -1;
  ShownColumns shown(sheet);
  int32_t best = -1;
  // Each row is looked at only right of the best column so far.
  for (int32_t r = 0; r <= std::min(lastRow, sheet->getCount() - 1); ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr || sheet->isRowHidden(r)) continue;
    for (int32_t c = std::min(row->getCount() - 1, lastCol); c > best; --c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell != nullptr && shown(c) && ShowsOnPaper(book, sheet, cell, r, c)) {
        best = c;
        break;
      }
    }
  }
  return best;
}

xlsRange xlsPainter::pageArea(xlsSheet* sheet, int32_t maxRows, int32_t maxCols, bool exactReach) {
  xlsRange used;
  if (sheet != nullptr) sheet->getUsedRange(&used);
  int32_t lastRow = used.row2, lastCol = used.col2;
  if (exactReach && sheet != nullptr && lastRow >= 0) {
    lastRow = lastContentRow(sheet, lastRow);
    lastCol = lastRow < 0 ? -1 : lastContentColumn(sheet, lastRow, lastCol);
  }
  if (sheet != nullptr) {
    for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
      const xlsRange* m = sheet->getMergedRangeAt(i);
      if (m == nullptr) continue;
      lastRow = std::max(lastRow, m->row2);
      lastCol = std::max(lastCol, m->col2);
    }
    // The drawing objects and the commented cells are on the page too (on
    // paper only the objects that print).
    if (const xlsSheetObjList* objects = sheet->peekObjects()) {
      for (int32_t i = 0; i < objects->count(); ++i) {
        const xlsSheetObj* o = objects->at(i);
        if (o == nullptr || o->visible == 0 || (exactReach && o->printsWithSheet == 0)) continue;
        lastRow = std::max(lastRow, o->anchor.row2);
        lastCol = std::max(lastCol, o->anchor.col2);
      }
    }
    if (const xlsCommentList* comments = sheet->peekComments()) {
      for (int32_t i = 0; i < comments->count(); ++i) {
        lastRow = std::max(lastRow, comments->at(i)->row);
        lastCol = std::max(lastCol, comments->at(i)->col);
      }
    }
  }
  if (lastRow < 0 || lastCol < 0) return xlsRange(0, 0, 29, 9);
  lastRow = std::min(lastRow, maxRows - 1);
  lastCol = std::min(lastCol, maxCols - 1);
  // A text that spills to the right past the last used column takes the
  // empty columns it needs onto the page: each row's last text.
  xlsTextReach reach(sheet);
  const int32_t usedLast = lastCol;
  for (int32_t r = 0; r <= lastRow && sheet != nullptr; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    int32_t c0 = std::min(row->getCount(), maxCols) - 1;
    while (c0 >= 0 && (row->cellAt(c0) == nullptr || row->cellAt(c0)->isEmpty())) --c0;
    if (c0 < 0) continue;
    // Texts that cannot reach past the used columns even at a whole em a
    // character are not measured; the others take at least half an em a
    // character, as the screen has always given them.
    int64_t need = reach.reach(row->cellAt(c0), r, c0, usedLast, !exactReach) - std::max(sheet->getColumnWidth(c0), 0);
    int32_t c = c0;
    while (need > 0 && c + 1 < maxCols && c - c0 < 64) {
      ++c;
      need -= std::max(sheet->getColumnWidth(c), 0);
    }
    if (c > usedLast) lastCol = std::max(lastCol, c);
  }
  return xlsRange(0, 0, lastRow, lastCol);
}

namespace {

// The ascent and descent of the font's face at its line size, in pixels at
// 96 dpi (0 without a face to measure).
void faceMetrics(const xlsFont* font, int32_t lineTwips, int32_t* ascent, int32_t* descent) {
  KrFontContext measurer;
  const int32_t fontPx = std::max(1, static_cast<int32_t>(rclist::twipsToPx(lineTwips, 96)));
  if (font != nullptr && font->faceName.length() > 0)
    measurer.setFaceName(reinterpret_cast<const uint16_t*>(font->faceName.unicode()),
                         static_cast<int32_t>(font->faceName.length()));
  measurer.setFont(fontPx, font != nullptr && font->bold ? 1 : 0, 0, 0, font != nullptr && font->italic ? 1 : 0, -1,
                   0, 0);
  *ascent = measurer.ascent();
  *descent = measurer.descent();
}

}  // namespace

// The height a line of unwrapped text in the font asks of its row: the
// face's ascent and twice its descent at 96 dpi, and a tenth more, twips.
int32_t xlsPainter::autoRowTwipsOf(const xlsFont* font) {
  int32_t ascent = 0, descent = 0;
  faceMetrics(font, lineTwipsOf(font), &ascent, &descent);
  // No face to measure: the size's own line.
  if (ascent <= 0) return lineTwipsOf(font) * 136 / 100;
  const int64_t px = static_cast<int64_t>(ascent) + 2 * static_cast<int64_t>(std::max(descent, 0));
  return static_cast<int32_t>(std::min<int64_t>((px * 15 * 110 + 50) / 100, 28800));
}

int32_t xlsPainter::fontExtentTwipsOf(const xlsFont* font) {
  int32_t ascent = 0, descent = 0;
  faceMetrics(font, lineTwipsOf(font), &ascent, &descent);
  if (ascent <= 0) return lineTwipsOf(font);
  const int64_t px = static_cast<int64_t>(ascent) + std::max(descent, 0);
  return static_cast<int32_t>(std::min<int64_t>(px * 15, 28800));
}

void xlsPainter::growRowsToFonts(xlsBook* book, xlsSheet* sheet, const xlsRange& area) {
  fitRows(book, sheet, area, false);
}

void xlsPainter::fitRowsToContents(xlsBook* book, xlsSheet* sheet, const xlsRange& area) {
  fitRows(book, sheet, area, true);
}

bool xlsPainter::applyPendingRowHeights(xlsBook* book, xlsSheet* sheet) {
  int32_t first = 0, last = 0;
  if (book == nullptr || sheet == nullptr || sheet->getRowInfoList() == nullptr ||
      !sheet->takePendingRowHeights(&first, &last))
    return false;
  fitRows(book, sheet, xlsRange(first, 0, last, xlsLastColumn()), true, true);
  return true;
}

void xlsPainter::fitRows(xlsBook* book, xlsSheet* sheet, const xlsRange& area, bool fit, bool autoOnly) {
  if (book == nullptr || sheet == nullptr) return;
  // Each font's line is measured once a pass.
  std::unordered_map<const xlsFont*, int32_t> lines;
  auto lineOf = [&lines](const xlsFont* font) {
    const auto hit = lines.find(font);
    if (hit != lines.end()) return hit->second;
    return lines[font] = autoRowTwipsOf(font);
  };
  // Each wrapping font is set up once a pass: its own advances in twips, as
  // a printed page breaks the text (whole-pixel advances at 96 dpi are
  // narrower, and a page then broke the text into more lines than the row
  // held), and its line as tall as the painter draws it at 96 dpi.
  struct WrapFont {
    KrFontContext exact;
    int32_t linePx = 1, pitchPx = 1;
  };
  // Map nodes stay where they are, so a font's entry is handed out by reference.
  std::unordered_map<const xlsFont*, WrapFont> wrapFonts;
  auto wrapFontOf = [&wrapFonts](const xlsFont* font) -> WrapFont& {
    const auto [it, fresh] = wrapFonts.try_emplace(font);
    WrapFont& slot = it->second;
    if (!fresh) return slot;
    KrFontContext measurer;
    const int32_t fontPx = std::max(1, static_cast<int32_t>(rclist::twipsToPx(lineTwipsOf(font), 96)));
    if (font->faceName.length() > 0) {
      const auto* face = reinterpret_cast<const uint16_t*>(font->faceName.unicode());
      const auto length = static_cast<int32_t>(font->faceName.length());
      measurer.setFaceName(face, length);
      slot.exact.setFaceName(face, length);
    }
    measurer.setFont(fontPx, font->bold ? 1 : 0, 0, 0, font->italic ? 1 : 0, -1, 0, 0);
    slot.linePx = lineHeightOf(std::max(1, measurer.height()));
    slot.pitchPx = linePitchOf(std::max(1, measurer.height()));
    slot.exact.setDeviceScale(2, 10000, 96, 96);
    slot.exact.setFont(std::max(1, std::min(lineTwipsOf(font), 8000)), font->bold ? 1 : 0, 0, 0,
                       font->italic ? 1 : 0, -1, 0, 0);
    return slot;
  };
  const auto fontOfFormat = [book](int32_t index) -> const xlsFont* {
    const xlsCellFormat* format = index >= 0 && index < book->getCellFormatCount() ? book->getCellFormatAt(index) : nullptr;
    return format != nullptr ? book->getFontOf(format) : nullptr;
  };
  // The floor of every row: the tallest face among the column formats of
  // the area (a column formatted in a large font keeps its rows open for it).
  int32_t floorTwips = 0;
  if (const xlsRowColInfoList* columns = sheet->getColumnInfoList()) {
    for (int32_t c = std::max(area.col1, 0); c <= area.col2;) {
      const xlsRowColInfo* run = columns->lookup(c);
      if (run == nullptr) break;
      if (const xlsFont* font = fontOfFormat(run->formatIndex)) floorTwips = std::max(floorTwips, fontExtentTwipsOf(font));
      if (run->last < c || run->last >= area.col2) break;
      c = run->last + 1;
    }
  }
  // Consecutive rows growing to one height are written as one range.
  int32_t groupFirst = -1, groupLast = -1, groupHeight = 0;
  auto flush = [&]() {
    if (groupFirst >= 0) sheet->getRowInfoList()->setSize(groupFirst, groupLast, groupHeight, 1);
    groupFirst = -1;
  };
  for (int32_t r = std::max(area.row1, 0); r <= area.row2 && r < sheet->getCount(); ++r) {
    // A long block hands the engine over between rows when the slice is
    // spent; a cancellation unwinds from here and keeps the rows written.
    KrContainerTimeCheck();
    // Rows without cells keep their height: their records are not read.
    xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    const xlsRowColInfo* info = sheet->getRowInfo(r);
    if (info == nullptr || info->hidden || info->size <= 0 || ((!fit || autoOnly) && info->defaultSizeFlag == 0))
      continue;
    // The row's own format is the first candidate.
    const xlsFont* rowFont = fontOfFormat(info->formatIndex);
    int32_t needed = rowFont != nullptr ? lineOf(rowFont) : 0;
    for (int32_t c = std::max(0, area.col1); c <= area.col2 && c < row->getCount(); ++c) {
      const xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr) continue;
      const xlsCellFormat* format = sheet->getFormatOf(cell, r, c, 0);
      if (format == nullptr) continue;
      const xlsFont* font = book->getFontOf(format);
      if (font == nullptr) continue;
      // Every cell asks at least for a line of its font, turned, wrapped
      // or merged ones too, and a blank one kept for its format as well:
      // text typed into it will take that font.
      needed = std::max(needed, lineOf(font));
      if (cell->isEmpty()) continue;
      const bool wraps = format->wrap != 0 || format->hAlign == kAlignJustify;
      if (!wraps || format->alignWord1 % 360 != 0) continue;
      // Wrapped text: its lines at the column's width (less the margins),
      // each as tall as the painter draws it.
      if (!cell->isString() || sheet->getMergedRange(r, c) != nullptr) continue;
      const int32_t widthTwips = std::max(sheet->getColumnWidth(c), 0) - 2 * kTextMarginPx * 15;
      if (widthTwips <= 0) continue;
      const KrString text = sheet->getPlainTextString(r, c);
      const uint16_t* units = reinterpret_cast<const uint16_t*>(text.unicode());
      const int32_t n = static_cast<int32_t>(text.length());
      if (n == 0) continue;
      WrapFont& wrap = wrapFontOf(font);
      std::vector<std::pair<int32_t, int32_t>> broken;
      BreakRoom all{};
      all.halfAdvance = font->script != 0;
      BreakLines(
          units, n, widthTwips, kMaxCellLines,
          [&](int32_t start, int32_t count) {
            const KrString part(text.unicode() + start, static_cast<uint32_t>(count));
            return wrap.exact.textWidth(&part);
          },
          &broken, all);
      // One line is as tall as unwrapped text.
      if (broken.size() <= 1) continue;
      const int64_t px = static_cast<int64_t>(wrap.pitchPx) * static_cast<int64_t>(broken.size() - 1) +
                         wrap.linePx + 2 * kTextMarginPx;
      needed = std::max<int32_t>(needed, static_cast<int32_t>(std::min<int64_t>(px * 15, 28800)));
    }
    // The run list directly: the sheet's own setter marks every cell for measuring.
    if (fit) needed = std::max(needed, static_cast<int32_t>(sheet->getDefaultRowHeight()));
    needed = std::max(std::min(needed, 28800), floorTwips);
    if (fit ? needed == info->size && info->defaultSizeFlag != 0 : needed <= info->size) continue;
    if (groupFirst >= 0 && r == groupLast + 1 && needed == groupHeight) {
      groupLast = r;
    } else {
      flush();
      groupFirst = groupLast = r;
      groupHeight = needed;
    }
  }
  flush();
}

int64_t xlsPainter::areaWidthTwips(const xlsSheet* sheet, const xlsRange& area) {
  int64_t sum = 0;
  if (sheet == nullptr) return 0;
  for (int32_t c = area.col1; c <= area.col2; ++c) sum += std::max(sheet->getColumnWidth(c), 0);
  return sum;
}

int64_t xlsPainter::areaHeightTwips(const xlsSheet* sheet, const xlsRange& area) {
  int64_t sum = 0;
  if (sheet == nullptr) return 0;
  for (int32_t r = area.row1; r <= area.row2; ++r) sum += std::max(sheet->getRowHeight(r), 0);
  return sum;
}

uint32_t xlsPainter::colourOf(uint32_t reference) const {
  if ((reference & kXlsDirectColourMask) != 0) return reference & 0xFFFFFF;
  xlsPalette* palette = m_pBook == nullptr ? nullptr : m_pBook->getPalette();
  return palette == nullptr ? 0 : palette->getColorRef(reference) & 0xFFFFFF;
}

const xlsCellFormat* xlsPainter::formatAt(int32_t row, int32_t col) {
  const xlsCellRecord* cell = m_pSheet->getCell(row, col);
  return m_pSheet->getFormatOf(cell, row, col, 0);
}

bool xlsPainter::isBlank(int32_t row, int32_t col) {
  const xlsCellRecord* cell = m_pSheet->getCell(row, col);
  if (cell != nullptr && !cell->isEmpty()) return false;
  return m_pSheet->getMergedRange(row, col) == nullptr;
}

// The rectangle of a cell, or of the merged range it starts; false for a
// cell hidden inside a merged range or outside the laid-out area.
bool xlsPainter::cellRect(int32_t row, int32_t col, CellBox* box, const xlsRange** merged) {
  const xlsRange* m = m_pSheet->getMergedRange(row, col);
  if (merged != nullptr) *merged = m;
  int32_t r1 = row, r2 = row, c1 = col, c2 = col;
  if (m != nullptr) {
    // A merged range paints once, from its first cell inside the area.
    if (m_bPanes) {
      // With frozen panes, from its first cell laid out in the pane.
      if (row != firstLaidIn(m_rows, m_pane.row0, m_pane.row1, m->row1, m->row2) ||
          col != firstLaidIn(m_cols, m_pane.col0, m_pane.col1, m->col1, m->col2)) {
        return false;
      }
    } else {
      const int32_t firstRow = std::max(m->row1, m_area.row1),
                    firstCol = std::max(m->col1, m_area.col1);
      if (row != firstRow || col != firstCol) return false;
    }
    r1 = m->row1, r2 = m->row2, c1 = m->col1, c2 = m->col2;
  }
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!m_cols.getSpan(c1, c2, &x0, &x1) || !m_rows.getSpan(r1, r2, &y0, &y1)) return false;
  // On a printed page a merged area that a page edge cuts keeps its whole
  // box, from the walk of the rows and columns before and after the page
  // (cut by the page's clip), so that its text stands where it stands in
  // the whole area: on the page that holds that place.
  if (m != nullptr && m_bPrintedPage && m_cols.count() > 0 && m_rows.count() > 0) {
    int32_t span[2];
    if (!m_cols.isMirrored() && (!m_bPanes || c1 >= m_cols.getFirstScrollIndex())) {
      m_cols.getSpan(c1, c2, span, true, false);
      x0 = std::min(span[0], span[1]), x1 = std::max(span[0], span[1]);
    }
    if (!m_bPanes || r1 >= m_rows.getFirstScrollIndex()) {
      m_rows.getSpan(r1, r2, span, true, false);
      y0 = span[0], y1 = span[1];
    }
  }
  if (m != nullptr && m_bScreen) {
    // A screen lays what it shows: an area reaching past it keeps its
    // whole box from the walk of the sheet (in a pane, an area wholly in
    // its scrolling part).
    int32_t span[2];
    if (!m_bPanes || (m_pane.scrollingCols && c1 >= m_cols.getFirstScrollIndex())) {
      m_cols.getSpan(c1, c2, span, true, false);
      x0 = std::min(span[0], span[1]), x1 = std::max(span[0], span[1]);
    }
    if (!m_bPanes || (m_pane.scrollingRows && r1 >= m_rows.getFirstScrollIndex())) {
      m_rows.getSpan(r1, r2, span, true, false);
      y0 = span[0], y1 = span[1];
    }
  }
  *box = CellBox{x0, y0, x1, y1};
  return true;
}

void xlsPainter::fillCell(KrPainter* painter, const CellBox& box, const xlsCellFormat* format) {
  if (format == nullptr || m_pBook == nullptr) return;
  const xlsCellFill* fill = m_pBook->getFillAt(format->fillIndex);
  if (fill == nullptr || fill->pattern <= 0) return;
  const uint32_t fore = colourOf(static_cast<uint32_t>(fill->foreColour));
  const uint32_t back = colourOf(static_cast<uint32_t>(fill->backColour));
  const int32_t p = fill->pattern;
  if (p == 1 || (p >= 55 && p <= 60)) {
    // Kinds past the hatch table draw solid in the foreground colour.
    painter->fillSolidRect(box.left, box.top, box.right, box.bottom, fore);
  } else if (p >= 2 && p <= 54) {
    // Hatches through the drawing context's plain fill: its simple brush
    // gives the 8 x 8 pattern of the kind, drawn in the hatch colour (the
    // fill's second colour) on the first.
    xlsGraphics gfx(m_pBook, painter, m_nDpiX, m_nZoom);
    gfx.fillFormat()->set(p, static_cast<int32_t>(0x2000000u | (fore & 0xFFFFFFu)),
                          static_cast<int32_t>(0x2000000u | (back & 0xFFFFFFu)), 0);
    gfx.lineFormat()->set(255, 0, 0, 0);  // no frame
    gfx.fillRectFormat(box.left, box.top, box.right - box.left, box.bottom - box.top);
  } else if (p >= 62 && p <= 74) {
    // Gradients: from the first stop to the last, across (62), down (63) or
    // diagonally and from the centre as a diagonal blend.
    const bool across = p != 63;
    const int32_t span = across ? box.right - box.left : box.bottom - box.top;
    if (span <= 0) return;
    for (int32_t i = 0; i < span; ++i) {
      const uint32_t c = Blend(back, fore, span > 1 ? i * 256 / (span - 1) : 0);
      if (across) {
        painter->fillSolidRect(box.left + i, box.top, box.left + i + 1, box.bottom, c);
      } else {
        painter->fillSolidRect(box.left, box.top + i, box.right, box.top + i + 1, c);
      }
    }
  }
}

void xlsPainter::forEachCellBox(
    const std::function<void(int32_t, int32_t, int32_t, const CellBox&, const xlsRange*)>& visit) {
  int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  RecordRange(m_rows, m_pane.row0, m_pane.row1, &r0, &r1);
  RecordRange(m_cols, m_pane.col0, m_pane.col1, &c0, &c1);
  for (int32_t ri = r0; ri <= r1; ++ri) {
    const int32_t row = m_rows.at(ri).index;
    for (int32_t ci = c0; ci <= c1; ++ci) {
      const int32_t col = m_cols.at(ci).index;
      CellBox box;
      const xlsRange* merged = nullptr;
      if (cellRect(row, col, &box, &merged)) visit(row, col, ci, box, merged);
    }
  }
}

void xlsPainter::paintFills(KrPainter* painter) {
  // A fill wholly outside the clip is not begun: a hatch goes through a
  // path of its own, and a screen clips a sheet of many cells to a few.
  const KrRect clip = painter->getClipRect();
  forEachCellBox([&](int32_t row, int32_t col, int32_t, const CellBox& box,
                     const xlsRange* merged) {
    const xlsCellFormat* format =
        formatAt(merged ? merged->row1 : row, merged ? merged->col1 : col);
    const xlsCellFill* fill = format && m_pBook ? m_pBook->getFillAt(format->fillIndex) : nullptr;
    const bool outside = !clip.isNull() && (box.right <= clip.left || box.left >= clip.right ||
                                            box.bottom <= clip.top || box.top >= clip.bottom);
    if (!outside && merged != nullptr && (fill == nullptr || fill->pattern <= 0)) {
      // A merged range covers the grid lines inside it.
      painter->fillSolidRect(box.left, box.top, box.right - 1, box.bottom - 1, kCellColour);
    } else if (!outside) {
      fillCell(painter, box, format);
    }
    paintPivotLook(painter, merged ? merged->row1 : row, merged ? merged->col1 : col, box.left, box.top, box.right,
                   box.bottom);
    paintCondFormat(painter, merged ? merged->row1 : row, merged ? merged->col1 : col, box.left, box.top, box.right,
                    box.bottom);
  });
}

int32_t xlsPainter::gridLineWidth(bool vertical) const {
  // A printed page is painted at the page's resolution without the lists'
  // print mode: its half point comes from that resolution too.
  if (m_bPrintedPage && !isPrintMode()) return std::max(1, ((vertical ? m_nResX : m_nResY) + 72) / 144);
  return std::max(1, vertical ? m_nHalfPointPxX : m_nHalfPointPxY);
}

void xlsPainter::paintGrid(KrPainter* painter) {
  if (!m_bShowGridNow || m_rows.count() == 0 || m_cols.count() == 0) return;
  int32_t top = m_rows.getStartPx(), bottom = m_rows.getEndPx();
  int32_t left = m_cols.getStartPx(), right = m_cols.getEndPx();
  int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  RecordRange(m_rows, m_pane.row0, m_pane.row1, &r0, &r1);
  RecordRange(m_cols, m_pane.col0, m_pane.col1, &c0, &c1);
  if (m_pane.row0 >= 0) {
    // One pane's lines: over its own records.
    top = m_rows.at(r0).startPx, bottom = m_rows.at(r1).endPx;
    left = std::min(m_cols.at(c0).startPx, m_cols.at(c1).startPx);
    right = std::max(m_cols.at(c0).endPx, m_cols.at(c1).endPx);
  }
  // A half point wide (a pixel on screen), ending at the cell's end.
  const int32_t wx = gridLineWidth(true), wy = gridLineWidth(false);
  for (int32_t ci = c0; ci <= c1; ++ci) {
    const int32_t x = m_cols.at(ci).endPx;
    painter->fillSolidRect(x - wx, top, x, bottom, m_nGridColour);
  }
  for (int32_t ri = r0; ri <= r1; ++ri) {
    const int32_t y = m_rows.at(ri).endPx;
    painter->fillSolidRect(left, y - wy, right, y, m_nGridColour);
  }
  // The top and left edges of the area (a screen mirrored across itself
  // ends at the screen's left edge, which is no line).
  painter->fillSolidRect(m_cols.getStartPx(), m_rows.getStartPx(), m_cols.getEndPx(), m_rows.getStartPx() + wy,
                         m_nGridColour);
  if (!m_bMirroredScreen)
    painter->fillSolidRect(m_cols.getStartPx(), m_rows.getStartPx(), m_cols.getStartPx() + wx, m_rows.getEndPx(),
                           m_nGridColour);
}

xlsPainter::TextInsets xlsPainter::textInsets(const xlsCellFormat* format, uint16_t align) const {
  TextInsets t;
  t.wrap = format != nullptr &&
           (format->wrap != 0 || align == kAlignJustify || align == kAlignDistributed);
  t.margin = std::max(1, static_cast<int32_t>(rclist::twipsToPx(kTextMarginPx * 15, m_nResX)));
  if (format != nullptr) {
    t.indentPx =
        static_cast<int32_t>(rclist::twipsToPx(int64_t{format->alignWord2} * kIndentTwips, m_nResX));
  }
  return t;
}

int32_t xlsPainter::editTextWidth(int32_t row, int32_t col) const {
  if (m_pSheet == nullptr) return 0;
  const xlsCellRecord* cell = m_pSheet->getCell(row, col);
  if (cell == nullptr) return 0;
  xlsTextBuffer edit;
  m_pSheet->getEditText(row, col, &edit);
  const KrString text = edit.toString();
  const int32_t n = static_cast<int32_t>(text.length());
  if (n <= 0) return 0;
  KrFontContext font;
  selectFont(&font, m_pSheet->getFormatOf(cell, row, col, 0));
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.unicode());
  int32_t widest = 0;
  for (int32_t start = 0, i = 0; i <= n; ++i) {
    if (i < n && units[i] != 13 && units[i] != 10) continue;
    if (i > start) widest = std::max(widest, font.rangeWidth(units, start, i - start));
    start = i + 1;
  }
  return widest;
}

int32_t xlsPainter::TextHeight(int32_t row, int32_t col, int32_t widthPx) const {
  if (m_pSheet == nullptr) return 0;
  const xlsCellRecord* cell = m_pSheet->getCell(row, col);
  if (cell == nullptr || cell->isEmpty()) return 0;
  const xlsCellFormat* format = m_pSheet->getFormatOf(cell, row, col, 0);
  xlsFormattedText formatted;
  m_pSheet->getFormattedText(row, col, &formatted);
  xlsTextBuffer display;
  formatted.toDisplayText(&display);
  const KrString text = display.toString();
  const int32_t n = static_cast<int32_t>(text.length());
  if (n <= 0) return 0;
  KrFontContext font;
  selectFont(&font, format);
  const uint16_t align = format != nullptr ? format->hAlign : static_cast<uint16_t>(kAlignGeneral);
  const TextInsets insets = textInsets(format, align);
  // A number never wraps: it shortens or shows "#" instead.
  const bool wrap = insets.wrap && !cell->isNumber();
  const int32_t margin = insets.margin;
  const int32_t indentPx = insets.indentPx;
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.unicode());
  std::vector<std::pair<int32_t, int32_t>> lines;
  // Every line counts here (the rows are fitted to them), broken as drawn.
  const xlsFont* cellFont =
      m_pBook != nullptr && format != nullptr ? m_pBook->getFontOf(format) : nullptr;
  BreakRoom all{};
  all.halfAdvance = cellFont != nullptr && cellFont->script != 0;
  RichSegments rich;
  const bool runs = richSegmentsOf(cell, format, units, n, &rich);
  if (runs) all.halfAdvance = false;
  BreakLines(
      units, n, wrap ? std::max(1, widthPx - 2 * margin - indentPx) : 0, kMaxCellLines,
      [&](int32_t start, int32_t count) {
        if (count <= 0) return 0;
        return runs ? rich.width(units, start, count) : font.rangeWidth(units, start, count);
      },
      &lines, all);
  const int32_t fontPx = std::max(1, font.height());
  if (lines.empty()) return 0;
  if (!runs || lines.size() < 2)
    return linePitchOf(fontPx) * static_cast<int32_t>(lines.size() - 1) + lineHeightOf(fontPx);
  // Lines of rich text are as high as their tallest runs, as drawn.
  int32_t total = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t px = rich.tallest(lines[i].first, lines[i].second);
    const int32_t size = px > 0 ? px : fontPx;
    total += i + 1 < lines.size() ? linePitchOf(size) : lineHeightOf(size);
  }
  return total;
}

void xlsPainter::selectFont(KrFontContext* font, const xlsCellFormat* format) const {
  applyFont(font, (m_pBook != nullptr && format != nullptr) ? m_pBook->getFontOf(format) : nullptr);
}

void xlsPainter::applyFont(KrFontContext* font, const xlsFont* f) const {
  if (f == nullptr && m_pBook != nullptr) f = m_pBook->getDefaultFont();
  const int32_t heightTwips = lineTwipsOf(f);
  const int32_t px = std::max(1, static_cast<int32_t>(rclist::twipsToPx(heightTwips, m_nResY)));
  if (f != nullptr && f->faceName.length() > 0) {
    font->setFaceName(reinterpret_cast<const uint16_t*>(f->faceName.unicode()),
                      static_cast<int32_t>(f->faceName.length()));
  }
  font->setFont(px, f != nullptr && f->bold ? 1 : 0, f != nullptr && f->underline ? 1 : 0,
                f != nullptr && f->strikeout ? 1 : 0, f != nullptr && f->italic ? 1 : 0, -1, 0, 0);
  // A printed page sets its text at its exact scale (xlsExactAdvances): a
  // target that takes text as text gets the font at that size too, not at
  // the whole pixels it is drawn at (5.5 points set as 6 ran each word into
  // the next).
  if (m_bPrintedPage) {
    const double exact = double(heightTwips) * m_nDpiY * m_nZoom / (1440.0 * 10000.0) * 1024.0;
    const int64_t fine = std::llround(std::min(exact, double(INT32_MAX)));
    if (fine != int64_t{px} * 1024) font->setExactSize(static_cast<int32_t>(fine));
  }
  font->setColor(f != nullptr ? colourOf(f->colourIndex) : 0);
}

int32_t xlsPainter::lineTwipsOf(const xlsFont* f) {
  const int32_t twips = f != nullptr && f->height > 0 ? f->height : 220;
  return f != nullptr && f->script != 0 ? std::min(twips, 1 << 24) * 2 : twips;
}

xlsPainter::ScriptPlace xlsPainter::enterScript(KrFontContext* font, const xlsFont* f, int32_t top) {
  ScriptPlace place{top, std::max(1, font->height()), std::max(1, font->height())};
  if (f == nullptr || (f->script != 1 && f->script != 2)) return place;
  // The glyphs of a raised or lowered font are half the size of its line
  // (their advance is the half advance the line was broken with). They sit
  // on the line's baseline, moved up (superscript) or down (subscript) by
  // half their own height.
  place.px = std::max(1, place.linePx / 2);
  font->setSize(place.px, font->sizeUnit);
  const int32_t shift = (font->ascent() + font->descent()) / 2;
  place.top = top + place.linePx - place.px + (f->script == 1 ? -shift : shift);
  return place;
}

void xlsPainter::leaveScript(KrFontContext* font, const ScriptPlace& place) {
  if (place.px != place.linePx) font->setSize(place.linePx, font->sizeUnit);
}

int32_t xlsPainter::HashRunLength(int32_t width, int32_t hashWidth) {
  return std::min<int32_t>(std::max(1, width / std::max(1, hashWidth)), 4096);
}

bool xlsPainter::fitGeneralNumber(xlsNumFormatContext* context, xlsFormattedText* formatted,
                                  xlsTextBuffer* display, int32_t width, int32_t digitWidth,
                                  const std::function<int32_t(const KrString&)>& measure,
                                  KrString* shown, int32_t fallback) {
  if (context == nullptr || formatted == nullptr || display == nullptr ||
      !formatted->isGeneralNumber)
    return false;
  // A long whole number first takes all its digits where they fit, then
  // shortens like any other General number while it does not.
  if (xlsWidenGeneral(context, formatted, width / std::max(1, digitWidth)))
    formatted->toDisplayText(display);
  // The text measured is written into the caller's string (whose block it
  // reuses) when given.
  KrString own;
  KrString& whole = shown != nullptr ? *shown : own;
  auto take = [&] {
    whole.setUnicode(reinterpret_cast<const KrChar*>(display->units()), display->getLength());
  };
  take();
  // The first form tried that fits the fallback room, kept aside only while
  // the room proper is not met.
  KrString wide;
  auto within = [&] {
    const int32_t w = measure(whole);
    if (w > width && w <= fallback && wide.isNull())
      wide = KrString(whole.unicode(), whole.length());
    return w <= width;
  };
  bool fits = within();
  for (int32_t chars = width / std::max(1, digitWidth) + 1; chars >= 1 && !fits; --chars) {
    xlsNumFormatSection::shorten(context, formatted, chars);
    formatted->toDisplayText(display);
    take();
    fits = within();
  }
  if (!fits && !wide.isNull()) {
    display->assign(wide);
    take();
  }
  return true;
}

bool xlsPainter::breaksAround(uint16_t c) {
  // Compared unsigned: the upper ideographs, the Hangul syllables and the
  // compatibility and fullwidth forms break like the characters below U+8000.
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3040 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || c == 0x3001 ||
         c == 0x3002 || c == 0x300C || c == 0x300D || (c >= 0x2190 && c <= 0x2193) || c == 0x2502 ||
         c == 0x25A0 || c == 0x25CB;
}

void xlsPainter::BreakLines(const uint16_t* units, int32_t length, int32_t wrapWidth,
                            int32_t maxLines,
                            const std::function<int32_t(int32_t, int32_t)>& measureFull,
                            std::vector<std::pair<int32_t, int32_t>>* out, const BreakRoom& room) {
  out->clear();
  if (units == nullptr || length <= 0) return;
  // A raised or lowered font takes half the advance of each character.
  const std::function<int32_t(int32_t, int32_t)> halved =
      [&measureFull](int32_t start, int32_t count) { return measureFull(start, count) / 2; };
  const std::function<int32_t(int32_t, int32_t)>& measure = room.halfAdvance ? halved : measureFull;
  // Lines past the bottom of the room are left out, unless the caller asks
  // for all of them: a new line starts only while the lines above it end
  // inside the room, so the one that crosses the bottom still shows in part.
  const bool allLines = room.height <= 0 || (room.lineHeight <= 0 && !room.heightOf) ||
                        (room.flags & (kTextSpills | kTextIconRoom)) != 0;
  // The height of the lines so far, each its own when the room tells it.
  int64_t used = 0;
  auto addLine = [&](int32_t from, int32_t count) {
    out->emplace_back(from, count);
    if (!allLines) used += room.heightOf ? std::max(0, room.heightOf(from, count)) : room.lineHeight;
  };
  auto roomLeft = [&]() {
    if (static_cast<int32_t>(out->size()) >= maxLines) return false;
    if (allLines || out->empty()) return true;
    return used < room.height;
  };
  int32_t start = 0;
  while (start <= length && roomLeft()) {
    int32_t end = start;
    while (end < length && !IsLineEnd(units[end])) ++end;
    // One hard line: start..end; broken further when it is too wide.
    int32_t from = start;
    while (wrapWidth > 0 && from < end && measure(from, end - from) > wrapWidth && roomLeft()) {
      int32_t cut = -1;
      bool afterBreakChar = false;
      for (int32_t i = end - 1; i > from; --i) {
        if ((units[i] == ' ' || units[i] == 0x3000) && measure(from, i - from) <= wrapWidth) {
          cut = i;
          break;
        }
        // Before and after a CJK, kana or Hangul character the line may end
        // without a space, but never just after an opening bracket.
        if ((breaksAround(units[i - 1]) || breaksAround(units[i])) && units[i] != ' ' &&
            !xlsOpensBracket(units[i - 1]) && measure(from, i - from) <= wrapWidth) {
          cut = i;
          afterBreakChar = true;
          break;
        }
      }
      int32_t next;
      if (afterBreakChar) {
        next = cut;
      } else if (cut < 0) {
        // A word wider than the cell breaks where it stops fitting.
        cut = from + 1;
        while (cut < end && measure(from, cut + 1 - from) <= wrapWidth) ++cut;
        next = cut;
      } else {
        next = cut + 1;
      }
      addLine(from, cut - from);
      from = next;
    }
    if (!roomLeft()) break;
    addLine(from, end - from);
    if (end >= length) break;
    // CR LF ends one line; a lone CR or LF ends it too, and what follows stays.
    start = (units[end] == '\r' && end + 1 < length && units[end + 1] == '\n') ? end + 2 : end + 1;
    if (start >= length) break;
  }
}

void xlsPainter::ThaiForms(uint16_t* units, int32_t length, bool faceHasForms) {
  if (units == nullptr) return;
  for (int32_t i = 0; i + 1 < length; ++i) {
    if (units[i] != 0x0E0D && units[i] != 0x0E10) continue;
    const uint32_t form = ThaiDescenderlessFormFor(faceHasForms, units[i + 1], units[i]);
    if (form != 0) units[i] = static_cast<uint16_t>(form);
  }
}

void xlsPainter::ThaiFormsInRuns(uint16_t* units, int32_t length, const std::vector<int32_t>& runStarts,
                                 const std::vector<bool>& hasForms) {
  if (units == nullptr) return;
  for (size_t k = 0; k < runStarts.size() && k < hasForms.size(); ++k) {
    const int32_t from = std::max(0, runStarts[k]);
    const int32_t to = std::min(length, k + 1 < runStarts.size() ? runStarts[k + 1] : length);
    if (to <= from) continue;
    // The character after the run is seen (its vowel) but not mapped.
    ThaiForms(units + from, std::min(length, to + 1) - from, hasForms[k]);
  }
}

void xlsPainter::ThaiOffsets(const uint16_t* units, int32_t length, int32_t faceKind,
                             int32_t cellHeight, std::vector<int32_t>* dx,
                             std::vector<int32_t>* dy) {
  const size_t n = static_cast<size_t>(std::max(0, length));
  dx->assign(n, 0);
  dy->assign(n, 0);
  if (units == nullptr || faceKind == kThaiFaceNone) return;
  auto isThai = [](uint16_t c) { return c >= 0x0E01 && c <= 0x0E5B; };
  for (int32_t i = 1; i < length; ++i) {
    const uint16_t m = units[i];
    if (!isThai(m) || !ThaiIsCombining(m)) continue;
    // The mark's base: the nearest character before it that is no mark.
    int32_t b = i - 1;
    while (b > 0 && ThaiIsCombining(units[b])) --b;
    const uint32_t next = i + 1 < length ? units[i + 1] : 0;
    const uint32_t beforeBase = b > 0 ? units[b - 1] : 0;
    int32_t x = 0, y = 0;
    ThaiMarkOffsetFor(faceKind, cellHeight, m, units[b], next, beforeBase, nullptr, &x, &y);
    y += ThaiLowerVowelDropFor(cellHeight, m, units[i - 1]);
    (*dx)[static_cast<size_t>(i)] = x;
    (*dy)[static_cast<size_t>(i)] = y;
  }
}

KrString xlsPainter::VisualOrder(const uint16_t* units, int32_t length, bool rtl) {
  KrString out("");
  if (units == nullptr || length <= 0) return out;
  const KrString whole(reinterpret_cast<const KrChar*>(units), static_cast<uint32_t>(length));
  if (!rtl) {
    ReorderText(&whole, &out, 0, 0);
    return out;
  }
  // A paragraph read from the right: its stretches of left-to-right text
  // (Latin letters and digits, with what stands between them) follow one
  // another from the right, each read as it is; the rest, turned round and
  // joined, between them.
  auto ltr = [](uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c >= 0x00C0 && c < 0x0590 && c != 0x00D7 && c != 0x00F7);
  };
  std::vector<std::pair<int32_t, int32_t>> pieces;  // start, end
  for (int32_t i = 0; i < length;) {
    int32_t j = i;
    if (ltr(units[i])) {
      // To the last left-to-right letter before the next right-to-left one.
      int32_t last = i;
      while (j < length && !IsRtlChar(units[j])) {
        if (ltr(units[j])) last = j;
        ++j;
      }
      j = last + 1;
    } else {
      while (j < length && !ltr(units[j])) ++j;
    }
    pieces.emplace_back(i, j);
    i = j;
  }
  for (size_t k = pieces.size(); k-- > 0;) {
    const KrString piece(reinterpret_cast<const KrChar*>(units) + pieces[k].first,
                         static_cast<uint32_t>(pieces[k].second - pieces[k].first));
    if (ltr(units[pieces[k].first])) {
      out += piece;
      continue;
    }
    // Read from the right, the stretch's spaces before it stand at its
    // right and those after it at its left.
    int32_t a = pieces[k].first, b = pieces[k].second;
    while (a < b && units[a] == ' ') ++a;
    while (b > a && units[b - 1] == ' ') --b;
    for (int32_t i = b; i < pieces[k].second; ++i) out += KrChar(' ');
    if (b > a) {
      const KrString core(reinterpret_cast<const KrChar*>(units) + a, static_cast<uint32_t>(b - a));
      KrString turned("");
      ReorderText(&core, &turned, 0, 0);
      out += turned.length() > 0 ? turned : core;
    }
    for (int32_t i = pieces[k].first; i < a; ++i) out += KrChar(' ');
  }
  return out;
}

bool xlsPainter::FirstStrongIsRtl(const uint16_t* units, int32_t length) {
  for (int32_t i = 0; units != nullptr && i < length; ++i) {
    const uint16_t c = units[i];
    if (IsRtlChar(c)) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c < 0x0590 && c != 0x00D7 && c != 0x00F7))
      return false;
  }
  return false;
}

int32_t xlsPainter::DrawVisualLine(KrPainter* painter, KrFontContext* font, const std::u16string& visual, int32_t x,
                                   int32_t top) {
  // Hebrew points and Arabic marks stand before their letter in display
  // order (their stretch was turned round): each is drawn over the middle
  // of the letter after it, taking no room of its own.
  auto isMark = [](uint32_t c) {
    return (c >= 0x0591 && c <= 0x05C7 && c != 0x05BE && c != 0x05C0 && c != 0x05C3 && c != 0x05C6) ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06ED && c != 0x06DD && c != 0x06DE && c != 0x06E5 && c != 0x06E6 && c != 0x06E9);
  };
  int32_t pen = x;
  std::vector<uint16_t> pending;
  for (size_t i = 0; i < visual.size(); ++i) {
    const uint16_t c = static_cast<uint16_t>(visual[i]);
    if (isMark(c)) {
      if (pending.size() < 16) pending.push_back(c);
      continue;
    }
    const KrString one(static_cast<KrChar>(c));
    const int32_t advance = font->textWidth(&one);
    if (painter != nullptr) {
      font->drawString(painter, pen, top, &one, 1, nullptr);
      for (uint16_t m : pending) {
        int32_t box[4] = {0, 0, 0, 0};
        const KrString mark(static_cast<KrChar>(m));
        font->realize();
        const int32_t mid = font->glyphBox(box, m) != 0 ? (box[0] + box[2]) / 2 : 0;
        font->drawString(painter, pen + advance / 2 - mid, top, &mark, 1, nullptr);
      }
    }
    pending.clear();
    pen += advance;
  }
  return pen - x;
}

bool xlsPainter::MayShape(const uint16_t* units, int32_t length) {
  for (int32_t i = 0; units != nullptr && i < length; ++i) {
    if ((units[i] >= 0x0590 && units[i] <= 0x06FF) || (units[i] >= 0x0E01 && units[i] <= 0x0E5B)) return true;
  }
  return false;
}

bool xlsPainter::ShapeGlyphs(const uint16_t* units, int32_t length, int32_t faceKind, int32_t cellHeight,
                             std::vector<ShapedGlyph>* out) {
  out->clear();
  if (units == nullptr || length <= 0) return false;
  out->resize(static_cast<size_t>(length));
  std::vector<int32_t> dx, dy;
  ThaiOffsets(units, length, faceKind, cellHeight, &dx, &dy);
  auto at = [&](int32_t i) -> uint16_t { return i >= 0 && i < length ? units[i] : 0; };
  bool changed = false;
  for (int32_t i = 0; i < length; ++i) {
    ShapedGlyph& g = (*out)[static_cast<size_t>(i)];
    const uint16_t c = units[i];
    g.dx = dx[static_cast<size_t>(i)];
    g.dy = dy[static_cast<size_t>(i)];
    g.text.assign(1, static_cast<char16_t>(c));
    if (c >= 0x0590 && c <= 0x06FF && ArabicLetterIndex(c) >= 0) {
      // The joining form from the neighbours, a mark between them skipped.
      const uint16_t prev = at(i - 1), next = at(i + 1);
      const uint16_t before = ArabicIsMark(prev) ? at(i - 2) : prev;
      const uint16_t after = ArabicIsMark(next) ? at(i + 2) : next;
      const uint16_t shaped = ArabicContextualForm(c, before, after);
      if (shaped != 0) g.text.assign(1, static_cast<char16_t>(shaped));
    } else if (c == 0x0E33 && i > 0 && faceKind != kThaiFaceNone) {
      // SARA AM over its base (the character before it, a tone mark too):
      // the face's offset, and the nikhahit form followed by SARA AA.
      KrString expanded;
      int32_t mx = 0, my = 0;
      ThaiMarkOffsetFor(faceKind, cellHeight, c, at(i - 1), at(i + 1), at(i - 2), &expanded, &mx, &my);
      if (expanded.length() > 0) {
        g.text.assign(reinterpret_cast<const char16_t*>(expanded.unicode()), expanded.length());
        g.dx += mx;
        g.dy += my;
      }
    }
    changed = changed || g.dx != 0 || g.dy != 0 || g.text.size() != 1 || g.text[0] != c;
  }
  return changed;
}

void xlsPainter::PlaceLines(std::vector<CellTextLine>* lines, uint16_t align, int32_t left, int32_t right,
                            int32_t margin, int32_t indentPx, int32_t top) {
  int32_t y = top;
  for (CellTextLine& l : *lines) {
    uint16_t h = align;
    if (h == kAlignGeneral) h = l.numeric ? kAlignRight : kAlignLeft;
    int32_t x = left + margin;
    if (h == kAlignLeft || h == kAlignJustify) x += indentPx;
    if (h == kAlignRight) x = right - 1 - margin - l.width - indentPx;
    if (h == kAlignCentre) x = left + (right - left - l.width) / 2;
    l.x = x;
    y += l.height;
    l.y = y;
  }
}

void xlsPainter::setTextClipAreas(const KrRect* first, const KrRect* second) {
  m_bTextAreaA = first != nullptr;
  m_bTextAreaB = second != nullptr;
  if (first != nullptr) m_textAreaA = *first;
  if (second != nullptr) m_textAreaB = *second;
}

void xlsPainter::fillInTextAreas(KrPainter* painter, int32_t l, int32_t t, int32_t r, int32_t b,
                                 uint32_t colour) const {
  if (m_nDrawAreas < 2) {
    painter->fillSolidRect(l, t, r, b, colour);
    return;
  }
  for (int32_t k = 0; k < m_nDrawAreas; ++k) {
    const KrRect& a = m_drawArea[k];
    // The areas are clip rectangles: right and bottom are not drawn.
    const int32_t l2 = std::max(l, a.left), t2 = std::max(t, a.top);
    const int32_t r2 = std::min(r, a.right), b2 = std::min(b, a.bottom);
    if (r2 > l2 && b2 > t2) painter->fillSolidRect(l2, t2, r2, b2, colour);
  }
}

void xlsPainter::drawGlyphs(KrPainter* painter, KrFontContext* font, const uint16_t* units,
                            const std::vector<ShapedGlyph>& shapes, bool shaped, int32_t from, int32_t to,
                            int32_t x, int32_t top, const std::function<int32_t(int32_t)>& at,
                            const KrString* whole, const std::vector<int32_t>* placed) {
  if (to <= from) return;
  bool plain = !shaped;
  if (!plain) {
    plain = true;
    for (int32_t i = from; i < to && plain; ++i) {
      const ShapedGlyph& g = shapes[static_cast<size_t>(i)];
      plain = g.dx == 0 && g.dy == 0 && g.text.size() == 1 && g.text[0] == units[i];
    }
  }
  if (plain && placed != nullptr && placed->size() >= static_cast<size_t>(to) + 1) {
    // Each word from its place, its glyphs advancing to theirs (the engine
    // steps over a space by its own width, and takes an advance of 0 for
    // its own): one string while every advance is a pixel or more.
    auto isSpace = [](uint16_t c) { return c == ' ' || c == 0x3000; };
    std::vector<int16_t> advances;
    for (int32_t a = from; a < to;) {
      if (isSpace(units[a])) {
        ++a;
        continue;
      }
      int32_t b = a + 1;
      while (b < to && !isSpace(units[b])) ++b;
      advances.assign(static_cast<size_t>(b - a), 0);
      bool steps = true;
      for (int32_t i = a; i < b; ++i) {
        const int32_t step = (*placed)[static_cast<size_t>(i) + 1] - (*placed)[static_cast<size_t>(i)];
        advances[static_cast<size_t>(i - a)] = static_cast<int16_t>(std::clamp(step, 0, 32767));
        // A pair's second unit takes no room: its character advanced by the first.
        steps = steps && (step > 0 || (step == 0 && i > a && SecondOfPair(units, i))) && step <= 32767;
      }
      if (steps) {
        const KrString part(reinterpret_cast<const KrChar*>(units) + a, static_cast<uint32_t>(b - a));
        font->drawString(painter, x + at(a), top, &part, b - a, advances.data());
      } else {
        // Character by character, a surrogate pair as the one glyph it is.
        for (int32_t i = a; i < b;) {
          const int32_t k = CharUnits(units, i, b);
          const KrString one(reinterpret_cast<const KrChar*>(units) + i, static_cast<uint32_t>(k));
          font->drawString(painter, x + at(i), top, &one, k, nullptr);
          i += k;
        }
      }
      a = b;
    }
    return;
  }
  if (plain) {
    if (whole != nullptr && whole->length() == to - from &&
        reinterpret_cast<const uint16_t*>(whole->unicode()) == units + from) {
      font->drawString(painter, x + at(from), top, whole, to - from, nullptr);
      return;
    }
    const KrString part(reinterpret_cast<const KrChar*>(units) + from, static_cast<uint32_t>(to - from));
    font->drawString(painter, x + at(from), top, &part, to - from, nullptr);
    return;
  }
  for (int32_t i = from; i < to; ++i) {
    const ShapedGlyph& g = shapes[static_cast<size_t>(i)];
    const KrString one(reinterpret_cast<const KrChar*>(g.text.data()), static_cast<uint32_t>(g.text.size()));
    font->drawString(painter, x + at(i) + g.dx, top + g.dy, &one, static_cast<int32_t>(one.length()), nullptr);
  }
}

int32_t xlsPainter::PositionGlyphs(const std::function<int32_t(int32_t, int32_t)>& measure,
                                   const std::pair<int32_t, int32_t>& line,
                                   std::vector<int32_t>* positions, const uint16_t* units,
                                   int32_t spread, int32_t fitWidth, bool lastOfParagraph) {
  positions->clear();
  const int32_t count = std::max(0, line.second);
  positions->reserve(static_cast<size_t>(count) + 1);
  int32_t x = 0;
  for (int32_t i = 0; i < count; ++i) {
    positions->push_back(x);
    // A surrogate pair is measured whole; its second unit stands at its end.
    const int32_t k = units != nullptr ? CharUnits(units + line.first, i, count) : 1;
    x += measure(line.first + i, k);
    if (k == 2) positions->push_back(x), ++i;
  }
  positions->push_back(x);
  if (units == nullptr || spread == kSpreadNone || fitWidth <= 0 || count == 0) return x;
  if (spread == kSpreadJustify && lastOfParagraph) return x;
  // Trailing spaces take no room; the glyphs up to `used` share it.
  int32_t used = count;
  while (used > 0 &&
         (units[line.first + used - 1] == ' ' || units[line.first + used - 1] == 0x3000))
    --used;
  if (used == 0) return x;
  const int32_t inner = (*positions)[static_cast<size_t>(used)];
  const int32_t extra = fitWidth - inner;
  if (extra <= 0) return x;
  // The gaps that take the room: after each space between words, else
  // between any two characters of East Asian text.
  std::vector<int32_t> gaps;  // glyph indexes that move right by one more share
  for (int32_t i = 1; i < used; ++i) {
    const uint16_t c = units[line.first + i - 1];
    if ((c == ' ' || c == 0x3000) && units[line.first + i] != ' ' &&
        units[line.first + i] != 0x3000)
      gaps.push_back(i);
  }
  if (gaps.empty()) {
    bool eastAsian = false;
    for (int32_t i = 0; i < used && !eastAsian; ++i)
      eastAsian = breaksAround(units[line.first + i]);
    if (eastAsian)
      for (int32_t i = 1; i < used; ++i)
        if (!SecondOfPair(units + line.first, i)) gaps.push_back(i);
  }
  if (gaps.empty()) return x;  // one word: drawn as it is (a distributed one centred)
  // Gap k moves everything after it by extra * (k + 1) / gaps, rounded down,
  // so the last glyph ends on fitWidth exactly.
  const int64_t n = static_cast<int64_t>(gaps.size());
  size_t k = 0;
  int32_t shift = 0;
  for (int32_t i = 1; i <= count; ++i) {
    while (k < gaps.size() && gaps[k] == i) {
      ++k;
      shift = static_cast<int32_t>(static_cast<int64_t>(extra) * static_cast<int64_t>(k) / n);
    }
    (*positions)[static_cast<size_t>(i)] += shift;
  }
  // Trailing spaces stay at the line's end, past fitWidth they are not drawn.
  for (int32_t i = used; i <= count; ++i) (*positions)[static_cast<size_t>(i)] = fitWidth;
  return fitWidth;
}

int32_t xlsPainter::LayoutCellText(int32_t row, int32_t col, const uint16_t* units, int32_t n,
                                   int32_t wrapWidth, uint64_t look,
                                   const std::function<int32_t(int32_t, int32_t)>& measure,
                                   std::vector<CellTextLine>* out, int32_t* widest, int32_t spread,
                                   const BreakRoom& room) {
  out->clear();
  *widest = 0;
  // Broken lines and their widths come from the layout cache while the
  // text, the room and the font stay the same.
  uint64_t key = 1469598103934665603ull;
  auto mix = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull; };
  for (int32_t i = 0; i < n; ++i) mix(units[i]);
  mix(static_cast<uint64_t>(n));
  mix(static_cast<uint64_t>(static_cast<uint32_t>(wrapWidth)));
  mix(look);
  mix(static_cast<uint64_t>(spread));
  mix(static_cast<uint64_t>(static_cast<uint32_t>(room.height)));
  mix(static_cast<uint64_t>(static_cast<uint32_t>(room.lineHeight)));
  mix(room.flags);
  mix(room.halfAdvance ? 1 : 0);
  const int64_t slot = (static_cast<int64_t>(row) << 16) | col;
  auto hit = m_layouts.find(slot);
  // The lines handed out: characters and widths, the glyph positions of a
  // line spread over the cell.
  auto emit = [&](const std::vector<std::pair<int32_t, int32_t>>& lines,
                  const std::vector<std::vector<int32_t>>& glyphX) {
    out->resize(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
      CellTextLine& l = (*out)[li];
      l.start = lines[li].first;
      l.end = lines[li].first + lines[li].second;
      l.width = li < glyphX.size() && !glyphX[li].empty() ? glyphX[li].back() : 0;
      if (spread != kSpreadNone && li < glyphX.size()) l.glyphX = glyphX[li];
    }
  };
  // A cell that leaves room for an icon or a data bar is laid out anew on
  // every paint.
  const bool rebuild = (room.flags & kTextIconRoom) != 0;
  if (!rebuild && hit != m_layouts.end() && hit->second.key == key) {
    emit(hit->second.lines, hit->second.glyphX);
    *widest = hit->second.widest;
    ++m_layoutHits;
    return out->empty() ? 0 : 1;
  }
  std::vector<std::pair<int32_t, int32_t>> lines;
  BreakLines(units, n, wrapWidth, kMaxCellLines, measure, &lines, room);
  // A raised or lowered font's glyphs stand at half their advance, as
  // broken: the line is placed at full size over twice the room and halved.
  const int32_t scale = room.halfAdvance ? 2 : 1;
  // Each line's glyph positions, measured once: repaints take the line
  // widths from them. Justified and distributed lines are spread over the
  // room across.
  std::vector<std::vector<int32_t>> glyphX(lines.size());
  size_t glyphs = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& l = lines[li];
    const int32_t after = l.first + l.second;
    const bool last = after >= n || IsLineEnd(units[after]);
    const int32_t width =
        PositionGlyphs(measure, l, &glyphX[li], units, spread, wrapWidth * scale, last) / scale;
    if (scale != 1)
      for (int32_t& x : glyphX[li]) x /= scale;
    *widest = std::max(*widest, width);
    glyphs += glyphX[li].size();
  }
  emit(lines, glyphX);
  if (hit != m_layouts.end()) {
    for (const auto& g : hit->second.glyphX) m_nCachedGlyphs -= g.size();
    m_layouts.erase(hit);
  }
  if (m_layouts.size() >= kMaxCachedLayouts || m_nCachedGlyphs + glyphs > kMaxCachedGlyphs) {
    m_layouts.clear();
    m_nCachedGlyphs = 0;
  }
  if (glyphs <= kMaxCachedGlyphs) {
    CachedLayout& entry = m_layouts[slot];
    entry.key = key;
    entry.lines = std::move(lines);
    entry.widest = *widest;
    entry.glyphX = std::move(glyphX);
    m_nCachedGlyphs += glyphs;
  }
  return out->empty() ? 0 : 1;
}

namespace {
std::atomic<xlsPainter::HostDateText> g_hostLongDate{nullptr};
std::atomic<xlsPainter::HostDateText> g_hostTime{nullptr};
}  // namespace

void xlsPainter::setHostDateTexts(HostDateText longDate, HostDateText time) {
  g_hostLongDate.store(longDate, std::memory_order_release);
  g_hostTime.store(time, std::memory_order_release);
}

KrString xlsPainter::decodeHostText(const char* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return KrString("");
  std::vector<uint16_t> units(static_cast<size_t>(length) + 1, 0);
  int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, bytes, length, units.data(), length + 1);
  if (n <= 0) n = KrMultiByteToWideChar(0, bytes, length, units.data(), length + 1);
  KrString decoded("");
  if (n > 0) {
    decoded = KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(n));
  } else {
    ConvertKscToUnicodeString(decoded, bytes, length);
  }
  std::vector<uint16_t> kept;
  for (int32_t i = 0; i < decoded.length(); ++i) {
    uint16_t c = decoded.at(i).unicode();
    if (c == 13 && i + 1 < decoded.length() && decoded.at(i + 1).unicode() == 10) continue;
    if (c == 9) c = ' ';
    kept.push_back(c);
  }
  return KrString(reinterpret_cast<const KrChar*>(kept.data()), static_cast<uint32_t>(kept.size()));
}

void xlsPainter::hostDateText(const xlsCellRecord* cell, xlsFormattedText* formatted) {
  xlsNumFormat* nf = m_pBook != nullptr ? m_pBook->getNumberFormatOfCell(cell) : nullptr;
  if (nf == nullptr || (!nf->systemLongDate && !nf->systemTime)) return;
  const bool date = nf->systemLongDate;
  // The request is served once, whatever the host answers.
  nf->systemLongDate = nf->systemTime = false;
  const HostDateText host = (date ? g_hostLongDate : g_hostTime).load(std::memory_order_acquire);
  if (host == nullptr) return;
  std::vector<char> buffer(static_cast<size_t>(kHostTextBytes), 0);
  const int32_t answered = date ? host(buffer.data(), nf->sideYear, nf->sideMonth, nf->sideDay)
                                : host(buffer.data(), nf->sideHour, nf->sideMinute,
                                       static_cast<int32_t>(nf->sideSeconds));
  const int32_t length = static_cast<int32_t>(strnlen(buffer.data(), buffer.size() - 1));
  if (answered <= 0 && length == 0) return;
  const KrString text = decodeHostText(buffer.data(), length);
  // A host without a form of its own keeps the number format's text.
  if (text.length() == 0) return;
  formatted->clear();
  formatted->appendString(text);
}

void xlsPainter::DrawCellText(KrPainter* painter, int32_t row, int32_t col, int32_t itemCol,
                              const CellBox& box, bool merged, const KrRect& clip) {
  DrawCellTextWithRule(painter, row, col, itemCol, box, merged, clip, nullptr);
}

void xlsPainter::DrawCellTextWithRule(KrPainter* painter, int32_t row, int32_t col, int32_t itemCol,
                                      const CellBox& box, bool merged, const KrRect& clip,
                                      const xlsFont* rule) {
  const xlsCellRecord* cell = m_pSheet->getCell(row, col);
  if (cell == nullptr || cell->isEmpty()) return;
  // A window that shows formulas shows each formula as it is written, every
  // other value in the General form, all as text in the workbook's first
  // format; nothing spills.
  const xlsSheetWindow* window = windowOf();
  const bool formulas = window != nullptr && window->isShowFormulas();
  if (!formulas && !m_bShowZeros && cell->isNumber() && cell->isZero()) return;
  const xlsCellFormat* format = formulas && m_pBook != nullptr && m_pBook->getCellFormatCount() > 0
                                    ? m_pBook->getCellFormatAt(0)
                                    : m_pSheet->getFormatOf(cell, row, col, 0);
  xlsFormattedText formatted;
  if (!formulas) {
    if (m_pSheet->getFormattedText(row, col, &formatted) == 0) hostDateText(cell, &formatted);
  } else if (cell->isFormula()) {
    formatted.appendUnit('=');
    formatted.appendString(m_pSheet->getFormulaTextString(row, col, 0));
  } else if (m_pBook != nullptr) {
    cell->convertToText(&formatted, m_pBook->getNumFormatContext());
  }
  xlsTextBuffer display;
  formatted.toDisplayText(&display);
  if (display.getLength() <= 0 && formatted.fillPosition < 0) return;

  KrFontContext font;
  const xlsFont* cellFont =
      (m_pBook != nullptr && format != nullptr) ? m_pBook->getFontOf(format) : nullptr;
  selectFont(&font, format);
  if (formatted.colourGiven) font.setColor(colourOf(formatted.colour));
  PivotCellLook pivot;
  if (m_pSheet->peekPivotTables() != nullptr && shPivotTableEventProcessor::lookAt(m_pSheet, row, col, &pivot)) {
    if (pivot.bold) font.setBold(1);
    if (pivot.fontColourSet && !formatted.colourGiven) font.setColor(pivot.fontColour);
  }
  if (rule != nullptr) {
    // The rule's font adds its styles and colour to the cell's font.
    if (rule->bold) font.setBold(1);
    if (rule->italic) font.setItalic(1);
    if (rule->strikeout) font.setStrikeout(1);
    if (rule->underline) font.setUnderline(1);
    if (rule->colourIndex != 0) font.setColor(colourOf(rule->colourIndex));
  }
  KrFontContext* previous = painter->selectFont(&font);
  // A printed page sets the text at its exact scale (see xlsExactAdvances).
  xlsExactAdvances& exact = m_exact;
  if (m_bPrintedPage)
    exact.bind(font, lineTwipsOf(cellFont != nullptr || m_pBook == nullptr ? cellFont : m_pBook->getDefaultFont()),
               m_nDpiX, m_nZoom, &m_advances);
  else
    exact.unbind();
  // The widths the text is measured by: a printed page's exact advances, a
  // screen's small text at its larger font's (m_fine, set below), else the
  // font engine's.
  auto widthOf = [&](const KrString& t) {
    if (!exact.bound()) return m_fine.on ? m_fine.width(t) : font.textWidth(&t);
    return exact.textWidth(reinterpret_cast<const uint16_t*>(t.unicode()), static_cast<int32_t>(t.length()));
  };
  auto digitWidth = [&]() {
    if (!exact.bound()) return widthOf(KrString(static_cast<KrChar>('0')));
    const uint16_t zero = '0';
    return exact.textWidth(&zero, 1);
  };

  const uint16_t align = format != nullptr ? format->hAlign : static_cast<uint16_t>(kAlignGeneral);
  const uint16_t valign = format != nullptr ? format->vAlign : 2;
  const bool isText = formulas || cell->isString();
  const bool isNumber = !formulas && cell->isNumber();
  // A value under a text format ("@") stands as text does: at the left by
  // the general rule.
  const xlsNumFormat* numberFormat = m_pBook != nullptr ? m_pBook->getNumberFormatOfCell(cell) : nullptr;
  const bool textFormat = !formulas && numberFormat != nullptr && numberFormat->getKind() == 9;
  uint16_t logical = align;
  // A text whose first letter reads from the right stands at the right
  // (the start of its reading) by the general rule, and reads from the
  // right unless its format says left to right.
  const bool rtlText = FirstStrongIsRtl(display.units(), display.getLength());
  const bool readsFromRight = rtlText && (format == nullptr || format->alignWord3 != 1);
  if (logical == kAlignGeneral)
    logical = isText || textFormat ? (rtlText ? kAlignRight : kAlignLeft) : (isNumber ? kAlignRight : kAlignCentre);
  if (logical == kAlignCentreAcross || logical == kAlignDistributed) logical = kAlignCentre;
  // A right-to-left sheet sees its formats with left and right exchanged
  // and places the text mirrored from the cell's other edge: the two undo
  // each other, and a text stands in its cell as on any sheet (a string at
  // the left, a number at the right, a right-to-left text at the right).
  uint16_t h = logical;
  const TextInsets insets = textInsets(format, align);
  // A number never wraps, whatever its format says: a General number
  // shortens (to fewer decimals, or the scientific form) and any other
  // shows "#" across the cell when it does not fit.
  const bool wrap = insets.wrap && !isNumber;
  const int32_t margin = insets.margin;
  const int32_t indentPx = insets.indentPx;

  const int32_t cellWidth = box.right - box.left - 2 * margin - indentPx;
  // A raised or lowered font's glyphs are drawn at half the size its line
  // is measured at: every count of characters across the cell (the
  // shortened General number, the repeat character, the "#" fill) takes
  // that half advance, as the line-size advances against twice the room
  // (no rounding of each half).
  const int32_t advanceDiv = cellFont != nullptr && cellFont->script != 0 ? 2 : 1;
  const int32_t roomAcross = cellWidth * advanceDiv;
  // The text as shown (the fitted General number's as it was measured), in
  // the pass's string when it lends one.
  KrString own;
  KrString& text = m_pCellText != nullptr ? *m_pCellText : own;
  const TextSlotRestore borrow{&m_pCellText, m_pCellText};
  m_pCellText = nullptr;
  // On a screen at a small size each width the font engine gives is cut
  // down to whole pixels (a 7-pixel digit of 3.9 pixels advances 3, the
  // full stop 1, and the digit after the stop covers it): the text is
  // measured and placed by the widths of its font 16 times as large,
  // rounded. Print pages keep the engine's widths, which they are cut by.
  struct FineScope {
    FineText* fine;
    ~FineScope() {
      fine->on = false;
      fine->units = nullptr;
      fine->length = -1;
    }
  } fineScope{&m_fine};
  const uint16_t rotated = format != nullptr ? static_cast<uint16_t>(format->alignWord1 % 360) : 0;
  m_fine.on = m_bScreen && !exact.bound() && advanceDiv == 1 && rotated == 0 && font.height() < kFineTextPx;
  if (m_fine.on) {
    if (m_fine.large == nullptr) m_fine.large = std::make_shared<KrFontContext>();
    KrFontAttributes look;
    font.getFont(&look);
    *m_fine.large = font;
    m_fine.large->setFont(font.height() * kFineScale, look.bold, 0, 0, look.italic, -1, 0, 0);
  }
  // A General number fits within the cell less its margins and the width of
  // a space; past that it loses digits. Where no shorter form fits so (a
  // whole number), it keeps the longest form that fits the cell itself.
  const int32_t generalRoom =
      std::max(0, roomAcross - widthOf(KrString(static_cast<KrChar>(' '))));
  const bool fitted = !merged && format != nullptr && !wrap && m_pBook != nullptr && formatted.isGeneralNumber &&
                      fitGeneralNumber(m_pBook->getNumFormatContext(), &formatted, &display, generalRoom,
                                       std::max(1, digitWidth()), widthOf, &text, roomAcross);
  if (!fitted) text.setUnicode(reinterpret_cast<const KrChar*>(display.units()), display.getLength());
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.unicode());
  const int32_t length = static_cast<int32_t>(text.length());
  exact.reset();
  // A text that is shaped keeps the engine's widths.
  if (m_fine.on && MayShape(units, length)) m_fine.on = false;
  auto measure = [&](int32_t start, int32_t count) {
    if (count <= 0) return 0;
    if (exact.bound()) return exact.width(units, start, count);
    return m_fine.on ? m_fine.span(units, static_cast<int32_t>(text.length()), start, count)
                     : font.rangeWidth(units, start, count);
  };

  CellBox textBox = box;
  // A repeat character fills the cell's room (or the fill alignment repeats
  // the whole text).
  if (formatted.fillPosition >= 0 && formatted.fillChar != 0 && !wrap) {
    const int32_t before = measure(0, length);
    const KrString one(static_cast<KrChar>(formatted.fillChar));
    const int32_t unit = std::max(1, widthOf(one));
    int32_t copies = std::min<int32_t>(std::max(0, (roomAcross - before) / unit), 4096);
    // The fill stands after the spaces the skip marks before it put in the
    // shown text ("_($* " fills after the dollar sign, not before it).
    int32_t marks = 0;
    for (int32_t i = 0; i < formatted.skipMarkCount(); ++i) marks += formatted.skipMarkPosition(i) <= formatted.fillPosition;
    const int32_t at = std::min(formatted.fillPosition + marks, length);
    auto fill = [&](int32_t n) {
      KrString filled(reinterpret_cast<const KrChar*>(units), static_cast<uint32_t>(at));
      for (int32_t i = 0; i < n; ++i) filled += one;
      filled += KrString(reinterpret_cast<const KrChar*>(units) + at, static_cast<uint32_t>(length - at));
      return filled;
    };
    KrString filled = fill(copies);
    // At a printed page's exact advances the copies add up to more than a
    // whole pixel each: as many as fit.
    for (int32_t tries = 0; exact.bound() && copies > 0 && tries < 8; ++tries) {
      const int32_t over = widthOf(filled) - roomAcross;
      if (over <= 0) break;
      copies = std::max(0, copies - std::max(1, over / unit));
      filled = fill(copies);
    }
    text = filled;
    units = reinterpret_cast<const uint16_t*>(text.unicode());
    exact.reset();
  } else if (align == kAlignFill && !wrap && length > 0) {
    const int32_t w = std::max(1, measure(0, length));
    const int32_t copies = std::min<int32_t>(std::max(1, roomAcross / w), 4096);
    KrString filled;
    const KrString once = text;
    for (int32_t i = 0; i < copies; ++i) filled += once;
    text = filled;
    units = reinterpret_cast<const uint16_t*>(text.unicode());
    exact.reset();
    h = kAlignLeft;
  }
  int32_t n = static_cast<int32_t>(text.length());
  // Thai consonants over a lower vowel take their form without the
  // descender when the face draws it: the cell's face, or each rich run's
  // own (the forms keep the text's length, so the runs' indexes hold).
  RichSegments rich;
  const bool hasRich = richSegmentsOf(cell, format, units, n, &rich);
  {
    bool thai = false;
    for (int32_t i = 0; i < n && !thai; ++i) thai = units[i] == 0x0E0D || units[i] == 0x0E10;
    if (thai) {
      std::u16string mapped(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(n));
      uint16_t* m = reinterpret_cast<uint16_t*>(&mapped[0]);
      auto hasForms = [](KrFontContext* f) {
        return f->charWidthUnrotated(0xF700) != 0 && f->charWidthUnrotated(0xF70F) != 0;
      };
      if (!hasRich) {
        ThaiForms(m, n, hasForms(&font));
      } else {
        std::vector<bool> forms;
        for (const auto& context : rich.context) forms.push_back(hasForms(context.get()));
        ThaiFormsInRuns(m, n, rich.start, forms);
      }
      text = KrString(reinterpret_cast<const KrChar*>(mapped.data()), static_cast<uint32_t>(mapped.size()));
      units = reinterpret_cast<const uint16_t*>(text.unicode());
      exact.reset();
      rich.resetExact();
    }
  }

  // A turn of a full circle or more draws as its remainder (450 as 90).
  const uint16_t rotation = format != nullptr ? static_cast<uint16_t>(format->alignWord1 % 360) : 0;
  if (rotation > 0 && rotation <= 180) {
    // Text turned upwards stands at the cell's right by the general rule
    // (a turned text's start is at its bottom).
    const uint16_t across = align == kAlignGeneral && (isText || textFormat) && rotation <= 90 ? static_cast<uint16_t>(kAlignRight) : h;
    paintRotatedText(painter, &font, text, rotation, across, valign, box, margin, clip, cellFont, wrap);
    painter->selectFont(previous);
    return;
  }
  std::vector<CellTextLine> lines;
  int32_t widest = 0;
  // Text flags: a text that does not wrap is one line that may spill; a cell
  // with an icon or a data bar leaves room for it. Either keeps all lines.
  uint32_t textFlags = wrap ? 0 : kTextSpills;
  if (m_condIconCells.count((static_cast<int64_t>(row) << 16) | col) != 0)
    textFlags |= kTextIconRoom;
  // Text is drawn from the top of its em box (the baseline one size lower).
  const int32_t fontPx = std::max(1, font.height());
  const int32_t lineHeight = lineHeightOf(fontPx);
  const int32_t room = box.bottom - box.top - 1;
  const int32_t spread = rotation != 0                ? kSpreadNone
                         : align == kAlignJustify     ? kSpreadJustify
                         : align == kAlignDistributed ? kSpreadDistribute
                                                      : kSpreadNone;
  // A line of rich text is as high as its tallest run's font.
  auto richHeight = [&](int32_t start, int32_t count) {
    const int32_t px = rich.tallest(start, count);
    return linePitchOf(px > 0 ? px : fontPx);
  };
  if (rotation == 255) {
    // Stacked: one character a line, top to bottom.
    for (int32_t i = 0; i < n && static_cast<int32_t>(lines.size()) < kMaxCellLines; ++i) {
      if (IsLineEnd(units[i])) continue;
      CellTextLine l;
      l.start = i;
      l.end = i + 1;
      l.width = measure(i, 1);
      widest = std::max(widest, l.width);
      lines.push_back(l);
    }
  } else {
    uint64_t look = 1469598103934665603ull;
    auto mix = [&look](uint64_t v) { look = (look ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(font.height()));
    mix(m_fine.on ? 1 : 0);
    mix(reinterpret_cast<uintptr_t>(cellFont));
    mix(reinterpret_cast<uintptr_t>(rule));
    mix(pivot.bold ? 1 : 0);
    mix(exact.bound() ? 1 : 0);
    BreakRoom breakRoom{};
    breakRoom.height = room;
    breakRoom.lineHeight = linePitchOf(fontPx);
    breakRoom.flags = textFlags;
    breakRoom.halfAdvance = cellFont != nullptr && cellFont->script != 0;
    // Rich text is broken with each run's own font (and its half advance
    // when raised or lowered), each line as high as its tallest run.
    std::function<int32_t(int32_t, int32_t)> lineMeasure = measure;
    if (hasRich) {
      breakRoom.halfAdvance = false;
      breakRoom.heightOf = richHeight;
      lineMeasure = [&rich, units](int32_t start, int32_t count) {
        return count <= 0 ? 0 : rich.width(units, start, count);
      };
      for (const uint32_t v : *cell->runs()) mix(v);
    }
    LayoutCellText(row, col, units, n, wrap ? std::max(1, cellWidth) : 0, look, lineMeasure, &lines,
                   &widest, spread, breakRoom);
  }
  bool richLines = hasRich && rotation != 255;

  if (align == kAlignCentreAcross && !merged) {
    // Centred over the run of following cells that are empty and centred
    // across selection too.
    int32_t runLast = itemCol;
    for (int32_t ci = itemCol + 1; ci < m_cols.count(); ++ci) {
      const int32_t next = m_cols.at(ci).index;
      const xlsCellFormat* f = formatAt(row, next);
      if (!isBlank(row, next) || f == nullptr || f->hAlign != kAlignCentreAcross) break;
      textBox.left = std::min(textBox.left, m_cols.at(ci).startPx);
      textBox.right = std::max(textBox.right, m_cols.at(ci).endPx);
      runLast = ci;
    }
    // A text centred in the run that lies beyond its own cell opens the
    // borders inside the run, as a spilling text does; one wider than the
    // run spills on below.
    const int32_t runWidth = textBox.right - textBox.left;
    const int32_t centre = textBox.left + runWidth / 2;
    if (runLast > itemCol && !formulas && !wrap && rotation != 255 && widest <= runWidth - 2 * margin &&
        (centre - widest / 2 < box.left + margin || centre + (widest + 1) / 2 > box.right - margin))
      m_spills.push_back(Spill{row, textBox.left, textBox.right, itemCol, runLast});
  }
  // The areas the text is drawn in: its box and the paint's clip, cut by
  // each of the view's text clip areas that is set.
  KrRect textClip(std::max<int32_t>(textBox.left, clip.left), std::max<int32_t>(textBox.top, clip.top),
                  std::min<int32_t>(textBox.right - 1, clip.right),
                  std::min<int32_t>(textBox.bottom - 1, clip.bottom));
  std::vector<std::function<void()>> eraseGrid;  // grid lines the spill covers, drawn with the text
  // The box a spilling centred text is centred in: its own cell's.
  CellBox centreBox = textBox;
  if (!formulas && !wrap && !merged && rotation != 255 && widest > cellWidth &&
      !(align == kAlignCentreAcross && widest <= textBox.right - textBox.left - 2 * margin)) {
    if (!isText) {
      // A number (or a date) that does not fit shows as "#" across the cell.
      const KrString hash(static_cast<KrChar>('#'));
      const int32_t unit = std::max(1, widthOf(hash));
      const int32_t copies = HashRunLength((box.right - box.left - 2 * margin) * advanceDiv, unit);
      KrString hashes;
      for (int32_t i = 0; i < copies; ++i) hashes += hash;
      text = hashes;
      units = reinterpret_cast<const uint16_t*>(text.unicode());
      exact.reset();
      n = copies;
      widest = m_fine.on ? measure(0, copies) : copies * unit / advanceDiv;
      lines.assign(1, CellTextLine());
      lines[0].start = 0;
      lines[0].end = copies;
      lines[0].width = widest;
      if (advanceDiv != 1) {
        // Centred by the width the half-size glyphs take as drawn.
        const ScriptPlace script = enterScript(&font, cellFont, 0);
        lines[0].width = font.textWidth(&hashes);
        leaveScript(&font, script);
      }
      richLines = false;
      h = kAlignCentre;
    } else {
      // A text spills over the empty cells beside it.
      const int32_t need = widest + 2 * margin + indentPx;
      int32_t l = box.left, r = box.right;
      // A text runs on to the right of a left-aligned cell, to the left of a
      // right-aligned one. Forward is towards the following columns, which
      // lie to the left on a right-to-left sheet.
      const bool rightward = h == kAlignLeft || h == kAlignCentre || h == kAlignJustify;
      const bool leftward = h == kAlignRight || h == kAlignCentre;
      const bool forward = m_cols.isMirrored() ? leftward : rightward;
      const bool backward = m_cols.isMirrored() ? rightward : leftward;
      // On a screen with frozen columns a text stays within its own part:
      // the records of the other part lie elsewhere on screen (scrolling
      // ones partly under the frozen ones), so crossing into them would
      // make the frozen part change with the scroll. Only while the
      // scrolling columns go straight on from the frozen ones may a frozen
      // column's text run on into them.
      int32_t segFirst = 0, segLast = m_cols.count() - 1;
      const int32_t frozenRecords = m_bPanes ? m_cols.getFrozenRecords() : 0;
      if (frozenRecords > 0) {
        if (itemCol < frozenRecords) {
          if (!m_bColsContinue) segLast = frozenRecords - 1;
        } else {
          segFirst = frozenRecords;
        }
      }
      // A centred text stays centred on its own cell and spills half its
      // excess each way; the others spill all of it to one side.
      const int32_t own = box.right - box.left;
      const int32_t ahead = forward && backward ? (need - own + 1) / 2 : need - own;
      const int32_t behind = forward && backward ? need - own - ahead : need - own;
      // How far the text area reaches past its cell after (before) it.
      const bool mirrored = m_cols.isMirrored();
      const auto after = [&] { return mirrored ? box.left - l : r - box.right; };
      const auto before = [&] { return mirrored ? r - box.right : box.left - l; };
      for (int32_t ci = itemCol + 1; forward && ci <= segLast && after() < ahead; ++ci) {
        if (!isBlank(row, m_cols.at(ci).index)) break;
        l = std::min(l, m_cols.at(ci).startPx);
        r = std::max(r, m_cols.at(ci).endPx);
      }
      for (int32_t ci = itemCol - 1; backward && ci >= segFirst && before() < behind; --ci) {
        if (!isBlank(row, m_cols.at(ci).index)) break;
        l = std::min(l, m_cols.at(ci).startPx);
        r = std::max(r, m_cols.at(ci).endPx);
      }
      if (forward && backward) centreBox = box;
      // The span keeps the column records the text may cross: beside
      // frozen columns the records of the other part may lie at the same
      // pixels, and their borders are not the text's to open.
      if (l < box.left || r > box.right) m_spills.push_back(Spill{row, l, r, segFirst, segLast});
      textBox.left = l;
      textBox.right = r;
      textClip.left = std::max<int32_t>(textBox.left, clip.left);
      textClip.right = std::min<int32_t>(textBox.right - 1, clip.right);
      // The spilled text covers the grid lines between the cells it crosses.
      for (int32_t ci = segFirst; ci <= segLast; ++ci) {
        const rcitem& c = m_cols.at(ci);
        if (c.endPx <= l || c.endPx >= r || !m_bShowGridNow) continue;
        const xlsCellFormat* f = formatAt(row, c.index);
        const xlsCellFill* fill =
            f != nullptr && m_pBook != nullptr ? m_pBook->getFillAt(f->fillIndex) : nullptr;
        const xlsCellFormat* nf =
            ci + 1 < m_cols.count() ? formatAt(row, m_cols.at(ci + 1).index) : nullptr;
        const xlsCellFill* nfill =
            nf != nullptr && m_pBook != nullptr ? m_pBook->getFillAt(nf->fillIndex) : nullptr;
        if ((fill != nullptr && fill->pattern > 0) || (nfill != nullptr && nfill->pattern > 0))
          continue;
        const int32_t gx = c.endPx;
        eraseGrid.push_back([this, painter, gx, &box] {
          fillInTextAreas(painter, gx - 1, box.top, gx, box.bottom - 1, kCellColour);
        });
      }
    }
  }

  // The lines' widths (a rich line measured run by run, as drawn) and
  // heights; a line of rich text is as high as its tallest run and stands
  // on that font's baseline.
  const bool isNumeric = isNumber && !isText && !textFormat;
  for (CellTextLine& l : lines) {
    l.numeric = isNumeric;
    l.height = lineHeight;
    if (richLines && lines.size() > 1) {
      l.basePx = rich.tallest(l.start, l.end - l.start);
      if (l.basePx > 0) l.height = lineHeightOf(l.basePx);
    }
    if (richLines && l.end > l.start) {
      int32_t w = 0;
      const KrString part(reinterpret_cast<const KrChar*>(units) + l.start, static_cast<uint32_t>(l.end - l.start));
      l.rich = drawRichLine(painter, cell, part, format, 0, 0, &w, l.start, l.basePx);
      if (l.rich) l.width = w;
    }
    if (!l.rich && l.glyphX.empty() && l.width == 0 && l.end > l.start) l.width = measure(l.start, l.end - l.start);
    // A line with right-to-left text stands in display order: its
    // right-to-left stretches read from the right, in the order the
    // text's direction gives them.
    if (!l.rich && rotation != 255 && l.end > l.start && l.glyphX.empty()) {
      // The shown text holds the line's units (else they are looked at apart).
      const bool inText = reinterpret_cast<const uint16_t*>(text.unicode()) == units &&
                          static_cast<int32_t>(text.length()) >= l.end;
      bool rtl = false;
      if (inText) {
        rtl = KrHasRtlChar(&text, l.start, l.end - l.start);
      } else {
        const KrString part(reinterpret_cast<const KrChar*>(units) + l.start, static_cast<uint32_t>(l.end - l.start));
        rtl = KrHasRtlChar(&part, 0, part.length());
      }
      if (rtl) {
        KrString shown = VisualOrder(units + l.start, l.end - l.start, readsFromRight);
        if (shown.length() > 0) {
          l.visual.assign(reinterpret_cast<const char16_t*>(shown.unicode()), static_cast<size_t>(shown.length()));
          l.width = DrawVisualLine(nullptr, &font, l.visual, 0, 0) / advanceDiv;
        }
      }
    }
    // On a printed page every glyph is drawn where the exact advances put it.
    if (exact.bound() && !l.rich && rotation != 255 && l.end > l.start && l.visual.empty()) {
      if (l.glyphX.empty()) {
        PositionGlyphs(measure, {l.start, l.end - l.start}, &l.glyphX);
        for (int32_t& gx : l.glyphX) gx /= advanceDiv;
        l.width = l.glyphX.back();
      }
      l.placed = true;
    }
  }
  // Lines before the last follow at the pitch.
  for (size_t i = 0; i + 1 < lines.size() && rotation != 255; ++i)
    lines[i].height = linePitchOf(richLines && lines[i].basePx > 0 ? lines[i].basePx : fontPx);
  int32_t total = 0;
  for (const CellTextLine& l : lines) total += l.height;
  int32_t y = textBox.top + margin / 2;
  // Lines taller than the cell stand from its top, unless the text is one
  // spilling line, which keeps its vertical alignment.
  const bool aligned = (textFlags & kTextSpills) != 0 || total < room;
  if (aligned && valign == 1) y = box.top + (room - total) / 2;
  // Vertically justified and distributed text stands from the top as well.
  if (aligned && valign == 2) y = box.bottom - 1 - total - margin / 2;
  if (aligned && total > room && valign != 0)
    y = std::max(y, box.top - (total - room) * (valign == 1 ? 1 : 2) / 2);
  // One line in a row too low for it keeps its descenders clear of the
  // grid line below: it rises into the room over its capitals (the top of
  // its em box) instead, as far as a quarter of its size. Its ink ends
  // within its line height. Lines that fill the cell start from its top as
  // that one line does: their first stands where the row's one-line cells
  // stand, the lines after it follow at the pitch.
  if (!lines.empty() && !(richLines && lines[0].rich) &&
      (lines.size() == 1 || (!aligned && rotation != 255))) {
    const int32_t firstPx = richLines && lines[0].basePx > 0 ? lines[0].basePx : fontPx;
    const int32_t inkBottom = y + (lines.size() == 1 ? lines[0].height : lineHeightOf(firstPx));
    if (inkBottom > box.bottom - 1) y -= std::min(inkBottom - (box.bottom - 1), firstPx / 4);
  }
  PlaceLines(&lines, h, h == kAlignCentre ? centreBox.left : textBox.left,
             h == kAlignCentre ? centreBox.right : textBox.right, margin, indentPx, y);

  // With both of the view's areas the text is drawn in the two at once;
  // with one, in the part of its box inside it. A merged range keeps to
  // the first area: the pane beside draws its own part of the range.
  auto cut = [](const KrRect& a, const KrRect& b) {
    return KrRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
  };
  auto drawable = [](const KrRect& r) { return r.right > r.left && r.bottom > r.top; };
  if (m_bTextAreaA && m_bTextAreaB && !merged) {
    m_drawArea[0] = cut(textClip, m_textAreaA);
    m_drawArea[1] = cut(textClip, m_textAreaB);
    m_nDrawAreas = 0;
    for (const KrRect& a : {m_drawArea[0], m_drawArea[1]})
      if (drawable(a)) m_drawArea[m_nDrawAreas++] = a;
    if (m_nDrawAreas == 1) textClip = m_drawArea[0];
    if (m_nDrawAreas == 0) textClip = KrRect(0, 0, 0, 0);
  } else if (m_bTextAreaA || m_bTextAreaB) {
    textClip = cut(textClip, m_bTextAreaA ? m_textAreaA : m_textAreaB);
    if (!drawable(textClip)) textClip = KrRect(0, 0, 0, 0);
  }
  if (m_nDrawAreas == 2) {
    // Two clip areas: the painter's second and third clip rectangles take
    // the glyphs, the solid lines are cut to each; the clip rectangle is
    // the box around both.
    KrRect secondSaved, thirdSaved;
    painter->getSecondaryClipRectA(&secondSaved);
    painter->getSecondaryClipRectB(&thirdSaved);
    const KrRect saved = painter->getClipRect();
    const KrRect around(std::min(m_drawArea[0].left, m_drawArea[1].left), std::min(m_drawArea[0].top, m_drawArea[1].top),
                        std::max(m_drawArea[0].right, m_drawArea[1].right),
                        std::max(m_drawArea[0].bottom, m_drawArea[1].bottom));
    painter->setClipRect(&around);
    painter->setSecondaryClipRectA(&m_drawArea[0]);
    painter->setSecondaryClipRectB(&m_drawArea[1]);
    for (const auto& erase : eraseGrid) erase();
    for (const CellTextLine& l : lines) DrawLine(painter, &font, cellFont, cell, format, units, l, &text);
    painter->setSecondaryClipRectB(&thirdSaved);
    painter->setSecondaryClipRectA(&secondSaved);
    painter->setClipRect(saved.isNull() ? nullptr : &saved);
  } else if (drawable(textClip)) {
    const KrRect saved = painter->getClipRect();
    painter->setClipRect(&textClip);
    m_nDrawAreas = 0;
    for (const auto& erase : eraseGrid) erase();
    for (const CellTextLine& l : lines) DrawLine(painter, &font, cellFont, cell, format, units, l, &text);
    painter->setClipRect(saved.isNull() ? nullptr : &saved);
  }
  m_nDrawAreas = 0;
  painter->selectFont(previous);
}

void xlsPainter::DrawLine(KrPainter* painter, KrFontContext* font, const xlsFont* cellFont,
                          const xlsCellRecord* cell, const xlsCellFormat* format, const uint16_t* units,
                          const CellTextLine& line, const KrString* text) const {
  const int32_t length = line.end - line.start;
  if (length <= 0) return;
  const uint16_t* u = units + line.start;
  const int32_t top = line.y - line.height;
  const int32_t x = line.x;
  const int32_t w = line.width;
  if (line.rich) {
    const KrString part(reinterpret_cast<const KrChar*>(u), static_cast<uint32_t>(length));
    drawRichLine(painter, cell, part, format, x, top, nullptr, line.start, line.basePx);
    return;
  }
  if (!line.visual.empty()) {
    // Right-to-left text, already in display order and joined.
    const ScriptPlace script = enterScript(font, cellFont, top);
    DrawVisualLine(painter, font, line.visual, x, script.top);
    leaveScript(font, script);
    DrawRunDecorations(painter, cellFont, x, script.top, w, script.px, font->colorRGB());
    return;
  }
  // Each glyph shaped with its neighbours, the Thai marks moved (a line
  // without Arabic or Thai letters has none to shape).
  const ScriptPlace script = enterScript(font, cellFont, top);
  std::vector<ShapedGlyph> shapes;
  const bool shaped = MayShape(u, length) &&
                      ShapeGlyphs(u, length, KrFontContext::thaiFaceKind(), font->cellHeight(), &shapes);
  // A line spread over its cell: its positions say where each glyph goes.
  const bool spread = line.glyphX.size() == static_cast<size_t>(length) + 1;
  // A device that takes text as text sets each word with the font's own advances.
  const int32_t textMode = painter->slot70();
  if (spread && line.placed && textMode != 1 && textMode != 2) {
    const std::vector<int32_t>& gx = line.glyphX;
    drawGlyphs(painter, font, u, shapes, shaped, 0, length, x, script.top,
               [&](int32_t i) { return gx[static_cast<size_t>(i)]; }, nullptr, &gx);
  } else if (spread) {
    // The room went to the spaces between words (each word is drawn whole,
    // the font shaping it) or, in East Asian text without them, between
    // the characters (each glyph is drawn alone), as the positions were made.
    const std::vector<int32_t>& gx = line.glyphX;
    auto isSpace = [](uint16_t c) { return c == ' ' || c == 0x3000; };
    bool words = false, eastAsian = false;
    for (int32_t i = 0; i < length; ++i) {
      if (i > 0 && isSpace(u[i - 1]) && !isSpace(u[i])) words = true;
      eastAsian = eastAsian || breaksAround(u[i]);
    }
    const bool glyphByGlyph = !words && eastAsian;
    int32_t from = 0;
    while (from < length) {
      if (isSpace(u[from])) {
        ++from;
        continue;
      }
      int32_t to = from + 1;
      while (!glyphByGlyph && to < length && !isSpace(u[to])) ++to;
      const int32_t wordX = gx[static_cast<size_t>(from)];
      if (wordX < w) {
        // Inside a word the glyphs keep their own advances.
        // A line of one word goes as the shown text itself (no copy of it).
        drawGlyphs(
            painter, font, u, shapes, shaped, from, to, x, script.top,
            [&](int32_t i) {
              return wordX + (i == from ? 0 : font->rangeWidth(u, from, i - from));
            },
            text);
      }
      from = to;
    }
  } else if (m_fine.on && !shaped && m_fine.units == units) {
    // A screen's small text: each glyph where the larger font's widths put
    // it.
    for (int32_t i = 0; i < length;) {
      const int32_t k = CharUnits(u, i, length);
      if (u[i] != ' ') {
        const KrString one(reinterpret_cast<const KrChar*>(u) + i, static_cast<uint32_t>(k));
        font->drawString(painter, x + m_fine.span(units, m_fine.length, line.start, i), script.top, &one, k,
                         nullptr);
      }
      i += k;
    }
  } else {
    drawGlyphs(painter, font, u, shapes, shaped, 0, length, x, script.top,
               [&](int32_t i) { return i == 0 ? 0 : font->rangeWidth(u, 0, i); }, text);
  }
  leaveScript(font, script);
  DrawRunDecorations(painter, cellFont, x, script.top, w, script.px, font->colorRGB());
}

// Turned text: the font engine turns each glyph; where a glyph's ink lands,
// turned and unturned, is found by drawing it once into a scratch image.
// Each glyph's ink then goes where the line's rectangle, turned about its
// centre, carries the unturned glyph's ink, and the turned line's ink box
// is placed in the cell by the alignment. Turned text stays inside its cell.
void xlsPainter::DrawRotatedGlyph(KrPainter* painter, KrFontContext* font, const KrString& text, int32_t x,
                                  int32_t y, int32_t angle) {
  const int32_t n = static_cast<int32_t>(text.length());
  if (painter == nullptr || font == nullptr || n <= 0) return;
  KrFontContext* old = painter->selectFont(font);
  font->setRotation(angle);
  font->drawString(painter, x, y, &text, n, nullptr);
  font->setRotation(0);
  painter->selectFont(old);
}

void xlsPainter::paintRotatedText(KrPainter* painter, KrFontContext* font, const KrString& text,
                                  uint16_t rotation, uint16_t h, uint16_t valign,
                                  const CellBox& box, int32_t margin, const KrRect& clip,
                                  const xlsFont* decor, bool wrap) {
  const int32_t n = static_cast<int32_t>(text.length());
  if (n <= 0) return;
  // Counterclockwise 1-90 and clockwise 91-180 (by rotation - 90); the
  // engine turns clockwise (device pixels, y down).
  const int32_t angle = rotation <= 90 ? 360 - rotation : rotation - 90;
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.unicode());
  const int32_t fontPx = std::max(1, font->height());
  // The lines: at the text's line breaks and, for text turned a quarter
  // with wrapping on, where the cell's height is full; the lines follow
  // one another across the turned text (the first at the text's left when
  // it reads upwards).
  std::vector<std::pair<int32_t, int32_t>> lines;
  const bool quarter = angle == 90 || angle == 270;
  const int32_t along = std::max(1, box.bottom - box.top - 2 * margin);
  BreakRoom all{};
  BreakLines(units, n, wrap && quarter ? along : 0, kMaxCellLines,
             [&](int32_t start, int32_t count) { return count <= 0 ? 0 : font->rangeWidth(units, start, count); },
             &lines, all);
  if (lines.empty()) return;
  const int32_t pitch = linePitchOf(fontPx);
  // The pen positions along each unturned line, measured before anything
  // is turned, and the line each character is on.
  std::vector<int32_t> pens(static_cast<size_t>(n) + 1, 0), lineOf(static_cast<size_t>(n) + 1, -1);
  std::vector<int32_t> lineWidths(lines.size(), 0);
  for (size_t l = 0; l < lines.size(); ++l) {
    const int32_t start = lines[l].first, count = lines[l].second;
    for (int32_t i = 0; i <= count && start + i <= n; ++i) {
      pens[static_cast<size_t>(start + i)] = i == 0 ? 0 : font->rangeWidth(units, start, i);
      if (i < count) lineOf[static_cast<size_t>(start + i)] = static_cast<int32_t>(l);
    }
    lineWidths[l] = count > 0 ? font->rangeWidth(units, start, count) : 0;
  }
  const int32_t width = lineWidths[0];
  std::vector<ShapedGlyph> shapes;
  ShapeGlyphs(units, n, KrFontContext::thaiFaceKind(), font->cellHeight(), &shapes);
  const double t = angle * 3.14159265358979323846 / 180.0;
  // Quarter turns exactly, so glyphs of one line round alike.
  const double cosT = angle % 90 == 0 ? static_cast<double>(std::lround(std::cos(t))) : std::cos(t);
  const double sinT = angle % 90 == 0 ? static_cast<double>(std::lround(std::sin(t))) : std::sin(t);
  // The line's rectangle runs from its pen start at the top of the em box.
  const double cx = width / 2.0, cy = fontPx / 2.0;
  auto turn = [&](double x, double y, double* tx, double* ty) {
    *tx = cx + cosT * (x - cx) - sinT * (y - cy);
    *ty = cy + sinT * (x - cx) + cosT * (y - cy);
  };
  const int32_t size = std::min<int32_t>(6 * fontPx + 16, 1024);
  KrDib scratch;
  if (scratch.create(size, size, 16) != 1 || scratch.bits() == nullptr) return;
  const int32_t stride = scratch.bytesPerLine(32);
  struct Ink {
    bool any = false;
    int32_t l = 0, t = 0, r = 0, b = 0;  // relative to the draw point
    double midX() const { return (l + r) / 2.0; }
    double midY() const { return (t + b) / 2.0; }
  };
  // Where the ink of a glyph's text drawn at `turnBy` lands.
  auto inkOf = [&](const KrString& glyph, int32_t turnBy) {
    std::memset(scratch.bits(), 0xFF, static_cast<size_t>(stride) * static_cast<size_t>(size));
    {
      KrPainter measuring;
      if (measuring.begin(&scratch)) DrawRotatedGlyph(&measuring, font, glyph, size / 2, size / 2, turnBy);
    }
    Ink ink;
    int32_t l = size, tp = size, r = -1, bt = -1;
    for (int32_t y = 0; y < size; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(scratch.bits() + static_cast<size_t>(y) * stride);
      for (int32_t x = 0; x < size; ++x) {
        if (row[x] == 0xFFFF) continue;
        l = std::min(l, x), r = std::max(r, x), tp = std::min(tp, y), bt = std::max(bt, y);
      }
    }
    if (r < 0) return ink;
    ink.any = true;
    ink.l = l - size / 2, ink.t = tp - size / 2, ink.r = r - size / 2, ink.b = bt - size / 2;
    return ink;
  };
  std::unordered_map<std::u16string, std::pair<Ink, Ink>> inks;  // unturned, turned
  struct Placed {
    KrString glyph;
    int32_t x, y;  // the draw point, before the placement in the cell
  };
  std::vector<Placed> placed;
  int32_t minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
  for (int32_t i = 0; i < n; ++i) {
    const ShapedGlyph& g = shapes[static_cast<size_t>(i)];
    if (IsLineEnd(units[i]) || lineOf[static_cast<size_t>(i)] < 0) continue;
    const double down = static_cast<double>(lineOf[static_cast<size_t>(i)]) * pitch;
    const KrString glyph(reinterpret_cast<const KrChar*>(g.text.data()), static_cast<uint32_t>(g.text.size()));
    auto hit = inks.find(g.text);
    if (hit == inks.end()) hit = inks.emplace(g.text, std::make_pair(inkOf(glyph, 0), inkOf(glyph, angle))).first;
    const Ink& flat = hit->second.first;
    const Ink& turned = hit->second.second;
    if (!flat.any || !turned.any) continue;  // a space: nothing to draw
    // The unturned ink's centre on the line, turned with the line.
    const double pen = pens[static_cast<size_t>(i)];
    double tx = 0, ty = 0;
    turn(pen + g.dx + flat.midX(), down + g.dy + flat.midY(), &tx, &ty);
    Placed p{glyph, static_cast<int32_t>(std::lround(tx - turned.midX())),
             static_cast<int32_t>(std::lround(ty - turned.midY()))};
    minX = std::min(minX, p.x + turned.l), maxX = std::max(maxX, p.x + turned.r);
    minY = std::min(minY, p.y + turned.t), maxY = std::max(maxY, p.y + turned.b);
    placed.push_back(p);
  }
  if (placed.empty()) return;
  // The underlines and the strike-out, as segments of the unturned line,
  // turned like the glyphs.
  struct Segment {
    double x0, y0, x1, y1;
  };
  std::vector<Segment> segments;
  const int32_t thick = std::max(1, fontPx / 14);
  if (decor != nullptr && (decor->underline != 0 || decor->strikeout != 0)) {
    const double baseline = fontPx;
    std::vector<double> rows;
    if (decor->underline != 0) {
      const double under = baseline + std::max(2, fontPx / 7);
      rows.push_back(under);
      if (decor->underline == 2 || decor->underline == 4) rows.push_back(under + 2 * thick);
    }
    if (decor->strikeout != 0) rows.push_back(baseline - fontPx * 3 / 10);
    for (size_t l = 0; l < lines.size(); ++l)
    for (const double row : rows) {
      const double y = row + static_cast<double>(l) * pitch;
      Segment g;
      turn(0, y, &g.x0, &g.y0);
      turn(lineWidths[l], y, &g.x1, &g.y1);
      segments.push_back(g);
      minX = std::min<int32_t>(minX, static_cast<int32_t>(std::floor(std::min(g.x0, g.x1))));
      maxX = std::max<int32_t>(maxX, static_cast<int32_t>(std::ceil(std::max(g.x0, g.x1))) + thick - 1);
      minY = std::min<int32_t>(minY, static_cast<int32_t>(std::floor(std::min(g.y0, g.y1))));
      maxY = std::max<int32_t>(maxY, static_cast<int32_t>(std::ceil(std::max(g.y0, g.y1))) + thick - 1);
    }
  }
  const int32_t inkW = maxX - minX + 1, inkH = maxY - minY + 1;
  int32_t x = box.left + margin;
  if (h == kAlignRight) x = box.right - 1 - margin - inkW;
  if (h == kAlignCentre) x = box.left + (box.right - box.left - inkW) / 2;
  int32_t y = box.bottom - 1 - margin - inkH;
  if (valign == 0) y = box.top + margin;
  if (valign == 1) y = box.top + (box.bottom - box.top - inkH) / 2;
  KrRect cellClip(std::max<int32_t>(box.left, clip.left), std::max<int32_t>(box.top, clip.top),
                  std::min<int32_t>(box.right - 1, clip.right),
                  std::min<int32_t>(box.bottom - 1, clip.bottom));
  if (cellClip.right <= cellClip.left || cellClip.bottom <= cellClip.top) return;
  const KrRect saved = painter->getClipRect();
  painter->setClipRect(&cellClip);
  for (const Placed& p : placed)
    DrawRotatedGlyph(painter, font, p.glyph, p.x - minX + x, p.y - minY + y, angle);
  // The turned decorations, stamped along each segment in the text's colour.
  const uint32_t colour = font->colorRGB() & 0xFFFFFF;
  for (const Segment& g : segments) {
    const double len = std::hypot(g.x1 - g.x0, g.y1 - g.y0);
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(len * 2)));
    for (int32_t i = 0; i <= steps; ++i) {
      const double f = static_cast<double>(i) / steps;
      const int32_t dx = static_cast<int32_t>(std::lround(g.x0 + (g.x1 - g.x0) * f)) - minX + x;
      const int32_t dy = static_cast<int32_t>(std::lround(g.y0 + (g.y1 - g.y0) * f)) - minY + y;
      painter->fillSolidRect(dx, dy, dx + thick, dy + thick, colour);
    }
  }
  painter->setClipRect(saved.isNull() ? nullptr : &saved);
}

bool xlsPainter::richSegmentsOf(const xlsCellRecord* cell, const xlsCellFormat* format,
                                const uint16_t* units, int32_t length, RichSegments* out) const {
  out->start.clear();
  out->font.clear();
  out->context.clear();
  const std::vector<uint32_t>* runs = cell != nullptr ? cell->runs() : nullptr;
  const xlsTextBuffer* own = cell != nullptr ? cell->getText() : nullptr;
  if (runs == nullptr || runs->size() < 3 || own == nullptr || m_pBook == nullptr ||
      length <= 0 || own->getLength() != length) {
    return false;
  }
  for (int32_t i = 0; i < length; ++i) {
    if (!SameOrThaiForm(own->charAt(i), units[i])) return false;
  }
  const xlsFont* cellFont = format != nullptr ? m_pBook->getFontOf(format) : nullptr;
  out->length = length;
  out->start.push_back(0);
  out->font.push_back(cellFont);
  for (size_t k = 0; k + 2 < runs->size(); k += 3) {
    const int32_t start = static_cast<int32_t>((*runs)[k + 1]);
    if (start < 0 || start >= length) continue;
    const xlsFont* f = m_pBook->getFontAt(static_cast<int32_t>((*runs)[k]));
    if (start == out->start.back()) {
      out->font.back() = f;
    } else if (start > out->start.back()) {
      out->start.push_back(start);
      out->font.push_back(f);
    }
  }
  for (const xlsFont* f : out->font) {
    auto font = std::make_unique<KrFontContext>();
    // A run without a face of its own keeps the cell's.
    applyFont(font.get(), cellFont);
    applyFont(font.get(), f);
    if (m_bPrintedPage) {
      auto exact = std::make_unique<xlsExactAdvances>();
      const xlsFont* sized = f != nullptr ? f : cellFont != nullptr ? cellFont : m_pBook->getDefaultFont();
      exact->bind(*font, lineTwipsOf(sized), m_nDpiX, m_nZoom, &m_advances);
      out->exact.push_back(std::move(exact));
    }
    out->context.push_back(std::move(font));
  }
  return true;
}

// A line of a cell with rich-text runs: units [lineStart, lineStart + the
// line's length) of the cell's text, each run in its own font (the text
// before the first run in the cell's), from (x, top); with `width` given
// nothing is drawn and the line's width is stored. False, with nothing
// drawn, when the cell has no runs or the line is not part of the cell's
// text; the caller then draws it in the cell's font.
bool xlsPainter::drawRichLine(KrPainter* painter, const xlsCellRecord* cell, const KrString& line,
                              const xlsCellFormat* format, int32_t x, int32_t top,
                              int32_t* width, int32_t lineStart, int32_t basePx) const {
  const xlsTextBuffer* own = cell->getText();
  if (own == nullptr || m_pBook == nullptr || lineStart < 0) return false;
  const int32_t ownLength = own->getLength();
  const int32_t length = static_cast<int32_t>(line.length());
  if (lineStart + length > ownLength) return false;
  std::u16string text(static_cast<size_t>(ownLength), u' ');
  for (int32_t i = 0; i < ownLength; ++i) text[static_cast<size_t>(i)] = own->charAt(i);
  // The line is drawn as given: a Thai consonant in it may stand in its
  // form without the descender.
  for (int32_t i = 0; i < length; ++i) {
    char16_t& at = text[static_cast<size_t>(lineStart + i)];
    if (!SameOrThaiForm(at, line.at(i).unicode())) return false;
    at = static_cast<char16_t>(line.at(i).unicode());
  }
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.data());
  RichSegments segments;
  if (!richSegmentsOf(cell, format, units, ownLength, &segments)) return false;
  const xlsFont* cellFont = format != nullptr ? m_pBook->getFontOf(format) : nullptr;
  // Every run stands on the baseline of the cell's font (or of `basePx`).
  const int32_t cellPx =
      basePx > 0 ? basePx
                 : std::max(1, static_cast<int32_t>(rclist::twipsToPx(lineTwipsOf(cellFont), m_nResY)));
  int32_t at = x;
  for (size_t k = 0; k < segments.start.size(); ++k) {
    const int32_t from = std::max(lineStart, segments.start[k]);
    const int32_t to = std::min(lineStart + length,
                                k + 1 < segments.start.size() ? segments.start[k + 1] : ownLength);
    if (to <= from) continue;
    KrFontContext& font = *segments.context[k];
    const KrString part(reinterpret_cast<const KrChar*>(units) + from,
                        static_cast<uint32_t>(to - from));
    const int32_t runPx = std::max(1, font.height());
    // A printed page's glyphs stand at the run's exact advances.
    std::vector<int32_t> placed;
    if (k < segments.exact.size()) {
      const int32_t div = segments.font[k] != nullptr && segments.font[k]->script != 0 ? 2 : 1;
      placed.assign(static_cast<size_t>(length) + 1, 0);
      for (int32_t i = from; i <= to; ++i)
        placed[static_cast<size_t>(i - lineStart)] = segments.exact[k]->width(units, from, i - from) / div;
    }
    const ScriptPlace script = enterScript(&font, segments.font[k], top + cellPx - runPx);
    const int32_t w = placed.empty() ? font.textWidth(&part) : placed[static_cast<size_t>(to - lineStart)];
    if (width == nullptr) {
      KrFontContext* previous = painter->selectFont(&font);
      // The run's glyphs shaped with their neighbours on the line (also
      // across the run's ends) and the Thai marks moved by the run's face.
      const uint16_t* lineUnits = units + lineStart;
      std::vector<ShapedGlyph> shapes;
      const bool shaped =
          ShapeGlyphs(lineUnits, length, KrFontContext::thaiFaceKind(), font.cellHeight(), &shapes);
      const int32_t textMode = painter->slot70();
      const bool exactPlaces = !placed.empty() && textMode != 1 && textMode != 2;
      drawGlyphs(
          painter, &font, lineUnits, shapes, shaped, from - lineStart, to - lineStart, at, script.top,
          [&](int32_t i) {
            const int32_t first = from - lineStart;
            if (exactPlaces) return placed[static_cast<size_t>(i)];
            return i == first ? 0 : font.rangeWidth(lineUnits, first, i - first);
          },
          nullptr, exactPlaces ? &placed : nullptr);
      DrawRunDecorations(painter, segments.font[k], at, script.top, w, script.px,
                         font.colorRGB());
      painter->selectFont(previous);
    }
    leaveScript(&font, script);
    at += w;
  }
  if (width != nullptr) *width = at - x;
  return true;
}

// The font engine draws glyphs only: underlines (single, double and their
// accounting forms) and the strike-through line are drawn here, under and
// through a line of text that starts at (x, top) and is `width` wide.
void xlsPainter::DrawRunDecorations(KrPainter* painter, const xlsFont* f, int32_t x, int32_t top,
                                    int32_t width, int32_t fontPx, uint32_t rgb) const {
  if (f == nullptr || width <= 0 || (f->underline == 0 && f->strikeout == 0)) return;
  const uint32_t colour = rgb & 0xFFFFFF;  // the text's colour, red in the low byte
  const int32_t thick = std::max(1, fontPx / 14);
  const int32_t baseline = top + fontPx;
  if (f->underline != 0) {
    const int32_t under = baseline + std::max(2, fontPx / 7);
    fillInTextAreas(painter, x, under, x + width, under + thick, colour);
    if (f->underline == 2 || f->underline == 4) {
      fillInTextAreas(painter, x, under + 2 * thick, x + width, under + 3 * thick, colour);
    }
  }
  if (f->strikeout != 0) {
    const int32_t through = baseline - fontPx * 3 / 10;
    fillInTextAreas(painter, x, through, x + width, through + thick, colour);
  }
}

void xlsPainter::paintTexts(KrPainter* painter, const KrRect& clip) {
  if (!m_bPaintContents) return;
  // One string for the shown text of every cell of this pass: each cell
  // writes into its block instead of making two heap blocks of its own.
  KrString cellText;
  const TextSlotRestore lend{&m_pCellText, m_pCellText};
  m_pCellText = &cellText;
  forEachCellBox(
      [&](int32_t row, int32_t col, int32_t ci, const CellBox& box, const xlsRange* merged) {
        if (merged == nullptr) {
          const xlsFont* rule = condFontAt(row, col);
          if (rule != nullptr)
            DrawCellTextWithRule(painter, row, col, ci, box, false, clip, rule);
          else
            DrawCellText(painter, row, col, ci, box, false, clip);
        } else if (m_bScreen || m_bPrintedPage || (merged->row1 >= m_area.row1 && merged->col1 >= m_area.col1)) {
          // A screen or a printed page shows the text of an area begun
          // before it too (where its whole box places it).
          const xlsFont* rule = condFontAt(merged->row1, merged->col1);
          if (rule != nullptr)
            DrawCellTextWithRule(painter, merged->row1, merged->col1, ci, box, true, clip, rule);
          else
            DrawCellText(painter, merged->row1, merged->col1, ci, box, true, clip);
        }
      });
  if (m_bCellTypeOutline) paintCellTypeOutline(painter);
}

void xlsPainter::paintCellTypeOutline(KrPainter* painter) {
  // A point wide (20 twips), along the cell's box or its merged range's.
  const int32_t w = std::max(1, static_cast<int32_t>(rclist::twipsToPx(20, m_nResX)));
  const int32_t h = std::max(1, static_cast<int32_t>(rclist::twipsToPx(20, m_nResY)));
  forEachCellBox([&](int32_t row, int32_t col, int32_t, const CellBox& box, const xlsRange* merged) {
    const xlsCellRecord* cell = m_pSheet->getCell(merged ? merged->row1 : row, merged ? merged->col1 : col);
    if (cell == nullptr) return;
    // Colours as the painter takes them (blue in the high byte).
    const uint32_t colour = cell->isFormula() ? 0x0000FF : cell->getType() == xlsValue::kEmpty ? 0xFF0000 : 0x00FF00;
    painter->fillSolidRect(box.left, box.top, box.right, box.top + h, colour);
    painter->fillSolidRect(box.left, box.bottom - h, box.right, box.bottom, colour);
    painter->fillSolidRect(box.left, box.top, box.left + w, box.bottom, colour);
    painter->fillSolidRect(box.right - w, box.top, box.right, box.bottom, colour);
  });
}

void xlsPainter::relayout(bool rows, int32_t originPx) {
  rclist& list = rows ? m_rows : m_cols;
  if (m_pSheet == nullptr || list.count() == 0) return;
  const int32_t first = list.at(0).index;
  const int32_t last = rows ? m_area.row2 : m_area.col2;
  const bool mirrored = list.isMirrored();
  list.build(m_pSheet, rows, first, last, rows ? m_nResY : m_nResX, originPx);
  if (mirrored) list.mirror();
  // The objects move with the cells.
  m_bObjectsDirty = true;
  if (!m_bZoomChanged) buildObjectItems();
}

void xlsPainter::beginPaint(KrPainter* painter, const xlsRange& area, const KrRect* clip) {
  const xlsSheetWindow* window = windowOf();
  // The filter buttons' rectangles are this paint's.
  if (xlsAutoFilter* filter = m_pSheet != nullptr ? m_pSheet->getAutoFilter() : nullptr)
    if (filter->popup != nullptr) filter->popup->buttonRects.clear();
  if (xlsCondFormatHolder* holder = xlsCondFormatHolder::peekHolder(m_pSheet)) {
    xlsCondPaintState state;
    state.context = painter;
    state.resX = m_nResX;
    state.resY = m_nResY;
    const int32_t area4[4] = {m_cols.getStartPx(), m_rows.getStartPx(), m_cols.getEndPx(), m_rows.getEndPx()};
    std::copy(area4, area4 + 4, state.area);
    if (clip != nullptr) {
      const int32_t clip4[4] = {clip->left, clip->top, clip->right, clip->bottom};
      std::copy(clip4, clip4 + 4, state.clip);
    }
    state.zoom = m_nZoom;
    state.firstRow = area.row1;
    xlsCondFormatHolder::setPaintState(holder, state);
  }
  m_bShowGridNow = m_bShowGrid && (window == nullptr || window->isShowGrid());
  m_bShowZeros = window == nullptr || window->isShowZeros();
  m_spills.clear();
}

void xlsPainter::layScreenColumns(int32_t anchor, int64_t cellsPx, int32_t first, int32_t last, int32_t frozenFirst,
                                  int32_t frozenCount, int32_t shiftPx, int32_t layFrom, const ScreenPlace& screen,
                                  bool rtl) {
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); };
  // A right-to-left screen is laid with its cells' start on the screen at
  // 0 and mirrored across what the screen shows of them: the first column
  // ends at the screen's right edge (within its margin and band).
  const bool across = rtl && screen.width > 0;
  const int64_t start = across ? std::max<int64_t>(cellsPx, 0) : 0;
  if (frozenCount > 0) {
    m_cols.buildFrozen(m_pSheet, false, frozenFirst, frozenCount, anchor, layFrom, last, m_nResX, clamp(cellsPx - start),
                       shiftPx);
  } else {
    m_cols.buildFrom(m_pSheet, false, anchor, cellsPx - start - std::max(shiftPx, 0), std::max(first, layFrom), last,
                     m_nResX, clamp(across ? 0 : cellsPx));
  }
  m_bMirroredScreen = across;
  if (across) {
    m_cols.mirrorWithin(0, clamp(int64_t{screen.width} - start));
  } else if (rtl) {
    m_cols.mirror();
  }
}

bool xlsPainter::layoutArea(const xlsRange& area, int32_t x, int32_t y, int32_t* bandWidth,
                            int32_t* bandHeight, const ScreenPlace* screen) {
  if (m_pSheet == nullptr) return false;
  m_area = area;
  m_pane = PaneRecords();
  m_bPanes = false;
  m_bScreen = screen != nullptr;
  m_bMirroredScreen = false;
  m_nBandLastRow = screen != nullptr ? screen->bandLastRow : -1;
  m_bViewBands = false;
  const xlsSheetWindow* window = windowOf();
  const bool rtl = window != nullptr && window->isRightToLeft();
  int32_t bandW = 0, bandH = 0;
  headingBandsPx(&bandW, &bandH);
  applyIndexLimits();
  syncMetrics();
  if (screen != nullptr) {
    m_rows.buildFrom(m_pSheet, true, screen->anchorRow, int64_t{y} + bandH, area.row1, area.row2, m_nResY, y + bandH);
    layScreenColumns(screen->anchorCol, int64_t{x} + bandW, area.col1, area.col2, 0, 0, 0, -1, *screen, rtl);
  } else {
    m_rows.build(m_pSheet, true, area.row1, area.row2, m_nResY, y + bandH);
    m_cols.build(m_pSheet, false, area.col1, area.col2, m_nResX, rtl ? x : x + bandW);
    if (rtl) m_cols.mirror();
  }
  if (bandWidth != nullptr) *bandWidth = bandW;
  if (bandHeight != nullptr) *bandHeight = bandH;
  return true;
}

bool xlsPainter::paint(KrPainter* painter, const xlsRange& requested, int32_t x, int32_t y,
                       const KrRect* clip, const ScreenPlace* screen) {
  if (painter == nullptr || m_pSheet == nullptr) return false;
  // A scrap thumbnail shows the copied block alone.
  xlsRange area = requested;
  xlsClipboard::scrapThumbnailRange(&area);
  m_condFonts.clear();
  m_condIconCells.clear();
  if (m_condEvaluator != nullptr && m_pSheet->peekCondFormatHolder() == nullptr) m_condEvaluator.reset();
  // Room for the heading bands before the cells.
  int32_t bandW = 0, bandH = 0;
  layoutArea(area, x, y, &bandW, &bandH, screen);
  const xlsSheetWindow* window = windowOf();
  const bool rtl = window != nullptr && window->isRightToLeft();
  beginPaint(painter, area, clip);
  const KrRect whole = clip != nullptr ? *clip : KrRect(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);
  const KrRect saved = painter->getClipRect();
  if (clip != nullptr) painter->setClipRect(clip);
  painter->fillSolidRect(m_cols.getStartPx(), m_rows.getStartPx(), m_cols.getEndPx(),
                         m_rows.getEndPx(), kCellColour);
  paintBeyondEnd(painter, screenRect(painter, clip));
  paintGrid(painter);
  paintFills(painter);
  paintTexts(painter, whole);
  if (clip != nullptr && m_nBorderBleed > 0) {
    // The borders of the area's first column and row lie partly before it
    // (right of it when the columns run from the right).
    const int32_t bleed = m_nBorderBleed;
    const KrRect wider(clip->left - (rtl ? 0 : bleed), clip->top - bleed, clip->right + (rtl ? bleed : 0), clip->bottom);
    painter->setClipRect(&wider);
    paintBorders(painter);
    painter->setClipRect(clip);
  } else {
    paintBorders(painter);
  }
  paintCommentMarks(painter);
  paintSparklines(painter, whole);
  prepareObjectItems();
  paintObjects(painter, whole);
  finishObjectPass();
  // The filter buttons lie over the objects as well.
  paintFilterButtons(painter);
  paintObjectSelection(painter, whole);
  if (m_rangeOutlinePaint) m_rangeOutlinePaint(painter, whole);
  if ((m_bRowHeadings || m_bColHeadings) && xlsClipboard::getScrapThumbnail() == 0) {
    const int32_t left = rtl ? m_cols.getEndPx() : x;
    paintHeadings(painter, left, y, left + bandW, y + bandH);
  }
  painter->setClipRect(saved.isNull() ? nullptr : &saved);
  return true;
}

bool xlsPainter::paneRecords(int32_t pane, PaneRecords* out) const {
  // Rows (columns) before the frozen record count are the frozen part.
  const bool scrollingRows = pane == 2 || pane == 3, scrollingCols = pane == 1 || pane == 3;
  const int32_t fr = m_rows.getFrozenRecords(), fc = m_cols.getFrozenRecords();
  PaneRecords p;
  p.scrollingRows = scrollingRows;
  p.scrollingCols = scrollingCols;
  p.row0 = scrollingRows ? fr : 0;
  p.row1 = scrollingRows ? m_rows.count() - 1 : fr - 1;
  p.col0 = scrollingCols ? fc : 0;
  p.col1 = scrollingCols ? m_cols.count() - 1 : fc - 1;
  if (p.row1 < p.row0 || p.col1 < p.col0) return false;
  *out = p;
  return true;
}

bool xlsPainter::inPane(int32_t rowRecord, int32_t colRecord) const {
  if (m_pane.row0 < 0) return true;
  return rowRecord >= m_pane.row0 && rowRecord <= m_pane.row1 && colRecord >= m_pane.col0 &&
         colRecord <= m_pane.col1;
}

bool xlsPainter::getPaneRect(int32_t pane, KrRect* out) const {
  PaneRecords p;
  if (out == nullptr || pane < 0 || pane > 3 || !paneRecords(pane, &p)) return false;
  // The scrolling part starts after the frozen one (its first record may
  // start under it).
  const int32_t top = p.scrollingRows ? m_rows.getFrozenEndPx() : m_rows.getStartPx();
  const int32_t bottom = p.scrollingRows ? m_rows.getEndPx() : m_rows.getFrozenEndPx();
  int32_t left = p.scrollingCols ? m_cols.getFrozenEndPx() : m_cols.getStartPx();
  int32_t right = p.scrollingCols ? m_cols.getEndPx() : m_cols.getFrozenEndPx();
  if (m_cols.isMirrored()) {
    const int32_t both = m_cols.getStartPx() + m_cols.getEndPx();
    const int32_t l = both - right;
    right = both - left;
    left = l;
  }
  if (right <= left || bottom <= top) return false;
  *out = KrRect(left, top, right, bottom);
  return true;
}

bool xlsPainter::isCellInPane(int32_t row, int32_t col, int32_t pane) const {
  const int32_t r = m_rows.getFrozenCount(), c = m_cols.getFrozenCount();
  switch (pane) {
    case 1: return row < r && col < c;
    case 2: return row < r && col >= c;
    case 3: return row >= r && col < c;
    case 4: return row >= r && col >= c;
    default: return true;
  }
}

bool xlsPainter::getCellPaneRect(int32_t row, int32_t col, KrRect* out) const {
  const int32_t ri = m_rows.find(row), ci = m_cols.find(col);
  if (out == nullptr || ri < 0 || ci < 0) return false;
  KrRect r(m_cols.at(ci).startPx, m_rows.at(ri).startPx, m_cols.at(ci).endPx, m_rows.at(ri).endPx);
  // The pane the cell's records belong to keeps what of it shows.
  const bool scrollingRows = ri >= m_rows.getFrozenRecords(), scrollingCols = ci >= m_cols.getFrozenRecords();
  KrRect pane;
  if (m_bPanes && getPaneRect((scrollingRows ? 2 : 0) + (scrollingCols ? 1 : 0), &pane)) {
    r = KrRect(std::max(r.left, pane.left), std::max(r.top, pane.top), std::min(r.right, pane.right),
               std::min(r.bottom, pane.bottom));
  }
  const int32_t areaLeft = m_cols.getStartPx(), areaTop = m_rows.getStartPx();
  r.left = std::max(r.left, areaLeft);
  r.top = std::max(r.top, areaTop);
  r.right = std::min(r.right, m_cols.getEndPx());
  r.bottom = std::min(r.bottom, m_rows.getEndPx());
  if (r.right <= r.left || r.bottom <= r.top) return false;
  *out = r;
  return true;
}

int32_t xlsPainter::getRangeRect(int32_t row1, int32_t col1, int32_t row2, int32_t col2, KrRect* out,
                                 bool rowsFrozen, bool colsFrozen) {
  if (out == nullptr || m_pSheet == nullptr || m_pSheet->getRowInfoList() == nullptr ||
      m_pSheet->getColumnInfoList() == nullptr) {
    return 0;
  }
  if (row2 < row1) std::swap(row1, row2);
  if (col2 < col1) std::swap(col1, col2);
  // Per axis: a range wholly in the frozen part, when that is asked for,
  // is placed in the frozen frame; otherwise the laid records it has give
  // its span (from a frozen record across to a scrolling one), and one
  // with none is placed in the scrolling frame.
  const PaneRecords kept = m_pane;
  m_pane.scrollingRows = !(rowsFrozen && m_rows.hasFrozen() && row2 < m_rows.getFirstScrollIndex());
  m_pane.scrollingCols = !(colsFrozen && m_cols.hasFrozen() && col2 < m_cols.getFirstScrollIndex());
  int64_t top = rowPx(row1, 0, false), bottom = rowPx(row2 + 1, 0, false);
  int64_t left = columnPx(col1, 0, false), right = columnPx(col2 + 1, 0, false);
  int32_t s0 = 0, s1 = 0;
  // The laid records give the span; a range reaching past the first or
  // last laid record keeps the size of the indexes beyond it, so that an
  // object cut by the painted area's edge is cut there, not squeezed.
  auto beyond = [](const rclist& rc, const xlsRowColInfoList* info, int32_t first, int32_t last, int32_t* start,
                   int32_t* end) {
    const int32_t lo = rc.at(0).index, hi = rc.at(rc.count() - 1).index;
    int64_t a = *start, b = *end;
    if (first < lo) a -= rc.getMetrics().pixelsOf(info->positionOf(lo) - info->positionOf(first));
    if (last > hi) b += rc.getMetrics().pixelsOf(info->positionOf(last + 1) - info->positionOf(hi + 1));
    *start = static_cast<int32_t>(std::max<int64_t>(-(1 << 29), a));
    *end = static_cast<int32_t>(std::min<int64_t>(1 << 29, b));
  };
  // A screen lays only what it shows: a range wholly in its scrolling
  // part keeps the place the walk of the sheet gives it (rowPx, columnPx).
  const bool walkedRows = m_bScreen && (!m_rows.hasFrozen() || row1 >= m_rows.getFirstScrollIndex());
  const bool walkedCols = m_bScreen && (!m_cols.hasFrozen() || col1 >= m_cols.getFirstScrollIndex());
  if (m_pane.scrollingRows && !walkedRows && m_rows.getSpan(row1, row2, &s0, &s1)) {
    if (!m_rows.hasFrozen()) beyond(m_rows, m_pSheet->getRowInfoList(), row1, row2, &s0, &s1);
    top = s0;
    bottom = s1;
  }
  if (m_pane.scrollingCols && !walkedCols && !m_cols.isMirrored() && m_cols.getSpan(col1, col2, &s0, &s1)) {
    if (!m_cols.hasFrozen()) beyond(m_cols, m_pSheet->getColumnInfoList(), col1, col2, &s0, &s1);
    left = s0;
    right = s1;
  }
  m_pane = kept;
  auto px = [](int64_t v) { return static_cast<int32_t>(std::max<int64_t>(-(1 << 29), std::min<int64_t>(v, 1 << 29))); };
  const int32_t l = px(left), t = px(top), r = px(right), b = px(bottom);
  // Left to right (the frozen end is kept so on a mirrored sheet too): the
  // scrolling cells start at the frozen end.
  const int32_t frozenX = m_cols.getFrozenEndPx();
  const int32_t frozenY = m_rows.getFrozenEndPx();
  const int32_t endX = m_cols.getEndPx(), endY = m_rows.getEndPx();
  int32_t answer;
  if (r <= frozenX || l >= endX || b <= frozenY || t >= endY) {
    answer = 0;
  } else if (l >= frozenX && r <= endX && t >= frozenY && b <= endY) {
    answer = 1;
  } else {
    answer = 2;
  }
  *out = KrRect(l - 1, t - 1, r, b);
  return answer;
}

bool xlsPainter::cellAtPixel(int32_t x, int32_t y, int32_t* row, int32_t* col) const {
  const int32_t r = m_rows.indexAtPixel(y), c = m_cols.indexAtPixel(x);
  if (r < 0 || c < 0) return false;
  if (row != nullptr) *row = r;
  if (col != nullptr) *col = c;
  return true;
}

bool xlsPainter::cellAtPixel(int32_t x, int32_t y, xlsCellPosition* cell, bool rowOrNext, bool colOrNext) const {
  // Both lookups go to a copy, so a miss leaves the caller's address as
  // it was.
  xlsCellPosition found;
  if (cell != nullptr) found = *cell;
  if (!m_rows.indexAtPixel(y, &found, rowOrNext)) return false;
  if (!m_cols.indexAtPixel(x, &found, colOrNext)) return false;
  if (cell != nullptr) *cell = found;
  return true;
}

void xlsPainter::paintSectionLines(KrPainter* painter) {
  // The frozen boundary shows in palette colour 0 over everything else,
  // with grid lines switched off too.
  const uint32_t colour = colourOf(0);
  const int32_t top = m_rows.getStartPx(), bottom = m_rows.getEndPx();
  const int32_t left = m_cols.getStartPx(), right = m_cols.getEndPx();
  if (m_cols.hasFrozen()) {
    int32_t x = m_cols.getFrozenEndPx() - 1;
    if (m_cols.isMirrored()) x = left + right - m_cols.getFrozenEndPx();
    painter->fillSolidRect(x, top, x + 1, bottom, colour);
  }
  if (m_rows.hasFrozen()) {
    const int32_t y = m_rows.getFrozenEndPx() - 1;
    painter->fillSolidRect(left, y, right, y + 1, colour);
  }
}

void xlsPainter::paintBeyondEnd(KrPainter* painter, const KrRect& view) {
  const xlsSheetWindow* window = windowOf();
  if (!m_bScreen || m_bPrintedPage || window == nullptr || m_rows.count() == 0 || m_cols.count() == 0) return;
  const uint32_t colour = colourOf(static_cast<uint32_t>(window->getOutsideColor()));
  const rcitem& lastCol = m_cols.at(m_cols.count() - 1);
  const rcitem& lastRow = m_rows.at(m_rows.count() - 1);
  const bool mirrored = m_cols.isMirrored();
  // Only a list that ran out of lines leaves room after its last one.
  if (lastCol.bLast != 0) {
    if (!mirrored && lastCol.endPx < view.right) {
      painter->fillSolidRect(lastCol.endPx, view.top, view.right, view.bottom, colour);
    } else if (mirrored && lastCol.startPx > view.left) {
      painter->fillSolidRect(view.left, view.top, lastCol.startPx, view.bottom, colour);
    }
  }
  if (lastRow.bLast != 0 && lastRow.endPx < view.bottom) {
    // The band below the last row reaches a little past the last column.
    if (!mirrored) {
      painter->fillSolidRect(view.left, lastRow.endPx, std::min(view.right, lastCol.endPx + 3), view.bottom, colour);
    } else {
      painter->fillSolidRect(std::max(view.left, lastCol.startPx - 3), lastRow.endPx, view.right, view.bottom, colour);
    }
  }
}

void xlsPainter::paintWindowEnd(KrPainter* painter) {
  const xlsSheetWindow* window = windowOf();
  if (window == nullptr || m_rows.count() == 0 || m_cols.count() == 0) return;
  const uint32_t colour = colourOf(0);
  const int32_t top = m_rows.getStartPx(), bottom = m_rows.getEndPx();
  const int32_t left = m_cols.getStartPx(), right = m_cols.getEndPx();
  // The layout marks a last record that reached the window's last index
  // (past hidden ones too); a frozen part's own mark is its section line.
  const rcitem& lastRow = m_rows.at(m_rows.count() - 1);
  if (lastRow.bLast != 0 && m_rows.count() > m_rows.getFrozenRecords())
    painter->fillSolidRect(left, lastRow.endPx - 1, right, lastRow.endPx, colour);
  const rcitem& lastCol = m_cols.at(m_cols.count() - 1);
  if (lastCol.bLast != 0 && m_cols.count() > m_cols.getFrozenRecords()) {
    // The last column's far edge (its left one on a mirrored sheet).
    const int32_t x = m_cols.isMirrored() ? lastCol.startPx : lastCol.endPx - 1;
    painter->fillSolidRect(x, top, x + 1, bottom, colour);
  }
}

void xlsPainter::layoutPaneLists(const xlsRange& area, int32_t x, int32_t y, const PaneOrigin& origin,
                                 int32_t* bandWidth, int32_t* bandHeight) {
  const xlsSheetWindow* window = windowOf();
  const int32_t frozenRows = window != nullptr ? window->getFrozenRows() : 0;
  const int32_t frozenCols = window != nullptr ? window->getFrozenCols() : 0;
  const bool rtl = window != nullptr && window->isRightToLeft();
  m_area = area;
  m_pane = PaneRecords();
  m_bPanes = true;
  m_bScreen = origin.screen != nullptr;
  m_bMirroredScreen = false;
  m_nBandLastRow = origin.screen != nullptr ? origin.screen->bandLastRow : -1;
  m_bViewBands = false;
  int32_t bandW = 0, bandH = 0;
  headingBandsPx(&bandW, &bandH);
  applyIndexLimits();
  syncMetrics();
  // Frozen records first, then the scrolling ones from the view's origin.
  m_rows.buildFrozen(m_pSheet, true,
                     frozenRows > 0 && window != nullptr ? std::max(window->getFrozenFirstRow(), area.row1) : 0,
                     std::max(frozenRows, 0), std::max(origin.firstRow, area.row1), origin.layRow, area.row2, m_nResY,
                     y + bandH, origin.shiftY);
  const int32_t frozenFirstCol =
      frozenCols > 0 && window != nullptr ? std::max(window->getFrozenFirstCol(), area.col1) : 0;
  if (origin.screen != nullptr) {
    layScreenColumns(std::max(origin.firstCol, area.col1), int64_t{x} + bandW, area.col1, area.col2, frozenFirstCol,
                     std::max(frozenCols, 0), origin.shiftX, origin.layCol, *origin.screen, rtl);
  } else {
    m_cols.buildFrozen(m_pSheet, false, frozenFirstCol, std::max(frozenCols, 0), std::max(origin.firstCol, area.col1),
                       area.col2, m_nResX, rtl ? x : x + bandW, origin.shiftX);
    if (rtl) m_cols.mirror();
  }
  if (bandWidth != nullptr) *bandWidth = bandW;
  if (bandHeight != nullptr) *bandHeight = bandH;
}

bool xlsPainter::layoutPanes(const xlsRange& wholeArea, int32_t x, int32_t y, const PaneOrigin& origin) {
  if (m_pSheet == nullptr) return false;
  const xlsSheetWindow* window = windowOf();
  xlsRange area = wholeArea;
  if (window != nullptr) {
    area.row2 = std::max(area.row1, std::min(area.row2, window->getMaxRow()));
    area.col2 = std::max(area.col1, std::min(area.col2, window->getMaxCol()));
  }
  if (window == nullptr || (window->getFrozenRows() <= 0 && window->getFrozenCols() <= 0)) {
    xlsRange from = area;
    from.row1 = std::min(std::max(area.row1, origin.firstRow), area.row2);
    from.col1 = std::min(std::max(area.col1, origin.firstCol), area.col2);
    if (origin.screen != nullptr) {
      ScreenPlace screen = *origin.screen;
      screen.anchorRow = from.row1;
      screen.anchorCol = from.col1;
      from.row1 = std::min(std::max(from.row1, origin.layRow), from.row2);
      from.col1 = std::min(std::max(from.col1, origin.layCol), from.col2);
      return layoutArea(from, x - origin.shiftX, y - origin.shiftY, nullptr, nullptr, &screen);
    }
    return layoutArea(from, x - origin.shiftX, y - origin.shiftY);
  }
  layoutPaneLists(area, x, y, origin, nullptr, nullptr);
  return true;
}

bool xlsPainter::paintPanes(KrPainter* painter, const xlsRange& wholeArea, int32_t x, int32_t y,
                            const KrRect* clip, const PaneOrigin& origin) {
  if (painter == nullptr || m_pSheet == nullptr) return false;
  const xlsSheetWindow* window = windowOf();
  const int32_t frozenRows = window != nullptr ? window->getFrozenRows() : 0;
  const int32_t frozenCols = window != nullptr ? window->getFrozenCols() : 0;
  // A window limited to fewer rows or columns shows no more of them; a
  // scrap thumbnail shows the copied block alone.
  xlsRange area = wholeArea;
  xlsClipboard::scrapThumbnailRange(&area);
  if (window != nullptr) {
    area.row2 = std::max(area.row1, std::min(area.row2, window->getMaxRow()));
    area.col2 = std::max(area.col1, std::min(area.col2, window->getMaxCol()));
  }
  if (frozenRows <= 0 && frozenCols <= 0) {
    xlsRange from = area;
    from.row1 = std::min(std::max(area.row1, origin.firstRow), area.row2);
    from.col1 = std::min(std::max(area.col1, origin.firstCol), area.col2);
    ScreenPlace screen;
    if (origin.screen != nullptr) {
      screen = *origin.screen;
      screen.anchorRow = from.row1;
      screen.anchorCol = from.col1;
      from.row1 = std::min(std::max(from.row1, origin.layRow), from.row2);
      from.col1 = std::min(std::max(from.col1, origin.layCol), from.col2);
    }
    if (!paint(painter, from, x - origin.shiftX, y - origin.shiftY, clip, origin.screen != nullptr ? &screen : nullptr))
      return false;
    const KrRect saved = painter->getClipRect();
    if (clip != nullptr) painter->setClipRect(clip);
    paintWindowEnd(painter);
    painter->setClipRect(saved.isNull() ? nullptr : &saved);
    return true;
  }
  m_condFonts.clear();
  m_condIconCells.clear();
  if (m_condEvaluator != nullptr && m_pSheet->peekCondFormatHolder() == nullptr) m_condEvaluator.reset();
  const bool rtl = window->isRightToLeft();
  int32_t bandW = 0, bandH = 0;
  layoutPaneLists(area, x, y, origin, &bandW, &bandH);
  beginPaint(painter, area, clip);
  const KrRect whole = clip != nullptr ? *clip : KrRect(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);
  const KrRect saved = painter->getClipRect();
  auto clipTo = [&](const KrRect& r) {
    KrRect c(std::max(r.left, whole.left), std::max(r.top, whole.top), std::min(r.right, whole.right),
             std::min(r.bottom, whole.bottom));
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    painter->setClipRect(&c);
    return c;
  };
  clipTo(whole);
  painter->fillSolidRect(m_cols.getStartPx(), m_rows.getStartPx(), m_cols.getEndPx(), m_rows.getEndPx(),
                         kCellColour);
  paintBeyondEnd(painter, screenRect(painter, clip));
  // The cells pane by pane, each clipped to itself; the headings bitmap
  // leaves the scrolling cells out.
  auto paneDrawn = [&](int32_t pane) { return pane != 3 || !m_update.headingsBitmap; };
  auto eachPane = [&](const std::function<void(const KrRect&)>& paintOne) {
    for (int32_t pane = 0; pane < 4; ++pane) {
      PaneRecords records;
      KrRect rect;
      if (!paneDrawn(pane) || !paneRecords(pane, &records) || !getPaneRect(pane, &rect)) continue;
      m_pane = records;
      paintOne(clipTo(rect));
    }
    m_pane = PaneRecords();
  };
  // The scrolling columns continue the frozen ones when nothing of them is
  // scrolled away: a frozen column's text may then go on across the
  // boundary, in the two areas (its pane and the one beside it).
  bool colsContinue = false;
  {
    const int32_t fc = m_cols.getFrozenRecords();
    if (fc > 0 && fc < m_cols.count() && m_cols.at(fc).startPx == m_cols.at(fc - 1).endPx && !rtl) {
      colsContinue = true;
      for (int32_t c = m_cols.at(fc - 1).index + 1; c < m_cols.at(fc).index && colsContinue; ++c)
        colsContinue = m_pSheet->isColumnHidden(c);
    }
  }
  m_bColsContinue = colsContinue;
  // Grids and fills of every pane first, then the texts over them (a text
  // may reach into the pane beside its own), then the borders.
  eachPane([&](const KrRect&) {
    paintGrid(painter);
    paintFills(painter);
  });
  for (int32_t pane = 0; pane < 4; ++pane) {
    PaneRecords records;
    KrRect rect, beside;
    if (!paneDrawn(pane) || !paneRecords(pane, &records) || !getPaneRect(pane, &rect)) continue;
    m_pane = records;
    const KrRect paneClip = clipTo(rect);
    const bool across =
        colsContinue && !records.scrollingCols && paneDrawn(pane + 1) && getPaneRect(pane + 1, &beside);
    if (across) {
      const KrRect besideClip(std::max(beside.left, whole.left), std::max(beside.top, whole.top),
                              std::min(beside.right, whole.right), std::min(beside.bottom, whole.bottom));
      const KrRect both(paneClip.left, paneClip.top, std::max(paneClip.right, besideClip.right),
                        std::max(paneClip.bottom, besideClip.bottom));
      setTextClipAreas(&paneClip, &besideClip);
      painter->setClipRect(&both);
      paintTexts(painter, both);
      setTextClipAreas(nullptr, nullptr);
    } else {
      paintTexts(painter, paneClip);
    }
  }
  m_pane = PaneRecords();
  m_bColsContinue = false;
  eachPane([&](const KrRect&) { paintBorders(painter); });
  // Marks and sparklines: each pane places them in its own frame, so what
  // is scrolled away hides under the frozen part.
  eachPane([&](const KrRect& paneClip) {
    paintCommentMarks(painter);
    paintSparklines(painter, paneClip);
  });
  // The objects once each, placed in their own pane (or across the
  // boundary) and cut at what that shows.
  clipTo(whole);
  prepareObjectItems();
  paintObjects(painter, whole);
  finishObjectPass();
  clipTo(whole);
  eachPane([&](const KrRect&) { paintFilterButtons(painter); });
  clipTo(whole);
  paintObjectSelection(painter, whole);
  clipTo(whole);
  if (m_rangeOutlinePaint) m_rangeOutlinePaint(painter, whole);
  clipTo(whole);
  paintSectionLines(painter);
  paintWindowEnd(painter);
  if ((m_bRowHeadings || m_bColHeadings) && xlsClipboard::getScrapThumbnail() == 0) {
    const int32_t left = rtl ? m_cols.getEndPx() : x;
    paintHeadings(painter, left, y, left + bandW, y + bandH);
  }
  painter->setClipRect(saved.isNull() ? nullptr : &saved);
  return true;
}

int32_t xlsPainter::headerEndPx(bool rows) const {
  const rclist& list = rows ? m_rows : m_cols;
  return list.count() > 0 ? list.getStartPx() - 1 : -1;
}

void xlsPainter::paintBlank(xlsGraphics* graphics, const KrRect& viewRect) const {
  if (graphics == nullptr) return;
  const int32_t left = headerEndPx(false), top = headerEndPx(true);
  graphics->fillRectColor(left + 1, top + 1, viewRect.right - left, viewRect.bottom - top, kBlankColour, 100);
}

void xlsPainter::RecordRange(const rclist& list, int32_t first, int32_t last, int32_t* lo, int32_t* hi) {
  if (first < 0) {
    *lo = 0;
    *hi = list.count() - 1;
  } else {
    *lo = first;
    *hi = last;
  }
}
