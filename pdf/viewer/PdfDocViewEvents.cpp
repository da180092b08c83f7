// The controller's handling of the document's events: what the loader and
// the background page work tell through the document's event sink. The
// page layout stands for the page renderer (it is made when the view
// becomes ready and draws the pages), the page table for the page cache,
// and a repaint is the controller's repaint, made only while the host
// shows the controller's view. This engine reads a document whole when it
// opens it, so the events a loading document sends (a refresh while it
// loads, a page shown before the rest arrived) find it loaded.
#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageTable.h"
#include "platform/BTime.h"

namespace {

// The events that name a page; one for a page out of view is ignored.
bool NamesPage(int32_t event) {
  return event == 7 || event == 9 || event == 10 || event == 12 || event == 17 || event == 18;
}

}  // namespace

void PdfDocView::onEvent(int32_t code, int32_t argument) {
  onDocumentEvent(code, argument);
  if (m_listener != nullptr) m_listener->notify(code, argument);
}

bool PdfDocView::isPageVisible(int32_t page) {
  if (m_doc == nullptr) return false;
  if (page == m_doc->currentPage) return true;
  PdfPageLayout* l = m_doc->layout;
  if (l == nullptr) return false;
  const int32_t flow = (m_doc->viewMode & kPdfViewHorizontal) != 0 ? l->scrollX() : l->scrollY();
  const int32_t first = l->firstVisiblePage(flow);
  return page >= first && page <= l->lastVisiblePage(first, flow);
}

void PdfDocView::cancelRendering() {
  if (m_doc != nullptr && m_doc->layout != nullptr) m_doc->layout->setCancelled(true);
}

int32_t PdfDocView::onDocumentEvent(int32_t event, int32_t argument) {
  PdfViewDocument* d = m_doc;
  if (d == nullptr) return 0;
  if (NamesPage(event) && !isPageVisible(argument)) return 0;
  const bool shown = m_host == nullptr || m_host->showsView();
  auto repaint = [&] {
    if (shown) redraw();
  };
  auto invalidate = [&] {
    m_painted.valid = 0;
    if (d->layout != nullptr) d->layout->invalidate();
  };
  PdfDocBackend* b = d->backend;
  const bool loaded = b != nullptr && b->isOpen();
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    switch (event) {
      case 1:
        d->closed = 1;
        repaint();
        break;
      case 3: {
        if (d->layout == nullptr) {
          makeLayout(m_host != nullptr ? m_host->backgroundColor() : 0xFFD0D0D0u);
          if (d->layout == nullptr) {
            PdfSetError(-1);
            break;
          }
        }
        d->ready = 1;
        if (d->restorePage != 0) d->currentPage = d->savedPage;
        const int32_t count = getPageCount();
        if (count < 1) break;
        int32_t page = d->currentPage;
        if (page < 1) page = 1;
        if (page > count) page = count;
        d->zoom = kPdfZoomFitPage;
        gotoPage(page, nullptr, true);
        break;
      }
      case 5:
        invalidate();
        repaint();
        break;
      case 6: {
        // A refresh while the document loads, at most every half second.
        const uint32_t t = BGetTickCount() / 1000;
        if (!loaded && m_searchActive == 0 && (b == nullptr || b->renderPhase() == 0) &&
            t - d->notedTime >= 501) {
          d->notedTime = t;
          invalidate();
          repaint();
        }
        break;
      }
      case 7:
        d->notedTime = 0;
        break;
      case 14: {
        // Memory ran short: the bitmaps of the pages out of view go.
        PdfPageTable* table = b != nullptr ? b->pageTable() : nullptr;
        for (int32_t p = 1; table != nullptr && p <= getPageCount(); ++p) {
          const PdfPageRecord* r = table->getRecord(p, false);
          if (r != nullptr && r->bitmap != nullptr && !isPageVisible(p)) table->setBitmap(p, nullptr);
        }
        invalidate();
        repaint();
        break;
      }
      default:
        break;
    }
    if (d->ready != 0) {
      switch (event) {
        case 9:
          d->finished = 1;
          invalidate();
          repaint();
          break;
        case 10:
          d->shown = 1;
          if (loaded) {
            invalidate();
            repaint();
          } else {
            requestVisiblePages();
          }
          d->pageChanged = 1;
          if (m_listener != nullptr) m_listener->pageChanged(d->currentPage);
          break;
        case 12:
          cancelRendering();
          break;
        case 13:
          if (m_listener != nullptr) m_listener->pageChanged(d->currentPage);
          break;
        case 15:
          // The page table took the page's recording when it was made.
          d->rendered = 1;
          d->dirty = 1;
          break;
        case 16:
          if (!loaded && isPageVisible(argument)) repaint();
          break;
        case 17:
          d->loaded = 1;
          requestVisiblePages();
          break;
        case 18:
          repaint();
          break;
        default:
          break;
      }
    }
  }
  KIB_CATCH(failure) {
    d->closed = 1;
    failure.release();
  }
  return 0;
}
