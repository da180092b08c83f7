// tools/inspect.sh drag and ink: a picture of a rendered corpus page dragged
// over that page (each frame is the page but under the picture, and the
// release gives the page back pixel for pixel), and one stroke recorded
// from a point list against its reviewed reference.
//
// The ink reference lives in tests/tools/reference/; after a deliberate
// change of the stroke drawing, regenerate it with KR_UPDATE_REFERENCES=1
// and review it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/common/KrFileTestDir.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
};

ToolRun Command(const KrFileTestDir& dir, const std::string& command) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>" + dir.file("stderr.txt")).c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (run.status != 0) run.out += dir.read("stderr.txt");
  return run;
}

ToolRun Inspect(const KrFileTestDir& dir, const std::string& args) {
  return Command(dir, std::string("KR_INSPECT_BUILD=") + KR_INSPECT_BUILD + " " + KR_INSPECT_TOOL +
                          " " + args);
}

// A PNG as RGB565 values (8-bit samples cut to their top bits), or empty.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint16_t> px;
  uint16_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

Picture Read565(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    p.px.push_back(static_cast<uint16_t>((rgb[i] >> 3) << 11 | (rgb[i + 1] >> 2) << 5 | rgb[i + 2] >> 3));
  }
  return p;
}

// Pixels different from the page outside [l, r) x [t, b).
int ChangedOutside(const Picture& frame, const Picture& page, int l, int t, int r, int b) {
  int n = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (x >= l && x < r && y >= t && y < b) continue;
      n += frame.at(x, y) != page.at(x, y);
    }
  }
  return n;
}

TEST(InspectInteraction, APictureDraggedOverItsPageLeavesThePageBehind) {
  const std::string docx = KrCorpusDir() + "/docx/VariousPictures.docx";
  if (KrReadFile(docx).empty()) GTEST_SKIP() << "no corpus";
  KrFileTestDir dir;
  // The page as the host shows it, and one of the document's own pictures.
  ToolRun page = Command(dir, std::string(KR_KMVHOST) + " --lib " + KR_ENGINE_LIBRARY + " --out " +
                              dir.file("pages") + " --pages 1 --width 1080 " + docx);
  ASSERT_EQ(page.status, 0) << page.out;
  ToolRun extract = Inspect(dir, "extract " + docx + " word/media/image5.jpeg " + dir.file("pic.jpeg"));
  ASSERT_EQ(extract.status, 0) << extract.out;
  ToolRun drag = Inspect(dir, "drag " + dir.file("pages/page-0001.png") + " " + dir.file("pic.jpeg") +
                              " 10 " + dir.file("frames") + " --angle 30");
  ASSERT_EQ(drag.status, 0) << drag.out;

  // The page as the engine decoded it (its decoder dithers to 16 bits).
  const Picture before = Read565(dir.file("frames/page.png"));
  ASSERT_GT(before.width, 0);
  std::istringstream lines(drag.out);
  std::string name;
  int x, y, w, h, angle, frames = 0, lastX = 0, lastY = 0;
  while (lines >> name >> x >> y >> w >> h >> angle) {
    SCOPED_TRACE(name);
    const Picture frame = Read565(dir.file("frames/" + name));
    ASSERT_EQ(frame.width, before.width);
    ASSERT_EQ(frame.height, before.height);
    ++frames;
    if (w == 0) {
      EXPECT_EQ(frame.px, before.px) << "the release gives the page back";
      continue;
    }
    if (angle == 0) {
      // Everything the picture does not cover is the page before the drag.
      EXPECT_EQ(ChangedOutside(frame, before, x, y, x + w, y + h), 0);
      EXPECT_GT(ChangedOutside(frame, before, 0, 0, 0, 0), w * h / 4) << "the picture moved here";
      if (frames > 1) {
        EXPECT_GT(x, lastX);
      }
      lastX = x;
      lastY = y;
    } else {
      // Turned: nothing outside the square any turn stays in.
      const int d = static_cast<int>(std::sqrt(double(w) * w + double(h) * h) + 0.5);
      const int l = x + w / 2 - d / 2, t = y + h / 2 - d / 2;
      EXPECT_EQ(ChangedOutside(frame, before, l, t, l + d, t + d), 0);
      EXPECT_EQ(x, lastX);
      EXPECT_EQ(y, lastY);
    }
  }
  EXPECT_EQ(frames, 13) << "ten moves after the first frame, the turn and the release";
}

TEST(InspectInteraction, AStrokeFromAPointListMatchesItsReference) {
  KrFileTestDir dir;
  std::string points = "# x y time pressure\n";
  for (int i = 0; i < 60; ++i) {
    const int px = 20 + 5 * i;
    const int py = 80 + static_cast<int>(std::lround(40 * std::sin(i * 0.2)));
    points += std::to_string(px) + " " + std::to_string(py) + " " + std::to_string(12 * i) + " " +
              std::to_string(80 + (i * 3) % 170) + "\n";
  }
  dir.write("points.txt", points);
  const std::string out = dir.file("ink.png");
  ToolRun ink = Inspect(dir, "ink " + dir.file("points.txt") + " " + out + " --mode pressure --width 8");
  ASSERT_EQ(ink.status, 0) << ink.out;
  EXPECT_NE(ink.out.find("60 samples"), std::string::npos) << ink.out;
  const Picture got = Read565(out);
  ASSERT_GT(got.width, 0);
  int inked = 0;
  for (uint16_t v : got.px) inked += v != 0xFFFF;
  EXPECT_GT(inked, 60 * 5 * 3) << "a stroke about 300 pixels long and several wide";

  const std::string ref = std::string(KR_SOURCE_ROOT) + "/tests/tools/reference/ink-pressure.png";
  if (std::getenv("KR_UPDATE_REFERENCES") != nullptr) {
    ASSERT_EQ(Command(dir, "cp " + out + " " + ref).status, 0);
    return;
  }
  const Picture expected = Read565(ref);
  ASSERT_GT(expected.width, 0) << "missing reference " << ref;
  EXPECT_EQ(got.width, expected.width);
  EXPECT_EQ(got.px, expected.px);

  // Bad input: one line on stderr and status 1.
  dir.write("bad.txt", "1 2 3\n");
  EXPECT_EQ(Inspect(dir, "ink " + dir.file("bad.txt") + " " + out).status, 1);
  EXPECT_EQ(Inspect(dir, "ink " + dir.file("points.txt") + " " + out + " --mode wand").status, 1);
  EXPECT_EQ(Inspect(dir, "drag " + dir.file("points.txt") + " " + dir.file("points.txt") + " 3 " +
                             dir.file("f"))
                .status,
            1);
}

}  // namespace
