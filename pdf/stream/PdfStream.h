// The byte-stream interface of every data source and decoder, and its two
// intermediate bases: PdfBaseStream (owns raw data and the stream dictionary)
// and PdfFilterStream (decodes the stream below it, which it owns).
// Characters are answered as 0..255, -1 at the end of data. Positions are
// 64-bit so that files beyond 2 GiB do not wrap.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfBaseStream;

enum PdfStreamKind : int32_t {
  strFile = 0,
  strASCIIHex = 1,
  strASCII85 = 2,
  strLZW = 3,
  strRunLength = 4,
  strCCITTFax = 5,
  strDCT = 6,
  strFlate = 7,
  strJBIG2 = 8,
  strJPX = 9,
  strOther = 11,
};

class PdfStream : public PdfHeapObject {
 public:
  PdfStream();
  virtual ~PdfStream();
  PdfStream(const PdfStream&) = delete;
  PdfStream& operator=(const PdfStream&) = delete;

  virtual PdfStreamKind getKind() = 0;
  virtual void reset() = 0;
  virtual void close();
  virtual int getChar() = 0;
  virtual int lookChar() = 0;
  // The next byte before any predictor stage; -1 by default.
  virtual int getRawChar();
  virtual int getUnfilteredChar() = 0;
  virtual void unfilteredReset() = 0;
  // A line without its end (LF, CR or CR LF), NUL-terminated, at most
  // size - 1 bytes; null when the stream is at its end.
  virtual char* getLine(char* buf, int size);
  virtual int64_t getPos() = 0;
  // dir >= 0: from the start; dir < 0: pos bytes before the end.
  virtual void setPos(int64_t pos, int dir = 0) = 0;
  // A new string with the PostScript filter text; null when there is none.
  virtual PdfString* getPSFilter(int psLevel, const char* indent);
  virtual bool isBinary(bool last = true) = 0;
  virtual PdfBaseStream* getBaseStream() = 0;
  virtual PdfStream* getUndecodedStream() = 0;
  virtual PdfDict* getDict() = 0;
  virtual bool isEncoder();
  virtual void getImageParams(int32_t* bitsPerComponent, int32_t* csMode);
  virtual PdfStream* getNextStream();
  // A new independent stream over the same data, or null.
  virtual PdfStream* copy();
  virtual bool seekRow(int32_t row);
  virtual bool skipRows(int32_t count, int32_t rowBytes);
  // Up to n bytes into buf (null buf skips); answers the count.
  virtual int getBlock(char* buf, int n);

  // The decode chain named by the dictionary's Filter and DecodeParms,
  // stacked on str; str itself when no filter is named.
  static PdfStream* addFilters(PdfStream* str, PdfObject* dictObj);
  // One filter reading str; null when it cannot be allocated.
  static PdfStream* makeFilter(const char* name, PdfStream* str, PdfObject* params);
  // Bytes one decoded image may take: a quarter of the engine heap's budget,
  // at most 256 MiB. Decoders refuse larger images before allocating.
  static uint64_t imageByteCap();

  int32_t scaleNum;
  uint8_t isCopy;
  int32_t refCount;
  int32_t ok;
};

class PdfBaseStream : public PdfStream {
 public:
  // Takes over the reference held by dictObj (null or none: no dictionary).
  PdfBaseStream(PdfObject* dictObj, int64_t length);
  ~PdfBaseStream() override;

  virtual PdfBaseStream* makeSubStream(int64_t start, bool limited, int64_t length,
                                       PdfObject* dictObj) = 0;
  virtual PdfString* getSourceName();
  virtual int64_t getLength() { return length; }
  virtual int64_t getStart() = 0;
  virtual void moveStart(int64_t delta) = 0;

  int getUnfilteredChar() override { return getChar(); }
  void unfilteredReset() override { reset(); }
  bool isBinary(bool last = true) override { return last; }
  PdfBaseStream* getBaseStream() override { return this; }
  PdfStream* getUndecodedStream() override { return this; }
  PdfDict* getDict() override { return dict.isDict() ? dict.dict : nullptr; }
  PdfObject* getDictObject() { return &dict; }

 protected:
  int64_t length;
  PdfObject dict;
};

class PdfFilterStream : public PdfStream {
 public:
  // Takes over str.
  explicit PdfFilterStream(PdfStream* str);
  ~PdfFilterStream() override;

  void close() override;
  int64_t getPos() override;
  void setPos(int64_t pos, int dir = 0) override;
  PdfBaseStream* getBaseStream() override;
  PdfStream* getUndecodedStream() override;
  PdfDict* getDict() override;
  PdfStream* getNextStream() override { return str; }
  int getUnfilteredChar() override;
  void unfilteredReset() override;

 protected:
  PdfStream* str;
};
