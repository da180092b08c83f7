// The smallest sound bodies of the layout parts built later (see
// KwpLayoutSeams.h). Each replaces its body here when it lands.
#include "kwp/layout/KwpLayoutSeams.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpTableCode.h"

namespace KwpLayout {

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

// A text box that fits its text (flags3 bit 4) widens to its widest line
// once its lines are laid out, also after typing into lines other than its
// first; the first line's growth and shrinking belong to the line itself.
void fitFrameWidthToLines(KwpDoc*, KwpFrame* frame) {
  if (frame == nullptr || frame->m_nType != kKwpFrameTextBox || (frame->m_nFlags3 & 0x10) == 0) {
    return;
  }
  frame->fitWidthToText(true);
}

namespace {

// A group's members (and theirs) move with the group, at most 64 deep.
void moveMembersBy(KwpFrame* group, int32_t dx, int32_t dy, int32_t depth) {
  KwpFrameList* members = group->memberList();
  if (members == nullptr || depth >= 64 || (dx == 0 && dy == 0)) return;
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
    if (m->isGroup()) moveMembersBy(m, dx, dy, depth + 1);
    m->m_rect.offset(dx, dy);
  }
}

}  // namespace

void placeFrameAt(KwpDoc* doc, KwpPage* page, KwpFrame* frame, const KrRect& rect) {
  if (frame == nullptr) return;
  // The frame stands on the page of the line placing it (a table part
  // continued from an earlier page among them), with its content.
  if (page != nullptr && frame->storedPage() != page) frame->setPage(page, 7);
  const int32_t dx = rect.left - frame->m_rect.left, dy = rect.top - frame->m_rect.top;
  if (frame->isGroup()) moveMembersBy(frame, dx, dy, 0);
  // A table's cells follow its frame.
  if (frame->m_nType == kKwpFrameTable) KwpTableCode::current().moveCellsBy(frame, dx, dy);
  frame->m_rect = rect;
  // So do the objects standing in a text box's laid-out lines: a table in
  // a header's text box stayed where the box was laid out, off the page
  // the box went to.
  if (frame->isTextBearing()) offsetFrameContent(doc, frame, dx, dy, false);
}

}  // namespace KwpLayout
