// Helpers of the picture tests: reference decodes through libpng's simplified
// API and libjpeg, and a packed DIB read back as RGBA.
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/KrDib.h"

struct Rgba {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> px;  // r, g, b, a
  const uint8_t* at(int32_t x, int32_t y) const { return &px[4 * (size_t(y) * width + x)]; }
};

inline std::string ImageCorpus(const std::string& name) {
  return KrCorpusDir() + "/images/" + name;
}

struct PngMemory {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

inline void PngMemoryRead(png_structp png, png_bytep out, size_t n) {
  auto* m = static_cast<PngMemory*>(png_get_io_ptr(png));
  if (m->size - m->pos < n) png_error(png, "short");
  std::memcpy(out, m->data + m->pos, n);
  m->pos += n;
}

// libpng's plain decode (expansion to 8-bit RGBA, 16-bit samples cut to
// their high byte, no gamma) into a malloc'd buffer; null when it fails.
inline uint8_t* ReferencePngRaw(const std::string* bytes, png_uint_32* w, png_uint_32* h) {
  PngMemory mem{reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  uint8_t* volatile out = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(out);
    std::free(rows);
    return nullptr;
  }
  png_set_read_fn(png, &mem, PngMemoryRead);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  out = static_cast<uint8_t*>(std::malloc(size_t(*w) * *h * 4));
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * *h));
  for (png_uint_32 y = 0; y < *h; ++y) rows[y] = out + size_t(y) * *w * 4;
  png_read_image(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  return out;
}

inline Rgba ReferencePng(const std::string& bytes) {
  Rgba out;
  png_uint_32 w = 0, h = 0;
  uint8_t* raw = ReferencePngRaw(&bytes, &w, &h);
  if (!raw) return out;
  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(h);
  out.px.assign(raw, raw + size_t(w) * h * 4);
  std::free(raw);
  return out;
}

// libjpeg's own full-size RGB decode (fast DCT, no fancy upsampling, as the
// engine decodes), with alpha 255.
inline Rgba ReferenceJpeg(const std::string& bytes) {
  Rgba out;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.do_block_smoothing = FALSE;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int32_t>(cinfo.output_width);
  out.height = static_cast<int32_t>(cinfo.output_height);
  out.px.resize(size_t(out.width) * out.height * 4);
  std::vector<uint8_t> row(size_t(out.width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW line = row.data();
    const int32_t y = static_cast<int32_t>(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &line, 1);
    for (int32_t x = 0; x < out.width; ++x) {
      uint8_t* p = &out.px[4 * (size_t(y) * out.width + x)];
      std::memcpy(p, &row[3 * x], 3);
      p[3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

// A synthetic JPEG (grey with one component, else RGB) made by libjpeg.
inline std::string MakeJpeg(int32_t w, int32_t h, int components, int quality = 75) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(w) * components);
  while (c.next_scanline < c.image_height) {
    const int32_t y = static_cast<int32_t>(c.next_scanline);
    for (size_t i = 0; i < row.size(); ++i) {
      row[i] = static_cast<uint8_t>(i * 7 + y * 3 + (i * y) / 13);
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&c, &line, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  std::free(mem);
  return out;
}

// A packed DIB (and mask) as RGBA: palette colours for 8 bits and fewer,
// expanded RGB565 for 16 bits (low bits zero), red-first 24 bits.
inline Rgba DibToRgba(const KrBitmapInfoHeader* dib, const KrBitmapInfoHeader* mask) {
  Rgba out;
  if (!dib) return out;
  out.width = dib->biWidth;
  out.height = dib->biHeight;
  out.px.assign(size_t(out.width) * out.height * 4, 255);
  const auto* base = reinterpret_cast<const uint8_t*>(dib);
  const uint8_t* pixels = base + KrDibPixelOffset(dib);
  const int32_t bits = dib->biBitCount;
  const size_t stride = (size_t(bits) * out.width + 7) / 8;
  const uint8_t* m = mask ? reinterpret_cast<const uint8_t*>(mask) + KrDibPixelOffset(mask) : nullptr;
  for (int32_t y = 0; y < out.height; ++y) {
    const uint8_t* row = pixels + stride * y;
    for (int32_t x = 0; x < out.width; ++x) {
      uint8_t* p = &out.px[4 * (size_t(y) * out.width + x)];
      if (bits <= 8) {
        const int32_t per = 8 / bits;
        const uint32_t i = (row[x / per] >> (8 - bits * (x % per + 1))) & ((1u << bits) - 1);
        const uint8_t* e = base + 40 + 4 * i;
        p[0] = e[2], p[1] = e[1], p[2] = e[0];
      } else if (bits == 16) {
        const uint32_t v = row[2 * x] | uint32_t{row[2 * x + 1]} << 8;
        p[0] = static_cast<uint8_t>((v >> 11) << 3);
        p[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
        p[2] = static_cast<uint8_t>((v & 31) << 3);
      } else if (bits == 24) {
        std::memcpy(p, row + 3 * x, 3);
      }
      if (m) p[3] = m[size_t(y) * out.width + x];
    }
  }
  return out;
}

// An 8-bit channel value as the engine packs averaged colours into 5-6-5
// (a green with either low bit set gets bit 2 first), expanded again.
inline uint8_t Pack5(uint8_t v) { return static_cast<uint8_t>(v & 0xF8); }
inline uint8_t Pack6(uint8_t v) {
  const uint32_t g = (v & 3) ? (v | 4u) : v;
  return static_cast<uint8_t>(g & 0xFC);
}

// Counts pixels whose colour differs (packed the engine's way for 16-bit
// outputs) or whose alpha differs; transparent reference pixels compare only
// their alpha.
inline int64_t CountDifferences(const Rgba& ref, const Rgba& got, bool packed, bool compareAlpha,
                                int32_t greenTolerance = 0) {
  if (ref.width != got.width || ref.height != got.height) return -1;
  int64_t diff = 0;
  for (int32_t y = 0; y < ref.height; ++y) {
    for (int32_t x = 0; x < ref.width; ++x) {
      const uint8_t* r = ref.at(x, y);
      const uint8_t* g = got.at(x, y);
      if (compareAlpha && r[3] != g[3]) {
        ++diff;
        continue;
      }
      if (r[3] == 0) continue;
      uint8_t e0 = r[0], e1 = r[1], e2 = r[2];
      if (packed) e0 = Pack5(e0), e1 = Pack6(e1), e2 = Pack5(e2);
      if (e0 != g[0] || std::abs(int32_t(e1) - int32_t(g[1])) > greenTolerance || e2 != g[2]) ++diff;
    }
  }
  return diff;
}
