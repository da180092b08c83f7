/*
 * Stores the host's display switches in the paint settings, the open document or its slide show,
 * then starts whatever work the change calls for. A master-page change is redrawn by a queued
 * command on a job thread, while the animation flag is only stored. The callback passed in
 * receives the busy notice.
 */
#include "viewer/engine/KrViewSwitches.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/view/GlesSlideShow.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/jobs/KrJobs.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"

namespace {

constexpr uint16_t kRedrawCommand = 17;
constexpr uint16_t kTimerEventType = 46;

KrDocView* CurrentDocument() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pDocument : nullptr;
}

bool HasContent(const KrDocView* view) {
  return view != nullptr && (view->m_pDocModel != nullptr || view->m_pLoaded != nullptr);
}

}  // namespace

int32_t KrShowMasterPage(int32_t flag, KrEventProcessFn callback) {
  ViewerGetPaintSettings()->bShowMasterPage = flag == 1 ? 1 : 0;
  if (!HasContent(CurrentDocument())) return 0;
  // The command carries the host's callback to the job thread.
  kr_handlers::Command<12> redraw(kRedrawCommand, kTimerEventType, callback);
  if (KrStartJobThread(redraw.get()) == 0) return 0;
  // Sent only once the job has started, so a refused start leaves no busy notice behind.
  NotifyHostBusy(true, 0, callback, 0);
  return 1;
}

void KrPlayAniGif(int32_t flag, KrEventProcessFn callback) {
  // With animated pictures disabled the document's flag stays as it was, even for a request to
  // stop.
  if (ViewerGetPaintSettings()->bAnimatedPictures == 0) return;
  KrDocView* view = CurrentDocument();
  if (view == nullptr) return;
  view->m_bPlayAniGif = static_cast<uint8_t>(flag & 0xFF);
  if (flag != 0) NotifyHostBusy(true, 0, callback, 0);
}

void KrSetUseLeftTopScrOffset(int32_t flag) {
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr && doc->m_view.slideShow != nullptr) {
    doc->m_view.slideShow->setUseLeftTopScrOffset(flag);
  }
}

bool ViewerShowsMasterPages() { return ViewerGetPaintSettings()->bShowMasterPage != 0; }

void ViewerEnableAnimatedPictures(bool on) {
  ViewerGetPaintSettings()->bAnimatedPictures = on ? 1 : 0;
}
