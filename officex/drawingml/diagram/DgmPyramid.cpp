// The pyramid layout: one level per instance of the root's first child,
// each a band of the box's height, the level widths growing (the upright
// pyramid) or shrinking linearly, optionally with side boxes.
#include <algorithm>
#include <cmath>

#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

constexpr int32_t kUpright = 60100;
constexpr int32_t kTrapezoid = 8;

// Each level is a band of equal height centred over the part of the box that is w wide. Upright
// with n = 3 and w = 300, the widths are 100, 200 and 300 at x offsets 100, 50 and 0.
void placeLevels(DgmLayoutDriver& d, DgmLayoutNode* c0, DgmSizeDriver* driver, int32_t code) {
  DgmPresGroup* g0 = c0->group;
  const DgmRect B0 = g0->box;
  const int32_t n = g0->instanceCount();
  if (n <= 0) return;
  size_t E = 0;
  for (int32_t L = 0; L < n && static_cast<size_t>(L) < c0->childLists.size(); ++L) E = std::max(E, c0->childLists[L].size());
  int32_t w = B0.width, step = 0;
  // Four entries in some level mean side boxes, so the bands keep 66% of the width. The step is
  // how far a sloping side moves across per level.
  if (E == 4) {
    w = static_cast<int32_t>(w * 0.66);
    step = w / (2 * n);
  }
  const int32_t h = B0.height / n;
  for (int32_t L = 0; L < n; ++L) {
    // Multiplying before dividing keeps rounding from adding up: a height of 200 in 3 levels
    // starts them at 0, 66 and 133, not 132. The 64-bit product avoids overflow.
    const int32_t y = static_cast<int32_t>(static_cast<int64_t>(L) * B0.height / n) + B0.y;
    int32_t width, x;
    if (code == kUpright) {
      width = static_cast<int32_t>(static_cast<int64_t>(L + 1) * w / n);
      x = B0.x + static_cast<int32_t>(static_cast<int64_t>(n - 1 - L) * w / (2 * n));
    } else {
      width = static_cast<int32_t>(static_cast<int64_t>(n - L) * w / n);
      x = B0.x + static_cast<int32_t>(static_cast<int64_t>(L) * w / (2 * n));
    }
    if (static_cast<size_t>(L) >= c0->childLists.size()) continue;
    const std::vector<int16_t> list = c0->childLists[static_cast<size_t>(L)];
    for (size_t e = 0; e < list.size(); ++e) {
      DgmLayoutNode* X = c0->child(list[e]);
      if (X == nullptr || X->group == nullptr) continue;
      DgmRect r{x, y, width, h};
      if (list.size() == 4 && e < 2) {
        // The first two entries start where the right slope meets the narrower edge of the band
        // and run to the box's right side. Upright with w = 198, n = 3 and step 33, level 1 has x
        // = 33 and starts them at 33 + 99 = 132.
        const int32_t xs = code == kUpright ? x + step * (1 + 2 * L) : x + step * (2 * n - 1 - 2 * L);
        r = DgmRect{xs, y, B0.x + B0.width - xs, h};
      } else if (code != kUpright) {
        // The next place() on the group makes current + 1 the current instance, so the flips go on
        // it beforehand. Flags above the low byte are kept.
        if (DgmPoint* p = X->group->instance(X->group->current + 1)) {
          p->flags = static_cast<uint16_t>((p->flags & ~0xFF) | DgmPresGroup::kFlipH | DgmPresGroup::kFlipV);
        }
      }
      d.placeInstance(X, &r, driver, nullptr, 0, nullptr);
    }
  }
}

}  // namespace

bool DgmPyramid::layout(DgmLayoutDriver& d, DgmLayoutNode* root, int32_t code) {
  if (root->children.empty()) return false;
  d.resolveConstraints(root);
  d.buildChildLists(root);
  DgmLayoutNode* c0 = root->children[0].get();
  if (c0->group == nullptr) return false;
  DgmDataModel* m = d.model();
  // This has to precede placeLevels(), which reads the box it sets.
  c0->group->place(DgmRect{m->m_frameX, m->m_frameY, m->m_frameWidth, m->m_frameHeight});
  if (c0->driver == nullptr) return false;
  c0->driver->value = m->m_frameWidth;
  placeLevels(d, c0, c0->driver.get(), code);
  // The trapezoids match the frame's proportions.
  const size_t groups = m->m_groups.size();
  for (DgmPresGroup& g : m->m_groups) {
    DgmLayoutShape* s = !g.shapes.empty() ? g.shapes[0].get() : nullptr;
    if (s == nullptr || s->kind != kTrapezoid) continue;
    if (m->m_frameHeight > 0) {
      // For a frame of 400 by 200 this gives 100000, and the six-group case below gives 66000.
      // Only the first trapezoid found is adjusted.
      if (groups == 4) s->adjustments.push_back(static_cast<int32_t>(static_cast<int64_t>(m->m_frameWidth) * 50000 / m->m_frameHeight));
      if (groups == 6) s->adjustments.push_back(static_cast<int32_t>(m->m_frameWidth * 33000.0 / m->m_frameHeight));
    }
    break;
  }
  return true;
}
