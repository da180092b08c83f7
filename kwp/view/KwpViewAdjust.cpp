// The snapshot slots of object drags and the drag of a shape's adjustment
// handle: the screen under the shape saved when the drag starts and put
// back on every step, the shape's new value applied on the release.
#include <cstdint>

#include "common/geometry/KrGeometry.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "graphics/shape/KrShapeFormat.h"
#include "image/KrDibBlit.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/undo/KwpUndoObjects.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr int32_t kAdjustAction = 20;
constexpr int32_t kBoundsMargin = 2000;  // twips around the shape's extents

// Without an environment record undo counts as active.
bool undoSuspended() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

}  // namespace

KrBitmapInfoHeader* KwpView::drawingTarget(KrPainter* painter) {
  return painter != nullptr && painter->m_pTarget != nullptr ? painter->m_pTarget->dib() : nullptr;
}

// Ten selected frames still qualify, eleven do not.
bool KwpView::canCacheDragImages() const {
  return m_pDoc != nullptr && m_pDoc->m_selFrames.getCount() < 11;
}

void KwpView::freeDragImages() {
  // Goes over all slots, not just the first dragPreviewCount, so the result does not depend on
  // that count being right.
  for (int32_t i = 0; i < kMaxDragPreviews; ++i) {
    ImageDescFree(&dragPreviews[i]);
    dragPreviewWhole[i] = 0;
  }
  dragPreviewCount = 0;
}

// Runs one step of the drag. A press saves the screen area and enters the adjust action, each
// later message puts that area back and draws the new feedback, and a release also applies the
// value and ends the action.
bool KwpView::adjustHandleStep(KrPainter* painter, KrBitmapInfoHeader* target, KwpPointerState* rec) {
  if (m_pDoc == nullptr || rec == nullptr) return false;
  KwpFrame* f = rec->hitFrame;
  KrShapeFormat* s = f != nullptr ? f->shapeFormat() : nullptr;
  auto endAction = [&] {
    prevPointerState = kAdjustAction;
    pointerState = 0;
  };
  // The area the shape can draw on: its extents with wrap distances and a
  // margin, turned with it, on the screen.
  auto area = [&](KrRect* out) {
    // Uses the frame and its page unchecked, so it may run only after the null tests of the press
    // branch. The margin is added in twips before the change to screen units, so it grows with the
    // zoom.
    KrRect b;
    f->getBounds(&b, 1, false);
    b.inflate(kBoundsMargin, kBoundsMargin);
    docToScreenRect(f->getPage(), &b);
    *out = KrGeometry::rotate(b, NormalizeAngle360(f));
  };
  if (rec->message == kKwpMsgPress) {
    prevPointerState = pointerState;
    pointerState = kAdjustAction;
    redrawKind = 18;
    if (f == nullptr || s == nullptr || f->getPage() == nullptr) {
      endAction();
      return false;
    }
    // Captured on the press, while the shape still has the values an undo must bring back.
    if (!undoSuspended()) {
      if (KwpUndoAdjustValues* values = KwpUndoCaptureAdjust(f)) m_pDoc->m_undo.record(kKwpUndoStepMarker, values);
    }
    freeDragImages();
    // The action stays active without a target; dragPreviewCount is 0 then, so later steps skip
    // the restore.
    if (target == nullptr) return false;
    // A shape that draws outside its frame cannot be bounded by area(), so the whole target is
    // saved.
    const bool whole = s->drawsOutsideFrame();
    KrRect saved = whole ? KrRect(0, 0, target->biWidth, target->biHeight) : KrRect();
    if (!whole) area(&saved);
    if (ImageDescSaveRegion(&dragPreviews[0], target, &saved) == 0) {
      ImageDescFree(&dragPreviews[0]);
      return false;
    }
    dragPreviewWhole[0] = whole ? 1 : 0;
    dragPreviewCount = 1;
    return true;
  }
  // Also ends here for moves and releases after a refused press, since endAction() has set the
  // state to 0.
  if (pointerState != kAdjustAction) return false;
  if (f == nullptr || s == nullptr || f->getPage() == nullptr) {
    endAction();
    return false;
  }
  KrPoint p = rec->currentPoint;
  screenToDocPoint(f->getPage(), &p);
  // Handle code 35 is index 0, 37 is index 2.
  const int32_t index = rec->handleCode - 35;
  // The previous feedback goes: the saved area back where it was taken.
  const ImageDesc& slot = dragPreviews[0];
  if (dragPreviewCount > 0 && slot.m_pSaved != nullptr && slot.m_pTarget != nullptr) {
    DibBlitToSurface(slot.m_pTarget, nullptr, slot.m_nX, slot.m_nY, slot.m_pSaved, nullptr, 0, 0,
                     slot.m_pSaved->biWidth, slot.m_pSaved->biHeight, 1);
  }
  // Must come after the restore, or the feedback of successive steps would pile up on the screen.
  const int32_t drew = s->moveAdjustHandle(painter, f->m_rect, false, index, p);
  f->setHighlight(true);
  m_pDoc->setModified(true);
  // A release goes on even when nothing was drawn, because the value still has to be applied.
  if (drew == 0 && rec->message == kKwpMsgMove) {
    redrawKind = 1;
    return true;
  }
  redrawKind = 18;
  if (rec->message == kKwpMsgRelease) {
    endAction();
    rec->movedMark = 0;
    // Invalidated here with the old value and again below with the new one, since the shape may
    // cover a different area in each.
    KwpLayout::invalidateFrame(m_pDoc, f);
    s->applyAdjustHandle(f->m_rect, index, p);
    if (f->linkedText() != nullptr) KwpLayout::relayoutLinkedFrames(m_pDoc, f, false);
    KwpObjRing glued;
    glued.append(f);
    commitConnectors(&glued, false);
    glued.clear(false);
    redrawKind = 1;
    f->releaseCache(1, 0);
    KwpLayout::invalidateFrame(m_pDoc, f);
    freeDragImages();
  }
  return true;
}
