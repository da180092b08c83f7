// Screen composition: the screen image handed to the host for the current
// view (page views from the tile grid, word-processor and presentation views
// from their first screen image, sheets from the sheet painter), the quick
// previews of a pinch zoom or a sheet scroll, the sheet frame overlay, and
// the two images of the thumbnail loop.
//
// Pixel contract of every image answered here: RGB565 little-endian (red in
// bits 11-15, green 5-10, blue 0-4), rows top-down, a stride of 2 x width
// bytes, of the rotated screen size (width and height exchanged at 90 and
// 270 degrees). The composition writes only inside the image; host message 8
// carries the address of its pixels (KrScreenNotice.pPixels).
//
// Images: the output image is the view's screen image (m_dibScreen, the
// rotated screen size); page views compose it from the page image
// (m_dibScreen2) or the tile grid; word-processor and slide views (kinds 1,
// 3, 4) are painted straight into it by the editing view refresh, so their
// composition answers it as it stands.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

struct KrDocView;
class KrDib;
class KrPainter;
class TileGrid;

// Draws the page as the page grid holds it (rendered at the grid's zoom)
// into the screen image, scaled to `zoom`, with its top-left at (dx, dy) of
// the turned screen; around it the colour around pages and the page edge.
// For a pinch or a drag in progress: nothing is rendered.
void ViewerDrawPageImageAt(KrDocView* document, int32_t zoom, int32_t dx, int32_t dy);
// The screen-image request: the composed output image (null when none).
KrDib* ViewerGetScreenBitmap(KrDocView* view, int32_t* width, int32_t* height, int32_t* changed);
// The output image, or the first image in no-rotation mode.
KrDib* ViewerComposeScreen(KrDocView* view, int32_t* width, int32_t* height);
KrDib* ViewerComposeScreenAt(KrDocView* view, TileGrid* grid, KrRect* page, const KrRect* screen);
// The image the host's raw screen-buffer request reads.
KrDib* ViewerComposeForHost(KrDocView* view, int32_t* width, int32_t* height);
KrDib* ViewerComposeZoomPreview(KrDocView* view, int32_t zoom, int32_t* width, int32_t* height);
KrDib* ViewerComposeScrollPreview(KrDocView* view, int32_t zoom, int32_t rotationOffset,
                                  int32_t* width, int32_t* height);
// Previous and current page stacked: the target's pixels (null when none).
uint8_t* ViewerTwoPagePreview(KrDocView* view, int32_t* width, int32_t* height);
// A new image owned by the caller, or the cached page image (ownership
// passes too), or null.
KrDib* ViewerPageThumbnail(KrDocView* view, int32_t page, int32_t* width, int32_t* height);

// The page size of the two-page preview on an sw x sh screen for a page of
// pw x ph (aspect kept, two pages stacked with gaps).
void ViewerTwoPageSize(int32_t sw, int32_t sh, int32_t pw, int32_t ph, int32_t* w, int32_t* h);
