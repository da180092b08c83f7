// The page-rendering job that owns a rendering device. The interpreter
// reads only its stop flag; another thread may set it at any time.
#pragma once

#include <atomic>
#include <cstdint>

struct PdfRenderJob {
  std::atomic<int8_t> m_stop{0};  // nonzero: every running content stream ends
};
