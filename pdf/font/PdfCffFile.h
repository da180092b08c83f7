// A Compact Font Format program (the FontFile3 data of a Type1C or
// CIDFontType0C font) read as far as the PDF engine needs it: the font name,
// the built-in encoding as 256 glyph names, and for CID-keyed programs the
// map from CID to glyph index. Charstrings are not run here (FreeType draws
// CFF outlines); the CharStrings INDEX only gives the glyph count.
//
// Layout read (all big-endian):
//   header: +2 hdrSize u8; the Name INDEX follows at hdrSize, then the Top
//     DICT, String and Global Subr INDEXes back to back
//   INDEX: count u16; when count > 0: offSize u8 (1..4), count + 1 offsets
//     of offSize bytes (1-based, relative to the byte before the data),
//     then the item data
//   DICT: operands (28: s16, 29: s32, 30: packed real, 32..254: short
//     forms) followed by their operator (0..21, 12 xx escapes)
//   charset, Encoding, FDSelect, CharStrings, FDArray, Private: at the
//     offsets the Top DICT gives, from the start of the data
#pragma once

#include <cstdint>

#include "pdf/font/PdfFontFile.h"

// The values of one Private DICT (with the Font DICT's FontMatrix for a
// CID-keyed font's FD); defaults as the format gives them.
struct PdfCffPrivate {
  static constexpr int32_t kMaxBlues = 14;
  double fontMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};
  bool hasFontMatrix = false;
  double blueValues[kMaxBlues] = {};
  int32_t nBlueValues = 0;
  double otherBlues[kMaxBlues] = {};
  int32_t nOtherBlues = 0;
  double familyBlues[kMaxBlues] = {};
  int32_t nFamilyBlues = 0;
  double familyOtherBlues[kMaxBlues] = {};
  int32_t nFamilyOtherBlues = 0;
  double blueScale = 0.039625;
  double blueShift = 7;
  double blueFuzz = 1;
  double stdHW = 0, stdVW = 0;
  bool forceBold = false;
  int32_t languageGroup = 0;
  double expansionFactor = 0.06;
  double initialRandomSeed = 0;
  int32_t subrsOffset = 0;  // absolute in the data; 0: none
  double defaultWidthX = 0, nominalWidthX = 0;
};

class PdfCffFile : public PdfFontFile {
 public:
  // Over the whole file read into memory (owned); null when it cannot be
  // read, does not parse, or memory runs out (error word -1).
  static PdfCffFile* loadFromFile(const char* path);
  // Over the caller's bytes, which must outlive the reader; null (error word
  // 16) for a null buffer, null when the program does not parse.
  static PdfCffFile* loadFromBuffer(const uint8_t* data, int32_t length);
  ~PdfCffFile() override;

  // The first name of the Name INDEX, or null.
  const char* getName() const { return m_name; }
  // 256 glyph names by code (entries may be null); null for CID-keyed and
  // synthetic programs, or when the table could not be allocated.
  const char* const* getEncoding() const { return m_encoding; }
  // A new PdfMem array of glyph indices by CID (caller frees) and its
  // length; null with length 0 when the program is not CID-keyed.
  uint16_t* getCIDToGIDMap(int32_t* length) const;

  bool isCIDKeyed() const { return m_cidKeyed; }
  int32_t numGlyphs() const { return m_nGlyphs; }
  // The SID (CID for CID-keyed programs) of glyph g, 0 outside the font.
  uint32_t charsetValue(int32_t g) const;
  // The font DICT of glyph g (0 for other programs).
  int32_t fdOfGlyph(int32_t g) const;
  int32_t numPrivates() const { return m_nPrivates; }
  const PdfCffPrivate* privateDict(int32_t i) const;

  // DICT operand stack depth; a 50th item (operator or not) is dropped.
  static constexpr int32_t kMaxOperands = 49;

 private:
  struct Index {
    int64_t pos = 0;
    uint32_t count = 0;
    int32_t offSize = 0;
    int64_t base = 0;  // the byte before the first item's data
    int64_t end = 0;   // the first byte after the INDEX
  };
  struct Operand {
    bool isNum;
    bool isReal;
    double num;  // when isNum
    int32_t op;  // when !isNum: 0..21, or 0x100 | b for 12 b
  };
  struct TopDict {
    int32_t firstOp = -1;
    int32_t charset = 0, encoding = 0, charStrings = 0;
    int32_t privateSize = 0, privateOffset = 0;
    int32_t fdArray = 0, fdSelect = 0;
    int32_t registry = 0, ordering = 0, supplement = 0;
  };

  PdfCffFile(const uint8_t* data, int32_t length, bool owns);
  bool parse();
  void readIndex(int64_t pos, Index* index);
  // Item i's span; false (ok flag cleared) when it is not inside the INDEX.
  bool getIndexItem(const Index& index, uint32_t i, int64_t* start, int64_t* length);
  int64_t getOp(int64_t pos);
  void readTopDict();
  void readFD(int64_t offset, int64_t length, PdfCffPrivate* priv);
  void readPrivateDict(int64_t offset, int64_t length, PdfCffPrivate* priv);
  void readFDSelect();
  void readCharset();
  void readEncoding();
  // The string of a SID into buf (at least 257 bytes), "" when unreadable.
  void getString(uint32_t sid, char* buf);
  // Operand k from the bottom as an integer, 0 past the stack.
  int32_t intOperand(int32_t k) const;
  double numOperand(int32_t k) const;
  int32_t readDelta(double* out, int32_t max) const;

  char* m_name = nullptr;  // owned
  Index m_nameIndex, m_topDictIndex, m_stringIndex, m_gsubrIndex, m_charStringsIndex;
  TopDict m_top;
  bool m_cidKeyed = false;
  int32_t m_nGlyphs = 0;
  uint16_t* m_charset = nullptr;        // owned, m_nGlyphs entries
  uint8_t* m_fdSelect = nullptr;        // owned, m_nGlyphs entries, or null (all FD 0)
  PdfCffPrivate* m_privates = nullptr;  // owned, m_nPrivates records
  int32_t m_nPrivates = 0;
  const char* const* m_encoding = nullptr;  // m_ownedEncoding or a predefined table
  char** m_ownedEncoding = nullptr;         // owned table and names, or null
  bool m_ok = true;
  Operand m_ops[kMaxOperands];
  int32_t m_nOps = 0;
};
