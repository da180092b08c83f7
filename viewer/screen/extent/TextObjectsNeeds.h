// What the text-object painter, the zoom rules and the view services need of
// other viewer areas and of the engine's viewer settings. Each is defined by
// the area it belongs to; TextObjectsNeeds.cpp holds weak bodies (an answer
// as if nothing was done, or the plain reading of the view record) for the
// tests that link these callers without that area.
#pragma once

#include <cstdint>

#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerProperties.h"

struct KrDocView;
class KrRecordView;
class KrRunList;

// The current context's settings (ViewerProperties::textZoom); never null.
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
// ViewerLifecycle.h (with weak bodies here for those tests), and:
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
