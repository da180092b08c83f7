// The five DrawingML effect records a shape format may own. Plain blocks on
// the engine heap, each starting with its kind word. Lengths are thousandths
// of a twip, angles 1/60000 degree, scales and alphas 1/100000 (alpha bytes
// 0..255), colours 0x00BBGGRR. A record whose size field (radius or blur
// radius) is -1 is absent.
#pragma once

#include <cstdint>

enum : int32_t {
  kEffectGlow = 19,
  kEffectInnerShadow = 24,
  kEffectOuterShadow = 25,
  kEffectReflection = 27,
  kEffectSoftEdge = 28,
};

struct KrGlowEffect {
  int32_t kind;
  int32_t radius;
  uint32_t color;
  uint8_t alpha;
};

struct KrSoftEdgeEffect {
  int32_t kind;
  int32_t radius;
};

struct KrReflectionEffect {
  int32_t kind;
  uint8_t reserved;
  int32_t alignment;
  int32_t blurRadius;
  int32_t direction;
  int32_t distance;
  int32_t startAlpha;
  int32_t endAlpha;
  int32_t startPosition;
  int32_t endPosition;
  int32_t fadeDirection;
  int32_t skewX;
  int32_t skewY;
  int32_t scaleX;
  int32_t scaleY;

  static void copy(KrReflectionEffect* to, const KrReflectionEffect* from) { *to = *from; }
};

struct KrOuterShadowEffect {
  int32_t kind;
  uint8_t rotateWithShape;
  int32_t alignment;
  int32_t blurRadius;
  int32_t direction;
  int32_t distance;
  int32_t skewX;
  int32_t skewY;
  int32_t scaleX;
  int32_t scaleY;
  uint32_t color;
  uint8_t alpha;

  static void copy(KrOuterShadowEffect* to, const KrOuterShadowEffect* from) { *to = *from; }
};

struct KrInnerShadowEffect {
  int32_t kind;
  int32_t blurRadius;
  int32_t direction;
  int32_t distance;
  uint32_t color;
  uint8_t alpha;
};

// The records a getter answers when a format has none.
const KrGlowEffect& KrDefaultGlow();
const KrSoftEdgeEffect& KrDefaultSoftEdge();
const KrReflectionEffect& KrDefaultReflection();
const KrOuterShadowEffect& KrDefaultOuterShadow();
const KrInnerShadowEffect& KrDefaultInnerShadow();

// A DrawingML length in EMU as thousandths of a twip.
int32_t KrEmuToFineTwips(int32_t emu);
