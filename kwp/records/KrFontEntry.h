// KrFontEntry: one entry of the viewer document's font table, held in place
// in a 100-byte slot; text runs name it by index.
#pragma once

#include <cstdint>
#include <cstring>

struct KrFontEntry {
  uint16_t faceName[32];  // UTF-16, zero-terminated when shorter
  int16_t size;           // twentieths of a point
  uint8_t styleBits;
  uint8_t charset;
  uint8_t weight;
  uint8_t underlineStrike;
  uint8_t reserved0[2];
  int32_t value;
  uint8_t value8;
  uint8_t reserved1[3];
  uint32_t colour;  // all ones: default
  uint8_t bytes[2];
  int16_t scale;        // per cent, 100 by default
  uint32_t backColour;  // all ones: none
  uint8_t lastByte;
  uint8_t reserved2[7];

  // Size 200, scale 100, both colours automatic, no name, all else 0.
  static KrFontEntry plainText() {
    KrFontEntry e;
    std::memset(&e, 0, sizeof(e));
    e.size = 200;
    e.scale = 100;
    e.colour = 0xFFFFFFFFu;
    e.backColour = 0xFFFFFFFFu;
    return e;
  }
  bool sameAs(const KrFontEntry& other) const {
    return std::memcmp(this, &other, sizeof(*this)) == 0;
  }
};
static_assert(sizeof(KrFontEntry) == 100, "font entries are 100-byte slots");
