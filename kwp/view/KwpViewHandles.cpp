// Hit tests before a press turns into a gesture: the resize and rotation
// handles of the selected objects, their adjustment points, the border band
// of a frame, the text of a text frame, and a few geometric questions of the
// view (the client area, the side of the visible area a rectangle lies on,
// frame-local coordinates).
#include <algorithm>
#include <cstdint>

#include "common/geometry/KrGeometry.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"

using namespace kwpview;

// Returns the handle code, or -1 with the record untouched. On a hit the record is rewritten:
// page, frame, code and a docPoint moved from the pointer onto the handle, so that the gesture
// starts from the handle rather than from where the press fell.
int32_t KwpView::hitResizeHandle(KwpPointerState* record) {
  if (m_pDoc == nullptr || record == nullptr) return -1;
  KwpObjRing& ring = m_pDoc->m_selFrames;
  if (ring.firstNode() == nullptr) return -1;
  // The reach is a screen distance turned into document units at the current scale, so handles
  // stay equally easy to grab at each zoom.
  const int32_t s1 = static_cast<int32_t>(toTwips(handleReachX, scaleX()));
  const int32_t s2 = static_cast<int32_t>(toTwips(handleReachY, scaleY()));
  // The most recently selected first.
  for (KwpObjNode* n = ring.lastNode(); n != nullptr; n = ring.prevNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    KwpPage* page = f->getPage();
    KrPoint p = record->docPoint;
    // docPoint belongs to hitPage. For a frame on another page the point has to be derived again
    // from the screen position, or the two coordinates would not be comparable.
    if (page != record->hitPage) {
      p = record->currentPoint;
      screenToDocPoint(page, &p);
    }
    int32_t code = f->hitTestHandle(p.x, p.y, s1, s2);
    KrPoint adjustPoint;
    // Adjustment points are tried only after the resize and rotation handles of the same frame
    // have missed, so those win where they overlap.
    if (code == -1) code = hitAdjustHandle(f, p, s1, &adjustPoint);
    if (code == -1) continue;
    record->hitPage = page;
    record->hitFrame = f;
    record->handleCode = code;
    record->handleByte = static_cast<uint8_t>(code);
    const KrRect& r = f->m_rect;
    // Added in 64 bits to avoid overflow. The shift rounds down, so edges 100 and 301 give 200.
    const int32_t mx = static_cast<int32_t>((static_cast<int64_t>(r.left) + r.right) >> 1);
    const int32_t my = static_cast<int32_t>((static_cast<int64_t>(r.top) + r.bottom) >> 1);
    KrPoint handle = p;
    switch (code) {
      case 2: handle = KrPoint(r.left, my); break;
      case 3: handle = KrPoint(r.right, my); break;
      case 4: handle = KrPoint(mx, r.top); break;
      case 5: handle = KrPoint(mx, r.bottom); break;
      case 6: handle = KrPoint(r.left, r.top); break;
      case 7: handle = KrPoint(r.right, r.top); break;
      case 8: handle = KrPoint(r.right, r.bottom); break;
      case 9: handle = KrPoint(r.left, r.bottom); break;
      // Any other code outside the adjustment range keeps the pointer position itself, already
      // expressed in the hit frame's page.
      default:
        if (code >= kFirstAdjustHandle && code <= kLastAdjustHandle) handle = adjustPoint;
        break;
    }
    record->docPoint = handle;
    // Only edge and corner handles also move the screen point; for other codes currentPoint stays
    // where the pointer is.
    if (code >= 2 && code <= 9) {
      KrPoint screen = handle;
      docToScreenPoint(page, &screen);
      record->currentPoint = screen;
    }
    return code;
  }
  return -1;
}

// index counts from 1 in the caller's loop. Lines, frames without a shape and indexes the shape
// refuses give false, and *out is then not written.
bool KwpView::adjustHandlePoint(const KwpFrame* f, int32_t index, KrPoint* out) {
  const auto* shape = f != nullptr ? dynamic_cast<const KrShape*>(f->shapeFormat()) : nullptr;
  if (shape == nullptr || out == nullptr || f->isLine()) return false;
  KrPoint p;
  if (!shape->adjustHandlePoint(f->m_rect, index, &p)) return false;
  // The handle turns with the frame about its centre.
  const KrRect& r = f->m_rect;
  const int32_t angle = NormalizeAngle360(f);
  if (angle != 0) {
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(r.left) + r.right) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(r.top) + r.bottom) / 2);
    int32_t x = p.x, y = p.y;
    // The shape computes the point for the upright rectangle, so it is passed on as an offset from
    // the centre and turned by the frame's angle.
    KrGeometry::rotatePointOffset(cx, cy, p.x - cx, p.y - cy, angle, &x, &y);
    p = KrPoint(x, y);
  }
  *out = p;
  return true;
}

// Codes run on from kFirstAdjustHandle: index 1 gives that code itself, index 2 the next one. The
// count is capped so that no code passes kLastAdjustHandle. Where handles overlap, the lowest
// index wins.
int32_t KwpView::hitAdjustHandle(const KwpFrame* f, const KrPoint& p, int32_t reach, KrPoint* out) {
  const auto* shape = f != nullptr ? dynamic_cast<const KrShape*>(f->shapeFormat()) : nullptr;
  if (shape == nullptr) return -1;
  const int32_t n = std::min(shape->adjustHandleCount(), kLastAdjustHandle - kFirstAdjustHandle + 1);
  // At least 1, so that a reach rounded down to 0 at high zoom still leaves something to hit.
  const int64_t r = std::max(1, reach);
  for (int32_t i = 1; i <= n; ++i) {
    KrPoint h;
    if (!adjustHandlePoint(f, i, &h)) continue;
    const int64_t dx = static_cast<int64_t>(p.x) - h.x, dy = static_cast<int64_t>(p.y) - h.y;
    // Comparing squares avoids a root, and 64 bits keep the products from overflowing. The rim
    // counts as a hit: with reach 50, offsets of 30 and 40 give 2500 against 2500.
    if (dx * dx + dy * dy <= r * r) {
      if (out != nullptr) *out = h;
      return kFirstAdjustHandle - 1 + i;
    }
  }
  return -1;
}

// Frames on other pages are skipped because docPoint is valid only for hitPage. If nothing is hit,
// adjustFrame keeps its earlier value, so a caller must clear it beforehand to tell a miss from a
// hit.
void KwpView::hitAdjustPoint(KwpPointerState* record) {
  if (m_pDoc == nullptr || record == nullptr) return;
  KwpObjRing& ring = m_pDoc->m_selFrames;
  for (KwpObjNode* n = ring.lastNode(); n != nullptr; n = ring.prevNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || f->getPage() != record->hitPage) continue;
    if (f->hitTest(record->docPoint.x, record->docPoint.y, 60, true)) {
      record->adjustFrame = f;
      return;
    }
  }
}

bool KwpView::hitFrameBorder(const KwpFrame* frame, const KrPoint& p) const {
  if (frame == nullptr || const_cast<KwpFrame*>(frame)->getPage() == nullptr) return false;
  const int32_t tool = ToolNumber(m_pDoc);
  // Outside pointer mode 0, only tools 0 and 1 may grab a border.
  if (pointerMode != 0 && tool != 0 && tool != 1) return false;
  const int32_t w = KwpViewEnv::current().borderTouchWidth;
  const int32_t h = w / 2;
  const KrRect& r = frame->m_rect;
  const int32_t il = frame->m_textInsets[0], it = frame->m_textInsets[1];
  const int32_t ir = frame->m_textInsets[2], ib = frame->m_textInsets[3];
  const bool acrossX = p.x >= r.left - w && p.x <= r.right + w;
  const bool acrossY = p.y >= r.top - w && p.y <= r.bottom + w;
  if (acrossX && p.y >= r.top - it - w && p.y <= r.top + h) return true;
  if (acrossX && p.y >= r.bottom - ib - h && p.y <= r.bottom + w) return true;
  // The band reaches the full width outside the edge, and the text inset plus half the width
  // inside. With the left edge at 100, an inset of 20 and a width of 10, it covers x from 90 to
  // 125.
  if (acrossY && p.x >= r.left - w && p.x <= r.left + il + h) return true;
  if (acrossY && p.x >= r.right - ir - h && p.x <= r.right + w) return true;
  return false;
}

bool KwpView::hitTextFrame(KwpFrame* frame, const KrPoint& screen) {
  if (frame == nullptr) return false;
  if (bearsText(frame)) {
    KwpTextPos pos;
    // A position alone is not enough: the line must also have a character with a non-zero code at
    // that offset, so a spot past the last character is not text.
    if (hitTextPosition(frame, screen, &pos, false, false) == 0 || pos.line == nullptr) return false;
    const KwpChar* c = pos.line->getAt(pos.offset);
    return c != nullptr && c->code != 0;
  }
  // Other frames take text only through their own content.
  return false;
}

// Stricter than finding a text position, which can be found for a point away from the characters:
// the point must also lie within the line's depth and along its written length.
bool KwpView::pointOnFrameText(KwpFrame* frame, const KwpPointerState* record) {
  if (frame == nullptr || record == nullptr || m_pDoc == nullptr) return false;
  KwpTextPos pos;
  if (hitTextPosition(frame, record->currentPoint, &pos, false, false) == 0 || pos.line == nullptr) {
    return false;
  }
  KwpLine* l = pos.line;
  const KrPoint& p = record->docPoint;
  const int32_t spacing = KwpLayout::getLineSpacing(m_pDoc, l, false, false);
  const bool vertical = frame->m_nVertical != 0;
  if (!vertical) {
    if (p.y > frame->m_rect.top + l->m_nTop + spacing) return false;
  } else if (p.x < frame->m_rect.right - (l->m_nTop + spacing)) {
    return false;
  }
  bool text = false;
  for (int32_t i = 0; i < l->getCount() && !text; ++i) {
    const KwpChar* c = l->getAt(i);
    // Codes 10 and 11 do not count as text even when their kind says so; a line holding nothing
    // else is treated as empty.
    text = c != nullptr && c->getKind() == kKwpCharText && c->code != 10 && c->code != 11;
  }
  if (!text) return false;
  const int32_t n = l->getCount();
  if (n <= 0) return true;
  const int32_t end = KwpLayout::getCharOffset(m_pDoc, l, n);
  const int32_t first = KwpLayout::getCharOffset(m_pDoc, l, 0);
  if (!vertical) {
    // Allows 800 units of slack after the last character and none before the first. With the frame
    // at 1000, a first offset of 0 and an end offset of 3000, x from 1000 to 4800 is accepted.
    return !(p.x > frame->m_rect.left + 800 + end || p.x < frame->m_rect.left + first);
  }
  return p.y <= frame->m_rect.top + 800 + end;
}

// Before means ahead of the start of a line: left of the frame for horizontal text, above it for
// vertical. Other frame types always give false.
bool KwpView::pointBeforeTextBox(const KwpFrame* frame, const KrPoint& p) const {
  if (frame == nullptr || frame->m_nType != kKwpFrameBody) return false;
  return frame->m_nVertical != 0 ? p.y < frame->m_rect.top : p.x < frame->m_rect.left;
}

bool KwpView::pointInClientArea(const KrPoint& p, int32_t insetX, int32_t insetY) const {
  KrRect c = getClientRect();
  if (insetX != 0 || insetY != 0) {
    c.left += insetX;
    c.right -= insetX;
    c.top += insetY;
    c.bottom -= insetY;
  }
  // The right and bottom limits are exclusive. A client area from 0 to 100 with an inset of 10
  // accepts 10 to 89; a negative inset widens the area.
  return c.left <= p.x && p.x < c.right && c.top <= p.y && p.y < c.bottom;
}

// Answers 1 above, 2 below, 3 left, 4 right and 0 when the rectangle touches or overlaps the view.
// Vertical sides are tested first, so one that is both above and to the left gives 1.
int32_t KwpView::sideOutsideView(const KwpPage* page, const KrRect& rect) const {
  KrRect v = getClientRect();
  screenToDocRect(page, &v);
  if (rect.bottom < v.top) return 1;
  if (rect.top > v.bottom) return 2;
  if (rect.right < v.left) return 3;
  if (rect.left > v.right) return 4;
  return 0;
}

// The result is relative to the frame's unrotated left edge. Without a frame the screen value
// comes back unconverted, so the caller must know which unit it holds.
int32_t KwpView::screenToFrameX(const KwpFrame* frame, int32_t x) const {
  if (frame == nullptr) return x;
  return screenToDocX(const_cast<KwpFrame*>(frame)->getPage(), x) - frame->m_rect.left;
}

int32_t KwpView::screenToFrameY(const KwpFrame* frame, int32_t y) const {
  if (frame == nullptr) return y;
  return screenToDocY(const_cast<KwpFrame*>(frame)->getPage(), y) - frame->m_rect.top;
}

// Writes screen rectangles into the shared view environment. Each is replaced only when there is
// something to publish; an empty ring or a missing focus leaves the earlier value standing.
void KwpView::publishObjectRects(const KwpObjRing* ring, const KwpObjNode* focus) const {
  KwpViewEnv& env = KwpViewEnv::current();
  if (focus != nullptr && focus->item != nullptr) {
    KrRect r = focus->item->m_rect;
    docToScreenRect(focus->item->getPage(), &r);
    env.focusRect = r;
  }
  if (ring == nullptr) return;
  bool any = false;
  KrRect all;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item == nullptr) continue;
    KrRect r = n->item->m_rect;
    // Put in order first, because a frame drawn backwards would otherwise spoil the union. Each
    // frame is converted with its own page, so a selection across pages still gives one screen
    // rectangle.
    r.normalize();
    docToScreenRect(n->item->getPage(), &r);
    // The first rectangle starts the union, so that the default value of all never takes part in
    // it.
    if (!any) {
      all = r;
      any = true;
    } else {
      all.extend(r);
    }
    if (n == ring->lastNode()) break;
  }
  if (!any) return;
  // The extra pixel on each side is added after conversion, so it stays one pixel at any zoom.
  env.selectionRect = KrRect(all.left - 1, all.top - 1, all.right + 1, all.bottom + 1);
}
