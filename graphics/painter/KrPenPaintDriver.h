// KrPenPaintDriver: paints a stroke outline in the painter's scan converter
// with the current pen (the painter's fill-outline-with-pen slot), on the
// calling thread: one colour (the pen's own alpha, not the painter's
// constant alpha), a gradient (image kind 8), a repeated pattern, or an
// image pattern drawn along the lines a collecting pen gathered. On return
// the scan converter has been reset. Allocation failure draws nothing.
#pragma once

#include <agg_path_storage.h>
#include <agg_scanline_p.h>

#include <cstdint>

class KrPen;
class KrRasterContext;

class KrPenPaintDriver {
 public:
  static constexpr uint8_t kImageKindGradient = 8;

  // What the driver reads of the pen.
  struct Pen {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    uint8_t imageKind = 0;
    bool hasPatternView = false;
    bool collectsPath = false;
    // Pattern, gradient and line-pattern pens: the pen (borrowed), the
    // painter's rotation angle, mirror mode, current point and collected path.
    KrPen* source = nullptr;
    int16_t rotation = 0;
    uint8_t mirror = 0;
    double currentX = 0;
    double currentY = 0;
    agg::path_storage* collected = nullptr;
  };

  static void fillOutlineWith(KrRasterContext& ctx, const Pen& pen, agg::scanline_p8& sl, double x1,
                              double y1, double x2, double y2);

  // Line-pattern, gradient and pattern paths (nothing without `source`).
  static void paintLinePattern(KrRasterContext& ctx, const Pen& pen);
  static void paintGradient(KrRasterContext& ctx, const Pen& pen, agg::scanline_p8& sl, double x1,
                            double y1, double x2, double y2);
  static void paintPattern(KrRasterContext& ctx, const Pen& pen, agg::scanline_p8& sl);
};
