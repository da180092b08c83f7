// The quick styles of the shape gallery: 72 styles in twelve colour
// columns of six rows, applied to a frame's drawing format.
//
// Rows: 0 an outline in the column's colour and no fill; 1 a fill in the
// column's colour with a darker outline; 2 the fill with an outline of its
// own colour; 3 the fill alone; 4 row 1 with a shadow (4 pt at 45 degrees,
// 60 % clear); 5 row 2 with that shadow. Outlines are 40 twips wide; a
// line frame takes only the line colour of its column.
#include <cstdint>
#include <cstring>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/KwpFrame.h"

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

constexpr int32_t kColumns = 12, kRows = 6;
constexpr int32_t kFallbackStyle = 49;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Per column: the fill, the darker outline of row 1, the colour of lines.
const uint32_t kStyleColours[kColumns][3] = {
    {Rgb(192, 80, 77), Rgb(140, 56, 54), Rgb(192, 80, 77)},   {Rgb(255, 0, 0), Rgb(140, 3, 0), Rgb(220, 5, 0)},
    {Rgb(255, 138, 0), Rgb(147, 80, 0), Rgb(212, 115, 0)},    {Rgb(255, 255, 0), Rgb(147, 135, 0), Rgb(169, 155, 0)},
    {Rgb(204, 224, 69), Rgb(115, 129, 0), Rgb(148, 165, 0)},  {Rgb(155, 187, 89), Rgb(91, 129, 0), Rgb(104, 147, 0)},
    {Rgb(75, 172, 198), Rgb(53, 125, 145), Rgb(87, 161, 182)}, {Rgb(0, 176, 240), Rgb(0, 110, 150), Rgb(0, 144, 196)},
    {Rgb(79, 129, 189), Rgb(56, 93, 138), Rgb(91, 129, 176)}, {Rgb(128, 100, 162), Rgb(90, 67, 118), Rgb(128, 100, 162)},
    {Rgb(130, 130, 130), Rgb(70, 70, 70), Rgb(110, 110, 110)}, {Rgb(0, 0, 0), kNone, Rgb(0, 0, 0)},
};

void setOutline(KrShapeFormat* s, uint32_t colour, int32_t width) {
  s->m_line.m_crColor = colour;
  s->m_line.m_nWidth = width;
  s->m_line.m_nStyle = 1;
  s->m_line.m_nCompound = 1;
  s->m_line.m_nAlpha = 255;
}

void setNoOutline(KrShapeFormat* s) {
  s->m_line.m_nStyle = 0;
  s->m_line.m_nCompound = 0;
}

}  // namespace

int32_t KwpFrame::applyShapeStyle(int32_t n) {
  KrShapeFormat* s = shapeFormat();
  if (s == nullptr || n == 0) return 0;
  if (n < 1 || n > kColumns * kRows) n = kFallbackStyle;
  const int32_t column = (n - 1) / kRows, row = (n - 1) % kRows;
  const uint32_t* colours = kStyleColours[column];
  if (isLine()) {
    s->m_line.m_crColor = colours[2];
    releaseCache(0, 0);
    return 1;
  }
  // The style replaces every look the frame had.
  KrFrameSetShadow(*s, nullptr);
  KrFrameSetGlow(*s, nullptr);
  KrFrameSetReflection(*s, nullptr);
  constexpr int32_t kWidth = 40;
  const uint32_t darker = colours[1] != kNone ? colours[1] : colours[0];
  if (row == 0) {
    s->m_fill.reset(kFillNone);
  } else {
    KrFillFormat solid(kFillSolid);
    solid.setColor(colours[0]);
    s->setFill(solid);
  }
  switch (row) {
    case 0: setOutline(s, colours[0], kWidth); break;
    case 1:
    case 4: setOutline(s, darker, kWidth); break;
    case 3: setNoOutline(s); break;
    default: setOutline(s, colours[0], kWidth); break;
  }
  if (row >= 4) {
    KR_FRAME_FORMAT_SHADOW shadow;
    std::memset(&shadow, 0, sizeof shadow);
    shadow.nPreset = 1;
    shadow.nColor = 0;
    shadow.nTransparency = 60;
    shadow.nSize = 100.0f;
    shadow.nAngle = 45.0f;
    shadow.nDistance = 4.0f;
    KrFrameSetShadow(*s, &shadow);
  }
  releaseCache(0, 0);
  return 1;
}
