// Reading order through tables (into a table, down a column, out after the
// table, through nested tables, stopping on cycles) and the table-anchor
// repairs layout asks for when a table continues in the next frame.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/tables/KwpTable.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/kwp/KwpTableBuild.h"

namespace {

class KwpLineReadingTest : public KwpModelTest {
 protected:
  void TearDown() override {
    for (KwpFrame* f : m_frames) delete f;
    m_frames.clear();
    KwpModelTest::TearDown();
  }
  // A table frame with an id in the anchored frames: rows x cols cells 100
  // square, each with one line naming it ("r,c").
  KwpFrame* table(int32_t id, int32_t tableId, int32_t rows, int32_t cols) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTable);
    f->setContent(f->createContent(kKwpFrameTable));
    f->setId(id, 0);
    f->m_rect = KrRect(0, 0, cols * 100, rows * 100);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
    std::vector<std::vector<KrRect>> cells;
    for (int32_t r = 0; r < rows; ++r) {
      std::vector<KrRect> row;
      for (int32_t c = 0; c < cols; ++c) row.push_back({c * 100, r * 100, (c + 1) * 100, (r + 1) * 100});
      cells.push_back(row);
    }
    KwpFillTable(doc(), f, nullptr, cells);
    f->table()->m_nTableId = tableId;
    int32_t r = 0;
    for (KwpRow* row = f->table()->m_pFirstRow; row != nullptr; row = row->m_pNext, ++r) {
      int32_t c = 0;
      for (KwpCell* cell = row->m_pFirstCell; cell != nullptr; cell = cell->m_pNext, ++c) {
        std::string name = std::to_string(r) + "," + std::to_string(c);
        cell->m_pFrame->linkedText()->append(makeLine(name.c_str()));
      }
    }
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // A line whose 'O' cells anchor the ids in order.
  static KwpLine* lineWith(const char* text, std::initializer_list<int32_t> ids) {
    KwpLine* l = makeLine(text);
    auto id = ids.begin();
    for (int32_t i = 0; i < l->getCount() && id != ids.end(); ++i) {
      if (l->getAt(i)->code == 'O') l->getAt(i)->set(static_cast<uint16_t>(*id++), 0, kKwpCharObject, 0);
    }
    l->setFlag(kKwpLineHasObjects, 1);
    l->setFlag(kKwpLineTables, 1);
    l->m_nTop = kKwpLineUnplaced;
    return l;
  }
  KwpFrame* keep(KwpFrame* f) {
    m_frames.push_back(f);
    return f;
  }
  // The names of the lines read from `from`, at most `limit`.
  std::vector<std::string> read(KwpLine* from, int limit = 40) {
    std::vector<std::string> out;
    for (KwpLine* l = from; l != nullptr && static_cast<int>(out.size()) < limit;
         l = l->nextInReadingOrder(doc()))
      out.push_back(textOf(l));
    return out;
  }
  static KwpLine* cellLine(KwpFrame* t, int32_t r, int32_t c) {
    KwpRow* row = t->table()->m_pFirstRow;
    for (int32_t i = 0; i < r && row != nullptr; ++i) row = row->m_pNext;
    KwpCell* cell = row != nullptr ? row->getCellAt(c) : nullptr;
    return cell != nullptr ? KwpFrame::firstLine(cell->m_pFrame) : nullptr;
  }

  std::vector<KwpFrame*> m_frames;
};

TEST_F(KwpLineReadingTest, ReadsIntoATableDownEachColumnAndOnAfterIt) {
  KwpFrame* t = table(50, 7, 2, 2);
  KwpLine* before = makeLine("before");
  KwpLine* anchor = lineWith("O", {50});
  KwpLine* after = makeLine("after");
  keep(makeFrame(kKwpFrameBody, {before, anchor, after}));
  t->m_pAnchorLine = anchor;
  // The body line before the table leads into its first cell; the end of a
  // cell leads to the cell below; the end of a column to the line after
  // the table's anchor (the anchor line itself was read before the table).
  EXPECT_EQ(read(before), (std::vector<std::string>{"before", "0,0", "1,0", "after"}));
  EXPECT_EQ(read(cellLine(t, 0, 1)), (std::vector<std::string>{"0,1", "1,1", "after"}));
}

TEST_F(KwpLineReadingTest, NestedTablesAndCyclesEnd) {
  KwpFrame* outer = table(60, 8, 1, 1);
  KwpFrame* inner = table(61, 9, 2, 1);
  KwpLine* anchor = lineWith("O", {60});
  KwpLine* last = makeLine("end");
  keep(makeFrame(kKwpFrameBody, {anchor, last}));
  outer->m_pAnchorLine = anchor;
  // The inner table is anchored in the outer table's only cell.
  KwpLine* cell = cellLine(outer, 0, 0);
  inner->m_pAnchorLine = cell;
  // Out of the inner table, out of the outer one, on in the body.
  EXPECT_EQ(read(cellLine(inner, 0, 0)), (std::vector<std::string>{"0,0", "1,0", "end"}));
  // Two tables anchored in each other's cells: the walk ends.
  outer->m_pAnchorLine = cellLine(inner, 1, 0);
  std::vector<std::string> lines = read(cellLine(inner, 0, 0), 1000);
  EXPECT_LT(lines.size(), 200u);
}

TEST_F(KwpLineReadingTest, TableAnchorMovesToTheFrontOnlyForItsTable) {
  KwpFrame* pic = makeFrame(kKwpFramePicture);
  pic->setId(70, 0);
  doc()->m_floatFrames.insertByOrder(pic, kKwpOrderAppend);
  KwpFrame* t = table(71, 12, 1, 1);
  KwpLine* l = lineWith("aOO", {70, 71});
  keep(makeFrame(kKwpFrameBody, {l}));
  pic->m_pAnchorLine = l;
  pic->m_nAnchorIndex = 1;
  l->moveTableAnchorToFront(doc(), 99);  // another table: nothing moves
  EXPECT_EQ(l->getAt(2)->code, 71);
  l->moveTableAnchorToFront(doc(), 12);
  ASSERT_EQ(l->getCount(), 3);
  EXPECT_EQ(l->getAt(0)->code, 71);
  EXPECT_EQ(l->getAt(1)->code, 'a');
  EXPECT_EQ(l->getAt(2)->code, 70);
  EXPECT_EQ(t->m_pAnchorLine, l);
  EXPECT_EQ(t->m_nAnchorIndex, 0);
  EXPECT_EQ(pic->m_nAnchorIndex, 2) << "the picture's cell moved up";
  l->moveTableAnchorToFront(doc(), 12);  // already first
  EXPECT_EQ(l->getAt(0)->code, 71);
}

TEST_F(KwpLineReadingTest, ContinuedTableIsRecognisedAcrossFrames) {
  table(80, 21, 1, 1);
  table(81, 22, 1, 1);
  struct Case {
    int32_t prevId;
    bool prevPlaced, sameFrame;
    bool expect;
  } cases[] = {
      {80, true, false, true},    // the same table ends the previous frame
      {81, true, false, false},   // another table
      {80, false, false, false},  // previous line not laid out
      {80, true, true, false},    // both lines in one frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prevId);
    KwpLine* prev = lineWith("xO", {c.prevId});
    KwpLine* first = lineWith("Oy", {80});
    prev->setFlag(kKwpLinePositionsValid, c.prevPlaced ? 1 : 0);
    const int32_t xs[] = {0, 150, 900};
    prev->m_cellX.assign(xs, 3);
    // Two body frames of one flow (the document's list owns them).
    KwpFrame* a = makeFrame(kKwpFrameBody, {prev});
    doc()->m_floatFrames.insertByOrder(a, kKwpOrderAppend);
    if (c.sameFrame) {
      a->linkedText()->append(first);
    } else {
      KwpFrame* b = makeFrame(kKwpFrameBody, {first});
      doc()->m_floatFrames.insertByOrder(b, kKwpOrderAppend);
    }
    ASSERT_EQ(first->prevInFlow(), prev);
    int32_t x = -1;
    EXPECT_EQ(first->continuesTable(doc(), &x), c.expect);
    if (c.expect) EXPECT_EQ(x, 150);
    KwpFrame* b = first->ownerFrame();
    doc()->m_floatFrames.remove(a);
    if (b != a) doc()->m_floatFrames.remove(b);
  }
}

}  // namespace
