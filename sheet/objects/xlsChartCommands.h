// Charts inserted on a sheet from a block of its cells, and taken away
// again: the host's chart types, the chart frame placed over a cell anchor
// and the block it reads its series from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sheet/book/xlsSheet.h"

class xlsChartFrame;
class xlsRange;

// The host's chart types as chart kinds: 0 columns, 1 bars, 2 pie, 3 line,
// 4 scatter, 5 area, 6 doughnut, 7 radar, 8 surface, 9 bubble, 10
// combination; -1 for 11 (no kind is applied) and unknown types.
int16_t SheetChartKindOfHostType(int32_t hostType);
// The host type of a chart kind (the inverse; step area charts give 11),
// -1 for kinds without one.
int32_t SheetHostTypeOfChartKind(int16_t kind);

// Inserts a chart frame over `anchor` whose series come from `range` of
// `sheet` (series in columns when `seriesIn` is 1, else in rows). Answers
// 1 with the new frame in *out (owned by the sheet), 0 when refused: no
// sheet, a protected sheet (-5), a range of the whole grid, a host type the
// table does not know, or a sheet that holds no more objects.
int32_t SheetInsertChart(xlsSheet* sheet, const xlsRange& range, int32_t hostType, uint16_t seriesIn,
                         const xlsAnchor& anchor, xlsChartFrame** out);
// Re-types a chart frame inserted from cells (its chart is made again on
// the next paint); 0 for a type the table does not know.
int32_t SheetSetChartType(xlsChartFrame* frame, int32_t hostType);
// Gives a chart frame a new data range (series in columns when `seriesIn`
// is 1): its chart is made again from those cells on the next paint, its
// kind kept. 0 (nothing changed) for the ranges insertion refuses.
int32_t SheetSetChartDataRange(xlsChartFrame* frame, const xlsRange& range, uint16_t seriesIn);
// Takes an inserted chart away again (the undo of the insertion): 1 when the
// frame was on the sheet and is gone.
int32_t SheetRemoveChart(xlsSheet* sheet, xlsChartFrame* frame);

// The chart dialog's chart types (0 columns, 1 bars, 2 pie, 3 line, 4
// scatter, 5 area, 6 doughnut, 7 radar, 8 surface, 9 bubble) as the chart
// kind and the subtype kept: subtypes above a type's highest are cut to it
// (type 0 keeps at most 19), below 1 they are 1. False for other types.
bool SheetChartTypeForRequest(int32_t type, int32_t subtype, int16_t* kind, int32_t* keptSubtype);

// The chart style numbers of the style previews, in the order they are
// made: `count` of them into `styles`. The table has 24 entries; a count
// outside 1..24 is refused (0), else the count is answered.
constexpr int32_t kSheetChartStylePreviews = 24;
int32_t SheetChartStylePreviews(int32_t count, int32_t* styles);

// The bytes of a 16-bit chart image of width x height pixels that a host
// document asks for: false for sizes outside 1..32,767 (the screen limit)
// and for sizes whose byte count does not fit.
bool SheetChartImageBytes(int32_t width, int32_t height, size_t* bytes);

// The number format of data labels: "0" with `decimals` zeros after a
// point, negatives in red in brackets (style 1) or with a minus sign.
std::string SheetChartLabelNumberFormat(int32_t decimals, int32_t negativeStyle);
