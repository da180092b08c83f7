// Painting the pages the view shows: each page's background on the screen
// through the redraw region and the two clip rectangles, its content through
// the page painter, slide outlines and shadows, and "Loading..." placeholders
// for slides a progressive load has not reached yet.
#include <algorithm>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/records/KwpViewport.h"

namespace {

constexpr uint32_t kPlaceholderFace = 0xFFFFFF;  // 0xRRGGBB
constexpr uint32_t kPlaceholderShadow = 0x4B4B4B;
constexpr uint32_t kSlideShadow = 0x5B503E;
constexpr uint32_t kCurrentSlide = 0xCF9859;
constexpr int32_t kShadow = 3;

// The colour is taken apart because the painter wants three channels: 0xCF9859 becomes 207, 152
// and 89.
void fillRgb(KrPainter* p, const KrRect& r, uint32_t rgb) {
  p->fillSolidRectRGB(r.left, r.top, r.right, r.bottom, (rgb >> 16) & 255, (rgb >> 8) & 255,
                      rgb & 255);
}

// The pen lives on the stack, so the previous pen has to be selected back before this returns;
// otherwise the painter would keep a pointer to a dead object.
void outline(KrPainter* p, const KrRect& r, uint32_t rgb) {
  KrPen pen(0, 1, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
            static_cast<uint8_t>(rgb));
  KrPen* old = p->selectPen(&pen);
  p->frameRect(r.left, r.top, r.right, r.bottom);
  p->selectPen(old);
}

// Along the right edge and along the bottom edge.
void shadows(KrPainter* p, const KrRect& r, uint32_t rgb) {
  // For a rectangle 0,0 to 100,50 this strip is 100,3 to 103,53 and the next one 3,50 to 100,53.
  // The corner belongs to this strip alone, so nothing is filled twice.
  fillRgb(p, KrRect(r.right, r.top + kShadow, r.right + kShadow, r.bottom + kShadow), rgb);
  fillRgb(p, KrRect(r.left + kShadow, r.bottom, r.right, r.bottom + kShadow), rgb);
}

// Right and bottom are exclusive, so rectangles that merely touch do not overlap. On false, out
// keeps its old value and must not be read.
bool overlap(const KrRect& a, const KrRect& b, KrRect* out) {
  KrRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom));
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

}  // namespace

// View mode 15 accepts tools 1 to 9, view mode 13 just tool 1, and other modes none.
bool KwpDoc::isPenActive() const {
  int32_t mode = KwpNeighbours::current().viewMode(const_cast<KwpView*>(&m_view));
  if (mode == 15) return m_pen.mode >= 1 && m_pen.mode <= 9;
  return mode == 13 && m_pen.mode == 1;
}

// Tool 9 counts here outside view mode 15; inside that mode isPenActive claims it, so the two are
// never true together.
bool KwpDoc::isEraserMode() const {
  int32_t mode = KwpNeighbours::current().viewMode(const_cast<KwpView*>(&m_view));
  return mode != 15 && m_pen.mode == 9;
}

// Two bits in m_state say which clip rectangles are in force. With neither set the whole visible
// band is filled; otherwise just its overlap with the active ones is. Without an engine context
// the screen height counts as 0, which leaves at most an empty band.
void KwpDoc::fillPageBackground(KrPainter* painter, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, uint32_t colour) {
  if (painter == nullptr) return;
  KrEngineContext* ctx = KrGetContext();
  int32_t screenH = ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
  if (bottom < 0 || top > screenH) return;
  // Only top and bottom are cut to the screen: on a screen 800 high, a page from -200 to 900 gives
  // 0 to 800.
  KrRect r(left, std::max(top, 0), right, std::min(bottom, screenH));
  bool clip1 = (m_state[1] & 0x80) != 0;
  bool clip2 = (m_state[2] & 0x01) != 0;
  if (!clip1 && !clip2) {
    painter->fillSolidRect(r.left, r.top, r.right, r.bottom, colour);
    return;
  }
  KrRect first;
  bool haveFirst = clip1 && overlap(r, m_clip1, &first);
  if (haveFirst) painter->fillSolidRect(first.left, first.top, first.right, first.bottom, colour);
  if (!clip2) return;
  KrRect second;
  if (!overlap(r, m_clip2, &second)) return;
  // Trimming works on whole rows, so both overlaps need the same left and right edges. If the
  // first covers rows 0 to 100 and the second 60 to 160, the second shrinks to 100 to 160.
  if (haveFirst && second.left == first.left && second.right == first.right) {
    // Not twice what the first clip filled.
    if (second.top < first.top) {
      second.bottom = std::min(second.bottom, first.top);
    } else if (second.bottom > first.bottom) {
      second.top = std::max(second.top, first.bottom);
    }
  }
  painter->fillSolidRect(second.left, second.top, second.right, second.bottom, colour);
}

void KwpDoc::paintVisiblePages(uint8_t* contextState, KrPainter* painter) {
  if (painter == nullptr) return;
  KwpNeighbours& nb = KwpNeighbours::current();
  KwpView* view = &m_view;
  KwpPageArray* pages = getPageSet();
  // This is an empty range, so neither the layout nor the loop runs if the view reports no pages.
  int32_t first = 1, last = 0;
  nb.viewVisibleRange(view, &first, &last);
  // Pages an edit left pending are laid out before they are shown.
  if (last > 0 && KwpLayout::pendingPage(this) != 0) KwpLayout::layoutPendingPages(this, last);
  // The range is clamped after the pending layout, so that the page count is the one that layout
  // left.
  first = std::max(first, 1);
  last = std::min(last, getPageCount());
  KwpViewport vp;
  nb.viewFillViewport(view, &vp);
  // The offsets start at zero; placePage then sets them to the origin of each page, and page->draw
  // uses the same viewport.
  vp.offsetX = vp.offsetY = 0;
  // Set for the whole paint and cleared again on the normal path as well as after an interruption.
  m_bRedrawOff = 1;
  m_nOpenMemos = -1;
  KrEngineContext* ctx = KrGetContext();
  int32_t screenW = ctx != nullptr ? ctx->m_nCurScreenWidth : 0;
  int32_t screenH = ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
  bool continuous = (m_flags[3] & 0x40) != 0;
  bool slideView = m_nViewKind == 3 && nb.viewStateByte(view) == 0 && nb.viewMode(view) != 15;
  uint32_t colour = continuous && m_nDocType == kKwpDocText && ctx != nullptr
                        ? ctx->m_nDocumentBgColour
                        : m_nBackgroundColour;
  // All ones would carry a filled top byte, so it is replaced by plain white with that byte zero.
  if (colour == 0xFFFFFFFFu) colour = 0x00FFFFFF;

  // The page's screen rectangle under the viewport at its origin; false
  // when the page does not exist.
  auto placePage = [&](int32_t n, KwpPage** outPage, KrRect* outRect) {
    KwpPage* page = pages != nullptr ? pages->getAt(n) : nullptr;
    *outPage = page;
    if (page == nullptr) return false;
    KrPoint origin(0, 0);
    if (nb.viewPageOrigin(view, n, &origin)) {
      vp.offsetX = origin.x;
      vp.offsetY = origin.y;
    }
    *outRect = KrRect(0, 0, page->getWidth(), page->getHeight());
    vp.rectToDevice(outRect, true);
    // In the continuous layout the background covers the whole screen, while the viewport keeps
    // the page origin for the content.
    if (continuous) *outRect = KrRect(0, 0, screenW, screenH);
    return true;
  };
  auto fillBackground = [&](const KrRect& r) {
    // A valid redraw region takes the place of the two clip rectangles. False means that the page
    // lies outside the region, and the caller then skips drawing its content.
    if (isDirtyValid()) {
      KrRect part;
      if (!overlap(r, m_dirty, &part)) return false;
      painter->fillSolidRect(part.left, part.top, part.right, part.bottom, colour);
      return true;
    }
    fillPageBackground(painter, r.left, r.top, r.right, r.bottom, colour);
    return true;
  };

  // Declared outside the guarded block so that the recovery loop resumes at the page that was
  // interrupted, whose half-drawn content is covered by a fresh background.
  int32_t n = first;
  KIB_TRY(ctx) {
    for (; n <= last; ++n) {
      KwpPage* page = nullptr;
      KrRect rect;
      if (!placePage(n, &page, &rect)) {
        if (m_nViewKind != 3 || !slideView) continue;
        KrRect slide;
        if (!nb.viewSlideRect(view, n, &slide)) continue;
        fillRgb(painter, slide, kPlaceholderFace);
        outline(painter, slide, 0);
        shadows(painter, slide, kPlaceholderShadow);
        nb.drawCentredText(painter, slide, KrString("Loading..."), 400);
        // The paint reports itself incomplete: the viewer paints again.
        nb.viewSetRepaintBytes(view);
        if (contextState != nullptr) *contextState = 2;
        continue;
      }
      bool filled = fillBackground(rect);
      bool current = false;
      if (slideView) {
        current = nb.viewMarksCurrentSlide(view, n);
        if (current) {
          // The current slide gets its shadow now and its outline after the content, which could
          // otherwise paint over the edge.
          shadows(painter, rect, kCurrentSlide);
        } else {
          outline(painter, rect, 0);
          shadows(painter, rect, kSlideShadow);
        }
      }
      if (filled) {
        page->draw(view, painter, &vp, true, (page->m_nPageFlags & KwpPage::kFollowsMaster) != 0,
                   false, false);
      }
      if (current) outline(painter, rect, kCurrentSlide);
    }
  }
  KIB_CATCH(failure) {
    // Interrupted: the remaining pages get their backgrounds so that the
    // screen stays consistent, and the paint reports itself incomplete.
    KrRect saved = painter->getClipRect();
    KrRect screen(0, 0, screenW, screenH);
    // The interrupted drawing may have left a narrower clip, which would cut off the remaining
    // backgrounds, so the whole screen is opened and the found clip put back afterwards.
    painter->setClipRect(&screen);
    for (; n <= last; ++n) {
      KwpPage* page = nullptr;
      KrRect rect;
      if (placePage(n, &page, &rect)) fillBackground(rect);
    }
    painter->setClipRect(&saved);
    nb.viewSetRepaintBytes(view);
    if (contextState != nullptr) *contextState = 2;
    m_bRedrawOff = 0;
    failure.release();
  }
  m_bRedrawOff = 0;
}
