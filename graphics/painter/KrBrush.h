// KrBrush: the fill of the painter's shapes: none, one colour, a 1-bit
// pattern, a gradient, or a tiled or stretched picture.
//
// Owns its gradient stops and its pattern buffer; the pixels of picture
// brushes belong to the caller's image, which must outlive the brush's use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrColorObj.h"
#include "graphics/sources/KrGradient.h"
#include "graphics/raster/KrImageView.h"

struct KrBitmapInfoHeader;

class KrBrush : public KrColorObj {
 public:
  enum Kind : int16_t {
    kNone = 0,
    kSolid = 1,
    kPattern = 2,
    kGradient = 3,
    kTiledImage = 4,
    kStretchedImage = 5,
  };

  KrBrush();
  explicit KrBrush(uint32_t color);
  KrBrush(uint8_t r, uint8_t g, uint8_t b);
  ~KrBrush() override;
  KrBrush(const KrBrush&) = delete;
  KrBrush& operator=(const KrBrush&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // Slot 0-4.
  void setRGB(uint8_t r, uint8_t g, uint8_t b) override;
  void setColorRef(uint32_t color) override;
  bool setTiledImage(KrDib* image, uint32_t key, int32_t scaleX, int32_t scaleY, uint8_t flip,
                     int32_t offsetX, int32_t offsetY, uint8_t alignment) override;
  bool setStretchedImage(KrDib* image, uint8_t keepAspect, uint32_t key,
                         uint32_t rasterOp) override;
  // pointA / pointB: optional KrIntPair.
  void setTwoColorGradient(uint8_t kind, uint8_t subkind, uint32_t color1, uint32_t color2,
                           const void* pointA, const void* pointB) override;

  // focusX/focusY -1 and angle -1 mean none.
  void setGradient(uint8_t kind, uint8_t subkind, const KrGradientStop* stops, int32_t count,
                   int32_t focusX, int32_t focusY, int32_t angle, const KrIntPair* pointA,
                   const KrIntPair* pointB);
  void setAngledGradient(int32_t angle, uint8_t subkind, const KrGradientStop* stops, int32_t count,
                         const KrIntPair* pointA, const KrIntPair* pointB);
  void setAngledTwoColorGradient(int32_t angle, uint8_t subkind, uint32_t color1, uint32_t color2,
                                 const KrIntPair* pointA, const KrIntPair* pointB);
  // Two-colour 1-bit pattern (rows bottom-up, MSB first).
  bool setPattern(const uint8_t* rows, uint32_t fg, uint32_t bg, int32_t width, int32_t height);
  bool setPatternBits(const uint8_t* rows, uint32_t fg, uint32_t bg, int32_t width, int32_t height);
  bool setImage(KrBitmapInfoHeader* header, int16_t kind, uint32_t key,
                KrBitmapInfoHeader* alphaHeader);
  void releaseImage();

  // Where the first tile of a tiled picture starts in a fill box (0, 0
  // unless the brush tiles a picture).
  void tileOrigin(int32_t* outX, int32_t* outY, double left, double top, double right,
                  double bottom) const;
  // The gradient's colour table for a box, null for
  // other kinds; the caller frees it.
  agg::rgba8* gradientTable(int32_t* length, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);

  void setRotateWithShape(uint8_t flag) { m_bRotateWithShape = flag; }
  bool rotatesWithShape() const {
    return m_bRotateWithShape != 0 &&
           (m_nKind == kGradient || m_nKind == kTiledImage || m_nKind == kStretchedImage);
  }
  bool keepsAspect() const { return m_nKind == kStretchedImage && m_bKeepAspect != 0; }
  KrImageView* imageView() { return m_pPixels != nullptr ? &m_view : nullptr; }
  void gradientColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* alpha) const {
    m_gradient.representativeColor(r, g, b, alpha);
  }
  bool isVisible() const { return m_nKind != kNone; }

  KrGradient m_gradient;
  void* m_pPixels = nullptr;  // kind 2: owned RGB565 buffer; kinds 4, 5: borrowed (caller's image)
  KrImageView m_view;
  uint8_t m_bKeepAspect = 0;
  uint8_t m_bRotateWithShape = 0;
  uint32_t m_nRasterOp = 0xCC0020;
  uint8_t m_nFlags = 0;
  int16_t m_nAngle = 0;
  int32_t m_nScaleX = 100;
  int32_t m_nScaleY = 100;
  uint8_t m_nFlip = 0;
  int32_t m_nOffsetX = 0;
  int32_t m_nOffsetY = 0;
  uint8_t m_nAlignment = 0;

 private:
  void resetFields();
  void leaveKind();
};
