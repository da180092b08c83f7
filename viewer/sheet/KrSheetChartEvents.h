// The host's chart events of an open workbook: the insert (790), insert-all
// (808) and data-range pick (804) events are queued as commands of their own
// code carrying the event's record, the title (796, queued as 794), axes
// (797, as 795) and data label (798, as 796) events with their records, the style options (818) and
// data table (819) with their value, the style previews (357) with their
// count and size; they run on the engine thread against the sheet frame.
// The chart queries answer at once.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrExport.h"
#include "viewer/host/KrHostMessagePosters.h"

struct KrEngineCommand;

// The GUI-event handler of the chart events: 1 queued, -261 when the queue
// refused the command.
int32_t KrHandleSheetChart(void* event, KrEventProcessFn callback);
// True for the event types KrHandleSheetChart serves.
bool KrIsSheetChartEvent(uint16_t type);
// The edit stage of the chart commands: 1 when the command was one of them
// (it then ran and answered the host), 0 for other commands.
int32_t KrSheetChartCommand(KrEngineCommand* command);


KR_BEGIN_C
// The selected chart's information (352-byte record) and type information
// (348-byte record): 1 filled, 0 unless exactly one chart is selected in an
// open workbook.
KR_EXPORT_ATTR int32_t KrGetChartInfo(void* record);
KR_EXPORT_ATTR int32_t KrGetChartTypeInfo(void* record);
// The selected chart's title and borders (10 bytes), data labels (14), style
// (6) and data table (4, the table byte at +2): 1 filled, else 0.
KR_EXPORT_ATTR int32_t KrGetChartTitleInfo(void* record);
KR_EXPORT_ATTR int32_t KrGetChartDataLabelInfo(void* record);
KR_EXPORT_ATTR int32_t KrGetChartStyleInfo(void* record);
// The axes record (112 bytes): 1 filled, else 0.
KR_EXPORT_ATTR int32_t KrGetChartAxesInfo(void* record);
KR_EXPORT_ATTR int32_t KrGetDatatableInfo(void* record);
// The font record: six pointers to 32-byte name buffers the caller provides
// (the chart area's face into the fifth, the title's into the fourth), then
// a float size ratio. 1 filled, else 0.
KR_EXPORT_ATTR int32_t KrGetChartFontInfo(void* record);
// Ends the data-range pick of the selected chart, keeping what it applied.
KR_EXPORT_ATTR int32_t KrDeleteDataRangeChartObject(void);
// 1 when exactly one chart is selected or a chart's range is being picked.
KR_EXPORT_ATTR int32_t KrIsChartActive(void);

// The chart window on the selected chart, driven step by step by the host:
// opened at width x height pixels (1, or 0 without a single selected chart
// or for a size outside 1..32,767); pointer steps 0 press, 1 move, 2
// release; key 27 clears the selection; undo and redo of its drags (1 when
// a step was taken back or done again); the selected element's kind (2
// plot, 3 legend, 4 title, 11 data label); an element's rectangle in the
// window (x, y, width, height) and its place in the chart model (1/4000 of
// the chart). Every call answers 0 once the chart is gone (the window then
// closes). The window closes with the workbook.
KR_EXPORT_ATTR int32_t KrChartViewOpen(int32_t width, int32_t height);
KR_EXPORT_ATTR int32_t KrChartViewPointer(int32_t step, int32_t x, int32_t y);
KR_EXPORT_ATTR int32_t KrChartViewKey(int32_t key);
KR_EXPORT_ATTR int32_t KrChartViewUndo(void);
KR_EXPORT_ATTR int32_t KrChartViewRedo(void);
KR_EXPORT_ATTR int32_t KrChartViewSelectedKind(void);
KR_EXPORT_ATTR int32_t KrChartViewElementRect(int32_t kind, int32_t* rect);
KR_EXPORT_ATTR int32_t KrChartViewModelPosition(int32_t kind, int32_t* position);
KR_EXPORT_ATTR void KrChartViewClose(void);
KR_END_C
