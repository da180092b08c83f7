// PageTile: a tile of a document page.
#pragma once

#include "viewer/screen/cache/ViewTile.h"

class PageTile : public ViewTile {
 public:
  explicit PageTile(const KrRect& r) : ViewTile(r) {}

  void applyTarget(KrDocView* view) override;
  // A new tile with the same rect and angle, not valid, holding a fresh
  // unrendered image of this tile's image size; null when either cannot be
  // made (or this tile has no image).
  virtual PageTile* clone() const;
};
