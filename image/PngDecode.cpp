// PNG decoding glue. libpng reports errors by long-jumping back to the
// setjmp in the glue's own frames; nothing with a destructor lives between a
// setjmp and the libpng calls, and every buffer a decode makes is held in the
// reader so the error path frees it.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "common/context/KrThreadUse.h"
#include "common/context/WorkerThread.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// Given to libpng as its user limit: a header with a side above 1048576 raises a libpng error.
// Later size sums, such as the row pointer array, count on this bound.
constexpr png_uint_32 kMaxSide = 1u << 20;
// The most memory libpng may take for one chunk, 8 MiB, so a chunk's declared length cannot ask
// for more.
constexpr png_alloc_size_t kChunkMax = 8u * 1024 * 1024;

// libpng requires that an error handler does not return. The jump goes to the setjmp armed last on
// this png_struct, so each function that makes failing libpng calls must arm its own first; with
// none armed, png_longjmp aborts the process.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Replaces libpng's default handler, which prints warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// libpng expects exactly `length` bytes, so short reads are repeated until the request is full. A
// stream that ends or fails early becomes a libpng error, which leaves by the long jump instead of
// returning. The cap of 1 << 30 keeps each request within int32_t.
void PngReadCallback(png_structp png, png_bytep data, size_t length) {
  auto* s = static_cast<ImageStream*>(png_get_io_ptr(png));
  size_t got = 0;
  while (got < length) {
    const size_t want = std::min<size_t>(length - got, 1u << 30);
    const int32_t n = s->read(data + got, static_cast<int32_t>(want));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < length) png_error(png, "Read Error!");
}

// The engine's heap takes an int32_t size, so larger requests are refused here instead of being
// cut by the cast. libpng turns the null into an error or a failed call.
png_voidp PngMalloc(png_structp, png_alloc_size_t size) {
  return size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
}

void PngFree(png_structp, png_voidp p) { KrFree(p); }

// Everything the row loop needs, set up before it.
struct PngSetup {
  png_uint_32 width, height;
  // srcDepth and srcType describe the file; depth, type and rowBytes describe the rows after
  // libpng's transformations. A reduced palette picture without tRNS has srcType PALETTE but type
  // RGB and depth 8.
  int srcDepth, srcType, depth, type, interlace, passes;
  size_t rowBytes;
  bool reduce, hasTrns;
  int32_t outBits;
  KrBitmapInfoHeader* shared;  // the output of the other copy, or null
  KrSize32 out;
  int32_t transGrey;  // -1 none
};

uint8_t* Pixels(KrBitmapInfoHeader* dib) {
  return reinterpret_cast<uint8_t*>(dib) + KrDibPixelOffset(dib);
}

// Grey levels of 1, 2, 4 and 8-bit samples: 0/255; 0, 86, 172, 255; 17 x i; i.
void GreyRamp(uint8_t* bgr, int32_t depth, int32_t step) {
  static const uint8_t kTwoBit[4] = {0, 86, 172, 255};
  const int32_t n = 1 << depth;
  for (int32_t i = 0; i < n; ++i) {
    // The formula would give 85 and 170 for the middle 2-bit levels, hence the table. For 4 bits
    // it gives 255 * i / 15 = 17 * i.
    const uint8_t v = depth == 2 ? kTwoBit[i] : static_cast<uint8_t>(255 * i / (n - 1));
    bgr[step * i] = bgr[step * i + 1] = bgr[step * i + 2] = v;
    if (step == 4) bgr[step * i + 3] = 0;
  }
}

// Set-up steps 2-8. Returns false when the picture cannot be decoded.
bool SetUp(PngReader* r, png_structp png, png_infop info, ImageStream* s, int32_t wantW,
           int32_t wantH, const ImageDecodeParams* params, int32_t percent, PngSetup* st) {
  png_get_IHDR(png, info, &st->width, &st->height, &st->srcDepth, &st->srcType, &st->interlace,
               nullptr, nullptr);
  // The product is taken in 64 bits: two sides of 1 << 20 multiply to 1 << 40, which would wrap in
  // png_uint_32.
  if (st->width == 0 || st->height == 0 ||
      static_cast<int64_t>(st->width) * st->height > kImageMaxSourcePixels) {
    return false;
  }
  if (st->srcDepth == 16) png_set_strip_16(png);
  // Has to be requested before png_read_update_info. The result is 1 for a plain picture and 7 for
  // Adam7, and RowsCore picks its reading method by it.
  st->passes = png_set_interlace_handling(png);
  png_set_bgr(png);
  // Scales the wanted size, for example 800 at 50 percent to 400. A percent outside 1 to 99 leaves
  // the size as given.
  if (percent >= 1 && percent <= 99) {
    wantW = KrMulDiv(wantW, percent, 100);
    wantH = KrMulDiv(wantH, percent, 100);
  }
  if (!ImageComputeReduction(&st->out, s, static_cast<int32_t>(st->width),
                             static_cast<int32_t>(st->height), wantW, wantH, 16, percent, params)) {
    return false;
  }
  const uint32_t background = params ? params->background : ImageDecodeParams::kNone;
  // True when one output pixel covers at least two source pixels, or when a background has to be
  // blended in. With a background even a 1 x 1 factor goes through the block converters and gives
  // 16-bit output.
  st->reduce = int64_t{s->m_nFactorX} * s->m_nFactorY >= 2 || background != ImageDecodeParams::kNone;
  st->hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool grey = st->srcType == PNG_COLOR_TYPE_GRAY || st->srcType == PNG_COLOR_TYPE_GRAY_ALPHA;
  // Transparency values, read before the transformations change them.
  st->transGrey = -1;
  png_bytep transAlpha = nullptr;
  int numTrans = 0;
  png_color_16p transColor = nullptr;
  if (st->hasTrns) png_get_tRNS(png, info, &transAlpha, &numTrans, &transColor);
  // Expansion turns tRNS into a real alpha channel and widens small samples to 8 bits. Grey and
  // palette pictures at full size stay unexpanded so that they keep their indexed output. 16-bit
  // grey with tRNS is the exception: its key has 16 bits and could not be matched once the samples
  // are stripped to 8.
  if ((grey && st->reduce) || (grey && st->srcDepth == 16 && st->hasTrns) ||
      st->srcType == PNG_COLOR_TYPE_RGB || (st->srcType == PNG_COLOR_TYPE_PALETTE && st->reduce)) {
    png_set_expand(png);
  }
  // Must follow all png_set_ calls above and precede the queries below, which would otherwise
  // still describe the file's own rows.
  png_read_update_info(png, info);
  st->type = png_get_color_type(png, info);
  st->depth = png_get_bit_depth(png, info);
  st->rowBytes = png_get_rowbytes(png, info);
  if (st->reduce) {
    st->outBits = 16;
  } else if (st->type == PNG_COLOR_TYPE_RGB || st->type == PNG_COLOR_TYPE_RGB_ALPHA) {
    st->outBits = 16;
  } else if (st->type == PNG_COLOR_TYPE_GRAY || st->type == PNG_COLOR_TYPE_PALETTE ||
             st->type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    // Grey with alpha takes 16 bits per pixel in the source row, but its alpha goes to the mask,
    // so the picture needs 8. Otherwise depth 1 stays 1, 2 and 4 become 4, and 8 stays 8.
    const int pixelDepth = st->type == PNG_COLOR_TYPE_GRAY_ALPHA ? 16 : st->depth;
    st->outBits = pixelDepth == 1 ? 1 : pixelDepth <= 4 ? 4 : 8;
  } else {
    return false;
  }
  // Without reduction the picture comes out at its full source size, whatever size was asked for.
  if (!st->reduce) {
    st->out.width = static_cast<int32_t>(st->width);
    st->out.height = static_cast<int32_t>(st->height);
  }
  // A second copy of a split decode writes into the first copy's output and
  // keeps its palette to itself.
  const bool shared = st->shared != nullptr;
  if (shared) {
    // The second copy derives its output afresh from its own stream. If that disagrees with the
    // first copy's picture, its rows would land at wrong offsets, so it gives up.
    if (st->shared->biWidth != st->out.width || st->shared->biHeight != st->out.height ||
        st->shared->biBitCount != st->outBits) {
      return false;
    }
  } else {
    r->m_pResult = DibAlloc(st->out.width, st->out.height, st->outBits);
    if (!r->m_pResult) {
      KrSetErrorCode(-1);
      return false;
    }
    // Clears everything after the 40-byte header, so palette entries that the file does not define
    // are black.
    std::memset(reinterpret_cast<uint8_t*>(r->m_pResult) + 40, 0,
                static_cast<size_t>(KrDibBlockSize(r->m_pResult) - 40));
  }
  // Transparency.
  int32_t transIndex = ImageStream::kNoIndex;
  if (st->hasTrns) {
    if (st->srcType == PNG_COLOR_TYPE_PALETTE && transAlpha && numTrans > 0) {
      s->setAlphaTable(transAlpha, numTrans, st->srcType == PNG_COLOR_TYPE_PALETTE ? 8 : st->depth);
    } else if (grey && transColor && st->srcDepth <= 8) {
      // The key is in the file's own sample depth; the mask keeps it within that depth's levels,
      // for a 4-bit picture 0 to 15. Bit 31 then marks the value as an index rather than a colour:
      // level 5 becomes 0x80000005.
      st->transGrey = transColor->gray & ((1 << st->srcDepth) - 1);
      transIndex = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(st->transGrey));
    }
  }
  const uint32_t colorKey = params ? params->colorKey : ImageDecodeParams::kNone;
  // Made by the first copy alone; the second copy of a split writes its rows into the same mask.
  // It holds one byte per pixel, which ConvertRow relies on for its offsets.
  if (!shared &&
      ((st->type & PNG_COLOR_MASK_ALPHA) || colorKey != ImageDecodeParams::kNone || st->hasTrns)) {
    r->m_pMask = DibAllocLevelPlane(st->out.width, st->out.height, 1);
    if (!r->m_pMask) {
      KrSetErrorCode(-1);
      return false;
    }
  }
  // Palette.
  png_colorp plte = nullptr;
  int numPalette = 0;
  // Room for 256 entries of four bytes, the largest palette an output of up to 8 bits can have. It
  // keeps the second copy from writing to the shared DIB's palette while the other thread works on
  // it.
  uint8_t ownPalette[1024] = {};
  uint8_t* dibPalette = shared ? ownPalette : reinterpret_cast<uint8_t*>(r->m_pResult) + 40;
  if (png_get_PLTE(png, info, &plte, &numPalette) && plte && numPalette > 0) {
    numPalette = std::min(numPalette, 256);
    if (st->outBits <= 8) {
      // A 2-bit palette with 3 colours has outBits 4: 3 entries are copied, the other 13 stay
      // zero, and all 16 are handed to the stream.
      const int32_t n = std::min(numPalette, 1 << st->outBits);
      for (int32_t i = 0; i < n; ++i) {
        dibPalette[4 * i] = plte[i].blue;
        dibPalette[4 * i + 1] = plte[i].green;
        dibPalette[4 * i + 2] = plte[i].red;
      }
      s->setPalette(dibPalette, 1 << st->outBits, 3);
    } else {
      s->setPalette(reinterpret_cast<const uint8_t*>(plte), numPalette, 1);
    }
  } else if (grey) {
    // 16-bit samples are stripped to 8 when the rows are read, so such a picture uses the
    // 256-level ramp.
    const int32_t depth = std::min(st->srcDepth, 8);
    if (st->reduce) {
      // Expansion has widened the grey samples to 8 bits here, so the ramp has 256 levels and
      // takes 768 bytes.
      const int32_t d = st->depth;  // after expansion
      auto* ramp = static_cast<uint8_t*>(KrMalloc(3 * (1 << d)));
      if (ramp) {
        GreyRamp(ramp, d, 3);
        s->setPalette(ramp, 1 << d, 2);
      }
    } else if (st->outBits <= 8) {
      GreyRamp(dibPalette, depth, 4);
      // 2-bit pictures are widened to 4 bits: the ramp fills the first entries.
      s->setPalette(dibPalette, 1 << depth, 3);
    }
  }
  if (colorKey != ImageDecodeParams::kNone) s->m_bDither = 0;
  if (params && params->noDither) s->m_bDither = 0;
  s->setTransparency(transIndex, colorKey, params ? params->background : ImageDecodeParams::kNone);
  return true;
}

// The alpha of each palette index of a palette output.
void BuildAlphaTable(const ImageStream* s, const PngSetup& st, uint8_t* table) {
  // Starts opaque; each later step overrides the earlier ones: the tRNS alphas, then the
  // transparent grey level, then the entries close to the colour key.
  std::memset(table, 255, 256);
  if (st.hasTrns && s->m_pAlphaTable) std::memcpy(table, s->m_pAlphaTable, 256);
  if (st.transGrey >= 0) table[st.transGrey & 255] = 0;
  if (s->m_bColorKey && s->m_pPalette) {
    for (int32_t i = 0; i < s->m_nPaletteCount; ++i) {
      const uint8_t* e = s->m_pPalette + 3 * i;
      // Palette entries are read as blue, green, red while the key is red, green, blue, hence the
      // crossed indices. The limit is a squared distance of 100: a difference of 5 in each channel
      // gives 75 and is transparent, 10 in one channel gives 100 and is not.
      const int dr = e[2] - s->m_KeyRGB[0], dg = e[1] - s->m_KeyRGB[1], db = e[0] - s->m_KeyRGB[2];
      if (dr * dr + dg * dg + db * db < 100) table[i] = 0;
    }
  }
}

// One output row from `rows` source rows (stride rowBytes).
void ConvertRow(KrBitmapInfoHeader* dib, KrBitmapInfoHeader* maskDib, ImageStream* s,
                const PngSetup& st, int32_t oy, const uint8_t* src, int32_t rows,
                const uint8_t* alphaTable) {
  const int32_t outW = st.out.width;
  // Rows are rounded up to whole bytes only, without padding to four, and the top row comes first:
  // 5 pixels of 4 bits are 20 bits, so 3 bytes. The mask has its own stride of outW bytes.
  const int64_t stride = (int64_t{st.outBits} * outW + 7) / 8;
  uint8_t* row = Pixels(dib) + stride * oy;
  uint8_t* mask = maskDib ? Pixels(maskDib) + int64_t{outW} * oy : nullptr;
  const int32_t rb = static_cast<int32_t>(st.rowBytes);
  auto* out16 = reinterpret_cast<uint16_t*>(row);
  if (st.reduce || st.outBits == 16) {
    const int32_t fx = st.reduce ? s->m_nFactorX : 1;
    // The number of rows is passed in instead of using the factor, because the last output row may
    // also cover the remainder rows.
    const int32_t fy = st.reduce ? rows : 1;
    switch (st.type) {
      case PNG_COLOR_TYPE_RGB:
        ImageRowBgr(s, mask, out16, src, rb, outW, fx, fy, 3);
        break;
      case PNG_COLOR_TYPE_RGB_ALPHA:
        ImageRowBgra(s, mask, out16, src, rb, outW, fx, fy, 4);
        break;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        ImageRowGreyAlpha(s, mask, out16, src, rb, outW, fx, fy);
        break;
      default:
        if (st.depth == 1) {
          ImageRowIndex1(s, mask, out16, src, rb, outW, fx, fy);
        } else if (st.depth == 2) {
          ImageRowIndex2(s, mask, out16, src, rb, outW, fx, fy);
        } else if (st.depth == 4) {
          ImageRowIndex4(s, mask, out16, src, rb, outW, fx, fy);
        } else {
          ImageRowIndex8(s, mask, out16, src, rb, outW, fx, fy);
        }
        break;
    }
    return;
  }
  // Palette output at full size.
  if (st.type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    // Source pixels are pairs of grey and alpha. The grey byte serves directly as index into the
    // 256-level ramp, and the alpha goes straight to the mask, so the alpha table is not used for
    // this type.
    for (int32_t x = 0; x < outW; ++x) {
      row[x] = src[2 * x];
      if (mask) mask[x] = src[2 * x + 1];
    }
  } else if (st.depth == 2) {
    ImageExpand2To4(s, row, src, outW);
  } else {
    // Takes the smaller of the two row sizes, so neither the output row nor the source row is
    // overrun.
    std::memcpy(row, src, static_cast<size_t>(std::min<int64_t>(stride, rb)));
  }
  if (!mask || st.type == PNG_COLOR_TYPE_GRAY_ALPHA) return;
  // The indices are read back from the finished output row, so 2-bit pictures are handled in their
  // widened 4-bit form. The leftmost pixel sits in the high bits: with 4 bits, x = 3 is the low
  // half of byte 1; with 1 bit, x = 10 is byte 1 shifted right by 5.
  for (int32_t x = 0; x < outW; ++x) {
    uint32_t index;
    if (st.outBits == 8) {
      index = row[x];
    } else if (st.outBits == 4) {
      index = (row[x / 2] >> (x & 1 ? 0 : 4)) & 15;
    } else {
      index = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    mask[x] = alphaTable[index];
  }
}

// Set-up under the libpng error return: 1, with st filled.
int SetUpCore(PngReader* r, ImageStream* s, int32_t wantW, int32_t wantH,
              const ImageDecodeParams* params, int32_t percent, PngSetup* st) {
  auto* png = static_cast<png_structp>(r->m_pPng);
  auto* info = static_cast<png_infop>(r->m_pInfo);
  // A libpng error in any call below comes back here with a nonzero value. Whatever SetUp had
  // allocated by then hangs on the reader, and Decode frees it through DropDecode.
  if (setjmp(png_jmpbuf(png))) return 0;
  png_set_read_fn(png, s, PngReadCallback);
  // Makes libpng store the chunks it does not know; FinishRead frees them after the picture.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
  png_read_info(png, info);
  if (!SetUp(r, png, info, s, wantW, wantH, params, percent, st)) return 0;
  // ConvertRow passes the row size on as int32_t, so larger rows are refused before any is read.
  if (st->rowBytes == 0 || st->rowBytes > INT32_MAX) return 0;
  return 1;
}

// Output rows [first, end) under the libpng error return; the source rows
// before `first` are read and dropped. 1 on success. With `budget` the
// engine's time budget is tested every tenth of the picture's rows (every
// row of a picture under ten rows high); the test may unwind a cancelled job
// out of here, and the caller frees the reader's buffers.
int RowsCore(PngReader* r, ImageStream* s, const PngSetup& st, KrBitmapInfoHeader* dib,
             KrBitmapInfoHeader* mask, int32_t first, int32_t end, bool worker, bool budget) {
  auto* png = static_cast<png_structp>(r->m_pPng);
  uint8_t alphaTable[256];
  const int64_t every = std::max<int64_t>(int64_t{st.height} / 10, 1);
  // Kept in memory across libpng's long jump back to the setjmp below.
  volatile int64_t read = 0;
  auto testBudget = [&]() {
    read = read + 1;
    if (budget && read % every == 0) KrContainerTimeCheck();
  };
  // Armed anew because the frame that held the setjmp of SetUpCore has returned, and a jump into
  // it would be undefined.
  if (setjmp(png_jmpbuf(png))) return 0;
  BuildAlphaTable(s, st, alphaTable);
  const int64_t rb = static_cast<int64_t>(st.rowBytes);
  const int32_t fy = st.reduce ? s->m_nFactorY : 1;
  // Source rows left over by the division go to the last output row: with a factor of 4 and a
  // remainder of 3, it is built from 7 rows and the others from 4.
  const int32_t ry = st.reduce ? s->m_nRemainderY : 0;
  // Adam7 spreads the pixels of a row over several passes, so no row is complete until the last
  // pass. That takes a buffer for the whole picture, and a picture of more than INT32_MAX bytes
  // fails.
  if (st.passes > 1) {
    // Interlaced: the whole picture, then conversion.
    const int64_t bytes = rb * st.height;
    if (bytes > INT32_MAX) return 0;
    r->m_pRows = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes)));
    r->m_pRowPointers = static_cast<uint8_t**>(
        KrMalloc(static_cast<int32_t>(sizeof(uint8_t*) * st.height)));
    // One of the two may have been allocated; it stays in the reader for the caller to free.
    if (!r->m_pRows || !r->m_pRowPointers) return 0;
    for (png_uint_32 y = 0; y < st.height; ++y) r->m_pRowPointers[y] = r->m_pRows + rb * y;
    png_read_image(png, r->m_pRowPointers);
    for (int32_t oy = first; oy < end; ++oy) {
      const int32_t rows = fy + (oy == st.out.height - 1 ? ry : 0);
      // The band starts at rb * fy * oy also for the last row, since only its length grows by the
      // remainder.
      ConvertRow(dib, mask, s, st, oy, r->m_pRows + rb * fy * oy, rows, alphaTable);
      for (int32_t k = 0; k < rows; ++k) testBudget();
    }
    return 1;
  }
  // Sized for the largest band, that of the last output row; the other bands use only its first
  // part.
  const int64_t bytes = rb * (fy + ry);
  if (bytes > INT32_MAX) return 0;
  r->m_pRows = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (!r->m_pRows) return 0;
  // The compressed data can only be read from the start, so a copy that begins lower must decode
  // the rows above as well. All of them overwrite the first row of the buffer. With first = 5 and
  // a factor of 4, that is 20 rows.
  for (int64_t k = 0; k < int64_t{first} * fy; ++k) png_read_row(png, r->m_pRows, nullptr);
  for (int32_t oy = first; oy < end; ++oy) {
    // Tested for each output row, so the worker's half stops soon after the calling half fails.
    if (worker && KrIsWorkerCancelled()) return 0;
    const int32_t rows = fy + (oy == st.out.height - 1 ? ry : 0);
    for (int32_t k = 0; k < rows; ++k) {
      png_read_row(png, r->m_pRows + rb * k, nullptr);
      testBudget();
    }
    ConvertRow(dib, mask, s, st, oy, r->m_pRows, rows, alphaTable);
  }
  return 1;
}

// ---- The split over the worker ---------------------------------------------------

constexpr int32_t kPngTaskKind = 15;

// What both halves share. It lives in Decode's frame, so neither half may still run when startJob
// returns. The pictures are reached through main; the second reader has only its own libpng state
// and row buffer.
struct PngSplitShared {
  PngReader* main;
  ImageStream* mainStream;
  const PngSetup* mainSetup;
  PngReader* second;
  ImageStream* secondStream;
  int32_t wantW, wantH, percent;
  const ImageDecodeParams* params;
  // Atomic because both threads may write it. A half only ever sets it to 1, so neither can undo
  // the other's failure.
  std::atomic<int32_t> failed;
};

struct PngHalf {
  // Must stay the first member: Decode hands startJob the address of the range, and RunPngHalf
  // casts that pointer back to the whole PngHalf.
  KrWorkerRange range;
  PngSplitShared* shared;
};

int32_t RunPngHalf(void* job) {
  auto* half = static_cast<PngHalf*>(job);
  PngSplitShared* sh = half->shared;
  PngReader* main = sh->main;
  // This half uses the set-up Decode has already done on the main reader, and starts at row 0
  // whatever its range's start says. The other branch needs a full set-up on its own reader and
  // stream.
  if (IsWorkerThread()) {
    // The calling thread: the rows from the top to the cut.
    // Neither copy of a split decode hands the engine over: the other copy
    // writes into the same picture meanwhile.
    if (!RowsCore(main, sh->mainStream, *sh->mainSetup, main->m_pResult, main->m_pMask, 0,
                  half->range.end, false, false)) {
      sh->failed = 1;
      // Without the picture's upper rows the lower ones are useless, so the other half is told to
      // stop.
      KrSetWorkerCancel(true);
    }
    return 1;
  }
  PngSetup st{};
  // Set before SetUpCore, which then checks its output against this picture instead of allocating
  // a picture and mask of its own.
  st.shared = main->m_pResult;
  // The second stream's dither row starts at the first output row of its share, not at the top of
  // the picture.
  sh->secondStream->m_nDitherRow = half->range.first;
  if (!SetUpCore(sh->second, sh->secondStream, sh->wantW, sh->wantH, sh->params, sh->percent,
                 &st) ||
      !RowsCore(sh->second, sh->secondStream, st, main->m_pResult, main->m_pMask,
                half->range.first, half->range.end, true, false)) {
    // Failure travels through this flag, not the return value, which is 1 in either case.
    sh->failed = 1;
  }
  return 1;
}

// The chunks after the image data; their errors do not undo the picture.
void FinishRead(PngReader* r) {
  auto* png = static_cast<png_structp>(r->m_pPng);
  // Needs its own setjmp: the one in RowsCore is gone. An error here just ends the reading, as the
  // pixels are already complete.
  if (setjmp(png_jmpbuf(png))) return;
  png_read_end(png, static_cast<png_infop>(r->m_pEnd));
  png_free_data(png, static_cast<png_infop>(r->m_pInfo), PNG_FREE_UNKN, -1);
}

}  // namespace

// Cannot report failure, so it leaves the members null where libpng gave nothing; ready() must be
// tested before use. The limits are set before anything is read.
PngReader::PngReader() {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning,
                                             nullptr, PngMalloc, PngFree);
  if (!png) return;
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kChunkMax);
  png_set_chunk_cache_max(png, 1000);
  m_pPng = png;
  m_pInfo = png_create_info_struct(png);
  m_pEnd = png_create_info_struct(png);
}

PngReader::~PngReader() { Close(); }

// Sets each pointer to null, so the destructor after an explicit Close does not destroy the libpng
// structures a second time. Afterwards ready() is false and the reader cannot decode any more.
void PngReader::Close() {
  KrFree(m_pRows);
  m_pRows = nullptr;
  KrFree(m_pRowPointers);
  m_pRowPointers = nullptr;
  if (m_pPng) {
    png_structp png = static_cast<png_structp>(m_pPng);
    png_infop info = static_cast<png_infop>(m_pInfo);
    png_infop end = static_cast<png_infop>(m_pEnd);
    png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
  }
  m_pPng = m_pInfo = m_pEnd = nullptr;
  release();
}

// Reads up to the image data, which moves both the stream and the libpng structures past the
// header. Those structures serve one picture, so a later decode needs a new reader.
int32_t PngReadInfo(PngReader* r, ImageStream* s, KrImageInfo* info) {
  if (!r || !r->ready() || !s || !info) return 0;
  auto* png = static_cast<png_structp>(r->m_pPng);
  auto* pinfo = static_cast<png_infop>(r->m_pInfo);
  r->m_pStream = s;
  if (setjmp(png_jmpbuf(png))) {
    KrSetErrorCode(-4);
    return 0;
  }
  png_set_read_fn(png, s, PngReadCallback);
  png_read_info(png, pinfo);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0;
  if (!png_get_IHDR(png, pinfo, &w, &h, &depth, &type, nullptr, nullptr, nullptr)) {
    KrSetErrorCode(0);
    return 0;
  }
  info->kind = 3;
  info->width = static_cast<int32_t>(w);
  info->height = static_cast<int32_t>(h);
  // No transformation is set, so this is the file's own pixel size: 8-bit RGBA gives 32, 16-bit
  // RGBA 64.
  info->bitCount = static_cast<uint8_t>(depth * png_get_channels(png, pinfo));
  return 1;
}

// Walks the chunks by hand, without libpng and without testing checksums. The outputs may be
// written even when the answer is false, so look at the result first.
bool PngResolution(const uint8_t* data, int32_t length, int32_t* dpiX, int32_t* dpiY) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data == nullptr || length < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  auto word = [data](int64_t at) {
    return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
           static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
  };
  for (int64_t at = 8; at + 8 <= length;) {
    const uint32_t size = word(at);
    const uint8_t* type = data + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
    if (std::memcmp(type, "pHYs", 4) == 0) {
      // The chunk's 9 data bytes start at at + 8: x, y, then the unit at at + 16, where 1 means
      // metre. The bounds are tested before the unit is read.
      if (size < 9 || at + 8 + 9 > length || data[at + 16] != 1) return false;
      const uint32_t x = word(at + 8), y = word(at + 12);
      if (x == 0 || y == 0 || x > 4000000 || y > 4000000) return false;
      // Pixels per metre to dots per inch, rounded.
      *dpiX = static_cast<int32_t>((int64_t{x} * 254 + 5000) / 10000);
      *dpiY = static_cast<int32_t>((int64_t{y} * 254 + 5000) / 10000);
      return *dpiX > 0 && *dpiY > 0;
    }
    // Steps over the length, type and checksum, 12 bytes in all, plus the data. In 64 bits a huge
    // declared size cannot wrap; it just ends the loop.
    at += int64_t{size} + 12;
  }
  return false;
}

int32_t PngReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info) {
  if (!data || length < 1) return 0;
  // Declared before the reader, so the reader is destroyed first, while the stream it points to
  // still exists.
  ImageMemStream s;
  PngReader r;
  return s.Open(data, 0, length) && PngReadInfo(&r, &s, info) ? 1 : 0;
}

int32_t PngReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info) {
  if (!file || length < 1) return 0;
  ImageFileStream s;
  PngReader r;
  return s.Open(file, 0, length) && PngReadInfo(&r, &s, info) ? 1 : 0;
}

int32_t PngReadInfoFromOle(KrStream* stream, int32_t length, int32_t offset, KrImageInfo* info) {
  if (!stream || length < 1) return 0;
  ImageOleStream s;
  PngReader r;
  // Open takes the offset before the length, the reverse of this function's own parameters.
  return s.Open(stream, offset, length) && PngReadInfo(&r, &s, info) ? 1 : 0;
}

namespace {

// Undoes a failed decode but keeps the libpng structures, which Close destroys. The pointers
// become null so that Close does not free the buffers again.
void DropDecode(PngReader* r) {
  KrFree(r->m_pResult);
  r->m_pResult = nullptr;
  KrFree(r->m_pMask);
  r->m_pMask = nullptr;
  KrFree(r->m_pRows);
  r->m_pRows = nullptr;
  KrFree(r->m_pRowPointers);
  r->m_pRowPointers = nullptr;
}

KrBitmapInfoHeader* Decode(PngReader* r, ImageStream* s, ImageStream* second, int32_t width,
                           int32_t height, const ImageDecodeParams* params, int32_t percent) {
  if (!r || !r->ready() || !s) return nullptr;
  r->m_pStream = s;
  PngSetup st{};
  if (!SetUpCore(r, s, width, height, params, percent, &st)) {
    DropDecode(r);
    return nullptr;
  }
  bool split = false;
  int ok = 1;
  // Non-interlaced pictures without grey-and-alpha rows split at 5/8: the
  // worker's copy reads and drops the rows before its share.
  if (second && s->readableInParallel() && second->readableInParallel() && st.passes == 1 &&
      st.type != PNG_COLOR_TYPE_GRAY_ALPHA && st.out.height >= 8 &&
      KrUseThreadsFor(kPngTaskKind,
                      static_cast<int32_t>(std::min<int64_t>(int64_t{st.out.width} * st.out.height,
                                                             INT32_MAX)),
                      st.out.height, 0)) {
    WorkerThread* worker = WorkerThread::instance(true);
    PngReader* other = nullptr;
    // No worker or no memory for the second reader is not an error: split stays false and one
    // thread decodes the whole picture.
    try {
      other = worker ? new PngReader() : nullptr;
    } catch (...) {
      other = nullptr;
    }
    if (other && other->ready()) {
      other->m_pStream = second;
      PngSplitShared shared{r, s, &st, other, second, width, height, percent, params, {0}};
      // For 800 rows the cut is 200 and the middle of the range is row 500. The calling half does
      // rows 0 to 499, the worker the remaining 300, which makes up for the 500 rows it has to
      // read and drop.
      const int32_t cut = st.out.height / 4;  // the middle of [h/4, h) is 5/8 of h
      PngHalf own{{kPngTaskKind, 0, 0, cut, st.out.height}, &shared};
      PngHalf theirs{{kPngTaskKind, 0, 0, cut, st.out.height}, &shared};
      KrWorkerRange range{kPngTaskKind, 0, 0, cut, st.out.height};
      // If the job is not started, the main reader has read no rows yet, so the single-thread path
      // below can still use it from the top.
      split = worker->startJob(&range, RunPngHalf, &theirs.range, &own.range) == 1;
      if (split) {
        // Clears the request a failed calling half may have raised, so that it does not stop a
        // later job.
        KrSetWorkerCancel(false);
        ok = shared.failed ? 0 : 1;
      }
    }
    // Frees only the second copy's own state: its m_pResult and m_pMask were left null, as it
    // wrote into the main reader's picture.
    delete other;
  }
  if (!split) {
    try {
      ok = RowsCore(r, s, st, r->m_pResult, r->m_pMask, 0, st.out.height, false, true);
    } catch (...) {
      // A job cancelled while the engine was handed over.
      DropDecode(r);
      throw;
    }
    // Not done after a split: there the main reader stopped at the cut, with image rows still
    // unread before the end chunks.
    if (ok) FinishRead(r);
  }
  if (!ok) {
    DropDecode(r);
    return nullptr;
  }
  KrFree(r->m_pRows);
  r->m_pRows = nullptr;
  KrFree(r->m_pRowPointers);
  r->m_pRowPointers = nullptr;
  // Ownership of the picture passes to the caller, so the reader must forget it or Close would
  // free it. The mask stays with the reader.
  KrBitmapInfoHeader* result = r->m_pResult;
  r->m_pResult = nullptr;
  return result;
}

}  // namespace

KrBitmapInfoHeader* PngDecodeToDibOneStream(PngReader* r, ImageStream* s, int32_t width,
                                            int32_t height, const ImageDecodeParams* params,
                                            int32_t percent) {
  // Without a second stream the decode is never split.
  return Decode(r, s, nullptr, width, height, params, percent);
}

KrBitmapInfoHeader* PngDecodeToDib(PngReader* r, ImageStream* s, ImageStream* second,
                                   int32_t width, int32_t height, const ImageDecodeParams* params,
                                   int32_t percent) {
  return Decode(r, s, second, width, height, params, percent);
}
