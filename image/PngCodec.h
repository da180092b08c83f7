// PNG through libpng 1.6: a reader over ImageStream that decodes into packed
// DIBs (palette, grey or 16-bit output, alpha into the mask, reduced through
// the block converters), header queries, and the encoder over ImageOutStream.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/ImageDecoder.h"
#include "image/ImageReduce.h"

struct KrFile;
class KrStream;
class ImageOutStream;

class PngReader : public ImageDecoder {
 public:
  PngReader();
  ~PngReader() override;
  // Destroys the libpng structures and releases the base buffers.
  void Close();
  bool ready() const { return m_pPng != nullptr && m_pInfo != nullptr && m_pEnd != nullptr; }

  void* m_pPng = nullptr;   // png_structp
  void* m_pInfo = nullptr;  // png_infop
  void* m_pEnd = nullptr;   // png_infop (end info)
  uint8_t* m_pRows = nullptr;  // row band or whole interlaced image
  uint8_t** m_pRowPointers = nullptr;
};

int32_t PngReadInfo(PngReader* reader, ImageStream* stream, KrImageInfo* info);
int32_t PngReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info);
int32_t PngReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info);
int32_t PngReadInfoFromOle(KrStream* stream, int32_t length, int32_t offset, KrImageInfo* info);
// The resolution a PNG file's pHYs chunk gives in dots per inch (the chunk
// before the image data, in pixels per metre); false when the file has none
// or gives no unit.
bool PngResolution(const uint8_t* data, int32_t length, int32_t* dpiX, int32_t* dpiY);

// Decodes fitted to width x height at percent; the mask (alpha, tRNS or a
// colour key) stays in the reader. A new packed DIB, or null.
KrBitmapInfoHeader* PngDecodeToDibOneStream(PngReader* reader, ImageStream* stream, int32_t width,
                                            int32_t height, const ImageDecodeParams* params,
                                            int32_t percent);
// The two-stream form; the second stream reads the same data. Large
// non-interlaced pictures split at 5/8 of their height over the engine's
// worker: its copy reads the second stream with its own libpng structures.
KrBitmapInfoHeader* PngDecodeToDib(PngReader* reader, ImageStream* stream, ImageStream* second,
                                   int32_t width, int32_t height, const ImageDecodeParams* params,
                                   int32_t percent);

// Encoding. transparency: -1 none; bit 31 set: a palette index in the low
// byte; otherwise a 0x00BBGGRR colour looked up in the palette. pixels null:
// the rows follow the packed DIB's header part. Answers the bytes written, 0
// on failure (error word -1, -18 for file sinks).
int32_t PngEncodeDib(ImageOutStream* out, const KrBitmapInfoHeader* header, const void* pixels,
                     int32_t transparency, const KrBitmapInfoHeader* mask);
uint8_t* PngEncodeToMemory(int32_t width, int32_t height, int32_t bitCount, const void* pixels,
                           int32_t* size);
uint8_t* PngEncodeDibToMemory(const KrBitmapInfoHeader* dib, int32_t transparency, int32_t* size,
                              const KrBitmapInfoHeader* mask);
// The packed DIB (no mask, no transparent colour) as PNG bytes in `out`,
// at zlib level `level` (0-9; -1 libpng's default compression and
// filters, the bytes PngEncodeDib writes). Takes nothing from the engine's
// heap and touches no engine state, so an encoder thread of its own may
// run it while the engine goes on. False, with `out` empty, on failure.
bool PngEncodeDibOffHeap(const KrBitmapInfoHeader* dib, int32_t level, std::vector<uint8_t>* out);
bool PngSaveDibToFile(const char* path, const KrBitmapInfoHeader* dib, int32_t transparency,
                      const KrBitmapInfoHeader* mask);
