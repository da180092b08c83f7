// Document lengths (twips, 1,440 per inch) to device pixels and back, and the
// screen and resolution fields the conversions use. Zoom is in hundredths of
// a percent (10,000 = 100 %): pixels = length x resolution x zoom / 14,400,000,
// rounded half away from zero.
#pragma once

#include <cstdint>

constexpr int32_t kKrTwipsZoomScale = 14400000;

int32_t KrLogToPixel(int32_t length, int32_t resolution, int32_t zoom);
// With the float flag: in float arithmetic, truncated toward zero; without it
// as KrLogToPixel.
int32_t KrLogToPixelEx(int32_t length, int32_t resolution, bool useFloat, int32_t zoom);
// A zero resolution or zoom answers 0.
int32_t KrPixelToLog(int32_t pixels, int32_t resolution, int32_t zoom);

int32_t KrGetScreenWidthPx();
int32_t KrGetScreenHeightPx();
// Width and height for orientation 0 or 180, exchanged for any other.
int32_t KrGetRotatedScreenWidth(int32_t orientation);
int32_t KrGetRotatedScreenHeight(int32_t orientation);

// The current resolution of the unit converters: set only when positive.
void KrSetEngineSetting(int32_t dpi);
int32_t KrGetEngineSetting();
// The device resolution, the same way.
void KrSetDeviceDpi(int32_t dpi);
int32_t KrGetDeviceDpi();
