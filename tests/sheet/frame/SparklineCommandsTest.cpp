// The host's sparkline record: read for the sparkline under the selection
// (a merged cell's whole area included), a sparkline created, changed and
// deleted by the request, protection and texts that name nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSparkline.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

double DoubleAt(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void PutDouble(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof d);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// A request: type, location, data range, the four bytes and the doubles.
std::vector<uint8_t> Request(uint16_t type, const char* location, const char* range, uint8_t empty, uint8_t points,
                             uint8_t axis, uint8_t del, double weight, double max, double min) {
  std::vector<uint8_t> r(xlsFrame::kSparklineRequestSize, 0);
  r[0] = 0x29, r[1] = 0x03;  // 809
  r[2] = static_cast<uint8_t>(type);
  std::strncpy(reinterpret_cast<char*>(&r[4]), location, 93);
  std::strncpy(reinterpret_cast<char*>(&r[98]), range, 93);
  r[192] = empty, r[193] = points, r[194] = axis, r[195] = del;
  PutDouble(&r[196], weight);
  PutDouble(&r[204], max);
  PutDouble(&r[212], min);
  return r;
}

class SparklineCommandsTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open() {
    XlsxFixture f;
    f.sheets = {
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>-2</v></c></row></sheetData>"
        "<mergeCells count=\"1\"><mergeCell ref=\"E4:F5\"/></mergeCells>"
        "<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
        "<x14:sparklineGroup type=\"column\" displayEmptyCellsAs=\"span\" markers=\"1\" high=\"1\" "
        "displayXAxis=\"1\" minAxisType=\"custom\" manualMin=\"-3.5\" maxAxisType=\"group\" lineWeight=\"1.25\">"
        "<x14:sparklines><x14:sparkline><xm:f>One!A1:B1</xm:f><xm:sqref>C1</xm:sqref></x14:sparkline>"
        "<x14:sparkline><xm:f>One!A1:B1</xm:f><xm:sqref>E4</xm:sqref></x14:sparkline></x14:sparklines>"
        "</x14:sparklineGroup></x14:sparklineGroups></ext></extLst>"};
    frame_ = openPath(write(f, "sparkcmd"), false);
    return frame_;
  }
  void select(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    ASSERT_TRUE(frame_->getDocWindow()->selectRange(r1, c1, r2, c2));
  }
  xlsSheet* sheet() { return frame_->getActiveSheet(); }
  xlsFrame* frame_ = nullptr;
};

// The record of the sparkline under the selection, the selection inside a
// merged cell holding one included; none elsewhere.
TEST_F(SparklineCommandsTest, TheRecordDescribesTheSparklineUnderTheSelection) {
  ASSERT_NE(open(), nullptr);
  ASSERT_EQ(sheet()->sparklines().size(), 2u);
  struct Case {
    int32_t r1, c1, r2, c2;
    const char* location;  // null: none
  } const kCases[] = {
      {0, 2, 0, 2, "C1"}, {4, 5, 4, 5, "E4"}, {3, 4, 4, 5, "E4"}, {3, 3, 3, 4, nullptr}, {0, 0, 0, 0, nullptr},
  };
  for (const Case& c : kCases) {
    select(c.r1, c.c1, c.r2, c.c2);
    uint8_t record[xlsFrame::kSparklineRecordSize];
    std::memset(record, 0xEE, sizeof record);
    const int32_t found = frame_->getSparklineInfo(record);
    if (c.location == nullptr) {
      EXPECT_EQ(found, 0) << c.r1 << "," << c.c1;
      EXPECT_EQ(record[2], 0xEE);
      continue;
    }
    ASSERT_EQ(found, 1) << c.location;
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), c.location);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 98), "One!A1:B1");
    EXPECT_EQ(record[2] | (record[3] << 8), 1);  // column
    EXPECT_EQ(record[192], 4);                   // span
    EXPECT_EQ(record[193], 1 | 32);              // markers, high
    EXPECT_EQ(record[194], 1 | 16 | 64);         // axis shown, custom minimum, group maximum
    EXPECT_DOUBLE_EQ(DoubleAt(record + 200), 1.25);
    EXPECT_DOUBLE_EQ(DoubleAt(record + 208), 0.0);
    EXPECT_DOUBLE_EQ(DoubleAt(record + 216), -3.5);
  }
}

// The request changes the sparkline under the selection: the empty-cell
// bits in the order gap, zero, span (the last set wins), the axis types
// with their manual values taken only for custom.
TEST_F(SparklineCommandsTest, TheRequestChangesTheSparklineUnderTheSelection) {
  ASSERT_NE(open(), nullptr);
  select(0, 2, 0, 2);
  const std::vector<uint8_t> r = Request(2, "", "", 1 | 4 | 8, 2 | 16, 2 | 4 | 128, 0, 3.0, 7.5, 9.0);
  EXPECT_EQ(frame_->editSparklines(r.data()), 1);
  const xlsSparkline* s = sheet()->sparklines().at(0);
  EXPECT_EQ(s->type, xlsSparkline::kWinLoss);
  EXPECT_EQ(s->displayEmptyCellsAs, xlsSparkline::kSpan);
  EXPECT_EQ(s->displayHidden, 1);
  EXPECT_EQ(s->negative + s->first, 2);
  EXPECT_EQ(s->markers + s->high + s->low + s->last, 0);
  EXPECT_EQ(s->displayXAxis, 0);
  EXPECT_EQ(s->rightToLeft, 1);
  EXPECT_EQ(s->minAxisType, xlsSparkline::kIndividual);
  EXPECT_DOUBLE_EQ(s->manualMin, 0.0);
  EXPECT_EQ(s->maxAxisType, xlsSparkline::kCustom);
  EXPECT_DOUBLE_EQ(s->manualMax, 7.5);
  EXPECT_DOUBLE_EQ(s->lineWeight, 3.0);
  EXPECT_EQ(s->location, "C1");  // the texts of an edit change nothing
}

// Where none lies, the request creates one from its texts (texts that
// name nothing create none); the delete flag removes it; a protected sheet
// refuses before anything changes.
TEST_F(SparklineCommandsTest, CreateDeleteAndProtection) {
  ASSERT_NE(open(), nullptr);
  select(6, 6, 6, 6);
  EXPECT_EQ(frame_->editSparklines(nullptr), 0);
  EXPECT_EQ(frame_->editSparklines(Request(0, "G7", "One!A1", 0, 0, 0, 0, 1, 0, 0).data()), 0);
  EXPECT_EQ(frame_->editSparklines(Request(0, "7G", "One!A1:B1", 0, 0, 0, 0, 1, 0, 0).data()), 0);
  EXPECT_EQ(sheet()->sparklines().size(), 2u);
  sheet()->setProtected(true);
  EXPECT_EQ(frame_->editSparklines(Request(0, "G7", "One!A1:B1", 0, 0, 0, 0, 1, 0, 0).data()), xlsFrame::kProtected);
  sheet()->setProtected(false);
  EXPECT_EQ(sheet()->sparklines().size(), 2u);
  ASSERT_EQ(frame_->editSparklines(Request(0, "G7", "One!A1:B1", 2, 1, 0, 0, 0.5, 0, 0).data()), 1);
  ASSERT_EQ(sheet()->sparklines().size(), 3u);
  uint8_t record[xlsFrame::kSparklineRecordSize] = {};
  ASSERT_EQ(frame_->getSparklineInfo(record), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), "G7");
  EXPECT_EQ(record[192], 2);
  EXPECT_EQ(record[193], 1);
  EXPECT_EQ(record[194], 4 | 32);
  EXPECT_DOUBLE_EQ(DoubleAt(record + 200), 0.5);
  ASSERT_EQ(frame_->editSparklines(Request(0, "", "", 0, 0, 0, 1, 0, 0, 0).data()), 1);
  EXPECT_EQ(sheet()->sparklines().size(), 2u);
  EXPECT_EQ(frame_->getSparklineInfo(record), 0);
  // Deleting where there is none does nothing.
  EXPECT_EQ(frame_->editSparklines(Request(0, "G7", "One!A1:B1", 0, 0, 0, 1, 0, 0, 0).data()), 0);
  EXPECT_EQ(sheet()->sparklines().size(), 2u);
}

}  // namespace
