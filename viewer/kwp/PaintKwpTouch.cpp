// The touch entry of the word-processor painter: the host's pointer
// actions (0 press, 1 move, 2 release, 3 second press, 4 the long-press
// zoom, 5 cancel) go to the view's gesture handlers, with the viewer's
// scroll handed over and taken back, and the answer of the view (its redraw
// code) goes to the event core.
//
// The document's editing lock follows the view: a document opens locked
// (read-only, no caret, no frame guides), the view's entering edit mode
// (a press on text, a key, select all) clears the lock and its leaving edit
// mode sets it again. A lock that the file itself asked for (protection,
// encryption) stays: the read-only copy taken when the document opened
// tells the two apart.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewerScroll.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"
#include "viewer/kwp/PaintKwpTables.h"

using namespace paintkwp;

namespace {

bool Locked(const KwpDoc* doc) { return (doc->m_flags[1] & 0x08) != 0; }

// The viewer's scroll, screen and zoom for the view's operations.
KwpViewerScroll ViewerScroll(const KrDocView* view) {
  KwpViewerScroll s;
  s.scrollX = view->m_nScrollX;
  s.scrollY = view->m_nScrollY;
  s.page = std::max(view->m_nCurPage, 1);
  s.screenWidth = ScreenW();
  s.screenHeight = ScreenH();
  s.zoom = view->m_nZoom;
  return s;
}

}  // namespace

void CopyReadOnlyBit_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr) doc->m_bReadOnlyCopy = Locked(doc) ? 1 : 0;
}

void OpenForViewing_KWP(KwpDoc* doc) {
  if (doc == nullptr) return;
  doc->m_bReadOnlyCopy = Locked(doc) ? 1 : 0;
  doc->m_flags[1] = static_cast<uint8_t>(doc->m_flags[1] | 0x08);
  doc->m_caret.clearMark();
  doc->m_caret.setMode(kKwpCaretNone);
  doc->m_view.pointerMode = 0;
}

bool EditingMayStart_KWP(const KwpDoc* doc) {
  return doc != nullptr && (!Locked(doc) || doc->m_bReadOnlyCopy == 0);
}

void FollowViewEditMode_KWP(KrDocView* view, KwpDoc* doc) {
  if (view == nullptr || doc == nullptr || doc->m_bReadOnlyCopy != 0) return;
  const int32_t mode = doc->m_view.pointerMode;
  if (mode == 1 && Locked(doc)) {
    SetEditMode_KWP(view, 1);
  } else if (mode == 0 && !Locked(doc) && doc->m_selFrames.firstNode() == nullptr) {
    SetEditMode_KWP(view, 0);
  }
}

int32_t HandleTouch_KWP(KrDocView* view, int32_t action, int32_t x, int32_t y, int32_t keyState,
                        int32_t extra1, int32_t extra2, const KrEngineCommand*) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpView& kv = doc->m_view;
  kv.redrawKind = 0;
  view->m_nLoadPending = 0;
  // A replace-all under way (it gives the host its turn between rounds)
  // takes no touches: they would edit the text it walks.
  const KwpEnvState* env = KwpEnvState::current();
  if (env != nullptr && env->m_pFindEngine != nullptr &&
      static_cast<const KwpFindReplace*>(env->m_pFindEngine)->replacingAll != 0) {
    return 0;
  }
  if (action < 0 || action > 5) return 0;
  if (action == 5) {
    // A cancel leaves activities 3 and 4 and a running slide show alone.
    const int32_t activity = Activity(doc);
    if (activity == 3 || activity == 4 || (Presentation(doc) && SlideShow(doc))) return 0;
  }
  // The view works with the scroll the screen shows.
  TakeResolution(&kv, view);
  kv.setScrollPixels(view->m_nScrollX, view->m_nScrollY);
  kv.updateVisiblePages();
  if (view->m_nCurPage > 0) kv.currentPage = view->m_nCurPage;
  KrEngineContext* ctx = KrGetContext();
  kv.maxZoom = ctx != nullptr && ctx->m_nZoomMax > 0 ? std::min(ctx->m_nZoomMax, kMaxKwpZoom) : kMaxKwpZoom;
  // With the table pen on, its strokes draw or erase table lines and a
  // drag off a table draws one; moves and the release of a gesture the pen
  // began stay the pen's.
  if (action <= 2 && doc->m_tableSel.penMode() != 0) {
    const bool running = doc->m_tableSel.penGestureRunning();
    if (TableDrawTouch_KWP(view, action, x, y) != 0 || (action != 0 && running)) {
      kv.redrawKind = action == 2 ? 1 : action == 1 ? 18 : 0;
      UpdateObjectInfo_KWP();
      return kv.redrawKind;
    }
  }
  // A press on a border of the current table drags that border.
  if ((action <= 2 || action == 5) && TableBorderTouch_KWP(view, action, x, y) != 0) {
    UpdateObjectInfo_KWP();
    return kv.redrawKind;
  }
  KwpViewerScroll scroll = ViewerScroll(view);
  const int32_t zoomBefore = kv.zoom;
  // Free drawing and the pen tool draw the stroke straight onto the screen,
  // a drawing tool its rubber band.
  KrPainter* target = (kv.pointerMode == 15 || kv.pointerMode == 13 ||
                       KwpView::isDrawingTool(kv.pointerMode)) &&
                              view->m_pPainter != nullptr &&
                              view->m_pPainter->m_pTarget != nullptr
                          ? view->m_pPainter
                          : nullptr;
  switch (action) {
    case 0:
      kv.onPointerDown(&scroll, target, 0, keyState, x, y, 0, extra1, extra2);
      // A press that put the view into edit mode opens the document for
      // editing.
      FollowViewEditMode_KWP(view, doc);
      break;
    case 1:
      kv.onPointerMove(&scroll, target, keyState, x, y, extra1, extra2);
      break;
    case 2:
      SetRedrawAll(doc, false);
      kv.onPointerUp(&scroll, target, keyState, x, y, extra1, extra2);
      FollowViewEditMode_KWP(view, doc);
      break;
    case 3:
      kv.onPointerSecondDown(&scroll, nullptr, keyState, x, y);
      FollowViewEditMode_KWP(view, doc);
      break;
    case 4:
      kv.zoomOnLongPress(&scroll, x, y);
      FollowViewEditMode_KWP(view, doc);
      break;
    case 5:
      kv.cancelPointer();
      break;
    default:
      break;
  }
  // After a release or a cancel a presentation's view loads its pages again.
  if ((action == 2 || action == 5) && Presentation(doc)) view->m_nLoadPending = 2;
  if (kv.zoom != zoomBefore || scroll.zoom != view->m_nZoom) {
    // A zoom the view changed (the long-press zoom and its end): the viewer
    // takes it and the scroll that keeps the point in place.
    view->m_nZoom = kv.zoom;
    doc->m_nZoom = kv.zoom;
    view->m_nScrollX = scroll.scrollX;
    view->m_nScrollY = scroll.scrollY;
    kv.setScrollPixels(view->m_nScrollX, view->m_nScrollY);
    kv.redrawKind = 1;
  } else if (scroll.scrollX != view->m_nScrollX || scroll.scrollY != view->m_nScrollY) {
    const int32_t dx = scroll.scrollX - view->m_nScrollX, dy = scroll.scrollY - view->m_nScrollY;
    view->m_nScrollX = scroll.scrollX;
    view->m_nScrollY = scroll.scrollY;
    UpdateScreen_KWP(view, 1, 0, 0, 0, dx, dy);
  }
  if (kv.currentPage > 0 && kv.currentPage <= doc->getPageCount()) view->m_nCurPage = kv.currentPage;
  if (doc->m_caret.mode == kKwpCaretInsert) doc->m_caret.syncToView();
  UpdateObjectInfo_KWP();
  return kv.redrawKind;
}

int32_t FlickStep_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpView& kv = doc->m_view;
  if (kv.flickActive == 0) return 0;
  KwpViewerScroll scroll = ViewerScroll(view);
  kv.setScrollPixels(view->m_nScrollX, view->m_nScrollY);
  kv.flickStep(&scroll);
  const int32_t dx = scroll.scrollX - view->m_nScrollX, dy = scroll.scrollY - view->m_nScrollY;
  if (dx != 0 || dy != 0) {
    view->m_nScrollX = scroll.scrollX;
    view->m_nScrollY = scroll.scrollY;
    UpdateScreen_KWP(view, 1, 0, 0, 0, dx, dy);
  }
  if (kv.flickVelocityX == 0 && kv.flickVelocityY == 0) {
    // At rest: the view takes the page the screen shows.
    kv.stopFlick(true, false);
    kv.updateVisiblePages();
    SyncPageInfo_KWP(view);
    return 2;
  }
  return 1;
}
