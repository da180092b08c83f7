// The host's switch to the reflow view and back (the view-mode requests'
// two fit operations). Alone in its file so that a program can give the
// operations bodies of its own.
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/paint/V6Needs.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/services/ViewerScreen.h"

void ViewerFitViewModeAlt(KrDocView* view, int32_t) {
  if (view != nullptr) ViewerToggleAltMode(view);
}

void ViewerFitViewMode(KrDocView* view) {
  if (view == nullptr) return;
  ViewerToggleDisplayMode(view);
  ViewerRefreshForMode(view);
}
