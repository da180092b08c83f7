// The sheet painter's touch handler as the viewer calls it. The sheet
// painter is not part of this build; the stand-in handles nothing.
#pragma once

#include <cstdint>

struct KrDocView;

// Handles a touch event on a sheet view; 1 when handled, 0 when not.
int32_t SheetTouch(KrDocView* view, void* event);
