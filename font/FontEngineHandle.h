// FontEngineHandle: how the engine context reaches its font engine. The
// engine context's slot holds the FontEngine; the engine points back to its
// handle, which also records the font context whose attributes were pushed
// last and owns the FreeType library of the engine context.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

class FontEngine;
class KrFontContext;

struct FontEngineHandle {
  FontEngine* engine = nullptr;    // owned
  KrFontContext* owner = nullptr;  // borrowed: the context last pushed
  FT_Library library = nullptr;    // owned; created by the first LoadFaces
  FT_Memory memory = nullptr;      // owned; FreeType's allocator record
};
