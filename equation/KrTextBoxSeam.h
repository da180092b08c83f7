// KrTextBox: an equation embedded in a text run or held by an equation
// frame, as the text-object painter draws it and layout measures it
// (OmmlEquation is the equation tree behind it).
#pragma once

#include <cstdint>

class KrPainter;

// What an equation needs to draw at the view's scale.
struct KrTextBoxDrawContext {
  int32_t resX;
  int32_t resY;
  int32_t zoom;
};

class KrTextBox {
 public:
  virtual ~KrTextBox() = default;
  // Metrics in twips.
  virtual int32_t fontAscent() const = 0;
  virtual int32_t fontMetric() const = 0;
  // Width the equation takes in the line, in the caller's logical units.
  virtual int32_t extent() const = 0;
  // Draws the equation with its top-left at (x, y) in twips.
  virtual void paint(KrPainter* painter, int32_t x, int32_t y,
                     const KrTextBoxDrawContext& context) = 0;
};
