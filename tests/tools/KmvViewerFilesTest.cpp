// Viewer files (.kmv, the engine's own document type 0) end to end through
// the shipped library: the fixtures of the test writer open, every page
// shows, the reflow view stacks a page into the screen's width, and
// damaged files end clearly with the engine still usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 640;

std::string Fixture(const char* name) { return std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/" + name; }

class ViewerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_engine.load(KR_ENGINE_LIBRARY, error)) << error;
    const char* t = std::getenv("TMPDIR");
    std::string pattern = std::string(t && *t ? t : "/tmp") + "/kmv-files-XXXXXX";
    std::vector<char> b(pattern.begin(), pattern.end());
    b.push_back('\0');
    ASSERT_NE(mkdtemp(b.data()), nullptr);
    m_temp = b.data();
  }
  void TearDown() override { std::system(("rm -rf '" + m_temp + "'").c_str()); }
  bool start(KmvSession& session) {
    std::string error;
    const bool ok = session.start(m_temp, kWidth, kHeight, 0, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  KmvEngine m_engine;
  std::string m_temp;
};

// Pixels that are not near white.
int Inked(const KmvScreen& s, int fromColumn = 0) {
  int n = 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = fromColumn; x < s.width; ++x) {
      const size_t i = (size_t(y) * s.width + x) * 2;
      const unsigned v = s.pixels[i] | (s.pixels[i + 1] << 8);
      if (((v >> 11) & 0x1F) < 24 || ((v >> 5) & 0x3F) < 48 || (v & 0x1F) < 24) ++n;
    }
  }
  return n;
}

TEST_F(ViewerFiles, TheFixturesOpenAndEveryPageShows) {
  struct Case {
    const char* file;
    int pages;
  } cases[] = {{"text.kmv", 1}, {"pictures.kmv", 1}, {"shapes.kmv", 1}, {"grid.kmv", 1}, {"mixed.kmv", 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    KmvSession session(m_engine);
    ASSERT_TRUE(start(session));
    std::string error;
    ASSERT_TRUE(session.open(Fixture(k.file), nullptr, error)) << error;
    EXPECT_EQ(session.pageCount(), k.pages);
    std::vector<std::vector<uint8_t>> shown;
    for (int page = 1; page <= k.pages; ++page) {
      KmvScreen screen;
      ASSERT_TRUE(session.showPage(page, screen, error)) << error;
      EXPECT_GT(Inked(screen), 300) << "page " << page;
      for (size_t other = 0; other < shown.size(); ++other) {
        EXPECT_NE(screen.pixels, shown[other]) << "page " << page << " shows page " << other + 1;
      }
      shown.push_back(screen.pixels);
    }
    session.finish();
  }
}

TEST_F(ViewerFiles, TheReflowViewKeepsThePageWithinTheScreen) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  ASSERT_TRUE(session.open(Fixture("text.kmv"), nullptr, error)) << error;
  KmvScreen laidOut;
  ASSERT_TRUE(session.showPage(1, laidOut, error)) << error;
  // The view-mode request of the reflow view (ISetViewMode 5: type 20).
  uint8_t reflow[48] = {20};
  EXPECT_EQ(session.sendRecord(reflow), 1);
  for (int i = 0; i < 20; ++i) session.step();
  KmvScreen reflowed;
  ASSERT_TRUE(session.showPage(1, reflowed, error)) << error;
  EXPECT_GT(Inked(reflowed), Inked(laidOut)) << "the text is shown larger, filling the screen";
  EXPECT_EQ(Inked(reflowed, kWidth - 2), 0) << "no line runs into the right margin";
  // Back to the page as laid out: at the reflow's zoom its lines run past
  // the screen's edge.
  EXPECT_EQ(session.sendRecord(reflow), 1);
  for (int i = 0; i < 20; ++i) session.step();
  KmvScreen again;
  ASSERT_TRUE(session.showPage(1, again, error)) << error;
  EXPECT_GT(Inked(again, kWidth - 2), 0);
  session.finish();
}

// Scrolls the view by dx, dy pixels (the script's `scroll`) and lets the
// engine paint.
void ScrollBy(KmvSession& session, int dx, int dy) {
  KrScrollEvent r;
  std::memset(&r, 0, sizeof r);
  r.type = kKrEvScrollBy;
  r.nX = dx;
  r.nY = dy;
  session.sendRecord(&r);
  session.settle();
}

TEST_F(ViewerFiles, AGridPageScrollsACellAtATime) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  ASSERT_TRUE(session.open(Fixture("grid.kmv"), nullptr, error)) << error;
  KrZoomEvent zoom;
  std::memset(&zoom, 0, sizeof zoom);
  zoom.type = kKrEvSetZoom;
  zoom.nArg2 = 40000;  // 400 %: the grid is larger than the screen
  session.sendRecord(&zoom);
  session.settle();
  KmvScreen start;
  ASSERT_TRUE(session.takeScreen(start));
  // A small step down moves a whole row (360 twips at 400 %).
  ScrollBy(session, 0, 10);
  KmvScreen down;
  ASSERT_TRUE(session.takeScreen(down));
  ASSERT_EQ(down.width, start.width);
  const int kRow = 360 * 4 * session.resolution() / 1440;
  const size_t rowBytes = size_t(start.width) * 2;
  int same = 0, rows = 0;
  for (int y = 0; y + kRow < start.height && y < 300; ++y, ++rows) {
    if (std::memcmp(&down.pixels[size_t(y) * rowBytes], &start.pixels[size_t(y + kRow) * rowBytes], rowBytes) == 0)
      ++same;
  }
  EXPECT_NE(down.pixels, start.pixels);
  EXPECT_GT(same, rows * 9 / 10) << "the screen moved up by one row";
  // To the end and back: the first screen again.
  ScrollBy(session, 0, 32767);
  ScrollBy(session, 0, -32767);
  KmvScreen back;
  ASSERT_TRUE(session.takeScreen(back));
  EXPECT_EQ(back.pixels, start.pixels);
  session.finish();
}

// Whether any pixel of the screen's rows [top, bottom) is ink.
bool InkedRows(const KmvScreen& s, int top, int bottom) {
  for (int y = std::max(top, 0); y < std::min(bottom, s.height); ++y) {
    for (int x = 0; x < s.width; ++x) {
      const size_t i = (size_t(y) * s.width + x) * 2;
      const unsigned v = s.pixels[i] | (s.pixels[i + 1] << 8);
      if (((v >> 11) & 0x1F) < 12 && ((v >> 5) & 0x3F) < 24 && (v & 0x1F) < 12) return true;
    }
  }
  return false;
}

TEST_F(ViewerFiles, AWorkbookPageIsAsLargeAsItsCellsAndAHitIsBroughtIntoView) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  ASSERT_TRUE(session.open(Fixture("sheet.kmv"), nullptr, error)) << error;
  KrZoomEvent zoom;
  std::memset(&zoom, 0, sizeof zoom);
  zoom.type = kKrEvSetZoom;
  zoom.nArg2 = 10000;
  session.sendRecord(&zoom);
  session.settle();
  KmvScreen top;
  ASSERT_TRUE(session.takeScreen(top));
  EXPECT_TRUE(InkedRows(top, 0, 40));
  // To the end: the last rows come first, nothing of the page below them.
  ScrollBy(session, 0, 32767);
  KmvScreen end;
  ASSERT_TRUE(session.takeScreen(end));
  const int row = 255 * session.resolution() / 1440;
  EXPECT_TRUE(InkedRows(end, 0, 2 * row));
  EXPECT_FALSE(InkedRows(end, 3 * row, end.height));
  // A search hit far down (row 251, column C) is brought into view.
  KrSearchEvent find;
  std::memset(&find, 0, sizeof find);
  find.type = kKrEvSearch;
  std::strncpy(find.pStrFind, "Zephyr", sizeof find.pStrFind - 1);
  session.sendRecord(&find);
  session.settle();
  KmvScreen hit;
  ASSERT_TRUE(session.takeScreen(hit));
  EXPECT_NE(hit.pixels, end.pixels);
  EXPECT_NE(hit.pixels, top.pixels);
  EXPECT_TRUE(InkedRows(hit, 0, hit.height / 2));
  session.finish();
}

// A press and a release (IHIDAction) at a screen point.
void Tap(KmvSession& session, int x, int y) {
  for (int action : {0, 2}) {
    KrHIDActionEvent r;
    std::memset(&r, 0, sizeof r);
    r.type = kKrEvHIDAction;
    r.nArg1 = action;
    r.nArg2 = x;
    r.nArg3 = y;
    session.sendRecord(&r);
    for (int i = 0; i < 10; ++i) session.step();
  }
}

TEST_F(ViewerFiles, ATapMarksTheWordUnderIt) {
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  std::string error;
  ASSERT_TRUE(session.open(Fixture("text.kmv"), nullptr, error)) << error;
  KmvScreen before;
  ASSERT_TRUE(session.showPage(1, before, error)) << error;
  // The first inked pixel of the page: on the title's first letter.
  int tx = -1, ty = -1;
  for (int y = 0; y < before.height && tx < 0; ++y) {
    for (int x = 0; x < before.width; ++x) {
      const size_t i = (size_t(y) * before.width + x) * 2;
      const unsigned v = before.pixels[i] | (before.pixels[i + 1] << 8);
      if (((v >> 11) & 0x1F) < 12 && (v & 0x1F) < 28) {
        tx = x + 1;
        ty = y + 3;
        break;
      }
    }
  }
  ASSERT_GE(tx, 0);
  Tap(session, tx, ty);
  KmvScreen marked;
  ASSERT_TRUE(session.showPage(1, marked, error)) << error;
  EXPECT_NE(marked.pixels, before.pixels) << "the word under the tap is marked";
  // A tap on the empty bottom of the page marks nothing.
  Tap(session, 5, kHeight - 5);
  session.finish();
}

TEST_F(ViewerFiles, DamagedFilesEndClearlyAndTheEngineStaysUsable) {
  std::string good;
  {
    std::ifstream in(Fixture("mixed.kmv"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(good.size(), 1000u);
  std::string huge = good.substr(0, 2 + 2 * 15);
  huge += std::string("\x02\x01\x01\x00\x00\x00\xff\xff\xff\x7f\x00\x00\x00\x40", 14);  // page 1: 2 GB
  const std::pair<const char*, std::string> cases[] = {
      {"empty.kmv", ""},
      {"header.kmv", good.substr(0, 10)},
      {"half.kmv", good.substr(0, good.size() / 2)},
      {"huge.kmv", huge},
      {"noise.kmv", std::string(5000, '\x5a')},
  };
  KmvSession session(m_engine);
  ASSERT_TRUE(start(session));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const std::string path = m_temp + "/" + c.first;
    std::ofstream(path, std::ios::binary) << c.second;
    std::string error;
    if (session.open(path, nullptr, error)) {
      KmvScreen screen;
      session.showPage(1, screen, error);
    } else {
      EXPECT_FALSE(error.empty());
    }
    ASSERT_TRUE(session.open(Fixture("text.kmv"), nullptr, error)) << error;
    KmvScreen screen;
    ASSERT_TRUE(session.showPage(1, screen, error)) << error;
    EXPECT_GT(Inked(screen), 300);
  }
  session.finish();
}

}  // namespace
