/*
 * Recognises image formats from leading bytes or from a file name, and encodes bitmaps into memory
 * blocks. Detection tries plain signatures first, then inflates the head as zlib data, then as
 * gzip, and applies similar header tests to what comes out. ImageDetectKind wraps that result and
 * hides the zlib layer. The encoding half picks a codec by requested kind or by bit depth.
 */
#include "image/ImageKind.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "image/BmpCodec.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "storage/KrGz.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
// Bytes of header examined; it has to reach past the four signature bytes at offset 40.
constexpr int32_t kWork = 108;

// Assembles the value byte by byte, low byte first, so neither alignment nor the host's byte order
// matters.
uint32_t W32(const uint8_t* w, int32_t at) {
  return uint32_t{w[at]} | uint32_t{w[at + 1]} << 8 | uint32_t{w[at + 2]} << 16 |
         uint32_t{w[at + 3]} << 24;
}

uint32_t W16(const uint8_t* w, int32_t at) { return uint32_t{w[at]} | uint32_t{w[at + 1]} << 8; }

bool CoreBitCount(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// Matches a metafile header without the placeable prefix, for example the bytes 01 00 09 00 00 03:
// type 1, header size 9 words, version 0x0300. With needSize the 32-bit file size at offset 6 must
// also be non-zero.
bool StandardWmf(const uint8_t* w, bool needSize) {
  const uint32_t type = W16(w, 0), version = W16(w, 4);
  return (type == 1 || type == 2) && (version == 0x0100 || version == 0x0300) && W16(w, 2) == 9 &&
         (!needSize || W32(w, 6) != 0);
}

int32_t ZlibProbe(const uint8_t* head, int32_t headLength) {
  ImageMemInflateStream z;
  if (!z.Open(head, 0, headLength, 1)) return 0;
  uint8_t d[kWork];
  // Data that is not zlib fails here, as does a picture that inflates to fewer than 108 bytes. All
  // tests below can therefore read d without length checks.
  if (z.read(d, kWork) != kWork) return 0;
  if (W32(d, 40) == kEmfSignature) return kImageZlibEmf;
  if (W32(d, 0) == kPlaceableKey) return kImageZlibWmf;
  const uint32_t type = W16(d, 0);
  if (type == 1 || type == 2) {
    if (StandardWmf(d, false)) return kImageZlibWmf;
  } else if (type == 0x4D42) {
    return kImageZlibBmp;
  }
  if (W32(d, 0) == 40) return kImageZlibDib;
  if (W32(d, 0) == 12 && W16(d, 8) == 1 && CoreBitCount(W16(d, 10))) return kImageZlibDib;
  return 0;
}

}  // namespace

// Returns 0 for anything unrecognised. totalLength serves only to refuse data under 4 bytes; every
// read is bounded by headLength.
int32_t ImageDetectKindFromHeader(const uint8_t* head, int32_t headLength, int32_t totalLength) {
  if (!head || totalLength < 4 || headLength < 1) return 0;
  if (headLength >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return kImageJpeg;
  if (headLength >= 6 &&
      (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
    return kImageGif;
  }
  uint8_t w[kWork];
  // Zero-filling lets the fixed-offset tests run on a short head: with 20 bytes given, the word at
  // offset 40 reads as 0 and cannot match the EMF signature.
  std::memset(w, 0, sizeof w);
  std::memcpy(w, head, static_cast<size_t>(std::min(headLength, kWork)));
  if (W16(w, 0) == 0x4D42) return kImageBmp;
  if (W32(w, 0) == 40) return kImageDib;
  // The 12-byte core header is a weak signature by itself, so one plane and a valid bit count are
  // required too.
  if (W32(w, 0) == 12 && W16(w, 8) == 1 && CoreBitCount(W16(w, 10))) return kImageDib;
  if (w[0] == 0x89 && w[1] == 'P' && w[2] == 'N' && w[3] == 'G') return kImagePng;
  if (W32(w, 0) == kPlaceableKey) return kImageWmf;
  if (StandardWmf(w, true)) return kImageWmf;
  if (W32(w, 40) == kEmfSignature) return kImageEmf;
  // Inflating costs more than comparing bytes, so it waits until the plain signatures have failed.
  // Gzip data fails this probe, because inflateInit accepts only the zlib wrapper, and goes on to
  // the test below.
  if (const int32_t zlibKind = ZlibProbe(head, headLength)) return zlibKind;
  if (headLength >= 3 && head[0] == 0x1F && head[1] == 0x8B && head[2] == 0x08) {
    uint8_t* gunzipped = nullptr;
    const uint32_t got = GunzipMemory(head, static_cast<uint32_t>(headLength), &gunzipped);
    if (got == 0 || !gunzipped) return 0;
    uint8_t o[kWork];
    std::memset(o, 0, sizeof o);
    std::memcpy(o, gunzipped, std::min<uint32_t>(got, kWork));
    KrFree(gunzipped);
    // Only metafiles are recognised inside gzip; other content gives 0. The later tests overwrite
    // the earlier ones, so the EMF signature wins.
    int32_t kind = W32(o, 0) == kPlaceableKey ? kImageGzipWmf : 0;
    if (StandardWmf(o, true)) kind = kImageGzipWmf;
    if (W32(o, 40) == kEmfSignature) kind = kImageGzipEmf;
    return kind;
  }
  return 0;
}

// Maps the zlib kinds to their plain counterparts, so the caller can't tell from the result that
// the data is compressed. The gzip kinds pass through unchanged.
int32_t ImageDetectKind(const uint8_t* head, int32_t headLength, int32_t totalLength) {
  const int32_t kind = ImageDetectKindFromHeader(head, headLength, totalLength);
  switch (kind) {
    case kImageZlibBmp:
      return kImageBmp;
    case kImageZlibWmf:
      return kImageWmf;
    case kImageZlibEmf:
      return kImageEmf;
    case kImageZlibDib:
      return kImageDib;
    default:
      return kind;
  }
}

int32_t ImageKindFromExtension(const char* name) {
  if (!name) return 0;
  const char* dot = std::strrchr(name, '.');
  // Without a dot the name itself is searched, which yields 0 because every table entry starts
  // with one.
  const char* from = dot ? dot : name;
  char ext[9];
  int32_t n = 0;
  for (; n < 8 && from[n]; ++n) {
    const char c = from[n];
    ext[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  ext[n] = 0;
  struct Entry {
    const char* text;
    int32_t kind;
  };
  static const Entry kTable[] = {
      {".jpg", kImageJpeg}, {".jpeg", kImageJpeg}, {".bmp", kImageBmp},   {".gif", kImageGif},
      {".png", kImagePng},  {".wmf", kImageWmf},   {".emf", kImageEmf},   {".tif", kImageTiff},
      {".tiff", kImageTiff}, {".wbmp", kImageWbmp}, {".pcx", kImagePcx}, {".wmz", kImageGzipWmf},
      {".emz", kImageGzipEmf},
  };
  for (const Entry& e : kTable) {
    // The copy holds at most one dot, at its start, so this is a prefix match: ".jpg?x=1" still
    // counts as JPEG, and ".tiff" is already caught by ".tif".
    if (std::strstr(ext, e.text)) return e.kind;
  }
  return 0;
}

// option and mask reach only the PNG encoder, unpadded only the DIB packer. size may be null and
// is written only when a block is returned.
uint8_t* DibEncodeToMemory(const KrBitmapInfoHeader* dib, int32_t option, int32_t kind,
                           int32_t* size, const KrBitmapInfoHeader* mask, int32_t unpadded) {
  if (!dib) return nullptr;
  int32_t length = 0;
  uint8_t* out = nullptr;
  switch (kind) {
    case kImageJpeg: {
      length = JpegEncodeDibToMemory(dib, &out);
      if (length <= 0) out = nullptr;
      break;
    }
    case kImagePng:
      out = PngEncodeDibToMemory(dib, option, &length, mask);
      break;
    case kImageBmp:
      out = BmpEncodeToMemory(dib, &length);
      break;
    case kImageDib: {
      out = DibPackToMemory(dib, unpadded, &length);
      if (out && unpadded) {
        // Unpadded rows end on a whole byte instead of a 4-byte boundary, and 16-bit pixels are
        // counted as 24-bit. A 5 x 2 image at 16 bits gives (24 * 5 + 7) / 8 = 15 bytes a row, 30
        // in all.
        const int32_t bits = dib->biBitCount == 16 ? 24 : dib->biBitCount;
        length = static_cast<int32_t>(int64_t{dib->biHeight} * ((int64_t{bits} * dib->biWidth + 7) / 8));
      }
      break;
    }
    default:
      return nullptr;
  }
  if (out && size) *size = length;
  return out;
}

uint8_t* ImageSaveDib(int32_t width, int32_t height, int32_t bitCount, const void* pixels,
                      int32_t* size) {
  if (!pixels) return nullptr;
  // These two depths go to lossy JPEG and all others to PNG. A failed JPEG encode returns null
  // without trying PNG.
  if (bitCount == 16 || bitCount == 24) {
    uint8_t* out = nullptr;
    const int32_t length = JpegEncodeBitsToMemory(width, height, bitCount, pixels, &out);
    if (length <= 0) return nullptr;
    if (size) *size = length;
    return out;
  }
  return PngEncodeToMemory(width, height, bitCount, pixels, size);
}
