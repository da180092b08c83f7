// gzip reading (RFC 1952) from a memory block or a region of an engine file:
// the read half of zlib's gz interface over the engine's own sources, with
// zlib's inflate doing the decoding. Concatenated members read as one stream;
// bytes after the last member that do not start another are ignored.
#pragma once

#include <cstdint>

#include "common/context/KrFile.h"

struct KrGzState;

// Error codes kept in a state (zlib's).
enum : int32_t {
  kKrGzOk = 0,
  kKrGzErrno = -1,
  kKrGzStreamError = -2,
  kKrGzDataError = -3,
  kKrGzMemError = -4,
  kKrGzBufError = -5,  // "unexpected end of file": reading stays possible
};

// A state over `length` bytes at `block` (borrowed). `mode` takes zlib's
// letters; only reading ("r", "rb") makes a state, "+" is refused.
KrGzState* KrGzOpen(const void* block, uint32_t length, const char* mode);
// A state over `file` from its current position (borrowed: KrGzClose leaves it open).
KrGzState* KrGzOpenFile(KrFile* file, const char* mode);
// Bytes delivered, or -1.
int32_t KrGzRead(KrGzState* state, void* buffer, int32_t length);
// Origins 0 and 1 only; the new uncompressed position, or -1. Forward moves
// are done at the next read, backward ones rewind and skip forward.
int64_t KrGzSeek(KrGzState* state, int64_t offset, int32_t origin);
// The uncompressed position, a pending skip included.
int64_t KrGzTell(KrGzState* state);
// The state's error code and message (null when none).
int32_t KrGzError(KrGzState* state, const char** message);
int32_t KrGzClose(KrGzState* state);

// Inflates a whole gzip block into a new engine-heap buffer (the caller
// frees it with KrFree); the uncompressed length, 0 on failure (`out` is
// then left as it was).
uint32_t GunzipMemory(const void* block, uint32_t length, uint8_t** out);
