// Glyph names to Unicode (the table, then the uniXXXX, uXXXX[XX], hex and
// decimal naming forms, ligatures split at "_", variants cut at "."), and
// the alias table of the common spellings of the standard fonts.
#pragma once

#include <cstdint>

// Up to n values of the glyph name into out; answers how many.
int32_t PdfParseCharName(const char* name, uint32_t* out, int32_t n, bool names, bool ligatures,
                         bool numeric, bool hex, bool variants);

// The standard name an alias stands for ("ArialMT" -> "Arial"), or null.
// Spaces of `baseName` are ignored.
const char* PdfLookupFontAlias(const char* baseName);
