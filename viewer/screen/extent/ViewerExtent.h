// Page extents and scrolling of the current view: how large the page is on
// the screen at a zoom, where the screen's top-left lies on it (the scroll
// origin), how far the view may scroll and which directions are open.
//
// Sizes are device pixels unless a comment says otherwise. Page sizes are
// computed in 64 bits and saturate at the 32-bit range, so the largest zoom
// never overflows.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

struct KrDocView;
class KrObjectList;

// Scroll commands.
constexpr int32_t kViewerScrollUp = 11;
constexpr int32_t kViewerScrollDown = 12;
constexpr int32_t kViewerScrollLeft = 308;
constexpr int32_t kViewerScrollRight = 309;

// Scroll-state bits for the host.
constexpr int32_t kScrollCanLeft = 1;
constexpr int32_t kScrollCanUp = 2;
constexpr int32_t kScrollCanRight = 4;
constexpr int32_t kScrollCanDown = 8;
constexpr int32_t kScrollHasPrevPage = 16;
constexpr int32_t kScrollHasNextPage = 32;

// 1 when the sheet painter draws the view: never in the alternate display
// mode; an XLS workbook; in the viewer's own page view (kind 0) also HTML,
// web archives and format 17.
int32_t ViewerIsSheetPainted(KrDocView* view);
// 1 for the non-sheet kinds the sheet painter draws (view may be null).
int32_t ViewerIsSheetDrawnDocument(KrDocView* view);
// Word-processor formats: whether the loading session is idle; else 1.
int32_t ViewerIsDocumentReady(KrDocView* view);
// A view is a sheet view when the format is XLS or XLSX outside the
// alternate display mode.
bool ViewerIsSheetView(const KrDocView* view);
// The size of a workbook's screen at `zoom` (its sheet's rows and columns,
// which the sheet pages know): installed by the engine at its start; none
// installed, a workbook scrolls over its page.
using ViewerSheetScreenExtentFn = bool (*)(KrDocView* view, int32_t zoom, int32_t* width, int32_t* height);
void ViewerInstallSheetScreenExtent(ViewerSheetScreenExtentFn fn);
// Whether the view shows the continuous layout (its layout in mode 1).
bool ViewerIsContinuousMode(KrDocView* view);

// Page width or height at `zoom`, rounded up to even unless `exact`.
int32_t ViewerGetPageWidth(KrDocView* view, int32_t zoom, int32_t exact);
int32_t ViewerGetPageHeight(KrDocView* view, int32_t zoom, int32_t exact);
// Size (x width, y height) of page `page` at `zoom`, each rounded up to even.
KrPoint ViewerGetPageExtent(KrDocView* view, int32_t zoom, int32_t page);
// The extent the view scrolls over at `zoom` (pixels): a workbook's screen
// reaches its sheet's last row and column, past the page; any other view's
// is its page.
KrPoint ViewerGetScrollExtent(KrDocView* view, int32_t zoom);
void ViewerUpdateDefaultPageSize(KrDocView* view);
// Recomputes m_nPageW100 and m_nPageH100.
void ViewerUpdatePageExtent(KrDocView* view);

// Where the view's origin can move on its page (or a workbook's screen):
// bit 0 left, 1 up, 2 right, 3 down, in the page's own directions.
int32_t ViewerGetOriginScrollCaps(KrDocView* view);
int32_t ViewerGetScrollOriginX(KrDocView* view);
int32_t ViewerGetScrollOriginY(KrDocView* view);
// Raises the origin to (minX, minY), then keeps it inside the page.
void ViewerClampScrollOrigin(KrDocView* view, int32_t minX, int32_t minY);
// Moves the origin by (-dx, -dy), clamped; pages smaller than the screen of
// word-processor views are centred (negative origin).
void ViewerScrollBy(KrDocView* view, int32_t dx, int32_t dy);
// 0 when both are 0, else 1 after moving the origin by (+dx, +dy).
int32_t ViewerScrollByDelta(KrDocView* view, int32_t dx, int32_t dy);
// Commands 11 up, 12 down, 308 left, 309 right: 1 when a move was made.
int32_t ViewerScrollByCommand(KrDocView* view, int32_t command);
// Runs the command and answers how far the origin moved ((0, 0) for none).
KrPoint ViewerScrollCommandDelta(KrDocView* view, int32_t command);
// Keeps the page centred when the screen grows from w0 x h0 to w1 x h1.
void ViewerKeepPageCentred(KrDocView* view, int32_t w1, int32_t h1, int32_t w0, int32_t h0);
KrPoint ViewerGetTouchCentre(KrDocView* view);
// Scroll-state bit mask (kScroll*), turned with the view's rotation.
int32_t ViewerGetScrollState(KrDocView* view);
// Number of scroll steps across the page on axis 0 (horizontal) or 1.
int32_t ViewerGetScrollStepCount(KrDocView* view, int32_t axis);
// The page record under a screen point; the point becomes page-relative
// (document units unless `exact`). *page gets the page number.
void* ViewerScreenToPage(KrDocView* view, int32_t* page, int32_t* x, int32_t* y, int32_t exact);
// Least x and y of the content objects of `list` (device pixels at the
// view's zoom); (0, 0) when none counts.
KrPoint ViewerGetContentOrigin(KrDocView* view, const KrObjectList* list);
KrPoint ViewerGetMinScrollOrigin(KrDocView* view);
void ViewerApplyContentOrigin(KrDocView* view);
// The engine's scroll step in pixels (40 when unset).
int32_t ViewerGetScrollStep();
