// Pictures placed on written pages: JPEG data passed through as DCTDecode
// (libjpeg reads its header), PNG decoded by libpng and deflated, raw
// bitmaps with an alpha plane; alpha becomes a soft mask placed before the
// picture that names it.
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/stream/PdfStream.h"
#include "pdf/writer/PdfWriter.h"

namespace {

char* Name(const char* text) { return PdfMem::copyString(text); }

// r must lie between 1 and 63, since r = 0 would shift by 64, which is undefined. The callers pass
// 31, 27 and 23.
uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

// A 64-bit hash of `n` bytes, continuing from `seed`. Four lanes take eight
// bytes each in turn, so that a page-sized picture costs a few cycles a
// word instead of a multiply a byte.
uint64_t ImageHash(const void* bytes, int64_t n, uint64_t seed) {
  constexpr uint64_t kOdd1 = 0x9E3779B185EBCA87ull, kOdd2 = 0xC2B2AE3D27D4EB4Full;
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t lane[4] = {seed + kOdd1, seed ^ kOdd2, seed - kOdd1, ~seed};
  int64_t i = 0;
  // With n = 70 two rounds take 64 bytes and i stops at 64; the last six go through the byte loop
  // below. The 20-byte form array in addImageStream is too short for a round and goes wholly
  // through that loop.
  for (; i + 32 <= n; i += 32) {
    for (int j = 0; j < 4; ++j) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * j, 8);
      lane[j] = Rotl(lane[j] ^ (w * kOdd2), 31) * kOdd1;
    }
  }
  uint64_t h = uint64_t(n) * kOdd1;
  for (uint64_t l : lane) h = Rotl(h ^ (l * kOdd2), 27) * kOdd1 + kOdd2;
  for (; i < n; ++i) h = Rotl(h ^ (p[i] * kOdd1), 23) * kOdd2;
  h ^= h >> 33;
  h *= kOdd2;
  h ^= h >> 29;
  h *= kOdd1;
  return h ^ (h >> 32);
}

// ---- JPEG header

struct JpegError {
  // Must stay the first member: libjpeg knows the address of mgr only, and JpegFail casts that
  // pointer back to the whole JpegError to reach jump.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default one ends the process. Jumping back to
// ReadJpegHeader turns a broken file into a return code.
void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

struct JpegInfo {
  int32_t width = 0, height = 0, components = 0;
  int32_t colorKind = 0;  // 0 RGB, 1 grey, 2 CMYK
  bool inverted = false;  // Adobe CMYK: stored inverted
};

// 0, 3 (unreadable or no colour space), or 14 (a colour space PDF has no
// DCT reading of).
int32_t ReadJpegHeader(const uint8_t* data, int32_t length, JpegInfo* out) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  // Set before jpeg_create_decompress, since that call can already raise an error. An error in the
  // calls below lands here, gives back what libjpeg holds and returns a code.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return kPdfWriteMissing;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<uint8_t*>(data), static_cast<unsigned long>(length));
  jpeg_read_header(&cinfo, TRUE);
  int32_t r = kPdfWriteOk;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      out->colorKind = 1;
      break;
    // YCbCr counts as RGB, because the DCT filter converts it when the picture is shown.
    case JCS_RGB:
    case JCS_YCbCr:
      out->colorKind = 0;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      // Four components either way: the DCT filter gives CMYK.
      out->colorKind = 2;
      out->inverted = cinfo.saw_Adobe_marker != 0;
      break;
    case JCS_UNKNOWN:
      r = kPdfWriteMissing;
      break;
    default:
      r = kPdfWriteImageData;
      break;
  }
  out->width = int32_t(cinfo.image_width);
  out->height = int32_t(cinfo.image_height);
  out->components = cinfo.num_components;
  jpeg_destroy_decompress(&cinfo);
  if (r == kPdfWriteOk && (out->width < 1 || out->height < 1)) r = kPdfWriteMissing;
  return r;
}

// ---- PNG decoding

struct PngSource {
  const uint8_t* data;
  size_t length, at;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // Subtracting cannot wrap, as at never passes length. png_error ends in PngFail and does not
  // return, so short data never reaches the copy.
  if (src->length - src->at < n) png_error(png, "short");
  std::memcpy(out, src->data + src->at, n);
  src->at += n;
}

void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}

struct PngPixels {
  int32_t width = 0, height = 0;
  bool hasAlpha = false;
  uint8_t* rgb = nullptr;    // width * height * 3, engine heap
  uint8_t* alpha = nullptr;  // width * height, or null
  // drawImage can return at several points after DecodePng, also when that failed halfway, and the
  // planes go with the object. It must not be copied, or both copies would free the same planes.
  ~PngPixels() {
    PdfMem::free(rgb);
    PdfMem::free(alpha);
  }
};

// 0, -1 (libpng failed), 14 (a colour type PDF pictures do not come in),
// 11 (too large or no memory).
int32_t DecodePng(const uint8_t* data, int32_t length, PngPixels* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  if (png == nullptr) return kPdfWriteMemory;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return kPdfWriteMemory;
  }
  PngSource src = {data, size_t(length), 0};
  uint8_t* row = nullptr;
  // Volatile: written between setjmp and a longjmp back.
  uint8_t* volatile rowHeld = nullptr;
  // A libpng error comes back here. The row buffer and libpng's structures are released; rgb and
  // alpha, if already allocated, belong to out and go with its destructor.
  if (setjmp(png_jmpbuf(png)) != 0) {
    PdfMem::free(rowHeld);
    png_destroy_read_struct(&png, &info, nullptr);
    return -1;
  }
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  if (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_PALETTE &&
      type != PNG_COLOR_TYPE_GRAY_ALPHA && type != PNG_COLOR_TYPE_RGB_ALPHA) {
    png_destroy_read_struct(&png, &info, nullptr);
    return kPdfWriteImageData;
  }
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The limit counts four bytes a pixel with or without alpha, the most the row buffer can need:
  // 1000 by 1000 counts as 4,000,000. The product is formed in 64 bits, and as libpng keeps both
  // sides below 2^31 it cannot wrap.
  if (w < 1 || h < 1 || uint64_t(w) * h * 4 > PdfStream::imageByteCap()) {
    png_destroy_read_struct(&png, &info, nullptr);
    return kPdfWriteMemory;
  }
  // A transparency chunk gives alpha as an alpha channel does.
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  out->hasAlpha = type == PNG_COLOR_TYPE_GRAY_ALPHA || type == PNG_COLOR_TYPE_RGB_ALPHA || trns;
  // These three calls bring the accepted kinds to 8-bit RGB, or RGBA where there is transparency:
  // a palette picture with a transparency chunk leaves as four bytes a pixel, a 16-bit grey one
  // without it as three.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  double gamma = 0;
  // Samples are matched to a display gamma of 2.2 if the file states its own. A file gamma of
  // 0.45455 gives a product of about 1 and changes nothing; a file without the chunk keeps its
  // values.
  if (png_get_gAMA(png, info, &gamma) && gamma > 0) png_set_gamma(png, 2.2, gamma);
  if (!out->hasAlpha) png_set_strip_alpha(png);
  // Has to be asked for before png_read_update_info, which settles the output format; the channel
  // count read after that is the one of the converted rows. The result is 7 for interlaced
  // pictures, otherwise 1.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t channels = png_get_channels(png, info);
  if (channels != (out->hasAlpha ? 4u : 3u)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return kPdfWriteImageData;
  }
  out->width = int32_t(w), out->height = int32_t(h);
  out->rgb = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(w) * h, 3));
  if (out->hasAlpha) out->alpha = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(w) * h, 1));
  row = static_cast<uint8_t*>(PdfMem::allocArray(int64_t(w) * h, int64_t(channels)));
  rowHeld = row;
  if (out->rgb == nullptr || (out->hasAlpha && out->alpha == nullptr) || row == nullptr) {
    PdfMem::free(row);
    png_destroy_read_struct(&png, &info, nullptr);
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  // The whole picture at once (interlaced pictures need every pass).
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, row + size_t(y) * w * channels, nullptr);
  }
  // Splits the interleaved pixels into two planes. With four channels, pixel 2 sits at bytes 8 to
  // 11: the first three go to rgb[6] to rgb[8], the last to alpha[2].
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint8_t* p = row + i * channels;
    out->rgb[3 * i] = p[0], out->rgb[3 * i + 1] = p[1], out->rgb[3 * i + 2] = p[2];
    if (out->hasAlpha) out->alpha[i] = p[3];
  }
  PdfMem::free(row);
  rowHeld = nullptr;
  png_destroy_read_struct(&png, &info, nullptr);
  return kPdfWriteOk;
}

}  // namespace

// Returns the object number of the picture, or 0 on failure. With filterKind 2 the bytes are
// stored as they come; otherwise they are raw samples to be deflated. smask is the number of a
// soft mask object, 0 for none.
int32_t PdfWriter::addImageStream(const uint8_t* data, int32_t length, int32_t filterKind,
                                  int32_t width, int32_t height, bool grey, int32_t smask) {
  // A picture placed again (a logo in every header, a slide master's
  // background) is written once: its pixels and form name the object.
  const uint32_t form[5] = {uint32_t(filterKind), uint32_t(width), uint32_t(height),
                            uint32_t(grey ? 1 : 0), uint32_t(smask)};
  const uint64_t hash = ImageHash(data, length, ImageHash(form, sizeof form, 0));
  int32_t known = 0;
  m_imageKeys.visit(hash, [&](const PdfKeyIndex::Entry& k) {
    if (k.length == length) known = k.object;
    return known != 0;
  });
  if (known != 0) return known;
  PdfWriterStream* s = new PdfWriterStream(filterKind);
  if (s == nullptr) return 0;
  PdfDict* d = s->dict();
  if (d == nullptr) {
    delete s;
    return 0;
  }
  PdfObject v;
  d->add(Name("Type"), v.initName(Name("XObject")));
  d->add(Name("Subtype"), v.initName(Name("Image")));
  d->add(Name("Width"), v.initReal(width));
  d->add(Name("Height"), v.initReal(height));
  d->add(Name("ColorSpace"), v.initName(Name(grey ? "DeviceGray" : "DeviceRGB")));
  d->add(Name("BitsPerComponent"), v.initInt(8));
  if (smask > 0) d->add(Name("SMask"), v.initRef(smask, 0));
  if (addObject(s, true) != kPdfWriteOk) return 0;
  const int32_t num = m_lastObject;
  if (filterKind == 2) {
    s->setData(data, length);
  } else if (!s->keepForDeflate(data, length)) {
    // Not placed: the number stays a free entry.
    dropObject(num);
    // The number now counts as free and as already written. The key is added after this point, so
    // a later call does not find the failed picture.
    m_xref[num].inUse = 0;
    m_written[num] = 1;
    return 0;
  }
  m_imageKeys.add({hash, length, num});  // when memory is short, only not found again
  return num;
}

// Names the object in the page's XObject resources, writes it out unless that was done already,
// then draws it. With mask true it stops after the writing, which is how a soft mask gets into the
// output ahead of its picture.
int32_t PdfWriter::placeImage(int32_t page, int32_t imageNum, const float rect[4],
                              int32_t rotation, bool mask, const float* centre) {
  PdfDict* xobjects = pageResources(page, "XObject");
  if (xobjects == nullptr) return kPdfWriteMemory;
  // Counts placements, not pictures: a logo drawn twice gets two names for one object, and a mask
  // takes a name as well.
  ++m_imageCount;
  char name[32];
  std::snprintf(name, sizeof name, "FXX%d", m_imageCount);
  PdfObject ref;
  xobjects->set(name, ref.initRef(imageNum, 0));
  int32_t r = m_written[imageNum] ? kPdfWriteOk : placeNow(imageNum);
  if (r != kPdfWriteOk || mask) return r;
  PdfWriterStream* content = getContentStream();
  if (content == nullptr) return kPdfWriteNoPage;
  float box[4] = {0, 0, 612, 792};
  getMediaBox(page, box);
  const double height = double(box[3]) - double(box[1]);
  // rect: left, top, right, bottom with y down; the picture's space is its
  // unit square at the flipped bottom-left corner.
  const double left = rect[0], w = double(rect[2]) - rect[0];
  // On a page 792 high, rect {100, 50, 300, 150} gives left 100, w 200, bottom 642, top 742 and h
  // 100.
  const double bottom = height - rect[3], top = height - rect[1];
  const double h = top - bottom;
  double cx = w / 2, cy = h / 2;
  // The centre comes in page coordinates with y down and becomes an offset from the picture's
  // corner, since the turn is done before the move. With the rect above, centre y 100.5 gives
  // 691.5, cut to 691, so cy is 49.
  if (centre != nullptr) cx = centre[0] - left, cy = double(int32_t(height - centre[1])) - bottom;
  // Scale, then the turn about the centre, then the move to the corner.
  double m[6] = {w, 0, 0, h, 0, 0};
  // Multiplies m by o on the right, so the steps take effect in the order they are called. The
  // products go to new variables first, as the old m is needed until the last of them.
  auto then = [&](const double o[6]) {
    const double a = m[0] * o[0] + m[1] * o[2], b = m[0] * o[1] + m[1] * o[3];
    const double c = m[2] * o[0] + m[3] * o[2], d = m[2] * o[1] + m[3] * o[3];
    const double e = m[4] * o[0] + m[5] * o[2] + o[4], f = m[4] * o[1] + m[5] * o[3] + o[5];
    m[0] = a, m[1] = b, m[2] = c, m[3] = d, m[4] = e, m[5] = f;
  };
  if (rotation != 0) {
    // Positive angles turn counterclockwise, as y points up here. For w 200, h 100 and 90 degrees
    // about the middle the three steps give {0, 200, -100, 0, 150, -50}; the move by 100 and 642
    // makes the offset 250, 592.
    const double rad = rotation * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
    const double toCentre[6] = {1, 0, 0, 1, -cx, -cy}, turn[6] = {cs, sn, -sn, cs, 0, 0},
                 back[6] = {1, 0, 0, 1, cx, cy};
    then(toCentre), then(turn), then(back);
  }
  const double move[6] = {1, 0, 0, 1, left, bottom};
  then(move);
  r = content->beginMarked(m_nextMarked++);
  if (r == kPdfWriteOk) r = content->save();
  if (r == kPdfWriteOk) r = content->concat(m[0], m[1], m[2], m[3], m[4], m[5]);
  if (r == kPdfWriteOk) r = content->drawXObject(name);
  if (r == kPdfWriteOk) r = content->restore();
  if (r == kPdfWriteOk) r = content->endMarked();
  return r;
}

int32_t PdfWriter::drawImage(const PdfImageRecord* image, const float rect[4],
                             const float* centre) {
  if (m_currentPage < 0 || m_currentPage >= m_pageCount) return kPdfWritePageIndex;
  if (image == nullptr || image->data == nullptr || image->length <= 0 || rect == nullptr) {
    return kPdfWriteMissing;
  }
  if (pageDict(m_currentPage) == nullptr) return kPdfWriteNoPage;
  const uint8_t* d = image->data;
  if (image->length < 6) return kPdfWriteImageData;
  if (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
    JpegInfo info;
    int32_t r = ReadJpegHeader(d, image->length, &info);
    if (r != kPdfWriteOk) return r;
    const int32_t num =
        addImageStream(d, image->length, 2, info.width, info.height, info.colorKind == 1, 0);
    if (num <= 0) return kPdfWriteMemory;
    if (info.colorKind == 2) {
      // CMYK (and YCCK, which the filter turns into CMYK); Adobe's files
      // store it inverted.
      PdfDict* dict = objectStream(num)->dict();
      PdfObject v;
      // addImageStream knows grey and RGB, so the colour space is replaced here, before placeImage
      // writes a new object out.
      dict->set("ColorSpace", v.initName(Name("DeviceCMYK")));
      if (info.inverted) {
        PdfObject decode;
        decode.initArray(nullptr);
        // Writes 1 0 four times, a pair for each component, so a stored maximum reads as 0. The
        // isArray test keeps the loop away from decode.array if no array was made.
        for (int i = 0; i < 8 && decode.isArray(); ++i) decode.array->add(v.initInt(i % 2 == 0 ? 1 : 0));
        dict->set("Decode", &decode);
      }
    }
    return placeImage(m_currentPage, num, rect, image->rotation, false, centre);
  }
  if (d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') {
    PngPixels pixels;
    int32_t r = DecodePng(d, image->length, &pixels);
    if (r != kPdfWriteOk) return r;
    int32_t mask = 0;
    const int64_t n = int64_t(pixels.width) * pixels.height;
    if (pixels.hasAlpha) {
      mask = addImageStream(pixels.alpha, int32_t(n), 1, pixels.width, pixels.height, true, 0);
      if (mask <= 0) return kPdfWriteMemory;
      r = placeImage(m_currentPage, mask, rect, image->rotation, true, centre);
      if (r != kPdfWriteOk) return r;
    }
    const int32_t num = addImageStream(pixels.rgb, int32_t(n * 3), 1, pixels.width, pixels.height,
                                       false, mask);
    if (num <= 0) return kPdfWriteMemory;
    return placeImage(m_currentPage, num, rect, image->rotation, false, centre);
  }
  if (d[0] == 'B' && d[1] == 'M') return kPdfWriteMemory;  // no stream is made for BMP data
  return kPdfWriteImageData;
}

int32_t PdfWriter::drawBitmapWithAlpha(const PdfRawBitmap* color, const PdfRawBitmap* alpha,
                                       const float rect[4], int32_t rotation,
                                       const float* centre) {
  if (m_currentPage < 0 || m_currentPage >= m_pageCount) return kPdfWritePageIndex;
  if (color == nullptr || alpha == nullptr || color->pixels == nullptr ||
      alpha->pixels == nullptr || color->width != alpha->width || color->height != alpha->height ||
      color->width < 1 || color->height < 1 || rect == nullptr) {
    return kPdfWriteMissing;
  }
  const int64_t n = int64_t(color->width) * color->height;
  const int32_t components = color->components == 3 ? 3 : 1;
  // n is 64-bit, so the product is exact, and the limit keeps the casts to int32_t below in range:
  // 20000 by 20000 in three components is 1,200,000,000 and is refused.
  if (n * components > INT32_MAX / 2) return kPdfWriteMemory;
  const int32_t mask =
      addImageStream(alpha->pixels, int32_t(n), 1, alpha->width, alpha->height, true, 0);
  if (mask <= 0) return kPdfWriteMemory;
  int32_t r = placeImage(m_currentPage, mask, rect, rotation, true, centre);
  if (r != kPdfWriteOk) return r;
  const int32_t num = addImageStream(color->pixels, int32_t(n * components), 1, color->width,
                                     color->height, components != 3, mask);
  if (num <= 0) return kPdfWriteMemory;
  return placeImage(m_currentPage, num, rect, rotation, false, centre);
}
