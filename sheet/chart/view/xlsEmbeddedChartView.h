// xlsEmbeddedChartView: the chart view an embedded-view record places over
// a chart frame of a sheet view. It shows the frame's chart laid out in the
// record's rectangle and tells the record's listener (the frame) when the
// chart changes.
#pragma once

#include <cstdint>
#include <memory>

#include "sheet/chart/view/xlsChartView.h"
#include "sheet/window/xlsEmbeddedView.h"

class xlsChartFrame;
class xlsSheetView;

class xlsEmbeddedChartView : public xlsEmbeddedInnerView {
 public:
  explicit xlsEmbeddedChartView(xlsChartModel* chart);
  ~xlsEmbeddedChartView() override;
  xlsEmbeddedChartView(const xlsEmbeddedChartView&) = delete;
  xlsEmbeddedChartView& operator=(const xlsEmbeddedChartView&) = delete;

  // The chart is laid out in the rectangle (view pixels).
  void place(const KrRect& rect, int32_t firstCol, int32_t firstRow, int32_t lastCol,
             int32_t lastRow) override;
  // The frame's chart goes: the view stops listening and holds nothing.
  void contentGone() override;
  // Null once the chart went.
  xlsChartView* chartView() const { return view_.get(); }

  // The maker sheet views call for a chart frame: a view of the frame's
  // chart (made from its part, records or cells when it was not yet), or
  // null when the frame has none.
  static xlsEmbeddedInnerView* make(xlsSheetView* view, xlsChartFrame* frame);

 private:
  static void chartChanged(void* self);
  std::unique_ptr<xlsChartView> view_;
};
