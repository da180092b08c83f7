// The engine API's editing entries for word-processor and slide documents:
// the key and caret actions, the caret mark, the page redraw, the edit
// actions and select all, the text colours, rotation, the engine state
// operations the dispatcher and the job processor use, and the modified
// flag the host reads. Entries that touch the document arm the calling
// thread's recovery point; a raise gives the entry's failure answer.
#include "viewer/engine/KrEditEntries.h"

#include "viewer/screen/services/KrSheetQueries.h"

#include <cstdio>

#include "common/context/KibTry.h"
#include "common/context/KrHeap.h"
#include "common/context/KrEngineContext.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/kwp/PaintKwpFind.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/screen/services/ViewerServices.h"
#include "pdf/PdfViewer.h"
#include "sheet/frame/xlsFrame.h"

using namespace kr_commands;

namespace {

bool IsWordClass(int32_t cls) { return cls == 1 || cls == 3; }

KrDocView* WordDocument() {
  KrDocView* doc = KrGetDocument();
  return IsWordClass(KrGetDocumentClass(doc)) ? doc : nullptr;
}

// Runs `work` with the calling thread's recovery point armed; `failure`
// when a raise reaches it.
template <class Work>
int32_t Armed(int32_t failure, Work work) {
  int32_t result = failure;
  const int32_t unwound = KrWithRecoveryPoint([&] { result = work(); });
  return unwound == 0 ? result : failure;
}

void Update(KrDocView* doc) { ViewerUpdateAfterEdit(doc, 1, 0); }

}  // namespace

// ---- key actions ----

void KrStopFlaggedJob() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || (ctx->m_nModeFlags & 0x80) == 0) return;
  KrStopWorkerThread(2, 2);
  KrSetModeBits7_12_14(0);
}

int32_t KrRunKeyCommand(int32_t code, int32_t value, int32_t a, int32_t b, int32_t c) {
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls == 1 || cls == 3 || cls == 5) {
    KrStopFlaggedJob();
    const int32_t changed = Armed(0, [&] { return ViewerKeyCommand(doc, code, value, a, b, c); });
    if (changed != 0) ViewerUpdateAfterEdit(doc, 1, 1);
    return 1;
  }
  // Other documents: the arrows scroll, move by columns and lines, and
  // turn pages, as the navigation options and the view's scroll
  // capabilities allow.
  if (code < 276 || code > 279) return 0;
  KrEngineContext* ctx = KrGetContext();
  const int32_t caps = KrGetScrollCaps();
  const int32_t options =
      ViewerFilterNavOptions(doc, caps, ctx != nullptr ? ctx->m_nScrollOption : 0);
  const int32_t columns = ViewerGetColumnCount(doc, 0);
  const int32_t stepPixels = ctx != nullptr ? ctx->m_nScrollStep : 0;
  const int32_t page = doc != nullptr ? doc->m_nCurPage : 0;
  const bool turns = (options & 4) != 0;
  auto scroll = [](int32_t kind, int32_t direction, int32_t flag, int32_t x, int32_t y) {
    return KrScrollView(kind, direction, flag, x, y, nullptr);
  };
  auto step = [&](int32_t d) { return scroll(1, d, 0, 0, 0); };
  auto next = [&]() -> int32_t {
    if (!turns || (caps & 0x20) == 0) return step(12);
    return page + 1 <= KrGetPageCount() ? KrLoadTargetPage(page + 1, 8, 1, 0) : 0;
  };
  // The previous page; `thenStep` also scrolls back a step after the load,
  // whose answer is then the answer.
  auto previous = [&](bool thenStep) -> int32_t {
    if (!turns || (caps & 0x10) == 0) return step(11);
    if (page - 1 < 1) return 0;
    const int32_t loaded = KrLoadTargetPage(page - 1, 32, 1, 0);
    return thenStep ? step(11) : loaded;
  };
  // A line move along `main`: by screen columns (towards `other`) when the
  // view has several and cannot scroll that way, or a nudge to the next
  // line's end when the options allow it and the test holds.
  auto line = [&](int32_t main, int32_t other, int32_t bit, bool nudge, int32_t x, int32_t y) {
    if ((options & 1) != 0) {
      return columns > 1 && (caps & (1 << bit)) == 0 ? scroll(1, other, 2, 0, 0) : step(main);
    }
    return (options & 2) != 0 && nudge ? scroll(2, main, 0, x, y) : step(main);
  };
  const int32_t rotation = doc != nullptr ? doc->m_nRotation : 0;
  const int32_t turn = rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0;
  const bool left276 = (caps & 6) == 4, right277 = (caps & 8) == 0 && (caps & 1) != 0;
  const bool up278 = (caps & 1) == 0 && (caps & 2) != 0, down279 = (caps & 12) == 8;
  const int32_t s = stepPixels;
  switch (code * 4 + turn) {
    case 276 * 4 + 0: return previous(false);
    case 276 * 4 + 1: return line(308, 309, 1, left276, 32767, -s);
    case 276 * 4 + 2: return next();
    case 276 * 4 + 3: return line(309, 308, 1, left276, 32769, s);
    case 277 * 4 + 0: return next();
    case 277 * 4 + 1: return line(309, 308, 3, right277, 32769, s);
    case 277 * 4 + 2: return previous(true);
    case 277 * 4 + 3: return line(308, 309, 3, right277, 32767, -s);
    case 278 * 4 + 0: return line(308, 309, 0, up278, 32767, -s);
    case 278 * 4 + 1: return next();
    case 278 * 4 + 2: return line(309, 308, 0, up278, 32769, s);
    case 278 * 4 + 3: return previous(true);
    case 279 * 4 + 0: return line(309, 308, 2, down279, 32769, s);
    case 279 * 4 + 1: return previous(true);
    case 279 * 4 + 2: return line(308, 309, 2, down279, 32767, -s);
    default: return next();  // 279 at 270 degrees
  }
}

int32_t KrRunHidAction(int32_t mode, int32_t x, int32_t y, int32_t keyState, int32_t extra1,
                       int32_t extra2, KrEngineCommand* command) {
  KrDocView* doc = WordDocument();
  if (doc == nullptr) return 0;
  const int32_t answer =
      Armed(0, [&] { return HandleTouch_KWP(doc, mode, x, y, keyState, extra1, extra2, command); });
  if (answer == 0) return 0;
  doc->m_bRefreshPending = 0;
  switch (answer) {
    case 1:
      Update(doc);
      ReapplyObjectTransform_KWP(doc);
      break;
    case 3: case 7: case 9: case 11: case 12: case 14:
    // The view of this engine draws nothing into the screen itself: what
    // it noted as drawn (18) is drawn by the refresh.
    case 18:
      Update(doc);
      break;
    case 13:
      doc->m_bRefreshPending = 1;
      break;
    case 16:
      Update(doc);
      PostEngineCall(284, 318, mode, command != nullptr ? command->pfnCallback : nullptr, nullptr);
      break;
    default:
      break;
  }
  return 1;
}

int32_t KrRunCaretMark(int32_t code, int32_t value) {
  KrDocView* doc = WordDocument();
  if (doc == nullptr) return 0;
  const int32_t r = Armed(0, [&] { return CaretMark_KWP(code, value); });
  if (r == 0) return 0;
  Update(doc);
  return 1;
}

int32_t KrRedrawPageBitmap() {
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  if (cls != 1 && cls != 3 && cls != 4) return 0;
  const int32_t r = Armed(0, [&] { return RedrawPageBitmap_KWP(doc); });
  if (r == 0) return 0;
  KrStopFlaggedJob();
  Update(doc);
  return 1;
}

// ---- edit actions ----

int32_t KrRunCaretEdit(int32_t operation, int32_t direction, const uint16_t* findText,
                       const uint16_t* replaceText) {
  KrDocView* doc = WordDocument();
  if (doc == nullptr || (operation != 0 && operation != 1)) return 0;
  const int32_t r =
      Armed(0, [&] { return ReplaceStep_KWP(doc, operation, direction, findText, replaceText); });
  if (r != 0) Update(doc);
  return r;
}

int32_t KrRunBookmarkEditor(int32_t mode, const char* name) {
  KrDocView* doc = WordDocument();
  if (doc == nullptr) return 0;
  const int32_t r = Armed(0, [&] { return BookmarkEdit_KWP(doc, mode == 1 || mode == 2 ? mode : 0, name); });
  if (r != 1) return 0;
  Update(doc);
  return 1;
}

int32_t KrRunEditAction(KrEngineCommand* command) {
  KrDocView* doc = WordDocument();
  if (doc == nullptr || command == nullptr) return 0;
  const int32_t r = Armed(0, [&] { return EditCommand_KWP(doc, command); });
  if (r != 1) return 0;
  Update(doc);
  return 1;
}

int32_t KrSelectAll() {
  KrDocView* doc = WordDocument();
  if (doc == nullptr) return 0;
  const int32_t r = Armed(0, [&] { return SelectAll_KWP(doc); });
  if (r == 0) return 0;
  Update(doc);
  return 1;
}

int32_t KrTxtEnv(int32_t textColour, int32_t backColour) {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = KrGetDocument();
  if (!KrIsDocumentOpen() || KrGetDocumentClass(doc) == 0 || ctx == nullptr) return 0;
  ctx->m_nTextDocTextColour = static_cast<uint32_t>(textColour);
  ctx->m_nTextDocBgColour = static_cast<uint32_t>(backColour);
  Update(doc);
  return 1;
}

// ---- engine state operations ----

int32_t KrCanEditDocument() {
  if (!KrIsDocumentOpen()) return 0;
  const KrDocView* doc = KrGetDocument();
  if (doc == nullptr || ViewerDocIsRestricted(doc) || (doc->m_wFlags & 0x0006) != 0x0002) return 0;
  const uint16_t kind = doc->m_wDocKind;
  return kind != 16 && kind != 32 && kind != 256 ? 1 : 0;
}

int32_t KrIsSelectionActive() {
  if (!KrIsDocumentOpen()) return 0;
  const KrDocView* doc = KrGetDocument();
  return doc != nullptr && !ViewerDocIsRestricted(doc) && (doc->m_wFlags & 0x0004) != 0 ? 1 : 0;
}

void KrClearRunState() {
  if (KrCommandState* state = KrCurrentCommandState()) {
    state->nRunState = 0;
    state->nOpenRequest = 0;
  }
}

// A page load drops the touch text of the page before: the buffer goes back
// to the engine heap and the document forgets it and its length.
void KrFreePreviewText() {
  KrDocView* doc = KrGetDocument();
  if (doc == nullptr) return;
  doc->m_nTouchTextLength = 0;
  if (doc->m_pTouchText != nullptr) KrFree(doc->m_pTouchText);
  doc->m_pTouchText = nullptr;
}

void KrResetRequests() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_bSuspended != 0) return;
  KrCommandState* state = KrCurrentCommandState();
  if (state == nullptr) return;
  state->nPageRequestState = 8192;
  state->nPageRequestPage = 0;
  state->nPageRequestResult = 0;
  ctx->m_saveRequest.nState = kKrSaveRequestIdle;
  state->nLoaderState = 4097;
  state->nLoaderResult = 255;
  ctx->m_nPreviousPage = 0;
}

// The page-map setters are fixed entry points: the engine keeps no page-map
// geometry of its own (the host draws the page map), so the five geometry
// values and the last byte of ISetPageMap are taken and nothing is kept.
void KrSetPageMapGeometry(const int16_t*, uint8_t) {}

// Event 112's command 65: taken and answered 0 with nothing changed; no
// operation is defined for it.
int32_t KrRunCommand65(KrEngineCommand*) { return 0; }

void KrRequestPage() {
  if (!KrIsDocumentOpen()) return;
  KrCommandState* state = KrCurrentCommandState();
  KrDocView* doc = KrGetDocument();
  if (state == nullptr || doc == nullptr) return;
  state->nPageRequestState = 8193;
  state->nPageRequestPage = doc->m_nCurPage;
  state->nPageRequestResult = 255;
}

int32_t KrRequestSave(const char* path, int32_t format, int32_t option) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  const bool empty = path == nullptr || path[0] == '\0';
  if (empty && !KrIsDocumentOpen()) return 0;
  KrSaveRequest& r = ctx->m_saveRequest;
  r.nState = kKrSaveRequested;
  r.nResult = 255;
  r.nFormat[0] = r.nFormat[1] = format != 0 ? format : 1;
  r.nOption = option;
  r.nCleared = 0;
  // An empty path saves the open document where it came from.
  const char* target = empty ? ctx->m_docOptions.szPath : path;
  std::snprintf(r.szPath, sizeof r.szPath, "%s", target);
  const int32_t type = ViewerFileFormatOfName(r.szPath);
  r.nDocType = type > 0 ? type : 0;
  return 1;
}

void KrReportHitTest(int32_t a, int32_t b, int32_t c, KrEventProcessFn callback) {
  if (IsPdf()) {
    const int32_t values[3] = {a, b, c};
    const int32_t hit = PdfViewerQuery(44, a, b, c, const_cast<int32_t*>(values));
    PostEngineCall(358, 1288, hit, callback, nullptr);
    return;
  }
  PostEngineCall(358, 1288, 0, callback, nullptr);
}

int32_t KrSubViewOperation(int32_t type, KrEngineCommand* command) {
  (void)command;
  if (!KrIsDocumentOpen()) return 0;
  KrDocView* doc = KrGetDocument();
  // The sub-view steps belong to the restricted reading mode, which has no
  // sub-view in this build.
  if (doc == nullptr || !ViewerDocIsRestricted(doc) || !ViewerHasSubView(doc)) return 0;
  return type >= 0 ? 1 : 0;
}

// ---- the modified flag ----

int32_t KrDocumentModified_Editor(void) {
  if (!KrIsDocumentOpen()) return 0;
  switch (KrGetFileFormat()) {
    case 1: case 2: case 3: case 4: case 9: case 11: case 15: case 20:
      return Armed(0, [] { return DocumentModified_KWP(); });
    case 10: case 19: {
      // A workbook tells its own changes.
      const xlsFrame* frame = KrGetEditDocument();
      return frame != nullptr && frame->isModified() ? 1 : 0;
    }
    default:
      // A workbook tells its frame's state; other documents have none.
      return KrGetDocumentClass(KrGetDocument()) == 2 ? SheetDocumentModified() : 0;
  }
}

void KrSetModifiedFlag(int32_t flag) {
  if (KrIsDocumentOpen() && KrGetDocumentClass(KrGetDocument()) == 2) {
    if (xlsFrame* frame = KrGetEditDocument()) frame->setModified(flag != 0);
    return;
  }
  KrDocView* doc = WordDocument();
  if (doc == nullptr) return;
  Armed(0, [&] {
    if (flag != 0) SetEditMode_KWP(doc, 1);
    SetModifiedFlag_KWP(flag);
    return 1;
  });
}

int32_t KrIsPageModified(int32_t page) {
  if (!KrIsDocumentOpen() || WordDocument() == nullptr) return -1;
  return Armed(-1, [&] { return PageModified_KWP(page); });
}
