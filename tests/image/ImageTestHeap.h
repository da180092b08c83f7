// The heap fixture for picture tests. Decoders take mid-sized blocks (LZW
// tables, row bands) from the main pool, whose first arena may stay after
// its last block is freed; the fixture sets the pool up first, checks that
// nothing beyond that arena is still taken, then releases the pool before the
// base fixture's own check of the fixed pools.
#pragma once

#include "common/KrHeap.h"
#include "common/KrTestHeap.h"
#include "common/WorkerThread.h"

class ImageTestHeap : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrFree(KrMalloc(32 * 1024));
    m_baseline = heap()->inUse;
  }
  void TearDown() override {
    // The worker object of a split decode lives on the heap too.
    KrDestroyWorker();
    EXPECT_LE(heap()->inUse, m_baseline) << "heap bytes still taken at the end of the test";
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }
  uint32_t baseline() const { return m_baseline; }

 private:
  uint32_t m_baseline = 0;
};
