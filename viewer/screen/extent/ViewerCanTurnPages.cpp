// Whether a flick can turn the page instead of scrolling it.
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/state/KrDocView.h"

// A page can be turned when the view's scroll state has a previous or a
// next page past the edge it has reached.
bool ViewerCanTurnPages(KrDocView* document) {
  if (document == nullptr) return false;
  return (ViewerGetScrollState(document) & (kScrollHasPrevPage | kScrollHasNextPage)) != 0;
}
