// KrPen: the pen the painter strokes with. Adds to KrPenBase the pixel forms
// (owned RGB565 pattern, textures) and a gradient; owns its pattern buffer,
// its gradient stops and its texture image unless the texture is borrowed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/sources/KrGradient.h"
#include "graphics/raster/KrImageView.h"
#include "graphics/painter/KrPenBase.h"

class KrDib;

class KrPen : public KrPenBase {
 public:
  // Widest pen the width setters accept.
  static constexpr int32_t kMaxWidth = 128;

  KrPen() = default;
  KrPen(uint32_t style, int32_t width, uint32_t color) : KrPenBase(style, width, color) {}
  KrPen(uint32_t style, int32_t width, uint8_t r, uint8_t g, uint8_t b)
      : KrPenBase(style, width, r, g, b) {}
  ~KrPen() override;
  // A pen of the same attributes with copies of what the other owns (its
  // pattern, gradient stops and texture; a borrowed texture stays borrowed).
  // A part that cannot be copied leaves the copy a plain pen of its colour.
  KrPen(const KrPen& other);
  KrPen& operator=(const KrPen&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  bool setPatternPen(int32_t nominalTwips, int32_t width, const uint8_t* rows, uint32_t fg,
                     uint32_t bg, int32_t patWidth, int32_t patHeight) override;
  bool setPatternPenW(int32_t width, const uint8_t* rows, uint32_t fg, uint32_t bg,
                      int32_t patWidth, int32_t patHeight) override;
  void setWidth(int32_t w) override;
  void setWidthEx(int32_t w, int32_t twips) override;
  uint32_t applyColorRef(uint32_t color) override;
  uint32_t setRGB(uint8_t r, uint8_t g, uint8_t b) override;
  void releasePattern() override;
  void releaseTexture() override;
  void releaseGradient() override;

  void setPenRGB(uint32_t style, int32_t width, uint8_t r, uint8_t g, uint8_t b) {
    setPenFull(style, 0, width, r, g, b);
  }
  void setPenEx(uint32_t style, int32_t nominalTwips, int32_t width, uint32_t color) {
    setPenFull(style, nominalTwips, width, color & 255, (color >> 8) & 255, (color >> 16) & 255);
  }
  void setPen(uint32_t style, int32_t width, uint32_t color) { setPenEx(style, 0, width, color); }
  bool setWidthClamped(int32_t w, int32_t maximum, int32_t twips);
  void setCompoundKind(uint8_t kind);
  void setZoom(int32_t zoom) { m_nZoom = zoom; }

  // Dash and gap lengths in pairs (engine heap, the caller frees); null for
  // solid and null styles, width 0 or exhausted memory.
  double* dashPattern(int32_t* pairs, bool compound) const;
  // Line-end geometry: returns the distance the line is shortened by at that
  // end; each out pointer may be null.
  double lineEndSize(bool atStart, double* length, double* width, double* inset) const;
  static double lineEndGeometry(int32_t nominalWidth, int32_t drawnWidth, KrLineEnd end,
                                int32_t zoom, double* length, double* width, double* inset);
  static double lineEndBase(int32_t nominalWidth, int32_t drawnWidth, uint8_t kind, int32_t zoom);
  static double arrowInsetWidth(int32_t drawnWidth, uint8_t sizeCode);

  bool collectsPath() const {
    return m_pTexture != nullptr && m_nImageKind != 4 && m_nImageKind != 6 && m_nImageKind != 7;
  }
  KrImageView* patternView();
  void gradientColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* alpha) const {
    m_gradient.representativeColor(r, g, b, alpha);
  }
  // The colour table of a gradient pen (image kind 8) for a box, else null;
  // the caller frees it.
  agg::rgba8* gradientTable(int32_t* length, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);

  // Texture pens (ink, nib and marker textures) arrive with the image fills.
  bool setTexture(int32_t nominalTwips, int32_t width, KrDib* image, uint32_t color,
                  uint8_t borrowed);
  bool setBuiltInTexture(int32_t nominalTwips, int32_t width, uint32_t color);
  bool setInkPen(int32_t width, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha, int32_t zoom);
  // The wave pen: a texture of one period of the marker's wave, a pixels
  // along the line and b across it (marker kind 9 or 16 a single wave, the
  // heavy one drawn 2 pixels thick, 10 a double wave; other kinds an empty
  // texture), drawn along horizontal lines (image kind 6) or vertical ones
  // (7); the pen becomes b wide. False for a or b below 1, a texture too
  // large, or no memory.
  bool setMarkerTexture(int32_t markerKind, uint32_t color, int32_t a, int32_t b, bool horizontal);
  bool fitTexture();

  void recolorTexture();
  float tipPoint(float x1, float y1, float x2, float y2, float* outX, float* outY) const;

  KrImageView m_view;
  KrGradient m_gradient;
  KrDib* m_pTexture = nullptr;  // owned unless m_bBorrowed
  uint8_t m_bBorrowed = 0;
};
