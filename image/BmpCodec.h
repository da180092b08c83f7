// BMP codec: Windows BMP files and bare DIBs (12-byte OS/2 core, OS/2 2.0,
// 40-byte Windows, V2/V3, V4 and V5 headers; uncompressed, RLE8, RLE4 and
// bit-field rows of any mask layout) into packed
// DIBs, and packed DIBs back out as BMP files and packed-DIB copies.
//
// File header (14 bytes, little-endian): 0 "BM", 2 bfSize, 6/8 reserved,
// 10 bfOffBits. Source rows are padded to 4 bytes when biSizeImage is 0 or
// height x padded stride (and always after a core header), else byte-packed;
// bottom-up for a positive height.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/ImageDecoder.h"
#include "image/ImageReduce.h"

struct KrFile;
class KrStream;

class BmpDecoder : public ImageDecoder {
 public:
  uint8_t m_bPaddedRows = 0;
  uint8_t m_b555 = 0;
  uint8_t m_bSwapRB = 0;
};

// Decodes the picture at the stream's current position, fitted to width x
// height (0 allowed) at percent; a mask (colour key or transparency asked)
// stays in the decoder. A new packed DIB, or null.
KrBitmapInfoHeader* BmpDecode(BmpDecoder* decoder, ImageStream* stream, int32_t width,
                              int32_t height, const ImageDecodeParams* params, int32_t percent,
                              int32_t topDown);
// The same for a BMP file or bare DIB in memory at `base`, plain or zlib-wrapped;
// the mask, when one was made and `mask` is given, goes to the caller.
KrBitmapInfoHeader* BmpDecodeFromMemory(const uint8_t* data, int32_t length, int32_t base,
                                        int32_t width, int32_t height,
                                        const ImageDecodeParams* params, int32_t percent,
                                        int32_t topDown, KrBitmapInfoHeader** mask = nullptr);
// Headers only: kind (4 with a file header, 12 without), width, |height|, bits.
int32_t BmpReadInfo(BmpDecoder* decoder, ImageStream* stream, KrImageInfo* info);
int32_t BmpReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info);
int32_t BmpReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info);
int32_t BmpReadInfoFromStorage(KrStream* stream, int32_t length, int32_t base, KrImageInfo* info);

// Writers; 16-bit pictures become 24-bit. Buffers are the caller's (engine heap).
int32_t DibSaveBmp(const char* path, const KrBitmapInfoHeader* dib);
uint8_t* BmpEncodeToMemory(const KrBitmapInfoHeader* dib, int32_t* size);
uint8_t* DibPackToMemory(const KrBitmapInfoHeader* dib, int32_t engineOrder, int32_t* size);

// A 12-byte core header into a 40-byte one in place: 1, else 0.
int32_t BmpConvertCoreHeader(KrBitmapInfoHeader* header);
// One row of 16-bit pixels to RGB565 (in place allowed).
void BmpConvert16Row(uint16_t* destination, const uint16_t* source, int32_t count, int32_t is555,
                     int32_t swapRB);
