// KrGlyphBitmap: a glyph bitmap as the font engine hands it to glyph output,
// and the record its glyph cache keeps (24 bytes on 32-bit targets). The
// font engine owns the pixels; glyph output only reads them.
//
// The bitmap's first row is drawn at y + top and its first column at
// x + left, where (x, y) is the pen position the font engine passes.
#pragma once

#include <cstdint>

struct KrGlyphBitmap {
  // Pixel formats (FreeType's pixel modes).
  enum Format : int32_t {
    kMono = 1,   // one bit per pixel, most significant bit first, rows of (width + 7) / 8 bytes
    kGray = 2,   // one coverage byte per pixel, rows of width bytes
    kGray4 = 4,  // four bits per pixel, high nibble first, rows of (4 width + 7) / 8 bytes
    kLcd = 5,    // one byte per subpixel, rows of width bytes; drawn as coverage
  };

  int32_t width;    // pixels (subpixels for kLcd) per row
  int32_t rows;     // rows
  int32_t left;     // x of the left column relative to the pen position
  int32_t top;      // y of the top row relative to the pen position
  int32_t format;   // Format
  uint8_t* pixels;  // rows, top first; owned by the font engine, read by glyph output
};

// The glyph cache's name for the same record.
using CachedGlyph = KrGlyphBitmap;
