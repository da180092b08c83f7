// Stand-ins for operations other viewer areas provide; each is weak so that
// the providing area's definition replaces it at link time.
#include "viewer/screen/cache/TilesNeeds.h"

#include "common/context/KrEngineContext.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/cache/ViewerPageFrame.h"

#define KR_TILES_WEAK __attribute__((weak))

KR_TILES_WEAK uint32_t ViewerGetTileBackground() { return 0xFFFFFF; }

KR_TILES_WEAK void ViewerGetPageFrameStyle(ViewerPageFrameStyle* out) {
  // Overwrites the whole struct, so nothing the caller had put in it survives.
  if (out != nullptr) *out = ViewerPageFrameStyle();
}

KR_TILES_WEAK int32_t ViewerGetDisplayModeWord() { return 0; }

// Borrowed from the current document view. Without a context or a view the answer is null, and
// ViewerDibRotate then copies through heap memory.
KR_TILES_WEAK KrDib* KrGetRotationScratch() {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* view = ctx != nullptr ? ctx->m_pDocument : nullptr;
  return view != nullptr ? view->m_dibScreen.pDib : nullptr;
}

KR_TILES_WEAK bool ViewerTilePixelToCell(KrDocView*, const void*, int32_t, const KrPoint&,
                                         const KrPoint&, const KrPoint&, KrPoint*, KrPoint*,
                                         KrPoint*) {
  return false;
}

KR_TILES_WEAK void ViewerDrawTextObject(KrDocView*, const KrDrawRecord*, const KrPoint&, int32_t) {}

// With this answer the find-hit and mark painters take their single-page branch and do not ask
// ViewerContinuousPage.
KR_TILES_WEAK bool ViewerIsContinuous(KrDocView*) { return false; }

KR_TILES_WEAK bool ViewerContinuousPage(KrDocView*, int32_t, KrRect*, void**) { return false; }

// A scroll origin of (30, 50) places the page at (-30, -50); a negative scroll moves the page
// inward and leaves a margin.
KR_TILES_WEAK KrPoint ViewerPlaceCurrentPage(KrDocView* view) {
  return view != nullptr ? KrPoint(-view->m_nScrollX, -view->m_nScrollY) : KrPoint(0, 0);
}

KR_TILES_WEAK int32_t ViewerMarkCount(KrDocView*, int32_t) { return 0; }

KR_TILES_WEAK bool ViewerMarkAt(KrDocView*, int32_t, int32_t, KrRect*) { return false; }
