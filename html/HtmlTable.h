// HtmlTableGrid: the slots of an HTML table. Cells are placed row by row in
// page order, each in the first column its row leaves free of the cells
// reaching down from rows above; spans are bounded, the grid is bounded in
// all, and a later cell that runs into an earlier cell's rows shortens that
// cell's rowspan. Slots no cell covers become filler boxes.
//
// HtmlTableColumns: the column widths of a table from its cells' content
// widths (smallest and widest), their width attributes and the table's
// width, in twips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HtmlTableBox {
  int32_t column = 0, row = 0;  // first slot
  int32_t colspan = 1, rowspan = 1;
  int32_t cell = -1;  // index of the cell in page order; -1 for a filler
};

class HtmlTableGrid {
 public:
  static constexpr int32_t kMaxColspan = 1000;
  static constexpr int32_t kMaxRowspan = 65534;
  static constexpr int64_t kMaxSlots = 1000000;

  // Starts the next row.
  void beginRow();
  // Places the next cell of the current row; false when the table is over
  // its slot cap (the cell takes no place, nor does any later one).
  bool addCell(int32_t colspan, int32_t rowspan, int32_t cell);
  // Ends the table: spans cut at the last row, fillers made.
  void finish();

  int32_t columns() const { return m_columns; }
  int32_t rows() const { return m_rows; }
  bool full() const { return m_full; }
  const std::vector<HtmlTableBox>& boxes() const { return m_boxes; }
  // The box of a slot (an index into boxes()), -1 outside the grid.
  int32_t boxAt(int32_t column, int32_t row) const;

 private:
  std::vector<HtmlTableBox> m_boxes;
  // Per column: the box reaching down into the current row from above and
  // the row it ends before.
  std::vector<int32_t> m_downBox, m_downEnd;
  std::vector<int32_t> m_slots;  // after finish: rows x columns
  int32_t m_row = -1, m_next = 0;
  int32_t m_columns = 0, m_rows = 0;
  bool m_full = false;
};

struct HtmlTableColumnInput {
  int32_t column = 0, span = 1;
  int32_t minWidth = 0, maxWidth = 0;  // twips
  int32_t width = 0;                   // pixels; negative: percent; 0 unset
};

class HtmlTableColumns {
 public:
  static constexpr int32_t kMinColumn = 60;
  // `tableWidth`: pixels, negative percent, 0 unset. `available`: twips the
  // table may take when its width is unset or a percentage. Returns the
  // right edge of each column, strictly increasing from 0.
  static std::vector<int32_t> solve(int32_t columns, const std::vector<HtmlTableColumnInput>& cells,
                                    int32_t tableWidth, int32_t available);
};

// A length attribute: pixels, a negative percentage, or 0 when unset or
// not a number. Bounded to 100,000 pixels and 100 percent.
int32_t HtmlParseLengthAttribute(const std::string& text);
// A span attribute bounded to [1, limit]; unset or bad: 1 (0 for a rowspan
// of 0 too).
int32_t HtmlParseSpanAttribute(const std::string& text, int32_t limit);
