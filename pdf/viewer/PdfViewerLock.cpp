#include "pdf/viewer/PdfViewerLock.h"

#include <mutex>

namespace {

// Made on first use and never destroyed: a host thread may still ask while
// the process ends.
std::recursive_mutex& Mutex() {
  static std::recursive_mutex* lock = new std::recursive_mutex();
  return *lock;
}

thread_local int t_depth = 0;

}  // namespace

PdfViewerLock::PdfViewerLock() {
  Mutex().lock();
  ++t_depth;
}

PdfViewerLock::~PdfViewerLock() {
  --t_depth;
  Mutex().unlock();
}

PdfViewerHostCall::PdfViewerHostCall() : m_depth(t_depth) {
  for (int i = 0; i < m_depth; ++i) Mutex().unlock();
  t_depth = 0;
}

PdfViewerHostCall::~PdfViewerHostCall() {
  for (int i = 0; i < m_depth; ++i) Mutex().lock();
  t_depth = m_depth;
}
