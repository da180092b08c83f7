// Free drawing in the word-processor view: pen strokes drawn by the pointer
// become ink frames on their page (undone as one step), the eraser removes
// the ink frames it crosses, the lasso selects the floating objects it
// meets (ten at most) and makes no frame, batched host points, and clearing
// ink from a page or the document.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/view/KwpViewerScroll.h"

namespace {

struct Surface {
  KrDib dib;
  std::unique_ptr<KrPainter> painter;
  Surface(int32_t w, int32_t h) : painter(new KrPainter()) {
    dib.create(w, h, 16);
    dib.fill(0xFFFFFF, 255);
    painter->begin(&dib);
  }
  ~Surface() {
    painter.reset();
    dib.release();
  }
};

class KwpViewInkTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    view()->setResolution(96, 96);
    view()->zoom = 10000;  // 15 twips a pixel
    KwpViewEnv::current() = KwpViewEnv();
    screen = std::make_unique<Surface>(800, 1200);
  }
  void TearDown() override {
    screen.reset();
    KwpViewEnv::current() = KwpViewEnv();
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }

  // The host's pen tool for free drawing.
  void usePen(int32_t tool, uint32_t colour = 0x0000FF, int32_t width = 60) {
    doc()->m_pen.mode = tool;
    doc()->m_pen.colour = colour;
    doc()->m_pen.width = width;
    view()->pointerMode = 15;
  }
  // A stroke through the points, 10 ms apart at full pressure.
  void stroke(const std::vector<KrPoint>& pts) {
    KwpViewerScroll scroll;
    int32_t t = 0;
    view()->onPointerDown(&scroll, screen->painter.get(), 0, 0, pts[0].x, pts[0].y, 0, t, 255);
    for (size_t i = 1; i < pts.size(); ++i) {
      t += 10;
      view()->onPointerMove(&scroll, screen->painter.get(), 0, pts[i].x, pts[i].y, t, 255);
    }
    view()->onPointerUp(&scroll, screen->painter.get(), 0, pts.back().x, pts.back().y, t + 10, 255);
  }
  std::vector<KwpFrame*> inkFrames() {
    std::vector<KwpFrame*> out;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr;
         f = doc()->m_floatFrames.next(f)) {
      if (f->m_nType == kKwpFrameInk) out.push_back(f);
    }
    return out;
  }
  // A floating text box on the page, owned by the document.
  KwpFrame* shape(const KrRect& r) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->m_rect = r;
    f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // The screen rectangle of a frame.
  KrRect onScreen(const KwpFrame* f) {
    KrRect r = f->m_rect;
    view()->docToScreenRect(page, &r);
    return r;
  }

  KwpPage* page = nullptr;
  std::unique_ptr<Surface> screen;
};

// Each pen tool's stroke becomes one ink frame around the stroke, with the
// pen's mode, colour and width; undo takes it out again.
TEST_F(KwpViewInkTest, PenStrokesBecomeInkFramesOnTheirPage) {
  struct Case {
    int32_t tool;
    uint8_t alpha;  // the stored stroke's
  };
  const Case cases[] = {{KwpInkContent::kPressurePen, 255},
                        {KwpInkContent::kPencil, 255},
                        {KwpInkContent::kHighlighter, 128}};
  // A laid-out paragraph on the page for the frames to anchor in.
  KwpFrame* body = page->getFirstFrame();
  ASSERT_NE(body, nullptr);
  KwpLine* text = makeLine("abcdef");
  text->setFlag(kKwpLineParaPos, 3);
  text->m_nTop = 0;
  text->m_nExtentA = 200;
  std::vector<int32_t> xs;
  for (int32_t i = 0; i <= text->getCount(); ++i) xs.push_back(i * 100);
  text->m_cellX.assign(xs.data(), static_cast<uint32_t>(xs.size()));
  text->setFlag(kKwpLinePositionsValid, 1);
  text->setFlag(kKwpLineNeedsLayout, 0);
  body->linkedText()->append(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    usePen(c.tool, 0x00336699, 90);
    doc()->m_pen.alpha = 200;
    const size_t before = inkFrames().size();
    stroke({{100, 200}, {140, 230}, {180, 200}, {220, 240}, {260, 210}});
    const std::vector<KwpFrame*> frames = inkFrames();
    ASSERT_EQ(frames.size(), before + 1);
    KwpFrame* f = frames.back();
    EXPECT_EQ(f->getPage(), page);
    auto* content = static_cast<KwpInkContent*>(f->content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->m_nMode, c.tool);
    EXPECT_EQ(content->m_nRed, 0x99);
    EXPECT_EQ(content->m_nBlue, 0x33);
    EXPECT_EQ(content->m_nWidth, 90);
    EXPECT_EQ(c.tool == KwpInkContent::kHighlighter ? 128 : 200, content->m_nAlpha);
    EXPECT_FALSE(content->m_pointBuffer.empty());
    // The frame spans the stroke's points: 100..260 and 200..240 pixels.
    const KrRect r = onScreen(f);
    EXPECT_NEAR(r.left, 100, 1);
    EXPECT_NEAR(r.right, 260, 2);
    EXPECT_NEAR(r.top, 200, 1);
    EXPECT_NEAR(r.bottom, 240, 2);
    // The change mark of a new frame, tied to the text under it (no pen
    // flag: ink is not the pen tool's drawing); the stroke is on the screen
    // already, so only the selection layer is drawn again.
    EXPECT_EQ(f->m_nPenFlags & (KwpFrame::kPenNew | KwpFrame::kPenDrawing), 0);
    EXPECT_TRUE(doc()->anyNewMark(f->m_nId));
    EXPECT_EQ(f->m_nCreationPage, page->m_nPageNumber);
    ASSERT_NE(f->m_pAnchorLine, nullptr);
    EXPECT_EQ(f->m_pAnchorLine, f->m_pAnchorLine->getParaStart());
    const KwpChar* cell = f->m_pAnchorLine->getAt(f->m_nAnchorIndex);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getKind(), kKwpCharObject);
    EXPECT_EQ(cell->code, static_cast<uint16_t>(f->m_nId));
    EXPECT_EQ(view()->redrawKind, 18);
    EXPECT_EQ(view()->pointerState, 0);
  }
  // The last stroke is undone as one step, its anchor character with it;
  // redone, it is anchored again.
  auto objectCells = [&]() {
    int32_t n = 0;
    for (int32_t i = 0; i < text->getCount(); ++i) n += text->getAt(i)->getKind() == kKwpCharObject ? 1 : 0;
    return n;
  };
  const size_t drawn = inkFrames().size();
  ASSERT_EQ(objectCells(), static_cast<int32_t>(drawn));
  ASSERT_NE(doc()->m_undo.undo(doc(), view()), 0);
  EXPECT_EQ(inkFrames().size(), drawn - 1);
  EXPECT_EQ(objectCells(), static_cast<int32_t>(drawn) - 1);
  ASSERT_NE(doc()->m_undo.redo(doc(), view()), 0);
  EXPECT_EQ(inkFrames().size(), drawn);
  EXPECT_EQ(objectCells(), static_cast<int32_t>(drawn));
  // Clearing the page's ink leaves no stray character in the text.
  view()->currentPage = page->m_nPageNumber;
  view()->clearInkOnPage();
  EXPECT_TRUE(inkFrames().empty());
  EXPECT_EQ(objectCells(), 0);
}

// The pages that hold ink are painted again when asked; a page without
// ink is left alone.
TEST_F(KwpViewInkTest, PagesWithInkAreMarkedForRepainting) {
  usePen(KwpInkContent::kPressurePen);
  stroke({{100, 200}, {140, 230}, {180, 200}});
  ASSERT_EQ(inkFrames().size(), 1u);
  page->setContentChanged(false);
  page->setImagesStale(false);
  ASSERT_FALSE(page->isChanged());
  view()->markInkPages();
  EXPECT_TRUE(page->isChanged());
  // Without ink nothing is marked.
  doc()->m_floatFrames.remove(inkFrames().front());
  page->setContentChanged(false);
  page->setImagesStale(false);
  view()->markInkPages();
  EXPECT_FALSE(page->isChanged());
}

// Outside free drawing a stroke is no ink; the lasso and the eraser never
// make a frame; a press off the page starts nothing.
TEST_F(KwpViewInkTest, OnlyPensMakeInk) {
  usePen(KwpInkContent::kPressurePen);
  view()->pointerMode = 1;
  stroke({{100, 200}, {200, 260}, {300, 200}});
  EXPECT_TRUE(inkFrames().empty());
  for (int32_t tool : {int32_t(KwpInkContent::kLasso), int32_t(KwpInkContent::kEraser)}) {
    usePen(tool);
    stroke({{100, 200}, {200, 260}, {300, 200}, {100, 200}});
    EXPECT_TRUE(inkFrames().empty()) << tool;
  }
  usePen(KwpInkContent::kPressurePen);
  KwpPointerState rec;
  rec.pressPoint = rec.currentPoint = KrPoint(-5000, -5000);
  EXPECT_EQ(view()->startDrawingGesture(screen->painter.get(), &rec), 0);
  view()->pointerMode = 1;
  rec.pressPoint = rec.currentPoint = KrPoint(100, 100);
  EXPECT_EQ(view()->startDrawingGesture(screen->painter.get(), &rec), 0) << "not a drawing mode";
}

// The eraser removes the ink frames its stroke crosses and keeps the
// others; a stroke beside every frame changes nothing.
TEST_F(KwpViewInkTest, TheEraserRemovesWhatItCrosses) {
  usePen(KwpInkContent::kPressurePen);
  stroke({{100, 200}, {200, 200}, {300, 200}});
  stroke({{100, 500}, {200, 500}, {300, 500}});
  ASSERT_EQ(inkFrames().size(), 2u);
  usePen(KwpInkContent::kEraser);
  view()->redrawKind = 0;
  stroke({{600, 100}, {600, 300}, {600, 600}});
  EXPECT_EQ(inkFrames().size(), 2u) << "beside both";
  stroke({{200, 150}, {200, 250}});
  ASSERT_EQ(inkFrames().size(), 1u) << "across the first";
  EXPECT_NEAR(onScreen(inkFrames()[0]).top, 500, 1);
  EXPECT_EQ(view()->redrawKind, 1);
}

// The lasso selects the objects it meets, at most ten (then the limit is
// reported); a tap on an object selects it alone.
TEST_F(KwpViewInkTest, TheLassoSelectsWhatItEncloses) {
  // Pixels are 15 twips: the boxes at x = 100 + 20 i, y = 300 pixels.
  std::vector<KwpFrame*> boxes;
  for (int i = 0; i < 11; ++i) {
    boxes.push_back(shape(KrRect((100 + 20 * i) * 15, 300 * 15, (110 + 20 * i) * 15, 310 * 15)));
  }
  KwpFrame* far = shape(KrRect(700 * 15, 900 * 15, 720 * 15, 920 * 15));
  usePen(KwpInkContent::kLasso);
  // Around the first three boxes only.
  stroke({{90, 290}, {155, 290}, {155, 320}, {90, 320}, {90, 290}});
  EXPECT_EQ(doc()->m_selFrames.getCount(), 3);
  EXPECT_NE(doc()->m_selFrames.findNode(boxes[0]), nullptr);
  EXPECT_NE(doc()->m_selFrames.findNode(boxes[2]), nullptr);
  EXPECT_EQ(doc()->m_selFrames.findNode(boxes[3]), nullptr);
  EXPECT_EQ(view()->lassoLimitReached, 0);
  // Around all eleven: ten, and the limit.
  usePen(KwpInkContent::kLasso);
  stroke({{80, 280}, {340, 280}, {340, 330}, {80, 330}, {80, 280}});
  EXPECT_EQ(doc()->m_selFrames.getCount(), 10);
  EXPECT_EQ(view()->lassoLimitReached, 1);
  EXPECT_EQ(doc()->m_selFrames.findNode(far), nullptr);
  // A tap selects the object under it.
  usePen(KwpInkContent::kLasso);
  stroke({{715, 915}, {716, 916}});
  ASSERT_EQ(doc()->m_selFrames.getCount(), 1);
  EXPECT_EQ(doc()->m_selFrames.firstItem(), far);
}

// While the lasso picks ink alone (bit 0 of the pen-drawing mode) it takes
// ink frames only: what it meets, the stroke under a tap and a straight
// stroke its bounds touch; two or more become one selected group.
TEST_F(KwpViewInkTest, TheInkLassoGroupsTheInkItTakes) {
  usePen(KwpInkContent::kPressurePen);
  stroke({{100, 200}, {150, 230}, {200, 200}});
  stroke({{100, 300}, {150, 330}, {200, 300}});
  stroke({{100, 500}, {300, 500}});  // straight: no height
  ASSERT_EQ(inkFrames().size(), 3u);
  KwpFrame* straight = inkFrames()[2];
  KwpFrame* box = shape(KrRect(110 * 15, 250 * 15, 140 * 15, 270 * 15));
  doc()->m_nPenDrawMode = 1;

  // Around the first two strokes and the box: one group of the two.
  usePen(KwpInkContent::kLasso);
  stroke({{90, 190}, {210, 190}, {210, 340}, {90, 340}, {90, 190}});
  ASSERT_EQ(doc()->m_selFrames.getCount(), 1);
  KwpFrame* g = doc()->m_selFrames.firstItem();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isGroup());
  EXPECT_EQ(g->m_nGroupMarker, 1);
  ASSERT_NE(g->memberList(), nullptr);
  size_t members = 0;
  for (KwpFrame* m = g->memberList()->first(); m != nullptr; m = g->memberList()->next(m)) {
    EXPECT_EQ(m->m_nType, kKwpFrameInk);
    ++members;
  }
  EXPECT_EQ(members, 2u);
  EXPECT_EQ(inkFrames().size(), 1u) << "the grouped strokes left the page's list";
  // The strokes' own undo steps went with them into the group.
  EXPECT_FALSE(doc()->m_undo.canUndo());
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0);
  size_t kept = 0;
  for (KwpFrame* m = g->memberList()->first(); m != nullptr; m = g->memberList()->next(m)) ++kept;
  EXPECT_EQ(kept, 2u) << "an undo leaves the group whole";
  EXPECT_EQ(doc()->m_floatFrames.findById(box->m_nId), box) << "the box stays out of it";
  EXPECT_EQ(view()->redrawKind, 1);

  // A lasso whose region misses the straight stroke but whose bounds
  // touch it; then a tap on it.
  struct Case {
    std::vector<KrPoint> lasso;
  };
  const Case cases[] = {{{{150, 480}, {250, 480}, {250, 500}, {150, 500}, {150, 480}}},
                        {{{200, 500}, {201, 501}}}};
  for (const Case& c : cases) {
    doc()->m_selFrames.clear(false);
    usePen(KwpInkContent::kLasso);
    stroke(c.lasso);
    ASSERT_EQ(doc()->m_selFrames.getCount(), 1);
    EXPECT_EQ(doc()->m_selFrames.firstItem(), straight);
  }
  // Outside ink mode the same tap finds no ink, and the box and the group
  // are targets like any object.
  doc()->m_nPenDrawMode = 0;
  doc()->m_selFrames.clear(false);
  usePen(KwpInkContent::kLasso);
  stroke({{200, 500}, {201, 501}});
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0);
  stroke({{90, 190}, {210, 190}, {210, 340}, {90, 340}, {90, 190}});
  EXPECT_EQ(doc()->m_selFrames.getCount(), 2);
  EXPECT_NE(doc()->m_selFrames.findNode(box), nullptr);
  EXPECT_NE(doc()->m_selFrames.findNode(g), nullptr);
}

// Batched pen points of the host extend the stroke in progress: none sets
// the redraw only, missing pressures and times read as full pressure 10 ms
// apart, and a stroke keeps at most kMaxHostStrokePoints points.
TEST_F(KwpViewInkTest, HostPointBatchesExtendTheStroke) {
  const int32_t xs[] = {110, 120, 130}, ys[] = {200, 205, 210};
  EXPECT_FALSE(view()->addInkPoints(xs, ys, nullptr, nullptr, 3)) << "no stroke in progress";
  usePen(KwpInkContent::kPressurePen);
  KwpViewerScroll scroll;
  view()->onPointerDown(&scroll, screen->painter.get(), 0, 0, 100, 200, 0, 1000, 255);
  KwpInkContent* ink = view()->ink;
  ASSERT_NE(ink, nullptr);
  const size_t start = ink->m_rawPoints.size();
  view()->redrawKind = 0;
  EXPECT_TRUE(view()->addInkPoints(xs, ys, nullptr, nullptr, 0));
  EXPECT_EQ(view()->redrawKind, 15);
  EXPECT_EQ(ink->m_rawPoints.size(), start);
  EXPECT_TRUE(view()->addInkPoints(xs, ys, nullptr, nullptr, 3));
  ASSERT_EQ(ink->m_rawPoints.size(), start + 3);
  EXPECT_EQ(ink->m_widths.back(), 255);
  EXPECT_EQ(ink->m_times.back(), 1030u);
  const int32_t pressures[] = {10, 300, -4}, times[] = {2000, 2010, 2020};
  EXPECT_TRUE(view()->addInkPoints(xs, ys, pressures, times, 3));
  EXPECT_EQ(ink->m_widths.back(), 0) << "pressures are clamped to 0..255";
  EXPECT_EQ(ink->m_widths[ink->m_widths.size() - 2], 255);
  // A flood of points stops at the cap.
  std::vector<int32_t> many(70000, 150);
  EXPECT_TRUE(view()->addInkPoints(many.data(), many.data(), nullptr, nullptr,
                                   static_cast<int32_t>(many.size())));
  EXPECT_EQ(ink->m_rawPoints.size(), static_cast<size_t>(KwpView::kMaxHostStrokePoints));
  view()->onPointerUp(&scroll, screen->painter.get(), 0, 150, 150, 9999, 255);
  EXPECT_EQ(inkFrames().size(), 1u);
}

// Clearing the page takes its ink only; clearing the document takes all.
TEST_F(KwpViewInkTest, ClearingInkFromThePageAndTheDocument) {
  usePen(KwpInkContent::kPressurePen);
  stroke({{100, 200}, {200, 200}, {300, 220}});
  stroke({{100, 400}, {200, 400}, {300, 420}});
  ASSERT_EQ(inkFrames().size(), 2u);
  KwpFrame* box = shape(KrRect(1500, 1500, 3000, 3000));
  // One stroke moved to another page stays when the first page is cleared.
  KwpPage* second = doc()->getPageAt(2);
  if (second != nullptr) inkFrames()[1]->setPage(second, 0);
  view()->currentPage = 1;
  EXPECT_EQ(view()->clearInkOnPage(), 1);
  EXPECT_EQ(inkFrames().size(), second != nullptr ? 1u : 0u);
  EXPECT_EQ(doc()->m_floatFrames.findById(box->m_nId), box) << "other objects stay";
  stroke({{100, 600}, {200, 600}, {300, 620}});
  const int32_t left = static_cast<int32_t>(inkFrames().size());
  EXPECT_EQ(view()->deleteAllInk(), left);
  EXPECT_TRUE(inkFrames().empty());
  EXPECT_EQ(view()->deleteAllInk(), 0);
}


// The lasso's further rules: outside multi-selection objects in line with
// the text leave a selection of several; in Word files what is anchored in
// a table's cell is no target; ink taken together has no limit of ten.
TEST_F(KwpViewInkTest, TheLassoDropsInlineObjectsSkipsCellObjectsAndGroupsAnyInk) {
  KwpFrame* inlined = shape(KrRect(100 * 15, 300 * 15, 120 * 15, 320 * 15));
  inlined->m_nFlags1 = static_cast<uint8_t>(inlined->m_nFlags1 | 0x01);
  KwpFrame* floating = shape(KrRect(140 * 15, 300 * 15, 160 * 15, 320 * 15));
  const std::vector<KrPoint> around = {{90, 290}, {170, 290}, {170, 330}, {90, 330}, {90, 290}};
  struct Case {
    bool multi;
    int32_t count;
    bool inlineKept;
  };
  for (const Case& c : {Case{false, 1, false}, Case{true, 2, true}}) {
    SCOPED_TRACE(c.multi);
    view()->multiSelect = c.multi ? 1 : 0;
    doc()->m_selFrames.clear(false);
    usePen(KwpInkContent::kLasso);
    stroke(around);
    EXPECT_EQ(doc()->m_selFrames.getCount(), c.count);
    EXPECT_NE(doc()->m_selFrames.findNode(floating), nullptr);
    EXPECT_EQ(doc()->m_selFrames.findNode(inlined) != nullptr, c.inlineKept);
  }
  view()->multiSelect = 0;

  // Anchored in a cell: no target in a DOCX file, a target elsewhere.
  inlined->m_nFlags1 = static_cast<uint8_t>(inlined->m_nFlags1 & ~0x03);
  KwpCell cell;
  inlined->m_pCell = &cell;
  for (const int32_t format : {15, 20}) {
    SCOPED_TRACE(format);
    KrSetFileFormat(format);
    doc()->m_selFrames.clear(false);
    usePen(KwpInkContent::kLasso);
    stroke(around);
    EXPECT_EQ(doc()->m_selFrames.findNode(inlined) != nullptr, format == 20);
  }
  inlined->m_pCell = nullptr;
  // A table: no target in a DOCX file (it stays with the text), an object
  // like any other on a slide.
  inlined->m_nType = kKwpFrameTable;
  for (const int32_t format : {15, 20}) {
    SCOPED_TRACE(format);
    KrSetFileFormat(format);
    doc()->m_selFrames.clear(false);
    usePen(KwpInkContent::kLasso);
    stroke(around);
    EXPECT_EQ(doc()->m_selFrames.findNode(inlined) != nullptr, format == 20);
  }
  inlined->m_nType = kKwpFrameTextBox;
  KrSetFileFormat(0);

  // Twelve strokes of ink under one ink lasso: one group of all twelve.
  usePen(KwpInkContent::kPressurePen);
  for (int i = 0; i < 12; ++i) stroke({{300 + 20 * i, 600}, {310 + 20 * i, 620}, {315 + 20 * i, 600}});
  ASSERT_EQ(inkFrames().size(), 12u);
  doc()->m_nPenDrawMode = 1;
  doc()->m_selFrames.clear(false);
  usePen(KwpInkContent::kLasso);
  stroke({{290, 590}, {560, 590}, {560, 630}, {290, 630}, {290, 590}});
  EXPECT_EQ(view()->lassoLimitReached, 0);
  ASSERT_EQ(doc()->m_selFrames.getCount(), 1);
  KwpFrame* g = doc()->m_selFrames.firstItem();
  ASSERT_TRUE(g != nullptr && g->isGroup() && g->memberList() != nullptr);
  size_t members = 0;
  for (KwpFrame* m = g->memberList()->first(); m != nullptr; m = g->memberList()->next(m)) ++members;
  EXPECT_EQ(members, 12u);
}

}  // namespace
