// The recovery scope of the PDF viewer's host entries.
//
// Reading a page's text, finding an annotation's rectangle or drawing for a
// touch runs the page's content, which may raise or exhaust the heap; an
// exhausted heap unwinds to the calling thread's recovery point. A call
// straight from the host (no recovery point armed on its thread) therefore
// runs with one armed and a kib_try frame around it: a failure inside ends
// only the call, which answers its fixed failure value, and nothing else is
// reported to the host. A call made from engine work that is already inside
// a recovery scope runs as it is and leaves its failures to that scope.
#pragma once

#include <cstdint>
#include <utility>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"

template <typename R, typename Body>
R PdfViewerEntry(R failed, Body&& body) {
  if (KrHasRecoveryPoint()) return std::forward<Body>(body)();
  R result = failed;
  bool done = false;
  const int32_t unwound = KrWithRecoveryPoint([&] {
    KIB_TRY(KrGetContext()) {
      result = std::forward<Body>(body)();
      done = true;
    }
    KIB_CATCH(failure) { (void)failure; }
  });
  return done && unwound == 0 ? result : failed;
}

// The same for an entry without an answer.
template <typename Body>
void PdfViewerEntry(Body&& body) {
  PdfViewerEntry(0, [&] {
    std::forward<Body>(body)();
    return 0;
  });
}
