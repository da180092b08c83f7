// ViewTile: one tile of a TileGrid: a rectangle of the grid's area and the
// 16-bit image rendered for it.
//
// All rectangles of tiles and grids are half-open (right and bottom
// exclusive), in device pixels; a tile's rect is in area coordinates (origin
// at the area's top-left). `angle` is the screen rotation (0, 90, 180, 270,
// clockwise) at which the image's pixels stand: an image at 90 degrees is
// rect-height wide and rect-width high.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "viewer/screen/cache/DibHolder.h"

struct KrDocView;

class ViewTile : public DibHolder {
 public:
  explicit ViewTile(const KrRect& r) : rect(r) {}
  ~ViewTile() override;

  void attachBitmap(KrDib* b) override;
  // Releases the image; not valid, angle 0.
  void reset() override;

  // Draws the visible part of the tile onto `target`: the tile's area of
  // areaW x areaH pixels is mapped onto `dest` (target pixels, scaled when
  // the sizes differ), cut to `clip`, both turned by `screenAngle` within the
  // target. The tile's image is first turned to the angle. True only when
  // the copy was unscaled and covered the whole target image.
  virtual bool draw(KrDib* target, int32_t areaW, int32_t areaH, const KrRect& dest,
                    const KrRect& clip, int32_t screenAngle);
  // Points a scratch view at exactly this tile (paint rectangle and scroll
  // origin).
  virtual void applyTarget(KrDocView* view) = 0;

  // Turns the image in place to the angle (keeps `valid`); false when turning
  // failed (the tile keeps its old angle).
  bool setAngle(int32_t a);

  int32_t tileWidth() const { return rect.right - rect.left; }
  int32_t tileHeight() const { return rect.bottom - rect.top; }

  KrRect rect;
  bool valid = false;  // the image holds the completely rendered content of rect
  int32_t angle = 0;
};
