// KrColorObj: the fill-colour interface behind brushes (KrBrush is its one
// implementation).
#pragma once

#include <cstdint>

class KrDib;

// Holds the colour bytes and the fill kind, and leaves the setters to the derived class. The
// constructors here all start with kind 1, and the default one gives white.
class KrColorObj {
 public:
  KrColorObj() : m_nRed(255), m_nGreen(255), m_nBlue(255), m_nKind(1) {}
  // Red is the low byte: 0xFF8040 gives red 64, green 128 and blue 255. The top eight bits are
  // ignored.
  explicit KrColorObj(uint32_t color)
      : m_nRed(color & 255),
        m_nGreen((color >> 8) & 255),
        m_nBlue((color >> 16) & 255),
        m_nKind(1) {}
  KrColorObj(uint8_t r, uint8_t g, uint8_t b) : m_nRed(r), m_nGreen(g), m_nBlue(b), m_nKind(1) {}
  // Virtual so that deleting through this base runs the derived destructor.
  virtual ~KrColorObj() = default;

  virtual void setRGB(uint8_t r, uint8_t g, uint8_t b) = 0;
  virtual void setColorRef(uint32_t color) = 0;
  virtual bool setTiledImage(KrDib* image, uint32_t key, int32_t scaleX, int32_t scaleY,
                             uint8_t flip, int32_t offsetX, int32_t offsetY, uint8_t alignment) = 0;
  virtual bool setStretchedImage(KrDib* image, uint8_t keepAspect, uint32_t key,
                                 uint32_t rasterOp) = 0;
  virtual void setTwoColorGradient(uint8_t kind, uint8_t subkind, uint32_t color1, uint32_t color2,
                                   const void* pointA, const void* pointB) = 0;

  uint8_t m_nRed;
  uint8_t m_nGreen;
  uint8_t m_nBlue;
  int16_t m_nKind;  // KrBrush::Kind
};
