// KrCellGrid (record type 58): the record through which a page list carries
// a table of cells, such as the page of a workbook: the grid's settings (the
// default row and column extents, the options, the page number, the
// orientation, the margins and the header and footer texts), the spans that
// give ranges of rows or columns an extent and a format, the rows of cells
// and the merged ranges with an index that finds a cell's range quickly. The
// grid owns everything it holds. Its rectangle is not part of the record.
//
// The body is a sequence of parts, each a record of its own:
//   59 settings: 17 bytes, [flag], [flag], [setting, three pairs, two texts]
//   60 a span: kind, first, last, extent, format, flag, [wide extent]
//   61 a row: cell count, then that many 62 parts (length 0: an empty cell)
//   62 a cell: format, text length n, flag, n units, [entries, [trailing]]
//   63 a merged range: first column, first row, last column, last row
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrDrawRecord.h"
#include "kwp/records/KrTextRun.h"
#include "kwp/records/KrViewerHeapNew.h"

class KrIODevice;
class KrRecordReader;

// A range of rows (kind 1) or columns (kind 0) with its extent and format.
class KrGridSpan {
 public:
  KR_VIEWER_HEAP_NEW

  static constexpr uint8_t kColumns = 0;
  static constexpr uint8_t kRows = 1;
  // The format index of a span without a format of its own.
  static constexpr uint16_t kNoFormat = 15;

  uint8_t kind = kColumns;
  int32_t first = 0;
  int32_t last = 0;
  uint16_t extent = 0;  // size of each row or column of the range
  uint16_t formatIndex = kNoFormat;
  uint8_t flag = 0;  // bit 0 of a row span: the rows are hidden
  int32_t wideExtent = 0;  // the extent at full width
};

// One cell: its format, text and stored values, and the selection's state.
class KrGridCell {
 public:
  KR_VIEWER_HEAP_NEW

  struct Entry {
    int32_t a;
    int32_t b;
    int32_t c;  // not stored
  };
  struct MarkPair {
    int32_t first;
    int32_t last;
  };

  int32_t read(KrRecordReader& body);
  int32_t write(KrIODevice* device) const;
  int64_t serialSize() const {
    return 4 + 11 + 2 * static_cast<int64_t>(text.length()) + 8 * static_cast<int64_t>(entries.count());
  }
  void addMarkPair(int32_t first, int32_t last) { markPairs.append(MarkPair{first, last}); }
  bool inMarkPairs(int32_t i) const;
  bool inMarkSpan(int32_t i) const { return markSpan[0] >= 0 && i >= markSpan[0] && i <= markSpan[1]; }
  void resetMarks() {
    markPairs.resize(0);
    markSpan[0] = markSpan[1] = -1;
  }
  // Sizes the character boxes to the text (new boxes 0).
  bool syncBoxes();

  uint16_t formatIndex = 0;
  KrString text;
  uint8_t flag = 0;
  KrTypedArray<Entry> entries;
  uint16_t trailing = 0;
  // The viewer's; not serialised.
  KrTypedArray<KrCharBox> charBoxes;
  KrTypedArray<MarkPair> markPairs;
  int32_t markSpan[2] = {-1, -1};
};

// One row: its cells by column; a null entry is an empty cell.
class KrGridRow {
 public:
  KR_VIEWER_HEAP_NEW

  KrGridRow() = default;
  ~KrGridRow() { resize(0); }
  KrGridRow(const KrGridRow&) = delete;
  KrGridRow& operator=(const KrGridRow&) = delete;

  int32_t count() const { return static_cast<int32_t>(cells.count()); }
  KrGridCell* cellAt(int32_t i) const {
    return i >= 0 && i < count() ? *cells.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // Sets the cell count: cells beyond n deleted, new slots empty.
  bool resize(int32_t n);
  // Stores the cell in slot i (growing the row); the old one is deleted.
  bool setCell(int32_t i, KrGridCell* cell);
  void resetMarks();
  int32_t write(KrIODevice* device) const;
  int64_t serialSize() const;

  KrTypedArray<KrGridCell*> cells;  // owned
};

// Merged cells: first and last column and row.
struct KrMergeRange {
  KR_VIEWER_HEAP_NEW
  int32_t firstColumn = 0;
  int32_t firstRow = 0;
  int32_t lastColumn = 0;
  int32_t lastRow = 0;

  bool covers(int32_t row, int32_t column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
};

// The merged ranges, sorted by first row then first column, their bounding
// box and, for a box of fewer than 16,384 cells, a table of the range that
// covers each cell.
class KrMergeIndex {
 public:
  KrMergeIndex() = default;
  ~KrMergeIndex() { clear(); }
  KrMergeIndex(const KrMergeIndex&) = delete;
  KrMergeIndex& operator=(const KrMergeIndex&) = delete;

  int32_t count() const { return static_cast<int32_t>(ranges.count()); }
  KrMergeRange* rangeAt(int32_t i) const {
    return i >= 0 && i < count() ? *ranges.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  bool append(KrMergeRange* range);
  void clear();
  // Sorts the ranges and builds the table (once; later calls do nothing
  // until a range is appended).
  void build();
  const KrMergeRange* find(int32_t row, int32_t column) const;
  bool hasTable() const { return m_pTable != nullptr; }

  KrTypedArray<KrMergeRange*> ranges;  // owned
  int32_t box[4] = {0, 0, 0, 0};       // least first column, greatest last column, least first row, greatest last row

 private:
  KrMergeRange** m_pTable = nullptr;  // owned block; entries borrowed
  bool m_bNoTable = true;
  bool m_bBuilt = false;
};

class KrCellGrid : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 58;
  static constexpr int32_t kPairValues = 6;

  KrCellGrid() = default;
  ~KrCellGrid() override;

  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  // Spans, in the order appended (ascending per kind by convention).
  int32_t spanCount() const { return static_cast<int32_t>(m_spans.count()); }
  KrGridSpan* spanAt(int32_t i) const {
    return i >= 0 && i < spanCount() ? *m_spans.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // The first span of the kind holding `index`; the search stops at the
  // first span of the kind that begins after it.
  KrGridSpan* spanAt(int32_t index, uint8_t kind) const;
  // A new span at the end; the extent is also its wide extent. Null when
  // memory runs out.
  KrGridSpan* appendSpan(uint8_t kind, int32_t first, int32_t last, uint16_t extent, uint8_t flag);
  void clearSpans();
  // The format of the row's span unless it is 15, else of the column's span,
  // else 15.
  uint16_t spanFormat(int32_t row, int32_t column) const;
  // The cell's format (its spans' for an empty or missing cell).
  uint16_t cellFormat(int32_t row, int32_t column) const;

  // Rows: rowCount() slots; a null slot is an empty row.
  int32_t rowSlots() const { return static_cast<int32_t>(m_rows.count()); }
  KrGridRow* rowAt(int32_t i) const {
    return i >= 0 && i < rowSlots() ? *m_rows.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  KrGridCell* cellAt(int32_t row, int32_t column) const {
    const KrGridRow* r = rowAt(row);
    return r != nullptr ? r->cellAt(column) : nullptr;
  }
  // Deletes the rows at and beyond n and sets the row array (and the row
  // count) to n entries.
  bool setRowCount(int32_t n);
  // Stores the row in slot i (the row array grows to hold it).
  bool setRow(int32_t i, KrGridRow* row);
  bool isRowHidden(int32_t row) const;
  bool isColumnHidden(int32_t column) const;

  const KrMergeRange* findMerge(int32_t row, int32_t column) const { return m_merges.find(row, column); }
  KrMergeIndex& merges() { return m_merges; }
  const KrMergeIndex& merges() const { return m_merges; }
  void clearCellMarks();

  // The settings of the newer format.
  void setSetting(uint8_t value) { setting = value; }
  void setPairs(const int32_t values[kPairValues]) {
    for (int32_t i = 0; i < kPairValues; ++i) pairs[i] = values[i];
  }
  void setFirstText(const KrString& text) { firstText = text; }
  void setSecondText(const KrString& text) { secondText = text; }

  // Grid settings, in record order.
  uint16_t rowExtent = 255;     // default extent of a row
  uint16_t columnExtent = 255;  // default extent of a column
  uint8_t option = 0;
  uint16_t gridOption = 0;
  uint16_t printOption = 0;
  uint16_t pageNumber = 0;
  uint16_t setting4 = 0;  // stored and kept
  uint32_t rowCount = 0;
  uint8_t emptyFlag = 0;  // the page has no used extent of its own
  uint8_t flag2 = 0;      // stored and kept
  uint8_t setting = 0;    // orientation: 1 landscape
  // Margins: left, right, top, bottom, header, footer.
  int32_t pairs[kPairValues] = {0, 0, 0, 0, 0, 0};
  KrString firstText;   // the header text
  KrString secondText;  // the footer text

 private:
  void clearRows();

  KrTypedArray<KrGridSpan*> m_spans;  // owned
  KrTypedArray<KrGridRow*> m_rows;    // owned
  KrMergeIndex m_merges;
};
