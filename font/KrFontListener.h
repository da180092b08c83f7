// KrFontListener: told about attribute changes of a KrFontContext by the
// object that owns the context (installed with KrFontContext::setListener),
// and of the context's end. A listener that ends before its context takes
// itself out first (setListener(nullptr)).
#pragma once

#include <cstdint>

class KrFontContext;

class KrFontListener {
 public:
  virtual ~KrFontListener() = default;
  virtual void faceChanged(const uint16_t* name, int32_t length) {}
  virtual void textColorChanged(uint32_t packed, uint8_t g, uint8_t b) {}
  virtual void secondColorChanged(uint32_t packed, uint8_t g, uint8_t b) {}
  virtual void sizeChanged(int32_t deviceSize) {}
  virtual void rotationChanged(int32_t angle) {}  // 360 - the angle set
  virtual void scaleChanged(int32_t percent) {}
  virtual void boldChanged(int32_t flag) {}
  virtual void italicChanged(int32_t flag) {}
  // The context is being destroyed: forget it.
  virtual void contextEnded(KrFontContext* font) {}
};
