// Frame hit testing: which frame of a page lies under a document point. One
// frame is tested with a tolerance, its rotation and flips and a rule by
// kind; a page's frames are searched in a fixed order (floating objects in
// front, inline objects, objects behind the text, the page's own objects,
// header and footer, the text frames, with the frames anchored in them and
// the members of groups).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/geometry/KrGeometry.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "graphics/shape/KrShapeHitTest.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewHit_p.h"

namespace {

// Answers pointer queries by narrowing down from a page to one frame. The screen entry points find
// the page and convert the point to document coordinates, because hitFrame compares it directly
// with m_rect. The list searches choose the candidates and their order, and hitFrame gives the yes
// or no for each one. hitTextFrameDeep and hitAnchoredFrames call each other to descend from a
// text frame or table into the objects anchored in its text, falling back to the outer frame when
// nothing inside is hit. The answers also depend on view state, such as whether a header or footer
// is being edited, and snapConnectorEnd writes its result back into the view and the pointer
// record.
constexpr int32_t kUnplaced = -9999;
// The outermost group is walked at depth 0, so groups nested up to 16 levels below it are still
// searched and anything deeper is ignored.
constexpr int32_t kMaxDepth = 16;
// Upper bound on the lines visited in one text chain, so that a chain linked back on itself still
// ends the loop.
constexpr int32_t kMaxWalk = 1 << 20;

bool hidden(const KwpFrame* f) { return (f->m_nFlags2 & 0x08) != 0; }
bool behindText(const KwpFrame* f) { return (f->m_nFlags0 & 0x02) != 0; }

// The point turned back into the frame's unrotated, unflipped box.
KrPoint unturn(const KwpFrame* f, const KrRect& r, const KrPoint& p) {
  // The edges are summed in 64 bits because two large coordinates could overflow 32 bits. The
  // centre is that of the rectangle passed in. Growing a box equally on all sides keeps it, while
  // stretching only one side moves the point the frame is turned about.
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(r.left) + r.right) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(r.top) + r.bottom) / 2);
  KrPoint q = p;
  const int32_t angle = NormalizeAngle360(f);
  // Rotation is undone before the flips, so the mirroring works along the frame's own axes. With
  // left 100 and right 300 the centre is 200, and a flipped x of 250 becomes 2 * 200 - 250 = 150.
  if (angle != 0) RotatePointDeg(-angle, cx, cy, p.x, p.y, &q.x, &q.y);
  if (f->isFlippedH()) q.x = static_cast<int32_t>(2LL * cx - q.x);
  if (f->isFlippedV()) q.y = static_cast<int32_t>(2LL * cy - q.y);
  return q;
}

// All four edges count as inside, so a box of zero width can still be hit, while one whose left
// exceeds its right never is.
bool inside(const KrRect& r, const KrPoint& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

KrRect grown(const KrRect& r, int32_t by) {
  return KrRect(r.left - by, r.top - by, r.right + by, r.bottom + by);
}

// Distance from p to the line through a and b (the end points of a line
// shape placed by its flips and rotation).
double lineDistance(const KrPoint& a, const KrPoint& b, const KrPoint& p) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // With both ends at one place there is no direction to divide by, so the distance to that place
  // is used.
  if (len == 0) return std::hypot(static_cast<double>(p.x) - a.x, static_cast<double>(p.y) - a.y);
  // The cross product divided by the length gives the perpendicular distance to the endless line,
  // not to the piece between the ends. For a (0,0), b (300,400) and p (300,0) it is 400 * 300 /
  // 500 = 240. Callers must limit the span themselves, which they do with a box test first.
  return std::fabs(dy * (static_cast<double>(p.x) - a.x) - dx * (static_cast<double>(p.y) - a.y)) / len;
}

// Distance from p to the piece a-b; false when p lies beyond either end
// (outside the piece's span).
bool pieceDistance(const KrPoint& a, const KrPoint& b, const KrPoint& p, double* out) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) {
    *out = std::hypot(px, py);
    return true;
  }
  // t is the place of p's foot along the piece, 0 at a and 1 at b. For a (0,0), b (100,0) and p
  // (150,10) it is 15000 / 10000 = 1.5, so the piece is refused and out is left unwritten.
  const double t = (px * dx + py * dy) / len2;
  if (t < 0 || t > 1) return false;
  *out = std::fabs(dy * px - dx * py) / std::sqrt(len2);
  return true;
}

// The connector presets: 33 to 36 bend at right angles, 37 to 40 curve.
const KrShape* connectorShape(const KwpFrame* f) {
  if (f == nullptr || f->m_nType != kKwpFrameTextBox) return nullptr;
  const KrShape* s = dynamic_cast<const KrShape*>(f->shapeFormat());
  if (s == nullptr || s->presetNumber() < 33 || s->presetNumber() > 40) return nullptr;
  return s;
}

struct PathPiece {
  KrPoint a, b;
};

// A connector's path built for its box (twips, unturned): each straight
// piece, and each curve by its two ends; bounds takes every point of the
// path. False when no path is built.
bool connectorPath(const KrShape& shape, const KrRect& box, std::vector<PathPiece>* pieces,
                   KrRect* bounds) {
  // The geometry is built on a separate shape owned here, so the frame's own shape keeps whatever
  // it has built. The source flag and the adjust values are copied before buildGeometry, so that
  // the path is built from the frame's own settings.
  std::unique_ptr<KrShape> probe(KrShape::create(shape.presetNumber(), box));
  if (probe == nullptr) return false;
  probe->m_bOoxmlSource = shape.m_bOoxmlSource;
  ShapeAdjustValues adjust;
  shape.getAdjustValues(&adjust);
  probe->setAdjustValues(adjust);
  probe->buildGeometry(box, 0, 0, 0);
  const KrTypedArray<KrPoint>& pts = *probe->points();
  const KrTypedArray<GeometrySegment>& segs = probe->geometry()->segments;
  const uint32_t n = pts.count();
  if (n == 0) return false;
  *bounds = KrRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  // Control points of curves are included, so the bounds can be larger than the drawn curve but
  // still enclose it.
  for (uint32_t i = 0; i < n; ++i) {
    const KrPoint& q = *pts.elementAt(i);
    bounds->left = std::min(bounds->left, q.x);
    bounds->top = std::min(bounds->top, q.y);
    bounds->right = std::max(bounds->right, q.x);
    bounds->bottom = std::max(bounds->bottom, q.y);
  }
  uint32_t at = 0;
  bool open = false;
  KrPoint pen(0, 0);
  // Moves the pen to a point and records a piece only if the pen was already down. The first point
  // after a move therefore sets a start and adds nothing.
  auto to = [&](uint32_t index) {
    const KrPoint& q = *pts.elementAt(index);
    if (open) pieces->push_back(PathPiece{pen, q});
    pen = q;
    open = true;
  };
  for (uint32_t s = 0; s < segs.count(); ++s) {
    const GeometrySegment& seg = *segs.elementAt(s);
    // Points each item of the command takes; the last one ends the item.
    uint32_t per = 0;
    switch (seg.command) {
      case kSegMoveTo:
        open = false;
        per = 1;
        break;
      case kSegLineTo:
        per = 1;
        break;
      case kSegCurveTo:
        per = 3;
        break;
      case kSegQuadTo:
        per = 2;
        break;
      case kSegClose:
      case kSegEnd:
      case kSegNoFill:
      case kSegNoLine:
        // These commands use no points, so the read position must stay where it is. A close adds
        // no piece back to the start.
        continue;
      default:
        // Connector paths hold no arcs: what follows cannot be placed.
        return !pieces->empty();
    }
    for (uint32_t k = 0; k < seg.count; ++k) {
      // The commands ask for more points than exist. The walk stops before reading past the array
      // and keeps the pieces found so far.
      if (at + per > n) return !pieces->empty();
      at += per;
      // Only the last point of an item lies on the path. A move followed by one cubic curve uses
      // points 0 and 1 to 3, and gives a single piece from point 0 to point 3.
      to(at - 1);
    }
  }
  return !pieces->empty();
}

}  // namespace

namespace kwpview {

// Tables are not in this set. They hold text only through their cells, so callers test for them
// separately.
bool bearsText(const KwpFrame* f) {
  if (f == nullptr) return false;
  switch (f->m_nType) {
    case kKwpFrameBody:
    case kKwpFrameTextBox:
    case kKwpFrameCell:
    case kKwpFrameNotes:
    case kKwpFrameHeader:
    case kKwpFrameFooter:
      return true;
    default:
      return false;
  }
}

// Only the first line is looked at: a top of -9999 there means that the frame's text has no
// position yet. A frame without text or without lines also gives false.
bool hasPlacedLines(const KwpFrame* f) {
  if (!bearsText(f)) return false;
  KwpLinkedText* text = f->linkedText();
  KwpLine* first = text != nullptr ? text->first() : nullptr;
  return first != nullptr && first->m_nTop != kUnplaced;
}

bool onPage(const KwpFrame* f, const KwpPage* page) {
  return f != nullptr && page != nullptr && const_cast<KwpFrame*>(f)->getPage() == page;
}

// Gives the frame whose text holds the anchor, or null when the frame is not anchored to a line.
KwpFrame* ownerOfAnchor(const KwpFrame* f) {
  KwpLine* anchor = f != nullptr ? f->m_pAnchorLine : nullptr;
  return anchor != nullptr ? anchor->ownerFrame() : nullptr;
}

}  // namespace kwpview

using namespace kwpview;

// Half the line width, but at least 300 so that thin lines can still be picked: a width of 1000
// gives 500, a width of 400 gives 300. Frames without a shape format also get 300.
int32_t KwpView::frameTolerance(const KwpFrame* frame) const {
  KrShapeFormat* format = frame != nullptr ? frame->shapeFormat() : nullptr;
  if (format == nullptr) return 300;
  return std::max(format->m_line.m_nWidth / 2, 300);
}

int32_t KwpView::borderReachTwips() const {
  return static_cast<int32_t>(toTwips(borderReach, scaleX()));
}

int32_t KwpView::hitFrame(KwpPage* page, KwpFrame* frame, const KrPoint& point, bool bodyEdge,
                          int32_t /*arg5*/, bool insetBox, bool lastInRing) {
  if (frame == nullptr || page == nullptr || hidden(frame)) return 0;
  // Objects in a header or footer are hit only while it is edited, the
  // others only while it is not.
  if (frame->m_pAnchorLine != nullptr) {
    KwpFrame* owner = ownerOfAnchor(frame);
    const bool inBand = owner != nullptr &&
                        (owner->m_nType == kKwpFrameHeader || owner->m_nType == kKwpFrameFooter);
    const bool editing = getEditFrameKind(nullptr) != 0;
    // An anchor line without an owner counts as outside the header and footer. Frames with no
    // anchor line skip this check altogether.
    if (inBand != editing) return 0;
  }
  const uint8_t type = frame->m_nType;
  // With bodyEdge, the last body frame answers for points that lie outside it: those left of or
  // above its corner, and every point if it is also the last in its owner's list. No tolerance or
  // rectangle is consulted, so this must come before the geometric tests.
  if (bodyEdge && lastInRing && type == kKwpFrameBody) {
    const bool beforeCorner = point.x < frame->m_rect.left || point.y < frame->m_rect.top;
    const bool lastOfRing = frame->m_pOwner != nullptr && frame->m_pOwner->last() == frame;
    if (beforeCorner || lastOfRing) return 1;
  }
  const int32_t tolerance = frameTolerance(frame);
  const int32_t margin = KwpViewEnv::current().hitMarginTwips;
  const int32_t reach = tolerance + borderReachTwips();
  if (const KrShape* connector = connectorShape(frame)) {
    // A connector is hit along its path: the path's box first, then each
    // piece, both turned and flipped with the frame about its centre.
    std::vector<PathPiece> pieces;
    KrRect bounds;
    // When no path can be built, control falls through to the ordinary rectangle and outline tests
    // below.
    if (connectorPath(*connector, frame->m_rect, &pieces, &bounds)) {
      const KrPoint p = unturn(frame, frame->m_rect, point);
      // The box is grown by the tolerance alone, while the pieces below use the larger reach. This
      // check also bounds the curved connectors, whose line distance has no end points of its own.
      if (!inside(grown(bounds, tolerance), p)) return 0;
      const int32_t preset = connector->presetNumber();
      for (const PathPiece& piece : pieces) {
        double d = 0;
        // Right-angled connectors need the point beside an actual piece. A curve is stood in for
        // by the straight line through its two ends.
        if (preset <= 36) {
          if (pieceDistance(piece.a, piece.b, p, &d) && d < reach) return 1;
        } else if (lineDistance(piece.a, piece.b, p) < reach) {
          return 1;
        }
      }
      return 0;
    }
  }
  KrRect test = grown(frame->m_rect, tolerance);
  // In this view kind, text may stick out of its frame, so the box is stretched to cover the first
  // and last lines. With a first line top of 40 and an extent of 200, the box grows upward by 160.
  if (m_pDoc != nullptr && m_pDoc->m_nViewKind == 3 && bearsText(frame)) {
    KwpLine* first = KwpFrame::firstLine(frame);
    KwpLine* last = KwpFrame::lastLine(frame);
    if (first != nullptr && first->m_nTop != kUnplaced) {
      const int32_t above = first->m_nExtentA - first->m_nTop;
      if (above > 0) test.top -= above;
    }
    if (last != nullptr && last->m_nTop != kUnplaced) {
      // The line bottom is measured from the frame's top. With the frame from 1000 to 2000 and a
      // line bottom of 1200, the text sticks out by 1000 + 1200 - 2000 = 200.
      const int32_t below = frame->m_rect.top + KwpLayout::getLineBottom(frame, last) - frame->m_rect.bottom;
      if (below > 0) test.bottom += below;
    }
  }
  const KrPoint q = unturn(frame, test, point);
  // A first rejection that applies to all remaining kinds. The rules below can only narrow it, so
  // a margin larger than the tolerance does not widen the hit area.
  if (!inside(test, q)) return 0;

  if (frame->isLine()) {
    // The line runs corner to corner of its box, the box's flips choosing
    // the diagonal; the box's rotation is undone by unturn.
    KrPoint a(frame->m_rect.left, frame->m_rect.top);
    KrPoint b(frame->m_rect.right, frame->m_rect.bottom);
    // Undoing the flips maps either diagonal onto the one from top left to bottom right, so a and
    // b need no flip handling. The box test above keeps the endless line to about the length of
    // the drawn one.
    const KrPoint p = unturn(frame, frame->m_rect, point);
    return lineDistance(a, b, p) < reach ? 1 : 0;
  }
  switch (type) {
    case kKwpFrameTextBox: {
      const bool eraser = ToolNumber(m_pDoc) == 9;
      // insetBox asks for the text area instead of the outline; hitTextFrameDeep sets it for text
      // frames. The eraser tool uses the same inner rectangle.
      if (!insetBox && !eraser) {
        // A shape is hit on its outline (an ellipse not in the corners of
        // its box); a box without a preset outline by its grown rectangle.
        const KrShape* shape = dynamic_cast<const KrShape*>(frame->shapeFormat());
        if (shape != nullptr && KrShapeHasPresetOutline(*shape)) {
          const KrPoint p = unturn(frame, frame->m_rect, point);
          // The shape test works from the box's own corner, so the turned-back point is shifted by
          // left and top and the box's size is passed along.
          return KrShapeHitTest(*shape, KrPoint(p.x - frame->m_rect.left, p.y - frame->m_rect.top),
                                frame->m_rect.right - frame->m_rect.left,
                                frame->m_rect.bottom - frame->m_rect.top)
                     ? 1
                     : 0;
        }
        KrRect r = grown(frame->m_rect, margin);
        return inside(r, unturn(frame, r, point)) ? 1 : 0;
      }
      // The insets are stored in the order left, top, right, bottom.
      KrRect r(frame->m_rect.left + frame->m_textInsets[0], frame->m_rect.top + frame->m_textInsets[1],
               frame->m_rect.right - frame->m_textInsets[2],
               frame->m_rect.bottom - frame->m_textInsets[3]);
      r = grown(r, margin);
      return inside(r, unturn(frame, r, point)) ? 1 : 0;
    }
    case kKwpFrameCell:
      // Cells use a fixed slack of 20 in place of the view's margin, and the point as given,
      // without turning it back.
      return point.x >= frame->m_rect.left - 20 && point.x <= frame->m_rect.right + 20 &&
                     point.y >= frame->m_rect.top - 20 && point.y <= frame->m_rect.bottom + 20
                 ? 1
                 : 0;
    case kKwpFrameHeader:
    case kKwpFrameFooter:
      // Headers and footers get no slack, so a point just outside the band goes on to other
      // frames.
      return inside(frame->m_rect, point) ? 1 : 0;
    default: {
      KrRect r = grown(frame->m_rect, margin);
      // Carries over the stretch made for text sticking out. With top 1000, tolerance 300 and a
      // test top of 540, the excess is 1000 - 300 - 540 = 160, and r is raised by the same amount.
      if (test.top < frame->m_rect.top - tolerance) r.top -= frame->m_rect.top - tolerance - test.top;
      if (test.bottom > frame->m_rect.bottom + tolerance) {
        r.bottom += test.bottom - frame->m_rect.bottom - tolerance;
      }
      return inside(r, unturn(frame, r, point)) ? 1 : 0;
    }
  }
}

// Gives the frame itself or something anchored deeper in it, and null on a miss. Other kinds of
// frame and text frames without placed lines also give null, so an empty result does not prove
// that nothing lies there.
KwpFrame* KwpView::hitTextFrameDeep(KwpPage* page, KwpFrame* frame, const KrPoint& point,
                                    bool bodyEdge, int32_t arg5, bool lastInRing) {
  if (frame == nullptr) return nullptr;
  if (frame->m_nType == kKwpFrameTable) {
    if (hitFrame(page, frame, point, bodyEdge, arg5, false, lastInRing) == 0) return nullptr;
    // The cell under the point, else the table.
    KwpTable* table = frame->table();
    KwpCellAddr addr;
    KwpCell* cell = table != nullptr ? table->cellAtPoint(point.x, point.y, addr) : nullptr;
    KwpFrame* cf = cell != nullptr ? cell->m_pFrame : nullptr;
    // The cell is tested again with hitFrame, which also applies the hidden flag. If it fails, the
    // table itself is the answer, because the point is already known to lie in it.
    if (cf != nullptr && hitFrame(page, cf, point, false, arg5, false, false) != 0) {
      return hitAnchoredFrames(page, cf, point);
    }
    return frame;
  }
  if (!bearsText(frame)) return nullptr;
  if (!hasPlacedLines(frame)) return nullptr;
  if (hitFrame(page, frame, point, bodyEdge, arg5, true, lastInRing) == 0) return nullptr;
  return hitAnchoredFrames(page, frame, point);
}

// Never gives null for a frame that is not null: with no anchored object under the point it
// returns the frame passed in. Callers compare the result with that frame to see whether something
// inside was hit. The first hit in text order wins.
KwpFrame* KwpView::hitAnchoredFrames(KwpPage* page, KwpFrame* frame, const KrPoint& point) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr || m_pDoc == nullptr) return frame;
  int32_t guard = 0;
  for (KwpLine* l = text->first(); l != nullptr && guard < kMaxWalk; l = text->nextInList(l), ++guard) {
    // Lines are expected to be placed in order, so the first unplaced one ends the search.
    if (l->m_nTop == kUnplaced) break;
    // One text chain can run through several frames, and only the lines lying in this frame
    // matter.
    if (l->ownerFrame() != frame) continue;
    const int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c == nullptr || c->getKind() != kKwpCharObject) continue;
      // An object character carries the id of its frame in its code. The floating frames are
      // looked up first, then the extra frames.
      KwpFrame* f = m_pDoc->m_floatFrames.findById(c->code);
      if (f == nullptr) f = m_pDoc->m_extraFrames.findById(c->code);
      // An object that resolves to the frame being searched would start the same search again
      // without end.
      if (f == nullptr || f == frame) continue;
      if (f->isGroup()) {
        // A group counts only through its members here. A point in a gap between them moves on to
        // the next object.
        if (KwpFrame* m = hitGroup(page, f, point)) return m;
        continue;
      }
      if (bearsText(f) || f->m_nType == kKwpFrameTable) {
        if (KwpFrame* hit = hitTextFrameDeep(page, f, point, false, 0, false)) return hit;
      } else if (hitFrame(page, f, point, false, 0, false, false) != 0) {
        return f;
      }
    }
  }
  return frame;
}

KwpFrame* KwpView::hitGroup(KwpPage* page, KwpFrame* group, const KrPoint& point) {
  // Nested groups are bounded: a group never holds itself, but a damaged
  // file could make a deep chain.
  struct Walker {
    KwpView* view;
    KwpPage* page;
    const KrPoint& point;
    KwpFrame* walk(KwpFrame* g, int32_t depth) {
      KwpFrameList* members = g != nullptr ? g->memberList() : nullptr;
      if (members == nullptr || depth > kMaxDepth) return nullptr;
      // Members are tried from first to last, and the group's own rectangle is never tested.
      for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
        if (m->isGroup()) {
          if (KwpFrame* hit = walk(m, depth + 1)) return hit;
          continue;
        }
        if (bearsText(m) || m->m_nType == kKwpFrameTable) {
          if (KwpFrame* hit = view->hitTextFrameDeep(page, m, point, false, 0, false)) return hit;
        } else if (view->hitFrame(page, m, point, false, 0, false, false) != 0) {
          return m;
        }
      }
      return nullptr;
    }
  } walker{this, page, point};
  return walker.walk(group, 0);
}

KwpFrame* KwpView::hitFloatingList(KwpPage* page, KwpFrameList* list, const KrPoint& point,
                                   bool inlineOnes, bool behind) {
  if (list == nullptr || page == nullptr) return nullptr;
  // Walks from the end of the list, so where frames overlap the later one wins.
  for (KwpFrame* f = list->last(); f != nullptr; f = list->prev(f)) {
    if (!onPage(f, page) || f->isInline() != inlineOnes) continue;
    // Inline objects ignore the behind-text flag, so behind has no effect when inlineOnes is set.
    if (!inlineOnes && behindText(f) != behind) continue;
    if (f->isGroup()) {
      // Unlike the search through anchored text, this tests a group as a whole and returns the
      // group, not the member under the point.
      if (hitFrame(page, f, point, false, 0, false, false) != 0) return f;
      continue;
    }
    if (bearsText(f) || f->m_nType == kKwpFrameTable) {
      if (KwpFrame* hit = hitTextFrameDeep(page, f, point, false, 0, false)) return hit;
      continue;
    }
    if (hitFrame(page, f, point, false, 0, false, false) != 0) return f;
  }
  return nullptr;
}

KwpFrame* KwpView::hitPageFrames(KwpPage* page, KwpFrameList* ring, const KrPoint& point, bool backward,
                                 bool bodyEdge, int32_t arg5) {
  if (ring == nullptr) return nullptr;
  KwpFrame* f = backward ? ring->last() : ring->first();
  for (; f != nullptr; f = backward ? ring->prev(f) : ring->next(f)) {
    // Last means last in the list whichever way the walk goes. hitFrame needs it for the body edge
    // rule.
    const bool last = ring->last() == f;
    if (f->isGroup()) {
      if (hitFrame(page, f, point, bodyEdge, arg5, false, last) != 0) return f;
      continue;
    }
    if (bearsText(f) || f->m_nType == kKwpFrameTable) {
      if (KwpFrame* hit = hitTextFrameDeep(page, f, point, bodyEdge, arg5, last)) return hit;
      continue;
    }
    if (hitFrame(page, f, point, bodyEdge, arg5, false, last) != 0) return f;
  }
  return nullptr;
}

KwpFrame* KwpView::frameAtDocPoint(KwpPage* page, const KrPoint& point, bool bodyEdge, int32_t arg5) {
  if (page == nullptr || m_pDoc == nullptr) return nullptr;
  KwpFrameList* front = page->getFloatingRing();
  // The floating list is walked three times, so that an object in front wins over an inline one
  // and both win over one behind the text, wherever they stand in the list.
  if (KwpFrame* f = hitFloatingList(page, front, point, false, false)) return f;
  if (KwpFrame* f = hitFloatingList(page, front, point, true, false)) return f;
  if (KwpFrame* f = hitFloatingList(page, front, point, false, true)) return f;
  if (KwpFrame* f = hitPageFrames(page, page->secondRing(), point, false, false, 0)) return f;
  for (KwpFrame* band : {page->getHeaderFrame(), page->getFooterFrame()}) {
    // The band itself is returned even if the hit was an object anchored in it.
    if (band != nullptr && hitTextFrameDeep(page, band, point, false, 0, false) != nullptr) return band;
  }
  if (KwpFrame* f = hitPageFrames(page, page->bodyRing(), point, true, bodyEdge, arg5)) return f;
  for (KwpFrame* band : {page->getHeaderFrame(), page->getFooterFrame()}) {
    if (band != nullptr && hitTextFrameDeep(page, band, point, true, 0, true) != nullptr) return band;
  }
  return nullptr;
}

KwpFrame* KwpView::frameAtScreenPoint(const KrPoint& screen, bool bodyEdge, int32_t arg5) {
  // The page is looked up with screen coordinates, and only then is a copy of the point converted,
  // since the conversion depends on the page.
  KwpPage* page = findPageAtPoint(screen.x, screen.y, true, nullptr, true);
  if (page == nullptr) return nullptr;
  KrPoint p = screen;
  screenToDocPoint(page, &p);
  return frameAtDocPoint(page, p, bodyEdge, arg5);
}

KwpFrame* KwpView::hitHeaderFooterFrames(KwpPage* page, const KrPoint& point) {
  if (page == nullptr) return nullptr;
  const int32_t w = page->getWidth(), h = page->getHeight();
  KwpFrame* header = page->getHeaderFrame();
  if (header != nullptr) {
    const KrRect saved = header->m_rect;
    const int32_t depth = page->getTopMargin();
    // The header's rectangle is swapped for the full band across the page, because hitFrame reads
    // m_rect. With a header bottom of 900 and a top margin of 1440 the band reaches to 1440. The
    // old rectangle must be put back before any return, or the layout would keep the band's size.
    header->m_rect = KrRect(0, 0, w, std::max(saved.bottom, depth));
    const int32_t hit = hitFrame(page, header, point, false, 0, false, false);
    header->m_rect = saved;
    if (hit != 0) return header;
  }
  KwpFrame* footer = page->getFooterFrame();
  if (footer != nullptr) {
    const KrRect saved = footer->m_rect;
    const int32_t depth = page->getBottomMargin();
    // The band starts at the higher of the footer's top and the margin line: with a page height of
    // 16838, a margin of 1440 and a top of 15800, it starts at 15398.
    footer->m_rect = KrRect(0, std::min(saved.top, h - depth), w, h);
    const int32_t hit = hitFrame(page, footer, point, false, 0, false, false);
    footer->m_rect = saved;
    if (hit != 0) return footer;
  }
  return nullptr;
}

KwpFrame* KwpView::floatingObjectAt(KwpPage* page, const KrPoint& point, bool behind) {
  if (page == nullptr || m_pDoc == nullptr) return nullptr;
  const bool bands = getEditFrameKind(nullptr) != 0;
  // While a header or footer is edited its objects come from the document's extra frames, which
  // are not kept per page here, so onPage below filters them.
  KwpFrameList* list = bands ? &m_pDoc->m_extraFrames : page->getFloatingRing();
  auto innerOf = [&](KwpFrame* f) -> KwpFrame* {
    if (f->m_nType == kKwpFrameTextBox || f->m_nType == kKwpFrameTable) {
      KwpFrame* inner = hitAnchoredFrames(page, f, point);
      // Only a different frame counts as an inner hit, since hitAnchoredFrames gives back f itself
      // when it finds nothing.
      if (inner != nullptr && inner != f) return inner;
    }
    return f;
  };
  auto locked = [](const KwpFrame* f) { return (f->m_nFlags2 & 0x20) != 0; };
  if (list != nullptr) {
    for (KwpFrame* f = list->last(); f != nullptr; f = list->prev(f)) {
      // Skipped frames do not block the search: an object beneath a locked one can still be found.
      if (!onPage(f, page) || f->isInline() || behindText(f) != behind || locked(f)) continue;
      if (hitFrame(page, f, point, false, 0, false, false) == 0) continue;
      // Ink is passed over unless ink selection is on, even when the point hits it.
      if (f->m_nType == kKwpFrameInk && !InkSelection(m_pDoc)) continue;
      return innerOf(f);
    }
    if (!behind) {
      for (KwpFrame* f = list->last(); f != nullptr; f = list->prev(f)) {
        if (!onPage(f, page) || !f->isInline()) continue;
        if (hitFrame(page, f, point, false, 0, false, false) != 0) return innerOf(f);
      }
    }
  }
  KwpFrameList* ring = page->secondRing();
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    // Text frames other than text boxes are left out, because they are text areas and not objects
    // to pick.
    if (locked(f) || (bearsText(f) && f->m_nType != kKwpFrameTextBox)) continue;
    if (hitFrame(page, f, point, false, 0, false, false) != 0) return innerOf(f);
  }
  return nullptr;
}

KwpFrame* KwpView::floatingObjectAtScreen(const KrPoint& screen) {
  KwpPage* page = findPageAtPoint(screen.x, screen.y, true, nullptr, true);
  if (page == nullptr) return nullptr;
  KrPoint p = screen;
  screenToDocPoint(page, &p);
  return floatingObjectAt(page, p, false);
}

int32_t KwpView::snapConnectorEnd(KwpPointerState* record) {
  // Works only while pointerState is 7 and the edited frame is a line that is not inline.
  // Otherwise it returns before touching the record or the line.
  KwpFrame* line = editFrame;
  if (record == nullptr || m_pDoc == nullptr || pointerState != 7 || line == nullptr ||
      !line->isLine() || line->isInline()) {
    return 0;
  }
  KwpPage* page = line->getPage();
  if (page == nullptr) return 0;
  const bool start = dragLineStart != 0;
  KrPoint p = record->currentPoint;
  screenToDocPoint(page, &p);
  // The shape under the end: the page's floating objects, then its own
  // objects, the first that is neither the line nor another line.
  KwpFrame* target = nullptr;
  auto consider = [&](KwpFrame* f) {
    if (target != nullptr || f == nullptr || f == line || f->isLine() || !onPage(f, page)) return;
    // The inset box is asked for, so a text box is matched by its inner rectangle here and not by
    // its outline.
    if (hitFrame(page, f, p, false, 0, true, false) != 0) target = f;
  };
  if (KwpFrameList* front = page->getFloatingRing()) {
    for (KwpFrame* f = front->first(); f != nullptr && target == nullptr; f = front->next(f)) consider(f);
  }
  if (KwpFrameList* ring = page->secondRing()) {
    for (KwpFrame* f = ring->first(); f != nullptr && target == nullptr; f = ring->next(f)) consider(f);
  }
  // Stored before the sites are checked, so the record names the shape under the end even if no
  // site is close enough, and is cleared to null when there is none.
  record->snapTarget = target;
  auto letGo = [&]() {
    if (start) {
      line->unglueStart();
    } else {
      line->unglueEnd();
    }
  };
  if (target == nullptr) {
    // Dragging the end away from every shape releases an earlier attachment; otherwise the end
    // would stay tied to the old shape.
    letGo();
    return 0;
  }
  KrPoint sites[4];
  const int32_t n = target->getOwnConnectionSites(sites);
  const int64_t reach = toTwips(handleReachX, scaleY());
  for (int32_t i = 0; i < n; ++i) {
    // Both offsets must be within reach, which makes a square zone around each site. With a reach
    // of 100, offsets of 80 and 80 snap. The first matching site wins, not the nearest, and the
    // 64-bit subtraction cannot overflow.
    if (std::llabs(int64_t(p.x) - sites[i].x) > reach || std::llabs(int64_t(p.y) - sites[i].y) > reach)
      continue;
    KrPoint screen = sites[i];
    docToScreenPoint(page, &screen);
    // The pointer and the drag position jump to the site in screen coordinates, while the moved
    // line end is kept in document coordinates.
    record->currentPoint = screen;
    dragCur = screen;
    if (start) {
      lineStartMoved = sites[i];
    } else {
      lineEndMoved = sites[i];
    }
    return line->glue(target, i, start) != 0 ? 1 : 0;
  }
  // Over a shape but away from all its sites, the end is released just as it is over empty space.
  letGo();
  return 0;
}
