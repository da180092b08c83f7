// GzInputStream: the decompressed bytes of gzip data (.wmz and .emz pictures,
// gzip-wrapped data inside HWP documents) held in a memory block or a region
// of an engine file. The picture loaders use it as a second try when a
// picture does not decode directly. Concatenated members read as one stream.
#pragma once

#include <cstdint>

#include "image/ImageStream.h"

struct KrFile;
struct KrGzState;

class GzInputStream : public ImageStream {
 public:
  GzInputStream() = default;
  // Closes the gzip state; the caller's file stays open.
  ~GzInputStream() override;

  // Positions `file` (borrowed) at `base` and reads gzip data from there; 1,
  // or 0 with the engine error word set to -1.
  int OpenFile(KrFile* file, int32_t base, int32_t length);
  // Reads the first `length` bytes of `block` (borrowed); `base` is only
  // recorded. 1, or 0 with the engine error word set to -1.
  int OpenMemory(const void* block, int32_t base, int32_t length);

  // Compressed data cannot be compared in place: never a match.
  bool matchBytes(const void*, int32_t) override { return false; }
  // Origins 0 and 1 (uncompressed positions); the new position, or -1
  // (origin 2 is refused: the uncompressed end is not known).
  int32_t seek(int32_t offset, int32_t origin) override;
  int32_t read(void* buffer, int32_t n) override;
  // Two or four bytes in little-endian order whatever the stream's byte
  // order (the two sign-extended), or -1 when fewer are left.
  int32_t readInt16() override;
  int32_t readInt32() override;
  // The uncompressed position, a pending skip included; -1 when not open.
  int32_t tell() override;
  int32_t kind() const override { return kGzip; }
  // The gzip data has no base to seek from: nothing moves.
  int32_t seekFromBase(int32_t) override { return 0; }

 private:
  int open(KrGzState* state, int32_t base, int32_t length);

  KrGzState* m_pState = nullptr;
};
