// An engine context with a started engine heap for as long as the object
// lives (the model's texts are engine strings, which live on that heap).
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"

class SheetEngineHeap {
 public:
  SheetEngineHeap() {
    KrSetContext(&context_);
    int64_t budget = int64_t{256} << 20;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    context_.m_pHeap->limit = static_cast<int32_t>(budget);
  }
  ~SheetEngineHeap() {
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    KrFreeLargePool();
    KrFreeSmallPool();
    KrSetContext(nullptr);
  }
  SheetEngineHeap(const SheetEngineHeap&) = delete;
  SheetEngineHeap& operator=(const SheetEngineHeap&) = delete;

 private:
  KrEngineContext context_;
};
