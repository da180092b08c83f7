// The FreeType system layer of the font engine: pool memory that never
// unwinds, FreeType's memory record over FontEngine::Alloc, and file streams
// that read through the host's file services.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include <cstdint>

class FontEngine;

// Auxiliary-pool blocks for the font engine. A pool that cannot serve the
// request answers null: the heap's termination is caught here and its
// records put back, because these run inside FreeType, whose C frames must
// not be unwound, and because the caller evicts glyphs and retries.
void* FontTryAuxAlloc(int32_t n);
void* FontTryAuxRealloc(void* p, int32_t n);
void FontAuxFree(void* p);

// A memory record whose callbacks are FontEngine::Alloc / Realloc with the
// engine as user (null before the engine exists), freed by FontDoneMemory.
FT_Memory FontNewMemory(FontEngine* engine);
void FontDoneMemory(FT_Memory memory);

// A file stream: FreeType's record first, then the stream's own copy of the
// path. Closing (FreeType's close callback) closes the file; the record
// itself stays until FontStreamFree.
struct FontFileStream {
  static constexpr uint32_t kWindowBytes = 16384;
  FT_StreamRec rec;
  char* path;  // owned copy
  uint8_t closed;
  // The last bytes read from the file: FreeType reads a face in many small
  // pieces, mostly near each other, and each would otherwise be a seek and
  // a read of the file.
  uint8_t* window;  // owned, kWindowBytes, or null
  uint32_t windowOffset;
  uint32_t windowLength;
};

// Opens path for reading; answers null with *error set to FreeType's
// invalid-stream (40) for a null path or cannot-open-resource (1).
FontFileStream* FontStreamOpen(const char* path, FT_Error* error);
void FontStreamFree(FontFileStream* stream);

// Per-face flags that the glyph loader reads (kept in the face's generic
// data): synthetic bold and the render flag of the face's glyph slot.
void FontSetSlotBold(FT_Face face, bool on);
bool FontSlotBold(FT_Face face);
void FontSetSlotRender(FT_Face face, bool on);
