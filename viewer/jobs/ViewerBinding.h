// Document binding, first display and scrolling: an opened file or a new
// empty document bound to its view (model, first page, page count, zoom,
// continuous layout), the fit-and-paint routine that every size or zoom
// change ends in, and the host's scroll by offsets.
#pragma once

#include <cstdint>

struct KrDocView;

// 1 when a new document was created and laid out, 0 otherwise.
int32_t ViewerNewDocument(KrDocView* view, int32_t presentationArg);
// 1 on success, 0 on failure (both load-result words then 0). PDF files are
// not bound here: the PDF viewer opens them with their first page.
int32_t ViewerBindOpenedDocument(KrDocView* view, const char* name);
void ViewerSyncCurrentPage(KrDocView* view);
void ViewerEnsureDefaultFont(KrDocView* view);
void ViewerFitAndPaint(KrDocView* view);
// The distance actually scrolled (dx, dy) goes to out[0], out[1]; (0, 0)
// when nothing moved. Answers out.
int32_t* scrollByOffset_Painter(int32_t out[2], KrDocView* view, int32_t x, int32_t y,
                                int32_t absolute, int32_t touch);
