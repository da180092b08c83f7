// The event core's side of the continuous layout's events: the host
// notices the layout sends, and the view-mode and page-rotation routines it
// runs. The notices are the command dispatcher's own messages, so a host
// reads a strip of pages' answers as it reads a single page's.
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "thread/KrThreadManager.h"

using kr_commands::Word;

// The background workers stop before the layout changes: the page worker
// (slot 1) unless a slide show runs, and the second worker (slot 2).
void KrStopViewWorkers() {
  if (KrIsSlideShowing() == 0) KrStopWorkerThread(1, 2);
  KrStopWorkerThread(2, 2);
}

// The current page changed: the page-move answer {event, 7, 0, {1, page,
// page count}}.
void PostPageChanged(const KrEngineCommand* event, int32_t page, int32_t pageCount) {
  PostCallbackMessage(event, 1, page, pageCount);
}

// The result of a view command: the standard view answer with the zoom and
// the distance the view moved.
void PostViewResult(const KrEngineCommand* event, int32_t zoom, int32_t dx, int32_t dy) {
  PostViewMessage(event, zoom, dx, dy, 1);
}

// A screen change's outcome: message 11 for the screen-change events, 12
// for the others.
void PostScreenChangeResult(const KrEngineCommand* event, int32_t result) {
  PostCommandMessage(event, result);
}

// The view-mode result: the standard answer, whose value names the mode
// the command's type asked for.
void PostViewModeResult(const KrEngineCommand* event) { PostEngineCall5(event, 0, 0); }

// Sub-type 15 of the view-mode commands: the zoom to the rectangle the
// event's four values give.
void KrRunViewModeHandler(const KrEngineCommand* event) {
  if (event == nullptr) return;
  KrZoomToRect(Word(event, 3), Word(event, 4), Word(event, 5), Word(event, 6));
}

// Sub-types 16-20 and 29: the fitting routine the document allows. An
// editable document fits in its alternate display mode; a viewed one (not a
// text file) fits while a selection is active; 20 always takes the
// alternate mode and 29 the plain one. Non-zero when the content changed.
int32_t KrRunViewModeChange(const KrEngineCommand* event) {
  if (event == nullptr) return 0;
  const uint16_t type = event->nEventType;
  if (type >= 16 && type <= 19) {
    if (KrCanEditDocument()) return KrFitViewModeAlt();
    if (KrGetHostFormatCode() != 12 && KrIsSelectionActive()) return KrFitViewMode();
    return 0;
  }
  if (type == 20) return KrFitViewModeAlt();
  if (type == 29) return KrFitViewMode();
  return 0;
}

// Sub-type 30 turns the pages to the event's angle, 31 by a quarter turn
// and 32 by three.
void KrRotatePages(int32_t subType, int32_t value) {
  switch (subType) {
    case 30:
      KrRotateTo(value);
      break;
    case 31:
      KrRotateBy90();
      break;
    case 32:
      KrRotateBy270();
      break;
    default:
      break;
  }
}
