// The view of an open PDF document: it owns the document backend, keeps the
// current page and the zoom, drives the background page work one request
// per step and composes the screen image (RGB 5-6-5) from the current
// page's display list: the page fitted to the screen (or zoomed from the
// fit), centred when smaller than the screen, on the view's background.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "skia/SkiaBitmap.h"

// Single-page mode is composed here; the other layouts (continuous, facing,
// horizontal) are drawn by the document controller, which also owns the
// open document's record and backend.
class PdfPageView : public PdfHeapObject,
                    public PdfBackendSink,
                    public PdfDocHost,
                    public PdfPageSizeSource {
 public:
  PdfPageView(int32_t screenWidth, int32_t screenHeight);
  ~PdfPageView() override;
  PdfPageView(const PdfPageView&) = delete;
  PdfPageView& operator=(const PdfPageView&) = delete;

  // Opens the file and asks for the initial page; false when it fails (the
  // engine error word tells why).
  bool open(const char* path, const char* password, int32_t initialPage);
  void close();
  bool isOpen() const { return m_backend != nullptr && m_backend->isOpen(); }
  PdfDocBackend* backend() const { return m_backend; }
  int32_t pageCount() const { return m_backend != nullptr ? m_backend->getPageCount() : 0; }
  int32_t currentPage() const { return m_currentPage; }

  // Moves to `page` (clamped to the document) and queues its render; false
  // without a document.
  bool gotoPage(int32_t page);
  // Runs one queued request. An engine exception inside the step (a time
  // budget, a damaged page) is caught here: the page is retried on a later
  // step, at most twice, then shown empty, and the view stays usable.
  // True when the step made the current page ready.
  bool step();
  bool hasPendingWork() const { return m_backend != nullptr && m_backend->queuedRequests() > 0; }
  bool isPageReady(int32_t page) const;

  // Draws page `page` whole and fitted into `target` (any size), on white
  // paper centred over the view's background; records the page first when
  // it has no display list yet. False when the page cannot be drawn.
  bool drawPageInto(int32_t page, krskia::SkiaBitmap* target);

  // The composed screen image, or null when it cannot be made.
  void* screenImage(int32_t* width, int32_t* height);
  void setScreenSize(int32_t width, int32_t height);
  int32_t screenWidth() const { return m_screenWidth; }
  int32_t screenHeight() const { return m_screenHeight; }
  void setBackground(uint32_t argb) { m_background = argb; }
  uint32_t background() const { return m_background; }

  // The zoom in hundredths of a percent of the page's size at 72 dpi on the
  // screen; the fit zoom is the whole page on the screen.
  int32_t zoom() const;
  int32_t fitZoom() const;
  // 0 returns to the fit zoom.
  void setZoom(int32_t hundredths);
  // Scroll position of the screen over the zoomed page, in screen pixels.
  void scrollBy(int32_t dx, int32_t dy);
  void getScroll(int32_t* x, int32_t* y, int32_t* contentWidth, int32_t* contentHeight) const;

  // View modes of the page layout: single page (the default, each page
  // whole on the screen), continuous (pages one below the other), facing
  // (4) or facing with a cover (8); 0x10000 added flows them sideways.
  void setViewMode(uint32_t flags);
  uint32_t viewMode() const { return m_viewFlags; }
  // The layout of the open document (null without one).
  PdfPageLayout* layout() const { return m_controller != nullptr ? m_controller->layout() : nullptr; }
  PdfDocView* controller() const { return m_controller; }

  // PdfDocHost.
  uint32_t backgroundColor() const override { return m_background; }

  // PdfPageSizeSource.
  int32_t layoutPageCount() const override { return pageCount(); }
  void layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* width,
                      int32_t* height) const override;

  // PdfBackendSink.
  int32_t query(int32_t kind) override { return 0; }
  void notify(int32_t code, int32_t argument) override;
  bool isAborted() override { return false; }

 private:
  // Page size in page units (300 dpi), rotation applied.
  void pageUnits(int32_t page, int32_t* width, int32_t* height) const;
  double scale() const;  // screen pixels per page unit
  // Paper and display list of `page` at `s` pixels per page unit with the
  // page's corner at (left, top) of `target`.
  void paintPage(krskia::SkiaBitmap* target, int32_t page, double s, double left, double top);
  void clampScroll();
  void releaseScreen();
  // The view-mode word of the controller's document from m_viewFlags.
  void applyViewMode();
  bool isLaidOut() const { return layout() != nullptr && !layout()->isSinglePage(); }

  PdfDocView* m_controller = nullptr;  // owned, with the document's backend
  PdfDocBackend* m_backend = nullptr;  // the controller's
  uint32_t m_viewFlags = kPdfLayoutSinglePage;
  int32_t m_screenWidth, m_screenHeight;
  int32_t m_currentPage = 1;
  int32_t m_zoom = 0;  // hundredths of a percent; 0 = fit
  int32_t m_scrollX = 0, m_scrollY = 0;
  uint32_t m_background = 0xFFD0D0D0u;
  uint8_t m_currentReady = 0;
  void* m_screenPixels = nullptr;  // owned, wrapped by m_screen
  krskia::SkiaBitmap m_screen;
};
