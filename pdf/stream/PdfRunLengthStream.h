// RunLengthDecode: a length byte L, then L + 1 literal bytes (L < 128) or
// one byte repeated 257 - L times (L > 128); 128 ends the data. A run cut by
// the end of data keeps its length, its missing bytes read as 255.
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfRunLengthStream : public PdfFilterStream {
 public:
  explicit PdfRunLengthStream(PdfStream* str) : PdfFilterStream(str) {}

  PdfStreamKind getKind() override { return strRunLength; }
  void reset() override;
  int getChar() override { return bufPtr < bufEnd || fillBuf() ? buf[bufPtr++] : -1; }
  int lookChar() override { return bufPtr < bufEnd || fillBuf() ? buf[bufPtr] : -1; }
  int getBlock(char* out, int n) override;
  PdfString* getPSFilter(int psLevel, const char* indent) override;
  bool isBinary(bool last = true) override { return str->isBinary(true); }

 private:
  bool fillBuf();

  uint8_t buf[128];
  int32_t bufPtr = 0;
  int32_t bufEnd = 0;
  bool eof = false;
};
