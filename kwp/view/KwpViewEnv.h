// KwpViewEnv: the view-side switches of the environment that insertion reads.
// One per process, like the engine context.
#pragma once

#include <cstdint>

struct KwpViewEnv {
  // Set: inserted objects float (no object character in the text).
  uint8_t floatInsertedObjects = 0;
  // The gaps around the note separator after a reset of the note settings,
  // twips; the view sets it.
  int32_t noteSpacing = 0;

  static KwpViewEnv& current();
};
