// The current view kept in step with the document: the render buffer the
// screen images live in, the page table, the display mode chosen at open and
// the host's display-mode toggle, page moves, the total page count, the find
// state, zooming about a point, the screen background and the state dropped
// at close.
#pragma once

#include <cstdint>

#include "viewer/screen/cache/CacheNeeds.h"

struct KrDocView;
struct KrEngineContext;
class KrDib;
class KrObjectList;

constexpr int32_t kViewerUnknownCount = 0x7FFFFFFF;  // page count not known yet; last page

// The screen image at the rotated screen size (re-created at 16 bits per
// pixel when its size differs), or null.
KrDib* ViewerGetScreenImage(KrDocView* view);
// (Re)allocates the render buffer from the engine heap for a w x h request
// and attaches the screen (and page) images to it. 0 when the buffer cannot
// be allocated (the images then have no pixels).
int32_t ViewerAllocRenderBuffer(KrDocView* view, int32_t recreate, int32_t w, int32_t h);
// Frees the render buffer and detaches the images from it.
void ViewerFreeRenderBuffer(KrDocView* view);
// ViewerResizePageCache: CacheNeeds.h.
void ViewerFreeClipRegions(KrDocView* view);
void ViewerCloseDocumentState(KrDocView* view);
void ViewerResetOrigins(KrDocView* view);
int32_t ViewerInitDisplayMode(KrDocView* view);
void ViewerResetPageState(KrDocView* view, int32_t all);
int32_t ViewerClearFind(KrDocView* view);
int32_t ViewerToggleDisplayMode(KrDocView* view);
int32_t ViewerGetTotalPages(KrDocView* view, int32_t loaded);
// Page p (kViewerUnknownCount = last): 1 on success, 0 otherwise.
int32_t ViewerGotoPage(KrDocView* view, int32_t page, int32_t contentOrigin, int32_t renderFlags);
void ViewerScrollToNamedAnchor(KrDocView* view);
void ViewerZoomAtPoint(KrDocView* view, int32_t newZoom, int32_t oldZoom);
void ViewerScrollToFoundText(KrDocView* view);
void ViewerScrollToFoundLine(KrDocView* view);
void ViewerSortSheetObjects(KrObjectList* list);
void ViewerReleasePageImage(KrDocView* view);
int32_t ViewerGetRotationFreeFlag(KrDocView* view);
// Focus text-to-speech mode: the current item's marker, and the band drawn
// into `image` (the screen image when null). The band answers 1 when there is
// nothing to draw, 0 outside the focus mode.
void ViewerDrawFocusMarker(KrDocView* view, KrDib* image);
int32_t ViewerDrawFocusBand(KrDocView* view, KrDib* image);
// The background colour of the screen image (0x00BBGGRR).
uint32_t ViewerBackgroundColour(KrEngineContext* ctx, KrDocView* view);
void ViewerFillBackground(KrEngineContext* ctx, KrDocView* view, KrDib* image);
