// The host's chart commands on a sheet: inserting a chart from a range (or
// re-typing and re-titling the selected one), picking a new data range for
// the selected chart, and the chart information the host's dialogs read.
// The request and the selection are the sheet frame's (xlsFrameChartState);
// the host records are byte layouts read and written by offset,
// little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sheet/ranges/xlsRange.h"

class xlsChartFrame;
class xlsFrame;
class xlsFrameChartState;
class xlsSheet;
class xlsSheetView;
struct xlsChartRequest;

// Sizes of the host's records.
constexpr size_t kSheetChartInfoRecordSize = 352;  // insert event 790, chart information
constexpr size_t kSheetChartTypeRecordSize = 348;  // insert-all event 808, chart type information

// Status codes of the chart commands.
constexpr int32_t kSheetChartDone = 1;
constexpr int32_t kSheetChartRefused = 0;
constexpr int32_t kSheetChartTooFewSeries = -1;
constexpr int32_t kSheetChartProtected = -5;
constexpr int32_t kSheetChartPicking = 17;

// Edit records of the chart commands: a change of an existing chart and a
// new chart.
constexpr uint32_t kSheetChartChangeFlags = 0xa0004;
constexpr int32_t kSheetChartChangeAction = 1102;
constexpr uint32_t kSheetChartNewFlags = 0x480002;
constexpr int32_t kSheetChartNewAction = 1100;

// Reads the request of an insert event (790) or an insert-all event (808)
// from its record; false for a record shorter than its layout. Texts are
// taken as UTF-8 when they are, else in the platform code page, else as
// KS X 1001 (code page 949) text.
bool SheetReadChartInsertRecord(const uint8_t* record, size_t size, xlsChartRequest* out);
bool SheetReadChartTypeRecord(const uint8_t* record, size_t size, xlsChartRequest* out);

// Inserts a chart on `sheet` from the request (`all`: the insert-all
// request with main type and subtype), or re-types and re-titles the
// single selected chart. 1 done, 0 refused, -1 a surface chart with fewer
// than two series (a new chart is taken away again), -5 a protected sheet.
// With the sheet's `view` a new chart of the insert-all request is placed
// on the screen as a new object is (5,760 x 4,320 twips from a quarter of
// the screen), else it stands right of its data; the view is marked
// changed.
int32_t SheetChartInsert(xlsFrameChartState& state, xlsSheet* sheet, const xlsChartRequest& request, bool all,
                         xlsSheetView* view = nullptr);

// The data-range pick of the selected chart: `cancel` 1 puts the range of
// before the pick back (and retracts its edit); anything else starts the
// pick. 17 started or cancelled, 0 no single chart, -5 protected.
int32_t SheetChartChangeDataRange(xlsFrameChartState& state, int32_t cancel);
// Applies a range picked on the sheet to the chart being edited: 1 when the
// chart changed, 0 when no pick runs, the range is the chart's own or it
// cannot be charted. The first change of a pick records the edit.
int32_t SheetChartApplyPickedRange(xlsFrameChartState& state, const xlsRange& picked);
// Ends the pick, keeping what was applied: 1.
int32_t SheetChartEndDataRange(xlsFrameChartState& state);
// 1 when exactly one chart is selected or a chart's range is being picked.
int32_t SheetChartIsActive(const xlsFrameChartState& state);

// The selected chart's information into a cleared host record: 1, or 0
// (record untouched) unless exactly one chart is selected.
int32_t SheetChartGetInfo(const xlsFrameChartState& state, uint8_t* record, size_t size);
int32_t SheetChartGetTypeInfo(const xlsFrameChartState& state, uint8_t* record, size_t size);
// The main type and subtype the insert-all request gives a chart of this
// kind and options (-1, -1 for kinds without one).
void SheetChartTypeOfChart(const xlsChartFrame* frame, int16_t* mainType, int16_t* subtype);

// The bodies the event dispatcher calls for an open workbook (the sheet
// frame's state and current sheet): the answer of the command, 0 without a
// workbook.
// A chart the insert event made stands in the middle of the screen's cells,
// three quarters as high as wide with an eighth of the screen's width free
// at each side.
int32_t SheetInsertChartEvent(const uint8_t* record, size_t size);
void SheetChartPlaceOnScreen(xlsFrame* frame, xlsChartFrame* chart);
int32_t SheetInsertAllChartEvent(const uint8_t* record, size_t size);
int32_t SheetChartDataRangeEvent(int32_t cancel);
int32_t SheetDeleteDataRangeChartObject();
int32_t SheetGetChartInfo(uint8_t* record, size_t size);
int32_t SheetGetChartTypeInfo(uint8_t* record, size_t size);

// ---- chart properties of the host's dialogs --------------------------------------

constexpr size_t kSheetChartTitleRecordSize = 10;      // nType, nChart, nChartStyle, four flags
constexpr size_t kSheetChartLabelRecordSize = 14;      // nChart (the kind), nFlag, nLabelPos, ...
constexpr size_t kSheetChartStyleRecordSize = 6;       // nChartStyle, nCharteffect
constexpr size_t kSheetChartDataTableRecordSize = 4;   // the table byte at +2

// Queries: 1 with the record filled, 0 (record untouched) unless exactly one
// chart is selected.
int32_t SheetChartGetTitleInfo(const xlsFrameChartState& state, uint8_t* record, size_t size);
int32_t SheetChartGetDataLabelInfo(const xlsFrameChartState& state, uint8_t* record, size_t size);
int32_t SheetChartGetStyleInfo(const xlsFrameChartState& state, uint8_t* record, size_t size);
int32_t SheetChartGetDataTableInfo(const xlsFrameChartState& state, uint8_t* record, size_t size);
// The label positions a chart of this kind allows, as the host's bit set.
int32_t SheetChartAllowedLabelPositions(const xlsChartFrame* frame);
// The decimals and negative style of a label number format ("0.00_);[Red](0.00)":
// 2 and 1); false for a text without a decimal point.
bool SheetChartLabelFormatStyle(const std::string& format, int32_t* decimals, int32_t* negativeStyle);

// Setters of the selected chart: 1 applied, 0 nothing to apply or nothing
// changed, -5 a protected sheet. Each records the chart's change edit first
// (the data table aside).
int32_t SheetChartSetTitleInfo(xlsFrameChartState& state, const uint8_t* record, size_t size);
int32_t SheetChartSetDataLabels(xlsFrameChartState& state, const uint8_t* record, size_t size);
// Bit 0 of `table` shows the data table, bits 1-4 its horizontal and
// vertical lines, outline and legend keys.
int32_t SheetChartSetDataTable(xlsFrameChartState& state, uint8_t table);
// The style options word: bit 0 white series outlines, bit 2 a dark
// background (bit 1, effects, has no effect records to switch here).
int32_t SheetChartSetStyleOptions(xlsFrameChartState& state, uint16_t options);

// The font query: six name buffers of 32 bytes the caller provides (any
// may be null), then the size ratio. Buffer 4 gets the chart area's face,
// buffer 3 the title's when the title has text (UTF-8, cut at a character
// within 31 bytes); the others are emptied. The ratio is the chart-area
// text's size over 10 points, else the title's over 18 points, else 1.
struct SheetChartFontRecord {
  char* names[6];
  float ratio;
};
constexpr size_t kSheetChartFontNameSize = 32;
int32_t SheetChartGetFontInfo(const xlsFrameChartState& state, SheetChartFontRecord* record);

// The font dialog's answer: `name` (32 bytes, UTF-8, else Korean code
// page 949 text) becomes the face of the chart area (size ratio x 10
// points) and of the title (ratio x 18 points); the legend, axes, their
// titles and the data labels go back to following the chart area. 0
// without a name, 1 otherwise (also without a selected chart).
int32_t SheetChartSetFont(xlsFrameChartState& state, const char* name, size_t size, float ratio);

// The bodies of the open workbook.
int32_t SheetChartTitleEvent(const uint8_t* record, size_t size);
int32_t SheetChartDataLabelEvent(const uint8_t* record, size_t size);
int32_t SheetChartDataTableEvent(uint8_t table);
int32_t SheetChartStyleEvent(uint16_t options);
int32_t SheetChartFontEvent(const char* name, size_t size, float ratio);
int32_t SheetGetChartTitleInfo(uint8_t* record, size_t size);
int32_t SheetGetChartDataLabelInfo(uint8_t* record, size_t size);
int32_t SheetGetChartStyleInfo(uint8_t* record, size_t size);
int32_t SheetGetDatatableInfo(uint8_t* record, size_t size);
int32_t SheetGetChartFontInfo(SheetChartFontRecord* record);

// ---- axes ---------------------------------------------------------------------------

constexpr size_t kSheetChartAxesRecordSize = 112;
// The five axes of the selected chart into the host's axes record (index
// 0 the category axis, 1 the value axis, 2 the depth axis, 4 the secondary
// value axis; 0 and 1 exchanged in bar charts): their existence, line,
// ticks, title, gridlines, labels, label turn, scale and display units,
// and at +108 whether a series has a trendline. Pies and doughnuts answer
// after the type. 1 filled, 0 without a single selected chart.
int32_t SheetChartGetAxesInfo(const xlsFrameChartState& state, uint8_t* record, size_t size);
// Writes an axes record back: 1, -2 when its trendline byte is set (the
// changes are made all the same), 0 without a chart, -5 protected.
int32_t SheetChartSetAxesInfo(xlsFrameChartState& state, const uint8_t* record, size_t size);
int32_t SheetChartAxesEvent(const uint8_t* record, size_t size);
int32_t SheetGetChartAxesInfo(uint8_t* record, size_t size);
