// TextMeasurer: lays a line of text out in a box along the warp of a text
// effect and draws it with the painter's selected brush, pen, constant alpha
// and rotation, and its shadow copy. The shape code hands it the text-run
// record and the shadow block of a text-effect shape.
//
// The warped layout has not been written yet: the base measurer answers
// that nothing could be laid out, so text effects draw nothing. A font-backed
// measurer is installed through KrInstallTextMeasurerFactory.
#pragma once

#include <cstdint>

#include "common/KrTypedArray.h"

class KrPainter;

// The text of one text effect and how it is set.
struct ShapeTextRunRecord {
  KrTypedArray<uint16_t> text;  // UTF-16 units
  uint16_t alignment = 0;       // 1 left, 2 centre, 3 right, 0 other
  uint8_t face[64] = {};
  uint16_t size = 0;
  uint8_t bold = 0, italic = 0, underline = 0, strike = 0;
  int32_t color = -1;  // 0x00BBGGRR, -1 none
  uint8_t vertical = 0;
  int32_t reserved = 0;
  int32_t effect = 0;  // the warp, 0 to 39
};

// The classic shadow of a text effect, as the shadow format holds it; all
// zero without one. The two middle scales come x to y, then y to x.
struct TextEffectShadow {
  uint8_t kind;
  uint8_t direction;
  int32_t color;
  int32_t highlight;
  int32_t offsetX, offsetY;
  int32_t secondOffsetX, secondOffsetY;
  int32_t scaleXToX, scaleXToY, scaleYToX, scaleYToY;
  int32_t perspectiveX, perspectiveY;
  int32_t originX, originY;
  uint16_t weight;
  uint8_t alpha;
};

class TextMeasurer {
 public:
  TextMeasurer() = default;
  virtual ~TextMeasurer() = default;
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  // Lays the text out in the device box; 1 when it could be laid out.
  virtual int32_t measure(KrPainter* painter, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const ShapeTextRunRecord& run,
                          const TextEffectShadow& shadow, int32_t resX, int32_t resY,
                          int32_t zoom);
  // Draws the last layout (the shadow copy with the flag 1); non-zero when
  // it drew.
  virtual int32_t draw(KrPainter* painter, int32_t shadow);

 protected:
  int32_t m_nResX = 96;
  int32_t m_nResY = 96;
  int32_t m_nZoom = 100;
};

// A new measurer (the installed factory's, else the base one); the caller
// deletes it. Null without memory.
TextMeasurer* KrCreateTextMeasurer();
void KrInstallTextMeasurerFactory(TextMeasurer* (*factory)());
