// Colour arithmetic of the binary presentation reader: the hue, saturation
// and value model (hue in degrees 0-359, -1 for greys; saturation and value
// 0-255) and lightening and darkening by a percentage factor over it, with
// which derived colours (a fill's back colour, a shadow's colour) follow
// their base colour.
#pragma once

#include <cstdint>

struct PptHsv {
  int32_t hue = -1;
  int32_t saturation = 0;
  int32_t value = 0;
};

// Colours are 0x00BBGGRR.
PptHsv PptColorToHsv(uint32_t colour);
uint32_t PptColorFromHsv(int32_t hue, int32_t saturation, int32_t value);
// Lightening by a factor of 100 or more multiplies the value by factor / 100
// (what passes 255 comes off the saturation); a factor from 1 to 99 darkens
// by 10000 / factor; below 1 the colour stays as it is.
uint32_t PptColorLighten(uint32_t colour, int32_t factor);
// Darkening by a factor of 100 or more divides the value by factor / 100;
// a factor from 1 to 99 lightens by 10000 / factor; below 1 the colour
// stays as it is.
uint32_t PptColorDarken(uint32_t colour, int32_t factor);
// A colour derived from the base (the drawing records' colour with the
// system-index bit): bits 8 to 15 say lighten (2) or darken (anything else)
// and bits 16 to 23 by how much.
uint32_t PptDerivedColour(uint32_t value, uint32_t base);
