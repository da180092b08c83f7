// The event core's names for word-processor view operations, forwarded to
// the word-processor painter. Strong definitions: they replace the weak
// "nothing done" bodies of KrCommandSeams.cpp.
#include "common/context/KrEngineContext.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"

namespace {

// Word-processor and presentation documents (classes 1 and 3).
KrDocView* WordDocument() {
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  return cls == 1 || cls == 3 ? doc : nullptr;
}

}  // namespace

// Payload words 1 to 3: x, y and the width to fit (twips).
int32_t KrFitToWidth(KrEngineCommand* command) {
  KrDocView* view = WordDocument();
  if (view == nullptr || command == nullptr) return 0;
  const int32_t record[3] = {kr_commands::Word(command, 1), kr_commands::Word(command, 2),
                             kr_commands::Word(command, 3)};
  if (FitWidthAt_KWP(view, record) == 0) return 0;
  UpdateScreen_KWP(view, 1, 1, 0, 0, 0, 0);
  return 1;
}

int32_t KrFlickView(int32_t x, int32_t y, KrEngineCommand* command) {
  KrDocView* view = WordDocument();
  if (view == nullptr) return 0;
  return Flick_KWP(view, x, y, command);
}

int32_t ViewerFlickStep(KrDocView* document, KrEngineCommand*) {
  KrDocView* view = WordDocument();
  if (view == nullptr || view != document) return 0;
  return FlickStep_KWP(view);
}

// The refresh after an edit or a view change of a word-processor document:
// (document, 1, layout flag) is the editing refresh with the reset-dirty flag.
void ViewerUpdateAfterEdit(KrDocView* document, int32_t changed, int32_t layout) {
  const int32_t cls = KrGetDocumentClass(document);
  if (document == nullptr || (cls != 1 && cls != 3)) return;
  UpdateScreen_KWP(document, changed, layout, 0, 0, 0, 0);
}

void ViewerUpdateAfterQuery(KrDocView* document) {
  const int32_t cls = KrGetDocumentClass(document);
  if (document == nullptr || (cls != 1 && cls != 3)) return;
  RefreshUnchangedScreen_KWP(document);
}
