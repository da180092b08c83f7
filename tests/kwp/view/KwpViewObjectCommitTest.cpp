// The ends of object drags: moves, resizes about the fixed handle and
// rotations of the selection, each one undo step that puts the frames'
// rectangles, angles and flips back exactly, and redone the same way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <algorithm>

#include "graphics/shape/KrPictureFormat.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/KrPictureRecords.h"
#include "image/PngCodec.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "platform/BSettings.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/undo/KwpUndoObjects.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/caret/KwpViewState.h"

// Points compare by their two coordinates here.
static bool operator==(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }
static bool operator!=(const KrPoint& a, const KrPoint& b) { return !(a == b); }

namespace {

struct Geometry {
  KrRect rect;
  int32_t angle;
  bool flipH, flipV;
  bool operator==(const Geometry& o) const {
    return rect == o.rect && angle == o.angle && flipH == o.flipH && flipV == o.flipV;
  }
};

class KwpViewObjectCommitTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    view()->setResolution(96, 96);
    view()->zoom = 10000;  // 15 twips a pixel
    KwpViewEnv::current() = KwpViewEnv();
  }
  void TearDown() override {
    KwpViewEnv::current() = KwpViewEnv();
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }
  KwpObjRing* sel() { return &doc()->m_selFrames; }

  // A floating shape on the page, owned by the document.
  KwpFrame* shape(int32_t id, const KrRect& r, uint8_t type = kKwpFrameTextBox) {
    KwpFrame* f = doc()->createFrame(type);
    f->setContent(f->createContent(type));
    f->setId(id, 0);
    f->m_rect = r;
    f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  static Geometry geometry(const KwpFrame* f) {
    return Geometry{f->m_rect, NormalizeAngle360(f), f->isFlippedH(), f->isFlippedV()};
  }

  KwpPage* page = nullptr;
};

TEST_F(KwpViewObjectCommitTest, MoveRotateResizeUndoneAndRedoneExactly) {
  KwpFrame* a = shape(101, KrRect(1440, 1440, 4440, 2940));
  KwpFrame* b = shape(102, KrRect(6000, 3000, 7000, 5000));
  sel()->append(a);
  sel()->append(b);
  const Geometry a0 = geometry(a), b0 = geometry(b);

  // Move 100 pixels right and 20 down: 1,500 and 300 twips.
  KwpViewEnv::current().pressPoint = KrPoint(50, 50);
  view()->commitMove(KrPoint(150, 70), true);
  EXPECT_EQ(a->m_rect, KrRect(2940, 1740, 5940, 3240));
  EXPECT_EQ(b->m_rect, KrRect(7500, 3300, 8500, 5300));
  // The host reads each step's kind back: a move, a turn (reshaped), a
  // scale.
  EXPECT_EQ(doc()->m_undo.topUndo()->kind, 2008);
  const Geometry a1 = geometry(a), b1 = geometry(b);

  view()->commitRotation(sel(), 30, true);
  EXPECT_EQ(NormalizeAngle360(a), 30);
  EXPECT_EQ(NormalizeAngle360(b), 30);
  EXPECT_EQ(doc()->m_undo.topUndo()->kind, 2086);
  const Geometry a2 = geometry(a), b2 = geometry(b);

  // Resize from the top-left handle with the bottom-right corner fixed,
  // mirrored horizontally.
  KwpViewEnv::current().anchorCode = 8;
  view()->resizeScaleX = -0.5f;
  view()->resizeScaleY = 2.0f;
  view()->commitResize(sel(), true);
  EXPECT_TRUE(a->isFlippedH());
  EXPECT_EQ(a->m_rect.right - a->m_rect.left, 1500);
  EXPECT_EQ(a->m_rect.bottom - a->m_rect.top, 3000);
  EXPECT_EQ(view()->resizeScaleX, 1.0f);
  EXPECT_EQ(doc()->m_undo.topUndo()->kind, 2009);
  // A resize is no step that the host may cancel.
  EXPECT_FALSE(doc()->m_undo.canCancel());
  const Geometry a3 = geometry(a), b3 = geometry(b);

  const Geometry steps[][2] = {{a2, b2}, {a1, b1}, {a0, b0}};
  for (const auto& s : steps) {
    ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
    EXPECT_TRUE(geometry(a) == s[0]);
    EXPECT_TRUE(geometry(b) == s[1]);
  }
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0);
  const Geometry again[][2] = {{a1, b1}, {a2, b2}, {a3, b3}};
  for (const auto& s : again) {
    ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
    EXPECT_TRUE(geometry(a) == s[0]);
    EXPECT_TRUE(geometry(b) == s[1]);
  }
}

TEST_F(KwpViewObjectCommitTest, MovesStayOnThePageAndSkipLockedFrames) {
  KwpFrame* f = shape(201, KrRect(1000, 1000, 3000, 2000));
  KwpFrame* locked = shape(202, KrRect(5000, 5000, 6000, 6000));
  locked->m_nFlags2 = static_cast<uint8_t>(locked->m_nFlags2 | 0x20);
  sel()->append(f);
  sel()->append(locked);
  // Dragged far off the top-left: clipped at the page's edges.
  KrPoint offset(-1000, -1000);
  view()->moveSelection(page, sel(), &offset, true);
  EXPECT_EQ(offset.x, -15000);  // the offset comes back in twips
  EXPECT_EQ(f->m_rect.left, 0);
  EXPECT_EQ(f->m_rect.top, 0);
  EXPECT_GT(f->m_rect.right, f->m_rect.left);
  EXPECT_GT(f->m_rect.bottom, f->m_rect.top);
  EXPECT_EQ(locked->m_rect, KrRect(5000, 5000, 6000, 6000));
  // Hostile offsets stay bounded.
  offset = KrPoint(INT32_MAX, INT32_MIN);
  view()->moveSelection(page, sel(), &offset, true);
  EXPECT_LE(f->m_rect.right, page->getWidth());
  EXPECT_GE(f->m_rect.top, 0);
}

TEST_F(KwpViewObjectCommitTest, NudgesAndEmptyCommitsRecordOnlyRealChanges) {
  // Nothing selected: no step.
  view()->commitMove(KrPoint(10, 10), true);
  view()->commitRotation(sel(), 30, true);
  view()->commitResize(sel(), true);
  EXPECT_FALSE(doc()->m_undo.canUndo());
  KwpFrame* f = shape(301, KrRect(3000, 3000, 4000, 4000));
  sel()->append(f);
  // A release where the press was, a whole turn, an unknown key: no step.
  KwpViewEnv::current().pressPoint = KrPoint(10, 10);
  view()->commitMove(KrPoint(10, 10), true);
  view()->commitRotation(sel(), 360, true);
  view()->nudgeSelection(46);
  EXPECT_FALSE(doc()->m_undo.canUndo());
  const struct {
    int32_t key, dx, dy;
  } keys[] = {{37, -15, 0}, {38, 0, -15}, {39, 15, 0}, {40, 0, 15}};
  for (const auto& k : keys) {
    const KrRect before = f->m_rect;
    view()->nudgeSelection(k.key);
    EXPECT_EQ(f->m_rect.left, before.left + k.dx) << k.key;
    EXPECT_EQ(f->m_rect.top, before.top + k.dy) << k.key;
  }
  // Nudges in a row are one step, taken back by one undo.
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect, KrRect(3000, 3000, 4000, 4000));
  EXPECT_FALSE(doc()->m_undo.canUndo());
  // Undo switched off: the move happens without a step.
  env()->m_bUndoOff = 1;
  view()->nudgeSelection(39);
  env()->m_bUndoOff = 0;
  EXPECT_EQ(f->m_rect.left, 3015);
  EXPECT_FALSE(doc()->m_undo.canUndo());
  // At the page's left edge a nudge to the left is no move and no step.
  KwpFrame* edge = shape(302, KrRect(0, 3000, 1000, 4000));
  sel()->clear(false);
  sel()->append(edge);
  view()->nudgeSelection(37);
  EXPECT_EQ(edge->m_rect, KrRect(0, 3000, 1000, 4000));
  EXPECT_FALSE(doc()->m_undo.canUndo());
  sel()->clear(false);
}

// Five nudges in a row undo as one move of five pixels, and redo as one;
// a row broken by another step, or by nudging other frames, starts a step
// of its own, and the step before it stays.
TEST_F(KwpViewObjectCommitTest, NudgesInARowAreOneStep) {
  KwpFrame* f = shape(311, KrRect(3000, 3000, 4000, 4000));
  KwpFrame* g = shape(312, KrRect(6000, 3000, 7000, 4000));
  sel()->append(f);
  for (int i = 0; i < 5; ++i) view()->nudgeSelection(39);
  EXPECT_EQ(f->m_rect.left, 3000 + 5 * 15);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect, KrRect(3000, 3000, 4000, 4000));
  EXPECT_FALSE(doc()->m_undo.canUndo());
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect.left, 3075);
  // After the redo a new row begins: two more nudges, one more step.
  view()->nudgeSelection(40);
  view()->nudgeSelection(40);
  EXPECT_EQ(f->m_rect.top, 3030);
  // Another frame nudged next: a step of its own.
  sel()->clear(false);
  sel()->append(g);
  view()->nudgeSelection(37);
  view()->nudgeSelection(37);
  EXPECT_EQ(g->m_rect.left, 5970);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(g->m_rect.left, 6000);
  EXPECT_EQ(f->m_rect.top, 3030);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect, KrRect(3075, 3000, 4075, 4000));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect, KrRect(3000, 3000, 4000, 4000));
  EXPECT_FALSE(doc()->m_undo.canUndo());
  sel()->clear(false);
}

// The view's key entry: in object mode (no caret) the arrow keys nudge the
// selected objects; in edit mode they move the caret and leave objects be.
TEST_F(KwpViewObjectCommitTest, ArrowKeysNudgeSelectedObjectsInObjectMode) {
  KwpFrame* f = shape(501, KrRect(3000, 3000, 4000, 4000));
  sel()->append(f);
  view()->pointerMode = 0;
  view()->onKey(39, false, false);
  view()->onKey(40, false, false);
  EXPECT_EQ(f->m_rect, KrRect(3015, 3015, 4015, 4015));
  view()->pointerMode = 1;
  view()->onKey(39, false, false);
  EXPECT_EQ(f->m_rect.left, 3015);
  view()->pointerMode = 0;
  sel()->clear(false);
}

TEST_F(KwpViewObjectCommitTest, UndoOfAFrameThatLeftTheDocumentFailsCleanly) {
  KwpFrame* f = shape(401, KrRect(3000, 3000, 4000, 4000));
  sel()->append(f);
  view()->nudgeSelection(39);
  sel()->clear(false);
  doc()->m_floatFrames.remove(f);  // the list deletes it
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0);
}

TEST_F(KwpViewObjectCommitTest, ResizeNeverLeavesAZeroSide) {
  KwpFrame* f = shape(501, KrRect(3000, 3000, 3000, 4000));  // no width
  sel()->append(f);
  KwpViewEnv::current().anchorCode = 6;
  view()->resizeScaleX = 0.0f;
  view()->resizeScaleY = 0.0f;
  view()->commitResize(sel(), true);
  EXPECT_GE(f->m_rect.right - f->m_rect.left, 1);
  EXPECT_GE(f->m_rect.bottom - f->m_rect.top, 1);
  EXPECT_EQ(f->m_rect.left, 3000);
  EXPECT_EQ(f->m_rect.top, 3000);
}

// A resized table takes its cells along, and undo brings them back.
TEST_F(KwpViewObjectCommitTest, AResizedTableTakesItsCellsAlong) {
  KwpFrame* t = KwpTableSelection::createTableFrame(doc(), page, doc()->issueFrameId(),
                                                    KrRect(1500, 1500, 4500, 3500), 2, 3);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->table(), nullptr);
  doc()->m_floatFrames.insertByOrder(t, kKwpOrderAppend);
  KwpTable* table = t->table();
  std::vector<KrRect> before;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext)
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) before.push_back(c->m_pFrame->m_rect);
  const KrRect frameBefore = t->m_rect;
  sel()->append(t);
  KwpViewEnv::current().anchorCode = 6;  // the top-left corner stays
  view()->resizeScaleX = 2.0f;
  view()->resizeScaleY = 1.5f;
  view()->commitResize(sel(), true);
  ASSERT_EQ(t->m_rect.left, frameBefore.left);
  EXPECT_NEAR(t->m_rect.right - t->m_rect.left, 2 * (frameBefore.right - frameBefore.left), 2);
  size_t i = 0;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext, ++i) {
      const KrRect& now = c->m_pFrame->m_rect;
      SCOPED_TRACE(i);
      EXPECT_NEAR(now.right - now.left, 2 * (before[i].right - before[i].left), 2);
      EXPECT_NEAR(now.left - t->m_rect.left, 2 * (before[i].left - frameBefore.left), 2);
      EXPECT_GE(now.bottom - now.top, before[i].bottom - before[i].top);
      EXPECT_LE(now.right, t->m_rect.right);
    }
  }
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  i = 0;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext, ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(c->m_pFrame->m_rect.left, before[i].left, 2);
      EXPECT_NEAR(c->m_pFrame->m_rect.right, before[i].right, 2);
    }
  }
  sel()->clear(false);
}

// A resized text box stops growing with its text, and a floating frame
// takes its offsets from its anchor again for the corner that moved.
TEST_F(KwpViewObjectCommitTest, AResizedFrameKeepsItsNewSizeAndPlace) {
  KwpFrame* box = shape(321, KrRect(3000, 3000, 4000, 4000));
  box->m_nFlags3 = static_cast<uint8_t>(box->m_nFlags3 | 0x10);
  box->m_nHAnchor = 1;  // from the page's margin
  box->computeAnchorOffsets();
  sel()->append(box);
  KwpViewEnv::current().anchorCode = 8;  // the bottom-right corner stays
  view()->resizeScaleX = 2.0f;
  view()->resizeScaleY = 2.0f;
  view()->commitResize(sel(), true);
  EXPECT_EQ(box->m_rect, KrRect(2000, 2000, 4000, 4000));
  EXPECT_EQ(box->m_nFlags3 & 0x10, 0);
  EXPECT_EQ(box->m_nAnchorOffsetX, box->m_rect.left - page->getLeftMargin());
  // Undo gives the box its size and its growth with its text back; redo
  // takes both again.
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(box->m_rect, KrRect(3000, 3000, 4000, 4000));
  EXPECT_NE(box->m_nFlags3 & 0x10, 0);
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_EQ(box->m_rect, KrRect(2000, 2000, 4000, 4000));
  EXPECT_EQ(box->m_nFlags3 & 0x10, 0);
  sel()->clear(false);
}

// A resized chart takes the picture it keeps of itself again (a moved one
// keeps it).
TEST_F(KwpViewObjectCommitTest, AResizedChartDrawsItselfAgain) {
  auto* chart = new KwpChartFrame();
  chart->setId(351, 0);
  chart->m_rect = KrRect(3000, 3000, 6000, 5000);
  chart->setPage(page, 0);
  doc()->m_floatFrames.insertByOrder(chart, kKwpOrderAppend);
  sel()->append(chart);
  view()->nudgeSelection(39);
  EXPECT_FALSE(chart->isCacheDirty());
  KwpViewEnv::current().anchorCode = 6;
  view()->resizeScaleX = 1.5f;
  view()->resizeScaleY = 1.0f;
  view()->commitResize(sel(), true);
  EXPECT_TRUE(chart->isCacheDirty());
  sel()->clear(false);
}

// An object in the text line that is resized lays out the text around its
// anchor again.
TEST_F(KwpViewObjectCommitTest, AResizedInlineObjectLaysOutItsLineAgain) {
  KwpFrame* holder = shape(330, KrRect(2000, 2000, 8000, 5000));
  KwpLine* anchor = makeLine("text around");
  holder->linkedText()->append(anchor);
  KwpFrame* f = shape(331, KrRect(0, 0, 1000, 1000));
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  f->m_pAnchorLine = anchor;
  ASSERT_TRUE(f->isInline());
  sel()->append(f);
  KwpLineState::setPending(anchor, true);
  KwpViewEnv::current().anchorCode = 6;
  view()->resizeScaleX = 1.5f;
  view()->resizeScaleY = 1.5f;
  view()->commitResize(sel(), true);
  EXPECT_FALSE(KwpLineState::pending(anchor));
  f->m_pAnchorLine = nullptr;
  sel()->clear(false);
}

// Members of a turned group keep their places along the group's own axes:
// side by side across a group turned a quarter, they stand one above the
// other on the page, and a group twice as wide puts them twice as far apart
// down the page, each twice as wide.
TEST_F(KwpViewObjectCommitTest, MembersOfATurnedGroupScaleAlongItsOwnAxes) {
  KwpFrame* g = shape(341, KrRect(1000, 1000, 5000, 3000), kKwpFrameGroup);
  ASSERT_NE(g->memberList(), nullptr);
  auto member = [&](int32_t id, const KrRect& r) {
    KwpFrame* m = doc()->createFrame(kKwpFrameTextBox);
    m->setContent(m->createContent(kKwpFrameTextBox));
    m->setId(id, 0);
    m->m_rect = r;
    m->setShapeFormat(KwpLinkCreateShapeFormat(&m->m_rect));
    m->setPage(page, 0);
    g->memberList()->insertByOrder(m, kKwpOrderAppend);
    return m;
  };
  KwpFrame* a = member(342, KrRect(1000, 1500, 2000, 2500));
  KwpFrame* b = member(343, KrRect(4000, 1500, 5000, 2500));
  b->m_nFlags3 = static_cast<uint8_t>(b->m_nFlags3 | 0x10);  // grows with its text
  sel()->append(g);
  struct Case {
    int32_t angle;
    int32_t apartX, apartY;  // b's centre from a's
  } cases[] = {{0, 6000, 0}, {90, 0, 6000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    if (c.angle != 0) view()->commitRotation(sel(), c.angle, false);
    const KrPoint a0 = a->m_rect.center(), b0 = b->m_rect.center();
    ASSERT_NEAR(std::abs(b0.x - a0.x) + std::abs(b0.y - a0.y), 3000, 2);
    KwpViewEnv::current().anchorCode = 11;
    view()->resizeScaleX = 2.0f;
    view()->resizeScaleY = 1.0f;
    view()->commitResize(sel(), true);
    const KrPoint a1 = a->m_rect.center(), b1 = b->m_rect.center();
    EXPECT_NEAR(std::abs(b1.x - a1.x), c.apartX, 4);
    EXPECT_NEAR(std::abs(b1.y - a1.y), c.apartY, 4);
    EXPECT_EQ(a->m_rect.right - a->m_rect.left, 2000);
    EXPECT_EQ(a->m_rect.bottom - a->m_rect.top, 1000);
    EXPECT_EQ(b->m_nFlags3 & 0x10, 0) << "a scaled member box no longer grows with its text";
    ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  }
  sel()->clear(false);
}

// After a resize the environment holds the grabbed handle (the anchor's
// opposite) and the corner of the new screen rectangle the grid snapping
// starts from.
TEST_F(KwpViewObjectCommitTest, ResizeLeavesTheGrabbedHandleAndItsCorner) {
  struct Case {
    int32_t anchor, handle;
    bool right, bottom;  // the corner
  } cases[] = {{2, 3, false, true}, {3, 2, true, false}, {4, 5, false, false}, {5, 4, true, true},
               {6, 8, true, true},  {7, 9, false, true}, {8, 6, false, false}, {9, 7, true, false}};
  KwpFrame* f = shape(105, KrRect(1500, 1500, 3000, 3000));
  sel()->append(f);
  for (const Case& c : cases) {
    KwpViewEnv::current().anchorCode = static_cast<uint8_t>(c.anchor);
    KwpViewEnv::current().anchorPoint = KrPoint(-7, -7);
    view()->resizeScaleX = view()->resizeScaleY = 1.0f;
    view()->commitResize(sel(), false);
    KrRect s = f->m_rect;
    view()->docToScreenRect(page, &s);
    EXPECT_EQ(KwpViewEnv::current().anchorCode, c.handle) << "anchor " << c.anchor;
    EXPECT_EQ(KwpViewEnv::current().anchorPoint.x, c.right ? s.right : s.left) << "anchor " << c.anchor;
    EXPECT_EQ(KwpViewEnv::current().anchorPoint.y, c.bottom ? s.bottom : s.top) << "anchor " << c.anchor;
  }
  sel()->clear(false);
}

TEST_F(KwpViewObjectCommitTest, PointerAngles) {
  const KrPoint c(100, 100);
  const struct {
    KrPoint q;
    int32_t angle;
  } cases[] = {
      {{100, 100}, 0},    // the centre itself: no rotation
      {{100, 0}, -180},   // straight up
      {{200, 100}, -90},  // right
      {{100, 200}, 0},    // straight down
      {{0, 100}, 90},     // left
  };
  for (const auto& k : cases) EXPECT_EQ(KwpView::pointAngleDeg(c, k.q), k.angle) << k.q.x << "," << k.q.y;
}


TEST_F(KwpViewObjectCommitTest, ReleasingADragCommitsItByItsAction) {
  KwpFrame* f = shape(601, KrRect(1500, 1500, 4500, 3000));
  sel()->append(f);
  view()->editFrame = f;
  view()->editPage = page;
  KrRect s = f->m_rect;
  view()->docToScreenRect(page, &s);
  KwpViewEnv& env = KwpViewEnv::current();
  // Move: by the pointer's offset from the press (10 pixels, 150 twips).
  view()->pointerState = 6;
  env.pressPoint = KrPoint(s.left + 5, s.top + 5);
  EXPECT_EQ(view()->finishObjectDrag(env.pressPoint), 0);  // not moved
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(s.left + 15, s.top + 5)), 1);
  EXPECT_EQ(f->m_rect, KrRect(1650, 1500, 4650, 3000));
  // Resize: the bottom-right handle dragged with the top-left fixed, the
  // frame follows the pointer.
  view()->pointerState = 7;
  env.anchorCode = 6;
  KrPoint to(1650 + 4500, 1500 + 2250);
  view()->docToScreenPoint(page, &to);
  EXPECT_EQ(view()->finishObjectDrag(to), 1);
  EXPECT_EQ(f->m_rect.left, 1650);
  EXPECT_EQ(f->m_rect.top, 1500);
  EXPECT_NEAR(f->m_rect.right, 6150, 15);
  EXPECT_NEAR(f->m_rect.bottom, 3750, 15);
  // Rotation: from straight above the centre to its right is a quarter
  // turn clockwise.
  view()->pointerState = 18;
  s = f->m_rect;
  view()->docToScreenRect(page, &s);
  const KrPoint c = s.center();
  env.rotationStart[0] = env.rotationStart[1] = 0;
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(c.x, c.y - 100)), 0);  // no turn
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(c.x + 100, c.y)), 1);
  EXPECT_EQ(NormalizeAngle360(f), 90);
  // Three steps, undone back to the start.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(f->m_rect, KrRect(1500, 1500, 4500, 3000));
  EXPECT_EQ(NormalizeAngle360(f), 0);
  EXPECT_FALSE(doc()->m_undo.canUndo());
  // Other actions and an empty selection commit nothing.
  view()->pointerState = 3;
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(0, 0)), 0);
  sel()->clear(false);
  view()->pointerState = 6;
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(0, 0)), 0);
}


TEST_F(KwpViewObjectCommitTest, RotationAnglesFromThePointerAndThePageVeto) {
  KwpFrame* f = shape(701, KrRect(2000, 2000, 4000, 3000));
  sel()->append(f);
  view()->editFrame = f;
  view()->editPage = page;
  KrRect s = f->m_rect;
  view()->docToScreenRect(page, &s);
  const KrPoint c = s.center();
  KwpViewEnv& env = KwpViewEnv::current();
  env.rotationStart[0] = 10;
  env.rotationStart[1] = 10;
  // Straight up is the object's top: angle 0; a quarter turn clockwise
  // to the right, three quarters to the left.
  EXPECT_EQ(view()->rotationAngleFromPoint(sel(), KrPoint(c.x, c.y - 50)), 0);
  EXPECT_EQ(view()->rotationAngleFromPoint(sel(), KrPoint(c.x + 50, c.y)), 90);
  EXPECT_EQ(view()->rotationAngleFromPoint(sel(), KrPoint(c.x - 50, c.y)), 270);
  // At the centre itself: no direction, the last accepted angle stays.
  EXPECT_EQ(view()->rotationAngleFromPoint(sel(), c), 10);
  // Twenty degrees short of the top from a start of 10: a turn of 330.
  view()->pointerState = 18;
  f->setRotation(10);
  const KrPoint p(c.x - 3420, c.y - 9397);
  ASSERT_EQ(view()->rotationAngleFromPoint(sel(), p), 340);
  EXPECT_EQ(view()->finishObjectDrag(p), 1);
  EXPECT_EQ(NormalizeAngle360(f), 340);
  // From a start of 350 back to 340: the negative total wraps to 350.
  f->setRotation(350);
  env.rotationStart[0] = 350;
  EXPECT_EQ(view()->finishObjectDrag(p), 1);
  EXPECT_EQ(NormalizeAngle360(f), 340);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(NormalizeAngle360(f), 350);
  // A long frame near the page's top-left: turning it 90 degrees would take
  // it off the page, so the last accepted angle is kept.
  KwpFrame* wide = shape(702, KrRect(100, 100, 8100, 600));
  sel()->clear(false);
  sel()->append(wide);
  view()->editFrame = wide;
  s = wide->m_rect;
  view()->docToScreenRect(page, &s);
  env.rotationStart[1] = 5;
  EXPECT_EQ(view()->rotationAngleFromPoint(sel(), KrPoint(s.center().x + 50, s.center().y)), 5);
}

TEST_F(KwpViewObjectCommitTest, GroupMembersTurnAboutTheGroupsCentre) {
  KwpFrame* g = shape(801, KrRect(1000, 1000, 5000, 3000), kKwpFrameGroup);
  ASSERT_NE(g->memberList(), nullptr);
  auto member = [&](int32_t id, const KrRect& r, uint8_t type) {
    KwpFrame* m = doc()->createFrame(type);
    m->setContent(m->createContent(type));
    m->setId(id, 0);
    m->m_rect = r;
    m->setShapeFormat(KwpLinkCreateShapeFormat(&m->m_rect));
    m->setPage(page, 0);
    g->memberList()->insertByOrder(m, kKwpOrderAppend);
    return m;
  };
  KwpFrame* left = member(802, KrRect(1000, 1000, 2000, 2000), kKwpFrameTextBox);
  KwpFrame* inner = member(803, KrRect(3000, 1000, 5000, 3000), kKwpFrameGroup);
  KwpFrame* grand = doc()->createFrame(kKwpFrameTextBox);
  grand->setContent(grand->createContent(kKwpFrameTextBox));
  grand->setId(804, 0);
  grand->m_rect = KrRect(4000, 2000, 5000, 3000);
  grand->setShapeFormat(KwpLinkCreateShapeFormat(&grand->m_rect));
  inner->memberList()->insertByOrder(grand, kKwpOrderAppend);
  sel()->append(g);
  view()->commitRotation(sel(), 90, true);
  // The group's centre is (3000, 2000): a member centred at (1500, 1500)
  // goes a quarter turn about it, to (3500, 500), keeping its size.
  const KrPoint lc = left->m_rect.center();
  EXPECT_NEAR(lc.x, 3500, 2);
  EXPECT_NEAR(lc.y, 500, 2);
  EXPECT_EQ(NormalizeAngle360(left), 90);
  EXPECT_EQ(left->m_rect.right - left->m_rect.left, 1000);
  // The grandchild turns about the outer group's centre too: (4500, 2500)
  // goes to (2500, 3500).
  const KrPoint gc = grand->m_rect.center();
  EXPECT_NEAR(gc.x, 2500, 2);
  EXPECT_NEAR(gc.y, 3500, 2);
  EXPECT_EQ(NormalizeAngle360(grand), 90);
  // One undo puts every member back.
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(left->m_rect, KrRect(1000, 1000, 2000, 2000));
  EXPECT_EQ(grand->m_rect, KrRect(4000, 2000, 5000, 3000));
  EXPECT_EQ(NormalizeAngle360(grand), 0);
  EXPECT_EQ(NormalizeAngle360(g), 0);
}


// During a drag the connectors glued to the dragged shapes get drag
// outlines: the glued shapes' rectangles and sites on the screen (moved,
// scaled or turned with a selected shape), a free end at its saved point;
// the connectors themselves stay until the commit.
TEST_F(KwpViewObjectCommitTest, ConnectorsGetDragOutlinesWhileTheirShapesMove) {
  KwpFrame* a = shape(921, KrRect(1500, 1500, 3000, 3000), kKwpFramePicture);
  KwpFrame* b = shape(922, KrRect(6000, 1500, 7500, 3000), kKwpFramePicture);
  KwpFrame* free = shape(923, KrRect(1500, 6000, 3000, 7500), kKwpFramePicture);
  auto line = [&](int32_t id, const KrPoint& s, const KrPoint& e) {
    KwpFrame* l = shape(id, KrRect(std::min(s.x, e.x), std::min(s.y, e.y), std::max(s.x, e.x), std::max(s.y, e.y)),
                        kKwpFrameLine);
    auto* shapeOf = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(l));
    EXPECT_NE(shapeOf, nullptr);
    if (shapeOf != nullptr)
      shapeOf->setPoints(KrPoint(s.x - l->m_rect.left, s.y - l->m_rect.top),
                         KrPoint(e.x - l->m_rect.left, e.y - l->m_rect.top));
    return l;
  };
  KwpFrame* ab = line(924, KrPoint(3000, 2250), KrPoint(6000, 2250));
  KwpFrame* tail = line(925, KrPoint(2250, 6000), KrPoint(2250, 4500));
  view()->pointerState = 7;
  ASSERT_EQ(ab->glue(a, 1, true), 1);
  ASSERT_EQ(ab->glue(b, 3, false), 1);
  ASSERT_EQ(tail->glue(free, 0, true), 1);
  auto onScreen = [&](KrPoint p) {
    view()->docToScreenPoint(page, &p);
    return p;
  };
  auto rectOnScreen = [&](KrRect r) {
    view()->docToScreenRect(page, &r);
    return r;
  };
  auto outlineOf = [&](KwpObjRing* ring, int32_t action, const std::function<void(KwpObjRing*)>& step) {
    KwpObjRing set;
    view()->collectDragSet(ring, &set, nullptr);
    view()->pointerState = action;
    view()->saveConnectorEnds(ring);
    step(&set);
    set.clear(false);
  };

  // b moves 10 pixels down: ab's end follows b's left site, its start
  // stays at a's right site; the line itself is untouched.
  sel()->append(b);
  const KrRect abBefore = ab->m_rect;
  outlineOf(sel(), 6, [&](KwpObjRing* set) { view()->updateConnectorsForMove(set, 0, 10); });
  ASSERT_EQ(ab->m_bHasDragOutline, 1);
  EXPECT_EQ(ab->m_dragOutline.start, onScreen(KrPoint(3000, 2250)));
  KrPoint bSite = onScreen(KrPoint(6000, 2250));
  bSite.offset(0, 10);
  EXPECT_EQ(ab->m_dragOutline.end, bSite);
  EXPECT_EQ(ab->m_dragOutline.startRect, rectOnScreen(a->m_rect));
  KrRect bMoved = rectOnScreen(b->m_rect);
  bMoved.offset(0, 10);
  EXPECT_EQ(ab->m_dragOutline.endRect, bMoved);
  EXPECT_EQ(ab->m_rect, abBefore);
  EXPECT_EQ(tail->m_bHasDragOutline, 0) << "not glued to the selection";
  // Under another pointer action nothing is outlined.
  ab->m_bHasDragOutline = 0;
  outlineOf(sel(), 7, [&](KwpObjRing* set) { view()->updateConnectorsForMove(set, 0, 10); });
  EXPECT_EQ(ab->m_bHasDragOutline, 0);

  // A connector between two selected shapes, selected itself, moves with
  // them and gets no outline.
  sel()->append(a);
  sel()->append(ab);
  outlineOf(sel(), 6, [&](KwpObjRing* set) { view()->updateConnectorsForMove(set, 5, 5); });
  EXPECT_EQ(ab->m_bHasDragOutline, 0);

  // Glued at its start only: the free end follows the delta from its
  // saved point.
  sel()->clear(false);
  sel()->append(free);
  outlineOf(sel(), 6, [&](KwpObjRing* set) { view()->updateConnectorsForMove(set, 7, -3); });
  ASSERT_EQ(tail->m_bHasDragOutline, 1);
  KrPoint freeEnd = onScreen(KrPoint(2250, 4500));
  freeEnd.offset(7, -3);
  EXPECT_EQ(tail->m_dragOutline.end, freeEnd);
  EXPECT_TRUE(tail->m_dragOutline.endRect.isEmpty());

  // A resize of a routes ab to a's site on the resized rectangle; a
  // selected connector is only blanked.
  sel()->clear(false);
  sel()->append(a);
  outlineOf(sel(), 7, [&](KwpObjRing* set) { view()->updateConnectorsForResize(set, 2.0f, 1.0f); });
  KrPoint scaledSites[4];
  ASSERT_EQ(a->getConnectionSites(scaledSites, view()->scaledFrameRect(a, 2.0f, 1.0f)), 4);
  EXPECT_EQ(ab->m_dragOutline.start, onScreen(scaledSites[1]));
  EXPECT_EQ(ab->m_dragOutline.end, onScreen(KrPoint(6000, 2250)));
  EXPECT_EQ(a->m_bHasDragOutline, 1) << "a shape of the set gets an empty outline";
  EXPECT_TRUE(a->m_dragOutline.startRect.isEmpty());
  sel()->append(ab);
  outlineOf(sel(), 7, [&](KwpObjRing* set) { view()->updateConnectorsForResize(set, 2.0f, 1.0f); });
  EXPECT_TRUE(ab->m_dragOutline.startRect.isEmpty());
  EXPECT_EQ(ab->m_dragOutline.start, KrPoint(0, 0));

  // A quarter turn of b moves ab's end to b's turned site; b keeps its angle.
  sel()->clear(false);
  sel()->append(b);
  outlineOf(sel(), 18, [&](KwpObjRing* set) { view()->updateConnectorsForRotation(set, 90); });
  EXPECT_EQ(NormalizeAngle360(b), 0);
  b->setRotation(90);
  KrPoint turned[4];
  ASSERT_EQ(b->getConnectionSites(turned, b->m_rect), 4);
  b->setRotation(0);
  EXPECT_EQ(ab->m_dragOutline.end, onScreen(turned[3]));
  EXPECT_NE(ab->m_dragOutline.end, onScreen(KrPoint(6000, 2250)));
  // The end of the feedback clears the outlines.
  view()->endDragFeedback();
  EXPECT_EQ(ab->m_bHasDragOutline, 0);
  view()->pointerState = 0;
  sel()->clear(false);
}

// A connector whose glued end went with its shape onto the next page is
// carried there: its end sits on the shape's site in that page's twips and
// its start stays where it was on the canvas.
TEST_F(KwpViewObjectCommitTest, AConnectorFollowsItsShapeOntoTheNextPage) {
  KwpPageArray* set = doc()->getPageSet();
  set->insertAt(set->getCount(), new KwpPage(set));
  set->getAt(2)->getSize()->width = page->getWidth();
  set->getAt(2)->getSize()->height = page->getHeight();
  set->renumber(1);
  KwpPage* next = set->getAt(2);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(view()->layoutFlags & 2, 0) << "pages one under the other";
  KwpFrame* a = shape(941, KrRect(1500, 1500, 3000, 3000), kKwpFramePicture);
  KwpFrame* b = shape(942, KrRect(6000, 1500, 7500, 3000), kKwpFramePicture);
  KwpFrame* ab = shape(943, KrRect(3000, 2250, 6000, 2250), kKwpFrameLine);
  auto* lineOf = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(ab));
  ASSERT_NE(lineOf, nullptr);
  lineOf->setPoints(KrPoint(0, 0), KrPoint(3000, 0));
  view()->pointerState = 7;
  ASSERT_EQ(ab->glue(a, 1, true), 1);
  ASSERT_EQ(ab->glue(b, 3, false), 1);
  view()->pointerState = 6;
  // b now stands on page 2, at the same place of that page.
  b->setPage(next, 7);
  KwpObjRing ring;
  ring.append(b);
  view()->commitConnectors(&ring, false);
  ring.clear(false);
  EXPECT_EQ(ab->getPage(), next);
  const KrPoint aSite = view()->carriedToPage(KrPoint(3000, 2250), page, next);
  ASSERT_LT(aSite.y, 0) << "page 1 lies above page 2";
  const KrPoint start(ab->m_rect.left + lineOf->m_start.x, ab->m_rect.top + lineOf->m_start.y);
  const KrPoint end(ab->m_rect.left + lineOf->m_end.x, ab->m_rect.top + lineOf->m_end.y);
  EXPECT_EQ(end, KrPoint(6000, 2250)) << "b's left site on page 2";
  EXPECT_EQ(start, aSite) << "a's right site, in page 2's twips";
  // A connector whose shapes stay on its page stays there.
  view()->pointerState = 0;
  KwpFrame* c = shape(944, KrRect(1500, 5000, 3000, 6000), kKwpFramePicture);
  KwpFrame* tail = shape(945, KrRect(2250, 4000, 2250, 5000), kKwpFrameLine);
  auto* tailLine = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(tail));
  ASSERT_NE(tailLine, nullptr);
  tailLine->setPoints(KrPoint(0, 1000), KrPoint(0, 0));
  view()->pointerState = 7;
  ASSERT_EQ(tail->glue(c, 0, true), 1);
  view()->pointerState = 0;
  ring.append(c);
  view()->commitConnectors(&ring, false);
  ring.clear(false);
  EXPECT_EQ(tail->getPage(), page);
}

// A line's feedback record runs from end point to end point, moved by the
// delta, and says which of its ends stay glued; a negative horizontal
// scale exchanges the record's top and bottom.
TEST_F(KwpViewObjectCommitTest, ALinesFeedbackRecordRunsBetweenItsEnds) {
  KwpFrame* box = shape(951, KrRect(1500, 1500, 3000, 3000), kKwpFramePicture);
  KwpFrame* l = shape(952, KrRect(3000, 2250, 6000, 3750), kKwpFrameLine);
  auto* lineOf = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(l));
  ASSERT_NE(lineOf, nullptr);
  lineOf->setPoints(KrPoint(0, 0), KrPoint(3000, 1500));
  view()->pointerState = 7;
  ASSERT_EQ(l->glue(box, 1, true), 1);
  view()->pointerState = 0;
  sel()->append(l);
  KwpObjectFeedback* fb = KwpCurrentObjectFeedback();
  *fb = KwpObjectFeedback();
  view()->updateObjectFeedback(l, KwpView::kFeedbackMove, l->m_nId, 10, 5, 0, 1.0f, 1.0f);
  ASSERT_EQ(fb->records.size(), 1u);
  const int32_t* w = fb->records[0].w;
  KrPoint a(3000, 2250), b(6000, 3750);
  view()->docToScreenPoint(page, &a);
  view()->docToScreenPoint(page, &b);
  EXPECT_EQ(w[9], KwpView::kFeedbackMove);
  EXPECT_EQ(w[11], a.x + 10);
  EXPECT_EQ(w[12], a.y + 5);
  EXPECT_EQ(w[13], b.x + 10);
  EXPECT_EQ(w[14], b.y + 5);
  EXPECT_EQ(w[34], 1) << "the start is glued";
  EXPECT_EQ(w[35], 0);
  view()->updateObjectFeedback(l, KwpView::kFeedbackResize, l->m_nId, 0, 0, 0, -1.0f, 1.0f);
  w = fb->records[0].w;
  EXPECT_EQ(w[12], b.y);
  EXPECT_EQ(w[14], a.y);
  EXPECT_EQ(w[11], a.x);
  sel()->clear(false);
  *fb = KwpObjectFeedback();
}

// The drag set: the ring's frames, then the connectors glued to them,
// never a connector at its head; and one dragged end of a connector.
TEST_F(KwpViewObjectCommitTest, DragSetAndADraggedConnectorEnd) {
  KwpFrame* box = shape(931, KrRect(1500, 1500, 3000, 3000), kKwpFramePicture);
  KwpFrame* l = shape(932, KrRect(2250, 1500, 4500, 1500), kKwpFrameLine);
  auto* shapeOf = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(l));
  ASSERT_NE(shapeOf, nullptr);
  shapeOf->setPoints(KrPoint(0, 0), KrPoint(2250, 0));  // from box's top site
  view()->pointerState = 7;
  ASSERT_EQ(l->glue(box, 0, true), 1);
  view()->pointerState = 0;
  sel()->append(l);
  sel()->append(box);
  KwpObjRing all, connectors;
  view()->collectDragSet(sel(), &all, &connectors);
  ASSERT_EQ(all.getCount(), 2);
  EXPECT_EQ(all.firstItem(), box) << "the connector goes after the first shape";
  EXPECT_EQ(all.lastItem(), l);
  EXPECT_EQ(connectors.getCount(), 1);
  EXPECT_EQ(connectors.firstItem(), l);
  all.clear(false);
  connectors.clear(false);
  sel()->clear(false);
  // The free end dragged past the page's edge stays on the page; the
  // glued start stays at its saved point.
  view()->lineStart = KrPoint(2250, 1500);
  view()->lineEnd = KrPoint(4500, 1500);
  view()->dragLineEnd = 1;
  KrRect pageRect(0, 0, page->getWidth(), page->getHeight());
  view()->docToScreenRect(page, &pageRect);
  view()->dragConnectorEnd(l, pageRect.right + 500, pageRect.top + 40);
  ASSERT_EQ(l->m_bHasDragOutline, 1);
  KrPoint start(2250, 1500);
  view()->docToScreenPoint(page, &start);
  EXPECT_EQ(l->m_dragOutline.start, start);
  EXPECT_LE(l->m_dragOutline.end.x, pageRect.right);
  EXPECT_EQ(l->m_dragOutline.end.y, pageRect.top + 40);
  EXPECT_FALSE(l->m_dragOutline.startRect.isEmpty()) << "the glued shape's rectangle";
  KrPoint moved = l->m_dragOutline.end;
  view()->screenToDocPoint(page, &moved);
  EXPECT_EQ(view()->lineEndMoved, moved);
  view()->dragLineEnd = 0;
}

TEST_F(KwpViewObjectCommitTest, GluedConnectorsFollowTheirShapes) {
  KwpFrame* a = shape(901, KrRect(1000, 1000, 3000, 2000), kKwpFramePicture);
  KwpFrame* b = shape(902, KrRect(6000, 1000, 8000, 2000), kKwpFramePicture);
  KwpFrame* free = shape(903, KrRect(1000, 5000, 3000, 6000), kKwpFramePicture);
  // Lines from a's right side to b's left side, and from free's top to a
  // point of the page.
  auto line = [&](int32_t id, const KrPoint& s, const KrPoint& e) {
    KwpFrame* l = shape(id, KrRect(std::min(s.x, e.x), std::min(s.y, e.y), std::max(s.x, e.x),
                                   std::max(s.y, e.y)),
                        kKwpFrameLine);
    auto* shapeOf = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(l));
    EXPECT_NE(shapeOf, nullptr);
    if (shapeOf != nullptr)
      shapeOf->setPoints(KrPoint(s.x - l->m_rect.left, s.y - l->m_rect.top),
                         KrPoint(e.x - l->m_rect.left, e.y - l->m_rect.top));
    return l;
  };
  KwpFrame* ab = line(904, KrPoint(3000, 1500), KrPoint(6000, 1500));
  KwpFrame* tail = line(905, KrPoint(2000, 5000), KrPoint(2500, 4000));
  view()->pointerState = 7;  // gluing happens during a resize drag
  ASSERT_EQ(ab->glue(a, 1, true), 1);
  ASSERT_EQ(ab->glue(b, 3, false), 1);
  ASSERT_EQ(tail->glue(free, 0, true), 1);
  view()->pointerState = 0;
  auto ends = [](const KwpFrame* l, KrPoint* s, KrPoint* e) {
    auto* p = dynamic_cast<const KwpLineShape*>(KrDrawShape::ofFrame(l));
    *s = KrPoint(l->m_rect.left + p->m_start.x, l->m_rect.top + p->m_start.y);
    *e = KrPoint(l->m_rect.left + p->m_end.x, l->m_rect.top + p->m_end.y);
  };
  const KrRect abBefore = ab->m_rect;
  // b moves 100 pixels down: the connector's end follows b's left site.
  sel()->append(b);
  // Pressed and let go on the page (a point off every page would be
  // pulled inside it).
  KrPoint press(4000, 4000);
  view()->docToScreenPoint(page, &press);
  KwpViewEnv::current().pressPoint = press;
  view()->commitMove(KrPoint(press.x, press.y + 100), true);
  KrPoint s, e;
  ends(ab, &s, &e);
  EXPECT_EQ(s.x, 3000);
  EXPECT_EQ(s.y, 1500);
  EXPECT_EQ(e.x, 6000);
  EXPECT_EQ(e.y, 3000);
  // Undo puts the connector back with the shape.
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(ab->m_rect, abBefore);
  ends(ab, &s, &e);
  EXPECT_EQ(e.y, 1500);
  // A connector glued at one end keeps its length and direction in a move.
  sel()->clear(false);
  sel()->append(free);
  view()->commitMove(KrPoint(press.x + 20, press.y), true);  // 300 twips right
  ends(tail, &s, &e);
  EXPECT_EQ(s.x, 2300);
  EXPECT_EQ(s.y, 5000);
  EXPECT_EQ(e.x, 2800);
  EXPECT_EQ(e.y, 4000);
  // Its offsets from its anchor follow it, so a later layout keeps it there.
  tail->m_nHAnchor = tail->m_nVAnchor = 0;
  view()->commitMove(KrPoint(press.x + 20, press.y + 20), true);  // 300 twips right and down
  ends(tail, &s, &e);
  EXPECT_EQ(s.x, 2600);
  EXPECT_EQ(tail->m_nAnchorOffsetX, tail->m_rect.left);
  EXPECT_EQ(tail->m_nAnchorOffsetY, tail->m_rect.top);
  EXPECT_EQ(tail->m_rect.top, 4300);
  // Turning a by a quarter turn takes the start to its turned right site.
  sel()->clear(false);
  sel()->append(a);
  view()->commitRotation(sel(), 90, true);
  ends(ab, &s, &e);
  EXPECT_NEAR(s.x, 2000, 1);
  EXPECT_NEAR(s.y, 2500, 1);
  // The connector dragged on its own leaves both shapes: a's next move no
  // longer pulls it.
  sel()->clear(false);
  sel()->append(ab);
  view()->editFrame = ab;
  view()->editPage = page;
  view()->pointerState = 6;
  KwpViewEnv::current().pressPoint = KrPoint(100, 100);
  ASSERT_EQ(view()->finishObjectDrag(KrPoint(100, 140), 0), 1);
  KrPoint gs, ge;
  bool startGlued = true, endGlued = true;
  ab->getGlueInfo(&gs, &ge, nullptr, nullptr, &startGlued, &endGlued);
  EXPECT_FALSE(startGlued);
  EXPECT_FALSE(endGlued);
  KrPoint ms, me;
  ends(ab, &ms, &me);
  sel()->clear(false);
  sel()->append(a);
  view()->commitMove(KrPoint(0, 50), true);
  ends(ab, &s, &e);
  EXPECT_EQ(s.x, ms.x);
  EXPECT_EQ(s.y, ms.y);
  EXPECT_EQ(e.x, me.x);
  EXPECT_EQ(e.y, me.y);
  sel()->clear(false);
  view()->pointerState = 0;
}


// A shape in the ring lets go of the connectors glued to it; a connector in
// the ring lets go of both its shapes.
TEST_F(KwpViewObjectCommitTest, UngluingARingFreesItsConnectors) {
  KwpFrame* a = shape(951, KrRect(1000, 1000, 3000, 2000), kKwpFramePicture);
  KwpFrame* b = shape(952, KrRect(6000, 1000, 8000, 2000), kKwpFramePicture);
  // Two lines between a's right side and b's left side, one each way.
  auto line = [&](int32_t id, const KrPoint& from, const KrPoint& to) {
    KwpFrame* l = shape(id, KrRect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                                   std::max(from.y, to.y)),
                        kKwpFrameLine);
    auto* ends = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(l));
    EXPECT_NE(ends, nullptr);
    if (ends != nullptr)
      ends->setPoints(KrPoint(from.x - l->m_rect.left, from.y - l->m_rect.top),
                      KrPoint(to.x - l->m_rect.left, to.y - l->m_rect.top));
    return l;
  };
  KwpFrame* ab = line(953, KrPoint(3000, 1500), KrPoint(6000, 1500));
  KwpFrame* ba = line(954, KrPoint(6000, 1500), KrPoint(3000, 1500));
  view()->pointerState = 7;  // gluing happens during a resize drag
  ASSERT_EQ(ab->glue(a, 1, true), 1);
  ASSERT_EQ(ab->glue(b, 3, false), 1);
  ASSERT_EQ(ba->glue(b, 3, true), 1);
  ASSERT_EQ(ba->glue(a, 1, false), 1);
  view()->pointerState = 0;
  KwpObjRing shapes;
  shapes.append(a);
  view()->unglueRing(&shapes);
  shapes.clear(false);
  EXPECT_FALSE(ab->isStartGlued());
  EXPECT_TRUE(ab->isEndGlued()) << "b was not in the ring";
  EXPECT_FALSE(ba->isEndGlued());
  EXPECT_TRUE(ba->isStartGlued());
  KwpObjRing connectors;
  connectors.append(ba);
  view()->unglueRing(&connectors);
  connectors.clear(false);
  EXPECT_FALSE(ba->isStartGlued());
  EXPECT_TRUE(ab->isEndGlued()) << "ab was not in the ring";
  view()->unglueRing(nullptr);
}

TEST_F(KwpViewObjectCommitTest, OneAxisMovesAndAspectKeepingPictureResizes) {
  KwpFrame* pic = shape(1001, KrRect(1500, 1500, 3500, 2500), kKwpFramePicture);
  sel()->append(pic);
  view()->editFrame = pic;
  view()->editPage = page;
  KwpViewEnv& env = KwpViewEnv::current();
  // From (100, 100) to (160, 130) along one axis: x only (60 pixels, 900
  // twips); then mostly down: y only.
  view()->pointerState = 6;
  env.pressPoint = KrPoint(100, 100);
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(160, 130), 1), 1);
  EXPECT_EQ(pic->m_rect, KrRect(2400, 1500, 4400, 2500));
  // Key state 4097 copies along one axis: the picture stays and its copy
  // lands below it.
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(110, 140), 4097), 1);
  EXPECT_EQ(pic->m_rect, KrRect(2400, 1500, 4400, 2500));
  KwpFrame* copy = doc()->m_floatFrames.last();
  ASSERT_NE(copy, pic);
  EXPECT_EQ(copy->m_rect, KrRect(2400, 2100, 4400, 3100));
  sel()->clear(false);
  sel()->append(pic);
  // A picture 2,000 by 1,000 dragged by its bottom-right corner straight
  // down keeps 2 : 1; with key state 17 it follows the pointer freely.
  view()->pointerState = 7;
  env.anchorCode = 6;
  KrRect s = pic->m_rect;
  view()->docToScreenRect(page, &s);
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(s.right, s.bottom + 40), 0), 1);
  const int32_t w = pic->m_rect.right - pic->m_rect.left, h = pic->m_rect.bottom - pic->m_rect.top;
  EXPECT_NEAR(static_cast<double>(w) / h, 2.0, 0.05);
  EXPECT_GT(w, 2000);
  s = pic->m_rect;
  view()->docToScreenRect(page, &s);
  env.anchorCode = 6;
  EXPECT_EQ(view()->finishObjectDrag(KrPoint(s.right, s.bottom + 40), 17), 1);
  EXPECT_NEAR(pic->m_rect.right - pic->m_rect.left, w, 15);
  EXPECT_GT(pic->m_rect.bottom - pic->m_rect.top, h + 500);
}

}  // namespace

namespace {

// Cropping a picture from its sides: the frame shrinks to the cut (along its
// own axes when turned), the picture's crop grows so that what stays shows
// where it was, and one undo step puts frame and crop back.
TEST_F(KwpViewObjectCommitTest, CroppingAPictureCutsItsFrameAndUndoesExactly) {
  struct Case {
    const char* name;
    int32_t angle;
    int32_t cut[4];   // percent: left, top, right, bottom
    KrRect rect;      // of the frame after the cut
    double crop[4];   // fractions of the picture: left, top, right, bottom
  };
  const Case cases[] = {
      {"each side", 0, {10, 20, 30, 0}, {1200, 1200, 2400, 2000}, {0.1, 0.2, 0.3, 0.0}},
      {"widened", 0, {-50, 0, 0, 0}, {0, 1000, 3000, 2000}, {-0.5, 0.0, 0.0, 0.0}},
      {"half a turn: the frame's left is the page's right", 180, {50, 0, 0, 0}, {1000, 1000, 2000, 2000},
       {0.5, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_undo.resetUndoData();
    KwpFrame* f = shape(200, KrRect(1000, 1000, 3000, 2000), kKwpFrameTextBox);
    KrPictureFormat* picture = f->shapeFormat()->picture();
    f->setRotation(c.angle);
    sel()->clear(false);
    sel()->append(f);
    ASSERT_TRUE(view()->cropPicture(f, c.cut[0], c.cut[1], c.cut[2], c.cut[3]));
    EXPECT_EQ(f->m_rect, c.rect);
    const KrCropRect& got = picture->cropRect();
    EXPECT_EQ(got.set, 1);
    EXPECT_NEAR(got.left, c.crop[0], 1e-3);
    EXPECT_NEAR(got.top, c.crop[1], 1e-3);
    EXPECT_NEAR(got.right, c.crop[2], 1e-3);
    EXPECT_NEAR(got.bottom, c.crop[3], 1e-3);
    ASSERT_NE(doc()->m_undo.undo(doc(), view()), 0);
    EXPECT_EQ(f->m_rect, KrRect(1000, 1000, 3000, 2000));
    EXPECT_EQ(picture->cropRect().left, 0.0);
    EXPECT_EQ(picture->cropRect().right, 0.0);
    ASSERT_NE(doc()->m_undo.redo(doc(), view()), 0);
    EXPECT_EQ(f->m_rect, c.rect);
    EXPECT_NEAR(picture->cropRect().left, c.crop[0], 1e-3);
    sel()->clear(false);
    doc()->m_floatFrames.unlink(f);
    delete f;
  }
  // Refused, nothing changed: sides past their range, an axis cut away,
  // no cut, a frame without a picture, a locked picture.
  KwpFrame* p = shape(300, KrRect(1000, 1000, 3000, 2000), kKwpFrameTextBox);
  p->shapeFormat()->picture();
  KwpFrame* plain = shape(301, KrRect(4000, 1000, 5000, 2000), kKwpFrameTextBox);
  const int32_t refused[][4] = {{100, 0, 0, 0}, {-1001, 0, 0, 0}, {50, 0, 50, 0}, {0, 60, 0, 40}, {0, 0, 0, 0}};
  for (const auto& r : refused) {
    EXPECT_FALSE(view()->cropPicture(p, r[0], r[1], r[2], r[3])) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
  }
  EXPECT_EQ(p->m_rect, KrRect(1000, 1000, 3000, 2000));
  EXPECT_EQ(p->shapeFormat()->picture()->cropRect().set, 0);
  EXPECT_FALSE(view()->cropPicture(plain, 10, 0, 0, 0));
  p->m_nFlags2 = static_cast<uint8_t>(p->m_nFlags2 | 0x20);
  EXPECT_FALSE(view()->cropPicture(p, 10, 0, 0, 0));
  EXPECT_FALSE(view()->cropPicture(nullptr, 10, 0, 0, 0));
}

}  // namespace

namespace {

// A cropped floating picture takes its offsets from its anchor for its new
// corner; a cropped picture in the text line lays out its line again.
TEST_F(KwpViewObjectCommitTest, ACroppedPictureKeepsItsPlaceAndItsLine) {
  KwpFrame* f = shape(210, KrRect(1000, 1000, 3000, 2000), kKwpFrameTextBox);
  f->shapeFormat()->picture();
  f->m_nHAnchor = 1;  // from the page's margin
  f->computeAnchorOffsets();
  ASSERT_TRUE(view()->cropPicture(f, 25, 0, 0, 0));
  EXPECT_EQ(f->m_rect.left, 1500);
  EXPECT_EQ(f->m_nAnchorOffsetX, f->m_rect.left - page->getLeftMargin());

  KwpFrame* holder = shape(211, KrRect(2000, 3000, 8000, 6000));
  KwpLine* anchor = makeLine("text around");
  holder->linkedText()->append(anchor);
  KwpFrame* g = shape(212, KrRect(0, 0, 1000, 1000), kKwpFrameTextBox);
  g->shapeFormat()->picture();
  g->m_nFlags1 = static_cast<uint8_t>(g->m_nFlags1 | 0x01);
  g->m_pAnchorLine = anchor;
  KwpLineState::setPending(anchor, true);
  ASSERT_TRUE(view()->cropPicture(g, 0, 0, 30, 0));
  EXPECT_FALSE(KwpLineState::pending(anchor));
  g->m_pAnchorLine = nullptr;
}

// A move drag let go with the copy modifier leaves the selection where it
// was and drops a copy at the drag's end, selected, as one undo step, each
// time it is done.
TEST_F(KwpViewObjectCommitTest, ACopyDragDropsACopyAndLeavesTheOriginal) {
  KwpFrame* a = shape(401, KrRect(1440, 1440, 4440, 2940));
  struct Case {
    int32_t keyState;
    KrPoint release;  // pressed at (50, 50)
    KrRect copy;
  };
  const Case cases[] = {
      {4096, {150, 70}, {2940, 1740, 5940, 3240}},  // 100 and 20 pixels: 1,500 and 300 twips
      {4096, {30, 90}, {1140, 2040, 4140, 3540}},   // left 20 and down 40 pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyState);
    sel()->clear(false);
    sel()->append(a);
    const int32_t before = doc()->m_floatFrames.getCount();
    KwpViewEnv::current().pressPoint = KrPoint(50, 50);
    view()->pointerState = 6;
    ASSERT_EQ(view()->finishObjectDrag(c.release, c.keyState), 1);
    EXPECT_EQ(a->m_rect, KrRect(1440, 1440, 4440, 2940)) << "the original stays";
    ASSERT_EQ(doc()->m_floatFrames.getCount(), before + 1);
    KwpFrame* copy = doc()->m_floatFrames.last();
    EXPECT_NE(copy, a);
    EXPECT_NE(copy->m_nId, a->m_nId);
    EXPECT_EQ(copy->m_nType, a->m_nType);
    EXPECT_EQ(copy->m_rect, c.copy);
    ASSERT_NE(copy->shapeFormat(), nullptr);
    EXPECT_NE(copy->shapeFormat(), a->shapeFormat()) << "the copy has a format of its own";
    ASSERT_EQ(sel()->getCount(), 1);
    EXPECT_EQ(sel()->firstItem(), copy);
    ASSERT_NE(doc()->m_undo.undo(doc(), view()), 0);
    EXPECT_EQ(doc()->m_floatFrames.getCount(), before);
    EXPECT_EQ(doc()->m_floatFrames.last(), a);
  }
  // Without the modifier the drag moves the frame itself.
  sel()->clear(false);
  sel()->append(a);
  view()->pointerState = 6;
  KwpViewEnv::current().pressPoint = KrPoint(50, 50);
  ASSERT_EQ(view()->finishObjectDrag(KrPoint(150, 70), 0), 1);
  EXPECT_EQ(a->m_rect, KrRect(2940, 1740, 5940, 3240));
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 1);
}

}  // namespace

namespace {

// The selected picture goes into a fresh clipboard folder as a clip image
// named after its frame, with the permissions of an ordinary new file; a
// frame that is no picture, two selected frames or a short buffer write
// nothing.
TEST_F(KwpViewObjectCommitTest, TheSelectedPictureBecomesAClipImageFile) {
  char dir[] = "/tmp/kwpclipXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char saved[kBClipboardCapacity];
  std::memcpy(saved, g_BufClipboardPath, sizeof saved);
  std::snprintf(g_BufClipboardPath, sizeof g_BufClipboardPath, "%s", dir);
  KwpFrame* pic = shape(7, KrRect(1440, 1440, 2880, 2160), kKwpFramePicture);
  KwpFrame* box = shape(8, KrRect(4000, 1440, 5000, 2000));
  view()->setResolution(96, 96);
  char path[1024] = "x";
  sel()->append(pic);
  ASSERT_EQ(view()->writeClipImage(path, sizeof path), 1);
  const std::string p(path);
  EXPECT_EQ(p.rfind(std::string(dir) + "/koclip1/", 0), 0u) << p;
  EXPECT_EQ(p.substr(p.size() - 14), "/clipimg07.jpg") << p;
  struct stat st {};
  ASSERT_EQ(::stat(path, &st), 0);
  EXPECT_GT(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0111, 0u) << "no execute bits";
  EXPECT_NE(st.st_mode & 0777, 0777u);
  // A picture the document keeps with 256 colours stays a PNG, at the
  // frame's size at 100 %.
  KrDib* kept = KrDibNew();
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(kept->create(40, 20, 8), 0);
  PictureCacheEntry* entry = new PictureCacheEntry();
  entry->set(0, kept, 0);
  const uint32_t id = doc()->m_pictures.addEntry(entry);
  ASSERT_NE(id, 0u);
  KwpFrame* gif = shape(9, KrRect(1440, 3000, 2880, 3720), kKwpFramePicture);
  gif->shapeFormat()->picture()->m_nPictureId = id;
  sel()->clear(false);
  sel()->append(gif);
  ASSERT_EQ(view()->writeClipImage(path, sizeof path), 1);
  const std::string png(path);
  EXPECT_EQ(png.substr(png.size() - 14), "/clipimg09.png") << png;
  std::vector<uint8_t> bytes;
  if (FILE* in = std::fopen(path, "rb")) {
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
  }
  KrImageInfo info;
  ASSERT_NE(PngReadInfoFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), &info), 0);
  EXPECT_EQ(info.width, 96);
  EXPECT_EQ(info.height, 48);
  // A cached picture that let its pixels go is decoded from the bytes it
  // keeps, not drawn: still the 256-colour PNG at the frame's size, from
  // encoded bytes and from a bare bitmap alike.
  KrDib source;
  ASSERT_NE(source.create(40, 20, 8), 0);
  struct Kept {
    const char* what;
    bool bare;
    int32_t id;
  } keptCases[] = {{"encoded", false, 10}, {"bare bitmap", true, 11}};
  for (const Kept& c : keptCases) {
    SCOPED_TRACE(c.what);
    int32_t encodedSize = 0;
    uint8_t* encoded = nullptr;
    if (c.bare) {
      encodedSize = KrDibBlockSize(source.dib());
      encoded = static_cast<uint8_t*>(KrMalloc(encodedSize));
      ASSERT_NE(encoded, nullptr);
      std::memcpy(encoded, source.dib(), static_cast<size_t>(encodedSize));
    } else {
      encoded = source.encode(kImagePng, &encodedSize, 0);
    }
    ASSERT_NE(encoded, nullptr);
    KrDib* bare = KrDibNew();
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->setSourceData(encoded, static_cast<uint32_t>(encodedSize), 0xFFFFFFFF, 0, 0), 1);
    ASSERT_EQ(bare->bits(), nullptr);
    if (c.bare) EXPECT_EQ(bare->sourceKind(), kImageDib);
    PictureCacheEntry* bytesOnly = new PictureCacheEntry();
    bytesOnly->set(0, bare, 0);
    const uint32_t bytesId = doc()->m_pictures.addEntry(bytesOnly);
    ASSERT_NE(bytesId, 0u);
    KwpFrame* fromBytes = shape(c.id, KrRect(1440, 4000, 2880, 4720), kKwpFramePicture);
    fromBytes->shapeFormat()->picture()->m_nPictureId = bytesId;
    sel()->clear(false);
    sel()->append(fromBytes);
    ASSERT_EQ(view()->writeClipImage(path, sizeof path), 1);
    const std::string decodedPath(path);
    EXPECT_EQ(decodedPath.substr(decodedPath.size() - 14), "/clipimg" + std::to_string(c.id) + ".png")
        << decodedPath;
  }
  sel()->clear(false);
  sel()->append(pic);
  // Nothing written, and the path left empty.
  char small[8] = "x";
  EXPECT_EQ(view()->writeClipImage(small, sizeof small), 0);
  EXPECT_EQ(small[0], '\0');
  sel()->append(box);
  EXPECT_EQ(view()->writeClipImage(path, sizeof path), 0);
  EXPECT_EQ(path[0], '\0');
  sel()->clear(false);
  sel()->append(box);
  EXPECT_EQ(view()->writeClipImage(path, sizeof path), 0);
  std::memcpy(g_BufClipboardPath, saved, sizeof saved);
  std::filesystem::remove_all(dir);
}

// A table whose corner would land strictly inside another floating table
// is not moved, and the refusal records nothing; a move beside it goes.
TEST_F(KwpViewObjectCommitTest, ATableDoesNotMoveIntoAnotherTable) {
  shape(301, KrRect(4000, 4000, 9000, 8000), kKwpFrameTable);
  KwpFrame* moving = shape(302, KrRect(1000, 1000, 2000, 2000), kKwpFrameTable);
  sel()->append(moving);
  KwpViewEnv::current().pressPoint = KrPoint(0, 0);
  view()->commitMove(KrPoint(201, 300), true);  // the corner at (4015, 5500): inside
  EXPECT_EQ(moving->m_rect, KrRect(1000, 1000, 2000, 2000));
  EXPECT_EQ(doc()->m_undo.undo(doc(), view()), 0) << "a refused move is no step";
  // The corner on the other table's left edge is not inside it.
  view()->commitMove(KrPoint(200, 300), true);
  EXPECT_EQ(moving->m_rect, KrRect(4000, 5500, 5000, 6500));
}

// A table resized to nearly nothing keeps 214 twips for each column and
// each row; a table already smaller than that is not grown by the drag.
TEST_F(KwpViewObjectCommitTest, AResizedTableKeepsItsSmallestCells) {
  struct Case {
    const char* name;
    KrRect rect;
    int32_t rows, columns;
    int32_t width, height;  // afterwards
  } cases[] = {
      {"three columns, two rows", KrRect(1500, 1500, 6000, 4000), 2, 3, 3 * 214, 2 * 214},
      {"already narrower", KrRect(1500, 1500, 1800, 4000), 1, 2, 300, 214},
  };
  KwpViewEnv& env = KwpViewEnv::current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame* t = KwpTableSelection::createTableFrame(doc(), page, doc()->issueFrameId(), c.rect, c.rows, c.columns);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->table(), nullptr);
    doc()->m_floatFrames.insertByOrder(t, kKwpOrderAppend);
    const KrRect before = t->m_rect;
    sel()->clear(false);
    sel()->append(t);
    view()->editFrame = t;
    view()->editPage = page;
    view()->pointerState = 7;
    env.anchorCode = 6;  // the top-left corner stays
    KrPoint to(before.left + 15, before.top + 15);
    view()->docToScreenPoint(page, &to);
    EXPECT_EQ(view()->finishObjectDrag(to), 1);
    EXPECT_EQ(t->m_rect.left, before.left);
    EXPECT_EQ(t->m_rect.top, before.top);
    EXPECT_EQ(t->m_rect.right - t->m_rect.left, c.width);
    // The rows keep at least the floor, and the height their text needs:
    // the frame ends with its cells.
    EXPECT_GE(t->m_rect.bottom - t->m_rect.top, c.height);
    int32_t cellsRight = INT32_MIN, cellsBottom = INT32_MIN;
    for (KwpRow* r = t->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
        cellsRight = std::max(cellsRight, cell->m_pFrame->m_rect.right);
        cellsBottom = std::max(cellsBottom, cell->m_pFrame->m_rect.bottom);
      }
    }
    EXPECT_EQ(cellsRight, t->m_rect.right);
    EXPECT_EQ(cellsBottom, t->m_rect.bottom);
  }
  sel()->clear(false);
}

// A turned text frame stops growing with its text, also one that cannot
// turn and keeps its angle.
TEST_F(KwpViewObjectCommitTest, TurningTextFramesStopsTheirGrowth) {
  KwpFrame* box = shape(401, KrRect(1440, 1440, 4440, 2940));
  box->m_nFlags3 = static_cast<uint8_t>(box->m_nFlags3 | 0x10);
  sel()->append(box);
  const int32_t before = NormalizeAngle360(box);
  view()->commitRotation(sel(), 30, true);
  EXPECT_EQ(box->m_nFlags3 & 0x10, 0);
  if (!box->isRotatable()) EXPECT_EQ(NormalizeAngle360(box), before);
}

}  // namespace

static bool SamePoint(const KrPoint& a, const KrPoint& b) { return a.x == b.x && a.y == b.y; }

TEST_F(KwpViewObjectCommitTest, ALineEndGrabbedAtItsHandleGluesToTheSiteItIsDraggedOnto) {
  KwpFrame* a = shape(911, KrRect(4000, 1000, 6000, 2000), kKwpFramePicture);
  KwpFrame* l = shape(912, KrRect(1000, 1000, 3000, 2000), kKwpFrameLine);
  auto* content = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(l));
  ASSERT_NE(content, nullptr);
  content->setPoints(KrPoint(0, 0), KrPoint(2000, 1000));
  sel()->append(l);
  KwpPointerState rec;
  auto press = [&](const KrPoint& at, int32_t handle) {
    view()->pointerState = 0;
    view()->dragLineStart = view()->dragLineEnd = 9;
    rec.reset();
    rec.hitPage = page;
    rec.hitFrame = l;
    rec.handleCode = handle;
    rec.docPoint = at;
    rec.pressPoint = at;
    view()->docToScreenPoint(page, &rec.pressPoint);
    return view()->startResize(nullptr, nullptr, &rec);
  };
  // The bottom-right handle sits on the line's end: within 2 twips on both
  // axes the end is grabbed, 3 twips off nothing; the top-left one grabs
  // the start.
  struct Case {
    KrPoint at;
    int32_t handle;
    uint8_t start, end;
  } cases[] = {
      {{3000, 2000}, 8, 0, 1}, {{3002, 1998}, 8, 0, 1}, {{3003, 2000}, 8, 0, 0},
      {{1000, 1000}, 6, 1, 0}, {{998, 1002}, 6, 1, 0},  {{1000, 997}, 6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    ASSERT_EQ(press(c.at, c.handle), 1);
    EXPECT_EQ(view()->pointerState, 7);
    EXPECT_EQ(view()->dragLineStart, c.start);
    EXPECT_EQ(view()->dragLineEnd, c.end);
    EXPECT_PRED2(SamePoint, view()->lineStart, KrPoint(1000, 1000));
    EXPECT_PRED2(SamePoint, view()->lineEnd, KrPoint(3000, 2000));
    EXPECT_PRED2(SamePoint, view()->lineEndMoved, view()->lineEnd);
  }

  // The end dragged onto the shape near its left site (4000, 1500) glues
  // there and the pointer is put on the site.
  ASSERT_EQ(press(KrPoint(3000, 2000), 8), 1);
  auto over = [&](const KrPoint& at) {
    KrPoint screen = at;
    view()->docToScreenPoint(page, &screen);
    rec.currentPoint = screen;
    return view()->snapConnectorEnd(&rec);
  };
  auto endGlued = [&]() {
    KrPoint gs, ge;
    bool sg = false, eg = false;
    l->getGlueInfo(&gs, &ge, nullptr, nullptr, &sg, &eg);
    EXPECT_FALSE(sg);
    return eg;
  };
  EXPECT_EQ(over(KrPoint(4100, 1600)), 1);
  EXPECT_EQ(rec.snapTarget, a);
  EXPECT_TRUE(endGlued());
  KrPoint site(4000, 1500);
  view()->docToScreenPoint(page, &site);
  EXPECT_PRED2(SamePoint, rec.currentPoint, site);
  EXPECT_PRED2(SamePoint, view()->lineEndMoved, KrPoint(4000, 1500));
  // On the shape but beyond the reach of every site (26 pixels, 390
  // twips): let go.
  EXPECT_EQ(over(KrPoint(5000, 1500)), 0);
  EXPECT_EQ(rec.snapTarget, a);
  EXPECT_FALSE(endGlued());
  EXPECT_EQ(over(KrPoint(4100, 1600)), 1);
  // Off every shape: no target, let go.
  EXPECT_EQ(over(KrPoint(3000, 5000)), 0);
  EXPECT_EQ(rec.snapTarget, nullptr);
  EXPECT_FALSE(endGlued());
  // Outside an end drag nothing is glued.
  view()->pointerState = 6;
  EXPECT_EQ(over(KrPoint(4100, 1600)), 0);
  EXPECT_FALSE(endGlued());

  // A drag of the shape starts by noting the glued connector's ends.
  view()->pointerState = 7;
  ASSERT_EQ(over(KrPoint(4100, 1600)), 1);
  sel()->clear(false);
  sel()->append(a);
  view()->pointerState = 0;
  rec.reset();
  rec.hitPage = page;
  rec.hitFrame = a;
  rec.handleCode = 10;
  ASSERT_EQ(view()->startRotation(nullptr, nullptr, &rec), 1);
  ASSERT_EQ(view()->rectList.size(), 1u);
  EXPECT_EQ(view()->rectList[0].id, l->m_nId);
  EXPECT_PRED2(SamePoint, view()->rectList[0].start, KrPoint(1000, 1000));
  EXPECT_PRED2(SamePoint, view()->rectList[0].end, KrPoint(3000, 2000));
  // The commit uses them up.
  view()->commitConnectors(sel(), false);
  EXPECT_TRUE(view()->rectList.empty());
  sel()->clear(false);
  view()->pointerState = 0;
}

namespace {

// The object under a point: a frame whose box holds it; while the document
// has pen annotations, only an annotation within 52 pixels (780 twips at
// 15 twips a pixel) of its box.
TEST_F(KwpViewObjectCommitTest, ThePointPicksAPenAnnotationWithinItsMargin) {
  KwpFrame* box = shape(21, KrRect(1440, 1440, 2880, 2160));
  auto at = [&](int32_t x, int32_t y) {
    KrPoint p(x, y);
    view()->docToScreenPoint(page, &p);
    return view()->objectAt(p.x, p.y);
  };
  EXPECT_EQ(at(2000, 1800), box);
  EXPECT_EQ(at(3500, 1800), nullptr);

  KwpFrame* ink = shape(22, KrRect(6000, 3000, 6100, 3100), kKwpFrameInk);
  struct Case {
    const char* what;
    int32_t x, y;
    KwpFrame* want;
  } cases[] = {
      {"on the stroke's box", 6050, 3050, ink},
      {"500 twips right of it", 6600, 3050, ink},
      {"700 twips above it", 6050, 2300, ink},
      {"1000 twips left of it", 5000, 3050, nullptr},
      {"inside the plain box", 2000, 1800, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.want) << c.what;

  // A pen-drawn shape counts as an annotation too.
  ink->m_nType = kKwpFrameTextBox;
  EXPECT_EQ(at(6600, 3050), nullptr);
  box->m_nPenFlags = KwpFrame::kPenDrawing;
  EXPECT_EQ(at(3500, 1800), box);
}

}  // namespace
