// The sheet painter's touch handler as the viewer calls it: a pointer
// gesture on the workbook's screen goes to the touch items of cells, rows
// and columns (and on to the document window's controller).
#pragma once

#include <cstdint>

struct KrDocView;

// One pointer step on the screen the sheet frame laid out last. `code` is
// 513 press, 512 move, 514 release, 515 double tap or 4353 long press;
// `modifier` is the frame's (1 plain, 9 shift, 17 control); x and y are
// screen pixels; value1 and value2 travel with the step unread.
struct SheetTouchEvent {
  int32_t code = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t modifier = 1;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// Handles a touch event (a SheetTouchEvent) on the workbook's sheet view:
// the frame's answer, 1 when handled; 0 without a view, an event, a frame
// with a current sheet, or for a code the frame does not know.
int32_t SheetTouch(KrDocView* view, void* event);
