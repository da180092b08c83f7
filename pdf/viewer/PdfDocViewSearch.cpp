// Text search of the document controller: hits of one page at a time,
// stepping through them, page after page with wrap-around.
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "thread/KrThreadManager.h"

namespace {

// Every 20th page of a search gives other work its turn and may stop it.
constexpr int32_t kPagesPerCheck = 20;

}  // namespace

bool PdfDocView::searchPage(int32_t page) {
  freeHits();
  m_currentHit = -1;
  PdfDocBackend* b = m_doc != nullptr ? m_doc->backend : nullptr;
  if (b == nullptr) return false;
  const PdfTextPage* text = nullptr;
  KIB_TRY(KrGetContext()) { text = b->textPage(page); }
  KIB_CATCH(failure) {
    (void)failure;
    text = nullptr;  // an unreadable page has no hits
  }
  if (text == nullptr) return false;
  if (!text->findAll(m_searchUnits, m_searchLength, m_matchCase != 0, m_wholeWord != 0, &m_hits)) {
    freeHits();
    return false;
  }
  return m_hits.size() > 0;
}

bool PdfDocView::showHit(int32_t index) {
  if (index < 0 || unsigned(index) >= m_hits.size()) return false;
  const PdfTextHit* hit = m_hits[unsigned(index)];
  m_currentHit = index;
  m_searchActive = 1;
  m_searchStatus = 1;
  if (m_doc != nullptr && hit->page != m_doc->currentPage) gotoPage(hit->page, nullptr, false, true);
  m_painted.valid = 0;
  // The hit's first rectangle glides to the middle of the view.
  if (m_doc != nullptr && m_doc->layout != nullptr && hit->rects.size() >= 4) {
    m_animator.stop();
    // In reflow mode the hit is where the reflow put its characters.
    agg::pod_bvector<float> reflowed;
    const agg::pod_bvector<float>& rects = reflowHitRects(*hit, &reflowed) ? reflowed : hit->rects;
    int32_t r[4];
    pageRectToView(hit->page, int32_t(rects[0]), int32_t(rects[1]), int32_t(rects[2]),
                   int32_t(rects[3]), r);
    const int32_t dx = (r[0] + r[2]) / 2 - m_viewWidth / 2;
    const int32_t dy = (r[1] + r[3]) / 2 - m_viewHeight / 2;
    if (dx != 0 || dy != 0) m_animator.startScroll(dx, dy, 500);
  }
  return true;
}

void PdfDocView::resetVisited() {
  const int32_t count = getPageCount();
  if (m_visitedSize != count) {
    PdfMem::free(m_visited);
    m_visited = count > 0 ? static_cast<uint8_t*>(PdfMem::alloc(count)) : nullptr;
    m_visitedSize = m_visited != nullptr ? count : 0;
    if (m_visited == nullptr && count > 0) PdfSetError(-1);
  }
  if (m_visited != nullptr) std::memset(m_visited, 0, size_t(m_visitedSize));
  m_visitedCount = 0;
}

bool PdfDocView::markVisited(int32_t page) {
  if (m_visited == nullptr) return true;  // without flags: one round is all there is
  if (page >= 1 && page <= m_visitedSize && m_visited[page - 1] == 0) {
    m_visited[page - 1] = 1;
    ++m_visitedCount;
  }
  return m_visitedCount >= m_visitedSize;
}

// Searches on from `page` in the search's direction, page after page and
// round past either end, until a page shows a hit (true) or every page has
// been left without one since the search started or turned (false). Every
// 20th page other work gets its turn and a stop asked for ends the search.
bool PdfDocView::searchPages(int32_t direction, int32_t page, int32_t) {
  const int32_t count = getPageCount();
  if (count < 1) return false;
  if (page < 1) page = count;
  if (page > count) page = 1;
  freeHits();
  for (int32_t searched = 1; searched <= count + 1; ++searched) {
    if (searched % kPagesPerCheck == 0) {
      {
        // Other work (the host's queries among it) gets its turn: the
        // viewer's lock goes with it, and nothing of the cache is held.
        PdfViewerHostCall turn;
        KrCheckTimeSlice();
      }
      if (m_host != nullptr && m_host->isAborted()) return false;
    }
    if ((m_visited == nullptr || m_visited[page - 1] == 0) && searchPage(page)) {
      // Forward searches enter a page at its first hit, backward ones at its last.
      return showHit(direction == 0 ? 0 : int32_t(m_hits.size()) - 1);
    }
    if (markVisited(page) && m_visited != nullptr) break;
    if (m_visited == nullptr && searched >= count) break;
    page = direction == 0 ? (page >= count ? 1 : page + 1) : (page <= 1 ? count : page - 1);
  }
  freeHits();
  return false;
}

bool PdfDocView::findText(const char* text, int32_t direction, bool wholeWord, bool matchCase) {
  if (m_doc == nullptr || m_doc->layout == nullptr || text == nullptr) return false;
  if (m_host != nullptr && m_host->isAborted()) return false;
  direction = direction != 0 ? 1 : 0;
  const int32_t count = getPageCount();
  // The page in view: the one under the scroll origin (a drag moves the
  // origin without making its page the current one).
  const int32_t visible = getVisiblePage();
  char stored[129];
  size_t n = strnlen(text, 128);
  std::memcpy(stored, text, n);
  stored[n] = 0;
  bool blank = true;
  for (size_t i = 0; i < n && blank; ++i) blank = stored[i] == ' ';
  if (blank) {
    m_searchStatus = 2;
    return false;
  }
  const bool repeat = m_searchLength > 0 && std::strcmp(stored, m_searchText) == 0 &&
                      m_wholeWord == (wholeWord ? 1 : 0) && m_matchCase == (matchCase ? 1 : 0);
  if (repeat) {
    if (direction != m_direction) {
      // Turning round counts the pages afresh from the hit in view, and
      // the search then ends on the page it turned on.
      m_direction = direction;
      m_startPage = visible;
      m_reversed = 1;
      resetVisited();
    }
  } else {
    clearSearch();
    int32_t units = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(stored), int32_t(n),
                                 reinterpret_cast<uint16_t*>(m_searchUnits), 129);
    if (units <= 0) {
      m_searchStatus = 2;
      return false;
    }
    std::memcpy(m_searchText, stored, n + 1);
    m_searchLength = units;
    m_wholeWord = wholeWord ? 1 : 0;
    m_matchCase = matchCase ? 1 : 0;
    // Backward searches begin with the page before the one in view.
    m_startPage = visible;
    m_searchActive = 0;
    m_reversed = 0;
    m_direction = direction;
    resetVisited();
  }
  if (!repeat || m_hits.size() == 0) {
    m_currentHit = -1;
    const int32_t first = direction == 0 ? visible : (visible <= 1 ? count : visible - 1);
    if (searchPages(direction, first, 0)) return true;
    if (m_searchLength > 0) endSearch();
    return false;
  }
  // Step through the hits of this page, then search on.
  const int32_t next = m_currentHit + (direction == 0 ? 1 : -1);
  if (next >= 0 && unsigned(next) < m_hits.size()) return showHit(next);
  // The page is left without a further hit in this direction.
  const int32_t lastPage = m_hits[unsigned(m_currentHit >= 0 ? m_currentHit : 0)]->page;
  freeHits();
  if (!markVisited(lastPage)) {
    const int32_t from = direction == 0 ? (lastPage >= count ? 1 : lastPage + 1)
                                        : (lastPage <= 1 ? count : lastPage - 1);
    if (searchPages(direction, from, 0)) return true;
  }
  if (m_searchLength > 0) endSearch();
  return false;
}

void PdfDocView::endSearch() {
  m_searchStatus = m_searchActive ? 16 : 2;
  m_searchActive = 0;
  m_searchText[0] = 0;
  m_searchLength = 0;
  m_reversed = 0;
  freeHits();
  m_currentHit = -1;
  // The page the search started on is shown again, from its start.
  if (getPageCount() > 1) gotoPage(m_startPage, nullptr, true);
  m_painted.valid = 0;
}

void PdfDocView::clearSearch() {
  freeHits();
  m_currentHit = -1;
  if (m_selEnd <= m_selFirst) selectionHandle = PdfSelectionHandleRecord();
  if (m_searchLength > 0 || m_searchActive) m_searchStatus = m_searchActive ? 16 : 2;
  m_searchActive = 0;
  m_searchText[0] = 0;
  m_searchLength = 0;
  m_painted.valid = 0;
}

void PdfDocView::clearSearchHighlight() {
  m_currentHit = -1;
  if (m_selEnd <= m_selFirst) selectionHandle = PdfSelectionHandleRecord();
  if (m_searchActive) {
    m_searchActive = 0;
    m_searchText[0] = 0;
    m_searchLength = 0;
  }
  m_painted.valid = 0;
}

int32_t PdfDocView::currentHitViewRects(int32_t* out, int32_t capacity) {
  const PdfTextHit* hit = currentHit();
  if (hit == nullptr || out == nullptr || capacity < 1) return 0;
  agg::pod_bvector<float> reflowed;
  const agg::pod_bvector<float>& rects = reflowHitRects(*hit, &reflowed) ? reflowed : hit->rects;
  int32_t n = 0;
  for (unsigned i = 0; i + 3 < rects.size(); i += 4) {
    int32_t r[4];
    pageRectToView(hit->page, int32_t(rects[i]), int32_t(rects[i + 1]),
                   int32_t(rects[i + 2] + 0.999f), int32_t(rects[i + 3] + 0.999f), r);
    // A rectangle overlapping the previous one vertically extends it.
    if (n > 0 && r[1] < out[4 * (n - 1) + 3] && r[3] > out[4 * (n - 1) + 1]) {
      int32_t* p = out + 4 * (n - 1);
      p[0] = r[0] < p[0] ? r[0] : p[0], p[1] = r[1] < p[1] ? r[1] : p[1];
      p[2] = r[2] > p[2] ? r[2] : p[2], p[3] = r[3] > p[3] ? r[3] : p[3];
      continue;
    }
    if (n >= capacity) break;
    for (int k = 0; k < 4; ++k) out[4 * n + k] = r[k];
    ++n;
  }
  return n;
}

bool PdfDocView::showOccurrence(int32_t page, int32_t index, const KrChar* units, int32_t length,
                                bool matchCase) {
  if (m_doc == nullptr || units == nullptr || length <= 0 || length > 128 || index < 0) return false;
  clearSearch();
  for (int32_t i = 0; i < length; ++i) m_searchUnits[i] = units[i];
  m_searchLength = length;
  m_matchCase = matchCase ? 1 : 0;
  m_wholeWord = 0;
  const bool found = searchPage(page) && unsigned(index) < m_hits.size() && showHit(index);
  // The hit stays shown; no search goes on from it.
  m_searchLength = 0;
  m_searchText[0] = 0;
  if (!found) freeHits();
  return found;
}
