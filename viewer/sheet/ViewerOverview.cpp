// The overview that the thumbnail loop sends in its two-page mode: the
// previous and the current page stacked on the screen image (the two-page
// preview), answered as the image it was drawn into.
#include "image/KrDib.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/sheet/ViewerScreenCompose.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"

// The image stays the view's: the caller lends its pixels to the host.
KrDib* ViewerDrawOverview(KrDocView* document, int32_t* width, int32_t* height) {
  const uint8_t* bits = ViewerTwoPagePreview(document, width, height);
  if (bits == nullptr) return nullptr;
  KrDib* target = ViewerGetPaintSettings()->nNoRotation == 1 ? ViewerPageImage(document)
                                                             : ViewerOutputImage(document);
  return target != nullptr && target->bits() == bits ? target : nullptr;
}
