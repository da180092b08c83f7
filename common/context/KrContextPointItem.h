// KrContextPointItem: a small point record kept by the engine context for
// its callers: three words, a point, a flag word and a buffer the item owns
// (allocated with KrMalloc, freed with the item).
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"

class KrContextPointItem {
 public:
  KrContextPointItem() = default;
  virtual ~KrContextPointItem();
  KrContextPointItem(const KrContextPointItem&) = delete;
  KrContextPointItem& operator=(const KrContextPointItem&) = delete;

  // Hands the item a KrMalloc buffer; the one it held is freed.
  void takeBuffer(void* buffer);

  int32_t word0 = 0;
  int32_t word1 = 0;
  int32_t word2 = 0;
  void* buffer = nullptr;  // owned
  KrPoint point{0, 0};
  int32_t flags = 1;
};
