// tools/inspect.sh picture with --rotate, --mirror and --quad: the corpus
// cat drawn as placed pictures are, checked against the plain decode.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

namespace {

// An RGBA picture composited onto white.
Picture ReadOverWhite(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return p;
  p.width = int(image.width), p.height = int(image.height);
  p.rgb.resize(size_t(p.width) * p.height * 3);
  for (size_t i = 0; i < size_t(p.width) * p.height; ++i) {
    const int a = rgba[4 * i + 3];
    for (int c = 0; c < 3; ++c)
      p.rgb[3 * i + c] = uint8_t((rgba[4 * i + c] * a + 255 * (255 - a)) / 255);
  }
  return p;
}

// The share of pixels of `got` with no pixel of `ref` within one pixel of
// it whose channels all lie within `channel` (lines may move by a pixel
// between renderers); over the area both pictures cover.
double ShareOff(const Picture& got, const Picture& ref, int channel) {
  const int w = std::min(got.width, ref.width), h = std::min(got.height, ref.height);
  if (w <= 0 || h <= 0) return 1.0;
  int64_t off = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int rx = x + dx, ry = y + dy;
          if (rx < 0 || ry < 0 || rx >= w || ry >= h) continue;
          near = std::abs(got.at(x, y, 0) - ref.at(rx, ry, 0)) <= channel &&
                 std::abs(got.at(x, y, 1) - ref.at(rx, ry, 1)) <= channel &&
                 std::abs(got.at(x, y, 2) - ref.at(rx, ry, 2)) <= channel;
        }
      }
      off += !near;
    }
  }
  return double(off) / (double(w) * h);
}

void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}

// An EMF over 100 x 100 device pixels: an ellipse path selected as the clip,
// then a red fill of the whole frame.
std::string ClipPathEmf() {
  std::string b;
  std::vector<uint32_t> h(27, 0);
  h[0] = 1, h[1] = 108, h[8] = 2540, h[9] = 2540, h[10] = 0x464D4520, h[14] = 4;
  h[18] = 1000, h[19] = 1000, h[20] = 254, h[21] = 254;
  for (uint32_t v : h) Put32(b, v);
  auto rec = [&](uint32_t type, std::vector<uint32_t> params) {
    Put32(b, type);
    Put32(b, uint32_t(8 + 4 * params.size()));
    for (uint32_t p : params) Put32(b, p);
  };
  rec(39, {1, 0, 0x0000FF, 0});  // a red brush
  rec(37, {1});
  rec(59, {});  // the path bracket around an ellipse
  rec(42, {20, 20, 80, 80});
  rec(60, {});
  rec(67, {5});  // selected as the clip
  rec(43, {0, 0, 100, 100});
  rec(14, {0, 0, 0});
  return b;
}

}  // namespace

// Metafiles against their reviewed references, within a share of pixels
// that may differ (text rasterised by other fonts, records this player
// draws otherwise); the EMF that carries only a WMF is not blank, and a
// clip path clips.
TEST(InspectPicture, MetafilesMatchTheirReferences) {
  const std::string dir0 = KrCorpusDir() + "/metafiles/";
  if (KrReadFile(dir0 + "MANIFEST.tsv").empty()) GTEST_SKIP() << "no corpus";
  KrFileTestDir dir;
  struct Case {
    const char* file;
    const char* fit;
    const char* ref;
    double share;
  } cases[] = {
      {"pillow-drawing.emf", "1625x1625", "pillow-drawing_emf_ref.png", 0.02},
      {"wmf2svg-fulltest.emf", "1056x790", "wmf2svg-fulltest-emf.png", 0.08},
      {"wmf2svg-fulltest.wmf", "", "wmf2svg-fulltest-wmf.png", 0.06},
  };
  for (const Case& c : cases) {
    const std::string out = dir.file(std::string(c.file) + ".png");
    const std::string fit = *c.fit ? std::string(" --fit ") + c.fit : std::string();
    ASSERT_EQ(Inspect(dir, "picture " + dir0 + c.file + " " + out + fit), 0) << dir.read("out.txt");
    const Picture got = ReadOverWhite(out), ref = ReadOverWhite(dir0 + "reference/" + c.ref);
    ASSERT_GT(got.width, 0) << c.file;
    EXPECT_LE(std::abs(got.width - ref.width) + std::abs(got.height - ref.height), 2) << c.file;
    EXPECT_LE(ShareOff(got, ref, 48), c.share) << c.file;
  }

  const std::string nested = dir.file("61294.png");
  ASSERT_EQ(Inspect(dir, "picture " + dir0 + "poi-61294.emf " + nested), 0) << dir.read("out.txt");
  const Picture drawn = ReadOverWhite(nested);
  int inked = 0;
  for (int y = 0; y < drawn.height; y += 4) {
    for (int x = 0; x < drawn.width; x += 4) inked += !drawn.white(x, y);
  }
  EXPECT_GT(inked, (drawn.width / 4) * (drawn.height / 4) / 4) << "poi-61294.emf is blank";

  dir.write("clip.emf", ClipPathEmf());
  ASSERT_EQ(Inspect(dir, "picture " + dir.file("clip.emf") + " " + dir.file("clip.png")), 0)
      << dir.read("out.txt");
  const Picture clip = ReadOverWhite(dir.file("clip.png"));
  ASSERT_GT(clip.width, 50);
  // Probes in hundredths of the picture: the frame is 100 device pixels.
  auto at = [&](int x, int y) {
    return std::pair<int, int>{x * clip.width / 100, y * clip.height / 100};
  };
  const auto middle = at(50, 50);
  EXPECT_FALSE(clip.white(middle.first, middle.second));
  EXPECT_GT(clip.at(middle.first, middle.second, 0), 200);
  for (const auto& p : {at(5, 5), at(95, 5), at(23, 23), at(50, 95), at(95, 50)}) {
    EXPECT_TRUE(clip.white(p.first, p.second)) << p.first << "," << p.second;
  }
}
