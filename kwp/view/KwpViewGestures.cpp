// The pointer gestures of the view: the press, move, release and second
// press handlers turn the host's pointer events into editing gestures
// (caret placement, selection drags, object selection and moves, text
// drags, header and footer entry, panning), by pointer mode and pointer
// action, and leave the view's answer in redrawKind:
//   0 nothing, 1 repaint, 13 a tap in the caret's frame, 18 the view drew
//   what was needed, 19 the view panned.
// The drawing tools (pointer modes 2 to 15) hand their presses, moves and
// releases to the drawing gestures (KwpViewInk.cpp, KwpViewDrawnShapes.cpp);
// a drag over table cells extends no cell range here.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"
#include "kwp/view/KwpViewerScroll.h"

using namespace kwpview;

namespace {

bool busy() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bBusy != 0;
}

// Whether a text search marks the document (the find-and-replace mode).
bool findReplace(const KwpDoc* doc) { return doc != nullptr && (doc->m_state[2] & 0x10) != 0; }

bool drawingMode(int32_t mode) { return mode >= 2; }

// The frames a tap in object mode enters: text of the body, boxes, tables
// and their cells, notes, headers and footers.
bool takesTapIntoText(const KwpFrame* f) {
  if (f == nullptr) return false;
  switch (f->m_nType) {
    case kKwpFrameBody: case kKwpFrameTextBox: case kKwpFrameTable: case kKwpFrameCell:
    case kKwpFrameNotes: case kKwpFrameHeader: case kKwpFrameFooter:
      return true;
    default:
      return false;
  }
}

// Tool 9 outside free drawing: a tap deletes a drawn object.
bool objectEraser(const KwpView* view, const KwpDoc* doc) {
  return view->pointerMode < 2 && ToolNumber(doc) == 9;
}

// The objects the eraser takes: the pen's drawings (free-drawn ink among
// them), in a station view those drawn during the show.
bool erasable(const KwpView* view, const KwpFrame* f) {
  if (view->dualView != 0 || view->showRunning()) return (f->m_nPenFlags & KwpFrame::kPenShowStroke) != 0;
  return (f->m_nPenFlags & KwpFrame::kPenDrawing) != 0 || f->m_nType == kKwpFrameInk;
}

// The pen tool drawing a path clicked point by point or drawn in several
// strokes: its pointer events go to the pen gesture.
bool penPath(const KwpView* view, const KwpDoc* doc) {
  return view->pointerMode == 13 && doc != nullptr && (doc->m_nFreeDrawKind == 1 || doc->m_nFreeDrawKind == 2);
}

// The cell of the table being selected under a screen point; with clamp
// the point is first brought into the screen rectangle of the table part
// holding the moving corner, so a drag past the table's edge keeps
// extending to its outer cells.
KwpCell* selectionCellAt(KwpView* view, KwpTableSelection& sel, KrPoint point, bool clamp) {
  KwpCell* focus = sel.focusCell();
  const KwpFrame* table = focus != nullptr ? focus->getTableFrame() : nullptr;
  KwpPage* page = table != nullptr ? table->storedPage() : nullptr;
  if (clamp && page != nullptr) {
    KrRect r = table->m_rect;
    view->docToScreenRect(page, &r);
    point.x = std::clamp(point.x, r.left, std::max(r.left, r.right - 1));
    point.y = std::clamp(point.y, r.top, std::max(r.top, r.bottom - 1));
  } else {
    page = view->findPageAtPoint(point.x, point.y, true, nullptr, true);
  }
  if (page == nullptr) return nullptr;
  view->screenToDocPoint(page, &point);
  KwpFrame* f = sel.cellFrameHit(page, point.x, point.y, nullptr);
  return f != nullptr ? f->m_pCell : nullptr;
}

// The table whose cells are selected, when the frame shows a part of it.
bool holdsCellsOf(KwpTableSelection& sel, const KwpFrame* f) {
  KwpTable* held = sel.hasBlock() ? sel.currentTable() : nullptr;
  KwpTable* shown = f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
  return held != nullptr && shown != nullptr && held->firstPart() == shown->firstPart();
}

// A corner drag of the selected cells is over: the layer leaves its
// extending state and the drag record its corner gesture.
void endCornerDrag(KwpTableSelection& sel) {
  if (sel.drag().kind == 1) sel.drag().kind = 0;
  if (sel.drag().gesture == 3) sel.drag().gesture = 2;
  if (sel.dragState() == 3) sel.setDragState(0);
}

// Whether frame a lies below frame b in the stacking order: by place in
// their list when they share one, else by their order keys.
bool liesBelow(const KwpFrame* a, const KwpFrame* b) {
  if (a->m_pOwner != nullptr && a->m_pOwner == b->m_pOwner) {
    for (const KwpFrame* f = a->m_pOwner->first(); f != nullptr; f = a->m_pOwner->next(f)) {
      if (f == a) return true;
      if (f == b) return false;
    }
    return false;
  }
  return a->m_nOrderKey < b->m_nOrderKey;
}

// A tap in multi-select adds the frame to the object selection: never a
// frame inline with text, a table outside slides, or to a lone inline
// object; never an eleventh object (the host hears of the limit and the
// selection stays) nor one from another page than the last selected. The
// selection is kept front to back. A tap that adds nothing for any other
// reason ends the multi-selection with an empty selection.
void addToMultiSelection(KwpView* view, KwpDoc* doc, KwpFrame* f) {
  KwpObjRing& sel = doc->m_selFrames;
  KwpFrame* last = sel.lastItem();
  if (sel.getCount() >= 10) {
    view->setMultiSelect(true);
    KwpPostCoreNotify(1);
    return;
  }
  const bool refused = f->isInline() || (f->m_nType == kKwpFrameTable && doc->m_nViewKind != 3) ||
                       (sel.getCount() == 1 && sel.firstItem()->isInline()) ||
                       (last != nullptr && last->getPage() != f->getPage());
  if (refused) {
    view->clearSelection();
    view->setMultiSelect(false);
    return;
  }
  for (KwpObjNode* n = sel.firstNode(); n != nullptr; n = sel.nextNode(n)) {
    if (n->item != nullptr && liesBelow(n->item, f)) {
      sel.insertNodeBefore(n, KwpObjNode::create(f));
      return;
    }
  }
  sel.append(f);
}

}  // namespace

void KwpView::resetPointerState() {
  pointerRecord.reset();
  pendingTransform = PendingTransform();
  pressed = moved = 0;
  multiSelect = 0;
  savedAnchorCode = 255;
  containerFrame = nullptr;
  markingState = 0;
  pointerLongPress = 0;
  dragAnchorLine = nullptr;
  dragAnchorOffset = 0;
  dragAnchorIndex = -1;
  dragAnchorValid = 0;
  moveCounter = 0;
  immediateDrag = 0;
  flickActive = caretPending = imageDirty = redrawPending = flickStarted = objectTapped = 0;
  downMode = downModeSaved = 0;
  downTextFrame = downFrame = nullptr;
  editPage = nullptr;
  editFrame = nullptr;
  dragLineStart = dragLineEnd = 0;
  rectList.clear();
  wordDragLine = nullptr;
  dropCaretLine = nullptr;
  dropCaretPending = 0;
  dropCaretIndex = -1;
  headerFooterEditing = 0;
  snapshotKind = 0;
  headerFooterSnapshot.clear();
  requestedZoom = 0;
  flickVelocityX = flickVelocityY = 0;
}

// ---- press ----

void KwpView::onPointerDown(KwpViewerScroll* viewer, KrPainter* target, int32_t smallValue,
                            int32_t keyState, int32_t x, int32_t y, int32_t flag, int32_t extra1,
                            int32_t extra2) {
  (void)smallValue;
  (void)flag;
  if (m_pDoc == nullptr) return;
  KwpPointerState& rec = pointerRecord;
  downOriginX = originX;
  downOriginY = originY;
  // A drag whose release never came leaves the screen as it was before it.
  if (pointerMode == 0 && (pointerState == 6 || pointerState == 7 || pointerState == 18 || pointerState == 20)) {
    endDragFeedback();
  }
  // A slide show takes presses only for the pen and the object eraser.
  if ((dualView != 0 || showRunning()) && !drawingToolActive() &&
      !(pointerMode != 15 && m_pDoc->m_pen.mode == 9)) {
    return;
  }
  if (pointerState == 9 && (pointerMode == 4 || pointerMode == 8 || pointerMode == 9 ||
                            pointerMode == 11 || pointerMode == 12)) {
    return;
  }
  // The press goes into the pointer record.
  auto notePress = [&]() {
    rec.pressPoint = rec.currentPoint = KrPoint(x, y);
    rec.message = kKwpMsgPress;
    rec.keyState = keyState;
    rec.extra1 = extra1;
    rec.extra2 = extra2;
    rec.classifyTap(true);
    redrawPending = 0;
    pressed = 1;
  };
  if (penPath(this, m_pDoc)) {
    // A path in progress keeps its record and its page; a flag left over
    // from a record that no longer holds a path starts a new one.
    const bool going = m_pDoc->m_bStrokeInProgress != 0 && !rec.points.empty() && rec.hitPage != nullptr;
    if (!going) {
      m_pDoc->m_bStrokeInProgress = 0;
      rec.reset();
      freeDragImages();
    }
    notePress();
    if (!going) rec.hitPage = findPageAtPoint(x, y, false, nullptr, true);
    penGesture(target, &rec);
    return;
  }
  rec.reset();
  // A new press starts without the snapshots of the last drag.
  freeDragImages();
  pendingTransform = PendingTransform();
  notePress();
  prevCurrentPage = currentPage;
  updatePageEdgeFlags();
  if (findReplace(m_pDoc)) {
    moved = 0;
    prevPointerState = pointerState;
    pointerState = 10;
    return;
  }
  if (pointerMode == 15 || pointerMode == 13) {
    // Free drawing and the pen tool: the stroke starts on the page under
    // the press.
    startDrawingGesture(target, &rec);
    return;
  }
  if (isTwoPointTool(pointerMode)) {
    startShapeDrawing(x, y);
    return;
  }
  if (isClickTool(pointerMode)) {
    // The first click starts the gesture; later ones add at their release.
    if (pointerState != 9) startShapeDrawing(x, y);
    return;
  }
  // The other drawing modes (14, 16 and above) start no gesture at a press.
  if (drawingMode(pointerMode) && pointerMode != 1) return;
  if (flickActive != 0) {
    const int32_t before = currentPage;
    KwpPage* page = findPageAtPoint(x, y, true, nullptr, true);
    updateCurrentPage(target, page, 0);
    if (currentPage != before) redrawKind = 18;
    stopFlick(true, false);
    return;
  }
  KwpViewEnv& env = KwpViewEnv::current();
  env.pressPointSet = false;
  moved = 0;
  if (keyState == 27) return;
  // A corner drag whose release never came is over: this press is a new
  // gesture.
  if (pointerState == 19) {
    endCornerDrag(m_pDoc->m_tableSel);
    prevPointerState = pointerState;
    pointerState = 0;
  }
  classifyPress(&rec, 0, false);
  if (rec.pendingFrame == rec.hitFrame) rec.pendingFrame = nullptr;
  if (rec.hitPage != nullptr) updateCurrentPage(target, rec.hitPage, 0);
  env.pressPoint = KrPoint(x, y);
  env.pressPointSet = true;
  dragCur = KrPoint(x, y);
  // With cells of the table selected (and no object), a press on the
  // table is a tap or a pan in object mode: the release picks the cell
  // under it.
  if (m_pDoc->m_selFrames.firstItem() == nullptr && holdsCellsOf(m_pDoc->m_tableSel, rec.hitFrame)) {
    pointerMode = 0;
    prevPointerState = pointerState;
    pointerState = 10;
    return;
  }
  // The object eraser takes only a drawn object: it becomes the one
  // selected, and the release deletes it.
  if (objectEraser(this, m_pDoc) && rec.hitFrame != nullptr && erasable(this, rec.hitFrame)) {
    m_pDoc->m_selFrames.clear(false);
    m_pDoc->m_selFrames.append(rec.hitFrame);
    redrawKind = 18;
    renderDualViewPage();
  }
  // Pen marking: a press in text arms the marking drag from that point.
  if (ToolNumber(m_pDoc) == 10 && rec.hitFrame != nullptr && bearsText(rec.hitFrame) && caret != nullptr) {
    moved = 1;
    caret->setFrame(rec.hitFrame);
    placeCaretAtScreen(rec.hitFrame, KrPoint(x, y), kKwpCaretInsert);
    beginSelectionDrag(target, KrPoint(x, y));
    markingState = 4;
    return;
  }
  KwpFrame* selected = m_pDoc->m_selFrames.firstItem();
  if (selected != nullptr && rec.hitFrame != nullptr) {
    objectTapped = 1;
    pointerMode = 0;
  }
  switch (pointerState) {
    case 13:
      return;  // the handle drag runs on the moves
    case 19: {
      // A corner of the selected cells: the layer lets the other corner
      // stay and the grabbed one follow the pointer.
      KwpFrame* f = rec.hitFrame;
      KwpTableSelection& sel = m_pDoc->m_tableSel;
      if (f == nullptr || f->m_nType != kKwpFrameCell || sel.beginCornerDrag(f->m_pCell) == 0) {
        endCornerDrag(sel);
        prevPointerState = pointerState;
        pointerState = 0;
        return;
      }
      // The mode stays: selected cells are edited in either.
      redrawKind = 18;
      return;
    }
    case 14:
      // Cell ranges along a handle belong to the viewer's border drags,
      // which take those handles before the view: the press is a plain one.
      prevPointerState = pointerState;
      pointerState = 0;
      break;
    case 3:
    case 4:
      break;
    default: {
      KwpFrame* f = rec.hitFrame;
      const bool textFrame = f != nullptr && (f->m_nType == kKwpFrameBody || f->m_nType == kKwpFrameNotes ||
                                              f->m_nType == kKwpFrameHeader || f->m_nType == kKwpFrameFooter);
      const bool isSelected = f != nullptr && m_pDoc->m_selFrames.findNode(f) != nullptr;
      if (multiSelect != 0 && f != nullptr && !isSelected && !textFrame) {
        // In multi-select a press on another object is a tap or a pan: the
        // release adds the object to the selection.
        prevPointerState = pointerState;
        pointerState = 10;
        return;
      }
      if ((f != nullptr && !isSelected && rec.hitKind != kKwpHitText && rec.hitKind != kKwpHitObjectText &&
           !bearsText(f)) ||
          textFrame) {
        prevPointerState = pointerState;
        pointerState = 0;
        if (textFrame && m_pDoc->m_nViewKind == 1) pointerMode = 1;
      } else if (pointerMode == 1 && (rec.hitKind == kKwpHitText ||
                                      (caret != nullptr && f != nullptr && f == caret->currentFrame()))) {
        prevPointerState = pointerState;
        pointerState = 0;
      } else if (f == nullptr || !isSelected) {
        if (f == nullptr || !bearsText(f)) {
          prevPointerState = pointerState;
          pointerState = 10;  // pan or tap
          return;
        }
        prevPointerState = pointerState;
        pointerState = 0;
      } else {
        prevPointerState = pointerState;
        pointerState = 0;
      }
      break;
    }
  }
  switchModeForPress(&rec);
  if (pointerMode == 0) {
    objectPress(viewer, target, &rec);
  } else if (pointerMode == 1) {
    if (redrawKind != 1) redrawKind = 0;
    if (caret != nullptr && caret->mode == kKwpCaretText) redrawKind = 1;
  }
}

// ---- move ----

void KwpView::onPointerMove(KwpViewerScroll* viewer, KrPainter* target, int32_t keyState, int32_t x,
                            int32_t y, int32_t extra1, int32_t extra2) {
  if (busy() || m_pDoc == nullptr) return;
  KwpPointerState& rec = pointerRecord;
  downOriginX = originX;
  downOriginY = originY;
  const KrPoint point(x, y);
  const KrPoint previous = rec.currentPoint;
  const bool samePoint = previous.x == x && previous.y == y;
  bool panBranch = false;
  // The object eraser drags nothing: it only notes that the pointer left
  // the press.
  if (objectEraser(this, m_pDoc)) {
    if (x != rec.pressPoint.x || y != rec.pressPoint.y) moved = 1;
    return;
  }
  if (isTwoPointTool(pointerMode) && pointerState == 9) {
    // The shape takes its extent at the release; the view stays put and
    // the band shows where it goes.
    rec.currentPoint = point;
    if (pointerMode == 4) {
      rubberBandLine(target, &rec);
    } else {
      rubberBandRect(target, &rec);
    }
    return;
  }
  if (penPath(this, m_pDoc)) {
    rec.currentPoint = point;
    rec.message = kKwpMsgMove;
    penGesture(target, &rec);
    return;
  }
  if (pointerMode == 13 && pointerState == 9) {
    rec.currentPoint = point;
    rec.message = kKwpMsgMove;
    penToolStep(target, &point.x, &point.y, 1, false);
    return;
  }
  if (isClickTool(pointerMode) && pointerState == 9) {
    rec.currentPoint = point;
    return;
  }
  if (pointerMode == 15 && pointerState == 9) {
    rec.currentPoint = point;
    rec.message = kKwpMsgMove;
    rec.extra1 = extra1;
    rec.extra2 = extra2;
    eventCreatePenDrawForDragged(target, &rec);
    return;
  }
  if (pressed != 0 && pointerState == 19) {
    // The grabbed corner of the selected cells follows the point, kept
    // inside the table.
    if (!samePoint) {
      moved = 1;
      KwpTableSelection& sel = m_pDoc->m_tableSel;
      KwpCell* focus = sel.focusCell();
      KwpCell* cell = selectionCellAt(this, sel, point, true);
      if (cell != nullptr && cell != focus && sel.pointerMove(cell, false) != 0) redrawKind = 1;
    }
    rec.currentPoint = point;
    return;
  }
  if (pressed != 0) {
    if (pointerMode == 1) {
      if ((ToolNumber(m_pDoc) == 10 || pointerLongPress != 0) && moved != 0 && markingState == 4) {
        selectionDragStep(viewer, target, point);
        rec.currentPoint = point;
        return;
      }
      if (pointerState == 13 && (rec.hitKind == kKwpHitStartHandle || rec.hitKind == kKwpHitEndHandle)) {
        const bool start = rec.hitKind == kKwpHitStartHandle;
        const KrPoint shifted(start ? x + handleOffsetX : x - handleOffsetX,
                              start ? y + handleOffsetY : y - handleOffsetY);
        selectionHandleDragStep(target, shifted, start ? 16 : 32);
        rec.currentPoint = point;
        return;
      }
      if (pointerState == 12) {
        longPressCaretStep(x, y);
        rec.currentPoint = point;
        return;
      }
      if (pointerState == 10 || samePoint) panBranch = true;
    } else if (drawingMode(pointerMode)) {
      panBranch = true;
    } else {
      if (rec.deferredFrame != nullptr && pointerState == 0) {
        rec.hitFrame = rec.deferredFrame;
        rec.deferredFrame = nullptr;
        prevPointerState = pointerState;
        pointerState = 6;
      }
      if (pointerState == 0 || pointerState == 10) panBranch = true;
      if (rec.hitFrame == nullptr) panBranch = true;
      // While headers and footers are edited an object moves only with the
      // pen's draw mode: without it the drag pans.
      if (rec.hitFrame != nullptr && headerFooterEditing != 0 && m_pDoc->m_nPenDrawMode == 0) {
        prevPointerState = pointerState;
        pointerState = 10;
        panBranch = true;
      }
    }
    if (panBranch) {
      if (pointerState == 10) {
        flickStarted = 1;
        if (!samePoint) moved = 1;
        int32_t result = 0;
        if (viewer != nullptr) result = panBy(viewer, previous.x - x, previous.y - y, false);
        if (result != 0 || viewer == nullptr) rec.currentPoint = point;
        return;
      }
      if (samePoint) return;
    }
  }
  if (pointerState == 11) {
    wordSelectionDragStep(target, point);
    rec.currentPoint = point;
    return;
  }
  switch (pointerState) {
    case 3: case 4: case 6: case 7: case 8: case 9: case 18: case 20:
      moved = 1;
      break;
    default: {
      // Any other action keeps only the press of the record.
      const KrPoint press = rec.pressPoint;
      KwpPage* page = rec.hitPage;
      KwpFrame* frame = rec.hitFrame;
      const uint8_t kind = rec.hitKind;
      rec.reset();
      rec.pressPoint = press;
      rec.hitPage = page;
      rec.hitFrame = frame;
      rec.hitKind = kind;
      break;
    }
  }
  rec.currentPoint = point;
  rec.message = kKwpMsgMove;
  rec.keyState = keyState;
  rec.extra1 = extra1;
  rec.extra2 = extra2;
  rec.classifyTap(true);
  if (pressed == 0) {
    classifyPress(&rec, 0, false);  // hover
    return;
  }
  if (pointerMode != 0) return;
  // A move does not scroll the page under the pen's first draw mode.
  if (pointerState != 7 && !(pointerState == 6 && (m_pDoc->m_nPenDrawMode & 1) != 0)) scrollBy(point, 20, 20);
  switch (pointerState) {
    case 3:
    case 4:
      // Table drawing: over a table the drag ranges its cells.
      if (cellRangeStep(viewer, nullptr, keyState, &rec)) redrawKind = 18;
      break;
    case 8:
      // The drop caret follows every tenth move, every move when asked
      // to, and at once when the page scrolled under it.
      if (redrawKind != 1 && immediateDrag == 0 && ++moveCounter < 10) {
        redrawKind = 0;
        return;
      }
      textDragStep(target, &rec);
      break;
    case 20:
      adjustHandleStep(target, drawingTarget(target), &rec);
      break;
    default:
      // Move, resize and rotation steps draw the dragged objects from
      // their snapshots (a move shows its guides too); the release commits.
      dragCur = point;
      if (pointerState == 6) guideMoveStep(point);
      if (pointerState == 7) {
        // Key value 17 resizes symmetrically about the centre (anchor 11)
        // while it is held; the real anchor waits in savedAnchorCode.
        KwpViewEnv& env = KwpViewEnv::current();
        if (keyState == 17 && env.anchorCode != 11) {
          savedAnchorCode = env.anchorCode;
          env.anchorCode = 11;
        } else if (keyState != 17 && env.anchorCode == 11) {
          env.anchorCode = static_cast<uint8_t>(oppositeHandle(oppositeHandle(savedAnchorCode)));
        }
      }
      objectDragPreviewStep(target, point);
      break;
  }
  moveCounter = 0;
  immediateDrag = 0;
}

// ---- release ----

void KwpView::onPointerUp(KwpViewerScroll* viewer, KrPainter* target, int32_t keyState, int32_t x,
                          int32_t y, int32_t extra1, int32_t extra2) {
  if (m_pDoc == nullptr) return;
  // A release ends any drag: nothing of it is drawn again.
  pendingTransform = PendingTransform();
  if (busy()) {
    pressed = 0;
    return;
  }
  KwpPointerState& rec = pointerRecord;
  const KrPoint point(x, y);
  // The action ends at the release point: the record takes the release.
  auto endActionAtRelease = [&]() {
    pressed = 0;
    prevPointerState = pointerState;
    pointerState = 0;
    rec.currentPoint = point;
    rec.message = kKwpMsgRelease;
    rec.classifyTap(false);
  };
  if (keyState == 27) {
    // A cancelled drag puts the screen back; a corner drag of selected
    // cells stops where it stands.
    endDragFeedback();
    if (pointerState == 19) {
      endCornerDrag(m_pDoc->m_tableSel);
      m_pDoc->m_tableSel.normalize();
      prevPointerState = pointerState;
      pointerState = 0;
    }
    redrawKind = 18;
    pressed = 0;
    return;
  }
  if (objectEraser(this, m_pDoc) && rec.hitFrame != nullptr) {
    pressed = 0;
    // Only a drawn object goes; the release does nothing else.
    if (!erasable(this, rec.hitFrame)) return;
    if (m_pDoc->m_selFrames.firstItem() != rec.hitFrame || m_pDoc->m_selFrames.getCount() != 1) {
      m_pDoc->m_selFrames.clear(false);
      m_pDoc->m_selFrames.append(rec.hitFrame);
    }
    deleteSelection(true);
    moved = 0;
    prevPointerState = pointerState;
    pointerState = 0;
    rec.reset();
    redrawKind = 18;
    renderDualViewPage();
    return;
  }
  if (findReplace(m_pDoc)) {
    redrawKind = 1;
    pressed = 0;
    return;
  }
  if (isTwoPointTool(pointerMode) && pointerState == 9) {
    pressed = 0;
    rec.currentPoint = point;
    rec.message = kKwpMsgRelease;
    finishShapeDrawing(x, y);
    return;
  }
  if (penPath(this, m_pDoc) && pointerState == 9) {
    pressed = 0;
    rec.currentPoint = point;
    rec.message = kKwpMsgRelease;
    penGesture(target, &rec);
    return;
  }
  if (pointerMode == 13 && pointerState == 9) {
    pressed = 0;
    rec.currentPoint = point;
    rec.message = kKwpMsgRelease;
    finishPenTool(target, &rec);
    return;
  }
  if (isClickTool(pointerMode) && pointerState == 9) {
    pressed = 0;
    rec.currentPoint = point;
    rec.message = kKwpMsgRelease;
    clickToolRelease(target, x, y);
    return;
  }
  if (pointerMode == 15 && pointerState == 9) {
    pressed = 0;
    rec.currentPoint = point;
    rec.message = kKwpMsgRelease;
    rec.extra1 = extra1;
    rec.extra2 = extra2;
    finishFreeDrawing(target, &rec);
    return;
  }
  auto genericEnd = [&]() {
    pressed = 0;
    rec.currentPoint = point;
    rec.pressPoint = point;
    rec.message = kKwpMsgRelease;
    rec.keyState = keyState;
    rec.extra1 = extra1;
    rec.extra2 = extra2;
    rec.classifyTap(false);
    if (pointerMode == 0 && pointerState == 8 && moved != 0) {
      // Moves the tenth-move rule held back still count: the drop caret
      // first goes to the release point, so a short drag drops too.
      if (moveCounter != 0) {
        rec.message = kKwpMsgMove;
        textDragStep(target, &rec);
        rec.message = kKwpMsgRelease;
        moveCounter = 0;
      }
      textDragStep(target, &rec);
    }
    if (currentPage != prevCurrentPage && redrawKind == 0) redrawKind = 18;
    moved = 0;
    pointerLongPress = 0;
    markingState = 0;
    dragAnchorLine = nullptr;
    prevPointerState = pointerState;
    pointerState = 0;
  };
  if (rec.hitPage == nullptr) {
    // A release off every page leaves edit mode.
    leaveEditMode();
    genericEnd();
    return;
  }
  updateCurrentPage(target, rec.hitPage, 0);

  // A shifted tap on a cell (or on a table, at the cell under the point)
  // extends the selected cells, or the caret's cell, to that cell.
  if (pressed != 0 && keyState == 16 && rec.hitFrame != nullptr) {
    KwpFrame* cellFrame = rec.hitFrame->m_nType == kKwpFrameCell ? rec.hitFrame : nullptr;
    if (rec.hitFrame->m_nType == kKwpFrameTable && rec.hitFrame->table() != nullptr) {
      KwpCellAddr at;
      KwpCell* under = rec.hitFrame->table()->cellAtPoint(rec.docPoint.x, rec.docPoint.y, at);
      cellFrame = under != nullptr ? under->m_pFrame : nullptr;
    }
    KwpTableSelection& sel = m_pDoc->m_tableSel;
    if (cellFrame != nullptr && cellFrame->m_pCell != nullptr && cellFrame->m_pCell->getTable() != nullptr) {
      sel.setView(this);
      if (sel.currentTable() == nullptr) sel.selectTable(cellFrame->m_pCell->getTable());
      if (sel.pointerExtend(cellFrame) != 0) {
        genericEnd();
        redrawKind = 1;
        return;
      }
    }
  }

  if (pressed != 0 && pointerMode == 1) {
    if (pointerState == 13 && (rec.hitKind == kKwpHitStartHandle || rec.hitKind == kKwpHitEndHandle)) {
      endActionAtRelease();
      if (caret == nullptr || caret->anchorLine == nullptr || caret->caretLine == nullptr) {
        redrawKind = 1;
        return;
      }
      caret->orderSelection();
      caret->setMode(kKwpCaretText);
      redrawKind = 1;
      return;
    }
  }
  if (pressed != 0 && pointerState == 19) {
    // The corner drag ends: a tap selects the cell under the point; after
    // a drag the block reaches the cell under the release point, or, off
    // the table, stays as the drag left it.
    KwpTableSelection& sel = m_pDoc->m_tableSel;
    endActionAtRelease();
    if (moved == 0) {
      KwpCell* cell = selectionCellAt(this, sel, point, false);
      endCornerDrag(sel);
      if (cell != nullptr) sel.selectCell(cell);
    } else {
      KwpCell* cell = selectionCellAt(this, sel, point, false);
      if (cell == nullptr || sel.extendTo(false, cell, false) == 0) sel.normalize();
      endCornerDrag(sel);
    }
    moved = 0;
    redrawKind = 1;
    return;
  }
  if (pressed != 0 && pointerMode == 0 && (pointerState == 3 || pointerState == 4)) {
    // Table drawing ends: a tap on a held table ranges its cells at the
    // point, and the stroke drawn over it is applied; a drag elsewhere with
    // action 3 draws a one-cell table in the dragged rectangle. The stroke
    // is dropped and the table let go either way.
    KwpTableSelection& tables = m_pDoc->m_tableSel;
    const int32_t action = pointerState;
    pressed = 0;
    prevPointerState = pointerState;
    pointerState = 0;
    rec.currentPoint = point;
    rec.message = kKwpMsgMove;
    rec.keyState = keyState;
    rec.classifyTap(false);
    if (tables.currentTable() != nullptr) {
      if (moved == 0) {
        pointerState = action;
        cellRangeStep(viewer, nullptr, keyState, &rec);
        pointerState = 0;
      }
      tables.applyPendingEdit();
    } else if (moved != 0 && action == 3) {
      finishTableDrawing(rec.hitPage, rec.pressPoint, point);
    }
    rec.message = kKwpMsgRelease;
    tables.dropPendingEdit();
    tables.selectTable(nullptr);
    moved = 0;
    redrawKind = 1;
    return;
  }
  // Dispatch by action.
  if (pressed != 0 && pointerState == 10) {
    pressed = 0;
    prevPointerState = pointerState;
    pointerState = 0;
    if (caretPending != 0 && caret != nullptr && caret->caretLine != nullptr) {
      caret->setLine(caret->caretLine, caret->caretOffset, kKwpCaretInsert, true, false);
      caretPending = 0;
    }
    if (moved != 0) {
      moved = 0;
      // What was held back while the pan ran is painted now, whole.
      if (redrawPending != 0 && (m_pDoc->m_nViewKind == 1 || m_pDoc->m_nViewKind == 3)) {
        imageDirty = 1;
        m_pDoc->requestRedraw(nullptr, false);
      }
      KwpFrame* sel = m_pDoc->m_selFrames.firstItem();
      if (sel != nullptr && sel->getPage() != nullptr && sel->getPage()->m_nPageNumber != currentPage) {
        clearSelection();
        redrawKind = 1;
      } else {
        redrawKind = 18;
      }
      rec.classifyTap(false);
      return;
    }
    if (rec.hitFrame == nullptr) {
      const bool range = caret != nullptr && caret->mode == kKwpCaretText;
      if (caret == nullptr || caret->mode == kKwpCaretNone || (range && findHitShown != 0)) {
        redrawKind = 18;
      } else {
        leaveEditMode();
        redrawKind = 1;
      }
      rec.classifyTap(false);
      return;
    }
    // A tap on a table whose cells are selected selects the cell under
    // it; a tap on another frame selects the frame.
    if (holdsCellsOf(m_pDoc->m_tableSel, rec.hitFrame)) {
      KwpCellAddr at;
      KwpCell* under = rec.hitFrame->table()->cellAtPoint(rec.docPoint.x, rec.docPoint.y, at);
      if (under != nullptr) {
        m_pDoc->m_tableSel.selectCell(under);
      } else {
        m_pDoc->m_tableSel.endBlock(false);
      }
      redrawKind = 1;
      rec.classifyTap(false);
      return;
    }
    if (multiSelect != 0) {
      if (m_pDoc->m_selFrames.findNode(rec.hitFrame) == nullptr) addToMultiSelection(this, m_pDoc, rec.hitFrame);
    } else {
      clearSelection();
      m_pDoc->m_selFrames.append(rec.hitFrame);
    }
    redrawKind = 1;
    rec.classifyTap(false);
    return;
  }
  if (pointerState == 12) {
    // The long-press zoom ends: the zoom from before is asked for again,
    // keeping the caret where it is.
    if (viewer != nullptr && requestedZoom > 0) {
      viewer->requestedZoom = requestedZoom;
      zoomKeepCaret(viewer);
    }
    requestedZoom = 0;
    pressed = 0;
    prevPointerState = pointerState;
    pointerState = 0;
    redrawKind = 1;
    return;
  }
  // A tap, without a move, on a text-bearing frame that was already
  // selected (drag kind 3, not a line) goes into its text; the first tap
  // only selects it.
  const bool wasSelected = rec.dragKind == 3 && rec.hitFrame != nullptr && !rec.hitFrame->isLine();
  if (pressed != 0 && moved == 0 && pointerMode == 0 && (pointerState == 6 || pointerState == 8) && wasSelected &&
      (takesTapIntoText(rec.hitFrame) || takesTapIntoText(rec.hitSubFrame))) {
    pointerMode = 1;
    freeDragImages();
  }
  if (pointerMode != 1) {
    // Object mode: the end of a move, resize or rotation drag commits it;
    // an adjustment drag applies its value.
    if (pressed != 0 && pointerState == 20) {
      rec.currentPoint = point;
      rec.message = kKwpMsgRelease;
      adjustHandleStep(target, drawingTarget(target), &rec);
      moved = 0;
    }
    if (pressed != 0 && moved != 0) {
      endDragFeedback();
      finishObjectDrag(point, keyState);
    }
    // A tap on a frame that is not selected selects it.
    if (pressed != 0 && moved == 0 && rec.hitFrame != nullptr &&
        m_pDoc->m_selFrames.findNode(rec.hitFrame) == nullptr && !bearsText(rec.hitFrame)) {
      if (multiSelect != 0) {
        addToMultiSelection(this, m_pDoc, rec.hitFrame);
      } else {
        clearSelection();
        m_pDoc->m_selFrames.append(rec.hitFrame);
      }
      redrawKind = 1;
    }
    genericEnd();
    return;
  }
  // Edit-mode release.
  if ((ToolNumber(m_pDoc) == 10 || pointerLongPress != 0) && moved != 0 && markingState == 4) {
    // A long press let go where it pressed keeps the word it selected.
    const bool stayed = pointerLongPress != 0 && point.x == rec.pressPoint.x && point.y == rec.pressPoint.y;
    if (!stayed) selectionDragEnd(target, point, 1);
    moved = 0;
    markingState = 0;
    pointerLongPress = 0;
    pressed = 0;
    prevPointerState = pointerState;
    pointerState = 0;
    rec.classifyTap(false);
    return;
  }
  if (moved != 0 || rec.hitFrame == nullptr || pressed == 0) {
    genericEnd();
    return;
  }
  const bool range = caret != nullptr && caret->mode == kKwpCaretText;
  if (!range) {
    if (m_pDoc->m_selFrames.firstItem() != nullptr) {
      clearSelection();
      setMultiSelect(false);
      redrawKind = 1;
    } else if (rec.pendingFrame != nullptr) {
      redrawKind = 1;
    } else if (caret != nullptr && rec.hitFrame == caret->currentFrame()) {
      redrawKind = 13;
    } else {
      redrawKind = 1;
    }
  } else if (rec.pendingFrame != nullptr) {
    redrawKind = 1;
  } else if (keyState == 16 && caret->currentFrame() != nullptr &&
             (rec.hitFrame == caret->currentFrame() ||
              (rec.hitFrame->m_nType == kKwpFrameBody && caret->currentFrame()->m_nType == kKwpFrameBody))) {
    extendSelectionToPoint(point);
    selectionDragEnd(target, point, 0);
    genericEnd();
    return;
  } else {
    caret->setMode(kKwpCaretInsert);
    redrawKind = 1;
  }
  KwpFrame* frame = rec.hitFrame;
  if (frame->isGroup() && rec.hitSubFrame != nullptr) frame = rec.hitSubFrame;
  if (rec.hitKind == kKwpHitInline) {
    genericEnd();
    return;
  }
  if (findHitShown == 0) {
    // Header and footer frames take the caret only while they are edited.
    const bool band = frame->m_nType == kKwpFrameHeader || frame->m_nType == kKwpFrameFooter;
    const bool editing = getEditFrameKind(nullptr) != 0;
    if (band == editing && placeCaretAtScreen(bearsText(frame) ? frame : nullptr, point, kKwpCaretInsert) != 0) {
      caret->syncToView();
      scrollToCaret(caret->caretLine, caret->caretOffset, 0, false);
      if (redrawKind == 0) redrawKind = 1;
    }
  }
  genericEnd();
}

// ---- second press ----

void KwpView::onPointerSecondDown(KwpViewerScroll* viewer, KrPainter* target, int32_t keyState, int32_t x,
                                  int32_t y) {
  (void)viewer;
  if (busy() || m_pDoc == nullptr) return;
  KwpPointerState& rec = pointerRecord;
  if (penPath(this, m_pDoc)) {
    // The second press finishes the path open and puts the tool down.
    if (m_pDoc->m_bStrokeInProgress == 0) rec.reset();
    rec.currentPoint = rec.pressPoint = KrPoint(x, y);
    rec.message = kKwpMsgSecondPress;
    rec.keyState = keyState;
    penGesture(target, &rec);
    m_pDoc->m_pen.mode = 0;
    return;
  }
  rec.reset();
  rec.currentPoint = KrPoint(x, y);
  rec.pressPoint = KrPoint(x, y);
  rec.message = kKwpMsgPress;
  rec.keyState = keyState;
  if (drawingMode(pointerMode) && pointerMode != 1) return;
  const KrPoint point(x, y);
  const int32_t classified = classifyPress(&rec, 0, false);
  // A second press selects words: a corner handle under it grabs nothing,
  // and a corner drag the first press began ends.
  if (pointerState == 19) {
    endCornerDrag(m_pDoc->m_tableSel);
    prevPointerState = 19;
    pointerState = 0;
  }
  if (classified != 0 && rec.hitFrame != nullptr) {
    int32_t kind = 0;
    const int32_t editing = getEditFrameKind(&kind);
    // The region being edited: a band while one is edited, the notes while
    // the caret is in a note area, else the body.
    const int32_t region = editing != 0 || kind == 3 ? kind : 0;
    int32_t wanted = -1;
    switch (rec.hitFrame->m_nType) {
      case kKwpFrameBody: if (region != 0) wanted = 0; break;
      case kKwpFrameNotes: if (region != 3) wanted = 3; break;
      case kKwpFrameHeader: if (region != 1) wanted = 1; break;
      case kKwpFrameFooter: if (region != 2) wanted = 2; break;
      default: break;
    }
    if (wanted >= 0) {
      // Back in the body the caret goes to the page's text, as into a band.
      setHeaderFooterEditing(wanted);
      if (rec.hitPage != nullptr) enterHeaderFooter(rec.hitPage->m_nPageNumber, wanted);
      redrawKind = 1;
      return;
    }
  }
  if (pointerMode == 1) {
    selectAtPoint(target, point, false);
    redrawKind = 1;
    if (rec.hitPage != nullptr && rec.hitFrame != nullptr && caret != nullptr) {
      moved = 1;
      pressed = 1;
      pointerLongPress = 1;
      markingState = 4;
      dragAnchorLine = caret->caretLine;
      dragAnchorOffset = caret->caretOffset;
    }
    return;
  }
  if (pointerState == 3 || pointerState == 4) return;
  KwpFrame* f = rec.hitFrame;
  if (f != nullptr && (f->m_nType == kKwpFrameTable || f->m_nType == kKwpFrameCell)) {
    enterEditMode(false);
    if (placeCaretAtScreen(nullptr, point, kKwpCaretInsert) != 0) redrawKind = 1;
    return;
  }
  KwpFrame* first = m_pDoc->m_selFrames.firstItem();
  if (first == nullptr || f == nullptr) return;
  KwpFrame* textFrame = nullptr;
  if (first == f && !f->isLine() && hasPlacedLines(f) &&
      (f->m_nType == kKwpFrameTextBox || f->m_nType == kKwpFrameHeader || f->m_nType == kKwpFrameFooter)) {
    textFrame = f;
  } else if (first == f && f->m_nType == kKwpFrameGroup && rec.hitSubFrame != nullptr &&
             !rec.hitSubFrame->isLine() && hasPlacedLines(rec.hitSubFrame)) {
    textFrame = rec.hitSubFrame;
  }
  if (textFrame == nullptr) return;
  enterEditMode(false);
  if (placeCaretAtScreen(textFrame, point, kKwpCaretInsert) != 0) redrawKind = 1;
}

// ---- the steps ----

void KwpView::textDragStep(KrPainter* target, KwpPointerState* record) {
  if (record == nullptr || cropMode != 0) return;
  if (record->message == kKwpMsgMove) {
    const KrPoint& p = record->currentPoint;
    if (p.x == dragCur.x && p.y == dragCur.y) return;
    record->movedMark = 1;
    const int32_t mx = getOption(15) == 1 ? 0 : resX / 8;
    const int32_t my = resY / 8;
    if (pointInClientArea(p, mx, my) && frameAtScreenPoint(p, false, 0) != nullptr) {
      updateDropCaret(target, p);
    } else {
      drawDropCaret(target);
    }
    if (redrawKind == 5) redrawKind = 18;
    dragCur = p;
    return;
  }
  if (record->movedMark != 0) {
    dropText(target, record->keyState, false);
    dropCaretLine = nullptr;
    redrawKind = 1;
  }
  prevPointerState = pointerState;
  pointerState = 0;
}

int32_t KwpView::deferTableRedraw(uint8_t* tableDeferred) {
  const bool locked = m_pDoc != nullptr && (m_pDoc->m_flags[1] & 0x08) != 0;
  if (!locked && pointerState != 10) return 0;
  if (tableDeferred != nullptr) *tableDeferred = 1;
  imageDirty = 1;
  redrawPending = 1;
  return 1;
}

// ---- the long-press zoom ----

int32_t KwpView::zoomOnLongPress(KwpViewerScroll* viewer, int32_t x, int32_t y) {
  auto clearFlags = [this]() {
    longPress = 0;
    longPressLock = 0;
  };
  if (m_pDoc == nullptr || viewer == nullptr || caret == nullptr) return 0;
  if (caret->mode == kKwpCaretObjects || m_pDoc->m_selFrames.firstItem() != nullptr) {
    clearFlags();
    return 0;
  }
  const KrPoint point(x, y - 40);
  KwpFrame* frame = frameAtScreenPoint(point, false, 0);
  if (frame == nullptr || isPointInSelection(frame, point) != 0) {
    clearFlags();
    return 0;
  }
  if (m_pDoc->m_nViewKind == 3 && frame != caret->currentFrame()) {
    clearFlags();
    return 0;
  }
  clearSelection();
  if (placeCaretAtScreen(bearsText(frame) ? frame : nullptr, point, kKwpCaretInsert) == 0 ||
      caret->mode != kKwpCaretInsert) {
    clearFlags();
    return 0;
  }
  KwpLine* line = caret->caretLine;
  KwpFrame* owner = line != nullptr ? line->ownerFrame() : nullptr;
  if (owner == nullptr) return 0;
  // The caret's place on the screen before and after the zoom.
  auto screenOfCaret = [&]() {
    KrPoint p(KwpLayout::getCharOffset(m_pDoc, line, caret->caretOffset), line->m_nTop - line->getHeight());
    frameToScreenPoint(owner, &p);
    return p;
  };
  const KrPoint before = screenOfCaret();
  const int32_t oldZoom = zoom;
  requestedZoom = oldZoom;
  viewer->requestedZoom = oldZoom;
  const int32_t cap = maxZoom > 0 ? maxZoom : 40000;
  const int32_t newZoom = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(oldZoom) * 2, cap));
  if (newZoom != oldZoom) {
    setZoom(newZoom, true);
    setScrollPixels(viewer->scrollX, viewer->scrollY);
  }
  const KrPoint after = screenOfCaret();
  viewer->scrollX = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(viewer->scrollX) + after.x - before.x));
  viewer->scrollY = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(viewer->scrollY) + after.y - before.y));
  viewer->zoom = newZoom;
  setScrollPixels(viewer->scrollX, viewer->scrollY);
  pointerMode = 1;
  prevPointerState = pointerState;
  pointerState = 12;
  pressed = 1;
  redrawKind = 1;
  longPress = 1;
  return 1;
}
