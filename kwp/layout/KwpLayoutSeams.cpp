// The smallest sound bodies of the layout parts built later (see
// KwpLayoutSeams.h). Each replaces its body here when it lands.
#include "kwp/layout/KwpLayoutSeams.h"

#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpPage.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLineState.h"

namespace KwpLayout {

void unplaceRest(KwpDoc*, KwpFrame* frame, KwpLine* line) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (list == nullptr || line == nullptr || line->m_pOwner != list) return;
  for (KwpLine* l = line; l != nullptr; l = list->nextInList(l)) {
    l->m_nTop = kKwpLineUnplaced;
    KwpLineState::setPending(l, true);
  }
}

void applyPageBreakBefore(KwpLine*) {}

int32_t flowToNextPage(KwpDoc* doc, KwpPage*, KwpFrame* frame, KwpLine* line) {
  // No page flow yet: the text that does not fit stays unplaced.
  unplaceRest(doc, frame, line);
  return 0;
}

int32_t flowNotes(KwpDoc*, KwpPage*, KwpFrame*, int32_t) { return 0; }

KwpFrame* insertPage(KwpDoc*, int32_t, bool, bool, bool) { return nullptr; }

KwpLine* applyKeepRules(KwpDoc*, KwpLine*, KwpLine* endLine, int32_t) { return endLine; }

int32_t computeWrapSegments(KwpDoc*, KwpPage*, KwpFrame* frame, KwpLine*, const KrRect& band,
                            int32_t) {
  bool vertical = frame != nullptr && frame->m_nVertical != 0;
  if (vertical) {
    setBandSegment(band.top, band.bottom);
  } else {
    setBandSegment(band.left, band.right);
  }
  return 1;
}

void setBandSegment(int32_t start, int32_t end) {
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  env.segStart[0] = start;
  env.segEnd[0] = end;
  env.segCount = 1;
}

int32_t nextSegment(int32_t segmentCount, int32_t index) {
  if (index < 0 || index > 49 || index >= segmentCount) return -1;
  const KwpLayoutEnv& env = KwpLayoutEnv::current();
  int32_t n = segmentCount < KwpLayoutEnv::kMaxSegments ? segmentCount : KwpLayoutEnv::kMaxSegments;
  for (int32_t i = index; i < n; ++i) {
    if (env.segStart[i] != 0 || env.segEnd[i] != 0) return i;
  }
  return -1;
}

int32_t getSegment(int32_t index, int32_t* outStart, int32_t* outWidth) {
  if (index < 0 || index > 50) return 0;
  const KwpLayoutEnv& env = KwpLayoutEnv::current();
  if (outStart != nullptr) *outStart = env.segStart[index];
  if (outWidth != nullptr) *outWidth = env.segEnd[index] - env.segStart[index];
  return 1;
}

int32_t roomBeforeBlockingFrame(KwpDoc*, KwpPage*, KwpFrame* frame, int32_t y) {
  if (frame == nullptr) return 0;
  return frame->m_rect.bottom - (frame->m_rect.top + y);
}

int32_t placeNoteArea(KwpDoc*, KwpFrame*, KwpLine*, int32_t, int32_t, int32_t) {
  // No note areas yet: nothing to place, which is not a failure.
  return 1;
}

KwpLine* shiftFollowingLines(KwpLine* line) {
  // Without the shift step the following lines are simply laid out again.
  return line != nullptr ? line->nextInFlow() : nullptr;
}

int32_t removeEmptyLines(KwpLine*, KwpCaret*, bool) { return 0; }

int32_t pullLinesBack(KwpFrame*, KwpFrame*) { return 0; }

void removeEmptyTrailingPages(KwpDoc*, int32_t) {}

KwpPage* assignFramePage(KwpDoc*, KwpFrame* frame) {
  return frame != nullptr ? frame->storedPage() : nullptr;
}

int32_t fitTextBox(KwpPage*, KwpFrame*) { return 0; }

int32_t growTextBox(KwpPage*, KwpFrame*) { return 0; }

int32_t alignFrameText(KwpDoc*, KwpFrame*, bool) { return 0; }

void fitFrameWidthToLines(KwpDoc*, KwpFrame*) {}

void placeFrameAt(KwpDoc*, KwpPage*, KwpFrame* frame, const KrRect& rect) {
  if (frame != nullptr) frame->m_rect = rect;
}

int32_t relayoutEdit(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t, int32_t,
                     int32_t) {
  if (doc == nullptr || firstLine == nullptr) return 0;
  layoutText(doc, firstLine, lastLine, false, 0, false, false);
  return 1;
}

int32_t tableContinuesAcross(KwpDoc*, KwpLine*, KwpLine*) { return 0; }

int32_t getLineFontExtent(KwpDoc*, KwpLine* line, bool wantAscent) {
  if (line == nullptr) return 0;
  return wantAscent ? line->m_nExtentA : line->m_nExtentB;
}

}  // namespace KwpLayout

namespace KwpNotes {

int32_t headerIntrusion(KwpPage*, KwpFrame*) { return 0; }

int32_t bottomIntrusion(KwpPage*, KwpFrame*) { return 0; }

void renumberFootnotes(KwpLine*, KwpLine*, int32_t, int32_t*, int32_t*) {}

bool isMarkShown(KwpDoc*, const KwpChar*) { return false; }

}  // namespace KwpNotes
