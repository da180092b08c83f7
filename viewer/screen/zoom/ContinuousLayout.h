// ContinuousLayout: the document shown as a vertical strip of pages that
// scrolls from one page into the next (mode 1), or one page at a time
// (mode 0). One layout belongs to each KrDocView (m_pLayout, owned by it).
//
// The layout keeps only the pages that meet the screen or the pre-render
// area around it, as page entries with their screen rectangle, loaded page
// record and tile grid. It places pages below one another with a gap,
// centres each on its neighbour, decides which page is current, clamps
// scrolling to the document, owns the screen back buffers and switches
// between the two modes, handing the rendered tiles over both ways.
//
// All rectangles are half-open device pixels in (rotated) screen
// coordinates. Page arithmetic runs in 64 bits and saturates to 32, so the
// largest zoom cannot overflow a page position.
//
// Event handlers (scroll, zoom, screen change, composition) take the
// command records of the event core: the third 16-bit field (nEventType) is
// the originating GUI-event type; scroll payloads are {u16 kind, u16
// direction (11 up, 12 down, 308 left, 309 right), i32 page-scroll flag,
// i32 dx, i32 dy, i32 action}, zoom payloads {i32 action, i32 target zoom,
// i32 -, i32 focus x, i32 focus y}; action 1 performs a step, 2 ends the
// gesture.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "kwp/records/KrViewerHeapNew.h"
#include "viewer/screen/zoom/PageEntryList.h"
#include "viewer/screen/zoom/ViewerZoomAnimation.h"

class KrDib;
class KrPainter;
class PageEntry;
struct KrDocView;
struct KrEngineContext;
struct KrEngineCommand;

class ContinuousLayout {
 public:
  KR_VIEWER_HEAP_NEW

  // The largest page size seen (logical units) and that size in pixels at
  // zoom value 100 (1 %).
  struct PageSizeInfo {
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t pixelWidth100 = 0;
    int32_t pixelHeight100 = 0;
  };

  // Back buffers for the screen are allocated; the view's touch centre is
  // reset to -1.
  ContinuousLayout(KrDocView* view, KrEngineContext* context);
  ~ContinuousLayout();
  ContinuousLayout(const ContinuousLayout&) = delete;
  ContinuousLayout& operator=(const ContinuousLayout&) = delete;

  // ---- Construction and buffers.
  // The view's screen images in its render buffer (m_pRenderBuffer) for a
  // width x height screen: false when the heap refuses a new buffer (the old
  // buffer and images then stay as they were). The buffer and the image
  // objects belong to the view.
  static bool allocBackBuffers(KrDocView* view, int32_t width, int32_t height);
  // The screen images for the screen as the view turns it (a quarter turn
  // lays them out landscape on a portrait screen); the pages are composed
  // upright into them. False as allocBackBuffers.
  bool allocScreenImages();
  // Takes a new screen size; false (old size put back) when the buffers
  // cannot be made.
  bool resizeScreen(int32_t width, int32_t height);

  // ---- Page entries.
  KrRect pageRect(int32_t page) const;  // empty when the page has no entry
  void setPageRecord(void* record, int32_t page);
  void freePageRecord(int32_t page);
  // Deletes every entry; in continuous mode adds one for the page with an
  // empty rectangle and an empty grid.
  void resetToPage(int32_t page, int32_t newMode);
  // Points the view at `record` (an entry's, or none). In the strip every
  // page record the view shows belongs to an entry, so a viewer file's page
  // record the view read for itself and no entry holds is freed first.
  void showRecord(void* record);

  // ---- Layout queries.
  KrRect preRenderArea() const;
  int32_t halfGap(int32_t zoom, int32_t fitZoomValue) const;
  // pageGap x zoom / fit zoom (pageGap when the fit zoom is not known).
  int32_t scaledGap(int32_t zoom) const;
  static bool allowed(const KrDocView* view);
  bool isSlideFormat() const;
  int32_t preferredMode() const;
  bool isPageFullyShown() const;
  // Chooses the current page; true when it changed.
  bool updateCurrentPage();
  // The scroll delta limited to the document.
  KrPoint clampScroll(const KrPoint& delta) const;

  // ---- Placement and mode.
  // Positions one page at newZoom against its neighbour (or itself); true
  // when it meets the pre-render area. False also when no entry could be made.
  bool placePage(const KrPoint& anchor, int32_t neighbour, int32_t page, int32_t oldZoom,
                 int32_t newZoom);
  void fillAround(bool forward, const KrPoint& anchor, int32_t page, int32_t oldZoom,
                  int32_t newZoom, bool stopEarly);
  void clampPageToScreen(PageEntry* entry);
  void applyPageToView(KrDocView* target, const PageEntry* entry);
  // -1 already in that mode, -2 view kind not 0, -3 continuous mode for a
  // one-page document, -4 not allowed; 1 switched.
  int32_t setMode(int32_t newMode);
  int32_t applyPreferredMode();
  void enterFromSinglePage(const KrRect& rect, int32_t zoom);
  // Places the current page after a document was bound or a saved position
  // applied: centred with its top half a gap down, or at (-x, -y) for a
  // position (x, y). Leaves continuous mode when it is not allowed.
  void placeCurrentPage(const KrPoint* position);
  void leaveToSinglePage();

  // ---- Page cache upkeep.
  void syncVisiblePages(int32_t flags);
  void releaseOffscreenTiles();
  void dropStaleCache();
  bool refreshPageImages(const KrRect& rect);

  // ---- Rendering (tile passes over the entries).
  // Renders one entry; `delta` null for a full pass. The pass's result.
  bool renderPage(PageEntry* entry, bool force, const KrRect& visible, const KrPoint* delta);
  // Reconciles an entry with the page-bitmap cache (flags bit 1: the sizes
  // must match).
  void syncPageCache(PageEntry* entry, int32_t flags);
  // The next entry needing work: flags bit 0 loading, bit 1 rendering.
  PageEntry* nextPageToRender(uint32_t scrollDirection, int32_t flags, const KrRect& rect,
                              const KrEngineCommand* event);
  // Hands the event back to the worker when the next page still needs
  // rendering, else posts the completion.
  void finishOrRepost(uint32_t scrollDirection, const KrEngineCommand* event, const KrRect& rect);
  void loadVisiblePages(const KrEngineCommand* event);

  // ---- Events.
  void scrollBy(int32_t dx, int32_t dy);
  void zoomAt(const KrPoint& anchor, int32_t oldZoom, int32_t newZoom);
  void zoomToRect(const KrRect& rect);
  KrPoint scrollDelta(const KrEngineCommand* event);
  // 1 when the event was handled (the screen may need a refresh), 0 when
  // nothing changed.
  int32_t onScroll(KrEngineCommand* event);
  int32_t onZoom(KrEngineCommand* event);
  bool goToPageEntry(PageEntry* entry, const KrEngineCommand* event);
  void invalidateForEvent(const KrEngineCommand* event);
  bool eventForcesRender(const KrEngineCommand* event) const;
  void invalidateAll();
  int32_t toggleDisplayMode();
  // Takes a new screen size and turns the view by `angleStep` degrees;
  // false without a document or when the buffers cannot be made (the old
  // size then stays).
  bool rotateScreen(int32_t width, int32_t height, int32_t angleStep);
  // Screen change (event 44: width, height, rotation step), view-mode
  // commands (sub-types 15-20, 29) and page rotation (sub-types 30-32).
  int32_t onChangeScreen(const KrEngineCommand* event);
  // After the screen took a new size (resizeScreen) and the view its zoom:
  // places the pages again for that zoom about the current page's corner
  // (from `oldZoom`) and has every visible tile drawn anew, so that no page
  // keeps the tiles of the old screen. Answers whether the current page
  // changed.
  bool placeAfterResize(int32_t oldZoom);
  int32_t onViewMode(const KrEngineCommand* event);
  int32_t onRotatePage(const KrEngineCommand* event);
  // The host turned the screen: resizes, re-fits and composes the turned
  // screen at once from the existing tiles (the image, or null), then
  // queues a redraw.
  KrDib* pivot(bool pageModeChanged, int32_t width, int32_t height, int32_t threadArgument);
  // Moves the entries back to the saved position ratio (alternate display mode).
  void restoreRatio();
  // A page finished loading: it is placed and the strip filled around it.
  void onPageArrived(int32_t page, int32_t previousPage);
  void onPageArrivedEvent(const KrEngineCommand* event);
  // The document has fewer pages than are shown: jumps to its last page.
  bool onDocumentShrunk();
  void onDocumentChanged(const KrEngineCommand* event, bool discard);
  // The tiles turned to the screen rotation and composed at once (no
  // focus overlays); the image drawn into, its size out.
  KrDib* composeRotated(int32_t zoom, int32_t* width, int32_t* height);
  // The view's screen image composed from the tiles, page frames and
  // overlays (null when the view has no screen image); its size out. Views
  // that paint their own first screen image (word-processor, slide and
  // further page kinds 1, 3 and 4) get that image as it is.
  KrDib* composeScreen(int32_t* width, int32_t* height);
  KrDib* composeScreenSized(int32_t* width, int32_t* height);
  void drawPageFrame(KrPainter* painter, const KrRect& rect, int32_t angle);

  // ---- Geometry of the view (fit zoom, page sizes, screen position).
  static int32_t fitZoom(const PageSizeInfo& info, const KrDocView* view, const KrRect& screen);
  int32_t fitZoom() const { return fitZoom(pageSizeInfo, view, screenRect); }
  // Records a page size (logical units); true when either dimension grew.
  bool trackPageExtent(int32_t width, int32_t height, int32_t resX, int32_t resY);
  void screenPosition(KrPoint* position, KrPoint* extent) const;

  // View kinds 1, 3 and 4 paint their first screen image themselves (the
  // word-processor view); the layout keeps their pages but draws no tiles.
  static bool paintsOwnScreen(const KrDocView* view);
  // The page's size at the zoom, in pixels (each rounded up to even).
  KrPoint pageSizeAt(int32_t page, int32_t zoom) const;
  // Where page sizes come from: the page extents of the view unless
  // replaced (tests and tools give their own). Answers the previous source.
  typedef KrPoint (*PageExtentFn)(KrDocView* view, int32_t zoom, int32_t page);
  static PageExtentFn setPageExtentSource(PageExtentFn source);
  // The scroll direction word (bit 0 last horizontal move to the right,
  // bit 1 last vertical move downwards), and its update from a delta.
  static uint32_t scrollDirection(const KrDocView* view);
  static void noteScrollDirection(KrDocView* view, const KrPoint& delta);
  // (0, 0, rotated screen width, rotated screen height).
  KrRect rotatedScreen() const;

  PageSizeInfo pageSizeInfo;
  int32_t mode = 0;     // 1 continuous, 0 single page
  int32_t pageGap = 8;  // pixels at the fit zoom
  KrRect screenRect;
  PageEntryList entries;
  // The animated zoom the zoom handler follows while its target is not 0.
  KrZoomAnimation zoomAnimation;
  KrDocView* view;           // the owning view (borrowed)
  KrEngineContext* context;  // borrowed

 private:
  PageEntry* makeEntry(int32_t page, const KrRect& rect, int32_t zoom);
  // Pulls the last page down and page 1 up to their half-gap limits.
  void settleEnds(const KrPoint& anchor, int32_t zoom, int32_t referenceZoom);
  // Grid, frames and overlays of the visible entries into `image`.
  void drawEntries(KrDib* image, bool focusOverlays);
  bool altMode() const;
  int32_t pageCount() const;
  // `page` becomes the view's current page, showing its entry's record.
  void makeCurrent(int32_t page);
};

// The engine loop's rendering after an event (continuous mode: every entry
// on the screen, then the pre-render area; single-page view: the page grid;
// nothing for views that paint their own screen), then the zoom back buffer
// is refreshed, the event's code becomes 46 (the timer continues it) and its
// completion is posted. Nothing without a view.
void ViewerRenderAfterEvent(KrDocView* view, KrEngineCommand* event);
