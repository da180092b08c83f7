// Printing a workbook: the page count a host asks for, the print pages of
// the print job as page images, and the export of the workbook's print
// pages to a PDF file. All of them cut the pages with the frame's print
// helper (sheet/paint/xlsPrintHelper.h).
#pragma once

#include <cstdint>
#include <string>

#include "viewer/host/KrHostMessage.h"

class KrDib;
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
// Page-thumbnail request of event 545 for sheets: page, wanted size, a zoom
// percentage (1/100 percent, 0 = fit) and flags (bit 3 printing).
struct ViewerThumbnailRequest {
  int32_t nPage = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  int32_t nPercent = 0;
  uint32_t nFlags = 0;
};
// The A4 page image of a workbook's page (visible sheet `page`): its first
// print page, cut and painted as it prints, on a quarter of an A4 sheet at
// the engine's resolution (210 x 297 mm at a quarter of it), into `target`
// as a 16-bit image. Nothing in the alternate display mode or the page
// image mode, without a workbook or target, or for a page outside 1..the
// page count; `target` is left without pixels when it cannot be drawn. The
// print pages paint as they print, so `printing` has no other picture to
// choose; the frame's current page and the view stay as they were.
void ViewerRenderSheetPageA4(KrDocView* view, int32_t page, KrDib* target, int32_t printing);
// The thumbnail of a request's page into `thumbnail` (16 bits): the A4 page
// image scaled by the percentage, or fitted into the wanted size keeping
// its aspect. 1 when a page image was made, else 0.
int32_t ViewerSheetPageThumbnail(KrDocView* view, const ViewerThumbnailRequest* request, KrDib* thumbnail);
// Exports every visible sheet's print pages to the PDF file at `path`: 1,
// -1 when nothing could be written (an existing file at `path` stays as it
// was), -16 when the temporary file cannot be made.
int32_t SheetExportPdf(KrDocView* view, const std::string& path);
