// The neighbours the word-processor painter calls: the heap test, and weak
// bodies of the zoom range and the page image for tests that link the
// painter without the code that defines them.
#include "viewer/kwp/PaintKwpNeeds.h"

#include "common/context/KrHeap.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"

__attribute__((weak)) bool KrIsHeapLow() { return KrHeapIsLowForScreen(0); }

// The word-processor rule of the zoom range: from the whole-page fit up to
// 400 %.
__attribute__((weak)) void ViewerGetZoomRange(KrDocView* view, int32_t* minimum, int32_t* maximum) {
  int32_t lo = 0;
  int32_t hi = 0;
  if (view != nullptr && (view->m_nViewKind == 1 || view->m_nViewKind == 3)) {
    lo = GetFitPageZoom_KWP(view);
    hi = 40000;
  }
  if (minimum != nullptr) *minimum = lo;
  if (maximum != nullptr) *maximum = hi;
}


__attribute__((weak)) int32_t ViewerRenderPageImage(KrDocView*, KrDib*, int32_t, int32_t, float) {
  return 0;
}
