/*
 * Translates between the chart model and a flat record of its main settings. ChartGetInfo builds
 * the record afresh from the model. ChartApplyInfo takes such a record, reads the present state
 * through ChartGetInfo and writes only the fields that differ, so handing back an unchanged record
 * leaves the chart alone. It applies titles, legend, style and the visible-only setting; the other
 * fields are only reported.
 */
#include "sheet/chart/reader/ChartInfo.h"

#include <utility>

#include "common/text/KrUtf8.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/reader/ChartSeriesSource.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/objects/xlsChartCommands.h"

namespace {

// At most kMaxTextUnits UTF-16 units of a UTF-8 text, cut between characters.
std::string clipped(const std::string& text) {
  std::string out;
  int32_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the character in bytes. A four-byte character needs a
    // surrogate pair in UTF-16 and so counts as two units; with one unit left it is dropped whole.
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const int32_t take = n == 4 ? 2 : 1;
    // A character whose bytes run past the end of the text also ends the copy.
    if (units + take > ChartInfoRecord::kMaxTextUnits || i + n > text.size()) break;
    out.append(text, i, n);
    units += take;
    i += n;
  }
  return out;
}

std::string titleText(const xlsChartTitle* t) { return t != nullptr ? clipped(t->getText()) : std::string(); }

}  // namespace

// The host's legend codes: 1 left, 2 top, 3 right, 4 bottom, 5 the top
// right corner (0 hidden).
int16_t ChartLegendCode(const xlsChartModel* chart) {
  if (chart == nullptr || chart->legend().visible == 0) return 0;
  switch (chart->legend().position) {
    case xlsChartLegend::kLeft: return 1;
    case xlsChartLegend::kTop: return 2;
    case xlsChartLegend::kRight: return 3;
    case xlsChartLegend::kBottom: return 4;
    case xlsChartLegend::kCorner: return 5;
    default: return 3;
  }
}

void ChartSetLegendCode(xlsChartModel* chart, int16_t code) {
  if (chart == nullptr) return;
  using L = xlsChartLegend;
  // Indexed by the legend code; the entry at 0 is never reached, because code 0 hides the legend
  // first.
  static const int16_t kPositions[] = {L::kBottom, L::kLeft, L::kTop, L::kRight, L::kBottom, L::kCorner};
  if (code <= 0 || code > 5) {
    // Only the visibility changes, so the legend keeps its position while hidden.
    chart->legend().visible = 0;
    return;
  }
  chart->legend().visible = 1;
  chart->legend().position = kPositions[code];
  // Entries stack in one column beside the plot, in one row above or below it.
  chart->legend().vertical = code == 2 || code == 4 ? 0 : 1;
  // The left, right and corner codes lay the legend out automatically; the
  // top and bottom codes do not.
  chart->legend().autoPosition = code == 1 || code == 3 || code == 5 ? 1 : 0;
}

bool ChartGetInfo(const xlsChartModel* chart, ChartInfoRecord* out) {
  if (chart == nullptr || out == nullptr) return false;
  *out = ChartInfoRecord();
  const xlsChart* plot = chart->getPlot();
  const int16_t kind = chart->getChartType();
  out->chart = static_cast<int16_t>(SheetHostTypeOfChartKind(kind));
  bool byRows = false;
  const std::string block = ChartSeriesRangeText(chart, &byRows);
  // The last mark is searched for because a quoted sheet name may hold one itself, as in
  // 'A!B'!$A$1:$C$5.
  const size_t bang = block.rfind('!');
  xlsRangeRef r;
  // Without a readable reference, range and seriesIn keep the defaults of a fresh record.
  if (bang != std::string::npos && readA1Reference(block.c_str() + bang + 1, block.size() - bang - 1, &r) != 0) {
    // A single cell such as B2 is widened to an area whose two corners are equal.
    if (!r.isArea) r.row2 = r.row1, r.col2 = r.col1;
    out->range[0] = r.row1, out->range[1] = r.col1, out->range[2] = r.row2, out->range[3] = r.col2;
    out->seriesIn = byRows ? 0 : 1;
  }
  out->title = chart->hasTitle() ? titleText(chart->getTitle()) : std::string();
  // The axes swap places in bar charts.
  const xlsChartAxis* category = plot->getCategoryAxis();
  const xlsChartAxis* value = plot->getValueAxis(0);
  if (kind == xlsChartModel::kBar) std::swap(category, value);
  out->xAxis = category != nullptr ? titleText(category->getTitle()) : std::string();
  out->yAxis = value != nullptr ? titleText(value->getTitle()) : std::string();
  out->legend = ChartLegendCode(chart);
  out->dimension = plot->is3D != 0 ? 1 : 0;
  out->stacked = plot->stacked;
  out->percent = plot->percent;
  out->cluster = plot->clustered;
  out->style = static_cast<int16_t>(chart->styleNumber);
  out->plotVisOnly = plot->plotVisibleOnly;
  return true;
}

int32_t ChartApplyInfo(xlsChartModel* chart, const ChartInfoRecord& info) {
  if (chart == nullptr) return 0;
  ChartInfoRecord now;
  ChartGetInfo(chart, &now);
  xlsChart* plot = chart->getPlot();
  int32_t changed = 0;
  // Both sides are compared as the record shows them. A long title that was clipped on reading and
  // comes back unchanged therefore compares equal, and the full text in the chart is kept.
  if (info.title != now.title) {
    chart->getTitle()->setText(info.title);
    chart->showTitle = info.title.empty() ? 0 : 1;
    changed = 1;
  }
  xlsChartAxis* category = plot->getCategoryAxis();
  xlsChartAxis* value = plot->getValueAxis(0);
  // The same swap as in ChartGetInfo, so that the x title goes back to the axis it was read from.
  if (chart->getChartType() == xlsChartModel::kBar) std::swap(category, value);
  auto axisTitle = [&](xlsChartAxis* axis, const std::string& wanted, const std::string& present) {
    // A chart without this axis ignores the wanted title and does not count as changed.
    if (axis == nullptr || wanted == present) return;
    if (wanted.empty()) {
      axis->removeTitle();
    } else {
      axis->addTitle(false)->setText(wanted);
    }
    changed = 1;
  };
  axisTitle(category, info.xAxis, now.xAxis);
  axisTitle(value, info.yAxis, now.yAxis);
  if (info.legend != now.legend) {
    ChartSetLegendCode(chart, info.legend);
    changed = 1;
  }
  // A style outside 1 to 48 is passed over, and alone it leaves the answer at 0.
  if (info.style != now.style && info.style >= 1 && info.style <= 48) {
    chart->styleNumber = info.style;
    changed = 1;
  }
  if (info.plotVisOnly != now.plotVisOnly) {
    plot->plotVisibleOnly = info.plotVisOnly != 0 ? 1 : 0;
    changed = 1;
  }
  // Marked once after all the fields, and not at all when nothing differed.
  if (changed != 0) chart->markDirty();
  return changed;
}
