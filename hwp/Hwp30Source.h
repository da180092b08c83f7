// The HWP 3.0 body as a byte source for the importer's readers: typed
// little-endian reads that answer the format's short-read values and
// remember that they fell short.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hwp/Hwp30Importer.h"

namespace hwp30 {

inline uint16_t Le16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }
inline int16_t Le16s(const uint8_t* b) { return static_cast<int16_t>(Le16(b)); }
inline uint32_t Le32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}
inline int32_t Le32s(const uint8_t* b) { return static_cast<int32_t>(Le32(b)); }

}  // namespace hwp30

// The body as a byte source: typed little-endian reads that answer the
// format's short-read values and remember that they fell short.
struct Hwp30Importer::Source {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool shortRead = false;

  size_t left() const { return size - pos; }
  const uint8_t* take(size_t n) {
    if (n > left()) {
      pos = size;
      shortRead = true;
      return nullptr;
    }
    const uint8_t* at = data + pos;
    pos += n;
    return at;
  }
  bool skip(size_t n) { return take(n) != nullptr || n == 0; }
  uint8_t readU8() {
    const uint8_t* b = take(1);
    return b != nullptr ? b[0] : 255;
  }
  uint16_t readU16() {
    const uint8_t* b = take(2);
    return b != nullptr ? hwp30::Le16(b) : 65535;
  }
  int16_t readS16() {
    const uint8_t* b = take(2);
    return b != nullptr ? hwp30::Le16s(b) : -1;
  }
  uint32_t readU32() {
    const uint8_t* b = take(4);
    return b != nullptr ? hwp30::Le32(b) : 0xFFFFFFFFu;
  }
};

