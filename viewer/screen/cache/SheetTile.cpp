/*
 * Points a view at one spreadsheet tile: the scroll position comes from the tile's rect, the
 * starting cell and the offset inside it from the anchors that TileGrid::setSheetAnchors fills in.
 */
#include "viewer/screen/cache/SheetTile.h"

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "viewer/state/KrDocView.h"

void SheetTile::applyTarget(KrDocView* view) {
  if (view == nullptr) return;
  view->m_rcMark = KrRect(0, 0, tileWidth(), tileHeight());
  view->m_nScrollX = rect.left;
  view->m_nScrollY = rect.top;
  view->nSheetOriginX = anchorIndex.x;
  view->nSheetOriginY = anchorIndex.y;
  int32_t x = anchorOffset.x;
  int32_t y = anchorOffset.y;
  // The sheet painter of XLS and XLSX works in pixels; laid-out pages keep
  // logical units.
  const int32_t format = KrGetFileFormat();
  // With bit 0x0002 of m_wFlags set, even these two formats keep logical units.
  if ((format == 10 || format == 19) && (view->m_wFlags & 0x0002) == 0) {
    x = KrLogToPixel(x, view->m_nResX, view->m_nZoom);
    y = KrLogToPixelEx(y, view->m_nResY, false, view->m_nZoom);
  }
  view->m_nSheetOriginPxX = x;
  view->m_nSheetOriginPxY = y;
}
