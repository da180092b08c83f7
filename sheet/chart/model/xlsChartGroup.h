// xlsChartGroup: the operations the frame's chart updates run on a chart's
// group of bar or column series (the plot container holds its settings).
#pragma once

#include <cstdint>

class xlsChart;

class xlsChartGroup {
 public:
  // Stores the series overlap (per cent of a bar, -100 to 100) when it
  // differs from the group's, and runs the group's change: the chart is
  // marked dirty and, with `notify`, its listeners are told. False (nothing
  // changed) for a null group, an equal value or one outside -100..100.
  static bool setOverlap(xlsChart* group, int32_t overlap, int32_t notify);
};
