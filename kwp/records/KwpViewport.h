// KwpViewport: the document's viewport (device resolution, zoom, offsets,
// scroll position and view properties). Painters build others on the stack.
#pragma once

#include <cstdint>

#include "kwp/records/KrViewport.h"

class KwpViewport : public KrViewport {
 public:
  KwpViewport();
  ~KwpViewport() override = default;

  uint32_t viewProps;
};
