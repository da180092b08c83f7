// The viewer's job-queue mode switch (event 56 and the zoom commands' view
// switch). In mode 1 the viewer draws its own pages through its job queue
// (ViewerJobQueue.h). It can do so for the pages it loads itself, one page
// at a time: a PDF draws through its own viewer and the continuous strip
// through its layout, so both refuse mode 1 (-3) and go on as they were.
#include "common/context/KrEngineContext.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/views/ViewerJobQueue.h"

namespace {

bool DrawsOwnPages(KrDocView* document) {
  if (KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6) return false;
  if (ViewerIsContinuous(document)) return false;
  return document->m_bLoaded != 0 && document->m_nCurPage > 0;
}

}  // namespace

int32_t ViewerSetJobQueueMode(KrDocView* document, int32_t mode) {
  if (document == nullptr) return -3;
  if (mode != 0 && mode != 1) return -4;  // not a mode the switch knows
  KrDocumentViewState* view = KrViewStateOf(document);
  if (view == nullptr) return -3;
  if (view->nViewerMode == mode) return -1;
  if (KrGetDocumentClass(document) != 0) return -2;
  if (mode == 1 && !DrawsOwnPages(document)) return -3;
  ViewerJobQueueReset(document);
  view->nViewerMode = mode;
  // The viewer draws the page it takes over once: the first job of the
  // queue paints it.
  if (mode == 1) ViewerJobQueueAddWork(document, kKrViewerJobDraw);
  return 0;
}
