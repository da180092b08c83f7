// Weak stand-ins for the operations of KrCommandSeams.h whose code comes
// later: each answers as nothing was done, so a command that needs one
// starts no job and sends nothing.
#include "viewer/screen/commands/KrCommandSeams.h"

#include "viewer/state/KrDocView.h"

#define KR_SEAM __attribute__((weak))

KR_SEAM int32_t KrSpeechTextJob(int32_t, KrEventProcessFn) { return 0; }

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
KR_SEAM void ViewerResetView(KrDocView*) {}
KR_SEAM void ViewerPrepareModeChange(KrDocView*, int32_t) {}
KR_SEAM void ViewerSetEngineSetting(KrDocView*, int32_t) {}
KR_SEAM void ViewerUpdateAfterEdit(KrDocView*, int32_t, int32_t) {}
KR_SEAM void ViewerForgetOldPage(KrDocView*) {}
KR_SEAM void ViewerResetPageState(KrDocView*, int32_t) {}
KR_SEAM int32_t ViewerPaintScrollBand(KrDocView*, int32_t, int32_t*) { return 0; }
