// The single-byte fonts: Type1, MMType1, Type1C, Type3 and TrueType. The
// constructor settles, for each of the 256 codes, the glyph name, the
// Unicode text and the advance width (font dictionary, descriptor, program,
// standard-14 metrics, glyph-name rules).
#pragma once

#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfFont.h"

class PdfFontProgram;

class PdfSimpleFont : public PdfFont {
 public:
  PdfSimpleFont(PdfXRef* xref, const char* tag, int32_t num, int32_t gen, PdfString* name,
                int32_t type, PdfDict* fontDict);

  PdfToUnicodeMap* getToUnicode() override;
  int32_t getNextChar(const uint8_t* s, int32_t len, uint32_t* code, uint32_t* units,
                      int32_t capacity, int32_t* nUnits, float* dx, float* dy, float* ox,
                      float* oy) override;

  // The CharProcs entry of the code's glyph name (Type3), or null object.
  PdfObject* getCharProc(int32_t code, PdfObject* obj);
  // The Resources dictionary of a Type3 font (lent), or null.
  PdfDict* getResources() { return m_resources.isDict() ? m_resources.dict : nullptr; }
  // The 256 glyph indices of a TrueType program (heap array the caller
  // owns), or null.
  uint32_t* getCodeToGIDMap(const PdfFontProgram* program);
  const char* getCharName(int32_t code) const { return m_enc[code & 0xFF]; }
  float getWidth(int32_t code) const { return m_widths[code & 0xFF]; }

  const char* m_enc[256];
  uint8_t m_encFree[256];
  PdfToUnicodeMap* m_toUnicode = nullptr;
  bool m_hasEncoding = false;
  bool m_hasDifferences = false;
  bool m_macRomanBase = false;
  // The file gave a Widths array, and the font is none of the standard 14
  // (a substitute then draws it, its glyphs fitted to these widths).
  bool m_hasWidths = false;
  bool m_substituted = false;
  float m_widths[256];
  PdfObject m_charProcs;
  PdfObject m_resources;
  // The document's table, for the glyph procedures of a Type3 font (borrowed:
  // the font lives in that document's cache).
  PdfXRef* m_xref = nullptr;
  // The program whose glyph names and encoding were read (owned), or null.
  PdfFontProgram* m_program = nullptr;

 protected:
  ~PdfSimpleFont() override;

 private:
  void readProgramEncoding(PdfXRef* xref, const char* const** base);
  void buildUnicode(PdfXRef* xref, PdfDict* fontDict);
  void readWidths(PdfDict* fontDict, int32_t builtin);
  // The standard font that draws a font without a program of its own: the
  // matched one, else the one its base name stands for, else its flags'.
  int32_t drawingStdFont(int32_t builtin) const;
};
