// Texts of chart elements laid out in a width: broken at line feeds and
// between words, a word wider than the width on a line of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChartGraphics;
class xlsChartText;

struct ChartTextLines {
  // The lines of `text` in `width` pixels (at least one line; at most
  // `maxLines`, 0 for no limit).
  static std::vector<std::string> wrap(ChartGraphics* g, const std::string& text, int32_t width, int32_t maxLines = 0);
  // The widest of the lines.
  static int32_t widest(ChartGraphics* g, const std::vector<std::string>& lines);
  // The characters of a UTF-8 text, one string each, without line breaks
  // (the lines of a stacked text).
  static std::vector<std::string> characters(const std::string& text);
  // One line of the box of `text` at (x, y), `width` wide, drawn by the
  // text's horizontal alignment; a distributed line (5) spreads its
  // characters evenly over the whole width.
  static void drawAligned(ChartGraphics* g, const xlsChartText& text, int32_t x, int32_t width, int32_t y,
                          const std::string& line);
  // `line` shortened until it and "..." fit in `width`.
  static std::string ellipsis(ChartGraphics* g, const std::string& line, int32_t width);
};
