// KrGradient: stops and geometry of a gradient fill, held by brushes and
// pens. Owns its stop array (engine heap).
#pragma once

#include <agg_color_rgba.h>

#include <cstdint>

#include "graphics/sources/KrGradientStop.h"

struct KrIntPair {
  int32_t x;
  int32_t y;
};

class KrGradient {
 public:
  KrGradient() = default;
  ~KrGradient() { freeStops(); }
  KrGradient(const KrGradient&) = delete;
  KrGradient& operator=(const KrGradient&) = delete;

  // Zeroes every field and frees the stops.
  void clear();
  void freeStops();
  // Stores an ascending run of at least two stops (a falling position ends
  // the run); false and an empty gradient when the first two already fall or
  // memory runs out.
  bool set(uint8_t kind, uint8_t subkind, const KrGradientStop* stops, int32_t count,
           const KrIntPair* pointA, const KrIntPair* pointB);
  // Angled linear gradient; multiples of 90 become the axis-aligned kinds.
  bool setAngled(int32_t angle, uint8_t subkind, const KrGradientStop* stops, int32_t count,
                 const KrIntPair* pointA, const KrIntPair* pointB);
  void setFocus(int32_t x, int32_t y);
  void setAngle(int32_t angle);
  // Representative single colour (draft drawing, fallbacks).
  void representativeColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* alpha) const;

  // Most colours a gradient colour table holds.
  static constexpr int32_t kMaxTableSize = 255;
  // The colour table (engine heap, the caller frees it) for a box in pixels,
  // 1..255 entries, the length in *length; null and length 0 for a kind
  // without a table, an empty box or exhausted memory. A horizontal split
  // table (kind 2, subkind 3) records its centre in point A and B the first
  // time it is built.
  agg::rgba8* buildTable(int32_t* length, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Lays `count` stops out over n entries (forward, reversed, mirrored).
  static void fillTable(agg::rgba8* table, int32_t n, const KrGradientStop* stops, int32_t count,
                        bool reversed, bool mirrored);
  // Table length of the angled kind: the width of the box turned by the
  // gradient's angle, capped at 255.
  int32_t extent(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // n entries from colour A towards colour B (B itself not written).
  static void interpolate(agg::rgba8* entries, int32_t n, const int32_t* colourA,
                          const int32_t* colourB, int32_t alphaA, int32_t alphaB);

  uint8_t m_nKind = 0;
  uint8_t m_nSubkind = 0;
  int16_t m_nStopCount = 0;
  KrGradientStop* m_pStops = nullptr;  // owned
  int32_t m_nAngle = 0;
  KrIntPair m_pointA = {0, 0};
  KrIntPair m_pointB = {0, 0};
  int32_t m_nFocusX = 0;
  int32_t m_nFocusY = 0;
  int32_t m_bAngleSet = 0;
};
