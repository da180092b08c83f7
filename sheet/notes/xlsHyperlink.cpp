/*
 * Adds hyperlinks at the end of a list and searches it from the back, so where ranges overlap the
 * link nearest the end answers.
 */
#include "sheet/notes/xlsHyperlink.h"

bool xlsHyperlinkList::add(const xlsHyperlink& link) {
  if (count() >= kMaxLinks) return false;
  m_items.push_back(link);
  return true;
}

const xlsHyperlink* xlsHyperlinkList::find(int32_t row, int32_t col) const {
  for (size_t i = m_items.size(); i-- > 0;) {
    const xlsRange& r = m_items[i].range;
    if (row >= r.row1 && row <= r.row2 && col >= r.col1 && col <= r.col2) return &m_items[i];
  }
  return nullptr;
}

// Compares the four edges as they stand, so a range with swapped corners does not match its
// ordered twin.
xlsHyperlink* xlsHyperlinkList::findRange(const xlsRange& range) {
  for (size_t i = m_items.size(); i-- > 0;) {
    const xlsRange& r = m_items[i].range;
    if (r.row1 == range.row1 && r.row2 == range.row2 && r.col1 == range.col1 && r.col2 == range.col2) {
      return &m_items[i];
    }
  }
  return nullptr;
}
