// KrTextOutput: the text-output interface the drawing devices draw text
// through. The base holds the current font context and draws relief text
// (embossed or engraved: a copy one pixel off in a contrasting colour, then
// the text); a device's subclass supplies the colour and the drawing.
#pragma once

#include <cstdint>

class KrFontContext;

struct KrTextPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class KrTextOutput {
 public:
  explicit KrTextOutput(KrFontContext* font) : m_font(font) {}
  virtual ~KrTextOutput() = default;
  KrTextOutput(const KrTextOutput&) = delete;
  KrTextOutput& operator=(const KrTextOutput&) = delete;

  // The colour of the text drawn next, packed 0xBBGGRR.
  virtual void setTextColor(uint32_t bbggrr) = 0;
  // Draws `length` units of `text` at `at` (`transformed`: the position the
  // font context's transform gives, or null); a signed status, 0 in the base.
  virtual int8_t drawText(const uint16_t* text, int32_t length, KrTextPoint at,
                          const KrTextPoint* transformed, int32_t a, int32_t b);

  // With the font context's emboss (first) or engrave (second) attribute on:
  // a copy at (x + 1, y + 1), or (x - 1, y - 1) for engrave alone, in the
  // text's colour (black for white text), then the text in that colour
  // (white when it was black). The status of the final drawText.
  int8_t drawTextWithRelief(const uint16_t* text, int32_t length, KrTextPoint at, int32_t a,
                            int32_t b);

  KrFontContext* font() const { return m_font; }
  void setFont(KrFontContext* font) { m_font = font; }

 private:
  KrFontContext* m_font;  // borrowed
};
