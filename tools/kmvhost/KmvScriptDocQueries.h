// The script actions that read an open workbook, a document's chart and a
// PDF document through the engine's exported queries, and the ones that
// drive the PDF viewer's navigation. Each prints its answer on the
// context's output and answers not done when the library lacks the query
// or the engine has no answer.
#pragma once

#include <string>

#include "tools/kmvhost/KmvScript.h"

class KmvScriptContext;

// A cell reference "B2" (or "B2:C4") as 0-based rows and columns; false
// for anything else. A single cell gives the same second corner.
bool KmvParseCellRange(const std::string& text, int* row1, int* col1, int* row2, int* col2);
// "B2" of a 0-based row and column.
std::string KmvCellName(int row, int col);

KmvActionResult KmvSelectCells(KmvScriptContext& run, const std::string& range);
KmvActionResult KmvQuerySheets(KmvScriptContext& run);
KmvActionResult KmvQueryCell(KmvScriptContext& run);
KmvActionResult KmvQuerySelection(KmvScriptContext& run);
// A workbook's selection record: kind, place, size in host units and the
// handle points, then the touch menu a long press named.
KmvActionResult KmvQueryHandles(KmvScriptContext& run);
// The active cell's comment; with `all` every comment, walked in the
// engine's order.
KmvActionResult KmvQueryComment(KmvScriptContext& run, bool all);
KmvActionResult KmvQueryFilterItems(KmvScriptContext& run, const std::string& column);
// While a filter runs: the column's menu as the host shows it (its items
// with their kinds and marks); nothing otherwise (KmvScriptFilter.cpp).
void KmvPrintFilterMenu(KmvScriptContext& run, const std::string& column);
KmvActionResult KmvQueryChartData(KmvScriptContext& run);
// The chart editor's queries of the current chart (a workbook's selected
// chart, a document's or slide's current one): its axes, data labels and
// fonts, as the engine's answers and records give them.
KmvActionResult KmvQueryChartAxes(KmvScriptContext& run);
KmvActionResult KmvQueryChartLabels(KmvScriptContext& run);
KmvActionResult KmvQueryChartFonts(KmvScriptContext& run);
KmvActionResult KmvQueryPdfAnnotations(KmvScriptContext& run);
KmvActionResult KmvPdfOutline(KmvScriptContext& run);
// The first view rectangle of page units (left, top, right, bottom, 300 dpi)
// on a page of a PDF as the host asks for it (KrGetPDFAnnotRectForView):
// mode 1 the words, 2 the lines of the text there, another the area itself.
KmvActionResult KmvPdfTextRect(KmvScriptContext& run, int32_t page, int32_t mode,
                               const int32_t area[4]);
KmvActionResult KmvOutlineGoto(KmvScriptContext& run, long handle);
KmvActionResult KmvPdfSelect(KmvScriptContext& run, long x1, long y1, long x2, long y2);
KmvActionResult KmvLongPress(KmvScriptContext& run, long x, long y);
// A search from the view: a workbook's sheet search (then the sheet and the
// cell it stopped on), else the document search with its options (then
// the page on view and the hit the host would copy).
KmvActionResult KmvFind(KmvScriptContext& run, const std::string& text, bool back, bool matchCase, bool word);
// After a search: the page on view and the hit the host would copy.
KmvActionResult KmvReportFind(KmvScriptContext& run);
