// xlsFrame: the spreadsheet frame of the viewer. It holds the workbook the
// viewer shows page by page (one page is one visible sheet), reads the
// workbook once and each sheet on demand, and paints a page through the
// sheet painter. The frame lives in the engine context's sheet-frame slot
// from the first page open until CloseSheetFrame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "sheet/frame/XlsAutoSum.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/frame/xlsFrameViewState.h"
#include "sheet/frame/xlsHostSelectionInfo.h"
#include "sheet/frame/xlsSelectionOverlay.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsFormulaRangeInfoWindow.h"
#include "sheet/ranges/xlsRange.h"

class KrObjectList;
class KrPainter;
class KrRecordView;
class xlsDocWindow;
class xlsGraphics;
class xlsGraphicsHolder;
class xlsSheetView;
class xlsCellFormat;
class xlsSSUndoableEdit;
class xlsAbstractUndoableEdit;
class xlsCompoundEdit;
class xlsFrameListener;
class xlsTextBuffer;
class xlsxBook;
class xlsBiffBook;
class xlsBook;
class xlsSheet;
class xlsSheetObj;
struct KrShapePropertyRecord;
struct KrFrameFormatRequest;
class FilterItemList;
struct KrCellInfo;
struct xlsHostView;
struct xlsPrintRCRecord;
struct KrRect;

// What a page open answers the viewer: the page's sheet, the area it shows,
// that area's size and the page's size in twips (the sheet's paper with its
// margins, larger when the area does not fit it), where the area starts on
// the page, and the status (1 success; -1 set-up failed, -3 not a workbook, -4 neither a workbook
// package nor an encrypted one, -5/-22/-25 from the package decryption).
// A caller that keeps page records sets keepPageRecords: the page open then
// exports the page (SheetPageExport.h) into the record view (made when
// null) and a new page list; the caller owns both.
struct SheetPageRequest {
  KrRecordView* recordView = nullptr;
  KrObjectList* pageList = nullptr;
  uint8_t keepPageRecords = 0;
  int32_t status = 1;
  int32_t pageCount = 0;  // visible sheets
  int32_t sheetIndex = -1;
  xlsRange area;
  int32_t widthTwips = 0;
  int32_t heightTwips = 0;
  int32_t pageWidthTwips = 0;
  int32_t pageHeightTwips = 0;
  int32_t marginLeftTwips = 0;
  int32_t marginTopTwips = 0;
};

// What the viewer keeps of the sheet on view (plain data the viewer hands
// the frame): the first and last visible rows and columns and the frozen
// counts of the view's layout, the page list of the page on view
// (borrowed; null: none) and the used extent copied from it, and the hook
// the viewer installs to refresh its page state from these (null: none).
// Before the used extent is measured for the document, the print layout
// of its view gets ready through `preparePrint` (null: nothing to ready);
// an answer other than 1 stops the measure with that answer.
struct xlsViewerPageState {
  int32_t firstRow = 0;
  int32_t lastRow = 0;
  int32_t firstCol = 0;
  int32_t lastCol = 0;
  int32_t frozenRows = 0;
  int32_t frozenCols = 0;
  KrObjectList* pageList = nullptr;
  int32_t usedCols = 0;
  int32_t usedRows = 0;
  void (*refreshPageState)(xlsViewerPageState* state) = nullptr;
  int32_t (*preparePrint)(xlsViewerPageState* state) = nullptr;
  void* owner = nullptr;  // the viewer's, for the hooks
};

// What the frame asks of the viewer after it activated a page: the kind of
// view reset (2: the sheet view starts over at its size), whether the view
// is to be drawn again, and whether the workbook is to be recalculated (its
// loader asked for it, the file being saved without recalculating, and the
// sheet on view is read, so the cached values shown may be stale).
struct xlsSheetActivation {
  int32_t loadState = 2;
  uint8_t redraw = 0;
  uint8_t recalc = 0;
};

class xlsFrame {
 public:
  xlsFrame();
  ~xlsFrame();
  xlsFrame(const xlsFrame&) = delete;
  xlsFrame& operator=(const xlsFrame&) = delete;

  // Opens the package (or the encrypted package) at `path` and reads the
  // workbook-level parts: 1, or 0 with `*status` set.
  int32_t openDocument(const char* path, int32_t* status);
  // A new XLSX workbook read from the package (or the encrypted package) at
  // `path`, its workbook-level parts read and no sheet yet (the caller owns
  // it); null with `*status` set: -4 for a file that is no package, the
  // decryption's -5, -22 or -25, -1 for a workbook that cannot be made or
  // has too many sheets. The frame's open workbook stays as it is.
  static class xlsxBook* readPackageBook(const char* path, int32_t* status);
  // The frame's workbook closes and `book` (owned from here) opens in its
  // place as the document at `path`, with its package properties and a new
  // document window.
  void attachPackageBook(class xlsxBook* book, const char* path);
  // The embedded workbook of a chart of a word or presentation document
  // (its package's bytes, engine heap, taken over) becomes the frame's
  // workbook, marked as a chart's data, in place of the open one; its
  // current sheet is read and marked loaded. False, with the open workbook
  // kept, when the bytes hold no readable workbook.
  bool openChartWorkbook(uint8_t* bytes, uint32_t size);
  // Sets up an empty document of `kind` in place of the open one: its
  // recorded edits and window go, a new workbook (an XLSX one when
  // `isXlsx`, prepared as a new workbook when `isNew`) gets a new document
  // window with the frame's listener, undo keeps 10 edits, and the view
  // state starts afresh. 1, or 0 when the workbook or window cannot be made.
  int32_t newDocument(int32_t kind, int32_t isNew, int32_t isXlsx);
  // A fresh listener adapter bound to this frame and an empty text buffer,
  // in place of the ones it had (run when the frame is put in the slot,
  // before its first document).
  void createListeners();
  xlsTextBuffer* getTextBuffer() const { return m_pTextBuffer.get(); }
  int32_t getDocKind() const { return m_nDocKind; }
  bool isXlsxDocument() const { return m_bXlsx; }
  void close();
  // Opens the XLS workbook at `path` (a compound file with a workbook
  // stream): 1, or 0 with `*status` set (-4 for any other file).
  int32_t openXlsDocument(const char* path, int32_t* status);
  // Sets up an empty XLS workbook and remembers `path` (the caller has the
  // page already): 1, or 0 when it cannot be made.
  int32_t newXlsDocument(const char* path);
  // Reads the comma-separated file at `path` into a new workbook of one
  // sheet named after the file (xlsCsvReader): 1, or 0 with `*status` -1
  // when no document can be set up. A file that does not open leaves the
  // empty sheet with its default name. Rows past the grid are left out with
  // the workbook's beyond-the-grid warning.
  int32_t readCsvFile(const char* path, int32_t* status);
  // The workbook was set up empty, not read from its file.
  bool isUnreadDocument() const { return m_bUnread; }
  // The workbook on view (an XLSX or an XLS one), or null.
  xlsBook* getBook() const;
  xlsxBook* getXlsxBook() const { return m_pBook; }
  xlsBiffBook* getXlsBook() const { return m_pBiff; }
  const std::string& getDocumentPath() const { return m_path; }
  int32_t getVisibleSheetCount() const;
  // The sheet index of a 1-based page, or -1.
  int32_t getSheetOfPage(int32_t page) const;
  // The sheet of the page on view (the first visible sheet before any page
  // is shown), or null.
  xlsSheet* getCurrentSheet() const;
  // Reads the page's sheet (once) and describes the page: 1, or 0.
  int32_t readPage(int32_t page, SheetPageRequest* request);
  // Reads the sheet of a 1-based page once (again after a release under
  // memory pressure) without making it current: its index, or -1 for a
  // page the workbook does not have.
  int32_t readPageSheet(int32_t page);
  // Reads the first visible sheet not read yet: 1 when one was read, 0
  // when every visible sheet is.
  int32_t readNextSheet();
  bool isAllVisibleSheetsRead() const;
  // The load's stop request: while set, the load steps read no further
  // sheet (a page the host opens is still read). It goes with the workbook.
  void setLoadStopped(bool on) { m_bLoadStopped = on; }
  bool isLoadStopped() const { return m_bLoadStopped; }
  // The print helper of the open workbook (made on first use, dropped when
  // the workbook closes); null when it cannot be made.
  class xlsPrintHelper* getPrintHelper();
  // What the last page open asks of the viewer (see xlsSheetActivation).
  xlsSheetActivation activation() const;
  // The host's recalculation command: the workbook's formulas are computed
  // again, which carries out the recalculation the loader asked for. 1, or
  // 0 without a workbook.
  int32_t recalculate();
  // The page opened last (1-based; 0 before any).
  int32_t getCurrentPage() const { return m_nCurrentPage; }
  // The sheet index of the visible page nearest to the current one (next
  // and previous alternately) that is not read yet, or -1.
  int32_t nearestUnreadSheet() const;
  // The resolution pages are painted at, when set (0: the caller's).
  void setResolution(int32_t dpi) { m_nResolution = dpi > 0 && dpi <= 4800 ? dpi : 0; }
  int32_t getResolution() const { return m_nResolution; }
  // The sheet of the page opened last was read (0 before any page open).
  bool isCurrentPageRead() const {
    return m_nCurrentPage >= 1 && m_nCurrentPage <= static_cast<int32_t>(m_read.size()) &&
           m_read[static_cast<size_t>(m_nCurrentPage - 1)] != 0;
  }
  // Paints a page of the workbook at a device resolution and zoom (10000 =
  // 100 %) with the page's top-left corner at (x, y) (the sheet area starts
  // one margin in): 1, or 0 when the page is not read.
  int32_t paintPage(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom,
                    int32_t x, int32_t y, const KrRect* clip);
  // The sheet's header and footer on its page (top-left corner at (x, y)),
  // at the resolution the last paint prepared.
  void paintHeaderFooter(int32_t page, xlsSheet* sheet, KrPainter* painter, int32_t x, int32_t y,
                         const KrRect* clip);
  // The page as a screen shows it scrolled by (scrollX, scrollY) pixels:
  // a sheet with frozen panes keeps its frozen rows and columns (and the
  // headings) at the screen's top left, at most a margin in, while the
  // rest scrolls under them; any other sheet is `paintPage` at (-scrollX,
  // -scrollY).
  // With the painter keeping its screen (`xlsPainter::setKeepScreen`), a
  // whole screen (no clip) at a scroll a few pixels from the last one
  // copies the picture the last one left and paints only the strips the
  // move uncovered (white first, as a whole screen starts); a jump as large
  // as the moving part, a step across the page margin of a sheet with
  // frozen panes, a change of sheet, resolution, zoom, target size, window
  // settings or workbook content, and, on a right-to-left sheet with frozen
  // panes (its cells stay while the frozen columns and the row band move),
  // a step past the end of the scrolling columns paint it whole; so does a
  // paint of the host's sheet bitmaps, which keeps no picture.
  // Either way the screen is kept for the next one.
  int32_t paintScreen(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom,
                      int32_t scrollX, int32_t scrollY, const KrRect* clip);
  // The sheet view scrolls the screen itself (its `scrollByPixels`) at a
  // device resolution and zoom: the pixels of its scroll are this screen's.
  // False without a sheet view.
  bool startViewScrolling(int32_t dpiX, int32_t dpiY, int32_t zoom);
  // The scroll position `paintScreen` takes for where the sheet view is
  // scrolled to: the page margin and the view's scroll on each axis.
  void getViewScroll(int32_t page, int32_t dpiX, int32_t dpiY, int32_t zoom, int32_t* scrollX, int32_t* scrollY);
  // The whole screen where the sheet view is scrolled to (`paintScreen`,
  // so a kept screen is reused): 0 without a sheet view or a read page.
  int32_t paintViewScreen(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom);
  // Row-anchored overlay items over the sheet on view (set by their owner):
  // while there are, every object a paint draws has its rectangle noted
  // (`noteOverlayRect`), so the overlays can keep clear of them. Each page
  // or screen paint starts the notes afresh; at most kMaxOverlayRects are
  // kept.
  void setRowOverlays(bool on);
  bool hasRowOverlays() const { return m_bRowOverlays; }
  void noteOverlayRect(const KrRect& rect);
  const std::vector<KrRect>& getOverlayRects() const { return m_overlayRects; }
  static constexpr size_t kMaxOverlayRects = 65536;
  // The painter whose screen the frame keeps.
  xlsPainter* screenPainter() { return &m_painter; }
  // The viewer's object of the page on view (its page record), owned by the
  // frame from here on and released by `release` when another replaces it
  // or the frame closes.
  void attachPageObject(void* object, void (*release)(void*));
  // Heading bands on the pages: 0 as each sheet's page setup asks (its
  // printed headings), 1 always, 2 never.
  void setHeadingMode(int32_t mode) { m_nHeadingMode = mode; }
  int32_t getHeadingMode() const { return m_nHeadingMode; }
  // Whether a sheet's pages show the row and the column headings.
  void headingsOf(const xlsSheet* sheet, bool* rows, bool* cols) const;
  void* getPageObject() const { return m_pPageObject; }
  // The host's chart commands: the request, the selected objects, the data
  // range pick and the edits recorded (emptied when the document closes).
  xlsFrameChartState& charts() { return m_charts; }
  // The viewer's zoom and fling state of the sheet on view.
  xlsFrameViewState& viewState() { return m_viewState; }
  // The viewer resets the sheet view: kind 4 first drops the cached
  // drawing; every kind but 1 leaves a running cell edit (kept when
  // `keep`); then the view takes the size (pixels) and the kind, and is
  // drawn again when `redraw`. 1.
  int32_t resetView(int32_t width, int32_t height, int32_t kind, int32_t redraw, int32_t keep);
  // Asks for the sheet on view to be drawn again; `full` drops what the
  // painter keeps of earlier drawings first.
  void redraw(bool full);
  // Leaves a running cell edit: the page view has none, so nothing is left
  // and 0 answered.
  int32_t leaveEditing(bool keep);
  // The shared step that ends a running cell edit before another command:
  // 0 without one, else 1. `closeWindows` first closes the formula-range
  // display; `keepBareEquals` leaves an edit of just "=" running (a
  // reference is still being picked); `discard` drops the edit, otherwise
  // it is committed and the workbook told.
  int32_t endCellEdit(bool discard, bool closeWindows, bool keepBareEquals);
  // The panes' extent in pixels (sizes below 0 count as 0).
  void setPaneViewSize(int32_t width, int32_t height);
  // Counts of the sheets read so far: the visible ones, all of them, and
  // the number of hidden sheets. Each out pointer may be null.
  void getLoadedCounts(int32_t* visibleRead, int32_t* allRead, int32_t* hidden) const;
  // Reads the first hidden sheet not read yet (the page open skips them):
  // 1 when one was read or none is left, 32 when memory is low (every
  // hidden sheet then counts as read), 0 without a workbook.
  int32_t readHiddenPage();
  // The text of sheet `sheetNumber` (1-based) for the host, in blocks of
  // about 100 rows: each cell's shown text and one space, as UTF-8 without
  // NULs. `*more` is 1 while rows remain (the next call with the same sheet
  // goes on), 0 after the last block, for a sheet outside the workbook and
  // for a sheet without cells.
  std::string extractText(int32_t sheetNumber, int32_t* more);
  // A pointer action on the sheet on view (pixels of the screen, the
  // pointer code and modifier): what it did, 0 when nothing. The overlay
  // windows over the grid take it first (while a formula is typed, the
  // windows of its references: handles drag, taps pick cells), then the
  // touch items (`routeTouch`).
  int32_t handlePointer(int32_t x, int32_t y, int32_t code, int32_t modifier, int32_t clicks,
                        int32_t value1, int32_t value2);
  // The document was changed since it was opened (its listener says so).
  void setDocChanged(bool changed) { m_bDocChanged = changed; }
  bool isDocChanged() const { return m_bDocChanged; }
  // Services for commands, on the sheet on view: null, 0 or the stated
  // default without one.
  xlsSheet* getActiveSheet() const { return getCurrentSheet(); }
  class xlsSelection* getSelection() const;
  int32_t getSelectionRangeCount() const;
  const xlsRange* getSelectionRange(int32_t i) const;
  int32_t getActiveRow() const;
  int32_t getActiveCol() const;
  // The sheet window's zoom (10000 = 100 %; 10000 without a sheet); setting
  // it answers 1, or 0 without a sheet.
  int32_t getZoomPercent() const;
  int32_t setZoomPercent(int32_t zoom);
  // The painter's row layout (isRows nonzero) or column layout.
  const rclist* getPaneInfo(int32_t isRows) const { return m_painter.layoutOf(isRows != 0); }
  // Where the painter's column list (direction 0) or row list (1) puts
  // the end of its frozen part (frozenEnd) or of its heading band (the
  // cells' start), one past the last pixel, before mirroring; with
  // relayout a list laid over a view area lays its band and frozen part
  // out again first (it then holds the frozen records only).
  int32_t getPaneExtent(int32_t direction, int32_t frozenEnd, int32_t relayout);
  bool isModified() const { return m_bModified != 0; }
  void setModified(bool modified) { m_bModified = modified ? 1 : 0; }
  // Renames the current sheet: 1, 0 for its own name or without a sheet,
  // -1 for a name another sheet has. And a copy of the name.
  int32_t renameActiveSheet(const KrString& name);
  KrString getActiveSheetName() const;
  // Undo: the limit is held within 0-50; a limit above 0 makes the undo
  // manager (when there is none) and trims it to the limit, 0 switches
  // undo off: the manager and what it recorded go.
  void setUndoLimit(int32_t limit);
  int32_t getUndoLimit() const { return m_nUndoLimit; }
  bool hasUndoManager() const { return m_pUndo != nullptr; }
  class xlsSUndoManager* getUndoManager() const { return m_pUndo.get(); }
  // 1 when undo is on (its records dropped, its level 0), 0 otherwise.
  int32_t resetUndo();
  // Undo recorders: while undo is on, a record of the command (its kind
  // word, command number and values) that copied what the command is about
  // to change on the sheets of the view's group joins the history and is
  // answered (the frame keeps it); null while undo is off. Whole-sheet
  // copies count against the engine heap: while it is low the oldest
  // edits go first; a copy that cannot be made at all empties the history
  // (the command still runs, without a record).
  xlsSSUndoableEdit* recordEdit(uint32_t kind, uint32_t command);
  xlsSSUndoableEdit* recordEditWithMode(uint32_t kind, uint32_t command, int32_t mode);
  xlsSSUndoableEdit* recordEditWithFlag(uint32_t kind, uint32_t command, uint8_t flag);
  xlsSSUndoableEdit* recordEditWithTexts(uint32_t kind, uint32_t command, const std::string& first,
                                         const std::string& second);
  xlsSSUndoableEdit* recordEditWithValues(uint32_t kind, uint32_t command, uint8_t a, uint8_t b, uint8_t c);
  xlsSSUndoableEdit* recordEditWithArea(uint32_t kind, uint32_t command, int32_t a, int32_t b, int32_t c,
                                        int32_t d, int32_t e);
  xlsSSUndoableEdit* recordEditWithFilter(uint32_t kind, uint32_t command, uint8_t a, uint8_t b,
                                          const std::string& first, uint8_t c, uint8_t d,
                                          const std::string& second);
  xlsSSUndoableEdit* recordEditWithFlags(uint32_t kind, uint32_t command, int32_t a, const uint8_t flags[11]);
  // Takes a record into the history (the oldest goes beyond the undo
  // limit) and marks the document modified: 0, as the history answers
  // nothing of its own; a null record is refused with -1. While a command's
  // compound edit is open, the record joins it instead.
  int32_t addEdit(xlsAbstractUndoableEdit* edit);
  int32_t getEditCount() const;
  // The history's entry at i, and the same when it is a single record.
  xlsAbstractUndoableEdit* getHistoryAt(int32_t i) const;
  xlsSSUndoableEdit* getEditAt(int32_t i) const;
  // One user command, one history entry: the records made between begin
  // and end are one compound edit. end(true) takes the compound into the
  // history when it holds a record; end(false) (a refused command) drops
  // it. Nested begins count; the outermost end decides.
  void beginCompoundEdit();
  void endCompoundEdit(bool keep);
  bool isCompoundEditOpen() const { return m_pCompound != nullptr; }
  // The document window over the open workbook (null while none is open):
  // its sheet view follows the page on view and holds the settings the
  // selection and zoom services work on.
  xlsDocWindow* getDocWindow() const { return m_pDocWindow.get(); }
  // The document window's sheet view, or null.
  xlsSheetView* getSheetView() const;
  // The drawing context the window containers share (made empty with the
  // frame).
  xlsGraphicsHolder* getGraphicsHolder() const { return m_pGraphicsHolder.get(); }
  // The sheet view's state word (2 idle, 4 panning); 0 without a view.
  int32_t getViewMode() const;
  // The sheet view flushes what it holds pending; the frame's view-dirty
  // flag clears.
  void resyncView();
  void markViewDirty() { m_bViewDirty = true; }
  bool isViewDirty() const { return m_bViewDirty; }
  // The painter is bound again before the view next uses it.
  void resetMergeLayout();
  // Whether the last index the painter laid out on that axis (rows when
  // `isRows`) lies beyond n; and its first or last laid-out index (-1 when
  // none).
  bool isLayoutBeyond(int32_t isRows, int32_t n) const;
  int32_t getLayoutIndex(int32_t isRows, int32_t wantFirst) const;
  // The first row (isRows) or column on the screen the painter was laid out
  // for: the first record ending past the screen's top or left edge, or
  // with `scrolling` the first scrolling one ending past the frozen part;
  // the last record when all end before, -1 when none is laid out. A
  // right-to-left sheet's columns answer their first laid-out index.
  int32_t getScreenIndex(int32_t isRows, bool scrolling) const;
  // Gives the rows (isRows) or columns of every selected range the size
  // `value` (twips; the sheet on view only): 1, 0 without a selection, -1
  // for a negative size.
  int32_t setCellSizes(int32_t isRows, int32_t value);
  // The used extent of the sheet on view: rows through the last row that
  // shows something (rowHasVisibleContent; the rows stored when none does),
  // columns as far as a visible row's cells reach, both raised by drawing
  // objects that reach past them and held to the grid (65535 rows and 255
  // columns, 0xFFFFF and 16383 on the large grid). Long sheets check the
  // time budget along the rows and objects. 1, or 0 without a workbook or
  // sheet.
  int32_t checkMaxRC2Doc(int32_t* rows, int32_t* cols);
  // The same for the viewer's document, once its print layout is ready
  // (xlsViewerPageState::preparePrint): 0 without a document, or the
  // preparation's answer when it is not 1.
  int32_t checkMaxRC2Doc(xlsViewerPageState* document, int32_t* rows, int32_t* cols);
  // Copies the painter layout's first and last visible rows and columns and
  // its frozen counts into `document`; with `withExtent` and a page list,
  // also the used extent (checkMaxRC2Doc) into the list's width (columns)
  // and height (rows) and from there into the document, then runs the
  // document's refresh hook. 1, or 0 without a document or without a laid
  // out row and column layout.
  int32_t updateViewerPageState(xlsViewerPageState* document, bool withExtent);
  // Whether row `rowIndex` of `sheet` shows anything in a visible column: a
  // cell with a value, a format with a fill or a border, or a merged area
  // that does not run to the grid's last row or column. 1 or 0.
  int32_t rowHasVisibleContent(xlsSheet* sheet, int32_t rowIndex) const;
  // How far the cells of row `rowIndex` reach across, for the used
  // extent: 1 + the right-most column whose cell has a value or a format
  // with a fill or a border, or lies in a merged area short of the grid's
  // last row and column (a merged area over whole rows or columns is
  // passed over). 0 when nothing in the row has content.
  int32_t rowContentEnd(xlsSheet* sheet, int32_t rowIndex) const;
  // The column the text of the row's right-most text cell reaches when it
  // spills over its right neighbours (not wrapped, not right-aligned): measured in its font with `gfx`, and the columns from
  // its own summed in pixels at the context's resolution and zoom until
  // they hold the text. -1 when no such cell or no context.
  int32_t textOverflowEnd(xlsSheet* sheet, int32_t rowIndex, xlsGraphics* gfx) const;
  // Raises the extent to the last row and column + 1 of each drawing object
  // that starts inside it and is not empty (2 pixels for a comment box). 1.
  int32_t extendExtentByObjects(int32_t* rows, int32_t* cols);
  // The print layout bridge (xlsFramePrintBridge.cpp): before a page is
  // painted, the sheet view's row and column layouts start at the page's
  // first row and column and, when printing, its page breaks say where the
  // page ends. 1, or 0 without a record or a painter.
  int32_t setRCInfoFromPainter(const xlsPrintRCRecord* record);
  // How many rows and columns fill one screen page from the sheet's end:
  // the record gets the first row and column of the last page and the
  // total width and height (twips). Nothing without a sheet or record.
  void computePageExtent(xlsPrintRCRecord* record);
  // Sheets and tabs for the host. Tabs are the visible sheets in order
  // (the workbook's visible list); a sheet counts as loaded once read.
  int32_t getSheetCount() const;
  // Reads sheet `index` when it is not read yet and, unless it is hidden,
  // makes it current: 1 when the sheet is read; 0 otherwise, with *error
  // (when given) -1, -262 or 32 for a sheet that exists but is not loaded.
  int32_t loadSheet(int32_t index, int32_t* error);
  // The sheet view's current sheet; -1 without a document window.
  int32_t getCurrentSheetIndex() const;
  // The sheet view goes to sheet `index`; its protection is noted. 1.
  int32_t setCurrentSheet(int32_t index);
  // Shows sheet `number` (1-based) of the workbook when it is not shown
  // (the view goes to it with its own selection and lays it out again),
  // and repaints: 1; 0 for number 0, a sheet the workbook does not have
  // or without a document window.
  int32_t showSheet(int32_t number);
  // The workbook counts its dates from 1904 (else from 1900): shown dates,
  // dates typed in and (calculating by itself) the formulas follow; the
  // document counts as changed. 1, 0 without a workbook.
  int32_t set1904DateSystem(bool on);
  // The host's paint switch: with `off` the sheet is drawn without its
  // cells' texts (grid, fills, borders and objects stay) until switched on.
  void setDisablePaintContents(bool off);
  int32_t countVisibleLoadedSheets() const;
  int32_t countHiddenLoadedSheets() const;
  int32_t countHiddenSheets() const;
  int32_t getTabCount() const;
  // The sheet of a tab; -1 without a workbook or such a tab.
  int32_t getSheetIndexAtTab(int32_t position) const;
  // The first tab showing the current sheet; -1 when none.
  int32_t getCurrentTabPosition() const;
  // The tab of the visible, unloaded sheet nearest to the current one
  // (after it first, then before it, one step further each time); -1.
  int32_t findNearestUnloadedTab() const;
  // Renames the sheet of a tab: 1 or the sheet's answer; 0 for an empty
  // name, a tab beyond the last or a missing sheet.
  int32_t renameSheetAtTab(const KrString& name, int32_t position);
  // The tabs made again from the sheets that are not hidden; with
  // `allLoaded` every sheet first counts as read, at zoom 100 %.
  void rebuildTabList(int32_t allLoaded);
  // The names of the visible sheets in UTF-8 (at most 31 characters, in
  // slots of 93 bytes); a null slot is passed over by the next sheet. 1;
  // 0 without a workbook or slots.
  int32_t getSheetNameList(char** slots, int32_t slotCount) const;
  // The host's record of a tab's sheet: name, protected, frozen panes (the
  // view's settings), page breaks present, right to left (set only).
  struct SheetInfo {
    char name[93];
    uint8_t isProtected;
    uint8_t hasFrozenPanes;
    uint8_t hasPageBreaks;
    uint8_t rightToLeft;
  };
  int32_t getSheetInfo(int32_t position, SheetInfo* record);
  // Writes an image of each drawing object of sheet `index` (read first
  // when it is not) at zoom 100 and the engine's resolution into the
  // engine's temporary folder (saveObjectImage), each announced to the
  // host; the paths written go to `out` (may be null). The number of
  // images written; 0 outside the workbook or without a temporary folder.
  int32_t writeObjectImages(int32_t index, std::vector<std::string>* out);
  // A new cell-format change bound to the open workbook (its palette and
  // number formats); the caller deletes it after applying it. Null without
  // a workbook.
  class xlsFormatChange* newFormatChange() const;
  // The painter lays its column and row layouts out again from their own
  // first index, starting at the given pixels. Nothing before a paint.
  void refreshLayouts(int32_t colValue, int32_t rowValue);
  // The formula range window's two drawing switches: byte 2 of the record
  // turns its frames on, byte 3 its handles.
  void setFormulaRangeDrawFlags(const uint8_t* record);
  bool isFormulaRangeFrameDrawn() const { return m_bFormulaRangeFrame != 0; }
  bool isFormulaRangeHandleDrawn() const { return m_bFormulaRangeHandles != 0; }
  // The ranges of the formula being typed in the cell editor (rebuilt at
  // each character, gone when the edit ends).
  xlsFormulaRangeState* getFormulaRanges() { return &m_formulaRanges; }
  // The touch items of the formula typed (made on first use; null without
  // a document window).
  class xlsFormulaPickItem* formulaPickItem();
  class xlsFormulaHandleItem* formulaHandleItem();
  // The seven formula range colours from the host: red, green, blue words
  // (little-endian) at +4 .. +28 of the record, one per colour.
  void setFormulaRangeColors(const uint8_t* record);
  // The listener the frame hands the workbook, the view and the controller.
  xlsFrameListener* getListener() const { return m_pListener.get(); }
  // Drawing by hand, chosen by a freehand identifier of the insert menu
  // (13, 110-112): the drawing mode becomes 13, the kind 1 (scribble), 2
  // (freeform polygon) or 3 (curve) for 110, 111 or 112 (13 keeps it), the
  // identifier is kept, no point is down yet, and the sheet on view has
  // its drawing flags set.
  void startFreehandDrawing(int32_t shapeId);
  int32_t getDrawMode() const { return m_nDrawMode; }
  int32_t getDrawKind() const { return m_nDrawKind; }
  int32_t getDrawShapeId() const { return m_nDrawShapeId; }
  bool isDrawingStarted() const { return m_bDrawStarted != 0; }
  // Drawing by hand from the host's record: the freehand identifier at its
  // 16-bit word 6 (13 or 110 a scribble, 111 a freeform polygon, 112 a
  // curve) and the preview style at word 5. A drawing running is dropped
  // and a cell edit ended first. 1; 0 for a short record or another
  // identifier; kProtected on a protected sheet.
  int32_t startShapeDrawing(const uint8_t* record, size_t size);
  // Leaves drawing by hand: the mode, kind, style and points are cleared.
  void cancelShapeDrawing();
  // The preview colour of a drawing style (0x00BBGGRR; 0 outside 1-66).
  static uint32_t shapeDrawingColor(int32_t style);
  int32_t getDrawStyle() const { return m_nDrawStyle; }
  // What a pointer message answers while drawing by hand: the screen is to
  // be painted again for the preview.
  static constexpr int32_t kDrawingRepaint = 64;
  // The live picture of a drawing by hand on a painted screen: the screen
  // as it stood at the first paint after the drawing's first point (kept
  // then), the outline so far over it in the style's colour. With a
  // snapshot of the screen's size, restoreDrawingSnapshot puts it back and
  // answers true (the cells need no painting).
  bool restoreDrawingSnapshot(KrPainter* painter);
  void paintDrawingPreview(KrPainter* painter);
  bool hasDrawingSnapshot() const { return m_pDrawImage != nullptr; }
  const std::vector<KrPoint>& getDrawPoints() const { return m_drawPoints; }
  // The most points one drawing by hand collects.
  static constexpr size_t kMaxDrawPoints = 4096;

  // ---- Editing the workbook (xlsFrameEditing.cpp). Every changing
  // command first tests the sheets of the view's group: a protected one
  // refuses it with kProtected before anything changes. A command that
  // changed cells recalculates the workbook when it computes
  // automatically, and the view is drawn again.
  static constexpr int32_t kProtected = -5;
  static constexpr int32_t kEntryRefused = -20;
  // An entry into a cell of an array formula over more cells: only the
  // whole array range is entered again.
  static constexpr int32_t kPartOfArray = -21;
  static constexpr int32_t kMaxEntryUnits = 32767;
  // The record takes its copies for the view's group and selection (a
  // whole-sheet copy first lets the oldest edits go while the heap is
  // low). False when the copies cannot be made: the history is emptied
  // then and the record destroyed.
  bool captureEdit(xlsSSUndoableEdit* edit, int32_t extraRow1 = -1, int32_t extraRow2 = -1);
  // A selected sheet of the view's group is protected.
  bool isGroupProtected() const;
  // The workbook index of every sheet of the view's group (the current
  // sheet alone when no tab is selected).
  std::vector<int32_t> groupSheets() const;
  // After a changing command: the workbook recalculates when automatic (as
  // a whole, unless the command wrote its cells through the sheet, which
  // told the formula context of each), its change counter moves on and the
  // view is drawn again.
  void afterChange(bool cellsTold = false);
  // A typed character (one UTF-16 unit) for the active cell: the cell
  // editor starts with it, or takes it at its caret. 1; kEntryRefused past
  // kMaxEntryUnits; kProtected; 0 without a view.
  int32_t inputChar(int32_t unit);

  // ---- Drawing objects edited by the pointer and by the host's commands
  // (xlsFrameObjectEditing.cpp), in pixels of the screen painted last.
  // Each committed edit is one undo step; kProtected on a protected
  // sheet, 0 when there is nothing to edit or the edit changed nothing.
  // The object at `index` of the current sheet's list (top level), or null.
  class xlsSheetObj* getSheetObjectAt(int32_t index) const;
  // Selects that object alone: 1, 0 for no such object.
  int32_t selectObjectAt(int32_t index);
  // The single selected object (first of the selection), or null.
  class xlsSheetObj* getSelectedObject() const;
  // The selected object moved by (dx, dy), sized by dragging `handle`
  // (0-7) by (dx, dy), turned by `degrees` (any value, kept modulo 360),
  // or its picture cropped to the fractions given (positive cut in).
  int32_t moveSelectedObject(int32_t dx, int32_t dy);
  int32_t resizeSelectedObject(int32_t handle, int32_t dx, int32_t dy);
  int32_t rotateSelectedObject(int64_t degrees);
  int32_t cropSelectedObject(double left, double top, double right, double bottom);
  // Lines up the selected objects (at least two, at most 1024) on the
  // screen painted last, as one undo step: kinds 1-3 their left edges,
  // centres or right edges to those of the selection's bounds, 4-6 the
  // same for top, middle and bottom; 7 and 8 spread them with equal gaps
  // across (down) the bounds, the outer two staying. Sizes stay. 1 when
  // objects were lined up, kProtected, 0 for kind 0 or another kind, fewer
  // than two objects or nothing to move.
  int32_t alignObjects(int32_t kind);
  // Adds the object at `index` of the current sheet's list to the
  // selected objects (cells let go): 1, 0 for no such object.
  int32_t addObjectToSelection(int32_t index);
  // A press on a selected object's handle or body (or on an object, which
  // it selects) starts an object gesture: 1 when it took the press. The
  // moves show the edit, the release commits it; a press that comes while
  // a gesture still runs (its release never came) drops that one first.
  bool objectPress(int32_t x, int32_t y, int32_t modifier);
  bool objectMove(int32_t x, int32_t y);
  bool objectRelease(int32_t x, int32_t y);
  // Drops a running object gesture (the object stays as it was); deleting
  // or reordering objects does this first.
  void cancelObjectGesture();
  // The object a gesture edits (looked up again each time), or null.
  class xlsSheetObj* getTrackedObject() const;
  // The live picture of a running gesture over a painted screen.
  void paintObjectFeedback(KrPainter* painter);
  // The current sheet's objects, one line each, as the host's object list
  // shows them: "object N kind K type T anchor C1 R1 DX1 DY1 C2 R2 DX2 DY2
  // rect L T R B rotation D flip H V crop L T R B selected S" (the rectangle
  // on the screen painted last, the crop as fractions), then "objects N".
  std::string describeObjects() const;
  // Objects the selection still names after an undo or redo took them out
  // of the current sheet are let go.
  void forgetVanishedObjects();

  // ---- New drawing objects for the host (xlsFrameObjectInsert.cpp), on
  // the current sheet in pixels of the screen painted last, each one undo
  // step, the new object selected: 1; kProtected; 0 when refused.
  static constexpr int32_t kNoPath = -3;
  // The most bytes a picture file may have.
  static constexpr uint32_t kMaxPictureFileBytes = 64u << 20;
  // A picture file (UTF-8 path): its kind is told from its first bytes and
  // its size from its header before it is kept; a file larger than
  // kMaxPictureFileBytes, of no kind the engine draws or of no size is
  // refused and no object is left. Placed 17 pixels right and below the
  // single selected object's top left, else at the active cell, or at
  // (x, y) with `atPoint`, at its pixel size at the view's zoom; never over
  // the heading bands. kNoPath for a null path. With `replace` the first
  // selected object takes the picture instead, fitted into its rectangle
  // (fitPictureInSelection; one undo step); 0 without a selected object.
  int32_t insertPictureFile(const char* path, bool replace, bool atPoint, int32_t x, int32_t y);
  // A picture from the host's pixels: format 1 RGBA 8888 (kept as PNG),
  // 2 RGB 565 (kept as JPEG), rows packed top down, width x height pixels
  // shown at displayWidth x displayHeight at 100 % zoom (0: the pixel
  // size). Any other format, more than kKrMaxHostPixelBytes or a
  // failed encoding is refused (0) before an object is made. Placed and
  // replacing as insertPictureFile.
  int32_t insertPictureBitmap(const void* pixels, int32_t format, int32_t width, int32_t height,
                              int32_t displayWidth, int32_t displayHeight, bool replace, bool atPoint, int32_t x,
                              int32_t y);
  // The rectangle a replacing picture of width x height pixels takes in
  // the first selected object's: the object's rectangle when the picture
  // is larger either way (the box's side kept on the longer axis, the
  // proportions on the other), else the picture's size, centred in it.
  // False without a selected object.
  bool fitPictureInSelection(int32_t width, int32_t height, KrRect* out) const;
  // A shape of the insert menu: ids 101-199 drawn from (a, b) to (c, d)
  // (flipped when drawn right to left or bottom up), the others at (a, b)
  // of c x d pixels (0 x 0: the type's default size); turned by `rotation`;
  // in the look of shape quick style `style` (outside 1-72: style 49).
  int32_t insertShape(int32_t shapeId, int32_t style, int32_t a, int32_t b, int32_t c, int32_t d, int32_t rotation);
  // The picture `id` of the book's cache (one reference, handed over) as a
  // new object of displayWidth x displayHeight at 100 % or into the
  // selected object (`replace`).
  int32_t placePicture(uint32_t id, int32_t displayWidth, int32_t displayHeight, bool replace, bool atPoint,
                       int32_t x, int32_t y);
  // A text box at the active cell, half the screen wide and 300 twips
  // high, in the look of the default shape quick style but filled white,
  // holding `text` (UTF-8, may be null).
  int32_t insertTextBox(const char* text);
  // Pen drawing (drawing mode 15): while on, a press, its moves and its
  // release draw a pen stroke that becomes an ink drawing over the
  // stroke's bounds (one undo step). Switching it on ends a cell edit;
  // off drops a stroke in progress. 1; kProtected to switch it on over a
  // protected sheet; 0 without a sheet.
  int32_t setPenDrawing(bool on);
  bool isPenDrawing() const { return m_nDrawMode == kPenDrawMode; }
  static constexpr int32_t kPenDrawMode = 15;
  // The pen's tool: 8 the lasso (the ink drawings a stroke goes round
  // become the selection), 9 the eraser (ink drawings lose what a stroke
  // goes over, those left empty are deleted at the release; one undo step
  // for the stroke), another value draws ink. 0 switches the pen off, any
  // other tool on (as setPenDrawing). Answers as setPenDrawing.
  int32_t setPenTool(int32_t tool);
  int32_t getPenTool() const { return m_nPenTool; }
  static constexpr int32_t kLassoTool = 8;
  static constexpr int32_t kEraserTool = 9;
  // Half the eraser's width, pixels.
  static constexpr int32_t kEraserRadius = 8;
  // Some sheet of the workbook, or the current sheet, holds an ink drawing.
  bool hasPenData() const;
  bool hasPenDataOnSheet() const;
  // The ink drawings of the current sheet deleted as one undo step: 1; 0
  // when there were none; kProtected.
  int32_t deletePenData();
  // Ink drawings of every sheet hidden or shown again (new ones follow);
  // isPenDataHidden answers whether they are hidden.
  void setPenDataHidden(bool hide);
  bool isPenDataHidden() const { return m_bPenBusy == 0; }
  // The pen's settings for the ink it draws next: its colour (0x00BBGGRR),
  // its width and second width (twips, 0 to 14,400; the ink draws at least
  // 16), its opacity (the low byte: 255 opaque). Each answers 1.
  int32_t setPenColor(uint32_t color);
  int32_t setPenWidth(int32_t width);
  int32_t setPenWidth2(int32_t width);
  int32_t setPenAlpha(int32_t alpha);
  uint32_t getPenColor() const { return m_nPenColor; }
  int32_t getPenWidth() const { return m_nPenWidth; }
  int32_t getPenWidth2() const { return m_nPenWidth2; }
  int32_t getPenAlpha() const { return m_nPenAlpha; }
  // The pen's draw mode: 1 keeps the active cell aside and clears the
  // selection (the pen works over the sheet); any other mode clears the
  // selection and gives back the cell kept aside. 1; 0 without a sheet.
  int32_t setPenDrawMode(int32_t mode);
  int32_t getPenDrawMode() const { return m_nPenDrawMode; }
  // The ink drawings of the current sheet drawn again from their stored
  // points at the next paint (their pictures and outlines are dropped).
  void refreshPenData();
  // Where pen strokes may start: the top left pixel of the cells after the
  // heading bands of the screen laid out last.
  KrPoint penDrawingOrigin() const;
  // Objects moved by the pointer keep their top left corner on the grid
  // lines of the cells (the size stays).
  void setSnapToGrid(bool on) { m_bSnapToGrid = on ? 1 : 0; }
  bool isSnapToGrid() const { return m_bSnapToGrid != 0; }
  // The text of the first selected object for the host's text field: set
  // from UTF-8 (an invalid sequence as the system's code page, then KS X
  // 1001), one undo step, 1 (0 without a selected object); read as UTF-8
  // into 1,024 bytes, cut at a character before byte 1,023, 1 (0 without
  // a selected object holding text). The text area on the screen painted
  // last and the editing byte need exactly one selected object; an object
  // holds text unless it is a line, a chart or a picture.
  int32_t setTextBoxText(const char* utf8);
  int32_t getTextBoxText(char* buffer) const;
  int32_t getTextBoxTextArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  int32_t setTextBoxEditing(bool on);
  int32_t objectHasText() const;
  // 1 when the last press on the screen was a click on a drawing object
  // that was selected already: released on its body where it was pressed,
  // as the second tap that starts the host's text field. The next press
  // clears it.
  int32_t isObjectClicked() const { return m_bObjectClicked; }
  // The controller's same-object flag: every press clears it (nothing here
  // sets it, so the query answers 0).
  uint8_t isSameObjectSelected() const { return m_bSameObject; }
  // Raised for the length of one page-thumbnail render.
  void setThumbnailRenderFlag(bool on) { m_bThumbnailRender = on ? 1 : 0; }
  bool isThumbnailRendering() const { return m_bThumbnailRender != 0; }
  bool penPress(int32_t x, int32_t y);
  bool penMove(int32_t x, int32_t y);
  bool penRelease(int32_t x, int32_t y);
  // The cell editor's text is committed (code other than 1) or abandoned
  // (1): 1, kEntryRefused when the entry is refused (the editor stays
  // open), 0 without a view. `code` may come back as 6 when the entry
  // moved on.
  int32_t inputField(int32_t* code);
  // Types `text` into the active cell and commits it, as the editor would.
  int32_t enterCellText(const KrString& text);
  bool isCellEditing() const;
  // Rows (columns) of the selection's only range, `count` of them from its
  // first (0: as many as the range holds), inserted or deleted on every
  // sheet of the group. 1; 0 with no or several ranges or a refused shift;
  // kProtected.
  int32_t insertRows(int32_t count, bool insert);
  int32_t insertCols(int32_t count, bool insert);
  // The cells of every selected range inserted or deleted on every sheet
  // of the group, the cells beside them shifting as the mode of xlsSheet
  // says (kShiftColumns right or left, kShiftRows down or up, kWholeRows,
  // kWholeColumns); several ranges make one undo step. 1; 0 without a
  // selection, for another mode or when the first range is refused (a
  // later refused range stops the walk); kProtected.
  int32_t insertCells(int32_t mode);
  int32_t deleteCells(int32_t mode);
  // Wrapped text for the selection's cells: off when every cell wraps,
  // else on; recorded when `record` is set. 1; 0 without a selection;
  // kProtected.
  int32_t toggleFormatFlag11(int32_t record);
  // A manual page break of the current sheet at the active cell: when the
  // selection's only range starts on a row or column break, the active
  // row's and column's breaks go; otherwise breaks come before the active
  // row and column (none before row 0 or column 0). One undo step. 1; 0
  // without a current sheet; kProtected.
  int32_t togglePageBreak();
  // Frozen panes of the view: frozen panes are released, the top-left
  // line they showed staying on view; otherwise the lines of the laid-out
  // visible area before the active cell freeze (rows only when the cell
  // is not on the first visible row, columns likewise), or the visible
  // area's first half on both axes when the cell is outside it or on its
  // first or last cell. The sheet's own window settings take the result
  // too. The visible area is the last screen layout's (laid out again
  // where the view is scrolled to when a change dropped it). 1; 0 without
  // a view, or without a visible area to freeze.
  int32_t toggleFreezePanes();
  // The sheet takes the input focus (the view's flag A cleared first):
  // 1; 0 without a document window.
  int32_t setFocus();
  // Select all: with drawing objects selected, the sheet's objects in list
  // order join them while fewer than 10 are selected; otherwise the used
  // area when the current cell stands alone (isCellIsolated), else the
  // current region grown from the current cell (or its merged area). The
  // current cell stays the cursor. 1; 0 without a document window or sheet.
  int32_t selectAll();
  // Whether the cell (row, col) stands alone: no data right of it, below it
  // or below-right of it (beside its merged area), and either no data of its
  // own or none in the other five neighbours either. A cell has data when
  // the window shows a text for it.
  bool isCellIsolated(int32_t row, int32_t col) const;
  // Grows (row1, col1, row2, col2) pass by pass, by one row or column or
  // onto the bound of a merged area, until none of its four corners and four
  // side strips holds data.
  void expandCurrentRegion(int32_t* row1, int32_t* col1, int32_t* row2, int32_t* col2) const;
  // The cells of every selected range cleared: mode 3 everything (with
  // drawing objects selected, they are deleted), 1 the formats, 2 the
  // contents. 1; 0 without a selection; kProtected.
  int32_t clearSelection(int32_t mode);
  // Row height in points (0-1440) and column width in digit characters
  // (0-255) for the selection's rows (columns) on every sheet of the group;
  // a range from row (column) -1 sets the default. 1; -1 out of range; 0;
  // kProtected; -259 while a cell is edited.
  int32_t setRowHeight(int32_t points);
  int32_t setColWidth(int32_t chars);
  // The rows (columns) of the selection fitted to their contents: one
  // undo step; -5 on a protected group, -259 while a cell is edited.
  int32_t autoFitRowHeight();
  int32_t autoFitColWidth();
  // The pixel width of "0" in the workbook's default font at 96 dpi, the
  // character of the host's column widths (8 while nothing measures).
  int32_t defaultDigitPx();
  // The host's character record (72 bytes) from the first run of the first
  // selected object's text, and its paragraph record (the horizontal
  // alignment at +8, the vertical at +4): 0 without a selected object.
  int32_t getFontInfo(uint8_t* record);
  int32_t getParaInfo(uint8_t* record);
  // Hidden flags of the selection's rows or columns. 1; 0; kProtected.
  int32_t setRowsHidden(bool hidden);
  int32_t setColsHidden(bool hidden);
  // Merges the selection's first range (1) or splits the merged areas it
  // meets (0); another value toggles. 1; 0; kProtected.
  int32_t mergeSelection(int32_t how);
  // Horizontal alignment 265 left, 266 centre, 267 right, 268 justify and
  // vertical 269 top, 270 centre, 271 bottom (0 or another value keeps
  // that direction): with drawing objects selected for the text of each
  // of them, else for the selection's cells on every sheet of the group.
  // 1; 0 without a selection; kProtected.
  int32_t setAlignment(int32_t horizontal, int32_t vertical);
  // The font of the selection's cells: bold (style 1) or italic (2) on or
  // off, or the size (style 3, `value` in points, 1-409). 1; 0; -1 for a
  // size out of range; kProtected.
  int32_t setFontStyle(int32_t style, int32_t value);
  // ---- Cell formats (xlsFrameFormats.cpp), on the selection's cells of
  // every sheet of the group, each one undo step (unless the request says
  // not to record it). kProtected before anything changes; 0 without a
  // selection.
  // Borders: the sides of the request's mask (0: every side loses its
  // line) take its style (1-12, anything else no line) and colour (entered
  // into the workbook's palette). The touching edges of the neighbouring
  // cells go, so the new line is the one drawn. 1.
  int32_t setBorder(const struct xlsBorderRequest* request);
  // One side (a line code of xlsFormatBuilder, 20-25) of the format state:
  // 1 when written; 0 without a state, for another code, and for style 15
  // on a side that has one line all over the selection (it is kept).
  static int32_t setBorderSide(class xlsFormatBuilder* format, int32_t side, int32_t style, uint32_t colour);
  // The style of the selection's first side with a line (left, top,
  // right, bottom, inner vertical, inner horizontal): 0 none, 2-12 as they
  // are, any other 1.
  int32_t getBorderStyle();
  // The border state for the host's border dialog: 1, 0 without a
  // selection or record.
  int32_t getBorderProperty(struct KrBorderPropertyRecord* record);
  // The fill (all -1: no fill) and the font colour from colour bytes
  // (0-255 each; -1 for another value), recorded when `record` is set.
  int32_t setFillColour(int32_t record, int32_t red, int32_t green, int32_t blue);
  int32_t setFontColour(int32_t record, int32_t red, int32_t green, int32_t blue);
  // The host's font record (xlsHostFormatRecords.h): the attributes its
  // mask gives, to the selection's cells, or with drawing objects selected
  // to the whole text of each of them (its first run's look changed). 1; 0
  // when it gives none; -1 for a size above 409 points; -259 without a
  // record.
  int32_t setFont(const struct xlsHostFontRecord* record);
  // The host's number-format request (xlsHostNumberFormatRecord, `size`
  // bytes): the code its choices build. 1 (also when the one selected
  // cell has that code already); -3 when the choices build no code; -259
  // for a missing or short record.
  int32_t setNumberFormat(const uint8_t* record, size_t size);
  // Text from the host: UTF-8 when it is valid UTF-8, else the platform's
  // code page, else KS X 1001 (`length` bytes, or up to a NUL when -1).
  static KrString hostText(const char* bytes, int32_t length);
  // The text of every selected drawing object changed by `change`, all of
  // them one undo step (none when `record` is false): 1; 0 when no object
  // is selected.
  int32_t editSelectedObjectTexts(const std::function<void(struct xlsShapeText*)>& change, bool record = true);
  // setAlignment and setFont on the selected objects (xlsFrameObjectText.cpp);
  // the font is recorded for undo when the record's flag asks for it.
  int32_t alignSelectedObjects(int32_t horizontal, int32_t vertical);
  int32_t setSelectedObjectsFont(const struct xlsHostFontRecord* record, const KrString& name);
  // The sheet name rules: 1 to 31 UTF-16 units, none of : \ / ? * [ ].
  static bool isValidSheetName(const KrString& name);
  // Renames the sheet of a tab (the name from the host, hostText): 1; -1
  // for a name the rules refuse or another sheet has (in any letter case);
  // 0 for a tab beyond the last. A direct change: the undo level rises.
  int32_t renameSheet(int32_t position, const char* name);
  // The selection into the engine's sheet clipboard (xlsClipboard): the
  // selected objects or the cells of the first range, copied into the
  // clipboard workbook so that later edits of the source and the close of
  // the document do not reach them, and their text (an object's clip image
  // path) into the host's record when one is given. 1; -1 when nothing can
  // be copied (no range, too large); in the cell edit 1 with the copy left
  // to the editor.
  int32_t copySelection(struct xlsHostClipboardRecord* record = nullptr, int32_t option = 0);
  bool hasClipboard() const;
  // The extent of the last copy: the first range's height and width, each
  // minus one (0, 0 without a selected range); and the clipboard kind: 0 a
  // copy in the cell edit, 1 objects, 2 cells, or what the host set last.
  int32_t getCopyRows() const { return m_nCopyRows; }
  int32_t getCopyCols() const { return m_nCopyCols; }
  int32_t getClipboardKind() const;
  void setClipboardKind(int32_t kind);
  // The clipboard pasted from the selection's first cell on every sheet of
  // the group (formats, values, formulas moved with their cells, merged
  // areas). 1; 0 without a clipboard or selection; kProtected.
  int32_t pasteClipboard();
  // The first row and column of the selection's only range continued over
  // the range (down when it is higher than wide, else to the right): a
  // series where the model sees one, else copies. 1; 0; kProtected.
  int32_t fillSelection();
  // AutoSum of function index 0 SUM, 1 MAX, 2 MIN, 3 AVERAGE, 4 COUNT: a
  // single cell (or one merged area) gets the formula over the block of
  // numbers next to it (17), a larger selection its totals (1); -3 for
  // another index, 0 when nothing was written, kProtected. The formula
  // last suggested stays readable (lastAutoSumFormula).
  int32_t autoSum(int32_t function);
  const std::string& lastAutoSumFormula() const { return m_lastAutoSum; }
  // The name box: its text for the selection (UTF-8), and a reference
  // ("B3", "A1:C4", "$A$1") or defined name typed into it, which selects
  // that range: 1; 0 for a text that names nothing on this sheet.
  // The text follows a drag that stretches the selection (its size, 3Rx2C)
  // and a formula being typed (its function).
  std::string getNameBoxText();
  int32_t goToNameBoxText(const char* text);
  // Hands the host the name-box text for the selection, the drag under way
  // and the cell being edited when it changed.
  void refreshNameBox();
  // The workbook's title, author and last author (UTF-8, at most 1,023
  // bytes and a NUL each; empty when the file gives none): 1, 0 without a
  // workbook. Both kinds of workbook keep them with the sheet that was
  // current when the file opened.
  int32_t getSummaryData(char* title, char* author, char* lastAuthor);
  // The same texts from the host (8-bit: UTF-8, else the platform's code
  // page, else KS X 1001), each when its mask bit is set (1 title, 2 author,
  // 4 last author) and it is not empty; the record is made when the
  // workbook has none. 1, 0 without a workbook.
  int32_t setSummaryData(int32_t mask, const char* title, const char* author, const char* lastAuthor);
  // setSummaryData of all three: the non-empty ones replace theirs.
  int32_t setDocumentProperties(const char* title, const char* author, const char* lastAuthor) {
    return setSummaryData(7, title, author, lastAuthor);
  }
  // Sparklines for the host. The record (kSparklineRecordSize bytes, little
  // endian): +2 type, +4 and +98 the location and the data range (Latin-1,
  // NUL-terminated, 94 bytes each), +192 the empty-cell byte, +193 the
  // point byte, +194 the axis byte, +195 the delete flag, +200 the line
  // weight, +208 the manual maximum, +216 the manual minimum (doubles). The
  // request carries the same fields with the doubles at +196.
  static constexpr int32_t kSparklineRecordSize = 224;
  static constexpr int32_t kSparklineRequestSize = 220;
  // The sparkline under the selection (its cell, a merged cell's whole
  // area, equals or holds the selection's range), or null.
  class xlsSparkline* findSparkline();
  // 1 with the record filled for the sparkline under the selection, else 0.
  int32_t getSparklineInfo(uint8_t* record);
  // Creates the sparkline the request describes where none lies under the
  // selection, else changes or (delete flag) removes that one: 1; 0 without
  // a request or for texts that name no cell or area; kProtected.
  int32_t editSparklines(const uint8_t* request);
  void applySparklineSettings(const uint8_t* request, class xlsSparkline* sparkline, bool created);
  // Hyperlinks and comments of the host. The hyperlink request: +2 the text
  // shown, +2085 the address (8-bit UTF-8, each at most kHostLinkTextSize
  // bytes with its NUL). The address is kept as it stands and handed back
  // to the host; the engine never opens it. A cell reference of the
  // workbook ("Sheet2!B3", "#B3") is a place in the workbook.
  static constexpr int32_t kHostLinkTextSize = 2083;
  static constexpr int32_t kHyperlinkRequestSize = 4168;
  // The active cell (its merged area) takes the link, its text (the address
  // when no text is given) and the hyperlink look; without an address its
  // link goes and the look is taken off. With drawing objects selected the
  // first of them takes (or loses) the link instead, as one undo step. 1; 0
  // without a selection; kProtected.
  int32_t insertHyperlink(const uint8_t* request, size_t size);
  int32_t linkSelectedObject(class xlsSheetObj* object, const std::string& target);
  // The active cell's shown text and its link's kind and address (a place
  // in the workbook: kind 32 and the place), each cut on a character to
  // kHostLinkTextSize - 1 bytes; without a link on the cell, the link of
  // the selected drawing object; without either, a telephone number in the
  // cell gives kind 31 and "tel:" with the digits. 1 with a link, else 0.
  int32_t getHyperLinkInfo(int32_t* kind, char* text, char* address);
  // The comment request: +2 the byte count, +4 the text (UTF-8, at most
  // 1,536 bytes and its NUL) for the active cell. 1; 0; kProtected.
  static constexpr int32_t kCommentRequestSize = 1542;
  int32_t setComment(const uint8_t* request, size_t size);
  // Removes the active cell's comment: 1, 0 when it has none; kProtected.
  int32_t deleteComment();
  // A new sheet at a tab (the sheets' count past the last tab): named by
  // the host (hostText; cut to 31 units), else as the workbook names new
  // sheets; with `copy` a copy of the current sheet. 1; -1 for a name the
  // rules refuse or a sheet has; 0. Every sheet is read first (the sheets
  // behind the new one move). A direct change: the undo level rises, the
  // recorded edits follow their sheets.
  // What a copied sheet takes beside its cells: the drawing objects (charts
  // drawing from the source sheet then draw from the copy) and the
  // conditional formats.
  static void copySheetExtras(xlsSheet* source, xlsSheet* sheet);
  int32_t insertSheet(int32_t position, const char* name, bool copy);
  // Deletes the sheet of a tab: 1; -1 with fewer than two tabs; -2 for a
  // tab out of range; -3 for a sheet not read; -5 for a protected sheet; 0. Its recorded edits go
  // (the edits of several sheets keep the others); formulas that pointed
  // at it read #REF!. On success *zoomAfter (when given) takes the zoom of
  // the sheet that now stands at the deleted sheet's place, when one does.
  int32_t deleteSheet(int32_t position, int32_t* zoomAfter = nullptr);
  // Moves `count` sheets from the sheet of a tab to where the sheet of
  // another tab is (those between move `count` places): 1, also for the
  // same tab (nothing changes); -1 with fewer than two tabs; -2 for a tab
  // out of range or a block that leaves the sheet list; 0. Formulas and
  // sheet-scoped names follow their sheets, the current sheet stays
  // current. A direct change: the undo level rises, the recorded edits
  // follow their sheets.
  int32_t moveSheets(int32_t position, int32_t count, int32_t toPosition);
  int32_t moveSheet(int32_t position, int32_t toPosition);
  // A formula begun and left at its "=" when another document comes: the
  // reference it was taking and the outlines of its references go.
  void dropReferencePicking();
  // Switches the protection of the group's sheets to the opposite of the
  // current one's: kProtected when the current sheet's protection has a
  // password; the history of the current sheet goes. 1; 0.
  int32_t toggleSheetProtection();
  // One undo step (forget: the step and the redo branch are dropped):
  // 1 after a step, 0 with nothing to undo, kProtected when a sheet the
  // step restores is protected.
  int32_t undo(bool forget);
  int32_t redo();
  // Every formula of the workbook computed again, whatever the calculation
  // mode, and the view drawn again; 0 without a workbook.
  int32_t refreshBook();

  // ---- Scrolling and frozen panes (xlsFrameScrolling.cpp).
  // The pixels the frozen columns (axis 0) or rows (axis 1) of the view's
  // settings take at a resolution and zoom (the lines from the first up
  // to the frozen ones' end; hidden ones take none): 0 without frozen
  // panes, a view or a resolution.
  int32_t getFrozenExtent(int32_t axis, int32_t dpi, int32_t zoom);
  // Where the sheet view is scrolled to, in pixels (0 while it does not
  // scroll itself): 1, 0 without a view.
  int32_t getScrollInfo(int32_t* horizontal, int32_t* vertical);
  // Scrolls the view to a pixel position (with `scaled`, given at 100 %
  // and taken at `zoom`): 1; 0 without a view that scrolls itself.
  int32_t scrollTo(int32_t x, int32_t y, bool scaled, int32_t zoom);
  // The host's scroll bar `which` (0 vertical, 1 horizontal) at `value`,
  // or the view scrolled by -value on that axis: 1; 0 without a view.
  int32_t setScrollPosition(int32_t which, int32_t value);
  // The view takes a new size in pixels (at a resolution and zoom) and is
  // painted whole next. When it shrinks while the screen painted last
  // shows at least two rows, what is being worked on stays in sight:
  // - the cells: the active cell's row (while a formula points at cells
  //   with the arrows, the row they point at) before the first row shown
  //   becomes the first, one below all the view showed becomes the last
  //   row wholly shown, and one that falls below what still shows scrolls
  //   to about a third down the remaining height (the first row never
  //   before row 0 or the frozen rows); the pixel offset into the first
  //   row goes, and the one into the first column when the cell being
  //   edited stands in it;
  // - a selected drawing object: one that keeps its place on the sheet
  //   shows from its anchor's first row and column; another whose last row
  //   falls below what still shows scrolls that row up the same way, no
  //   higher than the row above its first. Lines in the frozen part
  //   always show and never scroll.
  // With `endEdit` a running cell edit is committed first. 1; 0 without a
  // view.
  int32_t onViewResize(int32_t width, int32_t height, int32_t dpi, int32_t zoom, bool endEdit);
  // The screen turned or the host's view took a new size (pixels): with
  // `fit` clear the view record takes the active pane's zoom; with it set
  // the pane shows the record's zoom while the window lays itself out for
  // the new size and gets its own zoom back after. The painter takes the
  // record's resolution and zoom, the view its pending changes, and the
  // screen is painted again. A sheet switch the engine context holds
  // pending is made first and cleared after; the sheet on view is read
  // again when it was released. Nothing without a document window.
  void onScreenChange(xlsHostView* view, bool fit, int32_t width, int32_t height);
  // A scroll-bar command for the sheet view (bar 0 vertical, 1
  // horizontal; codes as xlsSheetView::onScrollBar takes them): 1 when the
  // view moved; 0 without a view, while it is busy or when nothing moved.
  int32_t onScrollBar(int32_t bar, int32_t code, int32_t position);
  // The same on the host's screen, whose scroll origin is where the sheet
  // stands: the sheet view starts from the first row and column the screen
  // shows, and when it moved the screen's scroll becomes the one that shows
  // its new first row and column at the screen's top left (the page's own
  // origin for the first of them). The painter is left laid out for the
  // screen. The columns of a right-to-left sheet keep the screen's scroll.
  int32_t onScrollBar(xlsHostView* screen, int32_t bar, int32_t code, int32_t position);
  // The sheet view starts from the first row and column the host's screen
  // shows, without offsets into them; the painter is left laid out for the
  // screen. False without a view or when the screen shows another sheet.
  bool takeScreenPosition(const xlsHostView& screen);
  // The screen's scroll becomes the one that shows the sheet view's first
  // row and column at its top left: past a frozen part that part stands at
  // the screen's edge and the page margin has gone, and the first line of
  // all brings the page's own origin back. The painter is left laid out for
  // the screen. False when the screen shows another sheet.
  bool showViewPosition(xlsHostView* screen);
  // The host's screen (width x height pixels) follows the active cell: once
  // for each move of the cell, the screen's scroll becomes the nearest one
  // that shows the cell whole (a cell larger than the screen from its top
  // left). A sheet newly on the screen only takes note of its cell; beside
  // frozen panes the scrolling part follows, and a right-to-left sheet's
  // columns are measured from its right edge. True when the scroll
  // changed; the painter is left laid out for the screen.
  bool followActiveCell(xlsHostView* screen, int32_t width, int32_t height);
  // The screen scrolled away by itself: the active cell as it stands is
  // taken as followed, so that the next paint keeps the new scroll.
  void keepScreenScroll();
  // Whether a press at (x, y) while the pen draws is on the selected ink
  // drawing (inside the selected objects' box or on one of its handles),
  // for the host to move or size it rather than draw: 1 on a hit, else 0;
  // kept as the object-hit flag.
  int32_t hitPenObject(int32_t x, int32_t y);
  bool getObjectHit() const { return m_bObjectHit != 0; }

  // ---- The selection overlay and the host's selection record
  // (xlsFrameSelectionInfo.cpp), on the screen painted last.
  // The overlay made again from the selection: the drawn selection, the
  // active cell and the corner handles (none unless the screen shows the
  // current sheet).
  const xlsSelectionOverlay& rebuildOverlay();
  // The selection overlay painted over a screen the frame painted (only
  // while selection painting is on; the host draws its own otherwise):
  // the fill, the active cell's frame and the selection's frame (while a
  // search is open, the fill and a darker frame; nothing while a formula
  // takes references without a reference pointed at, nor while drawing
  // objects are selected), then the row-height guide. `clip` (may be
  // null) bounds it.
  void paintSelection(KrPainter* painter, const KrRect* clip);
  void paintResizeGuide(KrPainter* painter);
  // Switching it paints the next screen whole (no kept picture reused).
  void setSelectionPainting(bool on);
  bool isSelectionPainting() const { return m_bPaintSelection != 0; }
  const xlsSelectionOverlay& getOverlay() const { return *m_pOverlay; }
  // The selection record made again (after a paint and each touch): the
  // selection's place, kind and size and the handle points; the heading
  // corner is always the last point. Kind 0 and that point alone for a
  // selection scrolled out of the screen.
  const KrSheetSelectionRecord& publishSelection();
  const KrSheetSelectionRecord& getSelectionRecord() const { return *m_pSelectionRecord; }
  // The object records the last publish made: one selected object as the
  // single record (count 1), several as the list (at most
  // KrSheetObjectRecord::kMaxObjects; the single record left clear).
  const KrSheetObjectRecord& getObjectRecord() const { return m_objectRecord; }
  const std::vector<KrSheetObjectRecord>& getObjectRecords() const { return m_objectRecords; }
  int32_t getObjectRecordCount() const { return m_nObjectRecords; }
  // One object's record from the screen painted last (appended to the
  // list when `append`, else as the single record).
  void objectInfo(const class xlsSheetObj* object, bool append);
  // The single record of an object about to be placed over `box` (screen
  // pixels, either corner first): kind 19, the box ordered, its size.
  void placementInfo(const class xlsSheetObj* object, const KrRect& box);
  // Where the single selected object's anchor cells start on the screen
  // painted last (those in sight): the count is -1 when none are listed
  // (several objects, a group member, an object being dragged).
  int32_t getAnchorPointCount() const { return m_nAnchorPoints; }
  const std::vector<KrPoint>& getAnchorPoints() const { return m_anchorPoints; }
  // A formula is being edited and pointing at cells puts references into
  // it; with an active reference, the reference pointed at last stands
  // before the caret.
  bool isCapturingReference() const;
  bool hasActiveReference() const;

  // ---- formats and commands of the selected drawing objects ----
  // The host's shape-property record applied to every selected object
  // (xlsFrameShapeFormat.cpp): 1, or 0 when the sheet's objects are
  // protected or nothing is selected.
  int32_t setShapeProperty(const KrShapePropertyRecord& record);
  // One group applier: non-zero when it changed or reset the object, 0
  // without a shape format or for a refused value. A null group resets the
  // property to its default.
  int32_t applyFill(xlsSheetObj* object, const struct KR_FRAME_FORMAT_FILL* group);
  int32_t applyLineColor(xlsSheetObj* object, const struct KR_FRAME_FORMAT_LINE_COLOR* group);
  int32_t applyLineStyle(xlsSheetObj* object, const struct KR_FRAME_FORMAT_LINE_STYLE* group);
  int32_t applyShadow(xlsSheetObj* object, const struct KR_FRAME_FORMAT_SHADOW* group);
  int32_t applyReflection(xlsSheetObj* object, const struct KR_FRAME_FORMAT_REFLECTION* group);
  int32_t applyGlow(xlsSheetObj* object, const struct KR_FRAME_FORMAT_GLOW* group);
  int32_t applyPictureCorrection(xlsSheetObj* object, const struct KR_FRAME_FORMAT_PICTURE_CORRECTION* group);
  int32_t applyPictureColor(xlsSheetObj* object, const struct KR_FRAME_FORMAT_PICTURE_COLOR* group);
  int32_t applyCropping(xlsSheetObj* object, const struct KR_FRAME_FORMAT_CROPPING* group);
  // 3-D: the extrusion's bevels, depth and colour (a null group takes the
  // 3-D away), and the view's turns and camera (by preset or as given; a
  // null group answers 0). Angles stay within a turn; sizes are points.
  int32_t apply3DFormat(xlsSheetObj* object, const struct KR_FRAME_FORMAT_3D_FORMAT* group);
  int32_t apply3DRotation(xlsSheetObj* object, const struct KR_FRAME_FORMAT_3D_ROATION* group);
  // A picture (from a file, the host's pixels or a texture's pixels, tiled)
  // as the object's fill; 0, the fill kept, for a source that gives no
  // picture.
  int32_t applyPictureFill(xlsSheetObj* object, const struct KR_FRAME_FORMAT_FILL* group);
  // A picture file's bytes (engine heap, the caller's) when it is a
  // picture the engine keeps, with its pixel size; null otherwise.
  static uint8_t* readPictureFile(const char* path, uint32_t* size, int32_t* width, int32_t* height);
  int32_t applySizeAndRotation(xlsSheetObj* object, const struct KR_FRAME_FORMAT_SIZE* group, int32_t selected);
  static bool hasShapeFormat(const xlsSheetObj* object);
  // The galleries' quick styles (xlsFrameQuickStyles.cpp): shape styles
  // 1-72 (others: 49), line styles 1-24 (others: the line reset), picture
  // styles 2-9 (others: the reset only); the section picks one by its kind.
  int32_t applyQuickStyle(xlsSheetObj* object, const struct KR_FRAME_FORMAT_QUICK_STYLE* group);
  int32_t applyShapeQuickStyle(xlsSheetObj* object, int32_t index);
  int32_t applyLineQuickStyle(xlsSheetObj* object, int32_t index);
  int32_t applyPictureQuickStyle(xlsSheetObj* object, int32_t index);
  // The line style whose settings the object has, 0 for none.
  static int32_t getLineQuickStyle(const xlsSheetObj* object);
  // The shape style (1-72) or picture style (1-9) whose look the object
  // has: its fill, line, shadows, reflection, glow, 3-D and outline as
  // applying that style gives them (picture style 1: nothing but the
  // rectangle); 0 for none.
  int32_t getShapeQuickStyle(const xlsSheetObj* object);
  int32_t getPictureQuickStyle(const xlsSheetObj* object);
  // The formats of the first selected object into the one record the
  // request names: 1 when it was filled, else 0.
  int32_t getShapeProperty(const KrFrameFormatRequest& request);
  // Deletes the selected objects in one undo step: 1, 0 without a
  // selection, -5 on a sheet whose objects are protected.
  int32_t deleteSelectedObjects();
  // Drawing order of the selected objects: 1 one place up, 2 one place
  // down, 3 to the top, 4 to the bottom. Always 1 (the edit is recorded).
  int32_t setObjectOrder(int32_t code);
  // The host's object command and its update request (event 325): the
  // command is kept as the frame's object command; the update draws the
  // selected objects again (their cached images go) and is kept beside it.
  void applyObjectCommand(int32_t command) { m_nObjectCommand = command; }
  void updateSelectedObject(int32_t update);
  int32_t getObjectCommand() const { return m_nObjectCommand; }
  int32_t getObjectUpdate() const { return m_nObjectUpdate; }
  // The picture cropping mode: entered (on) for the first selected object
  // showing a picture, whose sizing handles then cut the picture rather
  // than scale it (each drag one undo step); left (off), then finished:
  // with `apply` the crops stay, without it the picture goes back to how
  // it was when the mode was entered (one more undo step). 1 done, 0
  // refused: no picture selected, not in the mode, or finishing while the
  // mode is on or with nothing entered. Entering tells the host 8,
  // leaving 7 (takeHostNotice).
  int32_t setCropMode(bool on);
  int32_t finishCrop(bool apply);
  int32_t isCropMode() const { return m_bCropMode; }
  // The notice for the host that the last command left (0 none), taken.
  int32_t takeHostNotice() {
    const int32_t n = m_nHostNotice;
    m_nHostNotice = 0;
    return n;
  }
  // Three lighter (bright) or darker shades of a colour for the host's
  // gradient swatches; 1 with them, 0 without a selected object with a
  // shape format or for a colour too light (too dark) to shade.
  int32_t getGradientDrawColors(int32_t bright, uint32_t colour, uint32_t* c1, uint32_t* c2, uint32_t* c3);
  // The graphic-attribute record the host's object panels read (see
  // KrGrapAttrInfo): the first selected object's kind, line and fill and,
  // unless `skipDetail`, its picture, transparency, shadow and styles;
  // without a selection a new shape's look, kind 0. 1; 0 for a null record.
  int32_t getGraphicAttributes(struct KrGrapAttrInfo* record, bool skipDetail);
  // Ends any drag of the current sheet's objects before they are deleted
  // or restacked; the hook (installed by whoever tracks objects by touch)
  // hears of every object it must forget.
  void endObjectTracking();
  void setObjectForgetHook(std::function<void(xlsSheetObj*)> hook) { m_forgetObject = std::move(hook); }
  // A pixel length as host units: twips at the paint's resolution and zoom
  // x 254 / 14,400 (0 without a resolution).
  int64_t hostUnits(int32_t pixels, bool vertical) const;
  // The row-height guide a touch shows (mode 2, the guide's y) or none (0).
  void setResizeGuide(int32_t mode, int32_t guide) {
    m_nResizeMode = mode;
    m_nResizeGuide = guide;
  }
  int32_t getResizeMode() const { return m_nResizeMode; }
  // Fill mode: the end handle fills instead of selecting.
  void setFillMode(bool on) { m_bFillMode = on ? 1 : 0; }
  bool isFillMode() const { return m_bFillMode != 0; }
  // The touch menu a long press named last ("CellMouserItems",
  // "WholeRowCellMouserItems" or "WholeColCellMouserItems"; empty: none).
  const std::string& getTouchMenu() const { return m_sTouchMenu; }
  void setTouchMenu(const std::string& name) { m_sTouchMenu = name; }
  // The touch items of the cells, rows and columns (made for the document
  // window's controller): a press goes to the first whose hit test takes
  // it (a corner handle, the row-height handle, the cells), and its moves
  // and release follow; a press none takes goes to the controller. A long
  // press (4353) names the touch menu instead. 1 when an item took it.
  int32_t routeTouch(int32_t x, int32_t y, int32_t code, int32_t modifier);
  // The view scrolled itself a line toward a point dragged to its edge for
  // the item, and the screen laid out where it went: true when it moved.
  bool autoScrollFor(class xlsViewItem* item, int32_t x, int32_t y);
  // The current sheet's page laid out for the screen where the view is
  // scrolled to (layoutForView): true when it was laid out.
  bool layoutCurrentPage();
  // The fill handle's drag from `source` to `target` (the source widened
  // on one axis): the new cells filled on every sheet of the group, one
  // undo step. 1; 0 when nothing is filled; kProtected.
  int32_t fillByTouch(const xlsRange& source, const xlsRange& target);
  // Rows get a height in twips (held to 0-28,800): every selected
  // whole-row range when the row lies in one, else the row alone; one
  // undo step. 1; 0 without a sheet; kProtected.
  int32_t setRowHeightTwips(int32_t row, int32_t twips);
  // The sheet the painter was prepared for last (borrowed; null before).
  const xlsSheet* getPaintedSheet() const { return m_pPaintedSheet; }

  // ---- The host's questions about the sheet on view
  // (xlsFrameHostQueries.cpp). Each answers 0 (or the value named) without
  // a document window, sheet view or current sheet, and changes nothing but
  // where it says so.
  // The cell-information record (xlsHostCellInfo.h, cleared by the
  // caller): heading strips, the active cell (widened to its merged area),
  // the selection's first range, the editor area (the active range widened
  // over the columns its text reaches, editorArea) and the selected rows'
  // height and columns' width. Rectangles are the painter's of the last
  // paint (the empty rectangle 0, 0, -32767, -32767 before one); with a
  // view the painter lays the page out for it first, as its paint would.
  // 1 filled.
  int32_t getCellInfo(KrCellInfo* record, const xlsHostView* view = nullptr);
  // The in-cell editor's box over the active range at `place`: widened over
  // the visible columns the cell's text reaches as it is aligned (not for a
  // wrapped or merged cell); its first and last columns go to the two.
  KrRect editorArea(xlsSheet* sheet, const xlsRange& active, const KrRect& place, int32_t* firstCol,
                    int32_t* lastCol);
  // Whether some row and some column of the range stand on the screen the
  // painter laid out last (a visible pane; lines under frozen panes or
  // hidden ones do not count).
  bool rangeOnScreen(const xlsRange& range) const;
  // Lays the painter out for the view's page as `paintPage` would place it
  // (scrolled by the view), drawing nothing. 1, or 0 without the page.
  int32_t layoutForView(const xlsHostView& view);
  // The selection's first range: 0 when no cell of it holds a value, 256
  // for one, 512 for more; -1 without a range.
  int32_t getCellType() const;
  // The host's format-information record (kFormatInfoSize bytes, cleared
  // first): the word at kFormatInfoContentFlags tells what the selection's
  // first range holds (1 number, 2 text, 4 truth value, 8 error, +16 a
  // formula; 0 nothing, -1 a mixture or a gap; 32 a merged area, 64 a
  // hidden row, 128 a hidden column are added). 1; 0 for a null record, a
  // zero flag, no sheet or no selection.
  static constexpr int32_t kFormatInfoSize = 120;
  static constexpr int32_t kFormatInfoContentFlags = 112;
  int32_t getFormatInfo(int32_t flag, uint8_t* record);
  // The host's conditional-format record (kCondFormatInfoSize bytes): +4 the
  // range as eight 32-bit words (first row, first column, last row, last
  // column and four words the host keeps), +36 the rule (the preset asked
  // for; the query answers the icon set of the last icon-set rule meeting
  // the range, -1 for none), +40 a 32-bit float (the mean of the range's
  // numbers, one decimal; 0 without numbers), +44 the rule's value as 8-bit
  // text of at most 128 bytes.
  static constexpr size_t kCondFormatInfoSize = 172;
  static constexpr size_t kCondFormatRange = 4;
  static constexpr size_t kCondFormatRule = 36;
  static constexpr size_t kCondFormatAverage = 40;
  static constexpr size_t kCondFormatValue = 44;
  static constexpr size_t kCondFormatValueSize = 128;
  // The selection's first range into the record's range, its icon set and
  // its mean: 1; 0 for a null record or without a range (the record is
  // left as it was).
  int32_t getConditionalFormattingInfo(uint8_t* record);
  // The record's preset rule (0-14, see xlsCondFormatHolder::addPresetRule;
  // the value is the comparison's operand or the rank) over the record's
  // range of the current sheet, or with rule 15 every rule taken off that
  // range. One undo step. 1; 0 for a short record, another rule or no
  // current sheet; kProtected.
  static constexpr int32_t kCondFormatRemove = 15;
  int32_t setConditionalFormat(const uint8_t* record, size_t size);
  // The first visible row at +4 and column at +8 of the host's record, from
  // the painter's layout (the first row and column on the screen it was laid
  // out for), else from the sheet view's settings. 1.
  int32_t getTopRowLeftCol(uint8_t* record);
  // "Sheet!B2" (one row or column of cells: "Sheet!B2:B9") as a new block
  // of the engine heap (the caller frees it with KrFree): 1, or 0 for a
  // block of several rows and columns.
  int32_t getSelectionReference(char** out);
  // The current sheet is laid out right to left.
  int32_t isBidiSheet() const;
  // The comment of the active cell as UTF-8, at most size - 1 bytes cut on
  // a character and terminated: 1 when it has one.
  int32_t getCommentText(char* buffer, int32_t size) const;
  // The screen rectangle (pixels of the last paint) of the box that shows
  // the active cell's comment: 1 when the comment has a box on the screen
  // and it is not empty, else 0 with the four values 0.
  int32_t getCurCommentPos(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
  // Makes the cell of the next (previous) comment in walk order (by row,
  // then column; past the last the first) the active cell: 1, 0 without
  // comments.
  int32_t gotoNextComment();
  int32_t gotoPrevComment();
  // The selection's first range spans every column (rows) or every row
  // (columns) of the grid.
  int32_t isWholeRowsSelected() const;
  int32_t isWholeColsSelected() const;
  // The shown text of the cell under a pixel of the last paint (the first
  // cell of its merged area), its white space (9-13, 32, 160) taken out,
  // as UTF-8 into `buffer` (size bytes, terminated): its length, 0 when no
  // cell lies there or it shows nothing. A null buffer with size 0 asks
  // for the length only.
  int32_t getTouchString(int32_t x, int32_t y, char* buffer, int32_t size);
  // A key of the host (Windows key codes; modifier 8 shift, 16 control)
  // on the sheet on view. The document window's controller takes it when
  // there is one; without, the frame moves the active cell itself: the
  // arrows by one cell, Home to the row's start (with control to A1),
  // End with control to the used area's end, the page keys by a screen of
  // rows, Tab along the row and Return down the column; shift extends the
  // selection from its anchor. 1 when the selection moved.
  int32_t onKey(int32_t key, int32_t modifier);
  // The menu items of one column of the sheet's filter range (the
  // autofilter read with the sheet, else the current region around the
  // active cell): the distinct shown texts of its data rows, blanks
  // included, in the order the values sort. The column is a sheet column;
  // it must lie inside the range. The item count, -1 when there is no
  // such column.
  int32_t getFilterItems(int32_t column, FilterItemList* out);

  // ---- Find and replace (xlsFrameFind.cpp), over the sheet on view.
  // `flags` are the search engine's (xlsFindReplace.h). A find answers 1
  // for a hit (made the active cell), -3 after coming back to its start
  // cell (the walk then starts over), 0 for none, -1 without a sheet or
  // when the walk came round without any hit; a replace answers the
  // replacements made (-2 when every one was refused), 0 for none, -5 on
  // a protected sheet. The search state stays between calls (restart
  // begins anew from the active cell) until `endFind`.
  int32_t findReplace(const KrString& findText, const KrString& replaceText, uint32_t flags, bool restart,
                      bool checkCurrent);
  // The same with the host's format blocks (120 bytes each, null: none;
  // xlsFindReplace::formatMatches): kMatchFormat and kReplaceFormat hold
  // only while their block asks for a format.
  int32_t findReplace(const KrString& findText, const KrString& replaceText,
                      const uint8_t* findFormat, const uint8_t* replaceFormat, uint32_t flags,
                      bool restart, bool checkCurrent);
  void endFind();
  // The host's find mode: the search engine made when there is none yet
  // (a search begins anew with it) and the view marked for a repaint;
  // whether the engine exists. Ending it drops the engine and marks the
  // view again.
  int32_t setFindModeChange();
  void endFindMode();
  bool hasFindMode() const { return m_pFind != nullptr; }
  // When drawing objects are selected: they are let go and the top-left
  // cell on view becomes the active cell; 1 then, else 0.
  int32_t selectFirstVisibleCell();
  // Told the workbook sheet index each time a replace-all batch enters a
  // sheet (null: nobody); kept until changed.
  void setFindProgress(std::function<void(int32_t sheet)> progress);
  // The rectangle of cell (row, col) of the current sheet on its page, in
  // the page's pixels at a device resolution and zoom (the page margins
  // and headings before it; past the page the sheet goes on): 1, or 0 for
  // a cell off the grid.
  int32_t getCellPageRect(int32_t row, int32_t col, int32_t dpiX, int32_t dpiY, int32_t zoom,
                          KrRect* out);
  // ---- The autofilter of the current sheet (xlsFrameFilter.cpp).
  // Switches it off when it runs, else on over the range found from the
  // selection (the range read with the file first): 1; *done 1 when a
  // filter was switched on.
  int32_t toggleAutoFilter(int32_t* done);
  // 1 when the current sheet's filter runs.
  int32_t isAutoFilterRunning() const;
  // The command of a column's menu item (list index within the filter;
  // `fixed` for "All", "Ascending" and "Descending"): 1 done, 0 without a
  // filter or such an item. Column -1: "clear" shows every row.
  int32_t filterCommand(int32_t column, int32_t fixed, const char* command);
  int32_t clearFilters();
  // The column's menu built again with its current values: 1, 0.
  int32_t openFilterMenu(int32_t column);
  // The filter of the current sheet, or null.
  class xlsAutoFilter* getCurrentAutoFilter() const;
  class xlsAutoFilter* getActiveAutoFilter() const { return m_pActiveFilter; }
  // The active filter set only while none is (1), else 0; taken: the one
  // there was, none afterwards.
  int32_t setActiveAutoFilter(class xlsAutoFilter* filter) {
    if (m_pActiveFilter != nullptr) return 0;
    m_pActiveFilter = filter;
    return 1;
  }
  class xlsAutoFilter* takeActiveAutoFilter() {
    class xlsAutoFilter* was = m_pActiveFilter;
    m_pActiveFilter = nullptr;
    return was;
  }
  // 1 from a press on a filter button until the release, the click or a
  // press elsewhere: the host's filter popup is up.
  uint8_t getFilterPopup() const { return m_bFilterPopup; }
  void setFilterPopup(uint8_t on) { m_bFilterPopup = on != 0 ? 1 : 0; }
  // Sorts the rows of `range` by the cells of sheet column `keyColumn`
  // (numbers before texts, blanks last either way), recorded for undo:
  // 1, 0 for a range or column off the grid; kProtected.
  int32_t sortRows(const xlsRange& range, int32_t keyColumn, bool descending);
  // The sort range the host sets (first row, first column, last row, last
  // column): 1; 0 for a rectangle off the grid or out of order.
  int32_t setSortRange(const int32_t* rect);
  // The range set last: 1 with it in `out`; 0 without one.
  int32_t getSortRange(int32_t* out) const;
  // The sort range from the selection: the block of filled cells around a
  // single cell, else the selection's first range cut to the rows and
  // columns that hold data (with `extend`, grown to the block around it
  // when that is larger). 1 with (first row, first column, last row, last
  // column) in `out`, the frame's sort range taking it; 0 when nothing is
  // found (the sort range goes).
  int32_t deriveSortRange(int32_t* out, bool extend);
  // 1 when the data of the selection's first range (several cells) lies
  // inside a larger block of filled cells.
  int32_t canExtendSortRange() const;
  // The current sheet's last sort: its keys (line offsets, negative
  // descending) when its range holds the selection's first cell: 1; 0.
  int32_t getSortKeyInfo(int16_t* key1, int16_t* key2, int16_t* key3) const;
  // 1 when the current sheet's last sort ordered rows, 0 columns or none.
  int32_t getSortByInfo() const;
  // Sorts the sort range by up to three keys (line offsets from 1 within
  // the range, negative descending; rows when `option` is non-zero, else
  // columns), recorded for undo: 1; 0 without a sort range; -3 when a
  // cell of it lies in a merged area; kProtected.
  int32_t sortSelection(int32_t option, int32_t key1, int32_t key2, int32_t key3);
  // After a sheet was read: the filter it was saved with runs again.
  void restoreAutoFilterOf(int32_t index);
  // A sheet is released: its filter's controls go (memory manager hook).
  static void resetAutoFilterOf(xlsSheet* sheet);

 private:
  // The autofilter's undo records (xlsFrameFilter.cpp): the state of a
  // sheet's filter and rows taken before and after a command, and put back.
  struct FilterUndoState;
  void takeFilterState(xlsSheet* sheet, FilterUndoState* out) const;
  void putFilterState(int32_t sheetIndex, const FilterUndoState& state);
  void recordFilterEdit(uint32_t action, int32_t sheetIndex, const FilterUndoState& before);
  // The running filters of the group's sheets after an edit: kind -1 rows
  // or columns inserted or deleted, else the clear mode over `range`.
  void refreshAutoFilters(int32_t kind, const xlsRange& range);
  // A record whose row band also covers row1..row2 (null while undo is off).
  xlsSSUndoableEdit* recordEditOverRows(uint32_t kind, uint32_t action, int32_t row1, int32_t row2);
  // Every selected range of every sheet of the group converted by the
  // change (its cells made first when the range is not too large), as one
  // recorded edit of `action`.
  int32_t formatSelection(uint32_t action, const std::function<void(xlsCellFormat*)>& change);
  // A format state collected over the selection of the group is changed
  // and applied, recorded as `action` when `record` (with the rows above
  // and below the ranges, whose facing edges a border change clears). The
  // change answers INT32_MAX to go on, anything else is the answer with
  // nothing applied.
  int32_t applyFormatState(uint32_t action, bool record, const std::function<int32_t(class xlsFormatBuilder&)>& change);
  // Reads every sheet not read yet (the current one stays current).
  void readEverySheet();
  // Rows (rows) or columns inserted or deleted for insertRows/insertCols.
  int32_t insertLines(bool rows, int32_t count, bool insert);
  // The shared step of insertLines and insertCells: each range shifted on
  // every sheet of the group in `mode`, recorded as kind `kind` (one
  // compound step for several ranges); the walk stops at a refused range.
  // 1 when a range was shifted, else 0.
  int32_t shiftRanges(const std::vector<xlsRange>& ranges, int32_t mode, bool insert, uint32_t kind);
  // insertCells and deleteCells over the whole selection.
  int32_t shiftSelectedCells(int32_t mode, bool insert);
  // The screen paint itself (`paintScreen` without reusing a picture).
  int32_t paintScreenArea(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom,
                          int32_t scrollX, int32_t scrollY, const KrRect* clip);
  // What a host's screen shows of a sheet (xlsFrameScreen.cpp): the rows
  // and columns that meet the screen (or its part `clip`), those whose
  // texts run onto it, and where they lie. The screen is the sheet from
  // its page's top-left margin on, scrolled by the view: without frozen
  // panes the whole sheet moves; with them the frozen rows and columns and
  // the headings move with it until they reach the screen's edge, and the
  // scrolling panes take the rest. Each index lies where the walk of the
  // sheet's size runs puts it, found run by run, never index by index.
  struct ScreenArea {
    bool panes = false;
    xlsRange area;
    int32_t x = 0, y = 0;  // the heading bands' corner
    xlsPainter::ScreenPlace place;
    xlsPainter::PaneOrigin origin;  // with panes (its `screen` set by the caller)
  };
  bool screenAreaOf(xlsSheet* sheet, const xlsHostView& view, const KrRect* clip, ScreenArea* out);
  // Where a line of the scrolling part starts on the screen `view` shows
  // and how far it reaches (pixels; on a right-to-left sheet's columns,
  // read from the screen's right edge), and where the scrolling part's
  // own cells start on it; false without the sheet or for a frozen line.
  struct ScreenLine {
    int64_t start = 0, end = 0;
    int64_t edge = 0;  // the first pixel of the scrolling cells
    bool first = false;  // the first shown line of the scrolling part
  };
  bool screenLineOf(xlsSheet* sheet, const xlsHostView& view, bool rows, int32_t index, ScreenLine* out);
  // The screen's size for a view (its own, else the frame's view size).
  void screenSizeOf(const xlsHostView& view, int32_t* width, int32_t* height) const;

 public:
  // How far the host's screen of page `page` reaches at a resolution and
  // zoom (pixels): the sheet from its page's top-left margin to its last
  // row and column (the window's last, else the grid's), the scroll that
  // ends on them being the extent less the screen. Found from the sheet's
  // size runs. False without the page.
  bool screenExtent(int32_t page, int32_t dpiX, int32_t dpiY, int32_t zoom, int64_t* width, int64_t* height);

 private:
  void preparePainter(xlsSheet* sheet, int32_t dpiX, int32_t dpiY, int32_t zoom, int64_t* dx, int64_t* dy);
  // The first row and column onViewResize gives a shrinking view (heights
  // in pixels at `resolution`): true when they moved.
  bool keepInSightAfterShrink(int32_t oldHeight, int32_t newHeight, int32_t resolution);
  // Reads a sheet of whichever workbook is open.
  void readSheetOf(int32_t index);
  int32_t openXls(const char* path, int32_t* status);
  // Makes the document window over the workbook just opened.
  void openDocWindow();
  // Tells the sheet view that a sheet was read (its settings copy is then
  // taken again).
  void noteSheetRead(int32_t index);

  xlsxBook* m_pBook = nullptr;   // owned
  xlsBiffBook* m_pBiff = nullptr;  // owned
  std::string m_path;
  std::vector<uint8_t> m_read;    // per visible page: its sheet was read
  std::vector<uint8_t> m_hiddenRead;  // per sheet: a hidden sheet was read
  bool m_bHiddenSheetsRead = false;
  int32_t m_nExtractSheet = 0;  // the sheet of the text extraction going on (1-based; 0 none)
  int32_t m_nExtractRow = 0;    // the row its next block starts at
  int32_t m_nCurrentPage = 0;     // the page opened last (1-based)
  int32_t m_nHeadingMode = 0;
  bool m_bDocChanged = false;
  bool m_bLoadStopped = false;
  bool m_bUnread = false;  // set up by newXlsDocument
  bool m_bXlsx = false;    // the document set up last is an XLSX one
  int32_t m_nDocKind = 0;  // and its kind
  bool m_bViewDirty = false;
  uint8_t m_bModified = 0;
  // The default font's digit as last measured (defaultDigitPx).
  const class xlsFont* m_pDigitFont = nullptr;
  int32_t m_nDigitFontHeight = 0;
  int32_t m_nDigitPx = 0;
  std::string m_lastAutoSum;
  // The last multi-cell AutoSum (what it wrote over which selection).
  XlsAutoSumMemory m_autoSumMemory;
  int32_t m_nSummarySheet = -1;  // the sheet that holds the file's summary properties  // the formula the last AutoSum wrote or suggested
  int32_t m_nUndoLimit = 0;
  uint8_t m_bSheetProtected = 0;  // copy of the current sheet's protection
  uint8_t m_bFormulaRangeFrame = 0;
  uint8_t m_bFormulaRangeHandles = 0;
  int32_t m_nDrawMode = 0;      // 0 none, 13 drawing by hand
  int32_t m_nDrawKind = 0;      // 1 scribble, 2 freeform polygon, 3 curve
  int32_t m_nDrawShapeId = 0;   // the identifier that chose the drawing
  uint8_t m_bDrawStarted = 0;   // the drawing's first point is down
  std::unique_ptr<xlsFrameListener> m_pListener;
  std::unique_ptr<xlsTextBuffer> m_pTextBuffer;
  std::unique_ptr<xlsDocWindow> m_pDocWindow;
  std::unique_ptr<xlsGraphicsHolder> m_pGraphicsHolder;
  std::unique_ptr<class xlsSUndoManager> m_pUndo;  // null while undo is off
  int32_t m_nCopyRows = 0, m_nCopyCols = 0;
  std::unique_ptr<xlsCompoundEdit> m_pCompound;  // the command's, while open
  std::unique_ptr<xlsRange> m_pSortRange;  // set by the host, null until then
  class xlsAutoFilter* m_pActiveFilter = nullptr;  // borrowed: the current sheet's running filter
  uint8_t m_bFilterPopup = 0;
  int32_t m_nFilterColumn = 0;    // the last filter command's column
  uint8_t m_bFilterAll = 0;       // ... was a command item
  std::string m_sFilterItem;      // ... and its item
  std::unique_ptr<class xlsPrintHelper> m_pPrintHelper;
  int32_t m_nCompoundDepth = 0;
  int32_t m_nResolution = 0;
  void* m_pPageObject = nullptr;  // owned, released through m_pReleasePage
  void (*m_pReleasePage)(void*) = nullptr;
  xlsPainter m_painter;
  // The references of the formula being typed, over the screen painter;
  // their windows take the pointer first while a formula is typed.
  xlsFormulaRangeFunctionView m_formulaRangeView;
  xlsOverlayWindowList m_formulaRangeOverlays;
  xlsFormulaRangeState m_formulaRanges;
  void updateFormulaRanges();
  void closeFormulaRanges();
  // The touch items of the formula typed, made for the state
  // (xlsFrameFormulaRanges.cpp); the handle item scrolls the view while a
  // range's handle is dragged to its edge.
  std::unique_ptr<class xlsFormulaPickItem> m_pFormulaPick;
  std::unique_ptr<class xlsFormulaHandleItem> m_pFormulaHandle;
  void followFormulaHandle(const struct xlsOverlayMessage& message);
  bool m_bRowOverlays = false;
  std::vector<KrRect> m_overlayRects;
  xlsFrameChartState m_charts;
  xlsFrameViewState m_viewState;
  // The active cell the screen last followed, and its sheet.
  struct FollowedCell {
    const xlsSheet* sheet = nullptr;
    int32_t row = -1, col = -1;
  } m_followedCell;
  std::unique_ptr<class xlsFindReplace> m_pFind;  // the search going on, null when none
  void makeFindEngine();
  std::function<void(int32_t)> m_findProgress;
  std::unique_ptr<xlsSelectionOverlay> m_pOverlay = std::make_unique<xlsSelectionOverlay>();
  std::unique_ptr<KrSheetSelectionRecord> m_pSelectionRecord = std::make_unique<KrSheetSelectionRecord>();
  KrSheetObjectRecord m_objectRecord = {};
  std::vector<KrSheetObjectRecord> m_objectRecords;
  int32_t m_nObjectRecords = 0;
  int32_t m_nAnchorPoints = -1;
  std::vector<KrPoint> m_anchorPoints;
  uint8_t m_bWasCapturing = 0;  // the last publish found references being taken
  uint8_t m_bPaintSelection = 0;
  uint8_t m_bObjectHit = 0;
  void layOutOverlay();
  void buildOverlayRegions();
  const xlsSheet* m_pPaintedSheet = nullptr;  // borrowed: compared, never used
  int32_t m_nResizeMode = 0;
  int32_t m_nResizeGuide = 0;
  uint8_t m_bFillMode = 0;
  uint8_t m_bCropMode = 0;
  int32_t m_nObjectCommand = 0;
  int32_t m_nObjectUpdate = 0;
  // The picture being cropped (by sheet and identifier) and how it was.
  xlsSheet* m_pCropSheet = nullptr;  // borrowed: compared with the current sheet
  uint32_t m_nCropObjectId = 0;
  std::shared_ptr<struct xlsObjGeometry> m_pCropBefore;
  xlsSheetObj* cropObject() const;
  int32_t m_nHostNotice = 0;
  // The other selected objects of a pointer gesture follow its step (the
  // last step commits them).
  void trackFollowers(int32_t x, int32_t y, bool finish);
  void resetQuickStyleGroups(xlsSheetObj* object, bool picture);
  std::function<void(xlsSheetObj*)> m_forgetObject;
  std::string m_sTouchMenu;
  struct TouchItems;
  std::unique_ptr<TouchItems> m_pTouch;
  // A drag of the cells or of a selection handle is under way.
  bool isStretchingSelection() const;
  // The object gesture: the object (by sheet and identifier), its state
  // before and whether the press was on it.
  struct ObjectGesture;
  std::unique_ptr<ObjectGesture> m_pObjectGesture;
  uint8_t m_bObjectClicked = 0;
  uint8_t m_bSameObject = 0;
  uint8_t m_bThumbnailRender = 0;
  // One committed object edit into the history.
  int32_t commitObjectEdit(class xlsSheetObj* object, const struct xlsObjGeometry& before);
  // A new object into the current sheet at `box`, selected, one undo step.
  int32_t addNewObject(class xlsSheetObj* object, const KrRect& box);
  // The pen stroke in progress.
  struct PenStroke;
  std::unique_ptr<PenStroke> m_pPenStroke;
  int32_t m_nPenTool = 1;
  int32_t m_nDrawStyle = 0;
  std::vector<KrPoint> m_drawPoints;  // screen pixels
  std::unique_ptr<class KrDib> m_pDrawImage;  // the screen under a drawing by hand
  // The page, resolutions, zoom and scroll of the paint going on, and of
  // the one the snapshot was taken from: only the same screen takes it.
  std::array<int32_t, 6> m_drawPaintKey{}, m_drawImageKey{};
  // A pointer message while drawing by hand (xlsFrameDrawing.cpp).
  int32_t shapeDrawPointer(int32_t code, int32_t x, int32_t y);
  // The points so far become a freeform drawing object (one undo step),
  // closed or open; drawing by hand ends.
  void finishShapeDrawing(bool closed);
  uint8_t m_bPenBusy = 1;  // ink drawings show
  uint32_t m_nPenColor = 0;  // 0x00BBGGRR
  int32_t m_nPenWidth = 30;   // twips
  int32_t m_nPenWidth2 = 30;
  int32_t m_nPenAlpha = 255;
  int32_t m_nPenDrawMode = 0;
  // The active cell kept aside by pen draw mode 1 (row -1: none).
  int32_t m_nPenSavedRow = -1, m_nPenSavedCol = -1;
  uint8_t m_bSnapToGrid = 0;
  // The eraser's and the lasso's stroke (screen pixels).
  void eraseAlong(const KrPoint& from, const KrPoint& to);
  void finishEraser();
  void finishLasso();
};

// The sheet-frame slot's frame, or null.
xlsFrame* GetSheetFrame();
// Hands the OOXML package the slot's frame as the place where a chart's
// embedded workbook opens (OoxmlPackage::loadChartWorkbook); without a frame
// in the slot the workbook is let go and the load answers false.
void SheetInstallChartWorkbookOpener();
// The sheet-frame slot's frame with its workbook, made when the slot is
// empty (with the engine objects and a new XLSX document of kind 0). Null
// without an engine context, when the new frame gets no workbook (it is then
// released and the slot stays empty) or when the frame in the slot has none.
xlsFrame* SheetFrameOnDemand();

// Page open of an XLSX workbook (document kind 4098) or an XLS one (kind 2): creates the frame on
// the first call and reads the workbook, then reads the page's sheet. A page
// number beyond the visible sheets opens page 1. 1 on success; 0 with
// request->status (and the engine status word) telling why.
int32_t OpenSheetDocument(const char* path, int32_t pageNumber, SheetPageRequest* request);
// Page open of an XLS workbook (document kind 2): as OpenSheetDocument, but
// the file must be an XLS one (-4 otherwise, for the caller to try it as
// XLSX). With `noRead` only an empty workbook is set up for the path (the
// caller has the page) and no sheet is read.
int32_t OpenSheetDocumentB(const char* path, int32_t pageNumber, SheetPageRequest* request, bool noRead);
// Page open of a comma-separated file (document kind 2, a .csv name): the
// frame is made and the file read as a one-sheet workbook (readCsvFile) on
// the first call, then page 1 is read. 1; 0 with request->status (and the
// engine status word) telling why.
int32_t OpenCsvDocument(const char* path, SheetPageRequest* request);
// The editor's open (command 817): the XLSX workbook at `path` (a package or
// an encrypted package; an XLS file answers -4) takes the place of the
// frame's workbook, its sheets to be read as their pages are shown; the
// frame is made when the slot is empty. The sheet clipboard gets its record
// and notes the open. 1 (the engine status word 16 unless it holds 32 or
// 1; request->pageCount the visible sheets); 0 with request->status and the
// engine status word telling why, the open workbook left as it was; 0 with
// the status word 0 for a null request or path or a page number below 1.
int32_t OpenSheetDocumentEx(const char* path, int32_t pageNumber, SheetPageRequest* request);
// The sheet nearest to the current one that is neither hidden nor read
// yet, or -1 (also without a frame). Background loading reads it next.
int32_t SheetGetNearestUnloadedSheet();
// A formula token's identifier without its class (BIFF token classes:
// 64-95 and 96-127 fold onto 32-63).
uint16_t xlsTokenBaseId(uint16_t id);
// 1 when the sheet on view has rows, a used area or drawing objects; 0
// otherwise and without a frame.
int32_t SheetHasContent();
// Releases the frame and its workbook (nothing without a frame).
void CloseSheetFrame();
// The sheet engine's start-up beside the frame (the sheet-properties hook,
// RAND's seed, the operator table, the largest double) and its release (the
// workbook's pivot records, the pivot event processor).
void InitSheetEngineObjects();
void ReleaseSheetEngineObjects();
