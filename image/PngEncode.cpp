// PNG encoding glue over ImageOutStream; libpng errors long-jump back into
// EncodeCore, which keeps every buffer in a plain record the caller frees.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "image/DibAlloc.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "image/KrPixelFormat.h"
#include "image/PngCodec.h"
#include "platform/BTime.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngWarning(png_structp, png_const_charp) {}

void PngWriteCallback(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<ImageOutStream*>(png_get_io_ptr(png));
  if (length > INT32_MAX ||
      out->write(data, static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
    png_error(png, "Write Error");
  }
}

// The sink of the encoder threads: plain memory, no engine heap.
void PngAppendCallback(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "Write Error");
}

struct EncodeBuffers {
  uint8_t* row = nullptr;  // 4 x width bytes, the caller's, for rows that are converted
  png_bytep trans = nullptr;
};

// One 16-bit row as red, green, blue (the rows may be unaligned).
void Row565ToRgb(uint8_t* to, const uint8_t* src, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    uint16_t v;
    std::memcpy(&v, src + 2 * x, 2);
    to[3 * x] = Rgb565Red(v);
    to[3 * x + 1] = Rgb565Green(v);
    to[3 * x + 2] = Rgb565Blue(v);
  }
}

// The least time between two tests of the engine's time budget while rows
// are written (ms).
constexpr uint32_t kBudgetTestMs = 100;

// Writes the image through the sink already set on `png`. `level` -1 keeps
// libpng's default compression and filters; a fast level (3 or below) takes
// the up filter alone, which compresses page images of flat colour about as
// well as trying every filter per row, at a fraction of the time. With
// `budget` a long encode tests the engine's time budget between rows and
// hands the engine over when it is spent (the test may unwind a cancelled
// job out of here: the caller frees what `b` holds).
bool EncodeCore(png_structp png, png_infop info, const KrBitmapInfoHeader* h,
                const uint8_t* pixels, bool follows, int32_t transparency,
                const KrBitmapInfoHeader* mask, EncodeBuffers* b, int32_t level, bool budget) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (level >= 0) {
    png_set_compression_level(png, std::min(level, 9));
    if (level <= 3) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  }
  const int32_t width = h->biWidth, height = h->biHeight, bits = h->biBitCount;
  int type, depth = 8;
  if (mask) {
    type = PNG_COLOR_TYPE_RGB_ALPHA;
  } else if (bits == 32) {
    type = PNG_COLOR_TYPE_RGB_ALPHA;
  } else if (bits <= 8) {
    type = PNG_COLOR_TYPE_PALETTE;
    depth = bits;
  } else {
    type = PNG_COLOR_TYPE_RGB;
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (h->biXPelsPerMeter > 0 && h->biYPelsPerMeter > 0) {
    png_set_pHYs(png, info, static_cast<png_uint_32>(h->biXPelsPerMeter),
                 static_cast<png_uint_32>(h->biYPelsPerMeter), PNG_RESOLUTION_METER);
  }
  if (bits <= 8) {
    const int32_t entries = std::min(DibPaletteEntries(h), 1 << bits);
    const auto* pal = reinterpret_cast<const uint8_t*>(h) + 40;
    png_color plte[256];
    int32_t transEntry = -1;
    for (int32_t i = 0; i < entries; ++i) {
      plte[i].red = pal[4 * i + 2];
      plte[i].green = pal[4 * i + 1];
      plte[i].blue = pal[4 * i];
    }
    if (follows || entries > 0) png_set_PLTE(png, info, plte, entries);
    if (transparency != -1) {
      if (transparency & 0x80000000) {
        const int32_t index = transparency & 0xFF;
        if (index < entries) transEntry = index;
      } else {
        const uint32_t c = static_cast<uint32_t>(transparency);
        for (int32_t i = 0; i < entries && transEntry < 0; ++i) {
          if (plte[i].red == (c & 0xFF) && plte[i].green == ((c >> 8) & 0xFF) &&
              plte[i].blue == ((c >> 16) & 0xFF)) {
            transEntry = i;
          }
        }
      }
    }
    if (transEntry >= 0) {
      b->trans = static_cast<png_bytep>(KrMalloc(entries));
      if (b->trans) {
        std::memset(b->trans, 255, static_cast<size_t>(entries));
        b->trans[transEntry] = 0;
        png_set_tRNS(png, info, b->trans, entries, nullptr);
      }
    }
  }
  // The engine's 32-bit pixels are blue, green, red, unused; its 24-bit ones
  // are red, green, blue already.
  if (follows && bits == 32 && !mask) png_set_bgr(png);
  png_write_info(png, info);
  png_set_interlace_handling(png);
  const int64_t stride = (int64_t{bits} * width + 7) / 8;
  const uint8_t* maskRows = mask ? reinterpret_cast<const uint8_t*>(mask) + KrDibPixelOffset(mask)
                                 : nullptr;
  const bool direct = bits <= 8 || (!mask && (bits == 24 || bits == 32));
  if (!direct && !b->row) return false;
  // An encode without a budget (on an encoder thread) never reads the
  // engine's clock.
  uint32_t lastTest = budget ? BGetTickCount() : 0;
  for (int32_t y = 0; y < height; ++y) {
    if (budget && BGetElapsedTime(lastTest) > kBudgetTestMs) {
      lastTest = BGetTickCount();
      KrContainerTimeCheck();
    }
    const uint8_t* src = pixels + stride * y;
    if (direct) {
      png_write_row(png, src);
      continue;
    }
    uint8_t* to = b->row;
    if (bits == 16 && !maskRows) {
      Row565ToRgb(to, src, width);
      png_write_row(png, to);
      continue;
    }
    const uint8_t* m = maskRows ? maskRows + int64_t{width} * y : nullptr;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t rgb[3];
      if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, src + 2 * x, 2);
        Rgb565ToRgb888(rgb, &v);
      } else if (bits == 24) {
        std::memcpy(rgb, src + 3 * x, 3);
      } else {  // 32: blue, green, red, unused
        rgb[0] = src[4 * x + 2];
        rgb[1] = src[4 * x + 1];
        rgb[2] = src[4 * x];
      }
      if (m) {
        to[4 * x] = rgb[0];
        to[4 * x + 1] = rgb[1];
        to[4 * x + 2] = rgb[2];
        to[4 * x + 3] = m[x];
      } else {
        std::memcpy(to + 3 * x, rgb, 3);
      }
    }
    png_write_row(png, b->row);
  }
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<png_charp>("Software");
  text.text = const_cast<png_charp>("TaveloOffice");
  png_set_text(png, info, &text, 1);
  png_write_end(png, info);
  return true;
}

bool NeedsRowBuffer(const KrBitmapInfoHeader* h, const KrBitmapInfoHeader* mask) {
  return h->biBitCount > 8 && (mask || (h->biBitCount != 24 && h->biBitCount != 32));
}

int32_t CapacityFor(const KrBitmapInfoHeader* h) {
  const int64_t stride = (int64_t{h->biBitCount} * h->biWidth + 7) / 8;
  int64_t c = stride * h->biHeight + 1024 + 40;
  if (h->biBitCount <= 8) c += 4 * int64_t{DibPaletteEntries(h)};
  if (h->biCompression == 3) c += 12;
  return static_cast<int32_t>(std::min<int64_t>(c, 64 * 1024 * 1024));
}

}  // namespace

int32_t PngEncodeDib(ImageOutStream* out, const KrBitmapInfoHeader* header, const void* pixels,
                     int32_t transparency, const KrBitmapInfoHeader* mask) {
  if (!out || !header || header->biWidth < 1 || header->biHeight < 1) return 0;
  if (mask && header->biBitCount <= 8) return 0;
  if (mask && (mask->biWidth != header->biWidth || mask->biHeight != header->biHeight ||
               mask->biBitCount != 8)) {
    return 0;
  }
  const bool follows = pixels == nullptr;
  const auto* rows = follows ? reinterpret_cast<const uint8_t*>(header) + KrDibPixelOffset(header)
                             : static_cast<const uint8_t*>(pixels);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  EncodeBuffers buffers;
  bool encoded = false;
  if (!NeedsRowBuffer(header, mask) ||
      (buffers.row = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(int64_t{4} * header->biWidth))))) {
    png_set_write_fn(png, out, PngWriteCallback, nullptr);
    try {
      encoded = EncodeCore(png, info, header, rows, follows, transparency, mask, &buffers, -1, true);
    } catch (...) {
      // A job cancelled while the engine was handed over: nothing stays.
      png_destroy_write_struct(&png, &info);
      KrFree(buffers.row);
      KrFree(buffers.trans);
      throw;
    }
  }
  png_destroy_write_struct(&png, &info);
  KrFree(buffers.row);
  KrFree(buffers.trans);
  const int32_t result = encoded ? out->tell() : 0;
  if (result <= 0) {
    KrSetErrorCode(out->kind() == 1 ? -18 : -1);
    return 0;
  }
  return result;
}

bool PngEncodeDibOffHeap(const KrBitmapInfoHeader* dib, int32_t level, std::vector<uint8_t>* out) {
  if (!out || !dib || dib->biWidth < 1 || dib->biHeight < 1) return false;
  out->clear();
  const auto* rows = reinterpret_cast<const uint8_t*>(dib) + KrDibPixelOffset(dib);
  std::vector<uint8_t> row;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool encoded = false;
  try {
    if (NeedsRowBuffer(dib, nullptr)) row.resize(static_cast<size_t>(dib->biWidth) * 4);
    out->reserve(static_cast<size_t>(dib->biWidth) * static_cast<size_t>(dib->biHeight) / 8 + 1024);
  } catch (const std::bad_alloc&) {
    info = nullptr;
  }
  if (info) {
    EncodeBuffers buffers;
    buffers.row = row.empty() ? nullptr : row.data();
    png_set_write_fn(png, out, PngAppendCallback, nullptr);
    // Without a transparent colour the encoder takes nothing from the
    // engine's heap.
    // Off the engine's heap the encode runs on an encoder thread of its
    // own, which never hands the engine over.
    encoded = EncodeCore(png, info, dib, rows, true, -1, nullptr, &buffers, level, false);
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!encoded) out->clear();
  return encoded;
}

uint8_t* PngEncodeToMemory(int32_t width, int32_t height, int32_t bitCount, const void* pixels,
                           int32_t* size) {
  if (!pixels) return nullptr;
  const KrBitmapInfoHeader h = DibHeaderForRows(width, height, bitCount);
  ImageMemOutStream out;
  if (!out.Open(CapacityFor(&h), 0)) return nullptr;
  if (PngEncodeDib(&out, &h, pixels, -1, nullptr) <= 0) return nullptr;
  return out.detach(size);
}

uint8_t* PngEncodeDibToMemory(const KrBitmapInfoHeader* dib, int32_t transparency, int32_t* size,
                              const KrBitmapInfoHeader* mask) {
  if (!dib) return nullptr;
  ImageMemOutStream out;
  if (!out.Open(CapacityFor(dib), 0)) return nullptr;
  if (PngEncodeDib(&out, dib, nullptr, transparency, mask) <= 0) return nullptr;
  return out.detach(size);
}

bool PngSaveDibToFile(const char* path, const KrBitmapInfoHeader* dib, int32_t transparency,
                      const KrBitmapInfoHeader* mask) {
  if (!dib || !path) return false;
  KrFile* file = KrFileOpen(path, "wb+", 0, 0, 0);
  if (!file) return false;
  ImageFileOutStream out;
  out.Open(file, 0);
  const int32_t result = PngEncodeDib(&out, dib, nullptr, transparency, mask);
  KrFileClose(file);
  return result > 0;
}
