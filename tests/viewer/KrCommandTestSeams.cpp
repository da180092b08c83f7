// Steerable definitions of seams the command code calls (they replace the
// weak stand-ins of viewer/screen/commands/KrCommandSeams.cpp in the test binaries), and the
// injected clock.
#include <algorithm>
#include <atomic>
#include <string>

#include "common/context/KrEngineContext.h"
#include "platform/BTime.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/KrCommandTestSupport.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrDocumentViewState.h"
#include "viewer/screen/commands/KrScreenImages.h"
#include "viewer/state/KrViewEntryNeeds.h"

namespace kr_cmdtest {

namespace {
std::atomic<uint32_t> g_ticks{1000000};
uint32_t Ticks() { return g_ticks.load(); }
const BClock kClock{Ticks, nullptr};
}  // namespace

uint32_t FakeTicks() { return g_ticks.load(); }
void AdvanceClock(uint32_t micros) { g_ticks.fetch_add(micros); }
void InstallFakeClock() { BSetClock(&kClock); }
void RemoveFakeClock() { BSetClock(nullptr); }

}  // namespace kr_cmdtest

using kr_cmdtest::SeamLog;

int32_t ProcessEngineEvent(KrEngineCommand* command) {
  SeamLog::get().add("engine:" + std::to_string(command->nCode));
  return 1;
}

// Rotation stores the angle: the dispatcher's cases are tested here, the
// view's rotate with the viewer.
namespace {
int32_t StoreRotation(int32_t angle) {
  KrDocView* doc = KrIsDocumentOpen() ? KrGetDocument() : nullptr;
  if (doc == nullptr || ViewerDocIsRestricted(doc)) return -1;
  doc->m_nRotation = ((angle % 360) + 360) % 360;
  return doc->m_nRotation;
}
}  // namespace

int32_t KrRotateTo(int32_t angle) {
  KrDocView* doc = KrIsDocumentOpen() ? KrGetDocument() : nullptr;
  if (doc == nullptr || angle < 0 || angle > 360) return -1;
  if (angle == 360) angle = 0;
  return angle == doc->m_nRotation ? -1 : StoreRotation(angle);
}
int32_t KrRotateBy90() {
  KrDocView* doc = KrIsDocumentOpen() ? KrGetDocument() : nullptr;
  return doc != nullptr ? StoreRotation(doc->m_nRotation + 90) : -1;
}
int32_t KrRotateBy270() {
  KrDocView* doc = KrIsDocumentOpen() ? KrGetDocument() : nullptr;
  return doc != nullptr ? StoreRotation(doc->m_nRotation + 270) : -1;
}

int32_t ProcessSheetCommand(KrEngineCommand* command) {
  SeamLog::get().add("sheet:" + std::to_string(command->nCode));
  return 1;
}

bool ViewerCanTurnPages(KrDocView*) {
  std::lock_guard<std::mutex> g(SeamLog::get().lock);
  return SeamLog::get().canTurnPages;
}

bool ViewerUsesPageImage(KrDocView*) {
  std::lock_guard<std::mutex> g(SeamLog::get().lock);
  return SeamLog::get().usesPageImage;
}

void ViewerRepaint(KrDocView*) { SeamLog::get().add("repaint"); }

int32_t KrSaveJob(KrEngineCommand*) {
  SeamLog::get().add("save");
  std::lock_guard<std::mutex> g(SeamLog::get().lock);
  return SeamLog::get().saveAnswer;
}

// A page render that takes renderSteps iterations; each advances the
// injected clock and offers the turn back when the host's slice is spent.
void* ViewerRenderPage(KrDocView*, int32_t, const KrEngineCommand*) {
  SeamLog& log = SeamLog::get();
  log.add("render");
  for (;;) {
    {
      std::lock_guard<std::mutex> g(log.lock);
      if (log.renderProgress >= log.renderSteps) break;
      ++log.renderProgress;
      if (!KrGetContext() || !KrGetContext()->m_pDocument) log.renderSawNoDocument = true;
    }
    kr_cmdtest::AdvanceClock(log.renderStepMicros);
    KrCheckTimeSlice();
  }
  return nullptr;
}

// ---- The viewer under the engine API's view entries (they replace the
// whole of viewer/engine/KrViewEntryMap.cpp in these binaries): the engine-state
// behaviour the dispatcher tests are written against. The zoom stays in the
// context's range, the scroll position on the page (when its size is known)
// and the screen takes any size from 10 x 10.

namespace {

int32_t ClampZoom(const KrEngineContext* ctx, int32_t zoom) {
  if (ctx->m_nZoomMax > 0 && zoom > ctx->m_nZoomMax) zoom = ctx->m_nZoomMax;
  if (zoom < ctx->m_nZoomMin) zoom = ctx->m_nZoomMin;
  return zoom < 1 ? 1 : zoom;
}

int32_t ScrollLimit(int32_t pageExtent, int32_t zoom, int32_t screen) {
  if (pageExtent <= 0) return INT32_MAX;
  const int64_t extent = static_cast<int64_t>(pageExtent) * zoom / 10000;
  return extent > screen ? static_cast<int32_t>(extent - screen) : 0;
}

void ScrollState(KrDocView* doc, int32_t dx, int32_t dy, int32_t point[2]) {
  KrDocumentViewState* view = KrViewStateOf(doc);
  const int32_t maxX = ScrollLimit(view->nPageWidth, view->nZoom, KrGetScreenWidth());
  const int32_t maxY = ScrollLimit(view->nPageHeight, view->nZoom, KrGetScreenHeight());
  const int64_t nx = std::clamp<int64_t>(static_cast<int64_t>(view->nScrollX) + dx, 0, maxX);
  const int64_t ny = std::clamp<int64_t>(static_cast<int64_t>(view->nScrollY) + dy, 0, maxY);
  point[0] = static_cast<int32_t>(nx - view->nScrollX);
  point[1] = static_cast<int32_t>(ny - view->nScrollY);
  view->nScrollX = static_cast<int32_t>(nx);
  view->nScrollY = static_cast<int32_t>(ny);
}

int32_t Resize(int32_t width, int32_t height) {
  KrEngineContext* ctx = KrGetContext();
  if (width <= 9 || height <= 9) return 0;
  const bool changed = width != ctx->m_nCurScreenWidth || height != ctx->m_nCurScreenHeight;
  ctx->m_nCurScreenWidth = width;
  ctx->m_nCurScreenHeight = height;
  return changed ? 1 : 0;
}

}  // namespace

int32_t ViewerQuickZoom(KrDocView* doc, int32_t zoom) {
  KrViewStateOf(doc)->nZoom = ClampZoom(KrGetContext(), zoom);
  return 1;
}
int32_t ViewerZoomAbout(KrDocView* doc, int32_t zoom, int32_t, int32_t) {
  KrViewStateOf(doc)->nZoom = ClampZoom(KrGetContext(), zoom);
  return 1;
}
void ViewerScrollBy(int32_t point[2], KrDocView* doc, int32_t x, int32_t y, int32_t, int32_t) {
  ScrollState(doc, x, y, point);
}
void ViewerScrollDirection(int32_t point[2], KrDocView* doc, uint16_t direction) {
  const int32_t step = KrGetContext()->m_nScrollStep > 0 ? KrGetContext()->m_nScrollStep : 1;
  const int32_t dx = direction == 11 ? -step : direction == 12 ? step : 0;
  const int32_t dy = direction == 308 ? -step : direction == 309 ? step : 0;
  ScrollState(doc, dx, dy, point);
}
int32_t ViewerResize(KrDocView*, int32_t width, int32_t height, int32_t) {
  return Resize(width, height);
}
int32_t ViewerResizeOwnPages(KrDocView*, int32_t width, int32_t height, int32_t) {
  return Resize(width, height);
}
void ViewerZoomToRectOwnPages(KrDocView*, int32_t, int32_t, int32_t, int32_t) {}
void ViewerEmptyHook(KrDocView*, int32_t) {}
KrDib* ViewerRenderThumbnail(KrDocView*, int32_t, int32_t*, int32_t*) { return nullptr; }
int32_t ViewerSlideThumbnail(KrDocView*, const KrEngineCommand*) { return 0; }
int32_t ViewerSheetThumbnail(KrDocView*, const KrEngineCommand*) { return 0; }
void ViewerSetPageMode(KrDocView*, int32_t, int32_t) {}

// The screen images (with ViewerRenderPage and ViewerRepaint above, the whole
// of viewer/jobs/ViewerForwardPaint.cpp): nothing is drawn in these binaries.
void* ViewerDrawViewImage(KrDocView*, int32_t, int32_t, int32_t*, int32_t*) { return nullptr; }
void* ViewerDrawScreenImage(KrDocView*, int32_t, int32_t*, int32_t*, int32_t) { return nullptr; }
void* ViewerDrawDocumentImage(KrDocView*, int32_t*, int32_t*) { return nullptr; }
void* ViewerDrawCurrentPage(KrDocView*, int32_t*, int32_t*) { return nullptr; }
