#include "kwp/view/KwpSlideShow.h"

#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"

namespace {

// Layout flags of the view: one slide (page) at a time, or the view
// placing the slides on its canvas.
constexpr int32_t kLayoutSingle = 0x01;
constexpr int32_t kLayoutByView = 0x02;

bool hidden(const KwpPage* page) { return page->m_twoBytes[1] != 0; }

int32_t clickGroups(const KwpPage* page) {
  return page->m_pAnimTiming != nullptr ? page->m_pAnimTiming->clickCount() : 0;
}

// The view shows the slide alone.
void showSlide(KwpDoc* doc, int32_t slide) {
  KwpView& v = doc->m_view;
  v.firstVisiblePage = slide;
  v.lastVisiblePage = slide;
  v.currentPage = slide;
}

void beginChange(KwpDoc* doc, KwpSlideShowState* s, int32_t slide, int32_t buildStep) {
  KwpPage* page = doc->getPageAt(slide);
  KwpPage::TransitionInfo info = {0, 0, 0, 0, 0};
  page->getTransitionInfo(&info);
  s->info[0] = info.id;
  s->info[1] = info.duration;
  s->info[2] = info.optionA;
  s->info[3] = info.optionB;
  s->info[4] = info.optionC;
  s->slide = slide;
  s->buildStep = buildStep;
  s->effectRunning = 1;
  showSlide(doc, slide);
  doc->requestRedraw(nullptr, false);
}

}  // namespace

namespace KwpSlideShow {

KwpSlideShowState* state(KwpDoc* doc) { return doc != nullptr ? &doc->m_view.show : nullptr; }

bool running(KwpDoc* doc) { return doc != nullptr && doc->m_view.show.running != 0; }

int32_t findVisible(KwpDoc* doc, int32_t slide, int32_t action) {
  if (doc == nullptr) return 0;
  const int32_t count = doc->getPageCount();
  const int32_t step = action == kKwpShowPrevious || action == kKwpShowLast ? -1
                       : action == kKwpShowNext || action == kKwpShowFirst ? 1
                                                                           : 0;
  for (;;) {
    slide += step;
    if (slide < 1 || slide > count) return 0;
    // A slot without a page (a slide not loaded and not loadable) ends the
    // search: the show never steps onto a missing page.
    KwpPage* page = doc->getPageAt(slide);
    if (page == nullptr) return 0;
    if (!hidden(page)) return slide;
    if (step == 0) return 0;
  }
}

int32_t start(KwpDoc* doc, int32_t slide, bool skipHidden) {
  if (doc == nullptr || running(doc)) return 0;
  const int32_t count = doc->getPageCount();
  if (count < 1) return 0;
  if (slide < 1) {
    slide = findVisible(doc, 0, kKwpShowFirst);
    if (slide == 0) slide = 1;
  } else if (slide > count) {
    slide = count;
  }
  if (skipHidden) {
    // A slot without a page ends the search there (it cannot be shown).
    int32_t n = slide;
    while (n <= count && doc->getPageAt(n) != nullptr && hidden(doc->getPageAt(n))) ++n;
    slide = n > count ? 1 : n;
  }
  if (doc->getPageAt(slide) == nullptr) return 0;
  KwpSlideShowState* s = state(doc);
  KwpView& v = doc->m_view;
  // The show is no editing: the caret and the object selection go. A
  // drawing tool chosen for the show stays.
  if (v.pointerMode <= 1) v.leaveEditMode();
  s->savedZoom = v.zoom;
  s->savedFirst = v.firstVisiblePage;
  s->savedLast = v.lastVisiblePage;
  s->savedCurrent = v.currentPage;
  s->savedScrollX = v.scrollX;
  s->savedScrollY = v.scrollY;
  s->running = 1;
  s->forward = 1;
  // The view is in station mode while the show runs: painters leave the
  // editing marks out and the caret does not scroll the slide.
  v.dualView = 1;
  beginChange(doc, s, slide, -1);
  return 1;
}

bool enterStation(KwpDoc* doc, int32_t zoom, KrPoint* corner) {
  if (!running(doc) || zoom < 1) return false;
  KwpSlideShowState* s = state(doc);
  KwpView& v = doc->m_view;
  if (s->stationEntered == 0) {
    s->savedLayout = v.layoutFlags;
    s->savedOriginX = v.originX;
    s->savedOriginY = v.originY;
    s->savedDocOriginX = doc->m_origin.x;
    s->savedDocOriginY = doc->m_origin.y;
    s->stationEntered = 1;
  }
  v.setZoom(zoom, true);
  doc->m_nZoom = zoom;
  // One slide at a time: the canvas becomes the shown slide.
  if ((v.layoutFlags & kLayoutByView) != 0) v.layoutFlags = kLayoutSingle;
  v.setScrollPixels(0, 0);
  v.updateDocExtent();
  KrPoint at(0, 0);
  v.centreScrollPixels(&at);
  v.setScrollPixels(at.x, at.y);
  s->stationX = at.x;
  s->stationY = at.y;
  // The refreshes of the show scroll to the stored slide origin.
  doc->m_origin = KrPoint(static_cast<int32_t>(v.originX), static_cast<int32_t>(v.originY));
  doc->m_viewerPaintBytes[0] = 1;
  if (corner != nullptr) *corner = KrPoint(-at.x, -at.y);
  return true;
}

int32_t end(KwpDoc* doc) {
  if (!running(doc)) return 0;
  KwpSlideShowState* s = state(doc);
  KwpView& v = doc->m_view;
  const int32_t count = doc->getPageCount();
  auto clamp = [count](int32_t n) { return n < 1 ? 1 : n > count ? (count < 1 ? 1 : count) : n; };
  if (s->stationEntered != 0) {
    v.layoutFlags = s->savedLayout;
    v.originX = s->savedOriginX;
    v.originY = s->savedOriginY;
    doc->m_origin = KrPoint(s->savedDocOriginX, s->savedDocOriginY);
    doc->m_viewerPaintBytes[0] = 0;
    // Pictures made at the show's zoom are not the view's.
    if (s->savedZoom > 0) v.setZoom(s->savedZoom, true);
    doc->m_nZoom = v.zoom;
  }
  if (s->savedZoom > 0) v.zoom = s->savedZoom;
  v.firstVisiblePage = clamp(s->savedFirst);
  v.lastVisiblePage = clamp(s->savedLast);
  v.currentPage = clamp(s->savedCurrent);
  v.scrollX = s->savedScrollX;
  v.scrollY = s->savedScrollY;
  *s = KwpSlideShowState();
  v.dualView = 0;
  // A canvas measured during the show is one slide: the pages' own again.
  v.updateDocExtent();
  doc->requestRedraw(nullptr, false);
  return 1;
}

int32_t play(KwpDoc* doc, int32_t action, int32_t slide) {
  if (!running(doc)) return kKwpShowRefused;
  KwpSlideShowState* s = state(doc);
  if (action == kKwpShowStopEffect) {
    s->effectRunning = 0;
    return kKwpShowRefused;
  }
  if (action < kKwpShowPrevious || action > kKwpShowGoTo) return kKwpShowRefused;
  KwpPage* page = doc->getPageAt(s->slide);
  // The shown slide went (deleted under the show): nothing to step from.
  if (page == nullptr) return kKwpShowRefused;
  // A running effect is finished before the next one starts.
  s->effectRunning = 0;

  // Build steps of the shown slide first.
  if (action == kKwpShowPrevious || action == kKwpShowNext) {
    int32_t step = s->buildStep;
    const bool backward = action == kKwpShowPrevious;
    if (page->nextAnimationStep(&step, backward) != 0) {
      s->forward = backward ? 0 : 1;
      s->buildStep = step;
      s->effectRunning = 1;
      doc->requestRedraw(nullptr, false);
      return kKwpShowBuild;
    }
  }

  const int32_t old = s->slide;
  int32_t target = 0;
  switch (action) {
    case kKwpShowFirst:
      target = findVisible(doc, 0, kKwpShowFirst);
      break;
    case kKwpShowLast:
      target = findVisible(doc, doc->getPageCount() + 1, kKwpShowLast);
      break;
    case kKwpShowGoTo:
      // Going to a slide shows it, hidden or not, from its first build.
      target = slide >= 1 && slide <= doc->getPageCount() && doc->getPageAt(slide) != nullptr ? slide : 0;
      break;
    default:
      target = findVisible(doc, old, action);
      break;
  }
  if (target == 0) return action == kKwpShowNext ? kKwpShowAtEnd : kKwpShowRefused;
  if (target == old && action != kKwpShowGoTo) return kKwpShowRefused;
  KwpPage* next = doc->getPageAt(target);
  // A step back shows the earlier slide fully built.
  const int32_t buildStep = action == kKwpShowPrevious ? clickGroups(next) - 1 : -1;
  s->forward = action == kKwpShowPrevious ? 0 : 1;
  beginChange(doc, s, target, buildStep);
  return kKwpShowChange;
}

bool tick(KwpDoc* doc) {
  if (!running(doc) || state(doc)->effectRunning == 0) return false;
  state(doc)->effectRunning = 0;
  return true;
}

int32_t isLast(KwpDoc* doc, bool ignoreFollowing) {
  if (!running(doc)) return 1;
  const KwpSlideShowState* s = state(doc);
  KwpPage* page = doc->getPageAt(s->slide);
  if (page == nullptr) return 1;
  int32_t step = s->buildStep;
  if (page->nextAnimationStep(&step, false) != 0) return 0;
  if (ignoreFollowing) return 1;
  return findVisible(doc, s->slide, kKwpShowNext) == 0 ? 1 : 0;
}

}  // namespace KwpSlideShow
