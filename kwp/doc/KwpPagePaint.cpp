// Page painting: the fixed order of layers of a page or slide, the masters
// behind a slide, header and footer, column lines, memo markers, the grid,
// the anchor marker and the selection handles; and rendering into images.
#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/layout/KwpLayoutEnv.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

constexpr uint32_t kSourceCopy = 0x00CC0020;

bool printPagesCurrent(KwpDoc* doc) { return doc->getPageSet() == &doc->m_printPages; }

// A text page that follows its master shows the master's frames where they
// stand on the master, over its own background and under its content: each
// frame is the page's for the pass.
void drawTextMasterFrames(KwpDoc* doc, KwpPage* page, KwpView* view, KrPainter* painter,
                          const KrRect* clip) {
  // A DOC page shows its master's page borders also when it is not marked
  // as following the master.
  const bool follows = (page->m_nPageFlags & KwpPage::kFollowsMaster) != 0 ||
                       (doc->m_nDocType == kKwpDocDoc && doc->m_masterFrames.first() != nullptr);
  if (doc->m_nViewKind == 3 || !follows || printPagesCurrent(doc)) return;
  KwpPage* master = page->getMasterPage(doc);
  if (master == nullptr) return;
  for (KwpFrame* f = doc->m_masterFrames.first(); f != nullptr; f = doc->m_masterFrames.next(f)) {
    if (f->storedPage() != master || (f->m_nFlags2 & 0x08) != 0) continue;
    f->setPage(page, 7);
    f->draw(view, painter, clip);
    f->setPage(master, 7);
  }
}

// The first frame of the second ring that is not hidden: the slide's
// background. Painted on a layer when guarded. False when there is none.
bool drawBackground(KwpPage* page, KwpView* view, KrPainter* painter, const KrRect* clip,
                    bool guarded) {
  KwpFrameList* ring = page != nullptr ? page->secondRing() : nullptr;
  if (ring == nullptr) return false;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if (f->m_nFlags2 & 0x08) continue;
    if (guarded) {
      f->drawOnLayer(view, painter, nullptr);
    } else {
      f->draw(view, painter, clip);
    }
    return true;
  }
  return false;
}

int32_t lineChars(const KwpFrame* frame) {
  int32_t n = 0;
  KwpLinkedText* text = frame->linkedText();
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && n < 2;
       l = text->nextInList(l)) {
    n += l->getCount();
  }
  return n;
}

// Whether the first paragraph of the frame shows a border or a shading.
bool markShows(const KwpFrame* frame) {
  KwpDoc* doc = KwpDoc::current();
  KwpLinkedText* text = frame->linkedText();
  KwpLine* first = text != nullptr ? text->first() : nullptr;
  if (doc == nullptr || first == nullptr) return false;
  const KwpParaProps& p = doc->m_paraProps.getAt(first->m_nParaIndex);
  return (p.borderSides & 0xFF) != 0 || p.shadeColour != 0xFFFFFFFFu;
}

void lineWith(KrPainter* painter, uint32_t style, int32_t width, uint32_t colour, int32_t x1,
              int32_t y1, int32_t x2, int32_t y2) {
  KrPen pen;
  pen.setPen(style, width, colour);
  KrPen* old = painter->selectPen(&pen);
  painter->drawLine(x1, y1, x2, y2);
  painter->selectPen(old);
}

// Narrows the painter's clip to a rectangle for a scope and puts the
// caller's clip back at its end, also when a pass ends by an engine
// exception. An all-zero clip means no bound: the rectangle alone then
// applies. When the two do not meet, empty() tells the caller to skip the
// drawing (an empty clip would read as no bound).
class ClipScope {
 public:
  ClipScope(KrPainter* painter, const KrRect& rect) : m_pPainter(painter) {
    m_saved = painter->getClipRect();
    KrRect c = rect;
    if (m_saved.right > m_saved.left && m_saved.bottom > m_saved.top) {
      c.left = std::max(c.left, m_saved.left);
      c.top = std::max(c.top, m_saved.top);
      c.right = std::min(c.right, m_saved.right);
      c.bottom = std::min(c.bottom, m_saved.bottom);
    }
    m_bEmpty = c.right <= c.left || c.bottom <= c.top;
    m_rect = c;
    if (!m_bEmpty) painter->setClipRect(&c);
  }
  ~ClipScope() {
    if (!m_bEmpty) m_pPainter->setClipRect(&m_saved);
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
  bool empty() const { return m_bEmpty; }
  // The rectangle and the caller's clip together.
  const KrRect* rect() const { return &m_rect; }

 private:
  KrPainter* m_pPainter;
  KrRect m_saved;
  KrRect m_rect;
  bool m_bEmpty = false;
};

int32_t dibW(const KrDib* d) {
  int32_t w = 0, h = 0;
  d->size(&w, &h);
  return w;
}
int32_t dibH(const KrDib* d) {
  int32_t w = 0, h = 0;
  d->size(&w, &h);
  return h;
}

}  // namespace

void KwpPage::getDeviceRect(const KrViewport* viewport, KrRect* out) const {
  if (out == nullptr) return;
  *out = KrRect(0, 0, m_size.width, m_size.height);
  if (viewport != nullptr) viewport->rectToDevice(out, true);
}

void KwpPage::draw(KwpView* view, KrPainter* painter, const KrViewport* viewport, bool withMasters,
                   bool masterFlag, bool skipContent, bool guarded) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || painter == nullptr) return;
  KwpPaintViewportScope scope(viewport);
  KrRect pageRect;
  getDeviceRect(KwpPaintViewport(), &pageRect);
  KwpEnvState* env = KwpEnvState::current();
  if (env != nullptr) env->m_nPaintPage = m_nPageNumber;
  const KrRect* clip = &pageRect;
  KIB_TRY(KrGetContext()) {
    const bool slide = doc->m_nViewKind == 3;
    {
      // A slide's shapes, with their shadows and glows, end at its edges:
      // drawn unclipped, what reached past a slide lay over the slides
      // beside it in the view (a full-slide picture's glow tinted the
      // bottom of the slide above).
      std::optional<ClipScope> slideClip;
      if (slide) slideClip.emplace(painter, pageRect);
      if (!slide || !slideClip->empty()) {
        drawMasters(view, painter, viewport, withMasters, masterFlag, false, guarded);
        if (slide && !skipContent) {
          doc->m_floatFrames.draw(view, painter, this, clip, 0, false, 0, false, guarded);
          if (doc->m_bShowMemos != 0) drawMemoMarkers(view, painter, viewport);
          bool suppressed = env != nullptr && env->m_bHasSurfaceSize != 0;
          if (nb().viewProperty(view, 9) != 0 && !suppressed) {
            drawGrid(view, painter, viewport, pageRect);
          }
        }
      }
    }
    if (!skipContent) {
      if (!slide) {
        // Only the part of the page inside the caller's clip is painted: a
        // strip refresh must not repaint the whole page.
        ClipScope pageClip(painter, pageRect);
        // Page fields of the page's objects (frames of its header and
        // footer among them) show this page's number.
        KwpCurrentPageScope pageScope(m_nPageNumber);
        if (!pageClip.empty()) {
          clip = pageClip.rect();
          uint32_t background =
              doc->m_nBackgroundColour < 0xFFFFFF ? doc->m_nBackgroundColour : 0x00FFFFFF;
          painter->fillSolidRect(pageRect.left, pageRect.top, pageRect.right, pageRect.bottom,
                                 background);
          drawTextMasterFrames(doc, this, view, painter, clip);
          doc->m_extraFrames.draw(view, painter, this, clip, 1, false, 0, false, false);
          if ((doc->m_flags[3] & 0x40) == 0) drawHeaderFooter(view, painter, viewport);
          doc->m_extraFrames.draw(view, painter, this, clip, 0, false, 1, false, false);
          doc->m_extraFrames.draw(view, painter, this, clip, 0, false, 0, false, false);
          doc->m_floatFrames.draw(view, painter, this, clip, 1, false, 0, false, false);
          if (bodyRing() != nullptr) bodyRing()->drawGuarded(view, painter, clip, -1, guarded);
          drawColumnLines(painter, viewport);
          doc->m_floatFrames.draw(view, painter, this, clip, 0, false, 0, false, false);
          if (secondRing() != nullptr) secondRing()->drawGuarded(view, painter, clip, -1, guarded);
          if (!printPagesCurrent(doc)) drawPageNumber(painter, viewport, pageRect);
          int32_t kind = nb().viewObjectKind(view);
          if (kind != 4 && kind != 0) drawAnchorIcon(view, painter, viewport);
        }
      }
      drawSelectionHandles(view, painter, viewport);
    }
  }
  KIB_CATCH(failure) { failure.release(); }
}

void KwpPage::paint(KwpView* view, KrPainter* painter, const KrViewport* viewport, bool guarded) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || painter == nullptr) return;
  KwpPaintViewportScope scope(viewport);
  KrRect pageRect;
  getDeviceRect(KwpPaintViewport(), &pageRect);
  const KrRect* clip = &pageRect;
  if (doc->m_nViewKind != 3 && doc->m_nBackgroundColour < 0xFFFFFF) {
    painter->fillSolidRect(pageRect.left, pageRect.top, pageRect.right, pageRect.bottom,
                           doc->m_nBackgroundColour);
  }
  drawMasters(view, painter, viewport, true, true, false, guarded);
  drawTextMasterFrames(doc, this, view, painter, clip);
  // The output selector is the pass's spare argument.
  if (doc->m_nViewKind == 3) {
    doc->m_floatFrames.draw(view, painter, this, clip, 0, false, 1, false, false);
    return;
  }
  KwpCurrentPageScope pageScope(m_nPageNumber);
  doc->m_extraFrames.draw(view, painter, this, clip, 1, false, 1, false, false);
  if ((doc->m_flags[3] & 0x40) == 0) drawHeaderFooter(view, painter, viewport);
  doc->m_extraFrames.draw(view, painter, this, clip, 0, false, 1, false, false);
  doc->m_floatFrames.draw(view, painter, this, clip, 1, false, 1, false, false);
  if (bodyRing() != nullptr) bodyRing()->drawGuarded(view, painter, clip, -1, guarded);
  drawColumnLines(painter, viewport);
  doc->m_floatFrames.draw(view, painter, this, clip, 0, false, 1, false, false);
  if (secondRing() != nullptr) secondRing()->drawGuarded(view, painter, clip, -1, guarded);
  if (!printPagesCurrent(doc)) drawPageNumber(painter, viewport, pageRect);
}

void KwpPage::drawMasters(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                          bool withMaster, bool /*masterFlag*/, bool skipOwnBackground,
                          bool guarded) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || painter == nullptr) return;
  KwpEnvState* env = KwpEnvState::current();
  auto setPainting = [env](uint8_t on) {
    if (env != nullptr) env->m_bPaintingMasters = on;
  };
  setPainting(0);
  KrRect pageRect;
  getDeviceRect(viewport != nullptr ? viewport : KwpPaintViewport(), &pageRect);
  const KrRect* clip = &pageRect;
  bool presentation = doc->m_nViewKind == 3;
  bool background = false;
  if (presentation && !skipOwnBackground) {
    background = drawBackground(this, view, painter, clip, guarded);
  }
  if (!withMaster || printPagesCurrent(doc)) return;
  KwpPage* master = getMasterPage(doc);
  if (master == nullptr) return;
  setPainting(1);
  if (presentation) {
    if (!background) background = drawBackground(master, view, painter, clip, guarded);
    KwpPage* masterMaster = master->getMasterPage(doc);
    if (masterMaster != nullptr && masterMaster != master) {
      if (!background && masterMaster->secondRing() != nullptr) {
        masterMaster->secondRing()->drawGuarded(view, painter, clip, 1, guarded);
      }
      if ((m_nPageFlags & kFollowsMaster) == 0) {
        setPainting(0);
        return;
      }
      // The master of the master shows its shapes when the master follows
      // it, as the page follows its master (both show-master-shapes bits).
      if ((master->m_nPageFlags & kFollowsMaster) != 0) {
        doc->m_masterFrames.draw(view, painter, masterMaster, clip, 0, guarded, 0, false, false);
      }
    }
  }
  // Text pages draw their master's frames over their background.
  if ((m_nPageFlags & kFollowsMaster) != 0 && presentation) {
    doc->m_masterFrames.draw(view, painter, master, clip, 0, guarded, 0, false, false);
  }
  setPainting(0);
}

void KwpPage::drawMasterFrames(KwpView* view, KrPainter* painter, const KrViewport* viewport) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || doc->m_nViewKind != 3 || painter == nullptr) return;
  KrRect pageRect;
  getDeviceRect(viewport, &pageRect);
  doc->m_floatFrames.draw(view, painter, this, &pageRect, 0, false, 0, true, false);
}

void KwpPage::drawHeaderFooter(KwpView* view, KrPainter* painter, const KrViewport* viewport) {
  KrRect pageRect;
  getDeviceRect(viewport, &pageRect);
  KwpFrame* frames[2] = {getHeaderFrame(), getFooterFrame()};
  // Page fields of a shared header or footer show this page's number.
  KwpCurrentPageScope pageScope(m_nPageNumber);
  for (KwpFrame* f : frames) {
    if (f == nullptr) continue;
    // A header or footer holding only its paragraph mark stays invisible,
    // unless that paragraph shows a border or a shading (a footer's rule).
    if (nb().envShowEmptyHeaderFooter() == 0 && lineChars(f) <= 1 && !markShows(f)) continue;
    KwpPage* previous = f->attachAnchoredFrames(this);
    KwpPage* own = f->storedPage();
    f->setPage(this, 0);
    f->draw(view, painter, &pageRect);
    f->setPage(own, 0);
    if (previous != nullptr) f->attachAnchoredFrames(previous);
  }
}

void KwpPage::drawColumnLines(KrPainter* painter, const KrViewport* viewport) {
  if (painter == nullptr || viewport == nullptr) return;
  int32_t groups = m_props.groupCount();
  if (groups == 0 || m_props.columnCount[0] == 0) return;
  KwpNeighbours::Separator groupSep, columnSep;
  if (!nb().pageSeparators(this, &groupSep, &columnSep)) {
    // Without the layout's own lines, the page's separator between columns.
    if (m_props.separatorColour == 0xFFFFFFFFu || m_props.separatorWidth <= 0) return;
    columnSep.style = m_props.separatorStyle;
    columnSep.width = std::max(1, viewport->toDevice(m_props.separatorWidth, true));
    columnSep.colour = m_props.separatorColour & 0x00FFFFFFu;
    columnSep.on = true;
  }
  KrRect area;
  getTextArea(&area);
  KrRect dev = area;
  viewport->rectToDevice(&dev, true);
  ClipScope textClip(painter, dev);
  if (textClip.empty()) return;
  KrRect cells[KwpPageProps::kBands * KwpPageProps::kColumns];
  m_props.columnRects(cells);
  if (groups > 1 && groupSep.on && groupSep.width > 0 && groupSep.colour != 0xFFFFFFFFu) {
    for (int32_t g = 1; g < groups; ++g) {
      KrRect r = cells[KwpPageProps::kColumns * g];
      viewport->rectToDevice(&r, true);
      lineWith(painter, groupSep.style, std::max(1, groupSep.width), groupSep.colour, dev.left,
               r.top, dev.right, r.top);
    }
  }
  if (columnSep.on && columnSep.width > 0 && columnSep.colour != 0xFFFFFFFFu) {
    for (int32_t g = 0; g < groups; ++g) {
      for (int32_t c = 1; c < m_props.columnCount[g] && c < KwpPageProps::kColumns; ++c) {
        KrRect before = cells[KwpPageProps::kColumns * g + c - 1];
        KrRect r = cells[KwpPageProps::kColumns * g + c];
        viewport->rectToDevice(&before, true);
        viewport->rectToDevice(&r, true);
        int32_t x = (before.right + r.left) / 2;
        lineWith(painter, columnSep.style, std::max(1, columnSep.width), columnSep.colour, x, r.top,
                 x, r.bottom);
      }
    }
  }
}

void KwpPage::drawMemoMarkers(KwpView* view, KrPainter* painter, const KrViewport* viewport) {
  KrDib* image = nb().embeddedImage(0);
  if (image == nullptr || painter == nullptr || viewport == nullptr) return;
  float factor = nb().viewZoomFactor(view) / 2.0f;
  float scale = factor >= 1.0f ? factor : 1.0f;
  int32_t w = static_cast<int32_t>(dibW(image) * scale);
  int32_t h = static_cast<int32_t>(dibH(image) * scale);
  for (uint32_t i = 0; i < m_memoMarkers.size(); ++i) {
    void* memo = m_memoMarkers.at(i);
    KrPoint p;
    if (memo == nullptr || !nb().memoMarkerPosition(memo, &p)) continue;
    KrRect at(static_cast<int32_t>(p.x * 2.5), static_cast<int32_t>(p.y * 2.5), 0, 0);
    viewport->rectToDevice(&at, true);
    painter->stretchImage(at.left, at.top, w, h, image, 0, 0, dibW(image), dibH(image), kSourceCopy,
                          nullptr);
  }
}

void KwpPage::drawGrid(KwpView* view, KrPainter* painter, const KrViewport* viewport,
                       const KrRect& rect) {
  if (painter == nullptr || viewport == nullptr) return;
  int32_t twips = static_cast<int32_t>(nb().viewProperty(view, 12)) * 14400 / 254;
  int32_t sx = viewport->toDevice(twips, true);
  int32_t sy = viewport->toDevice(twips, false);
  int32_t cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  KrPen pen;
  pen.setPen(2, 1, 0x00C0C0C0);
  KrPen* old = painter->selectPen(&pen);
  painter->drawLine(cx, rect.top, cx, rect.bottom);
  painter->drawLine(rect.left, cy, rect.right, cy);
  for (int32_t k = 1; sx > 0; ++k) {
    bool any = false;
    if (cx - k * sx >= rect.left) {
      painter->drawLine(cx - k * sx, rect.top, cx - k * sx, rect.bottom);
      any = true;
    }
    if (cx + k * sx <= rect.right) {
      painter->drawLine(cx + k * sx, rect.top, cx + k * sx, rect.bottom);
      any = true;
    }
    if (!any) break;
  }
  for (int32_t k = 1; sy > 0; ++k) {
    bool any = false;
    if (cy - k * sy >= rect.top) {
      painter->drawLine(rect.left, cy - k * sy, rect.right, cy - k * sy);
      any = true;
    }
    if (cy + k * sy <= rect.bottom) {
      painter->drawLine(rect.left, cy + k * sy, rect.right, cy + k * sy);
      any = true;
    }
    if (!any) break;
  }
  painter->selectPen(old);
}

void KwpPage::drawAnchorIcon(KwpView* view, KrPainter* painter, const KrViewport* viewport) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || painter == nullptr || viewport == nullptr) return;
  if ((doc->m_flags[1] & 0x08) != 0 || doc->m_selFrames.getCount() != 1) return;
  KwpFrame* f = doc->m_selFrames.firstItem();
  if (f == nullptr || f->storedPage() != this || f->isInline() || f->m_pAnchorLine == nullptr) {
    return;
  }
  KwpFrame* holder = f->m_pAnchorLine->ownerFrame();
  KrDib* image = nb().embeddedImage(1);
  if (holder == nullptr || image == nullptr) return;
  // A line's vertical position is its baseline: the marker stands at the
  // line's top, its ascent above.
  const KwpLine* line = f->m_pAnchorLine;
  KrRect at(holder->m_rect.left * 2 / 3, holder->m_rect.top + line->m_nTop - line->m_nExtentA, 0,
            0);
  viewport->rectToDevice(&at, true);
  // Copied at its own size, through its mask (only the anchor is opaque).
  painter->stretchImage(at.left, at.top, dibW(image), dibH(image), image, 0, 0, dibW(image),
                        dibH(image), kSourceCopy, nullptr);
}

void KwpPage::drawSelectionHandles(KwpView* view, KrPainter* painter,
                                   const KrViewport* /*viewport*/) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || painter == nullptr || !nb().viewShowsHandles(view)) return;
  KwpFrame* f = doc->m_selFrames.lastItem();
  if (f == nullptr || f->storedPage() != this) return;
  KrRect page(0, 0, m_size.width, m_size.height);
  KrRect effects;
  f->getEffectBounds(&effects);
  KrRect handles = f->m_rect;
  nb().viewDocToScreenRect(view, this, &page);
  nb().viewDocToScreenRect(view, this, &effects);
  nb().viewDocToScreenRect(view, this, &handles);
  nb().viewDrawHandles(view, painter, page, effects, handles, NormalizeAngle360(f));
}

void KwpPage::drawInk(KwpView* view, KrPainter* painter, const KrViewport* viewport) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || painter == nullptr) return;
  KrRect saved = painter->getClipRect();
  KrRect output(0, 0, painter->m_nWidth, painter->m_nHeight);
  painter->setClipRect(&output);
  KwpPaintViewportScope scope(viewport);
  KrRect pageRect(0, 0, m_size.width, m_size.height);
  nb().viewDocToScreenRect(view, this, &pageRect);
  doc->m_floatFrames.drawInk(view, painter, this, &output);
  painter->setClipRect(&saved);
}

namespace {

// The frame every renderer shares: the viewport at origin 0, 0, the
// environment marked as rendering into an image of the page's size, a
// painter on the image; undone in the destructor, also on an unwind.
class RenderScope {
 public:
  RenderScope(KwpDoc* doc, KwpPage* page, KrDib* image)
      : m_pDoc(doc), m_pEnv(KwpEnvState::current()) {
    m_savedX = doc->m_viewport.offsetX;
    m_savedY = doc->m_viewport.offsetY;
    doc->m_viewport.offsetX = 0;
    doc->m_viewport.offsetY = 0;
    if (m_pEnv != nullptr) {
      m_pEnv->m_bHasSurfaceSize = 1;
      m_pEnv->m_nSurfaceW = dibW(image);
      m_pEnv->m_nSurfaceH = dibH(image);
    }
    m_bStarted = painter.begin(image);
    KrRect all(0, 0, dibW(image), dibH(image));
    painter.setClipRect(&all);
    m_pageRect = KrRect(0, 0, page->getWidth(), page->getHeight());
  }
  ~RenderScope() {
    m_pDoc->m_viewport.offsetX = m_savedX;
    m_pDoc->m_viewport.offsetY = m_savedY;
    if (m_pEnv != nullptr) {
      m_pEnv->m_nSurfaceW = -1;
      m_pEnv->m_nSurfaceH = -1;
      m_pEnv->m_bHasSurfaceSize = 0;
    }
  }
  RenderScope(const RenderScope&) = delete;
  RenderScope& operator=(const RenderScope&) = delete;

  bool started() const { return m_bStarted; }
  KrPainter painter;

 private:
  KwpDoc* m_pDoc;
  KwpEnvState* m_pEnv;
  int32_t m_savedX = 0, m_savedY = 0;
  bool m_bStarted = false;
  KrRect m_pageRect;
};

// Recreates the image at the page's device size when its size differs.
bool fitImage(KwpDoc* doc, const KwpPage* page, KrDib* image) {
  KrViewport vp = doc->m_viewport;
  vp.offsetX = vp.offsetY = vp.scrollX = vp.scrollY = 0;
  int32_t w = vp.toDevice(page->getWidth(), true), h = vp.toDevice(page->getHeight(), false);
  if (w <= 0 || h <= 0) return false;
  if (dibW(image) == w && dibH(image) == h && image->bitCount() == 16) return true;
  return image->create(w, h, 16) != 0;
}

// The picture painted by `paint` over a transparent plane: painted once over
// white and once over black, the two give each pixel's cover (alpha plane)
// and its colour; a pixel the painting leaves alone comes out with alpha 0.
// False when the picture is no packed 16-bit one or its plane cannot be had.
template <typename Paint>
bool paintOverTransparent(KrPainter* painter, KrDib* image, Paint paint) {
  const int32_t w = dibW(image), h = dibH(image);
  auto* px = reinterpret_cast<uint16_t*>(image->bits());
  if (w <= 0 || h <= 0 || px == nullptr || image->bitCount() != 16) return false;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint16_t> overWhite;
  try {
    overWhite.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  painter->fillTarget(0x00FFFFFF);
  paint();
  std::copy(px, px + count, overWhite.begin());
  painter->fillTarget(0x00000000);
  paint();
  if (image->createMask(nullptr, 0) != 1 || image->maskBits() == nullptr) return false;
  uint8_t* mask = image->maskBits();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t b = px[i], wt = overWhite[i];
    // Channels widened to 8 bits.
    const int32_t br = ((b >> 11) & 31) * 255 / 31, bg = ((b >> 5) & 63) * 255 / 63, bb = (b & 31) * 255 / 31;
    const int32_t wr = ((wt >> 11) & 31) * 255 / 31, wg = ((wt >> 5) & 63) * 255 / 63, wb = (wt & 31) * 255 / 31;
    const int32_t gap = std::max(0, std::max(wr - br, std::max(wg - bg, wb - bb)));
    const int32_t a = 255 - std::min(255, gap);
    mask[i] = static_cast<uint8_t>(a);
    if (a == 0) {
      px[i] = 0;
    } else if (a < 255) {
      // Over black the colour came premultiplied by its cover.
      const int32_t r = std::min(255, br * 255 / a), g = std::min(255, bg * 255 / a),
                    bl = std::min(255, bb * 255 / a);
      px[i] = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3));
    }
  }
  return true;
}

}  // namespace

int32_t KwpPage::renderFramePicture(KwpView* view, KwpFrame* frame, KrDib* image, KrPoint* at) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || frame == nullptr || image == nullptr) return 0;
  // The mapping of the page's pictures (renderToImage): the page at the
  // picture's origin.
  KrViewport vp = doc->m_viewport;
  vp.offsetX = 0;
  vp.offsetY = 0;
  KwpPaintViewportScope pageScope(&vp);
  KrRect pageRect, dev;
  getDeviceRect(&vp, &pageRect);
  frame->getDeviceRect(&dev);
  const int32_t w = dev.right - dev.left, h = dev.bottom - dev.top;
  if (w <= 0 || h <= 0 || image->create(w, h, 16) == 0) return 0;
  KrViewport moved = vp;
  moved.offsetX -= dev.left;
  moved.offsetY -= dev.top;
  KwpPaintViewportScope frameScope(&moved);
  KrPainter painter;
  if (!painter.begin(image)) return 0;
  if (!paintOverTransparent(&painter, image, [&] { frame->draw(view, &painter, nullptr); })) return 0;
  if (at != nullptr) *at = KrPoint(dev.left - pageRect.left, dev.top - pageRect.top);
  return 1;
}

int32_t KwpPage::renderImage(KwpView* view, KrDib* image, int32_t part) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || image == nullptr || !fitImage(doc, this, image)) return 0;
  RenderScope scope(doc, this, image);
  if (!scope.started()) return 0;
  KrPainter* p = &scope.painter;
  KrViewport vp = doc->m_viewport;
  KwpPaintViewportScope viewportScope(&vp);
  KrRect pageRect;
  getDeviceRect(&vp, &pageRect);
  switch (part) {
    case 0:
      p->fillTarget(0x00FFFFFF);
      draw(view, p, &vp, true, true, false, false);
      break;
    case 1: {
      p->fillTarget(0x00FFFFFF);
      KwpPage* master = getMasterPage(doc);
      KwpPage* masterMaster = master != nullptr ? master->getMasterPage(doc) : nullptr;
      if (!drawBackground(this, view, p, &pageRect, false) &&
          !drawBackground(master, view, p, &pageRect, false)) {
        drawBackground(masterMaster, view, p, &pageRect, false);
      }
      drawMasters(view, p, &vp, true, true, true, false);
      break;
    }
    case 3:
      p->fillTarget(0x00FFFFFF);
      drawMasterFrames(view, p, &vp);
      break;
    case 2:
      // The slide's objects alone, over a transparent plane.
      if (!paintOverTransparent(p, image, [&] {
            doc->m_floatFrames.draw(view, p, this, &pageRect, 1, false, 0, false, false);
            doc->m_floatFrames.draw(view, p, this, &pageRect, 0, false, 0, false, false);
          })) {
        return 0;
      }
      break;
    default:
      p->fillTarget(0x00E7E8DF);
      doc->m_floatFrames.draw(view, p, this, &pageRect, 1, false, 0, false, false);
      doc->m_floatFrames.draw(view, p, this, &pageRect, 0, false, 0, false, false);
      break;
  }
  return 1;
}

int32_t KwpPage::renderToImage(KwpView* view, KrDib* image, bool resize) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || image == nullptr) return 0;
  if ((resize || image->dib() == nullptr) && !fitImage(doc, this, image)) return 0;
  RenderScope scope(doc, this, image);
  if (!scope.started()) return 0;
  KrViewport vp = doc->m_viewport;
  scope.painter.fillTarget(doc->m_nBackgroundColour < 0xFFFFFF ? doc->m_nBackgroundColour
                                                               : 0x00FFFFFF);
  draw(view, &scope.painter, &vp, true, true, false, false);
  return 1;
}

int32_t KwpPage::renderCentred(KwpView* view, KrDib* image) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || image == nullptr || image->dib() == nullptr) return 0;
  RenderScope scope(doc, this, image);
  if (!scope.started()) return 0;
  KrViewport vp = doc->m_viewport;
  int32_t w = vp.toDevice(getWidth(), true), h = vp.toDevice(getHeight(), false);
  if (w < dibW(image)) vp.offsetX = (dibW(image) - w) / 2;
  if (h < dibH(image)) vp.offsetY = (dibH(image) - h) / 2;
  scope.painter.fillTarget(0x00FFFFFF);
  draw(view, &scope.painter, &vp, true, true, false, false);
  return 1;
}

KrDib* KwpPage::renderToDevice(KwpView* view) {
  KwpDoc* doc = getDoc();
  if (doc == nullptr) return nullptr;
  KrDib* image;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!fitImage(doc, this, image)) {
    delete image;
    return nullptr;
  }
  bool done = false;
  {
    RenderScope scope(doc, this, image);
    if (scope.started()) {
      KrViewport vp = doc->m_viewport;
      KIB_TRY(KrGetContext()) {
        paint(view, &scope.painter, &vp, false);
        done = true;
      }
      KIB_CATCH(failure) {
        // The scope restores the view; the image is given up.
        (void)failure;
      }
    }
  }
  if (!done) {
    delete image;
    return nullptr;
  }
  return image;
}
