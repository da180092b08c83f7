// The look of form controls painted over the cells: a ticked check box
// shows its tick and an empty one none, a chosen option button its dot, a
// button its face, a scroll bar its thumb where its value puts it; the
// embedded object of a legacy drawing shows its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "XlsxFixture.h"
#include "XlsxVmlFixture.h"
#include "font/FontTestFixture.h"
#include "sheet/paint/rclist.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

using namespace xlsxvml;

namespace {

class SheetControlPaint : public FontEngineFixture {
 protected:
  void TearDown() override {
    // The painter's font contexts go before the font engine they name.
    painter_.reset();
    book_.reset();
    FontEngineFixture::TearDown();
  }
  // Paints A1:H12 of the fixture's sheet at 96 dpi.
  void paint(const std::string& shapes) { paint(WithLegacyDrawing(shapes)); }
  void paint(const XlsxFixture& fixture) {
    book_ = std::make_unique<OpenBook>();
    ASSERT_TRUE(book_->readFirstSheet(fixture.build()));
    xlsSheet* s = book_->book->getSheet(0);
    const xlsRange area(0, 0, 11, 7);
    const int32_t w = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
    const int32_t h = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
    KrPainter& p = target(w, h);
    painter_ = std::make_unique<xlsPainter>();
    painter_->attach(book_->book.get(), s);
    painter_->setDevice(96, 96, 10000);
    ASSERT_TRUE(painter_->paint(&p, area, 0, 0, nullptr));
    dump(w, h);
    w_ = w, h_ = h;
  }
  // The same sheet painted again on a fresh target (after a change of
  // state).
  void repaint() {
    KrPainter& p = target(w_, h_);
    ASSERT_TRUE(painter_->paint(&p, xlsRange(0, 0, 11, 7), 0, 0, nullptr));
  }
  xlsSheetObj* objectOf(uint32_t id) {
    xlsSheetObjList* list = book_->book->getSheet(0)->getObjects();
    for (int32_t i = 0; list != nullptr && i < list->count(); ++i)
      if (list->at(i)->getId() == id) return list->at(i);
    ADD_FAILURE() << "no object " << id;
    return nullptr;
  }
  std::vector<uint32_t> pixelsIn(const KrRect& r) const {
    std::vector<uint32_t> v;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) v.push_back(pixel(x, y));
    return v;
  }
  // With KR_SHEET_PAINT_DUMP set, each painted target goes to
  // <dir>/controls-<n>.ppm.
  void dump(int32_t w, int32_t h) {
    const char* dir = std::getenv("KR_SHEET_PAINT_DUMP");
    if (dir == nullptr) return;
    static int32_t n = 0;
    FILE* f = std::fopen((std::string(dir) + "/controls-" + std::to_string(n++) + ".ppm").c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = pixel(x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                      static_cast<unsigned char>(c)};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }
  KrRect rectOf(uint32_t id) {
    const xlsSheetObjList* list = book_->book->getSheet(0)->peekObjects();
    for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
      KrRect r;
      if (list->at(i)->getId() == id && painter_->objectRect(list->at(i), &r)) return r;
    }
    ADD_FAILURE() << "no object " << id;
    return KrRect(0, 0, 0, 0);
  }
  uint32_t pixel(int32_t x, int32_t y) const {
    const auto* row = m_dib->bits() + static_cast<size_t>(y) * m_dib->bytesPerLine(8);
    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
    return (((v >> 11) << 3) << 16) | ((((v >> 5) & 63) << 2) << 8) | ((v & 31) << 3);
  }
  // The box around the pixels darker than the sheet's grid.
  KrRect inkBox(const KrRect& r) const {
    KrRect box(r.right, r.bottom, r.left - 1, r.top - 1);
    for (int32_t y = r.top + 2; y < r.bottom - 2; ++y)
      for (int32_t x = r.left + 2; x < r.right - 2; ++x) {
        if (!dark(pixel(x, y))) continue;
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
    return box;
  }
  static bool dark(uint32_t c) { return ((c >> 16) & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x50; }
  int32_t darkIn(int32_t l, int32_t t, int32_t r, int32_t b) const {
    int32_t n = 0;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x) n += dark(pixel(x, y)) ? 1 : 0;
    return n;
  }
  std::unique_ptr<OpenBook> book_;
  std::unique_ptr<xlsPainter> painter_;
  int32_t w_ = 0, h_ = 0;
};

}  // namespace

TEST_F(SheetControlPaint, CheckBoxesAndOptionButtonsShowTheirState) {
  const struct {
    const char* type;
    int checked;
    bool ink;
  } kCases[] = {{"Checkbox", 1, true}, {"Checkbox", 0, false}, {"Radio", 1, true}, {"Radio", 0, false}};
  for (const auto& c : kCases) {
    paint(VShape("_x0000_s1", c.type, Anchor("1, 0, 1, 0, 3, 0, 3, 0") + "<x:Checked>" + std::to_string(c.checked) +
                                          "</x:Checked>"));
    const KrRect r = rectOf(1);
    // The 13-pixel box or circle sits 2 pixels in, centred down the control.
    const int32_t top = r.top + (r.bottom - r.top - 13) / 2;
    const int32_t left = r.left + 2;
    // Its inside (the edge left out) holds the tick or dot only when chosen.
    const int32_t ink = darkIn(left + 3, top + 3, left + 10, top + 10);
    EXPECT_EQ(ink > 0, c.ink) << c.type << " " << c.checked << ": " << ink;
    // The edge is drawn either way.
    EXPECT_NE(pixel(left, top + 6), 0xF8FCF8u) << c.type;
  }
}

TEST_F(SheetControlPaint, ButtonsDrawTheirFaceAndScrollBarsTheirThumb) {
  paint(VShape("_x0000_s1", "Button", Anchor("1, 0, 1, 0, 3, 0, 3, 0")) +
        VShape("_x0000_s2", "Scroll", Anchor("1, 0, 5, 0, 6, 0, 6, 0") + "<x:Horiz/><x:Val>0</x:Val><x:Max>10</x:Max>") +
        VShape("_x0000_s3", "Scroll", Anchor("1, 0, 8, 0, 6, 0, 9, 0") + "<x:Horiz/><x:Val>10</x:Val><x:Max>10</x:Max>"));
  const KrRect button = rectOf(1);
  // The face in the appearance's light grey (203, read back in 5-6-5 bits).
  EXPECT_EQ(pixel((button.left + button.right) / 2, (button.top + button.bottom) / 2), 0xC8C8C8u);
  // The track shows where the thumb is not: right of it at the minimum,
  // left of it at the maximum.
  auto trackCentre = [this](const KrRect& r) {
    const int32_t y = (r.top + r.bottom) / 2;
    double sum = 0;
    int32_t n = 0;
    for (int32_t x = r.left; x < r.right; ++x) {
      if (pixel(x, y) == 0xE8E8E8u) sum += x, ++n;
    }
    return n == 0 ? -1.0 : sum / n;
  };
  const KrRect low = rectOf(2), high = rectOf(3);
  const double mid = (low.left + low.right) / 2.0;
  EXPECT_GT(trackCentre(low), mid);
  EXPECT_LT(trackCentre(high), mid);
  EXPECT_GT(trackCentre(high), 0);
}

// Every side of a control's edge shows on the white sheet in the
// appearance's greys: a sunk box lost its bottom and right edges (drawn in
// white) and a raised button its top and left ones.
TEST_F(SheetControlPaint, ControlEdgesShowOnEverySide) {
  for (const char* type : {"Button", "Edit", "List", "Drop"}) {
    SCOPED_TRACE(type);
    // Edges inside the cells, clear of the grid lines.
    paint(VShape("_x0000_s1", type, Anchor("1, 12, 1, 5, 4, 12, 4, 5")));
    const KrRect r = rectOf(1);
    ASSERT_GT(r.right - r.left, 8);
    ASSERT_GT(r.bottom - r.top, 8);
    const auto shown = [](uint32_t c) {
      return ((c >> 16) & 0xFF) <= 0xE0 && ((c >> 8) & 0xFF) <= 0xE0 && (c & 0xFF) <= 0xE0;
    };
    // The share of a side's two outer lines of pixels where either shows.
    const auto side = [&](bool across, int32_t at, int32_t inward) {
      int32_t n = 0, seen = 0;
      const int32_t from = across ? r.left + 2 : r.top + 2,
                    to = across ? r.right - 2 : r.bottom - 2;
      for (int32_t k = from; k < to; ++k, ++n) {
        const uint32_t a = across ? pixel(k, at) : pixel(at, k);
        const uint32_t b = across ? pixel(k, at + inward) : pixel(at + inward, k);
        seen += shown(a) || shown(b) ? 1 : 0;
      }
      return n > 0 ? seen * 100 / n : 0;
    };
    EXPECT_GE(side(true, r.top, 1), 90) << "top";
    EXPECT_GE(side(true, r.bottom - 1, -1), 90) << "bottom";
    EXPECT_GE(side(false, r.left, 1), 90) << "left";
    EXPECT_GE(side(false, r.right - 1, -1), 90) << "right";
  }
}

TEST_F(SheetControlPaint, EmbeddedObjectShowsItsPicture) {
  // kPng is a 2 x 2 picture of dark and light pixels stretched over B2:D4.
  paint(VShape("_x0000_s1", "Pict", Anchor("1, 0, 1, 0, 4, 0, 4, 0"), "<v:imagedata o:relid=\"rI\"/>"));
  const KrRect r = rectOf(1);
  int32_t notWhite = 0;
  for (int32_t y = r.top + 2; y < r.bottom - 2; y += 3)
    for (int32_t x = r.left + 2; x < r.right - 2; x += 3) notWhite += pixel(x, y) != 0xF8FCF8u ? 1 : 0;
  EXPECT_GT(notWhite, 0);
}

TEST_F(SheetControlPaint, TurnedAndStackedShapeTextRunsDown) {
  const struct {
    const char* vert;
    bool tall;
  } kCases[] = {{"horz", false}, {"vert", true}, {"vert270", true}, {"wordArtVert", true},
                {"horz\" rot=\"5400000", true}, {"horz\" rot=\"-5400000", true},
                // Beyond a quarter either way a body is not turned at all.
                {"horz\" rot=\"16200000", false}, {"horz\" rot=\"-16200000", false},
                {"horz\" rot=\"6000000", false}};
  KrRect first[2];
  for (const auto& c : kCases) {
    const std::string body = std::string("<xdr:txBody><a:bodyPr vert=\"") + c.vert +
                             "\" wrap=\"none\"/><a:p><a:r><a:rPr sz=\"1400\"/><a:t>Wide</a:t></a:r></a:p></xdr:txBody>";
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/><a:noFill/>";
    paint(xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "T", spPr, body), 1, 1, 4, 9)));
    const KrRect ink = inkBox(rectOf(2));
    ASSERT_GT(ink.right, ink.left) << c.vert;
    const int32_t w = ink.right - ink.left, h = ink.bottom - ink.top;
    EXPECT_EQ(h > w, c.tall) << c.vert << ": " << w << " x " << h;
    // Text runs from the top of its own frame: turned clockwise that is the
  // right of the shape, turned counter-clockwise its left.
    if (std::string(c.vert) == "vert") first[0] = ink;
    if (std::string(c.vert) == "vert270") first[1] = ink;
  }
  EXPECT_GT(first[0].left, first[1].left);
}

TEST_F(SheetControlPaint, HeadingsOfSelectedRowsAndColumnsAreHighlighted) {
  XlsxFixture f;
  f.sheets = {"<sheetViews><sheetView><selection activeCell=\"C1\" sqref=\"C1:C3 A5\"/></sheetView></sheetViews>"
              "<sheetData/>"};
  for (const bool highlight : {true, false}) {
    book_ = std::make_unique<OpenBook>();
    ASSERT_TRUE(book_->readFirstSheet(f.build()));
    xlsSheet* s = book_->book->getSheet(0);
    const xlsRange area(0, 0, 6, 4);
    const int32_t bandW = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandWidthTwips(s, area), 96));
    const int32_t bandH = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(s), 96));
    const int32_t w = bandW + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
    const int32_t h = bandH + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
    KrPainter& p = target(w, h);
    xlsPainter painter;
    painter.attach(book_->book.get(), s);
    painter.setDevice(96, 96, 10000);
    painter.setHeadings(true, true);
    painter.setHighlightSelection(highlight);
    ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr));
    rclist rows, cols;
    rows.build(s, true, area.row1, area.row2, 96, bandH);
    cols.build(s, false, area.col1, area.col2, 96, bandW);
    auto blue = [](uint32_t rgb) { return (rgb & 0xFF) > ((rgb >> 16) & 0xFF) + 0x30; };
    const rcitem& colB = cols.at(cols.find(1));
    const rcitem& colC = cols.at(cols.find(2));
    const rcitem& row5 = rows.at(rows.find(4));
    const rcitem& row4 = rows.at(rows.find(3));
    // Sampled near the headings' left and top edges, clear of the labels.
    EXPECT_EQ(blue(pixel(colC.startPx + 3, 3)), highlight);
    EXPECT_FALSE(blue(pixel(colB.startPx + 3, 3)));
    EXPECT_EQ(blue(pixel(2, row5.startPx + 3)), highlight);
    EXPECT_FALSE(blue(pixel(2, row4.startPx + 3)));
  }
}

// On screen the row band keeps the columns' standard size however long
// the row numbers are; the numbers' font is lowered until the last one
// fits the band less a point, so it shows whole inside it.
TEST_F(SheetControlPaint, LongRowNumbersShrinkTheirFontToTheBand) {
  const struct {
    const char* name;
    int16_t bandTwips;
    int32_t row1, row2;
  } kCases[] = {{"as a sheet is made", 340, 0, 4}, {"four digits", 340, 995, 999}, {"a narrow band", 200, 95, 99}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    XlsxFixture f;
    f.sheets = {"<sheetData/>"};
    book_ = std::make_unique<OpenBook>();
    ASSERT_TRUE(book_->readFirstSheet(f.build()));
    xlsSheet* s = book_->book->getSheet(0);
    s->setRowHeaderWidth(c.bandTwips);
    const xlsRange area(c.row1, 0, c.row2, 2);
    ASSERT_EQ(xlsPainter::headingBandWidthTwips(s, area), c.bandTwips);
    const int32_t bandW = static_cast<int32_t>(rclist::twipsToPx(c.bandTwips, 96));
    const int32_t bandH = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(s), 96));
    const int32_t w = bandW + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
    const int32_t h = bandH + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
    KrPainter& p = target(w, h);
    xlsPainter painter;
    painter.attach(book_->book.get(), s);
    painter.setDevice(96, 96, 10000);
    painter.setHeadings(true, true);
    xlsPainter::ScreenPlace screen;
    screen.anchorRow = c.row1;
    screen.bandLastRow = c.row2;
    screen.width = w;
    ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr, &screen));
    const rclist* rows = painter.layoutOf(true);
    ASSERT_GE(rows->find(c.row2), 0);
    const rcitem& last = rows->at(rows->find(c.row2));
    // The label's ink: pixels darker than the band and its separators.
    auto ink = [](uint32_t rgb) { return ((rgb >> 8) & 0xFF) < 0xA8; };
    int32_t left = w, right = -1;
    for (int32_t y = last.startPx; y < last.endPx - 1; ++y)
      for (int32_t x = 0; x < bandW + 4; ++x)
        if (ink(pixel(x, y))) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left) << "the last row's number shows";
    EXPECT_GE(left, 1);
    EXPECT_LT(right, bandW - 1);
  }
}

// A workbook whose font is Symbol shows its headings in Arial: the row
// numbers come out as those of the same workbook set in Arial.
TEST_F(SheetControlPaint, HeadingsOfASymbolFontShowInArial) {
  std::vector<uint32_t> bands[2];
  const char* const faces[2] = {"Symbol", "Arial"};
  for (int k = 0; k < 2; ++k) {
    XlsxFixture f;
    f.sheets = {"<sheetData/>"};
    f.styles = std::string("<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"") + faces[k] +
               "\"/></font></fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
               "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
               "<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>";
    book_ = std::make_unique<OpenBook>();
    ASSERT_TRUE(book_->readFirstSheet(f.build()));
    xlsSheet* s = book_->book->getSheet(0);
    const xlsRange area(0, 0, 9, 3);
    const int32_t bandW = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandWidthTwips(s, area), 96));
    const int32_t bandH = static_cast<int32_t>(rclist::twipsToPx(xlsPainter::headingBandHeightTwips(s), 96));
    const int32_t w = bandW + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaWidthTwips(s, area), 96));
    const int32_t h = bandH + static_cast<int32_t>(rclist::twipsToPx(xlsPainter::areaHeightTwips(s, area), 96));
    KrPainter& p = target(w, h);
    xlsPainter painter;
    painter.attach(book_->book.get(), s);
    painter.setDevice(96, 96, 10000);
    painter.setHeadings(true, true);
    xlsPainter::ScreenPlace screen;
    screen.width = w;
    ASSERT_TRUE(painter.paint(&p, area, 0, 0, nullptr, &screen));
    // The row numbers (the columns' widths follow each face's digit).
    bands[k] = pixelsIn(KrRect(0, bandH, bandW, h));
  }
  EXPECT_TRUE(bands[0] == bands[1]);
}

TEST_F(SheetControlPaint, TextWithRightToLeftLettersReadsFromTheRight) {
  const struct {
    const char* text;
    bool right;
  } kCases[] = {{"abc def", false}, {"abc \xD7\x90\xD7\x91", true}};
  for (const auto& c : kCases) {
    const std::string body = std::string("<xdr:txBody><a:bodyPr/><a:p><a:pPr algn=\"l\"/><a:r><a:t>") + c.text +
                             "</a:t></a:r></a:p></xdr:txBody>";
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/><a:noFill/>";
    paint(xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "T", spPr, body), 1, 1, 5, 3)));
    const KrRect r = rectOf(2);
    const KrRect ink = inkBox(r);
    ASSERT_GT(ink.right, ink.left) << c.text;
    const int32_t mid = (r.left + r.right) / 2;
    EXPECT_EQ(ink.left > mid, c.right) << c.text << ": ink " << ink.left << "-" << ink.right << " in " << r.left << "-"
                                       << r.right;
  }
}

// A shape's underlined text gets a line under its letters and a struck
// one a line through them, across the run; plain text has neither.
TEST_F(SheetControlPaint, UnderlinedAndStruckShapeTextDrawTheirLines) {
  const std::string spPr =
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/><a:noFill/>";
  // The longest run of dark pixels of each row of the shape's box, with
  // the rows the letters take.
  struct Lines {
    std::vector<int32_t> runs;
    KrRect ink;
  };
  auto linesOf = [&](const char* attrs) {
    const std::string body = std::string("<xdr:txBody><a:bodyPr wrap=\"none\"/><a:p><a:pPr algn=\"l\"/><a:r><a:rPr sz=\"1600\"") +
                             attrs + "/><a:t>i i i i i i</a:t></a:r></a:p></xdr:txBody>";
    paint(xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "T", spPr, body), 1, 1, 5, 3)));
    const KrRect r = rectOf(2);
    Lines out;
    out.ink = inkBox(r);
    for (int32_t y = r.top + 2; y < r.bottom - 2; ++y) {
      int32_t best = 0, run = 0;
      for (int32_t x = r.left + 2; x < r.right - 2; ++x) {
        run = dark(pixel(x, y)) ? run + 1 : 0;
        best = std::max(best, run);
      }
      out.runs.push_back(best);
    }
    return std::make_pair(out, r.top + 2);
  };
  const auto plain = linesOf("");
  ASSERT_GT(plain.first.ink.right, plain.first.ink.left);
  const int32_t width = plain.first.ink.right - plain.first.ink.left;
  for (int32_t run : plain.first.runs) EXPECT_LT(run, width / 2);
  struct Case {
    const char* attrs;
    bool below;  // the line under the letters, else through them
  } cases[] = {{" u=\"sng\"", true}, {" strike=\"sngStrike\"", false}};
  for (const Case& c : cases) {
    const auto drawn = linesOf(c.attrs);
    int32_t lineRow = -1;
    for (size_t i = 0; i < drawn.first.runs.size(); ++i)
      if (drawn.first.runs[i] >= width * 9 / 10) lineRow = drawn.second + static_cast<int32_t>(i);
    ASSERT_GE(lineRow, 0) << c.attrs;
    if (c.below) {
      EXPECT_GT(lineRow, plain.first.ink.bottom) << c.attrs;
    } else {
      EXPECT_GT(lineRow, plain.first.ink.top) << c.attrs;
      EXPECT_LT(lineRow, plain.first.ink.bottom) << c.attrs;
    }
  }
}

TEST_F(SheetControlPaint, EveryControlKindPaintsInsideItsRectangle) {
  // One control of each kind side by side: each paints something of its
  // own and nothing outside its rectangle.
  const char* kinds[] = {"Button", "Checkbox", "Radio", "Edit", "Label", "Spin", "Scroll", "List", "GBox", "Drop"};
  std::string shapes;
  for (int i = 0; i < 10; ++i) {
    const std::string row = std::to_string(i);
    shapes += VShape(("_x0000_s" + std::to_string(100 + i)).c_str(), kinds[i],
                     Anchor(("1, 0, " + row + ", 2, 3, 0, " + row + ", 18").c_str()) + "<x:Checked>1</x:Checked>",
                     TextBox(std::string(kinds[i]) + " label"));
  }
  paint(shapes);
  for (int i = 0; i < 10; ++i) {
    const KrRect r = rectOf(100 + static_cast<uint32_t>(i));
    int32_t painted = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) painted += pixel(x, y) != 0xF8FCF8u ? 1 : 0;
    EXPECT_GT(painted, 0) << kinds[i];
    // Just right of the control (column D) only the grid shows.
    for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
      const uint32_t c = pixel(r.right + 3, y);
      EXPECT_TRUE(c == 0xF8FCF8u || ((c >> 16) & 0xFF) > 0xC0) << kinds[i] << " at " << y;
    }
  }
}

TEST_F(SheetControlPaint, CentredLabelInALowButtonStaysOnTheButton) {
  // A button a little lower than its 11 pt label with the default insets:
  // centred, the label runs out evenly above and below (it was set from the
  // top and dropped onto the next row's border).
  const std::string spPr =
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/><a:noFill/>";
  const std::string label =
      "<xdr:txBody><a:bodyPr wrap=\"square\" anchor=\"ctr\"><a:noAutofit/></a:bodyPr>"
      "<a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr sz=\"1100\" b=\"1\"/><a:t>Products1</a:t></a:r></a:p></xdr:txBody>";
  paint(xlsxdraw::WithDrawing("<xdr:twoCellAnchor>" + xlsxdraw::From(1, 38099, 4, 38100) +
                              xlsxdraw::From(3, 0, 4, 178404, "to") + xlsxdraw::Shape(2, "B", spPr, label) +
                              "<xdr:clientData/></xdr:twoCellAnchor>"));
  const KrRect r = rectOf(2);
  ASSERT_LT(r.bottom - r.top, 18);
  const KrRect ink = inkBox(KrRect(r.left, r.top - 20, r.right, r.bottom + 20));
  ASSERT_GT(ink.bottom, ink.top);
  const int32_t inkMiddle = (ink.top + ink.bottom) / 2, boxMiddle = (r.top + r.bottom) / 2;
  EXPECT_LE(std::abs(inkMiddle - boxMiddle), 2) << "ink " << ink.top << ".." << ink.bottom << ", box " << r.top
                                                << ".." << r.bottom;
}

TEST_F(SheetControlPaint, CentredTextTallerThanItsBoxRunsOutOfBothEdges) {
  // Ten lines in a box two rows high run out of it above and below; at the
  // top of the painted area the first line stays in view.
  std::string paras;
  for (int i = 0; i < 10; ++i) paras += "<a:p><a:r><a:t>Line</a:t></a:r></a:p>";
  const std::string body = "<xdr:txBody><a:bodyPr anchor=\"ctr\"/>" + paras + "</xdr:txBody>";
  const std::string spPr =
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/><a:noFill/>";
  paint(xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "T", spPr, body), 1, 6, 4, 8)));
  const KrRect r = rectOf(2);
  ASSERT_GT(r.top, 60);
  EXPECT_GT(darkIn(r.left, r.top - 40, r.right, r.top), 0);
  EXPECT_GT(darkIn(r.left, r.bottom, r.right, r.bottom + 40), 0);

  paint(xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "T", spPr, body), 1, 0, 4, 2)));
  const KrRect top = rectOf(2);
  EXPECT_GT(darkIn(top.left, top.top, top.right, top.top + 20), 0);
}

// Held down with the pointer over it a control looks pressed: a button's
// face and a box's or circle's inside darken; with the pointer off it, or
// let go of, it looks as before.
TEST_F(SheetControlPaint, AControlHeldDownLooksPressedOnlyWhileThePointerIsOverIt) {
  const struct {
    const char* type;
    bool box;  // a check box or option button: the look is in its box
  } kCases[] = {{"Button", false}, {"Checkbox", true}, {"Radio", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    paint(VShape("_x0000_s1", c.type, Anchor("1, 0, 1, 0, 3, 0, 3, 0")));
    xlsSheetObj* o = objectOf(1);
    ASSERT_NE(o, nullptr);
    const KrRect r = rectOf(1);
    const int32_t top = r.top + (r.bottom - r.top - 13) / 2, left = r.left + 2;
    // The button's middle, or the middle of the 13-pixel box 2 pixels in.
    const int32_t x = c.box ? left + 6 : (r.left + r.right) / 2, y = c.box ? top + 6 : (r.top + r.bottom) / 2;
    const std::vector<uint32_t> released = pixelsIn(r);
    const uint32_t face = pixel(x, y);
    const KrPoint in((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    o->controlPress(r, in.x, in.y);
    ASSERT_EQ(o->track.pressedInside, 1);
    repaint();
    EXPECT_LT(pixel(x, y) & 0xFF, face & 0xFF) << std::hex << pixel(x, y) << " " << face;
    EXPECT_TRUE(pixelsIn(r) != released);
    // Off the control: released; let go of there: not clicked.
    EXPECT_TRUE(o->controlMove(r.right + 50, in.y));
    repaint();
    EXPECT_TRUE(pixelsIn(r) == released);
    EXPECT_EQ(o->controlRelease(r.right + 50, in.y), 0);
    repaint();
    EXPECT_TRUE(pixelsIn(r) == released);
  }
}

// The one selected shape shows its geometry handles where a press takes
// them, turned with the shape; several selected objects show none.
TEST_F(SheetControlPaint, TheSelectedShapesGeometryHandlesAreDrawnWhereAPressTakesThem) {
  const std::string spPr = "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm>"
                           "<a:prstGeom prst=\"roundRect\"/><a:noFill/>";
  const std::string plain = "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm>"
                            "<a:prstGeom prst=\"rect\"/><a:noFill/>";
  paint(xlsxdraw::WithDrawing(xlsxdraw::TwoCell(xlsxdraw::Shape(2, "R", spPr), 1, 1, 3, 10) +
                              xlsxdraw::TwoCell(xlsxdraw::Shape(3, "P", plain), 6, 1, 7, 4)));
  xlsSheetObj* round = objectOf(2);
  xlsSheetObj* other = objectOf(3);
  ASSERT_NE(round, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(round->getAdjustHandleCount(), 1);
  ASSERT_EQ(other->getAdjustHandleCount(), 0);
  xlsSelection* selection = book_->book->getSheet(0)->getWindow()->getSelection();
  painter_->setHighlightSelection(true);
  auto yellow = [](uint32_t c) { return c == 0xF8FC00u; };
  for (const int32_t rotation : {0, 90, 30}) {
    SCOPED_TRACE(rotation);
    round->applyRotation(rotation);
    selection->clearObjects();
    repaint();
    const KrRect r = rectOf(2);
    KrPoint at;
    ASSERT_TRUE(round->getAdjustHandleCenter(r, 1, &at));
    ASSERT_EQ(round->hitAdjustHandle(r, at.x, at.y), 1);
    // Turned, the handle stays on the painted area.
    ASSERT_TRUE(at.x >= 5 && at.y >= 5 && at.x + 5 < w_ && at.y + 5 < h_) << at.x << "," << at.y;
    EXPECT_FALSE(yellow(pixel(at.x, at.y))) << "not selected";
    selection->addObject(round);
    repaint();
    for (const int32_t d : {-2, 0, 2}) {
      EXPECT_TRUE(yellow(pixel(at.x + d, at.y))) << std::hex << pixel(at.x + d, at.y);
      EXPECT_TRUE(yellow(pixel(at.x, at.y + d))) << std::hex << pixel(at.x, at.y + d);
    }
    EXPECT_FALSE(yellow(pixel(at.x + 5, at.y + 5)));
    selection->addObject(other);
    repaint();
    EXPECT_FALSE(yellow(pixel(at.x, at.y))) << "two selected";
  }
  // A plain rectangle alone selected has none.
  round->applyRotation(0);
  selection->clearObjects();
  selection->addObject(other);
  repaint();
  const KrRect p = rectOf(3);
  for (int32_t y = std::max(0, p.top - 5); y < std::min(h_, p.bottom + 5); ++y)
    for (int32_t x = std::max(0, p.left - 5); x < std::min(w_, p.right + 5); ++x)
      ASSERT_FALSE(yellow(pixel(x, y))) << x << "," << y;
}
