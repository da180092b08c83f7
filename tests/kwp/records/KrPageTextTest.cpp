// Text search and selection over page lists: marks, positions, the word
// finder and the selected text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrPageText.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "tests/common/KrTestHeap.h"
#include "tests/kwp/KmvTestWriter.h"

namespace {

class PageText : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    doc = std::make_unique<KrRecordView>("");
    list = std::make_unique<KrObjectList>();
  }
  void TearDown() override {
    list.reset();
    doc.reset();
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }
  KrRunList* add(const std::u16string& text) {
    KrRunList* line = KmvTextLine(0, 300 * (list->count() + 1), 0, 240, text);
    list->append(line);
    return line;
  }
  // The marks of a line as a string of digits.
  static std::string marks(const KrRunList* line) {
    std::string out;
    for (int32_t r = 0; r < line->runCount(); ++r) {
      for (int32_t i = 0; i < line->runAt(r)->unitCount(); ++i) out += static_cast<char>('0' + line->runAt(r)->markAt(i));
    }
    return out;
  }
  int32_t find(const char* text, bool forward = true, bool whole = false) {
    return KrPageTextFind(doc.get(), KrString(text), whole, true, forward, list.get(), 0);
  }
  std::unique_ptr<KrRecordView> doc;
  std::unique_ptr<KrObjectList> list;
};

TEST_F(PageText, AFirstFindMarksEveryMatchAndLaterFindsMoveTheCurrentOne) {
  KrRunList* line = add(u"xabyab");
  EXPECT_EQ(find("ab"), 1);
  EXPECT_EQ(marks(line), "022011");
  EXPECT_EQ(list->matchCount, 2);
  EXPECT_EQ(find("ab"), 1);
  EXPECT_EQ(marks(line), "011022");
  EXPECT_EQ(find("ab"), 0) << "no further match on this page";
  // Backwards from there: the first one again.
  EXPECT_EQ(find("ab", false), 1);
  EXPECT_EQ(marks(line), "022011");
}

TEST_F(PageText, FullWidthFormsAreFoundAndExcludedLinesSkipped) {
  KrRunList* skipped = add(u"ab");
  skipped->selectionExcluded = 1;
  KrRunList* wide = add(u"\uFF41\uFF42c");
  EXPECT_EQ(find("ab"), 1);
  EXPECT_EQ(marks(skipped), "00");
  EXPECT_EQ(marks(wide), "220");
  EXPECT_EQ(doc->state[3], 1) << "word 4: the line of the match";
}

TEST_F(PageText, MatchesAcrossRunsAndRepeatedUnits) {
  KrRunList* line = add(u"ha");
  const uint16_t more[] = {'h', 'a', 'a', 'a'};
  line->appendRun()->setUnits(more, 4);
  EXPECT_EQ(find("ah"), 1);
  EXPECT_EQ(marks(line), "022000");
  EXPECT_EQ(doc->state[4], 0) << "word 5: the run where the match starts";
  KrPageTextClearMarks(doc.get(), list.get());
  EXPECT_EQ(marks(line), "000000");
  EXPECT_EQ(list->matchCount, 0);
  doc->resetState();
  EXPECT_EQ(find("aa"), 1);
  EXPECT_EQ(marks(line), "000221") << "a repeated unit also marks the overlapping match";
}

TEST_F(PageText, WorkbookPagesSearchTheirCells) {
  doc->docType = 10;
  auto* grid = new KrCellGrid();
  grid->setRowCount(2);
  auto* row = new KrGridRow();
  for (int c = 0; c < 2; ++c) {
    auto* cell = new KrGridCell();
    cell->text = KrString(c == 0 ? "total" : "subtotal");
    row->setCell(c, cell);
  }
  grid->setRow(1, row);
  list->append(grid);
  EXPECT_EQ(find("total"), 1);
  const KrGridCell* first = grid->cellAt(1, 0);
  EXPECT_EQ(first->markSpan[0], 0);
  EXPECT_TRUE(grid->cellAt(1, 1)->inMarkPairs(4));
  EXPECT_EQ(doc->search.matches, 2);
  KrPageTextClearMarks(doc.get(), list.get());
  EXPECT_FALSE(grid->cellAt(1, 1)->inMarkPairs(4));
  EXPECT_EQ(first->markSpan[0], -1);
  EXPECT_EQ(first->markSpan[1], -1);
  EXPECT_EQ(doc->state[6], -1);
}

// A later find on a workbook page goes on inside the cell of the current
// match before it moves to the next cell, and a backward find that uses up
// the first cell of a row goes on in the row above (not again in its own row).
TEST_F(PageText, WorkbookLaterFindsGoOnInsideTheCellThenAcrossRows) {
  doc->docType = 10;
  auto* grid = new KrCellGrid();
  grid->setRowCount(2);
  const char* texts[2][2] = {{"ab", nullptr}, {"ab ab", "xab"}};
  for (int r = 0; r < 2; ++r) {
    auto* row = new KrGridRow();
    for (int c = 0; c < 2; ++c) {
      if (texts[r][c] == nullptr) continue;
      auto* cell = new KrGridCell();
      cell->text = KrString(texts[r][c]);
      row->setCell(c, cell);
    }
    grid->setRow(r, row);
  }
  list->append(grid);
  struct Step {
    bool forward;
    int32_t found, row, cell, start;
  };
  const Step steps[] = {
      {true, 1, 0, 0, 0},  {true, 1, 1, 0, 0},  {true, 1, 1, 0, 3}, {true, 1, 1, 1, 1},
      {false, 1, 1, 0, 3}, {false, 1, 1, 0, 0}, {false, 1, 0, 0, 0},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    ASSERT_EQ(find("ab", step.forward), step.found);
    EXPECT_EQ(doc->state[6], step.row);
    EXPECT_EQ(doc->state[7], step.cell);
    EXPECT_EQ(doc->state[5], step.start);
    EXPECT_EQ(grid->cellAt(step.row, step.cell)->markSpan[0], step.start);
  }
  EXPECT_EQ(find("ab", false), 0) << "nothing before the first cell";
}

// Selecting forward over the page (mode 3) at a point takes only the items
// whose rectangle holds it.
TEST_F(PageText, ModeThreeAtAPointTakesTheLineUnderIt) {
  KrRunList* top = add(u"alpha");
  KrRunList* below = add(u"beta");
  top->x = 0, top->y = 0, top->w = 1000, top->h = 200;
  below->x = 0, below->y = 400, below->w = 1000, below->h = 200;
  doc->docType = 2;
  doc->state[3] = 0;
  ASSERT_EQ(KrPageTextSelect(doc.get(), list.get(), 3, 50, 450, false), 1);
  EXPECT_EQ(std::string(doc->search.selection), "beta");
  EXPECT_EQ(marks(top), "00000");
}

TEST_F(PageText, WordSeparators) {
  struct Case {
    uint16_t unit;
    bool separates;
  } cases[] = {{',', true}, {'-', true}, {0x00EF, false}, {'7', false}, {0x000A, false}, {0x000D, true},
               {0x200B, false}, {0x200C, true}, {0x266B, true}, {0x266C, false}, {0x5B00, true}, {0x4E00, false}};
  for (const Case& k : cases) EXPECT_EQ(KrPageTextIsSeparator(k.unit), k.separates) << std::hex << k.unit;
}

// Boxes of 10 units a unit, on one line, from x 0.
std::vector<KrCharBox> Boxes(int32_t n, int32_t wrapAt = -1) {
  std::vector<KrCharBox> boxes;
  for (int32_t i = 0; i < n; ++i) {
    const bool second = wrapAt >= 0 && i >= wrapAt;
    const int32_t x = second ? (i - wrapAt) * 10 : i * 10;
    const int32_t y = second ? 100 : 0;
    boxes.push_back({x, y, x + 10, y + 50});
  }
  return boxes;
}

TEST_F(PageText, TheWordUnderAPoint) {
  const std::u16string text = u"hello, wide-world na\u00efve";
  const auto units = reinterpret_cast<const uint16_t*>(text.data());
  const std::vector<KrCharBox> boxes = Boxes(static_cast<int32_t>(text.size()));
  struct Case {
    int32_t x;
    const char16_t* word;
  } cases[] = {{25, u"hello"}, {75, u"wide"}, {125, u"world"}, {200, u"na\u00efve"}, {55, u"hello"}};
  for (const Case& k : cases) {
    KrWordRequest r;
    r.units = units;
    r.count = static_cast<int32_t>(text.size());
    r.boxes = boxes.data();
    r.boxCount = r.count;
    r.x = k.x;
    r.y = 20;
    ASSERT_EQ(KrPageTextFindWordAt(&r), 1) << k.x;
    const std::u16string want = k.word;
    KrString expected;
    expected.setUnicodeCodes(reinterpret_cast<const uint16_t*>(want.data()), static_cast<int32_t>(want.size()));
    EXPECT_EQ(r.text.compare(expected), 0) << k.x;
  }
  // A word wrapped over two lines takes two boxes, and either holds it.
  const std::u16string wrapped = u"one bigword";
  const std::vector<KrCharBox> wrappedBoxes = Boxes(11, 7);
  KrWordRequest r;
  r.units = reinterpret_cast<const uint16_t*>(wrapped.data());
  r.count = 11;
  r.boxes = wrappedBoxes.data();
  r.boxCount = 11;
  r.x = 15;
  r.y = 120;
  ASSERT_EQ(KrPageTextFindWordAt(&r), 1);
  EXPECT_EQ(r.start, 4);
  EXPECT_EQ(r.length, 7);
  EXPECT_EQ(r.boxesUsed, 2);
  // Directions: the word before or after an index.
  r.mode = 1;
  r.from = 4;
  ASSERT_EQ(KrPageTextFindWordAt(&r), 1);
  EXPECT_EQ(r.start, 0);
  r.mode = 3;
  r.from = 1;
  ASSERT_EQ(KrPageTextFindWordAt(&r), 1);
  EXPECT_EQ(r.start, 4);
  r.from = 5;
  EXPECT_EQ(KrPageTextFindWordAt(&r), 0);
}

TEST_F(PageText, SelectingAWordMarksItAndHandsItOverInUtf8) {
  KrRunList* line = add(u"caf\u00e9 au lait");
  KrTextRun* run = line->runAt(0);
  run->syncArrays();
  const std::vector<KrCharBox> boxes = Boxes(run->unitCount());
  for (int32_t i = 0; i < run->unitCount(); ++i) *run->charBoxes.elementAt(static_cast<uint32_t>(i)) = boxes[i];
  doc->state[3] = 0;  // the line under the point
  ASSERT_EQ(KrPageTextSelect(doc.get(), list.get(), 0, 15, 10, false), 1);
  EXPECT_EQ(marks(line), "222200000000");
  EXPECT_EQ(std::string(doc->search.selection), "caf\xC3\xA9");
  EXPECT_EQ(doc->search.selectionLength, 5);
  ASSERT_EQ(KrPageTextSelect(doc.get(), list.get(), 0, 95, 10, false), 1);
  EXPECT_EQ(marks(line), "000000002222") << "the previous selection is cleared";
  // Stepping forward from the selection finds nothing more on the line;
  // stepping backward finds the word before it.
  EXPECT_EQ(KrPageTextSelect(doc.get(), list.get(), 0, 0, 0, false), 0);
  ASSERT_EQ(KrPageTextSelect(doc.get(), list.get(), 1, 0, 0, false), 1);
  EXPECT_EQ(std::string(doc->search.selection), "au");
  // A page without text lines selects nothing.
  KrObjectList empty;
  EXPECT_EQ(KrPageTextSelect(doc.get(), &empty, 0, 5, 5, false), 0);
}

TEST_F(PageText, SearchedPages) {
  KrPageSearch& s = doc->search;
  s.page = 3;
  EXPECT_EQ(s.pageAlreadySearched(true), 1);
  s.pageAlreadySearched(false);
  EXPECT_EQ(s.pageAlreadySearched(true), 0);
  s.page = 4;
  EXPECT_EQ(s.pageAlreadySearched(true), 1);
  s.countMatch(false);
  s.countMatch(true);
  EXPECT_EQ(s.matches, 1);
}

}  // namespace
