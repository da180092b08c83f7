// Colour transforms on 0x00BBGGRR colours: brightness scaling in an integer
// HSV model (the painters' lighter and darker faces), the DrawingML colour
// modifiers (shade, tint, satMod, lumMod, lumOff; amounts in 1/100000, 0
// meaning absent), blends toward white or black, and the three gradient
// preset colours the host asks for. Pure functions.
#pragma once

#include <cstdint>

void ColorToHsv(uint32_t color, int32_t* hue, int32_t* saturation, int32_t* value);
uint32_t ColorFromHsv(int32_t hue, int32_t saturation, int32_t value);
uint32_t ColorScaleBrightness(uint32_t color, int32_t percent);
uint32_t ColorDivideBrightness(uint32_t color, int32_t percent);
double SrgbToLinear(double x);
double LinearToSrgb(double x);
uint32_t ColorApplyTintShade(uint32_t color, int32_t tint, int32_t shade);
uint32_t ColorApplySatMod(uint32_t color, int32_t satMod);
uint32_t ColorApplyLumMod(uint32_t color, int32_t lumMod, int32_t lumOff);
uint32_t ColorApplyMods(uint32_t color, int32_t satMod, int32_t tint, int32_t shade, int32_t lumMod,
                        int32_t lumOff);
// Mode 1 bright, 2 dark; false (outputs untouched) when the colour is already
// too light (mode 1) or too dark (mode 2).
bool ComputeShadeColors(uint32_t color, int32_t mode, uint32_t* c1, uint32_t* c2, uint32_t* c3);
// Mode 0 unchanged, 1 toward white, 2 toward black, by factor 0..255.
uint32_t ColorTintOrShade(uint32_t color, int32_t mode, int32_t factor);
