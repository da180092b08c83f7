/*
 * Filters pointer events before the sheet frame sees them: the five listed codes are forwarded
 * with a fixed fifth argument of 1, and anything else returns 0.
 */
#include "sheet/seams/SheetTouchSeam.h"

#include "sheet/frame/xlsFrame.h"

int32_t SheetTouch(KrDocView* view, void* event) {
  if (view == nullptr || event == nullptr) return 0;
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr || frame->getCurrentSheet() == nullptr) return 0;
  const SheetTouchEvent& e = *static_cast<const SheetTouchEvent*>(event);
  switch (e.code) {
    case 512:
    case 513:
    case 514:
    case 515:
    case 4353:
      return frame->handlePointer(e.x, e.y, e.code, e.modifier, 1, e.value1, e.value2);
    default:
      return 0;
  }
}
