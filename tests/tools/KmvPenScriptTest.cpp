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

TEST_F(KmvHostPen, StrokesDrawAndTheEraserTakesBackWhatItCrosses) {
  const std::string doc = corpus("docx/Headers.docx");
  std::ofstream(dir() + "/pen.kmv")
      << "render before 1\n"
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
      << "render after 1\n";
  const HostRun r = runHost(dir(), "--script hostile.kmv " + quote(corpus("docx/Headers.docx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_FALSE(page("after").empty());
  std::ofstream(dir() + "/colour.kmv") << "pen pen red\n";
  const HostRun bad =
      runHost(dir(), "--strict --script colour.kmv " + quote(corpus("docx/Headers.docx")));
  EXPECT_NE(bad.status, kKmvExitOk) << "a colour that is not RRGGBB is refused";
}

}  // namespace
