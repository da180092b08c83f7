// Undoes the TIFF predictor 2 and the PNG predictors (10 to 15) on the bytes
// of a decoder (LZW or Flate), one row at a time.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfStream;

class PdfPredictor : public PdfHeapObject {
 public:
  // `owner` (borrowed) supplies the bytes through getRawChar().
  PdfPredictor(PdfStream* owner, int32_t predictor, int32_t width, int32_t nComps, int32_t nBits);
  ~PdfPredictor();
  PdfPredictor(const PdfPredictor&) = delete;
  PdfPredictor& operator=(const PdfPredictor&) = delete;

  bool isOk() const { return ok; }
  // Starts again with an empty row above the first one.
  void reset();
  int lookChar();
  int getChar();
  int getBlock(char* buf, int n);

 private:
  bool getNextLine();

  PdfStream* owner;
  int32_t predictor;
  int32_t width;
  int32_t nComps;
  int32_t nBits;
  int32_t nVals;
  int32_t pixBytes;
  int32_t rowBytes;
  uint8_t* predLine;
  int32_t predIdx;
  bool ok;
};
