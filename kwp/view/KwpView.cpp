/*
 * Sets up, rebinds and tears down a view, and converts between twips and pixels for its drawing
 * and scrolling code. A reset returns the working state to its start values and drops the document
 * together with the caret and pool pointers borrowed from it. An attach therefore has to follow a
 * reset, not precede it. The images and ink content are owned by the view and freed with it.
 */
#include "kwp/model/caret/KwpView.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/context/KrEngineContext.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/view/GlesSlideShow.h"
#include "kwp/view/KwpInkContent.h"

namespace {

int32_t engineResolution() {
  // A missing context answers 0, which reset() takes as "keep the present resX and resY".
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  return static_cast<int16_t>(ctx->m_nResolution);
}

}  // namespace

KwpView::KwpView()
    : textFieldTemplate("[Insert Text Here]\n"),
      tableFieldTemplate("[Insert Text Here]\t[Insert Text Here]\t[Insert Text Here]\n") {
  setOptionDefaults();
  slideShow = GlesSlideShow::create();
}

KwpView::~KwpView() {
  freeDragImages();
  for (KrDib*& image : cropImages) {
    delete image;
    image = nullptr;
  }
  delete pageImage;
  pageImage = nullptr;
  delete ink;
  ink = nullptr;
  delete slideShow;
  slideShow = nullptr;
}

void KwpView::setOptionDefaults() { options = KwpOptionWord(); }

uint32_t KwpView::getOption(int32_t id) const { return static_cast<uint32_t>(GetPropFlag(options, id)); }

void KwpView::setOption(int32_t id, uint32_t value) { SetPropFlag(&options, id, static_cast<int32_t>(value)); }

void KwpView::attach(KwpDoc* doc) {
  m_pDoc = doc;
  if (doc == nullptr) return;
  // These pointers aim into the document itself, so they hold only as long as it lives; reset()
  // clears them.
  caret = &doc->m_caret;
  charPropsPool = &doc->m_charProps;
  paraPropsPool = &doc->m_paraProps;
  // Snapping to other objects is a slide-editing aid.
  if (doc->m_nViewKind == 1) setOption(21, 0);
}

void KwpView::reset(bool keepGeometry) {
  // A document bound anew has no show running.
  show = KwpSlideShowState();
  int32_t res = engineResolution();
  if (res > 0) resX = resY = res;
  setOptionDefaults();
  firstVisiblePage = 1;
  lastVisiblePage = 1;
  if (!keepGeometry) {
    zoom = kDefaultZoom;  // the engine's start zoom answers 100 %
    extentWidth = 12146;
    extentHeight = 17078;
    pointerMode = 0;
  }
  maxExtentWidth = maxExtentHeight = 0;
  originX = originY = scrollX = scrollY = 0;
  // Copied only after the zoom and extents are settled above, so the saved set matches the live
  // one whether the geometry was kept or set to defaults.
  savedZoom = zoom;
  savedFirstPage = savedLastPage = 1;
  savedScrollX = savedScrollY = 0;
  savedExtentWidth = extentWidth;
  savedExtentHeight = extentHeight;
  drawScale = 1.0f;
  layoutFlags = 2;
  currentPage = prevCurrentPage = 1;
  dualView = 0;
  prevPointerState = pointerState = 0;
  redrawKind = 0;
  caretGoalX = -1;
  // Created on the first reset and reused by later ones; only the destructor deletes it.
  if (pageImage == nullptr) pageImage = new KrDib();
  if (ink == nullptr) ink = new KwpInkContent();
  m_pDoc = nullptr;
  caret = nullptr;
  charPropsPool = nullptr;
  paraPropsPool = nullptr;
  m_pagePositions.clear();
  m_extentFold = ExtentFold();
  handleReachX = 26;
  handleReachY = 55;
  borderReach = 10;
  handleOffsetX = 0;
  handleOffsetY = 45;
  firstPaint = 1;
  resizeScaleX = resizeScaleY = 1.0f;
  // The working state of the previous document's gestures points into its
  // lines and frames, which the document's clear has freed: none of it
  // may outlive a re-initialisation.
  freeDragImages();
  pendingRectCount = 0;
  findHitShown = 0;
  findHitLine = nullptr;
  findHitStart = findHitEnd = -1;
  cropMode = 0;
  cropFrame = nullptr;
  for (KrDib*& image : cropImages) {
    delete image;
    image = nullptr;
  }
  wordDragStart = wordDragEnd = -1;
  dropCaretOffset = 0;
  resetPointerState();
}

void KwpView::resetEditingState() {
  prevPointerState = pointerState;
  pointerState = 0;
  redrawKind = 0;
  caretGoalX = -1;
}

// On false the outputs are left untouched, so callers must test the result; either pointer may be
// null.
bool KwpView::surfaceSize(int32_t* width, int32_t* height) const {
  if (m_nSurfaceW <= 0 || m_nSurfaceH <= 0) return false;
  if (width != nullptr) *width = m_nSurfaceW;
  if (height != nullptr) *height = m_nSurfaceH;
  return true;
}

KrRect KwpView::getClientRect() const {
  int32_t w = 0;
  int32_t h = 0;
  // The surface size wins; without one the document's visible rectangle serves, and without a
  // document the result is empty.
  if (surfaceSize(&w, &h)) return KrRect(0, 0, w, h);
  if (m_pDoc != nullptr) return m_pDoc->getVisibleRect();
  return KrRect(0, 0, 0, 0);
}

int32_t KwpView::toPixels(int64_t twips, int32_t scale) {
  double v = static_cast<double>(twips) * static_cast<double>(scale) / kScaleDivisor;
  // Rounds halves away from zero, so both signs behave alike: 2.5 gives 3 and -2.5 gives -3. A
  // plain floor(v + 0.5) would turn -2.5 into -2.
  v = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  // The limits are tested while the value is still a double, because casting an out-of-range
  // double to int32_t is undefined.
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int64_t KwpView::toTwips(int64_t pixels, int32_t scale) {
  // A zero scale answers 0 instead of dividing by zero.
  if (scale == 0) return 0;
  double v = static_cast<double>(pixels) * kScaleDivisor / static_cast<double>(scale);
  v = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  // Pixels are 32-bit, so the result stays far inside the 64-bit range.
  return static_cast<int64_t>(v);
}

int32_t KwpView::scaleLength(int32_t length) const {
  // A negative drawScale means no scaling. Otherwise the product is truncated and kept at 3 or
  // more: at 0.25 a length of 40 gives 10, while 9 gives 2.25, then 2, then 3.
  if (drawScale < 0) return length;
  int32_t v = static_cast<int32_t>(drawScale * static_cast<float>(length));
  return v < 3 ? 3 : v;
}

int64_t KwpView::pageX(int32_t page) const {
  const KwpCanvasPoint* p = m_pagePositions.at(page);
  return p != nullptr ? p->x : 0;
}

int64_t KwpView::pageY(int32_t page) const {
  const KwpCanvasPoint* p = m_pagePositions.at(page);
  return p != nullptr ? p->y : 0;
}

void KwpView::setPagePos(int32_t page, int64_t x, int64_t y) {
  KwpCanvasPoint* p = m_pagePositions.at(page);
  // Compared before the new values are stored; storing the same position again leaves the extents
  // alone.
  if (p->x != x || p->y != y) forgetExtentFrom(page);
  p->x = x;
  p->y = y;
}
