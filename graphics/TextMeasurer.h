// TextMeasurer: lays a line of text out in a box along the warp of a text
// effect and draws it with the painter's selected brush, pen, constant alpha
// and rotation, and its shadow copy. The shape code hands it the text-run
// record and the shadow block of a text-effect shape.
//
// The layout lives here: the text split into lines of glyph cells, centred,
// each glyph's outline placed, the whole outline bent by its warp kind and
// fitted into the box. The glyphs come from the font engine, which sits
// above this folder: the base measurer has none (its glyph operations answer
// nothing, so it lays nothing out) and a font-backed measurer is installed
// through KrInstallTextMeasurerFactory.
#pragma once

#include <cstdint>

#include "common/KrPoint.h"
#include "common/KrTypedArray.h"
#include "graphics/KrHeapVector.h"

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

// An outline point in 1/64 device pixels, y down.
struct TextOutlinePoint {
  int32_t x, y;
};

// The text of a run split into lines: the units with 0 between lines
// (carriage returns, line feeds and their pairs make one separator).
struct KrTextRunList {
  KrHeapVector<uint16_t> units;
  // The number of units kept; -1 for no text.
  int32_t setText(const uint16_t* text, int32_t length);
  // The lines, each a run of units without separators (a separator with
  // nothing before it makes no line).
  void lines(KrHeapVector<KrHeapVector<uint16_t>>* out) const;
};

// Bends an outline inside its own bounding box by warp kind 1 to 39; false
// when the box is narrower or lower than 2 units (nothing changed).
bool KrTextWarpApply(TextOutlinePoint* points, int32_t count, int32_t kind);

class TextMeasurer {
 public:
  TextMeasurer() = default;
  virtual ~TextMeasurer() = default;
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  // Lays the text out in the device box; 1 when it could be laid out.
  virtual int32_t measure(KrPainter* painter, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const ShapeTextRunRecord& run,
                          const TextEffectShadow& shadow, int32_t resX, int32_t resY, int32_t zoom);
  // Draws the last layout (the shadow copy with the flag 1); non-zero when
  // it drew. A shadow is drawn only for a shadow block of a kind: double
  // and emboss shadows add a lighter copy at their second place.
  virtual int32_t draw(KrPainter* painter, int32_t shadow);

  // The laid-out outline in device pixels: points and points per contour.
  const KrHeapVector<KrPoint>& devicePoints() const { return m_device; }
  const KrHeapVector<uint16_t>& deviceCounts() const { return m_counts; }

 protected:
  // The glyph source, for one measure between begin and end: the advance
  // and the outline of a unit placed at (x, y) (1/64 pixels, y down; the
  // outline appended as contours of points with their counts), and the
  // line height. The base has no glyphs.
  virtual bool beginGlyphs(const ShapeTextRunRecord& run);
  virtual int32_t glyphAdvance(uint16_t unit);
  virtual bool glyphOutline(uint16_t unit, int32_t x, int32_t y,
                            KrHeapVector<TextOutlinePoint>* points, KrHeapVector<uint32_t>* counts);
  virtual int32_t lineHeight();
  virtual void endGlyphs();

  int32_t m_nResX = 96;
  int32_t m_nResY = 96;
  int32_t m_nZoom = 100;
  TextEffectShadow m_shadow{};
  KrHeapVector<KrPoint> m_device;
  KrHeapVector<uint16_t> m_counts;
};

// A new measurer (the installed factory's, else the base one); the caller
// deletes it. Null without memory.
TextMeasurer* KrCreateTextMeasurer();
void KrInstallTextMeasurerFactory(TextMeasurer* (*factory)());
