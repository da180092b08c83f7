// tools/inspect.sh picture with --rotate, --mirror and --quad: the corpus
// cat drawn as placed pictures are, checked against the plain decode.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/common/KrFileTestDir.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  int at(int x, int y, int c) const { return rgb[(size_t(y) * width + x) * 3 + c]; }
  bool white(int x, int y) const { return at(x, y, 0) > 245 && at(x, y, 1) > 245 && at(x, y, 2) > 245; }
};

Picture Read(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Picture();
  p.width = int(image.width), p.height = int(image.height);
  return p;
}

int Inspect(const KrFileTestDir& dir, const std::string& args) {
  const std::string command = std::string("KR_INSPECT_BUILD=") + KR_INSPECT_BUILD + " " +
                              KR_INSPECT_TOOL + " " + args + " >" + dir.file("out.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(InspectPicture, PlacedPicturesTurnMirrorAndMapOntoAQuadrilateral) {
  const std::string cat = KrCorpusDir() + "/images/cat.jpg";
  if (KrReadFile(cat).empty()) GTEST_SKIP() << "no corpus";
  KrFileTestDir dir;
  ASSERT_EQ(Inspect(dir, "picture " + cat + " " + dir.file("plain.png")), 0) << dir.read("out.txt");
  const Picture plain = Read(dir.file("plain.png"));
  ASSERT_EQ(plain.width, 320);

  ASSERT_EQ(Inspect(dir, "picture " + cat + " " + dir.file("m.png") + " --mirror h"), 0)
      << dir.read("out.txt");
  const Picture mirrored = Read(dir.file("m.png"));
  ASSERT_EQ(mirrored.width, 320);
  ASSERT_EQ(mirrored.height, 240);
  int same = 0;
  for (int y = 0; y < 240; y += 7) {
    for (int x = 0; x < 320; x += 7) {
      same += std::abs(mirrored.at(319 - x, y, 1) - plain.at(x, y, 1)) <= 8;
    }
  }
  EXPECT_GT(same, (240 / 7) * (320 / 7) * 9 / 10);

  ASSERT_EQ(Inspect(dir, "picture " + cat + " " + dir.file("r.png") + " --rotate 30"), 0)
      << dir.read("out.txt");
  const Picture turned = Read(dir.file("r.png"));
  ASSERT_EQ(turned.width, 402);  // the ground holds every angle: the diagonal and 2
  EXPECT_TRUE(turned.white(2, 2));
  EXPECT_TRUE(turned.white(turned.width - 3, turned.height - 3));
  EXPECT_FALSE(turned.white(turned.width / 2, turned.height / 2));

  ASSERT_EQ(Inspect(dir, "picture " + cat + " " + dir.file("q.png") +
                             " --quad 80,10,300,0,320,240,0,200"),
            0)
      << dir.read("out.txt");
  const Picture mapped = Read(dir.file("q.png"));
  ASSERT_EQ(mapped.width, 321);
  ASSERT_EQ(mapped.height, 241);
  EXPECT_TRUE(mapped.white(20, 20));    // left of the slanted top-left edge
  EXPECT_TRUE(mapped.white(20, 235));   // below the bottom-left corner
  EXPECT_FALSE(mapped.white(160, 120));

  for (const char* bad : {"--rotate x", "--rotate 99999", "--mirror d", "--quad 1,2,3",
                          "--quad 0,0,1,1,2,2,nan,3", "--quad -5,0,10,0,10,10,0,10"}) {
    EXPECT_EQ(Inspect(dir, "picture " + cat + " " + dir.file("bad.png") + " " + bad), 1) << bad;
  }
}
