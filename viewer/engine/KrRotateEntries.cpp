// Rotation of the view: by 90 or 270 degrees, or to an absolute angle,
// through the view's rotate. Each answers the document's new rotation, or
// -1 when the engine is not ready, the document is restricted, the view
// refuses or a raise ends the work.
#include "common/context/KibTry.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/services/ViewerScreen.h"

namespace {

int32_t Rotate(int32_t angle, bool relative) {
  if (!KrIsDocumentOpen()) return -1;
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr || ViewerDocIsRestricted(doc)) return -1;
  int32_t ok = 0;
  if (KrWithRecoveryPoint([&] { ok = ViewerRotate(doc, angle, relative ? 1 : 0); }) != 0) return -1;
  return ok != 0 ? doc->m_nRotation : -1;
}

}  // namespace

int32_t KrRotateBy90() { return Rotate(90, true); }
int32_t KrRotateBy270() { return Rotate(270, true); }

int32_t KrRotateTo(int32_t angle) {
  if (angle == 360) angle = 0;
  if (angle < 0 || angle > 360) return -1;
  KrDocView* doc = KrIsDocumentOpen() ? KrGetDocument() : nullptr;
  if (doc == nullptr || angle == doc->m_nRotation) return -1;
  return Rotate(angle & 0xFFFF, false);
}

