// The chart view: selecting the plot and the title, moving and resizing
// them inside the chart with one undo step per drag, undo and redo back to
// the exact positions, changes of the chart during a drag, zoom and the
// commit guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChartFixtures.h"
#include "font/FontTestFixture.h"
#include "platform/BSettings.h"
#include "sheet/SheetEngineHeap.h"
#include "sheet/chart/reader/XlsxChartHandler.h"
#include "sheet/chart/model/xlsChartDataLabel.h"
#include "sheet/chart/model/xlsChartSeries.h"
#include "sheet/chart/view/xlsChartView.h"
#include "sheet/chart/view/xlsChartWnd.h"
#include "sheet/window/xlsWindow.h"

using namespace chartfx;

namespace {

class UndoList : public xlsUndoListener {
 public:
  void undoableEditHappened(std::unique_ptr<xlsChartUndoableEdit> edit) override { edits.push_back(std::move(edit)); }
  std::vector<std::unique_ptr<xlsChartUndoableEdit>> edits;
};

// A container's controller that takes no messages: only its undo
// listeners matter here.
class QuietController : public xlsWndHandler {
 public:
  int32_t onKeyDown(int32_t, int32_t) override { return 0; }
  int32_t onChar(int32_t) override { return 0; }
  int32_t onPointer(int32_t, int32_t, int32_t, int32_t) override { return 0; }
};

class ChartViewTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    locale_ = BGetLocale();
    impNativeSetLocale(0);
    const std::string xml =
        space("<c:title><c:tx><c:rich><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>" +
              plotArea(barChart("col", "clustered", series(0, {"3", "5", "2"}, "A")) + axes()));
    ASSERT_TRUE(chart.readXml(xml.data(), xml.size()));
    view = std::make_unique<xlsChartView>(&chart);
    view->layout(xlsRect(0, 0, 400, 300));
    tracker = std::make_unique<xlsChartTracker>(view.get());
    tracker->setUndoListener(&undo);
  }
  void TearDown() override {
    tracker.reset();
    view.reset();
    impNativeSetLocale(locale_);
    FontEngineFixture::TearDown();
  }
  // The plot in the middle quarter of the chart, laid out.
  void middlePlot() {
    xlsChartLayoutRect& l = chart.getPlot()->layout;
    l.automatic = 0;
    l.x = l.y = 0.25;
    l.w = l.h = 0.5;
    view->layout(xlsRect(0, 0, 400, 300));
  }
  // A drag from (x, y) by (dx, dy) in steps of 10 pixels.
  void drag(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    tracker->pointerDown(x, y);
    const int32_t steps = std::max(std::abs(dx), std::abs(dy)) / 10 + 1;
    for (int32_t i = 1; i <= steps; ++i) tracker->pointerMove(x + dx * i / steps, y + dy * i / steps);
    tracker->pointerUp(x + dx, y + dy);
  }
  xlsRect plotRect() { return view->elementRect(kChartKindPlot); }

  uint32_t locale_ = 0;
  SheetEngineHeap heap;
  ChartReaderModel chart;
  std::unique_ptr<xlsChartView> view;
  std::unique_ptr<xlsChartTracker> tracker;
  UndoList undo;
};

// A chart view is a view: kinds 40 and 125, never the model root's 47;
// a redraw asked for reaches whoever shows it once.
TEST_F(ChartViewTest, AChartViewAnswersTheViewKinds) {
  for (int32_t id : {40, 125}) EXPECT_TRUE(view->isKindOf(id)) << id;
  EXPECT_FALSE(view->isKindOf(47));
  EXPECT_STREQ(view->getClassName(), "xlsView");
  static int32_t told;
  told = 0;
  view->setChangeHook([](void*) { ++told; }, nullptr);
  view->markDirty();
  view->markDirty();
  view->flush();
  view->flush();
  EXPECT_EQ(told, 1);
  view->setChangeHook(nullptr, nullptr);
}

TEST_F(ChartViewTest, MovePlotUndoRedoReturnsExactly) {
  middlePlot();
  const xlsRect before = plotRect();
  ASSERT_GT(before.width, 0);
  const xlsChartPositions original = xlsChartPositions::of(&chart);
  drag(before.getCenterX(), before.getCenterY(), 50, 0);
  ASSERT_EQ(undo.edits.size(), 1u);
  EXPECT_EQ(undo.edits[0]->getPresentationName(), "Move Plot");
  // 50 pixels of 400: 500 of 4000.
  EXPECT_DOUBLE_EQ(chart.getPlot()->layout.x, 1500 / 4000.0);
  const xlsChartPositions moved = xlsChartPositions::of(&chart);
  EXPECT_EQ(chart.getPlot()->layout.automatic, 0);
  view->paint(nullptr);
  EXPECT_EQ(plotRect().x, before.x + 50);
  EXPECT_EQ(plotRect().width, before.width);
  EXPECT_EQ(view->getSelection()->getSelectedKind(), kChartKindPlot);

  undo.edits[0]->undo();
  EXPECT_TRUE(xlsChartPositions::of(&chart) == original);
  view->paint(nullptr);
  EXPECT_TRUE(plotRect().equalsRect(before));
  undo.edits[0]->redo();
  EXPECT_TRUE(xlsChartPositions::of(&chart) == moved);
  undo.edits[0]->undo();
  EXPECT_TRUE(xlsChartPositions::of(&chart) == original);
}

TEST_F(ChartViewTest, DragsStopInsideTheChart) {
  const int32_t mx = view->halfMarginX(), my = view->halfMarginY();
  ASSERT_GT(mx, 0);
  xlsRect r = plotRect();
  // Far past the right edge: the right edge stops half a margin inside.
  drag(r.getCenterX(), r.getCenterY(), 600, 0);
  view->paint(nullptr);
  EXPECT_NEAR(plotRect().getRight(), 400 - mx, 1);
  // Back: the element follows only once the pointer passes where it stopped.
  r = plotRect();
  tracker->pointerDown(r.getCenterX(), r.getCenterY());
  tracker->pointerMove(r.getCenterX() + 100, r.getCenterY());
  tracker->pointerMove(r.getCenterX() + 10, r.getCenterY());
  tracker->pointerUp(r.getCenterX() + 10, r.getCenterY());
  view->paint(nullptr);
  EXPECT_NEAR(plotRect().x, r.x, 1);

  // The bottom-right handle dragged far in: no smaller than two margins.
  r = plotRect();
  view->getSelection()->select(kChartKindPlot);
  const xlsRect corner = view->getSelection()->handles().back();
  EXPECT_EQ(view->getSelection()->hitHandle(corner.getCenterX(), corner.getCenterY()), 4);
  const size_t edits = undo.edits.size();
  drag(corner.getCenterX(), corner.getCenterY(), -1000, -1000);
  ASSERT_EQ(undo.edits.size(), edits + 1);
  EXPECT_EQ(undo.edits.back()->getPresentationName(), "Resize Plot");
  view->paint(nullptr);
  EXPECT_NEAR(plotRect().width, 2 * mx, 1);
  EXPECT_NEAR(plotRect().height, 2 * my, 1);
  EXPECT_NEAR(plotRect().x, r.x, 1);
  // And far out: the plot stays inside the chart.
  view->getSelection()->select(kChartKindPlot);
  const xlsRect corner2 = view->getSelection()->handles().back();
  drag(corner2.getCenterX(), corner2.getCenterY(), 2000, 2000);
  view->paint(nullptr);
  EXPECT_LE(plotRect().getRight(), 400 - mx + 1);
  EXPECT_LE(plotRect().getBottom(), 300 - my + 1);
}

// A chart its host keeps from editing selects and drags nothing; an axis,
// series or line-set selection makes the tracker modal until the pointer
// is released, as a drag keeps it active.
TEST_F(ChartViewTest, LockedChartsAndModalSelections) {
  struct Host : xlsChartHost {
    bool locked = true;
    xlsPalette* palette = nullptr;
    xlsPalette* getPalette() override { return palette; }
    bool isLocked() const override { return locked; }
  } host;
  chart.setHost(&host);
  view->layout(xlsRect(0, 0, 400, 300));
  const xlsRect plot = plotRect();
  ASSERT_GT(plot.width, 0);
  EXPECT_FALSE(tracker->canInteract());
  tracker->pointerDown(plot.getCenterX(), plot.getCenterY());
  EXPECT_EQ(view->getSelection()->getSelectedKind(), 0);
  view->getSelection()->select(kChartKindPlot);
  EXPECT_EQ(tracker->keyEvent(27), 0);
  tracker->pointerMove(plot.getCenterX() + 20, plot.getCenterY());
  tracker->pointerUp(plot.getCenterX() + 20, plot.getCenterY());
  EXPECT_TRUE(undo.edits.empty());
  host.locked = false;
  EXPECT_TRUE(tracker->canInteract());
  // The view lends its owner's palette, none without one.
  EXPECT_EQ(view->getPalette(), nullptr);
  xlsPalette palette(false);
  host.palette = &palette;
  EXPECT_EQ(view->getPalette(), &palette);
  host.palette = nullptr;

  const struct {
    int32_t kind;
    bool modal;
  } kinds[] = {{kChartKindAxis, true},   {6, true},  {7, true},  {kChartKindLabels, true}, {kChartKindPoint, true},
               {kChartKindLeaderLines, true}, {kChartKindDownBars, true}, {kChartKindSeries, false},
               {kChartKindChart, false}};
  int32_t x = 10;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    view->getSelection()->select(k.kind);
    tracker->pointerMove(x++, 10);
    EXPECT_EQ(tracker->isActive(), k.modal);
    EXPECT_FALSE(tracker->isDragging());
    tracker->pointerUp(x, 10);
    EXPECT_FALSE(tracker->isActive());
  }
  // A drag keeps the tracker active until the release.
  view->getSelection()->select(kChartKindPlot);
  tracker->pointerMove(plot.getCenterX() + 5, plot.getCenterY());
  EXPECT_TRUE(tracker->isDragging());
  EXPECT_TRUE(tracker->isActive());
  tracker->pointerUp(plot.getCenterX() + 5, plot.getCenterY());
  EXPECT_FALSE(tracker->isActive());
  chart.setHost(nullptr);
}

TEST_F(ChartViewTest, TitleMovesByItsBodyOnly) {
  const xlsRect title = view->elementRect(kChartKindTitle);
  ASSERT_GT(title.width, 0);
  tracker->pointerDown(title.getCenterX(), title.getCenterY());
  EXPECT_EQ(view->getSelection()->getSelectedKind(), kChartKindTitle);
  // No handles are hit on a title.
  for (const xlsRect& h : view->getSelection()->handles())
    EXPECT_EQ(view->getSelection()->hitHandle(h.getCenterX(), h.getCenterY()), 0);
  tracker->pointerMove(title.getCenterX() + 30, title.getCenterY() + 20);
  tracker->pointerUp(title.getCenterX() + 30, title.getCenterY() + 20);
  ASSERT_EQ(undo.edits.size(), 1u);
  EXPECT_EQ(undo.edits[0]->getPresentationName(), "Move Title");
  EXPECT_EQ(chart.getTitle()->x, (title.x + 30) * 4000 / 400);
  EXPECT_EQ(chart.getTitle()->y, (title.y + 20) * 4000 / 300);
  undo.edits[0]->undo();
  EXPECT_EQ(chart.getTitle()->x, -1);
  EXPECT_EQ(chart.getTitle()->y, -1);
}

TEST_F(ChartViewTest, LegendMovesAndResizesWithUndo) {
  chart.legend().visible = 1;
  chart.legend().position = xlsChartLegend::kRight;
  chart.markDirty();
  view->layout(xlsRect(0, 0, 400, 300));
  const xlsRect legend = view->elementRect(kChartKindLegend);
  ASSERT_GT(legend.width, 0);
  const xlsChartPositions original = xlsChartPositions::of(&chart);
  tracker->pointerDown(legend.getCenterX(), legend.getCenterY());
  ASSERT_EQ(view->getSelection()->getSelectedKind(), kChartKindLegend);
  // Moved 50 pixels left: its corner in 1/4000 of the chart.
  drag(legend.getCenterX(), legend.getCenterY(), -50, 0);
  ASSERT_EQ(undo.edits.size(), 1u);
  EXPECT_EQ(undo.edits[0]->getPresentationName(), "Move Legend");
  EXPECT_EQ(chart.legend().manual, 1);
  EXPECT_DOUBLE_EQ(chart.legend().mx, ((legend.x - 50) * 4000 / 400) / 4000.0);
  view->paint(nullptr);
  EXPECT_EQ(view->elementRect(kChartKindLegend).x, legend.x - 50);
  const xlsChartPositions moved = xlsChartPositions::of(&chart);
  undo.edits[0]->undo();
  EXPECT_TRUE(xlsChartPositions::of(&chart) == original);
  view->paint(nullptr);
  EXPECT_TRUE(view->elementRect(kChartKindLegend).equalsRect(legend));
  undo.edits[0]->redo();
  EXPECT_TRUE(xlsChartPositions::of(&chart) == moved);
  // Its corner handle resizes it.
  view->paint(nullptr);
  view->getSelection()->select(kChartKindLegend);
  const xlsRect corner = view->getSelection()->handles().back();
  ASSERT_EQ(view->getSelection()->hitHandle(corner.getCenterX(), corner.getCenterY()), 4);
  drag(corner.getCenterX(), corner.getCenterY(), 20, 30);
  ASSERT_EQ(undo.edits.size(), 2u);
  EXPECT_EQ(undo.edits[1]->getPresentationName(), "Resize Legend");
  EXPECT_GT(chart.legend().mw, 0);
  EXPECT_GT(chart.legend().mh, 0);
}

TEST_F(ChartViewTest, DataLabelOfOnePointMovesWithUndo) {
  chart.getPlot()->getSeries(0)->getOrCreateLabel()->flags = xlsChartDataLabel::kValue;
  chart.markDirty();
  view->layout(xlsRect(0, 0, 400, 300));
  const int32_t series = chart.getPlot()->getSeries(0)->dataIndex();
  ChartDataLabelDrawable* label = view->findLabel(series, 1);
  ASSERT_NE(label, nullptr);
  const xlsRect before(label->x, label->y, label->width, label->height);
  // The automatic layout wrote the box's size back (fourthousandths of the
  // chart, rounded) and no legacy offsets.
  const xlsChartDataLabel* record = chart.getPlot()->getSeries(0)->dataLabel.get();
  EXPECT_EQ(record->sizeWidth, (4000 * before.width + 200) / 400);
  EXPECT_EQ(record->sizeHeight, (4000 * before.height + 150) / 300);
  EXPECT_EQ(record->ox, 0);
  const xlsRect other = view->elementRect(kChartKindPlot);
  ASSERT_GT(before.width, 0);
  ASSERT_NE(view->findLabel(series, 0), nullptr);
  const int32_t otherX = view->findLabel(series, 0)->x, otherY = view->findLabel(series, 0)->y;
  tracker->pointerDown(before.getCenterX(), before.getCenterY());
  ASSERT_EQ(view->getSelection()->getSelectedKind(), kChartKindDataLabel);
  drag(before.getCenterX(), before.getCenterY(), 20, -30);
  ASSERT_EQ(undo.edits.size(), 1u);
  EXPECT_EQ(undo.edits[0]->getPresentationName(), "Move Data Label");
  // The point got a label of its own; the series' other labels stay.
  const xlsChartDataPoint* point = chart.getPlot()->getSeries(0)->findPoint(1);
  ASSERT_NE(point, nullptr);
  ASSERT_TRUE(point->dataLabel);
  EXPECT_EQ(point->dataLabel->manualPosition, 1);
  EXPECT_EQ(chart.getPlot()->getSeries(0)->dataLabel->manualPosition, 0);
  view->paint(nullptr);
  EXPECT_EQ(view->findLabel(series, 1)->x, before.x + 20);
  EXPECT_EQ(view->findLabel(series, 1)->y, before.y - 30);
  EXPECT_EQ(view->findLabel(series, 0)->x, otherX);
  EXPECT_EQ(view->findLabel(series, 0)->y, otherY);
  EXPECT_TRUE(view->elementRect(kChartKindPlot).equalsRect(other));
  const xlsChartPositions moved = xlsChartPositions::of(&chart);
  undo.edits[0]->undo();
  view->paint(nullptr);
  EXPECT_EQ(view->findLabel(series, 1)->x, before.x);
  EXPECT_EQ(view->findLabel(series, 1)->y, before.y);
  EXPECT_FALSE(xlsChartPositions::of(&chart) == moved);
  undo.edits[0]->redo();
  EXPECT_TRUE(xlsChartPositions::of(&chart) == moved);
  view->paint(nullptr);
  EXPECT_EQ(view->findLabel(series, 1)->y, before.y - 30);
}

// A change of the chart between press and release ends the drag: nothing
// more is moved and no undo step is recorded.
TEST_F(ChartViewTest, ChangeDuringADragDropsTheElement) {
  const xlsRect r = plotRect();
  tracker->pointerDown(r.getCenterX(), r.getCenterY());
  tracker->pointerMove(r.getCenterX() - 10, r.getCenterY());
  EXPECT_TRUE(tracker->isDragging());
  const xlsChartPositions during = xlsChartPositions::of(&chart);
  chart.notifyListeners();
  EXPECT_FALSE(tracker->isDragging());
  tracker->pointerMove(r.getCenterX() - 30, r.getCenterY());
  tracker->pointerUp(r.getCenterX() - 30, r.getCenterY());
  EXPECT_TRUE(xlsChartPositions::of(&chart) == during);
  EXPECT_TRUE(undo.edits.empty());
  // Escape clears the selection.
  tracker->pointerDown(r.getCenterX(), r.getCenterY());
  EXPECT_TRUE(view->getSelection()->hasSelection());
  EXPECT_EQ(tracker->keyEvent(13), 0);
  EXPECT_EQ(tracker->keyEvent(27), 1);
  EXPECT_FALSE(view->getSelection()->hasSelection());
}

class Reentrant : public xlsChartSelectionListener {
 public:
  explicit Reentrant(xlsChartView* view) : view_(view) {}
  void selectionChanged(xlsChartSelection*) override {
    ++calls;
    view_->getSelection()->setPending(kChartKindTitle);
    view_->markPending();
    view_->commitPending();
  }
  int calls = 0;

 private:
  xlsChartView* view_;
};

TEST_F(ChartViewTest, ZoomAndTheCommitGuard) {
  const int32_t layouts = view->layoutCount();
  view->setZoom(10000);
  EXPECT_EQ(view->layoutCount(), layouts);
  view->setZoom(20000);
  EXPECT_EQ(view->layoutCount(), layouts + 1);
  EXPECT_GT(view->halfMarginX(), 0);

  Reentrant listener(view.get());
  view->getSelection()->addListener(&listener);
  view->getSelection()->setPending(kChartKindPlot);
  view->markPending();
  view->commitPending();
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(view->getSelection()->getSelectedKind(), kChartKindPlot);
  view->getSelection()->removeListener(&listener);

  // A change marks the view for layout; the next paint lays it out.
  chart.notifyListeners();
  EXPECT_TRUE(view->needsLayout());
  view->paint(nullptr);
  EXPECT_FALSE(view->needsLayout());
}

}  // namespace

TEST_F(ChartViewTest, AChartWindowShowsItsChartAndDragsItsElements) {
  xlsWndContainer container;
  // Without the chart views' maker a container makes no chart window.
  xlsSetChartWindowMaker(nullptr);
  EXPECT_EQ(container.createChartWindow(&chart), nullptr);
  xlsChartWndInstall();
  std::unique_ptr<xlsWndObject> made(container.createChartWindow(&chart));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isKindOf(kWndKindChart));
  EXPECT_TRUE(made->isKindOf(kWndKindWindow));
  auto* window = static_cast<xlsChartWnd*>(made.get());
  EXPECT_EQ(window->getChart(), &chart);
  // Bounds as position and size; the size counts both edges.
  window->setBounds(10, 10, 9, 19);
  int32_t w = 0, h = 0;
  window->getSize(&w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(window->getBounds().bottom, 29);
  // Laid out over 400 x 300, the title is selected by a press on it and
  // a drag moves it in one undo step.
  window->setBoundsClipped(0, 0, 400, 300, 0, 0, 100, 100);
  EXPECT_EQ(window->getBounds().right, 400);
  window->setUndoListener(&undo);
  const xlsRect title = window->getChartView()->elementRect(kChartKindTitle);
  ASSERT_GT(title.width, 0);
  const int32_t x = title.x + title.width / 2, y = title.y + title.height / 2;
  window->beginInteraction(x, y);
  EXPECT_EQ(window->getSelectedElement(), kChartKindTitle);
  for (int32_t i = 1; i <= 4; ++i) window->pointerMove(x + 10 * i, y + 5 * i);
  window->endInteraction(x + 40, y + 20);
  EXPECT_FALSE(window->isDragging());
  EXPECT_EQ(undo.edits.size(), 1u);
  const xlsRect moved = window->getChartView()->elementRect(kChartKindTitle);
  EXPECT_NE(moved.x, title.x);
  // The window's call on its view sets the view's zoom; the same zoom again
  // lays nothing out. The view's state is whether it lets elements be
  // selected.
  const int32_t layouts = window->getChartView()->layoutCount();
  window->chartViewCall(20000);
  EXPECT_EQ(window->getChartView()->getZoom(), 20000);
  EXPECT_EQ(window->getChartView()->layoutCount(), layouts + 1);
  window->chartViewCall(20000);
  window->chartViewCall(0);
  EXPECT_EQ(window->getChartView()->getZoom(), 20000);
  EXPECT_EQ(window->getChartView()->layoutCount(), layouts + 1);
  EXPECT_TRUE(window->getChartViewState());
  window->getChartView()->setSelectable(false);
  EXPECT_FALSE(window->getChartViewState());
  window->getChartView()->setSelectable(true);
  // A window without a chart of its own makes one with its defaults.
  std::unique_ptr<xlsWndObject> own(container.createChartWindow(nullptr));
  ASSERT_NE(own, nullptr);
  EXPECT_NE(static_cast<xlsChartWnd*>(own.get())->getChart(), nullptr);
  made.reset();
  own.reset();
  xlsSetChartWindowMaker(nullptr);
}

// A chart window made by a container starts with a copy of the listeners
// of the container's controller: a drag in it hands its undo step to the
// first of them without the window being told where steps go. Listeners
// the controller gains later are not the window's.
TEST_F(ChartViewTest, AChartWindowTakesTheListenersOfItsContainersController) {
  xlsWndContainer container;
  QuietController controller;
  UndoList first, second, later;
  controller.addUndoListener(&first);
  controller.addUndoListener(&second);
  container.setController(&controller);
  xlsChartWndInstall();
  std::unique_ptr<xlsWndObject> made(container.createChartWindow(&chart));
  ASSERT_NE(made, nullptr);
  auto* window = static_cast<xlsChartWnd*>(made.get());
  controller.addUndoListener(&later);
  EXPECT_EQ(window->getChartController()->getListeners(),
            (std::vector<xlsUndoListener*>{&first, &second}));
  window->setBoundsClipped(0, 0, 400, 300, 0, 0, 400, 300);
  const xlsRect title = window->getChartView()->elementRect(kChartKindTitle);
  ASSERT_GT(title.width, 0);
  const int32_t x = title.x + title.width / 2, y = title.y + title.height / 2;
  window->beginInteraction(x, y);
  for (int32_t i = 1; i <= 3; ++i) window->pointerMove(x + 10 * i, y + 5 * i);
  window->endInteraction(x + 30, y + 15);
  ASSERT_EQ(first.edits.size(), 1u);
  EXPECT_EQ(first.edits[0]->getPresentationName(), "Move Title");
  EXPECT_TRUE(second.edits.empty());
  EXPECT_TRUE(later.edits.empty());
  // A container without a controller makes a window whose drags leave no step.
  xlsWndContainer bare;
  std::unique_ptr<xlsWndObject> alone(bare.createChartWindow(&chart));
  ASSERT_NE(alone, nullptr);
  EXPECT_TRUE(static_cast<xlsChartWnd*>(alone.get())->getChartController()->getListeners().empty());
  alone.reset();
  made.reset();
  xlsSetChartWindowMaker(nullptr);
}
