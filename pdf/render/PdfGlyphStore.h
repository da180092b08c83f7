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
#include "pdf/render/PdfGlyphBitmapCache.h"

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

// What a text item draws its glyphs with: filled once per item from the
// device's state. Style bits 1 ForceBold, 2 Italic, 4 Serif, 8 FixedPitch
// come from the font's descriptor flags, 16 and 32 from the caller (here:
// the text is filled, the text is stroked).
struct PdfGlyphRun {
  enum : uint32_t {
    kForceBold = 1,
    kItalic = 2,
    kSerif = 4,
    kFixedPitch = 8,
    kCallerA = 16,
    kCallerB = 32,
  };
  float originX = 0, originY = 0;     // device position of the first glyph
  float matrix[4] = {1, 0, 0, 1};     // glyph space (size 1) to device pixels
  float size = 0;                     // device size in pixels
  uint32_t flags = 0;                 // style bits
  PdfFont* font = nullptr;            // borrowed (the store holds it)
  class PdfGlyphStore* store = nullptr;  // borrowed

  static uint32_t styleBits(int32_t descriptorFlags, bool callerA, bool callerB);
  // The glyph key of a code at a size under this run (matrix in 1/100, the
  // origin's pixel and the font's identifier as the key's middle values).
  uint32_t glyphKey(uint32_t code, float glyphSize) const;
};

// The last bitmap each code (0-255) of a store was drawn with, for one
// pixel size: found again without hashing while the store's bitmap cache
// keeps the mask. Another pixel size empties it. One drawing thread at a
// time, like the bitmap cache.
class PdfGlyphRunCache : public PdfHeapObject {
 public:
  PdfGlyphRunCache();
  ~PdfGlyphRunCache() = default;
  PdfGlyphRunCache(const PdfGlyphRunCache&) = delete;
  PdfGlyphRunCache& operator=(const PdfGlyphRunCache&) = delete;
  // Sets the pixel size of the glyphs about to be drawn; true when that
  // emptied the slots (the size changed).
  bool usePixelSize(int32_t pixelSize);
  int32_t pixelSize() const { return m_pixelSize; }
  // The code's slot when it holds this key and the bitmap cache still holds
  // the mask it lent (codes past 255 have no slot).
  bool find(const PdfGlyphBitmapCache& cache, const PdfGlyphBitmapCache::Key& key,
            PdfGlyphBitmap* out);
  void keep(const PdfGlyphBitmapCache& cache, const PdfGlyphBitmapCache::Key& key,
            const PdfGlyphBitmap& g);
  int64_t hits() const { return m_hits; }

 private:
  struct Slot {
    PdfGlyphBitmapCache::Key key;
    PdfGlyphBitmap bitmap;
    uint32_t generation;
    bool used;
  };
  Slot m_slots[256];
  int32_t m_pixelSize = 0;
  int64_t m_hits = 0;
};

class PdfGlyphStore : public PdfHeapObject {
 public:
  enum : int32_t { kTypeface = 0, kType3 = 1, kOutline = 2 };

  // A store for the font (which gains a reference), or null when the font
  // has nothing to draw its glyphs with or memory runs out.
  static PdfGlyphStore* make(PdfFont* font);
  // The kind of program that draws the font (its type's number: 2-4 the
  // Type 1 family, 6 TrueType, 8 and 9 CID-keyed CFF, 11 CID TrueType,
  // 12 CID OpenType): an embedded program by the font's type; a substitute
  // by where it came from (a standard font's Type 1 file 2, CID 8; an
  // installed or compiled-in face 6, CID 11, except that "Wingdings" and
  // "Symbol" from a compiled-in face count as Type 1); -1 when nothing
  // draws the font.
  static int32_t programKindOf(const PdfFont* font);
  // The typeface store of a font with a program: its code-to-glyph table
  // by program kind (Type 1 family: a face named "HYWingding" keeps its
  // glyphs at 0xF000 + code, in outline stores too; CID-keyed CFF: none,
  // the CID is the glyph); null when nothing draws the font.
  static PdfGlyphStore* typefaceFor(PdfFont* font);
  int32_t programKind() const { return m_programKind; }
  // The code-to-glyph table (lent) and its length; null for none.
  const uint32_t* glyphTable(int32_t* length) const {
    *length = m_tableLen;
    return m_table;
  }
  // The run cache of the store's glyph bitmaps (made with them).
  PdfGlyphRunCache* runCache();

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
  // The code-to-glyph table of the program kind; false when memory runs out.
  bool chooseTable();
  void attachBuiltin();
  PdfFont* m_font;  // one reference
  int32_t m_programKind = -1;
  const uint32_t* m_table = nullptr;  // the font's, or m_ownTable
  int32_t m_tableLen = 0;
  uint32_t* m_ownTable = nullptr;     // owned (PdfMem), or null
  PdfGlyphRunCache* m_runCache = nullptr;  // owned, or null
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
  // The store of the run's font (as storeFor), kept in the run too.
  PdfGlyphStore* glyphStoreFor(PdfGlyphRun* run);
  void clear();
  int32_t size() const { return int32_t(m_stores.size()); }

 private:
  agg::pod_bvector<PdfGlyphStore*> m_stores;  // one reference each
};
