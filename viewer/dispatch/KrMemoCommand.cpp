/*
 * Runs memo operations on the open document and writes their answers back into the caller's
 * record. Each call first finds a usable document and then does the model work inside a recovery
 * point, so a failure there comes back as 0. Operations that call Changed refresh the view before
 * the host is told. A global object also connects the model's notices to the host's notifications.
 */
#include "viewer/dispatch/KrMemoCommand.h"

#include "common/context/KibTry.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpEngineLinks.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/kwp/PaintKwpMemo.h"

namespace {

// Gives the open document only for class 1 or 3 and only while a KwpDoc exists, so the callers
// need no further check before they use the model.
KrDocView* Word() {
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  return (cls == 1 || cls == 3) && KwpDoc::current() != nullptr ? doc : nullptr;
}

// The editor's own memo entries serve word-processor documents only; a
// slide's memos go through the memo command.
KrDocView* WordOnly() {
  KrDocView* doc = Word();
  return doc != nullptr && KrGetDocumentClass(doc) == 1 ? doc : nullptr;
}

// Runs the work under a recovery point. Its result counts only when KrWithRecoveryPoint answers 0;
// after an aborted run the caller gets the failure value and no half-made result.
template <class Work>
int32_t Armed(int32_t failure, Work work) {
  int32_t result = failure;
  return KrWithRecoveryPoint([&] { result = work(); }) == 0 ? result : failure;
}

// The document model's notices to the host reach the host's core
// notifications on the host side: the memos that come back (1, id) or go
// (2, id) with a value, the view's and the environment's with a code.
struct HostNotifyHook {
  HostNotifyHook() {
    KwpSetHostNotify([](int32_t code, int32_t value) { PostCoreNotify2(code, value); });
    KwpSetCoreNotify([](int32_t code) { PostCoreNotify(code); });
  }
} g_hostNotifyHook;

// The view is updated first, so a host that reacts to the message finds the new state.
void Changed(KrDocView* doc, int32_t command, KrEventProcessFn callback) {
  ViewerUpdateAfterEdit(doc, 1, 0);
  PostEngineCall(0, 560, command, callback, nullptr);
}

}  // namespace

// The return value alone does not tell success: operations 0, 10 and 11 return 0 even when they
// worked, and their answer is in the record. A null record is refused before its command is read.
KR_EXPORT int32_t KrMemoCmd(KrMemoRecord* r, KrEventProcessFn callback) {
  KrDocView* doc = Word();
  if (r == nullptr || doc == nullptr) return 0;
  return Armed(0, [&]() -> int32_t {
    switch (r->nCommand) {
      case 0:
        r->nFlag = IsShowMemo_KWP() != 0 ? 1 : 0;
        return 0;
      case 1:
        SetShowMemo_KWP(doc, r->nFlag != 0 ? 1 : 0);
        Changed(doc, 1, callback);
        return 1;
      case 2:
        // A missing text counts as an empty one, so a memo can be added without text. An id of -1
        // means none was added, and neither the view nor the host is then touched.
        r->nMemoId = InsertMemo_KWP(doc, r->pText != nullptr ? r->pText : "");
        if (r->nMemoId == -1) return 0;
        Changed(doc, 2, callback);
        return 1;
      case 3:
        r->nMemoId = SetMemoString_KWP(r->nMemoId, r->pText != nullptr ? r->pText : "");
        return r->nMemoId != -1 ? 1 : 0;
      case 4:
        if (DeleteMemo_KWP(doc, r->nMemoId) == 0) return 0;
        Changed(doc, 4, callback);
        return 1;
      case 5:
        r->nLength = GetMemoBufferLength_KWP(r->nMemoId);
        return r->nLength != -1 ? 1 : 0;
      case 6: {
        // The text buffer holds what operation 5 answered for the memo.
        const int32_t size = GetMemoBufferLength_KWP(r->nMemoId);
        // The size is asked for again here and not taken from the record, because for this
        // operation nLength holds a pointer.
        if (size < 1 || r->pText == nullptr) return 0;
        // nLength carries the address of the author buffer, which is why the field is an intptr_t.
        return GetMemoString_KWP(r->nMemoId, r->pText, size, reinterpret_cast<char*>(r->nLength)) != 0 ? 1 : 0;
      }
      case 7:
        r->nMemoId = GetMemoIdAtPoint_KWP(doc, r->nX, r->nY);
        return r->nMemoId != -1 ? 1 : 0;
      case 8:
        // Returns 1 whatever id came back, so the caller has to look at nMemoId itself.
        r->nMemoId = GetActiveMemoId_KWP();
        return 1;
      case 9:
        if (SetActiveMemo_KWP(doc, r->nMemoId) == 0) return 0;
        Changed(doc, 9, callback);
        return 1;
      case 10:
        // The record's id is both the starting point and the result, so repeated calls with the
        // same record walk through the memos.
        r->nMemoId = GetPrevMemoId_KWP(r->nMemoId);
        return 0;
      case 11:
        r->nMemoId = GetNextMemoId_KWP(r->nMemoId);
        return 0;
      case 12:
        if (GotoMemo_KWP(doc, r->nMemoId) == 0) return 0;
        Changed(doc, 12, callback);
        return 1;
      case 13:
        r->nMemoId = GetFirstMemoId_KWP(doc);
        return r->nMemoId != -1 ? 1 : 0;
      case 14:
        r->nMemoId = GetLastMemoId_KWP(doc);
        return r->nMemoId != -1 ? 1 : 0;
      default:
        return 0;
    }
  });
}

KR_EXPORT int32_t KrGetMemoBufferLength_Editor(int32_t id) {
  return WordOnly() == nullptr ? 0 : Armed(0, [&] { return GetMemoBufferLength_KWP(id); });
}

KR_EXPORT int32_t KrSetMemoString_Editor(int32_t id, const char* utf8) {
  // The model's own answer is returned as it is, not reduced to 0 or 1 as in operation 3.
  return WordOnly() == nullptr ? 0 : Armed(0, [&] { return SetMemoString_KWP(id, utf8 != nullptr ? utf8 : ""); });
}

KR_EXPORT int32_t KrDeleteMemo_Editor(int32_t id) {
  KrDocView* doc = WordOnly();
  if (doc == nullptr) return 0;
  const int32_t r = Armed(0, [&] { return DeleteMemo_KWP(doc, id); });
  // This entry has no callback, so only the view is updated and no message 560 is posted.
  if (r != 0) ViewerUpdateAfterEdit(doc, 1, 0);
  return r;
}
