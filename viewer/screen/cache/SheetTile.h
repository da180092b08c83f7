// SheetTile: a tile of a spreadsheet page; it also records the sheet cell
// under its top-left corner so that rendering can start the sheet there.
#pragma once

#include "common/geometry/KrPoint.h"
#include "viewer/screen/cache/ViewTile.h"

class SheetTile : public ViewTile {
 public:
  explicit SheetTile(const KrRect& r) : ViewTile(r) {}

  // As a page tile, and sets the view's sheet origin from the anchor.
  void applyTarget(KrDocView* view) override;

  KrPoint anchorIndex{0, 0};   // column and row of the cell under the corner
  KrPoint anchorOrigin{0, 0};  // that cell's origin, logical units
  KrPoint anchorOffset{0, 0};  // the corner's offset inside the cell, logical units
};
