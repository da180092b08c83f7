// A chart window driven step by step: the view of one chart laid out at a
// size, its tracker, and the undo steps of its drags kept in order with a
// place for redo. The host's chart-view functions run one session.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/chart/view/xlsChartView.h"

class xlsChartViewSession : public xlsUndoListener {
 public:
  // A session over `chart` in a view of width x height pixels.
  xlsChartViewSession(xlsChartModel* chart, int32_t width, int32_t height);
  ~xlsChartViewSession() override;
  xlsChartViewSession(const xlsChartViewSession&) = delete;
  xlsChartViewSession& operator=(const xlsChartViewSession&) = delete;

  xlsChartModel* chart() const { return view_->getChart(); }
  // The chart went away under the session: nothing of it is touched again
  // (the session is destroyed next).
  void abandonChart();
  xlsChartView* view() const { return view_.get(); }
  // Pointer steps: 0 press, 1 move, 2 release; the tracker's answer, -1
  // for another step.
  int32_t pointer(int32_t step, int32_t x, int32_t y);
  int32_t key(int32_t key) { return tracker_->keyEvent(key); }
  // The last step undone or the next one redone: false when there is none.
  bool undo();
  bool redo();
  int32_t undoCount() const { return static_cast<int32_t>(done_); }
  int32_t redoCount() const { return static_cast<int32_t>(edits_.size() - done_); }
  // The element's rectangle as laid out (after any pending layout).
  xlsRect elementRect(int32_t kind);
  // The element's place in the model in 1/4000 of the chart: the plot's
  // box, the legend's manual box, the title's corner (w, h 0). False for
  // other kinds.
  bool modelPosition(int32_t kind, int32_t out[4]) const;

  // Drags end in an undo step; a new step drops the steps undone.
  void undoableEditHappened(std::unique_ptr<xlsChartUndoableEdit> edit) override;

  static constexpr size_t kMaxSteps = 100;

 private:
  std::unique_ptr<xlsChartView> view_;
  std::unique_ptr<xlsChartTracker> tracker_;
  std::vector<std::unique_ptr<xlsChartUndoableEdit>> edits_;
  size_t done_ = 0;
};
