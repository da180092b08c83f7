// The host's answers as the engine's state: each case a script the action
// sweep once found answering something else than what the document holds.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvHostRun.h"

namespace {

std::string corpus(const std::string& name) { return KrCorpusDir() + "/" + name; }
std::string sample() { return std::string(KR_SOURCE_ROOT) + "/tools/samples/sample.txt"; }

class KmvHostSeams : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
  const std::string& dir() const { return m_dir.path(); }

  // Runs `script` on `document`; the run, whose output ends in `out`.
  HostRun script(const std::string& document, const std::string& lines) {
    std::ofstream(dir() + "/s.kmv") << lines;
    return runHost(dir(), "--script s.kmv " + quote(document));
  }

  // The line of `out` that starts with `prefix`, or empty.
  static std::string line(const std::string& out, const std::string& prefix, int nth = 0) {
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      const std::string l = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (l.rfind(prefix, 0) == 0 && nth-- == 0) return l;
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return {};
  }

  TempDir m_dir;
};

// The page-text job sent its text as the message's payload while the host
// read a record {more, text} there, and it sent the whole document from a
// paragraph instead of the page asked for.
TEST_F(KmvHostSeams, PageTextIsTheTextOfThatPageOrSlide) {
  HostRun r = script(sample(), "query page-text 1\nquery page-text 2\nquery page-text 99\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string first = line(r.out, "page-text ", 0), second = line(r.out, "page-text ", 1);
  EXPECT_EQ(first.rfind("page-text The engine opens this file as a plain-text document.", 0), 0u) << first;
  EXPECT_EQ(first.find("Line 12 of the filler section"), std::string::npos) << "page 1 holds page 2's lines";
  EXPECT_NE(second.find("of the filler section"), std::string::npos) << second;
  EXPECT_EQ(second.find("The engine opens this file"), std::string::npos) << second;
  EXPECT_EQ(line(r.out, "page-text ", 2), "page-text -") << "a page past the end has no text";

  const std::string deck = corpus("ppt/bullets.ppt");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "no corpus";
  r = script(deck, "query page-text 1\nquery page-text 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(line(r.out, "page-text ", 0).rfind("page-text Title text\\n", 0), 0u) << r.out;
  EXPECT_NE(line(r.out, "page-text ", 1).find("With bullets"), std::string::npos) << r.out;
  // A workbook has no page text: the host says so and goes on.
  r = script(corpus("xlsx/SampleSS.xlsx"), "query page-text 1\necho after\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("query: the engine sent no page text"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("after"), std::string::npos);
}

// A document opens for viewing; the edits that are not keys (a table, a
// paragraph format, a memo, a bookmark) were refused until a key or a tap
// had opened it for editing, while the host answered them as done.
TEST_F(KmvHostSeams, EditsRightAfterTheOpenChangeTheDocument) {
  const std::string docx = corpus("docx/bookmarks.docx");
  if (KrReadFile(docx).empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* edit;
    const char* check;   // a query after it
    const char* answer;  // a line it prints
  } cases[] = {
      {"table 2 3", "query table", "table 2 x 3 "},
      {"align centre", "query para", "para align 2 "},
      {"memo add a memo", "memo list", "  0: a memo"},
      {"bookmark add sweep", "query bookmarks", "bookmark sweep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    const HostRun r = script(docx, std::string(c.edit) + "\n" + c.check + "\nquery modified\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.answer), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("modified 1"), std::string::npos) << r.out;
  }
}

// The host's fit-page request after the open reached the quick zoom as a
// zoom of 1 (a hundredth of a percent) on most documents: the zoom read 0
// until a zoom was given, and the first goto, reckoned at that zoom, left
// the view's current page where it was.
TEST_F(KmvHostSeams, TheOpenFitsThePageAndTheFirstGotoMovesTheView) {
  const std::string deck = corpus("ppt/bullets.ppt");
  const std::string doc = corpus("doc/AIOOB-Tap.doc");
  for (const std::string& file : {sample(), deck, doc}) {
    if (KrReadFile(file).empty()) continue;
    SCOPED_TRACE(file);
    const HostRun r = script(file, "query zoom\nquery config\ngoto 2\nquery page\ngoto 1\nquery page\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string zoom = line(r.out, "zoom ");
    ASSERT_FALSE(zoom.empty()) << r.out;
    // The zoom is the fit zoom the configuration names (word 14, the
    // width's; a page wider than high fits by its width too).
    std::istringstream config(line(r.out, "config "));
    std::string word;
    std::vector<long> words;
    while (config >> word) {
      if (word != "config") words.push_back(std::atol(word.c_str()));
    }
    ASSERT_GE(words.size(), 16u);
    EXPECT_EQ(std::atol(zoom.c_str() + 5), std::min(words[14], words[15]) / 100) << r.out;
    EXPECT_EQ(line(r.out, "page ", 0), "page 2") << r.out;
    EXPECT_EQ(line(r.out, "page ", 1), "page 1") << r.out;
  }
}

// The second display's point was reckoned at the view's zoom of 1 (see
// above) and came out in the millions. A point of the slide on the screen
// is the same point of the slide on the second display: the 4:3 slide fills
// a 640 x 480 display, its corners and centre land on the display's.
TEST_F(KmvHostSeams, TheSecondDisplaysPointLiesOnTheSecondDisplay) {
  const std::string deck = corpus("ppt/bullets.ppt");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "no corpus";
  HostRun r = script(deck, "slideshow start 1 640x480\nquery slidearea\n");
  ASSERT_EQ(r.status, 0) << r.err;
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(line(r.out, "slidearea ").c_str(), "slidearea %d %d %d %d", &left, &top, &right, &bottom), 4)
      << r.out;
  struct Case {
    int x, y, wantX, wantY;
  } const cases[] = {{left, top, 0, 0},
                     {(left + right) / 2, (top + bottom) / 2, 320, 240},
                     {right - 1, bottom - 1, 639, 479}};
  std::string lines = "slideshow start 1 640x480\n";
  for (const Case& c : cases) lines += "query dualpos " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
  r = script(deck, lines);
  ASSERT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 3; ++i) {
    const std::string l = line(r.out, "dualpos ", i);
    const size_t arrow = l.find("-> ");
    ASSERT_NE(arrow, std::string::npos) << r.out;
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(l.c_str() + arrow + 3, "%d %d", &x, &y), 2) << l;
    EXPECT_LE(std::abs(x - cases[i].wantX), 2) << l;
    EXPECT_LE(std::abs(y - cases[i].wantY), 2) << l;
  }
}

// An edit lifts the editing lock: the editing view then draws the guide
// round the text body, so the rendered page, cut from the screen, shows it
// after the edit is undone; a printed page is output and has none, and it
// came out with the guide once. Taken back a second time, the edit leaves
// the rendered page as the first undo left it.
TEST_F(KmvHostSeams, PagesRenderedAndPrintedAfterAnEditUndoneAreThePagesBefore) {
  const HostRun r = script(sample(), "render before 1\nprint pbefore 1 png\ntype xy\nundo\n"
                                     "render after 1\nprint pafter 1 png\ntype xy\nundo\n"
                                     "render again 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  const std::string after = KrReadFile(dir() + "/after/page-0001.png");
  EXPECT_FALSE(after == before) << "the editing view's guide shows once the document is edited";
  EXPECT_TRUE(KrReadFile(dir() + "/again/page-0001.png") == after) << "the rendered page changed";
  const std::string printed = KrReadFile(dir() + "/pbefore/printimg_0001.png");
  ASSERT_FALSE(printed.empty());
  EXPECT_TRUE(KrReadFile(dir() + "/pafter/printimg_0001.png") == printed) << "the printed page changed";
}

// Actions of a kind the open document is not, and actions with no
// document open, answered done (the engine queues what it is given).
TEST_F(KmvHostSeams, ActionsOfAnotherKindOrWithoutADocumentAreNotDone) {
  const std::string book = corpus("xlsx/SampleSS.xlsx");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    std::string document;
    const char* action;
    const char* answer;
  } cases[] = {
      {sample(), "insert-rows 2", "insert-rows: not a workbook"},
      {sample(), "annotate square 10 10 50 50", "annotate: not a PDF"},
      {sample(), "slideshow start", "slideshow: not a presentation"},
      {book, "table 2 2", "table: not a word-processor document"},
      {book, "bold", "bold: not a word-processor document or slide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const HostRun r = script(c.document, std::string(c.action) + "\necho after\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.answer), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("after"), std::string::npos);
  }
  // No document: the open failed (the script goes on with --strict off
  // only until the failed open, so the host runs without one here).
  std::ofstream(dir() + "/n.kmv") << "bold\ntable 2 2\nquery pages\necho after\n";
  const HostRun none = runHost(dir(), "--script n.kmv");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.err.find("bold: no document is open"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("table: no document is open"), std::string::npos) << none.err;
}

// With the first page move dropped (see above), `render N` drew the page
// before the one asked for.
TEST_F(KmvHostSeams, RenderOfOnePageWritesThatPageAsThePlainRunDoes) {
  const HostRun plain = runHost(dir(), "--out plain " + quote(sample()));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const HostRun r = script(sample(), "render three 3\nrender two 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* page : {"2", "3"}) {
    const std::string name = std::string("/page-000") + page + ".png";
    const std::string want = KrReadFile(dir() + "/plain" + name);
    ASSERT_FALSE(want.empty()) << page;
    EXPECT_TRUE(KrReadFile(dir() + (page[0] == '3' ? "/three" : "/two") + name) == want) << "page " << page;
  }
}

// The cell query read the text through a touch on the cell, which drops
// every blank: "2nd row" came out as "2ndrow", a text typed with spaces
// lost them.
TEST_F(KmvHostSeams, TheCellsTextKeepsItsBlanks) {
  const std::string book = corpus("xlsx/SampleSS.xlsx");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
  const HostRun r = script(book, "cell A2\nquery cell\ncell C3\nenter \" a  b \"\ncell C3\nquery cell\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(line(r.out, "cell ", 0), "cell A2 type 2 text \"2nd row\"") << r.out;
  EXPECT_EQ(line(r.out, "cell ", 1), "cell C3 type 2 text \" a  b \"") << r.out;
}

// Typing into a cell changes the workbook's rendered page, and the undo
// puts it back.
TEST_F(KmvHostSeams, RenderAfterTypingIntoACellShowsTheTypedValue) {
  const std::string book = corpus("xlsx/SampleSS.xlsx");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
  const HostRun r =
      script(book, "render before 1\ncell D6\nenter 42\nrender typed 1\nundo\nrender undone 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty()) << r.out;
  EXPECT_FALSE(KrReadFile(dir() + "/typed/page-0001.png") == before) << "the typed value is not on the page";
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0001.png") == before) << "the undo left the page changed";
}

// A PNG file as RGB bytes and its width; empty when it cannot be read.
std::vector<uint8_t> ReadRgb(const std::string& path, int* width = nullptr) {
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&io, path.c_str())) return {};
  io.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(io));
  if (!png_image_finish_read(&io, nullptr, rgb.data(), 0, nullptr)) return {};
  if (width != nullptr) *width = static_cast<int>(io.width);
  return rgb;
}

// The light pixels of a PNG file (any channel above 64); -1 when it cannot
// be read.
long LightPixels(const std::string& path) {
  const std::vector<uint8_t> rgb = ReadRgb(path);
  if (rgb.empty()) return -1;
  long light = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) light += rgb[i] > 64 || rgb[i + 1] > 64 || rgb[i + 2] > 64;
  return light;
}

// The dark pixels of a PNG file (every channel below 96: text, not the light
// cell grid or the grey page edge) and the first of them row by row from the
// top; 0 when there are none or the file cannot be read.
long DarkPixels(const std::string& path, int* firstX, int* firstY) {
  int width = 0;
  const std::vector<uint8_t> rgb = ReadRgb(path, &width);
  long dark = 0;
  for (size_t i = 0; width > 0 && i + 2 < rgb.size(); i += 3) {
    if (rgb[i] >= 96 || rgb[i + 1] >= 96 || rgb[i + 2] >= 96) continue;
    if (dark++ == 0) {
      *firstX = static_cast<int>(i / 3 % static_cast<size_t>(width));
      *firstY = static_cast<int>(i / 3 / static_cast<size_t>(width));
    }
  }
  return dark;
}

// A workbook's screen was a blank page until the first page move: the open
// never made its first sheet the view's page, and typing into a cell did not
// reach the screen. The sheet's scroll bar moved a first row of its own that
// the screen did not follow. Now the first screen shows the first sheet's
// cells (the text under the first dark pixels is the first cell's), the bar
// scrolls the screen to the row it names, back again to the first screen, and
// a value typed before any page move shows.
TEST_F(KmvHostSeams, AWorkbooksFirstScreenShowsItsFirstSheetAndScrollsWithItsBar) {
  for (const char* name : {"xlsx/SampleSS.xlsx", "xls/SampleSS.xls"}) {
    const std::string book = corpus(name);
    if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
    HostRun r = script(book,
                       "capture first.png png\nscroll-bar v 1\ncapture scrolled.png png\n"
                       "scroll-bar v 2\ncapture back.png png\ncell D6\nenter 42\ncapture typed.png png\n");
    ASSERT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(line(r.out, "scroll-bar "), "scroll-bar first row 1 column 0") << name << r.out;
    EXPECT_EQ(line(r.out, "scroll-bar ", 1), "scroll-bar first row 0 column 0") << name << r.out;
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    EXPECT_GT(DarkPixels(dir() + "/first.png", &x0, &y0), 200) << name << ": the first screen is blank";
    EXPECT_GT(DarkPixels(dir() + "/scrolled.png", &x1, &y1), 100) << name;
    // The first row is scrolled away: the second row's text is at the top.
    EXPECT_LT(y1, y0) << name;
    const std::string first = KrReadFile(dir() + "/first.png");
    EXPECT_TRUE(KrReadFile(dir() + "/back.png") == first) << name << ": the bar back did not give the first screen";
    EXPECT_FALSE(KrReadFile(dir() + "/typed.png") == first) << name << ": the typed value is not on the screen";
    // The screen's points are the cells they show, before and after the bar.
    r = script(book, "query touch " + std::to_string(x0) + " " + std::to_string(y0) + "\nscroll-bar v 1\nquery touch " +
                         std::to_string(x1) + " " + std::to_string(y1) + "\n");
    ASSERT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(line(r.out, "touch "), "touch Testspreadsheet") << name << " at " << x0 << ", " << y0 << r.out;
    EXPECT_EQ(line(r.out, "touch ", 1), "touch 2ndrow") << name << " at " << x1 << ", " << y1 << r.out;
  }
}

// A cell gone to off the screen became the active cell and the screen stayed
// where it was: the host's go-to through the name box painted nothing, and
// no paint followed the active cell. Now the screen scrolls as little as
// shows the cell whole, a cell already on it leaves the screen as it was,
// and the first cell brings the first screen back.
TEST_F(KmvHostSeams, TheScreenFollowsTheActiveCell) {
  const std::string book = corpus("xls/FormulaEvalTestData.xls");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
  const HostRun r = script(book,
                           "capture first.png png\ncell B5\ncapture near.png png\ncell B200\n"
                           "capture far.png png\ncell A1\ncapture back.png png\ncell B200\nscroll-bar v 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string first = KrReadFile(dir() + "/first.png");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(KrReadFile(dir() + "/near.png") == first) << "a cell on the screen moved it";
  EXPECT_FALSE(KrReadFile(dir() + "/far.png") == first) << "the screen did not follow the cell";
  EXPECT_TRUE(KrReadFile(dir() + "/back.png") == first) << "the first cell did not give the first screen";
  // A line back from the screen that shows row 200 at its foot: the screen's
  // first row was far down, and row 200 within a screen of it.
  int row = -1, col = -1;
  ASSERT_EQ(std::sscanf(line(r.out, "scroll-bar ").c_str(), "scroll-bar first row %d column %d", &row, &col), 2)
      << r.out;
  EXPECT_GT(row + 1, 20);
  EXPECT_LE(row + 1, 199);
  EXPECT_EQ(col, 0);
}

// A workbook's zoom changed the view's zoom and nothing on the screen: no
// job follows a workbook's zoom, and the screen kept the old scale. Now the
// screen is painted at the zoom reached: the cells grow from the page's top
// left, a point of the screen is still the cell it shows, and the zoom back
// gives the first screen again.
TEST_F(KmvHostSeams, AWorkbooksZoomReachesItsScreen) {
  const std::string book = corpus("xlsx/SampleSS.xlsx");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
  HostRun r = script(book, "query zoom\n");
  ASSERT_EQ(r.status, 0) << r.err;
  int zoom = 0;
  ASSERT_EQ(std::sscanf(line(r.out, "zoom ").c_str(), "zoom %d", &zoom), 1) << r.out;
  ASSERT_GT(zoom, 0);
  const int larger = zoom * 2;
  r = script(book, "capture first.png png\nzoom " + std::to_string(larger) + "\ncapture zoomed.png png\nzoom " +
                       std::to_string(zoom) + "\ncapture back.png png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  ASSERT_GT(DarkPixels(dir() + "/first.png", &x0, &y0), 200);
  ASSERT_GT(DarkPixels(dir() + "/zoomed.png", &x1, &y1), 200) << "the zoomed screen is blank";
  // The first text stands about twice as far from the top left.
  EXPECT_GT(y1, y0 * 3 / 2) << y0 << " to " << y1;
  EXPECT_GT(x1, x0 * 3 / 2) << x0 << " to " << x1;
  EXPECT_TRUE(KrReadFile(dir() + "/back.png") == KrReadFile(dir() + "/first.png"))
      << "the zoom back did not give the first screen";
  // The first screen's first text, twice as far from the top left.
  r = script(book, "query touch " + std::to_string(x0) + " " + std::to_string(y0) + "\nzoom " +
                       std::to_string(larger) + "\nquery touch " + std::to_string(2 * x0) + " " +
                       std::to_string(2 * y0) + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(line(r.out, "touch "), "touch Testspreadsheet") << " at " << x0 << ", " << y0 << r.out;
  EXPECT_EQ(line(r.out, "touch ", 1), "touch Testspreadsheet") << " at " << 2 * x0 << ", " << 2 * y0 << r.out;
}

// A page on of the scroll bar moved one row: the sheet view measured its page
// in bounds the host's screen never gave it, at 100 % whatever the zoom. A
// page is the screen's: on, the row after the last one wholly shown; back,
// the rows before that fill the screen, here the first screen again.
TEST_F(KmvHostSeams, APageOfTheScrollBarIsTheScreensPage) {
  const std::string book = corpus("xls/FormulaEvalTestData.xls");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
  const HostRun r = script(book, "capture first.png png\nscroll-bar v 4\nscroll-bar v 3\ncapture back.png png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  int row = -1, col = -1;
  ASSERT_EQ(std::sscanf(line(r.out, "scroll-bar ").c_str(), "scroll-bar first row %d column %d", &row, &col), 2)
      << r.out;
  EXPECT_GT(row, 20) << "a page on moved less than a screen";
  EXPECT_EQ(col, 0);
  EXPECT_EQ(line(r.out, "scroll-bar ", 1), "scroll-bar first row 0 column 0") << r.out;
  EXPECT_TRUE(KrReadFile(dir() + "/back.png") == KrReadFile(dir() + "/first.png"));
}

// A slide change without a transition changed the screen image only; the
// frames, read from the drawing surface, stayed black.
TEST_F(KmvHostSeams, FramesOfASlideChangeWithoutATransitionShowTheNextSlide) {
  const std::string deck = corpus("ppt/bullets.ppt");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "no corpus";
  const HostRun r = script(deck, "slideshow start\nslideshow frame " + dir() + "/frames 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  if (r.err.find("no OpenGL ES context") != std::string::npos) GTEST_SKIP() << r.err;
  ASSERT_NE(r.out.find("slideshow frames 2 slide 2 transition 0"), std::string::npos) << r.out;
  for (const char* frame : {"/frames/frame-001.png", "/frames/frame-002.png"}) {
    // The slide's white page fills most of a 4:3 band across the screen.
    EXPECT_GT(LightPixels(dir() + frame), 200000) << frame;
  }
}

// The host's screen during a show was the page view with the shown slide
// laid over it where the pages stood. It is the slide alone, fitted and
// centred, black around it, where the show says the slide lies; the
// screen after the show is the screen before it.
TEST_F(KmvHostSeams, TheScreenOfAShowIsTheSlideAloneFittedAndCentred) {
  const std::string deck = corpus("ppt/bullets.ppt");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "no corpus";
  // (The screen before the first page move draws the slides' edges apart.)
  const HostRun r = script(deck, "goto 2\ngoto 1\ncapture before.png png\nslideshow start 2\n"
                                 "capture show.png png\nquery slidearea\ndraw-offset\nslideshow end\n"
                                 "capture after.png png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(line(r.out, "slidearea ").c_str(), "slidearea %d %d %d %d", &left, &top, &right, &bottom), 4)
      << r.out;
  // The drawn screen image starts where the slide lies.
  EXPECT_EQ(line(r.out, "draw-offset "), "draw-offset " + std::to_string(left) + " " + std::to_string(top)) << r.out;
  int width = 0;
  const std::vector<uint8_t> rgb = ReadRgb(dir() + "/show.png", &width);
  ASSERT_GT(width, 0);
  const int height = static_cast<int>(rgb.size() / 3 / static_cast<size_t>(width));
  ASSERT_TRUE(left >= 0 && right <= width && top >= 0 && bottom <= height && left < right && top < bottom) << r.out;
  // The slide is narrower than high screen: centred, with room above and below.
  EXPECT_LE(std::abs(top - (height - bottom)), 1) << r.out;
  EXPECT_GT(top, 10) << r.out;
  auto pixel = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
  };
  long outsideLight = 0, insideLight = 0, inside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool light = pixel(x, y) != 0;
      if (x >= left && x < right && y >= top && y < bottom) {
        ++inside;
        insideLight += light ? 1 : 0;
      } else {
        outsideLight += light ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(outsideLight, 0) << "the screen round the slide is black";
  EXPECT_GT(insideLight, inside * 9 / 10) << "the white slide fills its area";
  const std::string before = KrReadFile(dir() + "/before.png");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(KrReadFile(dir() + "/after.png") == before) << "the show's end gives the page view back";
}

}  // namespace

// A workbook's view that shrinks (the host's keyboard opening) scrolled its
// sheet view so that the active cell stayed in sight, while the screen, and
// the first row the host reads, stayed where they were. Now the screen
// follows: A40 at the bottom of a tall screen is on the smaller one, and a
// larger one again keeps the top row.
TEST_F(KmvHostSeams, AWorkbooksScreenFollowsTheActiveCellWhenItsViewShrinks) {
  const std::string book = corpus("xlsx/SampleSS.xlsx");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "no corpus";
  const HostRun r = script(book, "view-size 720 1280\ncell A40\nview-size 720 300\nview-size 720 1280\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(line(r.out, "view-size "), "view-size 720 1280 first row 0 column 0") << r.out;
  int row = -1, col = -1;
  ASSERT_EQ(std::sscanf(line(r.out, "view-size ", 1).c_str(), "view-size 720 300 first row %d column %d", &row, &col),
            2)
      << r.out;
  // 300 pixels hold at least ten default rows below the first.
  EXPECT_GT(row, 0) << r.out;
  EXPECT_LE(row, 39) << r.out;
  EXPECT_GE(row, 39 - 10) << r.out;
  EXPECT_EQ(col, 0) << r.out;
  EXPECT_EQ(line(r.out, "view-size ", 2), "view-size 720 1280 first row " + std::to_string(row) + " column 0") << r.out;
}
