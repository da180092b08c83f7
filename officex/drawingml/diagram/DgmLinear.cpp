// The linear layout: the children of a node in a row or a column inside
// the node's box. One unit length (the size driver's value) is worked out
// so that the children's relative sizes along the driving dimension fill
// the box; the children are then placed side by side, aligned across the
// row, with connector children placed last.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "common/geometry/KrMath.h"
#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

// Whatever is not a width answers with the width, so the font type would give kDgmW too. That is
// why layout turns a font driver into kDgmW before asking for its cross type.
uint8_t across(uint8_t t) { return t == kDgmW ? kDgmH : kDgmW; }

// The last linDir parameter wins. 0 stands for no algorithm or no setting, and layout then takes
// the width. Codes 1 and 4 run along the height, and placeRow runs 1 and 3 backwards from the far
// edge.
int32_t linDir(const DgmLayoutNode* n) {
  const DgmAlgorithm* a = n->algorithm.get();
  const DgmAlgorithm::Param* p = a != nullptr ? a->last(DgmAlgorithm::kLinDir) : nullptr;
  return p != nullptr ? p->value : 0;
}

// A lin child running across the row: the factor its own children give
// along the row (into s), and a length when its chain crosses.
int32_t crossFactor(DgmLayoutDriver& d, DgmLayoutNode* c, const DgmSizeDriver* D, const DgmRect& B, double* s,
                    bool* flag) {
  // The early exits leave *s as it was, so a child that does not cross the row keeps the sum the
  // caller has collected so far.
  if (c->algType() != kDgmAlgLin || c->childLists.empty()) return 0;
  const uint8_t t = DgmLayoutDriver::driverType(c);
  const bool perpendicular = (D->type == kDgmW && t == kDgmH) || (D->type == kDgmH && t == kDgmW);
  const std::vector<int16_t>* list = c->currentChildList();
  if (!perpendicular || list == nullptr || list->empty()) return 0;
  bool known = false, crossing = false;
  double first = 0, q = 0;
  const DgmLayoutNode* last = nullptr;
  for (int16_t i : *list) {
    const DgmLayoutNode* g = c->child(i);
    if (g == nullptr) continue;
    last = g;
    const DgmValue* v = d.listValue(g, D->type);
    // A factor of exactly 1 does not settle the search. The loop goes on to later grandchildren
    // while q keeps collecting.
    if (!known && v != nullptr && v->kind == DgmValue::kRelative && v->value != 1.0) {
      // A factor above 1 that refers to the grandchild's own name is the ratio between its two
      // sizes. The ratio is kept on the child, where that child's own layout divides its box by
      // it, and here the child counts as one unit. The break comes before this grandchild is added
      // to q, so a ratio on the first one leaves q at 0 and no length is returned.
      if (v->value > 1.0 && v->refName() == g->presNameId) {
        c->hasRatio = true;
        c->ratio = v->value;
        *flag = true;
        first = 1.0;
        known = true;
        if (v->type != v->refType()) crossing = true;
        break;
      }
      first = v->value;
      known = true;
      if (v->type != v->refType()) crossing = true;
    }
    // q adds up the factors along the child's own direction, the number of units its chain needs
    // in the box.
    if (const DgmValue* across = d.listValue(g, t)) q += across->value;
  }
  DgmValue added;
  added.type = D->type;
  added.kind = DgmValue::kRelative;
  // The name id is cut to eight bits because the key keeps it in its high byte, above the type.
  // The value refers to the child itself.
  added.key = static_cast<uint16_t>(((c->presNameId & 0xFF) << 8) | D->type);
  if (!known) {
    const DgmValue* lv = last != nullptr ? d.listValue(last, t) : nullptr;
    // No factor was found, but the last grandchild has the full size in the child's direction. The
    // child then counts as one unit along the row and is flagged perpendicular, which layout
    // copies to the row to make its height one unit.
    if (lv != nullptr && lv->kind == DgmValue::kRelative && lv->value == 1.0) {
      *s = 1.0;
      added.value = 1.0;
      c->group->addValue(0, added);
      c->perpendicular = true;
    }
    return 0;
  }
  *s = first;
  added.value = first;
  // Storing the factor in the child's list 0 gives placeRow a size along the row for it. Without a
  // value there the child would be treated as having no size of its own.
  c->group->addValue(0, added);
  if (!crossing || q == 0) return 0;
  // The length of one unit when the chain has to fit the box in its own direction. With a height
  // of 6000 and factors 1, 0.5 and 1 it is 6000 / 2.5 = 2400, which layout takes as the driver's
  // value.
  return DgmTwips((t == kDgmH ? B.height : B.width) / q);
}

// The span of a child's placed children along y (or x); false without any.
bool childSpan(DgmLayoutDriver& d, const DgmLayoutNode* c, bool alongY, int32_t* first, int32_t* last) {
  if (c->childLists.empty()) return false;
  const std::vector<int16_t>& list = c->childLists[0];
  // The children have been placed by now, so the ordinals are asked for with `after` set. alignRow
  // instead gets ordinals that were worked out before the placement.
  const std::vector<int32_t> ordinals = d.childOrdinals(c, list, true);
  bool any = false;
  for (size_t k = 0; k < list.size(); ++k) {
    const DgmLayoutNode* g = c->child(list[k]);
    if (g == nullptr || g->group == nullptr || g->group->current < 0) continue;
    const DgmRect r = g->group->instanceRect(ordinals[k]);
    const int32_t a = alongY ? r.y : r.x;
    // Positions belong to an instance, while the size comes from the group's box and is the same
    // for its instances.
    const int32_t b = a + (alongY ? g->group->box.height : g->group->box.width);
    if (!any || a < *first) *first = a;
    if (!any || b > *last) *last = b;
    any = true;
  }
  return any;
}

// A child whose children do not fill its box across the row is shrunk to
// them, aligned in the row by the cross mode (1 end, 2 centre).
void refit(DgmLayoutDriver& d, DgmLayoutNode* c, int32_t mode, bool alongY) {
  // Modes other than end and centre leave the child alone. The list index must be 1 because the
  // code here and in childSpan reads childLists[0].
  if ((mode != 1 && mode != 2) || c->currentList != 1 || c->childLists.empty() || c->parent == nullptr) return;
  DgmPresGroup* g = c->group;
  int32_t t0 = 0, b0 = 0;
  if (!childSpan(d, c, alongY, &t0, &b0)) return;
  const int32_t span = b0 - t0;
  int32_t& size = alongY ? g->box.height : g->box.width;
  // Differences of up to 10 twips count as a fit, so small rounding remainders do not move
  // anything.
  if (std::abs(size - span) <= 10) return;
  size = span;
  const DgmRect& P = c->parent->group->box;
  int32_t& at = alongY ? g->box.y : g->box.x;
  // Down the row from the row's top; along it from the child's own left.
  if (alongY) {
    // With a parent at 0, 6000 high, and a span of 2000, centring gives 2000 and end alignment
    // gives 4000.
    at = mode == 2 ? P.y + (P.height - span) / 2 : P.y + P.height - span;
  } else {
    at = mode == 2 ? at + (P.width - span) / 2 : at + P.width - span;
  }
  // The group's box and the point of the current instance both hold the position, so the two are
  // changed together.
  if (DgmPoint* p = g->instance(g->current)) (alongY ? p->y : p->x) = at;
  // The shift that brings the first edge of the children onto the new start of the box. It is
  // measured from t0 and not from the old box position, because the children may have started
  // inside the box.
  const int32_t delta = at - t0;
  const std::vector<int16_t>& list = c->childLists[0];
  const std::vector<int32_t> ordinals = d.childOrdinals(c, list, true);
  for (size_t k = 0; k < list.size(); ++k) {
    const DgmLayoutNode* gc = c->child(list[k]);
    if (gc == nullptr || gc->group == nullptr || gc->group->current < 0) continue;
    if (DgmPoint* p = gc->group->instance(ordinals[k])) (alongY ? p->y : p->x) += delta;
    d.shiftInstances(gc, alongY ? 0 : delta, alongY ? delta : 0);
  }
}

// Children of other heights (widths) than the row aligned at their tops or
// bottoms (left or right edges): mode 1 bottom / right ends, 3 top / left.
void alignRow(DgmLayoutDriver& d, DgmLayoutNode* n, int32_t mode, bool alongY, const std::vector<int32_t>& ordinals) {
  if ((mode != 1 && mode != 3) || n->currentList != 0 || n->childLists.empty()) return;
  const DgmRect& B = n->group->box;
  const std::vector<int16_t>& list = n->childLists[0];
  int32_t low = 0, high = 0;
  bool any = false;
  // Children as large as the row across take no part. They neither define the common edge nor get
  // moved.
  auto eligible = [&](const DgmLayoutNode* c) {
    return c != nullptr && c->group != nullptr && c->group->current >= 0 &&
           (alongY ? c->group->box.height != B.height : c->group->box.width != B.width);
  };
  for (size_t k = 0; k < list.size() && k < ordinals.size(); ++k) {
    const DgmLayoutNode* c = n->child(list[k]);
    if (!eligible(c)) continue;
    const DgmRect r = c->group->instanceRect(ordinals[k]);
    const int32_t a = alongY ? r.y : r.x, b = a + (alongY ? c->group->box.height : c->group->box.width);
    if (!any || a < low) low = a;
    if (!any || b > high) high = b;
    any = true;
  }
  if (!any || high == 0) return;
  for (size_t k = 0; k < list.size() && k < ordinals.size(); ++k) {
    const DgmLayoutNode* c = n->child(list[k]);
    if (!eligible(c)) continue;
    DgmPoint* p = c->group->instance(ordinals[k]);
    if (p == nullptr) continue;
    int32_t& at = alongY ? p->y : p->x;
    const int32_t size = alongY ? c->group->box.height : c->group->box.width;
    // Starts go to the smallest start, ends to the largest end. For boxes from 100 to 400 and from
    // 250 to 450, mode 3 moves the second by -150 and mode 1 moves the first by 50.
    const int32_t delta = mode == 3 ? low - at : high - (at + size);
    at += delta;
    d.shiftInstances(c, alongY ? 0 : delta, alongY ? delta : 0);
  }
}

}  // namespace

static void placeRow(DgmLayoutDriver& d, DgmLayoutNode* n, int32_t H, int32_t W, DgmSizeDriver* D, DgmExtent* X,
                     DgmSizeDriver* S, bool equalShare);

// Works in three stages: choose the driver D, add up the children's factors while D's value is
// still 0, then turn the sum into a unit and hand over to placeRow. C and E may be null. The
// node's hasRatio and ratio serve one call and are cleared on both ways out once the driver is
// chosen.
void DgmLinear::layout(DgmLayoutDriver& d, DgmLayoutNode* n, DgmSizeDriver* C, DgmExtent* E) {
  DgmPresGroup* G = n->group;
  if (G == nullptr) return;
  const std::vector<int16_t>* list = n->currentChildList();
  const DgmRect B = G->box;

  // The driver.
  std::unique_ptr<DgmSizeDriver> temporary;
  DgmSizeDriver* D = nullptr;
  DgmSizeDriver* O = n->driver.get();
  // Only a node's own driver that follows the font hands the row to a
  // driver of the node's own dimension; a caller's font driver is used as
  // it is.
  if (C == nullptr && O == nullptr) {
    const int32_t dir = linDir(n);
    n->driver = DgmLayoutDriver::makeDriver(n, dir == 1 || dir == 4 ? kDgmH : kDgmW, nullptr);
    D = n->driver.get();
  } else if (O == nullptr) {
    const uint8_t t = DgmLayoutDriver::driverType(n);
    if (t != 0) {
      n->driver = DgmLayoutDriver::makeDriver(n, t, nullptr);
      D = n->driver.get();
    } else {
      // C is not null here, since the case without any driver was handled first.
      D = C;
    }
  } else if (n->parent != nullptr && n->parent->algType() == kDgmAlgComposite) {
    D = O;
  } else if (n->parent != nullptr && n->parent->algType() == kDgmAlgLin && O->refType == kDgmPrimFontSz) {
    D = O;
  } else if (C != nullptr && O->type != C->type) {
    // The node's driver refers to the dimension the caller has already measured, so it takes over
    // that value and the sums below are skipped if it is not 0.
    if (C->type == O->refType) O->value = C->value;
    D = O;
  } else if (C != nullptr && C->refType != kDgmPrimFontSz) {
    const uint8_t t = DgmLayoutDriver::driverType(n);
    if (t == 0 || t == C->type) {
      D = C;
    } else if (O->type == t) {
      D = O;
    } else {
      // The node's driver is turned to the node's own dimension. A ratio left by crossFactor gives
      // the unit at once: for a height driver, a box 3000 wide and a ratio of 1.5 give 2000.
      // Otherwise 0 marks the value as still to be worked out.
      O->type = O->refType = O->type3 = t;
      O->source = n->presNameId;
      O->value = n->hasRatio && n->ratio != 0 ? DgmTwips((t == kDgmW ? B.height : B.width) / n->ratio) : 0;
      D = O;
    }
  } else {
    D = C != nullptr ? C : O;
  }
  if (list == nullptr || list->empty() || D == nullptr) {
    n->hasRatio = false;
    n->ratio = 0;
    return;
  }
  // Sizes that follow the font: the font driver becomes the secondary S
  // and a driver of the node's own dimension shares the row out.
  DgmSizeDriver* S = nullptr;
  // Applies to the node's own font driver; one that came from the caller stays the main driver.
  // The temporary driver lives until layout returns, which covers the whole of placeRow.
  if (D == n->driver.get() && D->refType == kDgmPrimFontSz) {
    const uint8_t t = DgmLayoutDriver::driverType(n);
    if (t != 0 && t != D->type) {
      S = D;
      temporary = DgmLayoutDriver::makeDriver(n, t, nullptr);
      D = temporary.get();
    }
  }

  DgmExtent X;
  X.type = across(D->type == kDgmPrimFontSz ? uint8_t{kDgmW} : D->type);
  // An extent other than 0 counts as known: the loop over the cross factors skips its work and
  // fontExtent does nothing. The 1 for a font driver is there for that effect.
  X.extent = S != nullptr ? S->value : D->refType == kDgmPrimFontSz ? 1 : 0;
  const uint8_t along = D->type == kDgmH ? kDgmH : kDgmW;

  // Flags over all children: sizes that follow the font after others that
  // do not, and the children whose aspect ratio binds them.
  {
    bool other = false;
    n->aspectChildren = 0;
    for (const auto& c : n->children) {
      const DgmValue* v = d.listValue(c.get(), along);
      if (v != nullptr && v->refType() != kDgmPrimFontSz) other = true;
      // The order of the children matters: a size that follows the font sets the flag if some
      // child before it had a size that does not.
      if (v != nullptr && v->refType() == kDgmPrimFontSz && other) n->fontSizes = true;
      if (c->algType() == kDgmAlgComposite && c->algorithm->aspect() != 0) ++n->aspectChildren;
    }
  }
  double p = 0;  // the ar product
  if (!n->children.empty() && n->aspectChildren > 0) {
    auto factorOf = [&](DgmLayoutNode* c, uint8_t type) -> DgmValue* {
      return c->group != nullptr ? c->group->findValue(0, type) : nullptr;
    };
    // With several ratios the heights must agree. p starts as the ratio of the composite whose
    // width factor is 1, and the others multiply it by their own width factor. For ratios 2 and
    // 1.5 with a second width factor of 0.75, p becomes 1.5 and the second height factor 1.5 / 1.5
    // = 1.
    if (n->aspectChildren >= 2) {
      for (const auto& c : n->children) {
        DgmValue* w = factorOf(c.get(), kDgmW);
        if (c->algType() == kDgmAlgComposite && c->algorithm->aspect() != 0 && w != nullptr && w->value == 1.0)
          p = c->algorithm->aspect();
      }
      for (const auto& c : n->children) {
        DgmValue* w = factorOf(c.get(), kDgmW);
        if (c->algType() != kDgmAlgComposite || w == nullptr || w->value == 1.0) continue;
        p *= w->value;
        const double ar = c->algorithm->aspect();
        if (DgmValue* h = factorOf(c.get(), kDgmH); h != nullptr && ar != 0) h->value = p / ar;
      }
    }
    double a = 0;
    for (const auto& c : n->children) {
      const double ar = c->algType() == kDgmAlgComposite ? c->algorithm->aspect() : 0;
      if (ar == 0) continue;
      if (DgmValue* w = factorOf(c.get(), kDgmW)) {
        const DgmValue* h = factorOf(c.get(), kDgmH);
        // Widths are restated in units of height, so a ratio of 1.5 makes a child 1.5 units wide.
        // This overwrites the stored factor, which the sums and placeRow read afterwards.
        w->value = n->aspectChildren >= 2 ? (h != nullptr ? h->value : 1.0) * ar : ar;
      }
      n->aspectLocked = true;
      a = ar;
    }
    // A space stated as a share of a width has to follow that change of unit: 0.1 of a width at
    // ratio 1.5 becomes 0.15. Only the first such space in the list is scaled, and not when the
    // unit is already known.
    if (a != 0 && D->value == 0) {
      for (int16_t i : *list) {
        DgmLayoutNode* c = n->child(i);
        if (c == nullptr || c->algType() != kDgmAlgSp) continue;
        DgmValue* v = factorOf(c, along);
        if (v != nullptr && v->refType() == kDgmW) {
          v->value *= a;
          break;
        }
      }
    }
  }

  // Sums over the list.
  double s = 0, held = 0, m = 0;
  int32_t F = 0, L = 0;
  if (D->value == 0) {
    bool ratioSeen = false;  // a crossing child stored the ratio of its own sizes
    for (int16_t i : *list) {
      DgmLayoutNode* c = n->child(i);
      if (c == nullptr || c->group == nullptr) continue;
      DgmValue* V = c->group->findValue(0, along);
      if (V == nullptr) {
        // The crossing child's own factor replaces the sum so far.
        const int32_t length = crossFactor(d, c, D, B, &s, &ratioSeen);
        // A length found here takes precedence over sharing the box out by the sum. If several
        // children give one, the last one counts.
        if (length != 0) L = length;
        n->perpendicular = c->perpendicular;
        continue;
      }
      // An empty lin child takes no room. The 0 is written into the group, so placeRow gives it no
      // size either.
      if (c->algType() == kDgmAlgLin && c->children.empty()) V->value = 0;
      if (V->kind == DgmValue::kRelative) {
        if (ratioSeen) {
          // Factors that refer into a child with a stored ratio are divided by it, so that they
          // count in the same unit: 0.3 at a ratio of 1.5 becomes 0.2. The change is stored for
          // the placement as well.
          const DgmPresGroup* rg = d.model()->group(V->refName());
          const DgmLayoutNode* rn = rg != nullptr ? rg->node : nullptr;
          if (rn != nullptr && rn->parent != nullptr && rn->parent->hasRatio && rn->parent->ratio != 0)
            V->value /= rn->parent->ratio;
        }
        const double f = V->value;
        const uint8_t rt = V->refType();
        // A reference to some other type, such as a spacing, counts if that value in turn refers
        // to a height; otherwise it adds nothing to the sum.
        if (rt != kDgmH && rt != kDgmW && rt != kDgmPrimFontSz) {
          DgmPresGroup* rg = d.model()->group(V->refName());
          const DgmValue* rv = rg != nullptr ? rg->findValue(0, rt) : nullptr;
          if (rv != nullptr && rv->refType() == kDgmH) s += f;
        } else if (f < 0) {
          held += f;
        } else if (held != 0) {
          held += f;
          if (held > 0) {
            s += held;
            held = 0;
          }
        } else if (n->fontSizes && c->algType() == kDgmAlgLin) {
          // A row whose sizes follow the font counts the lin child by the
          // grandchild standing where this row's first entry does.
          const DgmValue* gv = d.listValue(c->child(list->front()), along);
          if (gv != nullptr) s += gv->value;
        } else {
          s += f;
        }
      } else if (V->kind == DgmValue::kExplicit) {
        // Fixed lengths stay out of the factor sum and are taken off the box before the rest is
        // shared. The conversion must match the one placeRow uses for explicit sizes.
        F = DgmAdd(F, DgmTwips(V->value * 24));
      } else if (V->kind == DgmValue::kInfinite) {
        // The child has no factor of its own, so it counts with the sum of its children's.
        s += d.sumChildFactors(c, along);
      }
    }
  }
  for (int16_t i : *list) {
    DgmLayoutNode* c = n->child(i);
    const DgmValue* Wv = d.listValue(c, X.type);
    if (Wv == nullptr || X.extent != 0) continue;
    // With a secondary font driver the cross factors add up. Otherwise the largest one counts, or
    // the first explicit size.
    if (S != nullptr) {
      if (Wv->kind == DgmValue::kRelative) m += Wv->value;
      if (Wv->kind == DgmValue::kInfinite) m += d.sumChildFactors(c, S->type);
    } else if (Wv->kind == DgmValue::kRelative) {
      m = std::max(m, Wv->value);
    } else if (Wv->kind == DgmValue::kExplicit && !n->explicitCross) {
      n->explicitCross = true;
      m = Wv->value;
    }
  }
  // A list without relative sizes shares the box out equally.
  bool equalShare = false;
  // s is also 0 when the driver's value was known beforehand and the loop did not run. Every entry
  // sized afresh then takes that value as its length along the row.
  if (s <= 0) {
    s = static_cast<double>(list->size());
    equalShare = true;
  }

  int32_t H = 0, W = 0;
  // Reports true when it has just worked out the font size, which then serves as both the cross
  // extent and S's value. False sends the caller on to the other rules for the extent.
  auto fontExtent = [&]() {
    if (S == nullptr || X.extent != 0) return false;
    X.extent = S->value = d.fontSize(n, S->source, m);
    return true;
  };
  // The unit is a font size, so the row is as long as its factors ask for: 400 with a sum of 2.5
  // gives a height of 1000. An extent of type height makes it fill the box instead.
  if (S == nullptr && D->refType == kDgmPrimFontSz) {
    if (D->value == 0) D->value = d.fontSize(n, n->driver != nullptr ? n->driver->source : D->source, s);
    W = B.width;
    H = E != nullptr && E->type == kDgmH ? B.height : DgmTwips(D->value * s);
  } else if (along == kDgmH) {
    if (L != 0) {
      D->value = L;
      H = DgmTwips(s * L);
    } else if (D->value == 0) {
      // From a sum of 1 up, the children fill the box: 6000 at 2.5 gives a unit of 2400. Below 1
      // the unit is the whole height and the row stays shorter: a sum of 0.5 gives H = 3000, which
      // placeRow then aligns in the box.
      if (s >= 1) {
        D->value = DgmTwips((B.height - F) / s);
      } else {
        D->value = B.height;
        H = DgmTwips(s * (B.height - F));
      }
    }
    // The empty branch is meant: the call itself has set the extent.
    if (fontExtent()) {
    } else if (m == 0 || m == 1) {
      X.extent = B.width;
    } else if (n->explicitCross) {
      // An explicit cross size is a length and not a factor, so W takes it over below without
      // multiplying by m.
      X.extent = KrMulDiv(DgmTwips(m), 14400, 254);
    } else {
      X.extent = D->value;
    }
    W = E != nullptr && E->type == kDgmW ? B.width : n->explicitCross ? X.extent : DgmTwips(X.extent * m);
    if (W == 0) W = B.width;
    if (H == 0) H = B.height;
    // p is the width of the row in units. If a unit of 3000 and p = 2 ask for 6000 in a box 4000
    // wide, the unit drops to 2000 and the height follows from it, which keeps the ratios.
    if (n->aspectChildren >= 2) {
      W = DgmTwips(D->value * p);
      H = B.height;
      if (W > B.width && p != 0) {
        D->value = X.extent = DgmTwips(B.width / p);
        W = B.width;
        H = DgmTwips(s * D->value);
      }
    }
    // Too wide for the box: the unit is reduced until m units just fit. Driver and cross extent
    // get the same value, so the children shrink in both dimensions.
    if (W > B.width && m != 0) {
      X.extent = D->value = DgmTwips(B.width / m);
      W = B.width;
      H = D->value * DgmTwips(s);
    }
  } else if (n->perpendicular) {
    D->value = X.extent = H = DgmTwips((B.width - F) / s);
    W = B.width;
  } else if (n->parent != nullptr && n->parent->fontSizes) {
    // Inside a row whose sizes follow the font: the box's width is the
    // unit, and the children are sized by it as by a font driver.
    D->value = B.width;
    H = B.height;
    W = DgmTwips(s * B.width);
    S = D;
  } else {
    if (L != 0) {
      D->value = L;
      W = DgmTwips(s * L);
    } else if (D->value == 0) {
      // A sum below 1 is not special here, unlike in a column: 0.5 in a width of 6000 gives a unit
      // of 12000, and a child with factor 0.5 fills the box.
      D->value = DgmTwips((B.width - F) / s);
    }
    if (S == nullptr) {
      X.extent = m == 0 || m == 1 ? B.height : D->value;
    } else {
      fontExtent();
    }
    H = E != nullptr && E->type == kDgmH ? B.height : DgmTwips(X.extent * m);
    if (W == 0) W = B.width;
    // With a ratio bound, the height is one unit, matching the width factors that were restated in
    // heights.
    if (n->aspectLocked) H = X.extent = D->value;
  }
  placeRow(d, n, H, W, D, &X, S, equalShare);
  n->hasRatio = false;
  n->ratio = 0;
}

// H and W are the extents of the whole row and serve its alignment; the children are sized from D,
// X and S. S is null unless sizes follow a second driver. The node must have a group and a current
// list, which layout has checked.
static void placeRow(DgmLayoutDriver& d, DgmLayoutNode* n, int32_t H, int32_t W, DgmSizeDriver* D, DgmExtent* X,
                     DgmSizeDriver* S, bool equalShare) {
  DgmPresGroup* G = n->group;
  const DgmRect B = G->box;
  // A copy, so that the loop does not depend on the node's list while nested layouts run inside
  // placeInstance.
  const std::vector<int16_t> list = *n->currentChildList();
  const std::vector<int32_t> ordinals = d.childOrdinals(n, list, false);
  DgmRect R;
  const DgmPoint* at = G->currentPoint();
  R.x = at != nullptr ? at->x : B.x;
  R.y = at != nullptr ? at->y : B.y;
  R.width = B.width;
  R.height = B.height;

  // Settings.
  int32_t horz = 1, vert = 2, direction = 2, nodeHorz = 0, nodeVert = 0, fallback = 0;
  bool reversed = false, locked = false, horzSeen = false, vertSeen = false;
  if (const DgmAlgorithm* a = n->algorithm.get()) {
    // Parameters act in the order they are stored. A linDir sets both alignments anew, so an
    // alignment before it is lost and one after it wins.
    for (const DgmAlgorithm::Param& p : a->params) {
      switch (p.id) {
        case DgmAlgorithm::kFallback:
          fallback = p.value;
          break;
        case DgmAlgorithm::kHorzAlign:
          horz = p.value;
          horzSeen = true;
          break;
        case DgmAlgorithm::kVertAlign:
          vert = p.value;
          vertSeen = true;
          break;
        case DgmAlgorithm::kLinDir:
          direction = p.value;
          if (p.value == 1) {
            horz = 1, vert = 1, reversed = true;
          } else if (p.value == 2) {
            horz = 2, vert = 2;
          } else if (p.value == 3) {
            horz = 3, vert = 2, reversed = true;
          } else if (p.value == 4) {
            horz = 1, vert = 3;
          }
          break;
        case DgmAlgorithm::kNodeHorzAlign:
          // After an explicit horizontal alignment the node alignment is dropped and only its
          // presence is noted. `locked` keeps a narrow row at the left edge instead of centring
          // it.
          if (horzSeen) {
            locked = true;
          } else if (reversed || vertSeen) {
            locked = true;
            nodeHorz = p.value;
          } else {
            nodeHorz = p.value;
          }
          break;
        case DgmAlgorithm::kNodeVertAlign:
          if (!vertSeen) nodeVert = p.value;
          break;
        default:
          break;
      }
    }
  }
  const bool byWidth = D->type != kDgmH;
  int32_t crossStart, crossSpan, crossMode;
  if (byWidth) {
    crossStart = R.y;
    crossSpan = B.height;
    if (horz == 1) {
      R.x += (B.width - W) / 2;
    } else if (horz == 3) {
      R.x += B.width - W;
    } else if (!locked && W < B.width) {
      R.x += (B.width - W) / 2;
    }
    crossMode = vert;
    if (fallback == 1 && nodeVert == 3 && horz == 1) R.y = crossStart + (B.height - H) / 2;
  } else {
    crossStart = R.x;
    crossSpan = B.width;
    if (vert == 2) {
      R.y += (B.height - H) / 2;
    } else if (vert == 1) {
      R.y += B.height - H;
    } else if (H != 0 && nodeHorz == 2 && B.height > H) {
      R.y += (B.height - H) / 2;
    }
    // Horizontal codes are translated into the cross modes, which the vertical codes already
    // match: 1 end, 2 centre, anything else start.
    crossMode = horz == 1 ? 2 : horz == 3 ? 1 : 3;
  }
  // These point into R, so the loop can work along and across the row without asking for the
  // direction. Any change to R shows through them at once.
  int32_t* alongPos = byWidth ? &R.x : &R.y;
  int32_t* alongSize = byWidth ? &R.width : &R.height;
  int32_t* crossPos = byWidth ? &R.y : &R.x;
  int32_t* crossSize = byWidth ? &R.height : &R.width;
  // Reversed rows start at the far edge, and each child's size is taken off before it is placed:
  // in a row of 6000 from 0, children of 2000 land at 4000, 2000 and 0.
  if (reversed) *alongPos = DgmAdd(*alongPos, byWidth ? W : H);
  const uint8_t along = byWidth ? kDgmW : kDgmH;

  // Children stack across the row when the node's own driver's third type
  // is the cross type.
  const bool stackAcross = n->driver != nullptr && n->driver->type3 == X->type;
  bool sameChild = !list.empty();
  for (int16_t i : list) sameChild = sameChild && i == list.front();
  bool endsAcrossSet = false;
  // A connector joins the entries on both sides of it, and the one after it has no position yet
  // when the loop reaches the connector.
  std::vector<DgmDeferred> deferred;
  for (size_t k = 0; k < list.size(); ++k) {
    DgmLayoutNode* c = n->child(list[k]);
    if (c == nullptr || c->group == nullptr) continue;
    DgmPresGroup* cg = c->group;
    const bool connector = c->algType() == kDgmAlgConn;
    // Sized by the font driver: side by side at the font's unit.
    if (S != nullptr) {
      if (const DgmValue* sv = d.listValue(c, S->type)) {
        if (S->type != kDgmH) {
          R.width = DgmTwips(sv->value * S->value);
          R.height = B.height;
        } else {
          R.width = B.width;
          R.height = DgmTwips(sv->value * S->value);
        }
        // Rules can change the size, so they run before the rectangle is aligned across the row.
        cg->applyRules(&R, d.model());
        const bool placedBy = d.listValue(c, kDgmL) != nullptr || d.listValue(c, kDgmR) != nullptr ||
                              d.listValue(c, kDgmCtrX) != nullptr || d.listValue(c, kDgmCtrY) != nullptr;
        // A child without a position of its own that would pass the right edge goes back to the
        // box's corner.
        if (!placedBy && R.x + R.width > B.x + B.width) {
          R.x = B.x;
          R.y = B.y;
        }
        if (k == 0 || S->type == X->type) {
          if (crossMode == 2) {
            *crossPos = crossStart + (crossSpan - *crossSize) / 2;
          } else if (crossMode == 1) {
            *crossPos = crossStart + crossSpan - *crossSize;
          } else {
            *crossPos = crossStart;
          }
        }
        d.placeInstance(c, &R, S, nullptr, direction, nullptr);
        R.x = DgmAdd(R.x, R.width);
        if (DgmPoint* p = cg->instance(cg->current)) p->flags |= DgmPresGroup::kBehind;
        continue;
      }
    }
    const DgmValue* V = d.listValue(c, along);
    // With no size along the row, the child gets the rectangle as it stands, at the box's corner.
    // The reset position also holds for the entries after it.
    if (V == nullptr && !equalShare) {
      R.x = B.x;
      R.y = B.y;
      if (!connector) d.placeInstance(c, &R, D, nullptr, direction, nullptr);
      continue;
    }
    const DgmValue* Wv = d.listValue(c, X->type);
    int32_t rules = 0;
    // Later lists reuse the size the child got before. A connector has that size stored apart from
    // its group's box.
    if (c->currentList != 0 && cg->current >= 0) {
      if (connector && c->storedWidth >= 0) {
        R.width = c->storedWidth;
        R.height = c->storedHeight;
      } else {
        R.width = cg->box.width;
        R.height = cg->box.height;
      }
      // Every entry an instance of one child: each takes an equal share of
      // the width of the group its size refers to.
      if (byWidth && V != nullptr && sameChild) {
        const DgmPresGroup* rg = d.model()->group(V->refName());
        const int64_t count = static_cast<int64_t>(list.size());
        // Three entries referring to a group 6000 wide get 2000 each, unless their widths add up
        // to it already.
        if (rg != nullptr && rg->box.width != static_cast<int64_t>(R.width) * count)
          R.width = static_cast<int32_t>(rg->box.width / count);
      }
    } else {
      if (V == nullptr || equalShare) {
        *alongSize = D->value;
      } else if (n->fontSizes && c->algType() == kDgmAlgLin) {
        // A lin child of a row that follows the font: its largest
        // font-relative grandchild factor.
        double largest = 0;
        for (const auto& g : c->children) {
          const DgmValue* gv = d.listValue(g.get(), V->type);
          if (gv != nullptr && gv->kind == DgmValue::kRelative && gv->refType() == kDgmPrimFontSz)
            largest = std::max(largest, gv->value);
        }
        *alongSize = DgmTwips(D->value * largest);
      } else if ((V->kind == DgmValue::kFactor && V->refType() == V->type && V->refName() == c->presNameId) ||
                 V->value == 0) {
        *alongSize = 0;
      } else if (V->kind == DgmValue::kExplicit) {
        *alongSize = DgmTwips(V->value * 24);
      } else if (V->kind == DgmValue::kRelative) {
        *alongSize = DgmTwips(V->value * D->value);
      }
      if (Wv == nullptr) {
        if (n->perpendicular) {
          *crossSize = X->extent;
        } else if (S != nullptr && S->type == X->type) {
          *crossSize = S->value;
        } else {
          *crossSize = byWidth ? B.height : B.width;
        }
      } else if (Wv->refType() == X->type) {
        // Taller than the box: the size stands and binds the row's
        // aspect, the rules left aside.
        *crossSize = DgmTwips(Wv->value * D->value);
        // The flag stays on the node, so the rules are skipped for this child and for those after
        // it.
        if (*crossSize >= B.height && Wv->value != 1.0) n->aspectLocked = true;
      } else if (Wv->refName() != n->presNameId && Wv->refName() != c->presNameId &&
                 d.model()->group(Wv->refName()) != nullptr) {
        // A size relative to another group uses that group's real box once it has been placed, and
        // the row's cross extent until then.
        DgmPresGroup* other = d.model()->group(Wv->refName());
        *crossSize = other->current >= 0 ? DgmTwips(Wv->value * (byWidth ? other->box.height : other->box.width))
                                         : DgmTwips(Wv->value * X->extent);
      } else {
        *crossSize = n->explicitCross ? X->extent : DgmTwips(Wv->value * X->extent);
      }
      // A child that grows with what it holds, and is not sized across by
      // its own factor, takes the whole row across.
      if ((Wv == nullptr || Wv->value == 1.0) && c->growsAlong(byWidth ? kDgmH : kDgmW)) *crossSize = std::max(*crossSize, byWidth ? B.height : B.width);
      if (!n->aspectLocked) rules = cg->applyRules(&R, d.model());
    }
    if (reversed) *alongPos = DgmAdd(*alongPos, -static_cast<int64_t>(*alongSize));
    // Stacked children are aligned once, at the first entry; after that the position moves on by
    // each child's cross size.
    if (k == 0 || !stackAcross) {
      if (crossMode == 2) {
        *crossPos = crossStart + (crossSpan - *crossSize) / 2;
      } else if (crossMode == 1) {
        *crossPos = crossStart + crossSpan - *crossSize;
      } else {
        *crossPos = crossStart;
      }
    }
    // A child with a pure factor value does not move the position on, so the next one starts at
    // the same place. Reversed rows have already moved.
    const bool advance = !(V != nullptr && V->kind == DgmValue::kFactor) && !reversed;
    if (connector) {
      std::unique_ptr<DgmConnEntry> entry = DgmConnector::addEntry(d.model(), c, direction);
      // Without parameters there is no entry and nothing is placed, but the connector still takes
      // up its room in the row.
      if (entry != nullptr) {
        DgmConnParams* p = entry->params;
        if (c->storedWidth < 0) {
          c->storedWidth = R.width;
          c->storedHeight = R.height;
        }
        if (p != nullptr && p->namesSource) {
          if (n->currentList == 0 && !endsAcrossSet) {
            // Marks the first connector with a named source, and only while the node's first list
            // is laid out.
            c->endsAcross = true;
            endsAcrossSet = true;
          }
          DgmConnector::resolveEnds(d.model(), c, entry.get(), direction, p->source, p->destination);
        } else {
          // Without named ends the connector joins its neighbours in the list. At either end of
          // the list one of them is null.
          DgmConnector::resolveEnds(d.model(), c, entry.get(), direction, DgmEntryGroup(n, list, int32_t(k) - 1),
                                    DgmEntryGroup(n, list, int32_t(k) + 1));
        }
        DgmDeferred item;
        item.node = c;
        item.rect = R;
        item.entry = std::move(entry);
        deferred.push_back(std::move(item));
      }
      if (advance) *alongPos = DgmAdd(*alongPos, *alongSize);
    } else {
      // A child taller than the box becomes a square of the box's height. In a box of 6000 by 2000
      // it is 2000 wide and moves right by 2000, and the row then advances by the new size.
      if (R.height > B.height) {
        R.height = R.width = B.height;
        R.y = B.y;
        R.x += (B.width - B.height) / 2;
      }
      d.placeInstance(c, &R, D, nullptr, direction, nullptr);
      if (advance) *alongPos = DgmAdd(*alongPos, *alongSize);
    }
    // A cross size other than a plain 1, or one changed by rules, stands as it is. Children with
    // the full cross size may be shrunk to their content, except those that grow with it.
    if (Wv != nullptr && !(rules == 0 && Wv->value == 1.0)) {
      if (stackAcross) *crossPos = DgmAdd(*crossPos, *crossSize);
    } else if (!connector && !c->growsAlong(byWidth ? kDgmH : kDgmW)) {
      refit(d, c, crossMode, byWidth);
    }
  }
  // By now the other entries have their positions. Each connector keeps the rectangle it had in
  // the row.
  for (DgmDeferred& item : deferred) {
    d.placeInstance(item.node, &item.rect, D, nullptr, direction, item.entry.get());
  }
  if (n->aspectChildren != 2) {
    if (nodeVert != 0 && nodeVert != vert) alignRow(d, n, nodeVert, true, ordinals);
    // Left becomes mode 3 and right mode 1; other codes give 0, which alignRow ignores. The
    // vertical codes above need no translation.
    if (nodeHorz != 0 && nodeHorz != horz) alignRow(d, n, nodeHorz == 2 ? 3 : nodeHorz == 3 ? 1 : 0, false, ordinals);
  }
}
