// Operations of other viewer areas (and of the engine context settings) that
// the tile grid, page frame and shape painters call. Each has a weak stand-in
// body in TilesNeeds.cpp; the area that provides the operation replaces it
// with its strong definition.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class KrDib;
class KrDrawRecord;
class KrPainter;
struct KrDocView;
struct ViewerPageFrameStyle;

// The engine's colour of new tile images, COLORREF (white by default).
uint32_t ViewerGetTileBackground();
// The host's page-frame properties, defaults applied.
void ViewerGetPageFrameStyle(ViewerPageFrameStyle* out);
// The engine's display-mode word (1: page images are drawn into the page
// image only); 0 by default.
int32_t ViewerGetDisplayModeWord();
// The view's first screen image used as scratch when images are turned;
// null when the engine runs without rotation buffers.
KrDib* KrGetRotationScratch();
// The engine's marking pen: mode word (1 dashed), pen colour and fill colour.
void ViewerGetMarkingStyle(int32_t* mode, uint32_t* penColor, uint32_t* fillColor);
// The sheet cell under a pixel point of a sheet page: starting from the
// start anchor, the cell's column and row, its origin and the point's offset
// inside it (logical units). False when there is no sheet.
bool ViewerTilePixelToCell(KrDocView* view, const void* sheetRecord, int32_t zoom,
                           const KrPoint& startIndex, const KrPoint& startOrigin,
                           const KrPoint& pixel, KrPoint* index, KrPoint* origin, KrPoint* offset);
// Draws one text object of a record document; nothing by default.
void ViewerDrawTextObject(KrDocView* view, const KrDrawRecord* object, const KrPoint& origin,
                          int32_t flags);
// Width (document units) of a text object's runs and its tallest line
// height; 0 by default.
int32_t ViewerMeasureTextObject(KrDocView* view, const KrDrawRecord* object, int32_t* lineHeight);
// The find hit rectangle of the document model (document units); false
// when there is none.
bool ViewerGetFindHitRect(KrDocView* view, KrRect* rect);
// Fills a find-hit mark (screen pixels, inclusive) on the painter's target;
// nothing by default.
void ViewerFillMarkRect(KrPainter* painter, const KrRect& rect);
// Whether the view shows the continuous layout; false by default.
bool ViewerIsContinuous(KrDocView* view);
// The screen rectangle (inclusive pixels) and page record of a page of the
// continuous layout; false when the page has no entry or no record.
bool ViewerContinuousPage(KrDocView* view, int32_t page, KrRect* pageRect, void** record);
// The current page's top-left on the screen as the close-time save places
// it; by default minus the scroll origin.
KrPoint ViewerPlaceCurrentPage(KrDocView* view);
// Marks of the view's mark list for a page: count, and the i-th mark's
// rectangle (document units).
int32_t ViewerMarkCount(KrDocView* view, int32_t page);
bool ViewerMarkAt(KrDocView* view, int32_t page, int32_t i, KrRect* rect);
