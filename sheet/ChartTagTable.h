// The chart reader's tag table, kept in the engine context.
#pragma once

struct KrEngineContext;

class ChartTagTable {
 public:
  ChartTagTable() = default;
  // Fills the table kept in `context`; run by the context initialiser.
  explicit ChartTagTable(KrEngineContext* context);
  // Makes (or refills) the table kept in `context`, and frees it.
  static void init(KrEngineContext* context);
  static void release(KrEngineContext* context);
  // Installs the two as the context's part hooks (start-up).
  static void install();
};
