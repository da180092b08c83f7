/*
 * Lays pages out as a vertical strip and keeps a sorted list of those near the screen, each entry
 * holding a rectangle in screen coordinates, a page record and a tile grid. Mode 1 is the strip
 * and mode 0 the single page; switching moves the record and the tiles between view and entry.
 * placePage puts a page beside its neighbour, fillAround repeats that outwards until the
 * pre-render area is filled, and updateCurrentPage and applyPageToView write the outcome to the
 * view. Positions are relative to screenRect, which must be renewed when the screen's size or
 * rotation changes.
 */
#include "viewer/screen/zoom/ContinuousLayout.h"

#include <algorithm>
#include <cmath>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/zoom/ContinuousGeometry_p.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/cache/ViewerGeometry.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/zoom/ViewerZoom.h"

using continuous::EvenUp;
using continuous::Height;
using continuous::Intersect;
using continuous::IsEmpty;
using continuous::Meets;
using continuous::MulDiv;
using continuous::Offset;
using continuous::Sat;
using continuous::Sized;
using continuous::Width;

namespace {

constexpr int32_t kFormatXls = 10;
constexpr int32_t kFormatPdf = 12;
constexpr int32_t kFormatXlsx = 19;
constexpr int32_t kFormatNoContinuous = 17;
// Loops that walk pages by number stop after this many steps, so that an
// unknown page count (2147483647) or zero-sized pages cannot spin.
constexpr int32_t kMaxPageSteps = 100000;

int32_t FileFormat(const KrEngineContext* ctx) { return ctx ? ctx->m_docOptions.nFileFormat : 0; }

}  // namespace

ContinuousLayout::ContinuousLayout(KrDocView* v, KrEngineContext* c) : view(v), context(c) {
  ViewerPageFrameStyle style;
  ViewerGetPageFrameStyle(&style);
  // The gap grows with the page edge but keeps a floor of 8 pixels: an edge of 2 gives 8, an edge
  // of 4 gives 12.
  pageGap = std::max(8, 3 * style.edgeWidth);
  screenRect = rotatedScreen();
  if (view != nullptr) {
    allocScreenImages();
    view->m_nTouchX = -1;
    view->m_nTouchY = -1;
  }
}

// The render buffer and the screen images stay with the view, which frees
// them at teardown.
ContinuousLayout::~ContinuousLayout() { entries.clear(); }

bool ContinuousLayout::paintsOwnScreen(const KrDocView* v) {
  return v != nullptr && (v->m_nViewKind == 1 || v->m_nViewKind == 3 || v->m_nViewKind == 4);
}

bool ContinuousLayout::altMode() const {
  return view != nullptr && (view->m_wFlags & kDocViewAltMode) != 0;
}

// The engine's count wins and the view's own is a fallback for 0 or less. The result is not
// negative, so page loops can use it as their bound.
int32_t ContinuousLayout::pageCount() const {
  int32_t count = context ? context->m_docOptions.nPageCount : 0;
  if (count <= 0 && view != nullptr) count = view->m_nPageCount;
  return std::max(count, 0);
}

KrRect ContinuousLayout::rotatedScreen() const {
  const int32_t angle = view ? view->m_nRotation : 0;
  return KrRect(0, 0, KrGetRotatedScreenWidth(angle), KrGetRotatedScreenHeight(angle));
}

namespace {
ContinuousLayout::PageExtentFn g_pageExtentSource = nullptr;
}  // namespace

// The source is shared by all layouts and takes the place of ViewerGetPageExtent in pageSizeAt.
// The one it replaces is returned so that the caller can put it back; null restores the default.
ContinuousLayout::PageExtentFn ContinuousLayout::setPageExtentSource(PageExtentFn source) {
  PageExtentFn previous = g_pageExtentSource;
  g_pageExtentSource = source;
  return previous;
}

uint32_t ContinuousLayout::scrollDirection(const KrDocView* v) {
  if (v == nullptr) return 0;
  return v->m_pCounter ? static_cast<uint32_t>(*v->m_pCounter) : v->m_nDirection;
}

// Bit 0 stands for a move towards positive x, bit 1 for positive y. An axis that does not move
// keeps its last direction: from 3, a delta of (0, -5) leaves 1. The bits go back to the place
// scrollDirection reads them from.
void ContinuousLayout::noteScrollDirection(KrDocView* v, const KrPoint& delta) {
  if (v == nullptr) return;
  uint32_t bits = scrollDirection(v);
  if (delta.x > 0) bits |= 1u;
  if (delta.x < 0) bits &= ~1u;
  if (delta.y > 0) bits |= 2u;
  if (delta.y < 0) bits &= ~2u;
  if (v->m_pCounter) {
    *v->m_pCounter = static_cast<int32_t>(bits);
  } else {
    v->m_nDirection = static_cast<uint16_t>(bits);
  }
}

KrPoint ContinuousLayout::pageSizeAt(int32_t page, int32_t zoom) const {
  if (view == nullptr) return KrPoint(0, 0);
  KrPoint size = g_pageExtentSource ? g_pageExtentSource(view, zoom, page)
                                    : ViewerGetPageExtent(view, zoom, page);
  size.x = std::max(0, size.x);
  size.y = std::max(0, size.y);
  return size;
}

// ---- Buffers.

bool ContinuousLayout::allocBackBuffers(KrDocView* view, int32_t width, int32_t height) {
  if (view == nullptr || width < 1 || height < 1) return false;
  const ViewerPaintSettings* settings = ViewerGetPaintSettings();
  const bool noRotation = settings->nNoRotation != 0;
  const bool overlayLow = (view->m_nOverlay & 0xFF) != 0;
  const bool kind0 = view->m_nViewKind == 0;
  // Both screen images share one block. m_dibScreen2 is not used for view kind 0, and m_dibScreen
  // is not used under the no-rotation setting or a set low overlay byte, so these cases count one
  // image.
  const int32_t images = (kind0 || noRotation || overlayLow) ? 1 : 2;
  const int32_t minHeight = kind0 ? 480 : 960;
  constexpr int32_t kMinWidth = 800;

  int32_t headerPart = 0;
  const int32_t dibBytes = KrDibSizeFor(&headerPart, width, height, 16);
  if (dibBytes <= 0) return false;
  // Each image (header, masks, rows) starts 8-byte aligned in the buffer.
  const int64_t imageBytes = (int64_t{dibBytes} + 7) & ~int64_t{7};
  const int64_t pixels = int64_t{images} * width * height;
  int32_t recordW = kMinWidth;
  int32_t recordH = minHeight;
  // The recorded size has a floor, so that a small screen can later grow without a new block. One
  // 600 x 400 image for kind 0 is recorded as 800 x 480; two of 1080 x 1920 are recorded as 1080 x
  // 3840.
  if (pixels > int64_t{kMinWidth} * minHeight) {
    recordW = width;
    recordH = Sat(int64_t{images} * height);
  }
  // The block must hold the aligned images with their headers, and also one header plus the
  // recorded size at two bytes a pixel. The larger demand wins. A size past 32 bits is refused
  // here, before the view has been changed.
  const int64_t need = std::max<int64_t>(int64_t{images} * imageBytes,
                                         int64_t{headerPart} + int64_t{recordW} * recordH * 2);
  if (need > INT32_MAX) return false;

  // Pixels are compared as a total, not side by side, so a screen turned from 1080 x 1920 to 1920
  // x 1080 can keep its block if the bytes suffice too. View kind 0 takes a new block on each
  // call.
  const bool keep = !kind0 && view->m_pRenderBuffer != nullptr &&
                    int64_t{view->m_nRenderW} * view->m_nRenderH >= pixels &&
                    view->m_nRenderBytes >= need;
  if (!keep) {
    // The new block first: when the heap refuses it, the old buffer and
    // both images stay as they were.
    auto* block = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(need)));
    if (block == nullptr) return false;
    // The view's own images are attached to the old block, so they are cleared before it is freed.
    for (KrDibRef* ref : {&view->m_dibScreen, &view->m_dibScreen2}) {
      if (ref->pDib != nullptr && !ref->bBorrowed) ref->pDib->clear();
    }
    if (view->m_pRenderBuffer != nullptr) KrFree(view->m_pRenderBuffer);
    view->m_pRenderBuffer = block;
    view->m_nRenderW = recordW;
    view->m_nRenderH = recordH;
    view->m_nRenderBytes = static_cast<int32_t>(need);
  }

  // The image objects belong to the view (made here when it has none).
  for (KrDibRef* ref : {&view->m_dibScreen, &view->m_dibScreen2}) {
    if (ref->pDib == nullptr) {
      ref->pDib = new KrDib();
      if (ref->pDib == nullptr) return false;
      ref->bBorrowed = 0;
    }
    ref->pDib->clear();
  }
  uint8_t* base = view->m_pRenderBuffer;
  bool firstPlaced = false;
  if (!noRotation && !overlayLow) {
    view->m_dibScreen.pDib->attachBuffer(base, width, height, 16);
    firstPlaced = true;
    if (kind0) return true;
  }
  // The second image starts one aligned image size into the block when the first was placed, and
  // at the block's start when it was not.
  if (!kind0) {
    view->m_dibScreen2.pDib->attachBuffer(firstPlaced ? base + imageBytes : base, width, height,
                                          16);
  }
  return true;
}

namespace {

// Frees the pixels of a view image the view owns (a borrowed one stays).
void ReleaseOwnImage(KrDibRef& image) {
  if (image.pDib != nullptr && image.bBorrowed == 0) image.pDib->release();
}

}  // namespace

bool ContinuousLayout::allocScreenImages() {
  const KrRect screen = rotatedScreen();
  return allocBackBuffers(view, Width(screen), Height(screen));
}

bool ContinuousLayout::resizeScreen(int32_t width, int32_t height) {
  if (context == nullptr || view == nullptr || width < 1 || height < 1) return false;
  const int32_t oldW = context->m_nCurScreenWidth;
  const int32_t oldH = context->m_nCurScreenHeight;
  // The size is stored first because the screen rectangle and the buffers are worked out from the
  // engine's screen size. A refused allocation puts the old size back and answers false.
  context->m_nCurScreenWidth = width;
  context->m_nCurScreenHeight = height;
  screenRect = rotatedScreen();
  view->m_nTouchX = -1;
  view->m_nTouchY = -1;
  if (!allocScreenImages()) {
    context->m_nCurScreenWidth = oldW;
    context->m_nCurScreenHeight = oldH;
    screenRect = rotatedScreen();  // the old buffers were kept
    return false;
  }
  // The painters' further image was made for the old screen.
  ReleaseOwnImage(view->m_dibRender);
  ViewerGetZoomRange(view, &context->m_nZoomMin, &context->m_nZoomMax);
  const int32_t phases = ViewerGetTextZoomSettings()->nZoomPhase;
  if (phases != 0) {
    // The added 1 makes up for the truncated division, so that nZoomPhase steps cover the whole
    // range: 5000 to 40000 in 10 phases gives 3501, and ten such steps make 35010.
    view->m_nZoomStep = Sat((int64_t{context->m_nZoomMax} - context->m_nZoomMin) / phases + 1);
  }
  return true;
}

// ---- Entries.

PageEntry* ContinuousLayout::makeEntry(int32_t page, const KrRect& rect, int32_t zoom) {
  auto* entry = new PageEntry(page, rect);
  if (entry == nullptr) return nullptr;
  entry->owner = view;
  // An empty rectangle, as resetToPage passes, makes an entry whose grid is not laid out yet.
  if (!IsEmpty(rect)) {
    entry->grid.layout(zoom, Width(screenRect), Height(screenRect), rect, screenRect);
  }
  if (!entries.insertSorted(entry)) return nullptr;  // deleted by the list
  return entry;
}

KrRect ContinuousLayout::pageRect(int32_t page) const {
  const PageEntry* entry = entries.find(page);
  return entry ? entry->pageRect : KrRect();
}

void ContinuousLayout::setPageRecord(void* record, int32_t page) {
  if (PageEntry* entry = entries.find(page)) entry->record = record;
}

void ContinuousLayout::freePageRecord(int32_t page) {
  if (PageEntry* entry = entries.find(page)) entry->freeRecord(view);
}

// Changes the record the view shows and deletes the old one just when it is the view's own: it
// differs from the new one, no entry holds it, the low bits of the document kind are 0 and there
// is a document model. An entry owns the record it holds, so deleting that here would leave the
// entry pointing at freed memory.
void ContinuousLayout::showRecord(void* record) {
  if (view == nullptr) return;
  void* own = view->m_pPageRecord;
  if (own != nullptr && own != record && entries.holding(own) == nullptr &&
      (view->m_wDocKind & 0x0FFF) == 0 && view->m_pDocModel != nullptr) {
    delete static_cast<KrObjectList*>(own);
  }
  view->m_pPageRecord = record;
}

void ContinuousLayout::resetToPage(int32_t page, int32_t newMode) {
  entries.clear();
  mode = newMode;
  if (mode == 1) makeEntry(page, KrRect(0, 0, 0, 0), view ? view->m_nZoom : 0);
}

// ---- Queries.

KrRect ContinuousLayout::preRenderArea() const {
  // The area pages and tiles are kept ready for. A PDF gets one screen extra on each side, two
  // above and below in alt mode; a workbook gets one on each side outside alt mode; other formats
  // get the bare screen. For a PDF on 1080 x 1920 it runs from (-1080, -1920) to (2160, 3840).
  const int32_t w = Width(screenRect);
  const int32_t h = Height(screenRect);
  const int32_t format = FileFormat(context);
  KrRect area = screenRect;
  if (format == kFormatPdf) {
    const int64_t dy = altMode() ? 2 * int64_t{h} : h;
    area = KrRect(Sat(area.left - int64_t{w}), Sat(area.top - dy), Sat(area.right + int64_t{w}),
                  Sat(area.bottom + dy));
  } else if ((format == kFormatXls || format == kFormatXlsx) && !altMode()) {
    area = KrRect(Sat(area.left - int64_t{w}), Sat(area.top - int64_t{h}),
                  Sat(area.right + int64_t{w}), Sat(area.bottom + int64_t{h}));
  }
  return area;
}

// The margin above the first page and below the last. It exists just at the fitting zoom and
// outside alt mode, and clampScroll adds it to the scroll limits.
int32_t ContinuousLayout::halfGap(int32_t zoom, int32_t fitZoomValue) const {
  if (altMode() || zoom != fitZoomValue) return 0;
  return pageGap / 2;
}

// The gap keeps its proportion to the pages: 8 pixels at a fitting zoom of 10000 become 16 at
// 20000. Without a usable fitting zoom it stays unscaled.
int32_t ContinuousLayout::scaledGap(int32_t zoom) const {
  const int32_t fit = fitZoom();
  if (fit <= 0) return pageGap;
  return MulDiv(pageGap, zoom, fit);
}

// Being static, it reads the engine's context and not a layout's. A count of exactly 1 refuses,
// since one page makes no strip; an unknown count of 0 does not refuse by itself.
bool ContinuousLayout::allowed(const KrDocView* v) {
  const KrEngineContext* ctx = KrGetContext();
  const int32_t format = FileFormat(ctx);
  if (format == kFormatXls || format == kFormatNoContinuous) return false;
  int32_t count = ctx ? ctx->m_docOptions.nPageCount : 0;
  if (count <= 0 && v != nullptr) count = v->m_nPageCount;
  if (count == 1) return false;
  if (v == nullptr) return false;
  return v->m_nOverlay == 0 && v->m_bHold == 0;
}

bool ContinuousLayout::isSlideFormat() const {
  const int32_t host = context ? context->m_docOptions.nHostFormatCode : 0;
  return host == 1 || host == 19;
}

// Documents that are not slides, and alt mode, prefer the strip. For slides the host's byte is
// turned round: 0 asks for mode 1 and 1 for mode 0, and other values give mode 0.
int32_t ContinuousLayout::preferredMode() const {
  if (!isSlideFormat() || altMode()) return 1;
  const int32_t byte = KrGetHostPageModeByte();
  return (byte == 0 || byte == 1) ? 1 - byte : 0;
}

// Looks at the first entry alone. The page must cover the screen less a gap on each side, and on
// at least one axis it must not exceed the screen. With a 1000 x 2000 screen and a margin of 10, a
// 990 x 2500 page passes and a 1200 x 2500 page does not.
bool ContinuousLayout::isPageFullyShown() const {
  const PageEntry* entry = entries.entryAt(0);
  if (entry == nullptr || view == nullptr) return false;
  const int32_t m = MulDiv(pageGap, view->m_nZoom, std::max(1, fitZoom()));
  const KrRect inset(Sat(int64_t{screenRect.left} + m), Sat(int64_t{screenRect.top} + m),
                     Sat(int64_t{screenRect.right} - m), Sat(int64_t{screenRect.bottom} - m));
  if (!Meets(inset, entry->pageRect)) return false;
  const int32_t pw = entry->width();
  const int32_t ph = entry->height();
  const int32_t iw = Width(inset);
  const int32_t ih = Height(inset);
  if (pw >= iw && pw <= Width(screenRect) && ph >= ih) return true;
  return ph >= ih && ph <= Height(screenRect) && pw >= iw;
}

bool ContinuousLayout::updateCurrentPage() {
  if (view == nullptr) return false;
  const PageEntry* current = nullptr;
  double bestFraction = -1.0;
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    const PageEntry* entry = entries.entryAt(i);
    if (!Meets(entry->pageRect, screenRect)) continue;
    const double h = std::max(1, entry->height());
    // Pages compete by the share of their own height that shows, not by pixels: 300 of 600 (0.5)
    // beats 800 of 2000 (0.4). On a tie the earlier page stays, and in alt mode the first visible
    // page wins outright.
    const double fraction = Height(Intersect(entry->pageRect, screenRect)) / h;
    if (current == nullptr) {
      current = entry;
      bestFraction = fraction;
    } else if (!altMode() && fraction > bestFraction) {
      current = entry;
      bestFraction = fraction;
    }
  }
  if (current == nullptr || current->page == view->m_nCurPage) return false;
  view->m_nCurPage = current->page;
  // The view shows the new current page's record (none until it is loaded).
  showRecord(current->record);
  if (view->m_dibZoomBack.pDib != nullptr && !view->m_dibZoomBack.bBorrowed) {
    view->m_dibZoomBack.pDib->clear();
  }
  return true;
}

// Cuts a wanted scroll down to what the strip allows, without moving anything. A positive delta
// goes towards the end of the document, so the pages themselves move by its negative.
KrPoint ContinuousLayout::clampScroll(const KrPoint& delta) const {
  if (view == nullptr) return KrPoint(0, 0);
  const int32_t zoom = view->m_nZoom;
  const int32_t fit = fitZoom();
  const int32_t gap = scaledGap(zoom);
  const int32_t hg = halfGap(zoom, fit);
  const int32_t count = pageCount();

  // Horizontal: the largest allowed move over the visible pages.
  int64_t dx = 0;
  bool anyVisible = false;
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    const PageEntry* e = entries.entryAt(i);
    if (!Meets(e->pageRect, screenRect)) continue;
    anyVisible = true;
    // `o` is the part hidden at the left, `v` the part in view. A 1500 wide page with its left at
    // -100 on a 1000 wide screen, asked for 600, gets 600 - (100 + 600 + 1000 - 1500) = 400, which
    // brings its right edge to the screen's edge. Asked for -300 it gets -100.
    const int64_t o = std::max<int64_t>(0, -int64_t{e->pageRect.left});
    const int64_t w = e->width();
    const int64_t v = Width(Intersect(e->pageRect, screenRect));
    int64_t allowedMove;
    if (o + delta.x >= 0) {
      allowedMove = delta.x - std::max<int64_t>(0, o + delta.x + v - w);
    } else {
      allowedMove = -o;
    }
    if (std::llabs(allowedMove) > std::llabs(dx)) dx = allowedMove;
  }
  // The vertical part needs a first and a last visible entry, so it is not reached without one.
  if (!anyVisible) return KrPoint(0, 0);

  int32_t first = 0;
  int32_t last = 0;
  entries.visibleRange(screenRect, &first, &last);
  int64_t dy;
  if (delta.y < 1) {
    const PageEntry* e = entries.entryAt(first);
    // `limit` is the furthest upward move, zero or negative once capped. Page 1 may come down to
    // the half gap: a top at -200 with a half gap of 4 gives -204. A later page starts with just
    // its hidden part, and the loop adds earlier pages.
    int64_t limit = e->page == 1 ? int64_t{e->pageRect.top} - hg
                                 : -std::max<int64_t>(0, -int64_t{e->pageRect.top});
    int32_t steps = 0;
    // Earlier pages are measured just until the wanted move is covered, so a short scroll in a
    // long document asks for few page sizes.
    for (int32_t p = e->page - 1; p >= 1 && limit > delta.y && steps < kMaxPageSteps;
         --p, ++steps) {
      limit -= int64_t{pageSizeAt(p, zoom).y} + gap;
      if (p == 1) limit -= hg;
    }
    dy = std::max<int64_t>(delta.y, std::min<int64_t>(limit, 0));
  } else {
    const PageEntry* e = entries.entryAt(last);
    const bool lastPage = e->page >= count;
    int64_t limit;
    if (!lastPage) {
      limit = int64_t{e->pageRect.bottom} - screenRect.bottom;
    } else if (altMode() && e->height() < Height(screenRect)) {
      limit = int64_t{e->pageRect.top} - screenRect.top;
    } else {
      limit = int64_t{e->pageRect.bottom} + hg - screenRect.bottom;
    }
    int32_t steps = 0;
    for (int32_t p = e->page + 1; p <= count && limit < delta.y && steps < kMaxPageSteps;
         ++p, ++steps) {
      // The last page counts as a full screen height here, so that even a short one can be
      // scrolled up to the screen's top.
      if (altMode() && p == count) {
        limit += int64_t{Height(screenRect)} + gap;
      } else {
        limit += int64_t{pageSizeAt(p, zoom).y} + gap;
        if (p == count) limit += hg;
      }
    }
    dy = std::min<int64_t>(delta.y, std::max<int64_t>(limit, 0));
  }
  return KrPoint(Sat(dx), Sat(dy));
}

// ---- Placement.

bool ContinuousLayout::placePage(const KrPoint& anchor, int32_t neighbour, int32_t page,
                                 int32_t oldZoom, int32_t newZoom) {
  const int32_t gap = scaledGap(newZoom);
  KrPoint size = pageSizeAt(page, newZoom);
  PageEntry* entry = entries.find(page);
  // A known page is scaled about the anchor by newZoom / oldZoom, and a new one starts at its
  // neighbour's corner. With a neighbour given this is just a first guess, because the block
  // further down sets the position from the neighbour.
  if (entry != nullptr) {
    if (altMode() && entry->record == nullptr && entry->grid.tileCount() > 0 &&
        entry->grid.zoom > 0) {
      // With no record loaded, the size comes from the laid-out grid, scaled from the grid's own
      // zoom and rounded up to even: a width of 601 taken from 10000 to 15000 becomes 901 and then
      // 902.
      size.x = EvenUp(MulDiv(entry->grid.areaWidth, newZoom, entry->grid.zoom));
      size.y = EvenUp(MulDiv(entry->grid.areaHeight, newZoom, entry->grid.zoom));
    }
    const double factor = oldZoom > 0 ? static_cast<double>(newZoom) / oldZoom : 1.0;
    const KrPoint corner =
        ScalePointAboutUniform(anchor, KrPoint(entry->pageRect.left, entry->pageRect.top), factor);
    entry->pageRect = Sized(corner.x, corner.y, size.x, size.y);
    clampPageToScreen(entry);
  } else {
    const PageEntry* from = entries.find(neighbour);
    if (from == nullptr) from = entries.entryAt(0);
    const KrPoint corner = from ? KrPoint(from->pageRect.left, from->pageRect.top) : KrPoint(0, 0);
    entry = makeEntry(page, Sized(corner.x, corner.y, size.x, size.y), newZoom);
    if (entry == nullptr) return false;
  }
  const PageEntry* nb = neighbour != page ? entries.find(neighbour) : nullptr;
  if (nb != nullptr) {
    KrRect& r = entry->pageRect;
    if (!altMode()) {
      // Pages of different widths share a centre line. Next to a neighbour 800 wide at left 100, a
      // page 601 wide starts at 100 + round(99.5) = 200.
      if (nb->width() != size.x) {
        const int64_t left =
            nb->pageRect.left + std::llround((int64_t{nb->width()} - size.x) * 0.5);
        r.left = Sat(left);
        r.right = Sat(left + size.x);
      } else {
        r.left = nb->pageRect.left;
        r.right = nb->pageRect.right;
      }
    }
    // The top and bottom follow from the neighbour's edge and the gap alone, so the neighbour must
    // already be in its final place. This is why fillAround works outwards from one page.
    if (page < neighbour) {
      r.bottom = Sat(int64_t{nb->pageRect.top} - gap);
      r.top = Sat(int64_t{r.bottom} - size.y);
    } else {
      r.top = Sat(int64_t{nb->pageRect.bottom} + gap);
      r.bottom = Sat(int64_t{r.top} + size.y);
    }
  }
  // Tells whether the page reaches into the pre-render area, which fillAround uses to stop early.
  return Meets(entry->pageRect, preRenderArea());
}

void ContinuousLayout::fillAround(bool forward, const KrPoint& anchor, int32_t page,
                                  int32_t oldZoom, int32_t newZoom, bool stopEarly) {
  // Works outwards from `page`, which must already have its entry and rectangle. Each direction
  // has three steps: place again the pages up to the outermost entry, delete entries beyond the
  // last page placed, then add new pages until the area is filled. The deletion matters after an
  // early stop, when the entries further out still have rectangles from before.
  if (entries.find(page) == nullptr) return;
  const KrRect area = preRenderArea();
  const int32_t gap = scaledGap(newZoom);
  const int32_t count = pageCount();
  if (forward) {
    int32_t prev = page;
    int32_t lastPlaced = page;
    for (int32_t steps = 0; steps < kMaxPageSteps; ++steps) {
      const PageEntry* last = entries.entryAt(entries.entryCount() - 1);
      if (last == nullptr || last->page <= prev) break;
      // The walk goes by page number, not by entry, so a page missing between two entries is
      // created here and the strip stays without holes.
      const bool inside = placePage(anchor, prev, prev + 1, oldZoom, newZoom);
      prev = lastPlaced = prev + 1;
      if (stopEarly && !inside) break;
    }
    for (int32_t i = entries.entryCount() - 1; i >= 0; --i) {
      // takeOut hands the entry over, so it has to be deleted here.
      if (entries.entryAt(i)->page > lastPlaced) delete entries.takeOut(i);
    }
    for (int32_t steps = 0; steps < kMaxPageSteps; ++steps) {
      const PageEntry* last = entries.entryAt(entries.entryCount() - 1);
      if (last == nullptr || last->page >= count) break;
      // The next page would start one gap lower, so a last page that ends within a gap of the
      // area's edge leaves nothing to fill.
      if (int64_t{last->pageRect.bottom} >= int64_t{area.bottom} - gap) break;
      const int32_t before = last->pageRect.bottom;
      const int32_t next = last->page + 1;
      placePage(anchor, last->page, next, oldZoom, newZoom);
      const PageEntry* placed = entries.find(next);
      if (placed == nullptr || placed->pageRect.bottom <= before) break;  // no progress
    }
  } else {
    int32_t next = page;
    int32_t lastPlaced = page;
    for (int32_t steps = 0; steps < kMaxPageSteps; ++steps) {
      const PageEntry* first = entries.entryAt(0);
      // The backward walk mirrors the forward one and also ends at page 1, the lowest page number.
      if (first == nullptr || first->page >= next || next <= 1) break;
      const bool inside = placePage(anchor, next, next - 1, oldZoom, newZoom);
      next = lastPlaced = next - 1;
      if (stopEarly && !inside) break;
    }
    while (entries.entryCount() > 0 && entries.entryAt(0)->page < lastPlaced) {
      delete entries.takeOut(0);
    }
    for (int32_t steps = 0; steps < kMaxPageSteps; ++steps) {
      const PageEntry* first = entries.entryAt(0);
      if (first == nullptr || first->page <= 1) break;
      if (int64_t{first->pageRect.top} <= int64_t{area.top} + gap) break;
      const int32_t before = first->pageRect.top;
      const int32_t prev = first->page - 1;
      placePage(anchor, first->page, prev, oldZoom, newZoom);
      const PageEntry* placed = entries.find(prev);
      if (placed == nullptr || placed->pageRect.top >= before) break;  // no progress
    }
  }
}

// Moves a page to where the current mode allows it and, outside alt mode, keeps its size. The
// result depends on `mode`, so a caller that switches modes must set it first.
void ContinuousLayout::clampPageToScreen(PageEntry* entry) {
  if (entry == nullptr) return;
  const KrRect& s = screenRect;
  KrRect& r = entry->pageRect;
  const int32_t w = entry->width();
  const int32_t h = entry->height();
  const int32_t sw = Width(s);
  const int32_t sh = Height(s);
  auto moveX = [&r](int64_t left) {
    const int64_t width = int64_t{r.right} - r.left;
    r.left = Sat(left);
    r.right = Sat(left + width);
  };
  auto moveY = [&r](int64_t top) {
    const int64_t height = int64_t{r.bottom} - r.top;
    r.top = Sat(top);
    r.bottom = Sat(top + height);
  };
  // In the strip just the horizontal place is corrected, since the vertical one comes from the
  // neighbours. A 1500 wide page at -700 on a 1000 wide screen ends at 800, so it moves to -500
  // and covers the screen again.
  if (mode == 1) {
    if (w < sw) {
      moveX(int64_t{s.left} + ViewerPageCentringOffset(context, w, h, sw, sh).x);
    } else if (r.left <= s.left) {
      if (r.right < s.right) moveX(int64_t{s.right} - w);
    } else {
      moveX(s.left);
    }
    return;
  }
  // A single page that covers the screen on both axes is pulled back until no edge shows. If it
  // falls short on either axis, both coordinates come from the centring offset.
  if (w >= sw && h >= sh) {
    if (r.left > s.left) moveX(s.left);
    if (r.right < s.right) moveX(int64_t{s.right} - w);
    if (r.top > s.top) moveY(s.top);
    if (r.bottom < s.bottom) moveY(int64_t{s.bottom} - h);
  } else {
    const KrPoint offset = ViewerPageCentringOffset(context, w, h, sw, sh);
    moveX(int64_t{s.left} + offset.x);
    moveY(int64_t{s.top} + offset.y);
  }
  // Alt mode stretches the rectangle to the screen's width, whatever was set above, and moves its
  // top to the screen's top unless the page covers the screen's height.
  if (altMode()) {
    r.left = s.left;
    r.right = s.right;
    if (!(r.top <= s.top && r.bottom >= s.bottom)) moveY(s.top);
  }
}

void ContinuousLayout::applyPageToView(KrDocView* target, const PageEntry* entry) {
  if (target == nullptr || entry == nullptr) return;
  // The layout's own view goes through showRecord, which may delete the record it showed before;
  // another view is just pointed at the entry's record.
  if (target == view) {
    showRecord(entry->record);
  } else {
    target->m_pPageRecord = entry->record;
  }
  const KrRect visible = Intersect(entry->pageRect, screenRect);
  target->m_rcMark =
      IsEmpty(visible) ? KrRect(0, 0, 0, 0) : KrRect(0, 0, Width(visible), Height(visible));
  // The scroll is the hidden part of the page: a left of -120 gives 120, and a page that starts
  // inside the screen gives 0.
  target->m_nScrollX = std::max(0, Sat(-int64_t{entry->pageRect.left}));
  target->m_nScrollY = std::max(0, Sat(-int64_t{entry->pageRect.top}));
  target->m_nCurPage = entry->page;
  ViewerUpdatePageExtent(target);
}

// Answers 1 when the mode changed, -1 when it is already set, -2 without a view or for a view kind
// other than 0, -3 when a single page was asked to become a strip, and -4 when allowed() refuses
// the strip.
int32_t ContinuousLayout::setMode(int32_t newMode) {
  if (view == nullptr) return -2;
  if (newMode == mode) return -1;
  if (view->m_nViewKind != 0) return -2;
  if (newMode == 1 && pageCount() == 1) return -3;
  // Leaving continuous mode is always possible; only entering is refused.
  if (newMode == 1 && !allowed(view)) return -4;
  // Records, tiles and buffers change hands from here on, so the view's workers are stopped first.
  KrStopViewWorkers();
  if (newMode == 1) {
    allocScreenImages();
    // The single page's scroll preview shifts an image no strip of pages has.
    ReleaseOwnImage(view->m_dibZoomBack);
    view->m_rcView = KrRect(0, 0, 0, 0);
    const KrPoint size = pageSizeAt(view->m_nCurPage, view->m_nZoom);
    const int32_t sx = view->m_nScrollX;
    const int32_t sy = view->m_nScrollY;
    entries.clear();
    mode = 1;
    // The scroll becomes a position, the reverse of applyPageToView: a scroll of (120, 300) puts
    // the page's corner at (-120, -300), so the page stays where it was on the screen.
    PageEntry* entry = makeEntry(view->m_nCurPage,
                                 Sized(-int64_t{sx}, -int64_t{sy}, size.x, size.y), view->m_nZoom);
    if (entry != nullptr) {
      entry->record = view->m_pPageRecord;  // the entry owns it now; the view borrows it
      if (view->m_pPageGrid != nullptr) entry->grid.takeFrom(*view->m_pPageGrid);
    }
    zoomAt(KrPoint(0, 0), view->m_nZoom, view->m_nZoom);
  } else {
    leaveToSinglePage();
  }
  if (mode == 1) {
    entries.dropOutside(preRenderArea());
    syncVisiblePages(3);
  }
  releaseOffscreenTiles();
  return 1;
}

// Answers 0 for a document that is not slides and 1 for slides in alt mode, both without a change.
// Otherwise setMode's answer is passed on, so -1 just means that the preferred mode was already
// set.
int32_t ContinuousLayout::applyPreferredMode() {
  if (isSlideFormat() && !altMode()) return setMode(preferredMode());
  return isSlideFormat() ? 1 : 0;
}

// Unlike setMode, it neither asks allowed() nor stops the workers or allocates the screen images,
// so the caller answers for these. The entry takes over the view's record and tiles.
void ContinuousLayout::enterFromSinglePage(const KrRect& rect, int32_t zoom) {
  if (view == nullptr) return;
  mode = 1;
  entries.clear();
  PageEntry* entry = makeEntry(view->m_nCurPage, rect, view->m_nZoom);
  if (entry == nullptr) return;
  entry->record = view->m_pPageRecord;
  if (view->m_pPageGrid != nullptr) entry->grid.takeFrom(*view->m_pPageGrid);
  ReleaseOwnImage(view->m_dibZoomBack);
  const KrPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  zoomAt(centre, zoom, view->m_nZoom);
}

void ContinuousLayout::placeCurrentPage(const KrPoint* position) {
  if (view == nullptr) return;
  PageEntry* entry = entries.find(view->m_nCurPage);
  screenRect = rotatedScreen();
  view->m_nTouchX = -1;
  view->m_nTouchY = -1;
  if (!allowed(view)) {
    if (entry != nullptr) {
      showRecord(entry->record);  // the view owns it again
      // An entry owns the record it holds, so the pointer is dropped before entries.clear() while
      // the view goes on using the record.
      entry->record = nullptr;
    }
    entries.clear();
    mode = 0;
    return;
  }
  if (mode != 1) return;
  const int32_t zoom = view->m_nZoom;
  const KrPoint size = pageSizeAt(view->m_nCurPage, zoom);
  const int32_t sw = Width(screenRect);
  const int32_t sh = Height(screenRect);
  KrRect rect;
  if (position == nullptr) {
    const KrPoint offset = ViewerPageCentringOffset(context, size.x, size.y, sw, sh);
    // Without a position the page is centred across the screen and starts at the top, with the
    // half gap above it at the fitting zoom.
    rect = Sized(int64_t{screenRect.left} + offset.x, halfGap(zoom, fitZoom()), size.x, size.y);
  } else {
    int64_t left = -int64_t{position->x};
    int64_t top = -int64_t{position->y};
    // A page wider than the screen must not start right of its left edge: a position x of -50
    // would put it at 50 and is cut to 0. A narrower page keeps 50. The next line does the same
    // for the height.
    if (size.x > sw) left = std::min<int64_t>(left, 0);
    if (size.y > sh) top = std::min<int64_t>(top, 0);
    rect = Sized(left, top, size.x, size.y);
  }
  if (entry == nullptr) {
    entry = makeEntry(view->m_nCurPage, rect, zoom);
    if (entry == nullptr) return;
  }
  entry->pageRect = rect;
  entry->grid.relayout(view, entry->record, zoom, view->m_nRotation, std::min(size.x, sw),
                       std::min(size.y, sh), rect, screenRect, false);
  const KrPoint centre(Sat((int64_t{rect.left} + rect.right) / 2),
                       Sat((int64_t{rect.top} + rect.bottom) / 2));
  zoomAt(centre, zoom, zoom);
}

void ContinuousLayout::leaveToSinglePage() {
  if (view == nullptr) return;
  PageEntry* entry = entries.find(view->m_nCurPage);
  // When the current page has no entry, the first one in the list is shown instead. With an empty
  // list the view keeps its record and scroll, and just the mode and the render buffer change.
  if (entry == nullptr) entry = entries.entryAt(0);
  if (entry != nullptr) {
    const KrPoint size = pageSizeAt(entry->page, view->m_nZoom);
    entry->pageRect = Sized(entry->pageRect.left, entry->pageRect.top, size.x, size.y);
    // Set before the clamp, which chooses its rules by mode.
    mode = 0;
    clampPageToScreen(entry);  // single-page rules: centred or kept covering the screen
    applyPageToView(view, entry);
    if (view->m_pPageGrid != nullptr) view->m_pPageGrid->takeFrom(entry->grid);
    view->m_pPageRecord = entry->record;  // the view owns it again
    // Dropped before entries.clear(), since the view has taken the record over.
    entry->record = nullptr;
  }
  entries.clear();
  mode = 0;
  ViewerAllocRenderBuffer(view, 1, KrGetScreenWidthPx(), KrGetScreenHeightPx());
}

// ---- Page cache upkeep.

void ContinuousLayout::syncVisiblePages(int32_t flags) {
  if (view == nullptr || !ViewerIsPlainPageView(view) || entries.entryCount() == 0) return;
  const KrRect area = preRenderArea();
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    PageEntry* entry = entries.entryAt(i);
    // The test is against the pre-render area, so pages just off the screen are brought up to date
    // too where the format has such a margin.
    if (Meets(entry->pageRect, area)) syncPageCache(entry, flags);
  }
}

void ContinuousLayout::releaseOffscreenTiles() {
  const KrRect area = preRenderArea();
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    PageEntry* entry = entries.entryAt(i);
    // The same area as in syncVisiblePages, so tiles within the margin are kept for the next
    // scroll.
    entry->grid.releaseTilesOutsideScreen(entry->pageRect, area);
  }
}

void ContinuousLayout::dropStaleCache() {
  if (view == nullptr || context == nullptr || mode != 1 || altMode() || !allowed(view)) return;
  const int32_t fit = fitZoom();
  // m_nZoomMin holds the fitting zoom of the last pass. While it has not changed there is nothing
  // to compare, which keeps repeated calls cheap.
  if (fit == context->m_nZoomMin) return;
  context->m_nZoomMin = fit;
  for (int32_t page = 1; page <= view->m_nPageTableCount; ++page) {
    const PageCacheEntry* cached = PageCache::entry(view, page);
    if (cached == nullptr || cached->pThumbnail == nullptr) continue;
    const KrPoint size = pageSizeAt(page, fit);
    // Just the size decides: a cached page whose size at the new fitting zoom is unchanged stays,
    // and one that differs on either side is freed. Pages without a thumbnail were skipped above.
    if (cached->nPageW != size.x || cached->nPageH != size.y) {
      PageCache::freePage(view, page, 1);
    }
  }
}
