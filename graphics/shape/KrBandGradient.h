// Band gradients and shaded rectangles: the fills of the legacy drawing
// objects and of the word-processor view's shading, painted without the
// shape machinery. A gradient becomes a series of solid colour bands; light
// and dark variants of a colour come from the HSV model. Rectangles are in
// device pixels, colours 0x00BBGGRR.
#pragma once

#include <cstdint>

class KrFillFormat;
class KrPainter;

// Variants of fillShadedRect: the fill itself, or the fill colour
// brightened / darkened (whatever the fill type).
enum : uint8_t {
  kShadeFill = 0,
  kShadeFillAlt = 1,
  kShadeNone = 2,
  kShadeLight113 = 3,
  kShadeLight130 = 4,
  kShadeDark87 = 5,
  kShadeDark60 = 6,
};

// Fills the rectangle with the fill format (pattern, gradient or solid) or
// one of its colour variants; the painter's brush and pen are put back.
void fillShadedRect(const KrFillFormat& fill, KrPainter* painter, int32_t left, int32_t top,
                    int32_t right, int32_t bottom, uint8_t variant);
// A pattern (-1: solid) in a colour (-1 or -2: nothing) over the rectangle.
void fillPatternRect(KrPainter* painter, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t pattern, uint32_t color);
// The two-colour gradient of a fill style (A the fill colour, B the back
// colour) as solid bands; styles that name no band figure draw nothing.
void fillBandGradient(KrPainter* painter, int32_t style, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, uint32_t colorA, uint32_t colorB);

// The colour with its HSV value scaled by percent (brighten) or by
// 100 / percent (darken); below 1 % black, below 100 % the other operation
// with 10000 / percent.
uint32_t brighten(uint32_t color, int32_t percent);
uint32_t darken(uint32_t color, int32_t percent);

// The integer HSV model: hue 0..359, saturation and value 0..255.
struct KrHsv {
  int32_t h;
  int32_t s;
  int32_t v;
};
KrHsv KrRgbToHsv(uint32_t color);
uint32_t KrHsvToRgb(const KrHsv& hsv);
