// ASCII85Decode: groups of five characters "!" to "u" give four bytes, "z"
// at a group's start gives four zero bytes, "~" (or the end of data) ends
// the data; a partial last group of k characters gives k - 1 bytes.
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfASCII85Stream : public PdfFilterStream {
 public:
  explicit PdfASCII85Stream(PdfStream* str) : PdfFilterStream(str) {}

  PdfStreamKind getKind() override { return strASCII85; }
  void reset() override;
  int getChar() override {
    int c = lookChar();
    if (c != -1) ++index;
    return c;
  }
  int lookChar() override;
  PdfString* getPSFilter(int psLevel, const char* indent) override;
  bool isBinary(bool last = true) override { return str->isBinary(false); }

 private:
  int32_t c[5] = {0, 0, 0, 0, 0};
  int32_t b[4] = {0, 0, 0, 0};
  int32_t index = 0;
  int32_t count = 0;
  bool eof = false;
};
