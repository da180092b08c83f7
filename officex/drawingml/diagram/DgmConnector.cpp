// Connector routing: the arrows and lines between other instances. The
// enclosing algorithm gives each connector instance an entry naming the
// instances it joins and a slot; the routing picks the shape kind, the
// connection points on the two boxes, the connector's box, rotation and
// flip, its adjustments and its arrow heads.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "common/geometry/KrMath.h"
#include "officex/drawingml/diagram/DgmLayoutCodes.h"
#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

// Pi at single precision, a hair above the double value, so the degrees that angleOf derives from
// it come out very slightly small.
constexpr double kPi = 3.1415927410125732;

struct Point {
  int32_t x = 0, y = 0;
};

// A connection point of a box; a bit set naming several points (or none
// of the table) takes the centre.
Point connPoint(const DgmRect& r, int32_t bit) {
  // The bits form three rows: 1, 2 and 4 lie on the bottom edge, 16 and 32 at mid height, 128, 256
  // and 512 on the top edge. Bits 8 and 64 have no case and give the centre, as does 0. The
  // direction masks in place() rely on this grouping.
  switch (bit) {
    case 1:
      return {r.x + r.width / 2, r.y + r.height};
    case 2:
      return {r.x, r.y + r.height};
    case 4:
      return {r.x + r.width, r.y + r.height};
    case 16:
      return {r.x, r.y + r.height / 2};
    case 32:
      return {r.x + r.width, r.y + r.height / 2};
    case 128:
      return {r.x + r.width / 2, r.y};
    case 256:
      return {r.x, r.y};
    case 512:
      return {r.x + r.width, r.y};
    default:
      return {r.x + r.width / 2, r.y + r.height / 2};
  }
}

// Zero bits mean that the point is chosen from how the boxes lie to each other. With A at x 300
// and Z at x 0, both 100 wide, the begin centre 350 is right of 50, so the begin moves to A's left
// edge at 300 while the end stays at 50.
void endPoints(Point* b, Point* e, const DgmRect& A, const DgmRect& Z, int32_t beginBits, int32_t endBits) {
  *b = connPoint(A, beginBits);
  *e = connPoint(Z, endBits);
  // The end is compared with the begin as it was before the adjustment; using the moved point
  // could change which side the end takes.
  const Point b0 = *b;
  if (beginBits == 0) {
    if (b->x != e->x) b->x = b->x < e->x ? A.x + A.width / 2 : A.x;
    if (b->y != e->y) b->y = b->y < e->y ? A.y + A.height / 2 : A.y;
  }
  if (endBits == 0) {
    if (b0.x != e->x) e->x = Z.x + Z.width / 2;
    // A begin above the end puts the end on Z's top edge; a begin below it leaves the end at mid
    // height.
    if (b0.y != e->y) e->y = b0.y > e->y ? Z.y + Z.height / 2 : Z.y;
  }
}

int32_t distance(const Point& p, const Point& q) {
  // The subtraction is done in double, so boxes far apart cannot overflow int32.
  const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
  return DgmTwips(KrSqrt(dx * dx + dy * dy));
}

// Turns a padding value into a length, according to what the value refers to. For kDgmW it is a
// fraction of L: 0.25 of 400 gives 100. For kDgmConnDist it is the same, except that an L of 0 is
// replaced by the distance between the ends. v must not be null.
int32_t padLength(const DgmValue* v, const Point& b, const Point& e, int32_t L) {
  switch (v->refType()) {
    case kDgmH:
      return DgmTwips(L * 0.25);
    case kDgmW:
      return DgmTwips(L * v->value);
    case kDgmConnDist:
      return DgmTwips(v->value * (L != 0 ? L : distance(b, e)));
    default:
      return 0;
  }
}

// Direction from p to q in degrees, counterclockwise from the right, with y growing downwards:
// from (0,0) to (10,-10) is 45. Level and upright pairs are answered without atan2 and so stay
// exact. Coincident points give 180.
int32_t angleOf(const Point& p, const Point& q) {
  if (p.y == q.y) return p.x < q.x ? 0 : 180;
  if (p.x == q.x) return q.y < p.y ? 90 : 270;
  double a = std::atan2(-(static_cast<double>(q.y) - p.y), static_cast<double>(q.x) - p.x) * 180 / kPi;
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;
  return DgmTwips(a);
}

// Finds the centre of a circle of diameter D0 through p and q, which lie d apart, and sets R to
// its square. The acos is the angle at p between chord and radius, the asin the slope of the
// chord. With d 100, D0 200 and a level chord, theta is 60 and the centre lies 50 across and about
// 87 down. R is untouched on the early return.
Point arcCentre(DgmRect* R, const Point& p, const Point& q, int32_t d, int32_t D0, bool sign) {
  // D is rebuilt from the halved radius so that the square's side is exactly twice r; a D0 of 201
  // gives r 100 and D 200.
  const int32_t r = D0 / 2, D = 2 * r;
  // Ends that coincide, or no diameter, give no circle: the arc centres on
  // its begin point.
  if (d <= 0 || D <= 0) return p;
  double theta = KrRadToDeg(KrAcos(static_cast<double>(d) / D) + KrAsin(std::abs(static_cast<double>(q.y) - p.y) / d));
  // Negating the angle keeps the cosine and reverses the sine, which puts the centre on the other
  // side vertically.
  if (sign) theta = 360 - theta;
  const double a = KrDegToRad(theta);
  const Point c{DgmAdd(p.x, DgmTwips(r * KrCos(a))), DgmAdd(p.y, DgmTwips(r * std::sin(a)))};
  *R = DgmRect{c.x - r, c.y - r, D, D};
  return c;
}

// The adjustments of a circular arrow from its ends; answers the flip.
bool circularArrow(DgmLayoutDriver& d, DgmLayoutNode* n, DgmLayoutShape* S, Point b, Point e, DgmRect* R, bool radial) {
  DgmPresGroup* G = n->group;
  const DgmValue* D = G->instanceValue(n->currentList, kDgmDiam);
  // Without a diameter value the arrow gets fixed adjustments, no flip, and the box it came with.
  if (D == nullptr) {
    S->adjustments = {6000, 600000, 600000, 0, 6000};
    return false;
  }
  const double f = D->value;
  // The sign of the diameter carries the direction of travel, its magnitude the size; a negative
  // value is also what makes the caller flip the shape.
  const bool sign = f < 0;
  int32_t alpha = 0, beta = 0;
  const Point origin;
  // Here the value is a multiple of the distance between the ends, so the circle is built through
  // them and replaces R. The ends are then made relative to its centre, which angleOf needs
  // because it measures towards the origin.
  if (D->refType() == kDgmConnDist) {
    const int32_t dist = distance(b, e);
    const Point c = arcCentre(R, b, e, dist, DgmTwips(std::fabs(f) * dist), sign);
    b = Point{b.x - c.x, b.y - c.y};
    e = Point{e.x - c.x, e.y - c.y};
    alpha = angleOf(sign ? b : e, origin);
    beta = angleOf(sign ? e : b, origin);
  } else {
    DgmRect Q = *R;
    if (!radial) {
      DgmPresGroup* g = d.model()->group(D->refName());
      // An unresolved name falls back to the connector's own group, and a group with no instance
      // yet leaves Q as the incoming box.
      if (g == nullptr) g = G;
      if (g->current >= 0) Q = g->instanceRect(g->current);
      // The largest centred square is used so that the path is a circle: a box of 300 by 200 at x
      // 0 gives side 200 at x 50.
      const int32_t side = std::min(Q.width, Q.height);
      Q = DgmRect{Q.x + (Q.width - side) / 2, Q.y + (Q.height - side) / 2, side, side};
      *R = Q;
    }
    const Point c{Q.x + Q.width / 2, Q.y + Q.height / 2};
    b = Point{b.x - c.x, b.y - c.y};
    e = Point{e.x - c.x, e.y - c.y};
    // angleOf measures from the point towards the centre. Mirroring x for a positive diameter
    // makes a point right of the centre read as 0 instead of 180.
    if (!sign) {
      b.x = -b.x;
      e.x = -e.x;
    }
    alpha = angleOf(b, origin);
    beta = angleOf(e, origin);
  }
  // The remainder keeps the sign of its operand in C++, so 360 is added and the remainder taken
  // again to land in 0 to 359.
  const int32_t bm = ((beta % 360) + 360) % 360, am = ((alpha % 360) + 360) % 360;
  // Angles are stored in 60000ths of a degree. The max is the absolute difference from 10, so bm
  // 90 gives 80 degrees and bm 3 gives 7, never a negative number.
  S->adjustments = {6000, 600000, 60000 * std::max(bm - 10, 10 - bm), 60000 * am, 6000};
  return sign;
}

// Collects the algorithm's parameters into one set; when an id occurs twice the later value wins.
// Named ends are looked up as groups here, whereas unnamed ones wait for resolveEnds, which knows
// the neighbours.
std::unique_ptr<DgmConnParams> readParams(DgmDataModel* model, DgmLayoutNode* n) {
  auto p = std::make_unique<DgmConnParams>();
  const DgmAlgorithm* a = n->algorithm.get();
  if (a != nullptr) {
    for (const DgmAlgorithm::Param& q : a->params) {
      switch (q.id) {
        case DgmAlgorithm::kBegPts:
          p->beginPoints = q.value;
          break;
        case DgmAlgorithm::kEndPts:
          p->endPoints = q.value;
          break;
        case DgmAlgorithm::kBegSty:
          p->beginStyle = static_cast<uint8_t>(q.value);
          break;
        case DgmAlgorithm::kEndSty:
          p->endStyle = static_cast<uint8_t>(q.value);
          break;
        case DgmAlgorithm::kConnRout:
          p->routing = static_cast<uint8_t>(q.value);
          break;
        case DgmAlgorithm::kDim:
          p->dimension = static_cast<uint8_t>(q.value);
          break;
        case DgmAlgorithm::kSrcNode:
        case DgmAlgorithm::kDstNode: {
          const char* name = a->text(q);
          const int16_t id = name != nullptr ? model->findPresName(name) : -1;
          DgmPresGroup* g = model->group(id);
          // A name that matches no group leaves the flag unset, so resolveEnds treats that end as
          // not named.
          if (g == nullptr) break;
          if (q.id == DgmAlgorithm::kSrcNode) {
            p->source = g;
            p->namesSource = true;
          } else {
            p->destination = g;
            p->namesDestination = true;
          }
          break;
        }
        default:
          break;
      }
    }
  }
  DgmPresGroup* G = n->group;
  const DgmLayoutShape* s = G != nullptr ? G->shapeFor(G->current + 1) : nullptr;
  // A concrete kind on the shape of the next instance takes precedence over the routing. With
  // routing 0 and no such shape the kind is left alone, because it depends on a direction that
  // addEntry and resolveEnds supply later.
  if (s != nullptr && s->kind != kDgmKindConn && s->kind >= 1) {
    p->kind = static_cast<int16_t>(s->kind);
  } else if (p->routing != 0) {
    p->kind = DgmConnector::defaultKind(*p, 0);
  }
  return p;
}

}  // namespace

// Picks the shape kind from routing, dimension and the two end styles; d matters for routing 0 and
// for one case of routing 3. Routing 2 with dimension 2 and both styles 2 gives 95, any other
// style pair 99, and any other dimension 19.
int16_t DgmConnector::defaultKind(const DgmConnParams& p, int32_t d) {
  switch (p.routing) {
    case 0:
      return d == 1 || d == 4 ? 34 : 32;
    case 1:
    case 2:
      if (p.dimension != 2) return 19;
      return p.beginStyle == 2 && p.endStyle == 2 ? 95 : 99;
    case 3:
      if (p.dimension != 2) return 20;
      if (p.beginStyle == 2 && p.endStyle == 2) return 1;
      if (p.beginStyle == 0 && p.endStyle == 0) return 69;
      if (p.beginStyle == 0) return 66;
      // p.kind is the answer stored earlier. readParams passes 0 because it is computing that very
      // field.
      return d != 0 ? p.kind : 13;
    default:
      return 13;
  }
}

// Prepares the entry for one connector instance, or returns null when the node has no group or no
// algorithm parameters. A fresh entry owns its parameters; otherwise params points at the set
// owned by the group, so the group must outlive the entry and changes to the set reach its sibling
// entries.
std::unique_ptr<DgmConnEntry> DgmConnector::addEntry(DgmDataModel* model, DgmLayoutNode* n, int32_t d, bool fresh) {
  DgmPresGroup* G = n->group;
  if (G == nullptr || n->algorithm == nullptr || n->algorithm->params.empty()) return nullptr;
  auto entry = std::make_unique<DgmConnEntry>();
  if (fresh) {
    entry->own = readParams(model, n);
    entry->params = entry->own.get();
  } else {
    // One set of parameters per connector group, made before its first
    // instance is placed.
    if (G->connParams == nullptr && G->current < 0) G->connParams = readParams(model, n);
    // Reached when an instance was placed before any shared set was made; the caller gets no
    // entry.
    if (G->connParams == nullptr) return nullptr;
    entry->params = G->connParams.get();
  }
  entry->kind = entry->params->routing != 0 ? entry->params->kind : defaultKind(*entry->params, d);
  return entry;
}

// Settles which groups and which instances the connector joins. The groups and offsets are fixed
// once per parameter set, but the instance numbers are taken from the groups' current values on
// every call, so it has to run at the connector's own turn in the child order.
void DgmConnector::resolveEnds(DgmDataModel* model, DgmLayoutNode* n, DgmConnEntry* entry, int32_t d,
                               DgmPresGroup* S0, DgmPresGroup* T0) {
  DgmConnParams* p = entry->params;
  if (p == nullptr) return;
  if (p->routing == 0) entry->kind = defaultKind(*p, d);
  if ((p->flags & 1) == 0) {
    // With neither end named the two neighbours are used; with one named, the other end takes the
    // same group.
    if (!p->namesSource && !p->namesDestination) {
      p->source = S0;
      p->destination = T0;
    } else if (!p->namesSource) {
      p->source = p->destination;
    } else if (!p->namesDestination) {
      p->destination = p->source;
    }
    auto indexOf = [model](const DgmPresGroup* g) {
      for (size_t i = 0; i < model->m_groups.size(); ++i) {
        if (&model->m_groups[i] == g) return static_cast<int32_t>(i);
      }
      return -1;
    };
    const int32_t g = indexOf(n->group), s = indexOf(p->source), t = indexOf(p->destination);
    // A group later in the model's list than the connector's counts one instance ahead of its
    // current one. With indices source 1, connector 2 and destination 3, the offsets are 0 and 1.
    // When both ends share a group the destination is the instance after the source.
    p->sourceOffset = g < s ? 1 : 0;
    p->destinationOffset = t < s || g < t ? 1 : 0;
    if (s == t) p->destinationOffset = static_cast<int16_t>(p->sourceOffset + 1);
    p->flags |= 1;
  }
  entry->sourceInstance = p->source != nullptr ? p->source->current + p->sourceOffset : -1;
  entry->destinationInstance = p->destination != nullptr ? p->destination->current + p->destinationOffset : -1;
}

void DgmConnector::place(DgmLayoutDriver& d, DgmLayoutNode* n, const DgmRect* r0, int32_t dir, DgmConnEntry* C) {
  DgmPresGroup* G = n->group;
  const DgmRect R0 = r0 != nullptr ? *r0 : DgmRect();
  if (C == nullptr || C->params == nullptr) {
    G->place(R0);
    return;
  }
  DgmConnParams* P = C->params;
  const int32_t i = n->currentList;
  DgmLayoutShape* S = nullptr;
  // Routed connectors change the shape the group supplies for this instance. Routing 0 builds a
  // new one, turned by direction, and hands it to the group; the raw pointer is taken first
  // because the move empties the unique_ptr.
  if (P->routing != 0) {
    S = G->shapeFor(i);
  } else {
    auto shape = std::make_unique<DgmLayoutShape>();
    shape->kind = C->kind;
    shape->zOrderOffset = -999;
    static const int32_t kTurns[5] = {0, 270, 0, 180, 90};
    if (dir >= 1 && dir <= 4 && kTurns[dir] != 0) shape->rotation = kTurns[dir];
    DgmLayoutShape* raw = shape.get();
    G->placeShape(std::move(shape), i);
    S = raw;
  }
  if (S == nullptr) return;  // a connector without a shape is not placed
  // Curves skip the padding further down and, unless the kind is 20, end at point 1 of the
  // destination.
  const bool curve = (P->beginPoints == 64 && P->routing == 1) || P->routing == 2;
  DgmRect R = R0;
  if (C->kind > 0) {
    S->kind = C->kind;
    if (const char* name = DgmPresetName(C->kind)) S->preset = name;
  }
  DgmPresGroup* src = P->source;
  DgmPresGroup* dst = P->destination;
  // A destination past the last placed instance wraps to the first, which closes a ring: with five
  // placed, current is 4 and instance 5 becomes 0.
  if (dst != nullptr && C->destinationInstance > dst->current) C->destinationInstance = 0;
  DgmRect A, Z;
  // The last connector instance with kind 5 joins nothing, so both boxes stay empty.
  if (!(C->sourceInstance == G->instanceCount() - 1 && S->kind == 5)) {
    if (src != nullptr && C->sourceInstance >= 0 && C->sourceInstance <= src->current) A = src->instanceRect(C->sourceInstance);
    if (dst != nullptr && C->destinationInstance >= 0 && C->destinationInstance <= dst->current)
      Z = dst->instanceRect(C->destinationInstance);
  }
  // The connector fills the space from A's right edge to Z's left and keeps R0's proportions,
  // hence the test for zero width. A gap of 100 with R0 50 by 40 gives height 80, centred against
  // a Z of 100 with 10 above; a taller result is cut to Z's height.
  if (n->endsAcross && R0.width != 0) {
    R.x = A.x + A.width;
    R.width = Z.x - R.x;
    R.height = DgmTwips(static_cast<double>(R.width) * R0.height / R0.width);
    if (Z.height < R.height) {
      R.height = Z.height;
      R.y = A.y;
    } else {
      R.y = A.y + (Z.height - R.height) / 2;
    }
  }
  // Indexed by direction, the masks keep the points of one row: 896 is the top edge, 56 the
  // middle, 7 the bottom. For direction 1, begin points 129 reduce to 128, the middle of the top.
  static const int32_t kBegin[5] = {65535, 896, 56, 56, 7};
  static const int32_t kEnd[5] = {65535, 7, 56, 56, 896};
  static const int32_t kRho[5] = {0, 270, 0, 180, 90};
  const int32_t dd = dir >= 0 && dir <= 4 ? dir : 0;
  int32_t beginBits = P->beginPoints & kBegin[dd];
  // If the direction rules out every permitted point, the unfiltered set is used instead of none.
  if (beginBits == 0) beginBits = P->beginPoints & 65535;
  const int32_t endMask = (kEnd[dd] & P->endPoints) != 0 ? kEnd[dd] : 65535;
  const int32_t endBits = S->kind == 20 ? P->endPoints & endMask : curve ? 1 : 0;
  Point b, e;
  endPoints(&b, &e, A, Z, beginBits, endBits);
  int32_t L = n->verticalFlow ? R.height : R.width;
  int32_t rho = kRho[dd];
  bool flip = false;
  switch (S->kind) {
    case 20:
      if (r0 == nullptr) S->adjustments.push_back(50000);
      R.x = b.x;
      R.width = e.x - b.x;
      R.y = std::min(b.y, e.y);
      R.height = std::abs(e.y - b.y);
      // The box height is absolute, so the flip is what records that the line rises.
      flip = e.y < b.y;
      break;
    case 34:
      S->adjustments.push_back(50000);
      R.x = std::min(b.x, e.x);
      R.y = std::min(b.y, e.y);
      R.width = std::abs(e.x - b.x);
      R.height = std::abs(e.y - b.y);
      // An end on the opposite side from what the rotation expects is reached by a half turn plus
      // a flip.
      if (S->rotation == 90 && e.x > b.x) {
        S->rotation = 270;
        flip = true;
      } else if (S->rotation == 0 && e.y < b.y) {
        S->rotation = 180;
        flip = true;
      }
      break;
    case 99:
      flip = circularArrow(d, n, S, b, e, &R, P->beginPoints == 64);
      break;
    case 1:
      R.x = std::min(b.x, e.x);
      R.y = std::min(b.y, e.y);
      // For directions 2 and 3 the strip runs across, centred on the begin's height. Otherwise
      // R0's height becomes its width and it runs downwards, so the direction needs no further
      // rotation.
      if (dd == 2 || dd == 3) {
        R.width = std::abs(e.x - b.x);
        R.y -= R0.height / 2;
      } else {
        R.width = R0.height;
        R.x -= R0.height / 2;
        R.height = std::abs(e.y - b.y);
      }
      rho = 0;
      break;
    default:
      break;
  }
  if (S->rotation != 0) rho = DgmTwips(S->rotation + rho);
  if (rho == 90 || rho == 270) L = R.width;
  if (!curve) {
    const DgmValue* beg = G->instanceValue(i, kDgmBegPad);
    const DgmValue* end = G->instanceValue(i, kDgmEndPad);
    // Missing pads default to 22 and 25 percent of the length: for L 200 the box starts 44 later
    // and is 94 shorter.
    const int32_t g1 = beg != nullptr ? padLength(beg, b, e, L) : DgmTwips(L * 0.22);
    const int32_t g2 = end != nullptr ? padLength(end, b, e, L) : DgmTwips(L * 0.25);
    if (n->verticalFlow) {
      R.y += g1;
      R.height -= g1 + g2;
    } else {
      R.x += g1;
      R.width -= g1 + g2;
    }
  }
  // These connectors discard the box worked out above and take the size and current position of
  // the parent.
  if (P->routing == 1 && S->kind != 99 && S->kind != 95 && P->beginPoints != 64 && n->parent != nullptr &&
      n->parent->group != nullptr) {
    // The parent's box, at its placed instance.
    const DgmPresGroup* pg = n->parent->group;
    R = pg->box;
    if (const DgmPoint* at = pg->currentPoint()) {
      R.x = at->x;
      R.y = at->y;
    }
  }
  G->place(R);
  // Kind 34 already carries its rotation in the shape, and turning the group too would apply it
  // twice.
  if (rho != 0 && S->kind != 34) G->setRotation(rho);
  if (flip) G->setFlip(true);
  if (S->kind == 19) G->addFlags(DgmPresGroup::kNoFill);
  G->setLineEnds(P->beginStyle == 0, P->endStyle == 0);
  (void)d;
}

// Chooses a size driver, solves its value if that is still 0, then places the children. The node's
// own driver is preferred; the one passed in is used when there is none, or when both have the
// same type and the parent is not itself a connector layout.
void DgmConnLayout::layout(DgmLayoutDriver& d, DgmLayoutNode* n, DgmSizeDriver* C) {
  DgmSizeDriver* O = n->driver.get();
  if (C == nullptr && O == nullptr) return;
  DgmSizeDriver* D = O;
  if (O == nullptr || (C != nullptr && (n->parent == nullptr || n->parent->algType() != kDgmAlgConn) &&
                       C->type == O->type))
    D = C;
  const std::vector<int16_t>* current = n->currentChildList();
  if (D == nullptr || current == nullptr) return;
  const std::vector<int16_t> list = *current;
  const DgmPresGroup* G = n->group;
  const bool font = D->refType == kDgmPrimFontSz;
  // X describes the other axis: height when the driver is width, width otherwise.
  DgmExtent X{D->type == kDgmW ? kDgmH : kDgmW, font ? 1 : 0};
  double s = 0;
  for (int16_t i : list) {
    const DgmLayoutNode* c = n->child(i);
    const DgmValue* v = d.valueOf(c, D->type);
    if (v == nullptr) continue;
    if (v->kind == DgmValue::kRelative) s += v->value;
    if (v->kind == DgmValue::kInfinite) s += d.sumChildFactors(c, D->type);
  }
  if (D->value == 0) {
    if (font) {
      D->value = d.fontSize(n, O != nullptr ? O->source : D->source, s);
      X.extent = G->box.width;
    } else {
      // The children's factors share the box: width 300 with factors 1, 0.5 and 1.5 gives 100 per
      // unit. The result is stored in the driver, so a later node using the same driver finds it
      // solved. No factors give 0.
      D->value = s > 0 ? DgmTwips((D->type == kDgmW ? G->box.width : G->box.height) / s) : 0;
      X.extent = D->value;
    }
  }
  place(d, n, D, X);
}

void DgmConnLayout::place(DgmLayoutDriver& d, DgmLayoutNode* n, DgmSizeDriver* D, const DgmExtent& X) {
  const DgmPresGroup* G = n->group;
  const std::vector<int16_t>* current = n->currentChildList();
  if (G == nullptr || current == nullptr) return;
  // A copy keeps the loop valid if placing a child changes the node's current list.
  const std::vector<int16_t> list = *current;
  const DgmPoint* at = G->currentPoint();
  // R is carried from child to child, so a position or size that a child does not set is inherited
  // from the one before.
  DgmRect R{at != nullptr ? at->x : G->box.x, at != nullptr ? at->y : G->box.y, G->box.width, G->box.height};
  int32_t step = 0;
  for (int16_t i : list) {
    DgmLayoutNode* c = n->child(i);
    const DgmValue* V = d.valueOf(c, D->type);
    if (c == nullptr || V == nullptr) continue;
    // From the second placed child on, x advances by the width of the node's own box, unless the
    // child has a left value.
    if (d.valueOf(c, kDgmL) == nullptr) R.x = DgmAdd(R.x, step);
    if (const DgmValue* r = d.valueOf(c, kDgmROff))
      R.x = DgmAdd(R.x, DgmTwips((D->type == kDgmH ? X.extent : D->value) * r->value));
    // A top tied to another group's height or bottom is measured from that group: y 100 plus
    // height 50 with factor 1 gives 150.
    if (const DgmValue* t = d.valueOf(c, kDgmT)) {
      DgmPresGroup* other = d.model()->group(t->refName());
      if (t->kind == DgmValue::kFactor && other != nullptr && other != c->group &&
          (t->refType() == kDgmH || t->refType() == kDgmB)) {
        const DgmPoint* p = other->currentPoint();
        R.y = DgmTwips((other->box.height + (p != nullptr ? p->y : 0)) * t->value);
      }
    }
    // A child with an infinite value keeps the size already in R.
    if (V->kind != DgmValue::kInfinite) {
      const DgmValue* across = d.valueOf(c, X.type);
      if (across != nullptr) (D->type == kDgmW ? R.height : R.width) = DgmTwips(X.extent * across->value);
      (D->type == kDgmW ? R.width : R.height) = DgmTwips(D->value * V->value);
    }
    d.placeInstance(c, &R, D, nullptr, 0, nullptr);
    step = G->box.width;
  }
}
