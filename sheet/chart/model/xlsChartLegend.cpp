/*
 * Keeps the legend's defaults, visibility, text height, and the deletions and colours of single
 * entries. Both entry lists must stay sorted by index, because the lookups are binary searches;
 * deleteEntry and setEntryColour insert at the sorted place, and code that fills the public lists
 * directly has to keep that order.
 */
#include "sheet/chart/model/xlsChartLegend.h"

#include <algorithm>
#include <climits>

#include "sheet/chart/model/xlsChartModel.h"

xlsChartLegend::xlsChartLegend(xlsChartModel* chart) : xlsChartText(chart) { init(); }

void xlsChartLegend::init() {
  resetAsDefault();
  // A height of 0 means none of its own, so effectiveHeightTwips falls back to the chart-area
  // text.
  heightTwips = 0;
  // No border and no fill until the file or a style gives one.
  area.makeAutomatic(true);
  position = kRight;
  visible = 0;
  widthPt = heightPt = 72;
  autoPosition = 1;
  vertical = 1;
  fixedSize = 0;
  overlay = 0;
  manual = 0;
  mx = my = mw = mh = 0;
  xEdge = yEdge = wEdge = hEdge = 0;
  deletedEntries.clear();
  entryColours.clear();
  rectX = rectY = rectW = rectH = 0;
  positionGiven = 0;
  // Placed from the chart's corner, sized by its own measure.
  topLeftMode = 5;
  bottomRightMode = 2;
}

void xlsChartLegend::copyFrom(const xlsChartLegend& source) {
  // The whole text part, then the legend's place, size and layout bytes;
  // whether it may overlap the plot stays this legend's.
  copyText(source);
  visible = source.visible;
  position = source.position;
  widthPt = source.widthPt;
  heightPt = source.heightPt;
  autoPosition = source.autoPosition;
  vertical = source.vertical;
  fixedSize = source.fixedSize;
  deletedEntries = source.deletedEntries;
  entryColours = source.entryColours;
}

void xlsChartLegend::setVisible(bool on) {
  if ((visible != 0) == on) return;
  visible = on ? 1 : 0;
  // Hiding leaves the place as it is; the reset comes with the next showing, where manual = 0 puts
  // a manual layout out of use.
  if (on) {
    position = kRight;
    vertical = 1;
    autoPosition = 1;
    manual = 0;
  }
  if (chart_ != nullptr) chart_->changeHook(0x600);
}

int32_t xlsChartLegend::effectiveHeightTwips() const {
  if (heightTwips > 0) return heightTwips;
  const xlsChartText* areaText = chart_ != nullptr ? chart_->getChartAreaText() : nullptr;
  // The last resort, 200 twips, is 10 points.
  return areaText != nullptr && areaText->heightTwips > 0 ? areaText->heightTwips : 200;
}

bool xlsChartLegend::isEntryDeleted(int32_t index) const {
  return std::binary_search(deletedEntries.begin(), deletedEntries.end(), index);
}

int32_t xlsChartLegend::entryColour(int32_t index) const {
  // INT32_MIN is the lowest second value, so the search lands on the index's own pair if there is
  // one. With (2, 10) and (5, 8), index 3 lands on (5, 8), the index differs, and the answer is
  // -1.
  const auto at = std::lower_bound(entryColours.begin(), entryColours.end(), std::make_pair(index, INT32_MIN));
  return at != entryColours.end() && at->first == index ? at->second : -1;
}

void xlsChartLegend::setEntryColour(int32_t index, int32_t colorIndex) {
  // Negative colours are refused, which keeps -1 free to mean no colour in entryColour.
  if (index < 0 || index >= 1048576 || colorIndex < 0) return;
  const auto at = std::lower_bound(entryColours.begin(), entryColours.end(), std::make_pair(index, INT32_MIN));
  if (at != entryColours.end() && at->first == index) {
    at->second = colorIndex;
  } else {
    entryColours.insert(at, {index, colorIndex});
  }
}

void xlsChartLegend::deleteEntry(int32_t index) {
  if (index < 0 || index >= 1048576 || isEntryDeleted(index)) return;
  deletedEntries.insert(std::lower_bound(deletedEntries.begin(), deletedEntries.end(), index), index);
}
