// The first fields of the open document's view record: the part of it the
// foundation reads (the out-of-memory path asks whether the document handles
// a failed allocation itself). The viewer's record (viewer/state/KrDocView.h) starts
// with this one as its first base, so the engine context's document pointer
// also addresses its head.
#pragma once

#include <cstdint>

struct KrDocView;

struct KrDocumentHead {
  int32_t m_nDocumentClass = 0;  // 1 word processor, 2 sheet, 3 slide; 0 none
  // While either is set an exhausted heap answers null instead of ending the
  // unit of work (the document handles the failure itself).
  uint8_t m_bNoTerminate = 0;
  uint8_t m_bNoTerminateLoad = 0;
};

// The head of `document` (null for null).
inline const KrDocumentHead* KrDocumentHeadOf(const KrDocView* document) {
  return reinterpret_cast<const KrDocumentHead*>(document);
}
