// The off-screen surface on which small pre-recorded display lists (slot
// lists) are drawn, recoloured, into cached images: a transparent ARGB
// bitmap 2.1 times the requested size, drawn at half scale.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfRenderContext.h"

class PdfBitmap;
class PdfDisplayList;

class PdfThumbnailRenderer : public PdfHeapObject {
 public:
  PdfThumbnailRenderer() { init(); }
  ~PdfThumbnailRenderer() { release(); }
  PdfThumbnailRenderer(const PdfThumbnailRenderer&) = delete;
  PdfThumbnailRenderer& operator=(const PdfThumbnailRenderer&) = delete;

  void init();
  void release();
  // A bitmap of 630 x w / 300 by 630 x h / 300 pixels, transparent; false
  // (engine error word -1, nothing kept) when it cannot be made.
  bool resize(int32_t w, int32_t h, uint32_t paper, uint32_t paper2);
  PdfBitmap* bitmap() const { return m_bitmap; }
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }

  // Draws the list and answers the packed colour of its first recolourable
  // path item with alpha 255 (red in the low byte), 0xFFFFFF when there is
  // none.
  uint32_t dominantColour(const PdfDisplayList* list, int32_t mode);
  // Draws the list with its recolourable path items in `colour` (0xRRGGBB).
  void drawRecoloured(PdfDisplayList* list, uint32_t colour, int32_t mode);

 private:
  // Draws the list; with `recolour` its recolourable items take `colour`
  // first. The first recolourable item's colour, or 0xFFFFFF.
  uint32_t drawList(const PdfDisplayList* list, int32_t mode, bool recolour, uint32_t colour);

  PdfBitmap* m_bitmap = nullptr;           // owned
  krskia::SkiaCanvas* m_canvas = nullptr;  // owned
  PdfRenderContext* m_context = nullptr;   // owned
  int32_t m_width = 0, m_height = 0;
  uint32_t m_paper = 0xFFFFFFFFu, m_paper2 = 0xFF000000u;
};
