// Turns the bytes of one stream, or of a sequence of streams read as one (a
// page's content array), into PDF tokens delivered as objects.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfStream;

// Character classes shared by the lexer and the resource tokenizer:
// 0 regular, 1 white space, 2 delimiter.
extern const uint8_t kPdfCharClass[256];

class PdfLexer : public PdfHeapObject {
 public:
  // Takes over the stream object `str` (a stream).
  PdfLexer(PdfXRef* xref, PdfStream* str);
  // `obj` is a stream object or an array of stream objects (borrowed array).
  PdfLexer(PdfXRef* xref, PdfObject* obj);
  ~PdfLexer();
  PdfLexer(const PdfLexer&) = delete;
  PdfLexer& operator=(const PdfLexer&) = delete;

  // The next token; objNum is the number of the object being parsed (-1: none).
  PdfObject* getObj(PdfObject* obj, int32_t objNum = -1);
  void skipToNextLine();
  int getChar(bool noAdvance = false);
  int lookChar();
  // The stream being read (lent), or null when there is no more input.
  PdfStream* getStream() { return curStr.isStream() ? curStr.stream : nullptr; }
  int64_t getPos();
  void setPos(int64_t pos, int dir = 0);
  bool hasLookahead() const { return lookahead != -3; }
  void dropLookahead() { lookahead = -3; }
  static bool isSpace(int c) { return c >= 0 && c <= 0xff && kPdfCharClass[c] == 1; }

 private:
  int32_t lookahead;
  PdfArray* streams;
  int32_t strPtr;
  PdfObject curStr;
  bool freeArray;
  char tokBuf[128];
  PdfXRef* xref;  // borrowed
};
