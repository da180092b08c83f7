// What every inspection tool needs before it calls the folder libraries: a
// current engine context with a started heap, and one-line failures.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"

class KrInspectEngine {
 public:
  explicit KrInspectEngine(int64_t budget = int64_t{256} << 20) {
    m_context = std::make_unique<KrEngineContext>();
    KrSetContext(m_context.get());
    KrHeapInit(budget);
    KrHeapCreate();
    KrCreateLargePool();
    KrCreateSmallPool();
    if (m_context->m_pHeap != nullptr) m_context->m_pHeap->limit = static_cast<int32_t>(budget);
  }
  ~KrInspectEngine() {
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrHeapDestroy();
    KrFreeLargePool();
    KrFreeSmallPool();
    KrSetContext(nullptr);
  }

 private:
  std::unique_ptr<KrEngineContext> m_context;
};

// Prints "inspect: <message>" on one line to stderr and exits with 1.
[[noreturn]] inline void KrInspectFail(const char* format, ...) {
  std::fputs("inspect: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::exit(1);
}
