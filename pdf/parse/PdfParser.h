// Builds complete objects (arrays, dictionaries, references, streams) from
// the tokens of a lexer, with a two-token look-ahead. Arrays and
// dictionaries nest at most kPdfMaxNesting deep: a deeper one becomes an
// error object and the rest of it is skipped.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfLexer;

constexpr int32_t kPdfMaxNesting = 512;

enum PdfCryptAlgorithm : int32_t { cryptRC4 = 0, cryptAES = 1, cryptAES256 = 2 };

class PdfParser : public PdfHeapObject {
 public:
  // Takes over the lexer once built; when the constructor unwinds, the lexer
  // stays the caller's.
  PdfParser(PdfXRef* xref, PdfLexer* lexer, bool allowStreams);
  ~PdfParser();
  PdfParser(const PdfParser&) = delete;
  PdfParser& operator=(const PdfParser&) = delete;

  // fileKey null: nothing is decrypted; otherwise strings and streams of
  // object (objNum, objGen) are read through the decryption stream.
  PdfObject* getObj(PdfObject* obj, const uint8_t* fileKey = nullptr,
                    PdfCryptAlgorithm encAlgorithm = cryptRC4, int32_t keyLength = 0,
                    int32_t objNum = 0, int32_t objGen = 0);
  void shift(int32_t objNum = -1);
  PdfLexer* getLexer() { return lexer; }
  PdfStream* getStream();

 private:
  PdfObject* getObjAt(PdfObject* obj, const uint8_t* fileKey, PdfCryptAlgorithm encAlgorithm,
                      int32_t keyLength, int32_t objNum, int32_t objGen, int32_t depth);
  static int64_t findEarlyEnd(PdfStream* str, int64_t pos, int64_t length);
  PdfStream* makeStream(PdfObject* dict, const uint8_t* fileKey, PdfCryptAlgorithm encAlgorithm,
                        int32_t keyLength, int32_t objNum, int32_t objGen);
  void skipNested();

  PdfXRef* xref;  // borrowed, may be null
  PdfLexer* lexer;
  bool allowStreams;
  PdfObject buf1;
  PdfObject buf2;
  int32_t inlineImg;
};
