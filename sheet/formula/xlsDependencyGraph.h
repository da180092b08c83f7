// The dependency graph of a workbook's formula cells, built once and kept
// up to date cell by cell: what each formula cell reads (cells and areas,
// names expanded, areas kept as areas), which formula cells stand where,
// and who reads a cell. From it come the recalculation order of the cells
// a change reaches (every cell after the cells it reads, circles found and
// numbered) and the readers of a changed cell, each in time proportional
// to what it touches, never to the size of the workbook.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "sheet/formula/xlsRecalcWalker.h"

class xlsBook;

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

  // The node of the formula cell at the place, or -1.
  int32_t find(int32_t sheet, int32_t row, int32_t col) const;
  // Appends the nodes that read the cell at the place (each once per
  // reading area: callers mark what they have seen).
  void collectReaders(int32_t sheet, int32_t row, int32_t col, std::vector<int32_t>* out) const;
  // The nodes computed on every pass (volatile, or reading through a name).
  const std::vector<int32_t>& alwaysNodes() const { return always_; }
  // Nodes whose cell holds no value yet (never computed).
  std::vector<int32_t> unvaluedNodes(xlsBook* book) const;
  int32_t nodeCount() const { return liveCount_; }

  // Orders the seeds and every node that reads them, directly or through
  // others, into out (precedents first, sheet by sheet and row by row
  // where nothing else decides); true when a circle was found. With all,
  // every node is ordered.
  bool order(xlsBook* book, const std::vector<int32_t>& seeds, bool all,
             std::vector<xlsRecalcEntry>* out);

 private:
  struct Node {
    int32_t sheet = -1, row = -1, col = -1;  // -1 sheet: a free slot
    bool always = false;
    std::vector<xlsRecalcArea> reads;
  };
  struct AreaReader {
    int32_t row1, row2, col1, col2;
    int32_t node;
  };
  static uint64_t cellKey(int32_t sheet, int32_t row, int32_t col) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(sheet)) << 48) ^
           (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 16) ^ static_cast<uint32_t>(col);
  }
  // Area readers are filed by the rows they cover: an area of fewer than
  // kTallRows rows under each block of kTallRows rows it touches (at most
  // two), a taller one once for its column; areas of kWideColumns columns
  // or more alike, by sheet instead of by column.
  static constexpr int32_t kTallShift = 6;
  static constexpr int32_t kTallRows = 1 << kTallShift;
  static constexpr int32_t kWideColumns = 16;
  static constexpr uint32_t kTallBlock = 0xFFFFF;
  static constexpr uint32_t kWideColumn = 0xFFFFF;
  static uint64_t areaKey(int32_t sheet, uint32_t col, uint32_t block) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(sheet)) << 40) |
           (static_cast<uint64_t>(col) << 20) | block;
  }
  // The keys an area reader is filed under, on one sheet.
  template <typename Visit>
  static void forEachAreaKey(const AreaReader& a, int32_t sheet, Visit&& visit);

  int32_t addNode(xlsBook* book, int32_t sheet, int32_t row, int32_t col);
  void removeNode(int32_t node);
  void indexReads(int32_t node);
  void unindexReads(int32_t node);
  // The nodes the node reads, row by row within each area.
  void precedents(int32_t node, std::vector<int32_t>* out) const;

  std::vector<Node> nodes_;
  std::vector<int32_t> free_;
  int32_t liveCount_ = 0;
  bool built_ = false;
  std::unordered_map<uint64_t, int32_t> nodeAt_;
  // The rows of the formula cells of each sheet's column, ascending, by sheet.
  std::vector<std::map<int32_t, std::vector<int32_t>>> columns_;
  // Readers of single cells, and of areas (see areaKey).
  std::unordered_map<uint64_t, std::vector<int32_t>> cellReaders_;
  std::unordered_map<uint64_t, std::vector<AreaReader>> areaReaders_;
  std::vector<int32_t> always_;
  // Work state of order (kept between calls to save the allocations).
  std::vector<uint32_t> mark_;
  uint32_t epoch_ = 0;
};
