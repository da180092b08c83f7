// The word-processor painter's page image for the host and its document
// save (PaintKwpSave.cpp).
#pragma once

#include <cstdint>

struct KrDocView;
struct KrEngineCommand;
struct KwpThumbnailRequest;

// Saves the document to the save command's target by its extension: ".txt"
// plain text, ".mht" web archive, ".pdf" the pages through the PDF export
// target; nothing is written for any other extension. 1 saved; -1 memory
// short or the PDF writer refused; otherwise the document's save-status word
// (-16 the target could not be replaced, -18 cancelled, -19 a text save
// over the unchanged source, -23 a page missing, -24 a page refused; 0 when
// nothing was written). A failure leaves the target as it was.
int32_t SaveDocument_KWP(KrDocView* view, const KrEngineCommand* command);
// Draws the request's page at the zoom that fits the wanted size (at most
// 400 %, 96 dpi), hands it to the page-image writer and tells the host
// (call 545): 1 when done, 0 when it does not apply.
int32_t RenderPageImage_KWP(KrDocView* view, const KwpThumbnailRequest* request);
