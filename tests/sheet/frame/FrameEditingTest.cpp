// The frame's editing commands on an opened workbook, alone and on three
// grouped sheets: each changes what it names, its undo gives back the same
// cells, formats, sizes, merged areas and sheets (whole dumps compared) and
// its redo repeats it; a protected sheet refuses every one of them; entries
// past the longest cell text and formulas that do not parse are refused
// with the editor left open; long histories stay within their limit.
#include <gtest/gtest.h>

#include "sheet/book/xlsPivotTable.h"
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "platform/KrSystemFontList.h"
#include "storage/KrContainerTimeCheck.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostFormatRecords.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/undo/xlsSUndoManager.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/notes/xlsName.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::string Utf8(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t u = s.at(i).unicode();
    out += u < 128 ? static_cast<char>(u) : '?';
  }
  return out;
}

// Everything a command may change, sheet by sheet.
std::string Dump(xlsBook* book) {
  std::ostringstream o;
  for (int32_t s = 0; s < book->getCount(); ++s) {
    xlsSheet* sheet = book->getSheet(s);
    o << "sheet " << s << " " << Utf8(sheet->getName()) << " protected " << sheet->isProtected() << "\n";
    for (int32_t r = 0; r < sheet->getCount(); ++r) {
      const xlsRow* row = sheet->getRow(r);
      if (row == nullptr) continue;
      for (int32_t c = 0; c < row->getCount(); ++c) {
        const xlsCellRecord* cell = row->cellAt(c);
        if (cell == nullptr) continue;
        o << " " << r << "," << c << "=" << Utf8(sheet->getPlainTextString(r, c)) << " f" << cell->getFormatIndex()
          << (cell->isFormula() ? " formula" : "") << "\n";
      }
    }
    for (int32_t r = 0; r < 12; ++r) o << " h" << r << "=" << sheet->getRowHeight(r) << (sheet->isRowHidden(r) ? "x" : "");
    for (int32_t c = 0; c < 8; ++c)
      o << " w" << c << "=" << sheet->getColumnWidth(c) << (sheet->isColumnHidden(c) ? "x" : "");
    o << "\n";
    for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
      const xlsRange* m = sheet->getMergedRangeAt(i);
      o << " merged " << m->row1 << "," << m->col1 << ":" << m->row2 << "," << m->col2 << "\n";
    }
  }
  return o.str();
}

class FrameEditingTest : public OpenedWorkbookTest {
 protected:
  // Three sheets alike: numbers in A1:A3 (A2 as a percentage), a formula over them in B1 and a
  // text in C2, a merged area D5:E6; every sheet read.
  xlsFrame* openThree(const std::string& extraRows = "", const std::string& calcPr = "") {
    XlsxFixture f;
    f.afterSheets = calcPr;
    f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
                 "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
    const std::string sheet =
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>SUM(A1:A3)</f><v>6</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>2</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>";
    const std::string tail = "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"D5:E6\"/></mergeCells>";
    f.sheets = {sheet + extraRows + tail, sheet + tail, sheet + tail};
    f.styles =
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"10\" applyNumberFormat=\"1\"/></cellXfs>";
    xlsFrame* frame = openPath(write(f, "frame-editing"), true);
    if (frame == nullptr) return nullptr;
    group(frame, false);
    return frame;
  }

  static void group(xlsFrame* frame, bool on) {
    xlsBookWindow* tabs = frame->getSheetView()->getBookWindow();
    tabs->selectOnly(0);
    if (on) {
      tabs->setSelected(1, true);
      tabs->setSelected(2, true);
    }
  }

};

const xlsBorderRequest& BorderOf(uint32_t mask, int32_t style, uint32_t colour) {
  static xlsBorderRequest request;
  request = xlsBorderRequest();
  request.sideMask = mask;
  request.style = style;
  request.colour = colour;
  return request;
}

xlsHostFontRecord FontRecord(const char* face, int32_t points, uint32_t style, uint32_t mask) {
  using R = xlsHostFontRecord;
  R r;
  r.put32(R::kEventType, 307);
  std::strncpy(reinterpret_cast<char*>(r.bytes + R::kFace), face, R::kFaceSize - 1);
  r.put16(R::kSize16, static_cast<uint32_t>(points));
  r.put16(R::kUnderline, 1);
  r.put32(R::kStyle, style);
  r.put32(R::kMask, mask);
  r.put32(R::kColour, 0xFFFFFFFFu);
  r.put32(R::kRecordUndo, 1);
  return r;
}

// The host's number-format request for a category and decimals.
int32_t NumberFormat(xlsFrame* frame, int32_t category, int32_t decimals, bool thousands) {
  using R = xlsHostNumberFormatRecord;
  uint8_t r[R::kSize] = {};
  r[0] = 806 & 0xFF, r[1] = 806 >> 8;
  r[R::kCategory] = static_cast<uint8_t>(category);
  r[R::kDecimals] = static_cast<uint8_t>(decimals);
  r[R::kThousands] = thousands ? 1 : 0;
  r[R::kNegative] = 3;
  r[R::kRecordUndo] = 1;
  return frame->setNumberFormat(r, sizeof r);
}

struct Command {
  const char* what;
  int32_t row1, col1, row2, col2;  // the selection
  std::function<int32_t(xlsFrame*)> run;
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> table = {
      {"a number typed into a cell", 1, 0, 1, 0, [](xlsFrame* f) { return f->enterCellText(KrString("40")); }},
      {"a formula typed into a new row", 9, 2, 9, 2, [](xlsFrame* f) { return f->enterCellText(KrString("=A1*3")); }},
      {"a text typed into a merged area", 4, 3, 4, 3, [](xlsFrame* f) { return f->enterCellText(KrString("m")); }},
      {"two rows inserted", 1, 0, 1, 0, [](xlsFrame* f) { return f->insertRows(2, true); }},
      {"a row deleted", 0, 0, 0, 0, [](xlsFrame* f) { return f->insertRows(1, false); }},
      {"a column inserted", 0, 1, 0, 1, [](xlsFrame* f) { return f->insertCols(1, true); }},
      {"two columns deleted", 0, 0, 0, 0, [](xlsFrame* f) { return f->insertCols(2, false); }},
      {"everything cleared", 0, 0, 2, 2, [](xlsFrame* f) { return f->clearSelection(3); }},
      {"formats cleared", 0, 0, 5, 5, [](xlsFrame* f) { return f->clearSelection(1); }},
      {"contents cleared", 0, 0, 1, 1, [](xlsFrame* f) { return f->clearSelection(2); }},
      {"row heights set", 1, 0, 2, 0, [](xlsFrame* f) { return f->setRowHeight(30); }},
      {"a column width set", 0, 1, 0, 1, [](xlsFrame* f) { return f->setColWidth(12); }},
      {"rows hidden", 1, 0, 2, 0, [](xlsFrame* f) { return f->setRowsHidden(true); }},
      {"columns hidden", 0, 2, 0, 3, [](xlsFrame* f) { return f->setColsHidden(true); }},
      {"cells merged", 0, 0, 1, 1, [](xlsFrame* f) { return f->mergeSelection(1); }},
      {"a merged area split", 4, 3, 4, 3, [](xlsFrame* f) { return f->mergeSelection(2); }},
      {"a block pasted", 6, 2, 6, 2, [](xlsFrame* f) {
         f->getDocWindow()->selectRange(0, 0, 5, 4);
         if (f->copySelection() != 1) return 0;
         f->getDocWindow()->selectRange(6, 2, 6, 2);
         return f->pasteClipboard();
       }},
      {"a series filled down", 0, 0, 7, 0, [](xlsFrame* f) { return f->fillSelection(); }},
      {"cells centred", 0, 0, 3, 2, [](xlsFrame* f) { return f->setAlignment(266, 271); }},
      {"cells in bold", 0, 0, 1, 1, [](xlsFrame* f) { return f->setFontStyle(1, 1); }},
      {"a font size", 2, 0, 2, 0, [](xlsFrame* f) { return f->setFontStyle(3, 20); }},
      {"an outline drawn", 1, 1, 3, 2, [](xlsFrame* f) { return f->setBorder(&BorderOf(0x0F, 2, 0xFF0000)); }},
      {"every line drawn", 0, 0, 2, 1, [](xlsFrame* f) { return f->setBorder(&BorderOf(0x3F, 7, 0x0000FF)); }},
      {"cells filled", 0, 0, 2, 0, [](xlsFrame* f) { return f->setFillColour(1, 255, 255, 0); }},
      {"a font colour", 0, 0, 0, 2, [](xlsFrame* f) { return f->setFontColour(1, 0, 128, 0); }},
      {"a font from the host's record", 0, 0, 2, 2, [](xlsFrame* f) {
         xlsHostFontRecord r = FontRecord("Arial", 14, xlsHostFontRecord::kItalic,
                                          xlsHostFontRecord::kMaskName | xlsHostFontRecord::kMaskSize |
                                              xlsHostFontRecord::kMaskItalic);
         return f->setFont(&r);
       }},
      {"a number format", 0, 0, 2, 0, [](xlsFrame* f) { return NumberFormat(f, 1, 2, true); }},
      {"cells inserted shifting right", 1, 0, 2, 1, [](xlsFrame* f) { return f->insertCells(xlsSheet::kShiftColumns); }},
      {"cells inserted shifting down", 0, 0, 1, 0, [](xlsFrame* f) { return f->insertCells(xlsSheet::kShiftRows); }},
      {"cells deleted shifting left", 1, 0, 1, 1, [](xlsFrame* f) { return f->deleteCells(xlsSheet::kShiftColumns); }},
      {"cells deleted shifting up", 0, 0, 0, 0, [](xlsFrame* f) { return f->deleteCells(xlsSheet::kShiftRows); }},
      {"two ranges of cells inserted", 0, 0, 0, 0, [](xlsFrame* f) {
         f->getSelection()->addRange(1, 2, 1, 2);
         return f->insertCells(xlsSheet::kShiftRows);
       }},
      {"texts wrapped", 0, 0, 2, 2, [](xlsFrame* f) { return f->toggleFormatFlag11(1); }},
  };
  return table;
}

}  // namespace

TEST_F(FrameEditingTest, EachCommandUndoesAndRedoesWholeOnOneAndOnGroupedSheets) {
  for (bool grouped : {false, true}) {
    xlsFrame* frame = openThree();
    ASSERT_NE(frame, nullptr);
    xlsBook* book = frame->getBook();
    group(frame, grouped);
    for (const Command& c : Commands()) {
      SCOPED_TRACE(std::string(c.what) + (grouped ? " (grouped)" : ""));
      ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
      const std::string before = Dump(book);
      ASSERT_EQ(c.run(frame), 1);
      // Each step joins the history in the adaptor over its sheet record
      // (a command of several records as a compound of adaptors).
      const int32_t last = frame->getUndoManager()->getNextIndex() - 1;
      ASSERT_GE(last, 0);
      xlsAbstractUndoableEdit* step = frame->getHistoryAt(last);
      if (auto* compound = dynamic_cast<xlsCompoundEdit*>(step)) {
        ASSERT_GT(compound->getEditCount(), 0);
        step = compound->getEditAt(0);
      }
      EXPECT_STREQ(step->getClassName(), "xlsWndUndoableEdit");
      const std::string after = Dump(book);
      EXPECT_NE(after, before);
      ASSERT_EQ(frame->undo(false), 1);
      EXPECT_EQ(Dump(book), before);
      ASSERT_EQ(frame->redo(), 1);
      EXPECT_EQ(Dump(book), after);
      ASSERT_EQ(frame->undo(false), 1);
      EXPECT_EQ(Dump(book), before);
      if (grouped) {
        // Every sheet of the group took it: the dumps of the three agree.
        ASSERT_EQ(frame->redo(), 1);
        const std::string all = Dump(book);
        const size_t two = all.find("sheet 1 "), three = all.find("sheet 2 ");
        EXPECT_EQ(all.substr(all.find('\n'), two - all.find('\n')),
                  all.substr(all.find('\n', two), three - all.find('\n', two)));
        ASSERT_EQ(frame->undo(false), 1);
      }
    }
    CloseSheetFrame();
  }
}

// Undoing or redoing a step made on another sheet shows that sheet: its
// page becomes the current one, with the step's cells as they were.
TEST_F(FrameEditingTest, UndoAndRedoShowTheSheetTheStepWasMadeOn) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  SheetPageRequest request;
  ASSERT_EQ(frame->readPage(2, &request), 1);
  ASSERT_EQ(frame->getCurrentSheetIndex(), 1);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  ASSERT_EQ(frame->enterCellText(KrString("7")), 1);
  xlsSheet* two = frame->getBook()->getSheet(1);
  ASSERT_DOUBLE_EQ(two->getCell(0, 0)->getNumber(), 7);
  const struct {
    const char* what;
    bool undo;
    double value;
  } steps[] = {{"undone", true, 1}, {"redone", false, 7}};
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    ASSERT_EQ(frame->readPage(1, &request), 1);
    ASSERT_EQ(frame->getCurrentSheetIndex(), 0);
    ASSERT_EQ(st.undo ? frame->undo(false) : frame->redo(), 1);
    EXPECT_EQ(frame->getCurrentPage(), 2);
    EXPECT_EQ(frame->getCurrentSheetIndex(), 1);
    EXPECT_EQ(frame->getActiveSheet(), two);
    EXPECT_DOUBLE_EQ(two->getCell(0, 0)->getNumber(), st.value);
  }
  CloseSheetFrame();
}

TEST_F(FrameEditingTest, EntriesRecalculateTheirDependentsAndUndoBringsTheValuesBack) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 0, 2, 0));
  ASSERT_EQ(frame->enterCellText(KrString("10")), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "13");  // SUM(A1:A3)
  // A row inserted inside the sum's range widens it; the sum stays.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 0, 1, 0));
  ASSERT_EQ(frame->insertRows(1, true), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "13");
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 0, 1, 0));
  ASSERT_EQ(frame->enterCellText(KrString("100")), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "113");
  // Each undo tells the workbook's listeners, with its notices off or on.
  struct Heard : xlsBookListener {
    int32_t bookEvent7(const xlsListenerArgs& x) override {
      codes.push_back(x.b);
      return 0;
    }
    std::vector<int32_t> codes;
  } heard;
  xlsBook* book = frame->getBook();
  book->addListener(&heard);
  book->notificationsEnabled = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(heard.codes, (std::vector<int32_t>{63, 63, 63}));
  EXPECT_EQ(book->notificationsEnabled, 0);  // as it was
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "6");
  EXPECT_EQ(frame->undo(false), 0);  // nothing left
  EXPECT_EQ(heard.codes.size(), 3u);  // and nobody told
  book->removeListener(&heard);
  EXPECT_EQ(frame->redo(), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "13");
  // Undo and forget: the step goes with what could be redone.
  EXPECT_EQ(frame->undo(true), 1);
  EXPECT_EQ(frame->redo(), 0);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "6");
}

TEST_F(FrameEditingTest, AProtectedSheetOfTheGroupRefusesEveryCommand) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  group(frame, true);
  book->getSheet(2)->setProtected(true);
  const int32_t edits = frame->getEditCount();
  for (const Command& c : Commands()) {
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    const std::string before = Dump(book);
    EXPECT_EQ(c.run(frame), xlsFrame::kProtected) << c.what;
    EXPECT_EQ(Dump(book), before) << c.what;
  }
  EXPECT_EQ(frame->inputChar('5'), xlsFrame::kProtected);
  EXPECT_EQ(frame->getEditCount(), edits);
  // An edit made before the sheet was protected is refused too.
  book->getSheet(2)->setProtected(false);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  ASSERT_EQ(frame->enterCellText(KrString("9")), 1);
  book->getSheet(2)->setProtected(true);
  const std::string before = Dump(book);
  EXPECT_EQ(frame->undo(false), xlsFrame::kProtected);
  EXPECT_EQ(Dump(book), before);
  // The protection switch itself: on for the group, and the history of the
  // sheet goes with it.
  book->getSheet(2)->setProtected(false);
  EXPECT_EQ(frame->toggleSheetProtection(), 1);
  for (int32_t s = 0; s < 3; ++s) EXPECT_TRUE(book->getSheet(s)->isProtected()) << s;
  EXPECT_EQ(frame->getEditCount(), 0);
  EXPECT_EQ(frame->toggleSheetProtection(), 1);
  EXPECT_FALSE(book->getSheet(0)->isProtected());
  book->getSheet(0)->passwordHash = 0x1234;
  book->getSheet(0)->setProtected(true);
  EXPECT_EQ(frame->toggleSheetProtection(), xlsFrame::kProtected);
  EXPECT_TRUE(book->getSheet(0)->isProtected());
}

TEST_F(FrameEditingTest, RefusedEntriesLeaveTheEditorOpenAndTheCellAsItWas) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  const std::string before = Dump(book);
  // Longer than a cell holds.
  std::vector<uint16_t> units(100000, 'a');
  const KrString huge(reinterpret_cast<const KrChar*>(units.data()), static_cast<int32_t>(units.size()));
  EXPECT_EQ(frame->enterCellText(huge), xlsFrame::kEntryRefused);
  // Typed one by one, the editor stops at the limit.
  int32_t refused = 0;
  for (int32_t i = 0; i < xlsFrame::kMaxEntryUnits + 5; ++i)
    if (frame->inputChar('b') == xlsFrame::kEntryRefused) ++refused;
  EXPECT_EQ(refused, 5);
  EXPECT_TRUE(frame->isCellEditing());
  EXPECT_EQ(frame->leaveEditing(false), 1);
  // Formulas that do not parse stay in the editor.
  for (const char* text : {"=1+", "=A1*", "=*2"}) {
    EXPECT_EQ(frame->enterCellText(KrString(text)), xlsFrame::kEntryRefused) << text;
    EXPECT_TRUE(frame->isCellEditing()) << text;
    int32_t cancel = 1;
    EXPECT_EQ(frame->inputField(&cancel), 1);
    EXPECT_FALSE(frame->isCellEditing()) << text;
  }
  EXPECT_EQ(Dump(book), before);
  EXPECT_EQ(frame->getEditCount(), 0);
}

// The step other commands run first: nothing without an edit, a bare "="
// kept on request (a reference is being picked), else dropped or committed.
TEST_F(FrameEditingTest, EndingTheCellEditKeepsABareEqualsOnRequest) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  EXPECT_EQ(frame->endCellEdit(false, true, true), 0);  // no edit running
  const struct {
    const char* text;
    bool discard, keepBareEquals;
    bool stillEditing;
    const char* cell;  // the cell's text afterwards
  } cases[] = {
      {"=", false, true, true, nullptr},
      {"=", false, false, false, nullptr},
      {"41", true, true, false, nullptr},
      {"42", false, true, false, "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.discard ? " discard" : "") + (c.keepBareEquals ? " keep" : ""));
    const KrString before = frame->getBook()->getSheet(frame->getCurrentSheetIndex())->getPlainTextString(0, 0);
    const KrString text(c.text);
    ASSERT_TRUE(controller->beginEdit(0, 0, 0, 0, &text));
    ASSERT_TRUE(frame->isCellEditing());
    EXPECT_EQ(frame->endCellEdit(c.discard, false, c.keepBareEquals), 1);
    EXPECT_EQ(frame->isCellEditing(), c.stillEditing);
    if (c.stillEditing) frame->leaveEditing(false);
    const KrString after = frame->getBook()->getSheet(frame->getCurrentSheetIndex())->getPlainTextString(0, 0);
    if (c.cell != nullptr) {
      EXPECT_EQ(KrString::compare(after, KrString(c.cell)), 0);
    } else if (!c.stillEditing && c.discard) {
      EXPECT_EQ(KrString::compare(after, before), 0);
    }
  }
}

TEST_F(FrameEditingTest, SizesAndRangesAreHeldToTheirBounds) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 1, 2, 1));
  struct Case {
    const char* what;
    std::function<int32_t()> run;
    int32_t answer;
  };
  const Case cases[] = {
      {"a row height of 1440 points", [&] { return frame->setRowHeight(1440); }, 1},
      {"a row height of 1441 points", [&] { return frame->setRowHeight(1441); }, -1},
      {"a negative row height", [&] { return frame->setRowHeight(-1); }, -1},
      {"a column of 255 characters", [&] { return frame->setColWidth(255); }, 1},
      {"a column of 256 characters", [&] { return frame->setColWidth(256); }, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.answer) << c.what;
  EXPECT_EQ(sheet->getRowHeight(2), 28800);
  EXPECT_EQ(sheet->getColumnWidth(1), 15 * xlsSheet::getDefaultDigitWidth() * 255 + 75);
  // Rows inserted at the grid's end push nothing with content off it; the
  // count is held to the grid.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(xlsLastRow(), 0, xlsLastRow(), 0));
  EXPECT_EQ(frame->insertRows(65535, true), 1);
  EXPECT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 0)), "1");
  // Two ranges: the row and column commands do nothing.
  frame->getSelection()->addRange(7, 7, 8, 8);
  EXPECT_EQ(frame->insertRows(1, true), 0);
  EXPECT_EQ(frame->insertCols(1, false), 0);
}

TEST_F(FrameEditingTest, AThousandUndoStepsOnALongSheetKeepTheHistoryBounded) {
  std::string rows;
  for (int r = 10; r <= 100000; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c></row>";
  xlsFrame* frame = openThree(rows);
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  ASSERT_EQ(book->getSheet(0)->getCount(), 100000);
  // Clearing copies the whole sheet for its undo.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(frame->getDocWindow()->selectRange(i * 10, 0, i * 10 + 5, 0));
    ASSERT_EQ(frame->clearSelection(3), 1);
  }
  ASSERT_EQ(frame->getEditCount(), 10);
  ASSERT_NE(frame->getEditAt(0), nullptr);
  EXPECT_TRUE(frame->getEditAt(0)->hasWholeSheetBackups());
  int32_t stepped = 0;
  for (int i = 0; i < 1000; ++i) stepped += (i % 3 == 2 ? frame->redo() : frame->undo(false)) == 1 ? 1 : 0;
  EXPECT_GT(stepped, 10);
  EXPECT_LE(frame->getEditCount(), 10);
  // Whatever was undone, undoing the rest gives the sheet after the first
  // two clears back: A21 is still there, A11 gone.
  while (frame->undo(false) == 1) {
  }
  EXPECT_EQ(Utf8(book->getSheet(0)->getPlainTextString(20, 0)), "21");
  EXPECT_EQ(Utf8(book->getSheet(0)->getPlainTextString(99999, 0)), "100000");
}

TEST_F(FrameEditingTest, SheetNamesFollowTheRules) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  struct Case {
    const char* name;
    int32_t tab;
    int32_t answer;
    const char* stored;  // the first sheet's name afterwards
  };
  const Case cases[] = {
      {"Costs", 0, 1, "Costs"},
      {"two", 0, -1, "Costs"},  // another sheet has it, in another case
      {"a:b", 0, -1, "Costs"},
      {"a[1]", 0, -1, "Costs"},
      {"x/y", 0, -1, "Costs"},
      {"", 0, -1, "Costs"},
      {"1234567890123456789012345678901", 0, 1, "1234567890123456789012345678901"},
      {"12345678901234567890123456789012", 0, -1, "1234567890123456789012345678901"},
      {"Fine", 3, 0, "1234567890123456789012345678901"},  // no such tab
      {"Caf\xC3\xA9", 0, 1, "Caf?"},                        // UTF-8 from the host
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame->renameSheet(c.tab, c.name), c.answer) << c.name;
    EXPECT_EQ(Utf8(book->getSheet(0)->getName()), c.stored) << c.name;
  }
  EXPECT_EQ(book->getSheet(0)->getName().at(3).unicode(), 0xE9);
}

TEST_F(FrameEditingTest, AWorkbookSetToManualCalculationLeavesItsDependentsAlone) {
  const struct {
    const char* calcPr;
    const char* sum;
  } cases[] = {
      {"", "13"},
      {"<calcPr calcId=\"1\"/>", "13"},
      {"<calcPr calcMode=\"auto\"/>", "13"},
      {"<calcPr calcMode=\"manual\"/>", "6"},
  };
  for (const auto& c : cases) {
    xlsFrame* frame = openThree("", c.calcPr);
    ASSERT_NE(frame, nullptr) << c.calcPr;
    ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 0, 2, 0));
    ASSERT_EQ(frame->enterCellText(KrString("10")), 1) << c.calcPr;
    EXPECT_EQ(Utf8(frame->getBook()->getSheet(0)->getPlainTextString(0, 1)), c.sum) << c.calcPr;
    // Refreshing the workbook computes its formulas in either mode.
    EXPECT_EQ(frame->refreshBook(), 1) << c.calcPr;
    EXPECT_EQ(Utf8(frame->getBook()->getSheet(0)->getPlainTextString(0, 1)), "13") << c.calcPr;
    CloseSheetFrame();
  }
}

TEST_F(FrameEditingTest, TheClipboardKeepsWhatWasCopied) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  EXPECT_EQ(frame->pasteClipboard(), 0);  // nothing copied yet
  EXPECT_EQ(frame->getCopyRows(), 0);
  EXPECT_EQ(frame->getClipboardKind(), 0);
  EXPECT_EQ(xlsClipboard::isValid(), 0);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 2, 0));
  ASSERT_EQ(frame->copySelection(), 1);
  // The copy's extent (each side minus one), kind (cells) and text.
  EXPECT_EQ(frame->getCopyRows(), 2);
  EXPECT_EQ(frame->getCopyCols(), 0);
  EXPECT_EQ(frame->getClipboardKind(), 2);
  EXPECT_EQ(xlsClipboard::isValid(), 1);
  EXPECT_EQ(xlsClipboard::getCopyCount(), 1);
  EXPECT_EQ(Utf8(xlsClipboard::getText()), "1\n200.00%\n3");  // as shown
  // The source changes after the copy: the paste brings what was copied,
  // with its number format.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  ASSERT_EQ(frame->enterCellText(KrString("50")), 1);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 6, 0, 6));
  ASSERT_EQ(frame->pasteClipboard(), 1);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 6)), "1");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(1, 6)), "2");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(2, 6)), "3");
  const int32_t percent = sheet->getNumberFormatKind(1, 0);
  EXPECT_NE(percent, sheet->getNumberFormatKind(0, 0));
  EXPECT_EQ(sheet->getNumberFormatKind(1, 6), percent);
  // Of several ranges the first is copied.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 2, 1, 2));
  frame->getSelection()->addRange(9, 9, 9, 9);
  EXPECT_EQ(frame->copySelection(), 1);
  EXPECT_EQ(xlsClipboard::getCopyCount(), 2);
  EXPECT_EQ(Utf8(xlsClipboard::getText()), "x");
  frame->setClipboardKind(1);
  EXPECT_EQ(frame->getClipboardKind(), 1);
  // The copy outlives the workbook it came from, fonts with it.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 0, 2, 0));
  ASSERT_EQ(frame->setFontStyle(1, 1), 1);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 2, 1));
  ASSERT_EQ(frame->copySelection(), 1);
  CloseSheetFrame();
  EXPECT_EQ(xlsClipboard::isValid(), 1);
  frame = openThree();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(xlsClipboard::isFromOpen(), 1);
  ASSERT_TRUE(frame->hasClipboard());
  ASSERT_TRUE(frame->getDocWindow()->selectRange(10, 0, 10, 0));
  ASSERT_EQ(frame->pasteClipboard(), 1);
  sheet = frame->getBook()->getSheet(0);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(10, 0)), "50");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(11, 0)), "2");
  EXPECT_EQ(sheet->getNumberFormatKind(11, 0), percent);
  const auto bold = [&](int32_t row) {
    const xlsCellFormat* format = frame->getBook()->getCellFormatOf(sheet->getCell(row, 0));
    const xlsFont* font = format != nullptr ? frame->getBook()->getFontAt(format->fontIndex) : nullptr;
    return font != nullptr && font->bold != 0;
  };
  EXPECT_FALSE(bold(11));
  EXPECT_TRUE(bold(12));
  // The copied formula moved with its cell: SUM(A11:A13).
  EXPECT_EQ(Utf8(sheet->getPlainTextString(10, 1)), "55");
  xlsClipboard::clear();
  EXPECT_EQ(xlsClipboard::isValid(), 0);
  EXPECT_FALSE(frame->hasClipboard());
}

// The host's clipboard record after a copy: the cells' text in UTF-8 twice,
// each its own engine block, mode 0; an empty text leaves both null; a
// record that already carries a clip image path keeps it.
TEST_F(FrameEditingTest, TheCopyFillsTheHostsClipboardRecord) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 1, 2));
  xlsHostClipboardRecord record = {{0, 2, 0}, 7, nullptr, nullptr};
  ASSERT_EQ(frame->copySelection(&record, 0), 1);
  EXPECT_EQ(record.mode, 0);
  ASSERT_NE(record.pText, nullptr);
  ASSERT_NE(record.pCopy, nullptr);
  EXPECT_NE(record.pText, record.pCopy);
  EXPECT_STREQ(record.pText, "1\t6\t\n200.00%\t\tx");
  EXPECT_STREQ(record.pCopy, record.pText);
  KrFree(record.pText);
  KrFree(record.pCopy);
  // An empty block: no text.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(20, 20, 20, 20));
  record = {{0, 2, 0}, 7, nullptr, nullptr};
  ASSERT_EQ(frame->copySelection(&record, 0), 1);
  EXPECT_EQ(record.mode, 0);
  EXPECT_EQ(record.pText, nullptr);
  EXPECT_EQ(record.pCopy, nullptr);
  // Zero characters do not reach the host; a clip image record is kept.
  const KrChar units[] = {KrChar('a'), KrChar(0), KrChar(0x00E9)};
  xlsHostClipboardRecord image = {{0, 2, 0}, 2, nullptr, nullptr};
  xlsClipboard::setText(KrString(units, 3), &image);
  EXPECT_EQ(image.mode, 2);
  EXPECT_EQ(image.pText, nullptr);
  EXPECT_EQ(xlsClipboard::getText().length(), 3);
  xlsClipboard::setText(KrString(units, 3), &record);
  ASSERT_NE(record.pText, nullptr);
  EXPECT_STREQ(record.pText, "a\xC3\xA9");
  KrFree(record.pText);
  KrFree(record.pCopy);
}

// The clipboard workbook (an XLSX one) is made, or a scrap read into one,
// while an XLS workbook with its smaller grid is open: the grid stays the
// open workbook's.
TEST_F(FrameEditingTest, TheClipboardWorkbookLeavesTheGridAsItWas) {
  XlsxFixture scrap;
  scrap.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
  const std::string path = write(scrap, "grid-scrap");
  for (const bool large : {false, true}) {
    xlsSetLargeGrid(large);
    ASSERT_NE(xlsClipboard::getBook(), nullptr);
    EXPECT_EQ(xlsIsLargeGrid(), large);
    xlsClipboard::clear();
    ASSERT_EQ(xlsClipboard::readScrap(KrString(path.c_str())), 1);
    EXPECT_EQ(xlsIsLargeGrid(), large);
    xlsClipboard::clear();
  }
}

// In read-scrap mode an XLSX document opened is the host's scrap as well:
// the block its first sheet selects becomes the clipboard's copy, which
// pastes into a workbook opened after it. Out of that mode an open leaves
// the clipboard alone.
TEST_F(FrameEditingTest, AScrapFileReadBecomesTheCopy) {
  XlsxFixture scrap;
  scrap.sheets = {
      "<sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B2\" sqref=\"B2:C2\"/>"
      "</sheetView></sheetViews><sheetData><row r=\"2\"><c r=\"B2\"><v>7</v></c>"
      "<c r=\"C2\" t=\"inlineStr\"><is><t>seven</t></is></c></row></sheetData>"};
  ASSERT_NE(openPath(write(scrap, "scrap-plain"), false), nullptr);
  EXPECT_EQ(xlsClipboard::isValid(), 0);
  xlsClipboard::setReadScrap(1);
  ASSERT_NE(openPath(write(scrap, "scrap"), false), nullptr);
  xlsClipboard::setReadScrap(0);
  ASSERT_EQ(xlsClipboard::isValid(), 1);
  ASSERT_NE(xlsClipboard::getCopiedRange(), nullptr);
  EXPECT_TRUE(xlsClipboard::getCopiedRange()->equals(xlsRange(1, 1, 1, 2)));
  EXPECT_EQ(Utf8(xlsClipboard::getText()), "7\tseven");
  EXPECT_EQ(xlsClipboard::getKind(), 2);
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(7, 0, 7, 0));
  ASSERT_EQ(frame->pasteClipboard(), 1);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(7, 0)), "7");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(7, 1)), "seven");
  // A file that is no workbook leaves the copy as it was.
  EXPECT_EQ(xlsClipboard::readScrap(KrString("/nonexistent/scrap.xlsx")), 0);
  EXPECT_EQ(Utf8(xlsClipboard::getText()), "7\tseven");
}

TEST_F(FrameEditingTest, SheetsInsertedAndDeletedKeepTheHistoryOnItsSheets) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  // The third sheet's print area, and an edit on it, before any sheet moves.
  auto* printArea = new xlsName(book);
  printArea->setName(KrString("Print_Area"));
  printArea->setScope(3);
  book->addName(printArea);
  frame->setCurrentSheet(2);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  ASSERT_EQ(frame->enterCellText(KrString("77")), 1);
  frame->setCurrentSheet(0);
  struct Case {
    const char* name;
    int32_t tab;
    bool copy;
    int32_t answer;
  };
  const Case inserts[] = {
      {"two", 0, false, -1},  // taken, in another case
      {"a*b", 0, false, -1},
      {"New", 1, false, 1},
      {"1234567890123456789012345678901234567890", 9, true, 1},  // past the last tab: appended, cut to 31
  };
  for (const Case& c : inserts) EXPECT_EQ(frame->insertSheet(c.tab, c.name, c.copy), c.answer) << c.name;
  ASSERT_EQ(book->getCount(), 5);
  EXPECT_EQ(Utf8(book->getSheet(1)->getName()), "New");
  EXPECT_EQ(printArea->getScope(), 4);  // it followed its sheet (third, now fourth)
  EXPECT_EQ(Utf8(book->getSheet(4)->getName()), "1234567890123456789012345678901");
  EXPECT_EQ(Utf8(book->getSheet(2)->getName()), "Two");
  EXPECT_EQ(frame->getTabCount(), 5);
  // The edit of the third sheet (now the fourth) is undone there.
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Utf8(book->getSheet(3)->getPlainTextString(0, 0)), "1");
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_EQ(Utf8(book->getSheet(3)->getPlainTextString(0, 0)), "77");
  // The steps showed the sheet they changed.
  EXPECT_EQ(frame->getCurrentSheetIndex(), 3);
  // Deleting it takes its history along; a formula pointing at it reads #REF!.
  frame->setCurrentSheet(4);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(9, 0, 9, 0));
  ASSERT_EQ(frame->enterCellText(KrString("=Three!A1")), 1);
  EXPECT_EQ(Utf8(book->getSheet(frame->getCurrentSheetIndex())->getPlainTextString(9, 0)), "77");
  const int32_t formulaSheet = frame->getCurrentSheetIndex();
  ASSERT_GT(formulaSheet, 3);
  EXPECT_EQ(frame->deleteSheet(3), 1);
  ASSERT_EQ(book->getCount(), 4);
  EXPECT_EQ(frame->getCurrentSheetIndex(), formulaSheet - 1);  // the sheets behind moved up
  EXPECT_EQ(Utf8(book->getSheet(formulaSheet - 1)->getPlainTextString(9, 0)), "#REF!");
  EXPECT_EQ(frame->getEditCount(), 1);  // the formula's entry stays
  // Its print area went with it: none names the sheet that moved into the place.
  EXPECT_EQ(book->findNameIndex(KrString("Print_Area")), -1);
  printArea = nullptr;
  struct Refusal {
    int32_t tab;
    int32_t answer;
  };
  book->getSheet(1)->setProtected(true);
  for (const Refusal& r : {Refusal{7, -2}, Refusal{-1, -2}, Refusal{1, xlsFrame::kProtected}}) {
    // The pivot processor hears of every delete, also one refused.
    PivotProcessorState* pivots = shPivotTableEventProcessor::init();
    ASSERT_NE(pivots, nullptr);
    pivots->sheetDeleted = 0;
    // A refusal leaves the view's flag A as it was.
    frame->getSheetView()->setFlagA(true);
    EXPECT_EQ(frame->deleteSheet(r.tab), r.answer) << r.tab;
    EXPECT_EQ(pivots->sheetDeleted, 1) << r.tab;
    EXPECT_TRUE(frame->getSheetView()->getFlagA()) << r.tab;
  }
  book->getSheet(1)->setProtected(false);
  // A sheet not read is not deleted.
  xlsSheet* unread = book->getSheet(frame->getSheetIndexAtTab(2));
  unread->loaded = 0;
  EXPECT_EQ(frame->deleteSheet(2), -3);
  EXPECT_EQ(book->getCount(), 4);
  unread->loaded = 1;
  // The view takes the zoom of the sheet that now stands in the deleted
  // one's place; a refusal leaves it.
  const int32_t behind = frame->getSheetIndexAtTab(1);
  ASSERT_GE(behind, 0);
  book->getSheet(behind)->getWindow()->setZoom(15000);
  int32_t viewZoom = 10000;
  // A block waiting to be pasted from the sheet deleted goes with it; one
  // from another sheet stays.
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_NE(controller, nullptr);
  controller->setPendingSource(book->getSheet(frame->getSheetIndexAtTab(0)), xlsRange(0, 0, 1, 1));
  ASSERT_EQ(frame->deleteSheet(0, &viewZoom), 1);
  EXPECT_FALSE(controller->hasPendingSource());
  controller->setPendingSource(book->getSheet(frame->getSheetIndexAtTab(0)), xlsRange(0, 0, 1, 1));
  EXPECT_EQ(viewZoom, 15000);
  EXPECT_FALSE(frame->getSheetView()->getFlagA());  // a done delete clears it
  ASSERT_GE(frame->getTabCount(), 2);
  ASSERT_EQ(frame->deleteSheet(1), 1);
  EXPECT_TRUE(controller->hasPendingSource());
  controller->setPendingSource(nullptr, xlsRange(0, 0, 0, 0));
  viewZoom = 7700;
  EXPECT_EQ(frame->deleteSheet(9, &viewZoom), -2);
  EXPECT_EQ(viewZoom, 7700);
  while (frame->getTabCount() > 1) ASSERT_EQ(frame->deleteSheet(0), 1);
  EXPECT_EQ(frame->deleteSheet(0), -1);  // the last one stays
}

namespace {

// The four edge styles of a cell (left, top, right, bottom) as "lLtTrRbB".
// The text a cell shows in its number format.
std::string Shown(xlsSheet* sheet, int32_t row, int32_t col) {
  xlsFormattedText shown;
  sheet->getFormattedText(row, col, &shown);
  xlsTextBuffer plain;
  shown.toDisplayText(&plain);
  return Utf8(plain.toString());
}

std::string Edges(xlsBook* book, xlsSheet* sheet, int32_t row, int32_t col) {
  const xlsCellFormat* f = book->getCellFormatOf(sheet->getCell(row, col));
  const xlsCellBorder* b = f != nullptr ? book->getBorderAt(f->borderIndex) : nullptr;
  std::string out;
  for (int32_t e = 0; e < 4; ++e) out += std::to_string(b != nullptr ? b->styles[e] : 0) + (e < 3 ? "," : "");
  return out;
}

}  // namespace

TEST_F(FrameEditingTest, BordersTakeTheirSidesStylesAndColoursAndReadBack) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  xlsSheet* sheet = book->getSheet(0);
  struct Case {
    const char* what;
    uint32_t mask;
    int32_t style;
    const char* topLeft;   // B2's edges after the request
    const char* bottomRight;  // C3's
    uint32_t readMask;
    int32_t readStyle;
  };
  const Case cases[] = {
      {"every side", 0x3F, 7, "7,7,7,7", "7,7,7,7", 0x3F, 7},
      {"no side given: every line goes", 0, 7, "0,0,0,0", "0,0,0,0", 0, 0},
      // What reads back is the active cell's (B2's) lines.
      {"the outline", 0x0F, 2, "2,2,0,0", "0,0,2,2", 0x03, 2},
      {"inner lines only", 0x30, 5, "2,2,5,5", "5,5,2,2", 0x3F, 2},
      {"a style past the last is no line", 0x3F, 13, "0,0,0,0", "0,0,0,0", 0, 0},
      {"thin reads as 1", 0x01, 1, "1,0,0,0", "0,0,0,0", 0x01, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 1, 2, 2));
    ASSERT_EQ(frame->setBorder(&BorderOf(c.mask, c.style, 0x0000FF)), 1);
    EXPECT_EQ(Edges(book, sheet, 1, 1), c.topLeft);
    EXPECT_EQ(Edges(book, sheet, 2, 2), c.bottomRight);
    KrBorderPropertyRecord read;
    ASSERT_EQ(frame->getBorderProperty(&read), 1);
    EXPECT_EQ(read.nType, 326);
    EXPECT_EQ(read.nBorderMask, c.readMask);
    EXPECT_EQ(read.nBorderStyle, c.readStyle);
    EXPECT_EQ(frame->getBorderStyle(), c.readStyle);
    EXPECT_EQ(read.bBorderVerticalEnabled, 1);
    EXPECT_EQ(read.bBorderHorizantalEnabled, 1);
  }
  // The colour went into the palette as it was asked for, and reads back so.
  ASSERT_EQ(frame->setBorder(&BorderOf(0x01, 2, 0x123456)), 1);
  const xlsCellBorder* border = book->getBorderAt(book->getCellFormatOf(sheet->getCell(1, 1))->borderIndex);
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(book->getPalette()->getColor(border->colours[0]), 0x123456u);
  KrBorderPropertyRecord read;
  ASSERT_EQ(frame->getBorderProperty(&read), 1);
  EXPECT_EQ(read.nBorderLeftColor, 0x123456u);
  EXPECT_EQ(frame->getBorderProperty(nullptr), 0);
  EXPECT_EQ(frame->setBorder(nullptr), 0);
  // The same colour again takes the same slot; thousands of colours do not
  // grow the palette past its bound (the last ones take the nearest slot).
  const int32_t slots = book->getPalette()->getCount();
  ASSERT_EQ(frame->setBorder(&BorderOf(0x01, 2, 0x123456)), 1);
  EXPECT_EQ(book->getPalette()->getCount(), slots);
  frame->setUndoLimit(0);
  for (uint32_t c = 0; c < 4200; ++c) ASSERT_EQ(frame->setFillColour(0, 1, static_cast<int32_t>(c >> 8) & 0xFF, c & 0xFF), 1);
  EXPECT_LE(book->getPalette()->getCount(), 4096);
  EXPECT_GT(book->getPalette()->getCount(), slots);
  // One row: no inner horizontal line to offer.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(4, 0, 4, 2));
  ASSERT_EQ(frame->getBorderProperty(&read), 1);
  EXPECT_EQ(read.bBorderHorizantalEnabled, 0);
  EXPECT_EQ(read.bBorderVerticalEnabled, 1);
}

TEST_F(FrameEditingTest, ALineDrawnTakesTheFacingEdgeOfItsNeighbourAndUndoGivesItBack) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  xlsSheet* sheet = book->getSheet(0);
  // A1 with a thick bottom line, then a thin top line for A2 below it.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  ASSERT_EQ(frame->setBorder(&BorderOf(0x08, 5, 0)), 1);
  EXPECT_EQ(Edges(book, sheet, 0, 0), "0,0,0,5");
  const std::string before = Dump(book);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 0, 1, 0));
  ASSERT_EQ(frame->setBorder(&BorderOf(0x02, 1, 0)), 1);
  EXPECT_EQ(Edges(book, sheet, 1, 0), "0,1,0,0");
  EXPECT_EQ(Edges(book, sheet, 0, 0), "0,0,0,0");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(book), before);
  EXPECT_EQ(Edges(book, sheet, 0, 0), "0,0,0,5");
}

TEST_F(FrameEditingTest, FillsFontsAndNumberFormatsTakeWhatTheHostAsks) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  xlsSheet* sheet = book->getSheet(0);
  auto formatOf = [&](int32_t r, int32_t c) { return book->getCellFormatOf(sheet->getCell(r, c)); };
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  // A fill, read back through the border record's cell colour, then none.
  ASSERT_EQ(frame->setFillColour(1, 0x12, 0x34, 0x56), 1);
  const xlsCellFill* fill = book->getFillAt(formatOf(0, 0)->fillIndex);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->pattern, 1);
  EXPECT_EQ(book->getPalette()->getColor(fill->foreColour), 0x123456u);
  KrBorderPropertyRecord read;
  ASSERT_EQ(frame->getBorderProperty(&read), 1);
  EXPECT_EQ(read.nCellColor, 0x123456u);
  ASSERT_EQ(frame->setFillColour(1, -1, -1, -1), 1);
  EXPECT_EQ(book->getFillAt(formatOf(0, 0)->fillIndex)->pattern, 0);
  ASSERT_EQ(frame->getBorderProperty(&read), 1);
  EXPECT_EQ(read.nCellColor, 0xFFFFFFFFu);
  const int32_t edits = frame->getEditCount();
  for (int32_t bad : {-2, 256}) {
    EXPECT_EQ(frame->setFillColour(1, bad, 0, 0), -1) << bad;
    EXPECT_EQ(frame->setFontColour(1, 0, bad, 0), -1) << bad;
  }
  // Not recorded when the caller says so.
  ASSERT_EQ(frame->setFontColour(0, 0, 0, 255), 1);
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_EQ(book->getPalette()->getColor(book->getFontOf(formatOf(0, 0))->colourIndex), 0x0000FFu);
  // The font record: the attributes its mask gives, nothing else.
  using R = xlsHostFontRecord;
  R font = FontRecord("Courier New", 16, R::kBold | R::kItalic, R::kMaskSize | R::kMaskBold);
  ASSERT_EQ(frame->setFont(&font), 1);
  const xlsFont* f = book->getFontOf(formatOf(0, 0));
  EXPECT_EQ(f->height, 320);
  EXPECT_EQ(f->bold, 1);
  EXPECT_EQ(f->italic, 0);
  EXPECT_EQ(Utf8(f->faceName), "Calibri");
  // The underline type picks one of four styles (the font's codes 1 single,
  // 2 double, 3 and 4 their accounting forms); the style bit off takes it
  // away.
  const struct {
    uint16_t type;
    uint32_t style;
    uint8_t underline;
  } kUnderlines[] = {
      {1, R::kUnderlined, 1}, {3, R::kUnderlined, 2}, {21, R::kUnderlined, 3}, {22, R::kUnderlined, 4},
      {0, R::kUnderlined, 1}, {22, 0, 0},
  };
  for (const auto& c : kUnderlines) {
    SCOPED_TRACE(c.type);
    R u = FontRecord("Arial", 12, c.style, R::kMaskUnderline);
    u.put16(R::kUnderline, c.type);
    ASSERT_EQ(frame->setFont(&u), 1);
    EXPECT_EQ(book->getFontOf(formatOf(0, 0))->underline, c.underline);
    EXPECT_EQ(book->getFontOf(formatOf(0, 0))->height, 320);  // the rest kept
  }
  struct Refusal {
    const char* what;
    R record;
    int32_t answer;
  };
  const Refusal refusals[] = {
      {"nothing given", FontRecord("Arial", 12, R::kBold, 0), 0},
      {"a size past 409 points", FontRecord("Arial", 410, 0, R::kMaskSize), -1},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(frame->setFont(&r.record), r.answer) << r.what;
  EXPECT_EQ(frame->setFont(nullptr), -259);
  // Number formats from the host's choices.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 2, 0));
  ASSERT_EQ(NumberFormat(frame, 1, 2, true), 1);
  EXPECT_EQ(Shown(sheet, 0, 0), "1.00 ");  // the plain negative style keeps a space
  ASSERT_EQ(NumberFormat(frame, 6, 0, false), 1);
  EXPECT_EQ(Shown(sheet, 2, 0), "300%");
  const int32_t before = frame->getEditCount();
  EXPECT_EQ(NumberFormat(frame, 99, 0, false), -3);  // no such category
  EXPECT_EQ(frame->setNumberFormat(nullptr, 0), -259);
  uint8_t shortRecord[8] = {};
  EXPECT_EQ(frame->setNumberFormat(shortRecord, sizeof shortRecord), -259);
  // One cell that has the format already: nothing changes, nothing is recorded.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 0, 2, 0));
  EXPECT_EQ(NumberFormat(frame, 6, 0, false), 1);
  EXPECT_EQ(frame->getEditCount(), before);
}

TEST_F(FrameEditingTest, AMovedSheetTakesItsFormulasNamesAndHistoryAlong) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  auto* printArea = new xlsName(book);
  printArea->setName(KrString("Print_Area"));
  printArea->setScope(1);  // the first sheet's
  book->addName(printArea);
  frame->setCurrentSheet(2);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  ASSERT_EQ(frame->enterCellText(KrString("55")), 1);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(9, 0, 9, 0));
  ASSERT_EQ(frame->enterCellText(KrString("=One!A3*2")), 1);
  frame->setCurrentSheet(0);
  struct Refusal {
    int32_t from, to, answer;
  };
  // Onto its own place: done, and nothing is recorded.
  const int32_t edits = frame->getEditCount();
  for (const Refusal& r : {Refusal{0, 3, -2}, Refusal{-1, 0, -2}, Refusal{1, 1, 1}})
    EXPECT_EQ(frame->moveSheet(r.from, r.to), r.answer) << r.from << " to " << r.to;
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_EQ(Utf8(book->getSheet(1)->getName()), "Two");
  // One goes last: Two Three One. The three were selected together: the
  // group ends with the move, so the entry that follows goes to One alone.
  group(frame, true);
  ASSERT_EQ(frame->moveSheet(0, 2), 1);
  EXPECT_EQ(Utf8(book->getSheet(0)->getName()), "Two");
  EXPECT_EQ(Utf8(book->getSheet(1)->getName()), "Three");
  EXPECT_EQ(Utf8(book->getSheet(2)->getName()), "One");
  EXPECT_EQ(frame->getCurrentSheetIndex(), 2);  // still on One
  EXPECT_EQ(printArea->getScope(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(book->getSheet(i)->getSheetIndex(), i);
  // The formula on Three still reads One's A3.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 0, 2, 0));
  ASSERT_EQ(frame->enterCellText(KrString("4")), 1);
  EXPECT_EQ(Utf8(book->getSheet(1)->getPlainTextString(9, 0)), "8");
  // Three's own entry is undone on Three, wherever it went.
  ASSERT_EQ(frame->undo(false), 1);  // the 4
  ASSERT_EQ(frame->undo(false), 1);  // the formula
  ASSERT_EQ(frame->undo(false), 1);  // the 55
  EXPECT_EQ(Utf8(book->getSheet(1)->getPlainTextString(0, 0)), "1");
  EXPECT_EQ(Utf8(book->getSheet(2)->getPlainTextString(0, 0)), "1");
  // And back to the front.
  ASSERT_EQ(frame->moveSheet(2, 0), 1);
  EXPECT_EQ(Utf8(book->getSheet(0)->getName()), "One");
  EXPECT_EQ(printArea->getScope(), 1);
  // Several sheets at once, as the host's command gives a count: the block
  // goes where the target tab is, the sheets between make room.
  const struct {
    int32_t from, count, to, answer;
    const char* order;
  } blocks[] = {
      {0, 2, 1, 1, "Three One Two"},
      {1, 2, 0, 1, "One Two Three"},
      {0, 2, 2, -2, "One Two Three"},  // the target block leaves the list
      {0, 0, 1, -2, "One Two Three"},
      {2, 1, 2, 1, "One Two Three"},
  };
  for (const auto& b : blocks) {
    // Tabs grouped before the move: a refused move ends the group too.
    frame->getSheetView()->selectSheetTabs(frame->getCurrentSheetIndex());
    const int32_t other = frame->getCurrentSheetIndex() == 0 ? 1 : 0;
    if (xlsBookWindow* window = frame->getSheetView()->getBookWindow()) window->setSelected(other, true);
    EXPECT_EQ(frame->moveSheets(b.from, b.count, b.to), b.answer) << b.from << "+" << b.count << " to " << b.to;
    if (b.answer == -2) EXPECT_FALSE(frame->getSheetView()->isSheetSelected(other)) << b.from << "+" << b.count;
    std::string order;
    for (int32_t i = 0; i < book->getCount(); ++i) order += (i > 0 ? " " : "") + Utf8(book->getSheet(i)->getName());
    EXPECT_EQ(order, b.order) << b.from << "+" << b.count << " to " << b.to;
  }
  EXPECT_EQ(printArea->getScope(), 1);
}

// Tabs moved together are visible sheets: a hidden sheet among them or
// beside the target stays behind (moving right it is put in front of the
// run first), so the run that moves is the tabs' own sheets.
TEST_F(FrameEditingTest, MovingTabsLeavesTheHiddenSheetsBetweenThemBehind) {
  const struct {
    const char* names;  // '*' marks a hidden sheet
    int32_t from, count, to;
    const char* order;
  } cases[] = {
      {"A *H B C D", 0, 2, 2, "H C D A B"},
      {"A B C *H D E", 2, 2, 0, "C D A B H E"},
      {"A *H B C D", 0, 1, 2, "H B C A D"},  // one sheet: moved as it stands
      {"A B C D", 0, 2, 2, "C D A B"},
  };
  for (const auto& c : cases) {
    XlsxFixture f;
    std::vector<std::string> names;
    std::string word;
    for (const char* p = c.names;; ++p) {
      if (*p == ' ' || *p == 0) {
        names.push_back(word);
        word.clear();
        if (*p == 0) break;
      } else {
        word += *p;
      }
    }
    f.workbook.clear();
    f.sheets.clear();
    for (size_t i = 0; i < names.size(); ++i) {
      const bool hidden = names[i][0] == '*';
      const std::string name = hidden ? names[i].substr(1) : names[i];
      const std::string id = std::to_string(i + 1);
      f.workbook += "<sheet name=\"" + name + "\" sheetId=\"" + id + "\"" + (hidden ? " state=\"hidden\"" : "") +
                    " r:id=\"rId" + id + "\"/>";
      f.sheets.push_back("<sheetData><row r=\"1\"><c r=\"A1\"><v>" + id + "</v></c></row></sheetData>");
    }
    xlsFrame* frame = openPath(write(f, "frame-hidden-tabs"), true);
    ASSERT_NE(frame, nullptr) << c.names;
    group(frame, false);
    xlsBook* book = frame->getBook();
    EXPECT_EQ(frame->moveSheets(c.from, c.count, c.to), 1) << c.names;
    std::string order;
    for (int32_t i = 0; i < book->getCount(); ++i) order += (i > 0 ? " " : "") + Utf8(book->getSheet(i)->getName());
    EXPECT_EQ(order, c.order) << c.names;
    for (int32_t i = 0; i < book->getCount(); ++i) EXPECT_EQ(book->getSheet(i)->getSheetIndex(), i) << c.names;
  }
}

// A formula begun and left at its "=" loses the reference it was taking
// when another document comes; any other edit keeps it.
TEST_F(FrameEditingTest, AFormulaLeftAtItsEqualsSignDropsItsPickedReference) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheetController* controller = frame->getDocWindow()->getController();
  ASSERT_NE(controller, nullptr);
  frame->dropReferencePicking();  // no edit: nothing to do
  ASSERT_TRUE(controller->beginEdit(0, 0, 0, '=', nullptr));
  CellEditState* edit = controller->editState();
  ASSERT_NE(edit, nullptr);
  edit->referenceStart = 1, edit->referenceEnd = 3;
  frame->dropReferencePicking();
  EXPECT_EQ(edit->referenceStart, 0);
  EXPECT_EQ(edit->referenceEnd, 0);
  EXPECT_TRUE(controller->isEditing());  // the edit itself goes on
  controller->onChar('1');
  controller->onChar('+');
  controller->insertReference(xlsRange(5, 5, 5, 5));
  const int32_t start = edit->referenceStart, end = edit->referenceEnd;
  ASSERT_GT(end, start);
  frame->dropReferencePicking();
  EXPECT_EQ(edit->referenceStart, start);
  EXPECT_EQ(edit->referenceEnd, end);
  controller->cancelEdit();
}

TEST_F(FrameEditingTest, CellsShiftAsTheModeSaysAndUndoPutsThemBack) {
  // The first sheet: A1 1, A2 2, A3 3, B1 =SUM(A1:A3), C2 "x".
  struct Case {
    const char* what;
    int32_t row, col;  // the cell selected
    int32_t mode;
    bool insert;
    std::vector<std::pair<const char*, std::string>> cells;  // reference, text afterwards
  };
  const Case cases[] = {
      {"inserted at A2 shifting right", 1, 0, xlsSheet::kShiftColumns, true,
       {{"A2", ""}, {"B2", "2"}, {"D2", "x"}, {"A3", "3"}, {"B1", "4"}}},
      {"inserted at A2 shifting down", 1, 0, xlsSheet::kShiftRows, true,
       {{"A2", ""}, {"A3", "2"}, {"A4", "3"}, {"C2", "x"}, {"B1", "6"}}},
      {"deleted at A2 shifting left", 1, 0, xlsSheet::kShiftColumns, false,
       {{"A2", ""}, {"B2", "x"}, {"A3", "3"}, {"B1", "4"}}},
      {"deleted at A2 shifting up", 1, 0, xlsSheet::kShiftRows, false,
       {{"A2", "3"}, {"A3", ""}, {"C2", "x"}, {"B1", "4"}}},
      {"row 2 deleted whole", 1, 1, xlsSheet::kWholeRows, false, {{"A2", "3"}, {"C2", ""}, {"B1", "4"}}},
      {"a column inserted whole at A", 0, 0, xlsSheet::kWholeColumns, true,
       {{"A1", ""}, {"B1", "1"}, {"C1", "6"}, {"D2", "x"}}},
  };
  auto text = [](xlsSheet* sheet, const char* ref) {
    const int32_t col = ref[0] - 'A', row = ref[1] - '1';
    return Utf8(sheet->getPlainTextString(row, col));
  };
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, c.col, c.row, c.col));
    const std::string before = Dump(frame->getBook());
    ASSERT_EQ(c.insert ? frame->insertCells(c.mode) : frame->deleteCells(c.mode), 1);
    for (const auto& cell : c.cells) EXPECT_EQ(text(sheet, cell.first), cell.second) << cell.first;
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(Dump(frame->getBook()), before);
    EXPECT_EQ(text(sheet, "B1"), "6");
  }
  // Modes outside the four and an empty selection change nothing.
  const std::string before = Dump(frame->getBook());
  for (int32_t mode : {0, 5, -1}) {
    EXPECT_EQ(frame->insertCells(mode), 0) << mode;
    EXPECT_EQ(frame->deleteCells(mode), 0) << mode;
  }
  // Cells with content pushed off the grid's end refuse the insertion, and
  // leave no step behind.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(xlsLastRow(), 0, xlsLastRow(), 0));
  ASSERT_EQ(frame->enterCellText(KrString("end")), 1);
  const int32_t edits = frame->getEditCount();
  ASSERT_TRUE(frame->getDocWindow()->selectRange(5, 0, 5, 0));
  EXPECT_EQ(frame->insertCells(xlsSheet::kShiftRows), 0);
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(xlsLastRow(), 0)), "end");
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(Dump(frame->getBook()), before);
}

TEST_F(FrameEditingTest, WrappingTurnsOnUnlessEveryCellWrapsAlready) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  auto wraps = [&](int32_t row, int32_t col) {
    const xlsCellFormat* format = sheet->getFormatOf(sheet->getCell(row, col), row, col, 0);
    return format != nullptr && format->wrap != 0;
  };
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 0, 0));
  ASSERT_EQ(frame->toggleFormatFlag11(1), 1);
  EXPECT_TRUE(wraps(0, 0));
  EXPECT_FALSE(wraps(2, 0));
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_FALSE(wraps(0, 0));
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_TRUE(wraps(0, 0));
  // A1 wraps, A2 does not: the selection is mixed and every cell wraps.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 0, 1, 0));
  ASSERT_EQ(frame->toggleFormatFlag11(1), 1);
  EXPECT_TRUE(wraps(0, 0));
  EXPECT_TRUE(wraps(1, 0));
  // All wrap: off for all.
  ASSERT_EQ(frame->toggleFormatFlag11(1), 1);
  EXPECT_FALSE(wraps(0, 0));
  EXPECT_FALSE(wraps(1, 0));
  // Not recorded when the caller says so.
  const int32_t edits = frame->getEditCount();
  ASSERT_EQ(frame->toggleFormatFlag11(0), 1);
  EXPECT_EQ(frame->getEditCount(), edits);
  EXPECT_TRUE(wraps(1, 0));
}

// Select all from a cell: the block of data around it, grown through
// diagonal neighbours and from a merged area; from a cell standing alone the
// used area. The cell stays the cursor.
TEST_F(FrameEditingTest, SelectAllTakesTheRegionAroundTheCellOrTheUsedArea) {
  xlsFrame* frame = openThree(
      "<row r=\"5\"><c r=\"D5\" t=\"inlineStr\"><is><t>m</t></is></c><c r=\"F5\"><v>4</v></c></row>"
      "<row r=\"9\"><c r=\"H9\"><v>5</v></c></row><row r=\"11\"><c r=\"K11\"><v>1</v></c></row>"
      "<row r=\"12\"><c r=\"L12\"><v>2</v></c></row>");
  ASSERT_NE(frame, nullptr);
  const struct {
    const char* what;
    int32_t row, col;
    std::vector<int32_t> want;  // row1, col1, row2, col2
  } cases[] = {
      {"a corner of the block", 0, 0, {0, 0, 2, 2}},
      {"inside the block, grown up-left first", 1, 2, {0, 0, 2, 2}},
      {"a merged area with data beside it", 4, 3, {4, 3, 5, 5}},
      {"a diagonal neighbour", 10, 10, {10, 10, 11, 11}},
      {"an empty cell alone: the used area", 2, 6, {0, 0, 11, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, c.col, c.row, c.col));
    EXPECT_EQ(frame->selectAll(), 1);
    ASSERT_EQ(frame->getSelectionRangeCount(), 1);
    const xlsRange* got = frame->getSelectionRange(0);
    EXPECT_EQ((std::vector<int32_t>{got->row1, got->col1, got->row2, got->col2}), c.want);
    EXPECT_EQ(frame->getActiveRow(), c.row);
    EXPECT_EQ(frame->getActiveCol(), c.col);
  }
  CloseSheetFrame();
  EXPECT_EQ(xlsFrame().selectAll(), 0);  // no document window
}

TEST_F(FrameEditingTest, PageBreaksComeBeforeTheActiveCellAndGoAgain) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  xlsPageSetup* setup = sheet->getPageSetup();
  auto info = [&] {
    xlsFrame::SheetInfo record = {};
    frame->getSheetInfo(0, &record);
    return record.hasPageBreaks;
  };
  using Breaks = std::vector<int32_t>;
  struct Step {
    const char* what;
    int32_t row1, col1, row2, col2;  // the selection, the active cell its first
    Breaks rows, cols;               // the breaks afterwards
  };
  const Step steps[] = {
      {"at A1 nothing comes", 0, 0, 0, 0, {}, {}},
      {"at C5 a row and a column break", 4, 2, 4, 2, {4}, {2}},
      {"at A8 a row break only", 7, 0, 7, 0, {4, 7}, {2}},
      {"at D1 a column break only", 0, 3, 0, 3, {4, 7}, {2, 3}},
      {"a range starting on row break 8 takes the active cell's breaks away", 7, 3, 9, 5, {4}, {2}},
      {"on C5 again both go", 4, 2, 4, 2, {}, {}},
  };
  EXPECT_EQ(info(), 0);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(s.row1, s.col1, s.row2, s.col2));
    const Breaks rowsBefore = setup->m_aRowBreaks, colsBefore = setup->m_aColBreaks;
    ASSERT_EQ(frame->togglePageBreak(), 1);
    EXPECT_EQ(setup->m_aRowBreaks, s.rows);
    EXPECT_EQ(setup->m_aColBreaks, s.cols);
    EXPECT_EQ(info(), s.rows.empty() && s.cols.empty() ? 0 : 1);
    // One undo step each, redone as it was.
    ASSERT_EQ(frame->undo(false), 1);
    EXPECT_EQ(setup->m_aRowBreaks, rowsBefore);
    EXPECT_EQ(setup->m_aColBreaks, colsBefore);
    ASSERT_EQ(frame->redo(), 1);
    EXPECT_EQ(setup->m_aRowBreaks, s.rows);
    EXPECT_EQ(setup->m_aColBreaks, s.cols);
  }
  // Breaks as a file gave them, out of order: the new one takes its place
  // among them.
  setup->m_aRowBreaks = {30, 10};
  ASSERT_TRUE(frame->getDocWindow()->selectRange(19, 0, 19, 0));
  ASSERT_EQ(frame->togglePageBreak(), 1);
  EXPECT_EQ(setup->m_aRowBreaks, (Breaks{10, 19, 30}));
  // A protected sheet keeps its breaks.
  sheet->setProtected(true);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(24, 4, 24, 4));
  EXPECT_EQ(frame->togglePageBreak(), xlsFrame::kProtected);
  EXPECT_EQ(setup->m_aRowBreaks, (Breaks{10, 19, 30}));
  EXPECT_TRUE(setup->m_aColBreaks.empty());
}

TEST_F(FrameEditingTest, FreezingSplitsAtTheActiveCellOrTheVisibleMiddleAndReleasingKeepsTheTopLeft) {
  // A cell in L40 gives the page 40 rows and 12 columns to lay out.
  xlsFrame* frame = openThree("<row r=\"40\"><c r=\"L40\"><v>1</v></c></row>");
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  xlsSheetWindow* settings = frame->getSheetView()->getSettings();
  xlsHostView screen;
  ASSERT_EQ(frame->layoutForView(screen), 1);
  const int32_t firstRow = frame->getLayoutIndex(1, 1), lastRow = frame->getLayoutIndex(1, 0);
  const int32_t firstCol = frame->getLayoutIndex(0, 1), lastCol = frame->getLayoutIndex(0, 0);
  ASSERT_EQ(firstRow, 0);
  ASSERT_EQ(firstCol, 0);
  ASSERT_GT(lastRow, 8);
  ASSERT_GT(lastCol, 5);
  const int32_t midRows = lastRow / 2, midCols = lastCol / 2;
  struct Case {
    const char* what;
    int32_t row, col;  // the active cell
    int32_t frozenRows, firstShownRow, frozenCols, firstShownCol;
  };
  const Case cases[] = {
      {"inside the visible area", 7, 2, 7, 7, 2, 2},
      {"on its first cell: the middle", 0, 0, midRows, midRows, midCols, midCols},
      {"on its last cell: the middle", lastRow, lastCol, midRows, midRows, midCols, midCols},
      {"beyond it: the middle", lastRow + 500, 2, midRows, midRows, midCols, midCols},
      {"on the first row: columns only, the rows from row 0", 0, 4, 0, 0, 4, 4},
      {"in the first column: rows only", 6, 0, 6, 6, 0, 0},
      {"in a merged area: its first cell", 5, 4, 4, 4, 3, 3},  // D5:E6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, c.col, c.row, c.col));
    ASSERT_EQ(frame->layoutForView(screen), 1);
    ASSERT_EQ(frame->toggleFreezePanes(), 1);
    EXPECT_EQ(settings->getFrozenFirstRow(), 0);
    EXPECT_EQ(settings->getFrozenRows(), c.frozenRows);
    EXPECT_EQ(settings->getFirstRow(), c.firstShownRow);
    EXPECT_EQ(settings->getFrozenFirstCol(), 0);
    EXPECT_EQ(settings->getFrozenCols(), c.frozenCols);
    EXPECT_EQ(settings->getFirstCol(), c.firstShownCol);
    // The screen paints from the sheet's own settings: they agree.
    const xlsSheetWindow* own = sheet->peekWindow();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getFrozenRows(), c.frozenRows);
    EXPECT_EQ(own->getFrozenCols(), c.frozenCols);
    xlsFrame::SheetInfo record = {};
    ASSERT_EQ(frame->getSheetInfo(0, &record), 1);
    EXPECT_EQ(record.hasFrozenPanes, 1);
    EXPECT_EQ(frame->getFrozenExtent(1, 96, 10000) > 0, c.frozenRows > 0);
    EXPECT_EQ(frame->getFrozenExtent(0, 96, 10000) > 0, c.frozenCols > 0);
    // Released: nothing frozen, the first frozen line on top again.
    ASSERT_EQ(frame->layoutForView(screen), 1);
    ASSERT_EQ(frame->toggleFreezePanes(), 1);
    EXPECT_EQ(settings->getFrozenRows(), 0);
    EXPECT_EQ(settings->getFrozenCols(), 0);
    EXPECT_EQ(settings->getFirstRow(), 0);
    EXPECT_EQ(settings->getFirstCol(), 0);
    EXPECT_EQ(own->getFrozenRows(), 0);
    EXPECT_EQ(own->getFrozenCols(), 0);
    ASSERT_EQ(frame->getSheetInfo(0, &record), 1);
    EXPECT_EQ(record.hasFrozenPanes, 0);
  }
}

TEST_F(FrameEditingTest, TheSheetTakesTheFocus) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  frame->getSheetView()->setFlagA(true);
  EXPECT_EQ(frame->setFocus(), 1);
  EXPECT_FALSE(frame->getSheetView()->getFlagA());
  EXPECT_TRUE(frame->getDocWindow()->isActive());
  EXPECT_TRUE(frame->getDocWindow()->getContainer()->hasOwnFocus());
  CloseSheetFrame();
  EXPECT_EQ(xlsFrame().setFocus(), 0);  // no document window
}

namespace {
// What every formula cell of the book shows, sheet by sheet.
std::string FormulaTexts(xlsBook* book) {
  std::ostringstream o;
  for (int32_t s = 0; s < book->getCount(); ++s) {
    xlsSheet* sheet = book->getSheet(s);
    for (int32_t r = 0; r < sheet->getCount(); ++r) {
      const xlsRow* row = sheet->getRow(r);
      for (int32_t c = 0; row != nullptr && c < row->getCount(); ++c) {
        const xlsCellRecord* cell = row->cellAt(c);
        if (cell != nullptr && cell->isFormula())
          o << s << "!" << r << "," << c << "=" << Utf8(sheet->getPlainTextString(r, c)) << "\n";
      }
    }
  }
  return o.str();
}
}  // namespace

// Lines inserted and deleted, their undo and redo, sheets moved, inserted
// and deleted and entries between them: after each step the values the
// workbook shows (computed from the cells each step reached) are those a
// full recalculation gives.
TEST_F(FrameEditingTest, EditsUndoAndSheetChangesShowWhatAFullRecalculationGives) {
  std::string rows;
  for (int32_t r = 10; r <= 40; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string(r * 7 % 23) + "</v></c>" +
            "<c r=\"B" + n + "\"><f>A" + n + "*2</f></c><c r=\"C" + n + "\"><f>SUM(A$10:A" + n + ")</f></c>" +
            "<c r=\"D" + n + "\"><f>Two!A1+B" + n + "</f></c><c r=\"E" + n + "\"><f>SUM(One:Three!A1)+C" + n +
            "</f></c><c r=\"F" + n + "\"><f>ROW()+COLUMN(B" + n + ")</f></c><c r=\"G" + n +
            "\"><f>SUM(A:A)-B" + n + "</f></c></row>";
  }
  xlsFrame* frame = openThree(rows);
  ASSERT_NE(frame, nullptr);
  xlsBook* book = frame->getBook();
  // The values read from the file are computed once, as a host would.
  ASSERT_EQ(frame->recalculate(), 1);
  auto select = [&](int32_t row, int32_t col) { return frame->getDocWindow()->selectRange(row, col, row, col); };
  struct Step {
    const char* what;
    std::function<int32_t()> run;
  };
  const Step steps[] = {
      {"two rows inserted at row 12", [&] { return select(11, 0) ? frame->insertRows(2, true) : 0; }},
      {"an entry inside the sums", [&] { return select(14, 0) ? frame->enterCellText(KrString("100")) : 0; }},
      {"row 20 deleted", [&] { return select(19, 0) ? frame->insertRows(1, false) : 0; }},
      {"a column inserted at B", [&] { return select(0, 1) ? frame->insertCols(1, true) : 0; }},
      {"cells deleted up at A15", [&] { return select(14, 0) ? frame->deleteCells(xlsSheet::kShiftRows) : 0; }},
      {"undo", [&] { return frame->undo(false); }},
      {"undo", [&] { return frame->undo(false); }},
      {"redo", [&] { return frame->redo(); }},
      {"undo", [&] { return frame->undo(false); }},
      {"undo", [&] { return frame->undo(false); }},
      {"One moved last", [&] { return frame->moveSheet(0, 2); }},
      {"an entry on Two", [&] {
         frame->setCurrentSheet(0);
         return select(0, 0) ? frame->enterCellText(KrString("9")) : 0;
       }},
      {"a sheet inserted first", [&] { return frame->insertSheet(0, "Front", false); }},
      {"Three deleted", [&] { return frame->deleteSheet(2); }},
      {"undo", [&] { return frame->undo(false); }},
      {"redo", [&] { return frame->redo(); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(s.run(), 1);
    const std::string shown = FormulaTexts(book);
    ASSERT_EQ(frame->recalculate(), 1);
    EXPECT_EQ(shown, FormulaTexts(book));
  }
}

// An edit changes the document whether or not the history keeps it: with
// undo off (no manager) and with a manager that keeps nothing (a limit of
// 0) the document still counts as modified, and the manager's change level
// still rises; only a kept edit answers 1.
TEST_F(FrameEditingTest, AnEditMarksTheDocumentModifiedEvenWhenTheHistoryKeepsNothing) {
  struct Case {
    const char* what;
    int32_t limit;  // -1: a manager whose own limit is 0
    int32_t answer;
  };
  const Case cases[] = {{"undo kept", 10, 1}, {"undo off", 0, 0}, {"a manager that keeps nothing", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xlsFrame* frame = openThree();
    ASSERT_NE(frame, nullptr);
    frame->setUndoLimit(c.limit < 0 ? 10 : c.limit);
    if (c.limit < 0) frame->getUndoManager()->setLimit(0);
    const int32_t level = frame->getUndoManager() != nullptr ? frame->getUndoManager()->getLevel() : 0;
    frame->setModified(false);
    auto* edit = new xlsSSUndoableEdit(nullptr, 0x500003, 1021, xlsSSUndoableEdit::Values());
    EXPECT_EQ(frame->addEdit(edit), c.answer);
    EXPECT_TRUE(frame->isModified());
    if (frame->getUndoManager() != nullptr) EXPECT_EQ(frame->getUndoManager()->getLevel(), level + 1);
    CloseSheetFrame();
  }
}

// The automatic-fit forms of the size command: a row takes its contents'
// height, taller for a large font and back to the default for a row set
// tall by hand; a column widens to its longest text. One undo step each.
TEST_F(FrameEditingTest, RowsAndColumnsFitTheirContents) {
  // The texts are measured with this machine's faces.
  KrSystemFontListSet(nullptr);
  FontEngineHandle* faces = FontEngine::Get();
  ASSERT_NE(faces, nullptr);
  struct Release {
    FontEngineHandle* h;
    // The sheet's painter holds a measuring font: the frame goes first.
    ~Release() {
      CloseSheetFrame();
      FontEngine::Release(h);
    }
  } release{faces};
  XlsxFixture f;
  f.styles = "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Arial\"/></font><font><sz val=\"28\"/>"
             "<name val=\"Arial\"/></font></fonts><cellXfs count=\"2\"><xf/><xf fontId=\"1\" applyFont=\"1\"/></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"2\" max=\"2\" width=\"3\" customWidth=\"1\"/></cols>"
              "<sheetData><row r=\"2\"><c r=\"A2\" s=\"1\" t=\"inlineStr\"><is><t>big</t></is></c></row>"
              "<row r=\"4\" ht=\"60\" customHeight=\"1\"><c r=\"A4\" t=\"inlineStr\"><is><t>small</t></is></c></row>"
              "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>a rather long text in a narrow column</t></is></c></row>"
              "</sheetData>"};
  xlsFrame* frame = openPath(write(f, "fit"), true);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getActiveSheet();
  const int32_t bigBefore = sheet->getRowHeight(1), tallBefore = sheet->getRowHeight(3);
  const int32_t narrowBefore = sheet->getColumnWidth(1);
  ASSERT_EQ(tallBefore, 1200);
  struct Case {
    const char* what;
    std::function<bool()> select;
    std::function<int32_t()> fit;
    std::function<bool()> fitted;
  };
  const std::vector<Case> cases = {
      {"a row of a large font grows", [&] { return frame->getDocWindow()->selectRange(1, 0, 1, 0); },
       [&] { return frame->autoFitRowHeight(); }, [&] { return sheet->getRowHeight(1) > bigBefore + 200; }},
      {"a row set tall by hand comes back to the default",
       [&] { return frame->getDocWindow()->selectRange(3, 0, 3, 0); }, [&] { return frame->autoFitRowHeight(); },
       [&] { return sheet->getRowHeight(3) == sheet->getDefaultRowHeight(); }},
      {"a column widens to its text", [&] { return frame->getDocWindow()->selectRange(5, 1, 5, 1); },
       [&] { return frame->autoFitColWidth(); }, [&] { return sheet->getColumnWidth(1) > narrowBefore * 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.select());
    const int32_t steps = frame->getUndoManager()->getNextIndex();
    ASSERT_EQ(c.fit(), 1);
    EXPECT_TRUE(c.fitted());
    EXPECT_EQ(frame->getUndoManager()->getNextIndex(), steps + 1);
  }
  // Undone, every size is back.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(sheet->getRowHeight(1), bigBefore);
  EXPECT_EQ(sheet->getRowHeight(3), tallBefore);
  EXPECT_EQ(sheet->getColumnWidth(1), narrowBefore);
  // A protected sheet refuses.
  sheet->setProtected(true);
  EXPECT_EQ(frame->autoFitRowHeight(), xlsFrame::kProtected);
  EXPECT_EQ(frame->autoFitColWidth(), xlsFrame::kProtected);
}

// Merging brings the first content, row by row, to the top-left cell,
// empties the other cells and centres the text; a range that touches a
// merged area splits it instead, back to the general horizontal and the
// centred vertical alignment. One cell alone is not merged.
TEST_F(FrameEditingTest, MergingKeepsTheFirstContentAndSplittingResetsTheAlignment) {
  xlsFrame* frame = openThree();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getActiveSheet();
  auto text = [&](int32_t r, int32_t c) {
    xlsTextBuffer out;
    sheet->getPlainText(r, c, &out);
    return Utf8(out.toString());
  };
  auto format = [&](int32_t r, int32_t c) { return sheet->getFormatOf(sheet->getCell(r, c), r, c, 0); };
  struct Case {
    const char* what;
    int32_t row1, col1, row2, col2;
    int32_t answer;
    const char* merged;  // the area at the range's corner after it ("": none)
    const char* corner;  // the top-left cell's text
    int32_t hAlign, vAlign;
  };
  const Case cases[] = {
      // C2 holds the range's first content (A1:A3 and B1 lie outside).
      {"content moves to the corner", 1, 1, 2, 2, 1, "1,1:2,2", "x", 2, 1},
      {"the same range splits again", 1, 1, 2, 2, 1, "", "x", 0, 1},
      // E5:F6 touches D5:E6: the touched area splits, nothing is merged.
      {"a range touching a merged area", 4, 4, 5, 5, 1, "", "", 0, 1},
      {"one cell", 7, 0, 7, 0, 0, "", "", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    ASSERT_EQ(frame->mergeSelection(2), c.answer);
    const xlsRange* m = sheet->getMergedRange(c.row1, c.col1);
    std::string got;
    if (m != nullptr)
      got = std::to_string(m->row1) + "," + std::to_string(m->col1) + ":" + std::to_string(m->row2) + "," +
            std::to_string(m->col2);
    EXPECT_EQ(got, c.merged);
    EXPECT_EQ(text(c.row1, c.col1), c.corner);
    const xlsCellFormat* f = format(c.row1, c.col1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hAlign, c.hAlign);
    EXPECT_EQ(f->vAlign, c.vAlign);
  }
  // The merge emptied the cell the content came from; the split area of
  // D5:E6 is gone.
  EXPECT_EQ(text(1, 2), "");
  EXPECT_EQ(sheet->getMergedRange(4, 3), nullptr);
}

// Rows that follow their contents are measured again after an edit, when
// the frame next reads or paints the page: typing into a cell of a large
// font raises its row, clearing its contents keeps the row open for the
// font of the blank cell left, clearing everything lowers the row back to
// the default; a row set by hand keeps its height. An opened sheet keeps
// the heights its file gives until then.
TEST_F(FrameEditingTest, EditedRowsFollowTheirContentsAtTheNextPage) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* faces = FontEngine::Get();
  ASSERT_NE(faces, nullptr);
  struct Release {
    FontEngineHandle* h;
    // The sheet's painter holds a measuring font: the frame goes first.
    ~Release() {
      CloseSheetFrame();
      FontEngine::Release(h);
    }
  } release{faces};
  XlsxFixture f;
  f.styles = "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Arial\"/></font><font><sz val=\"28\"/>"
             "<name val=\"Arial\"/></font></fonts><cellXfs count=\"2\"><xf/><xf fontId=\"1\" applyFont=\"1\"/></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>"
              "<row r=\"2\"><c r=\"A2\" s=\"1\" t=\"inlineStr\"><is><t>big</t></is></c></row>"
              "<row r=\"4\" ht=\"60\" customHeight=\"1\"><c r=\"A4\" s=\"1\"/></row>"
              "<row r=\"6\"><c r=\"A6\" s=\"1\"/></row>"
              "</sheetData>"};
  xlsFrame* frame = openPath(write(f, "pending"), true);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getActiveSheet();
  const int32_t normal = sheet->getDefaultRowHeight();
  SheetPageRequest request;
  ASSERT_EQ(frame->readPage(1, &request), 1);
  ASSERT_EQ(sheet->getRowHeight(1), normal);  // as the file gives it
  struct Case {
    const char* what;
    int32_t row;
    std::function<int32_t()> edit;
    std::function<bool(int32_t before, int32_t after)> expected;
  };
  const Case cases[] = {
      {"typed in a large font", 5, [&] { return frame->enterCellText(KrString("tall")); },
       [&](int32_t before, int32_t after) { return before == normal && after > normal + 200; }},
      {"a row set by hand", 3, [&] { return frame->enterCellText(KrString("tall")); },
       [](int32_t before, int32_t after) { return before == 1200 && after == 1200; }},
      // The blank cell left keeps its large font, and its row with it.
      {"its contents cleared", 5,
       [&] { return sheet->clearBlock(5, 0, 5, 0, false, 0, xlsSheet::kClearContents, false, false); },
       [&](int32_t before, int32_t after) { return before > normal + 200 && after == before; }},
      {"cleared of everything", 5,
       [&] { return sheet->clearBlock(5, 0, 5, 0, false, 0, xlsSheet::kClearAll, false, false); },
       [&](int32_t before, int32_t after) { return before > normal + 200 && after == normal; }},
      // A2's large text pasted into A8.
      {"a large text pasted", 7,
       [&] {
         frame->getDocWindow()->selectRange(1, 0, 1, 0);
         if (frame->copySelection() != 1) return 0;
         frame->getDocWindow()->selectRange(7, 0, 7, 0);
         return frame->pasteClipboard();
       },
       [&](int32_t before, int32_t after) { return before == normal && after > normal + 200; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, 0, c.row, 0));
    ASSERT_EQ(c.edit(), 1);
    const int32_t before = sheet->getRowHeight(c.row);
    ASSERT_EQ(frame->readPage(1, &request), 1);
    EXPECT_TRUE(c.expected(before, sheet->getRowHeight(c.row))) << before << " -> " << sheet->getRowHeight(c.row);
    int32_t first = 0, last = 0;
    EXPECT_FALSE(sheet->takePendingRowHeights(&first, &last));  // nothing is left pending
  }
  // The row the file gave stays as it was through it all.
  EXPECT_EQ(sheet->getRowHeight(1), normal);
}

// A row fitted to its contents leaves room for the large font of its own
// format, and never less than the tallest face among the column formats.
TEST_F(FrameEditingTest, FittedRowsKeepRoomForTheirRowAndColumnFonts) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* faces = FontEngine::Get();
  ASSERT_NE(faces, nullptr);
  struct Release {
    FontEngineHandle* h;
    ~Release() {
      CloseSheetFrame();
      FontEngine::Release(h);
    }
  } release{faces};
  XlsxFixture f;
  f.styles = "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Arial\"/></font><font><sz val=\"28\"/>"
             "<name val=\"Arial\"/></font></fonts><cellXfs count=\"2\"><xf/><xf fontId=\"1\" applyFont=\"1\"/></cellXfs>";
  const std::string rows = "<row r=\"2\" s=\"1\" customFormat=\"1\"><c r=\"A2\" s=\"0\"/></row>"
                           "<row r=\"4\"><c r=\"A4\" s=\"0\"/></row>";
  const struct {
    const char* what;
    std::string cols;
    int32_t row;
    bool grows;
  } cases[] = {
      {"a row in a large font", "", 1, true},
      {"a plain row", "", 3, false},
      {"a plain row beside a column in a large font", "<cols><col min=\"3\" max=\"3\" width=\"9\" style=\"1\"/></cols>", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/>" + c.cols + "<sheetData>" + rows + "</sheetData>"};
    xlsFrame* frame = openPath(write(f, "rowfonts"), true);
    ASSERT_NE(frame, nullptr);
    xlsSheet* sheet = frame->getActiveSheet();
    const int32_t normal = sheet->getDefaultRowHeight();
    SheetPageRequest request;
    ASSERT_EQ(frame->readPage(1, &request), 1);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, 0, c.row, 0));
    ASSERT_EQ(frame->enterCellText(KrString("plain")), 1);
    ASSERT_EQ(frame->readPage(1, &request), 1);
    const int32_t after = sheet->getRowHeight(c.row);
    if (c.grows) {
      EXPECT_GT(after, normal + 200) << after;
    } else {
      EXPECT_EQ(after, normal);
    }
    CloseSheetFrame();
  }
}

// Every cell of a fitted row asks at least for a line of its font: a
// wrapped number and turned text in a large font raise their rows as
// plain text does. Before each row the time slice is consulted, so that a
// long block hands the engine over between rows.
TEST_F(FrameEditingTest, FittedRowsTakeEveryCellsFontAndCheckTheSlice) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* faces = FontEngine::Get();
  ASSERT_NE(faces, nullptr);
  struct Release {
    FontEngineHandle* h;
    ~Release() {
      CloseSheetFrame();
      FontEngine::Release(h);
    }
  } release{faces};
  XlsxFixture f;
  f.styles = "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Arial\"/></font><font><sz val=\"28\"/>"
             "<name val=\"Arial\"/></font></fonts><cellXfs count=\"4\"><xf/>"
             "<xf fontId=\"1\" applyFont=\"1\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>"
             "<xf fontId=\"1\" applyFont=\"1\" applyAlignment=\"1\"><alignment textRotation=\"90\"/></xf>"
             "<xf fontId=\"1\" applyFont=\"1\"/></cellXfs>";
  f.sheets = {"<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>"
              "<row r=\"1\"><c r=\"A1\" s=\"1\"/></row><row r=\"3\"><c r=\"A3\" s=\"2\"/></row>"
              "<row r=\"5\"><c r=\"A5\" s=\"3\"/></row><row r=\"7\"><c r=\"A7\" s=\"0\"/></row>"
              "</sheetData>"};
  xlsFrame* frame = openPath(write(f, "everyfont"), true);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getActiveSheet();
  const int32_t normal = sheet->getDefaultRowHeight();
  SheetPageRequest request;
  ASSERT_EQ(frame->readPage(1, &request), 1);
  const struct {
    const char* what;
    int32_t row;
    const char* text;
  } cases[] = {
      {"a wrapped number", 0, "12345"},
      {"turned text", 2, "up"},
      {"plain text", 4, "tall"},
  };
  int32_t plain = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row, 0, c.row, 0));
    ASSERT_EQ(frame->enterCellText(KrString(c.text)), 1);
    ASSERT_EQ(frame->readPage(1, &request), 1);
    const int32_t after = sheet->getRowHeight(c.row);
    EXPECT_GT(after, normal + 200) << after;
    if (c.row == 4) plain = after;
  }
  // The wrapped number's one line is a line of its font, as plain text's.
  EXPECT_EQ(sheet->getRowHeight(0), plain);

  static int32_t checks;
  checks = 0;
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck([] { ++checks; });
  xlsPainter::fitRowsToContents(frame->getBook(), sheet, xlsRange(0, 0, 6, 3));
  KrSetContainerTimeCheck(saved);
  EXPECT_GE(checks, 7);
}

// A column width from the host counts characters of the "0" of the
// workbook's default font at 96 dpi (7 pixels of Calibri 11, where a fixed
// 8 made every width an eighth too wide), five pixels of padding on top,
// and the selection's width reads back as the same count.
TEST_F(FrameEditingTest, ColumnWidthsCountTheDefaultFontsDigit) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* faces = FontEngine::Get();
  ASSERT_NE(faces, nullptr);
  struct Release {
    FontEngineHandle* h;
    // The sheet's painter holds a measuring font: the frame goes first.
    ~Release() {
      CloseSheetFrame();
      FontEngine::Release(h);
    }
  } release{faces};
  XlsxFixture f;
  f.styles = "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
  xlsFrame* frame = openPath(write(f, "digit"), true);
  ASSERT_NE(frame, nullptr);
  const int32_t d = frame->defaultDigitPx();
  EXPECT_EQ(d, 7);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 1, 0, 1));
  for (int32_t chars : {1, 10, 40}) {
    ASSERT_EQ(frame->setColWidth(chars), 1);
    EXPECT_EQ(frame->getActiveSheet()->getColumnWidth(1), 15 * (d * chars) + 75) << chars;
    KrCellInfo info;
    std::memset(&info, 0, sizeof info);
    xlsHostView view;
    ASSERT_EQ(frame->getCellInfo(&info, &view), 1);
    EXPECT_EQ(info.wColWidth, chars);
  }
}
