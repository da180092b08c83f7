// The one lock of the PDF viewer. The host reads text, selections and
// outline entries on its own thread while the engine thread paints pages
// and runs commands over the same document: the cached text pages, the
// selection and the page table are shared. Every entry into the viewer
// from either side holds this lock for its whole call, and the paint and
// the background page step take it too, so a page of text never goes out
// of the cache under a reader. The lock is recursive: an entry that calls
// another (a command that paints) takes it again.
//
// A call into the host, and a turn given to other work (the time-slice
// check of long loops), let go of it: on an engine thread either waits for
// the host's thread to run, and the host may be waiting for the lock in one
// of its queries at that moment. Nothing borrowed from the cache is held
// across them.
#pragma once

class PdfViewerLock {
 public:
  PdfViewerLock();
  ~PdfViewerLock();
  PdfViewerLock(const PdfViewerLock&) = delete;
  PdfViewerLock& operator=(const PdfViewerLock&) = delete;
};

// Releases every hold of the calling thread for its scope.
class PdfViewerHostCall {
 public:
  PdfViewerHostCall();
  ~PdfViewerHostCall();
  PdfViewerHostCall(const PdfViewerHostCall&) = delete;
  PdfViewerHostCall& operator=(const PdfViewerHostCall&) = delete;

 private:
  int m_depth;
};
