#include "ppt/model/SlideTable.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kRectangle = 1;
constexpr int32_t kLine = 20;

bool near(int32_t a, int32_t b) {
  const int64_t d = std::llabs(static_cast<int64_t>(a) - b);
  return d >= 1 && d <= SlideTableBuilder::kSnapTolerance;
}

// Every edge of the list near `to` becomes `to`.
void snapEdges(std::vector<KrRect>* rects, int32_t to, bool horizontal) {
  for (KrRect& r : *rects) {
    int32_t* a = horizontal ? &r.left : &r.top;
    int32_t* b = horizontal ? &r.right : &r.bottom;
    if (near(*a, to)) *a = to;
    if (near(*b, to)) *b = to;
  }
}

// The table model's dash code of a shape line's dash style: the same pen
// styles, 1 for a solid line.
int32_t borderDash(int32_t dash) { return dash >= 2 && dash <= 14 ? dash : 1; }

}  // namespace

SlideBorder SlideBorder::fromLine(const QbLine& line, int32_t compound) {
  SlideBorder b;
  if (!line.visible) return b;
  b.present = true;
  b.colour = line.colour & 0x00FFFFFFu;
  b.dash = borderDash(line.dash);
  b.compound = compound >= 1 && compound <= 5 ? compound : 1;
  // Points × 20, at least one twip for a hairline.
  const int64_t twips = (static_cast<int64_t>(std::max(0, line.width)) * 20 + 6350) / 12700;
  b.width = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(twips, 20 * 1584)));
  return b;
}

KrRect SlideTableBuilder::snap(std::vector<KrRect>* rects) {
  for (size_t i = 0; i < rects->size(); ++i) {
    const KrRect r = (*rects)[i];
    snapEdges(rects, r.left, true);
    if ((*rects)[i].right == r.right) snapEdges(rects, r.right, true);
    const KrRect s = (*rects)[i];
    snapEdges(rects, s.top, false);
    if ((*rects)[i].bottom == s.bottom) snapEdges(rects, s.bottom, false);
  }
  KrRect bounds;
  bool first = true;
  for (const KrRect& r : *rects) {
    if (first) {
      bounds = r;
      first = false;
      continue;
    }
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  return bounds;
}

std::unique_ptr<SlideTable> SlideTableBuilder::build(std::vector<std::unique_ptr<QbShape>>* members) {
  if (members == nullptr) return nullptr;
  // The run: rectangles, then lines.
  size_t cells = 0, end = 0;
  bool lines = false;
  for (; end < members->size(); ++end) {
    const QbShape* s = (*members)[end].get();
    if (s == nullptr || s->kind == QbShape::kGroup) break;
    if (s->preset == kLine || s->kind == QbShape::kConnector) {
      lines = true;
    } else if (s->preset == kRectangle && s->kind == QbShape::kShape && !lines) {
      ++cells;
    } else {
      break;
    }
  }
  if (cells == 0 || end > kMaxMembers) return nullptr;
  std::vector<KrRect> rects;
  rects.reserve(end);
  for (size_t i = 0; i < end; ++i) {
    KrRect r = (*members)[i]->rect;
    r.normalize();
    rects.push_back(r);
  }
  auto table = std::make_unique<SlideTable>();
  table->bounds = snap(&rects);

  // Rows by the cells' snapped top edges; cells in a row by left edge,
  // equal lefts in their order of arrival.
  std::vector<int32_t> tops;
  for (size_t i = 0; i < cells; ++i) tops.push_back(rects[i].top);
  std::sort(tops.begin(), tops.end());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  for (int32_t top : tops) {
    std::vector<size_t> row;
    for (size_t i = 0; i < cells; ++i) {
      if (rects[i].top == top) row.push_back(i);
    }
    std::stable_sort(row.begin(), row.end(), [&](size_t a, size_t b) { return rects[a].left < rects[b].left; });
    SlideTableRow out;
    for (size_t i : row) {
      SlideTableCell c;
      c.rect = rects[i];
      c.shape = std::move((*members)[i]);
      c.shape->rect = rects[i];
      out.cells.push_back(std::move(c));
    }
    table->rows.push_back(std::move(out));
  }

  // Lines: borders of the cells whose sides they cover, diagonals of the
  // cells whose rectangle they span.
  for (size_t i = cells; i < end; ++i) {
    const KrRect& l = rects[i];
    const QbShape& line = *(*members)[i];
    // The line's own compound style (double, thick-thin, ...) carries over.
    const SlideBorder border = SlideBorder::fromLine(line.line, line.line.compound);
    for (SlideTableRow& row : table->rows) {
      for (SlideTableCell& c : row.cells) {
        const KrRect& r = c.rect;
        if (l.top == l.bottom && l.left <= r.left && l.right >= r.right) {
          if (l.top == r.top) c.sides[1] = border;
          if (l.top == r.bottom) c.sides[3] = border;
        } else if (l.left == l.right && l.top <= r.top && l.bottom >= r.bottom) {
          if (l.left == r.left) c.sides[0] = border;
          if (l.left == r.right) c.sides[2] = border;
        } else if (l.left == r.left && l.top == r.top && l.right == r.right && l.bottom == r.bottom) {
          (line.flipV ? c.rising : c.falling) = border;
        }
      }
    }
  }
  members->erase(members->begin(), members->begin() + static_cast<std::ptrdiff_t>(end));
  return table;
}
