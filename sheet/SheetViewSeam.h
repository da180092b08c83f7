// What the viewer calls of the spreadsheet frame before the sheet code
// exists: the grid of a sheet record for the cell conversions and the sheet
// print job. Without a sheet model every call answers "none".
#pragma once

#include <cstdint>

class ViewerSheetGrid;
struct KrDocView;

// The column and row records of a sheet record (borrowed); null when none.
const ViewerSheetGrid* SheetGridOf(const void* sheetRecord);
// Starts the sheet print job for the view; null when it cannot.
void* SheetPrintJobStart(KrDocView* view, int32_t a, int32_t b);
// The running sheet print job, or null.
void* SheetGetPrintJob(KrDocView* view);
