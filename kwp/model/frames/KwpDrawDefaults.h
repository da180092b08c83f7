// KwpDrawDefaults: the drawing formats that new drawing objects copy (line,
// fill, shadow of a shape) and the corner rounding a new rounded rectangle
// gets. The document keeps one; the view copies from it.
#pragma once

#include <cstdint>

#include "graphics/shape/KrShape.h"

class KwpDrawDefaults : public KrShape {
 public:
  static constexpr int32_t kDefaultRounding = 30;

  KwpDrawDefaults() : KrShape(-1) {}
  ~KwpDrawDefaults() override = default;

  // Line and fill back to their defaults and the rounding to 30.
  void reset() {
    resetParts();
    m_nRounding = kDefaultRounding;
  }

  int32_t m_nRounding = kDefaultRounding;  // percent
};
