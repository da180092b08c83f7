// The event core's names for operations of the page rendering, the view
// painting and the screen composition (declared in KrCommandSeams.h and
// KrScreenImages.h with weak stand-ins), answered by the viewer's routines.
#include "image/KrDib.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/commands/KrScreenImages.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/jobs/ViewerBinding.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/sheet/ViewerScreenCompose.h"

namespace {

void* PixelsOf(KrDib* image, int32_t* width, int32_t* height) {
  if (image == nullptr || image->bits() == nullptr) {
    if (width) *width = 0;
    if (height) *height = 0;
    return nullptr;
  }
  return image->bits();
}

}  // namespace

void* ViewerRenderPage(KrDocView* document, int32_t page, const KrEngineCommand*) {
  int32_t number = page;
  return ViewerRenderPage(document, &number, 0, 0);
}

void ViewerRepaint(KrDocView* document) { ViewerFitAndPaint(document); }

void* ViewerDrawScreenImage(KrDocView* view, int32_t, int32_t* width, int32_t* height, int32_t) {
  // A show on a second display: the host's screen is that display's image.
  if (KrDib* dual = ViewerDualViewScreen(width, height)) return dual->bits();
  return PixelsOf(ViewerGetScreenBitmap(view, width, height, nullptr), width, height);
}

void* ViewerDrawDocumentImage(KrDocView* view, int32_t* width, int32_t* height) {
  return PixelsOf(ViewerGetScreenBitmap(view, width, height, nullptr), width, height);
}

// The host's raw screen-buffer request.
void* ViewerDrawViewImage(KrDocView* view, int32_t, int32_t, int32_t* width, int32_t* height) {
  if (view != nullptr && view->m_pLayout != nullptr && view->m_pLayout->mode == 1) {
    return PixelsOf(view->m_pLayout->composeScreenSized(width, height), width, height);
  }
  return PixelsOf(ViewerComposeForHost(view, width, height), width, height);
}

// Paints the current page (when the screen images can be made) and answers
// the composed screen.
void* ViewerDrawCurrentPage(KrDocView* view, int32_t* width, int32_t* height) {
  if (view != nullptr && ViewerPrepareScreen(view)) ViewerPaintView(view, ViewerPageImage(view));
  return PixelsOf(ViewerGetScreenBitmap(view, width, height, nullptr), width, height);
}
