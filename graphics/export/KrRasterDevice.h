// KrRasterDevice: the raster device with the operations that reach the PDF
// export target (through the forwarders of KrPdfExport.h, which do nothing
// while no target exists) and its text emitter.
//
// The exporters use it in this order: construct; setSize with the page
// size; beginDocument; for each page beginPage, the ordinary painter
// operations (with setPlacement / setOutputMode where a caller needs them)
// and endPage; then endDocument with the completion value (0 when the
// export failed); destroy.
#pragma once

#include "graphics/export/KrRasterDeviceBase.h"

class KrRasterDevice : public KrRasterDeviceBase {
 public:
  // Export state bits.
  static constexpr uint32_t kDocumentOpen = 0x1;
  static constexpr uint32_t kPageOpen = 0x2;

  KrRasterDevice();
  ~KrRasterDevice() override;

  bool beginDocument(const char* name, const void* info, int32_t option) override;
  int32_t endDocument(intptr_t value) override;
  void abortDocument() override;
  bool beginPage(int32_t width, int32_t height) override;
  // Hands what is still rasterised to the export, closes the page and
  // resets the page state.
  void endPage() override;
  int32_t emitLine(const KrPdfExportPoint& from, const KrPdfExportPoint& to) override;
  void emitRect(int32_t l, int32_t t, int32_t r, int32_t b, int64_t fill) override;
  void emitFilledRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) override;
  void emitSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) override;
  int32_t emitText(const KrString* text, int32_t x, int32_t y, int32_t flags) override;
  bool emitImage(const KrDib* image, const KrRect& rect, int32_t angle,
                 const KrPoint& centre) override;

  uint32_t exportState() const { return m_nExportState; }
  // With it on, an upright text run that reaches out of the painter's clip
  // rectangle is cut to it in the export, as the screen cuts its glyphs (a
  // sheet cell's text at a neighbour that is not empty). Off by default:
  // the other documents' exports draw their text whole.
  void setTextClipping(bool on) { m_bTextClipping = on; }

 private:
  uint32_t m_nExportState = 0;
  bool m_bTextClipping = false;
  // With text clipping on, whether a run drawn at `at` (page pixels, the
  // top of its cell) reaches out of the clip rectangle across; `clip` is
  // then set to the rectangle to cut it to.
  bool clipOfRun(const uint16_t* units, int32_t count, const KrPoint& at, KrRect* clip);
};
