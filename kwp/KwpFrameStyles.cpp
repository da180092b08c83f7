// The styles and kinds a frame shows the host: the fill's transparency, the
// shape code of its preset, and which line of the line gallery its outline
// is.
//
// Line gallery: style n (1 to 24) has colour column (n - 1) / 6 (black,
// (255, 77, 90), (105, 154, 255), (134, 201, 39)) and row (n - 1) % 6: the
// width is 20 for even rows and 40 for odd ones, the end kind 1, 2 or 4 for
// row / 2 = 0, 1, 2; every style has line style 1 and end sizes 3 and 3.
#include <cmath>

#include "graphics/shape/KrShape.h"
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
