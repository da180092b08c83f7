// Lines of cells and linked text: rings of lines closed by a sentinel, text
// flowing across frames, paragraph walks, inserting lines into a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

using KwpLineTest = KwpModelTest;

// Texts of the lines walked with next() from the first line, checked
// against the walk backward with prev().
std::vector<std::string> flowOf(KwpLine* first) {
  std::vector<std::string> fwd, back;
  KwpLine* last = nullptr;
  for (KwpLine* l = first; l != nullptr; l = l->nextInFlow()) {
    fwd.push_back(KwpModelTest::textOf(l));
    last = l;
  }
  for (KwpLine* l = last; l != nullptr; l = l->prevInFlow()) {
    back.insert(back.begin(), KwpModelTest::textOf(l));
  }
  EXPECT_EQ(fwd, back);
  return fwd;
}

TEST_F(KwpLineTest, EmptyTextAnswersNothing) {
  KwpLinkedText text;
  EXPECT_EQ(text.first(), nullptr);
  EXPECT_EQ(text.last(), nullptr);
  EXPECT_EQ(text.getCount(), 0);
  int32_t walked = -1;
  EXPECT_EQ(text.getAt(1, &walked), nullptr);
  EXPECT_EQ(walked, 0);
  int32_t index = -1;
  EXPECT_EQ(text.indexOf(nullptr, &index), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(text.next(nullptr), nullptr);
}

TEST_F(KwpLineTest, RingNavigationAndCounting) {
  KwpLinkedText text;
  KwpLine* b = makeLine("b");
  text.append(b);
  text.prepend(makeLine("a"));
  text.insertAfter(b, makeLine("d"));
  text.insertBefore(text.last(), makeLine("c"));
  text.insertAfter(nullptr, makeLine("e"));
  EXPECT_EQ(flowOf(text.first()), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(text.getCount(), 5);
  EXPECT_EQ(text.nextInList(text.last()), nullptr);
  EXPECT_EQ(text.prevInList(text.first()), nullptr);
  int32_t walked = 0;
  EXPECT_EQ(textOf(text.getAt(3, &walked)), "c");
  EXPECT_EQ(text.getAt(9, &walked), nullptr);
  EXPECT_EQ(walked, 5);
  EXPECT_EQ(textOf(text.getAtIndex(0)), "a");
  EXPECT_EQ(textOf(text.getAtIndex(-3)), "a");
  EXPECT_EQ(text.getAtIndex(5), nullptr);
  int32_t pos = 0;
  EXPECT_EQ(text.indexOf(b, &pos), 1);
  EXPECT_EQ(pos, 2);

  // truncateAfter hands the tail to the caller alive.
  KwpLine* tail = text.nextInList(b);
  text.truncateAfter(b);
  EXPECT_EQ(text.getCount(), 2);
  EXPECT_EQ(text.last(), b);
  KwpLinkedText holder;
  holder.adoptChain(tail, tail->m_pNext->m_pNext);
  EXPECT_EQ(flowOf(holder.first()), (std::vector<std::string>{"c", "d", "e"}));
  text.moveAllToEnd(&holder);
  EXPECT_EQ(holder.getCount(), 0);
  EXPECT_EQ(text.getCount(), 5);
  KwpLine* doomed = text.first();
  doomed->destroy();
  EXPECT_EQ(textOf(text.first()), "b");
}

TEST_F(KwpLineTest, FlowCrossesBodyColumnsButNotHeaders) {
  KwpFrameList page;
  KwpFrame* col1 = makeFrame(kKwpFrameBody, {makeLine("one", 0, 1), makeLine("two", 0, 0)});
  KwpFrame* empty = makeFrame(kKwpFrameBody);
  KwpFrame* header = makeFrame(kKwpFrameHeader, {makeLine("head")});
  KwpFrame* col2 = makeFrame(kKwpFrameBody, {makeLine("three", 0, 2), makeLine("four")});
  for (KwpFrame* f : {col1, empty, header, col2}) page.insertByOrder(f, kKwpOrderAppend);

  EXPECT_EQ(flowOf(col1->linkedText()->first()),
            (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(header->linkedText()->next(header->linkedText()->last()), nullptr);
  // A paragraph that starts in the previous column.
  KwpLine* three = col2->linkedText()->first();
  EXPECT_EQ(textOf(three->getParaStart()), "one");
  EXPECT_EQ(textOf(col1->linkedText()->last()->getParaEnd()), "three");
  EXPECT_EQ(textOf(three->firstInFlow()), "one");
  EXPECT_EQ(textOf(col1->linkedText()->first()->lastInFlow()), "four");
  EXPECT_EQ(textOf(col1->linkedText()->first()->lastInList()), "two");
  EXPECT_EQ(three->ownerFrame(), col2);

  // Cell frames flow the same way backwards over empty cells.
  KwpFrameList cells;
  KwpFrame* c1 = makeFrame(kKwpFrameCell, {makeLine("x")});
  KwpFrame* c2 = makeFrame(kKwpFrameCell);
  KwpFrame* c3 = makeFrame(kKwpFrameCell, {makeLine("y")});
  for (KwpFrame* f : {c1, c2, c3}) cells.insertByOrder(f, kKwpOrderAppend);
  EXPECT_EQ(textOf(c3->linkedText()->prev(c3->linkedText()->first())), "x");

  KwpFrame* box = makeFrame(kKwpFrameTextBox, {makeLine("box")});
  page.insertByOrder(box, kKwpOrderAppend);
  EXPECT_EQ(box->linkedText()->next(box->linkedText()->first()), nullptr);
}

TEST_F(KwpLineTest, CellsFromThePoolsAndLineTests) {
  KwpCharProps big;
  big.size = 480;
  uint16_t bigIndex = charPool().findOrAdd(big);
  KwpCharProps object;
  object.kind = kKwpCharObject;
  object.size = 960;
  uint16_t objectIndex = charPool().findOrAdd(object);

  KwpLine* line = makeLine("ab\n", bigIndex);
  line->m_nExtentA = 100;
  line->m_nExtentB = 50;
  EXPECT_EQ(line->getHeight(), 150);
  line->setFlag(kKwpLineHasObjects, 1);
  line->getAt(0)->propIndex = objectIndex;
  EXPECT_EQ(line->getHeight(), 480) << "object cells do not count";
  EXPECT_FALSE(line->isBlank());
  EXPECT_FALSE(line->containsParaMark());
  EXPECT_EQ(line->firstVisibleCell(false), line->getAt(1));
  delete line;

  KwpLine* objects = makeLine("ab", objectIndex);
  EXPECT_EQ(objects->firstVisibleCell(true), objects->getFirst());
  delete objects;

  KwpLine* para = makeLine("\n");
  EXPECT_TRUE(para->isEmptyParaLine());
  EXPECT_TRUE(para->isBlank());
  delete para;
  KwpLine* brk = makeLine("a\x0b");
  EXPECT_TRUE(brk->endsWithLineBreak());
  delete brk;
  KwpLine bare;
  EXPECT_EQ(bare.getCount(), 0);
  EXPECT_EQ(bare.getAt(0), nullptr);
  EXPECT_EQ(bare.getFirst(), nullptr);
  EXPECT_TRUE(bare.isBlank());
  EXPECT_EQ(bare.getHeight(), 0);
  EXPECT_TRUE(bare.needsLayout());
  EXPECT_EQ(bare.m_nParaStyleId, 1);
}

TEST_F(KwpLineTest, FlagSelectors) {
  struct Row {
    int32_t selector, value, stored;
  } rows[] = {{1, 3, 1},  {5, 7, 3},  {6, 3, 3},  {7, 9, 1}, {8, 5, 1},
              {12, 1, 1}, {14, 2, 1}, {15, 1, 1}, {0, 1, 0}, {16, 1, 0}};
  for (const Row& r : rows) {
    KwpLine line;
    line.setFlag(r.selector, r.value);
    EXPECT_EQ(line.getFlag(r.selector), r.stored) << r.selector;
  }
  KwpLine line;
  line.setFlag(kKwpLineParaPos, 2);
  EXPECT_TRUE(line.isParaEnd());
  EXPECT_FALSE(line.isParaStart());
  line.setFlag(kKwpLineNeedsLayout, 0);
  EXPECT_EQ(line.m_nFlags2, 0);
}

TEST_F(KwpLineTest, InsertLinesAtSplitsTheLine) {
  KwpLinkedText text;
  KwpLine* line = makeLine("abcdef", 0, 3);
  line->m_nParaIndex = 4;
  line->m_nParaStyleId = 9;
  text.append(line);
  KwpLinkedText pasted;
  pasted.append(makeLine("P1", 0, 3));
  pasted.append(makeLine("P2", 0, 3));
  text.insertLinesAt(line, 2, &pasted);
  EXPECT_EQ(pasted.getCount(), 0);
  EXPECT_EQ(flowOf(text.first()), (std::vector<std::string>{"ab", "P1", "P2", "cdef"}));
  EXPECT_TRUE(line->isParaStart());
  EXPECT_FALSE(line->isParaEnd());
  KwpLine* second = text.last();
  EXPECT_EQ(second->m_nParaIndex, 4);
  EXPECT_EQ(second->m_nParaStyleId, 9);
  EXPECT_EQ(second->getFlag(kKwpLineParaPos), 0);

  // At the end: after the line; at 0: before it, nothing split.
  KwpLinkedText more;
  more.append(makeLine("Q"));
  text.insertLinesAt(second, 99, &more);
  EXPECT_EQ(textOf(text.last()), "Q");
  more.append(makeLine("R"));
  text.insertLinesAt(line, 0, &more);
  EXPECT_EQ(flowOf(text.first()), (std::vector<std::string>{"R", "ab", "P1", "P2", "cdef", "Q"}));
  text.insertLinesAt(line, 1, &more);  // nothing to insert
  EXPECT_EQ(text.getCount(), 6);
}

TEST_F(KwpLineTest, CopiedLineIsUnlinkedWithoutCells) {
  KwpLinkedText text;
  KwpLine* source = makeLine("abc", 0, 1);
  source->m_nParaIndex = 3;
  source->m_nFlags3 = 0xB0;  // both pending bits and the section break
  source->m_nState = 0x21;
  text.append(source);
  KwpLine* copy = new KwpLine(*source);
  EXPECT_EQ(copy->m_pOwner, nullptr);
  EXPECT_EQ(copy->m_pNext, copy);
  EXPECT_EQ(copy->cells(), nullptr);
  EXPECT_EQ(copy->m_nParaIndex, 3);
  EXPECT_EQ(copy->m_nFlags3, 0);
  EXPECT_FALSE(copy->isSectionBreak());
  EXPECT_EQ(copy->m_nState, 0x01);
  EXPECT_TRUE(copy->isParaStart());
  delete copy;
}

TEST_F(KwpLineTest, ContextSpacingDropsSpaceAfterANumberedParagraph) {
  KwpParaProps spaced;
  spaced.spaceBefore = 240;
  int32_t spacedIndex = paraPool().findOrAdd(spaced);
  KwpLinkedText text;
  KwpLine* numbered = makeLine("1.", 0, 3);
  numbered->m_nNumberingId = 2;
  KwpLine* first = makeLine("a", 0, 1);
  KwpLine* last = makeLine("b", 0, 2);
  first->m_nParaIndex = last->m_nParaIndex = spacedIndex;
  first->m_nFlags3 |= 0x10;
  last->m_nFlags3 |= 0x10;
  for (KwpLine* l : {numbered, first, last}) text.append(l);
  first->applyContextSpacing(doc());
  EXPECT_NE(first->m_nParaIndex, spacedIndex);
  EXPECT_EQ(paraPool().getAt(first->m_nParaIndex).spaceBefore, 0);
  EXPECT_EQ(last->m_nParaIndex, first->m_nParaIndex);
  EXPECT_EQ(first->m_nFlags3 & 0x30, 0);
  EXPECT_EQ(last->m_nFlags3 & 0x30, 0);
  EXPECT_EQ(paraPool().getAt(spacedIndex).spaceBefore, 240) << "pooled record changed";
}

TEST_F(KwpLineTest, LabelsAndLevels) {
  KwpLinkedText text;
  KwpLine* first = makeLine("1)ab", 0, 1);
  first->m_nNumberingId = 5;
  KwpLine* next = makeLine("cd", 0, 2);
  text.append(first);
  text.append(next);
  EXPECT_EQ(next->getLabelLength(), 0);
  next->markLabelCells(2);
  EXPECT_TRUE(next->paraStartsWithLabel());
  EXPECT_EQ(next->getLabelLength(), 2);
  EXPECT_EQ(first->getAt(2)->getFlags(), 0);
  next->setLevel(19);
  EXPECT_EQ(first->getLevel(doc()), 3);
  EXPECT_EQ(next->getLevel(doc()), 3);
}

TEST_F(KwpLineTest, PendingLayoutWalks) {
  KwpLinkedText text;
  KwpLine* lines[4];
  for (int i = 0; i < 4; ++i) {
    lines[i] = makeLine("x", 0, 0);
    lines[i]->setFlag(kKwpLineNeedsLayout, i == 1 || i == 2);
    text.append(lines[i]);
  }
  EXPECT_EQ(lines[2]->firstPendingBefore(), lines[1]);
  EXPECT_EQ(lines[0]->firstPendingBefore(), lines[0]);
  EXPECT_EQ(lines[3]->earliestPendingBefore(), lines[1]);
  EXPECT_EQ(lines[0]->nextPending(), lines[1]);
  EXPECT_EQ(lines[3]->nextPending(), nullptr);
  EXPECT_EQ(lines[0]->lineBeforeNextPending(), lines[0]);
  lines[0]->markFollowingPending();
  EXPECT_TRUE(lines[3]->needsLayout());
}

// Empty paragraph lines whose foot lies past the foot of their frame, the
// run of them just before a line; line tops count from the frame's top, so
// a frame low on the page has the same overflow as one at the top.
TEST_F(KwpLineTest, EmptyParagraphsPastTheFramesFootAreCounted) {
  const struct {
    int32_t frameTop;
    std::vector<int32_t> tops;  // of the empty lines before the last line
    int32_t want;
  } cases[] = {
      {0, {100, 550, 700}, 2},
      {1000, {100, 550, 700}, 2},
      {1000, {550, 100, 700}, 1},  // the run ends at a line inside the frame
      {1000, {100, 200}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameTop);
    KwpFrame* frame = makeFrame(kKwpFrameBody, {makeLine("text")});
    frame->m_rect = KrRect(0, c.frameTop, 5000, c.frameTop + 500);
    for (int32_t top : c.tops) {
      KwpLine* empty = makeLine("\n");
      empty->m_nTop = top;
      empty->m_nExtentA = 100;
      empty->m_nExtentB = 50;
      frame->linkedText()->append(empty);
    }
    KwpLine* last = makeLine("end");
    frame->linkedText()->append(last);
    EXPECT_EQ(last->countOverflowBefore(doc()), c.want);
    delete frame;
  }
}

TEST_F(KwpLineTest, TextPosition) {
  KwpTextPos pos;
  pos.set(nullptr, 7);
  EXPECT_EQ(pos.line, nullptr);
  EXPECT_EQ(pos.offset, 0);
  EXPECT_EQ(pos.subIndex, -1);
  KwpLine line;
  pos.set(&line, 3);
  KwpTextPos other;
  other.assign(pos);
  EXPECT_EQ(other.line, &line);
  EXPECT_EQ(other.offset, 3);
  other.clear();
  EXPECT_EQ(other.line, nullptr);
}

// A ring that frees a line lets go of what still points at it: the
// floating objects anchored there (their anchor is found again from the
// object's character) and the watches held across work that removes lines.
TEST_F(KwpLineTest, AFreedLineIsForgottenByItsFramesAndWatches) {
  KwpLinkedText text;
  KwpLine* a = makeLine("a");
  KwpLine* b = makeLine("b");
  KwpLine* c = makeLine("c");
  text.append(a);
  text.append(b);
  text.append(c);
  KwpFrame* floating = new KwpFrame();
  KwpFrame* extra = new KwpFrame();
  KwpFrame* elsewhere = new KwpFrame();
  doc()->m_floatFrames.insertAfter(nullptr, floating);
  doc()->m_extraFrames.insertAfter(nullptr, extra);
  doc()->m_floatFrames.insertAfter(nullptr, elsewhere);
  floating->m_pAnchorLine = b;
  floating->m_nAnchorIndex = 1;
  extra->m_pAnchorLine = b;
  elsewhere->m_pAnchorLine = c;
  {
    KwpLineWatch watchB(b);
    KwpLineWatch watchC(c);
    {
      KwpLineWatch inner(b);
      text.remove(b);
      EXPECT_EQ(inner.line(), nullptr);
    }
    EXPECT_EQ(watchB.line(), nullptr);
    EXPECT_EQ(watchC.line(), c);
    EXPECT_EQ(floating->m_pAnchorLine, nullptr);
    EXPECT_EQ(floating->m_nAnchorIndex, 0);
    EXPECT_EQ(extra->m_pAnchorLine, nullptr);
    EXPECT_EQ(elsewhere->m_pAnchorLine, c);
    EXPECT_EQ(flowOf(text.first()), (std::vector<std::string>{"a", "c"}));
    // A ring cleared at once lets go of all its lines the same way.
    text.clear();
    EXPECT_EQ(watchC.line(), nullptr);
    EXPECT_EQ(elsewhere->m_pAnchorLine, nullptr);
  }
  // A line freed outside any ring's removal (unlinked and deleted by
  // itself, as the layout's joins and splits do) is forgotten too.
  KwpLinkedText other;
  KwpLine* d = makeLine("d");
  KwpLine* e = makeLine("e");
  other.append(d);
  other.append(e);
  {
    KwpLineWatch watchD(d);
    KwpLineWatch watchE(e);
    d->destroy();
    EXPECT_EQ(watchD.line(), nullptr);
    EXPECT_EQ(watchE.line(), e);
    other.unlink(e);
    delete e;
    EXPECT_EQ(watchE.line(), nullptr);
  }
  // A watch on no line stays as it was.
  KwpLineWatch none(nullptr);
  text.remove(nullptr);
  EXPECT_EQ(none.line(), nullptr);
}

// A line's section record and its two layout arrays share one record that
// few lines need: layout clearing its arrays keeps the section, and taking
// the section keeps the arrays.
TEST_F(KwpLineTest, ClearingTheLayoutArraysKeepsTheSectionRecordAndBack) {
  KwpLine* line = new KwpLine();
  EXPECT_EQ(line->runArray(0), nullptr);
  EXPECT_EQ(line->getSection(), nullptr);
  KwpSection* section = new KwpSection();
  line->setSectionRecord(section);
  ASSERT_NE(line->makeRunArray(1), nullptr);
  line->makeRunArray(1)->append(0xFE91);
  ASSERT_NE(line->runArray(1), nullptr);
  line->clearRunArrays();
  EXPECT_EQ(line->getSection(), section);
  EXPECT_EQ(line->runArray(1), nullptr);
  line->makeRunArray(0)->append(3);
  EXPECT_EQ(line->takeSectionRecord(), section);
  EXPECT_EQ(line->getSection(), nullptr);
  ASSERT_NE(line->runArray(0), nullptr);
  EXPECT_EQ(*line->runArray(0)->elementAt(0), 3);
  EXPECT_EQ(line->runArray(5), nullptr);
  // The layout word is kept apart as well, and a copy takes it.
  line->setLayoutWord(7);
  line->clearRunArrays();
  EXPECT_EQ(line->runArray(0), nullptr);
  EXPECT_EQ(line->layoutWord(), 7);
  KwpLine* copy = new KwpLine(*line);
  EXPECT_EQ(copy->layoutWord(), 7);
  EXPECT_EQ(copy->getSection(), nullptr);
  delete copy;
  delete section;
  delete line;
}

}  // namespace
