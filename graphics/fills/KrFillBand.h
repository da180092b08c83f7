// KrFillBand: what one band of a gradient, stretched-image, tiled-image or
// pattern fill reads besides the KrFillJob head (kind, rows, painter). Every
// field is read-only while the band runs, so the two halves of a split fill
// share one record: KrFillJob carries a pointer to it, and the band function
// execute() installs hands both to KrFillBand::run.
//
// The gradient table travels here with its length (not in shared engine
// state), so bands of different fills never see each other's table size.
#pragma once

#include <agg_color_rgba.h>
#include <agg_trans_affine.h>

#include <cstdint>

#include "graphics/fills/KrFillJob.h"

struct KrImageAccessor;
struct KrProjectiveMatrix;
struct KrImageView;
class KrRasterContext;

struct KrFillBand {
  // Gradient band (kind 3).
  uint8_t gradientKind = 0;
  uint8_t gradientSubkind = 0;
  const agg::trans_affine* transform = nullptr;  // device to gradient space
  const agg::rgba8* table = nullptr;             // colour table, borrowed
  int32_t tableSize = 0;                         // 1..255
  double a = 0, b = 0, c = 0, d = 0;             // gradient box (per-kind meanings)
  uint8_t roundShape = 0;
  uint8_t gradientFlags = 0;   // bit 0 rotated, bit 1 x mirrored, bit 3 direction 6
  int16_t generatorKind = -1;  // >= 0: forced generator kind (pen kind 9)

  // Image bands (kinds 4, 5, 6).
  uint32_t constantAlpha = 255;
  const agg::trans_affine* imageTransform = nullptr;             // device to source pixels
  const KrProjectiveMatrix* perspectiveTransform = nullptr;      // flag bit 2
  KrImageAccessor* accessor = nullptr;                           // kind 4
  const KrImageView* source = nullptr;                           // kinds 5, 6
  int32_t destX = 0, destY = 0, destWidth = 0, destHeight = 0;
  uint32_t imageFlags = 0;  // kind 4: bit 0 transformed, 1 mirror x, 2 perspective;
                            // kind 5: bit 0 rotated, 1 mirror x, 3 mirror y
  double scaleX = 1, scaleY = 1;
  uint8_t tileFlip = 0;
  int32_t tileOriginX = 0, tileOriginY = 0;  // kind 5 tile offsets; kind 6 pattern origin

  // Runs the band `job` describes (KrFillJob::run's dispatch): 3 gradient,
  // 4 stretched image (perspective runner with flag bit 2), 5 tiled image,
  // 6 pattern. False for any other kind.
  static bool run(const KrFillJob& job, const KrFillBand& band);
  // Band execution of a driver: the rows of the painter's scan converter as
  // one job of `kind` (KrFillJob::execute: split over two threads when
  // large). No cells: nothing runs.
  static void execute(KrRasterContext& ctx, uint8_t kind, const KrFillBand& band);
};
