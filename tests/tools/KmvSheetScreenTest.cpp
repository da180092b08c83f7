// A workbook's screen through the host: it reaches every cell of the grid.
// The sheets are written here: a million rows with cells in the last ones,
// twenty thousand rows, frozen panes, a right-to-left sheet and a sheet
// whose one cell is the grid's last; the host moves to a cell, taps it,
// asks for the handles and the text under a point, and writes the screen
// and the pictures it scrolls with.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/KrRefPng.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

// A workbook of one sheet with this worksheet content.
std::string Book(const std::string& sheet) {
  XlsxFixture f;
  f.sheets = {sheet};
  return f.build();
}

std::string Row(int32_t row, const std::vector<std::pair<std::string, std::string>>& cells,
                const std::string& attributes = "") {
  std::string s = "<row r=\"" + std::to_string(row) + "\"" + attributes + ">";
  for (const auto& [column, value] : cells)
    s += "<c r=\"" + column + std::to_string(row) + "\"><v>" + value + "</v></c>";
  return s + "</row>";
}

const char* const kNoMargins = "<pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/>";

// The line of the output that starts with `prefix` (the nth such), or empty.
std::string Line(const std::string& out, const std::string& prefix, int nth = 0) {
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0 && nth-- == 0) return l;
  return {};
}

// A handles line: its kind and drawn rectangle.
struct Handles {
  int kind = -1;
  int left = 0, top = 0, right = 0, bottom = 0;
  int midX() const { return (left + right) / 2; }
  int midY() const { return (top + bottom) / 2; }
};

Handles HandlesOf(const std::string& line) {
  Handles h;
  std::sscanf(line.c_str(), "handles kind %d rect %d %d %d %d", &h.kind, &h.left, &h.top, &h.right, &h.bottom);
  return h;
}

// A PNG file's pixels, each channel cut to the screen's 16-bit depth.
struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(rgb[i] >> 3) << 11 | uint32_t(rgb[i + 1] >> 2) << 5 | uint32_t(rgb[i + 2] >> 3);
  }
};

Picture ReadPicture(const std::string& path) {
  Picture p;
  p.rgb = KrReadPngRgb(path, &p.width, &p.height);
  return p;
}

// Pixels of `a` at (ax + x, ay + y) that differ from `b` at (bx + x, by + y)
// over a w x h block, and the first of them.
std::string Differences(const Picture& a, int ax, int ay, const Picture& b, int bx, int by, int w, int h) {
  int n = 0, fx = -1, fy = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (a.at(ax + x, ay + y) != b.at(bx + x, by + y) && n++ == 0) fx = x, fy = y;
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ, first at (" + std::to_string(fx) + ", " + std::to_string(fy) + ")";
}

class KmvSheetScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
  std::string path(const std::string& name) const { return m_dir.path() + "/" + name; }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  HostRun run(const std::string& book, const std::string& lines) {
    std::ofstream(path("s.kmv")) << lines;
    return runHost(m_dir.path(), "--strict --script s.kmv " + quote(path(book)));
  }
  // The screen's size, from a capture of it.
  void screenSize(const std::string& book, int* width, int* height) {
    const HostRun r = run(book, "capture size.png png\n");
    ASSERT_EQ(r.status, kKmvExitOk) << r.err;
    const Picture p = ReadPicture(path("size.png"));
    *width = p.width;
    *height = p.height;
    ASSERT_GT(*width, 100);
    ASSERT_GT(*height, 100);
  }
  // Handles wholly on a screen of that size.
  static void expectOnScreen(const Handles& h, int width, int height, const std::string& what) {
    EXPECT_EQ(h.kind, 1) << what;
    EXPECT_GE(h.left, 0) << what;
    EXPECT_GE(h.top, 0) << what;
    EXPECT_LE(h.right, width) << what;
    EXPECT_LE(h.bottom, height) << what;
    EXPECT_LT(h.left, h.right) << what;
    EXPECT_LT(h.top, h.bottom) << what;
  }

  TempDir m_dir;
};

// A million rows, cells in the last forty only, taller rows and a hidden
// one on the way: the scroll bar takes the screen to the last row, the
// cell there is where the handles say, and a tap on that point selects it.
TEST_F(KmvSheetScreen, AMillionRowSheetScrollsToItsLastRowAndATapHitsTheCellThere) {
  std::string sheet = "<sheetData>";
  for (int32_t r = 500000; r < 500010; ++r) sheet += "<row r=\"" + std::to_string(r) + "\" ht=\"30\" customHeight=\"1\"/>";
  sheet += "<row r=\"700000\" hidden=\"1\"/>";
  for (int32_t r = 999961; r <= 1000000; ++r)
    sheet += Row(r, {{"A", std::to_string(r)}, {"B", std::to_string(r / 4) + (r % 4 == 2 ? ".5" : "")}});
  write("million.xlsx", Book(sheet + "</sheetData>"));
  int width = 0, height = 0;
  screenSize("million.xlsx", &width, &height);
  const std::string toEnd = "scroll-bar v 5 999990\n";
  HostRun r = run("million.xlsx", toEnd + "capture far.png png\ncell B1000000\nquery handles\nquery selection\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_EQ(Line(r.out, "scroll-bar "), "scroll-bar first row 999990 column 0");
  const Handles cell = HandlesOf(Line(r.out, "handles "));
  expectOnScreen(cell, width, height, "B1000000 after the scroll");
  // Row 999,991 stands at the screen's top: the cell ten rows down.
  EXPECT_LT(cell.top, height / 2);
  EXPECT_EQ(Line(r.out, "selection ").rfind("selection B1000000 active B1000000", 0), 0u) << r.out;

  // The same scroll, then a tap on that point: the cell, with its value.
  r = run("million.xlsx", toEnd + "tap " + std::to_string(cell.midX()) + " " + std::to_string(cell.midY()) +
                              "\nquery cell\nquery touch " + std::to_string(cell.midX()) + " " +
                              std::to_string(cell.midY()) + "\nquery handles\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_EQ(Line(r.out, "cell "), "cell B1000000 type 1 text \"250000\"") << r.out;
  EXPECT_EQ(Line(r.out, "touch "), "touch 250000") << r.out;
  const Handles tapped = HandlesOf(Line(r.out, "handles "));
  EXPECT_EQ(tapped.top, cell.top);
  EXPECT_EQ(tapped.left, cell.left);

  // The go-to from A1 reaches it too, and the screen shows the cells there.
  r = run("million.xlsx", "capture first.png png\ncell A999999\nquery handles\ncapture went.png png\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  expectOnScreen(HandlesOf(Line(r.out, "handles ")), width, height, "A999999 after the go-to");
  EXPECT_NE(KrReadFile(path("went.png")), KrReadFile(path("first.png")));
}

// A move to row 19,990 of a 20,000-row sheet puts the handles on the
// screen; so does a find's hit and a key down from there.
TEST_F(KmvSheetScreen, AMoveFarDownATwentyThousandRowSheetPutsTheHandlesOnTheScreen) {
  std::string sheet = "<sheetData>";
  for (int32_t r = 1; r <= 20000; ++r) sheet += Row(r, {{"A", std::to_string(r)}, {"D", std::to_string(2 * r)}});
  write("rows.xlsx", Book(sheet + "</sheetData>"));
  int width = 0, height = 0;
  screenSize("rows.xlsx", &width, &height);
  const HostRun r = run("rows.xlsx",
                        "cell D19990\nquery handles\ncell A1\nquery handles\nfind 39960\nquery handles\n"
                        "key Down\nkey Down\nquery handles\nquery cell\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const Handles moved = HandlesOf(Line(r.out, "handles ", 0));
  expectOnScreen(moved, width, height, "D19990");
  expectOnScreen(HandlesOf(Line(r.out, "handles ", 1)), width, height, "back at A1");
  EXPECT_EQ(Line(r.out, "find "), "find sheet 0 cell D19980") << r.out;
  expectOnScreen(HandlesOf(Line(r.out, "handles ", 2)), width, height, "the find's hit");
  expectOnScreen(HandlesOf(Line(r.out, "handles ", 3)), width, height, "two keys down");
  EXPECT_EQ(Line(r.out, "cell "), "cell D19982 type 1 text \"39964\"") << r.out;
}

// Beside frozen panes the scrolling part follows the cell and the frozen
// rows and column stay; a right-to-left sheet follows along its columns.
TEST_F(KmvSheetScreen, FrozenPanesAndARightToLeftSheetFollowTheCell) {
  std::string cells = "<sheetData>";
  for (int32_t r = 1; r <= 2000; ++r) cells += Row(r, {{"A", std::to_string(r)}, {"E", std::to_string(3 * r)}});
  cells += "</sheetData>";
  write("frozen.xlsx", Book("<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"2\" "
                            "topLeftCell=\"B3\" activePane=\"bottomRight\" state=\"frozen\"/></sheetView></sheetViews>" +
                            cells));
  int width = 0, height = 0;
  screenSize("frozen.xlsx", &width, &height);
  HostRun r = run("frozen.xlsx", "cell E1500\nquery handles\ncell E1\nquery handles\ncell A1500\nquery handles\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const Handles far = HandlesOf(Line(r.out, "handles ", 0));
  const Handles frozenRow = HandlesOf(Line(r.out, "handles ", 1));
  const Handles frozenColumn = HandlesOf(Line(r.out, "handles ", 2));
  expectOnScreen(far, width, height, "E1500");
  expectOnScreen(frozenRow, width, height, "E1 in the frozen rows");
  expectOnScreen(frozenColumn, width, height, "A1500 in the frozen column");
  // The frozen row stands above the scrolling part in E's column, the
  // frozen column left of it in row 1500's line: the screen kept its place.
  EXPECT_LT(frozenRow.bottom, far.top);
  EXPECT_EQ(frozenRow.left, far.left);
  EXPECT_LT(frozenColumn.right, far.left);
  EXPECT_EQ(frozenColumn.top, far.top);
  r = run("frozen.xlsx", "cell E1500\nquery touch " + std::to_string(far.midX()) + " " + std::to_string(far.midY()) +
                             "\nquery touch " + std::to_string(frozenRow.midX()) + " " +
                             std::to_string(frozenRow.midY()) + "\nquery touch " +
                             std::to_string(frozenColumn.midX()) + " " + std::to_string(frozenColumn.midY()) + "\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_EQ(Line(r.out, "touch ", 0), "touch 4500");
  EXPECT_EQ(Line(r.out, "touch ", 1), "touch 3");
  EXPECT_EQ(Line(r.out, "touch ", 2), "touch 1500");

  cells = "<sheetData>";
  for (int32_t r = 1; r <= 400; ++r) cells += Row(r, {{"A", std::to_string(r)}, {"Z", std::to_string(5 * r)}});
  cells += "</sheetData>";
  write("rtl.xlsx", Book("<sheetViews><sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></sheetViews>" + cells));
  r = run("rtl.xlsx", "cell A1\nquery handles\ncell Z300\nquery handles\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const Handles first = HandlesOf(Line(r.out, "handles ", 0));
  const Handles z = HandlesOf(Line(r.out, "handles ", 1));
  expectOnScreen(first, width, height, "A1 of the right-to-left sheet");
  expectOnScreen(z, width, height, "Z300 of the right-to-left sheet");
  // A1 at the right, Z left of where A stood.
  EXPECT_GT(first.left, width / 2);
  EXPECT_LT(z.right, first.left);
  r = run("rtl.xlsx", "cell Z300\nquery touch " + std::to_string(z.midX()) + " " + std::to_string(z.midY()) + "\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_EQ(Line(r.out, "touch "), "touch 1500");
}

// The grid's last cell: the move there shows it at the screen's far
// corner, and the tap there hits it.
TEST_F(KmvSheetScreen, TheGridsLastCellIsShownAndHit) {
  write("corner.xlsx", Book("<dimension ref=\"XFD1048576\"/><sheetData>" + Row(1048576, {{"XFD", "42"}}) +
                            "</sheetData>"));
  int width = 0, height = 0;
  screenSize("corner.xlsx", &width, &height);
  HostRun r = run("corner.xlsx", "cell XFD1048576\nquery handles\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const Handles h = HandlesOf(Line(r.out, "handles "));
  expectOnScreen(h, width, height, "XFD1048576");
  // Nothing lies beyond: the cell ends at the screen's edges.
  EXPECT_EQ(h.right, width);
  EXPECT_EQ(h.bottom, height);
  // Back and forth, a tap on a cell beside it, a small scroll back: the
  // cell moves down by as much, and a tap there hits it.
  r = run("corner.xlsx", "cell XFD1048576\ncell A1\ncell XFD1048576\ntap " + std::to_string(h.midX() - 60) + " " +
                             std::to_string(h.midY() - 40) + "\nquery handles\nscroll 0 -5\nquery handles\ntap " +
                             std::to_string(h.midX()) + " " + std::to_string(h.midY() + 5) + "\nquery cell\n");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const Handles beside = HandlesOf(Line(r.out, "handles ", 0)), scrolled = HandlesOf(Line(r.out, "handles ", 1));
  expectOnScreen(beside, width, height, "the cell beside");
  EXPECT_LT(beside.right, h.right);
  EXPECT_LT(beside.bottom, h.bottom);
  EXPECT_EQ(scrolled.top, beside.top + 5);
  EXPECT_EQ(Line(r.out, "cell "), "cell XFD1048576 type 1 text \"42\"") << r.out;
}

// The pictures the host scrolls with are the screen's: the cells at a
// scroll are the screen at that scroll, past the frozen parts, and the
// heading strips carry the frozen column and rows as the screen shows
// them.
TEST_F(KmvSheetScreen, TheContentsAndHeadingPicturesAgreeWithTheScreen) {
  std::string cells = "<cols><col min=\"2\" max=\"2\" width=\"20\" customWidth=\"1\"/></cols><sheetData>";
  for (int32_t r = 1; r <= 300; ++r) {
    std::vector<std::pair<std::string, std::string>> row;
    for (char c = 'A'; c <= 'Z'; c += 3) row.push_back({std::string(1, c), std::to_string(r * 100 + (c - 'A')) + ".5"});
    cells += Row(r, row, r % 7 == 0 ? " ht=\"30\" customHeight=\"1\"" : "");
  }
  cells += std::string("</sheetData>") + kNoMargins;
  write("plain.xlsx", Book(cells));
  write("frozen.xlsx", Book("<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"2\" "
                            "topLeftCell=\"B3\" activePane=\"bottomRight\" state=\"frozen\"/></sheetView></sheetViews>" +
                            cells));
  int width = 0, height = 0;
  screenSize("plain.xlsx", &width, &height);
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  const std::string lines = "capture top.png png\nheader-bitmap rows top\nheader-bitmap cols top\n"
                            "scroll 400 2000\ncapture far.png png\ncontents-bitmap 400 2000 " + size + " far\n";
  HostRun r = run("plain.xlsx", lines);
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const Picture screen = ReadPicture(path("far.png")), contents = ReadPicture(path("far/contents.png"));
  ASSERT_EQ(screen.width, width);
  ASSERT_EQ(contents.width, width);
  ASSERT_EQ(contents.height, height);
  EXPECT_EQ(Differences(screen, 0, 0, contents, 0, 0, width, height), "");
  // Without frozen parts the strips are the heading bands alone.
  const int bandW = ReadPicture(path("top/header_rows.png")).width - 1;
  const int bandH = ReadPicture(path("top/header_cols.png")).height - 1;
  ASSERT_GT(bandW, 0);
  ASSERT_GT(bandH, 0);

  r = run("frozen.xlsx", lines);
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const Picture top = ReadPicture(path("top.png")), rowStrip = ReadPicture(path("top/header_rows.png")),
                colStrip = ReadPicture(path("top/header_cols.png"));
  const int frozenW = rowStrip.width - 1 - bandW, frozenH = colStrip.height - 1 - bandH;
  ASSERT_GT(frozenW, 10);
  ASSERT_GT(frozenH, 10);
  ASSERT_EQ(rowStrip.height, height);
  ASSERT_EQ(colStrip.width, width);
  const Picture frozenFar = ReadPicture(path("far.png")), frozenContents = ReadPicture(path("far/contents.png"));
  // The scrolling part starts past the frozen column and rows.
  EXPECT_EQ(Differences(frozenFar, frozenW, frozenH, frozenContents, 0, 0, width - frozenW, height - frozenH), "");
  // The frozen column below the frozen rows, and the frozen rows right of
  // the frozen column, as the first screen shows them (the line between
  // the parts left out).
  EXPECT_EQ(Differences(top, 0, frozenH + 1, rowStrip, bandW, 1, frozenW - 1, height - frozenH - 1), "");
  EXPECT_EQ(Differences(top, frozenW + 1, 0, colStrip, 1, bandH, width - frozenW - 1, frozenH - 1), "");
}

}  // namespace
