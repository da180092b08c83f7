// Fields of the view record used by the engine API's view entries: the view
// geometry a freeze keeps aside, the hyperlink mode the host selected and
// the link its last tap hit.
#pragma once

#include <cstdint>

struct KrDocViewEntryFields {
  // What a view freeze saved (rotation, the zoom's low 16 bits, the scroll
  // position); the thaw puts it back.
  int32_t m_nFreezeRotation = 0;
  uint16_t m_nFreezeZoom = 0;
  int32_t m_nFreezeScrollX = 0;
  int32_t m_nFreezeScrollY = 0;
  // The hyperlink mode: the event's low type byte and its value byte.
  uint8_t m_hyperlinkMode[2] = {0, 0};
  // The link the last hyperlink tap hit: its index on the page (-1 none)
  // and its target, UTF-8 on the engine heap (null none).
  int32_t m_nLastLink = -1;
  char* m_pLinkTarget = nullptr;
  int32_t m_nLinkTargetLength = 0;
};
