// Chart series and the cells they come from: the names, values and
// categories of a chart's series read again from the sheet ranges their
// references name, so that a chart follows its cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class xlsBook;
class xlsChartModel;
class xlsChartSeries;
class xlsRange;
class xlsSheet;

// One cell of a source range: its number, or its shown text.
struct ChartSourceCell {
  bool hidden = false;  // in a hidden row or column
  bool number = false;
  double value = 0;
  std::string text;
  std::string format;  // the number format code of the range's first number cell
};

// The cells of a reference ("Sheet1!$B$2:$B$9", 'quoted' sheet names; a
// parenthesised list of areas one area after the other), row by row, at most
// `limit` of them. A range of whole columns or rows ends at the sheet's last
// used row or column. The shown texts are made only with `texts`. False
// when the sheet (or its cells: a sheet not read yet) or the range is not
// there.
bool ChartReadSourceRange(xlsBook* book, const std::string& reference, int32_t limit,
                          std::vector<ChartSourceCell>* out, bool texts = true);

// Reads every series' name, values and categories from its cells where the
// ranges are there; series whose ranges are not (other workbooks, missing
// sheets) keep what they hold, and a pivot chart's series keep their cached
// names. A series gets at most the points a drawable chart has (one more
// marks it too long). The number of series read.
int32_t ChartRefreshSeries(xlsChartModel* chart, xlsBook* book);
// A series name over the cells of its reference: their texts one after the
// other, a space between (at most the first 64 cells). False when the
// reference's cells are not there.
bool ChartReadSeriesName(xlsBook* book, const std::string& reference, std::string* name, bool texts = true);

// The sheet the chart's first series takes its values from: `own` (the
// sheet the chart stands on) when it is that one, another sheet of the
// workbook, or null (no series, another workbook, a sheet it does not
// have).
xlsSheet* ChartSourceSheet(const xlsChartModel* chart, xlsBook* book, xlsSheet* own);

// The reference text of a block of cells of a sheet ("Sheet1!$B$2:$B$9",
// the sheet name quoted when it needs to be).
std::string ChartRangeReference(const xlsSheet* sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2);
// The reference moved onto sheet `to` when it names sheet `from` (its area
// kept, the name quoted when it needs to be); otherwise the reference as it
// is.
std::string ChartRepointReference(const std::string& reference, const xlsSheet* from, const xlsSheet* to);

// Makes the series of `chart` from a block of cells of `sheet`, its earlier
// series and formats gone. A first row and a first column without numbers
// (the top-left cell aside) are headers: they give the series names and
// the categories; every column of the rest (every row when `*byRows`) is
// one series. With `detectDirection` the series run along rows when the
// block has fewer rows than columns (`*byRows` tells the choice). Whole
// columns or rows end at the last cell the sheet holds in them. At most the
// series a drawable chart has are made, the rest of the block is left out.
// The values are read from the cells. False (the chart untouched) when the
// block holds no cells.
bool ChartBuildSeriesFromRange(xlsChartModel* chart, xlsSheet* sheet, const xlsRange& range, bool detectDirection,
                               bool* byRows);

// The same from several blocks of cells (the areas of a selection), one
// after the other: the direction is detected on the first block, each
// block gives its own series with its own headers. False (the chart
// untouched) without blocks or when the first holds no cells to chart.
bool ChartBuildSeriesFromRanges(xlsChartModel* chart, xlsSheet* sheet, const std::vector<xlsRange>& ranges,
                                bool detectDirection, bool* byRows);

// The series made again from a range text of the source sheet's cells
// ("Sheet1!$A$1:$B$5", "($A$1:$B$5,$D$1:$D$5)"), along rows with `byRows`.
// False (the chart untouched) for a text that does not name cells of that
// sheet or names none to chart.
bool ChartSetSeriesRangeText(xlsChartModel* chart, xlsSheet* sheet, const std::string& text, bool byRows);

// Brings the series of `chart` to a new block of cells (its series along
// rows with `byRows`), keeping what was set on them: series k takes the
// block's k-th set of cells, series past the block's go, and the block's
// further sets get new series with the default formats, each numbered after
// the one before it (`added`, in order). A name read from other cells goes,
// and with `orientationChanged` every name. False (the chart untouched)
// when the block holds no cells to chart.
bool ChartReconcileSeriesWithRange(xlsChartModel* chart, xlsSheet* sheet, const xlsRange& range, bool byRows,
                                   bool orientationChanged, std::vector<xlsChartSeries*>* added);

// The text that names the data of all series as one block of cells: the
// values of each series next to the previous series' values on the same
// sheet (one column further, or one row further for series along rows),
// widened by the names before them and the categories of the first series.
// "" when the series do not form one block. `byRows` tells the direction
// found (series along rows).
std::string ChartSeriesRangeText(const xlsChartModel* chart, bool* byRows);
