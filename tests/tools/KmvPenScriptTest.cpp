// The pen on word-processor pages through the host's script: pen and
// highlighter strokes become ink on the page, the eraser takes away the
// strokes it crosses (the page comes back pixel for pixel) and leaves the
// others, leaving the pen makes strokes pans again, and hostile strokes stay
// bounded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

std::string corpus(const std::string& name) { return KrCorpusDir() + "/" + name; }

class KmvHostPen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
  const std::string& dir() const { return m_dir.path(); }
  std::string page(const std::string& folder) const {
    return KrReadFile(dir() + "/" + folder + "/page-0001.png");
  }
  TempDir m_dir;
};

// Rendering leaves the view at its page fit; the strokes are given at 100 %.
constexpr const char* kAt100 = "zoom 100\n";
// The ink is an edit: it lifts the editing lock, and the editing view then
// draws the text-area guides. The pages compared against are drawn after
// an edit taken back, with the guides already on.
constexpr const char* kEditing = "type x\nundo\n";

// Resetting the pointer mode ends free drawing: a stroke after it leaves no
// ink, where one without it does.
TEST_F(KmvHostPen, APointerResetEndsFreeDrawing) {
  const std::string doc = corpus("docx/Headers.docx");
  std::ofstream(dir() + "/reset.kmv") << "pen pen\nstroke 40 100 120 140 200 180\nquery pen\n"
                                      << "undo\npen pen\npointer-reset\nstroke 40 100 120 140 200 180\nquery pen\n";
  const HostRun r = runHost(dir(), "--strict --script reset.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const size_t first = r.out.find("pen draw-mode 0 ink 1");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pen draw-mode 0 ink 0", first), std::string::npos) << r.out;
}

TEST_F(KmvHostPen, StrokesDrawAndTheEraserTakesBackWhatItCrosses) {
  const std::string doc = corpus("docx/Headers.docx");
  std::ofstream(dir() + "/pen.kmv")
      << kEditing << "render before 1\n"
      << kAt100 << "pen pen FF0000 60\nstroke 100 200 200 260 300 200 400 260\n"
      << "render pen 1\n"
      << kAt100 << "pen highlighter 00FF00 200\nstroke 100 400 400 400\n"
      << "render both 1\n"
      // Beside both strokes: nothing is erased.
      << kAt100 << "pen eraser\nstroke 600 150 600 500\n"
      << "render beside 1\n"
      // Across the zigzag only.
      << kAt100 << "pen eraser\nstroke 150 150 150 300\n"
      << "render highlight 1\n"
      << kAt100 << "stroke 250 350 250 450\n"
      << "render erased 1\n"
      // Without the pen a stroke is a pan: no ink.
      << kAt100 << "pen off\nstroke 100 200 400 260\n"
      << "render off 1\n";
  const HostRun r = runHost(dir(), "--strict --script pen.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::string before = page("before");
  ASSERT_FALSE(before.empty());
  EXPECT_NE(page("pen"), before) << "the pen stroke shows";
  EXPECT_NE(page("both"), page("pen")) << "the highlighter stroke shows";
  EXPECT_EQ(page("beside"), page("both")) << "an eraser stroke beside the ink erases nothing";
  EXPECT_NE(page("highlight"), page("both"));
  EXPECT_NE(page("highlight"), before) << "the highlighter stroke stays";
  EXPECT_EQ(page("erased"), before) << "with both strokes erased the page is as it was";
  EXPECT_EQ(page("off"), before);
}

// A stroke of a thousand points reaching the far corner of the screen
// range, a tap, strokes off the page and a bad colour: the host answers and
// the engine still draws.
TEST_F(KmvHostPen, HostileStrokesStayBounded) {
  std::string many = "stroke";
  for (int i = 0; i < 1000; ++i) {
    many +=
        " " + std::to_string(i % 2 == 0 ? 65535 : i % 700) + " " + std::to_string((i * 37) % 65536);
  }
  std::ofstream(dir() + "/hostile.kmv")
      << kAt100 << "pen pen 000000 14400\n"
      << many << "\nstroke 300 300\nstroke 65535 65535 65000 65000\n"
      << "pen eraser\nstroke 0 0 65535 65535\n"
      << kAt100 << "pen pencil 0000FF 40\nstroke 100 600 300 650\n"
      << "render after 1\n"
      // The pen tool turns the same strokes into shapes on the page.
      << kAt100 << "pen tool 000000 14400\n"
      << many << "\nstroke 300 300\nstroke 65535 65535 65000 65000\n"
      << "render shapes 1\n";
  const HostRun r = runHost(dir(), "--script hostile.kmv " + quote(corpus("docx/Headers.docx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_FALSE(page("after").empty());
  EXPECT_FALSE(page("shapes").empty());
  std::ofstream(dir() + "/colour.kmv") << "pen pen red\n";
  const HostRun bad =
      runHost(dir(), "--strict --script colour.kmv " + quote(corpus("docx/Headers.docx")));
  EXPECT_NE(bad.status, kKmvExitOk) << "a colour that is not RRGGBB is refused";
}

// A text of two paragraphs with an empty one between; at 100 % its first
// line runs from x = 104 to 192 at y = 128 to 141, its lines 20 pixels
// apart ("Hello " ends at 137, "big" at 154).
constexpr const char* kPenText = "Hello big world.\n\nSecond paragraph here.\n";

// Each pen gesture makes its edit of the text as one undo step; a gesture
// that finds nothing to act on changes nothing.
TEST_F(KmvHostPen, PenGesturesEditTheTextAndUndoInOneStep) {
  const std::string doc = dir() + "/gestures.txt";
  std::ofstream(doc) << kPenText;
  struct Case {
    const char* gesture;
    const char* text;  // the whole text after it
  };
  const Case cases[] = {
      {"0 137 134", "Hello  big world.\\n\\nSecond paragraph here."},          // a space
      {"4 137 134", "Hello \\nbig world.\\n\\nSecond paragraph here."},      // a break
      {"8 150 134", "Hellobig world.\\n\\nSecond paragraph here."},           // the space before
      {"2 120 134 145 134", "Hellobig world.\\n\\nSecond paragraph here."},   // the space between
      {"2 140 134 150 134", "Hello big world.\\n\\nSecond paragraph here."},  // no space between
      {"6 160 134 192 134", "Hello big \\n\\nSecond paragraph here."},        // the stroked word
      {"7 192 134 160 134", "Hello big \\n\\nSecond paragraph here."},        // drawn backwards
      {"12 110 174", "Hello big world.\\nSecond paragraph here."},             // join paragraphs
      {"13 110 138", "Hello big world.\\n\\n\\nSecond paragraph here."},     // an empty paragraph
      {"13 110 130", "Hello big world.\\n\\nSecond paragraph here."},        // above the first line
      {"14 110 134 110 174", "Hello big world.\\nSecond paragraph here."},     // empty ones go
      {"99 110 134", "Hello big world.\\n\\nSecond paragraph here."},        // no edit of its own
      {"0 5 5", "Hello big world.\\n\\nSecond paragraph here."},             // off the text
  };
  std::string script = "zoom 100\npen mark\n";
  for (const Case& c : cases) {
    script += std::string("pen-gesture ") + c.gesture + "\nselect-all\nquery selection\nundo\n"
              "select-all\nquery selection\n";
  }
  std::ofstream(dir() + "/gestures.kmv") << script;
  const HostRun r = runHost(dir(), "--strict --script gestures.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::string original = "selection Hello big world.\\n\\nSecond paragraph here.\n";
  std::string expected;
  for (const Case& c : cases) {
    expected += std::string("selection ") + c.text + "\n";
    // The one undo step takes each edit back; a refused gesture left
    // nothing to undo but the edit before it was undone already.
    expected += original;
  }
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

// A stroke along a line selects what it covers, drawn either way; one that
// ends on another line selects nothing.
TEST_F(KmvHostPen, AStrokeAlongALineSelectsItsText) {
  const std::string doc = dir() + "/mark.txt";
  std::ofstream(doc) << kPenText;
  std::ofstream(dir() + "/mark.kmv") << "zoom 100\npen mark\n"
                                     << "mark-by-pen 104 134 137 134\nquery selection\n"
                                     << "mark-by-pen 154 134 137 134\nquery selection\n"
                                     << "mark-by-pen 104 134 150 174\nquery selection\n";
  const HostRun r = runHost(dir(), "--strict --script mark.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("selection Hello \nselection big\nselection big\n"), std::string::npos) << r.out;
}

// The highlight gesture marks a run: the marking queries see it, the
// marking commands select, recolour and erase it (the page comes back
// pixel for pixel), and undo brings the marking back.
TEST_F(KmvHostPen, MarkedTextIsQueriedSelectedRecolouredAndErased) {
  const std::string doc = dir() + "/marking.txt";
  std::ofstream(doc) << kPenText;
  std::ofstream(dir() + "/marking.kmv")
      << "zoom 100\npen mark 00FF00\n"
      // A tap first: the document is open for editing in every render.
      << "tap 190 154\nrender before 1\n"
      << "pen-gesture 15 105 134 150 134 158\nrender marked 1\n"
      << "query marking 110 134\nquery marking 180 134\n"
      << "tap 110 134\nmarking select\nquery selection\n"
      << "marking colour 0000FF\nrender blue 1\n"
      << "tap 110 134\nmarking erase\nquery marking 110 134\nrender erased 1\n"
      << "undo\nquery marking 110 134\nrender undone 1\n"
      << "select-all\nquery marking\nmarking toggle\nmarking toggle\n";
  const HostRun r = runHost(dir(), "--strict --script marking.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("marking at 110 134 1\nmarking check 2\n"
                       "marking at 180 134 0\nmarking check 1\n"
                       "selection Hello big \n"
                       "render: 1 pages written to blue\n"
                       "marking at 110 134 0\nmarking check 1\n"
                       "render: 1 pages written to erased\n"
                       "marking at 110 134 1\nmarking check 2\n"
                       "render: 1 pages written to undone\n"
                       "marking check 3\n"),
            std::string::npos)
      << r.out;
  const std::string before = page("before");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(page("marked") != before) << "the marking shows";
  EXPECT_TRUE(page("blue") != page("marked")) << "the new colour shows";
  EXPECT_TRUE(page("erased") == before) << "erased, the text is as it was";
  EXPECT_TRUE(page("undone") == page("blue")) << "undo brings the marking back";
}

// The host's pen-drawing mode: with bit 0 the lasso takes the ink strokes
// alone and groups them into one selected object; mode 0 lets go of it.
// The marks' hidden state goes back and forth.
TEST_F(KmvHostPen, TheInkLassoOfThePenDrawingModeGroupsStrokes) {
  const std::string doc = dir() + "/ink.txt";
  std::ofstream(doc) << kPenText;
  std::ofstream(dir() + "/ink.kmv")
      << "zoom 100\nquery pen\npen pen 0000FF 40\n"
      << "stroke 300 400 400 420 500 400\nstroke 300 500 400 520 500 500\nquery pen\n"
      << "pen-draw-mode 1\npen lasso\nstroke 280 380 520 380 520 540 280 540 280 380\n"
      << "query object\nquery pen\n"
      << "pen-draw-mode 0\nquery object\n"
      << "pen mark\nmarking toggle\nquery pen\nmarking toggle\nquery pen\n";
  const HostRun r = runHost(dir(), "--strict --script ink.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("pen draw-mode 0 ink 0 hidden 0\npen draw-mode 0 ink 1 hidden 0\n"), std::string::npos)
      << r.out;
  // One object selected, a group (frame type 1).
  const size_t obj = r.out.find("object count 1 ");
  ASSERT_NE(obj, std::string::npos) << r.out;
  const std::string line = r.out.substr(obj, r.out.find('\n', obj) - obj);
  EXPECT_NE(line.find(" type 1"), std::string::npos) << line;
  EXPECT_NE(r.out.find("pen draw-mode 1 ink 1 hidden 0\nobject none\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pen draw-mode 0 ink 1 hidden 1\npen draw-mode 0 ink 1 hidden 0\n"), std::string::npos)
      << r.out;
}


// The pen tool leaves its strokes on the page as shapes: they show in the
// rendered page, count as new pen drawings until the pen commits them, hide
// with the rest of the pen's marks and go again by undo; the ink of free
// drawing is deleted on its own.
TEST_F(KmvHostPen, PenToolStrokesBecomeShapesThatHideCommitAndUndo) {
  const std::string doc = dir() + "/tool.txt";
  std::ofstream(doc) << kPenText;
  std::ofstream(dir() + "/tool.kmv")
      << kEditing << "render before 1\nquery pen-drawings\n"
      << kAt100 << "pen tool 0000FF 60\nstroke 150 300 250 340 350 300 450 340\n"
      << "render drawn 1\nquery pen-drawings\npen-drawings screen-change\n"
      << "pen mark\nmarking toggle\nrender hidden 1\nmarking toggle\nrender shown 1\n"
      << "pen-drawings commit\nquery pen-drawings\n"
      << "pen off\nundo\nrender undone 1\n"
      << kAt100 << "pen pen FF0000 60\nstroke 150 500 450 520\nrender ink 1\n"
      << "pen-drawings delete-free\npen-drawings delete-free\nrender inkless 1\n";
  const HostRun r = runHost(dir(), "--strict --script tool.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const size_t none = r.out.find("pen-drawings pen 0 new 0\n");
  EXPECT_NE(none, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pen-drawings pen 1 new 1\n", none), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pen-drawings screen-change 0\n"), std::string::npos) << "no stroke was left open";
  EXPECT_NE(r.out.find("pen-drawings pen 1 new 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pen-drawings delete-free 1\npen-drawings delete-free 0\n"), std::string::npos) << r.out;
  const std::string before = page("before");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(page("drawn") != before) << "the pen tool's shape shows";
  EXPECT_TRUE(page("hidden") == before) << "hidden with the pen's marks";
  EXPECT_TRUE(page("shown") == page("drawn"));
  EXPECT_TRUE(page("undone") == before) << "the shape was one undo step";
  EXPECT_TRUE(page("ink") != before);
  EXPECT_TRUE(page("inkless") == before) << "the ink went";
}

}  // namespace

// ICorvaPenAllErase takes both kinds of pen drawing away: the ink of free
// drawing and the committed shapes of the pen tool.
TEST_F(KmvHostPen, EraseAllTakesTheInkAndThePenShapes) {
  const std::string doc = dir() + "/erase.txt";
  std::ofstream(doc) << kPenText;
  std::ofstream(dir() + "/erase.kmv")
      << kEditing << "render before 1\n"
      << kAt100 << "pen tool 0000FF 60\nstroke 150 300 250 340 350 300 450 340\n"
      << "pen-drawings commit\n"
      << kAt100 << "pen pen FF0000 60\nstroke 150 500 450 520\nrender drawn 1\n"
      << "query pen-drawings\npen-drawings erase-all\nquery pen-drawings\nrender erased 1\n";
  const HostRun r = runHost(dir(), "--strict --script erase.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const size_t drawn = r.out.find("pen-drawings pen 1 new 0\n");
  ASSERT_NE(drawn, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pen-drawings pen 0 new 0\n", drawn), std::string::npos) << r.out;
  const std::string before = page("before");
  ASSERT_FALSE(before.empty());
  EXPECT_NE(page("drawn"), before);
  EXPECT_EQ(page("erased"), before) << "no pen drawing is left on the page";
}
