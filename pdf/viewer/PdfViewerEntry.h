// The recovery scope of the PDF viewer's host entries.
//
// Reading a page's text, finding an annotation's rectangle or drawing for a
// touch runs the page's content, which may raise or exhaust the heap; an
// exhausted heap unwinds to the calling thread's recovery point. A call
// straight from the host (no recovery point armed on its thread) therefore
// runs with one armed: a failure inside ends only the call, which answers
// its fixed failure value, and nothing else is reported to the host. A call made from engine work that is already inside
// a recovery scope runs as it is and leaves its failures to that scope.
#pragma once

#include <cstdint>
#include <utility>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"

template <typename R, typename Body>
R PdfViewerEntry(R failed, Body&& body) {
  if (KrHasRecoveryPoint()) return std::forward<Body>(body)();
  // Only the thread's own recovery point: a kib frame here would join the
  // frame chain the calling thread shares with the engine's thread when it
  // has no state of its own (a host thread reading the text while pages
  // paint), and the two threads' frames would be linked into one chain; a
  // raise with no frame of this thread's ends at the recovery point.
  R result = failed;
  bool done = false;
  const int32_t unwound = KrWithRecoveryPoint([&] {
    result = std::forward<Body>(body)();
    done = true;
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
