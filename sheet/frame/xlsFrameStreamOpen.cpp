// The sheet loader's memory limit, set before the editor's open.
#include <atomic>

#include "sheet/frame/xlsFrame.h"

namespace {

std::atomic<uint32_t> g_loaderLimit{0};

}  // namespace

void SheetSetLoaderMemoryLimit(uint32_t bytes) { g_loaderLimit.store(bytes, std::memory_order_relaxed); }

uint32_t SheetGetLoaderMemoryLimit() { return g_loaderLimit.load(std::memory_order_relaxed); }
