// The 8-byte header in front of every record of the drawing, presentation
// and embedded-object formats:
//
//   offset  width   field
//   0       uint16  version (low 4 bits) and instance (high 12 bits)
//   2       uint16  record type
//   4       uint32  body length in bytes
#pragma once

#include <cstdint>

struct KrRecordHeader {
  uint16_t versionInstance = 0;
  uint16_t type = 0;
  uint32_t length = 0;
  uint32_t position = 0;  // stream position of the header, when read from a stream

  uint16_t version() const { return versionInstance & 0x0F; }
  uint16_t instance() const { return versionInstance >> 4; }

  // Fills `header` from 8 little-endian bytes; answers 8, the bytes consumed.
  static int32_t fromBytes(KrRecordHeader* header, const uint8_t* bytes) {
    header->versionInstance = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    header->type = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    header->length = static_cast<uint32_t>(bytes[4]) | (static_cast<uint32_t>(bytes[5]) << 8) |
                     (static_cast<uint32_t>(bytes[6]) << 16) |
                     (static_cast<uint32_t>(bytes[7]) << 24);
    return 8;
  }
};
