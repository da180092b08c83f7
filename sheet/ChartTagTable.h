// The chart reader's tag table, kept in the engine context.
#pragma once

struct KrEngineContext;

class ChartTagTable {
 public:
  ChartTagTable() = default;
  // Fills the table kept in `context`; run by the context initialiser.
  explicit ChartTagTable(KrEngineContext* context);
};
