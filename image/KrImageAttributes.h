// KrImageAttributes: the placement record of a picture, owned by the
// picture's format and copied whole by the painter. It can map the picture
// onto a quadrilateral (perspective, keystone, free corners): either the
// destination quadrilateral is stored (flag bit 0), or it is computed for
// each destination rectangle from the record's own parameters, the four
// corners moved by fractions of the rectangle's size and turned about its
// centre. A source quadrilateral (flag bit 1, unless bit 2 is set) names the
// part of the destination rectangle that goes onto the quadrilateral.
//
// Quadrilaterals list top-left, top-right, bottom-right, bottom-left.
#pragma once

#include <cstdint>
#include <type_traits>

struct KrImageQuad {
  double x[4];
  double y[4];
  // x0, y0, x1, y1, ... for the matrix builders.
  void toPairs(double out[8]) const {
    for (int i = 0; i < 4; ++i) out[2 * i] = x[i], out[2 * i + 1] = y[i];
  }
  bool isFinite() const;
};

class KrDib;

// A picture's colour adjustments as the formats give them: brightness and
// contrast in percent (-100 .. 100), grey, and black and white at a
// threshold in percent. Nothing is set by default.
struct KrPictureAdjustments {
  int32_t brightness = 0;
  int32_t contrast = 0;
  uint8_t grey = 0;
  uint8_t bilevel = 0;
  uint8_t threshold = 50;

  bool any() const { return brightness != 0 || contrast != 0 || grey != 0 || bilevel != 0; }
  // Applies them to the image in place (brightness and contrast first, then
  // black and white, or else grey); 1, or 0 for an image without pixels.
  int apply(KrDib* image) const;
};

struct KrImageAttributes {
  static constexpr uint8_t kQuadSet = 0x01;
  static constexpr uint8_t kSourceQuadSet = 0x02;
  static constexpr uint8_t kIgnoreSourceQuad = 0x04;

  uint8_t flags = 0;
  KrImageQuad destQuad{};
  KrImageQuad sourceQuad{};
  // The parameters of quadForRect: each corner's move as fractions of the
  // rectangle's width (x) and height (y), then the turn in degrees about the
  // rectangle's centre (clockwise on the screen).
  double cornerMoveX[4] = {0, 0, 0, 0};
  double cornerMoveY[4] = {0, 0, 0, 0};
  double rotation = 0;

  void setQuad(const KrImageQuad& quad) {
    destQuad = quad;
    flags |= kQuadSet;
  }
  void setSourceQuad(const KrImageQuad& quad) {
    sourceQuad = quad;
    flags |= kSourceQuadSet;
  }
  // The stored destination quadrilateral, or null when none is set.
  const KrImageQuad* quad() const { return (flags & kQuadSet) != 0 ? &destQuad : nullptr; }
  // The source quadrilateral when it is set and not ignored, else null.
  const KrImageQuad* source() const {
    return (flags & kSourceQuadSet) != 0 && (flags & kIgnoreSourceQuad) == 0 ? &sourceQuad
                                                                             : nullptr;
  }
  // The record's quadrilateral for the rectangle (x1, y1)-(x2, y2): the stored
  // one when set, else computed from the parameters into the record (the
  // stored-quadrilateral flag stays clear). Never null.
  const KrImageQuad* quadForRect(double x1, double y1, double x2, double y2);
};
static_assert(std::is_trivially_copyable<KrImageAttributes>::value,
              "the painter copies the record byte for byte");
