// The sheet window over a grid page: a page whose page list carries a cell
// grid (kwp/records/KrCellGrid.h) is shown through a window of rows and columns
// rather than as one picture. The window (ViewerGridWindow, a field of the
// view) says which row and column come first on the screen and how many
// pixels of them are scrolled out; scrolling moves it a cell at a time
// unless a cell is larger than the screen, when it moves inside the cell.
// A page without a grid may be walked the same way as a uniform grid of
// 255-unit tiles (page-grid mode).
//
// The window operations take a ViewerGridFrame: the grid, the window and the
// scale they work at, so that they run the same for a view and in a test.
// Sizes are document units (twips) in the grid and pixels in the window:
// size x zoom x resolution / 14,400,000, rows with the vertical and columns
// with the horizontal resolution.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "viewer/state/KrDocViewGridFields.h"

class KrCellGrid;
class KrGridSpan;
class KrObjectList;
class KrPainter;
class KrRecordView;
class ViewerSheetGrid;
struct KrDocView;

struct ViewerGridFrame {
  const KrCellGrid* grid = nullptr;    // borrowed; null in page-grid mode
  ViewerGridWindow* window = nullptr;  // borrowed
  int32_t resX = 96;
  int32_t resY = 96;
  int32_t zoom = 10000;
  int32_t screenW = 0;
  int32_t screenH = 0;
};

// ---- pages and views

// The cell grid a page list carries (borrowed), or null.
const KrCellGrid* ViewerGridOfPage(const KrObjectList* page);
// Rows and columns of a page walked as tiles: height / tile rows and
// width / tile columns (one column with `fit`), at least 1 and at most the
// largest grid. False for a page without a size.
bool ViewerGridPageGridCounts(int32_t width, int32_t height, int32_t tileSize, bool fit,
                              int32_t* rows, int32_t* cols);
// The pages are fitted to the screen's width (host format 11, or a web
// page the host shows at its fixed width): a page walked as tiles has one
// column, and a scroll of a grid keeps its first column.
bool ViewerGridFitsWidth();
// Puts the view's window at the start of the page shown: a sheet window
// when the page carries a grid, its row and column counts from the grid's
// cells, else no window. A workbook's page is as large as its cells (its
// size becomes theirs); one exported without cells gives its counts as its
// height and width. Answers the mode.
int32_t ViewerGridBindPage(KrDocView* view, KrObjectList* page, const KrRecordView* document);
// The size of a grid (document units): its columns' widths and rows'
// heights summed over the window's counts.
void ViewerGridExtent(const ViewerGridFrame& f, int64_t* width, int64_t* height);
// The frame of the view's window, its screen the view's (rotated) screen;
// false when the view shows no grid page.
bool ViewerGridFrameOf(KrDocView* view, ViewerGridFrame* frame);
// True while the view shows a grid page through its window.
bool ViewerGridIsActive(const KrDocView* view);
// Scrolls the view's window by pixels and moves the view's scroll origin to
// the window's place on the page; out[] gets the distance moved. False
// (nothing done) when the view shows no grid page.
bool ViewerGridScrollView(KrDocView* view, int32_t dx, int32_t dy, int32_t out[2]);
// Puts a cell of the view's grid page in view (as ViewerGridScrollToCell).
bool ViewerGridShowCell(KrDocView* view, int32_t row, int32_t column);
// The view's scroll origin (pixels on the page) for its window.
void ViewerGridApplyOrigin(KrDocView* view);
// After a search hit or a selection in a workbook's grid page, the cell
// holding it is put in view (as ViewerGridShowCell); false when the view
// shows no grid page or nothing is selected in its cells.
bool ViewerGridScrollToSelection(KrDocView* view);

// ---- the window

// Row and column records (null in page-grid mode or without one).
const KrGridSpan* ViewerGridRowRecord(const ViewerGridFrame& f, int32_t row);
const KrGridSpan* ViewerGridColRecord(const ViewerGridFrame& f, int32_t column);
// Sizes in document units: a hidden or empty record counts 0, a missing one
// the grid's default; in plain-page mode a present size counts the default.
int32_t ViewerGridRowSize(const ViewerGridFrame& f, int32_t row);
int32_t ViewerGridColSize(const ViewerGridFrame& f, int32_t column);
// Pixel positions of the first row (vertical) and the first column.
void ViewerGridOrigin(const ViewerGridFrame& f, int32_t* rowOrigin, int32_t* colOrigin);
// 1 when the column is wider than the screen, 2 when the first row is taller.
int32_t ViewerGridCellClip(const ViewerGridFrame& f, int32_t row, int32_t column);
// The column's width and the first row's height (pixels).
void ViewerGridCellSize(const ViewerGridFrame& f, int32_t row, int32_t column, int32_t* width,
                        int32_t* height);
// First row and column for a pixel point of the grid; then, when an axis
// did not move and a previous position is given, ViewerGridNudge.
int32_t ViewerGridPositionAt(const ViewerGridFrame& f, int32_t x, int32_t y, int32_t prevColumn,
                             int32_t prevRow);
// Moves the first row (column) on by one when the position lies beyond half
// the screen; 1 when it moved.
int32_t ViewerGridNudge(const ViewerGridFrame& f, int32_t columnPos, int32_t rowPos);
// Scrolls by pixels; while the first cell is larger than the screen, 32767
// and -32767 jump to the last and the first row or column.
void ViewerGridScroll(const ViewerGridFrame& f, int32_t dx, int32_t dy);
// Keys of ViewerGridAdjustSubOffsets: up, down, left and right.
enum : int32_t { kGridKeyUp = 11, kGridKeyDown = 12, kGridKeyLeft = 308, kGridKeyRight = 309 };
void ViewerGridAdjustSubOffsets(const ViewerGridFrame& f, int32_t row, int32_t column, int32_t key,
                                int32_t mode, bool vertical);
// The cell's row near the top of the screen (walking up while the rows stay
// within half the screen) and its column first.
void ViewerGridScrollToCell(const ViewerGridFrame& f, int32_t row, int32_t column);
// The row and column limits (the last row and column) and the first row and
// column moved off hidden ones.
void ViewerGridUpdateLimits(const ViewerGridFrame& f);
void ViewerGridSkipHidden(const ViewerGridFrame& f);
// Walks the rows and columns in view: records the current cell's edges and
// the last row and column reached, and with a painter draws a grey line
// after each column and row.
void ViewerGridDrawLines(const ViewerGridFrame& f, KrPainter* painter);

// ---- cell text

// Alignment flags of cell text.
enum : int32_t {
  kGridTextLeft = 1,
  kGridTextRight = 2,
  kGridTextCentre = 4,
  kGridTextTop = 8,
  kGridTextBottom = 16,
  kGridTextMiddle = 32,
  kGridTextWrap = 0x400,
};

// Width of a character in pixels, given the characters after it (for the
// contextual widths of Hebrew and Arabic); below 0 when the font cannot
// measure it.
using ViewerGridMeasure =
    std::function<int32_t(uint16_t c, const uint16_t* next, int32_t nextCount)>;

struct ViewerGridWord {
  std::vector<uint16_t> chars;
  std::vector<int32_t> widths;
  bool spaces = false;
  bool breakAfter = false;
  int32_t width = 0;
  int32_t start = 0;
};

struct ViewerGridLine {
  struct Segment {
    uint16_t attr = 0;
    std::vector<uint16_t> chars;
  };
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Segment> segments;
};

// A run of a text block: its attribute (font) index, its end (exclusive),
// its line height in pixels and how its characters measure.
struct ViewerGridRun {
  uint16_t attr = 0;
  int32_t end = 0;
  int32_t lineHeight = 0;
  ViewerGridMeasure measure;
};

// The next word of text[*pos, limit): spaces only or without spaces; with
// the wrap flag line breaks end it (marked break-after) and it ends before
// the character that would pass maxWidth (it always takes one character).
ViewerGridWord ViewerGridTextWord(const uint16_t* text, int32_t* pos, int32_t limit,
                                  int32_t maxWidth, int32_t flags,
                                  const ViewerGridMeasure& measure);
// Lays the runs of a text out in lines `width` pixels wide (with the wrap
// flag; else one line). With `lineIndex` the window's sub-offsets follow a
// line that passes the visible size.
std::vector<ViewerGridLine> ViewerGridTextLines(const ViewerGridFrame& f, const uint16_t* text,
                                                int32_t length,
                                                const std::vector<ViewerGridRun>& runs,
                                                int32_t width, int32_t visibleW, int32_t visibleH,
                                                int32_t flags, int32_t* lineIndex);
// Moves the sub-offsets inside a cell (width x height pixels) larger than
// the screen so that its text shows as its alignment places it.
void ViewerGridTextPlace(const ViewerGridFrame& f, int32_t cellW, int32_t cellH, int32_t flags,
                         const uint16_t* text, int32_t length,
                         const std::vector<ViewerGridRun>& runs);
// The alignment flags of a cell format (horizontal and vertical alignment,
// wrap) for a cell holding a number or not.
int32_t ViewerGridAlignFlags(int32_t hAlign, int32_t vAlign, bool wrap, bool number);

// The sheet-grid view of a page list's cell grid for the cell conversions;
// valid until the next call on the same thread. Null without a grid.
const ViewerSheetGrid* ViewerGridSheetOf(const void* pageList);
