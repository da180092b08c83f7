// A chart style applied to a chart frame of a package: the style number,
// the rounded-corners byte, and the style's shape and text properties
// (DrawingML subtrees, either may be absent).
#pragma once

#include <cstdint>
#include <memory>

#include "sheet/chart/reader/ChartPartRecords.h"

struct ChartStyleRecord {
  int32_t styleNumber = 2;
  uint8_t roundedCorners = 0;
  std::unique_ptr<ChartXmlFragment> spPr;
  std::unique_ptr<ChartXmlFragment> txPr;
};
