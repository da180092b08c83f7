// Estimates and conversions the importers use before a document is laid
// out: character heights and advances through a font context at 96 dpi, the
// spacing a line rule adds, the Word colour index, numbering formats and
// bullet characters as built-in numbering kinds, contrast factors, UTF-8
// copies, HSL colours in whole numbers and the mirroring of grouped frames.
// Layout itself measures with the font engine, not with these.
#pragma once

#include <cstdint>

class KrString;
class KwpFrame;
struct KwpCharProps;

// The height of the character's font at the record's size (the East Asian
// font for Hangul and Han ranges, else the Latin one); code 0 or a font
// index outside the document's table gives the record's size.
int32_t charHeight(uint16_t code, const KwpCharProps& props);
// 0 for 10, 11 and 13 and a size of 0; size / 2 with half; else the advance
// (the East Asian font above 255).
int32_t charAdvance(uint16_t code, const KwpCharProps& props, bool half);
// Rule 1 (percent) int(height * value / 100 + 0.5) - height; rule 2 (exact)
// value - height; rule 3 (at least) value - height when value > height,
// else 0; other rules 0.
double lineSpacingEstimate(int32_t rule, int32_t height, double value);
// 0x00BBGGRR of a Word colour index 0-16; other values unchanged.
uint32_t WordColourIndex(int32_t index);
// Numbering formats 0-7 as built-in kinds 11, 15, 16, 13, 14, 0, 0, 12.
int32_t NumberingKindForFormat(int32_t format);
// Bullet characters 159, 108, 167, 117, 252, 216 as kinds 1 to 6, else 0.
int32_t BulletKindFromChar(uint16_t character);
// value unchanged for 0 and 100 percent, else value * percent / 100.
uint16_t scaleByPercent(uint16_t value, int32_t percent);
// A 16.16 contrast factor c as -100..100: round(100 - 102 / c) above 1,
// round(101 c - 100) below, 0 at 1 (halves away from zero).
int32_t ContrastToPercent(int32_t fixed);
// The UTF-8 length of the string's units (zero units left out); with a
// buffer also the text, cut to capacity - 1 bytes and terminated.
int32_t stringToUtf8(const KrString& text, char* buffer, int32_t capacity);
// Whole-number HSL: hue 0-359, saturation and lightness 0-100.
void RgbToHsl(uint32_t colour, int32_t* hue, int32_t* saturation, int32_t* lightness);
uint32_t HslToRgb(int32_t hue, int32_t saturation, int32_t lightness);
// Lightness + amount (at most 100) with the colour's hue and saturation.
uint32_t lightenColour(uint32_t colour, int32_t amount);
// Mirrors the children of a group across its centre lines (a child group's
// own children about its own centre, to a bounded depth) and toggles the
// flip flags of the direct children.
void flipGroup(KwpFrame* group, bool vertical, bool horizontal);
