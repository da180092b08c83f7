/*
 * Keeps a workbook view's scroll position, zoom and fling in step with its sheet frame. Scroll and
 * zoom live in the view, while the pinch anchor, the pinch's starting zoom and the fling's
 * velocity live in the frame's view state, so they last from one host call to the next. A zoom
 * change writes the new zoom to both view and frame, then renews the page extent and holds the
 * scroll within it. Scrolling requests go through one helper that reports whether the view really
 * moved, and the fling uses that answer to know when to end. During a pinch the preview stretches
 * the page image already rendered instead of painting the sheet again.
 */
#include "viewer/sheet/SheetViewZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrRect.h"
#include "common/services/KrUnits.h"
#include "image/KrDib.h"
#include "platform/BTime.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/host/KrHostCallPosters.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/events/KrFlickMotion.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "sheet/seams/SheetTouchSeam.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/zoom/ViewerZoom.h"

namespace {

// Null for a view that has no sheet document; callers test the result before they read the view's
// fields or the frame's state.
xlsFrame* FrameOf(const KrDocView* view) {
  return ViewerHasSheetDocument(view) ? GetSheetFrame() : nullptr;
}

// Sums and products here are formed in 64 bits and held to the 32-bit range at the end, so
// 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a negative scroll.
int32_t Sat32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t ResolutionX(const KrDocView* view, const xlsFrame* frame) {
  if (frame->getResolution() > 0) return frame->getResolution();
  return view->m_nResX > 0 ? view->m_nResX : 96;
}

// Without a vertical resolution of its own the view is taken to have square pixels.
int32_t ResolutionY(const KrDocView* view, const xlsFrame* frame) {
  if (frame->getResolution() > 0) return frame->getResolution();
  return view->m_nResY > 0 ? view->m_nResY : ResolutionX(view, frame);
}

// Zoom counts hundredths of a percent, 10000 being 100 %. The result is always positive, which
// SheetSetZoom relies on when it divides by the old zoom.
int32_t ZoomOf(const KrDocView* view) { return view->m_nZoom > 0 ? view->m_nZoom : 10000; }

// Twips at a zoom and resolution in pixels, rounded half away from zero.
int64_t TwipsToPx(int64_t twips, int32_t zoom, int32_t resolution) {
  // An inch has 1440 twips: 720 twips at 96 dpi and zoom 15000 are 720 * 96 * 15000 / 14,400,000 =
  // 72 pixels.
  const double px = static_cast<double>(twips) * resolution * zoom / (1440.0 * 10000.0);
  return static_cast<int64_t>(std::lround(std::clamp(px, -1e15, 1e15)));
}

void ZoomRange(int32_t* lo, int32_t* hi) {
  const KrEngineContext* ctx = KrGetContext();
  *lo = ctx != nullptr && ctx->m_nZoomMin > 0 ? ctx->m_nZoomMin : kViewerMinSheetZoom;
  *hi = ctx != nullptr && ctx->m_nZoomMax > 0 ? ctx->m_nZoomMax : kViewerMaxZoom;
  // std::clamp is undefined when its lower bound exceeds the upper one, so contradictory limits
  // collapse to the lower.
  if (*hi < *lo) *hi = *lo;
}

// Where the sheet's first cell lies on the page (pixels at the view's zoom):
// one margin in, past the heading bands the page shows.
KrPoint CellOrigin(const KrDocView* view, xlsFrame* frame) {
  SheetPageRequest page;
  xlsSheet* sheet = frame->getCurrentSheet();
  if (sheet == nullptr || frame->readPage(frame->getCurrentPage(), &page) != 1) return KrPoint(0, 0);
  bool rows = false, cols = false;
  frame->headingsOf(sheet, &rows, &cols);
  // Margin and heading band are added in twips and converted together, so the sum is rounded once.
  const int64_t x = int64_t{page.marginLeftTwips} +
                    (rows ? xlsPainter::headingBandWidthTwips(sheet, page.area) : 0);
  const int64_t y = int64_t{page.marginTopTwips} + (cols ? xlsPainter::headingBandHeightTwips(sheet) : 0);
  return KrPoint(Sat32(TwipsToPx(x, ZoomOf(view), ResolutionX(view, frame))),
                 Sat32(TwipsToPx(y, ZoomOf(view), ResolutionY(view, frame))));
}

// Scrolls the view so that page pixel (x, y) is at the screen's top-left:
// 1 when the view moved.
int32_t ScrollTo(KrDocView* view, int64_t x, int64_t y) {
  // ViewerScrollByDelta takes a distance, hence the subtraction. The answer compares the scroll
  // before and after instead of trusting the request, so a move that changes nothing reports 0.
  const int32_t x0 = view->m_nScrollX, y0 = view->m_nScrollY;
  ViewerScrollByDelta(view, Sat32(x - x0), Sat32(y - y0));
  return view->m_nScrollX != x0 || view->m_nScrollY != y0 ? 1 : 0;
}

// A right-to-left sheet: its screen's scroll runs from the right edge, so
// a move across the screen is the other way along its columns.
bool Mirrored(xlsFrame* frame) {
  const xlsSheet* sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  const xlsSheetWindow* window = sheet != nullptr ? sheet->peekWindow() : nullptr;
  return window != nullptr && window->isRightToLeft();
}

}  // namespace

// Turns a distance in twips from the first cell into pixels at the view's zoom, down the rows when
// direction is not 0, else along the columns. Each row or column is rounded to pixels by itself
// and then multiplied. With columns of 1000 twips at 96 dpi and 100 %, each is 67 pixels, so
// position 3500 gives 3 * 67 + 33 = 234, where converting 3500 in one go would give 233.
int32_t SheetLogToPanePixels(KrDocView* view, int32_t direction, int32_t position) {
  xlsFrame* frame = FrameOf(view);
  xlsSheet* sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  if (sheet == nullptr) return 0;
  const bool rows = direction != 0;
  const int32_t zoom = ZoomOf(view);
  const int32_t res = rows ? ResolutionY(view, frame) : ResolutionX(view, frame);
  const int32_t last = rows ? kA1MaxRows : kA1MaxColumns;
  const xlsRowColInfoList* runs = rows ? sheet->getRowInfoList() : sheet->getColumnInfoList();
  int64_t rest = position, px = 0;
  // The whole indexes the position passes, a size run at a time.
  for (int32_t i = 0; i < last && rest > 0 && runs != nullptr;) {
    const xlsRowColInfo* run = runs->lookup(i);
    if (run == nullptr) break;
    // The end is never before i, so the loop always advances, and never past the sheet's last
    // index, whatever the run says.
    const int32_t end = std::min(std::max(run->last, i), last - 1);
    // A hidden run has no size: it is stepped over without using up any of the position or adding
    // pixels.
    const int64_t size = run->hidden != 0 ? 0 : run->size;
    if (size > 0) {
      const int64_t whole = std::min<int64_t>(int64_t{end} - i + 1, rest / size);
      rest -= whole * size;
      px += whole * TwipsToPx(size, zoom, res);
      // Fewer indexes fit than the run has, so the position ends inside this run and what is left
      // is smaller than one index.
      if (whole < int64_t{end} - i + 1) break;
    }
    i = end + 1;
  }
  // The rest of the position within its index, at the vertical resolution.
  return Sat32(px + TwipsToPx(rest, zoom, ResolutionY(view, frame)));
}

// The origin is the scroll with its sign turned: a view scrolled 200 pixels right and 50 down
// answers (-200, -50).
int32_t SheetGetScrollOrigin(KrDocView* view, KrPoint* origin) {
  if (FrameOf(view) == nullptr || origin == nullptr) return 0;
  *origin = KrPoint(Sat32(-int64_t{view->m_nScrollX}), Sat32(-int64_t{view->m_nScrollY}));
  return 1;
}

// Turns the signs back, so the caller gets plain scroll offsets, the vertical one first. Without a
// sheet both are 0, as is the answer.
int32_t SheetGetOrigin(KrDocView* view, int32_t* vertical, int32_t* horizontal) {
  KrPoint origin(0, 0);
  const int32_t shown = SheetGetScrollOrigin(view, &origin);
  if (vertical != nullptr) *vertical = -origin.y;
  if (horizontal != nullptr) *horizontal = -origin.x;
  return shown;
}

int32_t SheetGetScrollAvailability(int32_t* vertical, int32_t* horizontal) {
  // The sheet can go up (left) while it is scrolled down (right).
  return SheetGetOrigin(KrGetDocument(), vertical, horizontal);
}

void SheetPainterSetResolution(int32_t resolution, int32_t) {
  if (KrDocView* view = KrGetDocument()) SheetSetResolution(resolution, view);
}

// Gives the visible part of the page in twips at 100 %, undoing both zoom and resolution. A scroll
// of 200 pixels at 96 dpi and zoom 20000 gives 200 * 1440 * 10000 / (96 * 20000) = 1500. The
// frame's zoom is used here, not the view's.
int32_t SheetGetScreenPos(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  KrDocView* view = KrGetDocument();
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr || x == nullptr || y == nullptr || width == nullptr || height == nullptr) return 0;
  const int32_t zoom = std::max(1, frame->getZoomPercent());
  auto toTwips = [zoom](int64_t px, int32_t res) {
    return Sat32(px * 1440 * 10000 / (int64_t{std::max(1, res)} * zoom));
  };
  *x = toTwips(view->m_nScrollX, ResolutionX(view, frame));
  *y = toTwips(view->m_nScrollY, ResolutionY(view, frame));
  *width = toTwips(KrGetRotatedScreenWidth(view->m_nRotation), ResolutionX(view, frame));
  *height = toTwips(KrGetRotatedScreenHeight(view->m_nRotation), ResolutionY(view, frame));
  return 1;
}

// Takes page pixels at 100 %, unlike ViewerSheetSetOrigin, which takes them at the present zoom: x
// = 300 at zoom 15000 scrolls to 450.
int32_t SheetScrollViewTo(KrDocView* view, int32_t x, int32_t y) {
  if (FrameOf(view) == nullptr) return 0;
  const int64_t zoom = ZoomOf(view);
  return ScrollTo(view, int64_t{x} * zoom / 10000, int64_t{y} * zoom / 10000);
}

int32_t SheetGetPaneExtent(KrDocView* view, int32_t direction) {
  xlsFrame* frame = FrameOf(view);
  SheetPageRequest page;
  if (frame == nullptr || frame->getCurrentSheet() == nullptr ||
      frame->readPage(frame->getCurrentPage(), &page) != 1)
    return 0;
  return direction == 0 ? Sat32(TwipsToPx(page.widthTwips, ZoomOf(view), ResolutionX(view, frame)))
                        : Sat32(TwipsToPx(page.heightTwips, ZoomOf(view), ResolutionY(view, frame)));
}

void SheetRefreshAfterZoom(KrDocView* view, int32_t) {
  if (FrameOf(view) == nullptr) return;
  // The extent comes first, because the scroll of zero that follows is there only to pull the
  // position back inside it.
  ViewerUpdatePageExtent(view);
  ViewerScrollBy(view, 0, 0);  // held within the new extent
}

// Either coordinate below zero is stored as -1, and SheetSetZoom uses the anchor only when both
// are set. It stays in force through the steps of a pinch until a zoom call with another phase
// clears it.
void SheetSetZoomAnchor(KrDocView* view, int32_t x, int32_t y) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return;
  frame->viewState().anchorX = x < 0 ? -1 : x;
  frame->viewState().anchorY = y < 0 ? -1 : y;
}

// Phase 1 is a step of a running pinch; any other phase ends the pinch. Without an anchor the
// point kept in place is the one at scroll position itself, since ax and ay stay 0.
int32_t SheetSetZoom(KrDocView* view, int32_t zoom, int32_t phase, int32_t flag) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return 0;
  xlsFrameViewState& state = frame->viewState();
  state.firstDisplay = 0;
  frame->keepScreenScroll();
  const int32_t old = ZoomOf(view);
  int32_t lo = 0, hi = 0;
  ZoomRange(&lo, &hi);
  const int32_t z = std::clamp(zoom, lo, hi);
  // The anchor is a screen point: the page view pins no headings and
  // scrolls a right-to-left sheet's page like any other, so the point under
  // it is kept as it stands.
  int64_t ax = 0, ay = 0;
  if (state.anchorX >= 0 && state.anchorY >= 0) {
    ax = state.anchorX;
    ay = state.anchorY;
    // A right-to-left sheet's scroll runs from the screen's right edge.
    if (Mirrored(frame)) ax = int64_t{KrGetRotatedScreenWidth(view->m_nRotation)} - ax;
  }
  if (phase == 1) {
    // The starting zoom is taken at the first step only. Later steps must leave it alone, because
    // SheetZoomPreview scales the page image by the present zoom over this one.
    if (state.zoomMode == 0) {
      state.zoomMode = 1;
      state.zoomBase = old;
    }
  } else {
    // The anchor was copied to ax and ay above, so this last step still zooms about it although
    // the state is cleared here.
    state.zoomMode = 0;
    state.anchorX = state.anchorY = -1;
  }
  view->m_nPrevZoom = old;
  view->m_nZoom = z;
  frame->setZoomPercent(z);
  // With scroll 100, anchor 50 and a zoom going from 10000 to 20000, the page point 150 moves to
  // 300 and the new scroll is 300 - 50 = 250, so the point is again 50 pixels into the screen.
  if (old != z) {
    // The point under the anchor stays under it.
    const int64_t sx = (int64_t{view->m_nScrollX} + ax) * z / old - ax;
    const int64_t sy = (int64_t{view->m_nScrollY} + ay) * z / old - ay;
    // Only the lower end is held here; the refresh below deals with the far end, once the extent
    // fits the new zoom.
    view->m_nScrollX = Sat32(std::max<int64_t>(0, sx));
    view->m_nScrollY = Sat32(std::max<int64_t>(0, sy));
  }
  SheetRefreshAfterZoom(view, 1);
  (void)flag;
  return 1;
}

// Zooms so that the record's width, less the row headings, fills the screen beside them, then
// scrolls the record's x and y to the top-left. Nothing has been changed yet when it answers 0.
int32_t SheetZoomEvent(KrDocView* view, const SheetZoomRecord* record) {
  xlsFrame* frame = FrameOf(view);
  xlsSheet* sheet = frame != nullptr ? frame->getCurrentSheet() : nullptr;
  if (sheet == nullptr || record == nullptr) return 0;
  const int32_t res = ResolutionX(view, frame);
  // The row headings' width, in pixels and in twips at 100 %.
  SheetPageRequest page;
  bool rows = false, cols = false;
  frame->headingsOf(sheet, &rows, &cols);
  int64_t headingPx = 0;
  // The host's second display flag, once given, says whether they count.
  const xlsFrameViewState& shown = frame->viewState();
  if (shown.displayFlagsGiven != 0 && shown.displayFlagB == 0) rows = false;
  if (rows && frame->readPage(frame->getCurrentPage(), &page) == 1)
    headingPx = rclist::twipsToPx(xlsPainter::headingBandWidthTwips(sheet, page.area), res);
  // Pixels back to twips at 100 %: a band of 40 pixels at 96 dpi is 600 twips.
  const double headingTwips = static_cast<double>(headingPx) * 14400000.0 / (10000.0 * res);
  const double room = static_cast<double>(record->width) - headingTwips;
  const double screen = static_cast<double>(KrGetRotatedScreenWidth(view->m_nRotation)) - headingPx;
  if (room <= 0 || screen <= 0) return 0;
  int32_t lo = 0, hi = 0;
  ZoomRange(&lo, &hi);
  // With 960 pixels beside the headings, a room of 9600 twips and 96 dpi this is 960 * 1440 / (96
  // * 9600) * 10000 = 15000. The value is clamped while still a double, so a tiny room cannot
  // overflow the cast.
  const double wanted = screen * 1440.0 / (res * room) * 10000.0;
  const int32_t z = static_cast<int32_t>(std::clamp(wanted, static_cast<double>(lo), static_cast<double>(hi)));
  const int32_t old = ZoomOf(view);
  frame->viewState().firstDisplay = 0;
  view->m_nPrevZoom = old;
  view->m_nZoom = z;
  frame->setZoomPercent(z);
  if (old != z) SheetRefreshAfterZoom(view, 0);
  // This has to follow the zoom change, since both CellOrigin and SheetLogToPanePixels read the
  // view's zoom, and the refresh, so that the scroll is held to the new extent.
  const KrPoint cells = CellOrigin(view, frame);
  ScrollTo(view, int64_t{cells.x} + SheetLogToPanePixels(view, 0, record->x),
           int64_t{cells.y} + SheetLogToPanePixels(view, 1, record->y));
  return 1;
}

// ---- Fling.

int32_t SheetScrollScreen(KrDocView* view, int32_t dx, int32_t dy) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return 0;
  // Negated in 64 bits, because the smallest 32-bit number has no positive counterpart.
  if (Mirrored(frame)) dx = Sat32(-int64_t{dx});
  frame->keepScreenScroll();
  const int32_t moved = ScrollTo(view, int64_t{view->m_nScrollX} + dx, int64_t{view->m_nScrollY} + dy);
  if (moved != 0) SheetRepaintScreen(view);
  return moved;
}

int32_t SheetFlingEvent(KrDocView* view, double vx, double vy) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return 0;
  if (Mirrored(frame)) vx = -vx;
  frame->keepScreenScroll();
  xlsFrameViewState& state = frame->viewState();
  KrFlickMotion motion;
  KrFlickStart(&motion, vx, vy);
  KrVector3 d;
  // The first 30 milliseconds of motion are applied at once, so the sheet moves before
  // SheetFlingStep is first called. What the step leaves of the velocity is saved for that call.
  KrFlickStep(&d, &motion, 30);
  state.flingActive = 1;
  state.flingVx = motion.velocity.x;
  state.flingVy = motion.velocity.y;
  state.flingTick = motion.nTick;
  // The content follows the finger: the scroll goes the other way.
  const int32_t moved = ScrollTo(view, view->m_nScrollX - std::llround(d.x), view->m_nScrollY - std::llround(d.y));
  if (moved != 0) SheetRepaintScreen(view);
  // A fling that cannot move or has no speed left ends here; the answer is still 1, so
  // SheetFlingRunning is what tells whether steps are needed.
  if (moved == 0 || (state.flingVx == 0 && state.flingVy == 0)) SheetFlingStop(view);
  return 1;
}

// Answers 1 while the fling goes on and 2 once it has ended or when none was running.
int32_t SheetFlingStep(KrDocView* view) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr || frame->viewState().flingActive == 0) return 2;
  xlsFrameViewState& state = frame->viewState();
  KrFlickMotion motion;
  motion.velocity.x = state.flingVx;
  motion.velocity.y = state.flingVy;
  const uint32_t now = BGetTickCount();
  // Ticks count microseconds; the motion steps in milliseconds.
  const int32_t elapsed = static_cast<int32_t>(std::min<uint32_t>(BGetElapsedTime(state.flingTick), 1000));
  KrVector3 d;
  // The elapsed time is capped at 1000, so a host that calls again after a long pause gets one
  // second of motion at most.
  KrFlickStep(&d, &motion, elapsed);
  state.flingVx = motion.velocity.x;
  state.flingVy = motion.velocity.y;
  state.flingTick = now;
  const int32_t moved =
      ScrollTo(view, view->m_nScrollX - std::llround(d.x), view->m_nScrollY - std::llround(d.y));
  if (moved != 0) SheetRepaintScreen(view);
  // No movement ends the fling only if time has passed: two calls on the same tick cover no
  // distance and must not stop it. Both speeds must reach zero to end it the other way, so a fling
  // along one axis goes on.
  if ((moved == 0 && elapsed > 0) || (state.flingVx == 0 && state.flingVy == 0)) {
    SheetFlingStop(view);
    return 2;
  }
  return 1;
}

bool SheetFlingRunning(const KrDocView* view) {
  xlsFrame* frame = FrameOf(view);
  return frame != nullptr && frame->viewState().flingActive != 0;
}

// Clears the motion only; the sheet stays where the last step left it.
void SheetFlingStop(KrDocView* view) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return;
  xlsFrameViewState& state = frame->viewState();
  state.flingActive = 0;
  state.flingVx = state.flingVy = 0;
  state.flingTick = 0;
}

// ---- Pointer.

int32_t SheetPointerCode(int32_t action) {
  // The action is the index: 0 gives 513 and 5 gives 4352. Any other action gives 0, which
  // SheetPointerEvent drops.
  static constexpr int32_t kCodes[] = {513, 512, 514, 515, 4353, 4352};
  return action >= 0 && action < 6 ? kCodes[action] : 0;
}

int32_t SheetPointerModifier(int32_t modifier) {
  if (modifier == 16) return 9;
  if (modifier == 17) return 17;
  return 1;
}

int32_t SheetPointerEvent(KrDocView* view, int32_t action, int32_t x, int32_t y, int32_t modifier,
                          int32_t value1, int32_t value2) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return 0;
  // A touch halts a running fling before anything else, so the gesture starts on a sheet at rest;
  // this happens even if the action turns out to be unknown.
  if (frame->viewState().flingActive != 0) SheetFlingStop(view);
  const int32_t code = SheetPointerCode(action);
  if (code == 0) return 0;
  // A press reads the screen the host sees.
  if (code == 513 || code == 515 || code == 4353) KrSheetLayoutForHostView(frame);
  SheetTouchEvent event;
  event.code = code;
  event.x = x;
  event.y = y;
  event.modifier = SheetPointerModifier(modifier);
  event.value1 = value1;
  event.value2 = value2;
  // The answer is held while the notice is collected, as the notice can only be asked for after
  // the gesture has been handled.
  const int32_t answer = SheetTouch(view, &event);
  // What the gesture has to tell the host (ten objects selected already).
  if (const int32_t notice = frame->takeHostNotice()) PostCoreNotify(notice);
  return answer;
}

// ---- Zoom preview.

bool SheetDrawZoomPreview(KrDib* target, const KrDib* source, float scale, const SheetPreviewPanes& panes,
                          int32_t anchorX, int32_t anchorY) {
  int32_t W = 0, H = 0, TW = 0, TH = 0;
  // Written as a negated comparison so that a NaN scale is refused too.
  if (target == nullptr || source == nullptr || !(scale > 0)) return false;
  source->size(&W, &H);
  target->size(&TW, &TH);
  if (W <= 0 || H <= 0 || TW <= 0 || TH <= 0) return false;
  // Drops the fraction, after limiting the value so that the cast stays defined even for a very
  // small scale.
  auto cut = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
  const double s = scale;
  const int32_t cx = std::clamp(panes.headerEndX, 0, W - 1), cy = std::clamp(panes.headerEndY, 0, H - 1);
  int32_t dx = 0, dy = 0;
  // Finds the shift that keeps the pixel under the anchor in place. At scale 2 an anchor 300
  // pixels into the cells gives 300 - 150 = 150: reading starts at 150, and target pixel 300 shows
  // source pixel 150 + 300 / 2 = 300. An anchor within the frozen part gives no shift.
  if (anchorX >= 0 && anchorY >= 0) {
    const int32_t ax = std::max(anchorX - cx, 0), ay = std::max(anchorY - cy, 0);
    if (ax >= panes.frozenEndX) dx = ax - cut(ax / s);
    if (ay >= panes.frozenEndY) dy = ay - cut(ay / s);
  }
  auto rect = [](int32_t x, int32_t y, int32_t w, int32_t h) { return KrRect(x, y, x + w, y + h); };
  KrRect cellDst, cellSrc;
  if (s < 1) {
    // A shrunken picture does not cover the target, so all of it is whitened first.
    ViewerDibFillRect(target, rect(0, 0, TW, TH), 0xFFFFFF);
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    // At scale 0.5 an anchor at 300 gives a shift of -300, and the cells are drawn 300 * 0.5 = 150
    // pixels further in, where source pixel 300 lands on 150 + 150 = 300. If the scroll, scaled,
    // does not exceed the shift, the cells stay against the headings instead.
    const int32_t ox = cut(panes.laidScrollX * s) > adx ? cut(adx * s) : 0;
    const int32_t oy = cut(panes.laidScrollY * s) > ady ? cut(ady * s) : 0;
    const int32_t sw = W - cx - 1 - adx, sh = H - cy - 1 - ady;
    cellDst = rect(cx + 1 + ox, cy + 1 + oy, cut(sw * s), cut(sh * s));
    cellSrc = rect(cx + 1, cy + 1, sw, sh);
  } else {
    // When enlarging, the cells fill the rest of the target, so only the heading strips need
    // whitening.
    ViewerDibFillRect(target, rect(0, 0, TW, cy + 1), 0xFFFFFF);
    ViewerDibFillRect(target, rect(0, 0, cx + 1, TH), 0xFFFFFF);
    cellDst = rect(cx + 1, cy + 1, TW - cx - 1, TH - cy - 1);
    cellSrc = rect(cx + 1 + dx, cy + 1 + dy, cut((W - cx - 1) / s), cut((H - cy - 1) / s));
  }
  // The heading corner and bands first, then the cells.
  if (cx > 0 && cy > 0) ViewerDibDrawScaled(target, rect(0, 0, cx, cy), source, rect(0, 0, cx, cy));
  // The bands are not enlarged by the zoom scale, and each is drawn only when its heading has a
  // size.
  if (cy > 0) ViewerDibDrawScaled(target, rect(cx, 0, TW, cy + 1), source, rect(cx, 0, W, cy + 1));
  if (cx > 0) ViewerDibDrawScaled(target, rect(0, cy, cx + 1, TH), source, rect(0, cy, cx + 1, H));
  // On a small image the shift can use up the whole cell width; the rectangle is then empty or
  // reversed and is not drawn.
  if (!cellDst.isNull() && !cellSrc.isNull() && cellDst.right > cellDst.left && cellSrc.right > cellSrc.left) ViewerDibDrawScaled(target, cellDst, source, cellSrc);
  return true;
}

KrDib* SheetZoomPreview(KrDocView* view) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr || frame->viewState().zoomMode == 0) return nullptr;
  const xlsFrameViewState& state = frame->viewState();
  KrDib* source = ViewerPageImage(view);
  KrDib* target = ViewerOutputImage(view);
  // Source and target must be different images, since drawing an image scaled onto itself would
  // read pixels already overwritten.
  if (source == nullptr || target == nullptr || source == target) return nullptr;
  const float scale = static_cast<float>(frame->getZoomPercent()) / static_cast<float>(std::max(1, state.zoomBase));
  // The page view pins no headings and has no frozen part.
  SheetPreviewPanes panes;
  return SheetDrawZoomPreview(target, source, scale, panes, state.anchorX, state.anchorY) ? target : nullptr;
}

// ---- The viewer's zoom of a workbook.

void ViewerSheetPrepareFit(KrDocView* view) {
  // The mark is used up by the next ViewerSheetSetZoom, which then keeps the present zoom.
  if (xlsFrame* frame = FrameOf(view)) frame->viewState().fitPending = 1;
}

void ViewerSheetSetZoom(KrDocView* view, int32_t zoom) {
  xlsFrame* frame = FrameOf(view);
  if (frame == nullptr) return;
  const int32_t old = ZoomOf(view);
  xlsFrameViewState& state = frame->viewState();
  // Either mark makes this one call ignore the zoom asked for; both are cleared together, so the
  // next request counts again. Outside that case, asking for 3000 from 10000 when the whole page
  // fits at 4500 gives 4500.
  if (state.fitPending != 0 || state.firstDisplay != 0) {
    // The first display's zoom and a fit of the page: a workbook is shown
    // at the scale it has, not shrunk to a whole page (its cells would turn
    // unreadable).
    state.fitPending = state.firstDisplay = 0;
    zoom = old;
  } else if (zoom < old) {
    // As on the viewer's other pages, zooming out stops at the whole page.
    zoom = std::max(zoom, ViewerGetFitZoom(view, kViewerFitPage));
  }
  if (zoom == old) {
    // Nothing to zoom; a pinch's anchor is used up all the same.
    frame->viewState().anchorX = frame->viewState().anchorY = -1;
    return;
  }
  // Phase 0 makes this a finished zoom: it is done about the anchor if one is set, and pinch mode
  // and anchor are cleared.
  SheetSetZoom(view, zoom, 0, 0);
}

// Horizontal first here, the other way round from SheetGetOrigin.
void ViewerSheetGetOrigin(KrDocView* view, int32_t* x, int32_t* y) {
  KrPoint origin(0, 0);
  SheetGetScrollOrigin(view, &origin);
  if (x != nullptr) *x = -origin.x;
  if (y != nullptr) *y = -origin.y;
}

// Takes the values ViewerSheetGetOrigin gives, in pixels at the present zoom; the sheet is not
// repainted here.
void ViewerSheetSetOrigin(KrDocView* view, int32_t x, int32_t y) {
  if (FrameOf(view) != nullptr) ScrollTo(view, x, y);
}
