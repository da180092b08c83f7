// The 14-byte header in front of every block of the record stream.
#pragma once

#include <cstdint>

// On the device: kind (1), flag (1), id (4), stored length (4), raw length
// (4), the 32-bit values little-endian. A payload is compressed exactly when
// its stored length differs from its raw length.
struct KrBlockHeader {
  uint8_t kind;  // 1 the document block, 2 page or shared blocks
  uint8_t flag;
  uint32_t id;      // page number of a kind-2 block; 0 for shared blocks
  uint32_t stored;  // bytes of payload on the device
  uint32_t raw;     // bytes once decompressed
};

constexpr int32_t kKrBlockHeaderSize = 14;
