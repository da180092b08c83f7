// The legend as the chart keeps it: its text format (from the chart text
// record), whether it is shown, where it sits and the size layout measured.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "sheet/chart/model/xlsChartArea.h"

class xlsChartLegend : public xlsChartText {
 public:
  // Positions: 0 bottom, 1 left, 2 right, 3 top, 4 top right corner.
  enum Position : int16_t { kBottom = 0, kLeft = 1, kRight = 2, kTop = 3, kCorner = 4 };

  explicit xlsChartLegend(xlsChartModel* chart);
  // Hidden, at the right, 72 by 72 points, placed automatically.
  void init();
  void copyFrom(const xlsChartLegend& source);
  // Everything of another legend (its text, place, layout and deleted
  // entries); the chart stays.
  void copyLegend(const xlsChartLegend& source);
  // Showing a hidden legend puts it back at the right, placed automatically.
  void setVisible(bool on);
  bool isVisible() const { return visible != 0; }
  // The text height in use: the legend's own, else the chart-area text's.
  int32_t effectiveHeightTwips() const;
  // Whether entry `index` (a series or point number) was deleted.
  bool isEntryDeleted(int32_t index) const;
  void deleteEntry(int32_t index);
  // The text colour the file gives entry `index` (palette index), -1 none.
  int32_t entryColour(int32_t index) const;
  void setEntryColour(int32_t index, int32_t colorIndex);

  int32_t widthPt = 72;
  int32_t heightPt = 72;
  uint8_t autoPosition = 1;
  // Entries stacked in one column (left, right and corner positions).
  uint8_t vertical = 1;
  uint8_t fixedSize = 0;
  uint8_t visible = 0;
  int16_t position = kRight;
  uint8_t overlay = 0;
  int32_t styleIndex = 0;
  // A manual layout: fractions of the chart (used when `manual` is set);
  // x and y are edges (absolute) or factors (offsets from the automatic
  // place); w and h are sizes, or with wEdge and hEdge the right and
  // bottom edges; a width and height of 0 keep the measured size.
  uint8_t manual = 0;
  double mx = 0, my = 0, mw = 0, mh = 0;
  uint8_t xEdge = 0, yEdge = 0, wEdge = 0, hEdge = 0;
  // Entries the file deleted, ascending (at most a sheet column's worth).
  std::vector<int32_t> deletedEntries;
  // Entries with a text colour of their own: (index, palette index), by index.
  std::vector<std::pair<int32_t, int32_t>> entryColours;
  // The rectangle a binary chart gives its legend, in 1/4000ths of the
  // chart, and whether a position record placed it (its modes beside it).
  int32_t rectX = 0, rectY = 0, rectW = 0, rectH = 0;
  uint8_t positionGiven = 0;
  int16_t topLeftMode = 0, bottomRightMode = 0;
};
