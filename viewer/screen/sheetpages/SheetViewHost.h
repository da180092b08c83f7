// What the viewer and the hosts ask of the sheet view beyond zoom and
// flings: fitting the view to a new screen size, resetting it, scroll
// commands, and the small entries that forward to the sheet frame. Every
// entry answers 0 without a workbook on view.
#pragma once

#include <cstdint>
#include <string>

struct KrDocView;
struct xlsHostView;
class xlsFrame;

// The host's screen as the sheet page paints into it: the view's page,
// scroll and rotated screen size, at the frame's resolution (else the
// view's, else 96 dpi) and the view's zoom.
xlsHostView SheetHostViewOf(const KrDocView* view, const xlsFrame* frame);

// Fits the sheet view to a screen of width x height pixels (0 x 0: the
// engine's screen size; a different size is given to the viewer first):
// the page record is made anew, the display flags kept (A: headings on
// screen, B: the zoom to a width counts the row headings). Mode 0 shows
// the view's page again and resets the view (kind 2), mode 1 resets it
// fully (kind 4); either answers 1 and leaves the view's page state 2.
// Other modes answer 0.
int32_t ViewerResizeSheetView(KrDocView* view, int32_t mode, int32_t width, int32_t height,
                              int32_t flagA, int32_t flagB, int32_t keep);
// Resets the sheet view to a size and kind (4 drops the cached drawing;
// every kind but 1 leaves a cell edit, kept when `keep`), drawing it again
// when `redraw`: 1, or 0 without a workbook.
int32_t SheetResetView(KrDocView* view, int32_t width, int32_t height, int32_t kind, int32_t redraw,
                       int32_t keep, int32_t edit);
// A scroll command of the host on the engine's view: `vertical` picks the
// axis, `value` the pixels (positive: towards the sheet's end). The sheet
// view handles it first; when it declines, the page view scrolls. 1 when
// the view moved.
int32_t SheetScrollCommand(int32_t vertical, int32_t value);
// Gives the frame the engine's screen size as the sheet view's size: 1.
int32_t SheetResizeToScreen(KrDocView* view, int32_t flag);
// The panes' extent in pixels.
int32_t SheetSetPaneViewSize(int32_t width, int32_t height);
// The view's first shown row and column, from what the frame laid out.
int32_t SheetSetRCInfoFromPainter(KrDocView* view);
// The sheets read so far: visible ones, all (hidden ones included), and
// the number of hidden sheets. 1.
int32_t SheetGetLoadedCounts(int32_t* visibleRead, int32_t* allRead, int32_t* hidden);
// Reads one more hidden sheet: the frame's answer (1, or 32 memory low).
int32_t SheetReadHiddenPage();
// A block of the text of sheet `sheetNumber` (1-based) for the host
// (UTF-8; `*more` 1 while further blocks remain): the frame's extraction.
// Empty without a workbook.
std::string SheetTextExtract(int32_t sheetNumber, int32_t* more);
// Brings the view's page size and extent in line with the sheet on view:
// 1, or 0 without a workbook.
int32_t SheetSyncLayout(KrDocView* view);
// The size of the selected drawing object (pixels): 0 while the page view
// selects no objects.
int32_t SheetGetFrameSize(int32_t* width, int32_t* height);
// The byte flag of the active pane: 1.
int32_t SheetSetPaneFlag(int32_t value);
