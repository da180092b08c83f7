// A stand-in for the document model's table code: each table frame (type
// 15) is a grid of cell frames (type 16, one text line each) in rows of a
// fixed height, laid out from the table frame's top. Splitting moves rows
// into a continuation table that shares the table id. The stand-in owns
// the cell frames; the table frames belong to the document as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/layout/KwpTableCode.h"

// Registers itself as the active table code while it exists and answers layout's table queries
// from a list of records, one per table part. Lookups scan that list by frame pointer, either for
// a table frame or for the cell that holds a given text. Splitting creates an empty part first,
// then moves rows between records. Changes to rows or row height end by recomputing cell
// rectangles and the table frame's bottom. The order of the records matters, because it decides
// which part continues which.
class KwpFakeTables : public KwpTableCode {
 public:
  // One part of a table; parts of the same table have equal ids. Each row must hold exactly as
  // many cells as the column count, since lookups index rows by that count.
  struct Table {
    KwpFrame* frame;
    int32_t id;
    int32_t columns;
    int32_t rowHeight;
    int32_t splitKind;
    std::vector<std::vector<KwpFrame*>> rows;
  };

  KwpFakeTables() { install(this); }
  // Uninstalls before the cells go, so the installed pointer does not outlive the grid it answers
  // from.
  ~KwpFakeTables() override {
    install(nullptr);
    m_cells.clear();
  }

  // Gives a table frame rows x columns cells; the frame's height follows.
  KwpFrame* addTable(KwpFrame* frame, int32_t rows, int32_t columns, int32_t rowHeight,
                     int32_t tableId) {
    Table t{frame, tableId, columns, rowHeight, 0, {}};
    for (int32_t r = 0; r < rows; ++r) {
      std::vector<KwpFrame*> row;
      for (int32_t c = 0; c < columns; ++c) row.push_back(newCell(r, c));
      t.rows.push_back(row);
    }
    m_tables.push_back(t);
    relayout(m_tables.back());
    return frame;
  }
  // The pointer goes into the vector, so it holds only until a record is added or removed.
  Table* find(KwpFrame* frame) {
    for (Table& t : m_tables) {
      if (t.frame == frame) return &t;
    }
    return nullptr;
  }
  KwpFrame* cell(KwpFrame* table, int32_t r, int32_t c) { return cellAt(table, r, c); }
  int32_t createdContinuations() const { return m_created; }
  // Changes this part alone; a continuation keeps the height it copied when it was created.
  void setRowHeight(KwpFrame* table, int32_t height) {
    if (Table* t = find(table)) {
      t->rowHeight = height;
      relayout(*t);
    }
  }

  // ---- KwpTableCode ----
  KwpFrame* firstCellFrame(KwpFrame* table) override {
    Table* t = find(table);
    return t != nullptr && !t->rows.empty() ? t->rows.front().front() : nullptr;
  }
  KwpFrame* lastCellFrame(KwpFrame* table) override {
    Table* t = find(table);
    return t != nullptr && !t->rows.empty() ? t->rows.back().back() : nullptr;
  }
  KwpFrame* nextCellFrame(KwpFrame* cellFrame) override { return stepCell(cellFrame, 1); }
  KwpFrame* prevCellFrame(KwpFrame* cellFrame) override { return stepCell(cellFrame, -1); }
  KwpFrame* tableFrameOf(KwpFrame* cellFrame) override {
    int32_t r, c;
    Table* t = locate(cellFrame, &r, &c);
    return t != nullptr ? t->frame : nullptr;
  }
  // Stays within one part: a cell in a continuation's first row gets null, not the cell at the end
  // of the part before.
  KwpFrame* cellAbove(KwpFrame* cellFrame) override {
    int32_t r, c;
    Table* t = locate(cellFrame, &r, &c);
    return t != nullptr && r > 0 ? t->rows[r - 1][c] : nullptr;
  }
  int32_t cellContinuation(KwpFrame* cellFrame) override {
    return continuingCell(cellFrame) != nullptr ? 1 : 0;
  }
  KwpFrame* continuingCell(KwpFrame* cellFrame) override {
    int32_t r, c;
    Table* t = locate(cellFrame, &r, &c);
    // Only cells in a part's last row can continue; text in earlier rows ends in its own cell.
    if (t == nullptr || r + 1 != static_cast<int32_t>(t->rows.size())) return nullptr;
    for (Table& other : m_tables) {
      // Takes the first later record with the same id, skipping parts without rows and frames with
      // a negative top. After a 2 by 2 table is split at row 1, cell (0,1) of the first part
      // continues in cell (0,1) of the second.
      if (&other != t && other.id == t->id && !other.rows.empty() && other.frame->m_rect.top >= 0 &&
          isAfter(other, *t)) {
        return other.rows.front()[c];
      }
    }
    return nullptr;
  }
  int32_t tableId(KwpFrame* table) override {
    Table* t = find(table);
    return t != nullptr ? t->id : 0;
  }
  bool hasRecord(KwpFrame* table) override { return find(table) != nullptr; }
  int32_t rowCount(KwpFrame* table) override {
    Table* t = find(table);
    return t != nullptr ? static_cast<int32_t>(t->rows.size()) : 0;
  }
  int32_t splitKind(KwpFrame* table) override {
    Table* t = find(table);
    return t != nullptr ? t->splitKind : 0;
  }
  // Gives the first row that ends below the limit, or -1 if all fit. With top 2000, rows of 300
  // and limit 2500, row 0 ends at 2300 and row 1 at 2600, so the answer is 1. A row ending exactly
  // on the limit still fits, and 0 means not even the first row does.
  int32_t findSplitRow(KwpFrame* table, int32_t bottom, int32_t /*mode*/) override {
    Table* t = find(table);
    if (t == nullptr) return -1;
    for (size_t r = 0; r < t->rows.size(); ++r) {
      if (rowBottom(table, static_cast<int32_t>(r)) > bottom) return static_cast<int32_t>(r);
    }
    return -1;
  }
  int32_t rowBottom(KwpFrame* table, int32_t row) override {
    Table* t = find(table);
    return t != nullptr ? table->m_rect.top + (row + 1) * t->rowHeight : 0;
  }
  int32_t firstCellTop(KwpFrame* table) override {
    KwpFrame* c = firstCellFrame(table);
    return c != nullptr ? c->m_rect.top : table->m_rect.top;
  }
  // Shifts the cells only. The table frame keeps its place, and the next relayout sets the cells
  // from that frame's top again.
  void moveCells(KwpFrame* table, int32_t dy) override {
    Table* t = find(table);
    if (t == nullptr) return;
    for (auto& row : t->rows) {
      for (KwpFrame* c : row) {
        c->m_rect.top += dy;
        c->m_rect.bottom += dy;
      }
    }
  }
  // The new part starts with no rows and the full rectangle of its source; its height becomes
  // right once rows are moved in.
  KwpFrame* createContinuation(KwpDoc* doc, KwpPage* page, KwpFrame* table,
                               int32_t /*row*/) override {
    Table* t = find(table);
    if (t == nullptr) return nullptr;
    KwpFrame* f = doc->createFrame(kKwpFrameTable);
    f->m_rect = table->m_rect;
    f->setPage(page, 0);
    ++m_created;
    // Copied out before the push, which may reallocate the vector and leave t dangling.
    Table copy{f, t->id, t->columns, t->rowHeight, t->splitKind, {}};
    m_tables.push_back(copy);
    return f;
  }
  bool moveRowsToContinuation(KwpFrame* table, int32_t row, KwpFrame* continuation) override {
    Table* t = find(table);
    Table* c = find(continuation);
    // A row equal to the row count is accepted and moves nothing; row 0 moves everything.
    if (t == nullptr || c == nullptr || row < 0 || row > static_cast<int32_t>(t->rows.size())) {
      return false;
    }
    // Inserted at the front, so moved rows precede any the continuation already holds.
    c->rows.insert(c->rows.begin(), t->rows.begin() + row, t->rows.end());
    t->rows.erase(t->rows.begin() + row, t->rows.end());
    relayout(*t);
    relayout(*c);
    return true;
  }
  // Pulls back as many whole rows as the room allows: 700 with rows of 300 gives two. The room is
  // read but not reduced, and an emptied continuation keeps its record until it is removed.
  int32_t moveRowsBack(KwpFrame* table, KwpFrame* continuation, int32_t* room) override {
    Table* t = find(table);
    Table* c = find(continuation);
    if (t == nullptr || c == nullptr || room == nullptr || t->rowHeight <= 0) return 0;
    int32_t n = *room / t->rowHeight;
    if (n > static_cast<int32_t>(c->rows.size())) n = static_cast<int32_t>(c->rows.size());
    if (n <= 0) return 0;
    t->rows.insert(t->rows.end(), c->rows.begin(), c->rows.begin() + n);
    c->rows.erase(c->rows.begin(), c->rows.begin() + n);
    relayout(*t);
    relayout(*c);
    return 1;
  }
  // Drops the record only; the frame itself is left to its document.
  void removeContinuation(KwpFrame* continuation) override {
    for (size_t i = 0; i < m_tables.size(); ++i) {
      if (m_tables[i].frame == continuation) {
        m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  int32_t rowOfCell(KwpFrame* table, KwpFrame* cellFrame) override {
    int32_t r, c;
    Table* t = locate(cellFrame, &r, &c);
    return t != nullptr && t->frame == table ? r : -1;
  }
  KwpFrame* cellAt(KwpFrame* table, int32_t row, int32_t column) override {
    Table* t = find(table);
    if (t == nullptr || row < 0 || row >= static_cast<int32_t>(t->rows.size()) || column < 0 ||
        column >= t->columns) {
      return nullptr;
    }
    return t->rows[row][column];
  }
  int32_t columnOfCell(KwpFrame* cellFrame) override {
    int32_t r, c;
    return locate(cellFrame, &r, &c) != nullptr ? c : -1;
  }

  // The text of a cell's line ("r,c" when made).
  static std::string textOf(KwpFrame* cellFrame) {
    std::string s;
    KwpLine* l = KwpFrame::firstLine(cellFrame);
    for (int32_t i = 0; l != nullptr && i < l->getCount(); ++i) {
      s += static_cast<char>(l->getAt(i)->code);
    }
    return s;
  }

 private:
  KwpFrame* newCell(int32_t r, int32_t c) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = kKwpFrameCell;
    f->setContent(f->createContent(kKwpFrameCell));
    std::string text = std::to_string(r) + "," + std::to_string(c);
    KwpItemList* cells = new KwpItemList(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
      cells->cellAt(static_cast<int32_t>(i))->code = static_cast<uint16_t>(text[i]);
    }
    KwpLine* line = new KwpLine();
    line->setCells(cells);
    line->setFlag(kKwpLineParaPos, 3);
    f->linkedText()->append(line);
    // Ownership stays in this list when rows move between parts, so moving them only copies
    // pointers.
    m_cells.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  void relayout(Table& t) {
    KrRect& r = t.frame->m_rect;
    // Integer division: a remainder stays uncovered at the right edge. A table from 1440 to 9000
    // with two columns gets cells 3780 wide.
    int32_t width = t.columns > 0 ? (r.right - r.left) / t.columns : 0;
    for (size_t row = 0; row < t.rows.size(); ++row) {
      for (int32_t c = 0; c < t.columns; ++c) {
        KwpFrame* cell = t.rows[row][c];
        int32_t top = r.top + static_cast<int32_t>(row) * t.rowHeight;
        cell->m_rect = KrRect(r.left + c * width, top, r.left + (c + 1) * width, top + t.rowHeight);
      }
    }
    r.bottom = r.top + static_cast<int32_t>(t.rows.size()) * t.rowHeight;
  }
  // Row and column are written only on a match, so callers must test the result before using them.
  Table* locate(KwpFrame* cellFrame, int32_t* row, int32_t* column) {
    for (Table& t : m_tables) {
      for (size_t r = 0; r < t.rows.size(); ++r) {
        for (int32_t c = 0; c < t.columns; ++c) {
          if (t.rows[r][c] == cellFrame) {
            *row = static_cast<int32_t>(r);
            *column = c;
            return &t;
          }
        }
      }
    }
    return nullptr;
  }
  KwpFrame* stepCell(KwpFrame* cellFrame, int32_t step) {
    int32_t r, c;
    Table* t = locate(cellFrame, &r, &c);
    if (t == nullptr) return nullptr;
    // Cells count row by row: in a 2 by 2 table, one step on from (0,1) gives index 2, which is
    // (1,0). Stepping past either end gives null and does not enter another part.
    int32_t k = r * t->columns + c + step;
    int32_t n = static_cast<int32_t>(t->rows.size()) * t->columns;
    return k >= 0 && k < n ? t->rows[k / t->columns][k % t->columns] : nullptr;
  }
  // Parts of one table follow each other in the order they were made.
  bool isAfter(const Table& a, const Table& b) const { return &a > &b; }

  KwpFrameList m_cells;  // owns the cell frames
  std::vector<Table> m_tables;
  int32_t m_created = 0;
};
