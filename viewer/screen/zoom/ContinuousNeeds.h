// Operations of the event core (the engine API) that the continuous layout,
// tile rendering and continuous events call. Each has a weak stand-in body
// in ContinuousNeeds.cpp with the answer of an engine that has nothing to
// do; the area that provides the operation replaces it with its strong
// definition. (The viewer operations used come from their own headers:
// ViewerExtent.h, ViewerLifecycle.h, ViewerZoom.h, ViewerViewGeometry.h,
// ViewerViewServices.h, ViewerPageFrame.h, ViewerPaint.h.)
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

struct KrDocView;
struct KrEngineCommand;

// Stops the background worker threads before the layout changes.
void KrStopViewWorkers();
// Hands the event back to the worker to be continued: true when it was
// queued (the workers could be stopped and the queue had room).
bool KrForwardToWorker(const KrEngineCommand* event);
// Whether the view's current page still has to be loaded for this event.
bool KrPageNeedsLoad(KrDocView* view, const KrEngineCommand* event);
// Loads the page's record into *record; false on failure.
bool KrLoadPage(KrDocView* view, int32_t page, void** record, const KrEngineCommand* event);
bool KrIsDocumentLoading();
void PostPageChanged(const KrEngineCommand* event, int32_t page, int32_t pageCount);
void PostViewResult(const KrEngineCommand* event, int32_t zoom, int32_t dx, int32_t dy);
// The completion of a rendering pass (the event's first three words, two zeros).
void PostRenderDone(const KrEngineCommand* event);
// Progress after one page of the screen rendered.
void PostRenderProgress(const KrEngineCommand* event, int32_t page);
// The zoom gesture's end.
void KrZoomEnded(const KrEngineCommand* event);
// The engine's abort-request flag (the engine loop abandons its current event).
bool KrGetAbortRequest();
void KrSetAbortRequest(bool on);
// The engine's line step of a scroll (pixels).
int32_t KrGetLineStep();
// The host's page-mode byte (0 or 1; stored from every GUI-event record).
int32_t KrGetHostPageModeByte();
// The single-page view's scroll handler: the delta it applies.
KrPoint KrScrollSinglePage(KrDocView* view, const KrEngineCommand* event, const KrPoint& delta);
// The engine's absolute-step switch (zoom steps of a fixed size).
bool KrGetAbsoluteZoomStep();
// Applies a screen change (continuous mode: the layout's rotateScreen);
// non-zero on success.
int32_t KrChangeScreen(int32_t width, int32_t height, int32_t rotationStep, int32_t subType);
// Reports the outcome of a screen change to the host.
void PostScreenChangeResult(const KrEngineCommand* event, int32_t result);
// The engine's resize-only switch (the pivot only resizes) and the
// fit-to-screen mode (the pivot does nothing).
bool KrGetResizeOnlySwitch();
bool KrIsFitToScreenMode();
// Queues the pivot's redraw record and starts the engine thread when none
// runs; false when it could not be queued.
bool KrPostRedrawEvent(const uint8_t* record, int32_t length);
// View-mode command bodies of the engine API: sub-type 15's handler, and the
// change routine of sub-types 16-20 and 29 (non-zero when the content changed).
void KrRunViewModeHandler(const KrEngineCommand* event);
int32_t KrRunViewModeChange(const KrEngineCommand* event);
void PostViewModeResult(const KrEngineCommand* event);
// The page-rotation routines of sub-types 30 (to the event's value), 31 and 32.
void KrRotatePages(int32_t subType, int32_t value);
