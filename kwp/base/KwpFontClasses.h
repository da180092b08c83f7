// Font classes: families of faces with the same normal line height relative
// to their size, for estimates made before a font is at hand (importers).
#pragma once

#include <cstdint>

// The class (0-95) of a zero-terminated UTF-16 face name, defaultClass for
// a name the table lacks. Names compare in their packed byte form (units
// below 128 as one byte, 128-255 as a space, from 256 as high then low
// byte) as zero-terminated byte strings.
int32_t MapFontName(const uint16_t* faceName, int32_t defaultClass);
// The class's single-line height in percent of the font size; 115.0 for
// classes outside 0-95.
double GetFontMetricValue(int32_t fontClass);
// The class of the face that sets a paragraph's line height: the face's own
// class, or, for a face the table lacks (or none), 50 for a Latin face whose
// name starts below U+0100 and 92 otherwise.
int32_t LineFontClass(const uint16_t* faceName, bool latin);
