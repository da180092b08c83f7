// A Type 1 font program (an embedded FontFile stream, or an installed ".t1"
// / ".pfb" file) read by a line scanner, not a PostScript interpreter: the
// font name, the FontMatrix scale, the built-in encoding, and from the
// eexec-encrypted private part the Subrs and CharStrings, which a small
// charstring interpreter turns into outlines on demand.
//
// Form of the program:
//   cleartext lines (/FontName, /FontMatrix, /Encoding ...), then
//   "currentfile eexec" and the binary eexec section, whose plain text
//   (after 4 random bytes) holds "/lenIV n", "/Subrs n array" with lines
//   "dup i len RD <len bytes> NP", and "/CharStrings n dict" with lines
//   "/name len RD <len bytes> ND".
//   A program that starts with 0x80 is in segment form (6-byte segment
//   headers before the cleartext and the binary section).
//
// Outlines are in charstring units, y up; hints are dropped and a flex
// sequence draws one straight line.
#pragma once

#include <cstdint>

#include "pdf/font/PdfFontFile.h"

class PdfType1FontFile : public PdfFontFile {
 public:
  // Over the whole file read into memory (owned); null when it cannot be
  // read or memory runs out (error word -1).
  static PdfType1FontFile* fromFile(const char* path);
  // Over the caller's bytes, which must outlive the file; null when memory
  // runs out.
  static PdfType1FontFile* fromMemory(const uint8_t* data, int32_t length);
  ~PdfType1FontFile() override;

  // Both parse the program on first demand (once, also when it finds nothing).
  const char* getName();
  // 256 glyph names by code (entries may be null), or null.
  const char* const* getEncoding();

  // The number of charstrings read (0 before parsing or for a program that
  // yields none).
  int32_t numGlyphs();
  // Glyph g's name, or null.
  const char* glyphName(int32_t g);
  // The glyph of a name, -1 when the program has none.
  int32_t glyphIndexByName(const char* name);
  // The glyph named by the Standard encoding for a code, or -1.
  int32_t glyphIndexByStdName(int32_t code);
  // The glyph of a single-byte code (identity for the first glyphs, 0 past
  // them).
  int32_t codeToGlyph(int32_t code);
  // The advance the last built glyph's hsbw or sbw gave (charstring units).
  int32_t lastAdvance() const { return m_advance; }

  // Glyph g's cached outline (lent), the program parsed first when needed.
  const krskia::SkiaPath* glyphPath(int32_t g) {
    if (!m_parsed) parse();
    return PdfFontFile::glyphPath(g);
  }
  // Builds glyph g's outline into the cache (null for an empty glyph).
  void buildGlyph(int32_t g) override;
  // A new path for glyph g (owned by the caller), or null when it draws
  // nothing or lies outside the program.
  krskia::SkiaPath* buildGlyphPath(int32_t g);

  // Operand stack depth of the charstring interpreter: a full stack takes no
  // further token, operators included.
  static constexpr int32_t kStackDepth = 7;
  // Subroutine calls and accent components nest at most this deep.
  static constexpr int32_t kMaxCallDepth = 10;
  // Tokens one glyph may run, subroutines included.
  static constexpr int64_t kMaxTokens = 1 << 20;
  // The most charstrings a program may declare.
  static constexpr int32_t kMaxCharStrings = 1000;

 private:
  struct Bytes {
    uint8_t* data;  // owned (PdfMem), or null
    int32_t length;
  };
  struct Token {
    bool isNum;
    int32_t value;
    int32_t op;
  };

  PdfType1FontFile(const uint8_t* data, int32_t length, bool owns);
  void parse();
  void parsePrivate(const uint8_t* buf, int32_t end);
  void buildGlyphTables();
  void buildNameHash();

  // Lines and tokens of the cleartext part.
  int32_t nextLine(int32_t pos) const;
  bool matchAt(int32_t pos, const char* text) const;
  void setLine(int32_t pos) { m_tokPos = pos, m_tokEnd = nextLine(pos); }
  // The next token of the current line into buf (brackets dropped); false at
  // its end.
  bool nextToken(char* buf, int32_t size);

  void runCharString(const uint8_t* data, int32_t length, bool topLevel, krskia::SkiaPath* path,
                     int64_t x0, int64_t y0, int32_t depth);
  int32_t readCharToken(const uint8_t* data, int32_t length, int32_t pos);
  void beginDrawing(krskia::SkiaPath* path);
  void finishSubpath(krskia::SkiaPath* path);
  void clearStack() { m_count = 0; }

  char* m_fontName = nullptr;               // owned
  const char* const* m_encoding = nullptr;  // m_ownedEncoding or kPdfStandardEncoding
  char** m_ownedEncoding = nullptr;         // owned table and names
  bool m_parsed = false;
  Bytes* m_charStrings = nullptr;  // owned, m_numCharStrings
  int32_t m_numCharStrings = 0;
  char** m_glyphNames = nullptr;  // owned, m_numCharStrings names
  Bytes* m_subrs = nullptr;       // owned, m_numSubrs (empty ones null)
  int32_t m_numSubrs = 0;
  int32_t* m_nameHash = nullptr;  // owned: glyph + 1 by name hash, 0 empty
  int32_t m_nameHashSize = 0;
  int32_t m_tokPos = 0, m_tokEnd = 0;

  // Charstring interpreter state, shared by nested runs.
  Token m_stack[kStackDepth];
  int32_t m_count = 0;
  int32_t m_stems = 0;
  bool m_open = false;
  bool m_flex = false;
  bool m_stopped = false;  // the stack overflowed: the glyph's program has no further effect
  int64_t m_x = 0, m_y = 0;
  int64_t m_startX = 0, m_startY = 0;
  int64_t m_tokens = 0;
  int32_t m_advance = 0;
};
