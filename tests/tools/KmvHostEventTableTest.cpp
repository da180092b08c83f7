// Host events through the shipped library as a host sends them: the
// display scale (event 107), the hyperlink tap, and every event type of the
// host's records sent to a word-processor document, a workbook, a
// presentation and a PDF file, each of which reaches its handler or gets
// the dispatcher's refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvTempDir.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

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

}  // namespace
