// Pixel tests against reviewed reference pictures: a 16-bit image compared
// with a PNG under tests/<folder>/refs within a tolerance, or written there
// when KR_WRITE_REFS is set (then look at it before committing it).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/KrDib.h"

// RGB bytes of a 16-bit image (channels widened by bit copies).
inline std::vector<uint8_t> KrRgbOf(const KrDib& image) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  const auto* p = reinterpret_cast<const uint16_t*>(image.bits());
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    const uint32_t v = p[i], r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    rgb[3 * i] = uint8_t((r << 3) | (r >> 2));
    rgb[3 * i + 1] = uint8_t((g << 2) | (g >> 4));
    rgb[3 * i + 2] = uint8_t((b << 3) | (b >> 2));
  }
  return rgb;
}

// The RGB bytes of a PNG file; empty (and 0 x 0) when it cannot be read.
inline std::vector<uint8_t> KrReadPngRgb(const std::string& path, int32_t* width, int32_t* height) {
  *width = *height = 0;
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&io, path.c_str())) return {};
  io.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(io));
  if (!png_image_finish_read(&io, nullptr, rgb.data(), 0, nullptr)) return {};
  *width = int32_t(io.width);
  *height = int32_t(io.height);
  return rgb;
}

// Pixels whose channels differ from the reference by more than `channel`
// may be at most `share` of all (edges move by a shade between builds).
inline void KrExpectMatchesRef(const KrDib& image, const std::string& path, int channel = 24,
                               double share = 0.005) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  ASSERT_GT(w, 0);
  const std::vector<uint8_t> rgb = KrRgbOf(image);
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  if (std::getenv("KR_WRITE_REFS") != nullptr) {
    io.width = png_uint_32(w);
    io.height = png_uint_32(h);
    io.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&io, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
    return;
  }
  ASSERT_TRUE(png_image_begin_read_from_file(&io, path.c_str())) << path;
  io.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> ref(PNG_IMAGE_SIZE(io));
  ASSERT_TRUE(png_image_finish_read(&io, nullptr, ref.data(), 0, nullptr)) << path;
  ASSERT_EQ(int32_t(io.width), w) << path;
  ASSERT_EQ(int32_t(io.height), h) << path;
  int64_t off = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      if (std::abs(int(rgb[i + k]) - int(ref[i + k])) > channel) {
        ++off;
        break;
      }
    }
  }
  EXPECT_LE(off, int64_t(double(w) * h * share)) << path;
}
