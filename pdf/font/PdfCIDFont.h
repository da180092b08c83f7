// The composite (Type0) fonts with one CIDFontType0 or CIDFontType2
// descendant: the encoding CMap, the Unicode map and the horizontal and
// vertical metrics (W, DW, W2, DW2), and the CIDToGIDMap of TrueType ones.
#pragma once

#include "pdf/font/PdfFont.h"

class PdfCMap;
class PdfFontProgram;

struct PdfCIDWidth {
  uint32_t first, last;
  float width;
};

struct PdfCIDVMetrics {
  uint32_t first, last;
  float height, vx, vy;
};

class PdfCIDFont : public PdfFont {
 public:
  PdfCIDFont(PdfXRef* xref, const char* tag, int32_t num, int32_t gen, PdfString* name,
             PdfDict* fontDict);

  bool isCIDFont() const override { return true; }
  PdfToUnicodeMap* getToUnicode() override;
  int32_t getWMode() const override;
  int32_t getNextChar(const uint8_t* s, int32_t len, uint32_t* code, uint32_t* units,
                      int32_t capacity, int32_t* nUnits, float* dx, float* dy, float* ox,
                      float* oy) override;
  bool hasIdentityName() const;

  // The glyph of a code in the charmap `cmapIndex` of a TrueType program;
  // with vertical, the program's vertical form of it when it has one.
  static uint32_t mapCodeToGID(PdfFontProgram* program, int32_t cmapIndex, uint32_t code,
                               bool vertical);
  // The CID-to-glyph map of an installed TrueType program standing in for
  // this font (65,536 entries, *length set): through the collection's
  // Unicode CMaps for the five CJK collections, through the font's Unicode
  // map otherwise. With an embedded program the font's own CIDToGIDMap
  // (still the font's). Null (length 0) without a Unicode map, without a
  // Unicode charmap in the program, or when memory runs out; a new map is
  // the caller's (PdfMem).
  uint16_t* getSubstCIDToGIDMap(PdfFontProgram* program, int32_t* length);

  PdfCMap* m_cMap = nullptr;
  PdfToUnicodeMap* m_toUnicode = nullptr;
  float m_defWidth = 1.0f;
  float m_defHeight = -1.0f;
  float m_defVY = 0.88f;
  PdfCIDWidth* m_widthsH = nullptr;
  int32_t m_widthsHLen = 0;
  PdfCIDVMetrics* m_widthsV = nullptr;
  int32_t m_widthsVLen = 0;
  uint16_t* m_cidToGID = nullptr;
  int32_t m_cidToGIDLen = 0;
  char m_collection[64] = "";
  PdfFontProgram* m_program = nullptr;  // owned, set by the font dictionary
  // The document's glyph budget, for a substitute program the output layer
  // makes (borrowed; set by the font dictionary; null outside a document).
  class PdfGlyphBudget* m_glyphBudget = nullptr;
  // The document's font cache (borrowed, like the budget): a font without
  // a program of its own draws with a substitute face the document's other
  // such fonts share.
  class PdfFontCache* m_fontCache = nullptr;

 protected:
  ~PdfCIDFont() override;

 private:
  void readWidths(PdfDict* desc);
  void readVMetrics(PdfDict* desc);
  void readCIDToGID(PdfDict* desc);
  void loadCollectionUnicode(PdfXRef* xref);
 public:
  // The CID-to-Unicode table of a collection read from its file (a new map,
  // tagged with the collection), or null when there is none.
  static PdfToUnicodeMap* readCollectionUnicode(const char* collection);

 private:
};
