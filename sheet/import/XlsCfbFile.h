// The XLS reader's own compound-file reader: a byte source under it (a file
// read through a buffer, or bytes in memory), the header and sector tables,
// the directory and the streams read by offset.
//
// Every table taken from the file is checked before use: sector shifts 9
// and 12 only (mini shift 6, cut-off 4,096), chains walked at most once
// through each sector (a cycle or an over-long chain is corrupt), directory
// walks bounded by the entry count with a visited mark, stream sizes cut to
// what their chain holds, offsets in 64 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/streams/FileStream.h"
#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

// Random-access bytes under the compound-file reader.
class XlsByteSource {
 public:
  virtual ~XlsByteSource() = default;
  virtual int64_t size() const = 0;
  // Copies n bytes at offset; false when they are not all there.
  virtual bool readAt(int64_t offset, void* target, uint32_t n) = 0;
};

// Where a file source's bytes come from when it reads no file.
class XlsExternalReader {
 public:
  virtual ~XlsExternalReader() = default;
  // Up to n bytes into target[offset..]: the count, negative for none.
  virtual int32_t read(uint8_t* target, int32_t offset, int32_t n) = 0;
};

// A file read through a 28,672-byte buffer: by offset for the compound-file
// reader, or front to back (read, refill, rewind) for the loader's first
// bytes and the text import. A source over an external reader instead of a
// file can record what it hands out, so that a rewind replays it.
class XlsFileSource : public XlsByteSource {
 public:
  static constexpr uint32_t kBufferSize = 28672;
  XlsFileSource() = default;
  explicit XlsFileSource(std::unique_ptr<XlsExternalReader> reader, bool record);
  // False when the file cannot be opened.
  bool open(const KrString& path);
  void close();
  bool isOpen() const { return open_; }
  int64_t size() const override { return size_; }
  bool readAt(int64_t offset, void* target, uint32_t n) override;

  // Front-to-back reading: the bytes copied to target[offset..], -1 when n
  // is at least 1 and nothing could be read.
  int32_t read(void* target, int32_t offset, int32_t n);
  // Fills the buffer with the next bytes (at most n, and at most the
  // buffer's size): the count now valid; position back to 0.
  int32_t refill(int32_t n);
  // Back to the first byte (a file is read again, an external reader's
  // recording is replayed).
  void rewind();
  const uint8_t* data() const { return seq_.data(); }
  int32_t count() const { return count_; }
  void setPosition(int32_t position) { position_ = position; }

 private:
  FileStream file_;
  bool open_ = false;
  int64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = -1;
  uint32_t bufferCount_ = 0;
  // Front-to-back state.
  std::vector<uint8_t> seq_;
  int32_t count_ = 0;
  int32_t position_ = 0;
  int64_t fileOffset_ = 0;
  std::unique_ptr<XlsExternalReader> reader_;
  bool record_ = false;
  std::vector<std::vector<uint8_t>> recording_;
  std::vector<uint8_t> live_;
  int32_t liveCount_ = 0;
  // 0 reading from the reader, 1 replaying the recording, 2 the live buffer given back.
  int32_t replay_ = 0;
  size_t replayIndex_ = 0;
};

// The characters of a text file, one byte each, for the delimited-text import.
class XlsCharInput {
 public:
  virtual ~XlsCharInput() = default;
  // The next character; 0 at the end of the data (and after it).
  virtual uint16_t next() = 0;
  virtual void rewind() = 0;
};

// UTF-16 text in memory (the clipboard's), one unit at a time; the text is
// borrowed and ends at its length or at a unit of 0.
class XlsTextUnits : public XlsCharInput {
 public:
  XlsTextUnits(const uint16_t* units, size_t length) : units_(units), length_(length) {}
  uint16_t next() override { return position_ < length_ ? units_[position_++] : 0; }
  void rewind() override { position_ = 0; }

 private:
  const uint16_t* units_;  // borrowed
  size_t length_;
  size_t position_ = 0;
};

class XlsCharSource : public XlsCharInput {
 public:
  explicit XlsCharSource(XlsFileSource* source) : source_(source) {}
  uint16_t next() override;
  void rewind() override;

 private:
  uint16_t value_ = 0;
  const uint8_t* buffer_ = nullptr;  // the source's
  int32_t position_ = 0;
  int32_t length_ = 0;
  XlsFileSource* source_;  // borrowed
};

// Bytes in memory (borrowed, or owned when given by value).
class XlsMemorySource : public XlsByteSource {
 public:
  XlsMemorySource(const uint8_t* bytes, size_t n) : bytes_(bytes), n_(n) {}
  explicit XlsMemorySource(std::vector<uint8_t> owned)
      : owned_(std::move(owned)), bytes_(owned_.data()), n_(owned_.size()) {}
  int64_t size() const override { return static_cast<int64_t>(n_); }
  bool readAt(int64_t offset, void* target, uint32_t n) override;

 private:
  std::vector<uint8_t> owned_;
  const uint8_t* bytes_;
  size_t n_;
};

// A sequential, seekable view of stream bytes (a compound-file stream, or a
// deciphered copy of one).
class XlsByteStream {
 public:
  virtual ~XlsByteStream() = default;
  virtual int64_t size() const = 0;
  virtual int64_t tell() const = 0;
  // True when the position is reached (0..size).
  virtual bool seek(int64_t position) = 0;
  // The bytes copied (fewer at the end); -1 when none could be read.
  virtual int32_t read(void* target, int32_t n) = 0;
};

class XlsMemoryStream : public XlsByteStream {
 public:
  explicit XlsMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  int64_t tell() const override { return position_; }
  bool seek(int64_t position) override;
  int32_t read(void* target, int32_t n) override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

struct XlsCfbEntry {
  std::string name;  // 8-bit: characters above 255 become 0
  uint8_t type = 0;  // 1 storage, 2 stream, 5 root
  uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
  uint32_t startSector = 0;
  uint64_t size = 0;
  int32_t index = -1;
};

class XlsCfbFile;

class XlsCfbStream : public XlsByteStream {
 public:
  int64_t size() const override { return size_; }
  int64_t tell() const override { return position_; }
  bool seek(int64_t position) override;
  int32_t read(void* target, int32_t n) override;
  // Reads everything from the start: false when the chain cannot be read.
  bool readAll(std::vector<uint8_t>* out);

 private:
  friend class XlsCfbFile;
  XlsCfbStream(XlsCfbFile* file, std::vector<uint32_t> chain, bool mini, int64_t size)
      : file_(file), chain_(std::move(chain)), mini_(mini), size_(size) {}
  XlsCfbFile* file_;  // borrowed: the file outlives its streams
  std::vector<uint32_t> chain_;
  bool mini_;
  int64_t size_;
  int64_t position_ = 0;
};

class XlsCfbFile : public xlsObj {
 public:
  static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
  static constexpr uint32_t kFreeSector = 0xFFFFFFFF;

  // Reads the header, the sector tables and the root entry of the source
  // (borrowed; it must outlive the file).
  explicit XlsCfbFile(XlsByteSource* source);
  const char* getClassName() const override { return "XlsCfbFile"; }
  // True when the first n bytes (n at most 8) equal the start of either signature.
  static bool isSignature(const uint8_t* bytes, int32_t n);
  bool isValid() const { return valid_; }
  // The entry of that name (compared as stored, then without case), searched
  // from the root's child through the siblings.
  bool findEntry(const char* name, XlsCfbEntry* out);
  // A new stream (owned by the caller), or null.
  XlsCfbStream* openStream(const char* name);
  // The name of the first storage whose name begins with "MBD", or "".
  std::string findEmbeddedStorage();
  int32_t entryCount() const { return entryCount_; }

 private:
  friend class XlsCfbStream;
  bool loadEntry(uint32_t index, XlsCfbEntry* out);
  // The chain from `start` through `table`; false for a cycle, an entry
  // outside the table or a chain longer than `limit`.
  static bool walkChain(const std::vector<uint32_t>& table, uint32_t start, uint32_t limit,
                        std::vector<uint32_t>* out);
  bool readSector(uint32_t sector, uint32_t offset, void* target, uint32_t n);
  bool readMini(uint32_t miniSector, uint32_t offset, void* target, uint32_t n);
  bool readDirectory(int64_t offset, void* target, uint32_t n);

  XlsByteSource* source_;
  bool valid_ = false;
  uint32_t sectorShift_ = 9, sectorSize_ = 512;
  uint32_t miniShift_ = 6, miniSize_ = 64;
  uint32_t cutoff_ = 4096;
  uint32_t sectorCount_ = 0;
  std::vector<uint32_t> fat_, miniFat_;
  std::vector<uint32_t> directoryChain_, miniStreamChain_;
  int64_t miniStreamSize_ = 0;
  int32_t entryCount_ = 0;
  XlsCfbEntry root_;
};
