// What the host's single-chart request does to a chart beyond its kind: the
// fix-ups when a chart changes from one kind to another, the options and
// further settings each host type gives.
#pragma once

#include <cstdint>

class xlsChartModel;
struct xlsChartRequest;

// The fix-ups of a chart changing from model kind `oldKind` to the
// request's host type: by the old kind the request's stacked, percent and clustered bytes (which the
// options then apply), the 3-D state, the rotation put aside or given back,
// explosions, markers and the secondary axis; explicit point formats where
// a chart turns into a pie, doughnut or surface; and the data labels'
// positions. `dimensionChanged`: the chart turns 3-D or flat.
void SheetChartAdjustKindChange(xlsChartModel* chart, int16_t oldKind, xlsChartRequest* request,
                                bool dimensionChanged);

// The options and further settings of the request's host type on a chart
// whose kind was just applied (`isNew`: a chart made by the request;
// `oldKind` the kind it had, -1 for a new chart): stacking and clustering,
// the bars' overlap, the category axis between or on its ticks, the depth
// axis made or taken away, lines and markers, the radar style and the
// default 3-D view of a new chart.
void SheetChartApplyHostKindOptions(xlsChartModel* chart, const xlsChartRequest& request, bool isNew,
                                    int16_t oldKind);
