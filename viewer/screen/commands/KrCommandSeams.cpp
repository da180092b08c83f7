// Weak bodies of KrCommandSeams.h. Five operations are named by the commands
// that run them and described nowhere: each does nothing, and the command
// goes on as it would after it. The others are defined by their own code,
// whose strong definitions replace the bodies here.
#include "viewer/screen/commands/KrCommandSeams.h"

#include "viewer/state/KrDocView.h"

#define KR_SEAM __attribute__((weak))

KR_SEAM int32_t KrSpeechTextJob(int32_t, KrEventProcessFn) { return 0; }

// "Mark the document pending" after a save or path job starts: nothing says
// what it marks or what clears it, so the document is left as it is.
KR_SEAM void KrMarkDocumentPending() {}
KR_SEAM int32_t KrFitToWidth(KrEngineCommand*) { return 0; }

KR_SEAM bool ViewerIsContinuous(KrDocView*) { return false; }
// A document is shown through cached page images when one page shows at a
// time (no strip of pages), it is not a word-processor or slide document,
// it is not in its alternate display mode and no command holds its view.
// default: the command tests replace it with their own answer.
KR_SEAM bool ViewerUsesPageImage(KrDocView* document) {
  if (document == nullptr || ViewerIsContinuous(document)) return false;
  const int32_t cls = KrGetDocumentClass(document);
  return cls != 1 && cls != 3 && !KrIsDocumentFlag1(document) && document->m_bHold == 0;
}
KR_SEAM void ViewerUpdatePageExtent(KrDocView*) {}
KR_SEAM int32_t ViewerGetFitZoom(KrDocView*, int32_t) { return 10000; }
KR_SEAM void ViewerReleasePageImage(KrDocView*) {}
KR_SEAM void* ViewerRenderPage(KrDocView*, int32_t, const KrEngineCommand*) { return nullptr; }
KR_SEAM void ViewerRepaint(KrDocView*) {}
// The screen change's "the viewer resets its view" and "the painter prepares
// the mode change": named only, so the view keeps its state and the change
// goes on from it.
KR_SEAM void ViewerResetView(KrDocView*) {}
KR_SEAM void ViewerPrepareModeChange(KrDocView*, int32_t) {}
KR_SEAM void ViewerSetEngineSetting(KrDocView*, int32_t) {}
KR_SEAM void ViewerUpdateAfterEdit(KrDocView*, int32_t, int32_t) {}
// After a page load the painter "forgets the old page": named only; the
// page state was reset just before (ViewerResetPageState).
KR_SEAM void ViewerForgetOldPage(KrDocView*) {}
KR_SEAM void ViewerResetPageState(KrDocView*, int32_t) {}
// The animated scroll's band painting is named only: 0, nothing to paint,
// which ends the animation before its first step.
KR_SEAM int32_t ViewerPaintScrollBand(KrDocView*, int32_t, int32_t*) { return 0; }
