// Whether the document's layout for a new screen is still to come.
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"

// A screen change sets the relayout-pending byte of a document with a class
// until its new layout is taken; meanwhile a flick turns no page back.
bool ViewerHasPendingLayout(KrDocView* document) {
  return document != nullptr && document->m_bRelayoutPending != 0;
}
