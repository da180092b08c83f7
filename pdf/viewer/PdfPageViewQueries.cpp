// The page view's answers to the host's document queries: annotations of a
// page, saving, page text, selection and rectangles for the view.
#include <cmath>

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfTextPage.h"

PdfViewAnnotList::~PdfViewAnnotList() { PdfMem::free(m_entries); }

bool PdfViewAnnotList::append(const PdfViewAnnotEntry& entry) {
  if (m_count == m_capacity) {
    const int32_t grown = m_capacity < 16 ? 16 : m_capacity * 2;
    if (grown <= m_capacity) return false;
    void* p = PdfMem::reallocArray(m_entries, grown, sizeof(PdfViewAnnotEntry));
    if (p == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_entries = static_cast<PdfViewAnnotEntry*>(p);
    m_capacity = grown;
  }
  m_entries[m_count++] = entry;
  return true;
}

void PdfViewAnnotList::clear() {
  PdfMem::free(m_entries);
  m_entries = nullptr;
  m_count = m_capacity = 0;
}

PdfAnnotList* PdfPageView::loadPageAnnots(int32_t page) const {
  if (m_backend == nullptr || m_backend->document() == nullptr || page < 1 || page > pageCount()) {
    return nullptr;
  }
  PdfPage* p = m_backend->getPage(page);
  PdfDocument* doc = m_backend->document();
  if (p == nullptr || p->getAnnotsNF()->isNull()) return nullptr;
  PdfAnnotList* list = nullptr;
  KIB_TRY(KrGetContext()) {
    list = new PdfAnnotList(doc->getXRef(), doc->getCatalog(), p->getAnnotsNF());
  }
  KIB_CATCH(failure) {
    (void)failure;
    list = nullptr;  // a damaged array: the partly read list went with the frame
  }
  if (list != nullptr && list->getCount() == 0) {
    delete list;
    list = nullptr;
  }
  return list;
}

bool PdfPageView::hasAnnotsOnPage(int32_t page) const {
  PdfAnnotList* list = loadPageAnnots(page);
  if (list == nullptr) return false;
  bool found = false;
  for (int32_t i = 0; i < list->getCount() && !found; ++i)
    found = list->get(i)->kind() != kPdfAnnotLink;
  delete list;
  return found;
}

bool PdfPageView::collectAnnotations(int32_t page, PdfViewAnnotList* out) const {
  if (out == nullptr) return false;
  PdfAnnotList* list = loadPageAnnots(page);
  if (list == nullptr) return true;
  bool ok = true;
  for (int32_t i = 0; i < list->getCount() && ok; ++i) {
    const PdfAnnot* a = list->get(i);
    const int32_t kind = a->kind();
    if (kind == kPdfAnnotLink || kind == kPdfAnnotPopup || kind == kPdfAnnotWidget) continue;
    PdfViewAnnotEntry e;
    e.page = page;
    e.kind = kind;
    for (int k = 0; k < 4; ++k) e.rect[k] = a->rect()[k];
    e.flags = a->flags();
    ok = out->append(e);
  }
  delete list;
  return ok;
}

bool PdfPageView::saveDocument(const char*) { return false; }

KrString PdfPageView::getPageText(int32_t page, int32_t) const {
  if (m_backend == nullptr || !isOpen() || page < 1 || page > pageCount()) return KrString();
  const PdfTextPage* text = nullptr;
  KIB_TRY(KrGetContext()) { text = m_backend->textPage(page); }
  KIB_CATCH(failure) {
    (void)failure;
    text = nullptr;  // a page that cannot be read has no text
  }
  return text != nullptr ? text->text() : KrString();
}

int32_t PdfPageView::selectionCommand(int32_t code) {
  if (m_controller == nullptr || !isOpen()) return 0;
  switch (code) {
    case 0:
      m_controller->selectionMode = 0;
      m_controller->redraw();
      break;
    case 1:
      m_controller->selectionMode = 4;
      break;
    case 2:
      m_controller->selectionMode = 3;
      break;
    default:
      break;
  }
  return 1;
}

int32_t PdfPageView::getTextRectsForArea(int32_t page, const float* rects, int32_t count,
                                         int32_t mode, float* out, int32_t capacity) {
  if (m_controller == nullptr || !isOpen() || rects == nullptr || out == nullptr || count < 1 ||
      page < 1 || page > pageCount()) {
    return 0;
  }
  // The text under a rectangle comes with the page text; without it the
  // range is empty.
  if (mode == 1 || mode == 2) return 0;
  int32_t written = 0;
  for (int32_t i = 0; i < count && written < capacity; ++i) {
    const float* r = rects + int64_t(i) * 4;
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]) ||
        !std::isfinite(r[3])) {
      continue;
    }
    // Page units stay far inside 32 bits (a 200-inch page is 60,000).
    auto clampUnit = [](float v) { return v < -1e8f ? -1e8f : v > 1e8f ? 1e8f : v; };
    const int32_t x = static_cast<int32_t>(clampUnit(r[0]));
    const int32_t y = static_cast<int32_t>(clampUnit(r[1]));
    const int32_t w = static_cast<int32_t>(clampUnit(r[2] - r[0]));
    const int32_t h = static_cast<int32_t>(clampUnit(r[3] - r[1]));
    int32_t v[4];
    m_controller->pageRectToView(page, x, y, w, h, v);
    float* o = out + int64_t(written) * 4;
    for (int k = 0; k < 4; ++k) o[k] = static_cast<float>(v[k]);
    ++written;
  }
  return written;
}
