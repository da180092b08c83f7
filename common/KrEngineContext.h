// The engine context: the one record that holds an engine instance's state.
// (Skeleton: the full record is laid out by the context's own implementation.)
#pragma once

#include <cstdint>

#include "common/KrHeap.h"

struct KrEngineContext {
  KrHeap* m_pHeap = nullptr;
  KrHeapSettings m_heapSettings = {};
  struct WorkerThread* m_pWorker = nullptr;
};

// The process-wide current context (null while no engine handle is selected).
KrEngineContext* KrGetContext();
void KrSetContext(KrEngineContext* ctx);
