// The one lock of the PDF viewer. The host reads text, selections and
// outline entries on its own thread while the engine thread paints pages
// and runs commands over the same document: the cached text pages, the
// selection and the page table are shared. Every entry into the viewer
// from either side holds this lock for its whole call, and the paint and
// the background page step take it too, so a page of text never goes out
// of the cache under a reader. The lock is recursive: an entry that calls
// another (a command that paints) takes it again.
#pragma once

#include <mutex>

std::recursive_mutex& PdfViewerMutex();

class PdfViewerLock {
 public:
  PdfViewerLock() : m_hold(PdfViewerMutex()) {}
  PdfViewerLock(const PdfViewerLock&) = delete;
  PdfViewerLock& operator=(const PdfViewerLock&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> m_hold;
};
