// Glyph stores: what a text item draws its glyphs with. One store is made
// per PDF font and page recording and shared by every text item of that
// font (reference counted: display lists outlive the device that made
// them). A typeface store (kind 0) draws through a program FreeType reads;
// an outline store (kind 2) through a program whose outlines the engine's
// own TrueType or Type 1 reader builds. Both hand out glyph outlines by
// character code; substitutes are fitted to the widths the file gives.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfFont;
class PdfFontProgram;
#include "skia/SkiaMatrix.h"

namespace krskia {
class SkiaBitmap;
class SkiaPath;
}
struct PdfGlyphOutline;
class PdfOutlineStore;
struct PdfOutlineGlyphRecord;

// The 32-bit key of a glyph at a size: CRC-32 over a 32-byte record of the
// descriptor's style flags (ForceBold, Italic, Serif, FixedPitch: one byte
// each, 1 when set), the code (2 bytes), four 16-bit values, a 32-bit value,
// the font's identifier, two caller flags (a byte each), a 32-bit value and
// the size x 100 (truncated). Multi-byte values are stored low byte first.
uint32_t PdfGlyphKey(int32_t fontFlags, uint32_t code, const int16_t* values4, uint32_t value1,
                     uint32_t fontId, bool flagA, bool flagB, uint32_t value2, float size);

class PdfGlyphStore : public PdfHeapObject {
 public:
  enum : int32_t { kTypeface = 0, kType3 = 1, kOutline = 2 };

  // A store for the font (which gains a reference), or null when the font
  // has nothing to draw its glyphs with or memory runs out.
  static PdfGlyphStore* make(PdfFont* font);

  virtual ~PdfGlyphStore();
  PdfGlyphStore(const PdfGlyphStore&) = delete;
  PdfGlyphStore& operator=(const PdfGlyphStore&) = delete;
  virtual int32_t kind() const = 0;
  virtual void release();
  void addRef() { ++m_refCount; }

  PdfFont* font() const { return m_font; }
  bool sameFont(const PdfFont* f) const;
  // The glyph number a code draws (the code itself for stores without a
  // code table).
  uint32_t mapCode(uint32_t code) const;
  // The program and glyph that draw a code (with its first Unicode value,
  // 0 for none); false when the font has no glyph for it.
  bool findGlyph(uint32_t code, uint32_t unicode, PdfFontProgram** program, uint32_t* gid) const;
  // The outline of the code's glyph (lent until the program's next call)
  // with its program's units per em and the horizontal factor that fits a
  // substitute's advance to the file's width; null when there is none.
  const PdfGlyphOutline* outline(uint32_t code, uint32_t unicode, float* unitsPerEm,
                                 float* fitX) const;
  // The store's glyph bitmaps (made on first use; null without memory).
  // Used by one drawing thread at a time.
  class PdfGlyphBitmapCache* bitmaps();
  // A substitute lacking the style the font asks for: bold (ForceBold) is
  // drawn emboldened, italic slanted.
  bool fakeBold() const { return m_fakeBold; }
  bool fakeItalic() const { return m_fakeItalic; }
  // A standard font without a program of its own draws its small glyphs
  // from the built-in outlines: true when they have the code's glyph.
  bool hasBuiltinGlyph(uint32_t code) const;
  // Rasterises the code's built-in glyph (pixel size at least 1, transform
  // a, b, c, d y up, colour RGB low byte red) into `out`; false for codes
  // the built-in outlines lack, glyphs without ink, or on failure.
  bool renderOutlineGlyph(uint32_t code, int32_t pixelSize, const double* transform,
                          uint32_t colour, PdfOutlineGlyphRecord* out, int32_t quarter = 0) const;
  // Where the code's built-in glyph box starts along the baseline (pixels
  // from the origin) at a pixel size; 0 without one.
  double builtinBoxStart(uint32_t code, int32_t pixelSize) const;

 protected:
  explicit PdfGlyphStore(PdfFont* font);

 private:
  void chooseStyle();
  void attachBuiltin();
  PdfFont* m_font;  // one reference
  PdfOutlineStore* m_builtin = nullptr;  // process-wide, or null
  int16_t m_builtinCodes[256];           // with m_builtin: built-in code, -1 none
  int32_t m_refCount = 1;
  bool m_fakeBold = false, m_fakeItalic = false;
  class PdfGlyphBitmapCache* m_bitmaps = nullptr;  // owned, or null
};

class PdfTypefaceStore : public PdfGlyphStore {
 public:
  explicit PdfTypefaceStore(PdfFont* font) : PdfGlyphStore(font) {}
  int32_t kind() const override { return kTypeface; }
};

class PdfOutlineGlyphStore : public PdfGlyphStore {
 public:
  explicit PdfOutlineGlyphStore(PdfFont* font) : PdfGlyphStore(font) {}
  int32_t kind() const override { return kOutline; }
};

// The store of a Type 3 font: each code's glyph procedure is run once,
// off the page, in the store's recording space (y down, kScale units per
// text-space unit, the glyph origin at (kOrigin, kOrigin)). A procedure
// that fills one path (in the colour it inherits, unclipped, opaque) keeps
// that path and its glyphs join text items like any font's; one that draws
// nothing draws nothing; anything else (images, strokes, several items,
// colours of its own, text) runs again at every glyph.
class PdfType3GlyphStore : public PdfGlyphStore {
 public:
  enum : uint8_t { kUnknown = 0, kPath = 1, kEmpty = 2, kProcedure = 3, kMask = 4 };
  static constexpr double kScale = 1000;
  static constexpr double kOrigin = 4000;
  // What the recorded glyphs of one font may hold (paths, stencils and
  // their resampled copies); glyphs past it run their procedures.
  static constexpr int64_t kMaxBytes = 8 << 20;
  int64_t heldBytes() const { return m_bytes; }

  explicit PdfType3GlyphStore(PdfFont* font);
  ~PdfType3GlyphStore() override;
  int32_t kind() const override { return kType3; }
  // How the code's glyph draws, its procedure recorded on first use (`depth`
  // Type 3 procedures already running).
  uint8_t glyphKind(uint32_t code, int32_t depth);
  // The recorded path of a kPath glyph (lent), or null.
  const krskia::SkiaPath* glyphPath(uint32_t code) const;
  // The recorded stencil of a kMask glyph (lent: an A8 coverage bitmap) and
  // the matrix from its pixels to recording space; null when none.
  const krskia::SkiaBitmap* glyphMask(uint32_t code, krskia::SkiaMatrix* toRecord) const;
  // The stencil of a kMask glyph resampled (area average) to w x h device
  // pixels, kept per code for the last size asked; null when it cannot be
  // made. Used by one drawing thread at a time.
  const krskia::SkiaBitmap* scaledMask(uint32_t code, int32_t w, int32_t h);
  // The box (left, top, right, bottom) of a kPath or kMask glyph in
  // recording space; false for other glyphs.
  bool recordBounds(uint32_t code, double* box) const;

 private:
  struct Mask {
    krskia::SkiaBitmap* bitmap = nullptr;  // owned
    krskia::SkiaMatrix toRecord;
    krskia::SkiaBitmap* scaled = nullptr;  // owned, the last size drawn
  };
  void record(uint32_t code, int32_t depth);
  void keepMask(const class PdfImageItem* item, uint32_t inherit, uint32_t code);
  uint8_t m_kinds[256];
  krskia::SkiaPath* m_paths[256];  // owned, kPath glyphs only
  Mask* m_masks[256];              // owned, kMask glyphs only
  int64_t m_bytes = 0;             // held by m_paths and m_masks
};

// The stores of one recording, found again by the font's object number and
// generation (or by the font itself for fonts without one).
class PdfGlyphStoreList {
 public:
  PdfGlyphStoreList() = default;
  ~PdfGlyphStoreList() { clear(); }
  PdfGlyphStoreList(const PdfGlyphStoreList&) = delete;
  PdfGlyphStoreList& operator=(const PdfGlyphStoreList&) = delete;
  // The font's store (lent: the list keeps its reference), made on first
  // use; null when the font has none.
  PdfGlyphStore* storeFor(PdfFont* font);
  void clear();
  int32_t size() const { return int32_t(m_stores.size()); }

 private:
  agg::pod_bvector<PdfGlyphStore*> m_stores;  // one reference each
};
