// What the viewer calls of the spreadsheet frame: the grid of a sheet
// record for the cell conversions (none yet) and the sheet print job.
#pragma once

#include <cstdint>

class ViewerSheetGrid;
struct KrDocView;

// The column and row records of a sheet record (borrowed); null when none.
const ViewerSheetGrid* SheetGridOf(const void* sheetRecord);
// Starts the sheet print job for the view: the open workbook's print helper
// (sheet/paint/xlsPrintHelper.h); null without a workbook.
void* SheetPrintJobStart(KrDocView* view, int32_t a, int32_t b);
// The sheet print job holding pages (its helper), or null.
void* SheetGetPrintJob(KrDocView* view);
