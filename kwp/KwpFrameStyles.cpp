// The styles and kinds a frame shows the host: the fill's transparency, the
// shape code of its preset, and which line of the line gallery its outline
// is.
//
// Line gallery: style n (1 to 24) has colour column (n - 1) / 6 (black,
// (255, 77, 90), (105, 154, 255), (134, 201, 39)) and row (n - 1) % 6: the
// width is 20 for even rows and 40 for odd ones, the end kind 1, 2 or 4 for
// row / 2 = 0, 1, 2; every style has line style 1 and end sizes 3 and 3.
//
// The quick styles of the shape gallery: 72 styles in twelve colour
// columns of six rows, applied to a frame's drawing format.
//
// Rows: 0 an outline in the column's colour and no fill; 1 a fill in the
// column's colour with a darker outline; 2 the fill with an outline of its
// own colour; 3 the fill alone; 4 row 1 with a shadow (4 pt at 45 degrees,
// 60 % clear); 5 row 2 with that shadow. Outlines are 40 twips wide; a
// line frame takes only the line colour of its column.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/KrDrawShape.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpNeighbours.h"
#include "kwp/KwpPolyShape.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

// Colours 0x00BBGGRR.
constexpr uint32_t kLineColours[4] = {0x000000, 0x5A4DFF, 0xFF9A69, 0x27C986};

// The host's codes of the text-box presets that the editing screens name.
struct PresetCode {
  int32_t preset;
  int32_t code;
};
constexpr PresetCode kTextBoxCodes[] = {
    {1, 201},  {2, 205},  {4, 204},   {5, 207},   {6, 208},   {7, 202},   {8, 203},
    {9, 210},  {11, 211}, {12, 504},  {13, 301},  {15, 319},  {16, 214},  {55, 320},
    {61, 601}, {62, 602}, {63, 603},  {99, 328},  {188, 513}, {326, 506},
};

}  // namespace

void KwpFrame::setTransparency(int32_t percent) {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return;
  if (percent > 100 || percent < 0) percent = 0;
  format->m_fill.m_nAlpha = static_cast<int32_t>(255.0f - static_cast<float>(percent) / 100.0f * 255.0f);
}

int32_t KwpFrame::getTransparency() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return 0;
  const float alpha = static_cast<float>(format->m_fill.m_nAlpha);
  return static_cast<int32_t>((255.0f - alpha) / 255.0f * 100.0f);
}

bool KwpFrame::hasPolyPath() {
  if (m_nType == kKwpFramePoly) return true;
  const int32_t preset = nb().shapePresetKind(this);
  if (preset != 100 && preset != 206) return false;
  const auto* poly = dynamic_cast<const KwpPolyShape*>(getShapeFormat());
  return poly != nullptr && poly->count() >= 2;
}

int32_t KwpFrame::getShapeCode() {
  if (hasPolyPath()) return 13;
  const int32_t preset = nb().shapePresetKind(this);
  if (isLine()) {
    const int32_t base = preset == 32 ? 101 : preset == 34 ? 104 : preset == 38 ? 107 : 0;
    if (base == 0) return 0;
    KrShapeFormat* format = getShapeFormat();
    const int32_t heads = format == nullptr ? 0
                                            : (format->m_line.startKind() != 0 ? 1 : 0) +
                                                  (format->m_line.endKind() != 0 ? 1 : 0);
    return base + heads;
  }
  if (m_nType != kKwpFrameTextBox || preset < 0) return 0;
  if (preset == 3) {
    // A square ellipse is a circle.
    return m_rect.right - m_rect.left == m_rect.bottom - m_rect.top ? 206 : 209;
  }
  for (const PresetCode& p : kTextBoxCodes) {
    if (p.preset == preset) return p.code;
  }
  return 0;
}

int32_t KwpFrame::getLineStyleIndex() {
  // The gallery belongs to the document's view: the frame's document, or
  // the current one for a frame not yet placed.
  if (getDoc() == nullptr && KwpDoc::current() == nullptr) return -1;
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return 0;
  const KrLineFormat& line = format->m_line;
  if (line.m_nStyle != 1 || line.startSize() != 3 || line.endSize() != 3) return 0;
  int32_t column = -1;
  for (int32_t c = 0; c < 4; ++c) {
    if ((line.m_crColor & 0x00FFFFFFu) == kLineColours[c]) column = c;
  }
  if (column < 0) return 0;
  const int32_t kind = line.endKind();
  const int32_t pair = kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : -1;
  if (pair < 0 || (line.m_nWidth != 20 && line.m_nWidth != 40)) return 0;
  const int32_t row = pair * 2 + (line.m_nWidth == 40 ? 1 : 0);
  return column * 6 + row + 1;
}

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
