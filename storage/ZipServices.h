// The archive services the foundation's worker uses to add entries to a ZIP
// archive being written and to copy entries out of another archive. Archives
// and entry descriptions are opaque to the callers.
#pragma once

#include <cstdint>

// Sizes of an extracted entry.
struct ZipEntrySizes {
  uint32_t stored;  // bytes as kept in the archive (compressed)
  uint32_t raw;     // bytes once decompressed
};

// The record of an entry read raw (same layout as ZipRawInfo).
struct ZipEntrySizesRaw {
  uint32_t flags;
  uint32_t crc;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
};

// Option bit: the bytes are handed over (or wanted) as stored, not decompressed.
constexpr int32_t kZipOptionRaw = 1;

// `archive` of the extraction services is a ZipArchive (storage/ZipArchive.h)
// and `entryName` names the entry as the reader lists it (nameLength bytes; 0:
// up to the NUL).

// The entry description the worker hands to the writer: the entry's name
// and, for the raw option, the record of the entry as read from its source.
struct ZipEntryDescription {
  const char* name;  // borrowed, NUL-terminated
  ZipEntrySizesRaw raw;
};

// Adds `size` bytes as an entry of the writer `archive`; 0 on success.
int32_t ZipAddFile(void* archive, void* entry, const uint8_t* buffer, int32_t size,
                   int32_t options);
// Adds the file at `path` as an entry; 0 on success.
int32_t ZipAddFileEx(void* archive, void* entry, const char* path, int32_t options);
// Extracts an entry into a buffer (raw or decompressed); nonzero on success,
// 0 also when it does not fit `size`.
int32_t ZipExtractEntry(void* archive, const char* entryName, int32_t nameLength, uint8_t* buffer,
                        int32_t size, int32_t raw, ZipEntrySizes* sizes);
// Extracts a named entry into the file at `path`; nonzero on success.
int32_t ZipExtractEntryByName(void* archive, const char* entryName, int32_t nameLength,
                              const char* path, int32_t options, int32_t raw, ZipEntrySizes* sizes);
// 1 for names whose entries are stored without compression.
int32_t ZipIsStoredSuffix(const char* path);
