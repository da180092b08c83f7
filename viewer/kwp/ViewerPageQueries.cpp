#include "viewer/kwp/ViewerPageQueries.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/kwp/PaintKwp_p.h"

namespace {

// twips x (dpi x zoom) / 14,400,000, rounded half away from zero.
int32_t Scaled(int64_t twips, int32_t factor) { return KwpView::toPixels(twips, factor); }

// The factor of a page record: its two inputs when both are set, else the
// view's resolution times its zoom.
int32_t Factor(const int32_t* record, int32_t resolution, int32_t zoom) {
  const int64_t given = int64_t(record[4]) * record[5];
  const int64_t f = record[4] != 0 && record[5] != 0 ? given : int64_t(resolution) * zoom;
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(f, 0), INT32_MAX));
}

// The size of a page in twips: the laid-out page, or for a slide not loaded
// yet the presentation's slide size.
bool PageSize(const KwpDoc* doc, int32_t page, int64_t* width, int64_t* height) {
  if (const KwpPage* p = doc->getPageAt(page)) {
    *width = p->getWidth();
    *height = p->getHeight();
    return true;
  }
  if (!paintkwp::Presentation(doc) || page < 1 || page > doc->getPageCount()) return false;
  *width = doc->m_nSlideW;
  *height = doc->m_nSlideH;
  return true;
}

bool IsSheetFormat() {
  const int32_t format = KrGetFileFormat();
  return format == 10 || format == 19;
}

// The pages on the screen, as the whole layout has them: pages left
// pending are laid out first when the screen reaches them.
void LayShownPages(KwpDoc* doc) { LayPendingPagesRead_KWP(std::max(doc->m_view.lastVisiblePage, 1)); }

}  // namespace

int32_t ViewerGetPageDisplayCount() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  LayShownPages(doc);
  return std::max(doc->m_view.lastVisiblePage - doc->m_view.firstVisiblePage + 1, 0);
}

int32_t ViewerGetPageDisplayInfo(int32_t* records, int32_t count) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || records == nullptr) return 0;
  LayShownPages(doc);
  const KwpView& view = doc->m_view;
  const int32_t first = view.firstVisiblePage, last = view.lastVisiblePage;
  if (first > last) return 1;
  if (count != last - first + 1) return 0;
  const int32_t screenW = paintkwp::ScreenW(), screenH = paintkwp::ScreenH();
  const int32_t fx = view.scaleX(), fy = view.scaleY();
  for (int32_t p = first; p <= last; ++p) {
    int64_t w = 0, h = 0;
    if (!PageSize(doc, p, &w, &h)) return 0;
    int32_t* r = records + int64_t(p - first) * kViewerPageDisplayWords;
    r[0] = p;
    r[1] = Scaled(w, fx);
    r[2] = Scaled(h, fy);
    r[3] = Scaled(view.pageX(p) - view.scrollX, fx);
    r[4] = Scaled(view.pageY(p) - view.scrollY, fy);
    r[5] = r[3] < 0 ? -r[3] : 0;
    r[6] = r[4] < 0 ? -r[4] : 0;
    r[7] = r[3] >= 0 ? std::min(screenW - r[3], r[1]) : std::min(r[3] + r[1], screenW);
    r[8] = r[4] >= 0 ? std::min(screenH - r[4], r[2]) : std::min(r[4] + r[2], screenH);
  }
  return 1;
}

int32_t ViewerGetPageInfo(int32_t page, int32_t* record) {
  if (record == nullptr) return 0;
  if (IsSheetFormat()) {
    // A workbook's pages are its sheets; the size of the one shown is known.
    KrDocView* view = KrGetDocument();
    if (view == nullptr || page != view->m_nCurPage || view->m_nSheetPageW <= 0 ||
        view->m_nSheetPageH <= 0) {
      return 0;
    }
    const int32_t f = Factor(record, view->m_nResX, view->m_nZoom);
    record[0] = record[1] = 0;
    record[2] = Scaled(view->m_nSheetPageW, f);
    record[3] = Scaled(view->m_nSheetPageH, f);
    return 1;
  }
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  // A page past the pending page, or one the whole layout adds, is laid
  // out first.
  LayPendingPagesRead_KWP(std::max(page, 1));
  const KwpView& view = doc->m_view;
  int64_t w = 0, h = 0;
  if (!PageSize(doc, page, &w, &h)) return 0;
  const int32_t f = Factor(record, view.resX, view.zoom);
  const KwpCanvasPoint* pos = view.pagePos(page);
  if (pos == nullptr) pos = view.pagePos(1);
  record[0] = pos != nullptr ? Scaled(pos->x, f) : 0;
  record[1] = pos != nullptr ? Scaled(pos->y, f) : 0;
  record[2] = Scaled(w, f);
  record[3] = Scaled(h, f);
  return 1;
}
