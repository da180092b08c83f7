// File helpers of the engine info file and the bookclip store: whole-file
// reads with a size cap, whole-file replacement through a file beside the
// target, and big-endian fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewer_store {

// Reads at most `cap` bytes of `path` into `out`: false when the file
// cannot be opened (or memory runs out; `outOfMemory` tells which).
bool ReadFile(const char* path, size_t cap, std::vector<uint8_t>* out, bool* outOfMemory);
// Writes `bytes` to "<path>.qbk" and renames it over `path`: true when the
// whole content is in place; on failure the old file is as it was and no
// temporary file is left.
bool ReplaceFile(const char* path, const uint8_t* bytes, size_t size);

inline uint32_t Get32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// Zero-terminated texts of at most `n` bytes compared byte for byte.
bool SameText(const char* a, const char* b, size_t n);
// Copies `text` into a zero-filled field of `size` bytes, cut to size - 1.
void PutText(uint8_t* field, size_t size, const char* text);

}  // namespace viewer_store
