// xlsPainter: paints an area of a sheet into the engine's painter: the
// cell fills, the grid lines, the formatted cell texts (fonts, colours,
// alignment, indent, wrapping, spilling into empty neighbours, "#" for a
// number that does not fit) and the cell borders, merged ranges as one cell.
//
// Coordinates are device pixels of the target. The painter keeps the
// device's resolution and zoom; the row and column lists (rclist) of the
// area are laid out for each paint.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <tuple>
#include <vector>

#include "common/geometry/KrRect.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsExactAdvances.h"
#include "sheet/paint/xlsScrollPicture.h"
#include "sheet/book/xlsCondFormatEval.h"
#include "sheet/base/xlsObjectItem.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/values/xlsValue.h"

class KrFontContext;
class KrPainter;
class KrString;
class xlsBook;
class xlsCellFormat;
class xlsCellRecord;
class xlsFont;
class xlsFormattedText;
class xlsGraphics;
class xlsNumFormatContext;
class xlsTextBuffer;
class xlsSheet;
class xlsChartFrame;
class xlsSheetWindow;
class xlsSheetObj;
class xlsSheetObjList;
class xlsSheetView;
struct xlsAnchor;
struct xlsShapeText;
struct xlsBorderSpec;
struct KrRect;
struct KrPoint;
class xlsRangeEx;

class xlsPainter {
 public:
  struct CellTextLine;  // below
  // The area a sheet's page shows (the page the viewer sizes and renders
  // as a picture; the screen shows the whole sheet): from A1 to its last
  // used cell (merged ranges included), at most this many rows and columns.
  static constexpr int32_t kMaxPageRows = 250;
  static constexpr int32_t kMaxPageCols = 60;
  // The grid colour and the default cell colour (0x00BBGGRR).
  static constexpr uint32_t kGridColour = 0xC6C6C6;  // 198 grey
  static constexpr uint32_t kCellColour = 0xFFFFFF;

  xlsPainter() = default;
  ~xlsPainter();
  xlsPainter(const xlsPainter&) = delete;
  xlsPainter& operator=(const xlsPainter&) = delete;

  // Binds the workbook and the sheet (both borrowed).
  void attach(xlsBook* book, xlsSheet* sheet);
  // The window settings the painter follows (frozen panes, switches, the
  // selection): a view's own copy of them when given (borrowed; the view
  // clears it before it drops the copy), else the sheet's own. `attach`
  // goes back to the sheet's.
  void setWindow(const xlsSheetWindow* settings) { m_pWindow = settings; }
  const xlsSheetWindow* windowOf() const;
  // The device's resolution in pixels per inch and the zoom (10000 = 100 %).
  void setDevice(int32_t dpiX, int32_t dpiY, int32_t zoom);
  // ---- a sheet view's painter (xlsPainterSetup.cpp) ----
  // Binds the sheet and the view's window settings (null: the sheet's
  // own) and takes from them the lists' limits, frozen parts and first
  // indexes and the zoom; `printLists` lays out print pages,
  // `completeOnly` drops a record cut by the area's end and takes the
  // switches from the page setup. Built on attach, setWindow and setDevice.
  void init(xlsSheet* sheet, xlsSheetWindow* window, xlsSheetView* view, bool printLists, bool completeOnly);
  // A drawing context for a paint or a measure (borrowed; detachDevice
  // forgets it): the display switches are read again, and the resolution
  // is taken from it when init asked for it.
  void attachDevice(class xlsGraphics* gfx);
  void detachDevice();
  class xlsGraphics* getDevice() const { return m_pGfx; }
  // The view window (left, top, right, bottom): the lists' areas.
  void setViewRect(const KrRect& rect);
  const KrRect& getViewRect() const { return m_viewRect; }
  void invalidateLayout();
  bool needsLayout() const;
  // Lays out the rows and then the columns that need it, writes their
  // first indexes back into the window and makes the object items again
  // when the objects changed. True when a list was laid out.
  bool relayout();
  // Lays out the heading band and the frozen part of the rows (or the
  // columns) again, at the resolution of that axis; nothing for a list
  // without a view area (setViewRect).
  void layoutFixedPart(bool rows);
  // The first row (column) of the scrolling part: as requested while a
  // layout is pending, else as laid out.
  int32_t getFirstRow() const;
  int32_t getFirstColumn() const;
  // The row or the column list, for the view's requests.
  rclist* listOf(bool rows) { return rows ? &m_rows : &m_cols; }
  // Takes the resolution of the bound drawing context (nothing without
  // one) and works the line widths out again.
  void setRes();
  // A print layout: the row list lays out print pages.
  bool isPrintMode() const { return m_rows.isPrint(); }
  // Pixels per printer's point and per half point (grid lines are half a
  // point wide): 1 on screen, from the resolution when printing, never 0.
  int32_t getPointPxX() const { return m_nPointPxX; }
  int32_t getPointPxY() const { return m_nPointPxY; }
  int32_t getHalfPointPxX() const { return m_nHalfPointPxX; }
  int32_t getHalfPointPxY() const { return m_nHalfPointPxY; }
  // The width of the grid's vertical (else horizontal) lines: half a point.
  int32_t gridLineWidth(bool vertical) const;
  // The view is rendering its heading picture (`setHeadingBitmap`) and the
  // window freezes neither rows nor columns: only the bands are painted.
  bool isHeadingsOnly() const;
  void setHeadingBitmap(bool on) { m_bHeadingBitmap = on; }
  // The drawing context paints into the host's sheet picture.
  bool isSheetBitmapMode() const { return m_bSheetBitmap; }
  void setSheetBitmapMode(bool on) { m_bSheetBitmap = on; }
  // Set by the view after it made its objects again; the painter keeps it
  // for the view and reads nothing from it.
  void setObjectsTouched(uint8_t touched) { m_nObjectsTouched = touched; }
  uint8_t getObjectsTouched() const { return m_nObjectsTouched; }
  int32_t getResX() const { return m_nResX; }
  int32_t getResY() const { return m_nResY; }
  int32_t getDpiX() const { return m_nDpiX; }
  int32_t getDpiY() const { return m_nDpiY; }
  int32_t getZoom() const { return m_nZoom; }
  void setShowGrid(bool on) { m_bShowGrid = on; }
  // The cells' texts are drawn (on by default); off, the grid, fills,
  // borders and objects are drawn without them.
  void setPaintContents(bool on) { m_bPaintContents = on; }
  bool paintsContents() const { return m_bPaintContents; }
  // Heading bands: the column letters above the area and the row numbers
  // beside it (left, or right on a right-to-left sheet). The cells then
  // start after the bands.
  void setHeadings(bool rows, bool cols) {
    m_bRowHeadings = rows;
    m_bColHeadings = cols;
  }
  // The band sizes in twips: the column band is a default row high, the
  // row band holds the area's last row number.
  // Headings of the rows and columns the sheet's selection covers are
  // highlighted when the frame shows the selection (off by default: pages
  // and prints show none).
  void setHighlightSelection(bool on) { m_bHighlightSelection = on; }
  // The marks of commented cells are a screen aid: printed pages leave
  // them out.
  void setCommentMarks(bool on) { m_bCommentMarks = on; }
  // The display state's outline mode: every cell with a record is framed
  // in the colour of its kind (formula red, blank blue, any other green),
  // a check of what the sheet holds where (off by default).
  void setCellTypeOutline(bool on) { m_bCellTypeOutline = on; }
  // A printed page leaves out what serves the screen: the running filter's
  // buttons (their rectangles stay those of the screen) and the objects
  // kept out of prints.
  void setPrintedPage(bool on) { m_bPrintedPage = on; }
  // The cells of the printed page being painted (its record's first and
  // last row and column); cleared, no page. A page's edges keep their
  // cells' sides whatever lies beyond them.
  void setPageCells(const xlsRange* cells) {
    m_bPageCells = cells != nullptr;
    if (cells != nullptr) m_pageCells = *cells;
  }
  bool isPageFirstRow(int32_t row) const { return m_bPageCells && row == m_pageCells.row1; }
  bool isPageLastRow(int32_t row) const { return m_bPageCells && row == m_pageCells.row2; }
  bool isPageFirstCol(int32_t col) const { return m_bPageCells && col == m_pageCells.col1; }
  bool isPageLastCol(int32_t col) const { return m_bPageCells && col == m_pageCells.col2; }
  // Pixels left of and above a paint's clip the borders may still take
  // (a printed page's first column and row keep their borders, whose band
  // lies on the pixels before the cells); 0 on screen.
  void setBorderBleed(int32_t px) { m_nBorderBleed = std::max(0, px); }
  // The grid lines' colour (0x00BBGGRR): kGridColour on screen; printed
  // pages take the workbook palette's grey.
  void setGridColour(uint32_t colour) { m_nGridColour = colour; }
  // The heading bands' grey backgrounds: on screen; printed headings are
  // labels and lines on the paper.
  void setHeadingFills(bool on) { m_bHeadingFills = on; }
  // True when a range of the sheet window's selection covers the row
  // (isRow) or column.
  bool isIndexSelected(int32_t index, bool isRow) const;
  static constexpr uint32_t kSelectedColumnTop = 0xFFC6A3;
  static constexpr uint32_t kSelectedColumnBottom = 0xF9B287;
  static constexpr uint32_t kSelectedRowColour = 0xFFBA90;
  static constexpr uint32_t kSelectedEdgeColour = 0xBB7231;
  // The bands on screen: the axes' standard sizes.
  static int32_t headingBandHeightTwips(const xlsSheet* sheet);
  static int32_t headingBandWidthTwips(const xlsSheet* sheet, const xlsRange& area);
  // The bands of a printed page: the default row height (within 255 to
  // 600 twips) over the cells, and room for the area's longest row number
  // beside them.
  static int32_t printBandHeightTwips(const xlsSheet* sheet);
  static int32_t printBandWidthTwips(const xlsSheet* sheet, const xlsRange& area);
  // The colours of the bands (0x00BBGGRR).
  static constexpr uint32_t kColumnBandColour = 0xE2E2E2;
  static constexpr uint32_t kRowBandColour = 0xDCDCDC;
  static constexpr uint32_t kHeadingLineColour = 0xC6C6C6;
  static constexpr uint32_t kHeadingTextColour = 0x676767;
  static constexpr uint32_t kCornerColour = 0xC0C0C0;

  // The page area of a sheet (see above); a sheet without cells shows
  // A1:J30 of the empty grid. Print pages (`exactReach`) take the columns
  // a text runs on into as far as it reaches, where the screen keeps at
  // least half an em a character; their last row and column are the last
  // visible ones with content (a value, a fill or a border in a visible
  // row and column), not an empty cell whose format prints nothing, and
  // only the objects that print widen them.
  static xlsRange pageArea(xlsSheet* sheet, int32_t maxRows = kMaxPageRows, int32_t maxCols = kMaxPageCols,
                           bool exactReach = false);
  // Rows of the area that keep their automatic height grow to the tallest
  // font of their unwrapped cells (a line is 1.36 times the font's size);
  // rows never shrink here. An opened sheet keeps the heights its file
  // gives (or the sheet's default row height); this serves edits. Rows without cells are passed over; each
  // font is measured once.
  static void growRowsToFonts(xlsBook* book, xlsSheet* sheet, const xlsRange& area);
  // The same asked for by the user: every visible row of the area with
  // cells takes the height of its contents, taller or shorter, at least
  // the sheet's default row height, and follows its contents from then on.
  static void fitRowsToContents(xlsBook* book, xlsSheet* sheet, const xlsRange& area);
  // The rows edits left pending (xlsSheet::takePendingRowHeights) that
  // follow their contents (not hidden, not of a size set by hand) are
  // fitted as above over every column; the block is emptied. True when
  // there were pending rows.
  static bool applyPendingRowHeights(xlsBook* book, xlsSheet* sheet);
  // The host's own forms of the system long date and the system time: it
  // writes 8-bit text into the buffer (kHostTextBytes, cleared) and answers
  // its length, 0 when it has none. The viewer installs them; without them,
  // or when the host answers nothing, the number format's own text shows.
  using HostDateText = int32_t (*)(char* buffer, int32_t a, int32_t b, int32_t c);
  static constexpr int32_t kHostTextBytes = 3073;
  static void setHostDateTexts(HostDateText longDate, HostDateText time);
  // The host's text as UTF-16: UTF-8, else the system code page, else KS X
  // 1001; a CR before an LF is dropped and a tab becomes a space.
  static KrString decodeHostText(const char* bytes, int32_t length);
 private:
  static void fitRows(xlsBook* book, xlsSheet* sheet, const xlsRange& area, bool fit, bool autoOnly = false);
 public:
  // The width and the height of an area in twips (hidden rows and columns
  // count 0).
  static int64_t areaWidthTwips(const xlsSheet* sheet, const xlsRange& area);
  static int64_t areaHeightTwips(const xlsSheet* sheet, const xlsRange& area);

  // A screen's part of the sheet: the area given to paint, layoutArea or
  // the pane calls is what the screen shows, each index placed where the
  // walk of the whole sheet from `anchorRow` (`anchorCol`) at the cells'
  // origin puts it; the area may start far past the anchor (0, or beside
  // frozen panes the first scrolling index, which the panes take
  // themselves). Merged areas and objects reaching past the area keep
  // their whole places. The row band is as wide as the number of
  // `bandLastRow` needs (-1: the area's last row's). A right-to-left
  // sheet is mirrored across the screen's `width` pixels, its first
  // column at the right edge, not across the area.
  struct ScreenPlace {
    int32_t anchorRow = 0;
    int32_t anchorCol = 0;
    int32_t bandLastRow = -1;
    int32_t width = 0;
  };
  // Paints the area with its top-left corner at (x, y); nothing is drawn
  // outside `clip` (null: the whole target). False without a sheet. With
  // `screen` (x, y) is the band's corner before the anchor's cell.
  bool paint(KrPainter* painter, const xlsRange& area, int32_t x, int32_t y, const KrRect* clip,
             const ScreenPlace* screen = nullptr);
  // Lays the area's rows and columns out as `paint` would at (x, y),
  // drawing nothing: the pixel questions then answer for that layout. The
  // heading bands' width and height in pixels go to the optional outputs.
  bool layoutArea(const xlsRange& area, int32_t x, int32_t y, int32_t* bandWidth = nullptr,
                  int32_t* bandHeight = nullptr, const ScreenPlace* screen = nullptr);
  // Whether the last layout was a screen's (laid with a ScreenPlace).
  bool isScreenLayout() const { return m_bScreen; }
  // The walk of the sheet's rows (columns) at the painter's resolution and
  // metrics, from `anchor` at pixel 0: the index under pixel `px` (>= 0;
  // the first shown index whose end lies past it) and where `index`
  // starts. Both go by the size runs: a screen finds what it shows so.
  int32_t indexAtWalk(bool rows, int32_t anchor, int64_t px);
  int64_t walkOffset(bool rows, int32_t anchor, int32_t index);
  // The lines of that walk that meet pixels [from, to) and one shown line
  // more on each side (their borders and grid lines reach over the edge).
  void walkLines(bool rows, int32_t anchor, int64_t from, int64_t to, int32_t* first, int32_t* last);
  // The blank paint a view shows instead of the cells while it pans: the
  // view rectangle from just after the heading bands of the last layout
  // (from 0 without a layout) filled in the grid's grey, with no clip
  // change and no mirroring; headings and grid stay as they are.
  static constexpr uint32_t kBlankColour = 0x2C6C6C6;
  void paintBlank(xlsGraphics* graphics, const KrRect& viewRect) const;
  // Where the heading band of the last layout ends on an axis (the pixel
  // before its first record), -1 without records.
  int32_t headerEndPx(bool rows) const;

  // The text lines of a cell text: LF, CR LF and a lone CR end a line (the
  // character after a lone CR stays); with `wrapWidth` > 0 lines are also
  // broken at spaces, before and after CJK, kana and Hangul characters (or,
  // for a word longer than the width, anywhere) so that each fits
  // `wrapWidth` pixels as `measure` counts them. Each line is (start,
  // length) in UTF-16 units. Lines are capped at `maxLines`.
  // True for a character before and after which a line may end although no
  // space is there (CJK ideographs, kana, Hangul, compatibility and
  // fullwidth forms, a few punctuation marks and symbols).
  static bool breaksAround(uint16_t unit);
  // What a cell's text is drawn with besides its room across: its text
  // flags, 0x80 for a single line that may spill over its neighbours (not
  // wrapped) and 0x200 for a cell that leaves room for a conditional-format
  // icon or data bar.
  static constexpr uint32_t kTextSpills = 0x80;
  static constexpr uint32_t kTextIconRoom = 0x200;
  // The room down a cell for its lines: with `height` > 0, a new line is
  // started only while the lines above it end inside that height (the line
  // that crosses the bottom is kept and shows in part); the flags above ask
  // for all lines. Each line above counts `lineHeight`, or, with `heightOf`,
  // the height it answers for the line's units (start, count): a rich line
  // is as high as its tallest run. `halfAdvance`: the font is raised or
  // lowered (superscript, subscript) and each character counts half its
  // advance. Value-initialised (BreakRoom{}) it asks for nothing of this.
  struct BreakRoom {
    int32_t height;
    int32_t lineHeight;
    uint32_t flags;
    bool halfAdvance;
    std::function<int32_t(int32_t start, int32_t count)> heightOf;
  };
  static void BreakLines(const uint16_t* units, int32_t length, int32_t wrapWidth, int32_t maxLines,
                         const std::function<int32_t(int32_t start, int32_t count)>& measure,
                         std::vector<std::pair<int32_t, int32_t>>* out,
                         const BreakRoom& room = BreakRoom{});

  // A General number wider than `width` pixels loses digits, then turns to
  // the exponent form, until it fits (or one character is left); `display`
  // (the formatted text as shown) receives the shortened text. Other texts
  // stay as they are. True for a General number, with the text measured
  // last, which is `display`'s, in *shown when asked. With `fallback`
  // wider than `width`, a number that no form fits into `width` takes the
  // longest form tried that fits `fallback` (the cell, where `width` leaves
  // a space free).
  static bool fitGeneralNumber(xlsNumFormatContext* context, xlsFormattedText* formatted,
                               xlsTextBuffer* display, int32_t width, int32_t digitWidth,
                               const std::function<int32_t(const KrString&)>& measure,
                               KrString* shown = nullptr, int32_t fallback = -1);
  // How many "#" a number, date or time that does not fit shows across
  // `width` pixels of room: as many as fit, at least one, at most 4,096.
  static int32_t HashRunLength(int32_t width, int32_t hashWidth);

  // A screen view of a sheet with frozen panes: the frozen rows and columns
  // of the sheet window stay at the area's top left, the scrolling panes
  // show the rows from `firstRow` and the columns from `firstCol` (raised
  // past the frozen ones) after them, moved back by `shiftY` (`shiftX`)
  // pixels under the frozen part. Four panes, each clipped to itself:
  // frozen rows and columns (0), frozen rows (1), frozen columns (2) and
  // the scrolling cells (3); a pane without records is skipped. A dark
  // section line marks the frozen boundary. Without frozen panes this is
  // `paint` of the area from (firstRow, firstCol), moved by the shifts.
  // With `screen` the scrolling panes lay their rows from `layRow` (their
  // columns from `layCol`) on, each where the walk from their first index
  // places it, and the area's end is the screen's.
  struct PaneOrigin {
    int32_t firstRow = 0;
    int32_t firstCol = 0;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    int32_t layRow = -1;
    int32_t layCol = -1;
    const ScreenPlace* screen = nullptr;
  };
  bool paintPanes(KrPainter* painter, const xlsRange& area, int32_t x, int32_t y, const KrRect* clip,
                  const PaneOrigin& origin);
  // Lays the area out as paintPanes would, drawing nothing: the pixel
  // questions then answer for the panes as that paint shows them.
  bool layoutPanes(const xlsRange& area, int32_t x, int32_t y, const PaneOrigin& origin);
  // Whether the last layout laid frozen panes out.
  bool hasPaneLayout() const { return m_bPanes; }
  // The pixel rectangle (left, top, right, bottom; one past the end) of
  // pane 0-3 of the last pane paint; false when the pane has no records.
  bool getPaneRect(int32_t pane, KrRect* out) const;
  // Whether a cell belongs to comment-mark pane 1-4 of the last paint (1
  // frozen rows and columns, 2 frozen rows, 3 frozen columns, 4 the
  // scrolling cells), by the frozen counts alone; any other pane is the
  // whole view (true).
  bool isCellInPane(int32_t row, int32_t col, int32_t pane) const;
  // The part of a laid-out cell its pane shows: a scrolling cell partly
  // under the frozen part starts at the frozen end. False when the row or
  // the column is not laid out or nothing of the cell shows.
  bool getCellPaneRect(int32_t row, int32_t col, KrRect* out) const;
  // The same for an axis that may not be asked (rowsEnable, colsEnable
  // clear: false). Without frozen panes `fromAreaCorner` stretches the
  // rectangle from the cell area's corner (its top right on a
  // right-to-left sheet) to the cell's far corner; with frozen panes the
  // flag is not read.
  bool getCellPaneRect(int32_t row, int32_t col, KrRect* out, bool rowsEnable, bool colsEnable,
                       bool fromAreaCorner) const;
  // The rectangle of rows row1..row2 and columns col1..col2 (left to
  // right, not mirrored), the left and top one pixel early to take the
  // grid line before the range. With rowsFrozen (colsFrozen) a range
  // wholly in the frozen rows (columns) is placed there, else in the
  // scrolling frame. Answers 0 when it lies wholly in the frozen part on
  // either axis or past the area's end (the rectangle is still filled), 1
  // when it lies wholly inside the scrolling cells, else 2.
  int32_t getRangeRect(int32_t row1, int32_t col1, int32_t row2, int32_t col2, KrRect* out, bool rowsFrozen,
                       bool colsFrozen);
  // The format a cell shows: its own when the row record has a cell at
  // `col`, else the one an empty cell there takes from its row and column.
  const xlsCellFormat* getCellFormat(const class xlsRow* rowRecord, int32_t row, int32_t col) const;
  // A cell whose value is not empty.
  static bool cellHasValue(const xlsCellRecord* cell);
  // The cell under a pixel of the last paint: a frozen record wins over a
  // scrolling one partly under it. False when no row or no column record
  // lies under the pixel.
  bool cellAtPixel(int32_t x, int32_t y, int32_t* row, int32_t* col) const;
  // The same into a cell address; with rowOrNext (colOrNext) a pixel
  // outside the row (column) records gives index 0 before the cells and
  // otherwise the index after the last laid one. False, the address
  // untouched, unless both lookups answer.
  bool cellAtPixel(int32_t x, int32_t y, xlsCellPosition* cell, bool rowOrNext, bool colOrNext) const;
  // The digit width the metrics use (pixels of "0" in the first font).
  int32_t getDigitWidth() const { return m_colMetrics.getCharWidth(); }

  // The rectangle (device pixels of the last paint's layout) an object's
  // anchor gives it; false when the sheet has no row or column records.
  bool objectRect(const xlsSheetObj* object, KrRect* out) const;
  // The other way: the anchor of a pixel rectangle of the last paint's
  // layout (past the laid-out records the sheet's sizes carry on), its
  // corners in the cells under them, the offsets in twips (`twipsOffsets`)
  // or as fractions of the cells (1/1024 of the column, 1/256 of the row).
  // A corner before the first laid-out record starts that record; one past
  // the grid's end stays in its last row or column. False when the sheet
  // has no row or column records.
  bool anchorFromRect(const KrRect& rect, bool twipsOffsets, xlsAnchor* out) const;
  // Paints one object (a group with its members) into `rect` as the sheet
  // paint does.
  void paintObjectInto(KrPainter* painter, xlsSheetObj* object, const KrRect& rect);
  // The selection frame of an object: its rectangle outlined and the eight
  // sizing handles (the corners and the side centres), cut at `clip`.
  void paintSelectionPart(KrPainter* painter, const KrRect& rect, const KrRect& clip);
  // A selected object's frame on a view with frozen panes: drawn where the
  // object is drawn (placeObject), in every pane the object reaches, each
  // part cut at the pane's edges and at what the object shows there. A
  // turned object's frame lies on its turned bounds.
  void paintSplitSelection(KrPainter* painter, const xlsSheetObj* object, const KrRect& clip);
  // The frames of the objects the sheet window's selection lists, over the
  // objects, when the painter shows the selection.
  void paintObjectSelection(KrPainter* painter, const KrRect& clip);

  // Where an object stands on the last pane paint: the pane its anchor
  // starts in (0-3 as getPaneRect), its rectangle placed in that pane's
  // frame, whether it reaches past the frozen end across the rows
  // (columns), and what it is drawn in. An object that stays in its pane
  // is cut at the pane. One that crosses the boundary is drawn in every
  // pane it reaches, at one place, keeping its size: its clip is the rows
  // band and the columns band of the cell area, each kept to the object's
  // own side of a boundary it does not cross. The two bands are the same
  // rectangle on a full paint; a pending scroll shift across (shiftX)
  // keeps the rows band to the frozen columns, one down (shiftY) the
  // columns band to the frozen rows, and the clip is then their union.
  // `clip` bounds everything. False without frozen panes or when the
  // object's pane has no records.
  struct ObjectPlacement {
    int32_t pane = -1;
    KrRect rect{0, 0, 0, 0};
    bool crossesRows = false;
    bool crossesCols = false;
    int32_t bandCount = 0;  // 1 or 2 rectangles in `bands`
    KrRect bands[2] = {KrRect(0, 0, 0, 0), KrRect(0, 0, 0, 0)};
    // The box around the bands (empty: nothing of the object shows).
    KrRect box() const;
  };
  // With the painter's items made for this layout the object's item gives
  // its rectangle and pane.
  bool placeObject(const xlsSheetObj* object, const KrRect& clip, int32_t shiftX, int32_t shiftY,
                   ObjectPlacement* out);
  // The same for an object already placed on the layout at `placed` (left
  // to right) in the frozen rows (`rowsFrozen`) and columns (`colsFrozen`),
  // as its item keeps it.
  bool placeObject(const KrRect& placed, bool rowsFrozen, bool colsFrozen, const KrRect& clip, int32_t shiftX,
                   int32_t shiftY, ObjectPlacement* out);
  // A rectangle of the layout (left to right) as the sheet shows it: mirrored
  // on a right-to-left sheet. Its own inverse.
  KrRect mirroredForSheet(const KrRect& rect) const;
  // Sets the placement's clip (a region for two bands) around `draw`, then
  // restores the painter's own; nothing is drawn when the placement shows
  // nothing.
  void withObjectClip(KrPainter* painter, const ObjectPlacement& place, const std::function<void()>& draw);
  // The spread (pixels across and down) a frame's shadow grows by for the
  // frame's line `widthPx` wide, at `zoom` (hundredths of a percent).
  static void ShadowSpread(int32_t widthPx, int32_t zoom, int32_t* across, int32_t* down);
  // The rectangle of a chart frame's shadow for the frame at `rect`: moved
  // by the shadow's offsets, grown by the spread and kept inside the cell
  // area; false for an object without a shadow or when nothing is left.
  bool shadowRect(const xlsSheetObj* object, const KrRect& rect, KrRect* out) const;
  // The box around a rectangle turned `degrees` clockwise about its centre.
  static KrRect RotatedBounds(const KrRect& rect, int32_t degrees);
  static constexpr uint32_t kObjectFrameColour = 0x404040;
  static constexpr uint32_t kObjectHandleColour = 0xFFFFFF;
  static constexpr int32_t kObjectHandleHalf = 3;
  // The geometry handles of the one selected shape (0x00BBGGRR: yellow),
  // drawn over its frame at the points a press on them takes.
  static constexpr uint32_t kAdjustHandleColour = 0x00FFFF;
  void paintAdjustHandles(KrPainter* painter, const xlsSheetObj* object, const KrRect& rect, const KrRect& clip);
  // The colour of the comment markers (0x00BBGGRR).
  static constexpr uint32_t kCommentMarkColour = 0x0000FF;
  // The arrowhead of a shown comment's line at its cell: the pen's triangle
  // of the medium width and length class.
  static constexpr uint8_t kCommentArrowKind = 1;
  static constexpr uint8_t kCommentArrowSize = 5;

  // ---- the drawing objects of the screen (xlsPainterObjectItems.cpp) ----
  // The items of the objects the last layout shows, in drawing order (the
  // first object first); null before a paint and for a screen without one.
  const xlsObjectItem* objectItems() const { return m_pItems; }
  const xlsObjectItem* findItemByObject(const xlsSheetObj* object) const;
  // The object of the item with `key` (its identifier); null when none has
  // it or the sheet's objects changed since the items were made.
  xlsSheetObj* findObjectByKey(uint32_t key) const;
  // Makes the items again for the last paint's layout: the sheet's objects
  // that show on it (or that the window's selection lists), each placed on
  // its anchor cells, reusing the item an object had; the items of objects
  // that no longer show are released. Also works out the used extent with
  // the objects. Nothing before a paint.
  void buildObjectItems();
  // Frees a list of items, telling each object still on the sheet.
  void releaseItems(xlsObjectItem* items);
  // The objects changed (moved, shown, hidden, added): the items are made
  // again now when the painter has a layout, else on the next paint.
  void objectsChanged();
  bool objectsDirty() const { return m_bObjectsDirty; }
  // A chart frame at `rect`: drawn from the top-left of its own picture,
  // which is made again when the frame asks for it (its series are to be
  // read again) or when the size, the resolution, the chart or the
  // workbook changed since. Exports, and charts too large to keep, draw
  // straight onto the device.
  void paintChartFrame(KrPainter* painter, xlsChartFrame* frame, const KrRect& rect);
  // True when the object at `rect` has no width (height) and all the
  // columns (rows) of its range are hidden: it shows nothing then.
  bool isCollapsed(const xlsSheetObj* object, const KrRect& rect) const;
  // Most pixels of a chart picture kept for the screen.
  static constexpr int64_t kChartPictureMaxPixels = int64_t{1} << 22;
  // A zoom change is pending for the objects: the next object pass draws
  // each object from what it keeps and makes the items once after it.
  bool zoomChanged() const { return m_bZoomChanged; }
  // The view whose used extent the items report (borrowed; null: none).
  void setView(xlsSheetView* view) { m_pView = view; }
  // The last row and column that cells or objects reach, as the last build
  // worked it out (-1 before one).
  int32_t usedLastRow() const { return m_nUsedLastRow; }
  int32_t usedLastCol() const { return m_nUsedLastCol; }
  // Told each drawn object's rectangle while set (the frame sets it while
  // the sheet shows row-anchored overlay items).
  void setOverlayNote(std::function<void(const KrRect&)> note) { m_overlayNote = std::move(note); }
  // Drawn over the cells after the object selection, within the painted
  // area (the frame draws the references of a formula being typed).
  void setRangeOutlinePaint(std::function<void(KrPainter*, const KrRect&)> paint) {
    m_rangeOutlinePaint = std::move(paint);
  }

  // The rectangle (left to right) of an anchor's corners: each corner's
  // cell plus its offset, in twips (`twips`) or in fractions of the cell
  // (1/1024 of the column, 1/256 of the row). On a view with frozen panes
  // `rowsFrozen` (`colsFrozen`) places the rows (columns) in the frozen
  // part's frame, where indexes past it lie unscrolled after it, else in the
  // scrolling part's. False without row and column tables.
  bool getAnchorRect(const xlsAnchor& anchor, KrRect* out, bool twips, bool rowsFrozen,
                     bool colsFrozen);
  // The same from the corners and their offsets, answering what
  // getRangeRect answers for the anchor's cells (0, 1 or 2; 0 also without
  // row and column tables); the rectangle is the one above.
  int32_t getAnchorRect(int32_t row1, int16_t rowOff1, int32_t col1, int16_t colOff1, int32_t row2,
                        int16_t rowOff2, int32_t col2, int16_t colOff2, KrRect* out, bool twips,
                        bool rowsFrozen, bool colsFrozen);
  // An anchor kept as a cell range with offsets.
  int32_t getRangeExRect(const xlsRangeEx& range, KrRect* out, bool twips, bool rowsFrozen,
                         bool colsFrozen);
  // The inverse: the anchor whose corners lie under the rectangle's
  // top-left and bottom-right pixels, offsets in twips or fractions.
  bool hitTestAnchorRect(const KrRect& rect, xlsAnchor* out, bool twips, bool rowsFrozen,
                         bool colsFrozen);
  // Keeps a two-cell object's rectangle on its anchor's cells (offsets in
  // twips may reach past them): the right and bottom edges at most the
  // range's, the left and top at most the end of its first column and row
  // when the range has more than one. Only without frozen panes. True when
  // the rectangle changed.
  bool fitRectToRange(KrRect* rect, const xlsRange& range);
  // True when the range, one row and column wider on each side, meets the
  // laid-out rows and columns.
  bool isRangeVisible(const xlsRange& range) const;
  // True when any index first..last of the rows (columns) is not hidden.
  bool anyVisible(bool rows, int32_t first, int32_t last) const;

  // Draws icon number n of the conditional-format icon sets in a square of
  // `size` pixels at (x, y).
  static void drawCondIcon(KrPainter* painter, int32_t icon, int32_t x, int32_t y, int32_t size);

  // Cell text layouts kept between paints (line breaks and widths per cell),
  // at most this many; the cache empties when the painter is bound to
  // another sheet or the device changes.
  static constexpr size_t kMaxCachedLayouts = 65536;
  // A text line is its font's height (the em and a quarter more for the
  // descenders) and a tenth more; an indent level moves the text this many
  // twips in.
  static constexpr int32_t lineHeightOf(int32_t fontPx) { return (fontPx + (fontPx + 3) / 4) * 110 / 100; }
  // Lines of one cell follow one another at the font's height and a tenth
  // more (11 points for a 10-point font): a row keeps the lines its saved
  // height was made for. The last line keeps the whole line height, its
  // descenders' room.
  static constexpr int32_t linePitchOf(int32_t fontPx) { return fontPx * 110 / 100; }
  static constexpr int32_t kIndentTwips = 150;
  // How a cell's text stands inside its box: whether it wraps (also for the
  // justified and distributed alignments), the text margin and the indent,
  // in pixels at the painter's resolution.
  struct TextInsets {
    bool wrap = false;
    int32_t margin = 1;
    int32_t indentPx = 0;
  };
  TextInsets textInsets(const xlsCellFormat* format, uint16_t align) const;
  // The height in pixels the lines of a cell's text take in a column of
  // `widthPx` pixels (broken there when the cell wraps); 0 for an empty cell.
  int32_t TextHeight(int32_t row, int32_t col, int32_t widthPx) const;
  // The width in pixels of the widest line (cut at CR and LF) of the text
  // the in-cell editor starts with, in the cell's font; 0 for an empty cell.
  int32_t editTextWidth(int32_t row, int32_t col) const;
  size_t cachedLayouts() const { return m_layouts.size(); }
  // Forgets the kept layouts (the next paint lays every cell out again).
  void dropCaches() {
    m_layouts.clear();
    m_nCachedGlyphs = 0;
    m_screen.invalidate();
  }
  // The picture the last screen paint left and the update record of the
  // blit scroll in progress (see xlsScrollPicture): a screen that keeps
  // its picture scrolls by copying it and painting the uncovered strips.
  void setKeepScreen(bool on) {
    m_bKeepScreen = on;
    if (!on) m_screen.invalidate();
  }
  // Whether the paints since the last `clearCrossingMark` drew an object
  // across the frozen boundary.
  bool drewCrossingObject() const { return m_bCrossingDrawn; }
  void clearCrossingMark() { m_bCrossingDrawn = false; }
  bool keepsScreen() const { return m_bKeepScreen; }
  xlsScrollPicture& screenPicture() { return m_screen; }
  xlsUpdateRecord& updateRecord() { return m_update; }
  const xlsUpdateRecord& updateRecord() const { return m_update; }
  // Ends a screen step: its record becomes the last one and the update
  // record is reset.
  void finishScreenStep() {
    m_lastUpdate = m_update;
    m_update.reset();
  }
  const xlsUpdateRecord& lastScreenStep() const { return m_lastUpdate; }
  // A blit scroll is planned and not painted yet.
  bool isBlitScrollPending() const {
    return !m_update.fullRepaint && (m_update.shiftX != 0 || m_update.shiftY != 0);
  }
  // The glyph positions the cache holds for cells, at most this many in all
  // (the cache empties when a layout would pass it).
  static constexpr size_t kMaxCachedGlyphs = size_t{1} << 21;
  size_t cachedGlyphs() const { return m_nCachedGlyphs; }
  // Line `line` of a cell's cached layout: where its glyphs start and, last,
  // its width (pixels); null when the cell's layout is not cached.
  const std::vector<int32_t>* cachedGlyphPositions(int32_t row, int32_t col, int32_t line) const;
  int64_t layoutHits() const { return m_layoutHits; }

  // Painter colour (0x00BBGGRR) of a colour reference of the model (a
  // palette slot, or a direct colour marked by bit 24 or 25).
  uint32_t colourOf(uint32_t reference) const;
  // The row layout or the column layout of the last paint.
  const rclist* layoutOf(bool rows) const { return rows ? &m_rows : &m_cols; }
  // Both lists work out their largest first index again (after a layout
  // change the view noted): true when either changed.
  bool updateMaxFirst() {
    const bool rows = m_rows.updateMaxFirst();
    const bool cols = m_cols.updateMaxFirst();
    return rows || cols;
  }
  // Lays the rows (or columns) of the last paint out again from their first
  // index, starting at `originPx`; nothing before a paint.
  void relayout(bool rows, int32_t originPx);

  // Pixel questions about the last paint's layout, for the view, the frame
  // and the editing commands.
  // The pixels to repaint for rows row1..row2 and columns col1..col2, the
  // grid lines around them included (mirrored on a right-to-left sheet):
  // false when the range is not on screen on an enabled axis, or an axis
  // is not enabled.
  bool getRepaintRect(int32_t row1, int32_t col1, int32_t row2, int32_t col2, KrRect* out, bool rowsEnable,
                      bool colsEnable);
  // The heading bands: the corner box, the row numbers beside the laid
  // rows and the column letters above the laid columns (the row band on
  // the right of a right-to-left sheet). False when the band is empty.
  bool getCornerHeadingRect(KrRect* out) const;
  bool getRowHeadingRect(KrRect* out) const;
  bool getColumnHeadingRect(KrRect* out) const;
  // Moves a point onto the nearest grid lines of the scrolling cells.
  void snapToGrid(KrPoint* point) const;
  // The anchor whose corners lie under (x1, y1) and (x2, y2): rows in
  // 1/256 of their height, columns in 1/1024 of their width, or with
  // `twips` the offsets in twips; rowsFrozen (colsFrozen) measures from
  // the frozen part. The corners are ordered first to last. False before
  // a sheet is bound.
  bool hitTestAnchor(xlsRangeEx* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool twips,
                     bool rowsFrozen, bool colsFrozen);
  // An offset inside one row or column of a list: with toTwips a fraction
  // (1/scale of its pixel size) becomes twips, else twips become such a
  // fraction; 0 for a hidden index. Saturates to 16 bits.
  int16_t pxToFraction(const rclist& list, int32_t index, int32_t value, int32_t scale, bool toTwips) const;
  // The pixel a fraction of `size` pixels lies at from `start`, rounded.
  static int32_t fractionToPx(int32_t start, int32_t size, int32_t offset, int32_t scale);
  // The same for an end edge: `end` is where the row or column ends.
  static int32_t fractionToPxEnd(int32_t end, int32_t size, int32_t offset, int32_t scale);
  // Whether an index lies in the frozen part of a list.
  static bool isInFrozenPart(const rclist& list, int32_t index);
  // Repaints the formula cells whose values changed, pane by pane: a call
  // with compare clear keeps the values of the pane's formula cells, a
  // later one with compare set hands `invalidate` the band of each cell
  // whose value differs from the one kept, widened over the empty cells
  // its text may spill into. The pane is the scrolling or the frozen rows
  // and columns of the last paint.
  void refreshChangedValues(const std::function<void(const KrRect&)>& invalidate, bool compare,
                            bool scrollingRows, bool scrollingCols);
  void keepValue(const xlsValue* value);

 private:
  struct CellBox {
    int32_t left, top, right, bottom;
  };
  const xlsCellFormat* formatAt(int32_t row, int32_t col);
  bool cellRect(int32_t row, int32_t col, CellBox* box, const xlsRange** merged);
  // Calls visit(row, col, column item, box, merged range) for every cell of
  // the laid-out area that paints (a merged range once, at its first cell).
  void forEachCellBox(
      const std::function<void(int32_t, int32_t, int32_t, const CellBox&, const xlsRange*)>& visit);
  void paintCellTypeOutline(KrPainter* painter);
  // The record ranges (first, last) of the pane being painted; -1 as first
  // means every record.
  struct PaneRecords {
    int32_t row0 = -1, row1 = -1, col0 = -1, col1 = -1;
    bool scrollingRows = false, scrollingCols = false;
  };
  bool paneRecords(int32_t pane, PaneRecords* out) const;
  // The records a pane range covers (every record when first < 0).
  static void RecordRange(const rclist& list, int32_t first, int32_t last, int32_t* lo, int32_t* hi);
  // The frozen and the scrolling records of both lists for a pane layout
  // (paintPanes, layoutPanes); the heading bands' sizes to the outputs.
  void layoutPaneLists(const xlsRange& area, int32_t x, int32_t y, const PaneOrigin& origin, int32_t* bandWidth,
                       int32_t* bandHeight);
  bool inPane(int32_t rowRecord, int32_t colRecord) const;
  // A screen's column list: index `anchor` at `cellsPx` (frozen columns
  // from `frozenFirst` first when `frozenCount` > 0), first..last laid (the
  // scrolling ones from `layFrom` beside frozen columns), mirrored as the
  // screen shows a right-to-left sheet.
  void layScreenColumns(int32_t anchor, int64_t cellsPx, int32_t first, int32_t last, int32_t frozenFirst,
                        int32_t frozenCount, int32_t shiftPx, int32_t layFrom, const ScreenPlace& screen, bool rtl);
  // The shared set-up of a paint: the conditional formats' state and the
  // window's switches.
  void beginPaint(KrPainter* painter, const xlsRange& area, const KrRect* clip);
  // Dark lines along the frozen boundary.
  void paintSectionLines(KrPainter* painter);
  // Dark lines after the window's last row and column when the view
  // reaches them (a screen view only).
  void paintWindowEnd(KrPainter* painter);
  // A screen that reaches past the last row or column shows the window's
  // outside colour there (`view`: the screen's rectangle).
  void paintBeyondEnd(KrPainter* painter, const KrRect& view);
  // The left side of a cell in the first scrolling column as the frozen
  // edge draws it: the right side of the last frozen column's cell of its
  // row, none included (both share the line at the boundary, and each pane
  // clips the other's half of it). The cell's own sides are drawn after it.
  void fixFrozenEdge(int32_t row, int32_t col, xlsBorderSpec* spec) const;
  bool isFrozenEdgeColumn(int32_t col) const;
  void paintFills(KrPainter* painter);
  void paintGrid(KrPainter* painter);
  void paintTexts(KrPainter* painter, const KrRect& clip);
  void paintBorders(KrPainter* painter);
  // The frame of merged range `m` round its whole box, drawn once from its
  // first cell (row, col) in the pane.
  void paintMergedBorders(class xlsGraphics* graphics, const xlsRange& m, int32_t row, int32_t col);
  void fillCell(KrPainter* painter, const CellBox& box, const xlsCellFormat* format);
  // The conditional formats' fill, data bar and icon of a cell; false when
  // no format covers it. The font of the matching rule is kept for the text.
  bool paintCondFormat(KrPainter* painter, int32_t row, int32_t col, int32_t left, int32_t top, int32_t right,
                       int32_t bottom);
  const xlsFont* condFontAt(int32_t row, int32_t col) const;
  // The style of the pivot tables covering a cell (fills and lines); false outside them.
  bool paintPivotLook(KrPainter* painter, int32_t row, int32_t col, int32_t left, int32_t top, int32_t right,
                      int32_t bottom);
  // A cell's formatted text in its box (a merged range's whole box): its
  // lines broken, aligned, indented, spilled into empty neighbours or
  // rotated, and clipped to the box and `clip`.
  void DrawCellText(KrPainter* painter, int32_t row, int32_t col, int32_t itemCol,
                    const CellBox& box, bool merged, const KrRect& clip);
  // The same with the font of a conditional format's matching rule, whose
  // styles and colour go over the cell's font.
  void DrawCellTextWithRule(KrPainter* painter, int32_t row, int32_t col, int32_t itemCol,
                            const CellBox& box, bool merged, const KrRect& clip,
                            const xlsFont* rule);
  // A number format that asks for the host's system long date or time
  // (formatting answered 0): the host's text replaces the formatted one.
  void hostDateText(const xlsCellRecord* cell, xlsFormattedText* formatted);
  // The lines of a cell's text (wrapped at `wrapWidth` pixels when
  // positive) with their characters and widths (and, for a spread line,
  // its glyph positions), from the layout cache while the text, the room
  // and `look` (what else changes the glyphs: font, rule, pivot style) stay
  // the same; otherwise broken and measured again, and kept. 1 when there
  // is at least one line. `spread` and `room` as PositionGlyphs and
  // BreakLines take them. The lines are placed afterwards (PlaceLines).
  int32_t LayoutCellText(int32_t row, int32_t col, const uint16_t* units, int32_t n,
                         int32_t wrapWidth, uint64_t look,
                         const std::function<int32_t(int32_t, int32_t)>& measure,
                         std::vector<CellTextLine>* lines, int32_t* widest,
                         int32_t spread = kSpreadNone, const BreakRoom& room = BreakRoom{});

 public:
  // One line of a cell's laid-out text: characters [start, end) of the
  // text drawn; where it stands (x its left, y its bottom: the heights of
  // the lines above it and its own from the text's top); its width and
  // height in pixels; whether it holds a number (a General line of a
  // number stands right); for a rich line, that it is drawn run by run and
  // its tallest run font (pixels); for a line spread over its cell, where
  // each glyph starts and, last, where the line ends.
  struct CellTextLine {
    int32_t start = 0, end = 0;
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    bool numeric = false;
    bool rich = false;
    int32_t basePx = 0;
    std::vector<int32_t> glyphX;
    // Every glyph stands at its glyphX (a printed page's exact advances).
    bool placed = false;
    // A line holding right-to-left text, in display order (its Arabic
    // letters in their joined forms); empty for any other line.
    std::u16string visual;
  };
  // Places laid-out lines (their widths and heights set) from `top` down in
  // the room between `left` and `right` by the horizontal alignment: left
  // and justified lines (and General lines that hold no number) start after
  // the margin and the indent, right ones (and General numeric lines) end
  // before them, centred ones stand in the middle of the room, any other
  // starts after the margin.
  static void PlaceLines(std::vector<CellTextLine>* lines, uint16_t align, int32_t left, int32_t right,
                         int32_t margin, int32_t indentPx, int32_t top);
  // A glyph of a line as it is drawn: its text, shaped with its neighbours
  // (two before and two after, marks skipped): an Arabic letter takes its
  // joining form, SARA AM over a base becomes the nikhahit form and SARA
  // AA (U+F711 U+0E32) with a Thai face; and how far it moves from its
  // plain place (the Thai marks, see ThaiOffsets). `faceKind` is the
  // engine's Thai face, `cellHeight` the font cell's height in pixels.
  // Answers whether any glyph differs from its character or moves (else
  // the line may be drawn as one string).
  struct ShapedGlyph {
    std::u16string text;
    int32_t dx = 0, dy = 0;
  };
  static bool ShapeGlyphs(const uint16_t* units, int32_t length, int32_t faceKind, int32_t cellHeight,
                          std::vector<ShapedGlyph>* out);
  // False when ShapeGlyphs would change nothing: no Arabic or Thai letter.
  static bool MayShape(const uint16_t* units, int32_t length);
  // Whether the first letter of a text that has a direction (Hebrew or
  // Arabic against Latin and the other left-to-right scripts) reads from
  // the right.
  static bool FirstStrongIsRtl(const uint16_t* units, int32_t length);
  // A line holding right-to-left text in display order, its Arabic letters
  // joined; `rtl`: the paragraph reads from the right.
  static KrString VisualOrder(const uint16_t* units, int32_t length, bool rtl);
  // Draws a line already in display order from (x, top) (a null painter
  // only measures): the width it takes.
  static int32_t DrawVisualLine(KrPainter* painter, KrFontContext* font, const std::u16string& visual, int32_t x,
                                int32_t top);
  // The view's optional clip areas for cell texts (the parts of a view with
  // frozen panes a text may show in), each used when given: a cell's text
  // is clipped to its box and the paint's clip, then to each; with both the
  // text is drawn in the two areas at once, with one only in that one.
  // Null and null: no such areas.
  void setTextClipAreas(const KrRect* first, const KrRect* second);

  // How the glyphs of a line share the room left over in its cell: not at
  // all; justified (every line but a paragraph's last spreads the room over
  // its spaces, or between its characters when it has none and is East
  // Asian text); distributed (every line so, the last one too; a single
  // word stays whole and is centred).
  enum : int32_t { kSpreadNone = 0, kSpreadJustify = 1, kSpreadDistribute = 2 };
  // Where each glyph of a line starts (pixels from the line's start) and,
  // last, where the line ends; answers the line's width. With a spread and
  // `fitWidth` > 0 the line is spread over `fitWidth` pixels (never wider):
  // `lastOfParagraph` says the line ends at a line break or the text's end.
  // Thai text: a consonant U+0E0D or U+0E10 followed by a lower vowel takes
  // its form without the descender when the face draws one
  // (`faceHasForms`), before the text is broken and drawn.
  static void ThaiForms(uint16_t* units, int32_t length, bool faceHasForms);
  // The same in rich text: run k (from runStarts[k] to the next run's start)
  // by whether its own face draws the forms (hasForms[k]); a consonant
  // ending a run looks at the vowel that starts the next one.
  static void ThaiFormsInRuns(uint16_t* units, int32_t length, const std::vector<int32_t>& runStarts,
                              const std::vector<bool>& hasForms);
  // How far each glyph of a line moves from its plain place: the Thai marks
  // (U+0E01-U+0E5B) by the offsets of the engine's Thai face `faceKind` for
  // a font cell `cellHeight` pixels high, lower vowels under a consonant
  // with a descender dropped further; 0 elsewhere and without a Thai face.
  static void ThaiOffsets(const uint16_t* units, int32_t length, int32_t faceKind,
                          int32_t cellHeight, std::vector<int32_t>* dx, std::vector<int32_t>* dy);
  static int32_t PositionGlyphs(const std::function<int32_t(int32_t, int32_t)>& measure,
                                const std::pair<int32_t, int32_t>& line,
                                std::vector<int32_t>* positions, const uint16_t* units = nullptr,
                                int32_t spread = kSpreadNone, int32_t fitWidth = 0,
                                bool lastOfParagraph = true);

 private:
  // One placed line of a cell's text `units` (a rich line run by run in
  // its runs' fonts), each glyph shaped with its neighbours and the Thai
  // marks moved, with its underlines and strike-out. A spread line (its
  // glyph positions given) has each word, or each glyph of a line spread
  // between its characters, drawn at its own position.
  // `text`, when given, is the string whose units `units` are.
  void DrawLine(KrPainter* painter, KrFontContext* font, const xlsFont* cellFont,
                const xlsCellRecord* cell, const xlsCellFormat* format, const uint16_t* units,
                const CellTextLine& line, const KrString* text = nullptr) const;
  // Glyphs [from, to) of a line, glyph i drawn at x + at(i) from `top`:
  // as one string when none of them is shaped or moved (`whole`, when
  // given, is that string: the units [from, to) are all of it). `placed`,
  // when given, holds every glyph's place: the string's glyphs advance to them.
  static void drawGlyphs(KrPainter* painter, KrFontContext* font, const uint16_t* units,
                         const std::vector<ShapedGlyph>& shapes, bool shaped, int32_t from, int32_t to,
                         int32_t x, int32_t top, const std::function<int32_t(int32_t)>& at,
                         const KrString* whole = nullptr, const std::vector<int32_t>* placed = nullptr);
  // A solid rectangle inside the text clip areas of the cell being drawn
  // (each one when two are set), else as the painter clips it.
  void fillInTextAreas(KrPainter* painter, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) const;
  void selectFont(KrFontContext* font, const xlsCellFormat* format) const;
  // The height (twips) a font's lines are measured and broken at: its own,
  // or twice it for a raised or lowered font, whose glyphs are drawn at its
  // own (half the line's) size and counted at half their line advance.
  static int32_t lineTwipsOf(const xlsFont* f);
  static int32_t autoRowTwipsOf(const xlsFont* font);
  // What the font's face takes of a row at least: its ascent and descent at
  // 96 dpi, twips.
  static int32_t fontExtentTwipsOf(const xlsFont* font);
  // The last visible row at or above `from` with a cell that has a value,
  // or a format drawing a fill or a border, in a visible column; -1: none.
  static int32_t lastContentRow(xlsSheet* sheet, int32_t from);
  // The last visible column at or left of `lastCol` holding such a cell in
  // a visible row at or above `lastRow`; -1: none.
  static int32_t lastContentColumn(xlsSheet* sheet, int32_t lastRow, int32_t lastCol);
  // Where the glyphs of a line from `top`, measured with `font`, are drawn
  // and at which size: a raised or lowered `f` selects half the size into
  // `font` until leaveScript, and moves up or down by half its height.
  struct ScriptPlace {
    int32_t top, px, linePx;
  };
  static ScriptPlace enterScript(KrFontContext* font, const xlsFont* f, int32_t top);
  static void leaveScript(KrFontContext* font, const ScriptPlace& place);
  void applyFont(KrFontContext* font, const xlsFont* f) const;
  // The underlines (single, double and their accounting forms) and the
  // strike-out of a run of `width` pixels from (x, top), in the run's colour.
  void DrawRunDecorations(KrPainter* painter, const xlsFont* f, int32_t x, int32_t top,
                          int32_t width, int32_t fontPx, uint32_t rgb) const;
  // A line of a cell with rich-text runs, each run in its font (or, with
  // `width`, its width only): false when it does not apply (the caller
  // draws the line in the cell's font).
  // `lineStart`: where the line starts in the cell's text.
  bool drawRichLine(KrPainter* painter, const xlsCellRecord* cell, const KrString& line,
                    const xlsCellFormat* format, int32_t x, int32_t top, int32_t* width,
                    int32_t lineStart, int32_t basePx = 0) const;
  // The runs of a cell's rich text `units` (the cell's own text), each with
  // a font selected at its line size; false when the cell has no runs or
  // the text is not its own.
  struct RichSegments;
  bool richSegmentsOf(const xlsCellRecord* cell, const xlsCellFormat* format, const uint16_t* units,
                      int32_t length, RichSegments* out) const;
  // Turned text: each glyph (shaped with its neighbours) turned by itself
  // around the centre of the line's rectangle, the whole placed by its ink
  // in the cell by the alignment. Lines end at the text's line breaks and,
  // with `wrap`, for text turned a quarter where the cell's height is full.
  // `decor`: the font whose underlines and strike-out turn with the text.
  void paintRotatedText(KrPainter* painter, KrFontContext* font, const KrString& text,
                        uint16_t rotation, uint16_t h, uint16_t valign, const CellBox& box,
                        int32_t margin, const KrRect& clip,
                        const xlsFont* decor = nullptr, bool wrap = false);
  // A glyph's text turned `angle` degrees clockwise by the font engine,
  // drawn from (x, y) on the painter (the font selected for the call only).
  static void DrawRotatedGlyph(KrPainter* painter, KrFontContext* font, const KrString& text, int32_t x,
                               int32_t y, int32_t angle);
  bool isBlank(int32_t row, int32_t col);
  // Drawing objects over the cells, in drawing order, and the comment marks.
  int64_t columnPx(int32_t col, int32_t offset, bool fraction) const;
  int64_t rowPx(int32_t row, int32_t offset, bool fraction) const;
  // `shiftX`, `shiftY`: the scroll shift a paint of the exposed parts only
  // would be given (0 on a full paint).
  void paintObjects(KrPainter* painter, const KrRect& clip, int32_t shiftX = 0, int32_t shiftY = 0);
  // A chart frame's shadow under the frame at `rect`, cut at `clip`.
  void paintObjectShadow(KrPainter* painter, const xlsSheetObj* object, const KrRect& rect, const KrRect& clip);
  // The rectangle an object's selection frame is drawn on: its own, or
  // the box around it turned with the object.
  static KrRect SelectionBounds(const xlsSheetObj* object, const KrRect& rect);
  // The object pass's set-up and end: the items made again when the
  // layout or the objects changed, and after a zoom change the items made
  // once the objects are drawn.
  void prepareObjectItems();
  void finishObjectPass();
  // The objects after a zoom change, from the sheet's list (the items
  // belong to the old zoom): objects clear of the frozen parts that keep an
  // image are drawn from it.
  void paintObjectsAfterZoom(KrPainter* painter, const KrRect& clip, int32_t shiftX, int32_t shiftY);
  // One object placed on the layout at `placed` (left to right): its
  // shadow, then the object cut at what its placement shows; `fromImage`
  // draws it from the image it keeps when it can.
  void paintPlacedObject(KrPainter* painter, xlsSheetObj* object, const KrRect& placed, bool rowsFrozen,
                         bool colsFrozen, const KrRect& clip, int32_t shiftX, int32_t shiftY, bool fromImage);
  // Frees the items without telling their objects (they may be gone).
  void dropItems();
  // Where an object lies on the current layout (steps shared by the items
  // and the zoom pass), left to right, and whether it is placed in the
  // frozen rows and columns: false without row and column tables. A
  // two-cell anchor whose corners share a cell with their offsets the
  // wrong way round is put in order first.
  bool objectItemRect(xlsSheetObj* object, KrRect* rect, bool* rowsFrozen, bool* colsFrozen);
  bool showsOnLayout(const xlsSheetObj* object) const;
  bool isObjectSelected(const xlsSheetObj* object) const;
  // A laid-out signature of the rows and columns the items were made for.
  uint64_t layoutStamp() const;
  // Whether the items were made for this layout at this zoom.
  bool itemsCurrent() const;
  // Set when a paint drew an object across the frozen boundary: such an
  // object keeps its place while the part beside it scrolls, so a screen
  // step cannot reuse the picture around it.
  bool m_bCrossingDrawn = false;
  void paintObject(KrPainter* painter, xlsSheetObj* object, const KrRect& rect, int32_t addRotation);
  void paintInk(KrPainter* painter, xlsSheetObj* object, const KrRect& rect);
 public:
  // The sheet's sparklines, each in its cell (a merged cell's whole range)
  // inset from the top and bottom, clipped to its cell and drawn where it
  // meets `visible`.
  void paintSparklines(KrPainter* painter, const KrRect& visible);
 private:
  void paintShapeText(KrPainter* painter, const xlsSheetObj* object, const KrRect& rect);
  // Shape text laid out across `rect` inside its insets.
  void paintTextBlock(KrPainter* painter, const xlsShapeText& text, const KrRect& rect);
  // Shape text stacked (a letter a line) or turned a quarter either way.
  void paintVerticalText(KrPainter* painter, const xlsShapeText& text, const KrRect& rect);
  // A form control's look (box, tick, arrows, frame) and its label.
  void paintControl(KrPainter* painter, const xlsSheetObj* object, const KrRect& rect);
  void paintEquation(KrPainter* painter, const xlsSheetObj* object, const KrRect& rect);
  void paintCommentMarks(KrPainter* painter);
  // The running autofilter's buttons on its header cells
  // (xlsPainterFilterButtons.cpp).
  void paintFilterButtons(KrPainter* painter);
  void paintCommentLeader(KrPainter* painter, const xlsSheetObj* box, const KrRect& rect);
  void paintHeadings(KrPainter* painter, int32_t bandLeft, int32_t bandTop, int32_t bandRight,
                     int32_t bandBottom);

  xlsBook* m_pBook = nullptr;    // borrowed
  xlsSheet* m_pSheet = nullptr;  // borrowed
  const xlsSheetWindow* m_pWindow = nullptr;  // borrowed: a view's settings copy
  int32_t m_nDpiX = 96;
  int32_t m_nDpiY = 96;
  int32_t m_nZoom = 10000;
  int32_t m_nResX = 96;
  int32_t m_nResY = 96;
  bool m_bShowGrid = true;
  bool m_bRowHeadings = false;
  bool m_bColHeadings = false;
  bool m_bHighlightSelection = false;
  bool m_bCommentMarks = true;
  bool m_bCellTypeOutline = false;
  bool m_bPrintedPage = false;
  bool m_bPageCells = false;
  xlsRange m_pageCells;
  int32_t m_nBorderBleed = 0;
  // The pixel spans [left, right) of the texts of this paint that spill
  // over their neighbours, by row, with the column records they may cross
  // (their part of the screen beside frozen columns): no vertical border of
  // those records is drawn inside one.
  struct Spill {
    int32_t row, left, right, firstRecord, lastRecord;
  };
  std::vector<Spill> m_spills;
  uint32_t m_nGridColour = kGridColour;
  bool m_bHeadingFills = true;
  bool m_bShowGridNow = true;  // this paint: also the sheet window's switch
  bool m_bShowZeros = true;
  bool m_bPaintContents = true;
  // What turns the sheet's row heights and column widths into pixels at
  // this painter's resolution and zoom; the lists lay out over copies.
  rcmetrics m_rowMetrics;
  rcmetrics m_colMetrics;
  rclist m_rows;
  rclist m_cols;
  PaneRecords m_pane;            // the pane being painted (every record outside a pane paint)
  bool m_bPanes = false;         // the last paint laid frozen panes out
  // The scrolling columns go straight on from the frozen ones (nothing of
  // them scrolled away), so a frozen column's text may cross the boundary.
  bool m_bColsContinue = false;
  xlsRange m_area;
  // The last layout was a screen's (see ScreenPlace) and its row band's
  // last row (-1: the area's).
  bool m_bScreen = false;
  bool m_bMirroredScreen = false;  // its columns mirrored across the screen
  int32_t m_nBandLastRow = -1;
  // The last layout was the view's own (relayout): its bands are the
  // metrics' heading sizes.
  bool m_bViewBands = false;
  std::unique_ptr<xlsCondFormatEvaluator> m_condEvaluator;
  std::unordered_map<int64_t, const xlsFont*> m_condFonts;  // this paint's rule fonts (borrowed)
  std::unordered_set<int64_t> m_condIconCells;  // this paint's cells with an icon or a data bar
  struct CachedLayout {
    uint64_t key = 0;  // the text, the room and the font it was made for
    std::vector<std::pair<int32_t, int32_t>> lines;
    int32_t widest = 0;
    // Per line, where each glyph starts (pixels from the line's start) and,
    // last, where the line ends: its width.
    std::vector<std::vector<int32_t>> glyphX;
  };
  std::unordered_map<int64_t, CachedLayout> m_layouts;
  // The view's text clip areas (see setTextClipAreas) and, while a cell's
  // text is drawn in two of them, those two.
  bool m_bTextAreaA = false, m_bTextAreaB = false;
  KrRect m_textAreaA, m_textAreaB;
  int32_t m_nDrawAreas = 0;
  KrRect m_drawArea[2];
  size_t m_nCachedGlyphs = 0;
  int64_t m_layoutHits = 0;
  // The text pass's string for a cell's shown text (null outside the pass,
  // and while a cell has it).
  KrString* m_pCellText = nullptr;
  // A screen's text at a small size (xlsPainter.cpp): the font engine
  // cuts each width down to whole pixels, so the glyphs are placed by the
  // widths of the same font 16 times as large, summed and rounded. Set
  // while a cell's text is laid out and drawn.
  struct FineText {
    bool on = false;
    std::shared_ptr<KrFontContext> large;
    const uint16_t* units = nullptr;
    int32_t length = -1;
    std::vector<int64_t> prefix;  // large widths before each unit
    // Pixels from unit `start` to `start + count` of `u` (n units).
    int32_t span(const uint16_t* u, int32_t n, int32_t start, int32_t count);
    int32_t width(const KrString& text);
  };
  mutable FineText m_fine;
  // A printed page's exact advances of each font look met so far.
  mutable xlsAdvanceMemo m_advances;
  // The cell text's exact advances on printed pages, bound again only when
  // a cell's font look differs from the one before.
  mutable xlsExactAdvances m_exact;
  // The screen's object items (owned) and what they were made for.
  xlsObjectItem* m_pItems = nullptr;
  bool m_bObjectsDirty = true;
  bool m_bZoomChanged = false;
  bool m_bItemsBuilt = false;  // a build ran since the painter was bound
  uint64_t m_nItemsLayout = 0;
  uint64_t m_nItemsObjects = 0;
  const xlsSheetObjList* m_pItemsList = nullptr;  // compared only, never followed
  int32_t m_nUsedLastRow = -1;
  int32_t m_nUsedLastCol = -1;
  xlsSheetView* m_pView = nullptr;  // borrowed
  std::function<void(const KrRect&)> m_overlayNote;
  std::function<void(KrPainter*, const KrRect&)> m_rangeOutlinePaint;
  // Set while a paint's object pass makes the items (the view is not told
  // to paint again then).
  bool m_bInObjectPass = false;

  // The window's limits on both lists before a layout.
  void applyIndexLimits();
  // The heading bands' pixel sizes (0 for a band switched off).
  void headingBandsPx(int32_t* rowBandWidth, int32_t* colBandHeight) const;
  // The metrics of both axes from the sheet, the window, the heading
  // switches and the resolution, handed to the lists.
  void syncMetrics();
  // Values of formula cells kept by refreshChangedValues: the first
  // m_nKeptCount are in use, compared in order from m_nKeptCursor; the
  // nodes are reused by the next keeping pass.
  std::vector<std::unique_ptr<xlsValue>> m_keptValues;
  size_t m_nKeptCount = 0;
  size_t m_nKeptCursor = 0;
  bool m_bKeptCompared = false;
  bool m_bKeepScreen = false;
  xlsScrollPicture m_screen;
  xlsUpdateRecord m_update;
  xlsUpdateRecord m_lastUpdate;
  // A sheet view's set-up.
  class xlsGraphics* m_pGfx = nullptr;       // borrowed, between attachDevice and detachDevice
  xlsSheetWindow* m_pViewWindow = nullptr;  // borrowed: where the first indexes go back
  KrRect m_viewRect;
  bool m_bPageSetupHeadings = false;
  bool m_bResPending = false;
  // The width of "0" in the workbook's first font as the bound context
  // measured it at the last resolution (0: not measured).
  int32_t m_nDigitWidthPx = 0;
  int32_t m_nPointPxX = 1;
  int32_t m_nPointPxY = 1;
  int32_t m_nHalfPointPxX = 1;
  int32_t m_nHalfPointPxY = 1;
  bool m_bHeadingBitmap = false;
  bool m_bSheetBitmap = false;
  uint8_t m_nObjectsTouched = 0;
  void updateLineWidths();
};
