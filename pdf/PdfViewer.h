// The engine side's entries into the open PDF viewer, as the event core uses
// them. The viewer object itself comes with the PDF viewer code; until then
// no PDF viewer is ever open and every entry answers "none".
#pragma once

#include <cstdint>

#include "common/KrEngineContext.h"

// Lets the open PDF viewer handle a GUI-event record (scroll, key, timer):
// 0 when no viewer exists or it did not handle the event.
int32_t PdfViewerHandleEvent(const void* record, KrEventProcessFn callback);
// Forwards request `request` with its values to the open PDF viewer; 0 when
// none is open. `c` is -1 when unused; `out` may be null.
int32_t PdfViewerQuery(int32_t request, int32_t a, int32_t b, int32_t c, void* out);
