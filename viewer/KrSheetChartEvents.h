// The host's chart events of an open workbook: the insert (790), insert-all
// (808) and data-range pick (804) events are queued as commands of their own
// code carrying the event's record, the title (796, queued as 794) and data
// label (798, as 796) events with their records, the style options (818) and
// data table (819) with their value; they run on the engine thread against
// the sheet frame. The chart queries answer at once.
#pragma once

#include <cstdint>

#include "common/KrEngineContext.h"
#include "common/KrExport.h"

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
KR_EXPORT_ATTR int32_t KrGetDatatableInfo(void* record);
// Ends the data-range pick of the selected chart, keeping what it applied.
KR_EXPORT_ATTR int32_t KrDeleteDataRangeChartObject(void);
// 1 when exactly one chart is selected or a chart's range is being picked.
KR_EXPORT_ATTR int32_t KrIsChartActive(void);
KR_END_C
