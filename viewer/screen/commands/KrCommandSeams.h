// Operations of neighbouring code that the command dispatcher, the job
// processor and the gesture steps call: the edit and sheet command
// processors, the engine API's view, state and editing operations, and the
// document viewer's services. Each is defined by the code it belongs to;
// the weak bodies in KrCommandSeams.cpp stand for the few operations that
// are named and never described (they do nothing) and for the view test
// that the command tests replace.
// The engine API's view entries (zoom, scroll, screen size, view modes,
// thumbnails...) are KrViewEntries.cpp and KrThumbnailEntries.cpp; rotation
// and the editing state operations are KrEditEntries.cpp, and page move has
// a working weak body in KrViewOperations.cpp.
#pragma once

#include <cstdint>

#include "viewer/host/KrHostMessage.h"

struct KrEngineCommand;
struct KrDocView;

// Edit stage processors: 1 when the command was handled, 0 when not.
int32_t ProcessEngineEvent(KrEngineCommand* command);
int32_t ProcessSheetCommand(KrEngineCommand* command);

// ---- Engine API: view operations (KrViewEntries.cpp; rotation and page move
// in KrViewOperations.cpp).
// Zoom mode 1 quick zoom to `value`, mode 2 zoom to `zoom` about (x, y):
// non-zero when the zoom changed.
int32_t KrSetZoom(int32_t mode, int32_t value, int32_t zoom, int32_t x, int32_t y);
// Scrolls by kind (1 direction step, 2 by offset, 3 to a point); the applied
// offset into *out. 1, or 0 when the engine is not ready.
int32_t KrScrollView(int32_t kind, int32_t direction, int32_t flag, int32_t x, int32_t y,
                     int32_t out[2]);
// Takes a new screen size (rotation step `step`); 1 when it changed.
int32_t KrChangeScreenSize(int32_t width, int32_t height, int32_t step, int32_t eventType);
// Rotation: to an absolute angle, or by 90 or 270 degrees; the new angle or -1.
int32_t KrRotateTo(int32_t angle);
int32_t KrRotateBy90();
int32_t KrRotateBy270();
// Moves a word-processor or slide document to `page`: 1 when it moved.
int32_t KrMoveToPage(int32_t page, int32_t mode);

// ---- Engine API: further view operations (KrViewEntries.cpp,
// KrThumbnailEntries.cpp and the files their names lead to).
void KrStopFlaggedJob();
int32_t KrZoomToRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t KrFitViewMode();
int32_t KrFitViewModeAlt();
int32_t KrSetViewFreeze(int32_t eventType);
int32_t KrFindWordStep(int32_t type, int32_t half, int32_t a, int32_t b);
int32_t KrHyperlinkHitTest(int32_t x, int32_t y);
int32_t KrSetHyperlinkMode(int32_t typeLow, int32_t flag);
int32_t KrMakeThumbnails(KrEventProcessFn callback);
int32_t KrRunViewRequest(int32_t flags, const int32_t values[6], KrEventProcessFn callback);
int32_t KrReportTextAreas(KrEventProcessFn callback);
int32_t KrRunPointRequest(const int32_t values[8], KrEventProcessFn callback);
int32_t KrRunRecordRequest(KrEngineCommand* command);
int32_t KrRunLassoPath(KrEngineCommand* command);
int32_t KrRunMatchList(KrEngineCommand* command, void* block1040);
int32_t KrMakePageThumbnail(KrEngineCommand* command);
// Prepares one page for the page thread; its 8-bit answer is kept in the
// document (KrThumbnailEntries.cpp).
int32_t KrPreparePage(int32_t page, KrEventProcessFn callback);
int32_t KrFlickView(int32_t x, int32_t y, KrEngineCommand* command);
// One flick step of the word-processor view for the gesture continuation:
// 0 no flick runs, 1 the view moved, 2 the flick came to rest.
int32_t ViewerFlickStep(KrDocView* document, KrEngineCommand* record);
int32_t KrSetPenViewMode(int32_t changed, int32_t eventType, KrEngineCommand* record);
int32_t KrStepAnimation(int32_t elapsedMs);
int32_t KrSpeechTextJob(int32_t value, KrEventProcessFn callback);
int32_t KrRunSlideObjectStep(KrEngineCommand* command);
// Print, save and export jobs (KrOutputJobs.cpp) and the text search.
int32_t KrSaveJob(KrEngineCommand* command);
// The save record names a ".pdf" target (any letter case; SheetPrint.cpp).
bool KrIsPdfTarget(const KrEngineCommand* command);
int32_t KrExportPdfJob(KrEngineCommand* command);
int32_t KrPrintJob(KrEngineCommand* command);
int32_t KrFindText(KrEngineCommand* command);

// ---- Engine state operations (requests, timer options, sub-view).
void KrResetRequests();
void KrSetPageMapGeometry(const int16_t values[5], uint8_t last);
void KrRequestPage();
// Fills the context's save request for `path` (the open document's path
// when empty) with the document type its extension names: 1, or 0 without
// a path while no document is open.
int32_t KrRequestSave(const char* path, int32_t format, int32_t option);
void KrMarkDocumentPending();
void KrClearRunState();
int32_t KrCanEditDocument();
int32_t KrIsSelectionActive();
// The general scroll's target: scrolls the viewer's page (a grid page its
// sheet window) by (a, b) and gives the offset applied; 0 when nothing moved.
int32_t KrGetScrollTarget(int32_t a, int32_t b, int32_t out[2]);
// 1 while the viewer shows one of its own pages (not PDF, no class).
int32_t KrDocumentShowsPages();
void KrReportHitTest(int32_t a, int32_t b, int32_t half, KrEventProcessFn callback);
int32_t KrFitToWidth(KrEngineCommand* command);
int32_t KrSubViewOperation(int32_t type, KrEngineCommand* command);
int32_t KrSheetSaveStep(KrEngineCommand* command, int32_t result[4]);
int32_t KrSheetFileOperation(KrEngineCommand* command);
void KrRequestPrintOutput(int32_t a, int32_t b, int32_t flag);
void KrFreePreviewText();
int32_t KrGetPdfAnnotationCount(KrEngineCommand* command);
// Shape and frame operations of the edit stage: 1 (or positive) on success.
int32_t KrShapeOperation(int32_t code, KrEngineCommand* command);
int32_t KrFrameOperation(int32_t code, KrEngineCommand* command);
int32_t KrRunCommand65(KrEngineCommand* command);

// ---- Document viewer and painter services.
// The area of a job for the viewer's own queue: the visible part of the page
// (left, top, right, bottom, pixels at the zoom), a record the document holds.
void* ViewerGetJobArea(KrDocView* document);
// Hands the command (a view job) to the viewer's own job queue with its
// area: non-zero when a job must run (the caller starts it), 0 when there is
// nothing to do (the caller answers the host).
int32_t ViewerSubmitJob(KrDocView* document, KrEngineCommand* command, void* area);
// Switches the viewer's job-queue mode (0 or 1) and keeps it: 0; -1 when
// already in that mode, -2 for a document with a class, -3 and -4 when the
// viewer refuses (the mode is then unchanged).
int32_t ViewerSetJobQueueMode(KrDocView* document, int32_t mode);
bool ViewerIsContinuous(KrDocView* document);
bool ViewerUsesPageImage(KrDocView* document);
bool ViewerCanTurnPages(KrDocView* document);
bool ViewerHasPendingLayout(KrDocView* document);
void ViewerUpdatePageExtent(KrDocView* document);
int32_t ViewerGetFitZoom(KrDocView* document, int32_t which);
// Releases the document's cached page image object.
void ViewerReleasePageImage(KrDocView* document);
// Renders page `page` into a new page image (null when it cannot).
void* ViewerRenderPage(KrDocView* document, int32_t page, const KrEngineCommand* command);
// Re-lays out the page (the page reflow).
void KrReflowPage(KrDocView* document, int32_t a, int32_t b);
// Marks every frame of the document not drawn; resets the frame list.
void ViewerClearFrames(KrDocView* document);
void ViewerResetFrameList(KrDocView* document);
// Repaints the current page; draws the existing page image scaled or moved.
void ViewerRepaint(KrDocView* document);
void ViewerDrawPageImageAt(KrDocView* document, int32_t zoom, int32_t dx, int32_t dy);
// Viewer-mode-1 entries (viewer/views/ViewerJobQueueEntries.cpp): each applies
// its command to the view and leaves the queue the work for the next job.
void ViewerMovePage(KrDocView* document, int32_t page);
void ViewerZoomEntry(KrDocView* document, KrEngineCommand* command);
void ViewerScrollEntry(KrDocView* document, KrEngineCommand* command);
void ViewerRotateEntry(KrDocView* document, KrEngineCommand* command);
void ViewerRedrawEntry(KrDocView* document, KrEngineCommand* command);
void ViewerTakeScreenChange(KrDocView* document, KrEngineCommand* command, int32_t changed);
void ViewerResetView(KrDocView* document);
void ViewerPrepareModeChange(KrDocView* document, int32_t mode);
void ViewerRecomputeZoom(KrDocView* document, bool keepFitWidth);
void ViewerRelayout(KrDocView* document);
void ViewerSetEngineSetting(KrDocView* document, int32_t setting);
void ViewerUpdateAfterEdit(KrDocView* document, int32_t changed, int32_t layout);
// As ViewerUpdateAfterEdit (document, 1, 0) after a command that changed
// nothing shown: the screen is painted again only when something changed
// since the refresh before.
void ViewerUpdateAfterQuery(KrDocView* document);
void ViewerForgetOldPage(KrDocView* document);
void ViewerResetPageState(KrDocView* document, int32_t flag);
void ViewerReleaseDrawingBuffers();
// Pen layer.
int32_t ViewerPenMode(KrDocView* document, int32_t mode, int32_t flag);
void ViewerPenClearAll(KrDocView* document);
int32_t ViewerPenOperation(KrDocView* document, int32_t code, KrEngineCommand* command);
void ViewerPenPoints(KrDocView* document, KrEngineCommand* command);
// Moves the view by `offset` pixels towards the animated scroll's target and
// paints the band that came into view: non-zero when something was painted.
int32_t ViewerPaintScrollBand(KrDocView* document, int32_t offset, int32_t band[4]);

// The screen size at which the document was laid out: true when known.
bool ViewerGetLayoutScreenSize(KrDocView* document, int32_t out[2]);
