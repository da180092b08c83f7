// Shape text whose lines do not run across: stacked text (one letter a
// line, upright, centred) and text turned a quarter either way. Turned text
// is laid out across a box as long as the shape is high, drawn into a
// scratch picture and copied onto the sheet turned; the scratch's white is
// left out, so the shape's fill shows between the letters.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/geometry/KrRect.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
// Most pixels a turned text's scratch picture may hold.
constexpr int64_t kMaxScratchPixels = int64_t{4} << 20;
}  // namespace

void xlsPainter::paintVerticalText(KrPainter* painter, const xlsShapeText& t, const KrRect& rect) {
  if (painter == nullptr) return;
  if (t.vertical == xlsShapeText::kStacked) {
    xlsShapeText stacked;
    std::copy(t.insets, t.insets + 4, stacked.insets);
    stacked.anchor = t.anchor;
    stacked.wrap = 0;
    for (const xlsShapeParagraph& p : t.paragraphs) {
      for (const xlsShapeTextRun& r : p.runs) {
        for (size_t i = 0; i < r.text.size(); ++i) {
          if (stacked.paragraphs.size() >= xlsShapeText::kMaxParagraphs) break;
          // A surrogate pair stays one letter.
          const size_t n = (r.text[i] >= 0xD800 && r.text[i] < 0xDC00 && i + 1 < r.text.size()) ? 2 : 1;
          xlsShapeParagraph line;
          line.align = 1;
          xlsShapeTextRun letter = r;
          letter.text = r.text.substr(i, n);
          line.runs.push_back(std::move(letter));
          stacked.paragraphs.push_back(std::move(line));
          i += n - 1;
        }
      }
    }
    paintTextBlock(painter, stacked, rect);
    return;
  }
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxScratchPixels) return;
  const bool clockwise = t.vertical != xlsShapeText::kTurnedLeft;
  xlsShapeText across = t;
  across.vertical = xlsShapeText::kAcross;
  // The insets turn with the text.
  for (int32_t i = 0; i < 4; ++i) across.insets[i] = t.insets[(i + (clockwise ? 1 : 3)) % 4];
  KrDib scratch;
  if (scratch.create(h, w, 16) != 1 || scratch.bits() == nullptr) return;
  const int32_t stride = scratch.bytesPerLine(32);
  std::memset(scratch.bits(), 0xFF, static_cast<size_t>(stride) * static_cast<size_t>(w));
  {
    KrPainter sp;
    if (!sp.begin(&scratch)) return;
    paintTextBlock(&sp, across, KrRect(0, 0, h, w));
  }
  // Scratch (sx, sy) lands at (right - 1 - sy, top + sx) turned clockwise
  // and at (left + sy, bottom - 1 - sx) turned counter-clockwise; each
  // scratch column is a sheet row, copied in runs of one colour.
  for (int32_t sx = 0; sx < h; ++sx) {
    const int32_t y = clockwise ? rect.top + sx : rect.bottom - 1 - sx;
    int32_t runStart = -1;
    uint16_t runValue = 0xFFFF;
    for (int32_t sy = 0; sy <= w; ++sy) {
      const uint16_t v =
          sy < w ? reinterpret_cast<const uint16_t*>(scratch.bits() + static_cast<size_t>(sy) * stride)[sx] : 0xFFFF;
      if (runStart >= 0 && v == runValue) continue;
      if (runStart >= 0 && runValue != 0xFFFF) {
        const uint32_t r = (runValue >> 11) << 3, g = ((runValue >> 5) & 63) << 2, b = (runValue & 31) << 3;
        const uint32_t bgr = (b << 16) | (g << 8) | r;
        if (clockwise) {
          painter->fillSolidRect(rect.right - sy, y, rect.right - runStart, y + 1, bgr);
        } else {
          painter->fillSolidRect(rect.left + runStart, y, rect.left + sy, y + 1, bgr);
        }
      }
      runStart = sy;
      runValue = v;
    }
  }
}
