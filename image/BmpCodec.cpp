#include "image/BmpCodec.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "image/KrPixelFormat.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The 40-byte header from file bytes.
void ParseInfo(const uint8_t* b, KrBitmapInfoHeader* h) {
  h->biSize = Le32(b);
  h->biWidth = static_cast<int32_t>(Le32(b + 4));
  h->biHeight = static_cast<int32_t>(Le32(b + 8));
  h->biPlanes = Le16(b + 12);
  h->biBitCount = Le16(b + 14);
  h->biCompression = Le32(b + 16);
  h->biSizeImage = Le32(b + 20);
  h->biXPelsPerMeter = static_cast<int32_t>(Le32(b + 24));
  h->biYPelsPerMeter = static_cast<int32_t>(Le32(b + 28));
  h->biClrUsed = Le32(b + 32);
  h->biClrImportant = Le32(b + 36);
}

bool SourceBitCount(int32_t bits) {
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Reads exactly n bytes; the rest of the buffer is zeroed when the data ends.
int32_t ReadFull(ImageStream* s, uint8_t* buffer, int32_t n) {
  int32_t got = 0;
  while (got < n) {
    const int32_t step = s->read(buffer + got, n - got);
    if (step <= 0) break;
    got += step;
  }
  if (got < n) std::memset(buffer + got, 0, static_cast<size_t>(n - got));
  return got;
}

struct Headers {
  bool fileHeader = false;
  uint32_t offBits = 0;
  bool core = false;
  uint32_t headerSize = 40;  // as stored (12, 16-64 for OS/2 2.0, 40, 52, 56, 108, 124)
  bool os2 = false;          // OS/2 2.0: compression 3 and 4 mean Huffman and RLE24
  bool masksInHeader = false;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha (bit-field pictures)
  KrBitmapInfoHeader info{};
};

// Info header sizes (after the optional 14-byte file header):
//   12        OS/2 1.x core header (16-bit width and height)
//   16..64    OS/2 2.0 (the first 40 bytes as below when present, rest zero;
//             compression 3 = Huffman 1D and 4 = RLE24 are not decoded)
//   40        Windows: bit-field masks (compression 3: red, green, blue;
//             6: and alpha) follow the header
//   52, 56    V2/V3: the masks at 40 (red, green, blue) and 52 (alpha)
//   108, 124  V4/V5: the same, then colour space data, not used
bool AcceptedInfoSize(uint32_t size) {
  switch (size) {
    case 16: case 40: case 52: case 56: case 64: case 108: case 124:
      return true;
    default:
      return false;
  }
}

// Reads the file header (optional) and the info header from `start`.
bool ReadHeaders(ImageStream* s, int32_t start, Headers* h) {
  uint8_t fh[14];
  if (ReadFull(s, fh, 14) != 14) return false;
  if (Le16(fh) == 0x4D42) {
    h->fileHeader = true;
    h->offBits = Le32(fh + 10);
  } else {
    s->seek(start, 0);
  }
  uint8_t ih[124];
  const int32_t got = ReadFull(s, ih, 12);
  if (got < 12) return false;
  const uint32_t size = Le32(ih);
  if (AcceptedInfoSize(size)) {
    if (ReadFull(s, ih + 12, static_cast<int32_t>(size) - 12) != static_cast<int32_t>(size) - 12) {
      return false;
    }
    std::memset(ih + size, 0, sizeof ih - size);
    ParseInfo(ih, &h->info);
    h->headerSize = size;
    h->os2 = size == 16 || size == 64;
    if (h->os2) {
      // Huffman 1D is not decoded; RLE24 is (as compression 4 of 24 bits).
      if (h->info.biCompression == 3) return false;
      if (h->info.biCompression == 4 && h->info.biBitCount != 24) return false;
    } else if (size >= 52) {
      h->masksInHeader = true;
      h->masks[0] = Le32(ih + 40), h->masks[1] = Le32(ih + 44), h->masks[2] = Le32(ih + 48);
      h->masks[3] = size >= 56 ? Le32(ih + 52) : 0;
    }
    h->info.biSize = 40;
    return true;
  }
  std::memcpy(&h->info, ih, 12);
  h->info.biSize = size;
  if (size != 12) return false;
  h->core = true;
  h->headerSize = 12;
  // Core header fields from their bytes.
  KrBitmapInfoHeader& c = h->info;
  const uint16_t w = Le16(ih + 4), ht = Le16(ih + 6), bits = Le16(ih + 10);
  c.biSize = 40;
  c.biWidth = w;
  c.biHeight = ht;
  c.biPlanes = 1;
  c.biBitCount = bits;
  c.biCompression = 0;
  c.biSizeImage = static_cast<uint32_t>(((int64_t{bits} * w + 7) / 8) * ht);
  c.biXPelsPerMeter = c.biYPelsPerMeter = 0;
  c.biClrUsed = c.biClrImportant = 0;
  return true;
}

// One channel of a bit-field pixel widened to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int32_t shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t top = mask >> shift;
  const uint32_t v = (pixel & mask) >> shift;
  return static_cast<uint8_t>(top >= 255 ? v >> (32 - __builtin_clz(top) - 8)
                                         : (v * 255 + top / 2) / top);
}

// A row of 16- or 32-bit bit-field pixels as blue, green, red, alpha bytes
// (255 without an alpha mask).
void MaskedRowToBgrx(const uint8_t* src, int32_t bits, int32_t width, const uint32_t masks[4],
                     uint8_t* out) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t p = bits == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
    out[4 * x] = Channel(p, masks[2]);
    out[4 * x + 1] = Channel(p, masks[1]);
    out[4 * x + 2] = Channel(p, masks[0]);
    out[4 * x + 3] = masks[3] ? Channel(p, masks[3]) : 255;
  }
}

// The mask byte of an index: 0 when the stream calls it transparent.
bool IndexIsTransparent(const ImageStream* s, uint32_t i) {
  if (s->m_pAlphaTable) return s->m_pAlphaTable[i & 255] == 0;
  return (s->m_nTransIndex != ImageStream::kNoIndex &&
          i == (static_cast<uint32_t>(s->m_nTransIndex) & 255)) ||
         (s->m_nTransIndex2 != ImageStream::kNoIndex &&
          i == (static_cast<uint32_t>(s->m_nTransIndex2) & 255));
}

struct RleTarget {
  ImageStream* s;
  uint8_t* pixels;  // output rows
  int32_t stride;   // output stride
  uint8_t* mask;    // mask rows or null
  int32_t width, height;
  int32_t bits;     // 4 or 8
  bool topDown;

  uint8_t* row(int32_t done) const {
    const int32_t y = topDown ? done : height - 1 - done;
    return pixels + static_cast<int64_t>(y) * stride;
  }
  void store(int32_t done, const uint8_t* buffer, int32_t testCount) const {
    if (done < 0 || done >= height) return;
    std::memcpy(row(done), buffer, static_cast<size_t>(stride));
    if (!mask) return;
    const int32_t y = topDown ? done : height - 1 - done;
    uint8_t* m = mask + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < std::min(testCount, width); ++x) {
      const uint32_t i = bits == 8 ? buffer[x] : (buffer[x / 2] >> (x & 1 ? 0 : 4)) & 15;
      if (IndexIsTransparent(s, i)) m[x] = 0;
    }
  }
};

// RLE8 and RLE4. Every run, absolute run and delta is clipped to the row;
// data that ends before its end-of-picture escape ends the decoding with the
// rows done so far (the output was cleared first).
bool DecodeRle(const RleTarget& t, uint8_t** held) {
  ImageStream* s = t.s;
  // Held by the decoder, so an unwind from the time-slice check frees it.
  auto* buffer = static_cast<uint8_t*>(KrMalloc(std::max(t.stride, 1)));
  *held = buffer;
  if (!buffer) return false;
  std::memset(buffer, 0, static_cast<size_t>(t.stride));
  auto put = [&](int32_t x, uint32_t v) {
    if (x < 0 || x >= t.width) return;
    if (t.bits == 8) {
      buffer[x] = static_cast<uint8_t>(v);
    } else if ((x & 1) == 0) {
      buffer[x / 2] = static_cast<uint8_t>((v & 15) << 4);
    } else {
      buffer[x / 2] |= static_cast<uint8_t>(v & 15);
    }
  };
  int32_t x = 0, done = 0;
  bool drawn = false;  // a code has drawn on the current row
  while (done < t.height) {
    const int32_t c = s->readByte();
    if (c < 0) break;
    const int32_t v = s->readByte();
    if (v < 0) break;
    if (c > 0) {
      for (int32_t k = 0; k < c && x < t.width; ++k, ++x) {
        put(x, t.bits == 8 ? static_cast<uint32_t>(v) : (k & 1 ? v & 15 : v >> 4));
      }
      drawn = true;
      continue;
    }
    if (v == 0) {  // end of line
      if (t.bits == 8 && x == 0 && !drawn) continue;
      t.store(done, buffer, t.bits == 8 ? x : t.width);
      ++done;
      x = 0;
      drawn = false;
      // Each row starts empty: pixels no code reaches are gaps (index 0).
      std::memset(buffer, 0, static_cast<size_t>(t.stride));
      if (done % std::max(t.height / 10, 1) == 0) KrContainerTimeCheck();
    } else if (v == 1) {  // end of picture
      if (t.bits == 4 || x > 0 || drawn) t.store(done, buffer, t.bits == 8 ? x : t.width);
      break;
    } else if (v == 2) {  // delta: dx pixels right, dy rows up; what it skips are gaps
      const int32_t dx = s->readByte(), dy = s->readByte();
      if (dx < 0 || dy < 0) break;
      if (dy > 0) {
        t.store(done, buffer, t.bits == 8 ? x : t.width);
        std::memset(buffer, 0, static_cast<size_t>(t.stride));
        done += std::min(dy, t.height - done);
      }
      x = std::min(x + dx, t.width);
      drawn = dy == 0 && drawn;
    } else {  // absolute run of v pixels
      const int32_t bytes = t.bits == 8 ? v : (v + 1) / 2;
      bool ended = false;
      for (int32_t k = 0; k < bytes; ++k) {
        const int32_t b = s->readByte();
        if (b < 0) {
          ended = true;
          break;
        }
        if (t.bits == 8) {
          if (x < t.width) put(x, static_cast<uint32_t>(b));
          ++x;
        } else {
          if (2 * k < v) put(x++, static_cast<uint32_t>(b) >> 4);
          if (2 * k + 1 < v) put(x++, static_cast<uint32_t>(b) & 15);
        }
      }
      drawn = true;
      if (ended) break;
      x = std::min(x, t.width);
      if (bytes & 1) s->readByte();  // runs are padded to whole words
    }
  }
  KrFree(buffer);
  *held = nullptr;
  return true;
}

// OS/2 RLE24: the RLE8 escapes with 3-byte blue, green, red pixels; absolute
// runs padded to 16 bits. Rows become 16-bit pixels as they complete.
bool DecodeRle24(ImageStream* s, uint8_t* pixels, int32_t outStride, uint8_t* mask,
                 int32_t width, int32_t height, bool topDown, uint8_t** held) {
  const int64_t rowBytes = int64_t{width} * 3;
  if (rowBytes > INT32_MAX) return false;
  auto* buffer = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(std::max<int64_t>(rowBytes, 1))));
  *held = buffer;
  if (!buffer) return false;
  std::memset(buffer, 0, static_cast<size_t>(rowBytes));
  auto store = [&](int32_t done) {
    if (done < 0 || done >= height) return;
    const int32_t y = topDown ? done : height - 1 - done;
    uint8_t* maskRow = mask ? mask + static_cast<int64_t>(y) * width : nullptr;
    ImageRowBgr(s, maskRow, reinterpret_cast<uint16_t*>(pixels + static_cast<int64_t>(y) * outStride),
                buffer, static_cast<int32_t>(rowBytes), width, 1, 1, 3);
    std::memset(buffer, 0, static_cast<size_t>(rowBytes));
  };
  auto put = [&](int32_t x, const uint8_t* bgr) {
    if (x >= 0 && x < width) std::memcpy(buffer + 3 * static_cast<int64_t>(x), bgr, 3);
  };
  int32_t x = 0, done = 0;
  uint8_t px[3];
  while (done < height) {
    const int32_t c = s->readByte();
    if (c < 0) break;
    if (c > 0) {
      if (ReadFull(s, px, 3) != 3) break;
      for (int32_t k = 0; k < c && x < width; ++k, ++x) put(x, px);
      continue;
    }
    const int32_t v = s->readByte();
    if (v < 0) break;
    if (v == 0) {  // end of line
      store(done++);
      x = 0;
      if (done % std::max(height / 10, 1) == 0) KrContainerTimeCheck();
    } else if (v == 1) {  // end of picture
      if (x > 0) store(done);
      break;
    } else if (v == 2) {  // delta
      const int32_t dx = s->readByte(), dy = s->readByte();
      if (dx < 0 || dy < 0) break;
      x = std::min(x + dx, width);
      for (int32_t k = 0; k < dy && done < height; ++k) store(done++);
    } else {  // absolute run of v pixels
      bool ended = false;
      for (int32_t k = 0; k < v; ++k) {
        if (ReadFull(s, px, 3) != 3) {
          ended = true;
          break;
        }
        put(x++, px);
      }
      if (ended) break;
      x = std::min(x, width);
      if ((v * 3) & 1) s->readByte();
    }
  }
  KrFree(buffer);
  *held = nullptr;
  return true;
}

// True when some pixel of the rows ahead has a bit of the alpha mask set.
// The scratch row is held in *held (the decoder's), freed on the way out.
bool AnyAlpha(ImageStream* s, int32_t stride, int32_t rows, int32_t bits, int32_t width,
              uint32_t alphaMask, uint8_t** held) {
  auto* row = static_cast<uint8_t*>(KrMalloc(std::max(stride, 1)));
  *held = row;
  if (!row) return true;
  bool seen = false;
  for (int32_t y = 0; y < rows && !seen; ++y) {
    if (ReadFull(s, row, stride) < stride && y > 0) break;
    for (int32_t x = 0; x < width && !seen; ++x) {
      const uint32_t p = bits == 16 ? Le16(row + 2 * x) : Le32(row + 4 * x);
      seen = (p & alphaMask) != 0;
    }
  }
  KrFree(row);
  *held = nullptr;
  return seen;
}

}  // namespace

int32_t BmpConvertCoreHeader(KrBitmapInfoHeader* header) {
  if (!header || header->biSize != 12) return 0;
  uint8_t b[12];
  std::memcpy(b, header, 12);
  const uint16_t w = Le16(b + 4), h = Le16(b + 6), bits = Le16(b + 10);
  header->biSize = 40;
  header->biWidth = w;
  header->biHeight = h;
  header->biPlanes = 1;
  header->biBitCount = bits;
  header->biCompression = 0;
  header->biSizeImage = static_cast<uint32_t>(((int64_t{bits} * w + 7) / 8) * h);
  header->biXPelsPerMeter = header->biYPelsPerMeter = 0;
  header->biClrUsed = header->biClrImportant = 0;
  return 1;
}

void BmpConvert16Row(uint16_t* d, const uint16_t* s, int32_t count, int32_t is555,
                     int32_t swapRB) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t v = s[i];
    uint32_t out = v;
    if (swapRB && !is555) {
      out = (v << 11) | (v >> 11) | (v & 0x07E0);
    } else if (is555 && !swapRB) {
      out = (v & 0x1F) | 0x20 | ((v << 1) & 0xFFC0);
    } else if (is555 && swapRB) {
      out = (v << 11) | 0x20 | ((v >> 10) & 0x1F) | ((v & 0x03E0) << 1);
    }
    d[i] = static_cast<uint16_t>(out);
  }
}

KrBitmapInfoHeader* BmpDecode(BmpDecoder* dec, ImageStream* s, int32_t width, int32_t height,
                              const ImageDecodeParams* params, int32_t percent, int32_t topDownFlag) {
  if (!dec || !s) return nullptr;
  dec->m_pStream = s;
  const int32_t start = s->tell();
  Headers h;
  if (!ReadHeaders(s, start, &h)) return nullptr;
  KrBitmapInfoHeader& info = h.info;
  const int32_t bits = info.biBitCount;
  const int32_t srcWidth = info.biWidth;
  if (info.biHeight == INT32_MIN || srcWidth < 1 || info.biHeight == 0 || !SourceBitCount(bits)) {
    return nullptr;
  }
  bool topDown = info.biHeight < 0 || topDownFlag;
  const int32_t srcHeight = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  // Sizes in 64 bits, checked against the caps before anything is allocated.
  if (static_cast<int64_t>(srcWidth) * srcHeight > kImageMaxSourcePixels) return nullptr;
  const int64_t packedStride = (int64_t{bits} * srcWidth + 7) / 8;
  const int64_t paddedStride = ((int64_t{bits} * srcWidth + 31) / 32) * 4;
  if (paddedStride * srcHeight > INT32_MAX) return nullptr;
  // Rows are byte-packed (the engine's own layout) only when biSizeImage says
  // exactly that; any other value, 0 included, means the file's 4-byte rows.
  dec->m_bPaddedRows = h.core || static_cast<int64_t>(info.biSizeImage) != packedStride * srcHeight ||
                       packedStride == paddedStride;
  const int32_t paletteAt = (h.fileHeader ? 14 : 0) + static_cast<int32_t>(h.headerSize);

  if (percent >= 1 && percent <= 99) {
    width = KrMulDiv(width, percent, 100);
    height = KrMulDiv(height, percent, 100);
  }
  KrSize32 outSize{};
  const bool rle24 = h.os2 && info.biCompression == 4;
  // RLE24 is decoded at full size (a reduction would need whole bands).
  ImageComputeReduction(&outSize, s, srcWidth, srcHeight, width, height, rle24 ? 8 : bits, percent,
                        nullptr);
  const bool reduced = int64_t{s->m_nFactorX} * s->m_nFactorY > 1;
  const int32_t outBits = bits >= 24 || reduced ? 16 : bits;
  KrBitmapInfoHeader* out = DibAlloc(outSize.width, outSize.height, outBits);
  if (!out) {
    KrSetErrorCode(-1);
    return nullptr;
  }
  dec->m_pResult = out;
  // Cleared first: pixels no data reaches and palette entries the file does
  // not give stay black.
  std::memset(reinterpret_cast<uint8_t*>(out) + 40, 0,
              static_cast<size_t>(KrDibBlockSize(out) - 40));
  // The mask (opaque at first); false, with everything freed, without memory.
  auto makeMask = [&]() {
    if (dec->m_pMask) return true;
    dec->m_pMask = DibAllocLevelPlane(outSize.width, outSize.height, 1);
    if (dec->m_pMask) return true;
    KrFree(out);
    dec->m_pResult = nullptr;
    KrSetErrorCode(-1);
    return false;
  };
  const bool wantMask = params && (params->colorKey != ImageDecodeParams::kNone || params->transparency);
  if (wantMask && !makeMask()) return nullptr;
  if (params && params->noDither) s->m_bDither = 0;

  // Palette.
  int32_t entries = 0;
  uint8_t* palette = reinterpret_cast<uint8_t*>(out) + 40;
  if (bits <= 8) {
    const int64_t declared = info.biClrUsed ? int64_t{info.biClrUsed} : int64_t{1} << bits;
    entries = static_cast<int32_t>(std::min<int64_t>(declared, int64_t{1} << bits));
    s->seek(start + paletteAt, 0);
    if (h.core) {
      uint8_t e[3];
      for (int32_t i = 0; i < entries; ++i) {
        ReadFull(s, e, 3);
        std::memcpy(palette + 4 * i, e, 3);
      }
    } else {
      ReadFull(s, palette, 4 * entries);
    }
    if (entries < (1 << bits) && outBits == bits) out->biClrUsed = 0;
    s->setPalette(palette, 1 << bits, 3);
  } else {
    s->seek(start + paletteAt, 0);
  }
  if (params && params->colorKey != ImageDecodeParams::kNone) {
    s->setTransparency(ImageStream::kNoIndex, params->colorKey, ImageDecodeParams::kNone);
  }

  // Colour masks: the 5-5-5 and 5-6-5 layouts (either order) and plain
  // 8-bit channels go through the fast rows; any other bit fields through a
  // per-pixel widening (generic).
  dec->m_b555 = 0;
  dec->m_bSwapRB = 0;
  const bool bitFields = (info.biCompression == 3 || info.biCompression == 6) && bits > 8 && !h.os2;
  const int32_t masksAfterHeader = bitFields && !h.masksInHeader ? (info.biCompression == 6 ? 16 : 12) : 0;
  bool generic = false;
  if (bitFields) {
    if (!h.masksInHeader) {
      uint8_t m[16] = {};
      ReadFull(s, m, masksAfterHeader);
      h.masks[0] = Le32(m), h.masks[1] = Le32(m + 4), h.masks[2] = Le32(m + 8);
      // BI_ALPHABITFIELDS: the alpha mask follows the colour masks.
      if (info.biCompression == 6) h.masks[3] = Le32(m + 12);
    }
    const uint32_t r = h.masks[0], g = h.masks[1], b = h.masks[2];
    if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) {
      dec->m_b555 = 1;
    } else if (bits == 16 && r == 0x1F && g == 0x3E0 && b == 0x7C00) {
      dec->m_b555 = 1;
      dec->m_bSwapRB = 1;
    } else if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) {
    } else if (bits == 16 && r == 0x1F && g == 0x7E0 && b == 0xF800) {
      dec->m_bSwapRB = 1;
    } else if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) {
    } else if (bits == 16 || bits == 32) {
      generic = true;
    }
  } else if (bits == 16) {
    dec->m_b555 = 1;
  }

  // Pixel data.
  int64_t pixelAt;
  if (h.fileHeader) {
    pixelAt = h.offBits;
  } else {
    pixelAt = paletteAt + masksAfterHeader;
    if (bits <= 8) {
      pixelAt += int64_t{entries} * (h.core ? 3 : 4);
    } else {
      pixelAt += int64_t{std::min<uint32_t>(info.biClrUsed, 256)} * 4;
    }
  }
  if (pixelAt + start > INT32_MAX) pixelAt = INT32_MAX - start;
  s->seek(static_cast<int32_t>(start + pixelAt), 0);

  // Alpha bit fields: the picture's transparency becomes its mask, unless
  // no pixel has any alpha bit set: writers that leave the alpha unset
  // ("fake alpha") mean an opaque picture, and that is how it shows.
  if (bitFields && h.masks[3] && (bits == 16 || bits == 32)) {
    const int32_t stride = static_cast<int32_t>(dec->m_bPaddedRows ? paddedStride : packedStride);
    if (AnyAlpha(s, stride, srcHeight, bits, srcWidth, h.masks[3], &dec->m_pWork)) {
      generic = true;
      if (!makeMask()) return nullptr;
    } else {
      h.masks[3] = 0;
    }
    s->seek(static_cast<int32_t>(start + pixelAt), 0);
  }

  uint8_t* pixels = reinterpret_cast<uint8_t*>(out) + KrDibPixelOffset(out);
  const int32_t outStride = static_cast<int32_t>((int64_t{outBits} * outSize.width + 7) / 8);
  uint8_t* maskPixels =
      dec->m_pMask ? reinterpret_cast<uint8_t*>(dec->m_pMask) + KrDibPixelOffset(dec->m_pMask)
                   : nullptr;
  bool ok = true;
  if (rle24) {
    ok = DecodeRle24(s, pixels, outStride, maskPixels, outSize.width, outSize.height, topDown,
                     &dec->m_pWork);
  } else if ((info.biCompression == 1 && bits == 8) || (info.biCompression == 2 && bits == 4)) {
    RleTarget t{s, pixels, outStride, maskPixels, outSize.width, outSize.height, bits, topDown};
    ok = DecodeRle(t, &dec->m_pWork);
  } else {
    const int32_t srcStride = static_cast<int32_t>(dec->m_bPaddedRows ? paddedStride : packedStride);
    const int32_t fy = s->m_nFactorY;
    const int64_t band = int64_t{srcStride} * (fy + s->m_nRemainderY);
    dec->m_pWork = band <= INT32_MAX ? static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(band)))
                                     : nullptr;
    if (!dec->m_pWork) {
      ok = false;
    } else {
      const int32_t checkEvery = std::max(outSize.height / 10, 1);
      for (int32_t i = 0; i < outSize.height; ++i) {
        // The time-slice check may unwind: every buffer is held by the decoder.
        if (i % checkEvery == 0) KrContainerTimeCheck();
        const int32_t y = topDown ? i : outSize.height - 1 - i;
        uint8_t* row = pixels + static_cast<int64_t>(y) * outStride;
        uint8_t* maskRow = maskPixels ? maskPixels + static_cast<int64_t>(y) * outSize.width : nullptr;
        const int32_t rows = fy + (i == outSize.height - 1 ? s->m_nRemainderY : 0);
        // Bands are read in file order; bottom-up files give the last output
        // rows first, so the band's rows are reversed into top-down order.
        for (int32_t k = 0; k < rows; ++k) {
          const int32_t slot = topDown ? k : rows - 1 - k;
          ReadFull(s, dec->m_pWork + static_cast<int64_t>(slot) * srcStride, srcStride);
        }
        const uint8_t* src = dec->m_pWork;
        if (generic) {
          // Bit fields widened to blue, green, red bytes first.
          const int64_t convStride = int64_t{srcWidth} * 4;
          if (!dec->m_pColorTable) {
            const int64_t bytes = convStride * (fy + s->m_nRemainderY);
            dec->m_pColorTable = bytes <= INT32_MAX
                                     ? static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes)))
                                     : nullptr;
            if (!dec->m_pColorTable) {
              ok = false;
              break;
            }
          }
          for (int32_t k = 0; k < rows; ++k) {
            MaskedRowToBgrx(src + static_cast<int64_t>(k) * srcStride, bits, srcWidth, h.masks,
                            dec->m_pColorTable + k * convStride);
          }
          if (h.masks[3]) {
            ImageRowBgra(s, maskRow, reinterpret_cast<uint16_t*>(row), dec->m_pColorTable,
                         static_cast<int32_t>(convStride), outSize.width, s->m_nFactorX, rows, 4);
          } else {
            ImageRowBgr(s, maskRow, reinterpret_cast<uint16_t*>(row), dec->m_pColorTable,
                        static_cast<int32_t>(convStride), outSize.width, s->m_nFactorX, rows, 4);
          }
          continue;
        }
        if (!reduced && outBits == bits) {
          std::memcpy(row, src, static_cast<size_t>(outStride));
          if (bits == 16 && (dec->m_b555 || dec->m_bSwapRB)) {
            BmpConvert16Row(reinterpret_cast<uint16_t*>(row), reinterpret_cast<uint16_t*>(row),
                            outSize.width, dec->m_b555, dec->m_bSwapRB);
          }
          if (maskRow && bits <= 8) {
            for (int32_t x = 0; x < outSize.width; ++x) {
              const int32_t per = 8 / bits;
              const uint32_t index = (row[x / per] >> (8 - bits * (x % per + 1))) & ((1u << bits) - 1);
              if (IndexIsTransparent(s, index)) maskRow[x] = 0;
            }
          } else if (maskRow && bits == 16) {
            ImageRow16(s, maskRow, reinterpret_cast<uint16_t*>(row), src, srcStride, outSize.width, 1,
                       1, dec->m_b555, dec->m_bSwapRB);
          }
          continue;
        }
        auto* out16 = reinterpret_cast<uint16_t*>(row);
        const int32_t fx = s->m_nFactorX;
        if (bits == 16) {
          ImageRow16(s, maskRow, out16, src, srcStride, outSize.width, fx, rows, dec->m_b555,
                     dec->m_bSwapRB);
        } else if (bits == 24) {
          ImageRowBgr(s, maskRow, out16, src, srcStride, outSize.width, fx, rows, 3);
        } else if (bits == 32 && maskRow && params && params->transparency) {
          // A picture drawn with its transparency: the fourth byte is the
          // pixel's alpha, and goes to the mask.
          ImageRowBgra(s, maskRow, out16, src, srcStride, outSize.width, fx, rows, 4);
        } else if (bits == 32) {
          // The fourth byte of a 32-bit BMP is unused in the 40-byte header.
          ImageRowBgr(s, maskRow, out16, src, srcStride, outSize.width, fx, rows, 4);
        } else if (bits == 8) {
          ImageRowIndex8(s, maskRow, out16, src, srcStride, outSize.width, fx, rows);
        } else if (bits == 4) {
          ImageRowIndex4(s, maskRow, out16, src, srcStride, outSize.width, fx, rows);
        } else if (bits == 2) {
          ImageRowIndex2(s, maskRow, out16, src, srcStride, outSize.width, fx, rows);
        } else {
          ImageRowIndex1(s, maskRow, out16, src, srcStride, outSize.width, fx, rows);
        }
      }
      KrFree(dec->m_pWork);
      dec->m_pWork = nullptr;
      KrFree(dec->m_pColorTable);
      dec->m_pColorTable = nullptr;
    }
  }
  dec->m_pResult = nullptr;
  if (!ok) {
    KrFree(out);
    KrFree(dec->m_pMask);
    dec->m_pMask = nullptr;
    return nullptr;
  }
  return out;
}

KrBitmapInfoHeader* BmpDecodeFromMemory(const uint8_t* data, int32_t length, int32_t base,
                                        int32_t width, int32_t height,
                                        const ImageDecodeParams* params, int32_t percent,
                                        int32_t topDown, KrBitmapInfoHeader** mask) {
  if (mask) *mask = nullptr;
  if (!data || length < 1) return nullptr;
  KrBitmapInfoHeader* result = nullptr;
  {
    ImageMemStream plain;
    BmpDecoder decoder;
    if (plain.Open(data, base, length)) {
      result = BmpDecode(&decoder, &plain, width, height, params, percent, topDown);
      if (result && mask) *mask = decoder.takeMask();
    }
  }
  if (!result) {
    ImageMemInflateStream packed;
    BmpDecoder decoder;
    if (packed.Open(data, base, length, 0)) {
      result = BmpDecode(&decoder, &packed, width, height, params, percent, topDown);
      if (result && mask) *mask = decoder.takeMask();
    }
  }
  return result;
}

int32_t BmpReadInfo(BmpDecoder* dec, ImageStream* s, KrImageInfo* info) {
  if (!dec || !s || !info) return 0;
  dec->m_pStream = s;
  Headers h;
  if (!ReadHeaders(s, s->tell(), &h)) {
    KrSetErrorCode(-4);
    return 0;
  }
  info->kind = h.fileHeader ? 4 : 12;
  info->width = h.info.biWidth;
  info->height = h.info.biHeight == INT32_MIN ? INT32_MAX
                 : h.info.biHeight < 0        ? -h.info.biHeight
                                              : h.info.biHeight;
  info->bitCount = static_cast<uint8_t>(h.info.biBitCount);
  return 1;
}

int32_t BmpReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info) {
  {
    ImageMemStream s;
    BmpDecoder d;
    if (s.Open(data, 0, length) && BmpReadInfo(&d, &s, info)) return 1;
  }
  ImageMemInflateStream z;
  BmpDecoder d;
  return z.Open(data, 0, length, 1) && BmpReadInfo(&d, &z, info) ? 1 : 0;
}

int32_t BmpReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info) {
  const int32_t at = file ? KrFileTell(file) : 0;
  {
    ImageFileStream s;
    BmpDecoder d;
    if (s.Open(file, 0, length) && BmpReadInfo(&d, &s, info)) return 1;
  }
  if (!file) return 0;
  KrFileSeek(file, at, 0);
  ImageFileInflateStream z;
  BmpDecoder d;
  return z.OpenWhole(file, 0, length) && BmpReadInfo(&d, &z, info) ? 1 : 0;
}

int32_t BmpReadInfoFromStorage(KrStream* stream, int32_t length, int32_t base, KrImageInfo* info) {
  if (!stream || length < 1) return 0;
  {
    ImageOleStream s;
    BmpDecoder d;
    if (s.Open(stream, base, length) && BmpReadInfo(&d, &s, info)) return 1;
  }
  ImageOleInflateStream z;
  BmpDecoder d;
  return z.OpenWhole(stream, base, length) && BmpReadInfo(&d, &z, info) ? 1 : 0;
}

// ---- Writers ------------------------------------------------------------------------

namespace {

// One buffer: [file header] header part, rows. engineOrder: the packed DIB's
// own layout (top-down, byte-packed, 16 bits as red-first 24 bits).
uint8_t* Encode(const KrBitmapInfoHeader* dib, bool fileHeader, bool engineOrder, int32_t* size) {
  if (!dib || dib->biWidth < 1 || dib->biHeight < 1) return nullptr;
  const bool from16 = dib->biBitCount == 16;
  const int32_t bits = from16 ? 24 : dib->biBitCount;
  const int32_t width = dib->biWidth, height = dib->biHeight;
  const int64_t srcStride = (int64_t{dib->biBitCount} * width + 7) / 8;
  const int64_t outStride = engineOrder ? (int64_t{bits} * width + 7) / 8
                                        : ((int64_t{bits} * width + 31) / 32) * 4;
  const int32_t entries = bits <= 8 ? DibPaletteEntries(dib) : 0;
  const bool masks = !from16 && dib->biCompression == 3;
  const int64_t headPart = 40 + 4 * int64_t{entries} + (masks ? 12 : 0);
  const int64_t total = (fileHeader ? 14 : 0) + headPart + outStride * height;
  if (total > INT32_MAX) return nullptr;
  auto* buf = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(total)));
  if (!buf) return nullptr;
  std::memset(buf, 0, static_cast<size_t>(total));
  uint8_t* p = buf;
  if (fileHeader) {
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<uint32_t>(total));
    Put32(p + 10, static_cast<uint32_t>(14 + headPart));
    p += 14;
  }
  Put32(p, 40);
  Put32(p + 4, static_cast<uint32_t>(width));
  Put32(p + 8, static_cast<uint32_t>(height));
  Put16(p + 12, 1);
  Put16(p + 14, static_cast<uint32_t>(bits));
  Put32(p + 16, masks ? 3 : 0);
  Put32(p + 20, static_cast<uint32_t>(outStride * height));
  Put32(p + 24, static_cast<uint32_t>(dib->biXPelsPerMeter));
  Put32(p + 28, static_cast<uint32_t>(dib->biYPelsPerMeter));
  Put32(p + 32, bits <= 8 ? dib->biClrUsed : 0);
  const auto* src = reinterpret_cast<const uint8_t*>(dib);
  if (entries) std::memcpy(p + 40, src + 40, static_cast<size_t>(4 * entries));
  if (masks) std::memcpy(p + 40, src + 40, 12);
  uint8_t* rows = p + headPart;
  const uint8_t* pixels = src + KrDibPixelOffset(dib);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = pixels + srcStride * y;
    uint8_t* to = rows + outStride * (engineOrder ? y : height - 1 - y);
    if (from16) {
      const auto* px = reinterpret_cast<const uint16_t*>(in);
      for (int32_t x = 0; x < width; ++x) {
        uint16_t v;
        std::memcpy(&v, px + x, 2);
        if (engineOrder) {
          Rgb565ToRgb888(to + 3 * x, &v);
        } else {
          Rgb565ToBgr888(to + 3 * x, &v);
        }
      }
    } else if (bits == 24 && !engineOrder) {
      // The engine's 24-bit pixels are red-first; BMP rows are blue-first.
      for (int32_t x = 0; x < width; ++x) {
        to[3 * x] = in[3 * x + 2];
        to[3 * x + 1] = in[3 * x + 1];
        to[3 * x + 2] = in[3 * x];
      }
    } else {
      std::memcpy(to, in, static_cast<size_t>(srcStride));
    }
  }
  if (size) *size = static_cast<int32_t>(total);
  return buf;
}

}  // namespace

uint8_t* BmpEncodeToMemory(const KrBitmapInfoHeader* dib, int32_t* size) {
  return Encode(dib, true, false, size);
}

uint8_t* DibPackToMemory(const KrBitmapInfoHeader* dib, int32_t engineOrder, int32_t* size) {
  return Encode(dib, false, engineOrder != 0, size);
}

int32_t DibSaveBmp(const char* path, const KrBitmapInfoHeader* dib) {
  if (!dib || !path) return 0;
  int32_t size = 0;
  uint8_t* buffer = Encode(dib, true, false, &size);
  if (!buffer) return 0;
  KrFile* file = KrFileOpen(path, "wb+", 0, 0, 0);
  int32_t ok = 0;
  if (file) {
    ok = KrFileWrite(file, buffer, size) == size ? 1 : 0;
    if (KrFileClose(file) != 0) ok = 0;
  }
  KrFree(buffer);
  return ok;
}
