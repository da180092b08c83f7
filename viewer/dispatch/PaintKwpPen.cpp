// The word-processor painter's pen layer: the pen mode and settings the
// host picks, its batched pen points, clearing and erasing ink, the host's
// lasso path, the stroke a screen change commits, and the pen page's size
// and origin on the screen.
#include <algorithm>
#include <vector>

#include "common/geometry/KrMath.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/dispatch/KrPenDataEntries.h"
#include "viewer/dispatch/PaintKwpPen.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpMarking.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace kr_commands;

namespace {

// Free drawing: the view feeds the ink object.
constexpr int32_t kFreeDrawMode = 15;
constexpr int32_t kPenToolMode = 13;

// Pen-position records (event 1291): four arrays of 100 32-bit values (x,
// y, pressure, time) and the count at +1600 of the payload.
constexpr int32_t kPenBatchPoints = 100;
constexpr size_t kPenBatchCountAt = 1600;
// Lasso paths (command 63): 50 points (x, y) from +0 and the count at +800.
constexpr int32_t kLassoPathPoints = 50;
constexpr size_t kLassoCountAt = 800;

bool PenOn(const KwpDoc* doc) {
  return doc != nullptr &&
         (doc->m_nPenState & (KwpDoc::kPenStateDraw | KwpDoc::kPenStateMark)) != 0;
}

int32_t PayloadI32(const KrEngineCommand* command, size_t offset) {
  return Fits(command, offset, 4) ? KrGetI32(KrPayload(command), offset) : 0;
}

bool StrokeInProgress(const KwpView& kv) {
  return kv.ink != nullptr && (kv.ink->m_nFlags & KwpInkContent::kActive) != 0 &&
         kv.ink->m_nCurrentPoint >= 0;
}

KrPainter* ScreenPainter(KrDocView* view) {
  return view != nullptr && view->m_pPainter != nullptr && view->m_pPainter->m_pTarget != nullptr
             ? view->m_pPainter
             : nullptr;
}

}  // namespace

// The host picks a pen tool (1 to 9 with a flag: free drawing), leaves the
// pen (0 with flag 1) or switches to another pointer mode. Non-zero when the
// screen must be redrawn.
int32_t ViewerPenMode(KrDocView* view, int32_t mode, int32_t flag) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || (view->m_nViewKind != 1 && view->m_nViewKind != 3)) {
    return 0;
  }
  // Picking a pen tool turns pen drawing on.
  if ((mode >= 1 && mode <= 10 && flag != 0) || (mode == 1 && flag == 0)) {
    doc->m_nPenState |= KwpDoc::kPenStateDraw;
  }
  if (!PenOn(doc)) return 0;
  // 23 commits the new pen drawings (outside a slide show).
  if (mode == 23) {
    if (!doc->m_view.showRunning()) doc->m_view.clearPenFlags(KwpFrame::kPenNew);
    return 1;
  }
  KwpView& kv = doc->m_view;
  doc->requestRedraw(nullptr, false);
  if (mode >= 1 && mode <= 9 && flag != 0) {
    const bool hadSelection = doc->m_selFrames.getCount() > 0;
    kv.pointerMode = kFreeDrawMode;
    doc->m_pen.mode = mode;
    // Ink shows while the pen is in use.
    doc->m_bInkVisible = 1;
    if (mode == KwpInkContent::kLasso) {
      kv.clearSelection();
    } else if (mode != KwpInkContent::kEraser) {
      // Any other pen tool starts with no object selected (a text range
      // stays); the eraser keeps the objects for its own check below.
      doc->m_selFrames.clear(false);
    }
    if (mode == KwpInkContent::kEraser && hadSelection) {
      kv.clearSelection();
      doc->m_undo.resetUndoData();
      return 1;
    }
    // A selected text range shows differently under the pen: the screen is
    // refreshed.
    return doc->m_caret.mode == kKwpCaretText ? 1 : 0;
  }
  if (mode == 1 && flag == 0) {
    // The pen tool: strokes drawn live that become freeform shapes.
    if (StrokeInProgress(kv)) kv.ink->endDraw();
    doc->m_selFrames.clear(false);
    kv.pointerMode = kPenToolMode;
    kv.pointerState = 0;
    doc->m_pen.mode = 1;
    return doc->m_caret.mode == kKwpCaretText ? 1 : 0;
  }
  if (flag == 1 && mode == 0) {
    if (StrokeInProgress(kv)) kv.ink->endDraw();
    kv.pointerMode = 0;
    kv.pointerState = 0;
    doc->m_pen.mode = 0;
    doc->m_nPenState = static_cast<uint8_t>(doc->m_nPenState & ~KwpDoc::kPenStateDraw);
    UpdateObjectInfo_KWP();
    // In a slide show the show's own screen stays as it is.
    return kv.showRunning() ? 0 : 1;
  }
  if (mode == doc->m_pen.mode) return 0;
  kv.clearSelection();
  switch (mode) {
    case 9:
      // Mode 9 without a flag leaves the pen's pointer: the stroke under way
      // ends and the pointer and its object selection are reset.
      if (StrokeInProgress(kv)) kv.ink->endDraw();
      kv.pointerMode = 0;
      kv.pointerState = 0;
      doc->m_selFrames.clear(false);
      doc->m_pen.mode = 9;
      return 1;
    case 10:
      doc->m_pen.mode = 10;
      kv.pointerMode = 1;
      return 1;
    case 0:
      kv.pointerMode = 1;
      doc->m_pen.mode = 0;
      return 0;
    default:
      return 1;
  }
}

// Colour (1283, 0x00BBGGRR), 1284's word, width in twips (1285),
// transparency (1286) and 1287's line setting; the marking commands: 1282
// hides or shows the marks, 1289 recolours the marked run at the caret,
// 1290 erases it, 1292 selects it (1 when it did).
int32_t ViewerPenOperation(KrDocView* view, int32_t code, KrEngineCommand* command) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || command == nullptr || !PenOn(doc)) return 0;
  const int32_t value = Word(command, 1);
  switch (code) {
    case 1283:
      doc->m_pen.colour = static_cast<uint32_t>(value) & 0x00FFFFFFu;
      return 1;
    case 1284:
      doc->m_pen.words[1] = value;
      return 1;
    case 1285:
      // A pen at most ten inches wide.
      doc->m_pen.width = std::clamp(value, 0, 14400);
      return 1;
    case 1286:
      doc->m_pen.words[0] = value;
      return 1;
    case 1287:
      doc->m_pen.kind = value & 0xFFFF;
      return 1;
    case 1282:
      ToggleMarkingShow_KWP(view);
      return 1;
    case 1289:
      ChangeMarking_KWP(view, value);
      return 1;
    case 1290:
      EraseMarking_KWP(view);
      return 1;
    case 1292:
      return SelectMarking_KWP(view);
    default:
      return 0;
  }
}

void ViewerPenClearAll(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || !PenOn(doc)) return;
  KwpView& kv = doc->m_view;
  kv.clearInkOnPage();
  // The pen's own shapes on the page: the new ones, or in a slide show the
  // show's.
  const uint8_t mask = kv.showRunning() ? KwpFrame::kPenShowStroke : KwpFrame::kPenNew;
  if (kv.removePenFrames(mask, doc->getPageAt(kv.currentPage)) > 0 &&
      (doc->m_undo.canUndo() || doc->m_undo.canRedo())) {
    doc->m_undo.resetUndoData();
  }
  UpdateObjectInfo_KWP();
}

// Up to 100 pen moves of the stroke in progress: free drawing takes them
// with their pressures and times, the pen tool its points alone.
void ViewerPenPoints(KrDocView* view, KrEngineCommand* command) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || command == nullptr || !PenOn(doc)) return;
  KwpView& kv = doc->m_view;
  const bool penTool = kv.pointerMode == kPenToolMode && kv.pointerState == 9;
  if (!penTool && (kv.pointerMode != kFreeDrawMode || !StrokeInProgress(kv))) return;
  const int32_t n = std::clamp(PayloadI32(command, kPenBatchCountAt), 0, kPenBatchPoints);
  int32_t xs[kPenBatchPoints], ys[kPenBatchPoints], pressures[kPenBatchPoints],
      times[kPenBatchPoints];
  for (int32_t i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(i) * 4;
    xs[i] = PayloadI32(command, at);
    ys[i] = PayloadI32(command, 400 + at);
    pressures[i] = PayloadI32(command, 800 + at);
    times[i] = PayloadI32(command, 1200 + at);
  }
  if (penTool) {
    if (n > 0) kv.penToolStep(ScreenPainter(view), xs, ys, n, false);
    return;
  }
  kv.addInkPoints(xs, ys, pressures, times, n);
}

// Every pen drawing goes: the ink and the pen tool's shapes. The undo steps
// that would bring them back or take them out go too.
int32_t ViewerEraseAllPen(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  const int32_t removed = doc->m_view.deleteAllInk() + doc->m_view.removePenFrames(KwpFrame::kPenDrawing);
  if (removed > 0 && (doc->m_undo.canUndo() || doc->m_undo.canRedo())) doc->m_undo.resetUndoData();
  return 1;
}

// A screen change ends the stroke in progress where it last was, as a
// release there.
void ViewerSetPenViewMode(KrDocView* view, int32_t, KrEngineCommand*, int32_t) {
  CommitPenStroke_KWP(view);
}

int32_t CommitPenStroke_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || !PenOn(doc)) return 0;
  KwpView& kv = doc->m_view;
  const bool penTool = kv.pointerMode == kPenToolMode && kv.pointerState == 9;
  if (!StrokeInProgress(kv) && !penTool) return 0;
  KwpPointerState& rec = kv.pointerRecord;
  rec.currentPoint = kv.dragCur;
  rec.message = kKwpMsgRelease;
  rec.extra1 = 0;
  rec.extra2 = 255;
  int32_t result = 0;
  if (kv.pointerMode == kFreeDrawMode && kv.pointerState == 9) {
    result = kv.finishFreeDrawing(ScreenPainter(view), &rec);
  } else if (penTool) {
    result = kv.finishPenTool(ScreenPainter(view), &rec);
  } else {
    kv.ink->endDraw();
  }
  view->m_nSavedScrollX = 0;
  view->m_nSavedScrollY = 0;
  return result;
}

// The host's lasso path: the floating objects of the page under its first
// point that the closed path meets become the selection.
int32_t ViewerLassoPath(KrDocView* view, KrEngineCommand* command) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || command == nullptr) return 0;
  const int32_t n = std::clamp(PayloadI32(command, kLassoCountAt), 0, kLassoPathPoints);
  if (n < 3) return 0;
  std::vector<float> points(static_cast<size_t>(n) * 2);
  for (int32_t i = 0; i < n; ++i) {
    points[2 * static_cast<size_t>(i)] = static_cast<float>(PayloadI32(command, 8 * size_t(i)));
    points[2 * static_cast<size_t>(i) + 1] =
        static_cast<float>(PayloadI32(command, 8 * size_t(i) + 4));
  }
  KwpView& kv = doc->m_view;
  KwpPage* page = kv.findPageAtPoint(static_cast<int32_t>(points[0]),
                                     static_cast<int32_t>(points[1]), false, nullptr, true);
  if (page == nullptr) return 0;
  KrRect area(0, 0, page->getWidth(), page->getHeight());
  kv.docToScreenRect(page, &area);
  PenRegion region;
  if (!region.setPolygon(points.data(), n, &area, nullptr)) return 0;
  kv.clearSelection();
  const int32_t selected = kv.lassoSelectRegion(page, region);
  if (kv.lassoLimitReached != 0) PostCoreNotify(1);
  UpdateObjectInfo_KWP();
  return selected > 0 ? 1 : 0;
}

// The current page's size and its origin on the screen, in pixels, while
// the pen draws.
int32_t ViewerGetPenPageSize(KrDocView* view, KrPoint* size) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || size == nullptr) return 0;
  const KwpView& kv = doc->m_view;
  KwpPage* page = doc->getPageAt(kv.currentPage);
  if (kv.pointerMode != kFreeDrawMode || page == nullptr) return 0;
  const int32_t sx = KwpView::saturatedScale(view->m_nResX, view->m_nZoom);
  size->x = KrMulDiv(page->getWidth(), sx, 14400000);
  size->y = KrMulDiv(page->getHeight(), sx, 14400000);
  return 1;
}

int32_t ViewerGetPenPageOffset(KrDocView* view, KrPoint* offset) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || offset == nullptr) return 0;
  KwpView& kv = doc->m_view;
  KwpPage* page = doc->getPageAt(kv.currentPage);
  if (kv.pointerMode != kFreeDrawMode || page == nullptr) return 0;
  KrRect r(0, 0, 0, 0);
  kv.docToScreenRect(page, &r);
  *offset = KrPoint(r.left, r.top);
  return 1;
}

int32_t SetPenModeEx_KWP(KrDocView* view, int32_t mode, int32_t flag, uint32_t colour, int32_t width) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return 0;
  doc->m_pen.colour = colour & 0x00FFFFFFu;
  // A pen at most ten inches wide, as the width command keeps it.
  doc->m_pen.width = std::clamp(width, 0, 14400);
  ViewerPenMode(view, mode, flag);
  return 1;
}

int32_t SetSlideShowParams_KWP(KrDocView* view, const int32_t words[6], uint8_t byte, uint8_t redraw,
                               int32_t last) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || words == nullptr) return 0;
  KwpViewEnv::SlideShowParams& params = KwpViewEnv::current().slideShowParams;
  std::copy(words, words + 6, params.words);
  params.byte = byte;
  params.last = last;
  if (redraw != 0 && view != nullptr) {
    paintkwp::SetRedrawAll(doc, false);
    UpdateScreen_KWP(view, 1, 1, 0, 0, 0, 0);
  }
  return 1;
}

int32_t ResetPointerMode_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  doc->m_view.pointerMode = 0;
  // The objects leave the selection; a caret or text range stays.
  doc->m_selFrames.clear(false);
  doc->requestRedraw(nullptr, false);
  UpdateScreen_KWP(view, 1, 1, 0, 0, 0, 0);
  return 1;
}
