// KrImageSpanGen: the image span generator. For a span of destination
// pixels (x .. x + len - 1, y) it fills len colours (red, green, blue,
// alpha; alpha 0 leaves the target pixel) by sampling a source view of 1, 4
// or 8 bits (palette) or 16 bits (RGB565): one-to-one copy, scaled or
// transformed bilinear, scaled or transformed nearest, area averaging for
// reductions, and the tiled and repeated forms of image fills.
//
// The interpolator (KrLinearInterpolator or KrPerspectiveInterpolator)
// supplies, per destination pixel, source coordinates in 1/256 pixel
// relative to the source rectangle (view origin x, origin y; repeat width
// and height). Every source access is bounded by the view: pixels that map
// outside it are transparent or clamped to its edge, whatever the
// rectangle says.
//
// One generator serves one band of one drawing job: it owns its weight
// tables and its two accumulator rows.
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>

#include "graphics/sources/KrAreaWeights.h"
#include "graphics/sources/KrImageAccessor.h"

template <class Interpolator>
class KrImageSpanGen {
 public:
  KrImageSpanGen(KrImageAccessor* accessor, Interpolator* interpolator);
  ~KrImageSpanGen();
  KrImageSpanGen(const KrImageSpanGen&) = delete;
  KrImageSpanGen& operator=(const KrImageSpanGen&) = delete;

  // Builds the weight tables when the destination rectangle is smaller than
  // the source rectangle and the drawing is axis-aligned.
  void prepare(int32_t x, int32_t y, int32_t width, int32_t height);
  // Smooth sampling (area average, bilinear or copy) and nearest sampling;
  // false leaves the span undrawn.
  bool generate(agg::rgba8* colours, int x, int y, unsigned len);
  bool generateNearest(agg::rgba8* colours, int x, int y, unsigned len);
  // Image fills: the tiled family (rectangle ox, oy, w, h of tiles) and the
  // repeat family (draft quality).
  bool generateTiled(agg::rgba8* colours, int x, int y, unsigned len);
  bool generateRepeated(agg::rgba8* colours, int x, int y, unsigned len);

  KrAreaWeights* m_pHorizontal = nullptr;  // owned
  KrAreaWeights* m_pVertical = nullptr;    // owned
  int32_t m_nDestWidth = 0;                // 0: trunc(W x scale x) on first use
  int32_t m_nDestHeight = 0;
  int32_t m_nFirstScanRow = 0;
  int32_t m_nDestX = 0;
  int32_t m_nDestY = 0;
  uint8_t m_bTransformed = 0;
  uint8_t m_bMirrorX = 0;
  uint8_t m_bMirrorY = 0;
  double m_dScaleX = 1.0;
  double m_dScaleY = 1.0;
  uint8_t m_nTileFlip = 0;
  int32_t m_nTileOffsetX = 0;
  int32_t m_nTileOffsetY = 0;
  KrImageAccessor* m_pAccessor;   // borrowed
  Interpolator* m_pInterpolator;  // borrowed
  double m_dStartX = 0.5;
  double m_dStartY = 0.5;
  int32_t m_nHalfPixelX = 128;
  int32_t m_nHalfPixelY = 128;
  uint8_t m_nGlobalAlpha = 255;
  uint32_t* m_pBlock = nullptr;  // owned: two accumulator rows
  int32_t m_nCachedRow = 0;
  uint32_t* m_pCurrent = nullptr;
  uint32_t* m_pNext = nullptr;

  // One accumulation call (area averaging).
  struct Request {
    bool key;
    int32_t start;
    int32_t row;
    int32_t drop;
    int64_t rowBytes;
  };

 private:
  template <class Fmt>
  bool copy(agg::rgba8* c, int x, int y, unsigned len);
  template <class Fmt>
  bool scaledBilinear(agg::rgba8* c, int x, int y, unsigned len);
  template <class Fmt>
  bool transformedBilinear(agg::rgba8* c, int x, int y, unsigned len);
  template <class Fmt>
  bool scaledNearest(agg::rgba8* c, int x, int y, unsigned len);
  template <class Fmt>
  bool transformedNearest(agg::rgba8* c, int x, int y, unsigned len);
  template <class Fmt>
  bool accumulate(const Request& r);
  template <class Fmt>
  void emitRow(agg::rgba8* c, bool key, unsigned len, int32_t start);
  template <class Fmt>
  void emitColumns(agg::rgba8* c, bool key, unsigned len);
  template <class Fmt>
  bool tiled(agg::rgba8* c, int x, int y, unsigned len);
  template <class Fmt>
  bool repeated(agg::rgba8* c, int x, int y, unsigned len);
  bool areaAverage(agg::rgba8* c, int x, int y, unsigned len);
  bool accumulateFor(const Request& r);
  void ensureDestSize();
};

template <class Interpolator>
struct KrImageSpanGenNearest {
  KrImageSpanGen<Interpolator>* gen;
  bool generate(agg::rgba8* c, int x, int y, unsigned n) {
    return gen->generateNearest(c, x, y, n);
  }
};

template <class Interpolator>
struct KrImageSpanGenSmooth {
  KrImageSpanGen<Interpolator>* gen;
  bool generate(agg::rgba8* c, int x, int y, unsigned n) { return gen->generate(c, x, y, n); }
};

template <class Interpolator>
struct KrImageSpanGenTiled {
  KrImageSpanGen<Interpolator>* gen;
  bool generate(agg::rgba8* c, int x, int y, unsigned n) { return gen->generateTiled(c, x, y, n); }
};

template <class Interpolator>
struct KrImageSpanGenRepeated {
  KrImageSpanGen<Interpolator>* gen;
  bool generate(agg::rgba8* c, int x, int y, unsigned n) {
    return gen->generateRepeated(c, x, y, n);
  }
};
