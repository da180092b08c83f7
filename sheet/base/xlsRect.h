// xlsRect: the rectangle value of the sheet engine (x, y, width, height;
// right and bottom edges exclusive), and xlsRegion, a set of rectangles in
// banded form used to collect the areas to repaint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sheet/base/xlsObj.h"

struct KrRect;

class xlsRect : public xlsObj {
 public:
  xlsRect() = default;
  xlsRect(int32_t x0, int32_t y0, int32_t w, int32_t h) : height(h), width(w), x(x0), y(y0) {}
  xlsRect(const xlsRect& o) : xlsObj(), height(o.height), width(o.width), x(o.x), y(o.y) {}
  xlsRect& operator=(const xlsRect& o) {
    setBoundsFrom(o);
    return *this;
  }
  xlsObj* clone(void*) const override { return new xlsRect(*this); }
  bool isEmpty() const override { return width == 0 && height == 0; }

  virtual void unionWith(const xlsRect& r);
  virtual int32_t getBottom() const { return y + height; }
  virtual bool contains(int32_t px, int32_t py) const { return x <= px && px < x + width && y <= py && py < y + height; }
  virtual void copyFromRect(const xlsRect& r) { setBounds(r.x, r.y, r.width, r.height); }
  virtual bool equalsRect(const xlsRect& r) const {
    return x == r.x && y == r.y && width == r.width && height == r.height;
  }
  virtual void inflate(int32_t dx, int32_t dy) {
    x -= dx, y -= dy, width += 2 * dx, height += 2 * dy;
  }
  virtual bool intersectWith(const xlsRect& r);
  virtual bool intersects(const xlsRect& r) const { return intersects(r.x, r.y, r.width, r.height); }
  virtual bool intersects(int32_t ox, int32_t oy, int32_t w, int32_t h) const {
    return ox + w > x && oy + h > y && ox < getRight() && oy < getBottom();
  }
  virtual int32_t getCenterX() const { return x + width / 2; }
  virtual int32_t getCenterY() const { return y + height / 2; }
  virtual int32_t getRight() const { return x + width; }
  virtual void setBounds(int32_t x0, int32_t y0, int32_t w, int32_t h) { x = x0, y = y0, width = w, height = h; }
  virtual void setBoundsFrom(const xlsRect& r) { setBounds(r.x, r.y, r.width, r.height); }
  virtual void setLocation(int32_t x0, int32_t y0) { x = x0, y = y0; }
  virtual void setSize(int32_t w, int32_t h) { width = w, height = h; }
  virtual void translate(int32_t dx, int32_t dy) { x += dx, y += dy; }

  int32_t height = 0;
  int32_t width = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// One record of a region: exclusive right and bottom.
struct xlsRegionRect {
  int32_t left, top, right, bottom;
  bool operator==(const xlsRegionRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

class xlsRegion : public xlsObj {
 public:
  xlsRegion();
  void clear() override { rects_.clear(); }
  bool isEmpty() const override { return rects_.empty(); }
  int32_t getCount() const { return static_cast<int32_t>(rects_.size()); }
  const xlsRegionRect& rectAt(int32_t i) const { return rects_[static_cast<size_t>(i)]; }

  void setRect(int32_t l, int32_t t, int32_t r, int32_t b);
  // The same from the engine's rectangle value, its four edges as they are
  // (an empty value, right and bottom at the marker, gives an empty region).
  void setRect(const KrRect& rect);
  // 2 empty, 3 one rectangle, 0 several; out is the bounding box.
  int32_t getBounds(xlsRegionRect* out) const;
  void offset(int32_t dx, int32_t dy);
  void copyFromRegion(const xlsRegion& o) { rects_ = o.rects_; }
  void unionRect(int32_t l, int32_t t, int32_t r, int32_t b);
  void subtractRect(int32_t l, int32_t t, int32_t r, int32_t b);
  void intersectRect(int32_t l, int32_t t, int32_t r, int32_t b);
  void unionRegion(const xlsRegion& o);
  void subtractRegion(const xlsRegion& o);
  void intersectRegion(const xlsRegion& o);
  void xorRegion(const xlsRegion& o);

 private:
  // Combines this region with another band by band: op 0 union, 1 subtract,
  // 2 intersect, 3 exclusive or.
  void combine(const std::vector<xlsRegionRect>& other, int op);

  std::vector<xlsRegionRect> rects_;
};
