// What a chart-type request of the host's chart dialog sets beyond the
// grouping and the series lines: the 3-D view a new chart starts with, the
// depth axis, the category spacing, the of-pie plot and bubble sizes; and
// the fix-ups of an existing chart whose type changes (3-D view, depth
// axis, explosions and data-label places). Types and subtypes are the
// host's (0 column .. 9 bubble), the subtype already cut to its highest.
#pragma once

#include <cstdint>

class xlsChart;
class xlsChartModel;

void SheetChartApplyTypeView(xlsChart* plot, int32_t type, int32_t subtype, bool edit);

// `oldType`/`oldSubtype`: what the chart was before the request (-1 when
// it had no host type).
void SheetChartAdjustTypeChange(xlsChart* plot, int32_t type, int32_t subtype, int32_t oldType, int32_t oldSubtype);

// The data-label place a chart of `type` keeps from place `p` (`flat`: a
// 2-D chart, `stacked`: its grouping stacks).
int16_t SheetChartLabelPlacementFor(int32_t type, bool flat, bool stacked, int16_t p);

// A whole type request on a chart: the model's chart type, the grouping,
// 3-D and shapes, the series lines and markers, explosions and styles, and
// the view above (`edit`: an existing chart keeps its markers and view).
// False for a type the requests do not know.
bool SheetChartApplyType(xlsChartModel* chart, int32_t type, int32_t subtype, bool edit);

// Whether the white outlines of the style options go on the chart's
// markers (scatter, flat line and unfilled radar charts) rather than on its
// series' borders.
bool SheetChartOutlinesMarkers(const xlsChartModel* chart);
// A chart outlined in white whose type change moved the outline's place
// (`onMarkersBefore`: where it was) has it moved: off there, on here.
void SheetChartMoveOutline(xlsChartModel* chart, bool onMarkersBefore);
