// The document's frame list as the event core sees it: the tiles of the
// view's page grid. A tile's `valid` is its drawn byte; clearing it keeps
// the pixels on screen until the next render pass paints the tile again,
// while a reset empties the grid (a page move: the old page's tiles show
// nothing of the new page).
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/state/KrDocView.h"

void ViewerClearFrames(KrDocView* document) { ViewerInvalidateTiles(document); }

void ViewerResetFrameList(KrDocView* document) {
  if (document != nullptr && document->m_pPageGrid != nullptr) document->m_pPageGrid->reset();
}
