// The step a chart's data-range pick takes on the pointer: the chart code
// installs it when a pick starts, the frame's pointer handling runs it
// with each range a drag selects or ends on.
#pragma once

#include <cstdint>

class xlsFrameChartState;
class xlsRange;

using xlsChartPickStep = int32_t (*)(xlsFrameChartState& state, const xlsRange& picked);
void xlsSetChartPickStep(xlsChartPickStep step);
// The installed step's answer; 0 without one or while no pick runs.
int32_t xlsRunChartPickStep(xlsFrameChartState& state, const xlsRange& picked);
