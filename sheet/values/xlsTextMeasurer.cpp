#include "sheet/values/xlsTextMeasurer.h"

#include <algorithm>

void xlsTextMeasurer::measureLineHeight() {
  int32_t height = 0;
  fontMetrics(&height, &ascent, &descent);
  lineHeight = std::min(height, ascent - descent);
}

int32_t xlsTextMeasurer::textWidth(const uint16_t* text, int32_t from, int32_t to) {
  const int32_t w = charsWidth(text, from, to);
  int32_t height = 0, a = 0, d = 0;
  fontMetrics(&height, &a, &d);
  if (scaledHeight <= 0 || height <= 0) return w;
  return static_cast<int32_t>(static_cast<int64_t>(w) * scaledHeight / height);
}

int32_t xlsTextMeasurer::maxCharWidth(const uint16_t* text, int32_t length) {
  int32_t widest = 0;
  for (int32_t i = 0; text != nullptr && i < length; ++i) widest = std::max(widest, textWidth(text, i, i + 1));
  return widest;
}

int32_t xlsTextMeasurer::measureWidth(const uint16_t* text, int32_t length) {
  if (text == nullptr || length <= 0) return 0;
  return textWidth(text, 0, std::min(length, kMaxUnits));
}

void xlsTextMeasurer::layout(const uint16_t* text, int32_t length, xlsRect* rect, int32_t flags) {
  lineStart.clear(), lineEnd.clear(), lineWidth.clear();
  lineCount = -1;
  maxWidth = 0;
  if (text == nullptr || length < 0) length = 0;
  length = std::min(length, kMaxUnits);
  measureLineHeight();
  auto record = [&](int32_t s, int32_t e, int32_t w) {
    lineStart.push_back(static_cast<uint16_t>(s));
    lineEnd.push_back(static_cast<uint16_t>(e));
    lineWidth.push_back(static_cast<uint16_t>(std::min(std::max(w, 0), 0xFFFF)));
    maxWidth = std::max(maxWidth, w);
    ++lineCount;
  };
  if ((flags & kWrap) == 0) {
    record(0, length, length > 0 ? textWidth(text, 0, length) : 0);
  } else {
    const int32_t room = rect != nullptr ? std::max(rect->width, 0) : 0;
    int32_t start = 0;
    while (true) {
      // The hard line: up to the next CR or LF.
      int32_t hard = start;
      while (hard < length && text[hard] != '\r' && text[hard] != '\n') ++hard;
      int32_t end = hard;
      int32_t width = end > start ? textWidth(text, start, end) : 0;
      if (width > room && end == length) {
        // A prefix up to a hyphen that fits.
        for (int32_t i = start; i < end; ++i) {
          if (text[i] != '-') continue;
          const int32_t w = textWidth(text, start, i + 1);
          if (w > room) break;
          end = i + 1, width = w;
          if (w == room) break;
        }
      }
      if (width > room && end > start + 1) {
        // An estimate of the break from the average width (rounded), then back
        // one character at a time until the prefix fits.
        const double estimate = static_cast<double>(end - start) * room / std::max(width, 1) + 0.5;
        int32_t cut = start + static_cast<int32_t>(std::min<double>(estimate, end - start));
        cut = std::min(std::max(cut, start + 1), end);
        while (cut > start + 1 && textWidth(text, start, cut) > room) --cut;
        // Back to just after the last white space inside the line.
        for (int32_t i = cut - 1; i > start && cut < end; --i) {
          if (text[i] == ' ' || text[i] == '\t') {
            cut = i + 1;
            break;
          }
        }
        end = cut;
        width = textWidth(text, start, end);
      }
      record(start, end, width);
      if (end < hard) {
        // A wrapped line's next line does not start with the spaces of the break.
        start = end;
        while (start < hard && (text[start] == ' ' || text[start] == '\t')) ++start;
        if (start < hard) continue;
      }
      if (hard >= length) break;
      // A CR and the LF after it are one break; a break at the very end adds an empty line.
      start = hard + ((text[hard] == '\r' && hard + 1 < length && text[hard + 1] == '\n') ? 2 : 1);
      if (start >= length) {
        record(start, start, 0);
        break;
      }
      if (lineCount >= 0xFFFF) break;
    }
  }
  totalHeight = (lineCount + 1) * (1 + lineHeight);
  if (rect != nullptr && (flags & kFitHeight) != 0) {
    rect->height = totalHeight;
    if ((flags & kFitWidth) != 0) rect->width = maxWidth;
  }
}
