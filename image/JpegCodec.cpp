#include "image/JpegCodec.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <cstring>

#include "common/KrFile.h"
#include "common/KrHeap.h"
#include "common/KrMath.h"
#include "common/KrSetErrorCode.h"
#include "image/DibAlloc.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "platform/BFile.h"

namespace {

constexpr long kMaxJpegMemory = 256L * 1024 * 1024;
constexpr int32_t kIoBuffer = 16384;

struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  longjmp(err->jump, 1);
}

void OutputMessage(j_common_ptr) {}

struct JpegSource {
  jpeg_source_mgr pub;
  ImageStream* stream;
  JOCTET buffer[kIoBuffer];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  int32_t n = src->stream->read(src->buffer, kIoBuffer);
  if (n <= 0) {
    // Data that ends early: an end-of-image marker lets libjpeg finish with
    // what it has (the rest of the picture stays as decoded so far).
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  while (count > 0) {
    if (src->pub.bytes_in_buffer == 0) FillInput(cinfo);
    const long take = std::min<long>(count, static_cast<long>(src->pub.bytes_in_buffer));
    src->pub.next_input_byte += take;
    src->pub.bytes_in_buffer -= static_cast<size_t>(take);
    count -= take;
  }
}

void TermSource(j_decompress_ptr) {}

void InstallSource(j_decompress_ptr cinfo, JpegSource* src, ImageStream* s) {
  src->stream = s;
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInput;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
}

void SetUpErrors(JpegError* err, j_common_ptr cinfo) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.output_message = OutputMessage;
}

// What the decode holds; freed by the caller when the decode fails.
struct JpegDecodeBuffers {
  KrBitmapInfoHeader* dib;
  KrBitmapInfoHeader* mask;
  uint8_t* row;
};

int ReadInfoCore(ImageStream* s, KrImageInfo* info) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegSource src;
  SetUpErrors(&err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  InstallSource(&cinfo, &src, s);
  jpeg_read_header(&cinfo, TRUE);
  info->kind = 1;
  info->width = static_cast<int32_t>(cinfo.image_width);
  info->height = static_cast<int32_t>(cinfo.image_height);
  if (cinfo.saw_JFIF_marker) {
    if (cinfo.density_unit == 1) {
      info->dpiX = cinfo.X_density;
      info->dpiY = cinfo.Y_density;
    } else if (cinfo.density_unit == 2) {
      info->dpiX = cinfo.X_density * 100 / 254;
      info->dpiY = cinfo.Y_density * 100 / 254;
    } else if (cinfo.density_unit == 0) {
      info->dpiX = info->dpiY = 96;
    }
  }
  info->bitCount = cinfo.num_components == 1 ? 8 : 24;
  jpeg_destroy_decompress(&cinfo);
  return 1;
}

int DecodeCore(ImageStream* s, int32_t wantW, int32_t wantH, const ImageDecodeParams* params,
               int32_t percent, JpegDecodeBuffers* b) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegSource src;
  SetUpErrors(&err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    KrSetErrorCode(-4);
    return 0;
  }
  jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  // Pictures whose decode would need more memory fail instead of swapping.
  cinfo.mem->max_memory_to_use = kMaxJpegMemory;
  InstallSource(&cinfo, &src, s);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.do_block_smoothing = FALSE;
  const bool scaled = percent >= 1 && percent <= 99;
  const int32_t fitW = scaled ? KrMulDiv(wantW, percent, 100) : wantW;
  const int32_t fitH = scaled ? KrMulDiv(wantH, percent, 100) : wantH;
  const int32_t imageW = static_cast<int32_t>(cinfo.image_width);
  const int32_t imageH = static_cast<int32_t>(cinfo.image_height);
  KrSize32 target{};
  if (!ImageComputeReduction(&target, s, imageW, imageH, fitW, fitH, 16, percent, params)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  s->m_nRemainderX = s->m_nRemainderY = 0;
  const float r = std::max(static_cast<float>(target.width) / static_cast<float>(imageW),
                           static_cast<float>(target.height) / static_cast<float>(imageH));
  cinfo.scale_num = static_cast<unsigned>(JpegScaleNumFor(r));
  cinfo.scale_denom = 8;
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    cinfo.out_color_space = JCS_CMYK;
  } else if (cinfo.num_components != 1) {
    cinfo.out_color_space = JCS_RGB;
  }
  jpeg_calc_output_dimensions(&cinfo);
  const int32_t outW0 = static_cast<int32_t>(cinfo.output_width);
  const int32_t outH0 = static_cast<int32_t>(cinfo.output_height);
  // DCT scaling stops at 1/8: a picture still well above the fitted size is
  // reduced further by whole factors while its rows are converted.
  int32_t fx = 1, fy = 1;
  if (target.width >= 1 && target.height >= 1) {
    fx = std::max(1, outW0 / std::max(target.width, 1));
    fy = std::max(1, outH0 / std::max(target.height, 1));
    if (fx < 2 || fy < 2) fx = fy = 1;
  }
  const int32_t outW = outW0 / fx, outH = outH0 / fy;
  const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
  const int32_t bits = grey && fx == 1 ? 8 : 16;
  if (KrDibSizeFor(nullptr, outW, outH, bits) == 0) {
    jpeg_destroy_decompress(&cinfo);
    KrSetErrorCode(-1);
    return 0;
  }
  jpeg_start_decompress(&cinfo);
  b->dib = DibAlloc(outW, outH, bits);
  if (!b->dib) {
    jpeg_destroy_decompress(&cinfo);
    KrSetErrorCode(-1);
    return 0;
  }
  uint8_t* palette = reinterpret_cast<uint8_t*>(b->dib) + 40;
  uint8_t greyTable[768];
  for (int32_t i = 0; i < 256; ++i) {
    if (bits == 8) {
      palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
      palette[4 * i + 3] = 0;
    }
    greyTable[3 * i] = greyTable[3 * i + 1] = greyTable[3 * i + 2] = static_cast<uint8_t>(i);
  }
  const uint32_t colorKey = params ? params->colorKey : ImageDecodeParams::kNone;
  if (colorKey != ImageDecodeParams::kNone) {
    b->mask = DibAllocLevelPlane(outW, outH, 1);
    if (!b->mask) {
      jpeg_destroy_decompress(&cinfo);
      KrSetErrorCode(-1);
      return 0;
    }
  }
  if (grey) s->setPalette(greyTable, 256, 1);  // a copy the stream owns
  s->setTransparency(ImageStream::kNoIndex, colorKey, ImageDecodeParams::kNone);
  if (params && params->noDither) s->m_bDither = 0;
  s->m_nFactorX = fx;
  s->m_nFactorY = fy;
  s->m_nRemainderX = outW0 - outW * fx;
  const int32_t comps = cinfo.output_components;
  const bool direct = bits == 8 && comps == 1;
  const int64_t rowBytes = int64_t{outW0} * comps;
  if (!direct) {
    b->row = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(rowBytes * fy)));
    if (!b->row) {
      jpeg_destroy_decompress(&cinfo);
      KrSetErrorCode(-1);
      return 0;
    }
  }
  const int32_t stride = (bits * outW + 7) / 8;
  uint8_t* pixels = reinterpret_cast<uint8_t*>(b->dib) + KrDibPixelOffset(b->dib);
  uint8_t* maskPixels = b->mask ? reinterpret_cast<uint8_t*>(b->mask) + KrDibPixelOffset(b->mask)
                                : nullptr;
  for (int32_t oy = 0; oy < outH; ++oy) {
    uint8_t* row = pixels + int64_t{stride} * oy;
    if (direct) {
      JSAMPROW line = row;
      jpeg_read_scanlines(&cinfo, &line, 1);
      continue;
    }
    for (int32_t k = 0; k < fy; ++k) {
      JSAMPROW line = b->row + rowBytes * k;
      jpeg_read_scanlines(&cinfo, &line, 1);
    }
    uint8_t* maskRow = maskPixels ? maskPixels + int64_t{outW} * oy : nullptr;
    auto* out16 = reinterpret_cast<uint16_t*>(row);
    if (cinfo.out_color_space == JCS_CMYK) {
      ImageRowCmyk(s, maskRow, out16, b->row, static_cast<int32_t>(rowBytes), outW, fx, fy);
    } else if (comps == 1) {
      ImageRowIndex8(s, maskRow, out16, b->row, static_cast<int32_t>(rowBytes), outW, fx, fy);
    } else {
      ImageRowRgb(s, maskRow, out16, b->row, static_cast<int32_t>(rowBytes), outW, fx, fy, 3);
    }
  }
  // The rows past the last band and the trailer are not needed.
  jpeg_destroy_decompress(&cinfo);
  return 1;
}

// ---- Encoding -------------------------------------------------------------------

struct JpegDestination {
  jpeg_destination_mgr pub;
  ImageOutStream* out;
  JOCTET buffer[kIoBuffer];
};

void InitDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kIoBuffer;
}

boolean EmptyOutput(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
  if (d->out->write(d->buffer, kIoBuffer) != kIoBuffer) ERREXIT(cinfo, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kIoBuffer;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
  const int32_t n = kIoBuffer - static_cast<int32_t>(d->pub.free_in_buffer);
  if (n > 0 && d->out->write(d->buffer, n) != n) ERREXIT(cinfo, JERR_FILE_WRITE);
}

int EncodeCore(ImageOutStream* out, const KrBitmapInfoHeader* h, const uint8_t* bits,
               int32_t quality, uint8_t** row) {
  jpeg_compress_struct cinfo;
  JpegError err;
  JpegDestination dest;
  SetUpErrors(&err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    KrSetErrorCode(-1);
    return 0;
  }
  jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  dest.out = out;
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutput;
  dest.pub.term_destination = TermDestination;
  cinfo.dest = &dest.pub;
  const int32_t width = h->biWidth, height = h->biHeight, bitCount = h->biBitCount;
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (h->biXPelsPerMeter > 0 && h->biYPelsPerMeter > 0) {
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(KrMulDiv(h->biXPelsPerMeter, 254, 10000));
    cinfo.Y_density = static_cast<UINT16>(KrMulDiv(h->biYPelsPerMeter, 254, 10000));
  }
  jpeg_start_compress(&cinfo, TRUE);
  *row = static_cast<uint8_t*>(KrMalloc(3 * width));
  if (!*row) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  const int64_t stride = (int64_t{bitCount} * width + 7) / 8;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = bits + stride * y;
    uint8_t* buf = *row;
    if (bitCount == 24) {
      std::memcpy(buf, src, static_cast<size_t>(3 * width));
    } else if (bitCount == 32) {
      for (int32_t x = 0; x < width; ++x) {
        buf[3 * x] = src[4 * x + 2];
        buf[3 * x + 1] = src[4 * x + 1];
        buf[3 * x + 2] = src[4 * x];
      }
    } else if (bitCount == 16) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t v = src[2 * x] | uint32_t{src[2 * x + 1]} << 8;
        const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
        buf[3 * x] = static_cast<uint8_t>(r == 248 ? 255 : r);
        buf[3 * x + 1] = static_cast<uint8_t>(g == 252 ? 255 : g);
        buf[3 * x + 2] = static_cast<uint8_t>(b == 248 ? 255 : b);
      }
    }
    JSAMPROW line = buf;
    if (jpeg_write_scanlines(&cinfo, &line, 1) != 1) {
      jpeg_destroy_compress(&cinfo);
      return 0;
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 1;
}

}  // namespace

int32_t JpegScaleNumFor(float r) {
  if (r == 0.0f) return 8;
  if (r > 1.0f) {
    if (r < 1.125f) return 9;
    if (r >= 1.875f) return 16;
    return 9 + static_cast<int32_t>((r - 1.0f) / 0.125f);
  }
  if (r < 0.125f) return 1;
  if (r >= 0.875f) return 8;
  return 1 + static_cast<int32_t>(r / 0.125f);
}

int32_t JpegReadInfo(ImageStream* s, KrImageInfo* info) {
  if (!s || !info) return 0;
  return ReadInfoCore(s, info);
}

int32_t JpegReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info) {
  if (!data || length < 1) return 0;
  ImageMemStream s;
  return s.Open(data, 0, length) && JpegReadInfo(&s, info) ? 1 : 0;
}

int32_t JpegReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info) {
  if (!file || length < 1) return 0;
  ImageFileStream s;
  return s.Open(file, 0, length) && JpegReadInfo(&s, info) ? 1 : 0;
}

int32_t JpegReadInfoFromStream(KrStream* stream, int32_t length, int32_t position,
                               KrImageInfo* info) {
  ImageOleStream s;
  return s.Open(stream, position, length) && JpegReadInfo(&s, info) ? 1 : 0;
}

KrBitmapInfoHeader* JpegDecodeOneStream(ImageStream* s, int32_t width, int32_t height,
                                        const ImageDecodeParams* params, int32_t percent,
                                        KrBitmapInfoHeader** mask) {
  if (mask) *mask = nullptr;
  if (!s) return nullptr;
  if (s->kind() != ImageStream::kMemoryInflate && s->kind() != ImageStream::kFileInflate &&
      s->kind() != ImageStream::kOleInflate && !s->matchBytes("\xFF\xD8\xFF", 3)) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  JpegDecodeBuffers b{nullptr, nullptr, nullptr};
  const int ok = DecodeCore(s, width, height, params, percent, &b);
  KrFree(b.row);
  if (!ok) {
    KrFree(b.dib);
    KrFree(b.mask);
    return nullptr;
  }
  if (mask) {
    *mask = b.mask;
  } else {
    KrFree(b.mask);
  }
  return b.dib;
}

KrBitmapInfoHeader* JpegDecodeToDib(ImageStream* s, ImageStream*, int32_t width, int32_t height,
                                    const ImageDecodeParams* params, int32_t percent,
                                    KrBitmapInfoHeader** mask) {
  return JpegDecodeOneStream(s, width, height, params, percent, mask);
}

int32_t JpegEncodeDib(ImageOutStream* out, const KrBitmapInfoHeader* header, const void* bits,
                      int32_t quality) {
  if (!out || !header || !bits || header->biWidth < 1 || header->biHeight < 1 ||
      header->biWidth > 65500 || header->biHeight > 65500) {
    return 0;
  }
  uint8_t* row = nullptr;
  const int ok = EncodeCore(out, header, static_cast<const uint8_t*>(bits), quality, &row);
  KrFree(row);
  return ok;
}

int32_t JpegEncodePackedDib(ImageOutStream* out, const KrBitmapInfoHeader* dib, int32_t quality) {
  if (!dib) return 0;
  return JpegEncodeDib(out, dib, reinterpret_cast<const uint8_t*>(dib) + KrDibPixelOffset(dib),
                       quality);
}

int32_t JpegSaveDibToFile(const char* path, const KrBitmapInfoHeader* dib) {
  if (!dib || !path) return 0;
  KrFile* file = KrFileOpen(path, "wb+", 0, 0, 0);
  if (!file) return 0;
  ImageFileOutStream out;
  out.Open(file, 0);
  const int32_t ok = JpegEncodePackedDib(&out, dib, 80);
  KrFileClose(file);
  if (!ok) BRemove(path);
  return ok;
}

int32_t JpegEncodeDibToMemory(const KrBitmapInfoHeader* dib, uint8_t** out) {
  if (!dib || !out) return 0;
  ImageMemOutStream mem;
  if (!mem.Open(32768, 0)) return 0;
  if (!JpegEncodePackedDib(&mem, dib, 80)) return 0;
  int32_t size = 0;
  *out = mem.detach(&size);
  return *out ? size : 0;
}

int32_t JpegEncodeBitsToMemory(int32_t width, int32_t height, int32_t bitCount, const void* bits,
                               uint8_t** out) {
  if (!bits || bitCount <= 8 || !out) return 0;
  KrBitmapInfoHeader h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bitCount);
  h.biSizeImage = static_cast<uint32_t>(((int64_t{bitCount} * width + 7) / 8) * height);
  ImageMemOutStream mem;
  if (!mem.Open(32768, 0)) return 0;
  if (!JpegEncodeDib(&mem, &h, bits, 80)) return 0;
  int32_t size = 0;
  *out = mem.detach(&size);
  return *out ? size : 0;
}
