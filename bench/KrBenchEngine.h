// The engine context and heap a benchmark runs on, made once per process.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/WorkerThread.h"

// Makes `context` current and gives it an engine heap of `budget` bytes.
inline void KrBenchHeapUp(KrEngineContext& context, int64_t budget) {
  KrSetContext(&context);
  KrHeapInit(budget);
  KrHeapCreate();
  KrCreateLargePool();
  KrCreateSmallPool();
  context.m_pHeap->limit = static_cast<int32_t>(budget);
}

// Releases what KrBenchHeapUp made and leaves no context current.
inline void KrBenchHeapDown() {
  // The worker lives on this heap: stopped first, so a later run's worker
  // made at the same place meets no thread still waiting on the old one.
  KrDestroyWorker();
  KrAuxRelease();
  KrHeapReleaseMainPool();
  KrHeapDestroy();
  KrFreeLargePool();
  KrFreeSmallPool();
  KrSetContext(nullptr);
}

// A context and heap for the length of one scope (one benchmark run).
class KrBenchHeap {
 public:
  explicit KrBenchHeap(int64_t budget = int64_t{256} << 20) { KrBenchHeapUp(m_ctx, budget); }
  ~KrBenchHeap() { KrBenchHeapDown(); }
  KrBenchHeap(const KrBenchHeap&) = delete;
  KrBenchHeap& operator=(const KrBenchHeap&) = delete;

 private:
  KrEngineContext m_ctx;
};

struct KrBenchEngine {
  explicit KrBenchEngine(int64_t budget) { KrBenchHeapUp(context, budget); }
  KrEngineContext context;

  // The process's engine with a heap of `budget` bytes (the first call's).
  static KrBenchEngine& get(int64_t budget) {
    static KrBenchEngine e(budget);
    return e;
  }
};
