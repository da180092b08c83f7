// Picture kinds and their detection from the first bytes or the file name.
//
// 0 unknown, 1 JPEG, 2 GIF, 3 PNG, 4 BMP file, 6 PCX, 7 WBMP, 9 TIFF, 10 WMF,
// 11 EMF, 12 bare DIB, 14-17 zlib-wrapped BMP, WMF, EMF and bare DIB, 18 gzip
// WMF (.wmz), 19 gzip EMF (.emz). PCX, WBMP and TIFF come from the name only
// and are never decoded.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

enum ImageKind : int32_t {
  kImageUnknown = 0,
  kImageJpeg = 1,
  kImageGif = 2,
  kImagePng = 3,
  kImageBmp = 4,
  kImagePcx = 6,
  kImageWbmp = 7,
  kImageTiff = 9,
  kImageWmf = 10,
  kImageEmf = 11,
  kImageDib = 12,
  kImageZlibBmp = 14,
  kImageZlibWmf = 15,
  kImageZlibEmf = 16,
  kImageZlibDib = 17,
  kImageGzipWmf = 18,
  kImageGzipEmf = 19,
};

// The content test: head (headLength bytes may be read), total length of the
// whole picture (size guard only). Never fails; 0 unknown.
int32_t ImageDetectKindFromHeader(const uint8_t* head, int32_t headLength, int32_t totalLength);
// The same with 14-17 folded onto 4, 10, 11, 12.
int32_t ImageDetectKind(const uint8_t* head, int32_t headLength, int32_t totalLength);
// By the file-name extension; 0 when nothing matches.
int32_t ImageKindFromExtension(const char* name);

// A new engine-heap buffer holding dib encoded as kind 1 (JPEG), 3 (PNG), 4
// (BMP file) or 12 (packed DIB); null for other kinds or a failed encoder
// (the size is then not written).
uint8_t* DibEncodeToMemory(const KrBitmapInfoHeader* dib, int32_t option, int32_t kind,
                           int32_t* size, const KrBitmapInfoHeader* mask, int32_t unpadded);
// Raw top-down rows encoded as JPEG (16 and 24 bits) or PNG (other depths).
uint8_t* ImageSaveDib(int32_t width, int32_t height, int32_t bitCount, const void* pixels,
                      int32_t* size);
