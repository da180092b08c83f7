/*
 * Lays out a diagram by turning its constraints into values on presentation groups and then
 * placing instances of those groups. run() accepts only known layout codes, gives the root the
 * whole frame and passes it to dispatch(), which resolves constraints, builds the child lists and
 * starts the root's algorithm, in that order. placeInstance() handles one instance of a node: its
 * own box first, then its children, then the extent reported to the caller. The steps share two
 * pieces of state: the value lists stored on each group, and each node's currentList counter,
 * which selects the instance being worked on and advances once per placement.
 */
#include "officex/drawingml/diagram/DgmLayoutDriver.h"

#include <algorithm>
#include <cmath>

#include "officex/drawingml/diagram/DgmLayoutCodes.h"

namespace {

// The laid-out layouts: per category value, the codes (code minus the
// category value) of the layouts the engine knows.
struct SupportedCategory {
  int32_t category;
  std::vector<int32_t> codes;
};

const std::vector<SupportedCategory>& supportedList() {
  // Built on the first call and shared by later ones. The categories are 10000 apart, so a
  // remainder between 1 and 9999 can belong to only one of them; isSupported() relies on that.
  static const std::vector<SupportedCategory> kList = {
      {10000, {40,   100,  150,  200,  250,  300,  400,  411,  416,  450,  500,  600,  700,  800,  830,  860,  900, 1000,
               1100, 1200, 1250, 1300, 1350, 1400, 1500, 1600, 1650, 1700, 1800, 1850, 1900, 2000, 2100, 2200}},
      {20000, {100,  130,  160,  200,  300,  400,  430,  460,  500,  550,  600,  650,  700,  800,  850,
               900,  950,  1000, 1100, 1200, 1250, 1275, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000,
               2100, 2200, 2250, 2300, 2350, 2400, 2500, 2600, 2700, 2800, 2900, 3000, 3100, 3200}},
      {30000, {100, 300, 400, 500, 600, 700, 800, 850, 900, 1100, 1200, 1300, 1400, 1500, 1600}},
      {40000, {100, 175, 200, 460, 500, 800}},
      {50000, {100,  150,  200,  300,  320,  340,  360,  380,  400,  500,  600,  700,  800,  900,  1100, 1300, 1400,
               1600, 1700, 1800, 1900, 2050, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 3000, 3100, 3200}},
      {60000, {100, 200, 300, 400}},
      {70000, {100, 200, 300, 400}},
      {80000, {100, 200, 300, 400, 500, 600, 800, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000}},
      {90000, {200,  250,  300,  500,  600,  650,  700,  800,  900,  1000, 1100, 1200, 1300, 1325, 1350, 1375,
               1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 3000}},
  };
  return kList;
}

// Types whose values place rather than size: never taken relative to a
// referenced value.
bool positional(uint8_t t) {
  // resolve() asks this of both the constrained and the referenced type. If either is positional,
  // the constraint skips the branch that looks up and scales a referenced value.
  switch (t) {
    case kDgmL:
    case kDgmT:
    case kDgmB:
    case kDgmR:
    case kDgmCtrX:
    case kDgmCtrY:
    case kDgmBOff:
    case kDgmWOff:
    case kDgmHOff:
    case kDgmLMarg:
    case kDgmRMarg:
    case kDgmTMarg:
    case kDgmBMarg:
      return true;
    default:
      return false;
  }
}

// Truncates toward zero. NaN and infinities become 0, and the limit of 2e9 either way lies inside
// the int32_t range, so the cast is always defined.
int32_t clampInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(v < -2e9 ? -2e9 : v > 2e9 ? 2e9 : v);
}

}  // namespace

// Two lookups: i is a position in the list, and the entry there is a position among the node's
// children. Null when either is out of range, and also when the child has no group.
DgmPresGroup* DgmEntryGroup(const DgmLayoutNode* node, const std::vector<int16_t>& list, int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= list.size()) return nullptr;
  const DgmLayoutNode* c = node->child(list[static_cast<size_t>(i)]);
  return c != nullptr ? c->group : nullptr;
}

// A null definition is accepted here and leaves the model null as well; run() then returns false.
DgmLayoutDriver::DgmLayoutDriver(DgmLayoutDef* def, DmlTextMeasure* measure)
    : m_def(def), m_model(def != nullptr ? def->model() : nullptr), m_measure(measure) {}

// For 21275 the first category leaves 11275 and is skipped, the second leaves 1275, which is
// listed. A bare category value such as 20000 leaves 0 and matches nothing.
bool DgmLayoutDriver::isSupported(int32_t code) {
  if (code == 0) return false;
  for (const SupportedCategory& c : supportedList()) {
    const int32_t rest = code - c.category;
    if (rest <= 0 || rest >= 10000) continue;
    // The category is settled at this point, so its list alone decides and the loop ends either
    // way.
    return std::find(c.codes.begin(), c.codes.end(), rest) != c.codes.end();
  }
  return false;
}

// False means that nothing was laid out by the general path: a definition or model over its
// bounds, a root without a group, an unlisted code or a root algorithm that cannot lead a diagram.
bool DgmLayoutDriver::run() {
  if (m_def == nullptr || m_model == nullptr || m_def->m_overBound || m_model->overBound()) return false;
  DgmLayoutNode* root = m_def->m_root.get();
  if (root == nullptr || root->group == nullptr) return false;
  m_code = m_def->categoryCode(m_model->m_layoutCategory);
  if (!isSupported(m_code)) return false;
  // The pyramid leaves before the root is given the frame and before any constraint is resolved by
  // dispatch(); it receives the layout code instead.
  if (root->algType() == kDgmAlgPyra) return DgmPyramid::layout(*this, root, m_code);
  switch (root->algType()) {
    case kDgmAlgComposite:
    case kDgmAlgCycle:
    case kDgmAlgHierChild:
    case kDgmAlgLin:
    case kDgmAlgSnake:
      break;
    default:
      return false;
  }
  // dispatch() goes straight to the algorithm and passes it no rectangle, so the root has to
  // receive its box beforehand.
  root->group->place(DgmRect{m_model->m_frameX, m_model->m_frameY, m_model->m_frameWidth, m_model->m_frameHeight});
  return dispatch(root);
}

bool DgmLayoutDriver::dispatch(DgmLayoutNode* root) {
  const int32_t type = root->algType();
  if (type != kDgmAlgComposite && type != kDgmAlgCycle && type != kDgmAlgHierChild && type != kDgmAlgLin &&
      type != kDgmAlgSnake)
    return false;
  // Constraints are resolved for the whole tree before any algorithm runs, since a node may set
  // values on any group by name, not just on its own children.
  resolveConstraints(root);
  buildChildLists(root);
  // Fetched only after resolveConstraints(), because sizeDriver() may create the root's driver
  // during that pass. It can still be null.
  DgmSizeDriver* driver = root->driver.get();
  switch (type) {
    case kDgmAlgComposite:
      DgmComposite::layout(*this, root, driver);
      break;
    case kDgmAlgCycle:
      DgmCycle::layout(*this, root, driver);
      break;
    case kDgmAlgHierChild:
      DgmHierarchy::layout(*this, root, driver);
      break;
    case kDgmAlgLin:
      DgmLinear::layout(*this, root, driver, nullptr);
      break;
    case kDgmAlgSnake:
      DgmSnake::layout(*this, root, driver);
      break;
    default:
      break;
  }
  return true;
}

void DgmLayoutDriver::addRule(DgmPresGroup* g, const DgmConstraint& c) {
  // Two rules count as the same when these six fields agree; the operator is not among them, so a
  // lower and an upper bound with equal fields share one entry.
  for (DgmConstraint& r : g->rules) {
    if (r.type == c.type && r.factor == c.factor && r.forName == c.forName && r.refForName == c.refForName &&
        r.refType == c.refType && r.value == c.value) {
      // On a duplicate the later rule wins only if it is a lower bound with a negative value or an
      // upper bound with a positive one. With value 0 the first rule stays.
      if ((c.op == kDgmGte && c.value < 0) || (c.op == kDgmLte && c.value > 0)) r = c;
      return;
    }
  }
  if (g->rules.size() < 256) g->rules.push_back(c);
}

// Merges a new value with one already held for the same type. A plain factor gives way to
// anything. A value other than 1 is scaled in place and keeps its kind and key, so 0.5 followed by
// 0.4 gives 0.2. A value of exactly 1 is replaced, unless the newcomer is itself a plain factor.
void DgmLayoutDriver::store(DgmPresGroup* g, size_t list, const DgmValue& v) {
  if (g == nullptr) return;
  DgmValue* old = g->findValue(list, v.type);
  if (old == nullptr) {
    g->addValue(list, v);
    return;
  }
  if (old->kind == DgmValue::kFactor) {
    *old = v;
  } else if (old->value != 1.0) {
    // The product would be -1 here; a later 1 cancels the -1 instead.
    if (old->value == -1.0 && v.value == 1.0) {
      old->value = 1.0;
    } else {
      old->value *= v.value;
    }
  } else if (!(v.kind == DgmValue::kFactor && old->value != 0)) {
    *old = v;
  }
}

// Depth first, with each child listed before its own descendants; the starting node is not
// included.
void DgmLayoutDriver::collectDescendants(DgmLayoutNode* node, std::vector<DgmLayoutNode*>* out) {
  for (const auto& c : node->children) {
    out->push_back(c.get());
    collectDescendants(c.get(), out);
  }
}

// Records which dimension governs the sizes under a node. Only width, height, spacing and centre
// constraints with a factor other than 1 qualify, as a factor of 1 changes nothing.
void DgmLayoutDriver::sizeDriver(DgmLayoutNode* node, const DgmConstraint& c, const DgmValue* referenced) {
  if (c.factor == 1.0) return;
  const uint8_t t = c.type;
  if (t != kDgmH && t != kDgmW && t != kDgmSp && t != kDgmSibSp && t != kDgmCtrX && t != kDgmCtrY) return;
  DgmLayoutNode* target = nullptr;
  // A constraint on direct children or without a name belongs to this node. A named one further
  // down belongs to the parent of the named node, which is where that node gets arranged; spacer
  // nodes are passed over.
  if (c.forWhat == 0 || c.forName >= kDgmNameAbsent) {
    target = node;
  } else {
    DgmLayoutNode* named = m_def->m_root != nullptr ? m_def->m_root->find(c.forName) : nullptr;
    if (named == nullptr || named->algType() == kDgmAlgSp) return;
    target = named->parent;
  }
  if (target == nullptr) return;
  const uint8_t ref = c.refType;
  const int16_t source = c.refForName < kDgmNameAbsent ? static_cast<int16_t>(c.refForName) : node->presNameId;
  // The first qualifying constraint creates the driver. Later ones leave it alone unless they
  // refer to the primary font size with a different type or reference.
  if (target->driver == nullptr) {
    auto d = std::make_unique<DgmSizeDriver>();
    const bool crossWH = (t == kDgmW && ref == kDgmH) || (t == kDgmH && ref == kDgmW);
    // When a node ties its own width to its height, or the reverse, the referenced dimension
    // becomes the driving one.
    if (target == node && c.forWhat == 2 && crossWH && referenced != nullptr) {
      d->type = referenced->type;
    } else {
      // Spacing and horizontal centres are driven by width, vertical centres by height; width and
      // height stand for themselves.
      d->type = t == kDgmSibSp || t == kDgmSp || t == kDgmCtrX ? uint8_t{kDgmW} : t == kDgmCtrY ? uint8_t{kDgmH} : t;
    }
    d->type3 = d->type;
    d->refType = ref;
    d->source = source;
    target->driver = std::move(d);
  } else if ((target->driver->type != t || target->driver->refType != ref) && ref == kDgmPrimFontSz) {
    // type3 is left as it was, so it still tells the dimension chosen at creation.
    target->driver->type = t;
    target->driver->refType = ref;
    target->driver->source = source;
  }
}

// Turns one constraint into a rule, a stored value or both. Inequalities end as rules and perhaps
// a driver; equalities and constraints without an operator go on to store a value on their
// targets. forWhat 0 means the children, 1 the descendants, and otherwise the node itself.
void DgmLayoutDriver::resolve(DgmLayoutNode* node, size_t list, const DgmConstraint& c0) {
  DgmConstraint c = c0;
  if (c.forName == kDgmNameUnknown) return;
  DgmPresGroup* own = node->group;
  if (c.op != kDgmNoOp) {
    if (c.pointType == 255) {
      DgmPresGroup* target = c.forName < kDgmNameAbsent ? m_model->group(c.forName) : own;
      DgmConstraint rule = c;
      // The rule is moved to another group, where an absent reference name would no longer point
      // back to this node, so the name is filled in now.
      if (rule.refForName >= kDgmNameAbsent) rule.refForName = static_cast<uint16_t>(node->presNameId);
      if (target != nullptr) addRule(target, rule);
    }
    if (c.op == kDgmGte || c.op == kDgmLte) {
      sizeDriver(node, c, nullptr);
      return;
    }
  }
  const int32_t refName = c.refForName < kDgmNameAbsent ? c.refForName : node->presNameId;
  DgmValue v;
  v.type = c.type;
  // Packs the low byte of the reference name above the reference type: name 5 with type 7 gives
  // 0x0507. Without a reference type the constrained type takes its place.
  v.key = static_cast<uint16_t>(((refName & 0xFF) << 8) | (c.refType != 0 ? c.refType : c.type));
  const DgmValue* referenced = nullptr;
  bool relative = false;
  if (c.refType != 0 && !positional(c.type) && !positional(c.refType)) {
    relative = true;
    v.kind = DgmValue::kRelative;
    DgmPresGroup* rg = c.refForName < kDgmNameAbsent ? m_model->group(c.refForName) : own;
    // No lookup when a named target refers to the same type, as in width from width; the value
    // then stays a bare factor with a key naming its reference.
    if (rg != nullptr && !(c.forName < kDgmNameAbsent && c.type == c.refType)) referenced = rg->findValue(list, c.refType);
    if (referenced != nullptr && referenced->type != kDgmPrimFontSz &&
        !(referenced->kind == DgmValue::kExplicit && c.type != c.refType)) {
      // A nested composite or linear node that refers to itself keeps just the factor, so the
      // value remains relative to its own group.
      const bool plain = node->parent != nullptr &&
                         (node->algType() == kDgmAlgComposite || node->algType() == kDgmAlgLin) &&
                         c.refForName >= kDgmNameAbsent && referenced->kind != DgmValue::kExplicit;
      // Otherwise the chain is folded: a referenced 0.5 with a factor of 0.4 becomes 0.2. For
      // constraints without an operator the referenced key is taken over too, so that the product
      // is measured against the same base.
      v.value = plain ? c.factor : referenced->value * c.factor;
      if (c.op == kDgmNoOp && !plain) v.key = referenced->key;
    } else {
      v.value = c.factor;
    }
  } else if ((c.flags & 1) != 0) {
    v.kind = DgmValue::kInfinite;
    v.value = 0;
  } else if (c.value != 0) {
    // A value of 0 counts as not given and falls through to the factor, or to a relative 1 for an
    // equality.
    v.kind = DgmValue::kExplicit;
    v.value = c.value;
  } else if (c.op != kDgmEqu) {
    v.kind = DgmValue::kFactor;
    v.value = c.factor;
  } else {
    v.kind = DgmValue::kRelative;
    v.value = 1.0;
  }
  // Targets.
  std::vector<DgmLayoutNode*> targets;
  // 255 stands for any point type. With a specific type the name is not consulted; the candidates
  // are gathered by forWhat and filtered by their group's kind.
  bool byKind = c.pointType != 255;
  if (!byKind && c.forName < kDgmNameAbsent) {
    store(m_model->group(c.forName), list, v);
  } else if (!byKind && c.forWhat == 2) {
    store(own, list, v);
  } else {
    if (c.forWhat == 0) {
      for (const auto& ch : node->children) targets.push_back(ch.get());
    } else if (c.forWhat == 1) {
      collectDescendants(node, &targets);
    } else {
      targets.push_back(node);
    }
    for (DgmLayoutNode* t : targets) {
      if (t->group == nullptr) continue;
      if (byKind && t->group->kind() != c.pointType) continue;
      store(t->group, list, v);
    }
  }
  if (relative) sizeDriver(node, c, referenced);
}

void DgmLayoutDriver::resolveConstraints(DgmLayoutNode* node) {
  // The order matters: resolve() sees only values stored so far, so a node comes before its
  // children and each list is read front to back. The list index is also the index of the value
  // list written to.
  for (size_t i = 0; i < node->constraints.size(); ++i) {
    for (const DgmConstraint& c : node->constraints[i]) resolve(node, i, c);
  }
  for (const auto& c : node->children) resolveConstraints(c.get());
}

// Rebuilds which child each instance of a node holds, from the order of the presentation points. A
// point is added to its parent's newest list, and a point whose node has children opens a new list
// for itself. For points A, B, C, A, B with B and C under A, node A ends with {0, 1} and {0}. This
// needs a parent's point to come before those of its children.
void DgmLayoutDriver::buildChildLists(DgmLayoutNode* root) {
  const auto& pres = m_model->m_presPoints;
  for (size_t i = 1; i < pres.size(); ++i) {
    const DgmPoint* p = pres[i].get();
    if (p->props == nullptr || p->props->presNameId < 0) continue;
    DgmLayoutNode* n = root->find(p->props->presNameId);
    if (n == nullptr || n->parent == nullptr) continue;
    DgmLayoutNode* parent = n->parent;
    int32_t index = -1;
    for (size_t k = 0; k < parent->children.size(); ++k) {
      if (parent->children[k].get() == n) index = static_cast<int32_t>(k);
    }
    if (index < 0) continue;
    if (parent->childLists.empty()) parent->childLists.emplace_back();
    parent->childLists.back().push_back(static_cast<int16_t>(index));
    if (!n->children.empty()) n->childLists.emplace_back();
  }
}

// Width when there are no parameters. A linear direction settles it at once, 2 and 3 giving width,
// 1 and 4 height; failing that, the last alignment seen decides, and 0 is returned if there was
// none.
uint8_t DgmLayoutDriver::driverType(const DgmLayoutNode* node) {
  const DgmAlgorithm* a = node->algorithm.get();
  if (a == nullptr || a->params.empty()) return kDgmW;
  uint8_t t = 0;
  for (const DgmAlgorithm::Param& p : a->params) {
    if (p.id == DgmAlgorithm::kLinDir) {
      return p.value == 2 || p.value == 3 ? uint8_t{kDgmW} : p.value == 1 || p.value == 4 ? uint8_t{kDgmH} : t;
    }
    if (p.id == DgmAlgorithm::kHorzAlign) t = kDgmW;
    if (p.id == DgmAlgorithm::kVertAlign) t = kDgmH;
  }
  return t;
}

// Copies the model's four fields when one is given; otherwise the type refers to itself with this
// node as the source. The caller owns the result.
std::unique_ptr<DgmSizeDriver> DgmLayoutDriver::makeDriver(const DgmLayoutNode* node, uint8_t type,
                                                           const DgmSizeDriver* model) {
  auto d = std::make_unique<DgmSizeDriver>();
  if (model != nullptr) {
    d->type = model->type;
    d->refType = model->refType;
    d->type3 = model->type3;
    d->source = model->source;
  } else {
    d->type = d->refType = d->type3 = type;
    d->source = node->presNameId;
  }
  return d;
}

const DgmValue* DgmLayoutDriver::listValue(const DgmLayoutNode* node, uint8_t type, size_t list) const {
  return node != nullptr && node->group != nullptr ? node->group->findValue(list, type) : nullptr;
}

// Unlike listValue(), this follows the node's currentList, so the answer can change once
// placeInstance() has advanced it.
const DgmValue* DgmLayoutDriver::valueOf(const DgmLayoutNode* node, uint8_t type) const {
  if (node == nullptr || node->group == nullptr) return nullptr;
  return node->group->instanceValue(node->currentList, type);
}

double DgmLayoutDriver::sumChildFactors(const DgmLayoutNode* node, uint8_t type) const {
  const std::vector<int16_t>* list = node->currentChildList();
  if (list == nullptr) return 0;
  double s = 0;
  // A child that occurs twice in the list counts twice: {0, 1, 0} with factors 0.4 and 0.1 sums to
  // 0.9. Explicit and other kinds add nothing.
  for (int16_t i : *list) {
    const DgmValue* v = valueOf(node->child(i), type);
    if (v != nullptr && v->kind == DgmValue::kRelative) s += v->value;
  }
  return s;
}

int32_t DgmLayoutDriver::fontSize(const DgmLayoutNode* node, int32_t source, double sum) const {
  // A sum of zero or less is treated as 1, and the divisor below is kept at 1 or more, which rules
  // out a division by zero.
  const double s = 57.0 * (sum > 0 ? sum : 1.0);
  const int32_t boxHeight = node->group != nullptr ? node->group->box.height : 0;
  int32_t size = static_cast<int32_t>(boxHeight / static_cast<int32_t>(s > 1 ? s : 1));
  const DgmPresGroup* g = m_model->group(source);
  const DgmValue* prim = g != nullptr ? g->findValue(0, kDgmPrimFontSz) : nullptr;
  // Height 1140 with sum 1 gives 20, and the conversion below makes it 1134. Height 5700 gives
  // 100, which is cut to 65 unless the source group has an explicit font size as its cap.
  const int32_t cap = prim != nullptr && prim->kind == DgmValue::kExplicit ? clampInt(prim->value) : 65;
  size = std::min(size, cap);
  return clampInt(std::floor(size * 14400.0 / 254.0 + 0.5));
}

// Gives each list entry the instance number of its child, telling repeats apart. Before placing,
// numbers count up from the child's currentList; afterwards they count down from the last one
// placed. For {0, 1, 0} with child 0 at 2 and child 1 at 1, that is 2, 1, 3 before and 1, 0, 0
// after.
std::vector<int32_t> DgmLayoutDriver::childOrdinals(const DgmLayoutNode* node, const std::vector<int16_t>& list,
                                                    bool after) const {
  std::vector<int32_t> out(list.size(), 0);
  std::vector<int32_t> seen(node->children.size(), 0);
  for (size_t k = 0; k < list.size(); ++k) {
    const DgmLayoutNode* c = node->child(list[k]);
    if (c == nullptr) continue;
    const int32_t n = c->currentList;
    int32_t& times = seen[static_cast<size_t>(list[k])];
    out[k] = after ? n - 1 - times : n + times;
    ++times;
  }
  return out;
}

void DgmLayoutDriver::shiftInstances(const DgmLayoutNode* node, int32_t dx, int32_t dy) {
  if (node->childLists.empty()) return;
  const std::vector<int16_t>& list = node->childLists[0];
  // Numbers run backwards here, which does no harm because every instance moves by the same
  // offset. Only the direct children's points are moved.
  const std::vector<int32_t> ordinals = childOrdinals(node, list, true);
  for (size_t k = 0; k < list.size(); ++k) {
    const DgmLayoutNode* c = node->child(list[k]);
    if (c == nullptr || c->group == nullptr || c->group->current < 0) continue;
    if (DgmPoint* p = c->group->instance(ordinals[k])) {
      p->x += dx;
      p->y += dy;
    }
  }
}

// Follows a value through its references until it meets a width, a height or an explicit value.
// For 0.5 of a spacing that is itself 0.2 of a width of 1000, the result is 100. A null value
// gives 20.
int32_t DgmLayoutDriver::length(const DgmValue* v) const {
  if (v == nullptr) return 20;
  if (v->kind == DgmValue::kExplicit) return clampInt(v->value * 20);
  double product = v->value;
  const DgmValue* at = v;
  // Values can refer to each other in a circle; the step limit ends such a chain.
  for (int32_t guard = 0; guard < 16; ++guard) {
    DgmPresGroup* g = m_model->group(at->refName());
    if (g == nullptr) break;
    if (at->refType() == kDgmW) return clampInt(product * g->box.width);
    if (at->refType() == kDgmH) return clampInt(product * g->box.height);
    const DgmValue* next = g->findValue(0, at->refType());
    if (next == nullptr || next == at) break;
    if (next->kind == DgmValue::kExplicit) return clampInt(product * next->value * 20);
    product *= next->value;
    at = next;
  }
  // Reached when the chain breaks off without a base, so the product collected so far is scaled by
  // 20 alone.
  return clampInt(product * 20);
}

void DgmLayoutDriver::placeInstance(DgmLayoutNode* node, const DgmRect* r, DgmSizeDriver* driver, DgmExtent* extent,
                                    int32_t direction, DgmConnEntry* entry) {
  // Every placement counts against a bound, so that no layout runs away.
  if (++m_placements > 1000000 || node->group == nullptr) {
    // The counter advances even when nothing is placed, keeping later instance numbers in step.
    ++node->currentList;
    return;
  }
  const DgmRect zero;
  const DgmRect& rect = r != nullptr ? *r : zero;
  switch (node->algType()) {
    case kDgmAlgConn:
      // The connector gets the pointer itself and can tell a missing rectangle from an empty one;
      // the other cases see a zero rectangle.
      DgmConnector::place(*this, node, r, direction, entry);
      break;
    case kDgmAlgTx:
      DgmText::place(*this, node, rect);
      break;
    default:
      node->group->place(rect);
      break;
  }
  // The child layouts are handed no rectangle, so the node's own placement has to come first.
  if (!node->children.empty()) {
    switch (node->algType()) {
      case kDgmAlgComposite:
        DgmComposite::layout(*this, node, driver);
        break;
      case kDgmAlgCycle:
        DgmCycle::layout(*this, node, driver);
        break;
      case kDgmAlgLin:
        DgmLinear::layout(*this, node, driver, extent);
        break;
      case kDgmAlgConn:
        DgmConnLayout::layout(*this, node, driver);
        break;
      default:
        break;
    }
  }
  // Reports the far edge along the extent's axis. Children at x 0 and 150 with widths 100 and 80
  // give 230, and a larger extent already held is kept. A node without listed children overwrites
  // the extent with its own edge.
  if (extent != nullptr) {
    const std::vector<int16_t>* list = node->currentChildList();
    if (!node->children.empty() && list != nullptr && !list->empty()) {
      for (int16_t i : *list) {
        const DgmLayoutNode* c = node->child(i);
        if (c == nullptr || c->group == nullptr || c->group->current < 0) continue;
        const DgmRect cr = c->group->instanceRect(c->group->current);
        const int32_t candidate = extent->type == kDgmH ? cr.y + c->group->box.height : cr.x + c->group->box.width;
        extent->extent = std::max(extent->extent, candidate);
      }
    } else {
      extent->extent = extent->type == kDgmH ? rect.y + rect.height : rect.x + rect.width;
    }
  }
  // Advanced last, because the child layouts and the extent above still read the lists of the
  // current instance.
  ++node->currentList;
}
