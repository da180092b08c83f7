// Writing ZIP archives to an engine file or a fixed memory block: one disk,
// 32-bit sizes and offsets, stored and deflated entries, traditional
// encryption. Entries are appended one at a time; ZipClose (ZipArchive.h)
// writes the central directory and destroys the handle.
//
// Every add stores its result code, readable with ZipLastWriterResult. The
// first failure is sticky: later adds answer kZipEarlierFailure.
#pragma once

#include <cstdint>

#include "storage/ZipArchive.h"

struct KrFile;

enum : int32_t {
  kZipOutputFull = 0x30000,      // the memory output is too small
  kZipEarlierFailure = 0x40000,  // an earlier add failed
  kZipAlreadyClosed = 0x50000,   // the directory has been written
  kZipSizeMismatch = 0x60000,    // the source gave another size than announced
  kZipNoOutput = 0x1000000,
  kZipMethodChanged = 0x4000000,  // the local header cannot be mended afterwards
};

// A writer on the file at `path` (created or truncated, closed by ZipClose).
// `password` (null or empty: none) encrypts every entry; the writer keeps a
// copy that it wipes at the close. Null when the file cannot be created.
ZipArchive* ZipCreate(const char* path, const char* password);
// A writer on `file` (borrowed, left open) from its current position, which
// becomes the archive's first byte.
ZipArchive* ZipCreateOnFile(KrFile* file, const char* password);
// A writer into `block` (borrowed) of `capacity` bytes; the archive's length
// is stored in `length` (borrowed, may be null) at every write, so after the
// close it holds the finished archive's size.
ZipArchive* ZipCreateInMemory(uint8_t* block, uint32_t capacity, uint32_t* length,
                              const char* password);

// Adds `length` bytes of `block` as the entry `name`. With a raw record whose
// sizes differ the bytes are deflate data already: they are copied and the
// entry takes the record's flags, CRC and uncompressed size.
int32_t ZipAddFile(ZipArchive* archive, const char* name, const uint8_t* block, uint32_t length,
                   const ZipRawInfo* raw);
// Adds the file at `path` as the entry `name`.
int32_t ZipAddFileEx(ZipArchive* archive, const char* name, const char* path,
                     const ZipRawInfo* raw);
int32_t ZipLastWriterResult();
