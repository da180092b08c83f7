// A run of glyphs recorded by the Skia output device: consecutive glyphs of
// one font, size, matrix, colour, direction and clip. The item keeps, per
// glyph, the first Unicode value, the character code and the device origin
// at recording resolution; its glyphs are drawn from the font's glyph store
// at whatever zoom the list is drawn.
#pragma once

#include <cstdint>

#include "pdf/render/PdfDisplayItem.h"
#include "pdf/render/PdfGlyphStore.h"
#include "skia/SkiaMatrix.h"

namespace krskia {
class SkiaCanvas;
struct SkiaIRect;
}

class PdfGlyphStore;
struct FT_FaceRec_;
namespace krskia {
class SkiaPath;
}

enum : uint32_t {
  kTextItemFill = 16,
  kTextItemStroke = 32,
};

class PdfTextItem : public PdfDisplayItem {
 public:
  // `store` gains a reference. `matrix` maps glyph space (font size 1, in
  // text units) to device pixels: a, b, c, d.
  PdfTextItem(PdfGlyphStore* store, const float* matrix, float deviceSize, int32_t angle,
              int32_t quadrant);
  // The same from a filled glyph run (its store gains a reference).
  PdfTextItem(const PdfGlyphRun& run, int32_t angle, int32_t quadrant);
  ~PdfTextItem() override;

  int32_t kind() const override { return 2; }
  int64_t byteSize() const override;
  void draw(const PdfRenderContext& ctx) const override;

  // Appends a glyph; false (the glyph dropped, error -1) when memory runs out.
  bool addGlyph(uint32_t unicode, uint32_t code, float x, float y);
  // Grows the bounds to hold the box (x, y, w, h).
  void addBounds(const int32_t* box);
  // Extends the bounds to the device point where the run ends.
  void setEndPoint(int32_t x, int32_t y);

  int32_t count() const { return m_count; }
  int32_t capacity() const { return m_capacity; }
  const uint32_t* unicodes() const { return m_unicodes; }
  const uint32_t* codes() const { return m_codes; }
  const float* positions() const { return m_positions; }
  float deviceSize() const { return m_run.size; }
  const PdfGlyphRun& glyphRun() const { return m_run; }
  // The FreeType face of the program that draws the item's font (programs
  // keep theirs for their life); null for Type 3 fonts and fonts the
  // engine draws from its own outlines only.
  FT_FaceRec_* faceFor() const;
  int32_t angle() const { return m_angle; }
  int32_t quadrant() const { return m_quadrant; }
  bool vertical() const { return m_vertical; }
  const float* matrix() const { return m_run.matrix; }
  PdfGlyphStore* store() const { return m_store; }

  uint32_t strokeColour = 0;  // red in bits 0-7
  float lineWidth = 0;        // device pixels
  uint32_t textFlags = kTextItemFill;

  // Character classes of the text builder.
  static bool isCJK(uint32_t c) { return c - 0x3040u < 0xFB00u - 0x3040u; }
  static bool hasRightToLeft(const PdfTextItem& item);
  static bool isLatinLetter(uint32_t c, bool wide);
  static bool isDigit(uint32_t c, bool wide);

 private:
  // Type 3 glyph i's recording space to page pixels.
  void drawBuiltinGlyph(krskia::SkiaCanvas* canvas, class PdfGlyphBitmapCache* cache, int32_t i,
                        int32_t pixelSize, const double* transform, double vx, double vy,
                        uint32_t argb, uint8_t alpha) const;
  void drawBuiltinMask(krskia::SkiaCanvas* canvas, const struct PdfGlyphBitmap& g, int32_t turn,
                       double base, double vx, double vy, uint32_t argb, uint8_t alpha) const;
  krskia::SkiaMatrix type3Place(int32_t i) const;
  // Glyph i's outline (lent) through its program, and the matrix from its
  // font units to page pixels (then through `view` when given); `skew`
  // slants a substitute lacking the italic. Null when there is none.
  const struct PdfGlyphOutline* outlineFor(int32_t i, double skew, const krskia::SkiaMatrix* view,
                                           double* m) const;
  // Adds glyph i's outline at its origin to `path` (page pixels); false
  // when its program has no outline for it.
  bool drawFreeTypeGlyph(krskia::SkiaPath* path, int32_t i, double skew) const;
  // Draws the glyphs from the store's glyph bitmaps (fill only).
  void drawGlyphBitmaps(krskia::SkiaCanvas* canvas, const krskia::SkiaMatrix& toView,
                        const krskia::SkiaIRect& window, double skew, double bold, uint32_t argb,
                        uint8_t alpha) const;
  void drawType3Masks(krskia::SkiaCanvas* canvas, double z, uint32_t argb, uint8_t alpha) const;
  PdfGlyphStore* m_store;  // one reference
  PdfGlyphRun m_run;       // store and font borrowed through m_store
  int32_t m_angle, m_quadrant;
  bool m_vertical;
  uint32_t* m_unicodes = nullptr;  // PdfMem arrays of m_capacity entries
  uint32_t* m_codes = nullptr;
  float* m_positions = nullptr;  // x, y pairs
  int32_t m_count = 0, m_capacity = 0;
};
