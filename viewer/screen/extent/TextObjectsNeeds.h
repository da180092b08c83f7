// What the text-object painter, the zoom rules and the view services need of
// other viewer areas and of the engine's viewer settings. Each has a weak
// stand-in body in TextObjectsNeeds.cpp; the area that provides it replaces
// it with its strong definition.
#pragma once

#include <cstdint>

#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerProperties.h"

struct KrDocView;
class KrRecordView;
class KrRunList;

// Viewer settings of the engine context read here that ViewerProperties
// (nPageMargin, the page edges, the display mode, the keep-zoom flag) does
// not hold yet, with their defaults.
struct ViewerTextZoomSettings {
  int32_t nZoomPhase = 0;        // nZoomPhase: zoom levels, 0 none
  int8_t bVariableScale = 0;     // bVariableScale
  int32_t nPendingOpenZoom = 0;  // the open request's zoom while opening
  uint8_t bOpening = 0;          // the view is still opening
  uint8_t bMakeThumbnailImage = 0;
  int32_t nCacheWindow = 10;  // pages of the page cache window
  uint32_t nTextColour = 0;   // the engine's text colour (0xBBGGRR)
  uint8_t bMarkAllHits = 0;   // all search hits are marked
  uint32_t nCurrentHitColour = 0x969600;
  uint8_t nTextMarkMode = 0;            // the text-mark mode byte
  int32_t nFirstMark[3] = {-1, 0, -1};  // object, reserved, character
  // Current-hit boxes of the document (pixels), set by the painter.
  int32_t nHitStart[4] = {0, 0, 0, 0};
  int32_t nHitEnd[4] = {0, 0, 0, 0};
  uint8_t bHitStartSet = 0;
};
// The current context's settings (a process default without one); never null.
ViewerTextZoomSettings* ViewerGetTextZoomSettings();

// The record document whose font table the view's text objects use
// (borrowed); null when none.
const KrRecordView* ViewerGetRecordDocument(KrDocView* view);

// ---- Record documents' text marking.
// Marks the text of `object` at (x, y) (page units) in the record document:
// 1 when something was marked.
int32_t ViewerRecordMarkAtPoint(KrDocView* view, void* pageRecord, KrRunList* object, int32_t x,
                                int32_t y);
// Marks the record document's text with `mode`: 1 on success.
int32_t ViewerRecordMarkText(KrDocView* view, int32_t mode);

// ---- Word-processor view rules.
int32_t GetFitZoom_KWP(KrDocView* view, int32_t mode);
int32_t GetFitPageZoom_KWP(KrDocView* view);
int32_t SetZoom_KWP(KrDocView* view, int32_t zoom);
// The word-processor document's small-zoom flag.
int32_t ViewerKwpSmallZoom(KrDocView* view);

// ---- Page extents, scrolling and the view lifecycle: ViewerExtent.h and
// ViewerLifecycle.h (weak stand-ins here until their bodies exist), and:
void ViewerRelayoutTextObjects(KrDocView* view);
void ViewerFreeObjectLists(KrDocView* view);
// Whether the view shows the continuous layout, and that layout's fit zoom
// for the rotated screen (0: none).
bool ViewerIsContinuous(KrDocView* view);
int32_t ViewerContinuousFitZoom(KrDocView* view);

// ---- The screen's size for the view (ViewerScreen.cpp, no stand-in).
int32_t ViewerGetScreenWidth(KrDocView* view);
int32_t ViewerGetScreenHeight(KrDocView* view);

// ---- Page rendering into the page cache (1 rendered, 0 failure).
int32_t ViewerRenderCachePage(KrDocView* view, int32_t index, int32_t full);
// A page-table entry's state: 1 and its fields when the entry exists.
bool ViewerPageCacheEntryState(KrDocView* view, int32_t index, bool* hasImage, int32_t* second,
                               int32_t* renderPass);

// ---- Presentation slides.
int32_t ViewerSlideCount(KrDocView* view);
int32_t ViewerCurrentSlide(KrDocView* view);  // 0-based
bool ViewerSlidesOnDemand(KrDocView* view, int32_t* firstLoaded, int32_t* lastLoaded);
bool ViewerSlideLoaded(KrDocView* view, int32_t index);
bool ViewerSlideHidden(KrDocView* view, int32_t index);
// Whether the pictures of a loaded slide are decoded for its paint.
bool ViewerSlidePicturesReady(KrDocView* view, int32_t index);
uint32_t ViewerHeapUsage();

// ---- Sheets.
void ViewerSheetSetZoom(KrDocView* view, int32_t zoom);
void ViewerSheetPrepareFit(KrDocView* view);
void ViewerSheetGetOrigin(KrDocView* view, int32_t* x, int32_t* y);
void ViewerSheetSetOrigin(KrDocView* view, int32_t x, int32_t y);
