// The hierarchy layout (organisation charts and trees): the tree of the
// presentation points of the hierRoot nodes is laid out in abstract units
// (a shape 100 wide or high), parents centred over their children and
// siblings a gap apart; the tree is scaled to fit the box, the positions
// go straight into the hierRoot points, then the content of those shapes
// and the connectors between them are placed.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

double factorOf(const DgmValue* v, double fallback) {
  return v != nullptr && (v->kind == DgmValue::kRelative || v->kind == DgmValue::kFactor) ? v->value : fallback;
}

using Tree = DgmHierarchy::Tree;

const std::vector<int32_t>& siblingsOf(const Tree& t, int32_t node) {
  const int32_t up = t.parent[static_cast<size_t>(node)];
  return up >= 0 ? t.children[static_cast<size_t>(up)] : t.roots;
}

int32_t previousSibling(const Tree& t, int32_t node) {
  const int32_t r = t.rank[static_cast<size_t>(node)];
  return r > 0 ? siblingsOf(t, node)[static_cast<size_t>(r - 1)] : -1;
}

bool valid(const Tree& t, int32_t node) { return node >= 0 && static_cast<size_t>(node) < t.size(); }

// Moves the descendants of a placed node right.
void shiftBelow(Tree& t, int32_t node, int64_t dx) {
  for (int32_t c : t.children[static_cast<size_t>(node)]) {
    t.x[static_cast<size_t>(c)] += dx;
    t.right = std::max(t.right, t.x[static_cast<size_t>(c)] + t.unit);
    shiftBelow(t, c, dx);
  }
}

int32_t measureBelow(Tree& t, int32_t node) {
  int32_t deepest = 0;
  for (int32_t c : t.children[static_cast<size_t>(node)]) deepest = std::max(deepest, measureBelow(t, c) + 1);
  t.below[static_cast<size_t>(node)] = deepest;
  return deepest;
}

}  // namespace

bool DgmHierarchy::Roots::isRoot(const DgmPoint* p) const {
  const DgmPresGroup* g = p->props != nullptr ? model->group(p->props->presNameId) : nullptr;
  return g != nullptr && g->node != nullptr && g->node->algType() == kDgmAlgHierRoot;
}

int32_t DgmHierarchy::Roots::indexOf(const DgmPoint* p) const {
  const auto it = index.find(p);
  return it != index.end() ? it->second : -1;
}

int32_t DgmHierarchy::Roots::ancestor(const DgmPoint* p) const {
  const DgmPoint* up = model->presentationParent(p);
  for (int32_t depth = 0; up != nullptr && depth < DgmDataModel::kMaxDepth; ++depth) {
    if (isRoot(up)) return indexOf(up);
    up = model->presentationParent(up);
  }
  return -1;
}

void DgmHierarchy::Tree::link(const std::vector<int32_t>& parents) {
  const size_t count = parents.size();
  parent.assign(count, -1);
  for (size_t i = 0; i < count; ++i) {
    const int32_t up = parents[i];
    if (up >= 0 && static_cast<size_t>(up) < count && static_cast<size_t>(up) != i) parent[i] = up;
  }
  // A chain that does not reach a root within the bound loops or is too
  // deep: its node becomes a root (which only shortens the other chains).
  for (size_t i = 0; i < count; ++i) {
    int32_t up = parent[i];
    int32_t steps = 0;
    while (up >= 0 && steps < DgmDataModel::kMaxDepth) {
      up = parent[static_cast<size_t>(up)];
      ++steps;
    }
    if (up >= 0) parent[i] = -1;
  }
  children.assign(count, {});
  roots.clear();
  rank.assign(count, 0);
  for (size_t i = 0; i < count; ++i) {
    std::vector<int32_t>& list = parent[i] >= 0 ? children[static_cast<size_t>(parent[i])] : roots;
    rank[i] = static_cast<int32_t>(list.size());
    list.push_back(static_cast<int32_t>(i));
  }
  below.assign(count, 0);
  for (int32_t r : roots) measureBelow(*this, r);
  x.assign(count, 0);
  level.assign(count, 0);
  placed.assign(count, 0);
  edge.assign(static_cast<size_t>(DgmDataModel::kMaxDepth) + 1, -1);
  right = 0;
  deepest = -1;
}

int64_t DgmHierarchy::afterSibling(const Tree& t, int32_t node) {
  if (!valid(t, node)) return -1;
  const int32_t before = previousSibling(t, node);
  if (before < 0 || !t.placed[static_cast<size_t>(before)]) return -1;
  return t.x[static_cast<size_t>(before)] + t.unit + t.gap;
}

int64_t DgmHierarchy::centreOverChildren(const Tree& t, int32_t node) {
  if (!valid(t, node)) return -1;
  const std::vector<int32_t>& kids = t.children[static_cast<size_t>(node)];
  if (kids.empty() || !t.placed[static_cast<size_t>(kids.front())] || !t.placed[static_cast<size_t>(kids.back())])
    return -1;
  const int64_t first = t.x[static_cast<size_t>(kids.front())], last = t.x[static_cast<size_t>(kids.back())];
  return first + (t.unit + last - first) / 2 - t.unit / 2;
}

int64_t DgmHierarchy::lastDescendantX(const Tree& t, int32_t node) {
  if (!valid(t, node)) return -1;
  const std::vector<int32_t>& kids = t.children[static_cast<size_t>(node)];
  return t.x[static_cast<size_t>(kids.empty() ? node : kids.back())];
}

int64_t DgmHierarchy::afterSiblingSubtree(const Tree& t, int32_t node) {
  if (!valid(t, node)) return -1;
  for (int32_t s = previousSibling(t, node); s >= 0; s = previousSibling(t, s)) {
    const std::vector<int32_t>& kids = t.children[static_cast<size_t>(s)];
    if (!kids.empty() && t.placed[static_cast<size_t>(kids.back())]) return lastDescendantX(t, s) + t.unit + t.gap;
  }
  return -1;
}

int64_t DgmHierarchy::afterCousinSubtree(const Tree& t, int32_t node) {
  if (!valid(t, node) || !valid(t, t.parent[static_cast<size_t>(node)])) return -1;
  // The walk places subtrees left to right, so what stands on the node's
  // level before it is under the earlier siblings of its ancestors (or is
  // an earlier sibling of its own, which afterSibling answers alike).
  const int32_t l = t.level[static_cast<size_t>(node)];
  if (l < 0 || static_cast<size_t>(l) >= t.edge.size() || t.edge[static_cast<size_t>(l)] < 0) return -1;
  return t.edge[static_cast<size_t>(l)] + t.unit + t.gap;
}

void DgmHierarchy::placeTree(Tree& t, int32_t node, int32_t level, int64_t offset) {
  if (!valid(t, node) || level < 0 || static_cast<size_t>(level) >= t.edge.size()) return;
  const size_t n = static_cast<size_t>(node);
  t.level[n] = level;
  // The first child starts no further left than the children of the
  // earlier siblings end.
  const int64_t childOffset = t.children[n].empty() ? offset : std::max(offset, afterSiblingSubtree(t, node));
  for (int32_t c : t.children[n]) placeTree(t, c, level + 1, childOffset);
  const int64_t centre = centreOverChildren(t, node);
  const int64_t sibling = afterSibling(t, node);
  // Later siblings already stand right of the cousins.
  const int64_t cousin = sibling < 0 ? afterCousinSubtree(t, node) : -1;
  int64_t x = std::max<int64_t>({0, offset, centre, sibling, cousin});
  if (centre >= 0 && x > centre) {
    // Pushed right: the children follow, and stay the rightmost of their
    // levels.
    const int64_t dx = x - centre;
    shiftBelow(t, node, dx);
    for (int32_t l = level + 1; l <= level + t.below[n] && static_cast<size_t>(l) < t.edge.size(); ++l) {
      if (t.edge[static_cast<size_t>(l)] >= 0) t.edge[static_cast<size_t>(l)] += dx;
    }
  }
  t.x[n] = x;
  t.placed[n] = 1;
  t.edge[static_cast<size_t>(level)] = std::max(t.edge[static_cast<size_t>(level)], x);
  t.right = std::max(t.right, x + t.unit);
  t.deepest = std::max(t.deepest, level);
}

namespace {

// A factor as a length in the unit it refers to.
int32_t inUnits(const DgmValue* v, double factor, int32_t uW, int32_t uH) {
  const int32_t unit = v != nullptr && v->refType() == kDgmW ? uW : uH;
  return DgmTwips(factor * unit);
}

int32_t boundedUnit(int32_t u) { return u <= 0 || u > 10000 ? 100 : u; }

}  // namespace

DgmHierarchy::Units DgmHierarchy::units(const DgmLayoutDriver& d, const DgmLayoutNode* N) {
  Units u;
  if (N == nullptr || N->group == nullptr) return u;
  const DgmPresGroup* G = N->group;
  // The driving unit is 100, the other one follows from the first shape.
  const bool byWidth = DgmLayoutDriver::driverType(N) == kDgmW;
  int32_t uW = byWidth ? 100 : 0, uH = byWidth ? 0 : 100;
  const DgmValue* sib = G->instanceValue(N->currentList, kDgmSibSp);
  const double sibFactor = factorOf(sib, 0);
  u.gap = std::max(0, std::min(10000, DgmTwips(100 * sibFactor)));
  const DgmLayoutNode* c0 = N->child(0);
  const DgmLayoutNode* c00 = c0 != nullptr ? c0->child(0) : nullptr;
  const DgmLayoutNode* c01 = c0 != nullptr ? c0->child(1) : nullptr;

  // A shape beside a column of k children: half of what its height leaves
  // of theirs.
  if (c0 != nullptr && c0->children.size() == 2 && c00->algType() != kDgmAlgComposite && !c01->children.empty()) {
    const DgmPoint* first = c01->group != nullptr ? c01->group->instance(0) : nullptr;
    const int64_t k = first != nullptr ? static_cast<int64_t>(first->presChildren.size() / 2) : 0;
    const DgmLayoutNode* c010 = c01->child(1) != nullptr ? c01->child(1)->child(0) : nullptr;
    const DgmValue* h00 = d.listValue(c00, kDgmH);
    const DgmValue* h = d.listValue(c010, kDgmH);
    if (factorOf(h00, -1) >= 0 && factorOf(h, -1) >= 0 && h00->value != h->value) {
      const double f = (h00->value - (static_cast<double>(k - 1) * sibFactor + h->value * static_cast<double>(k))) * 0.5;
      u.verticalGap = std::max(-10000, std::min(10000, inUnits(h00, f, uW, uH)));
      u.hasVerticalGap = u.verticalGap > 0;
    }
  }

  // The other unit from the first shape's aspect.
  if (byWidth) {
    uH = DgmTwips(uW * factorOf(d.listValue(c00, kDgmH), 1.0));
  } else {
    uW = DgmTwips(uH * factorOf(d.listValue(c00, kDgmW), 1.0));
  }
  uW = boundedUnit(uW);
  uH = boundedUnit(uH);
  const DgmValue* sp = d.listValue(c0, kDgmSp);
  u.level = std::max(0, std::min(10000, inUnits(sp, factorOf(sp, 0.5), uW, uH)));
  // Trees whose children hold trees of their own take the size of the
  // grandchild's shape.
  const DgmLayoutNode* c011 = c01 != nullptr && c01->children.size() >= 2 ? c01->child(1) : nullptr;
  if (c011 != nullptr && !c011->children.empty()) {
    const DgmValue* w = d.listValue(c011, kDgmW);
    const DgmValue* h = d.listValue(c011, kDgmH);
    const int32_t base = uH;
    if (factorOf(w, -1) >= 0) uW = boundedUnit(DgmTwips(base * w->value));
    if (factorOf(h, -1) >= 0) uH = boundedUnit(DgmTwips(base * h->value));
  }
  u.width = uW;
  u.height = uH;
  return u;
}

void DgmHierarchy::layout(DgmLayoutDriver& d, DgmLayoutNode* N, DgmSizeDriver* D) {
  DgmPresGroup* G = N->group;
  DgmDataModel* model = d.model();
  if (G == nullptr || N->children.empty()) return;
  // Presentation children lists, from the parents (loops are roots).
  model->buildPresChildren();
  const DgmAlgorithm::Param* dirParam = N->algorithm != nullptr ? N->algorithm->last(DgmAlgorithm::kLinDir) : nullptr;
  const int32_t direction = dirParam != nullptr ? dirParam->value : 0;

  const Units u = units(d, N);
  const int32_t uW = u.width, uH = u.height, g = u.gap, v = u.level;

  // The tree of hierRoot points.
  Roots pts;
  pts.model = model;
  for (const auto& p : model->m_presPoints) {
    if (!pts.isRoot(p.get())) continue;
    pts.index.emplace(p.get(), static_cast<int32_t>(pts.points.size()));
    pts.points.push_back(p.get());
  }
  if (pts.points.empty()) return;
  const size_t count = pts.points.size();
  std::vector<int32_t> parents(count, -1);
  for (size_t i = 0; i < count; ++i) parents[i] = pts.ancestor(pts.points[i]);
  Tree t;
  t.link(parents);
  // Only fromL keeps the tree upright. fromT lays it out with the units
  // exchanged, so its shapes keep their own width and height once turned;
  // the other directions turn the shapes with the tree.
  const bool turned = direction != 2;
  const bool exchanged = direction == 4;
  const int32_t alongUnit = exchanged ? uH : uW;
  const int32_t across = exchanged ? uW : uH;
  t.unit = alongUnit;
  t.gap = g;
  for (int32_t r : t.roots) placeTree(t, r, 0, 0);
  const int64_t right = t.right;
  const int64_t bottom = t.deepest < 0 ? 0 : static_cast<int64_t>(t.deepest) * (across + v) + across;
  // Turned trees run their levels left to right.
  const int64_t spanX = turned ? bottom : right, spanY = turned ? right : bottom;
  const DgmRect B = G->box;
  if (spanX <= 0 || spanY <= 0 || B.width <= 0 || B.height <= 0) return;
  const double sx = static_cast<double>(spanX) / B.width, sy = static_cast<double>(spanY) / B.height;
  double scale;
  int32_t offX = 0, offY = 0;
  if (sx >= sy) {
    scale = static_cast<double>(B.width) / spanX;
    offY = (B.height - DgmTwips(spanY * scale)) / 2;
  } else {
    scale = static_cast<double>(B.height) / spanY;
    offX = (B.width - DgmTwips(spanX * scale)) / 2;
  }
  for (size_t i = 0; i < count; ++i) {
    DgmPoint* p = pts.points[i];
    const int64_t along = t.x[i], down = static_cast<int64_t>(t.level[i]) * (across + v);
    const double px = static_cast<double>(turned ? down : along), py = static_cast<double>(turned ? along : down);
    p->x = B.x + offX + DgmTwips(px * scale);
    p->y = B.y + offY + DgmTwips(py * scale);
    p->hasSize = true;
    p->width = DgmTwips((turned ? across : alongUnit) * scale);
    p->height = DgmTwips((turned ? alongUnit : across) * scale);
  }
  // The hierRoot groups count as placed.
  for (DgmPresGroup& group : model->m_groups) {
    if (group.node == nullptr || group.node->algType() != kDgmAlgHierRoot || group.points.empty()) continue;
    const DgmPoint* first = group.points[0];
    group.box = DgmRect{first->x, first->y, first->width, first->height};
    group.current = group.instanceCount() - 1;
  }
  DgmHierarchy::placeContent(d, pts, D);
  DgmHierarchy::connect(d, pts, D, direction);
}

// The children of each hierRoot point (other than trees and connectors)
// at its box.
void DgmHierarchy::placeContent(DgmLayoutDriver& d, const Roots& pts, DgmSizeDriver* D) {
  DgmDataModel* model = pts.model;
  const size_t count = pts.points.size();
  for (size_t i = 0; i < count; ++i) {
    DgmPoint* p = pts.points[i];
    const DgmRect r{p->x, p->y, p->width, p->height};
    for (int32_t k : p->presChildren) {
      DgmPoint* c = model->m_presPoints[static_cast<size_t>(k)].get();
      DgmPresGroup* cg = c->props != nullptr ? model->group(c->props->presNameId) : nullptr;
      DgmLayoutNode* X = cg != nullptr ? cg->node : nullptr;
      if (X == nullptr) continue;
      const int32_t type = X->algType();
      if (type == kDgmAlgHierChild || type == kDgmAlgHierRoot || type == kDgmAlgConn) continue;
      // The next instance of X must be this point.
      if (cg->instance(cg->current + 1) != c) continue;
      d.placeInstance(X, &r, D, nullptr, 0, nullptr);
    }
  }
}

// Connectors: from the nearest hierRoot above each connector to the
// hierRoot that follows it among its siblings.
void DgmHierarchy::connect(DgmLayoutDriver& d, const Roots& pts, DgmSizeDriver* D, int32_t direction) {
  DgmDataModel* model = pts.model;
  const int32_t dc = direction == 4 ? 2 : 4;
  // Each point's place among its group's instances.
  std::unordered_map<const DgmPoint*, int32_t> instanceOf;
  for (const DgmPresGroup& group : model->m_groups) {
    for (size_t i = 0; i < group.points.size(); ++i) instanceOf.emplace(group.points[i], static_cast<int32_t>(i));
  }
  auto instanceIn = [&instanceOf](const DgmPresGroup* grp, const DgmPoint* p) {
    const auto it = instanceOf.find(p);
    return it != instanceOf.end() && grp->instance(it->second) == p ? it->second : -1;
  };
  for (const auto& owned : model->m_presPoints) {
    DgmPoint* c = owned.get();
    DgmPresGroup* cg = c->props != nullptr ? model->group(c->props->presNameId) : nullptr;
    DgmLayoutNode* K = cg != nullptr ? cg->node : nullptr;
    if (K == nullptr || K->algType() != kDgmAlgConn || cg->instance(cg->current + 1) != c) continue;
    const int32_t from = pts.ancestor(c);
    DgmPoint* up = model->presentationParent(c);
    int32_t to = -1;
    if (up != nullptr) {
      bool after = false;
      for (int32_t k : up->presChildren) {
        DgmPoint* s = model->m_presPoints[static_cast<size_t>(k)].get();
        if (s == c) {
          after = true;
        } else if (after && pts.isRoot(s)) {
          to = pts.indexOf(s);
          break;
        }
      }
    }
    std::unique_ptr<DgmConnEntry> entry = DgmConnector::addEntry(model, K, dc, true);
    if (entry == nullptr || from < 0 || to < 0) {
      // Nothing to join: the connector takes no room.
      const DgmRect none;
      cg->place(none);
      continue;
    }
    DgmPresGroup* sg = model->group(pts.points[static_cast<size_t>(from)]->props->presNameId);
    DgmPresGroup* tg = model->group(pts.points[static_cast<size_t>(to)]->props->presNameId);
    entry->params->source = sg;
    entry->params->destination = tg;
    entry->params->namesSource = entry->params->namesDestination = true;
    entry->params->flags |= 1;
    entry->sourceInstance = instanceIn(sg, pts.points[static_cast<size_t>(from)]);
    entry->destinationInstance = instanceIn(tg, pts.points[static_cast<size_t>(to)]);
    if (entry->kind == 32 || entry->kind == 0) entry->kind = 34;
    d.placeInstance(K, nullptr, D, nullptr, dc, entry.get());
  }
}
