/*
 * Records which cells and areas each formula cell reads, and derives from that a calculation order
 * with circular groups marked. Formula cells are nodes in reusable slots: nodeAt_ finds a node by
 * place, columns_ leads from an area to the formulas inside it, and chained links lead from a cell
 * to its readers. The links are filed on the first collectReaders and kept up from then on.
 * Removal leaves dead reads and links behind, swept once they are many and outweigh the live ones.
 * order widens its seeds through the readers, then walks precedents depth first.
 */
#include "sheet/formula/xlsDependencyGraph.h"

#include <algorithm>
#include <iterator>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaCellWalk.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {
// A bad sheet index, a missing cell, a plain value and a cell without a formula object all come
// back as null, so callers need a single test.
xlsFormulaCell* formulaCellAt(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
  if (book == nullptr || sheet < 0 || sheet >= book->getCount()) return nullptr;
  const xlsSheet* s = book->getSheet(sheet);
  xlsCellRecord* cell = s != nullptr ? s->getCell(row, col) : nullptr;
  if (cell == nullptr || !cell->isFormula()) return nullptr;
  auto* fc = static_cast<xlsFormulaCell*>(cell);
  return fc->formula() != nullptr ? fc : nullptr;
}

// A 64-bit mix (the finaliser of MurmurHash3) spreading the place keys.
inline size_t mixKey(uint64_t k) {
  k ^= k >> 33;
  k *= 0xFF51AFD7ED558CCDull;
  k ^= k >> 33;
  k *= 0xC4CEB9FE1A85EC53ull;
  k ^= k >> 33;
  return static_cast<size_t>(k);
}
}  // namespace

// ---- the flat index ----

size_t xlsDependencyGraph::Index::slot(uint64_t key) const {
  // The table size is a power of two, so the mask stands in for a remainder. Probing goes on past
  // an erased mark because the key may lie beyond it; if the key is absent, the first such mark is
  // answered so that the slot is used again. The loop ends only because at() keeps some slots
  // empty.
  const size_t mask = keys_.size() - 1;
  size_t i = mixKey(key) & mask;
  size_t erased = keys_.size();
  while (keys_[i] != kEmpty) {
    if (keys_[i] == key) return i;
    if (keys_[i] == kErased && erased == keys_.size()) erased = i;
    i = (i + 1) & mask;
  }
  return erased != keys_.size() ? erased : i;
}

int32_t xlsDependencyGraph::Index::find(uint64_t key) const {
  // This also covers a table not yet allocated, where the mask would wrap to the largest size_t
  // and the probe would read outside keys_.
  if (used_ == 0) return -1;
  const size_t mask = keys_.size() - 1;
  for (size_t i = mixKey(key) & mask; keys_[i] != kEmpty; i = (i + 1) & mask)
    if (keys_[i] == key) return values_[i];
  return -1;
}

// The capacity must be a power of two and exceed the number of live keys, or probes would find no
// empty slot to stop at. After the swaps the local vectors hold the old table. Erased marks are
// not carried over, so growing to the same size simply cleans the table.
void xlsDependencyGraph::Index::grow(size_t capacity) {
  std::vector<uint64_t> keys(capacity, kEmpty);
  std::vector<int32_t> values(capacity, -1);
  keys.swap(keys_);
  values.swap(values_);
  erased_ = 0;
  const size_t mask = capacity - 1;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (keys[k] == kEmpty || keys[k] == kErased) continue;
    size_t i = mixKey(keys[k]) & mask;
    while (keys_[i] != kEmpty) i = (i + 1) & mask;
    keys_[i] = keys[k];
    values_[i] = values[k];
  }
}

void xlsDependencyGraph::Index::reserve(size_t entries) {
  // For 100 entries the size doubles from 16 up to 256, the first that is at least 200. A table is
  // never shrunk here.
  size_t capacity = 16;
  while (capacity < entries * 2) capacity *= 2;
  if (capacity > keys_.size()) grow(capacity);
}

// fresh is stored only when the key is new. The reference points into values_ and is good only
// until a later call makes the table grow.
int32_t& xlsDependencyGraph::Index::at(uint64_t key, int32_t fresh) {
  // At most half the slots hold keys or erased marks: past that the keys
  // move to a table where they fill a quarter at most.
  if ((used_ + erased_ + 1) * 2 > keys_.size()) {
    // With 16 slots and 8 keys the ninth key brings the size to 64, since 9 * 4 = 36 exceeds 32.
    // With 3 keys and 5 erased marks the size stays 16, and the rebuild just drops the marks.
    size_t capacity = std::max<size_t>(16, keys_.size());
    while ((used_ + 1) * 4 > capacity) capacity *= 2;
    grow(capacity);
  }
  const size_t i = slot(key);
  if (keys_[i] != key) {
    // An erased slot already counts toward the load, so on reuse it moves from erased_ to used_.
    if (keys_[i] == kErased) --erased_;
    keys_[i] = key;
    values_[i] = fresh;
    ++used_;
  }
  return values_[i];
}

void xlsDependencyGraph::Index::erase(uint64_t key) {
  if (used_ == 0) return;
  const size_t mask = keys_.size() - 1;
  for (size_t i = mixKey(key) & mask; keys_[i] != kEmpty; i = (i + 1) & mask) {
    if (keys_[i] != key) continue;
    // Marking the slot empty instead would cut the probe short for keys that had stepped past it.
    keys_[i] = kErased;
    values_[i] = -1;
    --used_;
    ++erased_;
    return;
  }
}

void xlsDependencyGraph::Index::clear() {
  std::fill(keys_.begin(), keys_.end(), kEmpty);
  std::fill(values_.begin(), values_.end(), -1);
  used_ = erased_ = 0;
}

// ---- values by cell place ----

int32_t xlsDependencyGraph::Places::find(int32_t sheet, int32_t row, int32_t col) const {
  // The row is held to 20 bits (0 to 1048575) and split: the high part picks a block of kRows rows
  // in one column, the low part the value within it. Neighbouring rows of a column thus share one
  // index entry.
  const uint32_t r = static_cast<uint32_t>(row) & 0xFFFFF;
  const int32_t block = blocks_.find(cellKey(sheet, static_cast<int32_t>(r >> kShift), col));
  return block < 0 ? -1 : values_[static_cast<size_t>(block) * kRows + (r & (kRows - 1))];
}

int32_t& xlsDependencyGraph::Places::at(int32_t sheet, int32_t row, int32_t col) {
  const uint32_t r = static_cast<uint32_t>(row) & 0xFFFFF;
  int32_t& block = blocks_.at(cellKey(sheet, static_cast<int32_t>(r >> kShift), col), -1);
  // A new block goes at the end of values_, numbered by the blocks before it and filled with -1,
  // the sign for no value. That resize can move the vector, so a reference from an earlier at()
  // must not be kept across this call.
  if (block < 0) {
    block = static_cast<int32_t>(values_.size() / kRows);
    values_.resize(values_.size() + kRows, -1);
  }
  return values_[static_cast<size_t>(block) * kRows + (r & (kRows - 1))];
}

void xlsDependencyGraph::Places::erase(int32_t sheet, int32_t row, int32_t col) {
  const uint32_t r = static_cast<uint32_t>(row) & 0xFFFFF;
  const int32_t block = blocks_.find(cellKey(sheet, static_cast<int32_t>(r >> kShift), col));
  // The block stays in the index; find answers -1 for an emptied place just as for a block never
  // made.
  if (block >= 0) values_[static_cast<size_t>(block) * kRows + (r & (kRows - 1))] = -1;
}

void xlsDependencyGraph::Places::clear() {
  blocks_.clear();
  values_.clear();
}

// ---- nodes ----

void xlsDependencyGraph::clear() {
  nodes_.clear();
  free_.clear();
  liveCount_ = 0;
  built_ = false;
  nodeAt_.clear();
  reads_.clear();
  deadReads_ = 0;
  columns_.clear();
  cellReaders_.clear();
  areaReaders_.clear();
  cellLinks_.clear();
  areaLinks_.clear();
  deadLinks_ = 0;
  readersFiled_ = false;
  placeOrdered_ = false;
  always_.clear();
  deadAlways_ = 0;
  batch_ = false;
  batchAdded_.clear();
  batchRemoved_.clear();
  mark_.clear();
  local_.clear();
  // The marks are emptied together with the epoch. gatherMembers refills them with 0 and raises
  // the epoch to 1 first, so no fresh mark looks current.
  epoch_ = 0;
}

void xlsDependencyGraph::build(xlsBook* book) { build(book, nullptr); }

void xlsDependencyGraph::build(xlsBook* book, std::vector<xlsFormulaCell*>* cells) {
  clear();
  built_ = true;
  if (cells != nullptr) cells->clear();
  if (book == nullptr) return;
  columns_.resize(static_cast<size_t>(std::max(book->getCount(), 0)));
  xlsForEachFormulaCell(book, [&](xlsFormulaCell* cell, int32_t s, int32_t r, int32_t c) {
    if (cell->formula() == nullptr) return;
    addNode(book, cell, s, r, c);
    if (cells != nullptr) cells->push_back(cell);  // node ids count up from 0 here
  });
  // The addNode overload used in the walk leaves this flag alone; the one that takes only a place
  // clears it.
  placeOrdered_ = true;
}

bool xlsDependencyGraph::buildAndOrderAll(xlsBook* book, std::vector<xlsRecalcEntry>* out) {
  build(book, &builtCells_);
  // builtCells_ is indexed by node id, which holds because no node comes or goes between build and
  // order. It spares order a book lookup for each cell, and is cleared right after so that no cell
  // pointer is kept beyond this call.
  const bool circular = order(book, {}, true, out, &builtCells_);
  builtCells_.clear();
  return circular;
}

int32_t xlsDependencyGraph::find(int32_t sheet, int32_t row, int32_t col) const {
  return nodeAt_.find(sheet, row, col);
}

int32_t xlsDependencyGraph::addNode(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
  xlsFormulaCell* cell = formulaCellAt(book, sheet, row, col);
  if (cell == nullptr) return -1;
  placeOrdered_ = false;  // it may stand anywhere among the nodes
  return addNode(book, cell, sheet, row, col);
}

int32_t xlsDependencyGraph::addNode(xlsBook* book, xlsFormulaCell* cell, int32_t sheet, int32_t row,
                                    int32_t col) {
  int32_t id;
  if (!free_.empty()) {
    // Removal raised the slot's generation, so links left by its former node do not pass for links
    // of the new one.
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int32_t>(nodes_.size());
    nodes_.emplace_back();
  }
  scratchReads_.clear();
  bool throughName = false;
  xlsRecalcWalker::readsOfCell(book, cell, sheet, row, col, &scratchReads_, &throughName);
  Node& n = nodes_[static_cast<size_t>(id)];
  n.sheet = sheet, n.row = row, n.col = col;
  // A node's reads form one run in the shared pool. The start is kept as an offset because the
  // pool moves when it grows.
  n.readsAt = static_cast<uint32_t>(reads_.size());
  n.readsCount = static_cast<uint32_t>(scratchReads_.size());
  reads_.insert(reads_.end(), scratchReads_.begin(), scratchReads_.end());
  n.always = cell->formula()->isVolatile() || throughName;
  // A reused slot may be listed here already; alwaysNodes sorts that out when the list is asked
  // for.
  if (n.always) always_.push_back(id);
  nodeAt_.at(sheet, row, col) = id;
  if (static_cast<size_t>(sheet) >= columns_.size()) columns_.resize(static_cast<size_t>(sheet) + 1);
  fileRow(sheet, row, col);
  ++liveCount_;
  // Until readers are first asked for, nothing is filed, which keeps a build followed by a full
  // ordering free of that work.
  if (!readersFiled_) return id;
  indexReads(id);
  // Of 12000 links, 5000 dead ones are left alone because 7000 live ones remain; at 6001 dead
  // against 5999 live everything is filed anew.
  if (deadLinks_ > 4096 && deadLinks_ > cellLinks_.size() + areaLinks_.size() - deadLinks_) reindex();
  return id;
}

void xlsDependencyGraph::removeNode(int32_t id) {
  Node& n = nodes_[static_cast<size_t>(id)];
  // A sheet of -1 marks a free slot, so a second removal does nothing and the slot cannot enter
  // free_ twice.
  if (n.sheet < 0) return;
  if (n.always) ++deadAlways_;
  nodeAt_.erase(n.sheet, n.row, n.col);
  unfileRow(n.sheet, n.row, n.col);
  // The dead counts must be raised before the node's own counts are cleared below.
  deadReads_ += n.readsCount;
  deadLinks_ += n.links;
  n.sheet = n.row = n.col = -1;
  n.always = false;
  n.readsAt = n.readsCount = 0;
  n.links = 0;
  // Links to this node stay in their chains; the raised generation makes them fail the live test,
  // so no chain has to be searched and unlinked.
  ++n.generation;
  free_.push_back(id);
  --liveCount_;
  // The pool keeps the reads of removed nodes until they outweigh the rest.
  if (deadReads_ > 4096 && deadReads_ > reads_.size() / 2) compactReads();
}

void xlsDependencyGraph::fileRow(int32_t sheet, int32_t row, int32_t col) {
  // In a batch the change is only noted. Until endBatch the column lists are out of date, and a
  // formula added meanwhile is not yet found through an area that covers it.
  if (batch_) {
    batchAdded_.push_back(ColumnRow{sheet, col, row});
    return;
  }
  std::vector<int32_t>& rows = columns_[static_cast<size_t>(sheet)][col];
  // Rows must stay ascending, as the searches in precedents and removeWithin are binary. A build
  // delivers them in that order, so it takes the cheap append.
  if (rows.empty() || rows.back() < row)
    rows.push_back(row);
  else
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
}

void xlsDependencyGraph::unfileRow(int32_t sheet, int32_t row, int32_t col) {
  if (batch_) {
    batchRemoved_.push_back(ColumnRow{sheet, col, row});
    return;
  }
  auto& sheetColumns = columns_[static_cast<size_t>(sheet)];
  auto column = sheetColumns.find(col);
  if (column == sheetColumns.end()) return;
  std::vector<int32_t>& rows = column->second;
  auto at = std::lower_bound(rows.begin(), rows.end(), row);
  if (at != rows.end() && *at == row) rows.erase(at);
  // An emptied column loses its map entry, so walks across an area's columns do not stop at it.
  if (rows.empty()) sheetColumns.erase(column);
}

void xlsDependencyGraph::endBatch() {
  batch_ = false;
  // The order puts all the changes of one column side by side, with rows ascending, so each column
  // list is rebuilt once however many of its cells changed.
  auto byColumn = [](const ColumnRow& a, const ColumnRow& b) {
    return a.sheet != b.sheet ? a.sheet < b.sheet : a.col != b.col ? a.col < b.col : a.row < b.row;
  };
  std::sort(batchAdded_.begin(), batchAdded_.end(), byColumn);
  std::sort(batchRemoved_.begin(), batchRemoved_.end(), byColumn);
  // Each column touched: the rows whose node went leave it, the rows added
  // join it, and it is in order again.
  std::vector<ColumnRow> touched;
  std::merge(batchAdded_.begin(), batchAdded_.end(), batchRemoved_.begin(), batchRemoved_.end(),
             std::back_inserter(touched), byColumn);
  size_t added = 0;
  for (size_t i = 0; i < touched.size();) {
    const int32_t sheet = touched[i].sheet, col = touched[i].col;
    auto before = [&](const ColumnRow& c) { return c.sheet != sheet ? c.sheet < sheet : c.col < col; };
    auto within = [&](const ColumnRow& c) { return c.sheet == sheet && c.col == col; };
    while (i < touched.size() && within(touched[i])) ++i;
    auto& sheetColumns = columns_[static_cast<size_t>(sheet)];
    std::vector<int32_t>& rows = sheetColumns[col];
    // The node index decides, not the two logs: a row that was removed and then added again has a
    // node and must stay.
    auto gone = [&](int32_t r) { return find(sheet, r, col) < 0; };
    rows.erase(std::remove_if(rows.begin(), rows.end(), gone), rows.end());
    // The kept rows and the added ones behind them are each in ascending order, so a merge of the
    // two runs is enough.
    const size_t kept = rows.size();
    while (added < batchAdded_.size() && before(batchAdded_[added])) ++added;
    for (; added < batchAdded_.size() && within(batchAdded_[added]); ++added)
      if (!gone(batchAdded_[added].row)) rows.push_back(batchAdded_[added].row);
    std::inplace_merge(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(kept), rows.end());
    // A row removed and added again in the same batch was kept in the list and also appended, so
    // it stands here twice.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) sheetColumns.erase(col);
  }
  batchAdded_.clear();
  batchRemoved_.clear();
}

const std::vector<int32_t>& xlsDependencyGraph::alwaysNodes() {
  // Stale or doubled ids can arise only after a volatile node was removed, so at 0 the list is
  // answered as it is.
  if (deadAlways_ > 0) {
    // A slot that went and came back as another volatile node is listed twice.
    always_.erase(std::remove_if(always_.begin(), always_.end(),
                                 [this](int32_t id) { return !nodes_[static_cast<size_t>(id)].always; }),
                  always_.end());
    std::sort(always_.begin(), always_.end());
    always_.erase(std::unique(always_.begin(), always_.end()), always_.end());
    deadAlways_ = 0;
  }
  return always_;
}

void xlsDependencyGraph::remove(int32_t sheet, int32_t row, int32_t col) {
  const int32_t node = find(sheet, row, col);
  if (node >= 0) removeNode(node);
}

void xlsDependencyGraph::add(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
  // A node already there keeps the reads it was given earlier; sync is the call that reads a
  // changed formula again.
  if (find(sheet, row, col) < 0) addNode(book, sheet, row, col);
}

void xlsDependencyGraph::removeWithin(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  if (sheet < 0 || static_cast<size_t>(sheet) >= columns_.size()) return;
  // The nodes are collected first because removeNode, outside a batch, edits these very row lists
  // and may erase the column being walked.
  std::vector<int32_t> gone;
  const auto& sheetColumns = columns_[static_cast<size_t>(sheet)];
  for (auto column = sheetColumns.lower_bound(col1); column != sheetColumns.end() && column->first <= col2;
       ++column) {
    const std::vector<int32_t>& rows = column->second;
    for (auto r = std::lower_bound(rows.begin(), rows.end(), row1); r != rows.end() && *r <= row2; ++r)
      gone.push_back(find(sheet, *r, column->first));
  }
  for (int32_t node : gone)
    if (node >= 0) removeNode(node);
}

void xlsDependencyGraph::renumberSheets(const std::vector<int32_t>& newIndexOfOld) {
  // A negative entry means the sheet was deleted, and sheets past the end of the list keep their
  // index. With {0, -1, 1} the nodes of sheet 1 go and sheet 2 becomes sheet 1.
  auto mapped = [&newIndexOfOld](int32_t sheet) {
    return sheet >= 0 && static_cast<size_t>(sheet) < newIndexOfOld.size() ? newIndexOfOld[static_cast<size_t>(sheet)]
                                                                           : sheet;
  };
  // The nodes of deleted sheets go; their column lists go with their sheets.
  const bool batch = batch_;
  const size_t removedBefore = batchRemoved_.size();
  // Batch mode makes unfileRow only log each row instead of editing lists that are about to be
  // dropped. The entries logged here are then cut off again and the former batch state comes back.
  batch_ = true;
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].sheet >= 0 && mapped(nodes_[i].sheet) < 0) removeNode(static_cast<int32_t>(i));
  batchRemoved_.resize(removedBefore);
  batch_ = batch;
  int32_t sheets = 0;
  for (int32_t to : newIndexOfOld) sheets = std::max(sheets, to + 1);
  // Moved sheets may leave the slots out of place order, so the next full ordering has to sort.
  placeOrdered_ = false;
  std::vector<std::map<int32_t, std::vector<int32_t>>> columns(
      std::max<size_t>(static_cast<size_t>(sheets), columns_.size()));
  for (size_t i = 0; i < columns_.size(); ++i) {
    const int32_t to = mapped(static_cast<int32_t>(i));
    if (to >= 0) columns[static_cast<size_t>(to)].swap(columns_[i]);
  }
  columns_.swap(columns);
  // The sheet is part of each place key, so the whole index is filled again.
  nodeAt_.clear();
  for (size_t i = 0; i < nodes_.size(); ++i) {
    Node& n = nodes_[i];
    if (n.sheet < 0) continue;
    n.sheet = mapped(n.sheet);
    nodeAt_.at(n.sheet, n.row, n.col) = static_cast<int32_t>(i);
    for (uint32_t k = 0; k < n.readsCount; ++k) {
      xlsRecalcArea& a = reads_[n.readsAt + k];
      const int32_t s1 = mapped(a.sheet1), s2 = mapped(a.sheet2);
      if (s1 < 0 || s2 < 0) continue;
      // A move can turn the ends around: sheets 1 to 3 mapped to 4 and 2 are stored as 2 to 4.
      a.sheet1 = std::min(s1, s2), a.sheet2 = std::max(s1, s2);
    }
  }
  // The filed keys carry the old sheet numbers as well, so all links are made anew.
  if (readersFiled_) reindex();
}

void xlsDependencyGraph::collectMeeting(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                        std::vector<int32_t>* out) const {
  // All nodes are scanned, without the reader links. Results are appended to out, and the break
  // lists a node once even when several of its reads meet the rectangle.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (n.sheet < 0) continue;
    const xlsRecalcArea* reads = readsOf(n);
    for (uint32_t k = 0; k < n.readsCount; ++k) {
      const xlsRecalcArea& a = reads[k];
      if (a.sheet1 <= sheet && a.sheet2 >= sheet && a.row1 <= row2 && a.row2 >= row1 && a.col1 <= col2 &&
          a.col2 >= col1) {
        out->push_back(static_cast<int32_t>(i));
        break;
      }
    }
  }
}

bool xlsDependencyGraph::placeOf(int32_t node, int32_t* sheet, int32_t* row, int32_t* col) const {
  if (node < 0 || static_cast<size_t>(node) >= nodes_.size() || nodes_[static_cast<size_t>(node)].sheet < 0) return false;
  const Node& n = nodes_[static_cast<size_t>(node)];
  *sheet = n.sheet, *row = n.row, *col = n.col;
  return true;
}

bool xlsDependencyGraph::readsAt(int32_t sheet, int32_t row, int32_t col, std::vector<xlsRecalcArea>* out) const {
  const int32_t node = find(sheet, row, col);
  if (node < 0) return false;
  const Node& n = nodes_[static_cast<size_t>(node)];
  // The areas are appended; what out held before stays.
  out->insert(out->end(), readsOf(n), readsOf(n) + n.readsCount);
  return true;
}

void xlsDependencyGraph::compactReads() {
  // Runs are copied in slot order and each node's offset is moved to match. Pointers got from
  // readsOf do not survive this, but the reader links do, since they hold copies of the bounds and
  // not pool offsets.
  std::vector<xlsRecalcArea> kept;
  kept.reserve(reads_.size() - deadReads_);
  for (Node& n : nodes_) {
    if (n.sheet < 0) continue;
    const uint32_t at = static_cast<uint32_t>(kept.size());
    kept.insert(kept.end(), reads_.begin() + n.readsAt, reads_.begin() + n.readsAt + n.readsCount);
    n.readsAt = at;
  }
  reads_.swap(kept);
  deadReads_ = 0;
}

void xlsDependencyGraph::sync(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
  // An edited formula is removed and added so that its reads are gathered afresh. If the place no
  // longer holds a formula, addNode answers -1 and the place is left without a node.
  const int32_t old = find(sheet, row, col);
  if (old >= 0) removeNode(old);
  addNode(book, sheet, row, col);
}

// Lists the keys an area is filed under: one per column and block of rows it touches, so 3 columns
// over 2 blocks give 6. A wide area uses one shared column mark and a tall one a shared block
// mark, which bounds the number of keys even for whole columns or rows. collectReaders has to look
// under the same combinations.
template <typename Visit>
void xlsDependencyGraph::forEachAreaKey(const AreaReader& a, int32_t sheet, Visit&& visit) {
  const bool wide = a.col2 - a.col1 + 1 >= kWideColumns;
  const bool tall = a.row2 - a.row1 + 1 >= kTallRows;
  const uint32_t firstBlock = tall ? kTallBlock : static_cast<uint32_t>(a.row1 >> kTallShift);
  const uint32_t lastBlock = tall ? kTallBlock : static_cast<uint32_t>(a.row2 >> kTallShift);
  const int32_t firstCol = wide ? 0 : a.col1, lastCol = wide ? 0 : a.col2;
  for (int32_t c = firstCol; c <= lastCol; ++c) {
    const uint32_t column = wide ? kWideColumn : static_cast<uint32_t>(c);
    for (uint32_t b = firstBlock; b <= lastBlock; ++b) visit(areaKey(sheet, column, b));
  }
}

void xlsDependencyGraph::indexReads(int32_t id) {
  Node& n = nodes_[static_cast<size_t>(id)];
  const xlsRecalcArea* reads = readsOf(n);
  const uint32_t generation = n.generation;
  uint32_t links = 0;
  for (uint32_t k = 0; k < n.readsCount; ++k) {
    const xlsRecalcArea& a = reads[k];
    if (a.isCell()) {
      // Each new link becomes the head of its chain and points to the former head. Chains use
      // indices rather than pointers, so the link vector may move as it grows.
      int32_t& head = cellReaders_.at(a.sheet1, a.row1, a.col1);
      cellLinks_.push_back(CellLink{id, generation, head});
      head = static_cast<int32_t>(cellLinks_.size() - 1);
      ++links;
      continue;
    }
    const AreaReader reader{a.row1, a.row2, a.col1, a.col2, id};
    // An area over several sheets is filed once for each, up to the last sheet columns_ knows;
    // this keeps a huge end index from running on.
    const int32_t lastSheet = std::min(a.sheet2, static_cast<int32_t>(columns_.size()) - 1);
    for (int32_t s = a.sheet1; s <= lastSheet; ++s) {
      forEachAreaKey(reader, s, [&](uint64_t key) {
        int32_t& head = areaReaders_.at(key, -1);
        areaLinks_.push_back(AreaLink{reader, generation, head});
        head = static_cast<int32_t>(areaLinks_.size() - 1);
        ++links;
      });
    }
  }
  // removeNode adds this count to deadLinks_, so it must cover cell and area links alike.
  n.links = links;
}

void xlsDependencyGraph::reindex() {
  // From here on addNode files the links of each new node itself.
  readersFiled_ = true;
  cellReaders_.clear();
  areaReaders_.clear();
  cellLinks_.clear();
  areaLinks_.clear();
  deadLinks_ = 0;
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].sheet >= 0) indexReads(static_cast<int32_t>(i));
}

void xlsDependencyGraph::collectReaders(int32_t sheet, int32_t row, int32_t col, std::vector<int32_t>* out) {
  if (!readersFiled_) reindex();
  for (int32_t link = cellReaders_.find(sheet, row, col); link >= 0;
       link = cellLinks_[static_cast<size_t>(link)].next) {
    const CellLink& l = cellLinks_[static_cast<size_t>(link)];
    if (live(l.node, l.generation)) out->push_back(l.node);
  }
  if (areaReaders_.empty()) return;
  const uint32_t block = static_cast<uint32_t>(row >> kTallShift);
  // An area over this cell is filed under the cell's column or the wide mark, and under its block
  // or the tall mark, so four chains cover every case. One area matches under just one of the
  // four, but a node with several reads over the cell is listed once for each; gatherMembers drops
  // the repeats.
  const uint64_t keys[] = {areaKey(sheet, static_cast<uint32_t>(col), block),
                           areaKey(sheet, static_cast<uint32_t>(col), kTallBlock),
                           areaKey(sheet, kWideColumn, block), areaKey(sheet, kWideColumn, kTallBlock)};
  for (uint64_t key : keys) {
    for (int32_t link = areaReaders_.find(key); link >= 0; link = areaLinks_[static_cast<size_t>(link)].next) {
      const AreaLink& l = areaLinks_[static_cast<size_t>(link)];
      const AreaReader& a = l.reader;
      // Sharing a key only means being near, so the exact bounds are tested too.
      if (row >= a.row1 && row <= a.row2 && col >= a.col1 && col <= a.col2 && live(a.node, l.generation))
        out->push_back(a.node);
    }
  }
}

std::vector<int32_t> xlsDependencyGraph::unvaluedNodes(xlsBook* book) const {
  std::vector<int32_t> out;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (n.sheet < 0) continue;
    const xlsFormulaCell* cell = formulaCellAt(book, n.sheet, n.row, n.col);
    // The ids come out in slot order, which need not be place order once slots have been reused.
    if (cell != nullptr && cell->getType() == xlsValue::kEmpty) out.push_back(static_cast<int32_t>(i));
  }
  return out;
}

void xlsDependencyGraph::precedents(int32_t id, std::vector<int32_t>* out) {
  out->clear();
  const Node& n = nodes_[static_cast<size_t>(id)];
  const xlsRecalcArea* reads = readsOf(n);
  for (uint32_t k = 0; k < n.readsCount; ++k) {
    const xlsRecalcArea& a = reads[k];
    if (a.isCell()) {
      const int32_t p = find(a.sheet1, a.row1, a.col1);
      // A cell without a formula has no node and does not affect the order, so it is left out.
      if (p >= 0) out->push_back(p);
      continue;
    }
    const int32_t lastSheet = std::min(a.sheet2, static_cast<int32_t>(columns_.size()) - 1);
    for (int32_t s = std::max(a.sheet1, 0); s <= lastSheet; ++s) {
      const auto& sheetColumns = columns_[static_cast<size_t>(s)];
      // Filled column by column from the left, so the stable sort by row keeps columns in order
      // within a row: A1, A2, B1 becomes A1, B1, A2.
      block_.clear();
      for (auto column = sheetColumns.lower_bound(a.col1);
           column != sheetColumns.end() && column->first <= a.col2; ++column) {
        const std::vector<int32_t>& rows = column->second;
        for (auto r = std::lower_bound(rows.begin(), rows.end(), a.row1); r != rows.end() && *r <= a.row2;
             ++r)
          block_.push_back(Placed{*r, column->first, find(s, *r, column->first)});
      }
      // Row by row, as the area's cells are read.
      if (a.col1 != a.col2)
        std::stable_sort(block_.begin(), block_.end(),
                         [](const Placed& x, const Placed& y) { return x.row < y.row; });
      // A row whose removal is still waiting for endBatch is in the list without a node.
      for (const Placed& p : block_)
        if (p.node >= 0) out->push_back(p.node);
    }
  }
}

void xlsDependencyGraph::gatherMembers(const std::vector<int32_t>& seeds, bool all) {
  if (mark_.size() < nodes_.size()) mark_.resize(nodes_.size(), 0);
  if (local_.size() < nodes_.size()) local_.resize(nodes_.size(), -1);
  // A mark counts only when it equals the current epoch, so a new pass needs no clearing. When the
  // counter wraps to 0 the old marks are wiped, or one from long ago could pass for current.
  if (++epoch_ == 0) {
    std::fill(mark_.begin(), mark_.end(), 0);
    epoch_ = 1;
  }
  std::vector<int32_t>& members = work_.members;
  if (all) {
    members.reserve(static_cast<size_t>(liveCount_));
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].sheet < 0) continue;
      mark_[i] = epoch_;
      members.push_back(static_cast<int32_t>(i));
    }
  } else {
    std::vector<int32_t>& readers = work_.readers;
    // Free slots, ids out of range and repeated seeds are passed over.
    for (int32_t s : seeds) {
      if (s < 0 || static_cast<size_t>(s) >= nodes_.size() || nodes_[static_cast<size_t>(s)].sheet < 0 ||
          mark_[static_cast<size_t>(s)] == epoch_)
        continue;
      mark_[static_cast<size_t>(s)] = epoch_;
      members.push_back(s);
    }
    // members is its own queue: readers appended here are visited later in the same loop, until
    // everything that depends on the seeds, directly or through other cells, is in. The marks keep
    // a circle from being followed forever. The loop goes by index because push_back may move the
    // vector.
    for (size_t i = 0; i < members.size(); ++i) {
      const Node& n = nodes_[static_cast<size_t>(members[i])];
      readers.clear();
      collectReaders(n.sheet, n.row, n.col, &readers);
      for (int32_t r : readers) {
        if (mark_[static_cast<size_t>(r)] == epoch_) continue;
        mark_[static_cast<size_t>(r)] = epoch_;
        members.push_back(r);
      }
    }
  }
}

bool xlsDependencyGraph::order(xlsBook* book, const std::vector<int32_t>& seeds, bool all,
                               std::vector<xlsRecalcEntry>* out) {
  return order(book, seeds, all, out, nullptr);
}

bool xlsDependencyGraph::order(xlsBook* book, const std::vector<int32_t>& seeds, bool all,
                               std::vector<xlsRecalcEntry>* out, const std::vector<xlsFormulaCell*>* cells) {
  out->clear();
  // Every node, in place order, without a free slot (a graph just built):
  // each node is its own index among the members, which need no list, no
  // marks and no sort.
  const bool identity = all && placeOrdered_ && static_cast<size_t>(liveCount_) == nodes_.size();
  // Work arrays kept between calls: a large order would fault fresh pages in each time.
  std::vector<int32_t>& members = work_.members;
  members.clear();
  if (!identity) gatherMembers(seeds, all);
  // The walk starts from the cells sheet by sheet, row by row (the nodes of
  // a built graph stand in that order already).
  auto before = [this](int32_t x, int32_t y) {
    const Node& a = nodes_[static_cast<size_t>(x)];
    const Node& b = nodes_[static_cast<size_t>(y)];
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    if (a.row != b.row) return a.row < b.row;
    return a.col < b.col;
  };
  if (!identity && !std::is_sorted(members.begin(), members.end(), before))
    std::sort(members.begin(), members.end(), before);
  const size_t count = identity ? nodes_.size() : members.size();
  if (!identity)
    for (size_t i = 0; i < count; ++i) local_[static_cast<size_t>(members[i])] = static_cast<int32_t>(i);
  auto member = [&](size_t i) { return identity ? static_cast<int32_t>(i) : members[i]; };
  // A precedent's index among the members, or -1 for a cell not computed in this pass.
  auto localOf = [&](int32_t p) {
    if (identity) return p;
    // local_ may still hold an index from an earlier pass, so the mark decides whether it applies.
    return mark_[static_cast<size_t>(p)] == epoch_ ? local_[static_cast<size_t>(p)] : -1;
  };
  std::vector<int32_t>& reads = work_.reads;
  reads.clear();
  // The leading cells that read only cells before them (a sheet computed
  // top down and left to right is all of them) are what the walk below
  // would give them: each one entered finishes at once, a group of its
  // own. The walk goes on from the first cell that reads itself or a
  // later one.
  size_t ahead = 0;
  // If A1 reads nothing, A2 reads A1 and A3 reads a later formula in A5, the count stops at 2 and
  // the walk begins with A3. Precedents outside this pass do not hold a cell back.
  for (; ahead < count; ++ahead) {
    precedents(member(ahead), &reads);
    bool earlier = true;
    for (int32_t p : reads) {
      const int32_t at = localOf(p);
      if (at >= 0 && static_cast<size_t>(at) >= ahead) {
        earlier = false;
        break;
      }
    }
    if (!earlier) break;
  }
  // Depth first over an explicit stack; a cell is ordered when it is
  // finished (precedents first). The circles are the strongly connected
  // groups of the walk (Tarjan's numbering: a cell's low number is the
  // smallest number it reaches among the cells still open).
  bool circular = false;
  std::vector<int32_t>& cycle = work_.cycle;
  std::vector<int32_t>& finished = work_.finished;  // after the leading cells
  finished.clear();
  if (ahead < count) {
    constexpr int32_t kUnvisited = -1;
    int32_t counter = 0, cycles = 0;
    std::vector<int32_t>& number = work_.number;
    std::vector<int32_t>& low = work_.low;
    std::vector<uint8_t>& open = work_.open;
    std::vector<uint8_t>& selfRead = work_.selfRead;
    number.assign(count, kUnvisited);
    low.assign(count, 0);
    cycle.assign(count, -1);
    open.assign(count, 0);
    selfRead.assign(count, 0);
    // These cells are numbered but not open, so a later read of one neither enters it again nor
    // counts as a circle.
    for (size_t i = 0; i < ahead; ++i) number[i] = low[i] = counter++;
    std::vector<int32_t>& openCells = work_.openCells;
    std::vector<int32_t>& pending = work_.pending;
    std::vector<Frame>& stack = work_.stack;
    openCells.clear(), pending.clear(), stack.clear();
    finished.reserve(count - ahead);
    auto enter = [&](int32_t i) {
      number[static_cast<size_t>(i)] = low[static_cast<size_t>(i)] = counter++;
      open[static_cast<size_t>(i)] = 1;
      openCells.push_back(i);
      precedents(member(static_cast<size_t>(i)), &reads);
      // pending is one stack shared by all frames. Each frame owns the run from first to end, and
      // the top frame's run lies last, so it can be cut off when that frame is done.
      const size_t first = pending.size();
      for (int32_t p : reads) {
        const int32_t at = localOf(p);
        if (at >= 0) pending.push_back(at);
      }
      stack.push_back(Frame{i, first, first, pending.size()});
    };
    for (size_t start = ahead; start < count; ++start) {
      if (number[start] != kUnvisited) continue;
      enter(static_cast<int32_t>(start));
      while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.end) {
          // enter may move the stack, which leaves top dangling; that is why next is advanced
          // first and the loop starts over after the call.
          const int32_t p = pending[top.next++];
          const size_t pi = static_cast<size_t>(p);
          // A cell inside an area it reads itself, such as a sum over A1:A5 standing in A3, is a
          // circle of one. Its group size would not show that, so it is noted apart.
          if (p == top.entry) {
            selfRead[pi] = 1;
            circular = true;
          } else if (number[pi] == kUnvisited) {
            enter(p);
          } else if (open[pi]) {
            // An open cell belongs to a group not yet closed and leads back to this one, so the
            // read closes a circle. A read of a cell already closed changes nothing.
            low[static_cast<size_t>(top.entry)] = std::min(low[static_cast<size_t>(top.entry)], number[pi]);
            circular = true;
          }
          continue;
        }
        const int32_t i = top.entry;
        const size_t ii = static_cast<size_t>(i);
        pending.resize(top.first);
        // All its precedents have been handled, so it lands behind them. In a circle the cell
        // through which the walk came in is placed last.
        finished.push_back(i);
        stack.pop_back();
        if (!stack.empty()) {
          const size_t parent = static_cast<size_t>(stack.back().entry);
          low[parent] = std::min(low[parent], low[ii]);
        }
        // A lower low number means the cell reaches one entered earlier, whose group it must wait
        // for. If A1 and B1 read each other, they are numbered 0 and 1; B1 gets low 0 and stays
        // open, passes the 0 to A1, and A1 closes both as one circle, ordered B1, A1.
        if (low[ii] != number[ii]) continue;
        // i heads a group: the cells opened since it.
        size_t first = openCells.size();
        while (first > 0 && openCells[first - 1] != i) --first;
        // The search stops just after i; one step more takes i itself into the group.
        if (first > 0) --first;
        const bool isCycle = openCells.size() - first > 1 || selfRead[ii] != 0;
        for (size_t k = first; k < openCells.size(); ++k) {
          open[static_cast<size_t>(openCells[k])] = 0;
          if (isCycle) cycle[static_cast<size_t>(openCells[k])] = cycles;
        }
        // Circles are numbered from 0, and all cells of one share its number; cells outside any
        // circle keep -1.
        if (isCycle) ++cycles;
        openCells.resize(first);
      }
    }
  }
  // The leading cells, then those the walk finished.
  const size_t total = ahead + finished.size();
  auto memberAt = [&](size_t k) { return k < ahead ? k : static_cast<size_t>(finished[k - ahead]); };
  out->reserve(total);
  // The cells are asked for a few entries ahead (see xlsForEachFormulaCell).
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < total; ++k) {
    const size_t i = memberAt(k);
    const int32_t node = member(i);
    const Node& n = nodes_[static_cast<size_t>(node)];
    const int32_t inCycle = k < ahead ? -1 : cycle[i];
    if (cells != nullptr) {
      // The given cells are indexed by node id, so this path needs neither the book nor a
      // prefetch.
      out->push_back(xlsRecalcEntry{(*cells)[static_cast<size_t>(node)], n.sheet, n.row, n.col, n.always, inCycle});
      continue;
    }
    if (k + kAhead < total) {
      const Node& a = nodes_[static_cast<size_t>(member(memberAt(k + kAhead)))];
      if (const xlsSheet* s = a.sheet < book->getCount() ? book->getSheet(a.sheet) : nullptr)
        if (const xlsRow* row = s->getRow(a.row)) xlsPrefetchCell(row->cellAt(a.col));
    }
    xlsFormulaCell* cell = formulaCellAt(book, n.sheet, n.row, n.col);
    // A node whose place no longer holds a formula cell is left out, so out may be shorter than
    // total.
    if (cell == nullptr) continue;
    out->push_back(xlsRecalcEntry{cell, n.sheet, n.row, n.col, n.always, inCycle});
  }
  return circular;
}
