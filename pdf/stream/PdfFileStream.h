// A span of a file read through the engine file API with a 1 KiB buffer.
// reset() remembers the handle's position and close() restores it, so a
// stream can be read while the parser holds another position in the file.
#pragma once

#include "pdf/stream/PdfStream.h"

struct KrFile;

class PdfFileStream : public PdfBaseStream {
 public:
  // `file` is borrowed (copies own their duplicated handle).
  PdfFileStream(KrFile* file, int64_t start, bool limited, int64_t length, PdfObject* dictObj);
  ~PdfFileStream() override;

  PdfStreamKind getKind() override { return strFile; }
  void reset() override;
  void close() override;
  int getChar() override {
    return (bufPtr >= bufEnd && !fillBuf()) ? -1 : (*bufPtr++ & 0xff);
  }
  int lookChar() override { return (bufPtr >= bufEnd && !fillBuf()) ? -1 : (*bufPtr & 0xff); }
  int64_t getPos() override { return bufPos + (bufPtr - buf); }
  void setPos(int64_t pos, int dir = 0) override;
  PdfStream* copy() override;
  bool skipRows(int32_t count, int32_t rowBytes) override;
  int getBlock(char* out, int n) override;

  PdfBaseStream* makeSubStream(int64_t start, bool limited, int64_t length,
                               PdfObject* dictObj) override;
  int64_t getStart() override { return start; }
  void moveStart(int64_t delta) override;
  const char* getBuffer(int32_t* len) const {
    *len = static_cast<int32_t>(bufEnd - buf);
    return buf;
  }

 private:
  bool fillBuf();
  bool seekFile(int64_t pos);

  KrFile* file;
  int64_t start;
  bool limited;
  char buf[1024];
  char* bufPtr;
  char* bufEnd;
  int64_t bufPos;
  int64_t savePos;
  bool saved;
};
