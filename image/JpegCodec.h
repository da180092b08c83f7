// JPEG through libjpeg62-turbo: header information, decoding with DCT
// scaling to roughly the wanted size (grey pictures into 8 bits with a grey
// palette, all others into RGB565), and baseline encoding of 16-, 24- and
// 32-bit packed DIBs. libjpeg errors long-jump back into the glue's own C-like
// frames; nothing with a destructor lives between setjmp and libjpeg.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/ImageDecoder.h"
#include "image/ImageReduce.h"

struct KrFile;
class KrStream;
class ImageOutStream;

int32_t JpegReadInfo(ImageStream* stream, KrImageInfo* info);
int32_t JpegReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info);
int32_t JpegReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info);
int32_t JpegReadInfoFromStream(KrStream* stream, int32_t length, int32_t position,
                               KrImageInfo* info);

// scale_num (of 8) for the ratio of target to picture size.
int32_t JpegScaleNumFor(float ratio);

// Decodes on the calling thread; the mask (a colour key was given) through
// `mask` or freed when mask is null. A new packed DIB, or null.
KrBitmapInfoHeader* JpegDecodeOneStream(ImageStream* stream, int32_t width, int32_t height,
                                        const ImageDecodeParams* params, int32_t percent,
                                        KrBitmapInfoHeader** mask);
// The two-part form (both streams read the same JPEG): when the picture is
// large enough and the engine's worker is free, the worker decodes the lower
// half from the second stream while the calling thread decodes the upper
// half; otherwise all rows on the calling thread.
KrBitmapInfoHeader* JpegDecodeToDib(ImageStream* stream, ImageStream* second, int32_t width,
                                    int32_t height, const ImageDecodeParams* params,
                                    int32_t percent, KrBitmapInfoHeader** mask);

// Encodes rows described by header (16, 24 or 32 bits) at quality: 1 or 0.
int32_t JpegEncodeDib(ImageOutStream* out, const KrBitmapInfoHeader* header, const void* bits,
                      int32_t quality);
int32_t JpegEncodePackedDib(ImageOutStream* out, const KrBitmapInfoHeader* dib, int32_t quality);
int32_t JpegSaveDibToFile(const char* path, const KrBitmapInfoHeader* dib);
// Quality 80 into memory: the size, the buffer through `out` (engine heap).
int32_t JpegEncodeDibToMemory(const KrBitmapInfoHeader* dib, uint8_t** out);
int32_t JpegEncodeBitsToMemory(int32_t width, int32_t height, int32_t bitCount, const void* bits,
                               uint8_t** out);
