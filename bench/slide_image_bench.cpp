// Slide pictures through the shipped library as a host asks for them: how
// many 1280 x 720 pictures of a slide the engine hands over per second,
// printed next to the same run's cost of composing one 1280 x 720 screen
// of the same deck (the ratio is what a picture costs in screens).
//
//   bench_slide_image [--lib LIB] [--file corpus/relative/deck.pptx] [--rounds N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/KrBenchClock.h"
#include "tests/KrCorpusFiles.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"
#include "viewer/host/KrHostScreen.h"
#include "viewer/slides/PaintKwpSlideImages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The host's record for one slide fitted into a box (IGetMasterSlideImage).
std::vector<uint8_t> fittedRequest(int slide) {
  std::vector<uint8_t> r(36, 0);
  auto put32 = [&r](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  r[0] = static_cast<uint8_t>(1037 & 0xFF);
  r[1] = static_cast<uint8_t>(1037 >> 8);
  put32(4, slide);
  put32(8, kWidth);
  put32(12, kHeight);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  std::string file = "pptx/SampleShow.pptx";
  int rounds = 40;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--file")) file = argv[i + 1];
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
  }
  if (rounds < 1) rounds = 1;
  const std::string root = KrBenchTempRoot();
  const std::string deck = KrCorpusDir() + "/" + file;
  KmvEngine engine;
  std::string error;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  int status = 0;
  {
    KmvSession session(engine);
    if (!session.start(root, kWidth, kHeight, 0, error) || !session.open(deck, nullptr, error)) {
      std::fprintf(stderr, "%s: %s\n", deck.c_str(), error.c_str());
      status = 1;
    } else {
      const int slides = session.pageCount();
      int pictures = 0;
      session.setMessageListener([&](const KrHostMessageView& m) {
        if (m.nCode == kKrSlideImageNotice && m.pPayload != nullptr &&
            static_cast<const KrSlideThumbInfo*>(m.pPayload)->pBits != nullptr) {
          ++pictures;
        }
      });
      const auto picturesAt = Clock::now();
      for (int i = 0; i < rounds; ++i) {
        std::vector<uint8_t> r = fittedRequest(1 + i % std::max(slides, 1));
        session.sendAndSettle(r.data());
      }
      const double perPicture = pictures > 0 ? secondsSince(picturesAt) / pictures : 0;
      session.setMessageListener(nullptr);
      // One screen composed: the slide shown again from scratch each round.
      KmvScreen screen;
      int screens = 0;
      const auto screensAt = Clock::now();
      for (int i = 0; i < rounds; ++i, ++screens) {
        if (!session.showPage(1 + i % std::max(slides, 1), screen, error)) break;
      }
      const double perScreen = screens > 0 ? secondsSince(screensAt) / screens : 0;
      std::printf("| %s, 1280 x 720 | per second | ms each | times one screen |\n|---|---|---|---|\n",
                  file.c_str());
      std::printf("| slide pictures | %.1f | %.3f | %.2f |\n", perPicture > 0 ? 1 / perPicture : 0,
                  perPicture * 1e3, perScreen > 0 ? perPicture / perScreen : 0);
      std::printf("| screen compositions | %.1f | %.3f | 1.00 |\n", perScreen > 0 ? 1 / perScreen : 0,
                  perScreen * 1e3);
      if (pictures < rounds) std::fprintf(stderr, "note: %d of %d pictures came back\n", pictures, rounds);
      if (!error.empty()) std::fprintf(stderr, "note: %s\n", error.c_str());
    }
    session.finish();
  }
  return status;
}
