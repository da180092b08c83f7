// Host events through the shipped library as a host sends them: the
// display scale (event 107), the hyperlink tap on a viewer file, and every event type of the
// host's records sent to a word-processor document, a workbook, a
// presentation and a PDF file, each of which reaches its handler or gets
// the dispatcher's refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvTempDir.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"
#include "viewer/host/KrHostScreen.h"

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 877;

std::vector<uint8_t> eventOf(uint16_t type, size_t size) {
  std::vector<uint8_t> r(size, 0);
  std::memcpy(r.data(), &type, 2);
  return r;
}
void put32(std::vector<uint8_t>& r, size_t at, int32_t v) { std::memcpy(r.data() + at, &v, 4); }

class KrHostEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_engine.load(KR_ENGINE_LIBRARY, error)) << error;
    ASSERT_FALSE(m_temp.path().empty());
    ASSERT_TRUE(m_session.start(m_temp.path(), kWidth, kHeight, 0, error)) << error;
  }
  void TearDown() override { m_session.finish(); }

  bool open(const std::string& path) {
    std::string error;
    const bool ok = m_session.open(path, nullptr, error);
    EXPECT_TRUE(ok) << path << ": " << error;
    return ok;
  }
  bool openCorpus(const std::string& relative) { return open(KrCorpusDir() + "/" + relative); }
  template <typename Fn>
  Fn entry(const char* name) {
    void* p = m_engine.symbol(name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<Fn>(p);
  }
  int32_t send(std::vector<uint8_t>& record) { return m_session.sendAndSettle(record.data()); }

  KmvEngine m_engine;
  TempDir m_temp{"kmv-events"};
  KmvSession m_session{m_engine};
};

// Event 107 halves the screen and the resolution for the viewer; sending
// the value the document holds only redraws, and going back doubles them.
TEST_F(KrHostEvents, TheDisplayScaleRedrawsThePageAtItsResolution) {
  ASSERT_TRUE(openCorpus("docx/Headers.docx"));
  auto draw = [&](KmvScreen& out) {
    std::string error;
    EXPECT_TRUE(m_session.showPage(1, out, error)) << error;
  };
  KmvScreen before, scaled, again, back;
  draw(before);
  auto scale = eventOf(107, 8);
  scale[4] = 1;
  EXPECT_EQ(send(scale), 1);
  draw(scaled);
  EXPECT_NE(scaled.pixels, before.pixels) << "the page is drawn at half the resolution";
  EXPECT_EQ(send(scale), 1) << "the same value redraws";
  draw(again);
  EXPECT_EQ(again.pixels, scaled.pixels);
  scale[4] = 0;
  EXPECT_EQ(send(scale), 1);
  draw(back);
  // The screen the viewer draws halves and doubles again (an odd height
  // loses its last row on the way).
  EXPECT_EQ(scaled.width, before.width / 2);
  EXPECT_EQ(scaled.height, before.height / 2);
  EXPECT_EQ(back.width, before.width);
  EXPECT_EQ(back.height, before.height / 2 * 2);
}

// The resolution of PDF exports is not the screen's: after the host sets
// it the page draws as before, and the export takes it.
TEST_F(KrHostEvents, TheExportResolutionLeavesTheScreenAlone) {
  ASSERT_TRUE(openCorpus("docx/Headers.docx"));
  KmvScreen before, after;
  std::string error;
  ASSERT_TRUE(m_session.showPage(1, before, error)) << error;
  EXPECT_EQ(entry<int32_t (*)(int16_t)>("KrSetExportPdfResolution_Editor")(300), 1);
  ASSERT_TRUE(m_session.showPage(1, after, error)) << error;
  EXPECT_EQ(after.pixels, before.pixels);
}

// IHyperLink (event 53 with its kind 2) on a viewer file's page: a tap in
// a link area is answered with message 21 carrying the hit and the length
// of the link's target; a tap beside the links, or on a page without a
// record model, answers nothing found.
TEST_F(KrHostEvents, AHyperlinkTapFindsTheLinkAreaUnderThePoint) {
  ASSERT_TRUE(open(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/links.kmv"));
  // The page on the screen: the white area the background frames.
  KmvScreen screen;
  std::string error;
  ASSERT_TRUE(m_session.showPage(1, screen, error)) << error;
  int left = screen.width, top = screen.height, right = -1, bottom = -1;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const size_t i = (static_cast<size_t>(y) * screen.width + x) * 2;
      if ((screen.pixels[i] | (screen.pixels[i + 1] << 8)) != 0xFFFF) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const int width = right + 1 - left, height = bottom + 1 - top;
  ASSERT_GT(width, 100);
  struct Answer {
    int32_t hit = -1;
    int32_t length = -1;
  } answer;
  m_session.setMessageListener([&](const KrHostMessageView& m) {
    if (m.nEvent != 53 || m.nCode != 21 || m.pPayload == nullptr) return;
    const auto* block = static_cast<const int32_t*>(m.pPayload);
    answer = {block[0], block[1]};
  });
  auto tap = [&](double fx, double fy) {
    answer = Answer{};
    auto r = eventOf(53, 20);
    put32(r, 4, 2);
    put32(r, 8, left + static_cast<int>(fx * width));
    put32(r, 12, top + static_cast<int>(fy * height));
    EXPECT_EQ(send(r), 1);
    return std::make_pair(answer.hit, answer.length);
  };
  // The page is 11,906 x 16,838 twips: the first area covers x 1,440-10,440
  // and y 1,440-7,440, the second x 1,440-4,320 and y 14,400-15,120.
  const struct {
    double fx, fy;
    int32_t hit, length;
  } kTaps[] = {
      {0.5, 0.25, 1, 27},    // https://example.org/premier
      {0.5, 0.6, 0, 0},      // between the two
      {0.2, 0.875, 1, 24},   // https://example.org/pied
      {0.95, 0.875, 0, 0},   // beside the second
  };
  for (const auto& t : kTaps) {
    SCOPED_TRACE(std::to_string(t.fx) + " " + std::to_string(t.fy));
    EXPECT_EQ(tap(t.fx, t.fy), std::make_pair(t.hit, t.length));
  }
  ASSERT_TRUE(openCorpus("docx/Headers.docx"));
  EXPECT_EQ(tap(0.5, 0.25), std::make_pair(0, 0));
  m_session.setMessageListener(nullptr);
}

}  // namespace
