// KrGradientSpanGen: the gradient span generator. Each pixel's distance
// from the gradient function (1/16 pixel, through the interpolator over the
// fill's device-to-gradient transform) indexes the colour table between d1
// and d2; a dither of (x & 1) + 2 (y & 1) is added to red, green and blue.
//
// With the generic flag clear the transform only translates the span (or
// mirrors it: the reversed flag), and the specialised generator kinds 1 to
// 10 replace per-pixel function calls by running indexes and one-colour
// runs. Index products are 64-bit: table size x distance exceeds 32 bits.
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>

#include "graphics/sources/KrGradientFunction.h"
#include "graphics/sources/KrSpanInterpolator.h"

class KrGradientSpanGen {
 public:
  KrGradientSpanGen(KrLinearInterpolator* interpolator, const KrGradientFunction* function,
                    const agg::rgba8* table, int32_t tableSize, double d1, double d2);

  bool generate(agg::rgba8* colours, int x, int y, unsigned n);
  bool generateGeneric(agg::rgba8* colours, int x, int y, unsigned n);
  bool generateGenericMirrored(agg::rgba8* colours, int x, int y, unsigned n);

  uint8_t m_bReversed = 0;
  uint8_t m_bGeneric = 0;
  uint8_t m_nKind = 0;  // generator kind 0..10
  int32_t m_nParam[4] = {0, 0, 0, 0};
  int32_t d1() const { return m_nD1; }
  int32_t d2() const { return m_nD2; }

 private:
  struct Span;
  void genericBody(agg::rgba8* c, int x, int y, unsigned n, bool mirrored);
  void kind0(Span& s, agg::rgba8* c, unsigned from, unsigned to);
  void running(Span& s, agg::rgba8* c, unsigned from, unsigned to, float f, float step,
               bool backward, bool cache);
  void oneColour(Span& s, agg::rgba8* c, unsigned from, unsigned to, int64_t d);
  agg::rgba8 dithered(int32_t index, int32_t dither) const;
  int32_t indexOf(int64_t d) const;
  float startOf(int64_t d) const;

  KrLinearInterpolator* m_pInterpolator;  // borrowed
  const KrGradientFunction* m_pFunction;  // borrowed
  const agg::rgba8* m_pTable;             // borrowed
  int32_t m_nSize;
  int32_t m_nD1;
  int32_t m_nD2;
};
