// Deleting the selected floating frames: one undo step that puts every
// frame back at its place in the stacking order, selected; redo takes them
// out again; connectors glued to a deleted frame let go of it, and a
// deleted connector leaves no pointer behind in the frames it was glued to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoObjects.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

class KwpViewObjectDeleteTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    view()->setResolution(96, 96);
    view()->zoom = 10000;
    KwpViewEnv::current() = KwpViewEnv();
  }
  void TearDown() override {
    KwpViewEnv::current() = KwpViewEnv();
    KwpDocTestBase::TearDown();
  }
  KwpView* view() { return &doc()->m_view; }
  KwpObjRing* sel() { return &doc()->m_selFrames; }

  KwpFrame* shape(int32_t id, const KrRect& r, uint8_t type = kKwpFramePicture) {
    KwpFrame* f = doc()->createFrame(type);
    f->setContent(f->createContent(type));
    f->setId(id, 0);
    f->m_rect = r;
    f->setShapeFormat(KwpLinkCreateShapeFormat(&f->m_rect));
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // A line from s to e (page twips).
  KwpFrame* line(int32_t id, const KrPoint& s, const KrPoint& e) {
    KwpFrame* l = shape(id, KrRect(std::min(s.x, e.x), std::min(s.y, e.y), std::max(s.x, e.x), std::max(s.y, e.y)),
                        kKwpFrameLine);
    auto* p = dynamic_cast<KwpLineShape*>(KrDrawShape::ofFrame(l));
    EXPECT_NE(p, nullptr);
    if (p != nullptr)
      p->setPoints(KrPoint(s.x - l->m_rect.left, s.y - l->m_rect.top),
                   KrPoint(e.x - l->m_rect.left, e.y - l->m_rect.top));
    return l;
  }
  std::vector<int32_t> order() {
    std::vector<int32_t> ids;
    const KwpFrameList& list = doc()->m_floatFrames;
    for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) ids.push_back(f->m_nId);
    return ids;
  }
  std::vector<int32_t> selectedIds() {
    std::vector<int32_t> ids;
    for (KwpObjNode* n = sel()->firstNode(); n != nullptr; n = sel()->nextNode(n)) ids.push_back(n->item->m_nId);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  KwpPage* page = nullptr;
};

TEST_F(KwpViewObjectDeleteTest, DeletedFramesComeBackInTheirPlacesAndGoAgainOnRedo) {
  // Frames taken from the middle, the end and the front of the list, in
  // any selection order.
  struct Case {
    std::vector<int32_t> selected;
    std::vector<int32_t> left;
  };
  const Case cases[] = {
      {{12}, {11, 13, 14}},
      {{14, 12}, {11, 13}},
      {{11, 14}, {12, 13}},
      {{13, 11, 12, 14}, {}},
  };
  const std::vector<int32_t> all = {11, 12, 13, 14};
  for (int32_t i = 0; i < 4; ++i) shape(11 + i, KrRect(1000 + 2000 * i, 1000, 2500 + 2000 * i, 2000));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.selected));
    sel()->clear(false);
    std::vector<KrRect> rects;
    for (int32_t id : c.selected) {
      KwpFrame* f = doc()->findFrameById(id);
      ASSERT_NE(f, nullptr);
      sel()->append(f);
      rects.push_back(f->m_rect);
    }
    view()->deleteSelection(true);
    EXPECT_EQ(order(), c.left);
    EXPECT_EQ(sel()->firstNode(), nullptr);
    ASSERT_NE(doc()->m_undo.topUndo(), nullptr);
    EXPECT_EQ(doc()->m_undo.topUndo()->kind, 2050) << "the kind the host reads back";
    for (int32_t id : c.selected) EXPECT_EQ(doc()->findFrameById(id), nullptr) << id;

    ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
    EXPECT_EQ(order(), all);
    std::vector<int32_t> wanted = c.selected;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(selectedIds(), wanted) << "the frames come back selected";
    for (size_t k = 0; k < c.selected.size(); ++k) {
      KwpFrame* f = doc()->findFrameById(c.selected[k]);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->storedPage(), page);
      EXPECT_EQ(f->m_rect, rects[k]);
    }

    ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
    EXPECT_EQ(order(), c.left);
    ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
    EXPECT_EQ(order(), all);
  }
  // The history still holds a deleted frame when the document goes: it is
  // freed with it, once.
  sel()->clear(false);
  sel()->append(doc()->findFrameById(13));
  view()->deleteSelection(true);
  EXPECT_EQ(order(), (std::vector<int32_t>{11, 12, 14}));
}

TEST_F(KwpViewObjectDeleteTest, WithoutARecordTheFramesAreDestroyedAndTheHistoryDropped) {
  KwpFrame* a = shape(21, KrRect(1000, 1000, 2000, 2000));
  shape(22, KrRect(3000, 1000, 4000, 2000));
  sel()->append(a);
  view()->deleteSelection(true);
  ASSERT_TRUE(doc()->m_undo.canUndo());
  sel()->append(doc()->findFrameById(22));
  view()->selectionHandles.markerState = 2;
  view()->deleteSelection(false);
  EXPECT_TRUE(order().empty());
  EXPECT_EQ(view()->selectionHandles.markerState, 0) << "no handles stay for frames that are gone";
  EXPECT_FALSE(doc()->m_undo.canUndo()) << "the earlier step no longer fits the document";
  // With nothing selected nothing happens.
  view()->deleteSelection(true);
  EXPECT_FALSE(doc()->m_undo.canUndo());
}

TEST_F(KwpViewObjectDeleteTest, ConnectorsLetGoOfDeletedFrames) {
  KwpFrame* a = shape(31, KrRect(1000, 1000, 3000, 2000));
  KwpFrame* b = shape(32, KrRect(6000, 1000, 8000, 2000));
  KwpFrame* ab = line(33, KrPoint(3000, 1500), KrPoint(6000, 1500));
  KwpFrame* c = shape(34, KrRect(1000, 5000, 3000, 6000));
  KwpFrame* ca = line(35, KrPoint(2000, 5000), KrPoint(2000, 2000));
  view()->pointerState = 7;
  ASSERT_EQ(ab->glue(a, 1, true), 1);
  ASSERT_EQ(ab->glue(b, 3, false), 1);
  ASSERT_EQ(ca->glue(c, 0, true), 1);
  ASSERT_EQ(ca->glue(a, 2, false), 1);
  view()->pointerState = 0;

  // b goes for good: ab's end no longer names it, its start stays on a.
  sel()->append(b);
  view()->deleteSelection(false);
  EXPECT_EQ(ab->m_connectorEnd.frame, nullptr);
  EXPECT_EQ(ab->m_connectorStart.frame, a);
  // The connector ca goes for good: a and c keep no record of it, so
  // moving them touches nothing freed.
  sel()->append(ca);
  view()->deleteSelection(false);
  int32_t toCa = 0;
  for (const KwpFrame* f : {a, c})
    for (KrList::Node* n = f->m_connectors.firstNode(); n != nullptr; n = n->next)
      if (static_cast<const KwpConnection*>(n->item)->connectorId == 35) ++toCa;
  EXPECT_EQ(toCa, 0);
  sel()->append(a);
  sel()->append(c);
  KwpViewEnv::current().pressPoint = KrPoint(0, 0);
  view()->commitMove(KrPoint(20, 0), true);
  EXPECT_EQ(a->m_rect.left, 1300);
  EXPECT_EQ(order(), (std::vector<int32_t>{31, 33, 34}));
}

// A capture copies the selected frames into a block of its own: the
// copies are on no page, glued to nothing, and the originals stay as they
// were; a single copy loses its inline placement and anchor.
TEST_F(KwpViewObjectDeleteTest, CaptureCopiesTheSelectedFrames) {
  KwpFrame* a = shape(41, KrRect(1000, 1000, 3000, 2000));
  KwpFrame* b = shape(42, KrRect(6000, 1000, 8000, 2000));
  KwpFrame* ab = line(43, KrPoint(3000, 1500), KrPoint(6000, 1500));
  view()->pointerState = 7;
  ASSERT_EQ(ab->glue(a, 1, true), 1);
  ASSERT_EQ(ab->glue(b, 3, false), 1);
  view()->pointerState = 0;
  EXPECT_EQ(view()->captureSelection(), nullptr) << "nothing selected";

  sel()->append(a);
  sel()->append(ab);
  KwpClipBlock* block = view()->captureSelection();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->kind, KwpClipBlock::kObjects);
  EXPECT_EQ(block->pageNumber, 1);
  ASSERT_NE(block->frames, nullptr);
  ASSERT_EQ(block->frames->getCount(), 2);
  std::vector<KrRect> rects;
  for (KwpFrame* f = block->frames->first(); f != nullptr; f = block->frames->next(f)) {
    EXPECT_TRUE(f != a && f != ab);
    EXPECT_EQ(f->storedPage(), nullptr);
    EXPECT_EQ(f->m_connectorStart.frame, nullptr);
    EXPECT_EQ(f->m_connectorEnd.frame, nullptr);
    EXPECT_EQ(f->m_connectors.firstNode(), nullptr);
    rects.push_back(f->m_rect);
  }
  EXPECT_EQ(rects, (std::vector<KrRect>{a->m_rect, ab->m_rect}));
  EXPECT_EQ(ab->m_connectorStart.frame, a) << "the original stays glued";
  EXPECT_EQ(ab->m_connectorEnd.frame, b);
  EXPECT_EQ(order(), (std::vector<int32_t>{41, 42, 43}));
  delete block;

  sel()->clear(false);
  b->m_nFlags1 = static_cast<uint8_t>(b->m_nFlags1 | 0x01);
  sel()->append(b);
  block = view()->captureSelection();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->frames->getCount(), 1);
  EXPECT_FALSE(block->frames->first()->isInline());
  EXPECT_EQ(block->frames->first()->m_pAnchorLine, nullptr);
  EXPECT_TRUE(b->isInline());
  delete block;
}

}  // namespace

namespace {

// Clearing the selection drops the objects always; in an edited document
// with a caret it also ends a cell selection and takes the caret and its
// marks away, asking for a repaint.
TEST_F(KwpViewObjectDeleteTest, ClearingTheSelectionDropsObjectsCellsAndTheCaret) {
  KwpFrame* a = shape(51, KrRect(1000, 1000, 3000, 2000));
  KwpCaret* caret = view()->caret;
  ASSERT_NE(caret, nullptr);
  struct Case {
    const char* name;
    uint8_t viewKind;
    uint8_t caretMode;
    bool cells;
    uint8_t redraw;      // redrawKind after the call
    uint8_t caretAfter;  // the caret's mode after it
  };
  const Case cases[] = {
      {"a document with an object selected", 1, kKwpCaretInsert, false, 1, kKwpCaretNone},
      {"a slide with a cell block", 3, kKwpCaretNone, true, 1, kKwpCaretNone},
      {"a text range", 1, kKwpCaretText, false, 1, kKwpCaretNone},
      {"another view kind keeps the caret", 2, kKwpCaretInsert, false, 0, kKwpCaretInsert},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc()->m_nViewKind = c.viewKind;
    sel()->clear(false);
    if (!c.cells) sel()->append(a);
    if (c.cells) doc()->m_tableSel.setBlockFlag(1);
    caret->setMode(c.caretMode);
    caret->frame = a;
    view()->selectionHandles.markerState = 2;
    view()->selectionHandles.rectCount = 3;
    view()->redrawKind = 0;
    view()->clearSelection();
    EXPECT_EQ(sel()->getCount(), 0);
    EXPECT_FALSE(doc()->m_tableSel.hasBlock());
    EXPECT_EQ(view()->redrawKind, c.redraw);
    EXPECT_EQ(caret->mode, c.caretAfter);
    // Where the caret and its marks go, the frame it edited and the handles
    // the host draws go with them.
    const bool dropped = c.caretAfter == kKwpCaretNone;
    EXPECT_EQ(caret->frame, dropped ? nullptr : a);
    EXPECT_EQ(view()->selectionHandles.markerState, dropped ? 0 : 2);
    EXPECT_EQ(view()->selectionHandles.rectCount, dropped ? 0 : 3);
  }
  caret->frame = nullptr;
  caret->setMode(kKwpCaretNone);
  doc()->m_nViewKind = 1;
}

}  // namespace
