// The page bitmap a display list is drawn onto: its size and scale, the
// bitmap (RGB 5-6-5), a canvas over it, the render context of the pass and
// the background colour. Two passes draw: a batch of items (progressively,
// while a page is recorded) and the whole page with its annotation items.
// A bitmap whose size in bytes (computed in 64 bits) is over the cap is
// made at the largest scale that fits, never from an unchecked product.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfRenderContext.h"

class PdfBitmap;
class PdfDisplayList;

// Told when a batch finished a page (event 16 with the page); answers
// non-zero when the page was already handled.
class PdfRenderNotifier {
 public:
  virtual ~PdfRenderNotifier() = default;
  virtual bool isHandled(int32_t page) { return false; }
  virtual void onRenderEvent(int32_t event, int32_t page) = 0;
};

class PdfRenderPage : public PdfHeapObject {
 public:
  PdfRenderPage() = default;
  ~PdfRenderPage();
  PdfRenderPage(const PdfRenderPage&) = delete;
  PdfRenderPage& operator=(const PdfRenderPage&) = delete;

  // A bitmap of the target size (reused when the size is the same) filled
  // with the background, and the context set for a page of pageWidth x
  // pageHeight page units (300 dpi) drawn at the target's size. False when
  // no bitmap can be had.
  bool prepare(int32_t page, float zoom, int32_t pageWidth, int32_t pageHeight, int32_t targetWidth,
               int32_t targetHeight);
  // Items first..last of `list`; with `notify`, the notifier hears event
  // 16 for the page unless it has handled it already.
  void drawBatch(const PdfDisplayList* list, int32_t first, int32_t last, bool complete,
                 bool notify);
  // Every page item, then every annotation item (either list may be null).
  void drawAll(const PdfDisplayList* pageList, const PdfDisplayList* annotList);
  void fillBackground();
  void release();

  void setNotifier(PdfRenderNotifier* notifier) { m_notifier = notifier; }
  void setBackground(uint32_t argb) { m_background = argb; }
  int32_t page() const { return m_page; }
  float zoom() const { return m_zoom; }
  // Target pixels per page unit (below the asked scale when capped).
  double scale() const { return m_scale; }
  PdfBitmap* bitmap() const { return m_bitmap; }
  const PdfRenderContext& context() const { return m_context; }

 private:
  void setupContext();

  int32_t m_page = 0;
  float m_zoom = 0;
  double m_scale = 1;
  PdfBitmap* m_bitmap = nullptr;           // owned
  krskia::SkiaCanvas* m_canvas = nullptr;  // owned
  PdfRenderContext m_context;
  PdfRenderNotifier* m_notifier = nullptr;  // borrowed
  uint32_t m_background = 0xFFFFFFFFu;
  uint8_t m_flag = 0;
};

// Page-frame helpers of the viewer.
// The zoom that fits a page into the view less a 10-pixel margin and
// `offset`: (view size - 10 - offset) x scale x 100 / page size x 72 /
// resolution on each axis, the smaller of the two; 0 without a size.
double PdfFitZoom(int32_t viewWidth, int32_t viewHeight, int32_t offset, double scale,
                  int32_t pageWidth, int32_t pageHeight, double resolution);
// Border (opaque black with `strong`, else dark grey 0x444444) and a
// shadow along the right and bottom edges.
void PdfDrawPageFrame(krskia::SkiaCanvas* canvas, const krskia::SkiaRect& rect, bool strong);
// The four sides of `rect` in the canvas's current colour, dashed (on and
// off `dash` pixels, 1-pixel lines).
void PdfDrawDashedRect(krskia::SkiaCanvas* canvas, const krskia::SkiaRect& rect, uint32_t argb,
                       float dash);
// The class of an image area (pixels) that picks a sampling step when an
// image is resampled for drawing: 1 for none, 2 up to 250,000, 4 up to
// 1,000,000, 8 above.
int32_t PdfImageAreaClass(int64_t area);
// Geometry helpers.
krskia::SkiaIRect PdfRoundRect(const krskia::SkiaRect& r);
krskia::SkiaRect PdfNormaliseRect(const krskia::SkiaRect& r);
void PdfRectCorners(const krskia::SkiaRect& r, float xs[4], float ys[4]);
krskia::SkiaRect PdfPointsBounds(const float* xs, const float* ys, int32_t n);
