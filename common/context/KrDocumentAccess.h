// Small questions about the current document and the engine's state that
// the picture, font and thread code ask.
#pragma once

#include <cstdint>

struct KrEngineContext;

// The current document's page bitmap, or null (also while the view settings
// forbid lending it).
void* KrGetDocumentBitmap();
// The current document's font data, else the platform's built-in font.
const void* KrGetDocumentFontData();
// A field of the current document's first sub-record, or null.
void* KrGetDocumentSubField();
// The context's engine-thread-alive byte.
uint8_t KrIsEngineThreadAlive(const KrEngineContext* context);
// 1 when the heap's enabled and ready flags are both 0 (or there is no heap).
int32_t KrHeapIsOff();
