// The chart readers' value vocabulary, kept in the engine context: 113 names
// in 27 sub-tables. The code of a value is its position inside its sub-table.
#pragma once

#include <cstdint>

struct KrEngineContext;

class ChartTagTable {
 public:
  static constexpr int32_t kNameCount = 113;
  // The sub-tables, in block order.
  enum SubTable : int32_t {
    kAxisPositions, kCrossings, kTickMarks, kBarDirections, kGroupings, kBubbleSizes,
    kScatterStyles, kRadarStyles, kOfPieTypes, kSplitTypes, kTimeUnits, kLabelAlignments,
    kCrossModes, kBarShapes, kLegendPositions, kPictureFormats, kLayoutTargets, kLayoutModes,
    kDisplayUnits, kTrendlineTypes, kErrorBarTypes, kErrorDirections, kErrorValueTypes,
    kMarkerSymbols, kLabelPositions, kTickLabelPositions, kOrientations, kSubTableCount
  };

  ChartTagTable();
  // Fills the table kept in `context`; run by the context initialiser.
  explicit ChartTagTable(KrEngineContext* context);
  // Makes (or refills) the table kept in `context`, and frees it.
  static void init(KrEngineContext* context);
  static void release(KrEngineContext* context);
  // Installs the two as the context's part hooks (start-up).
  static void install();

  // The table of the current engine context, or a process-wide copy when no
  // context holds one (both read only).
  static const ChartTagTable& current();

  // The names of a sub-table and their number.
  const char* const* subTable(int32_t table, int32_t* count) const;
  // The code of `value` in the sub-table (exact, case-sensitive), or -1.
  int32_t find(int32_t table, const char* value) const;

  const char* names[kNameCount];
};

// The name the chart readers use for the block.
using ChartValueNames = ChartTagTable;
