// A growable array of 32-bit entries, the engine's general list: it grows by
// `increment` entries (doubling when increment <= 0) and shrinks by the same
// step (halving) when entries are removed. The owner embeds or allocates the
// structure; these operations manage the entry buffer only.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

struct PdfGrowArray {
  PdfGrowArray();
  PdfGrowArray(const PdfGrowArray&) = delete;
  PdfGrowArray& operator=(const PdfGrowArray&) = delete;

  // False when the buffer could not grow (error word -1; nothing appended).
  bool push(uint32_t value);
  // The entry at index (0 <= index < count), the later ones moved down.
  uint32_t remove(int32_t index);
  bool grow();
  void shrink();
  void free();

  uint32_t* data;
  int32_t capacity;
  int32_t count;
  int32_t increment;
};
