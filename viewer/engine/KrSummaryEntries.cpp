/*
 * Answers the host's summary request by document class: a workbook's frame fills the three text
 * buffers, while classes 1 and 3 ask the current KwpDoc once pending pages are laid out.
 */
#include "viewer/engine/KrSummaryEntries.h"

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "sheet/frame/xlsFrame.h"
#include "platform/KrExport.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

KR_EXPORT int32_t KrGetSummaryData(char* title, char* author, char* modifier, int32_t* pages,
                                   int32_t* words) {
  if (title == nullptr || author == nullptr || modifier == nullptr || !KrIsDocumentOpen()) {
    return 0;
  }
  const int32_t cls = KrGetDocumentClass(KrGetDocument());
  if (cls == 2) {
    // A workbook: its title and authors; it counts no pages or words.
    xlsFrame* frame = KrGetEditDocument();
    if (frame == nullptr) return 0;
    // Only the texts are emptied here; pages and words are not written on this path.
    title[0] = author[0] = modifier[0] = '\0';
    return frame->getSummaryData(title, author, modifier);
  }
  KwpDoc* doc = KwpDoc::current();
  if ((cls != 1 && cls != 3) || doc == nullptr) return 0;
  // The page count is the whole layout's.
  LayPendingPagesRead_KWP(0);
  int32_t answer = 0;
  KIB_TRY(KrGetContext()) { answer = doc->getSummary(title, author, modifier, pages, words); }
  KIB_CATCH(failure) {
    (void)failure;
    // A failure part way can leave some outputs already filled, so callers must go by the 0.
    answer = 0;
  }
  return answer;
}
