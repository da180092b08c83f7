// Tile rendering: one rendering pass over a page's tile grid, and the scroll
// exposure that limits a pass after a scroll to the newly exposed strips.
//
// A full pass renders every tile that is not yet valid into a fresh image, so
// that the old pixels stay shown until the new ones are complete. A scroll
// pass repaints only the strips that came into view (the rest of each tile's
// pixels moved with the content). A pre-render pass (render rectangle larger
// than the screen) works ahead of the user and stops when the heap falls
// below eight screen images. Every tile renders inside its own recovery
// frame: a time-slice break or an allocation failure unwinds through it,
// frees what the tile borrowed and travels on; tiles rendered so far stay
// valid, so the next pass resumes where this one stopped.
//
// All rectangles are half-open device pixels.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

struct KrDocView;
struct KrEngineContext;
class TileGrid;
class PageEntry;

struct TilePaintRequest {
  // A full pass: both exposed strips empty.
  TilePaintRequest(KrEngineContext* ctx, const KrRect& screen, const KrRect& render)
      : context(ctx), screenRect(screen), renderRect(render) {}

  bool isPreRender() const { return renderRect != screenRect; }
  bool isScrollPass() const;

  KrEngineContext* context;  // borrowed
  KrRect screenRect;         // the screen (view) rectangle
  KrRect renderRect;         // the screen, or the pre-render area around it
  KrRect exposedA;           // first strip exposed by a scroll, empty otherwise
  KrRect exposedB;           // second strip, empty otherwise
};

// The request of a scroll pass by `delta` (content moved by -delta).
TilePaintRequest ScrollExposure(KrEngineContext* ctx, const KrRect& screen, const KrRect& render,
                                const KrPoint& delta);

// Renders the grid's missing tiles through the view painter. `pageRect` is
// the page in screen coordinates and must have the grid's area size. True
// when the pass ran to its end; false when it stopped (page size mismatch,
// memory, no image). Exceptions of the painter travel on after the tile's
// temporaries are freed.
bool TileGridRenderTiles(const TilePaintRequest& request, KrDocView* view, TileGrid* grid,
                         const KrRect& pageRect);
// True when every tile meeting `rect` (area coordinates) is valid with an image.
bool TileGridIsRenderedWithin(const TileGrid* grid, const KrRect& rect);
// 0 nothing to render (no entry, or rendered within `rect`), 1 the entry's
// grid has no tiles, 2 the grid's area differs from the entry or tiles are
// missing.
int32_t PageRenderNeed(const PageEntry* entry, const KrRect& rect);

// The routine that paints a scratch view into a tile image: the view
// painter unless replaced (tests count and break passes through it).
// Answers the previous routine.
typedef int32_t (*TilePaintFn)(KrDocView* view, class KrDib* target);
TilePaintFn TileRenderSetPaint(TilePaintFn paint);

// The rendering-progress fields the GUI-event dispatcher reads while tiles
// render (to time its redraw notices). Written on the engine thread, read
// on the host's without a lock: each field is atomic on its own.
struct ViewerRenderProgress {
  uint8_t bRunning;      // a pass is rendering
  uint8_t bEnded;        // the last pass completed (the page-complete flag)
  int32_t nClearedWord;  // cleared at start and end
  uint32_t nStartTick;   // when rendering started or last reported progress
  uint32_t nIntervalMs;  // 500 at the start, the dispatcher grows it to 800
};
// A snapshot of the current progress fields.
ViewerRenderProgress ViewerGetRenderProgress();
// The dispatcher's side: after it posted a redraw notice, restart the tick
// and grow the interval by 100 ms up to 800 ms.
void ViewerRenderProgressNoticeSent(uint32_t now);
// Clears the page-complete flag (the zoom back buffer was released).
void ViewerRenderProgressClearEnded();
