// The output device that reads a page's text for search and selection: it
// hands every shown string, glyph by glyph in page units (300 dpi) with its
// fill colour, to a page text builder, and with them the boxes and colours
// of the shapes (rules) and pictures drawn. Invisible text (an OCR layer
// over a scan) counts like any other.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "pdf/gfx/PdfOutputDevice.h"
#include "pdf/viewer/PdfTextPage.h"

class PdfTextDevice : public PdfOutputDevice {
 public:
  // `page` is borrowed.
  explicit PdfTextDevice(PdfTextPage* page) : m_page(page) {}
  ~PdfTextDevice() override = default;

  bool isTopDown() override { return true; }
  bool drawsCharsSeparately() override { return true; }
  bool reservedQueryB() override { return false; }
  bool wantsPatternContent() override { return false; }
  void stroke(PdfGfxState* state) override { addShape(state, false); }
  void fill(PdfGfxState* state, int32_t, int32_t) override { addShape(state, true); }
  void eoFill(PdfGfxState* state) override { addShape(state, true); }
  void drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                       int32_t height, bool invert, bool inlineImg) override;
  void drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                 int32_t height, PdfImageColorMap* colorMap, const int32_t* maskColors,
                 bool inlineImg) override;
  void beginTextString(PdfGfxState* state, PdfString* s) override;
  void endTextString(PdfGfxState* state) override;
  void drawGlyph(PdfGfxState* state, float x, float y, float dx, float dy, float originX,
                 float originY, uint32_t code, int32_t nBytes, const uint32_t* unicode,
                 int32_t unicodeLen) override;
  void drawType3Glyph(PdfGfxState* state, float x, float y, float dx, float dy, float originX,
                      float originY, uint32_t code, int32_t nBytes, const uint32_t* unicode,
                      const float* glyphMatrix) override;
  void endPage() override { flush(); }

 private:
  void flush();
  // A filled shape is one box; a stroked path gives a box per subpath,
  // and a stroked axis-aligned rectangle its four sides (ruled tables are
  // often drawn so).
  void addShape(PdfGfxState* state, bool filled);
  void addPicture(PdfGfxState* state, PdfObject* ref);
  void addGlyph(PdfGfxState* state, float x, float y, float dx, float dy, float originX,
                float originY, const uint32_t* unicode, int32_t unicodeLen);

  PdfTextPage* m_page;  // borrowed
  agg::pod_bvector<PdfTextGlyph> m_glyphs;
  uintptr_t m_font = 0;
};
