// Places the pages of an open PDF document one below the other at the
// current zoom and answers the geometric questions of the view: each page's
// rectangle in layout coordinates (device pixels of the whole laid-out
// document at the current resolution), the document's size, the pages under
// the scroll origin and on the screen, and the fit zooms. Page units are
// pixels at 300 dpi. Pages flow vertically (one column, or facing pairs
// side by side on rows: flags 4 and 8) or horizontally (flag 0x10000, one
// row); flag 2 keeps one page per screen. Page queries take the scroll
// origin's coordinate along the flow.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

namespace krskia {
class SkiaPath;
}

// Where the layout takes page sizes from (the document backend).
class PdfPageSizeSource {
 public:
  virtual ~PdfPageSizeSource() = default;
  virtual int32_t layoutPageCount() const = 0;
  // The page's size at dpiX x dpiY, rotation applied.
  virtual void layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* width,
                              int32_t* height) const = 0;
};

struct PdfLayoutBox {
  int32_t x, y, width, height;  // page units
};

struct PdfLayoutRect {
  int32_t left, top, right, bottom;
};

// A place the view stops at on a reflowed page: the rectangle of a text
// line (kind 0) or of a picture (kind 1) in view pixels from the reflowed
// page's top-left corner, the block (or flow) it belongs to and its index
// within that block.
struct PdfReflowStop {
  int32_t x0, y0, x1, y1;
  int32_t kind;
  int32_t block;
  int32_t index;
};

enum : uint32_t {
  kPdfLayoutContinuous = 1,
  kPdfLayoutSinglePage = 2,
  kPdfLayoutFacing = 4,
  kPdfLayoutCover = 8,
  kPdfLayoutPageFlip = 32,
  kPdfLayoutHorizontal = 0x10000,
};

class PdfPageLayout : public PdfHeapObject {
 public:
  PdfPageLayout(const PdfPageSizeSource* source, int32_t viewWidth, int32_t viewHeight,
                int32_t displayDpi, int32_t reservedWidth, uint32_t flags, uint32_t gapSetting);
  ~PdfPageLayout();
  PdfPageLayout(const PdfPageLayout&) = delete;
  PdfPageLayout& operator=(const PdfPageLayout&) = delete;

  // The page's box; `create` fetches its size, otherwise an unknown page
  // takes page 1's size. Null outside 1..pageCount or without memory.
  const PdfLayoutBox* pageBox(int32_t page, bool create);
  PdfLayoutRect pageRect(int32_t page, bool create);
  void documentSize(int32_t* width, int32_t* height);

  // Pages along the flow at layout y `y` (the scroll origin's by default).
  int32_t pageAt(int32_t y);
  int32_t firstVisiblePage(int32_t y);
  int32_t lastVisiblePage(int32_t first, int32_t y);

  // Zoom percentages and the resolution they give.
  double fitPageZoom();
  // fitPageZoom against the view turned upright (the smaller side across).
  double fitPortraitZoom();
  // fitPageZoom measured on `page`.
  double fitPageZoomFor(int32_t page);
  double fitWidthZoom();
  double fitHeightZoom();
  // The page holding a view point (the page rectangle widened by the
  // margins; facing columns test both axes), 1 when none.
  int32_t pageAtViewPoint(int32_t x, int32_t y);
  // The current page, or a page whose rectangle overlaps the view along the
  // flow.
  bool isPageVisible(int32_t page);
  // Page rectangles first..last into `path`, less the scroll origin; false
  // when the layout has no margins or first > last.
  bool pageRectsToPath(int32_t first, int32_t last, krskia::SkiaPath* path);
  double resolutionFor(double zoom) const { return m_displayDpi * zoom / 7200.0; }
  void setZoom(double zoom, int32_t page);
  void setViewMode(uint32_t flags);
  // Where the pages of a vertical single column sit across the view: 1 at
  // the margin; 2 (the default) centred on the widest page, a lone page in
  // the middle of the view; 8 as 2 but a lone single page keeps to the top;
  // any other value centred in the view. Redraws the whole view.
  void setAlignment(int32_t value);
  int32_t alignment() const { return m_alignment; }
  // The layout option word: 0 takes the gaps between the rows away outside
  // page-flip mode. The margins follow at once.
  void setGapSetting(uint32_t value);
  void setScrollOrigin(int32_t x, int32_t y) {
    if (x != m_scrollX || y != m_scrollY) clearPageStates();
    m_scrollX = x, m_scrollY = y;
  }

  int32_t scrollX() const { return m_scrollX; }
  int32_t scrollY() const { return m_scrollY; }
  int32_t viewWidth() const { return m_viewWidth; }
  int32_t viewHeight() const { return m_viewHeight; }
  int32_t pageCount() const { return m_pageCount; }
  int32_t marginX() const { return m_marginX; }
  int32_t marginY() const { return m_marginY; }
  double resolution() const { return m_resolution; }
  uint32_t flags() const { return m_flags; }
  // Asks the drawing of pages to stop: the draw under way, or else the
  // next one, ends before its next page and leaves the view to be drawn
  // again.
  void setCancelled(bool on) { m_cancelled = on ? 1 : 0; }
  bool isCancelled() const { return m_cancelled != 0; }
  bool isSinglePage() const { return (m_flags & kPdfLayoutSinglePage) != 0; }
  bool isFacing() const { return (m_flags & (kPdfLayoutFacing | kPdfLayoutCover)) != 0; }
  bool isHorizontal() const { return (m_flags & kPdfLayoutHorizontal) != 0; }
  // Page-at-a-time turning (a single-page mode with bit 5).
  bool isPageFlip() const { return (m_flags & kPdfLayoutPageFlip) != 0; }
  // What each page shows in the view: 0 nothing yet, 1 a cached page image
  // standing in, 2 drawn from its recording at the current resolution. Any
  // move of the scroll origin or change of resolution forgets them.
  enum : uint8_t { kPageNotDrawn = 0, kPageFromCache = 1, kPageDrawn = 2 };
  uint8_t pageState(int32_t page) const;
  void setPageState(int32_t page, uint8_t state);
  void clearPageStates();

  // What of the view bitmap holds drawn pixels: the valid rectangle and
  // the dirty rectangles still to draw (view pixels). invalidate() makes
  // the whole view dirty; a scroll by (dx, dy) (the pixels moved by the
  // caller the same way) moves the valid rectangle and the dirty ones with
  // the pixels and dirties the strips it uncovers; a dirty rectangle drawn
  // completely is removed. At most kMaxDirty rectangles are kept apart;
  // beyond that they merge into their bounds.
  static constexpr int32_t kMaxDirty = 16;
  void invalidate();
  void scrollContent(int32_t dx, int32_t dy);
  void addDirty(const PdfLayoutRect& r);
  void removeDirty(int32_t i);
  void setViewValid();
  int32_t dirtyCount() const { return m_dirtyCount; }
  const PdfLayoutRect& dirtyAt(int32_t i) const { return m_dirty[i]; }
  const PdfLayoutRect& validRect() const { return m_valid; }

  // Text-reflow mode: each page is as wide as the view (pages flowing down)
  // or as high as it (pages flowing across) and as long as its reflowed
  // text. A page not reflowed yet takes one view less the margins.
  // Switching the mode either way forgets every page's stops.
  void setReflowMode(bool on);
  bool isReflow() const { return m_reflow; }
  // Records page `page`'s reflow: its extent (the height, or across the
  // width of its columns) and its stops (copied). Its page state is
  // cleared and the pages after it move. False when memory ran out (the
  // page keeps its old stops and extent).
  bool reflowPage(int32_t page, int32_t extent, const PdfReflowStop* stops, int32_t count);
  bool isPageReflowed(int32_t page) const;
  int32_t stopCount(int32_t page) const;
  const PdfReflowStop* stops(int32_t page) const;
  // The extent page `page` takes in the reflowed document.
  int32_t reflowExtent(int32_t page) const;

  // The flow-axis coordinate of a layout point.
  int32_t flowOf(int32_t x, int32_t y) const { return isHorizontal() ? x : y; }

 private:
  uint8_t m_cancelled = 0;
  void rebuildBoxes();
  void freeReflow();
  PdfLayoutRect reflowRect(int32_t page);
  void recomputeMargins();
  // fitPageZoom on `page` (0: the page under the scroll origin), upright
  // against the view's shorter side when `portrait`.
  double fitZoomOn(int32_t page, bool portrait);
  int32_t scaled(int32_t units) const { return static_cast<int32_t>(units * m_resolution / 300.0); }
  // Every page's position again from page 1 (unknown pages at the default
  // size): down a column, in facing rows, or along a row.
  void restack();
  // Start and end of a page rectangle along the flow.
  int32_t flowStart(const PdfLayoutRect& r) const { return isHorizontal() ? r.left : r.top; }
  int32_t flowEnd(const PdfLayoutRect& r) const { return isHorizontal() ? r.right : r.bottom; }
  int32_t viewExtent() const { return isHorizontal() ? m_viewWidth : m_viewHeight; }
  int32_t flowMargin() const { return isHorizontal() ? m_marginX : m_marginY; }
  int32_t boxWidth(int32_t page) const;
  // The sum of the pair gaps of pages 1..page (facing pages flowing sideways).
  int32_t pairOffset(int32_t page);

  const PdfPageSizeSource* m_source;  // borrowed
  uint32_t m_flags;
  int32_t m_reservedWidth;
  int32_t m_scrollX = 0, m_scrollY = 0;
  int32_t m_docWidth = 0, m_docHeight = 0;
  int32_t m_pageCount;
  int32_t m_currentPage = 1;
  int32_t m_defaultWidth = 0, m_defaultHeight = 0;
  PdfLayoutBox** m_boxes = nullptr;  // owned, pageCount + 1 slots
  int32_t* m_posX = nullptr;          // owned, page positions (page units), pageCount + 1
  int32_t* m_posY = nullptr;          // owned
  int32_t m_maxPairWidth = 0;
  int32_t m_minWidth = 0, m_maxWidth = 0, m_minHeight = 0, m_maxHeight = 0;
  int32_t m_marginX = 5, m_marginY = 5;
  int32_t m_viewWidth, m_viewHeight;
  int32_t m_displayDpi;
  uint32_t m_gapSetting = 0xFFDADADAu;
  int32_t m_alignment = 2;
  // Facing pages flowing sideways: per page the sum of the pair gaps up to
  // it (pageCount + 1 slots, PdfMem), made on demand.
  int32_t* m_pairOffsets = nullptr;
  bool m_pairOffsetsValid = false;
  double m_resolution = 72;
  uint8_t* m_pageStates = nullptr;  // owned, pageCount + 1 entries (PdfMem)
  // Reflow: per page (pageCount + 1 slots, PdfMem) its stops (owned), their
  // count and its extent (0 not reflowed).
  bool m_reflow = false;
  PdfReflowStop** m_stops = nullptr;
  int32_t* m_stopCounts = nullptr;
  int32_t* m_extents = nullptr;
  // Where each page starts along the flow in reflow mode (pageCount + 2
  // slots, PdfMem), made when first needed after a change.
  int64_t* m_reflowStarts = nullptr;
  bool m_reflowStartsValid = false;
  PdfLayoutRect m_valid = {0, 0, 0, 0};
  PdfLayoutRect m_dirty[kMaxDirty];
  int32_t m_dirtyCount = 0;
};
