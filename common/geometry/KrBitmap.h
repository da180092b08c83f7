// Sizes of packed device-independent bitmaps. Alignment is in bits: rows are
// padded to 8 (whole bytes), 16 or 32 bits; any other alignment gives 0.
//
// The header's last field may name an attached row record instead of the
// colours-important count (any value of 257 or more). A 32-bit field cannot
// hold a pointer on every target, so the field holds a handle that attach()
// hands out and attached() resolves.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

struct KrBitmap {
  // The attached row record, or null.
  static KrBitmapRowRecord* attached(const KrBitmapInfoHeader* header);
  // Attaches the record (borrowed: it must outlive the attachment) and
  // stores its handle in biClrImportant; false when no handle is free.
  static bool attach(KrBitmapInfoHeader* header, KrBitmapRowRecord* record);
  // Gives the handle back and clears biClrImportant.
  static void detach(KrBitmapInfoHeader* header);

  // The attached record's row size, else width x bit count rounded up to the
  // alignment, in bytes.
  static int32_t bytesPerLine(const KrBitmapInfoHeader* header, int32_t alignment);
  // Row size x height (the attached record's height when there is one).
  static int32_t imageSize(const KrBitmapInfoHeader* header, int32_t alignment);
  // Header, palette (bit counts up to 8: colours used, or 2^bit count when 0),
  // the image, plus 12 bytes of colour masks for compression 3.
  static int32_t totalSize(const KrBitmapInfoHeader* header, int32_t alignment);
};
