// The painter state guard of one shape's drawing: saves the painter's clip
// rectangle and its second and third clip rectangles, narrows them to the
// shape's clip set for the time of the drawing, and puts them back when it
// goes out of scope. ShapeClipSet carries the three rectangles into the
// drawing driver.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class KrPainter;
struct ShapeClipRecord;

struct ShapeClipSet {
  KrRect clip;
  KrRect second;
  KrRect third;
  uint8_t m_bValid = 0;

  // With a source record: marks the set valid and copies the rectangles the
  // record has; without one clears the mark. Then copies the set to out.
  static void set(ShapeClipSet* out, ShapeClipSet* set, const ShapeClipRecord* source);
};

class ShapePainterGuard {
 public:
  // With apply set, an empty clip clips everything away; a clip narrows the
  // painter's clip, and the second and third rectangles narrow theirs.
  ShapePainterGuard(KrPainter* painter, const KrRect& clip, const KrRect& second,
                    const KrRect& third, bool apply);
  ~ShapePainterGuard();
  ShapePainterGuard(const ShapePainterGuard&) = delete;
  ShapePainterGuard& operator=(const ShapePainterGuard&) = delete;

 private:
  KrPainter* m_pPainter;  // borrowed
  KrRect m_savedClip;
  KrRect m_savedSecond;
  KrRect m_savedThird;
};
