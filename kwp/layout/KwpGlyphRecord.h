// KwpGlyphRecord: what the text-frame painter hands to the font context for
// every character it draws: style (font, size, flags, scale, colours) and up
// to 130 16-bit text units (field and note-mark texts are longer than one
// character; longer texts are cut at 130).
#pragma once

#include <cstdint>

struct KwpGlyphRecord {
  static constexpr int32_t kMaxText = 130;

  int32_t width;
  int32_t size;    // twips while prepared, pixels when ready
  uint16_t flags;  // the character's flags word without bits 12 and 13
  uint16_t fontIndex;
  int16_t scale;  // horizontal scale, percent
  uint16_t text[kMaxText];
  int32_t length;
  uint32_t textColour;  // COLORREF
  uint32_t backColour;

  void clear();
  // Appends one unit; false (and nothing stored) when the record is full.
  bool append(uint16_t unit);
};
