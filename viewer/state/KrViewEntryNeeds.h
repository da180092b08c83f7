// Viewer, pen-layer, image and sheet operations that the engine API's view
// entries call. Each is defined by the viewer code it belongs to (some are
// given these names in KrViewEntryMap.cpp); the two of KrViewEntryNeeds.cpp
// have weak bodies with the answer of "nothing could be done" for the tests
// that link the entries without that code.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "viewer/host/KrHostMessage.h"

struct KrDocView;
struct KrEngineCommand;
class KrDib;

// ---- Provided by the viewer (KrViewEntryMap.cpp). ----
// Zooms at once from what is on the screen; non-zero on success.
int32_t ViewerQuickZoom(KrDocView* document, int32_t zoom);
// Zooms keeping the screen point (x, y) in place ((-1, -1): the screen's
// touch centre); non-zero on success.
int32_t ViewerZoomAbout(KrDocView* document, int32_t zoom, int32_t x, int32_t y);
// Scrolls by (x, y); `point` receives the offset actually applied.
void ViewerScrollBy(int32_t point[2], KrDocView* document, int32_t x, int32_t y, int32_t mode,
                    int32_t touch);
// One scroll step in direction 11 up, 12 down, 308 left or 309 right.
void ViewerScrollDirection(int32_t point[2], KrDocView* document, uint16_t direction);
// A new screen size and a rotation step; non-zero on success (the previous
// size is kept on failure). The second form is the own-pages viewer's.
int32_t ViewerResize(KrDocView* document, int32_t width, int32_t height, int32_t step);
int32_t ViewerResizeOwnPages(KrDocView* document, int32_t width, int32_t height, int32_t step);
// Zoom onto a screen rectangle, for the own-pages viewer.
void ViewerZoomToRectOwnPages(KrDocView* document, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
// The viewer's after-change hook: nothing happens.
void ViewerEmptyHook(KrDocView* document, int32_t flag);
// A new image (the caller owns it) of page `page`'s thumbnail, or null.
KrDib* ViewerRenderThumbnail(KrDocView* document, int32_t page, int32_t* width, int32_t* height);
// Page thumbnails of command 545 (payload: page, size, request word,
// further word; mode at byte 24): non-zero on success.
int32_t ViewerSlideThumbnail(KrDocView* document, const KrEngineCommand* request);
int32_t ViewerSheetThumbnail(KrDocView* document, const KrEngineCommand* request);
// Web (258) or print (259) layout of the word-processor view.
void ViewerSetPageMode(KrDocView* document, int32_t mode, int32_t unused);

// ---- Pen layer, page records, images and the view's requests. ----
int32_t ViewerEraseAllPen(KrDocView* document);  // 0
void ViewerSetPenViewMode(KrDocView* document, int32_t mode, KrEngineCommand* record,
                          int32_t value);  // nothing
// Sends the current page's text areas (objects of kind 109) to the host as
// PostEngineCall (59, 29, 0, callback, {records, count}); answers 1.
int32_t ViewerReportTextAreas(KrDocView* document, KrEventProcessFn callback);
// The reading-text request of event 57 on page-record views
// (ViewerReadingText.cpp): flags, the limit in UTF-16 units (-1 none), and
// direction, x1, y1, x2, y2. Flag bits: 0x2 the word at (x1, y1), 0x4 the
// lines from (x1, y1) to (x2, y2), 0x10 mark what is read, 0x1000 cut at the
// last separator, 0x2000 continue from the reading cursor (one line a
// request; the other bits then do not count); 65535 or a limit of 0 resets
// the cursor. The text goes to the host as (57, 26) with a KrSpeechChunk
// (its flag: the limit cut the text); an empty one when nothing is left.
// 1 when something was done, 0 for a view without page records.
uint8_t ViewerRunViewRequest(KrDocView* document, uint16_t flags, int32_t value,
                             const int32_t five[5], KrEventProcessFn callback);
// Whether a UTF-16 unit separates words for the reading text (spaces and
// punctuation of Latin-1, the general punctuation from U+200C, arrows to
// the miscellaneous symbols below U+266C, and a few fixed units).
bool ViewerIsReadingSeparator(uint16_t unit);
int32_t ViewerExtractReadingText(KrDocView* view, int32_t flags, int32_t limit, int32_t direction, int32_t x1,
                                 int32_t y1, int32_t x2, int32_t y2, KrEventProcessFn callback);
uint8_t ViewerRunRecordRequest(KrDocView* document, KrEngineCommand* command);  // 0
// The highlighter stroke of event 71 (ViewerMarkSegments.cpp): flags, x1, y,
// x2 and three style values. A mark is added to the view's mark list unless
// the same one is there; 1 when added and the stroke goes on (flags & 0xF00
// is not 0x100), else 0. Marks other than previews ((flags & 0xF0) = 0x10,
// kept in pixels) are twips from the page's corner and reported as
// (71, 50) with left, top, right, bottom.
uint8_t ViewerRunPointRequest(KrDocView* document, const int32_t values[8],
                              KrEventProcessFn callback);
bool ViewerAddMarkSegment(KrDocView* view, int32_t flags, int32_t x1, int32_t y, int32_t x2,
                          const int32_t style[3], KrEventProcessFn callback);
// Frees the view's mark list.
void ViewerFreeMarks(KrDocView* view);
int32_t ViewerLassoPath(KrDocView* document, KrEngineCommand* command);         // 0
int32_t ViewerHyperlinkHitTest(KrDocView* document, int32_t x, int32_t y, int32_t a, int32_t b,
                               int32_t c, int32_t d);  // 0
int32_t ViewerFindWordStep(KrDocView* document, uint8_t type, uint8_t value, int32_t a,
                           int32_t b);  // 0
// The two fit operations of the view-mode request (the second also for the
// own-pages viewer); they leave the view flag word at the mode they chose.
void ViewerFitViewMode(KrDocView* document);
void ViewerFitViewModeAlt(KrDocView* document, int32_t ownPages);
// Saves the screen image as JPEG (size into width and height), or a
// rectangle of it in `kind`: the save's result, 0 on failure.
int32_t ViewerSaveScreenImage(KrDocView* document, const char* path, int32_t* width,
                              int32_t* height);
int32_t ViewerSaveScreenImageRect(KrDocView* document, const char* path, int32_t kind, int32_t left,
                                  int32_t top, int32_t right, int32_t bottom);
// Writes `image` to `path` as PNG (kind 1) or JPEG (kind 2): 1 on success.
int32_t ViewerSaveImageFile(KrDib* image, const char* path, int32_t kind);
// Slide pen layer while it draws: the page size and origin in pixels; 0
// otherwise (the point unchanged).
int32_t ViewerGetPenPageSize(KrDocView* document, KrPoint* size);
int32_t ViewerGetPenPageOffset(KrDocView* document, KrPoint* offset);
// The pixel extents of the sheet's two panes (first: columns, second: rows).
int32_t SheetGetPaneOffset(int32_t pane);
// The thumbnail loop's overview: the previous and the current page stacked
// on the screen image (the view keeps the image), or null.
KrDib* ViewerDrawOverview(KrDocView* document, int32_t* width, int32_t* height);
int32_t ViewerPrepareCurrentPage(KrDocView* document);                    // 0
int32_t ViewerRunCommand(KrDocView* document, KrEngineCommand* command);  // 0
// Loads page `page`'s stored record into the document's page table, parses
// it: non-zero on success.
int32_t ViewerLoadPageRecord(KrDocView* document, int32_t page);
int32_t ViewerParsePageRecord(KrDocView* document, int32_t page);
// Reads a stored page record (its first two words: offset and length of its
// data) into the document's record view: the view's first item, or null.
void* ViewerReadStoredPage(KrDocView* document, const int32_t* stored);
int32_t ViewerPageImage(KrDocView* document, const KrEngineCommand* request);     // 0
int32_t ViewerPdfThumbnail(KrDocView* document, const KrEngineCommand* request);  // 0
// Switches the margin-less view; -1 or -2 when nothing changed.
int32_t ViewerSetNoMarginView(KrDocView* document, int32_t flag);
// The word-processor view's setting `n`, layout kind and layout flags (0
// without a view).
int32_t ViewerKwpViewSetting(KrDocView* document, int32_t n);
int32_t ViewerKwpLayoutKind(KrDocView* document);
int32_t ViewerKwpLayoutFlags(KrDocView* document);

// The word processor's list of search matches (event 594), reached through
// the context's holder (null: the context has none). The search answers the
// index of the first match or a negative value and creates the list when it
// is missing; select answers non-zero when entry n was selected in the
// document; text copies at most `capacity` bytes (zero-terminated) and the
// entry's value: non-zero when entry n exists.
void* ViewerMatchListHolder();
int32_t ViewerMatchListSearch(void* holder, KrEngineCommand* command);
int32_t ViewerMatchListSelect(void* holder, KrDocView* document, int32_t n);
int32_t ViewerMatchListText(void* holder, int32_t n, char* buffer, int32_t capacity,
                            int32_t* value);
void ViewerMatchListClear(void* holder);
int32_t ViewerMatchListCount(void* holder);

// The document's page table: page `page`'s stored record (null when the
// table is missing, the page lies beyond it or the entry is unset) and its
// parsed page (null when not parsed yet).
void* ViewerStoredPage(KrDocView* document, int32_t page);
void* ViewerParsedPage(KrDocView* document, int32_t page);
