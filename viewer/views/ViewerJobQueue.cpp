// The viewer's own job queue: the job area, the hand-over of a command and
// the job list a job runs (see ViewerJobQueue.h).
#include "viewer/views/ViewerJobQueue.h"

#include <algorithm>

#include "common/services/KrUnits.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/state/KrDocView.h"

using kr_commands::ViewerMode1;

void ViewerJobQueueAddWork(KrDocView* document, uint8_t bits) {
  if (document != nullptr) document->m_nJobWork |= bits & (kKrViewerJobRender | kKrViewerJobDraw);
}

void ViewerJobQueueDropItemImage(KrDocView* document) {
  KrDocumentViewState* view = kr_commands::ViewOf(document);
  if (view == nullptr) return;
  if (view->pPageImage != nullptr) ViewerReleasePageImage(document);
  view->pPageImage = nullptr;
  view->nImageWidth = view->nImageHeight = view->nImageZoom = 0;
  ViewerJobQueueAddWork(document, kKrViewerJobRender | kKrViewerJobDraw);
}

void ViewerJobQueueReset(KrDocView* document) {
  if (document == nullptr) return;
  for (int32_t& word : document->m_jobArea) word = 0;
  document->m_nJobWork = 0;
  document->m_nJobListItems = 0;
}

// The visible part of the page: the screen over the page at its scroll
// position, clipped to the page (the whole screen while the page's size is
// not known).
void* ViewerGetJobArea(KrDocView* document) {
  if (document == nullptr) return nullptr;
  const int32_t screenW = std::max(KrGetRotatedScreenWidth(document->m_nRotation), 0);
  const int32_t screenH = std::max(KrGetRotatedScreenHeight(document->m_nRotation), 0);
  const int32_t zoom = document->m_nZoom > 0 ? document->m_nZoom : 10000;
  const int32_t pageW = ViewerGetPageWidth(document, zoom, 1);
  const int32_t pageH = ViewerGetPageHeight(document, zoom, 1);
  int32_t* area = document->m_jobArea;
  const int64_t left = std::max<int64_t>(document->m_nScrollX, 0);
  const int64_t top = std::max<int64_t>(document->m_nScrollY, 0);
  int64_t right = static_cast<int64_t>(document->m_nScrollX) + screenW;
  int64_t bottom = static_cast<int64_t>(document->m_nScrollY) + screenH;
  if (pageW > 0) right = std::min<int64_t>(right, pageW);
  if (pageH > 0) bottom = std::min<int64_t>(bottom, pageH);
  area[0] = static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX));
  area[1] = static_cast<int32_t>(std::min<int64_t>(top, INT32_MAX));
  area[2] = static_cast<int32_t>(std::clamp<int64_t>(right, area[0], INT32_MAX));
  area[3] = static_cast<int32_t>(std::clamp<int64_t>(bottom, area[1], INT32_MAX));
  return area;
}

// Every command the queue takes is a view job (kind 3). Work is due when an
// entry left some, or the page the view shows has no image yet; a page that
// is not on the screen at all (an empty area) has nothing to draw.
int32_t ViewerSubmitJob(KrDocView* document, KrEngineCommand* command, void* area) {
  if (document == nullptr || command == nullptr || !ViewerMode1(document)) return 0;
  const KrDocumentViewState* view = kr_commands::ViewOf(document);
  if (view != nullptr && view->pPageImage == nullptr && document->m_nCurPage > 0) {
    ViewerJobQueueAddWork(document, kKrViewerJobRender | kKrViewerJobDraw);
  }
  const auto* rect = static_cast<const int32_t*>(area);
  if (rect != nullptr && (rect[2] <= rect[0] || rect[3] <= rect[1])) {
    document->m_nJobWork &= static_cast<uint8_t>(~kKrViewerJobDraw);
  }
  static_assert(kKrViewerJobKindView == 3, "the queue's view jobs");
  return document->m_nJobWork & (kKrViewerJobRender | kKrViewerJobDraw);
}

void ViewerJobQueueStartList(KrDocView* document, const KrEngineCommand* command) {
  if (document == nullptr || command == nullptr) return;
  // The job made the current page's image when the entries asked for one
  // and the image now exists: that page is the list's one item.
  const KrDocumentViewState* view = kr_commands::ViewOf(document);
  const bool made = (document->m_nJobWork & kKrViewerJobRender) != 0 && view != nullptr &&
                    view->pPageImage != nullptr;
  document->m_nJobListItems = made ? 1 : 0;
  document->m_nJobWork = 0;
}

int32_t ViewerJobQueueNextItem(KrDocView* document) {
  if (document == nullptr || document->m_nJobListItems == 0) return 0;
  --document->m_nJobListItems;
  return kKrViewerJobItemPage;
}

void ViewerJobQueueCloseList(KrDocView* document) {
  if (document != nullptr) document->m_nJobListItems = 0;
}

void ViewerJobQueueDrawItem(KrDocView* document, const KrEngineCommand* command) {
  if (document == nullptr || command == nullptr || !ViewerMode1(document)) return;
  ViewerRepaint(document);
}
