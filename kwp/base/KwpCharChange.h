// KwpCharChange: a recorded character formatting change (a header word, the
// record and the mask of the attributes it sets), built by the HTML importer
// from style rules and applied with KwpCharProps::applyChange.
#pragma once

#include <cstdint>

#include "kwp/base/KwpCharProps.h"

class KwpCharChange {
 public:
  uint32_t header = 0;
  KwpCharProps props;
  KwpCharMask mask = 0;
};
