// The cycle layout: the children of a node on a circle (optionally the
// first one in the centre), connectors between neighbours, the figure
// scaled uniformly to fit the node's box. The geometry is worked out in
// abstract units (the largest child about 10000 wide) and scaled at the
// end. Angles are degrees from the top of the circle, clockwise.
#include <algorithm>
#include <cmath>
#include <memory>

#include "officex/drawingml/diagram/DgmLayoutCodes.h"
#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

// Scales v by num/den, with halves going away from zero: 360 * 1 / 7 gives 51, and -5 * 1 / 2
// gives -3. The product is formed in double, so it cannot overflow, and a zero denominator gives
// 0.
int32_t mulDiv(int64_t v, int64_t num, int64_t den) {
  if (den == 0) return 0;
  const double r = static_cast<double>(v) * num / den;
  return DgmTwips(r >= 0 ? std::floor(r + 0.5) : -std::floor(-r + 0.5));
}

struct Point {
  int32_t x = 0, y = 0;
};

int32_t param(const DgmLayoutNode* n, uint8_t id, int32_t fallback) {
  // When a parameter is repeated, last() decides which one counts; the fallback covers a missing
  // algorithm as well as a missing parameter.
  const DgmAlgorithm::Param* p = n->algorithm != nullptr ? n->algorithm->last(id) : nullptr;
  return p != nullptr ? p->value : fallback;
}

// A point turned about the origin by the angle of ring index j.
Point rotateAbout(const Point& p, int32_t j, int32_t divisor, int32_t start, int32_t span) {
  // Index j takes its share of the span, then the start angle is added. Index 1 of 4 over 360 is
  // 90, which turns (0,-10000) to about (10000,0): clockwise on screen, since y grows downwards.
  int32_t angle = (divisor != 0 ? mulDiv(span, j, divisor) : 0) + start;
  if (angle < 0) angle += 360;
  angle %= 360;
  const float a = static_cast<float>(angle) * 0.017453292f;
  return {DgmTwips(p.x * std::cos(a) - p.y * std::sin(a)), DgmTwips(p.x * std::sin(a) + p.y * std::cos(a))};
}

}  // namespace

// Tells on which side of a box a point lies: 0 left, 1 right, 2 top, 3 bottom. For a box 200 by
// 100 and a point 50 right of and 40 below the centre, 2500 is less than 4000, so the answer is 3.
// Multiplying across avoids dividing by an empty side; ties go to left or right.
int32_t DgmBoxRegion(const DgmBox& box, double x, double y) {
  const double hw = (box.right - box.left) / 2.0, hh = (box.bottom - box.top) / 2.0;
  const double dx = x - (box.left + hw), dy = y - (box.top + hh);
  // Compared across the diagonals: |dx| / hw against |dy| / hh.
  if (std::fabs(dx) * hh >= std::fabs(dy) * hw) return dx < 0 ? 0 : 1;
  return dy < 0 ? 2 : 3;
}

// Gives the coordinate on the line through p and q at x = t, or at y = t when byX is false. From
// (0,0) to (100,50), x 40 gives 20. It extrapolates beyond both points, and a line that has no
// slope to solve returns p's coordinate.
double DgmLineAt(double t, double px, double py, double qx, double qy, bool byX) {
  if (byX) {
    if (qx == px) return py;
    return py + (t - px) * (qy - py) / (qx - px);
  }
  if (qy == py) return px;
  return px + (t - py) * (qx - px) / (qy - py);
}

namespace {

// Where the circle crosses a box's edges, the crossing nearest a target
// point; the box's centre when the circle does not cross it.
void crossing(double x, double y, double w, double h, double cx, double cy, double r, double tx, double ty,
              double* outX, double* outY) {
  *outX = x + w / 2;
  *outY = y + h / 2;
  // A squared distance cannot be negative, so -1 marks that no crossing has been found yet.
  double best = -1;
  auto consider = [&](double px, double py) {
    const double dd = (px - tx) * (px - tx) + (py - ty) * (py - ty);
    if (best < 0 || dd < best) {
      best = dd;
      *outX = std::trunc(px);
      *outY = std::trunc(py);
    }
  };
  for (const double ex : {x, x + w}) {  // left and right edges
    // Solves the circle's equation for y on a vertical edge: with radius 100 and the edge 60 from
    // the centre, q is 6400 and the crossings lie 80 above and below. A negative q means the
    // circle does not reach the edge's line.
    const double q = r * r - (ex - cx) * (ex - cx);
    if (q < 0) continue;
    for (const double sign : {1.0, -1.0}) {
      const double py = cy + sign * std::sqrt(q);
      // The edge's line may be crossed outside the box, so just the crossings within the edge's
      // length count.
      if (py >= y && py <= y + h) consider(ex, py);
    }
  }
  for (const double ey : {y, y + h}) {  // top and bottom edges
    const double q = r * r - (ey - cy) * (ey - cy);
    if (q < 0) continue;
    for (const double sign : {1.0, -1.0}) {
      const double px = cx + sign * std::sqrt(q);
      if (px >= x && px <= x + w) consider(px, ey);
    }
  }
}

}  // namespace

// Measures the arc between where the circle leaves one box and enters the next, from the chord
// between the two crossings. The result is the shorter way round, at most 180 degrees. An unusable
// radius returns 0 and leaves the outputs unset, so callers must initialise them.
int32_t DgmCycle::arcAngle(double x1, double y1, double w, double h, double x2, double y2, double cx, double cy,
                           double r, double* exitX, double* exitY, double* entryX, double* entryY) {
  if (!(r > 0) || !std::isfinite(r)) return 0;
  crossing(x1, y1, w, h, cx, cy, r, x2 + w / 2, y2 + h / 2, exitX, exitY);
  crossing(x2, y2, w, h, cx, cy, r, x1 + w / 2, y1 + h / 2, entryX, entryY);
  const double chord = std::hypot(*entryX - *exitX, *entryY - *exitY);
  // The min keeps asin in its domain when the crossings fell back to box centres. Dividing by 3.14
  // lifts the angle slightly: a chord equal to the radius gives 60.03 and truncates to 60.
  return static_cast<int32_t>(2 * std::asin(std::min(1.0, chord / r * 0.5)) * 180 / 3.14);
}

namespace {

// A child with no usable value takes the factor of the child before it, so the caller must pass
// the running value along in child order.
double factor(DgmLayoutDriver& d, const DgmLayoutNode* c, uint8_t type, double previous) {
  const DgmValue* v = d.listValue(c, type);
  if (v == nullptr) return previous;
  if (v->kind == DgmValue::kRelative) return v->value;
  if (v->kind == DgmValue::kInfinite) return d.sumChildFactors(c, type);
  return previous;
}

bool ringChild(const DgmLayoutNode* c) {
  return c != nullptr && c->algType() != kDgmAlgConn && c->algType() != kDgmAlgSp;
}

}  // namespace

// Works in stages: radius and child sizes in units, ring points, one possible widening, fit to the
// box, then placement in list order. Boxes are placed as they are met, while connectors are queued
// until the end because their routing reads the boxes on both sides.
void DgmCycle::layout(DgmLayoutDriver& d, DgmLayoutNode* N, DgmSizeDriver* D) {
  DgmPresGroup* G = N->group;
  if (G == nullptr) return;
  if (D == nullptr) D = N->driver.get();
  if (D == nullptr) return;
  const std::vector<int16_t>* current = N->currentChildList();
  if (current == nullptr) return;
  // The copy protects the loops from changes to the node's current list while children are being
  // placed.
  const std::vector<int16_t> list = *current;
  const DgmRect B = G->box;
  const bool centre = param(N, DgmAlgorithm::kCtrShpMap, 0) == 1;
  const bool rotPath = param(N, DgmAlgorithm::kRotPath, 0) == 1;
  const int32_t span = param(N, DgmAlgorithm::kSpanAng, 360);
  const int32_t start = param(N, DgmAlgorithm::kStAng, 0);
  const int32_t n = static_cast<int32_t>(list.size());

  // Spacing, widths and the radius.
  double s = 0, c = 0, W = 0;
  if (const DgmValue* v = G->instanceValue(0, kDgmSibSp)) {
    s = v->kind == DgmValue::kRelative ? v->value : v->kind == DgmValue::kInfinite ? d.sumChildFactors(N, kDgmSibSp) : 0;
  }
  int32_t A = 0;
  if (centre) {
    if (const DgmValue* v = G->instanceValue(0, kDgmSp)) {
      c = v->kind == DgmValue::kRelative   ? v->value
          : v->kind == DgmValue::kInfinite ? d.sumChildFactors(N, kDgmSp)
          : v->kind == DgmValue::kExplicit ? v->value / 100
                                           : 0;
    }
    // A keeps the spacing alone, as the thickness of later connectors, so it must be taken before
    // the loop adds half the centre child's width to c.
    A = DgmTwips(c * 10000);
  } else {
    A = DgmTwips(s * 10000);
  }
  double wPrev = 0;
  bool firstRing = true;
  for (const auto& child : N->children) {
    if (!ringChild(child.get())) continue;
    wPrev = factor(d, child.get(), kDgmW, wPrev);
    // The first ring child is the one in the centre: half its width pushes the ring outwards, and
    // it does not compete for the widest ring child.
    if (centre && firstRing) {
      c += wPrev / 2;
    } else {
      W = std::max(W, wPrev);
    }
    firstRing = false;
  }
  double R;
  if (centre) {
    // Spacing 0.3, a centre child of width 1 and a widest ring child of 0.8 give 0.3 + 0.5 + 0.4 =
    // 1.2.
    R = c + W / 2;
  } else {
    R = std::fabs(s + W);
    // With rotated children the radius depends on the number of list entries, connectors included:
    // fewer than 3 halve it, 3 to 6 keep it, and 10 give 1.5.
    if (rotPath) R = n < 3 ? R / 2 : n < 7 ? R : (n - 6) * 0.125 + 1.0;
  }
  int32_t k = 0;
  for (int16_t i : list) k += ringChild(N->child(i)) ? 1 : 0;
  if (centre) --k;
  // With nothing on the ring, a lone entry fills the whole box and any other list is left
  // unplaced.
  if (k <= 0) {
    if (n == 1) {
      const DgmPoint* at = G->currentPoint();
      DgmRect r{at != nullptr ? at->x : B.x, at != nullptr ? at->y : B.y, B.width, B.height};
      d.placeInstance(N->child(list[0]), &r, D, nullptr, 0, nullptr);
    }
    return;
  }
  // A closed circle has as many steps as children, because the last one neighbours the first: four
  // children stand 90 apart. An open span has one step fewer, so its ends are occupied: 180 with
  // three children gives 0, 90 and 180.
  const int32_t divisor = span == 360 || span == -360 ? k : std::max(1, k - 1);
  // Sizes of the ring children, in units.
  std::vector<Point> sizes;
  Point centreSize;
  double hPrev = 0;
  wPrev = 0;
  bool first = true;
  for (const auto& child : N->children) {
    if (!ringChild(child.get())) continue;
    wPrev = factor(d, child.get(), kDgmW, wPrev);
    const DgmValue* hv = d.listValue(child.get(), kDgmH);
    // A child without a height value is square; one whose height gives no factor inherits the
    // height before it.
    hPrev = hv == nullptr ? wPrev : factor(d, child.get(), kDgmH, hPrev);
    const Point size{DgmTwips(wPrev * 10000), DgmTwips(hPrev * 10000)};
    if (centre && first) {
      centreSize = size;
    } else {
      sizes.push_back(size);
    }
    first = false;
  }
  // Later code indexes sizes modulo its length, so it must not be empty.
  if (sizes.empty()) sizes.push_back(Point{10000, 10000});
  int32_t hw = 0, hh = 0;
  // The largest half width and half height stand for every ring box in the overlap test and in the
  // bounds.
  for (const Point& p : sizes) {
    hw = std::max(hw, p.x / 2);
    hh = std::max(hh, p.y / 2);
  }
  // The ring.
  auto ring = [&](double radius) {
    std::vector<Point> points;
    // The ring starts at the top, and the other points are turned from there; four children at
    // radius 1 lie at 10000 units up, right, down and left of the origin.
    const Point p0{0, DgmTwips(-radius * 10000)};
    for (int32_t j = 0; j < k; ++j) points.push_back(rotateAbout(p0, j, divisor, start, span));
    return points;
  };
  std::vector<Point> points = ring(R);
  // Neighbouring boxes must not overlap: when the box around the third
  // point has a corner inside the box around the second, the ring is
  // widened once by the largest gap missing between neighbours.
  if (k >= 3) {
    auto boxAt = [&](const Point& p) { return DgmBox{p.x - hw, p.y - hh, p.x + hw, p.y + hh}; };
    const DgmBox second = boxAt(points[1]), third = boxAt(points[2]);
    bool overlaps = false;
    for (const Point& corner : {Point{third.left, third.top}, Point{third.right, third.top},
                                Point{third.left, third.bottom}, Point{third.right, third.bottom}}) {
      // The comparisons are strict, so boxes that merely touch do not count as overlapping.
      overlaps = overlaps || (corner.x > second.left && corner.x < second.right && corner.y > second.top &&
                              corner.y < second.bottom);
    }
    double gap = -1;
    int32_t pair = 0;
    for (int32_t j = 0; j + 1 < k; ++j) {
      const Point p = points[static_cast<size_t>(j)], q = points[static_cast<size_t>(j) + 1];
      const DgmBox from = boxAt(p), to = boxAt(q);
      double ex = 0, ey = 0;
      // Finds where the line between the two centres leaves the first box. The next switch
      // measures from there to the facing edge of the second box, along one axis.
      switch (DgmBoxRegion(from, q.x, q.y)) {
        case 0: ex = from.left; ey = DgmLineAt(ex, p.x, p.y, q.x, q.y, true); break;
        case 1: ex = from.right; ey = DgmLineAt(ex, p.x, p.y, q.x, q.y, true); break;
        case 2: ey = from.top; ex = DgmLineAt(ey, p.x, p.y, q.x, q.y, false); break;
        default: ey = from.bottom; ex = DgmLineAt(ey, p.x, p.y, q.x, q.y, false); break;
      }
      double dj = 0;
      switch (DgmBoxRegion(to, p.x, p.y)) {
        case 0: dj = std::fabs(ex - to.left); break;
        case 1: dj = std::fabs(ex - to.right); break;
        case 2: dj = std::fabs(ey - to.top); break;
        default: dj = std::fabs(ey - to.bottom); break;
      }
      // A negative gap accepts the first pair. After that an overlap looks for the largest
      // distance, and otherwise the smallest is kept.
      if (gap < 0 || (overlaps ? dj > gap : dj < gap)) {
        gap = dj;
        pair = j;
      }
    }
    if (overlaps && gap >= 0) {
      const Point p = points[static_cast<size_t>(pair)], q = points[static_cast<size_t>(pair) + 1];
      const double length = std::trunc(std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.y - p.y)));
      if (length > 0) {
        // With hw 5000, spacing 0.2, gap 1000 and length 6000 the factor is 3000 / 6000 + 1.1 =
        // 1.6.
        const double grown = R * ((std::trunc(2.0 * hw * s) + gap) / length + 1.1);
        // The limit keeps the radius within 1e8 units, which fits int32 when the ring is rebuilt;
        // a refused value leaves the ring as it was.
        if (std::isfinite(grown) && std::fabs(grown) < 1e4) R = grown;
        points = ring(R);
      }
    }
  }
  // Bounding box and fit.
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  // The extremes start from 0, the circle's centre, so with two or more points an arc on one side
  // still keeps the centre within its bounds.
  for (const Point& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (k == 1) maxX = minX;
  minX -= hw;
  maxX += hw;
  minY -= hh;
  maxY += hh;
  if (centre) {
    // A large centre child can reach beyond the ring, so it may widen the bounds too.
    minX = std::min(minX, -centreSize.x / 2);
    maxX = std::max(maxX, centreSize.x / 2);
    minY = std::min(minY, -centreSize.y / 2);
    maxY = std::max(maxY, centreSize.y / 2);
  }
  const int32_t bw = std::max(1, maxX - minX), bh = std::max(1, maxY - minY);
  if (B.width <= 0 || B.height <= 0) return;
  const double rx = static_cast<double>(bw) / B.width, ry = static_cast<double>(bh) / B.height;
  int32_t tw, th;
  // The axis with more units per output unit limits the scale. A figure of 30000 by 20000 in a box
  // of 300 by 300 has ratios 100 and 66.7, so it becomes 300 by 200.
  if (rx >= ry) {
    tw = B.width;
    th = DgmTwips(bh / rx);
  } else {
    tw = DgmTwips(bw / ry);
    th = B.height;
  }
  auto sx = [&](int32_t v) { return mulDiv(v, tw, bw); };
  auto sy = [&](int32_t v) { return mulDiv(v, th, bh); };
  // O is the middle of the scaled figure relative to the circle's centre. Subtracting it from the
  // box centre C gives Cp, the place of the circle's centre: bounds from -15000 to 5000 at 1/100
  // put Cp 50 below C.
  const Point O{sx((minX + maxX) / 2), sy((minY + maxY) / 2)};
  const DgmPoint* at = G->currentPoint();
  const Point C{(at != nullptr ? at->x : B.x) + B.width / 2, (at != nullptr ? at->y : B.y) + B.height / 2};
  const Point Cp{C.x - O.x, C.y - O.y};
  const int32_t radiusX = sx(DgmTwips(R * 10000)), radiusY = sy(DgmTwips(R * 10000));
  const DgmRect circle{Cp.x - radiusX, Cp.y - radiusY, 2 * radiusX, 2 * radiusY};

  // Placement.
  std::vector<DgmDeferred> deferred;
  int32_t j = 0, sizeIndex = 0, connectors = 0;
  bool firstEntry = true;
  for (size_t e = 0; e < list.size(); ++e) {
    DgmLayoutNode* child = N->child(list[e]);
    if (child == nullptr || child->group == nullptr) continue;
    if (child->algType() == kDgmAlgSp) continue;
    if (child->algType() == kDgmAlgConn) {
      std::unique_ptr<DgmConnEntry> entry = DgmConnector::addEntry(d.model(), child, 0);
      if (entry == nullptr) continue;
      DgmConnParams* p = entry->params;
      // Each connector instance keeps a shape of its own: its adjustments
      // are its own.
      int32_t pending = 0;
      for (const DgmDeferred& item : deferred) pending += item.node == child ? 1 : 0;
      // A group's current value does not move while connectors wait in the queue, so those already
      // queued for the same node are counted: current -1 with two waiting gives instance 2 - 1 + 1
      // - 1 = 1 only after adding them, that is, -1 + 1 + 2 = 2.
      const int32_t instance = child->group->current + 1 + pending;
      DgmLayoutShape* shape = child->group->shapeFor(instance);
      if (shape != nullptr && child->group->instance(instance) != nullptr) {
        // The copy is made before placeShape takes ownership; shape then points at the copy, so
        // the adjustments set below belong to this instance.
        auto own = std::make_unique<DgmLayoutShape>(*shape);
        shape = own.get();
        child->group->placeShape(std::move(own), instance);
      }
      if (shape != nullptr && entry->kind > 0) {
        shape->kind = entry->kind;
        if (const char* name = DgmPresetName(entry->kind)) shape->preset = name;
      }
      // j has already moved past the box before the connector. Without a centre child q steps back
      // to that box; with one, q is the ring point the connector leads to.
      const int32_t q = centre ? j : j - 1;
      int32_t rotation = mulDiv(span, q, divisor) + start;
      // A connector between siblings takes the mean of its neighbours' angles: 0 and 90 give 45.
      if (child->group->kind() == DgmPoint::kSibTrans) rotation = (rotation + mulDiv(span, q + 1, divisor) + start) / 2;
      // Ring angles count from the top, but an unturned arrow points right: at 90, the right of
      // the circle, adding 270 gives a full turn and no rotation.
      if (child->group->kind() == DgmPoint::kParTrans) rotation += 270;
      DgmRect r;
      const int32_t kind = shape != nullptr ? shape->kind : 0;
      if (kind == 19) {
        // An arc along the circle from where it leaves the box before to
        // where it enters the box after (boxes the circle does not cross
        // count from their centres).
        const double radius = std::max(1.0, R * 10000);
        const int32_t kk = static_cast<int32_t>(points.size());
        // The indices wrap, so the connector after the last box ends at point 0, and a connector
        // before any box starts from the last point.
        const int32_t ib = kk > 0 ? ((j - 1) % kk + kk) % kk : 0, ia = kk > 0 ? j % kk : 0;
        const Point pb = kk > 0 ? points[static_cast<size_t>(ib)] : Point{}, pa = kk > 0 ? points[static_cast<size_t>(ia)] : Point{};
        const Point size = sizes[static_cast<size_t>(ib) % sizes.size()];
        double exitX = 0, exitY = 0, entryX = 0, entryY = 0;
        const int32_t sweepAngle = DgmCycle::arcAngle(pb.x - size.x / 2, pb.y - size.y / 2, size.x, size.y,
                                                      pa.x - size.x / 2, pa.y - size.y / 2, 0, 0, radius,
                                                      &exitX, &exitY, &entryX, &entryY);
        const double e = std::hypot(exitX - pb.x, exitY - pb.y);
        // phi is the angle from the box's centre to the point where the circle leaves the box; the
        // arc's start is moved on by that much.
        const int32_t phi = static_cast<int32_t>(2 * std::asin(std::min(1.0, e / radius * 0.5)) * 180 / 3.14);
        const int32_t before = mulDiv(span, j - 1, divisor) + start;
        // Adding 270 converts from degrees after the top to degrees after the right, where arc
        // angles begin: a box at the top with phi 20 starts its arc at 290.
        int32_t arcStart = (((before + 270) % 360 + 360) % 360 + phi) % 360;
        int32_t sweep = std::max(0, sweepAngle);
        if (const DgmValue* bp = child->group->instanceValue(0, kDgmBegPad)) {
          const int32_t cut = DgmTwips(sweep * bp->value);
          arcStart = ((arcStart + cut) % 360 + 360) % 360;
          sweep -= cut;
        }
        // The end pad applies to what the begin pad left: a sweep of 50 with both at 0.2 becomes
        // 40, then 32.
        if (const DgmValue* ep = child->group->instanceValue(0, kDgmEndPad)) sweep -= DgmTwips(sweep * ep->value);
        shape->adjustments = {arcStart * 60000, ((arcStart + std::max(0, sweep)) % 360) * 60000};
        // The arc is drawn in the box of the whole circle and its angles carry the position, so it
        // must not be rotated as well.
        r = circle;
        rotation = 0;
      } else if (kind == 95) {
        const int32_t a0 = ((mulDiv(span, j - 1, divisor) + start + 270) % 360 + 360) % 360;
        int32_t sweep = ((mulDiv(span, j, divisor) + start + 270 - a0) % 360 + 360) % 360;
        if (sweep == a0 && divisor == 1) sweep = (a0 + 359) % 360;
        shape->adjustments = {a0 * 60000, (a0 + sweep) * 60000, 3000};
        // The radius is the height of the centre above the first ring point's level, and the
        // square around Cp is built from it.
        const int32_t y = !points.empty() ? sy(points[0].y) + C.y - O.y : circle.y;
        r = DgmRect{Cp.x - (Cp.y - y), y, 2 * (Cp.y - y), 2 * (Cp.y - y)};
        rotation = 0;
      } else {
        // The straight arrows between neighbours keep fixed proportions.
        if (shape != nullptr && kind == 67) shape->adjustments = {16200, 5400};
        if (shape != nullptr && (kind == 69 || kind == 70)) shape->adjustments = {60500, 50000};
        // From the ring to the box's edge long, the spacing thick, midway
        // between the ring points it joins (the whole circle for curves).
        const int32_t centreW = centre ? sx(centreSize.x) : 0;
        const int32_t p0y = sy(DgmTwips(-R * 10000)) - O.y;
        const int32_t h0 = sy(sizes[0].y);
        // An end without set points stops at the edge of its box. With the ring 100 above the
        // centre, a ring box 40 high and a centre child 40 wide, the length is 100 - 20 - 20 = 60.
        const int32_t w0 = DgmAdd((p->beginPoints != 0 ? 0 : -centreW / 2), -static_cast<int64_t>(p0y + (p->endPoints != 0 ? 0 : h0 / 2)));
        const bool curveFlag = (p->beginPoints == 64 && p->routing == 1) || p->routing == 2;
        if (curveFlag) {
          r = circle;
        } else if (centre) {
          // Out from the centre towards ring point m.
          const Point a = points[static_cast<size_t>(connectors % k)];
          // Counting Cp twice, once as offset and once as end, gives the midpoint between the
          // centre and the ring point.
          const int32_t mx = (sx(a.x) + Cp.x + Cp.x) / 2, my = (sy(a.y) + Cp.y + Cp.y) / 2;
          const int32_t height = sy(A);
          r = DgmRect{mx - w0 / 2, my - height / 2, std::max(0, w0), std::max(0, height)};
        } else {
          const Point a = points[static_cast<size_t>(connectors % k)];
          // The modulo joins the last ring point back to the first.
          const Point b = points[static_cast<size_t>((connectors + 1) % k)];
          const int32_t mx = sx((a.x + b.x) / 2) + Cp.x, my = sy((a.y + b.y) / 2) + Cp.y;
          const int32_t height = std::max(1, sy(A));
          const int32_t width = std::max(1, w0);
          r = DgmRect{mx - width / 2, my - height / 2, width, height};
        }
        if (curveFlag) rotation = kind == 19 ? 0 : rotation + 90;
      }
      rotation = ((rotation % 360) + 360) % 360;
      if (p->namesSource) {
        // The ends are resolved now, not when the queue is emptied, because the instance numbers
        // depend on how many boxes have been placed up to this entry.
        DgmConnector::resolveEnds(d.model(), child, entry.get(), 0, p->source, p->destination);
      } else {
        DgmConnector::resolveEnds(d.model(), child, entry.get(), 0, DgmEntryGroup(N, list, int32_t(e) - 1),
                                  DgmEntryGroup(N, list, int32_t(e) + 1));
      }
      DgmDeferred item;
      item.node = child;
      item.rect = r;
      item.entry = std::move(entry);
      item.rotation = rotation;
      deferred.push_back(std::move(item));
      ++connectors;
      continue;
    }
    DgmRect r;
    if (centre && firstEntry) {
      r = DgmRect{C.x - O.x - sx(centreSize.x) / 2, C.y - O.y - sy(centreSize.y) / 2, sx(centreSize.x), sy(centreSize.y)};
    } else {
      // Sizes come from the node's children but are used per list entry, so they repeat in order
      // when the list is longer.
      const Point size = sizes[static_cast<size_t>(sizeIndex++) % sizes.size()];
      const Point p = points[static_cast<size_t>(j % k)];
      const int32_t w = sx(size.x), h = sy(size.y);
      r = DgmRect{sx(p.x) + Cp.x - w / 2, sy(p.y) + Cp.y - h / 2, w, h};
      if (rotPath) {
        const int32_t angle = ((mulDiv(span, j, span == 360 || span == -360 ? k : std::max(1, k - 1)) + start) % 360 + 360) % 360;
        d.placeInstance(child, &r, D, nullptr, 0, nullptr);
        // The child is turned by its own angle on the ring, after it has been placed at that
        // point.
        if (angle != 0) child->group->setRotation(angle);
        ++j;
        firstEntry = false;
        continue;
      }
      ++j;
    }
    firstEntry = false;
    d.placeInstance(child, &r, D, nullptr, 0, nullptr);
  }
  for (DgmDeferred& item : deferred) {
    // The queue keeps list order, which the instance numbers assigned above depend on. The entry
    // is lent for the call and stays owned by the queue.
    d.placeInstance(item.node, &item.rect, D, nullptr, 0, item.entry.get());
    // A single connector is left unturned whatever angle was worked out for it.
    if (item.rotation != 0 && deferred.size() > 1) item.node->group->setRotation(item.rotation);
  }
}
