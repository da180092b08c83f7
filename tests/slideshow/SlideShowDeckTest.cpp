// The made deck tests/data/slideshow/transitions.pptx (written by
// make-transitions-deck.py next to it) has 147 slides whose transitions are
// the show's effect ids 0 to 146 in order, every kind with its directions,
// patterns, inversions and bounce. The host's script plays each slide change
// with `slideshow frame DIR 2 MS` on a surfaceless OpenGL ES context: each
// slide arrives with its own id, both frames are written at the screen's
// size, and the second, taken after the change is over, shows the slide.
// The deck is played in parts, each by a host of its own.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <sstream>

#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

constexpr int kSlides = 147;
constexpr int kPart = 21;  // slides a host plays
constexpr int kSpan =
    600;  // ms a change is given: room for the slide's painting and a slow first step

// The slide's background as make-transitions-deck.py colours it.
void background(int id, int* rgb) {
  const int h = (id * 47) % 360, c = 200;
  const double f = (h / 60.0) - 2 * static_cast<int>((h / 60.0) / 2);
  const int x = static_cast<int>(200 * (1 - std::abs(f - 1)));
  const int table[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  for (int k = 0; k < 3; ++k) rgb[k] = table[h / 60][k] + 40;
}

bool layered(int id) { return (id >= 59 && id <= 62) || (id >= 104 && id <= 125); }

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool readPng(const std::string& path, Picture* out) {
  png_image io{};
  io.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&io, path.c_str())) return false;
  io.format = PNG_FORMAT_RGB;
  out->rgb.resize(PNG_IMAGE_SIZE(io));
  out->width = static_cast<int>(io.width);
  out->height = static_cast<int>(io.height);
  return png_image_finish_read(&io, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

// Shares of the picture's pixels near `rgb`, not black, and white.
void shares(const Picture& p, const int* rgb, double* near, double* lit, double* white) {
  int64_t n = 0, l = 0, w = 0;
  const int64_t all = static_cast<int64_t>(p.width) * p.height;
  for (int64_t i = 0; i < all; ++i) {
    const uint8_t* c = &p.rgb[static_cast<size_t>(i) * 3];
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(c[k]) - rgb[k]));
    n += worst <= 12 ? 1 : 0;
    l += std::max(c[0], std::max(c[1], c[2])) > 16 ? 1 : 0;
    w += c[0] > 240 && c[1] > 240 && c[2] > 240 ? 1 : 0;
  }
  *near = static_cast<double>(n) / all;
  *lit = static_cast<double>(l) / all;
  *white = static_cast<double>(w) / all;
}

class TransitionDeck : public ::testing::TestWithParam<int> {
 protected:
  TempDir tmp{"kr-deck"};
};

TEST_P(TransitionDeck, EverySlideArrivesWithItsIdAndShowsAtTheEnd) {
  const int first = GetParam(), last = std::min(kSlides, first + kPart - 1);
  const std::string deck = std::string(KR_SLIDESHOW_DATA_DIR) + "/transitions.pptx";
  ASSERT_FALSE(KrReadFile(deck).empty()) << deck;
  const std::string dir = tmp.path();
  std::ofstream script(dir + "/play.kmv");
  if (first > 1) {
    // The show starts on slide 1; the part's first change comes from the
    // slide before it.
    script << "slideshow frame " << dir << "/start 1\nslideshow goto " << first - 1 << "\n";
  }
  for (int s = first; s <= last; ++s) {
    script << "slideshow frame " << dir << "/s" << s << " 2 " << kSpan << "\n";
  }
  script << "slideshow end\n";
  script.close();
  const HostRun r = runHost(dir, "--dpi 48 --script play.kmv " + quote(deck));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  if (r.err.find("no OpenGL ES context") != std::string::npos) GTEST_SKIP() << r.err;

  int width = 0, height = 0;
  for (int s = first; s <= last; ++s) {
    const int id = s - 1;
    SCOPED_TRACE("slide " + std::to_string(s) + ", id " + std::to_string(id));
    std::ostringstream line;
    line << "slideshow frames 2 slide " << s << " transition " << id << " duration " << kSpan
         << "\n";
    EXPECT_NE(r.out.find(line.str()), std::string::npos) << r.out;
    Picture mid, end;
    const std::string stem = dir + "/s" + std::to_string(s);
    ASSERT_TRUE(readPng(stem + "/frame-001.png", &mid));
    ASSERT_TRUE(readPng(stem + "/frame-002.png", &end));
    if (width == 0) {
      width = end.width;
      height = end.height;
    }
    EXPECT_EQ(mid.width, width);
    EXPECT_EQ(end.height, height);
    // No change at all (0) and the cut (3) hand the slide to the host's
    // screen picture without drawing a frame; the cut through black (4)
    // draws its last frame black and hands the slide over the same way.
    // The random id (58) plays an id drawn when the slide is reached, which
    // may be any of these.
    if (id == 0 || id == 3 || id == 4 || id == 58) continue;
    int rgb[3];
    background(id, rgb);
    double near = 0, lit = 0, white = 0;
    shares(end, rgb, &near, &lit, &white);
    EXPECT_GT(white, 0.01) << "the slide's box shows";
    if (layered(id)) {
      EXPECT_GT(lit, 0.3);
    } else {
      EXPECT_GT(near, 0.2) << "the slide's background shows";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, TransitionDeck, ::testing::Range(1, kSlides + 1, kPart),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "from" + std::to_string(info.param);
                         });

}  // namespace
