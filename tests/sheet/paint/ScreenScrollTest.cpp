// Screen scrolling that reuses the last screen: after a scroll by a few
// pixels the frame copies the picture the last screen left and paints only
// the strips the move uncovered. Every step must give the very pixels a
// whole repaint at the new position gives, with and without frozen panes;
// big jumps, steps across the page margin and a changed workbook paint
// the screen whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "font/FontTestFixture.h"
#include "sheet/XlsxDrawingFixture.h"
#include "sheet/XlsxFixture.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsScrollPicture.h"
#include "sheet/frame/xlsSelectionOverlay.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSelection.h"

namespace {

constexpr int32_t kWidth = 420, kHeight = 300;

std::string Cell(int32_t row, int32_t col, int32_t style) {
  std::string ref(1, static_cast<char>('A' + col));
  ref += std::to_string(row + 1);
  // Every seventh cell a text long enough to spill over its neighbours,
  // every fifth a number, the rest short texts.
  if ((row + col) % 5 == 0) {
    return "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + std::to_string(row * 37 + col) +
           ".25</v></c>";
  }
  const std::string text = (row * 3 + col) % 7 == 0 ? "spilling text of " + ref + " over its right side" : ref;
  return "<c r=\"" + ref + "\" t=\"inlineStr\" s=\"" + std::to_string(style) + "\"><is><t>" + text +
         "</t></is></c>";
}

// 80 rows by 20 columns of texts, numbers, fills and borders (thick ones
// under some rows), two merged ranges, rows and columns of mixed sizes.
std::string Sheet(const std::string& views, const std::string& viewAttributes) {
  std::string s = "<sheetViews><sheetView workbookViewId=\"0\"" + viewAttributes + ">" + views +
                  "</sheetView></sheetViews>";
  s += "<cols><col min=\"1\" max=\"3\" width=\"9\" customWidth=\"1\"/>"
       "<col min=\"4\" max=\"4\" width=\"15\" customWidth=\"1\"/>"
       "<col min=\"5\" max=\"20\" width=\"11\" customWidth=\"1\"/></cols><sheetData>";
  for (int32_t r = 0; r < 80; ++r) {
    const int32_t height = r % 4 == 1 ? 24 : 15;
    s += "<row r=\"" + std::to_string(r + 1) + "\" ht=\"" + std::to_string(height) + "\" customHeight=\"1\">";
    for (int32_t c = 0; c < 20; ++c) {
      if ((r + 2 * c) % 3 == 2 && (r * 7 + c) % 4 != 0) continue;  // gaps for texts to spill into
      s += Cell(r, c, (r * 5 + c * 3) % 4);
    }
    s += "</row>";
  }
  s += "</sheetData><mergeCells count=\"2\"><mergeCell ref=\"E10:G12\"/><mergeCell ref=\"B30:C33\"/></mergeCells>";
  return s;
}

const char* const kStyles =
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"14\"/><color rgb=\"FF0000C0\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFE080\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF80C0FF\"/></patternFill></fill></fills>"
    "<borders count=\"3\"><border/>"
    "<border><bottom style=\"thick\"><color rgb=\"FF000000\"/></bottom></border>"
    "<border><left style=\"medium\"><color rgb=\"FFC00000\"/></left><top style=\"thin\"/></border></borders>"
    "<cellXfs count=\"4\"><xf/><xf fillId=\"2\" borderId=\"1\"/><xf fontId=\"1\" fillId=\"3\"/>"
    "<xf borderId=\"2\" applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf></cellXfs>";

// A 16-bit target with its own device.
struct Screen {
  KrDib dib;
  KrPainter painter;
  Screen() {
    EXPECT_EQ(dib.create(kWidth, kHeight, 16), 1);
    EXPECT_TRUE(painter.begin(&dib));
  }
  void fill(uint16_t value) {
    auto* p = reinterpret_cast<uint16_t*>(dib.bits());
    const int32_t stride = dib.bytesPerLine(32) / 2;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) p[y * stride + x] = value;
  }
  uint16_t at(int32_t x, int32_t y) const {
    return reinterpret_cast<const uint16_t*>(dib.bits())[y * (dib.bytesPerLine(32) / 2) + x];
  }
};

void DumpPpm(const Screen& s, const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return;
  std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint16_t v = s.at(x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>((v >> 11) << 3),
                                    static_cast<unsigned char>(((v >> 5) & 63) << 2),
                                    static_cast<unsigned char>((v & 31) << 3)};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
}

// Whether two RGB565 pixels differ by more than `step` in a channel.
bool Apart(uint16_t a, uint16_t b, int32_t step) {
  const int32_t shifts[3] = {11, 5, 0}, masks[3] = {31, 63, 31};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t d = ((a >> shifts[i]) & masks[i]) - ((b >> shifts[i]) & masks[i]);
    if (d > step || d < -step) return true;
  }
  return false;
}

// Pixels that differ (by more than `step` in a channel), and the first of
// them.
std::string Differences(const Screen& a, const Screen& b, int32_t step = 0) {
  int32_t n = 0, fx = -1, fy = -1;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      if (Apart(a.at(x, y), b.at(x, y), step)) {
        if (n++ == 0) fx = x, fy = y;
      }
  if (n == 0) return "";
  char text[96];
  std::snprintf(text, sizeof text, "%d pixels differ, first at (%d, %d)", n, fx, fy);
  return text;
}

struct Step {
  int32_t scrollX, scrollY;
  bool blit;  // the step reuses the last screen
};

class ScreenScrollTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    KrGetContext()->m_status.nStatus = 1;
    kept_ = std::make_unique<Screen>();
    whole_ = std::make_unique<Screen>();
  }
  void TearDown() override {
    CloseSheetFrame();
    kept_.reset();
    whole_.reset();
    for (const std::string& p : temps_) std::remove(p.c_str());
    FontEngineFixture::TearDown();
  }
  // `anchors`: a drawing part's anchors for the sheet (none when empty).
  xlsFrame* open(const std::string& views, const std::string& viewAttributes = "",
                 const std::string& anchors = "") {
    XlsxFixture f = anchors.empty() ? XlsxFixture() : xlsxdraw::WithDrawing(anchors);
    f.styles = kStyles;
    if (anchors.empty()) {
      f.sheets = {Sheet(views, viewAttributes)};
    } else {
      // The drawing element follows the cells.
      f.sheets[0] = Sheet(views, viewAttributes) + f.sheets[0].substr(std::string("<sheetData/>").size());
    }
    return openBook(f);
  }
  xlsFrame* openBook(const XlsxFixture& f) {
    const std::string path = "/tmp/screen-scroll-" + std::to_string(getpid()) + "-" +
                             std::to_string(temps_.size()) + ".xlsx";
    const std::string bytes = f.build();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    temps_.push_back(path);
    SheetPageRequest request;
    EXPECT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
    xlsFrame* frame = GetSheetFrame();
    if (frame != nullptr) frame->screenPainter()->setKeepScreen(true);
    return frame;
  }
  // The screen at a scroll position painted whole (a clip of the whole
  // screen never reuses a picture).
  void paintWhole(xlsFrame* frame, int32_t x, int32_t y) {
    whole_->fill(0xFFFF);
    const KrRect all(0, 0, kWidth, kHeight);
    ASSERT_EQ(frame->paintScreen(1, &whole_->painter, 96, 96, 10000, x, y, &all), 1);
  }
  // Runs the steps on one kept screen; each must match a whole repaint.
  void run(xlsFrame* frame, const std::vector<Step>& steps, const char* label) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      // What a reused screen does not paint comes from the kept picture,
      // never from the target: a step that reuses it starts from rubbish.
      kept_->fill(s.blit ? 0x1234 : 0xFFFF);
      ASSERT_EQ(frame->paintScreen(1, &kept_->painter, 96, 96, 10000, s.scrollX, s.scrollY, nullptr), 1);
      const xlsUpdateRecord& step = frame->screenPainter()->lastScreenStep();
      EXPECT_EQ(!step.fullRepaint, s.blit) << label << " step " << i;
      if (s.blit && (s.scrollX != last_.scrollX || s.scrollY != last_.scrollY)) {
        EXPECT_FALSE(step.exposed.empty()) << label << " step " << i;
      }
      paintWhole(frame, s.scrollX, s.scrollY);
      EXPECT_EQ(Differences(*kept_, *whole_, tolerance_), "") << label << " step " << i << " at (" << s.scrollX << ", "
                                                << s.scrollY << ")";
      // With KR_SHEET_PAINT_DUMP set, a step that differs leaves both
      // screens in that folder.
      const char* dir = std::getenv("KR_SHEET_PAINT_DUMP");
      if (dir != nullptr && !Differences(*kept_, *whole_, tolerance_).empty()) {
        const std::string stem = std::string(dir) + "/scroll-" + label + std::to_string(i);
        DumpPpm(*kept_, stem + "-kept.ppm");
        DumpPpm(*whole_, stem + "-whole.ppm");
      }
      last_ = s;
    }
    EXPECT_FALSE(frame->screenPainter()->isBlitScrollPending());
  }

  std::unique_ptr<Screen> kept_, whole_;
  // Exact unless a test says otherwise.
  int32_t tolerance_ = 0;
  Step last_{0, 0, false};
  std::vector<std::string> temps_;
};

TEST_F(ScreenScrollTest, StepsWithoutFrozenPanesMatchWholeRepaints) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  run(frame,
      {{0, 0, false},      // nothing kept yet
       {0, 0, true},       // the same screen again: all of it copied
       {0, 9, true},       // down
       {0, 3, true},       // up
       {14, 3, true},      // right
       {6, 3, true},       // left
       {31, 40, true},     // down and right at once
       {20, 22, true},     // up and left at once
       {25, 20, true},     // right and up
       {20, 27, true},     // left and down
       {2000, 27, false},  // a jump past the screen's width
       {2000, 900, false},
       {1995, 904, true}},
      "plain");
}

// The screen lays out only the rows and columns it shows. Painted anywhere
// in the sheet it must give the very pixels the whole sheet painted from A1
// gives at that place: texts running in from cells before the screen (and
// back from cells after it), a merged area begun above or left of it (its
// text centred in the whole area), borders and fills across its edges, at
// zooms whose rounding shows a misplaced row (texts large enough for the
// font engine's own widths, which the page keeps).
TEST_F(ScreenScrollTest, AScreenFarIntoTheSheetIsTheWholeSheetAtThatPlace) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  frame->screenPainter()->setKeepScreen(false);
  xlsBook* book = frame->getBook();
  xlsSheet* sheet = book->getSheet(0);
  for (int32_t zoom : {10000, 8700, 13300}) {
    for (const Step& at : std::vector<Step>{{0, 0, false},
                                            {300, 230, false},   // the merged E10:G12 across the top
                                            {150, 660, false},   // B30:C33 across the top-left corner
                                            {437, 911, false},
                                            {520, 1130, false}}) {
      SCOPED_TRACE("zoom " + std::to_string(zoom) + " at (" + std::to_string(at.scrollX) + ", " +
                   std::to_string(at.scrollY) + ")");
      whole_->fill(0xFFFF);
      const KrRect all(0, 0, kWidth, kHeight);
      ASSERT_EQ(frame->paintScreen(1, &whole_->painter, 96, 96, zoom, at.scrollX, at.scrollY, &all), 1);
      // The whole used area from A1, placed as the scroll puts it (the
      // page's margins before it).
      xlsPainter page;
      page.attach(book, sheet);
      page.setDevice(96, 96, zoom);
      const int32_t res = (96 * zoom + 5000) / 10000;
      const int32_t left = static_cast<int32_t>(rclist::twipsToPx(std::lround(sheet->getPageSetup()->m_dLeft), res));
      const int32_t top = static_cast<int32_t>(rclist::twipsToPx(std::lround(sheet->getPageSetup()->m_dTop), res));
      kept_->fill(0xFFFF);
      ASSERT_TRUE(page.paint(&kept_->painter, xlsRange(0, 0, 79, 19), left - at.scrollX, top - at.scrollY, &all));
      EXPECT_EQ(Differences(*whole_, *kept_), "");
    }
  }
}

// A sheet whose one cell is the grid's last: the open leaves its empty rows
// and columns as the few size runs they are, and a move to the cell lays
// out only the screen there, the cell's row and column the last ones of
// the grid, where the walk of the sizes from A1 puts them.
TEST_F(ScreenScrollTest, TheGridsLastCellIsReachedWithoutWalkingTheRowsBeforeIt) {
  XlsxFixture f;
  f.sheets = {"<dimension ref=\"XFD1048576\"/><sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>42</v></c>"
              "</row></sheetData>"};
  xlsFrame* frame = openBook(f);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  ASSERT_NE(sheet->getCell(1048575, 16383), nullptr);
  EXPECT_LE(sheet->getRowInfoList()->runCount(), 3);
  EXPECT_LE(sheet->getColumnInfoList()->runCount(), 3);
  xlsHostView view;
  view.width = kWidth;
  view.height = kHeight;
  ASSERT_FALSE(frame->followActiveCell(&view, kWidth, kHeight));  // the sheet's cell taken note of
  ASSERT_EQ(frame->getSheetView()->setSelection(1048575, 16383, 1048575, 16383, 1048575, 16383, true), 1);
  ASSERT_TRUE(frame->followActiveCell(&view, kWidth, kHeight));
  const xlsPainter* painter = frame->screenPainter();
  for (bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "columns");
    const rclist* list = painter->layoutOf(rows);
    const int32_t last = rows ? 1048575 : 16383, extent = rows ? kHeight : kWidth;
    ASSERT_GT(list->count(), 0);
    // A screen's lines and one more each side, at most.
    EXPECT_LE(list->count(), extent / (rows ? 15 : 40) + 4);
    const rcitem& end = list->at(list->count() - 1);
    EXPECT_EQ(end.index, last);
    // The cell is wholly on the screen, at its far edge.
    EXPECT_EQ(end.endPx, extent);
    // Where the default sizes' walk from the first line puts it.
    const int32_t size = rows ? sheet->getRowHeight(0) : sheet->getColumnWidth(0);
    const int64_t margin = rclist::twipsToPx(std::lround(rows ? sheet->getPageSetup()->m_dTop
                                                             : sheet->getPageSetup()->m_dLeft), 96);
    EXPECT_EQ(margin + rclist::twipsToPx(int64_t{size} * last, 96) - (rows ? view.scrollY : view.scrollX),
              end.startPx);
  }
  whole_->fill(0xFFFF);
  const KrRect all(0, 0, kWidth, kHeight);
  ASSERT_EQ(frame->paintScreen(1, &whole_->painter, 96, 96, 10000, view.scrollX, view.scrollY, &all), 1);
}

// A screen scrolled past the grid's last column and row shows the
// window's outside colour (palette entry 2, grey) there, and the cells up
// to the end as before.
TEST_F(ScreenScrollTest, PastTheGridsEndTheScreenShowsTheOutsideColour) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
  xlsFrame* frame = openBook(f);
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  const int64_t margin = rclist::twipsToPx(std::lround(sheet->getPageSetup()->m_dLeft), 96);
  const int64_t top = rclist::twipsToPx(std::lround(sheet->getPageSetup()->m_dTop), 96);
  const int64_t endX = margin + rclist::twipsToPx(int64_t{sheet->getColumnWidth(0)} * 16384, 96);
  const int64_t endY = top + rclist::twipsToPx(int64_t{sheet->getRowHeight(0)} * 1048576, 96);
  // The grid ends a third of the way across and down the screen.
  const int32_t x = static_cast<int32_t>(endX - kWidth / 3), y = static_cast<int32_t>(endY - kHeight / 3);
  whole_->fill(0xFFFF);
  const KrRect all(0, 0, kWidth, kHeight);
  ASSERT_EQ(frame->paintScreen(1, &whole_->painter, 96, 96, 10000, x, y, &all), 1);
  const rclist* cols = frame->screenPainter()->layoutOf(false);
  const rclist* rows = frame->screenPainter()->layoutOf(true);
  ASSERT_GT(cols->count(), 0);
  ASSERT_GT(rows->count(), 0);
  const rcitem& lastCol = cols->at(cols->count() - 1);
  const rcitem& lastRow = rows->at(rows->count() - 1);
  ASSERT_EQ(lastCol.index, 16383);
  ASSERT_EQ(lastRow.index, 1048575);
  ASSERT_LT(lastCol.endPx, kWidth - 20);
  ASSERT_LT(lastRow.endPx, kHeight - 20);
  const uint16_t grey = 0x8410;  // 0x808080 in five-six-five
  EXPECT_EQ(whole_->at(kWidth - 5, 5), grey) << "right of the last column";
  EXPECT_EQ(whole_->at(5, kHeight - 5), grey) << "below the last row";
  EXPECT_EQ(whole_->at(kWidth - 5, kHeight - 5), grey) << "past both";
  EXPECT_EQ(whole_->at(lastCol.startPx + 5, lastRow.startPx + 5), 0xFFFF) << "the grid's last cell";
}

// Small text on the screen is placed by its font's widths as they are, not
// cut down a glyph at a time: at 50 % a digit after a decimal point starts
// past the point's ink instead of covering it. The two cells' texts begin
// alike ("1." and "1.5", left aligned), so the first column where they
// differ is the first of the "5".
TEST_F(ScreenScrollTest, AtHalfSizeTheDigitAfterADecimalPointLeavesThePointShowing) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>1.</t></is></c></row>"
              "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>1.5</t></is></c></row></sheetData>"};
  xlsFrame* frame = openBook(f);
  ASSERT_NE(frame, nullptr);
  frame->screenPainter()->setKeepScreen(false);
  for (int32_t zoom : {5000, 6000, 4000}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    whole_->fill(0xFFFF);
    const KrRect all(0, 0, kWidth, kHeight);
    ASSERT_EQ(frame->paintScreen(1, &whole_->painter, 96, 96, zoom, 0, 0, &all), 1);
    const rclist* rows = frame->screenPainter()->layoutOf(true);
    const rclist* cols = frame->screenPainter()->layoutOf(false);
    ASSERT_GE(rows->count(), 2);
    ASSERT_EQ(rows->at(0).index, 0);
    const rcitem& a = cols->at(0);
    const rcitem &one = rows->at(0), &two = rows->at(1);
    ASSERT_EQ(one.endPx - one.startPx, two.endPx - two.startPx);
    // Inside the cells, their grid lines left out.
    auto ink = [&](int32_t x, int32_t y) { return Apart(whole_->at(x, y), 0xFFFF, 8); };
    int32_t pointEnd = -1, digitStart = -1;
    for (int32_t x = a.startPx + 1; x < a.endPx - 1; ++x) {
      for (int32_t y = 1; y < one.endPx - one.startPx - 1; ++y) {
        if (ink(x, one.startPx + y)) pointEnd = x;
        if (digitStart < 0 && whole_->at(x, one.startPx + y) != whole_->at(x, two.startPx + y)) digitStart = x;
      }
    }
    ASSERT_GT(pointEnd, a.startPx);
    ASSERT_GT(digitStart, a.startPx);
    EXPECT_GT(digitStart, pointEnd);
  }
}

TEST_F(ScreenScrollTest, StepsWithFrozenPanesKeepTheFrozenPartsInPlace) {
  // Two frozen rows and one frozen column; the page margin (67 by 72
  // pixels) first moves everything, then the panes scroll under the frozen
  // part.
  xlsFrame* frame = open("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>");
  ASSERT_NE(frame, nullptr);
  run(frame,
      {{200, 300, false},
       {200, 307, true},  // down: the frozen rows and the corner stay
       {200, 301, true},  // up
       {211, 301, true},  // right: the frozen column stays
       {204, 301, true},  // left
       {219, 313, true},  // both at once
       {210, 309, true},
       {90, 309, true},   // a long way left, still less than the moving part
       {20, 309, false},  // across the margin: the frozen column moves again
       {12, 309, true},   // inside the margin everything moves
       {12, 30, false},   // across the top margin
       {12, 25, true},
       {12, 2500, false}}, // a jump past the screen's height
      "frozen");
}

TEST_F(ScreenScrollTest, PaneExtentsOfTheScreensLayout) {
  // Two frozen rows (20 and 32 pixels) and one frozen column (67 pixels:
  // nine digits of Calibri 11, 7.4 pixels each).
  xlsFrame* frame = open("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>");
  ASSERT_NE(frame, nullptr);
  paintWhole(frame, 200, 300);
  const struct {
    int32_t direction;
    int32_t frozenSize;
  } axes[] = {{1, 52}, {0, 67}};
  for (const auto& a : axes) {
    SCOPED_TRACE(a.direction);
    const rclist* list = frame->getPaneInfo(a.direction);
    const int32_t count = list->count();
    ASSERT_GT(count, 2);
    const int32_t cells = frame->getPaneExtent(a.direction, 0, 0);
    EXPECT_EQ(cells, list->at(0).startPx);
    EXPECT_EQ(frame->getPaneExtent(a.direction, 1, 0), cells + a.frozenSize);
    EXPECT_EQ(list->at(list->getFrozenRecords() - 1).endPx, cells + a.frozenSize);
    // The screen's lists are built from the paint's own origin: asking for
    // a fresh fixed part keeps them whole.
    EXPECT_EQ(frame->getPaneExtent(a.direction, 1, 1), cells + a.frozenSize);
    EXPECT_EQ(list->count(), count);
  }
}

TEST_F(ScreenScrollTest, FrozenRowsOnlyAndFrozenColumnsOnly) {
  const struct {
    const char* pane;
    const char* label;
  } cases[] = {
      {"<pane ySplit=\"3\" topLeftCell=\"A4\" state=\"frozen\"/>", "rows"},
      {"<pane xSplit=\"2\" topLeftCell=\"C1\" state=\"frozen\"/>", "columns"},
  };
  for (const auto& c : cases) {
    xlsFrame* frame = open(c.pane);
    ASSERT_NE(frame, nullptr);
    last_ = Step{0, 0, false};
    run(frame, {{150, 150, false}, {158, 150, true}, {158, 141, true}, {149, 160, true}, {149, 165, true}},
        c.label);
    CloseSheetFrame();
  }
}

TEST_F(ScreenScrollTest, HeadingBandsMoveWithTheirCells) {
  // Column letters move sideways with the scrolling columns, row numbers
  // up and down with the scrolling rows; the corner stays.
  const struct {
    const char* pane;
    const char* label;
  } cases[] = {
      {"", "plain headings"},
      {"<pane xSplit=\"2\" ySplit=\"1\" topLeftCell=\"C2\" state=\"frozen\"/>", "frozen headings"},
  };
  for (const auto& c : cases) {
    xlsFrame* frame = open(c.pane);
    ASSERT_NE(frame, nullptr);
    frame->setHeadingMode(1);
    last_ = Step{0, 0, false};
    // Past both margins, then with the top margin showing (the column band
    // moves down with the page while its labels scroll sideways), then
    // inside both margins.
    run(frame,
        {{120, 130, false}, {126, 130, true}, {126, 121, true}, {117, 140, true}, {300, 260, true},
         {800, 40, false}, {806, 40, true}, {806, 36, true}, {799, 44, true}, {30, 44, false}, {35, 40, true}},
        c.label);
    CloseSheetFrame();
  }
}

TEST_F(ScreenScrollTest, DrawingObjectsMoveWithTheirCells) {
  using namespace xlsxdraw;
  // A rectangle across the frozen boundary and an ellipse (smooth edges)
  // in the scrolling cells.
  const std::string anchors =
      TwoCell(Shape(2, "box", "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"30A050\"/></a:solidFill>"
                              "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"202020\"/></a:solidFill></a:ln>"),
              0, 1, 4, 12) +
      TwoCell(Shape(3, "oval", "<a:prstGeom prst=\"ellipse\"/><a:solidFill><a:srgbClr val=\"C04080\"/></a:solidFill>"),
              5, 8, 9, 20);
  // With frozen panes the rectangle starts in the frozen part and reaches
  // across the boundary: it stays put while the cells beside it move, so
  // those screens are painted whole.
  const struct {
    const char* pane;
    const char* label;
    bool blit;
  } cases[] = {
      {"", "objects", true},
      {"<pane xSplit=\"1\" ySplit=\"3\" topLeftCell=\"B4\" state=\"frozen\"/>", "frozen objects", false},
  };
  // The shape renderer places a curved outline's smoothed edge with a
  // rounding of its own at each position: edge pixels of a moved ellipse
  // may differ from a fresh one by one step of a channel.
  tolerance_ = 1;
  for (const auto& c : cases) {
    xlsFrame* frame = open(c.pane, "", anchors);
    ASSERT_NE(frame, nullptr);
    last_ = Step{0, 0, false};
    run(frame,
        {{150, 160, false}, {157, 160, c.blit}, {157, 171, c.blit}, {144, 153, c.blit}, {180, 210, c.blit}},
        c.label);
    CloseSheetFrame();
  }
}

TEST_F(ScreenScrollTest, APagePaintedBetweenStepsLeavesTheKeptScreen) {
  // The frame's painter also paints whole pages; a screen step that moves
  // nothing keeps the picture as it was rather than what that page laid out.
  xlsFrame* frame = open("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>");
  ASSERT_NE(frame, nullptr);
  run(frame, {{200, 300, false}}, "before the page");
  Screen page;
  ASSERT_EQ(frame->paintPage(1, &page.painter, 96, 96, 10000, 0, 0, nullptr), 1);
  run(frame, {{200, 300, true}, {206, 300, true}, {206, 305, true}}, "after the page");
}

TEST_F(ScreenScrollTest, RightToLeftSheets) {
  // A right-to-left sheet's screen is the mirror image of its
  // left-to-right one, its first column at the right edge: without frozen
  // panes the sheet moves as a whole (the other way across the screen).
  xlsFrame* frame = open("", " rightToLeft=\"1\"");
  ASSERT_NE(frame, nullptr);
  run(frame, {{40, 40, false}, {47, 40, true}, {33, 35, true}, {33, 52, true}}, "mirrored");
  CloseSheetFrame();
  // With frozen panes the frozen columns and the row band stay at the
  // right edge and the scrolling columns move beside them; a step as long
  // as the moving part paints the screen whole.
  struct Case {
    const char* pane;
    const char* label;
  };
  const Case cases[] = {
      {"<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>", "mirrored frozen"},
      {"<pane xSplit=\"2\" topLeftCell=\"C1\" state=\"frozen\"/>", "mirrored frozen columns"},
      {"<pane ySplit=\"3\" topLeftCell=\"A4\" state=\"frozen\"/>", "mirrored frozen rows"},
  };
  const std::vector<Step> steps = {{200, 300, false}, {205, 300, true}, {205, 296, true}, {190, 290, true},
                                   {230, 310, true},  {231, 311, true}, {220, 305, true}, {220, 300, true},
                                   {1200, 300, false}, {1180, 320, true}, {1300, 320, true}, {1750, 320, false},
                                   {1760, 320, true}, {1745, 325, true}, {1800, 320, true}, {1790, 310, true},
                                   {2600, 300, false}, {2590, 300, true}, {1790, 300, false}, {1795, 302, true}};
  for (const Case& c : cases) {
    CloseSheetFrame();
    frame = open(c.pane, " rightToLeft=\"1\"");
    ASSERT_NE(frame, nullptr);
    last_ = Step{0, 0, false};
    run(frame, steps, c.label);
    // With the heading bands too.
    frame->setHeadingMode(1);
    last_ = Step{0, 0, false};
    run(frame, {{210, 300, false}, {214, 300, true}, {214, 305, true}, {208, 299, true}, {1790, 340, false},
                {1800, 340, true}, {1795, 344, true}, {1798, 336, true}},
        c.label);
  }
}

TEST_F(ScreenScrollTest, ChangesBesidesTheScrollPaintTheScreenWhole) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  run(frame, {{10, 10, false}, {12, 10, true}}, "start");
  // Another zoom: nothing of the picture is reused.
  kept_->fill(0xFFFF);
  ASSERT_EQ(frame->paintScreen(1, &kept_->painter, 96, 96, 12000, 14, 10, nullptr), 1);
  EXPECT_TRUE(frame->screenPainter()->lastScreenStep().fullRepaint);
  // A changed workbook.
  ++frame->getBook()->modificationCounter;
  ASSERT_EQ(frame->paintScreen(1, &kept_->painter, 96, 96, 12000, 16, 10, nullptr), 1);
  EXPECT_TRUE(frame->screenPainter()->lastScreenStep().fullRepaint);
  // A redraw that drops what the painter keeps.
  frame->redraw(true);
  ASSERT_EQ(frame->paintScreen(1, &kept_->painter, 96, 96, 12000, 18, 10, nullptr), 1);
  EXPECT_TRUE(frame->screenPainter()->lastScreenStep().fullRepaint);
  // A target of another size.
  KrDib small;
  ASSERT_EQ(small.create(kWidth / 2, kHeight, 16), 1);
  KrPainter device;
  ASSERT_TRUE(device.begin(&small));
  ASSERT_EQ(frame->paintScreen(1, &device, 96, 96, 12000, 20, 10, nullptr), 1);
  EXPECT_TRUE(frame->screenPainter()->lastScreenStep().fullRepaint);
  // Back on the full-size screen a step is a blit again once it is kept.
  ASSERT_EQ(frame->paintScreen(1, &kept_->painter, 96, 96, 12000, 20, 10, nullptr), 1);
  EXPECT_TRUE(frame->screenPainter()->lastScreenStep().fullRepaint);
  ASSERT_EQ(frame->paintScreen(1, &kept_->painter, 96, 96, 12000, 23, 10, nullptr), 1);
  EXPECT_FALSE(frame->screenPainter()->lastScreenStep().fullRepaint);
}

// The sheet view scrolling the screen itself: each step of its
// scrollByPixels goes through the kept screen and gives the pixels of a
// whole repaint where the view now stands.
TEST_F(ScreenScrollTest, ViewScrollingGoesThroughTheKeptScreen) {
  struct Case {
    const char* pane;
    const char* label;
  };
  const Case cases[] = {
      {"", "no panes"},
      {"<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>", "frozen"},
      {"<pane ySplit=\"3\" topLeftCell=\"A4\" state=\"frozen\"/>", "frozen rows"},
  };
  struct Move {
    int32_t dx, dy;
    bool blit;
  };
  // Negative distances move the content forward.
  const Move moves[] = {{0, 0, false}, {-7, 0, true},  {0, -11, true}, {-5, -4, true}, {3, 0, true},
                        {0, 9, true},  {-90, 0, true}, {0, -70, true}, {12, 5, true},  {-1, -1, true}};
  for (const Case& c : cases) {
    xlsFrame* frame = open(c.pane);
    ASSERT_NE(frame, nullptr) << c.label;
    xlsSheetView* view = frame->getSheetView();
    ASSERT_NE(view, nullptr) << c.label;
    // Until the view scrolls the screen, the page view does.
    EXPECT_EQ(view->scrollByPixels(-5, -5), 0) << c.label;
    ASSERT_TRUE(frame->startViewScrolling(96, 96, 10000));
    int32_t x = 0, y = 0;
    for (size_t i = 0; i < sizeof moves / sizeof moves[0]; ++i) {
      const Move& m = moves[i];
      const int32_t beforeX = view->getScrollPixels(false), beforeY = view->getScrollPixels(true);
      EXPECT_EQ(view->scrollByPixels(m.dx, m.dy), m.dx != 0 || m.dy != 0 ? 1 : 0) << c.label << " move " << i;
      EXPECT_EQ(view->getScrollPixels(false), beforeX - m.dx) << c.label << " move " << i;
      EXPECT_EQ(view->getScrollPixels(true), beforeY - m.dy) << c.label << " move " << i;
      kept_->fill(m.blit ? 0x1234 : 0xFFFF);
      ASSERT_EQ(frame->paintViewScreen(1, &kept_->painter, 96, 96, 10000), 1);
      EXPECT_EQ(!frame->screenPainter()->lastScreenStep().fullRepaint, m.blit) << c.label << " move " << i;
      frame->getViewScroll(1, 96, 96, 10000, &x, &y);
      paintWhole(frame, x, y);
      // Under a frozen part the view's first scrolling index starts its
      // offset before the part's end (on the whole screen's layout: a
      // strip lays only what it shows).
      for (bool rows : {false, true}) {
        const rclist* list = frame->screenPainter()->layoutOf(rows);
        if (!list->hasFrozen()) continue;
        const int32_t at = list->find(rows ? view->getFirstRow() : view->getFirstCol());
        ASSERT_GE(at, list->getFrozenRecords()) << c.label << " move " << i;
        EXPECT_EQ(list->at(at).startPx, list->getFrozenEndPx() - view->getScrollOffset(rows))
            << c.label << " move " << i << (rows ? " rows" : " columns");
      }
      EXPECT_EQ(Differences(*kept_, *whole_), "") << c.label << " move " << i << " at (" << x << ", " << y << ")";
    }
    CloseSheetFrame();
  }
}

TEST_F(ScreenScrollTest, ViewScrollingHoldsAtTheEndsOfItsLists) {
  xlsFrame* frame = open("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>");
  ASSERT_NE(frame, nullptr);
  xlsSheetView* view = frame->getSheetView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(frame->startViewScrolling(96, 96, 10000));
  // Back past the start: the first row after the frozen ones, offset 0.
  EXPECT_EQ(view->scrollByPixels(0, -30), 1);
  EXPECT_EQ(view->scrollByPixels(0, 500), 1);
  EXPECT_EQ(view->getFirstRow(), 2);
  EXPECT_EQ(view->getScrollOffset(true), 0);
  EXPECT_EQ(view->getScrollPixels(true), 0);
  EXPECT_EQ(view->scrollByPixels(0, 5), 0);
  // A step inside the first row keeps it and moves the offset.
  EXPECT_EQ(view->scrollByPixels(0, -3), 1);
  EXPECT_EQ(view->getFirstRow(), 2);
  EXPECT_EQ(view->getScrollOffset(true), 3);
  // Forward and back by the same distance comes back to the same place,
  // across rows of both heights.
  for (int32_t d : {1, 19, 20, 21, 32, 57, 300}) {
    const int32_t row = view->getFirstRow(), offset = view->getScrollOffset(true);
    EXPECT_EQ(view->scrollByPixels(0, -d), 1) << d;
    EXPECT_EQ(view->getScrollPixels(true), 3 + d) << d;
    EXPECT_EQ(view->scrollByPixels(0, d), 1) << d;
    EXPECT_EQ(view->getFirstRow(), row) << d;
    EXPECT_EQ(view->getScrollOffset(true), offset) << d;
  }
  // Far forward, past the sheet's end: its last row and column, offset 0;
  // no further.
  EXPECT_EQ(view->scrollByPixels(INT32_MIN / 2, 0), 1);
  EXPECT_EQ(view->scrollByPixels(0, INT32_MIN / 2), 1);
  EXPECT_EQ(view->getFirstRow(), xlsLastRow());
  EXPECT_EQ(view->getScrollOffset(true), 0);
  EXPECT_EQ(view->getFirstCol(), xlsLastColumn());
  EXPECT_EQ(view->getScrollOffset(false), 0);
  EXPECT_EQ(view->scrollByPixels(-4, -4), 0);
  // Where it stands is still a screen the kept picture scrolls to.
  kept_->fill(0xFFFF);
  ASSERT_EQ(frame->paintViewScreen(1, &kept_->painter, 96, 96, 10000), 1);
  EXPECT_EQ(view->scrollByPixels(6, 6), 1);
  kept_->fill(0x1234);
  ASSERT_EQ(frame->paintViewScreen(1, &kept_->painter, 96, 96, 10000), 1);
  EXPECT_FALSE(frame->screenPainter()->lastScreenStep().fullRepaint);
  int32_t x = 0, y = 0;
  frame->getViewScroll(1, 96, 96, 10000, &x, &y);
  paintWhole(frame, x, y);
  EXPECT_EQ(Differences(*kept_, *whole_), "");
  // Stopped, the view declines again and stands at the start.
  view->setPixelScrolling(0, 0);
  EXPECT_EQ(view->scrollByPixels(-4, -4), 0);
  EXPECT_EQ(view->getScrollPixels(true), 0);
}

TEST_F(ScreenScrollTest, ViewScrollingStepsOverHiddenRows) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  frame->getBook()->getSheet(0)->setRowsHidden(4, 6, true);
  xlsSheetView* view = frame->getSheetView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(frame->startViewScrolling(96, 96, 10000));
  kept_->fill(0xFFFF);
  ASSERT_EQ(frame->paintViewScreen(1, &kept_->painter, 96, 96, 10000), 1);
  // Seven pixels at a time forward past the hidden rows and back: the
  // scroll moves by exactly the distance and never stands in a hidden row.
  for (int32_t step = 0; step < 30; ++step) {
    const int32_t d = step < 15 ? -7 : 7;
    const int32_t before = view->getScrollPixels(true);
    EXPECT_EQ(view->scrollByPixels(0, d), 1);
    EXPECT_EQ(view->getScrollPixels(true), before - d);
    EXPECT_TRUE(view->getFirstRow() < 4 || view->getFirstRow() > 6) << view->getFirstRow();
    kept_->fill(0x1234);
    ASSERT_EQ(frame->paintViewScreen(1, &kept_->painter, 96, 96, 10000), 1);
    int32_t x = 0, y = 0;
    frame->getViewScroll(1, 96, 96, 10000, &x, &y);
    paintWhole(frame, x, y);
    EXPECT_EQ(Differences(*kept_, *whole_), "") << "at " << y;
  }
  EXPECT_EQ(view->getScrollPixels(true), 0);
}

TEST_F(ScreenScrollTest, BlankPaintFillsPastTheHeadingBands) {
  xlsFrame* frame = open("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>");
  ASSERT_NE(frame, nullptr);
  frame->setHeadingMode(1);
  paintWhole(frame, 100, 100);
  const xlsPainter* painter = frame->screenPainter();
  const int32_t left = painter->headerEndPx(false), top = painter->headerEndPx(true);
  ASSERT_GT(left, 0);
  ASSERT_GT(top, 0);
  ASSERT_LT(left, kWidth / 2);
  ASSERT_LT(top, kHeight / 2);
  Screen before;
  std::memcpy(before.dib.bits(), whole_->dib.bits(), static_cast<size_t>(whole_->dib.bytesPerLine(32)) * kHeight);
  xlsGraphics graphics(frame->getBook(), &whole_->painter, 96, 10000);
  painter->paintBlank(&graphics, KrRect(0, 0, kWidth, kHeight));
  const uint16_t grey = ((198 >> 3) << 11) | ((198 >> 2) << 5) | (198 >> 3);
  int32_t wrong = 0;
  for (int32_t yy = 0; yy < kHeight; ++yy)
    for (int32_t xx = 0; xx < kWidth; ++xx) {
      const bool blank = xx > left && yy > top;
      if (whole_->at(xx, yy) != (blank ? grey : before.at(xx, yy))) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // The view's blank paint leaves it in its panning state; its own
  // painter has laid nothing out, so the whole view is blank.
  xlsSheetView* view = frame->getSheetView();
  ASSERT_NE(view, nullptr);
  view->layout(KrRect(0, 0, kWidth, kHeight));
  kept_->fill(0xFFFF);
  xlsGraphics keptGraphics(frame->getBook(), &kept_->painter, 96, 10000);
  view->paintDone(&keptGraphics);
  EXPECT_EQ(view->getState(), 4);
  EXPECT_EQ(kept_->at(0, 0), grey);
  EXPECT_EQ(kept_->at(kWidth - 1, kHeight - 1), grey);
}

TEST_F(ScreenScrollTest, HeadingsBitmapLeavesTheScrollingCellsOut) {
  xlsFrame* frame = open("<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/>");
  ASSERT_NE(frame, nullptr);
  run(frame, {{200, 300, false}}, "kept");
  xlsPainter* painter = frame->screenPainter();
  KrRect scrolling;
  ASSERT_TRUE(painter->getPaneRect(3, &scrolling));
  painter->updateRecord().headingsBitmap = true;
  Screen bitmap;
  bitmap.fill(0xFFFF);
  ASSERT_EQ(frame->paintScreen(1, &bitmap.painter, 96, 96, 10000, 204, 300, nullptr), 1);
  // A reset between the bitmap's paints keeps the flag.
  painter->updateRecord().reset();
  EXPECT_TRUE(painter->updateRecord().headingsBitmap);
  painter->updateRecord().headingsBitmap = false;
  paintWhole(frame, 204, 300);
  int32_t drawnInScrolling = 0, otherDiffer = 0;
  for (int32_t yy = 0; yy < kHeight; ++yy)
    for (int32_t xx = 0; xx < kWidth; ++xx) {
      const bool inside = xx > scrolling.left && xx < scrolling.right - 1 && yy > scrolling.top &&
                          yy < scrolling.bottom - 1;
      if (inside && bitmap.at(xx, yy) != 0xFFFF) ++drawnInScrolling;
      const bool outside = xx < scrolling.left - 1 || yy < scrolling.top - 1;
      if (outside && bitmap.at(xx, yy) != whole_->at(xx, yy)) ++otherDiffer;
    }
  EXPECT_EQ(drawnInScrolling, 0);
  EXPECT_EQ(otherDiffer, 0);
  // The bitmap did not replace the kept screen: the next step still
  // scrolls the picture of the last screen.
  last_ = Step{200, 300, false};
  run(frame, {{206, 300, true}}, "after the bitmap");
}

class ScrollPicturePlanTest : public KrTestHeap {};

// The step planning on its own: the blocks and strips of a step cover the
// screen exactly once.
TEST_F(ScrollPicturePlanTest, BlocksAndStripsTileTheScreen) {
  const struct {
    bool frozen;
    int32_t fixedX, fixedY, edgeX, edgeY;
    int32_t fromX, fromY, toX, toY;
  } cases[] = {
      {false, 0, 0, 0, 0, 0, 0, 5, 0},         {false, 0, 0, 0, 0, 10, 10, 3, 17},
      {true, 40, 30, 0, 0, 100, 100, 93, 108}, {true, 40, 30, 0, 0, 100, 100, 100, 80},
      {true, 0, 30, 1, 0, 100, 100, 120, 100}, {true, 40, 30, 0, 0, 10, 10, 5, 20},
      {true, 40, 0, 0, 1, 100, 100, 97, 96},   {true, 40, 30, 0, 2, 100, 100, 100, 100},
  };
  KrDib dib;
  ASSERT_EQ(dib.create(200, 120, 16), 1);
  for (const auto& c : cases) {
    xlsScrollPicture::Key key;
    key.width = 200;
    key.height = 120;
    xlsScrollAxis ax, ay;
    ax.frozen = ay.frozen = c.frozen;
    ax.margin = ay.margin = 50;
    ax.fixedEnd = c.fixedX;
    ay.fixedEnd = c.fixedY;
    ax.edge = c.edgeX;
    ay.edge = c.edgeY;
    ax.scroll = c.fromX;
    ay.scroll = c.fromY;
    xlsScrollPicture picture;
    ASSERT_TRUE(picture.keep(&dib, key, ax, ay));
    ax.scroll = c.toX;
    ay.scroll = c.toY;
    xlsUpdateRecord record;
    ASSERT_TRUE(picture.plan(key, ax, ay, &record)) << c.toX << "," << c.toY;
    std::vector<int32_t> covered(200 * 120, 0);
    auto mark = [&](const KrRect& r) {
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) ++covered[static_cast<size_t>(y * 200 + x)];
    };
    for (const xlsScrollBlock& b : record.moved)
      mark(KrRect(b.source.left + b.dx, b.source.top + b.dy, b.source.right + b.dx, b.source.bottom + b.dy));
    for (const KrRect& r : record.inPlace) mark(r);
    for (const KrRect& r : record.exposed) mark(r);
    int32_t wrong = 0;
    for (int32_t v : covered) wrong += v != 1;
    EXPECT_EQ(wrong, 0) << c.fromX << "," << c.fromY << " -> " << c.toX << "," << c.toY;
    EXPECT_EQ(record.shiftX, c.fromX - c.toX);
    EXPECT_EQ(record.shiftY, c.fromY - c.toY);
  }
}

// Steps the picture cannot serve: a full repaint is asked for.
TEST_F(ScrollPicturePlanTest, RefusedSteps) {
  KrDib dib;
  ASSERT_EQ(dib.create(200, 120, 16), 1);
  xlsScrollPicture::Key key;
  key.width = 200;
  key.height = 120;
  xlsScrollAxis ax, ay;
  ax.frozen = ay.frozen = true;
  ax.margin = ay.margin = 50;
  ax.fixedEnd = 40;
  ay.fixedEnd = 30;
  ax.scroll = ay.scroll = 100;
  xlsScrollPicture picture;
  xlsUpdateRecord record;
  EXPECT_FALSE(picture.plan(key, ax, ay, &record));  // nothing kept
  EXPECT_TRUE(record.fullRepaint);
  ASSERT_TRUE(picture.keep(&dib, key, ax, ay));
  const struct {
    int32_t x, y;
    const char* why;
  } cases[] = {
      {100 + 160, 100, "the whole moving width"},
      {100, 100 - 90, "the whole moving height"},
      {40, 100, "across the left margin"},
      {100, 20, "across the top margin"},
      {INT32_MIN, 100, "no overflow"},
  };
  for (const auto& c : cases) {
    xlsScrollAxis x = ax, y = ay;
    x.scroll = c.x;
    y.scroll = c.y;
    EXPECT_FALSE(picture.plan(key, x, y, &record)) << c.why;
    EXPECT_TRUE(record.fullRepaint) << c.why;
  }
  xlsScrollPicture::Key other = key;
  other.changes = 1;
  EXPECT_FALSE(picture.plan(other, ax, ay, &record));
  KrDib wrong;
  ASSERT_EQ(wrong.create(200, 120, 32), 1);
  EXPECT_FALSE(picture.keep(&wrong, key, ax, ay));
  EXPECT_FALSE(picture.isValid());
}

}  // namespace

namespace {

uint16_t To565(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
uint16_t Of(uint32_t colour) { return To565(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255); }
bool In(const std::vector<KrRect>& region, int32_t x, int32_t y) {
  for (const KrRect& r : region)
    if (xlsSelectionOverlay::contains(r, x, y)) return true;
  return false;
}

}  // namespace

TEST_F(ScreenScrollTest, TheSelectionPaintedOverTheScreenKeepsToItsRegions) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->getDocWindow(), nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 1, 5, 3));  // B3:D6, B3 active
  Screen off, on;
  off.fill(0xFFFF);
  const KrRect all(0, 0, kWidth, kHeight);
  ASSERT_EQ(frame->paintScreen(1, &off.painter, 96, 96, 10000, 0, 0, &all), 1);
  frame->setSelectionPainting(true);
  on.fill(0xFFFF);
  ASSERT_EQ(frame->paintScreen(1, &on.painter, 96, 96, 10000, 0, 0, &all), 1);
  const xlsSelectionOverlay o = frame->getOverlay();
  ASSERT_TRUE(o.laidOut);
  ASSERT_TRUE(o.activeVisible);
  ASSERT_FALSE(o.innerFrame.empty());
  ASSERT_FALSE(o.selectionFill.empty());
  const std::vector<const std::vector<KrRect>*> painted = {&o.selectionFill, &o.outerFrame, &o.innerFrame,
                                                            &o.activeOuter, &o.activeInner};
  int32_t framePixels = 0, fillPixels = 0, activePixels = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      bool inAny = false;
      for (const auto* region : painted) inAny = inAny || In(*region, x, y);
      if (!inAny) {
        // Nothing is painted outside the regions: the active cell stays
        // unshaded too.
        ASSERT_EQ(on.at(x, y), off.at(x, y)) << "(" << x << ", " << y << ")";
        if (xlsSelectionOverlay::contains(o.active, x, y)) ++activePixels;
        continue;
      }
      if (In(o.innerFrame, x, y)) {
        ASSERT_EQ(on.at(x, y), Of(xlsSelectionOverlay::kFrameColour)) << "(" << x << ", " << y << ")";
        ++framePixels;
      } else if (In(o.selectionFill, x, y) && !In(o.activeOuter, x, y) && !In(o.outerFrame, x, y)) {
        // Half the fill colour over what the cells show.
        const uint16_t under = off.at(x, y), got = on.at(x, y);
        const int32_t r = ((under >> 11) << 3), g = (((under >> 5) & 63) << 2), b = ((under & 31) << 3);
        const uint16_t want = To565((r + 0xD2 + 1) / 2, (g + 0xE6 + 1) / 2, (b + 0xFA + 1) / 2);
        ASSERT_FALSE(Apart(got, want, 1)) << "(" << x << ", " << y << ") " << got << " " << want;
        ++fillPixels;
      }
    }
  }
  EXPECT_GT(framePixels, 0);
  EXPECT_GT(fillPixels, 0);
  EXPECT_GT(activePixels, 0);
  // While a handle is held (flag A) the frame darkens.
  frame->getSheetView()->setFlagA(true);
  on.fill(0xFFFF);
  ASSERT_EQ(frame->paintScreen(1, &on.painter, 96, 96, 10000, 0, 0, &all), 1);
  frame->getSheetView()->setFlagA(false);
  const KrRect band = frame->getOverlay().innerFrame[0];
  EXPECT_EQ(on.at((band.left + band.right) / 2, (band.top + band.bottom) / 2),
            Of(xlsSelectionOverlay::kFrameHeldColour));
  // The overlay never enters the picture kept for scrolling: a step down
  // matches a whole repaint there; switching the painting off paints the
  // next screen whole, with no overlay left over.
  run(frame, {{0, 0, false}, {0, 9, true}, {0, 9, true}}, "selection");
  frame->setSelectionPainting(false);
  run(frame, {{0, 9, false}, {0, 12, true}}, "selection off");
  off.fill(0xFFFF);
  ASSERT_EQ(frame->paintScreen(1, &off.painter, 96, 96, 10000, 0, 12, &all), 1);
  EXPECT_EQ(Differences(*kept_, off), "");
}

TEST_F(ScreenScrollTest, SeveralRangesPaintOnlyTheirFillAndSelectedObjectsNoFrame) {
  xlsFrame* frame = open("");
  ASSERT_NE(frame, nullptr);
  xlsSelection* selection = frame->getSelection();
  ASSERT_NE(selection, nullptr);
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 1, 3, 2));
  selection->addRange(6, 4, 7, 5);
  frame->setSelectionPainting(true);
  Screen s;
  s.fill(0xFFFF);
  const KrRect all(0, 0, kWidth, kHeight);
  ASSERT_EQ(frame->paintScreen(1, &s.painter, 96, 96, 10000, 0, 0, &all), 1);
  const xlsSelectionOverlay& o = frame->getOverlay();
  EXPECT_TRUE(o.innerFrame.empty());
  EXPECT_TRUE(o.outerFrame.empty());
  EXPECT_GE(o.selectionFill.size(), 2u);  // the two ranges (less the active cell)
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      ASSERT_NE(s.at(x, y), Of(xlsSelectionOverlay::kFrameColour)) << "(" << x << ", " << y << ")";
  // The row-height guide: a translucent dark band two pixels high.
  ASSERT_TRUE(frame->getDocWindow()->selectRange(2, 1, 3, 2));
  Screen plain;
  frame->setSelectionPainting(false);
  plain.fill(0xFFFF);
  ASSERT_EQ(frame->paintScreen(1, &plain.painter, 96, 96, 10000, 0, 0, &all), 1);
  frame->setSelectionPainting(true);
  const int32_t guide = o.cells.top + 100;
  frame->setResizeGuide(2, guide);
  s.fill(0xFFFF);
  ASSERT_EQ(frame->paintScreen(1, &s.painter, 96, 96, 10000, 0, 0, &all), 1);
  frame->setResizeGuide(0, 0);
  const int32_t x = kWidth - 5;
  EXPECT_NE(s.at(x, guide - 1), plain.at(x, guide - 1));
  EXPECT_NE(s.at(x, guide), plain.at(x, guide));
  EXPECT_EQ(s.at(x, guide + 1), plain.at(x, guide + 1));
  EXPECT_EQ(s.at(x, guide - 2), plain.at(x, guide - 2));
}
