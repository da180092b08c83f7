/*
 * Turns one stored stream into a single heap block that the caller frees. Hwp50LoadStream reads
 * all the raw bytes first and either hands that block over as it is or passes it to
 * Hwp50InflateRaw and frees it afterwards. Both clear the outputs before anything can fail, so a
 * caller can test the pointer.
 */
#include "hwp/Hwp50Inflate.h"

#include <zlib.h>

#include "common/context/KrHeap.h"
#include "hwp/Hwp50FileHeader.h"
#include "storage/KrStream.h"

int32_t Hwp50InflateRaw(const uint8_t* bytes, uint32_t size, uint8_t** out, uint32_t* outSize,
                        bool keepPartial) {
  *out = nullptr;
  *outSize = 0;
  if (bytes == nullptr || size == 0) return kHwpCorrupt;
  uint64_t cap = static_cast<uint64_t>(size) * kHwpInflateRatioCap;
  if (cap > kHwpInflateByteCap) cap = kHwpInflateByteCap;

  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return kHwpNoMemory;
  // The first guess is four times the input, at least 65536 bytes, then cut to the cap: 100 input
  // bytes allow 6400, so the block starts at 6400.
  uint32_t capacity = size < 16384 ? 65536 : size * 4;
  if (capacity > cap) capacity = static_cast<uint32_t>(cap);
  uint8_t* block = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(capacity)));
  if (block == nullptr) {
    inflateEnd(&z);
    return kHwpNoMemory;
  }
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = size;
  uint32_t used = 0;
  int32_t status = kHwpOk;
  for (;;) {
    if (used == capacity) {
      if (capacity >= cap) {  // full at the cap with data left: over the limit
        status = kHwpCorrupt;
        break;
      }
      uint64_t grown = static_cast<uint64_t>(capacity) * 2;
      if (grown > cap) grown = cap;
      uint8_t* larger = static_cast<uint8_t*>(KrRealloc(block, static_cast<int32_t>(grown)));
      if (larger == nullptr) {
        // block still points at the old allocation here, which the shared exit below frees.
        status = kHwpNoMemory;
        break;
      }
      block = larger;
      capacity = static_cast<uint32_t>(grown);
    }
    z.next_out = block + used;
    z.avail_out = capacity - used;
    const int rc = inflate(&z, Z_NO_FLUSH);
    used = capacity - z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && z.avail_out == 0) continue;      // needs room
    // Cut input lands here: once the input is used up, the next call gives Z_BUF_ERROR with output
    // room left.
    status = rc == Z_MEM_ERROR ? kHwpNoMemory : kHwpCorrupt;  // broken or truncated
    break;
  }
  inflateEnd(&z);
  if (status == kHwpCorrupt && keepPartial && used > 0) {
    *out = block;
    *outSize = used;
    return status;
  }
  // A stream that ends properly but yields no bytes also counts as corrupt.
  if (status != kHwpOk || used == 0) {
    KrFree(block);
    return status != kHwpOk ? status : kHwpCorrupt;
  }
  *out = block;
  *outSize = used;
  return kHwpOk;
}

int32_t Hwp50LoadStream(KrStream* stream, bool compressed, uint8_t** out, uint32_t* outSize,
                        bool keepPartial) {
  *out = nullptr;
  *outSize = 0;
  if (stream == nullptr) return kHwpCorrupt;
  const uint32_t size = stream->size();
  // The upper bound keeps the size positive when it is cast to int32_t for KrMalloc.
  if (size == 0 || size > 0x7FFFFFF0u) return kHwpCorrupt;
  uint8_t* raw = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)));
  if (raw == nullptr) return kHwpNoMemory;
  if (stream->seek(0) != 1 || stream->read(raw, size) != size) {
    stream->takeError();
    KrFree(raw);
    return kHwpCorrupt;
  }
  if (!compressed) {
    *out = raw;
    *outSize = size;
    return kHwpOk;
  }
  const int32_t status = Hwp50InflateRaw(raw, size, out, outSize, keepPartial);
  KrFree(raw);
  return status;
}
