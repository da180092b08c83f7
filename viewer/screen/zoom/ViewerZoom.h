// Zoom rules of the viewer's own page views: the fit zooms (whole page,
// width, height), the zoom range and step, the clamping of a requested zoom,
// the zoom kept across page changes, zooming onto a dragged rectangle and the
// zoom-state flags of the configuration query. Word-processor, presentation
// and sheet views hand over to their own rules.
//
// Zoom values are hundredths of a percent (10000 = 100 %).
#pragma once

#include <cstdint>

struct KrDocView;

// Fit modes of ViewerGetFitZoom and ViewerZoomToFit.
constexpr int32_t kViewerFitPage = 0;
constexpr int32_t kViewerFitWidth = 1;
constexpr int32_t kViewerFitHeight = 2;

// Largest zooms: of the alternate display mode and of the normal one.
constexpr int32_t kViewerMaxZoomAlt = 20000;
constexpr int32_t kViewerMaxZoom = 40000;
// Sheet-painted views never go below this zoom.
constexpr int32_t kViewerMinSheetZoom = 3000;

// Flags of ViewerGetZoomState.
constexpr int32_t kZoomStateBelowMax = 1;  // at the minimum, below the maximum
constexpr int32_t kZoomStateInside = 2;    // strictly between minimum and maximum
constexpr int32_t kZoomStateAtMax = 4;     // above the minimum, at the maximum
constexpr int32_t kZoomStateNearMin = 16;  // within one step above the minimum
constexpr int32_t kZoomStateNearMax = 32;  // within one step below the maximum
constexpr int32_t kZoomStateFitWidth = 256;
constexpr int32_t kZoomStateFitHeight = 512;
constexpr int32_t kZoomStateFitPage = 1024;

// The zoom that fits the current page (mode: kViewerFit*); never 0 for a
// page view with a size (page sizes are raised to 1 pixel).
int32_t ViewerGetFitZoom(KrDocView* view, int32_t mode);
// The allowed zoom range; both 0 while the view has no document.
void ViewerGetZoomRange(KrDocView* view, int32_t* minimum, int32_t* maximum);
// After a page layout change: the zoom and the step, and the engine's range.
void ViewerResetZoom(KrDocView* view);
// The zoom-state flag word (kZoomState*).
int32_t ViewerGetZoomState(KrDocView* view);
// Sets the zoom within the rules: 1, or -1 when the view has no document.
int32_t ViewerSetZoom(KrDocView* view, int32_t zoom);
// ViewerSetZoom with the fit zoom of `mode`; -1 without a document.
int32_t ViewerZoomToFit(KrDocView* view, int32_t mode);
// The zoom to use when another page becomes current.
int32_t ViewerZoomForPage(KrDocView* view, int32_t requested, int32_t pageChange,
                          int32_t useRequest);
// Zooms onto a rectangle dragged on the screen (screen pixels, any corner order).
void ViewerZoomToRect(KrDocView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
