#include "tools/kmvhost/KmvPng.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Expands 5 and 6 bits to 8 so that white stays 255 and black 0.
inline uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

}  // namespace

bool KmvWritePng(const std::string& path, const uint8_t* pixels, int width, int height,
                 int stride, std::string& error) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < 2 * width) {
    error = "no image to write";
    return false;
  }
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height),
                                         std::vector<uint8_t>(static_cast<size_t>(width) * 3));
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* dst = rows[static_cast<size_t>(y)].data();
    for (int x = 0; x < width; ++x) {
      const unsigned v = static_cast<unsigned>(src[2 * x]) | (static_cast<unsigned>(src[2 * x + 1]) << 8);
      dst[3 * x] = expand5((v >> 11) & 0x1F);
      dst[3 * x + 1] = expand6((v >> 5) & 0x3F);
      dst[3 * x + 2] = expand5(v & 0x1F);
    }
  }
  PngWriter w;
  w.file = std::fopen(path.c_str(), "wb");
  if (w.file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (w.png) w.info = png_create_info_struct(w.png);
  if (w.png == nullptr || w.info == nullptr) {
    error = "out of memory";
    return false;
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // libpng reports its failures by a long jump back here; nothing with a
  // destructor is created between the set-up and the end of the write.
  if (setjmp(png_jmpbuf(w.png))) {
    error = path + ": the PNG could not be written";
    return false;
  }
  png_init_io(w.png, w.file);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  png_write_image(w.png, pointers.data());
  png_write_end(w.png, nullptr);
  if (std::fflush(w.file) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
