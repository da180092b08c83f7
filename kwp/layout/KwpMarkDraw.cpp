// Drawing of break marks, engraved rules, emphasis dots, hard-break arrows,
// find-hit highlights and decoration lines for the text-frame painter.
// Positions are device pixels.
#include <algorithm>
#include <cstdlib>

#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrStyledLine.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/model/document/KwpLayoutDocState.h"

namespace {

constexpr uint32_t kSolid = 0;
constexpr uint32_t kBreakMarkPenStyle = 5;

// Selects a pen for the scope and the previous one back at its end.
class PenScope {
 public:
  PenScope(KrPainter* painter, uint32_t style, int32_t width, uint32_t colour)
      : m_pPainter(painter), m_pen(style, width, colour) {
    m_pPrevious = painter->selectPen(&m_pen);
  }
  ~PenScope() { m_pPainter->selectPen(m_pPrevious); }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  KrPainter* m_pPainter;
  KrPen m_pen;
  KrPen* m_pPrevious;
};

class BrushScope {
 public:
  BrushScope(KrPainter* painter, uint32_t colour) : m_pPainter(painter), m_brush(colour) {
    m_pPrevious = painter->selectBrush(&m_brush);
  }
  ~BrushScope() { m_pPainter->selectBrush(m_pPrevious); }
  BrushScope(const BrushScope&) = delete;
  BrushScope& operator=(const BrushScope&) = delete;

 private:
  KrPainter* m_pPainter;
  KrBrush m_brush;
  KrBrush* m_pPrevious;
};

bool marksHidden(const KwpDoc* doc) {
  const KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  return st != nullptr && st->hideMarks != 0;
}

}  // namespace

namespace KwpLayout {

void drawBreakMark(KrPainter* painter, KwpDoc* doc, const KwpCharProps*, int32_t kind, int32_t x1,
                   int32_t y, int32_t x2, int32_t y2) {
  const char* label = breakMarkLabel(kind);
  if (painter == nullptr || label == nullptr || marksHidden(doc)) return;
  PenScope pen(painter, kBreakMarkPenStyle, 1, 0x808080);
  const int32_t h = 10;  // the label's size in pixels
  // The label's face: the document's first font.
  const KwpFontRecord* first = doc != nullptr ? doc->m_fonts.getAt(0) : nullptr;
  const uint16_t* face = first != nullptr && first->faceName[0] != 0 ? first->faceName : nullptr;
  // Measured in pixels at the label's size (the twips floor of text
  // measuring does not apply here).
  KwpGlyphRequest req{0, h, face, 0, 0, 100};
  int32_t w = 0;
  for (const char* c = label; *c != '\0'; ++c) {
    req.code = static_cast<uint8_t>(*c);
    w += KwpCharMeasurer::current().advance(req);
  }
  if (w > x2 - x1) {
    painter->drawLine(x1, y, x2, y2);
    return;
  }
  int32_t xm = (x1 + x2) / 2;
  painter->drawLine(x1, y + h / 2, xm - w / 2, y2 + h / 2);
  painter->drawLine(xm + w / 2, y + h / 2, x2, y2 + h / 2);
  KrFontContext font;
  font.setSize(h, 1);
  font.setColor(0x808080);
  if (face != nullptr) font.setFaceName(face, first->faceNameLength());
  KrFontContext* previous = painter->selectFont(&font);
  KrString text(label);
  painter->setColorRef(0x808080);
  painter->drawText(&text, xm - w / 2, y - 5, 0);
  // The font selected before comes back; a painter that had none is let go
  // of this one when it ends here.
  if (previous != nullptr) painter->selectFont(previous);
}

void drawBreakMarkVertical(KrPainter* painter, KwpDoc* doc, int32_t kind, int32_t x, int32_t y1,
                           int32_t y2) {
  const char* label = breakMarkLabel(kind);
  if (painter == nullptr || label == nullptr || marksHidden(doc)) return;
  if (y2 < y1) std::swap(y1, y2);
  PenScope pen(painter, kBreakMarkPenStyle, 1, 0x808080);
  const int32_t h = 10;
  KwpGlyphRequest req{0, h, nullptr, 0, 0, 100};
  int32_t w = 0;
  for (const char* c = label; *c != '\0'; ++c) {
    req.code = static_cast<uint8_t>(*c);
    w += KwpCharMeasurer::current().advance(req);
  }
  if (w > y2 - y1) {
    painter->drawLine(x, y1, x, y2);
    return;
  }
  const int32_t ym = y1 + (y2 - y1) / 2;
  painter->drawLine(x, y1, x, ym - w / 2);
  painter->drawLine(x, ym + w / 2, x, y2);
  // Turned a quarter clockwise: the label reads down the line, its top
  // towards the line's right.
  KrFontContext font;
  font.setSize(h, 1);
  font.setRotation(270);
  font.setColor(0x808080);
  KrFontContext* previous = painter->selectFont(&font);
  KrString text(label);
  painter->setColorRef(0x808080);
  painter->drawText(&text, x + h / 2, ym - w / 2, 0);
  // The font selected before comes back; a painter that had none is let go
  // of this one when it ends here.
  if (previous != nullptr) painter->selectFont(previous);
}

void drawEngravedRule(KrPainter* painter, int32_t x, int32_t y, int32_t length, int32_t thickness,
                      bool vertical) {
  if (painter == nullptr) return;
  int32_t t = thickness / 2;
  if (!vertical) {
    int32_t y0 = y - t;
    painter->drawLine(x, y0, x, y0 - 1);
    painter->drawLine(x, y0 - 1, x + length, y0 - 1);
    painter->setColorRef(0xC0C0C0);
    PenScope pen(painter, kSolid, 1, 0xC0C0C0);
    painter->drawLine(x, y0 + 1, x + length, y0 + 1);
    painter->drawLine(x + length, y0 + 1, x + length, y0 - 2);
  } else {
    int32_t x0 = x + t;
    painter->drawLine(x0, y, x0 + 1, y);
    painter->drawLine(x0 + 1, y, x0 + 1, y + length);
    painter->setColorRef(0xC0C0C0);
    painter->drawLine(x0 - 1, y, x0 - 1, y + length);
    painter->drawLine(x0 - 1, y + length, x0 + 2, y + length);
  }
}

void drawEmphasisDot(KrPainter* painter, int32_t x, int32_t y, bool hollow, int32_t fontHeight,
                     int32_t advance, uint32_t colour) {
  if (painter == nullptr) return;
  int32_t r = fontHeight / 10;
  if (r < 1) r = 1;
  int32_t cx = x + advance / 2;
  int32_t cy = y - fontHeight / 5 - 1;
  if (!hollow) {
    BrushScope brush(painter, colour);
    painter->fillEllipse(cx - r, cy - r, cx + r, cy + r);
  } else {
    PenScope pen(painter, kSolid, 1, colour);
    painter->frameEllipse(cx - r, cy - r, cx + r, cy + r);
  }
}

void drawHardBreakMark(KrPainter* painter, KwpDoc* doc, const KrRect& drawArea, uint16_t code,
                       int32_t x, int32_t y, int32_t direction, uint32_t colour, bool mirror) {
  if (painter == nullptr || marksHidden(doc) || (code != 10 && code != 11)) return;
  int32_t top = y - 10;
  if (!isMarkCellVisible(drawArea, x, top, 9, 0)) return;
  // Four segments in a 9 x 9 cell, in cell coordinates (x0, y0, x1, y1):
  // the paragraph end is a hooked arrow, the line break a straight one.
  static const int8_t kParagraph[4][4] = {{8, 1, 8, 6}, {8, 6, 1, 6}, {1, 6, 4, 3}, {1, 6, 4, 8}};
  static const int8_t kLine[4][4] = {{8, 1, 8, 5}, {8, 5, 1, 5}, {1, 5, 3, 3}, {1, 5, 3, 7}};
  const int8_t(*seg)[4] = code == 10 ? kParagraph : kLine;
  PenScope pen(painter, kSolid, 1, colour);
  for (int32_t i = 0; i < 4; ++i) {
    int32_t p[4] = {seg[i][0], seg[i][1], seg[i][2], seg[i][3]};
    for (int32_t k = 0; k < 4; k += 2) {
      int32_t cx = p[k], cy = p[k + 1];
      if (mirror) cx = 8 - cx;
      if (direction != 0) {
        // Vertical text: the arrow turns a quarter.
        int32_t t = cx;
        cx = 8 - cy;
        cy = t;
      }
      p[k] = x + cx;
      p[k + 1] = top + cy;
    }
    painter->drawLine(p[0], p[1], p[2], p[3]);
  }
}

void drawFindHits(KrPainter* painter, const KrViewport* viewport, KwpFrame* frame, KwpLine* line,
                  int32_t x, int32_t y) {
  if (painter == nullptr) return;
  KrRect rects[16];
  int32_t n = findHitRects(viewport, frame, line, x, y, false, rects, 16);
  if (n == 0) return;
  BrushScope brush(painter, 0x80EEFF);
  for (int32_t i = 0; i < n; ++i) {
    painter->fillRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
}

void drawFindHitsVertical(KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                          KwpLine* line, int32_t x, int32_t y) {
  if (painter == nullptr) return;
  KrRect rects[16];
  int32_t n = findHitRects(viewport, frame, line, x, y, true, rects, 16);
  if (n == 0) return;
  BrushScope brush(painter, 0x80EEFF);
  for (int32_t i = 0; i < n; ++i) {
    painter->fillRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
}

void drawDecorationLine(KrPainter* painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t thickness, uint32_t colour, const KwpCharProps* props) {
  if (painter == nullptr) return;
  if (thickness < 1) thickness = 1;
  bool shadow = props != nullptr && (props->style & 0x0800) != 0;
  bool horizontal = std::abs(y2 - y1) <= std::abs(x2 - x1);
  auto bar = [&](int32_t dx, int32_t dy, uint32_t c) {
    if (horizontal) {
      painter->fillSolidRect(x1 + dx, y1 + dy, x2 + dx, y1 + dy + thickness, c);
    } else {
      painter->fillSolidRect(x1 + dx, y1 + dy, x1 + dx + thickness, y2 + dy, c);
    }
  };
  // Double, thick, dotted, dashed and wavy underlines take their own shape;
  // single and words-only ones are the plain bar.
  const uint16_t style = props != nullptr ? props->underlineStyle : 1;
  if (horizontal && style >= 3 && style <= 17) {
    drawStyledLine(painter, x1, y1, x2, y2, thickness, colour, style, shadow);
    return;
  }
  if (shadow) bar(5, 5, 0xC0C0C0);
  bar(0, 0, colour);
}

}  // namespace KwpLayout
