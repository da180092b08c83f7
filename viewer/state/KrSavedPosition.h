// KrSavedPosition: a saved view position read from the engine info file or
// from a bookclip.
#pragma once

#include <cstdint>

struct KrSavedPosition {
  int32_t bFound = 0;  // the record was found
  int32_t nZoom = 0;
  int32_t nX = 0;
  int32_t nY = 0;
  int32_t nPage = 0;
  int32_t nRotation = 0;
  int32_t nLayout = 0;    // layout flag
  int32_t nViewMode = 0;  // view-mode flag
};
