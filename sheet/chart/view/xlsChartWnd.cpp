/*
 * Hosts one chart in a sheet window by joining a chart view to the tracker that drives it from
 * pointer input. The constructor makes the view first and the tracker over a raw pointer to it;
 * both last until the destructor, so the forwarding methods use them unchecked. Geometry, painting
 * and zoom go to the view, pointer calls to the tracker. The install function registers the makers
 * through which sheet code gets chart windows and embedded chart views.
 */
#include "sheet/chart/view/xlsChartWnd.h"

#include <algorithm>
#include <new>

#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/chart/view/xlsChartView.h"
#include "sheet/chart/view/xlsEmbeddedChartView.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/base/xlsRect.h"

xlsChartWnd::xlsChartWnd(xlsChartModel* chart, xlsWndHandler* source, int32_t owner) : xlsWnd(owner) {
  if (chart == nullptr) {
    ownChart_ = std::make_unique<xlsChartModel>();
    chart = ownChart_.get();
  }
  view_ = std::make_unique<xlsChartView>(chart);
  tracker_ = std::make_unique<xlsChartTracker>(view_.get());
  if (source != nullptr) tracker_->setListeners(source->getUndoListeners());
}

xlsChartWnd::~xlsChartWnd() {
  // The controller goes before the view it drives; the view stops
  // listening to the chart before the chart (when owned) goes.
  tracker_.reset();
  view_->close();
  view_.reset();
}

void xlsChartWnd::getSize(int32_t* width, int32_t* height) const {
  // Bounds set at x 10 with width 100 have right 110, so this reports 101.
  if (width != nullptr) *width = bounds_.right - bounds_.left + 1;
  if (height != nullptr) *height = bounds_.bottom - bounds_.top + 1;
}

void xlsChartWnd::setBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Raised to 0 first, so that a negative size cannot put right before x or bottom before y.
  width = std::max(0, width);
  height = std::max(0, height);
  bounds_ = KrRect(x, y, x + width, y + height);
  // xlsRect takes a size where KrRect above takes edges.
  view_->layout(xlsRect(x, y, width, height), view_->getDpi());
}

void xlsChartWnd::setBoundsClipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t, int32_t, int32_t,
                                   int32_t) {
  setBounds(x, y, width, height);
}

xlsChartModel* xlsChartWnd::getChart() const { return view_->getChart(); }

void xlsChartWnd::setUndoListener(xlsUndoListener* listener) { tracker_->setUndoListener(listener); }

void xlsChartWnd::paintChart(KrPainter* painter) {
  if (painter != nullptr && view_->getChart() != nullptr) view_->paint(painter);
}

void xlsChartWnd::chartViewCall(int32_t value) { view_->setZoom(value); }

bool xlsChartWnd::getChartViewState() const { return view_->isSelectable(); }

int32_t xlsChartWnd::beginInteraction(int32_t x, int32_t y) { return tracker_->pointerDown(x, y); }
int32_t xlsChartWnd::pointerMove(int32_t x, int32_t y) { return tracker_->pointerMove(x, y); }
int32_t xlsChartWnd::endInteraction(int32_t x, int32_t y) { return tracker_->pointerUp(x, y); }

int32_t xlsChartWnd::getSelectedElement() const { return view_->getSelection()->getSelectedKind(); }

bool xlsChartWnd::isDragging() const { return tracker_->isDragging(); }

namespace {

xlsWndObject* MakeChartWindow(void* chartModel, xlsWndHandler* controller, int32_t owner) {
  // The void pointer must come from an xlsChartModel pointer, as the cast checks nothing. A failed
  // allocation of the window gives null.
  return new (std::nothrow) xlsChartWnd(static_cast<xlsChartModel*>(chartModel), controller, owner);
}

}  // namespace

void xlsChartWndInstall() {
  xlsSetChartWindowMaker(&MakeChartWindow);
  xlsSetChartViewMaker(&xlsEmbeddedChartView::make);
}
