// Operations of other viewer areas that the view painting, the screen
// composition, the screen handlers, the document binding and the page cache
// call, declared here for those callers; each is defined by the area that
// provides it (the reflow page, the continuous forwarding, the paint).
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

struct KrDocView;
struct KrSavedPosition;

// Whether the current page is ready to be shown (the alternate mode waits for it).
int32_t ViewerIsPageReady(KrDocView* view);
// Marks a screen rectangle (inclusive pixels) for redraw.
void ViewerMarkRedraw(KrDocView* view, const KrRect& rect);
// The view refreshed for a new display mode.
void ViewerRefreshForMode(KrDocView* view);
// The continuous layout takes the current page's place from a saved position
// (null: keep the current one).
void ViewerLayoutPlaceCurrentPage(KrDocView* view, const KrSavedPosition* saved);
// The continuous layout applies a restored position.
void ViewerLayoutApplySaved(KrDocView* view, const KrSavedPosition* saved);
// Lays the text objects out again (alternate display mode; the reflow view
// defines it).
void ViewerRelayoutTextObjects(KrDocView* view);
