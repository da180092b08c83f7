// KwpPagePosList: where each page's top-left corner lies on the view's
// canvas, in twips. Positions are 64-bit: a long plain-text document makes
// hundreds of thousands of pages, whose canvas y passes the 32-bit range.
#pragma once

#include <cstdint>
#include <vector>

struct KwpCanvasPoint {
  int64_t x;
  int64_t y;
};

class KwpPagePosList {
 public:
  // One item (120, 120): the first page inside its margin.
  KwpPagePosList() { clear(); }

  int32_t count() const { return static_cast<int32_t>(m_items.size()); }
  // Page n, 1-based; 0, negative or too large numbers give the first item.
  KwpCanvasPoint* at(int32_t n);
  const KwpCanvasPoint* at(int32_t n) const;
  // Back to the single item (120, 120).
  void clear();
  void append(int64_t x, int64_t y) { m_items.push_back(KwpCanvasPoint{x, y}); }
  // Removes count items at a 0-based index; out-of-range parts are ignored.
  void removeRange(int32_t index0, int32_t count);

 private:
  std::vector<KwpCanvasPoint> m_items;
};
