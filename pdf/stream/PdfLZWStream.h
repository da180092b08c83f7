// LZWDecode: variable-width codes of 9 to 12 bits, 256 clear, 257 end of
// data; each code's string is rebuilt once into seqBuf and handed out in runs.
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfPredictor;

class PdfLZWStream : public PdfFilterStream {
 public:
  PdfLZWStream(PdfStream* str, int32_t predictor, int32_t columns, int32_t colors, int32_t bits,
               int32_t early);
  ~PdfLZWStream() override;

  PdfStreamKind getKind() override { return strLZW; }
  void reset() override;
  int getChar() override;
  int lookChar() override;
  int getRawChar() override;
  int getBlock(char* buf, int n) override;
  PdfString* getPSFilter(int psLevel, const char* indent) override;
  bool isBinary(bool last = true) override { return str->isBinary(true); }

 private:
  bool processNextCode();
  int getCode();
  void clearTable();
  int getRawBlock(char* buf, int n);

  struct Entry {
    int32_t length;
    int32_t head;
    uint8_t tail;
  };

  PdfPredictor* pred;
  int32_t early;
  bool eof;
  uint32_t inputBuf;
  int32_t inputBits;
  Entry table[4097];
  int32_t nextCode;
  int32_t nextBits;
  int32_t prevCode;
  int32_t newChar;
  uint8_t seqBuf[4097];
  int32_t seqLength;
  int32_t seqIndex;
  bool first;
};
