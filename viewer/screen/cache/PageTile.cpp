/*
 * Points a view at one page tile so that rendering starts at the tile's corner, and makes
 * unrendered twins of a tile.
 */
#include "viewer/screen/cache/PageTile.h"

#include "image/KrDib.h"
#include "viewer/state/KrDocView.h"

void PageTile::applyTarget(KrDocView* view) {
  if (view == nullptr) return;
  view->m_rcMark = KrRect(0, 0, tileWidth(), tileHeight());
  view->m_nScrollX = rect.left;
  view->m_nScrollY = rect.top;
}

PageTile* PageTile::clone() const {
  if (bitmap == nullptr) return nullptr;
  // Sized from the image, not from rect: a quarter-turned tile's image has its sides swapped.
  int32_t w = 0, h = 0;
  bitmap->size(&w, &h);
  PageTile* copy = new PageTile(rect);
  if (copy == nullptr) return nullptr;
  copy->ownsContent = true;
  copy->angle = angle;
  if (copy->createBitmap(KrRect(0, 0, w, h)) == nullptr) {
    delete copy;
    return nullptr;
  }
  return copy;
}
