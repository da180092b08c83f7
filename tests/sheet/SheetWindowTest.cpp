// The sheet document window and its sheet view: window kinds, key
// forwarding, container geometry and focus, the system colours, the view's
// sheet switching, settings copies, notices and flush, and the window's
// cell and selection services; and the frame's use of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SheetTestHelpers.h"
#include "XlsxFixture.h"
#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/window/xlsView.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/window/xlsWndChildren.h"
#include "sheet/values/xlsTextMeasurer.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"

namespace {

class SheetWindowTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    CloseSheetFrame();
    KrDestroyDecryptContext();
    for (const std::string& p : temps_) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  // Opens a workbook of three sheets (the second hidden) with cells on the
  // first: a number in A1, a text in B2.
  xlsFrame* openThree() {
    XlsxFixture f;
    f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
                 "<sheet name=\"Hid\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"
                 "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
    f.sheets = {"<sheetViews><sheetView workbookViewId=\"0\" zoomScale=\"150\"/></sheetViews><sheetData>"
                "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>"
                "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>",
                "<sheetData/>", "<sheetView/><sheetData/>"};
    const std::string path = "/tmp/sheet-window-" + std::to_string(getpid()) + ".xlsx";
    const std::string bytes = f.build();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    temps_.push_back(path);
    SheetPageRequest request;
    if (OpenSheetDocument(path.c_str(), 1, &request) != 1) return nullptr;
    return GetSheetFrame();
  }
  std::vector<std::string> temps_;
};

}  // namespace

TEST_F(SheetWindowTest, WindowKindsAndKeyForwarding) {
  xlsWndObject object;
  xlsWnd window(7);
  xlsFixedSizeWnd fixed(7);
  struct Case {
    const xlsWndObject* object;
    int32_t kind;
    bool answer;
  };
  const Case cases[] = {
      {&object, 40, true},  {&object, 50, false}, {&window, 128, true}, {&window, 50, true},
      {&window, 40, true},  {&window, 129, false}, {&fixed, 129, true}, {&fixed, 128, true},
      {&fixed, 40, true},   {&fixed, 126, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object->isKindOf(c.kind), c.answer) << c.kind;
  // Only the navigation and editing keys reach the container.
  for (int32_t key : {9, 10, 13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 46}) EXPECT_TRUE(xlsWndForwardsKey(key)) << key;
  for (int32_t key : {0, 8, 11, 32, 41, 45, 47, 65}) EXPECT_FALSE(xlsWndForwardsKey(key)) << key;
  // Without a controller no message is handled, and nothing breaks.
  EXPECT_EQ(window.onKeyDown(13, 0), 0);
  EXPECT_EQ(window.onMouse(5, 5, 514, 1, true), 0);
  EXPECT_EQ(window.onMouse(5, 5, 513, 1, true), 0);
  EXPECT_EQ(window.paint(0, 0), 0);  // no view attached
}

// The container keeps what a pointer message says: the window that sent
// it, the place, the button kind of its key flags and, for a press or a
// double click, the press position; a release reaches the controller only
// after a press. Key messages set the shared key-flag bytes first.
TEST_F(SheetWindowTest, PointerMessagesKeepTheirPlaceAndAReleaseNeedsItsPress) {
  struct Recorder : xlsWndHandler {
    std::vector<int32_t> heard;
    int32_t onKeyDown(int32_t key, int32_t) override {
      heard.push_back(1000 + key);
      return 1;
    }
    int32_t onChar(int32_t) override { return 0; }
    int32_t onPointer(int32_t, int32_t, int32_t message, int32_t) override {
      heard.push_back(message);
      return 1;
    }
    void onFocusIn(xlsWndObject*) override { heard.push_back(1); }
    int32_t onFocusOut(xlsWndObject*) override {
      heard.push_back(2);
      return 5;
    }
  } controller;
  xlsWnd window(7);
  xlsWndContainer* c = window.getContainer();
  ASSERT_NE(c, nullptr);
  c->setController(&controller);
  const struct {
    const char* what;
    int32_t x, y, message, flags;
    int32_t result;
    bool reached, down;
    int32_t kind, pressX, pressY;
  } steps[] = {
      {"a release before any press", 5, 6, 514, 1, 0, false, false, 1, 0, 0},
      {"a press with flag 1", 30, 40, 513, 1, 1, true, true, 1, 30, 40},
      {"a move", 38, 49, 512, 1, 1, true, true, 1, 30, 40},
      {"the release", 39, 50, 514, 1, 1, true, false, 1, 30, 40},
      {"a second release", 39, 50, 514, 1, 0, false, false, 1, 30, 40},
      {"a right press (flag 2)", 70, 80, 513, 2, 1, true, true, 3, 70, 80},
      {"a move without a button kind", 71, 81, 512, 0, 1, true, false, 0, 70, 80},
      {"a double click with flag 4", 90, 95, 515, 4, 1, true, false, 2, 90, 95},
      {"an unknown message", 1, 2, 600, 1, 0, false, false, 1, 90, 95},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    controller.heard.clear();
    EXPECT_EQ(c->onMouse(&window, st.x, st.y, st.message, st.flags, true), st.result);
    EXPECT_EQ(!controller.heard.empty(), st.reached);
    EXPECT_EQ(c->isButtonDown(), st.down);
    EXPECT_EQ(c->getButtonKind(), st.kind);
    EXPECT_EQ(c->getMouseX(), st.x);
    EXPECT_EQ(c->getMouseY(), st.y);
    EXPECT_EQ(c->getMouseWindow(), &window);
    // Near the press: within 10 pixels on both axes.
    EXPECT_EQ(c->isNearPress(), std::abs(st.x - st.pressX) <= 10 && std::abs(st.y - st.pressY) <= 10);
  }
  EXPECT_FALSE(xlsWndContainer::isRightButton());
  EXPECT_EQ(c->onMouse(&window, 1, 1, 513, 2, true), 1);
  EXPECT_TRUE(xlsWndContainer::isRightButton());
  // A key: the flags bytes follow its flags, the controller hears the key
  // and the place stays.
  controller.heard.clear();
  EXPECT_EQ(window.onKeyDown(13, 32 | 8), 1);
  EXPECT_EQ(controller.heard, std::vector<int32_t>{1013});
  EXPECT_TRUE(xlsWndContainer::isModifier32());
  EXPECT_FALSE(xlsWndContainer::isModifier16());
  EXPECT_TRUE(xlsWndContainer::isModifier8());
  EXPECT_EQ(c->getMouseX(), 1);
  // Focus changes reach the controller too; losing it answers its answer.
  controller.heard.clear();
  window.setFocus();
  EXPECT_EQ(c->onFocusOut(&window), 5);
  EXPECT_EQ(controller.heard, (std::vector<int32_t>{1, 2}));
  c->setController(nullptr);
}

// The view base: its kind test, the client rectangle inside a border,
// one redraw for several changes, the window's back pointer, the message
// caption, the border outline and the owner told when the view leaves it.
TEST_F(SheetWindowTest, ViewsRedrawOnceForSeveralChangesAndKeepInsideTheirBorder) {
  struct Window : xlsWindow {
    KrString text, caption;
    int32_t style = 0;
    int32_t showMessage(const KrString& t, const KrString& c, int32_t s) override {
      text = t, caption = c, style = s;
      return 1;
    }
  };
  struct View : xlsView {
    bool border = false;
    uint8_t a = 1;
    View(xlsViewOwner* owner, xlsWindow* window) : xlsView(owner, window) {}
    bool hasBorder() const override { return border; }
    void redraw() override {}
    uint8_t stateA() const override { return a; }
  };
  struct Owner : xlsViewOwner {
    int32_t left = 0;
    void viewLeaving(xlsView*, int32_t argument) override { left = argument; }
  };
  Owner first, second;
  Window window;
  window.setBounds(10, 20, 100, 50);
  View view(&first, &window);
  EXPECT_EQ(window.getAttachedView(), &view);
  for (int32_t id : {40, 125}) EXPECT_TRUE(view.isKindOf(id)) << id;
  for (int32_t id : {47, 56, 41}) EXPECT_FALSE(view.isKindOf(id)) << id;
  EXPECT_STREQ(view.getClassName(), "xlsView");
  // The client rectangle as (x, y, width, height).
  const struct {
    bool border;
    KrRect want;
  } clients[] = {{false, KrRect(10, 20, 100, 50)}, {true, KrRect(11, 21, 98, 48)}};
  for (const auto& c : clients) {
    view.border = c.border;
    EXPECT_TRUE(view.getClientRect() == c.want) << c.border;
    view.updateClientRect();
    EXPECT_TRUE(view.clientRect() == c.want) << c.border;
  }
  // Two changes, one redraw; a second flush does nothing.
  view.markDirty();
  view.markDirty();
  view.flush();
  EXPECT_EQ(view.redrawCount(), 1);
  view.flush();
  EXPECT_EQ(view.redrawCount(), 1);
  // Invalidations reach the view once until it redrew.
  view.invalidate(0);
  view.invalidate(0);
  EXPECT_TRUE(window.isInvalidated());
  view.flush();
  EXPECT_EQ(view.redrawCount(), 2);
  EXPECT_FALSE(window.isInvalidated());
  // Refresh redraws only for a changed state answer or a pending change.
  view.refresh();
  EXPECT_EQ(view.redrawCount(), 2);
  view.a = 0;
  view.refresh();
  EXPECT_EQ(view.redrawCount(), 3);
  view.refresh();
  EXPECT_EQ(view.redrawCount(), 3);
  view.setPendingChange(1);
  view.refresh();
  EXPECT_EQ(view.redrawCount(), 4);
  // The message box takes the engine's caption and style 513.
  EXPECT_EQ(view.showMessage(KrString("full")), 1);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(window.caption)), "KSheet for WinCE");
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(window.text)), "full");
  EXPECT_EQ(window.style, 513);
  // The border outlines the window's bounds, unfilled.
  KrDib dib;
  ASSERT_EQ(dib.create(200, 100, 16), 1);
  dib.fill(0xFFFFFF, 255);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&dib));
  xlsGraphics graphics(nullptr, &painter, 96, 10000);
  view.border = true;
  view.drawBorder(&graphics);
  EXPECT_EQ(graphics.fillFormat()->pattern, 0);
  EXPECT_EQ(graphics.lineFormat()->style, 1);
  // Ink on the outline's top edge, none inside it.
  const int32_t line = dib.bytesPerLine(16);
  auto at = [&](int32_t x, int32_t y) {
    return reinterpret_cast<const uint16_t*>(dib.bits() + static_cast<size_t>(y) * line)[x];
  };
  int32_t inked = 0;
  for (int32_t y = 19; y <= 21; ++y)
    for (int32_t x = 10; x < 110; ++x) inked += at(x, y) != 0xFFFF ? 1 : 0;
  EXPECT_GT(inked, 10);
  EXPECT_EQ(at(60, 45), 0xFFFF);
  // The owner that lets the view go hears of it.
  view.setOwner(&second, 9);
  EXPECT_EQ(first.left, 9);
  EXPECT_EQ(view.getOwner(), &second);
  view.setWindowState(3);
  EXPECT_EQ(window.getState(), 3);
}

TEST_F(SheetWindowTest, ContainerGeometryFocusAndOwner) {
  xlsWnd window(7);
  xlsWndContainer* container = window.getContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->getOwner(), 7);
  window.resize(40000, 300);
  int32_t w = 0, h = 0;
  container->getDoubleSize(&w, &h);
  EXPECT_EQ(w, 2 * static_cast<int16_t>(40000));  // cut to 16 bits first
  EXPECT_EQ(h, 600);
  EXPECT_TRUE(container->isLayoutDirty());
  // A fixed-size window keeps its 10 x 10 client area.
  xlsFixedSizeWnd fixed(3);
  fixed.resize(500, 500);
  const KrRect client = fixed.getContainer()->getClientRect();
  EXPECT_EQ(client.right - client.left, 10);
  EXPECT_EQ(client.bottom - client.top, 10);
  // The press distance: 10 pixels on both axes is near, 11 is not.
  container->setMouseX(0);
  container->setMouseY(0);
  EXPECT_TRUE(container->isNearPress());
  container->setMouseX(10);
  container->setMouseY(-10);
  EXPECT_TRUE(container->isNearPress());
  container->setMouseX(11);
  EXPECT_FALSE(container->isNearPress());
  // Focus: the window's own focus counts; losing it clears it.
  window.setFocus();
  EXPECT_TRUE(window.isActive());
  EXPECT_TRUE(container->hasOwnFocus());
  EXPECT_TRUE(container->hasEffectiveFocus());
  window.killFocus();
  EXPECT_FALSE(window.isActive());
  EXPECT_FALSE(container->hasOwnFocus());
  EXPECT_FALSE(container->hasEffectiveFocus());
  // A replacing container takes the window's owner value.
  auto* next = new xlsWndContainer();
  window.setContainer(next);
  EXPECT_EQ(window.getContainer(), next);
  EXPECT_EQ(next->getOwner(), 7);
}

TEST_F(SheetWindowTest, SystemColoursFollowThePalette) {
  xlsWndContainer container;
  xlsPalette first(false), second(false);
  first.setColorRGB(8, 0x11, 0x22, 0x33);
  second.setColorRGB(8, 0x44, 0x55, 0x66);
  EXPECT_EQ(container.getColour(0, &first), 0x000000u);
  EXPECT_EQ(container.getColour(2, &first), 0xC8D0D4u);
  EXPECT_EQ(container.getColour(6, &first), 0x0000FFu);
  EXPECT_EQ(container.getColour(30, &first), 0xFFFFFFFFu);  // never set
  EXPECT_EQ(container.getColour(73, &first), 0xFFFFFFFFu);  // past the table
  EXPECT_EQ(container.getColour(-1, &first), 0xFFFFFFFFu);
  // Entries 8-63 are read again from a new palette (0x00BBGGRR).
  EXPECT_EQ(container.getColour(8, &second), 0x665544u);
  EXPECT_EQ(container.getColour(30, &second), [&] {
    const uint32_t rgb = second.getColor(30);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }());
  EXPECT_EQ(container.getColour(2, &second), 0xC8D0D4u);  // outside 8-63: kept
}

TEST_F(SheetWindowTest, AViewOfAnEmptyWorkbookHasNoSheet) {
  xlsWnd window(1);
  xlsSheetView view(nullptr, window.getContainer());
  EXPECT_EQ(window.getContainer()->getView(), &view);
  ASSERT_NE(view.getBook(), nullptr);  // its own empty workbook
  EXPECT_EQ(view.getSheet(), nullptr);
  EXPECT_EQ(view.getPainter(), nullptr);
  EXPECT_EQ(view.getSettings(), nullptr);
  EXPECT_EQ(view.getSelection(), nullptr);
  EXPECT_TRUE(view.isKindOf(56));
  EXPECT_FALSE(view.isKindOf(40));
  EXPECT_STREQ(view.getClassName(), "xlsView");
  EXPECT_EQ(view.getState(), 2);
  KrString name("keep");
  EXPECT_FALSE(view.getSheetName(0, &name));
  EXPECT_EQ(name.length(), 0);
  view.setActiveSheetIndex(3);  // nothing there
  EXPECT_EQ(view.getSheet(), nullptr);
}

TEST_F(SheetWindowTest, TheViewFollowsThePageAndKeepsEachSheetsSettings) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsDocWindow* window = frame->getDocWindow();
  ASSERT_NE(window, nullptr);
  xlsSheetView* view = window->getSheetView();
  ASSERT_NE(view->getSheet(), nullptr);
  EXPECT_EQ(view->getSheetIndex(), 0);
  EXPECT_EQ(view->getSheetCount(), 3);
  EXPECT_EQ(frame->getZoomPercent(), 15000);  // read after the window was made
  // The selection services work on the view's settings copy.
  ASSERT_TRUE(window->selectRange(4, 1, 6, 2));
  EXPECT_EQ(frame->getActiveRow(), 4);
  EXPECT_EQ(frame->getActiveCol(), 1);
  view->getSettings()->setFirstRow(20);
  // Page 2 is the third sheet (the second is hidden).
  SheetPageRequest request;
  ASSERT_EQ(frame->readPage(2, &request), 1);
  EXPECT_EQ(view->getSheetIndex(), 2);
  EXPECT_TRUE(view->isSheetSelected(2));
  EXPECT_EQ(frame->getZoomPercent(), 10000);
  EXPECT_EQ(view->getFirstRow(), 0);
  // The outgoing sheet got its settings back, and gives them again.
  EXPECT_EQ(frame->getBook()->getSheet(0)->getWindow()->getFirstRow(), 20);
  ASSERT_EQ(frame->readPage(1, &request), 1);
  EXPECT_EQ(view->getFirstRow(), 20);
  EXPECT_EQ(frame->getActiveRow(), 4);
  EXPECT_EQ(frame->getZoomPercent(), 15000);
  // The view's sheet switch itself; an index off the workbook gives none.
  view->selectSheet(frame->getBook(), -1, 0);
  EXPECT_EQ(view->getSheetIndex(), 2);  // the last sheet
  view->selectSheet(frame->getBook(), 99, 0);
  EXPECT_EQ(view->getSheetIndex(), 2);
  view->selectSheet(frame->getBook(), 0, 0);
  EXPECT_EQ(view->getSheetIndex(), 0);
  // Renaming through the dialog: the container answers no name.
  EXPECT_EQ(view->renameSheetDialog(), 0);
  KrString name;
  ASSERT_TRUE(view->getSheetName(0, &name));
  EXPECT_EQ(KrString::compare(name, KrString("One")), 0);
}

// The view's painter follows the view's settings copy of the current
// sheet (frozen panes, selection), also after a sheet switch replaced it.
TEST_F(SheetWindowTest, TheViewsPainterFollowsItsSettingsCopy) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getDocWindow()->getSheetView();
  ASSERT_NE(view->getSheet(), nullptr);
  xlsPainter* painter = view->getPainter();
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(painter->windowOf(), view->getSettings());
  EXPECT_NE(painter->windowOf(), view->getSheet()->peekWindow());
  SheetPageRequest request;
  ASSERT_EQ(frame->readPage(2, &request), 1);
  painter = view->getPainter();
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(painter->windowOf(), view->getSettings());
  EXPECT_EQ(view->getSettings()->getSheet(), view->getSheet());
}

TEST_F(SheetWindowTest, AGroupShiftAsksTheViewToDrawTheMovedArea) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getDocWindow()->getSheetView();
  struct Case {
    xlsRange block;
    int32_t rowShift, colShift;
    bool asked;
    int32_t row1, col1, row2, col2;
  };
  const Case cases[] = {
      {xlsRange(0, 0, 1, 1), 2, 0, true, 0, 0, 3, 1},    // down: from the block's top to its new bottom
      {xlsRange(4, 2, 6, 3), 0, 3, true, 4, 2, 6, 6},    // right
      {xlsRange(5, 5, 8, 8), -3, -2, true, 2, 3, 8, 8},  // back up and left
      {xlsRange(0, 0, 2, 2), 0, 0, false, 0, 0, 0, 0},   // no shift: nothing to draw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.block.row1) + "," + std::to_string(c.rowShift) + "," + std::to_string(c.colShift));
    view->update();
    ASSERT_EQ(view->pendingWhat(), 0u);
    xlsSelectedSheets group(view);
    EXPECT_EQ(group.shiftCells(c.block, c.rowShift, c.colShift, c.rowShift > 0 || c.colShift > 0), 1);
    if (!c.asked) {
      EXPECT_EQ(view->pendingWhat(), 0u);
      continue;
    }
    EXPECT_NE(view->pendingWhat() & xlsSheetView::kWhatCells, 0u);
    EXPECT_EQ(view->pendingMin()[0], view->getSheetIndex());
    EXPECT_EQ(view->pendingMax()[0], view->getSheetIndex());
    EXPECT_EQ(view->pendingMin()[1], c.row1);
    EXPECT_EQ(view->pendingMin()[2], c.col1);
    EXPECT_EQ(view->pendingMax()[1], c.row2);
    EXPECT_EQ(view->pendingMax()[2], c.col2);
  }
}

TEST_F(SheetWindowTest, NoticesMergeUntilTheFlush) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getDocWindow()->getSheetView();
  view->update();
  xlsSheetWindow* settings = view->getSettings();
  ASSERT_NE(view->getPainter(), nullptr);
  ASSERT_FALSE(view->isPainterDirty());
  // Cells changed: only the pending area grows.
  view->notify(xlsSheetView::kWhatCells, 0, 0, 5, 2, 0, 9, 3);
  view->notify(xlsSheetView::kWhatCells, 0, 0, 1, 4, 0, 7, 8);
  EXPECT_EQ(view->pendingWhat(), xlsSheetView::kWhatCells);
  EXPECT_EQ(view->pendingMin()[1], 1);
  EXPECT_EQ(view->pendingMin()[2], 2);
  EXPECT_EQ(view->pendingMax()[1], 9);
  EXPECT_EQ(view->pendingMax()[2], 8);
  EXPECT_EQ(view->getSettings(), settings);
  EXPECT_FALSE(view->isPainterDirty());
  // The flush empties it to the empty extent.
  view->update();
  EXPECT_EQ(view->pendingWhat(), 0u);
  EXPECT_EQ(view->pendingMin()[0], 32768);
  EXPECT_EQ(view->pendingMin()[1], xlsRowCount());
  EXPECT_EQ(view->pendingMax()[1], -2);
  // A settings notice asking for a fresh copy drops it and the binding.
  view->notifyAll(xlsSheetView::kWhatSettings, xlsSheetView::kDetailDropSettings);
  EXPECT_TRUE(view->isPainterDirty());
  EXPECT_NE(view->getSettings(), nullptr);
  // A flush is skipped while the workbook loads.
  const int32_t flushes = view->flushCount();
  view->setBookLoading(true);
  view->update();
  EXPECT_EQ(view->flushCount(), flushes);
  view->setBookLoading(false);
  // Once loaded, the flushes run again.
  view->update();
  EXPECT_EQ(view->flushCount(), flushes + 1);
  EXPECT_FALSE(view->isBusy());
}

TEST_F(SheetWindowTest, WindowServicesCheckTheirBounds) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsDocWindow* window = frame->getDocWindow();
  EXPECT_EQ(window->getWindowType(), 11);
  EXPECT_EQ(window->getTitle().length(), 0);
  EXPECT_EQ(window->getRowBound(), xlsLastRow());
  ASSERT_TRUE(window->selectRange(1, 1, 2, 3));
  EXPECT_TRUE(window->hasSelection());
  const int32_t count = window->getSelection()->getRangeCount();
  EXPECT_EQ(window->getSelectedRange(-1), nullptr);
  EXPECT_EQ(window->lastError(), 2);
  EXPECT_EQ(window->getSelectedRange(count), nullptr);
  auto range = window->getSelectedRange(0);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->row1, 1);
  EXPECT_EQ(range->col2, 3);
  auto cell = window->getActiveCellRecord();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->row1, 1);
  EXPECT_EQ(cell->col1, 1);
  // Ranges out of order or off the grid are refused.
  struct Bad {
    int32_t r1, c1, r2, c2;
  };
  for (const Bad& b : {Bad{-1, 0, 0, 0}, Bad{3, 0, 2, 0}, Bad{0, 2, 0, 1}, Bad{0, 0, xlsLastRow() + 1, 0},
                       Bad{0, 0, 0, xlsLastColumn() + 1}})
    EXPECT_FALSE(window->selectRange(b.r1, b.c1, b.r2, b.c2));
  EXPECT_EQ(window->getActiveRow(), 1);  // unchanged
  EXPECT_FALSE(window->setActiveCell(-1, 0));
  EXPECT_TRUE(window->setActiveCell(2, 2));
  EXPECT_EQ(window->getActiveRow(), 2);
  // Sheets by index, with the cell checked too.
  EXPECT_EQ(window->getSheetAt(3, 0, 0), nullptr);
  EXPECT_EQ(window->lastError(), 2);
  EXPECT_EQ(window->getSheetAt(0, xlsLastRow() + 1, 0), nullptr);
  EXPECT_EQ(window->lastError(), 7);
  EXPECT_EQ(window->getSheetAt(1, 0, 0), frame->getBook()->getSheet(1));
  // Cell kinds of the sheet on view.
  EXPECT_EQ(window->getCellKind(0, 0), 1);
  EXPECT_EQ(window->getCellKind(1, 1), 2);
  EXPECT_EQ(window->getCellKind(5, 5), 0);
  EXPECT_EQ(window->getCellKind(-1, 0), 0);
}

TEST_F(SheetWindowTest, HiddenSheetsAreReadOneAtATime) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  int32_t visible = -1, all = -1, hidden = -1;
  frame->getLoadedCounts(&visible, &all, &hidden);
  EXPECT_EQ(visible, 1);  // the first page
  EXPECT_EQ(all, 1);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(frame->readHiddenPage(), 1);
  frame->getLoadedCounts(&visible, &all, nullptr);
  EXPECT_EQ(all, 2);
  EXPECT_EQ(frame->readHiddenPage(), 1);  // none left
  frame->getLoadedCounts(nullptr, &all, nullptr);
  EXPECT_EQ(all, 2);
  xlsFrame bare;
  EXPECT_EQ(bare.readHiddenPage(), 0);
}

TEST_F(SheetWindowTest, RecordersKeepCommandsWhileUndoIsOn) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  // An opened document keeps 10 edits; undo off records nothing and the
  // document stays unchanged.
  EXPECT_EQ(frame->getUndoLimit(), 10);
  frame->setUndoLimit(0);
  EXPECT_FALSE(frame->hasUndoManager());
  EXPECT_EQ(frame->recordEdit(0x500003, 1012), nullptr);
  EXPECT_EQ(frame->getEditCount(), 0);
  EXPECT_FALSE(frame->isModified());
  EXPECT_EQ(frame->addEdit(nullptr), -1);
  frame->setUndoLimit(50);
  const uint8_t flags[11] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  struct Case {
    xlsSSUndoableEdit* edit;
    uint32_t kind, command;
  };
  const Case cases[] = {
      {frame->recordEdit(0x500003, 1012), 0x500003, 1012},
      {frame->recordEditWithMode(0xA0004, 1027, 3), 0xA0004, 1027},
      {frame->recordEditWithFlag(0x280001, 1031, 1), 0x280001, 1031},
      {frame->recordEditWithTexts(0x480002, 1021, "a", "b"), 0x480002, 1021},
      {frame->recordEditWithValues(0x100000, 1050, 1, 2, 3), 0x100000, 1050},
      {frame->recordEditWithArea(0x480002, 1036, 1, 2, 3, 4, 5), 0x480002, 1036},
      {frame->recordEditWithFilter(0x480002, 1037, 1, 0, "x", 0, 1, "y"), 0x480002, 1037},
      {frame->recordEditWithFlags(0x500003, 1032, 9, flags), 0x500003, 1032},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.edit, nullptr) << c.command;
    EXPECT_EQ(c.edit->getFlags(), c.kind);
    EXPECT_EQ(c.edit->getAction(), c.command);
    EXPECT_STREQ(c.edit->getClassName(), "xlsSSUndoableEdit");
  }
  EXPECT_TRUE(frame->isModified());
  // A lower limit keeps the newest records.
  ASSERT_EQ(frame->getEditCount(), 8);
  frame->setUndoLimit(2);
  ASSERT_EQ(frame->getEditCount(), 2);
  EXPECT_EQ(frame->getEditAt(1), cases[7].edit);
  EXPECT_EQ(frame->getEditAt(0)->getValues().text2, "y");
  EXPECT_EQ(frame->getEditAt(1)->getValues().formatFlags[10], 1);
  EXPECT_EQ(frame->getEditAt(2), nullptr);
  // A record turns undone once and done again once.
  xlsSSUndoableEdit* last = frame->getEditAt(1);
  EXPECT_TRUE(last->undo());
  EXPECT_TRUE(last->isUndone());
  EXPECT_FALSE(last->undo());
  EXPECT_TRUE(last->redo());
  EXPECT_FALSE(last->redo());
  EXPECT_FALSE(last->isUndone());
  EXPECT_EQ(frame->resetUndo(), 1);
  EXPECT_EQ(frame->getEditCount(), 0);
  frame->recordEdit(0x500003, 1013);
  frame->setUndoLimit(0);
  EXPECT_EQ(frame->getEditCount(), 0);
  EXPECT_EQ(frame->recordEdit(0x500003, 1013), nullptr);
}

TEST_F(SheetWindowTest, SheetTextComesInBlocksOfAHundredRows) {
  XlsxFixture f;
  std::string rows;
  for (int r = 1; r <= 251; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r - 1) +
            "</v></c></row>";
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetData>" + rows + "</sheetData>",
              "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
              "<c r=\"C1\" t=\"inlineStr\"><is><t>\xC3\xA9</t></is></c></row></sheetData>"};
  const std::string path = "/tmp/sheet-window-text-" + std::to_string(getpid()) + ".xlsx";
  const std::string bytes = f.build();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  temps_.push_back(path);
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_EQ(frame->readPage(2, &request), 1);  // the second sheet read too
  auto expected = [](int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += std::to_string(i) + " ";
    return s;
  };
  int32_t more = -1;
  EXPECT_EQ(frame->extractText(1, &more), expected(0, 100));
  EXPECT_EQ(more, 1);
  EXPECT_EQ(frame->extractText(1, &more), expected(101, 201));
  EXPECT_EQ(more, 1);
  EXPECT_EQ(frame->extractText(1, &more), expected(202, 250));
  EXPECT_EQ(more, 0);
  // Each cell's text and one space, as UTF-8.
  EXPECT_EQ(frame->extractText(2, &more), "a \xC3\xA9 ");
  EXPECT_EQ(more, 0);
  // Sheets outside the workbook give nothing.
  for (int32_t n : {0, 3, -1}) {
    more = 7;
    EXPECT_EQ(frame->extractText(n, &more), "");
    EXPECT_EQ(more, 0);
  }
}

// Rows without values give no blocks: a block ends before the first cell
// with a value more than 100 rows on, and the next starts at its row;
// cells that only carry a format (out to the grid's last one) are passed
// over. (Each hundred empty rows gave an empty block.)
TEST_F(SheetWindowTest, SheetTextSkipsRowsWithoutValues) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFD1\" s=\"0\"/></row>"
              "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row><row r=\"5000\"><c r=\"C5000\"><v>3</v></c></row>"
              "<row r=\"5050\"><c r=\"A5050\"><v>4</v></c></row><row r=\"900000\"><c r=\"A900000\"><v>5</v></c>"
              "</row><row r=\"1048576\"><c r=\"XFD1048576\" s=\"0\"/></row></sheetData>"};
  const std::string path = "/tmp/sheet-window-gaps-" + std::to_string(getpid()) + ".xlsx";
  const std::string bytes = f.build();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  temps_.push_back(path);
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  static const struct {
    const char* text;
    int32_t more;
  } kBlocks[] = {{"1 2 ", 1}, {"3 4 ", 1}, {"5 ", 0}};
  for (const auto& b : kBlocks) {
    int32_t more = -1;
    EXPECT_EQ(frame->extractText(1, &more), b.text);
    EXPECT_EQ(more, b.more) << b.text;
  }
}

TEST_F(SheetWindowTest, FrameServicesReachTheView) {
  {
    xlsFrame bare;
    EXPECT_EQ(bare.getSheetView(), nullptr);
    EXPECT_EQ(bare.getViewMode(), 0);
    EXPECT_EQ(bare.setCellSizes(1, 300), 0);
    EXPECT_EQ(bare.getLayoutIndex(1, 1), -1);
    bare.resyncView();
    bare.resetMergeLayout();
  }
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->getSheetView(), nullptr);
  EXPECT_EQ(frame->getViewMode(), 2);
  // Row heights and column widths of the selected ranges.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 1, 3, 2));
  EXPECT_EQ(frame->setCellSizes(1, 900), 1);
  xlsSheet* sheet = frame->getActiveSheet();
  EXPECT_EQ(sheet->getRowHeight(2), 900);
  EXPECT_EQ(sheet->getRowHeight(3), 900);
  EXPECT_NE(sheet->getRowHeight(4), 900);
  EXPECT_EQ(frame->setCellSizes(0, 2000), 1);
  EXPECT_EQ(sheet->getColumnWidth(1), 2000);
  EXPECT_EQ(sheet->getColumnWidth(2), 2000);
  EXPECT_NE(sheet->getColumnWidth(0), 2000);
  EXPECT_EQ(frame->setCellSizes(1, -1), -1);
  // With a second tab selected, that sheet takes the sizes too; an
  // unselected one keeps its own.
  xlsBook* book = frame->getBook();
  ASSERT_GE(book->getCount(), 3);
  const int32_t current = frame->getCurrentSheetIndex();
  const int32_t other = current == 0 ? 1 : 0;
  const int32_t third = 3 - current - other;
  xlsBookWindow* tabs = frame->getSheetView()->getBookWindow();
  tabs->selectOnly(current);
  tabs->setSelected(other, true);
  EXPECT_EQ(frame->setCellSizes(1, 700), 1);
  EXPECT_EQ(sheet->getRowHeight(2), 700);
  EXPECT_EQ(book->getSheet(other)->getRowHeight(3), 700);
  EXPECT_NE(book->getSheet(third)->getRowHeight(3), 700);
  tabs->selectOnly(current);
  EXPECT_TRUE(frame->getSheetView()->isPainterDirty());
  frame->markViewDirty();
  frame->resyncView();
  EXPECT_FALSE(frame->isViewDirty());
}

TEST_F(SheetWindowTest, CellTextsThroughTheWindow) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsDocWindow* window = frame->getDocWindow();
  EXPECT_EQ(KrString::compare(window->getCellText(nullptr, 1, 1), KrString("x")), 0);
  EXPECT_EQ(KrString::compare(window->getCellText(nullptr, 0, 0), KrString("5")), 0);
  EXPECT_EQ(window->getCellText(nullptr, -1, 0).length(), 0);
  // Typed input on a sheet by index; sheets and cells outside refuse it.
  EXPECT_EQ(window->setCellText(0, 4, 0, KrString("12")), 1);
  EXPECT_EQ(window->getCellKind(4, 0), 1);
  EXPECT_EQ(window->setCellText(7, 4, 0, KrString("12")), 0);
  EXPECT_EQ(window->setCellText(0, xlsLastRow() + 1, 0, KrString("12")), 0);
  // A formula: "=" put first, the text held to 256 characters.
  EXPECT_EQ(window->setCellFormula(5, 0, KrString("A1+A5")), 1);
  EXPECT_EQ(window->getCellKind(5, 0), -1);
  EXPECT_EQ(KrString::compare(window->getFormulaText(5, 0), KrString("=A1+A5")), 0) << window->getFormulaText(5, 0).latin1();
  EXPECT_EQ(window->getFormulaText(4, 0).length(), 0);  // no formula
  EXPECT_EQ(window->setCellFormula(-1, 0, KrString("1")), 0);
  // The active cell's text.
  ASSERT_TRUE(window->selectRange(6, 0, 6, 0));
  EXPECT_EQ(window->setActiveCellText(KrString("hello")), 1);
  EXPECT_EQ(KrString::compare(window->getCellText(nullptr, 6, 0), KrString("hello")), 0);
  EXPECT_EQ(KrString::compare(window->getActiveNumberFormatText(), KrString("General")), 0)
      << window->getActiveNumberFormatText().latin1();
  // Only the selected sheet took it.
  EXPECT_EQ(window->getCellText(frame->getBook()->getSheet(2), 6, 0).length(), 0);
  // Finishing an edit: cancelled, the cell keeps its text and the edit
  // ends; finished, the typed text goes in and the active cell moves down.
  xlsSheetController* controller = window->getController();
  ASSERT_NE(controller, nullptr);
  const struct {
    bool cancel;
    const char* text;
    int32_t activeRow;
  } finishes[] = {{true, "hello", 6}, {false, "7", 7}};
  for (const auto& f : finishes) {
    SCOPED_TRACE(f.cancel ? "cancelled" : "finished");
    ASSERT_TRUE(window->selectRange(6, 0, 6, 0));
    ASSERT_EQ(controller->onChar('7'), 1);
    ASSERT_TRUE(controller->isEditing());
    EXPECT_EQ(window->finishEditing(f.cancel), 1);
    EXPECT_FALSE(controller->isEditing());
    EXPECT_EQ(KrString::compare(window->getCellText(nullptr, 6, 0), KrString(f.text)), 0);
    EXPECT_EQ(window->getActiveRow(), f.activeRow);
  }
}

namespace {

struct CountingViewListener : xlsViewListener {
  int32_t first = 0;
  int32_t viewEvent1(const xlsListenerArgs&) override { return ++first; }
  int32_t viewEvent2(const xlsListenerArgs&) override { return 0; }
  int32_t viewEvent3(const xlsListenerArgs&) override { return 0; }
  int32_t viewEvent4(const xlsListenerArgs&) override { return 0; }
  int32_t viewEvent5(const xlsListenerArgs&) override { return 0; }
  int32_t viewEvent6(const xlsListenerArgs&) override { return 0; }
};

}  // namespace

TEST_F(SheetWindowTest, ListenersHearOfWorkbookChangesAtTheFlush) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getDocWindow()->getSheetView();
  view->update();
  CountingViewListener listener;
  view->addListener(&listener);
  view->update();
  EXPECT_EQ(listener.first, 0) << "nothing changed since the last flush";
  ++frame->getBook()->modificationCounter;
  view->update();
  EXPECT_EQ(listener.first, 1);
  view->update();
  EXPECT_EQ(listener.first, 1) << "told once";
  EXPECT_FALSE(view->getFlagA());
  view->setFlagA(true);
  view->setFlagB(true);
  EXPECT_TRUE(view->getFlagA());
  EXPECT_TRUE(view->getFlagB());
}

TEST_F(SheetWindowTest, SortingARangeThroughTheWindow) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsDocWindow* window = frame->getDocWindow();
  const char* texts[] = {"c", "a", "b"};
  for (int32_t r = 0; r < 3; ++r) ASSERT_EQ(window->setCellText(0, 20 + r, 3, KrString(texts[r])), 1);
  EXPECT_EQ(window->sortRange(20, 3, xlsLastRow() + 1, 3, 1, 1, 0, 0), 0);  // off the grid
  ASSERT_EQ(window->sortRange(20, 3, 22, 3, 1, -1, 0, 0), 1);
  const char* want[] = {"c", "b", "a"};
  for (int32_t r = 0; r < 3; ++r)
    EXPECT_EQ(KrString::compare(window->getCellText(nullptr, 20 + r, 3), KrString(want[r])), 0) << r;
  EXPECT_EQ(frame->getActiveRow(), 20);  // the range became the selection
  EXPECT_EQ(window->getActiveSheet()->getSortState().keys, std::vector<int16_t>{-1});
  // An unused first place: the sort is by the second key.
  ASSERT_EQ(window->sortRange(20, 3, 22, 3, 1, 0, 1, 0), 1);
  const char* rising[] = {"a", "b", "c"};
  for (int32_t r = 0; r < 3; ++r)
    EXPECT_EQ(KrString::compare(window->getCellText(nullptr, 20 + r, 3), KrString(rising[r])), 0) << r;
  EXPECT_EQ(window->getActiveSheet()->getSortState().keys, std::vector<int16_t>{1});
}

TEST_F(SheetWindowTest, TheCachedImageServesUntilTheViewChanges) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isImageValid());  // nothing painted yet
  KrDib image;
  EXPECT_FALSE(view->storeImage(nullptr));
  EXPECT_FALSE(view->storeImage(&image));  // an empty image is no cache
  EXPECT_FALSE(view->isImageValid());
  ASSERT_EQ(image.allocate(8, 4, 24, 0, 0), 1);
  image.bits()[0] = 0x5A;
  EXPECT_EQ(view->commitImageState(), 2);
  ASSERT_TRUE(view->storeImage(&image));
  EXPECT_TRUE(view->isImageValid());
  // The cache is a copy: the painted bitmap may be reused by its owner.
  image.bits()[0] = 0;
  int32_t w = 0, h = 0;
  view->getImage()->size(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(view->getImage()->bits()[0], 0x5A);
  // Nothing changed: the cache stays good however often it is committed.
  EXPECT_EQ(view->commitImageState(), 2);
  EXPECT_EQ(view->commitImageState(), 2);
  EXPECT_TRUE(view->isImageValid());
  // Another page on view makes the picture stale at the next commit.
  SheetPageRequest request;
  ASSERT_EQ(frame->readPage(2, &request), 1);
  EXPECT_TRUE(view->hasChangedSincePaint());
  view->commitImageState();
  EXPECT_FALSE(view->isImageValid());
  EXPECT_FALSE(view->hasChangedSincePaint());
  // A fresh picture serves again; a notice that drops the settings spoils it.
  ASSERT_TRUE(view->storeImage(&image));
  EXPECT_TRUE(view->isImageValid());
  view->notifyAll(xlsSheetView::kWhatSettings, xlsSheetView::kDetailDropSettings);
  view->commitImageState();
  EXPECT_FALSE(view->isImageValid());
}

TEST_F(SheetWindowTest, ContainersMakeChildWindowsOfTheRightKind) {
  xlsWnd parent(3);
  xlsSheetView view(nullptr, parent.getContainer());
  xlsWndContainer* container = parent.getContainer();
  struct Case {
    bool fixed;
    int32_t owner;
  };
  for (const Case& c : {Case{false, 7}, Case{true, 9}}) {
    SCOPED_TRACE(c.fixed);
    xlsWnd* child = c.fixed ? container->createFixedSizeWindow(c.owner, &view)
                            : container->createWindow(c.owner, &view);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isKindOf(kWndKindWindow));
    EXPECT_TRUE(child->isKindOf(kWndKindBase));
    EXPECT_TRUE(child->isKindOf(kWndKindObject));
    EXPECT_EQ(child->isKindOf(kWndKindFixedSize), c.fixed);
    EXPECT_FALSE(child->isKindOf(kWndKindChart));
    ASSERT_NE(child->getContainer(), nullptr);
    EXPECT_NE(child->getContainer(), container);
    EXPECT_EQ(child->getOwner(), c.owner);
    EXPECT_EQ(child->getContainer()->getOwner(), c.owner);
    EXPECT_EQ(child->getView(), &view);
    EXPECT_TRUE(child->getContainer()->isAttached());
    child->resize(300, 200);
    const KrRect client = child->getContainer()->getClientRect();
    EXPECT_EQ(client.right, c.fixed ? 10 : 300);
    EXPECT_EQ(client.bottom, c.fixed ? 10 : 200);
    delete child;
    // The parent keeps its view.
    EXPECT_EQ(container->getView(), &view);
  }
  // Without the chart views' maker no chart window is made; the picture
  // object, the text field and the text measurer are (the caller owns them).
  EXPECT_EQ(container->createChartWindow(nullptr), nullptr);
  std::unique_ptr<xlsWndObject> picture(container->createPictureObject());
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->isKindOf(kWndKindDrawable));
  EXPECT_TRUE(picture->isKindOf(kWndKindObject));
  std::unique_ptr<xlsWndObject> field(container->createTextField());
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isKindOf(kWndKindTextField));
  std::unique_ptr<xlsTextMeasurer> measurer(container->createTextMeasurer(0));
  EXPECT_NE(measurer, nullptr);
  std::unique_ptr<xlsTextMeasurer> viewMeasurer(view.createTextMeasurer(0));
  EXPECT_NE(viewMeasurer, nullptr);
}

TEST_F(SheetWindowTest, PaintingSharesOneDrawingContextAndLeavesPassesBalanced) {
  xlsWnd bare(1);
  EXPECT_EQ(bare.getContainer()->getGraphics(nullptr), nullptr);  // no frame set up
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsDocWindow* window = frame->getDocWindow();
  xlsSheetView* view = window->getSheetView();
  xlsWndContainer* container = window->getContainer();
  EXPECT_EQ(bare.paint(0, 0), 0);  // not attached
  window->resize(200, 100);
  ASSERT_EQ(view->repaintState(), 2);
  xlsPaintEvent event;
  EXPECT_EQ(window->paint(&event, 0, 0), 1);
  EXPECT_TRUE(container->isReady());
  EXPECT_EQ(view->repaintState(), 1);  // the full repaint was spent
  EXPECT_EQ(view->drawingDepth(), 0);
  EXPECT_EQ(view->drawingContext(), nullptr);
  // The context is one for every container, bound to whoever takes it.
  xlsGraphicsHolder* holder = frame->getGraphicsHolder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->boundContainer(), nullptr);  // handed back after the paint
  xlsGraphics* first = container->getGraphics(&event);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(holder->boundContainer(), container);
  EXPECT_EQ(holder->boundEvent(), &event);
  EXPECT_EQ(bare.getContainer()->getGraphics(nullptr), first);
  EXPECT_EQ(holder->boundContainer(), bare.getContainer());
  EXPECT_EQ(holder->boundOwner(), 1);
  bare.getContainer()->releaseGraphics(first);
  EXPECT_EQ(holder->boundContainer(), nullptr);
  // A pointer message without a controller is a balanced pass that hands
  // the context back.
  EXPECT_EQ(window->onMouse(20, 20, 513, 1, true), 0);
  EXPECT_EQ(view->drawingDepth(), 0);
  EXPECT_EQ(view->drawingContext(), nullptr);
  EXPECT_EQ(holder->boundContainer(), nullptr);
  // Nested passes bind the context once and let it go with the outermost.
  view->beginDrawing(first);
  view->beginDrawing(nullptr);
  EXPECT_EQ(view->drawingContext(), first);
  view->endDrawing();
  EXPECT_EQ(view->drawingContext(), first);
  view->endDrawing();
  view->endDrawing();  // one end too many changes nothing
  EXPECT_EQ(view->drawingDepth(), 0);
  EXPECT_EQ(view->drawingContext(), nullptr);
}

TEST_F(SheetWindowTest, ADetachedViewStaysUsable) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsDocWindow* window = frame->getDocWindow();
  xlsSheetView* view = window->getSheetView();
  xlsWndContainer* container = window->getContainer();
  ASSERT_TRUE(window->selectRange(1, 1, 2, 2));
  view->detach();
  EXPECT_EQ(view->getOwner(), nullptr);
  EXPECT_EQ(container->getView(), nullptr);
  EXPECT_FALSE(container->isAttached());
  EXPECT_EQ(window->paint(0, 0), 0);  // nothing to paint any more
  EXPECT_EQ(view->createTextMeasurer(0), nullptr);
  // The view still keeps its workbook, sheet and settings.
  EXPECT_EQ(view->getBook(), frame->getBook());
  EXPECT_EQ(view->getActiveRow(), 1);
  view->setActiveSheetIndex(2);
  EXPECT_EQ(view->getSheetIndex(), 2);
  view->notifyAll(xlsSheetView::kWhatCells, 0);
  view->update();
  EXPECT_EQ(view->pendingWhat(), 0u);
  view->setActiveSheetIndex(0);
  EXPECT_EQ(view->getActiveRow(), 1);
  EXPECT_EQ(view->getDrawnObject(0), nullptr);
  EXPECT_EQ(view->setScrollBarState(0, 5), 0);  // the container gave no bars
  EXPECT_EQ(view->setScrollBarState(1, 5), 0);
  view->detach();  // twice is harmless
}

TEST_F(SheetWindowTest, ANewModelIsTakenEvenWithoutSheets) {
  xlsBook empty(nullptr, false, false);
  xlsWnd window(1);
  xlsSheetView view(nullptr, window.getContainer());
  EXPECT_EQ(view.isBookWindowFlag(), 1);  // no record: shown
  EXPECT_TRUE(view.isBookWindowVisible());
  // Another empty workbook: there is no sheet either way, but the view
  // must show the new one (and let go of its own).
  view.setModel(&empty);
  EXPECT_EQ(view.getBook(), &empty);
  EXPECT_EQ(view.getSheet(), nullptr);
  EXPECT_EQ(empty.getListenerCount(), 1);  // the view listens to the workbook it shows
  // A workbook with sheets: its active sheet becomes current.
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  // The frame's own view and its window's listener listen to its workbook.
  EXPECT_EQ(frame->getBook()->getListenerCount(), 2);
  view.setModel(frame->getBook());
  EXPECT_EQ(empty.getListenerCount(), 0);
  EXPECT_EQ(frame->getBook()->getListenerCount(), 3);
  EXPECT_EQ(view.getBook(), frame->getBook());
  ASSERT_NE(view.getSheet(), nullptr);
  EXPECT_EQ(view.getSheetIndex(), frame->getBook()->window.getActiveSheet());
  EXPECT_TRUE(view.isSheetSelected(view.getSheetIndex()));
  EXPECT_TRUE(view.isBookWindowVisible());
  view.setModel(&empty);
  EXPECT_EQ(view.getSheet(), nullptr);
  EXPECT_EQ(view.getBook(), &empty);
  EXPECT_EQ(frame->getBook()->getListenerCount(), 2);
}

namespace {

// A container whose answer for the settings' options is set by the test.
class AnsweringContainer : public xlsWndContainer {
 public:
  int32_t optionAnswer(int32_t option) const override { return option == 1 ? handles : 0; }
  int32_t handles = 0;
};

}  // namespace

TEST_F(SheetWindowTest, ThreeStateOptionsTravelWithTheSheetsSettings) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getDocWindow()->getSheetView();
  xlsSheetWindow* settings = view->getSettings();
  ASSERT_NE(settings, nullptr);
  // Unset options leave the choice to the container.
  EXPECT_EQ(view->getOptionA(), xlsSheetWindow::kOptionAskOwner);
  EXPECT_EQ(view->getOptionC(), xlsSheetWindow::kOptionAskOwner);
  const struct {
    uint8_t given, stored;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 2}};
  for (const auto& c : cases) {
    settings->setOptionA(c.given);
    settings->setOptionB(c.given);
    settings->setOptionC(c.given);
    EXPECT_EQ(view->getOptionA(), c.stored) << int{c.given};
    EXPECT_EQ(settings->getOptionB(), c.stored) << int{c.given};
    EXPECT_EQ(view->getOptionC(), c.stored) << int{c.given};
  }
  // The first and the third are told apart, and a sheet switch keeps each
  // sheet's own.
  settings->setOptionA(1);
  settings->setOptionC(0);
  SheetPageRequest request;
  ASSERT_EQ(frame->readPage(2, &request), 1);
  EXPECT_EQ(view->getOptionA(), xlsSheetWindow::kOptionAskOwner);
  EXPECT_EQ(view->getOptionC(), xlsSheetWindow::kOptionAskOwner);
  ASSERT_EQ(frame->readPage(1, &request), 1);
  EXPECT_EQ(view->getOptionA(), 1);
  EXPECT_EQ(view->getOptionC(), 0);
  // A view without a sheet answers 0.
  xlsSheetView empty(nullptr, nullptr);
  EXPECT_EQ(empty.getOptionA(), 0);
  EXPECT_EQ(empty.getOptionC(), 0);
}

TEST_F(SheetWindowTest, TheSecondOptionShowsTheSelectionHandlesAtTheFlush) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  AnsweringContainer container;
  xlsSheetView view(frame->getBook(), &container);
  ASSERT_NE(view.getSettings(), nullptr);
  const struct {
    uint8_t option;
    int32_t answer;
    bool shown;
  } cases[] = {
      {2, 0, false}, {2, 1, true}, {0, 1, false}, {1, 0, true}, {1, 1, true}, {2, 0, false}, {0, 0, false},
  };
  for (const auto& c : cases) {
    view.getSettings()->setOptionB(c.option);
    container.handles = c.answer;
    view.update();
    EXPECT_EQ(view.areHandlesShown(), c.shown) << int{c.option} << " " << c.answer;
  }
  // Without a container the container's choice is "off".
  xlsSheetView alone(frame->getBook(), nullptr);
  alone.getSettings()->setOptionB(xlsSheetWindow::kOptionAskOwner);
  alone.update();
  EXPECT_FALSE(alone.areHandlesShown());
  alone.getSettings()->setOptionB(xlsSheetWindow::kOptionOn);
  alone.update();
  EXPECT_TRUE(alone.areHandlesShown());
}

TEST_F(SheetWindowTest, TheWorkbooksSharedObjectVector) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getDocWindow()->getSheetView();
  xlsBookVector* shared = view->getBookVector();
  ASSERT_NE(shared, nullptr);
  // One vector for the workbook, whichever view asks.
  xlsSheetView other(frame->getBook(), nullptr);
  EXPECT_EQ(other.getBookVector(), shared);
  EXPECT_EQ(frame->getBook()->getBookVector(), shared);
  xlsObj* a = frame->getBook()->getSheet(0);
  xlsObj* b = frame->getBook()->getSheet(2);
  EXPECT_EQ(shared->add(a), 0);
  EXPECT_EQ(shared->add(b), 1);
  EXPECT_EQ(shared->add(a), 0) << "held once";
  EXPECT_EQ(shared->add(nullptr), -1);
  EXPECT_EQ(shared->count(), 2);
  EXPECT_EQ(other.getBookVector()->at(1), b);
  EXPECT_EQ(shared->at(2), nullptr);
  EXPECT_EQ(shared->at(-1), nullptr);
  // A new vector is the caller's own and starts empty.
  std::unique_ptr<xlsBookVector> fresh = view->newBookVector();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh.get(), shared);
  EXPECT_EQ(fresh->count(), 0);
  EXPECT_TRUE(shared->remove(a));
  EXPECT_FALSE(shared->remove(a));
  EXPECT_EQ(shared->indexOf(b), 0);
  // A view without a workbook of its own makes an empty one.
  xlsSheetView empty(nullptr, nullptr);
  ASSERT_NE(empty.getBookVector(), nullptr);
  EXPECT_EQ(empty.getBookVector()->count(), 0);
}

namespace {

// A bottom-up 24-bit BMP of width x height pixels, each (r, g, b).
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  const int32_t stride = (width * 3 + 3) / 4 * 4;
  const int32_t size = 54 + stride * height;
  std::vector<uint8_t> out(static_cast<size_t>(size), 0);
  auto put32 = [&](int32_t at, int32_t v) {
    for (int32_t i = 0; i < 4; ++i) out[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  out[26] = 1;
  out[28] = 24;
  put32(34, stride * height);
  put32(38, 3780);
  put32(42, 3780);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &out[static_cast<size_t>(54 + y * stride + x * 3)];
      p[0] = b, p[1] = g, p[2] = r;
    }
  return out;
}

}  // namespace

// A painter that records what it is given gets a picture object's bitmap
// mapped onto the rectangle as an image fill: no pixel copy reaches it. A
// painter that draws gets the copy.
TEST_F(SheetWindowTest, APictureObjectDrawsIntoARecordingPainterThroughAnImageFill) {
  struct Counting : KrPainter {
    int32_t copies = 0, stretches = 0;
    bool drawImage(int32_t x, int32_t y, KrDib* source, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t rop,
                   const KrImageAttributes* attributes) override {
      ++copies;
      return KrPainter::drawImage(x, y, source, sx, sy, w, h, rop, attributes);
    }
    bool stretchImage(int32_t dl, int32_t dt, int32_t dw, int32_t dh, KrDib* source, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, uint32_t rop, const KrImageAttributes* attributes) override {
      ++stretches;
      return KrPainter::stretchImage(dl, dt, dw, dh, source, sx, sy, sw, sh, rop, attributes);
    }
  };
  xlsPicture picture(3);
  const std::vector<uint8_t> bytes = Bmp(8, 4, 255, 0, 0);
  ASSERT_EQ(picture.drawPicture(xlsPictureSource{bytes.data(), static_cast<int32_t>(bytes.size())}, 8), 1);
  ASSERT_NE(picture.getImage(), nullptr);
  for (bool records : {false, true}) {
    SCOPED_TRACE(records);
    KrDib target;
    ASSERT_EQ(target.create(40, 20, 16), 1);
    Counting painter;
    ASSERT_TRUE(painter.begin(&target));
    painter.fillSolidRect(0, 0, 40, 20, 0x00FFFFFF);
    if (records) painter.m_nFlags |= xlsPicture::kPainterRecords;
    auto at = [&](int32_t x, int32_t y) {
      return reinterpret_cast<const uint16_t*>(target.bits())[y * (target.bytesPerLine(8) / 2) + x];
    };
    const uint16_t white = at(0, 0);
    picture.drawBitmap(&painter, 4, 4, 8, 4, false);
    picture.drawBitmap(&painter, 20, 4, 16, 8, false);
    EXPECT_EQ(painter.copies + painter.stretches, records ? 0 : 2);
    // Either way the picture covers its rectangles and nothing beside them.
    EXPECT_NE(at(6, 5), white);
    EXPECT_NE(at(34, 10), white);
    EXPECT_EQ(at(14, 5), white);
    EXPECT_EQ(at(38, 10), white);
  }
}

TEST_F(SheetWindowTest, APictureObjectDecodesItsPictureAndDrawsItCopiedOrStretched) {
  xlsPicture picture(3);
  const std::vector<uint8_t> bytes = Bmp(8, 4, 255, 0, 0);
  const xlsPictureSource source{bytes.data(), static_cast<int32_t>(bytes.size())};
  picture.readImageInfo(source);
  EXPECT_NE(picture.getImageKind(), -1);
  EXPECT_EQ(picture.getImageWidth(), 8);
  EXPECT_EQ(picture.getImageHeight(), 4);
  // No bitmap yet: nothing is drawn.
  KrDib target;
  ASSERT_EQ(target.create(40, 20, 16), 1);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(&target));
  painter.fillSolidRect(0, 0, 40, 20, 0x00FFFFFF);
  auto at = [&](int32_t x, int32_t y) {
    return reinterpret_cast<const uint16_t*>(target.bits())[y * (target.bytesPerLine(8) / 2) + x];
  };
  const uint16_t white = at(0, 0);
  picture.drawBitmap(&painter, 0, 0, 8, 4, false);
  EXPECT_EQ(at(2, 2), white);
  // Decoded at 16 pixels wide: 8 high by its proportions.
  EXPECT_EQ(picture.drawPicture(source, 16), 1);
  ASSERT_NE(picture.getImage(), nullptr);
  int32_t w = 0, h = 0;
  picture.getImage()->size(&w, &h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  // Copied at its size, then stretched over a larger rectangle.
  picture.drawBitmap(&painter, 2, 2, 16, 8, false);
  EXPECT_NE(at(3, 3), white);
  EXPECT_EQ(at(19, 3), white);
  picture.drawBitmap(&painter, 0, 10, 40, 10, true);
  EXPECT_NE(at(38, 18), white);
  EXPECT_EQ(at(38, 8), white);
  // A width past the limit is held to 4,096 pixels a side.
  EXPECT_EQ(picture.drawPicture(source, 1 << 30), 1);
  picture.getImage()->size(&w, &h);
  EXPECT_EQ(w, 4096);
  EXPECT_EQ(h, 2048);
  EXPECT_EQ(picture.drawPicture(source, 16), 1);
  // Bytes that are no picture keep the bitmap and give no kind.
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const xlsPictureSource bad{junk, static_cast<int32_t>(sizeof junk)};
  EXPECT_EQ(picture.drawPicture(bad, 10), 1);
  picture.getImage()->size(&w, &h);
  EXPECT_EQ(w, 16);
  picture.readImageInfo(bad);
  EXPECT_EQ(picture.getImageKind(), -1);
  EXPECT_EQ(picture.getImageWidth(), 0);
}

TEST_F(SheetWindowTest, APictureIsShownAsItsShapesPictureFormatAsks) {
  // A red picture, decoded plain, then in greys and cut to its left half
  // as the shape's picture format asks; a later decode without a shape
  // keeps that look.
  const std::vector<uint8_t> bytes = Bmp(8, 4, 255, 0, 0);
  const xlsPictureSource source{bytes.data(), static_cast<int32_t>(bytes.size())};
  auto pixel = [](const KrDib* image) {
    return reinterpret_cast<const uint16_t*>(image->bits())[0];
  };
  auto grey = [](uint16_t p) {
    const int32_t r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    return std::abs(r - g) <= 8 && std::abs(g - b) <= 8;
  };
  std::unique_ptr<KrShape> shape(KrShape::create(1, KrRect()));
  ASSERT_NE(shape, nullptr);
  xlsPicture picture(3);
  ASSERT_EQ(picture.drawPicture(source, 8, shape.get()), 1);
  ASSERT_NE(picture.getImage(), nullptr);
  EXPECT_FALSE(grey(pixel(picture.getImage())));
  EXPECT_EQ(picture.getDisplayAttributes().m_nFlagsA & ObjDataAttr::kGreyscale, 0);
  shape->picture()->setGrayscale(1);
  const KrCropRect crop{1, 0.0, 0.5, 0.0, 0.0};  // the right half cut
  shape->picture()->setCrop(&crop);
  ASSERT_EQ(picture.drawPicture(source, 8, shape.get()), 1);
  EXPECT_TRUE(grey(pixel(picture.getImage())));
  double l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(picture.getDisplayAttributes().getCrop(&l, &t, &r, &b), 1);
  EXPECT_DOUBLE_EQ(r, 0.5);
  ASSERT_EQ(picture.drawPicture(source, 8), 1);
  EXPECT_TRUE(grey(pixel(picture.getImage())));
}
