// ImageDecoder: the base of the picture decoders (BMP, GIF, PNG). It holds
// the buffers a decode makes so they are freed whatever way the decode ends;
// KrImageInfo is what the header readers report.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

class ImageStream;

struct KrImageInfo {
  int32_t kind = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t count = 1;
  int32_t dpiX = 96;
  int32_t dpiY = 96;
  uint8_t bitCount = 0;
  uint8_t sizeFromPicture = 0;
};

class ImageDecoder {
 public:
  ImageDecoder() = default;
  virtual ~ImageDecoder() { release(); }
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;

  // Frees the four buffers, zeroes the status and releases the stream's
  // decoding buffers; does nothing the second time.
  void release();
  // Zeroes the six fields without freeing.
  virtual void clear();

  // The mask made while decoding; the caller takes it (and owns it).
  KrBitmapInfoHeader* takeMask() {
    KrBitmapInfoHeader* m = m_pMask;
    m_pMask = nullptr;
    return m;
  }

  KrBitmapInfoHeader* m_pMask = nullptr;
  KrBitmapInfoHeader* m_pResult = nullptr;
  uint8_t* m_pWork = nullptr;
  uint8_t* m_pColorTable = nullptr;
  uint32_t m_nStatus = 0;
  ImageStream* m_pStream = nullptr;  // borrowed; must outlive the decoder
};

// Source pictures above this many pixels are refused before anything is
// allocated, whatever size they are decoded at.
constexpr int64_t kImageMaxSourcePixels = int64_t{1} << 28;
