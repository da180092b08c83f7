/*
 * Holds optional display settings, each as a value with a flag bit. Setters treat a neutral value
 * as a request to clear the flag and leave the old number in its field, so a field means something
 * only while its flag is set. The getters and equals follow that rule, and code reading the public
 * fields directly has to test the flag itself.
 */
#include "image/ObjDataAttr.h"

#include <new>

#include "common/context/KrHeap.h"

// With all flags clear the getters report everything as unset. The threshold starts at 50 because
// it has no flag to mark it as missing.
ObjDataAttr::ObjDataAttr()
    : m_nColor(kNoColor),
      m_nColor2(kNoColor),
      m_nDarkTint(kNoColor),
      m_nLightTint(kNoColor),
      m_dCropLeft(0),
      m_dCropTop(0),
      m_dCropRight(0),
      m_dCropBottom(0),
      m_nBrightness(0),
      m_nContrast(0),
      m_nBlurRadius(0),
      m_nValueA6(0),
      m_nTransparency(0),
      m_nThreshold(50),
      m_nShadowColor(0),
      m_nShadowTransparency(0),
      m_nShadowBlur(0),
      m_nShadowAngle(0),
      m_nShadowDistance(0),
      m_nFlagsA(0),
      m_nFlagsB(0),
      m_nFlagsC(0),
      m_nFlagsD(0) {}

// Copies are memberwise, so they carry the flags and also values left behind under cleared flags.
ObjDataAttr::ObjDataAttr(const ObjDataAttr& other) = default;
ObjDataAttr& ObjDataAttr::operator=(const ObjDataAttr& other) = default;
ObjDataAttr::~ObjDataAttr() = default;

void* ObjDataAttr::operator new(size_t size) {
  // KrMalloc takes a signed 32-bit size, so larger requests are refused before the cast. Failure
  // must throw, because a throwing operator new may not return null.
  void* p = size <= INT32_MAX ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}

void ObjDataAttr::operator delete(void* p) { KrFree(p); }

int32_t ObjDataAttr::getCrop(double* left, double* top, double* right, double* bottom) const {
  if (!(m_nFlagsA & kCropSet)) return 0;
  // Each pointer may be null when the caller does not need that side.
  if (left) *left = m_dCropLeft;
  if (top) *top = m_dCropTop;
  if (right) *right = m_dCropRight;
  if (bottom) *bottom = m_dCropBottom;
  return 1;
}

void ObjDataAttr::setCrop(double left, double top, double right, double bottom) {
  // One non-zero side is enough to set the crop: 0.1, 0, 0, 0 stores all four values.
  if (left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0) {
    m_nFlagsA &= static_cast<uint8_t>(~kCropSet);
    return;
  }
  m_dCropLeft = left;
  m_dCropTop = top;
  m_dCropRight = right;
  m_dCropBottom = bottom;
  m_nFlagsA |= kCropSet;
}

// The field is public, so a -1 written past setColor is caught here as well.
uint32_t ObjDataAttr::getColor() const {
  return (m_nFlagsA & kColorSet) && m_nColor != 0xFFFFFFFFu ? m_nColor : kNoColor;
}

// Unlike the numeric setters, 0 is a real value here: black can be the transparent colour, but
// kNoColor itself cannot.
void ObjDataAttr::setColor(uint32_t color) {
  // -1 is the formats' "no colour", never a white key.
  if (color == kNoColor || color == 0xFFFFFFFFu) {
    m_nFlagsA &= static_cast<uint8_t>(~kColorSet);
    return;
  }
  m_nColor = color;
  m_nFlagsA |= kColorSet;
}

// When unset, *value is left alone, so callers must preset it or check the result.
int32_t ObjDataAttr::getContrast(int16_t* value) const {
  if (!(m_nFlagsB & kContrastSet)) return 0;
  if (value) *value = m_nContrast;
  return 1;
}

int32_t ObjDataAttr::getBrightness(int16_t* value) const {
  if (!(m_nFlagsB & kBrightnessSet)) return 0;
  if (value) *value = m_nBrightness;
  return 1;
}

// The value is stored as given, without limiting it to the range the header names.
void ObjDataAttr::setContrast(int16_t value) {
  if (value == 0) {
    m_nFlagsB &= static_cast<uint8_t>(~kContrastSet);
    return;
  }
  m_nContrast = value;
  m_nFlagsB |= kContrastSet;
}

void ObjDataAttr::setBrightness(int16_t value) {
  if (value == 0) {
    m_nFlagsB &= static_cast<uint8_t>(~kBrightnessSet);
    return;
  }
  m_nBrightness = value;
  m_nFlagsB |= kBrightnessSet;
}

void ObjDataAttr::setTransparency(uint16_t percent) {
  if (percent == 0) {
    m_nFlagsA &= static_cast<uint8_t>(~kTransparencySet);
    return;
  }
  // 150 is stored as 100, and so is a negative argument, which arrives as a large unsigned number.
  m_nTransparency = percent > 100 ? 100 : percent;
  m_nFlagsA |= kTransparencySet;
}

int32_t ObjDataAttr::equals(const ObjDataAttr& other) const {
  if (m_nFlagsA != other.m_nFlagsA || m_nFlagsB != other.m_nFlagsB) return 0;
  // The flag bytes are equal from here on. A value whose flag is clear
  // counts as unset (0, no colour, no crop) on both sides, so that a value
  // left behind when its flag was cleared does not make a record differ
  // from its own copy or from a fresh one.
  const uint8_t a = m_nFlagsA, b = m_nFlagsB;
  if ((a & kColorSet) && m_nColor != other.m_nColor) return 0;
  // These three colours have no flag; kNoColor in the field is what marks them as unset, so they
  // are compared directly.
  if (m_nColor2 != other.m_nColor2 || m_nDarkTint != other.m_nDarkTint ||
      m_nLightTint != other.m_nLightTint) {
    return 0;
  }
  // Signed and unsigned 16-bit fields both widen to int32_t unchanged, so one helper serves them
  // all.
  auto same = [](bool set, int32_t mine, int32_t theirs) { return !set || mine == theirs; };
  if (!same(b & kBrightnessSet, m_nBrightness, other.m_nBrightness) ||
      !same(b & kContrastSet, m_nContrast, other.m_nContrast) ||
      !same(b & kBlurSet, m_nBlurRadius, other.m_nBlurRadius) ||
      !same(a & kValueA6Set, m_nValueA6, other.m_nValueA6) ||
      !same(a & kTransparencySet, m_nTransparency, other.m_nTransparency)) {
    return 0;
  }
  if (m_nThreshold != other.m_nThreshold) return 0;
  // The fractions are compared exactly, so equal crops must come from the same arithmetic.
  if ((a & kCropSet) &&
      (m_dCropLeft != other.m_dCropLeft || m_dCropTop != other.m_dCropTop ||
       m_dCropRight != other.m_dCropRight || m_dCropBottom != other.m_dCropBottom)) {
    return 0;
  }
  return 1;
}
