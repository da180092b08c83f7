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
#include <new>

#include "common/geometry/KrPoint.h"
#include "common/arrays/KrTypedArray.h"
#include "graphics/texteffect/DrawTarget.h"
#include "graphics/geometry/KrHeapVector.h"

class KrPainter;

// The text of one text effect and how it is set.
struct ShapeTextRunRecord {
  KrTypedArray<uint16_t> text;  // UTF-16 units
  uint16_t alignment = 0;       // 1 left, 2 centre, 3 right, 0 other
  uint8_t face[64] = {};
  uint16_t size = 0;
  uint8_t bold = 0, italic = 0, underline = 0, strike = 0;
  int32_t color = -1;  // 0x00BBGGRR, -1 none
  uint8_t vertical = 0;  // the units stacked one below the other
  int32_t reserved = 0;
  int32_t effect = 0;  // the warp, 0 to 39
  // With turnedBounds the box is the bounding box of the text turned by
  // `rotation` degrees: the text is laid out in the largest box of its own
  // proportions that, turned, fills it (centred in it).
  uint8_t turnedBounds = 0;
  int32_t rotation = 0;
};

// An outline point in 1/64 device pixels, y down.
struct TextOutlinePoint {
  int32_t x, y;
};

// How the outline of a text effect is set: the alignment of its lines
// (0 left, 1 right, 2 centre, 3 justified) and the spacings added to every
// glyph advance and to the line height.
struct KrTextEffectParams {
  uint16_t alignment = 2;
  int32_t letterSpacing = 0;
  int32_t lineSpacing = 0;
};

// One glyph cell of a laid-out line and the line itself.
struct KrTextCell {
  uint16_t unit = 0;
  int32_t advance = 0;
  int32_t x = 0;
};
struct KrTextLine {
  KrHeapVector<KrTextCell> cells;
  int32_t width = 0;
};

// The text of a run split into lines: the units with 0 between lines
// (carriage returns, line feeds and their pairs make one separator).
struct KrTextRunList {
  KrHeapVector<uint16_t> units;
  const KrTextEffectParams* params = nullptr;  // null: centred, no spacing
  // The number of units kept; -1 for no text.
  int32_t setText(const uint16_t* text, int32_t length);
  // The lines, each a run of units without separators (a separator with
  // nothing before it makes no line); `vertical` puts every unit on a line
  // of its own.
  void lines(KrHeapVector<KrHeapVector<uint16_t>>* out, bool vertical = false) const;
  // The lines as glyph cells: each advance is the glyph's plus the letter
  // spacing, and the cells are placed by the alignment against the widest
  // line. False (nothing kept) without memory.
  template <class Advance>
  bool layoutLines(Advance&& advance, KrHeapVector<KrTextLine>* out, bool vertical = false) const;
};

// Places the cells of the lines by alignment against the widest line's
// width (integer divisions, truncating).
void KrTextPlaceCells(KrHeapVector<KrTextLine>* lines, uint16_t alignment);

template <class Advance>
bool KrTextRunList::layoutLines(Advance&& advance, KrHeapVector<KrTextLine>* out,
                                bool vertical) const {
  out->clear();
  const int32_t letter = params != nullptr ? params->letterSpacing : 0;
  try {
    KrHeapVector<KrHeapVector<uint16_t>> split;
    lines(&split, vertical);
    for (const auto& units : split) {
      KrTextLine line;
      int64_t width = 0;
      for (uint16_t u : units) {
        KrTextCell cell;
        cell.unit = u;
        cell.advance = static_cast<int32_t>(static_cast<int64_t>(advance(u)) + letter);
        width += cell.advance;
        line.cells.push_back(cell);
      }
      line.width = static_cast<int32_t>(width);
      out->push_back(std::move(line));
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
  KrTextPlaceCells(out, params != nullptr ? params->alignment : 2);
  return true;
}

// Bends an outline inside its own bounding box by warp kind 1 to 39; false
// when the box is narrower or lower than 2 units (nothing changed).
bool KrTextWarpApply(TextOutlinePoint* points, int32_t count, int32_t kind);

// The box a text of natural size textWidth x textHeight takes when it is
// turned by `degrees` and must fill `bounds` (its turned bounding box): the
// largest box of the text's proportions whose turned extent fits the
// bounds, centred in them. The bounds themselves for a turn of a whole
// quarter, no text size or bounds without area.
KrRect KrTextBoxInTurnedBounds(const KrRect& bounds, int64_t textWidth, int64_t textHeight,
                               int32_t degrees);

class TextMeasurer {
 public:
  TextMeasurer() = default;
  virtual ~TextMeasurer() = default;
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  // Lays the text out in the device box and hands the outline to the
  // drawing target; 1 when it could be laid out.
  virtual int32_t measure(KrPainter* painter, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const ShapeTextRunRecord& run,
                          const TextEffectShadow& shadow, int32_t resX, int32_t resY, int32_t zoom);
  // Draws the last layout through the target (the shadow copies with the
  // flag 1); non-zero when it drew. The shadow is drawn only when the layout
  // prepared effect blocks (a shadow block of a kind): its moves count from
  // the shadow's first offset, where the shape lays the shadow pass out.
  virtual int32_t draw(KrPainter* painter, int32_t shadow);

  // The box in document units (left and top ordered first), from a device
  // box at the measurer's resolutions and zoom.
  void setRect(const KrRect* rect);
  const KrRect& rect() const { return m_rect; }
  // The effect style; styles 0, 5, 10, 15, 20 and 25 carry a shadow.
  void setEffectStyle(int32_t style) { m_nStyle = style; }
  DrawTarget* target() { return &m_target; }

  // The laid-out outline in device pixels, points and points per contour:
  // built by the first draw, or here at the measurer's scale.
  const KrHeapVector<KrPoint>& devicePoints();
  const KrHeapVector<uint16_t>& deviceCounts();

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

  DrawTargetScale scale() const;

  DrawTarget m_target;
  KrRect m_rect{0, 0, 0, 0};
  int32_t m_nResX = 96;
  int32_t m_nResY = 96;
  int32_t m_nZoom = 100;  // hundredths of a percent, as measure takes it
  int32_t m_nOffsetX = 0, m_nOffsetY = 0;
  int32_t m_nStyle = 0;
  TextEffectShadow m_shadow{};
  bool m_bLaidOut = false;
};

// A new measurer (the installed factory's, else the base one); the caller
// deletes it. Null without memory.
TextMeasurer* KrCreateTextMeasurer();
void KrInstallTextMeasurerFactory(TextMeasurer* (*factory)());
