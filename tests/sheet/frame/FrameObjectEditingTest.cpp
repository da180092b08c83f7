// Drawing objects edited on the frame's screen: a tap selects an object, a
// drag of its body or a handle edits it as one undo step, the host's object
// commands do the same, undo gives back the object and the screen exactly
// and redo repeats; a press whose release never came is dropped by the next
// press; a protected sheet and a vanished object change nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "image/KrPictureRecords.h"
#include "image/PictureCache.h"
#include "kwp/view/KwpInkContent.h"
#include "platform/BSettings.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostFormatRecords.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "tests/KrCorpusFiles.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kDown = 513, kMove = 512, kUp = 514, kPlain = 1;

class FrameObjectEditingTest : public OpenedWorkbookTest {
 protected:
  // Numbers in A1:D20 and one rectangle over (100, 120)-(200, 180) of the
  // screen.
  xlsFrame* open(const std::string& views = std::string()) {
    XlsxFixture f;
    std::string rows;
    for (int32_t r = 1; r <= 20; ++r) {
      rows += "<row r=\"" + std::to_string(r) + "\">";
      for (char c = 'A'; c <= 'D'; ++c)
        rows += std::string("<c r=\"") + c + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>";
      rows += "</row>";
    }
    f.sheets = {views + "<sheetData>" + rows + "</sheetData>"};
    xlsFrame* frame = openPath(write(f, "frame-objects"), true);
    if (frame == nullptr) return nullptr;
    layout(frame);
    xlsSheet* sheet = frame->getCurrentSheet();
    xlsSheetObj* o = xlsCreateSheetObjForShape(201, sheet, false);
    if (o == nullptr) return nullptr;
    o->setId(sheet->getObjects()->nextFreeId());
    if (!sheet->getObjects()->add(o)) return nullptr;
    object_ = o;
    // Laid out with the object, then placed on that screen.
    layout(frame);
    o->applyTrackedRectWith(frame->screenPainter(), KrRect(100, 120, 200, 180), 0);
    layout(frame);
    if (!(rectOf(frame) == KrRect(100, 120, 200, 180))) return nullptr;
    return frame;
  }
  static void layout(xlsFrame* frame) {
    xlsHostView view;
    view.page = 1;
    view.dpiX = view.dpiY = 96;
    view.zoom = 10000;
    ASSERT_EQ(frame->layoutForView(view), 1);
  }
  KrRect rectOf(xlsFrame* frame) {
    KrRect r;
    EXPECT_TRUE(frame->screenPainter()->objectRect(object_, &r));
    return r;
  }
  // The screen as the host gets it.
  static std::string screen(xlsFrame* frame) {
    KrDib dib;
    EXPECT_EQ(dib.create(640, 480, 16), 1);
    dib.fill(0xFFFFFF, 255);
    KrPainter painter;
    EXPECT_TRUE(painter.begin(&dib));
    frame->paintViewScreen(1, &painter, 96, 96, 10000);
    const auto* bits = reinterpret_cast<const char*>(dib.bits());
    return std::string(bits, bits + static_cast<size_t>(dib.imageSize()));
  }
  static void drag(xlsFrame* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    frame->handlePointer(x1, y1, kDown, kPlain, 1, 0, 0);
    for (int32_t i = 1; i <= 4; ++i)
      frame->handlePointer(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4, kMove, kPlain, 1, 0, 0);
    frame->handlePointer(x2, y2, kUp, kPlain, 1, 0, 0);
  }

  xlsSheetObj* object_ = nullptr;
};

}  // namespace

TEST_F(FrameObjectEditingTest, ATapSelectsAnObjectAndADragMovesItAsOneUndoStep) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSelection* selection = frame->getSelection();
  ASSERT_EQ(selection->getObjectCount(), 0);
  const std::string first = screen(frame);
  const xlsObjGeometry before = object_->saveGeometry();
  const int32_t edits = frame->getEditCount();
  // Points of the screen painted last.
  const KrRect at = rectOf(frame);
  const int32_t cx = (at.left + at.right) / 2, cy = (at.top + at.bottom) / 2;
  // A tap on the body selects it and changes nothing else.
  EXPECT_EQ(frame->handlePointer(cx, cy, kDown, kPlain, 1, 0, 0), 1);
  EXPECT_EQ(frame->handlePointer(cx, cy, kUp, kPlain, 1, 0, 0), 1);
  ASSERT_EQ(selection->getObjectCount(), 1);
  EXPECT_EQ(selection->objectAt(0), object_);
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_TRUE(object_->saveGeometry() == before);
  // Dragged by its body, then by its bottom-right handle.
  drag(frame, cx, cy, cx + 40, cy + 40);
  KrRect r = rectOf(frame);
  EXPECT_NEAR(r.left, at.left + 40, 1);
  EXPECT_NEAR(r.top, at.top + 40, 1);
  EXPECT_EQ(frame->getEditCount(), edits + 1);
  drag(frame, r.right, r.bottom, r.right + 30, r.bottom + 20);
  r = rectOf(frame);
  EXPECT_NEAR(r.right - r.left, 130, 1);
  EXPECT_NEAR(r.bottom - r.top, 80, 1);
  EXPECT_EQ(frame->getEditCount(), edits + 2);
  const xlsObjGeometry sized = object_->saveGeometry();
  // Undone twice: the object and the screen as they were; redone: sized.
  ASSERT_EQ(frame->undo(false), 1);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_TRUE(object_->saveGeometry() == before);
  selection->clearObjects();
  EXPECT_TRUE(screen(frame) == first);
  ASSERT_EQ(frame->redo(), 1);
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_TRUE(object_->saveGeometry() == sized);
}

// A touch released within ten pixels of its press is a tap: the selected
// object stays where it was and no edit is made; one pixel further, it moves.
TEST_F(FrameObjectEditingTest, AReleaseWithinTheTapToleranceMovesNothing) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  const KrRect at = rectOf(frame);
  const int32_t cx = (at.left + at.right) / 2, cy = (at.top + at.bottom) / 2;
  EXPECT_EQ(frame->handlePointer(cx, cy, kDown, kPlain, 1, 0, 0), 1);
  EXPECT_EQ(frame->handlePointer(cx, cy, kUp, kPlain, 1, 0, 0), 1);
  ASSERT_EQ(frame->getSelection()->getObjectCount(), 1);
  const struct {
    int32_t dx, dy;
    bool moves;
  } cases[] = {{6, 5, false}, {10, -10, false}, {-10, 0, false}, {11, 0, true}, {0, -12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    const KrRect r0 = rectOf(frame);
    const int32_t x = (r0.left + r0.right) / 2, y = (r0.top + r0.bottom) / 2;
    const xlsObjGeometry before = object_->saveGeometry();
    const int32_t edits = frame->getEditCount();
    drag(frame, x, y, x + c.dx, y + c.dy);
    const KrRect r = rectOf(frame);
    if (c.moves) {
      EXPECT_NEAR(r.left, r0.left + c.dx, 1);
      EXPECT_NEAR(r.top, r0.top + c.dy, 1);
      EXPECT_EQ(frame->getEditCount(), edits + 1);
    } else {
      EXPECT_TRUE(object_->saveGeometry() == before);
      EXPECT_EQ(frame->getEditCount(), edits);
    }
  }
}

TEST_F(FrameObjectEditingTest, EachObjectCommandUndoesToTheSameObjectAndScreen) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  object_->pictureId = 3;
  const std::string first = screen(frame);
  const xlsObjGeometry before = object_->saveGeometry();
  const struct {
    const char* what;
    int32_t (*run)(xlsFrame*);
  } kCommands[] = {
      {"move", [](xlsFrame* f) { return f->moveSelectedObject(25, -15); }},
      {"resize", [](xlsFrame* f) { return f->resizeSelectedObject(0, -20, -10); }},
      {"resize to nothing", [](xlsFrame* f) { return f->resizeSelectedObject(6, -5000, 0); }},
      {"rotate", [](xlsFrame* f) { return f->rotateSelectedObject(30); }},
      {"rotate far", [](xlsFrame* f) { return f->rotateSelectedObject(1000000000); }},
      {"crop", [](xlsFrame* f) { return f->cropSelectedObject(0.1, 0.2, 0.3, 0.4); }},
      {"crop past all", [](xlsFrame* f) { return f->cropSelectedObject(0.8, 0, 0.8, 0); }},
  };
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(frame->selectObjectAt(0), 1);
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    ASSERT_EQ(c.run(frame), 1);
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    const xlsObjGeometry done = object_->saveGeometry();
    EXPECT_TRUE(done != before);
    EXPECT_GE(object_->logicalWidthTwips(), 1);
    EXPECT_LT(object_->getRotation(), 360);
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_TRUE(object_->saveGeometry() == before);
    frame->getSelection()->clearObjects();
    EXPECT_TRUE(screen(frame) == first);
    ASSERT_EQ(frame->redo(), 1);
    EXPECT_TRUE(object_->saveGeometry() == done);
    ASSERT_EQ(frame->undo(false), 1);
  }
  // Nothing selected, or a turn by a whole round: nothing done.
  frame->getSelection()->clearObjects();
  EXPECT_EQ(frame->moveSelectedObject(10, 10), 0);
  ASSERT_EQ(frame->selectObjectAt(0), 1);
  EXPECT_EQ(frame->rotateSelectedObject(720), 0);
  EXPECT_EQ(frame->resizeSelectedObject(9, 10, 10), 0);
  EXPECT_EQ(frame->selectObjectAt(5), 0);
}

TEST_F(FrameObjectEditingTest, APressWhoseReleaseNeverCameIsDroppedByTheNextPress) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  const xlsObjGeometry before = object_->saveGeometry();
  const int32_t edits = frame->getEditCount();
  frame->handlePointer(150, 150, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(180, 170, kMove, kPlain, 1, 0, 0);
  EXPECT_NE(frame->getTrackedObject(), nullptr);
  EXPECT_EQ(object_->track.tracking, 1);
  // No release: the next press on a cell is a press on that cell.
  frame->getSelection()->clearObjects();
  frame->handlePointer(20, 300, kDown, kPlain, 1, 0, 0);
  EXPECT_EQ(frame->getTrackedObject(), nullptr);
  EXPECT_FALSE(object_->isTracking());
  frame->handlePointer(20, 300, kUp, kPlain, 1, 0, 0);
  EXPECT_TRUE(object_->saveGeometry() == before);
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_EQ(frame->getSelection()->getObjectCount(), 0);
}

TEST_F(FrameObjectEditingTest, AProtectedSheetOrAVanishedObjectChangesNothing) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  const xlsObjGeometry before = object_->saveGeometry();
  const int32_t edits = frame->getEditCount();
  frame->getCurrentSheet()->setProtected(true);
  ASSERT_EQ(frame->selectObjectAt(0), 1);
  EXPECT_EQ(frame->moveSelectedObject(10, 10), xlsFrame::kProtected);
  EXPECT_EQ(frame->rotateSelectedObject(10), xlsFrame::kProtected);
  drag(frame, 150, 150, 190, 190);
  EXPECT_TRUE(object_->saveGeometry() == before);
  EXPECT_EQ(frame->getEditCount(), edits);
  frame->getCurrentSheet()->setProtected(false);
  // The object goes while a gesture holds it: the moves and the release
  // find nothing to change.
  frame->handlePointer(150, 150, kDown, kPlain, 1, 0, 0);
  ASSERT_NE(frame->getTrackedObject(), nullptr);
  frame->getSelection()->clearObjects();
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  list->removeAt(list->indexOf(object_));
  object_ = nullptr;
  EXPECT_EQ(frame->getTrackedObject(), nullptr);
  EXPECT_EQ(frame->handlePointer(180, 170, kMove, kPlain, 1, 0, 0), 0);
  frame->handlePointer(180, 170, kUp, kPlain, 1, 0, 0);
  EXPECT_EQ(frame->getEditCount(), edits);
}

namespace {

// A file of `size` bytes made of `head` and zeros (sparse where the file
// system allows).
std::string Fixture(const std::string& path, const std::string& head, long size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return std::string();
  std::fwrite(head.data(), 1, head.size(), f);
  if (size > static_cast<long>(head.size())) {
    std::fseek(f, size - 1, SEEK_SET);
    std::fputc(0, f);
  }
  std::fclose(f);
  return path;
}

}  // namespace

TEST_F(FrameObjectEditingTest, PicturesFromFilesBecomeObjectsAndWhatIsNoPictureLeavesNone) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const std::string dir = KrCorpusDir() + "/images/";
  const struct {
    std::string path;
    int32_t want;  // the answer
    int32_t w, h;  // the new object's size at 100 %
  } kCases[] = {
      {dir + "basn6a08.png", 1, 32, 32},
      {dir + "cat.jpg", 1, 0, 0},
      {dir + "sample_1.gif", 1, 0, 0},
      {dir + "V5_24_Bit.bmp", 1, 0, 0},
      {dir + "hostile/Bad_reallybig.bmp", 0, 0, 0},
      {Fixture("/tmp/frame-objects-big-" + std::to_string(getpid()) + ".png", "\x89PNG\r\n\x1a\n", 200L << 20), 0, 0, 0},
      {Fixture("/tmp/frame-objects-lying-" + std::to_string(getpid()) + ".png",
               std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xff\xff\xff\xff\xff\xff\xff", 24), 100), 0, 0, 0},
      {Fixture("/tmp/frame-objects-text-" + std::to_string(getpid()) + ".png", "just some words here", 40), 0, 0, 0},
      {"/tmp/no-such-picture-file.png", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    frame->getSelection()->clearObjects();
    const int32_t count = list->count(), steps = frame->getEditCount();
    ASSERT_EQ(frame->insertPictureFile(c.path.c_str(), false, false, 0, 0), c.want);
    if (c.want != 1) {
      EXPECT_EQ(list->count(), count);
      EXPECT_EQ(frame->getEditCount(), steps);
      continue;
    }
    ASSERT_EQ(list->count(), count + 1);
    xlsSheetObj* o = list->at(count);
    EXPECT_NE(o->pictureId, 0u);
    EXPECT_EQ(o->getShapeType(), xlsSheetObj::kPictureFrame);
    EXPECT_EQ(frame->getSelectedObject(), o);
    KrRect r;
    ASSERT_TRUE(frame->screenPainter()->objectRect(o, &r));
    if (c.w > 0) {
      EXPECT_NEAR(r.right - r.left, c.w, 1);
      EXPECT_NEAR(r.bottom - r.top, c.h, 1);
    }
    // Undone, the object leaves the sheet and the selection; redone it
    // comes back.
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(list->count(), count);
    EXPECT_EQ(frame->getSelection()->getObjectCount(), 0);
    ASSERT_EQ(frame->redo(), 1);
    EXPECT_EQ(list->count(), count + 1);
  }
  for (const auto& c : kCases)
    if (c.path.rfind("/tmp/frame-objects-", 0) == 0) std::remove(c.path.c_str());
  EXPECT_EQ(frame->insertPictureFile(nullptr, false, false, 0, 0), xlsFrame::kNoPath);
}

TEST_F(FrameObjectEditingTest, NewShapesAndTextBoxesArePlacedAsAskedAndUndoneWhole) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const std::string first = screen(frame);
  layout(frame);
  const int32_t count = list->count();
  // A line drawn from (250, 280) back to (210, 220): a box at (210, 220)
  // of 40 x 60, turned over both ways.
  ASSERT_EQ(frame->insertShape(101, 0, 250, 280, 210, 220, 0), 1);
  xlsSheetObj* line = list->at(count);
  KrRect r;
  ASSERT_TRUE(frame->screenPainter()->objectRect(line, &r));
  EXPECT_NEAR(r.left, 210, 1);
  EXPECT_NEAR(r.top, 220, 1);
  EXPECT_NEAR(r.right - r.left, 40, 1);
  EXPECT_NEAR(r.bottom - r.top, 60, 1);
  EXPECT_TRUE(line->isFlippedH());
  EXPECT_TRUE(line->isFlippedV());
  // A rectangle at a size, turned far round; one at its default size.
  ASSERT_EQ(frame->insertShape(201, 0, 300, 300, 80, 40, 1000000000), 1);
  EXPECT_EQ(list->at(count + 1)->getRotation(), 280);
  ASSERT_EQ(frame->insertShape(201, 0, 300, 300, 0, 0, 0), 1);
  ASSERT_TRUE(frame->screenPainter()->objectRect(list->at(count + 2), &r));
  EXPECT_GT(r.right - r.left, 1);
  // Each new shape wears the quick style it was asked in (none: 49), the
  // line its family's outline colour.
  const struct {
    int32_t index;
    int32_t style;
  } kStyles[] = {{count, 49}, {count + 1, 49}, {count + 2, 49}};
  for (const auto& k : kStyles) EXPECT_EQ(frame->getShapeQuickStyle(list->at(k.index)), k.style) << k.index;
  // No shape of that id: nothing.
  EXPECT_EQ(frame->insertShape(9999, 0, 0, 0, 10, 10, 0), 0);
  ASSERT_EQ(frame->insertTextBox("Note"), 1);
  xlsSheetObj* box = list->at(count + 3);
  EXPECT_EQ(box->isTextBoxShape, 1);
  EXPECT_TRUE(box->text.plainText() == u"Note");
  // The default look, filled white: quick style 49 (its first variant is
  // white already).
  EXPECT_EQ(frame->getShapeQuickStyle(box), 49);
  ASSERT_EQ(frame->insertShape(201, 7, 300, 300, 80, 40, 0), 1);
  EXPECT_EQ(frame->getShapeQuickStyle(list->at(count + 4)), 7);
  ASSERT_EQ(frame->insertShape(201, 22, 300, 300, 80, 40, 0), 1);
  EXPECT_EQ(frame->getShapeQuickStyle(list->at(count + 5)), 22);
  EXPECT_EQ(list->count(), count + 6);
  // Each undoes alone; all undone, the first screen.
  for (int32_t i = 0; i < 6; ++i) ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(list->count(), count);
  EXPECT_TRUE(screen(frame) == first);
  // Redone, a shape is back last in the list and selected again.
  ASSERT_EQ(frame->redo(), 1);
  ASSERT_EQ(list->count(), count + 1);
  EXPECT_EQ(frame->getSelectedObject(), list->at(count));
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(list->count(), count);
  // A protected sheet takes nothing.
  frame->getCurrentSheet()->setProtected(true);
  EXPECT_EQ(frame->insertShape(201, 0, 300, 300, 80, 40, 0), xlsFrame::kProtected);
  EXPECT_EQ(frame->insertTextBox("x"), xlsFrame::kProtected);
  EXPECT_EQ(frame->insertPictureFile("/nothing", false, false, 0, 0), xlsFrame::kProtected);
  EXPECT_EQ(list->count(), count);
}

TEST_F(FrameObjectEditingTest, ARunningGestureShowsTheObjectWhereThePointerTookIt) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  const std::string first = screen(frame);
  const KrRect at = rectOf(frame);
  const int32_t cx = (at.left + at.right) / 2, cy = (at.top + at.bottom) / 2;
  frame->handlePointer(cx, cy, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(cx + 120, cy + 90, kMove, kPlain, 1, 0, 0);
  ASSERT_EQ(object_->track.tracking, 1);
  // The picture of the drag over the screen, the object not moved yet.
  const std::string dragging = screen(frame);
  EXPECT_TRUE(dragging != first);
  EXPECT_TRUE(rectOf(frame) == at);
  // Dropped: the screen as it was.
  frame->cancelObjectGesture();
  frame->getSelection()->clearObjects();
  EXPECT_TRUE(screen(frame) == first);
}

// The picture of a drag stays in the scrolling cells the object stands in:
// dragged up and left over the frozen rows and column, those keep their
// pixels until the release.
TEST_F(FrameObjectEditingTest, TheDragPictureStaysOffTheFrozenPanes) {
  xlsFrame* frame = open(
      "<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" "
      "state=\"frozen\"/></sheetView></sheetViews>");
  ASSERT_NE(frame, nullptr);
  xlsPainter* view = frame->screenPainter();
  auto paint = [&](KrDib* dib) {
    ASSERT_EQ(dib->create(640, 480, 16), 1);
    dib->fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(dib));
    frame->paintViewScreen(1, &painter, 96, 96, 10000);
  };
  // The object in the scrolling cells, a little way from the frozen part.
  object_->applyTrackedRectWith(view, KrRect(300, 250, 400, 310), 0);
  layout(frame);
  KrDib first;
  paint(&first);
  const KrRect at = rectOf(frame);
  // The scrolling cells as the screen shows them.
  ASSERT_TRUE(view->hasPaneLayout());
  KrRect scrolling;
  ASSERT_TRUE(view->getPaneRect(3, &scrolling));
  ASSERT_GT(scrolling.left, 0);
  ASSERT_GT(scrolling.top, 0);
  // Whether any pixel of the frozen part (above or left of the scrolling
  // cells) differs between two screens.
  auto frozenDiffers = [&](KrDib& a, KrDib& b) {
    const int32_t line = a.bytesPerLine(16);
    for (int32_t y = 0; y < 480; ++y) {
      const auto* ra = reinterpret_cast<const uint16_t*>(a.bits() + static_cast<size_t>(y) * line);
      const auto* rb = reinterpret_cast<const uint16_t*>(b.bits() + static_cast<size_t>(y) * line);
      for (int32_t x = 0; x < 640; ++x)
        if ((y < scrolling.top || x < scrolling.left) && ra[x] != rb[x]) return true;
    }
    return false;
  };
  // Dragged up and left past the sheet's top left corner.
  const int32_t cx = (at.left + at.right) / 2, cy = (at.top + at.bottom) / 2;
  frame->handlePointer(cx, cy, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(cx - at.right, cy - at.bottom, kMove, kPlain, 1, 0, 0);
  ASSERT_EQ(object_->track.tracking, 1);
  KrDib dragging;
  paint(&dragging);
  EXPECT_FALSE(frozenDiffers(first, dragging));
  // The picture still shows in the scrolling cells.
  EXPECT_TRUE(std::memcmp(first.bits(), dragging.bits(), static_cast<size_t>(first.imageSize())) != 0);
  frame->cancelObjectGesture();
  frame->getSelection()->clearObjects();
}

TEST_F(FrameObjectEditingTest, PenStrokesBecomeInkDrawingsWhileThePenIsOn) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const int32_t count = list->count();
  ASSERT_EQ(frame->setPenDrawing(true), 1);
  EXPECT_TRUE(frame->isPenDrawing());
  // A stroke over the rectangle: the pen draws, the rectangle stays.
  const xlsObjGeometry before = object_->saveGeometry();
  drag(frame, 120, 300, 260, 340);
  ASSERT_EQ(list->count(), count + 1);
  xlsSheetObj* ink = list->at(count);
  EXPECT_TRUE(ink->isInk());
  KrRect r;
  ASSERT_TRUE(frame->screenPainter()->objectRect(ink, &r));
  EXPECT_NEAR(r.left, 120, 4);
  EXPECT_NEAR(r.top, 300, 4);
  EXPECT_NEAR(r.right, 260, 4);
  EXPECT_NEAR(r.bottom, 340, 4);
  EXPECT_TRUE(object_->saveGeometry() == before);
  // A press whose release never came leaves no drawing.
  frame->handlePointer(300, 400, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(320, 420, kMove, kPlain, 1, 0, 0);
  ASSERT_EQ(frame->setPenDrawing(false), 1);
  EXPECT_FALSE(frame->isPenDrawing());
  EXPECT_EQ(list->count(), count + 1);
  // Undone, the drawing goes; with the pen off a drag draws nothing.
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(list->count(), count);
  drag(frame, 120, 300, 260, 340);
  EXPECT_EQ(list->count(), count);
  // Not over a protected sheet.
  frame->getCurrentSheet()->setProtected(true);
  EXPECT_EQ(frame->setPenDrawing(true), xlsFrame::kProtected);
  EXPECT_FALSE(frame->isPenDrawing());
}

TEST_F(FrameObjectEditingTest, TheHostEditsATextBoxsTextThroughItsOwnField) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  char buffer[1024];
  // Nothing selected: nothing to read or write.
  EXPECT_EQ(frame->setTextBoxText("x"), 0);
  EXPECT_EQ(frame->getTextBoxText(buffer), 0);
  EXPECT_EQ(frame->objectHasText(), 0);
  // Half of an 800-pixel screen wide.
  KrGetContext()->m_nCurScreenWidth = 800;
  ASSERT_EQ(frame->insertTextBox(nullptr), 1);
  EXPECT_EQ(frame->objectHasText(), 1);
  EXPECT_EQ(frame->getTextBoxText(buffer), 0);  // no text yet
  std::string hangul;
  for (int i = 0; i < 400; ++i) hangul += "\xea\xb0\x80";  // U+AC00
  const struct {
    const char* what;
    std::string text;
    size_t bytes;  // what comes back
  } kCases[] = {
      {"empty", "", 0},
      {"two lines", "first\nsecond", 12},
      {"400 letters", std::string(400, 'a'), 400},
      {"400 syllables", hangul, 1023 / 3 * 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    ASSERT_EQ(frame->setTextBoxText(c.text.c_str()), 1);
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    std::memset(buffer, 'z', sizeof buffer);
    ASSERT_EQ(frame->getTextBoxText(buffer), 1);
    EXPECT_EQ(std::strlen(buffer), c.bytes);
    EXPECT_EQ(std::string(buffer), c.text.substr(0, c.bytes));
  }
  // Undone, the text before comes back.
  ASSERT_EQ(frame->undo(false), 1);
  ASSERT_EQ(frame->getTextBoxText(buffer), 1);
  EXPECT_EQ(std::string(buffer), std::string(400, 'a'));
  // The area and the editing state need exactly one selected object.
  int32_t l = 0, t = 0, r = 0, b = 0;
  EXPECT_EQ(frame->getTextBoxTextArea(&l, &t, &r, &b), 1);
  EXPECT_NEAR(r - l, 400, 1);
  // Shown through a view of its own, the area is the shape's text area in
  // that view's rectangle, not the object's place on the grid.
  xlsSheetObj* box = frame->getSelectedObject();
  box->setEmbeddedView(frame->getSheetView(), 30, 40, 200, 100);
  ASSERT_EQ(frame->getTextBoxTextArea(&l, &t, &r, &b), 1);
  EXPECT_EQ(l, 30);
  EXPECT_EQ(t, 40);
  EXPECT_EQ(r, 230);
  EXPECT_EQ(b, 140);
  EXPECT_EQ(frame->setTextBoxEditing(true), 1);
  EXPECT_EQ(frame->getSelectedObject()->textEditing, 1);
  frame->getSelection()->addObject(object_);
  EXPECT_EQ(frame->getTextBoxTextArea(&l, &t, &r, &b), 0);
  EXPECT_EQ(frame->setTextBoxEditing(false), 0);
  // A picture or a line holds no text.
  ASSERT_EQ(frame->insertShape(101, 0, 10, 200, 60, 240, 0), 1);
  EXPECT_EQ(frame->objectHasText(), 0);
  object_->pictureId = 5;
  frame->getSelection()->selectObject(object_);
  EXPECT_EQ(frame->objectHasText(), 0);
}

// Clearing everything with drawing objects selected deletes them, one undo
// step; clearing contents or formats leaves them.
TEST_F(FrameObjectEditingTest, ClearingEverythingDeletesTheSelectedObjects) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetObjList* list = sheet->getObjects();
  const int32_t count = list->count();
  frame->getSelection()->selectObject(object_);
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(frame->clearSelection(mode), 0);
    EXPECT_EQ(list->count(), count);
  }
  const int32_t steps = frame->getUndoManager()->getNextIndex();
  ASSERT_EQ(frame->clearSelection(3), 1);
  EXPECT_EQ(list->count(), count - 1);
  EXPECT_EQ(frame->getSelection()->getObjectCount(), 0);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
  ASSERT_EQ(frame->undo(false), 1);
  ASSERT_EQ(list->count(), count);
  // Not on a protected sheet.
  frame->getSelection()->selectObject(list->at(count - 1));
  sheet->setProtected(true);
  EXPECT_EQ(frame->clearSelection(3), xlsFrame::kProtected);
  EXPECT_EQ(list->count(), count);
}

// With text boxes selected the alignment and font commands change their
// texts (every paragraph, every run), not the cells under them; one undo
// step gives both texts back.
TEST_F(FrameObjectEditingTest, AlignmentAndFontCommandsGoToTheSelectedObjectsTexts) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  KrGetContext()->m_nCurScreenWidth = 800;
  ASSERT_EQ(frame->insertTextBox(nullptr), 1);
  ASSERT_EQ(frame->setTextBoxText("one\ntwo"), 1);
  xlsSheetObj* first = frame->getSelectedObject();
  ASSERT_NE(first, nullptr);
  // A second text run of its own look in the first paragraph.
  xlsShapeTextRun bold;
  bold.text = u"!";
  bold.bold = 1;
  bold.sizeTwips = 400;
  first->text.paragraphs[0].runs.push_back(bold);
  ASSERT_EQ(frame->insertTextBox(nullptr), 1);
  ASSERT_EQ(frame->setTextBoxText("three"), 1);
  xlsSheetObj* second = frame->getSelectedObject();
  frame->getSelection()->addObject(first);
  ASSERT_EQ(frame->getSelection()->getObjectCount(), 2);
  const xlsShapeText firstBefore = first->text;
  const int32_t steps = frame->getUndoManager()->getNextIndex();
  const struct {
    const char* what;
    int32_t horizontal, vertical;
    uint8_t align, anchor;  // the text's afterwards
  } kAlignments[] = {
      {"right and bottom", 267, 271, 2, 2},
      {"codes that keep both", 0, 0, 2, 2},
      {"centre only", 266, 0, 1, 2},
      {"justify and top", 268, 269, 3, 0},
      {"left and middle", 265, 270, 0, 1},
  };
  for (const auto& c : kAlignments) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(frame->setAlignment(c.horizontal, c.vertical), 1);
    for (const xlsSheetObj* o : {first, second}) {
      for (const xlsShapeParagraph& p : o->text.paragraphs) EXPECT_EQ(p.align, c.align);
      EXPECT_EQ(o->text.anchor, c.anchor);
    }
  }
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + static_cast<int32_t>(std::size(kAlignments)));
  // The cells under the boxes keep their alignment.
  xlsSheet* sheet = frame->getCurrentSheet();
  const xlsCellFormat* a1 = sheet->getFormatOf(sheet->getCell(0, 0), 0, 0, 0);
  EXPECT_TRUE(a1 == nullptr || a1->hAlign == 0);

  // Face, 14 points, italic, underlined and red: the first run's look so
  // changed becomes every run's look, the texts kept.
  xlsHostFontRecord font;
  using R = xlsHostFontRecord;
  font.put32(R::kEventType, 307);
  font.put16(R::kSize16, 14);
  font.put16(R::kUnderline, 1);
  font.put32(R::kStyle, R::kItalic | R::kUnderlined);
  font.put32(R::kMask, R::kMaskName | R::kMaskSize | R::kMaskItalic | R::kMaskUnderline | R::kMaskColour);
  std::memcpy(font.bytes + R::kFace, "Arial", 5);
  font.put32(R::kColour, 0xFF0000);
  font.put32(R::kRecordUndo, 1);
  ASSERT_EQ(frame->setFont(&font), 1);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + static_cast<int32_t>(std::size(kAlignments)) + 1);
  std::u16string texts;
  for (const xlsSheetObj* o : {first, second})
    for (const xlsShapeParagraph& p : o->text.paragraphs)
      for (const xlsShapeTextRun& run : p.runs) {
        texts += run.text + u"|";
        EXPECT_EQ(run.face, "Arial");
        EXPECT_EQ(run.sizeTwips, 280);
        EXPECT_EQ(run.italic, 1);
        EXPECT_EQ(run.underline, 1);
        EXPECT_EQ(run.bold, 0);  // the first run's, not the record's to give
        EXPECT_EQ(run.hasColour, 1);
        EXPECT_EQ(run.colour, 0x0000FFu);
      }
  EXPECT_EQ(texts, u"one|!|two|three|");
  // Strike-out alone: runs draw none, nothing changes, nothing is recorded.
  font.put32(R::kMask, R::kMaskStrikeout);
  EXPECT_EQ(frame->setFont(&font), 0);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + static_cast<int32_t>(std::size(kAlignments)) + 1);
  // Bold alone, not recorded: the rest stays.
  font.put32(R::kStyle, R::kBold);
  font.put32(R::kMask, R::kMaskBold);
  font.put32(R::kRecordUndo, 0);
  ASSERT_EQ(frame->setFont(&font), 1);
  EXPECT_EQ(first->text.paragraphs[0].runs[1].bold, 1);
  EXPECT_EQ(first->text.paragraphs[0].runs[1].sizeTwips, 280);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + static_cast<int32_t>(std::size(kAlignments)) + 1);

  // Undone step by step, the first box has its own text back.
  for (size_t i = 0; i <= std::size(kAlignments); ++i) ASSERT_EQ(frame->undo(false), 1);
  ASSERT_EQ(first->text.paragraphs.size(), firstBefore.paragraphs.size());
  EXPECT_EQ(first->text.anchor, firstBefore.anchor);
  EXPECT_EQ(first->text.paragraphs[0].align, firstBefore.paragraphs[0].align);
  ASSERT_EQ(first->text.paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(first->text.paragraphs[0].runs[1].sizeTwips, 400);
  EXPECT_TRUE(first->text.paragraphs[0].runs[0].face.empty());

  // Not on a protected sheet.
  frame->getCurrentSheet()->setProtected(true);
  EXPECT_EQ(frame->setAlignment(267, 0), xlsFrame::kProtected);
  EXPECT_EQ(frame->setFont(&font), xlsFrame::kProtected);
}

TEST_F(FrameObjectEditingTest, TouchesOnObjectsNameTheObjectMenus) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  constexpr int32_t kDouble = 515, kLongPress = 4353;
  xlsSheet* sheet = frame->getCurrentSheet();
  // A chart beside the rectangle, over (300, 120)-(400, 180).
  xlsSheetObj* chart = xlsCreateSheetObjForKind(5, sheet);
  ASSERT_NE(chart, nullptr);
  chart->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(chart));
  layout(frame);
  chart->applyTrackedRectWith(frame->screenPainter(), KrRect(300, 120, 400, 180), 0);
  layout(frame);
  xlsSelection* selection = frame->getSelection();
  struct Step {
    const char* what;
    int32_t code, x, y;
    const char* menu;
    const xlsSheetObj* selected;  // the one selected object afterwards (null: a cell)
  };
  const Step steps[] = {
      {"a long press on the rectangle selects it and names the objects' menu", kLongPress, 150, 150,
       "ObjectMouserItems", object_},
      {"a double tap on it names the same", kDouble, 150, 150, "ObjectMouserItems", object_},
      {"a long press on the chart alone names none", kLongPress, 350, 150, "", chart},
      {"a double tap on it names the chart's menu", kDouble, 350, 150, "ChartMouserItems", chart},
      {"a long press on a cell names the cells' menu", kLongPress, 150, 400, "CellMouserItems", nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(frame->routeTouch(s.x, s.y, s.code, 0), 1);
    EXPECT_EQ(frame->getTouchMenu(), s.menu);
    if (s.selected != nullptr) {
      ASSERT_EQ(selection->getObjectCount(), 1);
      EXPECT_EQ(selection->objectAt(0), s.selected);
    } else {
      EXPECT_EQ(selection->getObjectCount(), 0);
    }
  }
}

TEST_F(FrameObjectEditingTest, WithTenObjectsSelectedATouchOnAnotherChangesNothingAndTellsTheHost) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSelection* selection = frame->getSelection();
  // Ten small shapes in a row below the rectangle, all selected.
  std::vector<xlsSheetObj*> ten;
  for (int32_t i = 0; i < 10; ++i) {
    xlsSheetObj* o = xlsCreateSheetObjForShape(201, sheet, false);
    ASSERT_NE(o, nullptr);
    o->setId(sheet->getObjects()->nextFreeId());
    ASSERT_TRUE(sheet->getObjects()->add(o));
    ten.push_back(o);
  }
  layout(frame);
  for (int32_t i = 0; i < 10; ++i)
    ten[static_cast<size_t>(i)]->applyTrackedRectWith(frame->screenPainter(), KrRect(20 + 40 * i, 300, 50 + 40 * i, 330), 0);
  layout(frame);
  const KrRect before = rectOf(frame);
  struct Case {
    const char* what;
    int32_t selected;  // objects selected before the touch
    int32_t after;     // afterwards
    int32_t notice;
  };
  const Case cases[] = {
      {"nine selected: a plain touch selects the rectangle alone and drags it", 9, 1, 0},
      {"ten selected: the selection stays and the host hears 1", 10, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selection->clearObjects();
    for (int32_t i = 0; i < c.selected; ++i) selection->addObject(ten[static_cast<size_t>(i)]);
    frame->takeHostNotice();
    drag(frame, 150, 150, 170, 160);
    EXPECT_EQ(selection->getObjectCount(), c.after);
    EXPECT_EQ(selection->containsObject(object_), c.after == 1);
    EXPECT_EQ(frame->takeHostNotice(), c.notice);
  }
  // Only the first drag moved the rectangle.
  EXPECT_EQ(rectOf(frame), KrRect(before.left + 20, before.top + 10, before.right + 20, before.bottom + 10));
}

TEST_F(FrameObjectEditingTest, APenPressOnTheSelectedInkDrawingHitsIt) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const int32_t count = list->count();
  // Without the pen nothing is hit, whatever is selected.
  frame->getSelection()->selectObject(object_);
  EXPECT_EQ(frame->hitPenObject(150, 320), 0);
  ASSERT_EQ(frame->setPenDrawing(true), 1);
  drag(frame, 120, 300, 260, 340);
  ASSERT_EQ(list->count(), count + 1);
  xlsSheetObj* ink = list->at(count);
  ASSERT_TRUE(ink->isInk());
  frame->getSelection()->selectObject(ink);
  struct Case {
    const char* what;
    int32_t x, y, hit;
  };
  const Case cases[] = {
      {"inside the drawing", 190, 320, 1},
      {"on its corner handle", 120, 300, 1},
      {"just outside, on a handle's square", 116, 296, 1},
      {"far away", 600, 600, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame->hitPenObject(c.x, c.y), c.hit) << c.what;
    EXPECT_EQ(frame->getObjectHit(), c.hit != 0) << c.what;
  }
  // Another object selected first: no ink drawing to hit.
  frame->getSelection()->selectObject(object_);
  frame->getSelection()->addObject(ink);
  EXPECT_EQ(frame->hitPenObject(190, 320), 0);
  ASSERT_EQ(frame->setPenDrawing(false), 1);
  frame->getSelection()->selectObject(ink);
  EXPECT_EQ(frame->hitPenObject(190, 320), 0);
}

namespace {

// A pen stroke through the points, with a move every few pixels between
// them, as a finger gives it.
void Stroke(xlsFrame* frame, const std::vector<KrPoint>& p) {
  frame->handlePointer(p[0].x, p[0].y, kDown, kPlain, 1, 0, 0);
  for (size_t i = 1; i < p.size(); ++i) {
    const int32_t dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y;
    const int32_t n = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 5);
    for (int32_t k = 1; k <= n; ++k)
      frame->handlePointer(p[i - 1].x + dx * k / n, p[i - 1].y + dy * k / n, kMove, kPlain, 1, 0,
                           0);
  }
  frame->handlePointer(p.back().x, p.back().y, kUp, kPlain, 1, 0, 0);
}

// The stored points' x range of an ink drawing.
std::pair<float, float> XRange(const xlsSheetObj* o) {
  float lo = 1e9f, hi = -1e9f;
  for (const KwpInkPoint& p : o->ink()->m_pointBuffer)
    lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  return {lo, hi};
}

}  // namespace

TEST_F(FrameObjectEditingTest, TheEraserCutsInkAndDeletesWhatItEmptiesInOneUndoStep) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  // The screen, the frame laid out again for the pointer afterwards.
  auto shot = [frame] {
    std::string s = screen(frame);
    layout(frame);
    return s;
  };
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const int32_t count = list->count();
  ASSERT_EQ(frame->setPenTool(1), 1);
  Stroke(frame, {{120, 300}, {400, 300}});
  ASSERT_EQ(list->count(), count + 1);
  const size_t points = list->at(count)->ink()->m_pointBuffer.size();
  ASSERT_GT(points, 20u);
  const std::string drawn = shot();
  ASSERT_EQ(frame->setPenTool(xlsFrame::kEraserTool), 1);
  EXPECT_EQ(frame->getPenTool(), xlsFrame::kEraserTool);
  const int32_t steps = frame->getUndoManager()->getNextIndex();
  // Away from the ink: nothing changes, no step.
  Stroke(frame, {{150, 420}, {350, 420}});
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps);
  EXPECT_EQ(list->count(), count + 1);
  // Across its middle: two drawings, left and right of the cut.
  Stroke(frame, {{260, 270}, {260, 330}});
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
  ASSERT_EQ(list->count(), count + 2);
  const xlsSheetObj* left = list->at(count);
  const xlsSheetObj* right = list->at(count + 1);
  ASSERT_TRUE(left->isInk() && right->isInk());
  EXPECT_NE(left->getId(), right->getId());
  const size_t kept = left->ink()->m_pointBuffer.size() + right->ink()->m_pointBuffer.size();
  EXPECT_LT(kept, points);
  EXPECT_GT(kept, points / 2);
  EXPECT_LT(XRange(left).second, XRange(right).first);
  EXPECT_TRUE(shot() != drawn);
  // Undone in one step: the whole stroke and its screen.
  ASSERT_EQ(frame->undo(false), 1);
  ASSERT_EQ(list->count(), count + 1);
  EXPECT_EQ(list->at(count)->ink()->m_pointBuffer.size(), points);
  EXPECT_TRUE(shot() == drawn);
  // Erased along its whole length: the emptied drawing is deleted at the
  // release; one undo brings it back.
  Stroke(frame, {{110, 300}, {410, 300}});
  EXPECT_EQ(list->count(), count);
  EXPECT_FALSE(frame->hasPenDataOnSheet());
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(list->count(), count + 1);
  EXPECT_TRUE(shot() == drawn);
  // The rectangle is no ink: the eraser leaves it.
  const xlsObjGeometry before = object_->saveGeometry();
  Stroke(frame, {{100, 150}, {200, 150}});
  EXPECT_EQ(list->count(), count + 1);
  EXPECT_TRUE(object_->saveGeometry() == before);
}

TEST_F(FrameObjectEditingTest, TheLassoSelectsTheInkDrawingsItGoesRound) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  // The screen, the frame laid out again for the pointer afterwards.
  auto shot = [frame] {
    std::string s = screen(frame);
    layout(frame);
    return s;
  };
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const int32_t count = list->count();
  ASSERT_EQ(frame->setPenTool(1), 1);
  Stroke(frame, {{120, 300}, {200, 300}});
  Stroke(frame, {{300, 400}, {380, 420}});
  ASSERT_EQ(list->count(), count + 2);
  xlsSheetObj* a = list->at(count);
  xlsSheetObj* b = list->at(count + 1);
  ASSERT_EQ(frame->setPenTool(xlsFrame::kLassoTool), 1);
  const int32_t steps = frame->getUndoManager()->getNextIndex();
  xlsSelection* selection = frame->getSelection();
  struct Case {
    const char* what;
    std::vector<KrPoint> path;
    std::vector<xlsSheetObj*> selected;
  };
  const Case cases[] = {
      {"round the first", {{110, 285}, {215, 285}, {215, 315}, {110, 315}, {110, 285}}, {a}},
      {"round both", {{100, 280}, {400, 280}, {400, 440}, {100, 440}, {100, 280}}, {a, b}},
      {"through the first only", {{150, 285}, {215, 285}, {215, 315}, {150, 315}, {150, 285}}, {}},
      {"round the rectangle, no ink",
       {{90, 110}, {210, 110}, {210, 190}, {90, 190}, {90, 110}},
       {}},
      {"a tap", {{160, 300}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selection->selectObject(object_);
    Stroke(frame, c.path);
    ASSERT_EQ(selection->getObjectCount(), static_cast<int32_t>(c.selected.size()));
    for (xlsSheetObj* o : c.selected) EXPECT_TRUE(selection->containsObject(o));
  }
  // Selecting is no edit, and the lasso draws nothing.
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps);
  EXPECT_EQ(list->count(), count + 2);
}

TEST_F(FrameObjectEditingTest, InkIsFoundHiddenShownAndDeletedAsOneStep) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  // The screen, the frame laid out again for the pointer afterwards.
  auto shot = [frame] {
    std::string s = screen(frame);
    layout(frame);
    return s;
  };
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const int32_t count = list->count();
  EXPECT_FALSE(frame->hasPenData());
  EXPECT_FALSE(frame->hasPenDataOnSheet());
  EXPECT_EQ(frame->deletePenData(), 0);
  const std::string bare = shot();
  ASSERT_EQ(frame->setPenTool(1), 1);
  Stroke(frame, {{120, 300}, {260, 340}});
  EXPECT_TRUE(frame->hasPenData());
  EXPECT_TRUE(frame->hasPenDataOnSheet());
  const std::string drawn = shot();
  ASSERT_TRUE(drawn != bare);
  // Hidden: not painted, and strokes drawn meanwhile are hidden too.
  EXPECT_FALSE(frame->isPenDataHidden());
  frame->setPenDataHidden(true);
  EXPECT_TRUE(frame->isPenDataHidden());
  EXPECT_TRUE(shot() == bare);
  Stroke(frame, {{300, 250}, {380, 270}});
  ASSERT_EQ(list->count(), count + 2);
  EXPECT_EQ(list->at(count + 1)->inkHidden, 1);
  frame->setPenDataHidden(false);
  EXPECT_FALSE(frame->isPenDataHidden());
  EXPECT_TRUE(shot() != drawn);
  // Deleted together; one undo gives both back.
  const std::string both = shot();
  const int32_t steps = frame->getUndoManager()->getNextIndex();
  ASSERT_EQ(frame->deletePenData(), 1);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
  EXPECT_EQ(list->count(), count);
  EXPECT_FALSE(frame->hasPenData());
  EXPECT_TRUE(shot() == bare);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(list->count(), count + 2);
  EXPECT_TRUE(shot() == both);
  frame->getCurrentSheet()->setProtected(true);
  EXPECT_EQ(frame->deletePenData(), xlsFrame::kProtected);
  EXPECT_EQ(list->count(), count + 2);
}

namespace {

// The host's record that starts drawing by hand.
std::vector<uint8_t> DrawRecord(int32_t id, int32_t style) {
  std::vector<uint8_t> r(16, 0);
  r[10] = static_cast<uint8_t>(style), r[11] = static_cast<uint8_t>(style >> 8);
  r[12] = static_cast<uint8_t>(id), r[13] = static_cast<uint8_t>(id >> 8);
  return r;
}

}  // namespace

TEST_F(FrameObjectEditingTest, DrawingByHandMakesAFreeformObjectInOneUndoStep) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  auto shot = [frame] {
    std::string s = screen(frame);
    layout(frame);
    return s;
  };
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  const int32_t count = list->count();
  const std::string first = shot();
  struct Case {
    const char* what;
    int32_t id;
    std::vector<KrPoint> path;
    bool closed;
  };
  const Case cases[] = {
      {"a scribble", 110, {{300, 260}, {360, 300}, {420, 270}}, false},
      {"a polygon, closed where it began",
       111,
       {{300, 260}, {420, 260}, {420, 340}, {300, 260}},
       true},
      {"a closed curve", 112, {{300, 260}, {420, 280}, {380, 350}, {300, 260}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> record = DrawRecord(c.id, 13);
    ASSERT_EQ(frame->startShapeDrawing(record.data(), record.size()), 1);
    EXPECT_EQ(frame->getDrawMode(), 13);
    EXPECT_EQ(frame->getDrawStyle(), 13);
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    Stroke(frame, c.path);
    ASSERT_EQ(list->count(), count + 1);
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    EXPECT_EQ(frame->getDrawMode(), 0);
    xlsSheetObj* o = list->at(count);
    EXPECT_EQ(o->getShapeType(), xlsSheetObj::kFreeform);
    KrRect r;
    ASSERT_TRUE(frame->screenPainter()->objectRect(o, &r));
    EXPECT_NEAR(r.left, 300, 2);
    EXPECT_NEAR(r.top, 260, 2);
    EXPECT_NEAR(r.right, 420, 2);
    const std::string drawn = shot();
    EXPECT_TRUE(drawn != first);
    // The rectangle and the cells are no different: undone, the first screen.
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(list->count(), count);
    EXPECT_TRUE(shot() == first);
  }
  // An open curve ends at the release; a double press within the stroke
  // (the host's gesture start) does not end it.
  std::vector<uint8_t> record = DrawRecord(112, 1);
  ASSERT_EQ(frame->startShapeDrawing(record.data(), record.size()), 1);
  frame->handlePointer(300, 260, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(300, 260, 515, kPlain, 1, 0, 0);
  EXPECT_EQ(frame->getDrawMode(), 13);
  Stroke(frame, {{300, 260}, {360, 300}, {420, 270}});
  EXPECT_EQ(list->count(), count + 1);
  EXPECT_EQ(frame->getDrawMode(), 0);
  // A single point draws nothing and ends the drawing.
  ASSERT_EQ(frame->startShapeDrawing(record.data(), record.size()), 1);
  Stroke(frame, {{500, 400}});
  EXPECT_EQ(list->count(), count + 1);
  EXPECT_EQ(frame->getDrawMode(), 0);
  // Cancelled: the pointer selects again, nothing is drawn.
  record = DrawRecord(111, 7);
  ASSERT_EQ(frame->startShapeDrawing(record.data(), record.size()), 1);
  frame->cancelShapeDrawing();
  EXPECT_EQ(frame->getDrawMode(), 0);
  EXPECT_EQ(frame->getDrawStyle(), 0);
  Stroke(frame, {{300, 260}, {420, 300}});
  EXPECT_EQ(list->count(), count + 1);
  // Records that start nothing, and a protected sheet.
  const std::vector<uint8_t> other = DrawRecord(201, 1);
  EXPECT_EQ(frame->startShapeDrawing(other.data(), other.size()), 0);
  EXPECT_EQ(frame->startShapeDrawing(record.data(), 13), 0);
  EXPECT_EQ(frame->startShapeDrawing(nullptr, 16), 0);
  frame->getCurrentSheet()->setProtected(true);
  EXPECT_EQ(frame->startShapeDrawing(record.data(), record.size()), xlsFrame::kProtected);
  EXPECT_EQ(frame->getDrawMode(), 0);
}

TEST(ShapeDrawingColor, StylesPreviewInTheirGroupsColour) {
  const struct {
    int32_t style;
    uint32_t color;
  } kCases[] = {{0, 0},         {1, 0x4D50C0},  {6, 0x4D50C0}, {7, 0x0005DC}, {13, 0x0073D4},
                {42, 0xB6A157}, {66, 0x6E6E6E}, {67, 0},       {-1, 0}};
  for (const auto& c : kCases) EXPECT_EQ(xlsFrame::shapeDrawingColor(c.style), c.color) << c.style;
}

TEST_F(FrameObjectEditingTest, TheSelectionModifierAddsObjectsAndATapTakesThemOut) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->insertShape(201, 0, 300, 300, 80, 40, 0), 1);
  xlsSelection* selection = frame->getSelection();
  xlsSheetObj* second = selection->objectAt(0);
  ASSERT_NE(second, object_);
  KrRect r2;
  ASSERT_TRUE(frame->screenPainter()->objectRect(second, &r2));
  const int32_t x2 = (r2.left + r2.right) / 2, y2 = (r2.top + r2.bottom) / 2;
  constexpr int32_t kAdd = kPlain | 4;
  auto tap = [frame](int32_t x, int32_t y, int32_t modifier) {
    frame->handlePointer(x, y, kDown, modifier, 1, 0, 0);
    frame->handlePointer(x, y, kUp, modifier, 1, 0, 0);
  };
  const xlsObjGeometry first = object_->saveGeometry();
  struct Step {
    const char* what;
    int32_t x, y, modifier;
    std::vector<xlsSheetObj*> selected;
  };
  const Step steps[] = {
      {"a plain tap selects one", 150, 150, kPlain, {object_}},
      {"the modifier adds the second", x2, y2, kAdd, {object_, second}},
      {"the modifier on a selected one takes it out", 150, 150, kAdd, {second}},
      {"and adds it again", 150, 150, kAdd, {second, object_}},
      {"a plain tap on a selected one keeps the selection", 150, 150, kPlain, {second, object_}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    tap(s.x, s.y, s.modifier);
    ASSERT_EQ(selection->getObjectCount(), static_cast<int32_t>(s.selected.size()));
    for (xlsSheetObj* o : s.selected) EXPECT_TRUE(selection->containsObject(o));
  }
  // Taps move nothing and make no edit.
  EXPECT_TRUE(object_->saveGeometry() == first);
  // A drag with the modifier on a selected object moves it and keeps it.
  const int32_t edits = frame->getUndoManager()->getNextIndex();
  frame->handlePointer(150, 150, kDown, kAdd, 1, 0, 0);
  frame->handlePointer(180, 170, kMove, kAdd, 1, 0, 0);
  frame->handlePointer(210, 190, kUp, kAdd, 1, 0, 0);
  EXPECT_EQ(frame->getUndoManager()->getNextIndex(), edits + 1);
  EXPECT_TRUE(selection->containsObject(object_));
  EXPECT_FALSE(object_->saveGeometry() == first);
}

TEST_F(FrameObjectEditingTest, MovesSnapTheTopLeftCornerToTheGridWhenAsked) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsPainter* painter = frame->screenPainter();
  // The cells' edges on the screen: B2's top left and C3's.
  KrRect b2, c3;
  painter->getRangeRect(1, 1, 1, 1, &b2, true, true);
  painter->getRangeRect(2, 2, 2, 2, &c3, true, true);
  ASSERT_GT(c3.left, b2.left);
  ASSERT_GT(c3.top, b2.top);
  struct Case {
    const char* what;
    bool snap;
    int32_t dx, dy;  // the pointer's step
  };
  const Case cases[] = {
      {"off: where the pointer went", false, 37, 23},
      {"on: a short step", true, 37, 23},
      {"on: a long step", true, 181, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame->setSnapToGrid(c.snap);
    EXPECT_EQ(frame->isSnapToGrid(), c.snap);
    KrRect before;
    ASSERT_TRUE(painter->objectRect(object_, &before));
    drag(frame, 150, 150, 150 + c.dx, 150 + c.dy);
    KrRect after;
    ASSERT_TRUE(painter->objectRect(object_, &after));
    // The size stays either way.
    EXPECT_NEAR(after.right - after.left, before.right - before.left, 1);
    EXPECT_NEAR(after.bottom - after.top, before.bottom - before.top, 1);
    if (!c.snap) {
      EXPECT_NEAR(after.left, before.left + c.dx, 1);
      EXPECT_NEAR(after.top, before.top + c.dy, 1);
    } else {
      // On a column's and a row's edge: the corner of some cell.
      KrPoint corner(after.left, after.top);
      painter->snapToGrid(&corner);
      EXPECT_NEAR(corner.x, after.left, 1);
      EXPECT_NEAR(corner.y, after.top, 1);
      EXPECT_LT(std::abs(after.left - (before.left + c.dx)), c3.left - b2.left);
      EXPECT_LT(std::abs(after.top - (before.top + c.dy)), c3.top - b2.top);
    }
    ASSERT_EQ(frame->undo(false), 1);
  }
  // The host's own moves are not snapped.
  frame->getSelection()->selectObject(object_);
  KrRect before;
  ASSERT_TRUE(painter->objectRect(object_, &before));
  ASSERT_EQ(frame->moveSelectedObject(37, 23), 1);
  KrRect after;
  ASSERT_TRUE(painter->objectRect(object_, &after));
  EXPECT_NEAR(after.left, before.left + 37, 1);
}

TEST_F(FrameObjectEditingTest, AnAdjustHandleReshapesTheSelectedShapeLiveAsOneUndoStep) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  // A rounded rectangle: one handle on its top edge, the corner's radius.
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetObj* round = xlsCreateSheetObjForShape(202, sheet, false);
  ASSERT_NE(round, nullptr);
  round->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(round));
  layout(frame);
  round->applyTrackedRectWith(frame->screenPainter(), KrRect(300, 100, 420, 180), 0);
  layout(frame);
  ASSERT_EQ(round->getAdjustHandleCount(), 1);
  EXPECT_EQ(object_->getAdjustHandleCount(), 0);
  const std::string first = screen(frame);
  struct Case {
    const char* what;
    int32_t rotation;
    int32_t dx, dy;  // the pointer's step on the screen
  };
  // Turned a quarter, the top edge lies on the right: down the screen is
  // along it.
  const Case cases[] = {{"unturned", 0, 20, 0}, {"turned 90", 90, 0, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    round->applyRotation(c.rotation);
    layout(frame);
    const xlsObjGeometry before = round->saveGeometry();
    KrRect rect;
    ASSERT_TRUE(frame->screenPainter()->objectRect(round, &rect));
    frame->getSelection()->selectObject(round);
    KrPoint at;
    ASSERT_TRUE(round->getAdjustHandleCenter(rect, 1, &at));
    EXPECT_EQ(round->hitAdjustHandle(rect, at.x, at.y), 1);
    ShapeAdjustValues start;
    round->shape()->getAdjustValues(&start);
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    frame->handlePointer(at.x, at.y, kDown, kPlain, 1, 0, 0);
    frame->handlePointer(at.x + c.dx / 2, at.y + c.dy / 2, kMove, kPlain, 1, 0, 0);
    // Live: the shape has its new geometry while the pointer is down.
    ShapeAdjustValues live;
    round->shape()->getAdjustValues(&live);
    EXPECT_EQ(live.given[0], 1);
    frame->handlePointer(at.x + c.dx, at.y + c.dy, kMove, kPlain, 1, 0, 0);
    frame->handlePointer(at.x + c.dx, at.y + c.dy, kUp, kPlain, 1, 0, 0);
    ShapeAdjustValues end;
    round->shape()->getAdjustValues(&end);
    const int32_t side = std::min(rect.right - rect.left, rect.bottom - rect.top);
    // The handle went 20 pixels along the edge: the value by 20 / side.
    ASSERT_EQ(end.given[0], 1);
    int32_t defaults[8] = {};
    ASSERT_GE(PresetAdjustDefaults(round->shape()->presetNumber(), defaults), 1);
    const int32_t startValue = start.given[0] != 0 ? start.value[0] : defaults[0];
    EXPECT_NEAR(end.value[0] - startValue, 20 * 100000 / side, 100000 / side + 1);
    // The object stayed where it was, selected, and one step was made.
    KrRect after;
    ASSERT_TRUE(frame->screenPainter()->objectRect(round, &after));
    EXPECT_TRUE(after == rect);
    EXPECT_EQ(frame->getSelection()->objectAt(0), round);
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    const xlsObjGeometry done = round->saveGeometry();
    EXPECT_TRUE(done != before);
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_TRUE(round->saveGeometry() == before);
    ASSERT_EQ(frame->redo(), 1);
    EXPECT_TRUE(round->saveGeometry() == done);
    ASSERT_EQ(frame->undo(false), 1);
    round->applyRotation(0);
  }
  frame->getSelection()->clearObjects();
  layout(frame);
  EXPECT_TRUE(screen(frame) == first);
  // A drag that is let go of (the next press) puts the values back.
  KrRect rect;
  ASSERT_TRUE(frame->screenPainter()->objectRect(round, &rect));
  frame->getSelection()->selectObject(round);
  const xlsObjGeometry before = round->saveGeometry();
  KrPoint at;
  ASSERT_TRUE(round->getAdjustHandleCenter(rect, 1, &at));
  frame->handlePointer(at.x, at.y, kDown, kPlain, 1, 0, 0);
  frame->handlePointer(at.x + 30, at.y, kMove, kPlain, 1, 0, 0);
  EXPECT_TRUE(round->saveGeometry() != before);
  frame->cancelObjectGesture();
  EXPECT_TRUE(round->saveGeometry() == before);
}

TEST_F(FrameObjectEditingTest, AReleaseOverAFormControlClicksItAndElsewhereNot) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  // A check box and two option buttons beside the rectangle.
  xlsSheetObj* controls[3] = {};
  const uint8_t kinds[3] = {xlsControlState::kCheckBox, xlsControlState::kOptionButton,
                            xlsControlState::kOptionButton};
  for (int32_t i = 0; i < 3; ++i) {
    xlsSheetObj* o = xlsCreateSheetObjForShape(201, sheet, false);
    ASSERT_NE(o, nullptr);
    o->setId(sheet->getObjects()->nextFreeId());
    o->control.kind = kinds[i];
    ASSERT_TRUE(sheet->getObjects()->add(o));
    controls[i] = o;
  }
  controls[1]->control.checked = 1;
  layout(frame);
  for (int32_t i = 0; i < 3; ++i)
    controls[i]->applyTrackedRectWith(frame->screenPainter(), KrRect(300, 130 + 40 * i, 380, 155 + 40 * i), 0);
  layout(frame);
  auto centre = [&](xlsSheetObj* o) {
    KrRect r;
    EXPECT_TRUE(frame->screenPainter()->objectRect(o, &r));
    return KrPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  struct Case {
    const char* what;
    int32_t control;
    int32_t releaseDx;  // where the pointer is let go of, from the press
    uint8_t checked[3];
    bool clicked;
  };
  const Case cases[] = {
      {"the check box ticked", 0, 0, {1, 1, 0}, true},
      {"the check box let go of outside", 0, 200, {1, 1, 0}, false},
      {"the second option button takes the choice", 2, 0, {1, 0, 1}, true},
      {"the first option button takes it back", 1, 0, {1, 1, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    const KrPoint at = centre(controls[c.control]);
    const KrRect place = [&] {
      KrRect r;
      frame->screenPainter()->objectRect(controls[c.control], &r);
      return r;
    }();
    EXPECT_EQ(frame->handlePointer(at.x, at.y, kDown, kPlain, 1, 0, 0), 1);
    EXPECT_EQ(controls[c.control]->track.pressedInside, 1);
    frame->handlePointer(at.x + c.releaseDx, at.y, kMove, kPlain, 1, 0, 0);
    EXPECT_EQ(controls[c.control]->track.pressedInside, c.releaseDx == 0 ? 1 : 0);
    frame->handlePointer(at.x + c.releaseDx, at.y, kUp, kPlain, 1, 0, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(controls[i]->control.checked, c.checked[i]) << i;
    // Worked, not selected, not moved.
    EXPECT_EQ(frame->getSelection()->getObjectCount(), 0);
    KrRect after;
    ASSERT_TRUE(frame->screenPainter()->objectRect(controls[c.control], &after));
    EXPECT_TRUE(after == place);
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + (c.clicked ? 1 : 0));
    if (!c.clicked) continue;
    // Undone: every control as it was; redone again for the next case.
    ASSERT_EQ(frame->undo(false), 1);
    const xlsSheetObjList* list = sheet->peekObjects();
    uint8_t was[3];
    for (int32_t i = 0; i < 3; ++i) {
      const xlsSheetObj* o = list->findById(controls[i]->getId());
      ASSERT_NE(o, nullptr);
      was[i] = o->control.checked;
    }
    ASSERT_EQ(frame->redo(), 1);
    for (int32_t i = 0; i < 3; ++i) {
      controls[i] = list->findById(controls[i]->getId());
      ASSERT_NE(controls[i], nullptr);
      EXPECT_EQ(controls[i]->control.checked, c.checked[i]) << i;
    }
    if (&c == &cases[0]) {
      EXPECT_EQ(was[0], 0);
    }
    if (&c == &cases[2]) {
      EXPECT_EQ(was[1], 1);
    }
  }
  // With the selection modifier a control is selected to be edited.
  const KrPoint at = centre(controls[0]);
  frame->handlePointer(at.x, at.y, kDown, 4, 1, 0, 0);
  frame->handlePointer(at.x, at.y, kUp, 4, 1, 0, 0);
  EXPECT_TRUE(frame->getSelection()->containsObject(controls[0]));
  EXPECT_EQ(controls[0]->control.checked, 1);
}

TEST_F(FrameObjectEditingTest, HostPixelsBecomePicturesAndAPictureReplacesTheSelectedOnesFitted) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  xlsSheetObjList* list = frame->getCurrentSheet()->getObjects();
  // 40 x 20 pixels of either format, a gradient with the key colour in it.
  std::vector<uint8_t> rgba(40 * 20 * 4), rgb565(40 * 20 * 2);
  for (size_t i = 0; i < 40 * 20; ++i) {
    rgba[i * 4] = static_cast<uint8_t>(i), rgba[i * 4 + 1] = 0xFC, rgba[i * 4 + 2] = 0xFC, rgba[i * 4 + 3] = 255;
    rgb565[i * 2] = static_cast<uint8_t>(i), rgb565[i * 2 + 1] = static_cast<uint8_t>(i >> 3);
  }
  const struct {
    const char* what;
    const void* pixels;
    int32_t format, w, h, shownW, shownH;
    int32_t want;
    const char* head;  // the kept bytes' signature
    int32_t placedW, placedH;
  } kCases[] = {
      {"RGBA as PNG", rgba.data(), 1, 40, 20, 0, 0, 1, "\x89PNG", 40, 20},
      {"RGB 565 as JPEG", rgb565.data(), 2, 40, 20, 0, 0, 1, "\xFF\xD8", 40, 20},
      {"shown larger", rgba.data(), 1, 40, 20, 200, 100, 1, "\x89PNG", 200, 100},
      {"RGBA 4444 refused", rgba.data(), 3, 40, 20, 0, 0, 0, nullptr, 0, 0},
      {"alpha 8 refused", rgba.data(), 4, 40, 20, 0, 0, 0, nullptr, 0, 0},
      {"no format", rgba.data(), 0, 40, 20, 0, 0, 0, nullptr, 0, 0},
      {"no pixels", nullptr, 1, 40, 20, 0, 0, 0, nullptr, 0, 0},
      {"no width", rgba.data(), 1, 0, 20, 0, 0, 0, nullptr, 0, 0},
      {"past any picture's size", rgba.data(), 1, 1 << 20, 1 << 20, 0, 0, 0, nullptr, 0, 0},
      {"more pixels than a picture may bring", rgba.data(), 1, 8192, 8193, 0, 0, 0, nullptr, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    frame->getSelection()->clearObjects();
    const int32_t count = list->count(), steps = frame->getEditCount();
    const uint32_t pictures = book->getPictures()->count();
    ASSERT_EQ(frame->insertPictureBitmap(c.pixels, c.format, c.w, c.h, c.shownW, c.shownH, false, false, 0, 0),
              c.want);
    if (c.want != 1) {
      // Nothing half made: no object, no step, no picture.
      EXPECT_EQ(list->count(), count);
      EXPECT_EQ(frame->getEditCount(), steps);
      EXPECT_EQ(book->getPictures()->count(), pictures);
      continue;
    }
    ASSERT_EQ(list->count(), count + 1);
    xlsSheetObj* o = list->at(count);
    ASSERT_NE(o->pictureId, 0u);
    PictureCacheEntry* entry = book->getPictures()->find(o->pictureId);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->m_pImage, nullptr);
    uint32_t size = 0;
    const uint8_t* bytes = entry->m_pImage->sourceData(&size, 1);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GE(size, std::strlen(c.head));
    EXPECT_EQ(std::memcmp(bytes, c.head, std::strlen(c.head)), 0);
    KrRect r;
    ASSERT_TRUE(frame->screenPainter()->objectRect(o, &r));
    EXPECT_NEAR(r.right - r.left, c.placedW, 1);
    EXPECT_NEAR(r.bottom - r.top, c.placedH, 1);
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(list->count(), count);
  }
  // Replacing: the rectangle's 100 x 60 pixels take a picture fitted in
  // them, centred; undo gives the object back as it was.
  ASSERT_EQ(frame->selectObjectAt(0), 1);
  const KrRect box = rectOf(frame);
  const struct {
    const char* what;
    int32_t w, h;
    KrRect want;
  } kFits[] = {
      {"wide: the box's width", 400, 100, KrRect(100, 138, 200, 163)},
      {"tall: the box's height", 30, 120, KrRect(143, 120, 158, 180)},
      {"small: its own size", 20, 10, KrRect(140, 145, 160, 155)},
  };
  for (const auto& c : kFits) {
    SCOPED_TRACE(c.what);
    KrRect fitted;
    ASSERT_TRUE(frame->fitPictureInSelection(c.w, c.h, &fitted));
    EXPECT_NEAR(fitted.left, c.want.left, 1);
    EXPECT_NEAR(fitted.top, c.want.top, 1);
    EXPECT_NEAR(fitted.right, c.want.right, 1);
    EXPECT_NEAR(fitted.bottom, c.want.bottom, 1);
    // Inside the box whatever the proportions.
    EXPECT_GE(fitted.left, box.left);
    EXPECT_LE(fitted.right, box.right);
    EXPECT_GE(fitted.top, box.top);
    EXPECT_LE(fitted.bottom, box.bottom);
  }
  const xlsObjGeometry before = object_->saveGeometry();
  const uint32_t oldPicture = object_->pictureId;
  const int32_t count = list->count();
  ASSERT_EQ(frame->insertPictureBitmap(rgba.data(), 1, 40, 20, 400, 200, true, false, 0, 0), 1);
  EXPECT_EQ(list->count(), count);
  xlsSheetObj* replaced = frame->getSelectedObject();
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced->pictureId, oldPicture);
  EXPECT_NE(replaced->pictureId, 0u);
  KrRect r;
  ASSERT_TRUE(frame->screenPainter()->objectRect(replaced, &r));
  EXPECT_NEAR(r.right - r.left, 100, 1);
  EXPECT_NEAR(r.bottom - r.top, 50, 1);
  ASSERT_EQ(frame->undo(false), 1);
  xlsSheetObj* back = list->at(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pictureId, oldPicture);
  EXPECT_TRUE(back->saveGeometry() == before);
  // Nothing selected: nothing to replace, and no picture is kept for it.
  frame->getSelection()->clearObjects();
  const uint32_t pictures = book->getPictures()->count();
  EXPECT_EQ(frame->insertPictureBitmap(rgba.data(), 1, 40, 20, 0, 0, true, false, 0, 0), 0);
  EXPECT_EQ(frame->insertPictureFile((KrCorpusDir() + "/images/basn6a08.png").c_str(), true, false, 0, 0), 0);
  EXPECT_EQ(book->getPictures()->count(), pictures);
  // A file replaces the same way.
  ASSERT_EQ(frame->selectObjectAt(0), 1);
  ASSERT_EQ(frame->insertPictureFile((KrCorpusDir() + "/images/basn6a08.png").c_str(), true, false, 0, 0), 1);
  EXPECT_EQ(list->count(), count);
  ASSERT_TRUE(frame->screenPainter()->objectRect(frame->getSelectedObject(), &r));
  EXPECT_NEAR(r.right - r.left, 32, 1);
  EXPECT_NEAR(r.bottom - r.top, 32, 1);
}

// While a crop drag runs the screen outlines the whole picture the frame
// is cut from: a picture with a quarter cut off its left shows a line
// where that quarter would stand, gone when the drag is dropped.
TEST_F(FrameObjectEditingTest, ACropDragOutlinesTheWholePicture) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  frame->getSelection()->clearObjects();
  ASSERT_EQ(frame->insertPictureFile((KrCorpusDir() + "/images/basn6a08.png").c_str(), false, true, 300, 150), 1);
  xlsSheetObj* picture = frame->getSelectedObject();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(frame->resizeSelectedObject(3, 88, 48), 1);
  ASSERT_EQ(frame->cropSelectedObject(0.25, 0, 0, 0), 1);
  KrRect rect, full;
  ASSERT_TRUE(frame->screenPainter()->objectRect(picture, &rect));
  ASSERT_TRUE(picture->getUncroppedRect(rect, &full));
  ASSERT_LT(full.left, rect.left - 20);
  // Black pixels in the columns about the whole picture's left edge.
  auto darkAtLeftEdge = [&]() {
    KrDib dib;
    EXPECT_EQ(dib.create(640, 480, 16), 1);
    dib.fill(0xFFFFFF, 255);
    KrPainter painter;
    EXPECT_TRUE(painter.begin(&dib));
    frame->paintViewScreen(1, &painter, 96, 96, 10000);
    int32_t dark = 0;
    const int32_t line = dib.bytesPerLine(16);
    for (int32_t y = 0; y < 480; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(dib.bits() + static_cast<size_t>(y) * line);
      for (int32_t x = full.left - 1; x <= full.left + 1; ++x)
        if (x >= 0 && x < 640 && row[x] == 0) ++dark;
    }
    return dark;
  };
  ASSERT_EQ(frame->setCropMode(true), 1);
  const KrRect h = picture->getHandleRect(rect, 6);
  const int32_t hx = (h.left + h.right) / 2, hy = (h.top + h.bottom) / 2;
  frame->handlePointer(hx, hy, kDown, kPlain, 1, 0, 0);
  for (int32_t i = 1; i <= 4; ++i) frame->handlePointer(hx - 5 * i, hy, kMove, kPlain, 1, 0, 0);
  ASSERT_EQ(picture->track.tracking, 1);
  EXPECT_GE(darkAtLeftEdge(), (rect.bottom - rect.top) / 2);
  // Dropped, still in the mode: no outline.
  frame->cancelObjectGesture();
  EXPECT_EQ(darkAtLeftEdge(), 0);
  ASSERT_EQ(frame->setCropMode(false), 1);
  ASSERT_EQ(frame->finishCrop(false), 1);
}

TEST_F(FrameObjectEditingTest, TheCroppingModeCutsAPictureByItsHandlesAndLeavesWithOrWithoutTheCut) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  // A shape without a picture cannot be cropped.
  ASSERT_EQ(frame->selectObjectAt(0), 1);
  EXPECT_EQ(frame->setCropMode(true), 0);
  EXPECT_EQ(frame->isCropMode(), 0);
  EXPECT_EQ(frame->setCropMode(false), 0);
  EXPECT_EQ(frame->finishCrop(true), 0);
  frame->getSelection()->clearObjects();
  ASSERT_EQ(frame->insertPictureFile((KrCorpusDir() + "/images/basn6a08.png").c_str(), false, true, 300, 150), 1);
  xlsSheetObj* picture = frame->getSelectedObject();
  ASSERT_NE(picture, nullptr);
  struct Case {
    const char* what;
    bool apply;
  };
  const Case cases[] = {{"applied: the cut stays", true}, {"not applied: back as it was", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const xlsObjGeometry entered = picture->saveGeometry();
    KrRect rect;
    ASSERT_TRUE(frame->screenPainter()->objectRect(picture, &rect));
    ASSERT_EQ(frame->setCropMode(true), 1);
    EXPECT_EQ(frame->takeHostNotice(), 8);
    EXPECT_EQ(frame->isCropMode(), 1);
    // A drag of the right edge's handle cuts a quarter off the right.
    const KrRect h = picture->getHandleRect(rect, 6);
    const int32_t hx = (h.left + h.right) / 2, hy = (h.top + h.bottom) / 2;
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    drag(frame, hx, hy, hx - (rect.right - rect.left) / 4, hy);
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    KrRect cut;
    ASSERT_TRUE(frame->screenPainter()->objectRect(picture, &cut));
    EXPECT_NEAR(cut.right - cut.left, (rect.right - rect.left) * 3 / 4, 1);
    EXPECT_EQ(cut.left, rect.left);
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(picture->getPictureCrop(&l, &t, &r, &b));
    EXPECT_NEAR(r, 0.25, 0.04);
    EXPECT_NEAR(l, 0.0, 1e-9);
    // Still in the mode, finishing is refused; left, it finishes once.
    EXPECT_EQ(frame->finishCrop(c.apply), 0);
    ASSERT_EQ(frame->setCropMode(false), 1);
    EXPECT_EQ(frame->takeHostNotice(), 7);
    EXPECT_EQ(frame->isCropMode(), 0);
    const xlsObjGeometry cropped = picture->saveGeometry();
    ASSERT_EQ(frame->finishCrop(c.apply), 1);
    EXPECT_EQ(frame->finishCrop(c.apply), 0);
    EXPECT_EQ(picture->track.cropMode, 0);
    EXPECT_EQ(frame->getSelectedObject(), picture);
    if (c.apply) {
      EXPECT_TRUE(picture->saveGeometry() == cropped);
      EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    } else {
      EXPECT_TRUE(picture->saveGeometry() == entered);
      // Undone, the way back goes: the cut returns.
      EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 2);
      ASSERT_EQ(frame->undo(false), 1);
      EXPECT_TRUE(picture->saveGeometry() == cropped);
    }
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_TRUE(picture->saveGeometry() == entered);
  }
  // Outside the mode a drag of the same handle scales the picture.
  KrRect rect;
  ASSERT_TRUE(frame->screenPainter()->objectRect(picture, &rect));
  const KrRect h = picture->getHandleRect(rect, 6);
  drag(frame, (h.left + h.right) / 2, (h.top + h.bottom) / 2, (h.left + h.right) / 2 - 8, (h.top + h.bottom) / 2);
  double l = 0, t = 0, r = 0, b = 0;
  picture->getPictureCrop(&l, &t, &r, &b);
  EXPECT_EQ(r, 0.0);
}

TEST_F(FrameObjectEditingTest, APictureCroppedToAShapeKeepsItsOutlineWhenTheShapeCannotCarryIts3D) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  frame->getSelection()->clearObjects();
  ASSERT_EQ(frame->insertPictureFile((KrCorpusDir() + "/images/basn6a08.png").c_str(), false, true, 300, 150), 1);
  xlsSheetObj* picture = frame->getSelectedObject();
  ASSERT_NE(picture, nullptr);
  KrShape* shape = picture->shape();
  const int32_t rect = shape->presetNumber();
  KR_FRAME_FORMAT_CROPPING g{};
  struct Case {
    const char* what;
    int32_t selector, shapeId;
    bool with3D;
    int32_t answer, preset, notice;
  };
  const Case cases[] = {
      {"an oval", 2, 301, false, 1, 3, 0},
      {"back to the rectangle", 0, 0, false, 1, 1, 0},
      {"a heart", 2, 330, false, 1, 74, 0},
      {"with 3-D: a line cannot carry it", 2, 101, true, 0, 74, 12},
      {"an unknown shape", 2, 399, false, 0, 74, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.with3D) {
      KR_FRAME_FORMAT_3D_FORMAT f{};
      f.nBackDepth = 10;
      ASSERT_EQ(frame->apply3DFormat(picture, &f), 1);
    }
    g.nCropSelector = c.selector;
    g.nShape = c.shapeId;
    EXPECT_EQ(frame->applyCropping(picture, &g), c.answer);
    EXPECT_EQ(shape->presetNumber(), c.preset);
    EXPECT_EQ(frame->takeHostNotice(), c.notice);
  }
  EXPECT_EQ(frame->applyCropping(picture, nullptr), 1);
  EXPECT_EQ(shape->presetNumber(), rect);
}

TEST_F(FrameObjectEditingTest, TheOtherSelectedObjectsFollowADragAsOneUndoStep) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getCurrentSheet();
  xlsSheetObj* other = xlsCreateSheetObjForShape(201, sheet, false);
  ASSERT_NE(other, nullptr);
  other->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(other));
  layout(frame);
  other->applyTrackedRectWith(frame->screenPainter(), KrRect(300, 200, 360, 260), 0);
  layout(frame);
  auto rect = [&](xlsSheetObj* o) {
    KrRect r;
    EXPECT_TRUE(frame->screenPainter()->objectRect(o, &r));
    return r;
  };
  const std::string first = screen(frame);
  struct Case {
    const char* what;
    int32_t handle;  // 9 the body
    int32_t dx, dy;
  };
  const Case cases[] = {{"moved", 9, 40, 30}, {"sized from the bottom right", 3, 20, 10}, {"turned", 8, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame->getSelection()->selectObject(object_);
    frame->getSelection()->addObject(other);
    const xlsObjGeometry was[2] = {object_->saveGeometry(), other->saveGeometry()};
    const KrRect a = rect(object_), b = rect(other);
    int32_t x = (a.left + a.right) / 2, y = (a.top + a.bottom) / 2, tx = x + c.dx, ty = y + c.dy;
    if (c.handle != 9) {
      const KrRect h = object_->getHandleRect(a, c.handle);
      x = (h.left + h.right) / 2, y = (h.top + h.bottom) / 2;
      tx = x + c.dx, ty = y + c.dy;
    }
    if (c.handle == 8) tx = a.right + 200, ty = (a.top + a.bottom) / 2;  // a quarter turn
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    drag(frame, x, y, tx, ty);
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
    const KrRect a2 = rect(object_), b2 = rect(other);
    if (c.handle == 9) {
      EXPECT_NEAR(a2.left - a.left, c.dx, 1);
      EXPECT_NEAR(b2.left - b.left, c.dx, 1);
      EXPECT_NEAR(b2.top - b.top, c.dy, 1);
      EXPECT_NEAR(b2.right - b2.left, b.right - b.left, 1);
    } else if (c.handle == 3) {
      EXPECT_NEAR((a2.right - a2.left) - (a.right - a.left), c.dx, 1);
      EXPECT_NEAR((b2.right - b2.left) - (b.right - b.left), c.dx, 1);
      EXPECT_NEAR((b2.bottom - b2.top) - (b.bottom - b.top), c.dy, 1);
      EXPECT_EQ(b2.left, b.left);
    } else {
      EXPECT_NEAR(object_->getRotation(), 90, 1);
      EXPECT_EQ(other->getRotation(), object_->getRotation());
      EXPECT_TRUE(b2 == b);
    }
    EXPECT_FALSE(other->isTracking());
    // One undo gives both back; redo repeats both.
    const xlsObjGeometry done = other->saveGeometry();
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_TRUE(object_->saveGeometry() == was[0]);
    EXPECT_TRUE(other->saveGeometry() == was[1]);
    ASSERT_EQ(frame->redo(), 1);
    EXPECT_TRUE(other->saveGeometry() == done);
    ASSERT_EQ(frame->undo(false), 1);
  }
  frame->getSelection()->clearObjects();
  EXPECT_TRUE(screen(frame) == first);
  // A press whose release never came lets the followers go too.
  frame->getSelection()->selectObject(object_);
  frame->getSelection()->addObject(other);
  const KrRect a = rect(object_);
  frame->handlePointer((a.left + a.right) / 2, (a.top + a.bottom) / 2, kDown, kPlain, 1, 0, 0);
  frame->handlePointer((a.left + a.right) / 2 + 20, (a.top + a.bottom) / 2, kMove, kPlain, 1, 0, 0);
  EXPECT_TRUE(other->isTracking());
  frame->cancelObjectGesture();
  EXPECT_FALSE(other->isTracking());
}

// The host's clicked query: only a still tap on the body of an object that
// was selected already counts; the tap that selects it and a drag do not,
// and each new press clears it.
TEST_F(FrameObjectEditingTest, ASecondTapOnTheSelectedObjectIsAClick) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  const KrRect at = rectOf(frame);
  const int32_t cx = (at.left + at.right) / 2, cy = (at.top + at.bottom) / 2;
  const struct {
    const char* what;
    bool letGoFirst;
    int32_t x1, y1, x2, y2;
    int32_t clicked;
  } kSteps[] = {
      {"the tap that selects it", false, cx, cy, cx, cy, 0},
      {"a second tap", false, cx, cy, cx, cy, 1},
      {"the tap that selects it again", true, cx, cy, cx, cy, 0},
      {"a drag of its body", false, cx, cy, cx + 30, cy, 0},
      {"a tap on its moved body", false, cx + 30, cy, cx + 30, cy, 1},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.what);
    if (s.letGoFirst) frame->getSelection()->clearObjects();
    drag(frame, s.x1, s.y1, s.x2, s.y2);
    EXPECT_EQ(frame->isObjectClicked(), s.clicked);
  }
  // A press clears it before its release comes.
  frame->handlePointer(cx + 30, cy, kDown, kPlain, 1, 0, 0);
  EXPECT_EQ(frame->isObjectClicked(), 0);
  frame->handlePointer(cx + 30, cy, kUp, kPlain, 1, 0, 0);
  EXPECT_EQ(frame->isObjectClicked(), 1);
}

// A copy with an object selected: the host's record gets the path of the
// object's clip image (mode 2, two copies), the clipboard's text the
// object's name or "Shape " and its number (a record without the image
// would carry that text, mode 1), and the clipboard workbook a copy of the
// object moved to its top left. The copy outlives the workbook.
TEST_F(FrameObjectEditingTest, ACopiedObjectGoesToTheClipboardWorkbookAndItsImageToTheHost) {
  const fs::path dir = fs::temp_directory_path() / ("sheet-copy-clip-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::strncpy(g_BufClipboardPath, dir.c_str(), sizeof g_BufClipboardPath - 1);
  struct Case {
    const char* name;
    const char* text;
  } const cases[] = {{"", "Shape 7"}, {"Logo", "Logo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    xlsFrame* frame = open();
    ASSERT_NE(frame, nullptr);
    object_->setId(7);
    object_->name = KrString(c.name);
    ASSERT_EQ(frame->selectObjectAt(0), 1);
    xlsHostClipboardRecord record = {{0, 2, 0}, 0, nullptr, nullptr};
    ASSERT_EQ(frame->copySelection(&record, 0), 1);
    EXPECT_EQ(frame->getClipboardKind(), 1);
    EXPECT_EQ(record.mode, 2);
    ASSERT_NE(record.pText, nullptr);
    ASSERT_NE(record.pCopy, nullptr);
    EXPECT_NE(record.pText, record.pCopy);
    EXPECT_STREQ(record.pText, record.pCopy);
    EXPECT_EQ(std::string(record.pText).rfind(dir.string(), 0), 0u) << record.pText;
    EXPECT_TRUE(fs::exists(record.pText)) << record.pText;
    KrFree(record.pText);
    KrFree(record.pCopy);
    const KrString text = xlsClipboard::getText();
    std::string shown;
    for (int32_t i = 0; i < text.length(); ++i) shown += static_cast<char>(text.at(i).ucs);
    EXPECT_EQ(shown, c.text);
    xlsHostClipboardRecord plain = {{0, 2, 0}, 0, nullptr, nullptr};
    xlsClipboard::setText(text, &plain);
    EXPECT_EQ(plain.mode, 1);
    ASSERT_NE(plain.pText, nullptr);
    EXPECT_STREQ(plain.pText, c.text);
    KrFree(plain.pText);
    KrFree(plain.pCopy);
    CloseSheetFrame();
    ASSERT_EQ(xlsClipboard::isValid(), 1);
    xlsSheet* clip = xlsClipboard::peekBook()->getSheet(0);
    ASSERT_NE(clip->peekObjects(), nullptr);
    ASSERT_EQ(clip->peekObjects()->count(), 1);
    const xlsSheetObj* copy = clip->peekObjects()->at(0);
    EXPECT_EQ(copy->getSheet(), clip);
    EXPECT_EQ(copy->anchor.row1, 0);
    EXPECT_EQ(copy->anchor.col1, 0);
    // Pasted into the next workbook from its active cell on, one undo step.
    const xlsAnchor first = copy->anchor;
    frame = open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(4, 2, 4, 2));
    ASSERT_EQ(frame->pasteClipboard(), 1);
    xlsSheetObjList* objects = frame->getCurrentSheet()->getObjects();
    ASSERT_EQ(objects->count(), 2);
    const xlsSheetObj* pasted = objects->at(1);
    EXPECT_EQ(frame->getSelectedObject(), pasted);
    EXPECT_EQ(pasted->anchor.row1, 4);
    EXPECT_EQ(pasted->anchor.col1, 2);
    EXPECT_EQ(pasted->anchor.row2 - pasted->anchor.row1, first.row2 - first.row1);
    EXPECT_NE(pasted->getId(), objects->at(0)->getId());
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(frame->getCurrentSheet()->getObjects()->count(), 1);
    CloseSheetFrame();
    xlsClipboard::clear();
  }
  g_BufClipboardPath[0] = '\0';
  fs::remove_all(dir);
}

// A picture pasted from the clipboard shows the same picture from an entry
// of the workbook it is pasted into (the clipboard's entries are its own).
TEST_F(FrameObjectEditingTest, PastedPicturesTakeEntriesOfTheTargetWorkbook) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsBook* clipBook = xlsClipboard::getBook();
  xlsSheet* clip = clipBook->getSheet(0);
  ASSERT_NE(clip, nullptr);
  clip->getObjects()->clear();
  static const uint8_t kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
      0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00,
      0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
      0x42, 0x60, 0x82};
  auto* bytes = static_cast<uint8_t*>(KrMalloc(sizeof kPng));
  std::memcpy(bytes, kPng, sizeof kPng);
  const uint32_t id = clipBook->getPictures()->addPictureBytes(bytes, sizeof kPng);
  ASSERT_NE(id, 0u);
  xlsSheetObj* o = xlsCreateSheetObjForShape(1, clip, true);
  ASSERT_NE(o, nullptr);
  o->pictureFlag = 1;
  o->pictureId = id;
  o->shape()->picture()->m_nPictureId = id;
  o->anchor = xlsAnchor{0, 1, 0, 1};
  o->setId(clip->getObjects()->nextFreeId());
  ASSERT_TRUE(clip->getObjects()->add(o));
  std::vector<xlsSheetObj*> pasted;
  ASSERT_EQ(xlsClipboard::pasteObjects(clipBook, frame->getCurrentSheet(), xlsRange(0, 0, 9, 9), 2, 2, &pasted), 1);
  ASSERT_EQ(pasted.size(), 1u);
  xlsBook* book = frame->getCurrentSheet()->getBook();
  PictureCacheEntry* entry = book->peekPictures() != nullptr ? book->peekPictures()->find(pasted[0]->pictureId) : nullptr;
  ASSERT_NE(entry, nullptr);
  uint32_t size = 0;
  const uint8_t* held = entry->m_pImage != nullptr ? entry->m_pImage->sourceData(&size, 1) : nullptr;
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(held, held + size), std::vector<uint8_t>(kPng, kPng + sizeof kPng));
  EXPECT_EQ(pasted[0]->shape()->picture()->m_nPictureId, pasted[0]->pictureId);
  clip->getObjects()->clear();
}

// Pasted objects move by the distance from the source block's first cell to
// the target cell and are held to the grid: a first cell past the top or
// left becomes 0, a last row or column past the end stays at it (the
// smaller grid's 65535 and 255 here). Objects outside the block stay behind.
TEST_F(FrameObjectEditingTest, PastedObjectsMoveWithTheTargetCellWithinTheGrid) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* clip = xlsClipboard::getBook()->getSheet(0);
  ASSERT_NE(clip, nullptr);
  const struct Case {
    xlsAnchor from;  // on the clipboard sheet
    int32_t row, col;
    xlsAnchor want;  // col1, col2, row1, row2
    bool pasted;
  } cases[] = {
      {{0, 1, 0, 1}, 4, 2, {2, 3, 4, 5}, true},
      {{0, 3, 0, 4}, 65533, 252, {252, 255, 65533, 65535}, true},
      {{2, 3, 2, 3}, 0, 0, {0, 1, 0, 1}, true},
      {{50, 51, 0, 1}, 0, 0, {}, false},  // outside the block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.row1) + "," + std::to_string(c.from.col1));
    clip->getObjects()->clear();
    xlsSheetObj* o = xlsCreateSheetObjForShape(201, clip, false);
    ASSERT_NE(o, nullptr);
    o->anchor = c.from;
    o->setId(clip->getObjects()->nextFreeId());
    ASSERT_TRUE(clip->getObjects()->add(o));
    const xlsRange block = c.from.row1 == 2 ? xlsRange(2, 2, 9, 9) : xlsRange(0, 0, 65535, 255);
    std::vector<xlsSheetObj*> pasted;
    xlsSetLargeGrid(false);
    const int32_t done = xlsClipboard::pasteObjects(xlsClipboard::peekBook(), frame->getCurrentSheet(),
                                                    c.from.col1 == 50 ? xlsRange(0, 0, 9, 9) : block, c.row, c.col,
                                                    &pasted);
    xlsSetLargeGrid(true);
    EXPECT_EQ(done, c.pasted ? 1 : 0);
    ASSERT_EQ(pasted.size(), c.pasted ? 1u : 0u);
    if (!c.pasted) continue;
    const xlsAnchor& a = pasted[0]->anchor;
    EXPECT_EQ(a.col1, c.want.col1);
    EXPECT_EQ(a.col2, c.want.col2);
    EXPECT_EQ(a.row1, c.want.row1);
    EXPECT_EQ(a.row2, c.want.row2);
    EXPECT_EQ(pasted[0]->getSheet(), frame->getCurrentSheet());
  }
}
