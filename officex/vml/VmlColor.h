// The VML colour syntax: names, "#rgb", "#rrggbb" and colours relative to
// the fill ("fill darken(128)"). Colours are 0x00BBGGRR (red in the low byte).
#pragma once

#include <cstdint>

uint32_t VmlParseColor(const char* text);
// A colour that may be relative to `base`; no text gives the base.
uint32_t VmlParseRelativeColor(const char* text, uint32_t base);
