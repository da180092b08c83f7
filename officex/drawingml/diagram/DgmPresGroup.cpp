/*
 * Tracks the instances of one group as a layout places them one after another. Each place() call
 * moves current on, and the setters for flip, rotation, flags and line ends then act on the
 * instance just placed, so they belong after it. The first placement fixes box, which later
 * supplies the size of instances that have none of their own. Constraint values sit in up to two
 * lists, and shapes in a vector whose slot 0 is the default for the whole group.
 */
#include <cmath>

#include "officex/drawingml/diagram/DgmDataModel.h"
#include "officex/drawingml/diagram/DgmLayoutDef.h"

DgmPresGroup::DgmPresGroup() = default;
DgmPresGroup::~DgmPresGroup() = default;
DgmPresGroup::DgmPresGroup(DgmPresGroup&&) noexcept = default;
DgmPresGroup& DgmPresGroup::operator=(DgmPresGroup&&) noexcept = default;

void DgmPresGroup::place(const DgmRect& r) {
  ++current;
  // The offset moves only the position. For current > 0 a point stores its size only when it
  // differs from box: with a box of 100 by 50, an instance of 100 by 40 keeps its own size, while
  // one of 100 by 50 stores just x and y.
  const DgmRect at{r.x + offsetX, r.y + offsetY, r.width, r.height};
  if (current == 0) box = at;
  DgmPoint* p = currentPoint();
  if (p == nullptr) return;
  p->x = at.x;
  p->y = at.y;
  if (current > 0 && (r.width != box.width || r.height != box.height)) {
    p->hasSize = true;
    p->width = r.width;
    p->height = r.height;
  } else if (current == 0) {
    p->hasSize = false;
  }
}

const DgmValue* DgmPresGroup::findValue(size_t list, uint8_t type) const {
  if (list >= values.size()) return nullptr;
  for (const DgmValue& v : values[list]) {
    if (v.type == type) return &v;
  }
  return nullptr;
}

DgmValue* DgmPresGroup::findValue(size_t list, uint8_t type) {
  if (list >= values.size()) return nullptr;
  for (DgmValue& v : values[list]) {
    if (v.type == type) return &v;
  }
  return nullptr;
}

// Lists other than 0 and 1 are ignored, and so is a value beyond the 256th of a list. Adding may
// move the list's storage, so a pointer from findValue() must not be kept across this call.
void DgmPresGroup::addValue(size_t list, const DgmValue& v) {
  if (list > 1) return;
  if (values.size() <= list) values.resize(list + 1);
  if (values[list].size() < 256) values[list].push_back(v);
}

size_t DgmPresGroup::listIndex(int32_t i) const {
  const DgmPoint* p = instance(i);
  return p != nullptr && p->alternate != 0 ? 1 : 0;
}

// An instance using the alternate list falls back to list 0 for a type which that list lacks.
const DgmValue* DgmPresGroup::instanceValue(int32_t i, uint8_t type) const {
  const DgmValue* v = findValue(listIndex(i), type);
  return v != nullptr ? v : findValue(0, type);
}

void DgmPresGroup::setFlip(bool on) {
  if (DgmPoint* p = currentPoint()) {
    p->flags = static_cast<uint16_t>(on ? p->flags | kFlipH : p->flags & ~kFlipH);
  }
}

void DgmPresGroup::setRotation(int32_t degrees) {
  if (DgmPoint* p = currentPoint()) {
    // Brings the angle into 0 to 359 for negative input too: -90 gives -90 + 360 = 270, and 450
    // gives 90.
    p->rotation = ((degrees % 360) + 360) % 360;
    p->flags |= kRotated;
  }
}

void DgmPresGroup::addFlags(uint16_t f) {
  if (DgmPoint* p = currentPoint()) p->flags |= f;
}

void DgmPresGroup::setLineEnds(bool beginArrow, bool endArrow) {
  // Ends are taken only while instance 0 is current, and an end that is already set is kept.
  if (current != 0) return;
  if (beginArrow && !hasHead) {
    hasHead = true;
    head = DgmLineEnd{1, 1, 1};
  }
  if (endArrow && !hasTail) {
    hasTail = true;
    tail = DgmLineEnd{1, 1, 1};
  }
}

DgmLayoutShape* DgmPresGroup::shapeFor(int32_t i) const {
  const DgmPoint* p = instance(i);
  const int32_t index = p != nullptr ? p->shapeIndex : 0;
  if (index >= 0 && static_cast<size_t>(index) < shapes.size() && shapes[static_cast<size_t>(index)] != nullptr)
    return shapes[static_cast<size_t>(index)].get();
  return !shapes.empty() ? shapes[0].get() : nullptr;
}

// Slot 0 is reserved even if a selected instance gets its shape first. Otherwise that shape would
// become the default that shapeFor() returns for the other instances. On an empty group, selected
// 2 leaves slot 0 null, stores the shape in slot 1 and gives instance 2 the index 1. The limit of
// 4096 keeps the index within int16_t.
void DgmPresGroup::placeShape(std::unique_ptr<DgmLayoutShape> shape, int32_t selected) {
  if (shapes.empty()) shapes.emplace_back();
  if (selected == -1) {
    shapes[0] = std::move(shape);
    return;
  }
  if (shapes.size() >= 4096) return;
  shapes.push_back(std::move(shape));
  if (DgmPoint* p = instance(selected)) p->shapeIndex = static_cast<int16_t>(shapes.size() - 1);
}

DgmRect DgmPresGroup::instanceRect(int32_t i) const {
  const DgmPoint* p = instance(i);
  if (p == nullptr) return box;
  return DgmRect{p->x, p->y, p->hasSize ? p->width : box.width, p->hasSize ? p->height : box.height};
}

uint8_t DgmPresGroup::kind() const {
  const DgmPoint* first = instance(0);
  if (first == nullptr || first->props == nullptr || first->props->associated == nullptr) return 255;
  return first->props->associated->type;
}

int32_t DgmPresGroup::styleCount() const {
  const DgmPoint* first = instance(0);
  return first != nullptr && first->props != nullptr ? first->props->presStyleCount : -1;
}

// Applies width and height rules to r in order, each seeing the changes of those before it. The
// result has bit 1 for a changed width and bit 2 for a changed height; with no change it is 128 if
// some rule already held, else 0.
int32_t DgmPresGroup::applyRules(DgmRect* r, const DgmDataModel* model) {
  int32_t changed = 0;
  bool satisfied = false;
  for (const DgmConstraint& rule : rules) {
    if ((rule.type != kDgmW && rule.type != kDgmH) || (rule.refType != kDgmW && rule.refType != kDgmH)) continue;
    DgmRect ref = *r;
    // A rule without a foreign name measures r itself; otherwise it measures the box of the named
    // group, and is skipped if there is no such group.
    const bool own = rule.refForName >= kDgmNameAbsent || (node != nullptr && rule.refForName == node->presNameId);
    if (!own) {
      const DgmPresGroup* g =
          model != nullptr ? const_cast<DgmDataModel*>(model)->group(rule.refForName) : nullptr;
      if (g == nullptr) continue;
      ref = g->box;
    }
    const double base = rule.refType == kDgmW ? ref.width : ref.height;
    const double product = base * rule.factor;
    // The range test must come before the cast, since converting an infinite or too large double
    // to int32_t is undefined.
    if (!std::isfinite(product) || std::fabs(product) > 2e9) continue;
    const int32_t value = static_cast<int32_t>(product);
    int32_t* dim = rule.type == kDgmW ? &r->width : &r->height;
    if (value == 0) continue;
    if (DgmCompare(*dim, value, rule.op)) {
      satisfied = true;
      continue;
    }
    *dim = value;
    changed |= rule.type == kDgmW ? 1 : 2;
  }
  return changed != 0 ? changed : satisfied ? 128 : 0;
}
