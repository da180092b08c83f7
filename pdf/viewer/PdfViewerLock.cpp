#include "pdf/viewer/PdfViewerLock.h"

#include <mutex>

#include "pdf/base/PdfFoundation.h"

namespace {

// Made on first use and never destroyed: a host thread may still ask while
// the process ends.
std::recursive_mutex& Mutex() {
  static std::recursive_mutex* lock = new std::recursive_mutex();
  return *lock;
}

}  // namespace

// The calling thread's holds are counted by the PDF foundation, whose time
// budget hands no turn on while the viewer is held.
PdfViewerLock::PdfViewerLock() {
  Mutex().lock();
  PdfNoteViewerHold(1);
}

PdfViewerLock::~PdfViewerLock() {
  PdfNoteViewerHold(-1);
  Mutex().unlock();
}

PdfViewerHostCall::PdfViewerHostCall() : m_depth(PdfViewerHolds()) {
  for (int i = 0; i < m_depth; ++i) Mutex().unlock();
  PdfNoteViewerHold(-m_depth);
}

PdfViewerHostCall::~PdfViewerHostCall() {
  for (int i = 0; i < m_depth; ++i) Mutex().lock();
  PdfNoteViewerHold(m_depth);
}
