// ObjDataAttr: how a document asks for a picture to be shown (crop,
// transparency, brightness and contrast, blur, recolouring, flips, shadow,
// a transparent colour). Importers fill it, the loaders hand it to the
// decoders (which use the transparent colour) and apply the rest to the
// decoded image with KrDib::applyAttributes. Each optional value has a flag
// bit that says it was given.
#pragma once

#include <cstddef>
#include <cstdint>

class ObjDataAttr {
 public:
  static constexpr uint32_t kNoColor = 0xFCFCFC;

  // m_nFlagsA bits.
  static constexpr uint8_t kNegative = 0x01;
  static constexpr uint8_t kWashout = 0x02;
  static constexpr uint8_t kBlackAndWhite = 0x04;
  static constexpr uint8_t kGreyscale = 0x08;
  static constexpr uint8_t kCropSet = 0x10;
  static constexpr uint8_t kColorSet = 0x20;
  static constexpr uint8_t kValueA6Set = 0x40;
  static constexpr uint8_t kTransparencySet = 0x80;
  // m_nFlagsB bits.
  static constexpr uint8_t kContrastSet = 0x01;
  static constexpr uint8_t kBrightnessSet = 0x02;
  static constexpr uint8_t kBlurSet = 0x04;
  static constexpr uint8_t kFlipVertical = 0x08;
  static constexpr uint8_t kFlipHorizontal = 0x10;
  static constexpr uint8_t kSepia = 0x20;
  static constexpr uint8_t kShadow = 0x40;
  // A metafile drawn without the target's pixels behind it: only what it
  // paints is kept (through a mask).
  static constexpr uint8_t kNoBackground = 0x80;
  // m_nFlagsC bits.
  static constexpr uint8_t kAlternativeCurves = 0x02;

  ObjDataAttr();
  ObjDataAttr(const ObjDataAttr& other);
  ObjDataAttr& operator=(const ObjDataAttr& other);
  virtual ~ObjDataAttr();

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // The four crop fractions when the crop is set (1), else 0 and the
  // out-arguments untouched.
  int32_t getCrop(double* left, double* top, double* right, double* bottom) const;
  // Four zeros clear the crop (keeping the stored values).
  void setCrop(double left, double top, double right, double bottom);
  uint32_t getColor() const;
  void setColor(uint32_t color);
  int32_t getContrast(int16_t* value) const;
  int32_t getBrightness(int16_t* value) const;
  void setContrast(int16_t value);
  void setBrightness(int16_t value);
  // 0 clears; other values are stored as at most 100.
  void setTransparency(uint16_t percent);
  // The same display: flags A and B, the colours, the flagged values (an
  // unflagged one counts as 0), the threshold and the crop. The shadow is
  // not compared.
  int32_t equals(const ObjDataAttr& other) const;

  uint32_t m_nColor;      // transparent colour (flag A5)
  uint32_t m_nColor2;     // compared and copied only
  uint32_t m_nDarkTint;   // black stays black, white becomes this
  uint32_t m_nLightTint;  // white stays white, black becomes this
  double m_dCropLeft;
  double m_dCropTop;
  double m_dCropRight;
  double m_dCropBottom;
  int16_t m_nBrightness;  // percent, -100..100 (flag B1)
  int16_t m_nContrast;    // percent, -100..100 (flag B0)
  int16_t m_nBlurRadius;  // pixels (flag B2)
  int16_t m_nValueA6;
  uint16_t m_nTransparency;  // percent, at most 100 (flag A7)
  uint16_t m_nThreshold;     // black-and-white threshold in percent
  uint32_t m_nShadowColor;
  int16_t m_nShadowTransparency;
  int16_t m_nShadowBlur;
  int16_t m_nShadowAngle;
  int16_t m_nShadowDistance;
  uint8_t m_nFlagsA;
  uint8_t m_nFlagsB;
  uint8_t m_nFlagsC;
  uint8_t m_nFlagsD;
};
