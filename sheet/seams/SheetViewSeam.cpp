#include "sheet/seams/SheetViewSeam.h"

#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPrintHelper.h"

// SheetGridOf is the viewer's (viewer/screen/records/ViewerGridWindow.cpp): the grid of a
// page list is a record of the viewer's pages.

// The print job of a workbook is the frame's print helper.
void* SheetPrintJobStart(KrDocView*, int32_t, int32_t) {
  xlsFrame* frame = GetSheetFrame();
  return frame != nullptr && frame->getBook() != nullptr ? frame->getPrintHelper() : nullptr;
}

void* SheetGetPrintJob(KrDocView*) {
  xlsFrame* frame = GetSheetFrame();
  if (frame == nullptr || frame->getBook() == nullptr) return nullptr;
  xlsPrintHelper* helper = frame->getPrintHelper();
  return helper != nullptr && helper->count() > 0 ? helper : nullptr;
}
