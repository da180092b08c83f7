// The hyperlinks of a sheet follow the edits of its cells: cleared, cut,
// moved with inserted and deleted rows and columns, and copied.
#include "sheet/notes/xlsHyperlink.h"

#include <algorithm>
#include <vector>

void xlsHyperlinkList::removeAt(int32_t i) {
  if (i >= 0 && i < count()) m_items.erase(m_items.begin() + i);
}

bool xlsHyperlinkList::anyIntersects(const xlsRange& range) const {
  for (const xlsHyperlink& link : m_items) {
    if (link.range.intersects(range)) return true;
  }
  return false;
}

int32_t xlsHyperlinkList::clearIn(const xlsRange& range) {
  for (int32_t i = count() - 1; i >= 0; --i) {
    const xlsRange r = m_items[static_cast<size_t>(i)].range;
    if (range.contains(r)) {
      removeAt(i);
      continue;
    }
    if (!r.intersects(range)) continue;
    xlsRange pieces[4];
    const int32_t n = r.subtract(range, pieces);
    const xlsHyperlink cut = m_items[static_cast<size_t>(i)];
    removeAt(i);
    for (int32_t k = 0; k < n; ++k) {
      xlsHyperlink piece = cut;
      piece.range = pieces[k];
      add(piece);
    }
  }
  return 1;
}

int32_t xlsHyperlinkList::shift(const xlsRange& block, int32_t rows, int32_t cols, bool keep) {
  xlsRange range(block);
  range.normalise();
  // The lines inserted before the block (an empty band) or deleted before it.
  xlsRange band(range);
  if (rows != 0) band.setRows(range.row1 + rows, range.row1 - 1);
  if (cols != 0) band.setCols(range.col1 + cols, range.col1 - 1);
  for (int32_t i = count() - 1; i >= 0; --i) {
    xlsRange r = m_items[static_cast<size_t>(i)].range;
    if (range.contains(r)) {
      r.offset(rows, cols);
      m_items[static_cast<size_t>(i)].range = r;
      continue;
    }
    if (!r.intersects(range)) {
      if (keep) continue;
      if (band.contains(r)) {
        removeAt(i);
        continue;
      }
      if (!r.intersects(band)) continue;
    }
    // Across the block's edge: the link stretches with the lines when its
    // columns (rows) lie within the band's.
    const int32_t c1 = std::max(r.col1, band.col1), c2 = std::min(r.col2, band.col2);
    if (rows != 0 && r.col1 == c1 && r.col2 == c2) r.row2 += rows;
    const int32_t r1 = std::max(r.row1, band.row1), r2 = std::min(r.row2, band.row2);
    if (cols != 0 && r.row1 == r1 && r.row2 == r2) r.col2 += cols;
    m_items[static_cast<size_t>(i)].range = r;
  }
  return 1;
}

void xlsHyperlinkList::copyInto(const xlsHyperlinkList& source, const xlsRange& sourceRange,
                                const xlsRange& destRange, bool moved) {
  // A copy of the list itself is taken first: appending may grow it.
  const std::vector<xlsHyperlink> items = source.m_items;
  for (const xlsHyperlink& link : items) {
    if (!link.range.intersects(sourceRange)) continue;
    xlsHyperlink copy = link;
    if (moved) {
      const xlsRange cell(destRange.row1 + link.range.row1 - sourceRange.row1,
                          destRange.col1 + link.range.col1 - sourceRange.col1);
      if (findRange(cell) != nullptr) clearIn(cell);
      copy.range = cell;
    }
    if (!add(copy)) return;
  }
}
