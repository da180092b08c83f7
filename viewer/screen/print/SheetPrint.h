// Printing a workbook: the page count a host asks for, the print pages of
// the print job as page images, and the export of the workbook's print
// pages to a PDF file. All of them cut the pages with the frame's print
// helper (sheet/paint/xlsPrintHelper.h).
#pragma once

#include <cstdint>
#include <string>

#include "viewer/host/KrHostMessage.h"

struct KrDocView;
class xlsPrintHelper;
struct xlsPrintRequest;

// The open workbook's print helper (one for the frame's lifetime), or null
// without a workbook.
xlsPrintHelper* SheetGetPrintHelper();
// Fills a print request for the open workbook: dpi, sheet options, the
// active sheet and its selection, the file name, date and time, and the
// time budget's stop test.
void SheetFillPrintRequest(xlsPrintRequest* request, int32_t dpi, uint32_t options);
// The body of KrGetSheetPrintTotalPages: the request record's paper code
// (+4), print options (+1044), width and height (+2204, +2208; 0 for the
// sheets' own paper), margins (+2212..+2224; 0 for the sheets' own). The
// page count, 0 without a workbook or record, -1 when the pages would be
// too many.
int32_t SheetGetPrintTotalPages(KrDocView* view, const void* request);
// Prints the workbook's print pages (the options' sheets; `first`..`last`
// of them, or those of `listText`) as page images at `dpi`, each at its
// paper size, through the viewer's page-image delivery. True when every
// page asked for was output.
bool SheetPrintPages(KrDocView* view, uint32_t options, int32_t dpi, const char* listText, const char* folder,
                     int32_t first, int32_t last, KrEventProcessFn callback);
// Exports every visible sheet's print pages to the PDF file at `path`: 1,
// -1 when nothing could be written (an existing file at `path` stays as it
// was), -16 when the temporary file cannot be made.
int32_t SheetExportPdf(KrDocView* view, const std::string& path);
