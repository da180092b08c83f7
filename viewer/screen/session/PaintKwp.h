// The word-processor painter of the viewer: the one screen refresh every
// editing operation ends with, the drawing surface it prepares, page images
// and thumbnails, the view modes and page moves, and the zoom, screen and
// page-turn handlers of the word-processor view.
//
// Every operation works on the current word-processor document
// (KwpDoc::current()) and its embedded KwpView; without a document each one
// returns at once with its "nothing done" answer. Handlers answer 1 when the
// screen needs a refresh or the request applied, 0 when nothing changed.
// Operations that borrow view state (zoom, layout flags, current pages,
// activity mode) put it back before they return, also when an engine throw
// passes through them.
//
// Screen pixels throughout; rectangles are half-open (right and bottom
// exclusive) as the painter's clip is.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

struct KrDocView;
struct KrEngineCommand;
class KrDib;
class KrPainter;
class KwpDoc;
class KwpFrame;
class KwpPage;

// Activity modes of the view (KwpView::pointerState).
constexpr int32_t kKwpActivityNormal = 0;
constexpr int32_t kKwpActivityPen = 9;
constexpr int32_t kKwpActivityPageImage = 15;
constexpr int32_t kKwpActivityPageTurn = 17;

// Layout flags of the view (KwpView::layoutFlags).
constexpr int32_t kKwpLayoutSinglePage = 0x01;
constexpr int32_t kKwpLayoutByView = 0x02;  // the view lays pages out itself
constexpr int32_t kKwpLayoutPairs = 0x08;   // pages shown in pairs

// ---- Editing view refresh ----

// Brings the screen image up to date: moves it by (dx, dy) when the content
// scrolled, prepares it, paints the dirty part and the caret or selection,
// and publishes the changed rectangle in view->m_rcInvalid. `resetDirty`
// makes the whole screen dirty again afterwards; `pageImage` is handed to
// the page-image refresh (activity mode 15), `force` to the surface
// preparation. The second argument is not read.
void UpdateScreen_KWP(KrDocView* view, int32_t unused, int32_t resetDirty, int32_t pageImage,
                      int8_t force, int32_t dx, int32_t dy);
// The refresh after a command that changed nothing the screen shows (a
// query): UpdateScreen_KWP (view, 1, 0, 0, 0, 0, 0) in every step, except
// that the screen is not painted again when the last refresh was the one
// before this and painted it from the same view, caret, selection, dirty
// state and redraw requests.
void RefreshUnchangedScreen_KWP(KrDocView* view);
// How many times a refresh painted the screen (a kept screen not counted).
uint64_t ScreenPaints_KWP();
// Rebuilds the selected-object record (view->m_kwpSelection of the current
// view): 1 when a selection was recorded, 0 when cleared or no document.
int32_t UpdateObjectInfo_KWP();

// ---- Input handlers (PaintKwpInput.cpp) ----

// ISetObjDelete: the selected objects go in one undo step, as the Delete
// key takes them; 1 when they went, 0 without a selection or when the file
// locks the document.
int32_t DeleteSelectedObjects_KWP(KrDocView* view);
// Keys and typed characters (events 272 to 283 and 343): `code` the
// character or key code, `count` the repeat of a delete, the two flags
// shift and control. 1 when the screen needs a refresh, else 0.
int32_t HandleKey_KWP(KrDocView* view, int32_t event, int32_t code, int32_t count, int32_t flag1,
                      int32_t flag2);
// The event core's name for the key operation.
int32_t ViewerKeyCommand(KrDocView* view, int32_t code, int32_t value, int32_t a, int32_t b,
                         int32_t c);
// Touch actions 0 press, 1 move, 2 release, 3 second press (the host's long
// press: a word is selected), 4 the long-press zoom (the host's double tap),
// 5 cancel, at the screen point (x, y) with the key state and the two extra
// words: the view's redraw code after the touch (0: nothing to refresh).
int32_t HandleTouch_KWP(KrDocView* view, int32_t action, int32_t x, int32_t y, int32_t keyState,
                        int32_t extra1, int32_t extra2, const KrEngineCommand* record);
// The document's editing lock (PaintKwpTouch.cpp). The load driver opens a
// document for viewing: the lock set (the read-only copy remembers whether
// the file had set it), no caret, object mode.
void OpenForViewing_KWP(KwpDoc* doc);
void CopyReadOnlyBit_KWP();
// Whether editing may start: the document is not locked, or only the
// viewer locked it.
bool EditingMayStart_KWP(const KwpDoc* doc);
// The lock follows the view's edit mode (pointer mode 1 clears it, 0 sets
// it again), unless the file locked the document.
void FollowViewEditMode_KWP(KrDocView* view, KwpDoc* doc);
// A key or an edit opens the document for editing (PaintKwpInput.cpp): one
// opened for viewing, or whose view left edit mode, enters edit mode; a
// lock the file set stays, and so does the mode while objects are selected.
void EnsureEditing_KWP(KrDocView* view, KwpDoc* doc);
// After a touch whose refresh painted the screen anew: the preview of the
// object drag in progress (its pending move, scale or turn) is drawn
// again through the view's painter. 1.
int32_t ReapplyObjectTransform_KWP(KrDocView* view);
// Copy, cut, paste and duplicate (the command's code): the view's result,
// also posted to the host.
int32_t EditCommand_KWP(KrDocView* view, KrEngineCommand* command);
int32_t SelectAll_KWP(KrDocView* view);
int32_t EditObjectText_KWP(KrDocView* view);
int32_t ShowCaret_KWP(KrDocView* view, int32_t show);
int32_t CaretMark_KWP(int32_t event, int32_t value);
int32_t DragSelectionHandle_KWP(KrDocView* view, int32_t handle, int32_t x, int32_t y);
// The input method's strings: `final` ends the composition, `kept` units of
// the composition stay, `count` characters of the UTF-8 text are new.
int32_t InsertString_KWP(KrDocView* view, int32_t final, const char* utf8, int32_t kept,
                         int32_t count);
int32_t BookmarkEdit_KWP(KrDocView* view, int32_t command, const char* name);
int32_t GuardedViewCommand_KWP(int32_t argument);
// The chart-style previews of the selected chart frame (the first selected
// frame must be one), width x height pixels each (the command's second and
// third payload words), at the view's resolution: each goes to the host as
// message 0x507 of event 357 as it is made. 1 when a chart frame is
// selected, else 0.
int32_t GetChartThumbnail_KWP(KrDocView* view, const KrEngineCommand* request);
int32_t RedrawPageBitmap_KWP(KrDocView* view);
// 1 when the document was changed; a page's changed mark (-1 without one).
int32_t DocumentModified_KWP();
int32_t PageModified_KWP(int32_t page);
// The view's undo (or redo): 1 done, 0 nothing to do or failed.
int32_t UndoRedo_KWP(KrDocView* view, bool undo);
// The document's three undo words: undo possible, redo possible, steps.
void UndoState_KWP(int32_t* canUndo, int32_t* canRedo, int32_t* steps);
// 1 editing (the caret is placed), 0 read-only.
void SetEditMode_KWP(KrDocView* view, int32_t edit);

// ---- Screen strips of a scroll by (dx, dy) ----

// The strip a scroll uncovers, one pixel wider towards the old content; the
// whole screen for a two-axis scroll. Answers `out`.
KrRect* ScrollStripRect_KWP(KrRect* out, int32_t dx, int32_t dy);
void RecordScrollStrips_KWP(int32_t dx, int32_t dy);
void ScrollInvalidate_KWP(int32_t dx, int32_t dy);
// Builds the document's scroll region (screen size) from the valid strips.
void ScrollRegion_KWP(int32_t first, int32_t second);

// ---- Page images, thumbnails and shape pre-rendering ----

// Thumbnail request of event 545 (copied by the event core).
struct KwpThumbnailRequest {
  int32_t nEvent = 0;
  void* pCallback = nullptr;
  int32_t nPage = 0;
  int32_t nWidth = 0;  // wanted size in pixels
  int32_t nHeight = 0;
  int32_t nScale = 0;    // 1/10000; 0 fits
  uint8_t nOutByte = 0;  // receives the page's report byte
  uint32_t nFlags = 0;   // bit 2 thumbnail option, bit 3 image style
};

// The thumbnail size for a cached image of sw x sh (single precision,
// truncated): by scale when given, else fitted into the wanted size.
void KwpThumbnailSize(const KwpThumbnailRequest& request, int32_t sw, int32_t sh, int32_t* w,
                      int32_t* h);

// 0 without document or when the screen image cannot be made, else 1; a
// re-created image sets *dx and *dy to 0.
int32_t PrepareScreen_KWP(KrDocView* view, KwpDoc* doc, int8_t force, int32_t* dx, int32_t* dy);
// 1, or -1 when the heap is low (nothing painted).
int32_t PaintVisiblePages_KWP(KrDocView* view, KrPainter* target);
int32_t RenderCurrentPage_KWP(KrDocView* view, KrDib* bitmap);
// 1; 0 when the page is missing; -1 when the heap is low.
int32_t RenderPageFit_KWP(KrDocView* view, KrDib* bitmap);
// Paints the current page into `bitmap` (the view's screen image when null)
// with the page-image state; 1.
int32_t RedrawPageImage_KWP(KrDocView* view, KrDib* bitmap);
// 1, or 0 when the page is out of range or missing. The scaled image goes to
// KrWritePageImage with the request.
int32_t PageThumbnail_KWP(KrDocView* view, KwpThumbnailRequest* request);
void CachePageImage_KWP(KrDocView* view, int32_t page, float scale);
void CachePageImageAt100_KWP(KrDocView* view, int32_t page);
// 1 when the page took the image (it owns it from then on), else 0.
int32_t SetPageImage_KWP(int32_t page, KrDib* bitmap);
// Paints page `page` alone, centred, at `zoom` and (resX, resY) dpi into the
// painter's target (printing and export); the view comes back as it was.
// 1 painted; 0 without document, target or page.
// Decodes the pictures of page n's shape frames ahead of its paint (at a
// zoom above 100 % only for visible pages). 1 when all are ready (the page's
// pictures-ready bit set); 0 on the first failure (bit cleared), with the
// heap low, or for a page outside the visible range; 1 for a missing page.
int32_t PrerenderPagePictures_KWP(KrPainter* target, int32_t n);
// One frame's picture (groups and tables: each member and cell). 1 when
// ready or nothing to prepare; 0 without frame or with the heap low; else
// the result of drawing the frame.
int32_t PrerenderFramePicture_KWP(KrPainter* target, KwpFrame* frame);
int32_t PaintPageInto_KWP(KrDocView* view, int32_t page, KrPainter* painter, int32_t zoom,
                          int32_t resX, int32_t resY);

// ---- View modes, pages and settings ----

// Leaves the continuous layout for the print layout (view mode 259) with the
// caret at the top of the page shown at the screen's top left, as the
// engine info file needs it before it records the place; 1 when switched.
int32_t GoToTopAndPrintView_KWP(KrDocView* view);
// Modes 256 (first display), 257 and 260 (page view), 258 (web view), 259
// (print layout). 1, or 0 (258 without reflow, or no document).
int32_t HandsPointer_ViewMode_KWP(KrDocView* view, int32_t mode, int32_t pageReset);
// 1, or 0 when `page` is 0, beyond the page count or missing.
int32_t GoToPage_KWP(KrDocView* view, int32_t page);
void SyncPageInfo_KWP(KrDocView* view);
// 4 switched on, 0 switched off, 1 after a refresh, -1 without document or
// in the continuous layout.
int32_t SetReadingView_KWP(KrDocView* view, int32_t refresh);
void SetModifiedFlag_KWP(int32_t flag);
// record[1]: the zoom to remember.
void PivotScreen_KWP(const int32_t* record);
int32_t ResetScreenRect_KWP();
// The document's text guide lines: bit 4 of its options follows bit 0 of `flag`.
void SetTextGuideLineFlag_KWP(int32_t flag);
int32_t SetPageLayoutProperty_KWP(int32_t value);
// record: x, y, width (twips). 1; 0 for a width without pixels.
int32_t FitWidthAt_KWP(KrDocView* view, const int32_t* record);
void SyncScrollOrigin_KWP(KrDocView* view);
void RestoreScrollFromDoc_KWP(KrDocView* view);
void GrowPageTable_KWP(KrDocView* view);
// The page-view set-up's page reset: away from page 1 the page table grows
// to a changed page count, and a presentation the view lays out scrolls back
// to its top.
void ResetPageScroll_KWP(KrDocView* view);
// The document extent (twips, saturated) into the engine's two viewer words.
void PublishDocExtent_KWP();
// Sets the document's view up for the document view: its resolution, zoom
// and scroll origin, the document's view kind (1 or 3), and the document
// extent, also published to the engine's viewer words.
void NewDocumentView_KWP(KrDocView* view);
// The reading view's command (the page width and the screen width): the
// view's reading-view operation that would take them while the reading
// view is on is named and never described, so nothing changes.
void ReadingViewCommand_KWP(KrDocView* view, int32_t a, int32_t b);

// ---- Zoom, screen and page navigation ----

// Mode 1 fit width, 2 fit height, other whole page.
int32_t GetFitZoom_KWP(KrDocView* view, int32_t mode);
int32_t GetFitPageZoom_KWP(KrDocView* view);
// Gesture 0 plain, 1 pinch in progress, 2 pinch ended; origin (x, y pixels)
// replaces the computed scroll origin when given. 1 applied, 0 unchanged.
int32_t SetZoom_KWP(KrDocView* view, int32_t zoom, int32_t gesture, const int32_t* origin);
// A plain zoom (gesture 0, no origin).
int32_t SetZoom_KWP(KrDocView* view, int32_t zoom);
void AdaptToScreen_KWP(KrDocView* view);
// The zoom that fits the page, with 240 twips to spare, to a screen of
// sw x sh (the engine's screen when both are 0) at the given resolution (at
// most 400 %); 0 without a page or screen.
int32_t SlideShowFitZoom_KWP(const KwpPage* page, int32_t dpiX, int32_t dpiY, int32_t sw = 0, int32_t sh = 0);
// A running show's slide alone on the screen at that zoom (the view's
// resolution), centred: the word-processor view switches for the show and
// the view's zoom and scroll follow. False without a running show.
bool FitSlideShowStation_KWP(KrDocView* view);
void setScreenSizeChange_KWP(KrDocView* view, int32_t adapt, int32_t unused1, int32_t unused2);
// Commands 292, 293, 304 and 356: 1 (0 without document or during a slide show).
int32_t SetViewLayout_KWP(KrDocView* view, int32_t command);
// A flick of (dx, dy) pixels a step: the view scrolls by it and goes on
// scrolling, slower, at every FlickStep_KWP. 1 when the view moved.
int32_t Flick_KWP(KrDocView* view, int32_t dx, int32_t dy, KrEngineCommand* event);
// One step of the running flick: 0 none runs, 1 moved, 2 came to rest.
int32_t FlickStep_KWP(KrDocView* view);
// Direction 2 next, other previous: 1, or 0 when not possible. Animates the
// turn in steps of a fifth of the screen, one every 80 ms of the engine's
// tick counter, telling the host (call 8) after each step.
int32_t TurnPage_KWP(KrDocView* view, int32_t direction, KrEngineCommand* event);
int32_t GetDocHeightPx_KWP(KrDocView* view, int32_t zoom);
int32_t GetDocWidthPx_KWP(KrDocView* view, int32_t zoom);
int32_t GetPageHeightPx_KWP(KrDocView* view, int32_t zoom);
int32_t GetPageWidthPx_KWP(KrDocView* view, int32_t zoom);
int32_t GetPageCount_KWP();
void ClampToTopLeftMargin_KWP(KrDocView* view, int32_t* x, int32_t* y);
// The caret's handle for the host: rectangle, kind (the caret's edit status,
// 0 none) and frame kind (-1; 1 text box, 2 vertical text, 3 text box with
// a following line). 1, or 0 without document or caret, on a rotated screen
// or when the caret is not on the page shown (the kind is then 0 too).
int32_t GetCaretHandleInfo_KWP(KrDocView* view, int32_t* x, int32_t* y, int32_t* changed,
                               int32_t* height, int32_t* kind, int32_t* width, int32_t* frameKind);
