// The selected drawing objects lined up and spread out on the screen: each
// kind moves the objects to the selection's bounds without sizing them,
// spreading keeps the outer two, the whole command is one undo step, and
// fewer than two objects or kind 0 change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

class FrameObjectAlignTest : public OpenedWorkbookTest {
 protected:
  // Three rectangles placed on the screen at `rects`, all selected.
  xlsFrame* open(const std::vector<KrRect>& rects) {
    XlsxFixture f;
    std::string rows;
    for (int32_t r = 1; r <= 30; ++r)
      rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>1</v></c></row>";
    f.sheets = {"<sheetData>" + rows + "</sheetData>"};
    xlsFrame* frame = openPath(write(f, "frame-align"), true);
    if (frame == nullptr) return nullptr;
    layout(frame);
    xlsSheet* sheet = frame->getCurrentSheet();
    for (size_t i = 0; i < rects.size(); ++i) {
      xlsSheetObj* o = xlsCreateSheetObjForShape(201, sheet, false);
      if (o == nullptr) return nullptr;
      o->setId(sheet->getObjects()->nextFreeId());
      if (!sheet->getObjects()->add(o)) return nullptr;
      objects_.push_back(o);
    }
    layout(frame);
    for (size_t i = 0; i < rects.size(); ++i) objects_[i]->applyTrackedRectWith(frame->screenPainter(), rects[i], 0);
    layout(frame);
    for (xlsSheetObj* o : objects_) frame->getSelection()->addObject(o);
    return frame;
  }
  static void layout(xlsFrame* frame) {
    xlsHostView view;
    view.page = 1;
    view.dpiX = view.dpiY = 96;
    view.zoom = 10000;
    ASSERT_EQ(frame->layoutForView(view), 1);
  }
  std::vector<KrRect> rects(xlsFrame* frame) {
    layout(frame);
    std::vector<KrRect> out;
    for (xlsSheetObj* o : objects_) {
      KrRect r;
      EXPECT_TRUE(frame->screenPainter()->objectRect(o, &r));
      out.push_back(r);
    }
    return out;
  }
  std::vector<xlsSheetObj*> objects_;
};

const std::vector<KrRect> kStart = {KrRect(100, 100, 160, 140), KrRect(220, 160, 300, 200), KrRect(180, 260, 220, 340)};

}  // namespace

TEST_F(FrameObjectAlignTest, EachKindMovesTheObjectsToTheBoundsAndKeepsTheirSizes) {
  xlsFrame* frame = open(kStart);
  ASSERT_NE(frame, nullptr);
  const std::vector<KrRect> at = rects(frame);
  for (size_t i = 0; i < at.size(); ++i) ASSERT_EQ(at[i], kStart[i]) << i;
  // Bounds (100, 100)-(300, 340): centre (200, 220).
  const struct {
    int32_t kind;
    int32_t edge[3];  // per object the edge or centre that lines up
  } cases[] = {
      {1, {100, 100, 100}}, {2, {200, 200, 200}}, {3, {300, 300, 300}},
      {4, {100, 100, 100}}, {5, {220, 220, 220}}, {6, {340, 340, 340}},
  };
  // Each command is one step; the one undone before it gives way.
  const int32_t edits = frame->getEditCount();
  for (const auto& c : cases) {
    ASSERT_EQ(frame->alignObjects(c.kind), 1) << c.kind;
    EXPECT_EQ(frame->getEditCount(), edits + 1) << c.kind;
    const std::vector<KrRect> got = rects(frame);
    for (size_t i = 0; i < got.size(); ++i) {
      const KrRect& r = got[i];
      const int32_t v = c.kind == 1 ? r.left : c.kind == 2 ? (r.left + r.right) / 2 : c.kind == 3 ? r.right
                        : c.kind == 4 ? r.top : c.kind == 5 ? (r.top + r.bottom) / 2 : r.bottom;
      EXPECT_NEAR(v, c.edge[i], 1) << "kind " << c.kind << " object " << i;
      EXPECT_NEAR(r.right - r.left, kStart[i].right - kStart[i].left, 1) << c.kind;
      EXPECT_NEAR(r.bottom - r.top, kStart[i].bottom - kStart[i].top, 1) << c.kind;
      // The other axis stays.
      if (c.kind <= 3) EXPECT_NEAR(r.top, kStart[i].top, 1) << c.kind;
      if (c.kind >= 4) EXPECT_NEAR(r.left, at[i].left, 200) << c.kind;
    }
    // One undo step puts every object back.
    ASSERT_EQ(frame->undo(false), 1) << c.kind;
    const std::vector<KrRect> back = rects(frame);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], kStart[i]) << "undo of kind " << c.kind;
  }
}

TEST_F(FrameObjectAlignTest, SpreadingKeepsTheOuterObjectsAndEvensTheGaps) {
  const struct {
    int32_t kind;
    bool across;
  } cases[] = {{7, true}, {8, false}};
  for (const auto& c : cases) {
    objects_.clear();
    CloseSheetFrame();
    // Across: widths 60, 80, 40 over 100-400; the middle one (by left edge)
    // is the third. Down the same on the other axis.
    std::vector<KrRect> start = {KrRect(100, 100, 160, 140), KrRect(320, 150, 400, 190), KrRect(170, 200, 210, 240)};
    if (!c.across)
      for (KrRect& r : start) r = KrRect(r.top, r.left, r.bottom, r.right);
    xlsFrame* frame = open(start);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->alignObjects(c.kind), 1);
    const std::vector<KrRect> got = rects(frame);
    auto lead = [&](const KrRect& r) { return c.across ? r.left : r.top; };
    auto trail = [&](const KrRect& r) { return c.across ? r.right : r.bottom; };
    EXPECT_EQ(got[0], start[0]) << c.kind;
    EXPECT_EQ(got[1], start[1]) << c.kind;
    // Gap (300 - 180) / 2 = 60: the middle one from 220 to 260.
    EXPECT_NEAR(lead(got[2]), 220, 1) << c.kind;
    EXPECT_NEAR(trail(got[2]), 260, 1) << c.kind;
    EXPECT_NEAR(lead(got[2]) - trail(got[0]), lead(got[1]) - trail(got[2]), 2) << c.kind;
  }
}

TEST_F(FrameObjectAlignTest, NothingMovesWithoutTwoObjectsOrAKind) {
  xlsFrame* frame = open(kStart);
  ASSERT_NE(frame, nullptr);
  const int32_t edits = frame->getEditCount();
  for (int32_t kind : {0, 9, -1}) EXPECT_EQ(frame->alignObjects(kind), 0) << kind;
  frame->getSelection()->selectObject(objects_[0]);
  EXPECT_EQ(frame->alignObjects(1), 0);
  EXPECT_EQ(frame->getEditCount(), edits);
  const std::vector<KrRect> got = rects(frame);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], kStart[i]) << i;
}
