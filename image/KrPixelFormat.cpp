/*
 * Turns RGB565 pixels into 8-bit channels and back, one pixel or one row at a time, and blends or
 * masks them on the way. The public row functions mostly just pick a channel order and pass the
 * work to a private row helper. Opaque 24-bit rows go through a lookup table, while the other rows
 * expand each pixel directly. The table is the only state, and buffers are trusted to hold count
 * pixels, since no length but the count is known here.
 */
#include "image/KrPixelFormat.h"

#include <cstring>

// The low bits of each channel are dropped: 255, 128, 7 packs to 0xFC00, and the blue 7 is gone
// when the pixel is expanded again.
void Rgb888ToRgb565(uint16_t* dst, const uint8_t* src) { *dst = PackRgb565(src[0], src[1], src[2]); }

void Bgr888ToRgb565(uint16_t* dst, const uint8_t* src) { *dst = PackRgb565(src[2], src[1], src[0]); }

// The pixel is read anew for each channel, so dst must not overlap src.
void Rgb565ToBgr888(uint8_t* dst, const uint16_t* src) {
  dst[0] = Rgb565Blue(*src);
  dst[1] = Rgb565Green(*src);
  dst[2] = Rgb565Red(*src);
}

void Rgb565ToRgb888(uint8_t* dst, const uint16_t* src) {
  dst[0] = Rgb565Red(*src);
  dst[1] = Rgb565Green(*src);
  dst[2] = Rgb565Blue(*src);
}

void Rgb565ToBgra8888(uint8_t* dst, const uint16_t* src, uint8_t a) {
  Rgb565ToBgr888(dst, src);
  dst[3] = a;
}

namespace {

// Every 565 value expanded, red in the low byte: a row of a raster flush is
// thousands of pixels, and a load a pixel beats the expansion's tests.
const uint32_t* ExpansionTable() {
  // The initialiser runs once, on the first call, and C++ makes other threads wait for it. The
  // table takes 256 KB and stays for the life of the program.
  static const uint32_t* const table = [] {
    static uint32_t values[65536];
    // The counter is 32 bits wide because a 16-bit one would wrap to 0 after 65535 and the loop
    // would not end.
    for (uint32_t p = 0; p < 65536; ++p) {
      const uint16_t v = static_cast<uint16_t>(p);
      values[p] = Rgb565Red(v) | uint32_t{Rgb565Green(v)} << 8 | uint32_t{Rgb565Blue(v)} << 16;
    }
    return values;
  }();
  return table;
}

// Exchanges the first and third bytes: 0x112233 becomes 0x332211. The top byte comes out as 0,
// which the packing in ExpandRow relies on.
inline uint32_t Swapped(uint32_t rgb) {
  return (rgb & 0xFF00) | (rgb >> 16 & 0xFF) | (rgb & 0xFF) << 16;
}

// Four pixels go out as twelve bytes in three stores.
template <bool kBgr>
void ExpandRow(uint8_t* dst, const uint16_t* src, int32_t count) {
  const uint32_t* table = ExpansionTable();
  auto at = [&](int32_t i) -> uint32_t {
    const uint32_t c = table[src[i]];
    return kBgr ? Swapped(c) : c;
  };
  int32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // A block starts only when four pixels are left, and its two stores cover exactly twelve bytes,
  // so nothing past the row is written. The bytes land in channel order only on a little-endian
  // machine, hence the guard.
  for (; i + 4 <= count; i += 4, dst += 12) {
    const uint64_t c0 = at(i), c1 = at(i + 1), c2 = at(i + 2);
    const uint32_t c3 = at(i + 3);
    // The third pixel straddles both stores: its first two bytes fill the top of low, the shift
    // pushes its last byte out, and high picks that byte up through c2 >> 16.
    const uint64_t low = c0 | c1 << 24 | c2 << 48;
    const uint32_t high = static_cast<uint32_t>(c2 >> 16) | c3 << 8;
    // memcpy allows any alignment of dst, which moves in steps of twelve bytes.
    std::memcpy(dst, &low, sizeof low);
    std::memcpy(dst + 8, &high, sizeof high);
  }
#endif
  // Takes the rest: of 10 pixels, the last 2. Where the block loop is compiled out, it does the
  // whole row.
  for (; i < count; ++i, dst += 3) {
    const uint32_t c = at(i);
    dst[0] = static_cast<uint8_t>(c);
    dst[1] = static_cast<uint8_t>(c >> 8);
    dst[2] = static_cast<uint8_t>(c >> 16);
  }
}

}  // namespace

void Rgb565RowToBgr888(uint8_t* dst, const uint16_t* src, int32_t count) {
  ExpandRow<true>(dst, src, count);
}

void Rgb565RowToRgb888(uint8_t* dst, const uint16_t* src, int32_t count) {
  ExpandRow<false>(dst, src, count);
}

void Rgb565RowToBgra8888(uint8_t* dst, const uint16_t* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Rgb565ToBgra8888(dst + 4 * i, src + i, 255);
}

void Rgb565RowToRgba8888(uint8_t* dst, const uint16_t* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    Rgb565ToRgb888(dst + 4 * i, src + i);
    dst[4 * i + 3] = 255;
  }
}

namespace {

void BlendRow(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count, bool bgr) {
  for (int32_t i = 0; i < count; ++i, dst += 3) {
    uint8_t s[3];
    if (bgr) {
      Rgb565ToBgr888(s, src + i);
    } else {
      Rgb565ToRgb888(s, src + i);
    }
    const uint32_t a = mask[i];
    // Full opacity is copied because the shift divides by 256, not 255: 255 * 255 >> 8 would give
    // 254.
    if (a == 255) {
      std::memcpy(dst, s, 3);
      continue;
    }
    // With source 200, destination 100 and mask 128 this is (25600 + 12700) >> 8 = 149.
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((s[c] * a + dst[c] * (255 - a)) >> 8);
  }
}

// Unlike BlendRow, this ignores what dst held. The mask becomes the alpha byte and the colours are
// not multiplied by it; a mask of 0 clears the colours too.
void MaskRow(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count, bool bgr) {
  for (int32_t i = 0; i < count; ++i, dst += 4) {
    if (mask[i] == 0) {
      std::memset(dst, 0, 4);
      continue;
    }
    if (bgr) {
      Rgb565ToBgr888(dst, src + i);
    } else {
      Rgb565ToRgb888(dst, src + i);
    }
    dst[3] = mask[i];
  }
}

}  // namespace

void Rgb565RowBlendBgr888(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count) {
  BlendRow(dst, src, mask, count, true);
}

void Rgb565RowBlendRgb888(uint8_t* dst, const uint16_t* src, const uint8_t* mask, int32_t count) {
  BlendRow(dst, src, mask, count, false);
}

void Rgb565RowMaskToBgra8888(uint8_t* dst, const uint16_t* src, const uint8_t* mask,
                             int32_t count) {
  MaskRow(dst, src, mask, count, true);
}

void Rgb565RowMaskToRgba8888(uint8_t* dst, const uint16_t* src, const uint8_t* mask,
                             int32_t count) {
  MaskRow(dst, src, mask, count, false);
}

namespace {

// Each sum is a channel times 255 at most, so 65025 (0xFE01) fits in 16 bits and its top bits are
// the field. Red is already in place, while green and blue shift down to theirs.
uint16_t PackSums(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r & 0xF800) | ((g >> 5) & 0x7E0) | ((b >> 11) & 0x1F));
}

}  // namespace

// The opacity must lie in 0 to 255, as the unsigned 255 - a would wrap beyond that.
void Rgb565Blend(uint16_t* pixel, uint16_t color, uint32_t a) {
  const uint16_t p = *pixel;
  const uint32_t inv = 255 - a;
  *pixel = PackSums(Rgb565Red(color) * a + Rgb565Red(p) * inv,
                    Rgb565Green(color) * a + Rgb565Green(p) * inv,
                    Rgb565Blue(color) * a + Rgb565Blue(p) * inv);
}

// Lets a caller multiply the colour once for a whole run of pixels. The products must use the same
// a as inverse, or a sum can pass 16 bits and lose its top bit in PackSums.
void Rgb565BlendPremul(uint16_t* pixel, uint32_t redTimesA, uint32_t greenTimesA,
                       uint32_t blueTimesA, uint32_t inverse) {
  const uint16_t p = *pixel;
  *pixel = PackSums(redTimesA + Rgb565Red(p) * inverse, greenTimesA + Rgb565Green(p) * inverse,
                    blueTimesA + Rgb565Blue(p) * inverse);
}

void CopyPixels16(void* destination, const void* source, int32_t byteCount) {
  // A negative count would turn into a huge size_t in the cast.
  if (byteCount <= 0) return;
  std::memcpy(destination, source, static_cast<size_t>(byteCount));
}
