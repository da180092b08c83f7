// Frame geometry: the rectangle and how it changes, sizes with margins and
// borders, rotation and flips, the reach of the painted shape, anchor
// offsets and hit tests.
#include <cmath>
#include <cstdlib>

#include "common/geometry/KrGeometry.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

bool isDrawingType(uint8_t t) { return t == 4 || (t >= 6 && t <= 10); }

// Ties go away from zero: 2.5 gives 3 and -2.5 gives -3, where a bare cast would cut both back
// towards zero.
int32_t roundHalfAway(double v) {
  return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

void normalizeRect(KrRect& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

// The bounding box of r turned about (cx, cy).
KrRect rotatedBox(const KrRect& r, int32_t angle, int32_t cx, int32_t cy) {
  if (angle % 360 == 0) return r;
  const int32_t xs[4] = {r.left, r.right, r.right, r.left};
  const int32_t ys[4] = {r.top, r.top, r.bottom, r.bottom};
  KrRect box;
  for (int i = 0; i < 4; ++i) {
    int32_t x, y;
    RotatePointDeg(angle, cx, cy, xs[i], ys[i], &x, &y);
    // The first turned corner seeds the box. Starting from 0, 0 instead would stretch the box to
    // the origin.
    if (i == 0) {
      box = KrRect(x, y, x, y);
    } else {
      if (x < box.left) box.left = x;
      if (y < box.top) box.top = y;
      if (x > box.right) box.right = x;
      if (y > box.bottom) box.bottom = y;
    }
  }
  return box;
}

// Takes r as it is, with no test for empty, so an empty r at 0, 0 would pull the result out to the
// origin. getBounds therefore calls it only once a group is known to have a member or
// contentBounds has succeeded.
void unite(KrRect& into, const KrRect& r) {
  if (r.left < into.left) into.left = r.left;
  if (r.top < into.top) into.top = r.top;
  if (r.right > into.right) into.right = r.right;
  if (r.bottom > into.bottom) into.bottom = r.bottom;
}

// The halves are cut towards zero: 1 and 4 give 2, -4 and -1 give -2. Code that rebuilds a
// rectangle from its centre must carry the size separately, or an odd width loses a unit.
int32_t centreX(const KrRect& r) { return (r.left + r.right) / 2; }
int32_t centreY(const KrRect& r) { return (r.top + r.bottom) / 2; }

}  // namespace

// The raw stored angle, which may be negative or beyond a full turn; callers reduce it themselves
// or use NormalizeAngle360. Frames without a shape format count as unrotated.
int32_t KwpFrame::getRotation() const {
  return nb().hasShapeFormat(this) ? nb().shapeAngle(this) : 0;
}

// Gives 0 to 359 whatever the stored angle: 725 becomes 5, and -90, which % leaves negative,
// becomes 270.
int32_t NormalizeAngle360(const KwpFrame* frame) {
  if (frame == nullptr) return 0;
  int32_t a = frame->getRotation() % 360;
  return a < 0 ? a + 360 : a;
}

void KwpFrame::setRotation(int32_t angle) {
  if (!nb().hasShapeFormat(this)) return;
  // Has to come before the new angle is stored, since the comparison needs the old one. Raw values
  // are compared, so going from 0 to 360 also releases the cache.
  if (angle != nb().shapeAngle(this)) releaseCache(1, 0);
  nb().setShapeAngle(this, angle);
}

bool KwpFrame::isFlippedH() const { return nb().hasShapeFormat(this) && nb().shapeFlipH(this); }

bool KwpFrame::isFlippedV() const { return nb().hasShapeFormat(this) && nb().shapeFlipV(this); }

// A text box frame can also be a line, when its shape says so; hitTestHandle then offers two end
// points instead of eight resize handles.
bool KwpFrame::isLine() const {
  return m_nType == kKwpFrameLine || (m_nType == kKwpFrameTextBox && nb().hasShapeFormat(this) &&
                                      nb().shapeIsLineOrConnector(this));
}

// Changes this frame only; members, anchored frames and cells stay put, and moveTo is the call
// that takes them along. The corners are stored in the order given, without swapping reversed
// ones.
void KwpFrame::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom, bool syncShape) {
  KrRect old = m_rect;
  m_rect = KrRect(left, top, right, bottom);
  if (nb().hasShapeFormat(this)) {
    // A preset kind of -1 skips the inset update. Moves pass syncShape as false, since a shift
    // alone does not change the size the insets are worked out from.
    if (m_nType == kKwpFrameTextBox && syncShape && nb().shapePresetKind(this) != -1) {
      syncTextInsets(false, true);
    } else if (m_nType == kKwpFramePicture && left == right && top == bottom &&
               nb().shapeNamesPicture(this)) {
      // A picture given an empty rectangle takes its size from its pixels: 96 pixels become 1440
      // units, 100 pixels become 1500. If no pixel size can be had, the empty rectangle stays.
      int32_t w = 0, h = 0;
      if (nb().picturePixelSize(this, &w, &h)) {
        KrRect r(0, 0, roundHalfAway(w * 1440.0 / 96.0), roundHalfAway(h * 1440.0 / 96.0));
        normalizeRect(r);
        // Keeps at least one unit each way, so later divisions by the width or height do not meet
        // zero.
        if (r.right == r.left) r.right = r.left + 1;
        if (r.bottom == r.top) r.bottom = r.top + 1;
        m_rect = r;
      }
    }
  }
  // Compares against the rectangle finally stored, which the picture branch may have replaced. A
  // pure move keeps the cache.
  if (m_rect.right - m_rect.left != old.right - old.left ||
      m_rect.bottom - m_rect.top != old.bottom - old.top) {
    releaseCache(1, 0);
  }
}

namespace {

constexpr int kMaxMoveDepth = 32;

void moveBy(KwpFrame* frame, int32_t dx, int32_t dy, int depth);

// Finds anchored frames through the text: a character whose properties have the object kind
// carries a frame id in its code. Needs a current document, because both the properties and the id
// lookup live there.
void moveAnchored(KwpFrame* frame, int32_t dx, int32_t dy, int depth) {
  KwpDoc* doc = KwpLinkCurrentDoc();
  KwpLinkedText* text = frame->linkedText();
  if (doc == nullptr || text == nullptr) return;
  for (KwpLine* line = text->first(); line != nullptr; line = text->nextInList(line)) {
    // Lines are walked in order and the walk ends at the first unplaced one, so frames anchored
    // from there on keep their position.
    if (line->m_nTop == kKwpLineUnplaced) break;
    for (int32_t i = 0; i < line->getCount(); ++i) {
      const KwpChar* c = line->getAt(i);
      if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
      KwpFrame* anchored = doc->findFrameById(c->code);
      // An id may match no frame, or the text's own frame; moving the latter again would shift it
      // twice.
      if (anchored != nullptr && anchored != frame) moveBy(anchored, dx, dy, depth + 1);
    }
  }
}

// What belongs to a frame moves with it: a group's members, the frames
// anchored in a text frame's lines, a table's cell frames.
void moveBelonging(KwpFrame* frame, int32_t dx, int32_t dy, int depth) {
  // The three kinds exclude each other, tested in this order. The frame itself has already been
  // moved by the caller; only its dependants are shifted here, and each goes through moveBy, which
  // in turn takes along what belongs to it.
  if (frame->isGroup()) {
    if (KwpFrameList* members = frame->memberList()) {
      for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
        moveBy(m, dx, dy, depth + 1);
      }
    }
  } else if (frame->isTextBearing()) {
    // The depth is passed on unchanged because moveAnchored adds the level itself.
    moveAnchored(frame, dx, dy, depth);
  } else if (KwpTable* table = frame->m_nType == kKwpFrameTable ? frame->table() : nullptr) {
    // A table moved with the frame whose text holds it (a text box in a
    // cell that moves) takes its cells along; the cells take their text's
    // objects.
    for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr && c->m_pFrame != frame) moveBy(c->m_pFrame, dx, dy, depth + 1);
      }
    }
  }
}

void moveBy(KwpFrame* frame, int32_t dx, int32_t dy, int depth) {
  // A corrupt anchor chain must not recurse without end.
  if (frame == nullptr || depth > kMaxMoveDepth || (dx == 0 && dy == 0)) return;
  // r refers to the live rectangle, but the four sums are passed by value, so they are complete
  // before setRect overwrites it.
  const KrRect& r = frame->m_rect;
  frame->setRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, false);
  moveBelonging(frame, dx, dy, depth);
}

}  // namespace

// The shift is that of the top left corner, read before setRect replaces the old rectangle. Moving
// left from 100 to 400 shifts all dependants by 300; a change of only right or bottom resizes the
// frame and leaves them alone. The result is always 1.
int32_t KwpFrame::moveTo(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t dx = left - m_rect.left;
  int32_t dy = top - m_rect.top;
  setRect(left, top, right, bottom, false);
  if (dx != 0 || dy != 0) moveBelonging(this, dx, dy, 0);
  return 1;
}

// Shrinks the frame in proportion until it fits, never enlarging it. A 4000 by 1000 frame in a
// 3000 by 2000 area has factors 0.75 and 1, so it becomes 3000 by 750. With byWidth only the width
// factor counts, and the height may still exceed the area.
void KwpFrame::fitIntoArea(const KrRect& area, bool byWidth) {
  int32_t oldLeft = m_rect.left, oldTop = m_rect.top;
  int32_t w = m_rect.right - m_rect.left;
  int32_t h = m_rect.bottom - m_rect.top;
  // Placed at the area's own corner, so the intersection can lose only on the right and at the
  // bottom, and its size over the full size is the scale.
  KrRect placed(area.left, area.top, area.left + w, area.top + h);
  KrRect inter(std::max(placed.left, area.left), std::max(placed.top, area.top),
               std::min(placed.right, area.right), std::min(placed.bottom, area.bottom));
  if (!(inter == placed) && w > 0 && h > 0) {
    double fx = static_cast<double>(inter.right - inter.left) / w;
    double fy = static_cast<double>(inter.bottom - inter.top) / h;
    double f = byWidth ? fx : std::min(fx, fy);
    // An area whose right lies left of its left edge, or likewise vertically, gives a negative
    // factor. It is held at 0, and the size then ends at the minimum of 1 below.
    if (f < 0) f = 0;
    w = static_cast<int32_t>(w * f);
    h = static_cast<int32_t>(h * f);
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    placed.right = placed.left + w;
    placed.bottom = placed.top + h;
  }
  // A frame that is not inline gets its old left and top added to the area's corner, so an area
  // starting at 0, 0 leaves it in place. An inline frame stays at the area's corner.
  if (!isInline()) placed.offset(oldLeft, oldTop);
  setRect(placed.left, placed.top, placed.right, placed.bottom, false);
}

void KwpFrame::fitToPage(KwpDoc* doc) {
  if (doc == nullptr || (doc->m_flags[3] & 0x40) == 0) return;  // continuous layout
  KwpPage* page = doc->m_pages.getAt(1);
  if (page == nullptr) return;
  int32_t areaW = page->getWidth() - page->getLeftMargin() - page->getRightMargin();
  int32_t areaH = page->getHeight() - page->getTopMargin() - page->getBottomMargin();
  int32_t w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
  // Also guards the divisions below. A frame that already fits in both directions is left
  // untouched.
  if (areaW <= 0 || areaH <= 0 || w <= 0 || h <= 0 || (w <= areaW && h <= areaH)) return;
  // One factor serves both directions to keep the proportions: 12000 by 6000 on a 9000 by 12000
  // area gives 0.75, hence 9000 by 4500. The top left corner does not move.
  double f = std::min(static_cast<double>(areaW) / w, static_cast<double>(areaH) / h);
  int32_t nw = static_cast<int32_t>(w * f), nh = static_cast<int32_t>(h * f);
  KrRect r = m_rect;
  if (nw < w) r.right = r.left + nw;
  if (nh < h) r.bottom = r.top + nh;
  setRect(r.left, r.top, r.right, r.bottom, false);
}

void KwpFrame::getOuterOrigin(KrPoint* out) const {
  if (out != nullptr)
    *out = KrPoint(m_rect.left - m_outerMargins[0], m_rect.top - m_outerMargins[1]);
}

// Height over width, so 2 means twice as tall as wide; a zero width gives 0 instead of dividing.
float KwpFrame::getAspect() const {
  int32_t w = m_rect.right - m_rect.left;
  return w != 0 ? static_cast<float>(m_rect.bottom - m_rect.top) / static_cast<float>(w) : 0.0f;
}

// The widest outline among the members that share at least one edge with the group's rectangle.
// Members lying wholly inside do not count, as all four of their edges differ; the comparison is
// exact, without tolerance.
int32_t KwpFrame::getGroupBorder() const {
  if (!isGroup()) return 0;
  KwpFrameList* members = memberList();
  int32_t best = 0;
  for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr;
       m = members->next(m)) {
    if (!nb().hasShapeFormat(m)) continue;
    const KrRect& r = m->m_rect;
    if (r.left != m_rect.left && r.top != m_rect.top && r.right != m_rect.right &&
        r.bottom != m_rect.bottom) {
      continue;
    }
    best = std::max(best, nb().shapeOutlineWidth(m));
  }
  return best > 100 ? best - 100 : best;
}

int32_t KwpFrame::getPictureBorder() const {
  if (m_nType != kKwpFramePicture || (m_nFlags1 & 0x80) == 0 || !nb().hasShapeFormat(this)) {
    return 0;
  }
  return nb().shapeOutlineWidth(this);
}

// withBorder has an effect only together with withMargins. The extents are a separate addition and
// are measured with the rotation applied, so the result can exceed the rectangle's width for a
// turned shape.
int32_t KwpFrame::getWidth(bool withMargins, bool withBorder, bool withExtents) {
  int32_t w = m_rect.right - m_rect.left;
  if (withMargins) {
    int32_t border = 0;
    if (withBorder) {
      if (isGroup()) {
        border = getGroupBorder();
      } else if (nb().hasShapeFormat(this)) {
        border = (m_nFlags1 & 0x80) ? 2 * getPictureBorder() : nb().shapeOutlineWidth(this);
      }
    }
    w += m_outerMargins[0] + m_outerMargins[2] + border;
  }
  if (withExtents && m_nType != kKwpFrameTable && m_nType != kKwpFrameBody) {
    // e holds four distances and not a rectangle, which is why left and right are added rather
    // than subtracted.
    KrRect e;
    getExtents(&e, 1);
    w += e.left + e.right;
  }
  return w;
}

int32_t KwpFrame::getHeight(bool withMargins, bool withBorder, bool withExtents) {
  int32_t h = m_rect.bottom - m_rect.top;
  if (withMargins) {
    int32_t border = 0;
    if (withBorder) {
      if (isGroup()) {
        border = getGroupBorder();
      } else if (nb().hasShapeFormat(this)) {
        border = nb().shapeOutlineWidth(this);
      }
    }
    h += m_outerMargins[1] + m_outerMargins[3] + border;
  }
  // As with the width, tables and body frames have no shape reach added.
  if (withExtents && m_nType != kKwpFrameTable && m_nType != kKwpFrameBody) {
    KrRect e;
    getExtents(&e, 1);
    h += e.top + e.bottom;
  }
  return h;
}

// Falls back to rect when the frame has no shape format or the shape cannot give its bounds, so a
// non-null out always ends up filled.
void KwpFrame::getShapeBounds(KrRect* out, const KrRect& rect) const {
  if (out == nullptr) return;
  if (!nb().hasShapeFormat(this) || !nb().shapeBounds(this, rect, out)) *out = rect;
}

// Gives how far the painted shape reaches beyond each side of the rectangle, as four distances
// that are never negative. With rotation, a plain 200 by 100 box at 0, 0 turned by 90 degrees
// spans 50 to 150 across and -50 to 150 down: 50 at top and bottom, 0 left and right.
void KwpFrame::getExtents(KrRect* out, int32_t rotated) {
  if (out == nullptr) return;
  // Four zeros in m_extents mean nothing is cached, so a frame without any reach is measured anew
  // on each call.
  bool cacheUsable = rotated == 0 && m_nViewState == 0 && !(m_extents == KrRect(0, 0, 0, 0));
  if (cacheUsable) {
    *out = m_extents;
    return;
  }
  KrRect b;
  getShapeBounds(&b, m_rect);
  if (b.isEmpty()) {
    *out = KrRect(0, 0, 0, 0);
    return;
  }
  // Turns about the centre of the frame's rectangle, not of the bounds, which may be lopsided.
  if (rotated != 0) b = rotatedBox(b, getRotation(), centreX(m_rect), centreY(m_rect));
  KrRect reach(std::max(0, m_rect.left - b.left), std::max(0, m_rect.top - b.top),
               std::max(0, b.right - m_rect.right), std::max(0, b.bottom - m_rect.bottom));
  // Only the unrotated reach is kept; storing a rotated one would hand it to later calls that ask
  // for none.
  if (rotated == 0) m_extents = reach;
  *out = reach;
}

void KwpFrame::getEffectBounds(KrRect* out) const {
  if (out == nullptr) return;
  float f[4] = {0, 0, 0, 0};
  if (!nb().hasShapeFormat(this) || !nb().shapeEffectExtents(this, f)) {
    *out = KrRect(0, 0, 0, 0);
    return;
  }
  // The fractions belong to sides of the unflipped shape, so a mirrored shape swaps them before
  // any size is worked out.
  if (isFlippedH()) std::swap(f[0], f[2]);
  if (isFlippedV()) std::swap(f[1], f[3]);
  double w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
  // The fractions are parts of the grown size, not of the frame's. With a width of 900 and 0.1 on
  // the left, the grown width is 900 / 0.9 = 1000 and the left edge moves out by 100.
  double fx = f[0] + f[2], fy = f[1] + f[3];
  // A sum of 1 or more would make the divisor zero or negative; the plain width then serves as the
  // base.
  double nw = fx != 0 && fx < 1 ? w + w * fx / (1 - fx) : w;
  double nh = fy != 0 && fy < 1 ? h + h * fy / (1 - fy) : h;
  KrRect r(roundHalfAway(m_rect.left - nw * f[0]), roundHalfAway(m_rect.top - nh * f[1]),
           roundHalfAway(m_rect.right + nw * f[2]), roundHalfAway(m_rect.bottom + nh * f[3]));
  int32_t angle = getRotation();
  if (angle % 360 != 0) {
    // Keeps the grown size, centred on the rotated midpoint of the grown corners.
    int32_t mx, my;
    RotatePointDeg(angle, centreX(m_rect), centreY(m_rect), centreX(r), centreY(r), &mx, &my);
    int32_t gw = r.right - r.left, gh = r.bottom - r.top;
    // Adding the full size to the start, rather than half of it to the centre, keeps odd sizes: a
    // width of 5 runs from mx - 2 to mx + 3.
    r = KrRect(mx - gw / 2, my - gh / 2, mx - gw / 2 + gw, my - gh / 2 + gh);
  }
  *out = r;
}

// Mode 0 gives the bare rectangle and ignores withText. Other modes add what the frame paints, an
// odd mode adds the outer margins and a fixed allowance, and mode 4 applies a group's rotation.
// For other frames no mode rotates the result here; getScreenBounds does that afterwards.
void KwpFrame::getBounds(KrRect* out, int32_t mode, bool withText) {
  if (out == nullptr) return;
  *out = m_rect;
  if (mode == 0) return;
  uint8_t t = m_nType;
  int32_t angle = getRotation();
  if (isGroup()) {
    bool rotated = angle % 360 != 0;
    if (rotated && mode == 4) *out = rotatedBox(m_rect, angle, centreX(m_rect), centreY(m_rect));
    // A rotated group takes in its members only in mode 4. In the other modes it keeps its plain
    // rectangle.
    if (!rotated || mode == 4) {
      if (KwpFrameList* members = memberList()) {
        if (members->first() != nullptr) {
          KrRect m = *out;
          members->getBounds(&m, 2);
          unite(*out, m);
        }
      }
    }
  } else if ((t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20 || t == 26 || t == 28) &&
             nb().hasShapeFormat(this)) {
    KrRect b;
    getShapeBounds(&b, m_rect);
    // The shape's bounds replace the rectangle, where drawing content below is united with it;
    // empty bounds leave the rectangle in place.
    if (!b.isEmpty()) *out = b;
  } else if (isDrawingType(t)) {
    KrRect b;
    if (nb().contentBounds(this, &b)) unite(*out, b);
  } else if (t == kKwpFrameInk) {
    out->inflate(500, 500);
  }
  if (mode & 1) {
    out->inflate(m_outerMargins[0], m_outerMargins[1], m_outerMargins[2], m_outerMargins[3]);
    out->inflate(2000, 2000);
  }
  // Text running past the frame pushes only the bottom down, never up: with top 1000 and a text
  // extent of 800 the bottom becomes at least 1800.
  if (withText && isTextBearing() && (m_nFlags3 & 0x10) != 0) {
    int32_t extent = nb().layoutTextExtent(this);
    if (extent > 0 && m_rect.top + extent > out->bottom) out->bottom = m_rect.top + extent;
  }
}

void KwpFrame::getScreenBounds(KwpView* view, KrRect* out) {
  if (out == nullptr) return;
  KrRect b;
  getBounds(&b, 2, false);
  nb().viewDocToScreenRect(view, m_pPage, &b);
  // Rotated after the conversion, about the centre of the screen box, so the corners are turned in
  // screen coordinates.
  KrRect box = rotatedBox(b, NormalizeAngle360(this), centreX(b), centreY(b));
  // The right and bottom edges are drawn in by one: a box from 10 to 20 is handed out as 10 to 19.
  box.right -= 1;
  box.bottom -= 1;
  *out = box;
}

// For angles nearer to a quarter turn than to upright, swaps width and height about the same
// centre. A 400 by 200 frame at 0, 0 becomes 200 by 400 at 100, -100, still centred on 200, 100. A
// shape with locked rotation keeps its rectangle.
void KwpFrame::applyImportedRotation() {
  int32_t angle = getRotation();
  // Only for the range tests below, where -90 has to count as 270; this value is not stored.
  if (angle < 0) angle += 360;
  int32_t w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
  KrRect r = m_rect;
  bool sideways = (angle >= 45 && angle <= 134) || (angle >= 225 && angle <= 314);
  if (!nb().shapeRotationLocked(this) && sideways) {
    int32_t left = r.left + (w + 1) / 2 - (h + 1) / 2;
    int32_t top = r.top + (h + 1) / 2 - (w + 1) / 2;
    // The anchor offsets follow the corner, by +100 and -100 in that example, so they still
    // describe the new rectangle.
    m_nAnchorOffsetX += left - r.left;
    m_nAnchorOffsetY += top - r.top;
    r = KrRect(left, top, left + h, top + w);
  }
  setRotation(getRotation());
  normalizeRect(r);
  setRect(r.left, r.top, r.right, r.bottom, false);
}

namespace {

// Mirrors every member of a group about the group's centre along its
// rotated axis; nested groups are mirrored about the same centre.
void mirrorMembers(KwpFrame* group, int32_t cx, int32_t cy, int32_t angle, bool horizontal,
                   int depth) {
  KwpFrameList* members = group->memberList();
  if (members == nullptr || depth > 32) return;
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
    const KrRect r = m->m_rect;
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    KrPoint c;
    if (horizontal) {
      KrGeometry::mirrorX(cx, cy, angle, centreX(r), centreY(r), &c);
    } else {
      KrGeometry::mirrorY(cx, cy, angle, centreX(r), centreY(r), &c);
    }
    // Only the centre is mirrored; width and height stay, odd ones included, and the member's own
    // content is mirrored by toggling its flip below.
    m->setRect(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h, false);
    // A nested group has its flip toggled directly. Going through setFlipH or setFlipV would
    // mirror its members a second time, about its own centre.
    if (m->m_nType == kKwpFrameGroup) {
      mirrorMembers(m, cx, cy, angle, horizontal, depth + 1);
      nb().toggleShapeFlip(m, horizontal);
    } else if (horizontal) {
      m->setFlipH(!m->isFlippedH());
    } else {
      m->setFlipV(!m->isFlippedV());
    }
  }
}

}  // namespace

// Returns whether the frame took the flip. For a group, each member is repositioned and flipped
// before the group's own flag changes, using the group's angle at that moment.
bool KwpFrame::toggleFlip(bool horizontal) {
  switch (m_nType) {
    case kKwpFrameGroup:
      mirrorMembers(this, centreX(m_rect), centreY(m_rect), getRotation(), horizontal, 0);
      nb().toggleShapeFlip(this, horizontal);
      return true;
    case kKwpFrameBody:
    case kKwpFrameTable:
      // Nothing is flipped for these two types; the answer only reports the flag bit.
      return (m_nFlags1 & 0x80) != 0;
    case kKwpFrameTextBox:
    case kKwpFramePicture:
      if (!nb().hasShapeFormat(this)) return false;
      nb().toggleShapeFlip(this, horizontal);
      return true;
    default:
      // Drawing frames leave the flip to their content, and its answer is passed on.
      if (isDrawingType(m_nType)) return nb().contentToggleFlip(this, horizontal);
      return false;
  }
}

bool KwpFrame::toggleFlipH() { return toggleFlip(true); }
bool KwpFrame::toggleFlipV() { return toggleFlip(false); }

// False also means the frame was already in the wanted state, so it cannot be read as a failure.
bool KwpFrame::setFlipH(bool on) { return isFlippedH() != on ? toggleFlipH() : false; }
bool KwpFrame::setFlipV(bool on) { return isFlippedV() != on ? toggleFlipV() : false; }

// Preset kind 1 keeps its present insets unless force is set. When the shape gives none, the old
// insets remain, but a requested relayout still runs.
void KwpFrame::syncTextInsets(bool force, bool relayout) {
  if (!nb().hasShapeFormat(this) || (!force && nb().shapePresetKind(this) == 1)) return;
  int32_t insets[4] = {0, 0, 0, 0};
  if (nb().shapeTextInsets(this, m_rect, insets)) {
    for (int i = 0; i < 4; ++i) m_textInsets[i] = insets[i];
  }
  if (relayout) nb().layoutText(this);
}

// Fills out with four inset widths, one for each side, not with a rectangle in page coordinates.
// The shape's insets are added to the frame's own unless the document has bit 0x08 set in
// m_flags[3].
void KwpFrame::getTextArea(KrRect* out) const {
  if (out == nullptr) return;
  *out = KrRect(m_textInsets[0], m_textInsets[1], m_textInsets[2], m_textInsets[3]);
  KwpDoc* doc = KwpLinkCurrentDoc();
  bool fromHwp = doc != nullptr && (doc->m_flags[3] & 0x08) != 0;
  int32_t shape[4] = {0, 0, 0, 0};
  if (!fromHwp && nb().hasShapeFormat(this) && nb().shapeTextInsets(this, m_rect, shape)) {
    out->left += shape[0];
    out->top += shape[1];
    out->right += shape[2];
    out->bottom += shape[3];
  }
}

bool KwpFrame::textOverflows() {
  if (!isTextBearing() || linkedText() == nullptr) return false;
  KwpLine* last = lastLine(this);
  if (last == nullptr) return false;
  // A last line without a place means the text did not all fit, so no extent is needed to decide.
  if (last->m_nTop == kKwpLineUnplaced) return true;
  int32_t extent = nb().layoutTextExtent(this);
  // Vertical text is measured from the right edge leftwards, so it overflows at the left.
  // Horizontal text overflows at the bottom: in a frame from 0 to 1000, an extent of 950 with a
  // bottom inset of 72 reaches 1022.
  if (m_nVertical != 0) return m_rect.right - (extent + m_textInsets[0]) < m_rect.left;
  return m_rect.top + extent + m_textInsets[3] > m_rect.bottom;
}

// Turns the absolute rectangle into offsets from the reference each anchor mode uses. The
// rectangle, page and anchor line must be current beforehand. The two directions are worked out
// separately, and inline frames keep their offsets.
void KwpFrame::computeAnchorOffsets() {
  if (isInline()) return;
  KwpDoc* doc = KwpLinkCurrentDoc();
  KwpLine* line = m_pAnchorLine;
  KwpFrame* holder = line != nullptr ? line->ownerFrame() : nullptr;
  KwpPage* page = m_pPage;
  int32_t pageLeft = page != nullptr ? page->getLeftMargin() : 0;
  int32_t pageTop = page != nullptr ? page->getTopMargin() : 0;
  bool inCell = holder != nullptr && holder->m_nType == kKwpFrameCell;

  switch (m_nHAnchor) {
    case 0:
      // Outside a cell the offset is the plain coordinate itself, with no margin taken off.
      m_nAnchorOffsetX = m_rect.left - (inCell ? holder->m_rect.left : 0);
      break;
    case 1:
      m_nAnchorOffsetX = m_rect.left - pageLeft;
      break;
    case 2:
    case 3: {
      // Without a line to measure from, these modes fall back to the page margin, as mode 1 does.
      if (holder == nullptr) {
        m_nAnchorOffsetX = m_rect.left - pageLeft;
        break;
      }
      bool recordsPositions = line->m_cellX.count() > 0;
      int32_t general = m_rect.left - holder->m_rect.left - holder->m_textInsets[0];
      // Mode 3 measures from the anchor character, which needs the line's recorded positions;
      // without them it uses the distance from the holder's inner left edge.
      if (m_nHAnchor == 3 && recordsPositions) {
        m_nAnchorOffsetX = m_rect.left - nb().layoutCharPosition(line, m_nAnchorIndex);
        break;
      }
      int32_t type = doc != nullptr ? doc->m_nDocType : 0;
      if (m_nHAnchor == 2 && (type == kKwpDocDoc || type == kKwpDocDocx)) {
        const KwpParaProps* para =
            doc != nullptr ? &doc->m_paraProps.getAt(line->m_nParaIndex) : nullptr;
        uint8_t align = para != nullptr ? (para->align & 0x0F) : 0;
        int32_t indent = para != nullptr ? para->leftIndent : 0;
        // The first-line indent applies only to the line that starts the paragraph; the sum is
        // then compared with where the line really starts.
        if (para != nullptr && line->isParaStart()) indent += para->firstIndent;
        bool general2 = (m_nFlags0 & 0x30) != 0 || !recordsPositions || align == 1 || align == 2 ||
                        indent == line->m_nStartX;
        // Here the mode itself is changed to 0 together with the offset, so both stay in step and
        // a later call takes the first case directly.
        if (!general2) {
          m_nAnchorOffsetX = m_rect.left - (inCell ? holder->m_rect.left : 0);
          m_nHAnchor = 0;
          break;
        }
      }
      m_nAnchorOffsetX = general;
      break;
    }
    case 4:
      m_nAnchorOffsetX = holder != nullptr && holder->m_nType == kKwpFrameBody
                             ? m_rect.left - holder->m_rect.left
                             : m_rect.left - pageLeft;
      break;
    default:
      m_nAnchorOffsetX = m_rect.left - pageLeft;
      break;
  }

  switch (m_nVAnchor) {
    case 0:
      m_nAnchorOffsetY = m_rect.top - (inCell ? holder->m_rect.top : 0);
      break;
    case 1:
      m_nAnchorOffsetY = m_rect.top - pageTop;
      break;
    case 2:
    case 3: {
      if (holder == nullptr) {
        m_nAnchorOffsetY = m_rect.top - pageTop;
        break;
      }
      KwpLinkedText* text = holder->linkedText();
      // The vertical reference is the bottom of the line before the anchor line. With the frame at
      // 5000, the holder at 1000 and a previous line at 2000 that is 300 high, the offset is 5000
      // - 1000 - 2300 = 1700.
      KwpLine* previous = text != nullptr ? text->prevInList(line) : nullptr;
      bool vAligned =
          (holder->m_nFlags0 & 0x0C) != 0 && text != nullptr && text->first() != nullptr;
      if (previous != nullptr) {
        int32_t y =
            m_rect.top - holder->m_rect.top - (previous->m_nTop + nb().layoutLineHeight(previous));
        if (vAligned) y += nb().layoutFirstLineShift(holder);
        // With this flag the paragraph spacing between the two lines is not part of the offset:
        // 200 after and 100 before turn 1700 into 1400.
        if (doc != nullptr && (doc->m_flags[3] & 0x40) != 0) {
          y -= nb().layoutSpaceAfter(previous) + nb().layoutSpaceBefore(line);
        }
        m_nAnchorOffsetY = y;
      } else if (vAligned) {
        m_nAnchorOffsetY = m_rect.top - holder->m_rect.top - holder->m_textInsets[1] +
                           nb().layoutFirstLineShift(holder);
      } else {
        m_nAnchorOffsetY = m_rect.top - holder->m_rect.top;
      }
      break;
    }
    case 4:
      m_nAnchorOffsetY = holder != nullptr && holder->m_nType == kKwpFrameBody
                             ? m_rect.top - holder->m_rect.top
                             : m_rect.top - pageTop;
      break;
    default:
      m_nAnchorOffsetY = m_rect.top - pageTop;
      break;
  }
  // Both bits must be set; one alone leaves the member as it was.
  if ((m_nFlags3 & 0x60) == 0x60) m_bParagraphOffsetFromRect = true;
}

bool KwpFrame::hitTest(int32_t x, int32_t y, int32_t tolerance, bool openEnded) {
  if (isDrawingType(m_nType) && (m_nFlags1 & 0x80) == 0) {
    return nb().contentHitTest(this, x, y, tolerance);
  }
  // The last body frame of its list takes any point right of its left edge, however far right, up
  // or down, so a click beyond the end still lands in it.
  if (openEnded && m_nType == kKwpFrameBody && m_pOwner != nullptr && m_pOwner->last() == this) {
    return x >= m_rect.left - tolerance;
  }
  return x >= m_rect.left - tolerance && x <= m_rect.right + tolerance &&
         y >= m_rect.top - tolerance && y <= m_rect.bottom + tolerance;
}

// Returns a handle code or -1 and leaves the same value in m_nLastHandle. It is reset first, so
// the early exits do not keep a code from an earlier call.
int32_t KwpFrame::hitTestHandle(int32_t x, int32_t y, int32_t r, int32_t g) {
  m_nLastHandle = -1;
  if (m_nType == kKwpFrameCell) return -1;
  const KrRect& f = m_rect;
  int32_t cx = centreX(f), cy = centreY(f);
  int32_t angle = NormalizeAngle360(this);
  // The point in the frame's unrotated coordinates.
  int32_t px = x, py = y;
  // Turning the point back once by the opposite angle lets every handle be tested at its unrotated
  // place.
  if (angle != 0) RotatePointDeg(-angle, cx, cy, x, y, &px, &py);
  auto near = [px, py, r](int32_t hx, int32_t hy) {
    // The squares are taken in 64 bits, since a distance above 46340 squared no longer fits in 32.
    int64_t dx = px - hx, dy = py - hy;
    return dx * dx + dy * dy <= static_cast<int64_t>(r) * r;
  };
  bool wide = f.right - f.left > 2 * r, tall = f.bottom - f.top > 2 * r;
  // The middle of a large enough frame is no handle. Small frames skip this test, because their
  // handles may lie within r of the centre and would become unreachable.
  if (wide && tall && px >= cx - r && px <= cx + r && py >= cy - r && py <= cy + r) return -1;
  int32_t handle = -1;
  if (!isLine()) {
    // This handle sits g above the top edge and is tested first. A hit that is not allowed ends
    // with -1 and does not fall through to the resize handles.
    if (near(cx, f.top - g)) {
      bool allowed = isRotatable() && nb().viewStateByte(nullptr) == 0;
      m_nLastHandle = allowed ? 10 : -1;
      return m_nLastHandle;
    }
    // The order decides where handles overlap on a small frame: the bottom right corner wins, and
    // corners come before edge middles.
    const struct {
      int32_t code, hx, hy;
    } handles[] = {{8, f.right, f.bottom}, {9, f.left, f.bottom}, {7, f.right, f.top},
                   {6, f.left, f.top},     {2, f.left, cy},       {3, f.right, cy},
                   {4, cx, f.top},         {5, cx, f.bottom}};
    for (const auto& h : handles) {
      if (near(h.hx, h.hy)) {
        handle = h.code;
        break;
      }
    }
  } else {
    // A line has handles only at its two ends. Flipped one way it runs from top right to bottom
    // left, codes 7 and 9; unflipped or flipped both ways it uses 6 and 8. If both ends are near,
    // the later test wins.
    bool mirrored = isFlippedH() != isFlippedV();
    if (mirrored) {
      if (near(f.right, f.top)) handle = 7;
      if (near(f.left, f.bottom)) handle = 9;
    } else {
      if (near(f.left, f.top)) handle = 6;
      if (near(f.right, f.bottom)) handle = 8;
    }
  }
  m_nLastHandle = handle;
  return handle;
}
