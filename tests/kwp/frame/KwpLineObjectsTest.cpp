// Objects anchored in lines: object cells resolved to frames, stale cells
// repaired, inline and floating objects told apart, and the space floating
// objects take around their lines.
#include <gtest/gtest.h>

#include "kwp/KwpModelFixture.h"
#include "common/geometry/KrRect.h"

namespace {

class KwpLineObjectsTest : public KwpModelTest {
 protected:
  // A floating frame (or inline with inlineBits) with an id in the
  // document's anchored frames.
  KwpFrame* anchored(uint8_t type, int32_t id, KrRect rect, uint8_t inlineBits = 0) {
    KwpFrame* f = makeFrame(type);
    f->setId(id, 0);
    f->m_rect = rect;
    f->m_nFlags1 = static_cast<uint8_t>((f->m_nFlags1 & ~0x03) | inlineBits);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // A line whose 'O' cells become object cells with the given ids, in order.
  static KwpLine* lineWith(const char* text, std::initializer_list<int32_t> ids, int paraPos = 3) {
    KwpLine* l = makeLine(text, 0, paraPos);
    auto id = ids.begin();
    for (int32_t i = 0; i < l->getCount() && id != ids.end(); ++i) {
      if (l->getAt(i)->code == 'O') l->getAt(i)->set(static_cast<uint16_t>(*id++), 0, kKwpCharObject, 0);
    }
    l->setFlag(kKwpLineHasObjects, 1);
    l->m_nTop = kKwpLineUnplaced;  // may hold objects
    return l;
  }
  static void setWrap(KwpFrame* f, int32_t value) {
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (value << 4));
  }
};

TEST_F(KwpLineObjectsTest, StaleCellsAreDroppedAndTheTableAnchorCorrected) {
  KwpFrame* table = anchored(kKwpFrameTable, 40, KrRect(0, 0, 100, 100));
  KwpLine* l = lineWith("aOOb", {999, 40});  // 999 names no frame
  EXPECT_EQ(l->findTableAnchor(doc(), false), table);
  EXPECT_EQ(l->getCount(), 3);
  EXPECT_EQ(table->m_pAnchorLine, l);
  EXPECT_EQ(table->m_nAnchorIndex, 1);
  KrTypedArray<uint16_t> indexes;
  EXPECT_EQ(l->collectTableAnchors(doc(), &indexes, false), 1);
  EXPECT_EQ(*indexes.elementAt(0), 1);
  EXPECT_EQ(l->firstObjectCell()->code, 40);
  EXPECT_EQ(l->lastObjectCell()->code, 40);
  l->m_nTop = 0;  // placed, laid out and without the object bit: none
  l->setFlag(kKwpLineHasObjects, 0);
  l->setFlag(kKwpLineNeedsLayout, 0);
  EXPECT_EQ(l->firstObjectCell(), nullptr);
  EXPECT_EQ(l->collectTableAnchors(doc(), &indexes, false), 0);
  EXPECT_EQ(l->collectTableAnchors(doc(), &indexes, true), 1);
  delete l;
}

TEST_F(KwpLineObjectsTest, WrapAnswerIsCachedUntilTheStateIsCleared) {
  KwpFrame* pic = anchored(kKwpFramePicture, 41, KrRect(0, 0, 100, 100));
  setWrap(pic, 1);
  KwpLine* l = lineWith("O\n", {41});
  EXPECT_TRUE(l->hasWrappingObjects());
  setWrap(pic, 0);
  EXPECT_TRUE(l->hasWrappingObjects());  // cached
  l->m_nState = static_cast<uint16_t>(l->m_nState & ~0x3000);
  EXPECT_FALSE(l->hasWrappingObjects());
  delete l;
}

TEST_F(KwpLineObjectsTest, ObjectOnlyLinesAndSingleInlineObjects) {
  anchored(kKwpFramePicture, 42, KrRect(0, 0, 100, 100));       // floating
  anchored(kKwpFramePicture, 43, KrRect(0, 0, 100, 100), 0x01);  // inline
  anchored(kKwpFramePicture, 44, KrRect(0, 0, 100, 100), 0x01);
  struct Case {
    const char* text;
    std::initializer_list<int32_t> ids;
    bool objectOnly, single, objectsThenMark;
  } cases[] = {
      {"O\n", {42}, true, false, true},
      {"O\n", {43}, false, true, false},
      {"OO\n", {43, 44}, false, false, false},
      {"aO\n", {43}, false, false, false},
      {"\n", {}, true, false, true},
  };
  for (const Case& c : cases) {
    KwpLine* l = lineWith(c.text, c.ids);
    l->setFlag(kKwpLineParaPos, 3);
    int32_t index = -1;
    EXPECT_EQ(l->isObjectOnlyLine(doc()), c.objectOnly) << c.text << " " << *c.ids.begin();
    EXPECT_EQ(l->findSingleInlineObject(&index, 0), c.single) << c.text;
    EXPECT_EQ(l->isObjectsThenParaMark(doc()), c.objectsThenMark) << c.text;
    delete l;
  }
  KwpLine* l = lineWith("O\n", {43});
  int32_t index = -1;
  EXPECT_FALSE(l->findSingleInlineObject(&index, kKwpFrameTable));
  EXPECT_TRUE(l->findSingleInlineObject(&index, kKwpFramePicture));
  EXPECT_EQ(index, 0);
  delete l;
}

TEST_F(KwpLineObjectsTest, LeftFlowingWidthCountsMargins) {
  KwpFrame* f = anchored(kKwpFramePicture, 45, KrRect(0, 0, 2000, 500));
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | (1 << 2));  // placement mode 1
  f->m_outerMargins[0] = 100;
  f->m_outerMargins[2] = 150;
  KwpFrame* g = anchored(kKwpFramePicture, 46, KrRect(0, 0, 700, 500));
  KwpLine* l = lineWith("OOa", {45, 46});
  EXPECT_EQ(l->leftFlowingWidth(3), 2250);
  EXPECT_EQ(l->leftFlowingWidth(0), 0);
  (void)g;
  delete l;
}

TEST_F(KwpLineObjectsTest, SpaceAboveAndBelowForLineRelativeObjects) {
  KwpFrame* f = anchored(kKwpFramePicture, 47, KrRect(0, 500, 100, 3000));
  f->m_nVAnchor = 2;
  f->m_nAnchorOffsetY = -400;
  KwpLine* l = lineWith("Oab", {47});
  l->m_nTop = 1000;
  EXPECT_EQ(l->spaceAboveForObjects(doc()), 400);
  EXPECT_EQ(l->spaceBelowForObjects(doc()), 3000 - (1000 + l->getHeight()));
  f->m_nVAnchor = 0;
  EXPECT_EQ(l->spaceAboveForObjects(doc()), 0);
  EXPECT_EQ(l->spaceBelowForObjects(doc()), 0);
  delete l;
}

TEST_F(KwpLineObjectsTest, RectanglesArePushedBelowWrappedObjects) {
  KwpFrame* f = anchored(kKwpFramePicture, 48, KrRect(0, 0, 100, 600));
  setWrap(f, 2);
  f->m_nVAnchor = 0;
  f->m_nAnchorOffsetY = 1000;
  KwpLine* l = lineWith("Oa", {48});
  KrRect r(0, 1200, 500, 1400);
  l->pushBelowWrappedObjects(&r);
  EXPECT_EQ(f->m_rect.top, 1000);
  EXPECT_EQ(r.top, 1600);
  EXPECT_EQ(r.bottom, 1800);
  KrRect clear(0, 0, 500, 200);
  l->pushBelowWrappedObjects(&clear);
  EXPECT_EQ(clear.top, 0);
  delete l;
}

TEST_F(KwpLineObjectsTest, BodyAnchorLineFollowsTextBoxesAndStopsOnCycles) {
  KwpLine* bodyLine = makeLine("ab\n");
  KwpFrame* body = makeFrame(kKwpFrameBody, {bodyLine});
  KwpLine* inner = makeLine("x\n");
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {inner});
  box->m_pAnchorLine = bodyLine;
  EXPECT_EQ(bodyLine->getBodyAnchorLine(), bodyLine);
  EXPECT_EQ(inner->getBodyAnchorLine(), bodyLine);
  // Two text boxes anchored in each other: no body line, and no hang.
  KwpLine* other = makeLine("y\n");
  KwpFrame* box2 = makeFrame(kKwpFrameTextBox, {other});
  box->m_pAnchorLine = other;
  box2->m_pAnchorLine = inner;
  EXPECT_EQ(inner->getBodyAnchorLine(), nullptr);
  delete box2;
  delete box;
  delete body;
}

}  // namespace
