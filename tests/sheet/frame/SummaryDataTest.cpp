// The small questions of the host about a workbook: its title, author and
// last author (of an XLSX package that has only its core properties part,
// of one without any, the UTF-8 copy cut on a character boundary), and the
// reference text of a one-cell, one-row or one-column selection.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <string>

#include "common/context/KrHeap.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "platform/KrSystemFontList.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSelection.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

const char* const kCoreRel =
    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";

std::string Core(const std::string& title) {
  return "<cp:coreProperties xmlns:cp=\"c\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
         title +
         "</dc:title><dc:creator>Ann</dc:creator><cp:lastModifiedBy>Bob</cp:lastModifiedBy></"
         "cp:coreProperties>";
}

class SummaryDataTest : public OpenedWorkbookTest {
 protected:
  struct Summary {
    int32_t result;
    std::string title, author, lastAuthor;
  };
  Summary summaryOf(const XlsxFixture& f) {
    xlsFrame* frame = openPath(write(f, "summary"), false);
    EXPECT_NE(frame, nullptr);
    if (frame == nullptr) return {};
    char title[1024] = {}, author[1024] = {}, last[1024] = {};
    Summary s{frame->getSummaryData(title, author, last), title, author, last};
    CloseSheetFrame();
    return s;
  }
};

TEST_F(SummaryDataTest, CorePropertiesAloneReachTheHost) {
  XlsxFixture f;
  f.rootRels = kCoreRel;
  f.parts = {{"docProps/core.xml", Core("Quarterly \xED\x95\x9C")}};
  const Summary s = summaryOf(f);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.title, "Quarterly \xED\x95\x9C");
  EXPECT_EQ(s.author, "Ann");
  EXPECT_EQ(s.lastAuthor, "Bob");
}

// The summary belongs to the workbook: sheets inserted before the one that
// holds it, that one moved and then deleted leave the host the same title.
TEST_F(SummaryDataTest, TheSummaryStaysThroughSheetCommands) {
  XlsxFixture f;
  f.workbook =
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
      "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
  f.sheets = {"<sheetData/>", "<sheetData/>", "<sheetData/>"};
  f.rootRels = kCoreRel;
  f.parts = {{"docProps/core.xml", Core("Quarterly")}};
  xlsFrame* frame = openPath(write(f, "summary-tabs"), false);
  ASSERT_NE(frame, nullptr);
  auto title = [&] {
    char t[1024] = {}, a[1024] = {}, l[1024] = {};
    EXPECT_EQ(frame->getSummaryData(t, a, l), 1);
    return std::string(t);
  };
  ASSERT_EQ(title(), "Quarterly");
  const struct {
    const char* step;
    std::function<int32_t()> run;
  } kSteps[] = {
      {"insert before it", [&] { return frame->insertSheet(0, "Front", false); }},
      {"move it last", [&] { return frame->moveSheet(1, 3); }},
      {"move another before it", [&] { return frame->moveSheet(0, 2); }},
      {"delete it", [&] { return frame->deleteSheet(3); }},
      {"delete the first", [&] { return frame->deleteSheet(0); }},
  };
  for (const auto& c : kSteps) {
    ASSERT_EQ(c.run(), 1) << c.step;
    EXPECT_EQ(title(), "Quarterly") << c.step;
  }
  CloseSheetFrame();
}

TEST_F(SummaryDataTest, NoPropertiesGiveEmptyTexts) {
  const Summary s = summaryOf(XlsxFixture());
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.title + s.author + s.lastAuthor, "");
}

TEST_F(SummaryDataTest, ALongTitleIsCutOnACharacter) {
  // 600 three-byte characters: 1,023 bytes hold 341 of them.
  std::string title;
  for (int i = 0; i < 600; ++i) title += "\xED\x95\x9C";
  XlsxFixture f;
  f.rootRels = kCoreRel;
  f.parts = {{"docProps/core.xml", Core(title)}};
  const Summary s = summaryOf(f);
  EXPECT_EQ(s.title.size(), 341u * 3);
  EXPECT_EQ(s.title, title.substr(0, 341 * 3));
}

// The host's texts take the places their mask bits name; an empty text or
// a bit not set keeps the old one; what is set reads back.
TEST_F(SummaryDataTest, TheHostSetsTheTextsItsMaskNames) {
  XlsxFixture f;
  f.rootRels = kCoreRel;
  f.parts = {{"docProps/core.xml", Core("Plan")}};
  xlsFrame* frame = openPath(write(f, "summary-set"), false);
  ASSERT_NE(frame, nullptr);
  const struct {
    int32_t mask;
    const char *title, *author, *last;
    const char *wantTitle, *wantAuthor, *wantLast;
  } cases[] = {
      {1, "New \xED\x95\x9C", "ignored", "ignored", "New \xED\x95\x9C", "Ann", "Bob"},
      {6, "ignored", "", "Carol", "New \xED\x95\x9C", "Ann", "Carol"},
      {2, nullptr, "Dan", nullptr, "New \xED\x95\x9C", "Dan", "Carol"},
      {0, "x", "y", "z", "New \xED\x95\x9C", "Dan", "Carol"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame->setSummaryData(c.mask, c.title, c.author, c.last), 1) << c.mask;
    char title[1024] = {}, author[1024] = {}, last[1024] = {};
    ASSERT_EQ(frame->getSummaryData(title, author, last), 1);
    EXPECT_STREQ(title, c.wantTitle) << c.mask;
    EXPECT_STREQ(author, c.wantAuthor) << c.mask;
    EXPECT_STREQ(last, c.wantLast) << c.mask;
  }
  // The three at once, as the document-property command gives them.
  EXPECT_EQ(frame->setDocumentProperties("T", "", "L"), 1);
  char title[1024] = {}, author[1024] = {}, last[1024] = {};
  ASSERT_EQ(frame->getSummaryData(title, author, last), 1);
  EXPECT_EQ(std::string(title) + "|" + author + "|" + last, "T|Dan|L");
}

}  // namespace

namespace {

class SelectionReferenceTest : public OpenedWorkbookTest {};

TEST_F(SelectionReferenceTest, OneCellOneRowOrOneColumnOnly) {
  XlsxFixture f;
  f.workbook = "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>";
  xlsFrame* frame = openPath(write(f, "selection-reference"), false);
  ASSERT_NE(frame, nullptr);
  struct Case {
    int32_t row1, col1, row2, col2;
    int32_t result;
    const char* text;
  };
  const int32_t lastRow = frame->getDocWindow()->getRowBound();
  const Case cases[] = {
      {1, 1, 1, 1, 1, "Data!B2"},         {1, 1, 8, 1, 1, "Data!B2:B9"}, {1, 1, 1, 3, 1, "Data!B2:D2"},
      {1, 1, 8, 2, 0, nullptr},           {0, 2, lastRow, 2, 1, "Data!C:C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row1) + "," + std::to_string(c.col1) + ":" + std::to_string(c.row2) + "," +
                 std::to_string(c.col2));
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    char* text = nullptr;
    EXPECT_EQ(frame->getSelectionReference(&text), c.result);
    if (c.text == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.text);
    }
    KrFree(text);
  }
  EXPECT_EQ(frame->getSelectionReference(nullptr), 0);
}

}  // namespace

namespace {

class FormatInfoTest : public OpenedWorkbookTest {};

// The content-flags word of the host's format information: the kind of
// value the selection holds, -1 for a mixture or a gap, and the marks of
// merged areas and hidden lines.
TEST_F(FormatInfoTest, TheContentFlagsTellWhatTheSelectionHolds) {
  XlsxFixture f;
  f.sheets = {
      "<cols><col min=\"9\" max=\"9\" width=\"9\" hidden=\"1\"/></cols><sheetData>"
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>5</t></is></c>"
      "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"E1\"><f>1+1</f><v>2</v></c><c r=\"F1\"><v>3</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"E2\"><f>A2*2</f><v>4</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
      "<row r=\"4\" hidden=\"1\"><c r=\"A4\"><v>4</v></c></row>"
      "<row r=\"5\"><c r=\"I5\"><v>7</v></c></row>"
      "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"F1:G1\"/></mergeCells>"};
  xlsFrame* frame = openPath(write(f, "format-info"), false);
  ASSERT_NE(frame, nullptr);
  struct Case {
    const char* what;
    int32_t row1, col1, row2, col2;
    int32_t flags;
  };
  const Case cases[] = {
      {"a number", 0, 0, 0, 0, 1},
      {"a text of digits", 0, 1, 0, 1, 2},
      {"a truth value", 0, 2, 0, 2, 4},
      {"an error", 0, 3, 0, 3, 8},
      {"a formula giving a number", 0, 4, 0, 4, 17},
      {"numbers only", 0, 0, 2, 0, 1},
      {"formulas only", 0, 4, 1, 4, 17},
      {"a number and a text", 0, 0, 0, 1, -1},
      {"a number and a formula", 0, 3, 0, 4, -1},
      {"a gap after a formula", 0, 4, 2, 4, -1},
      {"nothing", 10, 10, 12, 12, 0},
      {"a merged area", 0, 5, 0, 5, 1 | 32},
      // The kinds are gathered: a number after a formula of one adds nothing.
      {"a formula and a merged number", 0, 4, 0, 6, 17 | 32},
      {"a text and a merged number", 0, 1, 0, 6, 32},
      {"a hidden row among numbers", 2, 0, 3, 0, 1 | 64},
      {"a hidden column", 4, 8, 4, 8, 1 | 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    uint8_t record[xlsFrame::kFormatInfoSize];
    std::memset(record, 0x5A, sizeof record);
    ASSERT_EQ(frame->getFormatInfo(1, record), 1);
    int32_t flags = 0;
    std::memcpy(&flags, record + xlsFrame::kFormatInfoContentFlags, 4);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(record[0], 0);  // cleared first
  }
  uint8_t record[xlsFrame::kFormatInfoSize];
  EXPECT_EQ(frame->getFormatInfo(0, record), 0);
  EXPECT_EQ(frame->getFormatInfo(1, nullptr), 0);
}

}  // namespace

namespace {

// With the font engine, as the texts are measured.
class CellInfoTest : public OpenedWorkbookTest {
 protected:
  void SetUp() override {
    OpenedWorkbookTest::SetUp();
    KrSystemFontListSet(nullptr);
    fonts_ = FontEngine::Get();
    ASSERT_NE(fonts_, nullptr) << "no host face: are the Debian font packages installed?";
  }
  void TearDown() override {
    CloseSheetFrame();
    FontEngine::Release(fonts_);
    KrSystemFontListSet(nullptr);
    OpenedWorkbookTest::TearDown();
  }
  FontEngineHandle* fonts_ = nullptr;
};

// The host's cell information: the in-cell editor's box reaches the
// columns the text runs into as it is aligned (a wrapped or merged cell
// keeps its own), the mark of a formula error, and the sizes of the
// selected lines (none on a protected sheet).
TEST_F(CellInfoTest, TheEditorBoxFollowsTheTextAndTheErrorMarkItsCell) {
  XlsxFixture f;
  f.styles = "<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
             "<borders count=\"1\"><border/></borders><cellXfs count=\"3\"><xf/>"
             "<xf applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf>"
             "<xf applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf></cellXfs>";
  const std::string longText = "a text far wider than its narrow column";
  f.sheets = {"<cols><col min=\"1\" max=\"12\" width=\"4\" customWidth=\"1\"/></cols><sheetData>"
              "<row r=\"2\" ht=\"15\" customHeight=\"1\"><c r=\"B2\" t=\"inlineStr\"><is><t>" + longText +
              "</t></is></c><c r=\"J2\" s=\"1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c></row>"
              "<row r=\"3\" ht=\"15\" customHeight=\"1\"><c r=\"B3\" s=\"2\" t=\"inlineStr\"><is><t>" + longText +
              "</t></is></c><c r=\"E3\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c>"
              "<c r=\"H3\" t=\"e\"><f>1/0+SUM(1,2,3,4,5,6,7,8)</f><v>#DIV/0!</v></c></row>"
              "<row r=\"4\" ht=\"20\" customHeight=\"1\"><c r=\"B4\" t=\"inlineStr\"><is><t>a\nbbbb</t></is></c>"
              "<c r=\"C4\" t=\"inlineStr\"><is><t>bbbb</t></is></c></row>"
              "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"E3:F3\"/></mergeCells>"};
  xlsFrame* frame = openPath(write(f, "cell-info"), false);
  ASSERT_NE(frame, nullptr);
  xlsHostView view;
  struct Case {
    const char* what;
    int32_t row, col;
    int32_t editCol1, editCol2;  // -1: beyond the cell on that side
    int16_t error;
  };
  const Case cases[] = {
      {"left-aligned text runs right", 1, 1, 1, -1, 0},
      {"right-aligned text runs left", 1, 9, -1, 9, 0},
      {"a wrapped cell keeps its column", 2, 1, 1, 1, 0},
      {"a merged cell keeps its columns", 2, 4, 4, 5, 0},
      // An error value stands centred: its formula text (what the editor
      // opens with) runs both ways.
      {"a formula error", 2, 7, -1, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, c.col, c.row, c.col));
    KrCellInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_EQ(frame->getCellInfo(&info, &view), 1);
    const KrRangeInfo& active = info.tActiveRange;
    const KrRangeInfo& edit = info.tEditTextRange;
    ASSERT_GT(active.nRight, active.nLeft);
    EXPECT_EQ(edit.nRow1, c.row);
    // One side of the box: the cell's own, or beyond it (outward +1 to the
    // right, -1 to the left).
    auto side = [](int32_t want, int32_t editCol, int32_t activeCol, int32_t editPx, int32_t activePx,
                   int32_t outward) {
      if (want >= 0) {
        EXPECT_EQ(editCol, want);
        EXPECT_EQ(editPx, activePx);
      } else {
        EXPECT_GT((editCol - activeCol) * outward, 0);
        EXPECT_GT((editPx - activePx) * outward, 0);
      }
    };
    side(c.editCol1, edit.nCol1, active.nCol1, edit.nLeft, active.nLeft, -1);
    side(c.editCol2, edit.nCol2, active.nCol2, edit.nRight, active.nRight, 1);
    EXPECT_EQ(info.nErrorType, c.error);
    if (c.error != 0) {
      EXPECT_EQ(info.tIndicatorPos.nLeft, active.nRight);
      EXPECT_EQ(info.tIndicatorPos.nTop, active.nTop);
      EXPECT_EQ(info.tIndicatorPos.nRight - info.tIndicatorPos.nLeft, 22);
      EXPECT_EQ(info.tIndicatorPos.nBottom - info.tIndicatorPos.nTop, 22);
    }
  }
  // Lines cut at a line feed: as wide as the widest.
  EXPECT_EQ(frame->screenPainter()->editTextWidth(3, 1), frame->screenPainter()->editTextWidth(3, 2));
  EXPECT_GT(frame->screenPainter()->editTextWidth(3, 2), 0);

  // Rows of 15 points give 15, with one of 20 among them -1; on a
  // protected sheet the sizes stay 0.
  const struct {
    int32_t row1, row2;
    bool protect;
    int32_t height;
  } sizes[] = {{1, 2, false, 15}, {1, 3, false, -1}, {1, 2, true, 0}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.row1) + ".." + std::to_string(s.row2));
    frame->getBook()->getSheet(0)->setProtected(s.protect);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(s.row1, 1, s.row2, 1));
    KrCellInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_EQ(frame->getCellInfo(&info, &view), 1);
    EXPECT_EQ(info.wRowHeight, s.height);
    if (s.protect) EXPECT_EQ(info.wColWidth, 0);
    else EXPECT_GT(info.wColWidth, 0);
  }
}

// While "=" alone is typed the cell information comes from the edit's
// reference selection (none: nothing to report); the edited cell gets a
// record of its own before the editor covers it; a cell off the screen gets
// no editor box.
TEST_F(CellInfoTest, APointingFormulaASharedCellAndACellOffTheScreen) {
  XlsxFixture f;
  std::string rows = "<row r=\"2\"><c r=\"B2\"><v>7</v></c><c r=\"C2\"><v>7</v></c></row>";
  rows += "<row r=\"200\"><c r=\"A200\" t=\"inlineStr\"><is><t>far</t></is></c></row>";
  f.sheets = {"<sheetData>" + rows + "</sheetData>"};
  xlsFrame* frame = openPath(write(f, "cell-info-edit"), false);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_NE(controller, nullptr);
  xlsHostView view;

  // The shared record of B2 and C2: the edited one gets its own.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 1, 1, 1));
  xlsCellRecord* shared = sheet->getCell(1, 1);
  ASSERT_NE(shared, nullptr);
  ASSERT_TRUE(shared->isShared() && sheet->getCell(1, 2) == shared) << "equal cells read share one record";
  ASSERT_TRUE(controller->beginEdit(0, 0, 0, '5', nullptr));
  KrCellInfo info;
  std::memset(&info, 0, sizeof info);
  ASSERT_EQ(frame->getCellInfo(&info, &view), 1);
  EXPECT_NE(sheet->getCell(1, 1), sheet->getCell(1, 2));
  ASSERT_NE(sheet->getCell(1, 2), nullptr);
  EXPECT_EQ(sheet->getCell(1, 2)->getNumber(), 7);
  controller->cancelEdit();

  // "=" alone: the reference selection's cell; emptied, nothing.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(3, 3, 3, 3));
  ASSERT_TRUE(controller->beginEdit(0, 0, 0, '=', nullptr));
  std::memset(&info, 0, sizeof info);
  ASSERT_EQ(frame->getCellInfo(&info, &view), 1);
  EXPECT_EQ(info.tActiveRange.nRow1, 3);
  EXPECT_EQ(info.tActiveRange.nCol1, 3);
  controller->editState()->getSelection()->clear();
  EXPECT_EQ(frame->getCellInfo(&info, &view), 0);
  controller->cancelEdit();

  // A200 lies on the sheet's page but below a screen of 800 x 600.
  KrGetContext()->m_nCurScreenWidth = 800;
  KrGetContext()->m_nCurScreenHeight = 600;
  ASSERT_TRUE(frame->getDocWindow()->selectRange(199, 0, 199, 0));
  std::memset(&info, 0, sizeof info);
  ASSERT_EQ(frame->getCellInfo(&info, &view), 1);
  EXPECT_EQ(info.tEditTextRange.nRow1, -1);
  EXPECT_EQ(info.tEditTextRange.nLeft, -1);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 1, 1, 1));
  std::memset(&info, 0, sizeof info);
  ASSERT_EQ(frame->getCellInfo(&info, &view), 1);
  EXPECT_EQ(info.tEditTextRange.nRow1, 1);
  KrGetContext()->m_nCurScreenWidth = 0;
  KrGetContext()->m_nCurScreenHeight = 0;
}

}  // namespace
