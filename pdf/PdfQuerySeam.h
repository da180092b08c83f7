// The PDF document controller's queries as the viewer calls them. The PDF
// viewer is not part of this build; the stand-ins answer "no PDF document".
#pragma once

#include <cstdint>

// Query 5: the width (or, with `height`, the height) of page `page` (from 1)
// in document units; 0 without a PDF document.
int32_t KrPdfQuery(int32_t query, int32_t page, int32_t height);
// Renders page `page` of the PDF document into the view; 0 when it cannot.
int32_t PdfRenderPage(void* view, int32_t page);
