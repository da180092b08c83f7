// Text-reflow mode of the controller: pages are shown as their text laid
// out again into the view's width (PdfTextReflow), each page as long as its
// reflowed text. The layout keeps each page's stops and extent; the
// controller keeps the last few reflows for drawing and for the text
// queries in reflow coordinates.
#include <algorithm>
#include <cmath>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KibTry.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfTextReflow.h"
#include "skia/SkiaCanvas.h"

using krskia::SkiaCanvas;
using krskia::SkiaIRect;
using krskia::SkiaRect;

// Turns pages into reflowed text and serves it to painting and to the text queries. reflowOf is
// the hub: it looks a page up in m_reflows, or builds it and passes its extent and stops to the
// layout before caching it. reflowVisiblePages fills that cache for the pages in view,
// drawReflowPage paints one reflow from a page's display list, and the remaining methods map
// between view points, characters and reflowed positions. The view owns the cached reflows, so
// pointers from reflowOf die when their slot is evicted or freeReflows runs.
void PdfDocView::freeReflows() {
  for (PdfTextReflow*& r : m_reflows) {
    delete r;
    r = nullptr;
  }
}

// A fortieth of the view's width, but at least 4: a width of 800 gives 20, while 120 gives 3 and
// is raised to 4.
int32_t PdfDocView::reflowMargin() const { return std::max(4, m_viewWidth / 40); }

// The document stores hundredths of a percent, so 15000 becomes 150 before the limits are applied.
double PdfDocView::reflowPercent() const {
  const double z = m_doc != nullptr ? m_doc->reflowZoom / 100.0 : 100.0;
  return std::min(std::max(z, double(kPdfReflowZoomMin)), double(kPdfReflowZoomMax));
}

// The slots are ordered by last use, newest first. With build false this is a pure lookup that may
// return null; with build true, null means that the page has no text or that a step failed.
const PdfTextReflow* PdfDocView::reflowOf(int32_t page, bool build) {
  if (m_doc == nullptr || m_doc->layout == nullptr || m_doc->backend == nullptr) return nullptr;
  const double zoom = reflowPercent();
  for (int32_t i = 0; i < kReflowsKept; ++i) {
    PdfTextReflow* r = m_reflows[i];
    if (r == nullptr || r->page() != page) continue;
    // A page's newest reflow comes before its older ones, so a mismatch here ends the search. The
    // outdated entry stays until it is pushed out of the last slot.
    if (r->width() != m_viewWidth || r->zoom() != zoom) break;  // made for another view
    // Moves the hit to the front and the ones before it down one slot: A B C with a hit on C
    // becomes C A B.
    for (int32_t k = i; k > 0; --k) m_reflows[k] = m_reflows[k - 1];
    m_reflows[0] = r;
    return r;
  }
  if (!build) return nullptr;
  PdfPageLayout* l = m_doc->layout;
  const PdfTextPage* text = nullptr;
  // Declared outside the guarded block so that the failure branch can delete a reflow left half
  // made.
  PdfTextReflow* r = nullptr;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    text = m_doc->backend->textPage(page);
    if (text != nullptr) {
      r = new PdfTextReflow();
      if (r == nullptr) PdfSetError(-1);
    }
    if (r != nullptr) {
      const uint32_t options = l->isHorizontal() ? PdfTextReflow::kPaged : 0;
      r->reflowPage(*text, m_viewWidth, m_viewHeight, reflowMargin(), zoom, options);
    }
  }
  KIB_CATCH(failure) {
    delete r;
    failure.release();
    return nullptr;
  }
  if (r == nullptr) return nullptr;
  // The layout gets the page's extent and its stops.
  agg::pod_bvector<PdfReflowStop> stops;
  bool ok = true;
  try {
    for (int32_t i = 0; i < r->lineCount(); ++i) {
      const PdfReflowLine& line = r->lineAt(i);
      stops.add({line.left, line.top, line.right, line.bottom, line.kind, line.block, line.index});
    }
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    ok = false;
  }
  agg::pod_array<PdfReflowStop> flat;
  if (ok && stops.size() > 0) {
    flat.resize(stops.size());
    // The vector stores its elements in separate blocks, while the layout takes one pointer and a
    // count, hence the flat copy.
    stops.serialize(reinterpret_cast<agg::int8u*>(&flat[0]));
  }
  // The reflow enters the cache only once the layout has accepted it; a refusal leaves the cached
  // entries as they were.
  if (!ok || !l->reflowPage(page, r->extent(), stops.size() > 0 ? &flat[0] : nullptr,
                            int32_t(stops.size()))) {
    delete r;
    return nullptr;
  }
  // The least recently used reflow goes. A pointer returned earlier can therefore be invalidated
  // by later builds, even those for other pages.
  delete m_reflows[kReflowsKept - 1];
  for (int32_t k = kReflowsKept - 1; k > 0; --k) m_reflows[k] = m_reflows[k - 1];
  m_reflows[0] = r;
  return r;
}

void PdfDocView::reflowVisiblePages() {
  if (m_doc == nullptr || m_doc->layout == nullptr || !m_doc->isReflowActive()) return;
  PdfPageLayout* l = m_doc->layout;
  if (!l->isReflow()) l->setReflowMode(true);
  // Reflowing a page changes its length and so what else is in view: go
  // on until every page in view is reflowed (each page once).
  for (int32_t round = 0; round < kReflowsKept; ++round) {
    // Computed anew each round, because the new page lengths can shift which pages the origin
    // shows.
    const int32_t flow = l->flowOf(l->scrollX(), l->scrollY());
    const int32_t first = l->firstVisiblePage(flow);
    const int32_t last = isSinglePageMode() ? first : l->lastVisiblePage(first, flow);
    bool changed = false;
    // Stays one page below the number of slots, so the pages of one round cannot push each other
    // out of the cache.
    for (int32_t p = first; p <= last && p - first < kReflowsKept - 1; ++p) {
      if (l->isPageReflowed(p) && reflowOf(p, false) != nullptr) continue;
      // Only a successful reflow counts as a change, so a page that cannot be reflowed does not
      // keep the rounds going.
      if (reflowOf(p, true) != nullptr) changed = true;
    }
    if (!changed) break;
  }
}

void PdfDocView::leaveReflow() {
  if (m_doc == nullptr || !m_doc->isReflowActive()) return;
  setZoom(0, m_doc->zoom, nullptr, 0);
  m_painted.valid = 0;
}

void PdfDocView::drawReflowPage(SkiaCanvas* canvas, const PdfDisplayList* list,
                                const PdfTextReflow& reflow, const SkiaIRect& region, double left,
                                double top) {
  for (int32_t i = 0; i < reflow.lineCount(); ++i) {
    const PdfReflowLine& line = reflow.lineAt(i);
    // Line boxes are relative to the page, hence the added offsets. A line that merely touches the
    // region's edge is skipped.
    if (line.right + left <= region.left || line.left + left >= region.right ||
        line.bottom + top <= region.top || line.top + top >= region.bottom) {
      continue;
    }
    PdfCheckTimeBudget();
    // Each run is the page under it, moved and scaled: the recording is
    // drawn through the run's transform and clipped to where it lands.
    for (int32_t k = line.firstRun; k < line.endRun; ++k) {
      const PdfReflowRun& run = reflow.runAt(k);
      const double x0 = left + run.dstLeft, y0 = top + run.dstTop;
      const double x1 = x0 + (run.srcRight - run.srcLeft) * run.scale;
      const double y1 = y0 + (run.srcBottom - run.srcTop) * run.scale;
      // Rounded outwards so partly covered pixels are kept: a run from 10.3 to 50.2 is clipped to
      // 10 and 51, then cut to the region.
      const int32_t cl = std::max(region.left, static_cast<int32_t>(std::floor(x0)));
      const int32_t ct = std::max(region.top, static_cast<int32_t>(std::floor(y0)));
      const int32_t cr = std::min(region.right, static_cast<int32_t>(std::ceil(x1)));
      const int32_t cb = std::min(region.bottom, static_cast<int32_t>(std::ceil(y1)));
      if (cl >= cr || ct >= cb) continue;
      // The offset that puts the run's source corner at its target: with srcLeft 100, scale 1.5
      // and x0 20, ox is 130, and 100 * 1.5 - 130 gives 20 again.
      const double ox = run.srcLeft * double(run.scale) - x0, oy = run.srcTop * double(run.scale) - y0;
      // Written as a negated test so that NaN is rejected too; the limit keeps the rounded offsets
      // within int32_t.
      if (!(std::fabs(ox) < 1e9 && std::fabs(oy) < 1e9)) continue;  // no sensible place
      // Clips intersect, so without a save and restore around each run the next one would be cut
      // by this one's clip.
      canvas->save();
      canvas->clipRect(SkiaRect::make(float(cl), float(ct), float(cr), float(cb)));
      PdfRenderContext rc;
      rc.canvas = canvas;
      rc.bitmap = &m_bitmap;
      rc.setup(double(run.scale) * 65536.0, 65536.0,
               static_cast<int32_t>(std::lround(ox)), static_cast<int32_t>(std::lround(oy)),
               SkiaIRect::make(cl, ct, cr, cb), 0xFFFFFFFFu, 0xFF000000u, nullptr);
      list->draw(rc);
      canvas->restore();
    }
  }
}

bool PdfDocView::reflowLineRects(int32_t page, const PdfTextPage& text, int32_t first, int32_t end,
                                 agg::pod_bvector<float>* out) {
  // Looks up without building, so the caller must have had the page reflowed first; otherwise out
  // stays untouched.
  const PdfTextReflow* r = reflowOf(page, false);
  if (r == nullptr) return false;
  r->lineRects(text, first, end, out);
  return true;
}

bool PdfDocView::reflowHitRects(const PdfTextHit& hit, agg::pod_bvector<float>* out) {
  if (!isReflowMode() || m_doc->backend == nullptr) return false;
  const PdfTextPage* t = nullptr;
  KIB_TRY(KrGetContext()) { t = m_doc->backend->textPage(hit.page); }
  KIB_CATCH(failure) {
    failure.release();
    t = nullptr;
  }
  // Building here is what lets the lookup in reflowLineRects succeed.
  if (t == nullptr || reflowOf(hit.page, true) == nullptr) return false;
  // Fewer than four floats is not one whole rectangle; on false, showHit and currentHitViewRects
  // use the hit's own rectangles instead.
  return reflowLineRects(hit.page, *t, hit.first, hit.end, out) && out->size() >= 4;
}

bool PdfDocView::reflowPointAt(float x, float y, int32_t* page, float* rx, float* ry,
                               const PdfTextReflow** reflow, const PdfTextPage** text) {
  PdfPageLayout* l = m_doc->layout;
  // View to document coordinates: x 30 with a horizontal scroll of 500 is 530, which on a page
  // starting at 510 gives rx 20.
  const double vx = x + double(l->scrollX()), vy = y + double(l->scrollY());
  for (int32_t p = firstVisiblePage(); p <= lastVisiblePage(); ++p) {
    const PdfLayoutRect r = l->pageRect(p, false);
    // Right and bottom edges are exclusive, so a point on an edge shared by two pages belongs to
    // the later one.
    if (vx < r.left || vx >= r.right || vy < r.top || vy >= r.bottom) continue;
    const PdfTextReflow* rf = reflowOf(p, true);
    const PdfTextPage* t = nullptr;
    KIB_TRY(KrGetContext()) { t = m_doc->backend->textPage(p); }
    KIB_CATCH(failure) {
      failure.release();
      t = nullptr;
    }
    // The outputs are written only on success, so callers may use them only after true.
    if (rf == nullptr || t == nullptr) return false;
    *page = p, *rx = float(vx - r.left), *ry = float(vy - r.top);
    *reflow = rf, *text = t;
    return true;
  }
  return false;
}

bool PdfDocView::reflowPagePoint(float x, float y, int32_t* page, float* px, float* py) {
  int32_t p = 0;
  float rx = 0, ry = 0;
  const PdfTextReflow* rf = nullptr;
  const PdfTextPage* t = nullptr;
  if (!reflowPointAt(x, y, &p, &rx, &ry, &rf, &t)) return false;
  // The point of the page drawn there (else the nearest character's).
  if (!rf->pagePointAt(*t, rx, ry, px, py)) return false;
  *page = p;
  return true;
}

bool PdfDocView::reflowHitsText(float x, float y) {
  int32_t p = 0;
  float rx = 0, ry = 0;
  const PdfTextReflow* rf = nullptr;
  const PdfTextPage* t = nullptr;
  // The order matters: rf is still null unless reflowPointAt has returned true.
  return reflowPointAt(x, y, &p, &rx, &ry, &rf, &t) && rf->hitTest(rx, ry) != 0;
}
