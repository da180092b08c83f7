// Test fixture: a current engine context with a started engine heap (both
// fixed pools, a 64 MiB budget unless a test lowers the limit). TearDown
// checks that the test gave every heap byte back before it releases the
// pools, so a container that leaks a node, a table or a block fails there.
// A pool's first arena is made on the pool's first request and given back
// only when a block of its own is freed, so a test whose requests were all
// large blocks ends with that arena empty but still counted: the check lets
// arenas that hold no block pass and counts everything else.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/KrHeap_p.h"
#include "common/context/WorkerThread.h"

class KrTestHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = KrGetContext();
    m_context = std::make_unique<KrEngineContext>();
    KrSetContext(m_context.get());
    int64_t budget = 64 << 20;
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    ASSERT_NE(m_context->m_pHeap, nullptr);
    m_context->m_pHeap->limit = static_cast<int32_t>(budget);
  }

  void TearDown() override {
    // The worker thread object belongs to the context until document close;
    // a split fill in the test may have created it.
    KrDestroyWorker();
    if (m_context->m_pHeap != nullptr) {
      EXPECT_EQ(bytesTaken(), 0u) << "heap bytes still taken at the end of the test";
    }
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    KrFreeLargePool();
    KrFreeSmallPool();
    KrSetContext(m_previous);
    m_context.reset();
  }

  KrHeap* heap() { return m_context->m_pHeap; }

  // Bytes of the heap still taken, less the arenas of the main and auxiliary
  // rings that hold no block (an arena is one free block then).
  uint32_t bytesTaken() const {
    KrHeapFlushQuarantine();  // blocks freed but held back (sanitizer builds)
    const KrHeap* h = m_context->m_pHeap;
    if (h == nullptr) return 0;
    uint32_t idle = 0;
    for (const KrHeapArena* first : {h->currentArena, h->auxArena}) {
      const KrHeapArena* a = first;
      while (a != nullptr) {
        if (a->totalFree + krheap::kBlockHeader == a->capacity) idle += a->total;
        a = a->next == first ? nullptr : a->next;
      }
    }
    return h->inUse > idle ? h->inUse - idle : 0u;  // a test may have cleared the count
  }
  KrEngineContext* context() { return m_context.get(); }

 private:
  std::unique_ptr<KrEngineContext> m_context;
  KrEngineContext* m_previous = nullptr;
};
