// A font program opened through FreeType: the embedded program's bytes (or a
// built-in standard font's file) and the face over them. FreeType reads
// TrueType, OpenType, CFF (bare or CID-keyed) and Type 1 (PFA, PFB and the
// raw cleartext-plus-binary form of PDF's FontFile), so one face serves the
// glyph map, the names and the outlines. Owned by its PdfFont.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

struct FT_FaceRec_;

// A glyph outline in font units, as the program holds it: commands (move,
// line, cubic, close) and their points; quadratic pieces become cubics.
struct PdfGlyphOutline {
  enum : uint8_t { kMove = 0, kLine = 1, kCubic = 2, kClose = 3 };
  int32_t opCount;
  int32_t pointCount;
  const uint8_t* ops;
  const float* points;  // x, y pairs
  float advance;        // horizontal advance, font units
};

// Glyph-cache figures of the process (benchmarks).
struct PdfGlyphCacheStats {
  int64_t hits, misses, evictions;
};
PdfGlyphCacheStats PdfGetGlyphCacheStats();

class PdfFontProgram;

// The glyph-outline budget of one document: the outlines cached by all its
// programs together stay below `limit` bytes; when a new outline would pass
// it, every program's cache is emptied (the least recently used are lost
// with the rest, cheaply). Programs register themselves while they live.
class PdfGlyphBudget : public PdfHeapObject {
 public:
  explicit PdfGlyphBudget(int64_t limit) : m_limit(limit) {}
  ~PdfGlyphBudget();
  PdfGlyphBudget(const PdfGlyphBudget&) = delete;
  PdfGlyphBudget& operator=(const PdfGlyphBudget&) = delete;
  int64_t used() const { return m_used; }
  int64_t limit() const { return m_limit; }

 private:
  friend class PdfFontProgram;
  int64_t m_limit;
  int64_t m_used = 0;
  PdfFontProgram* m_first = nullptr;  // borrowed, linked through the programs
};

class PdfFontProgram : public PdfHeapObject {
 public:
  // Takes over `data` (a PdfMem block) in every case; null when FreeType
  // refuses it or memory runs out.
  static PdfFontProgram* fromMemory(uint8_t* data, int32_t length);
  // A program over the process's shared copy of the bytes (the caller
  // keeps its own); null when FreeType refuses them or memory runs out.
  static PdfFontProgram* fromBytes(const uint8_t* bytes, int32_t length);
  // A program of an installed file (mapped by FreeType); null when it
  // cannot be opened.
  static PdfFontProgram* fromFile(const char* path);
  ~PdfFontProgram();
  // Another holder of the program (fonts of a document share the programs
  // of installed faces); release() drops one, the last destroys it.
  PdfFontProgram* share() {
    ++m_holders;
    return this;
  }
  static void release(PdfFontProgram* p) {
    if (p != nullptr && --p->m_holders <= 0) delete p;
  }
  PdfFontProgram(const PdfFontProgram&) = delete;
  PdfFontProgram& operator=(const PdfFontProgram&) = delete;

  FT_FaceRec_* face() const { return m_face; }
  // A CRC-32 that tells programs apart: of the bytes of a program in
  // memory, of the face's names, glyph count and file size for a file.
  uint32_t identity() const;
  int32_t numGlyphs() const;
  float unitsPerEm() const;
  // The glyph of a name, 0 when the program has none.
  uint32_t glyphOfName(const char* name) const;
  bool hasGlyphNames() const;
  // The name of a glyph into buf (empty when none).
  void glyphName(uint32_t gid, char* buf, int32_t size) const;
  // The glyph of a code in the charmap (platform, encoding); -1 when the
  // program has no such charmap.
  int32_t lookupCmap(int32_t platform, int32_t encoding, uint32_t code) const;
  // The charmap a substitute reads Unicode through: (3, 10) at once, else
  // the last (3, 1), else the first of platform 0; -1 when there is none.
  int32_t unicodeCmapIndex() const;
  // The glyph of a code in the charmap of that index (0: none).
  uint32_t lookupCmapAt(int32_t index, uint32_t code) const;
  // The glyph of a code in the program's own (built-in) encoding, 0 when
  // it has none for the code.
  uint32_t glyphOfBuiltinCode(uint32_t code) const;
  // The glyph of a Unicode value through the program's Unicode charmap.
  uint32_t glyphOfUnicode(uint32_t u) const;
  bool isCIDKeyed() const;
  // The face's family name ("" when it has none).
  const char* familyName() const;
  // True for a Type 1 program (PFA, PFB or PDF's raw form).
  bool isType1() const;
  // True when the program's bytes are in memory (embedded, compiled-in, or
  // a Type 1 file read whole); false for a face FreeType reads from a file.
  bool inMemory() const { return m_data != nullptr; }
  // The face's own style (a substitute without it is emboldened or slanted).
  bool isBold() const;
  bool isItalic() const;
  // The outline of a glyph (lent until the next call), or null when the
  // glyph has none or cannot be loaded. Outlines are cached per program up
  // to kOutlineCacheBytes; a full cache is emptied before it takes more.
  const PdfGlyphOutline* outline(uint32_t gid);
  static constexpr int64_t kOutlineCacheBytes = 4 << 20;
  // True when the outlines come from the engine's own TrueType reader.
  bool drawsOwnTrueType() const { return m_trueType != nullptr; }
  // True when the engine's own Type 1 reader draws the outlines.
  bool drawsOwnType1() const { return m_type1 != nullptr; }
  // The glyph name the program's built-in encoding gives a code, as the
  // engine's own Type 1 or CFF reader reads it; null when it gives none (or
  // no such reader holds the program).
  const char* builtinEncodingName(uint32_t code) const;
  // The engine's reader of a bare CFF program (lent), or null.
  const class PdfCffFile* cffFile() const { return m_cff; }
  // The vertical form of a glyph through the program's GSUB table (script
  // "kana", set up on first use); g itself when it has none.
  uint32_t mapToVertGID(uint32_t g);
  int64_t outlineCacheBytes() const { return m_cacheBytes; }
  // Shares a document's budget (borrowed; null: only the per-program bound).
  void setBudget(PdfGlyphBudget* budget);

 private:
  PdfGlyphOutline* loadOutline(uint32_t gid);
  // Glyph gid's outline from the engine's Type 1 reader; false when that
  // reader has no glyph of gid's name (FreeType then draws it).
  bool loadType1Outline(uint32_t gid, PdfGlyphOutline** out);
  void attachOwnReaders(const uint8_t* data, int32_t length);
  // Replaces m_data by the TrueType rewriter's repaired copy; false when the
  // program is no TrueType font or the copy would be the same.
  bool repairTrueType();
  void dropOutlines();
  // Frees or releases the bytes.
  void dropData();
  static PdfFontProgram* open(PdfFontProgram* p, uint8_t* data, int32_t length);

  PdfFontProgram() = default;
  uint8_t* m_data = nullptr;  // owned (PdfMem) or m_shared's; null for a file
  struct PdfSharedFontData* m_shared = nullptr;  // one use, or null
  int32_t m_length = 0;
  FT_FaceRec_* m_face = nullptr;
  PdfGlyphOutline** m_outlines = nullptr;  // per glyph, owned blocks, or null
  int32_t m_outlineSlots = 0;
  int64_t m_cacheBytes = 0;
  PdfGlyphOutline* m_uncached = nullptr;     // a glyph too large for the cache
  class PdfVerticalSubst* m_vert = nullptr;  // owned, made on first use
  class PdfTrueTypeFile* m_trueType = nullptr;  // owned, over m_data; null: FreeType draws
  class PdfType1FontFile* m_type1 = nullptr;    // owned, over m_data; null: FreeType draws
  class PdfCffFile* m_cff = nullptr;            // owned, over m_data (names, encoding)
  int32_t* m_type1Glyphs = nullptr;  // owned: FreeType glyph -> reader glyph + 1, 0 none
  int32_t m_type1GlyphCount = 0;
  friend class PdfGlyphBudget;
  PdfGlyphBudget* m_budget = nullptr;  // borrowed, or null
  PdfFontProgram* m_nextInBudget = nullptr;
  bool m_vertTried = false;
  int32_t m_holders = 1;
};
