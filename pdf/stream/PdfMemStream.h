// A span of a memory buffer; frees the buffer when told to (never on copies).
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfMemStream : public PdfBaseStream {
 public:
  // `buf` is borrowed unless setNeedFree(true).
  PdfMemStream(const char* buf, int64_t start, int64_t length, PdfObject* dictObj);
  ~PdfMemStream() override;

  PdfStreamKind getKind() override { return strOther; }
  void reset() override { bufPtr = buf + start; }
  void close() override;
  // The mask keeps a 0xFF byte from reading as -1 where char is signed, which would look like the
  // end of data.
  int getChar() override { return bufPtr < bufEnd ? (*bufPtr++ & 0xff) : -1; }
  int lookChar() override { return bufPtr < bufEnd ? (*bufPtr & 0xff) : -1; }
  int64_t getPos() override { return bufPtr - buf; }
  void setPos(int64_t pos, int dir = 0) override;
  PdfStream* copy() override;
  int getBlock(char* out, int n) override;

  PdfBaseStream* makeSubStream(int64_t start, bool limited, int64_t length,
                               PdfObject* dictObj) override;
  int64_t getStart() override { return start; }
  void moveStart(int64_t delta) override;
  void setNeedFree(bool flag) {
    // A copy ignores the flag, so a buffer shared by several streams is not freed through a copy.
    if (!isCopy) needFree = flag;
  }
  // The length runs from buf to bufEnd and includes the bytes before start: start 100 and length
  // 50 answer 150.
  const char* getBuffer(int64_t* len) const {
    *len = bufEnd - buf;
    return buf;
  }

 private:
  const char* buf;
  int64_t start;
  const char* bufEnd;
  const char* bufPtr;
  bool needFree;
};
