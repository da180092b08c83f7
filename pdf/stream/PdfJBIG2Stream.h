// JBIG2Decode through jbig2dec: the embedded stream (with its JBIG2Globals
// stream) decoded whole at the first reset into the page bitmap, delivered
// as packed rows with 0 for black, as PDF images read them. The library
// allocates from the engine heap and is refused anything over the bitmap
// cap; the data are fed in chunks with the time budget checked between
// them. Huffman text regions whose instances refine their symbols are
// decoded by the engine (PdfJBIG2Regions.h) and reach the library as the
// generic regions of their pixels. Undecodable data give an empty stream;
// a page left incomplete delivers what was decoded.
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfJBIG2Stream : public PdfFilterStream {
 public:
  // globals: a stream object or null (copied).
  PdfJBIG2Stream(PdfStream* str, PdfObject* globals);
  ~PdfJBIG2Stream() override;

  PdfStreamKind getKind() override { return strJBIG2; }
  void reset() override;
  int getChar() override {
    int c = lookChar();
    if (c != -1) ++pos;
    return c;
  }
  int lookChar() override {
    return data != nullptr && pos < size ? data[pos] : -1;
  }
  int getBlock(char* buf, int n) override;
  // No PostScript filter decodes it.
  PdfString* getPSFilter(int, const char*) override { return nullptr; }
  bool isBinary(bool last = true) override { return str->isBinary(true); }

  int32_t width() const { return w; }
  int32_t height() const { return h; }

 private:
  void decode();

  PdfObject globals;
  uint8_t* data = nullptr;  // owned (PdfMem): rows of (w + 7) / 8 bytes
  int64_t size = 0, pos = 0;
  int32_t w = 0, h = 0;
  bool tried = false;
};
