#include "html/HtmlTable.h"

#include <algorithm>

void HtmlTableGrid::beginRow() {
  if (m_full) return;
  ++m_row;
  m_next = 0;
}

bool HtmlTableGrid::addCell(int32_t colspan, int32_t rowspan, int32_t cell) {
  if (m_full) return false;
  if (m_row < 0) beginRow();
  colspan = std::max(1, std::min(colspan, kMaxColspan));
  rowspan = std::max(1, std::min(rowspan, kMaxRowspan));
  // The columns that cells of rows above still hold are passed.
  int32_t c = m_next;
  while (c < static_cast<int32_t>(m_downEnd.size()) && m_downEnd[static_cast<size_t>(c)] > m_row) ++c;
  const int32_t end = c + colspan;
  const int64_t columns = std::max(m_columns, end);
  if (columns * (static_cast<int64_t>(m_row) + 1) > kMaxSlots) {
    m_full = true;
    return false;
  }
  if (static_cast<int32_t>(m_downEnd.size()) < end) {
    m_downBox.resize(static_cast<size_t>(end), -1);
    m_downEnd.resize(static_cast<size_t>(end), 0);
  }
  const int32_t index = static_cast<int32_t>(m_boxes.size());
  for (int32_t k = c; k < end; ++k) {
    const size_t kk = static_cast<size_t>(k);
    if (m_downEnd[kk] <= m_row) continue;
    // An earlier cell reaching down into this one ends in the row above.
    HtmlTableBox& earlier = m_boxes[static_cast<size_t>(m_downBox[kk])];
    earlier.rowspan = m_row - earlier.row;
    for (int32_t e = earlier.column; e < earlier.column + earlier.colspan; ++e) {
      if (m_downBox[static_cast<size_t>(e)] == m_downBox[kk] && e != k) m_downEnd[static_cast<size_t>(e)] = m_row;
    }
    m_downEnd[kk] = m_row;
  }
  HtmlTableBox box;
  box.column = c;
  box.row = m_row;
  box.colspan = colspan;
  box.rowspan = rowspan;
  box.cell = cell;
  m_boxes.push_back(box);
  for (int32_t k = c; k < end; ++k) {
    m_downBox[static_cast<size_t>(k)] = index;
    m_downEnd[static_cast<size_t>(k)] = static_cast<int32_t>(std::min<int64_t>(0x7FFFFFFF, static_cast<int64_t>(m_row) + rowspan));
  }
  m_next = end;
  m_columns = static_cast<int32_t>(columns);
  return true;
}

void HtmlTableGrid::finish() {
  // Rows are those where cells start: a rowspan makes none of its own.
  m_rows = 0;
  for (const HtmlTableBox& b : m_boxes) m_rows = std::max(m_rows, b.row + 1);
  if (m_rows <= 0 || m_columns <= 0) {
    m_rows = m_columns = 0;
    m_boxes.clear();
    return;
  }
  m_slots.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns), -1);
  const size_t placed = m_boxes.size();
  for (size_t i = 0; i < placed; ++i) {
    HtmlTableBox& b = m_boxes[i];
    b.rowspan = std::max(1, std::min(b.rowspan, m_rows - b.row));
    for (int32_t r = b.row; r < b.row + b.rowspan; ++r) {
      for (int32_t c = b.column; c < b.column + b.colspan; ++c) {
        m_slots[static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c)] =
            static_cast<int32_t>(i);
      }
    }
  }
  // Slots no cell covers: one filler per run of empty slots in a row.
  for (int32_t r = 0; r < m_rows; ++r) {
    int32_t* row = &m_slots[static_cast<size_t>(r) * static_cast<size_t>(m_columns)];
    for (int32_t c = 0; c < m_columns; ++c) {
      if (row[c] >= 0) continue;
      int32_t e = c;
      while (e + 1 < m_columns && row[e + 1] < 0) ++e;
      HtmlTableBox filler;
      filler.column = c;
      filler.row = r;
      filler.colspan = e - c + 1;
      const int32_t index = static_cast<int32_t>(m_boxes.size());
      m_boxes.push_back(filler);
      for (int32_t k = c; k <= e; ++k) row[k] = index;
      c = e;
    }
  }
  m_downBox.clear();
  m_downEnd.clear();
}

int32_t HtmlTableGrid::boxAt(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows || m_slots.empty()) return -1;
  return m_slots[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
}

namespace {

// Adds `extra` to the columns [from, from + span) in proportion to their
// weights (evenly when they weigh nothing).
void Spread(std::vector<int64_t>* target, const std::vector<int64_t>& weight, int32_t from, int32_t span,
            int64_t extra) {
  if (extra <= 0 || span <= 0) return;
  int64_t total = 0;
  for (int32_t k = from; k < from + span; ++k) total += weight[static_cast<size_t>(k)];
  int64_t given = 0;
  for (int32_t k = from; k < from + span; ++k) {
    const size_t kk = static_cast<size_t>(k);
    int64_t share = total > 0 ? extra * weight[kk] / total : extra / span;
    if (k == from + span - 1) share = extra - given;
    (*target)[kk] += share;
    given += share;
  }
}

}  // namespace

std::vector<int32_t> HtmlTableColumns::solve(int32_t columns, const std::vector<HtmlTableColumnInput>& cells,
                                             int32_t tableWidth, int32_t available) {
  std::vector<int32_t> edges;
  if (columns <= 0) return edges;
  const size_t n = static_cast<size_t>(columns);
  constexpr int64_t kMaxWidth = 100000 * 15;
  available = std::max<int32_t>(available, kMinColumn);
  std::vector<int64_t> minW(n, 0), maxW(n, 0), fixed(n, 0), percent(n, 0);
  // Single columns first, then spans from the shortest, each spreading what
  // its columns do not yet give it.
  std::vector<const HtmlTableColumnInput*> order;
  order.reserve(cells.size());
  for (const HtmlTableColumnInput& c : cells) {
    if (c.column < 0 || c.column >= columns || c.span < 1) continue;
    order.push_back(&c);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const HtmlTableColumnInput* a, const HtmlTableColumnInput* b) { return a->span < b->span; });
  for (const HtmlTableColumnInput* c : order) {
    const int32_t span = std::min(c->span, columns - c->column);
    const size_t first = static_cast<size_t>(c->column);
    const int64_t cellMin = std::max<int64_t>(0, std::min<int64_t>(c->minWidth, kMaxWidth));
    int64_t cellMax = std::max<int64_t>(cellMin, std::min<int64_t>(c->maxWidth, kMaxWidth));
    const int64_t fixedWidth = c->width > 0 ? std::min<int64_t>(c->width, 100000) * 15 : 0;
    if (span == 1) {
      minW[first] = std::max(minW[first], cellMin);
      maxW[first] = std::max(maxW[first], cellMax);
      if (fixedWidth > 0) fixed[first] = std::max(fixed[first], fixedWidth);
      if (c->width < 0) percent[first] = std::max<int64_t>(percent[first], std::min(100, -c->width));
      continue;
    }
    int64_t haveMin = 0, haveMax = 0;
    for (int32_t k = 0; k < span; ++k) {
      haveMin += minW[first + static_cast<size_t>(k)];
      haveMax += maxW[first + static_cast<size_t>(k)];
    }
    if (fixedWidth > 0) cellMax = std::max(cellMax, fixedWidth);
    Spread(&minW, maxW, c->column, span, cellMin - haveMin);
    Spread(&maxW, maxW, c->column, span, cellMax - haveMax);
  }
  int64_t sumMin = 0, sumMax = 0;
  for (size_t k = 0; k < n; ++k) {
    minW[k] = std::max<int64_t>(minW[k], kMinColumn);
    if (fixed[k] > 0) maxW[k] = fixed[k];
    maxW[k] = std::max(maxW[k], minW[k]);
    sumMin += minW[k];
    sumMax += maxW[k];
  }
  // The table's width.
  int64_t W;
  const bool given = tableWidth != 0;
  if (tableWidth > 0) {
    // A width in pixels is kept, wider than the room it stands in or not.
    W = std::min<int64_t>(tableWidth, 100000) * 15;
  } else if (tableWidth < 0) {
    W = static_cast<int64_t>(available) * std::min(100, -tableWidth) / 100;
  } else {
    // Without a width of its own a table is as wide as its content wants,
    // within the room it stands in; a percentage column makes it take that
    // whole room (the percentages are of it).
    bool anyPercent = false;
    for (size_t k = 0; k < n; ++k) anyPercent = anyPercent || percent[k] > 0;
    W = anyPercent ? available : std::min<int64_t>(sumMax, available);
  }
  W = std::max(W, sumMin);
  // Every column its minimum; then percentages, fixed widths and the
  // automatic columns' wishes, each from what is left.
  std::vector<int64_t> width(minW);
  int64_t left = W - sumMin;
  auto give = [&](size_t k, int64_t want) {
    const int64_t add = std::min(left, std::max<int64_t>(0, want - width[k]));
    width[k] += add;
    left -= add;
  };
  for (size_t k = 0; k < n && left > 0; ++k) {
    if (percent[k] > 0) give(k, W * percent[k] / 100);
  }
  // Fixed widths that do not all fit share what is left in their
  // proportions (the first column must not starve the later ones).
  std::vector<int64_t> fixedNeed(n, 0);
  int64_t totalFixed = 0;
  for (size_t k = 0; k < n; ++k) {
    if (percent[k] == 0 && fixed[k] > 0) {
      fixedNeed[k] = std::max<int64_t>(0, fixed[k] - width[k]);
      totalFixed += fixedNeed[k];
    }
  }
  if (totalFixed <= left) {
    for (size_t k = 0; k < n; ++k) width[k] += fixedNeed[k];
    left -= totalFixed;
  } else if (left > 0) {
    int64_t given = 0;
    size_t lastFixed = 0;
    for (size_t k = 0; k < n; ++k) {
      if (fixedNeed[k] > 0) lastFixed = k;
    }
    for (size_t k = 0; k < n; ++k) {
      if (fixedNeed[k] == 0) continue;
      const int64_t share = k == lastFixed ? left - given : left * fixedNeed[k] / totalFixed;
      width[k] += share;
      given += share;
    }
    left = 0;
  }
  std::vector<int64_t> need(n, 0), autoMax(n, 0);
  int64_t totalNeed = 0;
  bool anyAuto = false;
  for (size_t k = 0; k < n; ++k) {
    if (percent[k] > 0 || fixed[k] > 0) continue;
    anyAuto = true;
    need[k] = maxW[k] - width[k];
    autoMax[k] = maxW[k];
    totalNeed += need[k];
  }
  if (left > 0 && totalNeed > 0) {
    const int64_t pool = std::min(left, totalNeed);
    Spread(&width, need, 0, columns, pool);
    left -= pool;
  }
  if (left > 0 && given) {
    // A table wider than its content: its columns take
    // the rest by their widths: first the automatic columns, else the
    // fixed ones, else the percentages.
    std::vector<int64_t> fixedWidth(n, 0);
    bool anyFixed = false;
    for (size_t k = 0; k < n; ++k) {
      if (percent[k] == 0 && fixed[k] > 0) fixedWidth[k] = width[k], anyFixed = true;
    }
    if (anyAuto) {
      Spread(&width, autoMax, 0, columns, left);
    } else if (anyFixed) {
      Spread(&width, fixedWidth, 0, columns, left);
    } else {
      Spread(&width, width, 0, columns, left);
    }
  }
  edges.resize(n);
  int64_t x = 0;
  for (size_t k = 0; k < n; ++k) {
    x += std::max<int64_t>(width[k], kMinColumn);
    if (k > 0 && x <= edges[k - 1]) x = edges[k - 1] + 100;
    edges[k] = static_cast<int32_t>(std::min<int64_t>(x, 0x3FFFFFFF));
  }
  return edges;
}

int32_t HtmlParseLengthAttribute(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  int64_t v = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (v < 10000000) v = v * 10 + (text[i] - '0');
  }
  if (digits == 0) return 0;
  while (i < text.size() && (text[i] == '.' || (text[i] >= '0' && text[i] <= '9'))) ++i;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '%') return -static_cast<int32_t>(std::min<int64_t>(v, 100));
  return static_cast<int32_t>(std::min<int64_t>(v, 100000));
}

int32_t HtmlParseSpanAttribute(const std::string& text, int32_t limit) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  int64_t v = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (v <= limit) v = v * 10 + (text[i] - '0');
  }
  if (digits == 0 || v < 1) return 1;
  return static_cast<int32_t>(std::min<int64_t>(v, limit));
}
