// CCITTFaxDecode: T.4 one-dimensional (K = 0), mixed (K > 0) and T.6
// two-dimensional (K < 0) coding, delivered as packed rows (8 pixels a
// byte, white 1, inverted with BlackIs1). Rows are held as the positions of
// their colour changes (32-bit; Columns is capped so that a row stays
// within a bounded array). A bad two-dimensional code or the end of data
// inside a row ends the stream; bad run codes cost one bit each.
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfCCITTFaxStream : public PdfFilterStream {
 public:
  // Columns above this are refused (the stream is empty).
  static constexpr int32_t kMaxColumns = 1 << 20;

  PdfCCITTFaxStream(PdfStream* str, int32_t encoding, bool endOfLine, bool byteAlign,
                    int32_t columns, int32_t rows, bool endOfBlock, bool black);
  ~PdfCCITTFaxStream() override;

  PdfStreamKind getKind() override { return strCCITTFax; }
  void reset() override;
  // Back to the first row of the data as they stand: the row state is reset
  // but no leading end-of-line code or tag bit is read.
  void unfilteredReset() override;
  int getChar() override {
    int c = lookChar();
    pending = -1;
    return c;
  }
  int lookChar() override;
  // Decodes and drops rows until `row` (counted from the first) is next;
  // false when more rows were delivered already or the data end first.
  bool seekRow(int32_t row) override;
  PdfStream* copy() override;
  PdfString* getPSFilter(int psLevel, const char* indent) override;
  bool isBinary(bool last = true) override { return str->isBinary(true); }

 private:
  int32_t lookBits(int32_t n);
  void eatBits(int32_t n) { inputBits = n > inputBits ? 0 : inputBits - n; }
  // A run length of the colour (make-up codes summed); -2 at an end-of-line
  // code, -1 at the end of data.
  int32_t getRun(bool blackRun);
  int32_t get2DCode();
  bool readRow();
  // The row state of the first row; false when the stream cannot decode.
  bool resetRows();
  bool decode1D();
  bool decode2D();
  void push(int32_t pos);
  void afterRow(bool damaged);

  int32_t encoding;
  bool endOfLine, byteAlign;
  int32_t columns, rows;
  bool endOfBlock, black;

  bool eof = false;
  bool nextLine2D = false;
  bool eolSeen = false;  // the data carry end-of-line codes
  int32_t row = 0;
  uint64_t inputBuf = 0;
  int32_t inputBits = 0;
  int32_t* codingLine = nullptr;  // columns + 2 changing positions
  int32_t* refLine = nullptr;     // columns + 3
  int32_t codingLen = 0;
  bool haveRow = false;   // a decoded row is being delivered
  int32_t outPos = 0;     // next pixel of the row to pack
  int32_t outRun = 0;     // the change at or after outPos
  int32_t pending = -1;
};
