// Operations of neighbouring viewer code that the word-processor painter
// calls. The heap test is this file's own; the zoom range and the page image
// are defined by the zoom rules and the view painting, and the weak bodies
// in PaintKwpNeeds.cpp (the smallest sound answer) serve the tests that link
// the painter without them.
#pragma once

#include <cstdint>

struct KrDocView;
class KrDib;

// True when the engine heap lacks room for one screen image plus a reserve.
bool KrIsHeapLow();
// The zoom range of the view (both 0 without a document).
void ViewerGetZoomRange(KrDocView* view, int32_t* minimum, int32_t* maximum);
// Writes the page image of a thumbnail request and notifies the host; 1
// when written.
int32_t KrWritePageImage(KrDib* image, const void* request);
// Renders the view's current page into `target` at `zoom` x `scale`; 1 when
// the target holds pixels.
int32_t ViewerRenderPageImage(KrDocView* view, KrDib* target, int32_t fromGrid, int32_t zoom,
                              float scale);
