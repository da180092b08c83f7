// What a press in object mode starts (selecting an object and preparing
// its move, grabbing a resize or rotation handle), and the two
// text-selection drags of edit mode: the drag that a second press starts,
// which extends the selection by words, with its move step and its end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/geometry/KrGeometry.h"

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"

using namespace kwpview;

namespace {

// Sorts a press in object mode into a selection, a move, a resize or a rotation, and carries a
// text selection along with the pointer. objectPress chooses by hit kind, pointerState and handle
// code; the start methods then store the starting geometry in the view and in the shared
// KwpViewEnv. The drag they begin is named by pointerState: 6 for a floating object's move, 8 for
// an inline one, 7 for a resize, 18 for a rotation. The selection drag works on the caret instead:
// each step moves it to the text under the pointer and puts the fixed end back, and the release
// settles the result.
bool busy() {
  const KwpEnvState* env = KwpEnvState::current();
  // Without a current environment state the answer is "not busy".
  return env != nullptr && env->m_bBusy != 0;
}

}  // namespace

// A result of 0 means that no action was started, which includes a press on empty space, although
// that press still clears the selection.
int32_t KwpView::objectPress(KwpViewerScroll* viewer, KrPainter* target, KwpPointerState* rec) {
  if (pointerMode != 0 || rec == nullptr || rec->hitPage == nullptr || m_pDoc == nullptr) return 0;
  KwpViewEnv::current().pressPoint = rec->pressPoint;
  KwpFrame* first = m_pDoc->m_selFrames.firstItem();
  if (first != nullptr && first->getPage() != rec->hitPage) {
    // Read before clearSelection empties the list. Selecting an inline object puts the caret in
    // kKwpCaretObjects mode, so that mode has to go along with the selection.
    const bool wasInline = first->isInline();
    clearSelection();
    if (wasInline && caret != nullptr) caret->setMode(kKwpCaretNone);
  }
  dropCaretLine = nullptr;
  dropCaretOffset = 0;
  dropCaretIndex = -1;
  if (rec->hitKind == kKwpHitNone) {
    // A redraw is requested just when there was a selection to remove.
    if (m_pDoc->m_selFrames.firstItem() != nullptr) {
      clearSelection();
      redrawKind = 1;
    }
    if (caret != nullptr) caret->setMode(kKwpCaretNone);
    return 0;
  }
  // Editing headers and footers without the pen's draw mode: a press only
  // selects (and moves what the move allows).
  if (!busy() && getEditFrameKind(nullptr) != 0 && m_pDoc->m_nPenDrawMode == 0) {
    // This path skips the handle tests below. With m_nPenDrawMode at 0, startMove refuses while
    // headerFooterEditing is set, so the object ends up selected but no drag begins.
    return selectForMove(target, rec);
  }
  if (pointerState == 0) {
    // Tested ahead of the handles: a press on the text of an object with this flag opens its link
    // and starts no drag.
    if (rec->hitKind == kKwpHitObjectText && rec->hitFrame != nullptr &&
        (rec->hitFrame->m_nFlags3 & 0x01) != 0) {
      clearSelection();
      openFrameHyperlink(rec->hitFrame);
      return 1;
    }
    if (rec->handleCode == 10 && rec->hitFrame != nullptr) return startRotation(viewer, target, rec);
    // No test of hitFrame is needed here, as startResize makes its own.
    if (rec->handleCode >= 2 && rec->handleCode <= 9) return startResize(viewer, target, rec);
    if (rec->handleCode >= kFirstAdjustHandle && rec->handleCode <= kLastAdjustHandle && rec->hitFrame != nullptr) {
      rec->message = kKwpMsgPress;
      adjustHandleStep(target, drawingTarget(target), rec);
      return 1;
    }
    return selectForMove(target, rec);
  }
  if (pointerState == 3 || pointerState == 4) {
    // Table drawing: the drag starts its cell range at the press.
    startCellSelection(rec);
    return 1;
  }
  // In the remaining pointer states handle codes are ignored, and a press on a handle is treated
  // like one on the object.
  return selectForMove(target, rec);
}

int32_t KwpView::selectForMove(KrPainter* target, KwpPointerState* rec) {
  if (pointerMode != 0 || rec == nullptr || rec->hitPage == nullptr || rec->hitFrame == nullptr) return 0;
  // Other hit kinds count as handled, with selection and state left alone.
  if (rec->hitKind != kKwpHitObject && rec->hitKind != kKwpHitInline) return 1;
  KwpFrame* f = rec->hitFrame;
  // A frame outside the selection replaces it. One that is already selected leaves the list as it
  // is, so a group of selected frames survives the press.
  if (m_pDoc->m_selFrames.findNode(f) == nullptr) {
    if (caret != nullptr) caret->setMode(kKwpCaretNone);
    clearSelection();
    if (f->isInline() && f->m_pAnchorLine != nullptr && caret != nullptr) {
      KwpLine* line = f->m_pAnchorLine;
      // The stored index may lie past the end of the line, so it is capped: index 12 in a line
      // with a count of 9 gives 9.
      const int32_t at = std::min<int32_t>(f->m_nAnchorIndex, line->getCount());
      caret->setLine(line, at, kKwpCaretNone, false, false);
      caret->mode = kKwpCaretObjects;
    }
    m_pDoc->m_selFrames.append(f);
    rec->dragKind = m_pDoc->m_selFrames.getCount() == 1 && f->isLine() ? 3 : 2;
    prevPointerState = pointerState;
    pointerState = 0;
  } else {
    rec->dragKind = 3;
  }
  return startMove(target, rec);
}

// Both refusals come before any field is written, so a refused move leaves pointerState as it was.
int32_t KwpView::startMove(KrPainter*, KwpPointerState* rec) {
  if (pointerMode != 0 || rec == nullptr) return 0;
  // While headers and footers are edited, objects move only in the pen's
  // first draw mode.
  if (headerFooterEditing != 0 && (m_pDoc == nullptr || (m_pDoc->m_nPenDrawMode & 1) == 0)) return 0;
  editPage = rec->hitPage;
  editFrame = rec->hitFrame;
  KwpViewEnv::current().pressPoint = rec->pressPoint;
  prevPointerState = pointerState;
  if (editFrame != nullptr && editFrame->isInline()) {
    // An object in the text moves as text.
    dropCaretLine = nullptr;
    dropCaretPending = 0;
    dragCur = rec->pressPoint;
    pointerState = 8;
  } else {
    // downPoint is in document units, while dragCur keeps the press point as it came from the
    // pointer.
    downPoint = rec->docPoint;
    dragCur = rec->pressPoint;
    pointerState = 6;
    if (getOption(21) != 0) collectGuideTargets(editPage);
    // The connector ends are recorded before the objects start to move.
    if (m_pDoc != nullptr) saveConnectorEnds(&m_pDoc->m_selFrames);
  }
  redrawKind = 18;
  return 1;
}

int32_t KwpView::startResize(KwpViewerScroll*, KrPainter*, KwpPointerState* rec) {
  if (pointerMode != 0 || rec == nullptr || rec->hitPage == nullptr || rec->hitFrame == nullptr) return 0;
  if (pointerState != 0 && pointerState != 2) return 0;
  editPage = rec->hitPage;
  editFrame = rec->hitFrame;
  resizeScaleX = resizeScaleY = 1.0f;
  // All the drag points start equal, so the first step measures its distance from the press
  // itself.
  downPoint = dragStart = dragAnchor = dragPrev = rec->docPoint;
  dragCur = rec->pressPoint;
  oldFrameWidth = editFrame->m_rect.right - editFrame->m_rect.left;
  oldFrameHeight = editFrame->m_rect.bottom - editFrame->m_rect.top;
  // docToScreenRect changes the rectangle it is given, so it gets a copy and the frame keeps its
  // document units.
  KrRect r = editFrame->m_rect;
  docToScreenRect(editPage, &r);
  KwpViewEnv& env = KwpViewEnv::current();
  env.pressPoint = rec->pressPoint;
  // The anchor is a corner that the handle does not move, and anchorCode names the opposite
  // handle: 2 with 3, 4 with 5, 6 with 8, 7 with 9. For a screen box from (100, 50) to (300, 200),
  // handle 4 gives the anchor (300, 200), code 5 and the dragged corner (100, 50). Handles 6 to 9
  // leave draggedCorner untouched.
  switch (rec->handleCode) {
    case 2: env.anchorPoint = KrPoint(r.right, r.top); env.anchorCode = 3; env.draggedCorner = KrPoint(r.left, r.bottom); break;
    case 3: env.anchorPoint = KrPoint(r.left, r.bottom); env.anchorCode = 2; env.draggedCorner = KrPoint(r.right, r.top); break;
    case 4: env.anchorPoint = KrPoint(r.right, r.bottom); env.anchorCode = 5; env.draggedCorner = KrPoint(r.left, r.top); break;
    case 5: env.anchorPoint = KrPoint(r.left, r.top); env.anchorCode = 4; env.draggedCorner = KrPoint(r.right, r.bottom); break;
    case 6: env.anchorPoint = KrPoint(r.right, r.bottom); env.anchorCode = 8; break;
    case 7: env.anchorPoint = KrPoint(r.left, r.bottom); env.anchorCode = 9; break;
    case 8: env.anchorPoint = KrPoint(r.left, r.top); env.anchorCode = 6; break;
    case 9: env.anchorPoint = KrPoint(r.right, r.top); env.anchorCode = 7; break;
    default:
      // Leaves before pointerState changes, so an unknown handle starts no resize.
      return 0;
  }
  // A line's end under the press is grabbed: the press point, turned back
  // with the line, within 2 twips of it on both axes.
  dragLineStart = dragLineEnd = 0;
  if (editFrame->isLine()) {
    if (const auto* line = dynamic_cast<const KwpLineShape*>(KrDrawShape::ofFrame(editFrame))) {
      const KrRect& fr = editFrame->m_rect;
      // The shape stores its ends relative to the frame's top left corner; here they become
      // document points.
      lineStart = KrPoint(fr.left + line->m_start.x, fr.top + line->m_start.y);
      lineEnd = KrPoint(fr.left + line->m_end.x, fr.top + line->m_end.y);
    }
    KrPoint p = rec->docPoint;
    const int32_t angle = NormalizeAngle360(editFrame);
    if (angle != 0) {
      const KrPoint c = editFrame->m_rect.center();
      // The stored ends are those of the unturned line, so the press is turned back about the
      // centre before comparing. At 180 degrees about (500, 500), a press at (900, 600) becomes
      // (100, 400).
      RotatePointDeg(-angle, c.x, c.y, rec->docPoint.x, rec->docPoint.y, &p.x, &p.y);
    }
    const auto near = [&p](const KrPoint& q) {
      // The 64-bit difference cannot overflow for points far apart. With an end at x = 1000, a
      // press at 1002 still counts and one at 1003 does not.
      return std::llabs(int64_t(p.x) - q.x) <= 2 && std::llabs(int64_t(p.y) - q.y) <= 2;
    };
    // The start is tried first and wins on a very short line where both ends are near, so at most
    // one flag is set.
    if (near(lineStart)) {
      dragLineStart = 1;
    } else if (near(lineEnd)) {
      dragLineEnd = 1;
    }
    lineStartMoved = lineStart;
    lineEndMoved = lineEnd;
  }
  if (getOption(21) != 0) collectGuideTargets(editPage);
  if (m_pDoc != nullptr) saveConnectorEnds(&m_pDoc->m_selFrames);
  prevPointerState = pointerState;
  // Set after the last early return, so state 7 implies that the fields above are filled.
  pointerState = 7;
  redrawKind = 18;
  return 1;
}

int32_t KwpView::startRotation(KwpViewerScroll*, KrPainter*, KwpPointerState* rec) {
  if (pointerMode != 0 || rec == nullptr || rec->hitPage == nullptr || rec->hitFrame == nullptr) return 0;
  if (pointerState != 0 && pointerState != 2) return 0;
  editPage = rec->hitPage;
  editFrame = rec->hitFrame;
  KwpViewEnv& env = KwpViewEnv::current();
  // Both entries begin with the frame's present angle, so the turn starts from no difference.
  env.rotationStart[0] = env.rotationStart[1] = NormalizeAngle360(editFrame);
  if (m_pDoc != nullptr) saveConnectorEnds(&m_pDoc->m_selFrames);
  prevPointerState = pointerState;
  pointerState = 18;
  redrawKind = 18;
  return 1;
}

// ---- the selection drags of edit mode ----

void KwpView::selectionDragStep(KwpViewerScroll*, KrPainter*, const KrPoint& point) {
  if (caret == nullptr || m_pDoc == nullptr) return;
  KwpViewEnv& env = KwpViewEnv::current();
  const bool nearEdge = !pointInClientArea(point, 12, 12);
  // A drag that begins with a plain insertion caret fixes the selection's start at the caret.
  if (caret->mode == kKwpCaretInsert) caret->setSelection(caret->caretLine, caret->caretOffset, -1);
  // An unmoved pointer changes nothing, except near the edge, where scrolling brings new text
  // under a pointer that stands still.
  if (point.x == env.markPoint.x && point.y == env.markPoint.y && !nearEdge) {
    caret->setMode(kKwpCaretText);
    return;
  }
  if (nearEdge) {
    // A column selection keeps no range while the view scrolls under it.
    if (dragAnchorValid != 0) caret->setMode(kKwpCaretNone);
    scrollBy(point, 20, 20);
    if (dragAnchorValid != 0) caret->setMode(kKwpCaretText);
  }
  // Looked up after the scroll, which may have brought another page under the point.
  KwpPage* page = findPageAtPoint(point.x, point.y, true, nullptr, true);
  if (page == nullptr) return;
  KrPoint doc = point;
  screenToDocPoint(page, &doc);
  // The fixed end is kept aside while setLine moves the caret, then restored by setSelection.
  KwpLine* anchorLine = caret->anchorLine;
  const int32_t anchorOffset = caret->anchorOffset;
  const int32_t anchorIndex = caret->anchorIndex;
  KwpFrame* current = caret->currentFrame();
  KwpFrame* frame = current;
  if (current == nullptr || !onPage(current, page) || doc.x < current->m_rect.left ||
      doc.x > current->m_rect.right || doc.y < current->m_rect.top || doc.y > current->m_rect.bottom) {
    frame = textFrameAtPoint(page, nullptr, doc, false, current != nullptr && current->m_nType == kKwpFrameBody);
    // The selection does not cross into a frame of another type: a drag from body text over such a
    // frame goes on in the body frame.
    if (frame == nullptr || (current != nullptr && frame->m_nType != current->m_nType)) frame = current;
  }
  KwpTextPos pos;
  // On a miss markPoint keeps its old value, so the next step at this same point is not taken for
  // an unmoved pointer.
  if (frame == nullptr || hitTextPosition(frame, point, &pos, false, false) == 0 || pos.line == nullptr) return;
  caret->setLine(pos.line, pos.offset, kKwpCaretText, true, false);
  caret->setSelection(anchorLine, anchorOffset, anchorIndex);
  env.markPoint = point;
  KwpLine* end = caret->caretLine;
  int32_t endOffset = caret->caretOffset;
  snapSelectionToObjects(&end, &endOffset);
  if (caret->wholeLines != 0) caret->extendToWholeLines();
  if (ToolNumber(m_pDoc) != 10 && pointerLongPress == 0) {
    noteSelectionChange(dragAnchorLine, caret->caretLine, dragAnchorOffset, caret->caretOffset, -1, -1);
  } else if (pointerLongPress != 0) {
    snapSelectionToWord();
  }
  if (dragAnchorLine != caret->caretLine || dragAnchorOffset != caret->caretOffset) {
    noteSelectionChange(dragAnchorLine, caret->caretLine, dragAnchorOffset, caret->caretOffset, -1, -1);
  }
  // Despite their names these hold the caret's place after the latest step. The selection's fixed
  // end is caret->anchorLine and anchorOffset.
  dragAnchorLine = caret->caretLine;
  dragAnchorOffset = caret->caretOffset;
  caret->setMode(kKwpCaretText);
}

void KwpView::selectionDragEnd(KrPainter*, const KrPoint& point, int32_t) {
  if (caret == nullptr || m_pDoc == nullptr) return;
  KwpLine* startLine = caret->anchorLine;
  const int32_t startOffset = caret->anchorOffset;
  const int32_t startIndex = caret->anchorIndex;
  KwpLine* wasLine = caret->caretLine;
  const int32_t wasOffset = caret->caretOffset;
  KwpFrame* frame = caret->currentFrame();
  KwpTextPos pos;
  // The release is tested against the caret's own frame alone. If it hits no text there, the
  // position of the last step stands.
  if (startLine != nullptr && frame != nullptr && hitTextPosition(frame, point, &pos, false, false) != 0 &&
      pos.line != nullptr) {
    caret->setLine(pos.line, pos.offset, kKwpCaretText, true, false);
    caret->setSelection(startLine, startOffset, startIndex);
    if (pointerLongPress != 0) snapSelectionToWord();
  }
  if (caret->mode == kKwpCaretText && caret->anchorLine != nullptr) {
    noteSelectionChange(dragAnchorLine, caret->caretLine, dragAnchorOffset, caret->caretOffset, -1, -1);
    dragAnchorLine = nullptr;
    const bool empty = caret->anchorLine == caret->caretLine && caret->anchorOffset == caret->caretOffset;
    // A drag that ends where it began, say with both ends at offset 5 of one line, becomes an
    // insertion caret again unless it came from a long press.
    if (empty && pointerLongPress == 0) {
      caret->setLine(caret->caretLine, caret->caretOffset, kKwpCaretInsert, true, false);
      scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
    } else if (wasLine != caret->caretLine || wasOffset != caret->caretOffset || !empty) {
      caret->setMode(kKwpCaretText);
      dragAnchorValid = 0;
    }
  }
  redrawKind = 1;
}

void KwpView::appendConnectorEnd(std::vector<ConnectorEnds>* list, const ConnectorEnds& record) {
  // The list stores its own copy of the record; a null list is ignored.
  if (list != nullptr) list->push_back(record);
}
