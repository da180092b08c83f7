// Turns a go-to action into the page and the point it leads to, against
// the open document of a backend. A named destination is looked up in the
// document's catalog; the resolver then owns the destination it found.
#pragma once

#include <cstdint>

class PdfDocBackend;
class PdfLinkAction;
class PdfLinkDest;

class PdfDestResolver {
 public:
  PdfDestResolver() = default;
  ~PdfDestResolver() { release(); }
  PdfDestResolver(const PdfDestResolver&) = delete;
  PdfDestResolver& operator=(const PdfDestResolver&) = delete;

  // `action` is lent for the resolver's life; anything but a go-to action
  // (or a backend without a document) leaves the resolver invalid.
  void init(const PdfLinkAction* action, PdfDocBackend* backend);
  void release();
  bool isValid() const { return m_dest != nullptr; }
  // The destination's page, computed once: 1 without a destination, 0 when
  // its page reference names no page of the document.
  int32_t getPage();
  // The destination's point in hundredths of a point of PDF user space
  // (left, top, truncated); a top not given (or no destination) is the
  // top of the page.
  void getPosition(int32_t* x, int32_t* y);

 private:
  const PdfLinkDest* m_dest = nullptr;  // the action's, or m_work
  PdfDocBackend* m_backend = nullptr;
  int32_t m_page = -1;
  PdfLinkDest* m_work = nullptr;  // owned: a named destination looked up
};
