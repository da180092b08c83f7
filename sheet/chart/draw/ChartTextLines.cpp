/*
 * Breaks, measures and draws chart texts with the font currently selected in the ChartGraphics, so
 * callers select it first. wrap gives the lines, widest their extent, and drawAligned puts one
 * line on the canvas. No state is kept between calls. Without a graphics object, wrap breaks at
 * line feeds only and widest returns 0.
 */
#include "sheet/chart/draw/ChartTextLines.h"

#include <algorithm>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/model/xlsChartArea.h"

namespace {

// The byte length of the UTF-8 sequence starting with `c`.
size_t sequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  // A stray continuation byte or invalid lead counts as one byte, so loops stepping by this length
  // still advance.
  return 1;
}

}  // namespace

std::vector<std::string> ChartTextLines::wrap(ChartGraphics* g, const std::string& text, int32_t width,
                                              int32_t maxLines) {
  std::vector<std::string> lines;
  const auto full = [&]() { return maxLines > 0 && static_cast<int32_t>(lines.size()) >= maxLines; };
  size_t start = 0;
  // The <= lets an empty text, or one ending in a line feed, yield a final empty line: "a\n" gives
  // "a" and "".
  while (start <= text.size() && !full()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string paragraph = text.substr(start, end - start);
    // Words of the paragraph onto lines.
    std::string line;
    size_t i = 0;
    bool any = false;
    while (i <= paragraph.size() && !full()) {
      const size_t space = std::min(paragraph.find(' ', i), paragraph.size());
      const std::string word = paragraph.substr(i, space - i);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // Only a line already begun is broken, so a word that is too wide stays whole. The space at
      // the break is dropped, and so are spaces leading a paragraph, because an empty line takes
      // the bare word.
      if (!line.empty() && g != nullptr && g->textWidth(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      any = true;
      i = space + 1;
    }
    if ((any || paragraph.empty()) && !full()) lines.push_back(line);
    if (lines.size() > 10000) break;
    start = end + 1;
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

int32_t ChartTextLines::widest(ChartGraphics* g, const std::vector<std::string>& lines) {
  int32_t w = 0;
  for (const std::string& l : lines) w = std::max(w, g != nullptr ? g->textWidth(l) : 0);
  return w;
}

std::vector<std::string> ChartTextLines::characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t b = 0; b < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[b]);
    const size_t len = std::min(sequenceLength(c), text.size() - b);
    if (c != '\n' && c != '\r') out.push_back(text.substr(b, len));
    b += len;
  }
  return out;
}

void ChartTextLines::drawAligned(ChartGraphics* g, const xlsChartText& text, int32_t x, int32_t width, int32_t y,
                                 const std::string& line) {
  if (g == nullptr) return;
  const int32_t w = g->textWidth(line);
  if (text.hAlign == 5 && w < width) {
    const std::vector<std::string> chars = characters(line);
    const int32_t n = static_cast<int32_t>(chars.size());
    // A single character has no gap to widen (n - 1 would be 0) and falls through to plain
    // alignment.
    if (n >= 2) {
      // The room left over shared between the n - 1 gaps; the rounding
      // error goes to the later gaps so that the last character ends at
      // the box's right edge.
      const int64_t spare = width - w;
      int32_t pen = 0;
      for (int32_t k = 0; k < n; ++k) {
        const std::string& c = chars[static_cast<size_t>(k)];
        // With 10 pixels spare and 4 characters the shifts are 0, 3, 6 and 10.
        g->drawText(x + pen + static_cast<int32_t>(spare * k / (n - 1)), y, c);
        pen += g->textWidth(c);
      }
      return;
    }
  }
  g->drawText(text.alignedLeft(x, width, w), y, line);
}

std::string ChartTextLines::ellipsis(ChartGraphics* g, const std::string& line, int32_t width) {
  std::string s = line;
  // The dots are added even to a line that fits, and stand alone when nothing else does.
  while (!s.empty() && g != nullptr && g->textWidth(s + "...") > width) {
    // Drop the last character (a whole UTF-8 sequence).
    size_t last = 0;
    for (size_t i = 0; i < s.size(); i += sequenceLength(static_cast<unsigned char>(s[i]))) last = i;
    s.erase(last);
  }
  return s + "...";
}
