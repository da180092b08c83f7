// The host's questions about an open workbook: sheets, the current cell and
// selection, formats, comments, text boxes, clipboard and filter state.
// They run on the host's thread and read the sheet frame of the workbook on
// view. Each answers its "nothing" value (0, -1 where said, an untouched
// record) when the engine is not ready or the open document is not a
// workbook, so a host sees "not done", never a wrong answer.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrExport.h"
#include "viewer/screen/cache/CacheNeeds.h"

KR_BEGIN_C
// The workbook's sheets, hidden ones counted; 0.
KR_EXPORT_ATTR int32_t KrGetSheetCount(void);
// The sheet on view (0-based); -1.
KR_EXPORT_ATTR int32_t KrGetCurrentSheetIndex(void);
// The visible sheets' names (UTF-8) into the caller's buffers of 94 bytes,
// one a sheet in tab order; there are KrGetSheetCount() pointers, and a null
// one is passed over (its sheet's name goes into the next).
KR_EXPORT_ATTR void KrGetSheetNameList(char** names);
// The host's sort range (first row, first column, last row, last column),
// derived from the selection or set by the host, and the current sheet's
// last sort keys and orientation: 0 without a workbook or a range.
KR_EXPORT_ATTR uint8_t KrCanExtendSortRange(void);
KR_EXPORT_ATTR int32_t KrGetSortRange(int32_t* range, uint8_t extend);
KR_EXPORT_ATTR int32_t KrSetSortRange(const int32_t* range);
KR_EXPORT_ATTR int32_t KrGetSortKeyInfo(int16_t* key1, int16_t* key2, int16_t* key3);
KR_EXPORT_ATTR int32_t KrGetSortByInfo(void);
// The cell-information record (204 bytes, sheet/frame/xlsHostCellInfo.h),
// cleared by the caller: 1 filled, 0 (record untouched) for a null record.
KR_EXPORT_ATTR int32_t KrGetCellInfo(void* record);
// The selection record (100 bytes, sheet/frame/xlsHostSelectionInfo.h) of
// the host's view: 1 filled, 0 (record untouched) for a null record.
KR_EXPORT_ATTR int32_t KrGetSheetSelectionInfo(void* record);
// The records of the selected drawing objects (80 bytes each,
// sheet/frame/xlsHostSelectionInfo.h) made with the selection record, into
// `records` (room for `capacity`): how many there are (1 for a single
// object, up to 100), 0 with none or without a workbook.
KR_EXPORT_ATTR int32_t KrGetSheetObjectInfo(void* records, int32_t capacity);
// Where the single selected object's anchor cells start on the host's
// view, as (x, y) int32 pairs into `points` (room for `capacity` pairs):
// how many are in sight, -1 when none are listed (no single object, a
// group member, an object being dragged).
KR_EXPORT_ATTR int32_t KrGetSheetObjectAnchorPoints(int32_t* points, int32_t capacity);
// The engine paints the selection over the workbook's screens (the fill,
// the frames of the selection and the active cell, the row-height guide)
// when `on` is non-zero; off (the default) the host draws its own from the
// selection record. 1; 0 without a workbook.
KR_EXPORT_ATTR int32_t KrSetSheetSelectionPainting(int32_t on);
// The host's view of the workbook turned or took a new size (pixels);
// `fit` non-zero keeps the host's zoom for the layout only: the zoom the
// view goes on with (10000 = 100 %), 0 without a workbook.
KR_EXPORT_ATTR int32_t KrSheetScreenChanged(int32_t width, int32_t height, int32_t fit);
// A scroll-bar command (bar 0 vertical, 1 horizontal; code 1 a line on, 2
// a line back, 3 a page back, 4 a page on, 5 or 601 to `position`): 1 when
// the sheet moved, 0 otherwise.
KR_EXPORT_ATTR int32_t KrSheetScrollBar(int32_t bar, int32_t code, int32_t position);
// While the pen draws: 1 when (x, y) of the host's view is on the selected
// ink drawing, else 0.
KR_EXPORT_ATTR int32_t KrSheetHitPenObject(int32_t x, int32_t y);
// The touch menu a long press named last, as UTF-8 into `buffer` (size
// bytes, terminated): its length, 0 when none was named.
KR_EXPORT_ATTR int32_t KrGetSheetTouchMenu(char* buffer, int32_t size);
// The first visible row (+4) and column (+8) of the host's record: 1.
KR_EXPORT_ATTR int32_t KrGetTopRowLeftColInfo(void* record);
// Tab `index`'s sheet: the 98-byte sheet-information record: 1 filled.
KR_EXPORT_ATTR int32_t KrGetSheetInfo(void* record, int32_t index);
// Not done (0) until the frame offers them.
KR_EXPORT_ATTR int32_t KrGetConditionalFormattingInfo(void* record);
KR_EXPORT_ATTR int32_t KrGetFormatInfo(void* record);
// The sparkline under the selection into the 224-byte sparkline record
// (xlsFrame::getSparklineInfo): 1 filled, 0 when none lies there.
KR_EXPORT_ATTR int32_t KrGetSparklineInfo(void* record);
// "Sheet!B2" or "Sheet!B2:B9" for a cell or one line of cells, as a new
// block the host returns with KrReleaseData (flag 0); 1, or 0 (null) for a
// block of several rows and columns.
KR_EXPORT_ATTR int32_t KrGetSelectionRange(char** text);
// The selection's first range: 0 empty, 256 one value, 512 more; -1.
KR_EXPORT_ATTR int32_t KrGetCellType(void);
// The formula (UTF-8, without "=") the last AutoSum wrote, at most size - 1
// bytes and a NUL: its length, 0 when none was written, -1 for no buffer or
// no workbook.
KR_EXPORT_ATTR int32_t KrGetAutoSumFormula(char* buffer, int32_t size);
// The name box: its text for the selection (UTF-8, at most size - 1 bytes
// and a NUL; its length, -1 for no buffer or workbook), and a reference or
// defined name typed into it, which selects that range (1; 0 when it names
// nothing on the sheet).
KR_EXPORT_ATTR int32_t KrGetNameBoxText(char* buffer, int32_t size);
KR_EXPORT_ATTR int32_t KrSetNameBoxText(const char* text);
// 1 while the current sheet's autofilter runs; 0.
KR_EXPORT_ATTR uint8_t KrIsRunningAutoFilter(void);
// The current sheet is right to left (the argument is not read).
KR_EXPORT_ATTR int32_t KrIsBidiSheet(int32_t sheet);
// The text box (the first selected object) for the host's text field: its
// text as UTF-8 into a 1,024-byte buffer (1; 0 without a selected object
// holding text), its text area on the host's screen and its editing state
// (1 with exactly one selected object, else 0), and whether it holds text
// (not a line, a chart or a picture). KrIsClicked: 1 when the last press
// was a click on the body of a drawing object selected already
// (xlsFrame::isObjectClicked). The same-object flag: not done (0).
KR_EXPORT_ATTR int32_t KrGetSheetTextboxText(char* buffer);
KR_EXPORT_ATTR int32_t KrGetSheetTextboxTextArea(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
KR_EXPORT_ATTR int32_t KrSetSheetTextboxTextEditing(uint8_t editing);
KR_EXPORT_ATTR int32_t KrSheetObjHasText(void);
KR_EXPORT_ATTR uint8_t KrIsClicked(void);
KR_EXPORT_ATTR uint8_t KrIsSameObjectSelected(void);
// The sheet clipboard holds a copy: 1, else 0; and the number of copies it
// holds (0 or 1).
KR_EXPORT_ATTR uint8_t KrIsSheetClipboardData(void);
// The host's find mode on the open workbook: SheetSetFindModeChange makes
// the sheet's search engine on first use and marks the view for a repaint,
// answering 1 while the engine exists (0 without a workbook);
// SheetEndFindMode drops it and marks the view.
int32_t SheetSetFindModeChange();
void SheetEndFindMode();
// The workbook's side of the editor's state queries (the host asks them
// whatever is open; the callers route a workbook here):
// SheetGetEditStatus: the status word (0x1 undo possible, 0x2 redo
// possible, 0x10 modified, 0x200000 while a chart is the one selected or
// its range is being picked) and the answer (that chart count, else 1);
// SheetDocumentModified: 1 when the workbook changed since it was opened
// or last reset; SheetResetUndoData: the history emptied and the modified
// state cleared, 1; 0 while undo is off; SheetGetBorderProperty: the
// selection's border record (KrBorderPropertyRecord, 60 bytes); SheetGetLasso:
// 1 while the pen is the lasso. Each answers 0 without a workbook.
int32_t SheetGetEditStatus(int32_t* status);
int32_t SheetDocumentModified();
int32_t SheetResetUndoData();
int32_t SheetGetBorderProperty(uint8_t* record);
int32_t SheetGetLasso();
KR_EXPORT_ATTR int32_t KrGetScrapDataCount(void);
// The scrap switches: the thumbnail byte (a paint shows the copied block
// alone) and the read-scrap mode (an XLSX scrap file is read into the
// clipboard workbook).
KR_EXPORT_ATTR void KrSetScrapThumbnail(uint8_t flag);
KR_EXPORT_ATTR void KrSetReadScrap(uint8_t flag);
// 1: the sheet is drawn without its cells' texts until 0 switches them
// back on.
KR_EXPORT_ATTR void KrSetSheetDisablePaintContents(uint8_t flag);
KR_EXPORT_ATTR void KrSetClipboardData_CopyFlag(int32_t flag);
// The active cell's hyperlink: its kind, the shown text and the address
// (2,083-byte buffers, UTF-8 cut on a character), handed over as they
// stand (xlsFrame::getHyperLinkInfo): 1 with a link, else 0.
KR_EXPORT_ATTR int32_t KrGetHyperLinkInfo_Sheet(int32_t* kind, char* text, char* target);
// The active cell's comment as UTF-8 into a 1,537-byte buffer: 1 when it
// has one, else 0 (an empty buffer).
KR_EXPORT_ATTR int32_t KrGetCommentText(char* buffer);
// The comment walk runs as queued events (802, 803): these answer 0.
KR_EXPORT_ATTR int32_t KrGetPrevCommentText(void);
KR_EXPORT_ATTR int32_t KrGetNextCommentText(void);
// The active cell's comment box on the host's screen (pixels): 1, or 0
// without a box shown.
KR_EXPORT_ATTR int32_t KrGetCurCommentPos(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The selection's first range spans whole rows (columns): 1, else 0.
KR_EXPORT_ATTR int32_t KrIsWholeRowsSelected(void);
KR_EXPORT_ATTR int32_t KrIsWholeColsSelected(void);
// Printed pages of a print record (paper code at +4, print options at
// +1044, paper width and height at +2204, margins from +2212): the open
// workbook's page count, 0 without one, -1 for more than 100,000 pages.
KR_EXPORT_ATTR int32_t KrGetSheetPrintTotalPages(void* record);
// With drawing objects selected: they are let go and the top-left cell on
// the screen becomes the active cell (1); else 0.
KR_EXPORT_ATTR int32_t KrSetSheetScreenFirstSelection(void);
// The pixels the frozen rows (rows set) or columns take on the host's view;
// 0 without frozen panes or a workbook.
KR_EXPORT_ATTR int32_t KrGetSheetFixFrameOffset(uint8_t rows);
// The workbook's dates count from 1904 (on) or 1900: 1, 0 without one.
KR_EXPORT_ATTR int32_t KrSet1904DateSystem(int32_t on);
// The pictures the host draws while the user scrolls the workbook on view,
// as RGB565 pixels (rows 2 x width bytes, top row first) the engine keeps
// until the next call: the heading strip at scroll (x, y), the row numbers
// with `rowStrip` (*width becomes the strip's width) or the column letters
// (*height becomes its height); and the scrolling cells, width x height,
// into `image` (null: the workbook's own picture). Null without a workbook
// or for a size outside 1..16,384.
KR_EXPORT_ATTR uint8_t* KrGetSheetHeaderBitmap(int32_t x, int32_t y, int32_t* width, int32_t* height,
                                               uint8_t rowStrip);
KR_EXPORT_ATTR uint8_t* KrGetSheetContentsBitmap(void* image, int32_t x, int32_t y, int32_t width,
                                                 int32_t height);
// The host's bitmap events: 3 answers a new empty picture, 4 deletes
// `bitmap`, 1 a begin (flag 4) or an end (any other flag) of the host's
// bitmap drawing, stored in the view when the begins balance. Null but for
// event 3.
KR_EXPORT_ATTR void* KrSheetBitmapEvent(int32_t event, void* bitmap, int32_t flag);
// The text under a screen point of the workbook on view (its cell's shown
// text without white space) as UTF-8 into `buffer` (2,083 bytes, at most
// 255 used): 1 when found; 0 without a workbook. KrGetTouchStringInfo
// answers with it for workbooks.
int32_t SheetGetTouchString(int32_t x, int32_t y, char* buffer);
// Paints the workbook's screen afresh where its sheet now stands, at the
// view's zoom, for the screen image the host reads next: the moves that run
// no job (the scroll bar, the name box, a zoom) call it.
void SheetRepaintScreen(struct KrDocView* view);
// The filter menu of a sheet column (0-based) of the sheet on view: the
// distinct shown texts of the filter range's data rows (the autofilter read
// with the sheet, else the region around the active cell), in the order
// their values sort, each terminated by a NUL, written into `buffer` as far
// as `size` bytes hold whole texts. The number of items (those that did not
// fit included); -1 without a workbook, a filter range or for a column
// outside it.
KR_EXPORT_ATTR int32_t KrGetAutoFilterItems(int32_t column, char* buffer, int32_t size);
// The menu of a sheet column (0-based) of the running filter, built again
// with the column's current values: each item as a kind byte ('c' a
// command, 'v' a value), a mark byte ('x' ticked, '-' not) and its UTF-8
// text, terminated by a NUL, as far as `size` bytes hold whole items.
// `info` (six words, may be null) receives the column's index within the
// filter, the filter range (first row, first column, last row, last
// column) and the number of hidden data rows. Column -1 fills `info` only
// (index -1) and answers the number of filter columns. The number of
// items; -1 when no filter runs or it holds no such column.
KR_EXPORT_ATTR int32_t KrGetAutoFilterMenu(int32_t column, char* buffer, int32_t size, int32_t* info);
// One block of the text of sheet `sheetNumber` (1-based): each cell's
// shown text and a space, UTF-8, terminated and cut to `size` bytes.
// `*more` 1 while further blocks remain (the next call goes on). The
// block's length; -1 without a workbook.
KR_EXPORT_ATTR int32_t KrExtractSheetText(int32_t sheetNumber, char* buffer, int32_t size, int32_t* more);
KR_END_C

// Size of the host's buffer for a touched text; a longer text is cut on a
// character's edge to fill it.
constexpr int32_t kKrTouchStringSize = 2083;

// KrSheetLayoutForHostView: CacheNeeds.h.
