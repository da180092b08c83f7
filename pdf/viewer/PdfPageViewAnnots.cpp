// The page view's annotation calls of the host: the notice of the
// annotation the user reached, going to an annotation, the list of all of
// them and the previous/next navigation.
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "viewer/host/KrHostMessagePosters.h"

namespace {

// True when the caller gave no rectangle of its own, so the annotation's is looked up instead.
// Only the second and fourth values are tested: {5, 0, 90, 0} counts as absent, while {0, 10, 50,
// 10} is used as given because its second value is not zero.
bool UsesOwnRect(const float rect[4]) {
  return rect == nullptr || (rect[1] == 0.0f && rect[3] == rect[1]);
}

}  // namespace

void PdfPageView::reportAnnotations(const PdfAnnotInfo* current, const PdfAnnotInfo* previous,
                                    const PdfAnnotInfo* next) {
  // Without a current annotation nothing is sent. A null previous or next goes through as it is,
  // so a receiver has to test both.
  if (current == nullptr || m_hostCallback == nullptr) return;
  // The notice lives in this frame and borrows the caller's pointers, so a receiver must not keep
  // its address past the call.
  KrPdfAnnotNotice notice = {1, current, previous, next};
  {
    // The inner block ties this object to the send: it is built just before the message and
    // destroyed right after it.
    PdfViewerHostCall host;
    KrSendHostMessage(m_hostCallback, KrHostMessage{1537, 1541, 0, &notice}, 1541, &notice);
  }
}

void PdfPageView::reportTextSelection(int32_t page, const float* rects, int32_t count,
                                      const char* text, int32_t length) {
  if (m_hostCallback == nullptr) return;
  KrPdfSelectionNotice notice = {page, count, rects, text != nullptr ? text : "", length};
  {
    PdfViewerHostCall host;
    KrSendHostMessage(m_hostCallback, KrHostMessage{1536, 1541, 0, &notice}, 1541, &notice);
  }
}

// Returns 0 only when the annotation's rectangle cannot be found. A view with no controller or no
// open document gives 1, so 1 does not prove that anything moved.
int32_t PdfPageView::gotoAnnotation(int32_t page, int32_t index, int32_t mode, const float rect[4]) {
  if (m_controller == nullptr || !isOpen()) return 1;
  float r[4] = {0, 0, 0, 0};
  if (UsesOwnRect(rect)) {
    refreshPage(page);
    if (!m_controller->annotRect(page, index, r)) return 0;
  } else {
    std::memcpy(r, rect, sizeof r);
  }
  // Move first, then select, then redraw once, so that the one redraw comes after both changes.
  gotoRect(page, mode, r);
  m_controller->selectAnnotation(page, index);
  m_controller->invalidateAndRedraw();
  return 1;
}

// The view keeps ownership of the returned list, which stays valid until the next call. Null
// stands for no annotations as well as for a failure.
const PdfValueArray* PdfPageView::collectAllAnnotations() {
  BusyScope busy(this);
  // The old list goes before any check, so a pointer from an earlier call is dead even when this
  // call returns null.
  if (m_allAnnots != nullptr) {
    PdfValueArray::clear(m_allAnnots);
    PdfMem::free(m_allAnnots);
    m_allAnnots = nullptr;
  }
  PdfAnnotStore* store = m_backend != nullptr ? m_backend->annotStore() : nullptr;
  if (m_controller == nullptr || store == nullptr) return nullptr;
  auto* all = static_cast<PdfValueArray*>(PdfMem::alloc(sizeof(PdfValueArray)));
  if (all == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  PdfValueArray::init(all, kPdfValueBlock);
  const int32_t pages = pageCount();
  KIB_TRY(KrGetContext()) {
    for (int32_t p = 1; p <= pages; ++p) {
      PdfValueArray list;
      if (store->getPageAnnots(p, true, false, &list)) {
        for (int32_t i = 0; i < list.count; ++i) {
          // The appended element is the pointer itself, so the result shares the entries with the
          // per-page list and holds no copies of them.
          const void* entry = static_cast<void* const*>(list.data)[i];
          if (!PdfValueArray::append(all, &entry, sizeof entry)) break;
        }
      }
      PdfValueArray::clear(&list);
    }
  }
  KIB_CATCH(failure) {
    // The time budget ran out: the pages gathered so far stand.
    (void)failure;
  }
  if (all->count == 0) {
    PdfValueArray::clear(all);
    PdfMem::free(all);
    return nullptr;
  }
  m_allAnnots = all;
  return all;
}

// Mode 0 sends nothing, mode 1 looks for the previous annotation and any other mode for the next
// one.
void PdfPageView::postAnnotNavigation(const KrPdfAnnotNavRequest& request) {
  if (request.mode == 0 || m_controller == nullptr || m_hostCallback == nullptr) return;
  KrPdfAnnotNavNotice notice;
  // The rectangle stays all zero if the annotation's own cannot be read; the notice is still sent.
  std::memset(&notice, 0, sizeof notice);
  notice.mode = request.mode;
  PdfAnnotInfo own;
  if (UsesOwnRect(request.rect)) {
    if (m_controller->annotAt(request.page, request.index, &own)) {
      notice.rect[0] = own.rect.left, notice.rect[1] = own.rect.top;
      notice.rect[2] = own.rect.right, notice.rect[3] = own.rect.bottom;
    }
  } else {
    std::memcpy(notice.rect, request.rect, sizeof notice.rect);
  }
  PdfAnnotInfo found;
  std::memset(&found, 0, sizeof found);
  const bool ok = request.mode == 1 ? m_controller->previousAnnot(request.page, request.index, &found)
                                    : m_controller->nextAnnot(request.page, request.index, &found);
  // A null here tells the host there is no neighbour. Otherwise it points to a local, valid only
  // until this method returns.
  notice.found = ok && found.valid ? &found : nullptr;
  {
    PdfViewerHostCall host;
    KrSendHostMessage(m_hostCallback, KrHostMessage{request.code, request.subcode, 0, &notice},
                      request.subcode, &notice);
  }
}

namespace {

struct ValueNotice {
  int32_t count;
  const void* value;
};

}  // namespace

void PdfPageView::postHostRect(const int32_t words[4]) {
  if (words == nullptr || m_hostCallback == nullptr) return;
  // The host is handed a copy, so a write through the message cannot reach the caller's const
  // words.
  int32_t block[4] = {words[0], words[1], words[2], words[3]};
  {
    PdfViewerHostCall host;
    KrSendHostMessage(m_hostCallback, KrHostMessage{1542, 1554, 0, block}, 1554, block);
  }
}

void PdfPageView::postHostValueA(const void* value) {
  if (value == nullptr || m_hostCallback == nullptr) return;
  ValueNotice notice = {1, value};
  {
    PdfViewerHostCall host;
    KrSendHostMessage(m_hostCallback, KrHostMessage{1543, 1541, 0, &notice}, 1541, &notice);
  }
}

// Differs from postHostValueA only in the message code, 1544 in place of 1543.
void PdfPageView::postHostValueB(const void* value) {
  if (value == nullptr || m_hostCallback == nullptr) return;
  ValueNotice notice = {1, value};
  {
    PdfViewerHostCall host;
    KrSendHostMessage(m_hostCallback, KrHostMessage{1544, 1541, 0, &notice}, 1541, &notice);
  }
}
