/*
 * Converts a grid of cells to and from nested records and answers lookups on it. Reading drops the
 * old contents, sends each part to the branch for its type, and sorts and indexes the merged
 * ranges once the last part is in. Writing emits the same parts, with zero-length parts as
 * placeholders that keep rows and cells in position. The size functions repeat the layout as plain
 * arithmetic, so a change to a written field has to be made in the reader, the writer and the size
 * together. Rows, cells, spans and ranges are raw pointers owned by their arrays, and the storing
 * functions take ownership even when they fail.
 */
#include "kwp/records/KrCellGrid.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "common/streams/KrRecordStream.h"

namespace {

// These type numbers are stored in the stream, so read() and write() must keep using the same
// values.
constexpr uint8_t kPartSettings = 59;
constexpr uint8_t kPartSpan = 60;
constexpr uint8_t kPartRow = 61;
constexpr uint8_t kPartCell = 62;
constexpr uint8_t kPartMerge = 63;
// A merge table is built for boxes below this many bytes (4 per cell).
constexpr int64_t kMergeTableLimit = 65536;

// True only when a sorts strictly after b; ranges with the same first row and column are not
// greater either way, which keeps build()'s sort stable.
bool Greater(const KrMergeRange* a, const KrMergeRange* b) {
  return a->firstRow > b->firstRow || (a->firstRow == b->firstRow && a->firstColumn > b->firstColumn);
}

}  // namespace

// ---- cells

bool KrGridCell::inMarkPairs(int32_t i) const {
  // Both ends of a pair are inclusive, and the pairs need no order because they are tested one by
  // one until one matches.
  for (uint32_t k = 0; k < markPairs.count(); ++k) {
    const MarkPair* p = markPairs.elementAt(k);
    if (i >= p->first && i <= p->last) return true;
  }
  return false;
}

bool KrGridCell::syncBoxes() {
  const uint32_t n = static_cast<uint32_t>(text.length());
  const uint32_t had = charBoxes.count();
  // The array is sized in bytes but counted in elements. When text grows from 3 to 5 units, boxes
  // 0 to 2 keep their values and only 3 and 4 are zeroed; when it shrinks, the loop below does not
  // run.
  if (!charBoxes.resize(n * static_cast<uint32_t>(sizeof(KrCharBox)))) return false;
  for (uint32_t i = had; i < n; ++i) *charBoxes.elementAt(i) = KrCharBox{0, 0, 0, 0};
  return true;
}

int32_t KrGridCell::read(KrRecordReader& body) {
  uint16_t n = 0;
  body.u16(&formatIndex);
  body.u16(&n);
  body.u8(&flag);
  KrTypedArray<uint16_t> units;
  if (n > 0 && body.units(&units, n)) {
    text = KrString();
    text.setUnicodeCodes(units.elementAt(0), n);
  }
  // The format, text length and flag take 5 bytes and each text unit 2. A body that ends here has
  // no entries, which is accepted as a short form.
  const uint32_t base = 5 + 2u * n;
  if (!body.failed() && body.longerThan(base)) {
    uint32_t k = 0;
    body.u32(&k);
    entries.resize(0);
    // An entry takes 8 bytes in the stream but has three fields in memory. Testing the stream size
    // first means a count larger than the body could hold allocates nothing.
    if (k > 0 && body.has(8 * static_cast<uint64_t>(k)) && entries.resize(k * static_cast<uint32_t>(sizeof(Entry)))) {
      for (uint32_t i = 0; i < k; ++i) {
        Entry* e = entries.elementAt(i);
        // The third field has no bytes in the record, so it gets its value here.
        e->c = 0;
        body.i32(&e->a);
        body.i32(&e->b);
      }
    }
    if (!body.failed() && body.longerThan(9 + 2u * n + 8 * entries.count())) body.u16(&trailing);
  }
  return static_cast<int32_t>(body.consumed());
}

int32_t KrGridCell::write(KrIODevice* device) const {
  KrRecordWriter body(device, kPartCell);
  // The length field has 16 bits, so at most 65535 units are written and the count always matches
  // the units that follow it.
  const uint32_t n = text.length() > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(text.length());
  body.u16(formatIndex);
  body.u16(static_cast<uint16_t>(n));
  body.u8(flag);
  body.text(text, n);
  // The entry count and the trailing value are written even when zero, so a written cell has the
  // long form. Three units and two entries give 5 + 6 + 4 + 16 + 2 = 33 bytes of body;
  // serialSize() adds the 4-byte header for 37.
  body.u32(entries.count());
  for (uint32_t i = 0; i < entries.count(); ++i) {
    body.i32(entries.elementAt(i)->a);
    body.i32(entries.elementAt(i)->b);
  }
  body.u16(trailing);
  return body.finish();
}

// ---- rows

bool KrGridRow::resize(int32_t n) {
  if (n < 0) return false;
  const int32_t old = count();
  for (int32_t i = n; i < old; ++i) {
    // Slots are nulled as their cells are deleted, so if the array resize below fails, no slot is
    // left pointing at freed memory.
    delete *cells.elementAt(static_cast<uint32_t>(i));
    *cells.elementAt(static_cast<uint32_t>(i)) = nullptr;
  }
  if (!cells.resize(static_cast<uint32_t>(n) * sizeof(KrGridCell*))) return false;
  for (int32_t i = old; i < n; ++i) *cells.elementAt(static_cast<uint32_t>(i)) = nullptr;
  return true;
}

bool KrGridRow::setCell(int32_t i, KrGridCell* cell) {
  // The row owns the cell from the call on: a negative index or a failed growth deletes it, so the
  // caller must not use it after false.
  if (i < 0 || (i >= count() && !resize(i + 1))) {
    delete cell;
    return false;
  }
  KrGridCell** slot = cells.elementAt(static_cast<uint32_t>(i));
  // Storing the cell a slot already holds must not delete it.
  if (*slot != cell) delete *slot;
  *slot = cell;
  return true;
}

void KrGridRow::resetMarks() {
  for (int32_t i = 0; i < count(); ++i) {
    if (KrGridCell* c = cellAt(i)) c->resetMarks();
  }
}

// Counts the 2-byte cell count and the cells, but not the row's own record header, which the
// grid's serialSize() adds.
int64_t KrGridRow::serialSize() const {
  int64_t bytes = 2;
  for (int32_t i = 0; i < count(); ++i) {
    const KrGridCell* cell = cellAt(i);
    bytes += cell != nullptr ? cell->serialSize() : kKrRecordHeaderSize;
  }
  return bytes;
}

int32_t KrGridRow::write(KrIODevice* device) const {
  KrRecordWriter body(device, kPartRow);
  const int32_t n = count() > 0xFFFF ? 0xFFFF : count();
  body.u16(static_cast<uint16_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const KrGridCell* cell = cellAt(i);
    if (cell != nullptr) {
      body.nested(cell->write(device));
    } else {
      // An empty cell still gets a zero-length part, because the reader derives a cell's column
      // from its place in the sequence.
      KrRecordWriter empty(device, kPartCell);
      body.nested(empty.finish());
    }
  }
  return body.finish();
}

// ---- merged ranges

bool KrMergeIndex::append(KrMergeRange* range) {
  if (range == nullptr) return false;
  // The index owns the range from here on and deletes it if the array cannot grow.
  if (!ranges.append(range)) {
    delete range;
    return false;
  }
  // Marks the order and box as out of date, so that the next build() does its work again.
  m_bBuilt = false;
  return true;
}

void KrMergeIndex::clear() {
  for (uint32_t i = 0; i < ranges.count(); ++i) delete *ranges.elementAt(i);
  ranges.resize(0);
  KrFree(m_pTable);
  m_pTable = nullptr;
  m_bNoTable = true;
  m_bBuilt = false;
  std::memset(box, 0, sizeof box);
}

void KrMergeIndex::build() {
  if (m_bBuilt) return;
  KrFree(m_pTable);
  m_pTable = nullptr;
  m_bNoTable = true;
  if (count() == 0) {
    std::memset(box, 0, sizeof box);
    return;
  }
  // A stable insertion sort: a range goes after those that are not greater.
  for (int32_t i = 1; i < count(); ++i) {
    KrMergeRange* r = rangeAt(i);
    int32_t j = i - 1;
    while (j >= 0 && Greater(rangeAt(j), r)) {
      *ranges.elementAt(static_cast<uint32_t>(j + 1)) = rangeAt(j);
      --j;
    }
    *ranges.elementAt(static_cast<uint32_t>(j + 1)) = r;
  }
  // Starts the box inside out, so the first range replaces all four limits.
  box[0] = box[2] = INT32_MAX;
  box[1] = box[3] = INT32_MIN;
  for (int32_t i = 0; i < count(); ++i) {
    const KrMergeRange* r = rangeAt(i);
    if (r->firstColumn < box[0]) box[0] = r->firstColumn;
    if (r->lastColumn > box[1]) box[1] = r->lastColumn;
    if (r->firstRow < box[2]) box[2] = r->firstRow;
    if (r->lastRow > box[3]) box[3] = r->lastRow;
  }
  // Computed in 64 bits because the distance between two 32-bit limits may not fit in 32. A lone
  // range whose last column precedes its first gives a count of zero or less and so no table.
  const int64_t columns = static_cast<int64_t>(box[1]) - box[0] + 1;
  const int64_t rows = static_cast<int64_t>(box[3]) - box[2] + 1;
  // The limit counts 4 bytes a cell whatever the pointer size. A box of 128 by 127 cells gives
  // 65024 and gets a table; 128 by 128 gives 65536 and does not.
  if (columns > 0 && rows > 0 && columns * rows * 4 < kMergeTableLimit) {
    const int32_t bytes = static_cast<int32_t>(columns * rows * static_cast<int64_t>(sizeof(KrMergeRange*)));
    m_pTable = static_cast<KrMergeRange**>(KrCalloc(1, bytes));
    // Without memory for the table the index still counts as built, and find() searches the sorted
    // ranges instead.
    if (m_pTable != nullptr) {
      m_bNoTable = false;
      for (int32_t i = 0; i < count(); ++i) {
        KrMergeRange* r = rangeAt(i);
        for (int64_t row = r->firstRow; row <= r->lastRow; ++row) {
          for (int64_t col = r->firstColumn; col <= r->lastColumn; ++col) {
            if (row < box[2] || row > box[3] || col < box[0] || col > box[1]) continue;
            // Where ranges overlap, the later one in sorted order overwrites the earlier, the same
            // choice find() makes by scanning backwards. Cells are laid out row by row: with
            // columns 2 to 5 and first row 10, row 11 column 3 is slot 1 * 4 + 1 = 5.
            m_pTable[(row - box[2]) * columns + (col - box[0])] = r;
          }
        }
      }
    }
  }
  m_bBuilt = true;
}

const KrMergeRange* KrMergeIndex::find(int32_t row, int32_t column) const {
  const int32_t n = count();
  if (n == 0) return nullptr;
  // The box is only meaningful after build(). This test also keeps the table index below within
  // the table.
  if (m_bBuilt && (column < box[0] || column > box[1] || row < box[2] || row > box[3])) return nullptr;
  if (m_pTable != nullptr && !m_bNoTable) {
    const int64_t columns = static_cast<int64_t>(box[1]) - box[0] + 1;
    return m_pTable[(static_cast<int64_t>(row) - box[2]) * columns + (column - box[0])];
  }
  int32_t from = n - 1;
  // With fewer than three ranges the scan simply starts at the last one. Otherwise ranges that
  // begin below the row are skipped: for first rows 0, 2, 2, 7 and row 3 the search ends at index
  // 2.
  if (m_bBuilt && n >= 3) {
    // The last range whose first row is at most the row, then past those of
    // that row whose first column is at most the column.
    int32_t lo = 0, hi = n - 1, at = -1;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (rangeAt(mid)->firstRow <= row) {
        at = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    if (at < 0) return nullptr;
    from = at;
  }
  // The scan may have to go back to the first range, since a tall range that starts many rows
  // earlier can still cover the cell.
  for (int32_t i = from; i >= 0; --i) {
    const KrMergeRange* r = rangeAt(i);
    if (r->covers(row, column)) return r;
  }
  return nullptr;
}

// ---- the grid

KrCellGrid::~KrCellGrid() {
  clearSpans();
  clearRows();
}

KrGridSpan* KrCellGrid::appendSpan(uint8_t kind, int32_t first, int32_t last, uint16_t extent,
                                   uint8_t flag) {
  KrGridSpan* span = new KrGridSpan();
  if (span == nullptr) return nullptr;
  span->kind = kind;
  span->first = first;
  span->last = last;
  span->extent = extent;
  // A span appended with extent 0 therefore counts as hidden until its wide extent is set.
  span->wideExtent = extent;
  span->flag = flag;
  if (!m_spans.append(span)) {
    delete span;
    return nullptr;
  }
  return span;
}

void KrCellGrid::clearSpans() {
  for (uint32_t i = 0; i < m_spans.count(); ++i) delete *m_spans.elementAt(i);
  m_spans.resize(0);
}

KrGridSpan* KrCellGrid::spanAt(int32_t index, uint8_t kind) const {
  for (int32_t i = 0; i < spanCount(); ++i) {
    KrGridSpan* s = spanAt(i);
    if (s->kind != kind) continue;
    // Relies on the spans of a kind being in ascending order, which nothing here enforces. With
    // rows 0-4 and 10-12, index 7 stops at the second span; were 10-12 stored first, index 2 would
    // find nothing.
    if (s->first > index) return nullptr;
    if (index <= s->last) return s;
  }
  return nullptr;
}

uint16_t KrCellGrid::spanFormat(int32_t row, int32_t column) const {
  const KrGridSpan* r = spanAt(row, KrGridSpan::kRows);
  if (r != nullptr && r->formatIndex != KrGridSpan::kNoFormat) return r->formatIndex;
  const KrGridSpan* c = spanAt(column, KrGridSpan::kColumns);
  // No test for 15 is needed here, since the result would be the same value.
  if (c != nullptr) return c->formatIndex;
  return KrGridSpan::kNoFormat;
}

uint16_t KrCellGrid::cellFormat(int32_t row, int32_t column) const {
  const KrGridRow* r = rowAt(row);
  if (r != nullptr && column >= 0 && column < r->count()) {
    const KrGridCell* cell = r->cellAt(column);
    // A cell that exists decides the format by itself, whatever its index; the spans count only
    // where there is no cell.
    return cell != nullptr ? cell->formatIndex : spanFormat(row, column);
  }
  return spanFormat(row, column);
}

void KrCellGrid::clearRows() {
  for (uint32_t i = 0; i < m_rows.count(); ++i) delete *m_rows.elementAt(i);
  m_rows.resize(0);
}

bool KrCellGrid::setRowCount(int32_t n) {
  if (n < 0) return false;
  const int32_t old = rowSlots();
  for (int32_t i = n; i < old; ++i) {
    delete *m_rows.elementAt(static_cast<uint32_t>(i));
    *m_rows.elementAt(static_cast<uint32_t>(i)) = nullptr;
  }
  if (!m_rows.resize(static_cast<uint32_t>(n) * sizeof(KrGridRow*))) return false;
  for (int32_t i = old; i < n; ++i) *m_rows.elementAt(static_cast<uint32_t>(i)) = nullptr;
  rowCount = static_cast<uint32_t>(n);
  return true;
}

bool KrCellGrid::setRow(int32_t i, KrGridRow* row) {
  // Growing goes through setRowCount(), so storing a row past the end also raises rowCount to i +
  // 1. The row is deleted on failure, as in KrGridRow::setCell().
  if (i < 0 || (i >= rowSlots() && !setRowCount(i + 1))) {
    delete row;
    return false;
  }
  KrGridRow** slot = m_rows.elementAt(static_cast<uint32_t>(i));
  if (*slot != row) delete *slot;
  *slot = row;
  return true;
}

bool KrCellGrid::isRowHidden(int32_t row) const {
  const KrGridSpan* s = spanAt(row, KrGridSpan::kRows);
  // Both extents must be 0: a span with extent 0 but a wide extent above 0 is shown, and so is a
  // row outside every span.
  return s != nullptr && s->extent == 0 && s->wideExtent == 0;
}

bool KrCellGrid::isColumnHidden(int32_t column) const {
  const KrGridSpan* s = spanAt(column, KrGridSpan::kColumns);
  return s != nullptr && s->extent == 0 && s->wideExtent == 0;
}

void KrCellGrid::clearCellMarks() {
  for (int32_t i = 0; i < rowSlots(); ++i) {
    if (KrGridRow* r = rowAt(i)) r->resetMarks();
  }
}

int32_t KrCellGrid::read(KrIODevice* device, uint32_t length) {
  clearSpans();
  clearRows();
  m_merges.clear();
  int32_t rowsRead = 0;
  KrReadRecords(device, length, [&](uint8_t part, uint32_t size) {
    KrRecordReader body(device, size);
    switch (part) {
      case kPartSettings: {
        body.u16(&rowExtent);
        body.u16(&columnExtent);
        body.u8(&option);
        body.u16(&gridOption);
        body.u16(&printOption);
        body.u16(&pageNumber);
        body.u16(&setting4);
        body.u32(&rowCount);
        // The fields above take 17 bytes. Each later group is read only when the body goes on past
        // the previous one, so a shorter record leaves those members as they were.
        if (body.longerThan(17)) body.u8(&emptyFlag);
        if (body.longerThan(18)) body.u8(&flag2);
        if (body.longerThan(19)) {
          body.u8(&setting);
          for (int32_t& v : pairs) body.i32(&v);
          body.text16(&firstText);
          body.text16(&secondText);
        }
        // The row array takes one slot per row, but never more than the
        // grid's region could hold row parts for: a huge count from the file
        // allocates nothing it cannot fill (the rows beyond are empty).
        const uint32_t stored = rowCount;
        const uint64_t room = length / kKrRecordHeaderSize + 1;
        // For example, a grid of 400 bytes with 4-byte headers has room for 101 slots, even if the
        // file claims a million rows.
        setRowCount(static_cast<int32_t>(stored < room ? stored : room));
        // setRowCount() has just set rowCount to the number of slots; the stored count is put back
        // so that write() gives out the number that was read.
        rowCount = stored;
        break;
      }
      case kPartSpan: {
        // A zero-length span is the placeholder write() emits for a grid without spans.
        if (size == 0) break;
        auto* span = new KrGridSpan();
        if (span == nullptr) break;
        body.u8(&span->kind);
        body.i32(&span->first);
        body.i32(&span->last);
        body.u16(&span->extent);
        body.u16(&span->formatIndex);
        body.u8(&span->flag);
        // The six fields above take 14 bytes; a record that ends there has no wide extent and uses
        // the plain one.
        span->wideExtent = span->extent;
        if (size >= 15) body.i32(&span->wideExtent);
        if (!m_spans.append(span)) delete span;
        break;
      }
      case kPartRow: {
        // Rows go to successive slots below the row count; the array is not
        // grown by row parts.
        const int32_t slot = rowsRead++;
        // The counter has already moved on, so an empty part still uses up its slot. The settings
        // part must come before the rows, since until then there are no slots and row parts are
        // dropped.
        if (slot >= rowSlots() || size == 0) break;  // an empty row keeps its empty slot
        auto* row = new KrGridRow();
        if (row == nullptr) break;
        uint16_t c = 0;
        body.u16(&c);
        // Even an empty cell needs a header, so the bytes left limit the count: 40 bytes hold at
        // most 10 cells, whatever the count field says.
        const uint32_t room = body.left() / kKrRecordHeaderSize;
        const int32_t cells = c < room ? c : static_cast<int32_t>(room);
        if (!row->resize(cells)) {
          delete row;
          break;
        }
        int32_t stored = 0;
        // Cells are read straight from the device and not through body, so the bytes used are
        // tallied here, starting with the 2 of the cell count.
        uint64_t consumed = 2;
        for (int32_t i = 0; i < cells && consumed + kKrRecordHeaderSize <= size; ++i) {
          const int32_t at = device->tell();
          uint8_t type = 0;
          uint32_t cellLength = 0;
          if (KrReadRecordHeader(device, &type, &cellLength) != kKrRecordHeaderSize || type != kPartCell) break;
          consumed += kKrRecordHeaderSize;
          const uint64_t left = size - consumed;
          // A cell that claims more than the row has left is cut to the row's end, so it cannot
          // read into the next part.
          const uint32_t cellBody = cellLength > left ? static_cast<uint32_t>(left) : cellLength;
          if (cellBody != 0) {
            auto* cell = new KrGridCell();
            if (cell != nullptr) {
              KrRecordReader cellReader(device, cellBody);
              cell->read(cellReader);
              row->setCell(i, cell);
            }
          }
          // Empty cells count too: their slot stays null but keeps the columns after it in place.
          stored = i + 1;
          consumed += cellBody;
          // Moves to the cell's end by its header and not by what the cell consumed, so extra
          // bytes at the end of a cell are skipped.
          device->seek(static_cast<int32_t>(at + kKrRecordHeaderSize + static_cast<int64_t>(cellBody)));
        }
        // Drops the slots for cells that were announced but not found.
        row->resize(stored);
        setRow(slot, row);
        break;
      }
      case kPartMerge: {
        if (size == 0) break;
        auto* range = new KrMergeRange();
        if (range == nullptr) break;
        body.i32(&range->firstColumn);
        body.i32(&range->firstRow);
        body.i32(&range->lastColumn);
        body.i32(&range->lastRow);
        m_merges.append(range);
        break;
      }
      default:
        break;
    }
  }, true);
  // Done once after all parts, so the ranges are sorted a single time and may come in any order.
  m_merges.build();
  return static_cast<int32_t>(length);
}

int32_t KrCellGrid::write(KrIODevice* device) const {
  KrRecordWriter grid(device, kType);
  {
    KrRecordWriter body(device, kPartSettings);
    body.u16(rowExtent);
    body.u16(columnExtent);
    body.u8(option);
    body.u16(gridOption);
    body.u16(printOption);
    body.u16(pageNumber);
    body.u16(setting4);
    // This is the stated row count, which can be larger than the number of slots or of row parts
    // that follow.
    body.u32(rowCount);
    body.u8(emptyFlag);
    body.u8(flag2);
    body.u8(setting);
    for (int32_t v : pairs) body.i32(v);
    body.text16(firstText);
    body.text16(secondText);
    grid.nested(body.finish());
  }
  if (spanCount() == 0) {
    KrRecordWriter empty(device, kPartSpan);
    grid.nested(empty.finish());
  }
  for (int32_t i = 0; i < spanCount(); ++i) {
    const KrGridSpan* s = spanAt(i);
    KrRecordWriter body(device, kPartSpan);
    body.u8(s->kind);
    body.i32(s->first);
    body.i32(s->last);
    body.u16(s->extent);
    body.u16(s->formatIndex);
    body.u8(s->flag);
    body.i32(s->wideExtent);
    grid.nested(body.finish());
  }
  // Trailing empty rows need no parts: a reader leaves them empty.
  int32_t rows = rowSlots();
  while (rows > 0 && rowAt(rows - 1) == nullptr) --rows;
  for (int32_t i = 0; i < rows; ++i) {
    const KrGridRow* row = rowAt(i);
    if (row != nullptr) {
      grid.nested(row->write(device));
    } else {
      // An empty row between filled ones needs its part, because the reader numbers rows by
      // counting parts.
      KrRecordWriter empty(device, kPartRow);
      grid.nested(empty.finish());
    }
  }
  if (m_merges.count() == 0) {
    KrRecordWriter empty(device, kPartMerge);
    grid.nested(empty.finish());
  }
  for (int32_t i = 0; i < m_merges.count(); ++i) {
    const KrMergeRange* r = m_merges.rangeAt(i);
    KrRecordWriter body(device, kPartMerge);
    body.i32(r->firstColumn);
    body.i32(r->firstRow);
    body.i32(r->lastColumn);
    body.i32(r->lastRow);
    grid.nested(body.finish());
  }
  return grid.finish();
}

void KrCellGrid::serialSize(int64_t* total) const {
  if (total == nullptr) return;
  // The 48 bytes are 17 of basic settings, 3 single bytes, 24 for the six pair values and 4 for
  // the lengths of the two texts. The result is added to the caller's total, not assigned.
  int64_t bytes = 4 + 48 + 2 * static_cast<int64_t>(firstText.length() + secondText.length());
  // A span is 18 bytes of fields and a 4-byte header; without spans only the placeholder's header
  // counts. Merged ranges follow the same pattern below with 16 + 4.
  bytes += spanCount() == 0 ? 4 : 22 * static_cast<int64_t>(spanCount());
  int32_t rows = rowSlots();
  while (rows > 0 && rowAt(rows - 1) == nullptr) --rows;
  // Trailing empty rows are left out exactly as in write(), and an empty row in between costs just
  // its header.
  for (int32_t i = 0; i < rows; ++i) {
    const KrGridRow* row = rowAt(i);
    bytes += 4 + (row != nullptr ? row->serialSize() : 0);
  }
  bytes += m_merges.count() == 0 ? 4 : 20 * static_cast<int64_t>(m_merges.count());
  *total += kKrRecordHeaderSize + bytes;
}
