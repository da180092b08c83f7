// The references of a formula being typed: where the parser found each in
// the text, the outlined ranges built from the edit text, their colours,
// and a handle dragged to rewrite a reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/filter/xlsOverlayWindow.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsFormulaRangeInfoWindow.h"
#include "sheet/window/xlsFormulaTouchItems.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"

namespace {

std::string Spans(const xlsFormulaParser& parser) {
  std::string out;
  for (const xlsReferenceSpan& s : parser.getReferenceSpans()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(s.token) + '@' + std::to_string(s.start) + '-' + std::to_string(s.end);
  }
  return out;
}

// Cells of 10 by 10 pixels from the view's origin.
class GridView : public xlsFormulaRangeView {
 public:
  int32_t shown = 0;
  int32_t header = -1;  // x or y up to it lies in a header
  int32_t shownSheet() const override { return shown; }
  int32_t rowHeaderWidth() const override { return header; }
  int32_t columnHeaderHeight() const override { return header; }
  KrRect areaRect(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const override {
    return KrRect(col1 * 10, row1 * 10, (col2 + 1) * 10 - 1, (row2 + 1) * 10 - 1);
  }
  bool cellAt(int32_t x, int32_t y, int32_t* row, int32_t* col) const override {
    if (x < 0 || y < 0) return false;
    *row = y / 10;
    *col = x / 10;
    return true;
  }
  bool mergedArea(int32_t row, int32_t col, int32_t* row1, int32_t* col1, int32_t* row2,
                  int32_t* col2) const override {
    if (row < 20 || row > 21 || col < 0 || col > 1) return false;  // A21:B22 merged
    *row1 = 20, *col1 = 0, *row2 = 21, *col2 = 1;
    return true;
  }
};

std::string TextOf(const xlsCellEditor& editor) {
  std::string out;
  appendUtf8(out, editor.getText());
  return out;
}

class FormulaRangeTest : public ::testing::Test {
 protected:
  FormulaRangeTest() : book(nullptr, false, false) {
    book.reset(true);
    book.addSheet(book.getCount());
    book.getSheet(0)->setName(KrString("Sheet1"));
    book.getSheet(1)->setName(KrString("Sheet2"));
  }
  ~FormulaRangeTest() override { xlsFormulaRangeColors::reset(); }
  // Edits the text at E10 of the first sheet.
  void edit(const char* text, const xlsFormula* stored = nullptr, int32_t row = 9,
            int32_t col = 4) {
    const std::string t(text);
    editor.setText(utf8ToKrString(t.data(), t.size()), 0);
    state.setEdit(&editor, &book, 0, row, col, stored, &view);
    state.update();
  }
  std::string ranges() {
    std::string out;
    for (int32_t i = 0; i < state.getCount(); ++i) {
      const xlsFormulaRangeInfoWindow* w = state.getWindow(i);
      if (!out.empty()) out += ' ';
      out += std::to_string(w->anchorRow) + ',' + std::to_string(w->anchorCol) + ':' +
             std::to_string(w->cornerRow) + ',' + std::to_string(w->cornerCol) + '/' +
             std::to_string(w->sheetIndex) + '@' + std::to_string(w->textStart) + '-' +
             std::to_string(w->textEnd);
    }
    return out;
  }

  xlsBook book;
  xlsTextEditor editor;
  GridView view;
  xlsFormulaRangeState state;
};

}  // namespace

TEST(FormulaReferenceSpans, TheParserTellsWhereEachReferenceStands) {
  struct Case {
    const char* text;
    const char* spans;  // token@start-end, in text order
  };
  const Case cases[] = {
      {"SUM(A1:B3,Sheet2!C4)+D5", "0@4-9 1@17-19 3@21-23"},  // the sheet prefix is not counted
      {"'My Sheet'!$A$1*2", "0@11-15"},
      {"  A1 +  1:3", "0@2-4 1@8-11"},  // spaces before, whole rows
      {"SUM(A:A)", "0@4-7"},
      {"IF(A1,B2,C3)", "0@3-5 2@6-8 4@9-11"},  // jump tokens between them
      {"\"A1\"&B2&Name1", "1@5-7"},            // no text or name counts
      {"1+2", ""},
  };
  xlsFormulaParser parser;
  for (const Case& c : cases) {
    xlsFormula f;
    ASSERT_EQ(parser.parse(c.text, 0, 0, &f), 0) << c.text;
    EXPECT_EQ(Spans(parser), c.spans) << c.text;
    for (const xlsReferenceSpan& s : parser.getReferenceSpans()) {
      const xlsToken& t = f.tokens[static_cast<size_t>(s.token)];
      EXPECT_TRUE(t.code == kPtgRef || t.code == kPtgArea || t.code == kPtgRef3d ||
                  t.code == kPtgArea3d)
          << c.text;
    }
  }
  // References read before an error stay; the next parse starts afresh.
  xlsFormula f;
  EXPECT_NE(parser.parse("A1+B2)", 0, 0, &f), 0);
  EXPECT_EQ(Spans(parser), "0@0-2 1@3-5");
  ASSERT_EQ(parser.parse("C3", 0, 0, &f), 0);
  EXPECT_EQ(Spans(parser), "0@0-2");
}

TEST_F(FormulaRangeTest, EachReferenceOfTheEditTextIsARange) {
  struct Case {
    const char* text;
    const char* ranges;  // anchor:corner/sheet@textStart-textEnd
  };
  const Case cases[] = {
      {"=SUM(A1:B3,Sheet2!C4)+D5", "0,0:2,1/-1@5-10 3,2:3,2/1@18-20 4,3:4,3/-1@22-24"},
      {"=SUM(A1:B3", "0,0:2,1/-1@5-10"},                       // still being typed: ")" is supplied
      {"=IF(A1=\"(\",B2", "0,0:0,0/-1@4-6 1,1:1,1/-1@11-13"},  // brackets in quotes do not count
      {"=A1+A1", "0,0:0,0/-1@1-3 0,0:0,0/-1@4-6"},
      {"=\"\xED\x95\x9C\"&A1", "0,0:0,0/-1@5-7"},  // places in UTF-16 units
      {"=$C$3:B1", "2,2:0,1/-1@1-8"},              // corners as written
      {"A1+B2", ""},                               // no formula
      {"=1+2", ""},
  };
  for (const Case& c : cases) {
    edit(c.text);
    EXPECT_EQ(ranges(), c.ranges) << c.text;
  }
}

TEST_F(FormulaRangeTest, AFormulaThatDoesNotParseShowsTheStoredOne) {
  xlsFormulaParser parser;
  xlsFormula stored;
  // Stored at row 0: relative references shown from the edited cell.
  ASSERT_EQ(parser.parse("A1+$B$1+A1048576", 0, 0, &stored), 0);
  edit("=A1+(", &stored, 1, 0);
  // One row down: A2, the absolute B1 stays, and the last row wraps to the top.
  EXPECT_EQ(ranges(), "1,0:1,0/-1@-1--1 0,1:0,1/-1@-1--1 0,0:0,0/-1@-1--1");
  edit("=A1+(");  // nothing stored: no ranges
  EXPECT_EQ(state.getCount(), 0);
}

TEST_F(FormulaRangeTest, OutlinesTakeTheirReferencesColour) {
  edit("=SUM(A1:B3,Sheet2!C4)+D5");
  std::vector<xlsFormulaRangeOutline> o = state.outlines(KrRect(0, 0, 999, 999));
  ASSERT_EQ(o.size(), 2u);             // the reference to Sheet2 is not on the sheet shown
  EXPECT_EQ(o[0].color, 0x02FF0000u);  // blue (red and blue swapped)
  EXPECT_EQ(o[1].color, 0x02CC0099u);  // the third colour: D5 is the third reference
  EXPECT_EQ(o[0].area.right, 19);
  EXPECT_EQ(o[0].area.bottom, 29);
  EXPECT_EQ(o[0].width, 2);
  EXPECT_EQ(o[0].widthTwips, 30);
  EXPECT_EQ(o[0].frame.left, 1);  // inset by the width less one
  EXPECT_EQ(o[0].handle.left, 15);
  EXPECT_EQ(o[0].handle.right, 23);
  EXPECT_EQ(state.getLastRects().count, 2);
  view.shown = 1;
  o = state.outlines(KrRect(0, 0, 999, 999));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].color, 0x02008000u);  // green, the second colour
  view.shown = 0;

  // Eight references: the eighth takes the first colour again.
  edit("=A1+A2+A3+A4+A5+A6+A7+A8");
  o = state.outlines(KrRect(0, 0, 999, 999));
  ASSERT_EQ(o.size(), 8u);
  EXPECT_EQ(o[7].color, o[0].color);
  EXPECT_NE(o[6].color, o[0].color);
  // Colours from the host are red, green, blue words.
  const int32_t host[7] = {0x112233, 0x445566, 0, 0, 0, 0, 0};
  xlsFormulaRangeColors::setFromHost(host, 7);
  EXPECT_EQ(xlsFormulaRangeColors::get(0), 0x332211u);
  EXPECT_EQ(xlsFormulaRangeColors::get(8), 0x665544u);
  // A cell of a merged area is outlined as the area.
  edit("=A21");
  o = state.outlines(KrRect(0, 0, 999, 999));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].area.right, 19);
  EXPECT_EQ(o[0].area.bottom, 219);
  // Outside the clip nothing is drawn; the switches leave parts out.
  EXPECT_TRUE(state.outlines(KrRect(500, 500, 600, 600)).empty());
  xlsFormulaRangeState::setDrawSwitches(true, false);
  o = state.outlines(KrRect(0, 0, 999, 999));
  xlsFormulaRangeState::setDrawSwitches(true, true);
  ASSERT_EQ(o.size(), 1u);
  EXPECT_TRUE(o[0].handle.isEmpty());
}

TEST_F(FormulaRangeTest, DraggingAHandleRewritesTheReference) {
  xlsOverlayWindowList list;
  state.attach(&list);
  edit("=SUM(A1:B3,Sheet2!C4)+D5");
  EXPECT_EQ(list.count(), 3);  // the list window and the ranges of the sheet shown
  auto send = [&list](int32_t id, int32_t x, int32_t y) {
    xlsOverlayMessage m;
    m.id = id;
    m.x = x;
    m.y = y;
    return list.dispatch(m);
  };
  // Press on A1:B3's handle (its bottom right corner at 19, 29), drag into C5.
  EXPECT_EQ(send(xlsOverlayMessage::kPress, 20, 30), 1);
  EXPECT_EQ(state.getWindow(0)->state, xlsFormulaRangeInfoWindow::kPressed);
  EXPECT_EQ(send(xlsOverlayMessage::kMove, 26, 46), 1);
  EXPECT_EQ(TextOf(editor), "=SUM(A1:C5,Sheet2!C4)+D5");
  EXPECT_EQ(editor.getSelectionStart(), 5);
  EXPECT_EQ(editor.getSelectionEnd(), 10);
  // Further on: the text follows; the references after it move along.
  EXPECT_EQ(send(xlsOverlayMessage::kMove, 36, 126), 1);
  EXPECT_EQ(TextOf(editor), "=SUM(A1:D13,Sheet2!C4)+D5");
  EXPECT_EQ(state.getWindow(2)->textStart, 23);
  // Over the edited cell (E10) the drag is ignored.
  EXPECT_EQ(send(xlsOverlayMessage::kMove, 46, 96), 1);
  EXPECT_EQ(TextOf(editor), "=SUM(A1:D13,Sheet2!C4)+D5");
  // The release rebuilds the ranges from the new text.
  EXPECT_EQ(send(xlsOverlayMessage::kRelease, 36, 126), 1);
  EXPECT_EQ(ranges(), "0,0:12,3/-1@5-11 3,2:3,2/1@19-21 4,3:4,3/-1@23-25");
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.captured(), nullptr);
  // Back to one cell: the reference is a cell again.
  EXPECT_EQ(send(xlsOverlayMessage::kPress, 40, 130), 1);
  EXPECT_EQ(send(xlsOverlayMessage::kMove, 1, 1), 1);
  EXPECT_EQ(TextOf(editor), "=SUM(A1,Sheet2!C4)+D5");
  send(xlsOverlayMessage::kRelease, 1, 1);
  // A press away from every handle goes to the list window (a tap there
  // would pick its cell).
  EXPECT_EQ(send(xlsOverlayMessage::kPress, 300, 300), 1);
  EXPECT_EQ(TextOf(editor), "=SUM(A1,Sheet2!C4)+D5");
  // The edit ends: no window is left in the list.
  state.close();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(state.getCount(), 0);
}

TEST_F(FormulaRangeTest, TapsPutReferencesIntoTheFormula) {
  xlsOverlayWindowList list;
  state.attach(&list);
  EXPECT_EQ(list.count(), 1);  // the list window, first
  auto tap = [&list](int32_t x, int32_t y) {
    xlsOverlayMessage m;
    m.id = xlsOverlayMessage::kPress;
    m.x = x, m.y = y;
    list.dispatch(m);
    m.id = xlsOverlayMessage::kRelease;
    return list.dispatch(m);
  };
  // Not a formula: the taps are the grid's.
  edit("12");
  EXPECT_EQ(tap(25, 35), 0);
  EXPECT_EQ(TextOf(editor), "12");
  struct Case {
    int32_t shown, header, x, y;
    const char* text;  // after the tap
    const char* ranges;
  };
  const Case cases[] = {
      {0, -1, 25, 35, "=SUM(C4", "3,2:3,2/-1@5-7"},
      {0, 5, 3, 45, "=SUM(5:5", "4,0:4,16383/-1@5-8"},    // a row header: to the last column
      {0, 5, 25, 3, "=SUM(C:C", "0,2:1048575,2/-1@5-8"},  // a column header: to the last row
      {0, -1, 5, 205, "=SUM(A21", "20,0:20,0/-1@5-8"},    // a merged area's first cell
      {1, -1, 25, 35, "=SUM(Sheet2!C4", "3,2:3,2/1@12-14"},
  };
  for (const Case& c : cases) {
    edit("=SUM(");
    editor.setSelection(5, 5);
    view.shown = c.shown;
    view.header = c.header;
    state.setEdit(&editor, &book, 0, 9, 4, nullptr, &view);
    EXPECT_EQ(tap(c.x, c.y), 1) << c.text;
    EXPECT_EQ(TextOf(editor), c.text);
    EXPECT_EQ(ranges(), c.ranges) << c.text;
  }
  view.shown = 0;
  view.header = -1;
  // The caret stands after the reference put in; the next tap replaces it,
  // unless something was typed in between.
  edit("=1+");
  editor.setSelection(3, 3);
  EXPECT_EQ(tap(5, 5), 1);
  EXPECT_EQ(editor.getSelectionStart(), 5);
  EXPECT_EQ(editor.getSelectionEnd(), 5);
  EXPECT_EQ(tap(15, 15), 1);
  EXPECT_EQ(TextOf(editor), "=1+B2");
  editor.type('*');
  EXPECT_EQ(tap(25, 25), 1);
  EXPECT_EQ(TextOf(editor), "=1+B2*C3");
  editor.setText(KrString("=1+B2"), 0);
  editor.setSelection(5, 5);
  state.update();
  // A tap on the edited cell (E10) puts nothing in; one on a handle is the handle's.
  EXPECT_EQ(tap(45, 95), 0);
  EXPECT_EQ(TextOf(editor), "=1+B2");
  EXPECT_EQ(list.count(), 2);
  state.attach(nullptr);
  EXPECT_EQ(list.count(), 0);
}

TEST_F(FormulaRangeTest, TheHandleItemDragsAReferencesCornerByTouch) {
  xlsFormulaHandleItem item(nullptr, &state);
  EXPECT_TRUE(item.isKindOf(140));
  EXPECT_TRUE(item.isKindOf(45));
  EXPECT_TRUE(item.isKindOf(47));
  EXPECT_FALSE(item.isKindOf(139));
  edit("=SUM(A1:B3,Sheet2!C4)+D5");
  ASSERT_EQ(state.rangeRecords.size(), 3u);
  // Away from every handle nothing is dragged; the other sheet's C4 has
  // no handle on this one.
  EXPECT_FALSE(item.hitTest(300, 300));
  EXPECT_FALSE(item.hitTest(30, 40));
  EXPECT_EQ(state.draggedRecord, -1);
  // A1:B3's handle (its corner at 19, 29), pressed a little inside it.
  ASSERT_TRUE(item.hitTest(18, 28));
  ASSERT_TRUE(item.press(18, 28));
  EXPECT_EQ(state.draggedRecord, 0);
  EXPECT_EQ(state.rangeRecords[0].state, xlsFormulaRangeInfoWindow::kPressed);
  xlsRange held;
  ASSERT_TRUE(item.heldRange(&held));
  EXPECT_EQ(held.row1, 0);
  EXPECT_EQ(held.col1, 0);
  struct Step {
    int32_t x, y;
    bool moved;
    const char* text;
  };
  const Step steps[] = {
      {25, 45, true, "=SUM(A1:C5,Sheet2!C4)+D5"},
      {35, 125, true, "=SUM(A1:D13,Sheet2!C4)+D5"},
      {45, 95, false, "=SUM(A1:D13,Sheet2!C4)+D5"},  // over the edited cell E10
      {5, 5, true, "=SUM(A1,Sheet2!C4)+D5"},
      {-50, 5, false, "=SUM(A1,Sheet2!C4)+D5"},  // off the grid
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(item.move(s.x, s.y), s.moved);
    EXPECT_EQ(TextOf(editor), s.text);
  }
  // The new reference is selected; the one after it moved with the text.
  EXPECT_EQ(editor.getSelectionStart(), 5);
  EXPECT_EQ(editor.getSelectionEnd(), 7);
  EXPECT_EQ(state.rangeRecords[2].textStart, 19);
  EXPECT_TRUE(item.end(5, 5));
  EXPECT_EQ(state.draggedRecord, -1);
  EXPECT_EQ(state.rangeRecords[0].state, xlsFormulaRangeInfoWindow::kIdle);
  EXPECT_FALSE(item.move(25, 45));
  // A second hit rebuilds the records from the text and takes D5's handle.
  ASSERT_TRUE(item.hitTest(39, 49));
  EXPECT_EQ(state.draggedRecord, 2);
  EXPECT_EQ(state.rangeRecords[2].textStart, 19);
}

TEST_F(FormulaRangeTest, ThePickItemPutsTouchedCellsIntoTheFormula) {
  xlsFormulaPickItem item(nullptr, &state);
  EXPECT_TRUE(item.isKindOf(139));
  EXPECT_TRUE(item.isKindOf(45));
  EXPECT_FALSE(item.isKindOf(140));
  edit("12");
  EXPECT_FALSE(item.hitTest(25, 35));
  EXPECT_FALSE(item.press(25, 35));
  edit("=SUM(");
  editor.setSelection(5, 5);
  EXPECT_TRUE(item.hitTest(25, 35));
  ASSERT_TRUE(item.press(25, 35));
  EXPECT_EQ(TextOf(editor), "=SUM(C4");
  // Selected, so that the next pick replaces it.
  EXPECT_EQ(editor.getSelectionStart(), 5);
  EXPECT_EQ(editor.getSelectionEnd(), 7);
  EXPECT_EQ(state.getCount(), 1);
  xlsRange held;
  ASSERT_TRUE(item.heldRange(&held));
  EXPECT_EQ(held.row1, 3);
  EXPECT_EQ(held.col1, 2);
  ASSERT_TRUE(item.press(5, 205));  // a merged area: its first cell
  EXPECT_EQ(TextOf(editor), "=SUM(A21");
  // The edited cell is not picked; the text stays.
  EXPECT_FALSE(item.press(45, 95));
  EXPECT_EQ(TextOf(editor), "=SUM(A21");
  // A tap: a release within 4 pixels each way of the press.
  const struct {
    int32_t code, x, y;
    bool tap;
  } kTaps[] = {{514, 45, 95, true}, {514, 49, 99, true}, {514, 50, 95, false},
               {514, 45, 90, false}, {512, 45, 95, false}};
  for (const auto& t : kTaps) EXPECT_EQ(item.isTap(t.code, t.x, t.y), t.tap) << t.x << "," << t.y;
  editor.setText(KrString("7"), 0);
  EXPECT_FALSE(item.isTap(514, 45, 95));
}
