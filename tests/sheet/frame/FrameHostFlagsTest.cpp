// Small commands of the host on a workbook: the sheet shown (1-based, a
// sheet it does not have changes nothing) and the date system, which every
// shown date and date formula follows and which goes back again.
#include <gtest/gtest.h>

#include <string>

#include "common/text/KrUtf8.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "platform/KrSystemFontList.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::string Utf8(const KrString& s) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  return out;
}

class FrameHostFlagsTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open() {
    XlsxFixture f;
    f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
                 "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
    // A1 the serial 1 shown as a date; B1 the year of A1 by formula.
    f.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
               "<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
               "<borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf/><xf numFmtId=\"164\"/></cellXfs>";
    f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\"><f>YEAR(A1)</f></c>"
                "</row></sheetData>",
                "<sheetData/>", "<sheetData/>"};
    return openPath(write(f, "host-flags"), true);
  }
};

}  // namespace

TEST_F(FrameHostFlagsTest, ShowSheetGoesToTheNumberedSheetOnly) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->getCurrentSheetIndex(), 0);
  const struct {
    int32_t number;
    int32_t answer;
    int32_t shown;  // the current sheet after it
  } cases[] = {{3, 1, 2}, {3, 1, 2}, {0, 0, 2}, {4, 0, 2}, {-1, 0, 2}, {1, 1, 0}, {2, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(frame->showSheet(c.number), c.answer) << c.number;
    EXPECT_EQ(frame->getCurrentSheetIndex(), c.shown) << c.number;
  }
}

TEST_F(FrameHostFlagsTest, TheDateSystemMovesShownDatesAndFormulas) {
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  auto shown = [&](int32_t col) { return Utf8(frame->getDocWindow()->getCellText(sheet, 0, col)); };
  const struct {
    bool on;
    const char *date, *year;
  } cases[] = {{true, "1904-01-02", "1904"}, {false, "1900-01-01", "1900"}, {true, "1904-01-02", "1904"}};
  EXPECT_EQ(shown(0), "1900-01-01");
  for (const auto& c : cases) {
    ASSERT_EQ(frame->set1904DateSystem(c.on), 1);
    EXPECT_EQ(frame->getBook()->date1904, c.on ? 1 : 0);
    EXPECT_EQ(shown(0), c.date) << c.on;
    EXPECT_EQ(shown(1), c.year) << c.on;
  }
}

// Switched off, the cells' texts are not drawn (the rest is); switched on
// again, the screen is the first one exactly.
TEST_F(FrameHostFlagsTest, PaintingWithoutTheCellsTexts) {
  // The texts need the machine's faces.
  KrSystemFontListSet(nullptr);
  FontEngineHandle* fonts = FontEngine::Get();
  ASSERT_NE(fonts, nullptr) << "no host face";
  // The workbook goes before the faces it drew with.
  struct Release {
    FontEngineHandle* h;
    ~Release() {
      CloseSheetFrame();
      FontEngine::Release(h);
    }
  } release{fonts};
  xlsFrame* frame = open();
  ASSERT_NE(frame, nullptr);
  auto screen = [&]() {
    KrDib dib;
    EXPECT_EQ(dib.create(320, 200, 16), 1);
    dib.fill(0xFFFFFF, 255);
    KrPainter painter;
    EXPECT_TRUE(painter.begin(&dib));
    frame->paintViewScreen(1, &painter, 96, 96, 10000);
    const auto* bits = reinterpret_cast<const char*>(dib.bits());
    return std::string(bits, bits + static_cast<size_t>(dib.imageSize()));
  };
  auto inked = [](const std::string& image) {
    int32_t n = 0;
    for (size_t i = 0; i + 1 < image.size(); i += 2) n += image[i] != '\xFF' || image[i + 1] != '\xFF';
    return n;
  };
  const std::string first = screen();
  frame->setDisablePaintContents(true);
  const std::string bare = screen();
  EXPECT_LT(inked(bare), inked(first)) << "the texts are gone";
  EXPECT_GT(inked(bare), 0) << "the grid stays";
  frame->setDisablePaintContents(false);
  EXPECT_TRUE(screen() == first) << "the first screen again";
}
