// The ZIP writer. Records written (little-endian):
//
//   local header (30 bytes + name + 17-byte "UT" extra), 50 4B 03 04:
//     4 needed  6 flags  8 method  10 DOS time  12 DOS date  14 CRC
//     18 compressed  22 uncompressed  26 name len  28 extra len
//   [12-byte encryption header] data [data descriptor 50 4B 07 08: CRC,
//     compressed, uncompressed]
//   central header (46 bytes + name + 9-byte "UT" extra), 50 4B 01 02:
//     4 made by  6 needed  8 flags  10 method  12 DOS date-time  16 CRC
//     20 compressed  24 uncompressed  28 name len  30 extra len  32 comment
//     34 disk  36 internal  38 external  42 local header offset
//   end record (22 bytes), 50 4B 05 06: 4 disk 0  6 disk 0  8 entries
//     10 entries  12 directory size  16 directory offset  20 comment 0
//
// When the output can be repositioned and no password is in effect, the
// local header is rewritten with the final CRC and sizes after the data and
// no descriptor follows; otherwise the descriptor carries them.
#include "storage/ZipWriter.h"

#include <openssl/rand.h>
#include <zlib.h>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

#include "common/context/KrFile.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/context/WorkerThread.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrHeapVector_p.h"
#include "storage/ZipKeys_p.h"
#include "storage/ZipServices.h"
#include "storage/ZipWriter_p.h"

namespace {

std::atomic<int32_t> g_lastResult{0};

int32_t Store(int32_t result) {
  g_lastResult.store(result, std::memory_order_relaxed);
  return result;
}

constexpr uint32_t kCopySize = 16384;
// The input the compressor's window takes in at its start: its time-slice
// interval is a tenth of it.
constexpr int64_t kFirstWindow = 65536;
constexpr uint16_t kMadeBy = 0x0B17;  // host 11, version 2.3
constexpr uint16_t kNeeded = 20;
constexpr uint32_t kLocalSize = 30;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kDescriptorSize = 16;
constexpr uint32_t kCryptHeaderSize = 12;
constexpr uint8_t kLocalExtra[17] = {'U', 'T', 13, 0};
constexpr uint8_t kCentralExtra[9] = {'U', 'T', 5, 0};
constexpr uint32_t kMemoryAttributes = 0x80000000u;  // a regular file in Unix mode
constexpr uint32_t kMaxEntries = 0xFFFF;             // the end record counts in 16 bits
constexpr int kDeflateLevel = 8;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

struct Central;
void PutSharedFields(uint8_t* p, uint16_t flags, const Central& c);

struct Central {
  uint16_t flags;
  uint16_t localFlags;
  uint16_t method;
  uint16_t nameLength;
  uint32_t dosDateTime;  // date in the high half
  uint32_t crc;
  uint32_t compressed;
  uint32_t uncompressed;
  uint32_t external;
  uint32_t localOffset;
  char name[kZipNameCapacity];
};

// Flags, method, DOS date-time, CRC, sizes and name length: the run of
// fields the local and the central header share (22 bytes).
void PutSharedFields(uint8_t* p, uint16_t flags, const Central& c) {
  Put16(p, flags);
  Put16(p + 2, c.method);
  Put32(p + 4, c.dosDateTime);
  Put32(p + 8, c.crc);
  Put32(p + 12, c.compressed);
  Put32(p + 16, c.uncompressed);
  Put16(p + 20, c.nameLength);
}

// The entry being read: a file or a memory block, with its running CRC.
struct Source {
  KrFile* file = nullptr;  // owned when ownsFile
  bool ownsFile = false;
  const uint8_t* block = nullptr;  // borrowed
  uint32_t length = 0;
  uint32_t position = 0;
  int64_t expected = -1;  // announced size, -1 unknown
  uint64_t read = 0;
  uint32_t crc = 0;

  // Up to n bytes; fewer only at the end of the input (or a read error).
  uint32_t take(uint8_t* out, uint32_t n) {
    uint32_t got = 0;
    if (file != nullptr) {
      const int32_t r = KrFileRead(file, out, static_cast<int32_t>(n));
      got = r > 0 ? static_cast<uint32_t>(r) : 0;
    } else if (block != nullptr) {
      const uint32_t left = length - position;
      got = n < left ? n : left;
      if (got != 0) std::memcpy(out, block + position, got);
      position += got;
    }
    if (got != 0) crc = static_cast<uint32_t>(::crc32(crc, out, got));
    read += got;
    return got;
  }
  void close() {
    if (file != nullptr && ownsFile) KrFileClose(file);
    file = nullptr;
    block = nullptr;
  }
};

// The earliest DOS date-time, 1980-01-01 00:00 (a date field of 0 names no
// day: month and day count from 1).
constexpr uint32_t kDosEarliest = (((1u << 5) | 1u) << 16);

// A Unix time as a DOS date-time (UTC); the earliest one before 1980.
uint32_t DosDateTime(uint32_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm parts;
  if (gmtime_r(&t, &parts) == nullptr || parts.tm_year < 80 || parts.tm_year > 207) {
    return kDosEarliest;
  }
  const uint32_t date = static_cast<uint32_t>(((parts.tm_year - 80) << 9) |
                                              ((parts.tm_mon + 1) << 5) | parts.tm_mday);
  const uint32_t timeOfDay =
      static_cast<uint32_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
  return (date << 16) | timeOfDay;
}

// The platform attribute word as ZIP external attributes (Unix mode high).
uint32_t ExternalAttributes(uint32_t platform) {
  uint32_t dos = 0;
  uint32_t mode = 0400;  // owner read
  if (platform & 4) {
    dos |= 0x01;
  } else {
    mode |= 0200;
  }
  if (platform & 1) dos |= 0x02;
  if (platform & 8) dos |= 0x04;
  if (platform & 2) {
    dos |= 0x10;
    mode |= 0040000;
  } else {
    mode |= 0100000;
  }
  if (platform & 0x20) dos |= 0x20;
  return (mode << 16) | dos;
}

char* SecretCopy(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  const size_t n = std::strlen(text);
  if (n > 0xFFFF) return nullptr;
  char* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n + 1)));
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

void SecretFree(char* text) {
  if (text == nullptr) return;
  explicit_bzero(text, std::strlen(text));
  KrFree(text);
}

struct ZipWriter {
  char* password = nullptr;  // owned, wiped when freed
  KrFile* file = nullptr;    // owned when ownsFile
  bool ownsFile = false;
  uint8_t* block = nullptr;  // borrowed memory output
  uint32_t capacity = 0;
  uint32_t* lengthOut = nullptr;  // borrowed
  uint32_t memoryPosition = 0;
  uint64_t outputOffset = 0;
  int32_t error = 0;
  uint64_t written = 0;
  bool canSeek = false;
  bool ended = false;
  bool encrypting = false;
  ZipKeys keys = {};
  uint8_t* cryptBuffer = nullptr;  // owned
  uint32_t cryptSize = 0;
  KrHeapVector<Central> entries;
  z_stream stream = {};
  bool deflaterReady = false;
  Source source;
  uint64_t entryWritten = 0;
  uint32_t pendingTime = kDosEarliest;  // DOS date-time and external attributes of the source
  uint32_t pendingAttributes = 0;
  uint8_t copy[kCopySize];
  uint8_t out[kCopySize];

  // The one output routine: encrypts in encrypted mode, then writes.
  int32_t put(const void* data, uint32_t n) {
    if (n == 0) return kZipOk;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (encrypting) {
      if (cryptSize < n) {
        const uint64_t grown = static_cast<uint64_t>(n) * 2;
        if (grown > 0x7FFFFFFFu) return kZipDataFailed;
        void* room = KrMalloc(static_cast<int32_t>(grown));
        if (room == nullptr) return kZipDataFailed;
        if (cryptBuffer != nullptr) {
          explicit_bzero(cryptBuffer, cryptSize);
          KrFree(cryptBuffer);
        }
        cryptBuffer = static_cast<uint8_t*>(room);
        cryptSize = static_cast<uint32_t>(grown);
      }
      for (uint32_t i = 0; i < n; ++i) cryptBuffer[i] = keys.encrypt(bytes[i]);
      bytes = cryptBuffer;
    }
    if (block != nullptr) {
      if (n > capacity || memoryPosition > capacity - n) return kZipOutputFull;
      std::memcpy(block + memoryPosition, bytes, n);
      memoryPosition += n;
      return kZipOk;
    }
    if (file == nullptr) return kZipNoOutput;
    return KrFileWrite(file, bytes, static_cast<int32_t>(n)) == static_cast<int32_t>(n)
               ? kZipOk
               : kZipWriteFailed;
  }
  // Appends at the end of the archive so far.
  int32_t emit(const void* data, uint32_t n) {
    if (written + n > 0xFFFFFFFFu - outputOffset) return kZipWriteFailed;  // no ZIP64
    const int32_t result = put(data, n);
    if (result != kZipOk) return result;
    written += n;
    if (lengthOut != nullptr) *lengthOut = static_cast<uint32_t>(written);
    return kZipOk;
  }
  int32_t emitData(const void* data, uint32_t n) {
    const int32_t result = emit(data, n);
    if (result == kZipOk) entryWritten += n;
    return result;
  }
  int32_t seek(uint64_t position) {
    if (block != nullptr) {
      if (position > capacity) return kZipOutputFull;
      memoryPosition = static_cast<uint32_t>(position);
      return kZipOk;
    }
    if (file == nullptr) return kZipNoOutput;
    return KrFileSeek(file, static_cast<int32_t>(outputOffset + position), 0) == 0 ? kZipOk
                                                                                   : kZipCannotSeek;
  }

  int32_t writeLocalHeader(const Central& c) {
    uint8_t h[kLocalSize];
    Put32(h, 0x04034B50u);
    Put16(h + 4, kNeeded);
    PutSharedFields(h + 6, c.localFlags, c);
    Put16(h + 28, sizeof kLocalExtra);
    int32_t result = emit(h, sizeof h);
    if (result == kZipOk) result = emit(c.name, c.nameLength);
    if (result == kZipOk) result = emit(kLocalExtra, sizeof kLocalExtra);
    return result;
  }

  int32_t copyData() {
    for (;;) {
      const uint32_t n = source.take(copy, kCopySize);
      if (n != 0) {
        const int32_t result = emitData(copy, n);
        if (result != kZipOk) return result;
      }
      if (n < kCopySize) return kZipOk;
    }
  }

  int32_t deflateEntry(Central* c);
  int32_t add(const char* name, const ZipRawInfo* raw);
  void release();
};

// Compresses the current source (raw deflate, level 8) to the output.
// zlib's deflate writes the stream; it is fed in pieces so that a thread
// other than the engine's worker tests its time slice between them, every
// tenth of the compressor's first window of input (the whole entry when it
// is smaller): a job cancelled meanwhile unwinds from here and abandons the
// writer in the middle of the entry. How the input is cut does not change
// the compressed bytes.
int32_t ZipWriter::deflateEntry(Central*) {
  if (!deflaterReady) {
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      return kZipDataFailed;
    }
    deflaterReady = true;
  } else if (deflateReset(&stream) != Z_OK) {
    return kZipDataFailed;
  }
  bool last = false;
  uint32_t interval = 0, sinceTest = 0;
  do {
    const uint32_t n = source.take(copy, kCopySize);
    last = n < kCopySize;
    if (interval == 0) {
      const int64_t first = std::min<int64_t>(source.expected >= 0 ? source.expected : n, kFirstWindow);
      interval = first > 9 ? static_cast<uint32_t>(first / 10) : 1;
    }
    uint32_t at = 0;
    for (;;) {
      const uint32_t piece = std::min(n - at, interval - sinceTest);
      stream.next_in = copy + at;
      stream.avail_in = piece;
      at += piece;
      sinceTest += piece;
      const bool end = last && at == n;
      do {
        stream.next_out = out;
        stream.avail_out = kCopySize;
        const int z = deflate(&stream, end ? Z_FINISH : Z_NO_FLUSH);
        if (z == Z_STREAM_ERROR) return kZipDataFailed;
        const int32_t result = emitData(out, kCopySize - stream.avail_out);
        if (result != kZipOk) return result;
      } while (stream.avail_out == 0);
      if (end) break;
      if (sinceTest == interval) {
        sinceTest = 0;
        if (IsWorkerThread() == 1) KrContainerTimeCheck();
      }
      if (at == n) break;
    }
  } while (!last);
  return kZipOk;
}

int32_t ZipWriter::add(const char* name, const ZipRawInfo* raw) {
  Central c = {};
  const size_t nameLength = std::strlen(name);
  if (nameLength >= kZipNameCapacity) return kZipBadArgument;
  if (entries.size() >= kMaxEntries) return kZipBadArgument;
  std::memcpy(c.name, name, nameLength);
  for (size_t i = 0; i < nameLength; ++i) {
    if (c.name[i] == '\\') c.name[i] = '/';
  }
  c.nameLength = static_cast<uint16_t>(nameLength);
  c.method = ZipIsStoredSuffix(c.name) ? 0 : 8;
  c.flags = password != nullptr ? 9 : 8;
  c.localFlags = c.flags;
  const uint32_t header = password != nullptr ? kCryptHeaderSize : 0;
  if (c.method == 0 && source.expected >= 0) {
    c.compressed = static_cast<uint32_t>(source.expected) + header;
  }
  c.uncompressed = source.expected >= 0 ? static_cast<uint32_t>(source.expected) : 0;
  c.localOffset = static_cast<uint32_t>(outputOffset + written);
  c.dosDateTime = pendingTime;
  c.external = pendingAttributes;
  const uint32_t firstCompressed = c.compressed;
  const uint16_t firstMethod = c.method;

  int32_t result = writeLocalHeader(c);
  if (result != kZipOk) return result;
  entryWritten = 0;
  if (password != nullptr) {
    uint8_t h[kCryptHeaderSize];
    if (RAND_bytes(h, sizeof h) != 1) return kZipDataFailed;
    h[11] = static_cast<uint8_t>(c.dosDateTime >> 8);  // the check byte
    keys.init(password);
    for (uint8_t& b : h) b = keys.encrypt(b);
    result = emitData(h, sizeof h);
    if (result != kZipOk) return result;
    encrypting = true;
  }
  const bool copyRaw =
      c.method == 8 && raw != nullptr && raw->compressedSize != raw->uncompressedSize;
  if (c.method == 0 || copyRaw) {
    result = copyData();
  } else {
    result = deflateEntry(&c);
  }
  encrypting = false;
  keys.wipe();
  if (result != kZipOk) return result;
  if (source.expected >= 0 && source.read != static_cast<uint64_t>(source.expected)) {
    return kZipSizeMismatch;
  }
  if (copyRaw) {
    c.flags = static_cast<uint16_t>(raw->flags & 0xFFFF);
    if (password != nullptr) c.flags |= 1;
    c.crc = raw->crc;
    c.uncompressed = raw->uncompressedSize;
  } else {
    c.crc = source.crc;
    c.uncompressed = static_cast<uint32_t>(source.read);
  }
  c.compressed = static_cast<uint32_t>(entryWritten);

  if (canSeek && password == nullptr) {
    if (!(c.flags & 1)) c.flags &= static_cast<uint16_t>(~8u);
    c.localFlags = c.flags;
    const uint64_t end = written;
    result = seek(c.localOffset - outputOffset);
    if (result != kZipOk) return kZipCannotSeek;
    written = c.localOffset - outputOffset;
    result = writeLocalHeader(c);
    written = end;
    if (lengthOut != nullptr) *lengthOut = static_cast<uint32_t>(written);
    if (result != kZipOk) return result;
    if (seek(end) != kZipOk) return kZipCannotSeek;
  } else {
    if (c.method != firstMethod || (c.method == 0 && c.compressed != firstCompressed)) {
      return kZipMethodChanged;
    }
    uint8_t d[kDescriptorSize];
    Put32(d, 0x08074B50u);
    Put32(d + 4, c.crc);
    Put32(d + 8, c.compressed);
    Put32(d + 12, c.uncompressed);
    result = emit(d, sizeof d);
    if (result != kZipOk) return result;
    c.flags = c.localFlags;
  }
  return entries.push(c) ? kZipOk : kZipDataFailed;
}

void ZipWriter::release() {
  source.close();
  if (file != nullptr && ownsFile) KrFileClose(file);
  file = nullptr;
  if (deflaterReady) deflateEnd(&stream);
  deflaterReady = false;
  if (cryptBuffer != nullptr) {
    explicit_bzero(cryptBuffer, cryptSize);
    KrFree(cryptBuffer);
  }
  cryptBuffer = nullptr;
  SecretFree(password);
  password = nullptr;
  keys.wipe();
  entries.clear();
}

int32_t WriteDirectory(ZipWriter* w) {
  const uint64_t start = w->written;
  for (uint32_t i = 0; i < w->entries.size(); ++i) {
    const Central& c = w->entries[i];
    uint8_t h[kCentralSize] = {};
    Put32(h, 0x02014B50u);
    Put16(h + 4, kMadeBy);
    Put16(h + 6, kNeeded);
    PutSharedFields(h + 8, c.flags, c);
    Put16(h + 30, sizeof kCentralExtra);
    Put32(h + 38, c.external);
    Put32(h + 42, c.localOffset);
    int32_t result = w->emit(h, sizeof h);
    if (result == kZipOk) result = w->emit(c.name, c.nameLength);
    if (result == kZipOk) result = w->emit(kCentralExtra, sizeof kCentralExtra);
    if (result != kZipOk) return kZipWriteFailed;
  }
  uint8_t e[kEndSize] = {};
  Put32(e, 0x06054B50u);
  Put16(e + 8, w->entries.size());
  Put16(e + 10, w->entries.size());
  Put32(e + 12, static_cast<uint32_t>(w->written - start));
  Put32(e + 16, static_cast<uint32_t>(w->outputOffset + start));
  return w->emit(e, sizeof e) == kZipOk ? kZipOk : kZipWriteFailed;
}

ZipArchive* NewWriter(const char* password, ZipWriter** out) {
  *out = nullptr;
  void* room = KrCalloc(1, static_cast<int32_t>(sizeof(ZipWriter)));
  void* handleRoom = KrCalloc(1, static_cast<int32_t>(sizeof(ZipArchive)));
  if (room == nullptr || handleRoom == nullptr) {
    KrFree(room);
    KrFree(handleRoom);
    Store(kZipDataFailed);
    return nullptr;
  }
  ZipWriter* w = new (room) ZipWriter();
  if (password != nullptr && *password != '\0') {
    w->password = SecretCopy(password);
    if (w->password == nullptr) {
      w->~ZipWriter();
      KrFree(room);
      KrFree(handleRoom);
      Store(kZipDataFailed);
      return nullptr;
    }
  }
  ZipArchive* archive = new (handleRoom) ZipArchive();
  archive->kind = 2;
  archive->object = w;
  *out = w;
  Store(kZipOk);
  return archive;
}

void DeleteWriter(ZipArchive* archive) {
  ZipWriter* w = static_cast<ZipWriter*>(archive->object);
  if (w != nullptr) {
    w->release();
    w->~ZipWriter();
    KrFree(w);
  }
  archive->~ZipArchive();
  KrFree(archive);
}

ZipWriter* WriterOf(ZipArchive* archive) {
  if (archive == nullptr || archive->object == nullptr) {
    Store(kZipBadArgument);
    return nullptr;
  }
  if (archive->kind != 2) {
    Store(kZipWrongKind);
    return nullptr;
  }
  return static_cast<ZipWriter*>(archive->object);
}

// The checks every add makes before its source is opened; 0 to go on.
int32_t AddRefusal(ZipWriter* w, const char* name) {
  if (w->ended) return kZipAlreadyClosed;
  if (w->error != kZipOk) return kZipEarlierFailure;
  if (name == nullptr || *name == '\0') return kZipBadArgument;
  return kZipOk;
}

// Runs the add with the source set up and records a failure as sticky.
int32_t FinishAdd(ZipWriter* w, const char* name, const ZipRawInfo* raw) {
  const int32_t result = w->add(name, raw);
  w->encrypting = false;
  w->source.close();
  w->source = Source();
  if (result != kZipOk) w->error = result;
  return Store(result);
}

}  // namespace

ZipArchive* ZipCreate(const char* path, const char* password) {
  if (path == nullptr || *path == '\0') {
    Store(kZipBadArgument);
    return nullptr;
  }
  KrFile* file = KrFileOpen(path, "wb", 0, 1, 0);
  if (file == nullptr) {
    Store(kZipOpenFailed);
    return nullptr;
  }
  ZipWriter* w = nullptr;
  ZipArchive* archive = NewWriter(password, &w);
  if (archive == nullptr) {
    KrFileClose(file);
    return nullptr;
  }
  w->file = file;
  w->ownsFile = true;
  w->canSeek = KrFileTell(file) >= 0;
  return archive;
}

ZipArchive* ZipCreateOnFile(KrFile* file, const char* password) {
  if (file == nullptr) {
    Store(kZipBadArgument);
    return nullptr;
  }
  ZipWriter* w = nullptr;
  ZipArchive* archive = NewWriter(password, &w);
  if (archive == nullptr) return nullptr;
  const int32_t at = KrFileTell(file);
  w->file = file;
  w->canSeek = at >= 0;
  w->outputOffset = at > 0 ? static_cast<uint64_t>(at) : 0;
  return archive;
}

ZipArchive* ZipCreateInMemory(uint8_t* block, uint32_t capacity, uint32_t* length,
                              const char* password) {
  if (block == nullptr || capacity == 0) {
    Store(kZipBadArgument);
    return nullptr;
  }
  ZipWriter* w = nullptr;
  ZipArchive* archive = NewWriter(password, &w);
  if (archive == nullptr) return nullptr;
  w->block = block;
  w->capacity = capacity;
  w->lengthOut = length;
  if (length != nullptr) *length = 0;
  w->canSeek = true;
  return archive;
}

int32_t ZipAddFile(ZipArchive* archive, const char* name, const uint8_t* block, uint32_t length,
                   const ZipRawInfo* raw) {
  ZipWriter* w = WriterOf(archive);
  if (w == nullptr) return ZipLastWriterResult();
  int32_t result = AddRefusal(w, name);
  if (result == kZipOk && (block == nullptr || length == 0)) result = kZipBadArgument;
  if (result != kZipOk) {
    if (result != kZipAlreadyClosed && result != kZipEarlierFailure) w->error = result;
    return Store(result);
  }
  w->source = Source();
  w->source.block = block;
  w->source.length = length;
  w->source.expected = length;
  w->pendingTime = kDosEarliest;
  w->pendingAttributes = kMemoryAttributes;
  return FinishAdd(w, name, raw);
}

int32_t ZipAddFileEx(ZipArchive* archive, const char* name, const char* path,
                     const ZipRawInfo* raw) {
  ZipWriter* w = WriterOf(archive);
  if (w == nullptr) return ZipLastWriterResult();
  int32_t result = AddRefusal(w, name);
  if (result == kZipOk && (path == nullptr || *path == '\0')) result = kZipBadArgument;
  KrFile* file = nullptr;
  if (result == kZipOk) {
    file = KrFileOpen(path, "rb", 0, 1, 0);
    if (file == nullptr) result = kZipOpenFailed;
  }
  if (result != kZipOk) {
    if (result != kZipAlreadyClosed && result != kZipEarlierFailure) w->error = result;
    return Store(result);
  }
  w->source = Source();
  w->source.file = file;
  w->source.ownsFile = true;
  uint32_t attributes = 0;
  uint32_t size = 0;
  uint32_t modified = 0;
  if (KrGetFileInfoEx(path, &attributes, &size, &modified)) {
    w->source.expected = size;
    w->pendingTime = DosDateTime(modified);
    w->pendingAttributes = ExternalAttributes(attributes);
  } else {
    w->source.expected = -1;
    w->pendingTime = kDosEarliest;
    w->pendingAttributes = kMemoryAttributes;
  }
  return FinishAdd(w, name, raw);
}

int32_t ZipLastWriterResult() { return g_lastResult.load(std::memory_order_relaxed); }

int32_t ZipWriterClose(ZipArchive* archive) {
  ZipWriter* w = WriterOf(archive);
  if (w == nullptr) return ZipLastWriterResult();
  int32_t result = kZipOk;
  if (!w->ended) {
    w->ended = true;
    result = WriteDirectory(w);
  }
  // The first failure stands: an archive with a broken entry is not a success.
  if (w->error != kZipOk) result = w->error;
  DeleteWriter(archive);
  return Store(result);
}
