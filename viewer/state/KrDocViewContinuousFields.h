// Fields of the view record used by the viewer's continuous layout, tile
// rendering and continuous events.
#pragma once

#include <cstdint>

struct KrDocViewContinuousFields {
  // Set by a command that keeps the view's rotation, zoom and scroll origin
  // saved (cleared when it restores them): the layout neither composes nor
  // goes continuous meanwhile.
  uint8_t m_bHold = 0;
  // Set on a scratch view while a scroll pass repaints only the exposed
  // strips of a tile (the painter's clip holds the strip).
  uint8_t m_bPartialRepaint = 0;
};
