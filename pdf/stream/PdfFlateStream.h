// FlateDecode through zlib's inflate, optionally followed by a predictor.
// Input is handed to zlib in blocks read from the stream below, one byte at
// a time where that stream runs on past the data (an inline image in a
// content stream); output is produced in refills of up to 16 KiB. The bytes of a refill that ends in an
// error are dropped and the stream ends there.
#pragma once

#include <zlib.h>

#include "pdf/stream/PdfStream.h"

class PdfPredictor;

class PdfFlateStream : public PdfFilterStream {
 public:
  PdfFlateStream(PdfStream* str, int32_t predictor, int32_t columns, int32_t colors, int32_t bits);
  ~PdfFlateStream() override;

  PdfStreamKind getKind() override { return strFlate; }
  void reset() override;
  int getChar() override;
  int lookChar() override;
  int getRawChar() override;
  int getBlock(char* buf, int n) override;
  PdfString* getPSFilter(int psLevel, const char* indent) override;
  bool isBinary(bool last = true) override { return str->isBinary(true); }

 private:
  bool refill();
  int getRawBlock(char* buf, int n);

  z_stream zs;
  bool zsInit;
  PdfPredictor* pred;
  int status;
  bool inputEnded;
  // The source has no end of its own: no byte after the compressed data may
  // be taken from it.
  bool byteWise;
  uint8_t inBuf[16384];
  uint8_t outBuf[16384];
  int32_t outPos;
  int32_t outEnd;
};
