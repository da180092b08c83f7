// DrawingML line and fill records of chart elements (a kept spPr subtree)
// turned into the model's line and fill formats, in the codes of the
// workbook import: line styles 1 solid, 2 dotted, 5 dashed, 6 dash-dot,
// 8 long-dashed, 9 long dash-dot, 10 long dash-dot-dot, 15-17 the pattern
// lines, 255 none; weights in twips; fill pattern 0 none, 1 solid, 70 a
// gradient (param1 its style, param2 its variant, extra[0] its angle,
// flag1 1, flag2 its rotate-with-shape byte), a preset pattern's code + 1.
// Colours become palette indexes of the chart; the standard Office theme
// resolves scheme colours. Picture fills are not read.
#pragma once

#include <cstdint>

class xlsChartModel;
class xlsFillFormat;
class xlsLineFormat;
struct ChartXmlFragment;

// A line record (a:ln) into a line format: nothing without either.
void XlsxConvertLine(xlsChartModel* chart, xlsLineFormat* line, const ChartXmlFragment* ln);
// A fill element (a:solidFill, a:gradFill, a:pattFill, a:noFill) into a
// fill format: nothing without either, or for another element.
void XlsxConvertFill(xlsChartModel* chart, xlsFillFormat* fill, const ChartXmlFragment* element);
// The gradient case of XlsxConvertFill (a:gradFill).
void XlsxConvertGradientFill(xlsChartModel* chart, xlsFillFormat* fill,
                             const ChartXmlFragment* gradFill);
// The line and fill of a chart element's shape properties (either format
// may be null); nothing without shape properties.
void XlsxApplyShapeFormat(const ChartXmlFragment* spPr, xlsChartModel* chart, xlsFillFormat* fill,
                          xlsLineFormat* line);

// The shape line style of a dash preset (1 dash ... 11 sysDot; others 1).
int32_t XlsxDashToLineStyle(int32_t dash);
// The shape line style of a dash preset's name ("dash", "lgDash",
// "sysDot", ...; null or an unknown name: 1, solid), as the chart part's
// series formats take it.
int32_t XlsxDashNameToLineStyle(const char* name);
// The size code (1-9) of a line end's width and length classes (0 large,
// 1 medium, 2 small).
int32_t XlsxLineEndSize(int32_t width, int32_t length);
