// xlsLineEnds: the end shapes (arrowheads, diamonds, ovals) at the start and
// the end of a drawn line, and their drawing onto a line painter.
#pragma once

#include <cstdint>

// What the ends are drawn on: the line width and the device's filled
// polygon and ellipse (installed by the sheet painter).
class xlsLinePainterContext {
 public:
  virtual ~xlsLinePainterContext() = default;
  virtual int32_t lineWidthPixels() const = 0;
  virtual void fillPolygon(const int32_t* xs, const int32_t* ys, int32_t count) = 0;
  virtual void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
};

class xlsLineEnds {
 public:
  xlsLineEnds() = default;
  virtual ~xlsLineEnds() = default;
  void copyFrom(const xlsLineEnds& other);
  bool isEmpty() const { return startKind == 0 && endKind == 0; }
  void setKinds(int32_t start, int32_t end) { startKind = start, endKind = end; }
  void setSize(bool atStart, int32_t size) { (atStart ? startSize : endSize) = size; }
  // Draws both ends on a line of n points (at least two).
  void drawEnds(xlsLinePainterContext* painter, int32_t extra, const int32_t* xs, const int32_t* ys, int32_t n) const;
  // The direction of a segment in degrees, 0 to 360.
  static double segmentAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Scales along and across the line for a size code and a line width.
  static void scales(int32_t size, int32_t width, int32_t extra, int32_t* scaleX, int32_t* scaleY);

  int32_t startKind = 0;  // 0 none, 1 triangle, 2 stealth, 3 arrow, 4 diamond, 5 oval
  int32_t endKind = 0;
  int32_t startSize = 0;  // size codes 0..8
  int32_t endSize = 0;
  uint8_t bytes[5] = {0, 0, 0, 0, 0};

  xlsLineEnds(const xlsLineEnds&) = delete;
  xlsLineEnds& operator=(const xlsLineEnds&) = delete;

 private:
  void drawOne(xlsLinePainterContext* painter, int32_t kind, int32_t size, int32_t extra, int32_t px, int32_t py,
               double angle) const;
};
