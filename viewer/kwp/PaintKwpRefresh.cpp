// The editing view refresh: the single step that every word-processor edit,
// caret move and scroll ends with, and the selected-object record the host
// reads afterwards to place its selection handles.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/fills/KrRegion.h"
#include "image/KrDib.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/document/KwpPage.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

namespace {

// Moves the w x h picture of a 16-bit image by (dx, dy) in place: the block
// that stays visible is copied from (max(dx, 0), max(dy, 0)) to
// (max(-dx, 0), max(-dy, 0)). Rows are walked away from the destination so
// that an overlapping move never reads a row it has already written.
void MoveImageContents(KrDib* image, int32_t dx, int32_t dy) {
  if (image == nullptr || image->bits() == nullptr || image->bitCount() != 16) return;
  int32_t w = 0;
  int32_t h = 0;
  image->size(&w, &h);
  const int64_t adx = dx < 0 ? -static_cast<int64_t>(dx) : dx;
  const int64_t ady = dy < 0 ? -static_cast<int64_t>(dy) : dy;
  if (adx >= w || ady >= h) return;  // nothing stays visible
  const int32_t bw = w - static_cast<int32_t>(adx);
  const int32_t bh = h - static_cast<int32_t>(ady);
  const int32_t sx = std::max(dx, 0), sy = std::max(dy, 0);
  const int32_t tx = std::max(-dx, 0), ty = std::max(-dy, 0);
  const int32_t stride = image->bytesPerLine(8);
  uint8_t* base = image->bits();
  auto row = [&](int32_t i) {
    uint8_t* src = base + static_cast<int64_t>(sy + i) * stride + sx * 2;
    uint8_t* dst = base + static_cast<int64_t>(ty + i) * stride + tx * 2;
    std::memmove(dst, src, static_cast<size_t>(bw) * 2);
  };
  if (sy >= ty) {
    for (int32_t i = 0; i < bh; ++i) row(i);
  } else {
    for (int32_t i = bh - 1; i >= 0; --i) row(i);
  }
}

// The strip a one-direction scroll repaints: one pixel into the old content.
KrRect OneAxisClip(int32_t w, int32_t h, int32_t dx, int32_t dy) {
  if (dx > 0) return KrRect(std::max(w - dx - 1, 0), 0, w, h);
  if (dx < 0) return KrRect(0, 0, std::min(Sat32(1 - static_cast<int64_t>(dx)), w), h);
  if (dy > 0) return KrRect(0, std::max(h - dy - 1, 0), w, h);
  return KrRect(0, 0, w, std::min(Sat32(1 - static_cast<int64_t>(dy)), h));
}

void FillBlack(KrPainter* painter, const KrRect& r) {
  if (r.right > r.left && r.bottom > r.top) {
    painter->fillSolidRect(r.left, r.top, r.right, r.bottom, 0);
  }
}

// During a slide show everything around the page is black.
void BlackOutsidePage(KwpDoc* doc, KrPainter* painter, int32_t w, int32_t h) {
  KwpPage* page = doc->getPageAt(doc->m_view.currentPage);
  if (page == nullptr) {
    FillBlack(painter, KrRect(0, 0, w, h));
    return;
  }
  KrRect pr(0, 0, page->getWidth(), page->getHeight());
  doc->m_view.docToScreenRect(page, &pr);
  FillBlack(painter, KrRect(0, 0, w, pr.top));
  FillBlack(painter, KrRect(0, pr.top, pr.left, pr.bottom));
  FillBlack(painter, KrRect(pr.right, pr.top, w, pr.bottom));
  FillBlack(painter, KrRect(0, pr.bottom, w, h));
}

// A quarter-turned view's client is the landscape screen image: the page is
// centred, fitted and scrolled in it. Back upright, the view's own screen
// applies again.
// Answers true when the client changed shape (the whole screen is then to
// be drawn).
bool TakeTurnedScreen(KwpView* kv, const KrDocView* view) {
  const int32_t tw = TurnedScreenW(view), th = TurnedScreenH(view);
  int32_t w = 0, h = 0;
  const bool set = kv->surfaceSize(&w, &h);
  if (tw != ScreenW() || th != ScreenH()) {
    kv->setSurfaceSize(tw, th);
    return !set || w != tw || h != th;
  }
  if (set && w == th && h == tw && w != h) {
    kv->setSurfaceSize(0, 0);
    return true;
  }
  return false;
}

bool AddHandle(KwpSelectionRecord* rec, const KrRect& r) {
  if (rec->nCount >= KwpSelectionRecord::kMaxHandles) return false;
  rec->rcHandles[rec->nCount++] = r;
  return true;
}

// Saves the painter's clip (rectangle or region) and puts it back once,
// on the normal path or while a throw unwinds; also lets go of the scroll
// region the refresh lent the document.
class PainterClipGuard {
 public:
  PainterClipGuard(KrPainter* painter, KwpDoc* doc) : m_painter(painter), m_doc(doc) {}
  ~PainterClipGuard() { restore(); }
  PainterClipGuard(const PainterClipGuard&) = delete;
  PainterClipGuard& operator=(const PainterClipGuard&) = delete;

  void clipTo(const KrRect& r) {
    m_old = m_painter->getClipRect();
    m_painter->setClipRect(&r);
    m_rect = true;
  }
  void clipToRegion(KrRegion* region) {
    m_oldRegion = m_painter->setClipRegion(region);
    m_region = true;
  }
  bool rectClipped() const { return m_rect; }
  void restore() {
    if (m_rect) m_painter->setClipRect(&m_old);
    if (m_region) m_painter->setClipRegion(m_oldRegion);
    m_rect = m_region = false;
    if (m_doc != nullptr) m_doc->m_pClipRegion = nullptr;
  }

 private:
  KrPainter* m_painter;
  KwpDoc* m_doc;
  KrRect m_old;
  KrRegion* m_oldRegion = nullptr;
  bool m_rect = false;
  bool m_region = false;
};

// What a refresh painted the screen from, taken before it prepares it. A
// refresh after a command that changed nothing shown keeps the screen when
// the refresh before it took the same. The record has no padding, so that
// its bytes compare, with 32-bit pointers as with 64-bit ones: the view's
// 64-bit scroll is kept as two 32-bit halves, which need no 8-byte place.
struct ShownScreen {
  const KwpDoc* doc;
  const KrDocView* view;
  const KrPainter* painter;
  const KrDib* dib;
  const uint8_t* bits;
  const void* findList;
  const void* selectedFrame;
  const KwpLine* caretLine;
  const KwpLine* anchorLine;
  const KwpFrame* caretFrame;
  const KwpFrame* highlightedFrame;
  uint32_t viewScrollX[2], viewScrollY[2];
  KrRect dirty;
  int32_t width, height, screenWidth, screenHeight;
  int32_t scrollX, scrollY, zoom, page, rotation, resX, resY;
  int32_t viewZoom, firstPage, lastPage, currentPage, layoutFlags, pageCount;
  int32_t caretOffset, anchorOffset, caretIndex, anchorIndex, composeLength;
  uint32_t redrawRequests;
  // The colours and options the host sets without a refresh of its own.
  uint32_t background, screenBackground, viewOptions, docOptions;
  uint8_t state[4], flags[4], caretMode, blockSelection, caretShown, activity;

  bool operator==(const ShownScreen& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
static_assert(std::has_unique_object_representations_v<ShownScreen>, "a record without padding");

void SplitScroll(int64_t value, uint32_t halves[2]) {
  const uint64_t bits = uint64_t(value);
  halves[0] = uint32_t(bits);
  halves[1] = uint32_t(bits >> 32);
}

ShownScreen TakeShownScreen(const KrDocView* view, const KwpDoc* doc) {
  ShownScreen s{};
  const KwpView& kv = doc->m_view;
  const KwpCaret& caret = doc->m_caret;
  KrDib* dib = view->m_dibScreen.pDib;
  s.doc = doc;
  s.view = view;
  s.painter = view->m_pPainter;
  s.dib = dib;
  if (dib != nullptr) {
    s.bits = dib->bits();
    dib->size(&s.width, &s.height);
  }
  if (KwpEnvState* env = KwpEnvState::current()) s.findList = env->pendingInput();
  s.selectedFrame = doc->m_selFrames.firstNode();
  s.caretLine = caret.caretLine;
  s.anchorLine = caret.anchorLine;
  s.caretFrame = caret.frame;
  s.highlightedFrame = caret.highlightedFrame;
  SplitScroll(int64_t(kv.scrollX), s.viewScrollX);
  SplitScroll(int64_t(kv.scrollY), s.viewScrollY);
  s.dirty = doc->m_dirty;
  s.screenWidth = ScreenW();
  s.screenHeight = ScreenH();
  s.scrollX = view->m_nScrollX;
  s.scrollY = view->m_nScrollY;
  s.zoom = view->m_nZoom;
  s.page = view->m_nCurPage;
  s.rotation = view->m_nRotation;
  s.resX = view->m_nResX;
  s.resY = view->m_nResY;
  s.viewZoom = kv.zoom;
  s.firstPage = kv.firstVisiblePage;
  s.lastPage = kv.lastVisiblePage;
  s.currentPage = kv.currentPage;
  s.layoutFlags = kv.layoutFlags;
  s.pageCount = doc->m_pages.getCount();
  s.caretOffset = caret.caretOffset;
  s.anchorOffset = caret.anchorOffset;
  s.caretIndex = caret.caretIndex;
  s.anchorIndex = caret.anchorIndex;
  s.composeLength = caret.composeLength;
  s.redrawRequests = doc->m_nRedrawRequests;
  s.background = doc->m_nBackgroundColour;
  if (const KrEngineContext* ctx = KrGetContext()) s.screenBackground = ctx->m_nDocumentBgColour;
  s.viewOptions = kv.options.word;
  s.docOptions = doc->m_docOptions;
  std::memcpy(s.state, doc->m_state, sizeof s.state);
  std::memcpy(s.flags, doc->m_flags, sizeof s.flags);
  s.caretMode = caret.mode;
  s.blockSelection = caret.blockSelection;
  s.caretShown = caret.caretShown;
  s.activity = static_cast<uint8_t>(Activity(doc));
  return s;
}

// The last refresh that painted (or kept) the screen: what it painted from
// and its number among all refreshes; the refreshes so far; the paints.
ShownScreen g_shown;
uint64_t g_shownBy = 0;
uint64_t g_refreshes = 0;
uint64_t g_paints = 0;

void Refresh(KrDocView* view, int32_t resetDirty, int32_t pageImage, int8_t force, int32_t dx, int32_t dy,
             bool mayKeep);

}  // namespace

void UpdateScreen_KWP(KrDocView* view, int32_t /*unused*/, int32_t resetDirty, int32_t pageImage,
                      int8_t force, int32_t dx, int32_t dy) {
  Refresh(view, resetDirty, pageImage, force, dx, dy, false);
}

void RefreshUnchangedScreen_KWP(KrDocView* view) { Refresh(view, 0, 0, 0, 0, 0, true); }

uint64_t ScreenPaints_KWP() { return g_paints; }

namespace {

void Refresh(KrDocView* view, int32_t resetDirty, int32_t pageImage, int8_t force, int32_t dx, int32_t dy,
             bool mayKeep) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return;
  KwpView* kv = &doc->m_view;
  // Only the refresh right after the one that painted may keep its screen.
  const uint64_t serial = ++g_refreshes;
  const bool shownIsLast = g_shownBy != 0 && g_shownBy + 1 == serial;
  g_shownBy = 0;

  view->m_bRefreshPending = 0;
  if (Activity(doc) == kKwpActivityPageImage) {
    RedrawPageImage_KWP(view, pageImage != 0 ? view->m_dibScreen.pDib : nullptr);
    return;
  }

  int32_t w = ScreenW();
  int32_t h = ScreenH();
  if (view->m_dibScreen.pDib != nullptr && view->m_dibScreen.pDib->bits() != nullptr) {
    view->m_dibScreen.pDib->size(&w, &h);
  }
  if (doc->m_dirty.isEmpty() && RedrawAll(doc)) {
    doc->m_dirty = KrRect(0, 0, ScreenW(), ScreenH());
    doc->requestRedraw(&doc->m_dirty, false);
  }

  view->m_nKwpScrollDx = dx;
  view->m_nKwpScrollDy = dy;
  view->m_rcExposed[0] = KrRect(0, 0, 0, 0);
  view->m_rcExposed[1] = KrRect(0, 0, 0, 0);

  if (dx != 0 || dy != 0) {
    MoveImageContents(view->m_dibScreen.pDib, dx, dy);
    ScrollInvalidate_KWP(dx, dy);
    KrRect exposed(0, 0, 0, 0);
    if (dx > 0) exposed = KrRect(std::max(w - dx, 0), 0, w, h);
    if (dx < 0) exposed = KrRect(0, 0, std::min(Sat32(-static_cast<int64_t>(dx)), w), h);
    if (dy > 0) exposed = KrRect(0, std::max(h - dy, 0), w, h);
    if (dy < 0) exposed = KrRect(0, 0, w, std::min(Sat32(-static_cast<int64_t>(dy)), h));
    view->m_rcExposed[0] = exposed;
  }

  // The screen already shows what this refresh would paint when the
  // refresh before it painted from the same state and nothing was asked
  // since: it is neither cleared nor painted again, only given back to the
  // painter.
  const ShownScreen shown = TakeShownScreen(view, doc);
  const bool keep = mayKeep && shownIsLast && dx == 0 && dy == 0 && force == 0 && shown == g_shown &&
                    view->m_pPainter != nullptr && view->m_dibScreen.pDib != nullptr;
  if (keep ? !view->m_pPainter->begin(view->m_dibScreen.pDib)
           : PrepareScreen_KWP(view, doc, force, &dx, &dy) == 0) {
    SetStrip1Valid(doc, false);
    SetStrip2Valid(doc, false);
    return;
  }
  KrPainter* painter = view->m_pPainter;
  if (view->m_dibScreen.pDib != nullptr) view->m_dibScreen.pDib->size(&w, &h);
  if (TakeTurnedScreen(kv, view)) doc->m_dirty = KrRect(0, 0, w, h);

  kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);

  if (Activity(doc) != kKwpActivityPageTurn) {
    const int32_t oldZoom = kv->zoom;
    TakeResolution(kv, view);
    TakeZoom(doc, view, !SlideShow(doc));
    // The continuous layout keeps its origin; the relayout a plain-text
    // document gets on a zoom change keeps the layout continuous, so the
    // origin stays there too.
    (void)oldZoom;
    const bool keep = Continuous(doc) || dx != 0 || dy != 0;
    if (!keep) {
      if (!SlideShow(doc)) {
        KrPoint origin(view->m_nScrollX, view->m_nScrollY);
        kv->centreScrollPixels(&origin);
        view->m_nScrollX = origin.x;
        view->m_nScrollY = origin.y;
      } else {
        // The stored slide origin is in twips, as the view's own.
        view->m_nScrollX = KwpView::toPixels(doc->m_origin.x, kv->scaleX());
        view->m_nScrollY = KwpView::toPixels(doc->m_origin.y, kv->scaleY());
      }
    }
    kv->setScrollPixels(view->m_nScrollX, view->m_nScrollY);
    if ((kv->layoutFlags & kKwpLayoutByView) != 0 && !Continuous(doc)) {
      kv->updateVisiblePages();
    } else {
      int32_t p = std::max(view->m_nCurPage, 1);
      int32_t first = p;
      int32_t second = p;
      if ((kv->layoutFlags & kKwpLayoutPairs) != 0) {
        if ((p & 1) != 0) {
          second = p + 1;
        } else {
          first = p - 1;
        }
      }
      kv->firstVisiblePage = first;
      kv->lastVisiblePage = second;
    }
    SyncPageInfo_KWP(view);
  }

  if (Continuous(doc) && doc->m_nDocType == kKwpDocDoc) {
    if (doc->getPageAt(std::max(view->m_nCurPage, 1)) == nullptr) return;
    kv->currentPage = std::max(view->m_nCurPage, 1);
  }

  // Clip the painter to what must be drawn; the guard undoes the clipping
  // also when an engine throw leaves the paint.
  KrRegion region;
  PainterClipGuard guard(painter, doc);
  bool clipped = false;
  if (painter != nullptr) {
    if (keep) {
      clipped = RedrawAll(doc);
    } else if (dx == 0 && dy == 0) {
      if (RedrawAll(doc)) guard.clipTo(doc->m_dirty);
    } else if (dx == 0 || dy == 0) {
      guard.clipTo(OneAxisClip(w, h, dx, dy));
    } else {
      doc->m_pClipRegion = &region;
      ScrollRegion_KWP(1, 1);
      guard.clipToRegion(&region);
    }
    // The find-all panel's hit is chosen afresh after every refresh.
    if (KwpEnvState* env = KwpEnvState::current()) {
      if (auto* hits = dynamic_cast<KwpFindAllReplace*>(env->pendingInput())) hits->currentHit = 0;
    }
    if (!keep) {
      ++g_paints;
      uint8_t state = 0;
      doc->paintVisiblePages(&state, painter);
      if (view->m_nRotation == 0) {
        if (doc->m_caret.mode == kKwpCaretInsert) {
          doc->m_caret.syncToView();
        } else {
          kv->drawSelection(painter);
        }
      }
      kv->drawOverlays(painter);
      if (SlideShow(doc)) BlackOutsidePage(doc, painter, w, h);
      clipped = guard.rectClipped() && dx == 0 && dy == 0;
    }
  }
  guard.restore();

  if (clipped && doc->m_caret.mode != kKwpCaretText) {
    KrRect r = doc->m_dirty;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    view->m_rcInvalid = r;
    view->m_bInvalidFlag = 1;
  } else {
    view->m_rcInvalid = KrRect(0, 0, 0, 0);
    view->m_bInvalidFlag = 0;
  }
  if (view->m_nRotation != 0) {
    view->m_bInvalidFlag = 0;
  } else if (view->m_nSuppressInvalid != 0) {
    view->m_bInvalidFlag = 0;
    view->m_nSuppressInvalid = 0;
  }

  SetStrip1Valid(doc, false);
  SetStrip2Valid(doc, false);
  if (resetDirty != 0) {
    SetRedrawAll(doc, false);
    doc->m_dirty = KrRect(0, 0, ScreenW(), ScreenH());
  }
  UpdateObjectInfo_KWP();
  // While a search is shown the editing state's find words start afresh;
  // the one-shot bytes last one refresh.
  if ((doc->m_state[2] & 0x10) != 0) {
    if (KwpEnvState* env = KwpEnvState::current()) env->m_nFindEditWords[0] = env->m_nFindEditWords[1] = 0;
  }
  doc->m_oneShot[0] = doc->m_oneShot[1] = 0;
  if (kv->prevPointerState == kKwpActivityPageImage) kv->prevPointerState = 0;
  if (painter != nullptr) {
    g_shown = shown;
    g_shownBy = serial;
  }
}

}  // namespace

int32_t UpdateObjectInfo_KWP() {
  KwpDoc* doc = KwpDoc::current();
  KrEngineContext* ctx = KrGetContext();
  KrDocView* view = ctx != nullptr ? ctx->m_pDocument : nullptr;
  if (doc == nullptr || view == nullptr) return 0;
  KwpSelectionRecord* rec = &view->m_kwpSelection;
  rec->nKind = 0;
  KwpCaret& caret = doc->m_caret;

  if (caret.mode == kKwpCaretText) {
    // The range's handles sit at its two ends (the caret computes them).
    caret.computeSelectionHandles();
    const KwpSelectionHandles& h = doc->m_view.selectionHandles;
    rec->nCount = 0;
    rec->nFlags = 0;
    rec->nKind = 1;
    AddHandle(rec, KrRect(h.start.x, h.start.y, h.startHandle.x, h.startHandle.y));
    AddHandle(rec, KrRect(h.end.x, h.end.y, h.endHandle.x, h.endHandle.y));
    return 1;
  }

  KwpObjNode* node = doc->m_selFrames.firstNode();
  if (node != nullptr) {
    rec->nCount = 0;
    rec->nFlags = 0;
    rec->nKind = 2;
    for (; node != nullptr; node = doc->m_selFrames.nextNode(node)) {
      KwpFrame* frame = node->item;
      if (frame == nullptr) continue;
      KrRect r = frame->m_rect;
      r.normalize();
      if (frame->storedPage() != nullptr) doc->m_view.docToScreenRect(frame->storedPage(), &r);
      if (!AddHandle(rec, r)) break;
      if (node == doc->m_selFrames.lastNode()) break;
    }
    return 1;
  }

  // A block of cells: one handle rectangle per page it lies on (the bounds
  // of its cells there); while a table is worked on as a whole, its frames.
  KwpTableSelection& cells = doc->m_tableSel;
  if (cells.hasBlock() && !cells.rings().empty()) {
    rec->nCount = 0;
    rec->nFlags = 0;
    rec->nKind = 3;
    std::vector<std::pair<KwpPage*, KrRect>> pages;
    for (const KwpObjRing* ring : cells.rings()) {
      for (const KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        KwpFrame* cell = n->item;
        if (cell == nullptr) continue;
        KrRect r = cell->m_rect;
        r.normalize();
        KwpPage* page = cell->storedPage();
        auto at = std::find_if(pages.begin(), pages.end(),
                               [page](const std::pair<KwpPage*, KrRect>& e) { return e.first == page; });
        if (at == pages.end()) {
          pages.emplace_back(page, r);
        } else {
          at->second = KrRect(std::min(at->second.left, r.left), std::min(at->second.top, r.top),
                              std::max(at->second.right, r.right), std::max(at->second.bottom, r.bottom));
        }
      }
    }
    for (auto& e : pages) {
      if (e.first != nullptr) doc->m_view.docToScreenRect(e.first, &e.second);
      if (!AddHandle(rec, e.second)) break;
    }
    return 1;
  }
  const int32_t activity = Activity(doc);
  KwpTable* table = cells.currentTable();
  if ((activity == 3 || activity == 4) && table != nullptr && table->m_pFrame != nullptr) {
    rec->nCount = 0;
    rec->nFlags = 0;
    rec->nKind = 4;
    int32_t parts = 0;
    for (KwpTable* t = table->firstPart(); t != nullptr && parts < KwpSelectionRecord::kMaxHandles;
         t = t->m_pNextPart, ++parts) {
      KwpFrame* f = t->m_pFrame;
      if (f == nullptr) continue;
      KrRect r = f->m_rect;
      r.normalize();
      if (f->storedPage() != nullptr) doc->m_view.docToScreenRect(f->storedPage(), &r);
      if (!AddHandle(rec, r)) break;
    }
    return 1;
  }

  KwpFrame* frame = caret.currentFrame();
  if (caret.mode != kKwpCaretNone && frame != nullptr && frame->m_nType == 2) {
    rec->nFlags |= 1;
    return 1;
  }
  *rec = KwpSelectionRecord();
  return 0;
}
