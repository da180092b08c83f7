// Reduced decoding into 16-bit pixels: the decoders shrink a picture by whole
// factors while they decode and turn each block of source pixels into one
// RGB565 pixel, with transparency, colour keys, background blending and a
// light dither. The settings travel in the ImageStream's decoding fields.
//
// A result of 0xFFFF with alpha 0 marks a transparent output pixel.
#pragma once

#include <cstdint>

#include "image/DibFill.h"
#include "image/ImageStream.h"

// What documents ask of a picture while it is decoded: the colour made
// transparent, the background transparent pixels are blended over, the crop
// (fractions of each side) and dithering. The loaders fill it from the
// picture attributes; 0xFCFCFC means no colour.
struct ImageDecodeParams {
  static constexpr uint32_t kNone = 0xFCFCFC;
  uint32_t colorKey = kNone;
  uint32_t background = kNone;
  bool hasCrop = false;
  double cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  bool transparency = false;  // a transparency level will be applied: keep a mask
  bool noDither = false;
};

// Records the source size in the stream and sets the reduction factors; the
// output size. Reduction applies for output depths of 9 bits and more: factor
// = (100 x source) / (percent x wanted). percent 0 means 80. With a crop the
// wanted size grows so the visible part gets it; a crop that leaves nothing
// answers false (the caller fails with status 2).
bool ImageComputeReduction(KrSize32* out, ImageStream* stream, int32_t srcWidth,
                           int32_t srcHeight, int32_t wantWidth, int32_t wantHeight,
                           int32_t outBits, int32_t percent, const ImageDecodeParams* params);

// Widens 2-bit pixels (four per byte) to 4-bit pixels (two per byte).
void ImageExpand2To4(ImageStream* stream, uint8_t* output, const uint8_t* input, int32_t count);

// Row drivers: one output row of outWidth 16-bit pixels from blockHeight
// source rows (srcStride apart). alphaRow may be null.
void ImageRowIndex8(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight);
void ImageRowIndex4(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight);
void ImageRowIndex2(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight);
void ImageRowIndex1(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                    int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight);
// Grey level and alpha bytes, the grey taken through the palette.
void ImageRowGreyAlpha(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                       int32_t srcStride, int32_t outWidth, int32_t blockWidth,
                       int32_t blockHeight);
// Blue, green, red, alpha: 4 bytes (8-bit channels) or 8 (16-bit channels).
void ImageRowBgra(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                  int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                  int32_t bytesPerPixel);
// C, M, Y, K bytes.
void ImageRowCmyk(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                  int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight);
// Blue, green, red: 6 bytes (16-bit channels) or 8-bit channels with the given
// pixel size (3 or 4).
void ImageRowBgr(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                 int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                 int32_t bytesPerPixel);
// Red, green, blue (and alpha with 4 bytes).
void ImageRowRgb(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                 int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                 int32_t bytesPerPixel);
// 16-bit pixels: is555 selects 5-5-5, swapRB puts red in the low bits.
void ImageRow16(ImageStream* s, uint8_t* alphaRow, uint16_t* out, const uint8_t* src,
                int32_t srcStride, int32_t outWidth, int32_t blockWidth, int32_t blockHeight,
                int32_t is555, int32_t swapRB);
