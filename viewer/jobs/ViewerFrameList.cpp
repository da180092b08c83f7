// The document's frame list as the event core sees it: the tiles of the
// view's page grid. A tile's `valid` is its drawn byte; clearing it keeps
// the pixels on screen until the next render pass paints the tile again,
// while a reset empties the grid (a page move: the old page's tiles show
// nothing of the new page).
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/ViewTile.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"

void ViewerClearFrames(KrDocView* document) {
  TileGrid* grid = document != nullptr ? document->m_pPageGrid : nullptr;
  if (grid == nullptr) return;
  for (int32_t i = 0; i < grid->tileCount(); ++i) {
    if (ViewTile* tile = grid->tileAt(i)) tile->valid = false;
  }
}

void ViewerResetFrameList(KrDocView* document) {
  if (document != nullptr && document->m_pPageGrid != nullptr) document->m_pPageGrid->reset();
}
