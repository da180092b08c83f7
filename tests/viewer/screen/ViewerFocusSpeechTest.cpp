// The focus reading mode of a page-record view: entering and leaving keep
// the view, the items are the page's non-blank texts, the commands move,
// resize and pace the ticker within their limits, and a tapped range picks
// its item. The heap fixture fails any test that leaves a block behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/KrTestHeap.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrTextRun.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/records/ViewerFocusSpeech.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

// The view points at the list without owning it, so the fixture deletes the list itself. Tests
// fill the list through text() before play is first toggled and then drive the view.
class FocusMode : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetProperties();
    view = std::make_unique<KrDocView>();
    // At 1440 dots an inch and a zoom of 10000 (100 %), twips and pixels are the same number. The
    // scroll, flag and rotation values below differ from what entering the mode sets, so the
    // restore test can tell a restored field from one left alone.
    view->m_nZoom = 10000;
    view->m_nResX = view->m_nResY = 1440;  // one twip a pixel
    view->m_nScrollX = 12;
    view->m_nScrollY = 34;
    view->m_wFlags = 9;
    view->m_nRotation = 90;
    list = new KrObjectList();
    view->m_pPageRecord = list;
  }
  void TearDown() override {
    // Several tests end with the mode still on, so its state is freed here while the view it hangs
    // on still exists. The list and the view go next, and the base class comes last so that its
    // check finds everything released.
    FocusFree(view.get());
    list->clearItems();
    delete list;
    view.reset();
    KrTestHeap::TearDown();
  }
  // A text line at y (baseline) with the height h, in twips.
  void text(const char* s, int32_t y, int32_t h = 20) {
    auto* line = new KrRunList();
    line->y = y;
    line->h = h;
    KrTextRun* run = line->appendRun();
    // Widens each byte to one 16-bit unit, so s must be plain ASCII.
    std::u16string u(s, s + std::char_traits<char>::length(s));
    run->setUnits(reinterpret_cast<const uint16_t*>(u.data()), static_cast<int32_t>(u.size()));
    // A fatal assertion in a helper returns only from the helper; the calling test would run on
    // without this line.
    ASSERT_TRUE(list->append(line));
  }
  // Takes a fresh copy at each call, so it has to be called again after every command. If the
  // snapshot is refused, the test is marked failed and goes on with a zeroed copy.
  FocusSnapshot snap() {
    FocusSnapshot s{};
    EXPECT_TRUE(FocusGetSnapshot(view.get(), &s));
    return s;
  }
  std::string current() {
    char buffer[256];
    FocusCurrentText(view.get(), buffer, sizeof buffer);
    return buffer;
  }
  std::unique_ptr<KrDocView> view;
  KrObjectList* list = nullptr;
};

TEST_F(FocusMode, CommandsAnswerNothingWhileTheModeIsOff) {
  // Mode 0 is left out because it is the command that enters. It is tried below with a document
  // kind that must be refused.
  for (int32_t mode = 1; mode <= 9; ++mode) EXPECT_EQ(FocusCommand(view.get(), mode, 0, 10), 0) << mode;
  view->m_wDocKind = 16;
  EXPECT_EQ(FocusCommand(view.get(), 0, 0, 0), 0) << "image documents are refused";
}

TEST_F(FocusMode, EnteringAndLeavingRestoreTheViewExactly) {
  ASSERT_EQ(FocusCommand(view.get(), 0, 0, 0), 1);
  EXPECT_EQ(view->m_wFlags, 33);
  EXPECT_EQ(view->m_nRotation, 0);
  EXPECT_EQ(view->m_nScrollX, 0);
  // If a second entry saved the view again, it would store 33 and 0 over the original flags and
  // rotation, and the checks after leaving would fail.
  EXPECT_EQ(FocusCommand(view.get(), 0, 0, 0), 0) << "already on";
  EXPECT_EQ(snap().state, kFocusIdle);
  FocusCommand(view.get(), 2, 0, 0);
  EXPECT_EQ(view->m_wFlags, 9);
  EXPECT_EQ(view->m_nZoom, 10000);
  EXPECT_EQ(view->m_nRotation, 90);
  EXPECT_EQ(view->m_nScrollX, 12);
  EXPECT_EQ(view->m_nScrollY, 34);
  EXPECT_EQ(view->m_pFocusState, nullptr);
}

// The size moves in steps of 2 between 20 and 30, the delay level in steps of 1 between 1 and 5,
// where a lower level is faster. The answer is 2 when the value stands at its limit after the
// command, whether it just arrived or could not move, and 1 otherwise.
TEST_F(FocusMode, FontAndSpeedStopAtTheirLimits) {
  ASSERT_EQ(FocusEnter(view.get()), 1);
  struct Case {
    int32_t mode;
    int32_t answer;
    int16_t font, delay;
  } cases[] = {
      {3, 1, 26, 3}, {3, 1, 28, 3}, {3, 2, 30, 3}, {3, 2, 30, 3},  // larger
      {4, 1, 28, 3}, {4, 1, 26, 3}, {4, 1, 24, 3}, {4, 1, 22, 3}, {4, 2, 20, 3}, {4, 2, 20, 3},
      {5, 1, 20, 2}, {5, 2, 20, 1}, {5, 2, 20, 1},  // faster
      {6, 1, 20, 2}, {6, 1, 20, 3}, {6, 1, 20, 4}, {6, 2, 20, 5}, {6, 2, 20, 5},
  };
  // The rows share one session, each starting where the one before ended, so their order matters:
  // the speed rows expect size 20 because the rows before them shrank it to that. Both values are
  // checked each time to show that one command leaves the other's value alone.
  for (const Case& c : cases) {
    EXPECT_EQ(FocusCommand(view.get(), c.mode, 0, 0), c.answer) << c.mode << " " << c.font;
    EXPECT_EQ(snap().fontSize, c.font);
    EXPECT_EQ(snap().delayLevel, c.delay);
  }
}

TEST_F(FocusMode, PlayReadsTheNonBlankTextsInOrderThroughTheTicker) {
  text("  first item  ", 100);
  text("   ", 200);
  text("0123456789", 300);
  ASSERT_EQ(FocusEnter(view.get()), 1);
  // The same -1 comes back later when the list has run out, so the state, not the tick's answer,
  // tells the two apart.
  EXPECT_EQ(FocusTick(view.get()), -1) << "nothing plays yet";
  EXPECT_EQ(FocusTogglePlay(view.get()), 1);
  EXPECT_EQ(snap().items, 2) << "the blank text is no item";
  EXPECT_EQ(current(), "first item");
  EXPECT_EQ(FocusMove(view.get(), -1), 0) << "no item before the first";
  EXPECT_EQ(FocusMove(view.get(), 1), 1);
  EXPECT_EQ(current(), "0123456789");
  EXPECT_EQ(FocusMove(view.get(), 1), 0) << "no item after the last";
  // Ten characters scroll through eleven segments, then the list ends.
  EXPECT_EQ(snap().segmentsLeft, 11);
  int32_t ticks = 0;
  // The cap ends the loop if the segment count never falls. A segment may take more than one tick,
  // which is why only a lower bound of 11 ticks is checked afterwards.
  while (snap().segmentsLeft > 0 && ticks < 10000) {
    EXPECT_EQ(FocusTick(view.get()), 1);
    ++ticks;
  }
  EXPECT_GE(ticks, 11);
  EXPECT_EQ(FocusTick(view.get()), -1);
  EXPECT_EQ(snap().state, kFocusFinished);
  EXPECT_EQ(FocusTogglePlay(view.get()), 1) << "after the end play starts from the first item";
  EXPECT_EQ(current(), "first item");
  EXPECT_EQ(FocusTogglePlay(view.get()), 2) << "pause";
}

TEST_F(FocusMode, ATappedRangePicksTheItemBeforeTheTextItMeets) {
  text("one", 100);
  text("two", 200);
  text("three", 300);
  ASSERT_EQ(FocusEnter(view.get()), 1);
  view->m_nZoom = 10000;  // one twip a pixel again, whatever the fit zoom was
  // Play followed by pause leaves the items in place with the first one current, the starting
  // point the tapped ranges need.
  FocusTogglePlay(view.get());
  FocusTogglePlay(view.get());
  ASSERT_EQ(snap().current, 0);
  // Rows 285-295 meet the third text (band 280-300): the second item.
  EXPECT_EQ(FocusCollect(view.get(), 285, 295, 1), 1);
  EXPECT_EQ(current(), "two");
  // A range meeting the first text leaves the item as it was.
  EXPECT_EQ(FocusCollect(view.get(), 85, 95, 1), 1);
  EXPECT_EQ(current(), "two");
  EXPECT_EQ(FocusCollect(view.get(), 1000, 1010, 1), 0) << "no text there";
}

TEST_F(FocusMode, APageOfBlanksGivesNoItemsButPlayStillStarts) {
  text("   ", 100);
  ASSERT_EQ(FocusEnter(view.get()), 1);
  EXPECT_EQ(FocusTogglePlay(view.get()), 1);
  EXPECT_EQ(snap().items, 0);
  EXPECT_EQ(snap().state, kFocusPlaying);
  EXPECT_EQ(FocusTick(view.get()), -1);
  KrDib* band = nullptr;
  int32_t m0 = 0, m1 = 0;
  // A band is handed out even with no item to show. Only the answer is checked, and the test does
  // not delete the band.
  EXPECT_TRUE(FocusGetBand(view.get(), &band, &m0, &m1));
}

// A table's lines make one item together, while each filled grid cell makes its own: one heading,
// one table and two cells give four items.
TEST_F(FocusMode, TablesAndCellGridsGiveTheirTextsInOrder) {
  text("heading", 100);
  auto* table = new KrGlyphText();
  table->y = 200;
  table->h = 50;
  ASSERT_TRUE(table->resize(2));
  const uint16_t a[] = {'c', 'e', 'l', 'l'}, b[] = {' ', 'o', 'n', 'e', ' '};
  // The size is given in bytes: 8 for the four 16-bit characters of a, 10 for the five of b.
  ASSERT_TRUE(table->lineAt(0)->units.resize(sizeof a));
  std::memcpy(table->lineAt(0)->units.elementAt(0), a, sizeof a);
  ASSERT_TRUE(table->lineAt(1)->units.resize(sizeof b));
  std::memcpy(table->lineAt(1)->units.elementAt(0), b, sizeof b);
  ASSERT_TRUE(list->append(table));
  auto* grid = new KrCellGrid();
  auto* row = new KrGridRow();
  ASSERT_TRUE(row->resize(3));
  const char* cells[] = {"A1", nullptr, "C1"};
  for (int32_t c = 0; c < 3; ++c) {
    // Column 1 stays without a cell, to show that a gap inside a row is passed over.
    if (cells[c] == nullptr) continue;
    auto* cell = new KrGridCell();
    cell->text = KrString(cells[c]);
    ASSERT_TRUE(row->setCell(c, cell));
  }
  ASSERT_TRUE(grid->setRow(0, row));
  // Row 1 is never set and row 2 has no cells; neither may add an item or stop the walk.
  auto* blankRow = new KrGridRow();
  ASSERT_TRUE(grid->setRow(2, blankRow));
  ASSERT_TRUE(list->append(grid));
  ASSERT_EQ(FocusEnter(view.get()), 1);
  EXPECT_EQ(FocusTogglePlay(view.get()), 1);
  ASSERT_EQ(snap().items, 4);
  const char* expected[] = {"heading", "cell one", "A1", "C1"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(current(), expected[i]) << i;
    if (i < 3) EXPECT_EQ(FocusMove(view.get(), 1), 1);
  }
}

}  // namespace
