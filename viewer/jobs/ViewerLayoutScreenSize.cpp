// The screen size of the view's last layout (the record's old screen
// size): what an open compares with the screen to tell the host that the
// document was laid out for another screen.
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"

bool ViewerGetLayoutScreenSize(KrDocView* document, int32_t out[2]) {
  if (document == nullptr || out == nullptr) return false;
  if (document->m_nOldScreenW <= 0 || document->m_nOldScreenH <= 0) return false;
  out[0] = document->m_nOldScreenW;
  out[1] = document->m_nOldScreenH;
  return true;
}
