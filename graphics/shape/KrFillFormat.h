// KrFillFormat: how a shape's interior is painted (none, solid, hatch
// pattern, gradient, picture), with the system colour table that colour
// references name and the 54 hatch patterns.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "graphics/sources/KrGradientStop.h"
#include "graphics/shape/KrShapeHeap.h"

class KrBrush;
class KrPainter;
class KrPictureFormat;

enum : int32_t {
  kFillNone = 0,
  kFillSolid = 1,
  kFillPattern = 2,
  kFillGradient = 3,
  kFillPicture = 4,
  kFillViewPicture = 5,
};

constexpr int32_t kHatchPatternCount = 54;
// Entry n - 1 holds pattern n: eight rows from the top, MSB leftmost. The
// clear bits are the pattern's dots and lines (pattern 1, "5 %", has two
// clear bits in 64), the set bits its ground.
extern const uint8_t KrHatchPatterns[kHatchPatternCount][8];
// Sets `brush` to hatch pattern n (numbers outside 1..54 take pattern 1)
// with its dots and lines (clear bits) in `ink` and its ground (set bits)
// in `ground`: a fill's own colour is the ink, its back colour the ground.
// Equal colours give a solid brush. False when the brush cannot hold it.
bool KrSetHatchBrush(KrBrush* brush, int32_t pattern, uint32_t ink, uint32_t ground);
// The hatch pattern number of a DrawingML pattern preset's name ("pct5" 1
// ... "sphere" 54; the old names "horz", "cross" and the like as their
// light forms), -1 for null or a name not in the list.
int32_t KrHatchPatternFromPreset(const char* prst);
// The 16 colours a reference (bit 28 set) names by its low byte.
extern const uint32_t KrSystemColors[16];

// A colour reference (bit 28 set, not -1) replaced by its table entry; an
// index past the table gives black.
uint32_t KrResolveColorRef(uint32_t color);

class KrFillFormat : public KrShapeHeapObject {
 public:
  explicit KrFillFormat(int32_t type = kFillNone);
  KrFillFormat(const KrFillFormat& other);
  KrFillFormat& operator=(const KrFillFormat& other) {
    assign(other);
    return *this;
  }
  virtual ~KrFillFormat();

  void assign(const KrFillFormat& other);
  void clear();
  void reset(int32_t type);

  void setColor(uint32_t color);
  void setBackColor(uint32_t color);
  void setPattern(int32_t pattern);
  // A DrawingML path gradient ("circle", else a rectangle or the shape's
  // own outline) growing from the middle of its fill-to rectangle, whose
  // sides stand inwards from the box's (l, t, r, b in 1/100,000; null for
  // the box's middle); the first stop at the focus.
  void setPathGradient(const char* path, const int32_t* fillToRect);
  // That focus in percent of the box across and down.
  static void pathGradientFocus(const int32_t* fillToRect, int32_t* x, int32_t* y);
  // A path gradient's fill-to rectangle read from its element (any reader's
  // node with attrInt): l, t, r and b held to -100,000..200,000 in `sides`;
  // null without the element.
  template <class Node>
  static const int32_t* readFillToRect(const Node* to, int32_t sides[4]) {
    if (to == nullptr) return nullptr;
    const char* const names[4] = {"l", "t", "r", "b"};
    for (int i = 0; i < 4; ++i)
      sides[i] = static_cast<int32_t>(std::clamp<int64_t>(to->attrInt(names[i], 0), -100000, 200000));
    return sides;
  }
  // Appends a stop and answers it (null when the array cannot grow).
  KrGradientStop* addGradientStop(uint8_t position, uint32_t color, uint8_t transparency,
                                  int8_t brightness);
  KrPictureFormat* picture();
  // The legacy brush of the drawing-object figures set up in brush and
  // selected into the painter; answers the brush selected before, or null
  // when nothing was selected (no fill, no colour, a picture fill).
  KrBrush* selectBrush(KrPainter* painter, KrBrush* brush) const;

  int32_t effectiveAlpha() const;
  int32_t displayAlpha() const;
  uint32_t displayColor() const;
  int32_t gradientKind() const;
  int32_t gradientVariant() const;

  int32_t m_nType;
  int32_t m_nPattern;
  uint32_t m_crColor;
  uint32_t m_crBackColor;
  KrTypedArray<KrGradientStop> m_aStops;
  int32_t m_ptGradientX;
  int32_t m_ptGradientY;
  int32_t m_nAngle;
  int32_t m_nGradientStyle;
  int32_t m_nAlpha;
  uint8_t m_bTile;
  uint8_t m_bAlphaToggle;
  uint8_t m_bRotateWithShape;
  // A tiled picture's tile: percent of the picture's own size across and down.
  int32_t m_nTileScaleX;
  int32_t m_nTileScaleY;
  KrPictureFormat* m_pPicture;  // owned

 private:
  void setDefaults(int32_t type);
};

// The pattern number - 1 whose eight rows equal the first eight rows of an
// 8x8 bitmap (row r at rows[r], MSB leftmost), or -1 when none matches. The
// 32-bit form reads a top-down image with one set pixel per bit (non-zero
// pixel = 1); the 8-bit form a bottom-up image whose last row is row 0.
int32_t KrPatternFromRows(const uint8_t rows[8]);
int32_t KrPatternFromBitmap32(const uint32_t* pixels, int32_t width, int32_t height,
                              int32_t stride);
int32_t KrPatternFromBitmap8(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
