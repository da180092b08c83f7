// The dependency graph of a workbook's formula cells, built once and kept
// up to date cell by cell: what each formula cell reads (cells and areas,
// names expanded, areas kept as areas), which formula cells stand where,
// and who reads a cell. From it come the recalculation order of the cells
// a change reaches (every cell after the cells it reads, circles found and
// numbered) and the readers of a changed cell, each in time proportional
// to what it touches, never to the size of the workbook.
//
// Everything lives in flat arrays: the nodes, one pool of their reads, open
// hash indexes from places to nodes and to chains of readers. Building the
// graph of a large workbook allocates a handful of arrays, not a block per
// cell.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sheet/formula/xlsRecalcWalker.h"

class xlsBook;
class xlsFormulaCell;

class xlsDependencyGraph {
 public:
  // Forgets every node.
  void clear();
  // A node for every formula cell of the book's sheets.
  void build(xlsBook* book);
  bool isBuilt() const { return built_; }
  // The node of the cell at the place follows what the cell holds now: a
  // formula cell's reads, or no node for any other cell.
  void sync(xlsBook* book, int32_t sheet, int32_t row, int32_t col);

  // The cells of a block moved: the node of the cell at the place is
  // dropped (remove), and one is made for the formula cell standing there
  // now (add; none for any other cell). The caller removes every node of a
  // moved block before it adds those of its new places.
  void remove(int32_t sheet, int32_t row, int32_t col);
  void add(xlsBook* book, int32_t sheet, int32_t row, int32_t col);
  // Between beginBatch and endBatch, removals and additions leave the
  // graph's column lists alone and endBatch brings every list they touched
  // up to date at once (a block of many cells moves in time linear in it).
  void beginBatch() { batch_ = true; }
  void endBatch();
  // Drops the nodes of a rectangle of a sheet (cells deleted); in a batch it
  // reads the column lists as they stood when the batch began.
  void removeWithin(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // The sheets were renumbered (outside a batch): old sheet i is sheet newIndexOfOld[i] now
  // (-1: deleted, its nodes go). The nodes and their reads follow; reads
  // of sheet spans that came apart are left to the cells' own refresh
  // (their formulas changed with the sheets).
  void renumberSheets(const std::vector<int32_t>& newIndexOfOld);
  // Appends the nodes (each once) that read a cell of the rectangle of a
  // sheet, in a walk over every node's reads.
  void collectMeeting(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                      std::vector<int32_t>* out) const;
  // Where a node stands; false for a free slot.
  bool placeOf(int32_t node, int32_t* sheet, int32_t* row, int32_t* col) const;
  // The reads of the node at the place appended to out; false without one.
  bool readsAt(int32_t sheet, int32_t row, int32_t col, std::vector<xlsRecalcArea>* out) const;

  // The node of the formula cell at the place, or -1.
  int32_t find(int32_t sheet, int32_t row, int32_t col) const;
  // Appends the nodes that read the cell at the place (each once per
  // reading area: callers mark what they have seen). The chains of readers
  // are filed on the first call after a build: a full recalculation orders
  // every node without them.
  void collectReaders(int32_t sheet, int32_t row, int32_t col, std::vector<int32_t>* out);
  // The nodes computed on every pass (volatile, or reading through a name).
  const std::vector<int32_t>& alwaysNodes();
  // Nodes whose cell holds no value yet (never computed).
  std::vector<int32_t> unvaluedNodes(xlsBook* book) const;
  int32_t nodeCount() const { return liveCount_; }

  // Orders the seeds and every node that reads them, directly or through
  // others, into out (precedents first, sheet by sheet and row by row
  // where nothing else decides); true when a circle was found. With all,
  // every node is ordered.
  bool order(xlsBook* book, const std::vector<int32_t>& seeds, bool all,
             std::vector<xlsRecalcEntry>* out);
  // build, then every node ordered: the cells the build's walk found stand
  // in for a second lookup of each in its sheet (nothing changed them in
  // between; at a large workbook's size each lookup is a cache miss).
  bool buildAndOrderAll(xlsBook* book, std::vector<xlsRecalcEntry>* out);

 private:
  // An open-addressing hash from a 64-bit place key to a 32-bit value
  // (linear probing; erased slots are marked until the next growth).
  class Index {
   public:
    int32_t find(uint64_t key) const;
    // The value kept for the key, made with `fresh` when there is none.
    int32_t& at(uint64_t key, int32_t fresh);
    void erase(uint64_t key);
    void clear();
    void reserve(size_t entries);
    size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }

   private:
    // No place key has bits 36-47 set (see cellKey and areaKey).
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    static constexpr uint64_t kErased = ~uint64_t{0} - 1;
    size_t slot(uint64_t key) const;
    void grow(size_t capacity);
    std::vector<uint64_t> keys_;
    std::vector<int32_t> values_;
    size_t used_ = 0, erased_ = 0;
  };
  // Values kept by cell place (-1: none). Each run of kRows rows of a
  // column (a block) is a dense array of its rows' values, found through a
  // small hash of the blocks: a walk down a column stays in one block for
  // kRows rows, where a hash of single cells scattered neighbouring rows
  // over a table that outgrows the caches as the workbook grows. Places
  // are taken as cellKey takes them (row and column masked).
  class Places {
   public:
    int32_t find(int32_t sheet, int32_t row, int32_t col) const;
    // The value kept for the place, -1 when there is none.
    int32_t& at(int32_t sheet, int32_t row, int32_t col);
    void erase(int32_t sheet, int32_t row, int32_t col);
    void clear();

   private:
    static constexpr int32_t kShift = 5;
    static constexpr uint32_t kRows = 1u << kShift;
    Index blocks_;                 // block key -> its first slot in values_ / kRows
    std::vector<int32_t> values_;  // kRows slots a block
  };
  struct Node {
    int32_t sheet = -1, row = -1, col = -1;  // -1 sheet: a free slot
    bool always = false;
    uint32_t readsAt = 0, readsCount = 0;  // in reads_
    // Bumped when the node goes: its links in the chains of readers die
    // with the number they carry (the chains drop dead links when they
    // outweigh the live ones).
    uint32_t generation = 0;
    uint32_t links = 0;  // links filed for its reads
  };
  // A link of a chain of readers of one key (-1 ends a chain).
  struct CellLink {
    int32_t node;
    uint32_t generation;
    int32_t next;
  };
  struct AreaReader {
    int32_t row1, row2, col1, col2;
    int32_t node;
  };
  struct AreaLink {
    AreaReader reader;
    uint32_t generation;
    int32_t next;
  };
  bool live(int32_t node, uint32_t generation) const {
    const Node& n = nodes_[static_cast<size_t>(node)];
    return n.sheet >= 0 && n.generation == generation;
  }
  static uint64_t cellKey(int32_t sheet, int32_t row, int32_t col) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(sheet)) << 48) |
           (static_cast<uint64_t>(static_cast<uint32_t>(row) & 0xFFFFF) << 16) |
           (static_cast<uint32_t>(col) & 0x3FFF);
  }
  // Area readers are filed by the rows they cover: an area of fewer than
  // kTallRows rows under each block of kTallRows rows it touches (at most
  // two), a taller one once for its column; areas of kWideColumns columns
  // or more alike, by sheet instead of by column.
  static constexpr int32_t kTallShift = 6;
  static constexpr int32_t kTallRows = 1 << kTallShift;
  static constexpr int32_t kWideColumns = 16;
  static constexpr uint32_t kTallBlock = 0x7FFF;
  static constexpr uint32_t kWideColumn = 0x7FFF;
  static uint64_t areaKey(int32_t sheet, uint32_t col, uint32_t block) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(sheet)) << 48) | (static_cast<uint64_t>(col) << 16) | block;
  }
  // The keys an area reader is filed under, on one sheet.
  template <typename Visit>
  static void forEachAreaKey(const AreaReader& a, int32_t sheet, Visit&& visit);
  const xlsRecalcArea* readsOf(const Node& n) const { return reads_.data() + n.readsAt; }

  // The build, with the cell of each node appended to cells (by node) when given.
  void build(xlsBook* book, std::vector<xlsFormulaCell*>* cells);
  // The cells to order into work_.members, each marked in mark_: the
  // seeds and every node that reads them, or every node.
  void gatherMembers(const std::vector<int32_t>& seeds, bool all);
  // The order, taking each node's cell from cells (by node) when given.
  bool order(xlsBook* book, const std::vector<int32_t>& seeds, bool all, std::vector<xlsRecalcEntry>* out,
             const std::vector<xlsFormulaCell*>* cells);
  int32_t addNode(xlsBook* book, int32_t sheet, int32_t row, int32_t col);
  // The same for the formula cell found at the place (its formula set).
  int32_t addNode(xlsBook* book, xlsFormulaCell* cell, int32_t sheet, int32_t row, int32_t col);
  void removeNode(int32_t node);
  void indexReads(int32_t node);
  // Files the reads of every node anew, without the dead links.
  void reindex();
  // Rewrites the pool of reads without the reads of removed nodes.
  void compactReads();
  // The nodes the node reads, row by row within each area.
  void precedents(int32_t node, std::vector<int32_t>* out);

  std::vector<Node> nodes_;
  std::vector<int32_t> free_;
  int32_t liveCount_ = 0;
  bool built_ = false;
  Places nodeAt_;
  std::vector<xlsRecalcArea> reads_;
  size_t deadReads_ = 0;  // reads_ entries of removed nodes
  // The rows of the formula cells of each sheet's column, ascending, by sheet.
  std::vector<std::map<int32_t, std::vector<int32_t>>> columns_;
  // Readers of single cells, and of areas (see areaKey): the first link of
  // each key's chain.
  Places cellReaders_;
  Index areaReaders_;
  std::vector<CellLink> cellLinks_;
  std::vector<AreaLink> areaLinks_;
  size_t deadLinks_ = 0;
  bool readersFiled_ = false;  // the chains hold every live node's reads
  bool placeOrdered_ = false;  // the nodes stand sheet by sheet, row by row (as built)
  // Nodes computed on every pass; deadAlways_ of them have gone.
  std::vector<int32_t> always_;
  size_t deadAlways_ = 0;
  // Work state (kept between calls to save the allocations).
  std::vector<uint32_t> mark_;
  std::vector<int32_t> local_;  // a marked node's place among the members of order
  uint32_t epoch_ = 0;
  std::vector<xlsRecalcArea> scratchReads_;
  std::vector<xlsFormulaCell*> builtCells_;  // of buildAndOrderAll, by node
  struct Frame {
    int32_t entry;
    size_t first, next, end;  // its precedents in `pending`
  };
  struct OrderWork {
    std::vector<int32_t> members, readers, number, low, cycle, openCells, pending, reads, finished;
    std::vector<uint8_t> open, selfRead;
    std::vector<Frame> stack;
  } work_;
  struct Placed {
    int32_t row, col, node;
  };
  std::vector<Placed> block_;
  // The batch running: the columns its changes touched and the rows it added.
  bool batch_ = false;
  struct ColumnRow {
    int32_t sheet, col, row;
  };
  std::vector<ColumnRow> batchAdded_, batchRemoved_;
  // The column list of a node's place: its row added or taken out.
  void fileRow(int32_t sheet, int32_t row, int32_t col);
  void unfileRow(int32_t sheet, int32_t row, int32_t col);
};
