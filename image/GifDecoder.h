// GIF decoder: the first image of a GIF87a or GIF89a file into a packed DIB
// of 1, 4 or 8 bits (palette indices, optional mask), or, when the picture is
// reduced or its transparency resolved over a background, a 16-bit one
// through the block converters. Animation is not played.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/ImageDecoder.h"
#include "image/ImageReduce.h"

struct KrFile;

// LZW state; one preallocated record, so nothing is allocated per pixel.
struct GifLzwState {
  uint16_t fresh;
  uint16_t codeSize;
  uint16_t setCodeSize;
  uint16_t maxCode;
  uint16_t maxCodeSize;
  uint16_t firstCode;
  uint16_t oldCode;
  uint16_t clearCode;
  uint16_t endCode;
  uint16_t prefix[4096];
  uint16_t suffix[4096];
  uint16_t stack[8193];
  int32_t sp;  // entries on the stack
  uint8_t buf[280];
  int32_t curBit;
  int32_t lastBit;
  uint16_t done;
  int32_t lastByte;
  uint16_t sawTerminator;  // the last data sub-block read was the empty one
};

class GifDecoder : public ImageDecoder {
 public:
  GifDecoder();
  ~GifDecoder() override;
  void clear() override;
  bool ready() const { return m_pLzw != nullptr; }

  GifLzwState* m_pLzw = nullptr;  // owned
};

struct GifScreen {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t flags = 0;
  uint8_t background = 0;
  uint8_t aspect = 0;
};

bool GifReadScreen(GifDecoder* decoder, GifScreen* screen);
int32_t GifReadInfo(GifDecoder* decoder, ImageStream* stream, KrImageInfo* info);
int32_t GifReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info);
int32_t GifReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info);
// The first image fitted to width x height at percent; a mask (transparent
// index or colour key) stays in the decoder. A new packed DIB, or null.
KrBitmapInfoHeader* GifDecodeImage(GifDecoder* decoder, ImageStream* stream, int32_t width,
                                   int32_t height, const ImageDecodeParams* params,
                                   int32_t percent);
