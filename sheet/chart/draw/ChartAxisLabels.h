// Category labels of an axis: their texts and their fitting to the axis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChartAxisObj;
class ChartGraphics;
class xlsChartAxis;
class xlsChartModel;

// The label text of every category slot of an axis (hidden points have
// none; categories in the first series' number format).
std::vector<std::string> ChartCategoryLabelTexts(const xlsChartModel* chart, int32_t group, const xlsChartAxis* axis);
// A date axis: its date units for `span` pixels of the labels `texts`
// (every slot's) and the dates it labels; false for other axes (the
// texts are then final).
bool ChartChooseDateLabels(ChartGraphics* g, ChartAxisObj* axis, const std::vector<std::string>& texts, int32_t span);
// Fits the labels to `span` pixels (interval and rotation) and answers the
// depth they need across the axis, at most `maxDepth` (the font selected).
int32_t ChartFitCategoryLabels(ChartGraphics* g, ChartAxisObj* axis, const std::vector<std::string>& texts,
                               int32_t span, int32_t maxDepth);
