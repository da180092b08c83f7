// The traditional encryption of the ZIP application note: three running keys
// updated with every plain byte. Shared by the reader and the writer.
#pragma once

#include <zlib.h>

#include <cstdint>

struct ZipKeys {
  uint32_t k[3];
  void init(const char* password) {
    k[0] = 0x12345678u;
    k[1] = 0x23456789u;
    k[2] = 0x34567890u;
    if (password != nullptr) {
      for (const char* p = password; *p; ++p) update(static_cast<uint8_t>(*p));
    }
  }
  static uint32_t crcStep(uint32_t crc, uint8_t byte) {
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  }
  void update(uint8_t plain) {
    k[0] = crcStep(k[0], plain);
    k[1] = (k[1] + (k[0] & 0xFF)) * 134775813u + 1;
    k[2] = crcStep(k[2], static_cast<uint8_t>(k[1] >> 24));
  }
  uint8_t streamByte() const {
    const uint32_t t = (k[2] | 2) & 0xFFFF;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }
  uint8_t decrypt(uint8_t cipher) {
    const uint8_t plain = cipher ^ streamByte();
    update(plain);
    return plain;
  }
  uint8_t encrypt(uint8_t plain) {
    const uint8_t cipher = plain ^ streamByte();
    update(plain);
    return cipher;
  }
  void wipe() volatile {
    k[0] = 0;
    k[1] = 0;
    k[2] = 0;
  }
};
