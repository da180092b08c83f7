// Fields of the view record used by the viewer's view painting, screen
// composition, rotation and document binding.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

struct KrDocViewPaintFields {
  uint8_t m_bPrintRender = 0;  // the view renders for printing (no screen clamping)
  uint8_t m_bExtraState = 0;   // the screen image is handed over unchanged
  // When set, only m_rcPartialCopy of the first screen image reaches the output.
  uint8_t m_bPartialCopy = 0;
  KrRect m_rcPartialCopy;
  uint8_t m_bReflow = 0;             // the reflow byte (the saved view-mode flag)
  int32_t m_nFitPageW = 0;           // page width in pixels at the whole-page fit zoom
  float m_fFitRatio = 0.0f;          // page width over the fitted width, kept by a pivot
  int32_t m_nLastHit[2] = {-1, -1};  // last-hit indices, -1 whenever the screen changes
  uint8_t m_bPlayAniGif = 0;          // the host lets the document's animated pictures play
};
