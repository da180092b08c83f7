// The choice of a display font for a PDF font that brings no usable program:
// base-font names are normalised ("TimesNewRomanPS-BoldItalicMT" ->
// "TimesNewRoman", bold, italic) and matched against the families the
// standard fonts stand for; anything else takes the substitute of its
// descriptor flags.
#pragma once

#include <cstdint>

class PdfFontList {
 public:
  // Edits name in place (NUL-terminated); sets the two style flags.
  static void normalizeName(char* name, bool* bold, bool* italic);
  // The standard font (0..13) that draws a font of that base name and flags.
  static int32_t findStdSubstitute(const char* baseName, int32_t flags);
};
