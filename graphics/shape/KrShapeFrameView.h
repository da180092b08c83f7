// The screen of the word-processor view a frame hit test is measured on:
// the view installs a source that answers its resolutions, zoom and scroll
// position. Without one (or when it answers false) the document is taken at
// 96 dpi, 100 % and no scroll.
#pragma once

#include <cstdint>

struct KrShapeFrameView {
  int32_t resX = 96;
  int32_t resY = 96;
  int32_t zoom = 10000;  // 1/100 percent
  int32_t scrollX = 0;   // document units
  int32_t scrollY = 0;
};

using KrShapeFrameViewSource = bool (*)(KrShapeFrameView* out);
void KrSetShapeFrameViewSource(KrShapeFrameViewSource source);
// The view the hit test uses now.
KrShapeFrameView KrCurrentShapeFrameView();
