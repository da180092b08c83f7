// A sparkline: a small chart drawn inside its cell. The sheet keeps them in
// its sparkline list; the painter places each in its cell (see
// xlsPainter::paintSparklines). The sparkline's own model (its group, data
// and axes) is not built yet: this one knows its cell and draws nothing,
// as a sparkline whose data are not ready.
#pragma once

#include <cstdint>
#include <string>

#include "common/KrRect.h"

class xlsGraphics;

class xlsSparkline {
 public:
  virtual ~xlsSparkline() = default;
  // Draws into `rect` (pixels from the drawing context's origin); false
  // when nothing was drawn.
  virtual bool draw(xlsGraphics* graphics, const KrRect& rect) {
    (void)graphics;
    (void)rect;
    return false;
  }
  // The cell it lies in, as reference text ("B5").
  std::string location;
};
