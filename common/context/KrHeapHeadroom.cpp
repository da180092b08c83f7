/*
 * Forwards each headroom question to the matching heap function, so results and edge cases are the
 * heap's own; only the arena size is worked out here, from the current context.
 */
#include "common/context/KrHeapHeadroom.h"

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap_p.h"

int64_t KrHeapTotalFree() { return KrHeapFreeTotal(); }

int64_t KrHeapLargestFree() { return KrHeapLargestBlock(); }

int64_t KrHeapArenaSize() {
  const KrEngineContext* ctx = KrGetContext();
  // The context is tested before its heap, so a call made before either exists yields 0.
  return ctx != nullptr && ctx->m_pHeap != nullptr ? ctx->m_pHeap->limit : 0;
}

bool KrMemoryIsShort(int64_t* totalFree, int64_t* needed, int64_t* screenBytes) {
  return KrHeapIsLow(totalFree, needed, screenBytes);
}

bool KrMemoryIsShortNow() { return KrHeapIsLow(); }

bool KrMemoryIsShortFor(bool withCache) { return KrHeapIsLowForScreen(withCache ? 1 : 0); }

KrHeapArena* KrHeapPoolFor(int32_t size) { return KrPoolOfSize(size); }

KrHeapArena* KrHeapPoolOf(const void* address) { return KrPoolOfAddress(address); }

void KrHeapReleaseAllNow() { KrHeapReleaseMainPool(); }

void KrHeapFreeHostBlock(void* block) { KrHeapReleaseSpareBuffer(block); }
