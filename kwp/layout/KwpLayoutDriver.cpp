#include "kwp/layout/KwpLayoutDriver.h"

#include <climits>

#include "common/context/KrEngineContext.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpTypesetter.h"

namespace {

KwpLayout::TimeCheckHook g_hook = nullptr;
void* g_hookUser = nullptr;
bool g_checksOn = true;  // the thread's "time checks on" flag (engine thread only)
int64_t g_attempts = 0;

// Attempts of one line before the per-line step gives up on it: a line that
// keeps moving on or asking to be laid out again would otherwise never end.
constexpr int32_t kMaxAttempts = 64;

// How far (in characters) a line that does not fit looks ahead for the
// first footnote it or the text after it references.
constexpr int64_t kNoteSearchCells = 65536;

// Restores the time-check flag on every exit of a pass (also when the slice
// unwinds: the flag of the pass that was cut is not left switched off).
class TimeCheckScope {
 public:
  TimeCheckScope() : m_bSaved(g_checksOn) {
    if (g_hook == nullptr && !KrHasModeFlags(0x4000)) g_checksOn = false;
  }
  ~TimeCheckScope() { g_checksOn = m_bSaved; }
  TimeCheckScope(const TimeCheckScope&) = delete;
  TimeCheckScope& operator=(const TimeCheckScope&) = delete;

 private:
  bool m_bSaved;
};

// The depth of the layoutText passes running on this thread.
thread_local int32_t g_passDepth = 0;

class PassScope {
 public:
  PassScope() { ++g_passDepth; }
  ~PassScope() { --g_passDepth; }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;
};

bool hasChars(const KwpLine* l) {
  return l != nullptr && l->cells() != nullptr && l->getCount() > 0;
}

bool isTextBearingType(uint8_t t) {
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

// Whether a note area of the page holds text: only then can moving notes
// on make room (the search for a reference is not made on other pages).
bool pageHoldsNotes(const KwpPage* page) {
  KwpFrameList* ring = page != nullptr ? page->secondRing() : nullptr;
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    if (f->m_nType == kKwpFrameNotes && KwpFrame::firstLine(f) != nullptr) return true;
  }
  return false;
}

KwpPage* pageOfFrame(KwpDoc* doc, KwpFrame* f) {
  if (f == nullptr) return nullptr;
  KwpPage* p = f->storedPage();
  return p != nullptr ? p : KwpLayout::assignFramePage(doc, f);
}

// The document position below which a reflow pass stops, leaving the rest
// pending until the view comes nearer: so many heights of the view's screen
// below its top, mapped onto the page (none while the view has no screen).
int32_t lazyLimit(KwpDoc* doc, const KwpPage* page, int32_t viewHeights) {
  const KwpView& view = doc->m_view;
  const KrRect screen = view.getClientRect();
  const int64_t h = static_cast<int64_t>(screen.bottom) - screen.top;
  if (h <= 0) return INT32_MAX;
  const int64_t y = screen.top + h * viewHeights;
  if (y >= INT32_MAX) return INT32_MAX;
  return view.screenToDocY(page, static_cast<int32_t>(y));
}

// The line's frame's top edge.
int32_t frameTop(const KwpLine* l) {
  KwpFrame* f = l->ownerFrame();
  return f != nullptr ? f->m_rect.top : 0;
}

void markPendingFrom(KwpLine* l) {
  for (; l != nullptr; l = l->nextInFlow()) KwpLineState::setPending(l, true);
}

// Documents below this many pages keep the keep rules, which look across
// page ends: their passes run to the end as before.
constexpr int32_t kKeepRulePages = 50;

// The page past which an edit's body pass stops for now (0: none).
int32_t deferLimitOf(KwpDoc* doc, bool body) {
  if (!body || KwpLayoutDocState::reflow(doc) || doc->m_pages.getCount() < kKeepRulePages) return 0;
  return KwpLayoutDocState::of(doc)->deferPageLimit;
}

// Marks the lines from the first one of `line`'s page to `line` pending.
void markPagePending(KwpLine* line) {
  KwpPage* page = line->getPage();
  KwpLine* first = page != nullptr ? page->getFirstTextLine() : nullptr;
  if (first == nullptr) first = line;
  int32_t guard = 0;
  for (KwpLine* l = first; l != nullptr && guard < (1 << 20); l = l->nextInFlow(), ++guard) {
    KwpLineState::setPending(l, true);
    if (l == line) break;
  }
}

// Ends a pass before `line`, the first line it meets on a page past the
// limit. The lines the pass moved onto that page and `line` are marked
// pending: the layout that goes on from the page's first line lays them
// out again, and the lines after them, whose layout is the old text's,
// are shifted or formatted as the pass would have done.
void leavePending(KwpDoc* doc, KwpLine* line) {
  markPagePending(line);
  KwpPage* page = line->getPage();
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  const int32_t n = page != nullptr ? page->m_nPageNumber : 1;
  if (st->pendingPage == 0 || n < st->pendingPage) st->pendingPage = n;
}

// Frames other than the body after a pass: fitting, growing and aligning.
KwpLine* frameSteps(KwpDoc* doc, KwpFrame* frame, KwpLine* end) {
  KwpPage* page = pageOfFrame(doc, frame);
  if (frame->m_nType == kKwpFrameTextBox) {
    KwpLayout::fitFrameWidthToLines(doc, frame);
    if ((frame->m_nFlags3 & 0x10) != 0 && frame->m_rect.right != frame->m_rect.left) {
      KwpLinkedText* list = frame->linkedText();
      KwpLine* unplaced = nullptr;
      for (KwpLine* l = list != nullptr ? list->first() : nullptr; l != nullptr;
           l = list->nextInList(l)) {
        if (KwpLineState::unplaced(l)) {
          unplaced = l;
          break;
        }
      }
      if (unplaced == nullptr) {
        KwpLayout::fitTextBox(page, frame);
      } else if (KwpLayout::growTextBox(page, frame) != 0) {
        end = KwpLayout::relayoutFrom(doc, unplaced);
      }
    }
  }
  // Text centred or bottom-aligned in a text box or a cell.
  KwpLinkedText* text = frame->linkedText();
  if ((frame->m_nType == kKwpFrameTextBox || frame->m_nType == kKwpFrameCell) &&
      ((frame->m_nFlags0 >> 2) & 0x03) != 0 && text != nullptr && text->first() != nullptr) {
    if (KwpLineState::unplaced(text->last())) end = KwpLayout::closeTopGap(doc, frame);
    KwpLayout::alignFrameText(doc, frame, true);
  }
  return end;
}

}  // namespace

namespace KwpLayout {

void setTimeCheckHook(TimeCheckHook hook, void* user) {
  g_hook = hook;
  g_hookUser = user;
}

bool timeChecksOn() { return g_checksOn; }

void setTimeChecksOn(bool on) { g_checksOn = on; }

void checkTimeSlice(int32_t site) {
  if (!g_checksOn) return;
  if (g_hook != nullptr) {
    g_hook(g_hookUser, site);
    return;
  }
  KwpCheckTimeSlice();
}

int64_t formatAttempts() { return g_attempts; }

int32_t linePageNumber(KwpDoc* doc, const KwpLine* line) {
  (void)doc;
  KwpPage* p = line != nullptr ? line->getPage() : nullptr;
  return p != nullptr ? p->m_nPageNumber : 0;
}

int32_t formatLine(KwpDoc* doc, KwpLine* line, bool modeA, bool modeB, bool noPageBreakStep) {
  if (doc == nullptr || line == nullptr) return kKwpStepNothing;
  KwpTypesetter ts;
  ts.reset();
  if (line->ownerFrame() == nullptr) return kKwpStepNothing;
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  if ((KwpLayoutDocState::wordLayout(doc) || KwpLayoutDocState::hwpLayout(doc)) &&
      (st->anchorProcessing & 0x02) == 0 && !KwpLayoutDocState::reflow(doc) && !noPageBreakStep) {
    applyPageBreakBefore(line);
  }
  int32_t afterRetries = 0;
  bool pageSet = false;
  int32_t savedPage = 0;
  struct PageRestore {
    bool* set;
    int32_t* saved;
    ~PageRestore() {
      if (*set) KwpLayoutEnv::current().currentPage = *saved;
    }
  } restore{&pageSet, &savedPage};

  for (int32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    ++g_attempts;
    if (!KwpLayoutDocState::htmlFamily(doc)) {
      int32_t before = st->lineStepCounter;
      st->lineStepCounter = before == INT32_MAX ? 0 : before + 1;
      if (before % 50 == 0 || st->lineStepCounter % 1000 == 0) checkTimeSlice(1);
    }
    if (!hasChars(line)) return kKwpStepLaidOut;
    KwpFrame* frame = line->ownerFrame();
    if (!ts.bind(doc, pageOfFrame(doc, frame), frame, line)) return kKwpStepStop;
    if (!pageSet) {
      savedPage = KwpLayoutEnv::current().currentPage;
      pageSet = true;
    }
    KwpLayoutEnv::current().currentPage = ts.page->m_nPageNumber;
    if (!ts.prepare()) return kKwpStepStop;
    int32_t placed = ts.placeVertically();
    if (placed == kKwpTsFailed) return kKwpStepNothing;
    if (placed == kKwpTsFrameFull) return kKwpStepStop;
    if (placed == kKwpTsRetry) {
      ts.tableRetry = 0;
      continue;
    }
    if (placed == kKwpTsMoveOn) {
      ts.tableRetry = 1;
      if (ts.isBodyFrame()) {
        // A footnote referenced from here on whose text stands on this page
        // goes on with its reference: the room it leaves may take the line.
        // The search for the reference ends some twenty pages of text on (a
        // note waiting for one further on stays), so that a long text with
        // few notes is not searched to its end page after page.
        if (pageHoldsNotes(ts.page)) {
          const int32_t note =
              KwpNotes::firstReferencedNoteWithin(doc, ts.frame, line, kNoteSearchCells);
          if (note != 0 && flowNotes(doc, ts.page, ts.frame, note) != 0) continue;
        }
        if (flowToNextPage(doc, ts.page, ts.frame, line) != 0) continue;
        return kKwpStepStop;
      }
      if (ts.isCellFrame()) {
        if (flowToNextPage(doc, ts.page, ts.frame, line) != 0) continue;
        return kKwpStepStop;
      }
      return kKwpStepStop;
    }
    if (!ts.beginFormat()) return kKwpStepNothing;
    int32_t formatted = ts.placeLine(modeA);
    if (formatted == kKwpTsFailed) return kKwpStepNothing;
    if (formatted == kKwpTsRetry) {
      ts.tableRetry = 0;
      continue;
    }
    if (formatted != kKwpTsDone) return kKwpStepStop;
    int32_t finished = ts.finishLine(modeB);
    if (finished == kKwpTsRetry) continue;
    if (finished != kKwpTsDone) return kKwpStepLaidOut;
    int32_t next = ts.afterLine();
    if (next != kKwpTsRetry) return next;
    if (++afterRetries >= 3) return kKwpStepLaidOut;
  }
  return kKwpStepLaidOut;
}

bool isLayingOut() { return g_passDepth > 0; }

KwpLine* layoutText(KwpDoc* doc, KwpLine* startLine, KwpLine* stopLine, bool resume,
                    int32_t pageLimit, bool noPageBreakStep, bool firstPageOnly) {
  if (doc == nullptr || startLine == nullptr) return nullptr;
  TimeCheckScope timeScope;
  PassScope pass;
  KwpFrame* startFrame = startLine->ownerFrame();
  KwpPage* startPage = pageOfFrame(doc, startFrame);
  if (startLine->m_pOwner == nullptr || startFrame == nullptr || startPage == nullptr) {
    return nullptr;
  }
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  int32_t bottomLimit = firstPageOnly ? startPage->getHeight() : 0;
  int32_t pageCount = doc->getPageCount();
  bool body = startFrame->m_nType == kKwpFrameBody;

  bool lazy = KwpLayoutDocState::reflow(doc) && body;
  int32_t limit = lazy ? lazyLimit(doc, startPage, 3) : INT32_MAX;
  bool followCaret = lazy && st->interactionMode != 0;
  if (lazy) startLine = startLine->firstPendingBefore();

  KwpLine* line = startLine;
  if (!hasChars(line)) {
    KwpLine* first = line;
    while (line != nullptr && !hasChars(line)) line = line->nextInFlow();
    if (line == nullptr) return nullptr;
    removeEmptyLines(first, &doc->m_caret, false);
    // The empty lines are gone: the keep rules start at the first kept one.
    startLine = line;
  }

  if (pageLimit == 0 && body && st->pageTargetRequest != 0) {
    pageLimit = st->pageTargetRequest;
    st->pageTargetRequest = 0;
    if (st->pageTarget == 0 || st->pageTarget > pageLimit) st->pageTarget = pageLimit;
  }

  // The keep rules go over the lines the pass laid out. A pass that starts
  // its frame again lays out the frame's earlier lines too, and may pull
  // the start line up into one of them (freeing it).
  KwpLineWatch keepStart(startLine);
  bool stopReached = false;
  bool pendingMarked = false;
  int32_t lazyCount = 0;
  KwpLine* endLine = nullptr;
  int32_t endOldPosition = 0;
  bool progressed = false;
  const int32_t deferLimit = deferLimitOf(doc, body);
  while (line != nullptr) {
    // No cut before the pass formatted a line: every pass makes progress,
    // also one that resumes behind many laid-out lines.
    if (progressed) checkTimeSlice(0);
    if (!hasChars(line)) return nullptr;
    if (pageLimit != 0 && linePageNumber(doc, line) > pageLimit) {
      // The lines this pass put on that page are laid out again by the
      // pass that goes on from it, whose keep rules then see them with
      // the lines they keep with (a widow left there stayed one).
      if (progressed && body) markPagePending(line);
      endLine = line;
      break;
    }
    if (deferLimit != 0 && progressed && (stopReached || stopLine == nullptr) &&
        linePageNumber(doc, line) > deferLimit) {
      leavePending(doc, line);
      endLine = line;
      break;
    }
    KwpLine* following = line->nextInFlow();
    endOldPosition = line->m_nTop;
    int32_t result;
    if (resume && !KwpLineState::pending(line) && line->m_cellX.count() > 0) {
      result = kKwpStepValid;
    } else {
      result = formatLine(doc, line, true, true, noPageBreakStep);
      resume = false;
      progressed = true;
    }
    if (KwpLineState::test(line, KwpLineState::kRestartFrame)) {
      KwpLineState::set(line, KwpLineState::kRestartFrame, false);
      KwpFrame* f = line->ownerFrame();
      if (f != nullptr && isTextBearingType(f->m_nType) && f->linkedText() != nullptr &&
          f->linkedText()->first() != nullptr) {
        line = f->linkedText()->first();
        if (keepStart.line() == nullptr || keepStart.line()->ownerFrame() == f) keepStart.reset(line);
        continue;
      }
      endLine = line;
      break;
    }
    if (line == stopLine) stopReached = true;
    if (KwpLineState::unplaced(line)) {
      endLine = line;
      break;
    }
    if (stopReached) {
      if (result == kKwpStepShift) {
        KwpLine* next = shiftFollowingLines(line);
        if (next == nullptr) {
          endLine = nullptr;
          break;
        }
        line = next;
        continue;
      }
      if (result == kKwpStepValid || result == kKwpStepStop) {
        endLine = line;
        break;
      }
    }
    if (lazy) {
      ++lazyCount;
      if (lazyCount > 100 && line->m_nTop + frameTop(line) > limit) {
        // This line and the rest wait for the next pass (which starts at
        // the first of them); a caret on this line is not above it.
        if (!pendingMarked) {
          markPendingFrom(line);
          pendingMarked = true;
        }
        bool stop = true;
        if (followCaret) {
          KwpLine* caretLine = doc->m_caret.line();
          // A caret in a box, a cell or a note is as far down as the body
          // line that anchors its frame.
          KwpFrame* caretFrame = caretLine != nullptr ? caretLine->ownerFrame() : nullptr;
          if (caretFrame != nullptr && caretFrame->m_nType != kKwpFrameBody) {
            KwpLine* anchor = nullptr;
            if (bodyAnchorOf(caretFrame, &anchor, nullptr) != nullptr && anchor != nullptr) {
              caretLine = anchor;
            }
          }
          // It stops once the caret's line is laid out and lies above this
          // one (the lines from here on were just marked to wait).
          stop = caretLine == nullptr ||
                 (KwpLineState::laidOut(caretLine) && caretLine != line &&
                  static_cast<int64_t>(caretLine->m_nTop) + frameTop(caretLine) <
                      static_cast<int64_t>(line->m_nTop) + frameTop(line));
        }
        if (stop) {
          st->viewExtentHeight = line->m_nTop + 100000;
          st->loadState &= static_cast<uint8_t>(~KwpLayoutDocState::kReflowComplete);
          return line;
        }
      }
    }
    if (firstPageOnly && line->m_nTop > bottomLimit) {
      endLine = line;
      break;
    }
    KwpLine* now = line->nextInFlow();
    if (following == stopLine && stopLine != nullptr && !stopReached &&
        (now == nullptr || now->nextInFlow() != stopLine)) {
      stopReached = true;
    }
    if (now == nullptr) {
      endLine = nullptr;
      break;
    }
    line = now;
  }

  if (body) {
    if (!KwpLayoutDocState::htmlFamily(doc) && doc->m_pages.getCount() < kKeepRulePages) {
      if (keepStart.line() != nullptr) endLine = applyKeepRules(doc, keepStart.line(), endLine, pageLimit);
    }
    if (KwpLayoutDocState::reflow(doc)) {
      if (endLine == nullptr || endLine->nextInFlow() == nullptr) {
        if (endLine == nullptr || endLine->m_nTop != endOldPosition) {
          KwpLayoutEnv::current().extentUpdate = 1;
          doc->m_view.updateDocExtent();
          KwpLayoutEnv::current().extentUpdate = 0;
        }
        st->loadState |= KwpLayoutDocState::kLaidOutToEnd | KwpLayoutDocState::kReflowComplete;
      }
    } else if (endLine == nullptr) {
      st->loadState |= KwpLayoutDocState::kLaidOutToEnd;
    }
    if (doc->getPageCount() != pageCount) doc->requestRedraw(nullptr, true);
  } else {
    endLine = frameSteps(doc, startFrame, endLine);
  }
  return endLine;
}

KwpLine* relayoutFrom(KwpDoc* doc, KwpLine* line) {
  if (doc == nullptr || line == nullptr) return nullptr;
  TimeCheckScope timeScope;
  KwpFrame* startFrame = line->ownerFrame();
  KwpPage* startPage = pageOfFrame(doc, startFrame);
  if (line->m_pOwner == nullptr || startFrame == nullptr || startPage == nullptr) {
    return nullptr;
  }
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  bool body = startFrame->m_nType == kKwpFrameBody;
  bool lazy = KwpLayoutDocState::reflow(doc) && body;
  int32_t limit = lazy ? lazyLimit(doc, startPage, 3) : INT32_MAX;
  int32_t pageCount = doc->getPageCount();
  if (lazy) line = line->firstPendingBefore();
  if (!hasChars(line)) {
    KwpLine* first = line;
    while (line != nullptr && !hasChars(line)) line = line->nextInFlow();
    if (line == nullptr) return nullptr;
    removeEmptyLines(first, &doc->m_caret, false);
  }
  KwpLine* endLine = nullptr;
  int32_t endOldPosition = 0;
  int32_t lazyCount = 0;
  const int32_t deferLimit = deferLimitOf(doc, body);
  bool progressed = false;
  while (line != nullptr) {
    if (!hasChars(line)) return nullptr;
    if (deferLimit != 0 && progressed && linePageNumber(doc, line) > deferLimit) {
      leavePending(doc, line);
      endLine = line;
      break;
    }
    progressed = true;
    endOldPosition = line->m_nTop;
    int32_t result = formatLine(doc, line, true, true, false);
    if (result == kKwpStepStop) {
      endLine = line;
      break;
    }
    if (result == kKwpStepShift) {
      KwpLine* next = shiftFollowingLines(line);
      if (next == nullptr) break;
      line = next;
      continue;
    }
    if (lazy && ++lazyCount > 100 && line->m_nTop + frameTop(line) > limit) {
      markPendingFrom(line->nextInFlow());
      st->loadState &= static_cast<uint8_t>(~KwpLayoutDocState::kReflowComplete);
      endLine = line;
      break;
    }
    if (line->m_pOwner == nullptr) break;
    KwpLine* next = line->nextInFlow();
    if (next == nullptr) break;
    line = next;
  }
  if (body) {
    if (KwpLayoutDocState::reflow(doc) &&
        (endLine == nullptr || endLine->nextInFlow() == nullptr)) {
      if (endLine == nullptr || endLine->m_nTop != endOldPosition) doc->m_view.updateDocExtent();
      st->loadState |= KwpLayoutDocState::kLaidOutToEnd | KwpLayoutDocState::kReflowComplete;
    }
    if (doc->getPageCount() != pageCount) doc->requestRedraw(nullptr, true);
  } else {
    endLine = frameSteps(doc, startFrame, endLine);
  }
  return endLine;
}

void fitHeaderFooterFrame(KwpDoc* doc, KwpFrame* frame, const KwpSection* section, bool footer) {
  if (doc == nullptr || frame == nullptr || section == nullptr || frame->linkedText() == nullptr) return;
  KwpTimeSliceSuspend keep;
  KwpPageArray* set = doc->getPageSet();
  KwpPage* own = frame->storedPage();
  KwpPage* page = set != nullptr ? set->getAt(set->getCount()) : nullptr;
  if (page == nullptr) return;
  KwpLinkedText* text = frame->linkedText();
  auto format = [&]() {
    for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
      l->setFlag(kKwpLineNeedsLayout, 1);
    }
    frame->setPage(page, 0);
    formatFrameInPlace(doc, frame, false);
    frame->setPage(own, 0);
  };
  const int32_t room = section->pageHeight / 2;
  const int32_t top = section->headerDistance;
  const int32_t bottom = section->pageHeight - section->footerDistance;
  frame->m_rect.top = footer ? bottom - room : top;
  frame->m_rect.bottom = footer ? bottom : top + room;
  format();
  // A line stands on its baseline: its bottom is its descent and spacing
  // below that (its top and height counted its ascent twice, and a footer
  // stood a line's ascent above its distance).
  int32_t height = 260;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    if (l->m_nTop == kKwpLineUnplaced) continue;
    int32_t end = l->m_nTop + l->m_nExtentB;
    if (!KwpLayoutDocState::hwpLayout(doc)) {
      end += getLineSpacing(doc, l, KwpLayoutDocState::layout1120Of(doc), true);
    }
    if (end > height) height = end;
  }
  if (height > room) height = room;
  frame->m_rect.top = footer ? bottom - height : top;
  frame->m_rect.bottom = footer ? bottom : top + height;
  format();
  // A line the measured height leaves unplaced (an inline object taller
  // than its line reaches above the line's top, and the spacing of a line
  // that tall): the story takes default lines more, one at a time, until
  // the line is placed or the room is used up.
  auto dropped = [&]() {
    for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
      if (l->m_nTop == kKwpLineUnplaced && l->getCount() > 0) return true;
    }
    return false;
  };
  while (height < room && dropped()) {
    height = height + 260 < room ? height + 260 : room;
    frame->m_rect.top = footer ? bottom - height : top;
    frame->m_rect.bottom = footer ? bottom : top + height;
    format();
  }
}

void formatFrameInPlace(KwpDoc* doc, KwpFrame* frame, bool toPageHeight) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (doc == nullptr || list == nullptr) return;
  KwpPage* page = pageOfFrame(doc, frame);
  for (KwpLine* line = list->first(); line != nullptr;) {
    formatLine(doc, line, true, false, false);
    if (line->m_pOwner != list) {
      // It flowed into a linked frame: it stays here, unplaced.
      if (line->m_pOwner != nullptr) line->m_pOwner->unlink(line);
      list->append(line);
      line->m_nTop = kKwpLineUnplaced;
      return;
    }
    if (KwpLineState::unplaced(line)) return;
    if (toPageHeight && page != nullptr && line->m_nTop > page->getHeight()) return;
    line = list->nextInList(line);
  }
}

KwpLine* formatLinesFrom(KwpDoc* doc, KwpLine* line, int32_t pageLimit) {
  if (doc == nullptr) return nullptr;
  while (hasChars(line)) {
    if (pageLimit != 0 && linePageNumber(doc, line) > pageLimit) {
      // Lines this run moved onto a page past the limit stand before lines
      // laid out there earlier, at the positions they had without them: all
      // of them wait for the step that lays out that page.
      markPendingFrom(line);
      return line;
    }
    int32_t result = formatLine(doc, line, true, true, false);
    if (result == kKwpStepStop) return line;
    if (result == kKwpStepShift) {
      line = shiftFollowingLines(line);
      continue;
    }
    line = line->nextInFlow();
  }
  return nullptr;
}

int32_t ensureFrameLaidOut(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || frame == nullptr) return 0;
  KwpPage* page = pageOfFrame(doc, frame);
  uint8_t t = frame->m_nType;
  int32_t cls = (t == kKwpFrameBody || t == kKwpFrameNotes)     ? 1
                : (t == kKwpFrameTextBox || t == kKwpFrameCell) ? 2
                                                                : 0;
  int32_t limit =
      KwpLayoutDocState::reflow(doc) && t == kKwpFrameBody ? lazyLimit(doc, page, 2) : INT32_MAX;
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr) return 1;
  KwpLine* first = list->first();
  if (first == nullptr) return 0;
  if ((t == kKwpFrameHeader || t == kKwpFrameFooter) &&
      (KwpLineState::pending(first) || !KwpLineState::laidOut(first))) {
    relayoutEdit(doc, first, nullptr, 1, 0, 0);
    return 1;
  }
  if (KwpLineState::unplaced(first)) return 0;
  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  for (KwpLine* line = first; line != nullptr; line = list->nextInList(line)) {
    if (KwpLineState::laidOut(line) && !KwpLineState::pending(line) &&
        line->m_cellX.count() > static_cast<uint32_t>(line->getCount())) {
      continue;
    }
    if (page == nullptr) return 0;
    if (t == kKwpFrameBody && st->importInProgress != 0) {
      int32_t n = linePageNumber(doc, line);
      if (n >= 2 && n + 2 >= doc->m_pages.getCount()) return 0;
    }
    if (cls == 2) {
      layoutText(doc, line, nullptr, false, 0, true, false);
      return 1;
    }
    if (!hasChars(line)) {
      layoutText(doc, line, list->last(), false, 0, true, false);
      return 1;
    }
    formatLine(doc, line, true, true, true);
    if (KwpLineState::unplaced(line)) return 1;
    if (cls == 1 && line->m_pOwner != list) return 1;
    if (line->m_nTop + frame->m_rect.top > limit) return 1;
  }
  return 1;
}

void relayoutLinkedFrames(KwpDoc* doc, KwpFrame* frame, bool firstPageOnly) {
  if (frame == nullptr || !isTextBearingType(frame->m_nType)) return;
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr || list->first() == nullptr) return;
  layoutText(doc, list->first(), nullptr, false, 0, false, firstPageOnly);
}

void resizeFrame(KwpDoc* doc, KwpPage* page, KwpFrame* frame, const KrRect& newRect) {
  if (doc == nullptr || page == nullptr || frame == nullptr) return;
  if (newRect.right == newRect.left && newRect.bottom == newRect.top) return;
  KrRect old = frame->m_rect;
  switch (frame->m_nType) {
    case kKwpFrameGroup: {
      frame->m_rect = newRect;
      KwpFrameList* members = frame->memberList();
      int32_t ow = old.right - old.left, oh = old.bottom - old.top;
      float sx = ow != 0 ? static_cast<float>(newRect.right - newRect.left) / ow : 1.0f;
      float sy = oh != 0 ? static_cast<float>(newRect.bottom - newRect.top) / oh : 1.0f;
      for (KwpFrame* c = members != nullptr ? members->first() : nullptr; c != nullptr;
           c = members->next(c)) {
        KrRect r;
        r.left = newRect.left + static_cast<int32_t>((c->m_rect.left - old.left) * sx);
        r.top = newRect.top + static_cast<int32_t>((c->m_rect.top - old.top) * sy);
        r.right = newRect.left + static_cast<int32_t>((c->m_rect.right - old.left) * sx);
        r.bottom = newRect.top + static_cast<int32_t>((c->m_rect.bottom - old.top) * sy);
        resizeFrame(doc, page, c, r);
      }
      break;
    }
    case kKwpFrameBody:
    case kKwpFrameTextBox:
    case kKwpFrameNotes:
    case kKwpFrameHeader:
    case kKwpFrameFooter:
      frame->m_rect = newRect;
      relayoutLinkedFrames(doc, frame, false);
      break;
    case kKwpFrameLine:
      frame->m_rect = newRect;
      // The line's ends stand in its box: they go onto the new one, the
      // line running the way it ran.
      if (auto* line = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(frame))) {
        line->fitToRect(newRect);
      }
      break;
    case kKwpFrameTable:
      // The cells scale with the table; a table without cells or room to
      // scale from only takes the rectangle.
      if (!KwpTable::scaleToRect(frame, newRect, false)) frame->m_rect = newRect;
      break;
    case kKwpFrameCell:
      break;
    default:
      frame->m_rect = newRect;
      break;
  }
}

KwpLine* closeTopGap(KwpDoc* doc, KwpFrame* frame) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  KwpLine* first = list != nullptr ? list->first() : nullptr;
  if (doc == nullptr || first == nullptr || KwpLineState::unplaced(first)) return nullptr;
  int32_t ml, mt, mr, mb;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  int32_t gap = first->m_nTop - first->m_nExtentA - mt;
  if (frame->m_nType == kKwpFrameCell)
    gap -= doc->m_paraProps.getAt(first->m_nParaIndex).spaceBefore;
  if (gap < 1) return nullptr;
  KwpLine* line = first;
  for (; line != nullptr; line = list->nextInList(line)) {
    if (KwpLineState::holdsAnchor(line) || KwpLineState::unplaced(line)) break;
    line->m_nTop -= gap;
  }
  bool modeA = false;
  for (; line != nullptr; line = list->nextInList(line)) {
    if (!hasChars(line)) return nullptr;
    if (KwpLineState::unplaced(line)) modeA = true;
    if (formatLine(doc, line, modeA, true, false) == kKwpStepStop) return line;
  }
  return nullptr;
}

int32_t getCharOffset(KwpDoc* doc, KwpLine* line, int32_t index) {
  if (doc == nullptr || line == nullptr || KwpLineState::unplaced(line)) return 0;
  int32_t count = line->getCount();
  if (KwpLineState::pending(line) || !KwpLineState::laidOut(line)) {
    if (KwpLayoutEnv::current().busy == 1 && index <= count) {
      if (index < 1) return 0;
      int32_t sum = 0;
      for (int32_t i = 0; i < index; ++i) sum += charAdvanceAt(doc, line, i);
      return sum;
    }
    if (count == 0 || formatLine(doc, line, true, true, false) == kKwpStepNothing) return 0;
    if (KwpLineState::unplaced(line) || KwpLineState::pending(line) ||
        !KwpLineState::laidOut(line)) {
      return 0;
    }
    count = line->getCount();
  }
  uint32_t size = line->m_cellX.count();
  if (static_cast<uint32_t>(count) >= size) return 0;
  int32_t i = index < count ? index : count;
  if (i < 0) i = 0;
  return line->m_cellX.at(static_cast<uint32_t>(i));
}

int32_t getRangeRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t from, int32_t to,
                     KrRect* outRect) {
  if (doc == nullptr || frame == nullptr || line == nullptr || outRect == nullptr) return 0;
  if (KwpLineState::unplaced(line)) return 0;
  int32_t count = line->getCount();
  if (from > count) return 0;
  if (from < 0) from = 0;
  if (to < 0 || to > count) to = count;
  const KwpParaProps& p = doc->m_paraProps.getAt(line->m_nParaIndex);
  int32_t lineTop = line->m_nTop - line->m_nExtentA;
  int32_t band = line->m_nExtentA + getLineSpacing(doc, line, true, false);
  KwpLinkedText* list = frame->linkedText();
  if (line->isParaStart()) {
    KwpLine* prev = line->prevInFlow();
    int32_t before = p.spaceBefore;
    if (KwpLayoutDocState::wordLayout(doc) && prev != nullptr) {
      int32_t after = doc->m_paraProps.getAt(prev->m_nParaIndex).spaceAfter;
      if (after > 0) before = before > after ? before - after : 0;
    }
    lineTop -= before;
    band += before;
  }
  if (line->isParaEnd() && list != nullptr && list->nextInList(line) != nullptr)
    band += p.spaceAfter;
  int32_t a = getCharOffset(doc, line, from);
  int32_t b = getCharOffset(doc, line, to);
  const KrRect& fr = frame->m_rect;
  KrRect r;
  if (frame->m_nVertical == 0) {
    r.left = fr.left + a;
    r.right = fr.left + b;
    r.top = fr.top + lineTop;
    r.bottom = r.top + band;
  } else {
    if (frame->m_nDirection2 == 4) {
      r.top = fr.bottom - b;
      r.bottom = fr.bottom - a;
    } else {
      r.top = fr.top + a;
      r.bottom = fr.top + b;
    }
    if (frame->m_nDirection2 == 4 || frame->m_nDirection2 == 6) {
      r.left = fr.left + lineTop;
      r.right = r.left + band;
    } else {
      r.right = fr.right - lineTop;
      r.left = r.right - band;
    }
  }
  r.normalize();
  *outRect = r;
  return 1;
}

}  // namespace KwpLayout
