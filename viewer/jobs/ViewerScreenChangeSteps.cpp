// The viewer's steps after the host changed the screen of a document
// without a class (a viewer file, a picture): the zoom for the new screen,
// then the page laid out again for it.
#include "common/context/KrEngineContext.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/zoom/ViewerZoom.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"

// The engine's zoom range follows the new screen; a document that was at
// fit width stays there, any other zoom is kept inside the range.
void ViewerRecomputeZoom(KrDocView* document, bool keepFitWidth) {
  if (document == nullptr) return;
  int32_t lo = 0, hi = 0;
  ViewerGetZoomRange(document, &lo, &hi);
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr && lo > 0 && hi >= lo) {
    ctx->m_nZoomMin = lo;
    ctx->m_nZoomMax = hi;
  }
  if (keepFitWidth) {
    document->m_nZoom = ViewerGetFitZoom(document, 0);
  } else if (lo > 0 && hi >= lo) {
    document->m_nZoom = document->m_nZoom < lo ? lo : document->m_nZoom > hi ? hi : document->m_nZoom;
  }
}

// The page extent for the new zoom; the reflow view breaks its lines again
// for the new screen width.
void ViewerRelayout(KrDocView* document) {
  if (document == nullptr) return;
  ViewerUpdatePageExtent(document);
  if (document->m_wFlags & kDocViewAltMode) ViewerRelayoutTextObjects(document);
}
