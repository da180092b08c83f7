/*
 * Answers header queries for the viewer and runs a page image through JPEG and back. Both queries
 * fill a local KrImageInfo first and copy it out only on success, so a failed call leaves the
 * caller's struct as it was. The recompression chains encoder, memory streams and decoder, then
 * puts the result into the same KrDib.
 */
#include "image/ImageInfoSeam.h"

#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "image/BmpCodec.h"
#include "image/GifDecoder.h"
#include "image/ImageKind.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/KrDibLoad.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"

namespace {

void CopyOut(const KrImageInfo& in, ImageFileInfo* out) {
  out->kind = in.kind;
  out->width = in.width;
  out->height = in.height;
  out->planes = 1;
  out->dpiX = in.dpiX;
  out->dpiY = in.dpiY;
}

}  // namespace

int32_t ImageGetInfoFromFile(const char* path, const char*, ImageFileInfo* info) {
  KrImageInfo found;
  if (!info || !KrImageInfoFromFile(path, &found)) return 0;
  CopyOut(found, info);
  return 1;
}

int32_t ImageGetInfoFromMemory(const void* data, int32_t length, ImageFileInfo* info) {
  KrImageInfo found;
  if (!info || !KrImageInfoFromMemory(static_cast<const uint8_t*>(data), length, &found)) return 0;
  CopyOut(found, info);
  return 1;
}

int32_t KrDibRecompress(KrDib* image, int32_t quality) {
  if (!image || !image->dib()) return 0;
  const int32_t bits = image->bitCount();
  if (bits != 16 && bits != 24 && bits != 32) return 0;
  // Out-of-range values are pulled in rather than refused: 0 becomes 1 and 250 becomes 100.
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  ImageMemOutStream out;
  if (!out.Open(32768, 0) || !JpegEncodePackedDib(&out, image->dib(), quality)) return 0;
  int32_t size = 0;
  uint8_t* jpeg = out.detach(&size);
  if (!jpeg) return 0;
  KrBitmapInfoHeader* decoded = nullptr;
  {
    ImageMemStream in;
    if (in.Open(jpeg, 0, size)) {
      ImageDecodeParams params;
      decoded = JpegDecodeOneStream(&in, 0, 0, &params, 100, nullptr);
    }
  }
  // The detached JPEG block belongs to this function, so it is released here whether or not the
  // decode worked.
  KrFree(jpeg);
  if (!decoded) return 0;
  KrBitmapInfoHeader* dib = image->dib();
  if (bits == 16 && decoded->biWidth == dib->biWidth && decoded->biHeight == dib->biHeight) {
    // Same shape: the pixels go back into the image's own block (which may
    // be borrowed, such as a render buffer); the mask stays.
    std::memcpy(image->bits(), reinterpret_cast<uint8_t*>(decoded) + KrDibPixelOffset(decoded),
                dib->biSizeImage);
    KrFree(decoded);
    return 1;
  }
  // Read before setDib, because dib points at the block being replaced. Setting them again
  // afterwards keeps the image's own resolution. On this path decoded is not freed, since the
  // image now holds it.
  const int32_t xRes = dib->biXPelsPerMeter, yRes = dib->biYPelsPerMeter;
  image->setDib(decoded);
  image->setResolution(xRes, yRes);
  return 1;
}
