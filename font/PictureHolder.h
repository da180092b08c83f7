// PictureHolder: the picture a shape's picture fill keeps while it prepares
// it for tiling or stretching into the shape: copied, repeated, scaled by
// whole or fractional factors (negative ones flip), cropped by fractions of
// its size and colour-adjusted. Thin operations over KrDib.
//
// PictureMeasure: a value read once from an object that answers values by
// key, kept with the key.
#pragma once

#include <cstdint>

#include "image/KrImageAttributes.h"

class KrDib;

class PictureHolder {
 public:
  PictureHolder() = default;
  ~PictureHolder();
  PictureHolder(const PictureHolder&) = delete;
  PictureHolder& operator=(const PictureHolder&) = delete;

  KrDib* image() const { return m_pImage; }
  // Takes the image over (null empties the holder).
  void take(KrDib* image);

  // For an 8-bit source prepared as an alpha picture (bit 0 of its
  // important-colours word): the target becomes a copy of it, stretched by
  // the whole factors repeatX (across) and repeatY (down) where they are
  // above 1. 1 on success, 0 otherwise.
  int32_t repeat(const KrDib* source, KrDib* target) const;
  // The holder's image becomes a copy of the given one; whether the copy
  // succeeded (the old image stays on failure).
  bool setCopy(const KrDib* image);
  // Resizes to ceil(|fx| x width) by ceil(|fy| x height), flipping in the
  // directions of negative factors; a factor of magnitude below the double
  // epsilon empties the holder (1). 0 for a failure, a non-finite factor or
  // a size beyond the image limits.
  int32_t scale(double fx, double fy);
  // Keeps [left, right) x [top, bottom) in fractions of the size: 0 for an
  // empty holder or fractions out of order or below 0; a crop that leaves no
  // whole pixel empties the holder (1); else the image crop's answer.
  int32_t crop(double left, double right, double top, double bottom);
  // The picture's colour adjustments, applied to the held image.
  int32_t adjust(const KrPictureAdjustments& adjustments);

  int32_t repeatX = 1;
  int32_t repeatY = 1;

 private:
  KrDib* m_pImage = nullptr;  // owned
};

// An object that answers a value for a key.
class PictureMeasureSource {
 public:
  virtual ~PictureMeasureSource() = default;
  virtual double valueFor(int32_t key) const = 0;
};

struct PictureMeasure {
  // Stores both and the source's value for the key (0 without a source).
  PictureMeasure(const PictureMeasureSource* source, int32_t key);
  const PictureMeasureSource* source;  // borrowed
  int32_t key;
  double value;
};
