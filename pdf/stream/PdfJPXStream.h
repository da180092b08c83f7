// JPXDecode through libopenjp2: a JP2 file or a bare codestream, decoded
// whole at the first reset (or image-parameter query) and delivered as
// 8-bit samples in raster order, colour components interleaved (alpha
// channels left out, sYCC turned into RGB, subsampled components
// repeated). Images over the bitmap cap are refused after the header,
// before the library allocates the samples; undecodable data give an empty
// stream.
#pragma once

#include "pdf/stream/PdfStream.h"

struct PdfJPXImage;

class PdfJPXStream : public PdfFilterStream {
 public:
  explicit PdfJPXStream(PdfStream* str);
  ~PdfJPXStream() override;

  PdfStreamKind getKind() override { return strJPX; }
  void reset() override;
  void close() override;
  int getChar() override {
    int c = lookChar();
    if (c != -1) ++pos;
    return c;
  }
  int lookChar() override;
  int getBlock(char* buf, int n) override;
  // No PostScript filter decodes it.
  PdfString* getPSFilter(int, const char*) override { return nullptr; }
  bool isBinary(bool last = true) override { return str->isBinary(true); }
  // 8 bits, and 1 grey, 2 RGB, 3 CMYK by the decoded components.
  void getImageParams(int32_t* bitsPerComponent, int32_t* csMode) override;

  int32_t width() const;
  int32_t height() const;
  int32_t components() const;
  // The decoded alpha channel (width × height bytes, 255 opaque), or null:
  // what SMaskInData asks images to be masked by.
  const uint8_t* alphaPlane() const;

 private:
  bool decode();

  PdfJPXImage* img = nullptr;  // owned: the interleaved samples
  bool tried = false;
  int64_t pos = 0;
};
