// Charts inside word-processor documents and slides, as the host's chart
// editor reaches them: the chart-data record, the chart's style and effect,
// and the edit commands that change the chart (its data, border and plot
// flags, and the swap of series between rows and columns). The chart they
// work on is the selected chart frame, else the first chart frame on the
// current page, else the document's first.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

class KwpChartFrame;
class KwpDoc;
struct KrChartData;
struct KrDocView;
struct KrEngineCommand;

// The chart the host's chart queries and commands work on, or null.
KwpChartFrame* KrCurrentDocumentChart(KwpDoc* doc, int32_t currentPage);
// The first selected frame when it is a chart frame, else null: the chart
// the chart panel's style and effect answer for.
KwpChartFrame* KrSelectedDocumentChart(KwpDoc* doc);

// Whether a command code is a document chart command (543, 576), and
// running it on the open word-processor or slide document: 1 when the
// chart changed (the host is answered and the view drawn again), 0 when
// nothing changed (the host is answered all the same).
bool KrIsDocumentChartCommand(uint16_t code);
int32_t KrDocumentChartCommand(KrDocView* document, KrEngineCommand* command);

// The host's chart queries on the current chart of the open word-processor
// or slide document (the record layouts of the workbook's queries): the
// axes (112 bytes), the data labels (14 bytes) and the fonts. 1 filled, 0
// without a chart (the axes record is then cleared); the data labels also
// answer 0 for a surface chart and for labels without a number format.
struct SheetChartFontRecord;
int32_t KrDocumentChartAxesInfo(uint8_t* record);
// The same record for a given chart model; `framed`: a chart frame stands
// behind it (a frame whose chart cannot be made answers the cleared record).
class xlsChartModel;
int32_t KrChartModelAxesInfo(xlsChartModel* chart, bool framed, uint8_t* record);
int32_t KrDocumentChartDataLabelInfo(uint8_t* record);
int32_t KrDocumentChartFontInfo(SheetChartFontRecord* record);
// A host axes record (the axes query's layout) put back onto a chart
// frame's chart, which is then drawn again: 1, 0 without a chart.
int32_t KrDocumentChartApplyAxesInfo(KwpChartFrame* frame, const uint8_t* record);

KR_BEGIN_C
// The current chart's data record (KrChartData, 14,364 bytes, cleared
// first): 1 filled, 0 without a ready word-processor or slide document
// with a chart.
KR_EXPORT_ATTR int32_t KrGetKWPChartData_Editor(void* record);
// The current chart's effect word and style number; 0 and -1 without one.
KR_EXPORT_ATTR int32_t KrGetChartEffect_Editor(void);
// The chart-effect answer of a chart style number.
int32_t KrChartStyleGroupAnswer(int32_t style);
KR_EXPORT_ATTR int32_t KrGetChartStyle_Editor(void);
KR_END_C
