// ShapeSnapshot: a shape drawn into an off-screen picture of the size its
// visual bounds report, keeping only the part that was drawn (its bounds
// tracked while drawing). Content code and 3-D drawing take one to have the
// shape as a picture.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class KrDib;
class KrShape;
struct ShapeDrawView;

class ShapeSnapshot {
 public:
  // Empty sizes and rectangles, no picture. The shape and view are borrowed.
  ShapeSnapshot(KrShape* shape, const KrRect& box, const ShapeDrawView* view, uint8_t flag);
  ~ShapeSnapshot();
  ShapeSnapshot(const ShapeSnapshot&) = delete;
  ShapeSnapshot& operator=(const ShapeSnapshot&) = delete;

  // Asks the shape for its visual bounds (the mode passed on); when it has
  // some (answer 1), draws it (mode 0 through its 3-D drawing, else flat)
  // and keeps the drawn part as the picture. The shape's answer, or 0 when
  // nothing was drawn or the picture could not be made (or would be larger
  // than the effect pictures may be).
  int32_t take(int32_t mode);
  // A new copy of the picture (the caller deletes it), or null.
  KrDib* loadPicture() const;
  // Gives the picture up to the caller (null when there is none).
  KrDib* releasePicture();

  // How take() draws, set before it: m_bSilhouette draws the shape's
  // silhouette (its painter marked so, and named in the view the shape is
  // handed, so that no picture is decoded for it); m_bKeepCoverage keeps
  // the part the picture's mask covers rather than the painter's tracked
  // bounds (what effect rendering derives its pictures from).
  bool m_bSilhouette = false;
  bool m_bKeepCoverage = false;

  KrPoint m_size{0, 0};    // device pixels, as the shape reported
  KrPoint m_offset{0, 0};  // fine units, as the shape reported
  // Device pixels from the picture's corner to the box's, as drawn: minus
  // m_offset on the pixel grid, so the picture's place is a whole number of
  // pixels from the box even where m_offset is not.
  KrPoint m_origin{0, 0};
  KrRect m_rectDrawn{0, 0, 0, 0};
  KrRect m_rectDrawnIncl{0, 0, 0, 0};  // at the origin, right and bottom inclusive
  KrDib* m_pPicture = nullptr;         // owned

 private:
  KrDib* render(int32_t mode);

  KrShape* m_pShape;
  const ShapeDrawView* m_pView;
  KrRect m_box;
  uint8_t m_nFlag;
};
