/*
 * Keeps a sheet's comments in one vector sorted by row, then column, with at most one a cell.
 * Lookups, edits and steps rest on the binary search of lowerBound, so an element out of order
 * could no longer be found. The pointers given out point into that vector and hold only until the
 * list next changes.
 */
#include "sheet/notes/xlsComment.h"

#include <utility>

#include "sheet/ranges/xlsRange.h"

namespace {
bool Before(const xlsComment& c, int32_t row, int32_t col) {
  return c.row < row || (c.row == row && c.col < col);
}
}  // namespace

// The answer stays within lo..hi throughout; m_items.size() means that all comments lie before the
// cell. With comments at (0,3), (2,1) and (2,4), asking for (2,2) tries index 1, which is before,
// then index 2, which is not, and gives 2.
size_t xlsCommentList::lowerBound(int32_t row, int32_t col) const {
  size_t lo = 0, hi = m_items.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (Before(m_items[mid], row, col)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

const xlsComment* xlsCommentList::find(int32_t row, int32_t col) const {
  const size_t i = lowerBound(row, col);
  if (i < m_items.size() && m_items[i].row == row && m_items[i].col == col) return &m_items[i];
  return nullptr;
}

// The caller may change the comment found, but not its row or col, which would break the order.
xlsComment* xlsCommentList::find(int32_t row, int32_t col) {
  return const_cast<xlsComment*>(static_cast<const xlsCommentList*>(this)->find(row, col));
}

bool xlsCommentList::set(const xlsComment& comment) {
  if (comment.row < 0 || comment.col < 0) return false;
  const size_t i = lowerBound(comment.row, comment.col);
  if (i < m_items.size() && m_items[i].row == comment.row && m_items[i].col == comment.col) {
    m_items[i] = comment;
    return true;
  }
  // Checked only for a new cell, so a full list still takes a replacement.
  if (count() >= kMaxComments) return false;
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(i), comment);
  return true;
}

bool xlsCommentList::remove(int32_t row, int32_t col) {
  const size_t i = lowerBound(row, col);
  if (i >= m_items.size() || m_items[i].row != row || m_items[i].col != col) return false;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

const xlsComment* xlsCommentList::next(int32_t row, int32_t col) const {
  if (row < 0) return at(0);
  size_t i = lowerBound(row, col);
  if (i < m_items.size() && m_items[i].row == row && m_items[i].col == col) ++i;
  return i < m_items.size() ? &m_items[i] : nullptr;
}

const xlsComment* xlsCommentList::stepForward(int32_t row, int32_t col) const {
  if (m_items.empty()) return nullptr;
  const size_t i = lowerBound(row, col);
  if (i >= m_items.size() || m_items[i].row != row || m_items[i].col != col) return &m_items.front();
  return i + 1 < m_items.size() ? &m_items[i + 1] : &m_items.front();
}

const xlsComment* xlsCommentList::stepBack(int32_t row, int32_t col) const {
  if (m_items.empty()) return nullptr;
  const size_t i = lowerBound(row, col);
  if (i >= m_items.size() || m_items[i].row != row || m_items[i].col != col) return &m_items.back();
  return i > 0 ? &m_items[i - 1] : &m_items.back();
}

const KrString& xlsCommentList::defaultAuthor() {
  if (m_authors.empty()) m_authors.push_back(KrString::fromCodePage(65001, "Corvane Corporation"));
  return m_authors.front();
}

void xlsCommentList::adjust(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rows,
                            int32_t cols, bool insert, bool byRows) {
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  const bool columns = !byRows;
  std::vector<xlsComment> kept;
  kept.reserve(m_items.size());
  for (xlsComment& c : m_items) {
    // 64-bit, so that adding a count cannot overflow before the grid check below.
    int64_t row = c.row, col = c.col;
    if (insert) {
      // Only the comments of the moved block move.
      if (columns) {
        if (col >= col1 && row >= row1 && row <= row2) col += cols;
      } else if (row >= row1 && col >= col1 && col <= col2) {
        row += rows;
      }
    } else if (columns) {
      if (row >= row1 && row <= row2) {
        // The counts are negative here: with col1 5 and cols -2, columns 3 and 4 lose their
        // comments and column 5 moves to 3.
        if (col >= static_cast<int64_t>(col1) + cols && col < col1)
          continue;  // in a deleted column
        if (col >= col1) col += cols;
      }
    } else if (col >= col1 && col <= col2) {
      if (row >= static_cast<int64_t>(row1) + rows && row < row1) continue;  // in a deleted row
      if (row >= row1) row += rows;
    }
    if (row < 0 || row > lastRow || col < 0 || col > lastCol) continue;
    c.row = static_cast<int32_t>(row);
    c.col = static_cast<int32_t>(col);
    kept.push_back(std::move(c));
  }
  m_items.clear();
  // Moving part of a row can upset the order, so each comment goes in again through set: (2,0)
  // moved down by 3 belongs behind an unmoved (2,5). If two end in one cell, the later one stays.
  for (const xlsComment& c : kept) set(c);
}
