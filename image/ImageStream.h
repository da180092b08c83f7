// ImageStream: the one input interface every picture decoder reads through,
// and ImageOutStream, the output interface of the encoders.
//
// Sources: an engine file (kind 1), a memory block (2), a compound-file
// stream (3), and the same with zlib (RFC 1950) decompression in front (4
// compound-file, 5 memory, 6 file). A stream never owns what it reads from.
//
// The stream also carries the decoding settings the row converters consult
// (transparency, colour key, background, dithering, reduction, palette), so
// one object travels from the loader to the decoder (ImageReduce.h).
//
// Short reads: read() answers the shorter count; readInt16/readInt32 still
// answer a value (missing bytes are 0) and set the sticky shortRead() flag,
// which callers test after a run of typed reads.
#pragma once

#include <cstdint>

struct KrFile;
class KrStream;
struct z_stream_s;

class ImageStream {
 public:
  static constexpr int32_t kNoIndex = 0xFCFCFC;

  enum Kind : int32_t {
    kFile = 1,
    kMemory = 2,
    kOle = 3,
    kOleInflate = 4,
    kMemoryInflate = 5,
    kFileInflate = 6,
    kGzip = 7,
  };

  ImageStream() = default;
  virtual ~ImageStream();
  ImageStream(const ImageStream&) = delete;
  ImageStream& operator=(const ImageStream&) = delete;

  // True when the next n bytes equal bytes; the position is unchanged.
  virtual bool matchBytes(const void* bytes, int32_t n) = 0;
  // Origin 0 set, 1 current, 2 end; the new position.
  virtual int32_t seek(int32_t offset, int32_t origin) = 0;
  // Up to n bytes; the count delivered.
  virtual int32_t read(void* buffer, int32_t n) = 0;
  virtual int32_t readInt16();
  virtual int32_t readInt32();
  // 0-255, or -1 (end set) when nothing is left.
  virtual int32_t readByte();
  virtual int32_t tell() = 0;
  virtual int32_t kind() const = 0;
  virtual const uint8_t* dataPointer() const { return nullptr; }
  virtual int32_t size() const { return m_nEnd - m_nBase; }
  virtual int32_t seekFromBase(int32_t offset) = 0;
  // Restarts decompression (zlib sources); nothing for plain sources.
  virtual void reset() {}

  // Frees the palette when owned and the alpha table; safe to call twice.
  void ReleaseBuffers();
  // Back to the base offset given at open, whatever positions the source
  // counts in (absolute for files and memory, relative for compound-file
  // streams, the current chunk for zlib sources).
  int32_t rewindToBase();

  bool shortRead() const { return m_bShortRead != 0; }
  // Whether a second stream over the same data may be read on another thread
  // at the same time (not for compound-file streams: their storage has one
  // source position).
  bool readableInParallel() const { return kind() != kOle && kind() != kOleInflate; }
  bool atEnd() const { return m_bEnd != 0; }

  // ---- Decoding settings (meaning in ImageReduce.h) -------------------------
  // format 1: RGB triples copied; 3: BGRx quadruples copied; 2: a BGR table
  // handed over; 0: a BGR table borrowed.
  void setPalette(const uint8_t* table, int32_t count, int32_t format);
  void setTransparency(int32_t transIndex, uint32_t colorKey, uint32_t background);
  void setAlphaTable(const uint8_t* alphas, int32_t count, int32_t bitsPerIndex);

  int32_t m_nDitherOffset = 0;
  int32_t m_nDitherRow = 0;
  uint8_t m_nDitherR = 0, m_nDitherG = 0, m_nDitherB = 0, m_nDitherSpare = 0;
  int32_t m_bDither = 1;
  int32_t m_nTransIndex = kNoIndex;
  int32_t m_nTransIndex2 = kNoIndex;
  uint8_t m_bColorKey = 0;
  uint8_t m_bBlend = 0;
  uint16_t m_nBackR = 0, m_nBackG = 0, m_nBackB = 0;
  uint8_t m_KeyRGB[3] = {255, 255, 255};
  uint8_t m_bInvertCmyk = 0;
  uint8_t* m_pAlphaTable = nullptr;  // owned, 256 entries
  int32_t m_nFactorX = 1, m_nFactorY = 1;
  int32_t m_nRemainderX = 0, m_nRemainderY = 0;
  int32_t m_nSrcWidth = 0, m_nSrcHeight = 0;
  int32_t m_nPaletteFormat = 0;
  int32_t m_nPaletteCount = 0;
  uint8_t* m_pPalette = nullptr;  // blue, green, red triples
  int32_t m_nBase = 0;
  int32_t m_nEnd = 0;
  uint8_t m_bLittleEndian = 1;
  uint8_t m_bEnd = 0;
  uint8_t m_bPremultiplied = 0;
  uint8_t m_bShortRead = 0;

 protected:
  int32_t typedRead(int32_t bytes);
};

// A memory block; the position is an index from the block's start and data
// ends at index `length`.
class ImageMemStream : public ImageStream {
 public:
  ImageMemStream() = default;
  ~ImageMemStream() override = default;
  int Open(const void* data, int32_t base, int32_t length);

  bool matchBytes(const void* bytes, int32_t n) override;
  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t read(void* buffer, int32_t n) override;
  int32_t readInt16() override;
  int32_t readInt32() override;
  int32_t readByte() override;
  int32_t tell() override { return m_nPos; }
  int32_t kind() const override { return kMemory; }
  const uint8_t* dataPointer() const override { return m_pData ? m_pData + m_nBase : nullptr; }
  int32_t seekFromBase(int32_t offset) override;

 protected:
  const uint8_t* m_pData = nullptr;  // borrowed
  int32_t m_nPos = 0;
};

// A positioned source (file, compound-file stream): one body over four raw
// operations so each source is a small adapter.
class ImageSourceStream : public ImageStream {
 public:
  bool matchBytes(const void* bytes, int32_t n) override;
  int32_t read(void* buffer, int32_t n) override;
  int32_t readByte() override;

 protected:
  virtual int32_t rawRead(void* buffer, int32_t n) = 0;
  virtual bool rawSeek(int32_t position) = 0;  // absolute
  virtual int32_t rawTell() = 0;               // absolute, -1 unknown
  virtual int32_t rawLength() = 0;             // absolute end, -1 unknown
};

// An engine file. seek and tell use absolute file positions; seekFromBase
// makes its offset the new base. size() is the length given at open.
class ImageFileStream : public ImageSourceStream {
 public:
  ImageFileStream() = default;
  ~ImageFileStream() override = default;
  int Open(KrFile* file, int32_t base, int32_t length);

  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t tell() override;
  int32_t kind() const override { return kFile; }
  int32_t seekFromBase(int32_t offset) override;

 protected:
  int32_t rawRead(void* buffer, int32_t n) override;
  bool rawSeek(int32_t position) override;
  int32_t rawTell() override;
  int32_t rawLength() override;

  KrFile* m_pFile = nullptr;  // borrowed
};

// A compound-file stream; positions are relative to the base. The storage
// layer's KrStream plugs in through the four raw operations (ImageOleStream.cpp).
class ImageOleStream : public ImageSourceStream {
 public:
  ImageOleStream() = default;
  ~ImageOleStream() override = default;
  int Open(KrStream* stream, int32_t base, int32_t length);

  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t tell() override;
  int32_t kind() const override { return kOle; }
  int32_t seekFromBase(int32_t offset) override;

 protected:
  int32_t rawRead(void* buffer, int32_t n) override;
  bool rawSeek(int32_t position) override;
  int32_t rawTell() override;
  int32_t rawLength() override;

  KrStream* m_pStream = nullptr;  // borrowed
};

// The zlib layer shared by the three inflating sources: a z_stream, an input
// buffer (refilled from the source as it drains) and an output chunk.
class ImageInflater {
 public:
  ~ImageInflater() { end(); }
  // External input (memory): the whole compressed block in place.
  int begin(const uint8_t* input, int32_t inputSize, int32_t outputSize);
  // Buffered input of inputSize bytes; the first fill is done by the caller.
  int beginBuffered(int32_t inputSize, int32_t outputSize);
  void end();
  bool open() const { return m_pZ != nullptr; }

  // Reads decompressed bytes; `refill` tops up the input buffer (buffered
  // mode) and answers the bytes added.
  template <class Refill>
  int32_t read(ImageStream* s, void* buffer, int32_t n, Refill refill);
  int32_t seek(int32_t offset, int32_t origin, int32_t forwardBound);

  uint8_t* input() { return m_pIn; }
  int32_t inputSize() const { return m_nInSize; }
  void setInput(int32_t bytes);
  int32_t outputSize() const { return m_nOutSize; }
  int32_t pos() const { return m_nPos; }
  int32_t filled() const { return m_nFilled; }

 private:
  int init();
  int32_t produce();  // one inflate call into the output chunk; -1 stops

  z_stream_s* m_pZ = nullptr;
  uint8_t* m_pIn = nullptr;  // owned in buffered mode
  bool m_bOwnIn = false;
  uint8_t* m_pOut = nullptr;
  int32_t m_nInSize = 0;
  int32_t m_nOutSize = 0;
  int32_t m_nFilled = 0;
  int32_t m_nPos = 0;
  bool m_bDone = false;

 public:
  // Set by the refill when the source has nothing more.
  bool m_bSourceDone = false;
};

class ImageMemInflateStream : public ImageMemStream {
 public:
  ImageMemInflateStream() = default;
  ~ImageMemInflateStream() override;
  // smallBuffer: 8,192-byte output chunk, else 524,288.
  int Open(const void* data, int32_t base, int32_t length, int smallBuffer);
  // Inflated data is neither compared in place (never a match) nor lent.
  bool matchBytes(const void*, int32_t) override { return false; }
  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t read(void* buffer, int32_t n) override;
  int32_t readInt16() override { return typedRead(2); }
  int32_t readInt32() override { return typedRead(4); }
  int32_t readByte() override;
  int32_t tell() override { return m_z.pos(); }
  int32_t kind() const override { return kMemoryInflate; }
  const uint8_t* dataPointer() const override { return nullptr; }
  int32_t seekFromBase(int32_t offset) override { return seek(offset, 0); }
  void reset() override;
  // Decompresses the whole block into a new file; the close result, or 0
  // when the file cannot be opened.
  int32_t inflateToFile(const char* name);

 private:
  ImageInflater m_z;
};

// Shared body of the file and compound-file inflating sources.
template <class Base>
class ImageSourceInflateStream : public Base {
 public:
  ~ImageSourceInflateStream() override = default;
  bool matchBytes(const void*, int32_t) override { return false; }
  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t read(void* buffer, int32_t n) override;
  int32_t readInt16() override { return this->typedRead(2); }
  int32_t readInt32() override { return this->typedRead(4); }
  int32_t readByte() override;
  int32_t tell() override { return m_z.pos(); }
  int32_t seekFromBase(int32_t offset) override { return seek(offset, 0); }
  void reset() override;

 protected:
  int openInflate(int whole);
  int32_t refill();

  ImageInflater m_z;
  int32_t m_nInBase = 0;       // absolute position of the compressed data
  int32_t m_nInLength = 0;     // compressed bytes
  int32_t m_nInConsumed = 0;   // compressed bytes read from the source so far
  int m_bWhole = 0;
};

class ImageFileInflateStream : public ImageSourceInflateStream<ImageFileStream> {
 public:
  int OpenWhole(KrFile* file, int32_t base, int32_t length);
  int32_t kind() const override { return kFileInflate; }
};

class ImageOleInflateStream : public ImageSourceInflateStream<ImageOleStream> {
 public:
  int OpenWhole(KrStream* stream, int32_t base, int32_t length);
  int OpenBuffered(KrStream* stream, int32_t base, int32_t length);
  int32_t kind() const override { return kOleInflate; }
};

// ---- Output ---------------------------------------------------------------

class ImageOutStream {
 public:
  virtual ~ImageOutStream() = default;
  virtual int32_t seek(int32_t offset, int32_t origin) = 0;
  virtual int32_t write(const void* data, int32_t n) = 0;
  virtual int32_t tell() = 0;
  virtual int32_t kind() const = 0;
};

class ImageFileOutStream : public ImageOutStream {
 public:
  int Open(KrFile* file, int32_t base);
  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t write(const void* data, int32_t n) override;
  int32_t tell() override;
  int32_t kind() const override { return 1; }

 private:
  int32_t m_nBase = 0;
  KrFile* m_pFile = nullptr;  // borrowed
};

class ImageMemOutStream : public ImageOutStream {
 public:
  ~ImageMemOutStream() override;
  // Capacity at least 4,096; 0 when a buffer is already held or none can be had.
  int Open(int32_t capacity, int32_t base);
  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t write(const void* data, int32_t n) override;
  int32_t tell() override { return m_nPos; }
  int32_t kind() const override { return 2; }
  // Hands the buffer over with its size (written length + base); null when none.
  uint8_t* detach(int32_t* size);

 private:
  int32_t m_nBase = 0;
  int32_t m_nPos = 0;
  int32_t m_nWritten = 0;
  int32_t m_nCapacity = 0;
  uint8_t* m_pBuffer = nullptr;
};
