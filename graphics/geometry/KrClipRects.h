// KrClipRects: the painter's clip rectangle and its two secondary clip
// rectangles A and B (left, top, right, bottom; right and bottom exclusive).
// All four zero means unset; a rectangle counts as set for output when its
// right and bottom are both non-zero, so an empty one does not clip.
// Image, glyph and text-cell output runs once per set secondary rectangle,
// B first, then A; without them once in the clip rectangle, or in the whole
// target when that is unset.
#pragma once

#include <cstdint>

class KrClipRects {
 public:
  struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };

  static constexpr int32_t kEmptyEdge = -32767;

  static bool isSet(const Rect& r) { return r.right != 0 && r.bottom != 0; }
  // Null, or a right or bottom of -32767: all zero. Otherwise left and top
  // at least 0, right at most the target width, bottom at most its height.
  static void storeClampedRect(Rect& slot, const Rect* rect, int32_t targetWidth,
                               int32_t targetHeight);

  void clipRect(Rect& out) const { out = m_clip; }
  const Rect& clip() const { return m_clip; }
  const Rect& secondaryA() const { return m_a; }
  const Rect& secondaryB() const { return m_b; }
  void setClipRect(const Rect* rect, int32_t targetWidth, int32_t targetHeight);
  void setSecondaryClipRectA(const Rect* rect, int32_t targetWidth, int32_t targetHeight);
  void setSecondaryClipRectB(const Rect* rect, int32_t targetWidth, int32_t targetHeight);
  void getSecondaryClipRectA(Rect& out) const { out = m_a; }
  void getSecondaryClipRectB(Rect& out) const { out = m_b; }
  // A loses the rows that B covers at A's top or bottom edge.
  void trimSecondaryRects();
  bool ptInClipRect(int32_t x, int32_t y) const;

  // The rectangles output runs in, in order (B, A, or the clip rectangle);
  // answers how many (0 when output runs once over the whole target).
  int outputRects(const Rect* out[2]) const;

 private:
  Rect m_clip;
  Rect m_a;
  Rect m_b;
};
