#include "viewer/dispatch/KrSearchControl.h"

#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/PdfViewer.h"
#include "thread/KrThreadManager.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/kwp/PaintKwpFind.h"
#include "viewer/screen/records/RecordText.h"
#include "viewer/sheet/SheetFindReplaceStep.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/services/ViewerServices.h"

namespace {

using kr_commands::Fits;
using kr_commands::Half;
using kr_commands::IsPdf;

// The find record of command 13 outside workbooks: the text (256 bytes,
// zero terminated), then the match-case, whole-word and backward flags
// (16 bits each).
constexpr size_t kFindTextBytes = 256;
constexpr size_t kFindMatchCase = 256, kFindWholeWord = 258, kFindBackward = 260;
constexpr size_t kFindReplaceMode = 268, kFindReplaceText = 272;

// The search answer the job's completion message carries.
void SetSearchAnswer(int32_t value) {
  if (KrCommandState* state = KrCurrentCommandState()) state->nActiveValue = value;
}

// The word-processor and presentation search: find (mode 0), replace (1)
// or replace all (2 and 3) through the painter's find driver.
int32_t FindInKwp(KrEngineContext* ctx, KrDocView* doc, const KrEngineCommand* command) {
  const auto* text = reinterpret_cast<const char*>(KrPayload(command));
  if (strnlen(text, kFindTextBytes) == 0 || ctx->m_bSuspended || !doc->m_bLoaded ||
      ViewerDocIsRestricted(doc)) {
    return 0;
  }
  const int32_t replaceMode = Fits(command, kFindReplaceMode, 4)
                                  ? KrGetI32(KrPayload(command), kFindReplaceMode)
                                  : 0;
  const int32_t mode = replaceMode == 1 ? 1 : replaceMode == 2 || replaceMode == 3 ? 2 : 0;
  char replace[kFindTextBytes + 1] = {};
  if (mode != 0 && Fits(command, kFindReplaceText, kFindTextBytes)) {
    std::memcpy(replace, KrPayload(command) + kFindReplaceText, kFindTextBytes);
  }
  char find[kFindTextBytes + 1] = {};
  std::memcpy(find, text, strnlen(text, kFindTextBytes));
  ctx->m_status.nSearchState = 8194;
  uint8_t code = 0;
  FindReplace_KWP(doc, find, Half(command, kFindMatchCase), Half(command, kFindWholeWord),
                  Half(command, kFindBackward) != 0 ? 2 : 1, replace, mode, &code);
  return code;
}

// The PDF viewer's search request from the find record: false when the
// record is too short to hold the flags.
bool PdfSearchRequest(const KrEngineCommand* command, KrPdfSearchRecord* request) {
  std::memset(request, 0, sizeof *request);
  if (!Fits(command, 0, kFindBackward + 2)) return false;
  const auto* text = reinterpret_cast<const char*>(KrPayload(command));
  const size_t n = strnlen(text, kFindTextBytes);
  // The viewer keeps 127 bytes; a cut never splits a UTF-8 sequence.
  size_t keep = n < sizeof request->text - 1 ? n : sizeof request->text - 1;
  if (keep < n) {
    while (keep > 0 && (static_cast<uint8_t>(text[keep]) & 0xC0) == 0x80) --keep;
  }
  std::memcpy(request->text, text, keep);
  request->matchCase = Half(command, kFindMatchCase) != 0 ? 1 : 0;
  request->wholeWord = Half(command, kFindWholeWord) != 0 ? 1 : 0;
  request->direction = Half(command, kFindBackward) != 0 ? 1 : 0;
  return true;
}

}  // namespace

// One search step. PDF documents search in their viewer, workbooks their
// sheets, word-processor documents and slides through the painter's find
// driver. Every path leaves the search state finished (8196), a raise too,
// and answers 1 (0 only without an engine).
int32_t KrFindText(KrEngineCommand* command) {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  int32_t result = 0;
  KrDocView* sheetSearch = nullptr;
  const int32_t failed = KrWithRecoveryPoint([&] {
    if (command == nullptr) return;
    KrDocView* doc = kr_handlers::Document();
    // A search starts on the page on view; the page walks move it on.
    KrSetSearchPage(doc != nullptr ? doc->m_nCurPage : 0);
    // A workbook searches its sheets page by page; a search begins anew
    // when none ran since the document opened.
    if (!IsPdf() && doc != nullptr && ViewerHasSheetDocument(doc)) {
      sheetSearch = doc;
      const bool restart = ctx->m_status.nSearchState == 8192 || ctx->m_status.nSearchState == 8193;
      result = SheetFindReplaceStep(doc, command, restart);
      SetSearchAnswer(result);
      return;
    }
    const int32_t cls = KrGetDocumentClass(doc);
    if (!IsPdf() && doc != nullptr && (cls == 1 || cls == 3) && Fits(command, 0, kFindBackward + 2)) {
      result = FindInKwp(ctx, doc, command);
      SetSearchAnswer(result);
      return;
    }
    // Record documents search their page lists; other match rules are
    // another search, whose marks start afresh.
    if (!IsPdf() && doc != nullptr && doc->m_pDocModel != nullptr && KrGetDocumentClass(doc) == 0 &&
        Fits(command, 0, kFindBackward + 2)) {
      const int32_t rules = (Half(command, kFindMatchCase) != 0 ? 1 : 0) | (Half(command, kFindWholeWord) != 0 ? 2 : 0);
      int32_t& lastRules = ViewerGetProperties()->nLastFindRules;
      if (lastRules != -1 && lastRules != rules) {
        ViewerResetPageState(doc, 1);
        KrForEachPageObject(doc, static_cast<KrObjectList*>(doc->m_pPageRecord));
      }
      lastRules = rules;
      ctx->m_status.nSearchState = 8194;
      result = ViewerFindText(doc, reinterpret_cast<const char*>(KrPayload(command)),
                                 Half(command, kFindMatchCase) != 0, Half(command, kFindWholeWord) != 0,
                                 Half(command, kFindBackward) != 0, command);
      SetSearchAnswer(result);
      return;
    }
    if (!IsPdf()) return;
    KrPdfSearchRecord request;
    if (!PdfSearchRequest(command, &request)) return;
    ctx->m_status.nSearchState = 8194;
    PdfViewerQuery(25, 0, 0, -1, &request);
    result = 1;
  });
  if (failed != 0 && sheetSearch != nullptr) SheetFindReplaceAbort(sheetSearch, command);
  ctx->m_status.nSearchState = 8196;
  // The step is done whatever it found (its answer is the search answer),
  // so that the job's completion tells the host; a refused record too.
  (void)result;
  return 1;
}

int32_t KrStopSearch() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  int32_t& state = ctx->m_status.nSearchState;
  if (state != 8192 && state != 8196) {
    state = 8195;
    KrStopWorkerThread(2, 2);
    state = 8196;
  }
  KrDocView* doc = kr_handlers::Document();
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls == 1 || cls == 3) ViewerClearSearchMarks(doc);
  // A workbook's search ends with its sheet search.
  if (!IsPdf() && doc != nullptr && ViewerHasSheetDocument(doc)) SheetFindReplaceStop(doc);
  return 0;
}

bool KrHasSearchResult() {
  if (!kr_handlers::IsReady()) return false;
  bool found = false;
  const int32_t failed = KrWithRecoveryPoint([&] {
    if (IsPdf()) {
      // The viewer's answer is the search's result from now on.
      SetSearchAnswer(PdfViewerQuery(26, 0, 0, -1, nullptr));
      found = true;
    } else {
      found = ViewerHasSearchSelection(kr_handlers::Document());
    }
  });
  return failed == 0 && found;
}

void KrCancelWork() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return;
  if (ctx->m_ThumbRequest.nState == 5) KrStopWorkerThread(1, 2);
  if (KrIsOnHostSide()) {
    if (IsPdf()) KrStopWorkerThread(1, 2);
    KrStopWorkerThread(2, 2);
  }
  ctx->m_status.nActivity = 16388;
}
