// The host's switch to the reflow view and back (the view-mode requests'
// two fit operations). Alone in its file so that a program can give the
// operations bodies of its own.
#include "viewer/KrDocView.h"
#include "viewer/KrReflow.h"
#include "viewer/KrViewEntryNeeds.h"
#include "viewer/TileGrid.h"
#include "viewer/ViewTile.h"
#include "viewer/ViewerLifecycle.h"
#include "viewer/ViewerScreen.h"

namespace {

void AfterSwitch(KrDocView* view) {
  // Tiles drawn for the other view are no use in this one.
  if (TileGrid* grid = view->m_pPageGrid) {
    for (int32_t i = 0; i < grid->tileCount(); ++i) {
      if (ViewTile* tile = grid->tileAt(i)) tile->valid = false;
    }
  }
  KrReflowIfNeeded(view);
}

}  // namespace

void ViewerFitViewModeAlt(KrDocView* view, int32_t) {
  if (view == nullptr) return;
  ViewerToggleAltMode(view);
  AfterSwitch(view);
}

void ViewerFitViewMode(KrDocView* view) {
  if (view == nullptr) return;
  ViewerToggleDisplayMode(view);
  AfterSwitch(view);
}
