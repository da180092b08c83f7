#include "html/KrTextOutput.h"

#include "font/KrFontContext.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace

int8_t KrTextOutput::drawText(const uint16_t*, int32_t, KrTextPoint, const KrTextPoint*, int32_t,
                              int32_t) {
  return 0;
}

int8_t KrTextOutput::drawTextWithRelief(const uint16_t* text, int32_t length, KrTextPoint at,
                                        int32_t a, int32_t b) {
  if (m_font != nullptr && (m_font->emboss != 0 || m_font->engrave != 0)) {
    const uint32_t colour = m_font->colorRGB();
    const uint32_t relief = colour == kWhite ? 0 : colour;
    setTextColor(relief);
    const int32_t offset = m_font->emboss != 0 ? 1 : -1;
    drawText(text, length, KrTextPoint{at.x + offset, at.y + offset}, nullptr, a, b);
    setTextColor(relief == 0 ? kWhite : relief);
  }
  // The font context rotates glyphs in the font engine, about its own
  // origin: it has no point transform, so no transformed position goes on.
  return drawText(text, length, at, nullptr, a, b);
}
