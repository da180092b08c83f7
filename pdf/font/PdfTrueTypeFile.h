// A TrueType program (embedded FontFile2 data, an installed ".ttf" or the
// first font of a ".ttc") read as far as the PDF engine needs it: the table
// directory, the cmap subtables (formats 0, 4, 6 and 12 answer lookups), the
// glyph count limited by "loca", and glyph outlines built from "glyf" as
// paths in unscaled font units (y up, no scaling).
//
// sfnt layout read here (all big-endian):
//   offset directory: +4 numTables u16; records of 16 bytes from +12
//     (tag, checksum, offset, length: four u32)
//   "head": +18 unitsPerEm u16, +24 created (low word) u32,
//           +50 indexToLocFormat s16
//   "maxp": +4 numGlyphs u16
//   "cmap": +2 count u16; records of 8 bytes from +4 (platform u16,
//           encoding u16, offset u32)
//   "hhea": +34 numberOfHMetrics u16; "hmtx": 4-byte (advance, lsb) pairs
// A font without "head", "maxp", "loca" or "glyf" has no glyphs; every read
// of a glyph is bounded by the glyph's own "loca" span.
#pragma once

#include <cstdint>

#include "pdf/font/PdfFontFile.h"

// Receives consecutive pieces of a written font file.
using PdfFontSink = void (*)(void* context, const char* bytes, int32_t length);

class PdfTrueTypeFile : public PdfFontFile {
 public:
  // Over the whole file read into memory (owned); null when it cannot be
  // read or memory runs out.
  static PdfTrueTypeFile* loadFromFile(const char* path);
  // Over the caller's bytes, which must outlive the reader; null only when
  // memory runs out (error word -1).
  static PdfTrueTypeFile* loadFromBuffer(const uint8_t* data, int32_t length);
  PdfTrueTypeFile(const uint8_t* data, int32_t length, bool owns);
  ~PdfTrueTypeFile() override;

  int32_t findTable(const char* tag) const;
  int32_t getNumCmaps() const { return m_numCmaps; }
  int32_t getCmapPlatform(int32_t i) const;
  int32_t getCmapEncoding(int32_t i) const;
  // The glyph of a code through subtable i, 0 when unmapped.
  uint32_t mapCodeToGID(int32_t i, uint32_t code) const;
  // No post-table names are read: always 0.
  uint32_t mapNameToGID(const char*) const { return 0; }
  static uint32_t computeChecksum(const uint8_t* data, int32_t length);
  static uint32_t makeTag(const char* s);

  int32_t numGlyphs() const { return m_numGlyphs; }
  bool isOpenTypeCff() const { return m_isOpenTypeCff; }
  bool isValid() const { return m_valid; }
  // True when the reader draws the font's outlines itself.
  bool hasOutlines() const { return m_glyf >= 0 && m_numGlyphs > 0; }
  uint32_t headCreated() const { return m_headCreated; }
  // Horizontal advance of glyph g in font units (0 without metrics).
  int32_t advanceWidth(int32_t g) const;

  void buildGlyph(int32_t g) override;
  // A new path for glyph g (owned by the caller), or null for an empty
  // glyph, one outside the font or a font without outlines.
  krskia::SkiaPath* buildGlyphPath(int32_t g) const;

  // Writes a repaired copy of the font to the sink: glyph data laid out
  // again when "loca" runs backwards or holds fragments, a cmap extended to
  // its subtables, metrics for every glyph, default cmap/name/post/OS/2
  // tables where they are missing, empty and out-of-file tables dropped,
  // checksums recomputed. A font name gives a new name table, a code table
  // (256 glyphs) a new cmap. A sound font without either is passed through
  // in one piece. Nothing is written for a CFF-flavoured font or one
  // without a table directory. False when memory ran out (error word -1).
  bool writeTrueType(PdfFontSink sink, void* context, const char* fontName,
                     const uint16_t* codeToGID) const;

  // Composite glyphs nest at most this deep; deeper components draw nothing.
  static constexpr int32_t kMaxCompositeDepth = 16;

 private:
  struct TableRecord {
    uint32_t tag, checksum, offset, length;
  };
  struct CmapRecord {
    uint32_t platform, encoding;
    int64_t pos;
    uint32_t length, format;
  };
  // A component's placement: a..d in 2.14 fixed point, dx, dy font units.
  struct Transform {
    int64_t a, b, c, d, dx, dy;
  };
  struct GlyphChain;

  void parse();
  const TableRecord* table(const char* tag) const;
  void addGlyph(int32_t g, krskia::SkiaPath* path, const Transform* t, const GlyphChain* chain) const;
  void addSimpleGlyph(const PdfFontBuf& glyph, int64_t pos, int32_t contours, krskia::SkiaPath* path,
                      const Transform* t, int64_t* budget) const;

  TableRecord* m_tables = nullptr;  // owned
  int32_t m_numTables = 0;
  CmapRecord* m_cmaps = nullptr;  // owned
  int32_t m_numCmaps = 0;
  int32_t m_numGlyphs = 0;
  bool m_longOffsets = false;
  uint32_t* m_offsets = nullptr;  // owned, m_numGlyphs + 1 offsets into glyf
  int32_t m_glyf = -1;            // directory index of "glyf", or -1
  int64_t m_hmtx = -1;
  int32_t m_hmtxLength = 0;
  int32_t m_numHMetrics = 0;
  uint32_t m_headCreated = 0;
  bool m_isOpenTypeCff = false;
  bool m_valid = false;
};
