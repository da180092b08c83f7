#include "pdf/viewer/PdfViewerLock.h"

std::recursive_mutex& PdfViewerMutex() {
  // Made on first use and never destroyed: a host thread may still ask
  // while the process ends.
  static std::recursive_mutex* lock = new std::recursive_mutex();
  return *lock;
}
