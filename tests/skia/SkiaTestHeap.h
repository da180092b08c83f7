// The engine-heap fixture for the layer's tests. The main pool's first arena
// is made on the first request and given back only when a block of its own
// is freed; a test that took only large blocks lets it go here, before the
// fixture counts the bytes still taken.
#pragma once

#include "common/KrHeap.h"
#include "common/KrTestHeap.h"

class SkiaTestHeap : public KrTestHeap {
 protected:
  void TearDown() override {
    KrFree(KrMalloc(8));
    KrTestHeap::TearDown();
  }
};
