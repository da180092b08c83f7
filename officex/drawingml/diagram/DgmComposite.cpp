// The composite layout: the children of a node placed freely inside the
// node's box, each by its own values: a size along the driving dimension
// and across it, then edges, centres and offsets measured against the box
// or against other groups' placed instances.
#include <algorithm>
#include <cmath>
#include <memory>

#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

// True when another child of n is placed after c along a dimension: its
// top (for h) or left edge (for w) is measured from c's far edge or size.
bool followedBy(const DgmLayoutNode* n, const DgmLayoutNode* c, uint8_t type) {
  const uint8_t edge = type == kDgmH ? kDgmT : kDgmL;
  const uint8_t far = type == kDgmH ? kDgmB : kDgmR;
  for (const auto& other : n->children) {
    if (other.get() == c || other->group == nullptr) continue;
    const DgmValue* v = other->group->findValue(0, edge);
    if (v != nullptr && v->refName() == c->presNameId && (v->refType() == type || v->refType() == far)) return true;
  }
  return false;
}

// A coordinate or length from a value measured against a reference box.
int32_t position(DgmLayoutDriver& d, DgmLayoutNode* n, DgmLayoutNode* c, const DgmValue* v, int32_t dflt, uint8_t T,
                 const DgmRect& R, int32_t depth = 0) {
  DgmRect Q = R;
  DgmPresGroup* pg = d.model()->group(v->refName());
  if (v->refName() != c->presNameId && pg != nullptr && pg->current >= 0) {
    const DgmRect at = pg->instanceRect(pg->current);
    Q = DgmRect{at.x, at.y, pg->box.width, pg->box.height};
  }
  const double f = v->value;
  switch (v->refType()) {
    case kDgmL:
      return Q.x;
    case kDgmT:
      return Q.y;
    case kDgmCtrX: {
      const int32_t h = DgmTwips(Q.width * f) / 2;
      return T == kDgmL || T == kDgmCtrX || T == kDgmR ? Q.x + h : Q.y + h;
    }
    case kDgmCtrY: {
      const int32_t h = DgmTwips(Q.height * f) / 2;
      return T == kDgmT || T == kDgmCtrY ? Q.y + h : Q.x + h;
    }
    case kDgmB:
    case kDgmH:
      if (T == kDgmL || T == kDgmCtrX) return Q.x + DgmTwips(f * Q.height);
      if (T == kDgmBOff) return dflt + DgmTwips(Q.height * f);
      if (T == kDgmHOff) return DgmTwips(Q.height * f);
      if (T == kDgmH) return Q.height;
      return Q.y + DgmTwips(Q.height * f);
    case kDgmR:
    case kDgmW: {
      if (T == kDgmT || T == kDgmCtrY) return Q.y + DgmTwips(Q.width * f);
      if (T == kDgmWOff || T == kDgmBOff) return dflt + DgmTwips(Q.width * f);
      if (T == kDgmW) return Q.width;
      if (T == kDgmB) return DgmTwips(Q.width * f);
      const int32_t E = n->parent != nullptr && n->parent->noHCentring ? Q.height : Q.width;
      return Q.x + DgmTwips(f * E);
    }
    case kDgmHOff:
      if (T == kDgmHOff && pg != nullptr && depth < 8) {
        const DgmValue* other = pg->findValue(0, kDgmHOff);
        if (other != nullptr && other != v) return position(d, n, c, other, dflt, T, R, depth + 1);
      }
      return dflt;
    default:
      return dflt;
  }
}

void centreChildren(DgmLayoutDriver& d, DgmLayoutNode* n) {
  if (n->currentList != 0 || n->childLists.empty()) return;
  const DgmRect B = n->group->box;
  const std::vector<int16_t>& list = n->childLists[0];
  const std::vector<int32_t> ordinals = d.childOrdinals(n, list, true);
  int32_t m = INT32_MAX, M = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    const DgmLayoutNode* c = n->child(list[k]);
    if (c == nullptr || c->group == nullptr || c->group->current < 0 || c->group->box.width == B.width) continue;
    const DgmRect r = c->group->instanceRect(ordinals[k]);
    m = std::min(m, r.x);
    M = std::max(M, r.x + r.width);
  }
  if (M == 0 || M - m >= B.width) return;
  const int32_t dx = (B.width + m - M) / 2;
  for (size_t k = 0; k < list.size(); ++k) {
    const DgmLayoutNode* c = n->child(list[k]);
    if (c == nullptr || c->group == nullptr || c->group->current < 0) continue;
    if (DgmPoint* p = c->group->instance(ordinals[k])) p->x += dx;
    d.shiftInstances(c, dx, 0);
  }
}

}  // namespace

void DgmComposite::layout(DgmLayoutDriver& d, DgmLayoutNode* n, DgmSizeDriver* C) {
  DgmPresGroup* G = n->group;
  if (G == nullptr) return;
  if (n->driver == nullptr) n->driver = DgmLayoutDriver::makeDriver(n, kDgmW, C);
  DgmSizeDriver* D = n->driver.get();
  DgmRect& B = G->box;
  const double a = n->algorithm != nullptr ? n->algorithm->aspect() : 0;
  if (a != 0 && (n->parent == nullptr || n->parent->algType() != kDgmAlgLin) && G->current == 0) {
    DgmPoint* p = G->currentPoint();
    const int32_t w = DgmTwips(B.height * a);
    if (w <= B.width) {
      if (n->parent == nullptr || !n->parent->noHCentring) {
        G->offsetX = (B.width - w) / 2;
        if (p != nullptr) p->x += G->offsetX;
        B.x += G->offsetX;
        B.width = w;
      }
    } else {
      const int32_t h = DgmTwips(B.width / a);
      G->offsetY = (B.height - h) / 2;
      if (p != nullptr) p->y += G->offsetY;
      B.y += G->offsetY;
      B.height = h;
    }
  }
  DgmExtent O;
  if (D->refType == kDgmPrimFontSz) {
    if (D->value == 0) {
      double sum = 0;
      if (const std::vector<int16_t>* list = n->currentChildList()) {
        for (int16_t i : *list) {
          const DgmLayoutNode* c = n->child(i);
          const DgmValue* v = d.valueOf(c, D->type);
          if (v == nullptr) continue;
          if (v->kind == DgmValue::kRelative) sum += v->value;
          if (v->kind == DgmValue::kInfinite) sum += d.sumChildFactors(c, D->type);
        }
      }
      D->value = d.fontSize(n, D->source, sum);
    }
    O = DgmExtent{kDgmW, B.width};
  } else if (D->type == kDgmW) {
    O.type = kDgmH;
    if (D->value != 0) {
      O.extent = D->refType == kDgmH ? B.width : B.height;
    } else if (D->refType != kDgmH) {
      D->value = B.width;
      O.extent = B.height;
    } else {
      D->value = B.height;
      O.extent = B.width;
    }
  } else {
    O.type = kDgmW;
    if (D->value != 0) {
      O.extent = D->refType == kDgmW ? B.height : B.width;
    } else if (D->refType == kDgmW) {
      D->value = B.width;
      O.extent = B.height;
    } else {
      D->value = B.height;
      O.extent = B.width;
    }
  }

  // Placing the children.
  const std::vector<int16_t>* current = n->currentChildList();
  if (current == nullptr) return;
  const std::vector<int16_t> list = *current;
  const DgmPoint* at = G->currentPoint();
  const DgmRect P{at != nullptr ? at->x : B.x, at != nullptr ? at->y : B.y, B.width, B.height};
  DgmRect R = P;
  int32_t tracked = n->parent == nullptr ? 0 : -1;
  if (!G->rules.empty()) {
    const DgmConstraint& r = G->rules[0];
    if (r.type == kDgmW && r.refType == kDgmH && R.height * r.factor > R.width && r.factor != 0) {
      R.height = DgmTwips(R.width / r.factor);
      R.y += (B.height - R.height) / 2;
    }
  }
  const size_t instanceList = G->listIndex(G->current);
  // Children sized after a later group come second.
  std::vector<size_t> order;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < list.size(); ++k) {
      const DgmLayoutNode* c = n->child(list[k]);
      const DgmValue* v = d.listValue(c, D->type);
      const bool first = v == nullptr || v->refName() <= (c != nullptr ? c->presNameId : 0);
      if (first == (pass == 0)) order.push_back(k);
    }
  }
  std::vector<DgmDeferred> deferred;
  double aspect = a != 0 ? a : 1.0;
  for (size_t k : order) {
    DgmLayoutNode* c = n->child(list[k]);
    if (c == nullptr || c->group == nullptr) continue;
    DgmPresGroup* cg = c->group;
    auto value = [&](uint8_t type) -> const DgmValue* {
      const DgmValue* v = cg->findValue(instanceList, type);
      return v != nullptr ? v : cg->findValue(0, type);
    };
    bool sizing = false;
    if (!cg->values.empty() && !cg->values[0].empty()) {
      for (const DgmValue& v : cg->values[0]) {
        if (v.type != kDgmLMarg && v.type != kDgmPrimFontSz && v.type != kDgmTMarg && v.type != kDgmRMarg &&
            v.type != kDgmBMarg)
          sizing = true;
      }
    }
    if (!sizing) {
      d.placeInstance(c, &R, D, nullptr, 0, nullptr);
      continue;
    }
    R.x = P.x;
    R.y = P.y;
    const DgmValue* V = value(D->type);
    const DgmValue* W = value(O.type);
    const bool byHeight = D->type == kDgmH;
    int32_t& along = byHeight ? R.height : R.width;
    int32_t& acrossSize = byHeight ? R.width : R.height;
    const bool first = c->currentList == 0;
    if (!first && cg->current >= 0) {
      R.width = cg->box.width;
      R.height = cg->box.height;
    } else {
      if (V == nullptr) {
        along = DgmTwips((byHeight ? B.height : B.width) * aspect);
        aspect = 1.0;
      } else if (V->kind == DgmValue::kExplicit) {
        along = DgmTwips(V->value);
      } else if (V->kind == DgmValue::kInfinite) {
      } else if (V->kind == DgmValue::kFactor && V->type == V->refType()) {
        along = c->currentList;
      } else if (V->refType() == D->refType) {
        DgmPresGroup* q = d.model()->group(V->refName());
        DgmValue* l = q != nullptr ? q->findValue(0, kDgmL) : nullptr;
        const DgmValue* r = q != nullptr ? q->findValue(0, kDgmR) : nullptr;
        if (l != nullptr && r != nullptr) {
          // The span between the group's edges counts from the box's left
          // edge: its left factor is cleared for good, unless it is measured
          // against the width of the layout's second named node.
          if (l->key != ((1 << 8) | kDgmW)) l->value = 0;
          along = DgmTwips(D->value * (r->value - l->value) * V->value);
        } else {
          along = DgmTwips(D->value * V->value);
        }
      } else if (D->refType != kDgmUserH) {
        along = DgmTwips(O.extent * V->value);
      } else {
        const DgmValue* h = value(kDgmH);
        along = DgmTwips(D->value * (V->type != V->refType() && h != nullptr ? h->value : V->value));
      }
      if (W == nullptr) {
        acrossSize = byHeight ? B.width : B.height;
      } else if (W->kind == DgmValue::kExplicit) {
        acrossSize = DgmTwips(W->value);
      } else if (W->kind == DgmValue::kFactor && W->refName() == 0) {
        acrossSize = 1;
      } else if (W->type == kDgmH && W->refType() == kDgmW && W->value == 1.0) {
        acrossSize = along;
      } else if (W->refType() != D->refType && W->refType() != D->type3) {
        acrossSize = DgmTwips(W->value * O.extent);
        if (W->refName() != 0 && W->value == 1.0) acrossSize = position(d, n, c, W, acrossSize, O.type, R);
      } else {
        acrossSize = DgmTwips(W->value * D->value);
      }
      cg->applyRules(&R, d.model());
    }
    // Horizontal.
    const DgmValue* l = value(kDgmL);
    const DgmValue* r = value(kDgmR);
    if (l != nullptr) {
      R.x = position(d, n, c, l, R.x, kDgmL, P);
    } else if (const DgmValue* cx = value(kDgmCtrX)) {
      const int32_t m = R.x + R.width / 2;
      R.x += position(d, n, c, cx, m, kDgmCtrX, P) - m;
    }
    if (r != nullptr) {
      const int32_t right = position(d, n, c, r, R.x + R.width, kDgmR, P);
      if ((V != nullptr && V->type == kDgmW) || (W != nullptr && W->type == kDgmW)) {
        R.x = right - R.width;
      } else {
        R.width = right - R.x;
      }
    }
    if (const DgmValue* lo = value(kDgmLOff)) {
      R.x += DgmTwips(lo->value * (byHeight ? O.extent : D->value));
    } else if (r == nullptr) {
      if (const DgmValue* ro = value(kDgmROff)) R.x += DgmTwips(ro->value * (byHeight ? O.extent : D->value));
    }
    // Vertical.
    if (const DgmValue* t = value(kDgmT)) {
      R.y = position(d, n, c, t, R.y, kDgmT, P);
    } else if (const DgmValue* cy = value(kDgmCtrY)) {
      const int32_t m = R.y + R.height / 2;
      R.y += position(d, n, c, cy, m, kDgmCtrY, P) - m;
    }
    if (first) {
      if (const DgmValue* ho = value(kDgmHOff)) {
        const int32_t dd = position(d, n, c, ho, 0, kDgmHOff, P);
        R.y -= dd / 2;
        R.height += dd & ~1;
      }
    }
    if (const DgmValue* b = value(kDgmB)) {
      const bool byH = (V != nullptr && V->type == kDgmH && V->value != 1.0) || (W != nullptr && W->type == kDgmH);
      const int32_t bottom = position(d, n, c, b, R.y + R.height, kDgmB, P);
      if (byH) {
        R.y = bottom - R.height;
      } else if (first) {
        R.height = bottom - R.y;
      }
    }
    if (first) {
      if (const DgmValue* bo = value(kDgmBOff)) R.height = position(d, n, c, bo, R.y + R.height, kDgmBOff, P) - R.y;
      if (const DgmValue* wo = value(kDgmWOff)) R.width = position(d, n, c, wo, R.x + R.width, kDgmWOff, P) - R.x;
    }
    // A child that grows with what it holds takes the room left to the
    // edge of the box, unless a sibling comes after it.
    if (first && c->growsAlong(kDgmH) && value(kDgmB) == nullptr && !followedBy(n, c, kDgmH)) {
      R.height = std::max(R.height, DgmAdd(P.y, P.height) - R.y);
    }
    if (first && c->growsAlong(kDgmW) && r == nullptr && !followedBy(n, c, kDgmW)) {
      R.width = std::max(R.width, DgmAdd(P.x, P.width) - R.x);
    }
    if (n->parent != nullptr && n->parent->algType() != kDgmAlgLin && n->parent->group != nullptr &&
        !n->parent->group->values.empty()) {
      if (G->findValue(0, kDgmH) == nullptr) R.y += (B.height - R.height) / 2;
      if (G->findValue(0, kDgmW) == nullptr) R.x += (B.width - R.width) / 2;
    }
    if (tracked >= 0 && R.width > tracked) tracked = B.x + (B.width - R.width) / 2 > R.x ? R.width : -1;
    if (c->algType() != kDgmAlgConn) {
      d.placeInstance(c, &R, D, nullptr, 0, nullptr);
    } else if (std::unique_ptr<DgmConnEntry> entry = DgmConnector::addEntry(d.model(), c, 0)) {
      DgmConnParams* p = entry->params;
      if (p->namesSource) {
        DgmConnector::resolveEnds(d.model(), c, entry.get(), 0, p->source, p->destination);
      } else {
        DgmConnector::resolveEnds(d.model(), c, entry.get(), 0, DgmEntryGroup(n, list, int32_t(k) - 1),
                                  DgmEntryGroup(n, list, int32_t(k) + 1));
      }
      DgmDeferred item;
      item.node = c;
      item.rect = R;
      item.entry = std::move(entry);
      deferred.push_back(std::move(item));
    }
  }
  for (DgmDeferred& item : deferred) d.placeInstance(item.node, &item.rect, D, nullptr, 0, item.entry.get());
  if (tracked >= 1 && B.width > tracked) centreChildren(d, n);
}
