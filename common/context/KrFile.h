// The engine's file handle. Every file the engine touches goes through these
// wrappers over the platform services; a handle can also serve the current
// document from its in-memory copy.
// Note: `KrFile` here is the 16-byte handle; the file object with a name is
// `KrFileObject` (common/streams/KrFileObject.h).
#pragma once

#include <cstdint>

// Flags word, low 4 bits: the source.
enum : uint32_t {
  kKrFileSourceMask = 0x0F,
  kKrFileSourcePlatform = 0,  // a platform stream
  kKrFileSourceMemory = 1,    // the memory copy of the current document
  kKrFileHasName = 16,        // `extra` is a heap copy of the file name
  kKrFileHasCursor = 32,      // `extra` is a private KrFileCursor
};

// Handle record (16 bytes on the 32-bit target; it never reaches a file, so
// its size follows the pointer width here). Allocated with KrMalloc.
struct KrFile {
  uint32_t flags;
  void* stream;    // the platform stream, null in memory mode
  uint8_t zeroId;  // the platform answered success with a zero stream
  uint8_t drm;     // opened through the _DRM services; they serve every later call
  void* extra;     // owned: name copy (kKrFileHasName) or cursor (kKrFileHasCursor)
};

// A private read cursor over the memory copy, given by KrFileDup so two
// readers of the current document do not share one position.
struct KrFileCursor {
  int32_t size;
  int32_t position;
  const uint8_t* buffer;  // borrowed from the context's memory copy
};

// Opens `name` (null or empty: null). The current document may be served from
// memory (see KrFile.cpp). Answers an owned handle, or null.
KrFile* KrFileOpen(const char* name, const char* mode, int32_t flags, int32_t drmAllowed,
                   int32_t memoryOnly);
// KrFileOpen; with keepName 1 a platform handle keeps a copy of its name so
// KrFileDup can reopen it.
KrFile* KrFileOpenNamed(const char* name, const char* mode, int32_t flags, int32_t keepName);
// Fills `file` with a platform stream for `name`: 1, or 0 when it failed.
int32_t KrFileOpenRaw(KrFile* file, const char* name, const char* mode, int32_t drmAllowed);
// A second, independent handle on the same data, or null.
KrFile* KrFileDup(KrFile* file);

// Byte counts; 0 on failure or for a null handle. A memory-mode write answers
// the position after the write, or -1 when it does not fit the copy.
int32_t KrFileRead(KrFile* file, void* buffer, int32_t count);
int32_t KrFileWrite(KrFile* file, const void* buffer, int32_t count);
// Origin 0 start, 1 current, 2 end. 0, or -1 (the position is kept).
int32_t KrFileSeek(KrFile* file, int32_t offset, int32_t origin);
// The position, or -1.
int32_t KrFileTell(KrFile* file);
// Closes and frees the handle; answers the platform's close result (0 when fine).
int32_t KrFileClose(KrFile* file);
