// A chart window (kind 126): a window inside a sheet window that shows one
// chart through its chart view, with the chart controller that selects,
// moves and sizes the chart's elements under the pointer.
#pragma once

#include <cstdint>
#include <memory>

#include "common/geometry/KrRect.h"
#include "sheet/window/xlsWindow.h"

class KrPainter;
class xlsChartModel;
class xlsChartTracker;
class xlsChartView;
class xlsUndoListener;

class xlsChartWnd : public xlsWnd {
 public:
  // A window over `chart` (borrowed; null: the window makes a chart with
  // its defaults and owns it) for `owner`. Its chart controller's drags
  // hand their undo steps to a copy of `source`'s listeners (the
  // controller of the container that makes the window; null: none).
  xlsChartWnd(xlsChartModel* chart, xlsWndHandler* source, int32_t owner);
  xlsChartWnd(xlsChartModel* chart, int32_t owner) : xlsChartWnd(chart, nullptr, owner) {}
  ~xlsChartWnd() override;
  xlsChartWnd(const xlsChartWnd&) = delete;
  xlsChartWnd& operator=(const xlsChartWnd&) = delete;

  bool isKindOf(int32_t kind) const override { return kind == kWndKindChart || xlsWnd::isKindOf(kind); }
  KrRect getBounds() const override { return bounds_; }
  // The bounds' size, both edges counted.
  void getSize(int32_t* width, int32_t* height) const;
  // (x, y, x + width, y + height); the chart view is laid out there.
  void setBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
  // The clip is the caller's: the bounds are set as they stand.
  void setBoundsClipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t clipLeft, int32_t clipTop,
                        int32_t clipRight, int32_t clipBottom) override;
  xlsChartModel* getChart() const;
  xlsChartView* getChartView() const { return view_.get(); }
  xlsChartTracker* getChartController() const { return tracker_.get(); }
  // Where the controller's drags leave their undo steps (borrowed; null:
  // nowhere), in place of the listeners it had.
  void setUndoListener(xlsUndoListener* listener);
  void paintChart(KrPainter* painter);
  // The frame's call on the chart view: `value` becomes the view's zoom
  // (hundredths of a percent; an equal or non-positive value changes
  // nothing).
  void chartViewCall(int32_t value);
  // The chart view's state: whether its elements can be selected.
  bool getChartViewState() const;
  // The pointer pressed, moved and released over the chart (view pixels):
  // the controller's answers (the handle code under the pointer).
  int32_t beginInteraction(int32_t x, int32_t y);
  int32_t pointerMove(int32_t x, int32_t y);
  int32_t endInteraction(int32_t x, int32_t y);
  // The kind of the selected chart element, 0 for none.
  int32_t getSelectedElement() const;
  // An element is being dragged.
  bool isDragging() const;

 private:
  std::unique_ptr<xlsChartModel> ownChart_;
  std::unique_ptr<xlsChartView> view_;
  std::unique_ptr<xlsChartTracker> tracker_;
  KrRect bounds_;
};

// Sheet windows make their chart windows as xlsChartWnd, and sheet views
// the chart views placed over chart frames as xlsEmbeddedChartView, from
// now on.
void xlsChartWndInstall();
