// GlyphCacheKey: the 18-byte key of a cached glyph bitmap, compared byte for
// byte. The text colour is not part of it: text in any colour shares bitmaps.
//
//   0-3  character, 32-bit little-endian     10  bold
//   4-5  pixel height, little-endian         11  render flag
//   6    pixel width, low byte               12  width difference (fitting), low byte
//   7    pixel width bits 8-14, bit 7 italic 13  scale percent, low byte
//   8-9  rotation, little-endian             14  face index, low byte
//                                            15  name face index, low byte
//                                            16  substitute index, low byte
//                                            17  scale percent, high byte (scales
//                                                past 255 % are glyphs of their own)
#pragma once

#include <cstdint>
#include <cstring>

struct GlyphCacheKey {
  static constexpr int kSize = 18;
  uint8_t bytes[kSize] = {};

  bool operator==(const GlyphCacheKey& o) const { return std::memcmp(bytes, o.bytes, kSize) == 0; }
  // h = h x 17 + byte over the key's bytes, wrapping at 32 bits.
  uint32_t hash() const {
    uint32_t h = 0;
    for (uint8_t b : bytes) h = h * 17u + b;
    return h;
  }
};
static_assert(sizeof(GlyphCacheKey) == GlyphCacheKey::kSize, "the key is compared byte for byte");
