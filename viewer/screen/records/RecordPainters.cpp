/*
 * Turns records of a document page into painter calls: each painter checks its record, maps
 * document units to pixels through a small mapper, selects a font and draws the text one character
 * at a time. A font entry is decoded into a font context by one shared routine, which the
 * measuring and box-layout functions also use, so that they work with the same sizes as the
 * drawing. A context must be selected into the view's painter before text is drawn with it, and
 * the painter's former context is put back before the local one goes out of scope. Measuring needs
 * no painter.
 */
#include "viewer/screen/records/RecordPainters.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/records/ViewerTextObject.h"

namespace {

constexpr uint32_t kSourceCopy = 0x00CC0020;
constexpr int32_t kDefaultSize = 240;  // twips: 12 points
constexpr uint32_t kGridLine = 0xD0D0D0;

// Keeps the resolutions and zoom as they were at construction but reads the scroll origin from the
// view at each call, so the view must outlive it.
struct Mapper {
  const KrDocView* view;
  int32_t resX, resY, zoom;

  // Values that are not positive fall back: the vertical resolution takes the horizontal one
  // before it takes 96. With 203 across and 0 down both become 203, with 0 and 0 both become 96.
  explicit Mapper(const KrDocView* v)
      : view(v),
        resX(v->m_nResX > 0 ? v->m_nResX : 96),
        resY(v->m_nResY > 0 ? v->m_nResY : (v->m_nResX > 0 ? v->m_nResX : 96)),
        zoom(v->m_nZoom > 0 ? v->m_nZoom : 10000) {}
  // The value is scaled first and the scroll origin, which is in pixels, is taken off afterwards.
  // A value that scales to 500 with a scroll of 120 lands at 380. The subtraction runs in 64 bits
  // and is narrowed only at the end.
  int32_t x(int64_t v) const {
    return KrPoint::wrap(int64_t{KrLogToPixel(KrPoint::wrap(v), resX, zoom)} - view->m_nScrollX);
  }
  int32_t y(int64_t v) const {
    return KrPoint::wrap(int64_t{KrLogToPixelEx(KrPoint::wrap(v), resY, false, zoom)} - view->m_nScrollY);
  }
};

bool AltMode(const KrDocView* view) { return (view->m_wFlags & kDocViewAltMode) != 0; }

// Draws `n` units from `units` with the context's font, the text's top at
// (x, top) pixels; answers the advance in document units.
int64_t DrawUnits(KrPainter* painter, KrFontContext* ctx, const Mapper& map, int64_t x, int32_t top,
                  const uint16_t* units, int32_t n, const KrTypedArray<int32_t>* widths, int32_t first) {
  // The advance is summed in document units and each character's place is mapped from that sum, so
  // pixel rounding does not build up along the text.
  int64_t advance = 0;
  uint32_t previous = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t c = units[i];
    int32_t w = TextCharWidthThai(ctx, previous, c, 0);
    // A stored width replaces the measured one. `first` is the index in `widths` that belongs to
    // units[0], and units past the end of the array keep their measured width.
    if (widths != nullptr && static_cast<uint32_t>(first + i) < widths->count()) {
      w = *widths->elementAt(static_cast<uint32_t>(first + i));
    }
    // No-break space, space and tab draw nothing but still move the advance on.
    if (c != 0x00A0 && c != 0x0020 && c != 0x0009) {
      KrString ch;
      ch.setUnicodeCodes(&c, 1);
      ctx->drawString(painter, map.x(x + advance), top, &ch, 1, nullptr);
    }
    advance += w;
    previous = c;
  }
  return advance;
}

// Null when the view has no record document; ViewerSelectEntryFont then uses its default font, so
// callers need no check.
const KrFontEntry* FontOf(KrDocView* view, int32_t index) {
  const KrRecordView* doc = ViewerGetRecordDocument(view);
  return doc != nullptr ? doc->fontAt(index) : nullptr;
}

}  // namespace

// Sets up size unit, rotation, scale, face, colour and style on each call, which lets one context
// be reused for run after run. Without a view or a context it changes nothing and answers 0.
int32_t ViewerSelectEntryFont(KrDocView* view, KrFontContext* ctx, const KrFontEntry* entry,
                              int32_t sizeOverride) {
  if (view == nullptr || ctx == nullptr) return 0;
  const Mapper map(view);
  ViewerRunFont f;
  if (entry != nullptr) {
    ViewerDecodeFontRecord(*entry, &f);
  } else {
    // The cleared record has a null face name and no colour of its own, so the face is left alone
    // below and the colour comes from the text zoom settings.
    std::memset(&f, 0, sizeof f);
    f.size = kDefaultSize;
    f.scale = 100;
  }
  // The override wins, then the record's size, then the default: override 0 with a record size of
  // 200 gives 200, and with a record size of 0 gives 240.
  int32_t size = sizeOverride > 0 ? sizeOverride : f.size;
  if (size <= 0) size = kDefaultSize;
  ctx->setSizeUnit(1000);
  ctx->setRotation(0);
  ctx->setDeviceScale(2, map.zoom, map.resX, map.resY);
  if (f.faceName != nullptr) {
    // The name may fill its 32 units without a closing zero, so the count stops at either. An
    // empty name sets no face.
    int32_t n = 0;
    while (n < 32 && f.faceName[n] != 0) ++n;
    if (n > 0) ctx->setFaceName(f.faceName, n);
  }
  ctx->setColor(f.hasColour ? f.colour : ViewerGetTextZoomSettings()->nTextColour);
  ctx->setScale(f.scale > 0 ? f.scale : 100);
  ctx->setFontEx(size, f.bold, f.underline, f.doubleUnderline, f.lineToEdge, f.doubleLineToEdge, f.strike,
                 f.italic, -1, 0, f.renderFlag);
  return size;
}

namespace {

// Draws with the document's first font selected into the view's painter,
// putting back the font the painter had.
template <typename Draw>
void DrawInDocumentFont(KrDocView* view, Draw draw) {
  // The callers have already checked that the view has a painter; it is used here without a test.
  const Mapper map(view);
  KrFontContext ctx;
  ViewerSelectEntryFont(view, &ctx, FontOf(view, 0), 0);
  KrFontContext* previous = view->m_pPainter->selectFont(&ctx);
  draw(ctx, map);
  // The context lives on this function's stack, so the painter must let go of it before returning.
  view->m_pPainter->selectFont(previous);
}

}  // namespace

void ViewerPaintPicture(KrDocView* view, const KrDrawRecord* record) {
  if (view == nullptr || record == nullptr || view->m_pPainter == nullptr) return;
  const KrRecordView* doc = ViewerGetRecordDocument(view);
  const KrDataItem* item = doc != nullptr ? doc->dataItemAt(record->index) : nullptr;
  if (item == nullptr || item->bytes == nullptr || item->size == 0) return;
  const bool alt = AltMode(view);
  const Mapper map(view);
  // Both edges are mapped on their own instead of scaling the width, so records that share an edge
  // in document units also share it in pixels.
  const int32_t l = map.x(record->left(alt));
  const int32_t t = map.y(record->top(alt));
  const int32_t r = map.x(int64_t{record->left(alt)} + record->width(alt));
  const int32_t b = map.y(int64_t{record->top(alt)} + record->height(alt));
  // A rectangle that shrinks to nothing at this zoom is dropped before the costly decode.
  if (r <= l || b <= t) return;
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return;
  }
  // The decoder is given the target size in pixels, but the size it really produced is read back
  // and used as the source rectangle for the stretch.
  if (image->decodeMemory(item->bytes, item->size, r - l, b - t, 100, nullptr, nullptr)) {
    int32_t iw = 0, ih = 0;
    image->size(&iw, &ih);
    if (iw > 0 && ih > 0) {
      view->m_pPainter->stretchImage(l, t, r - l, b - t, image, 0, 0, iw, ih, kSourceCopy, nullptr);
    }
  }
  delete image;
}

void ViewerPaintPointText(KrDocView* view, const KrDrawRecord* record) {
  if (view == nullptr || record == nullptr || record->typeId() != KrPointText::kType ||
      view->m_pPainter == nullptr) {
    return;
  }
  const auto* text = static_cast<const KrPointText*>(record);
  // An empty text has to leave here, since elementAt(0) below needs at least one unit.
  if (text->text.isEmpty()) return;
  const bool alt = AltMode(view);
  KrTypedArray<uint16_t> units;
  for (int32_t i = 0; i < text->text.length(); ++i) units.append(text->text.at(i).unicode());
  DrawInDocumentFont(view, [&](KrFontContext& ctx, const Mapper& map) {
    // The record's top is the baseline, while DrawUnits wants the top of the text, hence the
    // ascent is taken off after mapping to pixels.
    DrawUnits(view->m_pPainter, &ctx, map, record->left(alt), map.y(record->top(alt)) - ctx.ascent(),
              units.elementAt(0), static_cast<int32_t>(units.count()), nullptr, 0);
  });
}

void ViewerPaintGlyphText(KrDocView* view, const KrDrawRecord* record) {
  if (view == nullptr || record == nullptr || record->typeId() != KrGlyphText::kType ||
      view->m_pPainter == nullptr) {
    return;
  }
  const auto* block = static_cast<const KrGlyphText*>(record);
  if (block->count() == 0) return;
  const bool alt = AltMode(view);
  // The block's height is shared out evenly with integer division, and at least one unit per line.
  // A height of 1000 with 3 lines gives 333, so the baselines lie 333, 666 and 999 below the top.
  const int32_t lineHeight = std::max(1, block->height(alt) / block->count());
  DrawInDocumentFont(view, [&](KrFontContext& ctx, const Mapper& map) {
    for (int32_t i = 0; i < block->count(); ++i) {
      const KrGlyphLine* line = block->lineAt(i);
      // An empty line draws nothing but keeps its slot, because baselines are computed from the
      // line index.
      if (line->unitCount() == 0) continue;
      const int64_t baseline = int64_t{block->top(alt)} + static_cast<int64_t>(i + 1) * lineHeight;
      DrawUnits(view->m_pPainter, &ctx, map, block->left(alt), map.y(baseline) - ctx.ascent(),
                line->units.elementAt(0), line->unitCount(), nullptr, 0);
    }
  });
}

void ViewerPaintCellGrid(KrDocView* view, const KrDrawRecord* record) {
  if (view == nullptr || record == nullptr || record->typeId() != KrCellGrid::kType ||
      view->m_pPainter == nullptr) {
    return;
  }
  const auto* grid = static_cast<const KrCellGrid*>(record);
  KrPainter* painter = view->m_pPainter;
  const KrRecordView* doc = ViewerGetRecordDocument(view);
  const Mapper map(view);
  const int32_t bottomPx = painter->m_nHeight;
  const int32_t rightPx = painter->m_nWidth;
  // A span's own extent comes first; a row or column without a span takes the grid's default.
  auto extentOf = [&](int32_t index, uint8_t kind) -> int32_t {
    const KrGridSpan* span = grid->spanAt(index, kind);
    if (span != nullptr) return span->extent;
    return kind == KrGridSpan::kRows ? grid->rowExtent : grid->columnExtent;
  };
  int32_t columns = 0;
  // Rows may differ in length or be missing, so the column count is that of the longest row.
  for (int32_t r = 0; r < grid->rowSlots(); ++r) {
    if (const KrGridRow* row = grid->rowAt(r)) columns = std::max(columns, row->count());
  }
  // On screen a grid page shows the cells of its window, text or not.
  ViewerGridFrame window;
  // The frame is filled by the call in the middle, so the grid comparison must stay after it. The
  // comparison keeps the window from being applied to a different grid.
  const bool windowed = view->m_bPrintRender == 0 && ViewerGridFrameOf(view, &window) && window.grid == grid;
  int32_t rows = grid->rowSlots();
  if (windowed) {
    rows = std::max(rows, window.window->rowCount);
    columns = std::max(columns, window.window->colCount);
  }
  if (columns == 0) return;
  // Grid lines are a screen aid: a printed page, or a grid whose line byte
  // is clear, shows the cells' text only.
  const bool lines = view->m_bPrintRender == 0 && grid->option != 0;
  KrPen pen(0, 1, kGridLine);
  KrPen* oldPen = painter->selectPen(&pen);
  KrFontContext ctx;
  KrFontContext* previous = painter->selectFont(&ctx);
  int64_t top = grid->y;
  // Rows stop at the painter's bottom edge. Those above the top are still walked, as their heights
  // add up to the position of the visible ones.
  for (int32_t r = 0; r < rows && map.y(top) < bottomPx; ++r) {
    const int32_t height = extentOf(r, KrGridSpan::kRows);
    // A row with no extent takes no space: `top` stays where it is and the next row closes up.
    // Columns behave the same way.
    if (height <= 0) continue;
    const KrGridRow* row = grid->rowAt(r);
    int64_t left = grid->x;
    for (int32_t c = 0; c < columns && map.x(left) < rightPx; ++c) {
      const int32_t width = extentOf(c, KrGridSpan::kColumns);
      if (width <= 0) continue;
      const int32_t l = map.x(left), t = map.y(top), rr = map.x(left + width), b = map.y(top + height);
      // Only the far edges are tested, so a cell partly off the top or left is still drawn.
      if (b >= 0 && rr >= 0) {
        if (lines) {
          painter->drawLine(l, b, rr, b);
          painter->drawLine(rr, t, rr, b);
        }
        const KrGridCell* cell = row != nullptr ? row->cellAt(c) : nullptr;
        if (cell != nullptr && !cell->text.isEmpty()) {
          const KrCellFormat* format = doc != nullptr ? doc->cellFormatAt(grid->cellFormat(r, c)) : nullptr;
          // The context is already selected in the painter, so changing its font here is enough. A
          // cell without a format uses font 0.
          ViewerSelectEntryFont(view, &ctx, FontOf(view, format != nullptr ? format->fontIndex : 0), 0);
          KrTypedArray<uint16_t> units;
          for (int32_t i = 0; i < cell->text.length(); ++i) units.append(cell->text.at(i).unicode());
          // The text starts 30 document units in from the cell's left edge and its bottom stands
          // one pixel above the lower grid line.
          DrawUnits(painter, &ctx, map, left + 30, b - ctx.cellHeight() - 1, units.elementAt(0),
                    static_cast<int32_t>(units.count()), nullptr, 0);
        }
      }
      left += width;
    }
    top += height;
  }
  painter->selectFont(previous);
  painter->selectPen(oldPen);
  // Where the window's cells ended up: the current cell's edges, the last
  // row and column in view.
  if (windowed) ViewerGridDrawLines(window, nullptr);
}

// A piece names the run and unit where an output line starts; it ends where the next piece starts,
// the last one at the end of the runs. With pieces at run 0 unit 0 and run 1 unit 5, the first
// draws run 0 and units 0 to 4 of run 1, and the second goes on from unit 5 at its own x and y.
bool ViewerPaintReflowedLine(KrDocView* view, KrRunList* line) {
  if (view == nullptr || line == nullptr || view->m_pPainter == nullptr || line->pieces.count() == 0) {
    return false;
  }
  KrPainter* painter = view->m_pPainter;
  const Mapper map(view);
  KrFontContext ctx;
  KrFontContext* previous = painter->selectFont(&ctx);
  const uint32_t pieces = line->pieces.count();
  int32_t fontIndex = -1;
  for (uint32_t k = 0; k < pieces; ++k) {
    const KrReflowPiece* piece = line->pieces.elementAt(k);
    const KrReflowPiece* next = k + 1 < pieces ? line->pieces.elementAt(k + 1) : nullptr;
    int64_t x = piece->x;
    for (int32_t r = piece->run; r < line->runCount(); ++r) {
      if (next != nullptr && r > next->run) break;
      const KrTextRun* run = line->runAt(r);
      const int32_t from = r == piece->run ? piece->unit : 0;
      int32_t to = run->unitCount();
      if (next != nullptr && r == next->run) to = std::min<int32_t>(to, next->unit);
      if (to <= from) continue;
      if (run->fontIndex != fontIndex) {
        fontIndex = run->fontIndex;
        ViewerSelectEntryFont(view, &ctx, FontOf(view, fontIndex), 0);
      }
      // The ascent is that of the font just selected, so this has to follow the font change.
      const int32_t top = map.y(piece->y) - ctx.ascent();
      // The search marks and the selection behind the characters.
      for (int32_t i = from; i < to; ++i) {
        const uint8_t mark = run->markAt(i);
        if (mark == kTextMarkNone) continue;
        int64_t a = x, w = 0;
        uint32_t prev = 0;
        for (int32_t j = from; j <= i; ++j) {
          w = TextCharWidthThai(&ctx, prev, run->unitAt(j), 0);
          if (j < i) a += w;
          prev = run->unitAt(j);
        }
        FillMarkRect(painter, map.x(a), map.x(a + w), top, top + ctx.cellHeight(), mark == kTextMarkCurrent,
                     KrPoint(0, 0), 0);
      }
      // Stored widths are indexed from the start of the run, so `from` is passed along with the
      // shifted unit pointer. The returned advance places the next run of the same piece.
      x += DrawUnits(painter, &ctx, map, x, top, run->units.elementAt(static_cast<uint32_t>(from)), to - from,
                     run->widths.count() > 0 ? &run->widths : nullptr, from);
    }
  }
  painter->selectFont(previous);
  return true;
}

// Walks pieces and runs by the same bounds as ViewerPaintReflowedLine, and the two must change
// together or points will be matched against places where the text is not drawn.
bool ViewerLayoutReflowedBoxes(KrDocView* view, KrRunList* line) {
  if (view == nullptr || line == nullptr || line->pieces.count() == 0) return false;
  KrFontContext ctx;
  int32_t fontIndex = -1, height = 0;
  const uint32_t pieces = line->pieces.count();
  // Must come before the loops below, which write into charBoxes by unit index.
  for (int32_t r = 0; r < line->runCount(); ++r) line->runAt(r)->syncArrays();
  for (uint32_t k = 0; k < pieces; ++k) {
    const KrReflowPiece* piece = line->pieces.elementAt(k);
    const KrReflowPiece* next = k + 1 < pieces ? line->pieces.elementAt(k + 1) : nullptr;
    int64_t x = piece->x;
    for (int32_t r = piece->run; r < line->runCount(); ++r) {
      if (next != nullptr && r > next->run) break;
      KrTextRun* run = line->runAt(r);
      const int32_t from = r == piece->run ? piece->unit : 0;
      int32_t to = run->unitCount();
      if (next != nullptr && r == next->run) to = std::min<int32_t>(to, next->unit);
      if (run->fontIndex != fontIndex) {
        fontIndex = run->fontIndex;
        // The height is the font's size in document units, not a pixel height. With size 240 and a
        // baseline at 1000, a box reaches from 760 to 1060, the quarter below the baseline leaving
        // room for descenders.
        height = ViewerSelectEntryFont(view, &ctx, FontOf(view, fontIndex), 0);
      }
      // Starts again at 0 for each run, as DrawUnits does, so a character's width never depends on
      // the run before it.
      uint32_t previous = 0;
      for (int32_t i = from; i < to; ++i) {
        int32_t w = TextCharWidthThai(&ctx, previous, run->unitAt(i), 0);
        if (static_cast<uint32_t>(i) < run->widths.count()) w = *run->widths.elementAt(static_cast<uint32_t>(i));
        *run->charBoxes.elementAt(static_cast<uint32_t>(i)) =
            KrCharBox{KrPoint::wrap(x), KrPoint::wrap(int64_t{piece->y} - height), KrPoint::wrap(x + w),
                      KrPoint::wrap(int64_t{piece->y} + height / 4)};
        x += w;
        previous = run->unitAt(i);
      }
    }
  }
  return true;
}

// Measures the runs as one unbroken line, using neither reflow pieces nor stored widths.
// ViewerRecordLineAt relies on it for lines that carry no width of their own.
int32_t ViewerMeasureLine(KrDocView* view, const KrRunList* line, int32_t* lineHeight) {
  // Cleared before the null checks, so the caller gets a defined height even when nothing is
  // measured.
  if (lineHeight != nullptr) *lineHeight = 0;
  if (view == nullptr || line == nullptr) return 0;
  KrFontContext ctx;
  int32_t fontIndex = -1, height = 0;
  int64_t width = 0;
  for (int32_t r = 0; r < line->runCount(); ++r) {
    const KrTextRun* run = line->runAt(r);
    if (run->fontIndex != fontIndex) {
      fontIndex = run->fontIndex;
      height = ViewerSelectEntryFont(view, &ctx, FontOf(view, fontIndex), 0);
      // Runs of sizes 200 and 240 give 240. A run without units still counts here, though it adds
      // no width.
      if (lineHeight != nullptr) *lineHeight = std::max(*lineHeight, height);
    }
    uint32_t previous = 0;
    for (int32_t i = 0; i < run->unitCount(); ++i) {
      width += TextCharWidthThai(&ctx, previous, run->unitAt(i), 0);
      previous = run->unitAt(i);
    }
  }
  return KrPoint::wrap(width);
}
