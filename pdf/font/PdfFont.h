// The PDF font object: what the interpreter needs to decode shown strings
// (getNextChar: code, Unicode, advance) and what the output layer needs to
// draw them (glyph map, embedded program reference, standard-font match).
// Built completely by its constructor (PdfFont::makeFont); shared by
// reference count between the document's font cache and graphics states.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfDict;
class PdfString;
class PdfToUnicodeMap;
class PdfXRef;

// An object of the output layer kept with the font (a typeface); destroyed
// with it.
class PdfFontDeviceData : public PdfHeapObject {
 public:
  virtual ~PdfFontDeviceData() = default;
};

enum PdfFontType : int32_t {
  fontUnknownType = 1,
  fontType1 = 2,
  fontType1C = 3,
  fontType1COT = 4,
  fontType3 = 5,
  fontTrueType = 6,
  fontTrueTypeOT = 7,
  fontCIDType0 = 8,
  fontCIDType0C = 9,
  fontCIDType0COT = 10,
  fontCIDType2 = 11,
  fontCIDType2OT = 12,
};

enum : int32_t {
  kPdfFontFixedPitch = 1,
  kPdfFontSerif = 2,
  kPdfFontSymbolic = 4,
  kPdfFontItalic = 0x40,
  kPdfFontForceBold = 0x40000,
};

// m_programKind values.
enum : int32_t {
  kPdfProgramEmbedded = 1,
  kPdfProgramBuiltin = 2,
  kPdfProgramNone = 4,
};

class PdfFont : public PdfHeapObject {
 public:
  // A new font (reference count 1) of the font dictionary, or null when
  // memory runs out; the font may be not ok.
  static PdfFont* makeFont(PdfXRef* xref, const char* tag, int32_t num, int32_t gen,
                           PdfDict* fontDict);

  virtual bool isCIDFont() const { return false; }
  virtual bool queryFlag() const { return false; }
  // The Unicode map with one added reference, or null.
  virtual PdfToUnicodeMap* getToUnicode() = 0;
  virtual int32_t getWMode() const { return 0; }
  // Decodes one character of s (len bytes left): code, up to `capacity`
  // Unicode values (count in *nUnits), advance (dx, dy) and vertical origin
  // in text space (font size 1); answers the bytes consumed (>= 1).
  virtual int32_t getNextChar(const uint8_t* s, int32_t len, uint32_t* code, uint32_t* units,
                              int32_t capacity, int32_t* nUnits, float* dx, float* dy, float* ox,
                              float* oy) = 0;

  void incRefCnt() { ++m_refCnt; }
  // Drops one reference; the last one destroys the font.
  void decRefCnt() {
    if (--m_refCnt <= 0) delete this;
  }

  // The embedded program's bytes (a heap copy the caller owns), or null.
  uint8_t* readEmbFontFile(PdfXRef* xref, int32_t* length);
  // Looks for the font's own file in the configured font folders (Type 1:
  // NAME.pfa, .pfb, .ps; TrueType: NAME.ttf, .ttc) and sets m_extFontFile to
  // the first that opens; answers whether one was found. Names that are no
  // plain file name (path separators, leading dot) are never looked up.
  bool findExtFontFile();

  PdfFontDeviceData* m_deviceData = nullptr;  // owned
  // Code (simple) or CID (composite TrueType) -> glyph index; m_glyphMapLen
  // entries, or null.
  uint32_t* m_glyphMap = nullptr;
  int32_t m_glyphMapLen = 0;
  PdfString* m_tag = nullptr;  // the resource name
  int32_t m_idNum = -1, m_idGen = -1;
  // For a font written in place in its Font dictionary: a digest of its
  // contents (never 0), which the document's font cache knows it by; 0 for
  // a font object.
  uint64_t m_directKey = 0;
  PdfString* m_name = nullptr;      // after alias normalisation, or null
  PdfString* m_origName = nullptr;  // as read, or null
  PdfString* m_family = nullptr;
  int32_t m_stretch = 0, m_weight = 0;
  int32_t m_type = fontUnknownType;
  int32_t m_flags = kPdfFontSerif;
  PdfString* m_embFontName = nullptr;
  int32_t m_embFontNum = -1, m_embFontGen = -1;
  PdfString* m_extFontFile = nullptr;  // owned, or null
  float m_fontMatrix[6] = {1, 0, 0, 1, 0, 0};
  float m_fontBBox[4] = {0, 0, 0, 0};
  float m_missingWidth = 0;
  float m_ascent = 0.95f, m_descent = -0.35f;
  bool m_ok = false;
  int32_t m_programKind = kPdfProgramNone;
  // The standard font (0..13) whose built-in program draws this font when it
  // has no embedded one, or -1.
  int32_t m_stdFont = -1;

 protected:
  PdfFont(const char* tag, int32_t num, int32_t gen, PdfString* name);
  virtual ~PdfFont();
  void readFontDescriptor(PdfXRef* xref, PdfDict* dict);
  // The ToUnicode stream of dict parsed or merged into `map`; null when absent.
  PdfToUnicodeMap* readToUnicode(PdfXRef* xref, PdfDict* dict, int32_t bits, PdfToUnicodeMap* map);
  // Applies the unicode-to-unicode remap the configuration names for the
  // font's name to *map: each code below `count` with values takes the
  // remap's values for its first one when the remap has any. Codes the
  // remap has nothing for keep their values with `keepUnremapped` (a map
  // others hold is copied before it changes), else they lose them. Without
  // a map the remap becomes the map. No name or no remap: nothing changes.
  void remapUnicode(PdfXRef* xref, PdfToUnicodeMap** map, uint32_t count, bool keepUnremapped);

 private:
  int32_t m_refCnt = 1;
};

// Reads a stream to its end into a heap block (grown in 16 KiB steps, capped
// at `limit` bytes); null for an empty or unreadable stream.
class PdfStream;
uint8_t* PdfReadStreamAll(PdfStream* str, int32_t limit, int32_t* length);
