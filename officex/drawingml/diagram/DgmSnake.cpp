// The snake layout: the instances of a node's children in a grid that
// fills the node's box. The column count giving the largest instances is
// chosen; instances go row by row (column by column with vertical flow)
// from the corner grDir names, the last row optionally centred, with the
// transitions between neighbours.
#include <algorithm>
#include <cmath>
#include <memory>

#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

// Before grid() the sizes and gaps are ratios; afterwards they are lengths, and rows and columns
// are filled in.
struct Grid {
  int32_t n = 0, rows = 0, columns = 0;
  double width = 1.0, height = 1.0, sp1 = 0, sp2 = 0;
};

// Only relative values and factors count as ratios; a missing value or one of another kind gives
// the fallback.
double factorOf(const DgmValue* v, double fallback) {
  return v != nullptr && (v->kind == DgmValue::kRelative || v->kind == DgmValue::kFactor) ? v->value : fallback;
}

int32_t param(const DgmLayoutNode* n, uint8_t id, int32_t fallback) {
  const DgmAlgorithm::Param* p = n->algorithm != nullptr ? n->algorithm->last(id) : nullptr;
  return p != nullptr ? p->value : fallback;
}

// Turns the ratios in g into the largest fitting sizes, or into a prescribed arrangement. On an
// empty box, no instances or a size ratio that is not positive it returns early with rows and
// columns still 0, which layout() takes as the sign to stop.
void grid(DgmLayoutNode* N, Grid* g) {
  const DgmRect& B = N->group->box;
  if (B.width <= 0 || B.height <= 0 || g->n <= 0 || g->width <= 0 || g->height <= 0) return;
  const double a = g->width / g->height, A = static_cast<double>(B.width) / B.height;
  const bool vertical = N->verticalFlow;
  // During this function the meaning of the gaps depends on the flow: sp2 lies between columns in
  // row flow, but between rows in vertical flow. The caller swaps them back afterwards.
  const double gw = vertical ? g->sp1 : g->sp2, gh = vertical ? g->sp2 : g->sp1;
  // The fixed count matters only when the break point parameter is 2; otherwise 0 selects the
  // search below.
  const int32_t fixed = param(N, DgmAlgorithm::kBkpt, 0) == 2 ? param(N, DgmAlgorithm::kBkPtFixedVal, 0) : 0;
  double bestW = -1, bestH = 0;
  int32_t bestC = 1, bestR = g->n;
  if (fixed == 1) {
    // One line of all the instances sharing the box's width.
    bestC = vertical ? 1 : g->n;
    bestR = vertical ? g->n : 1;
    const double W = bestC * g->width + (bestC - 1) * gw, H = bestR * g->height + (bestR - 1) * gh;
    const double unit = std::min(B.width / W, B.height / H);
    bestW = unit * g->width;
    bestH = unit * g->height;
  } else if (fixed > 1) {
    const bool columns = (fixed == 2 || fixed == 3) && param(N, DgmAlgorithm::kVertAlign, 2) == 1 &&
                         param(N, DgmAlgorithm::kHorzAlign, 1) == 3;
    if (columns) {
      bestC = fixed;
      // Rounds up so that a partly filled row is counted: 7 instances in 3 columns need 3 rows.
      bestR = (g->n + fixed - 1) / fixed;
    } else {
      // The square grid.
      int32_t c = 1;
      while (c * c < g->n) ++c;
      bestC = c;
      // Drops a row when the instances fit without it. For n = 5, c is 3 and 6 cells suffice,
      // giving 2 rows; for n = 7 they do not, and 3 rows remain.
      bestR = c * (c - 1) < g->n ? c : c * c > g->n ? c - 1 : c;
      if (bestR < 1) bestR = 1;
    }
    // Here the box's height alone decides the size, whereas the single line above takes the
    // smaller of both fits.
    const double unit = B.height / (bestR * g->height + (bestR - 1) * g->sp1);
    bestW = unit * g->width;
    bestH = unit * g->height;
  } else {
    // Tries more columns until the instances shrink. Six squares without gaps in a box of 400 by
    // 200 get widths of about 33, 67, 100 and 100 for 1 to 4 columns, then 80 for 5, which ends
    // the search. Row flow accepts the tie and takes 4 columns; vertical flow wants a real gain
    // and stays at 3.
    for (int32_t c = 1; c <= g->n; ++c) {
      const int32_t r = (g->n + c - 1) / c;
      const double W = c * g->width + (c - 1) * gw, H = r * g->height + (r - 1) * gh;
      double sW, sH;
      if (W / H > A) {
        // Gaps are measured in the dimension whose ratio is 1. When that is the height, dividing
        // by the aspect restates the gap in instance widths: with a = 2 and a gap of 0.5, three
        // columns take 3 + 2 * 0.25 = 3.5 widths.
        const double Wp = g->height == 1.0 ? c + (c - 1) * gw / a : W;
        sW = B.width / Wp;
        sH = sW / a;
      } else {
        const double Hp = g->width == 1.0 ? r + (r - 1) * gh * a : H;
        sH = B.height / Hp;
        sW = sH * a;
      }
      const bool better = bestW < 0 || (vertical ? sW > bestW : sW >= bestW);
      if (!better) break;
      bestW = sW;
      bestH = sH;
      bestC = c;
      bestR = r;
    }
  }
  // The final size of the unit dimension turns the gap ratios into lengths. It has to be chosen
  // before width is overwritten below.
  const double scale = g->width == 1.0 ? bestW : bestH;
  g->columns = bestC;
  g->rows = bestR;
  g->sp1 *= scale;
  g->sp2 *= scale;
  g->width = bestW;
  g->height = bestH;
}

}  // namespace

// Works out ratios from the first child, lets grid() size the cells, then walks the lines placing
// instances. With more than one child, the last one is the transition drawn between neighbours.
void DgmSnake::layout(DgmLayoutDriver& d, DgmLayoutNode* N, DgmSizeDriver* D) {
  DgmPresGroup* G = N->group;
  if (G == nullptr || N->children.empty()) return;
  DgmLayoutNode* c0 = N->children.front().get();
  DgmLayoutNode* cL = N->children.back().get();
  if (c0->group == nullptr) return;
  Grid g;
  g.sp1 = factorOf(G->instanceValue(G->current, kDgmSp), 0);
  const double h0 = factorOf(d.valueOf(c0, kDgmH), 1.0);
  // One dimension is made the unit, so that grid() can tell which one the gaps are relative to.
  if (h0 == 1.0) {
    g.width = factorOf(d.valueOf(c0, kDgmW), 1.0);
    g.height = 1.0;
  } else {
    g.width = 1.0;
    g.height = h0;
  }
  if (N->children.size() == 1) {
    g.n = c0->group->instanceCount();
  } else {
    // The last child is left out of the count because its instances go in the gaps, not in cells.
    for (size_t i = 0; i + 1 < N->children.size(); ++i) {
      if (N->children[i]->group != nullptr) g.n += N->children[i]->group->instanceCount();
    }
  }
  if (c0->algorithm != nullptr && c0->algorithm->aspect() != 0) g.width = g.height * c0->algorithm->aspect();
  if (N->children.size() > 1) {
    // This must be settled before grid(), which reads the flow from the node.
    N->verticalFlow = param(N, DgmAlgorithm::kFlowDir, 0) == 1;
    const DgmValue* v = d.valueOf(cL, N->verticalFlow ? kDgmH : kDgmW);
    // The transition's own extent along the flow is the gap within a line; without such a value
    // the general spacing serves for both directions.
    g.sp2 = v != nullptr ? factorOf(v, g.sp1) : g.sp1;
    if (N->children.size() == 4) std::swap(g.sp1, g.sp2);
  }
  grid(N, &g);
  // From here on sp2 is the gap between columns and sp1 the gap between rows, whatever the flow.
  if (N->verticalFlow) std::swap(g.sp1, g.sp2);
  if (g.columns <= 0 || g.rows <= 0) return;

  // A child drawn wider than its aspect by a left inset of its own child
  // (the aspect 1.3908 of the built-in grids of pictures with captions):
  // the inset scales with the aspect, the instances found by the grid take
  // the inset's width too, and the grid is not centred across.
  for (const auto& child : N->children) {
    if (child->algorithm == nullptr || child->algorithm->aspect() != 1.3908 || child->children.empty()) continue;
    const DgmLayoutNode* inner = child->children.front().get();
    DgmValue* l = inner->group != nullptr ? inner->group->findValue(0, kDgmL) : nullptr;
    if (l == nullptr) break;
    // The scaled inset is written back to the inner group, so whatever reads that value later sees
    // the new one.
    if (l->refType() == kDgmW) l->value *= 1.3908;
    const double sum = l->value + factorOf(inner->group->findValue(0, kDgmW), 0);
    // The part of the sum above the aspect is taken off the height. A sum of 1.4908 exceeds it by
    // 0.1, so a height of 200 becomes 180 and the width 1.4908 * 180, about 268.
    g.height = (1 - (sum - 1.3908)) * g.height;
    g.width = sum * g.height;
    N->noHCentring = true;
    break;
  }

  // Placing.
  const DgmRect B = G->box;
  const bool reverse = param(N, DgmAlgorithm::kContDir, 0) == 1;
  // Bottom and right alignment together: the grid sits in the bottom right
  // corner of the box (one row high) and flows as from the top left.
  const bool bottomRight =
      param(N, DgmAlgorithm::kVertAlign, 2) == 1 && param(N, DgmAlgorithm::kHorzAlign, 1) == 3;
  const int32_t corner = bottomRight ? 0 : param(N, DgmAlgorithm::kGrDir, 0);
  const bool centreLast = param(N, DgmAlgorithm::kOff, 1) == 0;  // "ctr"
  const int32_t w = DgmTwips(g.width), h = DgmTwips(g.height);
  const int32_t sp1 = DgmTwips(g.sp1), sp2 = DgmTwips(g.sp2);
  const bool vertical = N->verticalFlow;
  // Lines run along x (rows) or along y (vertical flow).
  const int32_t perLine = vertical ? g.rows : g.columns;
  const int32_t lines = vertical ? g.columns : g.rows;
  int32_t dx = DgmTwips((B.width - static_cast<double>(g.columns) * w - (g.columns - 1.0) * sp2) / 2);
  int32_t dy = DgmTwips((B.height - static_cast<double>(g.rows) * h - (g.rows - 1.0) * sp1) / 2);
  if (bottomRight) {
    dx = DgmTwips(B.width - static_cast<double>(g.columns) * w - (g.columns - 1.0) * sp2);
    dy = DgmTwips(static_cast<double>(B.height) - h);
  }
  const bool right = corner == 1 || corner == 3, bottom = corner == 2 || corner == 3;
  // Mirrors the margin to find the left edge of the rightmost cell: a box 400 wide with a margin
  // of 50 and cells of 100 starts at 250. The negative step then leads leftwards.
  if (right) dx = DgmAdd(static_cast<int64_t>(B.width) - dx, -static_cast<int64_t>(w));
  if (bottom) dy = DgmAdd(static_cast<int64_t>(B.height) - dy, -static_cast<int64_t>(h));
  const int32_t stepX = (right ? -1 : 1) * DgmAdd(w, sp2), stepY = (bottom ? -1 : 1) * DgmAdd(h, sp1);
  // The codes give the direction of travel: 1 up, 2 right, 3 left, 4 down.
  const int32_t withinCode = vertical ? (bottom ? 1 : 4) : (right ? 3 : 2);
  const int32_t betweenCode = vertical ? (right ? 3 : 2) : (bottom ? 1 : 4);
  // Connectors wait here until the cells have been placed, because one is made before the cell
  // that follows it.
  std::vector<DgmDeferred> deferred;
  int32_t placed = 0;
  const DgmPoint* at = G->currentPoint();
  // Cells are laid out from the position of the node's current instance, which can differ from
  // that of the box after the first instance.
  const int32_t ox = (at != nullptr ? at->x : B.x), oy = (at != nullptr ? at->y : B.y);
  for (int32_t line = 0; line < lines && placed < g.n; ++line) {
    const int32_t inLine = std::min(perLine, g.n - placed);
    int32_t startX = dx, startY = dy;
    if (centreLast && inLine < perLine) {
      if (!vertical) {
        const int32_t span = DgmTwips(static_cast<double>(inLine) * w + (inLine - 1.0) * sp2);
        // Two cells of 100 with a gap of 20 span 220, so in a box 400 wide they start at 90. From
        // the right the first is at 400 - 90 - 100 = 210 and the next, 120 further left, at 90.
        startX = right ? B.width - (B.width - span) / 2 - w : (B.width - span) / 2;
      } else {
        const int32_t span = DgmTwips(static_cast<double>(inLine) * h + (inLine - 1.0) * sp1);
        startY = bottom ? B.height - (B.height - span) / 2 - h : (B.height - span) / 2;
      }
    }
    const bool back = reverse && line % 2 == 1;
    // A reversed row runs the other way.
    const int32_t within = !back ? withinCode : withinCode == 2 ? 3 : withinCode == 3 ? 2 : withinCode == 4 ? 1 : 4;
    for (int32_t cell = 0; cell < inLine; ++cell) {
      // A reversed line counts from the far end of a full line. With 4 cells per line, a short
      // line of 2 takes positions 3 and 2, next to where the line before it ended.
      const int32_t k = back ? perLine - 1 - cell : cell;
      DgmRect r;
      r.width = w;
      r.height = h;
      const int64_t along = static_cast<int64_t>(k), down = static_cast<int64_t>(line);
      if (!vertical) {
        r.x = DgmAdd(static_cast<int64_t>(ox) + startX, along * stepX);
        r.y = DgmAdd(static_cast<int64_t>(oy) + startY, down * stepY);
      } else {
        r.x = DgmAdd(static_cast<int64_t>(ox) + startX, down * stepX);
        r.y = DgmAdd(static_cast<int64_t>(oy) + startY, along * stepY);
      }
      DgmLayoutNode* child = c0;
      // With three children the first is used once and the second fills the remaining cells.
      if (N->children.size() == 3 && placed > 0) child = N->children[1].get();
      if (N->children.size() >= 4) {
        const int32_t c2count = N->children[2]->group != nullptr ? N->children[2]->group->instanceCount() : 0;
        // If the third child has 3 instances, cell 0 is the first child, cells 1 to 3 are the
        // third and cell 4 is the second.
        child = placed == 0 ? c0 : placed == c2count + 1 ? N->children[1].get() : N->children[2].get();
      }
      d.placeInstance(child, &r, D, nullptr, within, nullptr);
      ++placed;
      // The transition after every cell but the last: in the gap within a
      // row, centred on the row's last cell between rows.
      if (N->children.size() > 1 && placed < g.n && cL != child) {
        DgmRect gap = r;
        const bool rowEnd = cell == inLine - 1;
        const int32_t code = rowEnd ? betweenCode : within;
        if (back && !rowEnd) {
          // The gap on the far side of a cell of a reversed row.
          if (!vertical) {
            gap.x = stepX > 0 ? r.x - sp2 : r.x + w;
            gap.width = sp2;
          } else {
            gap.y = stepY > 0 ? r.y - sp1 : r.y + h;
            gap.height = sp1;
          }
        } else if (rowEnd) {
          // The minimum of 1 keeps the rectangle from being empty when there is no spacing.
          gap.width = std::max(1, vertical ? w : sp2);
          gap.height = std::max(1, vertical ? sp1 : h);
          gap.x = r.x + (w - gap.width) / 2;
          gap.y = r.y + (h - gap.height) / 2;
        } else if (!vertical) {
          gap.x = stepX > 0 ? r.x + w : r.x - sp2;
          gap.width = sp2;
        } else {
          gap.y = stepY > 0 ? r.y + h : r.y - sp1;
          gap.height = sp1;
        }
        if (cL->algType() != kDgmAlgConn) {
          d.placeInstance(cL, &gap, D, nullptr, code, nullptr);
        } else if (std::unique_ptr<DgmConnEntry> entry = DgmConnector::addEntry(d.model(), cL, code)) {
          DgmConnParams* p = entry->params;
          DgmConnector::resolveEnds(d.model(), cL, entry.get(), code, p->namesSource ? p->source : c0->group,
                                    p->namesSource ? p->destination : c0->group);
          if (const DgmValue* hv = d.valueOf(cL, kDgmH); hv != nullptr && !vertical && !rowEnd) {
            // A connector's height is a share of the cell's: 0.2 of 100 gives 20, moved down by 40
            // to stay centred.
            gap.height = DgmTwips(factorOf(hv, 1.0) * h);
            gap.y = r.y + (h - gap.height) / 2;
          }
          DgmDeferred item;
          item.node = cL;
          item.rect = gap;
          // The item owns the entry from here on and lends it to placeInstance() in the loop at
          // the end.
          item.entry = std::move(entry);
          item.rotation = code;  // the direction code it is placed with
          deferred.push_back(std::move(item));
        }
      }
    }
  }
  for (DgmDeferred& item : deferred) {
    item.node->verticalFlow = N->verticalFlow;
    d.placeInstance(item.node, &item.rect, D, nullptr, item.rotation, item.entry.get());
  }
}
