// Installs the PDF viewer's entries into the event core's PDF hooks and the
// PDF writer as the export target's maker. Called
// once at start-up by the host interface; calling it again does no harm.
#pragma once

#include <cstdint>

#include "platform/KrExport.h"

void PdfViewerInstall();

// The PDF viewer's answers to the host's page queries over the open PDF
// document's layout: the number of pages on the screen (their range kept
// for the records), one record of eleven words per such page (0 when
// `count` is not their number), and one page's record (left, top, width,
// height; with words 4 and 5 a zoom and a resolution, both non-zero, the
// page's size at that resolution instead).
int32_t PdfViewerGetPageDisplayCount();
int32_t PdfViewerGetPageDisplayInfo(int32_t* records, int32_t count);
int32_t PdfViewerGetPageInfo(int32_t page, int32_t* out);

// The host's page queries, routed to the PDF viewer or to the viewer by the
// open document's kind (0 for the kinds neither places as pages).
KR_EXPORT int32_t KrGetPageDisplayCount(void);
KR_EXPORT int32_t KrGetPageDisplayInfo(int32_t* records, int32_t count);
KR_EXPORT int32_t KrGetPageInfo(int32_t page, int32_t* out);

// The PDF background colour, made opaque; 1 when a PDF viewer exists.
KR_EXPORT int32_t KrSetPDFBgColor(uint32_t colour);
