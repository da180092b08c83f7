// KrDrawRecord: the common base of the drawing records of a page list: the
// record's rectangle on the page (document units) and its 16-bit index. Only
// what the page builders of the engine fill is declared so far; reading and
// writing the record stream belong to the page-list code that is not built
// yet.
#pragma once

#include <cstdint>

#include "kwp/KrViewerHeapNew.h"

class KrDrawRecord {
 public:
  KR_VIEWER_HEAP_NEW

  KrDrawRecord() = default;
  virtual ~KrDrawRecord() = default;
  KrDrawRecord(const KrDrawRecord&) = delete;
  KrDrawRecord& operator=(const KrDrawRecord&) = delete;

  virtual int32_t left(bool /*useAlternate*/) const { return x; }
  virtual int32_t top(bool /*useAlternate*/) const { return y; }
  virtual int32_t width(bool /*useAlternate*/) const { return w; }
  virtual int32_t height(bool /*useAlternate*/) const { return h; }
  virtual int32_t typeId() const = 0;

  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  uint16_t index = 0;
};
