#include "sheet/SheetViewSeam.h"

// No sheet model is built into this engine yet: nothing to convert or print.
#define KR_SHEET_SEAM __attribute__((weak))

KR_SHEET_SEAM const ViewerSheetGrid* SheetGridOf(const void*) { return nullptr; }
KR_SHEET_SEAM void* SheetPrintJobStart(KrDocView*, int32_t, int32_t) { return nullptr; }
KR_SHEET_SEAM void* SheetGetPrintJob(KrDocView*) { return nullptr; }
