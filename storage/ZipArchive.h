// Reading ZIP archives held in a file or a memory block: one disk, 32-bit
// sizes and offsets, stored and deflated entries, traditional encryption.
// Entries are listed and extracted decoded or raw (their stored bytes) into
// memory or into a file.
//
// Every public operation answers a plain value and also stores its result
// code, readable with ZipLastReaderResult. Nothing throws.
#pragma once

#include <cstdint>

// Result codes of the public layer.
enum : int32_t {
  kZipOk = 0,
  kZipOpenFailed = 0x200,       // source or target not opened, or not a usable archive
  kZipWriteFailed = 0x400,      // short write to the target file (or its byte budget spent)
  kZipMoreData = 0x600,         // extraction into memory stopped before the entry ended
  kZipHeaderMismatch = 0x700,   // local header does not match the central one
  kZipBadExtraField = 0x800,    // local extra field unreadable
  kZipBadPassword = 0x1000,     // check byte mismatch
  kZipBadArgument = 0x10000,    // null handle, index out of range, unknown kind
  kZipWrongKind = 0x80000,      // a writer handle given to a reader operation
  kZipBadState = 0x1000000,
  kZipCannotSeek = 0x2000000,
  kZipDataFailed = 0x5000000,   // decompression or reading of the entry data failed
  kZipWalkFailed = -103,        // the central directory could not be walked to the entry
};

constexpr int32_t kZipNameCapacity = 260;

struct ZipEntryInfo {
  int32_t index;  // entry -1 asked: the number of entries
  char name[kZipNameCapacity];
  uint32_t attributes;  // 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory, 0x20 archive
  uint32_t accessTime;  // DOS date-time (date high), or Unix seconds from a "UT" block
  uint32_t modificationTime;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
};

// What carries an entry raw from a reader to a writer.
struct ZipRawInfo {
  uint32_t flags;
  uint32_t crc;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
};
static_assert(sizeof(ZipRawInfo) == 16, "four words");

struct ZipReader;
struct ZipArchive {
  int32_t kind;  // 1 reader, 2 writer
  void* object;  // the ZipReader (owned)
};

// Safety limits of decoded extraction (process-wide settings).
struct ZipLimits {
  // A decoded extraction is refused when the declared size exceeds both
  // `ratio` times the compressed size and `maxDeclared` bytes.
  uint32_t ratio = 1000;
  uint32_t maxDeclared = 64u << 20;
  // Bytes one archive handle may write to files in all.
  uint64_t maxWrittenPerArchive = 1ull << 30;
};
ZipLimits ZipGetLimits();
void ZipSetLimits(const ZipLimits& limits);

// A non-zero length makes `source` a memory block of that many bytes
// (borrowed; it must outlive the handle), zero a path opened for reading.
ZipArchive* ZipOpen(const void* source, uint32_t length, const char* password);
// ZipOpen of a path, with an empty base directory.
ZipArchive* ZipOpenPath(const char* path, const char* password, int32_t unused1, int32_t unused2);
int32_t ZipClose(ZipArchive* archive);
int32_t ZipGetEntryCount(ZipArchive* archive);
// 1 and the record of entry n, or 0 when n is not below the count.
int32_t ZipGetEntryInfo(ZipArchive* archive, ZipEntryInfo* info, int32_t n);
uint32_t ZipGetEntrySize(ZipArchive* archive, int32_t n);
// 1 on success. Decoded (raw 0): size 0 means the whole entry. Raw with a
// record whose compressed size is 0: fills the record only. Raw with a filled
// record: the stored bytes; consecutive raw calls for one index continue.
int32_t ZipExtractEntry(const char* password, ZipArchive* archive, int32_t n, uint8_t* buffer,
                        uint32_t size, int32_t raw, ZipRawInfo* rawInfo);
// Writes entry n to `path` (a buffer of at least 260 bytes; with `append` the
// entry's file name is added after a "/", and the final path is copied back).
int32_t ZipExtractEntryToFile(const char* password, ZipArchive* archive, int32_t n, char* path,
                              int32_t append, int32_t raw, ZipRawInfo* rawInfo);
int32_t ZipLastReaderResult();

// Bytes the handle's latest extraction delivered (into memory or a file).
uint32_t ZipExtractedLength(ZipArchive* archive);
// The CRC check of entry n: 1 matched, 0 not yet checked (the entry was not
// read to its end decoded), -1 mismatch. A mismatch does not change the
// extraction's result; callers that care ask here.
int32_t ZipEntryCrcStatus(ZipArchive* archive, int32_t n);
// The index of the first entry whose name (after the name rule) is
// `name`/`length`, or -1.
int32_t ZipFindEntry(ZipArchive* archive, const char* name, int32_t length);
