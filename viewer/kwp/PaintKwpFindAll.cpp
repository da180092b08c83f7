// The find-result list of the word processor's find-all panel: the search
// that fills the hit list (kept in the document environment, dropped by
// the next edit), the selection of one hit, the text around a hit, and the
// end of the list. The match-list entries of the engine core reach these
// bodies through the context's holder, the document environment.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/text/KrCodePage.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/caret/KwpParaRange.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpFindAll.h"

namespace {

// The cast gives null when the slot is empty or holds pending input of another kind, so callers
// need only one null test.
KwpFindAllReplace* ListOf(KwpEnvState* env) {
  return env != nullptr ? dynamic_cast<KwpFindAllReplace*>(env->pendingInput()) : nullptr;
}

KwpFindAllReplace* CurrentList() { return ListOf(KwpEnvState::current()); }

}  // namespace

// Reuses the list already in the environment, or creates one and installs it. The answer is -1
// without a document, an environment or memory, otherwise whatever findAll returns.
int32_t FindAllStart_KWP(const KwpFindRequest& request) {
  KwpDoc* doc = KwpDoc::current();
  KwpEnvState* env = KwpEnvState::current();
  if (doc == nullptr || env == nullptr) return -1;
  KwpFindAllReplace* list = ListOf(env);
  if (list == nullptr) {
    try {
      list = new KwpFindAllReplace();
    } catch (const std::bad_alloc&) {
      return -1;
    }
    // The list must be in the environment before a hit is selected, because FindAllSelect_KWP
    // looks it up there and is not handed a pointer.
    env->setPendingInput(list);
  }
  const int32_t first = list->findAll(request);
  // A negative answer leaves the caret and selection as they were; the list itself stays
  // installed.
  if (first < 0) return first;
  FindAllSelect_KWP(first);
  return first;
}

int32_t FindAllCount_KWP() {
  const KwpFindAllReplace* list = CurrentList();
  return list != nullptr ? list->resultCount() : 0;
}

int32_t FindAllSelect_KWP(int32_t index) {
  KwpDoc* doc = KwpDoc::current();
  KwpFindAllReplace* list = CurrentList();
  if (doc == nullptr || list == nullptr) return 0;
  KwpTextPos s, e;
  // The hit is resolved before anything is changed, so an index that does not resolve leaves the
  // caret, currentHit and the scroll position alone.
  if (!list->resolveHit(doc, index, &s, &e)) return 0;
  KwpCaret& caret = doc->m_caret;
  caret.setLine(e.line, e.offset, kKwpCaretText, true, false);
  caret.setSelection(s.line, s.offset, -1);
  caret.mode = kKwpCaretText;
  list->currentHit = index;
  // Only pointer mode 0 is raised to 1; another mode in progress is kept.
  if (doc->m_view.pointerMode == 0) doc->m_view.pointerMode = 1;
  doc->m_view.scrollToCaret(s.line, s.offset, 0, true);
  return 1;
}

int32_t FindAllText_KWP(int32_t index, char* text, int32_t capacity, int32_t* position) {
  KwpDoc* doc = KwpDoc::current();
  KwpFindAllReplace* list = CurrentList();
  // Both outputs are cleared ahead of the checks, so every return of 0 leaves an empty text and
  // position 0 wherever the caller gave room for them.
  if (text != nullptr && capacity > 0) text[0] = 0;
  if (position != nullptr) *position = 0;
  if (doc == nullptr || list == nullptr || text == nullptr || capacity < 1) return 0;
  KwpTextPos s, e;
  if (!list->resolveHit(doc, index, &s, &e)) return 0;
  int32_t at = -1;
  if (doc->m_view.getFindMatchContext(s.line, s.offset, e.line, e.offset, text, capacity, &at) == 0) return 0;
  text[capacity - 1] = 0;
  // Never half a character at the cut.
  size_t n = strnlen(text, static_cast<size_t>(capacity));
  // A text that reaches the last usable byte may have been cut. With capacity 8 and three-byte
  // characters, 7 bytes arrive: two whole characters and one lead byte. The loop finds no
  // continuation byte, the lead byte is dropped, and n becomes 6.
  if (n + 1 >= static_cast<size_t>(capacity)) {
    while (n > 0 && (static_cast<uint8_t>(text[n - 1]) & 0xC0) == 0x80) --n;
    // The loop stops on a lead byte or on ASCII. The lead byte has lost its tail and goes too,
    // while ASCII has its top bit clear and stays.
    if (n > 0 && (static_cast<uint8_t>(text[n - 1]) & 0x80) != 0) --n;
    text[n] = 0;
  }
  if (position != nullptr) *position = at;
  return 1;
}

void FindAllEnd_KWP() {
  if (KwpEnvState* env = KwpEnvState::current()) {
    // Pending input of another kind is not the find panel's to end, so it stays in the slot.
    if (ListOf(env) != nullptr) env->setPendingInput(nullptr);
  }
}

// ---- the match-list entries of the engine core ----

void* ViewerMatchListHolder() {
  KwpDoc* doc = KwpDoc::current();
  // Without a document the holder is null, which the entries below turn into -1, 0 or no action.
  return doc != nullptr ? KwpEnvState::current() : nullptr;
}

int32_t ViewerMatchListSearch(void* holder, KrEngineCommand* command) {
  if (holder == nullptr || command == nullptr) return -1;
  // Payload: +4 match case, +6 whole word (16 bits each), +8 the pattern.
  KwpFindRequest request;
  std::memset(&request, 0, sizeof request);
  const uint8_t* p = KrPayload(command);
  // The length is compared first because the subtraction is unsigned and would wrap for a command
  // shorter than its header.
  const size_t room = command->nLength > kKrCommandPayloadOffset ? command->nLength - kKrCommandPayloadOffset : 0;
  if (room < 8) return -1;
  request.matchCase = KrGetU16(p, 4) != 0 ? 1 : 0;
  request.wholeWord = KrGetU16(p, 6) != 0 ? 1 : 0;
  // The copy stops at the payload's end or one byte short of the pattern field, so the zeroed
  // record always keeps a terminator. A payload of exactly 8 bytes gives an empty pattern.
  const size_t textRoom = std::min(room - 8, sizeof request.pattern - 1);
  std::memcpy(request.pattern, p + 8, strnlen(reinterpret_cast<const char*>(p + 8), textRoom));
  return FindAllStart_KWP(request);
}

int32_t ViewerMatchListSelect(void* holder, KrDocView*, int32_t n) {
  return holder != nullptr ? FindAllSelect_KWP(n) : 0;
}

int32_t ViewerMatchListText(void* holder, int32_t n, char* buffer, int32_t capacity, int32_t* value) {
  if (holder == nullptr) {
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    return 0;
  }
  return FindAllText_KWP(n, buffer, capacity, value);
}

void ViewerMatchListClear(void* holder) {
  if (holder != nullptr) FindAllEnd_KWP();
}

int32_t ViewerMatchListCount(void* holder) { return holder != nullptr ? FindAllCount_KWP() : 0; }
