/*
 * Shows a chart, tracks which element is selected and lets the pointer move or resize it. The view
 * lays out and paints the drawable, and its elementRect is the common source of boxes for the
 * selection's handles and the tracker's drags. A press in the tracker sets a pending kind that the
 * view commits to the selection; moves then change a rectangle, store it in the model and lay out
 * again at once. Positions can be captured as a snapshot, which the move edit swaps with the live
 * ones for undo and redo. A shared busy flag in the engine context marks a drag in progress.
 */
#include "sheet/chart/view/xlsChartView.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartStockLines.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartSeries.h"

namespace {

// Calls `visit` with every data label drawable of the chart (series data
// index, point, drawable) until it answers true.
template <typename Visit>
bool eachLabel(const xlsChartDrawable* drawable, Visit visit) {
  const ChartPlotBase* plot = drawable->getPlot();
  if (plot == nullptr) return false;
  for (int32_t r = 0; r < plot->getRendererCount(); ++r) {
    const ChartSeriesRenderer* renderer = plot->getRendererAt(r);
    // A renderer without a series has no data index to report to the visitor.
    if (renderer->series() == nullptr) continue;
    for (int32_t i = 0; i < renderer->getEntryCount(); ++i) {
      const ChartPointEntry* entry = renderer->getEntry(i);
      // The visitor comes last in the condition, so it runs only for entries that have a label,
      // and its true ends both loops.
      if (entry != nullptr && entry->hasLabel() && visit(renderer->series()->dataIndex(), entry->point(), entry->labelView()))
        return true;
    }
  }
  return false;
}

// Looks the series up by its data index, which need not equal its position in the plot. Null when
// no series has that index.
xlsChartSeries* seriesOf(xlsChartModel* chart, int32_t dataIndex) {
  xlsChart* plot = chart->getPlot();
  for (int32_t i = 0; i < plot->getSeriesCount(); ++i)
    if (plot->getSeries(i)->dataIndex() == dataIndex) return plot->getSeries(i);
  return nullptr;
}

// A device length as 1/4000 of a chart length (integer division, as the
// positions of the chart's elements are stored).
int32_t unitsOf(int32_t pixels, int32_t length) {
  if (length <= 0) return 0;
  // The product is formed in 64 bits, as 4000 times a large length could overflow 32. For example,
  // 50 pixels of 300 give 200000 / 300 = 666.
  return static_cast<int32_t>(static_cast<int64_t>(pixels) * 4000 / length);
}

// The flag lives in the engine context and is shared by the trackers that use it. Without a
// context the result is null, so callers test the pointer first.
uint8_t* chartBusy() {
  KrEngineContext* context = KrGetContext();
  return context != nullptr ? &context->m_bChartBusy : nullptr;
}

}  // namespace

// ---- selection -------------------------------------------------------------------

void xlsChartSelection::addListener(xlsChartSelectionListener* listener) {
  // Listeners are not owned and not checked for duplicates: one added twice is called twice, and
  // removeListener takes away one entry at a time.
  if (listener != nullptr) listeners_.push_back(listener);
}

void xlsChartSelection::removeListener(xlsChartSelectionListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

// Sets the kind without telling the listeners; commit is the path that does. pointerUp relies on
// this to bring back a selection after a drag.
void xlsChartSelection::select(int32_t kind) {
  selected_ = kind;
  refreshHandles();
}

// Drops a pending choice as well, so a later commit can't revive it. Listeners are not told.
void xlsChartSelection::clear() {
  handles_.clear();
  selected_ = 0;
  pending_ = 0;
}

void xlsChartSelection::refreshHandles() {
  handles_.clear();
  if (selected_ <= 0) return;
  if (selected_ >= kChartKindHighLowLines && selected_ <= kChartKindDownBars) {
    // Line sets show a handle on every segment, bar sets on every corner.
    ChartStockLines::handlesAll(dynamic_cast<ChartAxesPlot*>(view_->getDrawable()->getPlot()), selected_, &handles_);
    return;
  }
  const xlsRect r = view_->elementRect(selected_);
  // An empty box means the element is not laid out. The handles then stay empty, which
  // paintSelection takes as the sign to drop the selection.
  if (r.width <= 0 || r.height <= 0) return;
  const int32_t s = kHandleSize, h = s / 2;
  // Half a handle is subtracted so that the squares sit centred on corners and edge middles: with
  // a size of 6 and r.x = 10, the left ones start at 7.
  const int32_t xs[3] = {r.x - h, r.x + r.width / 2 - h, r.getRight() - h};
  const int32_t ys[3] = {r.y - h, r.y + r.height / 2 - h, r.getBottom() - h};
  // top left, top, top right, left, right, bottom left, bottom, bottom right
  static const int kAt[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  // hitHandle turns a position in this list into a code, so this order and kCodes must change
  // together.
  for (const auto& at : kAt) handles_.emplace_back(xs[at[0]], ys[at[1]], s, s);
}

bool xlsChartSelection::commit() {
  // Taken and cleared before the listeners run, so a kind that a listener sets as pending is not
  // lost.
  const int32_t pending = pending_;
  pending_ = 0;
  // Nothing pending, or the kind already selected: no listener is called.
  if (pending <= 0 || pending == selected_) return false;
  select(pending);
  // The latest listener is called first. A listener must not add or remove listeners during the
  // call, as that would invalidate the iterators.
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->selectionChanged(this);
  return true;
}

int32_t xlsChartSelection::hitHandle(int32_t x, int32_t y) const {
  // Just the plot and the legend can be resized. For other kinds the answer 0 turns a drag into a
  // move.
  if (selected_ != kChartKindPlot && selected_ != kChartKindLegend) return 0;
  // The codes run clockwise from the top: 1 top, 2 top right, 3 right, 4 bottom right, 5 bottom, 6
  // bottom left, 7 left, 8 top left. They are reordered here to follow the handle list, and
  // resizeBy reads them.
  static const int32_t kCodes[8] = {8, 1, 2, 7, 3, 6, 5, 4};
  // Handles of a small element can overlap; the earliest in the list wins.
  for (size_t i = 0; i < handles_.size() && i < 8; ++i)
    if (handles_[i].contains(x, y)) return kCodes[i];
  return 0;
}

void xlsChartSelection::paintSelection(ChartGraphics* g) {
  if (g == nullptr || selected_ <= 0) return;
  // Built afresh, as the boxes may have changed since the selection was made.
  refreshHandles();
  // An element that is no longer laid out loses the selection.
  if (handles_.empty()) {
    clear();
    return;
  }
  for (const xlsRect& r : handles_) g->fillRect(r.x, r.y, r.getRight(), r.getBottom(), 0x000000);
}

// ---- view ------------------------------------------------------------------------

xlsChartView::xlsChartView(xlsChartModel* chart)
    : xlsView(nullptr, nullptr), chart_(chart), drawable_(chart), selection_(this) {
  if (chart_ != nullptr) {
    chart_->addListener(this);
    // Remembers the registration so that close() undoes it once.
    listening_ = 1;
  }
}

xlsChartView::~xlsChartView() { close(); }

// May be called ahead of the destructor; a second call does nothing. The chart must still exist at
// the first one.
void xlsChartView::close() {
  if (listening_ && chart_ != nullptr) chart_->removeListener(this);
  listening_ = 0;
}

void xlsChartView::relayout() {
  xlsPalette* palette = chart_ != nullptr ? chart_->getPalette() : nullptr;
  // Has no painter, as this pass measures and places without drawing.
  ChartGraphics g(nullptr, palette, dpi_, zoom_);
  int32_t marginX = g.px(144, 2);
  const int32_t marginY = g.px(144, 2);
  // A narrow bar chart gets a twentieth of its width instead, but at least 2: a width of 100 gives
  // 5, of which half, rounded down to 2, is kept for the tracker's limits.
  if (chart_ != nullptr && chart_->getChartType() == xlsChartModel::kBar && bounds_.width / 20 < marginX)
    marginX = std::max(2, bounds_.width / 20);
  halfMarginX_ = marginX / 2;
  halfMarginY_ = marginY / 2;
  drawable_.layout(&g, bounds_);
  needsLayout_ = 0;
  ++layouts_;
  // The handles must follow the boxes that the layout has just moved.
  selection_.refreshHandles();
}

void xlsChartView::layout(const xlsRect& bounds, int32_t dpi) {
  bounds_ = bounds;
  dpi_ = dpi > 0 ? dpi : 96;
  relayout();
}

void xlsChartView::paint(KrPainter* painter) {
  // chartChanged merely sets the flag, so several changes between two paints cost one layout.
  if (needsLayout_) relayout();
  xlsPalette* palette = chart_ != nullptr ? chart_->getPalette() : nullptr;
  ChartGraphics g(painter, palette, dpi_, zoom_);
  drawable_.paint(&g);
  selection_.paintSelection(&g);
}

void xlsChartView::setZoom(int32_t zoom) {
  if (zoom <= 0 || zoom == zoom_) return;
  zoom_ = zoom;
  relayout();
}

// The current box of an element, or an empty rectangle when it is hidden, not laid out or of
// another kind. Selection and tracker both treat empty as not there.
xlsRect xlsChartView::elementRect(int32_t kind) const {
  if (kind == kChartKindPlot && drawable_.getPlot() != nullptr && drawable_.isDrawable()) {
    const ChartPlotBase* plot = drawable_.getPlot();
    return xlsRect(plot->x, plot->y, plot->width, plot->height);
  }
  if (kind == kChartKindTitle && chart_ != nullptr && chart_->hasTitle()) return drawable_.titleBox();
  if (kind == kChartKindDataLabel) {
    // The kind alone does not say which label is meant, so the series and point kept by the view
    // decide.
    const ChartDataLabelDrawable* label = findLabel(labelSeries_, labelPoint_);
    return label != nullptr ? xlsRect(label->x, label->y, label->width, label->height) : xlsRect();
  }
  if (kind == kChartKindLegend && chart_ != nullptr && chart_->legend().isVisible()) {
    const ChartLegendDrawable* legend = drawable_.getLegendDrawable();
    if (legend != nullptr && legend->width > 0 && legend->height > 0)
      return xlsRect(legend->x, legend->y, legend->width, legend->height);
  }
  return xlsRect();
}

bool xlsChartView::labelAt(int32_t x, int32_t y, int32_t* series, int32_t* point) const {
  if (!drawable_.isDrawable()) return false;
  return eachLabel(&drawable_, [&](int32_t s, int32_t p, const ChartDataLabelDrawable* label) {
    // A label without content or width can't be hit. Where labels overlap, the first one visited
    // wins, and the outputs are written on a hit alone.
    if (!label->hasContent() || label->width <= 0 || !label->contains(x, y)) return false;
    *series = s, *point = p;
    return true;
  });
}

// The result belongs to the drawable. Look it up again after a layout, as store() does, rather
// than keep it.
ChartDataLabelDrawable* xlsChartView::findLabel(int32_t series, int32_t point) const {
  ChartDataLabelDrawable* found = nullptr;
  // Negative indexes stand for no label.
  if (series < 0 || point < 0 || !drawable_.isDrawable()) return nullptr;
  eachLabel(&drawable_, [&](int32_t s, int32_t p, ChartDataLabelDrawable* label) {
    if (s != series || p != point) return false;
    found = label;
    return true;
  });
  return found;
}

void xlsChartView::commitPending() {
  // Commit calls listeners, and one of them may come back here; the flag turns that inner call
  // into a no-op.
  if (busy_) return;
  busy_ = 1;
  if (pending_ == 1) selection_.commit();
  busy_ = 0;
  pending_ = 0;
}

void xlsChartView::chartChanged(xlsChartModel* chart) {
  (void)chart;
  // Marked before the hook runs, so a hook that repaints at once already gets the new layout.
  needsLayout_ = 1;
  if (changeHook_ != nullptr) changeHook_(changeUser_);
}

// ---- positions and their undo -----------------------------------------------------

bool xlsChartPositions::operator==(const xlsChartPositions& o) const {
  // Values are compared exactly, without tolerance. The label list counts too, so a label newly
  // made for a point makes two snapshots differ even if nothing moved.
  return plot.automatic == o.plot.automatic && plot.inner == o.plot.inner && plot.x == o.plot.x && plot.y == o.plot.y &&
         plot.w == o.plot.w && plot.h == o.plot.h && plot.xMode == o.plot.xMode && plot.yMode == o.plot.yMode &&
         titleX == o.titleX && titleY == o.titleY && legendManual == o.legendManual && legendX == o.legendX &&
         legendY == o.legendY && legendW == o.legendW && legendH == o.legendH && legendXEdge == o.legendXEdge &&
         legendYEdge == o.legendYEdge && legendWEdge == o.legendWEdge && legendHEdge == o.legendHEdge &&
         labels == o.labels;
}

// Reads the positions without changing the chart, which must not be null.
xlsChartPositions xlsChartPositions::of(const xlsChartModel* chart) {
  xlsChartPositions p;
  p.plot = chart->getPlot()->layout;
  p.titleX = chart->getTitle()->x;
  p.titleY = chart->getTitle()->y;
  const xlsChart* container = chart->getPlot();
  // Stores one label under its series' data index and its point; point -1 marks the label of the
  // series itself.
  auto keep = [&](int32_t series, int32_t point, const xlsChartDataLabel* label) {
    Label l;
    l.series = series, l.point = point, l.manual = label->manualPosition;
    l.fx = label->fx, l.fy = label->fy, l.ox = label->ox, l.oy = label->oy;
    p.labels.push_back(l);
  };
  for (int32_t i = 0; i < container->getSeriesCount(); ++i) {
    const xlsChartSeries* s = container->getSeries(i);
    // The series' label comes first, then those of its points in rising order. Points without a
    // label of their own add no entry.
    if (s->dataLabel) keep(s->dataIndex(), -1, s->dataLabel.get());
    for (int32_t k = 0; k < s->getPointCount(); ++k)
      if (const xlsChartDataPoint* point = s->findPoint(k))
        if (point->dataLabel) keep(s->dataIndex(), k, point->dataLabel.get());
  }
  const xlsChartLegend& legend = chart->legend();
  p.legendManual = legend.manual;
  p.legendX = legend.mx, p.legendY = legend.my, p.legendW = legend.mw, p.legendH = legend.mh;
  p.legendXEdge = legend.xEdge, p.legendYEdge = legend.yEdge;
  p.legendWEdge = legend.wEdge, p.legendHEdge = legend.hEdge;
  return p;
}

void xlsChartPositions::applyTo(xlsChartModel* chart) const {
  chart->getPlot()->layout = plot;
  chart->getTitle()->x = titleX;
  chart->getTitle()->y = titleY;
  // Labels made after the snapshot (a point's own label made by a drag)
  // go back to their automatic place; the listed ones take theirs.
  xlsChart* container = chart->getPlot();
  // This pass must come before the one over `labels`; the other way round it would wipe the
  // positions just restored.
  for (int32_t i = 0; i < container->getSeriesCount(); ++i) {
    xlsChartSeries* s = container->getSeries(i);
    for (int32_t k = 0; k < s->getPointCount(); ++k) {
      xlsChartDataPoint* point = s->findPoint(k);
      if (point == nullptr || !point->dataLabel) continue;
      point->dataLabel->manualPosition = 0;
      point->dataLabel->fx = point->dataLabel->fy = 0;
      point->dataLabel->ox = point->dataLabel->oy = 0;
    }
  }
  for (const Label& l : labels) {
    xlsChartSeries* s = seriesOf(chart, l.series);
    // A series, point or label that has gone since the snapshot is skipped, and the others are
    // still restored.
    if (s == nullptr) continue;
    xlsChartDataPoint* point = l.point >= 0 ? s->findPoint(l.point) : nullptr;
    // A negative point picks the series' label, as recorded by of().
    xlsChartDataLabel* label = l.point < 0 ? s->dataLabel.get() : point != nullptr ? point->dataLabel.get() : nullptr;
    if (label == nullptr) continue;
    label->manualPosition = l.manual;
    label->fx = l.fx, label->fy = l.fy, label->ox = l.ox, label->oy = l.oy;
  }
  xlsChartLegend& legend = chart->legend();
  legend.manual = legendManual;
  legend.mx = legendX, legend.my = legendY, legend.mw = legendW, legend.mh = legendH;
  legend.xEdge = legendXEdge, legend.yEdge = legendYEdge;
  legend.wEdge = legendWEdge, legend.hEdge = legendHEdge;
}

// The snapshot is taken here, so the edit has to be created before the first change to the chart.
xlsChartMoveEdit::xlsChartMoveEdit(xlsChartModel* chart, const std::string& name)
    : snapshot_(xlsChartPositions::of(chart)), chart_(chart), name_(name) {}

// Exchanges the live positions with the kept ones, so the same call undoes and, the next time,
// redoes.
void xlsChartMoveEdit::swap() {
  if (chart_ == nullptr) return;
  // Read before applyTo overwrites the chart; otherwise the way back would be lost.
  const xlsChartPositions live = xlsChartPositions::of(chart_);
  snapshot_.applyTo(chart_);
  snapshot_ = live;
  chart_->markDirty();
  chart_->notifyListeners();
}

// ---- tracker ---------------------------------------------------------------------

xlsChartTracker::xlsChartTracker(xlsChartView* view) : view_(view) {
  // Listens so that a change from elsewhere can end a drag. The destructor reaches the chart
  // through the view, so the view must outlive the tracker.
  if (view_->getChart() != nullptr) view_->getChart()->addListener(this);
}

xlsChartTracker::~xlsChartTracker() {
  if (view_->getChart() != nullptr) view_->getChart()->removeListener(this);
  // A tracker destroyed during a drag would otherwise leave the flag set, and pointerMove of
  // another tracker would ignore its moves.
  if (uint8_t* busy = chartBusy()) *busy = 0;
}

bool xlsChartTracker::canInteract() const {
  const xlsChartModel* chart = view_->getChart();
  if (chart == nullptr) return false;
  // A chart without an owner counts as unlocked.
  if (const xlsChartHost* host = chart->getOwner(); host != nullptr && host->isLocked()) return false;
  return view_->isSelectable();
}

void xlsChartTracker::updateMode() {
  switch (view_->getSelection()->getSelectedKind()) {
    case 5: case 6: case 7: case 9: case 10: case 12: case 13: case 14: case 15: case 16:
      modalSelection_ = 1;
      break;
    default:
      modalSelection_ = 0;
      break;
  }
}

bool xlsChartTracker::canMoveSelected() const {
  // The selection is cleared when a drag starts, so during the drag its kind would say no.
  if (dragging_) return true;
  const int32_t kind = view_->getSelection()->getSelectedKind();
  return kind == kChartKindPlot || kind == kChartKindLegend || kind == kChartKindTitle || kind == 11;
}

void xlsChartTracker::chartChanged(xlsChartModel* chart) {
  (void)chart;
  // Our own notification at the end of a drag changes nothing here.
  if (notifying_) return;
  // Any other change makes the remembered element and a pending choice stale.
  element_ = 0;
  view_->getSelection()->setPending(0);
  if (dragging_) {
    dragging_ = 0;
    // The edit's snapshot is older than the outside change, so swapping it in later would take
    // back positions set by that change as well.
    undoRecord_.reset();
    if (uint8_t* busy = chartBusy()) *busy = 0;
  }
}

int32_t xlsChartTracker::keyEvent(int32_t key) {
  if (key != 27 || !canInteract()) return 0;
  // A running drag goes on: element_ keeps the kind, and pointerUp selects it again.
  view_->getSelection()->clear();
  return 1;
}

// Returns the code of the handle hit, or 0. Handles are tested first, then data labels, then the
// other elements.
int32_t xlsChartTracker::pointerDown(int32_t x, int32_t y) {
  // The reference point from which the next move measures its distance.
  lastX_ = x, lastY_ = y;
  if (!canInteract()) return 0;
  xlsChartSelection* selection = view_->getSelection();
  // Handles reach half outside their element, so a test of the elements first could pick a
  // neighbour or clear the selection.
  handle_ = static_cast<int16_t>(selection->hitHandle(x, y));
  if (handle_ != 0) return handle_;
  int32_t series = -1, point = -1;
  if (view_->labelAt(x, y, &series, &point)) {
    // A data label lies over the plot and its series.
    view_->selectLabel(series, point);
    selection->setPending(kChartKindDataLabel);
    view_->markPending();
    // Committed at once, so that the next pointerMove already finds the label selected.
    view_->commitPending();
    return 0;
  }
  int32_t kind = view_->getDrawable()->hitTest(x, y, &series, &point);
  const bool decoration = kind >= kChartKindHighLowLines && kind <= kChartKindDownBars;
  if (kind != kChartKindTitle && kind != kChartKindLegend && !decoration) {
    // Inside the plot's box, outside its series: the plot.
    const xlsRect plot = view_->elementRect(kChartKindPlot);
    kind = plot.contains(x, y) ? kChartKindPlot : kind == kChartKindChart ? kChartKindChart : 0;
  }
  // The chart's background and 0 fall through to the else branch, so a press outside the elements
  // deselects.
  if (kind == kChartKindPlot || kind == kChartKindTitle || kind == kChartKindLegend || decoration) {
    selection->setPending(kind);
    view_->markPending();
    view_->commitPending();
  } else {
    selection->clear();
  }
  return 0;
}

int32_t xlsChartTracker::pointerMove(int32_t x, int32_t y) {
  uint8_t* busy = chartBusy();
  // Ignores moves while another tracker drags, and repeated events at the same point.
  if ((busy != nullptr && *busy && !dragging_) || (x == pointerX_ && y == pointerY_)) return 1;
  pointerX_ = x, pointerY_ = y;
  xlsChartSelection* selection = view_->getSelection();
  if (!canInteract()) {
    // Kept up to date so that a drag starting later doesn't jump by the distance covered
    // meanwhile.
    lastX_ = x, lastY_ = y;
    handle_ = static_cast<int16_t>(selection->hitHandle(x, y));
    return 1;
  }
  updateMode();
  if (!dragging_) {
    // The pressed button is not tested here: the first move with a movable element selected starts
    // the drag.
    if (!canMoveSelected()) return 1;
    dragging_ = 1;
    if (busy != nullptr) *busy = 1;
    // Kind and box must be read before clear() below, which sets the selected kind to 0 and so
    // hides the handles during the drag.
    element_ = selection->getSelectedKind();
    dragRect_ = view_->elementRect(element_);
    selection->clear();
    if (!listeners_.empty()) {
      const char* what = element_ == kChartKindPlot     ? "Plot"
                         : element_ == kChartKindLegend ? "Legend"
                         : element_ == kChartKindTitle  ? "Title"
                         : element_ == 11               ? "Data Label"
                                                        : "";
      std::string name = handle_ == 0 ? "Move " : "Resize ";
      name += what;
      // Made before the first store(), so it holds the positions from before the drag. Its name
      // reads like "Move Legend" or "Resize Plot". Without a listener no record is made.
      undoRecord_ = std::make_unique<xlsChartMoveEdit>(view_->getChart(), name);
    }
  }
  if (element_ == 0) return 1;
  const xlsRect old = dragRect_;
  if (old.width <= 0 || old.height <= 0) return 1;
  xlsRect r = old;
  if (handle_ == 0) {
    moveBy(x, y, &r);
  } else {
    resizeBy(x, y, &r);
  }
  // A move stopped by the chart's edge leaves the box as it was and costs neither a store nor a
  // layout.
  if (!r.equalsRect(old)) {
    dragRect_ = r;
    store(r);
  }
  return 1;
}

// Replaces the earlier listener, so there is one at most; null turns undo records off for later
// drags.
void xlsChartTracker::setUndoListener(xlsUndoListener* listener) {
  listeners_.clear();
  if (listener != nullptr) listeners_.push_back(listener);
}

int32_t xlsChartTracker::pointerUp(int32_t x, int32_t y) {
  (void)x, (void)y;
  // A click without a move skips this block and resets the state below.
  if (dragging_) {
    dragging_ = 0;
    const int32_t kind = element_;
    element_ = 0;
    // Brings back the selection cleared at the start of the drag.
    if (kind != 0) view_->getSelection()->select(kind);
    notifying_ = 1;
    // During the drag store() just marks the chart dirty; listeners hear of the new position once,
    // here. notifying_ keeps this tracker from treating the call as an outside change.
    view_->getChart()->notifyListeners();
    notifying_ = 0;
    // The listener takes over ownership of the record.
    if (undoRecord_ && !listeners_.empty()) listeners_.front()->undoableEditHappened(std::move(undoRecord_));
    undoRecord_.reset();
  }
  handle_ = 0;
  modalSelection_ = 0;
  if (uint8_t* busy = chartBusy()) *busy = 0;
  return 1;
}

// Moves the box by the pointer's distance from the last point and keeps it inside the chart less
// half the margin.
void xlsChartTracker::moveBy(int32_t x, int32_t y, xlsRect* r) {
  const xlsRect& chart = view_->bounds();
  const int32_t mx = view_->halfMarginX(), my = view_->halfMarginY();
  const int32_t wantX = r->x + x - lastX_, wantY = r->y + y - lastY_;
  // The lower limit is applied last, so an element too wide for the chart sticks to the left
  // margin. Example: x 350, width 40, chart from 0 to 400, margin 2, pointer from 100 to 130:
  // wanted 380, allowed 358, and lastX_ becomes 130 - 22 = 108. The pointer must come back past
  // 108 before the element follows.
  const int32_t newX = std::max(chart.x + mx, std::min(wantX, chart.getRight() - r->width - mx));
  const int32_t newY = std::max(chart.y + my, std::min(wantY, chart.getBottom() - r->height - my));
  // The pointer keeps its offset to the element where clamping stopped it.
  lastX_ = x - (wantX - newX);
  lastY_ = y - (wantY - newY);
  r->x = newX, r->y = newY;
}

void xlsChartTracker::resizeRight(int32_t x, xlsRect* r) {
  const xlsRect& chart = view_->bounds();
  const int32_t mx = view_->halfMarginX();
  const int32_t want = r->width + x - lastX_;
  // At least two half margins wide, and no further than the chart's right edge less one. The
  // minimum wins if both can't hold.
  const int32_t w = std::max(2 * mx, std::min(want, chart.getRight() - r->x - mx));
  lastX_ = x - (want - w);
  r->width = w;
}

void xlsChartTracker::resizeBottom(int32_t y, xlsRect* r) {
  const xlsRect& chart = view_->bounds();
  const int32_t my = view_->halfMarginY();
  const int32_t want = r->height + y - lastY_;
  const int32_t h = std::max(2 * my, std::min(want, chart.getBottom() - r->y - my));
  lastY_ = y - (want - h);
  r->height = h;
}

void xlsChartTracker::resizeTop(int32_t y, xlsRect* r) {
  const xlsRect& chart = view_->bounds();
  const int32_t my = view_->halfMarginY();
  // Read before r->y changes, as the bottom edge has to stay put. With a bottom of 150, a top
  // moved from 50 to 30 gives a height of 120.
  const int32_t bottom = r->getBottom();
  const int32_t want = r->y + y - lastY_;
  const int32_t top = std::max(chart.y + my, std::min(want, bottom - 2 * my));
  lastY_ = y - (want - top);
  r->y = top;
  r->height = bottom - top;
}

void xlsChartTracker::resizeLeft(int32_t x, xlsRect* r) {
  const xlsRect& chart = view_->bounds();
  const int32_t mx = view_->halfMarginX();
  const int32_t right = r->getRight();
  const int32_t want = r->x + x - lastX_;
  // The left edge stops two half margins before the fixed right edge, so the width can't turn
  // negative.
  const int32_t left = std::max(chart.x + mx, std::min(want, right - 2 * mx));
  lastX_ = x - (want - left);
  r->x = left;
  r->width = right - left;
}

void xlsChartTracker::resizeBy(int32_t x, int32_t y, xlsRect* r) {
  // A corner calls one helper per axis. They touch separate fields, so their order doesn't matter.
  switch (handle_) {
    case 1: resizeTop(y, r); break;
    case 2: resizeTop(y, r), resizeRight(x, r); break;
    case 3: resizeRight(x, r); break;
    case 4: resizeBottom(y, r), resizeRight(x, r); break;
    case 5: resizeBottom(y, r); break;
    case 6: resizeBottom(y, r), resizeLeft(x, r); break;
    case 7: resizeLeft(x, r); break;
    case 8: resizeTop(y, r), resizeLeft(x, r); break;
    default: break;
  }
}

// Writes the dragged box into the model on each change of it, not just at the end, so the chart
// follows the pointer.
void xlsChartTracker::store(const xlsRect& r) {
  xlsChartModel* chart = view_->getChart();
  const xlsRect& box = view_->bounds();
  if (element_ == kChartKindPlot) {
    // The plot's box in 1/4000 of the chart, as fractions of its edges.
    xlsChartLayoutRect& l = chart->getPlot()->layout;
    // The plot now has a position of its own instead of an automatic one.
    l.automatic = 0;
    l.inner = 0;
    l.xMode = l.yMode = 1;
    // Rounded down to 1/4000 first: 150 pixels of 600 give 1000, stored as 0.25.
    l.x = unitsOf(r.x - box.x, box.width) / 4000.0;
    l.y = unitsOf(r.y - box.y, box.height) / 4000.0;
    l.w = unitsOf(r.width, box.width) / 4000.0;
    l.h = unitsOf(r.height, box.height) / 4000.0;
  } else if (element_ == kChartKindTitle) {
    // The title keeps whole 1/4000 units rather than a fraction, and its size is not stored.
    chart->getTitle()->x = unitsOf(r.x - box.x, box.width);
    chart->getTitle()->y = unitsOf(r.y - box.y, box.height);
  } else if (element_ == kChartKindDataLabel) {
    // The point gets a label of its own (a copy of its series' label)
    // before it moves, so that the series' other labels stay.
    xlsChartSeries* s = seriesOf(chart, view_->selectedLabelSeries());
    const int32_t index = view_->selectedLabelPoint();
    xlsChartDataPoint* point = s != nullptr ? s->pointAt(index) : nullptr;
    // Copied once; later moves of the same drag find the point's own label and skip this.
    if (point != nullptr && !point->dataLabel && s->dataLabel) {
      point->dataLabel = std::make_unique<xlsChartDataLabel>(chart, s, point);
      point->dataLabel->copyFrom(*s->dataLabel);
      // The position is set explicitly as well, so that the new label starts where the series'
      // label places it.
      point->dataLabel->fx = s->dataLabel->fx, point->dataLabel->fy = s->dataLabel->fy;
      point->dataLabel->manualPosition = s->dataLabel->manualPosition;
      // Laid out once so that the drawable holds the point's own label.
      notifying_ = 1;
      view_->layout(view_->bounds(), view_->getDpi());
      notifying_ = 0;
    }
    // Looked up after the layout above, to get the drawable of the point's own label rather than
    // the one shown before.
    if (ChartDataLabelDrawable* label = view_->findLabel(view_->selectedLabelSeries(), index))
      label->storeDraggedPosition(r.x, r.y);
  } else if (element_ == kChartKindLegend) {
    // The legend's corner from the chart's corner, in 1/4000 of the chart;
    // a resize also keeps its size.
    xlsChartLegend& legend = chart->legend();
    legend.manual = 1;
    legend.xEdge = legend.yEdge = 1;
    legend.mx = unitsOf(r.x - box.x, box.width) / 4000.0;
    legend.my = unitsOf(r.y - box.y, box.height) / 4000.0;
    // A move of a legend sized by its edges keeps its size.
    if (handle_ != 0 || legend.wEdge || legend.hEdge) {
      legend.mw = unitsOf(r.width, box.width) / 4000.0;
      legend.mh = unitsOf(r.height, box.height) / 4000.0;
      legend.wEdge = legend.hEdge = 0;
    }
  }
  chart->markDirty();
  // Laid out at once: the next move starts from the element's new place.
  notifying_ = 1;
  // notifying_ is set around the layout so that a change reported from within it can't end the
  // drag.
  view_->layout(view_->bounds(), view_->getDpi());
  notifying_ = 0;
}
