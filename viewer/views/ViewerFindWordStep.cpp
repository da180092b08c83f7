// The find-word step of record pages (command 18 and the touch-string
// query): with a point (screen pixels) the word under it, without one the
// word after the selection, selected and kept as the document's found word;
// a value of 0 (the stop) clears the marks. Alone in its file so that a
// program can give the step a body of its own.
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrPageText.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/KrReflow.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/records/RecordDocument.h"
#include "viewer/screen/records/RecordText.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"

int32_t ViewerFindWordStep(KrDocView* view, uint8_t type, uint8_t value, int32_t a, int32_t b) {
  if (view == nullptr || view->m_pPageRecord == nullptr || ViewerIsKwpView(view)) return 0;
  auto* list = static_cast<KrObjectList*>(view->m_pPageRecord);
  KrRecordView* doc = ViewerRecordTextDocument(view);
  if (doc == nullptr) return 0;
  (void)type;  // every request of the family comes with the same type
  int32_t found = 0;
  if (value == 0) {
    // The stop: the marks go, so does the found word.
    KrPageTextClearMarks(doc, list);
    doc->resetState();
    doc->search.foundWord = 0;
    ViewerInvalidateTiles(view);
    return 1;
  }
  if (a != 0 || b != 0) {
    int32_t page = 0, x = a, y = b;
    void* record = ViewerScreenToPage(view, &page, &x, &y, 0);
    if (record != list) return 0;
    found = ViewerRecordSelectAt(view, list, x, y);
  } else {
    // The next word from the selection.
    found = KrPageTextSelect(doc, list, 3, 0, 0, false);
    if (found) ++doc->search.foundWord;
  }
  if (found && KrIsReflowView(view)) KrReflowPage(view, 0, 0);
  // The page shows the new marks when it is drawn next.
  if (found) ViewerInvalidateTiles(view);
  return found;
}
