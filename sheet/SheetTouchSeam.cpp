/*
 * Answers 0 for each touch event and reads neither argument.
 */
#include "sheet/SheetTouchSeam.h"

int32_t SheetTouch(KrDocView*, void*) { return 0; }
