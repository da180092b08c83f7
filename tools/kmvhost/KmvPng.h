// Writes an RGB565 screen image as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>

// `pixels` holds `height` rows of `width` little-endian RGB565 values (red
// in bits 11-15), `stride` bytes apart. False with `error` set when the file
// cannot be written.
bool KmvWritePng(const std::string& path, const uint8_t* pixels, int width, int height,
                 int stride, std::string& error);
