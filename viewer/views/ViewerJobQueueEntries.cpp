// The viewer's entries in job-queue mode 1: each applies its command to the
// view the way the engine's own jobs would before they render, and notes for
// the queue what the next job must do (ViewerJobQueue.h). The dispatcher
// hands the command to the queue afterwards.
#include <algorithm>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/services/ViewerServices.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/views/ViewerJobQueue.h"

using kr_commands::Half;
using kr_commands::StopSlot1UnlessLoading;
using kr_commands::ViewerMode1;
using kr_commands::ViewOf;
using kr_commands::Word;


// The page change: the page is loaded at once (the queue's job only draws
// it); the item's old image goes with the old page.
void ViewerMovePage(KrDocView* document, int32_t page) {
  KrEngineContext* ctx = KrGetContext();
  if (document == nullptr || ctx == nullptr || !ViewerMode1(document) || page <= 0) return;
  KrStopWorkerThread(2, 2);
  ViewerJobQueueDropItemImage(document);
  int32_t loaded = 0;
  KrWithRecoveryPoint([&] { loaded = ViewerLoadTargetPage(document, page, 64, 0); });
  if (!loaded) return;
  // The view may have clamped the page to the document.
  ctx->m_nCurrentPage = document->m_nCurPage;
  KrSetPageCount(document->m_nPageCount);
}

// Zoom and view-mode commands (code 5), by the originating type as the
// engine's jobs take them: 15 the zoom to a rectangle, 16 to 20 and 29 the
// view-mode changes, the others the zoom itself.
void ViewerZoomEntry(KrDocView* document, KrEngineCommand* command) {
  KrDocumentViewState* view = ViewOf(document);
  if (view == nullptr || command == nullptr || !ViewerMode1(document)) return;
  const uint16_t type = command->nEventType;
  const int32_t zoomBefore = view->nZoom;
  const uint16_t flagsBefore = document->m_wFlags;
  int32_t changed = 0;
  const bool viewMode = (type >= 16 && type <= 20) || type == 29;
  const bool plainZoom = type >= 16 && type <= 19 && !KrCanEditDocument() &&
                         !(KrGetHostFormatCode() != 12 && KrIsSelectionActive());
  if (type == 15) {
    KrRunViewModeHandler(command);
  } else if (viewMode && !plainZoom) {
    changed = KrRunViewModeChange(command);
  } else {
    changed = KrSetZoom(Half(command, 2), static_cast<int16_t>(Half(command, 0)), Word(command, 2),
                        document->m_nFocusX, document->m_nFocusY);
  }
  if (changed || view->nZoom != zoomBefore || document->m_wFlags != flagsBefore) {
    ViewerJobQueueDropItemImage(document);
  }
  if (((flagsBefore ^ document->m_wFlags) & 2) == 0) PostViewMessage(command, view->nZoom, 0, 0, 1);
}

// Scrolls: the general scroll (code 19: payload dx, dy) and the scroll
// gesture's steps (code 24: kind, direction, page-scroll flag, dx, dy,
// action). The page's image stays; only the screen is drawn again, at once
// for a gesture step (no job follows one).
void ViewerScrollEntry(KrDocView* document, KrEngineCommand* command) {
  KrDocumentViewState* view = ViewOf(document);
  if (view == nullptr || command == nullptr || !ViewerMode1(document)) return;
  int32_t moved[2] = {0, 0};
  if (command->nCode == 19) {
    KrGetScrollTarget(Word(command, 1), Word(command, 2), moved);
  } else {
    KrScrollView(Half(command, 0), Half(command, 2), Word(command, 2), Word(command, 3),
                 Word(command, 4), moved);
  }
  if (moved[0] == 0 && moved[1] == 0) return;
  StopSlot1UnlessLoading();
  if (moved[0] > 0) document->m_nDirection |= 1;
  if (moved[0] < 0) document->m_nDirection &= static_cast<uint16_t>(~1u);
  if (moved[1] > 0) document->m_nDirection |= 2;
  if (moved[1] < 0) document->m_nDirection &= static_cast<uint16_t>(~2u);
  ViewerJobQueueAddWork(document, kKrViewerJobDraw);
  if (command->nCode != 19) ViewerRepaint(document);
  PostViewMessage(command, view->nZoom, moved[0], moved[1], 0);
}

// Turns (code 7): 30 to the payload's angle, 31 by 90, 32 by 270 degrees.
// A page shown at its fit width stays at its fit width.
void ViewerRotateEntry(KrDocView* document, KrEngineCommand* command) {
  KrDocumentViewState* view = ViewOf(document);
  if (view == nullptr || command == nullptr || !ViewerMode1(document)) return;
  const int32_t zoomBefore = view->nZoom;
  const int32_t fitBefore = ViewerGetFitZoom(document, 0);
  if (kr_commands::TurnByCommand(command) == -1) return;
  if (zoomBefore == fitBefore) view->nZoom = ViewerGetFitZoom(document, 0);
  view->nScrollAnchor[0] = view->nScrollAnchor[1] = -1;
  StopSlot1UnlessLoading();
  ViewerJobQueueDropItemImage(document);
  PostViewMessage(command, view->nZoom, 0, 0, 1);
}

// Redraws (code 17): originating types 51 and 54 ask for the page to be
// drawn afresh; the others for the screen from the page's image.
void ViewerRedrawEntry(KrDocView* document, KrEngineCommand* command) {
  KrDocumentViewState* view = ViewOf(document);
  if (view == nullptr || command == nullptr || !ViewerMode1(document)) return;
  const uint16_t type = command->nEventType;
  if (type == 51 || type == 54) {
    ViewerJobQueueDropItemImage(document);
  } else {
    ViewerJobQueueAddWork(document, kKrViewerJobDraw);
  }
}

// The host's screen change (code 8; record: width, height, rotation step,
// 16-bit mode, last argument). The screen takes its new size; a page shown
// at its fit width stays at its fit width and keeps its place down the page.
void ViewerTakeScreenChange(KrDocView* document, KrEngineCommand* record, int32_t changed) {
  KrDocumentViewState* view = ViewOf(document);
  if (view == nullptr || record == nullptr || !ViewerMode1(document)) return;
  const int32_t width = Word(record, 1);
  const int32_t height = Word(record, 2);
  const int32_t step = Word(record, 3);
  StopSlot1UnlessLoading();
  KrStopFlaggedJob();
  const int32_t zoomBefore = view->nZoom;
  const int32_t fitBefore = ViewerGetFitZoom(document, 0);
  int32_t result = 0;
  if (!(step == 0 && width == KrGetScreenWidth() && height == KrGetScreenHeight())) {
    result = KrChangeScreenSize(width, height, step, record->nEventType);
  }
  PostCommandMessage(record, result);
  if (!result) {
    // The same size again, or a new mode byte: the screen is drawn anew.
    if (changed) ViewerJobQueueAddWork(document, kKrViewerJobDraw);
    return;
  }
  if (zoomBefore == fitBefore) view->nZoom = ViewerGetFitZoom(document, 0);
  view->nScrollAnchor[0] = view->nScrollAnchor[1] = -1;
  ViewerUpdatePageExtent(document);
  const int32_t pageHeight =
      static_cast<int32_t>(static_cast<int64_t>(view->nPageHeight) * view->nZoom / 10000);
  const int32_t screen = KrGetRotatedScreenHeight(document->m_nRotation);
  if (pageHeight > screen) {
    view->nScrollY = std::clamp(view->nScrollY, 0, pageHeight - screen);
  } else {
    view->nScrollY = 0;
  }
  ViewerJobQueueDropItemImage(document);
  PostViewMessage(record, view->nZoom, 0, 0, 1);
}
