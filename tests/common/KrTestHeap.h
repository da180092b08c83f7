// Test fixture: a current engine context with a started engine heap (both
// fixed pools, a 64 MiB budget unless a test lowers the limit). TearDown
// checks that the test gave every heap byte back before it releases the
// pools, so a container that leaks a node, a table or a block fails there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "common/KibTry.h"
#include "common/KrEngineContext.h"
#include "common/KrHeap.h"
#include "common/WorkerThread.h"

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
      EXPECT_EQ(m_context->m_pHeap->inUse, 0u) << "heap bytes still taken at the end of the test";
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
  KrEngineContext* context() { return m_context.get(); }

 private:
  std::unique_ptr<KrEngineContext> m_context;
  KrEngineContext* m_previous = nullptr;
};
