// Handlers of the view and navigation events: page moves, zoom and view
// modes, scrolling, rotation, screen changes, the page map, thumbnails and
// the small view commands. Payload offsets are from the start of the
// payload; sizes are the 32-bit-target sizes (KrCommandSize widens them).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "pdf/PdfViewer.h"
#include "viewer/kwp/PaintKwpPendingLayout.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/events/KrGuiEventHandlers_p.h"
#include "viewer/events/KrGuiEventType.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/screen/services/ViewerServices.h"

using namespace kr_handlers;

namespace {

// Whether page `page` (1-based) has a layout box in the document's page table.
bool HasLayoutBox(const KrDocView* doc, int32_t page) {
  // The table holds nine words per page, so page 3 starts at word 18. A first word of 0 or -1
  // counts as no box, and the page range is checked before the table is read.
  if (!doc->m_pPageBoxTable || page < 1 || page > doc->m_nPageBoxCount) return false;
  const int32_t first = doc->m_pPageBoxTable[(page - 1) * 9];
  return first != 0 && first != -1;
}

// The layout box of page `page`, when it has one: left, top, right, bottom.
bool LayoutBox(const KrDocView* doc, int32_t page, int32_t box[4]) {
  if (!HasLayoutBox(doc, page)) return false;
  // The four edges follow the word that HasLayoutBox tests, in words 1 to 4 of the page's nine.
  // When the page has no box, the caller's array is left untouched.
  const int32_t* entry = doc->m_pPageBoxTable + (page - 1) * 9;
  for (int i = 0; i < 4; ++i) box[i] = entry[1 + i];
  return true;
}

// Rotates (x, y) by `degrees`, rounding each product to an integer. The
// host's drag words may be anything: the sums are taken in 64 bits and
// saturated to the 32-bit range.
void Rotate(int32_t degrees, int32_t& x, int32_t& y) {
  // Rounding removes the tiny remainders that cos and sin leave at quarter turns, so unit steps
  // stay exact: (0, -1) turned by 90 degrees gives (1, 0).
  const double a = degrees * M_PI / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const auto round = [](double v) { return static_cast<int64_t>(std::llround(v)); };
  const auto saturate = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  // Both results are worked out before either is stored, because each of them needs the old x and
  // the old y.
  const int32_t rx = saturate(round(x * c) - round(y * s));
  const int32_t ry = saturate(round(x * s) + round(y * c));
  x = rx;
  y = ry;
}

// Event record offset of a page move's page (type 11).
constexpr size_t kMovePage = 4;

// Turns a first, previous, next, last or explicit move into one target page and posts it. The
// scroll and thumbnail handlers end here too, so their page turns obey the same refusals.
// givenPage matters for explicit moves; the other types derive the target from the current page.
int32_t MoveTo(uint16_t type, int32_t givenPage, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = Document();
  if (ctx->m_bSuspended) return kSuspended;
  if (!doc || !doc->m_bLoaded) return kRefused;
  if (type == KR_GUIEVENT_MOVE_TO && givenPage == 0) return kRefused;
  // The page count a move is checked against is the whole layout's: pages
  // an edit left pending are laid out first.
  LayPendingPages_KWP(doc, 0);

  // The context's page number is preferred. The viewer is asked when that number is still 0.
  const int32_t current = ctx->m_nCurrentPage ? ctx->m_nCurrentPage : ViewerGetCurrentPage(doc);
  const int32_t last = ctx->m_docOptions.nPageCount;
  // Recorded before the refusals below, so a move that is then refused has already updated the
  // previous page.
  ctx->m_nPreviousPage = doc->m_nCurPage;

  int32_t target = 0;
  int32_t transition = 0;
  switch (type) {
    case KR_GUIEVENT_MOVE_FIRST:
      if (current == 1) return kRefused;
      target = 1;
      break;
    case KR_GUIEVENT_MOVE_PREV:
    case KR_GUIEVENT_MOVE_PREV_EFFECT:
      if (current <= 1) return kRefused;
      target = current - 1;
      // Plain and effect moves reach the same page; the transition word is what sets them apart in
      // the posted record, and it stays 0 for a plain move.
      if (type == KR_GUIEVENT_MOVE_PREV_EFFECT) transition = 32;
      break;
    case KR_GUIEVENT_MOVE_NEXT:
    case KR_GUIEVENT_MOVE_NEXT_EFFECT:
      if (current >= last) return kRefused;
      target = current + 1;
      if (type == KR_GUIEVENT_MOVE_NEXT_EFFECT) transition = 8;
      break;
    case KR_GUIEVENT_MOVE_LAST:
      if (current >= last) return kRefused;
      target = last;
      break;
    default:
      target = givenPage;
      break;
  }

  // The direction of the move in screen terms, for the page-turn effects.
  int32_t dx = 0;
  // A move to the page already shown counts as forward. At a rotation of 90 degrees a forward step
  // (0, 1) becomes (-1, 0): bit 0 of m_nDirection is cleared and bit 1 keeps its earlier value,
  // since an axis without movement is not touched.
  int32_t dy = target < current ? -1 : 1;
  Rotate(doc->m_nRotation, dx, dy);
  if (dx > 0) doc->m_nDirection |= 1;
  if (dx < 0) doc->m_nDirection &= static_cast<uint16_t>(~1u);
  if (dy > 0) doc->m_nDirection |= 2;
  if (dy < 0) doc->m_nDirection &= static_cast<uint16_t>(~2u);

  const int32_t cls = KrGetDocumentClass(doc);
  // A move to the page already shown is refused as pointless, except in layout mode 1, for
  // document classes 2 and 3, and while the thumbnail request is in state 3, where it is still
  // posted.
  if (doc->m_nLayoutMode != 1 && cls != 2 && cls != 3 && target == doc->m_nCurPage &&
      ctx->m_ThumbRequest.nState != 3) {
    return kRefused;
  }
  // The next and last moves were held to the page count above; this holds an explicit page to it
  // as well.
  if (target > last) return kRefused;

  // In thumbnail state 3 the target goes out as code 4 under the explicit-move type, whatever type
  // asked for it, and without the transition or layout box fields.
  if (ctx->m_ThumbRequest.nState == 3) {
    Command<16> rec(4, KR_GUIEVENT_MOVE_TO, callback);
    rec.i32(0, target);
    return rec.post();
  }
  Command<28> rec(3, type, callback);
  rec.i32(0, target);
  rec.i32(4, 64);
  // Tells the receiver whether the target page already has a layout box at the time of posting.
  rec.u16(8, HasLayoutBox(doc, target) ? 1 : 0);
  rec.i32(12, transition);
  return rec.post();
}

// Zoom event record (56 bytes): +4 zoom value, +8/+12 focus point, +16 focus
// flag (16-bit), +24 absolute-zoom argument, +28 phase (0 single step,
// 1 in progress, 2 end). Type 15: the target rectangle at +8..+20.
constexpr size_t kZoomValue = 4;
constexpr size_t kZoomFocusX = 8;
constexpr size_t kZoomFocusY = 12;
constexpr size_t kZoomFocusFlag = 16;
constexpr size_t kZoomAbsolute = 24;
constexpr size_t kZoomPhase = 28;

// Code 23 (32 bytes): phase, zoom value, focus flag (16-bit), focus x, focus y.
int32_t PostZoomStep(uint16_t type, int32_t phase, int32_t value, const void* event,
                     KrEventProcessFn callback) {
  // The caller chooses the phase and the value, while the focus is copied straight from the event.
  // The flag travels with the coordinates, so the receiver can tell whether they count.
  Command<32> rec(23, type, callback);
  rec.i32(0, phase);
  rec.i32(4, value);
  rec.u16(8, Ev16(event, kZoomFocusFlag));
  rec.i32(12, Ev32(event, kZoomFocusX));
  rec.i32(16, Ev32(event, kZoomFocusY));
  return rec.post();
}

// The focus of an ISetZoom request, in page coordinates, into the document.
void StoreZoomFocus(KrDocView* doc, const void* event) {
  // A focus of (-1, -1) stands for none. It is stored when the event has no focus flag and when
  // the point cannot be mapped to a page.
  int32_t px = -1;
  int32_t py = -1;
  if (Ev16(event, kZoomFocusFlag) == 0 ||
      !ViewerViewToPage(doc, Ev32(event, kZoomFocusX), Ev32(event, kZoomFocusY), &px, &py)) {
    // Set again because the failed conversion may have written to one or both of them.
    px = -1;
    py = -1;
  }
  doc->m_nFocusX = px;
  doc->m_nFocusY = py;
  PdfViewerQuery(20, 0, 0, -1, nullptr);
}

// Scroll event record (20 bytes): +4 step, +8/+12 x and y, +16 phase (8-bit).
constexpr size_t kScrollStep = 4;
constexpr size_t kScrollX = 8;
constexpr size_t kScrollY = 12;
constexpr size_t kScrollPhase = 16;

// Code 6 (28 bytes) and code 24 (32 bytes): kind (16-bit), direction code
// (16-bit), flag, x, y; code 24 adds the sub-phase.
struct ScrollRecord {
  // KrHandleScroll starts from kind 1, a plain step. It uses kind 2 for the start, the end, drags
  // and wraps to another line, and kind 3 for a given point.
  uint16_t kind = 1;
  // Stays 0 unless KrHandleScroll finds a dominant axis: 11 is up, 12 down, 308 left and 309
  // right.
  uint16_t direction = 0;
  int32_t flag = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Used for document classes 1 to 3 and for the scroll types that have no gesture phases. The
// fields sit at the same offsets as in code 24, which adds one word after them.
int32_t PostScroll6(uint16_t type, const ScrollRecord& s, KrEventProcessFn callback) {
  Command<28> rec(6, type, callback);
  rec.u16(0, s.kind);
  rec.u16(2, s.direction);
  rec.i32(4, s.flag);
  rec.i32(8, s.x);
  rec.i32(12, s.y);
  return rec.post();
}

// The sub-phase is 1 for a step in progress and 2 for the end of the gesture. A single scroll is
// sent as one of each.
int32_t PostScroll24(uint16_t type, const ScrollRecord& s, int32_t subPhase,
                     KrEventProcessFn callback) {
  Command<32> rec(24, type, callback);
  rec.u16(0, s.kind);
  rec.u16(2, s.direction);
  rec.i32(4, s.flag);
  rec.i32(8, s.x);
  rec.i32(12, s.y);
  rec.i32(16, subPhase);
  return rec.post();
}

// Rotates the low four capability bits left by one place per quarter turn
// of (360 - rotation): page directions become screen directions.
int32_t ScreenCapabilities(int32_t bits, int32_t rotation) {
  // The double remainder keeps the count within 0 to 3 even for angles above 360. Rotation 0 gives
  // 4, hence 0 turns; 90 gives 3; 450 gives -1, hence 3.
  const int turns = (((360 - rotation) / 90) % 4 + 4) % 4;
  int32_t low = bits & 0xF;
  // The bit pushed out of place 3 comes back in at place 0. With three turns, 0001 becomes 0010,
  // 0100 and then 1000.
  for (int i = 0; i < turns; ++i) low = ((low << 1) | (low >> 3)) & 0xF;
  // The bits above the low four, among them those for a previous and a next page, do not depend on
  // the rotation and pass through unchanged.
  return (bits & ~0xF) | low;
}

// A drag's end point picks a page while a page thumbnail is being made.
int32_t ScrollInThumbnailMode(const void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrDocView* doc = Document();
  const int32_t last = ctx->m_docOptions.nPageCount;
  // The drop is tested against two neighbouring pages, p and p + 1. Normally these are the current
  // page and the next; on the last page they are the one before it and the last page itself.
  const bool onLast = doc->m_nCurPage >= last;
  const int32_t p = onLast ? doc->m_nCurPage - 1 : doc->m_nCurPage;
  const int32_t x = Ev32(event, kScrollX);
  const int32_t y = Ev32(event, kScrollY);
  auto inside = [&](int32_t page) {
    int32_t box[4];
    // The right and bottom edges are excluded, so a point on an edge shared by two pages belongs
    // to one of them. A page without a layout box contains no point.
    return LayoutBox(doc, page, box) && x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
  };
  const bool inP = inside(p);
  const bool inNext = inside(p + 1);
  // On the last page, p is the page before it, so a drop there turns back.
  if (inP && onLast) return MoveTo(KR_GUIEVENT_MOVE_PREV_EFFECT, 0, callback);
  if (inNext && !onLast) return MoveTo(KR_GUIEVENT_MOVE_NEXT, 0, callback);
  if (!inP && !inNext) return kRefused;
  // What remains is a drop on the current page itself, which needs a redraw and no page move.
  return Command<12>(17, KR_GUIEVENT_SCROLL_DRAG, callback).post();
}

}  // namespace

int32_t KrHandleMovePage(void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  // The page field is read for an explicit move alone; for the other types MoveTo works out the
  // target itself.
  return MoveTo(type, type == KR_GUIEVENT_MOVE_TO ? Ev32(event, kMovePage) : 0, callback);
}

// Rectangle and fitting modes leave as one code 5 command. Zoom in, zoom out and set zoom become
// code 23 steps: an event in progress posts one step, an end drops the waiting steps first, and a
// single zoom posts a step and its end together.
int32_t KrHandleZoom(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (!IsReady()) return kRefused;
  KrDocView* doc = Document();
  if (ViewerDocIsRestricted(doc) || ThumbnailBusy(ctx)) return kRefused;
  doc->m_nFocusAux = 0;
  PdfViewerQuery(20, 0, 0, -1, nullptr);

  const uint16_t type = EvType(event);
  if (type != KR_GUIEVENT_ZOOM_IN && type != KR_GUIEVENT_ZOOM_OUT && type != KR_GUIEVENT_SET_ZOOM) {
    // Code 5 (36 bytes): two 16-bit mode words, the zoom value, the target rectangle.
    Command<36> rec(5, type, callback);
    switch (type) {
      case KR_GUIEVENT_ZOOM_RECT:
        // The rectangle has the same offsets, 8 to 20, in the event and in the payload.
        for (int i = 0; i < 4; ++i) rec.i32(8 + 4 * i, Ev32(event, 8 + 4 * i));
        break;
      case 16:
        rec.u16(0, 1);
        rec.u16(2, 1);
        break;
      case 17:
        rec.u16(0, 2);
        rec.u16(2, 1);
        break;
      case 18:
        rec.u16(0, 3);
        rec.u16(2, 2);
        rec.i32(4, 10000);
        break;
      case 19:
        rec.u16(0, 0);
        rec.u16(2, 1);
        break;
      default:  // 20 and 29
        rec.u16(0, 0xFFFF);
        rec.u16(2, 0);
        break;
    }
    return rec.post();
  }

  const int32_t phase = Ev32(event, kZoomPhase);
  const bool absolute = Ev32(event, kZoomAbsolute) != 0;
  const int32_t eventZoom = Ev32(event, kZoomValue);
  const int32_t cls = KrGetDocumentClass(doc);

  // An absolute zoom marked as phase 2 is not treated as an end; it falls through to the branch
  // below.
  if (phase == 2 && !absolute) {
    // End of a pinch: the steps still waiting are superseded by the end.
    KrQueueRemoveType(23);
    // Posted after the removal because this end is a code 23 command as well and must stay in the
    // queue.
    return PostZoomStep(type, 2, eventZoom, event, callback);
  }
  if (phase == 1 || absolute) {
    // An absolute set-zoom is sent as a step in progress whatever phase the event gave. Zoom in
    // and zoom out keep their phase and carry the value 0.
    int32_t recordPhase = phase;
    int32_t value = 0;
    if (type == KR_GUIEVENT_SET_ZOOM) {
      value = eventZoom;
      if (absolute) {
        recordPhase = 1;
        // Limits apply only when the maximum is positive and not below the minimum. With limits 50
        // and 400 a request for 500 becomes 400; with a maximum of 0 the request passes unchanged.
        if (ctx->m_nZoomMax > 0 && ctx->m_nZoomMax >= ctx->m_nZoomMin) {
          if (value < ctx->m_nZoomMin) value = ctx->m_nZoomMin;
          if (value > ctx->m_nZoomMax) value = ctx->m_nZoomMax;
        }
        ctx->m_gesture.nValue = value;
      }
      StoreZoomFocus(doc, event);
    }
    // A non-zero gesture type marks a gesture as running. KrHandleScroll then stops looking for
    // page turns and wraps, and KrHandlePageMap declines to post.
    ctx->m_gesture.nType = type;
    return PostZoomStep(type, recordPhase, value, event, callback);
  }
  // Phase 0: a single step, posted as a gesture of one step and its end.
  if ((cls == 1 || cls == 3) && type == KR_GUIEVENT_SET_ZOOM && eventZoom > 0) {
    // Classes 1 and 3 with a positive value post the pair directly, without storing a focus or
    // clearing the gesture state.
    const int32_t first = PostZoomStep(type, 1, eventZoom, event, callback);
    const int32_t second = PostZoomStep(type, 2, eventZoom, event, callback);
    // Both posts are tried even if the first fails. The answer is success only when both were
    // queued, so kNotQueued can still mean that one of them is waiting.
    return first == kOk && second == kOk ? kOk : kNotQueued;
  }
  int32_t value = 0;
  if (type == KR_GUIEVENT_SET_ZOOM) {
    value = eventZoom;
    StoreZoomFocus(doc, event);
  }
  // The pair below begins and ends by itself, so no gesture state may remain to affect later
  // scroll events.
  ctx->m_gesture.clear();
  const int32_t first = PostZoomStep(type, 1, value, event, callback);
  const int32_t second = PostZoomStep(type, 2, value, event, callback);
  return first == kOk && second == kOk ? kOk : kNotQueued;
}

// Fills one ScrollRecord in stages: destination, step size, direction, then any wrap at an edge. A
// scroll past the page's edge may leave early as a page move. At the end the document class, the
// event type and the phase decide between code 6 and code 24.
int32_t KrHandleScroll(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (!IsReady()) return kRefused;
  KrDocView* doc = Document();
  const uint16_t type = EvType(event);
  const int32_t phase = KrGetU8(event, kScrollPhase);
  // An end without a running gesture has nothing to finish.
  if (phase == 2 && ctx->m_gesture.nType == 0) return kRefused;
  // While thumbnails are being made a drag is let through, because its end point can pick a page
  // in ScrollInThumbnailMode.
  if (ThumbnailBusy(ctx) && type != KR_GUIEVENT_SCROLL_DRAG) return kRefused;

  ScrollRecord s;
  const int32_t ex = Ev32(event, kScrollX);
  const int32_t ey = Ev32(event, kScrollY);
  switch (type) {
    case KR_GUIEVENT_SCROLL_START:
      s.kind = 2;
      s.x = s.y = -32767;
      break;
    case KR_GUIEVENT_SCROLL_END:
      s.kind = 2;
      s.x = s.y = 32767;
      break;
    case KR_GUIEVENT_SCROLL_POINT:
      s.kind = 3;
      s.x = ex;
      s.y = ey;
      break;
    case KR_GUIEVENT_SCROLL_DRAG:
      s.x = ex;
      s.y = ey;
      break;
    default:
      break;
  }

  const int32_t step = Ev32(event, kScrollStep);
  // A positive step is a size and 0 selects 40; -1 and -2 choose a flag instead and leave the
  // stored size as it was. Anything lower gives a size of 1. A step of 200 is kept as 127.
  if (step == 0) {
    ctx->m_nScrollStep = 40;
  } else if (step > 0) {
    // The step is kept in a signed byte; larger steps are taken as the largest.
    ctx->m_nScrollStep = static_cast<int8_t>(step > 127 ? 127 : step);
  } else if (step == -1) {
    s.flag = 2;
  } else if (step == -2) {
    s.flag = 1;
  } else {
    ctx->m_nScrollStep = 1;
  }

  // Directional scrolls give a unit vector and a drag gives its distance. Start, end and point
  // scrolls stay at (0, 0), which skips the direction and wrap logic below.
  int32_t vx = 0;
  int32_t vy = 0;
  switch (type) {
    case KR_GUIEVENT_SCROLL_UP:
      vy = -1;
      break;
    case KR_GUIEVENT_SCROLL_DOWN:
      vy = 1;
      break;
    case KR_GUIEVENT_SCROLL_LEFT:
      vx = -1;
      break;
    case KR_GUIEVENT_SCROLL_RIGHT:
      vx = 1;
      break;
    case KR_GUIEVENT_SCROLL_DRAG:
      vx = ex;
      vy = ey;
      break;
    default:
      break;
  }
  // The negative angle undoes the document's rotation. At 90 degrees a downward step (0, 1)
  // becomes (1, 0), and the tests below treat it as a move to the right.
  Rotate(-doc->m_nRotation, vx, vy);

  const int32_t caps = ScreenCapabilities(doc->m_nScrollBits, doc->m_nRotation);
  const int32_t options = ViewerFilterNavOptions(doc, caps, ctx->m_nScrollOption);
  const bool canLeft = caps & 1, canUp = caps & 2, canRight = caps & 4, canDown = caps & 8;
  const bool hasPrev = caps & 16, hasNext = caps & 32;
  const int32_t cls = KrGetDocumentClass(doc);

  bool wrapped = false;
  // Direction, page turns and wraps are decided while no gesture is running. Later steps of a
  // running gesture are posted with direction 0.
  if (ctx->m_gesture.nType == 0 && (vx != 0 || vy != 0)) {
    // Magnitudes in 64 bits: a drag word of INT32_MIN has no 32-bit one.
    if (vx == 0 || std::abs(int64_t{vx}) <= std::abs(int64_t{vy})) {
      // Ties go to the vertical axis, so a drag of (5, -5) counts as upward.
      const bool upward = vy < 0;
      s.direction = upward ? 11 : 12;
      // Both focus coordinates must be non-zero to count as a focus, and a set focus prevents the
      // page turn below.
      const bool focusSet = ctx->m_gesture.nFocusX != 0 && ctx->m_gesture.nFocusY != 0;
      if ((options & 4) && doc->m_nLayoutMode == 0 && !focusSet && (upward ? hasPrev : hasNext)) {
        // Marking the gesture before the move keeps the remaining steps of the same drag from
        // turning further pages, since the test on nType then fails.
        if (type == KR_GUIEVENT_SCROLL_DRAG) ctx->m_gesture.nType = KR_GUIEVENT_SCROLL_DRAG;
        return MoveTo(upward ? KR_GUIEVENT_MOVE_PREV_EFFECT : KR_GUIEVENT_MOVE_NEXT_EFFECT, 0,
                      callback);
      }
    } else {
      const bool leftward = vx < 0;
      s.direction = leftward ? 308 : 309;
      // With option 2 and without option 1, a sideways scroll stopped at an edge continues on the
      // line above or below. With a step of 40, going left from the left edge posts an edge value
      // in x and -40 in y.
      if (!(options & 1) && (options & 2)) {
        if (leftward && !canLeft && canUp) {
          s.kind = 2;
          s.x = 32767;
          s.y = -ctx->m_nScrollStep;
          wrapped = true;
        } else if (!leftward && !canRight && canDown) {
          s.kind = 2;
          s.x = 32769;
          s.y = ctx->m_nScrollStep;
          wrapped = true;
        }
      } else if ((options & 1) && ViewerGetColumnCount(doc, 0) >= 2) {
        // With option 1 and at least two columns, a scroll stopped at the side edge is posted in
        // the opposite direction with flag 2: leftward goes out as 309 instead of 308.
        if (leftward && !canLeft) {
          s.kind = 1;
          s.direction = 309;
          s.flag = 2;
          wrapped = true;
        } else if (!leftward && !canRight) {
          s.kind = 1;
          s.direction = 308;
          s.flag = 2;
          wrapped = true;
        }
      }
    }
  }
  // A drag normally sends its rotated distance and overwrites the kind and coordinates set above.
  // A wrap is kept only for documents outside classes 1 to 3.
  if (type == KR_GUIEVENT_SCROLL_DRAG && !(wrapped && cls != 1 && cls != 2 && cls != 3)) {
    s.kind = 2;
    s.x = vx;
    s.y = vy;
  }
  if (ThumbnailBusy(ctx)) return ScrollInThumbnailMode(event, callback);

  if (cls == 1 || cls == 2 || cls == 3) return PostScroll6(type, s, callback);
  // The range test relies on the up, down, left and right types being consecutive numbers.
  const bool gestureType = (type >= KR_GUIEVENT_SCROLL_UP && type <= KR_GUIEVENT_SCROLL_RIGHT) ||
                           type == KR_GUIEVENT_SCROLL_DRAG;
  if (!gestureType) return PostScroll6(type, s, callback);
  if (phase == 0) {
    ctx->m_gesture.nType = type;
    const int32_t first = PostScroll24(type, s, 1, callback);
    const int32_t second = PostScroll24(type, s, 2, callback);
    return first == kOk && second == kOk ? kOk : kNotQueued;
  }
  if (phase == 1) {
    ctx->m_gesture.nType = type;
    return PostScroll24(type, s, 1, callback);
  }
  // Phase 2: the steps still waiting are superseded by the end.
  KrQueueRemoveType(24);
  // The end is posted under the type that began the gesture, which may differ from the type of
  // this event.
  const int32_t gesture = ctx->m_gesture.nType;
  // Phases above 2 arrive here too. They passed the early test for phase 2, so a missing gesture
  // has to be caught again.
  if (gesture == 0) return kNotQueued;
  return PostScroll24(static_cast<uint16_t>(gesture), s, 2, callback);
}

int32_t KrHandleScrollBy(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  Command<28> rec(19, EvType(event), callback);
  rec.i32(0, Ev32(event, 8));
  rec.i32(4, Ev32(event, 12));
  return rec.post();
}

int32_t KrHandleRotatePage(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  const uint16_t type = EvType(event);
  Command<16> rec(7, type, callback);
  // The other rotation types carry their meaning in the type alone, so no angle is copied for
  // them.
  if (type == KR_GUIEVENT_ROTATE_ANGLE) rec.i32(0, Ev32(event, 4));
  return rec.post();
}

int32_t KrHandleScreenChange33(void* event, KrEventProcessFn callback) {
  // Uses the same code 8 as KrHandleChangeScreen but fills just the first two words.
  Command<28> rec(8, EvType(event), callback);
  rec.i32(0, Ev32(event, 4));
  rec.i32(4, Ev32(event, 8));
  return rec.post();
}

int32_t KrHandle39(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  Command<24> rec(21, EvType(event), callback);
  rec.i32(0, Ev32(event, 4));
  rec.i32(4, Ev32(event, 8));
  rec.i32(8, Ev32(event, 12));
  return rec.post();
}

// Page-map event record (36 bytes): +4 enable, +8 flag, +12..+24 geometry,
// +28 the last argument.
int32_t KrHandlePageMap(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  KrEngineContext* ctx = KrGetContext();
  const int32_t enable = Ev32(event, 4);
  // Enabling the map takes a command, and that is posted only while no gesture is running. Other
  // requests store the flag below directly.
  if (ctx->m_gesture.nType == 0 && enable != 0) {
    Command<28> rec(11, EvType(event), callback);
    rec.u8(0, static_cast<uint8_t>(enable));
    rec.u8(1, static_cast<uint8_t>(Ev32(event, 8)));
    for (int i = 0; i < 4; ++i) rec.u16(2 + 2 * i, static_cast<uint16_t>(Ev32(event, 12 + 4 * i)));
    rec.u16(10, static_cast<uint16_t>(Ev32(event, 28)));
    rec.u8(12, Ev32(event, 28) == 1 ? 1 : 0);
    return rec.post();
  }
  // Declined: the dispatcher reads the enable field as its flag that
  // something was queued, so it is cleared here.
  if (ctx->m_gesture.nType != 0) KrPutI32(event, 4, 0);
  // The flag takes effect here without a command, so kOk does not mean that something was queued.
  ctx->m_bPageMap = static_cast<uint8_t>(Ev32(event, 8));
  return kOk;
}

// IChangeScreen record (28 bytes): +4 width, +8 height, +12 third argument,
// +16 a 16-bit argument, +24 the sixth argument.
int32_t KrHandleChangeScreen(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  KrEngineContext* ctx = KrGetContext();
  const int32_t width = Ev32(event, 4);
  const int32_t height = Ev32(event, 8);
  const int32_t third = Ev32(event, 12);
  // An unchanged size needs just a redraw. A non-zero third argument forces the full screen change
  // even at the same size.
  if (width == ctx->m_nCurScreenWidth && height == ctx->m_nCurScreenHeight && third == 0) {
    return Command<12>(17, EvType(event), callback).post();
  }
  Command<28> rec(8, EvType(event), callback);
  rec.i32(0, width);
  rec.i32(4, height);
  rec.i32(8, third);
  // For a strip view, TakeScreenMode reads these two halves as the screen mode and the mode byte;
  // a changed byte resets the view.
  rec.u16(12, Ev16(event, 16));
  rec.u16(14, static_cast<uint16_t>(Ev32(event, 24)));
  return rec.post();
}

// IThumbnail record (1,052 bytes): +4 new mode, +8 page, +12 and +16 the
// two request words, +20 count, +24 file name (to the end of the record).
int32_t KrHandleThumbnail(void* event, KrEventProcessFn callback) {
  // The requested mode becomes the state of the shared thumbnail request, which MoveTo, the scroll
  // handler and KrRouteToStrip also consult. Modes 0, 2, 3 and 5 post a command at once, while 1
  // and 4 leave the work to the timer.
  if (!IsReady()) return kRefused;
  KrEngineContext* ctx = KrGetContext();
  if (!ctx->m_bThumbnailsEnabled) return kRefused;
  KrThumbRequest& t = ctx->m_ThumbRequest;
  const uint16_t type = EvType(event);
  const int32_t mode = Ev32(event, 4);
  const int32_t page = Ev32(event, 8);
  const int32_t count = Ev32(event, 20);
  auto limit = [&] {
    // Clamped at 0 before narrowing, because a count of -1 would otherwise become 65535. A count
    // of 50 with a maximum of 20 gives 20.
    const int32_t l = count < ctx->m_nMaxThumbnailPage ? count : ctx->m_nMaxThumbnailPage;
    t.nPageLimit = static_cast<uint16_t>(l < 0 ? 0 : l);
  };

  if (t.nState == 3 && mode == 0) {
    // Must be cleared before MoveTo runs: in state 3 MoveTo posts code 4 instead of a real page
    // move.
    t.nState = 0;
    if (page != 0) {
      t.nCurrentPage = 0;
      if (page == ctx->m_nCurrentPage) return Command<12>(17, type, callback).post();
      return MoveTo(KR_GUIEVENT_MOVE_TO, page, callback);
    }
    return Command<12>(17, type, callback).post();
  }
  // Tested before the state is written, so an unknown mode leaves the current request as it was.
  if (mode < 0 || mode > 5) return kNotQueued;
  t.nState = static_cast<uint16_t>(mode);
  if (mode == 2) {
    limit();
    return Command<12>(22, type, callback).post();
  }
  if (mode == 0) {
    t.nCurrentPage = 0;
    return Command<12>(17, type, callback).post();
  }
  // KrIsPageThumbnailRequested looks for this mark, and KrPostPendingPageThumbnail clears it.
  t.nPending = 1;
  limit();
  t.nRequestA = Ev32(event, 12);
  t.nRequestB = Ev32(event, 16);
  if (mode == 3 || mode == 5) {
    // Mode 3 works from the page being shown. Mode 5 takes its page, count and file name from the
    // event and drops any running gesture.
    if (mode == 3) {
      t.nCurrentPage = static_cast<uint16_t>(ctx->m_nCurrentPage);
    } else {
      ctx->m_gesture.clear();
      t.nCurrentPage = static_cast<uint16_t>(page);
      t.nStartPage = static_cast<uint16_t>(page);
      t.nCount = static_cast<uint16_t>(count);
      // An empty name in the event keeps the file name stored earlier.
      if (KrGetU8(event, 24) != 0) {
        CopyText(reinterpret_cast<uint8_t*>(t.szFileName), sizeof t.szFileName,
                 static_cast<const uint8_t*>(event) + 24, 1052 - 24);
      }
    }
    Command<16> rec(4, type, callback);
    rec.i32(0, t.nCurrentPage);
    return rec.post();
  }
  // With page 0 the start page and count of the earlier request stay in force.
  if (mode == 4 && page != 0) {
    t.nStartPage = static_cast<uint16_t>(page);
    t.nCount = static_cast<uint16_t>(count);
  }
  // Modes 1 and 4: the timer makes the thumbnails later.
  NotifyHostBusy(true, 0, callback, 0);
  return kNotQueued;
}

// IGetPageThumbnail record (1,060 bytes): +4 page, +8 size, +12 the request
// word, +16 mode, +20 file name (1,024), +1056 a further word.
int32_t KrHandlePageThumbnail(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrThumbRequest& t = ctx->m_ThumbRequest;
  const int32_t page = Ev32(event, 4);
  const int32_t mode = Ev32(event, 16);
  const auto* name = static_cast<const uint8_t*>(event) + 20;
  // Mode 0 is answered by a command straight away. Mode 4 saves its fields in the request, from
  // which KrPostPendingPageThumbnail later builds the same code 545 record.
  if (mode == 0) {
    t.nRequestWord = Ev32(event, 12);
    CopyText(reinterpret_cast<uint8_t*>(t.szFileName), sizeof t.szFileName, name, 1024);
    Command<44> rec(545, KR_GUIEVENT_PAGE_THUMBNAIL, callback);
    rec.i32(0, page);
    rec.i32(4, Ev32(event, 8));
    rec.i32(8, Ev32(event, 12));
    rec.i32(12, Ev32(event, 1056));
    rec.i32(24, mode);
    return rec.post();
  }
  // A page of -1 stores nothing, and the host is just told that the engine is busy.
  if (mode == 4 && page != -1) {
    t.nPending = 1;
    t.nState = 4;
    t.nCurrentPage = static_cast<uint16_t>(page);
    t.nSize = Ev32(event, 8);
    t.nSizeB = Ev32(event, 1056);
    t.nStartPage = static_cast<uint16_t>(page);
    t.nRequestWord = Ev32(event, 12);
    CopyText(reinterpret_cast<uint8_t*>(t.szFileName), sizeof t.szFileName, name, 1024);
  }
  NotifyHostBusy(true, 0, callback, 0);
  return kNotQueued;
}

bool KrIsPageThumbnailRequested() {
  KrEngineContext* ctx = KrGetContext();
  const KrThumbRequest& t = ctx->m_ThumbRequest;
  // States 0 and 2 have no single page waiting, and page 0 means none was chosen.
  return t.nPending && t.nState != 0 && t.nState != 2 && t.nCurrentPage != 0;
}

int32_t KrPostPendingPageThumbnail(KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  KrThumbRequest& t = ctx->m_ThumbRequest;
  // Cleared before posting, so one request leads to one attempt even when the queue refuses the
  // command.
  t.nPending = 0;
  Command<44> rec(545, KR_GUIEVENT_PAGE_THUMBNAIL, callback);
  rec.i32(0, t.nCurrentPage);
  rec.i32(4, t.nSize);
  rec.i32(8, t.nRequestWord);
  rec.i32(12, t.nSizeB);
  // The saved state stands where KrHandlePageThumbnail writes the mode; for a request saved there
  // it is 4.
  rec.i32(24, t.nState);
  return rec.post();
}

int32_t KrHandleFlick(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReady(); guard != kOk) return guard;
  Command<24> rec(30, EvType(event), callback);
  rec.i32(0, Ev32(event, 4));
  rec.i32(4, Ev32(event, 8));
  return rec.post();
}

int32_t KrHandleScrollFitWidth(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReady(); guard != kOk) return guard;
  Command<28> rec(64, EvType(event), callback);
  for (int i = 0; i < 4; ++i) rec.i32(4 * i, Ev32(event, 4 + 4 * i));
  return rec.post();
}

// Event 107 (8 bytes): +4 the display-scale byte (non-zero halves the
// screen for the viewer). The value the document holds already only
// redraws (code 17); a new one is code 60 with the byte.
int32_t KrHandleDisplayScale(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  const uint8_t scaled = KrGetU8(event, 4);
  if (scaled == Document()->m_bDisplayScale) return Command<12>(17, EvType(event), callback).post();
  Command<16> rec(60, EvType(event), callback);
  rec.u8(0, scaled);
  return rec.post();
}

// IChangeViewMode record (16 bytes): +4, +8, then three bytes at +12.
int32_t KrHandleChangeViewMode(void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  // Types outside the range are answered with 0 before anything is touched, which matters because
  // the queue is cleared further down.
  if (type < KR_GUIEVENT_CHANGE_VIEW_MODE || type > KR_GUIEVENT_CHANGE_VIEW_MODE_LAST) return 0;
  if (int32_t guard = GuardReady(); guard != kOk) return guard;
  // Waiting commands are dropped only after the guard has passed, so a refused mode change leaves
  // them in place.
  KrQueueClear();
  Command<24> rec(type, type, callback);
  rec.i32(0, Ev32(event, 4));
  rec.i32(4, Ev32(event, 8));
  rec.u8(8, KrGetU8(event, 12));
  rec.u8(9, KrGetU8(event, 13));
  rec.u8(10, KrGetU8(event, 14));
  return rec.post();
}

// IHIDAction record (36 bytes): four values at +4..+16 carried as 16-bit,
// three at +24..+32 as 32-bit.
int32_t KrHandleHardwareKey(void* event, KrEventProcessFn callback) {
  Command<32> rec(284, EvType(event), callback);
  // The four values narrow to 16 bits and fill bytes 0 to 7, so the three full words start at 8.
  for (int i = 0; i < 4; ++i) rec.u16(2 * i, static_cast<uint16_t>(Ev32(event, 4 + 4 * i)));
  for (int i = 0; i < 3; ++i) rec.i32(8 + 4 * i, Ev32(event, 24 + 4 * i));
  return rec.post();
}

int32_t KrHandlePlainView(void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  switch (type) {
    case KR_GUIEVENT_SCREEN_MODE:
    case KR_GUIEVENT_SCREEN_MODE_B:
    case 304:
    case 356:
      Command<12>(type, type, callback).post();
      return kOk;  // the screen-mode switch answers 1 whatever the queue says
    case KR_GUIEVENT_EDIT_PAGE_REDRAW:
    case KR_GUIEVENT_NO_MARGIN_VIEW:
    case KR_GUIEVENT_CLEAR_FRAME_SET:
      return Command<12>(type, type, callback).post();
    case KR_GUIEVENT_POPUP_OFFSET: {
      // Five values, each kept as 16 bits.
      Command<24> rec(type, type, callback);
      for (int i = 0; i < 5; ++i) rec.u16(2 * i, static_cast<uint16_t>(Ev32(event, 4 + 4 * i)));
      return rec.post();
    }
    case KR_GUIEVENT_SET_GUIDES: {
      Command<32> rec(type, type, callback);
      rec.i32(0, Ev32(event, 4));
      rec.u16(4, Ev16(event, 18));
      rec.u16(6, Ev16(event, 20));
      rec.u16(8, Ev16(event, 22));
      return rec.post();
    }
    case KR_GUIEVENT_SET_PAGE_MODE: {
      if (KrGetContext()->m_bSuspended) return kSuspended;
      Command<16> rec(1541, type, callback);
      rec.i32(0, Ev32(event, 4));
      return rec.post();
    }
    default:
      return 0;
  }
}

// Caret moves: the first 16-bit argument (272-275 only), the second, the
// third (275, 282, 283 and 344 only) and the low bytes of the two 32-bit
// arguments that follow. A dispatcher-made cursor key is zeroed, so it
// carries nothing.
int32_t KrHandleCaret(void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  if (!((type >= 272 && type <= 283) || type == 344)) return 0;
  // The one type whose command code differs from it: 344 is posted as code 343, with 344 still
  // given as the event type.
  Command<20> rec(type == 344 ? 343 : type, type, callback);
  if (type <= 275) rec.u16(0, Ev16(event, 2));
  rec.u16(2, Ev16(event, 4));
  if (type == 275 || type == 282 || type == 283 || type == 344) rec.u16(4, Ev16(event, 6));
  rec.u8(6, KrGetU8(event, 8));
  rec.u8(7, KrGetU8(event, 12));
  return rec.post();
}

int32_t KrPostRefresh(KrEventProcessFn callback) {
  KrDocView* doc = Document();
  if (!IsReady()) return kRefused;
  const bool pdf = KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6;
  // A refresh is refused while the document is loading and not yet finished. A PDF, recognised by
  // either format code, is exempt.
  if (!pdf && doc->m_bLoading && !doc->m_bLoadFinished) return kRefused;
  Command<16> rec(4, kKrTimerRefreshType, callback);
  // Other code 4 commands in these handlers carry a page number in this word.
  rec.i32(0, 65535);
  return rec.post();
}

int32_t KrPostPageStep(int32_t page, KrEventProcessFn callback) {
  if (!IsReady()) return kRefused;
  Command<28> rec(9, KR_GUIEVENT_TIMER, callback);
  rec.i32(0, page);
  return rec.post();
}

int32_t KrPostLoadingStep(uint32_t elapsedMs, KrEventProcessFn callback) {
  if (!IsReady()) return kRefused;
  Command<16> rec(10, KR_GUIEVENT_TIMER, callback);
  // Held at the 16-bit maximum instead of wrapping: 70000 ms is sent as 65535, where a plain cast
  // would give 4464.
  rec.u16(0, static_cast<uint16_t>(elapsedMs > 0xFFFF ? 0xFFFF : elapsedMs));
  return rec.post();
}

int32_t KrPostWorkbookStep(KrEventProcessFn callback) {
  if (!IsReady()) return kRefused;
  return Command<28>(1023, KR_GUIEVENT_TIMER, callback).post();
}

int32_t KrGetResumePage() {
  KrDocView* doc = Document();
  // Readiness is tested first, so the document is not read before it is ready. An answer of 0
  // means there is no page to resume.
  if (!IsReady() || doc->m_nPending != 0) return 0;
  return ViewerGetResumePage(doc);
}

int32_t KrRunSubViewStep() {
  KrDocView* doc = Document();
  if (!IsReady() || doc->m_nViewType == 16 || !ViewerDocIsRestricted(doc) ||
      !ViewerHasSubView(doc)) {
    return 0;
  }
  const int32_t answer = ViewerRunSubViewStep(doc);
  // A positive answer becomes 1, -1 becomes 2, and anything else gives 0, the same as when there
  // was no step to run.
  if (answer > 0) return 1;
  return answer == -1 ? 2 : 0;
}

int32_t KrGetTimerPage() {
  KrEngineContext* ctx = KrGetContext();
  if (!ctx) return 0;
  KrDocView* doc = Document();
  if (IsReady()) {
    // What is returned depends on the document: the slide number for class 3, the sheet page for
    // formats 10 and 19, and the page count otherwise.
    if (KrGetDocumentClass(doc) == 3) return ViewerGetSlideNumber(doc);
    const int32_t format = KrGetFileFormat();
    if (format == 10 || format == 19) return ViewerGetSheetPage(doc);
    return ctx->m_docOptions.nPageCount;
  }
  // Before the document is ready, this one search state still supplies a value; in the other
  // states the answer is 0.
  return ctx->m_status.nSearchState == 8194 ? ctx->m_docOptions.nViewerWordA : 0;
}

int32_t KrIsDocumentSettled() {
  KrDocView* doc = Document();
  if (!IsReady() || doc->m_nPending != 0 || doc->m_bLoading) return 0;
  // Being loaded is not enough: the layout must also have reached state 2.
  if (ViewerGetLayoutState(doc) != 2) return 0;
  const int32_t cls = KrGetDocumentClass(doc);
  const int32_t format = KrGetFileFormat();
  // Class 2 and formats 10 and 19 answer 0 even when nothing is pending.
  return (cls == 0 || cls == 1 || cls == 3) && format != 10 && format != 19 ? 1 : 0;
}
