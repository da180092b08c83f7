// KrDibSnapshot: a zlib-compressed copy of an image's packed DIB and,
// optionally, its mask, kept while a picture is not shown.
//
// Each blob: offset 0, 4 bytes: offset of the data (12); 4, 4: compressed
// length; 8, 4: uncompressed length; 12: the zlib stream (level 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"

class KrDibSnapshot {
 public:
  KrDibSnapshot() = default;
  virtual ~KrDibSnapshot();
  KrDibSnapshot(const KrDibSnapshot&) = delete;
  KrDibSnapshot& operator=(const KrDibSnapshot&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // Frees both blobs, compresses dib, then the mask when given.
  int set(const KrBitmapInfoHeader* dib, const KrBitmapInfoHeader* mask);
  // Expands what is asked for (either out-argument may be null); 1 when all
  // of it was expanded.
  int expand(KrBitmapInfoHeader** dib, KrBitmapInfoHeader** mask) const;
  bool hasDib() const { return m_pDib != nullptr; }
  bool hasMask() const { return m_pMask != nullptr; }

 private:
  uint8_t* m_pDib = nullptr;   // owned blob
  uint8_t* m_pMask = nullptr;  // owned blob
};

// One compressed blob of a packed DIB, or null.
uint8_t* KrDibCompressBlock(const KrBitmapInfoHeader* dib);
// The packed DIB of a blob (engine heap), or null when the blob is damaged.
KrBitmapInfoHeader* KrDibExpandBlock(const uint8_t* blob);
