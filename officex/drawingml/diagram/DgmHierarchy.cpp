// The hierarchy layout (organisation charts and trees): the tree of the
// presentation points of the hierRoot nodes is laid out in abstract units
// (a shape 100 wide or high), parents centred over their children and
// siblings a gap apart; the tree is scaled to fit the box, the positions
// go straight into the hierRoot points, then the content of those shapes
// and the connectors between them are placed.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

double factorOf(const DgmValue* v, double fallback) {
  return v != nullptr && (v->kind == DgmValue::kRelative || v->kind == DgmValue::kFactor) ? v->value : fallback;
}

struct Tree {
  DgmDataModel* model = nullptr;
  std::vector<DgmPoint*> points;         // the hierRoot points, document order
  std::vector<int32_t> parent;           // tree parent (index into points), -1 for a root
  std::vector<std::vector<int32_t>> children;
  std::vector<int64_t> x;
  std::vector<int32_t> level;
  int64_t next = 0;
  int32_t unit = 100, gap = 0;

  bool isRoot(const DgmPoint* p) const {
    const DgmPresGroup* g = p->props != nullptr ? model->group(p->props->presNameId) : nullptr;
    return g != nullptr && g->node != nullptr && g->node->algType() == kDgmAlgHierRoot;
  }
  int32_t indexOf(const DgmPoint* p) const {
    for (size_t i = 0; i < points.size(); ++i) {
      if (points[i] == p) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // The nearest hierRoot point above a point (loops and deep chains end
  // at the data model's bound).
  int32_t ancestor(const DgmPoint* p) const {
    const DgmPoint* up = model->presentationParent(p);
    for (int32_t depth = 0; up != nullptr && depth < DgmDataModel::kMaxDepth; ++depth) {
      if (isRoot(up)) return indexOf(up);
      up = model->presentationParent(up);
    }
    return -1;
  }
  // Post order: leaves take the next slot, parents sit centred over their
  // children. Depth is bounded by the presentation tree's bound.
  void place(int32_t i, int32_t depth) {
    level[static_cast<size_t>(i)] = depth;
    const std::vector<int32_t>& kids = children[static_cast<size_t>(i)];
    if (kids.empty() || depth >= DgmDataModel::kMaxDepth) {
      x[static_cast<size_t>(i)] = next;
      next += unit + gap;
      return;
    }
    for (int32_t k : kids) place(k, depth + 1);
    x[static_cast<size_t>(i)] = (x[static_cast<size_t>(kids.front())] + x[static_cast<size_t>(kids.back())]) / 2;
  }
};

}  // namespace

void DgmHierarchy::layout(DgmLayoutDriver& d, DgmLayoutNode* N, DgmSizeDriver* D) {
  DgmPresGroup* G = N->group;
  DgmDataModel* model = d.model();
  if (G == nullptr || N->children.empty()) return;
  // Presentation children lists, from the parents (loops are roots).
  for (const auto& p : model->m_presPoints) p->presChildren.clear();
  for (size_t i = 1; i < model->m_presPoints.size(); ++i) {
    DgmPoint* parent = model->presentationParent(model->m_presPoints[i].get());
    if (parent != nullptr && parent->presChildren.size() < DgmDataModel::kMaxPoints)
      parent->presChildren.push_back(static_cast<int32_t>(i));
  }
  const DgmAlgorithm::Param* dirParam = N->algorithm != nullptr ? N->algorithm->last(DgmAlgorithm::kLinDir) : nullptr;
  const int32_t direction = dirParam != nullptr ? dirParam->value : 0;

  // Units.
  const bool byWidth = DgmLayoutDriver::driverType(N) == kDgmW;
  int32_t uW = byWidth ? 100 : 0, uH = byWidth ? 0 : 100;
  const DgmValue* sib = G->instanceValue(N->currentList, kDgmSibSp);
  const int32_t g = std::max(0, std::min(10000, DgmTwips(100 * factorOf(sib, 0))));
  DgmLayoutNode* c0 = N->children.front().get();
  DgmLayoutNode* c00 = c0 != nullptr ? c0->child(0) : nullptr;
  if (byWidth) {
    uH = DgmTwips(uW * factorOf(d.listValue(c00, kDgmH), 1.0));
  } else {
    uW = DgmTwips(uH * factorOf(d.listValue(c00, kDgmW), 1.0));
  }
  if (uW <= 0 || uW > 10000) uW = 100;
  if (uH <= 0 || uH > 10000) uH = 100;
  const int32_t v = std::max(0, std::min(10000, DgmTwips(factorOf(d.listValue(c0, kDgmSp), 0.5) * uH)));

  // The tree of hierRoot points.
  Tree t;
  t.model = model;
  for (const auto& p : model->m_presPoints) {
    if (t.isRoot(p.get())) t.points.push_back(p.get());
  }
  if (t.points.empty()) return;
  const size_t count = t.points.size();
  t.parent.assign(count, -1);
  t.children.assign(count, {});
  t.x.assign(count, 0);
  t.level.assign(count, 0);
  for (size_t i = 0; i < count; ++i) {
    t.parent[i] = t.ancestor(t.points[i]);
    if (t.parent[i] >= 0) t.children[static_cast<size_t>(t.parent[i])].push_back(static_cast<int32_t>(i));
  }
  const bool turned = direction != 2;
  t.unit = turned ? uH : uW;
  t.gap = g;
  for (size_t i = 0; i < count; ++i) {
    if (t.parent[i] < 0) t.place(static_cast<int32_t>(i), 0);
  }
  const int32_t across = turned ? uW : uH;
  int64_t right = 0, bottom = 0;
  for (size_t i = 0; i < count; ++i) {
    right = std::max<int64_t>(right, t.x[i] + t.unit);
    bottom = std::max<int64_t>(bottom, static_cast<int64_t>(t.level[i]) * (across + v) + across);
  }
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
    DgmPoint* p = t.points[i];
    const int64_t along = t.x[i], down = static_cast<int64_t>(t.level[i]) * (across + v);
    const double px = static_cast<double>(turned ? down : along), py = static_cast<double>(turned ? along : down);
    p->x = B.x + offX + DgmTwips(px * scale);
    p->y = B.y + offY + DgmTwips(py * scale);
    p->hasSize = true;
    p->width = DgmTwips((turned ? uH : uW) * scale);
    p->height = DgmTwips((turned ? uW : uH) * scale);
  }
  // The hierRoot groups count as placed.
  for (DgmPresGroup& group : model->m_groups) {
    if (group.node == nullptr || group.node->algType() != kDgmAlgHierRoot || group.points.empty()) continue;
    const DgmPoint* first = group.points[0];
    group.box = DgmRect{first->x, first->y, first->width, first->height};
    group.current = group.instanceCount() - 1;
  }
  // Content: the children of each hierRoot point at its box.
  for (size_t i = 0; i < count; ++i) {
    DgmPoint* p = t.points[i];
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
  // Connectors: from the nearest hierRoot above each connector to the
  // hierRoot that follows it among its siblings.
  const int32_t dc = direction == 4 ? 2 : 4;
  for (const auto& owned : model->m_presPoints) {
    DgmPoint* c = owned.get();
    DgmPresGroup* cg = c->props != nullptr ? model->group(c->props->presNameId) : nullptr;
    DgmLayoutNode* K = cg != nullptr ? cg->node : nullptr;
    if (K == nullptr || K->algType() != kDgmAlgConn || cg->instance(cg->current + 1) != c) continue;
    const int32_t from = t.ancestor(c);
    DgmPoint* up = model->presentationParent(c);
    int32_t to = -1;
    if (up != nullptr) {
      bool after = false;
      for (int32_t k : up->presChildren) {
        DgmPoint* s = model->m_presPoints[static_cast<size_t>(k)].get();
        if (s == c) {
          after = true;
        } else if (after && t.isRoot(s)) {
          to = t.indexOf(s);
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
    DgmPresGroup* sg = model->group(t.points[static_cast<size_t>(from)]->props->presNameId);
    DgmPresGroup* tg = model->group(t.points[static_cast<size_t>(to)]->props->presNameId);
    entry->params->source = sg;
    entry->params->destination = tg;
    entry->params->namesSource = entry->params->namesDestination = true;
    entry->params->flags |= 1;
    auto instanceIn = [](const DgmPresGroup* grp, const DgmPoint* p) {
      for (size_t i = 0; i < grp->points.size(); ++i) {
        if (grp->points[i] == p) return static_cast<int32_t>(i);
      }
      return -1;
    };
    entry->sourceInstance = instanceIn(sg, t.points[static_cast<size_t>(from)]);
    entry->destinationInstance = instanceIn(tg, t.points[static_cast<size_t>(to)]);
    if (entry->kind == 32 || entry->kind == 0) entry->kind = 34;
    d.placeInstance(K, nullptr, D, nullptr, dc, entry.get());
  }
}
