// The page view's control of background work and drawing, search
// highlights and actions.
#include <string>

#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/base/PdfString.h"
#include "pdf/viewer/PdfDestResolver.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfGroupItem.h"
#include "pdf/render/PdfImageItem.h"
#include "pdf/base/PdfFoundation.h"

// Tells the host whether an animation is running and whether its timer has background work to
// drive. The timer stays 0 while the view is busy, while an animation runs or while the backend is
// in the middle of a render phase.
void PdfPageView::getIdleState(PdfIdleState* state) const {
  state->animating = m_controller != nullptr && m_controller->animator().isRunning() ? 1 : 0;
  state->timer = 0;
  if (m_backend == nullptr || m_busy != 0 || state->animating != 0) return;
  if (m_backend->renderPhase() != 0) return;
  const PdfQueuedRequest* first = m_backend->queuedRequest(0);
  const bool scaledNext = first != nullptr && first->kind == 3;
  // Before the controller has painted once, only a scaled request at the head of the queue is
  // reason enough for the timer.
  if (!scaledNext && (m_controller == nullptr || m_controller->paintedOnce == 0)) return;
  state->timer = 1;
}

void PdfPageView::stopBackgroundWork() {
  if (m_backend != nullptr) m_backend->stopBackgroundWork();
}

// Only sets the layout's cancelled flag and returns at once; it does not wait for work to end, and
// without a layout it does nothing.
void PdfPageView::requestStop() {
  if (PdfPageLayout* l = layout()) l->setCancelled(true);
}

void PdfPageView::cancelRenderingSafely() {
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  // Cleared before the stop is requested, and only when there is a document; the stop itself is
  // requested either way.
  if (doc != nullptr) doc->openReported = 0;
  requestStop();
}

int32_t PdfPageView::clearSearchHighlight() {
  if (m_controller == nullptr) return 0;
  BusyScope busy(this);
  m_controller->clearSearchHighlight();
  m_controller->redraw();
  return 1;
}

// An address is passed to the host as UTF-8; any other action is resolved to a page and position
// and the view jumps there. An action that is null, not ok or leads to no valid page moves
// nothing.
void PdfPageView::activateAction(const PdfLinkAction* action) {
  if (action == nullptr || m_controller == nullptr || !action->isOk()) return;
  BusyScope busy(this);
  if (action->getKind() == actionURI) {
    const PdfString* uri = static_cast<const PdfLinkURI*>(action)->m_uri;
    // Addresses longer than the host's link buffer are cut.
    constexpr int32_t kMaxUri = 2082;
    // The length is limited twice, here in source characters and again after conversion, since one
    // UTF-16 unit can take three bytes: 1000 such units make 3000 bytes, cut to 2082.
    const KrString normal = PdfNormaliseUri(
        KrString(uri->getCString(), uri->getLength() < kMaxUri ? uri->getLength() : kMaxUri));
    if (normal.length() == 0) return;
    std::string utf8;
    KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(normal.unicode()),
                        size_t(normal.length()));
    if (utf8.size() > size_t(kMaxUri)) utf8.resize(size_t(kMaxUri));
    // An action started this way has no link area on the page, so -1 fills all four places.
    const int32_t none[4] = {-1, -1, -1, -1};
    reportLink(utf8.c_str(), none);
    return;
  }
  PdfDestResolver resolver;
  resolver.init(action, m_backend);
  if (!resolver.isValid()) return;
  const int32_t page = resolver.getPage();
  // Recorded before the range check, so it also holds a target the document does not have.
  m_lastLinkPage = page;
  if (page <= 0 || page > pageCount()) return;
  int32_t x = 0, y = 0;
  resolver.getPosition(&x, &y);
  m_controller->gotoDestination(page, 9, x, y, true);
  m_controller->applyPendingDestination();
  m_controller->redraw();
  // Again once the page change has settled; the history has the jump.
  m_controller->gotoDestination(page, 9, x, y, false);
  // Taken from the controller after the jump, so that the page view and the controller agree on
  // the page.
  m_currentPage = m_controller->getCurrentPage();
}

// The list owns its records, so a record taken from it must not be used after the list is gone.
PdfPageImageList::~PdfPageImageList() {
  for (unsigned i = 0; i < m_images.size(); ++i) delete m_images[i];
}

// Takes ownership whatever the outcome: on false the record has already been deleted and the
// caller must not touch it.
bool PdfPageImageList::append(PdfPageImage* image) {
  const unsigned before = m_images.size();
  m_images.add(image);
  // A failed add is recognised by the size not having grown.
  if (m_images.size() == before) {
    delete image;
    PdfSetError(-1);
    return false;
  }
  return true;
}

namespace {

// The image items of `item` (groups walked into), in drawing order.
void CollectImageItems(const PdfDisplayItem* item, agg::pod_bvector<const PdfImageItem*>* out) {
  if (item == nullptr) return;
  if (item->kind() == 1) {
    out->add(static_cast<const PdfImageItem*>(item));
  } else if (item->kind() == 4) {
    const auto* group = static_cast<const PdfGroupItem*>(item);
    // Children are walked at the group's own place, which keeps the drawing order through nested
    // groups. The collected pointers still belong to the display list.
    for (unsigned i = 0; i < group->childCount(); ++i) CollectImageItems(group->child(i), out);
  }
}

// Whether the image item's middle lies inside the region (page units).
bool InsideFlow(const PdfImageItem& image, const PdfTextFlow& flow) {
  constexpr float kSlack = 2;
  // Bounds hold left, top, width and height, so half the width is added to the left edge. With the
  // slack, a region starting at 100 accepts a middle at 98 but not one at 97.
  const float cx = image.bounds[0] + image.bounds[2] / 2.0f;
  const float cy = image.bounds[1] + image.bounds[3] / 2.0f;
  return cx >= flow.left - kSlack && cx <= flow.right + kSlack && cy >= flow.top - kSlack &&
         cy <= flow.bottom + kSlack;
}

}  // namespace

// Pairs the text page's picture regions with the image items drawn inside them, one record per
// match. Null means the page's text or display list is not at hand; a page without pictures gives
// an empty list. The caller owns the result.
PdfPageImageList* PdfPageView::collectPageImages(int32_t page) {
  if (m_controller == nullptr || m_backend == nullptr) return nullptr;
  const PdfTextPage* text = m_backend->heldTextPage(page);
  const PdfDisplayList* list = m_backend->getDisplayList(page);
  if (text == nullptr || list == nullptr) return nullptr;
  BusyScope busy(this);
  PdfPageImageList* result = new PdfPageImageList();
  if (result == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  agg::pod_bvector<const PdfImageItem*> images;
  for (int32_t i = 0; i < list->count(); ++i) CollectImageItems(list->item(i), &images);
  // Counts across all regions and goes up only when a record is made, so the numbers have no gaps.
  int32_t index = 0;
  for (int32_t f = 0; f < text->flowCount(); ++f) {
    const PdfTextFlow& flow = text->flowAt(f);
    if (flow.kind != kPdfFlowPicture) continue;
    int32_t view[4];
    // The rectangle is the region's, not the image's: images sharing a region carry the same one.
    m_controller->pageRectToView(page, int32_t(flow.left), int32_t(flow.top),
                                 int32_t(flow.right - flow.left), int32_t(flow.bottom - flow.top),
                                 view);
    for (unsigned k = 0; k < images.size(); ++k) {
      const PdfImageItem& image = *images[k];
      const krskia::SkiaBitmap& pixels = image.bitmap();
      // Items are not taken off the list once matched, so an image whose middle lies in two
      // overlapping regions appears twice.
      if (pixels.isEmpty() || !InsideFlow(image, flow)) continue;
      PdfPageImage* record = new PdfPageImage();
      if (record == nullptr) {
        PdfSetError(-1);
        return result;
      }
      record->page = page;
      record->index = index++;
      for (int c = 0; c < 4; ++c) record->rect[c] = float(view[c]);
      record->bitmap.setExternalPixels(pixels.config(), pixels.width(), pixels.height(),
                                       pixels.rowBytes(), pixels.pixels());
      // Stops at the first failure and returns the records gathered so far; append has already
      // deleted the one that did not fit.
      if (!result->append(record)) return result;
    }
  }
  return result;
}

// Hands the backend the range of visible pages together with the layout and the reflow state, then
// redraws. Returns 0 without doing either when the document, layout or backend is missing.
int32_t PdfPageView::prepareVisiblePages(int32_t value) {
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  if (doc == nullptr || layout() == nullptr || m_backend == nullptr) return 0;
  BusyScope busy(this);
  m_backend->prepareReflowPages(value, m_controller->firstVisiblePage(),
                                m_controller->lastVisiblePage(), layout(),
                                doc->isReflowActive() ? 1 : 0);
  m_controller->redraw();
  return 1;
}

int32_t PdfPageView::refreshVisiblePages(int32_t value, bool invalidate) {
  if (m_controller == nullptr) return 0;
  m_controller->selectAnnotation(0, 0);
  const int32_t result = prepareVisiblePages(value);
  // Comes on top of the redraw in prepareVisiblePages and runs even when that returned 0.
  if (invalidate) m_controller->invalidateAndRedraw();
  return result;
}

// 0 stands for no document or no layout, so callers must not take it for a usable zoom.
double PdfPageView::getFitWidthZoom() const {
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  return doc != nullptr && layout() != nullptr ? layout()->fitWidthZoom() : 0;
}

double PdfPageView::getFitHeightZoom() const {
  PdfViewDocument* doc = m_controller != nullptr ? m_controller->getDocument() : nullptr;
  return doc != nullptr && layout() != nullptr ? layout()->fitHeightZoom() : 0;
}
