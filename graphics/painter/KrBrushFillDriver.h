// KrBrushFillDriver: paints the outline just added to the painter's scan
// converter with the current brush (the painter's fill-outline slot): one
// colour, a gradient (kind 3), a pattern (kind 2), a tiled (4) or a
// stretched picture (5). Gradients and pictures run as fill bands
// (KrFillBand) over the scan converter's rows. On return the scan converter
// has been reset. Allocation failure draws nothing.
#pragma once

#include <agg_scanline_p.h>

#include <cstdint>

class KrBrush;
class KrRasterContext;

class KrBrushFillDriver {
 public:
  enum Kind : int16_t { kPattern = 2, kGradient = 3, kTiledImage = 4, kStretchedImage = 5 };

  // What the driver reads of the brush.
  struct Brush {
    int16_t kind = 1;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // Gradient and picture brushes: the brush (borrowed) and the painter's
    // rotation angle (degrees) and mirror mode (1 x, 2 y, 3 both).
    KrBrush* source = nullptr;
    int16_t rotation = 0;
    uint8_t mirror = 0;
  };

  // The box (either corner order) is the one the brush is fitted to.
  static void fillOutline(KrRasterContext& ctx, const Brush& brush, agg::scanline_p8& sl, double x1,
                          double y1, double x2, double y2, bool roundShape);

  // The one-colour path: (red, green, blue, constant alpha).
  static void fillSolid(KrRasterContext& ctx, const Brush& brush, agg::scanline_p8& sl);
  // Gradient and image-brush paths (a brush without `source` is painted in
  // its colour).
  static void fillGradient(KrRasterContext& ctx, const Brush& brush, agg::scanline_p8& sl,
                           double x1, double y1, double x2, double y2, bool roundShape);
  static void fillImageBrush(KrRasterContext& ctx, const Brush& brush, agg::scanline_p8& sl,
                             double x1, double y1, double x2, double y2);
};
