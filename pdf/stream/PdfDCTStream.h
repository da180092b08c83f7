// DCTDecode through libjpeg: baseline and progressive JPEG, delivered row by
// row as output_width × output_components bytes (grey, RGB or CMYK). Adobe
// CMYK data (APP14) is stored inverted and is turned back here. Every libjpeg
// error ends the stream (error word 16); data that end early deliver the
// rows decoded so far. Images larger than the bitmap cap are refused before
// libjpeg allocates for them.
#pragma once

#include "pdf/stream/PdfStream.h"

struct PdfDCTState;

class PdfDCTStream : public PdfFilterStream {
 public:
  // colorTransform: the DecodeParms entry, -1 when absent (libjpeg decides).
  explicit PdfDCTStream(PdfStream* str, int32_t colorTransform = -1);
  ~PdfDCTStream() override;

  PdfStreamKind getKind() override { return strDCT; }
  void reset() override;
  int getChar() override;
  int lookChar() override;
  int getBlock(char* buf, int n) override;
  bool seekRow(int32_t row) override;
  PdfStream* copy() override;
  PdfString* getPSFilter(int psLevel, const char* indent) override;
  bool isBinary(bool last = true) override { return str->isBinary(true); }

  // After reset: the decoded size and components (0 before or on failure).
  int32_t outputWidth() const;
  int32_t outputHeight() const;
  int32_t outputComponents() const;
  bool failed() const;

 private:
  bool nextRow();
  void destroyDecoder();

  PdfDCTState* st;  // owned: libjpeg's records and the row
  int32_t colorTransform;
  uint8_t* rowPtr = nullptr;
  uint8_t* rowEnd = nullptr;
  int32_t targetRow = 0;
};
