/*
 * Decodes a JPEG 2000 image through OpenJPEG into one block of interleaved 8-bit samples, plus an
 * alpha plane when a channel is marked as one, and serves reads from that block. The first reset
 * or getImageParams runs decode, which gathers the compressed bytes, reads the header, checks the
 * size and then decodes the picture whole or in bands of rows. The readers share the picture and a
 * position, so a later reset just rewinds. After a failed decode there is no picture and the
 * readers report the end of data.
 */
#include "pdf/stream/PdfJPXStream.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

#include "pdf/base/PdfFoundation.h"

// The decoded picture: width × height pixels of n 8-bit samples.
struct PdfJPXImage : PdfHeapObject {
  int32_t width = 0, height = 0, n = 0;
  int32_t csMode = 0;
  uint8_t* samples = nullptr;  // PdfMem
  uint8_t* alpha = nullptr;    // PdfMem, or null
  int64_t size = 0;
  ~PdfJPXImage() {
    PdfMem::free(samples);
    PdfMem::free(alpha);
  }
};

namespace {

// Compressed data of one image beyond this are refused.
constexpr int64_t kMaxInput = int64_t(256) << 20;

// A read position over compressed bytes it does not own. Each opened codec gets its own, so a band
// starts from the first byte whatever the others have consumed.
struct Source {
  const uint8_t* data;
  int64_t size, pos;
};

OPJ_SIZE_T Read(void* buf, OPJ_SIZE_T n, void* user) {
  Source* s = static_cast<Source*>(user);
  int64_t left = s->size - s->pos;
  // OpenJPEG takes this value, not 0, as the end of the stream.
  if (left <= 0) return OPJ_SIZE_T(-1);
  OPJ_SIZE_T take = OPJ_SIZE_T(left) < n ? OPJ_SIZE_T(left) : n;
  std::memcpy(buf, s->data + s->pos, take);
  s->pos += int64_t(take);
  return take;
}

// Stops at either end of the data and returns the distance really moved: at 90 of 100 bytes, a
// skip of 20 returns 10.
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
  Source* s = static_cast<Source*>(user);
  int64_t to = s->pos + n;
  if (to < 0) to = 0;
  if (to > s->size) to = s->size;
  OPJ_OFF_T done = to - s->pos;
  s->pos = to;
  return done;
}

OPJ_BOOL Seek(OPJ_OFF_T at, void* user) {
  Source* s = static_cast<Source*>(user);
  if (at < 0 || at > s->size) return OPJ_FALSE;
  s->pos = at;
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

uint8_t Clamp(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Holds the library's objects and frees them on every way out.
struct Codec {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~Codec() {
    if (image != nullptr) opj_image_destroy(image);
    if (stream != nullptr) opj_stream_destroy(stream);
    if (codec != nullptr) opj_destroy_codec(codec);
  }
};

}  // namespace

PdfJPXStream::PdfJPXStream(PdfStream* strA) : PdfFilterStream(strA) {}

PdfJPXStream::~PdfJPXStream() { delete img; }

void PdfJPXStream::close() { str->close(); }

int32_t PdfJPXStream::width() const { return img != nullptr ? img->width : 0; }
int32_t PdfJPXStream::height() const { return img != nullptr ? img->height : 0; }
int32_t PdfJPXStream::components() const { return img != nullptr ? img->n : 0; }
const uint8_t* PdfJPXStream::alphaPlane() const { return img != nullptr ? img->alpha : nullptr; }

void PdfJPXStream::reset() {
  pos = 0;
  if (!tried) decode();
}

// May be called before any reset, so it decodes by itself. Without a picture both outputs keep
// what the caller put there.
void PdfJPXStream::getImageParams(int32_t* bitsPerComponent, int32_t* csMode) {
  if (!tried) decode();
  if (img == nullptr) return;
  *bitsPerComponent = 8;
  if (img->csMode != 0) *csMode = img->csMode;
}

int PdfJPXStream::lookChar() {
  if (img == nullptr || pos >= img->size) return -1;
  return img->samples[pos];
}

int PdfJPXStream::getBlock(char* buf, int n) {
  if (img == nullptr || n <= 0) return 0;
  int64_t left = img->size - pos;
  int take = left < n ? int(left) : n;
  if (take <= 0) return 0;
  if (buf != nullptr) std::memcpy(buf, img->samples + pos, size_t(take));
  pos += take;
  return take;
}

bool PdfJPXStream::decode() {
  // Set before the work starts, so data that fail are not decoded again at the next reset.
  tried = true;
  // The compressed data, whole.
  str->reset();
  int64_t cap = 1 << 16, size = 0;
  uint8_t* data = static_cast<uint8_t*>(PdfMem::alloc(cap));
  if (data == nullptr) return false;
  struct FreeData {
    // A reference, so the block freed is the one the last realloc gave.
    uint8_t*& p;
    ~FreeData() { PdfMem::free(p); }
  } freeData{data};
  for (;;) {
    if (size == cap) {
      // The buffer doubles from 64 KiB; data that fill it at 256 MiB are refused, even if nothing
      // follows.
      if (cap >= kMaxInput) return false;
      void* q = PdfMem::realloc(data, cap * 2);
      if (q == nullptr) {
        PdfSetError(-1);
        return false;
      }
      data = static_cast<uint8_t*>(q);
      cap *= 2;
    }
    int got = str->getBlock(reinterpret_cast<char*>(data + size), int(cap - size));
    if (got <= 0) break;
    size += got;
  }
  str->close();
  // The marker test below reads two bytes.
  if (size < 2) return false;
  // Opens the codestream anew and reads its header: each band of a banded
  // decode starts from the header.
  auto open = [&](Source* src, Codec* c) -> bool {
    // A bare codestream starts with its SOC marker; anything else is a JP2 file.
    c->codec =
        opj_create_decompress(data[0] == 0xFF && data[1] == 0x4F ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    if (c->codec == nullptr) return false;
    opj_set_error_handler(c->codec, Quiet, nullptr);
    opj_set_warning_handler(c->codec, Quiet, nullptr);
    opj_set_info_handler(c->codec, Quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(c->codec, &params)) return false;
    c->stream = opj_stream_create(1 << 16, OPJ_TRUE);
    if (c->stream == nullptr) return false;
    // No free function is given: the Source stays the caller's and must last as long as the codec
    // reads from it.
    opj_stream_set_user_data(c->stream, src, nullptr);
    opj_stream_set_user_data_length(c->stream, OPJ_UINT64(size));
    opj_stream_set_read_function(c->stream, Read);
    opj_stream_set_skip_function(c->stream, Skip);
    opj_stream_set_seek_function(c->stream, Seek);
    return opj_read_header(c->stream, c->codec, &c->image) && c->image != nullptr;
  };
  Source src{data, size, 0};
  Codec c;
  if (!open(&src, &c)) return false;
  opj_image_t* im = c.image;
  // Kept apart because setting a decode area changes the image's own bounds, while every band is
  // placed from the full picture's origin.
  const int64_t ix0 = im->x0, iy0 = im->y0;
  int64_t w = int64_t(im->x1) - im->x0, h = int64_t(im->y1) - im->y0;
  // The limit of 32 components is also the length of idx below.
  if (w < 1 || h < 1 || im->numcomps < 1 || im->numcomps > 32) return false;
  // The library keeps 32-bit samples of every component: a picture whose
  // samples would pass the cap is decoded in bands of rows, each band its
  // own decode of the area, so it keeps its full resolution; one whose
  // 8-bit samples pass the cap is refused before anything is allocated.
  const uint64_t byteCap = PdfStream::imageByteCap();
  if (uint64_t(w) * uint64_t(h) * std::min<OPJ_UINT32>(im->numcomps, 4) > byteCap) {
    PdfSetError(16);
    return false;
  }
  const uint64_t rowBytes = uint64_t(w) * im->numcomps * 4;
  int64_t bandRows = h;
  if (rowBytes * uint64_t(h) > byteCap) {
    // As many whole rows as fit the cap. With a cap of 1000 bytes, 10 pixels across and 3
    // components, a row takes 120 bytes, so a picture of 20 rows is decoded in bands of 8, 8 and
    // 4.
    bandRows = int64_t(byteCap / rowBytes);
    if (bandRows < 1) {
      PdfSetError(16);
      return false;
    }
  }
  PdfJPXImage* out = nullptr;
  struct FreeOut {
    PdfJPXImage*& p;
    ~FreeOut() { delete p; }
  } freeOut{out};
  int32_t idx[32], n = 0, alphaIdx = -1;
  bool ycc = false;
  for (int64_t top = 0; top < h; top += bandRows) {
    const int64_t rows = std::min(bandRows, h - top);
    const bool banded = rows != h;
    Codec band;
    Source bandSrc{data, size, 0};
    // The first band goes on with the codec whose header was read above; later ones open their
    // own. A break in a later band keeps the rows already written.
    if (top > 0 && !open(&bandSrc, &band)) break;
    Codec& cur = top > 0 ? band : c;
    im = cur.image;
    if (banded && !opj_set_decode_area(cur.codec, im, OPJ_INT32(ix0), OPJ_INT32(iy0 + top),
                                       OPJ_INT32(ix0 + w), OPJ_INT32(iy0 + top + rows))) {
      break;
    }
    if (!opj_decode(cur.codec, cur.stream, im) || !opj_end_decompress(cur.codec, cur.stream)) {
      // A damaged codestream may still have decoded its first parts.
      if (im->comps[0].data == nullptr) break;
    }
    // The first band fixes the choice of components, the buffers and the colour handling for the
    // whole picture.
    if (out == nullptr) {
      // Colour components in order; alpha channels are not colour.
      for (OPJ_UINT32 k = 0; k < im->numcomps; ++k) {
        const opj_image_comp_t& comp = im->comps[k];
        if (comp.data == nullptr || comp.w == 0 || comp.h == 0) continue;
        if (comp.alpha != 0) {
          if (alphaIdx < 0) alphaIdx = int32_t(k);
          continue;
        }
        idx[n++] = int32_t(k);
      }
      if (n == 0) return false;
      if (n == 2) n = 1;  // grey with an unmarked extra channel
      // Five or more colour components are cut to the first four, which then count as CMYK.
      if (n > 4) n = 4;
      out = new PdfJPXImage();
      if (out == nullptr) return false;
      out->width = int32_t(w), out->height = int32_t(h), out->n = n;
      out->size = w * h * n;
      out->samples = static_cast<uint8_t*>(PdfMem::alloc(out->size));
      if (out->samples == nullptr) {
        PdfSetError(-1);
        return false;
      }
      // Rows that no band reaches after a break keep this value.
      std::memset(out->samples, 0xFF, size_t(out->size));
      if (alphaIdx >= 0) {
        out->alpha = static_cast<uint8_t*>(PdfMem::alloc(w * h));
        // Failing to get this memory costs the alpha plane, not the picture.
        if (out->alpha != nullptr) std::memset(out->alpha, 0xFF, size_t(w * h));
      }
      // Three components are converted when the file says sYCC, or when it names no colour space
      // and the second component is subsampled, as chroma often is and RGB hardly ever.
      ycc = n == 3 && (im->color_space == OPJ_CLRSPC_SYCC ||
                       ((im->color_space == OPJ_CLRSPC_UNKNOWN ||
                         im->color_space == OPJ_CLRSPC_UNSPECIFIED) &&
                        (im->comps[idx[1]].dx > 1 || im->comps[idx[1]].dy > 1)));
      out->csMode = n == 1 ? 1 : n == 3 ? 2 : n == 4 ? 3 : 0;
    }
    bool complete = true;
    for (int32_t k = 0; k < n && complete; ++k) {
      complete = im->comps[idx[k]].data != nullptr && im->comps[idx[k]].w > 0 &&
                 im->comps[idx[k]].h > 0;
    }
    if (!complete) break;
    // The component grid: subsampled components repeat their samples; in
    // a band each component covers the band's rows.
    auto at = [&](const opj_image_comp_t& comp, int64_t x, int64_t y) {
      int64_t cx, cy;
      // Whole picture: divide by the subsampling step, so with an origin of 0 and dx 2, columns 4
      // and 5 both read sample 2. Band: scale by the component's size, so 50 samples across 100
      // pixels give the same sample 2 for column 5.
      if (!banded) {
        cx = (x + im->x0) / comp.dx - (comp.x0 / comp.dx);
        cy = (y + im->y0) / comp.dy - (comp.y0 / comp.dy);
      } else {
        cx = x * int64_t(comp.w) / w;
        cy = y * int64_t(comp.h) / rows;
      }
      // Rounding may point just outside the component; the nearest edge sample is used then.
      if (cx < 0) cx = 0;
      if (cy < 0) cy = 0;
      if (cx >= comp.w) cx = comp.w - 1;
      if (cy >= comp.h) cy = comp.h - 1;
      int32_t v = comp.data[cy * comp.w + cx];
      // Signed samples move up by half their range: at 8 bits, -128 becomes 0.
      if (comp.sgnd) v += 1 << (comp.prec - 1);
      const int32_t prec = int32_t(comp.prec);
      // Brings any depth to 8 bits: 12-bit 4095 is shifted by 4 to 255, and 4-bit 8 becomes 8 *
      // 255 / 15 = 136.
      return prec > 8 ? v >> (prec - 8) : prec < 8 && prec > 0 ? v * 255 / ((1 << prec) - 1) : v;
    };
    // A band without alpha samples stays opaque from the fill above.
    if (out->alpha != nullptr && alphaIdx >= 0 && im->comps[alphaIdx].data != nullptr) {
      const opj_image_comp_t& comp = im->comps[alphaIdx];
      for (int64_t y = 0; y < rows; ++y) {
        for (int64_t x = 0; x < w; ++x) out->alpha[(top + y) * w + x] = Clamp(at(comp, x, y));
      }
    }
    uint8_t* p = out->samples + top * w * n;
    for (int64_t y = 0; y < rows; ++y) {
      // Checked once per 256 rows of the whole picture, not of the band. The check may raise; the
      // local holders then free everything.
      if (((top + y) & 255) == 255) PdfCheckTimeBudget();
      for (int64_t x = 0; x < w; ++x) {
        int32_t v[4];
        for (int32_t k = 0; k < n; ++k) v[k] = at(im->comps[idx[k]], x, y);
        if (ycc) {
          // Chroma is centred on 128 and the 0.5 rounds. Y 100, Cb 128, Cr 228 gives red 240,
          // green 29 and blue 100; Clamp catches results outside 0 to 255.
          double yy = v[0], cb = v[1] - 128, cr = v[2] - 128;
          *p++ = Clamp(int32_t(yy + 1.402 * cr + 0.5));
          *p++ = Clamp(int32_t(yy - 0.344136 * cb - 0.714136 * cr + 0.5));
          *p++ = Clamp(int32_t(yy + 1.772 * cb + 0.5));
        } else {
          for (int32_t k = 0; k < n; ++k) *p++ = Clamp(v[k]);
        }
      }
    }
    // The band's samples go before the next band is decoded.
    if (top > 0) {
      // Set to null so that the holder's destructor does not destroy the image again.
      opj_image_destroy(band.image);
      band.image = nullptr;
    } else if (banded) {
      // The first image belongs to c, which lives until decode returns, so just its samples are
      // freed here. Otherwise they would stay in memory beside those of each later band.
      for (OPJ_UINT32 k = 0; k < im->numcomps; ++k) {
        opj_image_data_free(im->comps[k].data);
        im->comps[k].data = nullptr;
      }
    }
  }
  if (out == nullptr) return false;
  delete img;
  img = out;
  // The picture now belongs to img; the null keeps freeOut from deleting it.
  out = nullptr;
  return true;
}
