// What the viewer calls of the spreadsheet frame: the grid of a sheet
// record for the cell conversions and the sheet print job.
#pragma once

#include <cstdint>

class ViewerSheetGrid;
struct KrDocView;

// The column and row records of a page list's cell grid (borrowed, valid
// until the next call on the thread); null when the page has none. The
// viewer answers it (viewer/screen/records/ViewerGridWindow.cpp).
const ViewerSheetGrid* SheetGridOf(const void* sheetRecord);
// Starts the sheet print job for the view: the open workbook's print helper
// (sheet/paint/xlsPrintHelper.h); null without a workbook.
void* SheetPrintJobStart(KrDocView* view, int32_t a, int32_t b);
// The sheet print job holding pages (its helper), or null.
void* SheetGetPrintJob(KrDocView* view);
