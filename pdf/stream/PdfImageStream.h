// Reads an image's samples row by row from a decoded stream (borrowed, not
// owned) and unpacks them to one byte per sample for 1, 2, 4, 8 and 16 bits
// (16-bit samples keep their high byte). Samples a short stream leaves
// unwritten are 0; bytes past the end of a byte-wise read are 255.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfStream;

class PdfImageStream : public PdfHeapObject {
 public:
  // nComps >= 1. A row wider than 2^31 - 1 samples, or one the heap cannot
  // hold, leaves `line` null (error word -1); callers test isOk.
  PdfImageStream(PdfStream* str, int32_t width, int32_t nComps, int32_t nBits);
  virtual ~PdfImageStream();
  PdfImageStream(const PdfImageStream&) = delete;
  PdfImageStream& operator=(const PdfImageStream&) = delete;

  bool isOk() const { return line != nullptr; }
  void reset();
  void close();
  // The next row. polarity -1: 1-bit samples are their bit; 0 or 1: a bit
  // equal to polarity gives 0, the other value gives oneValue.
  uint8_t* getLine(int32_t polarity = -1, int32_t oneValue = 255);
  // A reader of the same geometry over a copy of the stream, or null; the
  // copied stream belongs to the caller (see ownedStream()).
  virtual PdfImageStream* copy();
  // Makes the next getLine deliver row `row` (right after reset).
  virtual bool skipRows(int32_t row);

  int32_t getWidth() const { return width; }
  int32_t getValuesPerRow() const { return nVals; }
  int32_t rawRowBytes() const { return rowBytes; }
  // The stream a copy made for itself, or null.
  PdfStream* ownedStream() const { return owned; }

 private:
  PdfStream* str;    // borrowed
  PdfStream* owned = nullptr;  // a copy's own stream
  int32_t width, nComps, nBits;
  int32_t nVals = 0;
  int32_t rowBytes = 0;
  uint8_t* line = nullptr;
};
