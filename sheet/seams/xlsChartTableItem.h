// xlsChartTableItem: the data table of a chart as an item of the chart's
// layout. The chart that shows tables (the table's view) makes one, lays it
// out after the plot and draws it; the table part does the work and draws
// itself only when it is shown.
#pragma once

#include <cstdint>

#include "sheet/base/xlsRect.h"

class ChartGraphics;
class xlsChartTableView;

// The table part of a chart record.
class xlsChartTablePart {
 public:
  virtual ~xlsChartTablePart() = default;
  // The table is to be shown (the chart record's flag).
  virtual bool isShown() const = 0;
  // The view and the graphics the next layout runs with.
  virtual void attach(xlsChartTableView* view, ChartGraphics* g) = 0;
  // The element the table fills (its bounds are the table's area).
  virtual void recordElement(xlsRect* element) = 0;
  virtual void draw(ChartGraphics* g, int32_t flags, xlsChartTableView* view) = 0;
};

// The chart that creates table items: its table part (null: none) and
// chart type.
class xlsChartTableView {
 public:
  virtual ~xlsChartTableView() = default;
  virtual xlsChartTablePart* tablePart() = 0;
  virtual int16_t tableChartType() const = 0;
};

class xlsChartTableItem : public xlsRect {
 public:
  explicit xlsChartTableItem(xlsChartTableView* view) : m_pView(view) {}
  xlsObj* clone(void*) const override;

  // Charts of these types lay out and draw no table: doughnut (7), scatter
  // (8), bubble (9), radar (10) and surface (12).
  static bool typeHasTable(int16_t chartType);

  // The element the layout places: the item itself.
  virtual xlsRect* layoutElement() { return this; }
  // Hands the table part the view and the graphics, places the element at
  // the preset position and width when a width is preset (keeping its
  // height) and has the table part record it. Nothing without a table part.
  void layout(ChartGraphics* g, int32_t flags);
  // The table part draws itself; nothing without one.
  void draw(ChartGraphics* g, int32_t flags);

  xlsChartTableView* view() const { return m_pView; }
  // A position and width set before layout (width 0: none).
  int32_t presetX = 0, presetY = 0, presetWidth = 0;
  void* extra = nullptr;  // borrowed, null after construction

 private:
  xlsChartTableView* m_pView;  // borrowed: the chart that made the item
};
