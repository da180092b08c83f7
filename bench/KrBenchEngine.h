// The engine context and heap a benchmark runs on, made once per process.
#pragma once

#include <cstdint>

#include "common/KrEngineContext.h"
#include "common/KrHeap.h"

struct KrBenchEngine {
  explicit KrBenchEngine(int64_t budget) {
    KrSetContext(&context);
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    context.m_pHeap->limit = static_cast<int32_t>(budget);
  }
  KrEngineContext context;

  // The process's engine with a heap of `budget` bytes (the first call's).
  static KrBenchEngine& get(int64_t budget) {
    static KrBenchEngine e(budget);
    return e;
  }
};
