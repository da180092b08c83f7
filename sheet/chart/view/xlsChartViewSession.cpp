/*
 * Drives one chart view without a window: pointer steps go to the tracker, which hands each
 * finished drag's undo step back to this object as its listener. The steps sit in one list split
 * by done_: those below it can be undone, those from it on redone. The steps and the view borrow
 * the chart, so both must let go of it before it is destroyed.
 */
#include "sheet/chart/view/xlsChartViewSession.h"

#include <cmath>

namespace {
// Rounds to the nearest unit, so 0.25 gives 1000.
int32_t units(double fraction) { return static_cast<int32_t>(std::lround(fraction * 4000.0)); }
}  // namespace

xlsChartViewSession::xlsChartViewSession(xlsChartModel* chart, int32_t width, int32_t height)
    : view_(std::make_unique<xlsChartView>(chart)) {
  view_->layout(xlsRect(0, 0, width, height));
  tracker_ = std::make_unique<xlsChartTracker>(view_.get());
  tracker_->setUndoListener(this);
}

void xlsChartViewSession::abandonChart() {
  for (auto& edit : edits_) edit->discard();
  view_->detachChart();
}

xlsChartViewSession::~xlsChartViewSession() {
  // Steps are discarded first and the tracker goes before the view closes, since it borrows the
  // view.
  for (auto& edit : edits_) edit->discard();
  tracker_.reset();
  view_->close();
}

int32_t xlsChartViewSession::pointer(int32_t step, int32_t x, int32_t y) {
  switch (step) {
    case 0: return tracker_->pointerDown(x, y);
    case 1: return tracker_->pointerMove(x, y);
    case 2: return tracker_->pointerUp(x, y);
    default: return -1;
  }
}

// Takes ownership; a null step is ignored. With three steps and one undone, done_ is 2: the third
// is dropped, the new one takes its place and done_ is 3 again.
void xlsChartViewSession::undoableEditHappened(std::unique_ptr<xlsChartUndoableEdit> edit) {
  if (!edit) return;
  while (edits_.size() > done_) {
    edits_.back()->discard();
    edits_.pop_back();
  }
  // At the limit the oldest step makes room, so it can no longer be undone.
  if (edits_.size() >= kMaxSteps) {
    edits_.front()->discard();
    edits_.erase(edits_.begin());
  }
  edits_.push_back(std::move(edit));
  done_ = edits_.size();
}

bool xlsChartViewSession::undo() {
  if (done_ == 0) return false;
  edits_[--done_]->undo();
  return true;
}

bool xlsChartViewSession::redo() {
  if (done_ >= edits_.size()) return false;
  edits_[done_++]->redo();
  return true;
}

xlsRect xlsChartViewSession::elementRect(int32_t kind) {
  // A zoom or chart change only marks the layout stale until the next paint, so it is redone here
  // first.
  if (view_->needsLayout()) view_->layout(view_->bounds(), view_->getDpi());
  return view_->elementRect(kind);
}

// On false, out is left unwritten.
bool xlsChartViewSession::modelPosition(int32_t kind, int32_t out[4]) const {
  const xlsChartModel* chart = view_->getChart();
  if (chart == nullptr) return false;
  switch (kind) {
    case kChartKindPlot: {
      const xlsChartLayoutRect& l = chart->getPlot()->layout;
      out[0] = units(l.x), out[1] = units(l.y), out[2] = units(l.w), out[3] = units(l.h);
      return true;
    }
    case kChartKindLegend: {
      const xlsChartLegend& l = chart->legend();
      out[0] = units(l.mx), out[1] = units(l.my), out[2] = units(l.mw), out[3] = units(l.mh);
      return true;
    }
    case kChartKindTitle:
      out[0] = chart->getTitle()->x, out[1] = chart->getTitle()->y, out[2] = 0, out[3] = 0;
      return true;
    default:
      return false;
  }
}
