// The viewer's job-queue mode switch (event 56 and the zoom commands' view
// switch). Mode 1 would have the viewer draw its own pages from a job queue
// of its own; this viewer draws every document through the engine's jobs,
// so it refuses mode 1 and the document keeps working as it did.
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrDocumentViewState.h"

int32_t ViewerSetJobQueueMode(KrDocView* document, int32_t mode) {
  if (document == nullptr) return -3;
  if (mode != 0 && mode != 1) return -4;  // not a mode the switch knows
  KrDocumentViewState* view = KrViewStateOf(document);
  if (view == nullptr) return -3;
  if (view->nViewerMode == mode) return -1;
  if (KrGetDocumentClass(document) != 0) return -2;
  if (mode == 1) return -3;  // no job queue of the viewer's own
  view->nViewerMode = 0;
  return 0;
}
