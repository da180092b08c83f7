/*
 * Turns a go-to link action into a page number and a position in hundredths. init picks the
 * destination, either the action's own or one looked up by name in the catalog; getPage and
 * getPosition then read it on demand. A destination held by the action is only borrowed, so the
 * action must outlive its use here.
 */
#include "pdf/viewer/PdfDestResolver.h"

#include <cmath>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/viewer/PdfDocBackend.h"

namespace {

// Truncated toward zero; values beyond 32 bits (a damaged file) give 0.
int32_t Hundredths(double v) {
  // 12.345 gives 1234; NaN and infinity also give 0.
  const double h = std::trunc(v * 100.0);
  return std::isfinite(h) && std::fabs(h) < 2147483647.0 ? static_cast<int32_t>(h) : 0;
}

}  // namespace

void PdfDestResolver::init(const PdfLinkAction* action, PdfDocBackend* backend) {
  release();
  m_dest = nullptr;
  m_page = -1;
  m_backend = backend;
  if (action == nullptr || !action->isOk() || action->getKind() != actionGoTo) return;
  const auto* go = static_cast<const PdfLinkGoTo*>(action);
  if (go->m_dest != nullptr) {
    m_dest = go->m_dest;
  } else if (go->m_namedDest != nullptr && backend != nullptr && backend->document() != nullptr) {
    PdfCatalog* catalog = backend->document()->getCatalog();
    if (catalog != nullptr) m_work = catalog->findDest(go->m_namedDest);
    // m_work owns the looked-up destination and m_dest merely points at it, so release deletes
    // only m_work.
    m_dest = m_work;
  }
  if (m_dest != nullptr && !m_dest->isOk()) m_dest = nullptr;
}

void PdfDestResolver::release() {
  delete m_work;
  m_work = nullptr;
  m_dest = nullptr;
}

// The result is cached, with -1 meaning not yet resolved. Without a destination it is 1; a page
// reference that cannot be found gives 0.
int32_t PdfDestResolver::getPage() {
  if (m_page >= 0) return m_page;
  if (m_dest == nullptr) {
    m_page = 1;
  } else if (!m_dest->m_isPageRef) {
    m_page = m_dest->m_pageNum;
  } else {
    PdfCatalog* catalog = m_backend != nullptr && m_backend->document() != nullptr
                              ? m_backend->document()->getCatalog()
                              : nullptr;
    m_page = catalog != nullptr ? catalog->findPage(m_dest->m_pageRef.num, m_dest->m_pageRef.gen) : 0;
    if (m_page < 0) m_page = 0;
  }
  return m_page;
}

void PdfDestResolver::getPosition(int32_t* x, int32_t* y) {
  *x = m_dest != nullptr ? Hundredths(m_dest->m_left) : 0;
  *y = m_dest != nullptr ? Hundredths(m_dest->m_top) : 0;
  // A zero top counts as a real position only when m_changeTop is set; otherwise the page height
  // stands in, so 792 becomes 79200.
  if (m_dest != nullptr && (*y != 0 || m_dest->m_changeTop)) return;
  if (m_backend == nullptr) return;
  const int32_t page = getPage();
  KIB_TRY(KrGetContext()) { *y = m_backend->getPageHeight(page) * 100; }
  // On failure *y stays 0.
  KIB_CATCH(failure) { failure.release(); }
}
