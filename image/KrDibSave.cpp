// Saving an image by kind: PNG (the mask as alpha), BMP and JPEG files, and
// encoding into a memory block.
#include "common/context/KrHeap.h"
#include "image/BmpCodec.h"
#include "image/ImageKind.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"

int KrDib::saveDibAs(const char* path, const KrBitmapInfoHeader* dib, int32_t kind,
                     const KrBitmapInfoHeader* mask) {
  if (!path || !dib) return 0;
  switch (kind) {
    case kImagePng:
      return PngSaveDibToFile(path, dib, -1, mask) ? 1 : 0;
    case kImageBmp:
      return DibSaveBmp(path, dib) ? 1 : 0;
    case kImageJpeg:
      return JpegSaveDibToFile(path, dib) ? 1 : 0;
    default:
      return 0;
  }
}

int KrDib::saveToFile(const char* path, int32_t* width, int32_t* height, int32_t kind) const {
  if (!saveDibAs(path, m_pDib, kind, m_pMask)) return 0;
  size(width, height);
  return 1;
}

int KrDib::saveRectToFile(const char* path, int32_t kind, int32_t left, int32_t top,
                          int32_t right, int32_t bottom) const {
  if (!path || !m_pDib) return 0;
  int32_t w = 0, h = 0;
  size(&w, &h);
  if (left == 0 && top == 0 && right - left == w && bottom - top == h) {
    return saveDibAs(path, m_pDib, kind, m_pMask);
  }
  if (right <= left || bottom <= top) return 0;
  // A copy of the rectangle (pixels and an 8-bit mask); the image is unchanged.
  KrDib part;
  if (!part.copy(this, 0, m_pMask && m_pMask->biBitCount == 8) ||
      !part.crop(left, top, right, bottom)) {
    return 0;
  }
  return saveDibAs(path, part.dib(), kind, part.maskDib());
}

uint8_t* KrDib::encode(int32_t kind, int32_t* size, int32_t flag) const {
  if (size) *size = 0;
  if (!m_pDib) return nullptr;
  return DibEncodeToMemory(m_pDib, -1, kind, size, m_pMask, kind == kImageDib ? flag : 0);
}
