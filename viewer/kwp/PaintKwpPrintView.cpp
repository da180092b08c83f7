// The word-processor view's way back from the continuous layout to the print
// layout before the engine info file records where the reader was.
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"

int32_t GoToTopAndPrintView_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  // The page at the screen's top left is the first one shown.
  KwpView* kv = &doc->m_view;
  KwpPage* page = doc->getPageAt(kv->firstVisiblePage > 0 ? kv->firstVisiblePage : 1);
  if (page != nullptr) {
    if (KwpLine* line = page->getFirstTextLine()) doc->m_caret.setLine(line, 0, 1, true, false);
  }
  return HandsPointer_ViewMode_KWP(view, 259, 0);
}
