/*
 * Keeps the part of a record page that stands at the top left of the screen, as a first row and
 * column plus pixel offsets into that cell, for cell grids and for markup pages cut into tiles.
 * ViewerGridBindPage fills the window stored in the view; later calls build a short-lived
 * ViewerGridFrame that points at that window and carries resolution, zoom and screen size.
 * Scrolling changes the window, moves it off hidden rows and columns, and then writes the result
 * back as the view's scroll position. The text functions at the end break a cell's text into
 * lines, so that a cell larger than the screen can be scrolled to its text. Sizes are summed in
 * document units and turned into pixels late.
 */
#include "viewer/screen/records/ViewerGridWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/records/KrCellFormat.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "sheet/seams/SheetViewSeam.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"

namespace {

// A workbook's exported pages (sheet/frame/SheetPageExport.cpp) give their
// row and column counts as the page list's height and width.
constexpr uint8_t kWorkbookPages = 10;
constexpr uint32_t kGridLineColour = 0xC6C6C6;  // 198, 198, 198
// A scroll step of exactly this size, or its negative, means the last or first row or column while
// the first cell is clipped. With an unclipped first cell it is added to the origin like any other
// distance.
constexpr int32_t kJump = 32767;

// Limits a 64-bit value to the int32_t range instead of letting the cast wrap, so a huge grid ends
// at the largest coordinate and not at a negative one.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// Document units to pixels for sums that pass 32 bits.
int32_t ToPx(int64_t units, int32_t resolution, int32_t zoom) {
  // The divisor is 1440 units times a zoom of 10000, so 1440 units at resolution 96 and zoom 10000
  // give 96 pixels. Halves round away from zero, which keeps negative distances symmetric with
  // positive ones.
  const double v = static_cast<double>(units) * resolution * zoom / 14400000.0;
  return Saturate(static_cast<int64_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)));
}

int32_t RowPx(const ViewerGridFrame& f, int64_t units) { return ToPx(units, f.resY, f.zoom); }
int32_t ColPx(const ViewerGridFrame& f, int64_t units) { return ToPx(units, f.resX, f.zoom); }

// Reads the window without a null check; callers reach it through Usable or with a frame whose
// window is set.
bool PageGrid(const ViewerGridFrame& f) { return f.window->mode == ViewerGridWindow::kPageGrid; }
// A tile page has no cell grid, so a null grid is accepted in that mode alone. The public
// functions test this first and then answer 0 or null, or leave the window as it is.
bool Usable(const ViewerGridFrame& f) {
  return f.window != nullptr && (f.grid != nullptr || PageGrid(f));
}

// At least 1 pixel even at a tiny zoom, because ViewerGridPositionAt divides by this height.
int32_t TileHeightPx(const ViewerGridFrame& f) {
  return std::max(1, RowPx(f, std::max(f.window->tileH, 1)));
}
int32_t TileWidthPx(const ViewerGridFrame& f) {
  return std::max(1, ColPx(f, std::max(f.window->tileW, 1)));
}

// With a count of 0 the inner minimum is -1 and the result is still 0, so the answer is never
// negative.
int32_t ClampIndex(int32_t v, int32_t count) { return std::max(0, std::min(v, count - 1)); }

// The pixel position of a row (column) from the grid's start.
int64_t RowStart(const ViewerGridFrame& f, int32_t row) {
  // Adds the sizes in units and rounds once at the end. Three rows of 10 units at resolution 96
  // and zoom 10000 end at 2 pixels, while rounding each row first would give 3. The cost grows
  // with the row index.
  int64_t sum = 0;
  for (int32_t r = 0; r < row; ++r) sum += ViewerGridRowSize(f, r);
  return RowPx(f, sum);
}
int64_t ColStart(const ViewerGridFrame& f, int32_t column) {
  int64_t sum = 0;
  for (int32_t c = 0; c < column; ++c) sum += ViewerGridColSize(f, c);
  return ColPx(f, sum);
}

// The size in document units. Without a span the grid's default applies; a span of extent 0 is
// hidden and stays 0 even on a plain page, where other spans fall back to the default size.
int32_t SizeOf(const ViewerGridFrame& f, int32_t index, uint8_t kind) {
  if (PageGrid(f)) return kind == KrGridSpan::kRows ? f.window->tileH : f.window->tileW;
  const KrGridSpan* span = f.grid->spanAt(index, kind);
  const int32_t fallback = kind == KrGridSpan::kRows ? f.grid->rowExtent : f.grid->columnExtent;
  if (span == nullptr) return fallback;
  if (span->extent == 0) return 0;
  return f.window->plainPage ? fallback : span->extent;
}

// The rows and columns a grid holds: its row slots and the widest row, its
// merged ranges and its sized spans, bounded by the largest grid.
void GridExtent(const KrCellGrid* grid, int32_t* rows, int32_t* cols) {
  // Only row slots, the widest row and merged ranges enter the counts. A merge whose last row is 9
  // makes at least 10 rows, even when the slots end earlier. Both results lie between 1 and the
  // window's maximum.
  int64_t r = std::max<int64_t>(grid->rowSlots(), 0);
  int64_t c = 0;
  for (int32_t i = 0; i < grid->rowSlots(); ++i) {
    if (const KrGridRow* row = grid->rowAt(i)) c = std::max<int64_t>(c, row->count());
  }
  for (int32_t i = 0; i < grid->merges().count(); ++i) {
    const KrMergeRange* m = grid->merges().rangeAt(i);
    r = std::max<int64_t>(r, int64_t{m->lastRow} + 1);
    c = std::max<int64_t>(c, int64_t{m->lastColumn} + 1);
  }
  *rows =
      static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(r, ViewerGridWindow::kMaxRows)));
  *cols = static_cast<int32_t>(
      std::max<int64_t>(1, std::min<int64_t>(c, ViewerGridWindow::kMaxColumns)));
}

// The pointer must really be a KrObjectList; the cast does not check it.
const KrCellGrid* GridOfList(const void* pageList) {
  return ViewerGridOfPage(static_cast<const KrObjectList*>(pageList));
}

// The sheet-grid view of a page's cell grid for the cell conversions.
class CellGridSheet : public ViewerSheetGrid {
 public:
  // Must run before the other methods, which read the grid without a null check. The counts are
  // computed here once, so a grid that changes later needs a new bind.
  void bind(const KrCellGrid* grid) {
    grid_ = grid;
    GridExtent(grid, &rows_, &cols_);
  }
  int32_t defaultColumnWidth() const override { return grid_->columnExtent; }
  int32_t defaultRowHeight() const override { return grid_->rowExtent; }
  int32_t columnCount() const override { return cols_; }
  int32_t rowCount() const override { return rows_; }
  // Kind 0 asks for a column, any other value for a row. Without a span it answers false and
  // leaves the outputs untouched, so the caller has to use the default size. Null outputs are
  // skipped.
  bool lookup(int32_t kind, int32_t index, int32_t* lastIndex, bool* hidden,
              int32_t* size) const override {
    const KrGridSpan* span =
        grid_->spanAt(index, kind == 0 ? KrGridSpan::kColumns : KrGridSpan::kRows);
    if (span == nullptr) return false;
    if (lastIndex) *lastIndex = span->last;
    if (hidden) *hidden = span->extent == 0;
    if (size) *size = span->extent;
    return true;
  }

 private:
  const KrCellGrid* grid_ = nullptr;
  int32_t rows_ = 1;
  int32_t cols_ = 1;
};

}  // namespace

// ---- pages and views

const KrCellGrid* ViewerGridOfPage(const KrObjectList* page) {
  if (page == nullptr) return nullptr;
  // The page's own grid index is tried first, but its record counts only if it has the grid type.
  // Otherwise the first grid in the list is taken. The result points into the page and lives no
  // longer than its record.
  if (const KrDrawRecord* item = page->itemAt(page->gridIndex)) {
    if (item->typeId() == KrCellGrid::kType) return static_cast<const KrCellGrid*>(item);
  }
  for (int32_t i = 0; i < page->count(); ++i) {
    const KrDrawRecord* item = page->itemAt(i);
    if (item != nullptr && item->typeId() == KrCellGrid::kType)
      return static_cast<const KrCellGrid*>(item);
  }
  return nullptr;
}

bool ViewerGridPageGridCounts(int32_t width, int32_t height, int32_t tileSize, bool fit,
                              int32_t* rows, int32_t* cols) {
  if (rows == nullptr || cols == nullptr) return false;
  *rows = *cols = 1;
  // The outputs already hold 1 by 1 here, so a caller that ignores the false answer still has
  // valid counts.
  if (width <= 0 || height <= 0) return false;
  // Division drops a partial tile: a height of 250 with tiles of 100 gives 2 rows, and a height of
  // 50 is raised to 1 row. A tile size of 0 or less counts as 1, which avoids a division by zero.
  const int32_t tile = std::max(tileSize, 1);
  *rows = std::max(1, std::min(height / tile, ViewerGridWindow::kMaxRows));
  *cols = fit ? 1 : std::max(1, std::min(width / tile, ViewerGridWindow::kMaxColumns));
  return true;
}

namespace {

// With the view mode of the print settings at 1 (bits 4 to 7), a page whose
// cells come with other objects (text and pictures exported around them)
// lets its first row go only as far down as those objects' height takes the
// screen: (their height - the screen's) / the default row height + 1.
void ObjectRowLimit(const KrDocView* view, const KrObjectList* page, const KrCellGrid* grid,
                    ViewerGridWindow* w) {
  const KrCommandState* state = KrCurrentCommandState();
  if (state == nullptr || ((state->nViewModeWord >> 4) & 0xF) != 1) return;
  int64_t sum = 0;
  for (int32_t i = 0; i < page->count(); ++i) {
    const KrDrawRecord* r = page->storedAt(i);
    // The grid's own height must stay out of the sum, which measures just the objects around it.
    // Negative heights count as 0.
    if (r == nullptr || r == grid) continue;
    sum += std::max(r->height(false), 0);
  }
  const int32_t resY = view->m_nResY > 0 ? view->m_nResY : 96;
  const int32_t zoom = view->m_nZoom > 0 ? view->m_nZoom : 10000;
  // The sum is held in 64 bits and capped before it goes into the 32-bit conversion.
  const int64_t sumPx = KrLogToPixel(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)), resY, zoom);
  const int64_t rowPx = std::max(KrLogToPixel(grid->rowExtent, resY, zoom), 1);
  const int64_t screenH = std::max(KrGetRotatedScreenHeight(view->m_nRotation), 0);
  // Objects that end above the bottom of the screen leave the limit set by ViewerGridBindPage
  // alone.
  if (sumPx < screenH) return;
  // With 1000 pixels of objects, a 600 pixel screen and 20 pixel rows the limit is 400 / 20 + 1 =
  // 21. It may exceed the row count, so ViewerGridSkipHidden takes the smaller of the two.
  w->rowLimit = static_cast<int32_t>(std::min<int64_t>((sumPx - screenH) / rowPx + 1, ViewerGridWindow::kMaxRows));
}

}  // namespace

// When true, a tile page gets a single column and ViewerGridScroll puts the first column back to 0
// after each step.
bool ViewerGridFitsWidth() { return KrGetHostFormatCode() == 11 || ViewerIsFixedWidthWeb() != 0; }

int32_t ViewerGridBindPage(KrDocView* view, KrObjectList* page, const KrRecordView* document) {
  if (view == nullptr) return ViewerGridWindow::kNone;
  ViewerGridWindow& w = view->m_gridWindow;
  // Every bind starts from a fresh window, so the position, current cell and limits of the
  // previous page are gone even when the new page has no grid.
  w = ViewerGridWindow();
  const KrCellGrid* grid = ViewerGridOfPage(page);
  if (grid == nullptr) {
    // The pages of the markup documents (HTML, MHT and the further markup
    // kind) shown as record pages are walked as a grid of tiles.
    const int32_t format = KrGetFileFormat();
    if (page == nullptr || KrGetDocumentClass(view) != 0 || (format != 1 && format != 14 && format != 17)) {
      return w.mode;
    }
    int32_t rows = 1, cols = 1;
    if (!ViewerGridPageGridCounts(page->width, page->height, ViewerGridWindow::kTileSize, ViewerGridFitsWidth(),
                                  &rows, &cols)) {
      return w.mode;
    }
    w.mode = ViewerGridWindow::kPageGrid;
    w.rowCount = rows;
    w.colCount = cols;
    // Limits are indexes, not counts, hence the 1 taken off.
    w.rowLimit = rows - 1;
    w.colLimit = cols - 1;
    return w.mode;
  }
  w.mode = ViewerGridWindow::kSheetWindow;
  GridExtent(grid, &w.rowCount, &w.colCount);
  if (document != nullptr && document->docType == kWorkbookPages) {
    // Width and height have two meanings for workbook pages: without row slots they are read as
    // counts, with row slots they are overwritten with the real size in units. Code that reads
    // them before the bind sees the earlier meaning.
    if (grid->rowSlots() == 0) {
      // An exported page without cells gives its row and column counts as
      // its height and width.
      w.rowCount = std::max(1, std::min(page->height, ViewerGridWindow::kMaxRows));
      w.colCount = std::max(1, std::min(page->width, ViewerGridWindow::kMaxColumns));
    } else {
      // A page with cells is as large as they are.
      ViewerGridFrame f;
      // Only grid and window are needed, because ViewerGridExtent works in document units and
      // never touches resolution, zoom or screen size. The counts from GridExtent must be in place
      // already, as they bound its loops.
      f.grid = grid;
      f.window = &w;
      int64_t width = 0, height = 0;
      ViewerGridExtent(f, &width, &height);
      page->width = std::max(1, Saturate(width));
      page->height = std::max(1, Saturate(height));
    }
  }
  w.rowLimit = w.rowCount - 1;
  w.colLimit = w.colCount - 1;
  // Must follow the default limits, since it replaces the row limit only in the case it handles.
  ObjectRowLimit(view, page, grid, &w);
  return w.mode;
}

// Adds up all rows and columns of the window in document units, hidden ones as 0. An unusable
// frame gives 0 by 0, and either output may be null.
void ViewerGridExtent(const ViewerGridFrame& f, int64_t* width, int64_t* height) {
  int64_t w = 0, h = 0;
  if (Usable(f)) {
    for (int32_t c = 0; c < f.window->colCount; ++c) w += ViewerGridColSize(f, c);
    for (int32_t r = 0; r < f.window->rowCount; ++r) h += ViewerGridRowSize(f, r);
  }
  if (width) *width = w;
  if (height) *height = h;
}

bool ViewerGridFrameOf(KrDocView* view, ViewerGridFrame* frame) {
  if (view == nullptr || frame == nullptr || !ViewerGridIsActive(view)) return false;
  // The frame borrows the view's own window, so whatever the functions below change through it
  // stays in the view after the frame is gone.
  frame->window = &view->m_gridWindow;
  frame->grid = view->m_gridWindow.mode == ViewerGridWindow::kSheetWindow
                    ? ViewerGridOfPage(static_cast<const KrObjectList*>(view->m_pPageRecord))
                    : nullptr;
  if (frame->grid == nullptr && view->m_gridWindow.mode != ViewerGridWindow::kPageGrid)
    return false;
  // Values that are not positive are replaced, so conversions do not collapse to 0: resolution 96,
  // the vertical one taking the horizontal, and zoom 10000.
  frame->resX = view->m_nResX > 0 ? view->m_nResX : 96;
  frame->resY = view->m_nResY > 0 ? view->m_nResY : frame->resX;
  frame->zoom = view->m_nZoom > 0 ? view->m_nZoom : 10000;
  frame->screenW = KrGetRotatedScreenWidth(view->m_nRotation);
  frame->screenH = KrGetRotatedScreenHeight(view->m_nRotation);
  // Building a frame also refreshes the print flag, which WalkAxis and ViewerGridDrawLines read
  // from the window.
  view->m_gridWindow.print = view->m_bPrintRender;
  return true;
}

bool ViewerGridIsActive(const KrDocView* view) {
  return view != nullptr && view->m_gridWindow.mode != ViewerGridWindow::kNone &&
         view->m_pPageRecord != nullptr && ViewerIsViewerDocument(view);
}

namespace {

// Where the view's scroll origin stands for its window (pixels on the page).
void WindowOrigin(const ViewerGridFrame& f, int64_t* x, int64_t* y) {
  // The sum of three parts: where the grid lies on the page, where the first cell lies in the
  // grid, and how far the window is scrolled into that cell. A tile page has no grid position, so
  // that part is 0.
  int32_t rowOrigin = 0, colOrigin = 0;
  ViewerGridOrigin(f, &rowOrigin, &colOrigin);
  const int64_t gridX = f.grid != nullptr ? ColPx(f, f.grid->x) : 0;
  const int64_t gridY = f.grid != nullptr ? RowPx(f, f.grid->y) : 0;
  *x = gridX + colOrigin + f.window->colSubOffset;
  *y = gridY + rowOrigin + f.window->rowSubOffset;
}

}  // namespace

// Writes the window's position into the view's scroll fields. Any change to the window must end
// with this call, or ViewerGridScrollView takes the difference for a move made elsewhere and
// repositions the window.
void ViewerGridApplyOrigin(KrDocView* view) {
  ViewerGridFrame f;
  if (!ViewerGridFrameOf(view, &f)) return;
  int64_t x = 0, y = 0;
  WindowOrigin(f, &x, &y);
  view->m_nScrollX = Saturate(x);
  view->m_nScrollY = Saturate(y);
}

bool ViewerGridScrollView(KrDocView* view, int32_t dx, int32_t dy, int32_t out[2]) {
  ViewerGridFrame f;
  if (!ViewerGridFrameOf(view, &f)) return false;
  const int32_t oldX = view->m_nScrollX, oldY = view->m_nScrollY;
  // Something else moved the view since the window last placed it (a zoom,
  // a search hit shown): the window starts from the cell now at the top
  // left, so the scroll does not jump back.
  int64_t x = 0, y = 0;
  WindowOrigin(f, &x, &y);
  // This comparison works because ViewerGridApplyOrigin stores the same sum that WindowOrigin
  // computes. A different resolution or zoom also changes the sum and leads here.
  if (x != oldX || y != oldY) {
    const int64_t gridX = f.grid != nullptr ? ColPx(f, f.grid->x) : 0;
    const int64_t gridY = f.grid != nullptr ? RowPx(f, f.grid->y) : 0;
    // The window restarts at a cell edge, so old offsets into another cell must go first. The
    // grid's own position is taken off because ViewerGridPositionAt counts from the grid's start.
    f.window->rowSubOffset = f.window->colSubOffset = 0;
    ViewerGridPositionAt(f, Saturate(oldX - gridX), Saturate(oldY - gridY), 0, 0);
  }
  ViewerGridScroll(f, dx, dy);
  // Hidden rows and columns are left before the origin is written; otherwise the window could rest
  // on a cell of size 0.
  ViewerGridSkipHidden(f);
  ViewerGridApplyOrigin(view);
  if (out != nullptr) {
    // Reports the distance really moved, not the one asked for: whole-cell steps, the ends of the
    // grid and a restart from another cell all make the two differ.
    out[0] = Saturate(int64_t{view->m_nScrollX} - oldX);
    out[1] = Saturate(int64_t{view->m_nScrollY} - oldY);
  }
  return true;
}

bool ViewerGridShowCell(KrDocView* view, int32_t row, int32_t column) {
  ViewerGridFrame f;
  if (!ViewerGridFrameOf(view, &f)) return false;
  row = ClampIndex(row, f.window->rowCount);
  column = ClampIndex(column, f.window->colCount);
  // Also clears both sub-offsets, which matters because ViewerGridTextPlace below adds to them.
  ViewerGridScrollToCell(f, row, column);
  // A cell larger than the screen: its text is brought into view.
  const KrGridCell* cell = f.grid != nullptr ? f.grid->cellAt(row, column) : nullptr;
  if (cell != nullptr && !cell->text.isEmpty() && ViewerGridCellClip(f, row, column) != 0) {
    const KrRecordView* doc = ViewerGetRecordDocument(view);
    const KrCellFormat* format =
        doc != nullptr ? doc->cellFormatAt(f.grid->cellFormat(row, column)) : nullptr;
    KrFontContext ctx;
    ViewerSelectEntryFont(
        view, &ctx,
        doc != nullptr ? doc->fontAt(format != nullptr ? format->fontIndex : 0) : nullptr, 0);
    // Decides the side for cells without an explicit alignment: "1,250.5%" counts as a number and
    // goes right, "12 kg" stops at the k and goes left. The text is not empty at this point.
    bool number = true;
    for (int32_t i = 0; i < cell->text.length() && number; ++i) {
      const uint16_t c = cell->text.at(i).unicode();
      number = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == ' ' || c == '%';
    }
    const int32_t flags = format != nullptr ? ViewerGridAlignFlags(format->hAlign, format->vAlign,
                                                                   format->wrap != 0, number)
                                            : ViewerGridAlignFlags(0, 0, false, number);
    int32_t cellW = 0, cellH = 0;
    // A merged cell is measured from the start of its first column to the start after its last,
    // and likewise for rows, so the text is placed in the whole merged area.
    if (const KrMergeRange* m = f.grid->findMerge(row, column)) {
      cellW = Saturate(ColStart(f, m->lastColumn + 1) - ColStart(f, m->firstColumn));
      cellH = Saturate(RowStart(f, m->lastRow + 1) - RowStart(f, m->firstRow));
    } else {
      cellW = ColPx(f, ViewerGridColSize(f, column));
      cellH = RowPx(f, ViewerGridRowSize(f, row));
    }
    std::vector<uint16_t> units;
    for (int32_t i = 0; i < cell->text.length(); ++i) units.push_back(cell->text.at(i).unicode());
    ViewerGridRun run;
    run.attr = format != nullptr ? format->fontIndex : 0;
    run.end = static_cast<int32_t>(units.size());
    // One line takes the font height plus a tenth.
    run.lineHeight = RowPx(f, static_cast<int64_t>(ctx.height() * 1.1));
    // The measuring function keeps a pointer to the local font context and a reference to the
    // frame, so the run must not outlive this call.
    KrFontContext* font = &ctx;
    run.measure = [font, &f](uint16_t c, const uint16_t*, int32_t) -> int32_t {
      const int32_t units = TextCharWidthThai(font, 0, c, 0);
      // A negative width tells ViewerGridTextWord to drop the character. It is passed on unscaled,
      // because scaling -1 unit would usually round to 0 and the mark would be lost.
      return units < 0 ? -1 : ColPx(f, units);
    };
    ViewerGridTextPlace(f, cellW, cellH, flags, units.data(), static_cast<int32_t>(units.size()),
                        {run});
  }
  ViewerGridApplyOrigin(view);
  return true;
}

bool ViewerGridScrollToSelection(KrDocView* view) {
  const KrRecordView* doc = ViewerGridIsActive(view) ? ViewerGetRecordDocument(view) : nullptr;
  if (doc == nullptr || doc->docType != kWorkbookPages) return false;
  // The search and the selection of a workbook page keep the cell they
  // found in state words 7 and 8.
  const int32_t row = doc->state[6], column = doc->state[7];
  // A negative row or column means there is no cell to show, and the view stays where it is.
  if (row < 0 || column < 0) return false;
  return ViewerGridShowCell(view, row, column);
}

const ViewerSheetGrid* ViewerGridSheetOf(const void* pageList) {
  const KrCellGrid* grid = GridOfList(pageList);
  if (grid == nullptr) return nullptr;
  // One adapter per thread is reused: the next call on the same thread binds it to another grid
  // and changes what an earlier pointer shows. Use the result at once, and only while the page
  // lives.
  thread_local CellGridSheet sheet;
  sheet.bind(grid);
  return &sheet;
}

// The cell conversions of the tiles find a page's columns and rows here.
const ViewerSheetGrid* SheetGridOf(const void* sheetRecord) {
  return ViewerGridSheetOf(sheetRecord);
}

// ---- the window

const KrGridSpan* ViewerGridRowRecord(const ViewerGridFrame& f, int32_t row) {
  return Usable(f) && !PageGrid(f) ? f.grid->spanAt(row, KrGridSpan::kRows) : nullptr;
}

const KrGridSpan* ViewerGridColRecord(const ViewerGridFrame& f, int32_t column) {
  return Usable(f) && !PageGrid(f) ? f.grid->spanAt(column, KrGridSpan::kColumns) : nullptr;
}

int32_t ViewerGridRowSize(const ViewerGridFrame& f, int32_t row) {
  return Usable(f) ? SizeOf(f, row, KrGridSpan::kRows) : 0;
}

int32_t ViewerGridColSize(const ViewerGridFrame& f, int32_t column) {
  return Usable(f) ? SizeOf(f, column, KrGridSpan::kColumns) : 0;
}

// The start of the first cell in pixels from the grid's start, without the sub-offsets and the
// grid's place on the page. Tiles are multiplied after rounding, to match the division in
// ViewerGridPositionAt.
void ViewerGridOrigin(const ViewerGridFrame& f, int32_t* rowOrigin, int32_t* colOrigin) {
  int64_t r = 0, c = 0;
  if (Usable(f)) {
    if (PageGrid(f)) {
      r = int64_t{f.window->firstRow} * TileHeightPx(f);
      c = int64_t{f.window->firstCol} * TileWidthPx(f);
    } else {
      r = RowStart(f, f.window->firstRow);
      c = ColStart(f, f.window->firstCol);
    }
  }
  if (rowOrigin) *rowOrigin = Saturate(r);
  if (colOrigin) *colOrigin = Saturate(c);
}

// Bit 1 says the column is wider than the screen, bit 2 that the row is taller. The height is that
// of the window's first row, whatever row is passed. Tile pages are never clipped, and merged
// areas are not considered.
int32_t ViewerGridCellClip(const ViewerGridFrame& f, int32_t row, int32_t column) {
  (void)row;
  if (!Usable(f) || PageGrid(f)) return 0;
  int32_t bits = 0;
  if (ColPx(f, ViewerGridColSize(f, column)) > f.screenW) bits |= 1;
  if (RowPx(f, ViewerGridRowSize(f, f.window->firstRow)) > f.screenH) bits |= 2;
  return bits;
}

// Uses the same column and first row as ViewerGridCellClip, so the sizes match the bits it
// returns.
void ViewerGridCellSize(const ViewerGridFrame& f, int32_t row, int32_t column, int32_t* width,
                        int32_t* height) {
  (void)row;
  int32_t w = 0, h = 0;
  if (Usable(f)) {
    if (PageGrid(f)) {
      w = TileWidthPx(f);
      h = TileHeightPx(f);
    } else {
      w = ColPx(f, ViewerGridColSize(f, column));
      h = RowPx(f, ViewerGridRowSize(f, f.window->firstRow));
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

namespace {

// One axis of ViewerGridPositionAt: the first index for pixel `target`.
struct AxisWalk {
  int32_t first = 0;
  int32_t offset = 0;  // the window's pixel offset (printed pages)
  bool offsetSet = false;
};

AxisWalk WalkAxis(const ViewerGridFrame& f, bool rows, int32_t target) {
  AxisWalk out;
  const int32_t count = rows ? f.window->rowCount : f.window->colCount;
  // The walk stops short of the end: the first row can reach count - 2 and the first column count
  // - 1. With fewer than 3 rows or 2 columns the axis stays at index 0.
  const int32_t least = rows ? 3 : 2;
  const bool print = f.window->print != 0;
  if (target <= 0 || count < least) {
    out.first = 0;
    out.offsetSet = print;
    return out;
  }
  const int32_t last = count - least;
  int64_t sum = 0, before = 0;
  // Starting at -1 makes k + 1 equal 0 when every index walked is hidden.
  int32_t k = -1, heightK = 0;
  bool passed = false;
  for (int32_t i = 0; i <= last; ++i) {
    // The row walk can be long, so it calls the time slice check on every row.
    if (rows) ViewerCheckTimeSlice();
    const int32_t size = rows ? ViewerGridRowSize(f, i) : ViewerGridColSize(f, i);
    if (size <= 0) continue;
    before = sum;
    sum += size;
    k = i;
    heightK = size;
    const int32_t px = rows ? RowPx(f, sum) : ColPx(f, sum);
    // Finds the first visible index whose end reaches the target. With rows of 20 pixels and
    // target 50 the ends are 20, 40 and 60, so row 2 contains the target. Target 40 is exactly the
    // end of row 1, which also gives row 2, so an origin maps back to its own row.
    if (px >= target) {
      passed = px > target;
      break;
    }
  }
  if (passed) {
    if (!print) {
      out.first = k;
    } else {
      const int32_t own = rows ? RowPx(f, heightK) : ColPx(f, heightK);
      // Printed pages also record the pixel where the chosen index starts. Rows of 20 pixels and
      // target 50 give row 2 at offset 40. If row 1 were 100 pixels high, more than the target
      // itself, it would be passed over and row 2 would start at 120.
      if (own > target) {
        out.first = k + 1;
        out.offset = rows ? RowPx(f, sum) : ColPx(f, sum);
      } else {
        out.first = k;
        out.offset = rows ? RowPx(f, before) : ColPx(f, before);
      }
      out.offsetSet = true;
    }
  } else {
    // Reached on an exact hit or when the walk ran out; in both cases the window starts after the
    // last index counted.
    out.first = k + 1;
    if (print) {
      out.offset = rows ? RowPx(f, sum) : ColPx(f, sum);
      out.offsetSet = true;
    }
  }
  return out;
}

}  // namespace

int32_t ViewerGridPositionAt(const ViewerGridFrame& f, int32_t x, int32_t y, int32_t prevColumn,
                             int32_t prevRow) {
  if (!Usable(f)) return 0;
  ViewerGridWindow& w = *f.window;
  const int32_t oldRow = w.firstRow, oldCol = w.firstCol;
  if (PageGrid(f)) {
    // The outer maximum matters for pages of fewer than 3 rows, where the inner value is negative,
    // and for a negative y.
    w.firstRow = std::max(0, std::min(y / TileHeightPx(f), w.rowCount - 3));
    w.firstCol = ClampIndex(x / TileWidthPx(f), w.colCount);
  } else {
    const AxisWalk r = WalkAxis(f, true, y);
    w.firstRow = ClampIndex(r.first, w.rowCount);
    // Set for printed pages only. On screen the sub-offset is left alone, and the caller has to
    // clear or adjust it.
    if (r.offsetSet) {
      w.offsetY = r.offset;
      w.rowSubOffset = 0;
    }
    const AxisWalk c = WalkAxis(f, false, x);
    w.firstCol = ClampIndex(c.first, w.colCount);
    if (c.offsetSet) {
      w.offsetX = c.offset;
      w.colSubOffset = 0;
    }
  }
  const bool rowSame = w.firstRow == oldRow, colSame = w.firstCol == oldCol;
  // If an axis did not move although a previous position was given, the window may still advance
  // by one cell. The axis that did move gets -1, so it is not advanced twice. The callers in the
  // scroll code pass 0 and 0, which turns this off.
  if ((rowSame || colSame) && (prevColumn > 0 || prevRow > 0)) {
    return ViewerGridNudge(f, colSame ? prevColumn : -1, rowSame ? prevRow : -1);
  }
  return 0;
}

int32_t ViewerGridNudge(const ViewerGridFrame& f, int32_t columnPos, int32_t rowPos) {
  if (!Usable(f)) return 0;
  ViewerGridWindow& w = *f.window;
  int32_t moved = 0;
  // A position in the lower half of the screen moves the window one row on, unless the last row is
  // already first. The return value is 1 if either axis moved.
  if (rowPos > f.screenH / 2 && w.firstRow + 1 < w.rowCount) {
    ++w.firstRow;
    moved = 1;
  }
  if (columnPos > f.screenW / 2 && w.firstCol + 1 < w.colCount) {
    ++w.firstCol;
    moved = 1;
  }
  return moved;
}

void ViewerGridAdjustSubOffsets(const ViewerGridFrame& f, int32_t row, int32_t column, int32_t key,
                                int32_t mode, bool vertical) {
  if (!Usable(f)) return;
  const int32_t clip = ViewerGridCellClip(f, row, column);
  int32_t cw = 0, ch = 0;
  ViewerGridCellSize(f, row, column, &cw, &ch);
  if (vertical) {
    if ((clip & 2) != 0 &&
        ((key == kGridKeyDown && mode == 2) || (key == kGridKeyUp && mode != 2))) {
      // Shows the last screenful of an oversized row: 1500 pixels on a 600 pixel screen give
      // offset 900. This applies when moving up into the row or jumping down to the end; a normal
      // step down enters at the top and keeps 0.
      f.window->rowSubOffset = ch - f.screenH;
    }
  } else if ((clip & 1) != 0 &&
             ((key == kGridKeyRight && mode == 2) || (key == kGridKeyLeft && mode != 2))) {
    f.window->colSubOffset = cw - f.screenW;
  }
}

void ViewerGridScroll(const ViewerGridFrame& f, int32_t dx, int32_t dy) {
  if (!Usable(f) || (dx == 0 && dy == 0)) return;
  ViewerGridWindow& w = *f.window;
  // Axis lock: a mostly sideways drag scrolls sideways only, and the
  // other way round.
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  // A step of 100 across and 15 down loses its vertical part, since 15 is below 100 / 5. One of 5
  // across and 100 down loses its horizontal part, and 30 across with 40 down keeps both.
  if (ax >= ay / 5) {
    if (ay < ax / 5) dy = 0;
  } else {
    dx = 0;
  }
  // Clip bits, cell size and origin are taken before anything moves; the code below compares and
  // steps from the old first cell.
  const int32_t clip = ViewerGridCellClip(f, w.firstRow, w.firstCol);
  int32_t cw = 0, ch = 0;
  ViewerGridCellSize(f, w.firstRow, w.firstCol, &cw, &ch);
  int32_t rowOrigin = 0, colOrigin = 0;
  ViewerGridOrigin(f, &rowOrigin, &colOrigin);
  // A step smaller than an unclipped cell moves by the whole cell.
  if ((clip & 1) == 0 && dx > 0 && dx < cw) dx = static_cast<int16_t>(cw);
  // Without this, a drag of 3 pixels over a 20 pixel row would find the same row again and never
  // move. Backward steps need no such help, since a target just before the origin already lies in
  // the previous cell.
  if ((clip & 2) == 0 && dy > 0 && dy < ch) dy = static_cast<int16_t>(ch);
  const int32_t tx = Saturate(int64_t{colOrigin} + dx), ty = Saturate(int64_t{rowOrigin} + dy);
  const int32_t oldRow = w.firstRow, oldCol = w.firstCol;
  // The steps taken inside a clipped cell are not taken again below.
  bool colInside = false, rowInside = false;
  // With nothing clipped both axes go through one position lookup. With a clipped cell each axis
  // is handled alone, because one may move inside the cell while the other changes cells.
  if (clip == 0) {
    ViewerGridPositionAt(f, tx, ty, 0, 0);
  } else {
    if (dx == kJump) {
      w.firstCol = w.colCount - 1;
    } else if (dx == -kJump) {
      w.firstCol = 0;
    } else if (dx > 0 && (clip & 1) != 0) {
      colInside = true;
      // In a column of 1000 pixels at offset 300, a step of 200 moves to offset 500, while a step
      // of 700 reaches the end and takes the next column.
      if (int64_t{w.colSubOffset} + dx >= cw) {
        w.firstCol = std::min(w.firstCol + 1, w.colCount - 1);
      } else {
        w.colSubOffset += dx;
      }
    } else if (dx != 0) {
      // ViewerGridPositionAt sets both axes, so the row is put back here; the vertical step is
      // decided further down.
      const int32_t row = w.firstRow;
      ViewerGridPositionAt(f, tx, ty, 0, 0);
      w.firstRow = row;
    }
    // Keeps the column chosen above, because the vertical lookup may set it again.
    const int32_t chosenCol = w.firstCol;
    if (dy == kJump) {
      w.firstRow = w.rowCount - 1;
    } else if (dy == -kJump) {
      w.firstRow = 0;
    } else if (dy > 0 && (clip & 2) != 0) {
      rowInside = true;
      if (int64_t{w.rowSubOffset} + dy >= ch) {
        w.firstRow = std::max(0, std::min(w.firstRow + 1, w.rowCount - 2));
      } else {
        w.rowSubOffset += dy;
      }
    } else if (dy != 0) {
      ViewerGridPositionAt(f, tx, ty, 0, 0);
    }
    w.firstCol = chosenCol;
  }
  // A new first row starts at its top. If it is taller than the screen and was entered from below,
  // ViewerGridAdjustSubOffsets then moves to its last screenful, so that scrolling up goes on
  // without a gap.
  if (w.firstRow != oldRow) {
    w.rowSubOffset = 0;
    if (dy == kJump) {
      ViewerGridAdjustSubOffsets(f, w.firstRow, w.firstCol, kGridKeyDown, 2, true);
    } else {
      ViewerGridAdjustSubOffsets(f, w.firstRow, w.firstCol, dy > 0 ? kGridKeyDown : kGridKeyUp, 0,
                                 true);
    }
  } else if ((clip & 2) != 0 && !rowInside) {
    if (dx == kJump) {
      w.rowSubOffset = std::max(w.rowSubOffset - dy, 0);
    } else if (dx == -kJump) {
      w.rowSubOffset = std::min(w.rowSubOffset + dy, ch - dy);
    } else if (w.rowSubOffset != 0) {
      w.rowSubOffset = std::max(w.rowSubOffset + dy, 0);
    }
  }
  // Same rule as for rows: the offset belonged to the old column and must not carry over to the
  // new one.
  if (w.firstCol != oldCol) {
    w.colSubOffset = 0;
    ViewerGridAdjustSubOffsets(f, w.firstRow, w.firstCol, dx > 0 ? kGridKeyRight : kGridKeyLeft,
                               dx == kJump || dx == -kJump ? 2 : 0, false);
  } else if (w.colSubOffset != 0 && !colInside) {
    w.colSubOffset = std::max(w.colSubOffset + dx, 0);
  }
  // Done last so that it overrides whichever branch above moved the column.
  if (ViewerGridFitsWidth()) w.firstCol = 0;
}

void ViewerGridScrollToCell(const ViewerGridFrame& f, int32_t row, int32_t column) {
  if (!Usable(f)) return;
  ViewerGridWindow& w = *f.window;
  row = ClampIndex(row, w.rowCount);
  // Puts the row on screen with rows above it for context, as long as together they fill no more
  // than half the screen. With a 600 pixel screen and 50 pixel rows, row 20 takes five rows above
  // it and the window starts at row 15.
  int64_t sum = RowPx(f, ViewerGridRowSize(f, row));
  int32_t first = row;
  while (first > 1) {
    const int64_t above = RowPx(f, ViewerGridRowSize(f, first - 1));
    if (sum + above > f.screenH / 2) break;
    sum += above;
    --first;
  }
  // The column goes straight to the left edge without context, and the offsets restart at 0. The
  // target becomes the current cell, whose edges ViewerGridDrawLines works out.
  w.firstRow = first;
  w.firstCol = ClampIndex(column, w.colCount);
  w.rowSubOffset = w.colSubOffset = 0;
  w.currentRow = row;
  w.currentCol = w.firstCol;
}

// Opens the limits to the last row and column again, which also replaces a row limit derived from
// the objects around the grid.
void ViewerGridUpdateLimits(const ViewerGridFrame& f) {
  if (!Usable(f)) return;
  f.window->rowLimit = std::max(f.window->rowCount - 1, 0);
  f.window->colLimit = std::max(f.window->colCount - 1, 0);
}

namespace {

// Moves one axis's first index off hidden indexes: up (left) when it did
// not pass the saved one, else down (right) up to the limit.
int32_t SkipAxis(const ViewerGridFrame& f, bool rows, int32_t first, int32_t saved, int32_t limit) {
  auto size = [&](int32_t i) { return rows ? ViewerGridRowSize(f, i) : ViewerGridColSize(f, i); };
  if (size(first) > 0) return first;
  // With rows 3 to 5 hidden and first at 4, a saved row of 6 means the view moved up, so row 2 is
  // taken; a saved row of 2 means it moved down, so row 6 is taken. If nothing above is visible
  // the search goes down, and if nothing is found the index stays.
  if (first <= saved) {
    for (int32_t i = first; i >= 0; --i) {
      if (size(i) > 0) return i;
    }
  }
  for (int32_t i = first; i <= limit; ++i) {
    if (size(i) > 0) return i;
  }
  return first;
}

}  // namespace

void ViewerGridSkipHidden(const ViewerGridFrame& f) {
  if (!Usable(f)) return;
  ViewerGridWindow& w = *f.window;
  if (PageGrid(f)) {
    // Tiles have no hidden rows or columns, so only the pixel offsets are brought up to date.
    w.offsetY = Saturate(int64_t{w.firstRow} * TileHeightPx(f));
    w.offsetX = Saturate(int64_t{w.firstCol} * TileWidthPx(f));
  } else {
    w.firstRow =
        SkipAxis(f, true, w.firstRow, w.savedFirstRow, std::min(w.rowLimit, w.rowCount - 1));
    w.firstCol =
        SkipAxis(f, false, w.firstCol, w.savedFirstCol, std::min(w.colLimit, w.colCount - 1));
  }
  // Remembered as the reference for the next call, which tells the direction of travel from it.
  w.savedFirstRow = w.firstRow;
  w.savedFirstCol = w.firstCol;
}

void ViewerGridDrawLines(const ViewerGridFrame& f, KrPainter* painter) {
  // A plain page returns before the walk, so its last row, last column and cell edges keep their
  // earlier values.
  if (!Usable(f) || f.window->plainPage) return;
  ViewerGridWindow& w = *f.window;
  // The walk still runs without lines (a printed page, or a grid whose line
  // byte is clear): it places the current cell and the last row and column.
  if (w.print != 0 || (f.grid != nullptr && f.grid->option == 0)) painter = nullptr;
  KrPen pen(0, 1, kGridLineColour);
  KrPen* old = painter != nullptr ? painter->selectPen(&pen) : nullptr;
  // Starts left of the screen by the part of the first column already scrolled away. Each line is
  // drawn at a column's right edge, and a column that is only partly visible still counts as the
  // last one.
  int64_t x = -int64_t{w.colSubOffset};
  int32_t lastCol = w.firstCol;
  for (int32_t c = w.firstCol; c < w.colCount && x <= f.screenW; ++c) {
    const int32_t size = ViewerGridColSize(f, c);
    if (size <= 0) continue;
    x += ColPx(f, size);
    lastCol = c;
    if (painter != nullptr) painter->drawLine(Saturate(x), 0, Saturate(x), f.screenH);
  }
  int64_t y = -int64_t{w.rowSubOffset};
  int32_t lastRow = w.firstRow;
  for (int32_t r = w.firstRow; r < w.rowCount && y <= f.screenH; ++r) {
    const int32_t size = ViewerGridRowSize(f, r);
    if (size <= 0) continue;
    y += RowPx(f, size);
    lastRow = r;
    if (painter != nullptr) painter->drawLine(0, Saturate(y), f.screenW, Saturate(y));
  }
  // The pen is a local object, so the previous one must be selected again before this function
  // returns.
  if (painter != nullptr) painter->selectPen(old);
  w.lastRow = lastRow;
  w.lastCol = lastCol;
  // The current cell's edges (its merged area's when it lies in one).
  int32_t r1 = w.currentRow, r2 = w.currentRow, c1 = w.currentCol, c2 = w.currentCol;
  if (f.grid != nullptr) {
    if (const KrMergeRange* m = f.grid->findMerge(w.currentRow, w.currentCol)) {
      r1 = m->firstRow, r2 = m->lastRow, c1 = m->firstColumn, c2 = m->lastColumn;
    }
  }
  // Includes the sub-offset, so the edges below are screen positions measured from the window's
  // top left.
  const int64_t colBase = ColStart(f, w.firstCol) + w.colSubOffset;
  const int64_t rowBase = RowStart(f, w.firstRow) + w.rowSubOffset;
  auto edge = [](bool before, int64_t v, int32_t screen, bool far) -> int32_t {
    // A cell that begins before the window gets -2, and a far edge beyond the screen gets the
    // screen size plus 2, so both lie just outside the visible area. On a 1000 pixel screen a
    // right edge at 1300 becomes 1002.
    if (before) return -2;
    if (far && v > screen) return screen + 2;
    return Saturate(v);
  };
  // The order is left, top, right, bottom. Right and bottom are the starts of the index after the
  // cell.
  w.cellEdges[0] = edge(c1 < w.firstCol, ColStart(f, c1) - colBase, f.screenW, false);
  w.cellEdges[1] = edge(r1 < w.firstRow, RowStart(f, r1) - rowBase, f.screenH, false);
  w.cellEdges[2] = edge(false, ColStart(f, c2 + 1) - colBase, f.screenW, true);
  w.cellEdges[3] = edge(false, RowStart(f, r2 + 1) - rowBase, f.screenH, true);
}

// ---- cell text

ViewerGridWord ViewerGridTextWord(const uint16_t* text, int32_t* pos, int32_t limit,
                                  int32_t maxWidth, int32_t flags,
                                  const ViewerGridMeasure& measure) {
  // Takes one piece from the text and moves pos past it: either a run of spaces or a run of other
  // characters. Without a measuring function pos does not move, which the caller must check to
  // avoid an endless loop.
  ViewerGridWord word;
  if (text == nullptr || pos == nullptr || !measure) return word;
  word.start = *pos;
  const bool wrap = (flags & kGridTextWrap) != 0;
  bool decided = false;
  while (*pos < limit) {
    const uint16_t c = text[*pos];
    uint16_t measured = c;
    // With wrapping these characters end the piece and are consumed without being stored. Without
    // wrapping they stay in the text, measured with the width of the square U+25A1.
    if (c == 13 || c == 10 || c == 160) {
      if (wrap) {
        ++*pos;
        word.breakAfter = true;
        break;
      }
      measured = 0x25A1;
    }
    const bool space = c == 0x20;
    if (!decided) {
      word.spaces = space;
      decided = true;
    } else if (space != word.spaces) {
      break;
    }
    // For Hebrew and Arabic characters the measuring function also gets up to two following units,
    // fewer at the end of the run, so it can take the neighbours into account.
    const int32_t context = c >= 0x0590 && c <= 0x06FF ? std::min(2, limit - *pos - 1) : 0;
    const int32_t width = measure(measured, text + *pos + 1, context);
    // Consumed but not stored, so the character and width lists keep the same length.
    if (width < 0) {
      ++*pos;
      continue;
    }
    // Splits a word too long for a line: at width 100 and 30 per character it stops after three.
    // Requiring one stored character guarantees progress even when a single character is wider
    // than the limit.
    if (wrap && !word.spaces && !word.chars.empty() && int64_t{word.width} + width > maxWidth)
      break;
    word.chars.push_back(c);
    word.widths.push_back(width);
    word.width += width;
    ++*pos;
  }
  return word;
}

std::vector<ViewerGridLine> ViewerGridTextLines(const ViewerGridFrame& f, const uint16_t* text,
                                                int32_t length,
                                                const std::vector<ViewerGridRun>& runs,
                                                int32_t width, int32_t visibleW, int32_t visibleH,
                                                int32_t flags, int32_t* lineIndex) {
  // Runs must come in text order, each ending where the next begins. A run that ends before the
  // current position adds no characters, and one past the text is cut to its length.
  std::vector<ViewerGridLine> lines;
  if (text == nullptr || length <= 0 || runs.empty()) return lines;
  const bool wrap = (flags & kGridTextWrap) != 0;
  int64_t above = 0;  // height of the lines before the current one
  int32_t start = 0;
  for (const ViewerGridRun& run : runs) {
    const int32_t end = std::max(start, std::min(run.end, length));
    auto newLine = [&] {
      // The height is added only when the line is closed, because a later run on the same line may
      // still raise it.
      if (!lines.empty()) above += lines.back().height;
      lines.emplace_back();
      lines.back().height = run.lineHeight;
      lines.back().segments.emplace_back();
      lines.back().segments.back().attr = run.attr;
    };
    if (lines.empty()) {
      newLine();
    } else {
      // A new run continues the current line in its own segment; the line grows to the taller of
      // the two.
      lines.back().height = std::max(lines.back().height, run.lineHeight);
      lines.back().segments.emplace_back();
      lines.back().segments.back().attr = run.attr;
    }
    auto append = [&](uint16_t c, int32_t w) {
      ViewerGridLine& line = lines.back();
      line.segments.back().chars.push_back(c);
      line.width += w;
      // With lineIndex given, the layout also scrolls the window towards the text. A line ending
      // at 310 in a visible height of 300, with lines of 20, gives row offset 10 + 20 = 30. Later
      // characters overwrite earlier results, so the last overflow decides.
      if (lineIndex != nullptr && f.window != nullptr) {
        if (line.width > visibleW) f.window->colSubOffset = line.width - visibleW;
        if (above + line.height > visibleH) {
          f.window->rowSubOffset = Saturate(above + line.height - visibleH + run.lineHeight);
          *lineIndex = static_cast<int32_t>(lines.size()) - 1;
        }
      }
    };
    ViewerGridWord pending;
    bool hasPending = false;
    int32_t pos = start;
    while (pos < end) {
      const int32_t before = pos;
      ViewerGridWord word = ViewerGridTextWord(text, &pos, end, width, flags, run.measure);
      if (pos == before) break;  // nothing taken: no progress is possible
      // Without wrapping all pieces, spaces included, go on one line, however wide it gets.
      if (!wrap) {
        for (size_t i = 0; i < word.chars.size(); ++i) append(word.chars[i], word.widths[i]);
        continue;
      }
      if (word.spaces) {
        if (word.breakAfter) {
          hasPending = false;
          newLine();
        } else {
          // Spaces are held back until the next word is known, so they vanish at a line change
          // instead of starting the new line.
          pending = std::move(word);
          hasPending = true;
        }
        continue;
      }
      if (hasPending) {
        // With width 100, a line at 60, spaces of 10 and a word of 35 reach 105, so the word
        // starts a new line and the spaces are dropped.
        if (int64_t{lines.back().width} + pending.width + word.width >= width) {
          newLine();
        } else {
          for (size_t i = 0; i < pending.chars.size(); ++i)
            append(pending.chars[i], pending.widths[i]);
        }
        hasPending = false;
      }
      for (size_t i = 0; i < word.chars.size(); ++i) {
        const ViewerGridLine& line = lines.back();
        // A character is never pushed off an empty line, or one wider than the cell would leave
        // blank lines behind. All segments are checked, since a new run adds an empty one to a
        // line that already has text.
        bool empty = true;
        for (const auto& s : line.segments) empty = empty && s.chars.empty();
        if (!empty && int64_t{line.width} + word.widths[i] >= width) newLine();
        append(word.chars[i], word.widths[i]);
      }
      // A break at the very end leaves an empty last line, whose height still counts in the total.
      if (word.breakAfter) newLine();
    }
    start = end;
  }
  return lines;
}

void ViewerGridTextPlace(const ViewerGridFrame& f, int32_t cellW, int32_t cellH, int32_t flags,
                         const uint16_t* text, int32_t length,
                         const std::vector<ViewerGridRun>& runs) {
  if (f.window == nullptr || cellW <= 0 || cellH <= 0 || text == nullptr || length <= 0) return;
  // Lines are wrapped at the full cell width, but overflow is measured against the part of the
  // cell that fits the screen.
  const int32_t visibleW = std::min(cellW, f.screenW), visibleH = std::min(cellH, f.screenH);
  int32_t index = -1;
  const std::vector<ViewerGridLine> lines =
      ViewerGridTextLines(f, text, length, runs, cellW, visibleW, visibleH, flags, &index);
  if (lines.empty()) return;
  int64_t textH = 0;
  for (const ViewerGridLine& line : lines) textH += line.height;
  ViewerGridWindow& w = *f.window;
  // Follows the text down a cell taller than the screen. For a cell of 1000 and text of 200,
  // middle alignment adds 400 and bottom alignment 800. It adds to the offset from the layout, so
  // the offsets must have been cleared beforehand.
  if (cellH > f.screenH && textH < cellH) {
    if ((flags & kGridTextMiddle) != 0) {
      w.rowSubOffset = Saturate(w.rowSubOffset + int64_t{cellH} / 2 - textH / 2);
    } else if ((flags & kGridTextBottom) != 0) {
      w.rowSubOffset = Saturate(w.rowSubOffset + int64_t{cellH} - textH);
    }
  }
  if (cellW > f.screenW) {
    // Horizontal placing follows the last line that overflowed the bottom, or the first line when
    // none did.
    const ViewerGridLine& line =
        lines[index >= 0 && index < static_cast<int32_t>(lines.size()) ? index : 0];
    if ((flags & kGridTextCentre) != 0) {
      // For a cell of 1000 and a line of 200 this adds 402, while right alignment adds 800.
      w.colSubOffset = Saturate(w.colSubOffset + (int64_t{cellW} - line.width) / 2 + 2);
    } else if ((flags & kGridTextRight) != 0) {
      w.colSubOffset = Saturate(w.colSubOffset + int64_t{cellW} - line.width);
    } else {
      w.colSubOffset += 2;
    }
  }
}

// Turns a cell's alignment codes into text flags. A horizontal code outside the cases sets no side
// flag, and ViewerGridTextPlace then treats the text as left aligned.
int32_t ViewerGridAlignFlags(int32_t hAlign, int32_t vAlign, bool wrap, bool number) {
  int32_t flags = 0;
  switch (vAlign) {
    case 1:
      flags |= kGridTextMiddle;
      break;
    case 2:
      flags |= kGridTextBottom;
      break;
    case 3:
    case 4:
      flags |= kGridTextMiddle;
      break;
    default:
      flags |= kGridTextTop;
      break;
  }
  switch (hAlign) {
    case 0:
      // Code 0 leaves the side to the content: numbers go right, other text left.
      flags |= number ? kGridTextRight : kGridTextLeft;
      break;
    case 1:
    case 4:
    case 5:
      flags |= kGridTextLeft;
      break;
    case 2:
    case 6:
      flags |= kGridTextCentre;
      break;
    case 3:
      flags |= kGridTextRight;
      break;
    default:
      break;
  }
  // Some codes force wrapping whatever the cell's own wrap setting says: horizontal 5 and 7,
  // vertical 3 and 4.
  if (wrap || hAlign == 5 || hAlign == 7 || vAlign == 3 || vAlign == 4) flags |= kGridTextWrap;
  return flags;
}
