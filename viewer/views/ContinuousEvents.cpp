// What the continuous layout does with the view's events (scrolling,
// zooming, the display-mode toggle) and the composition of the screen image
// from the rendered tiles.
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "viewer/screen/zoom/ContinuousGeometry_p.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/TilePaintRequest.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewTile.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/zoom/ViewerZoom.h"

using continuous::Height;
using continuous::Intersect;
using continuous::IsEmpty;
using continuous::Meets;
using continuous::MulDiv;
using continuous::Sat;
using continuous::Width;
using kr_commands::Half;
using kr_commands::Word;

namespace {

constexpr int32_t kScrollUp = 11;
constexpr int32_t kScrollDown = 12;
constexpr int32_t kScrollLeft = 308;
constexpr int32_t kScrollRight = 309;
constexpr uint16_t kDocKindImage = 16;
constexpr uint16_t kDocKindRecord = 32;
constexpr uint16_t kDocKindNative = 256;

// Scroll payload: {u16 kind, u16 direction, i32 page-scroll flag, i32 dx,
// i32 dy, i32 action}; zoom payload: {i32 action, i32 target zoom}.
uint16_t ScrollDirectionCode(const KrEngineCommand* e) { return Half(e, 2); }
int32_t PageScrollFlag(const KrEngineCommand* e) { return Word(e, 2); }
KrPoint EventDelta(const KrEngineCommand* e) { return KrPoint(Word(e, 3), Word(e, 4)); }
int32_t ScrollAction(const KrEngineCommand* e) { return Word(e, 5); }
int32_t ZoomAction(const KrEngineCommand* e) { return Word(e, 1); }
int32_t ZoomTarget(const KrEngineCommand* e) { return Word(e, 2); }

bool IsScrollGestureType(int32_t type) { return (type >= 21 && type <= 28) || type == 61; }

}  // namespace

// ---- Moving and zooming the strip.

void ContinuousLayout::scrollBy(int32_t dx, int32_t dy) {
  // The strip moves against the scroll: with dy = 100 a page top at 0 goes to -100. The negation
  // is done in 64 bits because the opposite of the smallest 32-bit value does not fit in 32.
  entries.offsetAll(Sat(-int64_t{dx}), Sat(-int64_t{dy}));
  if (mode != 1 || view == nullptr || entries.entryCount() == 0) return;
  const PageEntry* current = entries.find(view->m_nCurPage);
  const int32_t page = current ? current->page : entries.entryAt(0)->page;
  // Pages are added on one side, the one the scroll exposes: true fills downwards, false upwards.
  // Both zooms are the same, since a scroll changes no size.
  fillAround(dy >= 0, ViewerGetTouchCentre(view), page, view->m_nZoom, view->m_nZoom, false);
}

// Resizes the strip about the page under the anchor; with no page there, nothing changes. Mode 1
// then fills the neighbours on both sides and settles the ends, while other modes clamp the first
// entry to the screen. The zoom is not written to the view here; the callers set m_nZoom
// themselves.
void ContinuousLayout::zoomAt(const KrPoint& anchor, int32_t oldZoom, int32_t newZoom) {
  PageEntry* entry = entries.pageAt(anchor);
  if (entry == nullptr) return;
  const int32_t page = entry->page;
  placePage(anchor, page, page, oldZoom, newZoom);
  if (mode != 1) {
    clampPageToScreen(entries.entryAt(0));
  } else {
    fillAround(false, anchor, page, oldZoom, newZoom, true);
    fillAround(true, anchor, page, oldZoom, newZoom, true);
    settleEnds(anchor, newZoom, context ? context->m_nZoomMin : 0);
  }
  // The tiles were rendered for the old zoom. A caller passing the same zoom twice, such as
  // restoreRatio, has the pages placed again without this loss.
  if (oldZoom != newZoom) invalidateAll();
}

// Closes the empty space past the document's ends. With screen bottom 800 and half gap 5, a last
// page ending at 700 moves the strip down by 95, and the upward fill covers what opens above. The
// top is treated second and so wins: a document shorter than the screen ends up with page 1 half a
// gap below the top, not hanging from the bottom.
void ContinuousLayout::settleEnds(const KrPoint& anchor, int32_t zoom, int32_t referenceZoom) {
  if (altMode() || entries.entryCount() == 0) return;
  const int32_t hg = halfGap(zoom, referenceZoom);
  const PageEntry* last = entries.entryAt(entries.entryCount() - 1);
  const int64_t bottomLimit = int64_t{screenRect.bottom} - hg;
  if (last->page >= pageCount() && last->pageRect.bottom < bottomLimit) {
    entries.offsetAll(0, Sat(bottomLimit - last->pageRect.bottom));
    fillAround(false, anchor, entries.entryAt(0)->page, zoom, zoom, true);
  }
  const PageEntry* first = entries.entryAt(0);
  if (first->page == 1 && first->pageRect.top > hg) {
    entries.offsetAll(0, Sat(int64_t{hg} - first->pageRect.top));
    fillAround(true, anchor, entries.entryAt(entries.entryCount() - 1)->page, zoom, zoom, true);
  }
}

// Zooms until a screen rectangle fills the screen, then rebuilds the strip around the page it
// covers most. The rectangle is turned back by the view's rotation first, because the entries are
// laid out upright.
void ContinuousLayout::zoomToRect(const KrRect& rect) {
  if (view == nullptr || entries.entryCount() == 0) return;
  const int32_t sw = Width(screenRect);
  const int32_t sh = Height(screenRect);
  const KrRect r = ViewerRotateRect(rect, -view->m_nRotation, sw, sh);
  const int32_t zoom = view->m_nZoom;
  // The smaller ratio wins so that both sides fit: on a 1000 x 800 screen at zoom 10000 a 500 x
  // 200 rectangle allows 20000 across and 40000 down, giving 20000. A side of 0 or less counts as
  // 1, which keeps the divisor positive.
  int32_t z =
      std::min(MulDiv(sw, zoom, std::max(1, Width(r))), MulDiv(sh, zoom, std::max(1, Height(r))));
  z = std::min(z, altMode() ? 20000 : 40000);
  if (z < 1) return;
  PageEntry* best = entries.entryAt(0);
  int64_t bestArea = 0;
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    const KrRect cut = Intersect(entries.entryAt(i)->pageRect, r);
    const int64_t area = IsEmpty(cut) ? 0 : int64_t{Width(cut)} * Height(cut);
    if (area > bestArea) {
      bestArea = area;
      best = entries.entryAt(i);
    }
  }
  const KrPoint size = pageSizeAt(best->page, z);
  const KrPoint centre(sw / 2, sh / 2);
  // The rectangle's centre comes to the screen centre, then the page grows about it.
  const int64_t moveX = int64_t{centre.x} - (int64_t{r.left} + r.right) / 2;
  const int64_t moveY = int64_t{centre.y} - (int64_t{r.top} + r.bottom) / 2;
  // Example across: centre 500, page left 0 and a rectangle from 600 to 800 give moveX -200; at
  // factor 2 the left edge is 500 + (0 - 200 - 500) x 2 = -900. The rectangle's middle, 700 into
  // the page before, then lies at 1400 - 900 = 500.
  const double factor = static_cast<double>(z) / std::max(1, zoom);
  const double left = centre.x + (best->pageRect.left + moveX - centre.x) * factor;
  const double top = centre.y + (best->pageRect.top + moveY - centre.y) * factor;
  best->pageRect = continuous::Sized(std::llround(left), std::llround(top), size.x, size.y);
  clampPageToScreen(best);
  if (mode == 1) {
    // An end page must not leave a blank band: page 1 is pulled up to the screen's top and the
    // last page down to its bottom before the neighbours are laid out from it.
    if (best->page == 1 && best->pageRect.top > screenRect.top) {
      best->pageRect =
          continuous::Offset(best->pageRect, 0, int64_t{screenRect.top} - best->pageRect.top);
    }
    if (best->page >= pageCount() && best->pageRect.bottom < screenRect.bottom) {
      best->pageRect =
          continuous::Offset(best->pageRect, 0, int64_t{screenRect.bottom} - best->pageRect.bottom);
    }
    const int32_t page = best->page;
    fillAround(false, centre, page, z, z, true);
    fillAround(true, centre, page, z, z, true);
  }
  if (z != zoom) invalidateAll();
  view->m_nZoom = z;
}

// Works out how far a scroll step moves. In mode 1 a direction code replaces the event's own delta
// by a line step, or by the screen's width or height when the page flag is set; an unknown code
// leaves the delta as sent. Other modes leave the amount to KrScrollSinglePage, once the page's
// placement is in the view.
KrPoint ContinuousLayout::scrollDelta(const KrEngineCommand* event) {
  KrPoint delta = EventDelta(event);
  if (mode == 1) {
    if (ScrollAction(event) == 1) {
      const uint16_t code = ScrollDirectionCode(event);
      const bool horizontal = code == kScrollLeft || code == kScrollRight;
      int32_t step = KrGetLineStep();
      if (PageScrollFlag(event) != 0) step = horizontal ? Width(screenRect) : Height(screenRect);
      switch (code) {
        case kScrollDown:
          delta = KrPoint(0, step);
          break;
        case kScrollUp:
          delta = KrPoint(0, -step);
          break;
        case kScrollLeft:
          delta = KrPoint(-step, 0);
          break;
        case kScrollRight:
          delta = KrPoint(step, 0);
          break;
        default:
          break;
      }
    }
    return clampScroll(delta);
  }
  const PageEntry* current = entries.find(view->m_nCurPage);
  if (current == nullptr) current = entries.entryAt(0);
  applyPageToView(view, current);
  return KrScrollSinglePage(view, event, delta);
}

// Action 1 is a moving step: it shifts the strip, brings in the exposed part and posts the offset.
// A different action ends the scroll: entries and tiles out of reach are let go, the visible pages
// are synchronised and the gesture is cleared. The answer is 0 when the gesture is no scroll, or
// the view is neither a plain page nor has a document model.
int32_t ContinuousLayout::onScroll(KrEngineCommand* event) {
  KrEngineContext* ctx = context;
  if (event == nullptr || view == nullptr || ctx == nullptr) return 0;
  if (!IsScrollGestureType(ctx->m_gesture.nType)) return 0;
  KrStopViewWorkers();
  const int32_t action = ScrollAction(event);
  if (!ViewerIsPlainPageView(view) && view->m_pDocModel == nullptr) {
    if (action == 2) ctx->m_gesture.clear();
    return 0;
  }
  const KrRect area = preRenderArea();
  const int32_t format = ctx->m_docOptions.nFileFormat;
  const bool pdfOrSheet = format == 12 || format == 10 || format == 19;
  if (action != 1) {
    entries.dropOutside(area);
    releaseOffscreenTiles();
    syncVisiblePages(2);
    finishOrRepost(scrollDirection(view), event, area);
    ctx->m_gesture.clear();
    return 1;
  }
  KrPoint delta;
  // A painted sheet does not move as a strip: the offsets add up in the gesture's first pair, so
  // (10, 0) plus (5, -3) becomes (15, -3), and the sums saturate.
  if (ViewerIsSheetPainted(view) && !altMode() && PageScrollFlag(event) == 0) {
    delta = EventDelta(event);
    ctx->m_gesture.nPairs[0][0] = Sat(int64_t{ctx->m_gesture.nPairs[0][0]} + delta.x);
    ctx->m_gesture.nPairs[0][1] = Sat(int64_t{ctx->m_gesture.nPairs[0][1]} + delta.y);
  } else {
    delta = scrollDelta(event);
    noteScrollDirection(view, delta);
    scrollBy(delta.x, delta.y);
  }
  entries.dropOutside(area);
  if (!pdfOrSheet || altMode()) {
    // The exposed strips render now, so that the scrolled screen is whole.
    const bool keepAbort = (ViewerGetProperties()->wEngineFlags & 0x4000) != 0;
    // A pending abort request could cut this rendering short, so it is lowered for the loop and
    // raised again afterwards. Engine flag 0x4000 leaves it standing. When renderPage answers
    // false, the remaining pages are left out.
    const bool abortBefore = KrGetAbortRequest();
    if (!keepAbort) KrSetAbortRequest(false);
    loadVisiblePages(event);
    for (int32_t i = 0; i < entries.entryCount(); ++i) {
      PageEntry* entry = entries.entryAt(i);
      if (!Meets(entry->pageRect, screenRect)) continue;
      if (!renderPage(entry, false, screenRect, &delta)) break;
    }
    if (abortBefore) KrSetAbortRequest(true);
  } else {
    syncVisiblePages(1);
  }
  // The page change is posted ahead of the scroll result, which carries the delta used above, not
  // always the one in the event.
  if (updateCurrentPage()) PostPageChanged(event, view->m_nCurPage, pageCount());
  PostViewResult(event, view->m_nZoom, delta.x, delta.y);
  return 1;
}

// Action 1 is one zoom step and normally ends with the posted view result; a different action runs
// the closing part at the bottom. A painted sheet has no separate end: its step falls through to
// the closing part, and action 2 merely clears the gesture. Type 12 enlarges and 13 reduces,
// unless a target is given.
int32_t ContinuousLayout::onZoom(KrEngineCommand* event) {
  KrEngineContext* ctx = context;
  if (event == nullptr || view == nullptr || ctx == nullptr) return 0;
  const int32_t type = event->nEventType;
  const int32_t action = ZoomAction(event);
  const int32_t minZoom = ctx->m_nZoomMin > 0 ? ctx->m_nZoomMin : 1;
  const int32_t maxZoom = ctx->m_nZoomMax > 0 ? ctx->m_nZoomMax : INT32_MAX;
  const int32_t zoom = view->m_nZoom;
  const int32_t target = ZoomTarget(event);
  if (action == 1) {
    if ((type == 12 && zoom >= maxZoom) || (type == 13 && zoom <= minZoom) ||
        (type == 14 && target == zoom)) {
      return 0;
    }
  }
  const bool sheet = ViewerIsSheetPainted(view) != 0;
  if (sheet && action == 2) {
    ctx->m_gesture.clear();
    return 0;
  }
  KrStopViewWorkers();
  const KrRect area = preRenderArea();
  if (action == 1) {
    int32_t newZoom = zoom;
    // Order of precedence: an explicit target, then a running animation, then the step of types 12
    // and 13. If none applies the zoom stays as it is, and zoomAt still places the pages again.
    if (target != 0) {
      newZoom = std::max(target, minZoom);
    } else if (zoomAnimation.nTarget != 0) {
      if (sheet && KrGetAbsoluteZoomStep()) {
        // Fixed steps towards the animation's target.
        const int32_t t = std::max(view->m_nZoomStep, 1);
        const int32_t goal = zoomAnimation.nTarget;
        // From 10000 with step 2500 towards 11000 the sum 12500 is cut to the goal, so the
        // animation lands on it exactly and is reset. Towards a smaller goal the same holds
        // downwards.
        newZoom = goal > zoom ? Sat(std::min<int64_t>(int64_t{zoom} + t, goal))
                              : Sat(std::max<int64_t>(int64_t{zoom} - t, goal));
        if (newZoom == goal) zoomAnimation = KrZoomAnimation();
      } else {
        newZoom = KrZoomAnimationStep(&zoomAnimation, zoom, kZoomAnimationStepMs);
      }
      newZoom = std::max(newZoom, minZoom);
    } else if (!(sheet && (type == 14 || type == 15))) {
      // A share of the zoom is the step (1/100 %) of the zoom rules: at the
      // default step 2500 a quarter of the zoom, not 25 times it.
      const int32_t t = view->m_nZoomStep;
      // At zoom 12000 a step value of 2500 adds 2500 in absolute mode, else 12000 x 2500 / 10000 =
      // 3000. The floor of 1 keeps tiny zooms from standing still when the share rounds to 0.
      int32_t step =
          KrGetAbsoluteZoomStep()
              ? t
              : static_cast<int32_t>(std::lround(static_cast<double>(zoom) * t / 10000.0));
      step = std::max(step, 1);
      if (type == 12) newZoom = Sat(std::min<int64_t>(int64_t{zoom} + step, maxZoom));
      if (type == 13) newZoom = Sat(std::max<int64_t>(int64_t{zoom} - step, minZoom));
    }
    newZoom = std::min(newZoom, maxZoom);
    zoomAt(ViewerGetTouchCentre(view), zoom, newZoom);
    view->m_nZoom = newZoom;
    if (!sheet) {
      entries.dropOutside(area);
      if (entries.find(view->m_nCurPage) == nullptr && updateCurrentPage()) {
        PostPageChanged(event, view->m_nCurPage, pageCount());
      }
      if (ctx->m_docOptions.nHostFormatCode == 12) {
        // Text files render at once; the whole screen counts as exposed.
        const KrPoint all(INT32_MAX, INT32_MAX);
        for (int32_t i = 0; i < entries.entryCount(); ++i) {
          PageEntry* entry = entries.entryAt(i);
          if (!Meets(entry->pageRect, screenRect)) continue;
          if (!renderPage(entry, false, screenRect, &all)) break;
        }
      }
      PostViewResult(event, newZoom, 0, 0);
      return 1;
    }
  }
  entries.dropOutside(area);
  if (const PageEntry* current = entries.find(view->m_nCurPage)) {
    // The share of the current page above the screen's top edge: a top at -300 on a height of 1200
    // gives 0.25. restoreRatio turns it back into a position.
    const int32_t out = std::max(0, -current->pageRect.top);
    view->m_fScale = static_cast<float>(out) / static_cast<float>(std::max(1, current->height()));
  }
  KrZoomEnded(event);
  if (action == 2) ctx->m_gesture.clear();
  finishOrRepost(scrollDirection(view), event, area);
  return 1;
}

// Switches between the view's own flags and flag word 2 or 18, remembering flags and scroll origin
// for the way back. The image kind goes to its fit zoom instead, and the native and record kinds
// are left alone. A switch answers with the result of ViewerClearFind, the other paths with 0.
int32_t ContinuousLayout::toggleDisplayMode() {
  if (view == nullptr) return 0;
  if (view->m_wDocKind == kDocKindNative || view->m_wDocKind == kDocKindRecord) return 0;
  if (view->m_wDocKind == kDocKindImage) {
    ViewerSetZoom(view, ViewerGetFitZoom(view, 0));
    return 0;
  }
  if (view->m_wFlags == 2 || view->m_wFlags == 18) {
    // The keep bit is taken from the present flags and replaces the saved one, so a change made to
    // it while toggled survives the way back.
    view->m_wSavedFlags = static_cast<uint16_t>((view->m_wSavedFlags & ~kDocViewKeepBit) |
                                                (view->m_wFlags & kDocViewKeepBit));
    view->m_wFlags = view->m_wSavedFlags;
    view->m_nScrollX = view->m_nSavedScrollX;
    view->m_nScrollY = view->m_nSavedScrollY;
  } else if (ViewerIsDocumentReady(view)) {
    // With the toggle bit already set, the saved flags and origin stay untouched; saving again
    // would replace the state to return to.
    if ((view->m_wFlags & kDocViewToggle) == 0) {
      view->m_wSavedFlags = view->m_wFlags;
      view->m_nSavedScrollX = view->m_nScrollX;
      view->m_nSavedScrollY = view->m_nScrollY;
    }
    view->m_wFlags = (view->m_wFlags & kDocViewKeepBit) ? 18 : 2;
  } else {
    return 0;
  }
  return ViewerClearFind(view);
}

// ---- Composition.

void ContinuousLayout::drawPageFrame(KrPainter* painter, const KrRect& rect, int32_t angle) {
  if (painter == nullptr || view == nullptr) return;
  const int32_t sw = Width(screenRect);
  const int32_t sh = Height(screenRect);
  const int32_t w = Width(rect);
  const int32_t h = Height(rect);
  int32_t imageW = 0;
  int32_t imageH = 0;
  if (view->m_dibScreen.pDib) view->m_dibScreen.pDib->size(&imageW, &imageH);
  // Frames only for a page that leaves part of the screen free.
  if (w >= imageW && h >= imageH) return;
  ViewerPageFrameStyle style;
  ViewerGetPageFrameStyle(&style);
  if (altMode()) {
    // The page is turned back upright, lengthened by the gap at its lower edge and turned again,
    // so the gap falls on the side where the next page follows, whatever the angle.
    KrRect back = ViewerRotateRect(rect, -angle, sw, sh);
    back.bottom = Sat(int64_t{back.bottom} + scaledGap(view->m_nZoom));
    const KrRect outline = ViewerRotateRect(back, angle, sw, sh);
    KrPen pen(8, 1, style.outlineColor);
    KrPen* previous = painter->selectPen(&pen);
    painter->drawRectOutline(outline.left, outline.top, outline.right, outline.bottom, 0);
    // The pen is local, so the former one is selected again before it goes out of scope.
    painter->selectPen(previous);
    return;
  }
  if ((view->m_nOverlay >> 8) != 0 || view->m_bHold) return;
  ViewerDrawPageEdge(painter, imageW, imageH, w + 1, h + 1, rect.left, rect.top);
}

// Paints the visible pages with their frames into an image, then focus marks, overlay objects and
// find hits, so that the later steps lie on top. Nothing is drawn when the image has no bits or
// the painter cannot start.
void ContinuousLayout::drawEntries(KrDib* image, bool focusOverlays) {
  KrPainter painter;
  if (image == nullptr || image->bits() == nullptr || !painter.begin(image)) return;
  // An image of the turned screen's shape takes the pages upright; only one
  // still of the unturned shape gets them turned by the view's rotation.
  const int32_t angle = ViewerGridTurnInto(view, image, screenRect);
  int32_t first = 0;
  int32_t last = 0;
  const bool any = entries.visibleRange(screenRect, &first, &last);
  // The background is spared when the first visible page covers the whole screen. Two pages
  // sharing the screen do not meet that test, so the gap between them gets filled.
  if (!any || Intersect(entries.entryAt(first)->pageRect, screenRect) != screenRect) {
    ViewerFillBackground(context, view, image);
  }
  // Without a visible page the range can still read 0 to 0, which would run the loop once, even on
  // an empty list; testing any prevents that.
  for (int32_t i = first; any && i <= last; ++i) {
    PageEntry* entry = entries.entryAt(i);
    const KrRect clipped = Intersect(entry->pageRect, screenRect);
    const KrRect turned = ViewerRotateRect(clipped, angle, Width(screenRect), Height(screenRect));
    entry->grid.drawInto(&painter, entry->pageRect, screenRect, angle);
    drawPageFrame(&painter, turned, angle);
  }
  if (focusOverlays && (view->m_wFlags & kDocViewRestricted) != 0) {
    ViewerDrawFocusMarker(view, image);
    if (view->m_nPersistent[2] == 0) ViewerDrawFocusBand(view, image);
  }
  if (view->m_pPageRecord && view->m_pObjList && ViewerGetProperties()->bShowPageOverlays &&
      angle == 0) {
    ViewerPaintOverlayObjects(view);
  }
  ViewerDrawFindHitHook(view, image);
}

// Answers the image to show, which still belongs to the view. On hold the second screen image is
// returned as it is, without repainting. Either size pointer may be null.
KrDib* ContinuousLayout::composeScreen(int32_t* width, int32_t* height) {
  int32_t w = 0;
  int32_t h = 0;
  if (view == nullptr) return nullptr;
  KrDib* image = view->m_bHold ? view->m_dibScreen2.pDib : view->m_dibScreen.pDib;
  if (image == nullptr) return nullptr;
  if (!view->m_bHold && !paintsOwnScreen(view)) drawEntries(image, true);
  image->size(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return image;
}

KrDib* ContinuousLayout::composeRotated(int32_t zoom, int32_t* width, int32_t* height) {
  if (view == nullptr) return nullptr;
  KrDib* image = ViewerGetPaintSettings()->nNoRotation ? nullptr : KrGetRotationScratch();
  if (image == nullptr) image = view->m_dibScreen.pDib;
  if (image == nullptr) return nullptr;
  const KrRect area = preRenderArea();
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    PageEntry* entry = entries.entryAt(i);
    if (!Meets(entry->pageRect, screenRect)) continue;
    TileGrid& grid = entry->grid;
    // The pre-render area in the grid's own pixels.
    const double f = zoom > 0 && grid.zoom > 0 ? static_cast<double>(grid.zoom) / zoom : 1.0;
    const KrRect part = Intersect(entry->pageRect, area);
    // A grid rendered at zoom 5000 for a view at 10000 has half the pixels: a part starting 200
    // right of the page's edge starts at 100 in the grid.
    const KrRect scaled(static_cast<int32_t>((part.left - entry->pageRect.left) * f),
                        static_cast<int32_t>((part.top - entry->pageRect.top) * f),
                        static_cast<int32_t>((part.right - entry->pageRect.left) * f),
                        static_cast<int32_t>((part.bottom - entry->pageRect.top) * f));
    for (int32_t t = 0; t < grid.tileCount(); ++t) {
      ViewTile* tile = grid.tileAt(t);
      if (tile != nullptr && Meets(tile->rect, scaled)) tile->setAngle(view->m_nRotation);
    }
  }
  drawEntries(image, false);
  int32_t w = 0;
  int32_t h = 0;
  image->size(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return image;
}

// The sizes are read and then overwritten: on entry they hold the size the caller expects, on
// return the image's own. If the expected size is smaller in either direction, such as 600 x 800
// against an 800 x 800 image, the background is laid first.
KrDib* ContinuousLayout::composeScreenSized(int32_t* width, int32_t* height) {
  if (view == nullptr) return nullptr;
  KrDib* image = view->m_dibScreen.pDib;
  if (image != nullptr && image->bits() != nullptr && width && height) {
    int32_t w = 0;
    int32_t h = 0;
    image->size(&w, &h);
    if (*width < w || *height < h) ViewerFillBackground(context, view, image);
  }
  return composeScreen(width, height);
}

// Renders visible pages whose thumbnail is not cached yet, stores them, and fills an empty zoom
// back buffer from the current page. A view that is not a plain page has nothing to refresh and
// answers true; with no page in the rectangle the answer is false.
bool ContinuousLayout::refreshPageImages(const KrRect& rect) {
  if (view == nullptr || !ViewerIsPlainPageView(view)) return true;
  int32_t first = 0;
  int32_t last = 0;
  if (!entries.visibleRange(rect, &first, &last)) return false;
  KrDocView scratch;
  ViewerCopyView(&scratch, view, 0);
  bool current = false;
  for (int32_t i = first; i <= last; ++i) {
    const PageEntry* entry = entries.entryAt(i);
    applyPageToView(&scratch, entry);
    std::unique_ptr<KrDib> image(new KrDib());
    if (!image) continue;
    const PageCacheEntry* cached = PageCache::entry(view, entry->page);
    const bool hadCache = cached != nullptr && cached->pThumbnail != nullptr;
    // The loading test comes after the render: while the document loads, the fresh image can still
    // serve the back buffer but is not stored in the cache.
    if (!hadCache && context != nullptr &&
        ViewerRenderPageImageFull(&scratch, image.get(), 0, context->m_nZoomMin) &&
        !KrIsDocumentLoading()) {
      PageCache::storePage(view, entry->page, image.get());
    }
    KrDibRef& back = view->m_dibZoomBack;
    const bool backEmpty = back.pDib == nullptr || back.pDib->bits() == nullptr;
    if (backEmpty && entry->page == view->m_nCurPage && !back.bBorrowed) {
      if (image->bits() == nullptr && hadCache) {
        image.reset(PageCache::getThumbnail(view, entry->page));
      }
      if (image && image->bits() != nullptr) {
        delete back.pDib;
        back.pDib = image.release();  // the zoom back buffer owns it now
        back.bBorrowed = 0;
      }
      current = true;
    }
  }
  return current;
}

// ---- Screen, loading and document changes.

bool ContinuousLayout::rotateScreen(int32_t width, int32_t height, int32_t angleStep) {
  // The order matters: the new size and rotation are stored first, because the buffers and the fit
  // zoom follow from them; then the images are made, and the pages are placed last. If the
  // allocation refuses, size and rotation go back to their old values and the pages have not
  // moved.
  if (view == nullptr || context == nullptr || view->m_pDocModel == nullptr) return false;
  if (width < 1 || height < 1) return false;
  const int32_t oldW = context->m_nCurScreenWidth;
  const int32_t oldH = context->m_nCurScreenHeight;
  const int32_t oldRotation = view->m_nRotation;
  context->m_nCurScreenWidth = width;
  context->m_nCurScreenHeight = height;
  if (ViewerGetPaintSettings()->nNoRotation) {
    view->m_nRotation = 0;
  } else {
    // Keeps the angle in 0 to 359 for negative steps too: 0 with -90 gives -90, then 270.
    view->m_nRotation = ((view->m_nRotation + angleStep) % 360 + 360) % 360;
  }
  if (!allocScreenImages()) {
    context->m_nCurScreenWidth = oldW;  // the old buffers were kept
    context->m_nCurScreenHeight = oldH;
    view->m_nRotation = oldRotation;
    return false;
  }
  const int32_t zoom = view->m_nZoom;
  const int32_t newZoom = std::max(zoom, ViewerGetFitZoom(view, 0));
  screenRect = rotatedScreen();
  view->m_nTouchX = -1;
  view->m_nTouchY = -1;
  const PageEntry* current = entries.find(view->m_nCurPage);
  const KrPoint corner =
      current ? KrPoint(current->pageRect.left, current->pageRect.top) : KrPoint(0, 0);
  zoomAt(corner, zoom, newZoom);
  view->m_nZoom = newZoom;
  ViewerGetZoomRange(view, &context->m_nZoomMin, &context->m_nZoomMax);
  view->m_nOldScreenW = oldW;
  view->m_nOldScreenH = oldH;
  return true;
}

// Puts the current page back at its recorded share. With 0.25 on a height of 1200 its top goes to
// 300 above the screen's top. A negative share is ignored, and so is a call outside altMode(). The
// closing zoomAt keeps the zoom and lays the neighbours out around the new position.
void ContinuousLayout::restoreRatio() {
  if (view == nullptr || view->m_fScale < 0.0f || !altMode()) return;
  const PageEntry* current = entries.find(view->m_nCurPage);
  if (current == nullptr) return;
  const int64_t top = -std::llround(static_cast<double>(view->m_fScale) * current->height());
  entries.offsetAll(0, Sat(int64_t{screenRect.top} + top - current->pageRect.top));
  zoomAt(ViewerGetTouchCentre(view), view->m_nZoom, view->m_nZoom);
}

// Brings a page onto the screen. In mode 1 it starts half a gap below the top, but the last page
// is set by its bottom: with screen bottom 800, half gap 5 and page height 1200 its top is 795 -
// 1200 = -405. Neighbours are then filled and the ends settled. Other modes replace the entry. The
// current page number is not set here; makeCurrent follows in the callers.
void ContinuousLayout::onPageArrived(int32_t page, int32_t previousPage) {
  if (view == nullptr || context == nullptr || page < 1) return;
  ViewerGetZoomRange(view, &context->m_nZoomMin, &context->m_nZoomMax);
  const int32_t zoom = view->m_nZoom;
  const KrPoint size = pageSizeAt(page, zoom);
  if (mode == 1) {
    const int32_t hg = halfGap(zoom, fitZoom());
    const PageEntry* first = entries.entryAt(0);
    const int32_t left = first ? first->pageRect.left : screenRect.left;
    KrRect rect;
    if (page >= pageCount()) {
      const int64_t bottom =
          altMode() ? int64_t{screenRect.bottom} : int64_t{screenRect.bottom} - hg;
      rect = continuous::Sized(left, bottom - size.y, size.x, size.y);
    } else {
      rect = continuous::Sized(left, int64_t{screenRect.top} + hg, size.x, size.y);
    }
    PageEntry* entry = entries.find(page);
    if (entry == nullptr) entry = makeEntry(page, rect, zoom);
    if (entry == nullptr) return;
    entry->pageRect = rect;
    const KrPoint anchor(rect.left, rect.top);
    fillAround(false, anchor, page, zoom, zoom, true);
    if (page < pageCount()) fillAround(true, anchor, page, zoom, zoom, true);
    settleEnds(anchor, zoom, fitZoom());
    entries.dropOutside(preRenderArea());
  } else {
    if (page != previousPage) {
      // Copied before clear() removes the entry it comes from; the new page starts in the old
      // one's rectangle.
      const KrRect rect = entries.entryCount() > 0 ? entries.entryAt(0)->pageRect
                                                   : continuous::Sized(0, 0, size.x, size.y);
      entries.clear();
      makeEntry(page, rect, zoom);
    }
  }
  if (KrIsDocumentLoading()) {
    for (int32_t i = 0; i < entries.entryCount(); ++i) entries.entryAt(i)->freeRecord(view);
  } else {
    releaseOffscreenTiles();
  }
}

void ContinuousLayout::onPageArrivedEvent(const KrEngineCommand* event) {
  if (view == nullptr || event == nullptr) return;
  // The view lets go of its record first, since onPageArrived can drop or free the entry that
  // holds it. makeCurrent attaches the new page's record at the end.
  showRecord(nullptr);
  KrStopViewWorkers();
  const int32_t page = Word(event, 1);
  onPageArrived(page, view->m_nCurPage);
  makeCurrent(page);
}

void ContinuousLayout::makeCurrent(int32_t page) {
  view->m_nCurPage = page;
  // The view shows the page's record once its entry has one.
  const PageEntry* entry = entries.find(page);
  showRecord(entry != nullptr ? entry->record : nullptr);
}

// Detects that the last visible page no longer exists: with pages 8 and 9 on the screen and a
// count of 5, page 5 is brought in and made current. A count below 1 is not acted on. True means
// such a move took place.
bool ContinuousLayout::onDocumentShrunk() {
  if (view == nullptr || entries.entryCount() == 0) return false;
  int32_t first = 0;
  int32_t last = 0;
  if (!entries.visibleRange(screenRect, &first, &last)) return false;
  const int32_t count = pageCount();
  if (count < 1 || count >= entries.entryAt(last)->page) return false;
  KrStopViewWorkers();
  onPageArrived(count, view->m_nCurPage);
  makeCurrent(count);
  return true;
}

void ContinuousLayout::onDocumentChanged(const KrEngineCommand* event, bool discard) {
  // onDocumentShrunk stops the workers itself when it moves; otherwise they are stopped here if
  // the records and tiles are about to be discarded.
  if (!onDocumentShrunk() && discard) KrStopViewWorkers();
  if (discard) {
    for (int32_t i = 0; i < entries.entryCount(); ++i) entries.entryAt(i)->freeRecord(view);
    invalidateAll();
  }
  KrForwardToWorker(event);
}

// ---- Screen changes, view modes, page rotation and the pivot.

namespace {

void StoreRatio(KrDocView* view, const PageEntryList& entries) {
  if (const PageEntry* current = entries.find(view->m_nCurPage)) {
    const int32_t out = std::max(0, -current->pageRect.top);
    view->m_fScale = static_cast<float>(out) / static_cast<float>(std::max(1, current->height()));
  }
}

KrPoint CornerOf(const PageEntryList& entries, int32_t page) {
  const PageEntry* entry = entries.find(page);
  return entry ? KrPoint(entry->pageRect.left, entry->pageRect.top) : KrPoint(0, 0);
}

}  // namespace

// Expects the new zoom in the view while the pages still lie at the old one. The view is set back
// for the length of zoomAt and then gets the new zoom again. Tiles are invalidated even at equal
// zooms. Answers whether the current page changed; posting that is up to the caller.
bool ContinuousLayout::placeAfterResize(int32_t oldZoom) {
  if (view == nullptr) return false;
  const int32_t newZoom = view->m_nZoom;
  view->m_nZoom = oldZoom;
  zoomAt(CornerOf(entries, view->m_nCurPage), oldZoom, newZoom);
  view->m_nZoom = newZoom;
  entries.dropOutside(preRenderArea());
  invalidateAll();
  syncVisiblePages(3);
  dropStaleCache();
  return updateCurrentPage();
}

int32_t ContinuousLayout::onChangeScreen(const KrEngineCommand* event) {
  if (event == nullptr || view == nullptr || context == nullptr) return 0;
  KrStopViewWorkers();
  const int32_t width = Word(event, 1);
  const int32_t height = Word(event, 2);
  const int32_t step = Word(event, 3);
  if (step == 0 && width == context->m_nCurScreenWidth && height == context->m_nCurScreenHeight &&
      (view->m_wFlags & kDocViewRestricted) == 0) {
    PostScreenChangeResult(event, 1);  // the same screen
    return 0;
  }
  const int32_t zoomBefore = view->m_nZoom;
  // Has to be asked before KrChangeScreen, since the fit zoom depends on the screen size.
  // ViewerZoomForPage receives it along with the old zoom.
  const bool wasFit = zoomBefore == ViewerGetFitZoom(view, 0);
  const int32_t result = KrChangeScreen(width, height, step, event->nEventType);
  PostScreenChangeResult(event, result);
  if (result == 0) return 0;
  view->m_nZoom = ViewerZoomForPage(view, zoomBefore, wasFit ? 1 : 0, 0);
  if (placeAfterResize(zoomBefore)) PostPageChanged(event, view->m_nCurPage, pageCount());
  StoreRatio(view, entries);
  PostViewResult(event, view->m_nZoom, 0, 0);
  return 1;
}

// Type 15 runs its handler; 16 to 20 and 29 may change the mode, which discards the tiles of the
// entries. The current page is then centred by type: 16 across, 17 down, 19 both ways, and both
// ways after a real change. Other types still get the result posted and the strip placed again.
int32_t ContinuousLayout::onViewMode(const KrEngineCommand* event) {
  if (event == nullptr || view == nullptr || context == nullptr) return 0;
  KrStopViewWorkers();
  const int32_t sub = event->nEventType;
  bool changed = false;
  if (sub == 15) {
    KrRunViewModeHandler(event);
  } else if ((sub >= 16 && sub <= 20) || sub == 29) {
    changed = KrRunViewModeChange(event) != 0;
    if (changed) {
      for (int32_t i = 0; i < entries.entryCount(); ++i) entries.entryAt(i)->grid.clearAll();
    }
  }
  if (const PageEntry* current = entries.find(view->m_nCurPage)) applyPageToView(view, current);
  PostViewModeResult(event);
  const KrPoint centre(Width(screenRect) / 2, Height(screenRect) / 2);
  zoomAt(centre, view->m_nZoom, view->m_nZoom);
  if (updateCurrentPage()) PostPageChanged(event, view->m_nCurPage, pageCount());
  int64_t dx = 0;
  int64_t dy = 0;
  if (const PageEntry* current = entries.find(view->m_nCurPage)) {
    const KrPoint offset = ViewerPageCentringOffset(context, current->width(), current->height(),
                                                    Width(screenRect), Height(screenRect));
    const bool horizontal = sub == 16 || sub == 19 || changed;
    const bool vertical = sub == 17 || sub == 19 || changed;
    if (horizontal) dx = int64_t{screenRect.left} + offset.x - current->pageRect.left;
    if (vertical) dy = int64_t{screenRect.top} + offset.y - current->pageRect.top;
  }
  if (changed) ViewerReleasePageImage(view);
  ViewerGetZoomRange(view, &context->m_nZoomMin, &context->m_nZoomMax);
  view->m_nZoom = std::max(view->m_nZoom, context->m_nZoomMin);
  entries.offsetAll(Sat(dx), Sat(dy));
  zoomAt(centre, view->m_nZoom, view->m_nZoom);
  if (updateCurrentPage()) PostPageChanged(event, view->m_nCurPage, pageCount());
  if (!changed) PostViewResult(event, view->m_nZoom, 0, 0);
  entries.dropOutside(preRenderArea());
  return 1;
}

// Turns pages for types 30 to 32; type 30 carries an argument in word 1, the others pass 0. Fit
// zoom and rotation are read before KrRotatePages so that they can be compared with the values
// after it.
int32_t ContinuousLayout::onRotatePage(const KrEngineCommand* event) {
  if (event == nullptr || view == nullptr || context == nullptr) return 0;
  KrStopViewWorkers();
  const int32_t sub = event->nEventType;
  if (sub < 30 || sub > 32) return 0;
  const int32_t oldZoom = view->m_nZoom;
  const int32_t oldFit = fitZoom();
  const int32_t oldRotation = view->m_nRotation;
  KrRotatePages(sub, sub == 30 ? Word(event, 1) : 0);
  // The screen images take the turned screen's shape; when the heap refuses
  // them the old ones stay and the pages are turned into those.
  if (view->m_nRotation != oldRotation) allocScreenImages();
  const int32_t newFit = fitZoom();
  // A zoom that was not the fit survives if it lies above the new fit: old zoom 12000, old fit
  // 10000 and new fit 8000 keep 12000. An old zoom of 10000, equal to the old fit, gives 8000, and
  // a new fit of 13000 wins in both cases.
  const int32_t zoom = (newFit < oldZoom && oldZoom != oldFit) ? oldZoom : newFit;
  screenRect = rotatedScreen();
  view->m_nTouchX = -1;
  view->m_nTouchY = -1;
  const KrPoint centre(Width(screenRect) / 2, Height(screenRect) / 2);
  zoomAt(centre, oldZoom, zoom);
  view->m_nZoom = zoom;
  entries.dropOutside(preRenderArea());
  syncVisiblePages(3);
  dropStaleCache();
  if (updateCurrentPage()) PostPageChanged(event, view->m_nCurPage, pageCount());
  if (altMode()) {
    for (int32_t i = 0; i < entries.entryCount(); ++i) entries.entryAt(i)->grid.clearAll();
  } else {
    PostViewResult(event, zoom, 0, 0);
  }
  return 1;
}

// Resizes the screen, places the pages at the zoom chosen for it and answers the composed image.
// Null does not always mean failure: with the resize-only switch set and nNoRotation other than 1,
// the call ends after a successful resize without composing anything.
KrDib* ContinuousLayout::pivot(bool pageModeChanged, int32_t width, int32_t height,
                               int32_t threadArgument) {
  if (view == nullptr || context == nullptr || KrIsFitToScreenMode()) return nullptr;
  const bool resizeOnly = KrGetResizeOnlySwitch();
  if (!resizeOnly) KrStopViewWorkers();
  const int32_t zoomBefore = view->m_nZoom;
  const bool wasFit = zoomBefore == fitZoom();
  if (!resizeScreen(width, height)) return nullptr;
  if (resizeOnly && ViewerGetPaintSettings()->nNoRotation != 1) return nullptr;
  const int32_t newZoom =
      ViewerZoomForPage(view, zoomBefore, wasFit ? 1 : 0, pageModeChanged ? 1 : 0);
  zoomAt(CornerOf(entries, view->m_nCurPage), zoomBefore, newZoom);
  view->m_nZoom = newZoom;
  entries.dropOutside(preRenderArea());
  syncVisiblePages(3);
  dropStaleCache();
  if (altMode()) invalidateAll();
  // The redraw record: 16-bit 2, 20 and 33, then the thread argument and the size.
  uint8_t record[20] = {};
  // Bytes 6 and 7 are not written and stay zero from the initialiser; the 32-bit values start at
  // offset 8, and the last one fills the record up to its 20 bytes.
  KrPutU16(record, 0, 2);
  KrPutU16(record, 2, 20);
  KrPutU16(record, 4, 33);
  KrPutI32(record, 8, threadArgument);
  KrPutI32(record, 12, width);
  KrPutI32(record, 16, height);
  if (updateCurrentPage()) PostPageChanged(nullptr, view->m_nCurPage, pageCount());
  StoreRatio(view, entries);
  int32_t w = 0;
  int32_t h = 0;
  // Composed before the redraw event is posted, so the picture is complete by then.
  KrDib* image = composeRotated(view->m_nZoom, &w, &h);
  KrPostRedrawEvent(record, static_cast<int32_t>(sizeof record));
  return image;
}
