/*
 * Lays a frame's chart out in a given rectangle and passes chart changes on to the embedded view's
 * listener. The constructor hooks a static function with this object as its argument, and the view
 * is closed before it is freed. Once contentGone has run the view pointer is null, which turns
 * later placing and the destructor's close into no-ops.
 */
#include "sheet/chart/view/xlsEmbeddedChartView.h"

#include <algorithm>
#include <climits>
#include <new>

#include "sheet/base/xlsRect.h"
#include "sheet/chart/draw/xlsChartDrawing.h"

xlsEmbeddedChartView::xlsEmbeddedChartView(xlsChartModel* chart)
    : view_(std::make_unique<xlsChartView>(chart)) {
  view_->setChangeHook(&xlsEmbeddedChartView::chartChanged, this);
}

xlsEmbeddedChartView::~xlsEmbeddedChartView() {
  if (view_ != nullptr) view_->close();
}

void xlsEmbeddedChartView::place(const KrRect& rect, int32_t, int32_t, int32_t, int32_t) {
  if (view_ == nullptr) return;
  // The 64-bit difference cannot overflow; reversed edges, say 50 to 20, give 0.
  auto extent = [](int32_t from, int32_t to) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, 0, INT32_MAX));
  };
  view_->layout(
      xlsRect(rect.left, rect.top, extent(rect.left, rect.right), extent(rect.top, rect.bottom)),
      view_->getDpi());
}

void xlsEmbeddedChartView::contentGone() {
  if (view_ == nullptr) return;
  view_->close();
  view_->detachChart();
  view_.reset();
}

void xlsEmbeddedChartView::chartChanged(void* self) {
  static_cast<xlsEmbeddedChartView*>(self)->notifyChanged();
}

xlsEmbeddedInnerView* xlsEmbeddedChartView::make(xlsSheetView*, xlsChartFrame* frame) {
  xlsChartDrawing* drawing = SheetChartDrawingOfFrame(frame);
  return drawing != nullptr ? new (std::nothrow) xlsEmbeddedChartView(drawing->model()) : nullptr;
}
