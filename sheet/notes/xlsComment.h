// xlsComment: a cell comment (its cell, author, text with rich-text runs and
// whether its box shows all the time); xlsCommentList: the comments of a
// sheet kept in walk order (by row, then column), one a cell. Rows and
// columns are full 32-bit values, so a comment far down a large grid never
// answers for another row.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"

struct xlsCommentRun {
  int32_t start = 0;  // UTF-16 units into the text
  int32_t fontIndex = -1;
  uint8_t bold = 0;
  uint8_t italic = 0;
};

class xlsComment {
 public:
  xlsComment() = default;
  xlsComment(int32_t row, int32_t col) : row(row), col(col) {}
  int32_t row = 0;
  int32_t col = 0;
  KrString author;
  KrString text;
  std::vector<xlsCommentRun> runs;
  uint8_t visible = 0;
  // The drawing object id of its box (0: none).
  uint32_t objectId = 0;
};

class xlsCommentList {
 public:
  int32_t count() const { return static_cast<int32_t>(m_items.size()); }
  // The i-th comment in walk order, or null.
  const xlsComment* at(int32_t i) const {
    return i >= 0 && i < count() ? &m_items[static_cast<size_t>(i)] : nullptr;
  }
  xlsComment* at(int32_t i) { return i >= 0 && i < count() ? &m_items[static_cast<size_t>(i)] : nullptr; }
  const xlsComment* find(int32_t row, int32_t col) const;
  xlsComment* find(int32_t row, int32_t col);
  // Adds the comment, replacing the one of its cell. False when the list is
  // full or the cell is not on the grid.
  bool set(const xlsComment& comment);
  // True when a comment was removed.
  bool remove(int32_t row, int32_t col);
  void clear() { m_items.clear(); }
  // The next comment after the cell in walk order (row -1: the first), or null.
  const xlsComment* next(int32_t row, int32_t col) const;
  // Stepping through the comments from a cell: the one after (before) the
  // cell's own comment, going round from the last to the first (the first
  // to the last); from a cell without a comment the first (the last). Null
  // only when there are none.
  const xlsComment* stepForward(int32_t row, int32_t col) const;
  const xlsComment* stepBack(int32_t row, int32_t col) const;

  // The authors the file lists, in its order.
  const std::vector<KrString>& authors() const { return m_authors; }
  void setAuthors(std::vector<KrString> authors) { m_authors = std::move(authors); }
  // The author of a new comment: the first author, which is "Corvane
  // Corporation" (then listed) while the sheet has none.
  const KrString& defaultAuthor();
  // Follows an insertion (insert) or deletion of rows (byRows) or columns:
  // an insertion moves every comment from row1 (column col1) on by rows
  // (cols); a deletion (negative counts) removes the comments of the
  // deleted lines before row1 (col1) inside the block's columns (rows) and
  // moves the block's comments behind them back. Comments pushed off the
  // grid are dropped.
  void adjust(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rows, int32_t cols,
              bool insert, bool byRows);

  static constexpr int32_t kMaxComments = 1 << 20;

 private:
  // The first position whose cell is not before (row, col).
  size_t lowerBound(int32_t row, int32_t col) const;
  std::vector<xlsComment> m_items;
  std::vector<KrString> m_authors;
};
