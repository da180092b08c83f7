// Text search of the document controller: hits of one page at a time,
// stepping through them, page after page with wrap-around.
#include <cstring>

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "common/KrUtf8.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfDocView.h"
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
  if (m_firstShownStart >= 0 && hit->page == m_firstShownPage && hit->first == m_firstShownStart) {
    // Round the whole document and back at the first hit shown.
    const uint8_t shownAny = m_searchActive;
    clearSearch();
    m_searchActive = shownAny;
    endSearch();
    return false;
  }
  if (m_firstShownStart < 0) {
    m_firstShownPage = hit->page;
    m_firstShownStart = hit->first;
  }
  m_currentHit = index;
  m_searchActive = 1;
  m_searchStatus = 1;
  if (m_doc != nullptr && hit->page != m_doc->currentPage) gotoPage(hit->page);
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

bool PdfDocView::searchPages(int32_t direction, int32_t from, int32_t to) {
  const int32_t count = getPageCount();
  if (count < 1) return false;
  if (from < 1) from = 1;
  if (from > count) from = count;
  int32_t searched = 0;
  auto tryPage = [&](int32_t page) {
    if (++searched % kPagesPerCheck == 0) {
      KrCheckTimeSlice();
      if (m_host != nullptr && m_host->isAborted()) return -1;
    }
    if (!searchPage(page)) return 0;
    // Forward searches enter a page at its first hit, backward ones at its last.
    return showHit(direction == 0 ? 0 : int32_t(m_hits.size()) - 1) ? 1 : -1;
  };
  if (direction == 0) {
    for (int32_t p = from; p <= to; ++p) {
      int32_t r = tryPage(p);
      if (r != 0) return r > 0;
    }
    for (int32_t p = 1; p <= from; ++p) {
      int32_t r = tryPage(p);
      if (r != 0) return r > 0;
    }
  } else {
    for (int32_t p = from; p >= to; --p) {
      int32_t r = tryPage(p);
      if (r != 0) return r > 0;
    }
    for (int32_t p = count; p >= from; --p) {
      int32_t r = tryPage(p);
      if (r != 0) return r > 0;
    }
  }
  freeHits();
  return false;
}

bool PdfDocView::findText(const char* text, int32_t direction, bool wholeWord, bool matchCase) {
  if (m_doc == nullptr || m_doc->layout == nullptr || text == nullptr) return false;
  if (m_host != nullptr && m_host->isAborted()) return false;
  direction = direction != 0 ? 1 : 0;
  const int32_t count = getPageCount();
  // The page in view: the controller's current page.
  const int32_t visible = m_doc->currentPage;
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
      m_direction = direction;
      m_startPage = visible;
      m_reversed = 1;
      // Turning round starts the round again from the hit in view.
      const PdfTextHit* h = currentHit();
      m_firstShownStart = -1;
      if (h != nullptr) m_firstShownPage = h->page, m_firstShownStart = h->first;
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
    m_startPage = direction == 1 ? (visible <= 1 ? count : visible - 1) : visible;
    m_searchActive = 0;
    m_reversed = 0;
    m_direction = direction;
    m_firstShownStart = -1;
  }
  if (!repeat || m_hits.size() == 0) {
    m_currentHit = -1;
    if (searchPages(direction, m_startPage, direction == 0 ? count : 1)) return true;
    if (m_searchLength > 0) endSearch();
    return false;
  }
  // Step through the hits of this page, then search on.
  const int32_t next = m_currentHit + (direction == 0 ? 1 : -1);
  if (next >= 0 && unsigned(next) < m_hits.size()) {
    if (showHit(next)) return true;
    return false;
  }
  const int32_t lastPage = m_hits[unsigned(m_currentHit >= 0 ? m_currentHit : 0)]->page;
  freeHits();
  int32_t from = direction == 0 ? (lastPage >= count ? 1 : lastPage + 1)
                                : (lastPage <= 1 ? count : lastPage - 1);
  if (searchPages(direction, from, direction == 0 ? count : 1)) return true;
  if (m_searchLength > 0) endSearch();
  return false;
}

void PdfDocView::endSearch() {
  m_searchStatus = m_searchActive ? 16 : 2;
  m_searchActive = 0;
  m_searchText[0] = 0;
  m_searchLength = 0;
  const int32_t count = getPageCount();
  if (count > 1) {
    int32_t page = m_startPage;
    if (!m_reversed && m_direction == 1) page = m_startPage + 1 > count ? 1 : m_startPage + 1;
    gotoPage(page);
  }
  m_reversed = 0;
}

void PdfDocView::clearSearch() {
  freeHits();
  m_currentHit = -1;
  if (m_searchLength > 0 || m_searchActive) m_searchStatus = m_searchActive ? 16 : 2;
  m_searchActive = 0;
  m_searchText[0] = 0;
  m_searchLength = 0;
  m_firstShownStart = -1;
  m_painted.valid = 0;
}

void PdfDocView::clearSearchHighlight() {
  m_currentHit = -1;
  if (m_searchActive) {
    m_searchActive = 0;
    m_searchText[0] = 0;
    m_searchLength = 0;
    m_firstShownStart = -1;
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
