// Writes a viewer image (thumbnails, screen captures) as PNG or JPEG.
#include "image/DibAlloc.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "viewer/engine/KrViewEntries.h"
#include "viewer/state/KrViewEntryNeeds.h"

int32_t ViewerSaveImageFile(KrDib* image, const char* path, int32_t kind) {
  if (image == nullptr || image->dib() == nullptr || path == nullptr) return 0;
  if (kind == kKrThumbJpeg) return JpegSaveDibToFile(path, image->dib()) != 0 ? 1 : 0;
  // A mask travels as the PNG's alpha for 16-bit and deeper images.
  const KrBitmapInfoHeader* mask = image->bitCount() > 8 ? image->maskDib() : nullptr;
  return PngSaveDibToFile(path, image->dib(), -1, mask) ? 1 : 0;
}
