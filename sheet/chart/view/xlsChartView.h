// The chart view of a chart window: the chart drawable laid out in the
// view's bounds and painted, the selection of one chart element with its
// handles, and the tracker that moves and resizes the selected element
// with one undo step per drag.
//
// The view takes its bounds and paints directly. The tracker hands its
// undo steps to its listeners (xlsUndoListener): those its chart window is
// given (a copy of the listeners of the controller of the container that
// made the window, or xlsChartWnd::setUndoListener), or the session the
// host's chart-view functions run (xlsChartViewSession), which keeps them
// beside the chart they move and lets them go when that chart goes. They
// do not join the sheet frame's history, where a step would outlive a
// chart made again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/chart/draw/ChartDataLabel.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/base/xlsRect.h"
#include "sheet/window/xlsView.h"
#include "sheet/window/xlsWindow.h"

class KrPainter;
class ChartGraphics;
class xlsChartView;

// One undoable step, as the frame's undo manager keeps it.
class xlsChartUndoableEdit {
 public:
  virtual ~xlsChartUndoableEdit() = default;
  virtual void discard() {}
  virtual void undo() = 0;
  virtual void redo() = 0;
  virtual std::string getPresentationName() const = 0;
};

// Told about a new selection.
class xlsChartSelectionListener {
 public:
  virtual ~xlsChartSelectionListener() = default;
  virtual void selectionChanged(class xlsChartSelection* selection) = 0;
};

// The selected element (by its kind: plot, legend, title), its handle
// rectangles and the element under the pointer waiting to be selected.
class xlsChartSelection {
 public:
  // Handle codes: top 1, top right 2, right 3, bottom right 4, bottom 5,
  // bottom left 6, left 7, top left 8; 0 no handle.
  static constexpr int32_t kHandleSize = 5;

  explicit xlsChartSelection(xlsChartView* view) : view_(view) {}

  void addListener(xlsChartSelectionListener* listener);
  void removeListener(xlsChartSelectionListener* listener);

  int32_t getSelectedKind() const { return selected_; }
  bool hasSelection() const { return selected_ > 0; }
  // Selects the element of a kind (the handles follow its rectangle).
  void select(int32_t kind);
  void clear();
  void setPending(int32_t kind) { pending_ = kind; }
  int32_t getPending() const { return pending_; }
  // The pending element becomes the selection when it is another one; the
  // listeners are told, the last first.
  bool commit();
  // The handle code under (x, y), only on a selected plot or legend.
  int32_t hitHandle(int32_t x, int32_t y) const;
  // The handle rectangles, in the order top left, top, top right, left,
  // right, bottom left, bottom, bottom right.
  const std::vector<xlsRect>& handles() const { return handles_; }
  // The handles again from the selected element's rectangle.
  void refreshHandles();
  void paintSelection(ChartGraphics* g);

 private:
  xlsChartView* view_;  // borrowed
  std::vector<xlsChartSelectionListener*> listeners_;  // borrowed
  int32_t selected_ = 0;
  int32_t pending_ = 0;
  std::vector<xlsRect> handles_;
};

class xlsChartView : public xlsChartListener, public xlsView {
 public:
  explicit xlsChartView(xlsChartModel* chart);
  ~xlsChartView() override;
  xlsChartView(const xlsChartView&) = delete;
  xlsChartView& operator=(const xlsChartView&) = delete;

  // Stops listening to the chart; the view is not used after.
  void close();
  // The chart is gone: the view forgets it without telling it (its tracker
  // then leaves it alone too).
  void detachChart() {
    listening_ = 0;
    chart_ = nullptr;
  }
  xlsChartModel* getChart() const { return chart_; }
  // The palette of the chart's owner; none without an owner.
  xlsPalette* getPalette() const {
    xlsChartHost* host = chart_ != nullptr ? chart_->getOwner() : nullptr;
    return host != nullptr ? host->getPalette() : nullptr;
  }
  xlsChartDrawable* getDrawable() { return &drawable_; }
  xlsChartSelection* getSelection() { return &selection_; }
  bool isSelectable() const { return selectable_ != 0; }
  void setSelectable(bool on) { selectable_ = on ? 1 : 0; }

  // The view's bounds in device pixels and the device resolution.
  void layout(const xlsRect& bounds, int32_t dpi = 96);
  const xlsRect& bounds() const { return bounds_; }
  // Lays out again when the chart or the zoom changed since, then paints
  // the chart and the selection handles.
  void paint(KrPainter* painter);
  // Zoom in hundredths of a percent; an equal value changes nothing.
  void setZoom(int32_t zoom);
  int32_t getZoom() const { return zoom_; }
  int32_t getDpi() const { return dpi_; }
  bool needsLayout() const { return needsLayout_ != 0; }
  // The number of times the view was laid out (a zoom or a change).
  int32_t layoutCount() const { return layouts_; }

  // The rectangle of an element of a kind as laid out (empty when the
  // chart has none), and half the chart margins in pixels.
  xlsRect elementRect(int32_t kind) const;
  int32_t halfMarginX() const { return halfMarginX_; }
  int32_t halfMarginY() const { return halfMarginY_; }

  // The data label drawn at (x, y): true with its series' data index and
  // its point. The label of a series and point as laid out, or null.
  bool labelAt(int32_t x, int32_t y, int32_t* series, int32_t* point) const;
  ChartDataLabelDrawable* findLabel(int32_t series, int32_t point) const;
  // The data label the selection's kind 11 stands for.
  void selectLabel(int32_t series, int32_t point) { labelSeries_ = series, labelPoint_ = point; }
  int32_t selectedLabelSeries() const { return labelSeries_; }
  int32_t selectedLabelPoint() const { return labelPoint_; }

  // Commits the selection's pending element once; a call made while one
  // runs returns at once.
  void commitPending();
  void markPending() { pending_ = 1; }

  // The chart changed: laid out again on the next paint; the tracker drops
  // what it was dragging.
  void chartChanged(xlsChartModel* chart) override;
  void setChangeHook(void (*hook)(void* user), void* user) { changeHook_ = hook, changeUser_ = user; }

 protected:
  // A redraw asked for reaches whoever shows the view (its change hook).
  void redraw() override {
    if (changeHook_ != nullptr) changeHook_(changeUser_);
  }

 private:
  void relayout();

  xlsChartModel* chart_;  // borrowed
  xlsChartDrawable drawable_;
  xlsChartSelection selection_;
  xlsRect bounds_;
  int32_t dpi_ = 96;
  int32_t zoom_ = 10000;
  int32_t halfMarginX_ = 0, halfMarginY_ = 0;
  int32_t layouts_ = 0;
  uint8_t selectable_ = 1;
  uint8_t needsLayout_ = 1;
  uint8_t listening_ = 0;
  int16_t pending_ = 0;
  uint8_t busy_ = 0;
  int32_t labelSeries_ = -1, labelPoint_ = -1;
  void (*changeHook_)(void*) = nullptr;
  void* changeUser_ = nullptr;
};

// The position state of the movable elements, in 1/4000 of the chart's
// width and height: what a move or resize changes and its undo restores.
struct xlsChartPositions {
  // The manual place of one data label (point -1: the series' label).
  struct Label {
    int32_t series = -1, point = -1;
    uint8_t manual = 0;
    double fx = 0, fy = 0;
    int32_t ox = 0, oy = 0;
    bool operator==(const Label& o) const {
      return series == o.series && point == o.point && manual == o.manual && fx == o.fx && fy == o.fy && ox == o.ox &&
             oy == o.oy;
    }
  };
  xlsChartLayoutRect plot;
  std::vector<Label> labels;
  int32_t titleX = -1, titleY = -1;
  // The legend's manual layout (fractions of the chart).
  uint8_t legendManual = 0, legendXEdge = 0, legendYEdge = 0, legendWEdge = 0, legendHEdge = 0;
  double legendX = 0, legendY = 0, legendW = 0, legendH = 0;
  bool operator==(const xlsChartPositions& o) const;
  static xlsChartPositions of(const xlsChartModel* chart);
  void applyTo(xlsChartModel* chart) const;
};

// The undo step of one drag: swaps the chart's positions with a snapshot.
class xlsChartMoveEdit : public xlsChartUndoableEdit {
 public:
  xlsChartMoveEdit(xlsChartModel* chart, const std::string& name);
  void discard() override { chart_ = nullptr; }
  void undo() override { swap(); }
  void redo() override { swap(); }
  std::string getPresentationName() const override { return name_; }
  void swap();

 private:
  xlsChartPositions snapshot_;
  xlsChartModel* chart_;  // borrowed
  std::string name_;
};

// The pointer handler of a chart view: handles under the pointer, moving
// and resizing the selected element inside the chart, one undo step per
// drag.
class xlsChartTracker : public xlsChartListener {
 public:
  explicit xlsChartTracker(xlsChartView* view);
  ~xlsChartTracker() override;

  // The listeners a drag's undo step goes to (borrowed): the first takes
  // it; without any no step is made. `listener` alone (null: none).
  void setUndoListener(xlsUndoListener* listener);
  void setListeners(const std::vector<xlsUndoListener*>& listeners) { listeners_ = listeners; }
  const std::vector<xlsUndoListener*>& getListeners() const { return listeners_; }
  // Selects the element under the pointer (a handle of the selection keeps
  // it). Answers the handle code under the pointer.
  int32_t pointerDown(int32_t x, int32_t y);
  int32_t pointerMove(int32_t x, int32_t y);
  int32_t pointerUp(int32_t x, int32_t y);
  // Key 27 clears the selection (1); other keys answer 0.
  int32_t keyEvent(int32_t key);

  bool canInteract() const;
  bool canMoveSelected() const;
  // The selection is modal while it is an axis, a series, a point, labels
  // or one of the line and bar sets (kinds 5-7, 9, 10, 12-16): the tracker
  // keeps the pointer then, as it does while it drags.
  void updateMode();
  bool isActive() const { return modalSelection_ != 0 || element_ != 0; }
  bool isDragging() const { return dragging_ != 0; }
  int32_t handle() const { return handle_; }
  // A change of the chart between press and release: the dragged element
  // may be gone; the drag ends without touching it.
  void chartChanged(xlsChartModel* chart) override;

 private:
  void moveBy(int32_t x, int32_t y, xlsRect* r);
  void resizeBy(int32_t x, int32_t y, xlsRect* r);
  void resizeRight(int32_t x, xlsRect* r);
  void resizeBottom(int32_t y, xlsRect* r);
  void resizeTop(int32_t y, xlsRect* r);
  void resizeLeft(int32_t x, xlsRect* r);
  void store(const xlsRect& r);

  xlsChartView* view_;  // borrowed
  std::vector<xlsUndoListener*> listeners_;  // borrowed
  std::unique_ptr<xlsChartMoveEdit> undoRecord_;
  int32_t element_ = 0;  // the kind being dragged, 0 none
  xlsRect dragRect_;     // where the dragged element is
  uint8_t dragging_ = 0;
  uint8_t notifying_ = 0;
  uint8_t modalSelection_ = 0;
  int16_t handle_ = 0;
  int32_t lastX_ = 0, lastY_ = 0;
  int32_t pointerX_ = -100, pointerY_ = -100;
};
