// View painting: the bound document of a view turned into pixels.
// ViewerPaintView paints the current view into a target image by document
// kind (word-processor pages through the editing view refresh, spreadsheets
// through the sheet painter, PDF pages as a fitted page image, record
// documents by their shared layer and then the objects of the page record);
// ViewerPaintTiledPage paints the single-page tile view, building a grid at a
// new zoom aside and swapping it in only when it is complete; around them
// stand the page-image renderers, a rectangle fill and the A4 sheet image.
//
// Every routine here honours the engine's time slice: a pass that is broken
// off restores what it borrowed (painter target, screen size, current page)
// and passes the throw on, so the view stays as it was.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

struct KrDocView;
class KrDib;
class KrObjectList;

// Object kinds of page records.
constexpr int32_t kViewerObjTextBox = 55;
constexpr int32_t kViewerObjPicture = 56;
constexpr int32_t kViewerObjGrid = 58;
constexpr int32_t kViewerObjPointText = 78;
constexpr int32_t kViewerObjGlyphText = 94;
constexpr int32_t kViewerObjShape = 57;
constexpr int32_t kViewerObjPath = 64;
constexpr int32_t kViewerObjObject = 101;
constexpr int32_t kViewerObjList = 102;

// 1 when painted (the word-processor and page-image paths answer their
// callee's status), 0 when nothing could be painted.
int32_t ViewerPaintView(KrDocView* view, KrDib* target);
// Draws the visible objects of `list` (layer 0 page, 1 shared layer).
void ViewerDrawPageObjects(KrDocView* view, KrObjectList* list, int32_t layer, int32_t unused,
                           int32_t reset);
void ViewerDrawSharedLayer(KrDocView* view, int32_t reset);
// Non-zero when the grid was painted completely.
// Rectangles are half-open screen pixels, as the tile grid's. A scroll pass
// (scrollPass non-zero) renders only the strips that `delta` (the content
// moved by -delta) exposed.
int32_t ViewerPaintTiledPage(KrDocView* view, const KrRect* page, const KrRect* clip,
                             int32_t scrollPass, const KrPoint* delta = nullptr);
// Renders the current page into `target` (16 bits) at `zoom` x `scale`
// (0 < scale <= 1; anything else counts as 1), retrying at 90 % while the
// image cannot be made: 1 when the target holds pixels.
int32_t ViewerRenderPageImage(KrDocView* view, KrDib* target, int32_t fromGrid, int32_t zoom,
                              float scale);
int32_t ViewerRenderPageImageFull(KrDocView* view, KrDib* target, int32_t fromGrid, int32_t zoom);
int32_t ViewerRefreshZoomBack(KrDocView* view);
// Fills the rectangle (corners in any order, clipped to the painter's clip)
// of the painter's target with `colour` (0x00BBGGRR) at alpha 255.
int32_t ViewerFillRect(KrDocView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       uint32_t colour);

// A PDF page of pw x ph fitted into the sw x sh screen less `margin` on each
// side, keeping its aspect ratio.
void ViewerFitPdfPage(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t margin, int32_t* w,
                      int32_t* h);
// A thumbnail of an iw x ih image: `percent` (1/100 percent) of it, or with
// percent 0 fitted into ww x wh keeping its aspect ratio.
void ViewerThumbnailSize(int32_t iw, int32_t ih, int32_t ww, int32_t wh, int32_t percent,
                         int32_t* w, int32_t* h);
// ViewerCheckTimeSlice: ViewerPageFrame.h.
