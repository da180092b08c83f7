// The host's conditional-format record on an opened workbook: the query
// (the selection's range, the icon set met there, the mean of its numbers)
// and the edit (a preset rule over the record's range, or the rules taken
// off a part of it), and the records the edit refuses without a change.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/frame/xlsClipboard.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/frame/xlsFrame.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

using Record = std::vector<uint8_t>;

// The offset counts bytes, not words. Copying with memcpy lets the field sit at any alignment, and
// nothing checks the bounds, so the caller must keep at + 4 within the record.
int32_t I32(const Record& r, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}

void SetI32(Record* r, size_t at, int32_t v) { std::memcpy(r->data() + at, &v, 4); }

// An edit record over (row1, col1)-(row2, col2) asking for `rule`.
Record EditRecord(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t rule, const char* value) {
  // Zero-filling matters beyond the fields set below: the value text is copied without its
  // terminator, so the zero after it comes from here. An empty value copies nothing and leaves the
  // text field all zero.
  Record r(xlsFrame::kCondFormatInfoSize, 0);
  // The range is four consecutive 32-bit words, first row, first column, last row, last column,
  // counted from 0 with both ends included: (0, 0, 3, 0) is A1:A4.
  SetI32(&r, xlsFrame::kCondFormatRange, row1);
  SetI32(&r, xlsFrame::kCondFormatRange + 4, col1);
  SetI32(&r, xlsFrame::kCondFormatRange + 8, row2);
  SetI32(&r, xlsFrame::kCondFormatRange + 12, col2);
  SetI32(&r, xlsFrame::kCondFormatRule, rule);
  std::memcpy(r.data() + xlsFrame::kCondFormatValue, value, std::strlen(value));
  return r;
}

// Each test gets its frame from open() and reads the results through formats(), which asks for the
// current sheet's list on every call instead of keeping a pointer across edits.
class FrameCondFormatTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open() {
    XlsxFixture f;
    // A1:A4 hold 1, 2, 3 and 5, and B2 holds inline text. The expected means and ranges in the
    // tests follow from these cells, so changing one changes them too.
    f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c>"
                "<c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                "<row r=\"4\"><c r=\"A4\"><v>5</v></c></row></sheetData>"};
    return openPath(write(f, "cond-format"), false);
  }
  static const xlsCondFormatList* formats(xlsFrame* frame) {
    return xlsCondFormatHolder::getHolder(frame->getCurrentSheet())->getList();
  }
};

}  // namespace

TEST_F(FrameCondFormatTest, TheQueryAnswersTheSelectionsRangeIconSetAndMean) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getConditionalFormattingInfo(nullptr), 0);
  frame->getSelection()->setSingleRange(xlsRange(0, 0, 3, 1));
  // The 0xEE filling marks the bytes the query leaves alone; a zeroed record could not tell an
  // untouched byte from a written zero.
  Record r(xlsFrame::kCondFormatInfoSize, 0xEE);
  ASSERT_EQ(frame->getConditionalFormattingInfo(r.data()), 1);
  EXPECT_EQ(I32(r, 4), 0);
  EXPECT_EQ(I32(r, 8), 0);
  EXPECT_EQ(I32(r, 12), 3);
  EXPECT_EQ(I32(r, 16), 1);
  // With no conditional format on the sheet yet, the icon set word answers -1.
  EXPECT_EQ(I32(r, 36), -1);
  float mean = 0;
  std::memcpy(&mean, r.data() + 40, 4);
  EXPECT_FLOAT_EQ(mean, 2.8f);  // 11 / 4 to one decimal; the text is no number
  // The value and the range's other words are the host's.
  EXPECT_EQ(r[44], 0xEE);
  EXPECT_EQ(r[20], 0xEE);
  // Icon sets 12-14 are 3Arrows, 4TrafficLights and 5Quarters; the last one
  // meeting the range answers.
  const Record arrows = EditRecord(0, 0, 1, 0, 12, "");
  ASSERT_EQ(frame->setConditionalFormat(arrows.data(), arrows.size()), 1);
  // This range is A4 alone, apart from the arrows on A1:A2. The selection A1:B4 meets both, so the
  // next query has two sets to choose from.
  const Record quarters = EditRecord(3, 0, 3, 0, 14, "");
  ASSERT_EQ(frame->setConditionalFormat(quarters.data(), quarters.size()), 1);
  ASSERT_EQ(frame->getConditionalFormattingInfo(r.data()), 1);
  EXPECT_EQ(I32(r, 36), 528);
  // B1 is empty and outside both icon sets. The record still carries 528 and 2.8 from the query
  // before, so -1 and 0 show that both words are written again, and that a range without numbers
  // has a mean of 0.
  frame->getSelection()->setSingleRange(xlsRange(0, 1, 0, 1));
  ASSERT_EQ(frame->getConditionalFormattingInfo(r.data()), 1);
  EXPECT_EQ(I32(r, 36), -1);
  std::memcpy(&mean, r.data() + 40, 4);
  EXPECT_FLOAT_EQ(mean, 0.0f);
}

TEST_F(FrameCondFormatTest, RecordsTheEditRefusesChangeNothing) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  const Record kept = EditRecord(0, 0, 3, 0, 13, "");
  ASSERT_EQ(frame->setConditionalFormat(kept.data(), kept.size()), 1);
  ASSERT_EQ(formats(frame)->getCount(), 1);
  // Taken after the one accepted edit, so a refused record that still counted as an edit would
  // show at the end.
  const int32_t edits = frame->getEditCount();
  // Each case breaks a single condition. The short one holds a complete record and only the size
  // passed is a byte too small. The grid cases use the first index outside: rows end at 1048575
  // and columns at 16383. Most ask for 15, the removal, which would cut into the kept format if it
  // went through.
  static const struct {
    const char* name;
    Record record;
    size_t size;
  } kCases[] = {
      {"short", EditRecord(0, 0, 3, 0, 15, ""), xlsFrame::kCondFormatInfoSize - 1},
      {"rule below the presets", EditRecord(0, 0, 3, 0, -1, ""), xlsFrame::kCondFormatInfoSize},
      {"rule past removal", EditRecord(0, 0, 3, 0, 16, ""), xlsFrame::kCondFormatInfoSize},
      {"row before the grid", EditRecord(-1, 0, 3, 0, 15, ""), xlsFrame::kCondFormatInfoSize},
      {"row past the grid", EditRecord(0, 0, 1048576, 0, 15, ""), xlsFrame::kCondFormatInfoSize},
      {"column past the grid", EditRecord(0, 0, 3, 16384, 15, ""), xlsFrame::kCondFormatInfoSize},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(frame->setConditionalFormat(c.record.data(), c.size), 0) << c.name;
    // This has to stop the test on failure, because the next line reads the range of format 0.
    ASSERT_EQ(formats(frame)->getCount(), 1) << c.name;
    EXPECT_EQ(formats(frame)->getFormatRange(0)->row2, 3) << c.name;
  }
  EXPECT_EQ(frame->setConditionalFormat(nullptr, xlsFrame::kCondFormatInfoSize), 0);
  EXPECT_EQ(frame->getEditCount(), edits);
}

TEST_F(FrameCondFormatTest, RemovalCutsTheRulesOffPartOfTheirRangeAndUndoPutsThemBack) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  // A comparison with the record's value: the cells above 2.
  const Record above = EditRecord(0, 0, 3, 0, 0, "2");
  ASSERT_EQ(frame->setConditionalFormat(above.data(), above.size()), 1);
  ASSERT_EQ(formats(frame)->getCount(), 1);
  const xlsCondRule* rule = formats(frame)->getRule(0, 0);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->type, kCondCellIs);
  EXPECT_EQ(rule->op, kCondOpGreaterThan);
  EXPECT_EQ(xlsCondFormulaText(rule, 0, 0, 0), "2");
  // Taking A2:A3 out of A1:A4 leaves A1 and A4. They stay one format with two ranges, so the
  // list's count remains 1 while the range count becomes 2.
  const Record cut = EditRecord(1, 0, 2, 0, xlsFrame::kCondFormatRemove, "");
  ASSERT_EQ(frame->setConditionalFormat(cut.data(), cut.size()), 1);
  ASSERT_EQ(formats(frame)->getCount(), 1);
  const xlsCondFormat* format = formats(frame)->getFormat(0);
  ASSERT_EQ(format->getRangeCount(), 2);
  EXPECT_EQ(format->getRange(0)->row1, 0);
  EXPECT_EQ(format->getRange(0)->row2, 0);
  EXPECT_EQ(format->getRange(1)->row1, 3);
  EXPECT_EQ(format->getRange(1)->row2, 3);
  // The edits come back one at a time, newest first: this undo joins the range to A1:A4 again, the
  // second takes the rule itself off, and the redo brings back the rule alone. The format is
  // fetched anew after each step.
  ASSERT_EQ(frame->undo(false), 1);
  ASSERT_EQ(formats(frame)->getCount(), 1);
  ASSERT_EQ(formats(frame)->getFormat(0)->getRangeCount(), 1);
  EXPECT_EQ(formats(frame)->getFormat(0)->getRange(0)->row2, 3);
  ASSERT_EQ(frame->undo(false), 1);
  EXPECT_EQ(formats(frame)->getCount(), 0);
  ASSERT_EQ(frame->redo(), 1);
  EXPECT_EQ(formats(frame)->getCount(), 1);
}

TEST_F(FrameCondFormatTest, ACopyTakesTheFormatsMeetingItsCellsIntoTheClipboardsOwnWorkbook) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  // The cells above 2 in A1:A4 (a pale red fill) and the cells above 9 in D6:D7.
  const Record above = EditRecord(0, 0, 3, 0, 0, "2");
  ASSERT_EQ(frame->setConditionalFormat(above.data(), above.size()), 1);
  const Record far = EditRecord(5, 3, 6, 3, 0, "9");
  ASSERT_EQ(frame->setConditionalFormat(far.data(), far.size()), 1);
  ASSERT_EQ(formats(frame)->getCount(), 2);
  const xlsCondRule* sourceRule = formats(frame)->getRule(0, 0);
  ASSERT_NE(sourceRule, nullptr);
  xlsBook* sourceBook = frame->getBook();
  // dxfIndex counts within one workbook's own list, so it means something only together with the
  // book the rule belongs to.
  const xlsDxf* sourceDxf = sourceBook->getDxfList()->getAt(sourceRule->dxfIndex);
  ASSERT_NE(sourceDxf, nullptr);
  ASSERT_NE(sourceDxf->getFill(), nullptr);
  // The fill's colour is resolved through its book's palette, and the resolved value is what gets
  // compared with the copy later.
  const uint32_t red = sourceBook->getPalette()->getColor(sourceDxf->getFill()->foreColour);

  struct Case {
    const char* what;
    int32_t row1, col1, row2, col2;
    int32_t formats;  // taken into the clipboard sheet
    int32_t firstRow2;
  };
  // The blocks are A2:B3, A4:D6 and C1:C2. In the first, the copied rows end at 2 but the format
  // taken along still ends at row 3: it keeps its range and is not clipped to the block. The last
  // case's -1 is never compared.
  const Case cases[] = {
      {"a block inside the first format", 1, 0, 2, 1, 1, 3},
      {"a block meeting both", 3, 0, 5, 3, 2, 3},
      {"a block meeting neither", 0, 2, 1, 2, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame->getDocWindow()->selectRange(c.row1, c.col1, c.row2, c.col2));
    ASSERT_EQ(frame->copySelection(), 1);
    xlsSheet* clip = xlsClipboard::getCopiedSheet();
    ASSERT_NE(clip, nullptr);
    // The holder may be null when the sheet took no formats, which counts as 0 here.
    const xlsCondFormatHolder* held = xlsCondFormatHolder::peekHolder(clip);
    const int32_t count = held != nullptr ? held->getList()->getCount() : 0;
    ASSERT_EQ(count, c.formats);
    if (count == 0) continue;
    EXPECT_EQ(held->getList()->getFormatRange(0)->row2, c.firstRow2);
    // The copy is the clipboard workbook's: its rule, formula and format.
    const xlsCondRule* rule = held->getList()->getRule(0, 0);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->workbook, clip->getBook());
    EXPECT_EQ(held->getList()->getFormat(0)->workbook, clip->getBook());
    EXPECT_EQ(xlsCondFormulaText(rule, 0, 0, 0), "2");
    ASSERT_NE(clip->getBook()->getDxfList(), nullptr);
    const xlsDxf* dxf = clip->getBook()->getDxfList()->getAt(rule->dxfIndex);
    ASSERT_NE(dxf, nullptr);
    ASSERT_NE(dxf->getFill(), nullptr);
    EXPECT_EQ(clip->getBook()->getPalette()->getColor(dxf->getFill()->foreColour), red);
  }
  // A colour scale keeps its colours, looked up in the clipboard's palette.
  const Record scale = EditRecord(0, 5, 2, 5, 8, "");
  ASSERT_EQ(frame->setConditionalFormat(scale.data(), scale.size()), 1);
  ASSERT_EQ(formats(frame)->getCount(), 3);
  // Index 2 because the new format joins the list behind the two already there.
  const xlsCondRule* sourceScale = formats(frame)->getRule(2, 0);
  ASSERT_NE(sourceScale, nullptr);
  ASSERT_NE(sourceScale->colorScale, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(0, 5, 2, 5));
  ASSERT_EQ(frame->copySelection(), 1);
  {
    xlsSheet* clip = xlsClipboard::getCopiedSheet();
    ASSERT_NE(clip, nullptr);
    // Index 0 here, against 2 in the source: of the three formats only the scale meets F1:F3.
    const xlsCondRule* copied = xlsCondFormatHolder::getHolder(clip)->getList()->getRule(0, 0);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->colorScale, nullptr);
    // Checked before the loop, which indexes both lists by the copy's length.
    ASSERT_EQ(copied->colorScale->colours.size(), sourceScale->colorScale->colours.size());
    for (size_t i = 0; i < copied->colorScale->colours.size(); ++i)
      EXPECT_EQ(clip->getBook()->getPalette()->getColor(copied->colorScale->colours[i]),
                sourceBook->getPalette()->getColor(sourceScale->colorScale->colours[i]))
          << i;
  }
  // The first copy again; the rule still answers once its workbook is gone.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(1, 0, 2, 1));
  ASSERT_EQ(frame->copySelection(), 1);
  // From here on the frame and the pointers taken from its book are not used; the clipboard sheet
  // is asked for again.
  CloseSheetFrame();
  xlsSheet* clip = xlsClipboard::getCopiedSheet();
  ASSERT_NE(clip, nullptr);
  const xlsCondRule* rule = xlsCondFormatHolder::getHolder(clip)->getList()->getRule(0, 0);
  ASSERT_NE(rule, nullptr);
  double v = 0;
  // v starts at 0, so the 2 must come from the copied rule, whose formula read as the text "2"
  // above.
  ASSERT_TRUE(rule->evaluateNumber(clip, 0, 1, 0, &v));
  EXPECT_EQ(v, 2);
}
