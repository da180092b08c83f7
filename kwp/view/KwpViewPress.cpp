// Press classification and text selection by pointer: what lies under a
// press (a selection handle, an object, the text of a frame), the switches
// between object mode and edit mode a press causes, and the text-selection
// gestures that follow: the handle drags, the word selection of a second
// press and its drag, the long-press caret, the drop caret of a text drag
// and the cancel of a gesture.
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrMath.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpText.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"

using namespace kwpview;

namespace {

constexpr int32_t kMaxWalk = 1 << 20;
// Compared with the top of an anchor line in classifyPress: an inline object whose line carries
// this value is not hit at all.
constexpr int32_t kUnplaced = -9999;

// With no current environment the view counts as not busy, so mode switches go ahead.
bool busy() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bBusy != 0;
}

// A null character gives false, so a result of getAt can be passed in without a test of its own.
bool isParaMark(const KwpChar* c) { return c != nullptr && c->code == 10 && c->getKind() == kKwpCharText; }

// Besides plain text, a field character counts when its 0x04 flag is set; other kinds do not, and
// null gives false. The word class and the widening of a word drag both build on this rule.
bool countsAsText(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// The word class of the character at (line, i); -1 outside the line or
// for a character that is no text.
int32_t classAt(const KwpLine* line, int32_t i) {
  // A null line is accepted and gives -1. Callers tell three results apart: -1 stops a run, a
  // value above 0 marks a character worth snapping to, and 0 is still a class whose neighbours of
  // the same class form a run in selectWordAt.
  const KwpChar* c = line != nullptr ? line->getAt(i) : nullptr;
  if (c == nullptr || !countsAsText(c)) return -1;
  return KwpText::getWordClass(c->code);
}

// Bit 1 of the flags marks the opening character of a field and bit 2 the closing one.
// selectWordAt uses the pair to take both markers in with the word they enclose.
bool fieldStart(const KwpChar* c) { return c != nullptr && c->getKind() == kKwpCharField && (c->getFlags() & 1) != 0; }
bool fieldEnd(const KwpChar* c) { return c != nullptr && c->getKind() == kKwpCharField && (c->getFlags() & 2) != 0; }

}  // namespace

// ---- caret placement ----

int32_t KwpView::placeCaretAtScreen(KwpFrame* frame, const KrPoint& screen, uint8_t mode) {
  // Returns 1 when the caret was placed and 0 when the point leads to no text line; on 0 the caret
  // has not been touched, so callers can simply return. The given frame is used if it bears text,
  // otherwise the frame under the point, otherwise a text frame of the page.
  if (m_pDoc == nullptr || caret == nullptr) return 0;
  if (frame == nullptr || !bearsText(frame)) {
    KwpFrame* under = frameAtScreenPoint(screen, false, 0);
    frame = bearsText(under) ? under : nullptr;
  }
  if (frame == nullptr) {
    // Last resort for a point on no text-bearing frame: the page is looked up, the point is
    // converted to that page's coordinates, and textFrameAtPoint chooses the frame.
    // hitTextPosition below still gets the screen point, not the converted one.
    KwpPage* page = findPageAtPoint(screen.x, screen.y, true, nullptr, true);
    if (page == nullptr) return 0;
    KrPoint p = screen;
    screenToDocPoint(page, &p);
    frame = textFrameAtPoint(page, nullptr, p, false, false);
  }
  KwpTextPos pos;
  if (frame == nullptr || hitTextPosition(frame, screen, &pos, false, false) == 0 || pos.line == nullptr) {
    return 0;
  }
  if (mode == kKwpCaretText) {
    caret->setLine(pos.line, pos.offset, kKwpCaretText, true, false);
  } else {
    caret->setLine(pos.line, pos.offset, mode, true, false);
  }
  // setLine is given a line and an offset but no logical index, so the index that the hit test
  // found is stored after it.
  caret->caretIndex = pos.subIndex;
  return 1;
}

// ---- classification ----

int32_t KwpView::classifyPress(KwpPointerState* rec, int32_t hint, bool textOnly) {
  // Fills the record with what lies under its current point and returns 1 for a hit, 0 for none.
  // Tests run from the topmost layer down and the first match wins, so their order decides what a
  // press on overlapping things means. A hint of 0 looks for a selection handle, 1 takes the
  // anchor handle as hit and other values the caret handle. The call is not a pure query: a
  // selection handle also changes pointerState.
  if (rec == nullptr || m_pDoc == nullptr) return 0;
  KwpViewEnv& env = KwpViewEnv::current();
  // The margin is 150 twips at 1440 to the inch, so a resX of 96 gives 150 * 96 / 1440 = 10
  // pixels. It is then turned back into twips at the current scale, which keeps its size on screen
  // the same at different zooms.
  env.hitMarginPixels = KrMulDiv(150, resX, 1440);
  env.hitMarginTwips = static_cast<int32_t>(toTwips(env.hitMarginPixels, scaleX()));
  // The hit fields are cleared before the first test, so the early returns of 0 below leave no hit
  // of an earlier press in the record.
  rec->handleCode = -1;
  rec->hitKind = kKwpHitNone;
  rec->hitFrame = rec->hitSubFrame = nullptr;
  const KrPoint screen = rec->currentPoint;

  KwpPage* page = findPageAtPoint(screen.x, screen.y, true, nullptr, true);
  if (page == nullptr) {
    // With no page under the point, the page of the first selected frame stands in, or that of the
    // caret's frame during a text selection. A press beside the page can then still be tested
    // against the handles.
    KwpFrame* first = m_pDoc->m_selFrames.firstItem();
    if (first != nullptr) {
      page = first->getPage();
    } else if (caret != nullptr && caret->mode == kKwpCaretText && caret->currentFrame() != nullptr) {
      page = caret->currentFrame()->getPage();
    }
  }
  // The page and the document point are stored ahead of the state checks below, so a caller that
  // gets 0 from those checks still has both.
  rec->hitPage = page;
  if (page == nullptr) return 0;
  KrPoint p = screen;
  screenToDocPoint(page, &p);
  rec->docPoint = p;

  const bool range = caret != nullptr && caret->mode == kKwpCaretText;
  if (pointerState == 0 && pointerMode > 1) return 0;
  if (findHitShown != 0 && range) return 0;

  // The table layer first: a press on a corner handle of the selected
  // cells grabs that corner (the handle test sets action 19). Only a
  // press: hovering over a handle starts nothing.
  if (pressed != 0 && rec->message == kKwpMsgPress && m_pDoc->m_tableSel.hasBlock()) {
    KwpHandleHit hit;
    hit.x = screen.x;
    hit.y = screen.y;
    if (m_pDoc->m_tableSel.hitTestCornerHandles(&hit) != 0 && hit.frame != nullptr) {
      rec->hitKind = kKwpHitTable;
      rec->hitFrame = hit.frame;
      rec->handleCode = hit.code;
      return 1;
    }
  }

  // Resize handles are tested ahead of the text handles and the frames, because a handle may lie
  // over other content; -1 means that no handle was hit.
  if (hitResizeHandle(rec) != -1) {
    rec->hitKind = kKwpHitObject;
    return 1;
  }

  // Selection handles exist just for a text range in edit mode, and they are tested while the
  // pointer is idle or in state 11, which selectWordAt sets. A drag in another state therefore
  // cannot turn into a handle drag.
  if ((pointerState == 0 || pointerState == 11) && pointerMode == 1 && range) {
    const int32_t handle = hint == 0 ? hitSelectionHandle(screen.x, screen.y) : hint == 1 ? 34 : 35;
    if (handle == 34 || handle == 35) {
      // The handle code doubles as the hit kind: 34 is the anchor end of the range and 35 the
      // caret end.
      rec->hitKind = static_cast<uint8_t>(handle);
      KwpLine* l = handle == 34 ? caret->anchorLine : caret->caretLine;
      rec->hitFrame = l != nullptr ? l->ownerFrame() : nullptr;
      // In spite of the name, these fields record the end that is about to move.
      // selectionHandleDragStep reads them as the old place of that end when it reports what
      // changed, so they must be filled before the first step.
      dragAnchorLine = l;
      dragAnchorOffset = handle == 34 ? caret->anchorOffset : caret->caretOffset;
      dragAnchorIndex = handle == 34 ? caret->anchorIndex : caret->caretIndex;
      prevPointerState = pointerState;
      // State 13 is entered here, during classification, with the former state kept in
      // prevPointerState.
      pointerState = 13;
      return 1;
    }
  }

  hitAdjustPoint(rec);
  if (rec->adjustFrame != nullptr) rec->deferredFrame = rec->adjustFrame;

  const bool bands = getEditFrameKind(nullptr) != 0;
  KwpFrame* found = floatingObjectAt(page, p, false);
  // An object found by the first lookup wins outright. One found by the second gives way when the
  // point lies on the text of a page frame, so text running over it can still be reached. Either
  // of the 0x30 flags, or a non-zero getEditFrameKind, keeps the object.
  if (found == nullptr) {
    KwpFrame* behind = floatingObjectAt(page, p, true);
    if (behind != nullptr && !bands && (behind->m_nFlags0 & 0x30) == 0) {
      KwpFrame* text = hitPageFrames(page, page->bodyRing(), p, true, false, 0);
      if (text != nullptr && bearsText(text) && pointOnFrameText(text, rec)) behind = nullptr;
    }
    found = behind;
  }
  if (found != nullptr && bands) found->setPage(page, 7);
  // Header and footer frames are asked after the floating objects, so an object lying over them is
  // found first.
  if (found == nullptr) found = hitHeaderFooterFrames(page, p);
  // While a picture is cropped it takes the press over what lies in front.
  if (cropMode != 0 && cropFrame != nullptr && onPage(cropFrame, page) &&
      hitFrame(page, cropFrame, p, false, 0, false, false) != 0) {
    found = cropFrame;
  }

  // A text-only caller drops lines, shapes without text and frames that bear none. With the result
  // cleared, frameAtDocPoint further down looks for another frame at the same point.
  if (textOnly && found != nullptr && (!bearsText(found) || found->isLine() || found->isNonTextShape()))
    found = nullptr;
  // While findHitShown is set, an object counts only if it bears text, and a text box must also
  // have placed lines. Otherwise the press is reported as no hit.
  if (findHitShown != 0 && found != nullptr) {
    const bool text = bearsText(found) && (found->m_nType != kKwpFrameTextBox || hasPlacedLines(found));
    if (!text) return 0;
  }

  if (found != nullptr && found->m_nType == kKwpFrameTable) {
    KwpFrame* caretFrame = caret != nullptr ? caret->currentFrame() : nullptr;
    KwpTable* table = found->table();
    // Only the table the caret stands in (any part of it) is entered.
    KwpTable* caretTable = caretFrame != nullptr && caretFrame->m_nType == kKwpFrameCell &&
                                   caretFrame->m_pCell != nullptr
                               ? caretFrame->m_pCell->getTable()
                               : nullptr;
    // Comparing the first parts makes a table that runs over several parts count as one: with the
    // caret in a cell of the first part, a press on a cell of the second still enters the text.
    if (pointerMode == 1 && caretTable != nullptr && table != nullptr &&
        caretTable->firstPart() == table->firstPart()) {
      KwpCellAddr addr;
      KwpCell* cell = table->cellAtPoint(p.x, p.y, addr);
      if (cell != nullptr && cell->m_pFrame != nullptr) {
        rec->hitFrame = cell->m_pFrame;
        rec->hitKind = kKwpHitText;
        return 1;
      }
    }
    // A press on another table, in object mode, or on no cell of the caret's table takes the table
    // as a whole.
    rec->hitFrame = found;
    rec->hitKind = kKwpHitObject;
    return 1;
  }
  if (found == nullptr) {
    found = frameAtDocPoint(page, p, false, 0);
    if (found == nullptr) return 0;
  }

  // This return comes before the hit fields are written, so the record still says that nothing was
  // hit.
  if (found->isInline() && found->m_pAnchorLine != nullptr && found->m_pAnchorLine->m_nTop == kUnplaced) {
    return 0;
  }
  rec->hitFrame = found;
  rec->hitKind = found->isInline() ? kKwpHitInline : kKwpHitObject;
  KwpFrame* tested = found;
  // For a group the record names the group as the hit frame and the member under the point as the
  // sub-frame. If that member holds the caret, it becomes the hit frame itself, and the text tests
  // below run on it instead of the group.
  if (found->isGroup()) {
    KwpFrame* member = hitGroup(page, found, p);
    rec->hitSubFrame = member;
    if (member != nullptr && caret != nullptr && member == caret->currentFrame()) {
      rec->hitFrame = member;
      tested = member;
    }
  }

  // A frame without text of its own keeps the object or inline kind set above, unless hitTextFrame
  // finds text at the point in edit mode.
  if (!bearsText(tested)) {
    if (pointerMode == 1 && hitTextFrame(tested, screen)) rec->hitKind = kKwpHitObjectText;
    return 1;
  }
  // A text box with no placed lines has no place for a caret, so it stays an object.
  if (tested->m_nType == kKwpFrameTextBox && !hasPlacedLines(tested)) return 1;
  if (textOnly) {
    rec->hitKind = kKwpHitText;
    return 1;
  }
  // This test precedes the caret-frame rules below, so a positive hitTextFrame outside the body
  // gives kKwpHitObjectText even where the caret already stands in the frame.
  if (pointerMode == 1 && tested->m_nType != kKwpFrameBody && hitTextFrame(tested, screen)) {
    rec->hitKind = kKwpHitObjectText;
    return 1;
  }
  KwpFrame* caretFrame = caret != nullptr && caret->mode != kKwpCaretNone ? caret->currentFrame() : nullptr;
  const bool presentationBand = m_pDoc->m_nViewKind == 3 &&
                                (tested->m_nType == kKwpFrameHeader ||
                                 tested->m_nType == kKwpFrameFooter || tested->m_nType == kKwpFrameNotes);
  // A text box that does not hold the caret is not entered at once. Its border keeps the kind set
  // above, a box inline in the main text reports text, and in the remaining cases the caret's
  // frame is noted as pending. Headers, footers and notes follow the same path in view kind 3,
  // apart from the border test.
  if ((tested->m_nType == kKwpFrameTextBox || presentationBand) && tested != caretFrame) {
    if (tested->m_nType == kKwpFrameTextBox && hitFrameBorder(tested, p)) return 1;
    if (tested->isInlineInMainText()) {
      rec->hitKind = kKwpHitText;
      return 1;
    }
    if (caretFrame != nullptr) rec->pendingFrame = caretFrame;
    return 1;
  }
  if (pointerMode == 1 && tested->m_nType == kKwpFrameBody && pointBeforeTextBox(tested, p)) {
    rec->hitKind = kKwpHitBeforeTextBox;
    return 1;
  }
  rec->hitKind = kKwpHitText;
  return 1;
}

// Turns the hit kind of classifyPress into a change between object mode (pointerMode 0) and edit
// mode (1), so it has to run after the record has been classified. It does nothing while the view
// is busy or in states 3 and 4.
void KwpView::switchModeForPress(KwpPointerState* rec) {
  if (rec == nullptr || busy() || pointerState == 3 || pointerState == 4) return;
  const uint8_t kind = rec->hitKind;
  // From state 2 upward a gesture is under way, and just kinds 12 and 13 pressed in object mode
  // may still switch. In state 5, for example, kind 12 enters edit mode while kind 14 returns
  // here. In states 0 and 1 the kinds below decide, as long as pointerMode is 0 or 1.
  if (pointerState >= 2) {
    if (!((kind == 12 || kind == 13) && pointerMode == 0)) return;
  } else if (pointerMode > 1) {
    return;
  }
  switch (kind) {
    case kKwpHitNone:
    case kKwpHitObject:
    case kKwpHitInline:
      if (pointerMode == 1) leaveEditMode();
      break;
    case 12: case 13: case 14: case 15: case 16: case 17: case 19:
      if (pointerMode == 0) enterEditMode(false);
      break;
    case kKwpHitObjectText:
      // The 0x01 bit of m_nFlags3 is the one openFrameHyperlink requires. Text in a frame with
      // that bit leaves edit mode; other object text changes nothing here.
      if (rec->hitFrame != nullptr && (rec->hitFrame->m_nFlags3 & 0x01) != 0) leaveEditMode();
      break;
    default:
      break;
  }
}

// The selection is cleared and the pointer state goes back to 0, with the old state kept in
// prevPointerState. A caller that needs its gesture state must set it after this call.
void KwpView::enterEditMode(bool placeCaret) {
  pointerMode = 1;
  clearSelection();
  prevPointerState = pointerState;
  pointerState = 0;
  if (placeCaret && caret != nullptr && caret->caretLine != nullptr && caret->caretLine->m_pOwner != nullptr) {
    KwpFrame* f = caret->caretLine->ownerFrame();
    KwpPage* page = f != nullptr ? f->getPage() : nullptr;
    // The old caret is revived only on the page being shown, so entering edit mode does not put
    // the caret on another page.
    if (page != nullptr && page->m_nPageNumber == currentPage) {
      const int32_t n = caret->caretLine->getCount();
      // The line may hold fewer characters than when the offset was stored: an offset of 9 on a
      // line that now has 5 becomes 5.
      caret->setLine(caret->caretLine, std::clamp(caret->caretOffset, 0, n), kKwpCaretInsert, true, false);
    }
  }
}

void KwpView::leaveEditMode() {
  if (pointerMode == 1 && caret != nullptr) {
    caret->clearMark();
    caret->setMode(kKwpCaretNone);
    redrawKind = 18;
  }
  pointerMode = 0;
  // While busy, the selected frames are dropped but clearSelection is not run and pointerState
  // stays as it was. The mode is already 0 by then in both cases.
  if (busy()) {
    if (m_pDoc != nullptr) m_pDoc->m_selFrames.clear(false);
    return;
  }
  clearSelection();
  prevPointerState = pointerState;
  pointerState = 0;
}

// ---- selection drags ----

void KwpView::beginSelectionDrag(KrPainter*, const KrPoint& point) {
  if (caret == nullptr) return;
  KwpViewEnv& env = KwpViewEnv::current();
  // The range starts at the stored press point, not at the point passed in, because the pointer
  // has already moved by the time a drag begins. If no text lies there, no drag starts.
  if (placeCaretAtScreen(caret->currentFrame(), env.pressPoint, kKwpCaretInsert) == 0) return;
  caret->setSelection(caret->caretLine, caret->caretOffset, -1);
  KwpLine* anchor = caret->caretLine;
  const int32_t anchorOffset = caret->caretOffset;
  // With tool number 10 the start is just recorded for the drag; no range is stretched to the
  // pointer and the caret mode is not set to text.
  if (ToolNumber(m_pDoc) == 10) {
    dragAnchorLine = anchor;
    dragAnchorOffset = anchorOffset;
    redrawKind = 18;
    return;
  }
  KwpTextPos pos;
  KwpFrame* f = caret->currentFrame();
  if (f != nullptr && hitTextPosition(f, point, &pos, false, false) != 0 && pos.line != nullptr) {
    // The anchor is set again after setLine has moved the caret, so the range surely runs from the
    // press to the pointer. If the pointer hits no text in the caret's frame, the range stays
    // empty at the press point.
    caret->setSelection(anchor, anchorOffset, -1);
    caret->setLine(pos.line, pos.offset, kKwpCaretText, true, false);
    caret->setSelection(anchor, anchorOffset, -1);
  }
  env.lastPoint = point;
  caret->setMode(kKwpCaretText);
  // Whole lines are taken in before the caret's place is recorded below, so the recorded place and
  // the reported change match the range shown.
  if (caret->wholeLines != 0) caret->extendToWholeLines();
  dragAnchorLine = caret->caretLine;
  dragAnchorOffset = caret->caretOffset;
  noteSelectionChange(caret->anchorLine, caret->caretLine, caret->anchorOffset, caret->caretOffset, -1, -1);
  redrawKind = 18;
}

namespace {

// The text frame a drag point belongs to: the caret's frame when it holds
// the point, else the next or previous frames of its flow, else the text
// frames of the page under the point.
KwpFrame* dragFrameFor(KwpView* view, KwpFrame* current, KwpPage* page, const KrPoint& doc) {
  // A frame's rectangle counts on its own page alone, hence the page test beside the coordinates.
  // The borders are included, and a frame without placed lines is refused because no text position
  // could be found in it.
  auto holds = [&](const KwpFrame* f) {
    return f != nullptr && hasPlacedLines(f) && onPage(f, page) && doc.x >= f->m_rect.left &&
           doc.x <= f->m_rect.right && doc.y >= f->m_rect.top && doc.y <= f->m_rect.bottom;
  };
  if (holds(current)) return current;
  // The walk along the flow is capped at 4096 frames in each direction, so a chain linked back to
  // itself cannot hang the drag.
  int32_t guard = 0;
  for (KwpFrame* f = KwpFrame::nextInFlow(current); f != nullptr && guard < 4096; f = KwpFrame::nextInFlow(f), ++guard) {
    if (holds(f)) return f;
  }
  guard = 0;
  for (KwpFrame* f = KwpFrame::prevInFlow(current); f != nullptr && guard < 4096; f = KwpFrame::prevInFlow(f), ++guard) {
    if (holds(f)) return f;
  }
  KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    // The type has to match that of the current frame, so a drag begun in one kind of frame does
    // not jump into another kind that lies under the pointer.
    if (holds(f) && (current == nullptr || f->m_nType == current->m_nType)) return f;
  }
  // A point between frames of the flow (a column gap, a page margin) keeps
  // the nearest frame of the page.
  KwpFrame* best = nullptr;
  int64_t bestDistance = INT64_MAX;
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    if (!hasPlacedLines(f) || (current != nullptr && f->m_nType != current->m_nType)) continue;
    // The distance is the gap to the rectangle across plus the gap down, each 0 within the frame's
    // span. For a frame from 100 to 500 across and 100 to 300 down, the point (520, 90) gives 20 +
    // 10 = 30.
    const int64_t dx = doc.x < f->m_rect.left ? f->m_rect.left - doc.x : doc.x > f->m_rect.right ? doc.x - f->m_rect.right : 0;
    const int64_t dy = doc.y < f->m_rect.top ? f->m_rect.top - doc.y : doc.y > f->m_rect.bottom ? doc.y - f->m_rect.bottom : 0;
    // The strict comparison keeps the earlier frame of the ring when two are equally near, so a
    // point midway between them gives a steady result.
    if (dx + dy < bestDistance) {
      bestDistance = dx + dy;
      best = f;
    }
  }
  (void)view;
  // Without a candidate on the page the current frame is returned, which may be null; callers test
  // for that.
  return best != nullptr ? best : current;
}

}  // namespace

// Moves one end of the range to the pointer while the other stays fixed: an endFlag of 16 moves
// the anchor, 32 the caret. Other values would mix the two cases, as the code tests for 16 in some
// places and for 32 in others. Returns 1 when the range was set again and 0 when the step ended
// early.
int32_t KwpView::selectionHandleDragStep(KrPainter*, const KrPoint& point, int32_t endFlag) {
  if (caret == nullptr || m_pDoc == nullptr) return 0;
  KwpViewEnv& env = KwpViewEnv::current();
  const bool insideArea = pointInClientArea(point, 12, 12);
  // An unmoved pointer is skipped only inside the client area. Held still beyond its margin, it
  // keeps scrolling with each call, and the selection grows along with it.
  if (point.x == env.lastPoint.x && point.y == env.lastPoint.y && insideArea) return 0;
  bool scrolled = false;
  if (!insideArea) {
    scrollBy(point, 20, 20);
    scrolled = true;
  }
  KwpPage* page = findPageAtPoint(point.x, point.y, true, nullptr, true);
  if (page == nullptr) return 0;
  redrawKind = scrolled ? 1 : 18;
  KrPoint doc = point;
  screenToDocPoint(page, &doc);
  // The fixed end is copied out first, since the setLine and setSelection calls below overwrite
  // the caret's own fields.
  KwpLine* fixedLine = endFlag == 16 ? caret->caretLine : caret->anchorLine;
  const int32_t fixedOffset = endFlag == 16 ? caret->caretOffset : caret->anchorOffset;
  KwpFrame* current = caret->currentFrame();
  // When the anchor moves, the search for a frame starts from the anchor's frame, which may be
  // another one than the caret's.
  if (endFlag == 16 && caret->anchorLine != nullptr) current = caret->anchorLine->ownerFrame();
  KwpFrame* target = dragFrameFor(this, current, page, doc);
  // Cell text does not flow: an end in a cell stays with the cell under the
  // point, and a point outside it ends the step.
  if (current != nullptr && current->m_nType == kKwpFrameCell &&
      (!onPage(current, page) || doc.x < current->m_rect.left || doc.x > current->m_rect.right ||
       doc.y < current->m_rect.top || doc.y > current->m_rect.bottom)) {
    return 0;
  }
  if (target == nullptr && caret->mode == kKwpCaretText && caret->anchorLine != nullptr) {
    target = caret->anchorLine->ownerFrame();
  }
  KwpTextPos pos;
  if (target == nullptr || hitTextPosition(target, point, &pos, false, false) == 0 || pos.line == nullptr) {
    return 0;
  }
  const KwpLine* oldLine = dragAnchorLine;
  const int32_t oldOffset = dragAnchorOffset;
  const int32_t fixedIndex = endFlag == 16 ? caret->caretIndex : caret->anchorIndex;
  // Both ends are saved before the change because the right-to-left branch reports the complete
  // old range as well as the new one.
  KwpLine* const wasAnchor = caret->anchorLine;
  KwpLine* const wasCaret = caret->caretLine;
  const int32_t wasAnchorOffset = caret->anchorOffset, wasCaretOffset = caret->caretOffset;
  // The fixed end keeps its place, logical index included.
  if (endFlag == 32) {
    // The caret has to be set before the anchor in both branches. When the anchor is the moving
    // end, the caret is put back on the fixed place and the anchor goes to the pointer, so the two
    // ends keep their roles even after they cross.
    caret->setLine(pos.line, pos.offset, kKwpCaretText, true, false);
    caret->setSelection(fixedLine, fixedOffset, fixedIndex);
  } else {
    caret->setLine(fixedLine, fixedOffset, kKwpCaretText, true, false);
    caret->caretIndex = fixedIndex;
    caret->setSelection(pos.line, pos.offset, -1);
  }
  env.lastPoint = point;
  if (caret->wholeLines != 0) caret->extendToWholeLines();
  const bool rightToLeft = (fixedLine != nullptr && fixedLine->isRightToLeft()) || pos.line->isRightToLeft();
  if (rightToLeft) {
    // Visual and logical order differ: the old and the new range are both
    // painted again.
    noteSelectionChange(wasAnchor, wasCaret, wasAnchorOffset, wasCaretOffset, -1, -1);
    noteSelectionChange(caret->anchorLine, caret->caretLine, caret->anchorOffset, caret->caretOffset, -1, -1);
    // Both ends on one logical position of one line: the fixed end takes
    // the moved end's place, so that the empty range has one visual place.
    const int32_t fixedLogical = fixedIndex >= 0 ? fixedIndex : fixedOffset;
    const int32_t movedLogical = pos.subIndex >= 0 ? pos.subIndex : pos.offset;
    if (fixedLine == pos.line && fixedLogical == movedLogical) {
      if (endFlag == 32) {
        caret->anchorOffset = pos.offset;
        caret->anchorIndex = pos.subIndex;
      } else {
        caret->caretOffset = pos.offset;
        caret->caretIndex = pos.subIndex;
      }
    }
  } else {
    // With left-to-right text just the stretch between the moved end's old and new place has
    // changed. Moving it from offset 3 to 8 on one line reports 3 to 8, however long the range is.
    noteSelectionChange(const_cast<KwpLine*>(oldLine), pos.line, oldOffset, pos.offset, -1, -1);
  }
  // These become the old place of the next step. They come from the hit position, not from the
  // caret, which may have been extended to whole lines in the meantime.
  dragAnchorLine = pos.line;
  dragAnchorOffset = pos.offset;
  dragAnchorIndex = pos.subIndex;
  caret->setMode(kKwpCaretText);
  return 1;
}

// Extends the word chosen by selectWordAt as the pointer moves, keeping that word inside the
// range. It relies on wordDragLine, wordDragStart, wordDragEnd and wordDragY, which selectWordAt
// fills, and returns at once when no line is recorded.
void KwpView::wordSelectionDragStep(KrPainter*, const KrPoint& point) {
  if (caret == nullptr || m_pDoc == nullptr || wordDragLine == nullptr) return;
  if (caret->mode != kKwpCaretInsert && caret->mode != kKwpCaretText) return;
  if (m_pDoc->m_tableSel.hasBlock()) {
    m_pDoc->m_tableSel.endBlock(true);
    caret->setMode(kKwpCaretNone);
  }
  KwpViewEnv& env = KwpViewEnv::current();
  const bool insideArea = pointInClientArea(point, 12, 12);
  if (point.x == env.lastPoint.x && point.y == env.lastPoint.y && insideArea) {
    caret->setMode(kKwpCaretText);
    syncCurrentPageToCaret();
    return;
  }
  if (!insideArea) scrollBy(point, 20, 20);
  caret->clearMark();
  KwpPage* page = findPageAtPoint(point.x, point.y, true, nullptr, true);
  if (page == nullptr) return;
  KrPoint doc = point;
  screenToDocPoint(page, &doc);
  KwpFrame* target = dragFrameFor(this, caret->currentFrame(), page, doc);
  KwpTextPos pos;
  if (target == nullptr || hitTextPosition(target, point, &pos, false, false) == 0 || pos.line == nullptr) return;
  // The scroll offset is added so that the height compares with wordDragY, which was stored the
  // same way. If the press was at 300 unscrolled and the view then scrolled by 200 pixels, a
  // pointer at 150 counts as 350, which is below the press.
  const int32_t scrolledY = point.y + toPixels(scrollY, scaleY());
  // At or below the press height the range is fixed at the start of the word, above it at the end.
  // Fixing the same side in both cases would drop the word itself from a selection dragged upward.
  if (scrolledY >= wordDragY) {
    caret->setLine(pos.line, pos.offset, kKwpCaretText, true, false);
    caret->setSelection(wordDragLine, wordDragStart, -1);
  } else {
    caret->setLine(wordDragLine, wordDragEnd, kKwpCaretText, true, false);
    caret->setSelection(pos.line, pos.offset, -1);
  }
  env.lastPoint = point;
  {
    // An end that alone touches an inline object takes it in; a selection
    // of whole lines stays one.
    KwpLine* end = caret->caretLine;
    int32_t endOffset = caret->caretOffset;
    snapSelectionToObjects(&end, &endOffset);
    if (caret->wholeLines != 0) caret->extendToWholeLines();
  }
  if (pointerState == 11) {
    // The ends step over marks and objects onto text.
    while (caret->anchorOffset > 0 && !countsAsText(caret->anchorLine->getAt(caret->anchorOffset - 1))) {
      --caret->anchorOffset;
    }
    while (caret->caretOffset < caret->caretLine->getCount() &&
           !countsAsText(caret->caretLine->getAt(caret->caretOffset))) {
      ++caret->caretOffset;
    }
  }
  caret->setMode(kKwpCaretText);
  syncCurrentPageToCaret();
}

void KwpView::longPressCaretStep(int32_t x, int32_t y) {
  if (caret == nullptr) return;
  KwpViewEnv& env = KwpViewEnv::current();
  // The caret is aimed 40 units above the pointer: a pointer at y 200 places it at y 160. The
  // shifted point is also the one stored in lastPoint, so the test for an unmoved pointer compares
  // like with like.
  const KrPoint point(x, y - 40);
  const bool insideArea = pointInClientArea(point, 36, 24);
  if (point.x == env.lastPoint.x && point.y == env.lastPoint.y && insideArea) return;
  if (!insideArea) scrollBy(point, 20, 20);
  KwpLine* before = caret->caretLine;
  const int32_t beforeOffset = caret->caretOffset;
  // No frame is passed, so each step looks up the frame under the point again and the caret can
  // pass from one frame to the next. A redraw is requested only if the line or the offset has
  // changed.
  if (placeCaretAtScreen(nullptr, point, kKwpCaretInsert) != 0 &&
      (caret->caretLine != before || caret->caretOffset != beforeOffset)) {
    redrawKind = 13;
  }
  env.lastPoint = point;
}

void KwpView::updateDropCaret(KrPainter* target, const KrPoint& point) {
  KwpFrame* f = frameAtScreenPoint(point, false, 0);
  KwpTextPos pos;
  if (f == nullptr || !hasPlacedLines(f) || hitTextPosition(f, point, &pos, false, false) == 0 ||
      pos.line == nullptr) {
    // drawDropCaret runs while the fields still describe the old place; they are cleared after it.
    // The same order holds below when the caret moves, and reversing it would lose the place that
    // was drawn.
    drawDropCaret(target);
    dropCaretLine = nullptr;
    dropCaretPending = 0;
    return;
  }
  // An unchanged place returns before any drawing, so small pointer movements within one character
  // do not draw the caret again.
  if (pos.line == dropCaretLine && pos.offset == dropCaretOffset && pos.subIndex == dropCaretIndex) return;
  drawDropCaret(target);
  dropCaretLine = pos.line;
  dropCaretOffset = pos.offset;
  dropCaretIndex = pos.subIndex;
  drawDropCaretAt(target, pos.line, pos.offset);
  dropCaretPending = 1;
}

// ---- word and paragraph selection ----

void KwpView::selectAtPoint(KrPainter* target, const KrPoint& point, bool paragraph) {
  // Starts from a plain insert caret and does nothing in another caret mode or while findHitShown
  // is set. The mark and the mode are cleared first, and the selected paragraph or word then sets
  // the text mode again. A caret with wholeLines set takes the paragraph even if a word was asked
  // for.
  if (caret == nullptr || caret->mode != kKwpCaretInsert || findHitShown != 0) return;
  // Marked cells give way to the text selection.
  if (m_pDoc != nullptr && m_pDoc->m_tableSel.hasBlock()) m_pDoc->m_tableSel.endBlock(true);
  caret->clearMark();
  caret->setMode(kKwpCaretNone);
  if (caret->wholeLines != 0 || paragraph) {
    selectParagraphAt(target, point);
  } else {
    selectWordAt(target, point);
  }
  syncCurrentPageToCaret();
}

void KwpView::selectParagraphAt(KrPainter*, const KrPoint& point) {
  if (placeCaretAtScreen(nullptr, point, kKwpCaretInsert) == 0) return;
  KwpLine* first = caret->caretLine->getParaStart();
  KwpLine* last = caret->caretLine->getParaEnd();
  if (first == nullptr || last == nullptr) return;
  int32_t end = last->getCount();
  // The closing paragraph mark stays outside the selection: a last line of 12 characters with the
  // mark at index 11 ends at offset 11.
  if (end > 0 && isParaMark(last->getAt(end - 1))) --end;
  if (first == last && end == 0) return;  // an empty paragraph: a plain caret
  // The caret goes to the end of the last line and the anchor to offset 0 of the first. Unlike
  // selectWordAt, this leaves pointerState alone and records no word for a following drag.
  caret->setLine(last, end, kKwpCaretText, true, false);
  caret->setSelection(first, 0, -1);
  caret->setMode(kKwpCaretText);
}

void KwpView::selectWordAt(KrPainter*, const KrPoint& point) {
  if (placeCaretAtScreen(nullptr, point, kKwpCaretInsert) == 0) return;
  KwpLine* line = caret->caretLine;
  const int32_t n = line->getCount();
  // The logical index is preferred when the hit supplied one; -1 means that it did not. The clamp
  // keeps the value within the line, with n itself allowed as the place after the last character.
  int32_t at = caret->caretIndex != -1 ? caret->caretIndex : caret->caretOffset;
  at = std::clamp(at, 0, n);
  // At the end of the word the press may have landed after its last
  // letter: the word before counts.
  if ((at >= n || classAt(line, at) <= 0) && at > 0 && classAt(line, at - 1) > 0) --at;
  // Start and end grow outward over neighbours of the same class. In "one two" with a press at
  // index 5, and the space in another class than the letters, start goes back to 4 and end runs to
  // 7, one past the last letter.
  int32_t start = at, end = at;
  const KwpChar* under = line->getAt(at);
  const int32_t cls = classAt(line, at);
  if (!isParaMark(under) && cls >= 0) {
    while (start > 0 && classAt(line, start - 1) == cls) --start;
    while (end < n && classAt(line, end) == cls) ++end;
  } else if (isParaMark(under) && at == 0) {
    end = at;
  }
  if (start > 0 && fieldStart(line->getAt(start - 1))) --start;
  if (end < n && fieldEnd(line->getAt(end))) ++end;
  // Nothing was found to select. A line that holds a lone paragraph mark and has a neighbour in
  // the flow gets a text selection of zero length; in other cases a plain insert caret is placed.
  // No word is recorded and state 11 is not entered.
  if (start == end) {
    const bool onlyMark = n == 1 && isParaMark(line->getAt(0));
    if (onlyMark && (line->prevInFlow() != nullptr || line->nextInFlow() != nullptr)) {
      caret->setLine(line, 0, kKwpCaretText, true, false);
      caret->setSelection(line, 0, -1);
      caret->mode = kKwpCaretText;
    } else {
      caret->setLine(line, start, kKwpCaretInsert, true, false);
    }
    return;
  }
  caret->setLine(line, end, kKwpCaretText, true, false);
  caret->setSelection(line, start, -1);
  caret->setMode(kKwpCaretText);
  // The press point is stored with the scroll offset added, so it still names the same place in
  // the content after the view scrolls during the drag.
  wordDragX = point.x + toPixels(scrollX, scaleX());
  wordDragY = point.y + toPixels(scrollY, scaleY());
  wordDragLine = line;
  wordDragStart = start;
  wordDragEnd = end;
  prevPointerState = pointerState;
  // State 11 lets wordSelectionDragStep widen its ends onto text, and classifyPress still accepts
  // selection handles in it.
  pointerState = 11;
}

// Moves the caret end of a text range outward to the edge of its word and leaves the anchor where
// it is. The direction depends on which end comes first.
void KwpView::snapSelectionToWord() {
  if (caret == nullptr || caret->mode != kKwpCaretText || caret->anchorLine == nullptr ||
      caret->caretLine == nullptr) {
    return;
  }
  const bool swapped = !caret->isAnchorFirst();
  KwpLine* line = caret->caretLine;
  const int32_t n = line->getCount();
  int32_t at = std::clamp(caret->caretOffset, 0, n);
  if (!swapped) {
    // A caret right behind the closing marker of a field already stands at an edge and is left
    // there.
    if (at > 0 && fieldEnd(line->getAt(at - 1))) return;
    // The character before the caret decides, so an end already at the edge of a word does not run
    // into the next one. In "one two", with the space in its own class, a caret at 3 stays while
    // one at 5 moves to 7.
    const int32_t cls = classAt(line, at > 0 ? at - 1 : at);
    if (cls > 0) {
      while (at < n && !isParaMark(line->getAt(at)) && classAt(line, at) == cls) ++at;
    }
    // An empty range takes in one character, except at the end of the line where there is none to
    // take.
    if (line == caret->anchorLine && at == caret->anchorOffset && at < n) ++at;
  } else {
    const int32_t cls = classAt(line, at);
    if (cls > 0) {
      while (at > 0 && classAt(line, at - 1) == cls) --at;
    }
  }
  caret->caretOffset = at;
}

// Looks for the field linked to the frame and, when there is one, enters edit mode with the caret
// placed and returns 1. It follows no link itself. A frame without the 0x01 flag gives 0 before
// any field is read.
uint8_t KwpView::openFrameHyperlink(KwpFrame* frame) {
  if (frame == nullptr || m_pDoc == nullptr || (frame->m_nFlags3 & 0x01) == 0) return 0;
  // The frame's link is the field whose link word names the frame.
  for (uint32_t i = 1; i < m_pDoc->m_fields.count(); ++i) {
    KwpFieldBase* base = m_pDoc->m_fields.getAt(i);
    // The kind is checked before the cast because the list holds base pointers; entries of another
    // kind, and null ones, are passed over.
    KwpField* field = base != nullptr && base->fieldKind == KwpField::kKind ? static_cast<KwpField*>(base) : nullptr;
    if (field != nullptr && field->linkWord == frame->m_nId) {
      enterEditMode(true);
      return 1;
    }
  }
  return 0;
}

void KwpView::cancelPointer() {
  // A corner drag of the selected cells ends where it stands.
  if (pointerState == 19 && m_pDoc != nullptr) {
    KwpTableSelection& sel = m_pDoc->m_tableSel;
    if (sel.dragState() == 3) sel.setDragState(0);
    if (sel.drag().kind == 1) sel.drag().kind = 0;
    if (sel.drag().gesture == 3) sel.drag().gesture = 2;
    sel.normalize();
  }
  // The pointer record, the pending transform and the tap history are cleared together, so the
  // next press is not joined to the cancelled gesture or counted as its second tap.
  pointerRecord.reset();
  pendingTransform = PendingTransform();
  KwpPointerState::resetTapHistory();
  prevPointerState = pointerState;
  pointerState = 0;
  moved = 0;
  pressed = 0;
  dropCaretLine = nullptr;
  dropCaretOffset = 0;
  dropCaretIndex = -1;
  dropCaretPending = 0;
  redrawKind = 1;
  // A drag under way leaves no snapshot on the screen.
  endDragFeedback();
  if (caret != nullptr) caret->syncToView();
}

// Returns 0 when the point is on a handle or inside a selected frame and 1 otherwise, also without
// a document. Handles are checked for the whole ring first, since they reach beyond the rectangle
// that the second pass tests.
int32_t KwpView::isAwayFromSelection(int32_t x, int32_t y) {
  if (m_pDoc == nullptr) return 1;
  KwpObjRing& ring = m_pDoc->m_selFrames;
  const int32_t rx = static_cast<int32_t>(toTwips(handleReachX, scaleX()));
  const int32_t ry = static_cast<int32_t>(toTwips(handleReachY, scaleY()));
  for (KwpObjNode* n = ring.firstNode(); n != nullptr; n = ring.nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    // The point is converted anew for each frame, as selected frames may stand on different pages
    // with their own coordinates.
    KrPoint p(x, y);
    screenToDocPoint(f->getPage(), &p);
    const int32_t code = f->hitTestHandle(p.x, p.y, rx, ry);
    if (code >= 2 && code <= 10) return 0;
  }
  for (KwpObjNode* n = ring.firstNode(); n != nullptr; n = ring.nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    KrPoint p(x, y);
    screenToDocPoint(f->getPage(), &p);
    const KrRect& r = f->m_rect;
    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return 0;
  }
  return 1;
}
