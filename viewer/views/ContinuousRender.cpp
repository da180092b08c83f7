// Tile rendering passes and the page-entry rendering of the continuous
// layout.
#include <algorithm>
#include <atomic>
#include <memory>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "platform/BTime.h"
#include "viewer/screen/zoom/ContinuousGeometry_p.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/cache/PageTile.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/TilePaintRequest.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewTile.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/zoom/ViewerZoom.h"

using continuous::Contains;
using continuous::Height;
using continuous::Intersect;
using continuous::IsEmpty;
using continuous::Meets;
using continuous::MulDiv;
using continuous::Offset;
using continuous::Width;

// ---- Rendering progress.

namespace {

std::atomic<uint8_t> g_running{0};
std::atomic<uint8_t> g_ended{0};
// In the code here this word is only ever reset to zero, when a pass ends.
std::atomic<int32_t> g_clearedWord{0};
std::atomic<uint32_t> g_startTick{0};
std::atomic<uint32_t> g_intervalMs{0};

// Runs once for each tile, not once for each pass, so the notice interval falls back to 500 ms and
// the tick restarts with every tile painted.
void ProgressStart() {
  g_running = 1;
  g_intervalMs = 500;
  g_startTick = BGetTickCount();
}

// Raises the ended flag and zeroes the tick and interval. The ended flag then stays up until
// ViewerRenderProgressClearEnded is called; a new ProgressStart does not lower it.
void ProgressEnd() {
  g_running = 0;
  g_clearedWord = 0;
  g_ended = 1;
  g_startTick = 0;
  g_intervalMs = 0;
}

// While this is null, PaintTile goes to ViewerPaintView; TileRenderSetPaint swaps in another
// painter for every tile pass.
TilePaintFn g_paint = nullptr;

int32_t PaintTile(KrDocView* view, KrDib* target) {
  return g_paint ? g_paint(view, target) : ViewerPaintView(view, target);
}

// The heap reserve a pre-render pass keeps: eight screen images.
bool EnoughHeapForPreRender(const TilePaintRequest& request) {
  const KrEngineContext* ctx = request.context;
  const KrHeap* heap = ctx ? ctx->m_pHeap : nullptr;
  // Without a context or a heap to measure, the answer is no, so a pre-render pass stops rather
  // than allocating blindly.
  if (heap == nullptr) return false;
  const int32_t depth = ctx->m_nColorDepth > 0 ? ctx->m_nColorDepth : 16;
  // For a 320 x 240 screen at 16 bits this is 8 * 2 * 320 * 240 = 1228800 bytes. The product
  // starts from a 64-bit 8, so the multiplication is not done in 32 bits. A depth that is not set
  // counts as 16.
  const int64_t need =
      int64_t{8} * (depth / 8) * Width(request.screenRect) * Height(request.screenRect);
  // The largest block the heap could still hand out: a free block of an
  // arena, or the room the budget leaves for another arena.
  const int64_t largest = ctx == KrGetContext() ? KrHeapLargestBlock()
                                                : int64_t{heap->limit} - int64_t{heap->inUse};
  return largest >= need;
}

// A fresh 16-bit image filled with the background; null when it cannot be made.
std::unique_ptr<KrDib> FreshImage(int32_t w, int32_t h) {
  std::unique_ptr<KrDib> image(new KrDib());
  if (!image || !image->create(w, h, 16)) return nullptr;
  image->fill(ViewerGetTileBackground(), 255);
  return image;
}

}  // namespace

// Returns the painter that was in place so that the caller can put it back later; passing null
// restores the default.
TilePaintFn TileRenderSetPaint(TilePaintFn paint) {
  TilePaintFn previous = g_paint;
  g_paint = paint;
  return previous;
}

// Each field is a separate atomic load, so a snapshot taken while another thread starts or ends a
// tile can mix old and new values.
ViewerRenderProgress ViewerGetRenderProgress() {
  ViewerRenderProgress p;
  p.bRunning = g_running;
  p.bEnded = g_ended;
  p.nClearedWord = g_clearedWord;
  p.nStartTick = g_startTick;
  p.nIntervalMs = g_intervalMs;
  return p;
}

// Notices get rarer the longer one tile takes: from the initial 500 the interval goes to 600, 700
// and then stays at 800. The next ProgressStart sets it to 500 again.
void ViewerRenderProgressNoticeSent(uint32_t now) {
  g_startTick = now;
  g_intervalMs = std::min<uint32_t>(g_intervalMs + 100, 800);
}

void ViewerRenderProgressClearEnded() { g_ended = 0; }

// ---- Scroll exposure.

bool TilePaintRequest::isScrollPass() const { return !IsEmpty(exposedA) || !IsEmpty(exposedB); }

// Works out which parts of the screen are new after the content has moved by minus delta. With a
// screen of (0, 0, 320, 240) and delta (0, 40) the content moves up and exposedA becomes (0, 200,
// 320, 240); with delta (0, -40) it becomes (0, 0, 320, 40). A diagonal move fills both strips,
// which then overlap in one corner. A zero delta leaves both empty, and isScrollPass is then
// false.
TilePaintRequest ScrollExposure(KrEngineContext* ctx, const KrRect& screen, const KrRect& render,
                                const KrPoint& delta) {
  TilePaintRequest request(ctx, screen, render);
  const KrRect moved = Offset(screen, -int64_t{delta.x}, -int64_t{delta.y});
  // A jump of a screen or more keeps nothing of the old picture. Without this case the strips
  // below would reach past the screen.
  if (!Meets(moved, screen)) {
    request.exposedA = screen;  // everything is new
    return request;
  }
  // The part of the screen the content moved by (0, -dy) leaves uncovered:
  // a horizontal strip; the same for (-dx, 0): a vertical strip.
  KrRect a;
  if (delta.y > 0) {
    a = KrRect(screen.left, continuous::Sat(int64_t{screen.bottom} - delta.y), screen.right,
               screen.bottom);
  } else if (delta.y < 0) {
    a = KrRect(screen.left, screen.top, screen.right,
               continuous::Sat(int64_t{screen.top} - delta.y));
  }
  KrRect b;
  if (delta.x > 0) {
    b = KrRect(continuous::Sat(int64_t{screen.right} - delta.x), screen.top, screen.right,
               screen.bottom);
  } else if (delta.x < 0) {
    b = KrRect(screen.left, screen.top, continuous::Sat(int64_t{screen.left} - delta.x),
               screen.bottom);
  }
  if (!IsEmpty(a)) request.exposedA = a;
  if (!IsEmpty(b) && b != request.exposedA) request.exposedB = b;
  return request;
}

// ---- Grid passes.

bool TileGridIsRenderedWithin(const TileGrid* grid, const KrRect& rect) {
  // Tiles that are missing or lie outside the rectangle do not count against the grid, so a grid
  // without any tiles is reported as rendered. Callers that care must check the tile count
  // themselves, as PageRenderNeed does.
  if (grid == nullptr) return false;
  for (int32_t i = 0; i < grid->tileCount(); ++i) {
    const ViewTile* tile = grid->tileAt(i);
    if (tile == nullptr || !Meets(tile->rect, rect)) continue;
    if (!tile->valid || tile->bitmap == nullptr) return false;
  }
  return true;
}

// Returns 0 when there is nothing to do, 1 when the page has no tiles yet, and 2 when tiles exist
// but were laid out for another page size or are not all rendered within the rectangle.
int32_t PageRenderNeed(const PageEntry* entry, const KrRect& rect) {
  if (entry == nullptr) return 0;
  if (entry->grid.tileCount() == 0) return 1;
  const bool sized =
      entry->grid.areaWidth == entry->width() && entry->grid.areaHeight == entry->height();
  return sized && entry->isRenderedWithin(rect) ? 0 : 2;
}

namespace {

// Restores the scratch painter's clip after a tile (also when a throw
// passes through).
struct ClipRestore {
  KrPainter* painter;
  ~ClipRestore() {
    painter->setClipRect(nullptr);
    painter->setSecondaryClipRectA(nullptr);
    painter->setSecondaryClipRectB(nullptr);
  }
};

// Clears the progress tick and interval when a throw leaves a tile.
struct ProgressOnUnwind {
  bool armed = true;
  ~ProgressOnUnwind() {
    if (armed) {
      g_startTick = 0;
      g_intervalMs = 0;
    }
  }
};

// Paints the strips of a scroll pass into a tile image: each strip is
// filled with the background and repainted under its own clip. True when
// the tile had an exposed part.
bool PaintExposedStrips(KrDocView* scratch, KrPainter* painter, KrDib* image, const ViewTile* tile,
                        const KrRect& stripA, const KrRect& stripB) {
  // The tile and the strips are in page coordinates, while painting needs coordinates within the
  // tile image. For a tile whose top is 240, a strip from 400 to 480 becomes 160 to 240.
  KrRect parts[2];
  int32_t count = 0;
  for (const KrRect* strip : {&stripA, &stripB}) {
    const KrRect cut = Intersect(tile->rect, *strip);
    if (IsEmpty(cut)) continue;
    parts[count++] = Offset(cut, -int64_t{tile->rect.left}, -int64_t{tile->rect.top});
  }
  if (count == 2) {
    // One inside the other: only the larger is painted.
    if (Contains(parts[0], parts[1])) {
      count = 1;
    } else if (Contains(parts[1], parts[0])) {
      parts[0] = parts[1];
      count = 1;
    }
  }
  // Two strips that overlap only partly are both kept. Their common corner is filled and painted
  // twice, which does no harm because each round starts again from the background.
  if (count == 0) return false;
  const uint32_t background = ViewerGetTileBackground();
  for (int32_t i = 0; i < count; ++i) {
    ViewerDibFillRect(image, parts[i], background);
    // The painter's clip rectangle is inclusive.
    const KrRect clip(parts[i].left, parts[i].top, parts[i].right - 1, parts[i].bottom - 1);
    painter->setClipRect(&clip);
    scratch->m_bPartialRepaint = 1;
    PaintTile(scratch, image);
    scratch->m_bPartialRepaint = 0;
  }
  return true;
}

}  // namespace

// Paints the tiles of one page that are not valid and meet the render rectangle. The page
// rectangle is in screen coordinates and must have exactly the size the grid was laid out for.
// False means that the pass was refused or ran out of memory; tiles finished before that are kept.
// A tile whose painting failed with a caught exception does not make the result false: it stays
// invalid and the loop goes on, so callers that repeat until everything is rendered need a bound
// of their own.
bool TileGridRenderTiles(const TilePaintRequest& request, KrDocView* view, TileGrid* grid,
                         const KrRect& pageRect) {
  if (view == nullptr || grid == nullptr) return false;
  if (Width(pageRect) != grid->areaWidth || Height(pageRect) != grid->areaHeight) return false;
  // The running flag is set only while a pass runs, whichever way it ends.
  struct RunningOff {
    ~RunningOff() { g_running = 0; }
  } runningOff;
  KrEngineContext* ctx = request.context ? request.context : KrGetContext();

  // Painting works on a copy of the view with its own painter, so the target image and painter set
  // for each tile are not set on the caller's view.
  KrDocView scratch;
  ViewerCopyView(&scratch, view, 0);
  KrPainter painter;
  scratch.m_pPainter = &painter;

  // Shifts screen coordinates to page coordinates. With a page at (0, -300, 320, 200) and a render
  // rectangle of (0, 0, 320, 240), the intersection (0, 0, 320, 200) becomes (0, 300, 320, 500) on
  // the page.
  const int64_t px = -int64_t{pageRect.left};
  const int64_t py = -int64_t{pageRect.top};
  const KrRect part = Offset(Intersect(request.renderRect, pageRect), px, py);
  if (IsEmpty(part)) return true;  // nothing of the page is to be rendered
  const KrRect range = grid->tileRange(part);
  const bool scrollPass = request.isScrollPass();
  const KrRect stripA = Offset(Intersect(request.exposedA, pageRect), px, py);
  const KrRect stripB = Offset(Intersect(request.exposedB, pageRect), px, py);
  const bool preRender = request.isPreRender();
  const uint32_t direction = ContinuousLayout::scrollDirection(view);
  // Only a pre-render follows the scroll direction. Bit 1 reverses the columns and bit 2 the rows,
  // which matters because the pass may stop early for lack of memory and the tiles visited first
  // are the ones that get done.
  const bool reverseColumns = preRender && (direction & 1u) != 0;
  const bool reverseRows = preRender && (direction & 2u) != 0;

  // The tile range is inclusive at both ends. Reversed, rows 2 to 5 are visited as 5, 4, 3, 2.
  for (int32_t ri = range.top; ri <= range.bottom; ++ri) {
    const int32_t row = reverseRows ? range.bottom - (ri - range.top) : ri;
    for (int32_t ci = range.left; ci <= range.right; ++ci) {
      const int32_t column = reverseColumns ? range.right - (ci - range.left) : ci;
      ViewTile* tile = grid->tileAt(column, row);
      if (tile == nullptr) continue;
      if (tile->valid && tile->bitmap != nullptr) continue;
      if (!Meets(tile->rect, part)) continue;

      // The reserve is checked again before each tile, since every tile painted uses some of it.
      // Unfinished tiles off the screen are given up first, and only if that is not enough does
      // the pass end.
      if (preRender && !EnoughHeapForPreRender(request)) {
        grid->releaseUnfinishedOutsideScreen(pageRect, request.screenRect);
        if (!EnoughHeapForPreRender(request)) return false;
      }

      std::unique_ptr<KrDib> fresh;
      KrDib* image = nullptr;
      // A tile without an image gets one filled with the background. An invalid tile that still
      // has an image is repainted into a separate one, so the old picture remains until the new
      // one is complete; if there is no memory for that, it is painted over in place.
      if (tile->bitmap == nullptr) {
        image = tile->createBitmap(tile->rect);
        if (image == nullptr) {
          // Pre-rendering is optional work and gives up here. Any other pass frees the tiles
          // outside the render rectangle and tries once more.
          if (preRender) return false;
          grid->releaseTilesOutsideScreen(pageRect, request.renderRect);
          image = tile->createBitmap(tile->rect);
        }
        if (image != nullptr) image->fill(ViewerGetTileBackground(), 255);
      } else if (!scrollPass) {
        fresh = FreshImage(tile->tileWidth(), tile->tileHeight());
        image = fresh ? fresh.get() : tile->bitmap;
      }
      // A scroll pass paints into the tile's own image, because only the exposed strips are
      // redrawn and the rest of the picture has to survive.
      if (scrollPass && tile->bitmap != nullptr) {
        tile->setAngle(0);
        image = tile->bitmap;
      }

      // Declared outside the try block and disarmed after it, so it acts only when an exception
      // gets past the catch.
      ProgressOnUnwind unwindGuard;
      int32_t stop = 0;
      KIB_TRY(ctx) {
        ProgressStart();
        if (image == nullptr) {
          ProgressEnd();
          stop = 1;
        } else {
          ClipRestore restore{&painter};
          // The target wraps the tile image and lives only for this block, so the scratch view is
          // pointed at a new one for each tile before anything is painted.
          KrDib target;
          target.attach(image->dib(), 1);
          scratch.m_dibScreen2 = KrDibRef{&target, 1};
          tile->applyTarget(&scratch);
          painter.begin(&target);
          if (!scrollPass) {
            PaintTile(&scratch, &target);
            // The tile takes over the new image only after painting has finished. If painting
            // throws, the unique_ptr frees the unfinished image and the tile keeps its old one.
            if (fresh) tile->attachBitmap(fresh.release());
            // Set last, so a tile whose painting threw is still invalid and is picked up by a
            // later pass. A scroll pass does not set it, having painted only strips.
            tile->valid = true;
            tile->angle = scratch.m_nRotation;
          } else if (PaintExposedStrips(&scratch, &painter, &target, tile, stripA, stripB)) {
            tile->angle = scratch.m_nRotation;
          }
          scratch.m_dibScreen2 = KrDibRef{nullptr, 1};
        }
      }
      KIB_CATCH(failure) { failure.release(); }
      unwindGuard.armed = false;
      if (stop) return false;
    }
  }
  // Also reached when every tile in range was already valid, so the ended flag is raised even if
  // nothing was painted.
  ProgressEnd();
  return true;
}

// ---- Page entries of the continuous layout.

bool ContinuousLayout::renderPage(PageEntry* entry, bool force, const KrRect& visible,
                                  const KrPoint* delta) {
  // Renders the part of one page that lies in the visible rectangle. A null delta means a normal
  // pass, any other a scroll pass that paints only the exposed strips. True also covers the cases
  // where there is nothing to paint; false tells the caller to stop.
  if (entry == nullptr || view == nullptr) return false;
  if (paintsOwnScreen(view)) return true;  // no tiles: the view paints its screen itself
  // Gives a cached page image the chance to fill the grid before anything is painted. A forced
  // render skips this, as the cached picture may be what has to be replaced.
  if (!force) syncPageCache(entry, 3);
  KrDocView scratch;
  ViewerCopyView(&scratch, view, 0);
  applyPageToView(&scratch, entry);
  // A tile is never larger than the screen or the page, whichever is smaller in each direction.
  const int32_t tileW = std::min(entry->width(), Width(screenRect));
  const int32_t tileH = std::min(entry->height(), Height(screenRect));
  if (tileW < 1 || tileH < 1) return true;  // nothing of the page has a size yet
  const int32_t zoom = view->m_nZoom;
  const int32_t angle = view->m_nRotation;

  if (delta != nullptr) {
    entry->grid.relayout(&scratch, entry->record, zoom, angle, tileW, tileH, entry->pageRect,
                         screenRect, false);
    const TilePaintRequest request = ScrollExposure(context, screenRect, visible, *delta);
    // A delta of zero exposes nothing. Going on would turn the request into a normal pass over the
    // whole visible area.
    if (!request.isScrollPass()) return true;
    return TileGridRenderTiles(request, &scratch, &entry->grid, entry->pageRect);
  }

  const TilePaintRequest request(context, screenRect, visible);
  if (entry->grid.zoom != zoom && entry->grid.tileCount() > 0) {
    // Render the new zoom aside so that the old tiles stay on screen meanwhile.
    std::unique_ptr<TileGrid> clone(entry->grid.cloneEmpty());
    if (clone) {
      clone->relayout(&scratch, entry->record, zoom, angle, tileW, tileH, entry->pageRect,
                      screenRect, false);
      // Only a complete pass replaces the old grid. Otherwise the clone is destroyed at the end of
      // this block, which frees its tiles before the page's own grid is laid out and rendered in
      // place below.
      if (TileGridRenderTiles(request, &scratch, clone.get(), entry->pageRect)) {
        entry->grid.takeFrom(*clone);
        return true;
      }
    }
  }
  entry->grid.relayout(&scratch, entry->record, zoom, angle, tileW, tileH, entry->pageRect,
                       screenRect, false);
  return TileGridRenderTiles(request, &scratch, &entry->grid, entry->pageRect);
}

// Tries to fill an empty grid from the page cache, and otherwise checks whether the cached image
// is out of date. A grid that already has an image and agrees with the cache in size is left
// alone. With bit 2 in the flags, an empty grid of a different size goes straight to the staleness
// check instead of borrowing the thumbnail.
void ContinuousLayout::syncPageCache(PageEntry* entry, int32_t flags) {
  if (entry == nullptr || view == nullptr || !ViewerIsPlainPageView(view)) return;
  const PageCacheEntry* cached = PageCache::entry(view, entry->page);
  if (cached == nullptr) return;
  const bool agree =
      cached->nPageW == entry->grid.areaWidth && cached->nPageH == entry->grid.areaHeight;
  bool anyBitmap = false;
  for (int32_t i = 0; i < entry->grid.tileCount() && !anyBitmap; ++i) {
    const ViewTile* tile = entry->grid.tileAt(i);
    anyBitmap = tile != nullptr && tile->bitmap != nullptr;
  }
  bool checkStale = false;
  if (anyBitmap) {
    if (agree) return;
    checkStale = true;
  } else if ((flags & 2) != 0 && !agree) {
    checkStale = true;
  }
  if (!checkStale) {
    if (KrDib* image = PageCache::getThumbnail(view, entry->page)) {
      int32_t w = 0;
      int32_t h = 0;
      image->size(&w, &h);
      // Scales the zoom by the ratio of the cached width to the grid's width: a cached page 300
      // wide in a grid 600 wide at zoom 100 counts as zoom 50. A grid without a width would divide
      // by zero, so the view's zoom is used as it is.
      const int32_t zoom = entry->grid.areaWidth > 0
                               ? MulDiv(cached->nPageW, view->m_nZoom, entry->grid.areaWidth)
                               : view->m_nZoom;
      TileGrid wrapped(image, zoom, agree);
      entry->grid.takeFrom(wrapped);
      if (agree) return;
    } else if (agree) {
      return;
    }
  }
  // The cached image is measured against the page's size at the fit zoom, not against the grid.
  // One that merely differs from the current zoom is therefore kept.
  const KrPoint fit = pageSizeAt(entry->page, fitZoom());
  if (cached->nPageW != fit.x || cached->nPageH != fit.y) {
    PageCache::freePage(view, entry->page, 1);
  }
}

// Finds the next entry in the rectangle that needs work: with bit 1 one whose page has to be
// loaded, with bit 2 one that has to be rendered. Bit 1 wins if both are set. Null means that
// nothing is left.
PageEntry* ContinuousLayout::nextPageToRender(uint32_t direction, int32_t flags, const KrRect& rect,
                                              const KrEngineCommand* event) {
  if (view == nullptr) return nullptr;
  if ((flags & 1) != 0) {
    // The loader is asked about each entry's record through the view's
    // current page record; the view's own record is put back afterwards
    // (an entry may own it, and the view must not lose it to a look-up).
    void* const shown = view->m_pPageRecord;
    PageEntry* found = nullptr;
    for (int32_t i = 0; i < entries.entryCount() && found == nullptr; ++i) {
      PageEntry* entry = entries.entryAt(i);
      view->m_pPageRecord = entry->record;
      if (Meets(entry->pageRect, rect) && KrPageNeedsLoad(view, event)) found = entry;
    }
    view->m_pPageRecord = shown;
    return found;
  }
  if ((flags & 2) != 0) {
    // Entries are searched from the last to the first only for the pre-render area; for any other
    // rectangle they go in their stored order.
    const bool reverse = rect == preRenderArea() && (direction & 2u) != 0;
    const int32_t n = entries.entryCount();
    for (int32_t k = 0; k < n; ++k) {
      PageEntry* entry = entries.entryAt(reverse ? n - 1 - k : k);
      if (!Meets(entry->pageRect, rect)) continue;
      // The size is compared as well, because tiles left from another layout can all be valid and
      // still have the wrong scale.
      if (entry->grid.areaWidth != entry->width() || entry->grid.areaHeight != entry->height() ||
          !entry->isRenderedWithin(rect)) {
        return entry;
      }
    }
  }
  return nullptr;
}

void ContinuousLayout::finishOrRepost(uint32_t direction, const KrEngineCommand* event,
                                      const KrRect& rect) {
  // Does one step only: while something in the rectangle is unrendered the event goes back to the
  // worker for another round, and otherwise completion is posted.
  if (nextPageToRender(direction, 2, rect, event) != nullptr) {
    KrForwardToWorker(event);
  } else {
    PostRenderDone(event);
  }
}

bool ContinuousLayout::goToPageEntry(PageEntry* entry, const KrEngineCommand* event) {
  if (entry == nullptr || view == nullptr) return false;
  if (!KrLoadPage(view, entry->page, &entry->record, event)) return false;
  // The current page's record, loaded now, is the one the view shows.
  if (entry->page == view->m_nCurPage && view->m_pPageRecord == nullptr) {
    view->m_pPageRecord = entry->record;
  }
  zoomAt(KrPoint(0, 0), view->m_nZoom, view->m_nZoom);
  // Entries may be removed here, so the entry passed in is not used after this point. If the
  // current page was among those removed, a new one is chosen and announced.
  entries.dropOutside(preRenderArea());
  if (entries.find(view->m_nCurPage) == nullptr && updateCurrentPage()) {
    PostPageChanged(event, view->m_nCurPage, pageCount());
  }
  return true;
}

void ContinuousLayout::loadVisiblePages(const KrEngineCommand* event) {
  // The entry list can change with each load, so the next entry is looked up afresh every round
  // and the bound is computed again. Three entries allow eight rounds.
  const KrRect area = preRenderArea();
  const uint32_t direction = scrollDirection(view);
  // Each page loads once; the bound keeps a loader that never settles from spinning.
  for (int32_t guard = 0; guard < 2 * entries.entryCount() + 2; ++guard) {
    PageEntry* entry = nextPageToRender(direction, 1, area, event);
    if (entry == nullptr || !goToPageEntry(entry, event)) break;
  }
  entries.dropOutside(area);
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    PageEntry* entry = entries.entryAt(i);
    // Unfinished tiles off the screen are released before rendering starts, leaving their memory
    // to the visible ones.
    entry->grid.releaseUnfinishedOutsideScreen(entry->pageRect, screenRect);
  }
}

// Decides whether renderPage must bypass the page cache. Views that are not plain page views
// always do; otherwise it depends on the event's code, and code 17 counts only together with event
// type 54.
bool ContinuousLayout::eventForcesRender(const KrEngineCommand* event) const {
  if (view == nullptr || !ViewerIsPlainPageView(view)) return true;
  if (event == nullptr) return false;
  switch (event->nCode) {
    case 10:
    case 13:
    case 18:
    case 25:
    case 26:
    case 66:
      return true;
    case 17:
      return event->nEventType == 54;
    default:
      return false;
  }
}

// Only the valid flag is cleared. The images stay, so there is still something to show until
// TileGridRenderTiles replaces each of them.
void ContinuousLayout::invalidateAll() {
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    TileGrid& grid = entries.entryAt(i)->grid;
    for (int32_t t = 0; t < grid.tileCount(); ++t) {
      if (ViewTile* tile = grid.tileAt(t)) tile->valid = false;
    }
  }
}

void ContinuousLayout::invalidateForEvent(const KrEngineCommand* event) {
  if (event != nullptr && (event->nEventType == 51 || event->nEventType == 54)) invalidateAll();
}

// Brings the view up to date after an event: pages are loaded, then the screen is rendered, then
// the area around it, and completion is posted. Without a view or a context nothing happens and no
// completion is posted.
void ViewerRenderAfterEvent(KrDocView* view, KrEngineCommand* event) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || ctx == nullptr) return;
  ContinuousLayout* layout = view->m_pLayout;
  if (ContinuousLayout::paintsOwnScreen(view)) {
    // The word-processor view refreshes its own screen image.
  } else if (layout != nullptr && layout->mode == 1) {
    layout->loadVisiblePages(event);
    const bool force = layout->eventForcesRender(event);
    const uint32_t direction = ContinuousLayout::scrollDirection(view);
    // The visible part comes first. A failure there ends only the inner loop, so the pre-render
    // area is still tried.
    for (const bool onScreen : {true, false}) {
      const KrRect rect = onScreen ? layout->screenRect : layout->preRenderArea();
      // A page with a tile that failed to paint is reported as done by renderPage but found again
      // by nextPageToRender; the bound ends that repetition.
      for (int32_t guard = 0; guard < 2 * layout->entries.entryCount() + 2; ++guard) {
        PageEntry* entry = layout->nextPageToRender(direction, 2, rect, event);
        if (entry == nullptr || !layout->renderPage(entry, force, rect, nullptr)) break;
        if (onScreen) PostRenderProgress(event, entry->page);
      }
    }
  } else if (view->m_nViewKind == 0 && view->m_pPageGrid != nullptr &&
             ctx->m_docOptions.nHostFormatCode != 6 && ctx->m_docOptions.nFileFormat != 26) {
    const int32_t angle = view->m_nRotation;
    const KrRect screen(0, 0, KrGetRotatedScreenWidth(angle), KrGetRotatedScreenHeight(angle));
    const TilePaintRequest request(ctx, screen, ViewerGetPrerenderRect(view, angle));
    const KrPoint size = ViewerGetPageExtent(view, view->m_nZoom, view->m_nCurPage);
    // The page in screen coordinates: with a height of 500 and a scroll of 100 it runs from -100
    // to 400.
    const KrRect page(-view->m_nScrollX, -view->m_nScrollY,
                      continuous::Sat(int64_t{size.x} - view->m_nScrollX),
                      continuous::Sat(int64_t{size.y} - view->m_nScrollY));
    // A grid not laid out for the page (a new page or zoom) is laid out and
    // rendered anew first.
    if (view->m_pPageRecord != nullptr &&
        (view->m_pPageGrid->areaWidth != page.right - page.left ||
         view->m_pPageGrid->areaHeight != page.bottom - page.top || view->m_pPageGrid->zoom != view->m_nZoom)) {
      ViewerPaintTiledPage(view, &page, &screen, 0);
    }
    TileGridRenderTiles(request, view, view->m_pPageGrid, page);
  }
  ViewerRefreshZoomBack(view);
  if (event != nullptr) {
    // The code is overwritten only now, because eventForcesRender and the posts above still needed
    // the original event.
    event->nCode = 46;  // continued by the timer
    PostRenderDone(event);
  }
  if (layout != nullptr && layout->mode == 1) layout->refreshPageImages(layout->preRenderArea());
}
