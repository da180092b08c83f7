/*
 * Takes one screen change record through to the host's answer. The mode fields are stored first;
 * then a document in viewer mode 1 has the record queued to its viewer, while for the others
 * running jobs stop before the screen is resized. The document class then decides who refreshes
 * the view and when the host is answered.
 */
#include "viewer/dispatch/KrScreenChange.h"

#include "common/context/KrEngineContext.h"
#include "thread/KrThreadManager.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"

using namespace kr_commands;

void ApplyScreenChange(KrEngineContext* context, void*, KrEngineCommand* record,
                       KrDocView* document) {
  KrCommandState* state = KrCommandStateOf(context);
  KrDocumentViewState* view = ViewOf(document);
  if (!context || !record || !state || !view) return;
  // Record: width, height, third argument, 16-bit mode, last argument.
  const int32_t width = Word(record, 1);
  const int32_t height = Word(record, 2);
  const int32_t third = Word(record, 3);
  const uint16_t mode = Half(record, 12);
  const auto last = static_cast<uint8_t>(Half(record, 14));
  state->nScreenMode = mode;
  // Compared before the store below overwrites the old byte; a change in the 16-bit mode alone
  // does not count.
  const bool changed = state->nScreenModeByte != last;
  state->nScreenModeByte = last;
  const int32_t cls = KrGetDocumentClass(document);
  if (changed) {
    if ((cls == 1 || cls == 3 || cls == 4) && last != 0) ViewerPrepareModeChange(document, last);
    if (context->m_status.nSearchState == 8193 || context->m_status.nSearchState == 8194) {
      KrStopWorkerThread(2, 2);
    }
    ViewerResetView(document);
  }
  if (ViewerMode1(document)) {
    ViewerTakeScreenChange(document, record, changed);
    QueueToViewer(document, record);
    return;
  }
  StopSlot1UnlessLoading();
  KrStopFlaggedJob();
  if (cls >= 1 && cls <= 4) view->bRelayoutPending = 1;
  // Both are read before the resize, so that a view sitting at the fit zoom can follow the new
  // fit: 5000 with a fit of 5000 follows, 7500 stays.
  const int32_t z0 = view->nZoom;
  const int32_t f0 = ViewerGetFitZoom(document, 0);
  int32_t result = 0;
  // An unchanged size with a zero third argument keeps result 0, which skips every relayout and
  // host answer below.
  if (!(third == 0 && width == KrGetScreenWidth() && height == KrGetScreenHeight())) {
    result = KrChangeScreenSize(width, height, third, record->nEventType);
  }
  if (cls == 1 || cls == 3 || cls == 4) {
    if (result && KrSetPenViewMode(changed, record->nEventType, record)) {
      PostCommandMessage(record, result);
      AnswerHost(record);
    }
    view->bRelayoutPending = 0;
  } else if (cls == 2) {
    PostCommandMessage(record, result);
    if (result) {
      ViewerRepaint(document);
      AnswerHost(record);
    }
    view->bRelayoutPending = 0;
  } else if (!IsPdf()) {
    PostCommandMessage(record, result);
    if (result) {
      ViewerRecomputeZoom(document, z0 == f0);
      if (z0 == f0) view->nZoom = ViewerGetFitZoom(document, 0);
      ViewerRelayout(document);
      PostViewMessage(record, view->nZoom, 0, 0, 1);
      // Zoom 10000 is full scale: height 20000 at zoom 5000 gives 10000, and scroll 2500 then
      // gives 0.25. The 64-bit product cannot overflow.
      const int32_t pageHeight =
          static_cast<int32_t>(static_cast<int64_t>(view->nPageHeight) * view->nZoom / 10000);
      if (pageHeight > 0) view->fScrollFraction = static_cast<float>(view->nScrollY) / pageHeight;
      if (KrIsDocumentFlag1(document)) KrDropPageImage(document);
      StartJob(record);
    }
  } else if (result) {
    PostCommandMessage(record, result);
    AnswerHost(record);
  }
}
