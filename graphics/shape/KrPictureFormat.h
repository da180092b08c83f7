// KrPictureFormat: which picture a shape or a picture fill shows, its crop
// and its colour adjustments. The setters mark m_bChanged when a value
// differs; the picture object clears the mark once it applied them.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "graphics/shape/KrShapeHeap.h"

// Fractions of the uncropped width or height; positive values cut in.
struct KrCropRect {
  uint8_t set;
  double left;
  double right;
  double top;
  double bottom;
};

class KrPictureFormat : public KrShapeHeapObject {
 public:
  // The colour fields' "none" (no transparent or recolouring colour).
  static constexpr uint32_t kNoColor = 0xFCFCFC;

  KrPictureFormat() { reset(); }
  KrPictureFormat(const KrPictureFormat& other) { assign(&other); }
  KrPictureFormat& operator=(const KrPictureFormat& other) {
    assign(&other);
    return *this;
  }
  virtual ~KrPictureFormat() = default;

  // Every field but the name back to its default.
  void reset();
  // Copies every field, name and crop included; null is ignored.
  void assign(const KrPictureFormat* other);

  void setTransparentColor(uint32_t color);
  // Percentages outside -100..100 are stored as 0.
  void setBrightness(int32_t percent, uint8_t flag);
  void setContrast(int32_t percent, uint8_t flag);
  void setGrayscale(uint8_t on);
  void setBilevel(uint8_t on, uint8_t threshold);
  void setEffectSwitch1(uint8_t on);
  void setEffectSwitch2(uint8_t on);
  void setExtraColor1(uint32_t color);
  void setExtraColor2(uint32_t color);
  void setExtraColor3(uint32_t color);

  const KrCropRect& cropRect() const { return m_crop; }
  // With a block: copies it (marking a change unless the four values are the
  // same) and sets its flag; null clears the crop and marks a change.
  void setCrop(const KrCropRect* crop);
  // Recomputes the crop after a cropped frame was resized or turned. A frame
  // without extent (no uncropped width or height) keeps its crop.
  void recropForFrame(const KrRect& oldRect, const KrRect& newRect, int32_t rotation, bool flipH,
                      bool flipV);

  uint32_t m_nPictureId;
  KrCropRect m_crop;
  int16_t m_nHandle;
  KrString m_strName;
  uint32_t m_crTransparent;
  int32_t m_nBlipIndex;
  uint32_t m_nMode;
  uint32_t m_nReserved1;
  uint32_t m_nReserved2;
  uint32_t m_crExtra1;
  int32_t m_nBrightness;
  int32_t m_nContrast;
  uint8_t m_bScaleFlag;
  uint8_t m_bGrayscale;
  uint8_t m_bBilevel;
  uint8_t m_bEffect1;
  uint8_t m_bEffect2;
  uint8_t m_bTiled;
  uint8_t m_bWhiteBack;
  uint32_t m_crExtra2;
  uint32_t m_crExtra3;
  uint8_t m_nThreshold;
  uint8_t m_bChanged;
};
