// The built-in outlines of the 14 standard fonts: ten compact outline
// fonts of 256 glyphs each (250 units per em, polygons), compiled in as
// zlib streams, from which the 14 faces are made (the Times italics have
// outlines of their own; the oblique faces slant an upright font). A glyph
// is rasterised at a whole pixel size, upright, slanted or turned by a
// quarter, into a 32-bit bitmap.
#pragma once

#include <cstdint>
#include <mutex>

#include "pdf/base/PdfMem.h"
#include "pdf/font/PdfCoverageBuffer.h"

constexpr int32_t kPdfOutlineFontCount = 10;
constexpr int32_t kPdfOutlineUnits = 250;

// PdfStdOutlineData.cpp: the packed streams (16-bit words, high byte
// first) and their lengths in bytes.
extern const uint16_t* const kPdfStdOutlineSources[kPdfOutlineFontCount];
extern const int32_t kPdfStdOutlineSizes[kPdfOutlineFontCount];

// The glyph index of an outline font.
struct PdfOutlineGlyphs {
  int32_t unitsPerEm = kPdfOutlineUnits;
  uint16_t advance[256];              // width of the glyph's box (maxX - minX)
  uint16_t top[256];                  // maxY
  uint16_t left[256];                 // -minX
  uint32_t offsets[257];              // of each outline in `outlines`; the last is the end
  const uint8_t* outlines = nullptr;  // lent from the font's data
  // Fills the index from the outline lengths; false when the lengths pass
  // the `size` bytes of outlines.
  bool indexGlyphs(const uint8_t* lengths, const uint8_t* data, uint32_t size);
};

// Outline fonts and stores live for the process (system heap); only the
// transient rasteriser state and the bitmaps come from the engine heap.
class PdfOutlineFontData {
 public:
  // Inflates outline font n; null (engine error -1 on allocation failure)
  // when the data is short, damaged or memory runs out.
  static PdfOutlineFontData* load(int32_t n);
  // The same from a packed stream of `size` bytes (tests).
  static PdfOutlineFontData* loadPacked(const uint16_t* words, int32_t size);
  ~PdfOutlineFontData();
  PdfOutlineFontData(const PdfOutlineFontData&) = delete;
  PdfOutlineFontData& operator=(const PdfOutlineFontData&) = delete;

  int16_t left[256];  // per code, the left of the glyph's box (font units)
  int16_t top[256];   // per code, the top of the box above the baseline
  PdfOutlineGlyphs glyphs;

 private:
  PdfOutlineFontData() = default;
  uint8_t* m_data = nullptr;  // owned (malloc): the table and outline bytes
};

// A rasterised glyph: ARGB pixels (PdfMem, owned by the record) in the
// colour, transparent white where uncovered; top is the rows above the
// glyph origin, left the columns from it to the bitmap's left edge.
struct PdfOutlineGlyphRecord {
  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0, top = 0, left = 0;
  // Where the glyph's box starts along the baseline, in pixels from the
  // origin, before `left` truncates it (the upright glyph's x).
  double boxStart = 0;
  uint32_t colour = 0;
  void clear();
  ~PdfOutlineGlyphRecord() { clear(); }
};

// One standard face: an outline font with its slant (percent of height).
class PdfOutlineStore {
 public:
  PdfOutlineStore(const PdfOutlineFontData* font, int32_t slant, const char* const* names);
  const PdfOutlineFontData* font() const { return m_font; }
  int32_t slant() const { return m_slant; }
  // The glyph names of the font's 256 codes.
  const char* const* names() const { return m_names; }
  // The code of a glyph name in the font, -1 when it has none.
  int32_t codeOfName(const char* name) const;
  bool isEmpty(uint32_t code) const;

 private:
  friend class PdfStandardFonts;
  const PdfOutlineFontData* m_font;  // owned by PdfStandardFonts
  int32_t m_slant;
  const char* const* m_names;
  // The named codes sorted by name (a glyph with ink first among codes of
  // one name); m_byNameCount entries.
  uint8_t m_byName[256];
  int32_t m_byNameCount = 0;
};

class PdfStandardFonts {
 public:
  // Face index (the order of the standard 14) -> outline font and slant.
  struct Face {
    const char* name;
    int32_t font;
    int32_t slant;
  };
  static const Face kFaces[14];
  // Codes an oblique face draws upright.
  static bool isNoSlantCode(uint32_t code);

  static PdfStandardFonts& instance();
  // The store of face `index` (0..13), made on first use; null (engine
  // error -1) when it cannot be made.
  PdfOutlineStore* standardFontStore(int32_t index);
  // Outline font n, made on first use; null when it cannot be.
  const PdfOutlineFontData* loadOutlineFont(int32_t n);

  // The scale num / den of a pixel size: pixel = units * num / den.
  static void scaleFor(int32_t pixelSize, int32_t* num, int32_t* den);
  // Rasterises the glyph of `code` at `pixelSize` pixels an em under
  // `transform` (a, b, c, d, y up: a plain scale, or a quarter turn with
  // a = d = 0) in `colour` (RGB, low byte red) into `out`. False (out empty)
  // for codes past 255, other transforms, bitmaps over 4 M pixels or when
  // memory runs out (engine error -1); an empty glyph gives a 1 x 1 bitmap.
  // `quarter` (1..3) moves the outline that many quarter pixels along the
  // baseline inside a bitmap one pixel wider, for text placed between
  // pixels; 0 draws it as it is.
  static bool renderGlyph(PdfOutlineStore* store, PdfOutlineGlyphRecord* out, uint32_t code,
                          int32_t pixelSize, const double* transform, uint32_t colour,
                          int32_t quarter = 0);

  ~PdfStandardFonts();

 private:
  PdfStandardFonts() = default;
  std::mutex m_lock;
  PdfOutlineFontData* m_fonts[kPdfOutlineFontCount] = {};
  PdfOutlineStore* m_stores[14] = {};
};
