// Opening a workbook from a host stream, and the loader's memory limit.
#include <atomic>

#include "sheet/frame/xlsFrame.h"

namespace {

std::atomic<uint32_t> g_loaderLimit{0};

}  // namespace

int32_t OpenSheetDocumentEx(const char*, int32_t, int32_t, int32_t* openResult) {
  // Nothing reads a workbook from a stream yet: the open-result record says
  // the open failed.
  if (openResult != nullptr) openResult[0] = 0;
  return 0;
}

void SheetSetLoaderMemoryLimit(uint32_t bytes) { g_loaderLimit.store(bytes, std::memory_order_relaxed); }

uint32_t SheetGetLoaderMemoryLimit() { return g_loaderLimit.load(std::memory_order_relaxed); }
