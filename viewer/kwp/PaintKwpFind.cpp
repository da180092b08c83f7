/*
 * Drives find, replace and replace-all over the current word-processor or slide document. One
 * engine, kept in the current environment and made on first use, serves both entry points,
 * FindReplace_KWP with UTF-8 texts and ReplaceStep_KWP with UTF-16 ones. Its `active` flag says a
 * run is going on: the first hit saves the start place, and later steps compare the caret with it
 * to notice that the search has come round. The page and object information are then brought up to
 * date for the view. A run ends by its result code, by changed texts or options, or by the stop,
 * which also puts back the caret saved before a replace-all.
 */
#include "viewer/kwp/PaintKwpFind.h"

#include <cstring>
#include <new>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/services/ViewerServices.h"
#include "common/context/KibTry.h"

using namespace paintkwp;

namespace {

constexpr int32_t kFindStateReset = 8196;

// The find engine with the driver's run state.
class FindEngine : public KwpFindReplace {
 public:
  uint8_t optionCase[2] = {0, 0};
  uint8_t optionWord[2] = {0, 0};
  uint8_t direction = 1;  // 1 forward, 2 backward
  uint8_t previousDirection = 1;
  uint8_t active = 0;
  uint8_t runKind = 0;  // 1 find or replace, 2 replace all
  KwpUndoItem startLocation;
  KwpUndoItem currentLocation;
  bool hasReplacement = false;
  // The caret before a replace-all, restored by the stop.
  struct {
    uint8_t flag = 0;
    KwpUndoItem caret;
    KwpUndoItem anchor;
  } restore;

  // Does not clear `active`; code that ends a run clears it separately, otherwise the next call
  // would skip setting the texts.
  void resetEngine() {
    reset();
    hasReplacement = false;
  }
};

// Returns null without an environment, when the allocation fails, or when `create` is false and no
// engine exists yet. The cast relies on the environment's pointer holding a FindEngine and no
// other kind of engine.
FindEngine* EngineOf(bool create) {
  KwpEnvState* env = KwpEnvState::current();
  if (env == nullptr) return nullptr;
  if (env->m_pFindEngine == nullptr && create) {
    try {
      env->m_pFindEngine = new FindEngine();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return static_cast<FindEngine*>(env->m_pFindEngine);
}

// The find-mode bit of the document (set while a search is shown).
void SetFindMode(KwpDoc* doc, bool on) {
  doc->m_state[2] = static_cast<uint8_t>(on ? doc->m_state[2] | 0x10 : doc->m_state[2] & ~0x10);
}

void SetFindState(int32_t value) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_status.nSearchState = value;
}

// UTF-8 into the engine's UTF-16 pattern form; false when it cannot be
// converted (a scratch buffer that cannot be made).
bool ToUtf16(const char* text, std::vector<uint16_t>* out) {
  out->clear();
  if (text == nullptr) return true;
  const size_t bytes = strnlen(text, 256);
  try {
    // One unit per input byte is enough room: UTF-8 needs at least one byte for each UTF-16 unit.
    // A two-byte character gives one unit, a four-byte one a surrogate pair of two.
    out->assign(bytes + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (bytes == 0) return true;
  int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, text, static_cast<int32_t>(bytes), out->data(),
                                    static_cast<int32_t>(bytes + 1));
  out->resize(n > 0 ? static_cast<size_t>(n) : 0);
  return true;
}

// Compares no more than the 255 bytes CopyText8 keeps. A 300-byte pattern thus still matches its
// stored cut on the next step; a full comparison would see a change and restart the run each time.
// A null text counts as empty.
bool SameText8(const uint8_t* stored, const char* text) {
  const char* t = text != nullptr ? text : "";
  return std::strncmp(reinterpret_cast<const char*>(stored), t, 255) == 0;
}

void CopyText8(uint8_t* stored, const char* text) {
  // Clearing all 256 bytes guarantees the terminator, since strncpy adds none when the text fills
  // its 255 bytes.
  std::memset(stored, 0, 256);
  if (text != nullptr) std::strncpy(reinterpret_cast<char*>(stored), text, 255);
}

void ResetRun(KrDocView* view, KwpDoc* doc, FindEngine* e) {
  SetFindMode(doc, false);
  SetFindState(kFindStateReset);
  view->m_nReplaceCount = 0;
  e->active = 0;
  e->resetEngine();
}

// Saves one end of the current match: the anchor of a text selection, or the caret when there is
// none. Start and later places are taken by the same rule, which makes their offsets comparable.
// Without a line `out` stays cleared, and SameLine then answers false.
void NoteCaretLocation(KwpDoc* doc, KwpUndoItem* out) {
  const KwpCaret& c = doc->m_caret;
  out->clear();
  KwpLine* line = c.mode == kKwpCaretText && c.anchorLine != nullptr ? c.anchorLine : c.caretLine;
  const int32_t offset = c.mode == kKwpCaretText && c.anchorLine != nullptr ? c.anchorOffset : c.caretOffset;
  if (line != nullptr) out->init(doc, line->ownerFrame(), line, offset);
}

// Whether two saved places lie on one line of text (the same paragraph of
// the same frame).
bool SameLine(const KwpUndoItem& a, const KwpUndoItem& b) {
  return a.isSet() && b.isSet() && a.frameType == b.frameType && a.pageNumber == b.pageNumber &&
         a.frameId == b.frameId && a.lineKey == b.lineKey && a.lineIndex == b.lineIndex;
}

// A run that found again on its start line has come round when it stands
// at its start or before it: what lay after the start has moved by the
// replacement's length less the match's.
bool CameRound(const FindEngine& e) {
  // Example: start offset 10, match length 3, replacement length 5. Offset 7 gives 7 + 5 - 3 = 9,
  // below 10, so the run has come round; offset 8 gives 10 and has not. The sum is done in 64 bits
  // so that it cannot overflow.
  const KwpUndoItem& start = e.startLocation;
  const KwpUndoItem& now = e.currentLocation;
  if (now.charOffset == start.charOffset) return true;
  return static_cast<int64_t>(now.charOffset) + e.replaceLength - e.findLength <
         static_cast<int64_t>(start.charOffset);
}

// 0 means the caret has no frame or no page; callers then leave the current page alone.
int32_t CaretPageNumber(KwpDoc* doc) {
  KwpFrame* f = doc->m_caret.currentFrame();
  KwpPage* p = f != nullptr ? f->getPage() : nullptr;
  return p != nullptr ? p->m_nPageNumber : 0;
}

void SetTexts(FindEngine* e, const std::vector<uint16_t>& find, const std::vector<uint16_t>* replace) {
  e->setFindText(find.data(), static_cast<int32_t>(find.size()));
  // A null `replace` leaves the engine's replacement and its flag as they were, as a plain find
  // needs.
  if (replace != nullptr) {
    e->setReplaceText(replace->data(), static_cast<int32_t>(replace->size()));
    e->hasReplacement = !replace->empty();
  }
}

// After every call: the page and the caret follow the match.
void Finish(KrDocView* view, KwpDoc* doc, int32_t mode, int32_t code) {
  doc->m_caret.blockSelection = 0;
  if (!Continuous(doc) && doc->m_caret.currentFrame() != nullptr) {
    const int32_t page = CaretPageNumber(doc);
    // A replace step redraws even on the same page, because the text itself may have changed.
    if (page != view->m_nCurPage || mode == 1) {
      SetRedrawAll(doc, false);
      RequestFullRedraw(doc);
    }
    if (code == kKwpFindDone && Presentation(doc)) {
      doc->m_caret.setMode(kKwpCaretNone);
    } else if (page > 0) {
      // The view and the document each keep a current page number, so both are set together.
      view->m_nCurPage = page;
      doc->m_view.currentPage = page;
    }
  }
  SetFindMode(doc, true);
  KwpCaret& caret = doc->m_caret;
  // There is no match to scroll to after these two codes.
  if (caret.mode != kKwpCaretNone && code != kKwpFindNothing && code != kKwpFindDone &&
      caret.caretLine != nullptr) {
    doc->m_view.scrollToCaret(caret.caretLine, caret.caretOffset, 0, true);
  }
  UpdateObjectInfo_KWP();
}

// A step of a running search that found again: back on the start line at
// or before the start it has come round; forwards it says so (50),
// backwards the run ends (16). Elsewhere the engine's answer stands.
int32_t WrapStep(KwpDoc* doc, FindEngine* e, int32_t code) {
  // The new place must be noted before the comparison. A forward run that came round stays active
  // with its start kept, so the host can go on; only the backward case resets the engine.
  NoteCaretLocation(doc, &e->currentLocation);
  if (!SameLine(e->startLocation, e->currentLocation) || !CameRound(*e)) return code;
  if (e->backward != 0) {
    e->resetEngine();
    e->active = 0;
    return kKwpFindOver;
  }
  return kKwpFindBackAtStart;
}

int32_t Stop(KrDocView* view, KwpDoc* doc) {
  SetFindMode(doc, false);
  SetFindState(kFindStateReset);
  view->m_nReplaceCount = 0;
  // Passes false so that a stop without an earlier search does not create an engine.
  FindEngine* e = EngineOf(false);
  if (e == nullptr) return 0;
  e->resetEngine();
  e->active = 0;
  KwpCaret& caret = doc->m_caret;
  // The selection must become a plain insert caret first, since the restore below acts only in
  // insert mode.
  if (caret.mode == kKwpCaretText) caret.setMode(kKwpCaretInsert);
  if (e->restore.flag != 0) {
    KwpTextPos at;
    // The place is looked up again because replacing may have moved or removed its line. If it no
    // longer resolves, the caret stays where it is, and the saved place is dropped either way.
    if (caret.mode == kKwpCaretInsert && e->restore.caret.resolve(doc, &at, 0) != 0) {
      caret.setLine(at.line, at.offset, kKwpCaretInsert, true, false);
    }
    e->restore.flag = 0;
  }
  UpdateObjectInfo_KWP();
  return 1;
}

}  // namespace

// Mode 0 finds, 1 replaces one match, 2 replaces all and 16 stops. The return value tells whether
// the command ran, not whether it found anything; the outcome goes to `result`, which is 0 after
// an early failure.
int32_t FindReplace_KWP(KrDocView* view, const char* findText, int32_t matchCase, int32_t wholeWord,
                        int32_t direction, const char* replaceText, int32_t mode, uint8_t* result) {
  KwpDoc* doc = KwpDoc::current();
  if (result != nullptr) *result = 0;
  if (doc == nullptr || view == nullptr) return 0;
  // Comes before the painter check, so a search can be stopped even when the view has no painter.
  if (mode == 16) return Stop(view, doc);
  FindEngine* e = EngineOf(true);
  if (e == nullptr || view->m_pPainter == nullptr) return 0;
  const uint8_t mc = matchCase != 0 ? 1 : 0, ww = wholeWord != 0 ? 1 : 0;
  // A running search goes on only with the same texts and options. Otherwise it is reset here and
  // the code below starts a new one from the caret. A changed direction does not count: the run
  // turns round and keeps its start.
  if (e->active != 0) {
    bool changed = false;
    if (!SameText8(e->findText8, findText)) {
      CopyText8(e->findText8, findText);
      changed = true;
    }
    if (mode == 1) {
      if (e->replaceText8[0] == 0) {
        // A run begun by a find may have stored no replacement. Clearing `active` makes this step
        // store both texts again, hand them to the engine and note a new start.
        e->active = 0;
      } else if (!SameText8(e->replaceText8, replaceText)) {
        CopyText8(e->replaceText8, replaceText);
        changed = true;
      }
    }
    if (changed || e->optionCase[0] != mc || e->optionWord[0] != ww) ResetRun(view, doc, e);
  }
  if (e->active == 0) {
    CopyText8(e->findText8, findText);
    CopyText8(e->replaceText8, replaceText);
  }
  e->optionCase[0] = e->optionCase[1] = mc;
  e->optionWord[0] = e->optionWord[1] = ww;
  e->previousDirection = e->direction;
  // Both 0 and 2 mean backward; a value other than 0, 1 or 2 keeps the direction of the last call.
  if (direction == 1) e->direction = 1;
  if (direction == 0 || direction == 2) e->direction = 2;
  e->matchCase = mc;
  e->wholeWord = ww;
  e->backward = e->direction == 2 ? 1 : 0;
  std::vector<uint16_t> find16, replace16;
  int32_t code = kKwpFindNothing;
  if (mode == 0) {
    if (e->active == 0) {
      if (!ToUtf16(reinterpret_cast<const char*>(e->findText8), &find16)) return 0;
      SetTexts(e, find16, nullptr);
    }
    code = e->findCommand(&doc->m_view, false, false);
    // Only the first hit sets the start; moving it on later hits would stop the run from ever
    // coming round.
    if (code != kKwpFindNothing && code != kKwpFindDone && code != kKwpFindOver && e->active == 0) {
      e->active = 1;
      e->runKind = 1;
      NoteCaretLocation(doc, &e->startLocation);
    }
    if (code == kKwpFindNothing || code == kKwpFindDone || code == kKwpFindOver) {
      e->resetEngine();
      e->active = 0;
    }
  } else if (mode == 1 || mode == 2) {
    if (e->active != 0) {
      // The run already has its pattern, so only the missing replacement is added; setting both
      // would begin the search anew.
      if (!e->hasReplacement && replaceText != nullptr && replaceText[0] != 0) {
        if (!ToUtf16(reinterpret_cast<const char*>(e->replaceText8), &replace16)) return 0;
        e->setReplaceText(replace16.data(), static_cast<int32_t>(replace16.size()));
        e->hasReplacement = true;
      }
    } else {
      if (!ToUtf16(reinterpret_cast<const char*>(e->findText8), &find16) ||
          !ToUtf16(reinterpret_cast<const char*>(e->replaceText8), &replace16)) {
        return 0;
      }
      SetTexts(e, find16, &replace16);
    }
    if (mode == 1) {
      code = e->replaceCommand(&doc->m_view, false);
      if (code == kKwpFindDone || code == kKwpFindOver) {
        e->resetEngine();
        e->active = 0;
      } else if (e->active == 0) {
        e->active = 1;
        e->runKind = 1;
        if (code == kKwpFindFound || code == kKwpFindReplaced) NoteCaretLocation(doc, &e->startLocation);
      } else {
        // Back on the start line at or before the start: the run is over.
        NoteCaretLocation(doc, &e->currentLocation);
        if (SameLine(e->startLocation, e->currentLocation) && CameRound(*e)) {
          // Unlike WrapStep, this ends the run in both directions.
          code = kKwpFindOver;
          e->resetEngine();
          e->active = 0;
        }
      }
    } else {
      KwpCaret& caret = doc->m_caret;
      if (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) {
        // Saved before replacing, as the caret moves with it. Stop uses the place later; this call
        // itself does not put the caret back.
        e->restore.flag = 1;
        e->restore.caret.clear();
        if (caret.caretLine != nullptr) {
          e->restore.caret.init(doc, caret.caretLine->ownerFrame(), caret.caretLine, caret.caretOffset);
        }
      }
      e->runKind = 2;
      const int32_t count = e->replaceAll(&doc->m_view);
      // Kept in the view for ReplaceCount_KWP; the engine is reset below, but the count stays
      // until ResetRun or Stop zeroes it.
      view->m_nReplaceCount = count;
      code = count > 0 ? kKwpFindReplacedAll : kKwpFindDone;
      e->resetEngine();
      e->active = 0;
    }
  } else {
    return 0;
  }
  if (result != nullptr) *result = static_cast<uint8_t>(code);
  Finish(view, doc, mode, code);
  return 1;
}

// Finds with `op` 0 and replaces with 1, returning the result code itself. Case and whole-word
// settings stay as the engine has them, and the texts are not compared with those of a running
// search: a new pattern takes effect only once the run has ended.
int32_t ReplaceStep_KWP(KrDocView* view, int32_t op, int32_t direction, const uint16_t* findText,
                        const uint16_t* replaceText) {
  KwpDoc* doc = KwpDoc::current();
  FindEngine* e = EngineOf(true);
  if (doc == nullptr || view == nullptr || e == nullptr || view->m_pPainter == nullptr) return 0;
  if (op != 0 && op != 1) return 0;
  if (direction == 1) e->direction = 1;
  if (direction == 0 || direction == 2) e->direction = 2;
  e->backward = e->direction == 2 ? 1 : 0;
  auto length = [](const uint16_t* t) {
    // Counts up to the terminator or the engine's pattern limit; a null text has length 0.
    int32_t n = 0;
    while (t != nullptr && n < KwpFindReplace::kMaxPattern && t[n] != 0) ++n;
    return n;
  };
  int32_t code = kKwpFindNothing;
  if (op == 1) {
    if (e->active == 0) {
      e->setFindText(findText, length(findText));
      e->setReplaceText(replaceText, length(replaceText));
      e->hasReplacement = length(replaceText) > 0;
    } else if (!e->hasReplacement && length(replaceText) > 0) {
      // A run that a find step started has no replacement yet: without
      // it the replace would delete the match.
      e->setReplaceText(replaceText, length(replaceText));
      e->hasReplacement = true;
    }
    code = e->replaceCommand(&doc->m_view, false);
    if (code == kKwpFindDone || code == kKwpFindOver) {
      e->resetEngine();
      e->active = 0;
    } else if (e->active == 0) {
      e->active = 1;
      e->runKind = 1;
      if (code == kKwpFindFound || code == kKwpFindReplaced) NoteCaretLocation(doc, &e->startLocation);
    } else {
      code = WrapStep(doc, e, code);
    }
  } else {
    // During a run the caller may leave the pattern empty, since the engine still holds its own.
    if (length(findText) == 0 && e->findLength == 0) return 0;
    if (e->active == 0) e->setFindText(findText, length(findText));
    code = e->findCommand(&doc->m_view, false, false);
    if (code == kKwpFindNothing || code == kKwpFindDone) {
      e->resetEngine();
      e->active = 0;
    } else if (code == kKwpFindOver) {
      // Forwards the step came back to the run's start; backwards it ends.
      if (e->backward == 0) {
        // The run stays active here, whereas FindReplace_KWP ends it on the same code.
        code = kKwpFindBackAtStart;
      } else {
        e->resetEngine();
        e->active = 0;
      }
    } else if (e->active == 0) {
      e->active = 1;
      e->runKind = 1;
      NoteCaretLocation(doc, &e->startLocation);
    } else {
      NoteCaretLocation(doc, &e->currentLocation);
      // A run of replace-all kind only comes round at its very start.
      if (e->runKind == 1 || e->currentLocation.charOffset == e->startLocation.charOffset) {
        code = WrapStep(doc, e, code);
      }
    }
  }
  // Does not go through Finish: this path redraws every time, does not set the find-mode bit and
  // does not scroll to the caret itself.
  doc->m_caret.blockSelection = 0;
  SetRedrawAll(doc, false);
  RequestFullRedraw(doc);
  const int32_t page = CaretPageNumber(doc);
  if (page > 0) {
    view->m_nCurPage = page;
    doc->m_view.currentPage = page;
  }
  UpdateObjectInfo_KWP();
  return code;
}

int32_t ReplaceCount_KWP(const KrDocView* view) { return view != nullptr ? view->m_nReplaceCount : 0; }

// The viewer's find operation of the word-processor and presentation
// views: the find driver with the text and the flags (the search stop with
// 16).
int32_t ViewerKwpFindReplace(KrDocView* view, const char* text, int32_t flags) {
  // Only the exact value 16 stops. Otherwise bit 1 is match case, 2 whole word and 4 backward:
  // flags 5 search backward with matching case. The driver turns each non-zero option into 1.
  if (flags == 16) return FindReplace_KWP(view, nullptr, 0, 0, 1, nullptr, 16, nullptr);
  uint8_t code = 0;
  FindReplace_KWP(view, text, flags & 1, flags & 2, (flags & 4) != 0 ? 2 : 1, nullptr, 0, &code);
  return code;
}

// The search's marks in a word-processor or slide document are its run and
// the match it selected: the stop ends both, leaving a plain caret.
void ViewerClearSearchMarks(KrDocView* document) {
  if (document == nullptr || KwpDoc::current() == nullptr) return;
  // The stop also puts back the caret saved before a replace-all, if that place still resolves.
  KrWithRecoveryPoint([&] { ViewerKwpFindReplace(document, nullptr, 16); });
}
