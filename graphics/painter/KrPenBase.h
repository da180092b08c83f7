// KrPenBase: the stroke attributes of the painter's lines and outlines
// (colour, style, width, caps, joins, line-end decorations). KrPen adds the
// image-backed forms; the painter always works with KrPen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/geometry/KrLineEnd.h"

class KrPenBase {
 public:
  static constexpr uint32_t kNullStyle = 255;

  KrPenBase();
  KrPenBase(uint32_t style, int32_t width, uint32_t color);
  KrPenBase(uint32_t style, int32_t width, uint8_t r, uint8_t g, uint8_t b);
  virtual ~KrPenBase() = default;
  // Every attribute of the other pen: style, colour, widths (the two kept as
  // doubles and the drawn size), cap, join, line ends, image kind and its
  // borrowed pattern rows.
  KrPenBase(const KrPenBase& other);
  KrPenBase& operator=(const KrPenBase&) = delete;

  // Slots 0-9.
  virtual bool setPatternPen(int32_t nominalTwips, int32_t width, const uint8_t* rows, uint32_t fg,
                             uint32_t bg, int32_t patWidth, int32_t patHeight);
  virtual bool setPatternPenW(int32_t width, const uint8_t* rows, uint32_t fg, uint32_t bg,
                              int32_t patWidth, int32_t patHeight);
  virtual void setWidth(int32_t w);
  virtual void setWidthEx(int32_t w, int32_t twips);
  virtual uint32_t applyColorRef(uint32_t color);
  virtual uint32_t setRGB(uint8_t r, uint8_t g, uint8_t b);
  virtual uint8_t setAlpha(uint8_t a);
  virtual void releasePattern();
  virtual void releaseTexture();
  virtual void releaseGradient();

  void setPenFull(uint32_t style, int32_t nominalTwips, int32_t width, uint8_t r, uint8_t g,
                  uint8_t b);
  // Clears the line ends and the zoom, then releases by image kind.
  void releaseImage();
  void clearLineEnds();
  void setNominalWidth(int32_t twips);
  // The width as given (no bound: 0 stays 0) for the width, its two double
  // copies and the drawn size, and the nominal width from the width itself
  // (setPenWidth) or from `extra` (setPenWidthEx), both in twips. 1.
  int32_t setPenWidth(int32_t width);
  int32_t setPenWidthEx(int32_t width, int32_t extra);
  bool isVisible() const { return m_nStyle != kNullStyle; }
  uint32_t colorRef() const {
    return m_nRed | (static_cast<uint32_t>(m_nGreen) << 8) | (static_cast<uint32_t>(m_nBlue) << 16);
  }

  uint8_t m_nRed = 0;
  uint8_t m_nGreen = 0;
  uint8_t m_nBlue = 0;
  uint32_t m_nStyle = 1;
  uint8_t m_nCompound = 1;
  uint32_t m_nImageKind = 0;
  int32_t m_nWidth = 1;
  uint8_t m_nAlpha = 255;
  uint8_t m_nCap = 0;
  uint8_t m_nJoin = 0;
  double m_dWidthX = 1.0;
  double m_dWidthY = 1.0;
  int32_t m_nDrawnWidth = 1;
  const void* m_pPattern = nullptr;  // base: caller's rows (borrowed); KrPen: owned buffer
  KrLineEnd m_startEnd;
  KrLineEnd m_endEnd;
  int32_t m_nZoom = 10000;
  int32_t m_nNominalWidth = 1;

 protected:
  void storeWidth(int32_t w);
};
