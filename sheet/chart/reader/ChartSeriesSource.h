// Chart series and the cells they come from: the names, values and
// categories of a chart's series read again from the sheet ranges their
// references name, so that a chart follows its cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class xlsBook;
class xlsChartModel;

// One cell of a source range: its number, or its shown text.
struct ChartSourceCell {
  bool hidden = false;  // in a hidden row or column
  bool number = false;
  double value = 0;
  std::string text;
};

// The cells of a one-area reference ("Sheet1!$B$2:$B$9", 'quoted' sheet
// names; a parenthesised list takes its first area), row by row, at most
// `limit` of them. A range of whole columns or rows ends at the sheet's last
// used row or column. False when the sheet or the range is not there.
bool ChartReadSourceRange(xlsBook* book, const std::string& reference, int32_t limit,
                          std::vector<ChartSourceCell>* out);

// Reads every series' name, values and categories from its cells where the
// ranges are there; series whose ranges are not (other workbooks, missing
// sheets) keep what they hold. A series gets at most the points a drawable
// chart has (one more marks it too long). The number of series read.
int32_t ChartRefreshSeries(xlsChartModel* chart, xlsBook* book);
