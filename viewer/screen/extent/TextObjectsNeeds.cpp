// The weak bodies of TextObjectsNeeds.h for tests that link without the area
// that defines the operation: each answers as nothing was done (or with the
// plain reading of the view record). The settings are the context's own.
#include "viewer/screen/extent/TextObjectsNeeds.h"

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "viewer/state/KrDocView.h"

// A strong definition linked from elsewhere replaces the weak body of the same name, without a
// duplicate-symbol error. Among the weak bodies only the page extent does arithmetic, through
// Scaled; the rest return constants, write zeros or do nothing.
#define KR_TEXT_WEAK __attribute__((weak))

// Not weak, so a second definition in the same link is an error.
ViewerTextZoomSettings* ViewerGetTextZoomSettings() { return &ViewerGetProperties()->textZoom; }

namespace {
int32_t Scaled(int32_t v, int32_t zoom) {
  // Zoom 10000 is 100%: 801 at 5000 gives 400, the fraction dropped. The 64-bit product cannot
  // overflow before the division.
  const int64_t r = static_cast<int64_t>(v) * zoom / 10000;
  return r > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
}
}  // namespace

KR_TEXT_WEAK int32_t GetFitZoom_KWP(KrDocView*, int32_t) { return 10000; }
KR_TEXT_WEAK int32_t GetFitPageZoom_KWP(KrDocView*) { return 10000; }
KR_TEXT_WEAK int32_t SetZoom_KWP(KrDocView*, int32_t) { return 0; }

KR_TEXT_WEAK KrPoint ViewerGetPageExtent(KrDocView* view, int32_t zoom, int32_t) {
  if (view == nullptr) return KrPoint(0, 0);
  // The stored size is the one at zoom 10000; the page number is ignored.
  return KrPoint(Scaled(view->m_nPageW100, zoom), Scaled(view->m_nPageH100, zoom));
}
KR_TEXT_WEAK void ViewerScrollBy(KrDocView*, int32_t, int32_t) {}
KR_TEXT_WEAK void ViewerApplyContentOrigin(KrDocView*) {}
KR_TEXT_WEAK void ViewerCloseDocumentState(KrDocView*) {}
KR_TEXT_WEAK void ViewerResizePageCache(KrDocView*, int32_t) {}
KR_TEXT_WEAK void ViewerFreeClipRegions(KrDocView*) {}
KR_TEXT_WEAK void ViewerFreeRenderBuffer(KrDocView*) {}
KR_TEXT_WEAK void ViewerReleasePageImage(KrDocView*) {}
// Page number and coordinates stay as the caller passed them.
KR_TEXT_WEAK void* ViewerScreenToPage(KrDocView*, int32_t*, int32_t*, int32_t*, int32_t) {
  return nullptr;
}
KR_TEXT_WEAK void ViewerScrollToFoundText(KrDocView*) {}
KR_TEXT_WEAK void ViewerResetPageState(KrDocView*, int32_t) {}
KR_TEXT_WEAK void ViewerFreeObjectLists(KrDocView*) {}
KR_TEXT_WEAK int32_t ViewerContinuousFitZoom(KrDocView*) { return 0; }


KR_TEXT_WEAK void ViewerSheetSetZoom(KrDocView*, int32_t) {}
KR_TEXT_WEAK void ViewerSheetPrepareFit(KrDocView*) {}
// Writes zeros so the caller never reads an unset origin; either pointer may be null.
KR_TEXT_WEAK void ViewerSheetGetOrigin(KrDocView*, int32_t* x, int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
}
KR_TEXT_WEAK void ViewerSheetSetOrigin(KrDocView*, int32_t, int32_t) {}
