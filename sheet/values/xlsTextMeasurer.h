// xlsTextMeasurer: measures a chart text (a title, an axis or data label)
// and wraps it into a rectangle: the line table of its last layout (start,
// end and width of each line), the widest line and the total height. The
// frame derives the measurer that knows the drawing context; this base
// only needs the advances of characters and the font's metrics.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/base/xlsObj.h"
#include "sheet/base/xlsRect.h"

class xlsTextMeasurer : public xlsObj {
 public:
  // Layout flags: wrap into the rectangle's width; set its height to the
  // total height; also set its width to the widest line.
  static constexpr int32_t kWrap = 0x100;
  static constexpr int32_t kFitHeight = 0x200;
  static constexpr int32_t kFitWidth = 0x800;
  // The longest text laid out, in UTF-16 units (line tables are 16-bit).
  static constexpr int32_t kMaxUnits = 32767;

  const char* getClassName() const override { return "xlsTextMeasurer"; }

  // Ascent, descent and line height from the font.
  virtual void measureLineHeight();
  // The width of text[from..to) scaled by the measurer's height over the font's.
  virtual int32_t textWidth(const uint16_t* text, int32_t from, int32_t to);
  // The sum of the advances of text[from..to).
  virtual int32_t charsWidth(const uint16_t* text, int32_t from, int32_t to) = 0;
  // The font's metrics: height, ascent and descent (descent negative below the baseline).
  virtual void fontMetrics(int32_t* height, int32_t* ascent, int32_t* descent) = 0;

  // Measures and wraps `length` units; the rectangle receives the sizes the flags ask for.
  void layout(const uint16_t* text, int32_t length, xlsRect* rect, int32_t flags);
  // The widest single character of text[0..length).
  int32_t maxCharWidth(const uint16_t* text, int32_t length);
  // The width of text[0..length) (0 for no text).
  int32_t measureWidth(const uint16_t* text, int32_t length);

  int32_t lineHeight = 0;
  int32_t ascent = 0, descent = 0;
  std::vector<uint16_t> lineStart, lineEnd, lineWidth;
  int32_t lineCount = -1;  // the index of the last line
  int32_t totalHeight = 0;
  int32_t maxWidth = 0;
  int32_t scaledHeight = 0;  // 0: the font's own height
};
