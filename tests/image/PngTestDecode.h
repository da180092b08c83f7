// PNG bytes decoded back to pixels for the tests that check what the engine
// wrote.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of PNG bytes as 8-bit RGB rows, and (when asked) whether the
// file is a palette one; empty when they do not decode.
inline std::vector<uint8_t> DecodePngRgb(const void* data, size_t size, bool* palette = nullptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return {};
  if (palette != nullptr) *palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}
