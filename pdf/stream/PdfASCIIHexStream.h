// ASCIIHexDecode: pairs of hex digits, white space skipped, ">" ends the
// data. A digit that is not hex counts as 0; a lone digit before the end of
// data gives 0 (the whole byte, not just its low half).
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfASCIIHexStream : public PdfFilterStream {
 public:
  explicit PdfASCIIHexStream(PdfStream* str) : PdfFilterStream(str) {}

  PdfStreamKind getKind() override { return strASCIIHex; }
  void reset() override;
  int getChar() override {
    int c = lookChar();
    pending = -1;
    return c;
  }
  int lookChar() override;
  PdfString* getPSFilter(int psLevel, const char* indent) override;
  bool isBinary(bool last = true) override { return str->isBinary(false); }

 private:
  int32_t pending = -1;
  bool eof = false;
};
