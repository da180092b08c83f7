// Host events through the shipped library as a host sends them: the
// display scale (event 107), the hyperlink tap on a viewer file, and every event type of the
// host's records sent to a word-processor document, a workbook, a
// presentation and a PDF file, each of which reaches its handler or gets
// the dispatcher's refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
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

// A viewer file's reflow view after a screen change shows what a session
// opened on that screen shows: its lines broken for the new width, and the
// text still from its top (the page's content origin once scrolled it
// away).
TEST_F(KrHostEvents, AScreenChangeInTheReflowViewShowsWhatThatScreenShows) {
  const std::string file = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/text.kmv";
  auto reflow = [&] {
    auto mode = eventOf(16 + 4, 36);
    EXPECT_EQ(send(mode), 1);
  };
  auto draw = [&](KmvScreen& out) {
    std::string error;
    EXPECT_TRUE(m_session.showPage(1, out, error)) << error;
  };
  const int narrow = kWidth * 2 / 3;
  ASSERT_TRUE(open(file));
  reflow();
  std::string error;
  ASSERT_TRUE(m_session.resizeScreen(narrow, kHeight, error)) << error;
  KmvScreen resized;
  draw(resized);
  m_session.finish();
  ASSERT_TRUE(m_session.start(m_temp.path(), narrow, kHeight, 0, error)) << error;
  ASSERT_TRUE(open(file));
  reflow();
  KmvScreen fresh;
  draw(fresh);
  ASSERT_EQ(resized.width, fresh.width);
  ASSERT_EQ(resized.height, fresh.height);
  EXPECT_TRUE(resized.pixels == fresh.pixels) << "the screen changed shows another part of the text";
}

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

// INoMarginView switches a word-processor document's reading view on: the
// least zoom becomes the page width's fit (word 8 of the configuration);
// switched off, the view shows the whole page and that is the least zoom.
TEST_F(KrHostEvents, TheNoMarginViewSwitchesOnAndOff) {
  ASSERT_TRUE(openCorpus("docx/Headers.docx"));
  auto config = [&] {
    std::vector<int32_t> block(64, 0);
    entry<int32_t (*)(int32_t*)>("KrGetConfig")(block.data());
    return block;
  };
  const auto before = config();
  auto toggle = eventOf(553, 8);
  EXPECT_EQ(send(toggle), 1);
  const auto reading = config();
  EXPECT_GT(reading[8], before[8]) << "the reading view fits the page's width";
  EXPECT_EQ(send(toggle), 1);
  const auto after = config();
  EXPECT_LT(after[8], reading[8]);
  EXPECT_EQ(after[8], after[3]) << "the whole page is shown at the least zoom";
}

// The resolution of PDF exports is not the screen's: after the host sets
// it the page draws as before, and the export takes it: its A4 page is
// round(11,906 x 300 / 4,000) = 893 pixels of 200 / 300 points wide, where
// the engine's own 400 dpi make it 1,191 pixels of half a point.
TEST_F(KrHostEvents, TheExportResolutionLeavesTheScreenAlone) {
  ASSERT_TRUE(openCorpus("docx/Headers.docx"));
  KmvScreen before, after;
  std::string error;
  ASSERT_TRUE(m_session.showPage(1, before, error)) << error;
  EXPECT_EQ(entry<int32_t (*)(int16_t)>("KrSetExportPdfResolution_Editor")(300), 1);
  ASSERT_TRUE(m_session.showPage(1, after, error)) << error;
  EXPECT_EQ(after.pixels, before.pixels);

  // IExportPDF (event 262): the path at +2, 1 at +1032, the page list.
  const std::string out = m_temp.path() + "/export.pdf";
  auto save = eventOf(262, 5144);
  std::memcpy(save.data() + 2, out.c_str(), out.size());
  save[1032] = 1;
  put32(save, 1040, 1);
  put32(save, 5136, 1);
  EXPECT_EQ(send(save), 1);
  std::string pdf;
  if (FILE* f = std::fopen(out.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) pdf.append(buffer, n);
    std::fclose(f);
  }
  const size_t tree = pdf.find("/MediaBox [");
  ASSERT_NE(tree, std::string::npos) << "the export wrote " << out;
  const size_t page = pdf.find("/MediaBox [", tree + 1);
  ASSERT_NE(page, std::string::npos);
  double x0 = -1, y0 = -1, width = -1;
  ASSERT_EQ(std::sscanf(pdf.c_str() + page, "/MediaBox [%lf %lf %lf", &x0, &y0, &width), 3);
  EXPECT_NEAR(width, 893 * 200.0 / 300, 0.001);
  KmvScreen exported;
  ASSERT_TRUE(m_session.showPage(1, exported, error)) << error;
  EXPECT_EQ(exported.pixels, before.pixels) << "the export leaves the screen's resolution";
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

// Every event type the dispatcher serves, sent as a zeroed record to each
// document class: none may be answered -259 (unknown, or not this
// document's) except the types a workbook refuses; the document stays open
// and the engine usable. The records that end the engine, open, close or
// make a document, or suspend it, are the lifecycle tests' own.
//
// Each row (document, event) has its effect written down in
// tests/tools/data/host-event-effects.txt: the answer and what the host
// hears of it (each message's event and code; the busy and idle notices,
// codes 9 and 10, go with every event, and the timer's own messages come
// with the machine's speed: both are left out). A handler that
// answers 1 and does nothing, or stops telling the host what it did, no
// longer matches its row. KR_UPDATE_HOST_EVENT_EFFECTS=1 writes the file
// from the run (read its changes before keeping them).
TEST(KrHostEventTable, EveryHostEventReachesItsHandlerOrItsRefusal) {
  static constexpr uint16_t kServed[] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
    56, 57, 59, 60, 61, 71, 104, 106, 107, 108, 109, 110, 111, 112, 256, 257, 258, 259, 260, 261, 262, 263,
    264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284,
    285, 286, 287, 288, 289, 290, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 304, 305, 306,
    307, 308, 309, 310, 311, 313, 320, 322, 323, 324, 325, 326, 327, 328, 329, 336, 337, 338, 340, 342, 343,
    344, 345, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361, 512, 513, 514, 515, 516, 517, 518, 519, 520,
    521, 522, 523, 524, 525, 526, 527, 528, 529, 530, 531, 532, 533, 534, 535, 537, 538, 539, 540, 542, 543,
    544, 545, 546, 547, 548, 549, 550, 551, 552, 553, 560, 561, 562, 563, 564, 565, 566, 567, 568, 569, 576,
    577, 578, 579, 580, 585, 592, 593, 594, 595, 768, 769, 770, 771, 772, 773, 774, 775, 776, 777, 778, 779,
    780, 781, 782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 792, 793, 794, 795, 796, 797, 798, 799, 800,
    801, 802, 803, 804, 806, 807, 808, 809, 816, 817, 818, 819, 820, 841, 848, 849, 850, 1024, 1025, 1026,
    1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043,
    1044, 1045, 1046, 1047, 1048, 1049, 1056, 1280, 1281, 1282, 1283, 1284, 1285, 1286, 1287, 1288, 1289,
    1290, 1291, 1292, 1538, 1539, 1540, 1542, 1543, 1544, 1545, 1552, 1555, 1568, 1569,
  };
  // Types the workbook refuses (-259) whatever the record holds.
  static constexpr uint16_t kSheetRefused[] = {20, 29, 30, 31, 32, 38, 39, 52, 53, 54, 56, 57};
  static constexpr uint16_t kLifecycle[] = {0, 1, 2, 3, 4, 47, 261, 816, 817, 1552};
  // The busy and idle notices every event may bring.
  constexpr int kBusyNotice = 9;
  constexpr int kIdleNotice = 10;
  // What the host's timer brings about while the engine settles comes and
  // goes with the machine's speed (a page painted in one tick or two).
  constexpr int kTimerEvent = 46;
  auto in = [](uint16_t type, const auto& list) {
    return std::find(std::begin(list), std::end(list), type) != std::end(list);
  };
  const std::string effectsFile = std::string(KR_SOURCE_ROOT) + "/tests/tools/data/host-event-effects.txt";
  std::map<std::string, std::string> expected;
  {
    std::ifstream in(effectsFile);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const size_t second = line.find(' ', line.find(' ') + 1);
      if (second != std::string::npos) expected[line.substr(0, second)] = line;
    }
  }
  ASSERT_FALSE(expected.empty()) << "no effects in " << effectsFile;
  std::vector<std::string> effects, differing;
  KmvEngine engine;
  std::string error;
  ASSERT_TRUE(engine.load(KR_ENGINE_LIBRARY, error)) << error;
  TempDir temp{"kmv-event-table"};
  KmvSession session{engine};
  ASSERT_TRUE(session.start(temp.path(), kWidth, kHeight, 0, error)) << error;
  for (const char* file : {"docx/Headers.docx", "xlsx/SampleSS.xlsx", "pptx/sample.pptx", "pdf/pdfium-annots.pdf"}) {
    const std::string path = KrCorpusDir() + "/" + file;
    const std::string kind = std::string(file).substr(0, std::string(file).find('/'));
    const bool sheet = kind == "xlsx";
    ASSERT_TRUE(session.open(path, nullptr, error)) << file << ": " << error;
    int reopened = 0;
    for (uint16_t type : kServed) {
      if (in(type, kLifecycle)) continue;
      SCOPED_TRACE(std::string(file) + " event " + std::to_string(type));
      std::set<std::pair<int, int>> heard;
      session.setMessageListener([&](const KrHostMessageView& m) {
        if (m.nCode == kBusyNotice || m.nCode == kIdleNotice || m.nEvent == kTimerEvent) return;
        heard.emplace(m.nEvent, m.nCode);
      });
      auto record = eventOf(type, 16384);
      const int32_t answer = session.sendAndSettle(record.data());
      session.setMessageListener(nullptr);
      if (sheet && in(type, kSheetRefused)) {
        EXPECT_EQ(answer, -259);
      } else {
        EXPECT_NE(answer, -259);
        EXPECT_NE(answer, -256);
      }
      std::string row = kind + " " + std::to_string(type) + " " + std::to_string(answer);
      for (const auto& [event, code] : heard) row += " " + std::to_string(event) + ":" + std::to_string(code);
      effects.push_back(row);
      const std::string key = kind + " " + std::to_string(type);
      const auto want = expected.find(key);
      if (want == expected.end() || want->second != row) {
        differing.push_back("want: " + (want != expected.end() ? want->second : key + " (no row)") + "\n got: " + row);
      }
      // A record that leaves no document (a zeroed open request) is
      // followed by the document again.
      if (session.currentPage() == 0) {
        ASSERT_TRUE(session.open(path, nullptr, error)) << error;
        ++reopened;
      }
    }
    EXPECT_LT(reopened, 4) << file;
    auto redraw = eventOf(50, 8);
    EXPECT_EQ(session.sendAndSettle(redraw.data()), 1) << file << ": the engine is still usable";
  }
  session.finish();
  const char* update = std::getenv("KR_UPDATE_HOST_EVENT_EFFECTS");
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    std::ofstream out(effectsFile);
    out << "# What the host hears of each event type sent as a zeroed record, per document\n"
           "# (tests/tools/KmvHostEventTableTest.cpp): document, event, answer, then each\n"
           "# message's event:code (busy and idle notices and the timer's messages left out).\n";
    for (const std::string& e : effects) out << e << "\n";
    return;
  }
  std::string report;
  for (const std::string& d : differing) report += d + "\n";
  EXPECT_TRUE(differing.empty()) << differing.size() << " rows differ from " << effectsFile << ":\n" << report;
}

}  // namespace

namespace {

// The pixels where two screens of the same size differ: their bounding box
// and count.
struct Changed {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1, count = 0;
};
Changed ChangedPixels(const KmvScreen& a, const KmvScreen& b) {
  Changed c;
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return c;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 2;
      if (a.pixels[i] == b.pixels[i] && a.pixels[i + 1] == b.pixels[i + 1]) continue;
      ++c.count;
      c.left = std::min(c.left, x);
      c.right = std::max(c.right, x);
      c.top = std::min(c.top, y);
      c.bottom = std::max(c.bottom, y);
    }
  }
  return c;
}

}  // namespace

// ISearchStart on a viewer file, then the page drawn again: the hit is
// marked where its word stands on the first line, and nowhere else. Its
// characters carry the text painter's current-hit mark, and the find-hit
// overlay fills the hit's rectangle once more over the page: the default
// hit colour (0x969600 at half strength) lies there twice, so white turns
// to about (64, 177, 177), where a single layer gives about (128, 203, 203).
TEST_F(KrHostEvents, AFindHitIsMarkedOnThePageDrawnAfterIt) {
  ASSERT_TRUE(open(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/text.kmv"));
  std::vector<uint8_t> find(292, 0);
  find[0] = 45;
  auto search = [&](const char* text) {
    std::memset(find.data() + 2, 0, 128);
    std::memcpy(find.data() + 2, text, std::strlen(text));
    return send(find);
  };
  KmvScreen hit, none;
  std::string error;
  EXPECT_EQ(search("document"), 1);
  ASSERT_TRUE(m_session.showPage(1, hit, error)) << error;
  EXPECT_EQ(search("introuvable"), 1);
  ASSERT_TRUE(m_session.showPage(1, none, error)) << error;
  const Changed c = ChangedPixels(none, hit);
  ASSERT_GT(c.count, 0) << "the hit is marked";
  // "Un document de pages" is the first line, an inch below the page's top
  // (the view moves to the hit, at 100 %): the word is in the screen's
  // upper part, and one line tall.
  EXPECT_LT(c.bottom, hit.height / 3);
  EXPECT_LT(c.bottom - c.top, (c.right - c.left) / 2);
  // The colour most of the marked box has, and its red and green channels.
  std::map<int, int> colours;
  for (int y = c.top; y <= c.bottom; ++y) {
    for (int x = c.left; x <= c.right; ++x) {
      const size_t i = (static_cast<size_t>(y) * hit.width + x) * 2;
      ++colours[hit.pixels[i] | (hit.pixels[i + 1] << 8)];
    }
  }
  const auto most = std::max_element(colours.begin(), colours.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const int red = (most->first >> 11) << 3, green = ((most->first >> 5) & 63) << 2;
  EXPECT_LT(red, 96) << std::hex << most->first;
  EXPECT_GT(green, 150) << std::hex << most->first;
}

// ISearchStop (event 51) ends a word-processor document's search: the match
// the search selected is no longer selected (the caret stays), so the host
// finds no search result to clear and the next search starts afresh.
TEST_F(KrHostEvents, ASearchStopClearsAWordDocumentsMatch) {
  ASSERT_TRUE(openCorpus("text/sample-english.bom.txt"));
  auto marked = entry<int32_t (*)()>("KrGetMarkStringLength_Editor");
  std::vector<uint8_t> find(292, 0);
  find[0] = 45;
  std::memcpy(find.data() + 2, "the", 3);
  EXPECT_EQ(send(find), 1);
  EXPECT_EQ(marked(), 3) << "the match is selected";
  auto stop = eventOf(51, 8);
  stop[2] = 1;
  EXPECT_EQ(send(stop), 1);
  EXPECT_EQ(marked(), 0) << "the stop leaves no match selected";
  EXPECT_EQ(send(find), 1);
  EXPECT_EQ(marked(), 3) << "a new search finds again";
}

// A highlighter stroke (event 71) on a viewer file's page: the page drawn
// after it carries the mark line in the stroke's own pen, a solid pen in
// the stroke's colour along the row it was drawn on (a few pixels off for
// the twips the mark keeps). Every mark takes the last stroke's style.
TEST_F(KrHostEvents, AMarkStrokeIsDrawnInItsOwnStyle) {
  ASSERT_TRUE(open(std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/text.kmv"));
  KmvScreen before, after;
  std::string error;
  ASSERT_TRUE(m_session.showPage(1, before, error)) << error;
  const int32_t y = before.height / 2, x1 = before.width / 4, x2 = before.width * 3 / 4;
  const struct {
    uint32_t colour;
    uint16_t pixel;  // the colour in the screen's 5-6-5 bits
  } kPens[] = {{0x00FF00, 0x07E0}, {0xFF0000, 0x001F}};
  for (const auto& pen : kPens) {
    SCOPED_TRACE(pen.colour);
    auto stroke = eventOf(71, 44);
    // Flags (a finished stroke), the segment, the three style values.
    const int32_t values[8] = {0x100, x1, y, x2, 0, static_cast<int32_t>(pen.colour), 0xFFFFFF, 0};
    for (int i = 0; i < 8; ++i) put32(stroke, 4 + 4 * static_cast<size_t>(i), values[i]);
    EXPECT_EQ(send(stroke), 1);
    ASSERT_TRUE(m_session.showPage(1, after, error)) << error;
    const Changed c = ChangedPixels(before, after);
    ASSERT_GT(c.count, 0) << "the mark is drawn";
    EXPECT_EQ(c.top, c.bottom) << "one row";
    EXPECT_LE(std::abs(c.top - y), 8);
    EXPECT_LE(std::abs(c.left - x1), 8);
    EXPECT_LE(std::abs(c.right - x2), 8);
    int inPen = 0;
    for (int x = c.left; x <= c.right; ++x) {
      const size_t i = (static_cast<size_t>(c.top) * after.width + x) * 2;
      inPen += (after.pixels[i] | (after.pixels[i + 1] << 8)) == pen.pixel;
    }
    EXPECT_EQ(inPen, c.right + 1 - c.left) << "a solid line in the pen's colour";
  }
}
