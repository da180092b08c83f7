/*
 * Decodes the first image of a GIF into a packed DIB, or reads just the screen header.
 * GifDecodeImage reads the headers, colour tables and extension blocks, then picks one of two
 * paths: DecodePalettized keeps palette indices without reducing, DecodeScaled converts bands of
 * rows to 16 bits and may reduce them. Both pull one index at a time from LzwNext, which takes
 * codes from GetCode, which refills its buffer through ReadSubBlock. The decoder holds the buffers
 * during the work, so GifDecodeImage can release them in one place after a failure.
 */
#include "image/GifDecoder.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr int32_t kLzwEnd = -1;    // data ran out
constexpr int32_t kLzwStop = -2;   // end code
constexpr int32_t kLzwError = -3;  // corrupt data

// A data sub-block into `to` (null: skipped); its byte count, 0 at the
// terminator or when the data ends.
int32_t ReadSubBlock(GifLzwState* z, ImageStream* s, uint8_t* to) {
  const int32_t count = s->readByte();
  // A negative value means the data ended and 0 is the block terminator. Both return 0 from here;
  // sawTerminator keeps them apart, so that LzwNext does not skip past a terminator already read.
  if (count <= 0) {
    z->sawTerminator = count == 0 ? 1 : 0;
    return 0;
  }
  z->sawTerminator = 0;
  uint8_t scratch[255];
  const int32_t got = s->read(to ? to : scratch, count);
  return got < 0 ? 0 : got;
}

void SkipSubBlocks(GifLzwState* z, ImageStream* s) {
  // Bounded by the data: every round consumes at least one byte or stops.
  while (ReadSubBlock(z, s, nullptr) > 0) {
  }
}

void LzwReset(GifLzwState* z) {
  // Codes start one bit wider than the minimum code size, to make room for the clear and end
  // codes. For minimum size 8, clear is 256, end is 257, the first free entry is 258, the width is
  // 9 bits, and widening comes at 512.
  z->codeSize = static_cast<uint16_t>(z->setCodeSize + 1);
  z->maxCodeSize = static_cast<uint16_t>(2 * z->clearCode);
  z->maxCode = static_cast<uint16_t>(z->clearCode + 2);
  z->sp = 0;
}

// Minimum code sizes above 11 would give codes wider than 12 bits: refused.
bool LzwInit(GifLzwState* z, int32_t minCodeSize) {
  if (minCodeSize < 1 || minCodeSize > 11) return false;
  std::memset(z, 0, sizeof *z);
  z->setCodeSize = static_cast<uint16_t>(minCodeSize);
  z->clearCode = static_cast<uint16_t>(1 << minCodeSize);
  z->endCode = static_cast<uint16_t>(z->clearCode + 1);
  LzwReset(z);
  // Makes the first refill in GetCode carry over buf[0] and buf[1], which the memset has cleared.
  z->lastByte = 2;
  z->fresh = 1;
  // Codes below clearCode stand for themselves; LzwNext ends its walk along a prefix chain at one
  // of these.
  for (int32_t i = 0; i < z->clearCode; ++i) z->suffix[i] = static_cast<uint16_t>(i);
  return true;
}

int32_t GetCode(GifLzwState* z, ImageStream* s) {
  if (z->curBit + z->codeSize > z->lastBit) {
    if (z->done) return kLzwEnd;
    // The last two bytes are carried over because a code may straddle two sub-blocks. Codes have
    // at most 12 bits, so no more than 11 can be left over.
    z->buf[0] = z->buf[z->lastByte - 2];
    z->buf[1] = z->buf[z->lastByte - 1];
    const int32_t count = ReadSubBlock(z, s, z->buf + 2);
    if (count == 0) z->done = 1;
    z->lastByte = 2 + count;
    // Rebases the bit position onto the new buffer, whose first 16 bits are the carried bytes:
    // with 5 bits unread, curBit becomes 11.
    z->curBit = z->curBit - z->lastBit + 16;
    z->lastBit = (2 + count) * 8;
    if (z->curBit + z->codeSize > z->lastBit) return kLzwEnd;
  }
  int32_t code = 0;
  for (int32_t i = 0; i < z->codeSize; ++i, ++z->curBit) {
    if (z->buf[z->curBit / 8] & (1 << (z->curBit % 8))) code |= 1 << i;
  }
  return code;
}

int32_t LzwNext(GifLzwState* z, ImageStream* s) {
  if (z->fresh) {
    z->fresh = 0;
    int32_t code;
    do {
      code = GetCode(z, s);
    } while (code == z->clearCode);
    if (code < 0) return code;
    // The first code must be a defined one.
    if (code >= z->clearCode) return kLzwError;
    z->firstCode = z->oldCode = static_cast<uint16_t>(code);
    return code;
  }
  // Expanded strings lie on the stack last pixel first, so popping gives them in order; a new code
  // is read only when the stack is empty.
  if (z->sp > 0) return z->stack[--z->sp];
  int32_t code;
  while ((code = GetCode(z, s)) >= 0) {
    // A clear code empties the dictionary, so the code after it has no predecessor to extend and
    // must be a literal or the end code.
    if (code == z->clearCode) {
      LzwReset(z);
      do {
        code = GetCode(z, s);
      } while (code == z->clearCode);
      if (code < 0) return code;
      if (code == z->endCode) return kLzwStop;
      if (code > z->clearCode) return kLzwError;
      z->firstCode = z->oldCode = static_cast<uint16_t>(code);
      return code;
    }
    if (code == z->endCode) {
      // Leaves the stream behind the image data. If the terminator was already read, skipping
      // again would eat bytes of the next block.
      if (!z->sawTerminator && !z->done) SkipSubBlocks(z, s);
      return kLzwStop;
    }
    const int32_t incode = code;
    // A code not yet in the table means the previous string followed by its own first pixel. That
    // pixel goes on the stack first because it comes out last. With A as the previous string, the
    // code yields AA.
    if (code >= z->maxCode) {
      z->stack[z->sp++] = z->firstCode;
      code = z->oldCode;
    }
    while (code >= z->clearCode) {
      // A string longer than the stack or a code that is its own prefix.
      if (z->sp >= 8192 || code == z->prefix[code]) return kLzwError;
      z->stack[z->sp++] = z->suffix[code];
      code = z->prefix[code];
    }
    z->firstCode = z->suffix[code];
    z->stack[z->sp++] = z->firstCode;
    // A new entry is the previous string plus the first pixel of this one. At 4096 entries the
    // table stays frozen, and the codes 12 bits wide, until the next clear code.
    if (z->maxCode < 4096) {
      z->prefix[z->maxCode] = z->oldCode;
      z->suffix[z->maxCode] = z->firstCode;
      ++z->maxCode;
      if (z->maxCode >= z->maxCodeSize && z->maxCodeSize < 4096) {
        z->maxCodeSize = static_cast<uint16_t>(z->maxCodeSize * 2);
        ++z->codeSize;
      }
    }
    // The code as read is kept, since code itself was changed while the string was unwound.
    z->oldCode = static_cast<uint16_t>(incode);
    if (z->sp > 0) return z->stack[--z->sp];
  }
  return code;
}

// Row order of an interlaced image: passes 0, 8, 16 ...; 4, 12 ...; 2, 6 ...; 1, 3 ...
struct RowOrder {
  bool interlaced;
  int32_t height;
  int32_t pass = 0;
  int32_t row = 0;
  // The next row, or -1 after the last.
  int32_t next() {
    if (!interlaced) return row < height ? row++ : -1;
    static const int32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    while (pass < 4) {
      // For height 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9. A pass without rows
      // is stepped over.
      const int32_t r = start[pass] + row * step[pass];
      if (r < height) {
        ++row;
        return r;
      }
      ++pass;
      row = 0;
    }
    return -1;
  }
};

// The descriptor's size governs how many indices must be pulled from the LZW data, the clipped
// size what is stored.
struct ImageDesc {
  int32_t width, height;  // of the descriptor
  int32_t outWidth, outHeight;  // clipped to the logical screen
  bool interlaced;
};

// Palette-index output at the image's (clipped) size.
KrBitmapInfoHeader* DecodePalettized(GifDecoder* d, ImageStream* s, const ImageDesc& im,
                                     const uint8_t* table, int32_t depth, int32_t transIndex,
                                     const ImageDecodeParams* params) {
  GifLzwState* z = d->m_pLzw;
  if (!LzwInit(z, s->readByte())) return nullptr;
  // Depths 2 to 4 use 4 bits, and 5 to 8 use 8.
  const int32_t bits = depth >= 5 ? 8 : depth == 1 ? 1 : 4;
  KrBitmapInfoHeader* out = DibAlloc(im.outWidth, im.outHeight, bits);
  if (!out) return nullptr;
  d->m_pResult = out;
  // Rows of 1 and 4 bits are built with OR, so they must start at zero; rows never reached show
  // index 0.
  std::memset(reinterpret_cast<uint8_t*>(out) + 40, 0, static_cast<size_t>(KrDibBlockSize(out) - 40));
  const uint32_t colorKey = params ? params->colorKey : ImageDecodeParams::kNone;
  if (transIndex != ImageStream::kNoIndex || colorKey != ImageDecodeParams::kNone) {
    // Starts fully opaque; only transparent pixels are set to 0 later.
    d->m_pMask = DibAllocLevelPlane(im.outWidth, im.outHeight, 1);
    if (!d->m_pMask) return nullptr;
  }
  const int32_t entries = 1 << depth;
  uint8_t* palette = reinterpret_cast<uint8_t*>(out) + 40;
  for (int32_t i = 0; i < entries && i < (1 << bits); ++i) {
    // The GIF table is ordered red, green, blue; a DIB palette has blue first.
    palette[4 * i] = table[3 * i + 2];
    palette[4 * i + 1] = table[3 * i + 1];
    palette[4 * i + 2] = table[3 * i];
  }
  s->setPalette(palette, std::min(entries, 1 << bits), 3);
  s->setTransparency(transIndex, colorKey, ImageDecodeParams::kNone);
  uint8_t* pixels = reinterpret_cast<uint8_t*>(out) + KrDibPixelOffset(out);
  uint8_t* mask = d->m_pMask ? reinterpret_cast<uint8_t*>(d->m_pMask) + KrDibPixelOffset(d->m_pMask)
                             : nullptr;
  const int32_t stride = (bits * im.outWidth + 7) / 8;
  // Holds a full descriptor row, since pixels right of the screen edge still have to be decoded
  // before they are dropped.
  auto* line = static_cast<uint8_t*>(KrMalloc(std::max(im.width, 1)));
  if (!line) return nullptr;
  d->m_pWork = line;
  RowOrder order{im.interlaced, im.height};
  bool failed = false;
  for (int32_t y; (y = order.next()) >= 0;) {
    int32_t x = 0;
    for (; x < im.width; ++x) {
      const int32_t v = LzwNext(z, s);
      if (v < 0) {
        // Only corrupt data discards the picture; running out of data or an early end code keeps
        // what was decoded.
        failed = v == kLzwError;
        break;
      }
      line[x] = static_cast<uint8_t>(v);
    }
    // A partial row keeps the pixels decoded; the rest of it stays cleared.
    if (y < im.outHeight) {
      uint8_t* row = pixels + static_cast<int64_t>(y) * stride;
      const int32_t n = std::min(x, im.outWidth);
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t v = line[i];
        if (bits == 8) {
          row[i] = static_cast<uint8_t>(v);
        } else if (bits == 4) {
          row[i / 2] |= static_cast<uint8_t>((v & 15) << (i & 1 ? 0 : 4));
        } else {
          row[i / 8] |= static_cast<uint8_t>((v & 1) << (7 - i % 8));
        }
        if (mask) {
          const bool clear = s->m_pAlphaTable ? s->m_pAlphaTable[v] == 0
                             : (transIndex != ImageStream::kNoIndex &&
                                v == (static_cast<uint32_t>(transIndex) & 255)) ||
                                   (s->m_nTransIndex2 != ImageStream::kNoIndex &&
                                    v == (static_cast<uint32_t>(s->m_nTransIndex2) & 255));
          if (clear) mask[static_cast<int64_t>(y) * im.outWidth + i] = 0;
        }
      }
    }
    if (x < im.width) break;
    // The time-slice check may unwind: the buffers are held by the decoder.
    KrContainerTimeCheck();
  }
  if (failed) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  // Reads on to the end code, where LzwNext skips the remaining sub-blocks.
  LzwNext(z, s);
  // Ownership passes to the caller; the mask stays with the decoder.
  d->m_pResult = nullptr;
  return out;
}

// 16-bit output through the block converters, band by band.
KrBitmapInfoHeader* DecodeScaled(GifDecoder* d, ImageStream* s, const ImageDesc& im,
                                 const KrSize32& outSize, const uint8_t* table, int32_t depth,
                                 int32_t transIndex, const ImageDecodeParams* params) {
  GifLzwState* z = d->m_pLzw;
  if (!LzwInit(z, s->readByte())) return nullptr;
  KrBitmapInfoHeader* out = DibAlloc(outSize.width, outSize.height, 16);
  if (!out) return nullptr;
  d->m_pResult = out;
  std::memset(reinterpret_cast<uint8_t*>(out) + KrDibPixelOffset(out), 0, out->biSizeImage);
  const int32_t fy = s->m_nFactorY, ry = s->m_nRemainderY;
  const int64_t bandBytes = int64_t{im.width} * (fy + ry);
  if (bandBytes > INT32_MAX) return nullptr;
  d->m_pWork = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(std::max<int64_t>(bandBytes, 1))));
  if (!d->m_pWork) return nullptr;
  std::memset(d->m_pWork, 0, static_cast<size_t>(bandBytes));
  const uint32_t colorKey = params ? params->colorKey : ImageDecodeParams::kNone;
  const uint32_t background = params ? params->background : ImageDecodeParams::kNone;
  if (transIndex != ImageStream::kNoIndex || colorKey != ImageDecodeParams::kNone) {
    d->m_pMask = DibAllocLevelPlane(outSize.width, outSize.height, 1);
    if (!d->m_pMask) return nullptr;
  }
  s->setPalette(table, 1 << depth, 1);
  s->setTransparency(transIndex, colorKey, background);
  auto* pixels = reinterpret_cast<uint8_t*>(out) + KrDibPixelOffset(out);
  uint8_t* mask = d->m_pMask ? reinterpret_cast<uint8_t*>(d->m_pMask) + KrDibPixelOffset(d->m_pMask)
                             : nullptr;
  bool failed = false, ended = false;
  for (int32_t oy = 0; oy < outSize.height && !ended; ++oy) {
    // The last band also takes the leftover rows: with fy 3 and ry 1 the bands hold 3 rows and the
    // last one 4, which is why the buffer has room for fy + ry.
    const int32_t rows = fy + (oy == outSize.height - 1 ? ry : 0);
    for (int32_t k = 0; k < rows && !ended; ++k) {
      uint8_t* line = d->m_pWork + int64_t{k} * im.width;
      for (int32_t x = 0; x < im.width; ++x) {
        const int32_t v = LzwNext(z, s);
        if (v < 0) {
          failed = v == kLzwError;
          ended = true;
          break;
        }
        line[x] = static_cast<uint8_t>(v);
      }
      // The time-slice check after each source row, as on the palette path.
      if (!ended) KrContainerTimeCheck();
    }
    // A band cut short by the end of the data is still converted; then the outer loop ends.
    if (failed) break;
    ImageRowIndex8(s, mask ? mask + int64_t{oy} * outSize.width : nullptr,
                   reinterpret_cast<uint16_t*>(pixels + int64_t{oy} * 2 * outSize.width), d->m_pWork,
                   im.width, outSize.width, s->m_nFactorX, rows);
  }
  if (failed) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  if (!ended) LzwNext(z, s);
  KrFree(d->m_pWork);
  d->m_pWork = nullptr;
  if (background != ImageDecodeParams::kNone) {
    KrFree(d->m_pMask);  // already blended in
    d->m_pMask = nullptr;
  }
  d->m_pResult = nullptr;
  return out;
}

}  // namespace

GifDecoder::GifDecoder() {
  // The contents are left uninitialised; LzwInit clears them at the start of an image.
  m_pLzw = static_cast<GifLzwState*>(KrMalloc(static_cast<int32_t>(sizeof(GifLzwState))));
}

GifDecoder::~GifDecoder() {
  KrFree(m_pLzw);
  m_pLzw = nullptr;
}

void GifDecoder::clear() { ImageDecoder::clear(); }

bool GifReadScreen(GifDecoder* d, GifScreen* screen) {
  ImageStream* s = d->m_pStream;
  uint8_t b[13];
  if (!s || s->read(b, 13) != 13) return false;
  if (std::memcmp(b, "GIF87a", 6) != 0 && std::memcmp(b, "GIF89a", 6) != 0) return false;
  screen->width = b[6] | b[7] << 8;
  screen->height = b[8] | b[9] << 8;
  screen->flags = b[10];
  screen->background = b[11];
  screen->aspect = b[12];
  return true;
}

int32_t GifReadInfo(GifDecoder* d, ImageStream* s, KrImageInfo* info) {
  if (!d || !s || !info) return 0;
  d->m_pStream = s;
  GifScreen screen;
  if (!GifReadScreen(d, &screen)) {
    KrSetErrorCode(-4);
    return 0;
  }
  info->kind = 2;
  info->width = screen.width;
  info->height = screen.height;
  info->bitCount = static_cast<uint8_t>(screen.flags & 8);
  // The table has 3 bytes for each of its 2 << n entries, so n = 7 skips 768 bytes.
  if (screen.flags & 0x80) s->seek(3 * (2 << (screen.flags & 7)), 1);
  return 1;
}

int32_t GifReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info) {
  if (!data || length < 1) return 0;
  // The stream is declared before the decoder, which keeps a pointer to it, so the decoder is
  // destroyed first.
  ImageMemStream s;
  GifDecoder d;
  return s.Open(data, 0, length) && d.ready() && GifReadInfo(&d, &s, info) ? 1 : 0;
}

int32_t GifReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info) {
  if (!file || length < 1) return 0;
  ImageFileStream s;
  GifDecoder d;
  return s.Open(file, 0, length) && d.ready() && GifReadInfo(&d, &s, info) ? 1 : 0;
}

KrBitmapInfoHeader* GifDecodeImage(GifDecoder* d, ImageStream* s, int32_t width, int32_t height,
                                   const ImageDecodeParams* params, int32_t percent) {
  if (!d || !s || !d->ready()) return nullptr;
  d->m_pStream = s;
  s->rewindToBase();
  GifScreen screen;
  if (!GifReadScreen(d, &screen)) {
    d->clear();
    KrSetErrorCode(-4);
    return nullptr;
  }
  uint8_t global[768];
  // Entries past the end of the table that was read stay black, which matters when depth exceeds
  // the table's own size.
  std::memset(global, 0, sizeof global);
  // The colour resolution gives a first depth and a larger global table raises it: flags 0x97
  // start at 2 and end at 8.
  int32_t depth = ((screen.flags >> 4) & 7) + 1;
  const bool hasGlobal = (screen.flags & 0x80) != 0;
  if (hasGlobal) {
    const int32_t size = (screen.flags & 7) + 1;
    if (s->read(global, 3 * (1 << size)) != 3 * (1 << size)) {
      KrSetErrorCode(-4);
      return nullptr;
    }
    if (size > depth) depth = size;
  }
  int32_t transIndex = ImageStream::kNoIndex;
  // Blocks up to the image separator.
  for (;;) {
    const int32_t c = s->readByte();
    if (c < 0) {
      KrSetErrorCode(-4);
      return nullptr;
    }
    if (c == 0x2C) break;
    if (c != 0x21) continue;
    const int32_t label = s->readByte();
    if (label < 0) {
      KrSetErrorCode(-4);
      return nullptr;
    }
    if (label == 0xF9) {
      uint8_t gce[255];
      const int32_t n = ReadSubBlock(d->m_pLzw, s, gce);
      // Bit 31 is set beside the index, and DecodePalettized masks it off with 255. Of several
      // control blocks with at least 4 bytes, the last before the image counts.
      if (n >= 4) transIndex = (gce[0] & 1) ? static_cast<int32_t>(0x80000000u | gce[3]) : ImageStream::kNoIndex;
      // A count of 0 means the terminator or the end of the data was already met, so nothing is
      // left to skip.
      if (n > 0) SkipSubBlocks(d->m_pLzw, s);
    } else {
      SkipSubBlocks(d->m_pLzw, s);
    }
  }
  uint8_t desc[9];
  if (s->read(desc, 9) != 9) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  ImageDesc im{};
  im.width = desc[4] | desc[5] << 8;
  im.height = desc[6] | desc[7] << 8;
  im.interlaced = (desc[8] & 0x40) != 0;
  // The image is clipped to the logical screen (when the screen has a size).
  im.outWidth = screen.width > 0 ? std::min(im.width, screen.width) : im.width;
  im.outHeight = screen.height > 0 ? std::min(im.height, screen.height) : im.height;
  if (im.outWidth < 1 || im.outHeight < 1 ||
      int64_t{im.width} * im.height > kImageMaxSourcePixels) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  uint8_t local[768];
  const uint8_t* table = global;
  if (desc[8] & 0x80) {
    depth = (desc[8] & 7) + 1;
    std::memset(local, 0, sizeof local);
    if (s->read(local, 3 * (1 << depth)) != 3 * (1 << depth)) {
      KrSetErrorCode(-4);
      return nullptr;
    }
    table = local;
  } else if (!hasGlobal) {
    // No colour table at all: a grey ramp rather than undefined colours.
    depth = 8;
    for (int32_t i = 0; i < 256; ++i) global[3 * i] = global[3 * i + 1] = global[3 * i + 2] = static_cast<uint8_t>(i);
  }
  depth = std::clamp(depth, 1, 8);
  // Pixels outside the logical screen are decoded and dropped.
  if (percent >= 1 && percent <= 99) {
    width = KrMulDiv(width, percent, 100);
    height = KrMulDiv(height, percent, 100);
  }
  KrSize32 outSize{};
  bool scaled = false;
  ImageDecodeParams local_params;
  const ImageDecodeParams* p = params ? params : &local_params;
  // Interlaced pictures keep their palette form and are not reduced: DecodeScaled fills bands from
  // consecutive rows, and interlaced rows do not arrive in that order.
  if (!im.interlaced) {
    ImageComputeReduction(&outSize, s, im.outWidth, im.outHeight, width, height, 16, percent, nullptr);
    const bool reduce = int64_t{s->m_nFactorX} * s->m_nFactorY > 1;
    // With nothing transparent there is nowhere for the background to show through, so it is
    // removed in a local copy; params itself is const.
    if (p->colorKey == ImageDecodeParams::kNone && transIndex == ImageStream::kNoIndex) {
      local_params = *p;
      local_params.background = ImageDecodeParams::kNone;
      p = &local_params;
      scaled = reduce;
    } else {
      scaled = reduce || p->background != ImageDecodeParams::kNone ||
               transIndex != ImageStream::kNoIndex;
    }
  }
  KrBitmapInfoHeader* result;
  if (scaled) {
    if (im.width == im.outWidth) {
      result = DecodeScaled(d, s, im, outSize, table, depth, transIndex, p);
    } else {
      // Wider than the screen: decode in palette form, the rare case.
      result = DecodePalettized(d, s, im, table, depth, transIndex, p);
    }
  } else {
    result = DecodePalettized(d, s, im, table, depth, transIndex, p);
  }
  // Both paths return null with their buffers still on the decoder, and these lines release them.
  if (!result) {
    KrFree(d->m_pResult);
    d->m_pResult = nullptr;
    KrFree(d->m_pMask);
    d->m_pMask = nullptr;
    KrSetErrorCode(-1);
  }
  KrFree(d->m_pWork);
  d->m_pWork = nullptr;
  return result;
}
