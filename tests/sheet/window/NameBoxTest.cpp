// The name box of an opened workbook: a defined name that is exactly the
// selection (the workbook's or the sheet's own, on the sheet it names), the
// size of a range being extended (widened over the merged areas it meets),
// the active cell (the first cell of its merged area); the host text cut to
// 128 characters; a reference or name typed into it; the host told only of
// changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsNameBox.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheetObj.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::string Utf8(const KrString& s) { return xlsNameBox::toHostText(s); }

std::vector<std::string> gSent;

class NameBoxTest : public OpenedWorkbookTest {
 protected:
  void TearDown() override {
    xlsNameBox::setSender(nullptr);
    gSent.clear();
    OpenedWorkbookTest::TearDown();
  }
  xlsFrame* open() {
    XlsxFixture f;
    f.workbook =
        "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" "
        "r:id=\"rId2\"/>";
    f.afterSheets =
        "<definedNames><definedName name=\"Prices\">One!$A$1:$B$3</definedName>"
        "<definedName name=\"Local\" localSheetId=\"0\">One!$C$5</definedName>"
        "<definedName name=\"Other\">Two!$A$1:$B$3</definedName>"
        "<definedName name=\"_FilterDatabase\" localSheetId=\"0\" "
        "hidden=\"1\">One!$F$1</definedName></definedNames>";
    const std::string tail = "<mergeCells count=\"1\"><mergeCell ref=\"D5:E6\"/></mergeCells>";
    f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" + tail,
                "<sheetData/>"};
    return openPath(write(f, "name-box"), true);
  }
};

TEST_F(NameBoxTest, TextForTheSelection) {
  struct Case {
    const char* what;
    int32_t sheet, row1, col1, row2, col2;
    bool extending;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"a workbook name", 0, 0, 0, 2, 1, false, "Prices"},
      {"a sheet's own name", 0, 4, 2, 4, 2, false, "Local"},
      {"a hidden name is not shown", 0, 0, 5, 0, 5, false, "F1"},
      {"a single cell", 0, 1, 1, 1, 1, false, "B2"},
      {"a range not being extended shows its active cell", 0, 1, 1, 3, 2, false, "B2"},
      {"a range being extended shows its size", 0, 1, 1, 3, 3, true, "3Rx3C"},
      {"one cell being extended shows its reference", 0, 1, 1, 1, 1, true, "B2"},
      {"a merged area met widens the size", 0, 3, 2, 4, 3, true, "3Rx3C"},
      {"a cell inside a merged area shows its first cell", 0, 5, 4, 5, 4, false, "D5"},
      {"a name of another sheet there", 1, 0, 0, 2, 1, false, "Other"},
      {"a name of another sheet is not this one's", 1, 4, 2, 4, 2, false, "C5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xlsFrame* frame = open();
    ASSERT_NE(frame, nullptr);
    if (c.sheet != 0) ASSERT_GE(frame->setCurrentSheet(c.sheet), 1);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    EXPECT_EQ(Utf8(xlsNameBox::computeText(frame->getSheetView(), c.extending)), c.text);
    CloseSheetFrame();
  }
}

TEST_F(NameBoxTest, SelectedObjectsShowTheirNameOrKind) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  struct Case {
    int32_t type;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {3, "", "Oval 7"},     {32, "", "Line 7"},     {1, "", "Rectangle 7"},
      {75, "", "Picture 7"}, {140, "", "WordArt 7"}, {20, "", "AutoShape 7"},
      {3, "Sun", "Sun"},     {903, "", "B2"},
  };
  frame->getDocWindow()->selectRange(1, 1, 1, 1);
  xlsSelection* selection = frame->getSheetView()->getSelection();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    xlsSheetObj object(frame->getSheetView()->getSheet());
    object.setShapeType(c.type);
    object.setId(7);
    object.name = KrString(c.name);
    selection->addObject(&object);
    EXPECT_EQ(Utf8(xlsNameBox::computeText(frame->getSheetView(), false)), c.text);
    selection->clearObjects();
  }
}

TEST_F(NameBoxTest, ReferencesAndNamesTypedIn) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  struct Case {
    const char* typed;
    int32_t result;
    const char* shown;  // the name box afterwards
  };
  const std::vector<Case> cases = {
      {"Prices", 1, "Prices"}, {"C7", 1, "C7"},      {"$B$2:C3", 1, "B2"},   {"local", 1, "Local"},
      {"Other", 0, "Local"},   {"Nope", 0, "Local"}, {"A1:B2x", 0, "Local"}, {"", 0, "Local"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(frame->goToNameBoxText(c.typed), c.result);
    EXPECT_EQ(frame->getNameBoxText(), c.shown);
  }
  EXPECT_EQ(frame->goToNameBoxText(nullptr), 0);
  const xlsRange* r = frame->getSelection()->getRangeAt(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->row1, 4);
  EXPECT_EQ(r->col1, 2);
}

TEST_F(NameBoxTest, TheHostHearsOfChangesOnly) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsNameBox::setSender([](const char* text) { gSent.push_back(text); });
  xlsSheetView* view = frame->getSheetView();
  frame->getDocWindow()->selectRange(1, 1, 1, 1);
  view->refreshNameBox();
  view->refreshNameBox();
  frame->getDocWindow()->selectRange(0, 0, 2, 1);
  view->refreshNameBox();
  EXPECT_EQ(gSent, (std::vector<std::string>{"B2", "Prices"}));

  // The host text: 128 characters at most, NULs skipped, UTF-8.
  std::vector<uint16_t> units(200, 'x');
  units[3] = 0;
  units[4] = 0xD55C;  // a Hangul syllable: three bytes
  KrString longText;
  longText.setUnicodeCodes(units.data(), static_cast<int32_t>(units.size()));
  const std::string sent = xlsNameBox::toHostText(longText);
  EXPECT_EQ(sent.size(), 127u + 3u);
  EXPECT_EQ(sent.substr(3, 3), "\xED\x95\x9C");
}

// The name box is shown while the workbook window is: a hidden one sends
// nothing (not even a changed text), and shown again it sends the text of
// the selection as it is then. It stands along the view's bottom, as high
// as the field.
TEST_F(NameBoxTest, AHiddenNameBoxSendsNothingAndItStandsAlongTheViewsBottom) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsNameBox::setSender([](const char* text) { gSent.push_back(text); });
  xlsSheetView* view = frame->getSheetView();
  ASSERT_NE(view->getBookWindow(), nullptr);
  frame->getDocWindow()->selectRange(1, 1, 1, 1);
  view->refreshNameBox();
  ASSERT_NE(view->getNameBox(), nullptr);
  EXPECT_TRUE(view->getNameBox()->isShown());
  view->getBookWindow()->flags[0] = 1;  // the workbook window hidden
  frame->getDocWindow()->selectRange(2, 2, 2, 2);
  view->refreshNameBox();
  EXPECT_FALSE(view->getNameBox()->isShown());
  view->getBookWindow()->flags[0] = 0;
  view->refreshNameBox();
  EXPECT_EQ(gSent, (std::vector<std::string>{"B2", "C3"}));

  ASSERT_NE(view->getOwner(), nullptr);
  view->layout(KrRect(0, 0, 300, 200));
  const KrRect box = view->getNameBox()->getBounds();
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 300);
  EXPECT_EQ(box.bottom, 200);
  EXPECT_EQ(box.bottom - box.top, view->getNameBox()->getFieldHeight());
  view->getNameBox()->setFieldHeight(32);
  view->layout(KrRect(10, 20, 110, 220));
  EXPECT_EQ(view->getNameBox()->getBounds().top, 188);
  EXPECT_EQ(view->getNameBox()->getBounds().left, 10);
}

}  // namespace

namespace {

// While a formula is started the name box shows the function it starts
// with (in any case), and nothing for any other formula; a plain entry
// leaves the reference.
TEST_F(NameBoxTest, AFormulaBeingStartedShowsItsFunction) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 1, 1, 1));
  const struct {
    const char* typed;
    const char* text;
  } kCases[] = {
      {"=AVERAGE(A1:A3", "AVERAGE"}, {"=sum(", "SUM"}, {"=COUNT", "COUNT"}, {"=MINUTE(", "MIN"},
      {"=", ""},                      {"=A1+2", ""},   {"=SU", ""},        {"12", "B2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    const KrString typed(c.typed);
    EXPECT_EQ(Utf8(xlsNameBox::computeText(frame->getSheetView(), false, &typed)), c.text);
  }
}

// A drag over the cells shows the size it stretches the selection to
// while it runs, and the active cell once it is released.
TEST_F(NameBoxTest, ADragShowsTheSizeUntilItsRelease) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsHostView view;
  view.page = 1;
  view.dpiX = view.dpiY = 96;
  view.zoom = 10000;
  ASSERT_EQ(frame->layoutForView(view), 1);
  xlsNameBox::setSender([](const char* text) { gSent.push_back(text); });
  constexpr int32_t kDown = 513, kMove = 512, kUp = 514;
  frame->handlePointer(300, 200, kDown, 1, 1, 0, 0);
  frame->handlePointer(450, 280, kMove, 1, 1, 0, 0);
  ASSERT_FALSE(gSent.empty());
  const std::string during = gSent.back();
  EXPECT_NE(during.find("Rx"), std::string::npos) << during;
  EXPECT_EQ(during.back(), 'C') << during;
  frame->handlePointer(450, 280, kUp, 1, 1, 0, 0);
  ASSERT_FALSE(gSent.empty());
  EXPECT_EQ(gSent.back().find("Rx"), std::string::npos) << gSent.back();
  EXPECT_EQ(gSent.back(), frame->getNameBoxText());
}

}  // namespace
