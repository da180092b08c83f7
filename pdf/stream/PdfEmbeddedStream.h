// A counted window onto another stream (not owned), read from where that
// stream stands; the objects of an object stream are read through one each.
#pragma once

#include "pdf/stream/PdfStream.h"

class PdfEmbeddedStream : public PdfBaseStream {
 public:
  PdfEmbeddedStream(PdfStream* str, PdfObject* dictObj, bool limited, int64_t length);

  PdfStreamKind getKind() override { return strOther; }
  void reset() override {}
  int getChar() override;
  int lookChar() override;
  int64_t getPos() override { return str->getPos(); }
  void setPos(int64_t pos, int dir = 0) override {}
  int getBlock(char* out, int n) override;
  int getUnfilteredChar() override { return str->getUnfilteredChar(); }
  void unfilteredReset() override { str->unfilteredReset(); }

  PdfBaseStream* makeSubStream(int64_t start, bool limited, int64_t length,
                               PdfObject* dictObj) override;
  int64_t getStart() override { return 0; }
  void moveStart(int64_t delta) override {}
  // Unlimited windows run on into whatever follows the data.
  bool isLimited() const { return limited; }

 private:
  PdfStream* str;  // borrowed
  bool limited;
};

// A filter that is always at its end; put in place of a filter that cannot
// be built.
class PdfEmptyStream : public PdfFilterStream {
 public:
  explicit PdfEmptyStream(PdfStream* str) : PdfFilterStream(str) {}
  PdfStreamKind getKind() override { return strOther; }
  void reset() override {}
  int getChar() override { return -1; }
  int lookChar() override { return -1; }
  PdfString* getPSFilter(int psLevel, const char* indent) override { return nullptr; }
  bool isBinary(bool last = true) override { return false; }
};
